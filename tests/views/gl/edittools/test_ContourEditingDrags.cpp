// The contour editor's drags in the editor window, read back from the
// drawing: the drag threshold, anchors moved, rotated and scaled about the
// pivot (modifiers switching mid-drag), smooth joints kept by handle drags,
// handles retracted and fanned out, bends reaching every layer sharing the
// path, component moves previewed until the release, and every gesture one
// "Contour Editing" step undone and redone byte for byte.
#include "views/gl/edittools/ContourToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/project/CAnimationSetObj.h"
#include "views/tools/DT_ToolsSettings.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace painttest;
using namespace contourtest;

namespace {

// Qt wants AA_ShareOpenGLContexts set before the application object is constructed. A
// namespace-scope initializer runs ahead of that; the bool is there only to give the lambda
// something to initialize.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

constexpr double kPi = 3.14159265358979323846;
// Working positions and stored paths are both rounded to 1/1024.
constexpr double kTolerance = 2.0 / 1024.0;

// Fixture of the drag tests. Snapping to the contour is off because the expected positions are
// worked out from the pointer alone.
struct DragSetup : ContourSetup {
    DragSetup() : ContourSetup(QSize(640, 480))
    {
        ZoomInTo(1.5);
        Context(editor).GetSettings()->m_snapToContour = false;
    }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    // Mouse events carry whole pixels, so a target chosen in model space is rounded when it is
    // turned into a device point. The tests therefore take the pointer's place as M(Dev(target)),
    // not as target itself.
    GR_Point2d M(const QPoint& p) { return ToModel(editor, p); }
    // Copies the pointers, not the strokes. The tests call this again after a gesture and do not
    // hold on to an earlier result, so they read the path as it stands now.
    std::vector<GR_VectorStroke*> Strokes(GR_Layer* layer)
    {
        return std::vector<GR_VectorStroke*>(layer->GetStrokes().begin(), layer->GetStrokes().end());
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. With no stroke the
    // result is null, with several it is the first one, and in both cases a failure is already
    // recorded.
    GR_VectorStroke* Only(GR_Layer* layer)
    {
        const auto strokes = Strokes(layer);
        EXPECT_EQ(strokes.size(), 1u);
        return strokes.empty() ? nullptr : strokes.front();
    }
};

// A positive angle turns +x towards +y: (1, 0) about the origin by a quarter turn gives (0, 1).
// AngleBetween has the same sign, so its result can be passed straight in, whichever way y points
// on the screen.
GR_Point2d Rotated(const GR_Point2d& p, const GR_Point2d& pivot, double angle)
{
    const GR_Vector2d v = p - pivot;
    return pivot + GR_Vector2d(v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle));
}

// The factor applies to the offset from the pivot: a point 200 units away with k = 1.5 ends 300
// units away in the same direction, and k = 1 leaves it in place.
GR_Point2d Scaled(const GR_Point2d& p, const GR_Point2d& pivot, double k) { return pivot + (p - pivot) * k; }

// Signed angle from u to w, from their cross and dot products, so neither needs unit length: (1,
// 0) to (0, 2) gives atan2(2, 0), a quarter turn. The result lies between -pi and pi.
double AngleBetween(const GR_Vector2d& u, const GR_Vector2d& w)
{
    return std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y);
}

// Checks each axis by itself, so a diagonal error may be somewhat longer than the tolerance.
// Callers widen it to 3/1024 where the wanted point is built from a length and a direction that
// were themselves rounded.
void ExpectNear(const GR_Point2d& got, const GR_Point2d& want, const std::string& what, double tolerance = kTolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

// One pointer event of a drag. The modifiers belong to the single event, so a list of moves can
// press or let go of a key halfway through.
struct Move {
    QPoint at;
    Qt::KeyboardModifiers held;
};

void Press(EditorFixture& editor, const QPoint& at, Qt::KeyboardModifiers held = {})
{
    QTest::mousePress(editor.Canvas(), Qt::LeftButton, held, at);
}

// Goes through mouseEvent because QTest::mouseMove has no parameter for modifiers, and the tests
// need them on each move.
void MoveTo(EditorFixture& editor, const Move& move)
{
    QTest::mouseEvent(QTest::MouseMove, editor.Canvas(), Qt::NoButton, move.held, move.at);
}

// Takes the last move again, so the button comes up where the pointer already is and under the
// same keys; the release then adds no travel of its own.
void Release(EditorFixture& editor, const Move& last)
{
    QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, last.held, last.at);
}

