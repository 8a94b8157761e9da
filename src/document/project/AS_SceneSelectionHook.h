#pragma once
// The scene-planning selection follows the project's document channel and
// its current scene. It belongs to the motion model, above the document, so
// the document reaches it through this hook, installed by the motion
// library when it loads (none installed: nothing follows).

class AS_DopeSheetObserverInterface;
class CAnimationSetObj;

class AS_SceneSelectionHook {
public:
    virtual ~AS_SceneSelectionHook();

    // The observer every project's document channel registers right after
    // the global cell cursor.
    virtual AS_DopeSheetObserverInterface* GetObserver() = 0;
    // The project's current scene changed: the selection lets go of what it
    // followed and takes the project again.
    virtual void CurrentSceneChanged(CAnimationSetObj& project) = 0;
    // The project's document channel goes away: nothing of it may be
    // followed any longer.
    virtual void ProjectClosing(CAnimationSetObj& project) = 0;

    static AS_SceneSelectionHook* Get();
    // Installs a hook (not owned; null removes); returns the previous one.
    static AS_SceneSelectionHook* Set(AS_SceneSelectionHook* hook);
};
