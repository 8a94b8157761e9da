// Drawing coordinates go to page points through one matrix: the camera field
// (2500 units half-width for a 12-inch page) maps to 72 points an inch, the
// page grows to the drawing's box, y runs down from the page's top. Points
// are whole points, as the page operations take them.
#include "export/pdf/PDFExport.h"

#include "core/base/UT_Logging.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "export/pdf/PDF_Framework.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/GR_Color.h"
#include "vector/text/GR_TextLayer.h"

#include <cmath>
#include <map>

// Writes one drawing to a canvas as page operations. ExportArt opens the canvas, builds the page
// matrix and closes the canvas again; between the two, ExportDrawing passes each layer to
// ExportLayer, which sets colours and line styles first and then sends the outlines through
// ExportPath. Paths stay in drawing units until ExportPath applies m_page. Palettes and scene must
// be set before the export starts, because colours are looked up while drawing.
class PDFExportInternal {
public:
    bool ExportArt(PDF_Canvas& canvas, GR_VectorDrawingObj* drawing, const QString& path, double size);

    CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_scene = -1;

private:
    void ExportDrawing(GR_VectorDrawingObj& drawing);
    void ExportLayer(const GR_Layer& layer, const GR_Matrix2x3* transform);
    void ExportLineStyle(const GR_LineStyle& style);
    QString ExportColor(const CM_ColorId_t& id, bool fill);
    void ExportPath(const GR_BezierPath2d& path);
    GR_BezierPath2d ContourPath(const GR_Contour& contour) const;

    // Set only while ExportArt runs; the canvas belongs to the caller.
    PDF_Canvas* m_canvas = nullptr;
    // Names of the gradients already defined on the current canvas. Only the key counts; the value
    // is always true.
    std::map<QString, bool> m_gradients;
    GR_Matrix2x3 m_page;
    GR_Matrix2x3 m_inverse;
    // Page points per drawing unit, for line widths, which do not pass through m_page.
    double m_scale = 1.0;
};

bool PDFExportInternal::ExportArt(PDF_Canvas& canvas, GR_VectorDrawingObj* drawing, const QString& path,
                                  double size)
{
    // Gradient definitions belong to one output, so names from an earlier export must not count as
    // defined in this one.
    m_gradients.clear();
    // Written as !(size > 0.0) so that NaN is refused too. Nothing has been opened at this point.
    if (!drawing || !(size > 0.0) || !std::isfinite(size))
        return false;
    if (!canvas.Open(path))
        return false;
    m_canvas = &canvas;

    // For size 12: W is 864 and H 648 points, k is 0.1728 points a unit, and F, half the field's
    // width, is 2500 units.
    const double W = 72.0 * size, H = 0.75 * W;
    const double k = W * 0.0002;
    const double F = size * 2500.0 / 12.0;
    const GR_Box2d drawn = drawing->GetBox();
    GR_Box2d box = drawn;
    // Adding two opposite corners of the field keeps the page from getting smaller than the field
    // when the drawing is small or empty.
    box.AddClosed(GR_Point2d(-F, -0.75 * F));
    box.AddClosed(GR_Point2d(F, 0.75 * F));
    const double left = box.GetMin().x, top = box.GetMax().y;
    const int pageW = int((box.GetMax().x - left) * k);
    const int pageH = int((top - box.GetMin().y) * k);
    // The field's lower left corner on the page: how far the drawing reaches
    // past the field's left and bottom edges.
    const double drawnLeft = drawn.IsEmpty() ? -F : drawn.GetMin().x;
    const double drawnBottom = drawn.IsEmpty() ? -0.75 * F : drawn.GetMin().y;
    // At size 12, a drawing reaching left to -3000 gives trunc(-2500 + 3000) = 500 units, or 86.4
    // points. A drawing inside the field gives 0, because min then picks the field's own edge.
    const double x0 = k * std::trunc(-F - std::trunc(std::min(drawnLeft, -F)));
    const double y0 = k * std::trunc(-0.75 * F - std::trunc(std::min(drawnBottom, -0.75 * F)));

    m_page = GR_Matrix2x3();
    // The box's upper left corner becomes the page origin, and the negative factor turns y
    // downwards.
    m_page.Translate(GR_Vector2d(-left, -top));
    m_page.Scale(GR_Vector2d(k, -k));
    m_inverse.MatrixInverse(m_page);
    m_scale = k;

    // The last four values are the field's rectangle on the page, two opposite corners. With the
    // 86.4 points above and nothing past the lower edge they are 86, 0, 950 and 648.
    canvas.NewPage(pageW, pageH, int(x0), int(y0), int(W + x0), int(H + y0));
    ExportDrawing(*drawing);
    // The result of the export is that of Close. The pointer is cleared afterwards because the
    // canvas may be destroyed as soon as the caller returns.
    const bool written = canvas.Close();
    m_canvas = nullptr;
    return written;
}

