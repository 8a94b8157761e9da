// The transform tools driven through the real scene views (OpenGL under
// Xvfb) with QTest presses, moves and keys, the results read back from the
// model: which press drags, selects or bands for tool 2 and tool 3; Shift
// moves along 15-degree rays; arrow nudges as one undo step; the pivot kept
// across drags; the rubber band's rules; a reset in mid-drag.
#include "TransformWindowSupport.h"

#include "support/EditorFixture.h"

#include "motion/SPO_Settings.h"

#include <cmath>
#include <cstdlib>

namespace {

double Distance(const VS_Vector& a, const VS_Vector& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

TEST_F(TransformWindowTest, PressesDragSelectOrBandAsEachToolSays)
{
    for (int number : {int(M::kStaticTransform), int(M::kTransform)}) {
        SCOPED_TRACE(number);
        UseTool(number);
        AS_VectorGraphicLevelObj* red = w->red;
        AS_VectorGraphicLevelObj* blue = w->blue;

        // A plain press on the selected element drags it: one undo step.
        Select({red});
        QPoint at = FindArt(w->camera, red);
        VS_Vector before = Origin(red);
        size_t steps = Steps();
        Drag(CameraWidget(), at, at + QPoint(30, 12));
        EXPECT_EQ(Steps(), steps + 1);
        const VS_Vector expected = before + (World(w->camera, at + QPoint(30, 12), before) - World(w->camera, at, before));
        EXPECT_LT(Distance(Origin(red), expected), 2.0) << "the element did not follow the pointer";
        EXPECT_FALSE(Tool()->InInteractiveMode());

        // A press on an unselected element selects it without moving it; the
        // drag that follows is a band in the camera view.
        before = Origin(blue);
        at = FindArt(w->camera, blue);
        steps = Steps();
        Press(CameraWidget(), at);
        EXPECT_TRUE(IsSelected(blue));
        EXPECT_FALSE(IsSelected(red));
        EXPECT_TRUE(Tool()->IsBandPending());
        MoveTo(CameraWidget(), at + QPoint(10, 10));
        MoveTo(CameraWidget(), at + QPoint(25, 20));
        EXPECT_TRUE(Tool()->IsBandActive());
        Release(CameraWidget(), at + QPoint(25, 20));
        EXPECT_FALSE(Tool()->IsBandPending());
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(Origin(blue), before);

        // A press on a child of a selected peg drags the peg.
        Select({w->peg1});
        const VS_Vector pegBefore = Origin(w->peg1);
        const VS_Vector redBefore = Origin(red);
        at = FindArt(w->camera, red);
        steps = Steps();
        Drag(CameraWidget(), at, at + QPoint(-20, 15));
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_TRUE(IsSelected(w->peg1));
        EXPECT_FALSE(IsSelected(red));
        EXPECT_GT(Distance(Origin(w->peg1), pegBefore), 50.0);
        EXPECT_NEAR(Distance(Origin(red), redBefore), Distance(Origin(w->peg1), pegBefore), 1.0);

        // Shift on the selected peg takes it out and resets the pivot offset;
        // a plain press on it drags it.
        Select({w->peg1});
        at = FindGizmo(w->camera, w->peg1);
        ASSERT_GE(at.x(), 0) << "the peg is not drawn in the camera view";
        Tool()->SetPivotOffset(VS_Vector(20, 20, 0));
        Click(CameraWidget(), at, Qt::ShiftModifier);
        EXPECT_FALSE(IsSelected(w->peg1));
        EXPECT_EQ(Tool()->GetPivotOffset(), VS_Vector(0, 0, 0));
        Select({w->peg1});
        const VS_Vector pegAt = Origin(w->peg1);
        steps = Steps();
        Drag(CameraWidget(), at, at + QPoint(0, 25));
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_GT(Distance(Origin(w->peg1), pegAt), 50.0);

        // Mixed families start no drag: the press draws a band instead.
        Select({w->peg2, red});
        before = Origin(red);
        const VS_Vector peg2Before = Origin(w->peg2);
        at = FindArt(w->camera, red);
        steps = Steps();
        Press(CameraWidget(), at);
        EXPECT_FALSE(Tool()->InInteractiveMode());
        MoveTo(CameraWidget(), at + QPoint(15, 15));
        Release(CameraWidget(), at + QPoint(15, 15));
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(Origin(red), before);
        EXPECT_EQ(Origin(w->peg2), peg2Before);
    }
}

// A press beside an element's art, within the views' picking tolerance (two
// pixels each way), takes the element as a press on the art does.
TEST_F(TransformWindowTest, APressWithinThePickingToleranceOfTheArtTakesTheElement)
{
    for (int number : {int(M::kStaticTransform), int(M::kTransform)}) {
        SCOPED_TRACE(number);
        UseTool(number);
        AS_VectorGraphicLevelObj* red = w->red;
        Select({w->blue});
        // A pixel where nothing lies, the art two pixels away and nothing
        // else within the tolerance; the nearest such to the art's middle.
        const TransformPickMap map(w->camera);
        const QPoint middle = FindArt(w->camera, red);
        QPoint at(-1, -1);
        long long best = -1;
        for (int y = 2; y < map.height - 2; ++y)
            for (int x = 2; x < map.width - 2; ++x) {
                if (map.Get(x, y))
                    continue;
                bool art = false, other = false, closer = false;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        SP_PickableObject* o = map.Get(x + dx, y + dy);
                        if (!o)
                            continue;
                        if (TransformPickMap::LevelOf(o) != red || dynamic_cast<SP_PickableHandle*>(o))
                            other = true;
                        else if (std::max(std::abs(dx), std::abs(dy)) < 2)
                            closer = true;
                        else
                            art = true;
                    }
                if (!art || other || closer)
                    continue;
                const long long d = (long long)(x - middle.x()) * (x - middle.x()) + (y - middle.y()) * (y - middle.y());
                if (best < 0 || d < best) {
                    best = d;
                    at = QPoint(x, y);
                }
            }
        ASSERT_GE(at.x(), 0) << "no pixel lies two pixels beside the art";
        const size_t steps = Steps();
        Click(CameraWidget(), at);
        EXPECT_TRUE(IsSelected(red)) << "the press at " << at.x() << "," << at.y() << " did not take the element";
        EXPECT_EQ(Steps(), steps);
    }
}

TEST_F(TransformWindowTest, ToolThreeTakesACameraAtOnceAndToolTwoIgnoresIt)
{
    QWidget* top = w->top->GetWidget();
    for (int number : {int(M::kTransform), int(M::kStaticTransform)}) {
        SCOPED_TRACE(number);
        UseTool(number);
        Select({w->red});
        w->manager->SetCurrentView(w->top);
        const QPoint at = FindGizmo(w->top, w->camera2);
        ASSERT_GE(at.x(), 0) << "the camera is not drawn in the top view";
        const double ew = w->camera2->GetPositionEW(), fb = w->camera2->GetPositionFB();
        const size_t steps = Steps();
        Drag(top, at, at + QPoint(20, 0));
        if (number == M::kTransform) {
            EXPECT_TRUE(IsSelected(w->red));
            EXPECT_FALSE(IsSelected(w->camera2));
            EXPECT_EQ(w->camera2->GetPositionEW(), ew);
            EXPECT_EQ(Steps(), steps);
        } else {
            EXPECT_TRUE(IsSelected(w->camera2));
            EXPECT_GT(std::abs(w->camera2->GetPositionEW() - ew), 10.0) << "the camera did not move at once";
            EXPECT_NEAR(w->camera2->GetPositionFB(), fb, 1e-3);
            EXPECT_EQ(Steps(), steps + 1);
        }
    }
}

// The camera the views look through, taken and dragged at once in the top
// and side views: it moves along the drag only (never along the view's
// depth axis, whatever the depth of the element selected before), its V
// follows the pointer at once, and undo puts it back where it was.
TEST_F(TransformWindowTest, ToolThreeMovesTheCameraTheViewsLookThroughAlongTheDragOnly)
{
    struct Row {
        const char* view;
        QPoint by;
        int moves; // 0 east-west, 1 north-south
        int depth; // the axis the view looks along
    };
    const Row rows[] = {{"top", QPoint(30, 0), 0, 1}, {"side", QPoint(0, -30), 1, 0}};
    w->s.scene->SetCurrentCamera(w->camera2);
    for (VL_View* params : {static_cast<VL_View*>(w->cameraParams), static_cast<VL_View*>(w->topParams),
                            static_cast<VL_View*>(w->sideParams)})
        params->SetCamera(w->camera2);
    UseTool(M::kStaticTransform);
    auto axis = [this](int i) {
        return i == 0 ? w->camera2->GetPositionEW() : i == 1 ? w->camera2->GetPositionNS() : w->camera2->GetPositionFB();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        CSceneView* view = row.view == std::string("top") ? w->top : w->side;
        Select({w->red});
        w->manager->SetCurrentView(view);
        const QPoint at = FindGizmo(view, w->camera2);
        ASSERT_GE(at.x(), 0) << "the view's camera is not pickable";
        const double along = axis(row.moves), across = axis(row.depth);
        const size_t steps = Steps();
        Drag(view->GetWidget(), at, at + row.by);
        ASSERT_EQ(Steps(), steps + 1);
        EXPECT_TRUE(IsSelected(w->camera2));
        EXPECT_GT(std::abs(axis(row.moves) - along), 10.0) << "the camera did not move along the drag";
        EXPECT_NEAR(axis(row.depth), across, 1e-3) << "the camera moved along the view's depth";
        Refresh();
        const QPoint moved = FindGizmo(view, w->camera2);
        EXPECT_LE((moved - at - row.by).manhattanLength(), 6) << "the V did not follow the pointer";

        ASSERT_TRUE(Undo()->Undo());
        EXPECT_NEAR(axis(row.moves), along, 1e-3);
        Refresh();
        EXPECT_LE((FindGizmo(view, w->camera2) - at).manhattanLength(), 2) << "undo did not put the V back";
    }
}

// In the camera view the view moves with its camera: a drag east moves the
// camera east on the plane of its pivot, never in depth, as one step.
TEST_F(TransformWindowTest, ToolThreeMovesTheCameraOfTheCameraViewInItsPlane)
{
    w->s.scene->SetCurrentCamera(w->camera2);
    for (VL_View* params : {static_cast<VL_View*>(w->cameraParams), static_cast<VL_View*>(w->topParams),
                            static_cast<VL_View*>(w->sideParams)})
        params->SetCamera(w->camera2);
    UseTool(M::kStaticTransform);
    Select({w->red});
    const QPoint at = FindGizmo(w->camera, w->camera2);
    ASSERT_GE(at.x(), 0) << "the view's camera is not pickable in the camera view";
    const double ew = w->camera2->GetPositionEW(), ns = w->camera2->GetPositionNS(),
                 fb = w->camera2->GetPositionFB();
    const size_t steps = Steps();
    Drag(CameraWidget(), at, at + QPoint(30, 0));
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(IsSelected(w->camera2));
    const double east = w->camera2->GetPositionEW() - ew;
    EXPECT_GT(east, 10.0) << "the camera did not move east";
    EXPECT_LT(std::abs(w->camera2->GetPositionNS() - ns), 0.05 * east);
    EXPECT_NEAR(w->camera2->GetPositionFB(), fb, 1e-3);
    ASSERT_TRUE(Undo()->Undo());
    EXPECT_NEAR(w->camera2->GetPositionEW(), ew, 1e-3);
    EXPECT_NEAR(w->camera2->GetPositionNS(), ns, 1e-3);
}

TEST_F(TransformWindowTest, AShiftMoveKeepsItsFifteenDegreeRayAndDrawsTheTranslationLine)
{
    Select({w->red});
    const QPoint at = FindArt(w->camera, w->red);
    const VS_Vector before = Origin(w->red);
    // A Shift press would take the element out of the selection: Shift
    // comes once the move is under way.
    Press(CameraWidget(), at);
    MoveTo(CameraWidget(), at + QPoint(6, 0));
    XTestModifiers shift(Qt::ShiftModifier);
    // 40 pixels right and 9 down: 12.7 degrees below the axis, constrained
    // to the ray of 15 degrees.
    MoveTo(CameraWidget(), at + QPoint(20, 4), Qt::ShiftModifier);
    MoveTo(CameraWidget(), at + QPoint(40, 9), Qt::ShiftModifier);
    EXPECT_TRUE(Tool()->IsTranslating());
    const QImage image = SceneWindows::Grab(w->camera);
    if (std::getenv("VZ_KEEP_IMAGES"))
        image.save("/tmp/transform_shift_move.png");
    int lineBlue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The line's light blue (64, 128, 255), smoothed over what lies below.
            lineBlue += qGreen(p) >= 90 && qGreen(p) <= 200 && qBlue(p) > 200 && qRed(p) < 170;
        }
    EXPECT_GT(lineBlue, 10) << "no translation line drawn";
    Release(CameraWidget(), at + QPoint(40, 9), Qt::ShiftModifier);
    shift.Release();
    const VS_Vector moved = Origin(w->red) - before;
    const double angle = std::atan2(double(moved.y), double(moved.x)) * 180.0 / M_PI;
    EXPECT_NEAR(angle, -15.0, 0.5) << "not on the 15-degree ray";
    EXPECT_GT(std::hypot(moved.x, moved.y), 100.0);
}

