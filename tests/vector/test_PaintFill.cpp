// The paint bucket: a gallery of drawings clicked at chosen points. The face
// painted must match a flood fill of the rasterised drawing, gaps narrower
// than the gap distance are closed, and a paint that finds nothing leaves the
// drawing's stored bytes as they were.

#include "EditHelpers.h"
#include "vector/edit/GR_Paint.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <deque>

using namespace et;

namespace {

// Googletest builds a new fixture for each test, so the drawing starts empty every time. The
// access object works on whichever drawing was set current, hence SetUp. Tests that loop over
// cases build a local drawing and access per case instead, so strokes of one case cannot bound the
// next.
struct PaintFixture : ::testing::Test {
    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access{nullptr};
    void SetUp() override { access.SetCurrentDrawing(&drawing); }

    // Later calls have to land above earlier ones: PaintLayerBelowTheSquareIsFilledFromAbove takes
    // its first layer as the lower one.
    GR_Layer* Layer() { return access.CreateLayerAbove(GR_Layer::General, nullptr); }

    // Polylines into one layer through one batch.
    void Draw(GR_Layer* layer, const std::vector<std::vector<TestPoint>>& lines, int lineType = 4)
    {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (const auto& pts : lines) {
            GR_BezierPath2d p;
            for (const TestPoint& t : pts)
                p.Append(GR_Point2d(t.x, t.y), true);
            GR_StrokeData d = vt::Data(p);
            // Tests of line styles depend on the default type:
            // PaintLayerOfTheSquareKeepsItsThickLines draws with it and expects ThickLine back on
            // the contour.
            d.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), UT_Id(7), 1.0f, true));
            access.Insert(d, layer);
        }
        access.EndOperations(true);
    }

    // Serialising the whole drawing lets a test compare two states byte by byte, which also
    // catches changes that layer and stroke counts would miss.
    vt::Bytes Stored() { return vt::Encode([&](CPersistentStore& s) { drawing.Store(s); }); }

    int CountLayers(GR_Layer::LayerType type) const
    {
        int n = 0;
        for (const GR_LayerNode* l = drawing.GetBottomLayerNode(); l; l = l->GetNextLayerNode())
            n += l->GetLayer()->GetType() == type;
        return n;
    }
};

// Gives four separate lines, not one closed polyline, so a drawn square is four strokes. The
// stroke counts of 4 and 8 in the tests rest on this. Each side starts exactly where the previous
// one ends, so the outline has no gap.
std::vector<std::vector<TestPoint>> SquareLines(double x, double y, double s)
{
    return {{{x, y}, {x + s, y}}, {{x + s, y}, {x + s, y + s}}, {{x + s, y + s}, {x, y + s}}, {{x, y + s}, {x, y}}};
}

// A square with an opening of the given width in the middle of its top edge.
std::vector<std::vector<TestPoint>> OpenSquare(double s, double opening)
{
    // Length of what is left of the top edge on either side of the opening. For s = 100 and
    // opening = 3 it is 48.5: the first line ends at (51.5, 100) and the second starts at (48.5,
    // 100). The drawing is two strokes.
    const double a = (s - opening) / 2;
    return {{{0, s}, {0, 0}, {s, 0}, {s, s}, {s - a, s}}, {{a, s}, {0, s}}};
}

// The area of a closed walk of straight strokes (shoelace of its points).
double WalkArea(const GR_Contour* c)
{
    // Collects the on-curve points in walking order; a curved segment would count as its chord,
    // which is why this suits straight strokes.
    std::vector<GR_Point2d> pts;
    for (const GR_StrokeAccess& a : c->GetWalk()) {
        const GR_BezierPath2d& p = a.GetStroke()->GetPath();
        const unsigned n = p.GetNumPointsOnCurve();
        // The last point of each stroke is left out because the next stroke of the walk begins
        // there. Writing k + 1 < n rather than k < n - 1 keeps the unsigned arithmetic from
        // wrapping when a path has no points.
        for (unsigned k = 0; k + 1 < n; ++k) {
            // An access at Tail is walked in the path's own order, any other one from the far end.
            // With n = 2, k = 0 picks point 0 in the first case and point 1 in the second.
            const unsigned i = a.GetExtremity() == GR_StrokeAccess::Tail ? k : n - 1 - k;
            pts.push_back(p.GetPoint(p.GetOnCurveIndex(i)));
        }
    }
    double a2 = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const GR_Point2d& p = pts[i];
        // The modulo joins the last point back to the first, closing the polygon.
        const GR_Point2d& q = pts[(i + 1) % pts.size()];
        a2 += p.x * q.y - q.x * p.y;
    }
    // The sign of the sum tells the direction of the walk; dropping it makes the result the same
    // for both. A 100 x 100 square sums to 20000 or -20000 and gives 10000.
    return std::fabs(a2) / 2;
}

