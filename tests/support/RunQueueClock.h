#pragma once
// A clock of the time the watched processes could run: wall time less the
// time their main threads were ready to run but had no processor (the
// kernel's run-queue delay, /proc/<pid>/schedstat), summed: a step that
// passes through several of them (the program, its X server, its bus) waits
// at each. On a
// machine with more runnable work than processors a wait of n ms measured by
// it still gives the program n ms to do its part; on an idle machine it is
// the wall clock. It runs at least a sixth as fast as the wall clock, so a
// wait always ends.

#include <QByteArray>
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

class RunQueueClock {
public:
    explicit RunQueueClock(const QList<qint64>& pids)
    {
        for (qint64 pid : pids)
            if (const qint64 waited = RunQueueWaitNs(pid); waited >= 0)
                m_watched.append({pid, waited});
        m_wall.start();
    }
    qint64 wallElapsed() const { return m_wall.elapsed(); }
    qint64 elapsed() const
    {
        const qint64 wall = m_wall.elapsed();
        qint64 starved = 0;
        for (const Watched& w : m_watched)
            if (const qint64 waited = RunQueueWaitNs(w.pid); waited >= 0)
                starved += (waited - w.waitedAtStart) / 1000000;
        return std::max(wall - starved, wall / 6);
    }

private:
    struct Watched {
        qint64 pid;
        qint64 waitedAtStart;
    };
    QList<Watched> m_watched;
    QElapsedTimer m_wall;
};

// Waits for a started process to end, for ms of the time it could run
// (its own run-queue delay does not count); reads its output meanwhile as
// QProcess::waitForFinished does. False when it is still running.
inline bool WaitForFinished(QProcess& process, int ms)
{
    const RunQueueClock clock({process.processId()});
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(100))
            return true;
        if (clock.elapsed() >= ms)
            return process.state() == QProcess::NotRunning;
    }
    return true;
}

} // namespace vztest
