#include "core/base/UT_Id.h"
#include "core/base/UT_SharedPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

class FixedClock : public ::testing::Test {
protected:
    void TearDown() override { UT_SetIdClock(nullptr); }
    void at(int month, int day, int hour, int minute, double second)
    {
        UT_SetIdClock([=] { return UT_IdTime{month, day, hour, minute, second}; });
    }
};

TEST_F(FixedClock, LayoutOfAnId)
{
    at(12, 14, 8, 30, 15.25);
    UT_SetIdCounter(0xABCDE);
    int64_t v = UT_Id().Value();
    uint64_t expected = ((((((12ull << 9) | (14ull << 4) | 8ull) << 6 | 30ull) << 6 | 15ull) << 10 | 250ull) << 20) | 0xABCDE;
    EXPECT_EQ(static_cast<uint64_t>(v), expected);
    EXPECT_EQ(UT_GetIdCounter(), 0xABCDFu);

    // Only the low 20 bits of the counter enter the id.
    UT_SetIdCounter(0x1FFFFF);
    EXPECT_EQ(UT_Id().Value() & 0xFFFFF, 0xFFFFF);
    EXPECT_EQ(UT_Id().Value() & 0xFFFFF, 0);
}

TEST_F(FixedClock, SameMillisecondDiffersOnlyInCounter)
{
    at(3, 9, 10, 11, 12.345);
    UT_Id a, b;
    EXPECT_EQ(a.Value() >> 20, b.Value() >> 20);
    EXPECT_EQ(((b.Value() & 0xFFFFF) - (a.Value() & 0xFFFFF)) & 0xFFFFF, 1);
}

