// The contour editor in the editor window: the anchor map of small drawings,
// selection gestures (clicks, Shift, paper, rectangle, lasso), what a press
// grabs, the selection record, the drawing of anchors and handles beside
// QPainter and in a picking pass, Select All and Escape.
#include "views/gl/edittools/ContourToolSupport.h"

#include "support/ImagePSNR.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/project/CAnimationSetObj.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "drawtools/pick/DT_Picking.h"
#include "edittools/contour/DT_ContourEditingTool.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/canvas/CCanvasView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace painttest;
using namespace contourtest;

namespace {

// The attribute has to be set before the application object exists, so it is done by a static
// initializer and not inside a test.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Three components: P, two straight strokes A-B and B-C in layer 1; Q, an
// arch D-E in layer 1 whose first handle lies 4 pixels from D; R, a stroke
// C-F in layer 2 sharing the position C with P.
struct ThreeComponents : ContourSetup {
    // The strokes of the first layer are found by position in the tests: 0 and 1 make up P, 2 is
    // the arch. P and R meet at C but belong to different layers, so they stay separate components
    // while sharing an anchor position.
    ThreeComponents()
    {
        A = W(40, 60), B = W(80, 120), C = W(120, 60), F = W(150, 30);
        D = W(170, 120), c1 = W(174, 120), c2 = W(240, 60), E = W(260, 120);
        layer1 = AddStrokes(editor, {Stroke({A, B}, ink, GR_LineStyle::ThickLine, Width()),
                                     Stroke({B, C}, ink, GR_LineStyle::ThickLine, Width()),
                                     Curve(D, c1, c2, E, ink, Width())});
        layer2 = AddStrokes(editor, {Stroke({C, F}, ink, GR_LineStyle::ThickLine, Width())});
        // These pointers identify the components as first built. An edit that rebuilds a layer's
        // components makes them out of date, so a test that edits has to look them up again.
        P = ComponentOf(layer1, 0);
        Q = ComponentOf(layer1, 2);
        R = ComponentOf(layer2, 0);
    }
    // Turns the selected components into names for readable failures. The pointers are only
    // compared, and a component that is none of the three shows up as "?".
    std::set<std::string> Components()
    {
        std::set<std::string> out;
        for (const auto& c : T().GetSelectedComponents())
            out.insert(c.m_component == P ? "P" : c.m_component == Q ? "Q" : c.m_component == R ? "R" : "?");
        return out;
    }
    // A point on the arch, in device pixels.
    QPoint OnArch(double t)
    {
        // Finds the arch by counting to the third stroke. The parameter runs from 0 at D to 1 at
        // E, and 0.5 and 0.6 fall on the stroke away from both anchors.
        GR_Bezier2d curve;
        int i = 0;
        for (GR_VectorStroke* s : layer1->GetStrokes())
            if (i++ == 2)
                s->GetPath().GetBezier(0, curve);
        return Dev(curve.Evaluate(t));
    }

    GR_Point2d A, B, C, F, D, c1, c2, E;
    GR_Layer* layer1 = nullptr;
    GR_Layer* layer2 = nullptr;
    GR_Component* P = nullptr;
    GR_Component* Q = nullptr;
    GR_Component* R = nullptr;
};


} // namespace

TEST(ContourEditorAnchors, SharedAnchorsOnceHandlesAtBothEndsOfCurvesStraightHandlesOnTheAnchor)
{
    ThreeComponents s;
    ASSERT_TRUE(s.P && s.Q && s.R);
    ASSERT_NE(s.P, s.Q);
    struct Row {
        GR_Component* component;
        std::vector<std::pair<GR_Point2d, GR_Point2d>> ends;  // (anchor, handle) per segment end
    };
    // The rows list one pair per segment end, so B appears twice for the two strokes that meet
    // there. On a straight segment the handle equals the anchor, and on the arch it is the control
    // point nearest that end.
    const std::vector<Row> rows = {
        {s.P, {{s.A, s.A}, {s.B, s.B}, {s.B, s.B}, {s.C, s.C}}},
        {s.Q, {{s.D, s.c1}, {s.E, s.c2}}},
        {s.R, {{s.C, s.C}, {s.F, s.F}}},
    };
    for (const Row& row : rows) {
        Tool::AnchorMap map;
        Tool::BuildListOfAnchorPointsForComponent(*row.component, map);
        // Multisets, because equal entries matter: B has two identical ends, and a plain set would
        // not notice if one of them were left out.
        std::multiset<std::pair<double, double>> expectedAnchors, gotAnchors;
        std::multiset<std::vector<double>> expectedEnds, gotEnds;
        for (const auto& [a, h] : row.ends) {
            expectedAnchors.insert({a.x, a.y});
            expectedEnds.insert({a.x, a.y, h.x, h.y});
        }
        for (const auto& [position, anchor] : map) {
            // An anchor has the position of its joint and a working position of its own; both must
            // equal the map key in a freshly built map.
            EXPECT_EQ(anchor.GetPoint(), position) << "every key is the joint of its segment ends";
            EXPECT_EQ(anchor.m_position, position);
            EXPECT_FALSE(anchor.m_selected);
            for (const auto& [end, entry] : anchor.m_ends) {
                // Each end holds a pair: whether its handle is shown, and where the handle lies.
                EXPECT_FALSE(entry.first) << "handles start hidden";
                gotAnchors.insert({position.x, position.y});
                gotEnds.insert({position.x, position.y, entry.second.x, entry.second.y});
            }
        }
        EXPECT_EQ(gotEnds, expectedEnds);
        // Collapsing the repeated ends gives the number of anchors: P has four ends at three
        // places, so its map must have three entries.
        std::set<std::pair<double, double>> distinct(expectedAnchors.begin(), expectedAnchors.end());
        EXPECT_EQ(map.size(), distinct.size()) << "a shared anchor is listed once";
    }
}

