// The start page on the application's own roads, in a real window: Create
// makes the new project with the values typed on the page and takes the page
// away; a recent project chosen on the page opens through the handed-over
// path; a file that is no project is refused with one message.
#include "app/document/DocumentTestSupport.h"
#include "app/shell/AppTestSupport.h"
#include "app/shell/MainMainWindow.h"
#include "app/startup/StartPageTestSupport.h"

#include "app/commands/VZS_RecentFileList.h"
#include "app/startup/SU_FileLabelWidget.h"
#include "app/startup/SU_FileListWidget.h"
#include "app/startup/SU_ProjectWizard.h"
#include "document/project/CAnimationSetObj.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each test runs the application's shared main window, recent list and working document, so the
// fixture puts all three back afterwards. The page itself is not opened in SetUp: a test first
// arranges what the page should show and then calls OpenPage.
class WindowStartPageRoad : public DocumentTest, public StartPageFiles {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
        VZSWorkingDocument::Install();
        VZS_ComponentFactory::DocumentSteps steps;
        steps.buildMenus = [] {};
        f.documentSteps = steps;
        WriteWebTutorials(0);
        // The recent list belongs to the application, not to one test. An entry left behind would
        // appear among the page's labels and could take the front place.
        VZS_RecentFileList::Application()->Clear();
        App()->MainWindow()->show();
    }
    void TearDown() override
    {
        App()->CloseStartPage(true);
        VZSWorkingDocument::Set(nullptr);
        VZS_RecentFileList::Application()->Clear();
        App()->MainWindow()->SetupTitle();
        DocumentTest::TearDown();
    }
    // Returns null when the welcome screen is absent or of another type, so callers assert on the
    // result before using it.
    SU_ProjectWizard* OpenPage()
    {
        App()->OnOpenProjectWizard();
        auto* page = qobject_cast<SU_ProjectWizard*>(App()->WelcomeScreen());
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        if (page != nullptr)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(page->window()));
        return page;
    }
};

TEST_F(WindowStartPageRoad, CreateMakesTheProjectTypedOnThePage)
{
    SU_ProjectWizard* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // The widget is remembered before the click, because the checks at the end ask this same
    // object whether it was hidden and lost its parent.
    QWidget* shown = App()->StartPage();
    ASSERT_NE(shown, nullptr);
    for (const auto& [field, text] : {std::pair{"m_projectName", "Intro"}, std::pair{"m_frameRate", "30"},
                                      std::pair{"m_width", "1024"}, std::pair{"m_height", "576"}}) {
        auto* edit = page->findChild<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr);
        // Selecting all and pressing Backspace empties the field first. Without that, typing 1024
        // would add to whatever width the page already offered.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    auto* create = page->findChild<QPushButton*>("m_btnCreate");
    ASSERT_NE(create, nullptr);
    VZ_WAIT_TRUE(create->isEnabled());
    QTest::mouseClick(create, Qt::LeftButton);
    // The project may appear only after the click has returned, so the test waits for the document
    // before dereferencing it.
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    const CAnimationSetObj* project = VZSWorkingDocument::Get()->GetAnimationSet();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Get_AnimationSet_Name(), UT_String("Intro"));
    EXPECT_EQ(project->GetFrameRate(), 30);
    EXPECT_EQ(project->GetCameraWidth(), 1024);
    EXPECT_EQ(project->GetCameraHeight(), 576);
    EXPECT_EQ(App()->MainWindow()->windowTitle(), "Vorl Zask Studio 5.0 - Intro");
    // The page went: hidden and out of the main window.
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(shown->parentWidget(), nullptr);
}

TEST_F(WindowStartPageRoad, ARecentProjectChosenOnThePageOpens)
{
    // Only the file spec leaves the inner block. The local handle to the saved project is gone by
    // the time the page opens it from disk.
    PL_FileSpec main;
    {
        auto doc = SavedProject(dir.file("Walk"));
        main = doc->MainFile();
    }
    // Added before OpenPage so that the page lists it; SetUp emptied the list, so the front label
    // must be this project.
    VZS_RecentFileList::Application()->Add(main);
    SU_ProjectWizard* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->RecentList()->Labels().empty());
    SU_FileLabelWidget* walk = page->RecentList()->Labels().front();
    EXPECT_EQ(walk->ShownText(), "Walk");
    QTest::mouseClick(walk, Qt::LeftButton);
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    EXPECT_EQ(VZSWorkingDocument::Get()->MainFile().GetFilePath(), main.GetFilePath());
    EXPECT_TRUE(messages.records.empty());
    EXPECT_EQ(App()->MainWindow()->windowTitle(), "Vorl Zask Studio 5.0 - Walk");
}

TEST_F(WindowStartPageRoad, AFileThatIsNoProjectIsRefused)
{
    SU_ProjectWizard* page = OpenPage();
    ASSERT_NE(page, nullptr);
    const SU_Tutorial notes(UT_String("notes"), UT_String(QString::fromStdString(dir.file("notes.txt"))), UT_String(),
                            UT_String(), QPixmap());
    EXPECT_FALSE(App()->OnOpenProjectFile(notes));
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.ToQString(), "File not compatible.");
    // The refusal is already known from the return value. The short wait gives a late, queued open
    // time to show itself before the test checks that no document came.
    QTest::qWait(50);
    EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
    EXPECT_TRUE(App()->StartPage()->isVisible());
}

} // namespace
