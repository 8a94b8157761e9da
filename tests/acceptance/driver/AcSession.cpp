/*
 * Runs one acceptance journey: a private X server, window manager and session bus, the program
 * under test on top of them, and the waits, input and screenshots that drive it. The constructor
 * seeds the preferences and starts the display before the window manager and the bus, whose
 * environment names it; Start then launches the program with the same home. Input goes through the
 * X connection, while menus, nodes and texts are looked up over the accessibility bus. Waits for a
 * condition go through WaitFor, which records a test failure when it gives up. StopAll takes
 * everything down in a fixed order.
 */
#include "acceptance/driver/AcAccessibility.h"
#include "acceptance/driver/AcDriver.h"
#include "acceptance/driver/AcX11.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <functional>
#include <map>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Start writes the same two numbers out in its setpriv arguments. They must stay equal: HandOver
// gives the home to these ids, and the program then runs under the ones setpriv sets.
const uid_t kNobody = 65534;
const gid_t kNoGroup = 65534;

void Pause(int ms) { QThread::msleep(ms); }

// The program's store of preferences under an XDG configuration folder.
QString StoreFile(const QString& home)
{
    return home + "/.config/Vorl Zask Animation/Vorl Zask Studio.json";
}

// The session's processes end with this one, also when ctest stops it at its
// time limit: a program left running would load the next journeys' machine.
void EndWithDriver(QProcess& process)
{
    // The modifier runs in the child between fork and exec, so it has to be installed before
    // start() is called.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void Stop(QProcess& process, int graceMs = 5000)
{
    // A process that never started or has already ended passes through here at once, so StopAll
    // can call this for each of its processes whatever became of the start.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(30000);
    }
}

// The sessions alive in this process (a journey may run two programs, each
// on its display), each with the processes it runs: a session that ends
// leaves the others' processes alone.
std::map<const void*, std::function<QList<qint64>()>>& LiveSessions()
{
    // The map holds functions rather than lists of pids, because a session's processes change
    // while it lives: the program starts long after the session is registered, and may be started
    // again.
    static std::map<const void*, std::function<QList<qint64>()>> sessions;
    return sessions;
}

QList<qint64> OtherSessionsProcesses(const void* self)
{
    QList<qint64> pids;
    for (const auto& [session, processes] : LiveSessions())
        if (session != self)
            pids << processes();
    return pids;
}

// Processes left to this one when their parents ended (the accessibility
// bus and its registry, started by the session bus): ended and reaped. The
// ones this process still runs itself are kept.
void EndOrphans(const QList<qint64>& keep = {})
{
    const pid_t self = getpid();
    // The rounds are 50 ms apart, about two seconds in all. Rounds 0 to 9 only reap what ends by
    // itself, rounds 10 to 29 send SIGTERM and rounds 30 to 39 SIGKILL. With WNOHANG waitpid
    // returns 0 for a child that still runs, so only those get a signal; a reaped child is gone
    // from /proc by the next round, and the loop returns once none is left.
    for (int round = 0; round < 40; ++round) {
        QList<pid_t> children;
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const pid_t pid = entry.toInt(&ok);
            if (!ok)
                continue;
            QFile stat("/proc/" + entry + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            // The command name stands in parentheses and may hold spaces or brackets itself, so
            // the split begins after the last ')'. From "812 (a b) S 77 ..." it yields "S", "77"
            // and so on, which makes fields.at(1) the parent's pid.
            const int close = text.lastIndexOf(')');
            const QList<QByteArray> fields = text.mid(close + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toInt() == self && !keep.contains(qint64(pid)))
                children << pid;
        }
        if (children.isEmpty())
            return;
        for (pid_t pid : children) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == 0 && round >= 10)
                kill(pid, round >= 30 ? SIGKILL : SIGTERM);
        }
        Pause(50);
    }
}

void HandOver(const QString& folder, uid_t uid, gid_t gid)
{
    // The folder itself is changed first, then what lies below it. The walk uses lchown, so that a
    // symbolic link changes owner itself and its target, perhaps outside the folder, is left
    // alone. A failure is recorded and the walk goes on.
    if (chown(QFile::encodeName(folder).constData(), uid, gid) != 0)
        ADD_FAILURE() << "cannot hand " << folder.toStdString() << " over";
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (lchown(QFile::encodeName(it.next()).constData(), uid, gid) != 0)
            ADD_FAILURE() << "cannot hand " << it.filePath().toStdString() << " over";
}

bool OpenToOthers(const QString& path)
{
    // Each folder from the one that holds the file up to the root must let others enter: for
    // /a/b/prog these are /a/b, /a and /. At the root cdUp fails, which ends the loop with true.
    // The mode of the file itself is not looked at.
    for (QDir dir = QFileInfo(path).absoluteDir();;) {
        if (!QFileInfo(dir.absolutePath()).permission(QFileDevice::ExeOther))
            return false;
        if (!dir.cdUp())
            return true;
    }
}

