#include "core/cache/UT_SimpleCacheMgr.h"

UT_SimpleCacheMgr* UT_SimpleCacheMgr::Instance()
{
    // Never destroyed: dropping references at exit would swap objects out
    // while the program ends.
    static UT_SimpleCacheMgr* instance = new UT_SimpleCacheMgr;
    return instance;
}

UT_SimpleCacheMgr::UT_SimpleCacheMgr()
{
    for (int type = 1; type <= 3; ++type)
        SetMaximumMemoryUsage(type, 1000);
    SetMaximumTotalMemoryUsage(kDefaultTotalBytes);
}

long UT_SimpleCacheMgr::CostOf(unsigned size)
{
    long cost = static_cast<long>(size) / kCostUnit;
    return cost == 0 ? 1 : cost;
}

void UT_SimpleCacheMgr::SetMaximumMemoryUsage(int type, long bytes)
{
    long limit = bytes / kCostUnit;
    if (limit < 1)
        limit = 1;
    auto it = m_caches.find(type);
    if (it == m_caches.end())
        m_caches.emplace(type, std::make_unique<QCache<qint64, UT_CacheablePtrRefBase>>(limit));
    else
        it->second->setMaxCost(limit);
}

void UT_SimpleCacheMgr::SetMaximumTotalMemoryUsage(long bytes)
{
    if (m_caches.empty())
        return;
    long total = bytes / kCostUnit;
    if (total < 1)
        total = 1;
    long share = total / static_cast<long>(m_caches.size());
    for (auto& [type, cache] : m_caches)
        cache->setMaxCost(share);
}

bool UT_SimpleCacheMgr::ReferenceIsUsed(int type, const UT_CacheablePtrInterface* obj)
{
    auto it = m_caches.find(type);
    if (it == m_caches.end() || !obj)
        return false;
    // The new reference is made before the old one goes, so the object never
    // sees its last reference dropped here; the old entry leaves first so that
    // replacing it evicts nothing else.
    UT_CacheablePtrRefBase* ref = obj->CreateRef();
    it->second->remove(obj->Id());
    return it->second->insert(obj->Id(), ref, CostOf(obj->Size()));
}

void UT_SimpleCacheMgr::Removed(const UT_Id& id) { Removed(id.Value()); }

void UT_SimpleCacheMgr::Removed(int64_t id)
{
    for (auto& [type, cache] : m_caches) {
        if (cache->contains(id)) {
            cache->remove(id);
            return;
        }
    }
}

void UT_SimpleCacheMgr::ClearCache()
{
    for (auto& [type, cache] : m_caches)
        cache->clear();
}

long UT_SimpleCacheMgr::MaxCost(int type) const
{
    auto it = m_caches.find(type);
    return it == m_caches.end() ? 0 : static_cast<long>(it->second->maxCost());
}

long UT_SimpleCacheMgr::TotalCost(int type) const
{
    auto it = m_caches.find(type);
    return it == m_caches.end() ? 0 : static_cast<long>(it->second->totalCost());
}

bool UT_SimpleCacheMgr::Holds(int type, int64_t id) const
{
    auto it = m_caches.find(type);
    return it != m_caches.end() && it->second->contains(id);
}
