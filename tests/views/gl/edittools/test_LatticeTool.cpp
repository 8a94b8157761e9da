// The perspective tool in the editor window: strokes selected by a click, a
// rectangle and a lasso; corner drags applied on release as one "Perspective
// Tool" step each, always from the untouched strokes; undo and redo byte for
// byte; mirrored edge drags; Escape; the tool record of another drawing.
#include "views/gl/PaintToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "edittools/perspective/DT_LatticeTool.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace painttest;

namespace {

// Set during static initialisation because the attribute has to be in place before the Qt
// application object exists.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using Path = std::vector<GR_Point2d>;

// Two strokes that do not meet, in one layer: a level one and a slanted one.
const QPoint A0(90, 90), A1(170, 90), B0(90, 140), B1(170, 160);

// An editor with both strokes drawn and the perspective tool switched on. Each test builds its
// own, so undo counts and selections start afresh.
struct LatticeSetup {
    LatticeSetup() : editor(EditorFixture::Backend::Painter)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        const float width = float(3.0 * Unit(editor));
        layer = AddStrokes(editor, {Stroke({ToModel(editor, A0), ToModel(editor, A1)}, ink, GR_LineStyle::ThickLine, width),
                                    Stroke({ToModel(editor, B0), ToModel(editor, B1)}, ink, GR_LineStyle::ThickLine, width)});
        editor.DrawingTools().OnPerspectiveTool();  // as the menu action does
    }
    // Looked up on each call, so it follows a later change of tool. The cast is to a reference and
    // throws std::bad_cast if the current tool is another one.
    DT_LatticeTool& Tool() { return dynamic_cast<DT_LatticeTool&>(*editor.DrawingTools().GetDrawingTool()); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    // Gives a reference. A test that needs the corners as they were before a drag must copy them,
    // as "const auto initial = s.Corners()" does. The tests count on the order: 0 and 1 are the
    // left edge, 2 and 3 the right one, with 1 and 2 at the bottom.
    const DT_SelectableLatticeManipulator::Lattice& Corners() { return Tool().GetLattice().GetCurrentLattice(); }
    QPoint CornerOnScreen(size_t k) { return ToDevice(editor, Corners()[k]); }
    // Finds a stroke by either end, within 0.01 model units, and returns null if none is there. It
    // looks for the original device points, so call it before a warp has moved the ends.
    GR_VectorStroke* StrokeFrom(const QPoint& p)
    {
        const GR_Point2d m = ToModel(editor, p);
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            for (GR_VectorStroke* s : drawing->GetLayerAt(unsigned(i))->GetStrokes())
                if (s->GetPath().GetFromPoint().GetDistance(m) < 0.01 || s->GetPath().GetToPoint().GetDistance(m) < 0.01)
                    return s;
        return nullptr;
    }
    // Every stroke's points, in a fixed order.
    std::vector<Path> Paths() const
    {
        std::vector<Path> out;
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            for (const GR_VectorStroke* s : drawing->GetLayerAt(unsigned(i))->GetStrokes()) {
                Path path;
                for (unsigned k = 0; k < s->GetPath().GetNumPoints(); ++k)
                    path.push_back(s->GetPath().GetPoint(k));
                out.push_back(path);
            }
        // Sorted by points, so that two results compare equal whatever layer or position the
        // strokes have come to hold. Warped() must use the same order.
        std::sort(out.begin(), out.end(), [](const Path& a, const Path& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), GR_Point2d::PointLessXY);
        });
        return out;
    }
    // The paths as one warp from the initial lattice to the current one maps
    // them, stored in the paths' own precision.
    std::vector<Path> Warped(const std::vector<Path>& untouched)
    {
        // A fresh manipulator given just the two lattices knows nothing of the drags in between,
        // so its result is the single warp that the tool's strokes are measured against.
        DT_SelectableLatticeManipulator once;
        once.SetLattices(Tool().GetLattice().GetInitialLattice(), Corners());
        std::vector<Path> out;
        for (const Path& path : untouched) {
            Path mapped;
            for (const GR_Point2d& p : path) {
                const GR_Point2d q = once.TransformPoint(p);
                // The tests compare with EXPECT_EQ, so the expected points need the same rounding
                // as the stored ones: 0.1 goes through float and comes back as 0.10000000149.
                mapped.emplace_back(double(float(q.x)), double(float(q.y)));
            }
            out.push_back(mapped);
        }
        // Sorted after the mapping, not before: both strokes start at device x = 90, and a warp
        // can break that tie and swap their order.
        std::sort(out.begin(), out.end(), [](const Path& a, const Path& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), GR_Point2d::PointLessXY);
        });
        return out;
    }
    // The strokes span 90..170 by 90..160, so this rectangle encloses both and starts on empty
    // paper.
    void SelectBothByRectangle() { Drag(editor, QPoint(60, 60), QPoint(200, 190)); }

    // Before the editor: its manager makes its tools from the table, which
    // other tests of the program may have emptied.
    const bool rows = (DT_AddLatticeToolRow(), true);
    // Members are initialised in the order they are declared, so this must stay below the table
    // row.
    EditorFixture editor;
    // StrokeFrom() and Paths() read whichever drawing this points to; a test that moves to another
    // drawing has to redirect it.
    GR_VectorDrawingObj* drawing = nullptr;
    GR_Layer* layer = nullptr;
    CM_ColorId_t ink;
};

