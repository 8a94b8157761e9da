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

// Runs the clock for a second of wall time on `watched`.
Clocked RunFor(pid_t watched)
{
    const vztest::RunQueueClock clock({watched});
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
