#pragma once
// Payloads of timeline drags, passed between a toolkit window and the layer
// list without the toolkit knowing what they hold. TL_DDDragObject carries the
// document's drag payload: built by the layer list for a drag of its
// selection, or by a window when a payload arrives.

#include "document/project/AS_CompositionOrder.h"

#include <memory>
#include <vector>

class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DragObject;
class DD_DragObjectDescriptor;
class DD_DragObjectType;
class DD_DropReceiver;

class TL_DragObject {
public:
    TL_DragObject() = default;
    TL_DragObject(const TL_DragObject&) = delete;
    TL_DragObject& operator=(const TL_DragObject&) = delete;
    virtual ~TL_DragObject();
};

class TL_DDDragObject : public TL_DragObject {
public:
    // The dragging side: the cells of the listed levels from first to last
    // frame (inclusive), drawings exposed there only; project: where the drag
    // starts (its undo mark). An empty level list gives an empty payload.
    TL_DDDragObject(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order, const AS_COVisIdxCol& levels,
                    int firstFrame, int lastFrame, CAnimationSetObj* project);
    // The dragging side with a payload made elsewhere (owned from now on).
    TL_DDDragObject(std::unique_ptr<DD_DragObject> payload, CAnimationSetObj* project);
    // The receiving side at a drop: takes ownership of the payload (which must
    // have been made with new); receiver: the window it reached.
    TL_DDDragObject(DD_DragObject& payload, const DD_DropReceiver& receiver);
    // The receiving side while a drag passes over a window: only what travels.
    explicit TL_DDDragObject(const DD_DragObjectDescriptor& descriptor);
    ~TL_DDDragObject() override;

    // Still owned by the drag object; null without a payload.
    DD_DragObject* GetNativeDragObject() const { return m_nativeDragObject.get(); }
    // Null on the dragging side (read the payload's own descriptor there).
    const DD_DragObjectDescriptor* GetDescriptor() const { return m_descriptor; }
    CAnimationSetObj* GetAnimationSet() const { return m_animationSet; }
    // Null on the dragging side.
    const DD_DropReceiver* GetDropReceiver() const { return m_dropReceiver; }

private:
    std::unique_ptr<DD_DragObject> m_nativeDragObject;
    const DD_DragObjectDescriptor* m_descriptor = nullptr;
    const DD_DropReceiver* m_dropReceiver = nullptr;
    CAnimationSetObj* m_animationSet = nullptr;
};

// The kinds of payload a window accepts, in the toolkit's terms.
class TL_DragObjectTypes {
public:
    virtual ~TL_DragObjectTypes();
};

// The payload descriptor classes' type records (not owned), in the order added.
class TL_DDDragObjectTypes : public TL_DragObjectTypes {
public:
    TL_DDDragObjectTypes() = default;
    TL_DDDragObjectTypes(const TL_DDDragObjectTypes& other) = default;
    TL_DDDragObjectTypes& operator=(const TL_DDDragObjectTypes& other) = default;
    ~TL_DDDragObjectTypes() override;

    // Appends, duplicates included.
    void AddObjectType(const DD_DragObjectType& type) { m_objectTypes.push_back(&type); }
    int GetNumberOfObjectTypes() const { return static_cast<int>(m_objectTypes.size()); }
    // index from 0 to the count - 1.
    const DD_DragObjectType& GetDragObjectType(int index) const
    {
        return *m_objectTypes.at(static_cast<std::size_t>(index));
    }

private:
    std::vector<const DD_DragObjectType*> m_objectTypes;
};
