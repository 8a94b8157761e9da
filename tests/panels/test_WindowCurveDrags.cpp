// Mouse gestures in the function-curve graph of the editor window under Xvfb:
// value, timing and duplicate drags of keys, adding and deleting by click,
// sweeping, handle drags, the drag limit, the zoom and grabber tools and the
// tool cursors. Each edit is read back from the model and goes through the
// undo round trip with the picture checked after each step.
#include "CurveEditingFixture.h"

#include "core/settings/RM_CursorManagerInterface.h"

#include <QEnterEvent>
#include <QRubberBand>
#include <QSignalSpy>

#include <cmath>
#include <numbers>

using namespace curve_editing;

namespace {

// Rounds to two decimals with halves going away from zero. A quotient of 12.5 gives floor(13.0) =
// 13, so 0.13, and -12.5 gives ceil(-13.0) = -13, so -0.13. Using floor(q + 0.5) for both signs
// would turn -12.5 into -12.
double HundredthsHalfAway(double v)
{
    const double q = v / 0.01;
    return (q < 0 ? std::ceil(q - 0.5) : std::floor(q + 0.5)) * 0.01;
}

// Frames are cut to whole numbers, so this suits functions whose keys lie on whole frames; a key
// at 4.5 would read as 4. The order of the point list is kept, so a comparison also checks the
// order of the keys.
std::vector<int> KeyFrames(CFunctionBase* f)
{
    std::vector<int> frames;
    for (const CFunctionPoint* p : f->GetPointList())
        frames.push_back(static_cast<int>(p->GetFrame()));
    return frames;
}

} // namespace

TEST_F(WindowCurveEditing, PressNearAKeyDragsOnlyItsValueRoundedBeforeConversion)
{
    // Radians shown, degrees stored: the rounding happens on the shown value.
    UnitPrefs units(1, 2);
    Open(peg, kSPRotationAngle);
    const QPoint key = KeyPoint(1);
    const QPoint target = key + QPoint(0, -57);
    // The expected value is read at the pointer's final position before the drag. The press lands
    // 2 pixels below the key, and that distance is not taken off: the key goes to the value under
    // the pointer.
    const double shown = HundredthsHalfAway(graph->DtoW(target.x(), target.y()).y);
    auto result = RoundTrip([&] {
        Drag(key + QPoint(3, 2), {key + QPoint(2, -20), target});
        EXPECT_EQ(UndoLabel(), "Rotate Peg");
    });
    EXPECT_TRUE(result.recorded);
    CFunctionBase* f = peg->GetPegRotationAngle();
    // The press was 3 pixels to the right and the path moved sideways, yet no frame may change
    // without Ctrl or Alt.
    EXPECT_EQ(KeyFrames(f), (std::vector<int>{0, 10, 20}));
    EXPECT_NEAR(f->GetKeyPoint(1)->GetValue(), shown * 180.0 / std::numbers::pi, 1e-9);
    EXPECT_NE(std::fmod(std::fabs(f->GetKeyPoint(1)->GetValue()) + 1e-12, 0.01), 0.0);
    // The peg starts at frame 5 and its function counts from there, so function frame 10 is frame
    // 15 of the scene.
    EXPECT_NEAR(peg->GetPegRotationAngleValueAt(5 + 10), f->GetKeyPoint(1)->GetValue(), 1e-9);
    EXPECT_DOUBLE_EQ(f->GetKeyPoint(0)->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(f->GetKeyPoint(2)->GetValue(), 90.0);
}

TEST_F(WindowCurveEditing, ClickOnAKeyWithoutMovingLeavesNoStep)
{
    Open(peg, kSPRotationAngle);
    // Both the step count and the bytes are kept, because a step could be recorded over an
    // unchanged function, or the function changed without a step.
    const size_t before = UndoCount();
    const auto bytes = Bytes(peg->GetPegRotationAngle());
    Click(KeyPoint(1));
    EXPECT_EQ(graph->GetSelectionType(), unsigned(CViewArea::kSelectKey));
    EXPECT_EQ(graph->GetPointNumber(), 1);
    EXPECT_EQ(UndoCount(), before);
    EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), bytes);
}

