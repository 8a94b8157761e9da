#pragma once
// What the scene-planning update commands share: finding their level in the
// project's current scene, the rename check and the one notification each
// execution sends.

#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "document/project/AS_DopeSheetObservable.h"

class AS_DopeSheetLevelObj;
class CAnimationSetObj;

namespace DC_SceneCommand {

// The level under the id in the project's current scene, viewed as T; null
// when there is no project, no current scene, no such level or it is no T.
AS_DopeSheetLevelObj* FindLevel(CAnimationSetObj* project, const DopeSheetLevelId& id);
template <class T>
T* Find(CAnimationSetObj* project, const DopeSheetLevelId& id)
{
    return dynamic_cast<T*>(FindLevel(project, id));
}

// False when a level of the current scene's scene-planning order already
// has the name in any letter case (the renamed level itself included).
bool NameIsFree(CAnimationSetObj* project, const UT_String& name);
// A level name the commands accept: not empty, free, and one the file layer can write
// (level names become the names of drawing files).
bool AcceptsName(CAnimationSetObj* project, const UT_String& name);

// One record through the project's notification proxy, no sender.
void Notify(CAnimationSetObj* project, int category, AS_DopeSheetUpdateData::enNotifKind kind,
            AS_DopeSheetLevelObj* level);

// The label text translated in the toolkit's common context; empty stays empty.
UT_String Translate(const char* text);

} // namespace DC_SceneCommand