TEST(ContourEditorAnchors, HandlesPointingExactlyTheSameWayFormOneGroupAFractionOffTwo)
{
    ContourSetup s;
    const GR_Point2d G0 = s.W(40, 120), M = s.W(140, 120), G1 = s.W(240, 120);
    struct Row {
        GR_Vector2d out;
        size_t groups;
    };
    // Compared with the incoming handle at (10, 10), the outgoing one at (20, 20) has the same
    // direction and another length, which makes one group. (20, 20.25) is about 0.36 degrees off
    // and already makes two, and so does the opposite direction: grouping allows no tolerance
    // here.
    const GR_Vector2d in(10.0, 10.0);
    const Row rows[] = {{GR_Vector2d(20.0, 20.0), 1u}, {GR_Vector2d(20.0, 20.25), 2u}, {GR_Vector2d(-20.0, -20.0), 2u}};
    for (const Row& row : rows) {
        GR_StrokeData d;
        d.GetPath().Append(G0, true);
        d.GetPath().Append(G0 + GR_Vector2d(20.0, 0.0), false);
        d.GetPath().Append(M + in, false);
        d.GetPath().Append(M, true);
        d.GetPath().Append(M + row.out, false);
        d.GetPath().Append(G1 - GR_Vector2d(20.0, 0.0), false);
        d.GetPath().Append(G1, true);
        d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, s.ink, s.Width(), true));
        GR_Layer* layer = AddStrokes(s.editor, {d});
        Tool::AnchorMap map;
        Tool::BuildListOfAnchorPointsForComponent(*s.ComponentOf(layer, 0), map);
        // The two ends and the joint. Only the joint has two segment ends, and so two handles to
        // group.
        ASSERT_EQ(map.size(), 3u);
        ASSERT_EQ(map.at(M).m_ends.size(), 2u);
        Tool::AnchorPointsCanvasObj::DirectionGroups groups;
        // The type of the container picks the overload: the same handles are grouped by direction
        // here and by position further down.
        map.at(M).GetControlPoints(groups);
        EXPECT_EQ(groups.size(), row.groups) << row.out.x << ", " << row.out.y;
        Tool::AnchorPointsCanvasObj::PositionGroups positions;
        map.at(M).GetControlPoints(positions);
        EXPECT_EQ(positions.size(), 2u) << "the two handles lie at two places";
        // A copy keeps the working position.
        Tool::AnchorPointsCanvasObj copy = map.at(M);
        copy.m_position = G0;
        Tool::AnchorPointsCanvasObj again(copy);
        // The working position travels with the copy, while GetPoint still gives the joint in the
        // path: changing the one does not move the other.
        EXPECT_EQ(again.m_position, G0);
        EXPECT_EQ(again.GetPoint(), M);
    }
}

// The steps run on one editor, each starting from what the one before left behind, so their order
// matters and a step cannot be taken out alone.
TEST(ContourEditorSelection, GesturesGiveTheWorkingSet)
{
    ThreeComponents s;
    using Names = std::set<std::string>;
    struct Step {
        const char* what;
        std::function<void()> gesture;
        Names components;
        PointSet anchors;
        PointSet selected;
    };
    // Halfway along straight strokes, far enough from their ends that the click takes the
    // component and not an anchor.
    const QPoint midAB((s.Dev(s.A) + s.Dev(s.B)) / 2), midCF((s.Dev(s.C) + s.Dev(s.F)) / 2);
    // The first rectangle, (20, 40) to (100, 140), holds A, made from (40, 60), and B, from (80,
    // 120), but not C, from (120, 60). P therefore joins whole, with only A and B selected. When R
    // is taken out, the shared C goes too although P stays, and C returns with P in that rectangle
    // step.
    const std::vector<Step> steps = {
        {"click on P", [&] { Click(s.editor, midAB); }, {"P"}, {s.A, s.B, s.C}, {}},
        {"Shift-click on Q adds", [&] { Click(s.editor, s.OnArch(0.5), Qt::ShiftModifier); }, {"P", "Q"},
         {s.A, s.B, s.C, s.D, s.E}, {}},
        {"Shift-click on R adds", [&] { Click(s.editor, midCF, Qt::ShiftModifier); }, {"P", "Q", "R"},
         {s.A, s.B, s.C, s.D, s.E, s.F}, {}},
        {"Shift-click on R removes it with the anchor it shares with P", [&] { Click(s.editor, midCF, Qt::ShiftModifier); },
         {"P", "Q"}, {s.A, s.B, s.D, s.E}, {}},
        {"Shift-click on paper keeps everything", [&] { Click(s.editor, QPoint(290, 200), Qt::ShiftModifier); },
         {"P", "Q"}, {s.A, s.B, s.D, s.E}, {}},
        {"click on paper empties everything", [&] { Click(s.editor, QPoint(290, 200)); }, {}, {}, {}},
        {"a rectangle takes what it crosses and selects the anchors inside",
         [&] { Drag(s.editor, QPoint(20, 40), QPoint(100, 140)); }, {"P"}, {s.A, s.B, s.C}, {s.A, s.B}},
        {"a lasso without Shift starts afresh",
         [&] {
             // The path closes round D alone, so Q joins with E unselected, and P is dropped
             // because Shift is not held. In the step after it Shift keeps D selected and adds A.
             XTestModifiers held(Qt::ControlModifier);
             DragWith(s.editor, {QPoint(160, 110), QPoint(185, 110), QPoint(185, 135), QPoint(160, 135)},
                      Qt::ControlModifier);
         },
         {"Q"}, {s.D, s.E}, {s.D}},
        {"a rectangle with Shift adds", [&] { Drag(s.editor, QPoint(30, 50), QPoint(60, 80), Qt::ShiftModifier); },
         {"P", "Q"}, {s.A, s.B, s.C, s.D, s.E}, {s.A, s.D}},
    };
    for (const Step& step : steps) {
        step.gesture();
        EXPECT_EQ(s.Components(), step.components) << step.what;
        EXPECT_EQ(s.Anchors(), step.anchors) << step.what;
        EXPECT_EQ(s.Selected(), step.selected) << step.what;
        // The selection exists twice, as a set of positions and as a flag in each anchor, so after
        // every gesture the two are compared entry by entry.
        for (const auto& [p, a] : s.T().GetAnchors())
            EXPECT_EQ(a.m_selected, step.selected.count(p) != 0) << step.what << ": flags in step with the set";
        // A recorder lives only during a rectangle or lasso; one left over here would mean that
        // the release did not finish the gesture.
        EXPECT_EQ(s.T().GetRecorder(), nullptr) << step.what;
    }
    // The last press on paper with Shift set the pivot there.
    const GR_Point2d pivot = ToModel(s.editor, QPoint(30, 50));
    // The rectangle with Shift began at (30, 50), so it replaced the pivot set by the earlier
    // Shift-click at (290, 200).
    EXPECT_NEAR(s.T().GetPivot().x, pivot.x, 1e-9);
    EXPECT_NEAR(s.T().GetPivot().y, pivot.y, 1e-9);
    EXPECT_EQ(s.editor.Project()->GetUndoRedoManager()->GetUndoCount(), 0u) << "selecting records nothing";
}