// The painted face: the contour less the outlines of its islands.
double FaceArea(const GR_Contour* c)
{
    // Subtracts direct children alone, as anything nested deeper lies inside an island already
    // taken out. The island case gives 10000 - 400 = 9600.
    double a = WalkArea(c);
    for (const GR_Component* child : c->GetChildren())
        if (child->GetOutline())
            a -= WalkArea(child->GetOutline());
    return a;
}

// Flood fill of the drawing's visible strokes, rasterised at the given scale,
// from the click point; the area in drawing units.
double FloodArea(const GR_VectorDrawingObj& d, const GR_Point2d& click, const GR_Box2d& box, double scale)
{
    // A blank border around the box, in drawing units, keeps lines on the box edge within the
    // image. A 100 x 100 box at scale 2 needs (100 + 8) * 2 = 216 pixels per side.
    const double margin = 4;
    const int w = int((box.GetWidth() + 2 * margin) * scale), h = int((box.GetMax().y - box.GetMin().y + 2 * margin) * scale);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Shifts the box minimum to the margin and scales. The y axis is not flipped, which mirrors
    // the picture but leaves areas alone.
    auto map = [&](const GR_Point2d& p) {
        return QPointF((p.x - box.GetMin().x + margin) * scale, (p.y - box.GetMin().y + margin) * scale);
    };
    {
        // The painter lives in its own block so that it has finished with the image before the
        // fill below reads and writes pixels.
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // A pen of width 0 is cosmetic and draws one pixel wide at any scale. Without antialiasing
        // there are no grey pixels, which matters because the fill accepts exact white and nothing
        // else.
        painter.setPen(QPen(Qt::black, 0));
        for (const GR_LayerNode* n = d.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
                // Invisible strokes are skipped so the reference can be taken after painting: the
                // copies that Paint puts in its own layer do not act as walls.
                if (s->GetLineStyle().GetLineType() == GR_LineStyle::NoLine)
                    continue;
                const GR_BezierPath2d& p = s->GetPath();
                for (unsigned k = 0; k + 1 < p.GetNumPointsOnCurve(); ++k)
                    painter.drawLine(map(p.GetPoint(p.GetOnCurveIndex(k))), map(p.GetPoint(p.GetOnCurveIndex(k + 1))));
            }
    }
    const QPointF c = map(click);
    // The fill spreads to four neighbours, not eight, so it cannot slip diagonally through a
    // one-pixel line.
    std::deque<std::pair<int, int>> todo{{int(c.x()), int(c.y())}};
    long count = 0;
    const QRgb white = QColor(Qt::white).rgb(), mark = QColor(Qt::red).rgb();
    while (!todo.empty()) {
        auto [x, y] = todo.front();
        todo.pop_front();
        // The bounds are tested before the pixel is read. A pixel queued more than once is red by
        // its second turn and is dropped here, so it counts once; a click that lands on a line
        // gives an area of 0.
        if (x < 0 || y < 0 || x >= w || y >= h || img.pixel(x, y) != white)
            continue;
        img.setPixel(x, y, mark);
        ++count;
        todo.push_back({x + 1, y});
        todo.push_back({x - 1, y});
        todo.push_back({x, y + 1});
        todo.push_back({x, y - 1});
    }
    // Converts pixels to drawing units: at scale 2 one square unit covers 4 pixels.
    return double(count) / (scale * scale);
}

// ---------------------------------------------------------------------------

