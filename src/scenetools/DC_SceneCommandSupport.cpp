/*
 * Resolves a level id in the project's current scene, screens new level names against that scene's
 * order and the file layer, and sends the update record and translated labels that the
 * scene-planning commands build on.
 */
#include "scenetools/DC_SceneCommandSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <QCoreApplication>

namespace DC_SceneCommand {

AS_DopeSheetLevelObj* FindLevel(CAnimationSetObj* project, const DopeSheetLevelId& id)
{
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetLevelPtr(id) : nullptr;
}

bool NameIsFree(CAnimationSetObj* project, const UT_String& name)
{
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // With no scene or order there is nothing to clash with, so the name counts as free; commands
    // therefore check separately that their level exists.
    if (!order)
        return true;
    for (int i = 0; i < order->GetSize(); ++i) {
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
        // The level being renamed is compared too, so changing "Cam" to "cam" is refused.
        if (level && UT_CompareNoCase(level->GetLevelName(), name) == 0)
            return false;
    }
    return true;
}

bool AcceptsName(CAnimationSetObj* project, const UT_String& name)
{
    return !name.empty() && ValidateVZSName(name) && NameIsFree(project, name);
}

void Notify(CAnimationSetObj* project, int category, AS_DopeSheetUpdateData::enNotifKind kind,
            AS_DopeSheetLevelObj* level)
{
    AS_DopeSheetNotifProxy* proxy = project ? project->GetDopeSheetNotifProxy() : nullptr;
    if (!proxy)
        return;
    AS_DopeSheetUpdateData data;
    data.m_category = category;
    data.m_kind = kind;
    data.m_scene = project->GetCurrentDopeSheet();
    data.m_level = level;
    proxy->UpdateAllObserver(nullptr, data);
}

UT_String Translate(const char* text)
{
    // Kinds without a label, such as the camera's start frame, arrive here as an empty text and
    // skip the translator.
    if (!text || !*text)
        return UT_String();
    return UT_String(QCoreApplication::translate("QObject", text));
}

} // namespace DC_SceneCommand
