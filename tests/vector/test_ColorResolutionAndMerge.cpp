// Colour resolution at the end of a batch, colour clean-up, connected line
// styles, and layer merges that leave the drawing looking as it did.

#include "EditHelpers.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/edit/GR_Merge.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <map>

using namespace et;

namespace {

// Each test gets a fresh drawing and an access bound to it in SetUp. The drawing is declared
// first, so it is destroyed last and the access never outlives what it points to.
struct ColourFixture : ::testing::Test {
    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access{nullptr};
    void SetUp() override { access.SetCurrentDrawing(&drawing); }
    // Tests that call this twice rely on the later layer lying above the earlier one; the merge
    // test, for one, expects the second layer's colour to win in the overlap.
    GR_Layer* Layer() { return access.CreateLayerAbove(GR_Layer::General, nullptr); }
};

using ColourResolution = ColourFixture;

TEST_F(ColourResolution, FilledFacesKeepTheirColourWhenAStrokeCrossesThem)
{
    GR_Layer* layer = Layer();
    UT_SharedPtr<GR_Color> red = Colour(100);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    Square(access, layer, 0, 0, 10, red);
    access.EndOperations(true);
    EXPECT_EQ(FillIdAt(layer, 5, 5), 100);
    // FillIdAt gives 0 where no face is filled, here well outside the square.
    EXPECT_EQ(FillIdAt(layer, 50, 50), 0);

    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Line({{5, -5}, {5, 15}}, 2), layer);  // no colours of its own
    access.EndOperations(true);
    // The line crosses the bottom edge at (5, 0) and the top edge at (5, 10). Those two edges
    // become four strokes, the two sides stay whole, and the line itself falls into three pieces:
    // 4 + 2 + 3 = 9.
    EXPECT_EQ(layer->GetStrokeCount(), 9u);
    EXPECT_EQ(FillIdAt(layer, 2, 5), 100);
    EXPECT_EQ(FillIdAt(layer, 8, 5), 100);
    // The halves carry the placed object the whole face had: clean-up leaves it.
    UT_SharedPtr<GR_Color> left = FillAt(layer, 2, 5), right = FillAt(layer, 8, 5);
    // Shared pointers compare by object, not by colour id. Both halves must hold the very same
    // object, and it must not be the one passed in, because the first batch already replaced that
    // with a placed colour.
    EXPECT_EQ(left, right);
    EXPECT_NE(left, red);
    EXPECT_TRUE(left->IsMatrixInitialized());
    EXPECT_TRUE(right->IsMatrixInitialized());
    // The unbounded face has no colour: no outer side of the square carries one.
    for (const GR_VectorStroke* s : layer->GetStrokes())
        EXPECT_FALSE(s->GetColor(0) && s->GetColor(1) && s->GetLineStyle().GetLineType() == GR_LineStyle::NoLine);
}

TEST_F(ColourResolution, UpperSourceLayerWinsAndLowerLinesVanish)
{
    GR_Layer* lower = Layer();
    GR_Layer* upper = Layer();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    Square(access, lower, 0, 0, 10, Colour(100));
    Square(access, upper, 5, 5, 10, Colour(101));
    access.EndOperations(true);
    access.Merge();
    ASSERT_EQ(drawing.GetLayerCount(), 1);
    GR_Layer* merged = drawing.GetTopLayer();
    // The squares cover 0..10 and 5..15, so (2, 2) lies only in the lower one, (7, 7) in both, and
    // (12, 12) only in the upper one.
    EXPECT_EQ(FillIdAt(merged, 2, 2), 100);
    EXPECT_EQ(FillIdAt(merged, 7, 7), 101);
    EXPECT_EQ(FillIdAt(merged, 12, 12), 101);
    // The lower square's edges inside the upper square lost their lines and,
    // with blue on both sides, went: the two blue faces are one.
    for (const GR_VectorStroke* s : merged->GetStrokes()) {
        const GR_Point2d mid = s->GetPath().Evaluate(0.5);
        // The comparison is strict so that the upper square's own edges, at 5 and 15, pass. The
        // lower edge piece from (10, 5) to (10, 10) has its middle at (10, 7.5) and would fail if
        // it were still there.
        EXPECT_FALSE(mid.x > 5 && mid.x < 15 && mid.y > 5 && mid.y < 15);
        EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::ThinLine);
    }
    // The lower square keeps its bottom, its left side and the outer halves of its top and right
    // side, which makes 4. The upper square has its top and right side whole and its left and
    // bottom cut in two where the lower edges met them, which makes 6.
    EXPECT_EQ(merged->GetStrokeCount(), 10u);
}

