// Selected art lifted out of its layers: zone boundaries and strokes copied
// with the right colours and no lines, grouped by layer position; mapped
// through a matrix or any point mapping with colour placements following and
// shared colours staying shared; erased by unpainting and hiding (checked on
// a software-rasterised frame); re-created in new nodes; stored and
// restored; and the handle box of at least 32 device pixels.

#include "edittools/SelectionFixture.h"

#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "render/SoftwareTestSupport.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/CGraphicOps.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

using Manip = DT_SelectionManipulator;
using Map = DT_SelectionManipulator::ContainerMap;

// Frees what a test's map holds when the test ends.
struct OwnedMap {
    // The containers hold plain GR_StrokeData pointers, which the map would drop without deleting.
    // Freeing them in a destructor also covers the early return of a failed ASSERT.
    ~OwnedMap() { Manip::ClearContainer(map); }
    Map map;
};

// A bend: not an affine map, as a lattice would be.
class BendingManipulator : public DT_SelectionManipulator {
public:
    // (0, 0) goes to (3, 0) and (10, 0) to (23, 2), but their midpoint (5, 0) goes to (13, 0.5)
    // and not to (13, 1). Code that treats the mapping as a matrix is caught by that difference.
    GR_Point2d TransformPoint(const GR_Point2d& p) const override { return {p.x * 2.0 + 3.0, p.y + p.x * p.x / 50.0}; }
};

// The stroke of the layer whose path is point for point the given one.
const GR_VectorStroke* OriginalOf(const GR_Layer* layer, const GR_BezierPath2d& path)
{
    // A copied stroke is matched to its source by its points. The first match wins, and null means
    // that no stroke of the layer has this path.
    for (const GR_VectorStroke* s : layer->GetStrokes())
        if (DT_DrawingSelection::CompareStrokePts(s->GetPath(), path))
            return s;
    return nullptr;
}

int ColourId(const UT_SharedPtr<GR_Color>& c)
{
    // A null reference reads as 0, so a side without colour fails a comparison by value instead of
    // being dereferenced.
    return c ? int(c->GetColorID().Value()) : 0;
}

std::string TextOf(const GR_TextLayer& layer)
{
    // Selecting all the text changes the layer's own state, so it is done on a copy and the const
    // argument stays as it was.
    GR_TextLayer copy;
    copy = layer;
    copy.selectAll();
    return copy.getSelectedText().ToQString().toStdString();
}

GR_Matrix2x3 Placement()
{
    // A rotated, unevenly scaled gradient placement off the origin.
    return GR_Matrix2x3(GR_Vector2d(6.0, 2.0), GR_Vector2d(-1.0, 4.0), GR_Point2d(3.0, 5.0));
}

void ExpectSamePoint(const GR_Point2d& a, const GR_Point2d& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

}  // namespace

class SelectionManipulator : public SelectionFixture {
public:
    // A square of four strokes (counterclockwise, line type 2) painted inside.
    GR_Layer* Square(GR_Layer* layer, double x, double y, double s, const UT_SharedPtr<GR_Color>& fill)
    {
        access->BeginOperations(GR_DrawingAccess::TopologicalFill);
        et::Square(*access, layer, x, y, s, fill, 2);
        access->EndOperations(false);
        // The batch gives fills a default placement; the zone gets exactly this reference.
        if (GR_Contour* zone = ContourAt(layer, x + s / 2, y + s / 2))
            zone->SetContourColor(fill);
        return layer;
    }
    void SelectZone(GR_Layer* layer, double x, double y)
    {
        GR_SolidContourData pick(ContourAt(layer, x, y), layer);
        // The lookup can come back with no contour at the point. Stopping here keeps a null
        // contour out of the selection.
        ASSERT_NE(pick.m_contour, nullptr);
        ASSERT_TRUE(Sel().AddToSelection(*access, &pick));
    }
    void SelectStroke(GR_Layer* layer, GR_VectorStroke* stroke)
    {
        GR_StyledStrokeData pick(stroke, layer);
        ASSERT_TRUE(Sel().AddToSelection(*access, &pick));
    }
};

