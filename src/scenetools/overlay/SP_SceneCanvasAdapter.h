#pragma once
// The first canvas object of every scene view (camera, top, side): at each
// paint it composes the scene at the current frame, draws it with the
// scene-planning decorations the settings ask for (pegs with their motion
// and pivot paths, cameras, element frames in the top and side views,
// highlights of what is selected), adds the onion-skin frames in the camera
// view and lets the current scene tool draw its handles. It leaves the
// current element's model matrix where the view's later entries (grid,
// current drawing, drawing-tool overlays) find it.
//
// A selected level is drawn once, as a highlight after the main pass; in a
// picking pass (pick mode 1) colours and smoothing are skipped and every
// drawn thing registers its pickable. Nothing but the constructor's five
// and the drawing-on-top flag outlives a paint.

#include "core/geometry/VS_Matrix.h"
#include "vector/geometry/GR_Geometry.h"
#include "render/scene/AS_DopeSheetRenderer.h"
#include "views/scene/CSceneToolManagerInterface.h"

#include <map>

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_DopeSheetRenderData;
class AS_EffectLevel;
class AS_MediaLinkLevelObj;
class COnionSkinControl;
class DT_DrawingToolManager;
class SP_CanvasTool;
class SP_ScenePlanningToolManager;
class SPO_SettingsMgr;
class VL_View;

class SP_SceneCanvasAdapter : public CSceneCanvasAdapterInterface {
public:
    // Highlight factors: a selected element, a child of a selected peg.
    static constexpr float kSelectedHilite = 0.6f;
    static constexpr float kChildHilite = 0.8f;

    SP_SceneCanvasAdapter(SP_ScenePlanningToolManager* manager, DT_DrawingToolManager* drawingTools,
                          SPO_SettingsMgr* settings, VL_View* view, COnionSkinControl* onionSkin);
    ~SP_SceneCanvasAdapter() override;

    void SetCurrentDrawingOnTop(bool onTop) override { m_currentDrawingOnTop = onTop; }
    bool GetCurrentDrawingOnTop() const { return m_currentDrawingOnTop; }
    VS_Matrix GetCurrentModelMatrix() const override { return m_currentModelMatrix; }
    VS_Matrix GetCurrentPegMatrix() const { return m_currentPegMatrix; }

    // Smoothing preferences (off when the program started on OpenGL with
    // full-screen antialiasing), camera fill, box highlighting.
    void GetDisplayPrefs();
    // Composes the scene (and the onion-skin frames) and sets up the view.
    void MatrixSetup(CGraphicOps& ops, int frame, const DopeSheetLevelId& current, AS_DopeSheetRenderData& data,
                     std::map<unsigned int, AS_DopeSheetRenderer::RenderFrameInfo>& frames);
    void Draw(CGraphicOps& ops) override;

    void DrawLevel(CGraphicOps& ops, AS_DopeSheetLevelObj* level, bool selected, const VS_Matrix& model,
                   const VS_Matrix& peg, AS_DopeSheetRenderData* data);
    void DrawPeg(CGraphicOps& ops, AS_DopeSheetLevelObj* level, bool selected, const VS_Matrix& matrix);
    void DrawCamera(CGraphicOps& ops, AS_CameraLevelObj* camera, bool selected, const VS_Matrix& matrix);
    void DrawElement(CGraphicOps& ops, AS_BaseLevelElement* element, bool selected, bool child,
                     const VS_Matrix& matrix);
    void DrawLinkLevel(CGraphicOps& ops, AS_BaseLevelElement* link, bool selected, bool child,
                       const VS_Matrix& matrix, AS_DopeSheetRenderData* data);
    void DrawClipEffectLevel(CGraphicOps& ops, AS_EffectLevel* effect, bool selected, const VS_Matrix& matrix,
                             AS_DopeSheetRenderData* data);
    void DrawBoundingBoxHilite(CGraphicOps& ops, AS_BaseLevelElement* element, const VS_Matrix& matrix, bool child);
    void DrawSelectionOutline(CGraphicOps& ops, AS_BaseLevelElement* element, const VS_Matrix& matrix, bool child);

    // What the last paint used (tests).
    SP_CanvasTool* GetCurrentTool() const { return m_currentTool; }
    bool GetSmoothPegs() const { return m_smoothPegs; }
    bool GetSmoothDrawings() const { return m_smoothDrawings; }
    bool GetSmoothTools() const { return m_smoothTools; }
    bool GetCameraFill() const { return m_cameraFill; }
    bool GetBoxHighlighting() const { return m_boxHighlighting; }
    bool GetDrawMotionPoints() const { return m_drawMotionPoints; }
    // The drawing-mode value the scene renderer got: 1 plain, 2 the current
    // drawing drawn in place through the view's overlay list, 0 left out.
    int GetDrawingMode() const { return m_drawingMode; }
    AS_DopeSheetRenderData* GetCurrentRenderData() const { return m_currentRenderData; }

private:
    void refreshCurrentTool();
    bool inPlayback() const;
    int currentFrame() const;
    void drawElementGizmo(CGraphicOps& ops, AS_BaseLevelElement* element, bool selected, bool child,
                          const GR_Rect2d& rect);
    bool isSelected(const AS_DopeSheetLevelObj* level) const;

    SP_CanvasTool* m_currentTool = nullptr;            // not owned
    SP_ScenePlanningToolManager* m_manager;             // not owned
    DT_DrawingToolManager* m_drawingTools;              // not owned, may be null
    SPO_SettingsMgr* m_settings;                        // not owned
    VL_View* m_view;                                    // not owned
    AS_CameraLevelObj* m_viewCamera = nullptr;          // not owned
    AS_CameraLevelObj* m_defaultCamera = nullptr;       // not owned
    VS_Matrix m_currentModelMatrix = VS_Matrix::CreateIdentity();
    VS_Matrix m_currentPegMatrix = VS_Matrix::CreateIdentity();
    AS_DopeSheetRenderData* m_currentRenderData = nullptr; // not owned
    bool m_currentNeedsDepthClipping = false;
    bool m_smoothPegs = false;
    bool m_smoothDrawings = false;
    bool m_smoothTools = false;
    bool m_cameraFill = true;
    bool m_boxHighlighting = false;
    bool m_drawMotionPoints = true;
    bool m_currentDrawingOnTop = true;
    COnionSkinControl* m_onionSkin;                     // not owned, may be null
    int m_drawingMode = 1;
};
