// The contour editor's anchor edits in the editor window, read back from the
// drawing: Option-click inserting an anchor without changing the curve (in
// every layer sharing the path), Delete on the selected anchors as a table of
// drawings and the strokes they leave, Smooth refitting strokes between their
// corners, each one "Contour Editing" step undone and redone byte for byte,
// and the replacement segment's direction and side colour.
#include "views/gl/edittools/ContourToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "vector/graphics/GR_Color.h"
#include "views/tools/DT_ToolsSettings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace painttest;
using namespace contourtest;

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

constexpr double kTolerance = 2.0 / 1024.0;

void Perform(DT_DrawingToolManager& manager, const std::string& slot)
{
    const std::string signature = "1" + slot + "()";
    ASSERT_TRUE(GUT_NullTarget::RespondsToSlot(&manager, signature.c_str())) << signature;
    GUT_NullTarget::PerformSlot(&manager, signature.c_str());
}

struct AnchorSetup : ContourSetup {
    AnchorSetup() : ContourSetup(QSize(640, 480))
    {
        ZoomInTo(1.5);
        Context(editor).GetSettings()->m_snapToContour = false;
    }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    std::vector<GR_VectorStroke*> Strokes(GR_Layer* layer)
    {
        return std::vector<GR_VectorStroke*>(layer->GetStrokes().begin(), layer->GetStrokes().end());
    }
    std::vector<GR_VectorStroke*> AllStrokes()
    {
        std::vector<GR_VectorStroke*> out;
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            for (GR_VectorStroke* s : drawing->GetLayerAt(unsigned(i))->GetStrokes())
                out.push_back(s);
        return out;
    }
};

// A stroke as its on-curve points, the degree of each segment and whether its line shows.
struct Shape {
    std::vector<GR_Point2d> anchors;
    std::vector<unsigned> degrees;
    bool visible = true;
};

Shape ShapeOf(const GR_VectorStroke& stroke)
{
    Shape s;
    const GR_BezierPath2d& path = stroke.GetPath();
    for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k)
        s.anchors.push_back(path.GetPoint(path.GetOnCurveIndex(k)));
    for (unsigned k = 0; k + 1 < path.GetNumPointsOnCurve(); ++k)
        s.degrees.push_back(path.GetDegree(k));
    s.visible = stroke.GetLineStyle().GetLineType() != GR_LineStyle::NoLine;
    return s;
}

bool Near(const GR_Point2d& a, const GR_Point2d& b) { return a.GetDistance(b) < kTolerance; }

// The same anchors in either direction (degrees following), same visibility.
bool SameShape(const Shape& got, const Shape& want)
{
    if (got.anchors.size() != want.anchors.size() || got.visible != want.visible)
        return false;
    auto matches = [&](bool reversed) {
        const size_t n = got.anchors.size();
        for (size_t i = 0; i < n; ++i)
            if (!Near(got.anchors[reversed ? n - 1 - i : i], want.anchors[i]))
                return false;
        for (size_t i = 0; i + 1 < n; ++i)
            if (got.degrees[reversed ? n - 2 - i : i] != want.degrees[i])
                return false;
        return true;
    };
    return matches(false) || matches(true);
}

std::string Describe(const std::vector<Shape>& shapes)
{
    std::string out;
    for (const Shape& s : shapes) {
        out += s.visible ? "[" : "(invisible [";
        for (size_t i = 0; i < s.anchors.size(); ++i) {
            out += "(" + std::to_string(s.anchors[i].x) + "," + std::to_string(s.anchors[i].y) + ")";
            if (i < s.degrees.size())
                out += " -" + std::to_string(s.degrees[i]) + "- ";
        }
        out += s.visible ? "] " : "]) ";
    }
    return out;
}

// Whether every wanted shape has one stroke of the same shape, one for one.
bool SameShapes(std::vector<Shape> got, const std::vector<Shape>& want)
{
    if (got.size() != want.size())
        return false;
    for (const Shape& w : want) {
        const auto it = std::find_if(got.begin(), got.end(), [&](const Shape& g) { return SameShape(g, w); });
        if (it == got.end())
            return false;
        got.erase(it);
    }
    return true;
}

std::vector<Shape> ShapesOf(const std::vector<GR_VectorStroke*>& strokes)
{
    std::vector<Shape> out;
    for (const GR_VectorStroke* s : strokes)
        out.push_back(ShapeOf(*s));
    return out;
}