TEST_F(WindowCurveEditing, CtrlDragRetimesAndBackAgainLeavesTheBytes)
{
    Open(peg, kSPRotationAngle);
    CFunctionBase* f = peg->GetPegRotationAngle();
    const auto bytes = Bytes(f);
    const QPoint key = KeyPoint(1);
    const size_t before = UndoCount();
    {
        // The modifier is given twice, by HeldKeys and on each mouse event. The braces end this
        // HeldKeys before the round trip below creates its own.
        HeldKeys ctrl({"ctrl"});
        Press(key, Qt::ControlModifier);
        EXPECT_TRUE(graph->InTimingMode());
        // The first step starts on the key; later ones may go anywhere.
        MoveTo(key + QPoint(1, 1), Qt::ControlModifier);
        MoveTo(QPoint(FrameX(5 + 12), key.y()), Qt::ControlModifier);
        // Read before the release: the model already follows the pointer during the drag. Scene
        // frame 17 is function frame 12, as the peg starts at 5.
        EXPECT_EQ(KeyFrames(peg->GetPegRotationAngle()), (std::vector<int>{0, 12, 20}));
        EXPECT_EQ(graph->GetAbsoluteFrameNumber(), 17);
        // Back on the key's own frame but 30 pixels lower. The bytes can match afterwards only if
        // a timing drag ignores the height of the pointer.
        MoveTo(QPoint(FrameX(5 + 10), key.y() + 30), Qt::ControlModifier);
        Release(QPoint(FrameX(5 + 10), key.y() + 30), Qt::ControlModifier);
    }
    EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), bytes);
    EXPECT_EQ(UndoCount(), before);

    // Re-timed for good: one step, the value at the key's new frame kept.
    auto result = RoundTrip([&] {
        HeldKeys ctrl({"ctrl"});
        // The path passes frame 11 on its way and ends 2 pixels beside frame 12 and 40 pixels up.
        // The key must land on the whole frame 12 and still hold 45, with no key left at 11.
        Drag(KeyPoint(1), {key + QPoint(1, 0), QPoint(FrameX(5 + 11), key.y()), QPoint(FrameX(5 + 12) + 2, key.y() - 40)},
             Qt::ControlModifier);
        EXPECT_EQ(UndoLabel(), "Rotate Peg");
    });
    EXPECT_TRUE(result.recorded);
    // The pointer is fetched again, since an edit, undo and redo lie between this line and the
    // first fetch.
    f = peg->GetPegRotationAngle();
    EXPECT_EQ(KeyFrames(f), (std::vector<int>{0, 12, 20}));
    EXPECT_DOUBLE_EQ(f->GetKeyPoint(1)->GetValue(), 45.0);
    EXPECT_NEAR(peg->GetPegRotationAngleValueAt(5 + 12), 45.0, 1e-9);
}

TEST_F(WindowCurveEditing, AltDragLeavesTheKeyAndPutsACopyAtTheNewFrame)
{
    Open(peg, kSPRotationAngle);
    const QPoint key = KeyPoint(1);
    auto result = RoundTrip([&] {
        HeldKeys alt({"alt"});
        // The press is slightly off the key, so it also shows that the copy starts from a key
        // within reach and needs no exact hit.
        Press(key + QPoint(-2, 1), Qt::AltModifier);
        EXPECT_TRUE(graph->InDuplicateMode());
        MoveTo(key + QPoint(0, 2), Qt::AltModifier);
        // Passing frame 13 must leave nothing behind: the final list has one new key, at 15, and
        // the source key stays at 10.
        MoveTo(QPoint(FrameX(5 + 13), key.y()), Qt::AltModifier);
        MoveTo(QPoint(FrameX(5 + 15), key.y() + 25), Qt::AltModifier);
        Release(QPoint(FrameX(5 + 15), key.y() + 25), Qt::AltModifier);
    });
    EXPECT_TRUE(result.recorded);
    CFunctionBase* f = peg->GetPegRotationAngle();
    EXPECT_EQ(KeyFrames(f), (std::vector<int>{0, 10, 15, 20}));
    EXPECT_DOUBLE_EQ(f->GetKeyPoint(1)->GetValue(), 45.0);
    // The copy carries the source key's 45, neither the curve's value at frame 15, between 45 and
    // 90, nor the height of the pointer 25 pixels lower.
    EXPECT_DOUBLE_EQ(f->GetKeyPoint(2)->GetValue(), 45.0);
}