TEST_F(ColourResolution, EraserColourLeavesTheFaceEmpty)
{
    GR_Layer* merged = Layer();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    Square(access, merged, 0, 0, 10, Colour(100));
    access.EndOperations(true);
    // Erasing by drawing: invisible strokes with the eraser colour inside.
    std::vector<GR_StrokeData*> erasers;
    const TestPoint p[5] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
    // The four strokes run counter-clockwise round 5..15 with thickness 0, so they cover the red
    // square's upper right corner and also reach beyond it.
    for (int i = 0; i < 4; ++i)
        erasers.push_back(new GR_StrokeData(Line({p[i], p[i + 1]}, 0, Colour(1))));
    access.Erase(erasers);
    EXPECT_EQ(drawing.GetLayerCount(), 1);
    EXPECT_EQ(FillIdAt(merged, 2, 2), 100);
    EXPECT_EQ(FillIdAt(merged, 7, 7), 0);
    // This point was empty before the erase and must read 0, not 1: the eraser colour may clear a
    // face but must not stay behind as a fill.
    EXPECT_EQ(FillIdAt(merged, 12, 12), 0);
}

TEST_F(ColourResolution, TopColorElementByFillType)
{
    GR_Layer* a = Layer();
    GR_Layer* b = Layer();
    UT_SharedPtr<GR_Color> red = Colour(100), blue = Colour(101), green = Colour(102);
    // Each row fills the tally with (layer, colour, count change) entries and names the expected
    // winner. A lone count of -1 is found under TopologicalFill but not under
    // DominantTopologicalFill, which needs a positive count, and HeuristicFill finds nothing even
    // at +1.
    struct Case {
        GR_DrawingAccess::FillType fill;
        std::vector<std::tuple<GR_Layer*, UT_SharedPtr<GR_Color>, int>> inserts;
        bool found;
        // Null together with found means that only the winning layer is checked. In that row b
        // holds red at 2 and a holds green at 5, and b must still win because it is the upper
        // layer.
        UT_SharedPtr<GR_Color> colour;
    } cases[] = {
        {GR_DrawingAccess::TopologicalFill, {}, false, {}},
        {GR_DrawingAccess::TopologicalFill, {{a, red, -1}}, true, red},
        {GR_DrawingAccess::DominantTopologicalFill, {{a, red, -1}}, false, {}},
        {GR_DrawingAccess::DominantTopologicalFill, {{a, red, 1}}, true, red},
        // The top layer's largest count wins over its later colour.
        {GR_DrawingAccess::DominantTopologicalFill, {{a, green, 5}, {b, red, 3}, {b, blue, 1}}, true, red},
        {GR_DrawingAccess::DominantTopologicalFill, {{b, red, 2}, {b, blue, 2}}, true, blue},
        {GR_DrawingAccess::TopologicalFill, {{b, red, 2}, {a, green, 5}}, true, {}},
        {GR_DrawingAccess::HeuristicFill, {{a, red, 1}}, false, {}},
        // Insert and take back: the element goes.
        {GR_DrawingAccess::TopologicalFill, {{a, red, 1}, {a, red, -1}}, false, {}},
    };
    int i = 0;
    for (const Case& c : cases) {
        access.BeginOperations(c.fill);
        // The tally is emptied first so that no count from the previous row can decide this one.
        access.ClearColorTally();
        for (const auto& [layer, colour, delta] : c.inserts)
            access.InsertColor(layer, colour, delta);
        access.InsertColor(a, UT_SharedPtr<GR_Color>(), 4);  // null colours never enter
        // A zero change must not create an element either. If it did, the first row, which inserts
        // nothing else, would report a find, since TopologicalFill accepts counts that are not
        // positive.
        access.InsertColor(a, blue, 0);
        GR_DrawingAccess::ColorElement top;
        const bool found = access.GetTopColorElement(top);
        EXPECT_EQ(found, c.found) << i;
        if (found && c.colour) {
            EXPECT_EQ(top.color, c.colour) << i;
        }
        if (found && !c.colour) {
            EXPECT_EQ(top.layer, b) << i;
        }
        access.EndOperations(true);
        ++i;
    }
    // Two blue-red ties in one layer under fill 3: the later element wins when positive.
    access.BeginOperations(GR_DrawingAccess::DominantTopologicalFill);
    access.ClearColorTally();
    access.InsertColor(b, red, 2);
    access.InsertColor(b, blue, 2);
    // Green goes in last but into the lower layer, so it must not win: the layer is decided before
    // the order of insertion.
    access.InsertColor(a, green, 1);
    GR_DrawingAccess::ColorElement top;
    ASSERT_TRUE(access.GetTopColorElement(top));
    EXPECT_EQ(top.color, blue);
    access.ClearColorTally();
    access.EndOperations(true);
}

