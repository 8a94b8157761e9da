// Command routing under a real display: focus given by clicks decides the
// receiver, real menus validate their items against the recorded focus,
// toolbars follow idle validation, and a window left alone runs no pass.
#include "support/WaitFor.h"
#include "CommandTestSupport.h"

#include "gui/XTestDriver.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_PopupMenu.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a window whose central panel holds a canvas and a line edit, so that a click on either
// moves the focus. The Edit menu has items of its own, while one shared action appears in both the
// View menu and the toolbar. Each test clicks, then reads RouteLog() or the receiver to see who
// was asked.
class WindowCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests depend on real window activation and focus, so another platform plugin fails
        // here at once and not in some later wait.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        GUT_NullTarget::Init();
        receiver = std::make_unique<CommandReceiver>("windowReceiver");
        // Targets are looked up by name. The items and the action below can name "windowReceiver"
        // because this object is registered under it.
        GUT_ActionTargetList::GetInstance()->RegisterTarget(receiver.get());

        window = std::make_unique<QMainWindow>();
        panel = new RoutePanel(window.get());
        auto* layout = new QHBoxLayout(panel);
        canvas = new RouteCanvas(panel);
        edit = new QLineEdit(panel);
        layout->addWidget(canvas);
        layout->addWidget(edit);
        window->setCentralWidget(panel);

        editMenu = new GUT_PopupMenu(window->menuBar(), "Edit");
        window->menuBar()->addMenu(editMenu);
        // The leading 1 is what Qt's SLOT() macro puts before a signature. The empty target names
        // no receiver, so the command is routed along the focus chain.
        cutItem = editMenu->InsertItem("Cut", GUT_ActionTarget(), "1cut()");
        toggleItem = editMenu->InsertItem("Toggle", GUT_ActionTarget("windowReceiver"), "1OnToggle()",
                                          QKeySequence(Qt::CTRL | Qt::Key_K));
        // No object is registered under this name, so the item has nobody to ask and must stay
        // disabled.
        ghostItem = editMenu->InsertItem("Ghost", GUT_ActionTarget("nobodyHere"), "1plain()");

        viewMenu = window->menuBar()->addMenu("View");
        toolbar = window->addToolBar("Tools");
        toggle = std::make_unique<GUT_Action>(QString("Toggle"), QKeySequence(), nullptr, "windowToggle");
        toggle->Connect(GUT_ActionTarget("windowReceiver"), "1OnToggle()");
        toggle->addTo(viewMenu);
        toggle->addTo(toolbar);

        GUT_NullTarget::SetActiveDocument(&document);
        window->resize(480, 240);
        window->show();
        window->activateWindow();
        // Activation is answered by the display at some later time, and clicks give keyboard focus
        // only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Lets the passes caused by building and showing the window finish, so that a test does
        // not see them as its own.
        SettleValidators();
    }

    void TearDown() override
    {
        // Taken back while the document member still exists, so the router is not left with the
        // address of a destroyed object.
        GUT_NullTarget::SetActiveDocument(nullptr);
        // The window takes its panel, menus and toolbar with it, so the raw pointers in the
        // fixture are dead from here on. This also runs after a failed SetUp(), when the
        // unique_ptrs may still be null; reset() allows that.
        window.reset();
        toggle.reset();
        SettleValidators();
    }

    void ClickToFocus(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        // Waits for the router's own record and not for Qt's focus widget, because validation goes
        // by that record.
        VZ_WAIT_EQ(GUT_NullTarget::GetFocusWidget(), static_cast<QObject*>(w));
    }

    // Opens a menu of the menu bar with a click on its title.
    void OpenMenu(QMenu* menu)
    {
        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        VZ_WAIT_TRUE(menu->isVisible());
    }

    void CloseMenu(QMenu* menu)
    {
        // Escape closes the menu without choosing an item, so no command is performed.
        QTest::keyClick(menu, Qt::Key_Escape);
        VZ_WAIT_TRUE(!menu->isVisible());
        // While any popup is open it receives the mouse input, so a following click on the window
        // would not reach its widget.
        VZ_WAIT_TRUE(QApplication::activePopupWidget() == nullptr);
    }

    // Asks the router about a slot with no named receiver, as a menu item with an empty target
    // does, and returns only the enabled state. Whoever answers leaves a line in RouteLog(), which
    // the tests compare.
    static bool Validate(const char* slot)
    {
        GUT_CmdUI record;
        GUT_NullTarget::ValidateAction(nullptr, slot, GUT_NullTarget::GenerateUpdateSlotName(slot), record);
        return record.IsEnabled();
    }

    std::unique_ptr<CommandReceiver> receiver;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<GUT_Action> toggle;
    RouteDocument document;
    // These pointers do not own anything; the objects belong to the window through their Qt
    // parents.
    RoutePanel* panel = nullptr;
    RouteCanvas* canvas = nullptr;
    QLineEdit* edit = nullptr;
    GUT_PopupMenu* editMenu = nullptr;
    QMenu* viewMenu = nullptr;
    QToolBar* toolbar = nullptr;
    // Ids returned by InsertItem(), used later to find the items again.
    int cutItem = 0;
    int toggleItem = 0;
    int ghostItem = 0;
};

