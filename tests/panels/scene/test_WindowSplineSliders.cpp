// The tension, continuity and bias sliders of the motion-path point panel,
// dragged and clicked with QTest: a drag previews in the views with no undo
// entry and leaves one command at release; Shift (held through the X server)
// switches a drag to every point and back; clicks on the track and arrow
// keys commit one step each; undo gives back the stored bytes.
#include "SplinePanelTestSupport.h"
#include "XShiftKey.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace {

using P = DC_UpdateSplinePointCommand;

// Works the sliders with real mouse and key events and compares the slider, the model, the
// recorded commands and the undo stack. The helpers rebuild the slider's style geometry to find
// the handle and to turn a wanted position into a pointer offset. A drag is Press, then MoveTo as
// often as needed, then Release, in that order, since they share the pointer place in m_grab.
// Pixels are coarser than slider steps, so the tests compare the model with the position actually
// reached.
class WindowSplineSliders : public SplinePanelTest {
protected:
    QStyleOptionSlider Option(QSlider* s) const
    {
        // Filled by hand because QSlider's own initStyleOption is protected. The style needs
        // range, position and orientation to place the handle.
        QStyleOptionSlider o;
        o.initFrom(s);
        o.orientation = s->orientation();
        o.minimum = s->minimum();
        o.maximum = s->maximum();
        o.sliderPosition = s->sliderPosition();
        o.sliderValue = s->value();
        o.singleStep = s->singleStep();
        o.pageStep = s->pageStep();
        o.upsideDown = false;
        o.subControls = QStyle::SC_All;
        return o;
    }
    QRect Handle(QSlider* s) const
    {
        const QStyleOptionSlider o = Option(s);
        return s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, s);
    }
    // The pointer offset that moves the handle from where it is to position p.
    QPoint Toward(QSlider* s, int p) const
    {
        const QStyleOptionSlider o = Option(s);
        const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderGroove, s);
        // The handle's travel in pixels: the groove less the handle's own width. With a travel of
        // 200 and a range of 0 to 1000, going from 500 to 700 is pixel 100 to pixel 140, an offset
        // of 40.
        const int span = groove.width() - Handle(s).width();
        const int from = QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), s->value(), span);
        const int to = QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), p, span);
        return QPoint(to - from, 0);
    }
    void Press(QSlider* s)
    {
        // Takes hold at the middle of the handle; a press beside it would count as a click on the
        // track and start no drag.
        m_grab = Handle(s).center();
        QTest::mousePress(s, Qt::LeftButton, {}, m_grab);
    }
    void MoveTo(QSlider* s, int p)
    {
        // The offset is worked out from the slider's present value, so it is added to the last
        // pointer place and not to the place of the press.
        m_grab += Toward(s, p);
        QTest::mouseMove(s, m_grab);
        QApplication::processEvents();
    }
    void Release(QSlider* s)
    {
        QTest::mouseRelease(s, Qt::LeftButton, {}, m_grab);
        QApplication::processEvents();
    }
    std::vector<float> Tensions() const
    {
        std::vector<float> out;
        for (int i = 0; i < path()->GetPointCount(); ++i)
            out.push_back(Point(i)->GetTension());
        return out;
    }

    // The last pointer place in the slider's own coordinates. Press sets it, MoveTo shifts it, and
    // Release lets go there without a further move.
    QPoint m_grab;
};

TEST_F(WindowSplineSliders, PositionsAndValues)
{
    struct Row {
        int position;
        float value;
    };
    // The value is position / 500 - 1, so 625 gives 0.25 and 250 gives -0.5. Both directions are
    // checked, ends included.
    for (const Row& r : {Row{0, -1.0f}, Row{500, 0.0f}, Row{1000, 1.0f}, Row{625, 0.25f}, Row{250, -0.5f}}) {
        EXPECT_FLOAT_EQ(CSplineTabDlg::SliderValue(r.position), r.value) << r.position;
        EXPECT_EQ(CSplineTabDlg::SliderPosition(r.value), r.position) << r.value;
    }
    Point(2)->SetTension(0.25f);
    Point(2)->SetContinuity(-1.0f);
    Point(2)->SetBias(1.0f);
    ASSERT_NE(ShowPanel(2), nullptr);
    EXPECT_EQ(Child<QSlider>("tensionSlider")->value(), 625);
    EXPECT_EQ(Child<QSlider>("continuitySlider")->value(), 0);
    EXPECT_EQ(Child<QSlider>("biasSlider")->value(), 1000);
    EXPECT_EQ(Text("tension"), "0.25 ");
    EXPECT_TRUE(recorded.empty()) << "a refresh never builds a command";
}