TEST_F(SelectionManipulator, ZoneBoundariesCarryTheZoneColourOnTheirInsideAndNoLine)
{
    struct Case {
        const char* name;
        bool gradient;
        bool transformed;
    };
    for (const Case& c : {Case{"plain", false, false}, Case{"gradient", true, false},
                          Case{"gradient through a bend", true, true}, Case{"plain through a bend", false, true}}) {
        SCOPED_TRACE(c.name);
        // Each case adds another layer and the earlier ones stay in the drawing. Emptying the
        // selection is what leaves one entry in the map below.
        Sel().Clear();
        const UT_SharedPtr<GR_Color> fill =
            c.gradient ? GR_Color::CreateWith(CM_ColorId_t(9), Placement()) : et::Colour(5);
        GR_Layer* layer = Square(NewLayer(), 0, 0, 10, fill);
        SelectZone(layer, 5, 5);
        // The value stored per layer is a pair, with zones first and strokes second. The zone's
        // own edges do not count as selected strokes.
        ASSERT_EQ(Sel().GetLayers().at(layer).second.size(), 0u) << "only the zone is selected";
        BendingManipulator bend;
        Manip plain;
        // Both operands are lvalues and one type derives from the other, so the reference binds to
        // bend itself. Nothing is sliced, and the overridden TransformPoint is the one that gets
        // called.
        const Manip& m = c.transformed ? bend : plain;
        OwnedMap out;
        if (c.transformed)
            m.GetTransformedStrokes(Sel(), out.map);
        else
            m.GetOriginalStrokes(Sel(), out.map);
        ASSERT_EQ(out.map.size(), 1u);
        EXPECT_EQ(out.map.begin()->first, UT_NodePosition(layer->GetLayerNode()));
        const auto& container = out.map.begin()->second;
        ASSERT_EQ(container.strokes.size(), 4u);
        ASSERT_EQ(container.regions.size(), 1u);
        EXPECT_FALSE(container.regions.begin()->isLine);
        // A region names its strokes by their index in container.strokes, so the square's four
        // edges are 0 to 3.
        EXPECT_EQ(container.regions.begin()->indices, (std::set<uint32_t>{0, 1, 2, 3}));
        // Taken from the first copy as the yardstick: the loop below requires the other copies to
        // hold this same object, not merely an equal colour.
        const GR_Color* shared = container.strokes[0]->GetColor(0).get();
        ASSERT_NE(shared, nullptr);
        EXPECT_NE(shared, fill.get()) << "a new colour reference";
        EXPECT_EQ(shared->GetColorID(), fill->GetColorID());
        EXPECT_EQ(shared->IsMatrixInitialized(), c.gradient);
        if (c.gradient) {
            // The placement maps the unit points where the mapping puts the old placement's.
            const GR_Matrix2x3 old = Placement();
            // Three points that are not in a line fix an affine placement, so these are enough.
            // Under the bend the new placement agrees with the mapping at these three points and
            // may differ from it elsewhere.
            for (const GR_Point2d unit : {GR_Point2d(0, 0), GR_Point2d(1, 0), GR_Point2d(0, 1)}) {
                const GR_Point2d expected = m.TransformPoint(old.Transform(unit));
                ExpectSamePoint(shared->GetMatrix().Transform(unit), expected, "placement");
            }
        }
        for (const GR_StrokeData* copy : container.strokes) {
            // The fill lies on side 0 of every source stroke (counterclockwise).
            EXPECT_EQ(copy->GetColor(0).get(), shared);
            EXPECT_FALSE(copy->GetColor(1));
            EXPECT_EQ(copy->GetLineStyle().GetLineType(), GR_LineStyle::NoLine) << "the source showed a line";
            EXPECT_FALSE(copy->GetLineStyle().IsLine());
            if (!c.transformed) {
                EXPECT_NE(OriginalOf(layer, copy->GetPath()), nullptr);
            } else {
                // Some source stroke maps onto this copy point for point.
                bool found = false;
                // The copies need not come in the layer's order, so each one is compared with the
                // mapped path of every source stroke.
                for (const GR_VectorStroke* s : layer->GetStrokes()) {
                    GR_BezierPath2d mapped;
                    m.TransformBezierPath(mapped, s->GetPath());
                    found = found || DT_DrawingSelection::CompareStrokePts(mapped, copy->GetPath());
                }
                EXPECT_TRUE(found);
            }
        }
        // The drawing itself is untouched.
        for (const GR_VectorStroke* s : layer->GetStrokes()) {
            EXPECT_EQ(s->GetColor(0).get(), fill.get());
            // The square was drawn with line type 2, which reads back as ThinLine. Removing the
            // line concerned the copies alone.
            EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::ThinLine);
        }
    }
}