TEST(ContourEditorSelection, SelectingAnAnchorShowsTheHandlesOfItsSegmentsAtBothEnds)
{
    ThreeComponents s;
    // Taking a component into the working set selects none of its anchors, so its handles remain
    // hidden until the click on E.
    Click(s.editor, s.OnArch(0.5));
    ASSERT_EQ(s.Components(), std::set<std::string>({"Q"}));
    for (const auto& [p, a] : s.T().GetAnchors())
        for (const auto& [end, entry] : a.m_ends)
            EXPECT_FALSE(entry.first);
    Click(s.editor, s.Dev(s.E));
    EXPECT_EQ(s.Selected(), PointSet({s.E}));
    // Handles are shown by segment, not by anchor. Q consists of a single segment, so selecting E
    // is enough to show every handle in the map.
    for (const auto& [p, a] : s.T().GetAnchors())
        for (const auto& [end, entry] : a.m_ends)
            EXPECT_TRUE(entry.first) << "the arch's handles show at D too";
    // Shift-click on the selected anchor takes it out again and hides them.
    Click(s.editor, s.Dev(s.E), Qt::ShiftModifier);
    EXPECT_TRUE(s.Selected().empty());
    for (const auto& [p, a] : s.T().GetAnchors())
        for (const auto& [end, entry] : a.m_ends)
            EXPECT_FALSE(entry.first);
    // And Shift-click puts it in.
    Click(s.editor, s.Dev(s.E), Qt::ShiftModifier);
    EXPECT_EQ(s.Selected(), PointSet({s.E}));
}

TEST(ContourEditorPress, AnchorBeforeHandleBeforeComponent)
{
    ThreeComponents s;
    Click(s.editor, s.OnArch(0.5));
    // The result is an owned object, null where nothing was hit. It is kept in a local in each
    // case below, since the typed pointer taken from it is valid only as long as the object.
    auto pick = [&](const QPoint& p) { return s.T().PickGeometricalyAt(U(p)); };
    // The handle at E shows only once E is selected.
    EXPECT_EQ(pick(s.Dev(s.c2)), nullptr);
    // Selecting E makes its handle visible, and only then can the same point be picked, so a
    // hidden handle must not catch a press.
    Click(s.editor, s.Dev(s.E));
    ASSERT_EQ(s.Selected(), PointSet({s.E}));

    auto handle = pick(s.Dev(s.c2));
    // The value type tells what was hit: a Handle for a handle, a point for an anchor and a
    // ComponentRef for a component. The cast gives null for the other two kinds.
    auto* h = dynamic_cast<GR_AnchorData<Tool::Handle>*>(handle.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_value.first, s.E);
    EXPECT_EQ(h->m_value.second, s.c2);
    // Pressed on D's handle, 4 pixels from D (within 7 pixels as a diagonal step): the anchor wins.
    auto anchor = pick(s.Dev(s.c1));
    auto* a = dynamic_cast<GR_AnchorData<GR_Point2d>*>(anchor.get());
    // The handle at this very point is shown too, so the result shows the order: anchors are tried
    // first, even when a handle is closer.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_value, s.D);
    // Between the anchors, on the stroke.
    auto component = pick(s.OnArch(0.6));
    auto* c = dynamic_cast<GR_AnchorData<Tool::ComponentRef>*>(component.get());
    ASSERT_NE(c, nullptr);
    // The reference is a pair of the layer and the component in it.
    EXPECT_EQ(c->m_value.first, s.layer1);
    EXPECT_EQ(c->m_value.second, s.Q);
    EXPECT_EQ(pick(QPoint(300, 220)), nullptr);
    // Cursors follow the same order.
    using Cursor = RM_CursorManagerInterface;
    EXPECT_EQ(s.T().GetCursor(U(s.Dev(s.E))), Cursor::kHandleClose);
    EXPECT_EQ(s.T().GetCursor(U(s.Dev(s.c2))), Cursor::kHandleOpen);
    EXPECT_EQ(s.T().GetCursor(U(s.OnArch(0.6))), Cursor::kPolyDrag);
    EXPECT_EQ(s.T().GetCursor(U(QPoint(300, 220))), Cursor::kContour);
    {
        // GetCursor is given no modifiers, so the keys reach it only through the held object. The
        // scopes let go of them before the next set of checks.
        XTestModifiers held(Qt::ControlModifier);
        EXPECT_EQ(s.T().GetCursor(U(s.Dev(s.E))), Cursor::kContourReset);
        EXPECT_EQ(s.T().GetCursor(U(s.Dev(s.c2))), Cursor::kContourBreak);
        EXPECT_EQ(s.T().GetCursor(U(s.OnArch(0.6))), Cursor::kContourOn);
        EXPECT_EQ(s.T().GetCursor(U(QPoint(300, 220))), Cursor::kSelectLasso);
    }
    {
        XTestModifiers held(Qt::AltModifier);
        EXPECT_EQ(s.T().GetCursor(U(s.OnArch(0.6))), Cursor::kContourPlus);
    }
}

