#pragma once
// The table of the plug-in's live objects by number. Work that ends later
// than the call that started it (a scan running on its worker thread) keeps
// the number of the object it reports to, never a pointer, and reaches the
// object only through withObject: once the object removed itself (in its
// destructor) the report finds nothing and is dropped. Numbers start at 1
// (0 names nothing) and are never handed out twice.
//
// The table is process-wide and used from any thread: withObject holds the
// table's lock while the work runs, so an object cannot finish removing
// itself meanwhile. The work must not wait for a thread that removes objects.

#include <cstdint>
#include <map>
#include <mutex>

class IMA_ObjectInterface;

class IMAIC_Mapper {
public:
    // The object's number; an object seen for the first time gets the next one.
    static uint32_t pointerToId(IMA_ObjectInterface* object);
    // The object with that number, or null (never handed out, or removed).
    static IMA_ObjectInterface* idToPointer(uint32_t id);
    // Forgets the object; an object not in the table is ignored.
    static void removePointer(IMA_ObjectInterface* object);

    // Runs work(object) under the table's lock when an object has that number;
    // false (and nothing run) otherwise.
    template <class Work>
    static bool withObject(uint32_t id, Work&& work)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        IMA_ObjectInterface* object = find(id);
        if (!object)
            return false;
        work(object);
        return true;
    }

private:
    static std::recursive_mutex& mutex();
    static IMA_ObjectInterface* find(uint32_t id);
};