TEST_F(TransformWindowTest, ArrowNudgesAreOneUndoStepInTheFocusedView)
{
    struct Case {
        const char* name;
        CSceneView* view;
        int key;
        Qt::KeyboardModifiers held;
        double x, y, z; // the direction of the move
        double pixels;
    };
    const Case cases[] = {
        {"camera Right", w->camera, Qt::Key_Right, Qt::NoModifier, 1, 0, 0, 5},
        {"camera Up", w->camera, Qt::Key_Up, Qt::NoModifier, 0, 1, 0, 5},
        {"camera Shift Left", w->camera, Qt::Key_Left, Qt::ShiftModifier, -1, 0, 0, 50},
        {"camera Alt Up moves in depth", w->camera, Qt::Key_Up, Qt::AltModifier, 0, 0, -1, 5},
        {"side Right", w->side, Qt::Key_Right, Qt::NoModifier, 0, 0, -1, 5},
        {"top Up", w->top, Qt::Key_Up, Qt::NoModifier, 0, 0, -1, 5},
        {"top Right", w->top, Qt::Key_Right, Qt::NoModifier, 1, 0, 0, 5},
    };
    for (int number : {int(M::kStaticTransform), int(M::kTransform)}) {
        UseTool(number);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << number << " " << c.name);
            Select({w->red});
            gateway.focusView = c.view;
            VL_View* params = c.view->GetViewParameters();
            params->CalcZoomFactor();
            const double zoom = params->GetCurrentZoomFactor();
            const VS_Vector before = Origin(w->red);
            const size_t steps = Steps();
            {
                XTestModifiers held(c.held);
                EXPECT_TRUE(w->manager->OnKeyDown(PL_Keyboard::Key(c.key), false, UT_String()));
                EXPECT_TRUE(w->manager->OnKeyDown(PL_Keyboard::Key(c.key), true, UT_String()));
                EXPECT_TRUE(Tool()->IsNudgeActive());
                EXPECT_EQ(Steps(), steps) << "a nudge records at its key release";
                EXPECT_TRUE(w->manager->OnKeyUp(PL_Keyboard::Key(c.key)));
            }
            EXPECT_FALSE(Tool()->IsNudgeActive());
            EXPECT_EQ(Steps(), steps + 1);
            const VS_Vector moved = Origin(w->red) - before;
            const double step = 2 * c.pixels / zoom;
            EXPECT_NEAR(moved.x, c.x * step, 1e-2 * step + 1e-3);
            EXPECT_NEAR(moved.y, c.y * step, 1e-2 * step + 1e-3);
            EXPECT_NEAR(moved.z, c.z * step, 1e-2 * step + 1e-3);
            // The one step undoes the whole run.
            ASSERT_TRUE(Undo()->Undo());
            EXPECT_LT(Distance(Origin(w->red), before), 1e-3);
        }
    }

    // Without a focused scene view nothing moves.
    gateway.focusView = nullptr;
    Select({w->red});
    const VS_Vector before = Origin(w->red);
    w->manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_Right), false, UT_String());
    w->manager->OnKeyUp(PL_Keyboard::Key(Qt::Key_Right));
    EXPECT_EQ(Origin(w->red), before);
    EXPECT_FALSE(Tool()->IsNudgeActive());
}

