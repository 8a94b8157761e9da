/*
 * Checks threads, the mutex and the lock file of the platform layer against real threads, files
 * and processes. The thread tests hand a pointer to shared state to a free function or to a thread
 * subclass, and read the result only after wait() has returned. The lock file tests work on files
 * in a temporary folder and judge the outcome by return values, by the owner line read back and by
 * what is on disk. For the contest between processes the binary starts itself again, filtered to
 * one helper test, and steers these children through environment variables, a signal file and
 * their standard input.
 */
#include "core/platform/PL_LockFile.h"
#include "core/platform/PL_Mutex.h"
#include "core/platform/PL_Thread.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PL_FileSpec spec(const std::string& path)
{
    return PL_FileSpec(UT_String(path.c_str()));
}

bool exists(const std::string& path)
{
    // lstat does not follow symbolic links, so a dangling link counts as existing; a failure of
    // any kind counts as absent.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file, so callers
    // that expect "" cannot tell the two apart.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Handshake between a test and its thread. open and entered are guarded by mutex, and one
// condition variable serves both directions, so each side waits on its own flag.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    bool entered = false;
    std::atomic<int> calls{0};
};

void waitAtGate(void* arg)
{
    Gate* gate = static_cast<Gate*>(arg);
    ++gate->calls;
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->entered = true;
    gate->cv.notify_all();
    // The predicate covers spurious wake-ups and a gate opened before the wait began. Waiting
    // releases the mutex, which is what lets the test see entered.
    gate->cv.wait(lock, [&] { return gate->open; });
}

// The mutex guards the two plain integers; the test reads them without it only once the threads
// have been waited for.
struct Counter {
    PL_Mutex mutex;
    long value = 0;
    int lockErrors = 0;
};

void addMany(void* arg)
{
    Counter* c = static_cast<Counter*>(arg);
    for (int i = 0; i < 20000; ++i) {
        if (c->mutex.Lock() != 0)
            ++c->lockErrors;
        // Reading and writing are separate steps so that a missing lock shows: two threads that
        // both read 7 would both store 8, and one increment would be lost.
        long v = c->value;
        c->value = v + 1;
        if (c->mutex.Unlock() != 0)
            ++c->lockErrors;
    }
}

class Summer : public PL_Thread {
public:
    void Run() override
    {
        for (int i = 1; i <= 100; ++i)
            m_sum += i;
        Snooze(1);
    }
    int m_sum = 0;
};

} // namespace

TEST(Threads, StartReturnsWhileTheThreadRuns)
{
    // The gate is declared before the thread so that it is destroyed after it; the thread function
    // holds a bare pointer to it.
    Gate gate;
    PL_SimpleThread thread(&waitAtGate, &gate);
    thread.Start(); // must not wait for the function, which waits for us
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.cv.wait(lock, [&] { return gate.entered; });
        // Checked with the mutex held and open still false: the function cannot get past its wait,
        // so the answer does not depend on timing.
        EXPECT_TRUE(thread.isRunning());
        gate.open = true;
        gate.cv.notify_all();
    }
    EXPECT_TRUE(thread.wait());
    EXPECT_TRUE(thread.isFinished());
    EXPECT_EQ(gate.calls.load(), 1);
}

TEST(Threads, RunExecutesOnTheNewThread)
{
    Summer s;
    s.Start();
    EXPECT_TRUE(s.wait());
    // 1 + 2 + ... + 100 = 100 * 101 / 2 = 5050. m_sum needs no lock because it is read after
    // wait().
    EXPECT_EQ(s.m_sum, 5050);
}

TEST(Threads, MutexSerialisesTheThreads)
{
    Counter counter;
    std::vector<std::unique_ptr<PL_SimpleThread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(std::make_unique<PL_SimpleThread>(&addMany, &counter));
    // The threads are built first and started together afterwards, so that their loops overlap and
    // compete for the mutex.
    for (auto& t : threads)
        t->Start();
    for (auto& t : threads)
        EXPECT_TRUE(t->wait());
    // 4 threads times 20000 rounds; a lower number means lost increments.
    EXPECT_EQ(counter.value, 80000);
    EXPECT_EQ(counter.lockErrors, 0);
}

