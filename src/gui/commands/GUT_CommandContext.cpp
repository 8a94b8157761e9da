#include "gui/commands/GUT_CommandContext.h"

#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

void GUT_CommandContext::Restore() const
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project)
        return;
    const CDopeSheetObj* current = project->GetCurrentDopeSheet();
    if (current && current->GetDopeSheetId() == m_scene)
        return;
    project->SetCurrentDopeSheet(m_scene);
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    if (scene && scene->GetDopeSheetId() == m_scene)
        if (AS_DopeSheetNotifProxy* proxy = project->GetDopeSheetNotifProxy())
            proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *scene);
}