TEST_F(TransformWindowTest, ThePivotDraggedKeepsItsOffsetThroughTheNextMove)
{
    Select({w->red});
    const QPoint pivot = FindHandle(w->camera, SP_CanvasTransformTool::kPivot);
    ASSERT_GE(pivot.x(), 0) << "no pivot drawn";
    const VS_Vector elementBefore = Origin(w->red);
    size_t steps = Steps();
    Drag(CameraWidget(), pivot, pivot + QPoint(25, -15));
    EXPECT_EQ(Steps(), steps) << "a pivot drag changes no document value";
    EXPECT_EQ(Origin(w->red), elementBefore);
    const VS_Vector offset = Tool()->GetPivotOffset();
    EXPECT_GT(std::abs(offset.x) + std::abs(offset.y), 50.0f);
    const VS_Vector pivotWorld = Tool()->GetWorldPivot();
    const QPoint pivotNow = Device(w->camera, pivotWorld);
    EXPECT_LE((pivotNow - (pivot + QPoint(25, -15))).manhattanLength(), 4) << "the pivot is not under the pointer";

    // A move drag keeps the offset, and the pivot follows the element.
    const QPoint at = FindArt(w->camera, w->red);
    steps = Steps();
    Drag(CameraWidget(), at, at + QPoint(-30, 10));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Tool()->GetPivotOffset(), offset);
    const VS_Vector movedBy = Origin(w->red) - elementBefore;
    EXPECT_LT(Distance(Tool()->GetWorldPivot(), pivotWorld + movedBy), 1.0);

    // During a scale drag the pivot stays where it was in the world.
    const QPoint corner = FindHandle(w->camera, SP_CanvasTransformTool::kScaleDiagonalDown);
    ASSERT_GE(corner.x(), 0);
    const VS_Vector fixed = Tool()->GetWorldPivot();
    Press(CameraWidget(), corner);
    MoveTo(CameraWidget(), corner + QPoint(10, 10));
    MoveTo(CameraWidget(), corner + QPoint(20, 18));
    EXPECT_TRUE(Tool()->InInteractiveMode());
    EXPECT_LT(Distance(Tool()->GetWorldPivot(), fixed), 1e-3);
    Release(CameraWidget(), corner + QPoint(20, 18));
    EXPECT_LT(Distance(Tool()->GetWorldPivot(), fixed), 1.0);
}

