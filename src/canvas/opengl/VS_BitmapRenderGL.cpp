/*
 * Turns bitmaps into textures with power-of-two sides and hands them to the canvas as quads in the
 * unit square. AddBitmapImpl picks the path by exact type: colour maps are drawn as they are, grey
 * scans from a rescaled copy limited to the listed tiles, reduced copies straight from their
 * stored buffer. A bitmap that fits one texture takes a single quad, a larger one is cut into
 * overlapping pieces. A piece is built in a zeroed map, uploaded between BeginTexture and
 * EndTexture, and drawn by RenderOneTile, so a GL context must be current.
 */
#include "canvas/opengl/VS_BitmapRenderGL.h"

#include "bitmap/BM_RLECompressedGray8Bitmap.h"
#include "bitmap/BM_ReducedBitmap.h"
#include "bitmap/BM_Util.h"
#include "canvas/opengl/VS_CanvasGL.h"

#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>

unsigned Sg_GetOpenGLMaxTextureSize()
{
    return VS_Framework::m_pInst ? VS_Framework::m_pInst->MaximumTileSize() : 0;
}

// Rounds up to a power of two, so 5 gives 8 and 8 stays 8. With clamp the result can be below n:
// 300 under a limit of 256 gives 256, so callers first make sure that n fits.
unsigned Sg_GetBestPower2Size(unsigned n, bool clamp)
{
    if (n == 0)
        return 0;
    // Kept in 64 bits: for n above 0x80000000 the loop has to reach 2 to the 32nd, which in 32
    // bits would wrap to 0 and never end.
    unsigned long long p = 1;
    while (p < n)
        p <<= 1;
    if (clamp) {
        const unsigned max = Sg_GetOpenGLMaxTextureSize();
        if (max != 0 && max < p)
            return max;
    }
    return static_cast<unsigned>(std::min<unsigned long long>(p, 0x80000000ull));
}

namespace {
// The largest piece side; a back end that gives no usable size gets the
// conservative one, so pieces stay cut.
unsigned MaxSide()
{
    const unsigned max = Sg_GetOpenGLMaxTextureSize();
    // The cutting loops advance by max - 2, which would be 0 for a side of 2 and wrap around for 0
    // or 1.
    return max < 4 ? 256 : max;
}

// Maps a pixel type to the type handed to OpenGL and its format constants. The primary template
// has no body, so a pixel type without a specialisation fails to compile. Where Upload_t differs
// from the type itself, as for the two BGR orders, MakeTexture converts first.
template <class P>
struct Upload;
template <>
struct Upload<BM_PixelRgb24> {
    using Upload_t = BM_PixelRgb24;
    static constexpr GLint internal = GL_RGB;
    static constexpr GLenum format = GL_RGB;
};
template <>
struct Upload<BM_PixelBgr24> {
    using Upload_t = BM_PixelRgb24;
    static constexpr GLint internal = GL_RGB;
    static constexpr GLenum format = GL_RGB;
};
template <>
struct Upload<BM_PixelRgba32> {
    using Upload_t = BM_PixelRgba32;
    static constexpr GLint internal = GL_RGBA;
    static constexpr GLenum format = GL_RGBA;
};
template <>
struct Upload<BM_PixelBgra32> {
    using Upload_t = BM_PixelRgba32;
    static constexpr GLint internal = GL_RGBA;
    static constexpr GLenum format = GL_RGBA;
};
template <>
struct Upload<BM_PixelGray8> {
    using Upload_t = BM_PixelGray8;
    // The grey byte becomes the texel's alpha. Under the GL_REPLACE environment set in
    // RenderVertices such a texture supplies alpha alone and the colour comes from the vertex.
    static constexpr GLint internal = GL_ALPHA8;
    static constexpr GLenum format = GL_ALPHA;
};

// Repeats an edge column just outside the image, where linear filtering reaches at the quad's
// border. Both columns and the given number of rows must lie inside the map.
template <class P>
void CopyColumn(BM_PixelMap<P>& map, unsigned from, unsigned to, unsigned height)
{
    for (unsigned y = 0; y < height; ++y)
        *map.GetPixelAt(to, y) = *map.GetPixelAt(from, y);
}

template <class P>
void CopyRow(BM_PixelMap<P>& map, unsigned from, unsigned to, unsigned width)
{
    for (unsigned x = 0; x < width; ++x)
        *map.GetPixelAt(x, to) = *map.GetPixelAt(x, from);
}

template <class P>
std::unique_ptr<BM_PixelMap<P>> ZeroMap(unsigned w, unsigned h)
{
    auto map = std::make_unique<BM_PixelMap<P>>(w, h, typename BM_PixelMap<P>::OwnerPersData(true, true));
    BM_BufferRef ref;
    map->GetRef(ref, false);
    if (unsigned char* data = map->GetData(ref))
        std::memset(data, 0, map->GetPixelDataSize());
    return map;
}
} // namespace

