// The user's preference file as a whole, read as the program reads it at
// start-up, then used: every preference loaded, the stored shortcuts given to
// their commands, the recent files listed, the workspace layouts and the main
// window's stored geometry (both stored forms) applied to a main window; a
// value written and read back. A file that is not a JSON object is kept aside
// under a new name with its bytes, never replaced.
//
// Input: the bytes of "Vorl Zask Studio.json".
#include "FuzzSupport.h"

#include "app/commands/VZS_RecentFileList.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_Action.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMainWindow>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

extern "C" QCoreApplication* VzFuzzMakeApplication(int& argc, char** argv) { return new QApplication(argc, argv); }

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "preferences: %s\n", what);
    std::abort();
}

struct Command {
    const char* id;
    QKeySequence keys;
};

// Commands with shortcuts, as the actions file registers them.
const std::vector<Command>& commands()
{
    static const std::vector<Command> list = {
        {"OnEditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"OnEditRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"OnFileSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"OnBrushTool", QKeySequence(Qt::ALT | Qt::Key_B)},
        {"OnPlay", QKeySequence(Qt::Key_Return)},
        {"OnNoShortcut", QKeySequence()},
    };
    return list;
}

struct Registry {
    Registry()
    {
        for (const Command& c : commands()) {
            actions.push_back(std::make_unique<GUT_Action>(QString(c.id), c.keys, nullptr, c.id));
            accelerators.Add(c.id, UI_Accelerators::Global, "Fuzz", c.id, actions.back().get());
        }
    }
    std::vector<std::unique_ptr<GUT_Action>> actions;
    UI_Accelerators accelerators;
};

// Each input's file gets its own folder and stamp, so the store never
// takes it for the file it read before.
std::string placeFile(const std::string& bytes)
{
    static long long serial = 0;
    const std::string user = vzfuzz::FreshFolder("prefs-user");
    const std::string machine = vzfuzz::FreshFolder("prefs-machine");
    UserSettings::SetStoreFolders(user, machine);
    const std::string path = user + "/" + UserSettings::StoreFileName();
    vzfuzz::WriteFile(path, bytes);
    ++serial;
    const struct timespec times[2] = {{serial, 0}, {serial, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
}

void useLayouts()
{
    QMainWindow main;
    main.resize(800, 600);
    TUI_LayoutManagerMacImpl manager;
    manager.Init(&main, UT_String(), TUI_Layout::kDocking);
    manager.RestoreMainWindowState();
    manager.TUI_LayoutManagerInterface::RestoreMainWindowState();
    manager.KeepMainWindowOnScreen();
    manager.SaveMainWindowState();
    manager.RestoreMainWindowState();
    TUI_LayoutManagerMacImpl floating;
    floating.Init(&main, UT_String(), TUI_Layout::kFloating);
    floating.RestoreMainWindowState();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const std::string path = placeFile(std::string());
    {
        // Every preference at its default, as a first run stores them.
        PR_Preferences prefs;
        prefs.LoadAllPreferences();
        prefs.StoreAllPreferences();
    }
    {
        Registry registry;
        registry.actions[0]->setAccel(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U));
        registry.actions.back()->setAccel(QKeySequence("Ctrl+K, Ctrl+D"));
        registry.accelerators.SaveSettings();
    }
    VZS_RecentFileList recent(UT_String("Recent Files List"), UT_String("File%d"), 10u, nullptr);
    const std::string project = vzfuzz::FreshFolder("prefs-project") + "/Untitled.vzp";
    vzfuzz::WriteFile(project, "project");
    recent.Add(PL_FileSpec(UT_String(project.c_str())));
    recent.WriteList();
    {
        QMainWindow main;
        main.setGeometry(100, 120, 640, 480);
        TUI_LayoutManagerMacImpl manager;
        manager.Init(&main, UT_String(), TUI_Layout::kDocking);
        manager.SaveMainWindowState();
    }
    std::vector<std::string> seeds = {vzfuzz::ReadFile(path)};
    {
        // The other stored form of the main window: Qt's own geometry record.
        QMainWindow main;
        main.setGeometry(50, 60, 700, 500);
        const QByteArray geometry = main.saveGeometry();
        PR_Preferences::StoreUserBinaryPref(UT_String("UserPosition/"), UT_String("mainWindowPos"),
                                            std::string(geometry.constData(), size_t(geometry.size())));
    }
    seeds.push_back(vzfuzz::ReadFile(path));
    seeds.push_back("{\"Animation\": {\"dict\": {\"FrameRate\": {\"int\": 0}}}, \"Shortcut\": 3}");
    seeds.push_back("{not json");
    seeds.push_back("[1, 2]");
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = placeFile(bytes);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray(bytes.data(), qsizetype(bytes.size())), &error);
    const bool readable = error.error == QJsonParseError::NoError && json.isObject();

    PR_Preferences prefs;
    prefs.LoadAllPreferences();
    PR_Preferences::GetInstance()->LoadAllPreferences();

    // A file that does not read is kept aside, whole, before anything writes.
    if (!readable && size != 0) {
        const std::string aside = path + ".damaged";
        if (!fs::exists(aside) || vzfuzz::ReadFile(aside) != bytes)
            fault("a damaged file was not kept aside with its bytes");
    }

    {
        Registry registry;
        registry.accelerators.LoadSettings();
        for (const auto& action : registry.actions) {
            const QKeySequence keys = action->accel();
            if (UI_Accelerators::FromStoredText(UI_Accelerators::ToStoredText(keys)) != keys)
                fault("a stored shortcut does not write and read back to itself");
        }
        registry.accelerators.SaveSettings();
        Registry again;
        again.accelerators.LoadSettings();
        for (size_t i = 0; i < registry.actions.size(); ++i)
            if (again.actions[i]->accel() != registry.actions[i]->accel())
                fault("shortcuts saved and loaded again differ");
    }

    VZS_RecentFileList recent(UT_String("Recent Files List"), UT_String("File%d"), 10u, nullptr);
    recent.ReadList();
    for (unsigned long i = 0; i < recent.GetSize(); ++i)
        recent.GetFileSpec(i);
    recent.WriteList();

    useLayouts();

    PR_Preferences::StoreUserPref(UT_String("Fuzz"), UT_String("value"), 42);
    if (PR_Preferences::LoadUserPref(UT_String("Fuzz"), UT_String("value"), 0) != 42)
        fault("a value written does not read back");
    prefs.StoreAllPreferences();
    return 0;
}
