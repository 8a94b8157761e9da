/*
 * Turns one composed level record into canvas drawing, with a separate strategy for elements,
 * media links, effect groups, pegs and cameras. Group strategies walk the nested rendering list
 * and hand its members back through drawWith, so groups inside groups recurse. What a member must
 * know about its enclosing group (media matrix and colours, shadow effect, pick mode, flatten
 * depth) travels in fields of the shared renderer and in the graphic operations. A strategy that
 * changes this state therefore saves it first and puts it back before its siblings draw. While
 * picking, a pickable opened before a level or group is closed after it, and the colours in
 * between identify what was hit.
 */
#include "render/scene/AS_DrawStrategies.h"

#include "canvas/VS_Canvas.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_RendererAdaptor.h"
#include "render/scene/AS_ComposeStrategies.h"
#include "render/scene/AS_DopeSheetRenderer.h"
#include "render/scene/AS_LevelVisitors.h"
#include "vector/graphics/CGraphicOps.h"

#include <algorithm>

namespace {

using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

// Writes into the transform that is currently installed instead of installing another. The cached
// result has to be dropped, or colours already converted with the old factors could be used again.
void setTransformColours(GR_GraphicOpsColorTransform* transform, const float* mult, const float* add)
{
    if (!transform)
        return;
    std::copy(mult, mult + 4, transform->m_mul);
    std::copy(add, add + 4, transform->m_add);
    transform->m_cacheValid = false;
}

// The picking colour of colour 0 becomes the canvas colour.
void addPickingColour(CGraphicOps& ops, VS_Canvas* canvas)
{
    if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
        canvas->AddColor(picking->GetColor(ops.GetColor(CM_ColorId_t(0))));
}

// Closes what CreatePickingObject opened, so it needs that same context. Without a picking
// transform it does nothing.
void endPicking(CGraphicOps& ops, GR_PickingColorTransform::Context& context)
{
    if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
        picking->EndPickableObj(context);
}

// Null when the operations have no rendering part or that part has no adaptor; callers then work
// on the canvas directly. Begin and end calls each look it up again, so it must not change between
// the two halves of a flatten or stencil.
GR_RendererAdaptor* adaptorOf(CGraphicOps& ops)
{
    CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    return part ? part->m_adaptor : nullptr;
}

void beginFlatten(CGraphicOps& ops, VS_Canvas* canvas, bool option)
{
    if (GR_RendererAdaptor* adaptor = adaptorOf(ops))
        adaptor->BeginFlatten(ops, option);
    else
        canvas->BeginFlatten(ops, option);
}

void endFlatten(CGraphicOps& ops, VS_Canvas* canvas, bool option, const VS_RGBA& colour)
{
    if (GR_RendererAdaptor* adaptor = adaptorOf(ops))
        adaptor->EndFlatten(ops, option, colour);
    else
        canvas->EndFlatten(ops, option, colour);
}

bool isPicking(const CGraphicOps& ops) { return ops.m_pickMode == CGraphicOps::PickSceneObjects; }

// A record without a level gives -1, so the kind comparisons in the effect code need no null check
// of their own.
int kindOf(const LevelInfo& info) { return info.m_level ? int(info.m_level->GetLevelType()) : -1; }

// The point where all nested drawing re-enters the strategies. The context tells the factory where
// the level is being drawn: kMediaLink for members of a media link, -1 for members of an effect
// group. A level type without a strategy is skipped silently.
void drawWith(AS_DopeSheetRenderer* owner, const LevelInfo& info, VS_Matrix* matrix, bool ghost, int context)
{
    if (!info.m_level)
        return;
    if (AS_DSDrawLevelAbstract* strategy =
            UR_Factory::GetInstance().DrawStrategy(info.m_level->GetLevelType(), owner, AS_DopeSheetLevelType(context)))
        strategy->Draw(info, matrix, ghost);
}

// The canvas a group effect draws its members on; null when there is no
// group, no renderer or nothing to draw with.
VS_Canvas* groupCanvas(AS_DopeSheetRenderer* owner, const LevelInfo& info)
{
    if (!info.m_nested || !owner || !owner->m_ops)
        return nullptr;
    return owner->Canvas();
}

// The outermost of nested flattened groups saves the canvas state and opens
// the flatten; a shadow marks the operations as drawing one while it is open.
void enterFlatten(AS_DopeSheetRenderer* owner, CGraphicOps& ops, VS_Canvas* canvas, bool shadow, bool option)
{
    // The depth is tested before it is raised, so only the step from 0 to 1 opens anything. With a
    // colour transform group inside a drop shadow the depth runs 0, 1, 2, 1, 0, and the inner
    // group draws into the shadow's flatten.
    if (owner->m_flattenDepth == 0) {
        canvas->SaveGraphicState();
        if (shadow)
            ops.m_drawingShadow = true;
        beginFlatten(ops, canvas, option);
    }
    ++owner->m_flattenDepth;
}

void leaveFlatten(AS_DopeSheetRenderer* owner, CGraphicOps& ops, VS_Canvas* canvas, bool shadow, bool option,
                  const VS_RGBA& colour)
{
    // Lowered before the test, mirroring enterFlatten: the group that brings the depth back to 0
    // closes the flatten. The option and colour of an inner group are ignored, and each
    // enterFlatten needs exactly one leaveFlatten.
    --owner->m_flattenDepth;
    if (owner->m_flattenDepth == 0) {
        if (shadow)
            ops.m_drawingShadow = false;
        endFlatten(ops, canvas, option, colour);
        canvas->RestoreGraphicState();
    }
}

// The canvas asks for front-to-back while it flattens.
template <class Fn> void forEachInFlattenOrder(const CGraphicOps& ops, AS_DopeSheetRenderData& data, Fn&& fn)
{
    // For a list A, B, C this visits C, B, A while flattening and A, B, C otherwise. GetFlatten is
    // read on entry, so the flatten must already be open when this is called.
    if (ops.GetFlatten()) {
        for (auto it = data.GetRenderingList().rbegin(); it != data.GetRenderingList().rend(); ++it)
            fn(*it);
    } else {
        for (const LevelInfo& member : data.GetRenderingList())
            fn(member);
    }
}

} // namespace

