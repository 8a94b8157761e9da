/*
 * Draws a composed frame by running through its sorted records and handing each to the draw
 * strategy of its kind. One Draw handles a single frame, the other a list that mixes the current
 * frame with onion skins of its neighbours. Both start with beginPass, which stores the graphics
 * object that DrawLevel's strategies and the gizmo code depend on, and both set the view camera's
 * record aside in m_heldRecord instead of drawing it. Peg and camera gizmos go through a
 * replaceable SPRendering object.
 */
#include "render/scene/AS_DopeSheetRenderer.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/AS_CameraLevelObj.h"
#include "render/CCanvas.h"
#include "render/scene/AS_ComposeStrategies.h"
#include "render/scene/AS_DrawStrategies.h"
#include "render/scene/SP_CameraDrawingObj.h"
#include "render/scene/SP_PegDrawingObj.h"
#include "render/scene/SP_PickableLevelObjFactoryInterface.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_PickableObj.h"

#include <algorithm>
#include <cmath>

AS_DopeSheetRenderer::SPRendering* AS_DopeSheetRenderer::m_spRendering = nullptr;

AS_DopeSheetRenderer::SPRendering* AS_DopeSheetRenderer::GetSPRenderingImplementation()
{
    // Null means no implementation has been installed. The fallback is not an empty stub: it draws
    // pegs and cameras with the SPRendering code below.
    if (m_spRendering)
        return m_spRendering;
    static SPRendering dummy;
    return &dummy;
}

AS_DopeSheetRenderer::~AS_DopeSheetRenderer() = default;

VS_Canvas* AS_DopeSheetRenderer::Canvas() const { return m_ops ? VS_RendPart::VisualCanvas(*m_ops) : nullptr; }

void AS_DopeSheetRenderer::DrawLevel(const AS_DopeSheetRenderData::LevelInfo& info, VS_Matrix* matrix, bool ghost)
{
    if (!info.m_level)
        return;
    if (AS_DSDrawLevelAbstract* strategy = UR_Factory::GetInstance().DrawStrategy(info.m_level->GetLevelType(), this,
                                                                                 AS_DopeSheetLevelType(-1)))
        strategy->Draw(info, matrix, ghost);
}

// Mode 1 draws the record like the others, mode 2 draws the overlay's objects in its place, and
// another mode, 0 included, draws nothing.
void AS_DopeSheetRenderer::drawCurrent(const AS_DopeSheetRenderData::LevelInfo& info, VS_Matrix* matrix)
{
    if (m_currentLevelMode == 1)
        DrawLevel(info, matrix, false);
    else if (m_currentLevelMode == 2 && m_overlay && m_ops)
        m_overlay->DrawAllCanvasObj(*m_ops, 1);
}

namespace {

void setClipping(VS_Canvas* canvas, bool clipping)
{
    canvas->SetDepthMode(true, clipping);
    // With clipping off the depth mode stays on but the test passes everywhere, so records cover
    // each other in list order.
    canvas->SetDepthTest(clipping ? VS_CanvasObjBuilder::DepthLessOrEqual : VS_CanvasObjBuilder::DepthAlways);
}

// Saves the canvas state and turns depth on with the canvas's own clipping,
// which it returns.
bool saveWithDepth(VS_Canvas* canvas)
{
    canvas->SaveGraphicState();
    const bool clipping = canvas->IsDepthClippingEnabled();
    if (!canvas->IsDepthModeEnabled())
        canvas->SetDepthMode(true, clipping);
    return clipping;
}

// Before each drawn record of a pass: the depth buffer is cleared once, before
// the first record with a prime order; clipping follows the record.
void prepareDepth(VS_Canvas* canvas, const CGraphicOps& ops, const AS_DopeSheetRenderData::LevelInfo& record,
                  bool& cleared, bool& clipping)
{
    // Records of prime order 0 sort ahead of the other ungrouped ones, so clearing after them lets
    // later elements cover the background whatever its depth. In drawing mode the buffer is left
    // alone.
    if (!cleared && record.CalculatePrimeOrder() != 0 && !ops.IsInDrawingMode()) {
        canvas->ClearDepthBuffer();
        cleared = true;
    }
    // The canvas is touched only on a change, so the caller's flag has to mirror the canvas and is
    // passed by reference.
    if (record.NeedDepthClipping() != clipping) {
        clipping = record.NeedDepthClipping();
        setClipping(canvas, clipping);
    }
}

} // namespace