// Mirrors `from` into `to`, file by file: a hard link where both lie on one
// file system, a copy otherwise. Modes are kept, so the other user may run
// and read what it could in the build folder. Of the files directly in
// `from`, only those `keep` accepts (the other test programs stay behind).
void Mirror(const QString& from, const QString& to, const std::function<bool(const QString&)>& keep = {})
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString source = it.next();
        // The part after `from` is carried over with its leading slash: from "/b/bin", the source
        // "/b/bin/sub/x.so" gives "/sub/x.so" behind `to`. `from` must therefore come without a
        // slash at its end, as absolutePath and absoluteFilePath give it here.
        const QString target = to + source.mid(from.size());
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            QDir().mkpath(target);
            continue;
        }
        if (keep && info.absolutePath() == QDir(from).absolutePath() && !keep(info.fileName()))
            continue;
        // A hard link shares data, owner and mode with the built file. A write, chown or chmod in
        // the mirrored tree would reach the build folder too, so the placed program must stay out
        // of what HandOver walks.
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0 &&
            !QFile::copy(source, target))
            ADD_FAILURE() << "cannot place " << source.toStdString() << " where another user reaches it";
    }
}

} // namespace

const char* AcBackendName(AcBackend backend)
{
    return backend == AcBackend::OpenGL ? "OpenGL" : "QPainter";
}

QString AcTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr)
        return QStringLiteral("unnamed");
    QString name = QString::fromLatin1(info->test_suite_name()) + "." + QString::fromLatin1(info->name());
    // Parameterised tests have slashes in their names. "All/Menus.Open/0" becomes
    // "All_Menus.Open_0", which can serve as the name of a single folder.
    name.replace('/', '_');
    return name;
}

AcSession::AcSession(AcBackend backend, const QString& name, QSize screen)
    : m_backend(backend), m_name(name), m_root(QDir::tempPath() + "/vzac-XXXXXX")
{
    // Processes the session's bus starts outlive their parents: they become
    // this process's children, so it can end them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // AC_ARTEFACTS moves the artefacts, so that copies of one journey can run at once.
    m_artefacts = qEnvironmentVariable("AC_ARTEFACTS", QStringLiteral(VZ_ACCEPTANCE_ARTEFACTS)) + "/" + name;
    // The program's log is opened for appending, so what an earlier run left has to go first, or
    // its sanitizer reports would fail this one. Sessions alive at the same time need different
    // names for the same reason: the second would empty the first one's folder.
    QDir(m_artefacts).removeRecursively();
    QDir().mkpath(m_artefacts);
    for (const char* sub : {"/home/.config", "/home/.cache", "/home/.local/share", "/run", "/shared"})
        QDir().mkpath(m_root.path() + sub);
    // The XDG base directory specification wants the runtime folder open to its owner alone.
    QFile::setPermissions(m_root.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SeedPreference("Renderer", "Type", backend == AcBackend::QPainter ? 13 : 14);

    // Registered before the first process starts, so that another session's EndOrphans finds this
    // one's processes in its keep list and does not take them for orphans. A process that is not
    // running has no pid and is left out. The function holds `this`, so the destructor has to
    // erase the entry.
    LiveSessions()[this] = [this] {
        QList<qint64> pids;
        for (const QProcess* process : {&m_xvfb, &m_wm, &m_bus, &m_program})
            if (process->processId() > 0)
                pids << process->processId();
        return pids;
    };
    StartDisplay(screen);
    if (m_x && m_x->IsOpen()) {
        StartWindowManager();
        StartBus();
    }
}

AcSession::~AcSession()
{
    // The last shot needs the X connection, which StopAll closes.
    if (m_x && m_x->IsOpen())
        Keep("end");
    // StopAll comes before the question whether the test failed, because it may itself add a
    // failure from the program's log; asked earlier, the journey would count as passed and that
    // log would be deleted. The map entry is erased while the members its function reads still
    // exist.
    StopAll();
    LiveSessions().erase(this);
    // AC_KEEP set keeps everything of a passed journey too, to compare its
    // log and shots with a failing row.
    const bool failed = ::testing::Test::HasFailure() || qEnvironmentVariableIsSet("AC_KEEP");
    if (!failed) {
        // A journey that passed keeps its end shot only.
        for (const QString& file : QDir(m_artefacts).entryList(QDir::Files))
            if (file != QLatin1String("end.png"))
                QFile::remove(m_artefacts + "/" + file);
    } else {
        std::fprintf(stderr, "acceptance: screenshots and the program's log are in %s\n",
                     m_artefacts.toLocal8Bit().constData());
    }
}

QString AcSession::Home() const { return m_root.path() + "/home"; }

QString AcSession::Shared() const { return m_root.path() + "/shared"; }

void AcSession::StartDisplay(QSize screen)
{
    // A free display: the server takes the number's lock itself and reports
    // the number when it accepts clients, so parallel journeys never share.
    const int base = 300 + int((getpid() * 37L) % 600);
    // The numbers run from 300 to 899. The pid picks the first, and steps of 7 visit 200 different
    // ones, since 7 and 600 share no factor. Pid 1000 gives 37000 % 600 = 400, so it tries 700,
    // then 707, 714 and so on, and wraps from 896 to 303.
    for (int i = 0; i < 200; ++i) {
        const int n = 300 + (base - 300 + i * 7) % 600;
        // A lock file only saves a futile start. The number can still be taken between this look
        // and the server's own, which is why the server's report decides below.
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        EndWithDriver(m_xvfb);
        // The option -ac switches off the server's access control, so a program running as another
        // user can connect without a cookie. With -displayfd 1 the server writes its number to
        // standard output, which the loop below reads.
        m_xvfb.start("Xvfb", {QStringLiteral(":%1").arg(n), "-screen", "0",
                              QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), "-nolisten",
                              "tcp", "-ac", "-displayfd", "1"});
        if (!m_xvfb.waitForStarted(10000)) {
            ADD_FAILURE() << "Xvfb does not start";
            return;
        }
        QByteArray reported;
        QElapsedTimer clock;
        clock.start();
        // The report may arrive in pieces and is gathered up to the newline. A server that cannot
        // take the number ends without reporting it, which also ends the loop; the comparison
        // below then fails and the next number is tried.
        while (!reported.contains('\n') && clock.elapsed() < 30000 && m_xvfb.state() == QProcess::Running) {
            m_xvfb.waitForReadyRead(200);
            reported += m_xvfb.readAllStandardOutput();
        }
        if (reported.trimmed() == QByteArray::number(n)) {
            m_display = QStringLiteral(":%1").arg(n);
            m_x = std::make_unique<AcX11>(m_display);
            if (!m_x->IsOpen())
                ADD_FAILURE() << "cannot open display " << m_display.toStdString();
            return;
        }
        Stop(m_xvfb, 1000);
    }
    ADD_FAILURE() << "no free display for Xvfb";
}

