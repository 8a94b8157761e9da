/*
 * Carries one motion point through the system clipboard as a fixed-size record of floats. MakeInfo
 * samples the peg at the point's frame, Encode turns the values into bytes and Put stores them;
 * Get fetches the bytes and has Decode check them. Encode and Decode share one field list, so both
 * follow the same layout. Output values are assigned only after success, so a failed call leaves
 * the caller's info as it was.
 */
#include "scenetools/clipboard/SP_SplinePointClipboard.h"

#include "core/store/DB_MemFile.h"
#include "core/platform/PL_Clipboard.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/C3DFunction.h"
#include "motion/CCatmullCurve.h"
#include "scenetools/DC_SceneCommandSupport.h"

#include <cmath>
#include <cstring>

namespace {

// Twelve floats of four bytes need a 48-byte record. A smaller size would not compile with the
// list below, and a larger one would leave null pointers in the array for the loops to
// dereference.
constexpr std::size_t kFloatCount = SP_SplinePointClipboard::kRecordSize / 4;

// The twelve fields in record order.
std::array<float*, kFloatCount> fieldsOf(SP_SplinePointClipboardInfo& info)
{
    // This order is the record layout: moving an entry changes how records already on the
    // clipboard are read.
    return {&info.m_x,      &info.m_y,      &info.m_z,     &info.m_tension, &info.m_continuity, &info.m_bias,
            &info.m_pivotX, &info.m_pivotY, &info.m_pivotZ, &info.m_rotation, &info.m_scaleEW,  &info.m_scaleNS};
}

} // namespace

SP_SplinePointClipboard::Record SP_SplinePointClipboard::Encode(const SP_SplinePointClipboardInfo& info)
{
    // The field list hands out non-const pointers, so a copy is needed to read from a const info.
    SP_SplinePointClipboardInfo copy = info;
    Record out{};
    std::size_t at = 0;
    for (float* field : fieldsOf(copy)) {
        uint32_t bits = 0;
        std::memcpy(&bits, field, 4);
        // Writes the lowest byte first whatever the machine's byte order. For example 1.0f, bits
        // 0x3f800000, becomes 00 00 80 3f.
        for (int b = 0; b < 4; ++b)
            out[at++] = static_cast<unsigned char>((bits >> (8 * b)) & 0xffu);
    }
    return out;
}

bool SP_SplinePointClipboard::Decode(const unsigned char* bytes, std::size_t size, SP_SplinePointClipboardInfo& info,
                                     UT_String& error)
{
    // Extra bytes after the record are accepted and ignored; only a short buffer is refused.
    if (!bytes || size < kRecordSize) {
        error = DC_SceneCommand::Translate("The copied motion point cannot be pasted: it is incomplete.");
        return false;
    }
    SP_SplinePointClipboardInfo read;
    std::size_t at = 0;
    for (float* field : fieldsOf(read)) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= uint32_t(bytes[at++]) << (8 * b);
        std::memcpy(field, &bits, 4);
        // Any bit pattern can arrive from the clipboard. The bytes 00 00 80 7f, for instance,
        // decode to infinity, and one such value refuses the whole point.
        if (!std::isfinite(*field)) {
            error = DC_SceneCommand::Translate("The copied motion point cannot be pasted: it holds an invalid value.");
            return false;
        }
    }
    info = read;
    return true;
}

bool SP_SplinePointClipboard::MakeInfo(AS_PegLevelBase& peg, int pointIndex, SP_SplinePointClipboardInfo& info)
{
    C3DFunction* path = peg.GetPegMotionPath();
    C3DFunctionPoint* point = path ? path->GetFunctionPoint(static_cast<short>(pointIndex)) : nullptr;
    if (!point)
        return false;
    // Point frames count from the peg's start, while the peg's value functions take scene frames.
    // A point at 4 on a peg starting at 11 is sampled at 15.
    const double frame = point->GetFrame() + peg.GetStartFrame();
    SP_SplinePointClipboardInfo out;
    const VS_Vector position = peg.GetPegMotionPathValueAt(frame);
    // The peg's static offset is added to the path value, so the copied position includes both.
    out.m_x = static_cast<float>(position.x + peg.GetOffsetEW());
    out.m_y = static_cast<float>(position.y + peg.GetOffsetNS());
    out.m_z = static_cast<float>(position.z + peg.GetOffsetFB());
    const VS_Vector pivot = peg.GetPegPivotPointValueAt(frame, false);
    out.m_pivotX = static_cast<float>(pivot.x);
    out.m_pivotY = static_cast<float>(pivot.y);
    out.m_pivotZ = static_cast<float>(pivot.z);
    out.m_rotation = static_cast<float>(peg.GetPegRotationAngleValueAt(frame));
    out.m_scaleEW = static_cast<float>(peg.GetPegScaleEWValueAt(frame));
    out.m_scaleNS = static_cast<float>(peg.GetPegScaleNSValueAt(frame));
    // Only a Kochanek-Bartels point carries the three shape values.
    const short at = path->GetKeyPointNumber(point->GetFrame());
    // The key is looked up by the path's own relative frame, not the scene frame. For another
    // point type the cast gives null and the three values keep their defaults.
    if (auto* catmull = dynamic_cast<CCatmullPoint*>(path->GetFunctionPoint(at))) {
        out.m_tension = catmull->GetTension();
        out.m_continuity = catmull->GetContinuity();
        out.m_bias = catmull->GetBias();
    }
    info = out;
    return true;
}

bool SP_SplinePointClipboard::IsAvailable()
{
    // Checks only that the format is present, so Get can still refuse the contents.
    return PL_Clipboard::IsDataAvailable(PL_Clipboard::GetSplinePointClipboardFormat());
}

bool SP_SplinePointClipboard::Put(const SP_SplinePointClipboardInfo& info)
{
    const Record record = Encode(info);
    DB_MemFile file;
    file.Write(record.data(), static_cast<unsigned long>(record.size()));
    file.Reset();
    return PL_Clipboard::SetData(file, PL_Clipboard::GetSplinePointClipboardFormat());
}

SP_SplinePointClipboard::ReadResult SP_SplinePointClipboard::Get(SP_SplinePointClipboardInfo& info, UT_String& error)
{
    DB_MemFile file;
    if (!PL_Clipboard::GetData(file, PL_Clipboard::GetSplinePointClipboardFormat()))
        return kNoItem;
    // The error text is set only for kRefused; kNoItem leaves it untouched.
    return Decode(file.GetBuffer(), file.GetLength(), info, error) ? kRead : kRefused;
}
