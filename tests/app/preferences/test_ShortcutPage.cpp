// The shortcut page of the preferences dialog, driven by mouse and keyboard:
// refused keys, conflicts and their override, the modes that may share a
// key, Remove, Reset All with Cancel and with OK, and an empty category.
#include "app/preferences/PrefsTestSupport.h"

#include "app/preferences/PR_PreferencesDlg.h"
#include "gui/commands/GUT_Action.h"
#include "gui/widgets/UI_HotKeyButton.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// Each test has its own registry, preferences and dialog, so edited keys do not reach the next
// test. Two states have to be kept apart: Working() reads the keys pending in the dialog, while
// accel() on a registry action is the key in force, which changes when the dialog is accepted.
class WindowShortcutPage : public PrefsStoreTest {
protected:
    void SetUp() override
    {
        PrefsStoreTest::SetUp();
        // The set covers the cases the tests need: several global commands in two categories, one
        // drawing-mode and one scene-planning command, and Paste without a description, so that
        // texts falling back to the command name can be seen.
        AddAction("OnQuit", UI_Accelerators::Global, "File", "&Quit", "Ctrl+Q", "Quit the program");
        AddAction("Copy", UI_Accelerators::Global, "Edit", "&Copy", "Ctrl+C", "Copy the selection");
        AddAction("Paste", UI_Accelerators::Global, "Edit", "Paste", "Ctrl+V", "");
        AddAction("Cut", UI_Accelerators::Global, "Edit", "Cu&t", "Ctrl+X", "Cut it");
        AddAction("Brush", UI_Accelerators::DrawingMode, "Tools", "Brush", "B", "Paint with the brush");
        AddAction("SceneRotate", UI_Accelerators::ScenePlanningMode, "Scene", "Rotate", "R", "Rotate");
        // A command whose action is gone.
        m_registry.Add("Ghost", UI_Accelerators::Global, "Gone", "Went away", nullptr);
    }
    void TearDown() override
    {
        // The dialog goes before the base class takes its set-up down; left to the destructor, it
        // would still exist at that point.
        m_dialog.reset();
        PrefsStoreTest::TearDown();
    }
    void AddAction(const char* id, UI_Accelerators::Mode mode, const char* category, const char* text,
                   const char* keys, const char* description)
    {
        auto* action = new GUT_Action(QString::fromUtf8(text), QKeySequence(QString::fromLatin1(keys)), &m_owner, id);
        m_registry.Add(id, mode, category, description, action);
    }
    void Open()
    {
        m_prefs.LoadAllPreferences();
        // The dialog gets plain pointers to the fixture's preferences and registry, so both must
        // outlive it. A second call in one test replaces the dialog with one that takes its
        // working keys afresh from the actions.
        m_dialog = std::make_unique<PR_PreferencesDlg>(&m_prefs, &m_registry, nullptr);
        m_dialog->Show();
        m_dialog->GetDialog()->activateWindow();
        // Keys go to the active window: a window the window manager makes
        // active late takes the focus from the recording button when it does.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog->GetDialog()));
        // Widgets on a tab that is not current are not visible, so mouse and key events for the
        // shortcut page need it in front.
        auto* tabs = W<QTabWidget>("m_tabWidget");
        tabs->setCurrentWidget(W<QWidget>("m_shortcutsPage"));
    }
    template <class T>
    T* W(const char* name)
    {
        T* w = m_dialog->GetDialog()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* List() { return W<QListWidget>("m_commandListBox"); }
    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < List()->count(); ++i)
            rows << List()->item(i)->text();
        return rows;
    }
    void SelectRow(const QString& text)
    {
        const QList<QListWidgetItem*> found = List()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list widget itself.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(found[0]).center());
        ASSERT_EQ(List()->currentItem(), found[0]);
    }
    // Records a key through the capture button, as the user does.
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // One click starts the recording, shown by the checked state, and the next key ends it,
        // whether that key is then taken, refused or in conflict.
        auto* button = W<UI_HotKeyButton>("m_newShortcutButton");
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(button->isChecked());
        QTest::keyClick(button, static_cast<Qt::Key>(key), modifiers);
        ASSERT_FALSE(button->isChecked());
    }
    // Each entry pairs the key sequence with the command's mode. An id that is not in the map
    // makes at() throw.
    QKeySequence Working(const char* id) { return m_dialog->WorkingShortcuts().at(id).first; }
    // This box has three uses: the refusal message, the name of the command that already has the
    // key, or empty when there is nothing to report.
    QString Report() { return W<QTextEdit>("m_currentlyAssignedToTextEdit")->toPlainText(); }
    QPushButton* Override() { return W<QPushButton>("m_shortcutOverrideButton"); }
    QString ButtonText() { return W<UI_HotKeyButton>("m_newShortcutButton")->text(); }

    // Members are destroyed in reverse order, so this comes first to go last: the dialog goes
    // before the preferences and registry it points to, and those before the owner handed to the
    // actions.
    QObject m_owner;
    UI_Accelerators m_registry;
    PR_Preferences m_prefs;
    std::unique_ptr<PR_PreferencesDlg> m_dialog;
};