// The smallest distance from p to the path, sampled finely.
double DistanceToPath(const GR_BezierPath2d& path, const GR_Point2d& p)
{
    // The path parameter runs one unit per segment, from 0 to the number of on-curve points less
    // one: a single segment has two such points and is sampled from 0 to 1 in steps of 1/4000. The
    // result can only be a little larger than the true distance, as it is taken at samples.
    double best = 1e300;
    const double last = double(path.GetNumPointsOnCurve() - 1);
    for (int i = 0; i <= 4000; ++i)
        best = std::min(best, path.Evaluate(last * i / 4000.0).GetDistance(p));
    return best;
}

} // namespace

// The threshold looks at each axis, not at the sum of the two: (2, 2) adds up to 4 and starts
// nothing, while (3, 0) adds up to 3 and drags. Negative offsets are included so that a comparison
// without the absolute value would fail.
TEST(ContourEditorDrag, TwoPixelsOnEachAxisStartNothingThreeOnOneAxisStartTheDrag)
{
    DragSetup s;
    const GR_Point2d A = s.W(200, 240), B = s.W(440, 240);
    // Kept as an index and looked up again after each gesture, so the loop does not depend on the
    // layer object surviving the undo that ends a dragging row.
    const int layer = s.IndexOf(AddStrokes(s.editor, {Stroke({A, B}, s.ink, GR_LineStyle::ThickLine, s.Width())}));
    struct Row {
        QPoint offset;
        bool drags;
    };
    const Row rows[] = {{{2, 2}, false}, {{-2, -2}, false}, {{2, -2}, false},
                        {{3, 0}, true},  {{0, -3}, true},   {{-3, 2}, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "offset " << row.offset.x() << ", " << row.offset.y());
        // The first click takes the stroke into the working set, which is what makes its anchors
        // available; the second selects A. The assertion after them makes sure that each row
        // starts from this state.
        Click(s.editor, QPoint(320, s.Dev(A).y()));
        Click(s.editor, s.Dev(A));
        ASSERT_EQ(s.Selected(), PointSet({A}));
        const auto before = StoredDrawingRecord(*s.drawing);
        // The rows share one undo stack, so the count is read anew in each row and compared by
        // difference.
        const size_t steps = s.Undo().GetUndoCount();
        const QPoint at = s.Dev(A);
        Press(s.editor, at);
        MoveTo(s.editor, {at + row.offset, {}});
        // Checked before the release, because the drag state exists only while the button is down.
        // The flag and the cursor mode have to agree.
        EXPECT_EQ(s.T().IsDragging(), row.drags);
        EXPECT_EQ(s.T().GetCursorMode() == Tool::kDragging, row.drags);
        Release(s.editor, {at + row.offset, {}});
        EXPECT_EQ(s.Undo().GetUndoCount(), steps + (row.drags ? 1u : 0u));
        if (!row.drags) {
            EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == before) << "nothing moved";
            continue;
        }
        // The anchor moves by the travel of the pointer and does not jump to it. The press lands
        // on the whole pixel nearest A, so the difference of two converted pixels is added to A
        // itself.
        const GR_Vector2d d = s.M(at + row.offset) - s.M(at);
        ExpectNear(s.Only(s.LayerAt(layer))->GetPath().GetFromPoint(), A + d, "the anchor followed the pointer");
        ExpectNear(s.Only(s.LayerAt(layer))->GetPath().GetToPoint(), B, "the other end stayed");
        // Undoing also puts A back for the next row, which clicks at the same device point.
        ASSERT_TRUE(s.Undo().Undo());
        EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == before);
    }
}