// Uploads the map under the name BeginTexture has bound; EndTexture unbinds it and wraps it in the
// returned object. EndTexture runs even when the map yields no pixels, so the binding is undone
// and the caller still gets a texture, then without an image.
template <class P, bool Alpha>
VS_CanvasTextureObj* VS_BitmapRenderGL<P, Alpha>::MakeTexture(const Map& map, VS_CanvasGL& canvas)
{
    using U = typename Upload<P>::Upload_t;
    canvas.BeginTexture();
    const BM_Bitmap* source = &map;
    std::unique_ptr<BM_PixelMap<U>> converted;
    if constexpr (!std::is_same_v<U, P>) {
        converted = std::make_unique<BM_PixelMap<U>>(map.GetWidth(), map.GetHeight(),
                                                     typename BM_PixelMap<U>::OwnerPersData(true, false));
        BM_Util::Convert(static_cast<BM_Bitmap&>(*converted), static_cast<const BM_Bitmap&>(map));
        source = converted.get();
    }
    BM_BufferRef ref; // released before the converted copy dies
    source->GetRef(ref, true);
    if (const unsigned char* pixels = source->GetConstData(ref)) {
        // Rows start at multiples of four bytes: two RGB pixels take 6 bytes and the next row
        // begins at 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, Upload<P>::internal, static_cast<GLsizei>(map.GetWidth()),
                     static_cast<GLsizei>(map.GetHeight()), 0, Upload<P>::format, GL_UNSIGNED_BYTE, pixels);
    }
    return canvas.EndTexture();
}

// A bitmap of 100 x 60 under a limit of 256 goes into a 128 x 64 texture, and the quad ends at s =
// 100/128 and t = 60/64, so the padding is not shown.
template <class P, bool Alpha>
void VS_BitmapRenderGL<P, Alpha>::RenderArea(VS_CanvasGL& canvas)
{
    const unsigned W = m_map.GetWidth(), H = m_map.GetHeight(), max = MaxSide();
    if (W == 0 || H == 0)
        return;
    if (W <= max && H <= max) {
        const unsigned PW = Sg_GetBestPower2Size(W, true), PH = Sg_GetBestPower2Size(H, true);
        auto piece = ZeroMap<P>(PW, PH);
        BM_Util::BitBlt(*piece, 0, 0, W, H, m_map, 0, 0);
        if (W < PW)
            CopyColumn(*piece, W - 1, W, H);
        if (H < PH)
            CopyRow(*piece, H - 1, H, W);
        if (W < PW && H < PH)
            *piece->GetPixelAt(W, H) = *piece->GetPixelAt(W - 1, H - 1);
        VS_CanvasTextureObj* texture = MakeTexture(*piece, canvas);
        piece.reset();
        canvas.RenderOneTile(texture, 0, 0, static_cast<float>(W) / static_cast<float>(PW),
                             static_cast<float>(H) / static_cast<float>(PH), 0, 0, 1, 1);
        return;
    }
    // Steps of max - 2 leave room for a border on both sides. With a width of 600 and a limit of
    // 256 the pieces start at 0, 254 and 508 and are 254, 254 and 92 wide.
    for (unsigned x = 0; x < W; x += max - 2)
        for (unsigned y = 0; y < H; y += max - 2)
            RenderAreaWithOverlap(canvas, x, y, std::min(max - 2, W - x), std::min(max - 2, H - y));
}

