// The animation settings dialog: the validator that refuses numbers above
// the range as they are typed, the buttons following the edits, the
// new-project defaults, and the application's command handing accepted
// values to the project.
#include "app/preferences/PrefsTestSupport.h"

#include "app/preferences/PR_AnimationSettingsUI.h"
#include "app/shell/MainMainWindow.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "app/shell/VZS_ComponentFactory.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include "support/TypeInto.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Checks the animation settings from the single typed digit up to the command that hands accepted
// values on. The validator test comes first, then the dialog is used directly on a preferences
// object of the test's own, and the remaining tests run the application's command. That command
// takes its values from the callbacks in the component factory, so a test installs its kind of
// project there before it calls the command. The dialog is modal, so the user's part is queued on
// a timer beforehand and runs inside the dialog's own event loop.
TEST(RangeIntValidator, RefusesWhatCannotBecomeANumberInRange)
{
    PR_RangeIntValidator validator(1, 2048, nullptr);
    // Invalid refuses the keystroke, while Intermediate lets it stand as an unfinished entry. So
    // "" and "0" may be typed although they are below 1, "0002" counts as 2, and 2049 is refused
    // because further digits could not bring it back into range. The twenty-digit number does not
    // fit an int and must be refused too, not wrapped around.
    const struct {
        const char* text;
        QValidator::State state;
    } cases[] = {
        {"", QValidator::Intermediate},   {"0", QValidator::Intermediate},     {"1", QValidator::Acceptable},
        {"2048", QValidator::Acceptable}, {"0002", QValidator::Acceptable},    {"2049", QValidator::Invalid},
        {"3000", QValidator::Invalid},    {"-1", QValidator::Invalid},         {"+5", QValidator::Invalid},
        {"1a", QValidator::Invalid},      {"1 ", QValidator::Invalid},         {"99999999999999999999", QValidator::Invalid},
        {"\u0663", QValidator::Invalid},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        // The validator takes the cursor position by reference, so it needs a variable; it stands
        // at the end, as after typing.
        int pos = static_cast<int>(text.size());
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text;
    }
}

class WindowAnimationSettings : public PrefsStoreTest {
protected:
    template <class T>
    static T* W(PR_AnimationSettingsUI& ui, const char* name)
    {
        T* w = ui.GetDialog()->findChild<T*>(QString::fromLatin1(name));
        // An EXPECT, as an ASSERT cannot be used in a function that returns a value. A wrong name
        // is reported here and null goes back to the caller.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Retype(QLineEdit* edit, const QString& text)
    {
        VzRetype(edit, text);
    }
};

TEST_F(WindowAnimationSettings, TheButtonsFollowTheEditsAndTooLargeNumbersCannotBeTyped)
{
    // An object of its own and not the shared instance, so there is nothing to restore at the end.
    PR_Preferences prefs;
    PR_AnimationSettingsUI ui(&prefs, nullptr);
    EXPECT_EQ(ui.objectName(), "Animation Settings");
    ui.SetFrameRate(12);
    ui.SetCameraWidth(640);
    ui.SetCameraHeight(480);
    ui.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.GetDialog()));
    auto* ok = W<UI_OKCancelButtons>(ui, "m_OKCancelButtons")->getOKButton();
    auto* setDefault = W<QPushButton>(ui, "m_setAsDefaultButton");
    auto* rate = W<QLineEdit>(ui, "m_frameRateEdit");
    EXPECT_TRUE(ok->isEnabled());

    rate->setFocus();
    rate->selectAll();
    // A key press and not setText: the buttons follow what the user types, and the last step of
    // this test shows that they ignore text set by the program.
    QTest::keyClick(rate, Qt::Key_Backspace);
    EXPECT_EQ(rate->text(), "");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(setDefault->isEnabled());
    EXPECT_FALSE(ui.CheckValidity());
    // An empty field reads as 1, the lowest valid value, so the getter does not hand out 0 even
    // while the entry is invalid.
    EXPECT_EQ(ui.GetFrameRate(), 1);
    QTest::keyClicks(rate, "24");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(setDefault->isEnabled());
    EXPECT_EQ(ui.GetFrameRate(), 24);

    // 3000 stops at 300; 101 frames a second stop at 10.
    auto* width = W<QLineEdit>(ui, "m_cameraWidthEdit");
    // The keys arrive one by one: 3, 30 and 300 pass, and the last 0 is refused because it would
    // make 3000.
    Retype(width, "3000");
    EXPECT_EQ(width->text(), "300");
    Retype(rate, "101");
    EXPECT_EQ(rate->text(), "10");
    // A zero is typed but makes no valid setting.
    Retype(W<QLineEdit>(ui, "m_cameraHeightEdit"), "0");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(ui.GetCameraHeight(), 1);

    // Text set by the program leaves the buttons as they are.
    ui.SetCameraHeight(480);
    // The height is valid again with 480, yet OK stays off from the typed zero, because the setter
    // does not run the check.
    EXPECT_FALSE(ok->isEnabled());
}

