/*
 * Switches the open project back to a given scene and reports which scene is current, so a command
 * can note the scene id first and restore it later.
 */
#include "document/project/AS_CommandScene.h"

#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

void AS_RestoreCommandScene(AS_DopeSheetId sceneId)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project)
        return;
    const CDopeSheetObj* current = project->GetCurrentDopeSheet();
    if (current && current->GetDopeSheetId() == sceneId)
        return;
    project->SetCurrentDopeSheet(sceneId);
    // The current scene is read again because the switch may not have taken place; the
    // notification goes out only when the ids match.
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    if (scene && scene->GetDopeSheetId() == sceneId)
        if (AS_DopeSheetNotifProxy* proxy = project->GetDopeSheetNotifProxy())
            proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *scene);
}

AS_DopeSheetId AS_CurrentCommandScene()
{
    const CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : -1;
}