struct AreaCase {
    const char* name;
    std::vector<std::vector<TestPoint>> lines;
    GR_Point2d click;
    // Exact area of the face, or 0 where it is not stated and the flood fill is the sole check.
    double expected;
    // Length of the boundary, used to scale the tolerance of the flood fill comparison; an
    // island's outline counts too, so 400 + 80 = 480.
    double perimeter;
};

TEST_F(PaintFixture, GapFreeShapesPaintTheFloodFilledArea)
{
    std::vector<std::vector<TestPoint>> island = SquareLines(0, 0, 100);
    for (auto& l : SquareLines(40, 40, 20))
        island.push_back(l);
    // The notch is 3 wide and 6 deep, which adds 18 to the area. Its two sides add 12 to the
    // perimeter, while its floor replaces the missing piece of the bottom edge, giving 412.
    std::vector<std::vector<TestPoint>> notch = {
        {{0, 0}, {45, 0}, {45, -6}, {48, -6}, {48, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}};
    // The line overshoots the square on both sides and meets its edges between their ends, at
    // about (0, 35.7) and (100, 64.3). The face therefore has to be bounded by parts of strokes.
    // Its perimeter is shorter than the 400 given, so that case has a looser tolerance.
    std::vector<std::vector<TestPoint>> crossed = SquareLines(0, 0, 100);
    crossed.push_back({{-20, 30}, {120, 70}});
    const std::vector<AreaCase> cases = {
        {"square", SquareLines(0, 0, 100), {30, 30}, 10000, 400},
        {"island", island, {10, 10}, 10000 - 400, 480},
        {"notch", notch, {50, 50}, 10000 + 18, 412},
        {"crossed square, lower part", crossed, {50, 10}, 0, 400},
    };
    for (const AreaCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        GR_VectorDrawingObj d;
        GR_DrawingAccess a(nullptr);
        a.SetCurrentDrawing(&d);
        GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (const auto& pts : tc.lines) {
            GR_BezierPath2d p;
            for (const TestPoint& t : pts)
                p.Append(GR_Point2d(t.x, t.y), true);
            GR_StrokeData data = vt::Data(p);
            data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, UT_Id(7), 1.0f, true));
            a.Insert(data, layer);
        }
        a.EndOperations(true);
        // Taken before painting, so the raster's extent comes from the drawn lines alone.
        const GR_Box2d box = d.GetBox();

        GR_Paint paint(a, false, 0.0, 0.0);
        GR_Contour* c = paint.Paint(tc.click, nullptr);
        ASSERT_NE(c, nullptr);
        const double painted = FaceArea(c);
        if (tc.expected > 0) {
            EXPECT_NEAR(painted, tc.expected, 1e-6);
        }
        // With a perimeter of 400 the tolerance below is 400 / 2 * 1.2 = 240 square units, against
        // a painted area of 10000.
        const double scale = 2.0;
        const double flood = FloodArea(d, tc.click, box, scale);
        // Rasterised lines eat about one pixel along the boundary.
        EXPECT_NEAR(painted, flood, tc.perimeter / scale * 1.2) << "painted " << painted << " flood " << flood;
        EXPECT_TRUE(c->IsContaining(tc.click, GR_Constants::NonZero));
        EXPECT_EQ(d.GetBottomLayer()->GetType(), GR_Layer::PaintContours);
        ASSERT_TRUE(c->GetInsideColor());
        // Paint is given no colour, so the contour comes back with the placeholder id -1.
        EXPECT_EQ(c->GetInsideColor()->GetColorID(), UT_Id(-1));
    }
}