TEST(LockFile, HoldsReleasesAndRefuses)
{
    TestTempDir tmp;
    const std::string path = tmp.file("library.vzc.lock");
    // The unnamed stream is closed at the end of the statement, so the content is on disk before
    // Lock looks at the file.
    std::ofstream(tmp.file("taken.lock")) << "someone else";
    {
        PL_LockFile other;
        EXPECT_FALSE(other.Lock(spec(tmp.file("taken.lock"))));
        EXPECT_FALSE(other.IsLocked());
        EXPECT_EQ(other.Unlock(), 0);
    }
    // Read after other is destroyed, so the refused Lock, the Unlock with nothing held and the
    // destructor must all have left the foreign file alone.
    EXPECT_EQ(readFile(tmp.file("taken.lock")), "someone else");

    PL_LockFile lock;
    EXPECT_EQ(lock.Unlock(), 0);
    ASSERT_TRUE(lock.Lock(spec(path)));
    EXPECT_TRUE(exists(path));
    EXPECT_TRUE(lock.Lock(spec(path))); // already ours
    PL_LockFile::Owner owner;
    ASSERT_TRUE(PL_LockFile::ReadOwner(spec(path), owner));
    EXPECT_EQ(owner.pid, static_cast<long>(::getpid()));
    EXPECT_EQ(owner.host, PL_LockFile::HostName());
    EXPECT_FALSE(PL_LockFile::IsStale(spec(path)));

    PL_LockFile second;
    // Exclusion works per object: a second PL_LockFile in the same process is refused as long as
    // the first one holds the path.
    EXPECT_FALSE(second.Lock(spec(path)));
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(lock.Unlock(), 0);
    // An object that was refused before can be used again once the path is free.
    EXPECT_TRUE(second.Lock(spec(path)));

    // Taking another path releases the first lock.
    ASSERT_TRUE(second.Lock(spec(tmp.file("other.lock"))));
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(exists(tmp.file("other.lock")));

    // Destruction releases.
    {
        PL_LockFile scoped;
        ASSERT_TRUE(scoped.Lock(spec(path)));
    }
    EXPECT_FALSE(exists(path));

    // A lock file replaced behind our back is not ours to delete.
    ASSERT_TRUE(lock.Lock(spec(path)));
    // The path now leads to a new file, not the one Lock made. Unlock still returns 0 but must
    // leave the replacement in place.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    std::ofstream(path) << "1 elsewhere\n";
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_TRUE(exists(path));

    EXPECT_FALSE(PL_LockFile().Lock(PL_FileSpec()));
    // Nothing has made the folder "no", and Lock is expected to refuse rather than create it.
    EXPECT_FALSE(PL_LockFile().Lock(spec(tmp.file("no/folder.lock"))));
}

TEST(LockFile, StaleLocksAreRecognised)
{
    TestTempDir tmp;
    const std::string host = PL_LockFile::HostName();
    // old: the file was last written an hour ago; otherwise its time is not
    // yet past (as for a file being written right now).
    struct Case {
        // content and old describe the file; readable is the answer expected of ReadOwner and
        // stale the one expected of IsStale. With a readable owner, age does not matter: a dead
        // process here is stale at once, a live one never. Without an owner, age decides: "12
        // no-newline" is not stale when new but stale when old.
        std::string content;
        bool old;
        bool readable;
        bool stale;
    } cases[] = {
        {"999999999 " + host + "\n", false, true, true}, // no such process here
        {std::to_string(::getpid()) + " " + host + "\n", false, true, false},
        {std::to_string(::getpid()) + " " + host + "\n", true, true, false},
        {"999999999 another-host\n", true, true, false}, // cannot tell for another host
        // Without an owner: being written now, or left by a crash long ago.
        {"", false, false, false},
        {"12 no-newline", false, false, false},
        {"-5 " + host + "\n", false, false, false},
        {"abc " + host + "\n", false, false, false},
        {"", true, false, true},
        {"12 no-newline", true, false, true},
        {"abc " + host + "\n", true, false, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content + (c.old ? " (old)" : " (new)"));
        // A fresh name per case (l0, l1, ...) keeps one case's file out of the next.
        const std::string path = tmp.file("l" + std::to_string(i++));
        std::ofstream(path) << c.content;
        // The first entry, the access time, is left as it is; the second is the modification time.
        // Setting it an hour ahead keeps a new file from ageing during a slow run.
        const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + (c.old ? -3600 : 3600), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        PL_LockFile::Owner owner;
        EXPECT_EQ(PL_LockFile::ReadOwner(spec(path), owner), c.readable);
        EXPECT_EQ(PL_LockFile::IsStale(spec(path)), c.stale);
    }
}

