#include "scenetools/overlay/SP_SceneCanvasAdapter.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SPO_Settings.h"
#include "render/CCanvas.h"
#include "render/GR_DrawingDecorators.h"
#include "render/VL_View.h"
#include "render/VU_Shapes.h"
#include "render/VZSAppRenderInterface.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "render/scene/AS_LevelVisitors.h"
#include "render/scene/SP_CameraDrawingObj.h"
#include "render/scene/SP_DrawingObj.h"
#include "render/scene/SP_PegDrawingObj.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "scenetools/viewtools/SP_CanvasViewTools.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <algorithm>
#include <set>

namespace {

bool Picking(const CGraphicOps& ops) { return ops.m_pickMode == CGraphicOps::PickSceneObjects; }
bool DrawingNormally(const CGraphicOps& ops) { return ops.m_pickMode == CGraphicOps::NoPicking; }

VS_Canvas* Visual(const CGraphicOps& ops) { return VS_RendPart::VisualCanvas(ops); }

// Depth mode on with clipping, or off for the depth test (always passing).
void SetDepth(VS_Canvas* canvas, bool clipping)
{
    canvas->SetDepthMode(true, clipping);
    canvas->SetDepthTest(clipping ? VS_CanvasObjBuilder::DepthLessOrEqual : VS_CanvasObjBuilder::DepthAlways);
}

// Depth kept with the clipping given, its test always passing: a highlight
// shows over what the main pass left.
void SetDepthWithoutTest(VS_Canvas* canvas, bool clipping)
{
    canvas->SetDepthMode(true, clipping);
    canvas->SetDepthTest(VS_CanvasObjBuilder::DepthAlways);
}

// The draw mode (the render context's drawing purpose) for a scope.
class DrawModeScope {
public:
    DrawModeScope(CGraphicOps& ops, int32_t mode) : m_ops(ops), m_previous(ops.GetDrawMode()) { ops.SetDrawMode(mode); }
    ~DrawModeScope() { m_ops.SetDrawMode(m_previous); }

private:
    CGraphicOps& m_ops;
    int32_t m_previous;
};

GR_Rect2d BoundingRect(AS_BaseLevelElement* element, int frame)
{
    AS_BaseLevelElementGetBBoxVisitor visitor(frame);
    element->Accept(visitor);
    const GR_Box2d& box = visitor.GetBox();
    if (box.IsEmpty())
        return GR_Rect2d();
    return box.GetRect();
}

} // namespace

SP_SceneCanvasAdapter::SP_SceneCanvasAdapter(SP_ScenePlanningToolManager* manager,
                                             DT_DrawingToolManager* drawingTools, SPO_SettingsMgr* settings,
                                             VL_View* view, COnionSkinControl* onionSkin)
    : m_manager(manager), m_drawingTools(drawingTools), m_settings(settings), m_view(view), m_onionSkin(onionSkin)
{
}

SP_SceneCanvasAdapter::~SP_SceneCanvasAdapter() = default;

bool SP_SceneCanvasAdapter::inPlayback() const
{
    const VZSAppRenderInterface* app = VZSAppRenderInterface::GetInstance();
    return app && app->InPlayback();
}

int SP_SceneCanvasAdapter::currentFrame() const { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }

bool SP_SceneCanvasAdapter::isSelected(const AS_DopeSheetLevelObj* level) const
{
    return level && AS_GlobalCellIteratorObservable.IsLevelSelected(level->GetLevelId());
}

void SP_SceneCanvasAdapter::refreshCurrentTool()
{
    m_currentTool = m_manager && m_manager->IsCurrentToolManager() ? m_manager->GetCurrentTool() : nullptr;
}

void SP_SceneCanvasAdapter::GetDisplayPrefs()
{
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    // Multisampled OpenGL smooths everything already.
    const bool suppressed = prefs->StartupRendererType() == 14 && prefs->StartupFullScreenAntiAliasing();
    m_smoothPegs = prefs->m_smoothPegs && !suppressed;
    m_smoothDrawings = prefs->m_smoothDrawings && !suppressed;
    m_smoothTools = prefs->m_smoothTools && !suppressed;
    m_cameraFill = true;
    m_boxHighlighting = prefs->m_useBoxHiliting;
}