TEST_F(WindowCurveEditing, AltClickAddsAKeyAndShiftAltClickDeletesIt)
{
    Open(peg, kSPRotationAngle);
    // Frame 15 of the peg, well above the curve: no key within reach.
    const QPoint where(FrameX(5 + 15), static_cast<int>(graph->WtoD(5 + 15, 67.5).y) - 60);
    // A click outside the graph area would select nothing, so a layout where 60 pixels above the
    // curve falls outside has to stop the test here.
    ASSERT_TRUE(graph->GetArea().contains(where));
    // Read before the edit, in function frames: 15 here is the frame that the graph calls 5 + 15.
    const double at15 = peg->GetPegRotationAngle()->ValueAt(15);
    auto added = RoundTrip([&] {
        HeldKeys alt({"alt"});
        Click(where, Qt::AltModifier);
        EXPECT_EQ(UndoLabel(), "Add Keyframe");
    });
    EXPECT_TRUE(added.recorded);
    CFunctionBase* f = peg->GetPegRotationAngle();
    EXPECT_EQ(KeyFrames(f), (std::vector<int>{0, 10, 15, 20}));
    // The new key takes the curve's own value at that frame and not the clicked height, so adding
    // it does not pull the curve 60 pixels up.
    EXPECT_NEAR(f->GetKeyPoint(2)->GetValue(), at15, 1e-4);
    EXPECT_EQ(graph->GetPointNumber(), 2);

    auto removed = RoundTrip([&] {
        HeldKeys keys({"shift", "alt"});
        // KeyPoint runs inside the lambda, after the add, so index 2 is the new key at frame 15
        // and not the old last key.
        Click(KeyPoint(2), Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(UndoLabel(), "Remove Keyframe");
    });
    EXPECT_TRUE(removed.recorded);
    EXPECT_EQ(KeyFrames(peg->GetPegRotationAngle()), (std::vector<int>{0, 10, 20}));
}

TEST_F(WindowCurveEditing, PressAboveAKeyOnItsFrameSelectsItAndTheMoveSweeps)
{
    Open(peg, kSPRotationAngle);
    const auto bytes = Bytes(peg->GetPegRotationAngle());
    const size_t before = UndoCount();
    const QPoint key = KeyPoint(1);
    QSignalSpy spy(graph, &CViewArea::ViewAreaSelChanged);
    // Twenty pixels above is too far to grab the key, but still on its frame. The key is therefore
    // selected without a drag being started, and the next move can sweep over frames.
    Press(key + QPoint(0, -20));
    EXPECT_EQ(graph->GetSelectionType(), unsigned(CViewArea::kSelectKey));
    EXPECT_EQ(graph->GetPointNumber(), 1);
    EXPECT_FALSE(graph->IsHandleHit());
    EXPECT_FALSE(graph->InMoveMode());
    MoveTo(QPoint(FrameX(5 + 4), key.y() - 60));
    EXPECT_TRUE(graph->IsSweeping());
    EXPECT_EQ(graph->GetSelectionType(), unsigned(CViewArea::kSelectFrame));
    // Function frame 4 plus the peg's start of 5.
    EXPECT_EQ(graph->GetAbsoluteFrameNumber(), 9);
    Release(QPoint(FrameX(5 + 4), key.y() - 60));
    EXPECT_FALSE(graph->IsSweeping());
    EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), bytes);
    EXPECT_EQ(UndoCount(), before);
    // At least one signal comes from the press, which selects the key, and one from the sweep,
    // which selects a frame. The first argument of each is the selection type.
    ASSERT_GE(spy.count(), 2);
    EXPECT_EQ(spy.last()[0].toUInt(), unsigned(CViewArea::kSelectFrame));

    // A press outside the area grown by 5 pixels selects nothing.
    graph->SetSelection(5 + 10, 0, false);
    Click(QPoint(2, 2));
    // The earlier selection of key 1 also survives such a press; it is not cleared.
    EXPECT_EQ(graph->GetPointNumber(), 1);
}