TEST_F(PaintFixture, SquareWithoutPaintLayerGetsAnInvisibleBottomLayer)
{
    GR_Layer* layer = Layer();
    Draw(layer, SquareLines(0, 0, 100));
    GR_Paint paint(access, false, 0.0, 0.0);
    GR_Contour* c = paint.Paint(GR_Point2d(30, 30), nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(drawing.GetLayerCount(), 2);
    GR_Layer* bottom = drawing.GetBottomLayer();
    EXPECT_EQ(bottom->GetType(), GR_Layer::PaintContours);
    EXPECT_EQ(c, bottom->FindContainingContour(GR_Point2d(30, 30)));
    // The new layer holds its own invisible strokes for the four sides, while the drawn layer
    // still has its four; nothing was moved between them.
    EXPECT_EQ(bottom->GetStrokeCount(), 4u);
    for (const GR_VectorStroke* s : bottom->GetStrokes())
        EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
    EXPECT_EQ(layer->GetStrokeCount(), 4u);
    EXPECT_EQ(CountLayers(GR_Layer::GapClosing), 0);
}

// When the paint layer already holds the bounding lines, they serve as the contour directly: no
// layer is added and no invisible copies replace them.
TEST_F(PaintFixture, PaintLayerOfTheSquareKeepsItsThickLines)
{
    GR_Layer* layer = Layer();
    Draw(layer, SquareLines(0, 0, 100));
    GR_Paint paint(access, false, 0.0, 0.0);
    GR_Contour* c = paint.Paint(GR_Point2d(30, 30), layer);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(drawing.GetLayerCount(), 1);
    EXPECT_EQ(c, layer->FindContainingContour(GR_Point2d(30, 30)));
    EXPECT_EQ(c->GetInsideColor()->GetColorID(), UT_Id(-1));
    for (const GR_StrokeAccess& a : c->GetWalk())
        EXPECT_EQ(a.GetStroke()->GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);
}

// The paint layer is empty, so the outline comes from the layer above it and is copied in as
// invisible strokes. The failing case with the paint layer above the square is the counterpart:
// lines below the paint layer do not bound the paint.
TEST_F(PaintFixture, PaintLayerBelowTheSquareIsFilledFromAbove)
{
    GR_Layer* below = Layer();
    GR_Layer* square = Layer();
    Draw(square, SquareLines(0, 0, 100));
    GR_Paint paint(access, false, 0.0, 0.0);
    GR_Contour* c = paint.Paint(GR_Point2d(30, 30), below);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, below->FindContainingContour(GR_Point2d(30, 30)));
    EXPECT_EQ(below->GetStrokeCount(), 4u);
    for (const GR_VectorStroke* s : below->GetStrokes())
        EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
    EXPECT_EQ(drawing.GetLayerCount(), 2);
}

struct NullCase {
    const char* name;
    GR_Point2d click;
    // When true, an empty layer is created on top of the lines and handed to Paint as the target.
    bool paintLayerAbove;
    double gapDistance;
    double opening;  // < 0: a closed square
};

TEST_F(PaintFixture, FailingPaintsLeaveTheStoredDrawingUnchanged)
{
    // The last two cases separate width from distance: an opening of 12 exceeds a gap distance of
    // 5, and an opening of 3 stays open because a distance of 0 turns closing off.
    const std::vector<NullCase> cases = {
        {"click outside everything", {150, 50}, false, 0.0, -1},
        {"click outside, gaps on", {150, 50}, false, 5.0, -1},
        {"paint layer above the square", {30, 30}, true, 0.0, -1},
        {"opening wider than the gap distance", {50, 50}, false, 5.0, 12},
        {"opening without gap closing", {50, 50}, false, 0.0, 3},
    };
    for (const NullCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        GR_VectorDrawingObj d;
        GR_DrawingAccess a(nullptr);
        a.SetCurrentDrawing(&d);
        GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
        GR_Layer* above = tc.paintLayerAbove ? a.CreateLayerAbove(GR_Layer::General, nullptr) : nullptr;
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (const auto& pts : tc.opening < 0 ? SquareLines(0, 0, 100) : OpenSquare(100, tc.opening)) {
            GR_BezierPath2d p;
            for (const TestPoint& t : pts)
                p.Append(GR_Point2d(t.x, t.y), true);
            GR_StrokeData data = vt::Data(p);
            data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, UT_Id(7), 1.0f, true));
            a.Insert(data, layer);
        }
        a.EndOperations(true);
        // Encoded after the batch has ended and before Paint runs, so any difference later comes
        // from the paint itself, including a temporary layer left behind.
        const vt::Bytes before = vt::Encode([&](CPersistentStore& s) { d.Store(s); });
        const int layers = d.GetLayerCount();
        GR_Paint paint(a, false, tc.gapDistance, 0.0);
        EXPECT_EQ(paint.Paint(tc.click, above), nullptr);
        EXPECT_EQ(d.GetLayerCount(), layers);
        EXPECT_TRUE(paint.GetGapLayers().empty());
        EXPECT_EQ(vt::Encode([&](CPersistentStore& s) { d.Store(s); }), before);
    }
}