// Each row states its moves in pixels and computes the wanted anchor on its own in model space.
// The moves are made on the canvas, and the computed point is compared with the stored path after
// the release.
TEST(ContourEditorDrag, AnchorsMoveRotateAndScaleAboutThePivotAndModifiersSwitchMidDrag)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, option = Qt::AltModifier;
    struct Row {
        const char* what;
        // Moves after the press on the anchor, built from the anchor's and the pivot's device points.
        std::function<std::vector<Move>(QPoint anchor, QPoint pivot, int far)> moves;
        // Where the anchor ends, from the anchor, the pivot and the model points of the moves.
        std::function<GR_Point2d(DragSetup&, GR_Point2d anchor, GR_Point2d pivot, const std::vector<Move>&)> expected;
    };
    // The angle the pointer sweeps about the pivot between two moves. It is measured between model
    // points, so its sign fits Rotated without regard to the direction of the device's y axis.
    auto turn = [](DragSetup& s, const GR_Point2d& pivot, const Move& from, const Move& to) {
        return AngleBetween(s.M(from.at) - pivot, s.M(to.at) - pivot);
    };
    const std::vector<Row> rows = {
        {"translate",
         [&](QPoint a, QPoint, int) { return std::vector<Move>{{a + QPoint(30, -20), none}, {a + QPoint(50, -35), none}}; },
         [](DragSetup& s, GR_Point2d A, GR_Point2d, const std::vector<Move>& m) {
             // Taking (50, -35) off the last move gives back the press pixel, which the callback
             // is not handed. The first move at (30, -20) does not appear: only the whole travel
             // from the press counts, so intermediate moves must not add up.
             return A + (s.M(m[1].at) - s.M(m[1].at - QPoint(50, -35)));
         }},
        {"rotate about the pivot",
         [&](QPoint, QPoint p, int) { return std::vector<Move>{{p + QPoint(100, 0), shift}, {p + QPoint(0, -100), shift}}; },
         [&](DragSetup& s, GR_Point2d A, GR_Point2d P, const std::vector<Move>& m) {
             // The turn is measured from the first move with Shift, not from the press on the
             // anchor. From 100 pixels along x to 100 pixels along y is a quarter turn; its sign
             // depends on the direction of y, hence the absolute value.
             const double angle = turn(s, P, m[0], m[1]);
             EXPECT_NEAR(std::abs(angle), kPi / 2, 0.05);
             return Rotated(A, P, angle);
         }},
        {"rotate with the pointer starting exactly on the pivot: (1, 0) stands in",
         [&](QPoint, QPoint p, int) { return std::vector<Move>{{p, shift}, {p + QPoint(-100, 0), shift}}; },
         [](DragSetup& s, GR_Point2d A, GR_Point2d P, const std::vector<Move>& m) {
             // A pointer on the pivot gives a zero vector, which has no direction to measure from.
             // Ending at (-100, 0) makes half a turn; pi and -pi put the anchor in the same place,
             // so only the size is checked.
             const double angle = AngleBetween(GR_Vector2d(1.0, 0.0), s.M(m[1].at) - P);
             EXPECT_NEAR(std::abs(angle), kPi, 0.05);
             return Rotated(A, P, angle);
         }},
        {"scale from within 100 units of the pivot: by the distance over 100",
         [&](QPoint, QPoint p, int) { return std::vector<Move>{{p + QPoint(30, 0), option}, {p + QPoint(150, 0), option}}; },
         [](DragSetup& s, GR_Point2d A, GR_Point2d P, const std::vector<Move>& m) {
             // Below 100 units the start distance is replaced by 100: an end 150 units out scales
             // by 1.5 wherever the drag began. With the true distance as divisor, a start 5 units
             // out and an end at 50 would enlarge ten times instead of halving.
             EXPECT_LT((s.M(m[0].at) - P).GetLength(), 100.0);
             return Scaled(A, P, (s.M(m[1].at) - P).GetLength() / 100.0);
         }},
        {"scale from beyond 100 units: by the ratio of the distances",
         [&](QPoint, QPoint p, int far) { return std::vector<Move>{{p + QPoint(0, -far), option}, {p + QPoint(0, -far / 2), option}}; },
         [](DragSetup& s, GR_Point2d A, GR_Point2d P, const std::vector<Move>& m) {
             // The pointer starts at least 150 units out and comes in to about half that distance,
             // so the anchor ends about halfway to the pivot. This is the row that shrinks.
             const double start = (s.M(m[0].at) - P).GetLength();
             EXPECT_GT(start, 100.0);
             return Scaled(A, P, (s.M(m[1].at) - P).GetLength() / start);
         }},
        {"Shift pressed mid-drag: the move so far, then a turn from the pointer",
         [&](QPoint a, QPoint p, int) {
             return std::vector<Move>{{a + QPoint(20, 10), none}, {p + QPoint(100, 0), shift}, {p + QPoint(0, -100), shift}};
         },
         [&](DragSetup& s, GR_Point2d A, GR_Point2d P, const std::vector<Move>& m) {
             // The move made before the key went down is kept and becomes the starting shape of
             // the turn. The jump of the pointer from the first move to the second counts neither
             // as travel nor as rotation, and the pivot stays where it was.
             const GR_Vector2d moved = s.M(m[0].at) - s.M(m[0].at - QPoint(20, 10));
             return Rotated(A + moved, P, turn(s, P, m[1], m[2]));
         }},
        {"Option pressed mid-drag: the move so far, then a scale from the pointer",
         [&](QPoint a, QPoint p, int) {
             return std::vector<Move>{{a + QPoint(20, 10), none}, {p + QPoint(30, 0), option}, {p + QPoint(150, 0), option}};
         },
         [](DragSetup& s, GR_Point2d A, GR_Point2d P, const std::vector<Move>& m) {
             const GR_Vector2d moved = s.M(m[0].at) - s.M(m[0].at - QPoint(20, 10));
             // The floor of 100 units is written out here, so the expectation holds whether the
             // first move with Option falls inside or outside it.
             const double k = (s.M(m[2].at) - P).GetLength() / std::max((s.M(m[1].at) - P).GetLength(), 100.0);
             return Scaled(A + moved, P, k);
         }},
        {"Shift released mid-drag: the turn so far, then a move from the pointer",
         [&](QPoint a, QPoint p, int) {
             return std::vector<Move>{{p + QPoint(100, 0), shift}, {p + QPoint(0, -100), shift},
                                      {a + QPoint(0, 60), none}, {a + QPoint(25, 50), none}};
         },
         [&](DragSetup& s, GR_Point2d A, GR_Point2d P, const std::vector<Move>& m) {
             // The first move without Shift is the new starting point, so only (25, 50) less (0,
             // 60), that is (25, -10) pixels, is added to the turned anchor. Measuring from the
             // press would add the whole way back from the pivot as well.
             return Rotated(A, P, turn(s, P, m[0], m[1])) + (s.M(m[3].at) - s.M(m[2].at));
         }},
        {"Option released mid-drag: the scale so far, then a move from the pointer",
         [&](QPoint a, QPoint p, int) {
             return std::vector<Move>{{p + QPoint(30, 0), option}, {p + QPoint(150, 0), option},
                                      {a + QPoint(-20, 40), none}, {a + QPoint(10, 60), none}};
         },
         [](DragSetup& s, GR_Point2d A, GR_Point2d P, const std::vector<Move>& m) {
             // Dividing by a plain 100 relies on the start 30 pixels from the pivot being inside
             // 100 units, which the row that scales from close by checks at the same zoom. The
             // travel added is (30, 20) pixels.
             return Scaled(A, P, (s.M(m[1].at) - P).GetLength() / 100.0) + (s.M(m[3].at) - s.M(m[2].at));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new editor for each row, so that no pivot, selection or undo step carries over.
        DragSetup s;
        const GR_Point2d A = s.W(200, 200), B = s.W(440, 200);
        GR_Layer* layer = AddStrokes(s.editor, {Stroke({A, B}, s.ink, GR_LineStyle::ThickLine, s.Width())});
        const QPoint pivotAt(320, 440);
        Click(s.editor, QPoint(320, s.Dev(A).y()));
        // Shift-click on paper: the pivot, the selection kept.
        Click(s.editor, pivotAt, Qt::ShiftModifier);
        // Tool and test convert the same pixel, so the pivot is compared exactly.
        const GR_Point2d P = s.M(pivotAt);
        ASSERT_EQ(s.T().GetPivot(), P);
        Click(s.editor, s.Dev(A));
        ASSERT_EQ(s.Selected(), PointSet({A}));
        // 150 model units expressed in pixels and rounded up, so that the start is never closer
        // than 150 units. The pivot is at y = 440, and a value below 430 keeps the pointer more
        // than 10 pixels inside the top edge.
        const int far = int(std::ceil(150.0 / Unit(s.editor)));
        ASSERT_LT(far, 430) << "the view is zoomed too far out";
        const std::vector<Move> moves = row.moves(s.Dev(A), pivotAt, far);
        const size_t steps = s.Undo().GetUndoCount();
        Press(s.editor, s.Dev(A));
        for (const Move& m : moves)
            MoveTo(s.editor, m);
        Release(s.editor, moves.back());
        // One step for the whole drag, also in the rows where a key changes halfway: switching the
        // mode must not commit what was done so far.
        ASSERT_EQ(s.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
        GR_VectorStroke* stroke = s.Only(layer);
        ASSERT_NE(stroke, nullptr);
        EXPECT_EQ(stroke->GetPath().GetNumPoints(), 2u) << "a straight segment stays straight";
        ExpectNear(stroke->GetPath().GetFromPoint(), row.expected(s, A, P, moves), "the moved anchor");
        ExpectNear(stroke->GetPath().GetToPoint(), B, "the unselected anchor");
    }
}

namespace {

// G0 - M - G1, two cubics with a joint at M whose incoming handle lies
// 40 units from M at 180 + delta degrees and outgoing one 60 units at 0.
struct SmoothJoint : DragSetup {
    // With a delta of 0 the two handles lie exactly opposite each other; any other value bends the
    // joint by that many degrees. The constructor leaves the joint selected, so a test can press a
    // handle at once.
    explicit SmoothJoint(double deltaDegrees)
    {
        M0 = W(320, 240);
        G0 = M0 + GR_Vector2d(-200, 0), G1 = M0 + GR_Vector2d(200, 0);
        const double a = kPi + deltaDegrees * kPi / 180.0;
        in = M0 + GR_Vector2d(40.0 * std::cos(a), 40.0 * std::sin(a));
        // The test compares the picked handle with this point exactly. The incoming handle comes
        // from a sine and a cosine, so it is read back after storing.
        out = M0 + GR_Vector2d(60, 0);
        GR_StrokeData d;
        d.GetPath().Append(G0, true);
        d.GetPath().Append(G0 + GR_Vector2d(40, 60), false);
        d.GetPath().Append(in, false);
        d.GetPath().Append(M0, true);
        d.GetPath().Append(out, false);
        d.GetPath().Append(G1 + GR_Vector2d(-40, 60), false);
        d.GetPath().Append(G1, true);
        d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, ink, Width(), true));
        layer = AddStrokes(editor, {d});
        in = Only(layer)->GetPath().GetPoint(2);  // as stored
        // Select the component, then M: its handles show.
        GR_Bezier2d first;
        // The middle of the first segment is well away from the anchors, so this click takes the
        // component and not one of its ends.
        Only(layer)->GetPath().GetBezier(0, first);
        Click(editor, Dev(first.Evaluate(0.5)));
        Click(editor, Dev(M0));
    }
    // The stored handle as it is now, while the field of the same name keeps its starting place.
    // The indices follow from the seven appended points: 2 is the incoming handle, 3 the joint and
    // 4 the outgoing one.
    GR_Point2d In() { return Only(layer)->GetPath().GetPoint(2); }
    GR_Point2d Out() { return Only(layer)->GetPath().GetPoint(4); }

    GR_Point2d M0, G0, G1, in, out;
    GR_Layer* layer = nullptr;
};

} // namespace