TEST_F(ColourResolution, BestContourColourWeighsStrokeLengths)
{
    UT_SharedPtr<GR_Color> red = Colour(100), blue = Colour(101);
    struct Case {
        double dip;  // how far the red stroke bows downwards
        int winner;
    } cases[] = {{0.0, 101}, {4.0, 100}};
    for (const Case& c : cases) {
        GR_VectorDrawingObj d;
        GR_Layer* layer = vt::AddLayer(d);
        vt::AddStroke(layer, MakePath({{0, 0}, {5, -c.dip}, {10, 0}}), red);
        vt::AddStroke(layer, MakePath({{10, 0}, {5, 3}}), blue);
        vt::AddStroke(layer, MakePath({{5, 3}, {0, 0}}), blue);
        GR_Contour* face = layer->FindContainingContour(GR_Point2d(5, c.dip > 0 ? -0.5 : 1));
        ASSERT_NE(face, nullptr);
        UT_SharedPtr<GR_Color> best = GetBestContourColor(face);
        ASSERT_TRUE(best);
        EXPECT_EQ(best->GetColorID().Value(), c.winner);
    }
    // Without a contour the result is a null colour, which callers can test for.
    EXPECT_FALSE(GetBestContourColor(nullptr));
}

TEST_F(ColourResolution, HeuristicResolutionSwapsWrongSides)
{
    GR_Layer* layer = Layer();
    access.BeginOperations(GR_DrawingAccess::HeuristicFill);
    // The last argument puts the colour on the outer side of the edges. The square added further
    // down leaves it out and starts with its colour inside.
    Square(access, layer, 0, 0, 10, Colour(100), 2, true);
    Square(access, layer, 30, 0, 10, Colour(101), 2, true);
    access.EndOperations(true);
    EXPECT_EQ(FillIdAt(layer, 5, 5), 100);
    EXPECT_EQ(FillIdAt(layer, 35, 5), 101);
    // Every stroke must have been swapped, not just enough of them to make the probe points read
    // correctly: side 0 is the inner side here, and side 1 must end up empty.
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        EXPECT_TRUE(s->GetColor(0));
        EXPECT_FALSE(s->GetColor(1));
    }
    // With colours on the right sides already, nothing swaps.
    GR_Layer* other = Layer();
    access.BeginOperations(GR_DrawingAccess::HeuristicFill);
    Square(access, other, 0, 30, 10, Colour(102));
    access.EndOperations(true);
    EXPECT_EQ(FillIdAt(other, 5, 35), 102);
}

