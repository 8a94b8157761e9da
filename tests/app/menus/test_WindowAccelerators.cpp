// The one shortcut dispatcher on the real main window under a window
// manager: keys sent with QTest reach the action of their shortcut exactly
// once, Shift only where the character does not imply it, never from a text
// field or under a modal dialog; a disabled action swallows its key.
#include "app/menus/MenuTestSupport.h"
#include "app/menus/VZS_AcceleratorHandler.h"
#include "app/shell/MainMainWindow.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/widgets/UI_HotKeyButton.h"
#include "support/WindowWait.h"

#include <QDialog>
#include <QStatusBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// The receiver of the test's commands: counts each slot; "Off" is disabled.
class KeyTarget : public QObject {
    Q_OBJECT
public:
    // The object name has to match the one that Add gives to GUT_ActionTarget, as the actions name
    // their receiver by it.
    KeyTarget() { setObjectName("KeyTarget"); }
    QStringList runs;
public slots:
    void Bang() { runs << "Bang"; }
    void One() { runs << "One"; }
    void ShiftA() { runs << "ShiftA"; }
    void PlainA() { runs << "PlainA"; }
    void Low() { runs << "Low"; }
    void High() { runs << "High"; }
    void Off() { runs << "Off"; }
    void OnUpdate(GUT_CmdUI*) {}
    void UpdateOff(GUT_CmdUI* cmd) { cmd->SetEnabled(false); }
};

// A focusable widget that records the keys it receives.
class KeyRecorder : public QWidget {
public:
    explicit KeyRecorder(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;
    bool shiftAlone = false;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // QTest presses the modifiers of a click first; only those sent
        // alone are kept.
        const bool modifier = e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control ||
                              e->key() == Qt::Key_Alt || e->key() == Qt::Key_Meta;
        if (modifier && !shiftAlone)
            return e->ignore();
        keys << e->key();
        // An ignored key event goes on to the parent widget, so the recorder notes a key without
        // using it up.
        e->ignore();
    }
};

// Each test runs with its own small registry in place of the program's, on the real main window,
// with a KeyRecorder holding the focus. A key that runs an action shows up in Runs(), one that is
// passed on in m_focus->keys.
class WindowAccelerators : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_previous = UI_Accelerators::GetInstance();
        UI_Accelerators::SetInstance(&m_registry);
        GUT_ActionTargetList::GetInstance()->RegisterTarget(&m_target);
        Add("T_Bang", UI_Accelerators::Global, "!", "Bang()");
        Add("T_One", UI_Accelerators::Global, "1", "One()");
        Add("T_ShiftA", UI_Accelerators::Global, "Shift+A", "ShiftA()");
        Add("T_PlainA", UI_Accelerators::Global, "A", "PlainA()");
        // Same key, two modes: the id that sorts first runs.
        Add("T_K2", UI_Accelerators::Global, "Ctrl+K", "High()");
        // Added second although its id sorts first, so a run of Low() shows that the id decides
        // and not the order of adding.
        Add("T_K1", UI_Accelerators::DrawingMode, "Ctrl+K", "Low()");
        Add("T_Off", UI_Accelerators::Global, "Ctrl+J", "Off()");

        m_window = App()->MainWindow();
        m_window->show();
        m_window->activateWindow();
        // A child can have the focus only in an active window, and the window manager activates it
        // in its own time. The recorder is therefore made and focused after this wait.
        VZ_WAIT_ACTIVE(m_window);
        m_focus = new KeyRecorder(m_window);
        m_focus->setGeometry(10, 60, 50, 50);
        m_focus->show();
        m_focus->setFocus();
        VZ_WAIT_TRUE(m_focus->hasFocus());
    }
    void TearDown() override
    {
        // The recorder is a child of the main window, which outlives the test, so it has to be
        // deleted here. If SetUp stopped early the pointer is null and the delete does nothing.
        delete m_focus;
        GUT_ActionTargetList::GetInstance()->UnregisterTarget(&m_target);
        // The target and the registry are members of the fixture, so the global list and instance
        // must let go of them before the fixture is destroyed.
        UI_Accelerators::SetInstance(m_previous);
        ShellTest::TearDown();
    }
    void Add(const char* id, UI_Accelerators::Mode mode, const char* keys, const char* slot)
    {
        auto* action = new GUT_Action(QString(id), QKeySequence(QString(keys)), &m_target, id);
        // The "1" in front is what Qt's SLOT macro puts before a slot's signature: "Bang()" is
        // connected as "1Bang()".
        action->Connect(GUT_ActionTarget("KeyTarget"), (std::string("1") + slot).c_str());
        m_registry.Add(id, mode, "Test", "", action);
    }
    QStringList Runs() const { return m_target.runs; }

    KeyTarget m_target;
    UI_Accelerators m_registry;
    UI_Accelerators* m_previous = nullptr;
    MainMainWindow* m_window = nullptr;
    KeyRecorder* m_focus = nullptr;
};

TEST_F(WindowAccelerators, TheHandlerIsTheApplicationsOne)
{
    VZS_AcceleratorHandler* handler = App()->AcceleratorHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->objectName(), "Accelerator Handler");
    EXPECT_EQ(handler->parent(), App());
    EXPECT_EQ(handler->Widget(), static_cast<QWidget*>(App()->MainWindow()));
}

