#include "drawtools/brush/DT_BrushTool.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/VS_VectorizationCanvas.h"
#include "render/CCanvas.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "render/trace/GR_Bitmap2Vector.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"
#include "vector/graphics/CColorList.h"
#include "vector/graphics/CGraphicOps.h"
#include "edittools/selection/DT_Selection.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kVectorizationSize = 2048;

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_BrushTool", text)); }

// Per axis: up to three times larger, never larger than the canvas; a whole
// fraction for an extent wider than the canvas.
float AxisScale(int extent)
{
    if (extent > kVectorizationSize)
        return 1.0f / float((extent + kVectorizationSize - 1) / kVectorizationSize);
    if (extent <= 0)
        return 3.0f;
    return float(std::min(kVectorizationSize / extent, 3));
}

} // namespace

DT_BrushTool::DT_BrushTool(DT_ToolContext* context) : CDrawTool(context) {}

VS_Canvas* DT_BrushTool::LiveCanvas() const
{
    CCanvas* view = m_context ? m_context->GetCanvas() : nullptr;
    return view ? view->GetCanvas() : nullptr;
}

DT_BrushTool::~DT_BrushTool() = default;

void DT_BrushTool::ResetTool()
{
    m_recorder.reset();
    m_workMap.reset();
    m_buttonDown = false;
    m_pressPending = false;
    // The view may be going: the copy is forgotten, not freed, here.
    m_replay.Drop(nullptr);
}

void DT_BrushTool::ActivateTool() {}

void DT_BrushTool::Draw(CGraphicOps& ops)
{
    // Only a repaint during the drag (a back end without direct drawing)
    // shows the stroke from here; the finished stroke is the drawing's.
    if (m_buttonDown)
        DrawAllSegments(ops);
}

void DT_BrushTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    m_recorder.reset();
    m_replay.Drop(LiveCanvas());
    m_buttonDown = true;
    m_lastPoint = point;
    m_recorder = std::make_unique<DT_FreehandRecorder>();
    CGraphicOps* ops = GetCurrentGrOps();
    double pixel = ops ? ops->DeviceToModel(1.0) : 1.0;
    pixel = std::clamp(pixel, 0.0, 4294967295.0);
    const unsigned pixelSize = static_cast<unsigned>(pixel);
    GR_BrushShape* shape = GR_ShapeBuilderList::Instance().GetShape(m_penStyle.GetShape());
    const unsigned maximum = std::max(m_penStyle.GetMaxSize(), pixelSize);
    const unsigned minimum = std::max(m_penStyle.GetEffectiveMinSize(), pixelSize);
    m_recorder->SetPenAttributes(int(minimum), int(maximum), shape);
    m_pressFlags = flags;
    m_pressPoint = point;
    m_pressPressure = pressure;
    m_pressPending = true;
}

void DT_BrushTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* moved, const float* movedPressures,
                               unsigned movedCount)
{
    CGraphicOps* ops = GetCurrentGrOps();
    VS_Canvas* canvas = ops ? VS_RendPart::VisualCanvas(*ops) : nullptr;
    if (!m_recorder || !canvas)
        return;
    // The stroke starts where the button went down: a busy view may see its
    // first move far from the press (moves merged while it drew), and the
    // stretch in between would be lost.
    std::vector<UT_Point> points;
    std::vector<float> pressures;
    if (m_pressPending && !(movedCount > 0 && moved[0] == m_pressPoint)) {
        points.push_back(m_pressPoint);
        pressures.push_back(m_pressPressure);
    }
    points.insert(points.end(), moved, moved + movedCount);
    pressures.insert(pressures.end(), movedPressures, movedPressures + movedCount);
    const unsigned count = unsigned(points.size());
    m_pressPending = false;
    canvas->SaveGraphicState();
    canvas->SetTransparency(false);
    if (!canvas->BeginDraw(true, false, false)) {
        canvas->RestoreGraphicState();
        // A back end that draws only while its widget paints (QPainter): the
        // samples are kept and the stroke shows through Draw at the repaint.
        for (unsigned i = 0; i < count; ++i)
            m_recorder->AddPoint(*ops, points[i], pressures[i]);
        if (count > 0)
            m_lastPoint = points[count - 1];
        if (CCanvas* view = m_context ? m_context->GetCanvas() : nullptr)
            view->Invalidate();
        return;
    }
    const PR_Preferences* preferences = PR_Preferences::GetInstance();
    // The whole-stroke redraw is for multisampled canvases only: the
    // preference alone says nothing of what the canvases were granted (it
    // reads on when unset, while a canvas asks no samples then), and on a
    // software renderer redrawing the canvas per move batch made the moves
    // pile up until the stroke lost its start.
    if (preferences && preferences->m_openGLFSAA && preferences->StartupFullScreenAntiAliasing() &&
        preferences->RendererType() == 14) {
        // Multisampled frames cannot take single segments on top: the
        // canvas and the whole stroke are drawn again; the view's objects
        // under the overlays come from the copy kept at the first batch.
        canvas->SetTransparency(true);
        if (CCanvas* view = m_context ? m_context->GetCanvas() : nullptr)
            m_replay.Replay(*ops, *view);
        canvas->SetTransparency(false);
        for (unsigned i = 0; i < count; ++i)
            m_recorder->AddPoint(*ops, points[i], pressures[i]);
        DrawAllSegments(*ops);
    } else {
        for (unsigned i = 0; i < count; ++i) {
            m_recorder->AddPoint(*ops, points[i], pressures[i]);
            DrawLastSegment(*ops);
        }
    }
    if (count > 0)
        m_lastPoint = points[count - 1];
    canvas->EndDraw(true);
    canvas->RestoreGraphicState();
}