template <class P, bool Alpha>
void VS_BitmapRenderGL<P, Alpha>::RenderAreaWithOverlap(VS_CanvasGL& canvas, unsigned x, unsigned y, unsigned w,
                                                        unsigned h)
{
    const unsigned W = m_map.GetWidth(), H = m_map.GetHeight(), max = MaxSide();
    if (w == 0 || h == 0 || x >= W || y >= H)
        return;
    w = std::min(w, W - x);
    h = std::min(h, H - y);
    // A piece whose borders would not fit in the largest texture is split
    // as a larger one is.
    if (w + 2 > max || h + 2 > max) {
        for (unsigned tx = x; tx < x + w; tx += max - 2)
            for (unsigned ty = y; ty < y + h; ty += max - 2)
                RenderAreaWithOverlap(canvas, tx, ty, std::min(max - 2, x + w - tx), std::min(max - 2, y + h - ty));
        return;
    }
    const unsigned PW = Sg_GetBestPower2Size(w + 2, true), PH = Sg_GetBestPower2Size(h + 2, true);
    auto piece = ZeroMap<P>(PW, PH);
    const unsigned left = x > 0 ? 1 : 0, top = y > 0 ? 1 : 0;
    const bool right = x + w == W, bottom = y + h == H;
    // Copied columns are the piece plus its real neighbours. In a 600 wide bitmap, x = 254 with w
    // = 254 has both and gives 256; x = 508 with w = 92 has only the left one and gives 93, and
    // column 93 then repeats column 92.
    const unsigned cw = w + left + (right ? 0 : 1), ch = h + top + (bottom ? 0 : 1);
    BM_Util::BitBlt(*piece, 0, 0, cw, ch, m_map, x - left, y - top);
    if (right)
        CopyColumn(*piece, cw - 1, cw, ch);
    if (bottom)
        CopyRow(*piece, ch - 1, ch, cw);
    if (right && bottom)
        *piece->GetPixelAt(cw, ch) = *piece->GetPixelAt(cw - 1, ch - 1);
    VS_CanvasTextureObj* texture = MakeTexture(*piece, canvas);
    piece.reset();
    const float fpw = static_cast<float>(PW), fph = static_cast<float>(PH);
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    // Texture coordinates skip the borders: the middle piece above shows s from 1/256 to 255/256
    // over x from 254/600 to 508/600. Neighbouring quads thus meet on the same edge.
    canvas.RenderOneTile(texture, left / fpw, top / fph, (w + left) / fpw, (h + top) / fph, x / fw, y / fh,
                         (x + w) / fw, (y + h) / fh);
}

// Walks the annotations of source for the first tile list and draws the listed areas of the map;
// without such a list it draws the whole map. A list that holds no tiles draws nothing.
template <class P, bool Alpha>
void VS_BitmapRenderGL<P, Alpha>::RenderWithTileInfo(VS_CanvasGL& canvas, const BM_Bitmap& source)
{
    BM_BufferRef ref;
    source.GetRef(ref, true);
    const BM_Bitmap::AnnotationData_t* end = source.AnnotationEnd(ref);
    const BM_Bitmap::AnnotationData_t* found = nullptr;
    for (const BM_Bitmap::AnnotationData_t* r = source.AnnotationBegin(ref); r && r != end;
         r = source.AnnotationNext(r, ref)) {
        if (r->Type() == BM_Bitmap::eTileList) {
            found = r;
            break;
        }
    }
    if (!found) {
        RenderArea(canvas);
        return;
    }
    BM_Quadtree::TileInfo info;
    info.InitWithBuffer(found->Payload(), static_cast<int>(found->Size() - 8));
    const unsigned W = m_map.GetWidth(), H = m_map.GetHeight();
    for (auto it = info.TileBegin(); it != info.TileEnd(); ++it) {
        const BM_Quadtree::Tile tile = *it;
        // Negative positions must go before the casts to unsigned, where they would turn into huge
        // values.
        if (tile.position.x < 0 || tile.position.y < 0 || tile.side <= 0)
            continue;
        const unsigned tx = static_cast<unsigned>(tile.position.x), ty = static_cast<unsigned>(tile.position.y);
        if (tx >= W || ty >= H)
            continue;
        const unsigned s = static_cast<unsigned>(tile.side);
        RenderAreaWithOverlap(canvas, tx, ty, std::min(s, W - tx), std::min(s, H - ty));
    }
}

template class VS_BitmapRenderGL<BM_PixelRgb24, false>;
template class VS_BitmapRenderGL<BM_PixelBgr24, false>;
template class VS_BitmapRenderGL<BM_PixelRgba32, false>;
template class VS_BitmapRenderGL<BM_PixelBgra32, false>;
template class VS_BitmapRenderGL<BM_PixelGray8, true>;

// ---------------------------------------------------------------- reduced copies

VS_CanvasTextureObj* VS_ReducedBitmapRenderGL::MakeTexture(VS_CanvasGL& canvas, const unsigned char* data,
                                                           float width, float height, unsigned depth)
{
    canvas.BeginTexture();
    const GLenum format = depth == 24 ? GL_RGB : GL_RGBA;
    if ((depth == 24 || depth == 32) && data) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, format, GL_UNSIGNED_BYTE, data);
    }
    return canvas.EndTexture();
}