VS_Canvas* AS_DopeSheetRenderer::beginPass(CGraphicOps& ops)
{
    // Set before Canvas() is asked, since that reads m_ops. The resets drop what an earlier pass
    // left, even when this one then finds no canvas and draws nothing.
    m_ops = &ops;
    m_heldRecord = AS_DopeSheetRenderData::LevelInfo();
    m_inMediaGroup = false;
    m_groupMatrix = VS_Matrix::CreateIdentity();
    return Canvas();
}

void AS_DopeSheetRenderer::Draw(CGraphicOps& ops, AS_DopeSheetRenderData& data, VS_Matrix* matrix)
{
    VS_Canvas* canvas = beginPass(ops);
    if (!canvas)
        return;
    bool clipping = saveWithDepth(canvas);
    canvas->SetDepthTest(clipping ? VS_CanvasObjBuilder::DepthLessOrEqual : VS_CanvasObjBuilder::DepthAlways);

    bool cleared = false;
    for (const AS_DopeSheetRenderData::LevelInfo& record : data.GetRenderingList()) {
        const bool current = record.m_level && record.m_level == m_currentLevel;
        // A non-null matrix asks where the current level stands. The level is then left out of the
        // picture unless m_drawCurrentWhenReporting is set.
        if (matrix && current) {
            *matrix = record.m_levelMatrix;
            if (!m_drawCurrentWhenReporting)
                continue;
        }
        if (record.m_level && record.m_level == m_viewCamera) {
            m_heldRecord = record;
            continue;
        }
        prepareDepth(canvas, ops, record, cleared, clipping);
        if (ops.m_pickMode == CGraphicOps::PickSceneObjects && record.m_level &&
            record.m_level->IsScenePlanningLocked())
            continue;
        const int kind = record.m_level ? int(record.m_level->GetLevelType()) : -1;
        // Only vector drawings and pages follow m_currentLevelMode in this pass; a current level
        // of another kind, such as a bitmap, is drawn normally.
        if (current && (kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kPage))
            drawCurrent(record, matrix);
        else
            DrawLevel(record, matrix, false);
    }
    canvas->RestoreGraphicState();
}