void DT_BrushTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    if (m_pressPending) {
        // A click: the press becomes the stroke's one point.
        const UT_Point point = m_pressPoint;
        const float pressure = m_pressPressure;
        OnMouseMove(m_pressFlags, &point, &pressure, 1);
        m_pressPending = false;
    }
    m_buttonDown = false;
    m_replay.Drop(LiveCanvas());
    GetCanvas()->Invalidate();
}

void DT_BrushTool::DrawLastSegment(CGraphicOps& ops)
{
    if (!m_recorder)
        return;
    if (VS_RendPart* part = VS_RendPart::Of(ops))
        if (VS_CanvasObjBuilder* builder = part->GetVisualBuilder())
            builder->AddColor(m_liveColour);
    m_recorder->DrawLastSegment(ops);
}

void DT_BrushTool::DrawAllSegments(CGraphicOps& ops)
{
    if (!m_recorder)
        return;
    if (VS_RendPart* part = VS_RendPart::Of(ops))
        if (VS_CanvasObjBuilder* builder = part->GetVisualBuilder())
            builder->AddColor(m_liveColour);
    m_recorder->Draw(ops);
}

void DT_BrushTool::CalculateTransformationMatrix(UT_Rect& rect, VS_Matrix& toBitmap, VS_Matrix& fromBitmap)
{
    const int width = rect.Width();
    const int height = rect.bottomRight.y - rect.topLeft.y;
    const float sx = AxisScale(width);
    const float sy = AxisScale(height);
    const float left = float(rect.topLeft.x);
    const float top = float(rect.topLeft.y);
    toBitmap = VS_Matrix::CreateTranslate(VS_Vector(-left, -top, 0.0f)) *
               VS_Matrix::CreateScale(VS_Vector(sx, sy, 1.0f));
    fromBitmap = VS_Matrix::CreateScale(VS_Vector(1.0f / sx, 1.0f / sy, 1.0f)) *
                 VS_Matrix::CreateTranslate(VS_Vector(left, top, 0.0f));
    rect = UT_Rect(0, 0, int(float(width) * sx), int(float(height) * sy));
}

CGraphicOps DT_BrushTool::GetAppropriatelyScaledGraphicOps(VS_Canvas& canvas, const CGraphicOps& ops,
                                                           const VS_Matrix& toBitmap)
{
    CGraphicOps scaled(ops);
    if (VS_RendPart* part = VS_RendPart::Of(scaled))
        part->SetVisualCanvas(&canvas);
    canvas.SetProjectionMatrix(ops.GetMatrix() * toBitmap);
    return scaled;
}

void DT_BrushTool::ProcessVectorizedStrokes(std::vector<GR_StrokeData*>& out, std::vector<GR_StrokeData*>& outlines,
                                            const VS_Matrix& fromBitmap, const CGraphicOps& ops, double smoothing)
{
    // Traced outlines follow pixel edges already: no resampling between them.
    GR_BezierPath2dFitter fitter(std::clamp(smoothing, 0.7, 4.0), 3, GR_BezierPath2dFitter::RecursiveFit,
                                 GR_BezierPath2dFitter::ChordLengthParametrization,
                                 GR_BezierPath2dFitter::AngleCornerDetection,
                                 GR_BezierPath2dFitter::NoLinearInterpolation,
                                 GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    for (GR_StrokeData* stroke : outlines) {
        GR_BezierPath2d& path = stroke->GetPath();
        GR_BezierPath2dOperator::Smooth(path, 1);
        fitter.Fit(path, path, false);
        for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
            const GR_Point2d p = path.GetPoint(i);
            double dx = 0.0, dy = 0.0;
            fromBitmap.TransformVector2D(double(float(p.x)), double(float(p.y)), &dx, &dy);
            GR_Point2d model;
            ops.DeviceToModel(GR_Point2d(dx, dy), model);
            path.SetPoint(i, model);
        }
        out.push_back(stroke);
    }
    outlines.clear();
}

