// Start-up: seconds from launching the program to its first mapped main
// window showing a new empty project (start-up behaviour 4, "new project",
// in a fresh configuration folder), beside a bare Qt main window launched the
// same way in the same run. Run it on a display with a window manager, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" sh tests/support/run_with_wm.sh build/bench/bin/bench_startup
// It ends with the medians, their ratio and where vzstudio's start-up time
// goes, read from the console lines the program prints at its steps. Last,
// the peak resident memory of a start-up (each program under /usr/bin/time
// -v) beside Pencil2D's on the same screen, and the ratio: once as high as it
// stood when the window showed, once when the program has been left alone
// for three seconds more. A program keeps working after its window maps (the
// first frames composed on an OpenGL window, for one), so only the second
// is the peak a start-up costs.
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// One viewable window (a frame's child included) titled exactly so.
bool IsTitled(Display* display, Window window, const std::string& title)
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
        const std::string name(reinterpret_cast<char*>(data), count);
        // "*x": any title ending in x (a peer whose title names its build).
        match = title.rfind('*', 0) == 0 ? name.size() >= title.size() - 1 &&
                                               name.compare(name.size() - (title.size() - 1), title.size() - 1,
                                                            title, 1, std::string::npos) == 0
                                         : name == title;
        XFree(data);
    }
    return match;
}

bool FindMapped(Display* display, Window parent, const std::string& title, int depth)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        found = IsTitled(display, children[i], title) || (depth > 0 && FindMapped(display, children[i], title, depth - 1));
    }
    if (children)
        XFree(children);
    return found;
}

struct Launch {
    double seconds = -1;
    // Under /usr/bin/time -v: the peak resident set it reported, in kB (to
    // the end of the settling time), and the peak the program had reached
    // when its window showed.
    long peakKb = -1;
    long shownPeakKb = -1;
    // And the processor time (user + system) it spent to the end of the
    // settling time, which a loaded machine changes less than the
    // wall-clock time.
    double cpuSeconds = -1;
    // Console lines with the milliseconds since launch they arrived at.
    std::vector<std::pair<std::string, double>> lines;
};

// The process ids /proc lists as children of pid.
std::vector<pid_t> ChildrenOf(qint64 pid)
{
    std::vector<pid_t> out;
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children").c_str(), "r");
    if (!f)
        return out;
    long child = 0;
    while (std::fscanf(f, "%ld", &child) == 1)
        out.push_back(pid_t(child));
    std::fclose(f);
    return out;
}

