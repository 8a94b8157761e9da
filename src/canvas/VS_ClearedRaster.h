#pragma once
// The raster a software canvas draws into: a new map held through a use reference on its buffer.

#include "bitmap/BM_PixelMap.h"

#include <cstddef>
#include <cstring>
#include <memory>

// Replaces map by a zeroed one of this size, ref holding its buffer (the old buffer is let go first).
// Gives the map's bytes, nullptr when it has none, and its row bytes in rowBytes.
template <class P>
unsigned char* VS_MakeClearedRaster(std::unique_ptr<BM_PixelMap<P>>& map, BM_BufferRef& ref, unsigned width,
                                    unsigned height, unsigned& rowBytes)
{
    ref.Refer(nullptr);
    map = std::make_unique<BM_PixelMap<P>>(width, height);
    map->GetRef(ref, false);
    unsigned char* bytes = map->GetData(ref);
    rowBytes = map->GetRowBytes();
    if (bytes)
        std::memset(bytes, 0, static_cast<std::size_t>(rowBytes) * height);
    return bytes;
}
