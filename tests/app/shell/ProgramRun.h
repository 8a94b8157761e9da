#pragma once
// The real program run as a user runs it, for the window tests: a
// preference folder of its own, its windows found through the window
// manager (xdotool, xprop) and its stored preferences read with jq.
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "support/RunQueueClock.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Runs a helper tool; its standard output, trimmed. A tool that does not end
// within the time (of the tool and the X server, see RunQueueClock) fails the
// test.
inline QString Tool(const QString& program, const QStringList& args, int ms = 20000)
{
    QProcess p;
    p.start(program, args);
    bool finished = false;
    if (p.waitForStarted(ms)) {
        const vztest::RunQueueClock clock({p.processId(), vztest::DisplayServerPid()});
        while (!(finished = p.waitForFinished(100)) && p.state() != QProcess::NotRunning && clock.elapsed() < ms) {
        }
        finished = finished || p.state() == QProcess::NotRunning;
    }
    if (!finished) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << " did not end";
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One run of the program with a preference folder of its own.
class ProgramRun {
public:
    explicit ProgramRun(const QString& program = QStringLiteral(VZ_PROGRAM)) : m_program(program)
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("VZ_PREFERENCES", m_prefs.path());
        // The canvases draw with QPainter: a main window composited with
        // Xvfb's software OpenGL stalls against other clients' server grabs
        // (the window manager closing it, import capturing it).
        Seed([] { PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13); });
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcessEnvironment& Env() { return m_env; }
    QString PrefsFolder() const { return m_prefs.path(); }
    QString StoreFile() const { return m_prefs.path() + "/" + QString::fromStdString(UserSettings::StoreFileName()); }

    // Writes preferences into this run's store before it starts.
    template <class F>
    void Seed(F&& write)
    {
        UserSettings::SetStoreFolders(m_prefs.path().toStdString(), m_prefs.path().toStdString() + "/machine");
        write();
        UserSettings::SetStoreFolders("", "");
    }

    void Start(const QStringList& args = {})
    {
        m_process.setProcessEnvironment(m_env);
        m_process.start(m_program, args);
        ASSERT_TRUE(m_process.waitForStarted(10000)) << m_program.toStdString();
    }
    // Waits for the end; false when it did not end in time.
    bool Finish(int ms = 60000)
    {
        if (!m_process.waitForFinished(ms))
            return false;
        Collect();
        return true;
    }
    // Activates the window and waits until it is both the window manager's
    // active window and the X server's keyboard focus, as a user looks before
    // pressing a key: while the manager's focus still settles (a window of the
    // program shown or hidden a moment before), a key goes to no window and
    // the manager's close key closes nothing. False when it is not so in time.
    bool Activate(const QString& id, int ms = 20000)
    {
        const vztest::RunQueueClock clock({Pid(), vztest::DisplayServerPid()});
        qint64 asked = -1000;
        while (clock.elapsed() < ms && m_process.state() == QProcess::Running) {
            // Asked again only if the focus went elsewhere after a settled ask.
            if (clock.elapsed() - asked >= 1000) {
                Tool("xdotool", {"windowactivate", "--sync", id});
                asked = clock.elapsed();
            }
            if (Tool("xdotool", {"getactivewindow"}) == id && Tool("xdotool", {"getwindowfocus"}) == id)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // Waits for the end of a quit the test started, closing the message the
    // program shows on its way out (a frameless dialog) with Escape as a
    // user may; false when it did not end in time.
    bool FinishPastQuitMessage(int ms = 60000)
    {
        const vztest::RunQueueClock clock({Pid(), vztest::DisplayServerPid()});
        while (clock.elapsed() < ms) {
            if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(250)) {
                Collect();
                return true;
            }
            const QStringList ids = Tool("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(Pid())})
                                        .split('\n', Qt::SkipEmptyParts);
            for (const QString& id : ids) {
                const QString type = Tool("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"});
                if (type.contains("_NET_WM_WINDOW_TYPE_DIALOG") && type.contains("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE")) {
                    m_dismissed << "\"" + Tool("xdotool", {"getwindowname", id}) + "\"";
                    Tool("xdotool", {"windowactivate", "--sync", id});
                    Tool("xdotool", {"key", "--clearmodifiers", "Escape"});
                }
            }
        }
        return false;
    }
    // What a program that did not end shows and does: its windows (name,
    // type, state), the focus, and each thread's stack.
    QString HangReport()
    {
        QString report = "the program's windows:\n";
        for (const QString& id : Tool("xdotool", {"search", "--all", "--pid", QString::number(Pid())})
                                     .split('\n', Qt::SkipEmptyParts))
            report += "  " + id + " \"" + Tool("xdotool", {"getwindowname", id}) + "\" " +
                      Tool("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "WM_STATE"}).replace('\n', "; ") +
                      "\n";
        report += "dialogs closed with Escape: " + m_dismissed.join(", ") + "\nits output so far:\n" +
                  QString::fromUtf8(m_process.readAllStandardOutput() + m_process.readAllStandardError()) + "\n";
        report += "X focus " + Tool("xdotool", {"getwindowfocus"}) + ", active " + Tool("xdotool", {"getactivewindow"}) +
                  "\nits threads:\n" +
                  Tool("gdb", {"-p", QString::number(Pid()), "-batch", "-ex", "thread apply all bt 30"}, 120000);
        return report;
    }
    int ExitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1000; }
    const QString& Out() const { return m_out; }
    const QString& Err() const { return m_err; }
    qint64 Pid() const { return m_process.processId(); }

    // The first visible window of the process whose name matches (a
    // regular expression; empty: any) and, when a type is given, whose
    // _NET_WM_WINDOW_TYPE has it; empty when none appears in time.
    QString FindWindow(const QString& name = QString(), const QString& type = QString(), int ms = 60000)
    {
        QStringList args{"search", "--all", "--onlyvisible", "--pid", QString::number(Pid())};
        if (!name.isEmpty())
            args << "--name" << name;
        const vztest::RunQueueClock clock({Pid(), vztest::DisplayServerPid()});
        while (clock.elapsed() < ms && m_process.state() == QProcess::Running) {
            for (const QString& id : Tool("xdotool", args).split('\n', Qt::SkipEmptyParts))
                if (type.isEmpty() || Tool("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).contains(type))
                    return id;
            QTest::qWait(100);
        }
        return QString();
    }

    QString Jq(const QString& filter) const { return Tool("jq", {"-r", filter, StoreFile()}); }
    QByteArray StoreBytes() const
    {
        QFile f(StoreFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void Collect()
    {
        m_out = QString::fromUtf8(m_process.readAllStandardOutput());
        m_err = QString::fromUtf8(m_process.readAllStandardError());
    }
    QString m_program;
    QTemporaryDir m_prefs;
    QProcessEnvironment m_env;
    QProcess m_process;
    QString m_out, m_err;
    QStringList m_dismissed;
};

