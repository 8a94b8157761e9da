// The layer renderer on the recording canvas: cache key and zoom bands,
// dirty lists, skipped layers, stroke shapes and fill records.

#include "RenderHelpers.h"

#include "canvas/VS_StrokeJoin.h"
#include "core/settings/PR_Preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

using namespace rt;

struct Fixture {
    Fixture()
    {
        red = pal.Add(CM_Rgba(255, 0, 0, 255));
        green = pal.Add(CM_Rgba(0, 255, 0, 255));
        ops.AttachPalettes(&pal.list, 0);
        Attach(ops, &canvas);
        Place(ops, 200, 200, 1.1);
    }
    // The canvas is declared after the context and so dies before it; detaching here keeps the
    // context from holding a dead canvas.
    ~Fixture() { Attach(ops, nullptr); }

    // A painted square and a pencil line over it.
    GR_Layer* Square(GR_Layer::LayerType type = GR_Layer::General)
    {
        // The face exists once the ring encloses it, so the ring has to be added before FaceAt can
        // find something to paint. The stroke runs at heights 80 to 85, clear of the square that
        // ends at 60.
        GR_Layer* layer = AddLayer(drawing, type);
        AddRing(layer, {{10, 10}, {60, 10}, {60, 60}, {10, 60}});
        FaceAt(layer, GR_Point2d(30, 30))->SetContourColor(GR_Color::CreateWith(red->GetColorId()));
        AddStroke(layer, Polyline({{0, 80}, {90, 85}}),
                  GR_LineStyle(GR_LineStyle::ThickLine, green->GetColorId(), 3.0f, true));
        return layer;
    }
    // Asks the cache at the scale the renderer would use right now, so the answer depends on the
    // zoom and mode set at the time of the call. The result is null when no list fits.
    SmPtr<VS_Shader> Cached(const GR_Layer* layer)
    {
        const VS_CanvasObjId id = VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId());
        return VS_CanvasObjManager::Instance().GetCanvasObj(id, renderer.GetDiscretizationScale(ops), 3.0f);
    }
    // Counts the layer's lists at whatever scale they were built, which shows a rebuild even when
    // the older list is still kept.
    size_t Lists(const GR_Layer* layer)
    {
        return VS_CanvasObjManager::Instance().Count(VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId()));
    }
    // Builds a list directly, without storing it through Draw. The fixture owns the result, so the
    // returned pointer is valid until the next Build or the fixture's end.
    VS_CanvasObj* Build(const GR_Layer* layer, bool fills = true, bool strokes = true)
    {
        built.reset(renderer.BuildCanvasObj(ops, layer, fills, strokes, 2.0));
        return built.get();
    }

    // Members are destroyed in reverse order, so the palettes, whose list the context was given by
    // pointer, go last.
    Palettes pal;
    CM_Color* red;
    CM_Color* green;
    CGraphicOps ops;
    DepthCanvas canvas;
    GR_VectorDrawingObj drawing;
    GR_LayerRenderer renderer;
    std::unique_ptr<VS_CanvasObj> built;
};

// Drawing mode goes up to the next power a little early: 1.7 gives 2 and 0.12 gives 0.125, while
// 3.0 stays at 2. Outside it the scale stays at or below the zoom, so 1.7 gives 1 and 0.12 gives
// 0.0625. The scale is also capped: zoom 10 gives 4 in drawing mode and 2 otherwise.
TEST(LayerRenderer, ScaleIsRoundedDownToAPowerOfTwoAndShrunkOutsideDrawingMode)
{
    struct Case {
        double zoom;
        bool drawing;
        float scale;
    };
    const Case cases[] = {
        {1.1, true, 1.0f},    {1.1, false, 1.0f},    {0.6, true, 0.5f},     {0.6, false, 0.5f},
        {1.7, true, 2.0f},    {1.7, false, 1.0f},    {3.0, true, 2.0f},     {3.0, false, 2.0f},
        {3.5, true, 4.0f},    {3.5, false, 2.0f},    {10.0, true, 4.0f},    {10.0, false, 2.0f},
        {0.3, true, 0.25f},   {0.3, false, 0.25f},   {0.12, true, 0.125f},  {0.12, false, 0.0625f},
        {0.09, true, 0.0625f}, {0.09, false, 0.0625f},
    };
    for (const Case& c : cases) {
        CGraphicOps ops;
        Place(ops, 100, 100, c.zoom);
        ops.SetRenderMode(c.drawing);
        GR_LayerRenderer r;
        EXPECT_EQ(r.GetDiscretizationScale(ops), c.scale) << c.zoom << " drawing " << c.drawing;
        // Init stores the same scale in the renderer, where it is read back as a double.
        r.Init(ops);
        EXPECT_EQ(r.GetCurrentScale(), double(c.scale));
    }
}