void PDFExportInternal::ExportDrawing(GR_VectorDrawingObj& drawing)
{
    for (const GR_LayerNode* node = drawing.LayerBegin(); node; node = node->GetNextLayerNode())
        if (node->GetLayer())
            ExportLayer(*node->GetLayer(), nullptr);
    // Text comes after all the vector layers and so is painted over them.
    for (const GR_TextNode* node = drawing.TextLayerBegin(); node; node = node->GetNextTextNode()) {
        const GR_TextLayer* text = node->GetTextLayer();
        if (!text)
            continue;
        // The outline drawing is owned here and lives for one turn of the loop; layer points into
        // it, so it must last until ExportLayer is done.
        std::unique_ptr<GR_VectorDrawingObj> outlines(text->getTransfoDrawing());
        const GR_Layer* layer = outlines ? outlines->GetTopLayer() : nullptr;
        if (!layer)
            continue;
        const GR_Matrix2x3 transform = text->getTransform();
        ExportLayer(*layer, &transform);
    }
}

// Joins the strokes of a contour's walk into one path. Null and empty strokes are skipped, so the
// result can be empty; callers drop paths of fewer than two points.
GR_BezierPath2d PDFExportInternal::ContourPath(const GR_Contour& contour) const
{
    GR_BezierPath2d out;
    bool first = true;
    for (const GR_StrokeAccess& a : contour.GetWalk()) {
        const GR_VectorStroke* stroke = a.GetStroke();
        if (!stroke || stroke->GetPath().GetNumPoints() == 0)
            continue;
        // A copy, since reversing must not touch the stored stroke. Strokes not entered at their
        // tail are turned round so that each piece runs in the direction of the walk.
        GR_BezierPath2d piece = stroke->GetPath();
        if (a.GetExtremity() != GR_StrokeAccess::Tail)
            piece.Reverse();
        if (first)
            out = piece;
        else
            out.Append(piece);
        first = false;
    }
    return out;
}