TEST_F(WindowShortcutPage, ListsTheGlobalCategoriesAndTheirCommandsSorted)
{
    Open();
    auto* categories = W<QComboBox>("m_categoryComboBox");
    QStringList names;
    for (int i = 0; i < categories->count(); ++i)
        names << categories->itemText(i);
    // Tools and Scene are absent because their commands are not global. Gone is listed although
    // its one command has no action. The order is alphabetical; File was registered before Edit.
    EXPECT_EQ(names, (QStringList{"Edit", "File", "Gone"}));
    EXPECT_EQ(categories->currentText(), "Edit");
    // The "&" of the menu texts is dropped, so "Cu&t" is listed as "Cut". Paste was registered
    // before Cut but sorts after it.
    EXPECT_EQ(Rows(), (QStringList{"Copy", "Cut", "Paste"}));
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_EQ(dynamic_cast<PR_CommandListItem*>(List()->currentItem())->GetId(), "Copy");
    EXPECT_EQ(W<UI_HotKeyButton>("m_newShortcutButton")->KeySequence(), QKeySequence("Ctrl+C"));
    // The label for the current key and the recording button show the same text, here for the
    // first row, which is selected on opening.
    EXPECT_EQ(W<QLabel>("m_currentKeyLabel")->text(), ButtonText());
    EXPECT_EQ(W<QLabel>("m_descriptionLabel")->text(), "Copy the selection");
    EXPECT_FALSE(Override()->isEnabled());

    SelectRow("Paste");
    EXPECT_EQ(W<UI_HotKeyButton>("m_newShortcutButton")->KeySequence(), QKeySequence("Ctrl+V"));
    // The description label stays empty for a command without one; it does not fall back to the
    // command's text as the conflict report does.
    EXPECT_EQ(W<QLabel>("m_descriptionLabel")->text(), "");
}

TEST_F(WindowShortcutPage, RefusedKeysChangeNothing)
{
    Open();
    // The arrow keys and Ctrl+Comma belong to no command here and are refused all the same. Ctrl+Q
    // belongs to OnQuit, yet it is refused outright and not offered as a conflict that could be
    // overridden.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } refused[] = {{Qt::Key_Left, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier}, {Qt::Key_Q, Qt::ControlModifier},
                   {Qt::Key_Comma, Qt::ControlModifier}};
    for (const auto& r : refused) {
        SelectRow("Cut");
        Type(r.key, r.modifiers);
        EXPECT_EQ(Report(), "Cant map to this key") << r.key;
        EXPECT_EQ(Working("Cut"), QKeySequence("Ctrl+X"));
        EXPECT_EQ(Working("OnQuit"), QKeySequence("Ctrl+Q"));
        EXPECT_FALSE(Override()->isEnabled());
    }
}