AS_DSDrawLevelAbstract::~AS_DSDrawLevelAbstract() = default;

// ---- elements ----

void AS_DSDrawElementLevel::Draw(LevelInfo info, VS_Matrix*, bool)
{
    // Draws one drawing level. The record is taken by value, so the shadow adjustments below do
    // not reach the composed data, which is drawn again for the elements themselves.
    AS_DopeSheetRenderer* owner = m_renderer;
    if (!owner || !owner->m_ops)
        return;
    CGraphicOps& ops = *owner->m_ops;
    VS_Canvas* canvas = owner->Canvas();
    if (!canvas)
        return;
    // In the shadow pass the same element is drawn displaced by its shadow matrix and with the
    // colours supplied by the drop shadow effect. The pass is announced through the renderer's
    // fields, set in DrawDropShadowEffectLevel.
    if (owner->m_drawingShadow) {
        info.m_levelMatrix.MatrixMult(info.m_levelMatrix, info.m_shadowMatrix);
        FX_Base* effect = owner->m_shadowEffectLevel ? owner->m_shadowEffectLevel->GetEffect() : nullptr;
        if (auto* shadow = dynamic_cast<FX_DropShadow*>(effect))
            shadow->GetColorTransform(info.m_colorMult, info.m_colorAdd, 0);
    }
    static GR_GraphicOpsHiliteColorTransform hilite(0.6f);
    const bool selected =
        info.m_level && AS_GlobalCellIteratorObservable.IsLevelSelected(info.m_level->GetLevelId());
    auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(info.m_level);
    const bool picking = isPicking(ops);

    // Draw mode and model matrix are kept here and put back at the end, since the next level draws
    // with the same operations.
    const int32_t purpose = ops.GetDrawMode();
    ops.SetDrawMode(1);
    const VS_Matrix savedModel = ops.GetModelMatrix();
    VS_Matrix model;
    // The media link's colours apply after the element's own: (x * m + a) * M + A gives factor M *
    // m and offset M * a + A. With m 0.8, a 0.2, M 0.5 and A 0.1 the result is factor 0.4 and
    // offset 0.2, so a channel of 1 becomes 0.6.
    if (owner->m_inMediaGroup) {
        float mult[4], add[4];
        for (int c = 0; c < 4; ++c) {
            add[c] = owner->m_groupColorMult[c] * info.m_colorAdd[c] + owner->m_groupColorAdd[c];
            mult[c] = owner->m_groupColorMult[c] * info.m_colorMult[c];
        }
        // Colours are left alone while picking, because the picking colour has to come through
        // unchanged to identify the object.
        if (!picking)
            setTransformColours(ops.GetColorTransform(), mult, add);
        model.MatrixMult(info.m_levelMatrix, owner->m_groupMatrix);
    } else {
        if (!picking)
            setTransformColours(ops.GetColorTransform(), info.m_colorMult, info.m_colorAdd);
        model = info.m_levelMatrix;
    }
    ops.SetModelMatrix(model);

    GR_PickingColorTransform::Context context{VS_RGBA(0ul)};
    bool pickOpen = false;
    GR_GraphicOpsColorTransform* replaced = nullptr;
    bool hilited = false;
    AS_DopeSheetRenderer::SPRendering* sp = AS_DopeSheetRenderer::GetSPRenderingImplementation();
    // Inside a media link no pickable is opened per element, since the link has opened one for the
    // whole group. In a shadow pass the pickable belongs to the effect level, so a hit on the
    // shadow finds the effect and not the element. The highlight is for plain drawing only and
    // gives way to any special transform already installed.
    if (!owner->m_inMediaGroup && !owner->m_pickAsEffect && picking) {
        context = sp->CreatePickingObject(ops, drawing);
        addPickingColour(ops, canvas);
        pickOpen = true;
    } else if (owner->m_pickAsEffect) {
        context = sp->CreatePickingObject(ops, owner->m_shadowEffectLevel);
        addPickingColour(ops, canvas);
        pickOpen = true;
    } else if (!owner->m_inMediaGroup && !owner->m_drawingShadow && selected && !owner->m_noSelectionHighlight &&
               ops.IsDefaultColorTransform()) {
        replaced = ops.SetColorTransform(&hilite);
        hilited = true;
    }

    canvas->SaveGraphicState();
    // Smoothing or blending would mix picking colours with what lies beneath them, so both are
    // left out while picking. Smoothing needs transparency as well; m_fill asks for transparency
    // alone.
    if (!picking) {
        if (owner->m_smoothElements) {
            canvas->SetSmoothing(true);
            canvas->SetTransparency(true);
        } else if (owner->m_fill) {
            canvas->SetTransparency(true);
        }
    }
    // A record whose level is not a drawing puts nothing on the canvas, but the state around it is
    // still set and restored in full.
    if (drawing) {
        AS_DopeSheetLevelDrawVisitor visitor(ops, info.m_frame);
        drawing->Accept(visitor);
    }
    canvas->RestoreGraphicState();

    // A pickable begun for the effect inside a media group is ended too.
    if (pickOpen)
        endPicking(ops, context);
    else if (hilited)
        ops.SetColorTransform(replaced);
    // Runs after the highlight has been taken off, so the neutral factors land in the transform
    // that received this element's colours. Otherwise they would tint whatever is drawn next with
    // it.
    if (!picking) {
        const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        setTransformColours(ops.GetColorTransform(), one, zero);
    }
    ops.SetDrawMode(purpose);
    ops.SetModelMatrix(savedModel);
}