TEST(LayerRenderer, ZoomBandsRebuildOnlyOutsideTheirBand)
{
    struct Step {
        double zoom;
        double pan;
        size_t lists; // lists of the layer in the cache after the draw
    };
    struct Case {
        const char* what;
        bool drawing;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"drawing mode keeps one octave", true, {{1.1, 0, 1}, {1.5, 0, 1}, {1.55, 0, 1}, {0.85, 0, 1}}},
        {"drawing mode: halving the scale builds", true, {{1.1, 0, 1}, {0.55, 0, 2}, {1.1, 0, 2}, {0.3, 0, 3}}},
        {"scene views reuse within a factor of 3", false, {{1.1, 0, 1}, {0.55, 0, 1}, {3.0, 0, 1}, {0.3, 0, 2}}},
        {"panning never builds", true, {{1.1, 0, 1}, {1.1, 40, 1}, {1.1, -75, 1}}},
        {"panning never builds in scene views", false, {{0.6, 0, 1}, {0.6, 33, 1}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.ops.SetRenderMode(c.drawing);
        GR_Layer* layer = f.Square();
        int n = 0;
        for (const Step& s : c.steps) {
            Place(f.ops, 200, 200, s.zoom, s.pan, s.pan);
            f.renderer.Draw(f.ops, layer);
            EXPECT_EQ(f.Lists(layer), s.lists) << c.what << ", step " << n++;
        }
    }
}

// Two degrees of staleness: a colour-dirty list keeps its geometry and has its colours rewritten
// in place, whereas a dirty list is replaced by a new object.
TEST(LayerRenderer, DirtyListIsRebuiltColourDirtyListOnlyRecoloured)
{
    Fixture f;
    GR_Layer* layer = f.Square();
    f.renderer.Draw(f.ops, layer);
    SmPtr<VS_Shader> first = f.Cached(layer);
    ASSERT_TRUE(first);

    // A palette edit: the same list, its colours rewritten on the next draw.
    f.red->GetVersion(f.pal.palette->GetCurrentStyleId())[0].m_color = CM_Rgba(1, 2, 3, 255);
    first->SetColorDirty(true);
    // Without this the search below would also go through what the first draw recorded.
    f.canvas.drawn.clear();
    f.renderer.Draw(f.ops, layer);
    EXPECT_EQ(f.Cached(layer).get(), first.get()) << "recolouring keeps the list";
    EXPECT_FALSE(first->IsColorDirty());
    bool sawNew = false;
    for (const auto& d : f.canvas.drawn)
        for (const VS_RGBA& c : d.colours)
            sawNew |= c == VS_RGBA(1, 2, 3, 255);
    EXPECT_TRUE(sawNew) << "the edited colour is drawn";

    // A dirty list is thrown away with its siblings and built again.
    first->SetDirty(true);
    // The test still holds the old list here, so the new one cannot be given the same address and
    // the pointer comparison below is meaningful.
    f.renderer.Draw(f.ops, layer);
    SmPtr<VS_Shader> second = f.Cached(layer);
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    // A count of one shows that the old list left the cache instead of staying beside its
    // replacement.
    EXPECT_EQ(f.Lists(layer), 1u);
    EXPECT_FALSE(second->IsDirty());
}

// Both ends of the range, -1 and 1, count as inside. NaN is drawn as well: a test that rejects
// depths below -1 or above 1 is false for NaN, whereas one that accepts depths between them would
// drop the layer.
TEST(LayerRenderer, LayersOutsideTheDepthRangeAreSkipped)
{
    struct Case {
        double depth;
        bool drawn;
    };
    const Case cases[] = {{-1.5, false}, {-1.0, true}, {0.0, true}, {1.0, true}, {1.0001, false},
                          {std::numeric_limits<double>::quiet_NaN(), true}, {-INFINITY, false}};
    for (const Case& c : cases) {
        Fixture f;
        GR_Layer* layer = f.Square();
        f.canvas.depth = c.depth;
        f.renderer.Draw(f.ops, layer);
        EXPECT_EQ(!f.canvas.drawn.empty(), c.drawn) << c.depth;
        // A skipped layer is not even built, so the depth check has to come before the cache is
        // filled.
        EXPECT_EQ(f.Lists(layer), c.drawn ? 1u : 0u) << c.depth;
    }
}

// It takes both the draw mode 4 and the pencil type to skip a layer: pencil layers are drawn in
// modes 0 and 1, and the other types tried here are drawn in mode 4.
TEST(LayerRenderer, ClipMasksSkipLayersOfType3)
{
    struct Case {
        int purpose;
        GR_Layer::LayerType type;
        bool drawn;
    };
    const Case cases[] = {{0, GR_Layer::General, true}, {4, GR_Layer::General, true}, {4, GR_Layer::Pencil, false},
                          {0, GR_Layer::Pencil, true},  {1, GR_Layer::Pencil, true},  {4, GR_Layer::Rectangle, true}};
    for (const Case& c : cases) {
        Fixture f;
        GR_Layer* layer = f.Square(c.type);
        f.ops.SetDrawMode(c.purpose);
        f.renderer.Draw(f.ops, layer);
        EXPECT_EQ(!f.canvas.drawn.empty(), c.drawn) << c.purpose << " type " << c.type;
    }
}

// A stroke without a line adds no flat object, yet the builder returns an empty list and not null,
// so a caller can use the result without a special case for blank layers.
TEST(LayerRenderer, AnEmptyLayerStillYieldsAList)
{
    Fixture f;
    GR_Layer* layer = AddLayer(f.drawing);
    AddStroke(layer, Polyline({{0, 0}, {10, 10}}), GR_LineStyle()); // line type 0: no line
    VS_CanvasObj* list = f.Build(layer);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Read(*list).objects.empty());
}