TEST(ContourEditorHandles, DraggingOneHandleTurnsTheOppositeOneWithinFourDegreesUnlessCommandIsHeld)
{
    struct Row {
        double delta;
        Qt::KeyboardModifiers held;
        bool turns;
    };
    // The limit is approached from both sides and with both signs: 3.5 and -3.9 degrees still
    // count as smooth, 5 and -5 do not. The last row is perfectly smooth, so only the held key can
    // keep the opposite handle still.
    const Row rows[] = {{0.0, {}, true}, {3.5, {}, true}, {-3.9, {}, true}, {5.0, {}, false}, {-5.0, {}, false},
                        {0.0, Qt::ControlModifier, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "delta " << row.delta << (row.held ? " with Command" : ""));
        SmoothJoint s(row.delta);
        ASSERT_EQ(s.Selected(), PointSet({s.M0}));
        const GR_Point2d target = s.M0 + GR_Vector2d(0, 60);
        XTestModifiers held(row.held);
        Press(s.editor, s.Dev(s.out), row.held);
        // The handle is picked by the press itself, before any movement. The value is a pair of
        // the anchor and its handle.
        ASSERT_NE(s.T().GetPickedHandle(), nullptr);
        EXPECT_EQ(s.T().GetPickedHandle()->second, s.out);
        MoveTo(s.editor, {s.Dev(target) + QPoint(5, 5), row.held});
        MoveTo(s.editor, {s.Dev(target), row.held});
        Release(s.editor, {s.Dev(target), row.held});
        held.Release();
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
        const GR_Point2d p = s.M(s.Dev(target));
        ExpectNear(s.Out(), p, "the dragged handle is at the pointer");
        ExpectNear(s.Only(s.layer)->GetPath().GetPoint(3), s.M0, "the anchor stays");
        if (row.turns) {
            // The opposite handle points away from the pointer at its own old length: with the
            // dragged one at (0, 60) from the joint, the incoming one goes to about (0, -40), not
            // to (0, -60).
            const GR_Vector2d want = (p - s.M0).GetNormalizedVector() * -(s.in - s.M0).GetLength();
            ExpectNear(s.In(), s.M0 + want, "the opposite handle lines up, its length kept", 3.0 / 1024.0);
        } else {
            ExpectNear(s.In(), s.in, "the other handle stays");
        }
    }
}