// A drag whose moves carry the modifiers too.
void DragWith(EditorFixture& editor, const std::vector<QPoint>& points, Qt::KeyboardModifiers modifiers)
{
    // QTest::mouseMove takes no modifiers, hence mouseEvent for the moves. The list must not be
    // empty, and its last point gets both a move and the release.
    QTest::mousePress(editor.Canvas(), Qt::LeftButton, modifiers, points.front());
    for (size_t i = 1; i < points.size(); ++i)
        QTest::mouseEvent(QTest::MouseMove, editor.Canvas(), Qt::NoButton, modifiers, points[i]);
    QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, modifiers, points.back());
}

} // namespace

TEST(LatticeToolWindow, StrokesAreSelectedByClickRectangleAndLasso)
{
    LatticeSetup s;
    // Both pointers are used to the end of the test, which holds because it only selects and never
    // warps the strokes.
    GR_VectorStroke* a = s.StrokeFrom(A0);
    GR_VectorStroke* b = s.StrokeFrom(B0);
    ASSERT_TRUE(a && b);

    // A click on the level stroke selects it alone and lays the lattice round it.
    Click(s.editor, QPoint(110, 90));
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(a));
    EXPECT_FALSE(s.Tool().GetSelection().IsInSelection(b));
    ASSERT_TRUE(s.Tool().GetLattice().HasLattice());
    EXPECT_LE(s.CornerOnScreen(0).x(), A0.x());
    EXPECT_GE(s.CornerOnScreen(2).x(), A1.x());
    // Until a corner is dragged, the current lattice equals the initial one.
    EXPECT_EQ(s.Tool().GetLattice().GetInitialLattice(), s.Corners());
    // Shift and a click on the other adds it; Shift on a selected one takes it out.
    Click(s.editor, QPoint(110, 145), Qt::ShiftModifier);
    // (110, 145) is on the slanted stroke: a quarter of the way from x = 90 to 170, so y is 140 +
    // 20 / 4 = 145.
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(a));
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(b));
    EXPECT_GE(s.CornerOnScreen(1).y(), B1.y()) << "the lattice is laid again round both";
    Click(s.editor, QPoint(110, 90), Qt::ShiftModifier);
    EXPECT_FALSE(s.Tool().GetSelection().IsInSelection(a));
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(b));
    Click(s.editor, QPoint(110, 145), Qt::ShiftModifier);
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_FALSE(s.Tool().GetLattice().HasLattice()) << "an emptied selection has no lattice";

    // A rectangle from an empty place takes what it meets.
    s.SelectBothByRectangle();
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(a));
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(b));
    EXPECT_EQ(s.Tool().GetRecorder(), nullptr) << "the recorder goes at the release";
    // It spans y = 125..180, which takes in the slanted stroke at 140..160 and leaves out the
    // level one at 90.
    Drag(s.editor, QPoint(60, 125), QPoint(200, 180));
    EXPECT_FALSE(s.Tool().GetSelection().IsInSelection(a)) << "a new rectangle without Shift starts afresh";
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(b));

    // With the lasso key a free loop round the level stroke's ends.
    {
        // GetCursor() is given a point and no modifiers, so the key has to be held for the block
        // as well as passed with the mouse events.
        XTestModifiers held(Qt::ControlModifier);
        EXPECT_EQ(s.Tool().GetCursor(UT_Point(20, 20)), RM_CursorManagerInterface::kSelectLasso);
        // The loop ends at (70, 110) without returning to its start at (70, 70). It surrounds the
        // level stroke at y = 90 and stays above the slanted one, which begins at y = 140.
        DragWith(s.editor, {QPoint(70, 70), QPoint(190, 70), QPoint(190, 110), QPoint(130, 112), QPoint(70, 110)},
                 Qt::ControlModifier);
    }
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(a));
    EXPECT_FALSE(s.Tool().GetSelection().IsInSelection(b));
    EXPECT_TRUE(s.Tool().GetLattice().HasLattice());
    EXPECT_EQ(s.Undo().GetUndoCount(), 0u) << "selecting records nothing";
}

