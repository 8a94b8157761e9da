#pragma once
// The scene-planning tool manager as the scene views see it. The manager
// lives in a library above the views; it implements this interface, so the
// camera, top and side views can tell it which of them received input last
// and have it make the canvas object that draws the scene.

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/geometry/VS_Matrix.h"
#include "render/CCanvas.h"

class COnionSkinControl;
class DT_DrawingToolManager;
class SPO_SettingsMgr;
class VL_View;

// The first object of every scene view's overlay list: it draws the scene
// (with the onion skin in the camera view) and leaves the placement of the
// current drawing's element where the view's drawing entries find it.
class CSceneCanvasAdapterInterface : public CCanvasObj {
public:
    // Whether the current drawing is drawn over the whole scene.
    virtual void SetCurrentDrawingOnTop(bool onTop) = 0;
    // The model matrix of the current element as the last paint left it
    // (the identity when it is not drawn).
    virtual VS_Matrix GetCurrentModelMatrix() const = 0;
};

class CSceneToolManagerInterface : public virtual SP_ScenePlanningToolManagerInterface {
public:
    // The view that received input last; a scene view calls this whenever it
    // asks for its tool manager. Nothing happens when view is already current.
    virtual void SetCurrentView(CSceneViewInterface* view) = 0;
    virtual CSceneViewInterface* GetCurrentView() const = 0;
    // Null until SetCameraView; no scene view draws its overlay list before.
    virtual CSceneViewInterface* GetCameraView() const = 0;
    // A new adapter drawing for this manager in a view (owned by the caller,
    // which puts it into the view's overlay list). drawingTools and onionSkin
    // may be null.
    virtual CSceneCanvasAdapterInterface* CreateSceneCanvasAdapter(DT_DrawingToolManager* drawingTools,
                                                                   SPO_SettingsMgr* settings, VL_View* view,
                                                                   COnionSkinControl* onionSkin) = 0;
};