void SP_SceneCanvasAdapter::MatrixSetup(CGraphicOps& ops, int frame, const DopeSheetLevelId& current,
                                        AS_DopeSheetRenderData& data,
                                        std::map<unsigned int, AS_DopeSheetRenderer::RenderFrameInfo>& frames)
{
    if (!m_view)
        return;
    const UT_Rect& window = ops.GetWindowCoord();
    if (window.Height() != 0)
        m_view->SetAspectRatio(float(window.Width()) / float(window.Height()));
    refreshCurrentTool();
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());

    AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    const VL_ViewType::ViewType type = m_view->GetViewType();
    AS_CameraLevelObj* camera = m_view->GetCamera();
    const bool allPegs = m_settings && m_settings->DisplayAllPegs();
    const bool noEffects = m_settings && m_settings->DisableAllEffects();
    AS_DopeSheetCompositor compositor;
    if (order)
        compositor.Compose(&data, order, frame, current, camera, true, allPegs, noEffects, true, type);
    SP_Cube cube;
    data.GetBoundingCube(cube);

    const VZSAppRenderInterface* app = VZSAppRenderInterface::GetInstance();
    const bool onion = !inPlayback() && m_onionSkin && type == VL_ViewType::CameraView && !Picking(ops);
    const int previous = onion && app ? app->GetOnionSkinPreviousDrawing() : 0;
    const int next = onion && app ? app->GetOnionSkinNextDrawing() : 0;
    auto addFrame = [&](int f) {
        AS_DopeSheetRenderData other;
        other.SetPaletteList(data.GetPaletteList());
        other.SetSceneId(data.GetSceneId());
        compositor.Compose(&other, order, f, DopeSheetLevelId(-1), camera, false, false, noEffects, true, type);
        SP_Cube more;
        other.GetBoundingCube(more);
        if (!more.IsEmpty()) {
            VS_Vector a, b;
            more.GetMinCorner(a);
            more.GetMaxCorner(b);
            cube.ExtendToInclude(a);
            cube.ExtendToInclude(b);
        }
        data.Merge(other, static_cast<unsigned int>(data.GetRenderingList().size()));
    };
    if (order) {
        for (int i = 1; i <= previous; ++i)
            if (frame - i >= 0)
                addFrame(frame - i);
        for (int i = 1; i <= next; ++i)
            addFrame(frame + i);
    }

    m_view->SetSceneBounds(cube);
    m_view->SetCompositionOrder(order);
    m_view->SetupGraphicOps(ops, frame);

    if (onion) {
        const int first = std::max(0, frame - previous);
        const int last = frame + next;
        if (first != last)
            for (int f = first; f <= last; ++f) {
                AS_DopeSheetRenderer::RenderFrameInfo info;
                info.m_projection = m_view->GetProjectionMatrix(double(f));
                info.m_view = m_view->GetViewMatrix(double(f));
                frames[static_cast<unsigned int>(f)] = info;
            }
    }
}