TEST(ContourEditorHandles, CommandClickRetractsEveryHandleCommandDragFansThemOutEvenly)
{
    {
        SmoothJoint s(0.0);
        XTestModifiers held(Qt::ControlModifier);
        const size_t steps = s.Undo().GetUndoCount();
        // Press and release on the same pixel with the key held. Without a drag both control
        // points land on the joint, and that counts as an edit with its own undo step.
        Click(s.editor, s.Dev(s.M0), Qt::ControlModifier);
        held.Release();
        ASSERT_EQ(s.Undo().GetUndoCount(), steps + 1);
        ExpectNear(s.In(), s.M0, "the incoming handle on the anchor");
        ExpectNear(s.Out(), s.M0, "the outgoing handle on the anchor");
    }
    {
        // The 20 degrees put the incoming handle at 200 degrees, which is -160 as a signed angle
        // and so sorts before the outgoing one at 0.
        SmoothJoint s(20.0);
        XTestModifiers held(Qt::ControlModifier);
        const GR_Point2d target = s.M0 + GR_Vector2d(30, 50);
        Press(s.editor, s.Dev(s.M0), Qt::ControlModifier);
        // The mode is set on the press. Whether the gesture retracts the handles or fans them out
        // is settled only by the movement that follows.
        EXPECT_EQ(s.T().GetCursorMode(), Tool::kSpreading);
        MoveTo(s.editor, {s.Dev(target) + QPoint(-4, 4), Qt::ControlModifier});
        MoveTo(s.editor, {s.Dev(target), Qt::ControlModifier});
        Release(s.editor, {s.Dev(target), Qt::ControlModifier});
        held.Release();
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
        // The old lengths of 40 and 60 are both dropped: with the pointer about (30, 50) from the
        // joint, each handle ends about 58 units from it, on opposite sides.
        const GR_Vector2d v = s.M(s.Dev(target)) - s.M0;
        // The groups in the order of their signed angles: the incoming handle (at
        // -160 degrees) first, towards the pointer; the outgoing one half a turn on;
        // both at the pointer's distance.
        ExpectNear(s.In(), s.M0 + v, "towards the pointer", 3.0 / 1024.0);
        ExpectNear(s.Out(), s.M0 - v, "half a turn on", 3.0 / 1024.0);
    }
}