TEST(LatticeToolWindow, ThreeCornerDragsLeaveTheStrokesWarpedOnceFromTheirUntouchedShapeOneStepEach)
{
    LatticeSetup s;
    // Taken before the first drag; every later expectation is computed from these paths.
    const std::vector<Path> untouched = s.Paths();
    ASSERT_EQ(untouched.size(), 2u);
    s.SelectBothByRectangle();
    ASSERT_TRUE(s.Tool().GetLattice().HasLattice());
    const auto initial = s.Corners();
    EXPECT_EQ(s.Tool().GetCursor(UT_Point(s.CornerOnScreen(2).x(), s.CornerOnScreen(2).y())),
              RM_CursorManagerInterface::kPerspectiveOn);

    UndoRoundTrip trip(*s.editor.Project());
    // Device offsets for the same corner, one after the other. They add up to (45, 7).
    const QPoint moves[3] = {QPoint(40, 25), QPoint(-15, 12), QPoint(20, -30)};
    for (int drag = 0; drag < 3; ++drag) {
        // Read again each time, since the previous drag has moved the corner.
        const QPoint from = s.CornerOnScreen(2);
        const size_t steps = s.Undo().GetUndoCount();
        // After undo and redo alike the tool names the warped layers there are then.
        auto selectsLayersOfTheDrawing = [&](const char* when) {
            EXPECT_TRUE(s.Tool().SelectionExist()) << when << " of drag " << drag;
            // Layers are compared by pointer, so a selection still naming a layer that undo or
            // redo took out of the drawing fails here.
            for (const auto& [layer, entry] : s.Tool().GetSelection().GetLayers()) {
                bool found = false;
                for (int i = 0; i < s.drawing->GetLayerCount(); ++i)
                    found = found || s.drawing->GetLayerAt(unsigned(i)) == layer;
                EXPECT_TRUE(found) << when << " of drag " << drag;
            }
        };
        UndoRoundTripHooks hooks;
        hooks.afterUndo = [&] { selectsLayersOfTheDrawing("undo"); };
        hooks.afterRedo = [&] { selectsLayersOfTheDrawing("redo"); };
        // Run performs the drag and calls the hooks after its undo and its redo. It ends with the
        // step applied, so the checks below see the warped drawing and one more undo step.
        const auto result = trip.Run([&] { Drag(s.editor, from, from + moves[drag]); }, hooks);
        EXPECT_TRUE(result.recorded) << "drag " << drag;
        EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Perspective Tool"));
        EXPECT_EQ(s.Tool().GetDragState(), DT_LatticeTool::kApplied);
        EXPECT_NE(s.Tool().GetRevertCommand(), nullptr);
        EXPECT_EQ(s.Tool().GetLattice().GetInitialLattice(), initial) << "the initial lattice never moves";
        // Applying the initial-to-current warp to strokes already warped would count the earlier
        // drags twice and fail from the second drag on.
        EXPECT_EQ(s.Paths(), s.Warped(untouched)) << "drag " << drag << ": one warp from the untouched strokes";
        // Keeps the comparison above from passing on a warp that changes nothing.
        EXPECT_NE(s.Paths(), untouched);
    }
    // The corner went the three ways; the others stayed.
    const GR_Vector2d total = ToModel(s.editor, QPoint(100, 100) + moves[0] + moves[1] + moves[2]) -
                              ToModel(s.editor, QPoint(100, 100));
    // The total is a difference of two mapped points, so the choice of (100, 100) drops out and
    // only the offset of (45, 7) pixels remains.
    EXPECT_NEAR(s.Corners()[2].x, initial[2].x + total.x, 1e-3);
    EXPECT_NEAR(s.Corners()[2].y, initial[2].y + total.y, 1e-3);
    for (size_t k : {0u, 1u, 3u})
        EXPECT_EQ(s.Corners()[k], initial[k]);

    // Three undos give back the drawing as it was, and the tool without a warp.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s.Undo().Undo());
    // Exact equality: the undos must bring back the original points, not an inverse warp of them
    // with its rounding.
    EXPECT_EQ(s.Paths(), untouched);
    EXPECT_EQ(s.Corners(), initial);
    EXPECT_EQ(s.Tool().GetRevertCommand(), nullptr) << "no warp to take back";
}

