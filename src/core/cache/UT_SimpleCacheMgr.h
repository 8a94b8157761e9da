#pragma once
// The memory cache: per cache type, a least-recently-used set of references
// that keep objects in memory, limited by a total cost counted in units of
// 100,000 bytes. An evicted reference lets its object be swapped out.

#include "core/cache/UT_CacheablePtrInterface.h"
#include "core/base/UT_Id.h"

#include <QCache>

#include <map>
#include <memory>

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
    bool HasCache(int type) const { return m_caches.count(type) != 0; }
    long MaxCost(int type) const;
    long TotalCost(int type) const;
    bool Holds(int type, int64_t id) const;

    static long CostOf(unsigned size);

    // The three shared lists (1 bitmap buffers, 2 shaders, 3 platform images)
    // exist from the start, sharing this many bytes until the application
    // sets the user's limit.
    static constexpr long kDefaultTotalBytes = 512L * 1024 * 1024;

private:
    UT_SimpleCacheMgr();
    std::map<int, std::unique_ptr<QCache<qint64, UT_CacheablePtrRefBase>>> m_caches;
};
