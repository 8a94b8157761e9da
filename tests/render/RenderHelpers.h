/*
 * Builds drawings, palettes and transforms in memory, and decodes a recorded canvas list into
 * vectors a test can compare. Strokes go into a layer and the layer into a drawing; the contours
 * the layer then reports are searched by point, so that one can be painted with a palette colour's
 * id. New strokes, layers and colours are handed to their container, and the raw pointers returned
 * are for further use, not for deleting. Read walks the records in order and files their vertices
 * and colours under the flat object open at that moment.
 */
#pragma once
// Shared pieces of the renderer tests: a render context whose model units are
// device pixels times a zoom, palettes, drawings built stroke by stroke, and
// readers of a recorded display list (flat objects, triangles, polylines).

#include "canvas/TraceCanvas.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "render/CGraphicOpsRend.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "render/GR_LayerRenderer.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include <cmath>
#include <map>
#include <vector>

namespace rt {

// Model (x, y) lands on device pixel (zoom·x + dx, zoom·y + dy), y down.
inline void Place(CGraphicOps& ops, unsigned w, unsigned h, double zoom, double dx = 0, double dy = 0)
{
    ops.SetWindowCoord(0, 0, int(w), int(h));
    VS_Matrix p = VS_Matrix::CreateIdentity();
    // Maps pixels to the range -1 to 1 with y flipped: for w = 200, pixel x 0 gives -1, 110 gives
    // 0.1 and 200 gives 1, while y 0 gives 1 and y = h gives -1. Neither w nor h may be zero.
    p.Scale(2.0f / float(w), -2.0f / float(h), 1);
    p.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(p);
    VS_Matrix m = VS_Matrix::CreateIdentity();
    // The zoom comes before the shift, so dx and dy are plain pixels: zoom 2 and dx 10 put model x
    // 50 on pixel 110.
    m.Scale(float(zoom), float(zoom), 1);
    m.Translate(float(dx), float(dy), 0);
    ops.SetModelMatrix(m);
}

inline void Attach(CGraphicOps& ops, VS_Canvas* canvas)
{
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(canvas);
}

// A recording canvas with a chosen depth of the model origin.
struct DepthCanvas : TraceCanvas {
    double depth = 0.0;
    double GetZProjected() override { return depth; }
};

// A canvas that draws paths itself (the way the QPainter canvas does).
struct PathTraceCanvas : DepthCanvas {
    bool SupportHighLevelContour() const override { return true; }
};

// A solid colour gets one marker at 0. Other types get a second at 1, which repeats value when end
// is null, so the gradient then has equal ends. The markers use the same style id as the colour's
// constructor.
inline CM_Color* AddColour(CM_Palette* p, const CM_Rgba& value, CM_Color::enColorType type = CM_Color::Solid,
                           const CM_Rgba* end = nullptr)
{
    const CM_StyleId s = p->GetCurrentStyleId();
    auto* c = new CM_Color(s, UT_String("c"), type, 0, false);
    c->AddColorMarker(s, CM_GradientData(0.0, value));
    if (type != CM_Color::Solid)
        c->AddColorMarker(s, CM_GradientData(1.0, end ? *end : value));
    p->AddColor(c);
    return c;
}

struct Palettes {
    Palettes() { palette = list.CreateNewPalette(UT_String("P"), UT_String("s")); }
    CM_Color* Add(const CM_Rgba& value) { return AddColour(palette, value); }
    CM_PaletteList list;
    CM_Palette* palette = nullptr;
};

// A path of straight pieces through the points.
inline GR_BezierPath2d Polyline(const std::vector<GR_Point2d>& pts)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : pts)
        path.Append(p, true);
    return path;
}

inline GR_VectorStroke* AddStroke(GR_Layer* layer, const GR_BezierPath2d& path, const GR_LineStyle& style)
{
    GR_StrokeData data;
    data.GetPath() = path;
    data.SetLineStyle(style);
    auto* s = new GR_VectorStroke(data, layer);
    // Insert can refuse the stroke; it still belongs to this function then, so it is deleted and
    // the caller gets null.
    if (!layer->Insert(s)) {
        delete s;
        return nullptr;
    }
    return s;
}

inline GR_Layer* AddLayer(GR_VectorDrawingObj& d, GR_Layer::LayerType type = GR_Layer::General)
{
    auto* layer = new GR_Layer(&d, type);
    auto* node = new GR_LayerNode(layer);
    // The child count is the index just past the last child, so the new layer is appended: with
    // three children it gets index 3. Without a root node the index is 0.
    const unsigned count = d.GetRootnode() ? d.GetRootnode()->CountImmediateChildren() : 0;
    d.InsertNodeAt(UT_NodePosition{0, count}, *node);
    return layer;
}

// A closed ring of straight strokes (one per edge) without line.
inline void AddRing(GR_Layer* layer, const std::vector<GR_Point2d>& pts)
{
    // The modulo closes the ring: four points give the edges 0-1, 1-2, 2-3 and 3-0.
    for (size_t i = 0; i < pts.size(); ++i)
        AddStroke(layer, Polyline({pts[i], pts[(i + 1) % pts.size()]}), GR_LineStyle());
}

// The non-outline contour whose box contains p most tightly (the face at p).
inline const GR_Contour* FaceAt(const GR_Layer* layer, const GR_Point2d& p)
{
    const GR_Contour* best = nullptr;
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        const GR_Contour* c = *it;
        if (c->IsOutlineContour() || !c->IsContaining(p, GR_Constants::FillType(0)))
            continue;
        // Nested contours can both contain p, so the smaller area wins: 1600 beats 10000. Equal
        // areas keep the earlier contour, and null comes back when nothing qualifies.
        if (!best || c->GetArea() < best->GetArea())
            best = c;
    }
    return best;
}