void SP_SceneCanvasAdapter::Draw(CGraphicOps& ops)
{
    VS_Canvas* canvas = Visual(ops);
    if (!m_view || !canvas)
        return;
    AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    const bool selectionEmpty = AS_GlobalCellIteratorObservable.IsEmptySelection();
    const DopeSheetLevelId currentId = current ? current->GetLevelId() : DopeSheetLevelId(-1);
    const int frame = currentFrame();
    const bool playback = inPlayback();
    GetDisplayPrefs();
    m_currentModelMatrix = VS_Matrix::CreateIdentity();
    m_currentPegMatrix = VS_Matrix::CreateIdentity();
    m_currentRenderData = nullptr;
    AS_DopeSheetRenderData data;
    std::map<unsigned int, AS_DopeSheetRenderer::RenderFrameInfo> frames;
    MatrixSetup(ops, frame, currentId, data, frames);

    const VL_ViewType::ViewType type = m_view->GetViewType();
    const bool cameraView = type == VL_ViewType::CameraView;
    const bool picking = Picking(ops);
    const bool normal = DrawingNormally(ops);
    const PR_Preferences* prefs = PR_Preferences::GetInstance();

    // ---- the main pass ----
    canvas->SaveGraphicState();
    m_drawMotionPoints = m_currentTool && m_currentTool->GetDrawMotionPoints();
    if (!cameraView)
        VU_RendUtils::DrawOriginMarkers(ops, SP_RendUtils::Pack(192, 192, 192));
    m_viewCamera = m_view->GetCamera();
    CDopeSheetObj* scene = AS_GlobalCellIteratorObservable.GetDopeSheet();
    m_defaultCamera = scene ? dynamic_cast<AS_CameraLevelObj*>(scene->GetDefaultCamera()) : nullptr;
    if (!cameraView || !m_drawingTools || !m_drawingTools->IsCurrentToolManager() ||
        m_drawingTools->GetDrawingToolID() == 0)
        m_drawingMode = 1;
    else
        m_drawingMode = !m_currentDrawingOnTop || playback ? 2 : 0;

    AS_DopeSheetRenderData::LevelInfo cameraEntry;
    bool cameraRetained = false;
    if (cameraView) {
        if (!canvas->IsDepthModeEnabled())
            canvas->SetDepthMode(true, canvas->IsDepthClippingEnabled());
        canvas->SetDepthTest(canvas->IsDepthClippingEnabled() ? VS_CanvasObjBuilder::DepthLessOrEqual
                                                              : VS_CanvasObjBuilder::DepthAlways);
        AS_DopeSheetRenderer renderer;
        renderer.m_viewCamera = m_viewCamera;
        renderer.m_defaultCamera = m_defaultCamera;
        renderer.m_drawMotionPoints = m_drawMotionPoints;
        renderer.m_showPivotPath = m_settings && m_settings->DisplayPivotPath();
        renderer.m_showPegGhosts = m_settings && m_settings->DisplayPegGhosts();
        renderer.m_showPegTicks = m_settings && m_settings->DisplayPegTicks();
        renderer.m_smoothPegs = m_smoothPegs;
        renderer.m_smoothElements = m_smoothDrawings;
        renderer.m_fill = m_cameraFill;
        renderer.m_noSelectionHighlight = m_boxHighlighting;
        renderer.m_currentLevel = current;
        renderer.m_currentLevelMode = m_drawingMode;
        CSceneViewInterface* cameraCanvasView = m_manager ? m_manager->GetCameraView() : nullptr;
        renderer.m_overlay = cameraCanvasView ? cameraCanvasView->GetCanvas() : nullptr;
        if (cameraCanvasView)
            cameraCanvasView->SetDrawSelectionAndDecorationNow(m_drawingMode == 2);
        if (frames.empty())
            renderer.Draw(ops, data, &m_currentModelMatrix);
        else
            renderer.Draw(ops, data, frames, &m_currentModelMatrix);
        cameraEntry = renderer.m_heldRecord;
        cameraRetained = cameraEntry.m_level != nullptr;
        if (cameraCanvasView)
            cameraCanvasView->SetDrawSelectionAndDecorationNow(m_drawingMode != 2);
    } else {
        bool clipping = canvas->IsDepthClippingEnabled();
        bool depthSet = false;
        for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
            if (!entry.m_level)
                continue;
            if (entry.m_level == m_viewCamera) {
                cameraEntry = entry;
                cameraRetained = true;
                continue;
            }
            if (!depthSet || entry.NeedDepthClipping() != clipping) {
                clipping = entry.NeedDepthClipping();
                SetDepth(canvas, clipping);
                depthSet = true;
            }
            const bool isCurrent = entry.m_level == current;
            if (isCurrent) {
                m_currentNeedsDepthClipping = entry.NeedDepthClipping();
                m_currentModelMatrix = entry.m_levelMatrix;
                m_currentPegMatrix = entry.m_placementMatrix;
                m_currentRenderData = entry.m_nested;
            }
            if (!isSelected(entry.m_level))
                DrawLevel(ops, entry.m_level, isCurrent, entry.m_levelMatrix, entry.m_placementMatrix,
                          entry.m_nested);
        }
    }
    canvas->RestoreGraphicState();

    // ---- children of selected pegs ----
    const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    if (normal && order && !playback) {
        std::set<const AS_DopeSheetLevelObj*> pegs;
        for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList())
            if (entry.m_level && entry.m_frame == frame && isSelected(entry.m_level) &&
                dynamic_cast<AS_PegLevelBase*>(entry.m_level))
                pegs.insert(entry.m_level);
        for (const AS_DopeSheetLevelObj* peg : pegs) {
            const int pegIndex = order->GetIdxFromLevelId(peg->GetLevelId());
            for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
                auto* element = dynamic_cast<AS_BaseLevelElement*>(entry.m_level);
                if (!element || entry.m_frame != frame || entry.m_level == peg)
                    continue;
                const int index = order->GetIdxFromLevelId(entry.m_level->GetLevelId());
                if (pegIndex < 0 || index < 0 || !order->IsAncestorOf(pegIndex, index))
                    continue;
                if (cameraView || !m_currentRenderData) {
                    if (prefs->m_outlineOnSelection)
                        DrawSelectionOutline(ops, element, entry.m_levelMatrix, true);
                    else
                        DrawBoundingBoxHilite(ops, element, entry.m_levelMatrix, true);
                } else {
                    SetDepthWithoutTest(canvas, m_currentNeedsDepthClipping);
                    const int kind = int(entry.m_level->GetLevelType());
                    if (kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap)
                        DrawElement(ops, element, false, true, entry.m_levelMatrix);
                    else if (kind == AS_DopeSheetLevelType::kMediaLink)
                        DrawLinkLevel(ops, element, false, true, entry.m_levelMatrix, entry.m_nested);
                }
            }
        }
    }

    // ---- selected levels, drawn once as highlights ----
    if (normal && m_drawingMode == 1 && !playback) {
        for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
            if (!entry.m_level || entry.m_frame != frame || !isSelected(entry.m_level) || !entry.m_nested)
                continue;
            if (!prefs->m_selectionAlwaysVisible && order) {
                const int index = order->GetIdxFromLevelId(entry.m_level->GetLevelId());
                if (index < 0 || !order->IsSceneVisible(index))
                    continue;
            }
            auto* element = dynamic_cast<AS_BaseLevelElement*>(entry.m_level);
            if (cameraView) {
                if (element && m_boxHighlighting) {
                    if (prefs->m_outlineOnSelection)
                        DrawSelectionOutline(ops, element, entry.m_levelMatrix, false);
                    else
                        DrawBoundingBoxHilite(ops, element, entry.m_levelMatrix, false);
                }
            } else {
                SetDepthWithoutTest(canvas, entry.NeedDepthClipping());
                DrawLevel(ops, entry.m_level, true, entry.m_levelMatrix, entry.m_placementMatrix, entry.m_nested);
            }
        }
    }

    // ---- the picking pass keeps the current element pickable ----
    if (!normal && !cameraView && current && m_currentRenderData)
        DrawLevel(ops, current, true, m_currentModelMatrix, m_currentPegMatrix, m_currentRenderData);

    // ---- the view's camera ----
    canvas->SetDepthMode(false, true);
    if (cameraRetained) {
        DrawLevel(ops, cameraEntry.m_level, cameraEntry.m_level == current && !selectionEmpty,
                  cameraEntry.m_levelMatrix, cameraEntry.m_levelMatrix, cameraEntry.m_nested);
    } else if (m_viewCamera && m_viewCamera == m_defaultCamera && normal) {
        DrawLevel(ops, m_viewCamera, false, VS_Matrix::CreateIdentity(), VS_Matrix::CreateIdentity(), nullptr);
    }

    // ---- the current tool's handles ----
    if (!playback && m_currentTool) {
        const int tool = m_manager ? m_manager->GetCurrentToolID() : 0;
        const bool drawsWithoutElement = dynamic_cast<SP_CanvasZoomTool*>(m_currentTool) || tool == 2 || tool == 3;
        if (current || drawsWithoutElement) {
            canvas->SaveGraphicState();
            if (m_smoothTools && !picking) {
                canvas->SetSmoothing(true);
                canvas->SetTransparency(true);
            }
            ops.SetModelMatrix(m_currentModelMatrix);
            m_currentTool->SetSettingsMgr(m_settings);
            m_currentTool->SetCurrentCameraDepth(m_viewCamera ? float(m_viewCamera->GetPositionFB()) : 0.0f);
            m_currentTool->Draw(ops);
            canvas->RestoreGraphicState();
        }
    }
}