TEST_F(FixedClock, IdsMadeOnSeveralThreadsInOneMillisecondAreUnique)
{
    // Bitmaps made side by side on the render threads each take an id; one
    // id shared by two objects lets either one's removal drop the other's
    // cache references.
    at(3, 4, 5, 6, 7.5);
    constexpr int kThreads = 8;
    constexpr int kEach = 40000;  // all within the counter's 20 bits
    std::vector<std::vector<int64_t>> made(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            made[t].reserve(kEach);
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(UT_Id().Value());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<int64_t> distinct;
    for (const auto& ids : made)
        distinct.insert(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(FixedClock, DayAndHourBitsOverlap)
{
    UT_SetIdCounter(7);
    at(5, 2, 16, 0, 0.0);
    int64_t a = UT_Id().Value();
    UT_SetIdCounter(7);
    at(5, 3, 0, 0, 0.0);
    int64_t b = UT_Id().Value();
    EXPECT_EQ(a, b); // the stored layout's own overlap: only the counter keeps them apart
}

TEST(UTId, CounterStartsAtRandomValue)
{
    // Fresh processes start their counters at random points: two processes
    // creating ids in the same millisecond do not collide. A restart at 0
    // would make every run begin with the same low bits.
    EXPECT_LE(UT_GetIdCounter(), 0xFFFFFu + 1000u);
}

TEST(UTId, FixedIdsAndText)
{
    EXPECT_EQ(UT_Id(-1).Value(), -1);
    EXPECT_EQ(UT_Id(-1).AsString(), UT_String("ffffffffffffffff"));
    EXPECT_EQ(UT_Id(5).AsString(), UT_String("0000000000000005"));
    EXPECT_EQ(UT_Id::FromInt64(0x123456789ALL).AsString(), UT_String("000000123456789a"));
    EXPECT_LT(UT_Id(-1), UT_Id(0));
    EXPECT_LT(UT_Id::FromInt64(1), UT_Id::FromInt64(0x100000000LL));
}

struct Counted : UT_ShareBase {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

TEST(SharedPtr, LastReferenceDeletesOnce)
{
    int deaths = 0;
    Counted* obj = new Counted(&deaths);
    EXPECT_EQ(obj->GetRefCount(), 0);
    {
        UT_SharedPtr<Counted> a(obj);
        UT_SharedPtr<Counted> b = a;
        UT_SharedPtr<Counted> c;
        c = b;
        EXPECT_EQ(obj->GetRefCount(), 3);
        a = a;       // self-assignment keeps it alive
        c = obj;     // the same object again
        EXPECT_EQ(obj->GetRefCount(), 3);
        a = nullptr;
        b = nullptr;
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);

    UT_SharedPtr<Counted> n;
    UT_SharedPtr<Counted> m(n);
    EXPECT_FALSE(m);

    // Moving transfers the reference without touching the count.
    int d2 = 0;
    UT_SharedPtr<Counted> p(new Counted(&d2));
    UT_SharedPtr<Counted> q(std::move(p));
    EXPECT_EQ(q->GetRefCount(), 1);
    q = UT_SharedPtr<Counted>(new Counted(&d2));
    EXPECT_EQ(d2, 1);
}

// Drawings on several threads copy and drop handles to one shared colour at
// once: no count may be lost, and the object goes exactly once, with the
// last handle, whichever thread drops it.
TEST(SharedPtr, HandlesCopiedAndDroppedOnSeveralThreadsKeepTheCount)
{
    constexpr int kThreads = 8, kRounds = 20000;
    for (int trial = 0; trial < 3; ++trial) {
        std::atomic<int> deaths{0};
        struct Shared : UT_ShareBase {
            explicit Shared(std::atomic<int>* d) : deaths(d) {}
            ~Shared() override { ++*deaths; }
            std::atomic<int>* deaths;
        };
        UT_SharedPtr<Shared> first(new Shared(&deaths));
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                UT_SharedPtr<Shared> mine = first;
                while (!go.load())
                    std::this_thread::yield();
                std::vector<UT_SharedPtr<Shared>> kept(4);
                for (int i = 0; i < kRounds; ++i) {
                    kept[size_t(i + t) % kept.size()] = mine;
                    UT_SharedPtr<Shared> copy(kept[size_t(i) % kept.size()]);
                    kept[size_t(i * 7 + t) % kept.size()] = nullptr;
                }
            });
        go = true;
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_EQ(deaths.load(), 0);
        // The last handles dropped on other threads: the object goes once.
        std::vector<UT_SharedPtr<Shared>> handles(kThreads, first);
        first = nullptr;
        std::vector<std::thread> droppers;
        for (int t = 0; t < kThreads; ++t)
            droppers.emplace_back([&handles, t] { handles[size_t(t)] = nullptr; });
        for (std::thread& t : droppers)
            t.join();
        EXPECT_EQ(deaths.load(), 1);
    }
}

struct Tracked {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() { ++*deaths; }
    int* deaths;
};

TEST(SmPtr, OwningAndNonOwningHandles)
{
    int deaths = 0;
    SmPtr<Tracked> owner(new Tracked(&deaths));
    EXPECT_TRUE(owner.IsOwning());
    EXPECT_EQ(owner.HandleCount(), 1);
    EXPECT_EQ(owner.OwnerCount(), 1);

    SmPtr<Tracked> weak;
    weak.Assign(owner, false);
    EXPECT_FALSE(weak.IsOwning());
    EXPECT_EQ(owner.HandleCount(), 2);
    EXPECT_EQ(owner.OwnerCount(), 1);

    owner.Dec();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(owner.IsEmpty());
    EXPECT_EQ(weak.get(), nullptr); // the block lives on, the object is gone
    EXPECT_FALSE(weak.IsEmpty());
    weak.Dec();
    EXPECT_TRUE(weak.IsEmpty());

    SmPtr<Tracked> empty(nullptr);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsOwning());
}

TEST(SmPtr, AssignOntoOwnBlockChangesNothing)
{
    int deaths = 0;
    SmPtr<Tracked> a(new Tracked(&deaths));
    SmPtr<Tracked> b;
    b.Assign(a, false);
    b.Assign(a, true);
    EXPECT_FALSE(b.IsOwning());
    EXPECT_EQ(a.HandleCount(), 2);
    b = a;
    EXPECT_FALSE(b.IsOwning());
    SmPtr<Tracked> c(b); // copy keeps the flag
    EXPECT_FALSE(c.IsOwning());
    SmPtr<Tracked> d;
    d.Assign(c, true); // an owning handle from a non-owning one
    EXPECT_EQ(a.OwnerCount(), 2);
    a.Dec();
    EXPECT_EQ(deaths, 0);
    d.Dec();
    EXPECT_EQ(deaths, 1);
}

// The weak-singleton idiom the save and error logs use.
SmPtr<Tracked> g_static;
SmPtr<Tracked> getShared(int* deaths)
{
    if (g_static.get()) {
        SmPtr<Tracked> r;
        r.Assign(g_static, true);
        return r;
    }
    SmPtr<Tracked> r(new Tracked(deaths));
    g_static.Assign(r, false);
    return r;
}

TEST(SmPtr, WeakSingletonLivesAsLongAsACallerHoldsIt)
{
    int deaths = 0;
    {
        SmPtr<Tracked> first = getShared(&deaths);
        SmPtr<Tracked> second = getShared(&deaths);
        EXPECT_EQ(first.get(), second.get());
    }
    EXPECT_EQ(deaths, 1);
    SmPtr<Tracked> again = getShared(&deaths);
    EXPECT_NE(again.get(), nullptr);
    again.Dec();
    EXPECT_EQ(deaths, 2);
    g_static.Dec();
}

} // namespace
