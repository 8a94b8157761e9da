/*
 * Applies a change to the project's scene list or to one scene's visibility and hands back the
 * command that undoes it. Both Execute methods validate first, change next and notify last, so a
 * notification goes out with the new state in place. Bad input is refused before anything is
 * touched, with a null inverse.
 */
#include "sheetcommands/DC_SceneOrderCommands.h"

#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

DC_ReorderScene::DC_ReorderScene(CAnimationSetObj* project, unsigned int from, unsigned int to,
                                 AS_DopeSheetObserverInterface* sender)
    : m_project(project), m_from(from), m_to(to), m_sender(sender)
{
}

UT_Command* DC_ReorderScene::Execute()
{
    // A null project counts as an empty list, so the check below refuses it before m_project is
    // used.
    const size_t count = m_project ? m_project->GetDopeSheetOrder().size() : 0;
    if (m_from >= count || m_to > count) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Fetched before the move, since m_from may name another scene afterwards.
    CDopeSheetObj* scene = m_project->GetDopeSheetOrder()[m_from];
    m_project->ReorderDopeSheet(m_from, m_to);
    if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
        proxy->NotifyDopeSheet(m_sender, AS_DopeSheetUpdateData::SceneReordered, *scene);
    // The scene at its new place goes back to the gap in front of its old one.
    if (m_from < m_to)
        return new DC_ReorderScene(m_project, m_to - 1, m_from, nullptr);
    // Moving up: with scenes A B C D, from 3 to gap 1 gives A D B C, and the inverse takes
    // position 1 to gap 4, the end.
    return new DC_ReorderScene(m_project, m_to, m_from + 1, nullptr);
}

DC_ToggleSceneVisibility::DC_ToggleSceneVisibility(CAnimationSetObj* project, const AS_DopeSheetId& scene)
    : m_project(project), m_scene(scene)
{
}

UT_Command* DC_ToggleSceneVisibility::Execute()
{
    CDopeSheetObj* scene = m_project ? m_project->GetDopeSheet(m_scene) : nullptr;
    if (!scene) {
        SetChangedNothing(true);
        return nullptr;
    }
    scene->SetVisible(!scene->IsVisible());
    if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy())
        proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneVisibilityChanged, *scene);
    return new DC_ToggleSceneVisibility(m_project, m_scene);
}
