// The projection row and the preset-shape button in a real window (Xvfb):
// clicks read with QSignalSpy, presets chosen in the open menu.
#include "panels/controls/CProjectionReshape.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The fixture puts a projection row and a reshape button side by side in one shown host window, so
// clicks and menu popups run against real widget geometry. SetUp builds fresh widgets for each
// test, which keeps checked buttons, disabled presets and the current form from leaking between
// tests. Each test attaches its own QSignalSpy, drives the widgets by mouse or by direct calls,
// and compares the signal count with the state the widgets report.
class WindowProjectionReshape : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(host.get());
        projection = new CProjectionDlg(host.get());
        reshape = new CReshapeDlg(host.get());
        // MenuButtonPopup splits the button into a body, which triggers it, and an arrow, which
        // opens the menu. ClickBody and Choose aim at these two parts, so both depend on this
        // mode.
        reshape->setPopupMode(QToolButton::MenuButtonPopup);
        row->addWidget(projection);
        row->addWidget(reshape);
        host->show();
        // A failed ASSERT here keeps the test body from running, so no click is sent to a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    // The host is the Qt parent of both widgets, so deleting it deletes them too; projection and
    // reshape must not be used after this.
    void TearDown() override { host.reset(); }

    // Opens the menu by its arrow and clicks the entry at menu position pos;
    // the click lands while the menu runs its own loop.
    void Choose(int pos)
    {
        QMenu* menu = reshape->Menu();
        QTimer timer;
        timer.setInterval(20);
        // The polling has to be set up before the arrow is clicked, because that click does not
        // return until the menu has closed. The first ticks may find the menu still hidden and
        // simply wait for the next one.
        QObject::connect(&timer, &QTimer::timeout, menu, [&] {
            if (!menu->isVisible())
                return;
            // Stopped before the click, so no later tick can click a second entry.
            timer.stop();
            QAction* a = menu->actions().at(pos);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        });
        timer.start();
        QTimer guard; // never leave a menu open if the click went astray
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, menu, [menu] { menu->close(); });
        guard.start(5000);
        // Three pixels in from the right edge lies in the arrow part, whatever the button's width.
        QTest::mouseClick(reshape, Qt::LeftButton, {}, QPoint(reshape->width() - 3, reshape->height() / 2));
        VZ_WAIT_TRUE(!menu->isVisible());
    }
    // Six pixels from the left edge lies in the body, clear of the arrow, so the click triggers
    // the button and opens no menu.
    void ClickBody() { QTest::mouseClick(reshape, Qt::LeftButton, {}, QPoint(6, reshape->height() / 2)); }

    std::unique_ptr<QWidget> host;
    CProjectionDlg* projection = nullptr;
    CReshapeDlg* reshape = nullptr;
};

