// The rotate tool (4) in the real camera view (OpenGL under Xvfb), driven
// with QTest mouse events through the scene tool manager: a quarter turn of
// the arm sets a key of +90 or -90 degrees by the drag's direction; an
// Alt-drag of a child moves the pivot so the child follows the pointer;
// two selected levels, a press in the top view and a selected path point
// start or show nothing; the cursors over an arm end and over a pivot; and
// the gizmo on screen against the same geometry drawn by plain QPainter.
#include "SceneWindowsFixture.h"
#include "PegTestSupport.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "gui/resource/RM_CursorManager.h"
#include "canvas/VS_RenderContext.h"
#include "motion/SP_Utils.h"
#include "scenetools/commands/DC_InteractiveRotateCommand.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/rotate/SP_CanvasRotateTool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Each test gets its own scene, with the rotate tool selected on the camera view. The helpers turn
// world points into pixels with the ops left by the last drawing, so a test draws through Gizmo
// before it asks for a pixel.
class RotateToolWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<SceneWindows>();
        widget = w->camera->GetWidget();
        w->manager->SelectTool(SP_ScenePlanningToolManager::kRotate);
        tool = dynamic_cast<SP_CanvasRotateTool*>(w->manager->GetCurrentTool());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the tool
        // without checking it again.
        ASSERT_NE(tool, nullptr) << "tool 4 is the rotate tool";
    }
    // The windows go here, before the fixture object itself; widget and tool point into them and
    // must not be used afterwards.
    void TearDown() override { w.reset(); }

    CGraphicOps& Ops() { return *w->camera->GetGrOps(); }
    // The gizmo drawn now; its command, or null when the tool shows none.
    DC_InteractiveRotatePegCommand* Gizmo()
    {
        // The view is drawn first because the command found afterwards reflects that drawing. The
        // pointer returned is good only until the next press, which replaces the command.
        SceneWindows::Grab(w->camera);
        return dynamic_cast<DC_InteractiveRotatePegCommand*>(tool->GetCommand());
    }
    QPoint Pixel(const VS_Vector& world)
    {
        VS_Vector d;
        Ops().WorldToDevice(world, d);
        // Rounds to the nearest pixel, so a place derived from two such points can be off by about
        // a pixel.
        return QPoint(int(std::lround(d.x)), int(std::lround(d.y)));
    }
    // Waits out the double-click interval with 50 ms to spare; otherwise Qt could take two presses
    // close together for a double-click.
    void Wait() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }
    void Press(QWidget* on, const QPoint& p, Qt::KeyboardModifiers modifiers = {})
    {
        Wait();
        QTest::mousePress(on, Qt::LeftButton, modifiers, p);
        QCoreApplication::processEvents();
    }
    void Move(QWidget* on, const QPoint& p, Qt::KeyboardModifiers modifiers = {})
    {
        // The left button is in the held set, which makes this a drag; Hover below sends the same
        // event with no button held.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(on->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        // Spontaneous, as from the window system (sendEvent would clear it).
        QSpontaneKeyEvent::setSpontaneous(&move);
        qApp->notify(on, &move);
        // Lets work queued by the move, such as repaints, run before the test looks at the result.
        QCoreApplication::processEvents();
    }
    void Release(QWidget* on, const QPoint& p, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(on, Qt::LeftButton, modifiers, p);
        QCoreApplication::processEvents();
    }
    // A move with no button, delivered now.
    void Hover(const QPoint& p)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(widget->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&move);
        qApp->notify(widget, &move);
        QCoreApplication::processEvents();
    }
    // The world point of the level's origin at frame.
    static VS_Vector World(AS_DopeSheetLevelObj* level, int frame)
    {
        VS_Matrix own, parent, world;
        // A level that is not peg-like has no matrix of its own here, so its place comes from its
        // parents alone.
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level))
            peg->GetMatrix(own, frame);
        else
            own.IdentityMatrix();
        SP_Utils::GetParentMatrix(parent, frame, level);
        // The level's own matrix goes first and the parents' second, so a point passes from the
        // level's space through the parents' to the world.
        world.MatrixMult(own, parent);
        return world.TransformVector(VS_Vector(0, 0, 0));
    }
    // Both cursor images are brought to the same pixel format, since QImage compares content and
    // the pixmap's own format may differ from the file's.
    QImage CursorImage() { return widget->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }
    static QImage CursorFile(const char* name)
    {
        return QImage(QString(VZ_SOURCE_ROOT "/resources/cursors/macos/") + name)
            .convertToFormat(QImage::Format_ARGB32);
    }
    // Drags the arm end round the pivot by degrees on screen (positive:
    // clockwise as seen, y down), in steps.
    void TurnArm(DC_InteractiveRotatePegCommand* c, double degrees)
    {
        // Both pixels are taken before the press, because the press replaces the command that c
        // points to.
        const QPoint centre = Pixel(c->GetPivotWorld());
        const QPoint start = Pixel(c->GetArmEnd());
        const double radius = std::hypot(start.x() - centre.x(), start.y() - centre.y());
        // Device y grows downwards, so an increasing atan2 angle turns clockwise on the screen,
        // which is why positive degrees do.
        const double a0 = std::atan2(start.y() - centre.y(), start.x() - centre.x());
        Press(widget, start);
        // A failure here leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(tool->InInteractiveMode()) << "the press picked the arm end";
        const int steps = 9;
        QPoint p = start;
        for (int k = 1; k <= steps; ++k) {
            // The angle is worked out from the start each time, so rounding does not build up: for
            // 90 degrees the nine moves stand at 10, 20 and so on to 90.
            const double a = a0 + degrees * kPi / 180.0 * k / steps;
            p = QPoint(int(std::lround(centre.x() + radius * std::cos(a))),
                       int(std::lround(centre.y() + radius * std::sin(a))));
            Move(widget, p);
        }
        // Released at the last move's pixel, so the release adds no turn of its own.
        Release(widget, p);
    }

    std::unique_ptr<SceneWindows> w;
    QWidget* widget = nullptr;
    SP_CanvasRotateTool* tool = nullptr;
};

} // namespace