// The records are sorted by drawing order, not by frame, so frames can alternate within the list.
// The frames map supplies the projection and view to switch to, and the data's own frame is the
// current one that is drawn without a wash.
void AS_DopeSheetRenderer::Draw(CGraphicOps& ops, AS_DopeSheetRenderData& data,
                                std::map<unsigned int, RenderFrameInfo>& frames, VS_Matrix* matrix)
{
    VS_Canvas* canvas = beginPass(ops);
    if (!canvas)
        return;
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    const unsigned long before = static_cast<uint32_t>(prefs->m_onionSkinColorBefore);
    const unsigned long after = static_cast<uint32_t>(prefs->m_onionSkinColorAfter);
    const bool shade = prefs->m_enableOSShade;
    const bool transparency = prefs->m_enableOSTransparency;
    const bool outline = prefs->m_outlineOnOnionSkin;

    bool clipping = saveWithDepth(canvas);
    canvas->SetDepthTest(VS_CanvasObjBuilder::DepthAlways);

    const VS_Matrix savedProjection = ops.GetProjectionMatrix();
    const VS_Matrix savedView = ops.GetViewMatrix();
    const int currentFrame = data.GetFrame();
    int matricesFrame = currentFrame;
    bool cleared = false;
    for (const AS_DopeSheetRenderData::LevelInfo& record : data.GetRenderingList()) {
        const bool current = record.m_level && record.m_level == m_currentLevel;
        const bool inCurrentFrame = record.m_frame == currentFrame;
        if (matrix && current && inCurrentFrame)
            *matrix = record.m_levelMatrix;
        if (record.m_level && record.m_level == m_viewCamera) {
            m_heldRecord = record;
            continue;
        }
        prepareDepth(canvas, ops, record, cleared, clipping);
        const int kind = record.m_level ? int(record.m_level->GetLevelType()) : -1;
        // Only the drawing in the current frame is suppressed; its onion skins at other frames
        // still go through.
        if (kind == AS_DopeSheetLevelType::kVectorDrawing && current && inCurrentFrame && m_currentLevelMode == 0)
            continue;
        if (record.m_frame != matricesFrame) {
            auto it = frames.find(static_cast<unsigned int>(record.m_frame));
            // A frame without an entry is drawn with whatever matrices are set at that moment. The
            // current frame needs an entry too, because the pass may come back to it after a skin
            // has changed them.
            if (it != frames.end()) {
                ops.SetProjectionMatrix(it->second.m_projection);
                ops.SetViewMatrix(it->second.m_view);
                matricesFrame = record.m_frame;
            }
        }
        if (inCurrentFrame) {
            if (current)
                drawCurrent(record, matrix);
            else
                DrawLevel(record, matrix, false);
            continue;
        }
        // An onion skin: washed by its distance; the factors stay within
        // [0, 1] and a frame faded to nothing is not drawn.
        const int d = record.m_frame - currentFrame;
        const float distance = static_cast<float>(std::abs(d));
        // One frame away gives 0.75, two 0.5, three 0.25 and four 0. Skins therefore reach three
        // frames to either side, and this cut applies even when transparency is switched off in
        // the preferences.
        const float o = 1.0f - 0.25f * distance;
        if (o <= 0.0f)
            continue;
        // Rises with distance: 0.725, 0.85 and 0.975 for the three distances that are drawn.
        const float l = std::min(1.0f, 0.6f + 0.125f * distance);
        const unsigned long colour = d < 0 ? before : after;
        GR_GraphicOpsColorWashColorTransform colourWash(l, colour, shade && transparency ? std::min(1.0f, o) : 1.0f);
        GR_GraphicOpsAplhaWashColorTransform alphaWash(std::min(1.0f, o));
        GR_GraphicOpsWashColorTransform wash(l);
        // Shade wins over transparency: with both on, the colour wash carries the opacity as well.
        // With neither, the plain wash remains.
        GR_GraphicOpsColorTransform* transform = &wash;
        if (shade)
            transform = &colourWash;
        else if (transparency)
            transform = &alphaWash;
        // The transforms are locals of this iteration, so the previous one must be put back before
        // it ends or ops would keep a dangling pointer.
        GR_GraphicOpsColorTransform* previous = ops.SetColorTransform(transform);
        ops.m_drawOutlines = outline;
        DrawLevel(record, matrix, true);
        ops.m_drawOutlines = false;
        ops.SetColorTransform(previous);
    }
    // The caller's own frame stays in place for what it draws next.
    if (matricesFrame != currentFrame) {
        ops.SetProjectionMatrix(savedProjection);
        ops.SetViewMatrix(savedView);
    }
    canvas->RestoreGraphicState();
}

// ---- gizmos ----

AS_DopeSheetRenderer::SPRendering::~SPRendering() = default;

GR_PickingColorTransform::Context AS_DopeSheetRenderer::SPRendering::CreatePickingObject(CGraphicOps& ops,
                                                                                       AS_DopeSheetLevelObj* level)
{
    GR_PickableObj* object = nullptr;
    if (SP_PickableLevelObjFactoryInterface* factory = SP_PickableLevelObjFactoryInterface::_instance)
        object = factory->GetPickableDSLevelObj(level, false);
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    // Without a transform there is nothing to hand the object to, so it is deleted here and an
    // empty context returned. The object may also be null, when no factory is installed.
    if (!picking) {
        delete object;
        return GR_PickingColorTransform::Context{VS_RGBA(0ul)};
    }
    return picking->BeginPickableObj(object);
}

