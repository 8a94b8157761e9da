#pragma once
// The scene that was current when an undoable command was made; undo and
// redo make it current again first.

#include "core/base/AS_DopeSheetId.h"

class GUT_CommandContext {
public:
    explicit GUT_CommandContext(AS_DopeSheetId scene) : m_scene(scene) {}
    AS_DopeSheetId GetSceneId() const { return m_scene; }
    // Makes the stored scene current in the open project and tells the
    // scene observers; nothing when it already is current.
    void Restore() const;

private:
    AS_DopeSheetId m_scene;
};