TEST_F(ColourResolution, CleanUpColorsGivesEachFaceOnePlacedObject)
{
    // Strokes are added straight to the layer, outside any batch, so the colours stay unplaced and
    // shared until the explicit clean-up call.
    GR_Layer* layer = vt::AddLayer(drawing);
    UT_SharedPtr<GR_Color> shared = Colour(100);
    for (double x : {0.0, 30.0}) {
        const TestPoint p[5] = {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}, {x, 0}};
        for (int i = 0; i < 4; ++i)
            vt::AddStroke(layer, MakePath({p[i], p[i + 1]}), shared);
    }
    access.CleanUpColors(layer);
    UT_SharedPtr<GR_Color> a = FillAt(layer, 5, 5), b = FillAt(layer, 35, 5);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, shared);
    // Both squares started with one colour object. Each face needs its own copy because a
    // placement matrix belongs to one face; the colour id is what they go on sharing.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetColorID(), shared->GetColorID());
    EXPECT_TRUE(a->IsMatrixInitialized());
    EXPECT_TRUE(GR_DrawingAccess::IsContourColorEqual(layer->FindContainingContour(GR_Point2d(5, 5)), a));

    // Placed and carried whole by each face: left as it is.
    access.CleanUpColors(layer);
    // These checks compare objects, so a clean-up that made equal new copies on each run would
    // fail here.
    EXPECT_EQ(FillAt(layer, 5, 5), a);
    EXPECT_EQ(FillAt(layer, 35, 5), b);

    // A null face colour spreads over the face's accesses.
    GR_Contour* face = layer->FindContainingContour(GR_Point2d(5, 5));
    // Just one of the face's four accesses is emptied. The clean-up must empty the other three to
    // match, and not refill this one from them.
    face->GetFirstAccess().SetInsideColor(UT_SharedPtr<GR_Color>());
    access.CleanUpColors(layer);
    EXPECT_TRUE(GR_DrawingAccess::IsContourColorEqual(layer->FindContainingContour(GR_Point2d(5, 5)),
                                                      UT_SharedPtr<GR_Color>()));
}

TEST_F(ColourResolution, ConnectedLineStyles)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    const GR_LineStyle style(GR_LineStyle::ThinLine, CM_ColorId_t(5), 1.0f, true);
    GR_VectorStroke* s[4];
    const double xs[5] = {0, 10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) {
        s[i] = vt::AddSegment(layer, xs[i], 0, xs[i + 1], 0);
        s[i]->SetLineStyle(style);
    }
    // The last segment differs in line type alone, which is enough to end the run of connected
    // strokes.
    s[3]->SetLineStyle(GR_LineStyle(GR_LineStyle::Hairline, CM_ColorId_t(5), 1.0f, true));
    GR_VectorStroke::StrokeSet found;
    // The walk starts in the middle of the chain, so it has to go both ways to collect s[0] and
    // s[2].
    GR_DrawingAccess::FindConnectedLineStyles(s[1], found);
    EXPECT_EQ(found, (GR_VectorStroke::StrokeSet{s[0], s[1], s[2]}));

    // A cutting-line cut between the second and third stops the walk.
    GR_StrokeData data;
    s[1]->CopyAttributes(data);
    found.clear();
    // GetAttributes gives only const access, so the cast is needed to mark the cut on the stroke
    // itself. The tail of s[1] is the end it shares with s[2].
    const_cast<GR_StrokeData&>(s[1]->GetAttributes()).SetTailCut(true);
    GR_DrawingAccess::FindConnectedLineStyles(s[0], found);
    // The stroke that carries the cut still belongs to the set; what is left out is the one beyond
    // it.
    EXPECT_EQ(found, (GR_VectorStroke::StrokeSet{s[0], s[1]}));
}

// ---- looks: merges change no pixel away from the strokes ----

