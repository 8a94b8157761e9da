// The camera, top and side views the application's document set-up makes;
// the drawing view's entry is left as it is.
#include "app/shell/VZS_ComponentFactory.h"
#include "views/scene/CSceneView.h"

namespace {

struct SceneComponents {
    SceneComponents()
    {
        std::optional<VZS_ComponentFactory::CanvasViews>& views = VZS_ComponentFactory::Instance().canvasViews;
        if (!views)
            views.emplace();
        views->createMainSceneView = [](CAnimationSetObj* project, SPO_SettingsMgr* settings, bool camera,
                                        const char* name) -> CSceneViewInterface* {
            return new CMainSceneView(project, settings, camera, name);
        };
        views->createSceneView = [](CAnimationSetObj* project, SPO_SettingsMgr* settings, bool camera,
                                    const char* name) -> CSceneViewInterface* {
            return new CSceneView(project, settings, camera, name);
        };
    }
};

const SceneComponents g_sceneComponents;

} // namespace
