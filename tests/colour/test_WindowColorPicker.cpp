// The picker's window on a real display: the embedded colour dialog, the
// accessory's controls and the gradient bar driven with QTest, the bar's
// pixels compared (ImageMagick compare) with a reference painted here.
#include "ColourTestSupport.h"

#include "colour/painters/CUI_DrawHelperQt.h"
#include "colour/picker/CUI_ColorPickerQt.h"
#include "document/colour/CM_Tint.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "support/WaitFor.h"
#include "support/RunQueueClock.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QWindow>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace colourtest;

namespace {

// Pure primaries are told apart by exact comparison, which lets the tests recognise a marker by
// its colour after its id or place has changed.
const CM_Rgba kRed(255, 0, 0, 255);
const CM_Rgba kGreen(0, 255, 0, 255);
const CM_Rgba kBlue(0, 0, 255, 255);

// The picker is a singleton, so SetUp and TearDown each end it to keep colour, listener and
// selection from passing between tests. Tests drive the widgets and then check two sides: the
// controller's state and what the recording listener received.
class WindowColourPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends a picker that earlier code in the same process may have left, so GetInstance builds
        // a new one.
        CUI_ColorPickerCtrl::Destroy();
        ctrl = CUI_ColorPickerCtrl::GetInstance();
        window = dynamic_cast<CUI_ColorPickerQt*>(ctrl->Window());
        ASSERT_NE(window, nullptr);
    }
    // TearDown runs before the members are destroyed, so the controller is gone before the
    // listener it points to. Destroy is static, which also suits the tests that have already ended
    // the controller and left ctrl dangling.
    void TearDown() override { CUI_ColorPickerCtrl::Destroy(); }

    // The listener and colour are set before showing, so the window appears with its final
    // controls. The view is fetched after exposure, when the strip and bar have the geometry that
    // the tests turn into click points.
    void OpenWith(const CM_SingleVersionColor& colour, bool gradients)
    {
        ctrl->SetListener(&listener, colour, gradients);
        ctrl->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = window->GradientView();
    }
    // The flag given to OpenWith lets the listener receive gradients, and the two checks confirm
    // that the window and the controller both took up gradient mode.
    void OpenGradient(const std::vector<Stop>& stops)
    {
        auto g = Gradient(CM_Color::LinearGradient, stops, "Sky");
        OpenWith(*g, true);
        ASSERT_TRUE(window->Accessory()->isVisible());
        ASSERT_TRUE(ctrl->IsGradientMode());
    }
    // Returns a fresh copy in order of position. A vector taken before a click or drag does not
    // follow the change, so the tests call this again after each step.
    std::vector<CM_GradientData> Stops() const { return Markers(ctrl->GetGradient()); }
    CM_GradientData Marker(int id) const
    {
        return ctrl->GetGradient().GetColor().GetColorMarker(ctrl->GetGradient().GetStyle(), id);
    }
    // A radio is hit on its indicator and label, not on the rest of its cell.
    static void ClickRadio(QRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }
    // A y inside the marker strip. Together with BarY it gives the two heights that matter: on the
    // strip a marker slides, over the bar it is pulled off.
    int StripY() const { return int(view->MarkerRect().top()) + 8; }
    int BarY() const { return int(view->BarRect().center().y()); }
    // The x is cut to a whole pixel, so a click lands slightly off the requested position. Tests
    // that check an exact position therefore convert the pixel back with GetPercent instead of
    // comparing with the number passed here.
    QPoint At(double position) const { return QPoint(int(view->getXPos(position)), StripY()); }
    // A drag step with the left button held.
    void DragTo(QPoint p)
    {
        // In a Qt move event the changed button is NoButton, and the held one is given in the
        // buttons argument. sendEvent delivers it at once, so the caller can read the new stops on
        // the next line.
        QMouseEvent e(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    QLineEdit* HtmlField() const
    {
        // QColorDialog has no public access to its HTML field, so it is found by its text. The
        // inner edits of the dialog's spin boxes are found as well, but they show plain numbers
        // without the leading #. The result is null if no field matches.
        for (QLineEdit* e : window->ColourDialog()->findChildren<QLineEdit*>())
            if (e->text().startsWith('#'))
                return e;
        return nullptr;
    }

    CUI_ColorPickerCtrl* ctrl = nullptr;
    CUI_ColorPickerQt* window = nullptr;
    // Null until OpenWith has shown the window, so StripY, BarY, At and DragTo must not be used
    // before it.
    CUI_GradientView* view = nullptr;
    RecordingListener listener;
};

TEST_F(WindowColourPicker, ATypedColourReachesTheListenerOncePerChangeAPushedOneNever)
{
    OpenWith(*Plain(kRed, "Ink"), false);
    EXPECT_FALSE(window->Accessory()->isVisible());
    EXPECT_FALSE(window->ColourDialog()->testOption(QColorDialog::ShowAlphaChannel));
    QSignalSpy dialogChanges(window->ColourDialog(), &QColorDialog::currentColorChanged);
    // Two changes come from the program, red to blue and blue to green. The dialog emits its
    // signal for them, and the controller must keep these from the listener.
    ctrl->SetCurrentColor(*Plain(kBlue, "Ink"));
    ctrl->SetListener(&listener, *Plain(kGreen, "Ink"), false);
    EXPECT_GE(dialogChanges.size(), 2);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(window->ColourDialog()->currentColor(), QColor(0, 255, 0));

    // Drops the signals of the pushed colours, so the counts compared below come from typing
    // alone.
    dialogChanges.clear();
    QLineEdit* html = HtmlField();
    ASSERT_NE(html, nullptr);
    html->selectAll();
    QTest::keyClicks(html, "#102030");
    QTest::keyClick(html, Qt::Key_Return);
    ASSERT_GE(dialogChanges.size(), 1);
    // The dialog may emit for partly typed text too, so no fixed number is expected. What must
    // hold is one report for each change of the dialog's colour.
    ASSERT_EQ(int(listener.changes.size()), int(dialogChanges.size()));
    EXPECT_EQ(listener.changes.back().colour, CM_Rgba(0x10, 0x20, 0x30, 255));
    EXPECT_EQ(listener.changes.back().name, "Ink");
    EXPECT_EQ(listener.changes.back().type, 0);
    // Return is also a key that can accept a dialog, so this checks that it ends the entry and
    // leaves the window open.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowColourPicker, AGradientListenerGetsTheAccessoryAndTheAlphaChannel)
{
    OpenGradient({{0.0, kRed}, {1.0, kGreen}});
    EXPECT_TRUE(window->ColourDialog()->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_TRUE(window->GradientCheck()->isChecked());
    EXPECT_EQ(window->NameField()->text(), QStringLiteral("Sky"));
    EXPECT_TRUE(view->isViewEnabled());
    QTest::mouseClick(window->GradientCheck(), Qt::LeftButton);
    // Comparing with a whole vector checks the value and also that one click gives one report.
    EXPECT_EQ(listener.typeChanges, std::vector<bool>{false});
    EXPECT_FALSE(view->isViewEnabled());
    EXPECT_FALSE(window->RadialRadio()->isEnabled());
    EXPECT_EQ(ctrl->GetColorType(), 0);
}

TEST_F(WindowColourPicker, AClickBetweenMarkersAddsOneInTheSelectedColourUpToEight)
{
    OpenGradient({{0.0, kRed}, {1.0, kGreen}});
    const QPoint middle = At(0.5);
    QTest::mouseClick(view, Qt::LeftButton, {}, middle);
    auto stops = Stops();
    ASSERT_EQ(stops.size(), 3u);
    // The expected position comes from the pixel clicked, since At cut it to a whole number and
    // 0.5 itself may not be reachable.
    EXPECT_DOUBLE_EQ(stops[1].m_position, view->GetPercent(float(middle.x())));
    // The new marker takes the selected marker's red. It does not take the mix of red and green
    // that the gradient shows at that point.
    EXPECT_EQ(stops[1].m_color, kRed);
    EXPECT_EQ(ctrl->GetSelectedMarkerID(), stops[1].m_markerId);
    EXPECT_EQ(listener.changes.size(), 1u);
    // Three stops and six more clicks would make nine, yet the count must end at eight.
    for (double p : {0.1, 0.2, 0.3, 0.7, 0.8, 0.9})
        QTest::mouseClick(view, Qt::LeftButton, {}, At(p));
    EXPECT_EQ(Stops().size(), 8u);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(0.6));
    EXPECT_EQ(Stops().size(), 8u); // a ninth is refused
    // A click on a marker selects it and shows its colour.
    QTest::mouseClick(view, Qt::LeftButton, {}, At(1.0));
    EXPECT_EQ(ctrl->GetSelectedMarkerID(), Stops().back().m_markerId);
    EXPECT_EQ(window->ColourDialog()->currentColor(), QColor(0, 255, 0));
}

TEST_F(WindowColourPicker, ADragPastEitherEndPinsTheMarkerAndReorderingKeepsTheSelection)
{
    OpenGradient({{0.2, kRed}, {0.5, kBlue}, {0.8, kGreen}});
    const int blue = Stops()[1].m_markerId;
    // This click selects the marker and lets go again. The drag starts with the separate press
    // below.
    QTest::mouseClick(view, Qt::LeftButton, {}, At(0.5));
    ASSERT_EQ(ctrl->GetSelectedMarkerID(), blue);
    QTest::mousePress(view, Qt::LeftButton, {}, At(0.5));
    // Blue moves from 0.5 to about 0.1 and passes red at 0.2. It is then first in the list, with
    // its id unchanged.
    DragTo(At(0.1)); // past its left neighbour
    EXPECT_EQ(Stops()[0].m_markerId, blue);
    // An x left of the view would give a negative position, and the marker is held at exactly 0.0.
    // The later drag past the right edge is held at 1.0 in the same way.
    DragTo(QPoint(-40, StripY()));
    EXPECT_EQ(Stops()[0].m_markerId, blue);
    EXPECT_EQ(Stops()[0].m_position, 0.0);
    DragTo(QPoint(view->width() + 40, StripY() + 30)); // below the view counts as the strip
    EXPECT_EQ(Stops()[2].m_markerId, blue);
    EXPECT_EQ(Stops()[2].m_position, 1.0);
    QTest::mouseRelease(view, Qt::LeftButton, {}, At(1.0));
    EXPECT_EQ(ctrl->GetSelectedMarkerID(), blue);
    EXPECT_EQ(Stops().size(), 3u);
    EXPECT_EQ(ctrl->GetColorType(), CM_Color::LinearGradient);
}

TEST_F(WindowColourPicker, DraggingOverTheBarPullsTheMarkerOffAndBackIntoTheStripRestoresIt)
{
    OpenGradient({{0.0, kRed}, {0.5, kBlue}, {1.0, kGreen}});
    // The ids are kept because the test must tell a marker that stayed from one that was put back
    // with the same colour.
    const int red = Stops()[0].m_markerId, blue = Stops()[1].m_markerId;
    QTest::mouseClick(view, Qt::LeftButton, {}, At(0.5));
    QTest::mousePress(view, Qt::LeftButton, {}, At(0.5));
    // Only the height changes, from strip to bar, so leaving the strip is what removes the marker
    // while the button is still down.
    DragTo(QPoint(At(0.5).x(), BarY()));
    ASSERT_EQ(Stops().size(), 2u);
    EXPECT_TRUE(view->IsRemoving());
    // After blue is taken out, index 1 is the green marker at 1.0, which followed it.
    EXPECT_EQ(ctrl->GetSelectedMarkerID(), Stops()[1].m_markerId); // its right neighbour
    // Coming back to the strip in the same drag inserts the remembered colour at the pointer's
    // position, here near 0.25 and not at the old 0.5.
    DragTo(At(0.25));
    auto stops = Stops();
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[1].m_color, kBlue);
    EXPECT_NE(stops[1].m_markerId, blue); // a new id
    EXPECT_EQ(ctrl->GetSelectedMarkerID(), stops[1].m_markerId);
    EXPECT_DOUBLE_EQ(stops[1].m_position, view->GetPercent(float(At(0.25).x())));
    // Off again and released there: gone for good.
    DragTo(QPoint(At(0.25).x(), BarY()));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(At(0.25).x(), BarY()));
    EXPECT_FALSE(view->IsRemoving());
    stops = Stops();
    // Red and green are left, the smallest set a gradient may have, so the next pull is refused.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].m_markerId, red);
    // The rightmost marker pulled off selects the first.
    QTest::mousePress(view, Qt::LeftButton, {}, At(1.0));
    DragTo(QPoint(At(1.0).x(), BarY()));
    EXPECT_EQ(Stops().size(), 2u); // two markers always stay
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(At(1.0).x(), BarY()));
    // A third marker is added so that the rightmost one may now be pulled off.
    QTest::mouseClick(view, Qt::LeftButton, {}, At(0.5));
    ASSERT_EQ(Stops().size(), 3u);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(1.0));
    QTest::mousePress(view, Qt::LeftButton, {}, At(1.0));
    DragTo(QPoint(At(1.0).x(), BarY()));
    // The rightmost marker has no right neighbour to take over the selection, so it goes to index
    // 0.
    EXPECT_EQ(ctrl->GetSelectedMarkerID(), Stops()[0].m_markerId);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(At(1.0).x(), BarY()));
}