TEST_F(WindowCurveEditing, KeyWinsOverAHandleInReachUnlessShiftAndAltAreHeld)
{
    // Short handles on key 1: both lie within a few pixels of the key.
    CFunctionBase* live = peg->GetPegRotationAngle();
    CFunctionPoint* k = live->GetKeyPoint(1);
    // The handles are placed 0.05 frames and 0.1 degrees from the key at (10, 45), before Open, so
    // that one press position has the key and both handles within reach.
    live->MoveControlPoint(k->GetRightControlPointID(), CFunctionBase::kG0, 10.05, 45.1);
    live->MoveControlPoint(k->GetLeftControlPointID(), CFunctionBase::kG0, 9.95, 44.9);
    Open(peg, kSPRotationAngle);
    graph->SetSelection(5 + 10, 0, false);
    ASSERT_EQ(graph->GetPointNumber(), 1);
    const QPoint key = KeyPoint(1);
    {
        QSignalSpy spy(graph, &CViewArea::ViewAreaSelChanged);
        Press(key);
        ASSERT_GE(spy.count(), 1);
        // The first signal tells what the press itself hit. Later signals, or the state after the
        // release, could already reflect something else.
        EXPECT_EQ(spy[0][0].toUInt(), unsigned(CViewArea::kSelectKey));
        EXPECT_TRUE(graph->InMoveMode());
        Release(key);
    }
    {
        // Shift and Alt: the handle wins; the same press then asks for Delete.
        HeldKeys keys({"shift", "alt"});
        QSignalSpy spy(graph, &CViewArea::ViewAreaSelChanged);
        Press(key, Qt::ShiftModifier | Qt::AltModifier);
        ASSERT_GE(spy.count(), 1);
        EXPECT_EQ(spy[0][0].toUInt(), unsigned(CViewArea::kSelectHandle));
        Release(key, Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(UndoLabel(), "Remove Keyframe");
        // The handle belongs to the key at frame 10, so deleting from the handle removes that key.
        // This is also why the hit above is read from the signals: by now there is no key 1 at 10
        // to ask.
        EXPECT_EQ(KeyFrames(peg->GetPegRotationAngle()), (std::vector<int>{0, 20}));
    }
}

TEST_F(WindowCurveEditing, CtrlHandleDragKeepsTheOppositeHandleSymmetric)
{
    Open(peg, kSPRotationAngle);
    graph->SetSelection(5 + 10, 0, false);
    ASSERT_EQ(graph->GetPointNumber(), 1);
    CFunctionPoint* k = F()->GetKeyPoint(1);
    const short right = k->GetRightControlPointID();
    const QPoint handle = HandlePoint(right);
    auto result = RoundTrip([&] {
        HeldKeys ctrl({"ctrl"});
        Press(handle, Qt::ControlModifier);
        EXPECT_EQ(graph->GetSelectionType(), unsigned(CViewArea::kSelectHandle));
        MoveTo(handle + QPoint(10, -30), Qt::ControlModifier);
        MoveTo(handle + QPoint(20, -70), Qt::ControlModifier);
        Release(handle + QPoint(20, -70), Qt::ControlModifier);
        EXPECT_EQ(UndoLabel(), "Rotate Peg");
    });
    EXPECT_TRUE(result.recorded);
    CFunctionPoint* key = peg->GetPegRotationAngle()->GetKeyPoint(1);
    const CUIControlPoint* l = key->GetLeftControlPoint();
    const CUIControlPoint* r = key->GetRightControlPoint();
    // Symmetric means equal distances on both sides: a right handle 4 frames after the key needs a
    // left one 4 frames before it, and likewise for the values.
    EXPECT_NEAR(r->GetFrame() - key->GetFrame(), key->GetFrame() - l->GetFrame(), 1e-4);
    EXPECT_NEAR(r->GetValue() - key->GetValue(), key->GetValue() - l->GetValue(), 1e-3);
    // Two handles that never moved could pass the symmetry checks too. The 70 pixels upwards must
    // have lifted the right one by more than one degree.
    EXPECT_GT(r->GetValue(), key->GetValue() + 1.0);

    // Without Ctrl the other handle stays where it is.
    graph->SetSelection(5 + 10, 0, false);
    // The position is stored as a value before the second drag, and then compared exactly: the
    // left handle may not move even slightly.
    const C2DPoint leftBefore = F()->GetKeyPoint(1)->GetLeftControlPoint()->GetPosition();
    const QPoint h = HandlePoint(F()->GetKeyPoint(1)->GetRightControlPointID());
    Drag(h, {h + QPoint(5, 30)});
    EXPECT_EQ(peg->GetPegRotationAngle()->GetKeyPoint(1)->GetLeftControlPoint()->GetPosition(), leftBefore);
}

TEST_F(WindowCurveEditing, ValuesDraggedPastTheLimitStopThere)
{
    UnitPrefs units(0, 2); // world units shown as stored
    Open(peg, kSPMotionPath);
    ASSERT_TRUE(graph->Is1DEditor());
    double x, y, w, h;
    graph->GetWindowPosition(x, y, w, h);
    // The window is made to run from -1.2e6 to 1.2e6, so the targets at plus and minus 1.0e6 lie
    // on screen and still well past the limit of 700000.
    graph->SetWindowPosition(x, -1.2e6, w, 2.4e6);
    graph->SetSelection(5 + 10, 0, false);
    const QPoint key = KeyPoint(1);
    const int far = static_cast<int>(graph->WtoD(5 + 10, 1.0e6).y);
    auto result = RoundTrip([&] { Drag(key, {key + QPoint(0, -10), QPoint(key.x(), far)}); });
    EXPECT_TRUE(result.recorded);
    C3DFunctionPoint* p = peg->GetPegMotionPath()->GetFunctionPoint(1);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetPosition().y, 700000.0f);
    // The path point also has an x, which this projection does not show. Dragging the shown axis
    // must leave it at 10.
    EXPECT_FLOAT_EQ(p->GetPosition().x, 10.0f);

    const int low = static_cast<int>(graph->WtoD(5 + 10, -1.0e6).y);
    graph->SetSelection(5 + 10, 0, false);
    // The key now sits at 700000, so its screen position has to be read again before it can be
    // grabbed for the way down.
    const QPoint again = KeyPoint(1);
    Drag(again, {again + QPoint(0, 10), QPoint(again.x(), low)});
    EXPECT_FLOAT_EQ(peg->GetPegMotionPath()->GetFunctionPoint(1)->GetPosition().y, -700000.0f);
}

