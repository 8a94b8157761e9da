#pragma once
// The reduced display copy of a bitmap drawing's image: scaled down to the
// user's maximum bitmap resolution (aspect kept) and, when larger than the
// biggest texture the canvas back end takes, cut into tiles that carry a
// one-pixel border copied from their neighbours, so filtered drawing shows
// no seams. Its width and height are the full image's (geometry does not
// change); its buffer holds the reduced bytes as raw data, written once into
// the bitmap buffers' single cache file when the copy is made.
//
// Buffer layout. Not tiled: the resized rows from the top, each of row
// bytes (24-bit rows padded to 4 bytes). Tiled: the tile buffers in list
// order, each tile bytes long: tile height rows of tile width pixels, no row
// padding; row 0 and column 0 are the border, the tile's area fills rows and
// columns 1 to its height and width, followed by the bottom and right
// borders. Tiles are listed by columns, each column from the top.

#include "bitmap/BM_Bitmap.h"

#include <QSize>

#include <functional>
#include <list>

class BM_Tiling {
public:
    struct Tile {
        float x = 0; // the area of the reduced image the tile holds, in pixels
        float y = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    bool tiled = false;
    uint32_t tileBytes = 0; // one tile buffer; 0 when not tiled
    uint32_t tileWidth = 0; // the reduced size when not tiled
    uint32_t tileHeight = 0;
    std::list<Tile> tiles;
};

class BM_ReducedBitmap : public BM_Bitmap {
public:
    BM_ReducedBitmap(unsigned char* data, unsigned size, const BM_Tiling& tiling, unsigned width, unsigned height,
                     unsigned reducedWidth, unsigned reducedHeight, const unsigned& depth, unsigned rowBytes, bool own,
                     bool raw, bool persistent);

    // The reduced copy of image, owned by the caller; null for images of
    // another depth than 24 and 32, and for images that reduce to nothing.
    static BM_ReducedBitmap* Create(const BM_Bitmap& image);

    // Not a pixel type: the depth field tells the pixels.
    uint32_t GetPixelFormat() const override { return 0xFFFFFFFF; }
    BM_Bitmap* Duplicate() const override;

    static QSize GetNewSizeWithSameAspectRatio(const QSize& size, const QSize& maximum);

    // Cuts the area (x, y, width, height) of source into tiles of tileWidth x
    // tileHeight pixels, two pixels of overlap each way; each tile buffer is
    // appended to buffers (new[], the caller frees them) and to the tiling.
    static void CreateTiles(std::list<unsigned char*>& buffers, BM_Tiling& tiling, const BM_Bitmap& source, unsigned x,
                            unsigned y, unsigned width, unsigned height, unsigned tileWidth, unsigned tileHeight,
                            int depth, unsigned& totalBytes, unsigned& rowBytes);
    // One tile of an area that fits in a tile.
    static void CreateTileBufferData(std::list<unsigned char*>& buffers, BM_Tiling& tiling, const BM_Bitmap& source,
                                     unsigned x, unsigned y, unsigned width, unsigned height, unsigned tileWidth,
                                     unsigned tileHeight, int depth, unsigned& totalBytes, unsigned& rowBytes);

    // The largest texture edge of the current canvas back end. The canvas
    // framework installs it; without one (or when it answers 0) copies are
    // never tiled.
    using TileSizeSource = std::function<unsigned()>;
    static void SetMaximumTileSizeSource(TileSizeSource source);
    static unsigned MaximumTileSize();

    const UT_String& GetCreationCachePath() const { return m_creationCachePath; }
    void SetCreationCachePath(const UT_String& path) { m_creationCachePath = path; }
    unsigned GetReducedWidth() const { return m_reducedWidth; }
    unsigned GetReducedHeight() const { return m_reducedHeight; }
    unsigned GetReducedDepth() const { return m_depth; }
    const BM_Tiling& GetTiling() const { return m_tiling; }
    unsigned GetRowBytes() const { return m_rowBytes; }

private:
    UT_String m_creationCachePath;
    uint32_t m_reducedWidth;
    uint32_t m_reducedHeight;
    uint32_t m_depth;
    BM_Tiling m_tiling;
    uint32_t m_rowBytes;
};