using Log = std::vector<std::string>;

TEST_F(WindowCommands, ChainFollowsTheClickedFocus)
{
    ClickToFocus(canvas);
    RouteLog().clear();
    // The canvas's view answers cut(), though the panel above has it too.
    EXPECT_TRUE(Validate("1cut()"));
    GUT_NullTarget::PerformAction(nullptr, "1cut()");
    // One updateCut comes from Validate() and one cut from PerformAction(), so performing a
    // command does not validate it a second time.
    EXPECT_EQ(RouteLog(), (Log{"view.updateCut", "view.cut"}));

    RouteLog().clear();
    EXPECT_TRUE(Validate("1copy()"));   // the focused widget itself
    EXPECT_TRUE(Validate("1paste()"));  // its parent
    EXPECT_TRUE(Validate("1OnFileSave()")); // the active document
    // One entry for each call and no other, so the search stops at the first object that answers.
    EXPECT_EQ(RouteLog(), (Log{"canvas.updateCopy", "panel.updatePaste", "document.updateSave"}));
    EXPECT_TRUE(Validate("1closeAllWindows()")); // the application
    EXPECT_FALSE(Validate("1noSuchCommand()"));

    // A line edit has cut() of its own and no update slot: simply enabled.
    ClickToFocus(edit);
    RouteLog().clear();
    EXPECT_TRUE(Validate("1cut()"));
    // The empty log shows that the search ended at the line edit and did not go on to the panel.
    EXPECT_TRUE(RouteLog().empty());
    EXPECT_TRUE(Validate("1paste()"));
    EXPECT_TRUE(RouteLog().empty()) << "QLineEdit::paste() comes before the panel's";
    EXPECT_TRUE(Validate("1OnFileSave()"));
    EXPECT_EQ(RouteLog(), (Log{"document.updateSave"}));
}

TEST_F(WindowCommands, NoFocusAndNoDocumentAsksOnlyTheApplication)
{
    ClickToFocus(canvas);
    window->hide();
    // Hiding the window must clear the recorded focus; otherwise the chain would still start at
    // the hidden canvas.
    VZ_WAIT_EQ(GUT_NullTarget::GetFocusWidget(), static_cast<QObject*>(nullptr));
    GUT_NullTarget::SetActiveDocument(nullptr);
    // Reset after the hide, so only the validations below are counted.
    canvas->delegateAsks = 0;
    RouteLog().clear();
    EXPECT_FALSE(Validate("1cut()"));
    EXPECT_FALSE(Validate("1OnFileSave()"));
    EXPECT_TRUE(Validate("1closeAllWindows()"));
    EXPECT_EQ(canvas->delegateAsks, 0);
    EXPECT_TRUE(RouteLog().empty());
}