TEST_F(RotateToolWindow, AQuarterTurnOfTheArmKeysNinetyDegreesByTheDragsDirection)
{
    struct Row {
        double screenDegrees;
        double key;
    };
    // Both directions are tried on the same scene; the undo at the end of a row puts the rotation
    // back to 0 for the next.
    for (const Row& row : {Row{90, 90}, Row{-90, -90}}) {
        SCOPED_TRACE(row.screenDegrees);
        w->s.Select(w->peg1);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(2);
        // Keys of 0 at frames 0 and 9 keep the angle at 0 in between, and frame 2 has no key yet,
        // so the key found there later comes from the drag.
        SetKeys(w->peg1->GetPegRotationAngle(), {{0, 0.0}, {9, 0.0}});
        DC_InteractiveRotatePegCommand* c = Gizmo();
        ASSERT_NE(c, nullptr);
        const size_t undo = w->s.project->GetUndoRedoManager()->GetUndoCount();
        TurnArm(c, row.screenDegrees);
        EXPECT_FALSE(tool->InInteractiveMode());
        // The pointer moves on whole pixels, which limits the angle: one pixel at a radius of 50
        // is already about 1.1 degrees.
        EXPECT_NEAR(w->peg1->GetPegRotationAngle()->ValueAt(2), row.key, 1.5);
        EXPECT_TRUE(w->peg1->GetPegRotationAngle()->IsKeyPoint(2));
        // The nine moves and the release must together make one undo step.
        EXPECT_EQ(w->s.project->GetUndoRedoManager()->GetUndoCount(), undo + 1);
        EXPECT_EQ(w->s.project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Rotate Peg");
        ASSERT_TRUE(w->s.project->GetUndoRedoManager()->Undo());
        EXPECT_NEAR(w->peg1->GetPegRotationAngle()->ValueAt(2), 0.0, 1e-9);
    }
}

namespace {

// Whether every pixel within two of (x, y) picks the element.
bool OnlyElementAround(CSceneView* view, int x, int y, const AS_DopeSheetLevelObj* element)
{
    // Checks a block of 5 by 5 pixels. A single pixel that picks nothing or something else rejects
    // the place, so a press there cannot fall on the gizmo by a rounding error.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            auto* picked = dynamic_cast<SP_PickableBaseLevelObj*>(view->PerformPicking(UT_Point(x + dx, y + dy), false));
            if (!picked || static_cast<AS_DopeSheetLevelObj*>(picked->GetElement()) != element)
                return false;
        }
    return true;
}

} // namespace

