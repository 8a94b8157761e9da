#pragma once
// The exposure numbering system: how the exposure sheet and the timeline label
// and shade frames.

#include <cstddef>
#include <string>

class UT_TimeUnits {
public:
    enum eTimeUnits : int { eFrames = 1, eFeetAndFrames = 2 };
    static constexpr int kFramesPerFoot = 16;
    // Room GetFrameLabel needs in the caller's buffer (two ints, ':' and NUL).
    static constexpr size_t kFrameLabelSize = 32;

    static UT_TimeUnits* GetInstance();
    virtual ~UT_TimeUnits() = default;

    void SetNumberingSystem(eTimeUnits system) { m_system = system; }
    eTimeUnits GetNumberingSystem() const { return m_system; }

    int GetLabelDelta() const;
    // frameIndex is 0-based.
    bool ShouldLabelCell(int frameIndex) const;
    // Writes the label into buffer, which holds kFrameLabelSize bytes.
    void GetFrameLabel(int frameIndex, char* buffer) const;
    std::string GetFrameLabel(int frameIndex) const;
    // 1 for a shaded cell, else 0.
    int GetCellColorIndex(int frameIndex) const;

private:
    UT_TimeUnits() = default;
    eTimeUnits m_system = eFrames;
};
