// The program's own application object for the timeline's end-to-end tests:
// every library the program links (the timeline kind installed by the
// timeline library as it loads), the exposure sheet and the curve editor.

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/UT_ConfigStrings.h"
#include "exposuresheet/window/DS_ExposureSheetComponent.h"
#include "gui/kit/DUV_Localizer.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"

#include <QApplication>

QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    DUV_Localizer::Register(new TUI_Localizer);
    VZSProjectServices::Install();
    VZS_ComponentFactory::Instance().InstallShellDefaults();
    DS_InstallExposureSheet();
    SUI_FunctionEditorWnd::Install();
    auto* app = new VZSApplication(argc, argv);
    QCoreApplication::setOrganizationName("Vorl Zask Animation");
    QCoreApplication::setApplicationName("Vorl Zask Studio 5.0");
    return app;
}
