// Contour fills: each fillable contour becomes one flat object holding a
// colour reference (solid colour, gradient or texture shader id, placement)
// around its triangles, or around a filled path on canvases that draw paths.

#include "render/GR_LayerRenderer.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Texture.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

namespace {

// Null without a render part or a visual builder; callers test for it before recording.
VS_CanvasObjBuilder* Builder(CGraphicOps& ops)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    return part ? part->GetVisualBuilder() : nullptr;
}

// What a fill records besides its geometry.
struct FillColour {
    VS_RGBA colour{0, 0, 0, 255};
    VS_CanvasObjId shader = VS_CanvasObjIdFriend::CreateCanvasObjId(0);
    VS_Matrix matrix = VS_Matrix::CreateIdentity();
    VS_Vector textureMin{0, 0, 0};
    VS_Vector textureMax{0, 0, 0};
};

// Works out colour, shader, placement and texture range without recording anything, so both ways
// of filling share it. A null ref or an unresolved colour id leaves opaque black with shader id 0,
// while the placement and range are still computed.
FillColour ResolveFill(CGraphicOps& ops, const GR_Color* ref, const GR_Box2d& box)
{
    FillColour out;
    const CM_StylizedColor found = ref ? ops.GetColor(ref->GetColorID()) : CM_StylizedColor();
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    const auto* texture = dynamic_cast<const CM_Texture*>(found.m_color);

    // Without a placement of its own a gradient or texture spans 5000 by 3500
    // model units from the box's lower corner.
    GR_Matrix2x3 m(5000.0, 0.0, 0.0, 3500.0, box.GetMin().x, box.GetMin().y);
    if (ref && ref->IsMatrixInitialized())
        m = ref->GetMatrix();

    GR_Box2d enlarged = box;
    enlarged.Enlarge(0.1);
    GR_Matrix2x3 inverse;
    GR_Box2d textureBox;
    // The texture range is the box carried back through the placement. With the default placement
    // and a lower corner of (100, 200), the model point (2600, 1950) becomes (0.5, 0.5).
    if (!enlarged.IsEmpty() && inverse.MatrixInverse(m)) {
        const GR_Point2d lo = enlarged.GetMin(), hi = enlarged.GetMax();
        // All four corners are needed because a placement may rotate or skew. After a turn of 45
        // degrees, two opposite corners of a square lie on one axis-parallel line and would give a
        // range without width.
        for (const GR_Point2d& p : {lo, GR_Point2d(hi.x, lo.y), hi, GR_Point2d(lo.x, hi.y)})
            textureBox.AddClosed(inverse.Transform(p));
    } else {
        // A placement that cannot be inverted, such as one with a zero scale, falls back to the
        // box in model units. An empty box leaves the range at zero.
        textureBox = enlarged;
    }
    if (!textureBox.IsEmpty()) {
        out.textureMin = VS_Vector(float(textureBox.GetMin().x), float(textureBox.GetMin().y), 0);
        out.textureMax = VS_Vector(float(textureBox.GetMax().x), float(textureBox.GetMax().y), 0);
    }

    // Spreads the 2 by 3 matrix over the 4 by 4 identity: the linear part goes to slots 0, 1, 4
    // and 5, the translation to 12 and 13, and depth stays untouched.
    out.matrix.m[0] = float(m.a);
    out.matrix.m[1] = float(m.b);
    out.matrix.m[4] = float(m.c);
    out.matrix.m[5] = float(m.d);
    out.matrix.m[12] = float(m.e);
    out.matrix.m[13] = float(m.f);

    if (colour) {
        // A gradient records both its shader id and a plain colour, whereas a solid colour keeps
        // shader id 0.
        if (colour->GetColorType() != CM_Color::Solid)
            out.shader = colour->GetCanvasObjId();
        out.colour = colour->GetColor(found.m_style);
    } else if (texture) {
        out.shader = texture->GetCanvasObjId(found.m_style);
    }
    return out;
}

VS_Vector Corner(const GR_Point2d& p) { return VS_Vector(float(p.x), float(p.y), 0); }

} // namespace