// ---- strokes ----

enum class Shape { Polyline, Triangles };

TEST(LayerRendererStrokes, ThinAndHairLinesArePolylines)
{
    struct Case {
        GR_LineStyle::LineType type;
        float thickness;
        double zoom;
        Shape shape;
    };
    // Drawing mode: scale 1 at zoom 1.1, 0.25 at 0.3, 0.125 at 0.12, 4 at 8; w = 2·scale·thickness.
    const Case cases[] = {
        {GR_LineStyle::Hairline, 0, 0.3, Shape::Polyline},    {GR_LineStyle::Hairline, 0, 1.1, Shape::Polyline},
        {GR_LineStyle::Hairline, 0, 8.0, Shape::Polyline},    {GR_LineStyle::ThickLine, 2.0f, 0.3, Shape::Polyline},
        {GR_LineStyle::ThickLine, 2.4f, 0.3, Shape::Polyline}, {GR_LineStyle::ThickLine, 2.5f, 0.3, Shape::Triangles},
        {GR_LineStyle::ThickLine, 4.0f, 0.12, Shape::Polyline}, {GR_LineStyle::ThickLine, 5.0f, 0.12, Shape::Triangles},
        {GR_LineStyle::ThickLine, 1.0f, 1.1, Shape::Triangles}, {GR_LineStyle::ThickLine, 1.0f, 8.0, Shape::Triangles},
    };
    for (const Case& c : cases) {
        // Rounded ends make no difference to the choice between polyline and triangles.
        for (bool rounded : {true, false}) {
            Fixture f;
            // The zoom has to be set before the list is built, since the builder takes its scale
            // from the placement.
            Place(f.ops, 200, 200, c.zoom);
            GR_Layer* layer = AddLayer(f.drawing);
            AddStroke(layer, Polyline({{0, 0}, {30, 10}, {60, 0}}),
                      GR_LineStyle(c.type, f.green->GetColorId(), c.thickness, rounded));
            const ListView v = Read(*f.Build(layer));
            ASSERT_EQ(v.objects.size(), 1u);
            const FlatObject& o = v.objects[0];
            EXPECT_EQ(o.flags, 3u);
            EXPECT_EQ(o.id, 1u);
            if (c.shape == Shape::Polyline) {
                EXPECT_EQ(o.polylines.size(), 1u) << c.type << " " << c.thickness << " @" << c.zoom;
                EXPECT_TRUE(o.triangles.empty());
            } else {
                EXPECT_TRUE(o.polylines.empty()) << c.type << " " << c.thickness << " @" << c.zoom;
                EXPECT_FALSE(o.triangles.empty());
            }
        }
    }
}