QColor paletteColour(const UT_SharedPtr<GR_Color>& c)
{
    static const std::map<int64_t, QColor> colours{{100, Qt::red}, {101, Qt::blue}, {102, Qt::green}};
    auto it = colours.find(c->GetColorID().Value());
    // Any id outside the table paints magenta, which none of the looks tests expect, so a stray
    // colour shows up as a difference.
    return it == colours.end() ? QColor(Qt::magenta) : it->second;
}

constexpr double kScale = 4.0;

// The drawing's y axis points up and the image's points down, hence the flip. The visible window
// is -10..60 in both directions, 70 units at 4 pixels each, which is the 280 pixel image that
// render creates. The point (5, 5) lands on pixel (60, 220).
QPointF toImage(const GR_Point2d& p) { return {(p.x + 10) * kScale, (60 - p.y) * kScale}; }

void strokePoints(const GR_VectorStroke* s, bool reverse, QPolygonF& out)
{
    // Curve parameters run from 0 to the number of on-curve points minus one, one unit per
    // segment. Each segment gets 16 steps, so a two-point stroke yields 17 points. The path needs
    // at least two points, because t divides by steps.
    const double last = s->GetPath().GetNumPointsOnCurve() - 1.0;
    const int steps = int(last * 16);
    for (int i = 0; i <= steps; ++i) {
        const double t = last * i / steps;
        out << toImage(s->GetPath().Evaluate(reverse ? last - t : t));
    }
}

// With linesOnly set, the result is a mask: no fills, and every stroke drawn with the given pen,
// even those without a visible line.
QImage render(const GR_VectorDrawingObj& d, bool linesOnly = false, int penWidth = 1)
{
    QImage image(280, 280, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Later nodes paint over earlier ones, and within a layer the fills go down before the lines.
    for (const GR_LayerNode* n = d.LayerBegin(); n; n = n->GetNextLayerNode()) {
        const GR_Layer* layer = n->GetLayer();
        if (!linesOnly) {
            for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
                const GR_Contour* c = *it;
                if (c->IsOutlineContour() || !c->GetInsideColor())
                    continue;
                QPolygonF poly;
                // A stroke entered at its head is sampled backwards, so that consecutive strokes
                // join end to end and the polygon follows the border without jumping.
                for (const GR_StrokeAccess& a : c->GetWalk())
                    strokePoints(a.GetStroke(), a.GetExtremity() == GR_StrokeAccess::Head, poly);
                QPainterPath path;
                path.addPolygon(poly);
                p.fillPath(path, paletteColour(c->GetInsideColor()));
            }
        }
        p.setPen(QPen(Qt::black, penWidth));
        for (const GR_VectorStroke* s : layer->GetStrokes()) {
            // Strokes below ThinLine are left out of the picture but not out of the mask. They can
            // still border a fill, and the antialiased pixels along such a border may change when
            // strokes are cut or removed.
            if (!linesOnly && s->GetLineStyle().GetLineType() < GR_LineStyle::ThinLine)
                continue;
            QPolygonF line;
            strokePoints(s, false, line);
            p.drawPolyline(line);
        }
    }
    return image;
}

// Pixels that differ away from every stroke of either drawing state.
int differences(const QImage& a, const QImage& b, const QImage& maskBefore, const QImage& maskAfter)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // A pixel counts only if it is white in both masks. Both states are needed because an
            // edit may drop strokes that were there before or cut them into new ones.
            if (maskBefore.pixel(x, y) != qRgb(255, 255, 255) || maskAfter.pixel(x, y) != qRgb(255, 255, 255))
                continue;
            const QColor ca = a.pixelColor(x, y), cb = b.pixelColor(x, y);
            // The tolerance is summed over the three channels and absorbs small blending
            // differences. A real change is far larger: red against blue gives 255 + 0 + 255 =
            // 510.
            if (std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) + std::abs(ca.blue() - cb.blue()) > 24)
                ++n;
        }
    return n;
}