// ---- media links ----

void AS_DSDrawMediaLinkLevel::Draw(LevelInfo info, VS_Matrix* matrix, bool ghost)
{
    // Draws the levels of a linked scene as one object: one pickable, one highlight, and one
    // matrix and colour change that AS_DSDrawElementLevel combines with each element's own.
    // Without nested data or a palette list nothing is drawn.
    AS_DopeSheetRenderer* owner = m_renderer;
    if (!owner || !owner->m_ops || !info.m_nested || !info.m_nested->GetPaletteList())
        return;
    CGraphicOps& ops = *owner->m_ops;
    VS_Canvas* canvas = owner->Canvas();
    if (!canvas)
        return;
    const bool picking = isPicking(ops);
    // Lives on the stack, so it must be taken out of the operations again before this method
    // returns.
    GR_GraphicOpsHiliteColorTransform hilite(0.6f);
    GR_PickingColorTransform::Context context{VS_RGBA(0ul)};
    GR_GraphicOpsColorTransform* replaced = nullptr;
    bool hilited = false;
    if (picking) {
        context = AS_DopeSheetRenderer::GetSPRenderingImplementation()->CreatePickingObject(ops, info.m_level);
        addPickingColour(ops, canvas);
    } else if (info.m_level == owner->m_currentLevel && !PR_Preferences::GetInstance()->m_useBoxHiliting) {
        replaced = ops.SetColorTransform(&hilite);
        hilited = true;
    }

    // A media link inside an effect group inside a media link nests: the
    // outer group's values come back afterwards.
    const bool savedInGroup = owner->m_inMediaGroup;
    const VS_Matrix savedMatrix = owner->m_groupMatrix;
    float savedAdd[4], savedMult[4];
    std::copy(owner->m_groupColorAdd, owner->m_groupColorAdd + 4, savedAdd);
    std::copy(owner->m_groupColorMult, owner->m_groupColorMult + 4, savedMult);
    owner->m_inMediaGroup = true;
    std::copy(info.m_colorAdd, info.m_colorAdd + 4, owner->m_groupColorAdd);
    std::copy(info.m_colorMult, info.m_colorMult + 4, owner->m_groupColorMult);
    owner->m_groupMatrix = info.m_levelMatrix;

    // Read before the linked scene's palettes and id are attached, because AttachPalettes hands
    // back only the previous palette list. Both are needed to return to the outer scene's colours
    // after the loop.
    const AS_DopeSheetId previousId = ops.GetSceneId();
    const CM_PaletteList* previous = ops.AttachPalettes(info.m_nested->GetPaletteList(), info.m_nested->GetSceneId());
    for (const LevelInfo& record : info.m_nested->GetRenderingList())
        drawWith(owner, record, matrix, ghost, AS_DopeSheetLevelType::kMediaLink);
    ops.AttachPalettes(previous, previousId);

    owner->m_inMediaGroup = savedInGroup;
    owner->m_groupMatrix = savedMatrix;
    std::copy(savedAdd, savedAdd + 4, owner->m_groupColorAdd);
    std::copy(savedMult, savedMult + 4, owner->m_groupColorMult);
    if (picking)
        endPicking(ops, context);
    else if (hilited)
        ops.SetColorTransform(replaced);
}