TEST_F(WindowSplineSliders, DragPreviewsThenCommitsOnceForEachSlider)
{
    struct Row {
        const char* slider;
        P::enSplinePointDataType kind;
        const char* label;
        // The getter of the parameter this slider moves, so that one loop serves all three.
        float (CCatmullPoint::*read)() const;
    };
    const Row rows[] = {{"tensionSlider", P::eSplinePointTension, "Change Tension", &CCatmullPoint::GetTension},
                        {"continuitySlider", P::eSplinePointContinuity, "Change Continuity",
                         &CCatmullPoint::GetContinuity},
                        {"biasSlider", P::eSplinePointBias, "Change Bias", &CCatmullPoint::GetBias}};
    ASSERT_NE(ShowPanel(2), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slider);
        auto* slider = Child<QSlider>(row.slider);
        ASSERT_NE(slider, nullptr);
        recorded.clear();
        const float before = (Point(2)->*row.read)();
        int final = 0;
        const auto trip = UndoRoundTrip(*doc.project).Run(
            [&] {
                Press(slider);
                // Counted after the press, so only notices caused by the moves can raise it.
                const int notes = previews.count;
                MoveTo(slider, 800);
                EXPECT_GT(previews.count, notes) << "the views hear the preview";
                EXPECT_GT(slider->value(), 600);
                EXPECT_FLOAT_EQ((Point(2)->*row.read)(), CSplineTabDlg::SliderValue(slider->value()));
                // Crosses the middle and turns back once, so the slider ends on the other side
                // from the first move and several previews lie behind the single command.
                MoveTo(slider, 200);
                MoveTo(slider, 300);
                EXPECT_LT(slider->value(), 400);
                EXPECT_FLOAT_EQ((Point(2)->*row.read)(), CSplineTabDlg::SliderValue(slider->value()));
                EXPECT_EQ(Undo().GetUndoCount(), 0u) << "no undo entry while dragging";
                EXPECT_TRUE(recorded.empty());
                // Kept before the release: the command has to hold the value of the last preview,
                // and the release itself must not shift it.
                final = slider->value();
                Release(slider);
            },
            {[&] { EXPECT_FLOAT_EQ((Point(2)->*row.read)(), CSplineTabDlg::SliderValue(final)); },
             [&] {
                 // Undo has to go back to the value before the press, not to one of the previews.
                 EXPECT_FLOAT_EQ((Point(2)->*row.read)(), before);
                 EXPECT_EQ(slider->value(), CSplineTabDlg::SliderPosition(before)) << "the slider follows undo";
             },
             {}});
        ASSERT_TRUE(trip.recorded);
        ASSERT_EQ(recorded.size(), 1u) << "one command, whatever the moves";
        EXPECT_EQ(recorded[0].pointKind, row.kind);
        EXPECT_EQ(recorded[0].label, row.label);
        EXPECT_FALSE(recorded[0].allPoints);
        EXPECT_EQ(recorded[0].point.pointNumber, 2);
        EXPECT_FLOAT_EQ(recorded[0].point.value, CSplineTabDlg::SliderValue(final));
        Undo().ClearAll();
    }
}