TEST(LatticeToolWindow, AMirroredEdgeDragKeepsTheEdgeMiddleAndAppliesOnce)
{
    LatticeSetup s;
    const std::vector<Path> untouched = s.Paths();
    s.SelectBothByRectangle();
    const auto initial = s.Corners();
    // The right edge: corners 2 and 3.
    const GR_Point2d middle((initial[2].x + initial[3].x) / 2, (initial[2].y + initial[3].y) / 2);
    // Pressing on the middle of an edge, away from its corners, is what starts the mirrored drag
    // when Control is held.
    const QPoint from = ToDevice(s.editor, middle);
    {
        XTestModifiers held(Qt::ControlModifier);
        EXPECT_EQ(s.Tool().GetCursor(UT_Point(from.x(), from.y())), RM_CursorManagerInterface::kPerspectiveReset);
        // Up along the edge, so that the mirrored corners keep the lattice convex.
        DragWith(s.editor, {from, from + QPoint(6, -25), from + QPoint(12, -50)}, Qt::ControlModifier);
    }
    // Two moves and a release still make a single undo step.
    EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(s.Tool().GetDragState(), DT_LatticeTool::kApplied);
    const auto& now = s.Corners();
    // A fixed middle means that the two corners move by opposite amounts: if corner 3 goes by (3,
    // 4), corner 2 must go by (-3, -4).
    EXPECT_NEAR((now[2].x + now[3].x) / 2, middle.x, 1e-6);
    EXPECT_NEAR((now[2].y + now[3].y) / 2, middle.y, 1e-6);
    // Without this the test would also pass if the edge had not moved at all.
    EXPECT_NE(now[3], initial[3]);
    EXPECT_EQ(now[0], initial[0]);
    EXPECT_EQ(now[1], initial[1]);
    EXPECT_EQ(s.Paths(), s.Warped(untouched));
}