// The peak resident set (VmHWM) of a running process, in kB; -1 when gone.
long HighWaterMarkKb(pid_t pid)
{
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

// "Maximum resident set size (kbytes): N" of a report of /usr/bin/time -v,
// and its user and system seconds added into cpuSeconds.
long PeakOfTimeReport(const QString& file, double* cpuSeconds = nullptr)
{
    std::FILE* f = std::fopen(file.toLocal8Bit().constData(), "r");
    if (!f)
        return -1;
    char line[512];
    long kb = -1;
    double user = -1, system = -1;
    while (std::fgets(line, sizeof line, f)) {
        std::sscanf(line, " User time (seconds): %lf", &user);
        std::sscanf(line, " System time (seconds): %lf", &system);
        std::sscanf(line, " Maximum resident set size (kbytes): %ld", &kb);
    }
    std::fclose(f);
    if (cpuSeconds)
        *cpuSeconds = user >= 0 && system >= 0 ? user + system : -1;
    return kb;
}

// Launches program with a fresh configuration and waits for its titled
// window; the process is ended afterwards. With timed, the program runs
// under /usr/bin/time -v and is killed settleMs after it showed, so time
// reports its peak to then.
// With seedNewProject, the start-up behaviour startup is seeded (4: a new
// project; 0: the start page) and its set-up waited for; extra is added to
// the environment; a renderer other than 0 is seeded as the canvas back end
// (13: QPainter).
Launch Run(const QString& program, const std::string& title, bool seedNewProject, bool timed = false,
           int startup = 4, const QStringList& extra = {}, int renderer = 0, int settleMs = 0)
{
    Launch result;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("VZ_PREFERENCES", home.path() + "/prefs");
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The program's clock marks, as bare lines.
    env.insert("QT_LOGGING_RULES", "vz.startup.timing.info=true");
    env.insert("QT_MESSAGE_PATTERN", "%{message}");
    for (const QString& pair : extra)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    if (seedNewProject) {
        const std::string prefs = (home.path() + "/prefs").toStdString();
        UserSettings::SetStoreFolders(prefs, prefs + "/machine");
        PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), startup);
        if (renderer)
            PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), renderer);
        UserSettings::SetStoreFolders("", "");
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return result;
    // Windows come and go while the tree is walked: a vanished one is no error.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    const long long launched =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QString report = home.path() + "/time.txt";
    if (timed)
        process.start("/usr/bin/time", QStringList{"-v", "-o", report, program});
    else
        process.start(program, QStringList());
    QByteArray out, err;
    double mapped = -1, done = seedNewProject ? -1 : 0;
    // The program's marks: "startup <steady-clock ns> <what>", written as
    // each step starts; other lines get the time they arrived.
    auto take = [&result, &clock, &done, launched](QByteArray& pending) {
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            std::string line = pending.left(end).toStdString();
            double ms = clock.nsecsElapsed() / 1e6;
            if (line.rfind("startup ", 0) == 0) {
                const size_t space = line.find(' ', 8);
                if (space != std::string::npos) {
                    ms = (std::stoll(line.substr(8, space - 8)) - launched) / 1e6;
                    line = line.substr(space + 1);
                }
            }
            result.lines.emplace_back(line, ms);
            if (line == "document done" || line == "start page done")
                done = ms;
            pending.remove(0, end + 1);
        }
    };
    // Shown: the titled window is mapped and the project's set-up has ended.
    while (clock.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1);
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        take(out);
        take(err);
        if (mapped < 0 && FindMapped(display, DefaultRootWindow(display), title, 2))
            mapped = clock.nsecsElapsed() / 1e6;
        if (mapped >= 0 && done >= 0) {
            result.seconds = std::max(mapped, done) / 1000;
            break;
        }
    }
    XCloseDisplay(display);
    if (timed) {
        const std::vector<pid_t> children = ChildrenOf(process.processId());
        for (pid_t child : children)
            result.shownPeakKb = std::max(result.shownPeakKb, HighWaterMarkKb(child));
        // Left alone, its output drained so that it never blocks on a pipe.
        QElapsedTimer settling;
        settling.start();
        while (result.seconds >= 0 && settling.elapsed() < settleMs && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(10);
            process.readAllStandardOutput();
            process.readAllStandardError();
        }
        for (pid_t child : children)
            ::kill(child, SIGKILL);
        process.waitForFinished(5000);
        result.peakKb = PeakOfTimeReport(report, &result.cpuSeconds);
    }
    process.kill();
    process.waitForFinished(5000);
    return result;
}

std::vector<double> g_vz, g_peer;
std::vector<Launch> g_vzRuns;

QString Beside(const char* name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

void BM_StartupVzStudio(benchmark::State& state)
{
    for (auto _ : state) {
        Launch launch = Run(Beside("vzstudio"), "Vorl Zask Studio 5.0 - Untitled", true);
        if (launch.seconds < 0) {
            state.SkipWithError("no main window with a new project");
            return;
        }
        state.SetIterationTime(launch.seconds);
        g_vz.push_back(launch.seconds);
        g_vzRuns.push_back(std::move(launch));
    }
}
BENCHMARK(BM_StartupVzStudio)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

void BM_StartupBareQtMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const Launch launch = Run(Beside("bench_startup_peer"), "Bare Qt Main Window - Untitled", false);
        if (launch.seconds < 0) {
            state.SkipWithError("no peer window");
            return;
        }
        state.SetIterationTime(launch.seconds);
        g_peer.push_back(launch.seconds);
    }
}
BENCHMARK(BM_StartupBareQtMainWindow)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

// Peak resident memory of a start-up to the shown window and to three
// seconds after, beside Pencil2D started the same way (its first window,
// whatever document it opens).
constexpr int kSettleMs = 3000;

struct Peaks {
    std::vector<double> shown, settled;
};
Peaks g_vzPeak, g_vzPeakQPainter, g_pencilPeak;