void SP_SceneCanvasAdapter::DrawLevel(CGraphicOps& ops, AS_DopeSheetLevelObj* level, bool selected,
                                      const VS_Matrix& model, const VS_Matrix& peg, AS_DopeSheetRenderData* data)
{
    if (!level)
        return;
    switch (int(level->GetLevelType())) {
    case AS_DopeSheetLevelType::kVectorDrawing:
    case AS_DopeSheetLevelType::kBitmap:
        if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level))
            DrawElement(ops, element, selected, false, model);
        break;
    case AS_DopeSheetLevelType::kPeg:
        DrawPeg(ops, level, selected, peg);
        break;
    case AS_DopeSheetLevelType::kCamera:
        if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(level))
            DrawCamera(ops, camera, selected, model);
        break;
    case AS_DopeSheetLevelType::kMediaLink:
        if (data)
            if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level))
                DrawLinkLevel(ops, element, selected, false, model, data);
        break;
    case AS_DopeSheetLevelType::kEffect:
        DrawClipEffectLevel(ops, dynamic_cast<AS_EffectLevel*>(level), selected, model, data);
        break;
    default:
        break;
    }
}

void SP_SceneCanvasAdapter::DrawPeg(CGraphicOps& ops, AS_DopeSheetLevelObj* level, bool selected,
                                    const VS_Matrix& matrix)
{
    const int kind = level ? int(level->GetLevelType()) : -1;
    if (kind != AS_DopeSheetLevelType::kVectorDrawing && kind != AS_DopeSheetLevelType::kBitmap &&
        kind != AS_DopeSheetLevelType::kPeg && kind != AS_DopeSheetLevelType::kMediaLink)
        return;
    VS_Canvas* canvas = Visual(ops);
    if (!canvas)
        return;
    ops.SetModelMatrix(matrix);
    const uint32_t selection = AS_GlobalCellIteratorObservable.GetSelectionType();
    const bool highlighted =
        selected && selection != AS_CellIterator::kSplinePoint && selection != AS_CellIterator::kFramePoint;
    const bool picking = Picking(ops);
    canvas->SaveGraphicState();
    if (m_smoothPegs && !picking) {
        canvas->SetSmoothing(true);
        canvas->SetTransparency(true);
    }
    SetDepth(canvas, true);
    SP_PegDrawingObj gizmo(level);
    gizmo.m_picking = picking;
    gizmo.DrawCatmullCurve(ops, m_settings && m_settings->DisplayPivotPath(),
                           m_settings && m_settings->DisplayPegGhosts(), m_settings && m_settings->DisplayPegTicks(),
                           currentFrame(), m_drawMotionPoints, highlighted);
    canvas->RestoreGraphicState();
}

