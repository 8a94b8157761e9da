// The motion model's side of AS_SceneSelectionHook: the global scene-planning
// selection manager observes every project's document channel and follows
// the current scene. Installed when the library loads.

#include "document/project/AS_SceneSelectionHook.h"

#include "motion/SP_SelectionManager.h"

namespace {

class SceneSelectionHook final : public AS_SceneSelectionHook {
public:
    AS_DopeSheetObserverInterface* GetObserver() override { return &SP_GlobalSelectionMgrObservable; }
    void CurrentSceneChanged(CAnimationSetObj& project) override
    {
        SP_SelectionMgrObservable& manager = SP_GlobalSelectionMgrObservable;
        manager.Disconnect();
        manager.Initialize(&project);
    }
    void ProjectClosing(CAnimationSetObj& project) override
    {
        SP_SelectionMgrObservable& manager = SP_GlobalSelectionMgrObservable;
        if (manager.GetProject() == &project)
            manager.Disconnect();
    }
};

struct Installer {
    Installer()
    {
        // Built now, so that it outlives every project made after the load.
        (void)SP_SelectionMgrObservable::Global();
        AS_SceneSelectionHook::Set(&hook);
    }
    ~Installer()
    {
        // Only ours is taken out: a program may have installed another since.
        AS_SceneSelectionHook* current = AS_SceneSelectionHook::Set(nullptr);
        if (current != &hook)
            AS_SceneSelectionHook::Set(current);
    }
    SceneSelectionHook hook;
};

const Installer s_installer;

} // namespace