TEST(ContourEditorPress, NearAnAnchorByParameterThePressGrabsItFartherItBends)
{
    ContourSetup s(QSize(640, 240));
    const GR_Point2d L = s.W(40, 120), Rt = s.W(600, 120);
    AddStrokes(s.editor, {Stroke({L, Rt}, s.ink, GR_LineStyle::ThickLine, s.Width())});
    // The length in pixels turns pixel offsets into parameters. At about 560 pixels, 10 of them
    // are about 0.018 and 20 about 0.036, on either side of a margin of 0.025.
    const int length = s.Dev(Rt).x() - s.Dev(L).x();
    ASSERT_GT(length, 500);
    // 10 pixels in: beyond the 7-pixel anchor pick, inside 2.5 % of the segment.
    const QPoint near(s.Dev(L).x() + 10, s.Dev(L).y()), far(s.Dev(L).x() + 20, s.Dev(L).y());
    // Tied to the tool's constant, so a change of the margin that spoils the two test points stops
    // the test here and not in a later check.
    ASSERT_LT(10.0 / length, Tool::kAnchorParameterMargin);
    ASSERT_GT(20.0 / length, Tool::kAnchorParameterMargin);
    Click(s.editor, QPoint(320, s.Dev(L).y()));
    ASSERT_EQ(s.Anchors(), PointSet({L, Rt}));
    // Read after the click is over: the bending state outlasts the release, and it is the next
    // press, on an anchor, that clears it.
    EXPECT_TRUE(s.T().IsBending()) << "the middle of the segment bends";

    // Press and release are sent separately so that the state can be read while the button is
    // down.
    QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, near);
    ASSERT_NE(s.T().GetGrabbedAnchor(), nullptr);
    EXPECT_EQ(*s.T().GetGrabbedAnchor(), L);
    EXPECT_FALSE(s.T().IsBending());
    QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, near);
    // The anchor pick itself does not reach this far, and still the click selects L, just as one
    // on the anchor would.
    EXPECT_EQ(s.Selected(), PointSet({L}));
    EXPECT_EQ(s.T().GetGrabbedAnchor(), nullptr) << "the release lets go";

    QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, far);
    EXPECT_EQ(s.T().GetGrabbedAnchor(), nullptr);
    EXPECT_TRUE(s.T().IsBending());
    // The allowance of 0.01 is some 5 pixels on this segment, enough for rounding and still clear
    // of both L and the middle.
    EXPECT_NEAR(s.T().GetBendParameter(), 20.0 / length, 0.01);
    QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, far);
}

TEST(ContourEditorPress, EachGestureKindSetsItsMode)
{
    ThreeComponents s;
    Click(s.editor, s.OnArch(0.5));
    Click(s.editor, s.Dev(s.E));
    using Check = std::function<void()>;
    struct Row {
        const char* what;
        QPoint at;
        Qt::KeyboardModifiers held;
        Check check;
    };
    const std::vector<Row> rows = {
        {"paper: rectangle", QPoint(300, 220), {},
         [&] {
             EXPECT_EQ(s.T().GetCursorMode(), Tool::kRectangle);
             // The two recorders are told apart by their type. The mode alone would not show that
             // the right one was created.
             EXPECT_NE(dynamic_cast<const DT_RectRecorder*>(s.T().GetRecorder()), nullptr);
         }},
        {"paper with the lasso key: lasso", QPoint(300, 220), Qt::ControlModifier,
         [&] {
             EXPECT_EQ(s.T().GetCursorMode(), Tool::kLasso);
             EXPECT_NE(dynamic_cast<const DT_LassoRecorder*>(s.T().GetRecorder()), nullptr);
         }},
    };
    for (const Row& row : rows) {
        XTestModifiers held(row.held);
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, row.held, row.at);
        row.check();
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, row.held, row.at);
        EXPECT_EQ(s.T().GetCursorMode(), Tool::kNone) << row.what;
        EXPECT_EQ(s.T().GetRecorder(), nullptr) << row.what;
    }
    // Those clicks on paper emptied the set; select the arch and E again.
    Click(s.editor, s.OnArch(0.5));
    // The order matters: the component first, so that the anchor is in the working set, then the
    // anchor, so that its handle can be pressed.
    Click(s.editor, s.Dev(s.E));
    ASSERT_EQ(s.Selected(), PointSet({s.E}));
    const std::vector<Row> grabs = {
        {"anchor: grabbed", s.Dev(s.E), {},
         [&] {
             // A failing ASSERT in a check leaves only that lambda, and the row goes on to its
             // release, so the button is not left down for the next one.
             ASSERT_NE(s.T().GetGrabbedAnchor(), nullptr);
             EXPECT_EQ(*s.T().GetGrabbedAnchor(), s.E);
             EXPECT_EQ(s.T().GetPickedHandle(), nullptr);
         }},
        {"handle: picked", s.Dev(s.c2), {},
         [&] {
             ASSERT_NE(s.T().GetPickedHandle(), nullptr);
             // The first half is the anchor and the second the handle. Picking a handle leaves the
             // selected anchors as they were.
             EXPECT_EQ(*s.T().GetPickedHandle(), Tool::Handle(s.E, s.c2));
             EXPECT_EQ(s.Selected(), PointSet({s.E}));
         }},
        {"component with the lasso key: moving components", s.OnArch(0.6), Qt::ControlModifier,
         [&] {
             EXPECT_TRUE(s.T().IsMovingComponents());
             EXPECT_FALSE(s.T().IsBending());
         }},
        {"component: bending", s.OnArch(0.6), {},
         [&] {
             EXPECT_TRUE(s.T().IsBending());
             EXPECT_FALSE(s.T().IsMovingComponents());
         }},
        // Its release retracts E's handles (an edit): last.
        {"anchor with Command: spreading its handles", s.Dev(s.E), Qt::ControlModifier,
         [&] {
             EXPECT_EQ(s.T().GetCursorMode(), Tool::kSpreading);
             ASSERT_NE(s.T().GetPickedHandle(), nullptr);
             // No single handle is meant when all of them are spread, so the anchor stands in both
             // halves of the pair.
             EXPECT_EQ(*s.T().GetPickedHandle(), Tool::Handle(s.E, s.E));
             EXPECT_TRUE(s.T().IsSpreadingHandles());
             EXPECT_EQ(s.Selected(), PointSet({s.E}));
         }},
    };
    for (const Row& row : grabs) {
        SCOPED_TRACE(row.what);
        {
            // The inner scope ends the held keys before the checks and before the click below,
            // which has to arrive as a plain click.
            XTestModifiers held(row.held);
            QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, row.held, row.at);
            row.check();
            EXPECT_EQ(s.Components(), std::set<std::string>({"Q"}));
            EXPECT_EQ(s.T().GetRecorder(), nullptr);
            QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, row.held, row.at);
        }
        // Everything the press set up must be gone after the release. IsBending is not among these
        // checks, as it stays set until another press.
        EXPECT_EQ(s.T().GetPickedHandle(), nullptr);
        EXPECT_EQ(s.T().GetGrabbedAnchor(), nullptr);
        EXPECT_FALSE(s.T().IsMovingComponents());
        EXPECT_EQ(s.T().GetCursorMode(), Tool::kNone);
        // Selects E again, so the next row finds the handle shown at the place where it presses.
        Click(s.editor, s.Dev(s.E));
    }
}