// Fills are written first and lines second, so that lines lie on top of the areas they border. A
// transform, given for text, is applied to fills, holes, gradients and lines alike.
void PDFExportInternal::ExportLayer(const GR_Layer& layer, const GR_Matrix2x3* transform)
{
    for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it) {
        const GR_Contour* contour = *it;
        // Outline contours are not filled in their own right; holes are added through the children
        // of a filled contour below.
        if (!contour || contour->IsOutlineContour() || !contour->GetInsideColor())
            continue;
        m_canvas->SetLineWidth(0.0);
        GR_BezierPath2d path = ContourPath(*contour);
        if (path.GetNumPoints() < 2)
            continue;

        const GR_Color& paint = *contour->GetInsideColor();
        // The colour is chosen before the first point, as PDF allows no colour operators between
        // the start of a path and its painting. A non-empty name means that a gradient has to fill
        // the path.
        const QString gradient = ExportColor(paint.GetColorID(), true);
        GR_Matrix2x3 placement;
        if (!gradient.isEmpty()) {
            // Where no placement was given, the renderers' own: 5000 by 3500
            // units from the contour box's lower corner.
            const GR_Box2d& cbox = contour->GetBox();
            placement = paint.IsMatrixInitialized()
                            ? paint.GetMatrix()
                            : GR_Matrix2x3(5000.0, 0.0, 0.0, 3500.0, cbox.IsEmpty() ? 0.0 : cbox.GetMin().x,
                                           cbox.IsEmpty() ? 0.0 : cbox.GetMin().y);
            if (transform)
                placement = placement * *transform;
            // Factors apply from left to right: gradient space to drawing, then the text's
            // transform, then the page. The page matrix is needed here because the placement does
            // not go through ExportPath.
            placement = placement * m_page;
        }

        // Outer paths end up with a negative area and holes with a positive one. A nonzero winding
        // fill needs these opposite directions to leave holes open. Both are settled before the
        // transform, so a mirroring one flips them together and they stay opposite.
        if (path.GetPolygonArea() > 0.0)
            path.Reverse();
        if (transform)
            path *= *transform;
        ExportPath(path);
        m_canvas->CloseLine();

        // Holes join the same path as further closed pieces and must all be there before the
        // single fill that follows.
        for (const GR_Component* child : contour->GetChildren()) {
            const GR_Contour* hole = child ? child->GetOutline() : nullptr;
            if (!hole)
                continue;
            GR_BezierPath2d holePath = ContourPath(*hole);
            if (holePath.GetNumPoints() < 2)
                continue;
            if (holePath.GetPolygonArea() < 0.0)
                holePath.Reverse();
            if (transform)
                holePath *= *transform;
            ExportPath(holePath);
            m_canvas->CloseLine();
        }

        if (!gradient.isEmpty()) {
            const float m[6] = {float(placement.a), float(placement.b), float(placement.c),
                                float(placement.d), float(placement.e), float(placement.f)};
            m_canvas->FillWithGradient(gradient, m);
        } else {
            m_canvas->FillLine();
        }
        m_canvas->EndLine();
    }

    for (const GR_VectorStroke* stroke : layer.GetStrokes()) {
        const int type = stroke->GetLineStyle().GetLineType();
        // Other line types leave no line on the page.
        if (type != 3 && type != 4)
            continue;
        ExportLineStyle(stroke->GetLineStyle());
        // The line goes where its text goes too.
        if (transform)
            ExportPath(stroke->GetPath() * *transform);
        else
            ExportPath(stroke->GetPath());
        m_canvas->StrokeLine();
        m_canvas->EndLine();
    }
}

// Sets colour and width for the next stroked path. At size 12, a type 4 line of thickness 10 gets
// 2 x 10 x 0.1728 = 3.456 points; type 3 gets 1 point at any size.
void PDFExportInternal::ExportLineStyle(const GR_LineStyle& style)
{
    ExportColor(style.GetColorID(), false);
    // A pencil line's thickness is half its width, as the screen draws it;
    // the width stays fractional, so thin lines keep their width.
    if (style.GetLineType() == 4)
        m_canvas->SetLineWidth(2.0 * double(style.GetThickness()) * m_scale);
    else
        m_canvas->SetLineWidth(1.0);
    m_canvas->SetLineCap(1);
    m_canvas->SetLineJoin(1);
}

// Returns an empty string once a plain colour has been set, or the name of a gradient, in which
// case no colour was set and the caller has to fill with that name.
QString PDFExportInternal::ExportColor(const CM_ColorId_t& id, bool fill)
{
    auto set = [this, fill](int r, int g, int b, int a) {
        if (fill)
            m_canvas->SetFillColor(r, g, b, a);
        else
            m_canvas->SetLineColor(r, g, b, a);
    };
    const CM_StylizedColor found = m_palettes ? m_palettes->GetColor(m_scene, id) : CM_StylizedColor();
    // An id the palettes do not know is painted opaque red, so it stands out on the page while the
    // export goes on. Textures and colours of an unknown class get yellow.
    if (!found.m_color) {
        set(255, 0, 0, 255);
        return QString();
    }
    if (dynamic_cast<const CM_Texture*>(found.m_color)) {
        qCWarning(lcExport, "Textures and gradients are not supported yet");
        set(255, 255, 0, 255);
        return QString();
    }
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (!colour) {
        set(255, 255, 0, 255);
        return QString();
    }
    switch (colour->GetColorType()) {
    case CM_Color::Solid: {
        const CM_Rgba c = colour->GetColor(found.m_style);
        set(c.r, c.g, c.b, c.a);
        return QString();
    }
    case CM_Color::LinearGradient:
    case CM_Color::RadialGradient: {
        const QString name = id.AsString().ToQString();
        // Defined at first use and then only named: palettes and scene stay the same during an
        // export, so one id always means the same stops.
        if (!m_gradients.count(name)) {
            m_gradients[name] = true;
            std::vector<PDF_GradientStop> stops;
            for (auto it = colour->Begin(found.m_style); it != colour->End(found.m_style); ++it) {
                const CM_GradientData marker = *it;
                stops.push_back(PDF_GradientStop{float(marker.m_position), marker.m_color.r, marker.m_color.g,
                                                 marker.m_color.b, marker.m_color.a});
            }
            // The stop table has room for so many stops; the rest are left out.
            if (stops.size() > size_t(PDF_Canvas::kMaxStops))
                stops.resize(PDF_Canvas::kMaxStops);
            m_canvas->DefineGradientFill(name, colour->GetColorType() == CM_Color::RadialGradient ? 1 : 0, stops);
        }
        return name;
    }
    }
    return QString();
}

