#pragma once
// The two records of a copied motion point: the twelve values that go to the
// clipboard as one 48-byte item (little-endian floats, in member order), and
// which of them a paste applies.

#include <cstdint>

struct SP_SplinePointClipboardInfo {
    // Position: the path's value at the point's absolute frame plus the
    // peg's static offsets (east-west, north-south, front-back).
    float m_x = 0, m_y = 0, m_z = 0;
    // Zero when the path point is not a Kochanek-Bartels point.
    float m_tension = 0, m_continuity = 0, m_bias = 0;
    float m_pivotX = 0, m_pivotY = 0, m_pivotZ = 0;
    float m_rotation = 0;
    float m_scaleEW = 0, m_scaleNS = 0;
};
static_assert(sizeof(SP_SplinePointClipboardInfo) == 48, "the clipboard item holds exactly twelve floats");

struct SP_SplinePointPasteSpec {
    bool m_positionX = false;
    bool m_positionY = false;
    bool m_positionZ = false;
    bool m_tension = false;
    bool m_continuity = false;
    bool m_bias = false;
    bool m_pivot = false;
    bool m_rotation = false;
    bool m_scaleEW = false;
    bool m_scaleNS = false;

    void Clear() { *this = SP_SplinePointPasteSpec(); }
    bool Any() const
    {
        return m_positionX || m_positionY || m_positionZ || m_tension || m_continuity || m_bias || m_pivot ||
               m_rotation || m_scaleEW || m_scaleNS;
    }
};

#include "core/strings/UT_String.h"

#include <array>
#include <cstddef>

class AS_PegLevelBase;

// The clipboard item of one motion point: the byte 1 (written and checked by
// PL_Clipboard) followed by the record. The item may come from any program,
// so a read checks its length and that every value is finite.
class SP_SplinePointClipboard {
public:
    static constexpr std::size_t kRecordSize = 48;
    using Record = std::array<unsigned char, kRecordSize>;

    enum ReadResult { kNoItem, kRead, kRefused };

    static Record Encode(const SP_SplinePointClipboardInfo& info);
    // The record from the bytes after the leading 1 (the first 48 count).
    // False, info untouched and a message for the user in error, when the
    // bytes are too few or a value is not finite.
    static bool Decode(const unsigned char* bytes, std::size_t size, SP_SplinePointClipboardInfo& info,
                       UT_String& error);

    // The values of the point of the peg at its frame (counted from the
    // peg's start); false for a point the path does not have.
    static bool MakeInfo(AS_PegLevelBase& peg, int pointIndex, SP_SplinePointClipboardInfo& info);

    static bool IsAvailable();
    static bool Put(const SP_SplinePointClipboardInfo& info);
    static ReadResult Get(SP_SplinePointClipboardInfo& info, UT_String& error);
};
