/*
 * Scales a bitmap down to the configured maximum resolution and, where the result is still larger
 * than one tile, cuts it into tile buffers of equal size with a one-pixel border. Create drives
 * the work: it resizes into a plain pixel map, lets CreateTiles split the area, and
 * CreateTileBufferData fills one buffer per part. Each buffer goes into a list and its area into
 * the tiling in the same order, and Create then joins the buffers into a single array owned by the
 * new bitmap. The tile limit comes from a replaceable callback shared by the whole program, so it
 * has to be set before Create is called.
 */
#include "bitmap/BM_ReducedBitmap.h"

#include "bitmap/BM_Util.h"
#include "core/settings/PR_Preferences.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {
// A static inside a function is built on first use, so a source can be set even while other
// globals are still being initialised. Until then the function object is empty.
BM_ReducedBitmap::TileSizeSource& tileSizeSource()
{
    static BM_ReducedBitmap::TileSizeSource source;
    return source;
}

// Frees the tile buffers of a run that did not finish.
struct TileBuffers {
    // The list owns its buffers. The destructor also runs after a successful pass, when Create has
    // already copied the tiles into its own array.
    std::list<unsigned char*> list;
    ~TileBuffers()
    {
        for (unsigned char* b : list)
            delete[] b;
    }
};
} // namespace

// width and height are those of the original image and go to the base class; the reduced sizes
// describe the pixels really held in data.
BM_ReducedBitmap::BM_ReducedBitmap(unsigned char* data, unsigned size, const BM_Tiling& tiling, unsigned width,
                                   unsigned height, unsigned reducedWidth, unsigned reducedHeight,
                                   const unsigned& depth, unsigned rowBytes, bool own, bool raw, bool persistent)
    : BM_Bitmap(data, size, width, height, own, raw, persistent), m_reducedWidth(reducedWidth),
      m_reducedHeight(reducedHeight), m_depth(depth), m_tiling(tiling), m_rowBytes(rowBytes)
{
}

void BM_ReducedBitmap::SetMaximumTileSizeSource(TileSizeSource source) { tileSizeSource() = std::move(source); }

unsigned BM_ReducedBitmap::MaximumTileSize()
{
    // No source, or a source that returns 0, means no limit. The largest unsigned value then makes
    // Create take the untiled path.
    unsigned size = tileSizeSource() ? tileSizeSource()() : 0;
    return size == 0 ? std::numeric_limits<unsigned>::max() : size;
}

QSize BM_ReducedBitmap::GetNewSizeWithSameAspectRatio(const QSize& size, const QSize& maximum)
{
    if (size.width() <= maximum.width() && size.height() < maximum.height())
        return size;
    // The longer side is set to its maximum and the other follows: 4000 x 2000 with a maximum of
    // 1000 x 1000 gives 1000 x 500. A square goes by its width. The product is formed in 64 bits
    // because two large int sides could overflow, and the fraction is cut off.
    if (size.width() >= size.height()) {
        const long long product = static_cast<long long>(maximum.width()) * size.height();
        return QSize(maximum.width(), static_cast<int>(static_cast<float>(product) / static_cast<float>(size.width())));
    }
    const long long product = static_cast<long long>(size.width()) * maximum.height();
    return QSize(static_cast<int>(static_cast<float>(product) / static_cast<float>(size.height())), maximum.height());
}

