// Opening and creating a project, as the user waits for them: seconds from
// launching vzstudio with a project on its command line until its main
// window is mapped, titled with the project, its set-up done and the first
// frame's art (a thick black square) on screen. Beside it, in the same run,
// the same open of a 12-drawing project: the floor every open pays
// (process, libraries, toolkit, workspace), so the 1,000-drawing open's
// share of its own is the difference. New-project creation is the program
// started on a new project (start-up behaviour 4), its set-up span
// ("document new 1" to "document done") reported as document_ms, as it is
// for the opens. Run it on a display with a window manager, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" sh tests/support/run_with_wm.sh build/bench/bin/bench_openproject
#include "support/projects/DrawingsProject.h"

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Titled(Display* display, Window window, const std::string& title)
{
    static const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool match = false;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        match = std::string(reinterpret_cast<char*>(data), count) == title;
        XFree(data);
    }
    return match;
}

// The mapped window titled so (a frame's child included), or 0.
Window FindMapped(Display* display, Window parent, const std::string& title, int depth)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (Titled(display, children[i], title))
            found = children[i];
        else if (depth > 0)
            found = FindMapped(display, children[i], title, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

// The drawings' square on screen: a black run no text or icon has.
bool ArtShown(Display* display, Window window)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return false;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool shown = false;
    for (int y = 0; y < a.height && !shown; ++y) {
        int run = 0;
        for (int x = 0; x < a.width && !shown; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const bool black = ((p >> 16) & 0xff) < 24 && ((p >> 8) & 0xff) < 24 && (p & 0xff) < 24;
            run = black ? run + 1 : 0;
            shown = run >= 120;
        }
    }
    XDestroyImage(image);
    return shown;
}

struct Launch {
    double seconds = -1;
    double documentMs = -1;
};

long long SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Launches vzstudio (args) in a fresh configuration and waits until the
// window titled title is mapped, the set-up is done and, with art, the art
// shows.
Launch Run(const QStringList& args, const std::string& title, bool art, bool seedNewProject)
{
    Launch result;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("VZ_PREFERENCES", home.path() + "/prefs");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LOGGING_RULES", "vz.startup.timing.info=true");
    env.insert("QT_MESSAGE_PATTERN", "%{message}");
    if (seedNewProject) {
        const std::string prefs = (home.path() + "/prefs").toStdString();
        UserSettings::SetStoreFolders(prefs, prefs + "/machine");
        PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 4);
        UserSettings::SetStoreFolders("", "");
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return result;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    const long long launched = SteadyNs();
    process.start(QCoreApplication::applicationDirPath() + "/vzstudio", args);
    QByteArray out;
    long long documentStart = -1, documentDone = -1;
    double mapped = -1, drawn = art ? -1 : 0;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1);
        out += process.readAll();
        for (qsizetype end = out.indexOf('\n'); end >= 0; end = out.indexOf('\n')) {
            const std::string line = out.left(end).toStdString();
            out.remove(0, end + 1);
            if (line.rfind("startup ", 0) != 0)
                continue;
            const size_t space = line.find(' ', 8);
            if (space == std::string::npos)
                continue;
            const long long at = std::stoll(line.substr(8, space - 8));
            const std::string what = line.substr(space + 1);
            if (what == "document new 1 recent list" && documentStart < 0)
                documentStart = at;
            if (what == "document done")
                documentDone = at;
        }
        const Window window = FindMapped(display, DefaultRootWindow(display), title, 2);
        if (window && mapped < 0)
            mapped = clock.nsecsElapsed() / 1e6;
        if (window && drawn < 0 && ArtShown(display, window))
            drawn = clock.nsecsElapsed() / 1e6;
        if (mapped >= 0 && drawn >= 0 && documentDone >= 0) {
            result.seconds = std::max({mapped, drawn, (documentDone - launched) / 1e6}) / 1000;
            if (documentStart >= 0)
                result.documentMs = (documentDone - documentStart) / 1e6;
            break;
        }
    }
    XCloseDisplay(display);
    process.kill();
    process.waitForFinished(5000);
    return result;
}

struct Projects {
    Projects()
    {
        thousand = dir.path().toStdString() + "/Thousand.vzpd";
        twelve = dir.path().toStdString() + "/Twelve.vzpd";
        ok = vz_test::MakeDrawingsProject(thousand, 1000) && vz_test::MakeDrawingsProject(twelve, 12);
    }
    QTemporaryDir dir;
    std::string thousand, twelve;
    bool ok = false;
};

Projects& TheProjects()
{
    static Projects projects;
    return projects;
}

void Time(benchmark::State& state, const QStringList& args, const std::string& title, bool art, bool seed)
{
    std::vector<double> document;
    for (auto _ : state) {
        const Launch launch = Run(args, title, art, seed);
        if (launch.seconds < 0) {
            state.SkipWithError("the window never showed the project");
            return;
        }
        state.SetIterationTime(launch.seconds);
        document.push_back(launch.documentMs);
    }
    std::sort(document.begin(), document.end());
    state.counters["document_ms"] = document.empty() ? 0 : document[document.size() / 2];
}

void BM_OpenThousandDrawings(benchmark::State& state)
{
    Time(state, {QString::fromStdString(TheProjects().thousand)}, "Vorl Zask Studio 5.0 - Thousand", true, false);
}
BENCHMARK(BM_OpenThousandDrawings)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_OpenTwelveDrawings(benchmark::State& state)
{
    Time(state, {QString::fromStdString(TheProjects().twelve)}, "Vorl Zask Studio 5.0 - Twelve", true, false);
}
BENCHMARK(BM_OpenTwelveDrawings)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_NewProject(benchmark::State& state)
{
    Time(state, {}, "Vorl Zask Studio 5.0 - Untitled", false, true);
}
BENCHMARK(BM_NewProject)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    UT_ConsoleMessageHandler console;
    UT_MsgHandlerSetter setter(&console);
    if (!TheProjects().ok) {
        std::fprintf(stderr, "the projects could not be written\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