TEST_F(RotateToolWindow, AltDraggingAChildMovesThePivotSoTheChildFollows)
{
    // Everything in the z = 0 plane, so the pointer's world point is exact.
    w->red->SetOffsetFB(0);
    // The path is held at the origin on both keys, so the rotation and the pivot alone decide
    // where the child appears.
    SetPathKeys(w->peg1->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {9, C3DPoint(0, 0, 0)}});
    struct Row {
        double rotation;
        bool follows;
    };
    // At 5 degrees the drag must not start, and 355 is likewise only 5 degrees from a full turn,
    // so the test covers closeness to no rotation from both sides.
    for (const Row& row : {Row{30, true}, Row{5, false}, Row{355, false}}) {
        SCOPED_TRACE(row.rotation);
        SetKeys(w->peg1->GetPegRotationAngle(), {{0, row.rotation}, {9, row.rotation}});
        w->s.Select(w->peg1);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(2);
        // Besides checking the gizmo, this draws the view with the new rotation, which the pixel
        // positions below depend on.
        ASSERT_NE(Gizmo(), nullptr);
        const VS_Vector origin = World(w->red, 2);
        const QPoint redAt = Pixel(origin);
        // A pixel well inside the child, away from the gizmo.
        QPoint press(-1, -1);
        // Tries the four diagonals at 30 pixels first and moves inwards by 5 down to the child's
        // origin. The first fit wins: once press.x() is no longer negative, both loops leave it
        // alone.
        for (int r = 30; r >= 0 && press.x() < 0; r -= 5)
            for (QPoint d : {QPoint(r, r), QPoint(-r, r), QPoint(r, -r), QPoint(-r, -r)})
                if (press.x() < 0 && OnlyElementAround(w->camera, redAt.x() + d.x(), redAt.y() + d.y(), w->red))
                    press = redAt + d;
        ASSERT_GE(press.x(), 0) << "no pixel picks the child alone";
        UT_UndoRedoManager* undo = w->s.project->GetUndoRedoManager();
        const size_t steps = undo->GetUndoCount();
        Press(widget, press, Qt::AltModifier);
        EXPECT_EQ(tool->InInteractiveMode(), row.follows);
        // The casts give both branches the same type; a bare nullptr would not let the comparison
        // macro deduce one.
        EXPECT_EQ(tool->GetDraggedElement(),
                  row.follows ? static_cast<AS_PegLevelBase*>(w->red) : static_cast<AS_PegLevelBase*>(nullptr));
        EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsLevelSelected(w->peg1->GetLevelId())) << "the selection stays";
        const QPoint release = press + QPoint(36, 24);
        // The offset (36, 24) divides evenly by four, so the moves fall on (9, 6), (18, 12), (27,
        // 18) and (36, 24) without rounding.
        for (int k = 1; k <= 4; ++k)
            Move(widget, press + (release - press) * k / 4);
        Release(widget, release, Qt::AltModifier);
        EXPECT_FALSE(tool->InInteractiveMode());
        const QPoint redNow = Pixel(World(w->red, 2));
        if (row.follows) {
            EXPECT_EQ(undo->GetUndoCount(), steps + 1);
            EXPECT_EQ(undo->GetUndoLabel().utf8(), "Move Pivot Point");
            // The child must have moved by the pointer's own offset. Three pixels in all, x and y
            // added, are allowed for rounding.
            EXPECT_LE((redNow - (redAt + release - press)).manhattanLength(), 3);
            // The child is moved by the pivot alone; the angle must not change to get it there.
            EXPECT_NEAR(w->peg1->GetPegRotationAngleValueAt(2), row.rotation, 1e-9);
            // Puts the pivot back, so the next row starts from the same place.
            ASSERT_TRUE(undo->Undo());
        } else {
            EXPECT_EQ(undo->GetUndoCount(), steps);
            // Without a drag the child stays put, which is checked on the screen as well as by the
            // undo count.
            EXPECT_LE((redNow - redAt).manhattanLength(), 1);
        }
    }
}

