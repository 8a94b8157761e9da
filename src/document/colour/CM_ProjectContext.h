#pragma once
// What the colour model needs of the open project: its folder, its current
// scene, its notification proxy (the document channel palette lists follow)
// and the ids of its scenes. The project installs an implementation while
// it is open; with none installed there is no project.

#include "core/base/AS_DopeSheetId.h"
#include "core/strings/UT_String.h"

class AS_DopeSheetObservable;
class CDopeSheetObj;

class CM_ProjectContext {
public:
    virtual ~CM_ProjectContext();

    // The project folder (empty while the project has none).
    virtual UT_String GetRootDirectory() const = 0;
    // The current scene, -1 when there is none.
    virtual AS_DopeSheetId GetCurrentSceneId() const = 0;
    // The project's document channel.
    virtual AS_DopeSheetObservable* GetDopeSheetNotifProxy() const = 0;
    // The id of a scene named in a document-channel record (-1 for null).
    virtual AS_DopeSheetId GetSceneId(const CDopeSheetObj* scene) const = 0;

    // Null when no project is open.
    static CM_ProjectContext* _instance;
};
