#pragma once
// What the contour editor's window tests share: the editor window on the
// QPainter back end with a vector drawing and an ink colour, the tool, model
// points on whole units taken from device pixels, and drags with modifiers.

#include "views/gl/PaintToolSupport.h"

#include "edittools/contour/DT_ContourEditingTool.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "views/canvas/CCanvasView.h"

#include <QTest>

#include <cmath>
#include <set>
#include <vector>

namespace contourtest {

using namespace painttest;

using Tool = DT_ContourEditingTool;
using PointSet = std::set<GR_Point2d, Tool::PointLess>;

inline GR_StrokeData Curve(const GR_Point2d& a, const GR_Point2d& c1, const GR_Point2d& c2, const GR_Point2d& b,
                           const CM_ColorId_t& ink, float width)
{
    GR_StrokeData d;
    d.GetPath().Append(a, true);
    d.GetPath().Append(c1, false);
    d.GetPath().Append(c2, false);
    d.GetPath().Append(b, true);
    d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, ink, width, true));
    return d;
}

struct ContourSetup {
    explicit ContourSetup(QSize size = QSize(320, 240)) : editor(EditorFixture::Backend::Painter, size)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(180, 180, 180, 255))->GetColorId();
        editor.DrawingTools().OnContourEditorTool();
    }
    Tool& T() { return dynamic_cast<Tool&>(*editor.DrawingTools().GetDrawingTool()); }
    // A device point as a model point on whole units, so that stored paths keep it exactly.
    GR_Point2d W(int x, int y)
    {
        const GR_Point2d m = ToModel(editor, QPoint(x, y));
        return GR_Point2d(std::round(m.x), std::round(m.y));
    }
    QPoint Dev(const GR_Point2d& m) { return ToDevice(editor, m); }
    float Width() { return float(2.0 * Unit(editor)); }
    GR_Component* ComponentOf(GR_Layer* layer, int stroke)
    {
        int i = 0;
        for (GR_VectorStroke* s : layer->GetStrokes())
            if (i++ == stroke)
                return layer->FindComponent(s);
        return nullptr;
    }
    PointSet Anchors()
    {
        PointSet out;
        for (const auto& [p, a] : T().GetAnchors())
            out.insert(p);
        return out;
    }
    PointSet Selected() { return PointSet(T().GetSelectedAnchors().begin(), T().GetSelectedAnchors().end()); }
    // Undo and redo build layers anew: tests keep a layer's index, not the layer.
    int IndexOf(const GR_Layer* layer) const
    {
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            if (drawing->GetLayerAt(unsigned(i)) == layer)
                return i;
        return -1;
    }
    GR_Layer* LayerAt(int index) const { return drawing->GetLayerAt(unsigned(index)); }
    // Zooms in until a device pixel is at most this many model units.
    void ZoomInTo(double unitsPerPixel)
    {
        for (int i = 0; i < 16 && Unit(editor) > unitsPerPixel; ++i) {
            editor.View().OnCanvasZoomIn();
            editor.Grab();
        }
    }

    const bool rows = (DT_AddContourEditingToolRow(), true);
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    CM_ColorId_t ink;
};

inline void DragWith(EditorFixture& editor, const std::vector<QPoint>& points, Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(editor.Canvas(), Qt::LeftButton, modifiers, points.front());
    for (size_t i = 1; i < points.size(); ++i)
        QTest::mouseEvent(QTest::MouseMove, editor.Canvas(), Qt::NoButton, modifiers, points[i]);
    QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, modifiers, points.back());
}

inline UT_Point U(const QPoint& p) { return UT_Point(p.x(), p.y()); }

} // namespace contourtest