bool DT_BrushTool::Vectorize(std::vector<GR_StrokeData*>& strokes, double tolerance, bool smoothPressure)
{
    auto* context = dynamic_cast<DT_VectorToolContext*>(m_context);
    CGraphicOps* ops = GetCurrentGrOps();
    if (!context || !m_recorder || !ops || !context->GetVectCanvas())
        return false;
    VS_VectorizationCanvas& canvas = *context->GetVectCanvas();
    if (tolerance > 0.0)
        m_recorder->FitBezierPath(*ops, tolerance);
    if (smoothPressure && tolerance > 0.0)
        m_recorder->SmoothPressureMap(1, int(std::min(tolerance, 2.0)));
    UT_Rect rect = m_recorder->GetDeviceBBox(*ops);
    VS_Matrix toBitmap, fromBitmap;
    CalculateTransformationMatrix(rect, toBitmap, fromBitmap);
    CGraphicOps scaled = GetAppropriatelyScaledGraphicOps(canvas, *ops, toBitmap);
    CColorList colours;
    GR_ColorTransformAutoSetter setter(scaled);
    setter.Set(&colours);
    canvas.SetBackground(VS_RGBA(0, 0, 0, 0));
    canvas.AddColor(scaled.ApplyColor(m_penStyle.GetColorID()));
    if (canvas.BeginDraw(false, true, false)) {
        m_recorder->Draw(scaled);
        canvas.EndDraw(false);
    }
    BM_PixelMap<BM_Pixel1>* bitmap = canvas.GetBitmap();
    if (!bitmap)
        return false;
    if (!m_workMap)
        m_workMap = std::make_unique<BM_PixelMap<BM_Pixel2>>(kVectorizationSize, kVectorizationSize);
    std::vector<GR_StrokeData*> outlines;
    GR_Bitmap2Vector<BM_Pixel1> tracer(*bitmap, *m_workMap, rect);
    tracer.Vectorize(outlines, colours, false);
    ProcessVectorizedStrokes(strokes, outlines, fromBitmap, scaled, tolerance);
    return true;
}

// ---------------------------------------------------------------- the brush

void CFreehandTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    if (CGraphicOps* ops = GetCurrentGrOps())
        SetColor(ops->ApplyColor(m_penStyle.GetColorID()));
    DT_BrushTool::OnLButtonDown(flags, point, pressure);
}

int CFreehandTool::GetCursor(const UT_Point&) { return RM_CursorManagerInterface::kCross; }

void CFreehandTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    DT_BrushTool::OnLButtonUp(flags, point);
    std::vector<GR_StrokeData*> strokes;
    bool redraw = true;
    if (Vectorize(strokes, double(m_penStyle.GetSmoothing()), true) && !strokes.empty()) {
        for (GR_StrokeData* stroke : strokes)
            stroke->SetPenAttributes(m_penStyle);
        DT_DrawingToolManager* manager = m_context->GetManager();
        bool flushed = false;
        if (manager && !manager->GetSelection().IsEmpty()) {
            manager->FlushSelection();
            flushed = true;
        }
        UT_UndoRedoManager* undo = m_context->GetUndoManager();
        undo->OpenUndoMark();
        bool existed = false;
        m_context->LoadDrawingObj(&existed);
        auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
        if (existed)
            vector->BeginUndo(Tr("Brush Tool"));
        GR_Layer* layer = vector->GetCurrentDrawingAccess().CreateLayerAbove(strokes, GR_Layer::LayerType(2), nullptr);
        if (layer)
            UpdateAndDrawLayerObject(layer);
        if (existed)
            vector->EndUndo();
        if (!layer) {
            // Nothing drawn: what the stroke already did to the sheet (an
            // exposure stretched to the frame, the drawing made there) is
            // taken back, not only forgotten.
            if (std::unique_ptr<UT_Command> mark = undo->ReleaseUndoMark())
                std::unique_ptr<UT_Command> redo(mark->Execute());
        } else {
            undo->CloseUndoMark(existed ? Tr("Brush Tool") : Tr("Create Drawing"));
            redraw = flushed;
        }
    }
    for (GR_StrokeData* stroke : strokes)
        delete stroke;
    if (redraw && !GetCanvas()->RedrawAtPaint())
        if (CGraphicOps* ops = GetCurrentGrOps())
            GetCanvas()->Draw(*ops);
}