TEST_F(WindowCurveEditing, ZoomToolClickIsOneStepAboutTheMouseAndABandZoomsToIt)
{
    Open(peg, kSPRotationAngle);
    editor->OnToolBtnClicked(SUI_FECommon::kZoom);
    struct View {
        double sx, sy, tx, ty;
    };
    auto view = [&] {
        View v;
        graph->GetScale(v.sx, v.sy);
        graph->GetTranslate(v.tx, v.ty);
        return v;
    };
    const View start = view();
    const QPoint p(400, 200);
    struct Row {
        QPoint to;
        bool alt;
        double factor;
    };
    // Both rows stay under the 15 pixels that make a band: 14 right and 14 down, then 10 right and
    // 10 up. The factors are inverse, 1.25 * 0.8 = 1.
    for (const Row& row : {Row{QPoint(414, 214), false, 1.25}, Row{QPoint(410, 190), true, 0.8}}) {
        SCOPED_TRACE(row.alt ? "out" : "in");
        graph->SetScale(start.sx, start.sy);
        graph->SetTranslate(start.tx, start.ty);
        // What one zoom step about the press position gives.
        graph->SetLastMousePosition(p);
        graph->Zoom(row.alt, false);
        const View expected = view();
        // The trial zoom above changed the view, so it is put back; otherwise the drag would add a
        // second step to the first.
        graph->SetScale(start.sx, start.sy);
        graph->SetTranslate(start.tx, start.ty);
        // Held through a pointer so that Alt exists only in the second row and lasts until that
        // pass of the loop ends.
        std::unique_ptr<HeldKeys> alt;
        if (row.alt)
            alt = std::make_unique<HeldKeys>(std::vector<std::string>{"alt"});
        const Qt::KeyboardModifiers m = row.alt ? Qt::AltModifier : Qt::NoModifier;
        Drag(p, {p + QPoint(5, 5), row.to}, m);
        const View got = view();
        EXPECT_DOUBLE_EQ(got.sx, start.sx * row.factor);
        EXPECT_DOUBLE_EQ(got.sx, expected.sx);
        // The release is up to 14 pixels from the press. Equal translations show that the step is
        // taken about the press point and not about the release.
        EXPECT_DOUBLE_EQ(got.tx, expected.tx);
        EXPECT_DOUBLE_EQ(got.ty, expected.ty);
    }

    // 15 pixels one way is a band.
    graph->SetScale(start.sx, start.sy);
    graph->SetTranslate(start.tx, start.ty);
    Drag(p, {p + QPoint(5, 5), p + QPoint(15, 3)});
    EXPECT_NE(view().sx, start.sx * 1.25);
    EXPECT_GT(view().sx, start.sx * 1.25);

    // A band of 100 x 60 pixels: the view zooms to it.
    graph->SetScale(start.sx, start.sy);
    graph->SetTranslate(start.tx, start.ty);
    // Pixel rows grow downwards and values upwards, so a is the lower left corner and b the upper
    // right. Both differences below are then positive.
    const VS_Vector a = graph->DtoW(300, 260), b = graph->DtoW(400, 200);
    Press(QPoint(300, 200));
    MoveTo(QPoint(350, 230));
    ASSERT_NE(graph->GetRubberBand(), nullptr);
    EXPECT_TRUE(graph->GetRubberBand()->isVisible());
    MoveTo(QPoint(400, 260));
    Release(QPoint(400, 260));
    EXPECT_FALSE(graph->GetRubberBand()->isVisible());
    double x, y, w, h;
    graph->GetWindowPosition(x, y, w, h);
    const View got = view();
    // The scale is the whole window's width over the band's width in world units: a window 80
    // frames wide and a band of 20 would give 4.
    EXPECT_NEAR(got.sx, w / (static_cast<double>(b.x) - a.x), 1e-6 * got.sx);
    EXPECT_NEAR(got.sy, h / (static_cast<double>(b.y) - a.y), 1e-6 * got.sy);
}