// Red covers 0..30, green 10..18 inside it, and blue 20..50 in the upper layer, overlapping red in
// 20..30. The line at y = 40 belongs to the lower layer and passes beneath blue from x = 20 on, so
// a merge has to hide that part. The assertion at the end returns from this helper only, not from
// the calling test.
void buildTwoLayers(GR_DrawingAccess& access, GR_VectorDrawingObj& d)
{
    GR_Layer* lower = access.CreateLayerAbove(GR_Layer::General, nullptr);
    GR_Layer* upper = access.CreateLayerAbove(GR_Layer::General, nullptr);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    Square(access, lower, 0, 0, 30, Colour(100));
    Square(access, lower, 10, 10, 8, Colour(102));  // nested in the red face
    Square(access, upper, 20, 20, 30, Colour(101));
    access.Insert(Line({{-5, 40}, {45, 40}}, 2), lower);
    access.EndOperations(true);
    ASSERT_EQ(d.GetLayerCount(), 2);
}

template <class Edit>
void expectSameLooks(GR_VectorDrawingObj& d, Edit edit, int expectedLayers)
{
    const QImage before = render(d);
    const QImage maskBefore = render(d, true, 5);
    // This pixel is the drawing point (0, 5) on the red square's left edge. White is the largest
    // QRgb value, so any other colour compares as less.
    ASSERT_LT(before.pixel(10 * 4, 55 * 4), qRgb(255, 255, 255));  // something is drawn
    edit();
    EXPECT_EQ(d.GetLayerCount(), expectedLayers);
    const QImage after = render(d);
    const QImage maskAfter = render(d, true, 5);
    EXPECT_EQ(differences(before, after, maskBefore, maskAfter), 0);
    // Comparing the two images proves only that nothing changed. These three points also fix what
    // must be seen: red alone, green nested in red, and blue on top in the overlap.
    EXPECT_EQ(after.pixelColor(int(toImage({5, 5}).x()), int(toImage({5, 5}).y())), QColor(Qt::red));
    EXPECT_EQ(after.pixelColor(int(toImage({14, 14}).x()), int(toImage({14, 14}).y())), QColor(Qt::green));
    EXPECT_EQ(after.pixelColor(int(toImage({25, 25}).x()), int(toImage({25, 25}).y())), QColor(Qt::blue));
}

TEST_F(ColourResolution, MergeLooksTheSame)
{
    buildTwoLayers(access, drawing);
    expectSameLooks(drawing, [&] { access.Merge(); }, 1);
}

TEST_F(ColourResolution, MinimalMergeLooksTheSame)
{
    buildTwoLayers(access, drawing);
    GR_Merge merge(access);
    // The three steps build on one another and must run in this order; the levels can be read only
    // after the last one.
    merge.InitializeConstraintGraph();
    merge.BuildConstraintGraph();
    merge.FindMinimalGeometry();
    // The upper fill lies over the lower lines: two levels.
    ASSERT_EQ(merge.GetLevels().size(), 2u);
    expectSameLooks(drawing, [&] { merge.Merge(nullptr); }, 2);
    // Merging uses up the levels and the graph, so a further merge would have to start again from
    // the first step.
    EXPECT_TRUE(merge.GetLevels().empty());
    EXPECT_TRUE(merge.GetGraph().GetNodes().empty());
}

