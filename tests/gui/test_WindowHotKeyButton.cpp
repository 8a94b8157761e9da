// The hot-key button under a real display, where it takes the keyboard and
// gives the focus back: keys are typed into the window as the toolkit
// delivers them, shortcuts and all.
#include "support/WaitFor.h"
#include "gui/widgets/UI_HotKeyButton.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Follows a recording from the click that starts it to the ways it can end: a key, a second click
// or the loss of focus. SetUp leaves the focus in the first line edit, which is where the button
// has to return it. StartRecording must come before Type for a key to be recorded. The tests look
// at the checked state, Qt's focus widget and its keyboard grabber separately, because a recording
// that ended in one respect could still hold on in another.
class WindowHotKeyButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new QLineEdit(window.get());
        other = new QLineEdit(window.get());
        button = new UI_HotKeyButton(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(button);
        save = new QAction("Save", window.get());
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        window->addAction(save);
        window->resize(240, 140);
        window->show();
        window->activateWindow();
        // Qt reports a focus widget only for the active window, so the focus checks would fail
        // before the window manager has activated this one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus();
        VZ_WAIT_EQ(QApplication::focusWidget(), edit);
    }

    // Clicks the button as a user does; it checks and takes the keyboard.
    void StartRecording()
    {
        // Call this only while no recording runs, since the same click would end one.
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(button->isChecked());
        VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(button));
        EXPECT_EQ(QWidget::keyboardGrabber(), button);
    }

    void Type(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        // Sending to the native window takes the key through Qt's shortcut handling and keyboard
        // grab. An event sent straight to the button would pass both by.
        QTest::keyClick(window->windowHandle(), key, mods);
        QTest::qWait(20);
    }

    std::unique_ptr<QWidget> window;
    // The window owns these widgets as their Qt parent, so they are plain pointers.
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    UI_HotKeyButton* button = nullptr;
    QAction* save = nullptr;
};

} // namespace

TEST_F(WindowHotKeyButton, RecordsCombinationsAsTheToolkitMeansThem)
{
    // The first two members are what is typed, the third what the button must hold afterwards.
    // Shift stays with the letter A but is dropped for "!", which already implies it.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QKeySequence expected;
    } cases[] = {
        {Qt::Key_Exclam, Qt::ShiftModifier, QKeySequence(Qt::Key_Exclam)}, // Shift+1: "!" without Shift
        {Qt::Key_A, Qt::ShiftModifier, QKeySequence(Qt::SHIFT | Qt::Key_A)},
        {Qt::Key_S, Qt::ControlModifier, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Qt::Key_F5, Qt::AltModifier | Qt::MetaModifier, QKeySequence(Qt::ALT | Qt::META | Qt::Key_F5)},
        {Qt::Key_Space, Qt::NoModifier, QKeySequence(Qt::Key_Space)},
    };
    QSignalSpy changed(button, &UI_HotKeyButton::valueChanged);
    QSignalSpy triggered(save, &QAction::triggered);
    int expectedSignals = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toString().toStdString());
        StartRecording();
        Type(c.key, c.mods);
        EXPECT_EQ(button->KeySequence(), c.expected);
        EXPECT_EQ(button->text(), c.expected.toString(QKeySequence::NativeText));
        // One signal per recording: the count must be 1 after the first case and 5 after the last.
        EXPECT_EQ(changed.count(), ++expectedSignals);
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        // The focus went back to the line edit, which got no character.
        VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        // Matters most for Shift+A and Space, which would leave a character in the edit if they
        // got through.
        EXPECT_EQ(edit->text(), "");
    }
    EXPECT_EQ(button->text(), "Space");
    // The key never reached the menu command while recording...
    EXPECT_EQ(triggered.count(), 0);
    // ...which the same key does trigger otherwise.
    Type(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(WindowHotKeyButton, BareModifiersRecordNothing)
{
    QSignalSpy changed(button, &UI_HotKeyButton::valueChanged);
    StartRecording();
    for (auto [key, mod] : {std::pair{Qt::Key_Shift, Qt::ShiftModifier}, {Qt::Key_Control, Qt::ControlModifier},
                            {Qt::Key_Alt, Qt::AltModifier}, {Qt::Key_Meta, Qt::MetaModifier}}) {
        QTest::keyPress(window->windowHandle(), key, mod);
        // The release carries no modifier, as none is held down any more.
        QTest::keyRelease(window->windowHandle(), key, Qt::NoModifier);
        QTest::qWait(20);
    }
    EXPECT_EQ(changed.count(), 0);
    // A modifier may be the start of a combination, so the recording goes on.
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text(), "None");
    EXPECT_EQ(QWidget::keyboardGrabber(), button);
    // A click ends the recording without a key.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(edit));
}

TEST_F(WindowHotKeyButton, FocusStaysWhereTheToolkitPutsItWhenThePreviousWidgetIsGone)
{
    StartRecording();
    delete edit;
    // Deleting the edit takes it out of its parent, so the window will not delete it again. The
    // member is cleared because it would dangle.
    edit = nullptr;
    Type(Qt::Key_B, Qt::NoModifier);
    EXPECT_EQ(button->KeySequence(), QKeySequence(Qt::Key_B));
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    // Nobody asked for the focus: it is still on the button.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(button));
}

TEST_F(WindowHotKeyButton, LosingTheFocusEndsTheRecording)
{
    QSignalSpy changed(button, &UI_HotKeyButton::valueChanged);
    StartRecording();
    other->setFocus(Qt::MouseFocusReason);
    VZ_WAIT_TRUE(!button->isChecked());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(changed.count(), 0);
    // With the grab released, this key belongs to the focused widget, and the button must stay
    // empty.
    QTest::keyClick(window->windowHandle(), Qt::Key_X, Qt::NoModifier);
    EXPECT_EQ(button->KeySequence(), QKeySequence());
}