TEST_F(WindowShortcutPage, AnotherGlobalCommandsKeyIsAConflictThatOverrideResolves)
{
    Open();
    // The description when there is one...
    SelectRow("Paste");
    // Ctrl+X belongs to Cut, so the page remembers Cut as the conflict and reports its
    // description. Paste keeps Ctrl+V until the override is pressed.
    Type(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Report(), "Cut it");
    EXPECT_EQ(m_dialog->ConflictId(), "Cut");
    EXPECT_TRUE(Override()->isEnabled());
    EXPECT_EQ(Working("Paste"), QKeySequence("Ctrl+V")) << "nothing is assigned before the override";

    // ...else the command's text; a key of a drawing-mode command conflicts
    // with a global one too.
    SelectRow("Copy");
    EXPECT_FALSE(Override()->isEnabled()) << "a new row forgets the conflict";
    EXPECT_TRUE(m_dialog->ConflictId().isEmpty());
    // Paste has no description, so its text is reported instead.
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Report(), "Paste");
    Type(Qt::Key_B);
    EXPECT_EQ(Report(), "Paint with the brush");
    // The last key typed decides what the override does. Typing B made Brush the conflict, so
    // Ctrl+V has to be typed again before the click can take the key from Paste.
    Type(Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(Override(), Qt::LeftButton);
    // The override moves the key: Copy gets Ctrl+V and Paste is left with none, so the two global
    // commands never share it. Copy's former Ctrl+C is then held by neither.
    EXPECT_EQ(Working("Copy"), QKeySequence("Ctrl+V"));
    EXPECT_EQ(Working("Paste"), QKeySequence());
    EXPECT_EQ(W<UI_HotKeyButton>("m_newShortcutButton")->KeySequence(), QKeySequence("Ctrl+V"));
    EXPECT_EQ(W<QLabel>("m_currentKeyLabel")->text(), ButtonText());
    EXPECT_EQ(Report(), "");
    EXPECT_FALSE(Override()->isEnabled());

    // A free key is taken at once.
    SelectRow("Cut");
    Type(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(Working("Cut"), QKeySequence("Ctrl+K"));
    EXPECT_EQ(Report(), "");

    // Only OK gives the commands their keys.
    EXPECT_EQ(m_registry.GetAction("Copy")->accel(), QKeySequence("Ctrl+C"));
    QTest::mouseClick(W<UI_OKCancelButtons>("m_OKCancelButtons")->getOKButton(), Qt::LeftButton);
    // The action keys are read only once the dialog has closed.
    VZ_WAIT_TRUE(!m_dialog->IsVisible());
    EXPECT_EQ(m_registry.GetAction("Copy")->accel(), QKeySequence("Ctrl+V"));
    EXPECT_EQ(m_registry.GetAction("Paste")->accel(), QKeySequence());
    EXPECT_EQ(m_registry.GetAction("Cut")->accel(), QKeySequence("Ctrl+K"));
    // Brush keeps B: its conflict was reported but replaced by the next key typed, and never
    // overridden.
    EXPECT_EQ(m_registry.GetAction("Brush")->accel(), QKeySequence("B"));
}

TEST_F(WindowShortcutPage, ADrawingModeKeyGoesToAScenePlanningCommandWithoutConflict)
{
    Open();
    // Scene-planning commands are not listed; a row of the page's own kind shows one.
    auto* row = new PR_CommandListItem(List(), "SceneRotate", "Rotate");
    // Making the row current is enough for the page to load the command's key, as a click on a
    // listed row would. The row was created with the list as its parent, so the list owns it.
    List()->setCurrentItem(row);
    EXPECT_EQ(W<UI_HotKeyButton>("m_newShortcutButton")->KeySequence(), QKeySequence("R"));
    Type(Qt::Key_B);
    EXPECT_EQ(Report(), "");
    EXPECT_FALSE(Override()->isEnabled());
    // Both commands now hold B. A drawing-mode and a scene-planning command may share a key,
    // whereas the same B typed for a global command is a conflict.
    EXPECT_EQ(Working("SceneRotate"), QKeySequence("B"));
    EXPECT_EQ(Working("Brush"), QKeySequence("B"));
    // A global key is a conflict for it as for everyone.
    Type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Report(), "Copy the selection");
    // The conflict leaves the pending key alone, so the B taken a moment ago stays and R does not
    // come back.
    EXPECT_EQ(Working("SceneRotate"), QKeySequence("B"));
}