void VS_ReducedBitmapRenderGL::RenderArea(VS_CanvasGL& canvas)
{
    BM_BufferRef ref;
    m_reduced.GetRef(ref, true);
    const unsigned char* data = m_reduced.GetConstData(ref);
    if (!data)
        return;
    const unsigned size = m_reduced.GetPixelDataSize() ? m_reduced.GetPixelDataSize() : m_reduced.GetSize();
    const BM_Tiling& tiling = m_reduced.GetTiling();
    const float RW = static_cast<float>(m_reduced.GetReducedWidth());
    const float RH = static_cast<float>(m_reduced.GetReducedHeight());
    const unsigned depth = m_reduced.GetReducedDepth();
    const float TW = static_cast<float>(tiling.tileWidth), TH = static_cast<float>(tiling.tileHeight);
    if (TW <= 0 || TH <= 0 || RW <= 0 || RH <= 0)
        return;
    if (!tiling.tiled) {
        // Rows padded to four bytes, as stored.
        const unsigned long long need = static_cast<unsigned long long>(m_reduced.GetRowBytes()) * tiling.tileHeight;
        // OpenGL would read past the end of a buffer shorter than row bytes times height, so such
        // a copy is not drawn.
        if (need > size)
            return;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        VS_CanvasTextureObj* texture = MakeTexture(canvas, data, TW, TH, depth);
        canvas.RenderOneTile(texture, 0, 0, RW / TW, RH / TH, 0, 0, 1, 1);
        return;
    }
    // Tile buffers have no row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    unsigned long long offset = 0;
    for (const BM_Tiling::Tile& tile : tiling.tiles) {
        if (offset + tiling.tileBytes > size)
            break;
        VS_CanvasTextureObj* texture = MakeTexture(canvas, data + offset, TW, TH, depth);
        const float w = static_cast<float>(tile.width), h = static_cast<float>(tile.height);
        // One texel of border is skipped on the left and top: in a tile texture of 128 with 126
        // pixels shown, s runs from 1/128 to 127/128.
        canvas.RenderOneTile(texture, 1 / TW, 1 / TH, 1 / TW + w / TW, 1 / TH + h / TH, tile.x / RW, tile.y / RH,
                             (tile.x + w) / RW, (tile.y + h) / RH);
        offset += tiling.tileBytes;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// ---------------------------------------------------------------- the canvas entry

namespace {
// The cast is unchecked; it holds because AddBitmapImpl compared the exact type before choosing P.
template <class P, bool Alpha>
void RenderMap(VS_CanvasGL& canvas, const BM_Bitmap& bitmap)
{
    VS_BitmapRenderGL<P, Alpha>(static_cast<const BM_PixelMap<P>&>(bitmap)).Render(canvas);
}

// Stretches the copy so that the range from low to high covers 0 to 255; bounds of 50 and 200 move
// to 0 and 255. Bounds already at 0 and 255 leave the copy alone. Pixels come from the copy, the
// tile list from the source.
void RenderGrey(VS_CanvasGL& canvas, BM_PixelMap<BM_PixelGray8>& copy, const BM_Bitmap& source)
{
    const unsigned char low = BM_MinimumGreyAnnotation(source, 0).GetValue();
    const unsigned char high = BM_MaximumGreyAnnotation(source, 255).GetValue();
    if (low != 0 || high != 255)
        BM_Util::AdjustMinMaxScale(&copy, low, high, 0, 255);
    VS_BitmapRenderGL<BM_PixelGray8, true>(copy).RenderWithTileInfo(canvas, source);
}
} // namespace

void VS_CanvasGL::AddBitmapImpl(const BM_Bitmap& bitmap)
{
    FlushPending();
    if (!QOpenGLContext::currentContext())
        return;
    // typeid compares the exact dynamic type, so a class derived from one of these matches no
    // branch and draws nothing, as does a type not listed.
    const std::type_info& type = typeid(bitmap);
    if (type == typeid(BM_PixelMap<BM_PixelGray8>) || type == typeid(BM_RLECompressedGray8Bitmap)) {
        auto copy = std::make_unique<BM_PixelMap<BM_PixelGray8>>(
            bitmap.GetWidth(), bitmap.GetHeight(), BM_PixelMap<BM_PixelGray8>::OwnerPersData(true, true));
        if (type == typeid(BM_RLECompressedGray8Bitmap))
            BM_Util::Convert(*copy, static_cast<const BM_RLECompressedGray8Bitmap&>(bitmap));
        else
            BM_Util::Convert(static_cast<BM_Bitmap&>(*copy), bitmap);
        RenderGrey(*this, *copy, bitmap);
    } else if (type == typeid(BM_PixelMap<BM_PixelRgb24>)) {
        RenderMap<BM_PixelRgb24, false>(*this, bitmap);
    } else if (type == typeid(BM_PixelMap<BM_PixelBgr24>)) {
        RenderMap<BM_PixelBgr24, false>(*this, bitmap);
    } else if (type == typeid(BM_PixelMap<BM_PixelRgba32>)) {
        RenderMap<BM_PixelRgba32, false>(*this, bitmap);
    } else if (type == typeid(BM_PixelMap<BM_PixelBgra32>)) {
        RenderMap<BM_PixelBgra32, false>(*this, bitmap);
    } else if (type == typeid(BM_ReducedBitmap)) {
        VS_ReducedBitmapRenderGL(static_cast<const BM_ReducedBitmap&>(bitmap)).Render(*this);
    }
}