namespace {

// A tool whose picks name a stroke's layer but no component.
class NullComponentTool : public DT_ContourEditingTool {
public:
    NullComponentTool(DT_ToolContext* context, GR_Layer* layer) : DT_ContourEditingTool(context), m_layer(layer) {}
    std::unique_ptr<GR_PickableObj> PickGeometricalyAt(const UT_Point&) override
    {
        // The position is ignored, so a press anywhere gives this result. A new object is made for
        // each call, as the caller takes it over.
        return std::make_unique<GR_AnchorData<ComponentRef>>(ComponentRef(m_layer, nullptr));
    }
    GR_Layer* m_layer;
};

} // namespace

TEST(ContourEditorPress, APickOnAStrokeOfNoComponentCountsAsNothing)
{
    ThreeComponents s;
    NullComponentTool tool(&Context(s.editor), s.layer1);
    // Fills the working set first; without this the empty sets after the press would say nothing.
    ASSERT_TRUE(tool.SelectAll());
    const UT_Point at(200, 200);
    // The handlers are called directly, because the canvas sends its events to the editor's own
    // tool and not to this one. No flags means no Shift, and therefore a set that starts afresh.
    tool.OnLButtonDown(PL_Keyboard::Flags(0), at, 1.0f);
    EXPECT_TRUE(tool.GetAnchors().empty()) << "a press on nothing without Shift empties the set";
    EXPECT_TRUE(tool.GetSelectedComponents().empty());
    EXPECT_EQ(tool.GetCursorMode(), Tool::kRectangle);
    EXPECT_FALSE(tool.IsBending());
    tool.OnLButtonUp(PL_Keyboard::Flags(0), at);
    EXPECT_EQ(tool.GetRecorder(), nullptr);
    // The cursor over such a stroke is the one shown over paper, so what the user sees agrees with
    // what a press does.
    EXPECT_EQ(tool.GetCursor(at), RM_CursorManagerInterface::kContour);
}

TEST(ContourEditorRecord, StoredSelectionComesBackByPositionAndPointsOnNothingAreSkipped)
{
    ThreeComponents s;
    Click(s.editor, s.OnArch(0.5));
    // Shift adds P to Q. The plain click on E that follows selects an anchor inside the working
    // set and leaves both components in it.
    Click(s.editor, QPoint((s.Dev(s.A) + s.Dev(s.B)) / 2), Qt::ShiftModifier);
    Click(s.editor, s.Dev(s.E));
    const PointSet anchors = s.Anchors();
    ASSERT_EQ(anchors, PointSet({s.A, s.B, s.C, s.D, s.E}));
    ASSERT_EQ(s.Selected(), PointSet({s.E}));

    DB_MemFile record;
    {
        CPersistentStore store(&record, true);
        EXPECT_TRUE(s.T().StoreSelection(store));
    }
    // Count, then two doubles and a bool per anchor, in map order.
    ASSERT_EQ(record.GetLength(), 4u + 17u * 5u);
    {
        // Goes back to the start of the record, so the values are read in the order in which they
        // were written.
        record.Reset();
        CPersistentStore store(&record, true);
        uint32_t count = 0;
        store >> count;
        EXPECT_EQ(count, 5u);
        for (const auto& [p, a] : s.T().GetAnchors()) {
            double x = 0, y = 0;
            bool selected = false;
            store >> x >> y >> selected;
            EXPECT_EQ(GR_Point2d(x, y), p);
            EXPECT_EQ(selected, p == s.E);
        }
    }
    // Empties the tool, so that whatever is found after restoring can only have come from the
    // record.
    s.T().SetEmptySelection();
    EXPECT_FALSE(s.T().SelectionExist());
    record.Reset();
    {
        CPersistentStore store(&record, true);
        EXPECT_TRUE(s.T().RestoreSelection(store));
    }
    // Components come back by position: C also lies on R, which comes along.
    EXPECT_EQ(s.Anchors(), PointSet({s.A, s.B, s.C, s.D, s.E, s.F}));
    // F came along with R but was not in the record, so it is not selected. Only E carried the
    // flag.
    EXPECT_EQ(s.Selected(), PointSet({s.E}));
    EXPECT_EQ(s.Components(), std::set<std::string>({"P", "Q", "R"}));

    // A point on no stroke after P's points and before R's and Q's (an anchor
    // an edit took away) leaves what the earlier points brought back.
    std::set<Tool::SelectionItem> items;
    // The set now has six items, because the restored selection includes F as well as the five
    // anchors first stored.
    s.T().StoreSelection(items);
    ASSERT_EQ(items.size(), 6u);
    const Tool::SelectionItem nothing{s.W(140, 200), true};
    // Makes sure of the order the case depends on: the stray point sorts after C and before F, so
    // it is met halfway through the restore. A restore that gave up there would lose Q, whose
    // points come later.
    ASSERT_TRUE(GR_Point2d::PointLessXY(s.C, nothing.point) && GR_Point2d::PointLessXY(nothing.point, s.F));
    items.insert(nothing);
    // The stray point is marked as selected, yet it must appear neither among the anchors nor
    // among the selected ones.
    s.T().RestoreSelection(items);
    EXPECT_EQ(s.Components(), std::set<std::string>({"P", "Q", "R"}));
    EXPECT_EQ(s.Anchors(), PointSet({s.A, s.B, s.C, s.D, s.E, s.F}));
    EXPECT_EQ(s.Selected(), PointSet({s.E}));

    // In a drawing holding only P, Q's points meet nothing: Q is left out, P kept.
    s.editor.Goto(s.editor.Vector(), 1);
    s.editor.MakeDrawing();
    GR_Layer* only = AddStrokes(s.editor, {Stroke({s.A, s.B}, s.ink, GR_LineStyle::ThickLine, s.Width()),
                                          Stroke({s.B, s.C}, s.ink, GR_LineStyle::ThickLine, s.Width())});
    record.Reset();
    {
        CPersistentStore store(&record, true);
        EXPECT_TRUE(s.T().RestoreSelection(store));
    }
    // The components of this drawing are new objects, which Components() would name "?". The test
    // therefore counts them and compares the layer.
    ASSERT_EQ(s.T().GetSelectedComponents().size(), 1u);
    EXPECT_EQ(s.T().GetSelectedComponents().begin()->m_layer, only);
    EXPECT_EQ(s.Anchors(), PointSet({s.A, s.B, s.C}));
    EXPECT_TRUE(s.Selected().empty()) << "E is gone";
}

