// What needs a real window system: the shared OpenGL context under Mesa,
// focus after What's This, the shortcut guard, minimising and the window
// toggle, closing the focused window.
#include "app/shell/AppTestSupport.h"

#include "app/shell/MainMainWindow.h"
#include "canvas/VS_Framework.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/opengl/VS_GLHost.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/GUT_FileDialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <functional>

namespace {

// Every test here starts with the log's components installed. Tests that need real ones replace
// them afterwards, and the tests that read the focus call ShowActive() first.
class WindowShell : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        log.InstallAll();
    }
    // A window of its own, shown and active.
    void ShowActive(QWidget& w)
    {
        w.show();
        w.activateWindow();
        w.raise();
        // The window system answers an activation request later, through an event. Focus checks
        // made before that would look at a window that is not active yet.
        VZ_WAIT_TRUE(QApplication::activeWindow() == &w);
    }
};

TEST_F(WindowShell, Renderer14MakesTheSharedContextUnderMesaAnd15FallsBackToOpenGL)
{
    // Emptied before the defaults are installed, so that the shared context comes from the shell's
    // own maker and not from what SetUp() left there.
    VZS_ComponentFactory::Instance().sharedGLContext.reset();
    VZS_ComponentFactory::Instance().InstallShellDefaults();
    EXPECT_TRUE(App()->SetUpCanvasBackEnd(14));
    QOpenGLContext* shared = VS_GLHost::ShareContext();
    // Stops the test on null, because the next line uses the pointer.
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->isValid());
    EXPECT_NE(dynamic_cast<VS_FrameworkGL*>(VS_Framework::m_pInst), nullptr);
    EXPECT_EQ(log.calls, QStringList{"canvas OpenGL"});

    // Cleared so that the list below holds the calls for renderer 15 alone.
    log.calls.clear();
    EXPECT_TRUE(App()->SetUpCanvasBackEnd(15));
    EXPECT_TRUE(App()->UsesOpenGL());
    EXPECT_NE(dynamic_cast<VS_FrameworkGL*>(VS_Framework::m_pInst), nullptr);
    // Renderer 15 records the raster canvases first and OpenGL second, and ends with the OpenGL
    // framework, so the later choice is the one that stays.
    EXPECT_EQ(log.calls, (QStringList{"canvas raster", "canvas OpenGL"}));
}