// Returns a new bitmap that the caller owns, or null when the target size is empty, the depth is
// neither 24 nor 32, or resizing yields no pixels.
BM_ReducedBitmap* BM_ReducedBitmap::Create(const BM_Bitmap& image)
{
    const unsigned tile = MaximumTileSize();
    QSize target(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));
    const std::pair<int32_t, int32_t> limit = PR_Preferences::GetInstance()->GetMaximumBitmapResolution();
    // A pair of -1 and -1 stands for no limit and keeps the image's own size.
    if (limit.first != -1 || limit.second != -1)
        target = GetNewSizeWithSameAspectRatio(target, QSize(limit.first, limit.second));
    // Cutting off the fraction can bring a side to 0: 10000 x 1 limited to a width of 1000 gives a
    // height of 0.1, hence 0, and no bitmap is made.
    if (target.width() <= 0 || target.height() <= 0)
        return nullptr;

    const unsigned depth = image.GetDepth();
    std::unique_ptr<BM_UncompressedBitmap> map;
    if (depth == 24)
        map = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(BM_PixelMap<BM_PixelRgb24>::OwnerPersData(true, true));
    else if (depth == 32)
        map = std::make_unique<BM_PixelMap<BM_PixelRgba32>>(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    else
        return nullptr;
    BM_Util::Resize(image, static_cast<unsigned>(target.width()), static_cast<unsigned>(target.height()), *map);
    if (map->GetSize() == 0)
        return nullptr;

    BM_BufferRef ref;
    const unsigned char* pixels = map->GetConstData(ref);
    if (!pixels)
        return nullptr;
    const unsigned mapWidth = map->GetWidth(), mapHeight = map->GetHeight();
    BM_Tiling tiling;
    unsigned total = 0;
    unsigned rowBytes = 0;
    std::unique_ptr<unsigned char[]> array;
    // One side above the limit is enough to need tiles.
    if (tile < mapWidth || tile < mapHeight) {
        TileBuffers buffers;
        CreateTiles(buffers.list, tiling, *map, 0, 0, mapWidth, mapHeight, tile, tile, static_cast<int>(depth), total,
                    rowBytes);
        array.reset(new unsigned char[total]);
        size_t at = 0;
        // All buffers have the same size, so tile number i starts at i * tileBytes in the joined
        // array, matching entry i of tiling.tiles.
        for (unsigned char* b : buffers.list) {
            std::memcpy(array.get() + at, b, tiling.tileBytes);
            at += tiling.tileBytes;
        }
    } else {
        // Untiled pixels keep the row length of the map, and the tile size is that of the whole
        // reduced image.
        rowBytes = map->GetRowBytes();
        total = map->GetSize();
        array.reset(new unsigned char[total]);
        std::memcpy(array.get(), pixels, total);
        tiling.tiled = false;
        tiling.tileBytes = 0;
        tiling.tileWidth = mapWidth;
        tiling.tileHeight = mapHeight;
    }
    // release() passes the array on to the bitmap, which is told to own it.
    return new BM_ReducedBitmap(array.release(), total, tiling, image.GetWidth(), image.GetHeight(), mapWidth,
                                mapHeight, depth, rowBytes, true, true, false);
}

void BM_ReducedBitmap::CreateTiles(std::list<unsigned char*>& buffers, BM_Tiling& tiling, const BM_Bitmap& source,
                                   unsigned x, unsigned y, unsigned width, unsigned height, unsigned tileWidth,
                                   unsigned tileHeight, int depth, unsigned& totalBytes, unsigned& rowBytes)
{
    // An area and its two borders must fit in one tile buffer.
    if (width + 2 <= tileWidth && height + 2 <= tileHeight) {
        CreateTileBufferData(buffers, tiling, source, x, y, width, height, tileWidth, tileHeight, depth, totalBytes,
                             rowBytes);
        return;
    }
    // A tile of 2 pixels or less has no room for an area.
    if (tileWidth <= 2 || tileHeight <= 2)
        return;
    // The step leaves room for both borders, so each part fits and the recursion goes just one
    // level deep. A 600 x 300 map with tiles of 256 has a step of 254: columns start at 0, 254 and
    // 508, rows at 0 and 254, giving six tiles, ordered column by column. The last parts are only
    // 92 wide or 46 high.
    const unsigned stepX = tileWidth - 2, stepY = tileHeight - 2;
    for (unsigned x0 = x; x0 < x + width; x0 += stepX)
        for (unsigned y0 = y; y0 < y + height; y0 += stepY)
            CreateTiles(buffers, tiling, source, x0, y0, std::min(stepX, x + width - x0),
                        std::min(stepY, y + height - y0), tileWidth, tileHeight, depth, totalBytes, rowBytes);
}

