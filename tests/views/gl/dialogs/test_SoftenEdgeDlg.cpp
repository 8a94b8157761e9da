// The feather-edges dialog in a real window: made through the application's
// component factory as the shell asks for it, preset as the shell presets it,
// values kept within 1 to 100, more than 30 steps only after a Yes, and a
// cancel that hands nothing on.
#include "app/shell/VZS_ComponentFactory.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "support/WaitFor.h"
#include "views/dialogs/DT_SoftenEdgeDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A function that returns a value cannot use the ASSERT macros, so failures are noted with EXPECT
// and null is returned; callers assert on the result.
std::unique_ptr<DT_SoftenEdgeDlg> MakeDialog()
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    EXPECT_TRUE(factory.softenEdges && factory.softenEdges->createDialog);
    if (!factory.softenEdges || !factory.softenEdges->createDialog)
        return nullptr;
    auto* made = factory.softenEdges->createDialog(nullptr);
    auto* dialog = dynamic_cast<DT_SoftenEdgeDlg*>(made);
    EXPECT_NE(dialog, nullptr);
    // A dialog of an unexpected type is not held by the returned pointer, so it is deleted here.
    if (!dialog)
        delete made;
    return std::unique_ptr<DT_SoftenEdgeDlg>(dialog);
}

// Runs act once the modal widget of type T shows, from inside the event
// loop that runs it; a modal that never comes fails the test.
template <class T>
void WhenModal(std::function<void(T*)> act)
{
    // Lives on the heap because this function returns at once. It has to be called before the
    // blocking Exec or click, whose event loop then drives the timer.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (widget && widget->isVisible()) {
            // Stopped before act runs, since act may open a further modal loop in which a running
            // timer would call it again. deleteLater waits until control is back in the loop that
            // called this slot, so the captures last as long as act does.
            timer->stop();
            timer->deleteLater();
            act(widget);
        } else if (clock->elapsed() > 20000) {
            // After 20 s the failure is recorded and whatever modal is open gets closed, so that
            // the blocked call can return and the test does not hang.
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start();
}

void ClickButton(DT_SoftenEdgeDlg& dialog, const QString& name)
{
    auto* buttons = dialog.GetDialog()->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* ok = nullptr;
    // Captions can carry an ampersand for the shortcut key; it is taken out of a copy before
    // comparing, so "&OK" matches "OK".
    for (QPushButton* b : buttons->findChildren<QPushButton*>())
        if (b->text().remove('&') == name)
            ok = b;
    ASSERT_NE(ok, nullptr);
    ok->click();
}

TEST(WindowSoftenEdgeDlg, TheShellsKindMakesTheFormPresetAsTheShellAsks)
{
    std::unique_ptr<DT_SoftenEdgeDlg> dialog = MakeDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Soften Edge Dialog"));
    EXPECT_EQ(dialog->GetDialog()->windowTitle(), QStringLiteral("Feather Edges"));
    ASSERT_NE(dialog->WidthBox(), nullptr);
    ASSERT_NE(dialog->StepsBox(), nullptr);
    EXPECT_EQ(dialog->WidthBox()->objectName(), QStringLiteral("_widthEdit"));
    EXPECT_EQ(dialog->StepsBox()->objectName(), QStringLiteral("_numEdit"));
    dialog->SetNum(10);
    dialog->SetWidth(5);
    int shownSteps = 0, shownWidth = 0;
    QString selected;
    // Exec blocks, so what the form shows has to be read from inside its loop. The captured
    // references stay valid because Exec returns before these locals go.
    WhenModal<QDialog>([&](QDialog*) {
        shownSteps = dialog->StepsBox()->value();
        shownWidth = dialog->WidthBox()->value();
        selected = dialog->WidthBox()->findChild<QLineEdit*>()->selectedText();
        ClickButton(*dialog, QStringLiteral("OK"));
    });
    EXPECT_EQ(dialog->Exec(), 1);
    EXPECT_EQ(shownSteps, 10);
    EXPECT_EQ(shownWidth, 5);
    // The opened form has the width's content selected, so typing replaces the 5 instead of adding
    // to it.
    EXPECT_EQ(selected, QStringLiteral("5"));
    EXPECT_EQ(dialog->GetNum(), 10);
    EXPECT_EQ(dialog->GetWidth(), 5);
}