TEST_F(SelectionManipulator, AZoneWithAnIslandCopiesTheIslandOutlineWithTheSameColour)
{
    GR_Layer* layer = Square(NewLayer(), 0, 0, 40, et::Colour(5));
    // An island painted 6 inside the zone painted 5.
    const TestPoint p[5] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
    // The fifth point repeats the first, so the last pass draws (10, 20) to (10, 10) and closes
    // the outline. Running counterclockwise, it has the island's colour 6 on side 0 and the zone's
    // colour 5 on side 1.
    for (int i = 0; i < 4; ++i)
        Stroke(layer, {p[i], p[i + 1]}, 0, et::Colour(6), et::Colour(5));
    GR_Contour* ring = ContourAt(layer, 5, 5);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->GetChildren().size(), 1u);
    SelectZone(layer, 5, 5);
    // The selected set holds the ring without its child. The island's edges are copied all the
    // same, because they bound the zone too.
    ASSERT_EQ(Sel().GetLayers().at(layer).first, (DT_DrawingSelection::ContourSet{ring}));

    OwnedMap out;
    Manip().GetOriginalStrokes(Sel(), out.map);
    ASSERT_EQ(out.map.size(), 1u);
    const auto& container = out.map.begin()->second;
    // Four edges of the outer square and four of the island, with one region for each closed
    // outline.
    ASSERT_EQ(container.strokes.size(), 8u);
    ASSERT_EQ(container.regions.size(), 2u);
    const GR_Color* shared = nullptr;
    for (const GR_StrokeData* copy : container.strokes) {
        const GR_VectorStroke* source = OriginalOf(layer, copy->GetPath());
        ASSERT_NE(source, nullptr);
        // Both outlines run counterclockwise, so the zone lies on side 0 of the outer square and
        // on side 1 of the island. A copy keeps its colour on that one side.
        const int side = copy->GetColor(0) ? 0 : 1;
        ASSERT_TRUE(copy->GetColor(side));
        EXPECT_FALSE(copy->GetColor(1 - side));
        if (!shared)
            shared = copy->GetColor(side).get();
        EXPECT_EQ(copy->GetColor(side).get(), shared) << "the ring and its island share the zone colour";
        // The coloured side is the side of the source facing the zone (colour 5).
        EXPECT_EQ(ColourId(source->GetColor(side)), 5);
    }
    for (const DT_DrawingSelection::Region& r : container.regions) {
        EXPECT_FALSE(r.isLine);
        EXPECT_EQ(r.indices.size(), 4u);
    }
}

TEST_F(SelectionManipulator, StrokesLoseTheirSideColoursKeepTheirLineAndAreGroupedByLayerPosition)
{
    GR_Layer* a = NewLayer();
    GR_VectorStroke* lineA = Stroke(a, {{0, 0}, {10, 5}}, 4, et::Colour(3), et::Colour(4));
    GR_Layer* b = Square(NewLayer(), 50, 0, 10, et::Colour(5));
    // This layer has content but nothing selected in it, so its position must not turn up among
    // the keys.
    GR_Layer* untouched = NewLayer();
    Stroke(untouched, {{0, 40}, {10, 45}}, 2);
    SelectStroke(a, lineA);
    SelectZone(b, 55, 5);

    OwnedMap all;
    Manip().GetOriginalStrokes(Sel(), all.map);
    // The map is keyed by node position and not by layer pointer, so the expected keys are derived
    // from the layer nodes.
    const std::set<UT_NodePosition> keys = {UT_NodePosition(a->GetLayerNode()), UT_NodePosition(b->GetLayerNode())};
    std::set<UT_NodePosition> got;
    for (const auto& [position, container] : all.map)
        got.insert(position);
    EXPECT_EQ(got, keys);
    const auto& line = all.map.at(UT_NodePosition(a->GetLayerNode()));
    ASSERT_EQ(line.strokes.size(), 1u);
    ASSERT_EQ(line.regions.size(), 1u);
    EXPECT_TRUE(line.regions.begin()->isLine);
    // The source has colours 3 and 4 beside it. A stroke picked by itself stands for its line, so
    // the copy takes the style and leaves both sides empty.
    EXPECT_FALSE(line.strokes[0]->GetColor(0));
    EXPECT_FALSE(line.strokes[0]->GetColor(1));
    EXPECT_EQ(line.strokes[0]->GetLineStyle(), lineA->GetLineStyle());
    EXPECT_TRUE(DT_DrawingSelection::CompareStrokePts(line.strokes[0]->GetPath(), lineA->GetPath()));
    EXPECT_EQ(all.map.at(UT_NodePosition(b->GetLayerNode())).strokes.size(), 4u);

    // One layer only; a layer without selection adds nothing (and the map is emptied first).
    OwnedMap one;
    // This form is limited to b although a has a selected stroke as well, so one entry is
    // expected.
    Manip().GetOriginalStrokes(Sel(), *b, one.map);
    ASSERT_EQ(one.map.size(), 1u);
    EXPECT_EQ(one.map.begin()->first, UT_NodePosition(b->GetLayerNode()));
    Manip().GetOriginalStrokes(Sel(), *untouched, one.map);
    EXPECT_TRUE(one.map.empty());
}

