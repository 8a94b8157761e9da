/*
 * Turns 0-based frame indices into labels and cell shading, following the numbering system held by
 * one shared instance. Changing that system affects the next query of everyone using it.
 */
#include "core/geometry/UT_TimeUnits.h"

#include <cstdint>
#include <cstdio>
#include <memory>

UT_TimeUnits* UT_TimeUnits::GetInstance()
{
    static std::unique_ptr<UT_TimeUnits> instance(new UT_TimeUnits);
    return instance.get();
}

int UT_TimeUnits::GetLabelDelta() const
{
    return m_system == eFeetAndFrames ? kFramesPerFoot : 10;
}

bool UT_TimeUnits::ShouldLabelCell(int frameIndex) const
{
    // Labels count from 1, so index 9 is frame 10. The 64-bit sum keeps the largest int from
    // overflowing.
    const int64_t n = int64_t(frameIndex) + 1;
    switch (m_system) {
    case eFrames:
        return n % 10 == 0;
    case eFeetAndFrames:
        return n % kFramesPerFoot == 0;
    }
    return false;
}

void UT_TimeUnits::GetFrameLabel(int frameIndex, char* buffer) const
{
    const long long n = (long long)frameIndex + 1;
    // Index 15 is frame 16 and prints "1:0".
    if (m_system == eFeetAndFrames)
        std::snprintf(buffer, kFrameLabelSize, "%lld:%lld", n / kFramesPerFoot, n % kFramesPerFoot);
    else
        std::snprintf(buffer, kFrameLabelSize, "%lld", n);
}

std::string UT_TimeUnits::GetFrameLabel(int frameIndex) const
{
    char buffer[kFrameLabelSize];
    GetFrameLabel(frameIndex, buffer);
    return buffer;
}

int UT_TimeUnits::GetCellColorIndex(int frameIndex) const
{
    switch (m_system) {
    case eFrames:
        return (int64_t(frameIndex) + 1) % 10 == 0 ? 1 : 0;
    case eFeetAndFrames:
        // Blocks of eight frames alternate: 0 to 7 shaded, 8 to 15 not.
        return (frameIndex / 8) % 2 == 0 ? 1 : 0;
    }
    return 0;
}
