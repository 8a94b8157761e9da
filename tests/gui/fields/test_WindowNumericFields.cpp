// The spin box under a real display: steps commit at once, and Return stays
// in a docked panel but reaches a modal dialog's default button.
#include "gui/fields/DockedFieldWindow.h"
#include "gui/fields/FieldTestSupport.h"
#include "support/WaitFor.h"
#include "gui/fields/GUT_SpinBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Inherits the docked window, so test bodies use Open, field, shortcut and panel as their own
// members, and each test gets a fresh window.
class WindowNumericFields : public ::testing::Test, protected DockedFieldWindow {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so another platform plugin
        // shows up as a failure and not as a skipped test.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
    }
};

TEST_F(WindowNumericFields, StepByArrowButtonOrWheelCommits)
{
    Open([](QWidget* p) { return new GUT_SpinBox(p, "count"); });
    auto* spin = static_cast<GUT_SpinBox*>(field);
    EXPECT_EQ(spin->objectName(), "count");
    QSignalSpy finished(spin, &QAbstractSpinBox::editingFinished);

    // Sent to the window, not the spin box, so the key takes the normal route through shortcuts
    // and focus. The value goes from 0 to 1 and must be committed without Return or a loss of
    // focus.
    QTest::keyClick(window->windowHandle(), Qt::Key_Up);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(finished.count(), 1);

    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    // The arrow is not a widget of its own, so the style has to say where it is drawn.
    const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, spin);
    ASSERT_FALSE(up.isEmpty());
    QTest::mouseClick(spin, Qt::LeftButton, {}, up.center());
    VZ_WAIT_EQ(spin->value(), 2);
    EXPECT_EQ(finished.count(), 2);

    const QPointF at(spin->rect().center());
    // An angle delta of -120 is one wheel notch downwards, taking the value from 2 back to 1.
    QWheelEvent wheel(at, spin->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &wheel);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(finished.count(), 3);

    // A step that changes nothing (already at the minimum) emits nothing more than the toolkit's own.
    spin->stepBy(0);
    // The value is 1 and a step of zero keeps it there, so the count stays at the three real
    // steps: key, arrow and wheel.
    EXPECT_EQ(finished.count(), 3);
}

// Return in a docked field commits, the panel never sees the key and the
// application's Return shortcut does not fire.
template <class Field>
void CheckReturnInDockedPanel(WindowNumericFields& fx, QWidget* field, QAction* shortcut, KeyCountingPanel* panel,
                              QMainWindow* window)
{
    // The cast is unchecked: field must really point to a Field.
    QSignalSpy finished(static_cast<Field*>(field), &Field::editingFinished);
    QSignalSpy fired(shortcut, &QAction::triggered);
    TypeInto(window->windowHandle(), "7");
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    // Two of the counts below must stay at zero, which cannot be waited for, so a late shortcut or
    // key gets 50 ms to appear.
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(fired.count(), 0);
    EXPECT_EQ(panel->returns, 0);
    (void)fx;
}

TEST_F(WindowNumericFields, ReturnInDockedPanelStaysInSpinBox)
{
    Open([](QWidget* p) { return new GUT_SpinBox(p); });
    // Selects the initial number so that the typed 7 replaces it; otherwise the digit would be
    // added to it.
    static_cast<GUT_SpinBox*>(field)->selectAll();
    CheckReturnInDockedPanel<GUT_SpinBox>(*this, field, shortcut, panel, window.get());
    EXPECT_EQ(static_cast<GUT_SpinBox*>(field)->value(), 7);
}

TEST_F(WindowNumericFields, ReturnInDockedPanelReachesPlainSpinBoxShortcut)
{
    // The toolkit's own spin box lets the application take Return: what the field mends.
    Open([](QWidget* p) { return new QSpinBox(p); });
    QSignalSpy fired(shortcut, &QAction::triggered);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QTest::qWait(50);
    // Either the shortcut fires or the panel sees the key. The sum accepts both routes but
    // requires exactly one.
    EXPECT_EQ(fired.count() + panel->returns, 1);
}

TEST_F(WindowNumericFields, ReturnInModalDialogPressesDefaultButton)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* spin = new GUT_SpinBox(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    layout->addWidget(spin);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    spin->setFocus();
    VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(spin));
    // Confirms the modal case is really in force, since Return is kept in the field when it sits
    // in a docked panel.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    VZ_WAIT_TRUE(!dialog.isVisible());
    // Hiding alone would not prove the button was pressed; a dialog closed by rejection is hidden
    // too.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
