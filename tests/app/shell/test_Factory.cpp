// The component factory's kinds and the shell's own defaults, the follow-up
// of changed preferences, and the GUI thread's record.
#include "app/shell/AppTestSupport.h"

#include "app/shell/BAPP_Application.h"
#include "core/settings/PR_Preferences.h"

#include <thread>

namespace {

// The tests check how the application copes with component kinds that are empty, filled with the
// shell's defaults or filled by a recorder. The first relies on the fixture handing over an empty
// factory; the others install what they need and then call the factory or the application. The
// last test stands apart and asks for the GUI thread's record from several threads.
class Factory : public ShellTest {};

TEST_F(Factory, ResetLeavesEveryKindEmptyAndTheShellSkipsThem)
{
    VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    EXPECT_FALSE(f.mediaCheck || f.sharedGLContext || f.canvasWindows || f.webMessages || f.colourPicker ||
                 f.guiPreferences || f.workingDocument || f.documentCommands || f.recentFiles || f.toolManagers ||
                 f.layoutManager || f.templateLibrary || f.onionSkin || f.panels);
    // With nothing installed: no document to close, nothing to ask.
    EXPECT_TRUE(App()->CloseWorkingDoc(true));
    // The folder differs from the current one, so this call reaches the point where a template
    // library and an onion skin would be told, and has to pass over both.
    App()->OnPreferencesChanged("/somewhere/else");
    App()->RefreshAllEditorsDelayed();
    EXPECT_FALSE(App()->GetPreventShortcuts());
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(Factory, TheShellsDefaultsFillOnlyEmptyKinds)
{
    VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    f.InstallShellDefaults();
    ASSERT_TRUE(f.mediaCheck && f.sharedGLContext);
    EXPECT_EQ(f.mediaCheck->initialise(), 0);
    EXPECT_TRUE(f.mediaCheck->installedCheck()) << "the image-format plug-ins are installed here";
    EXPECT_TRUE(f.mediaCheck->missing().contains("qt6-image-formats-plugins"));

    log.InstallAll();
    // The second call finds the recorder's components in place and must not replace them:
    // missing() still gives the recorder's "nothing", and create() below lands in the log.
    f.InstallShellDefaults();
    EXPECT_EQ(f.mediaCheck->missing(), "nothing") << "an installed check is kept";
    f.sharedGLContext->create();
    EXPECT_EQ(log.calls, QStringList{"gl create"});
}

TEST_F(Factory, AChangedGlobalTemplateFolderKeepsThePreviousLibraryOutOfTheStoredList)
{
    log.InstallAll();
    QStringList kept;
    int onionUpdates = 0;
    VZS_ComponentFactory::Instance().templateLibrary =
        VZS_ComponentFactory::TemplateLibrary{[&](const QString& previous) { kept << previous; }};
    VZS_ComponentFactory::Instance().onionSkin = VZS_ComponentFactory::OnionSkin{[&] { ++onionUpdates; }};
    const QString current = PR_Preferences::GetInstance()->m_globalTemplatePath.GetFilePath().ToQString();

    App()->OnPreferencesChanged(current);
    EXPECT_TRUE(kept.isEmpty()) << "unchanged folder";
    // Folders are compared as paths, not as text: a trailing slash is no change. Only the third
    // call names another folder, and then the previous one is handed on.
    App()->OnPreferencesChanged(current + "/");
    EXPECT_TRUE(kept.isEmpty()) << "the same folder written otherwise";
    App()->OnPreferencesChanged("/old/templates");
    EXPECT_EQ(kept, QStringList{"/old/templates"});
    EXPECT_EQ(onionUpdates, 3) << "the onion skin follows in every case";
}

TEST(GuiThread, IsKnownOnlyOnTheRecordedThread)
{
    // Starts as the wrong answer, so the check fails if the thread does not write its result. The
    // join makes the write visible before it is read.
    bool elsewhereBefore = true;
    std::thread([&] { elsewhereBefore = BAPP_Application::isMainThread(); }).join();
    EXPECT_FALSE(elsewhereBefore);
    // Records the calling thread, so it has to run on the thread that is meant to count as the GUI
    // thread.
    BAPP_Application::setupMainThread();
    EXPECT_TRUE(BAPP_Application::isMainThread());
    bool elsewhere = true;
    std::thread([&] { elsewhere = BAPP_Application::isMainThread(); }).join();
    EXPECT_FALSE(elsewhere);
}

} // namespace
