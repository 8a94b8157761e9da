// The selection tools' common base in the editor window, driven through a
// small derived tool that works on the drawing tool manager's selection the
// way the select tool does: the cursor under the pointer, moves without a
// drag, the lattice under Option, Option turning a move into a copy, and the
// arrow keys as undoable steps.
#include "views/gl/PaintToolSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/base/DT_BaseSelectionTool.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "views/tools/DT_ToolTable.h"
#include "support/WaitFor.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Qt takes this attribute into account only if it is set before the application object is created,
// so it is set while the namespace's constants are initialized, ahead of main. The bool exists
// only to give the lambda an initializer to run in.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using Backend = EditorFixture::Backend;
using C = RM_CursorManagerInterface;
using M = DT_SelectableObjectManipulator;

// The select tool's press and release reduced to what the base needs: a
// press on the frame starts its handle's drag, one inside the frame a move;
// under Option it picks the lattice anchor under the pointer. The release
// turns a move into a copy while the drag-copy key is held and applies the
// drag's matrix as one undo step.
class TestSelectionTool : public DT_BaseSelectionTool {
public:
    explicit TestSelectionTool(DT_ToolContext& context) : DT_BaseSelectionTool(context) {}

    // Casts to a reference, so a context that is not a vector one throws std::bad_cast here
    // instead of handing a null pointer to the callers below.
    DT_VectorToolContext& Vector() const { return dynamic_cast<DT_VectorToolContext&>(*m_context); }
    DT_Selection& Managed() const { return *Vector().GetSelection(); }

    bool IsSelectionEmpty() const override { return Managed().IsEmpty(); }
    GR_Box2d GetSelectionBoundingBox() const override { return Managed().GetPaintedZoneSelection().GetBoundingBox(); }
    DT_DrawingSelection* GetSelection() const override { return &Managed().GetPaintedZoneSelection(); }
    // The counter tells a test whether the outline was drawn at all, without looking at pixels.
    // Any repaint with a selection may raise it, so a test zeroes it just before the step it
    // measures.
    void DrawSelectionOutline(CGraphicOps& ops) override
    {
        ++outlines;
        Managed().GetPaintedZoneSelection().Draw(ops);
    }
    void DrawPerspectiveTransform(CGraphicOps& ops) override
    {
        ++perspectiveDraws;
        m_lattice.Draw(ops);
    }
    // Only counts. The drawing stays as it was, which is why the lattice test can expect an
    // unchanged record after the release.
    void ModifyLatticeSelectionPermenantly(DT_DrawingSelection&) override { ++latticeCommits; }