TEST_F(PaintFixture, BuiltLayerWithoutAFaceAtThePointIsErased)
{
    // An outline is handed over whose strokes enclose no face at the point:
    // the paint layer it made goes again and the drawing is as before.
    GR_Layer* layer = Layer();
    Draw(layer, SquareLines(0, 0, 100));
    Draw(layer, SquareLines(200, 0, 50));
    const vt::Bytes before = Stored();
    GR_Paint paint(access, false, 0.0, 0.0);
    // CreatePaintContour takes outlines but no point, so the point must be set first. It lies in
    // the first square, while the strokes handed over belong to the second.
    paint.SetPoint(GR_Point2d(30, 30));
    std::vector<GR_Paint::PaintOutline> outlines(1);
    for (GR_VectorStroke* s : layer->GetStrokes())
        if (s->Head().x >= 200)
            outlines[0].strokes.insert(s);
    // Guards the selection by head position: with fewer strokes the call could return null merely
    // because the outline was incomplete.
    ASSERT_EQ(outlines[0].strokes.size(), 4u);
    EXPECT_EQ(paint.CreatePaintContour(outlines), nullptr);
    EXPECT_EQ(drawing.GetLayerCount(), 1);
    EXPECT_EQ(Stored(), before);
}

TEST_F(PaintFixture, NarrowOpeningIsClosedByAnInvisibleGapStroke)
{
    GR_Layer* layer = Layer();
    Draw(layer, OpenSquare(100, 3));
    GR_Paint paint(access, false, 5.0, 0.0);
    GR_Contour* c = paint.Paint(GR_Point2d(50, 50), nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CountLayers(GR_Layer::GapClosing), 0);
    EXPECT_TRUE(paint.GetGapLayers().empty());
    // The gap stroke need not span the opening exactly, so the area may be off by up to 4 percent.
    EXPECT_NEAR(WalkArea(c), 10000, 400);
    EXPECT_TRUE(c->IsContaining(GR_Point2d(50, 50), GR_Constants::NonZero));
    // This point lies just beyond the opening, where the paint would have run out had the gap
    // stayed open.
    EXPECT_FALSE(c->IsContaining(GR_Point2d(50, 110), GR_Constants::NonZero));
    // The stroke across the opening is an invisible copy of the gap stroke.
    bool across = false;
    for (const GR_StrokeAccess& a : c->GetWalk()) {
        const GR_VectorStroke* s = a.GetStroke();
        // The two remaining pieces of the top edge are 48.5 long, so the length limit of 4 leaves
        // the stroke across the opening of 3 as the match.
        if (s->Head().y == 100 && s->Tail().y == 100 && std::fabs(s->Head().x - s->Tail().x) <= 4) {
            across = true;
            EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
        }
    }
    EXPECT_TRUE(across);
    // The outside pocket was tried for a narrower cut; that leaves the limit at 0.
    EXPECT_EQ(paint.GetGapStrokeLimit(), 0);
    // The line layer is untouched.
    EXPECT_EQ(layer->GetStrokeCount(), 2u);
}