TEST_F(TransformWindowTest, TheBandSelectsByTheArtAddsOnlyAndSkipsLockedAndHiddenElements)
{
    // Turned by 45 degrees, blue's art is a diamond inside its upright box.
    w->blue->SetPegStaticRotation(45);
    Select({w->red});
    const VS_Vector centre = Origin(w->blue);
    const QPoint c = Device(w->camera, centre);
    // Half a diagonal of the art (a square of side 900) on the screen.
    const VS_Vector corner = centre + VS_Vector(float(450 * std::sqrt(2.0)), 0, 0);
    const int r = std::abs(Device(w->camera, corner).x() - c.x());
    ASSERT_GT(r, 20) << "the element is too small on the screen";
    // A band over the top-left corner of the upright box: the box, not the art.
    const QPoint a = c + QPoint(-r, -r), b = c + QPoint(-r / 2 - 4, -r / 2 - 4);
    AS_GlobalCellIteratorObservable.resetSelection();
    Refresh();
    Drag(CameraWidget(), a - QPoint(8, 8), b);
    EXPECT_FALSE(IsSelected(w->blue)) << "the band selected by the box";

    // A band over the art selects; a Shift band adds and never removes.
    Select({w->red});
    Drag(CameraWidget(), c + QPoint(-3, -3) - QPoint(8, 8), c + QPoint(3, 3), Qt::ShiftModifier);
    EXPECT_TRUE(IsSelected(w->blue));
    EXPECT_TRUE(IsSelected(w->red));

    // Locked or hidden elements are skipped.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "hidden" : "locked");
        w->blue->SetScenePlanningLock(round == 0);
        const int index = w->s.Index(w->blue);
        w->s.Order()->SetSceneVisible(index, round == 0);
        AS_GlobalCellIteratorObservable.resetSelection();
        Refresh();
        Drag(CameraWidget(), c + QPoint(-20, -20), c + QPoint(6, 6));
        EXPECT_FALSE(IsSelected(w->blue));
    }
    w->blue->SetScenePlanningLock(false);
    w->s.Order()->SetSceneVisible(w->s.Index(w->blue), true);

    // In peg-only mode the band takes the element's peg.
    w->settings->SetPegOnlyMode(true);
    AS_GlobalCellIteratorObservable.resetSelection();
    Refresh();
    Drag(CameraWidget(), c + QPoint(-20, -20), c + QPoint(6, 6));
    EXPECT_TRUE(IsSelected(w->peg2));
    EXPECT_FALSE(IsSelected(w->blue));
    w->settings->SetPegOnlyMode(false);
}