// Circle k is a unit circle of k + 3 points starting at (1, 0), and k is clamped to 0 to 24, so -4
// gives 3 points and 99 gives 27. Wider lines thus get rounder ends, up to a fixed limit.
TEST(LayerRendererStrokes, CircleListFollowsTheDeviceWidth)
{
    for (int k = 0; k < 25; ++k) {
        const auto& c = GR_LayerRenderer::GetCircle(k);
        ASSERT_EQ(c.size(), size_t(k + 3));
        EXPECT_DOUBLE_EQ(c[0].x, 1.0);
        EXPECT_NEAR(c[1].GetRadian(), 2 * M_PI / (k + 3), 1e-12);
    }
    EXPECT_EQ(GR_LayerRenderer::GetCircle(-4).size(), 3u);
    EXPECT_EQ(GR_LayerRenderer::GetCircle(99).size(), 27u);

    struct Case {
        float thickness; // scale 1: w = 2 × thickness
        size_t triangles;
    };
    // A two-point rounded line is one capsule: the circle's k + 3 points and
    // four side points, fanned: k + 5 triangles with k = ⌊w / 4⌋.
    const Case cases[] = {{1.0f, 0 + 5}, {2.0f, 1 + 5}, {3.9f, 1 + 5}, {8.0f, 4 + 5}, {20.0f, 10 + 5}, {60.0f, 24 + 5}};
    // For thickness 20, w is 40 and k is 10: 13 circle points and 4 side points make a 17-corner
    // outline, which a fan splits into 15 triangles. For 60, w / 4 is 30, clamped to 24, hence 29
    // triangles.
    for (const Case& c : cases) {
        Fixture f;
        GR_Layer* layer = AddLayer(f.drawing);
        AddStroke(layer, Polyline({{0, 0}, {300, 40}}),
                  GR_LineStyle(GR_LineStyle::ThickLine, f.green->GetColorId(), c.thickness, true));
        const ListView v = Read(*f.Build(layer));
        ASSERT_EQ(v.objects.size(), 1u);
        EXPECT_EQ(v.objects[0].triangles.size(), c.triangles) << c.thickness;
    }
}

// Collects the distinct triangle corners, ignoring z and how often a corner is shared. Floats are
// compared exactly, so it suits shapes whose corners are whole numbers.
std::set<std::pair<float, float>> Corners(const FlatObject& o)
{
    std::set<std::pair<float, float>> s;
    for (const Triangle& t : o.triangles)
        for (const VS_Vector& v : {t.a, t.b, t.c})
            s.insert({v.x, v.y});
    return s;
}

// The thickness is applied to both sides of the line: 3 around y = 10 gives edges at 7 and 13. The
// ends stay at x = 10 and 50, with nothing added beyond the end points.
TEST(LayerRendererStrokes, TwoPointPlainLineIsAButtRectangle)
{
    Fixture f;
    GR_Layer* layer = AddLayer(f.drawing);
    AddStroke(layer, Polyline({{10, 10}, {50, 10}}),
              GR_LineStyle(GR_LineStyle::ThickLine, f.green->GetColorId(), 3.0f, false));
    const ListView v = Read(*f.Build(layer));
    ASSERT_EQ(v.objects.size(), 1u);
    const std::set<std::pair<float, float>> expected{{10, 7}, {10, 13}, {50, 7}, {50, 13}};
    EXPECT_EQ(Corners(v.objects[0]), expected);
    // The corner set cannot reveal a missing or overlapping triangle; the summed area of 40 x 6 =
    // 240 can.
    double area = 0;
    for (const Triangle& t : v.objects[0].triangles)
        area += t.Area();
    EXPECT_NEAR(area, 40 * 6, 1e-3);
}

