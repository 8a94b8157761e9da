#pragma once
// A child program a test waits on: started without a shell, its output read
// while it runs (no pipe left to fill), stopped when it outlives its time,
// and what it printed kept for the failure message.

#include "support/RunQueueClock.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace vztest {

struct ChildResult {
    bool started = false;
    bool finished = false; // false: it was stopped at its time limit
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString what; // program and arguments, for messages

    bool Ok() const { return started && finished && exitCode == 0; }
    // Why it did not succeed, with what it printed.
    std::string Report() const
    {
        QString text = what + ": ";
        if (!started)
            text += "could not be started";
        else if (!finished)
            text += "did not finish in time and was stopped";
        else
            text += QString("exit code %1").arg(exitCode);
        if (!err.isEmpty())
            text += "\n--- standard error:\n" + QString::fromUtf8(err.right(4000));
        if (!out.isEmpty())
            text += QString("\n--- standard output: %1 bytes").arg(out.size());
        return text.toStdString();
    }
};

inline ChildResult RunChild(const QString& program, const QStringList& args, int timeoutMs = 60000,
                            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                            const QByteArray& input = QByteArray(), const QString& workingFolder = QString())
{
    ChildResult r;
    r.what = program + " " + args.join(' ');
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(program, args);
    r.started = p.waitForStarted(timeoutMs);
    if (!r.started)
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    // The wait reads both channels as data arrives, and counts the time the
    // child could run (a loaded machine does not stop it early).
    r.finished = FinishOrStop(p, timeoutMs);
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.exitCode = r.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

#ifdef VZ_TEST_DEFERRED_CANCEL
// The environment for scanimage on SANE's test device: with the reader's
// cancellation kept deferred (tests/support/DeferredCancel.c), so a finished
// scan never leaves scanimage hanging.
inline QProcessEnvironment ScanimageEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", VZ_TEST_DEFERRED_CANCEL);
    return env;
}
#endif

} // namespace vztest