void BM_ReducedBitmap::CreateTileBufferData(std::list<unsigned char*>& buffers, BM_Tiling& tiling,
                                            const BM_Bitmap& source, unsigned x, unsigned y, unsigned width,
                                            unsigned height, unsigned tileWidth, unsigned tileHeight, int depth,
                                            unsigned& totalBytes, unsigned& rowBytes)
{
    // Pixels are read straight from the rows, so the source must be an uncompressed map. An area
    // that is empty, reaches outside the image or does not fit with its borders adds nothing to
    // the list or the tiling.
    const BM_UncompressedBitmap* map = dynamic_cast<const BM_UncompressedBitmap*>(&source);
    const unsigned b = static_cast<unsigned>(depth) / 8;
    const unsigned sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
    if (!map || b == 0 || width == 0 || height == 0 || x + width > sourceWidth || y + height > sourceHeight ||
        width + 2 > tileWidth || height + 2 > tileHeight)
        return;
    BM_BufferRef ref;
    const unsigned char* in = source.GetConstData(ref);
    if (!in)
        return;
    const size_t R = map->GetRowBytes();

    tiling.tiled = true;
    tiling.tileWidth = tileWidth;
    tiling.tileHeight = tileHeight;
    // The entry is added together with the buffer below; the two lists must stay in step, as a
    // tile's place in the array follows from its index.
    tiling.tiles.push_back(BM_Tiling::Tile{static_cast<float>(x), static_cast<float>(y), width, height});
    rowBytes = tileWidth * b;
    const unsigned tileBytes = tileHeight * rowBytes;
    // The total grows over all calls, so the caller has to start it at 0. Tiles of 256 at depth 32
    // add 256 * 1024 = 262144 bytes each.
    totalBytes += tileBytes;
    tiling.tileBytes = tileBytes;
    // The parentheses zero the buffer, so the space beyond a smaller area and its borders has a
    // defined value.
    unsigned char* out = new unsigned char[tileBytes]();
    buffers.push_back(out);

    // The borders repeat the area's own edge only where the image ends.
    auto sourceRow = [&](unsigned outRow) -> unsigned {
        // Row 0 is the upper border and row height + 1 the lower. For y = 254 and height 46 in an
        // image 300 high they come from source rows 253 and 299, the latter repeated because row
        // 300 does not exist.
        if (outRow == 0)
            return y > 0 ? y - 1 : y;
        if (outRow <= height)
            return y + outRow - 1;
        return y + height < sourceHeight ? y + height : y + height - 1;
    };
    // Columns follow the same rule: an area at x = 254 with width 254 in an image 600 wide takes
    // its borders from columns 253 and 508.
    const unsigned leftColumn = x > 0 ? x - 1 : x;
    const unsigned rightColumn = x + width < sourceWidth ? x + width : x + width - 1;
    for (unsigned row = 0; row < height + 2; ++row) {
        const unsigned char* s = in + sourceRow(row) * R;
        unsigned char* d = out + static_cast<size_t>(row) * rowBytes;
        // Border rows pass through the same three copies, so the corners are filled as well.
        std::memcpy(d, s + static_cast<size_t>(leftColumn) * b, b);
        std::memcpy(d + b, s + static_cast<size_t>(x) * b, static_cast<size_t>(width) * b);
        std::memcpy(d + static_cast<size_t>(width + 1) * b, s + static_cast<size_t>(rightColumn) * b, b);
    }
}

// Makes a deep copy of the pixels, which the new bitmap owns. Without data the copy has a null
// buffer of size 0 but keeps the sizes and the tiling.
BM_Bitmap* BM_ReducedBitmap::Duplicate() const
{
    unsigned char* copy = nullptr;
    unsigned size = 0;
    if (GetSize() != 0) {
        BM_BufferRef ref;
        if (const unsigned char* data = GetConstData(ref)) {
            size = GetSize();
            copy = new unsigned char[size];
            std::memcpy(copy, data, size);
        }
    }
    return new BM_ReducedBitmap(copy, size, m_tiling, GetWidth(), GetHeight(), m_reducedWidth, m_reducedHeight,
                                m_depth, m_rowBytes, true, true, false);
}