TEST(WindowSoftenEdgeDlg, ValuesOutsideOneToHundredCannotBeEntered)
{
    std::unique_ptr<DT_SoftenEdgeDlg> dialog = MakeDialog();
    ASSERT_TRUE(dialog);
    dialog->Show();
    VZ_WAIT_TRUE(dialog->IsVisible());
    struct Case {
        const char* typed;
        int value;
    };
    // A key that would leave the range is refused; a box left on a value it
    // cannot take goes back to its last good one.
    const Case cases[] = {{"100", 100}, {"101", 10}, {"250", 25}, {"0", 25}, {"-3", 3}, {"1", 1}, {"7", 7}};
    // The order of the cases matters, because a box keeps its value between them. "101" stops at
    // 10 when the last key is refused, "250" stops at 25, and "0" then falls back to that 25. In
    // "-3" the minus is refused and the 3 stays.
    for (QSpinBox* box : {dialog->WidthBox(), dialog->StepsBox()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(box->objectName().toStdString()) + " " + c.typed);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            // Return and interpretText make the box settle the typed text into a value before it
            // is read.
            QTest::keyClick(box, Qt::Key_Return);
            box->interpretText();
            EXPECT_EQ(box->value(), c.value);
            EXPECT_GE(box->value(), 1);
            EXPECT_LE(box->value(), 100);
        }
        // Values set by code take another path from typed ones: they are moved to the nearest
        // limit, 0 to 1 and 101 to 100.
        box->setValue(0);
        EXPECT_EQ(box->value(), 1);
        box->setValue(101);
        EXPECT_EQ(box->value(), 100);
    }
    dialog->Hide();
}

TEST(WindowSoftenEdgeDlg, ThirtyStepsCloseAtOnceThirtyOneAskFirst)
{
    std::unique_ptr<DT_SoftenEdgeDlg> dialog = MakeDialog();
    ASSERT_TRUE(dialog);
    dialog->SetNum(30);
    // A question would be answered Yes here and noted.
    bool asked = false;
    // WhenModal would report a failure if no question came, and here none is expected. This timer
    // only notes one, and answers it so that Exec could still return.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        }
    });
    watch.start();
    WhenModal<QDialog>([&](QDialog*) { ClickButton(*dialog, QStringLiteral("OK")); });
    EXPECT_EQ(dialog->Exec(), 1);
    // Has to stop before the second half, where it would answer Yes to the question that is meant
    // to get a No.
    watch.stop();
    EXPECT_FALSE(asked);
    EXPECT_EQ(dialog->GetNum(), 30);

    // 31: the question, a No keeps the dialog on the steps box, a Yes closes.
    dialog->SetNum(31);
    dialog->SetWidth(7);
    QString title, text;
    bool stillOpen = false, stepsFocused = false;
    QString stepsSelected;
    WhenModal<QDialog>([&](QDialog*) {
        // Armed before OK is clicked, because that click does not return until the question has
        // been answered. While the form itself is the active modal the cast gives null, so the
        // timer goes on waiting.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            EXPECT_EQ(box->parentWidget(), dialog->GetDialog());
            EXPECT_NE(box->button(QMessageBox::Yes), nullptr);
            box->button(QMessageBox::No)->click();
            // The state after No can be judged only once the question has closed and the form's
            // own loop runs again, so the checks are put off by 50 ms.
            QTimer::singleShot(50, [&] {
                stillOpen = dialog->GetDialog()->isVisible();
                // Focus may be reported on the spin box or on the line edit inside it; either
                // counts as the steps box.
                stepsFocused = dialog->GetDialog()->focusWidget() == dialog->StepsBox() ||
                               dialog->GetDialog()->focusWidget() == dialog->StepsBox()->findChild<QLineEdit*>();
                stepsSelected = dialog->StepsBox()->findChild<QLineEdit*>()->selectedText();
                // The number is still 31, so the second OK asks again; the Yes has to be waiting
                // before that click.
                WhenModal<QMessageBox>([](QMessageBox* again) { again->button(QMessageBox::Yes)->click(); });
                ClickButton(*dialog, QStringLiteral("OK"));
            });
        });
        ClickButton(*dialog, QStringLiteral("OK"));
    });
    // Returns only after the second OK and its Yes, so the values noted in the nested callbacks
    // are complete here.
    EXPECT_EQ(dialog->Exec(), 1);
    EXPECT_EQ(title, QStringLiteral("Feather Edges"));
    EXPECT_EQ(text, QStringLiteral("The selected number of steps is higher than the recommended values.  For optimal "
                                   "performance, choose a value between 5 and 30.\nDo you want to continue?"));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(stepsFocused);
    EXPECT_EQ(stepsSelected, QStringLiteral("31"));
    EXPECT_EQ(dialog->GetNum(), 31);
    EXPECT_EQ(dialog->GetWidth(), 7);
}

TEST(WindowSoftenEdgeDlg, CancelEndsWithoutAccepting)
{
    std::unique_ptr<DT_SoftenEdgeDlg> dialog = MakeDialog();
    ASSERT_TRUE(dialog);
    // 40 is above the limit of 30, so OK would bring up the question; Cancel has to leave without
    // it.
    dialog->SetNum(40);
    bool asked = false;
    WhenModal<QDialog>([&](QDialog*) {
        ClickButton(*dialog, QStringLiteral("Cancel"));
        asked = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
    });
    // 0 is the result of a cancel, against the 1 that the accepted forms above return.
    EXPECT_EQ(dialog->Exec(), 0);
    EXPECT_FALSE(asked);
}

} // namespace