TEST(ContourEditorRecord, SelectAllAndEscapeAndNoDrawing)
{
    ThreeComponents s;
    EXPECT_TRUE(s.T().IsSupportingFeature(CDrawTool::kDelete));
    EXPECT_TRUE(s.T().IsSupportingFeature(CDrawTool::kSmooth));
    EXPECT_TRUE(s.T().IsSupportingFeature(CDrawTool::kOwnsSelection));
    EXPECT_FALSE(s.T().IsSupportingFeature(CDrawTool::kClipboard));
    EXPECT_FALSE(s.T().IsSupportingFeature(CDrawTool::kPageElements));
    EXPECT_TRUE(s.T().SelectAll());
    EXPECT_EQ(s.Components(), std::set<std::string>({"P", "Q", "R"}));
    EXPECT_EQ(s.Anchors(), PointSet({s.A, s.B, s.C, s.D, s.E, s.F}));
    // Select All takes in the components and also selects each of their anchors, unlike a click on
    // a component, which selects none.
    EXPECT_EQ(s.Selected(), s.Anchors());
    QTest::keyClick(s.editor.Canvas(), Qt::Key_Escape);
    EXPECT_FALSE(s.T().SelectionExist());
    EXPECT_TRUE(s.T().GetSelectedComponents().empty());
    EXPECT_TRUE(s.T().GetSelectedAnchors().empty());

    DB_MemFile record;
    {
        CPersistentStore store(&record, true);
        // The false result does not mean that nothing was written: the record still gets its count
        // of zero, the 4 bytes checked below.
        EXPECT_FALSE(s.T().StoreSelection(store)) << "nothing to store";
    }
    EXPECT_EQ(record.GetLength(), 4u);
    // This record holds a full selection, so when restoring it fails further down, the cause is
    // the empty cell and not an empty record.
    ASSERT_TRUE(s.T().SelectAll());
    DB_MemFile full;
    {
        CPersistentStore store(&full, true);
        EXPECT_TRUE(s.T().StoreSelection(store));
    }
    // An empty cell: no vector drawing.
    s.editor.Goto(s.editor.Vector(), 2);
    ASSERT_EQ(s.editor.CurrentDrawing(), nullptr);
    EXPECT_FALSE(s.T().SelectAll());
    full.Reset();
    {
        CPersistentStore store(&full, true);
        // Without a drawing there is nothing to match positions against: the call reports failure
        // and the working set is empty afterwards.
        EXPECT_FALSE(s.T().RestoreSelection(store));
    }
    EXPECT_FALSE(s.T().SelectionExist());
    Click(s.editor, QPoint(100, 100));
    EXPECT_FALSE(s.T().SelectionExist());
    // A damaged record raises instead of reading past its end.
    DB_MemFile damaged;
    {
        CPersistentStore store(&damaged, true);
        // The count promises 1000 anchors of 17 bytes each, and no byte follows. The restore has
        // to fail while reading and not go on with made-up points.
        store << uint32_t(1000);
    }
    damaged.Reset();
    CPersistentStore store(&damaged, true);
    EXPECT_ANY_THROW(s.T().RestoreSelection(store));
}

namespace {

// The marks of the tool with QPainter: outlines (hairlines), handle
// lines, handle circles and anchor squares, at the tool's sizes and colours.
struct Marks {
    std::vector<QPainterPath> outlines;
    std::vector<std::pair<QPointF, QPointF>> handleLines;
    std::vector<QPointF> handleCircles;
    // The flag is true for a selected anchor, whose square is filled white instead of blue.
    std::vector<std::pair<QPointF, bool>> squares;
};

// Paints over a copy of the unmarked picture, in the order outlines, handle lines, circles,
// squares. The order shows: the circle at the arch's first handle is only 4 pixels from D, so D's
// square covers part of it.
QImage Reference(const QImage& under, const Marks& marks)
{
    QImage image = under.copy();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor blue(64, 128, 255), white(255, 255, 255), red(255, 64, 64);
    p.setBrush(Qt::NoBrush);
    // The preview line style names no palette colour: the canvas shows it in
    // the colour of a missing colour, smoothed.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 0, 0), 1.0));
    for (const QPainterPath& path : marks.outlines)
        p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 is a cosmetic one in Qt, one pixel wide under any transformation.
    p.setPen(QPen(blue, 0));
    for (const auto& [a, b] : marks.handleLines)
        p.drawLine(a, b);
    p.setBrush(red);
    // The constant is a diameter, while drawEllipse takes a centre and two radii.
    const double r = Tool::kHandleCircle / 2;
    for (const QPointF& c : marks.handleCircles)
        p.drawEllipse(c, r, r);
    const double h = Tool::kAnchorSquare / 2;
    for (const auto& [c, selected] : marks.squares) {
        p.setBrush(selected ? white : blue);
        p.drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
    }
    // Ends the painting before the image is returned, so that no painter is still active on it.
    p.end();
    return image;
}

// Keeps the fraction of a pixel, which whole device points lose, so the reference is not shifted
// by up to half a pixel against the tool's drawing.
QPointF DeviceF(EditorFixture& editor, const GR_Point2d& m)
{
    GR_Point2d d;
    Context(editor).GetGrOps()->ModelToDevice(m, d);
    return QPointF(d.x, d.y);
}

} // namespace