TEST_F(RotateToolWindow, TwoSelectedLevelsDrawNothingAndStartNothing)
{
    w->s.Select(w->peg1);
    DC_InteractiveRotatePegCommand* c = Gizmo();
    ASSERT_NE(c, nullptr);
    // Taken while the gizmo still shows, since with two levels selected there is no command left
    // to ask.
    const QPoint arm = Pixel(c->GetArmEnd());
    // The selection works with positions in the displayed order, so the peg's id is translated
    // first.
    AS_GlobalCellIteratorObservable.AddToSelection(w->s.Order()->GetVisIdxFromLevelId(
        AS_GlobalCellIteratorObservable.GetSelectionGroup(), w->peg2->GetLevelId()));
    EXPECT_EQ(Gizmo(), nullptr);
    EXPECT_EQ(tool->GetCommand(), nullptr);
    const KeyList before = Keys(w->peg1->GetPegRotationAngle());
    // Pressed where the arm's end was a moment ago, the spot where a leftover handle would still
    // start a drag.
    Press(widget, arm);
    EXPECT_FALSE(tool->InInteractiveMode());
    Move(widget, arm + QPoint(30, 40));
    Release(widget, arm + QPoint(30, 40));
    EXPECT_EQ(Keys(w->peg1->GetPegRotationAngle()), before);
}

TEST_F(RotateToolWindow, APressInTheTopViewStartsNoDrag)
{
    w->s.Select(w->peg1);
    ASSERT_NE(Gizmo(), nullptr);
    const KeyList before = Keys(w->peg1->GetPegRotationAngle());
    const size_t steps = w->s.project->GetUndoRedoManager()->GetUndoCount();
    QWidget* top = w->top->GetWidget();
    // Three separate spots, so the result does not hang on what one pixel of the top view happens
    // to show.
    for (QPoint p : {QPoint(150, 120), QPoint(60, 60), QPoint(200, 80)}) {
        Press(top, p);
        EXPECT_FALSE(tool->InInteractiveMode());
        Move(top, p + QPoint(25, 30));
        Release(top, p + QPoint(25, 30));
    }
    EXPECT_EQ(Keys(w->peg1->GetPegRotationAngle()), before);
    EXPECT_EQ(w->s.project->GetUndoRedoManager()->GetUndoCount(), steps);
}

TEST_F(RotateToolWindow, ASelectedPathPointHidesTheGizmo)
{
    w->s.Select(w->peg1);
    // Redraws the view on each call and counts its clearly green pixels; the comparison adds 1 or
    // 0 to the sum.
    auto greens = [&] {
        const QImage image = SceneWindows::Grab(w->camera);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += qGreen(p) >= 100 && qRed(p) < 60 && qBlue(p) < 60;
            }
        return n;
    };
    EXPECT_GT(greens(), 20) << "the circle and pivot are green";
    AS_GlobalCellIteratorObservable.SelectSplinePoint(w->peg1, 0);
    // Zero is a fair demand only because nothing else in this scene is green by that measure; a
    // green drawing added to the fixture would break it.
    EXPECT_EQ(greens(), 0);
    AS_GlobalCellIteratorObservable.SelectFramePoint(w->peg1, 3);
    EXPECT_EQ(greens(), 0);
}

