// Program entry of Vorl Zask Studio.
//
// Start-up grows here in its fixed order as the subsystems land; today the
// program sets up the application identity, checks that its resources are
// in place, reports what it can do and exits.

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "core/platform/PL_Bundle.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/style/UI_VorlZaskStyle.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    try {
        // Configurations first, core before GUI before strings: everything
        // after them reads its product values from the registries.
        UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
        UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
        UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
        // What projects ask of cameras, pages, bitmaps and pen styles; in
        // place before the first project exists.
        VZSProjectServices::Install();
        // The one message handler for the rest of the run: message boxes,
        // or the console where no window can be shown (no display yet, or
        // the offscreen platform).
        static GUT_MessageHandler guiMessages;
        UT_MsgHandlerSetter messages(&guiMessages);

        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName("Vorl Zask Animation");
        QCoreApplication::setOrganizationDomain("vorlzask.example");
        QCoreApplication::setApplicationName("Vorl Zask Studio");
        // The application's look, before any window exists; the application
        // owns the style.
        QApplication::setStyle(new UI_VorlZaskStyle);
        // Commands follow the keyboard focus from the first window on.
        GUT_NullTarget::Init();

        const std::string resources = PL_Bundle::ResourceFolder();
        if (!std::filesystem::is_directory(resources))
            throw std::runtime_error("Resource folder not found: " + resources);

        std::printf("%s\n", UT_LoadString(UT_String("Vorl Zask Studio"), nullptr).utf8().c_str());
        std::printf("Resources: %s\n", resources.c_str());
        std::printf("The application window is not available yet; exiting.\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}