    // The selected strokes multiplied into new layers above their own, the
    // originals erased for a move, one undo step; the new layers selected.
    void ModifySelectionPermenantly(const GR_Matrix2x3& m, bool move) override
    {
        // Recorded before the early return below, so a test sees every request, even one that
        // finds no strokes to transform.
        applied.push_back({m, move});
        // A copy: the managed selection follows the drawing's changes.
        const DT_DrawingSelection selection = Managed().GetPaintedZoneSelection();
        // Keyed by layer index: the loop below passes each key to GetLayerAt and puts that entry's
        // strokes into a new layer above it.
        DT_SelectionManipulator::ContainerMap moved;
        m_manipulator.GetTransformedStrokes(selection, moved, m);
        auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj());
        if (moved.empty() || !drawing)
            return;
        GR_DrawingAccess& access = Vector().GetCurrentDrawingAccess();
        // The undo step encloses the drawing operations, and both are closed in the reverse order
        // below. The label comes from the manipulator's current mode, so a release that means a
        // copy has to set kCopy before it calls this method.
        Vector().BeginUndo(m_manipulator.GetUndoString());
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        std::vector<GR_Layer*> made;
        // Goes from the last key to the first, because each new layer shifts the ones above it.
        // With keys 2 and 5, creating above 5 leaves index 2 valid; the other way round, 5 would
        // already name a different layer.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            GR_Layer* layer = drawing->GetLayerAt(it->first);
            made.push_back(access.CreateLayerAbove(it->second.strokes, layer->GetType(), layer));
        }
        // The originals go last, since the loop above still looks up their layers by index. A copy
        // skips this step and is otherwise the same operation.
        if (move)
            DT_SelectionManipulator::DeleteSelection(access, selection);
        access.EndOperations(true);
        Vector().EndUndo();
        // The new layers become the selection, so the next arrow key or drag acts on the result of
        // this one.
        DT_DrawingSelection& managed = Managed().GetPaintedZoneSelection();
        managed.Clear();
        for (GR_Layer* layer : made)
            if (layer)
                managed.AddToSelection(*layer);
        Managed().Backup(*m_context);
    }

    // Makes the layer the whole selection. The lattice is initialized last because it takes its
    // corners from the selection just filled in; the tests call this again whenever they need an
    // undistorted lattice.
    void Select(GR_Layer& layer)
    {
        Managed().GetPaintedZoneSelection().Clear();
        Managed().GetPaintedZoneSelection().AddToSelection(layer);
        Managed().Backup(*m_context);
        m_lattice.Initialize(*GetCurrentGrOps(), Managed().GetPaintedZoneSelection());
    }

    void OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float) override
    {
        // Both start at the press point. The base moves m_anchor on to the latest pointer position
        // with each move, while m_press keeps the start of the drag.
        m_anchor = m_press = point;
        CGraphicOps& ops = *GetCurrentGrOps();
        const bool perspective = PerspectiveMode();
        // Besides telling whether a handle was hit, picking leaves the handle's mode in the
        // manipulator, which the next lines read and may take back.
        bool hit = m_manipulator.GeometricPicking(point, ops, GetSelectionBoundingBox());
        // With Option held the rotation handle and the pivot do not count. The mode goes back to
        // idle as well as the flag, otherwise the release would still see a handle drag.
        if (hit && perspective &&
            (m_manipulator.GetMode() == M::kRotate || m_manipulator.GetMode() == M::kMovePivot)) {
            m_manipulator.SetMode(M::kIdle);
            hit = false;
        }
        // The earlier pick is dropped first, so that only the anchor under this press moves with
        // the drag.
        m_lattice.FlushSelection();
        m_lattice.Select(m_lattice.IsOverAManipulator(ops, point));
        if (!hit && !IsSelectionEmpty()) {
            // Stands in for picking the selected art: anywhere inside the frame.
            GR_Box2d frame;
            // The comparisons below are strict: a press exactly on the frame's border is not
            // inside and starts no move.
            M::GetSelectionRect(GetSelectionBoundingBox(), ops, frame, false);
            if (frame.GetMin().x < point.x && point.x < frame.GetMax().x && frame.GetMin().y < point.y &&
                point.y < frame.GetMax().y)
                m_manipulator.OnButtonDown(point, *GetCanvas(), ops, IsSelectionEmpty());
        }
        // Each press starts with no lattice drag. The state becomes kPerspectiveDrag only once the
        // pointer moves, so a click on a lattice anchor commits nothing.
        m_perspectiveState = kPerspectiveIdle;
        // Paired with EndOverlay in the release; the drag's feedback is drawn between the two.
        GetCanvas()->BeginOverlay();
    }
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override
    {
        // The lattice moves by the whole drag.
        if (PerspectiveMode())
            m_anchor = m_press;
        // The base moves by the distance from m_anchor to the new point. For a lattice drag with
        // moves to (10, 4) and then (20, 10) from the press, the second call therefore sees (20,
        // 10) and not the step (10, 6).
        DT_BaseSelectionTool::OnMouseMove(flags, points, pressures, count);
        // Asked after the base has handled the move, so it reflects the drag's current mode and
        // keys. It reads the last point of the batch, so count must be at least 1.
        dragCursor = GetCursor(points[count - 1]);
        perspectiveDuringDrag = PerspectiveMode();
    }
    // The order matters: the mode is settled first, then the matrix is applied under that mode,
    // and only then is the manipulator told that the button is up.
    void OnLButtonUp(PL_Keyboard::Flags, const UT_Point&) override
    {
        GetCanvas()->EndOverlay();
        if (PerspectiveMode() && m_perspectiveState == kPerspectiveDrag) {
            // The commit takes a non-const selection, so it gets a copy and the managed selection
            // stays out of its reach.
            DT_DrawingSelection copy = Managed().GetPaintedZoneSelection();
            m_perspectiveState = 3;
            ModifyLatticeSelectionPermenantly(copy);
        } else if (m_manipulator.GetMode() == M::kMove && LiveKeys().IsDragCopyKeyPressed())
            m_manipulator.SetMode(M::kCopy);
        const unsigned mode = m_manipulator.GetMode();
        // A click without movement leaves the identity matrix, and a press on nothing leaves the
        // idle mode; neither may add an undo step.
        if (mode != M::kIdle && !m_manipulator.GetMatrix().IsIdentity())
            ModifySelectionPermenantly(m_manipulator.GetMatrix(), mode != M::kCopy);
        // The box is read again here because applying the matrix may have replaced the selection
        // with the new layers.
        m_manipulator.OnButtonUp(GetSelectionBoundingBox());
        m_lattice.FlushSelection();
        GetCanvas()->Invalidate();
    }
    void Draw(CGraphicOps& ops) override
    {
        if (PerspectiveMode() && !IsSelectionEmpty())
            DrawPerspectiveTransform(ops);
        else
            DT_BaseSelectionTool::Draw(ops);
    }

    int outlines = 0;
    int perspectiveDraws = 0;
    int latticeCommits = 0;
    // Cursor after the latest move, or -1 for none. Tests set it back to -1 before sending a key,
    // so any other value afterwards proves that the key made the tool handle a move.
    int dragCursor = -1;
    bool perspectiveDuringDrag = false;
    // Each matrix the tool was asked to apply, in order, with true for a move and false for a
    // copy.
    std::vector<std::pair<GR_Matrix2x3, bool>> applied;