TEST_F(RotateToolWindow, CursorsOverAnArmEndAndOverAPivot)
{
    w->s.Select(w->peg1);
    DC_InteractiveRotatePegCommand* c = Gizmo();
    ASSERT_NE(c, nullptr);
    // A press replaces the command: the points are taken first.
    const QPoint arm = Pixel(c->GetArmEnd());
    const QPoint pivot = Pixel(c->GetPivotWorld());
    // Hover sends the move with no button down, so the cursor follows from what lies under the
    // pointer and no drag begins.
    Hover(arm);
    EXPECT_EQ(CursorImage(), CursorFile("rotate_c.png"));
    Hover(pivot);
    EXPECT_EQ(CursorImage(), CursorFile("drag.png"));
    // During an arm drag the rotate cursor stays.
    Press(widget, arm);
    ASSERT_TRUE(tool->InInteractiveMode());
    EXPECT_EQ(CursorImage(), CursorFile("rotate_c.png"));
    // Ends the drag where it began, so the test does not leave the tool in its interactive mode.
    Release(widget, arm);
}

namespace {

// The pixels set in a mask, and whether any lies within r of (x, y).
struct Mask {
    // One flag per pixel, stored row by row: pixel (x, y) is at y * width + x.
    Mask(int w, int h) : width(w), height(h), at(size_t(w * h), false) {}
    void Set(int x, int y)
    {
        // Pixels outside the image are dropped, so callers may pass coordinates without clipping
        // them.
        if (x >= 0 && y >= 0 && x < width && y < height)
            at[size_t(y * width + x)] = true;
    }
    // The bounds are tested before the index is used, which lets Near look past the image's edges.
    bool Get(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && at[size_t(y * width + x)]; }
    // The neighbourhood is a square: with r = 3 a pixel three across and three down still counts.
    bool Near(int x, int y, int r) const
    {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (Get(x + dx, y + dy))
                    return true;
        return false;
    }
    // The share of this mask's pixels lying within r of the other's.
    double CoveredBy(const Mask& other, int r, int* count = nullptr) const
    {
        int n = 0, near = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Get(x, y)) {
                    ++n;
                    near += other.Near(x, y, r);
                }
        if (count)
            *count = n;
        // An empty mask gives 0 and not a division by zero, so a gizmo that was not drawn fails
        // the thresholds.
        return n ? double(near) / n : 0.0;
    }
    int width, height;
    std::vector<bool> at;
};

} // namespace

