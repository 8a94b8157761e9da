#pragma once
// What the tests of the art-converting drawing commands share: the editor
// window on a drawing of the vector element, palette colours of the test's
// own, art put into the drawing through the vector context's access outside
// any undo step, the manager's selection, and fills read back on a grid.

#include "DrawToolsSupport.h"

#include "edittools/selection/DT_Selection.h"
#include "vector/PathHelpers.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/GR_Color.h"

#include <QImage>

#include <set>

namespace cvt {

class ConvertEditor {
public:
    explicit ConvertEditor(EditorFixture::Backend backend = EditorFixture::Backend::Painter)
        : t(backend, DT_DrawingToolManager::kPencil)
    {
        drawing = t.editor.MakeDrawing();
        palette = t.editor.Project()->GetMainPaletteList()->GetPaletteForColor(t.ink);
    }

    // A new plain colour in the test palette.
    CM_ColorId_t AddColour(const char* name, CM_Rgba rgba)
    {
        auto* colour = new CM_Color(palette->GetCurrentStyleId(), UT_String(name), CM_Color::Solid, 0, false);
        colour->AddColorMarker(palette->GetCurrentStyleId(), CM_GradientData(0.0, rgba));
        palette->AddColor(colour);
        return colour->GetColorId();
    }

    DT_VectorToolContext& Context() const
    {
        return *dynamic_cast<DT_VectorToolContext*>(t.editor.DrawingTools().GetToolContext(1));
    }
    GR_DrawingAccess& Access() const { return Context().GetCurrentDrawingAccess(); }
    DT_Selection& Selection() const { return t.editor.DrawingTools().GetSelection(); }
    DT_DrawingSelection& Zone() const { return Selection().GetPaintedZoneSelection(); }

    // A layer of the type on top with the strokes, in one batch, no undo.
    GR_Layer* AddLayer(GR_Layer::LayerType type, const std::vector<GR_StrokeData>& strokes)
    {
        GR_DrawingAccess& a = Access();
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_Layer* layer = a.CreateLayerAbove(type, nullptr);
        for (const GR_StrokeData& s : strokes)
            a.Insert(s, layer);
        a.EndOperations(true);
        return layer;
    }

    void SelectStrokes(GR_Layer& layer)
    {
        std::set<GR_VectorStroke*> strokes;
        for (GR_VectorStroke* s : layer.GetStrokes())
            strokes.insert(s);
        Zone().AddStrokesToSelection(Access(), strokes);
    }

    int LayerIndex(const GR_Layer* layer) const
    {
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            if (drawing->GetLayerAt(unsigned(i)) == layer)
                return i;
        return -1;
    }

    dtt::ToolEditor t;
    GR_VectorDrawingObj* drawing = nullptr;
    CM_Palette* palette = nullptr;
};

// A pencil line: straight pieces through the points, a line of the type,
// thickness and colour, no fills.
inline GR_StrokeData PencilLine(std::initializer_list<TestPoint> points, GR_LineStyle::LineType type,
                                float thickness, CM_ColorId_t colour)
{
    GR_StrokeData data;
    data.GetPath() = MakePath(points);
    data.SetLineStyle(GR_LineStyle(type, colour, thickness, true));
    return data;
}

// A closed filled region: straight pieces round the points (closed back to
// the first), the fill on the inside (left when counterclockwise).
inline std::vector<GR_StrokeData> Polygon(const std::vector<GR_Point2d>& points, CM_ColorId_t fill)
{
    std::vector<GR_StrokeData> out;
    for (size_t i = 0; i < points.size(); ++i) {
        GR_StrokeData data;
        data.GetPath().Append(points[i], true);
        data.GetPath().Append(points[(i + 1) % points.size()], true);
        data.SetColor(GR_Color::CreateWith(fill), 0);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
        out.push_back(data);
    }
    return out;
}

inline std::vector<GR_Point2d> Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The fill colour id at a point of a layer (0: none).
inline long long FillAt(const GR_Layer* layer, double x, double y)
{
    GR_Contour* contour = layer ? layer->FindContainingContour(GR_Point2d(x, y)) : nullptr;
    UT_SharedPtr<GR_Color> colour = contour ? contour->GetInsideColor() : UT_SharedPtr<GR_Color>();
    return colour ? (long long)colour->GetColorID().Value() : 0;
}

// Which points of a grid over the model box (origin x0, y0; step units a
// pixel) a layer fills: ink where FillAt is the colour.
inline QImage FillMask(const GR_Layer* layer, long long colour, double x0, double y0, int width, int height,
                       double step)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (FillAt(layer, x0 + (x + 0.5) * step, y0 + (y + 0.5) * step) == colour)
                image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

inline double MaskIoU(const QImage& a, const QImage& b)
{
    long both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool ia = qGray(a.pixel(x, y)) > 127, ib = qGray(b.pixel(x, y)) > 127;
            both += ia && ib;
            either += ia || ib;
        }
    return either ? double(both) / double(either) : 0.0;
}

} // namespace cvt
