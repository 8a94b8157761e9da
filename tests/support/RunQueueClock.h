#pragma once
// A clock of the time the watched processes could run: wall time less the
// time their main threads were ready to run but had no processor (the
// kernel's run-queue delay, /proc/<pid>/schedstat), summed: a step that
// passes through several of them (the program, its X server, its bus) waits
// at each. On a
// machine with more runnable work than processors a wait of n ms measured by
// it still gives the program n ms to do its part; on an idle machine it is
// the wall clock. It runs at least a sixth as fast as the wall clock, so a
// wait always ends. A clock that follows descendants also watches every
// process the watched ones start (a browser's renderers do the work the
// script driving it waits on).

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>

#include <algorithm>

namespace vztest {

// Nanoseconds the process's main thread has spent runnable but waiting for a
// processor; -1 when unreadable (the process is gone).
inline qint64 RunQueueWaitNs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 waited = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : -1;
    return ok ? waited : -1;
}

// The X server of $DISPLAY, from the lock file it holds; 0 when unknown.
inline qint64 DisplayServerPid()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const int colon = display.indexOf(':');
    if (colon < 0)
        return 0;
    const QString number = display.mid(colon + 1).section('.', 0, 0);
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readAll().trimmed().toLongLong();
}

// The children, grandchildren... of a process as they are now.
inline QList<qint64> DescendantPids(qint64 pid)
{
    QList<qint64> found;
    QList<qint64> todo{pid};
    while (!todo.isEmpty()) {
        const qint64 parent = todo.takeLast();
        const QString tasks = QStringLiteral("/proc/%1/task").arg(parent);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(tasks + '/' + task + QStringLiteral("/children"));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& field : file.readAll().simplified().split(' '))
                if (const qint64 child = field.toLongLong(); child > 0 && !found.contains(child)) {
                    found.append(child);
                    todo.append(child);
                }
        }
    }
    return found;
}

class RunQueueClock {
public:
    explicit RunQueueClock(const QList<qint64>& pids, bool followDescendants = false)
        : m_follow(followDescendants)
    {
        for (qint64 pid : pids)
            watch(pid, true);
        if (m_follow)
            for (qint64 root : pids)
                for (qint64 pid : DescendantPids(root))
                    watch(pid, true);
        m_roots = pids;
        m_wall.start();
    }
    qint64 wallElapsed() const { return m_wall.elapsed(); }
    qint64 elapsed() const
    {
        const qint64 wall = m_wall.elapsed();
        // A process found later started during the wait: all its waiting counts.
        if (m_follow)
            for (qint64 root : m_roots)
                for (qint64 pid : DescendantPids(root))
                    watch(pid, false);
        qint64 starved = 0;
        for (Watched& w : m_watched) {
            if (const qint64 waited = RunQueueWaitNs(w.pid); waited >= 0)
                w.lastSeen = waited; // a process that is gone keeps what it waited
            starved += (w.lastSeen - w.waitedAtStart) / 1000000;
        }
        return std::max(wall - starved, wall / 6);
    }

private:
    struct Watched {
        qint64 pid;
        qint64 waitedAtStart;
        qint64 lastSeen;
    };
    void watch(qint64 pid, bool fromNow) const
    {
        for (const Watched& w : m_watched)
            if (w.pid == pid)
                return;
        if (const qint64 waited = RunQueueWaitNs(pid); waited >= 0)
            m_watched.append({pid, fromNow ? waited : 0, waited});
    }
    mutable QList<Watched> m_watched;
    QList<qint64> m_roots;
    bool m_follow = false;
    QElapsedTimer m_wall;
};

// Waits for a started process to end, for ms of the time it and the
// processes it started could run (their run-queue delay does not count);
// reads its output meanwhile as QProcess::waitForFinished does. False when
// it is still running.
inline bool WaitForFinished(QProcess& process, int ms)
{
    const RunQueueClock clock({process.processId()}, true);
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(100))
        if (clock.elapsed() >= ms)
            break;
    // A program that could not be started never finished.
    return process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart;
}

// As WaitForFinished; a process that overruns is asked to end first (a
// browser's driver then closes the browser it started), and killed when it
// does not. False when it overran.
inline bool FinishOrStop(QProcess& process, int ms)
{
    if (WaitForFinished(process, ms))
        return true;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    return false;
}

} // namespace vztest
