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
#include "core/settings/PR_Preferences.h"
#include "core/strings/UT_String.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/skins/UI_StyleSheet.h"
#include "gui/skins/UI_StyleSheetEditor.h"
#include "gui/style/UI_VorlZaskStyle.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <list>
#include <memory>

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

        // The command registry, reachable by menus, toolbars and forms; the
        // user's shortcuts are written back when the program ends.
        UI_Accelerators accelerators;
        UI_Accelerators::SetInstance(&accelerators);
        struct SaveShortcuts {
            UI_Accelerators& registry;
            ~SaveShortcuts()
            {
                registry.SaveSettings();
                UI_Accelerators::SetInstance(nullptr);
            }
        } saveShortcuts{accelerators};

        // The style sheet the user chose, else the default one, else the first found.
        std::list<UI_StyleSheet> sheets;
        UI_StyleSheetEditor::GetStyleSheetList(sheets);
        const UT_String chosen = PR_Preferences::LoadUserPref(UT_String("StyleSheet"), UT_String("Path"), UT_String());
        const UI_StyleSheet* sheet = nullptr;
        for (const UI_StyleSheet& s : sheets)
            if (s.path(true) == chosen)
                sheet = &s;
        for (const UI_StyleSheet& s : sheets)
            if (sheet == nullptr && s.name() == "Default")
                sheet = &s;
        if (sheet == nullptr && !sheets.empty())
            sheet = &sheets.front();
        if (sheet != nullptr)
            sheet->applyOn(&app);

        // The editor is always made; "vzstudio style" shows it.
        std::unique_ptr<UI_StyleSheetEditor> styleEditor;
        try {
            styleEditor = std::make_unique<UI_StyleSheetEditor>(nullptr);
        } catch (const std::exception&) {
            // Reported through the message gateway; the program goes on without it.
        }
        if (styleEditor && argc > 1 && std::string(argv[1]) == "style") {
            styleEditor->Show();
            QDialog* dialog = styleEditor->GetDialog();
            QObject::connect(dialog, &QDialog::finished, &app, &QCoreApplication::quit);
            if (auto* close = dialog->findChild<QPushButton*>("_btnClose"))
                QObject::connect(close, &QPushButton::clicked, &app, &QCoreApplication::quit);
            return app.exec();
        }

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