// The project's settings as the document library offers them.
struct FakeProject {
    // What the dialog is opened with. Accepted values are noted in the change list and not written
    // back here.
    int rate = 12, width = 640, height = 480;
    QStringList changes;
    void Install()
    {
        VZS_ComponentFactory::ProjectSettings settings;
        // Both callbacks work on this object through its address, so it has to outlive any command
        // that may call them. Returning true tells the command that there is a project.
        settings.animationProperties = [this](int& r, int& w, int& h) {
            r = rate;
            w = width;
            h = height;
            return true;
        };
        settings.changeAnimationProperties = [this](int r, int w, int h, const QString& label) {
            // Values and label are joined into one line, so a single comparison covers their order
            // as well, as in "25 720 540 Change Animation Properties".
            changes << QStringLiteral("%1 %2 %3 %4").arg(r).arg(w).arg(h).arg(label);
        };
        VZS_ComponentFactory::Instance().projectSettings = settings;
    }
};

// Runs the command and, once its dialog is the modal window, does what the
// user does there.
void RunWithDialog(const std::function<void(QDialog*)>& user)
{
    bool done = false;
    // Armed before the command is called, because the command does not return while the dialog is
    // open. The timer fires in the dialog's event loop.
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr)
            user(dialog);
        done = true;
        // If the user's part left the dialog open, it is rejected here; otherwise the command
        // below would not return and the test would hang.
        if (dialog != nullptr && dialog->isVisible())
            dialog->reject();
    });
    App()->OnShowAnimProperties();
    // Shows that the timer's part ran before the command returned. It is set without a dialog too,
    // so the tests check the dialog's effects themselves.
    EXPECT_TRUE(done);
}

void RetypeIn(QDialog* dialog, const char* name, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    // Emptied first, so that the validator judges the new digits alone and not together with the
    // old ones.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

TEST_F(WindowAnimationSettings, AcceptedValuesReachTheProjectAsOneCommand)
{
    FakeProject project;
    project.Install();
    QStringList shown;
    // The shown texts are collected before anything is retyped, to prove that the project's 12,
    // 640 and 480 reached the dialog.
    RunWithDialog([&](QDialog* dialog) {
        for (const char* name : {"m_frameRateEdit", "m_cameraWidthEdit", "m_cameraHeightEdit"})
            shown << dialog->findChild<QLineEdit*>(name)->text();
        RetypeIn(dialog, "m_frameRateEdit", "25");
        RetypeIn(dialog, "m_cameraWidthEdit", "720");
        RetypeIn(dialog, "m_cameraHeightEdit", "540");
        QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton(), Qt::LeftButton);
    });
    EXPECT_EQ(shown, (QStringList{"12", "640", "480"}));
    // One list entry for three edited fields: the project gets a single change, not one for each
    // field.
    EXPECT_EQ(project.changes, QStringList{"25 720 540 Change Animation Properties"});
}