TEST_F(SelectionManipulator, AMatrixMovesPathsAndPlacementsAndSharedColoursStayShared)
{
    const UT_SharedPtr<GR_Color> gradient = GR_Color::CreateWith(CM_ColorId_t(9), Placement());
    GR_Layer* layer = Square(NewLayer(), 0, 0, 10, gradient);
    Square(layer, 30, 0, 10, gradient);
    GR_VectorStroke* line = Stroke(NewLayer(), {{0, 30}, {20, 30}}, 2);
    SelectZone(layer, 5, 5);
    SelectZone(layer, 35, 5);
    SelectStroke(line->GetLayer(), line);

    // The scale factors differ and there is an offset, so swapped axes or a lost translation would
    // show in the points.
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(7, -3));
    m *= GR_Matrix2x3::CreateScale(GR_Vector2d(2, 0.5));
    OwnedMap original, moved;
    // The checks below pair strokes by index, which relies on both calls walking the selection in
    // the same order. The size assertions come first to keep that indexing within range.
    Manip().GetOriginalStrokes(Sel(), original.map);
    Manip().GetTransformedStrokes(Sel(), moved.map, m);
    ASSERT_EQ(moved.map.size(), original.map.size());
    for (const auto& [position, container] : moved.map) {
        const auto& before = original.map.at(position);
        ASSERT_EQ(container.strokes.size(), before.strokes.size());
        EXPECT_EQ(container.regions.size(), before.regions.size());
        for (std::size_t i = 0; i < container.strokes.size(); ++i) {
            const GR_BezierPath2d& p = container.strokes[i]->GetPath();
            ASSERT_EQ(p.GetNumPoints(), before.strokes[i]->GetNumPoints());
            for (unsigned k = 0; k < p.GetNumPoints(); ++k)
                ExpectSamePoint(p.GetPoint(k), m.Transform(before.strokes[i]->GetPoint(k)), "path point");
        }
    }
    // Per zone one colour before and one after; the two zones' references stay apart.
    const auto& zones = moved.map.at(UT_NodePosition(layer->GetLayerNode()));
    const auto& zonesBefore = original.map.at(UT_NodePosition(layer->GetLayerNode()));
    // Maps each colour object of the unmoved copies to the colour objects found at the same stroke
    // indices in the moved ones. Two members in a set would mean that a shared colour was split,
    // and the same member under both keys that two colours were joined.
    std::map<const GR_Color*, std::set<const GR_Color*>> newFor;
    for (std::size_t i = 0; i < zones.strokes.size(); ++i) {
        // A zone edge has colour on one side only, and the moved copy has to keep it on the same
        // side.
        const int side = zonesBefore.strokes[i]->GetColor(0) ? 0 : 1;
        const GR_Color* after = zones.strokes[i]->GetColor(side).get();
        ASSERT_NE(after, nullptr);
        EXPECT_FALSE(zones.strokes[i]->GetColor(1 - side));
        newFor[zonesBefore.strokes[i]->GetColor(side).get()].insert(after);
        EXPECT_EQ(after->GetColorID(), CM_ColorId_t(9));
        for (const GR_Point2d unit : {GR_Point2d(0, 0), GR_Point2d(1, 0), GR_Point2d(0, 1)})
            ExpectSamePoint(after->GetMatrix().Transform(unit), m.Transform(Placement().Transform(unit)), "placement");
    }
    ASSERT_EQ(newFor.size(), 2u) << "each zone had its own reference";
    std::set<const GR_Color*> distinct;
    for (const auto& [old, news] : newFor) {
        EXPECT_EQ(news.size(), 1u) << "strokes that shared a colour share one new colour";
        distinct.insert(*news.begin());
        // The moved colour has to be a new object, since changing the placement of a shared one
        // would shift the unmoved copy's gradient too.
        EXPECT_EQ(news.count(old), 0u);
    }
    EXPECT_EQ(distinct.size(), 2u);
}