void RecordPeak(benchmark::State& state, const Launch& launch, Peaks& into)
{
    state.SetIterationTime(launch.seconds);
    state.counters["peak_MB"] = launch.peakKb / 1024.0;
    state.counters["shown_MB"] = launch.shownPeakKb / 1024.0;
    state.counters["cpu_ms"] = launch.cpuSeconds * 1000;
    into.settled.push_back(launch.peakKb / 1024.0);
    into.shown.push_back(launch.shownPeakKb / 1024.0);
}

void NewProjectPeak(benchmark::State& state, int renderer, Peaks& into)
{
    for (auto _ : state) {
        const Launch launch =
            Run(Beside("vzstudio"), "Vorl Zask Studio 5.0 - Untitled", true, true, 4, {}, renderer, kSettleMs);
        if (launch.seconds < 0 || launch.peakKb < 0 || launch.shownPeakKb < 0) {
            state.SkipWithError("no main window or no time report");
            return;
        }
        RecordPeak(state, launch, into);
    }
}

void BM_StartupPeakMemoryVzStudio(benchmark::State& state)
{
    NewProjectPeak(state, 0, g_vzPeak);
}
BENCHMARK(BM_StartupPeakMemoryVzStudio)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_StartupPeakMemoryPencil2D(benchmark::State& state)
{
    for (auto _ : state) {
        const Launch launch = Run("/usr/bin/pencil2d", "*Pencil2D", false, true, 4, {}, 0, kSettleMs);
        if (launch.seconds < 0 || launch.peakKb < 0 || launch.shownPeakKb < 0) {
            state.SkipWithError("no Pencil2D window (apt-get install pencil2d) or no time report");
            return;
        }
        RecordPeak(state, launch, g_pencilPeak);
    }
}
BENCHMARK(BM_StartupPeakMemoryPencil2D)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The new project on the QPainter back end.
void BM_StartupPeakMemoryVzStudioQPainter(benchmark::State& state)
{
    NewProjectPeak(state, 13, g_vzPeakQPainter);
}
BENCHMARK(BM_StartupPeakMemoryVzStudioQPainter)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The start page (start-up behaviour 0), which the main window holds, to the
// shown window without a document: no drawing view is open. Once as it starts, once with the window system's
// OpenGL integration off (QT_XCB_GL_INTEGRATION=none), which shows what the
// OpenGL set-up made before the start page costs.
Peaks g_vzStartPagePeak, g_vzStartPageNoGLPeak, g_vzStartPageQPainterPeak;

void StartPagePeak(benchmark::State& state, const QStringList& extra, Peaks& into, int renderer = 0)
{
    for (auto _ : state) {
        const Launch launch =
            Run(Beside("vzstudio"), "Vorl Zask Studio 5.0", true, true, 0, extra, renderer, kSettleMs);
        if (launch.seconds < 0 || launch.peakKb < 0 || launch.shownPeakKb < 0) {
            state.SkipWithError("no start page or no time report");
            return;
        }
        RecordPeak(state, launch, into);
    }
}

void BM_StartupPeakMemoryVzStudioStartPage(benchmark::State& state)
{
    StartPagePeak(state, {}, g_vzStartPagePeak);
}
BENCHMARK(BM_StartupPeakMemoryVzStudioStartPage)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_StartupPeakMemoryVzStudioStartPageNoGL(benchmark::State& state)
{
    StartPagePeak(state, {"QT_XCB_GL_INTEGRATION=none"}, g_vzStartPageNoGLPeak);
}
BENCHMARK(BM_StartupPeakMemoryVzStudioStartPageNoGL)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_StartupPeakMemoryVzStudioStartPageQPainter(benchmark::State& state)
{
    StartPagePeak(state, {}, g_vzStartPageQPainterPeak, 13);
}
BENCHMARK(BM_StartupPeakMemoryVzStudioStartPageQPainter)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The milliseconds at which a line first arrived in a run; -1 when absent.
double At(const Launch& run, const std::string& line)
{
    for (const auto& [text, ms] : run.lines)
        if (text == line)
            return ms;
    return -1;
}