Shape Line(std::vector<GR_Point2d> anchors, bool visible = true)
{
    Shape s;
    s.anchors = std::move(anchors);
    s.degrees.assign(s.anchors.size() - 1, 1u);
    s.visible = visible;
    return s;
}

Shape Cubic(const GR_Point2d& a, const GR_Point2d& b, bool visible = true)
{
    Shape s;
    s.anchors = {a, b};
    s.degrees = {3u};
    s.visible = visible;
    return s;
}

GR_StrokeData Path(std::initializer_list<std::pair<GR_Point2d, bool>> points, const CM_ColorId_t& ink, float width)
{
    GR_StrokeData d;
    for (const auto& [p, on] : points)
        d.GetPath().Append(p, on);
    d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, ink, width, true));
    return d;
}

// The parameter of the point of the curve nearest p: sampled, then narrowed.
double ParameterOf(const GR_Bezier2d& curve, const GR_Point2d& p)
{
    double best = 0.0, distance = 1e300;
    for (int i = 0; i <= 10000; ++i) {
        const double d = curve.Evaluate(i / 10000.0).GetDistance(p);
        if (d < distance) {
            distance = d;
            best = i / 10000.0;
        }
    }
    double lo = std::max(0.0, best - 1e-4), hi = std::min(1.0, best + 1e-4);
    for (int i = 0; i < 100; ++i) {
        const double a = lo + (hi - lo) / 3.0, b = hi - (hi - lo) / 3.0;
        if (curve.Evaluate(a).GetDistance(p) < curve.Evaluate(b).GetDistance(p))
            hi = b;
        else
            lo = a;
    }
    return (lo + hi) / 2.0;
}

} // namespace

TEST(ContourEditorInsert, OptionClickAddsAnAnchorWithoutChangingTheCurveInEveryLayerSharingIt)
{
    AnchorSetup s;
    const GR_Point2d A = s.W(100, 300), c1 = s.W(200, 100), c2 = s.W(400, 420), B = s.W(540, 260);
    const int first = s.IndexOf(AddStrokes(s.editor, {Curve(A, c1, c2, B, s.ink, s.Width())}));
    const int second = s.IndexOf(AddStrokes(s.editor, {Curve(A, c1, c2, B, s.ink, s.Width())}));
    const GR_BezierPath2d original = s.Strokes(s.LayerAt(first)).front()->GetPath();
    const QPoint at = s.Dev(original.Evaluate(0.4));
    Click(s.editor, at);
    ASSERT_EQ(s.T().GetSelectedComponents().size(), 2u);
    ASSERT_EQ(s.Undo().GetUndoCount(), 0u);

    UndoRoundTrip trip(*s.editor.Project());
    const auto result = trip.Run([&] {
        XTestModifiers held(Qt::AltModifier);
        Click(s.editor, at, Qt::AltModifier);
    });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
    for (int index : {first, second}) {
        GR_Layer* layer = s.LayerAt(index);
        ASSERT_EQ(s.Strokes(layer).size(), 1u);
        const GR_BezierPath2d& path = s.Strokes(layer).front()->GetPath();
        ASSERT_EQ(path.GetNumPointsOnCurve(), 3u) << "one more anchor";
        EXPECT_TRUE(Near(path.GetFromPoint(), A) && Near(path.GetToPoint(), B));
        // The pressed point of the curve became the anchor.
        EXPECT_LT(path.GetPoint(path.GetOnCurveIndex(1)).GetDistance(ToModel(s.editor, at)), 10.0 * Unit(s.editor));
        // The path sampled before and after agrees: the two new segments are
        // the original cut at the new anchor's parameter.
        GR_Bezier2d whole, left, right;
        original.GetBezier(0, whole);
        path.GetBezier(0, left);
        path.GetBezier(1, right);
        const double u = ParameterOf(whole, path.GetPoint(path.GetOnCurveIndex(1)));
        ASSERT_GT(u, 0.1);
        ASSERT_LT(u, 0.9);
        for (int i = 0; i <= 200; ++i) {
            const double t = i / 200.0;
            const GR_Point2d want = whole.Evaluate(t);
            const GR_Point2d got = t <= u ? left.Evaluate(t / u) : right.Evaluate((t - u) / (1.0 - u));
            EXPECT_LT(got.GetDistance(want), 0.01) << "t " << t;
        }
    }
    // The components are back; the new anchor is not selected.
    EXPECT_EQ(s.T().GetSelectedComponents().size(), 2u);
    EXPECT_EQ(s.T().GetAnchors().size(), 3u);
    EXPECT_TRUE(s.T().GetSelectedAnchors().empty());
}

