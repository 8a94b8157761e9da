/*
 * Computes the 64-bit keys by which a replayed display list can be recognised as drawing the same
 * thing again. ListKey walks the primitives, refuses lists that depend on outside content, and
 * hashes the rest with the replay arguments; TransformedKey extends such a key by the colours a
 * transform produces. The mixing depends on order, so both walk the list front to back.
 */
#include "canvas/VS_FrameSignature.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_Shader.h"

namespace VS_FrameSig {

// Counts up before returning, so the first number is 1 and 0 is not a serial handed out.
uint64_t NewContentSerial()
{
    static uint64_t s_serials = 0;
    return ++s_serials;
}

// On false, key is left untouched.
bool ListKey(const VS_CanvasObj& list, uint64_t serial, bool cull, const VS_Vector& viewMin,
             const VS_Vector& viewMax, unsigned char passMask, uint64_t& key)
{
    using namespace VS_Record;
    uint64_t h = MixWord(0x9e3779b97f4a7c15ull, serial);
    for (unsigned pos = list.PrimitiveBegin(); pos < list.PrimitiveEnd(); pos = list.NextPrimitive(pos)) {
        const uint32_t tag = list.TagAt(pos);
        if (tag >= kTagCount || tag == 20)
            return false;
        if (tag == 35) {
            const auto* r = list.RecordAt<BeginColorRef>(pos);
            if (r->id != 0)
                return false;
        } else if (tag >= 28 && tag <= 33) {
            if (list.RecordAt<Shape>(pos)->textureIndex != 0)
                return false;
        } else if (tag == 45 || tag == 46) {
            h = MixBytes(h, &list.RecordAt<MonadicColour>(pos)->value, sizeof(VS_RGBA));
        }
    }
    const VS_ArrayType<VS_RGBA>& colours = list.Colours();
    if (!colours.empty())
        h = MixBytes(h, colours.Data(), colours.size() * sizeof(VS_RGBA));
    const float box[6] = {viewMin.x, viewMin.y, viewMin.z, viewMax.x, viewMax.y, viewMax.z};
    // The cull flag sits below the mask: mask 3 with culling gives 0x301. The box counts only when
    // culling, so without it different view boxes share one key.
    h = MixWord(h, (uint64_t(passMask) << 8) | (cull ? 1 : 0));
    if (cull)
        h = MixBytes(h, box, sizeof box);
    key = h;
    return true;
}

uint64_t TransformedKey(const VS_CanvasObj& list, VS_ColorTransform& transform, bool swap, uint64_t key)
{
    const VS_ArrayType<VS_RGBA>& colours = list.Colours();
    if (!colours.empty()) {
        VS_ArrayType<VS_RGBA> in, out;
        in.Resize(colours.size());
        out.Resize(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            in[i] = swap ? VS_RGBA(colours[i].blue, colours[i].green, colours[i].red, colours[i].alpha) : colours[i];
        transform.ApplyColorTransform(in.begin(), in.end(), out.begin());
        key = MixBytes(key, out.Data(), out.size() * sizeof(VS_RGBA));
    }
    for (unsigned pos = list.PrimitiveBegin(); pos < list.PrimitiveEnd(); pos = list.NextPrimitive(pos)) {
        const uint32_t tag = list.TagAt(pos);
        if (tag == 45 || tag == 46) {
            const VS_RGBA c = transform.ApplyColorTransform(list.RecordAt<VS_Record::MonadicColour>(pos)->value);
            key = MixBytes(key, &c, sizeof c);
        }
    }
    // Mixed in even for a list without colours, which sets its transformed key apart from the
    // plain one.
    return MixWord(key, 0x7f4a7c15u);
}

} // namespace VS_FrameSig