void SP_SceneCanvasAdapter::DrawCamera(CGraphicOps& ops, AS_CameraLevelObj* camera, bool selected,
                                       const VS_Matrix& matrix)
{
    VS_Canvas* canvas = Visual(ops);
    if (!camera || !canvas)
        return;
    ops.SetModelMatrix(matrix);
    const bool picking = Picking(ops);
    GR_PickingColorTransform* transform = picking ? ops.GetPickingTransform() : nullptr;
    GR_PickingColorTransform::Context context{VS_RGBA(0ul)};
    if (transform)
        context = transform->BeginPickableObj(new SP_PickableCameraLevelObj(camera));
    canvas->SaveGraphicState();
    const bool isView = camera == m_viewCamera;
    if (!picking) {
        if (!isView) {
            canvas->SetSmoothing(true);
            canvas->SetTransparency(true);
        } else if (m_cameraFill) {
            canvas->SetTransparency(true);
        }
    }
    SP_CameraDrawingObj gizmo(camera, m_viewCamera);
    gizmo.m_picking = picking;
    gizmo.DrawCamera(ops, static_cast<short>(currentFrame()), selected, isView, camera == m_defaultCamera,
                     m_cameraFill);
    canvas->RestoreGraphicState();
    if (transform)
        transform->EndPickableObj(context);
}

void SP_SceneCanvasAdapter::DrawElement(CGraphicOps& ops, AS_BaseLevelElement* element, bool selected, bool child,
                                        const VS_Matrix& matrix)
{
    if (!element)
        return;
    DrawModeScope purpose(ops, 1);
    ops.SetModelMatrix(matrix);
    drawElementGizmo(ops, element, selected, child, BoundingRect(element, currentFrame()));
}

void SP_SceneCanvasAdapter::DrawLinkLevel(CGraphicOps& ops, AS_BaseLevelElement* link, bool selected, bool child,
                                          const VS_Matrix& matrix, AS_DopeSheetRenderData* data)
{
    if (!link || !data)
        return;
    ops.SetModelMatrix(matrix);
    SP_Cube cube;
    data->GetBoundingCube(cube);
    GR_Rect2d rect;
    if (!cube.IsEmpty()) {
        VS_Vector a, b;
        cube.GetMinCorner(a);
        cube.GetMaxCorner(b);
        rect = GR_Rect2d(a.x, a.y, b.x, b.y);
    }
    drawElementGizmo(ops, link, selected, child, rect);
}

