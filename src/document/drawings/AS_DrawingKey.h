#pragma once
// AS_DrawingKey: names one drawing of the project: scene id, common element
// id, drawing id and the drawing's UT_Id, all -1 when empty. Equality
// compares all four; ordering uses the first three.
//
// Record: scene id, common element id, drawing id (int32 each), the UT_Id
// and an int32 0; the UT_Id is read from version 59 on, the trailing int32
// from version 64 on.

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_Id.h"
#include "document/elements/AS_LevelIds.h"

class CPersistentStore;

class AS_DrawingKey {
public:
    AS_DrawingKey() : m_uid(UT_Id(-1)) {}
    AS_DrawingKey(AS_DopeSheetId scene, AS_CommonLevelId common, DopeSheetDrawingId drawing, UT_Id uid)
        : m_scene(scene), m_common(common), m_drawing(drawing), m_uid(uid)
    {
    }

    AS_DopeSheetId GetDopeSheetId() const { return m_scene; }
    AS_CommonLevelId GetCommonLevelId() const { return m_common; }
    DopeSheetDrawingId GetDrawingId() const { return m_drawing; }
    const UT_Id& GetUId() const { return m_uid; }
    bool IsEmpty() const { return m_scene == -1 && m_common.GetId() == -1 && m_drawing.GetId() == -1; }

    friend bool operator==(const AS_DrawingKey& a, const AS_DrawingKey& b)
    {
        return a.m_scene == b.m_scene && a.m_common == b.m_common && a.m_drawing == b.m_drawing && a.m_uid == b.m_uid;
    }
    friend bool operator!=(const AS_DrawingKey& a, const AS_DrawingKey& b) { return !(a == b); }
    friend bool operator<(const AS_DrawingKey& a, const AS_DrawingKey& b)
    {
        if (a.m_scene != b.m_scene)
            return a.m_scene < b.m_scene;
        if (a.m_common != b.m_common)
            return a.m_common < b.m_common;
        return a.m_drawing < b.m_drawing;
    }

private:
    AS_DopeSheetId m_scene = -1;
    AS_CommonLevelId m_common;
    DopeSheetDrawingId m_drawing;
    UT_Id m_uid;
};

CPersistentStore& operator<<(CPersistentStore& store, const AS_DrawingKey& key);
CPersistentStore& operator>>(CPersistentStore& store, AS_DrawingKey& key);