QProcessEnvironment AcSession::BaseEnvironment() const
{
    // The caller's environment is kept except for what would tie the programs to the desktop the
    // tests were started from, such as its display, its bus and its XDG folders. The private
    // values go in afterwards. The address of the session bus is not among them: Start adds it for
    // the program alone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                             "SESSION_MANAGER", "VZ_PREFERENCES", "VZ_RESOURCES", "VZ_TEST_HOME",
                             "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                             "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "LANGUAGE"})
        env.remove(name);
    env.insert("DISPLAY", m_display);
    env.insert("HOME", Home());
    env.insert("XDG_CONFIG_HOME", Home() + "/.config");
    env.insert("XDG_CACHE_HOME", Home() + "/.cache");
    env.insert("XDG_DATA_HOME", Home() + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", m_root.path() + "/run");
    env.insert("LC_ALL", "C.UTF-8");
    if (!m_openerFolder.isEmpty())
        env.insert("PATH", m_openerFolder + ":" + env.value("PATH"));
    return env;
}

QString AcSession::RecordOpenedUrls()
{
    // BaseEnvironment puts this folder in front of PATH, so the script is found before the
    // system's xdg-open. It reads the member when a process is started, so this call has to come
    // before Start to have an effect.
    m_openerFolder = m_root.path() + "/opener";
    QDir().mkpath(m_openerFolder);
    const QString record = m_root.path() + "/opened.txt";
    QFile script(m_openerFolder + "/xdg-open");
    // The script appends its first argument as one line to the record. The file does not exist
    // until the first address is opened, so a reader has to accept a missing file as "nothing
    // opened".
    if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                          QFile::ExeOther);
    return record;
}

void AcSession::StartWindowManager()
{
    m_wm.setProcessEnvironment(BaseEnvironment());
    // Its own words say why, should it not manage the display.
    const QString log = m_artefacts + "/openbox.log";
    m_wm.setStandardOutputFile(log);
    m_wm.setProcessChannelMode(QProcess::MergedChannels);
    EndWithDriver(m_wm);
    m_wm.start("openbox", {"--sm-disable"});
    if (!m_wm.waitForStarted(10000)) {
        ADD_FAILURE() << "openbox does not start";
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // A started process does not yet manage windows, so the wait goes on until the display itself
    // shows a window manager. Windows opened earlier could be left without frame or activation.
    while (clock.elapsed() < 30000 && m_wm.state() == QProcess::Running) {
        if (m_x->WindowManagerRunning())
            return;
        Pause(50);
    }
    QFile said(log);
    said.open(QIODevice::ReadOnly);
    ADD_FAILURE() << "openbox does not manage the display " << m_display.toStdString() << " ("
                  << (m_wm.state() == QProcess::Running ? "still running" : "it ended") << "): "
                  << said.readAll().toStdString();
}

void AcSession::StartBus()
{
    m_bus.setProcessEnvironment(BaseEnvironment());
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    EndWithDriver(m_bus);
    m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!m_bus.waitForStarted(10000)) {
        ADD_FAILURE() << "dbus-daemon does not start";
        return;
    }
    QByteArray address;
    QElapsedTimer clock;
    clock.start();
    while (!address.contains('\n') && clock.elapsed() < 20000 && m_bus.state() == QProcess::Running) {
        m_bus.waitForReadyRead(200);
        address += m_bus.readAllStandardOutput();
    }
    // Without an address the failure is recorded and the session goes on. Start then passes no bus
    // to the program, Sync does nothing and WaitMessage returns a message without its text.
    m_busAddress = QString::fromUtf8(address).trimmed();
    if (m_busAddress.isEmpty())
        ADD_FAILURE() << "the session bus gave no address";
}