// An element's gizmo in the side or top view: in a picking pass as the
// element's pickable object, else highlighted when selected or a child.
void SP_SceneCanvasAdapter::drawElementGizmo(CGraphicOps& ops, AS_BaseLevelElement* element, bool selected, bool child,
                                             const GR_Rect2d& rect)
{
    const bool picking = Picking(ops);
    GR_PickingColorTransform* transform = picking ? ops.GetPickingTransform() : nullptr;
    GR_PickingColorTransform::Context context{VS_RGBA(0ul)};
    GR_GraphicOpsHiliteColorTransform selectedHilite(kSelectedHilite), childHilite(kChildHilite);
    GR_GraphicOpsColorTransform* previous = nullptr;
    bool replaced = false;
    if (transform) {
        context = transform->BeginPickableObj(new SP_PickableBaseLevelObj(element));
        if (auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart()))
            if (VS_CanvasObjBuilder* builder = part->GetVisualBuilder())
                builder->SetColor(transform->GetCurrentColor());
    } else if (selected || child) {
        previous = ops.SetColorTransform(selected ? static_cast<GR_GraphicOpsColorTransform*>(&selectedHilite)
                                                  : &childHilite);
        replaced = true;
    }
    SP_ElementDrawingObj gizmo(element, rect);
    gizmo.m_picking = picking;
    const VL_ViewType::ViewType type = m_view ? m_view->GetViewType() : VL_ViewType::CameraView;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (type == VL_ViewType::SideView)
        gizmo.DrawOnSideView(project, ops, currentFrame());
    else if (type == VL_ViewType::TopView)
        gizmo.DrawOnTopView(project, ops, currentFrame());
    if (replaced)
        ops.SetColorTransform(previous);
    if (transform)
        transform->EndPickableObj(context);
}

void SP_SceneCanvasAdapter::DrawClipEffectLevel(CGraphicOps& ops, AS_EffectLevel*, bool, const VS_Matrix&,
                                                AS_DopeSheetRenderData* data)
{
    VS_Canvas* canvas = Visual(ops);
    if (!data || !canvas)
        return;
    const AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    canvas->SaveGraphicState();
    for (const AS_DopeSheetRenderData::LevelInfo& entry : data->GetRenderingList()) {
        if (!entry.m_level || entry.m_level->GetLevelType() == AS_DopeSheetLevelType::kCamera)
            continue;
        const bool isCurrent = entry.m_level == current;
        if (isCurrent) {
            m_currentNeedsDepthClipping = entry.NeedDepthClipping();
            m_currentModelMatrix = entry.m_levelMatrix;
            m_currentRenderData = entry.m_nested;
        }
        DrawLevel(ops, entry.m_level, isCurrent, entry.m_levelMatrix, entry.m_placementMatrix, entry.m_nested);
    }
    canvas->RestoreGraphicState();
}

void SP_SceneCanvasAdapter::DrawBoundingBoxHilite(CGraphicOps& ops, AS_BaseLevelElement* element,
                                                  const VS_Matrix& matrix, bool child)
{
    if (!element)
        return;
    DrawModeScope purpose(ops, 1);
    ops.SetModelMatrix(matrix);
    SP_ElementDrawingObj gizmo(element, BoundingRect(element, currentFrame()));
    gizmo.m_picking = Picking(ops);
    gizmo.DrawSelectionBox(ops, currentFrame(), child);
}

void SP_SceneCanvasAdapter::DrawSelectionOutline(CGraphicOps& ops, AS_BaseLevelElement* element,
                                                 const VS_Matrix& matrix, bool child)
{
    if (!element)
        return;
    GR_VectorDrawingObj* vector = nullptr;
    if (auto* drawingLevel = dynamic_cast<AS_DrawingLevelObj*>(element)) {
        const int frame = currentFrame();
        if (AS_DopeSheetDrawingObj* drawing =
                frame >= 0 ? drawingLevel->GetDrawing(static_cast<unsigned int>(frame)) : nullptr)
            vector = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj());
    }
    if (!vector) {
        DrawBoundingBoxHilite(ops, element, matrix, child);
        return;
    }
    DrawModeScope purpose(ops, 1);
    ops.SetModelMatrix(matrix);
    if (GR_DrawingObjDecoratorBase* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(vector))
        decorator->DrawOutline(ops, VS_RGBA(0, 0, 255, 255));
}

namespace {
// Every scene view the manager equips draws the scene through this adapter.
const bool s_adapterInstalled = [] {
    SP_ScenePlanningToolManager::s_makeSceneCanvasAdapter =
        [](SP_ScenePlanningToolManager* manager, DT_DrawingToolManager* drawingTools, SPO_SettingsMgr* settings,
           VL_View* view, COnionSkinControl* onionSkin) -> CSceneCanvasAdapterInterface* {
        return new SP_SceneCanvasAdapter(manager, drawingTools, settings, view, onionSkin);
    };
    return true;
}();
} // namespace