TEST_F(WindowCommands, OpeningAMenuKeepsTheRecordedFocus)
{
    ClickToFocus(canvas);
    RouteLog().clear();
    receiver->check = true;
    // With check on and checkInMenu off, the receiver reports its check to buttons only, so the
    // opened menu must show none.
    receiver->checkInMenu = false;
    OpenMenu(editMenu);
    EXPECT_EQ(GUT_NullTarget::GetFocusWidget(), static_cast<QObject*>(canvas));
    // Cut is the only item routed by focus. Toggle goes straight to its receiver, which writes
    // nothing to this log.
    EXPECT_EQ(RouteLog(), (Log{"view.updateCut"})) << "validated against the canvas";
    EXPECT_TRUE(editMenu->isItemEnabled(cutItem));
    EXPECT_TRUE(editMenu->isItemEnabled(toggleItem));
    EXPECT_FALSE(editMenu->isItemChecked(toggleItem));
    EXPECT_FALSE(editMenu->isItemEnabled(ghostItem)) << "unregistered target";
    const QString shortcut = QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText);
    EXPECT_EQ(editMenu->text(toggleItem), "Toggle\t" + shortcut);

    // Choosing the item performs it through the router.
    QTest::mouseClick(editMenu, Qt::LeftButton, {}, editMenu->actionGeometry(editMenu->findItem(cutItem)).center());
    VZ_WAIT_TRUE(!editMenu->isVisible());
    // Only the last entry matters here, as the validation has logged before it.
    EXPECT_EQ(RouteLog().back(), "view.cut");
    EXPECT_EQ(GUT_NullTarget::GetFocusWidget(), static_cast<QObject*>(canvas));

    // The shortcut is shown but bound to nothing.
    QTest::keyClick(window->windowHandle(), Qt::Key_K, Qt::ControlModifier);
    // There is nothing to wait for when nothing should happen, so a fixed time is given for a
    // wrongly bound shortcut to act.
    QTest::qWait(50);
    EXPECT_EQ(receiver->performed, 0);
}

TEST_F(WindowCommands, CheckOnButtonsOnlyShowsOnTheToolbar)
{
    receiver->check = true;
    receiver->checkInMenu = false;
    // The toolbar makes its own button for the action; this finds it so that it can be clicked and
    // read.
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(toggle->GetQAction()));
    ASSERT_NE(button, nullptr);
    OpenMenu(viewMenu);
    EXPECT_FALSE(toggle->isOn()) << "no check mark in the opened menu";
    // The menu and the button share one action, so validating it for the menu takes the check off
    // the button as well.
    EXPECT_FALSE(button->isChecked());
    CloseMenu(viewMenu);
    // Closing the menu is a user event: the idle pass checks the button.
    VZ_WAIT_TRUE(button->isChecked());
    EXPECT_TRUE(toggle->isOn());

    // A real click on the toolbar button performs the command.
    QTest::mouseClick(button, Qt::LeftButton);
    VZ_WAIT_EQ(receiver->performed, 1);
    // The command turns the receiver's check off, and the button follows at the next validation.
    VZ_WAIT_TRUE(!button->isChecked());
}

TEST_F(WindowCommands, TypingInALineEditArmsNoKeyPass)
{
    GUT_KeyPressValidator* keys = GUT_KeyPressValidator::GetInstance();
    // The connection is tied to this object and ends with the test, while the validator is shared
    // and lives on.
    QObject probe;
    int passes = 0;
    QObject::connect(keys, &GUT_IdleTimeValidator::validate, &probe, [&] { ++passes; });

    ClickToFocus(edit);
    // The click itself can cause passes, so they are allowed to finish before the counter is set
    // to zero.
    SettleValidators();
    passes = 0;
    QTest::keyClick(window->windowHandle(), Qt::Key_A);
    QTest::qWait(50);
    // Proves that the key reached the line edit, so a count of zero is not due to a lost key
    // press.
    EXPECT_EQ(edit->text(), "a");
    EXPECT_EQ(passes, 0);

    // The same key with the focus on the canvas does cause a pass, which shows that the counter
    // works and that the focus makes the difference.
    ClickToFocus(canvas);
    SettleValidators();
    passes = 0;
    QTest::keyClick(window->windowHandle(), Qt::Key_A);
    VZ_WAIT_EQ(passes, 1);

    // An action with a shortcut is connected to the key-press validator.
    GUT_Action keyed(QString("Toggle"), QKeySequence(Qt::CTRL | Qt::Key_T), nullptr, "keyedToggle");
    keyed.Connect(GUT_ActionTarget("windowReceiver"), "1OnToggle()");
    receiver->enable = false;
    // Key_B is not the action's shortcut. It only sets off the pass, in which the action picks up
    // the receiver's new disabled state.
    QTest::keyClick(window->windowHandle(), Qt::Key_B);
    VZ_WAIT_TRUE(!keyed.isEnabled());
}

