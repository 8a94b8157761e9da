#pragma once
// The one record the scene tool manager hands to every scene tool call: the
// view the tool works in (its view parameters, kind, render context and
// canvas), the project with its undo manager, the scene-planning settings
// and the manager. The manager owns it and refreshes the view members
// whenever another scene view becomes current; tools keep no pointer to it
// beyond a call.

class CAnimationSetObj;
class CCanvas;
class CGraphicOps;
class SPO_SettingsMgr;
class SP_ScenePlanningToolManager;
class UT_UndoRedoManager;
class VL_View;

class SP_ToolContext {
public:
    // What an embedded tool is asked to do on another tool's behalf.
    enum DelegationMode : int {
        kNormal = 0,
        // The motion-point tool forwards a call to its embedded select or
        // transform tool, which then makes the motion-point variants of
        // their commands.
        kMotionPoint = 4,
    };

    SP_ToolContext() = default;
    virtual ~SP_ToolContext();

    VL_View* m_viewParameters = nullptr;
    // 1 camera view, 2 side view, 3 top view.
    int m_viewType = 1;
    CAnimationSetObj* m_project = nullptr;
    UT_UndoRedoManager* m_undoManager = nullptr;
    CGraphicOps* m_renderContext = nullptr;
    CCanvas* m_canvas = nullptr;
    SPO_SettingsMgr* m_settings = nullptr;
    int m_delegationMode = kNormal;
    SP_ScenePlanningToolManager* m_toolManager = nullptr;
};