void AS_DopeSheetRenderer::SPRendering::DrawPeg(AS_DopeSheetRenderer& renderer,
                                                const AS_DopeSheetRenderData::LevelInfo& info)
{
    if (!info.m_level || !dynamic_cast<AS_PegLevelBase*>(info.m_level) || !renderer.m_ops)
        return;
    CGraphicOps& ops = *renderer.m_ops;
    VS_Canvas* canvas = renderer.Canvas();
    if (!canvas)
        return;
    const bool picking = ops.m_pickMode == CGraphicOps::PickSceneObjects;
    const VS_Matrix savedModel = ops.GetModelMatrix();
    canvas->SaveGraphicState();
    // Just in front of the elements, so the path shows over the drawing it moves.
    VS_Matrix nudge = VS_Matrix::CreateIdentity();
    // A shift of about -0.000122 applied after projection, so it does not depend on how far the
    // peg is from the viewer.
    nudge.m[14] = -1.0f / 8192.0f;
    canvas->AddPostProjectionMatrix(nudge);
    ops.SetModelMatrix(info.m_placementMatrix);
    const bool highlight = info.m_level == renderer.m_currentLevel &&
                           AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex() == -1 &&
                           AS_GlobalCellIteratorObservable.GetSelectedFramePoint() == -1;
    // Left off while picking, where smoothed or transparent edges would blend the colours that
    // identify objects.
    if (!picking && renderer.m_smoothPegs) {
        canvas->SetSmoothing(true);
        canvas->SetTransparency(true);
    }
    canvas->SetDepthMode(true, true);
    canvas->SetDepthTest(VS_CanvasObjBuilder::DepthLessOrEqual);
    SP_PegDrawingObj gizmo(info.m_level);
    gizmo.m_picking = picking;
    gizmo.DrawCatmullCurve(ops, renderer.m_showPivotPath, renderer.m_showPegGhosts, renderer.m_showPegTicks,
                           info.m_frame, renderer.m_drawMotionPoints, highlight);
    canvas->RestoreGraphicState();
    ops.SetModelMatrix(savedModel);
}

void AS_DopeSheetRenderer::SPRendering::DrawCamera(AS_DopeSheetRenderer& renderer,
                                                   const AS_DopeSheetRenderData::LevelInfo& info)
{
    if (!renderer.m_ops)
        return;
    CGraphicOps& ops = *renderer.m_ops;
    VS_Canvas* canvas = renderer.Canvas();
    if (!canvas)
        return;
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(info.m_level);
    const bool picking = ops.m_pickMode == CGraphicOps::PickSceneObjects;
    const VS_Matrix savedModel = ops.GetModelMatrix();
    ops.SetModelMatrix(info.m_levelMatrix);
    GR_PickingColorTransform::Context context{VS_RGBA(0ul)};
    if (picking)
        context = CreatePickingObject(ops, info.m_level);
    canvas->SaveGraphicState();
    const bool isView = info.m_level && info.m_level == renderer.m_viewCamera;
    // Smoothing is for cameras other than the view camera. The view camera gets transparency only
    // when it is filled, and picking turns all of this off.
    if (!isView && !picking) {
        canvas->SetSmoothing(true);
        canvas->SetTransparency(true);
    }
    if (isView && renderer.m_fill && !picking)
        canvas->SetTransparency(true);
    if (camera) {
        SP_CameraDrawingObj gizmo(camera, dynamic_cast<AS_CameraLevelObj*>(renderer.m_viewCamera));
        gizmo.m_picking = picking;
        gizmo.DrawCamera(ops, static_cast<short>(info.m_frame), info.m_level == renderer.m_currentLevel, isView,
                         camera == renderer.m_defaultCamera, renderer.m_fill);
    }
    // Closes what CreatePickingObject opened. That call began nothing if there was no transform,
    // so the same test is made again here.
    if (picking)
        if (GR_PickingColorTransform* transform = ops.GetPickingTransform())
            transform->EndPickableObj(context);
    canvas->RestoreGraphicState();
    ops.SetModelMatrix(savedModel);
}