TEST(ContourEditorHandles, AMovedAnchorKeepsItsStraightSegmentStraightAndTheFarHandlesOfItsCurvedOne)
{
    DragSetup s;
    const GR_Point2d X = s.W(100, 240), A = s.W(260, 240), Y = s.W(520, 240);
    const GR_Point2d c1 = A + GR_Vector2d(60, -80), c2 = Y + GR_Vector2d(-60, -80);
    GR_StrokeData d;
    d.GetPath().Append(X, true);
    d.GetPath().Append(A, true);
    d.GetPath().Append(c1, false);
    d.GetPath().Append(c2, false);
    d.GetPath().Append(Y, true);
    d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, s.ink, s.Width(), true));
    GR_Layer* layer = AddStrokes(s.editor, {d});
    Click(s.editor, s.Dev(GR_Point2d((X.x + A.x) / 2, X.y)));
    Click(s.editor, s.Dev(A));
    ASSERT_EQ(s.Selected(), PointSet({A}));
    Press(s.editor, s.Dev(A));
    MoveTo(s.editor, {s.Dev(A) + QPoint(10, 15), {}});
    MoveTo(s.editor, {s.Dev(A) + QPoint(25, 30), {}});
    Release(s.editor, {s.Dev(A) + QPoint(25, 30), {}});
    // Travel of the pointer between two whole pixels, so the rounding of A to a device point
    // cancels out.
    const GR_Vector2d v = s.M(s.Dev(A) + QPoint(25, 30)) - s.M(s.Dev(A));
    const GR_BezierPath2d& path = s.Only(layer)->GetPath();
    ASSERT_EQ(path.GetNumPointsOnCurve(), 3u);
    // A straight segment stores no control points, so the point indices are 0 and 1 for its ends,
    // 2 and 3 for the curve's handles and 4 for Y. The index checks below rest on these two
    // degrees.
    EXPECT_EQ(path.GetDegree(0), 1u) << "the straight segment stays straight";
    EXPECT_EQ(path.GetDegree(1), 3u);
    ExpectNear(path.GetPoint(0), X, "the far end of the line");
    ExpectNear(path.GetPoint(1), A + v, "the anchor");
    ExpectNear(path.GetPoint(2), c1 + v, "the handle at the moved anchor moves with it");
    ExpectNear(path.GetPoint(3), c2, "the handle at the unmoved end stays");
    ExpectNear(path.GetPoint(4), Y, "the unmoved end");
}