TEST_F(WindowShortcutPage, RemoveClearsTheSelectedKey)
{
    Open();
    SelectRow("Cut");
    QTest::mouseClick(W<QPushButton>("m_removeButton"), Qt::LeftButton);
    EXPECT_EQ(Working("Cut"), QKeySequence());
    EXPECT_EQ(W<UI_HotKeyButton>("m_newShortcutButton")->KeySequence(), QKeySequence());
    EXPECT_EQ(ButtonText(), "None");
    EXPECT_EQ(W<QLabel>("m_currentKeyLabel")->text(), "None");
    // Only the key is cleared. The command stays in the working map with its mode, so it can be
    // given a new key later.
    EXPECT_EQ(m_dialog->WorkingShortcuts().at("Cut").second, UI_Accelerators::Global);
}

TEST_F(WindowShortcutPage, ResetAllThenCancelLeavesEveryShortcutAsBefore)
{
    // Set before the dialog opens, so that the keys in force differ from the defaults. Otherwise
    // Reset All and Cancel would lead to the same keys and the test could not tell them apart.
    m_registry.GetAction("Copy")->setAccel(QKeySequence("Ctrl+Shift+C"));
    m_registry.GetAction("Brush")->setAccel(QKeySequence("N"));
    std::map<QString, QKeySequence> before;
    // Ghost is left out because it was registered without an action to read a key from.
    for (const char* id : {"OnQuit", "Copy", "Paste", "Cut", "Brush", "SceneRotate"})
        before[id] = m_registry.GetAction(id)->accel();

    Open();
    EXPECT_EQ(Working("Copy"), QKeySequence("Ctrl+Shift+C"));
    SelectRow("Paste");
    // Paste still has its default in the registry and loses it only in the dialog, so the reset
    // must undo pending edits as well as earlier changes.
    QTest::mouseClick(W<QPushButton>("m_removeButton"), Qt::LeftButton);
    QTest::mouseClick(W<QPushButton>("m_resetAllButton"), Qt::LeftButton);
    // Reset All goes back to the keys the actions were created with, not to those found on
    // opening: Copy gets Ctrl+C, not Ctrl+Shift+C.
    EXPECT_EQ(Working("Copy"), QKeySequence("Ctrl+C"));
    EXPECT_EQ(Working("Brush"), QKeySequence("B"));
    EXPECT_EQ(Working("Paste"), QKeySequence("Ctrl+V"));
    // The selected row is still Paste, so its button has to show the restored key without a new
    // selection.
    EXPECT_EQ(W<UI_HotKeyButton>("m_newShortcutButton")->KeySequence(), QKeySequence("Ctrl+V"));
    QTest::mouseClick(W<UI_OKCancelButtons>("m_OKCancelButtons")->getCancelButton(), Qt::LeftButton);
    VZ_WAIT_TRUE(!m_dialog->IsVisible());
    for (const auto& [id, keys] : before)
        EXPECT_EQ(m_registry.GetAction(id)->accel(), keys) << id.toStdString();

    // With OK the defaults come back.
    Open();
    // After the Cancel the actions still hold Ctrl+Shift+C and N, so this reset has something to
    // change once OK is pressed.
    QTest::mouseClick(W<QPushButton>("m_resetAllButton"), Qt::LeftButton);
    QTest::mouseClick(W<UI_OKCancelButtons>("m_OKCancelButtons")->getOKButton(), Qt::LeftButton);
    VZ_WAIT_TRUE(!m_dialog->IsVisible());
    EXPECT_EQ(m_registry.GetAction("Copy")->accel(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(m_registry.GetAction("Brush")->accel(), QKeySequence("B"));
}

TEST_F(WindowShortcutPage, ACategoryWhoseCommandsAreGoneListsNothing)
{
    Open();
    auto* categories = W<QComboBox>("m_categoryComboBox");
    categories->setFocus();
    // End jumps to the last entry, which is Gone because the categories are sorted.
    QTest::keyClick(categories, Qt::Key_End);
    EXPECT_EQ(categories->currentText(), "Gone");
    // A command registered with a null action gets no row, though its category is still offered.
    // The description and the key left from the former selection must be cleared too.
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(W<QLabel>("m_descriptionLabel")->text(), "");
    EXPECT_EQ(W<UI_HotKeyButton>("m_newShortcutButton")->KeySequence(), QKeySequence());
    // Typing with no row selected assigns nothing.
    Type(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(Report(), "");
    // Ghost has an entry in the working map even without an action, with an empty key, so at()
    // finds it here.
    EXPECT_EQ(Working("Ghost"), QKeySequence());
}

} // namespace