TEST(LatticeToolWindow, EscapeDropsTheLatticeAndItsRevertCommandAndKeepsTheLastWarp)
{
    LatticeSetup s;
    s.SelectBothByRectangle();
    const QPoint from = s.CornerOnScreen(0);
    Drag(s.editor, from, from + QPoint(-20, -15));
    ASSERT_NE(s.Tool().GetRevertCommand(), nullptr);
    // Captured after the drag, so the later comparison shows that Escape leaves the warped drawing
    // as it is stored.
    const auto warped = StoredDrawingRecord(*s.drawing);
    const size_t steps = s.Undo().GetUndoCount();
    QTest::keyClick(s.editor.Canvas(), Qt::Key_Escape);
    EXPECT_FALSE(s.Tool().GetLattice().HasLattice());
    EXPECT_EQ(s.Tool().GetRevertCommand(), nullptr);
    EXPECT_TRUE(s.Tool().GetLiftedStrokes().empty());
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_EQ(s.Tool().GetDragState(), DT_LatticeTool::kIdle);
    EXPECT_EQ(StoredDrawingRecord(*s.drawing), warped) << "the warp stays";
    // Escape neither takes back the step of the drag nor adds one of its own.
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
}

TEST(LatticeToolWindow, TheToolRecordOfAnotherDrawingResetsTheTool)
{
    LatticeSetup s;
    s.SelectBothByRectangle();
    const QPoint from = s.CornerOnScreen(1);
    Drag(s.editor, from, from + QPoint(-10, 20));
    ASSERT_EQ(s.Tool().GetDragState(), DT_LatticeTool::kApplied);
    // Declared outside the blocks, so it outlives each store that works on it; every store is gone
    // before the record is used again.
    DB_MemFile record;
    {
        CPersistentStore store(&record, true);
        ASSERT_TRUE(s.Tool().StoreSelection(store));
    }
    // A copy, because the Escape below drops the lattice.
    const auto corners = s.Corners();

    // Back in the same drawing it brings the tool's state back.
    QTest::keyClick(s.editor.Canvas(), Qt::Key_Escape);
    // With the tool emptied first, whatever the checks after the restore find must have come from
    // the record.
    ASSERT_FALSE(s.Tool().GetLattice().HasLattice());
    // Reset before each restore. The stored content is still there afterwards, as the successful
    // restore shows.
    record.Reset();
    {
        CPersistentStore store(&record, true);
        EXPECT_TRUE(s.Tool().RestoreSelection(store));
    }
    EXPECT_EQ(s.Corners(), corners);
    EXPECT_EQ(s.Tool().GetDragState(), DT_LatticeTool::kApplied);
    EXPECT_NE(s.Tool().GetRevertCommand(), nullptr);
    EXPECT_FALSE(s.Tool().GetLiftedStrokes().empty());
    EXPECT_TRUE(s.Tool().SelectionExist());

    // Another drawing with a selection of its own.
    s.editor.Goto(s.editor.Vector(), 1);
    GR_VectorDrawingObj* other = s.editor.MakeDrawing();
    ASSERT_NE(other, s.drawing);
    // From here on the setup's helpers work on the second drawing, while the record still belongs
    // to the first.
    s.drawing = other;
    s.layer = AddStrokes(s.editor, {Stroke({ToModel(s.editor, A0), ToModel(s.editor, A1)}, s.ink,
                                           GR_LineStyle::ThickLine, float(3.0 * Unit(s.editor)))});
    s.editor.DrawingTools().OnPerspectiveTool();
    s.editor.Grab();
    Click(s.editor, QPoint(110, 90));
    // The tool must hold something before the restore, or the checks for an empty tool would prove
    // nothing.
    ASSERT_TRUE(s.Tool().GetLattice().HasLattice());
    record.Reset();
    {
        CPersistentStore store(&record, true);
        // A refused restore also clears what the tool held: the lattice and selection made in this
        // drawing go too.
        EXPECT_FALSE(s.Tool().RestoreSelection(store));
    }
    EXPECT_FALSE(s.Tool().GetLattice().HasLattice());
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_TRUE(s.Tool().GetLiftedStrokes().empty());
    EXPECT_EQ(s.Tool().GetRevertCommand(), nullptr);
    EXPECT_EQ(s.Tool().GetDragState(), DT_LatticeTool::kIdle);
}