// ---- effects ----

void AS_DSDrawEffectLevel::Draw(LevelInfo info, VS_Matrix* matrix, bool ghost)
{
    // Kept in a member because the group methods below take no ghost argument; drawMember and
    // pegPass pass it on to the members.
    m_ghost = ghost;
    auto* level = dynamic_cast<AS_EffectLevel*>(info.m_level);
    FX_Base* effect = level ? level->GetEffect() : nullptr;
    if (!effect)
        return;
    // An effect type not listed here draws nothing, and neither does a colour transform that is
    // not flattened or a drop shadow without m_first set. In those cases the nested members are
    // not visited from here.
    switch (effect->GetEffectType()) {
    case 2: DrawClipEffectLevel(info, matrix); break;
    case 5:
        if (auto* shadow = dynamic_cast<FX_DropShadow*>(effect); shadow && shadow->m_first)
            DrawDropShadowEffectLevel(info, matrix);
        break;
    case 0:
        if (auto* transform = dynamic_cast<FX_ColorTransform*>(effect); transform && transform->GetFlatten())
            DrawColorTransformEffectLevel(info, matrix);
        break;
    default: break;
    }
}

void AS_DSDrawEffectLevel::DrawInt(LevelInfo info, VS_Matrix* matrix) { drawWith(m_renderer, info, matrix, m_ghost, -1); }

// Draws one group member except cameras and pegs. A camera is only put aside in m_heldRecord,
// where a later one replaces an earlier one. Pegs are left to pegPass so that they come after the
// elements. A locked level is skipped only while picking and only if the caller asks for it.
void AS_DSDrawEffectLevel::drawMember(AS_DopeSheetRenderer* owner, const LevelInfo& member, VS_Matrix* matrix,
                                      bool skipLocked)
{
    const int kind = kindOf(member);
    if (kind == AS_DopeSheetLevelType::kCamera) {
        owner->m_heldRecord = member;
        return;
    }
    const bool locked = skipLocked && owner->m_ops && isPicking(*owner->m_ops) && member.m_level &&
                        member.m_level->IsScenePlanningLocked();
    if (kind != AS_DopeSheetLevelType::kPeg && !locked)
        drawWith(owner, member, matrix, m_ghost, -1);
    // Reported even when the member was a peg or locked and so not drawn here: the caller needs
    // the current level's matrix regardless. Cameras have already returned and are not reported.
    if (matrix && member.m_level && member.m_level == owner->m_currentLevel)
        *matrix = member.m_levelMatrix;
}