TEST(ContourEditorBend, ThePressedPointFollowsThePointerInEveryLayerSharingThePath)
{
    DragSetup s;
    const GR_Point2d A = s.W(100, 300), B = s.W(540, 300);
    const int first = s.IndexOf(AddStrokes(s.editor, {Stroke({A, B}, s.ink, GR_LineStyle::ThickLine, s.Width())}));
    const int second = s.IndexOf(AddStrokes(s.editor, {Stroke({A, B}, s.ink, GR_LineStyle::ThickLine, s.Width())}));
    const QPoint q(320, s.Dev(A).y());
    // One click in the middle takes both components, as the strokes lie on the same path. The bend
    // then has to reach both layers from one press.
    Click(s.editor, q);
    EXPECT_EQ(s.T().GetSelectedComponents().size(), 2u) << "the component of each layer sharing the path";
    // A press on the segment with no drag bends nothing.
    const auto before = StoredDrawingRecord(*s.drawing);
    Click(s.editor, q);
    EXPECT_EQ(s.Undo().GetUndoCount(), 0u);
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == before);

    const QPoint to = q + QPoint(0, -60);
    UndoRoundTrip trip(*s.editor.Project());
    const auto result = trip.Run([&] {
        Press(s.editor, q);
        EXPECT_TRUE(s.T().IsBending());
        MoveTo(s.editor, {q + QPoint(0, -30), {}});
        MoveTo(s.editor, {to, {}});
        // A failing ASSERT leaves only the lambda, which is allowed because it returns void; the
        // release below would then not be sent.
        ASSERT_NE(s.T().GetBentSegment(), nullptr);
        // The segment being bent is already a cubic although the stored one is still a line, since
        // a line has no control points to pull.
        EXPECT_EQ(s.T().GetBentSegment()->GetDegree(), 3u);
        EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == before) << "the drawing changes at the release";
        Release(s.editor, {to, {}});
    });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
    const GR_Point2d pointer = s.M(to);
    // Both limits below are fractions of the pointer's travel, so they hold at any zoom. With an
    // offset of 40 units the curve must pass within 4 units of the pointer and stay more than 32
    // from the pressed point.
    const double offset = (pointer - s.M(q)).GetLength();
    for (int index : {first, second}) {
        GR_VectorStroke* stroke = s.Only(s.LayerAt(index));
        ASSERT_NE(stroke, nullptr);
        EXPECT_EQ(stroke->GetPath().GetDegree(0), 3u);
        EXPECT_NE(stroke->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
        ExpectNear(stroke->GetPath().GetFromPoint(), A, "the ends stay");
        ExpectNear(stroke->GetPath().GetToPoint(), B, "the ends stay");
        EXPECT_LT(DistanceToPath(stroke->GetPath(), pointer), 0.1 * offset) << "the curve reaches the pointer";
        EXPECT_GT(DistanceToPath(stroke->GetPath(), s.M(q)), 0.8 * offset) << "and left the pressed point";
    }
    // Compares the path objects, not their points: two equal copies would pass the checks above
    // but fail here.
    EXPECT_EQ(s.Only(s.LayerAt(first))->GetSharedPath(), s.Only(s.LayerAt(second))->GetSharedPath())
        << "one path, still shared";
}

TEST(ContourEditorComponents, AMoveIsPreviewedAndReachesTheDrawingAtTheReleaseAwayFromItsPress)
{
    DragSetup s;
    const GR_Point2d A = s.W(160, 240), B = s.W(400, 240);
    GR_Layer* layer = AddStrokes(s.editor, {Stroke({A, B}, s.ink, GR_LineStyle::ThickLine, s.Width())});
    const QPoint on(280, s.Dev(A).y());
    const QPoint offset(30, 40);
    const auto before = StoredDrawingRecord(*s.drawing);
    XTestModifiers held(Qt::ControlModifier);
    // Back to the press point: nothing.
    Press(s.editor, on, Qt::ControlModifier);
    EXPECT_TRUE(s.T().IsMovingComponents());
    MoveTo(s.editor, {on + offset, Qt::ControlModifier});
    MoveTo(s.editor, {on, Qt::ControlModifier});
    Release(s.editor, {on, Qt::ControlModifier});
    // What counts is where the pointer ends, not how far it went in between: the drag passed
    // through (30, 40) and still records no step.
    EXPECT_EQ(s.Undo().GetUndoCount(), 0u);
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == before);

    Press(s.editor, on, Qt::ControlModifier);
    MoveTo(s.editor, {on + offset / 2, Qt::ControlModifier});
    MoveTo(s.editor, {on + offset, Qt::ControlModifier});
    // The working set is drawn moved; the drawing waits for the release.
    const QImage shown = s.editor.Grab().convertToFormat(QImage::Format_RGB32);
    const QRgb square = shown.pixel(s.Dev(A) + offset);
    EXPECT_EQ(qRgb(qRed(square), qGreen(square), qBlue(square)), qRgb(64, 128, 255)) << "an anchor square moved along";
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == before);
    Release(s.editor, {on + offset, Qt::ControlModifier});
    held.Release();
    // An absolute count, which also confirms that the first drag, back to its press point, left
    // nothing on the stack.
    ASSERT_EQ(s.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
    const GR_Vector2d v = s.M(on + offset) - s.M(on);
    ExpectNear(s.Only(layer)->GetPath().GetFromPoint(), A + v, "moved");
    ExpectNear(s.Only(layer)->GetPath().GetToPoint(), B + v, "moved");
    EXPECT_FALSE(s.T().IsMovingComponents());
    EXPECT_EQ(s.T().GetSelectedComponents().size(), 1u) << "the moved component is selected again";
}