TEST_F(SelectionManipulator, AnyPointMappingGoesThroughTheSamePathAsTheMatrix)
{
    // An affine TransformPoint gives the matrix form's points; a map-to-map
    // copy maps every stroke and keeps regions and colours.
    class Affine : public DT_SelectionManipulator {
    public:
        // Keeps its own copy of the matrix, so the manipulator does not depend on how long the
        // argument lives.
        explicit Affine(const GR_Matrix2x3& m) : m_m(m) {}
        GR_Point2d TransformPoint(const GR_Point2d& p) const override { return m_m.Transform(p); }
        GR_Matrix2x3 m_m;
    };
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-4, 9));
    m *= GR_Matrix2x3::CreateScale(GR_Vector2d(3, 3));
    GR_Layer* layer = Square(NewLayer(), 0, 0, 10, GR_Color::CreateWith(CM_ColorId_t(9), Placement()));
    SelectZone(layer, 5, 5);
    Affine affine(m);
    OwnedMap byMatrix, byPoints, source, target;
    affine.GetTransformedStrokes(Sel(), byMatrix.map, m);
    // With no matrix argument the points go through the virtual TransformPoint, which applies the
    // same m here. Both maps should therefore agree point by point.
    affine.GetTransformedStrokes(Sel(), byPoints.map);
    ASSERT_EQ(byPoints.map.size(), 1u);
    const auto& a = byMatrix.map.begin()->second;
    const auto& b = byPoints.map.begin()->second;
    ASSERT_EQ(a.strokes.size(), b.strokes.size());
    for (std::size_t i = 0; i < a.strokes.size(); ++i) {
        for (unsigned k = 0; k < a.strokes[i]->GetNumPoints(); ++k)
            ExpectSamePoint(a.strokes[i]->GetPoint(k), b.strokes[i]->GetPoint(k), "same points");
        for (const GR_Point2d unit : {GR_Point2d(0, 0), GR_Point2d(1, 0), GR_Point2d(0, 1)})
            ExpectSamePoint(a.strokes[i]->GetColor(0)->GetMatrix().Transform(unit),
                            b.strokes[i]->GetColor(0)->GetMatrix().Transform(unit), "same placement");
    }

    BendingManipulator bend;
    bend.GetOriginalStrokes(Sel(), source.map);
    // The target's old content is released first.
    Manip().GetOriginalStrokes(Sel(), target.map);
    // Works from one map to another without looking at the selection. The target was filled
    // beforehand so that the replacement of old content is exercised too.
    bend.GetTransformedStrokes(source.map, target.map);
    ASSERT_EQ(target.map.size(), 1u);
    const auto& from = source.map.begin()->second;
    const auto& to = target.map.begin()->second;
    EXPECT_EQ(to.regions.size(), from.regions.size());
    ASSERT_EQ(to.strokes.size(), from.strokes.size());
    for (std::size_t i = 0; i < to.strokes.size(); ++i) {
        // The stroke objects have to be distinct, because each OwnedMap frees its own at the end
        // of the test.
        EXPECT_NE(to.strokes[i], from.strokes[i]);
        // Unlike the form that reads the selection, this one passes the colour objects on. Both
        // maps refer to the same colour, so its placement is not bent along with the path.
        EXPECT_EQ(to.strokes[i]->GetColor(0).get(), from.strokes[i]->GetColor(0).get());
        for (unsigned k = 0; k < to.strokes[i]->GetNumPoints(); ++k)
            ExpectSamePoint(to.strokes[i]->GetPoint(k), bend.TransformPoint(from.strokes[i]->GetPoint(k)), "bent");
    }
    // With false as the second argument the stroke is copied and its points stay put. The caller
    // owns the result, hence the unique_ptr.
    std::unique_ptr<GR_StrokeData> same(bend.TransformStroke(*from.strokes[0], false));
    EXPECT_TRUE(DT_DrawingSelection::CompareStrokePts(*same, *from.strokes[0]));
    // In place.
    GR_BezierPath2d path = from.strokes[0]->GetPath();
    // Source and destination are one object, so the mapping must not read a point that it has
    // already overwritten.
    bend.TransformBezierPath(path, path);
    EXPECT_TRUE(DT_DrawingSelection::CompareStrokePts(path, to.strokes[0]->GetPath()));
}

TEST_F(SelectionManipulator, StoringAndRestoringGivesTheSameSelectionBack)
{
    GR_Layer* layer = Square(NewLayer(), 0, 0, 10, et::Colour(5));
    GR_VectorStroke* line = Stroke(NewLayer(), {{0, 30}, {20, 30}}, 2);
    SelectZone(layer, 5, 5);
    SelectStroke(line->GetLayer(), line);
    // A copy by value, because the selection is cleared before the comparison.
    const DT_DrawingSelection::LayerMap before = Sel().GetLayers();
    Manip m;
    DB_MemFile file;
    {
        // The block ends the writing store before the file is reset and a second store reads from
        // it.
        CPersistentStore store(&file, true);
        EXPECT_TRUE(m.StoreSelection(store, Sel(), *context));
    }
    Sel().Clear();
    file.Reset();
    {
        CPersistentStore store(&file, true);
        EXPECT_TRUE(m.RestoreSelection(store, Sel(), *context));
    }
    // The map is keyed by layer pointer and holds zones by pointer, so equality means that the
    // very same objects of the drawing are selected again, not lookalikes.
    EXPECT_EQ(Sel().GetLayers(), before);
}