TEST_F(WindowAccelerators, ShiftAlonePassesToTheFocusedWidget)
{
    // Without this the recorder would drop the Shift press, as it does with the modifiers that
    // QTest sends before a click.
    m_focus->shiftAlone = true;
    QTest::keyPress(m_focus, Qt::Key_Shift);
    QTest::keyRelease(m_focus, Qt::Key_Shift);
    // One entry and not two, because the recorder handles key presses only and never sees the
    // release.
    EXPECT_EQ(m_focus->keys, QList<int>{Qt::Key_Shift});
    EXPECT_TRUE(Runs().isEmpty());
}

TEST_F(WindowAccelerators, ShiftOnlyWhereTheCharacterDoesNotImplyIt)
{
    // Shift+1 arrives as "!": looked up without Shift.
    QTest::keyClick(m_focus, Qt::Key_Exclam, Qt::ShiftModifier);
    // The list of runs is not emptied within a test, so each later expectation holds the earlier
    // runs too.
    EXPECT_EQ(Runs(), QStringList{"Bang"});
    // Shift+A keeps its Shift; A alone is another key.
    QTest::keyClick(m_focus, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(Runs(), (QStringList{"Bang", "ShiftA"}));
    QTest::keyClick(m_focus, Qt::Key_A);
    EXPECT_EQ(Runs(), (QStringList{"Bang", "ShiftA", "PlainA"}));
    // A digit with Shift held stays the digit.
    QTest::keyClick(m_focus, Qt::Key_1, Qt::ShiftModifier);
    EXPECT_EQ(Runs().last(), "One");
    EXPECT_TRUE(m_focus->keys.isEmpty()) << "used keys go no further";
    // A key of no action reaches the widget.
    QTest::keyClick(m_focus, Qt::Key_Q);
    EXPECT_EQ(m_focus->keys, QList<int>{Qt::Key_Q});
}

TEST_F(WindowAccelerators, OfTwoModesOnOneKeyTheLowerIdRunsOnce)
{
    QTest::keyClick(m_focus, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(Runs(), QStringList{"Low"});
    // Sent to the window itself, through a nested focus widget, and again:
    // once per press each time.
    QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
    // Exactly one more entry: a press handled both on the way through the window and by the
    // dispatcher would add two.
    EXPECT_EQ(Runs(), (QStringList{"Low", "Low"}));
}

TEST_F(WindowAccelerators, TextFieldsAndModalDialogsRunNothing)
{
    auto* field = new QLineEdit(m_window);
    field->setGeometry(70, 60, 120, 24);
    field->show();
    field->setFocus();
    VZ_WAIT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A);
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    // Only the plain A leaves a letter, in lower case as no Shift was held; Ctrl+K adds no text
    // and still runs nothing.
    EXPECT_EQ(field->text(), "a");
    EXPECT_TRUE(Runs().isEmpty());
    delete field;

    m_focus->setFocus();
    QDialog dialog(m_window);
    QStringList during;
    // exec() below does not return while the dialog is open, so the keys have to be sent from its
    // event loop. The timer is set beforehand and fires once that loop runs.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &dialog; }, 5000);
        QTest::keyClick(&dialog, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(&dialog, Qt::Key_Exclam, Qt::ShiftModifier);
        // The runs are copied while the dialog is still open, as the Ctrl+K sent after it closes
        // goes into the same list.
        during = Runs();
        // This ends exec(); without it the test would wait for ever.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(during.isEmpty()) << during.join(",").toStdString();
    QTest::keyClick(m_focus, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(Runs(), QStringList{"Low"}) << "shortcuts come back with the dialog gone";
}

TEST_F(WindowAccelerators, AHotKeyButtonRecordingAShortcutTakesTheKey)
{
    auto* button = new UI_HotKeyButton(m_window);
    button->setGeometry(70, 60, 120, 24);
    button->show();
    // The checked state is what makes the button record, so it is set before the key is sent.
    button->setChecked(true);
    button->setFocus();
    VZ_WAIT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(Runs().isEmpty());
    EXPECT_EQ(button->KeySequence(), QKeySequence("Ctrl+K"));
    delete button;
}

TEST_F(WindowAccelerators, AKeyOfADisabledActionIsSwallowed)
{
    QTest::keyClick(m_focus, Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(Runs().isEmpty());
    // The recorder has the focus and would have noted the key had it been passed on, so an empty
    // list shows it was used up although nothing ran.
    EXPECT_TRUE(m_focus->keys.isEmpty()) << "the key goes no further";
    EXPECT_FALSE(m_registry.GetAction("T_Off")->isEnabled());
}

TEST_F(WindowAccelerators, ShortcutsOfTheProgramsOwnActionsRunFromTheKeyboard)
{
    // The action under test lives in the program's own registry, so that one takes the place of
    // the fixture's for this test.
    UI_Accelerators::SetInstance(m_previous);
    QStatusBar* bar = App()->StatusBar();
    GUT_Action* toggle = App()->Accelerators().GetAction("OnShowStatusBar");
    ASSERT_NE(toggle, nullptr);
    // The action is shared with the whole program, so its shortcut is kept and put back below;
    // otherwise the borrowed Ctrl+Alt+B would stay on for later tests.
    const QKeySequence before = toggle->accel();
    toggle->setAccel(QKeySequence("Ctrl+Alt+B"));
    bar->show();
    QTest::keyClick(m_focus, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(bar->isHidden());
    QTest::keyClick(m_focus, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(bar->isHidden());
    toggle->setAccel(before);
    UI_Accelerators::SetInstance(&m_registry);
}

} // namespace

#include "test_WindowAccelerators.moc"
