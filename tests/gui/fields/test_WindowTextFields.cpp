// The in-place rename field in a real window, typed into as a user types,
// on a real project with the rename command double; the line edit's Return.
#include "gui/fields/DockedFieldWindow.h"
#include "gui/fields/FieldTestSupport.h"
#include "gui/fields/RenameTestSupport.h"
#include "support/WaitFor.h"
#include "gui/fields/GUT_LineEdit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts with an open project whose cursor is on A, a message recorder, and a shown
// window in which the grid has the focus and the rename field is still hidden. Start opens the
// rename, Type and Key drive it, and the two Expect helpers check the only outcomes of a Return:
// ended, or still renaming.
class WindowRename : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        grid = new QLineEdit(window.get());  // stands for the sheet that had the focus
        elsewhere = new QLineEdit(window.get());
        layout->addWidget(grid);
        layout->addWidget(elsewhere);
        field = new GUT_RenameLineEdit(window.get(), "rename");
        // The field is placed by hand and kept out of the layout, so it lies over the other
        // widgets as an in-place editor does.
        field->setGeometry(10, 10, 150, 24);
        window->resize(300, 200);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The grid must hold the focus before a rename starts, because ExpectEnded checks that it
        // comes back there.
        grid->setFocus();
        VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        // The rename acts on the element under the global cursor, so every test relies on this
        // being A.
        ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelId(), p.a->GetLevelId());
    }

    void Start()
    {
        ASSERT_FALSE(field->isVisible());
        field->Activate(p.a->GetLevelName());
        ASSERT_TRUE(field->IsActive());
        VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(field));
        // The whole name is selected, so the first character typed replaces it.
        EXPECT_EQ(field->selectedText(), "A");
    }
    void Type(const char* text) { TypeInto(window->windowHandle(), text); }
    void Key(Qt::Key key)
    {
        QTest::keyClick(window->windowHandle(), key);
        // Lets events queued by the key run before the caller checks the result.
        QTest::qWait(20);
    }
    // The rename ended: hidden, inactive, the focus back on the sheet.
    void ExpectEnded()
    {
        EXPECT_FALSE(field->IsActive());
        EXPECT_FALSE(field->isVisible());
        VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    }
    // An error kept the user in the rename with the old name selected.
    void ExpectStillRenaming()
    {
        EXPECT_TRUE(field->IsActive());
        EXPECT_TRUE(field->isVisible());
        EXPECT_EQ(field->text(), "A");
        // The rejected text is gone and the old name selected, so a test can type the next attempt
        // straight away.
        EXPECT_EQ(field->selectedText(), "A");
        VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(field));
    }

    // Members are destroyed in reverse order: the window with its field goes first, then the
    // message recorder, and the project with its command factory last. The raw pointers are
    // children of the window and are deleted with it.
    RenameProject p;
    RecordingMessages messages;
    std::unique_ptr<QWidget> window;
    QLineEdit* grid = nullptr;
    QLineEdit* elsewhere = nullptr;
    GUT_RenameLineEdit* field = nullptr;
};

