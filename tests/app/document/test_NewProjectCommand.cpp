// The application's New Project command with the shell's own dialog: the
// values typed there make the new project, and a dialog that cannot be made
// stops the command with the open project untouched.
#include "app/document/DocumentTestSupport.h"
#include "app/shell/AppTestSupport.h"
#include "app/shell/MainMainWindow.h"
#include "app/startup/NewProjectTestSupport.h"

#include "document/project/CAnimationSetObj.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

class NewProjectCommand : public DocumentTest, public NewProjectFiles {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
        VZSWorkingDocument::Install();
        VZS_ComponentFactory::DocumentSteps steps;
        steps.buildMenus = [] {};
        f.documentSteps = steps;
        f.documentCommands = VZS_ComponentFactory::DocumentCommands{};
        // The shell's own dialog, as the program installs it.
        f.InstallShellDefaults();
        ASSERT_TRUE(f.newProjectDialog && f.newProjectDialog->run);
        UseShippedPresets();
    }
    void TearDown() override
    {
        VZSWorkingDocument::Set(nullptr);
        App()->MainWindow()->SetupTitle();
        DocumentTest::TearDown();
    }
    VZSDocument* OpenChangedProject()
    {
        auto doc = SavedProject(dir.file("Open"));
        Change(*doc, 30);
        VZSDocument* raw = doc.release();
        VZSWorkingDocument::Set(raw);
        App()->SetupMainWindowTitle();
        return raw;
    }
};

TEST_F(NewProjectCommand, ADialogFormThatCannotBeLoadedStopsTheCommand)
{
    VZSDocument* open = OpenChangedProject();
    QFile::remove(Res("forms/VZS_NewProjectDlg.ui"));
    App()->OnFileNewWizard();
    QTest::qWait(50);
    // The form's error, and not even the save question.
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("forms/VZS_NewProjectDlg.ui"), std::string::npos);
    EXPECT_EQ(VZSWorkingDocument::Get(), open);
    EXPECT_TRUE(open->IsDocumentDirty());
    EXPECT_EQ(open->GetAnimationSet()->GetFrameRate(), 30);
    EXPECT_EQ(App()->MainWindow()->windowTitle(), "Vorl Zask Studio 5.0 - Open*") << "the changed mark stays";
}

class WindowNewProjectCommand : public NewProjectCommand {};

TEST_F(WindowNewProjectCommand, TheValuesTypedMakeTheNewProject)
{
    VZSDocument* open = OpenChangedProject();
    messages.saveAnswers = {2};  // drop the open project's changes
    bool typed = false;
    // The command's own zero-delay step goes first and runs the dialog; the
    // user acts once it is the modal window.
    App()->OnFileNewWizard();
    QTimer::singleShot(0, [&] {
        const bool modal =
            QTest::qWaitFor([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
        ASSERT_TRUE(modal);
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failure below still closes the dialog, as Cancel.
        struct CloseLeftOpen {
            QDialog* d;
            ~CloseLeftOpen()
            {
                if (d->isVisible())
                    d->reject();
            }
        } guard{dialog};
        EXPECT_EQ(dialog->windowTitle(), "New Project");
        EXPECT_EQ(dialog->parentWidget(), static_cast<QWidget*>(App()->MainWindow()));
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        for (const auto& [field, text] : {std::pair{"m_frameRate", "25"}, std::pair{"m_projectName", "Intro"}}) {
            auto* edit = dialog->findChild<QLineEdit*>(field);
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
        }
        typed = true;
        QTest::keyClick(dialog->findChild<QLineEdit*>("m_projectName"), Qt::Key_Return);
    });
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr && VZSWorkingDocument::Get() != open);
    EXPECT_TRUE(typed);
    const CAnimationSetObj* project = VZSWorkingDocument::Get()->GetAnimationSet();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Get_AnimationSet_Name(), UT_String("Intro"));
    EXPECT_EQ(project->GetFrameRate(), 25);
    EXPECT_EQ(project->GetCameraWidth(), 800);
    EXPECT_EQ(project->GetCameraHeight(), 600);
    EXPECT_EQ(App()->MainWindow()->windowTitle(), "Vorl Zask Studio 5.0 - Intro");
    EXPECT_EQ(PR_Preferences::GetInstance()->m_lastUsedPresetName.ToQString(), "custom");
}

} // namespace