// Many connected actions, left alone: no pass at all; one click: one pass.
TEST(WindowIdleValidation, FiveHundredActionsLeftAloneRunNoPass)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    GUT_IdleTimeValidator* idle = GUT_IdleTimeValidator::GetInstance();
    QMainWindow window;
    // Locals are destroyed in reverse order: the actions go first, then the receivers they connect
    // to, then the window with its toolbars.
    std::vector<std::unique_ptr<BusyReceiver>> receivers;
    std::vector<std::unique_ptr<GUT_Action>> actions;
    for (int bar = 0; bar < 5; ++bar) {
        QToolBar* toolbar = window.addToolBar(QString("bar%1").arg(bar));
        for (int i = 0; i < 100; ++i) {
            // Numbers run from 0 to 499; bar 3 with i 7 gives 307. They keep the receiver and
            // action names distinct.
            const int n = bar * 100 + i;
            receivers.push_back(std::make_unique<BusyReceiver>(n));
            GUT_ActionTargetList::GetInstance()->RegisterTarget(receivers.back().get());
            actions.push_back(std::make_unique<GUT_Action>(QString("A%1").arg(n), QKeySequence(), nullptr,
                                                           QString("busyAction%1").arg(n).toUtf8().constData()));
            actions.back()->Connect(GUT_ActionTarget(receivers.back()->objectName().toUtf8().constData()),
                                    "1OnWork()");
            actions.back()->addTo(toolbar);
        }
    }
    // An area without actions, so the click at the end presses no button.
    auto* centre = new QWidget(&window);
    centre->setMinimumSize(300, 200);
    window.setCentralWidget(centre);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::qWait(300);
    SettleValidators();
    // Each pass updates all 500 receivers, so a remainder of zero means that no pass stopped
    // halfway before the starting values are taken.
    VZ_WAIT_EQ(BusyReceiver::updates % 500, 0);

    const uint64_t passes = idle->GetPassCount();
    const int updates = BusyReceiver::updates;
    // The pointer wanders over the window: moves and the paints they cause
    // arm nothing.
    XTestDriver x;
    ASSERT_TRUE(x.IsOpen());
    const QPoint origin = centre->mapToGlobal(QPoint(10, 10));
    for (int i = 0; i < 20; ++i) {
        // The last step is 95 right and 57 down from (10, 10), still inside the 300x200 centre, so
        // the press below lands there too.
        x.MoveTo(origin + QPoint(i * 5, i * 3));
        QTest::qWait(10);
    }
    // Two seconds of quiet give a repeating timer or a late pass time to show itself.
    QTest::qWait(2000);
    EXPECT_EQ(idle->GetPassCount(), passes);
    EXPECT_EQ(BusyReceiver::updates, updates);

    // One press: one pass over all 500 actions.
    x.Press(1);
    x.Release(1);
    VZ_WAIT_TRUE(idle->GetPassCount() > passes);
    QTest::qWait(100);
    // Allows two passes, since the press and the release are separate events and may each arm one.
    EXPECT_LE(idle->GetPassCount(), passes + 2);
    // One pass adds 500 updates and two add 1000, so each pass has to ask every receiver once.
    EXPECT_EQ((BusyReceiver::updates - updates) % 500, 0);
    EXPECT_GE(BusyReceiver::updates - updates, 500);
    for (const auto& a : actions)
        EXPECT_TRUE(a->isOn());
}

} // namespace