// A new layer holding a square ring of the given half side around the
// origin, drawn through the edit facade, its inside painted in the colour.
inline void AddPaintedSquare(GR_VectorDrawingObj& drawing, double half, CM_Color* colour, CGraphicOps& ops)
{
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    GR_Layer* layer = AddLayer(drawing);
    const GR_LineStyle thin(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true);
    GR_StrokeData data;
    for (const GR_Point2d& p :
         std::vector<GR_Point2d>{{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}})
        data.Append(p, true);
    data.SetLineStyle(thin);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(data, layer);
    access.EndOperations(true);
    // Looked up after EndOperations, once the insertion is complete. The origin is the square's
    // centre; if no face is found there, the square stays unpainted without any report.
    if (const GR_Contour* face = FaceAt(layer, GR_Point2d(0, 0))) {
        UT_SharedPtr<GR_Color> paint = GR_Color::CreateWith(colour->GetColorId());
        access.SetContourColor(const_cast<GR_Contour*>(face), paint);
    }
}

// Shoelace sum, made positive so that winding does not matter: the corners (0,0), (2,0), (2,2),
// (0,2) add 0 + 4 + 4 + 0 = 8, halved to 4. An empty list gives 0.
inline double PolygonArea(const std::vector<GR_Point2d>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const GR_Point2d& u = p[i];
        const GR_Point2d& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

// ---- reading a display list ----

struct Triangle {
    VS_Vector a, b, c;
    double Area() const { return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2; }
};

struct FlatObject {
    unsigned id = 0;
    unsigned flags = 0;
    VS_Vector min, max;
    std::vector<Triangle> triangles;
    std::vector<std::vector<VS_Vector>> polylines;
    std::vector<std::vector<VS_Vector>> paths;
    std::vector<VS_RGBA> colours;              // of every shape inside
    // Pointers into the list's own records, so the list must stay alive and unchanged while they
    // are used.
    std::vector<const VS_Record::BeginColorRef*> colourRefs;
};

struct ListView {
    std::vector<FlatObject> objects;
    std::vector<unsigned> tags; // every record tag in order
};

inline ListView Read(const VS_CanvasObj& list)
{
    ListView view;
    FlatObject* current = nullptr;
    // Collects shapes recorded outside a flat object. It is discarded on return, so the caller
    // sees just the tags of those shapes.
    FlatObject outside;
    const auto& V = list.Vertices();
    const auto& I = list.Indices();
    const auto& C = list.Colours();
    for (unsigned pos = list.PrimitiveBegin(); pos < list.PrimitiveEnd(); pos = list.NextPrimitive(pos)) {
        const unsigned tag = list.TagAt(pos);
        view.tags.push_back(tag);
        FlatObject* target = current ? current : &outside;
        if (tag == 1) {
            const auto* r = list.RecordAt<VS_Record::BeginFlatObject>(pos);
            view.objects.emplace_back();
            // Taken afresh after emplace_back, which may move the earlier objects. Tag 2 sets it
            // to null, so objects are read as a sequence without nesting.
            current = &view.objects.back();
            current->id = r->id;
            current->flags = r->passBits;
            current->min = r->min;
            current->max = r->max;
        } else if (tag == 2) {
            current = nullptr;
        } else if (tag == 35) {
            target->colourRefs.push_back(list.RecordAt<VS_Record::BeginColorRef>(pos));
        } else if (VS_CanvasObjBuilder::IsIndexedKind(tag)) {
            const auto* r = list.RecordAt<VS_Record::IndexedShape>(pos);
            // Indices are positions in the list's whole vertex array, three to a triangle.
            // Comparing k + 2 avoids the unsigned underflow of indexCount - 2, and leftovers are
            // ignored: 7 indices give 2 triangles.
            for (unsigned k = 0; k + 2 < r->indexCount; k += 3) {
                const unsigned i = r->indexStart + k;
                target->triangles.push_back({V[I[i]], V[I[i + 1]], V[I[i + 2]]});
            }
            for (unsigned k = 0; k < r->colourCount; ++k)
                target->colours.push_back(C[r->colourStart + k]);
        } else if (tag >= 28 && tag <= 33) {
            // These kinds share one record layout with consecutive vertices. Tag 28 is split into
            // triples and tag 32 kept whole as a polyline; the others add just their colours.
            const auto* r = list.RecordAt<VS_Record::Shape>(pos);
            std::vector<VS_Vector> pts(V.Items().begin() + r->vertexStart,
                                       V.Items().begin() + r->vertexStart + r->vertexCount);
            if (tag == 28)
                for (size_t k = 0; k + 2 < pts.size(); k += 3)
                    target->triangles.push_back({pts[k], pts[k + 1], pts[k + 2]});
            if (tag == 32)
                target->polylines.push_back(pts);
            for (unsigned k = 0; k < r->colourCount; ++k)
                target->colours.push_back(C[r->colourStart + k]);
        } else if (tag == 37 || tag == 38) {
            const auto* r = list.RecordAt<VS_Record::PathContour>(pos);
            target->paths.emplace_back(V.Items().begin() + r->vertexStart,
                                       V.Items().begin() + r->vertexStart + r->vertexCount);
        }
    }
    return view;
}

inline std::size_t Count(const std::vector<unsigned>& tags, unsigned tag)
{
    std::size_t n = 0;
    for (unsigned t : tags)
        n += t == tag;
    return n;
}

} // namespace rt