TEST_F(RotateToolWindow, TheGizmoOnScreenMatchesItsGeometryDrawnByQPainter)
{
    AS_PegLevelObj* peg = w->peg1;
    SetKeys(peg->GetPegRotationAngle(), {{0, 40.0}, {9, 40.0}});
    // The pivot lies 1200 units to the left of the peg's origin, which makes the arm long enough
    // to be drawn without stretching.
    SetPathKeys(peg->GetPegPivotPoint(), {{0, C3DPoint(-1200, 0, 0)}, {9, C3DPoint(-1200, 0, 0)}});
    AS_VectorGraphicLevelObj* third = w->s.Drawing("third", -900, -500, 0, CM_Rgba(230, 180, 30, 255), 300);
    w->s.Parent(third, peg);
    // Bound again after the third drawing is added and parented, so the view is grabbed with it in
    // place.
    w->s.Bind();
    w->settings->SetShowElementArms(true);
    w->s.Select(peg);
    const int frame = 2;
    AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);

    // The view without the gizmo (the hand tool draws nothing), then with it.
    w->manager->SelectTool(SP_ScenePlanningToolManager::kGrabber);
    // Grabbed at the same frame and selection as the second image, so the gizmo is what tells the
    // two apart.
    const QImage without = SceneWindows::Grab(w->camera);
    w->manager->SelectTool(SP_ScenePlanningToolManager::kRotate);
    // Looked up again after the tool was changed and selected back.
    tool = dynamic_cast<SP_CanvasRotateTool*>(w->manager->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    const QImage with = SceneWindows::Grab(w->camera);
    ASSERT_EQ(with.size(), without.size());

    // The geometry, from the level's placement alone.
    CGraphicOps& ops = Ops();
    VS_Matrix own, parent, world;
    peg->GetTranslationRotationMatrix(own, frame);
    SP_Utils::GetParentMatrix(parent, frame, peg);
    world.MatrixMult(own, parent);
    const VS_Vector pivotLocal(-1200, 0, 0);
    const VS_Vector c = world.TransformVector(pivotLocal);
    const VS_Vector origin = world.TransformVector(VS_Vector(0, 0, 0));
    const double angle = 40.0;
    auto device = [&](const VS_Vector& v) {
        VS_Vector d;
        ops.WorldToDevice(v, d);
        return QPointF(d.x, d.y);
    };
    // The world length that n screen pixels cover at a point, measured in the picture's plane with
    // the depth part dropped.
    auto pixels = [&](const VS_Vector& at, int n) {
        VS_Vector out;
        VU_RendUtils::ScreenSizeToWorld(ops, at, n, 0, out);
        out.z = 0;
        return out.Magnitude();
    };
    // The arm reaches the origin unless that is nearer than 50 pixels.
    const QPointF cd = device(c), od = device(origin);
    ASSERT_GE(std::hypot(od.x() - cd.x(), od.y() - cd.y()), 50.0) << "the scene is meant to need no stretching";
    const VS_Vector e = origin;
    VS_Matrix back;
    back.RotateZMatrix(float(-angle * kPi / 180));
    // The world matrix already holds the 40 degree turn, so turning the arm back by 40 gives its
    // place at rest. Only the direction from the pivot is turned, and the pivot is added
    // afterwards.
    const VS_Vector rest = c + back.TransformFloatingVector(e - c);

    QImage reference(with.size(), QImage::Format_ARGB32);
    reference.fill(Qt::transparent);
    {
        // The painter lives in this block alone, so it has finished with the image before the
        // pixels are read.
        QPainter p(&reference);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(cd, device(e));
        p.drawLine(cd, device(rest));
        // The arc at half the arm, from the rest arm to the arm.
        const VS_Vector r1 = (rest - c) * 0.5f, r2 = (e - c) * 0.5f;
        const double radius = std::hypot(r1.x, r1.y);
        // A positive angle turns clockwise with y up, so the arc runs towards smaller angles: a
        // rest arm along +x goes from 0 to about -0.7 radians.
        const double t0 = std::atan2(r1.y, r1.x), t1 = t0 - angle * kPi / 180;
        QPolygonF arc;
        for (int k = 0; k <= 20; ++k) {
            const double t = t0 + (t1 - t0) * k / 20;
            arc << device(VS_Vector(float(c.x + radius * std::cos(t)), float(c.y + radius * std::sin(t)), c.z));
        }
        p.drawPolyline(arc);
        // The arrowhead on the middle of the arm.
        const double l = pixels(e, 7);
        const double r2n = std::hypot(r2.x, r2.y);
        // Half the arm back from its end is the arm's middle, where the arc meets it.
        const VS_Vector q = e - r2;
        // Swapping x and y with one sign changed gives the direction square to the arm, scaled
        // here to 7 pixels. The arrowhead's tip is on the arm and its 7 pixel base lies off to
        // that side.
        const VS_Vector side(float(-r2.y / r2n * l), float(r2.x / r2n * l), 0);
        const VS_Vector along(float(r2.x / r2n * l / 2), float(r2.y / r2n * l / 2), 0);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF() << device(q + side + along) << device(q + side - along) << device(q));
        // The circle through the arm's end.
        const double armLength = std::hypot(e.x - c.x, e.y - c.y);
        QPolygonF circle;
        // The last of the 129 points falls on the first again, which closes the circle.
        for (int k = 0; k <= 128; ++k)
            circle << device(VS_Vector(float(c.x + armLength * std::cos(2 * kPi * k / 128)),
                                       float(c.y + armLength * std::sin(2 * kPi * k / 128)), c.z));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(circle);
        // The anchor at the arm's rest end, the pivot, the square at the arm's end.
        p.setBrush(Qt::black);
        p.drawEllipse(device(c + back.TransformFloatingVector(origin - c)), 4, 4);
        p.drawEllipse(cd, 7, 7);
        p.drawRect(QRectF(device(e) - QPointF(5, 5), QSizeF(10, 10)));
        // The children: arm, pivot at the child's depth, square; the depth axis.
        float zMin = 0, zMax = 0;
        // Both limits start at 0, so the depth axis takes in the peg's own plane even if the
        // children all lie on one side of it.
        for (AS_DopeSheetLevelObj* child : {static_cast<AS_DopeSheetLevelObj*>(w->red),
                                            static_cast<AS_DopeSheetLevelObj*>(third)}) {
            C3DPoint o;
            ASSERT_TRUE(SP_Utils::GetObjectOffset(child, o));
            zMin = std::min(zMin, o.z);
            zMax = std::max(zMax, o.z);
            const QPointF end = device(world.TransformVector(VS_Vector(o.x, o.y, o.z)));
            // The peg's pivot moved to the child's depth, so that the child's arm stays in one
            // plane.
            const QPointF at = device(world.TransformVector(VS_Vector(pivotLocal.x, pivotLocal.y, o.z)));
            p.drawLine(at, end);
            p.drawEllipse(at, 7, 7);
            p.drawRect(QRectF(end - QPointF(5, 5), QSizeF(10, 10)));
        }
        const QPointF a = device(world.TransformVector(VS_Vector(pivotLocal.x, pivotLocal.y, zMin)));
        const QPointF b = device(world.TransformVector(VS_Vector(pivotLocal.x, pivotLocal.y, zMax)));
        // One marker for every 4 pixels of the axis: 42 pixels give 10. Below 4 pixels the count
        // is 0, and the plain line is drawn in their place.
        const int markers = int(std::hypot(a.x() - b.x(), a.y() - b.y()) * 0.25);
        p.setBrush(Qt::NoBrush);
        if (markers == 0)
            p.drawLine(a, b);
        // The markers start at zMin and stop one step short of zMax: with 10 of them the last is
        // at nine tenths of the way.
        for (int k = 0; k < markers; ++k)
            p.drawEllipse(device(world.TransformVector(
                              VS_Vector(pivotLocal.x, pivotLocal.y, zMin + k * (zMax - zMin) / markers))),
                          8, 8);
    }

    Mask drawn(with.width(), with.height()), expected(with.width(), with.height());
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            // The largest difference among the three colour channels, so a change in one channel
            // is enough to count.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            // Faint changes of 30 or less are left out; a handle's clear strokes remain.
            if (d > 30)
                drawn.Set(x, y);
            if (qAlpha(reference.pixel(x, y)) > 0)
                expected.Set(x, y);
        }
    int drawnCount = 0, expectedCount = 0;
    // Measured both ways, because either share alone can be met by a wrong picture: a single
    // correct line scores well here, and a screen full of strokes scores well in the next one.
    const double precision = drawn.CoveredBy(expected, 3, &drawnCount);
    const double recall = expected.CoveredBy(drawn, 3, &expectedCount);
    // A handful of pixels in the right place would also give a high share, so a least number is
    // required.
    EXPECT_GT(drawnCount, 300) << "the gizmo shows";
    // With 1000 drawn pixels, at most 30 may lie more than 3 pixels from the geometry.
    EXPECT_GE(precision, 0.97) << "drawn pixels away from the geometry; drawn " << drawnCount;
    EXPECT_GE(recall, 0.9) << "geometry the screen does not show; expected " << expectedCount;
}
