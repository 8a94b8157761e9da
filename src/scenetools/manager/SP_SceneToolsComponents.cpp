// What the scene-planning library gives the application shell when it
// loads: the scene half of every document's twin tool managers.
#include "app/shell/VZS_ComponentFactory.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"

namespace {

struct SceneToolsComponents {
    SceneToolsComponents()
    {
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        VZS_ComponentFactory::TwinToolManagers twins;
        if (factory.twinToolManagers)
            twins = *factory.twinToolManagers;
        twins.newScenePlanning = [](CAnimationSetObj* project, SPO_SettingsMgr* settings) -> VZS_ToolManager* {
            return static_cast<DT_ToolManagerInterface*>(new SP_ScenePlanningToolManager(project, settings));
        };
        factory.twinToolManagers = twins;
    }
};

const SceneToolsComponents g_sceneToolsComponents;

} // namespace
