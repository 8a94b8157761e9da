// The scene's select and skew tools chosen from the menus and the scene tool
// bar: they go to the camera view's scene tool manager, which becomes current.
#include "app/shell/MainApplication.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "gui/commands/GUT_CmdUI.h"

namespace {

SP_ScenePlanningToolManagerInterface* SceneTools(const MainApplication& app)
{
    VZSEditorEnvironmentInterface* env = app.CameraEnvironment();
    return env ? env->GetScenePlanningToolManager() : nullptr;
}

// Enabled with a scene tool manager, which then checks its own item.
template <class Update>
void UpdateItem(const MainApplication& app, GUT_CmdUI* cmd, Update update)
{
    if (!cmd)
        return;
    SP_ScenePlanningToolManagerInterface* scene = SceneTools(app);
    cmd->SetEnabled(scene != nullptr);
    cmd->SetCheck(false);
    if (scene)
        update(*scene, cmd);
}

} // namespace

void MainApplication::OnSceneSelectTool()
{
    if (SP_ScenePlanningToolManagerInterface* scene = SceneTools(*this))
        scene->OnSceneSelectTool();
}

void MainApplication::OnUpdateSceneSelectTool(GUT_CmdUI* cmd)
{
    UpdateItem(*this, cmd, [](SP_ScenePlanningToolManagerInterface& s, GUT_CmdUI* c) { s.OnUpdateSceneSelectTool(c); });
}

void MainApplication::OnSceneSkewTool()
{
    if (SP_ScenePlanningToolManagerInterface* scene = SceneTools(*this))
        scene->OnSkewTool();
}

void MainApplication::OnUpdateSceneSkewTool(GUT_CmdUI* cmd)
{
    UpdateItem(*this, cmd, [](SP_ScenePlanningToolManagerInterface& s, GUT_CmdUI* c) { s.OnUpdateSkewTool(c); });
}
