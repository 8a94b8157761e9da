// The scene's rotate tool chosen from the menus and the scene tool bar: it
// goes to the camera view's scene tool manager, which becomes current.
#include "app/shell/MainApplication.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "gui/commands/GUT_CmdUI.h"

namespace {

SP_ScenePlanningToolManagerInterface* SceneManager(const MainApplication& app)
{
    VZSEditorEnvironmentInterface* env = app.CameraEnvironment();
    return env ? env->GetScenePlanningToolManager() : nullptr;
}

} // namespace

void MainApplication::OnSceneRotateTool()
{
    if (SP_ScenePlanningToolManagerInterface* scene = SceneManager(*this))
        scene->OnRotateTool();
}

void MainApplication::OnUpdateSceneRotateTool(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    SP_ScenePlanningToolManagerInterface* scene = SceneManager(*this);
    cmd->SetEnabled(scene != nullptr);
    cmd->SetCheck(false);
    if (scene)
        scene->OnUpdateRotateTool(cmd);
}
