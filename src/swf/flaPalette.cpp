#include "swf/flaPalette.h"

uint32_t flaPalette::CreateFlashKey(int characterId, int styleIndex, bool isLine)
{
    return (static_cast<uint32_t>(styleIndex) << 17) | (isLine ? 0x10000u : 0u) |
           (static_cast<uint32_t>(characterId) & 0xFFFFu);
}