// A line counts as closed when its last point repeats its first. The start at (10, 10) then joins
// the last segment, and a thickness of 2 puts the mitre at (8, 8) and (12, 12). The open line
// starts square instead, with a corner at (10, 8).
TEST(LayerRendererStrokes, ClosedPlainLineMitresItsStartOpenOneIsButt)
{
    for (bool closed : {true, false}) {
        Fixture f;
        GR_Layer* layer = AddLayer(f.drawing);
        std::vector<GR_Point2d> pts{{10, 10}, {50, 10}, {50, 50}, {10, 50}};
        if (closed)
            pts.push_back({10, 10});
        AddStroke(layer, Polyline(pts), GR_LineStyle(GR_LineStyle::ThickLine, f.green->GetColorId(), 2.0f, false));
        const ListView v = Read(*f.Build(layer));
        ASSERT_EQ(v.objects.size(), 1u);
        const auto corners = Corners(v.objects[0]);
        // The mitre corners of a square line are its offset square's corners.
        EXPECT_EQ(corners.count({8, 8}), closed ? 1u : 0u);
        EXPECT_EQ(corners.count({12, 12}), closed ? 1u : 0u);
        EXPECT_EQ(corners.count({10, 8}), closed ? 0u : 1u) << "butt start of the open line";
        EXPECT_EQ(corners.count({52, 8}), 1u) << "inner corners are always mitred";
        EXPECT_EQ(corners.count({48, 12}), 1u);
    }
}

// The two mended faults: parallel neighbours and near reversals.
TEST(LayerRendererStrokes, JoinsNeverGoInfiniteAndStayWithinTheMitreLimit)
{
    struct Case {
        const char* what;
        std::vector<GR_Point2d> pts;
    };
    // A mitre is where the offset edges of two neighbouring segments cross. Edges of parallel
    // segments have no single crossing point, and in a near reversal the crossing runs far away
    // from the line. A repeated point adds a segment of length zero, which has no direction.
    const Case cases[] = {
        {"straight on", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
        {"vertical straight on", {{5, 0}, {5, 10}, {5, 25}}},
        {"reversing", {{0, 0}, {20, 0}, {5, 0}}},
        {"reversing vertical", {{0, 0}, {0, 20}, {0, 5}}},
        {"nearly reversing", {{0, 0}, {40, 0}, {0, 1}}},
        {"nearly reversing, steep", {{0, 0}, {1, 40}, {2, 0}, {3, 40}}},
        {"repeated point", {{0, 0}, {10, 10}, {10, 10}, {20, 0}}},
        {"closed spike", {{0, 0}, {60, 1}, {0, 2}, {0, 0}}},
    };
    const double t = 2.0;
    for (const Case& c : cases) {
        Fixture f;
        GR_Layer* layer = AddLayer(f.drawing);
        AddStroke(layer, Polyline(c.pts), GR_LineStyle(GR_LineStyle::ThickLine, f.green->GetColorId(), float(t), false));
        const ListView v = Read(*f.Build(layer));
        ASSERT_EQ(v.objects.size(), 1u) << c.what;
        for (const Triangle& tri : v.objects[0].triangles)
            for (const VS_Vector& p : {tri.a, tri.b, tri.c}) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.what;
                // Starts larger than any real distance here, so the first input point replaces it.
                double nearest = 1e30;
                for (const GR_Point2d& q : c.pts)
                    nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
                // A triangle corner may lie at most the mitre limit times the thickness from its
                // nearest input point; the small addition absorbs float rounding.
                EXPECT_LE(nearest, kVS_MitreLimit * t + 1e-3) << c.what << " at " << p.x << "," << p.y;
            }
    }
}

