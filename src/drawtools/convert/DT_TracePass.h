#pragma once
// Rendering art into the one-bit vectorisation canvas and tracing it back
// into filled outlines, at the drawing's own scale: one model unit is one
// device unit, enlarged up to three times into the 2048 x 2048 canvas, or
// reduced when the art is larger. The drawing commands that turn lines into
// shapes (pencil to brush, feather edges) share it.

#include "bitmap/BM_Pixel.h"
#include "bitmap/BM_PixelMap.h"
#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CColorList.h"
#include "vector/graphics/CGraphicOps.h"

#include <memory>
#include <vector>

class GR_BezierPath2d;
class GR_StrokeData;
class VS_VectorizationCanvas;

class DT_TracePass {
public:
    static constexpr int kCanvasSize = 2048;

    // box: the model area to render (already enlarged by the caller).
    // The view's render context gives the palettes; its matrices are not used.
    DT_TracePass(const CGraphicOps& view, VS_VectorizationCanvas& canvas, const GR_Box2d& box);
    DT_TracePass(const DT_TracePass&) = delete;
    DT_TracePass& operator=(const DT_TracePass&) = delete;
    ~DT_TracePass();

    // Starts one colour: a fresh index list, no background, the colour of
    // the id entered; returns the colour it is drawn in. Then the canvas is
    // cleared; false when it cannot be drawn on.
    bool Begin(const CM_ColorId_t& colour);
    // A line of the given width along the path (model units).
    void DrawLine(const GR_BezierPath2d& path, double width);
    void End();
    // The outlines of what was drawn since Begin, fitted with the smoothing
    // value (0.7 to 4.0 units), in model coordinates, appended to out (the
    // caller owns them); false without a bitmap.
    bool Trace(std::vector<GR_StrokeData*>& out, double smoothing);

    // Seconds spent rendering, tracing and fitting by every pass of the
    // process since the last reset (for the benchmarks).
    struct Timings {
        double render = 0.0, trace = 0.0, fit = 0.0;
    };
    static Timings& GetTimings();

    // The bitmap's scale against model units on x (below 1: reduced).
    float GetScale() const { return m_scale; }
    const UT_Rect& GetBitmapRect() const { return m_rect; }
    const CGraphicOps& GetFlatOps() const { return m_flat; }

private:
    VS_VectorizationCanvas& m_canvas;
    CGraphicOps m_flat;
    CGraphicOps m_scaled;
    UT_Rect m_rect;
    VS_Matrix m_toBitmap, m_fromBitmap;
    float m_scale = 1.0f;
    std::unique_ptr<CColorList> m_colours;
    VS_RGBA m_ink;
    std::unique_ptr<BM_PixelMap<BM_Pixel2>> m_workMap;
    bool m_drawing = false;
    double m_renderStart = 0.0;
};