private:
    UT_Point m_press;
};

// The test tool as the select tool's row while the test runs.
struct TestToolRow {
    TestToolRow()
    {
        // The maker is copied out before AddRow puts the test's maker under the same key, because
        // the pointer refers to the table's own entry.
        if (const DT_ToolTable::Maker* maker = DT_ToolTable::Instance().Find(1, DT_DrawingToolManager::kSelect))
            previous = *maker;
        DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kSelect, [](DT_ToolContext& context) -> CDrawTool* {
            return new TestSelectionTool(context);
        });
    }
    // Puts the table back as it was found: the earlier maker if there was one, otherwise no row,
    // so later tests in the same process do not get the test tool.
    ~TestToolRow()
    {
        if (previous)
            DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kSelect, *previous);
        else
            DT_ToolTable::Instance().RemoveRow(1, DT_DrawingToolManager::kSelect);
    }
    std::optional<DT_ToolTable::Maker> previous;
};

// The editor with a square of four strokes around the device box (110, 70)
// to (210, 150), the test tool current.
struct Editor {
    explicit Editor(Backend backend) : editor(backend)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        // The tool comes from the table row that TestToolRow installed. If another maker were in
        // place, the cast below would give null, which the first test checks for.
        editor.DrawingTools().SelectTool(DT_DrawingToolManager::kSelect);
        tool = dynamic_cast<TestSelectionTool*>(editor.DrawingTools().GetDrawingTool());
        const CM_Color* ink = painttest::AddColour(editor, CM_Rgba(20, 20, 120, 255));
        std::vector<GR_StrokeData> strokes;
        // The rectangle is x, y, width, height: 110 + 100 = 210 and 70 + 80 = 150 give the far
        // corner named above. Nothing is selected yet; each test does that through Select.
        painttest::AddBox(editor, strokes, QRect(110, 70, 100, 80), ink->GetColorId(), 2.0);
        layer = painttest::AddStrokes(editor, strokes);
    }
    CGraphicOps& Ops() const { return *painttest::Context(const_cast<EditorFixture&>(editor)).GetGrOps(); }
    UT_UndoRedoManager& Undo() const { return *editor.Project()->GetUndoRedoManager(); }
    // The handle frame around the selection, device pixels.
    GR_Box2d Frame() const
    {
        GR_Box2d frame;
        // The same call that the tool's press makes, so points computed from this frame agree with
        // what the tool takes for inside.
        M::GetSelectionRect(tool->GetSelectionBoundingBox(), Ops(), frame, false);
        return frame;
    }
    // The pointer over a device point of the frame (the hit test looks one
    // pixel above the pointer).
    static UT_Point Over(double x, double y) { return UT_Point(int(std::lround(x)), int(std::lround(y)) + 1); }
    UT_Point DeviceOf(const GR_Point2d& p) const
    {
        UT_Point d;
        Ops().ModelToDevice(p, d);
        return d;
    }
    // Converts a displacement, not a position. The tests add the result to model points to predict
    // where a pointer movement in pixels puts them.
    GR_Vector2d ModelVector(double dx, double dy) const
    {
        GR_Vector2d v;
        Ops().DeviceToModel(GR_Vector2d(dx, dy), v);
        return v;
    }

    // Has to stay above editor. Members are built in declaration order and destroyed in reverse,
    // so the row is in the table before the editor makes its tools and is taken out only after the
    // editor is gone.
    TestToolRow row;
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    TestSelectionTool* tool = nullptr;
    GR_Layer* layer = nullptr;
};