TEST_F(WindowAnimationSettings, SetAsDefaultThenCancelKeepsTheNewDefaultsAndLeavesTheProject)
{
    FakeProject project;
    project.Install();
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    // The shared preferences outlast this test, so the old values are kept and put back at the
    // end.
    const unsigned int oldRate = prefs->GetAnimFrameRate();
    const int oldWidth = prefs->m_cameraWidth, oldHeight = prefs->m_cameraHeight;
    RunWithDialog([&](QDialog* dialog) {
        RetypeIn(dialog, "m_frameRateEdit", "30");
        RetypeIn(dialog, "m_cameraWidthEdit", "1024");
        RetypeIn(dialog, "m_cameraHeightEdit", "576");
        // Takes effect at the click. The Cancel that follows drops the change to the project but
        // not these new defaults.
        QTest::mouseClick(dialog->findChild<QPushButton*>("m_setAsDefaultButton"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getCancelButton(),
                          Qt::LeftButton);
    });
    EXPECT_TRUE(project.changes.isEmpty());
    EXPECT_EQ(prefs->GetAnimFrameRate(), 30u);
    EXPECT_EQ(prefs->m_cameraWidth, 1024);
    EXPECT_EQ(prefs->m_cameraHeight, 576);
    EXPECT_EQ(project.rate, 12);
    prefs->SetAnimFrameRate(oldRate);
    prefs->m_cameraWidth = oldWidth;
    prefs->m_cameraHeight = oldHeight;
}

TEST_F(WindowAnimationSettings, WithoutAProjectTheShellsOwnSettingsEditWhatNewProjectsStartWith)
{
    // The kind the shell installs itself, as the program has it.
    VZS_ComponentFactory::Instance().projectSettings.reset();
    // The settings were emptied just before, so the check that follows proves that this call
    // filled them.
    VZS_ComponentFactory::Instance().InstallShellDefaults();
    ASSERT_TRUE(VZS_ComponentFactory::Instance().projectSettings.has_value());
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const unsigned int oldRate = prefs->GetAnimFrameRate();
    const int oldWidth = prefs->m_cameraWidth, oldHeight = prefs->m_cameraHeight;
    // Chosen to differ from the fake project's 12, 640 and 480, so the dialog can show these
    // numbers only if it reads the preferences.
    prefs->SetAnimFrameRate(24);
    prefs->m_cameraWidth = 800;
    prefs->m_cameraHeight = 600;
    GUT_CmdUI record;
    App()->OnUpdateShowAnimProperties(&record);
    EXPECT_TRUE(record.IsEnabled()) << "the command is there without a project";
    QStringList shown;
    RunWithDialog([&](QDialog* dialog) {
        for (const char* name : {"m_frameRateEdit", "m_cameraWidthEdit", "m_cameraHeightEdit"})
            shown << dialog->findChild<QLineEdit*>(name)->text();
        RetypeIn(dialog, "m_frameRateEdit", "30");
        RetypeIn(dialog, "m_cameraWidthEdit", "1280");
        RetypeIn(dialog, "m_cameraHeightEdit", "720");
        QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton(), Qt::LeftButton);
    });
    EXPECT_EQ(shown, (QStringList{"24", "800", "600"}));
    EXPECT_EQ(prefs->GetAnimFrameRate(), 30u);
    EXPECT_EQ(prefs->m_cameraWidth, 1280);
    EXPECT_EQ(prefs->m_cameraHeight, 720);
    prefs->SetAnimFrameRate(oldRate);
    prefs->m_cameraWidth = oldWidth;
    prefs->m_cameraHeight = oldHeight;
}

TEST_F(WindowAnimationSettings, WithoutAProjectNothingOpens)
{
    VZS_ComponentFactory::ProjectSettings none;
    // Returning false is how the callback says that there is no project, whatever the three
    // numbers hold.
    none.animationProperties = [](int&, int&, int&) { return false; };
    VZS_ComponentFactory::Instance().projectSettings = none;
    bool sawDialog = false;
    QTimer::singleShot(0, [&] { sawDialog = QApplication::activeModalWidget() != nullptr; });
    App()->OnShowAnimProperties();
    // With no dialog there is no event loop inside the command, so the timer gets its turn here,
    // while the flag it writes to still exists.
    QTest::qWait(20);
    EXPECT_FALSE(sawDialog);
}

} // namespace