// Second walk over the group, for pegs alone and in list order even while flattening. It ignores
// the group key, so pegs of a clip's matte part are drawn too.
void AS_DSDrawEffectLevel::pegPass(AS_DopeSheetRenderer* owner, AS_DopeSheetRenderData& data, VS_Matrix* matrix,
                                   bool skipLocked)
{
    for (const LevelInfo& member : data.GetRenderingList()) {
        if (kindOf(member) != AS_DopeSheetLevelType::kPeg)
            continue;
        const bool locked = skipLocked && owner->m_ops && isPicking(*owner->m_ops) && member.m_level->IsScenePlanningLocked();
        if (!locked)
            drawWith(owner, member, matrix, m_ghost, -1);
        if (matrix && member.m_level == owner->m_currentLevel)
            *matrix = member.m_levelMatrix;
    }
}

// The effect argument is not used: AS_DSDrawElementLevel finds the shadow through
// m_shadowEffectLevel. Locked members are not skipped, so while picking their shadows can still be
// hit as part of the effect.
void AS_DSDrawEffectLevel::DrawShadowForLevel(const LevelInfo& info, FX_DropShadow*, VS_Matrix* matrix)
{
    drawMember(m_renderer, info, matrix, false);
}

void AS_DSDrawEffectLevel::DrawColorTransformEffectLevel(LevelInfo& info, VS_Matrix* matrix)
{
    AS_DopeSheetRenderer* owner = m_renderer;
    VS_Canvas* canvas = groupCanvas(owner, info);
    if (!canvas)
        return;
    CGraphicOps& ops = *owner->m_ops;
    // Members and pegs are drawn between the two flatten calls, so the group is composited as a
    // single picture when this is the outermost flattened group.
    enterFlatten(owner, ops, canvas, false, false);
    AS_DopeSheetRenderData& data = *info.m_nested;
    forEachInFlattenOrder(ops, data, [&](const LevelInfo& member) { drawMember(owner, member, matrix, false); });
    pegPass(owner, data, matrix, false);
    leaveFlatten(owner, ops, canvas, false, false, VS_RGBA(0, 0, 0, 0));
}

// Draws the group twice: first each element as a shadow inside a flatten, then, unless the effect
// hides them, the elements themselves on top, followed by the pegs.
void AS_DSDrawEffectLevel::DrawDropShadowEffectLevel(LevelInfo& info, VS_Matrix* matrix)
{
    AS_DopeSheetRenderer* owner = m_renderer;
    VS_Canvas* canvas = groupCanvas(owner, info);
    if (!canvas)
        return;
    CGraphicOps& ops = *owner->m_ops;
    auto* level = dynamic_cast<AS_EffectLevel*>(info.m_level);
    auto* shadow = level ? dynamic_cast<FX_DropShadow*>(level->GetEffect()) : nullptr;
    if (!shadow)
        return;
    const bool picking = isPicking(ops);
    const bool savedPickAsEffect = owner->m_pickAsEffect;
    const bool savedDrawingShadow = owner->m_drawingShadow;
    AS_EffectLevel* savedShadowLevel = owner->m_shadowEffectLevel;
    // Must be set before the flatten opens, since the flatten option depends on it, and stay
    // unchanged until the flatten closes so that both calls get the same option.
    if (picking)
        owner->m_pickAsEffect = true;
    enterFlatten(owner, ops, canvas, true, !owner->m_pickAsEffect);
    owner->m_drawingShadow = true;
    owner->m_shadowEffectLevel = level;
    AS_DopeSheetRenderData& data = *info.m_nested;
    forEachInFlattenOrder(ops, data, [&](const LevelInfo& member) { DrawShadowForLevel(member, shadow, matrix); });
    // Put back to the saved values and not simply cleared, because this group may itself lie
    // inside another shadow's pass.
    owner->m_drawingShadow = savedDrawingShadow;
    owner->m_shadowEffectLevel = savedShadowLevel;
    // The colour is packed with red in the lowest byte: 0xFF8040 gives red 64, green 128 and blue
    // 255. Opacity 0.5 gives alpha 127, and 1.5 would give 382, which is held at 255.
    const VS_RGBA colour(static_cast<unsigned char>(shadow->m_color & 0xFF),
                         static_cast<unsigned char>((shadow->m_color >> 8) & 0xFF),
                         static_cast<unsigned char>((shadow->m_color >> 16) & 0xFF),
                         static_cast<unsigned char>(std::clamp(int(255.0f * shadow->m_opacity), 0, 255)));
    leaveFlatten(owner, ops, canvas, true, !owner->m_pickAsEffect, colour);
    // Restored before the elements are drawn below, so that they are picked as themselves again
    // and not as the effect.
    if (picking)
        owner->m_pickAsEffect = savedPickAsEffect;
    if (shadow->m_hideElements)
        return;
    canvas->SaveGraphicState();
    for (const LevelInfo& member : data.GetRenderingList())
        drawMember(owner, member, matrix, true);
    pegPass(owner, data, matrix, true);
    canvas->RestoreGraphicState();
}

