#pragma once
// Draws composed render data on the render context's canvas in set order:
// elements with depth mode on and the test always passing (painter's order),
// gizmos (pegs, cameras) with depth clipping against what the elements left;
// the depth buffer is cleared once before the first record past the
// background layer (never in drawing mode). The view camera's record is held
// aside for the caller; the current level's matrix is reported and its
// drawing may be replaced by the tool overlay. The onion-skin draw does the
// same for merged frames, switching matrices per frame and washing the other
// frames' colours by their distance.
//
// SPRendering draws peg and camera gizmos and begins picking objects; the
// scene-planning initialisation may install its own (m_spRendering).

#include "core/geometry/VS_Matrix.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <map>

class AS_CameraLevelObj;
class AS_EffectLevel;
class CCanvas;
class CGraphicOps;
class VS_Canvas;

class AS_DopeSheetRenderer {
public:
    struct RenderFrameInfo {
        VS_Matrix m_projection = VS_Matrix::CreateIdentity();
        VS_Matrix m_view = VS_Matrix::CreateIdentity();
    };

    class SPRendering {
    public:
        virtual ~SPRendering();
        virtual void DrawPeg(AS_DopeSheetRenderer& renderer, const AS_DopeSheetRenderData::LevelInfo& info);
        virtual void DrawCamera(AS_DopeSheetRenderer& renderer, const AS_DopeSheetRenderData::LevelInfo& info);
        // Begins the level's pickable on the context's picking transform;
        // the context goes to GR_PickingColorTransform::EndPickableObj.
        virtual GR_PickingColorTransform::Context CreatePickingObject(CGraphicOps& ops, AS_DopeSheetLevelObj* level);
    };
    // Installed by the scene-planning initialisation (not owned); null: a default.
    static SPRendering* m_spRendering;
    static SPRendering* GetSPRenderingImplementation();

    AS_DopeSheetRenderer() = default;
    virtual ~AS_DopeSheetRenderer();

    // matrix, when given, receives the current level's level matrix.
    void Draw(CGraphicOps& ops, AS_DopeSheetRenderData& data, VS_Matrix* matrix);
    void Draw(CGraphicOps& ops, AS_DopeSheetRenderData& data, std::map<unsigned int, RenderFrameInfo>& frames,
              VS_Matrix* matrix);
    void DrawLevel(const AS_DopeSheetRenderData::LevelInfo& info, VS_Matrix* matrix, bool ghost);

    // The canvas of the render context being drawn (null without one).
    VS_Canvas* Canvas() const;

    CGraphicOps* m_ops = nullptr;
    bool m_drawMotionPoints = true;
    bool m_showPivotPath = false;
    bool m_showPegGhosts = false;
    bool m_showPegTicks = true;
    AS_DopeSheetLevelObj* m_viewCamera = nullptr;      // not owned
    AS_CameraLevelObj* m_defaultCamera = nullptr;      // not owned
    AS_DopeSheetRenderData::LevelInfo m_heldRecord;
    AS_DopeSheetLevelObj* m_currentLevel = nullptr;    // not owned
    bool m_smoothPegs = true;
    bool m_smoothElements = false;
    bool m_fill = true;
    bool m_noSelectionHighlight = true;
    bool m_inMediaGroup = false;
    VS_Matrix m_groupMatrix = VS_Matrix::CreateIdentity();
    float m_groupColorAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_groupColorMult[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // 1 the current level as usual, 2 the overlay canvas in its place, else nothing.
    int m_currentLevelMode = 1;
    CCanvas* m_overlay = nullptr;                      // not owned
    bool m_drawCurrentWhenReporting = true;
    int m_flattenDepth = 0;
    bool m_pickAsEffect = false;
    AS_EffectLevel* m_shadowEffectLevel = nullptr;     // not owned
    bool m_drawingShadow = false;

private:
    // Starts a pass over a rendering list with ops: nothing held, outside any
    // media group; the canvas to draw on, or null.
    VS_Canvas* beginPass(CGraphicOps& ops);
    void drawCurrent(const AS_DopeSheetRenderData::LevelInfo& info, VS_Matrix* matrix);
};