TEST_F(TransformWindowTest, AResetInMidDragEndsItAsARelease)
{
    for (int number : {int(M::kStaticTransform), int(M::kTransform)}) {
        SCOPED_TRACE(number);
        UseTool(number);
        Select({w->red});
        const QPoint at = FindArt(w->camera, w->red);
        const VS_Vector before = Origin(w->red);
        const size_t steps = Steps();
        Press(CameraWidget(), at);
        MoveTo(CameraWidget(), at + QPoint(12, 6));
        MoveTo(CameraWidget(), at + QPoint(24, 12));
        ASSERT_TRUE(Tool()->InInteractiveMode());
        const VS_Vector previewed = Origin(w->red);
        // A tool switch by menu resets the current tool.
        w->manager->OnSceneSelectTool();
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_LT(Distance(Origin(w->red), previewed), 1e-3);
        EXPECT_GT(Distance(Origin(w->red), before), 50.0);
        Release(CameraWidget(), at + QPoint(24, 12));
        EXPECT_EQ(Steps(), steps + 1);
        // The step undoes the whole drag.
        ASSERT_TRUE(Undo()->Undo());
        EXPECT_LT(Distance(Origin(w->red), before), 1e-3);
    }
}

TEST_F(TransformWindowTest, ToolThreeDragsTheViewCamerasFieldOfViewAsOneStep)
{
    // The second camera becomes the scene's: the views look through it.
    AS_CameraLevelObj* viewCamera = w->camera2;
    w->s.scene->SetCurrentCamera(viewCamera);
    w->manager->SetCurrentCamera(viewCamera);
    // Zoomed out, so that the handle under the camera's frame is in view.
    w->cameraParams->SetZoomLevel(-3);
    Select({viewCamera});
    if (std::getenv("VZ_KEEP_IMAGES"))
        SceneWindows::Grab(w->camera).save("/tmp/transform_fov.png");
    const QPoint handle = FindHandle(w->camera, SP_CanvasTransformTool::kCameraFOV);
    ASSERT_GE(handle.x(), 0) << "no field-of-view handle drawn";
    const double fov = viewCamera->GetFOV();
    const size_t steps = Steps();
    Press(CameraWidget(), handle);
    EXPECT_NE(Tool()->GetCameraCommand(), nullptr);
    EXPECT_TRUE(Tool()->InInteractiveMode());
    MoveTo(CameraWidget(), handle + QPoint(10, 0));
    MoveTo(CameraWidget(), handle + QPoint(25, 0));
    EXPECT_GT(viewCamera->GetFOV(), fov + 1.0) << "dragging the handle right widens the view";
    Release(CameraWidget(), handle + QPoint(25, 0));
    EXPECT_EQ(Tool()->GetCameraCommand(), nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    const double widened = viewCamera->GetFOV();
    EXPECT_GT(widened, fov + 1.0);
    ASSERT_TRUE(Undo()->Undo());
    EXPECT_DOUBLE_EQ(viewCamera->GetFOV(), fov);
    ASSERT_TRUE(Undo()->Redo());
    EXPECT_DOUBLE_EQ(viewCamera->GetFOV(), widened);
}