// Draws the matte into the stencil, then the members with group key 0 clipped by it, then clears
// the stencil and draws the pegs unclipped. Without a matte the members are drawn unclipped.
void AS_DSDrawEffectLevel::DrawClipEffectLevel(LevelInfo& info, VS_Matrix* matrix)
{
    AS_DopeSheetRenderer* owner = m_renderer;
    VS_Canvas* canvas = groupCanvas(owner, info);
    if (!canvas)
        return;
    CGraphicOps& ops = *owner->m_ops;
    const bool picking = isPicking(ops);
    AS_DopeSheetRenderData& data = *info.m_nested;
    canvas->SaveGraphicState();

    const LevelInfo* matte = nullptr;
    // The matte is the first vector drawing among the records with a non-zero key at the front of
    // the list. The search ends at the first key 0, so a matte placed after a clipped member would
    // not be found.
    for (const LevelInfo& member : data.GetRenderingList()) {
        if (member.m_groupKey == 0)
            break;
        if (kindOf(member) == AS_DopeSheetLevelType::kVectorDrawing) {
            matte = &member;
            break;
        }
    }
    bool matteDrawn = false;
    if (matte) {
        VS_Matrix model = matte->m_levelMatrix;
        if (owner->m_inMediaGroup)
            model.MatrixMult(matte->m_levelMatrix, owner->m_groupMatrix);
        const VS_Matrix savedModel = ops.GetModelMatrix();
        // Set before the canvas matrices are read, so that the depth worked out below is that of
        // the matte's own origin after projection.
        ops.SetModelMatrix(model);
        VS_Matrix canvasModel = VS_Matrix::CreateIdentity(), projection = VS_Matrix::CreateIdentity();
        canvas->GetModelMatrix(canvasModel);
        canvas->GetProjectionMatrix(projection);
        VS_Matrix both;
        both.MatrixMult(canvasModel, projection);
        const float depth = both.TransformVector(VS_Vector(0, 0, 0)).z;
        // Outside the depth range the whole clip, matte and members, is gone
        // (a NaN depth too).
        if (!(depth >= -1.0f && depth <= 1.0f)) {
            ops.SetModelMatrix(savedModel);
            canvas->RestoreGraphicState();
            return;
        }
        // Scaling z by 0 and adding the matte's depth puts everything in the clip on one plane:
        // with depth 0.25 and w of 1, points at z -3 and z 7 both end at 0.25. A clip nested in
        // another stencil does not add a plane of its own.
        if (canvas->GetStencilDepth() == 0) {
            VS_Matrix flat = VS_Matrix::CreateIdentity();
            flat.m[10] = 0.0f;
            flat.m[14] = depth;
            canvas->AddPostProjectionMatrix(flat);
        }
        GR_GraphicNormalColorTransform matteTransform;
        // With factors of 0 the matte's own colours drop out and only the added values remain, so
        // the branches below steer its look through the added alpha alone.
        std::fill(matteTransform.m_mul, matteTransform.m_mul + 4, 0.0f);
        matteTransform.m_add[3] = 64.0f;
        const int32_t purpose = ops.GetDrawMode();
        ops.SetDrawMode(4);
        const bool maskPicking = picking && !ops.IsInDrawingMode();
        canvas->SaveGraphicState();

        GR_GraphicOpsColorTransform* previousTransform = ops.GetColorTransform();
        const CGraphicOps::PickMode previousPickMode = ops.m_pickMode;
        bool pickCleared = false;
        bool matteVisible = false;
        GR_PickingColorTransform::Context context{VS_RGBA(0ul)};
        bool pickOpen = false;
        // Four cases: drawing mode adds no colour at all; a shown matte is pickable while picking
        // and visible otherwise; a hidden matte, or one inside a media link, must leave no trace.
        // For that last case picking is switched off and the depth test set to fail throughout.
        if (ops.IsInDrawingMode()) {
            matteTransform.m_add[3] = 0.0f;
            ops.SetColorTransform(&matteTransform);
        } else if (maskPicking && matte->m_showMatte && !owner->m_inMediaGroup) {
            context = AS_DopeSheetRenderer::GetSPRenderingImplementation()->CreatePickingObject(ops, matte->m_level);
            addPickingColour(ops, canvas);
            pickOpen = true;
        } else if (!maskPicking && !owner->m_inMediaGroup && matte->m_showMatte) {
            canvas->SetTransparency(true);
            ops.SetColorTransform(&matteTransform);
            matteVisible = true;
        } else {
            if (maskPicking) {
                ops.m_pickMode = CGraphicOps::NoPicking;
                pickCleared = true;
            }
            canvas->SetDepthTest(VS_CanvasObjBuilder::DepthNever);
            matteTransform.m_add[3] = 0.0f;
            ops.SetColorTransform(&matteTransform);
        }
        (void)matteVisible;

        GR_RendererAdaptor* adaptor = adaptorOf(ops);
        if (adaptor)
            adaptor->BeginStencil(!maskPicking);
        else
            canvas->BeginStencil(!maskPicking, nullptr, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0));
        if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(matte->m_level)) {
            AS_DopeSheetLevelDrawVisitor visitor(ops, matte->m_frame);
            drawing->Accept(visitor);
        }
        // The matte does not go through drawMember, so its matrix has to be reported here if it is
        // the current level.
        if (matrix && matte->m_level == owner->m_currentLevel)
            *matrix = matte->m_levelMatrix;
        if (adaptor)
            adaptor->EndStencil();
        else
            canvas->EndStencil();
        matteDrawn = true;

        if (pickOpen)
            endPicking(ops, context);
        // matteTransform is local to this block and must not stay installed. Restoring the pick
        // mode and the canvas state lets the members be picked and depth tested as usual again.
        ops.SetColorTransform(previousTransform);
        if (pickCleared) {
            ops.m_pickMode = previousPickMode;
            canvas->SetTransparency(false);
        }
        ops.SetDrawMode(purpose);
        canvas->RestoreGraphicState();
        ops.SetModelMatrix(savedModel);
    }

    // Records with another key belong to the matte side and are not drawn as members, even those
    // that were not chosen as the matte.
    for (const LevelInfo& member : data.GetRenderingList())
        if (member.m_groupKey == 0)
            drawMember(owner, member, matrix, true);
    // Cleared only if a matte was drawn, and only after the members, which rely on it. It has to
    // precede the pegs, or these would be cut off at the matte's outline.
    if (matteDrawn) {
        if (GR_RendererAdaptor* adaptor = adaptorOf(ops))
            adaptor->ClearStencil();
        else
            canvas->ClearStencil();
    }
    pegPass(owner, data, matrix, true);
    canvas->RestoreGraphicState();
}

// ---- gizmos ----

void AS_DSDrawPegLevel::Draw(LevelInfo info, VS_Matrix*, bool)
{
    // The matrix and ghost arguments are not used; for a peg inside an effect group, pegPass
    // reports the matrix.
    if (m_renderer)
        AS_DopeSheetRenderer::GetSPRenderingImplementation()->DrawPeg(*m_renderer, info);
}

void AS_DSDrawCameraLevel::Draw(LevelInfo info, VS_Matrix*, bool)
{
    if (m_renderer)
        AS_DopeSheetRenderer::GetSPRenderingImplementation()->DrawCamera(*m_renderer, info);
}