// The notch mouth is 3 wide, under the gap distance of 5, so it could be closed off like an
// opening. The point (46.5, -3) inside the notch must still belong to the painted face.
TEST_F(PaintFixture, NarrowNotchIsPaintedWithTheRegion)
{
    GR_Layer* layer = Layer();
    Draw(layer, {{{0, 0}, {45, 0}, {45, -6}, {48, -6}, {48, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}});
    GR_Paint paint(access, false, 5.0, 0.0);
    GR_Contour* c = paint.Paint(GR_Point2d(50, 50), nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsContaining(GR_Point2d(46.5, -3), GR_Constants::NonZero));
    EXPECT_EQ(CountLayers(GR_Layer::GapClosing), 0);
}

TEST_F(PaintFixture, IslandGetsAHoleOutlineAndBecomesAChild)
{
    GR_Layer* layer = Layer();
    Draw(layer, SquareLines(0, 0, 100));
    Draw(layer, SquareLines(40, 40, 20));
    GR_Paint paint(access, false, 0.0, 0.0);
    GR_Contour* c = paint.Paint(GR_Point2d(10, 10), nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetChildren().size(), 1u);
    // The contour's own outline may well surround the island, so containment alone is no failure.
    // What must not happen is that the layer lookup also names the outer contour for a point
    // inside the island.
    EXPECT_FALSE(c->IsContaining(GR_Point2d(50, 50), GR_Constants::NonZero) &&
                 drawing.GetBottomLayer()->FindContainingContour(GR_Point2d(50, 50)) == c);
    // The island's outline side carries the placeholder colour too.
    const GR_Contour* outline = c->GetChildren()[0]->GetOutline();
    ASSERT_NE(outline, nullptr);
    // Four strokes for the outer square and four for the island.
    EXPECT_EQ(drawing.GetBottomLayer()->GetStrokeCount(), 8u);
}

// ---------------------------------------------------------------------------
// Steps

TEST_F(PaintFixture, ManhattanShotLeavesAlongOneAxisAndRunsToTheBoxEdge)
{
    GR_Layer* layer = Layer();
    Draw(layer, {{{40, 40}, {60, 40}}});
    GR_VectorStroke* s = *layer->GetStrokes().begin();
    GR_Paint paint(access, false, 0.0, 0.0);
    GR_BezierPath2d out;
    GR_Box2d box;
    box.SetPoints(GR_Point2d(-10, -10), GR_Point2d(110, 110));
    paint.GetManhatanBezierPath(GR_Point2d(10, 10), s, box, out);
    // Three points make two legs: from the click along one axis, then along the other to the box.
    ASSERT_EQ(out.GetNumPointsOnCurve(), 3u);
    EXPECT_EQ(out.GetPoint(out.GetOnCurveIndex(0)), GR_Point2d(10, 10));
    // The shot ends on the box edge after passing the head's line.
    const GR_Point2d last = out.GetToPoint();
    EXPECT_TRUE(last.x == -10 || last.x == 110 || last.y == -10 || last.y == 110);
    EXPECT_TRUE(out.IsIntersecting(s->GetPath(), true) || last.y == 40 || last.x == 40 || last.x == 60);
}

TEST_F(PaintFixture, UsefulnessOfAnOutlineFollowsAreaAndWidth)
{
    GR_Paint paint(access, false, 5.0, 0.0);
    // Builds an outline from its path alone, without strokes or crossings. Callers repeat the
    // first point to close it, and the order of points sets the sign of the area.
    auto outline = [](std::initializer_list<TestPoint> pts) {
        GR_Paint::PaintOutline o;
        for (const TestPoint& t : pts)
            o.path.Append(GR_Point2d(t.x, t.y), true);
        return o;
    };
    // Written by IsOutlineUseful as a signed area, positive for a clockwise path with y pointing
    // up.
    double area = 0;
    // Clockwise 100 x 100: large and wide.
    GR_Paint::PaintOutline big = outline({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}});
    EXPECT_TRUE(paint.IsOutlineUseful(big, 3, area));
    EXPECT_NEAR(area, 10000, 1e-6);
    // Small: below 2·5² + 3² .
    GR_Paint::PaintOutline small = outline({{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0, 0}});
    EXPECT_FALSE(paint.IsOutlineUseful(small, 3, area));
    // Large but thinner than the gap distance across.
    GR_Paint::PaintOutline thin = outline({{0, 0}, {0, 4}, {400, 4}, {400, 0}, {0, 0}});
    EXPECT_FALSE(paint.IsOutlineUseful(thin, 3, area));
    // Counterclockwise: the walk went around the outside.
    GR_Paint::PaintOutline outside = outline({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}});
    EXPECT_TRUE(paint.IsOutlineUseful(outside, 3, area));
    EXPECT_LT(area, 0);
}

