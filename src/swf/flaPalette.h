#pragma once
// The link between the styles of an exported movie's shapes and the palette
// colours they were drawn with.

#include <cstdint>

class flaPalette {
public:
    // Names one style of one shape: the style index above bit 17, bit 16 for
    // a line style, the character id in the low 16 bits.
    static uint32_t CreateFlashKey(int characterId, int styleIndex, bool isLine);
};
