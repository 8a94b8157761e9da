#include "core/cache/UT_SimpleCacheMgr.h"

#include <vector>

UT_SimpleCacheMgr::Entry::~Entry()
{
    Instance()->m_pending.push_back({id, ref, std::this_thread::get_id(), false});
}

void UT_SimpleCacheMgr::DropReleased()
{
    // Dropping a reference may swap its object out and come back here, and
    // the object may be destroyed meanwhile by another thread: each drop is
    // marked as under way while it runs without the lock, and a destroyed
    // object's pending references are taken by Removed.
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        auto it = m_pending.begin();
        while (it != m_pending.end() && (it->owner != me || it->dropping))
            ++it;
        if (it == m_pending.end())
            break;
        it->dropping = true;
        UT_CacheablePtrRefBase* ref = it->ref;
        lock.unlock();
        delete ref;
        lock.lock();
        m_pending.erase(it);  // list iterators survive other insertions and erasures
        m_dropped.notify_all();
    }
}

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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SetMaximumMemoryUsageLocked(type, bytes);
    }
    DropReleased();
}

void UT_SimpleCacheMgr::SetMaximumMemoryUsageLocked(int type, long bytes)
{
    long limit = bytes / kCostUnit;
    if (limit < 1)
        limit = 1;
    auto it = m_caches.find(type);
    if (it == m_caches.end())
        m_caches.emplace(type, std::make_unique<List>(limit));
    else
        it->second->setMaxCost(limit);
}

void UT_SimpleCacheMgr::SetMaximumTotalMemoryUsage(long bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_caches.empty())
            return;
        long total = bytes / kCostUnit;
        if (total < 1)
            total = 1;
        long share = total / static_cast<long>(m_caches.size());
        for (auto& [type, cache] : m_caches)
            cache->setMaxCost(share);
    }
    DropReleased();
}

bool UT_SimpleCacheMgr::ReferenceIsUsed(int type, const UT_CacheablePtrInterface* obj)
{
    if (!obj)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_caches.find(type) == m_caches.end())
            return false;
    }
    // The new reference is made before the old one goes, so the object never
    // sees its last reference dropped here; the old entry leaves first so that
    // replacing it evicts nothing else. The reference is made outside the lock
    // (making it may restore the object from the disk cache).
    UT_CacheablePtrRefBase* ref = obj->CreateRef();
    const qint64 id = obj->Id();
    const long cost = CostOf(obj->Size());
    bool kept;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        List& list = *m_caches.find(type)->second;  // lists are never removed
        list.remove(id);
        kept = list.insert(id, new Entry(id, ref), cost);
    }
    DropReleased();
    return kept;
}

void UT_SimpleCacheMgr::Removed(const UT_Id& id) { Removed(id.Value()); }

void UT_SimpleCacheMgr::Removed(int64_t id)
{
    // The object is going: every reference to it still pending is dropped
    // here, while it lives, and drops of it under way elsewhere are waited
    // for (a drop under way on this thread is the caller's own).
    const std::thread::id me = std::this_thread::get_id();
    std::vector<UT_CacheablePtrRefBase*> refs;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (auto& [type, cache] : m_caches) {
            if (cache->contains(id)) {
                cache->remove(id);
                break;
            }
        }
        for (;;) {
            bool underWay = false;
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                if (it->id != id) {
                    ++it;
                } else if (!it->dropping) {
                    refs.push_back(it->ref);
                    it = m_pending.erase(it);
                } else {
                    underWay = underWay || it->owner != me;
                    ++it;
                }
            }
            if (!underWay)
                break;
            m_dropped.wait(lock);
        }
    }
    for (UT_CacheablePtrRefBase* r : refs)
        delete r;
    DropReleased();
}

void UT_SimpleCacheMgr::ClearCache()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [type, cache] : m_caches)
            cache->clear();
    }
    DropReleased();
}

bool UT_SimpleCacheMgr::HasCache(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_caches.count(type) != 0;
}

long UT_SimpleCacheMgr::MaxCost(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_caches.find(type);
    return it == m_caches.end() ? 0 : static_cast<long>(it->second->maxCost());
}

long UT_SimpleCacheMgr::TotalCost(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_caches.find(type);
    return it == m_caches.end() ? 0 : static_cast<long>(it->second->totalCost());
}

bool UT_SimpleCacheMgr::Holds(int type, int64_t id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_caches.find(type);
    return it != m_caches.end() && it->second->contains(id);
}