TEST(LatticeToolWindow, SelectAllTakesEveryLayerAndTheToolOwnsTheSelection)
{
    LatticeSetup s;
    EXPECT_TRUE(s.Tool().IsSupportingFeature(CDrawTool::kOwnsSelection));
    EXPECT_TRUE(s.Tool().IsSupportingFeature(CDrawTool::kPageElements));
    EXPECT_FALSE(s.Tool().IsSupportingFeature(CDrawTool::kDelete));
    EXPECT_FALSE(s.Tool().IsSupportingFeature(CDrawTool::kTransformations));
    EXPECT_TRUE(s.Tool().SelectAll());
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(s.StrokeFrom(A0)));
    EXPECT_TRUE(s.Tool().GetSelection().IsInSelection(s.StrokeFrom(B0)));
    EXPECT_TRUE(s.Tool().GetLattice().HasLattice());
    // Emptying the selection takes the lattice with it, as deselecting the last stroke by a click
    // does.
    s.Tool().SetEmptySelection();
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_FALSE(s.Tool().GetLattice().HasLattice());
}

TEST(LatticeToolWindow, TheCursorFollowsTheRunningShapeTheDragAndTheAnchorUnderThePointer)
{
    using C = RM_CursorManagerInterface;
    LatticeSetup s;
    // Outside the selecting rectangle and clear of the strokes and corners, so the cursor here
    // shows the state of the tool and not an anchor under the pointer.
    const UT_Point away(20, 220);
    EXPECT_EQ(s.Tool().GetCursor(away), C::kPerspective);
    // A running rectangle.
    QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseMove(s.editor.Canvas(), QPoint(120, 120));
    // The recorder exists only while the shape is being drawn, so the cursor is asked for before
    // the release.
    ASSERT_NE(s.Tool().GetRecorder(), nullptr);
    EXPECT_EQ(s.Tool().GetCursor(away), C::kPerspective);
    QTest::mouseMove(s.editor.Canvas(), QPoint(200, 190));
    QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, QPoint(200, 190));
    ASSERT_TRUE(s.Tool().GetLattice().HasLattice());
    const QPoint corner = s.CornerOnScreen(3);
    EXPECT_EQ(s.Tool().GetCursor(UT_Point(corner.x(), corner.y())), C::kPerspectiveOn);
    // A corner drag under way, then a mirrored one.
    QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(s.editor.Canvas(), corner + QPoint(10, -10));
    EXPECT_EQ(s.Tool().GetDragState(), DT_LatticeTool::kCornerDrag);
    // The pointer position passed in is far from the corner; a drag under way decides the cursor
    // wherever it is asked for.
    EXPECT_EQ(s.Tool().GetCursor(away), C::kPerspectiveAction);
    QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, corner + QPoint(10, -10));
    EXPECT_EQ(s.Tool().GetCursor(away), C::kPerspective) << "applied";
    const auto& c = s.Corners();
    // The middle of the left edge, between corners 0 and 1, which the drag of corner 3 left alone.
    const QPoint middle = ToDevice(s.editor, GR_Point2d((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2));
    {
        XTestModifiers held(Qt::ControlModifier);
        // The same far point gives three answers under Control or without it: the plain cursor
        // when idle, the lasso with Control held, and the reset cursor once the mirrored drag
        // runs.
        EXPECT_EQ(s.Tool().GetCursor(away), C::kSelectLasso);
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, Qt::ControlModifier, middle);
        QTest::mouseEvent(QTest::MouseMove, s.editor.Canvas(), Qt::NoButton, Qt::ControlModifier, middle + QPoint(-4, -30));
        EXPECT_EQ(s.Tool().GetDragState(), DT_LatticeTool::kMirroredDrag);
        EXPECT_EQ(s.Tool().GetCursor(away), C::kPerspectiveReset);
        // Released inside the block, so Control is still held when the drag is applied.
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::ControlModifier, middle + QPoint(-4, -30));
    }
    // One step for the corner drag and one for the mirrored drag; the rectangle selection adds
    // none.
    EXPECT_EQ(s.Undo().GetUndoCount(), 2u);
}