void AcSession::StopAll()
{
    // The program goes first, so that its log is complete when it is searched. The log is opened
    // for appending, so a report from an earlier start of the same session is found as well.
    Stop(m_program);
    {
        // A sanitizer report fails the journey even when the program went on.
        const QString log = Log();
        for (const char* error : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"}) {
            if (log.contains(QLatin1String(error)))
                ADD_FAILURE() << "the program reported \"" << error << "\"; its log: "
                              << (m_artefacts + "/program.log").toStdString();
        }
    }
    // The connection is closed before the bus it runs on.
    m_a11y.reset();
    Stop(m_bus, 2000);
    const QList<qint64> others = OtherSessionsProcesses(this);
    // With the bus gone, the helpers it started have become children of this process and can be
    // ended. The window manager and the X server still run and are kept: waitpid on them here
    // would take the exit status that QProcess waits for. The second call, after both have
    // stopped, spares only the processes of other sessions.
    EndOrphans(QList<qint64>{m_wm.processId(), m_xvfb.processId()} + others);
    // The X connection is closed while its server still runs, and the server outlives the window
    // manager that depends on it.
    m_x.reset();
    Stop(m_wm, 2000);
    Stop(m_xvfb, 3000);
    EndOrphans(others);
}

// ------------------------------------------------------------- the program

void AcSession::SeedPreference(const QString& group, const QString& key, int value)
{
    SeedTyped(group, key, "int", value);
}

void AcSession::SeedPreference(const QString& group, const QString& key, const QString& value)
{
    SeedTyped(group, key, "string", value);
}

void AcSession::SeedTyped(const QString& group, const QString& key, const QString& type, const QJsonValue& value)
{
    const QString path = StoreFile(Home());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject root;
    {
        // The file is read back and extended, so that seeds add up over several calls. If it is
        // missing or not valid JSON, root stays empty and the file is written anew.
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            root = QJsonDocument::fromJson(in.readAll()).object();
    }
    // The store's typed form: {"group": {"dict": {"key": {"int": value}}}},
    // or {"group": {"int": value}} for a group's own value (no key).
    QJsonObject typed;
    typed.insert(type, value);
    if (key.isEmpty()) {
        root.insert(group, typed);
    } else {
        // Seeding "Renderer", "Type" with 13 gives {"Renderer": {"dict": {"Type": {"int": 13}}}}.
        // A second key joins the same dict and a repeated key replaces its value, whereas the
        // branch above, for an empty key, replaces the whole group.
        QJsonObject dict = root.value(group).toObject().value("dict").toObject();
        dict.insert(key, typed);
        QJsonObject wrapped;
        wrapped.insert("dict", dict);
        root.insert(group, wrapped);
    }
    QFile out(path);
    // ASSERT_TRUE leaves only this function. The caller goes on, with a fatal failure recorded for
    // the test.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(root).toJson());
}

void AcSession::Start(const QStringList& args, bool unprivileged)
{
    ASSERT_FALSE(m_display.isEmpty()) << "no display";
    // Remembered for Sync and WaitMessage, which must not wait on the accessibility bus for a
    // program that runs as another user.
    m_unprivileged = unprivileged;
    QProcessEnvironment env = BaseEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    env.insert("LP_NUM_THREADS", "0");
    // Qt then exposes its accessible tree without waiting for an assistive tool to ask for it;
    // Find, WaitNode and the menu functions depend on that tree.
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // The program ends at its first sanitizer report, and leaks are not looked for. The report
    // reaches program.log because standard error is merged into standard output, and StopAll
    // searches it there.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:halt_on_error=1");
    env.insert("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1");
    if (!m_busAddress.isEmpty())
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(Home());
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.setStandardOutputFile(m_artefacts + "/program.log", QIODevice::Append);
    QString program = QStringLiteral(VZ_PROGRAM);
    QStringList arguments = args;
    // Another user must reach the program: a checkout under a folder only
    // its owner may enter (as mktemp -d makes) gets the program and the
    // folders beside it placed in the session's own root, which it can
    // enter. Every start of the session runs the placed copy, so that paths
    // the program stores (preferences, libraries) are the same for all of
    // them. The program finds its libraries and plug-ins from its own
    // folder, so the copy runs as the built one does.
    if (!OpenToOthers(program)) {
        const QDir bin = QFileInfo(program).absoluteDir();
        QDir build = bin;
        build.cdUp();
        const QString placed = m_root.path() + "/program";
        const QString placedProgram = placed + "/" + bin.dirName() + "/" + QFileInfo(program).fileName();
        // Placed once for each session: a second start finds the copy and uses it again.
        if (!QFileInfo::exists(placedProgram)) {
            const QString name = QFileInfo(program).fileName();
            Mirror(bin.absolutePath(), placed + "/" + bin.dirName(),
                   [&](const QString& file) { return file == name || file.endsWith(".so"); });
            if (build.exists("Frameworks"))
                Mirror(build.absoluteFilePath("Frameworks"), placed + "/Frameworks");
        }
        program = placedProgram;
    }
    if (unprivileged) {
        // The user reaches its HOME and the shared folder, nothing else here.
        QFile::setPermissions(m_root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        // The root folder now has mode 0711: others can pass through it to a path they know but
        // cannot list it. The home is handed over at each start, so preferences seeded since the
        // last one change owner too. Both this and setpriv's change of user need the privileges of
        // root.
        HandOver(Home(), kNobody, kNoGroup);
        HandOver(m_root.path() + "/run", kNobody, kNoGroup);
        // A change of user clears the signal asked for at the parent's end:
        // setpriv asks for it again.
        arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--pdeathsig", "KILL", "--",
                                program} +
                    args;
        // Replaced only now, because the argument list above still needs the real path after its
        // "--".
        program = "setpriv";
    }
    EndWithDriver(m_program);
    m_program.start(program, arguments);
    ASSERT_TRUE(m_program.waitForStarted(20000)) << program.toStdString();
}