TEST_F(SelectionManipulator, ErasingUnpaintsZonesAndHidesLinesAndTheFrameShowsBackgroundThere)
{
    SR_BitMapRenderer renderer(false, true, false, false, false, false, false);
    sw::Soft soft(&renderer, 80, 80);
    // The ids come from this renderer's palette, so the fills and the line below can be drawn in
    // these colours.
    const CM_ColorId_t red = soft.pal.Add(CM_Rgba(255, 0, 0, 255))->GetColorId();
    const CM_ColorId_t blue = soft.pal.Add(CM_Rgba(0, 0, 255, 255))->GetColorId();
    const CM_ColorId_t black = soft.pal.Add(CM_Rgba(0, 0, 0, 255))->GetColorId();
    GR_Layer* layer = NewLayer();
    access->BeginOperations(GR_DrawingAccess::TopologicalFill);
    et::Square(*access, layer, -30, -30, 20, GR_Color::CreateWith(red), 0);
    et::Square(*access, layer, 10, -30, 20, GR_Color::CreateWith(blue), 0);
    GR_StrokeData lineData = et::Line({{-30, 20}, {30, 20}}, 0);
    lineData.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, black, 4.0f, true));
    GR_VectorStroke* line = access->Insert(lineData, layer);
    access->EndOperations(false);
    // Two squares of four edges and one line.
    ASSERT_EQ(layer->GetStrokeCount(), 9u);

    auto render = [&] {
        soft.Begin();
        soft.Draw(layer);
        soft.End();
    };
    const QRgb white = qRgba(255, 255, 255, 255);
    // Device pixels: model (x, y) is at (40 + x, 40 − y).
    const int redX = 20, blueX = 60, zoneY = 60, lineY = 20;
    render();
    ASSERT_EQ(soft.At(redX, zoneY), qRgba(255, 0, 0, 255));
    ASSERT_EQ(soft.At(blueX, zoneY), qRgba(0, 0, 255, 255));
    ASSERT_EQ(soft.At(40, lineY), qRgba(0, 0, 0, 255));

    SelectZone(layer, -20, -20);
    SelectStroke(layer, line);
    // Collected before erasing, while the zone still has its paint, so the edges can be told apart
    // afterwards.
    GR_VectorStroke::StrokeSet redEdges;
    ContourAt(layer, -20, -20)->GetContourStrokes(redEdges);
    ASSERT_EQ(redEdges.size(), 4u);
    access->BeginOperations(GR_DrawingAccess::TopologicalFill);
    // Runs inside the open batch. The checks that follow see the strokes as erasing left them,
    // before EndOperations works on the result.
    Manip::DeleteSelection(*access, Sel());
    // Nothing was removed: every stroke is still in its layer, the erased
    // zone's edges unpainted, the line hidden.
    EXPECT_EQ(layer->GetStrokeCount(), 9u);
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        // No stroke is marked for insertion or removal in the open batch: erasing changed colours
        // and line style only.
        EXPECT_EQ(access->GetOperation(s), GR_DrawingAccess::None);
        EXPECT_EQ(s->GetLayer(), layer);
        // The set is keyed by non-const pointers. The cast serves the lookup and nothing is
        // modified through it.
        if (redEdges.count(const_cast<GR_VectorStroke*>(s))) {
            EXPECT_FALSE(s->GetColor(0));
            EXPECT_FALSE(s->GetColor(1));
        } else if (s != line) {
            // What remains are the four edges of the blue square, whose fill on side 0 must
            // survive the erasing of its neighbour.
            EXPECT_EQ(ColourId(s->GetColor(0)), int(blue.Value()));
        }
    }
    EXPECT_FALSE(line->GetLineStyle().IsLine());
    EXPECT_EQ(line->GetLineStyle(), Manip::EmptyLineStyle());
    // The end of the batch decides what unpainted, lineless strokes become.
    access->EndOperations(true);
    Sel().Clear();
    // Asks the layer itself rather than the frame, so the paint is known to be gone and not just
    // covered.
    EXPECT_EQ(et::FillIdAt(layer, -20, -20), 0) << "the erased zone has no paint";
    EXPECT_EQ(et::FillIdAt(layer, 20, -20), int(blue.Value())) << "the other zone keeps its paint";
    render();
    EXPECT_EQ(soft.At(redX, zoneY), white);
    EXPECT_EQ(soft.At(blueX, zoneY), qRgba(0, 0, 255, 255));
    EXPECT_EQ(soft.At(40, lineY), white);
}