TEST(ContourEditorDrawing, AnchorsHandlesAndOutlinesBesideQPainter)
{
    ThreeComponents s;
    // Scaling to 320 by 240 makes image pixels match the canvas coordinates used for clicking,
    // whatever size the grab has.
    auto shot = [&] { return s.editor.Grab().convertToFormat(QImage::Format_RGB32).scaled(QSize(320, 240)); };
    // Taken before anything is selected: it is the ground for the reference and also the picture
    // that the marks have to improve on.
    const QImage base = shot();
    Click(s.editor, s.OnArch(0.5));
    Click(s.editor, s.Dev(s.E));
    Click(s.editor, QPoint((s.Dev(s.A) + s.Dev(s.B)) / 2), Qt::ShiftModifier);
    // Shift adds B to E. That gives one selected anchor on a curve, where handles appear, and one
    // between straight segments, where none do.
    Click(s.editor, s.Dev(s.B), Qt::ShiftModifier);
    ASSERT_EQ(s.Selected(), PointSet({s.E, s.B}));
    const QImage ours = shot();
    // Writes the pictures to the directory named by the variable, to be looked at after a failure;
    // the result of the test does not depend on it.
    if (const char* dir = std::getenv("VZ_CONTOUR_SHOTS")) {
        ours.save(QString(dir) + "/ours.png");
        base.save(QString(dir) + "/base.png");
    }

    Marks marks;
    QPainterPath arch(DeviceF(s.editor, s.D));
    arch.cubicTo(DeviceF(s.editor, s.c1), DeviceF(s.editor, s.c2), DeviceF(s.editor, s.E));
    marks.outlines.push_back(arch);
    QPainterPath v(DeviceF(s.editor, s.A));
    v.lineTo(DeviceF(s.editor, s.B));
    v.lineTo(DeviceF(s.editor, s.C));
    marks.outlines.push_back(v);
    // E selected: the arch's handles at both its ends; B's straight segments show nothing more.
    marks.handleLines = {{DeviceF(s.editor, s.D), DeviceF(s.editor, s.c1)}, {DeviceF(s.editor, s.E), DeviceF(s.editor, s.c2)}};
    marks.handleCircles = {DeviceF(s.editor, s.c1), DeviceF(s.editor, s.c2)};
    for (const GR_Point2d& a : {s.A, s.B, s.C, s.D, s.E})
        marks.squares.push_back({DeviceF(s.editor, a), a == s.E || a == s.B});
    const QImage reference = Reference(base, marks);
    if (const char* dir = std::getenv("VZ_CONTOUR_SHOTS"))
        reference.save(QString(dir) + "/reference.png");

    // Limits the comparison to the area around the marks, since large stretches of untouched paper
    // would raise both values and hide differences.
    const QRect region(20, 20, 260, 120);
    const double psnr = PSNR(ours.copy(region), reference.copy(region));
    const double without = PSNR(ours.copy(region), base.copy(region));
    RecordProperty("psnr", std::to_string(psnr));
    // Two conditions: close to the reference in itself, and at least 8 dB closer to it than to the
    // picture without marks. The second one fails if the tool drew nothing, even where the first
    // might let it pass.
    EXPECT_GT(psnr, 24.0);
    EXPECT_GT(psnr, without + 8.0);
    // Squares twice the size are another picture.
    Marks bigger = marks;
    // Checks that the measure is fine enough: squares 10 pixels wide, painted over the same
    // reference, must lower the value by more than 3 dB.
    QImage big = base.copy();
    {
        QPainter p(&big);
        p.drawImage(0, 0, Reference(base, marks));
        p.setPen(QPen(QColor(64, 128, 255), 0));
        p.setBrush(QColor(64, 128, 255));
        for (const auto& [c, selected] : marks.squares)
            p.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
    }
    EXPECT_LT(PSNR(ours.copy(region), big.copy(region)), psnr - 3.0);

    // Around B (straight segments only): the square alone, no handle line or circle.
    const QPoint b = s.Dev(s.B);
    for (int dx = -9; dx <= 9; ++dx)
        for (int dy = -9; dy <= 9; ++dy) {
            // Leaves out the 7 by 7 pixels of the square itself and looks at the rest of a 19 by
            // 19 field. Only the exact red of a handle circle counts as a failure, so the stroke
            // and the outline may pass through.
            if (std::abs(dx) <= 3 && std::abs(dy) <= 3)
                continue;
            const QRgb px = ours.pixel(b.x() + dx, b.y() + dy);
            EXPECT_FALSE(qRed(px) == 255 && qGreen(px) == 64 && qBlue(px) == 64) << "no handle circle near B";
        }
}

