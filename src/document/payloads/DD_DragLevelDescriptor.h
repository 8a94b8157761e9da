#pragma once
// Level descriptors: the descriptor half of a payload of exposure-sheet
// cells, one per dragged element in column order. Each says the element's
// kind (by its class), its depth in the payload's element tree, the frame
// ranges taken, and whether it is visible and a note element.
//
// DD_DragLevelDescriptor record: depth int32; the sequence numbers (uint32
// count, int32 each); visible bool from version 57 (older: true); note
// element bool from version 63 (older: false).
//
// Sequence numbers come in pairs (gap, length): range i starts at the end of
// range i-1 plus its gap, the first range at its gap.
//
// DD_DragLevelDescriptorList record: the descriptor list record, then the
// run vector (uint32 count, int32 each: columns without frames before a run,
// columns in the run). Only level descriptors are kept when a list is read;
// anything else becomes a null entry.

#include "document/payloads/DD_DragObjectDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

class DD_DragLevelDescriptor : public DD_DragObjectDescriptor {
    DD_DECLARE_DRAG_OBJECT_TYPE()
public:
    DD_DragLevelDescriptor() = default;
    DD_DragLevelDescriptor(int depth, bool visible, bool note);
    ~DD_DragLevelDescriptor() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The three-letter code the exposure-sheet drop adapters compare.
    virtual std::string GetDragCompareInfo() const;

    int GetDepth() const { return m_depth; }
    bool IsVisible() const { return m_visible; }

    // Appends the two numbers as given.
    void AddSequence(long a, long b);
    // Half the count of stored numbers.
    unsigned int CountSequences() const;
    // False (start and length 0) past the last range.
    bool GetSequence(unsigned int index, long& start, long& length) const;
    const std::vector<int32_t>& GetSequenceNumbers() const { return m_sequences; }

    // The element is a note element of the scene's composition order.
    bool m_noteElement = false;

private:
    int32_t m_depth = 0;
    std::vector<int32_t> m_sequences;
    bool m_visible = true;
};

#define DD_DECLARE_LEVEL_DESCRIPTOR_KIND(Class)                  \
    class Class : public DD_DragLevelDescriptor {                \
        DD_DECLARE_DRAG_OBJECT_TYPE()                            \
    public:                                                      \
        Class() = default;                                       \
        Class(int depth, bool visible);                          \
        ~Class() override;                                       \
        std::string GetDragCompareInfo() const override;         \
    };

DD_DECLARE_LEVEL_DESCRIPTOR_KIND(DD_DragBitmapLevelDescriptor)
DD_DECLARE_LEVEL_DESCRIPTOR_KIND(DD_DragSoundLevelDescriptor)
DD_DECLARE_LEVEL_DESCRIPTOR_KIND(DD_DragPegLevelDescriptor)
DD_DECLARE_LEVEL_DESCRIPTOR_KIND(DD_DragCameraLevelDescriptor)
DD_DECLARE_LEVEL_DESCRIPTOR_KIND(DD_DragMediaLinkLevelDescriptor)
DD_DECLARE_LEVEL_DESCRIPTOR_KIND(DD_DragEffectLevelDescriptor)
DD_DECLARE_LEVEL_DESCRIPTOR_KIND(DD_DragParamGroupLevelDescriptor)
DD_DECLARE_LEVEL_DESCRIPTOR_KIND(DD_DragPageLevelDescriptor)

// The vector kind alone carries the note-element flag.
class DD_DragVectorLevelDescriptor : public DD_DragLevelDescriptor {
    DD_DECLARE_DRAG_OBJECT_TYPE()
public:
    DD_DragVectorLevelDescriptor() = default;
    DD_DragVectorLevelDescriptor(int depth, bool visible, bool note);
    ~DD_DragVectorLevelDescriptor() override;
    std::string GetDragCompareInfo() const override;
};

class DD_DragLevelDescriptorList : public DD_DragObjectDescriptorList {
    DD_DECLARE_DRAG_OBJECT_TYPE()
public:
    DD_DragLevelDescriptorList() = default;
    ~DD_DragLevelDescriptorList() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The compare codes of the descriptors, joined in order.
    virtual std::string GetDragCompareInfo() const;

    // The level descriptor at index; null past the end or for a null entry.
    DD_DragLevelDescriptor* GetLevelDescriptor(unsigned int index) const;

    // Appends two numbers to the run vector.
    void AddSequence(long a, long b);
    const std::vector<int32_t>& GetRuns() const { return m_runs; }

    // The frame rectangle the payload covers: firstColumn 0, lastColumn the
    // descriptor count - 1, firstFrame/endFrame the smallest start and the
    // largest end over the descriptors' ranges (0, 0 when the first has none).
    void GetDragRectangle(long& firstColumn, long& firstFrame, long& lastColumn, long& endFrame) const;

protected:
    DD_DragObjectDescriptor* AcceptLoaded(DD_DragObjectDescriptor* descriptor) override;

private:
    std::vector<int32_t> m_runs;
};