TEST_F(WindowShell, TheFocusReturnsAfterWhatsThis)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* owner = new QLineEdit(&w);
    auto* other = new QLineEdit(&w);
    layout->addWidget(owner);
    layout->addWidget(other);
    ShowActive(w);
    // The remembered widget and the one given the focus differ on purpose. When the popup closes,
    // the focus can reach owner only because it was remembered.
    MainApplication::SetCachedFocusOwner(owner);
    other->setFocus();
    VZ_WAIT_TRUE(other->hasFocus());
    // The popup's class is private to Qt, so it is found by class name among the top-level
    // widgets. A closed one may still exist for a while, hence the test for visibility.
    const auto whatsThat = [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->inherits("QWhatsThat") && t->isVisible())
                return t;
        // The cast gives both returns the same type, which a lambda without a stated return type
        // needs.
        return static_cast<QWidget*>(nullptr);
    };
    QWhatsThis::showText(w.mapToGlobal(QPoint(10, 10)), "What this is", &w);
    VZ_WAIT_TRUE(whatsThat() != nullptr);
    // Dismissed as the user does it (a hide while it is still the popup).
    QTest::keyClick(whatsThat(), Qt::Key_Escape);
    VZ_WAIT_TRUE(owner->hasFocus());
    VZ_WAIT_TRUE(whatsThat() == nullptr);

    // Forgotten: the next popup leaves the focus where it is.
    other->setFocus();
    VZ_WAIT_TRUE(other->hasFocus());
    QWhatsThis::showText(w.mapToGlobal(QPoint(10, 10)), "Again", &w);
    VZ_WAIT_TRUE(whatsThat() != nullptr);
    QTest::keyClick(whatsThat(), Qt::Key_Escape);
    VZ_WAIT_TRUE(whatsThat() == nullptr);
    // Nothing signals that a change did not happen, so a late move of the focus gets 50 ms to show
    // itself.
    QTest::qWait(50);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(WindowShell, TheShortcutGuardAsATable)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* button = new QPushButton("b", &w);
    auto* line = new QLineEdit(&w);
    auto* spin = new QSpinBox(&w);
    auto* text = new QTextEdit(&w);
    auto* plain = new QPlainTextEdit(&w);
    for (QWidget* c : {static_cast<QWidget*>(button), static_cast<QWidget*>(line), static_cast<QWidget*>(spin),
                       static_cast<QWidget*>(text), static_cast<QWidget*>(plain)})
        layout->addWidget(c);
    ShowActive(w);

    struct Row {
        const char* what;
        QWidget* focus;
        // Run after the focus is set; null when the focus alone decides the row.
        std::function<void()> arrange;
        bool prevents;
    };
    // The menu and the dialog outlive the table, whose functions hold references to them.
    QMenu menu;
    menu.addAction("item");
    QDialog modal(&w);
    modal.setModal(true);
    // The last four rows keep the focus on the button, which by the first row prevents nothing, so
    // the arranged state is what makes the difference. QPlainTextEdit does not derive from
    // QTextEdit and has a row of its own, with the opposite result.
    const std::vector<Row> rows = {
        {"a button", button, nullptr, false},
        {"a line edit", line, nullptr, true},
        {"a spin box's own line edit", spin, nullptr, true},
        {"a text edit", text, nullptr, true},
        {"a plain text edit", plain, nullptr, false},
        {"the drawing tools hold the keyboard", button, [this] { log.grabsKeyboard = true; }, true},
        {"a file dialog", button, [] { GUT_FileDialog::g_inFileDialog = true; }, true},
        {"a modal dialog", button, [&] { modal.show(); }, true},
        {"a popup menu", button, [&] { menu.popup(w.mapToGlobal(QPoint(5, 5))); }, true},
    };
    for (const Row& r : rows) {
        r.focus->setFocus();
        // A compound widget may leave the focus with one of its children, so either counts. This
        // has to come before arrange(), because a modal dialog or a popup takes input away from
        // the window.
        VZ_WAIT_TRUE(r.focus->hasFocus() || r.focus->isAncestorOf(QApplication::focusWidget()));
        if (r.arrange)
            r.arrange();
        // A dialog or a menu may need some turns of the event loop to open, so the preventing rows
        // wait for the answer.
        if (r.prevents)
            VZ_WAIT_TRUE(App()->GetPreventShortcuts()) << r.what;
        else
            EXPECT_FALSE(App()->GetPreventShortcuts()) << r.what;
        // All four states are reset whichever row set them, so that no row inherits the state of
        // the one before. The window is then made active again, since a dialog may have taken that
        // from it.
        log.grabsKeyboard = false;
        GUT_FileDialog::g_inFileDialog = false;
        modal.hide();
        menu.hide();
        VZ_WAIT_TRUE(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());
        ShowActive(w);
    }
}

TEST_F(WindowShell, MinimizeIsOffWhileAPopupIsOpenAndShowHideRestoresAMinimisedWindow)
{
    QWidget w;
    w.resize(200, 120);
    ShowActive(w);
    // One command object serves both checks, so the second shows that the update also switches it
    // off and does not merely leave it on.
    GUT_CmdUI cmd;
    App()->OnUpdateMinimizeWindow(&cmd);
    EXPECT_TRUE(cmd.IsEnabled());

    QMenu menu;
    menu.addAction("item");
    menu.popup(w.mapToGlobal(QPoint(5, 5)));
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == &menu);
    App()->OnUpdateMinimizeWindow(&cmd);
    EXPECT_FALSE(cmd.IsEnabled());
    // Called although the command is disabled: the action has to refuse by itself. Minimising
    // would happen with a delay, so 100 ms pass before the check.
    App()->OnMinimizeWindow();
    QTest::qWait(100);
    EXPECT_FALSE(w.isMinimized());
    menu.hide();
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == nullptr);

    ShowActive(w);
    App()->OnMinimizeWindow();
    VZ_WAIT_TRUE(w.isMinimized());
    // Qt counts a minimised window as visible, so a toggle that looked only at visibility would
    // hide it here.
    App()->ShowHide(&w);
    VZ_WAIT_TRUE(!w.isMinimized());
    EXPECT_TRUE(w.isVisible()) << "a minimised window is restored, not hidden";
}

TEST_F(WindowShell, CloseWindowClosesTheWindowWithTheFocus)
{
    QWidget w;
    auto* line = new QLineEdit(&w);
    ShowActive(w);
    // The focus lies in a child, and it is the window around it that has to close.
    line->setFocus();
    VZ_WAIT_TRUE(line->hasFocus());
    App()->CloseActiveWindow();
    EXPECT_FALSE(w.isVisible());
    // The window lives on the stack and closing merely hides it, so its address is still good to
    // compare.
    EXPECT_EQ(App()->LastClosedWindow(), &w);
}

} // namespace