TEST_F(WindowColourPicker, TheRadiosSwitchBetweenLinearAndRadial)
{
    OpenGradient({{0.0, kRed}, {1.0, kGreen}});
    EXPECT_TRUE(window->LinearRadio()->isChecked());
    ClickRadio(window->RadialRadio());
    // The stored colour and the controller's own type are checked separately, since both have to
    // follow the radio.
    EXPECT_EQ(ctrl->GetGradient().GetColor().GetColorType(), CM_Color::RadialGradient);
    EXPECT_EQ(ctrl->GetColorType(), CM_Color::RadialGradient);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].type, 0); // always plain
    ClickRadio(window->LinearRadio());
    EXPECT_EQ(ctrl->GetColorType(), CM_Color::LinearGradient);
    // A radial colour given by the program checks the radial radio.
    auto r = Gradient(CM_Color::RadialGradient, {{0.0, kRed}, {1.0, kBlue}});
    ctrl->SetCurrentColor(*r);
    EXPECT_TRUE(window->RadialRadio()->isChecked());
    // Two radio clicks give two reports. The colour set by the program also changed a radio button
    // and must not have added a third.
    EXPECT_EQ(listener.changes.size(), 2u);
}

TEST_F(WindowColourPicker, ClosingReportsTheColourOnceAndHidingNever)
{
    OpenWith(*Plain(kBlue), false);
    window->close();
    ASSERT_EQ(listener.closings.size(), 1u);
    EXPECT_EQ(listener.closings[0], kBlue);
    // Closing a window that is already hidden reports nothing. The proof is the later count of 2,
    // made up of the first close and the Escape.
    window->close();
    // Escape in the embedded dialog closes the whole window. The key goes to
    // the dialog itself: the window need not be on the screen again. (A
    // window shown, hidden and shown again before the window manager has
    // answered the first map is not exposed again on every run: the window
    // manager may still be withdrawing it.)
    ctrl->Show();
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window->ColourDialog(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(listener.closings.size(), 2u);
    // Hiding, by the program, never reports.
    ctrl->Show();
    ctrl->Hide();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(listener.closings.size(), 2u);
}

TEST_F(WindowColourPicker, TheWindowIsTransientForTheMainWindowAndEndsWithIt)
{
    auto* main = new QMainWindow;
    main->resize(400, 300);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // SetUp built the picker before this main window existed, so the link between them has to be
    // made when the picker is given its listener or shown, not when it is constructed.
    GUT_MainWindow::Set(main);
    OpenWith(*Plain(kRed), false);
    // The global pointer is cleared before the main window is deleted, so it does not dangle. The
    // checks that follow also show that the link no longer depends on it.
    GUT_MainWindow::Set(nullptr);
    EXPECT_TRUE(window->isWindow());
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), main->windowHandle());
    // Window flags hold the window type together with hint bits, and the mask leaves the type to
    // compare.
    EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // The main window ends first at quit: the picker and its controller go with it.
    delete main;
    // Existing reports whether there is a controller. GetInstance would create a new one and hide
    // the result.
    EXPECT_EQ(CUI_ColorPickerCtrl::Existing(), nullptr);
}