TEST(ContourEditorCommit, EveryGestureIsOneStepUndoneAndRedoneByteForByte)
{
    struct Row {
        const char* what;
        std::function<void(SmoothJoint&)> gesture;
    };
    const std::vector<Row> rows = {
        {"anchor translate",
         [](SmoothJoint& s) { DragWith(s.editor, {s.Dev(s.M0), s.Dev(s.M0) + QPoint(10, 10), s.Dev(s.M0) + QPoint(20, 30)}, {}); }},
        {"anchor rotate",
         [](SmoothJoint& s) {
             // The first point after the press is the start of the turn and the second its end, so
             // the two must lie in different directions from the pivot for the drawing to change.
             DragWith(s.editor, {s.Dev(s.M0), QPoint(400, 100), QPoint(420, 140)}, Qt::ShiftModifier);
         }},
        {"anchor scale",
         [](SmoothJoint& s) { DragWith(s.editor, {s.Dev(s.M0), QPoint(400, 100), QPoint(450, 60)}, Qt::AltModifier); }},
        {"handle drag",
         [](SmoothJoint& s) { DragWith(s.editor, {s.Dev(s.out), s.Dev(s.out) + QPoint(5, 20), s.Dev(s.out) + QPoint(10, 40)}, {}); }},
        {"Command-click",
         [](SmoothJoint& s) {
             XTestModifiers held(Qt::ControlModifier);
             Click(s.editor, s.Dev(s.M0), Qt::ControlModifier);
         }},
        {"Command-drag",
         [](SmoothJoint& s) {
             XTestModifiers held(Qt::ControlModifier);
             DragWith(s.editor, {s.Dev(s.M0), s.Dev(s.M0) + QPoint(10, 10), s.Dev(s.M0) + QPoint(30, 20)}, Qt::ControlModifier);
         }},
        {"bend",
         [](SmoothJoint& s) {
             GR_Bezier2d segment;
             // Segment 1 runs from the joint to G1. Its middle is taken from the stored curve,
             // away from the anchors, so the press falls on the stroke.
             s.Only(s.layer)->GetPath().GetBezier(1, segment);
             const QPoint at = s.Dev(segment.Evaluate(0.5));
             DragWith(s.editor, {at, at + QPoint(0, 10), at + QPoint(0, 30)}, {});
         }},
        {"component move",
         [](SmoothJoint& s) {
             GR_Bezier2d segment;
             s.Only(s.layer)->GetPath().GetBezier(1, segment);
             const QPoint at = s.Dev(segment.Evaluate(0.5));
             XTestModifiers held(Qt::ControlModifier);
             DragWith(s.editor, {at, at + QPoint(10, 10), at + QPoint(40, 30)}, Qt::ControlModifier);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each gesture gets a new editor, and the selection made by the constructor records
        // nothing, so the undo count after the gesture must be exactly 1.
        SmoothJoint s(0.0);
        ASSERT_EQ(s.Selected(), PointSet({s.M0}));
        UndoRoundTrip trip(*s.editor.Project());
        const auto result = trip.Run([&] { row.gesture(s); });
        EXPECT_TRUE(result.recorded);
        // Guards against an empty step: a gesture that recorded something without changing the
        // drawing would be undone and redone correctly and prove nothing.
        EXPECT_FALSE(result.done == result.before) << "the drawing changed";
        EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Contour Editing"));
    }
}