namespace {

// A drawing for the delete table: its strokes (all in one layer), the anchors
// to select, and the strokes Delete leaves.
struct DeleteCase {
    const char* what;
    std::function<std::vector<GR_StrokeData>(AnchorSetup&)> strokes;
    std::function<std::vector<GR_Point2d>(AnchorSetup&)> selected;
    std::function<std::vector<Shape>(AnchorSetup&)> after;
};

} // namespace

TEST(ContourEditorDelete, TheSelectedAnchorsGoAndTheirNeighboursJoin)
{
    // Anchors on whole units through the setup's W.
    auto P = [](AnchorSetup& s, int x, int y) { return s.W(x, y); };
    const std::vector<DeleteCase> cases = {
        {"an interior anchor of an open stroke: the pieces on either side and the new segment",
         [&](AnchorSetup& s) {
             return std::vector<GR_StrokeData>{Stroke({P(s, 80, 240), P(s, 180, 200), P(s, 280, 240), P(s, 380, 200),
                                                       P(s, 480, 240)},
                                                      s.ink, GR_LineStyle::ThickLine, s.Width())};
         },
         [&](AnchorSetup& s) { return std::vector<GR_Point2d>{P(s, 280, 240)}; },
         [&](AnchorSetup& s) {
             return std::vector<Shape>{Line({P(s, 80, 240), P(s, 180, 200)}), Line({P(s, 380, 200), P(s, 480, 240)}),
                                       Line({P(s, 180, 200), P(s, 380, 200)})};
         }},
        {"between two straight segments: one straight segment",
         [&](AnchorSetup& s) {
             return std::vector<GR_StrokeData>{
                 Stroke({P(s, 100, 300), P(s, 300, 150), P(s, 500, 300)}, s.ink, GR_LineStyle::ThickLine, s.Width())};
         },
         [&](AnchorSetup& s) { return std::vector<GR_Point2d>{P(s, 300, 150)}; },
         [&](AnchorSetup& s) { return std::vector<Shape>{Line({P(s, 100, 300), P(s, 500, 300)})}; }},
        {"between a straight and a curved segment: a cubic with the handle where the anchor was",
         [&](AnchorSetup& s) {
             return std::vector<GR_StrokeData>{Path({{P(s, 100, 300), true},
                                                     {P(s, 300, 150), true},
                                                     {P(s, 380, 100), false},
                                                     {P(s, 460, 200), false},
                                                     {P(s, 520, 300), true}},
                                                    s.ink, s.Width())};
         },
         [&](AnchorSetup& s) { return std::vector<GR_Point2d>{P(s, 300, 150)}; },
         [&](AnchorSetup& s) { return std::vector<Shape>{Cubic(P(s, 100, 300), P(s, 520, 300))}; }},
        {"every anchor of a closed contour: it goes",
         [&](AnchorSetup& s) {
             return std::vector<GR_StrokeData>{Stroke({P(s, 200, 150), P(s, 440, 150), P(s, 320, 350), P(s, 200, 150)},
                                                      s.ink, GR_LineStyle::ThickLine, s.Width())};
         },
         [&](AnchorSetup& s) { return std::vector<GR_Point2d>{P(s, 200, 150), P(s, 440, 150), P(s, 320, 350)}; },
         [&](AnchorSetup&) { return std::vector<Shape>{}; }},
        {"where three strokes meet: every segment there goes, the outline's replacements invisible",
         [&](AnchorSetup& s) {
             const GR_Point2d J = P(s, 320, 240);
             return std::vector<GR_StrokeData>{
                 Stroke({J, P(s, 320, 80)}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                 Stroke({J, P(s, 160, 380)}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                 Stroke({J, P(s, 480, 380)}, s.ink, GR_LineStyle::ThickLine, s.Width())};
         },
         [&](AnchorSetup& s) { return std::vector<GR_Point2d>{P(s, 320, 240)}; },
         // The invisible replacements separate no colours: the batch's clean-up drops them.
         [&](AnchorSetup&) { return std::vector<Shape>{}; }},
        {"a replacement closing on itself with opposite tangents: invisible",
         [&](AnchorSetup& s) {
             return std::vector<GR_StrokeData>{Path({{P(s, 100, 300), true},
                                                     {P(s, 200, 150), false},
                                                     {P(s, 300, 150), false},
                                                     {P(s, 400, 300), true},
                                                     {P(s, 540, 300), true}},
                                                    s.ink, s.Width())};
         },
         [&](AnchorSetup& s) { return std::vector<GR_Point2d>{P(s, 400, 300), P(s, 540, 300)}; },
         [&](AnchorSetup&) { return std::vector<Shape>{}; }},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        AnchorSetup s;
        AddStrokes(s.editor, c.strokes(s));
        ASSERT_TRUE(s.T().SelectAll());
        // Keep exactly the anchors of the case selected: a click on the first, Shift-clicks on the others.
        const std::vector<GR_Point2d> chosen = c.selected(s);
        Click(s.editor, s.Dev(chosen.front()));
        for (size_t i = 1; i < chosen.size(); ++i)
            Click(s.editor, s.Dev(chosen[i]), Qt::ShiftModifier);
        ASSERT_EQ(s.Selected(), PointSet(chosen.begin(), chosen.end()));
        UndoRoundTrip trip(*s.editor.Project());
        const auto result = trip.Run([&] { Perform(s.editor.DrawingTools(), "OnClear"); });
        EXPECT_TRUE(result.recorded);
        EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
        const std::vector<Shape> got = ShapesOf(s.AllStrokes());
        const std::vector<Shape> want = c.after(s);
        EXPECT_TRUE(SameShapes(got, want)) << "got " << Describe(got) << "\nwant " << Describe(want);
    }
}

TEST(ContourEditorDelete, WithNoAnchorSelectedNothingHappens)
{
    AnchorSetup s;
    const GR_Point2d A = s.W(100, 240), B = s.W(300, 200), C = s.W(500, 240);
    AddStrokes(s.editor, {Stroke({A, B, C}, s.ink, GR_LineStyle::ThickLine, s.Width())});
    Click(s.editor, s.Dev(GR_Point2d((A.x + B.x) / 2, (A.y + B.y) / 2)));
    ASSERT_TRUE(s.T().SelectionExist());
    ASSERT_TRUE(s.Selected().empty());
    const auto before = StoredDrawingRecord(*s.drawing);
    s.T().DeleteSelection(UT_String("Delete"));
    Perform(s.editor.DrawingTools(), "OnClear");
    EXPECT_EQ(s.Undo().GetUndoCount(), 0u);
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == before);
}

TEST(ContourEditorDelete, ABoundaryRebuiltFromBothOfItsContoursAppearsOnce)
{
    AnchorSetup s;
    // Two boxes side by side; the shared edge has an anchor in its middle.
    const GR_Point2d TL = s.W(120, 120), TM = s.W(320, 120), TR = s.W(520, 120);
    const GR_Point2d BL = s.W(120, 360), BM = s.W(320, 360), BR = s.W(520, 360), MM = s.W(320, 240);
    AddStrokes(s.editor, {Stroke({TM, TL, BL, BM}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                          Stroke({TM, TR, BR, BM}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                          Stroke({TM, MM, BM}, s.ink, GR_LineStyle::ThickLine, s.Width())});
    ASSERT_TRUE(s.T().SelectAll());
    Click(s.editor, s.Dev(MM));
    ASSERT_EQ(s.Selected(), PointSet({MM}));
    UndoRoundTrip trip(*s.editor.Project());
    EXPECT_TRUE(trip.Run([&] { Perform(s.editor.DrawingTools(), "OnClear"); }).recorded);
    int between = 0;
    for (GR_VectorStroke* stroke : s.AllStrokes()) {
        const GR_BezierPath2d& path = stroke->GetPath();
        if (path.GetNumPointsOnCurve() == 2 && ((Near(path.GetFromPoint(), TM) && Near(path.GetToPoint(), BM)) ||
                                                (Near(path.GetFromPoint(), BM) && Near(path.GetToPoint(), TM))))
            ++between;
        for (unsigned i = 0; i < path.GetNumPoints(); ++i)
            EXPECT_FALSE(Near(path.GetPoint(i), MM)) << "the deleted anchor is gone";
    }
    EXPECT_EQ(between, 1) << Describe(ShapesOf(s.AllStrokes()));
}

TEST(ContourEditorSmooth, AStrokeWithoutCornersIsRefittedEndToEndTheSameEachTime)
{
    AnchorSetup s;
    // A shallow arc as a dense polyline: no corners.
    GR_StrokeData arc;
    const GR_Point2d centre = s.W(320, 600);
    for (int i = 0; i <= 40; ++i) {
        const double a = 3.14159265358979323846 * (0.3 + 0.4 * i / 40.0);
        GR_Point2d p = centre + GR_Vector2d(420.0 * std::cos(a), 420.0 * std::sin(a));
        p.Round(1.0);
        arc.GetPath().Append(p, true);
    }
    arc.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, s.ink, s.Width(), true));
    const int index = s.IndexOf(AddStrokes(s.editor, {arc}));
    const GR_BezierPath2d original = s.Strokes(s.LayerAt(index)).front()->GetPath();
    const GR_Point2d from = original.GetFromPoint(), to = original.GetToPoint();
    ASSERT_TRUE(s.T().SelectAll());
    ASSERT_FALSE(s.Selected().empty());

    UndoRoundTrip trip(*s.editor.Project());
    const auto result = trip.Run([&] { Perform(s.editor.DrawingTools(), "OnCommandSmoothSelection"); });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
    GR_Layer* layer = s.LayerAt(index);
    ASSERT_EQ(s.Strokes(layer).size(), 1u) << "one stroke for one corner-to-corner piece";
    const GR_BezierPath2d& fitted = s.Strokes(layer).front()->GetPath();
    EXPECT_LT(fitted.GetNumPointsOnCurve(), original.GetNumPointsOnCurve()) << "refitted";
    EXPECT_GE(fitted.GetDegree(0), 3u);
    const bool forward = fitted.GetFromPoint().GetDistance(from) < 1.0 && fitted.GetToPoint().GetDistance(to) < 1.0;
    const bool backward = fitted.GetFromPoint().GetDistance(to) < 1.0 && fitted.GetToPoint().GetDistance(from) < 1.0;
    EXPECT_TRUE(forward || backward) << "from the first point to the last";
    for (int i = 0; i <= 40; ++i) {
        double d = 1e300, t = 0.0;
        ASSERT_TRUE(fitted.GetClosestPoint(original.Evaluate(double(i)), d, t));
        EXPECT_LT(std::sqrt(d), 10.0) << "near the original, point " << i;
    }
    EXPECT_TRUE(s.T().GetSelectedAnchors().empty()) << "smoothing leaves no anchor selected";
    EXPECT_FALSE(s.T().GetSelectedComponents().empty()) << "the component is selected again";

    // The same drawing smoothed again gives the same record.
    const auto once = StoredDrawingRecord(*s.drawing);
    ASSERT_TRUE(s.Undo().Undo());
    ASSERT_TRUE(s.T().SelectAll());
    Perform(s.editor.DrawingTools(), "OnCommandSmoothSelection");
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == once);
}