TEST_F(SelectionManipulator, ErasingOneLayerOrATextLayerTouchesOnlyThatOne)
{
    GR_Layer* a = Square(NewLayer(), 0, 0, 10, et::Colour(5));
    GR_Layer* b = Square(NewLayer(), 20, 0, 10, et::Colour(6));
    SelectZone(a, 5, 5);
    SelectZone(b, 25, 5);
    access->BeginOperations(GR_DrawingAccess::TopologicalFill);
    // Both zones are selected, but naming b limits the erasing to it, so a keeps colour 5.
    Manip::DeleteSelection(*access, Sel(), *b);
    access->EndOperations(true);
    EXPECT_EQ(et::FillIdAt(a, 5, 5), 5);
    EXPECT_EQ(et::FillIdAt(b, 25, 5), 0);

    auto* kept = new GR_TextNode(new GR_TextLayer);
    auto* gone = new GR_TextNode(new GR_TextLayer);
    ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *kept));
    ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, 1}, *gone));
    Sel().Clear();
    ASSERT_TRUE(Sel().AddToSelection(*gone->GetTextLayer()));
    // This text layer is not selected, so naming it erases nothing and both text layers remain.
    Manip::DeleteSelection(*access, Sel(), *kept->GetTextLayer());
    EXPECT_EQ(drawing->GetTextLayerCount(), 2);
    const GR_TextLayer& doomed = *gone->GetTextLayer();
    // The same call with the selected text layer does remove it. For text the whole node goes,
    // whereas strokes are unpainted and stay in their layer.
    Manip::DeleteSelection(*access, Sel(), doomed);
    Sel().Clear();
    EXPECT_EQ(drawing->GetTextLayerCount(), 1);
    // The survivor is compared by address: it is the original node and still at its old position.
    EXPECT_EQ(drawing->GetTextNodeAt(UT_NodePosition{0, 0}), kept);
}

TEST_F(SelectionManipulator, NewNodesHoldCopiesOfTheSelectedContent)
{
    GR_Layer* layer = Square(NewLayer(), 0, 0, 10, et::Colour(5));
    // Given an explicit type, which the layer in the new node has to take over.
    layer->SetType(GR_Layer::LayerType(3));
    GR_VectorStroke* line = Stroke(layer, {{0, 30}, {20, 30}}, 2);
    Stroke(layer, {{0, 50}, {20, 50}}, 2);
    SelectZone(layer, 5, 5);
    SelectStroke(layer, line);
    // The source layer is at {0, 0}, so this is the place directly above it.
    const UT_NodePosition top{0, 1};
    // The node is filled by inserting strokes, so the batch stays open around the call. The fill
    // is looked up only after it has ended.
    access->BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_LayerNode* node = Manip::CreateLayerNodeAt(top, *layer, Sel(), *access);
    access->EndOperations(true);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(UT_NodePosition(node), top);
    GR_Layer* copy = node->GetLayer();
    EXPECT_EQ(copy->GetType(), layer->GetType());
    // The zone's four edges and the one selected line; not the other line.
    EXPECT_EQ(copy->GetStrokeCount(), 5u);
    EXPECT_EQ(et::FillIdAt(copy, 5, 5), 5);
    bool hasLine = false, hasOther = false;
    for (const GR_VectorStroke* s : copy->GetStrokes()) {
        hasLine = hasLine || DT_DrawingSelection::CompareStrokePts(s->GetPath(), line->GetPath());
        // Of the strokes in the source layer, just the unselected line starts at y = 50, which
        // makes that value enough to recognise it.
        hasOther = hasOther || s->GetPath().GetPoint(0).y == 50.0;
    }
    EXPECT_TRUE(hasLine);
    EXPECT_FALSE(hasOther);
    // Four edges and two lines, the same as before the copy.
    EXPECT_EQ(layer->GetStrokeCount(), 6u) << "the source layer is untouched";

    auto* text = new GR_TextLayer;
    text->insertString(UT_String("moved"));
    text->translate(GR_Vector2d(12, 34));
    ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *new GR_TextNode(text)));
    // The selection still holds only the zone and the line from above. The text layer is copied
    // whole all the same, with its text and its transform.
    GR_TextNode* textCopy = Manip::CreateTextLayerNodeAt(UT_NodePosition{0, 1}, *text, Sel(), *access);
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(drawing->GetTextLayerCount(), 2);
    EXPECT_EQ(drawing->GetTextNodeAt(UT_NodePosition{0, 1}), textCopy);
    // Two nodes sharing one text layer would pass the checks on text and transform, so the layers
    // are compared by address as well.
    EXPECT_NE(textCopy->GetTextLayer(), text);
    EXPECT_EQ(textCopy->GetTextLayer()->getTransform(), text->getTransform());
    EXPECT_EQ(TextOf(*textCopy->GetTextLayer()), "moved");
}

