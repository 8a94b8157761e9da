/*
 * Builds the application object that the shell tests run in, runs its start-up once, and supplies
 * the logging doubles. The test entry point registers the configuration objects and the localizer,
 * then creates the application. Later googletest calls the environment's SetUp, which installs a
 * ComponentLog, runs ManageStartup and copies the calls and the console text into one record that
 * tests read through Startup().
 */
#include "app/shell/AppTestSupport.h"

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/shell/TUI_Localizer.h"
#include "core/settings/UT_ConfigStrings.h"
#include "gui/kit/DUV_Localizer.h"
#include "support/LogCapture.h"

#include <QTest>
#include <QWidget>

QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    // Registered before the application is constructed, so whatever its constructor looks up is
    // already there.
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    DUV_Localizer::Register(new TUI_Localizer);
    auto* app = new VZSApplication(argc, argv);
    QCoreApplication::setOrganizationName("Vorl Zask Animation");
    QCoreApplication::setApplicationName("Vorl Zask Studio 5.0");
    return app;
}

VZSApplication* App()
{
    // The cast is unchecked. It relies on the instance being the VZSApplication that
    // VzMakeTestApplication creates, so that function has to run first.
    return static_cast<VZSApplication*>(MainApplication::Instance());
}

namespace {

StartupRecord g_startup;

class StartupEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ComponentLog log;
        log.InstallAll();
        LogCapture console(QStringLiteral("vz.startup.debug=true"));
        App()->ManageStartup();
        // Stopped before the wait below, so the recorded console text covers ManageStartup alone,
        // while the calls are copied after the wait and include the start action.
        console.Stop();
        g_startup.console = console.Text();
        // The start action runs on the event loop's first turn.
        QTest::qWait(50);
        g_startup.calls = log.calls;
        // The installed members point at the local log, so they are removed before it goes out of
        // scope.
        VZS_ComponentFactory::Instance().Reset();
    }
};

// Registered during static initialisation, ahead of RUN_ALL_TESTS; googletest takes ownership and
// deletes the environment.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new StartupEnvironment);

} // namespace

const StartupRecord& Startup()
{
    return g_startup;
}

// The lambdas capture this and read documentOpen, canCloseAnswer, startPage and grabsKeyboard when
// called, so a test may change these after installing.
void ComponentLog::InstallAll()
{
    VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    f.mediaCheck = VZS_ComponentFactory::MediaCheck{
        [this] { calls << "media initialise"; return 0; }, [this] { calls << "media installed"; return true; },
        [] { return QStringLiteral("nothing"); }};
    f.sharedGLContext = VZS_ComponentFactory::SharedGLContext{[this] { calls << "gl create"; return true; },
                                                              [this] { calls << "gl destroy"; }};
    f.canvasWindows = VZS_ComponentFactory::CanvasWindows{
        [this](bool gl) { calls << (gl ? "canvas OpenGL" : "canvas raster"); }};
    f.webMessages = VZS_ComponentFactory::WebMessages{
        [this](const WM_AppContext* context, bool fetch) {
            // A null context is logged as "none" and fetch as a digit: no context with fetch true
            // gives "web init none 1".
            calls << QStringLiteral("web init %1 %2").arg(context ? context->getWebAppID() : "none").arg(fetch);
        },
        [this] { calls << "web close"; },
        [this](int context) { calls << QStringLiteral("web supports %1").arg(context); return context == 2; },
        [this](int context, QWidget*) { calls << QStringLiteral("web dialog %1").arg(context); }};
    f.colourPicker = VZS_ComponentFactory::ColourPicker{[this] { calls << "picker hide"; },
                                                        [this] { calls << "picker destroy"; }};
    f.guiPreferences = VZS_ComponentFactory::GuiPreferences{[this] { calls << "gui prefs load"; },
                                                            [this] { calls << "gui prefs store"; }};
    f.workingDocument = VZS_ComponentFactory::WorkingDocument{
        [this] { return documentOpen; },
        [this](bool quitting) {
            calls << QStringLiteral("can close %1").arg(quitting);
            return canCloseAnswer != 0;
        },
        [this] {
            calls << "document destroyed";
            // From here on the first member reports no open document.
            documentOpen = false;
        }};
    f.documentCommands = VZS_ComponentFactory::DocumentCommands{
        [this](const QString& slot, const QString& handed) {
            calls << (handed.isEmpty() ? "run " + slot : "run " + slot + " " + handed);
        },
        [this] { return startPage; }};
    f.recentFiles = VZS_ComponentFactory::RecentFiles{[this] { calls << "recent write"; }};
    f.toolManagers = VZS_ComponentFactory::ToolManagers{[this] { return grabsKeyboard; }};
    f.layoutManager = VZS_ComponentFactory::LayoutManager{
        [this](bool modal) { calls << QStringLiteral("modal mode %1").arg(modal); },
        [this](bool on) { calls << QStringLiteral("full screen %1").arg(on); },
        [this] { calls << "save main window state"; }, [] { return true; }};
    f.panels = VZS_ComponentFactory::Panels{[this] { calls << "panels destroyed"; }};
}
