/*
 * Numbers live objects and finds them again by number. Two maps mirror each other, so each change
 * touches both under the one lock.
 */
#include "IMAIC_Mapper.h"

namespace {

struct Table {
    std::map<IMA_ObjectInterface*, uint32_t> ids;
    std::map<uint32_t, IMA_ObjectInterface*> objects;
    uint32_t next = 1;
};

Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

// Recursive, so that work run by withObject can call the mapper again on the same thread without
// deadlock.
std::recursive_mutex& IMAIC_Mapper::mutex()
{
    static std::recursive_mutex m;
    return m;
}

// Takes no lock itself; the caller must hold it.
IMA_ObjectInterface* IMAIC_Mapper::find(uint32_t id)
{
    auto& t = TheTable();
    auto it = t.objects.find(id);
    return it == t.objects.end() ? nullptr : it->second;
}

uint32_t IMAIC_Mapper::pointerToId(IMA_ObjectInterface* object)
{
    if (!object)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(mutex());
    auto& t = TheTable();
    auto it = t.ids.find(object);
    if (it != t.ids.end())
        return it->second;
    const uint32_t id = t.next++;
    t.ids.emplace(object, id);
    t.objects.emplace(id, object);
    return id;
}

IMA_ObjectInterface* IMAIC_Mapper::idToPointer(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return find(id);
}

void IMAIC_Mapper::removePointer(IMA_ObjectInterface* object)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    auto& t = TheTable();
    auto it = t.ids.find(object);
    if (it == t.ids.end())
        return;
    // Goes first, because it reads the number through the iterator erased next.
    t.objects.erase(it->second);
    t.ids.erase(it);
}
