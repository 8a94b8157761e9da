/*
 * A pass maps a model area onto the bitmap once, in its constructor, and can then be reused for
 * one colour after another. For each colour the order is Begin, DrawLine, End, Trace; the colour
 * list made by Begin gives the ink for drawing and is handed to the tracer to interpret the
 * bitmap.
 */
#include "drawtools/convert/DT_TracePass.h"

#include "canvas/VS_RenderContext.h"
#include "canvas/VS_VectorizationCanvas.h"
#include "drawtools/brush/DT_BrushTool.h"
#include "render/GR_LayerRenderer.h"
#include "render/trace/GR_Bitmap2Vector.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <algorithm>
#include <chrono>

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

GR_LayerRenderer& Renderer()
{
    static GR_LayerRenderer renderer;
    return renderer;
}

} // namespace

DT_TracePass::Timings& DT_TracePass::GetTimings()
{
    static Timings timings;
    return timings;
}

// The width is read before the matrix calculation, which receives m_rect and may resize it. The
// scale compares the two: 500 growing to 1500 gives 3.0, and an empty width gives 1.0 instead of a
// division by zero.
DT_TracePass::DT_TracePass(const CGraphicOps& view, VS_VectorizationCanvas& canvas, const GR_Box2d& box)
    : m_canvas(canvas), m_flat(view), m_scaled(view)
{
    // Model units one to one onto device units: identity matrices and a
    // window whose viewport mapping is the identity too.
    m_flat.SetProjectionMatrix(VS_Matrix::CreateIdentity());
    m_flat.SetViewMatrix(VS_Matrix::CreateIdentity());
    m_flat.SetModelMatrix(VS_Matrix::CreateIdentity());
    m_flat.SetWindowCoord(-1, 1, 1, -1);
    GR_Box2d device;
    m_flat.ModelToDevice(box, device);
    m_rect = device.GetIntegerRect();
    const int width = m_rect.Width();
    DT_BrushTool::CalculateTransformationMatrix(m_rect, m_toBitmap, m_fromBitmap);
    m_scale = width > 0 ? float(m_rect.Width()) / float(width) : 1.0f;
    m_scaled = m_flat;
    if (VS_RendPart* part = VS_RendPart::Of(m_scaled))
        part->SetVisualCanvas(&m_canvas);
    m_canvas.SetProjectionMatrix(m_flat.GetMatrix() * m_toBitmap);
}

DT_TracePass::~DT_TracePass()
{
    // The canvas outlives the pass, so an open drawing is ended first. m_scaled then drops its
    // pointer to m_colours, which is destroyed before it.
    End();
    m_scaled.SetColorTransform(m_flat.GetColorTransform());
}

bool DT_TracePass::Begin(const CM_ColorId_t& colour)
{
    End();
    m_colours = std::make_unique<CColorList>();
    m_scaled.SetColorTransform(m_colours.get());
    m_canvas.SetBackground(VS_RGBA(0, 0, 0, 0));
    // The ink must be looked up after the new list is installed, since ApplyColor works through
    // that colour transform.
    m_ink = m_scaled.ApplyColor(colour);
    m_canvas.AddColor(m_ink);
    m_renderStart = Now();
    m_drawing = m_canvas.BeginDraw(false, true, false);
    return m_drawing;
}

void DT_TracePass::DrawLine(const GR_BezierPath2d& path, double width)
{
    if (!m_drawing)
        return;
    Renderer().DrawBezierPath(m_scaled, path, m_ink, false, float(width * 0.5), 1.0f);
}

void DT_TracePass::End()
{
    // Repeated calls do nothing, which lets Begin, Trace and the destructor call it freely.
    if (m_drawing) {
        m_canvas.EndDraw(false);
        GetTimings().render += Now() - m_renderStart;
    }
    m_drawing = false;
}

bool DT_TracePass::Trace(std::vector<GR_StrokeData*>& out, double smoothing)
{
    End();
    BM_PixelMap<BM_Pixel1>* bitmap = m_canvas.GetBitmap();
    if (!bitmap || !m_colours)
        return false;
    // Allocated on the first trace and kept for the later colours of the pass.
    if (!m_workMap)
        m_workMap = std::make_unique<BM_PixelMap<BM_Pixel2>>(kCanvasSize, kCanvasSize);
    std::vector<GR_StrokeData*> outlines;
    GR_Bitmap2Vector<BM_Pixel1> tracer(*bitmap, *m_workMap, m_rect);
    const double start = Now();
    tracer.Vectorize(outlines, *m_colours, false);
    const double traced = Now();
    DT_BrushTool::ProcessVectorizedStrokes(out, outlines, m_fromBitmap, m_flat, smoothing);
    GetTimings().trace += traced - start;
    GetTimings().fit += Now() - traced;
    return true;
}
