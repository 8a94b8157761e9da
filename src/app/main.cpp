// Program entry of Vorl Zask Studio: the message handler, the product
// configurations and the localizer, then the application object, its
// identity and style, the start-up sequence and the event loop.

#include "core/platform/PL_GraphicsDriver.h"
#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "canvas/opengl/VS_GLHost.h"
#include "core/settings/UT_ConfigStrings.h"
#include "exposuresheet/window/DS_ExposureSheetComponent.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"
#include "acquisition/UT_TWAINSession.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/style/UI_VorlZaskStyle.h"
#include "vector/text/FontManager.h"
#include "webmessages/WM_Install.h"

#include <QByteArray>
#include <QSurfaceFormat>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

int main(int argc, char** argv)
{
    // Global positions of windows need X11; on Wayland the program runs
    // through XWayland unless a platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Every OpenGL canvas shares textures and display lists with the others,
    // through the global context the application object makes with the
    // default format: the canvases' profile and buffers from the start (a
    // default changed later may keep contexts from sharing). That context
    // is made when the first canvas asks it, not by the application object:
    // a start page or a QPainter canvas then never brings the driver up.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(VS_GLHost::Format());
    VS_GLHost::DeferGlobalShareContext();
    // The text panel lists every system font at start-up: opening each one
    // takes a while, done beside the rest of the set-up.
    FontManager::ScanInBackground();
    struct FinishFontScan {
        ~FinishFontScan() { FontManager::FinishScan(); }
    } finishFontScan;

    auto handler = std::make_unique<GUT_MessageHandler>();
    UT_MsgHandlerSetter messages(handler.get());
    int result = -1;
    try {
        // Configurations first, core before GUI before strings: everything
        // after them reads its product values from the registries.
        UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
        UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
        UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
        DUV_Localizer::Register(new TUI_Localizer);
        // What projects ask of cameras, pages, bitmaps and pen styles; in
        // place before the first project exists.
        VZSProjectServices::Install();
        VZS_ComponentFactory::Instance().InstallShellDefaults();
        DS_InstallExposureSheet();
        // The scanner session behind the exposure sheet's acquisition.
        AQ_InstallScanner();
        // The function-curve editor window.
        SUI_FunctionEditorWnd::Install();
        // The web messages at the start page and at quit.
        WM_InstallWebMessages();

        VZSApplication app(argc, argv);
        // However the run ends (a start-up failure throws), before the
        // application object closes the display.
        struct KeepDriver {
            ~KeepDriver() { PL_KeepGraphicsDriverLoaded(); }
        } keepDriver;
        QCoreApplication::setOrganizationName("Vorl Zask Animation");
        QCoreApplication::setOrganizationDomain("vorlzask.example");
        QCoreApplication::setApplicationName(
            UT_Config<UT_ConfigCore>::GetInstance()->BuildProductNameTextForDisplay().ToQString());
        // The application owns the style.
        QApplication::setStyle(new UI_VorlZaskStyle);

        app.ManageStartup();
        result = app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = -1;
    } catch (...) {
        result = -1;
    }
    return result;
}
