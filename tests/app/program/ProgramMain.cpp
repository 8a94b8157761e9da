// The program's own application object for the tests of the running
// program: every library the program links, installed in the order of the
// program's entry, its style, and the application's start-up run by each
// test's fixture.

#include "acquisition/UT_TWAINSession.h"
#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/UT_ConfigStrings.h"
#include "exposuresheet/window/DS_ExposureSheetComponent.h"
#include "gui/kit/DUV_Localizer.h"
#include "gui/style/UI_VorlZaskStyle.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"

#include <QApplication>

QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    DUV_Localizer::Register(new TUI_Localizer);
    VZSProjectServices::Install();
    VZS_ComponentFactory::Instance().InstallShellDefaults();
    DS_InstallExposureSheet();
    AQ_InstallScanner();
    SUI_FunctionEditorWnd::Install();
    auto* app = new VZSApplication(argc, argv);
    QCoreApplication::setOrganizationName("Vorl Zask Animation");
    QCoreApplication::setApplicationName("Vorl Zask Studio 5.0");
    QApplication::setStyle(new UI_VorlZaskStyle);
    return app;
}