// The points of every stroke that shows a line, sorted.
std::vector<GR_Point2d> VisiblePoints(const GR_VectorDrawingObj& drawing)
{
    std::vector<GR_Point2d> points;
    for (int i = 0; i < drawing.GetLayerCount(); ++i) {
        const GR_Layer* layer = drawing.GetLayerAt(unsigned(i));
        if (!layer)
            continue;
        for (const GR_VectorStroke* s : layer->GetStrokes()) {
            GR_StrokeData data;
            s->GetStrokeData(data);
            // Strokes of line type 0 show no line and are left out, so edges that remain without
            // ink do not count as art.
            if (data.GetLineStyle().GetLineType() == 0)
                continue;
            // Takes every point of the path, control points included, so a change in a curve's
            // shape shows up as well as a moved end.
            for (unsigned k = 0; k < data.GetPath().GetNumPoints(); ++k)
                points.push_back(data.GetPath().GetPoint(k));
        }
    }
    // Sorted so that results can be compared whatever order the layers and strokes are in after an
    // edit.
    std::sort(points.begin(), points.end(), GR_Point2d::PointLessXY);
    return points;
}

// Takes the points by value, so the caller's list is unchanged. The sort is repeated because
// rounding in the sums can make nearly equal coordinates swap order, and SamePoints compares index
// by index.
std::vector<GR_Point2d> Moved(std::vector<GR_Point2d> points, const GR_Vector2d& by)
{
    for (GR_Point2d& p : points)
        p = GR_Point2d(p.x + by.x, p.y + by.y);
    std::sort(points.begin(), points.end(), GR_Point2d::PointLessXY);
    return points;
}

::testing::AssertionResult SamePoints(const std::vector<GR_Point2d>& a, const std::vector<GR_Point2d>& b)
{
    // Checked first because the loop below indexes both lists by the same i. Both must be sorted
    // the same way; a point may differ by up to 1e-3 on each axis.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " points against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) > 1e-3 || std::abs(a[i].y - b[i].y) > 1e-3)
            return ::testing::AssertionFailure() << "point " << i << ": (" << a[i].x << ", " << a[i].y << ") against ("
                                                 << b[i].x << ", " << b[i].y << ")";
    return ::testing::AssertionSuccess();
}

