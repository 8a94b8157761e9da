#pragma once
// The memory cache: per cache type, a least-recently-used set of references
// that keep objects in memory, limited by a total cost counted in units of
// 100,000 bytes. An evicted reference lets its object be swapped out.
// Safe to call from several threads at once (frames drawn side by side take
// references to their buffers): the lists are used under one lock, and
// references leaving them are dropped after it is released, since dropping
// the last one swaps an object out, which may come back here.

#include "core/cache/UT_CacheablePtrInterface.h"
#include "core/base/UT_Id.h"

#include <QCache>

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
    // What a list holds: a reference, handed on to the thread's list of
    // dropped references when the entry goes.
    struct Entry {
        explicit Entry(UT_CacheablePtrRefBase* r) : ref(r) {}
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        UT_CacheablePtrRefBase* ref;
    };
    using List = QCache<qint64, Entry>;

    UT_SimpleCacheMgr();
    void SetMaximumMemoryUsageLocked(int type, long bytes);
    // Deletes the references the calling thread's list operations dropped;
    // called with the lock released.
    static void DropReleased();

    mutable std::mutex m_mutex;
    std::map<int, std::unique_ptr<List>> m_caches;
};
