/*
 * Switches a project to another scene in a fixed order: the project's own state changes first,
 * then listeners on the document channel are told, and last a rebuild of the timeline's layer list
 * is queued. Listeners therefore find the new scene already current.
 */
#include "panels/scenes/SQ_SceneSwitch.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "app/shell/MainApplication.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "timeline/layers/TL_LayerList.h"
#include "timeline/panel/TL_Timeline.h"

#include <QObject>
#include <QTimer>

void SQ_MakeSceneCurrent(CAnimationSetObj* project, CDopeSheetObj* scene)
{
    if (!project || !scene)
        return;
    project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
    if (AS_DopeSheetNotifProxy* proxy = project->GetDopeSheetNotifProxy())
        proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *scene);
    // The timeline's own notification handling runs first; its layers are
    // rebuilt once the other views have followed the switch.
    MainApplication* app = MainApplication::Instance();
    auto* timeline = app ? dynamic_cast<TL_Timeline*>(app->Timeline()) : nullptr;
    // The list is the timer's receiver, so Qt drops the pending call if the list is destroyed
    // during the delay.
    if (auto* list = timeline ? dynamic_cast<QObject*>(timeline->GetLayerList()) : nullptr)
        QTimer::singleShot(kSQ_TimelineUpdateDelay, list, SLOT(Update()));
}