void ReportWhereTimeGoes()
{
    // Spans between the marks the program logs as each step starts (in
    // vz.startup.timing), in the order of the first run.
    std::vector<std::string> marks;
    for (const auto& [text, ms] : g_vzRuns.front().lines)
        if (text.rfind("step ", 0) == 0 || text.rfind("document ", 0) == 0)
            marks.push_back(text);
    std::printf("\nWhere vzstudio's start-up time goes (median ms over %zu runs):\n", g_vzRuns.size());
    auto median = [](const std::function<double(const Launch&)>& of) {
        std::vector<double> v;
        for (const Launch& run : g_vzRuns)
            if (const double x = of(run); x >= 0)
                v.push_back(x);
        return Median(v);
    };
    std::printf("  %7.2f  launch to the first step (process, libraries, toolkit, translations)\n",
                median([&](const Launch& r) { return marks.empty() ? -1 : At(r, marks.front()); }));
    for (size_t i = 0; i + 1 < marks.size(); ++i) {
        const double span = median([&](const Launch& r) {
            const double a = At(r, marks[i]), b = At(r, marks[i + 1]);
            return a < 0 || b < 0 ? -1 : b - a;
        });
        std::string name = marks[i];
        if (marks[i] == "step 21 restore state")
            name += " (and the event loop's first turn to the start action)";
        if (span >= 0.05 || marks[i].rfind("step", 0) == 0)
            std::printf("  %7.2f  %s\n", span, name.c_str());
    }
    std::printf("  %7.2f  the main window's first paint, ms after launch\n",
                median([](const Launch& r) { return At(r, "first paint"); }));
    std::printf("  %7.2f  shown (titled, mapped, set-up done), ms after launch\n",
                median([](const Launch& r) { return r.seconds * 1000; }));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double vz = Median(g_vz), peer = Median(g_peer);
    std::printf("\nStart-up to a mapped main window with a new empty project (median):\n");
    std::printf("  vzstudio             %.3f s (%zu runs)\n", vz, g_vz.size());
    std::printf("  bare Qt main window  %.3f s (%zu runs)\n", peer, g_peer.size());
    if (peer > 0)
        std::printf("  ratio vzstudio / bare Qt: %.2f\n", vz / peer);
    if (!g_vzRuns.empty())
        ReportWhereTimeGoes();
    if (!g_vzPeak.settled.empty() && !g_pencilPeak.settled.empty()) {
        const double shownPeer = Median(g_pencilPeak.shown), settledPeer = Median(g_pencilPeak.settled);
        std::printf("\nPeak resident memory at start-up (/usr/bin/time -v, median MB and x Pencil2D):\n");
        std::printf("  %-44s %16s %24s\n", "", "to the shown window", "to 3 s after it showed");
        auto row = [&](const char* name, const Peaks& peaks) {
            if (peaks.settled.empty())
                return;
            const double shown = Median(peaks.shown), settled = Median(peaks.settled);
            std::printf("  %-44s %8.1f (%.2f x) %14.1f (%.2f x)\n", name, shown, shown / shownPeer, settled,
                        settled / settledPeer);
        };
        row("Pencil2D", g_pencilPeak);
        row("vzstudio new project, OpenGL back end", g_vzPeak);
        row("vzstudio new project, QPainter back end", g_vzPeakQPainter);
        row("vzstudio start page", g_vzStartPagePeak);
        row("vzstudio start page, no OpenGL integration", g_vzStartPageNoGLPeak);
        row("vzstudio start page, QPainter back end", g_vzStartPageQPainterPeak);
    }
    // VZ_BENCH_LINES=1: the console lines of the median run with their times.
    if (qEnvironmentVariableIsSet("VZ_BENCH_LINES") && !g_vzRuns.empty()) {
        std::vector<Launch> runs = g_vzRuns;
        std::sort(runs.begin(), runs.end(), [](const Launch& a, const Launch& b) { return a.seconds < b.seconds; });
        const Launch& median = runs[runs.size() / 2];
        std::printf("\nConsole lines of the median run (ms since launch):\n");
        for (const auto& [text, ms] : median.lines)
            std::printf("  %8.2f  %s\n", ms, text.c_str());
        std::printf("  %8.2f  (window mapped with the project's title)\n", median.seconds * 1000);
    }
    return 0;
}