bool AcSession::Running() const { return m_program.state() == QProcess::Running; }

qint64 AcSession::ProgramPid() const { return Running() ? m_program.processId() : 0; }

qint64 AcSession::DisplayPid() const { return m_xvfb.state() == QProcess::Running ? m_xvfb.processId() : 0; }

QList<qint64> AcSession::SessionPids() const
{
    QList<qint64> pids;
    for (const QProcess* p : {&m_program, &m_xvfb, &m_wm, &m_bus})
        if (p->state() == QProcess::Running)
            pids << p->processId();
    return pids;
}

// The pids are collected when the clock is made, so a process started later is not among them.
// Each wait therefore makes a clock of its own.
AcSessionClock::AcSessionClock(const AcSession& session) : vztest::RunQueueClock(session.SessionPids()) {}

// QProcess::waitForFinished returns false for a process that has already ended, so the state is
// asked first and an early end counts as success.
bool AcSession::WaitExit(int ms) { return m_program.state() == QProcess::NotRunning || m_program.waitForFinished(ms); }

int AcSession::ExitCode() const
{
    // A crash gives -1000, which no normal exit can give, since exit codes on Linux run from 0 to
    // 255. The value describes the run only once WaitExit has returned true.
    return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1000;
}

QString AcSession::Log() const
{
    QFile file(m_artefacts + "/program.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

AcWindow AcSession::MainWindow(int ms)
{
    return WaitWindow(QRegularExpression("^Vorl Zask Studio"), ms);
}

// ------------------------------------------------------------- waiting

bool AcSession::WaitFor(const std::function<bool()>& ready, int ms, const QString& what)
{
    // The limit is measured with the clock's elapsed(), while the report also gives wallElapsed(),
    // so the two may differ in a message. The condition is asked before the limit is looked at, so
    // it gets at least one try even with a limit of 0.
    const AcSessionClock clock(*this);
    while (true) {
        if (ready())
            return true;
        if (clock.elapsed() > ms)
            break;
        // A program that ended will not show anything any more.
        if (m_program.processId() != 0 && m_program.state() == QProcess::NotRunning && clock.wallElapsed() > 500)
            break;
        Pause(50);
    }
    // Without its window manager nothing is framed, activated or listed:
    // say so rather than leave the wait to be read as the program's fault.
    QString wm;
    if (m_wm.processId() != 0 && m_wm.state() == QProcess::NotRunning)
        wm = QStringLiteral(" (the window manager ended: %1 %2)")
                 .arg(m_wm.exitStatus() == QProcess::CrashExit ? "signal" : "exit code")
                 .arg(m_wm.exitCode());
    else if (m_x && !m_x->WindowManagerRunning())
        wm = QStringLiteral(" (no window manager manages the display)");
    ADD_FAILURE() << "waited " << ms << " ms (" << clock.wallElapsed() << " ms of wall time) for: " << what.toStdString()
                  << (Running() ? "" : " (the program is not running)") << wm.toStdString();
    // ADD_FAILURE does not stop the test. Callers get false, or an invalid window or node from the
    // functions built on this one, and have to check it before they go on.
    return false;
}

void AcSession::Sync()
{
    // For a program of another user, one without a bus or one that has ended there is nothing to
    // ask, and WaitStill goes by the pictures alone. The list that Applications returns is
    // dropped: only the round trip counts.
    if (m_unprivileged || m_busAddress.isEmpty() || !Running())
        return;
    A11y().Applications();
}

void AcSession::WaitStill(QRect area, int ms, int quiet)
{
    // A busy program shows an unchanged screen too: each shot follows a
    // round trip through its loop, so "still" means it has caught up.
    Sync();
    QImage last = Shot(area);
    int still = 0;
    const AcSessionClock clock(*this);
    while (clock.elapsed() < ms) {
        Pause(100);
        Sync();
        const QImage now = Shot(area);
        // Counts equal neighbours in a row, and a change starts again at 0. With quiet = 3 the
        // shots A B B B B give 0, 1, 2, 3 and return at the fifth. When the time runs out the
        // function returns without a failure, so an area that never rests delays the journey but
        // does not fail it.
        still = now == last ? still + 1 : 0;
        if (still >= quiet)
            return;
        last = now;
    }
}

// ------------------------------------------------------------- windows

QList<AcWindow> AcSession::Windows() const { return m_x ? m_x->Windows() : QList<AcWindow>(); }

AcWindow AcSession::FindWindow(const QRegularExpression& title) const
{
    for (const AcWindow& w : Windows())
        if (title.match(w.title).hasMatch())
            return w;
    return AcWindow();
}

AcWindow AcSession::WaitWindow(const QRegularExpression& title, int ms)
{
    // The condition stores each look here, so after a time-out the caller receives the last,
    // invalid window beside the failure that WaitFor recorded.
    AcWindow found;
    WaitFor([&] { return (found = FindWindow(title)).IsValid(); }, ms,
            "a window titled /" + title.pattern() + "/");
    return found;
}

AcWindow AcSession::WaitDialog(int ms)
{
    AcWindow found;
    WaitFor(
        [&] {
            for (const AcWindow& w : Windows())
                if (w.dialog) {
                    found = w;
                    return true;
                }
            return false;
        },
        ms, "a dialog");
    return found;
}

bool AcSession::WaitNoWindow(const QRegularExpression& title, int ms)
{
    // This succeeds at once when no such window is open yet. To check that a window closes, wait
    // for it to appear first.
    return WaitFor([&] { return !FindWindow(title).IsValid(); }, ms, "no window titled /" + title.pattern() + "/");
}

AcWindow AcSession::ActiveWindow() const { return m_x ? m_x->Describe(m_x->ActiveWindow()) : AcWindow(); }

void AcSession::Activate(const AcWindow& window)
{
    if (!m_x)
        return;
    // This is only a request to the window manager. Key events go where the focus is, so the wait
    // below holds further input back until the window is reported active.
    m_x->Activate(window.id);
    if (WaitFor([&] { return m_x->ActiveWindow() == window.id; }, 10000, "window \"" + window.title + "\" active"))
        return;
    // What the window manager and the server hold instead, for the next look.
    QString listed;
    for (const AcWindow& w : Windows())
        listed += QStringLiteral("\n  0x%1 \"%2\" pid %3%4").arg(w.id, 0, 16).arg(w.title).arg(w.pid)
                      .arg(w.dialog ? " dialog" : "");
    ADD_FAILURE() << "asked to activate 0x" << QString::number(window.id, 16).toStdString() << "; active: 0x"
                  << QString::number(m_x->ActiveWindow(), 16).toStdString() << ", X input focus: 0x"
                  << QString::number(m_x->ServerFocus(), 16).toStdString() << ", the program's pid "
                  << m_program.processId() << "; listed:" << listed.toStdString();
}

// ------------------------------------------------------------- accessibility

AcAccessibility& AcSession::A11y()
{
    // Made on first use, by which time StartBus has set the address, and kept for later calls
    // until StopAll drops it.
    if (!m_a11y)
        m_a11y = std::make_unique<AcAccessibility>(m_busAddress);
    return *m_a11y;
}

QList<AcNode> AcSession::FindAll(const AcQuery& query, const AcNode& within)
{
    return A11y().FindAll(query, within);
}

AcNode AcSession::Find(const AcQuery& query, const AcNode& within)
{
    // No match gives an invalid node and no failure; WaitNode relies on this to try again.
    const QList<AcNode> found = A11y().FindAll(query, within, 1);
    return found.isEmpty() ? AcNode() : found.first();
}

AcNode AcSession::WaitNode(const AcQuery& query, int ms, const AcNode& within)
{
    AcNode found;
    WaitFor([&] { return (found = Find(query, within)).IsValid(); }, ms,
            "a " + (query.role.isEmpty() ? QStringLiteral("node") : query.role) + " named \"" +
                (query.pattern.pattern().isEmpty() ? query.name : query.pattern.pattern()) + "\"");
    return found;
}

AcNode AcSession::Refresh(const AcNode& node) { return A11y().Read(node.bus, node.path, true); }

QString AcSession::Text(const AcNode& node) { return A11y().Text(node); }

QList<AcNode> AcSession::Children(const AcNode& node) { return A11y().Children(node); }

// ------------------------------------------------------------- input

void AcSession::MoveTo(QPoint p)
{
    if (m_x)
        m_x->MoveTo(p);
}

void AcSession::Click(QPoint p, int button)
{
    if (!m_x)
        return;
    m_x->MoveTo(p);
    Pause(40);
    m_x->Button(button, true);
    Pause(30);
    m_x->Button(button, false);
    Pause(30);
}

void AcSession::DoubleClick(QPoint p)
{
    if (!m_x)
        return;
    m_x->MoveTo(p);
    Pause(40);
    // The second press follows the first after 20 + 40 = 60 ms. Longer pauses could exceed the
    // toolkit's double-click interval and turn the pair into two single clicks.
    for (int i = 0; i < 2; ++i) {
        m_x->Button(1, true);
        Pause(20);
        m_x->Button(1, false);
        Pause(40);
    }
}

void AcSession::Drag(const QList<QPoint>& path, int steps, int button, const std::function<bool()>& releaseWhen,
                     int releaseWaitMs)
{
    if (!m_x || path.isEmpty())
        return;
    m_x->MoveTo(path.first());
    Pause(40);
    m_x->Button(button, true);
    Pause(40);
    // Each leg is cut into equal moves that end exactly on its end point: from (0,0) to (100,0)
    // with 4 steps the pointer visits x = 25, 50, 75 and 100. Multiplying before dividing means
    // that each point is rounded once from `from`, so errors do not add up. A path of one point
    // gives a press and a release in place.
    for (int i = 1; i < path.size(); ++i) {
        const QPoint from = path.at(i - 1), to = path.at(i);
        for (int s = 1; s <= steps; ++s) {
            m_x->MoveTo(from + (to - from) * s / steps);
            Pause(15);
        }
    }
    // While the button is held, the pointer moves between the last point and the pixel to its
    // right, so the program keeps receiving moves until the condition holds. It returns to the
    // last point before the release. Running out of time is no failure here: the button is
    // released all the same.
    if (releaseWhen) {
        const AcSessionClock clock(*this);
        for (int i = 0; !releaseWhen() && clock.elapsed() < releaseWaitMs; ++i) {
            m_x->MoveTo(path.last() + QPoint(i % 2, 0));
            Pause(50);
        }
        m_x->MoveTo(path.last());
    }
    Pause(40);
    m_x->Button(button, false);
    Pause(30);
}

void AcSession::Key(const QString& combo)
{
    if (!m_x)
        return;
    // "ctrl+shift+s" holds Control and Shift and taps s. The plus sign only separates the parts
    // and cannot name a key itself.
    const QStringList parts = combo.split('+', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    static const QMap<QString, QString> modifiers{{"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"},
                                                  {"super", "Super_L"}, {"meta", "Super_L"}};
    QList<int> held;
    bool shiftHeld = false;
    // All keys are looked up before the first one is pressed. A name without a key can then return
    // early without leaving a modifier held down for the input that follows.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QString mod = modifiers.value(parts.at(i).toLower());
        const int code = m_x->KeyOfName(mod, nullptr);
        if (code == 0) {
            ADD_FAILURE() << "no key for modifier " << parts.at(i).toStdString();
            return;
        }
        shiftHeld = shiftHeld || mod == QLatin1String("Shift_L");
        held << code;
    }
    const QString last = parts.last();
    bool needsShift = false;
    // A last part of one character is looked up as that character, a longer one such as "Escape"
    // as the name of a key.
    const int code = last.size() == 1 ? m_x->KeyOfChar(last.at(0).unicode(), &needsShift)
                                      : m_x->KeyOfName(last, &needsShift);
    if (code == 0) {
        ADD_FAILURE() << "no key for " << last.toStdString();
        return;
    }
    // Shift is added when the lookup asks for it, but not a second time when the combination
    // already names it.
    if (needsShift && !shiftHeld)
        held << m_x->KeyOfName("Shift_L", nullptr);
    for (int k : held)
        m_x->Key(k, true);
    m_x->Key(code, true);
    Pause(20);
    m_x->Key(code, false);
    // Released in the opposite order of pressing, as a hand would do it.
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        m_x->Key(*it, false);
    Pause(30);
}

void AcSession::Type(const QString& text)
{
    if (!m_x)
        return;
    const int shift = m_x->KeyOfName("Shift_L", nullptr);
    // toUcs4 gives a character outside the basic plane as one code, not as two surrogates. Shift
    // is pressed and released around each character that needs it, so it cannot carry over to the
    // next. A character without a key stops the typing, with the text before it already sent.
    for (uint ucs : text.toUcs4()) {
        bool needsShift = false;
        const int code = m_x->KeyOfChar(ucs, &needsShift);
        if (code == 0) {
            ADD_FAILURE() << "no key types U+" << QString::number(ucs, 16).toStdString();
            return;
        }
        if (needsShift)
            m_x->Key(shift, true);
        m_x->Key(code, true);
        m_x->Key(code, false);
        if (needsShift)
            m_x->Key(shift, false);
        Pause(25);
    }
}

// ------------------------------------------------------------- menus

namespace {

// A menu item's own text: the shortcut after a tab is not part of it.
QString ItemText(const QString& name) { return name.section(QLatin1Char('\t'), 0, 0); }

} // namespace

AcNode AcSession::MenuItem(const QStringList& path)
{
    if (path.isEmpty())
        return AcNode();
    // The menu bar's items hold their menus, and each menu its items (an
    // open menu is no window of its own for the accessibility tree).
    const AcNode bar = WaitNode(AcQuery::Role("menu bar"));
    if (!bar.IsValid())
        return AcNode();
    QList<AcNode> items = Children(bar);
    AcNode item;
    for (int i = 0; i < path.size(); ++i) {
        // Emptied at each level, so that a level without a match cannot carry the parent item on.
        // The name is compared without its shortcut: "Save", a tab and "Ctrl+S" match "Save".
        // Refresh reads the match again before it is clicked or returned.
        item = AcNode();
        for (const AcNode& candidate : items)
            if (candidate.role == QLatin1String("menu item") && ItemText(candidate.name) == path.at(i))
                item = Refresh(candidate);
        if (!item.IsValid()) {
            QStringList names;
            for (const AcNode& candidate : items)
                names << ItemText(candidate.name);
            ADD_FAILURE() << "no menu item \"" << path.mid(0, i + 1).join(" > ").toStdString() << "\" among: "
                          << names.join(" | ").toStdString();
            return AcNode();
        }
        // The last item is returned without a click, with its menus left open. For {"File",
        // "Export", "Image"} the code clicks File and Export and hands back Image; a caller that
        // does not click it has to call CloseMenus.
        if (i + 1 == path.size())
            break;
        Click(item);
        AcNode menu;
        WaitFor(
            [&] {
                // A menu is a child of its item even while it is closed, so finding it is not
                // enough: it must also be showing.
                for (const AcNode& child : Children(item))
                    if (child.role == QLatin1String("popup menu") && child.Showing()) {
                        menu = child;
                        return true;
                    }
                return false;
            },
            20000, "the menu \"" + path.mid(0, i + 1).join(" > ") + "\" open");
        if (!menu.IsValid())
            return AcNode();
        items = Children(menu);
    }
    return item;
}

void AcSession::Choose(const QStringList& path)
{
    const AcNode item = MenuItem(path);
    // A failed search may have opened menus on its way, and they would catch the next click.
    if (!item.IsValid()) {
        CloseMenus();
        return;
    }
    // EXPECT_TRUE records a disabled item and goes on, so the item is clicked all the same.
    EXPECT_TRUE(item.Enabled()) << path.join(" > ").toStdString() << " is disabled";
    Click(item);
    // The next input goes where the user aims it only once the program has
    // taken the choice and closed its menus: a click sent while the popup
    // still held the pointer closed the popup instead, and was gone.
    WaitFor([this] { return !MenuShowing(); }, 20000, "the menus closed after " + path.join(" > "));
}

bool AcSession::MenuShowing()
{
    // The first level is enough: a submenu shows only while the menu it hangs from does.
    const AcNode bar = Find(AcQuery::Role("menu bar"));
    for (const AcNode& top : bar.IsValid() ? Children(bar) : QList<AcNode>())
        for (const AcNode& child : Children(top))
            if (child.role == QLatin1String("popup menu") && child.Showing())
                return true;
    return false;
}

void AcSession::CloseMenus()
{
    // Escape closes one level at a time, hence the repeats, at most 6. MenuShowing is asked before
    // each, so that no Escape is sent to the program once its menus are closed.
    for (int i = 0; i < 6 && MenuShowing(); ++i) {
        Key("Escape");
        Pause(100);
    }
}

// ------------------------------------------------------------- message boxes

AcSession::Message AcSession::WaitMessage(int ms)
{
    Message message;
    const QRegularExpression product("^Vorl Zask Studio");
    WaitFor(
        [&] {
            // Both signs are needed: the title alone also fits the main window, and the dialog
            // flag alone fits other dialogs.
            for (const AcWindow& w : Windows())
                if (w.dialog && product.match(w.title).hasMatch()) {
                    message.window = w;
                    return true;
                }
            return false;
        },
        ms, "a message box");
    if (!message.IsValid())
        return message;
    // A program of another user is not on this session's accessibility bus.
    if (m_unprivileged || m_busAddress.isEmpty())
        return message;
    // The box's labels, in the order the tree gives them.
    WaitFor(
        [&] {
            for (const AcNode& app : A11y().Applications())
                for (const AcNode& top : Children(app)) {
                    // The window found on the display is matched to the accessibility tree by its
                    // title. The main window can carry the same title, so tops with the role
                    // "frame" are passed over.
                    if (top.name != message.window.title || top.role == QLatin1String("frame"))
                        continue;
                    QStringList texts;
                    for (const AcNode& label : FindAll(AcQuery::Role("label"), top))
                        if (!label.name.isEmpty())
                            texts << label.name;
                    // Two labels become two lines. An empty result counts as not ready and is
                    // asked for again, since the window can be on the display before its labels
                    // are in the tree.
                    message.text = texts.join('\n');
                    if (!message.text.isEmpty())
                        return true;
                }
            return false;
        },
        20000, "the message box's text");
    return message;
}

// ------------------------------------------------------------- screenshots

QImage AcSession::Shot(QRect area) const { return m_x ? m_x->Shot(area) : QImage(); }

QImage AcSession::Keep(const QString& name, QRect area)
{
    const QImage image = Shot(area);
    // A null image, as Shot gives without a display, is returned but not written. A name used
    // twice overwrites the earlier shot, and "end" belongs to the destructor, which keeps only
    // that picture of a passed journey.
    if (!image.isNull())
        image.save(m_artefacts + "/" + name + ".png");
    return image;
}