TEST(ContourEditorDrawing, ThePivotIsGreenWhileShiftIsHeld)
{
    ThreeComponents s;
    Click(s.editor, s.OnArch(0.5));
    const QPoint at(290, 200);
    Click(s.editor, at, Qt::ShiftModifier);
    // Takes a new picture on each call, because the mark depends on the key held at the moment of
    // drawing. The pixel is the pivot's own, and its colour must match exactly.
    auto green = [&] {
        const QImage image = s.editor.Grab().convertToFormat(QImage::Format_RGB32).scaled(QSize(320, 240));
        const QRgb px = image.pixel(at);
        return qRed(px) == 32 && qGreen(px) == 200 && qBlue(px) == 32;
    };
    // The pivot is already set by the Shift-click, but the key is up again, so nothing is drawn
    // for it.
    EXPECT_FALSE(green());
    {
        XTestModifiers held(Qt::ShiftModifier);
        EXPECT_TRUE(green());
    }
    EXPECT_FALSE(green());
}

TEST(ContourEditorDrawing, APickingPassResolvesToAnchorsHandlesAndComponents)
{
    ThreeComponents s;
    Click(s.editor, s.OnArch(0.5));
    Click(s.editor, s.Dev(s.E));
    s.editor.Grab();
    DT_ContourEditingTool& tool = s.T();

    DT_Picking picking(CGraphicOps::PickToolPass);
    CCanvasObjAdapter<DT_ContourEditingTool> adapter(&tool);
    // Asserted, since the picks below would have no drawing pass to read from.
    ASSERT_TRUE(picking.Begin(Context(s.editor)));
    picking.Draw(adapter);
    picking.End();
    // At E: a copy of its record, working position and selection kept.
    auto* anchor = dynamic_cast<GR_AnchorData<Tool::AnchorPointsCanvasObj>*>(picking.PickAt(U(s.Dev(s.E))));
    ASSERT_NE(anchor, nullptr);
    // The picking pass carries the whole anchor record, while PickGeometricalyAt gives just a
    // point for the same anchor. Code that handles picks has to expect both types.
    EXPECT_EQ(anchor->m_value.GetPoint(), s.E);
    EXPECT_EQ(anchor->m_value.m_position, s.E);
    EXPECT_TRUE(anchor->m_value.m_selected);
    // On the arch: the component; every component of the drawing is pickable, selected or not.
    auto* component = dynamic_cast<GR_AnchorData<Tool::ComponentRef>*>(picking.PickAt(U(s.OnArch(0.5))));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->m_value.second, s.Q);
    // Only Q is selected, and R in the other layer is found all the same, so the pass must draw
    // more than the working set.
    auto* other = dynamic_cast<GR_AnchorData<Tool::ComponentRef>*>(
        picking.PickAt(U(QPoint((s.Dev(s.C) + s.Dev(s.F)) / 2))));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_value.second, s.R);
    // PickAt returns plain pointers into what the pass recorded, so all values are read before the
    // pass is terminated and flushed.
    picking.Terminate(Context(s.editor));
    picking.Flush();

    // The handle groups alone: each resolves to its anchor, carried twice.
    Tool::AnchorPointsCanvasObj record = tool.GetAnchors().at(s.E);
    CCanvasObjFunctionAdapter<Tool::AnchorPointsCanvasObj> handles(&record,
                                                                   &Tool::AnchorPointsCanvasObj::DrawControlPoints);
    ASSERT_TRUE(picking.Begin(Context(s.editor)));
    picking.Draw(handles);
    picking.End();
    auto* handle = dynamic_cast<GR_AnchorData<Tool::Handle>*>(picking.PickAt(U(s.Dev(s.E))));
    ASSERT_NE(handle, nullptr);
    // Handle and anchor are the same point here, the same form of pair that a press with Command
    // on the anchor gives.
    EXPECT_EQ(handle->m_value, Tool::Handle(s.E, s.E));
    EXPECT_EQ(picking.PickAt(U(s.Dev(s.c2))), nullptr) << "no circle at the handle in a picking pass";
    picking.Terminate(Context(s.editor));
}

TEST(ContourEditorRecord, AnEditThatRebuildsTheTopologyReselectsByPosition)
{
    ThreeComponents s;
    Click(s.editor, s.OnArch(0.5));
    Click(s.editor, s.Dev(s.E));
    ASSERT_EQ(s.Selected(), PointSet({s.E}));
    // Keeps the serial and not the pointer: after the rebuild the old component must not be looked
    // into, while a number can still be compared.
    const GR_TopologySerial before = s.T().GetSelectedComponents().begin()->m_componentSerial;
    // A stroke added to the arch's layer: the layer's components are built anew.
    GR_DrawingAccess& access = Context(s.editor).GetCurrentDrawingAccess();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    // The new stroke lies apart from the others, so the arch keeps its shape and anchors, and only
    // the component object standing for it changes.
    access.Insert(Stroke({s.W(40, 200), s.W(120, 200)}, s.ink, GR_LineStyle::ThickLine, s.Width()), s.layer1);
    access.EndOperations(true);
    GR_Component* arch = nullptr;
    int i = 0;
    // Looks the arch up afresh. It is still the third stroke of the layer, but the Q kept by the
    // fixture is the component from before the edit.
    for (GR_VectorStroke* stroke : s.layer1->GetStrokes())
        if (i++ == 2)
            arch = s.layer1->FindComponent(stroke);
    ASSERT_NE(arch, nullptr);
    // Without a new serial there would be nothing to reselect, and the checks below would pass
    // without testing anything.
    ASSERT_NE(arch->GetSerial(), before) << "the edit rebuilt the components";
    // The tool notices the rebuilt components while drawing, so this has to come before the
    // working set is looked at.
    s.editor.Grab();  // draws the working set
    ASSERT_EQ(s.T().GetSelectedComponents().size(), 1u);
    EXPECT_EQ(s.T().GetSelectedComponents().begin()->m_component, arch);
    EXPECT_EQ(s.Anchors(), PointSet({s.D, s.E}));
    EXPECT_EQ(s.Selected(), PointSet({s.E}));
    // Pressing goes on from the live working set.
    Click(s.editor, s.Dev(s.D));
    // The click finds D in the renewed anchor map and moves the selection there, so presses use
    // the new components as well.
    EXPECT_EQ(s.Selected(), PointSet({s.D}));
}
