#pragma once
// The camera, top and side views: the whole scene under its pegs and
// cameras, drawn by the scene tool manager's canvas adapter; the scene tools
// work in them through picking. CMainSceneView, the camera view, also shows
// the field grid and the onion skin, carries the camera and drawing popup
// menus and lets the drawing tools edit the current drawing in place, under
// the placement of its element in the scene.
//
// Overlay list, bottom to top: the scene canvas adapter, [grid underlay],
// [onion skin: drawn by the adapter], current drawing, the drawing tool
// manager's drawing overlay, [grid overlay], the current tool's feedback
// (bracketed entries in the camera view only). Only the tool feedback is
// drawn again over a layer a tool draws straight into the view.

#include "motion/SPO_Settings.h"
#include "views/canvas/VZT_BaseDrawingView.h"
#include "views/scene/CSceneToolManagerInterface.h"

#include <QMenu>
#include <QPointer>

#include <memory>

class GR_PickingCanvas;

class CSceneView : public VZT_BaseDrawingView,
                   public virtual CSceneViewInterface,
                   public SPO_SettingsObserverInterface {
    Q_OBJECT
public:
    // The scroll scale: (4/3)^14.
    static double ScrollScale();
    // The first-overlay indexes of the filled lists: camera view, top and side.
    static constexpr unsigned kCameraFirstOverlay = 6;
    static constexpr unsigned kSceneFirstOverlay = 3;

    CSceneView(CAnimationSetObj* document, SPO_SettingsMgr* settings, bool useSceneBackground,
               const char* objectName);
    ~CSceneView() override;

    // ---- CSceneViewInterface ----
    bool BuildPickingCanvas() override;
    CScenePickableInterface* PerformPicking(const UT_Point& point, bool wide) override;
    void SetDrawSelectionAndDecorationNow(bool on) override { m_drawSelectionAndDecorationNow = on; }
    void ValidatePosition() override;
    void Repaint() override;

    // ---- set-up ----
    void OnInitialUpdate() override;
    void OnDisconnect() override;
    // The drawing tool manager when it is current with a drawing tool and this
    // is the camera view; otherwise the scene tool manager, told that this
    // view is its current one.
    DT_ToolManager* GetToolManager() override;
    // The camera view, a vector or page element under the cursor, the drawing
    // tool manager current with a drawing tool, decorations on.
    bool IsValidDrawingContext() const;
    bool GetDrawSelectionAndDecorationNow() const { return m_drawSelectionAndDecorationNow; }
    CSceneToolManagerInterface* GetSceneToolManager() const;
    CSceneCanvasAdapterInterface* GetSceneCanvasAdapter() const { return m_sceneAdapter; }
    GR_PickingCanvas* GetPickingCanvas() const { return m_pickingCanvas.get(); }
    bool CanvasObjectsAttached() const { return m_canvasObjAttached; }
    SPO_SettingsMgr* GetSettingsMgr() const { return m_settings; }

    // ---- scroll geometry (integer units of the scene's world) ----
    void GetWorldHorizontalMinMaxRange(int& min, int& max) const override;
    void GetWorldVerticalMinMaxRange(int& min, int& max) const override;
    void GetCanvasDimension(int& width, int& height) const override;
    void GetCanvasPosition(int& x, int& y) const override;
    void SetCanvasPosition(int x, int y) override;
    int GetHorizontalUnitIncrement() const override;

    // The camera's width over its height; 1 without camera.
    double GetTargetAspectRatio() const override;
    void Draw(CGraphicOps& ops) override;

    // ---- observers ----
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override;

    // ---- the overlay entries after the adapter ----
    void DrawGridUnderlay(CGraphicOps& ops);
    void DrawCameraPaper(CGraphicOps& ops);
    void DrawOnionSkin(CGraphicOps& ops);
    void DrawCurrentDrawing(CGraphicOps& ops);
    void DrawDrawingOverlay(CGraphicOps& ops);
    void DrawGridOverlay(CGraphicOps& ops);
    void DrawToolFeedback(CGraphicOps& ops);

public slots:
    void OnCenterOnMouse() override;

private:
    void AttachCanvasObj();
    void BindControls(CCanvas* canvas);
    // Sets the placement of the current drawing's element as model matrix;
    // false outside a valid drawing context.
    bool PlaceCurrentDrawing(CGraphicOps& ops);
    // The view's own drawing (what the overlay list draws on).
    VS_Canvas* ShownCanvas();
    double Rotation() const;
    double ZoomFactor() const;

    SPO_SettingsMgr* m_settings = nullptr;              // not owned
    CSceneCanvasAdapterInterface* m_sceneAdapter = nullptr; // owned by the overlay list
    std::unique_ptr<GR_PickingCanvas> m_pickingCanvas;
    bool m_unused = false;
    bool m_drawSelectionAndDecorationNow = true;
    bool m_canvasObjAttached = false;
};

class CMainSceneView : public CSceneView {
    Q_OBJECT
public:
    CMainSceneView(CAnimationSetObj* document, SPO_SettingsMgr* settings, bool useSceneBackground,
                   const char* objectName);
    ~CMainSceneView() override;

    QMenu* GetCameraPopupMenu() const { return m_cameraMenu; }
    QMenu* GetDrawingPopupMenu() const { return m_drawingMenu; }
    // The menu the last context-menu event ran (tests).
    QMenu* LastPopupMenu() const { return m_lastMenu; }

public slots:
    void OnShowSceneBGColor();
    void OnUpdateShowSceneBGColor(GUT_CmdUI* cmd);
    void OnShowCurrentDrawingOnTop();
    void OnUpdateShowCurrentDrawingOnTop(GUT_CmdUI* cmd);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Runs the menu at the global position (tests replace the modal loop).
    virtual void RunPopupMenu(QMenu* menu, const QPoint& globalPos);

private:
    QPointer<QMenu> m_cameraMenu;  // owned
    QPointer<QMenu> m_drawingMenu; // owned
    QMenu* m_lastMenu = nullptr;
};