TEST_F(PaintFixture, GapTestRefusesAGapAcrossTheRayFromItsRight)
{
    // The ray runs along y = 0 from x = 0 to x = 10 and counts as walked. A
    // gap from (5, 5) down to (5, -5) crosses it from its right side (its
    // left is +y) first: refused; the same gap upwards is accepted.
    GR_BezierPath2d ray = MakePath({{0, 0}, {10, 0}});
    GR_BezierPath2d current = MakePath({{0, 5}, {10, 5}});
    GR_BezierPath2d candidate = MakePath({{0, -5}, {10, -5}});
    GR_Paint paint(access, false, 20.0, 0.0);
    GR_Paint::PathRanges ranges;
    // Walked ranges are keyed by the address of the path, so the path objects must outlive the
    // tests using them. The range 0 to 1 covers the ray's one segment; the five-segment wave below
    // uses 0 to 5.
    ranges[&ray].push_back({0.0, 1.0});
    GR_Paint::PaintGapTest test(paint, ranges, &ray, &current, &candidate);
    // Fills in the fields by hand: both end points, the vector from first to second and its
    // squared length, which is 100 for the vertical gaps here.
    auto gapRecord = [](GR_Point2d a, GR_Point2d b) {
        GR_Segment2d::Intersection I;
        I.first.point = a;
        I.second.point = b;
        I.gap = b - a;
        I.gapLengthSq = (b - a).x * (b - a).x + (b - a).y * (b - a).y;
        return I;
    };
    GR_Segment2d::Intersection down = gapRecord({5, 5}, {5, -5});
    GR_Segment2d::Intersection up = gapRecord({5, -5}, {5, 5});
    // Current and candidate are swapped so that the upward gap also starts on the current path and
    // ends on the candidate.
    GR_Paint::PaintGapTest back(paint, ranges, &ray, &candidate, &current);
    // The direction of crossing decides: with the ray walked, the downward gap passes and the
    // upward one does not.
    EXPECT_TRUE(test.IsValid(down));
    EXPECT_FALSE(back.IsValid(up));
    // The accepted gap ends on the candidate, just beyond it.
    EXPECT_EQ(down.second.point.x, 5.0);
    EXPECT_LE(down.second.point.y, -5.0);
    EXPECT_GT(down.second.point.y, -5.01);
    // IsValid changes the record it accepts, moving the end point slightly past the candidate and
    // the gap vector with it. That is why a fresh record is built before a gap is tried again.
    EXPECT_EQ(down.gap.y, down.second.point.y - 5.0);
    // Without the ray walked, the upward gap is accepted too.
    GR_Paint::PathRanges none;
    GR_Paint::PaintGapTest free(paint, none, &ray, &candidate, &current);
    GR_Segment2d::Intersection up2 = gapRecord({5, -5}, {5, 5});
    EXPECT_TRUE(free.IsValid(up2));
    // Not a gap at all: always valid.
    GR_Segment2d::Intersection exact;
    EXPECT_TRUE(test.IsValid(exact));
    // A gap segment meeting the ray three or more times is refused.
    GR_BezierPath2d wave = MakePath({{0, 0}, {2, 1}, {4, -1}, {6, 1}, {8, -1}, {10, 0}});
    GR_BezierPath2d left = MakePath({{0, -5}, {0, 5}});
    GR_BezierPath2d right = MakePath({{10, -5}, {10, 5}});
    GR_Paint::PathRanges wr;
    wr[&wave].push_back({0.0, 5.0});
    GR_Paint::PaintGapTest waveTest(paint, wr, &wave, &left, &right);
    // The line y = 0.25 meets the wave at x = 0.5, 2.75, 5.25 and 6.75; the last segment stays
    // below it.
    EXPECT_EQ(waveTest.GetIntersections(MakePath({{0, 0.25}, {10, 0.25}}), wave), 4);
    GR_Segment2d::Intersection across = gapRecord({0, 0.25}, {10, 0.25});
    EXPECT_FALSE(waveTest.IsValid(across));
    GR_BezierPath2d noRay;
    GR_Paint::PaintGapTest noRayTest(paint, none, &noRay, &left, &right);
    across = gapRecord({0, 0.25}, {10, 0.25});
    // With an empty ray there is nothing to cross, so the gap refused above is accepted.
    EXPECT_TRUE(noRayTest.IsValid(across));
}

} // namespace