// Side 1 is the left of the direction and -1 the right. For (1, 0) followed by (0, 1) on the left,
// the offset edges are y = 1 and x = -1, which cross at (-1, 1). With a neighbour at 45 degrees
// the crossing is at x = -tan(22.5°).
TEST(LayerRendererStrokes, MitreCornerTable)
{
    struct Case {
        GR_Vector2d dir, neighbour;
        double side;
        GR_Point2d corner;
        bool bevelled;
    };
    const double t = 1.0;
    const double s = 1 / std::sqrt(2.0);
    const Case cases[] = {
        {{1, 0}, {1, 0}, 1, {0, 1}, false},          // parallel: butt
        {{1, 0}, {-1, 0}, 1, {0, 1}, false},         // reversal: butt, no infinite mitre
        {{0, 1}, {0, 1}, -1, {1, 0}, false},         // vertical straight on
        {{1, 0}, {0, 1}, 1, {-1, 1}, false},         // square corner, left side
        {{1, 0}, {0, 1}, -1, {1, -1}, false},        // right side
        {{1, 0}, {s, s}, 1, {-std::tan(M_PI / 8), 1}, false},
        {{1, 0}, {-0.999, 0.0447}, 1, {0, 1}, true}, // nearly reversing: bevelled
    };
    for (const Case& c : cases) {
        // The flag separates two cases that return the same plain offset corner: a parallel
        // neighbour needs no bevel and leaves it false, while a mitre that would be too long sets
        // it.
        bool bevelled = false;
        // The neighbour is normalized here because the nearly reversing entry is rounded and not
        // quite of unit length.
        const GR_Point2d p = GR_LayerRenderer::GetMitreCorner(GR_Point2d(0, 0), c.dir, c.neighbour.GetNormalizedVector(),
                                                              t, c.side, bevelled);
        EXPECT_NEAR(p.x, c.corner.x, 1e-9) << c.dir.x << "," << c.dir.y << " / " << c.neighbour.x;
        EXPECT_NEAR(p.y, c.corner.y, 1e-9);
        EXPECT_EQ(bevelled, c.bevelled);
    }
}

TEST(LayerRendererStrokes, PencilMaskOpensAtTheFirstPencilLineAndStaysOpen)
{
    // The value 2 behaves like 0: the mask is used for exactly 1, not for any non-zero setting.
    for (int pref : {1, 0, 2}) {
        // Stored before the fixture is made, so the renderer sees the value from its construction
        // on.
        PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("useStencilForPencils"), pref);
        Fixture f;
        GR_Layer* layer = AddLayer(f.drawing);
        const CM_ColorId_t g = f.green->GetColorId();
        AddStroke(layer, Polyline({{0, 0}, {50, 0}}), GR_LineStyle(GR_LineStyle::Hairline, g, 0, true));
        AddStroke(layer, Polyline({{0, 20}, {50, 20}}), GR_LineStyle(GR_LineStyle::ThickLine, g, 3, true));
        AddStroke(layer, Polyline({{0, 40}, {50, 40}}), GR_LineStyle(GR_LineStyle::Hairline, g, 0, true));
        AddStroke(layer, Polyline({{0, 60}, {50, 60}}), GR_LineStyle(GR_LineStyle::ThickLine, g, 5, false));
        const ListView v = Read(*f.Build(layer));
        const bool on = pref == 1;
        EXPECT_EQ(Count(v.tags, 18), on ? 1u : 0u) << pref;
        EXPECT_EQ(Count(v.tags, 21), on ? 1u : 0u);
        EXPECT_EQ(Count(v.tags, 19), on ? 1u : 0u);
        if (!on)
            continue;
        // begin mask after the first hairline's flat object, before the first
        // pencil's; end and clear after every stroke.
        std::vector<unsigned> order;
        for (unsigned tag : v.tags)
            if (tag == 1 || tag == 18 || tag == 21 || tag == 19)
                order.push_back(tag);
        // Four strokes give four flat objects, tag 1. The mask opens between the first two and is
        // not closed again for the hairline in third place.
        EXPECT_EQ(order, (std::vector<unsigned>{1, 18, 1, 1, 1, 21, 19}));
    }
    // The preference outlives the fixture, so it is set to 1 again for the tests that follow.
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("useStencilForPencils"), 1);
}

// ---- fills ----