// Whether two frames differ anywhere in the 9 x 9 square around a point.
bool DifferAround(const QImage& a, const QImage& b, const QPoint& at)
{
    // Four pixels to each side plus the centre make nine. Pixels outside either image are skipped,
    // so a square wholly off the image reports no difference.
    for (int y = at.y() - 4; y <= at.y() + 4; ++y)
        for (int x = at.x() - 4; x <= at.x() + 4; ++x)
            if (a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return true;
    return false;
}

class WindowBaseSelectionTool : public testing::TestWithParam<Backend> {};

TEST_P(WindowBaseSelectionTool, CursorFollowsTheFrameUnderThePointer)
{
    Editor e(GetParam());
    ASSERT_NE(e.tool, nullptr);
    ASSERT_NE(e.layer, nullptr);
    // Nothing selected: no cursor of the tool's own.
    EXPECT_EQ(e.tool->GetCursor(UT_Point(160, 110)), C::kNoCursor);
    e.tool->Select(*e.layer);
    const GR_Box2d f = e.Frame();
    ASSERT_FALSE(f.IsEmpty());
    const double x0 = f.GetMin().x, x1 = f.GetMax().x, y0 = f.GetMin().y, y1 = f.GetMax().y;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Offsets are in device pixels from the frame: 20 to the right of the edge is the rotation
    // handle, 12 out from a corner is the rotation zone, and (20, 15) from the centre clears the
    // pivot.
    const struct {
        const char* name;
        UT_Point at;
        int cursor;
    } cases[] = {
        {"top-left corner, a diagonal", Editor::Over(x0, y0), C::kResizeMinus45},
        {"bottom-left corner, the other diagonal", Editor::Over(x0, y1), C::kResize45},
        {"middle of the left edge", Editor::Over(x0, cy), C::kResize0},
        {"middle of the top edge", Editor::Over(cx, y0), C::kResize90},
        {"bottom-right corner", Editor::Over(x1, y1), C::kResizeMinus45},
        {"rotation handle", Editor::Over(x1 + 20, cy), C::kRotate},
        {"just outside a corner", Editor::Over(x1 + 12, y0 - 12), C::kRotate},
        {"pivot", Editor::Over(cx, cy), C::kDrag},
        {"inside, off every handle", Editor::Over(cx + 20, cy + 15), C::kNoCursor},
        {"far away", UT_Point(5, 5), C::kNoCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(e.tool->GetCursor(c.at), c.cursor);
        // Asking for the cursor also stores it as the current one; both have to agree for each
        // case.
        EXPECT_EQ(e.tool->GetCurrentCursor(), c.cursor);
    }
    // During a drag the cursor follows the drag, not the point.
    e.tool->GetObjectManipulator().SetMode(M::kRubberBand);
    // The point lies on the pivot, which gave kDrag above; the rubber band's mode wins over it.
    EXPECT_EQ(e.tool->GetCursor(Editor::Over(cx, cy)), C::kSelect);
    e.tool->GetObjectManipulator().SetMode(M::kMovePivot);
    EXPECT_EQ(e.tool->GetCursor(UT_Point(5, 5)), C::kDrag);
    // Scaling keeps whatever cursor was set before, here the kDrag from the pivot check, so these
    // checks depend on their order.
    e.tool->GetObjectManipulator().SetMode(M::kScaleBoth);
    EXPECT_EQ(e.tool->GetCursor(UT_Point(5, 5)), C::kDrag);  // stays
    // The client rectangle is the view's device area in drawing units.
    const GR_Rect2d client = e.tool->GetClientRect();
    const UT_Rect& window = e.Ops().GetWindowCoord();
    EXPECT_EQ(e.DeviceOf(client.first), window.TopLeft());
    EXPECT_EQ(e.DeviceOf(client.second), window.BottomRight());
    // An empty window would let the two corner checks above pass without proving anything.
    EXPECT_GT(window.Width(), 0);

    // A reset leaves no drag and no cursor behind.
    e.tool->ResetTool();
    EXPECT_EQ(e.tool->GetCurrentCursor(), C::kNoCursor);
    EXPECT_EQ(e.tool->GetObjectManipulator().GetMode(), unsigned(M::kIdle));
}

TEST_P(WindowBaseSelectionTool, APointerMoveWithNoModeDrawsAndChangesNothing)
{
    Editor e(GetParam());
    e.tool->Select(*e.layer);
    const QImage before = e.editor.Grab();
    const auto record = StoredDrawingRecord(*e.drawing);
    const size_t steps = e.Undo().GetUndoCount();
    // Zeroed after the grab, which itself paints the selection's outline and would be counted.
    e.tool->outlines = e.tool->perspectiveDraws = 0;

    const UT_Point moves[] = {{20, 20}, {30, 25}, {40, 200}};
    e.tool->OnMouseMove(PL_Keyboard::Flags(true), moves, nullptr, 3);
    // With no mode set, the anchor still follows the pointer, to the last of the three points.
    EXPECT_EQ(e.tool->GetAnchorPoint(), moves[2]);
    EXPECT_EQ(e.tool->outlines, 0);
    EXPECT_EQ(e.tool->perspectiveDraws, 0);
    EXPECT_TRUE(e.tool->GetObjectManipulator().GetMatrix().IsIdentity());
    EXPECT_EQ(e.tool->GetObjectManipulator().GetMode(), unsigned(M::kIdle));

    // A whole drag away from the selection: no drag starts, nothing applies.
    painttest::Drag(e.editor, QPoint(20, 20), QPoint(60, 200));
    EXPECT_TRUE(e.tool->applied.empty());
    EXPECT_EQ(e.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == record);
    EXPECT_TRUE(e.editor.Grab() == before);
}

TEST_P(WindowBaseSelectionTool, OptionWithASelectionAndNoDragShowsTheLattice)
{
    Editor e(GetParam());
    // Taken before anything is selected: the reference against which handles and lattice corners
    // show up as differences.
    const QImage bare = e.editor.Grab();
    e.tool->Select(*e.layer);
    const GR_Box2d f = e.Frame();
    const QPoint rotation(int(std::lround(f.GetMax().x + 20)), int(std::lround((f.GetMin().y + f.GetMax().y) / 2)));
    const QImage handles = e.editor.Grab();
    EXPECT_FALSE(e.tool->PerspectiveMode());
    EXPECT_TRUE(DifferAround(handles, bare, rotation)) << "the rotation handle shows";

    const UT_Point corner = e.DeviceOf(e.tool->GetLatticeManipulator().GetCurrentLattice()[0]);
    {
        // Holds Option until the end of this block. PerspectiveMode takes no event, so modifiers
        // on the sent mouse events alone are not what it is asked about here.
        XTestModifiers held(Qt::AltModifier);
        EXPECT_TRUE(e.tool->PerspectiveMode());
        EXPECT_EQ(e.tool->GetCursor(UT_Point(5, 5)), C::kPerspective);
        EXPECT_EQ(e.tool->GetCursor(corner), C::kPerspectiveOn);
        // A frame handle under the pointer does not count in perspective mode.
        const double cy = (f.GetMin().y + f.GetMax().y) / 2;
        EXPECT_EQ(e.tool->GetCursor(Editor::Over(f.GetMax().x + 20, cy)), C::kPerspective);
        e.tool->perspectiveDraws = 0;
        const QImage lattice = e.editor.Grab();
        EXPECT_GT(e.tool->perspectiveDraws, 0);
        EXPECT_FALSE(DifferAround(lattice, bare, rotation)) << "no rotation handle on the lattice";
        EXPECT_TRUE(DifferAround(lattice, bare, QPoint(corner.x, corner.y))) << "a lattice corner shows";

        // Dragging the corner moves it by the whole drag; nothing is applied yet.
        const auto record = StoredDrawingRecord(*e.drawing);
        const GR_Point2d start = e.tool->GetLatticeManipulator().GetCurrentLattice()[0];
        const QPoint from(corner.x, corner.y);
        QTest::mousePress(e.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, from);
        QTest::mouseMove(e.editor.Canvas(), from + QPoint(10, 4));
        QTest::mouseMove(e.editor.Canvas(), from + QPoint(20, 10));
        EXPECT_EQ(e.tool->GetPerspectiveState(), int32_t(DT_BaseSelectionTool::kPerspectiveDrag));
        EXPECT_TRUE(e.tool->perspectiveDuringDrag);
        const GR_Point2d moved = e.tool->GetLatticeManipulator().GetCurrentLattice()[0];
        // The whole way from the press, (20, 10), not the last step of (10, 6).
        const GR_Vector2d expected = e.ModelVector(20, 10);
        // The pointer's model delta goes through single-precision matrices.
        EXPECT_NEAR(moved.x - start.x, expected.x, 1e-2);
        EXPECT_NEAR(moved.y - start.y, expected.y, 1e-2);
        // The backup still has the corner's position from before the drag, and corner 2, which was
        // not picked, stays at its initial place.
        EXPECT_EQ(e.tool->GetLatticeManipulator().GetBackupLattice()[0].x, start.x);
        EXPECT_EQ(e.tool->GetLatticeManipulator().GetCurrentLattice()[2].x,
                  e.tool->GetLatticeManipulator().GetInitialLattice()[2].x);
        QTest::mouseRelease(e.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, from + QPoint(20, 10));
        // The derived tool commits the lattice; no handle matrix is applied.
        EXPECT_EQ(e.tool->latticeCommits, 1);
        EXPECT_TRUE(e.tool->applied.empty());
        EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == record);

        // The left edge's middle dragged: in a plain lattice drag (state 1)
        // both its corners follow; in a mirrored one (state 2) they turn
        // about the middle, which stays.
        for (const int32_t state : {1, 2}) {
            SCOPED_TRACE(state);
            // Starts each round from an undistorted lattice, so the second state does not inherit
            // the first one's drag.
            e.tool->Select(*e.layer);
            DT_SelectableLatticeManipulator& lattice = e.tool->GetLatticeManipulator();
            lattice.FlushSelection();
            // This 2 numbers a draggable anchor, the left edge's middle. It is not the corner at
            // index 2 of GetCurrentLattice; the edge's corners are 0 and 1.
            ASSERT_TRUE(lattice.Select(2));
            const auto middle = [&] {
                const auto& c = lattice.GetCurrentLattice();
                return GR_Point2d((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2);
            };
            const GR_Point2d before = middle();
            const GR_Point2d corner0 = lattice.GetCurrentLattice()[0];
            e.tool->SetPerspectiveState(state);
            e.tool->SetAnchorPoint(UT_Point(100, 100));
            const UT_Point to(112, 95);
            // Calls the base directly. The test tool's override would set the anchor back to the
            // last press while Option is held, and the movement would no longer be (112 - 100, 95
            // - 100) = (12, -5).
            e.tool->DT_BaseSelectionTool::OnMouseMove(PL_Keyboard::Flags(true), &to, nullptr, 1);
            EXPECT_EQ(e.tool->GetPerspectiveState(), state);
            EXPECT_EQ(e.tool->GetAnchorPoint(), to);
            const GR_Point2d after = middle();
            const GR_Vector2d delta = e.ModelVector(12, -5);
            if (state == 2) {
                EXPECT_NEAR(after.x, before.x, 1e-6);
                EXPECT_NEAR(after.y, before.y, 1e-6);
                // A drag that did nothing would also leave the middle in place, so the corner has
                // to have moved by more than one unit.
                EXPECT_GT(std::hypot(lattice.GetCurrentLattice()[0].x - corner0.x,
                                     lattice.GetCurrentLattice()[0].y - corner0.y), 1.0);
            } else {
                EXPECT_NEAR(after.x - before.x, delta.x, 1e-2);
                EXPECT_NEAR(after.y - before.y, delta.y, 1e-2);
            }
        }
    }
    // Option released: the handles are back.
    EXPECT_FALSE(e.tool->PerspectiveMode());
    EXPECT_TRUE(DifferAround(e.editor.Grab(), bare, rotation));
}

TEST_P(WindowBaseSelectionTool, OptionDuringAMoveCopiesAndWithoutItMoves)
{
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        Editor e(GetParam());
        e.tool->Select(*e.layer);
        const std::vector<GR_Point2d> original = VisiblePoints(*e.drawing);
        ASSERT_FALSE(original.empty());
        const auto before = StoredDrawingRecord(*e.drawing);
        const size_t steps = e.Undo().GetUndoCount();
        const GR_Box2d f = e.Frame();
        // Off the centre by (20, 15), because a press on the centre itself would take the pivot
        // instead of starting a move.
        const QPoint from(int(std::lround((f.GetMin().x + f.GetMax().x) / 2)) + 20,
                          int(std::lround((f.GetMin().y + f.GetMax().y) / 2)) + 15);
        const QPoint to = from + QPoint(30, 20);
        QTest::mousePress(e.editor.Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        EXPECT_EQ(e.tool->GetObjectManipulator().GetMode(), unsigned(M::kMove));
        e.tool->outlines = 0;
        QTest::mouseMove(e.editor.Canvas(), from + QPoint(10, 5));
        EXPECT_EQ(e.tool->dragCursor, C::kDrag);
        // The drag's overlay shows the outline where the selection would land.
        VZ_WAIT_TRUE(e.tool->outlines > 0);
        EXPECT_FALSE(e.tool->GetObjectManipulator().GetMatrix().IsIdentity());
        // Option pressed during the drag: the last point is sent again, the
        // cursor shows the copy, and the lattice does not take the drag over.
        XTestModifiers held;
        const Qt::KeyboardModifiers mods = copy ? Qt::AltModifier : Qt::NoModifier;
        if (copy) {
            // The holder is declared outside this block so that Option is still down at the
            // release, where the tool asks the live keys whether to copy.
            held.Hold(Qt::AltModifier);
            e.tool->dragCursor = -1;
            QTest::keyPress(e.editor.Canvas(), Qt::Key_Alt, Qt::AltModifier);
            EXPECT_EQ(e.tool->dragCursor, C::kDragCopy);
            EXPECT_FALSE(e.tool->perspectiveDuringDrag);
        }
        QTest::mouseMove(e.editor.Canvas(), to);
        EXPECT_FALSE(e.tool->perspectiveDuringDrag);
        EXPECT_EQ(e.tool->dragCursor, copy ? C::kDragCopy : C::kDrag);
        QTest::mouseRelease(e.editor.Canvas(), Qt::LeftButton, mods, to);
        if (copy)
            QTest::keyRelease(e.editor.Canvas(), Qt::Key_Alt, Qt::NoModifier);

        ASSERT_EQ(e.tool->applied.size(), 1u);
        EXPECT_EQ(e.tool->applied[0].second, !copy);
        // The matrix covers the drag from press to release, (10, 5) and then (20, 15) more, which
        // makes (30, 20).
        const GR_Vector2d by = e.ModelVector(30, 20);
        std::vector<GR_Point2d> expected = Moved(original, by);
        if (copy) {
            // A copy leaves the originals in place, so both sets are expected, and the joined list
            // is sorted again for the comparison.
            expected.insert(expected.end(), original.begin(), original.end());
            std::sort(expected.begin(), expected.end(), GR_Point2d::PointLessXY);
        }
        EXPECT_TRUE(SamePoints(VisiblePoints(*e.drawing), expected));
        ASSERT_EQ(e.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(e.Undo().GetUndoLabel(), UT_String(copy ? "Copy Object" : "Move Object"));
        const auto after = StoredDrawingRecord(*e.drawing);
        ASSERT_TRUE(e.Undo().Undo());
        EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == before);
        ASSERT_TRUE(e.Undo().Redo());
        EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == after);
    }
}

TEST_P(WindowBaseSelectionTool, ArrowKeysMoveTheSelectionOneUndoableStepEach)
{
    Editor e(GetParam());
    // No selection: the key is not the tool's.
    const size_t start = e.Undo().GetUndoCount();
    EXPECT_FALSE(e.tool->OnKeyDown(PL_Keyboard::Key(Qt::Key_Right), false));
    EXPECT_EQ(e.Undo().GetUndoCount(), start);

    e.tool->Select(*e.layer);
    // Entry 0 is the untouched drawing and entry i the state after the i-th press, which the undo
    // and redo loops below rely on.
    std::vector<std::vector<unsigned char>> records{StoredDrawingRecord(*e.drawing)};
    std::vector<GR_Point2d> points = VisiblePoints(*e.drawing);
    // A plain arrow moves half a device pixel and Shift makes it five. The four presses cancel
    // out, so the selection ends where it began, yet each press must still be its own undo step.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double dx, dy;  // device pixels
    } presses[] = {
        {Qt::Key_Right, Qt::NoModifier, 0.5, 0.0},
        {Qt::Key_Down, Qt::ShiftModifier, 0.0, 5.0},
        {Qt::Key_Left, Qt::NoModifier, -0.5, 0.0},
        {Qt::Key_Up, Qt::ShiftModifier, 0.0, -5.0},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.key);
        XTestModifiers held(p.mods);
        const size_t steps = e.Undo().GetUndoCount();
        QTest::keyClick(e.editor.Canvas(), p.key, p.mods);
        ASSERT_EQ(e.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(e.Undo().GetUndoLabel(), UT_String("Move Object"));
        EXPECT_EQ(e.tool->GetObjectManipulator().GetMode(), unsigned(M::kIdle));
        points = Moved(points, e.ModelVector(p.dx, p.dy));
        EXPECT_TRUE(SamePoints(VisiblePoints(*e.drawing), points));
        records.push_back(StoredDrawingRecord(*e.drawing));
    }
    ASSERT_EQ(e.tool->applied.size(), 4u);
    EXPECT_TRUE(e.tool->applied[0].second);
    EXPECT_NEAR(e.tool->applied[0].first.e, e.ModelVector(0.5, 0).x, 1e-12);

    // Each press is undone and redone on its own, byte for byte.
    for (size_t i = records.size() - 1; i > 0; --i) {
        ASSERT_TRUE(e.Undo().Undo());
        EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == records[i - 1]) << "undo to " << i - 1;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        ASSERT_TRUE(e.Undo().Redo());
        EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == records[i]) << "redo to " << i;
    }

    // Any other key, or an arrow during a drag, is not the base's.
    e.tool->Select(*e.drawing->GetLayerAt(unsigned(e.drawing->GetLayerCount() - 1)));
    EXPECT_FALSE(e.tool->OnKeyDown(PL_Keyboard::Key(Qt::Key_A), false));
    e.tool->GetObjectManipulator().SetMode(M::kScaleBoth);
    EXPECT_FALSE(e.tool->OnKeyDown(PL_Keyboard::Key(Qt::Key_Left), false));
    // Back to idle, so the scale mode set for the check above does not remain as a drag in
    // progress.
    e.tool->GetObjectManipulator().SetMode(M::kIdle);

    // A modifier is the base's only during a handle drag: the last point is
    // sent again so the key takes effect at once.
    const struct {
        unsigned mode;
        bool consumed;
    } modifiers[] = {{M::kIdle, false}, {M::kRubberBand, false}, {M::kMove, true}, {M::kRotate, true}};
    for (const auto& m : modifiers) {
        SCOPED_TRACE(m.mode);
        for (const bool down : {true, false}) {
            // Set again for the press and for the release of the key, so each is judged from the
            // same mode.
            e.tool->GetObjectManipulator().SetMode(m.mode);
            e.tool->dragCursor = -1;
            const PL_Keyboard::Key shift(Qt::Key_Shift);
            // This call has to come before the cursor check: for a consumed key it is what sends
            // the last point again and fills dragCursor.
            EXPECT_EQ(down ? e.tool->OnKeyDown(shift, false) : e.tool->OnKeyUp(shift), m.consumed);
            EXPECT_EQ(e.tool->dragCursor != -1, m.consumed);
        }
        e.tool->ResetTool();
    }
    // Still the four arrow presses: sending a point again during a drag applies nothing to the
    // drawing.
    EXPECT_EQ(e.tool->applied.size(), 4u);
}

// Each of the five tests above runs once per back end, ten runs in all, with the back end passed
// in through GetParam.
INSTANTIATE_TEST_SUITE_P(Backends, WindowBaseSelectionTool, testing::Values(Backend::OpenGL, Backend::Painter));

}  // namespace