// A lock file a running process holds is never stale, whatever it holds
// and however old; once released by its process's end it is taken over, in
// one step, by one of the processes asking.
TEST(LockFile, AHeldLockIsNeverStaleAndALeftOneIsTakenOverOnce)
{
    TestTempDir tmp;
    const std::string path = tmp.file("held.lock");
    PL_LockFile holder;
    ASSERT_TRUE(holder.Lock(spec(path)));
    // Empty and an hour old is what counts as stale in the test above; here only the living holder
    // speaks against it.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_FALSE(PL_LockFile::IsStale(spec(path)));
    PL_LockFile other;
    EXPECT_FALSE(other.TakeOverStale(spec(path)));
    EXPECT_FALSE(other.IsLocked());
    // The refused takeover must not have written its own owner line into the file.
    EXPECT_EQ(readFile(path), "");

    // A lock made by a process that ended is taken over by exactly one.
    ASSERT_EQ(holder.Unlock(), 0);
    std::ofstream(path) << "999999999 " << PL_LockFile::HostName() << "\n";
    PL_LockFile first, second;
    EXPECT_TRUE(first.TakeOverStale(spec(path)));
    // The first object now holds the lock, with this running process as its owner, so there is
    // nothing stale left to take.
    EXPECT_FALSE(second.TakeOverStale(spec(path)));
    PL_LockFile::Owner owner;
    ASSERT_TRUE(PL_LockFile::ReadOwner(spec(path), owner));
    EXPECT_EQ(owner.pid, static_cast<long>(::getpid()));
    EXPECT_EQ(first.Unlock(), 0);
    EXPECT_FALSE(exists(path));
    // Nothing of the takeover is left beside it.
    std::vector<std::string> left;
    // Hidden entries are listed too, so a leftover with a leading dot would also be found.
    for (const auto& entry : QDir(QString::fromStdString(tmp.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        left.push_back(entry.toStdString());
    // The message is evaluated only if the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(left.empty()) << left.front();
}

// Run in a child process by the test below: waits for the start signal, tries
// the lock once, reports, and holds the lock until its input is closed.
TEST(LockFileChild, TryOnceAndHold)
{
    const QByteArray path = qgetenv("VZ_LOCKFILE_CHILD");
    const QByteArray go = qgetenv("VZ_LOCKFILE_GO");
    // In an ordinary run of the suite the variables are not set and the helper skips itself; only
    // the parent test supplies them.
    if (path.isEmpty() || go.isEmpty())
        GTEST_SKIP() << "helper of LockFile.OnlyOneProcessWins";
    // Waits at least 60 seconds (600000 times 100 microseconds) for the signal file, then tries
    // the lock anyway.
    for (int i = 0; i < 600000 && !exists(go.toStdString()); ++i)
        ::usleep(100);
    PL_LockFile lock;
    const bool won = lock.Lock(spec(path.toStdString()));
    std::printf("\n%s\n", won ? "LOCK-WON" : "LOCK-LOST");
    // Output to a pipe is buffered; without the flush the parent would wait for the report while
    // this process waits for its input to close.
    std::fflush(stdout);
    char c;
    // read returns 0 once the parent closes its end, and -1 on an error; both end the loop.
    while (::read(0, &c, 1) > 0) {
    }
    EXPECT_EQ(lock.Unlock(), 0);
}

TEST(LockFile, OnlyOneProcessWins)
{
    TestTempDir tmp;
    const std::string path = tmp.file("shared.lock");
    const std::string go = tmp.file("go");
    const int count = 5;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VZ_LOCKFILE_CHILD", QString::fromStdString(path));
        env.insert("VZ_LOCKFILE_GO", QString::fromStdString(go));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // The child is this same test binary, limited to the helper test.
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LockFileChild.TryOnceAndHold"});
        ASSERT_TRUE(p->waitForStarted(60000));
        children.push_back(std::move(p));
    }
    // The signal is given after the children have been started, so that they try at nearly the
    // same moment. Only the file's existence counts.
    std::ofstream(go) << "go";

    int won = 0, lost = 0;
    qint64 winnerPid = 0;
    for (auto& p : children) {
        QByteArray out;
        // The report can arrive in pieces, mixed with gtest's own lines, so the output is
        // collected until a marker is complete. A child that stays silent or ends early is counted
        // on neither side and fails the sums below.
        while (!out.contains("LOCK-WON") && !out.contains("LOCK-LOST")) {
            if (!p->waitForReadyRead(120000))
                break;
            out += p->readAllStandardOutput();
        }
        if (out.contains("LOCK-WON")) {
            ++won;
            // Must be read while the child runs, since QProcess reports 0 afterwards; the child is
            // still holding on its open input.
            winnerPid = p->processId();
        } else if (out.contains("LOCK-LOST")) {
            ++lost;
        }
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, count - 1);

    // While the winner holds it, nobody else gets it, this process included.
    PL_LockFile mine;
    EXPECT_FALSE(mine.Lock(spec(path)));
    PL_LockFile::Owner owner;
    ASSERT_TRUE(PL_LockFile::ReadOwner(spec(path), owner));
    EXPECT_EQ(owner.pid, static_cast<long>(winnerPid));
    EXPECT_EQ(owner.host, PL_LockFile::HostName());
    EXPECT_FALSE(PL_LockFile::IsStale(spec(path)));

    // Closing the input ends the read loop in the children; the winner then unlocks, which the
    // checks below rely on.
    for (auto& p : children)
        p->closeWriteChannel();
    for (auto& p : children) {
        EXPECT_TRUE(vztest::WaitForFinished(*p, 120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(mine.Lock(spec(path)));
}
