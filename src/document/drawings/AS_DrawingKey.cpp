/*
 * Writes and reads a drawing key as a flat record, with the later fields read only from stores new
 * enough to hold them.
 */
#include "document/drawings/AS_DrawingKey.h"

#include "core/store/CPersistentStore.h"

CPersistentStore& operator<<(CPersistentStore& store, const AS_DrawingKey& key)
{
    return store << static_cast<int32_t>(key.GetDopeSheetId()) << key.GetCommonLevelId() << key.GetDrawingId()
                 << key.GetUId() << static_cast<int32_t>(0);
}

CPersistentStore& operator>>(CPersistentStore& store, AS_DrawingKey& key)
{
    int32_t scene = -1;
    AS_CommonLevelId common;
    DopeSheetDrawingId drawing;
    // Stays -1 below version 59, so such a key equals only keys whose uid is also -1.
    UT_Id uid(-1);
    store >> scene >> common >> drawing;
    if (store.GetFileVersion() >= 59)
        store >> uid;
    if (store.GetFileVersion() >= 64) {
        int32_t unused = 0;
        store >> unused;
    }
    key = AS_DrawingKey(scene, common, drawing, uid);
    return store;
}
