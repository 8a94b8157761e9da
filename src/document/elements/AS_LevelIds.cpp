/*
 * Reads and writes the id types and reads the element kind as plain ints, through two templates
 * that give all three id types the same stored form.
 */
#include "document/elements/AS_LevelIds.h"

#include "core/store/CPersistentStore.h"

namespace {

template <class Id>
CPersistentStore& writeId(CPersistentStore& store, const Id& id)
{
    return store << static_cast<int>(id.GetId());
}

template <class Id>
CPersistentStore& readId(CPersistentStore& store, Id& id)
{
    // -1 is the id for none, the same value a default id holds.
    int value = -1;
    store >> value;
    id.SetId(value);
    return store;
}

} // namespace

CPersistentStore& operator<<(CPersistentStore& store, const DopeSheetLevelId& id) { return writeId(store, id); }
CPersistentStore& operator>>(CPersistentStore& store, DopeSheetLevelId& id) { return readId(store, id); }
CPersistentStore& operator<<(CPersistentStore& store, const DopeSheetDrawingId& id) { return writeId(store, id); }
CPersistentStore& operator>>(CPersistentStore& store, DopeSheetDrawingId& id) { return readId(store, id); }
CPersistentStore& operator<<(CPersistentStore& store, const AS_CommonLevelId& id) { return writeId(store, id); }
CPersistentStore& operator>>(CPersistentStore& store, AS_CommonLevelId& id) { return readId(store, id); }

// The number is not checked against the table: 42 would be kept, and the factory's CreateLevel
// would then return null.
CPersistentStore& operator>>(CPersistentStore& store, AS_DopeSheetLevelType& kind)
{
    int value = 0;
    store >> value;
    kind = AS_DopeSheetLevelType(value);
    return store;
}