bool GR_LayerRenderer::ContourIsInteresting(CGraphicOps& ops, const GR_Contour* contour, double minimumArea)
{
    if (!contour)
        return false;
    const GR_Component* component = contour->GetComponent();
    // An inner contour of a component without a parent contour counts whatever its size; the rest
    // must pass the area test.
    if (component && !contour->IsOutlineContour() && !component->GetParentContour())
        return true;
    // Lengths scale by k, so areas scale by k squared. At k = 0.5 a contour of 100 square units
    // covers 25 square pixels, which passes a minimum of 20 but not one of 25, as the comparison
    // is strict.
    const double k = ops.ModelToDevice(1.0);
    return contour->GetArea() * k * k > minimumArea;
}

void GR_LayerRenderer::FeedContourPointsToCollection(const GR_Contour* contour)
{
    if (!contour)
        return;
    const std::vector<GR_StrokeAccess> walk = contour->GetWalk();
    // A ring of two flattened points or fewer encloses nothing.
    unsigned total = 0;
    for (const GR_StrokeAccess& a : walk) {
        const DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(a.GetStroke());
        // Neighbouring strokes share an end point, so each stroke counts one point less than it
        // has. Three straight strokes of two points give 3 and pass; two such strokes give 2 and
        // are dropped.
        total += info.count > 0 ? info.count - 1 : 0;
        if (total > 2)
            break;
    }
    if (total <= 2)
        return;

    GR_TriangulationPointCollection& collection = m_triangulation.GetPoints();
    collection.BeginPath();
    for (const GR_StrokeAccess& a : walk) {
        const DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(a.GetStroke());
        if (info.count < 2)
            continue;
        // A stroke entered at its tail is read in stored order, otherwise backwards. The last
        // point on the way is left out because the next stroke begins with it. With first 10 and
        // count 4 the indices are 10, 11, 12 forwards and 13, 12, 11 backwards.
        const bool forwards = a.GetExtremity() == GR_StrokeAccess::Tail;
        for (uint32_t k = 0; k + 1 < info.count; ++k) {
            const uint32_t index = forwards ? info.first + k : info.first + info.count - 1 - k;
            const size_t before = collection.points.size();
            collection.AddPoint(m_points[index].x, m_points[index].y);
            // AddPoint may leave the collection as it was. Recording an index only when it grew
            // keeps m_indexMap parallel to the collection, so entry i names the shared point
            // behind collection point i.
            if (collection.points.size() > before)
                m_indexMap.push_back(static_cast<int>(index));
        }
    }
    collection.EndPath();
}

bool GR_LayerRenderer::BeginContourFill(CGraphicOps& ops, const GR_Contour* contour, double minimumArea,
                                        ContourFillStart& start)
{
    if (!ContourIsInteresting(ops, contour, minimumArea))
        return false;
    start.builder = Builder(ops);
    if (!start.builder)
        return false;
    start.inside = contour->GetInsideColor().get();
    start.flags = (!start.inside || start.inside->GetColorID() == kCM_NoColorId) ? 2 : 7;
    start.box = &contour->GetBox();

    // The map and the collection are cleared together because their entries correspond one to one.
    m_indexMap.clear();
    GR_TriangulationPointCollection& collection = m_triangulation.GetPoints();
    collection.Clear();
    FeedContourPointsToCollection(contour);
    // The outline is fed first and alone, so this tests the outline itself before holes add their
    // points.
    if (collection.Size() <= 2)
        return false;
    for (const GR_Component* child : contour->GetChildren()) {
        if (!child || child->GetContours().empty())
            continue;
        const GR_Contour* hole = child->GetOutline();
        // A hole below the minimum area is not fed, so the fill simply runs across it. A null
        // outline is refused by the same call.
        if (ContourIsInteresting(ops, hole, minimumArea))
            FeedContourPointsToCollection(hole);
    }
    return true;
}