TEST(LayerRendererFills, FlagsIdsAndDefaultPlacement)
{
    // Three separate rings cover the three kinds of fill: a plain colour, the empty colour and a
    // colour with its own placement.
    Fixture f;
    GR_Layer* layer = AddLayer(f.drawing);
    AddRing(layer, {{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    AddRing(layer, {{100, 10}, {150, 10}, {150, 40}, {100, 40}});
    AddRing(layer, {{200, 10}, {230, 10}, {230, 40}});
    FaceAt(layer, GR_Point2d(30, 30))->SetContourColor(GR_Color::CreateWith(f.red->GetColorId()));
    FaceAt(layer, GR_Point2d(120, 20))->SetContourColor(GR_Color::CreateWith(kCM_NoColorId));
    GR_Matrix2x3 placed(2, 0, 0, 3, 7, 9);
    FaceAt(layer, GR_Point2d(225, 20))->SetContourColor(GR_Color::CreateWith(f.green->GetColorId(), placed));
    const ListView v = Read(*f.Build(layer));
    ASSERT_EQ(v.objects.size(), 3u);
    // The list is in colour-id order and not in the order the rings were added, so the objects are
    // found by the left edge of their box. The map points into the view, which has to stay alive.
    std::map<float, const FlatObject*> byX;
    for (const FlatObject& o : v.objects)
        byX[o.min.x] = &o;
    const FlatObject& red = *byX.at(10), &none = *byX.at(100), &green = *byX.at(200);
    EXPECT_EQ(red.flags, 7u);
    EXPECT_EQ(none.flags, 2u) << "the empty colour is drawn in picking passes only";
    EXPECT_EQ(green.flags, 7u);
    // Drawn in colour-id order: the empty colour (-1) first.
    EXPECT_EQ(&v.objects[0], &none);
    // The ids are compared as a set, because what matters is that they are distinct and run from 1
    // without a gap.
    std::set<unsigned> ids{red.id, none.id, green.id};
    EXPECT_EQ(ids, (std::set<unsigned>{1, 2, 3}));

    ASSERT_EQ(red.colourRefs.size(), 1u);
    // Entries 0 and 5 are the scales, 12 and 13 the translation. Without a placement of its own
    // the colour is scaled by 5000 x 3500 and starts at the contour's lower left corner, (10, 10).
    const float* m = red.colourRefs[0]->matrix;
    EXPECT_EQ(m[0], 5000.0f);
    EXPECT_EQ(m[5], 3500.0f);
    EXPECT_EQ(m[12], 10.0f);
    EXPECT_EQ(m[13], 10.0f);
    EXPECT_EQ(m[1], 0.0f);
    EXPECT_EQ(m[4], 0.0f);
    // The texture-space box is the enlarged contour box through the inverse placement.
    EXPECT_NEAR(red.colourRefs[0]->min.x, -0.1 / 5000, 1e-7);
    // The contour's top at 60 is enlarged by 0.1 to 60.1; less the origin of 10 and divided by
    // 3500 this is 50.1 / 3500.
    EXPECT_NEAR(red.colourRefs[0]->max.y, 50.1 / 3500, 1e-7);
    EXPECT_EQ(red.colourRefs[0]->id, 0) << "a solid colour has no shader";
    ASSERT_EQ(green.colourRefs.size(), 1u);
    // A given placement replaces the default completely: scales 2 and 3 and the translation (7, 9)
    // arrive unchanged, without the contour's corner added.
    EXPECT_EQ(green.colourRefs[0]->matrix[0], 2.0f);
    EXPECT_EQ(green.colourRefs[0]->matrix[5], 3.0f);
    EXPECT_EQ(green.colourRefs[0]->matrix[12], 7.0f);
    EXPECT_EQ(green.colourRefs[0]->matrix[13], 9.0f);
    EXPECT_EQ(red.colours.front(), VS_RGBA(255, 0, 0, 255));
}

// The limit applies to the area on the device. A hole of side 1.2 covers 1.32² = 1.74 and is
// ignored, so the square stays whole; one of 1.35 covers 1.485² = 2.21 and is cut. An island of
// side 1 covers 1.21 and is left empty, although the hole around it is still cut.
TEST(LayerRendererFills, DegenerateRingsAndTinyHolesAndIslands)
{
    struct Case {
        const char* what;
        double holeSide;   // side of a hole in a 40 × 40 square (0: none)
        double islandSide; // side of a painted island inside the hole (0: none)
        double zoom;
        double area;       // filled model area expected
    };
    // At zoom 1.1 a hole or island of side s covers (1.1 s)² square pixels; under 2 it is left out.
    const Case cases[] = {
        {"plain square", 0, 0, 1.1, 1600},
        {"hole cut", 10, 0, 1.1, 1600 - 100},
        {"tiny hole not cut", 1.2, 0, 1.1, 1600},
        {"hole of 2.2 px² is cut", 1.35, 0, 1.1, 1600 - 1.35 * 1.35},
        {"island filled", 10, 4, 1.1, 1600 - 100 + 16},
        {"tiny island not filled", 10, 1.0, 1.1, 1600 - 100},
    };
    for (const Case& c : cases) {
        Fixture f;
        Place(f.ops, 400, 400, c.zoom);
        GR_Layer* layer = AddLayer(f.drawing);
        AddRing(layer, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
        // Hole and island are both centred on (20, 20), so the point (2, 2) used for painting lies
        // in the outer ring in all these cases. The hole itself is left unpainted.
        const double h0 = 20 - c.holeSide / 2, h1 = 20 + c.holeSide / 2;
        if (c.holeSide > 0)
            AddRing(layer, {{h0, h0}, {h1, h0}, {h1, h1}, {h0, h1}});
        const double i0 = 20 - c.islandSide / 2, i1 = 20 + c.islandSide / 2;
        if (c.islandSide > 0)
            AddRing(layer, {{i0, i0}, {i1, i0}, {i1, i1}, {i0, i1}});
        FaceAt(layer, GR_Point2d(2, 2))->SetContourColor(GR_Color::CreateWith(f.red->GetColorId()));
        if (c.islandSide > 0)
            FaceAt(layer, GR_Point2d(20, 20))->SetContourColor(GR_Color::CreateWith(f.green->GetColorId()));
        const ListView v = Read(*f.Build(layer));
        double area = 0;
        for (const FlatObject& o : v.objects)
            for (const Triangle& t : o.triangles)
                area += t.Area();
        EXPECT_NEAR(area, c.area, 1e-2) << c.what;
    }

    // A ring of two straight strokes between the same two points holds only
    // two flattened points: nothing is filled.
    Fixture f;
    GR_Layer* layer = AddLayer(f.drawing);
    AddStroke(layer, Polyline({{0, 0}, {40, 0}}), GR_LineStyle());
    AddStroke(layer, Polyline({{40, 0}, {0, 0}}), GR_LineStyle());
    // These contours enclose no area, so no inner point could find them through FaceAt; the loop
    // paints them directly.
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
        (*it)->SetContourColor(GR_Color::CreateWith(f.red->GetColorId()));
    const ListView v = Read(*f.Build(layer));
    for (const FlatObject& o : v.objects)
        EXPECT_TRUE(o.triangles.empty());
}

// On a canvas that takes paths, the rings of a fill are recorded as sub-paths and left to the
// canvas to fill, instead of being cut into triangles.
TEST(LayerRendererFills, PathCanvasesRecordRingsAsSubPaths)
{
    Fixture f;
    PathTraceCanvas paths;
    Attach(f.ops, &paths);
    GR_Layer* layer = AddLayer(f.drawing);
    AddRing(layer, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    AddRing(layer, {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    FaceAt(layer, GR_Point2d(2, 2))->SetContourColor(GR_Color::CreateWith(f.red->GetColorId()));
    AddStroke(layer, Polyline({{0, 60}, {50, 60}}),
              GR_LineStyle(GR_LineStyle::ThickLine, f.green->GetColorId(), 3, true));
    const ListView v = Read(*f.Build(layer));
    ASSERT_EQ(v.objects.size(), 2u);
    EXPECT_EQ(v.objects[0].paths.size(), 2u) << "outer ring and hole";
    // The square has four points in its sub-path: the closing point is not repeated.
    EXPECT_EQ(v.objects[0].paths[0].size(), 4u);
    EXPECT_TRUE(v.objects[0].triangles.empty());
    EXPECT_EQ(Count(v.tags, 40), 1u) << "one fill";
    EXPECT_EQ(Count(v.tags, 41), 1u) << "one stroke";
    EXPECT_EQ(v.objects[1].flags, 3u);
    EXPECT_EQ(v.objects[1].id, 2u);
    // The path canvas is declared after the fixture and dies first, so the context is moved back
    // to the fixture's own canvas before that happens.
    Attach(f.ops, &f.canvas);
}

} // namespace
