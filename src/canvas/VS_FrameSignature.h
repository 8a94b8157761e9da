#pragma once
// The pieces a canvas that keeps its frame after a large display list shares:
// a 64-bit running hash of the operations a cleared frame received, and the
// key of a list drawn at the top level (its content and replay arguments).

#include <cstddef>
#include <cstdint>
#include <cstring>

class VS_CanvasObj;
class VS_ColorTransform;
class VS_Vector;

namespace VS_FrameSig {

inline uint64_t MixWord(uint64_t h, uint64_t w)
{
    h = (h ^ w) * 0x100000001b3ull;
    return h ^ (h >> 29);
}

inline uint64_t MixBytes(uint64_t h, const void* data, size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = MixWord(h, w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, bytes - i);
    return MixWord(h, tail ^ (uint64_t(bytes) << 56));
}

// A number never given before: a back end puts one in a list's replay memo,
// which the list drops whenever its content changes.
uint64_t NewContentSerial();

// The list's content (its serial) and the replay's arguments as one value;
// false when the list draws what its own content does not fix (other lists
// by reference, shaders, textures).
bool ListKey(const VS_CanvasObj& list, uint64_t serial, bool cull, const VS_Vector& viewMin,
             const VS_Vector& viewMax, unsigned char passMask, uint64_t& key);

// A list's key drawn under a colour transform that does not depend on the
// object drawn (the onion skin's tints and fades, the light table's wash):
// such a transform is a function of the colour alone, so the colours it makes
// of the list's own, in the order the replay asks them, fix what it draws.
// The replay hands the transform red-first colours on a swapping canvas.
uint64_t TransformedKey(const VS_CanvasObj& list, VS_ColorTransform& transform, bool swap, uint64_t key);

} // namespace VS_FrameSig
