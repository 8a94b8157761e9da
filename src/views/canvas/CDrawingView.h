#pragma once
// The view the animator draws in: the current drawing on its paper, with the
// field grid, the static and automatic light tables and the onion skin
// around it, and the current tool's feedback above. Its scroll geometry is
// in world units over twice the view's world size; the status bar follows
// the pointer in world coordinates.
//
// Overlay list, bottom to top: grid underlay, static light table underlay,
// automatic light table, onion skin, current drawing, the drawing tool
// manager's drawing overlay, static light table overlay, grid overlay, the
// current tool's feedback. A layer a tool draws straight into the view is
// covered again by the last three only (first-overlay index 6).

#include "document/drawings/AS_DrawingKey.h"
#include "vector/geometry/GR_Geometry.h"
#include "views/canvas/VZT_BaseDrawingView.h"

#include <QMenu>
#include <QPointer>

#include <memory>

class CStaticLightTableInterface;

class CDrawingView : public VZT_BaseDrawingView, public virtual CDrawingViewInterface {
    Q_OBJECT
public:
    // The first-overlay index of the filled list.
    static constexpr unsigned kFirstOverlay = 6;

    CDrawingView(CAnimationSetObj* document, const char* objectName);
    ~CDrawingView() override;

    // ---- CDrawingViewInterface ----
    // The exposure sheet's control of the static light table; null while no
    // light table maker is installed.
    DS_StaticLightTableControl* GetStaticLightTableControl() override;
    void UpdateStatusBar(const UT_Point& devicePoint) override;

    CStaticLightTableInterface* GetStaticLightTable() const { return m_staticLightTable.get(); }
    QMenu* GetDrawingPopupMenu() const { return m_popupMenu; }
    bool CanvasObjectsAttached() const { return m_canvasObjAttached; }

    // ---- set-up ----
    void OnInitialUpdate() override;
    void OnDisconnect() override;
    DT_ToolManager* GetToolManager() override;

    // ---- the render view as the view sees it ----
    // The zoom factor.
    double GetScale() const;
    // The drawing render view's world size; 5000 for any other render view.
    double GetWorldSize() const;
    GR_Point2d GetCenter() const;

    // ---- scroll geometry (integer world units) ----
    void GetWorldHorizontalMinMaxRange(int& min, int& max) const;
    void GetWorldVerticalMinMaxRange(int& min, int& max) const;
    void GetCanvasDimension(int& width, int& height) const;
    void GetCanvasPosition(int& x, int& y) const;
    void SetCanvasPosition(int x, int y);
    int GetHorizontalUnitIncrement() const;

    double GetTargetAspectRatio() const override;
    void Draw(CGraphicOps& ops) override;

    // ---- observers ----
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

public slots:
    void OnResetCanvasZoom() override;
    void OnCanvasZoomIn() override;
    void OnCanvasZoomOut() override;
    void OnCenterOnMouse() override;
    void OnShowSceneBGColor();
    void OnUpdateShowSceneBGColor(GUT_CmdUI* cmd);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Writes the two short messages of the main window's status bar.
    virtual void ShowStatus(const UT_String& first, const UT_String& second);

private:
    void AttachCanvasObj();
    void BindControls(CCanvas* canvas);
    void UpdateStatusBarAtPointer();
    // The rotation of the render view the renderer part draws with (degrees).
    double RendererRotation() const;
    // The drawing the cursor's cell shows (empty for none).
    static AS_DrawingKey CurrentCellDrawing();

    std::unique_ptr<CStaticLightTableInterface> m_staticLightTable;
    bool m_canvasObjAttached = false;
    // The drawing of the current cell when the view last drew: a change of
    // cells that gives the cell another drawing (or none) redraws the view.
    AS_DrawingKey m_shownDrawing;
    QPointer<QMenu> m_popupMenu; // owned (a child of the main window when there is one)
};
