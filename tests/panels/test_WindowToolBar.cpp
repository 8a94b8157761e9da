// The curve editor's tool bar in a real window (Xvfb): buttons clicked with
// QTest, the tools read with QSignalSpy.
#include "panels/controls/CToolsDlg.h"

#include "gui/shortcuts/GUT_ResourceXml.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace SUI_FECommon;

namespace {

// The fixture docks one tool bar in a shown main window, giving its buttons real positions and
// visibility. Tests address buttons by tool constant through Button, and read clicks from
// ToolBtnClicked, whose argument is the same constant. Positions are compared through X, and since
// Qt lays out again only after events have run, tests that hide or show buttons wait before
// comparing.
class WindowToolBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QMainWindow>();
        bar = new CToolsDlg(host.get());
        host->addToolBar(bar);
        host->resize(500, 200);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override { host.reset(); }
    // Mapped into the bar's own coordinates, so values for different buttons compare directly,
    // wherever the window stands.
    int X(int tool) { return bar->Button(tool)->mapTo(bar, QPoint()).x(); }

    std::unique_ptr<QMainWindow> host;
    CToolsDlg* bar = nullptr;
};

TEST_F(WindowToolBar, ButtonsInOrderWithTexts)
{
    // The four arrays run in parallel: index i describes the same button in each, and the order is
    // that on screen from left to right. A new button needs an entry in all four and a larger loop
    // bound.
    const int order[8] = {kSelect, kGrabber, kZoom, kToggleGrid, kFitToWindow, kAdd, kDelete, kLockInTime};
    const char* tips[8] = {"Select", "Grabber", "Zoom", "Toggle grid", "Fit to window", "Add", "Delete", "Lock in time"};
    const char* keys[8] = {"SELECT", "GRABBER", "ZOOM", "GRID", "FITWINDOW", "ADDPOINT", "DELETEPOINT", "LOCKINTIME"};
    const bool checkable[8] = {true, true, true, true, false, false, false, true};
    for (int i = 0; i < 8; ++i) {
        QToolButton* b = bar->Button(order[i]);
        // Must be an ASSERT, as the next lines dereference the pointer.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->size(), QSize(25, 25));
        EXPECT_EQ(b->toolTip().toStdString(), tips[i]);
        EXPECT_EQ(b->isCheckable(), checkable[i]);
        // Every state image the icon set asks for is in the resources.
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
            for (QIcon::State state : {QIcon::On, QIcon::Off})
                EXPECT_FALSE(b->icon().pixmap(QSize(24, 24), mode, state).isNull()) << tips[i];
        const QString key = QStringLiteral("IDS_WHATSTHIS_F1DE_") + keys[i];
        EXPECT_EQ(b->whatsThis(), GUT_HelpString(key));
        // The comparison above would also hold if the lookup merely handed back the key, so the
        // text must differ from the key as well.
        EXPECT_NE(b->whatsThis(), key) << "no help text for " << keys[i];
        if (i > 0)
            EXPECT_GT(X(order[i]), X(order[i - 1]));
    }
    // An id that belongs to no button yields null, not a neighbouring button.
    EXPECT_EQ(bar->Button(8), nullptr);
}

TEST_F(WindowToolBar, ClicksAndCheckedStates)
{
    QSignalSpy spy(bar, &CToolsDlg::ToolBtnClicked);
    QTest::mouseClick(bar->Button(kSelect), Qt::LeftButton);
    // A second click on the checked tool leaves it checked and still emits, so a listener must
    // cope with repeats.
    QTest::mouseClick(bar->Button(kSelect), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].value<enFEDTools_t>(), kSelect);
    EXPECT_EQ(spy[1][0].value<enFEDTools_t>(), kSelect);
    EXPECT_TRUE(bar->Button(kSelect)->isChecked());
    // Select, checked until now, is released by this click: the two exclude each other.
    QTest::mouseClick(bar->Button(kZoom), Qt::LeftButton);
    EXPECT_TRUE(bar->Button(kZoom)->isChecked());
    EXPECT_FALSE(bar->Button(kSelect)->isChecked());
    QTest::mouseClick(bar->Button(kToggleGrid), Qt::LeftButton);
    EXPECT_TRUE(bar->Button(kToggleGrid)->isChecked());
    EXPECT_TRUE(bar->Button(kZoom)->isChecked()); // the grid is no tool of the group
    QTest::mouseClick(bar->Button(kFitToWindow), Qt::LeftButton);
    EXPECT_FALSE(bar->Button(kFitToWindow)->isChecked());
    // This button is not checkable, so asking for the checked state has no effect.
    bar->ToggleButton(kFitToWindow, true);
    EXPECT_FALSE(bar->Button(kFitToWindow)->isChecked());
    bar->ToggleButton(kLockInTime, true);
    EXPECT_TRUE(bar->Button(kLockInTime)->isChecked());
    // Five mouse clicks so far, five signals: Select twice, Zoom, the grid and Fit to window. The
    // two ToggleButton calls added none.
    ASSERT_EQ(spy.count(), 5);
    EXPECT_EQ(spy[2][0].value<enFEDTools_t>(), kZoom);
    EXPECT_EQ(spy[3][0].value<enFEDTools_t>(), kToggleGrid);
    EXPECT_EQ(spy[4][0].value<enFEDTools_t>(), kFitToWindow);
    bar->EnableButton(kAdd, false);
    // A disabled button swallows the click, so the count stays at 5.
    QTest::mouseClick(bar->Button(kAdd), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 5);
    QTest::mouseClick(bar->Button(kDelete), Qt::LeftButton);
    QTest::mouseClick(bar->Button(kLockInTime), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 7);
    EXPECT_EQ(spy[5][0].value<enFEDTools_t>(), kDelete);
    EXPECT_EQ(spy[6][0].value<enFEDTools_t>(), kLockInTime);
}

TEST_F(WindowToolBar, HiddenButtonsCloseTheGap)
{
    // Both positions are taken before anything is hidden, as the reference for the restored
    // layout.
    const int lockX = X(kLockInTime);
    const int deleteX = X(kDelete);
    bar->ShowButton(kLockInTime, false);
    VZ_WAIT_TRUE(!bar->Button(kLockInTime)->isVisible());
    // Add stands left of Delete, so hiding it shifts Delete; hiding Lock in time, the last button,
    // could not.
    bar->ShowButton(kAdd, false);
    // The buttons after a hidden one move left into its place.
    VZ_WAIT_TRUE(X(kDelete) < deleteX);
    bar->ShowButton(kAdd, true);
    bar->ShowButton(kLockInTime, true);
    VZ_WAIT_TRUE(bar->Button(kLockInTime)->isVisible());
    // Waiting for the last button to return to its place means the layout has settled, so Delete
    // can then be compared without a wait.
    VZ_WAIT_EQ(X(kLockInTime), lockX);
    EXPECT_EQ(X(kDelete), deleteX);
}

} // namespace