TEST_F(WindowColourPicker, DeletingTheWindowEndsTheControllerOnce)
{
    OpenWith(*Plain(kRed), true);
    // Here the window goes first and takes the controller with it, which must not delete the
    // window a second time. Both ctrl and window are dangling afterwards.
    delete window;
    EXPECT_EQ(CUI_ColorPickerCtrl::Existing(), nullptr);
    // The shared picker must also forget the listener, which belongs to this test and is destroyed
    // with it.
    EXPECT_EQ(UI_SharedColorPicker::GetInstance()->GetListener(), nullptr);
}

TEST_F(WindowColourPicker, TheBarOnScreenMatchesAReferencePaintedFromTheRules)
{
    // Alpha values of 40, 255 and 128 let the checkerboard show through strongly, not at all and
    // by about half, so the blending is tested along with the colours.
    OpenGradient({{0.0, CM_Rgba(255, 0, 0, 40)}, {0.6, CM_Rgba(0, 0, 255, 255)}, {1.0, CM_Rgba(0, 255, 0, 128)}});
    QTest::qWait(50);
    const QRect bar = view->BarRect().toRect();
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The bar inside its two frames.
    const QRect inner = bar.adjusted(2, 2, -2, -2);
    // The reference covers the whole bar, frames included, because the check pattern and gradient
    // positions count from the bar's edge. It is cropped afterwards.
    QImage reference(bar.size(), QImage::Format_RGB32);
    {
        QPainter painter(&reference);
        const CM_Color& grad = ctrl->GetGradient().GetColor();
        const CM_StyleId& style = ctrl->GetGradient().GetStyle();
        for (int c = 0; c < bar.width(); ++c)
            for (int r = 0; r < bar.height(); ++r) {
                unsigned long out = 0;
                // The checks are 4 pixels wide. At column 5, row 2 the sum is 1 + 0, which is odd,
                // so the darker grey is used. Dividing by the width minus one makes the first
                // column 0.0 and the last exactly 1.0.
                BlendColor(((c / 4 + r / 4) % 2 == 0) ? 0xFFFFFFul : 0xD2D2D2ul,
                           grad.GetColor(style, double(c) / double(bar.width() - 1)), out);
                // The blended value holds red in its lowest byte, then green, then blue. QRgb has
                // the opposite order, so the bytes are taken apart one by one.
                painter.setPen(QColor(int(out & 0xFF), int((out >> 8) & 0xFF), int((out >> 16) & 0xFF)));
                painter.drawPoint(c, r);
            }
    }
    QTemporaryDir dir;
    const QString a = dir.filePath("screen.png"), b = dir.filePath("reference.png");
    const qreal dpr = shot.devicePixelRatio();
    // The bar's rectangle is in logical pixels but is used to index the image, which is right only
    // at a ratio of 1.
    ASSERT_EQ(dpr, 1.0);
    ASSERT_TRUE(shot.copy(inner).save(a));
    // Shifts the crop from view coordinates to the reference's own, where it starts at (2, 2).
    ASSERT_TRUE(reference.copy(inner.translated(-bar.topLeft())).save(b));
    QProcess compare;
    // The AE metric counts differing pixels and prints the number on standard error, while null:
    // discards the difference image. The text is compared with "0", so an error message from the
    // tool fails the test too.
    compare.start("compare", {"-metric", "AE", a, b, "null:"});
    ASSERT_TRUE(vztest::WaitForFinished(compare, 30000));
    EXPECT_EQ(QString::fromUtf8(compare.readAllStandardError()).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(shot.pixel(bar.topLeft()), qRgb(0, 0, 0)); // the outer frame
}

} // namespace
