#pragma once
// The editor window with the real pencil, shape and dropper tools in the
// tool table, a pen in force of the test's own, drags sent as QTest events
// with the modifiers the test also holds at the X server, and the strokes
// of a drawing's layers read back in model units.

#include "support/EditorFixture.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/CAnimationSetObj.h"
#include "drawtools/DT_DrawToolRows.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/CPenStyle.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>
#include <QPoint>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dtt {

// Built before the editor, so the manager makes the real tools.
struct ToolRows {
    ToolRows() { DT_AddPenShapeAndPickToolRows(); }
};

class ToolEditor {
public:
    ToolEditor(EditorFixture::Backend backend, DT_DrawingToolManager::ToolEnum tool, QSize size = QSize(320, 240))
        : editor(backend, size)
    {
        m_previous = GR_GlobalPenStyleObservable().m_penInForce;
        GR_GlobalPenStyleObservable().m_penInForce = &pen;
        // A colour of the project's palettes for the pen (an id the
        // palettes do not know would be recovered as no colour when stored).
        CM_Palette* palette = editor.Project()->GetMainPaletteList()->CreateNewPalette(UT_String("Tools"),
                                                                                      UT_String("Normal"));
        auto* colour = new CM_Color(palette->GetCurrentStyleId(), UT_String("ink"), CM_Color::Solid, 0, false);
        colour->AddColorMarker(palette->GetCurrentStyleId(), CM_GradientData(0.0, CM_Rgba(20, 20, 120, 255)));
        palette->AddColor(colour);
        ink = colour->GetColorId();
        editor.Goto(editor.Vector(), 0);
        editor.DrawingTools().SelectTool(tool);
        SetPen(6, 2, ink);
    }
    ~ToolEditor() { GR_GlobalPenStyleObservable().m_penInForce = m_previous; }

    // The pen in force becomes this one and the tools hear it.
    void SetPen(unsigned maxSize, unsigned smoothing, CM_ColorId_t colour)
    {
        pen.SetMaxSize(maxSize);
        pen.SetMinSize(maxSize);
        pen.SetSmoothing(smoothing);
        pen.SetColorID(colour);
        OB_PenStyleUpdateData data;
        data.flags[0] = data.flags[1] = data.flags[2] = data.flags[3] = false;
        GR_GlobalPenStyleObservable().UpdateAllObserver(nullptr, data);
    }

    CGraphicOps& Ops() const { return *editor.DrawingTools().GetToolContext(1)->GetGrOps(); }
    GR_Point2d ToModel(QPoint p) const
    {
        GR_Point2d m;
        Ops().DeviceToModel(UT_Point(p.x(), p.y()), m);
        return m;
    }
    QPointF ToDevice(const GR_Point2d& m) const
    {
        GR_Point2d d;
        Ops().ModelToDevice(m, d);
        return QPointF(d.x, d.y);
    }
    UT_UndoRedoManager& Undo() const { return *editor.Project()->GetUndoRedoManager(); }

    void Press(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(editor.Canvas(), Qt::LeftButton, mods, p);
    }
    void Move(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseEvent(QTest::MouseMove, editor.Canvas(), Qt::NoButton, mods, p);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, mods, p);
    }
    void Drag(const std::vector<QPoint>& points, Qt::KeyboardModifiers mods = {})
    {
        Press(points.front(), mods);
        for (size_t i = 1; i < points.size(); ++i)
            Move(points[i], mods);
        Release(points.back(), mods);
    }

    dtt::ToolRows rows;
    EditorFixture editor;
    CPenStyle pen;
    CM_ColorId_t ink = CM_ColorId_t(0);

private:
    CPenStyle* m_previous = nullptr;
};

// The layers of a type, bottom to top as the drawing lists them.
inline std::vector<GR_Layer*> LayersOfType(const GR_VectorDrawingObj& drawing, GR_Layer::LayerType type)
{
    std::vector<GR_Layer*> layers;
    for (int i = 0; i < drawing.GetLayerCount(); ++i)
        if (GR_Layer* layer = drawing.GetLayerAt(unsigned(i)); layer && layer->GetType() == type)
            layers.push_back(layer);
    return layers;
}

inline std::vector<GR_StrokeData> StrokesOf(const GR_Layer& layer)
{
    std::vector<GR_StrokeData> strokes;
    for (const GR_VectorStroke* s : layer.GetStrokes()) {
        GR_StrokeData data;
        s->GetStrokeData(data);
        strokes.push_back(data);
    }
    return strokes;
}

// Points along every stroke, n per segment.
inline std::vector<GR_Point2d> Sample(const std::vector<GR_StrokeData>& strokes, int n = 40)
{
    std::vector<GR_Point2d> points;
    for (const GR_StrokeData& s : strokes) {
        const unsigned segments = s.GetNumPointsOnCurve() ? s.GetNumPointsOnCurve() - 1 : 0;
        for (unsigned k = 0; k < segments; ++k)
            for (int i = 0; i < n; ++i)
                points.push_back(s.Evaluate(k + double(i) / n));
        if (segments)
            points.push_back(s.Evaluate(segments));
    }
    return points;
}

inline double DistanceToSegment(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double x = a.x + t * dx - p.x, y = a.y + t * dy - p.y;
    return std::sqrt(x * x + y * y);
}

inline double DistanceToPolyline(const GR_Point2d& p, const std::vector<GR_Point2d>& line)
{
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, DistanceToSegment(p, line[i], line[i + 1]));
    if (line.size() == 1)
        best = std::hypot(p.x - line[0].x, p.y - line[0].y);
    return best;
}

} // namespace dtt