TEST_F(ColourResolution, SelfMergeLooksTheSame)
{
    buildTwoLayers(access, drawing);
    // Strokes that were never cut against each other: a line drawn across
    // the red face as a separate stroke of the lower layer.
    GR_Layer* lower = drawing.GetBottomLayer();
    GR_StrokeData d = Line({{-5, 3}, {35, 3}}, 2);
    // Inserting into the layer directly skips the batch, so this line crosses the red square's
    // sides without cutting them or being cut.
    auto* s = new GR_VectorStroke(d, lower);
    ASSERT_TRUE(lower->Insert(s));
    // The mode is a pending request on the drawing. It is carried out when an access takes the
    // drawing, which is why a new access is made after this line; the fixture's own has held the
    // drawing since SetUp.
    drawing.SetSelfMergeMode(GR_VectorDrawingObj::LegacyMerge);
    GR_DrawingAccess fresh(nullptr);
    expectSameLooks(drawing, [&] { fresh.SetCurrentDrawing(&drawing); }, 2);
    // The request is cleared once done, so the next access to take the drawing does not merge
    // again.
    EXPECT_EQ(drawing.GetSelfMergeMode(), 0);
    EXPECT_TRUE(IsPlanar(drawing.GetBottomLayer()));
    // The added line at y = 3 splits the red face. One probe lies below it and one above, and both
    // halves must keep the colour.
    EXPECT_EQ(FillIdAt(drawing.GetBottomLayer(), 5, 1), 100);
    EXPECT_EQ(FillIdAt(drawing.GetBottomLayer(), 5, 5), 100);
}

TEST_F(ColourResolution, ImportSelfMergeResolvesHeuristically)
{
    GR_Layer* layer = vt::AddLayer(drawing);
    const TestPoint p[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    UT_SharedPtr<GR_Color> red = Colour(100);
    for (int i = 0; i < 4; ++i)
        vt::AddStroke(layer, MakePath({p[i], p[i + 1]}), {}, red);  // on the outer side
    GR_VectorDrawingObjFriend::SetImportedfileMergeFlag(&drawing);
    // The hook is a static callable that may be unset, so it is checked before the call.
    ASSERT_TRUE(GR_VectorDrawingObj::s_selfMergeHook);
    GR_VectorDrawingObj::s_selfMergeHook(drawing, nullptr, AS_DopeSheetId());
    EXPECT_EQ(drawing.GetSelfMergeMode(), 0);
    // The layer is fetched again, because the pointer from before the merge need not refer to a
    // layer that is still in the drawing.
    GR_Layer* after = drawing.GetBottomLayer();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(FillIdAt(after, 5, 5), 100);
    for (const GR_VectorStroke* s : after->GetStrokes())
        EXPECT_FALSE(s->GetColor(1));
}

// Two squares, one per layer, are reduced to as few levels as possible. A second level is needed
// only where the upper content must visibly cover different content below: red lines over black
// ones, or a fill over lines. Lines of one colour, or fills without lines, fit into one level even
// when they overlap.
TEST_F(ColourResolution, ConstraintGraphLevels)
{
    struct Case {
        const char* name;
        int lowerLine, upperLine;  // line colour ids (0: no lines)
        bool lowerFill, upperFill;
        // At 5 the squares overlap in 5..10; at 100 they are far apart, so nothing has to stay
        // above anything else.
        double upperX;
        std::size_t levels;
    } cases[] = {
        {"apart", 7, 7, false, false, 100, 1},
        {"black over black", 7, 7, false, false, 5, 1},
        {"red over black", 8, 7, false, false, 5, 2},
        {"fill over lines", 7, 0, false, true, 5, 2},
        {"fill over fill only", 0, 0, true, true, 5, 1},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj d;
        GR_DrawingAccess a(nullptr);
        a.SetCurrentDrawing(&d);
        // The layers get different types on purpose, so that the later check can show that a mixed
        // set counts as General.
        GR_Layer* lower = a.CreateLayerAbove(GR_Layer::Brush, nullptr);
        GR_Layer* upper = a.CreateLayerAbove(GR_Layer::Pencil, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (auto [layer, line, fill, x] : {std::tuple{lower, c.lowerLine, c.lowerFill, 0.0},
                                             std::tuple{upper, c.upperLine, c.upperFill, c.upperX}}) {
            const TestPoint p[5] = {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}, {x, 0}};
            for (int i = 0; i < 4; ++i) {
                // Thickness 0 stands for a square without lines, which can then carry only a fill.
                GR_StrokeData sd = Line({p[i], p[i + 1]}, line ? 2 : 0, fill ? Colour(100) : UT_SharedPtr<GR_Color>());
                if (line)
                    sd.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(line), 1.0f, true));
                a.Insert(sd, layer);
            }
        }
        a.EndOperations(true);
        ASSERT_EQ(d.GetLayerCount(), 2) << c.name;
        GR_Merge m(a);
        m.InitializeConstraintGraph();
        m.BuildConstraintGraph();
        m.FindMinimalGeometry();
        EXPECT_EQ(m.GetLevels().size(), c.levels) << c.name;
        GR_DrawingAccess::LayerSet both{lower, upper};
        // This is checked before the merge, because three of the rows leave a single layer and the
        // set holds pointers to both.
        EXPECT_EQ(a.GetLayerType(both), GR_Layer::General) << c.name;
        m.Merge(nullptr);
        EXPECT_EQ(std::size_t(d.GetLayerCount()), c.levels) << c.name;
    }
    GR_DrawingAccess::LayerSet empty;
    // Merging an empty set must do nothing, and in particular must not add a layer to the
    // fixture's empty drawing.
    access.Merge(empty);
    EXPECT_EQ(drawing.GetLayerCount(), 0);
}

} // namespace