TEST_F(WindowProjectionReshape, ProjectionClicksAndSilentSelection)
{
    QSignalSpy spy(projection, &CProjectionDlg::pressed);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(projection->Button(i)->isChecked());
        EXPECT_EQ(projection->Button(i)->size(), QSize(25, 25));
    }
    EXPECT_EQ(projection->Button(0)->toolTip(), "Projection North/South");
    EXPECT_EQ(projection->Button(2)->toolTip(), "Projection Front/Back");
    EXPECT_LT(projection->Button(0)->x(), projection->Button(1)->x());
    EXPECT_LT(projection->Button(1)->x(), projection->Button(2)->x());
    QTest::mouseClick(projection->Button(1), Qt::LeftButton);
    QTest::mouseClick(projection->Button(1), Qt::LeftButton); // the checked one again
    // Clicking the button that is already checked still emits, so two clicks give two signals with
    // the same index.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(spy[1][0].toInt(), 1);
    EXPECT_TRUE(projection->Button(1)->isChecked());
    // Selecting by code moves the check mark without a signal; the count checked at the end of the
    // test is still the 2 from the mouse clicks.
    projection->SelectProjection(CProjectionDlg::eNorthSouth);
    EXPECT_TRUE(projection->Button(0)->isChecked());
    EXPECT_FALSE(projection->Button(1)->isChecked());
    projection->EnableProjection(CProjectionDlg::eFrontBack, false);
    // Disabling a button blocks the user, not the program: the disabled button can still become
    // the checked one.
    projection->SelectProjection(CProjectionDlg::eFrontBack);
    EXPECT_TRUE(projection->Button(2)->isChecked());
    EXPECT_FALSE(projection->Button(2)->isEnabled());
    projection->SelectProjection(3); // outside: nothing
    EXPECT_TRUE(projection->Button(2)->isChecked());
    // Indexes just below and just above the range 0 to 2 are dropped without a signal.
    projection->OnButtonClicked(-1);
    projection->OnButtonClicked(3);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(WindowProjectionReshape, ReshapeMenuOrderAndChoice)
{
    std::vector<int> values;
    for (QAction* a : reshape->Menu()->actions())
        values.push_back(a->data().toInt());
    // Menu order differs from value order: position 1 carries value 3 and position 2 carries value
    // 1. Code that has a position must read the action's data to get the preset.
    EXPECT_EQ(values, (std::vector<int>{0, 3, 1, 4, 2, 5, 6, 7}));
    EXPECT_EQ(reshape->Menu()->actions().at(7)->text(), "Slow Deceleration");
    for (QAction* a : reshape->Menu()->actions())
        EXPECT_EQ(a->icon().availableSizes(QIcon::Disabled).size(), 1u) << a->text().toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(projection->Button(i)->icon().availableSizes(QIcon::Normal, QIcon::Off).size(), 1u);
    EXPECT_EQ(reshape->CurrentForm(), 0);
    QSignalSpy spy(reshape, &CReshapeDlg::ReshapeClicked);
    // Position 7 carries value 7, so the position passed here equals the value expected in the
    // signal.
    Choose(7);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 7);
    EXPECT_FALSE(spy[0][1].toBool());
    EXPECT_EQ(reshape->CurrentForm(), 7);
    // Equal cache keys mean that the button shows the very icon of the chosen action, not merely a
    // similar one.
    EXPECT_EQ(reshape->icon().cacheKey(), reshape->ActionOf(7)->icon().cacheKey());
    // A click on the body sends the current preset again without opening the menu.
    ClickBody();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].toInt(), 7);
    EXPECT_FALSE(spy[1][1].toBool());
}

TEST_F(WindowProjectionReshape, ShiftAppliesToAllSegments)
{
    QSignalSpy spy(reshape, &CReshapeDlg::ReshapeClicked);
    // The key is pressed through the X server because queryKeyboardModifiers asks the window
    // system; a modifier passed to QTest::mouseClick would not show up there. This needs xdotool
    // on the path.
    ASSERT_EQ(std::system("xdotool keydown shift"), 0);
    // The key press arrives asynchronously, so the click must wait until Qt can see shift held.
    VZ_WAIT_TRUE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    ClickBody();
    // Released before the checks that follow, so a failing ASSERT there cannot leave shift held
    // down for later tests.
    std::system("xdotool keyup shift");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 0);
    EXPECT_TRUE(spy[0][1].toBool());
}

TEST_F(WindowProjectionReshape, DisablingMovesTheCurrentPresetByValue)
{
    QSignalSpy spy(reshape, &CReshapeDlg::ReshapeClicked);
    // Disabling the current preset without keepCurrent moves on to the next enabled value: 0 goes
    // to 1, although value 3 comes next in the menu.
    reshape->EnableReshape(CReshapeDlg::eConstant, false, false);
    EXPECT_EQ(reshape->CurrentForm(), 1); // Ease In/Out, not Linear second in the menu
    EXPECT_FALSE(reshape->ActionOf(0)->isEnabled());
    reshape->EnableReshape(CReshapeDlg::eEaseInOut, false, true); // keepCurrent
    EXPECT_EQ(reshape->CurrentForm(), 1);
    reshape->EnableReshape(CReshapeDlg::eLinear, false, false); // not current: stays
    EXPECT_EQ(reshape->CurrentForm(), 1);
    // Value 7 is current while 0 to 6 are switched off one after another. When 7 itself follows,
    // there is no enabled preset left to move to.
    reshape->SetReshapeForm(CReshapeDlg::eSlowDeceleration);
    for (int v = 0; v < 8; ++v)
        reshape->EnableReshape(static_cast<CReshapeDlg::enReshape_t>(v), false, false);
    EXPECT_EQ(reshape->CurrentForm(), 7); // every preset off: the last stays current
    for (QAction* a : reshape->Menu()->actions())
        EXPECT_FALSE(a->isEnabled());
    // None of the calls so far emitted, even where the current preset moved; only user clicks do.
    EXPECT_EQ(spy.count(), 0);
    // With every preset disabled the button body still works and sends the current value.
    ClickBody();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 7);
}

} // namespace
