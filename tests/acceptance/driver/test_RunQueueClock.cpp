#include "support/RunQueueClock.h"

#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that spins, or sleeps, on one processor until it is killed.
pid_t Child(int cpu, bool spin)
{
    const pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
        for (;;)
            if (!spin)
                pause();
    }
    return pid;
}

int FirstAllowedCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            return i;
    return 0;
}

struct Clocked {
    qint64 wall;
    qint64 session;
};

// A child that sleeps while a child of its own spins on the processor.
pid_t ParentOfSpinner(int cpu)
{
    const pid_t pid = fork();
    if (pid == 0) {
        Child(cpu, true);
        for (;;)
            pause();
    }
    return pid;
}

// Runs the clock for a second of wall time on `watched`.
Clocked RunFor(pid_t watched, bool followDescendants = false)
{
    const vztest::RunQueueClock clock({watched}, followDescendants);
    while (clock.wallElapsed() < 1000)
        QThread::msleep(50);
    return {clock.wallElapsed(), clock.elapsed()};
}

} // namespace

// Waits count the time the program could run: a program that shares its
// processor with another busy one gets more wall time, an idle one none.
TEST(RunQueueClock, StretchesByTheTimeTheProgramWaitedForAProcessor)
{
    const int cpu = FirstAllowedCpu();
    const pid_t spinner = Child(cpu, true);
    const pid_t rival = Child(cpu, true);
    const pid_t sleeper = Child(cpu, false);
    ASSERT_GT(spinner, 0);
    ASSERT_GT(rival, 0);
    ASSERT_GT(sleeper, 0);

    const Clocked shared = RunFor(spinner);
    const Clocked idle = RunFor(sleeper);
    for (pid_t pid : {spinner, rival, sleeper}) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    // Two busy processes on one processor: each waits about half the time.
    EXPECT_LT(shared.session, shared.wall * 3 / 4) << "wall " << shared.wall;
    EXPECT_GE(shared.session, shared.wall / 6) << "the clock must still end a wait";
    // A sleeping process never waits for a processor.
    EXPECT_GE(idle.session, idle.wall - 20) << "wall " << idle.wall;
    // A process that is gone leaves the wall clock.
    const vztest::RunQueueClock gone({spinner});
    QThread::msleep(100);
    EXPECT_GE(gone.elapsed(), 100);
}

// A script that waits on a browser gets the browser's time: the clock
// follows the processes the watched one starts, and only when asked to.
TEST(RunQueueClock, FollowsTheProcessesTheWatchedOneStarted)
{
    const int cpu = FirstAllowedCpu();
    const pid_t rival = Child(cpu, true);
    const pid_t parent = ParentOfSpinner(cpu);
    ASSERT_GT(rival, 0);
    ASSERT_GT(parent, 0);
    // The grandchild exists once the parent's children list names it.
    for (int i = 0; i < 200 && vztest::DescendantPids(parent).isEmpty(); ++i)
        QThread::msleep(10);
    const QList<qint64> descendants = vztest::DescendantPids(parent);
    ASSERT_EQ(descendants.size(), 1);

    const Clocked followed = RunFor(parent, true);
    const Clocked alone = RunFor(parent, false);
    for (pid_t pid : {rival, parent, pid_t(descendants.first())}) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    EXPECT_LT(followed.session, followed.wall * 3 / 4) << "wall " << followed.wall;
    EXPECT_GE(alone.session, alone.wall - 20) << "wall " << alone.wall;
}

// A wait ends true only for a program that ran and ended; one that overruns
// is stopped, and one that could not be started never finished.
TEST(RunQueueClock, WaitsTellAnEndFromAnOverrunAndFromAProgramNeverStarted)
{
    QProcess ended;
    ended.start("true", {});
    EXPECT_TRUE(vztest::WaitForFinished(ended, 60000));

    QProcess missing;
    missing.start("/nonexistent/program", {});
    EXPECT_FALSE(vztest::WaitForFinished(missing, 60000));

    QProcess overrun;
    overrun.start("sleep", {"60"});
    ASSERT_TRUE(overrun.waitForStarted());
    EXPECT_FALSE(vztest::FinishOrStop(overrun, 300));
    EXPECT_EQ(overrun.state(), QProcess::NotRunning) << "an overrun is stopped";
}