TEST_F(SelectionManipulator, TheHandleBoxIsAtLeast32DevicePixelsInWholeModelUnits)
{
    struct Case {
        const char* name;
        double zoom;          // device pixels per model unit
        GR_Box2d box;
        double width, height;  // expected
    };
    // Starts from an empty box and adds two corners, so equal corners give a box of zero size at
    // that point.
    auto box = [](double x0, double y0, double x1, double y1) {
        GR_Box2d b;
        b.AddClosed(GR_Point2d(x0, y0));
        b.AddClosed(GR_Point2d(x1, y1));
        return b;
    };
    // The least side is 32 divided by the zoom, rounded down to whole units: 32 / 0.25 = 128, 32 /
    // 4 = 8, and 32 / 3 = 10.67 gives 10. A side already longer than that is kept, as 100 is at
    // 1:1. At zoom 64 the quotient 0.5 rounds down to 0, so nothing grows.
    const Case cases[] = {
        {"a point at 1:1", 1.0, box(5, 5, 5, 5), 32, 32},
        {"a small box at 1:1 grows about its centre", 1.0, box(0, 0, 10, 4), 32, 32},
        {"a wide box keeps its width", 1.0, box(0, 0, 100, 4), 100, 32},
        {"zoomed out: 4 units a pixel", 0.25, box(0, 0, 10, 10), 128, 128},
        {"zoomed in 4 times", 4.0, box(0, 0, 1, 1), 8, 8},
        {"a third of a unit a pixel rounds 10.67 units down to 10", 3.0, box(0, 0, 0, 0), 10, 10},
        {"below a unit for 32 pixels the box stays", 64.0, box(0, 0, 0.25, 0.25), 0.25, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphicOps ops;
        rt::Place(ops, 256, 256, c.zoom);
        const GR_Box2d out = Manip::GetApropriateBoundingBox(ops, c.box);
        EXPECT_NEAR(out.GetWidth(), c.width, 1e-9);
        EXPECT_NEAR(out.GetHeight(), c.height, 1e-9);
        // Growth is split evenly between both ends. The box from (0, 0) to (10, 4) has its centre
        // at (5, 2) and becomes x -11 to 21 and y -14 to 18.
        EXPECT_NEAR(out.GetCenter().x, c.box.GetCenter().x, 1e-9);
        EXPECT_NEAR(out.GetCenter().y, c.box.GetCenter().y, 1e-9);
        EXPECT_TRUE(out.IsContaining(c.box));
    }
    // The selection's box, through the same rule.
    GR_Layer* layer = NewLayer();
    // Half a unit long, far below the minimum of 32 at 1:1, so the result is the minimum box about
    // the selection's own centre.
    GR_VectorStroke* dot = Stroke(layer, {{3, 3}, {3.5, 3}}, 2);
    SelectStroke(layer, dot);
    CGraphicOps ops;
    rt::Place(ops, 256, 256, 1.0);
    const GR_Box2d out = Manip::GetApropriateBoundingBox(ops, Sel());
    EXPECT_NEAR(out.GetWidth(), 32.0, 1e-9);
    EXPECT_NEAR(out.GetCenter().x, Sel().GetBoundingBox().GetCenter().x, 1e-9);
}

TEST_F(SelectionManipulator, PickingWithoutAPickingCanvasFindsNothing)
{
    GR_Layer* layer = Square(NewLayer(), 0, 0, 10, et::Colour(5));
    (void)layer;
    GR_ComplexCanvasObj overlay;
    Manip m;
    // The result is null although the drawing holds a painted square. The lookup does not create a
    // picking canvas on its own, as the next check confirms.
    EXPECT_EQ(m.GetFrontMostObject(UT_Point(5, 5), *context, overlay), nullptr);
    EXPECT_FALSE(m.HasPickingCanvas());
    // Flushing with no canvas present must be harmless and must not bring one into being.
    m.FlushPicking();
    EXPECT_FALSE(m.HasPickingCanvas());
}
