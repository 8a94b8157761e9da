#pragma once
// Draws the image of a bitmap payload on the render context's visual canvas:
// a textured rectangle centred on the origin, UT_COORDINATE_WORLD_SIZE wide
// and as high as the image's proportions make it; a flat rectangle in the
// current colour while picking; a grey tint over it when the context draws
// through a colour transform (a translucent cover when blending is available,
// otherwise a sparse pattern of squares).
//
// The payload's texture is cached in the display-list cache under the id of
// the payload's VS_VZTBitmapHook, which the renderer installs on first draw.

#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"

#include <vector>

class BM_VZTBitmap;
class CGraphicOps;

class GR_ImageRenderer {
public:
    // The corners of a payload's rectangle (depth 0).
    struct Rect {
        VS_Vector lowerLeft, lowerRight, upperLeft, upperRight;
    };
    // One square of the tint pattern: its lower left corner and size.
    struct TintSquare {
        double x, y, dx, dy;
    };

    void Draw(CGraphicOps& ops, BM_VZTBitmap* payload);
    // The rectangle's frame, one unit wide.
    void DrawBoundingDox(CGraphicOps& ops, BM_VZTBitmap* payload, VS_RGBA colour);

    // A width of 0 counts as 1.
    static Rect ImageRect(const BM_VZTBitmap* payload);
    static Rect ImageRect(int width, int height);
    // The squares of the tint drawn without blending over a rectangle.
    static std::vector<TintSquare> TintPattern(const Rect& r);
};