TEST(ContourEditorDelete, TheSameDeletionTwiceGivesTheSameRecord)
{
    AnchorSetup s;
    const GR_Point2d A = s.W(100, 300), B = s.W(220, 150), C = s.W(340, 300), D = s.W(460, 150), E = s.W(560, 300);
    AddStrokes(s.editor, {Stroke({A, B, C}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                          Stroke({C, D, E}, s.ink, GR_LineStyle::ThickLine, s.Width())});
    auto deleteC = [&] {
        ASSERT_TRUE(s.T().SelectAll());
        Click(s.editor, s.Dev(C));
        ASSERT_EQ(s.Selected(), PointSet({C}));
        Perform(s.editor.DrawingTools(), "OnClear");
    };
    deleteC();
    const auto once = StoredDrawingRecord(*s.drawing);
    ASSERT_TRUE(s.Undo().Undo());
    deleteC();
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == once);
    EXPECT_TRUE(SameShapes(ShapesOf(s.AllStrokes()), {Line({A, B}), Line({D, E}), Line({B, D})}))
        << Describe(ShapesOf(s.AllStrokes()));
}

TEST(ContourEditorDelete, TheReplacementRunsFromTheOlderStrokeAndKeepsTheColourOnItsSide)
{
    AnchorSetup s;
    const GR_Point2d A = s.W(100, 300), B = s.W(320, 150), C = s.W(540, 300);
    // Two strokes meeting at B: the one made first (lower serial) ends at C.
    GR_Layer* layer = AddStrokes(s.editor, {Stroke({B, C}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                                            Stroke({A, B}, s.ink, GR_LineStyle::ThickLine, s.Width())});
    std::vector<GR_VectorStroke*> strokes = s.Strokes(layer);
    ASSERT_EQ(strokes.size(), 2u);
    GR_VectorStroke* older = strokes[0]->GetSerial() < strokes[1]->GetSerial() ? strokes[0] : strokes[1];
    GR_VectorStroke* newer = older == strokes[0] ? strokes[1] : strokes[0];
    ASSERT_TRUE(Near(older->GetPath().GetToPoint(), C) || Near(older->GetPath().GetFromPoint(), C));
    const UT_SharedPtr<GR_Color> red(new GR_Color(CM_ColorId_t(11))), blue(new GR_Color(CM_ColorId_t(12)));
    newer->SetColor(red, GR_VectorStroke::Right);
    newer->SetColor(blue, GR_VectorStroke::Left);
    // The segment ends leaving A (on the newer stroke) and arriving at C (on the older one).
    const bool newerStartsAtA = Near(newer->GetPath().GetFromPoint(), A);
    const GR_BezierAccess leavingA(GR_StrokeAccess(newer, newerStartsAtA ? GR_StrokeAccess::Head : GR_StrokeAccess::Tail));
    const bool olderEndsAtC = Near(older->GetPath().GetToPoint(), C);
    const GR_BezierAccess arrivingC(GR_StrokeAccess(older, olderEndsAtC ? GR_StrokeAccess::Tail : GR_StrokeAccess::Head));
    ASSERT_TRUE(Near(leavingA.GetJointPosition(), A));
    ASSERT_TRUE(Near(arrivingC.GetJointPosition(), C));
    for (int run = 0; run < 2; ++run) {
        const auto data = Tool::MakeNewStroke(leavingA, arrivingC);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(Near(data->GetPath().GetFromPoint(), C)) << "from the end on the older stroke";
        EXPECT_TRUE(Near(data->GetPath().GetToPoint(), A));
        EXPECT_EQ(data->GetPath().GetNumPoints(), 2u) << "two straight segments give a line";
        // The colour that lay on the right of A's segment, travelling from A, lies on the
        // right of the new segment travelling from A too: its left as stored (C to A).
        const UT_SharedPtr<GR_Color> kept = newerStartsAtA ? red : blue;
        EXPECT_TRUE(data->GetColor(GR_VectorStroke::Left) == kept);
        EXPECT_TRUE(data->GetColor(GR_VectorStroke::Right) == UT_SharedPtr<GR_Color>());
        // The order of the arguments does not turn it round.
        const auto swapped = Tool::MakeNewStroke(arrivingC, leavingA);
        EXPECT_TRUE(Near(swapped->GetPath().GetFromPoint(), C));
    }
}

TEST(ContourEditorDelete, OutlineReplacementsAtAJunctionAndSegmentsFoldingBackAreInvisible)
{
    struct Row {
        const char* what;
        std::function<std::vector<GR_StrokeData>(AnchorSetup&)> strokes;
        std::function<std::vector<GR_Point2d>(AnchorSetup&)> selected;
        size_t replacements;
        bool visible;
    };
    const std::vector<Row> rows = {
        {"three strokes meeting on the outline",
         [](AnchorSetup& s) {
             const GR_Point2d J = s.W(320, 240);
             return std::vector<GR_StrokeData>{Stroke({J, s.W(320, 80)}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                                               Stroke({J, s.W(160, 380)}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                                               Stroke({J, s.W(480, 380)}, s.ink, GR_LineStyle::ThickLine, s.Width())};
         },
         [](AnchorSetup& s) { return std::vector<GR_Point2d>{s.W(320, 240)}; }, 3u, false},
        {"a segment closing on itself with opposite tangents",
         [](AnchorSetup& s) {
             return std::vector<GR_StrokeData>{Path({{s.W(100, 300), true},
                                                     {s.W(200, 150), false},
                                                     {s.W(300, 150), false},
                                                     {s.W(400, 300), true},
                                                     {s.W(540, 300), true}},
                                                    s.ink, s.Width())};
         },
         [](AnchorSetup& s) { return std::vector<GR_Point2d>{s.W(400, 300), s.W(540, 300)}; }, 1u, false},
        {"an interior anchor between two others: visible, once from each side of the stroke",
         [](AnchorSetup& s) {
             return std::vector<GR_StrokeData>{
                 Stroke({s.W(100, 300), s.W(300, 150), s.W(500, 300)}, s.ink, GR_LineStyle::ThickLine, s.Width())};
         },
         [](AnchorSetup& s) { return std::vector<GR_Point2d>{s.W(300, 150)}; }, 2u, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AnchorSetup s;
        AddStrokes(s.editor, row.strokes(s));
        ASSERT_TRUE(s.T().SelectAll());
        const std::vector<GR_Point2d> chosen = row.selected(s);
        Click(s.editor, s.Dev(chosen.front()));
        for (size_t i = 1; i < chosen.size(); ++i)
            Click(s.editor, s.Dev(chosen[i]), Qt::ShiftModifier);
        const Tool::AnchorSet selected(chosen.begin(), chosen.end());
        ASSERT_EQ(s.T().GetSelectedComponents().size(), 1u);
        const GR_Component* component = s.T().GetSelectedComponents().begin()->m_component;
        ASSERT_NE(component->GetOutline(), nullptr);
        EXPECT_TRUE(component->GetContours().empty()) << "open art: the outline is the only contour";
        Tool::NewStrokes replacements;
        Tool::SegmentsToErase erased;
        s.T().EraseSelectedPointInContour(*component->GetOutline(), selected, replacements, erased);
        ASSERT_EQ(replacements.size(), row.replacements);
        for (const auto& [layer, data] : replacements)
            EXPECT_EQ(data->GetLineStyle().GetLineType() != GR_LineStyle::NoLine, row.visible);
        EXPECT_FALSE(erased.empty());
    }
}

TEST(ContourEditorCommit, ADataWhosePathIsAnotherReversedIsKeptOnce)
{
    AnchorSetup s;
    const GR_Point2d A = s.W(100, 300), B = s.W(300, 150), C = s.W(500, 300), D = s.W(300, 420);
    const int index = s.IndexOf(AddStrokes(s.editor, {Stroke({A, B}, s.ink, GR_LineStyle::ThickLine, s.Width())}));
    GR_Layer* layer = s.LayerAt(index);
    // The widths tell which of two overlapping strokes the drawing kept.
    auto data = [&](std::initializer_list<GR_Point2d> points, float width) {
        return std::make_unique<GR_StrokeData>(Stroke(points, s.ink, GR_LineStyle::ThickLine, width));
    };
    Tool::NewStrokes add;
    add.emplace_back(layer, data({B, C}, 3.0f * s.Width()));
    add.emplace_back(layer, data({C, B}, 5.0f * s.Width()));  // the boundary again, from its other side
    add.emplace_back(layer, data({B, A}, 7.0f * s.Width()));  // a stroke the layer holds, reversed
    add.emplace_back(layer, data({C, D}, s.Width()));
    s.T().UpdateEachLayer(Tool::StrokesToErase(), add);
    EXPECT_TRUE(add.empty()) << "the commit took the stroke data";
    EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
    EXPECT_TRUE(SameShapes(ShapesOf(s.AllStrokes()), {Line({A, B}), Line({B, C}), Line({C, D})}))
        << Describe(ShapesOf(s.AllStrokes()));
    for (GR_VectorStroke* stroke : s.AllStrokes()) {
        const GR_BezierPath2d& path = stroke->GetPath();
        const float width = stroke->GetLineStyle().GetThickness();
        if (Near(path.GetFromPoint(), B) || Near(path.GetToPoint(), B)) {
            const bool toA = Near(path.GetFromPoint(), A) || Near(path.GetToPoint(), A);
            EXPECT_FLOAT_EQ(width, toA ? s.Width() : 3.0f * s.Width()) << (toA ? "A-B as it was" : "B-C as first made");
        }
    }
}