TEST_F(WindowSplineSliders, ShiftInTheMiddleOfADragSwitchesToEveryPoint)
{
    XShiftKey shift;
    ASSERT_TRUE(shift.IsOpen());
    // Gives each point its own tension, 0, 0.1, 0.2 and so on, so that a value put back on the
    // wrong point is noticed.
    for (int i = 0; i < path()->GetPointCount(); ++i)
        Point(i)->SetTension(0.1f * float(i));
    const std::vector<float> saved = Tensions();
    ASSERT_NE(ShowPanel(2), nullptr);
    auto* slider = Child<QSlider>("tensionSlider");

    Press(slider);
    MoveTo(slider, 700);
    const float a = CSplineTabDlg::SliderValue(slider->value());
    std::vector<float> expected = saved;
    expected[2] = a;
    EXPECT_EQ(Tensions(), expected) << "without Shift only the selected point";
    EXPECT_FALSE(Panel()->IsMultiPointMode());

    shift.Set(true);
    // The new mode is checked only after another move, which carries the changed Shift state into
    // the drag.
    MoveTo(slider, 850);
    const float b = CSplineTabDlg::SliderValue(slider->value());
    EXPECT_TRUE(Panel()->IsMultiPointMode());
    EXPECT_EQ(Tensions(), std::vector<float>(saved.size(), b)) << "with Shift every point";

    shift.Set(false);
    MoveTo(slider, 300);
    const float c = CSplineTabDlg::SliderValue(slider->value());
    // Starts again from the saved values: leaving the mode must restore each other point, while
    // the selected one follows the drag.
    expected = saved;
    expected[2] = c;
    EXPECT_EQ(Tensions(), expected) << "Shift let go: the others are back";
    EXPECT_FALSE(Panel()->IsMultiPointMode());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    Release(slider);
    ASSERT_EQ(recorded.size(), 1u);
    // Shift is up at the release, so the command covers one point although the drag passed through
    // the mode for all of them.
    EXPECT_FALSE(recorded[0].allPoints);
    EXPECT_EQ(Tensions(), expected);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Tensions(), saved);
    Undo().ClearAll();
    recorded.clear();

    // Held from the start to the release: one command for the whole path,
    // undone point by point.
    const auto trip = UndoRoundTrip(*doc.project).Run([&] {
        // Shift goes down before the press and up again inside the action, so the undo and redo
        // that follow run without it.
        shift.Set(true);
        Press(slider);
        MoveTo(slider, 900);
        MoveTo(slider, 950);
        Release(slider);
        shift.Set(false);
    }, {{}, [&] { EXPECT_EQ(Tensions(), saved); }, {}});
    ASSERT_TRUE(trip.recorded);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_TRUE(recorded[0].allPoints);
    EXPECT_EQ(recorded[0].label, "Change Tension");
    // One value for each point of the path.
    EXPECT_EQ(recorded[0].point.values.size(), saved.size());
    EXPECT_EQ(Tensions(), std::vector<float>(saved.size(), CSplineTabDlg::SliderValue(slider->value())));
}

TEST_F(WindowSplineSliders, TrackClicksAndArrowKeysCommitOneStepEach)
{
    ASSERT_NE(ShowPanel(2), nullptr);
    auto* slider = Child<QSlider>("biasSlider");
    const QRect handle = Handle(slider);
    const int start = slider->value();
    ASSERT_EQ(start, 500);

    UndoRoundTrip(*doc.project).Run([&] {
        // Lands 4 pixels from the right end, on the track and clear of the handle at 500. How far
        // one click goes is up to the slider, so only the direction is checked.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 4, handle.center().y()));
        QApplication::processEvents();
    });
    ASSERT_EQ(recorded.size(), 1u);
    const int clicked = slider->value();
    EXPECT_GT(clicked, start);
    EXPECT_EQ(recorded[0].pointKind, P::eSplinePointBias);
    EXPECT_FLOAT_EQ(Point(2)->GetBias(), CSplineTabDlg::SliderValue(clicked));

    slider->setFocus(Qt::TabFocusReason);
    VZ_WAIT_TRUE(slider->hasFocus());
    // The click's own entry is already on the stack, so each arrow key must add exactly one to
    // this count.
    const size_t steps = Undo().GetUndoCount();
    for (int k = 1; k <= 2; ++k) {
        QTest::keyClick(slider, Qt::Key_Left);
        QApplication::processEvents();
        EXPECT_EQ(Undo().GetUndoCount(), steps + size_t(k));
        // Left lowers the position by one single step a press, so the second press ends two steps
        // under the clicked position.
        EXPECT_EQ(slider->value(), clicked - k * slider->singleStep());
        EXPECT_FLOAT_EQ(Point(2)->GetBias(), CSplineTabDlg::SliderValue(slider->value()));
    }
    EXPECT_EQ(recorded.size(), 3u);
    // Takes back the second key press alone. The next undo takes back the first and ends at the
    // clicked value, with the click itself still done.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_FLOAT_EQ(Point(2)->GetBias(), CSplineTabDlg::SliderValue(clicked - slider->singleStep()));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_FLOAT_EQ(Point(2)->GetBias(), CSplineTabDlg::SliderValue(clicked));
    EXPECT_EQ(slider->value(), clicked);
}

} // namespace
