#pragma once
// Bitmaps on the OpenGL canvas: textures whose sides are powers of two, one
// textured quad per texture, emitted through the builder front so that a
// bitmap drawn while a display list is recorded stays in it with its
// textures. A bitmap larger than the maximum tile size is cut into pieces
// carrying a one-pixel border from their neighbours (edges repeat their own
// last row or column), so linear filtering shows no seams. Grey scans become
// alpha textures, drawn only where their tile list says they hold ink.
// Reduced copies arrive tiled with borders and are uploaded as stored.
//
// The bitmap's model space is the unit square centred on the origin, its top
// row at y = +0.5.

#include "bitmap/BM_PixelMap.h"

class BM_ReducedBitmap;
class VS_CanvasGL;
class VS_CanvasTextureObj;

template <class P, bool Alpha>
class VS_BitmapRenderGL {
public:
    using Map = BM_PixelMap<P>;

    explicit VS_BitmapRenderGL(const Map& map) : m_map(map) {}

    void Render(VS_CanvasGL& canvas) { RenderArea(canvas); }
    void RenderArea(VS_CanvasGL& canvas);
    // w x h pixels at (x, y), row 0 at the top, with borders.
    void RenderAreaWithOverlap(VS_CanvasGL& canvas, unsigned x, unsigned y, unsigned w, unsigned h);
    // A new texture of the map (sides powers of two), owned by the caller.
    static VS_CanvasTextureObj* MakeTexture(const Map& map, VS_CanvasGL& canvas);
    // Grey scans: only the tiles listed by source's tile-list annotation.
    void RenderWithTileInfo(VS_CanvasGL& canvas, const BM_Bitmap& source);

private:
    const Map& m_map;
};

class VS_ReducedBitmapRenderGL {
public:
    explicit VS_ReducedBitmapRenderGL(const BM_ReducedBitmap& reduced) : m_reduced(reduced) {}
    void Render(VS_CanvasGL& canvas) { RenderArea(canvas); }
    void RenderArea(VS_CanvasGL& canvas);
    // Uploads width x height pixels of depth 24 or 32 (other depths: a
    // texture without an image).
    static VS_CanvasTextureObj* MakeTexture(VS_CanvasGL& canvas, const unsigned char* data, float width,
                                            float height, unsigned depth);

private:
    const BM_ReducedBitmap& m_reduced;
};