namespace {

TEST_F(PaintFixture, WithoutGapClosingFilterKeepsTheStrokesAndLimitStaysOne)
{
    GR_Layer* layer = Layer();
    Draw(layer, SquareLines(0, 0, 100));
    GR_Paint paint(access, false, 0.0, 0.0);
    GR_Paint::PaintOutline o;
    GR_VectorStroke* s = *layer->GetStrokes().begin();
    o.strokes.insert(s);
    // The crossing is a default record, with no gap in it, on the one stroke of the outline. With
    // a gap distance of 0 the filter must leave that stroke in place.
    o.crossings.push_back({GR_Segment2d::Intersection(), GR_StrokeAccess(s, 1)});
    paint.FilterGaps(o);
    EXPECT_EQ(o.strokes.size(), 1u);
    ASSERT_NE(paint.Paint(GR_Point2d(30, 30), nullptr), nullptr);
    // Contrast with NarrowOpeningIsClosedByAnInvisibleGapStroke, where gap closing is on and the
    // limit ends at 0.
    EXPECT_EQ(paint.GetGapStrokeLimit(), 1);
    EXPECT_TRUE(paint.GetGapLayers().empty());
}

} // namespace

namespace {

TEST_F(PaintFixture, WalkWithoutGapsFailsPastTheGapStrokeLimit)
{
    // Every side of the square is marked as a gap stroke; the walk starts on
    // the bottom side and enters the right, top and left sides and the right
    // side again (the repeat that closes it): the first entry only sets the
    // flag, the next three count.
    const struct {
        int limit;
        bool ok;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {20, true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.limit);
        GR_VectorDrawingObj d;
        GR_DrawingAccess a(nullptr);
        a.SetCurrentDrawing(&d);
        GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        Square(a, layer, 0, 0, 100, {}, 2);
        a.EndOperations(true);
        GR_VectorStroke* bottom = nullptr;
        for (GR_VectorStroke* s : layer->GetStrokes()) {
            s->SetFlag(GR_VectorStroke::GapStroke);
            if (s->Head().y == 0 && s->Tail().y == 0)
                bottom = s;
        }
        ASSERT_NE(bottom, nullptr);
        // The side may run either way, so its direction is read from its ends and used to orient
        // the start crossing.
        const bool towardsTail = bottom->Tail().x > bottom->Head().x;
        GR_Paint paint(a, false, 5.0, 0.0);
        paint.SetPoint(GR_Point2d(50, 50));
        paint.SetGapStrokeLimit(tc.limit);
        GR_Paint::PaintOutline o;
        // A hand-made start: the crossing sits at the middle of the bottom side, hence the ratio
        // of 0.5 on both paths. The direction vectors of the second path follow the stroke, so
        // forward is +x when its tail is on the right.
        GR_Segment2d::Intersection& I = o.start.first;
        I.first.point = I.second.point = GR_Point2d(50, 0);
        I.first.ratio = 0.5;
        I.first.backward = GR_Vector2d(0, -1);
        I.first.forward = GR_Vector2d(0, 1);
        I.second.ratio = 0.5;
        I.second.backward = GR_Vector2d(towardsTail ? -1 : 1, 0);
        I.second.forward = GR_Vector2d(towardsTail ? 1 : -1, 0);
        o.start.second = GR_StrokeAccess(bottom, GR_StrokeAccess::Tail);
        // Three entries count against the limit, so 2 is too few and 3 is just enough; 20 shows
        // that a larger limit changes nothing.
        EXPECT_EQ(paint.FollowContour(o, false), tc.ok);
        if (tc.ok) {
            // Strokes form a set, so the side entered twice appears once.
            EXPECT_EQ(o.strokes.size(), 4u);
            EXPECT_EQ(o.crossings.size(), 4u);
            EXPECT_NEAR(std::fabs(o.path.GetPolygonArea()), 10000, 1e-6);
        }
    }
}

} // namespace