void GR_LayerRenderer::DrawContour(CGraphicOps& ops, const GR_Contour* contour, unsigned id, bool,
                                   double minimumArea)
{
    ContourFillStart start;
    if (!BeginContourFill(ops, contour, minimumArea, start))
        return;
    GR_TriangulationPointCollection& collection = m_triangulation.GetPoints();
    m_triangulation.m_triangles.clear();
    m_triangulation.m_addedPoints = 0;
    m_triangulation.Triangulate();

    // Crossing points the triangulator made join the shared vertices.
    const int32_t added = m_triangulation.GetAddedPointCount();
    const int32_t size = collection.Size();
    // Added points sit at the end of the collection. With a size of 9 and 1 added, only point 8 is
    // appended to m_points and mapped. This has to happen before the triangles are recorded, since
    // their corners may name such points.
    for (int32_t i = std::max(0, size - added); i < size; ++i) {
        m_indexMap.push_back(static_cast<int>(m_points.size()));
        m_points.push_back(collection.points[size_t(i)].position);
    }

    const std::vector<GR_VZTriangulation::Triangle>& triangles = m_triangulation.GetTriangles();
    if (triangles.empty())
        return;
    // The flat object is closed only if it was opened. Empty results have already returned, so no
    // flat object without triangles is recorded.
    if (start.builder->BeginFlatObject(Corner(start.box->GetMin()), Corner(start.box->GetMax()), id, start.flags)) {
        DrawTrianglesOfTheContour(ops, const_cast<GR_Color*>(start.inside), *start.box, triangles, id);
        start.builder->EndFlatObject();
    }
}

void GR_LayerRenderer::DrawTrianglesOfTheContour(CGraphicOps& ops, GR_Color* colour, const GR_Box2d& box,
                                                 const std::vector<GR_VZTriangulation::Triangle>& triangles,
                                                 unsigned)
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!builder || m_triangulation.GetPoints().points.empty() || triangles.empty())
        return;
    const FillColour fill = ResolveFill(ops, colour, box);
    builder->AddColor(fill.colour);
    builder->BeginColorRef(fill.textureMin, fill.textureMax, fill.shader, fill.colour, fill.matrix);
    RenderTriangles(builder, triangles, fill.colour);
    builder->EndColorRef();
}

void GR_LayerRenderer::RenderTriangles(VS_CanvasObjBuilder* builder,
                                       const std::vector<GR_VZTriangulation::Triangle>& triangles, VS_RGBA colour)
{
    builder->BeginIndexedTriangleSet();
    builder->ReserveVerticeSpace(m_triangulation.GetPoints().Size());
    builder->AddColor(colour);
    // Triangle corners count within the collection, while the recorded indices count within
    // m_points. If collection point 2 came from shared point 12, corner 2 is recorded as 12. A
    // corner outside the map becomes 0.
    const auto map = [this](int32_t i) {
        return i >= 0 && size_t(i) < m_indexMap.size() ? m_indexMap[size_t(i)] : 0;
    };
    for (const GR_VZTriangulation::Triangle& t : triangles) {
        builder->AddIndex(map(t.a));
        builder->AddIndex(map(t.b));
        builder->AddIndex(map(t.c));
    }
    builder->EndObject();
}

// Records the rings as one path without triangulating, so the points go in by position and
// m_indexMap is not consulted.
void GR_LayerRenderer::DrawHighLevelContour(CGraphicOps& ops, const GR_Contour* contour, unsigned id, bool,
                                            double minimumArea)
{
    ContourFillStart start;
    if (!BeginContourFill(ops, contour, minimumArea, start))
        return;
    VS_CanvasObjBuilder* builder = start.builder;
    GR_TriangulationPointCollection& collection = m_triangulation.GetPoints();
    const FillColour fill = ResolveFill(ops, start.inside, *start.box);
    if (!builder->BeginFlatObject(Corner(start.box->GetMin()), Corner(start.box->GetMax()), id, start.flags))
        return;
    builder->AddColor(fill.colour);
    builder->BeginColorRef(fill.textureMin, fill.textureMax, fill.shader, fill.colour, fill.matrix);
    builder->BeginPath();
    const auto& points = collection.points;
    for (size_t i = 0; i < points.size(); ++i) {
        builder->AddVertice(Corner(points[i].position));
        // The last point of a ring links back to its first, so its pathNext is smaller than its
        // own index. For rings of 4 and 3 points, point 3 links to 0 and point 6 to 4.
        const bool ringEnds = points[i].pathNext >= 0 && size_t(points[i].pathNext) < i;
        // A new sub-path is begun only if more points follow; the final ring is closed by the
        // EndObject after the loop, which keeps begins and ends paired.
        if (ringEnds && i + 1 < points.size()) {
            builder->EndObject();
            builder->BeginSubPath();
        }
    }
    builder->EndObject();
    builder->SetFillColor(fill.colour);
    builder->FillPath();
    builder->EndColorRef();
    builder->EndFlatObject();
}
