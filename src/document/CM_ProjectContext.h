#pragma once
// What the colour model needs of the open project: its folder, its current
// scene, and the document channel that palette lists follow. The project
// installs an implementation while it is open; with none installed there is
// no project (no folder, no current scene, nothing to follow).

#include "core/AS_DopeSheetId.h"
#include "core/UT_String.h"

class CM_PaletteList;

class CM_ProjectContext {
public:
    virtual ~CM_ProjectContext();

    // The project folder (empty while the project has none).
    virtual UT_String GetRootDirectory() const = 0;
    // The current scene, -1 when there is none.
    virtual AS_DopeSheetId GetCurrentSceneId() const = 0;
    // Registers or unregisters the list as an observer of the document
    // channel; the project forwards scene additions, removals and changes
    // of the current scene to CM_PaletteList::OnSceneNotification.
    virtual void AddPaletteListObserver(CM_PaletteList* list) = 0;
    virtual void RemovePaletteListObserver(CM_PaletteList* list) = 0;

    // Null when no project is open.
    static CM_ProjectContext* _instance;
};