TEST_F(WindowRename, CaseChangeIsOneUndoStep)
{
    Start();
    // Differs from the current name only in case. It must count as a change, and must not be taken
    // for a clash with the element's own name.
    Type("a");
    Key(Qt::Key_Return);
    ExpectEnded();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(p.NameOf(p.a), "a");
    ASSERT_EQ(p.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(p.Undo().GetUndoLabel(), "Rename element");
    // Runs the inverse that the command returned, which holds the name "A".
    ASSERT_TRUE(p.Undo().Undo());
    EXPECT_EQ(p.NameOf(p.a), "A");
    ASSERT_TRUE(p.Undo().Redo());
    EXPECT_EQ(p.NameOf(p.a), "a");
}

TEST_F(WindowRename, ExistingNameKeepsEditingUntilValid)
{
    Start();
    // The other element is called "B", so the clash shows that names are compared without regard
    // to case.
    Type("b");
    Key(Qt::Key_Return);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Error");
    EXPECT_EQ(messages.messages[0].text, "The new element name already exists.");
    EXPECT_EQ(messages.messages[0].type, UT_MessageHandler::kWarning);
    ExpectStillRenaming();
    EXPECT_EQ(p.NameOf(p.a), "A");
    EXPECT_EQ(p.Undo().GetUndoCount(), 0u);
    // Still in the rename: a valid name now applies, once.
    Type("Cat");
    Key(Qt::Key_Return);
    ExpectEnded();
    EXPECT_EQ(p.NameOf(p.a), "Cat");
    EXPECT_EQ(p.Undo().GetUndoCount(), 1u);
    // The refused attempt must not have run a command, and the accepted one must have run exactly
    // one.
    EXPECT_EQ(RenameThroughDocument::executed, 1);
}

TEST_F(WindowRename, FieldRefusesLongNamesAndForbiddenCharacters)
{
    Start();
    Type("abcdefghijklmnopqrstu");
    // Of the 21 letters typed, the first 20 stay and the final "u" is dropped.
    EXPECT_EQ(field->text(), "abcdefghijklmnopqrst");
    for (const char* refused : {".", "*", "/", "\\", "<", ">", ":", "?", "\"", "|"}) {
        SCOPED_TRACE(refused);
        field->selectAll();
        Type("x");
        Type(refused);
        EXPECT_EQ(field->text(), "x");
    }
    // The loop leaves "x" with the cursor at its end, so these characters are appended; hyphen,
    // underscore, blank and digit are all allowed.
    Type("-y_z 1");
    EXPECT_EQ(field->text(), "x-y_z 1");
}

TEST_F(WindowRename, EmptyNameRefusedThenEscapeCancels)
{
    Start();
    // The name is selected, so a single Backspace empties the field.
    Key(Qt::Key_Backspace);
    ASSERT_TRUE(field->text().isEmpty());
    Key(Qt::Key_Return);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"The name of the cell cannot be empty."});
    ExpectStillRenaming();
    // Replaces the restored "A", so Escape has a real edit to throw away.
    Type("zz");
    Key(Qt::Key_Escape);
    ExpectEnded();
    EXPECT_EQ(p.NameOf(p.a), "A");
    EXPECT_EQ(p.Undo().GetUndoCount(), 0u);
    // Still the one message from the empty name: cancelling reports nothing, even with changed
    // text in the field.
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(WindowRename, ClickElsewhereApplies)
{
    Start();
    Type("Hero");
    // Moving the focus out of the field applies the name just as Return does. ExpectEnded does not
    // fit here, because the focus belongs to the clicked widget and not to the grid.
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    VZ_WAIT_TRUE(!field->IsActive());
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(p.NameOf(p.a), "Hero");
    EXPECT_EQ(p.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(RenameThroughDocument::executed, 1);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WindowRename, UnchangedNameAddsNoStep)
{
    // A step already in the history must stay the top one, redo list included.
    std::unique_ptr<UT_Command> earlier(new RenameThroughDocument(p.scene, p.b->GetLevelId(), UT_String("B2")));
    // B becomes B2, then B3, and one undo leaves "Earlier" to undo and "Later" to redo. A needless
    // rename command would add a step and cost the redo entry, so both counts and labels are
    // checked at the end. The unique_ptr keeps each command alive during the call and deletes it
    // afterwards.
    ASSERT_TRUE(p.Undo().ExecuteCommand(earlier.get(), UT_String("Earlier")));
    std::unique_ptr<UT_Command> another(new RenameThroughDocument(p.scene, p.b->GetLevelId(), UT_String("B3")));
    ASSERT_TRUE(p.Undo().ExecuteCommand(another.get(), UT_String("Later")));
    ASSERT_TRUE(p.Undo().Undo());
    // The preparation ran commands too; from here on the counter sees only the rename.
    RenameThroughDocument::executed = 0;

    Start();
    // After trimming this is "A", the current name, so the rename ends without a command.
    Type("  A ");  // blanks around are trimmed
    Key(Qt::Key_Return);
    ExpectEnded();
    EXPECT_EQ(RenameThroughDocument::executed, 0);
    EXPECT_EQ(p.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(p.Undo().GetRedoCount(), 1u);
    EXPECT_EQ(p.Undo().GetUndoLabel(), "Earlier");
    EXPECT_EQ(p.Undo().GetRedoLabel(), "Later");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WindowRename, InvalidCharactersShowTheRulesWithALessThanSign)
{
    // The validator stops typing; text set otherwise is still checked.
    const QString invalid[] = {"a<b", "c:d", QString(256, 'n')};
    for (const QString& text : invalid) {
        SCOPED_TRACE(text.left(8).toStdString());
        // The recorder lives for the whole test, so it is emptied to let each round expect exactly
        // one message.
        messages.messages.clear();
        Start();
        // Setting the text from code bypasses the validator, which acts on typed input.
        field->setText(text);
        field->OnFinishedEdition();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "Invalid character : \\ / : * ? < > \" | .");
        ExpectStillRenaming();
        // Ends the rename so that Start finds the field hidden in the next round.
        Key(Qt::Key_Escape);
        ExpectEnded();
    }
    EXPECT_EQ(p.NameOf(p.a), "A");
}

TEST_F(WindowRename, WithoutFactoryValidNameChangesNothing)
{
    // Removes the factory that RenameProject installed. A valid name then ends the rename quietly,
    // with no message, no change and no undo step.
    GUT_RenameLineEdit::SetRenameCommandFactory({});
    Start();
    Type("Other");
    Key(Qt::Key_Return);
    ExpectEnded();
    EXPECT_EQ(p.NameOf(p.a), "A");
    EXPECT_EQ(p.Undo().GetUndoCount(), 0u);
}

TEST(WindowLineEdit, ReturnInDockedPanelStaysInField)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    DockedFieldWindow docked;
    GUT_LineEdit* edit = nullptr;
    // The callback runs before the window is shown, and hands the typed pointer out through the
    // captured variable.
    docked.Open([&](QWidget* panel) {
        edit = new GUT_LineEdit("start", panel, "name");
        EXPECT_EQ(edit->objectName(), "name");
        // The initial text starts out selected, which is why typing "go" later leaves "go" and not
        // "startgo".
        EXPECT_EQ(edit->selectedText(), "start");
        return edit;
    });
    QWindow* window = docked.window->windowHandle();
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    QSignalSpy fired(docked.shortcut, &QAction::triggered);
    TypeInto(window, "go");
    QTest::keyClick(window, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(edit->text(), "go");
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(fired.count(), 0);
    // The key must not bubble up to the parent panel after the field has used it.
    EXPECT_EQ(docked.panel->returns, 0);
}

TEST(WindowLineEdit, ReturnInModalDialogPressesDefaultButton)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new GUT_LineEdit(&dialog, "name");
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    // The key goes to the dialog's window and from there to the focus widget, so the field must
    // have the focus before Return is sent.
    VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    VZ_WAIT_TRUE(!dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