// Adds one open piece to the current path; closing and painting are left to the caller, which lets
// a contour and its holes share a path.
void PDFExportInternal::ExportPath(const GR_BezierPath2d& path)
{
    const unsigned onCurve = path.GetNumPointsOnCurve();
    if (onCurve == 0)
        return;
    auto at = [&](const GR_Point2d& p) {
        const GR_Point2d q = m_page.Transform(p);
        return std::pair<int, int>(int(q.x), int(q.y));
    };
    const auto [sx, sy] = at(path.GetPoint(path.GetOnCurveIndex(0)));
    m_canvas->SetLineStart(sx, sy);
    for (unsigned k = 0; k + 1 < onCurve; ++k) {
        const unsigned i = path.GetOnCurveIndex(k), j = path.GetOnCurveIndex(k + 1);
        // The gap between two on-curve points tells the kind of segment: indices 4 and 5 are a
        // line, 4 and 6 have one control point between them, 4 and 7 have two.
        const unsigned degree = j - i;
        const GR_Point2d p0 = path.GetPoint(i), p3 = path.GetPoint(j);
        if (degree == 1) {
            const auto [x, y] = at(p3);
            m_canvas->AddLineSegment(x, y);
        } else if (degree == 2 || degree == 3) {
            // With a single control point, i + 2 is already the end point, so i + 1 is read
            // instead; both values are then replaced below.
            GR_Point2d c1 = path.GetPoint(i + 1), c2 = path.GetPoint(i + 2 == j ? i + 1 : i + 2);
            if (degree == 2) {
                const GR_Point2d q = path.GetPoint(i + 1);
                // Raises the quadratic to a cubic of the same shape. From (0, 0) over (3, 3) to
                // (6, 0), the control points become (2, 2) and (4, 2). This is done in drawing
                // units, before points are cut to whole numbers.
                c1 = GR_Point2d(p0.x + 2.0 / 3.0 * (q.x - p0.x), p0.y + 2.0 / 3.0 * (q.y - p0.y));
                c2 = GR_Point2d(p3.x + 2.0 / 3.0 * (q.x - p3.x), p3.y + 2.0 / 3.0 * (q.y - p3.y));
            }
            const auto [x, y] = at(p3);
            const auto [ax, ay] = at(c1);
            const auto [bx, by] = at(c2);
            // The end point goes first, followed by the two control points.
            m_canvas->AddCubicCurveSegment(x, y, ax, ay, bx, by);
        }
    }
}

PDFExport::PDFExport() : m_internal(std::make_unique<PDFExportInternal>()) {}
// Defined here because destroying the held object needs the complete PDFExportInternal.
PDFExport::~PDFExport() = default;

// Only the pointer is kept, so the list must still exist when an export runs.
void PDFExport::setPaletteList(CM_PaletteList* palettes) { m_internal->m_palettes = palettes; }
void PDFExport::setSceneId(const AS_DopeSheetId& scene) { m_internal->m_scene = scene; }

// Makes a canvas for this one call and returns false when the framework has none to give.
bool PDFExport::ExportJXQ(GR_VectorDrawingObj* drawing, const QString& path, double size)
{
    std::unique_ptr<PDF_Canvas> canvas = PDF_Framework::NewCanvas();
    if (!canvas)
        return false;
    return m_internal->ExportArt(*canvas, drawing, path, size);
}

// Same export onto the caller's canvas, which is opened and closed here but stays the caller's to
// destroy.
bool PDFExport::ExportTo(PDF_Canvas& canvas, GR_VectorDrawingObj* drawing, const QString& path, double size)
{
    return m_internal->ExportArt(canvas, drawing, path, size);
}
