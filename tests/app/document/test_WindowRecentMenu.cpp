// The main window's File > Open Recent on a display: a saved project is
// listed by its name in the opened submenu, and clicking it opens the project
// as the working document and names it in the window title.
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/DocumentTestSupport.h"
#include "app/menus/MenuTestSupport.h"
#include "app/shell/AppTestSupport.h"
#include "gui/commands/GUT_Action.h"
#include "app/shell/MainMainWindow.h"

#include "document/project/CAnimationSetObj.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// Drives the File menu of the application's main window against projects saved on disk. The first
// test follows a main file from the recent list through a click in the submenu to the working
// document and the title. The second goes from the close action through a recorded question to the
// slot that brings up the start page. The working document and the window are reached through
// global accessors, so TearDown empties the one and rebuilds the title of the other before the
// base fixture goes down.
class WindowRecentMenu : public DocumentTest {
protected:
    void TearDown() override
    {
        VZSWorkingDocument::Set(nullptr);
        App()->MainWindow()->SetupTitle();
        DocumentTest::TearDown();
    }
};

TEST_F(WindowRecentMenu, ASavedProjectReopensFromTheOpenedSubmenu)
{
    // The spec is copied out of the block because the saving document dies with it; the click
    // further down has to load the project from disk.
    PL_FileSpec main;
    {
        auto doc = SavedProject(dir.file("Walk"));
        main = doc->MainFile();
        doc->saveAsChoices.clear();
    }
    VZS_RecentFileList::Application()->Add(main);

    MainMainWindow* window = App()->MainWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    QMenu* recent = OpenSub(OpenTop("&File"), "Open &Recent");
    ASSERT_NE(recent, nullptr);
    const QList<QAction*> items = recent->actions();
    // Also guards at(0) and last() below, which may not be called on an empty list.
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.at(0)->text(), "Walk");
    EXPECT_EQ(items.last()->text(), "&Clear Menu");
    EXPECT_TRUE(items.last()->isEnabled());

    // actionGeometry is in the submenu's own coordinates, so the click goes to the submenu widget
    // and through its mouse handling, not straight to the action.
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(items.at(0)).center());
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    EXPECT_EQ(VZSWorkingDocument::Get()->MainFile(), main);
    VZ_WAIT_EQ(window->windowTitle().toStdString(), std::string("Vorl Zask Studio 5.0 - Walk"));
    EXPECT_EQ(VZS_RecentFileList::Application()->GetFileSpec(0), main);
}

TEST_F(WindowRecentMenu, CloseAsksOnlyAboutUnsavedChanges)
{
    VZSWorkingDocument::Install();
    QStringList started;
    VZS_ComponentFactory::DocumentCommands commands;
    // Writes down the slot's name instead of running it, so no start page dialog opens in the
    // test.
    commands.run = [&started](const QString& slot, const QString&) { started << slot; };
    VZS_ComponentFactory::Instance().documentCommands = commands;
    MainMainWindow* window = App()->MainWindow();
    QMenu* file = TopMenu("&File");
    GUT_Action* closeCommand = App()->Accelerators().GetAction("OnFileClose");
    ASSERT_TRUE(file && closeCommand);
    QAction* close = closeCommand->GetQAction();
    // The command's action must be the very one in the menu, since the enabled state is refreshed
    // through the menu and the trigger goes to the action.
    ASSERT_TRUE(file->actions().contains(close));

    // A changed project: the question, answered Cancel, keeps it open.
    auto changed = SavedProject(dir.file("Changed"));
    Change(*changed);
    VZSWorkingDocument::Set(changed.release());
    // The menu is never opened here, so its refresh signal is sent by hand.
    emit file->aboutToShow();
    ASSERT_TRUE(close->isEnabled());
    messages.saveAnswers = {0};
    close->trigger();
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].kind, UT_RecordingMessageHandler::Kind::AskSaveChange);
    EXPECT_FALSE(messages.records[0].quitting);
    EXPECT_NE(VZSWorkingDocument::Get(), nullptr);
    // Gives a queued start command its chance to run, so that the empty list proves none was
    // posted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(started.isEmpty());
    VZSWorkingDocument::Set(nullptr);

    // An unchanged one closes without a word; the start page follows.
    VZSWorkingDocument::Set(SavedProject(dir.file("Clean")).release());
    window->SetupTitle();
    EXPECT_EQ(window->windowTitle(), "Vorl Zask Studio 5.0 - Clean");
    // Drops the question recorded for the first project; the check after the close then speaks of
    // this project alone.
    messages.records.clear();
    close->trigger();
    EXPECT_TRUE(messages.records.empty());
    EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
    EXPECT_EQ(window->windowTitle(), "Vorl Zask Studio 5.0");
    VZ_WAIT_EQ(started, QStringList{"OnOpenProjectWizard()"});
    emit file->aboutToShow();
    EXPECT_FALSE(close->isEnabled());
}

} // namespace