TEST_F(WindowCurveEditing, GrabberPansWithTheMouse)
{
    Open(peg, kSPRotationAngle);
    editor->OnToolBtnClicked(SUI_FECommon::kGrabber);
    const QPoint from(300, 250), to(380, 190);
    // The world point under the pointer at the press must be under it again at the release, 80
    // pixels to the right and 60 up.
    const VS_Vector grabbed = graph->DtoW(from.x(), from.y());
    const auto bytes = Bytes(peg->GetPegRotationAngle());
    Drag(from, {from + QPoint(30, -20), to});
    const VS_Vector now = graph->DtoW(to.x(), to.y());
    EXPECT_NEAR(now.x, grabbed.x, 0.05);
    EXPECT_NEAR(now.y, grabbed.y, 0.5);
    EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), bytes);
}

TEST_F(WindowCurveEditing, EachToolShowsItsCursor)
{
    Open(peg, kSPRotationAngle);
    RM_CursorManagerInterface* manager = RM_CursorManagerInterface::m_instance;
    ASSERT_NE(manager, nullptr);
    using C = RM_CursorManagerInterface;
    // The image the cursor manager gives for an identifier.
    auto imageOf = [&](C::Cursor c) {
        QWidget probe;
        manager->ChangeCursor(c, &probe);
        return probe.cursor().pixmap().toImage();
    };
    auto shows = [&](C::Cursor c) {
        // The arrow is a standard shape and is compared by shape. The others are compared by
        // image, and a null image is rejected first because two null images would count as equal.
        if (c == C::kArrow)
            return graph->cursor().shape() == Qt::ArrowCursor;
        const QImage expected = imageOf(c);
        return !expected.isNull() && graph->cursor().shape() == Qt::BitmapCursor &&
               graph->cursor().pixmap().toImage() == expected;
    };
    // The enter event is sent by hand, since the tool cursors for held keys depend on the pointer
    // being inside the graph; the last part of the test sends the leave event.
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), graph->mapToGlobal(QPointF(50, 50)));
    QApplication::sendEvent(graph, &enter);

    editor->OnToolBtnClicked(SUI_FECommon::kSelect);
    EXPECT_TRUE(shows(C::kArrow));
    {
        HeldKeys alt({"alt"});
        QTest::keyPress(graph, Qt::Key_Alt, Qt::AltModifier);
        EXPECT_TRUE(shows(C::kFunctionAddControlPoint));
        // The tool changes while Alt is down and no further key event arrives, so the switch
        // itself must take the held key into account.
        editor->OnToolBtnClicked(SUI_FECommon::kZoom);
        EXPECT_TRUE(shows(C::kZoomOut));
        editor->OnToolBtnClicked(SUI_FECommon::kSelect);
    }
    {
        HeldKeys keys({"shift", "alt"});
        QTest::keyPress(graph, Qt::Key_Shift, Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_TRUE(shows(C::kFunctionDeleteControlPoint));
    }
    // HeldKeys has already ended here, so no key counts as held when the release event asks for
    // the cursor again.
    QTest::keyRelease(graph, Qt::Key_Shift);
    EXPECT_TRUE(shows(C::kArrow));
    editor->OnToolBtnClicked(SUI_FECommon::kZoom);
    EXPECT_TRUE(shows(C::kZoomIn));
    editor->OnToolBtnClicked(SUI_FECommon::kGrabber);
    EXPECT_TRUE(shows(C::kHandOpen));
    Press(QPoint(300, 200));
    EXPECT_TRUE(shows(C::kHandClose));
    Release(QPoint(300, 200));
    EXPECT_TRUE(shows(C::kHandOpen));
    // Outside the graph the select tool keeps the arrow even with Alt.
    editor->OnToolBtnClicked(SUI_FECommon::kSelect);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(graph, &leave);
    HeldKeys alt({"alt"});
    QTest::keyPress(graph, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(shows(C::kArrow));
}

TEST_F(WindowCurveEditing, CameraKeyDragsGoThroughTheCameraCommand)
{
    Open(camera, kSPFieldOfView);
    const QPoint key = KeyPoint(1);
    auto result = RoundTrip([&] {
        // Upwards on screen raises the value. The checks below give only a range, with 150 the top
        // of the lens range, so they do not depend on the pixel scale.
        Drag(key, {key + QPoint(0, -5), key + QPoint(0, -40)});
        EXPECT_EQ(UndoLabel(), "Change FOV");
    });
    EXPECT_TRUE(result.recorded);
    EXPECT_GT(camera->GetFOVFunction()->GetKeyPoint(1)->GetValue(), 60.0);
    EXPECT_LE(camera->GetFOVFunction()->GetKeyPoint(1)->GetValue(), 150.0);
}