namespace {

TEST(ColourCleanUp, TexturesStaySharedGradientsGetTheirOwnPlacement)
{
    CM_PaletteList list;
    CM_Palette* palette = list.CreateNewPalette(UT_String("P"), UT_String("s"));
    const CM_StyleId style = palette->GetCurrentStyleId();
    auto* gradient = new CM_Color(style, UT_String("linear"), CM_Color::LinearGradient, 0, false);
    gradient->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
    gradient->AddColorMarker(style, CM_GradientData(1.0, CM_Rgba(4, 5, 6, 255)));
    palette->AddColor(gradient);
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto* texture = new CM_Texture(style, UT_String("tex"), image, true);
    palette->AddColor(texture);
    CGraphicOps ops;
    // The clean-up has to know whether an id is a texture or a gradient, so this access works with
    // attached palettes, where the fixture passes a null pointer.
    ops.AttachPalettes(&list, 0);

    struct Case {
        UT_SharedPtr<GR_Color> colour;
        bool shared;
    } cases[] = {
        {GR_Color::CreateWith(texture->GetColorId()), true},
        {GR_Color::CreateWith(gradient->GetColorId()), false},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        GR_DrawingAccess access(&ops);
        access.SetCurrentDrawing(&drawing);
        GR_Layer* layer = vt::AddLayer(drawing);
        for (double x : {0.0, 30.0}) {
            // The faces are 10 wide and 20 high, so a placement that mixed up width and height
            // would not match the expected matrix.
            const TestPoint p[5] = {{x, 0}, {x + 10, 0}, {x + 10, 20}, {x, 20}, {x, 0}};
            for (int i = 0; i < 4; ++i)
                vt::AddStroke(layer, MakePath({p[i], p[i + 1]}), c.colour);
        }
        access.CleanUpColors(layer);
        UT_SharedPtr<GR_Color> a = FillAt(layer, 5, 5), b = FillAt(layer, 35, 5);
        ASSERT_TRUE(a && b);
        // A texture must leave the original object in both faces; for a gradient, at least one
        // must have been replaced, and the next check requires the two to differ.
        EXPECT_EQ(a == c.colour && b == c.colour, c.shared);
        if (!c.shared) {
            EXPECT_NE(a, b);
            // This is the bounding box of the first face. Its gradient must be placed exactly as
            // the default matrix for that box says, not for the whole layer, which reaches to x =
            // 40.
            GR_Box2d box;
            box.AddClosed(GR_Point2d(0, 0));
            box.AddClosed(GR_Point2d(10, 20));
            EXPECT_EQ(a->GetMatrix(), GR_Color::GetDefaultMatrix(box, CM_Color::LinearGradient));
        }
    }
}

} // namespace
