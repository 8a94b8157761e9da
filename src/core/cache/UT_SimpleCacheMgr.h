#pragma once
// The memory cache: per cache type, a least-recently-used set of references
// that keep objects in memory, limited by a total cost counted in units of
// 100,000 bytes. An evicted reference lets its object be swapped out.
// Safe to call from several threads at once (frames drawn side by side take
// references to their buffers): the lists are used under one lock, and
// references leaving them are dropped after it is released, since dropping
// the last one swaps an object out, which may come back here. Until it is
// dropped, a reference that left a list stays known by its object's id, so
// that an object being destroyed on another thread drops it first (or waits
// for the drop under way) and no reference outlives its object.

#include "core/cache/UT_CacheablePtrInterface.h"
#include "core/base/UT_Id.h"

#include <QCache>

#include <condition_variable>
#include <list>
#include <thread>

#include <map>
#include <memory>
#include <mutex>

class UT_SimpleCacheMgr {
public:
    static UT_SimpleCacheMgr* Instance();

    static constexpr long kCostUnit = 100000;

    void SetMaximumMemoryUsage(int type, long bytes);
    void SetMaximumTotalMemoryUsage(long bytes);
    // Keeps a new reference of obj in its type's list; false when its cost
    // alone passes the limit (the reference is then dropped at once) or the
    // type has no list.
    bool ReferenceIsUsed(int type, const UT_CacheablePtrInterface* obj);
    void Removed(const UT_Id& id);
    void Removed(int64_t id);
    void ClearCache();

    // Inspection, for tests and diagnostics.
    bool HasCache(int type) const;
    long MaxCost(int type) const;
    long TotalCost(int type) const;
    bool Holds(int type, int64_t id) const;

    static long CostOf(unsigned size);

    // The three shared lists (1 bitmap buffers, 2 shaders, 3 platform images)
    // exist from the start, sharing this many bytes until the application
    // sets the user's limit.
    static constexpr long kDefaultTotalBytes = 512L * 1024 * 1024;

private:
    // What a list holds: a reference, handed on to the pending drops when
    // the entry goes (always under the lock, as every list operation is).
    struct Entry {
        Entry(qint64 i, UT_CacheablePtrRefBase* r) : id(i), ref(r) {}
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        qint64 id;
        UT_CacheablePtrRefBase* ref;
    };
    using List = QCache<qint64, Entry>;

    // A reference that left a list and is still to be deleted by the thread
    // whose list operation let it go.
    struct PendingDrop {
        qint64 id;
        UT_CacheablePtrRefBase* ref;
        std::thread::id owner;
        bool dropping;
    };

    UT_SimpleCacheMgr();
    void SetMaximumMemoryUsageLocked(int type, long bytes);
    // Deletes, one at a time, the references the calling thread's list
    // operations let go; called with the lock released.
    void DropReleased();

    mutable std::mutex m_mutex;
    std::map<int, std::unique_ptr<List>> m_caches;
    std::list<PendingDrop> m_pending;
    std::condition_variable m_dropped;
};
