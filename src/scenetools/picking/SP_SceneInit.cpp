#include "scenetools/picking/SP_SceneInit.h"

#include "motion/SP_SelectionManager.h"
#include "render/scene/AS_DopeSheetRenderer.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/picking/SP_PickableLevelObj.h"

bool Sg_InitSP()
{
    static AS_DopeSheetRenderer::SPRendering rendering;
    AS_DopeSheetRenderer::m_spRendering = &rendering;
    SP_PickableLevelObjFactoryImpl::Instance();
    SP_ScenePlanningToolManager::s_scenePickableOf = [](CScenePickableInterface* picked) {
        return dynamic_cast<SP_PickableObject*>(picked);
    };
    (void)SP_GlobalSelectionMgrObservable;
    return true;
}

namespace {
// No lower library names this one: loading it is what installs the hooks.
const bool s_initialised = Sg_InitSP();
} // namespace
