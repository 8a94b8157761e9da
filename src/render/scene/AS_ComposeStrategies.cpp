/*
 * Turns the levels of a composition order into entries of a rendering list, one strategy per kind
 * of level, while growing the bounding cube of the render data. A strategy fills a LevelInfo from
 * the inherited RenderState, inserts it into the state's target list, and, if it can move or group
 * other levels, pushes a new state on the compositor's stack for its children. Media links run a
 * second compositor into nested render data. Effects that form a group redirect the target, so the
 * levels under them are recorded in the group's own list.
 */
#include "render/scene/AS_ComposeStrategies.h"

#include "core/geometry/VU_Utils.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/elements/FX_Effects.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SP_Utils.h"
#include "render/scene/AS_DrawStrategies.h"
#include "render/scene/AS_LevelVisitors.h"
#include "render/scene/SP_CameraDrawingObj.h"

namespace {

using LevelInfo = AS_DopeSheetRenderData::LevelInfo;
using RenderState = AS_DopeSheetCompositor::RenderState;

// The level's own matrix at the frame, without its parents. It starts as identity, so a level that
// writes nothing adds no movement.
VS_Matrix levelMatrix(AS_DopeSheetLevelObj* level, int frame)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    level->GetMatrix(m, static_cast<double>(frame));
    return m;
}

float originDepth(const VS_Matrix& m)
{
    return m.TransformVector(VS_Vector(0, 0, 0)).z;
}

// The element's box at the frame under m: corners (min x, max y) and
// (max x, min y) at the depth of m's origin.
void extendByElementBox(AS_DopeSheetLevelObj* level, int frame, VS_Matrix m, AS_DopeSheetRenderData* data)
{
    AS_BaseLevelElementGetBBoxVisitor visitor(frame);
    level->Accept(visitor);
    // An empty cell has no extent (its box would be the level's origin).
    if (visitor.GetBox().IsEmpty())
        return;
    // The box is flat, so one depth, that of the transformed origin, serves for both corners.
    const GR_Box2d box = VU_Utils::TransformBox(visitor.GetBox(), m);
    const float z = originDepth(m);
    data->UpdateBoundingCube(VS_Vector(float(box.GetMin().x), float(box.GetMax().y), z),
                             VS_Vector(float(box.GetMax().x), float(box.GetMin().y), z));
}

// The peg's box under its placement joins the data's.
void extendByPegBox(AS_PegLevelBase* peg, const VS_Matrix& placement, AS_DopeSheetRenderData* data)
{
    SP_Cube cube;
    peg->GetBoundingCube(cube, placement);
    data->UpdateBoundingCube(cube);
}

const AS_SPCompositionOrder* spOrder(AS_CompositionOrder* order)
{
    return dynamic_cast<const AS_SPCompositionOrder*>(order);
}

// The matrix the level inherits, with kind choosing which parts count. An order that is not an
// AS_SPCompositionOrder gives identity.
VS_Matrix parentMatrix(AS_CompositionOrder* order, int frame, const DopeSheetLevelId& id, int kind)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    if (const AS_SPCompositionOrder* sp = spOrder(order))
        SP_Utils::GetParentMatrix(sp, frame, id, kind, m, DopeSheetLevelId(-1));
    return m;
}

// The media a link shows at frame (null for none) and its frame in that media.
AS_MediaObj* linkedMedia(AS_DopeSheetLevelObj* level, int frame, int& mediaFrame)
{
    auto* link = dynamic_cast<AS_MediaLinkLevelObj*>(level);
    AS_MediaSequence* sequence = link ? link->GetMediaSequenceUnderSeq(frame, 1) : nullptr;
    AS_MediaObj* media = sequence ? sequence->GetMediaObj() : nullptr;
    mediaFrame = 0;
    // A frame that cannot be converted falls back to frame 0 of the media; the media itself is
    // still returned.
    if (sequence && !sequence->ConvertLevelIndexToLinkIndex(frame, mediaFrame))
        mediaFrame = 0;
    return media;
}

// Composes the media's scene at mediaFrame into a new nested render data of
// data and flattens it; null when there is nothing to compose or the media is
// already being composed further out (a media reaching itself).

AS_DopeSheetRenderData* composeMedia(AS_DopeSheetCompositor* owner, AS_MediaObj* media, int mediaFrame,
                                     AS_DopeSheetRenderData* data, const DopeSheetLevelId& requested,
                                     VL_ViewType::ViewType view, const LevelInfo* recordFirst,
                                     RenderState* state)
{
    if (!media)
        return nullptr;
    AS_CellIterator it;
    if (!media->GetCellIterator(it))
        return nullptr;
    // The guard stays alive until the return, so it covers the nested composition and the
    // flattening as well. Entering it before any render data is created means a refused media
    // leaves nothing behind in data.
    AS_MediaNestingGuard guard(media);
    if (!guard.Entered())
        return nullptr;
    AS_DopeSheetCompositor nested;
    // The nested compositor has its own state stack, so the states of the owner are not touched.
    // Of the owner's options, the sound setting is the one copied here.
    nested.m_nested = true;
    nested.m_includeSounds = owner->m_includeSounds;
    AS_DopeSheetRenderData* target = data->CreateNestedRenderData();
    target->SetPaletteList(media->GetPaletteList());
    target->SetSceneId(media->GetDopeSheetId());
    // The entry goes into the outer list before the media is composed, so it is there even if the
    // media turns out to hold nothing. It is a copy pointing at the nested data; the caller's info
    // stays unchanged.
    if (recordFirst && state && state->m_target) {
        LevelInfo copy = *recordFirst;
        copy.m_nested = target;
        state->m_target->GetRenderingList().insert(copy);
    }
    nested.Compose(target, it.GetCompositionOrder(), mediaFrame, requested, nullptr, false, false, false, true,
                   view);
    owner->FlattenAndClipMediaList(target);
    return target;
}

} // namespace

// ---- base ----

AS_DSComposeLevelAbstract::~AS_DSComposeLevelAbstract() = default;

bool AS_DSComposeLevelAbstract::ComposeDM(const AS_DopeSheetLevelObj*, AS_DopeSheetRenderData*, LevelInfo&)
{
    return false;
}

// A level counts when it is both visible and considered. The requested level counts regardless,
// which lets a caller compose a hidden level by its id.
bool AS_DSComposeLevelAbstract::IsComposable(AS_CompositionOrder* order, unsigned long index,
                                            const DopeSheetLevelId& requested)
{
    const int i = static_cast<int>(index);
    return (order->IsSceneVisible(i) && order->IsConsidered(i)) || order->GetLevelId(i) == requested;
}

// Changes the caller's state as well as pushing it. Children lie one deeper than the level, hence
// depth + 1.
void AS_DSComposeLevelAbstract::PushChildState(AS_DopeSheetCompositor* owner, RenderState& state, int depth)
{
    state.m_depth = depth + 1;
    owner->States().push_back(state);
}

// The parent matrix is read from the top of the stack, so the stack must not be empty and the
// product must be formed before the push.
void AS_DSComposeLevelAbstract::PushPegState(AS_DopeSheetCompositor* owner, AS_DopeSheetLevelObj* level, int frame,
                                             RenderState& state, int depth)
{
    state.m_matrix.MatrixMult(levelMatrix(level, frame), owner->States().back().m_matrix);
    PushChildState(owner, state, depth);
}

// Fills info in any case, but inserts it only when the state has a target list.
void AS_DSComposeLevelAbstract::Record(AS_DopeSheetLevelObj* level, unsigned long index, RenderState& state,
                                       LevelInfo& info)
{
    info.m_level = level;
    info.m_compositionIndex = static_cast<int>(index);
    info.m_nested = state.m_target;
    if (state.m_target)
        state.m_target->GetRenderingList().insert(info);
}

// Prepares info without inserting it; the caller does that. On false, info is untouched. The
// placement matrix is written for peg-based levels only and uses the static translation in place
// of the level's full matrix.
bool AS_DSComposeLevelAbstract::ComposeBegin(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level,
                                             unsigned long index, const DopeSheetLevelId& requested, int frame,
                                             RenderState& state, LevelInfo& info)
{
    if (!IsComposable(order, index, requested))
        return false;
    m_compositor->ApplyRenderState(info);
    info.m_levelMatrix.MatrixMult(levelMatrix(level, frame), state.m_matrix);
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level)) {
        VS_Matrix placement = VS_Matrix::CreateIdentity();
        peg->GetStaticTranslationMatrix(placement, frame);
        info.m_placementMatrix.MatrixMult(placement, state.m_matrix);
    }
    info.m_level = level;
    info.m_compositionIndex = static_cast<int>(index);
    info.m_nested = state.m_target;
    return true;
}

// Levels that are not pegs push no state. A peg pushes one even when it was not recorded, so
// hiding it does not shift its children.
void AS_DSComposeLevelAbstract::ComposeEnd(AS_DopeSheetCompositor* owner, AS_DopeSheetLevelObj* level,
                                           AS_DopeSheetRenderData* data, bool recorded, int depth, int frame,
                                           RenderState& state, LevelInfo& info)
{
    auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
    if (!peg)
        return;
    // Only a recorded level has a placement of its own; a hidden one would
    // otherwise be measured under the last recorded level's placement.
    if (recorded)
        extendByPegBox(peg, info.m_placementMatrix, data);
    PushPegState(owner, level, frame, state, depth);
}

// Begin, middle, end: the middle records and measures the level and is skipped when the level is
// not composable, while the end runs either way so that children still get their state.
void AS_DSComposeElementLevel::Compose(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level,
                                       AS_DopeSheetRenderData* data, unsigned long index,
                                       VL_ViewType::ViewType view, int depth, const DopeSheetLevelId& requested,
                                       int frame, RenderState& state, LevelInfo& info)
{
    // A nested media composition in the middle rewrites the owner.
    AS_DopeSheetCompositor* owner = m_compositor;
    const bool recorded = ComposeBegin(order, level, index, requested, frame, state, info);
    if (recorded)
        ComposeMiddle(level, data, view, requested, frame, state, info);
    ComposeEnd(owner, level, data, recorded, depth, frame, state, info);
}

bool AS_DSComposeElementLevel::ComposeDM(const AS_DopeSheetLevelObj*, AS_DopeSheetRenderData*, LevelInfo& info)
{
    info.m_primeOrder = 0;
    return true;
}

void AS_DSComposeVectorLevel::ComposeMiddle(AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                                            VL_ViewType::ViewType, const DopeSheetLevelId&, int frame,
                                            RenderState& state, LevelInfo& info)
{
    if (state.m_target)
        state.m_target->GetRenderingList().insert(info);
    // An empty cell keeps its entry in the list and merely adds no extent.
    extendByElementBox(level, frame, info.m_levelMatrix, data);
}

void AS_DSComposeMediaLinkLevel::ComposeMiddle(AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                                               VL_ViewType::ViewType view, const DopeSheetLevelId& requested,
                                               int frame, RenderState& state, LevelInfo& info)
{
    AS_DopeSheetCompositor* owner = m_compositor;
    int mediaFrame = 0;
    AS_MediaObj* media = linkedMedia(level, frame, mediaFrame);
    // Passing info and state makes composeMedia insert the entry itself, so the successful path
    // below must not insert it again.
    AS_DopeSheetRenderData* nested = composeMedia(owner, media, mediaFrame, data, requested, view, &info, &state);
    if (nested) {
        SP_Cube cube;
        nested->GetBoundingCube(cube);
        VS_Vector lo, hi;
        cube.GetMinCorner(lo);
        cube.GetMaxCorner(hi);
        // The nested scene is treated as a flat picture: its cube's corners go through the level
        // matrix, then both take the depth of the link's origin.
        const float z = originDepth(info.m_levelMatrix);
        VS_Vector a = info.m_levelMatrix.TransformVector(hi);
        VS_Vector b = info.m_levelMatrix.TransformVector(lo);
        a.z = z;
        b.z = z;
        data->UpdateBoundingCube(a, b);
        // The list already holds its own copy pointing at the nested data, so this assignment
        // reaches the caller's info and not the recorded entry.
        info.m_nested = data;
        return;
    }
    // Reached when the link shows no media, the media gives no iterator, or the media is already
    // being composed further out.
    if (!owner->m_keepEmptyMedia)
        return;
    info.m_nested = nullptr;
    if (state.m_target)
        state.m_target->GetRenderingList().insert(info);
    // An empty link still gets an extent, a square of 200 by 200 around its origin. Under an
    // identity matrix that runs from (-100, -100) to (100, 100).
    data->UpdateBoundingCube(info.m_levelMatrix.TransformVector(VS_Vector(-100, -100, 0)),
                             info.m_levelMatrix.TransformVector(VS_Vector(100, 100, 0)));
}

// Nothing is inserted into a list or measured here: the null arguments switch off the recording,
// and the nested data is handed back through info. The frame comes from the render data. Without
// nested data the result depends on m_keepEmptyMedia.
bool AS_DSComposeMediaLinkLevel::ComposeDM(const AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                                           LevelInfo& info)
{
    AS_DopeSheetCompositor* owner = m_compositor;
    info.m_primeOrder = 0;
    int mediaFrame = 0;
    AS_MediaObj* media = linkedMedia(const_cast<AS_DopeSheetLevelObj*>(level), data->GetFrame(), mediaFrame);
    AS_DopeSheetRenderData* nested = composeMedia(owner, media, mediaFrame, data, DopeSheetLevelId(-1),
                                                  VL_ViewType::CameraView, nullptr, nullptr);
    info.m_nested = nested;
    return nested ? true : owner->m_keepEmptyMedia;
}

// ---- pages, sounds, pegs, cameras, parameter groups ----

void AS_DSComposePageLevel::Compose(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level,
                                    AS_DopeSheetRenderData* data, unsigned long index, VL_ViewType::ViewType,
                                    int depth, const DopeSheetLevelId& requested, int frame, RenderState& state,
                                    LevelInfo& info)
{
    AS_DopeSheetCompositor* owner = m_compositor;
    const bool recorded = ComposeBegin(order, level, index, requested, frame, state, info);
    if (recorded) {
        if (state.m_target)
            state.m_target->GetRenderingList().insert(info);
        // A page is measured by its placement, not its level matrix.
        extendByElementBox(level, frame, info.m_placementMatrix, data);
    }
    // For a recorded page this also adds the peg box to the extent, then pushes the state its
    // children inherit.
    ComposeEnd(owner, level, data, recorded, depth, frame, state, info);
}

void AS_DSComposeSoundLevel::Compose(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level,
                                     AS_DopeSheetRenderData*, unsigned long index, VL_ViewType::ViewType, int,
                                     const DopeSheetLevelId&, int, RenderState& state, LevelInfo& info)
{
    // Sounds are tested for visibility alone: neither the considered flag nor a request by id
    // matters. They have no place in the picture, so the matrix is identity, and no extent or
    // child state follows.
    if (!m_compositor->m_includeSounds || !order->IsSceneVisible(static_cast<int>(index)))
        return;
    info.m_levelMatrix = VS_Matrix::CreateIdentity();
    Record(level, index, state, info);
}

bool AS_DSComposeSoundLevel::ComposeDM(const AS_DopeSheetLevelObj*, AS_DopeSheetRenderData*, LevelInfo& info)
{
    info.m_primeOrder = 0;
    return true;
}

void AS_DSComposePegLevel::Compose(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level,
                                   AS_DopeSheetRenderData* data, unsigned long index, VL_ViewType::ViewType,
                                   int depth, const DopeSheetLevelId& requested, int frame, RenderState& state,
                                   LevelInfo& info)
{
    AS_DopeSheetCompositor* owner = m_compositor;
    auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
    // A peg is listed in scene planning only. There m_allPegs lists hidden pegs too; otherwise the
    // usual test applies.
    if (peg && owner->m_scenePlanning && (owner->m_allPegs || IsComposable(order, index, requested))) {
        owner->ApplyRenderState(info);
        VS_Matrix placement = VS_Matrix::CreateIdentity();
        peg->GetStaticTranslationMatrix(placement, frame);
        info.m_placementMatrix.MatrixMult(placement, state.m_matrix);
        // The entry sits at the peg's static placement. The peg's full matrix goes to the children
        // through PushPegState instead.
        info.m_levelMatrix = info.m_placementMatrix;
        Record(level, index, state, info);
        extendByPegBox(peg, info.m_placementMatrix, data);
    }
    // Hidden or not, a peg moves its children.
    PushPegState(owner, level, frame, state, depth);
}

void AS_DSComposeCameraLevel::Compose(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level,
                                      AS_DopeSheetRenderData* data, unsigned long index, VL_ViewType::ViewType view,
                                      int, const DopeSheetLevelId& requested, int frame, RenderState& state,
                                      LevelInfo& info)
{
    AS_DopeSheetCompositor* owner = m_compositor;
    if (!owner->m_scenePlanning || !IsComposable(order, index, requested))
        return;
    owner->ApplyRenderState(info);
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(level);
    // The camera being looked through gets the inverse parent matrix and adds no extent. Any other
    // camera gets the forward one and is measured by its gizmo. With no view camera set, all
    // cameras are of the second kind.
    const bool viewCamera = camera && camera == owner->m_camera;
    info.m_levelMatrix = parentMatrix(order, frame, level->GetLevelId(),
                                      viewCamera ? SP_Utils::kInverseTranslationRotation
                                                 : SP_Utils::kTranslationRotation);
    Record(level, index, state, info);
    if (camera && !viewCamera) {
        SP_Cube cube;
        SP_CameraDrawingObj gizmo(camera, owner->m_camera);
        gizmo.GetBoundingCube(cube, frame, view);
        data->UpdateBoundingCube(cube);
    }
}

void AS_DSComposeParamLevel::Compose(AS_CompositionOrder*, AS_DopeSheetLevelObj*, AS_DopeSheetRenderData*,
                                     unsigned long, VL_ViewType::ViewType, int depth, const DopeSheetLevelId&, int,
                                     RenderState& state, LevelInfo&)
{
    // A parameter group records nothing. Inside an active effect group it raises the key its
    // children carry, for instance from the 0 set by MakeGroup to 1; elsewhere the key passes
    // through unchanged.
    if (state.m_effectGroup)
        ++state.m_groupKey;
    PushChildState(m_compositor, state, depth);
}

// ---- effects ----

void AS_DSComposeEffectLevel::Compose(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level,
                                      AS_DopeSheetRenderData* data, unsigned long index, VL_ViewType::ViewType,
                                      int depth, const DopeSheetLevelId& requested, int frame, RenderState& state,
                                      LevelInfo& info)
{
    AS_DopeSheetCompositor* owner = m_compositor;
    // The level, order and data are kept in members because MakeGroup reads them; they must be set
    // before it is called.
    m_effectLevel = dynamic_cast<AS_EffectLevel*>(level);
    m_order = order;
    m_data = data;
    const int i = static_cast<int>(index);
    m_disabled = owner->m_effectsDisabled || !order->IsSceneVisible(i) || !order->IsConsidered(i);
    // The request overrides everything above, including the owner's switch that disables effects.
    if (level->GetLevelId() == requested)
        m_disabled = false;
    FX_Base* effect = m_effectLevel ? m_effectLevel->GetEffect() : nullptr;
    // Without an effect no state is pushed, and the same holds for effect types that have no case
    // below.
    if (!effect)
        return;
    switch (effect->GetEffectType()) {
    case 0: {
        auto* transform = dynamic_cast<FX_ColorTransform*>(effect);
        if (!m_disabled && transform) {
            float m[4], a[4];
            transform->GetColorTransform(m, a, m_effectLevel->GetEffectiveFrameNumber(frame));
            for (int c = 0; c < 4; ++c) {
                // Folds this transform into the inherited one. With mult 0.5 and add 10 inherited,
                // m = 2 and a = 3 give add 10 * 2 + 3 = 23 and mult 0.5 * 2 = 1.
                state.m_colorAdd[c] = state.m_colorAdd[c] * m[c] + a[c];
                state.m_colorMult[c] *= m[c];
            }
        }
        // Flattening needs a group of its own. Otherwise the effect leaves no entry and acts
        // purely through the colour factors its children inherit. A disabled flattening effect
        // still comes here, since MakeGroup handles that case.
        if (transform && transform->GetFlatten()) {
            MakeGroup(owner, index, depth, requested, frame, ScanKind::Plain, state, info);
        } else {
            state.m_groupKey = 0;
            PushChildState(owner, state, depth);
        }
        break;
    }
    case 2: MakeGroup(owner, index, depth, requested, frame, ScanKind::Clip, state, info); break;
    case 5: {
        auto* shadow = dynamic_cast<FX_DropShadow*>(effect);
        if (shadow && shadow->m_first) {
            VS_Matrix inverse = VS_Matrix::CreateIdentity();
            // A matrix that cannot be inverted is replaced by identity, so the product below stays
            // defined.
            if (!inverse.MatrixInverse(state.m_matrix))
                inverse = VS_Matrix::CreateIdentity();
            VS_Matrix inner;
            inner.MatrixMult(shadow->GetMatrix(), state.m_matrix);
            // Puts the shadow's matrix between the inverse of the inherited matrix and that matrix
            // itself; when the inherited one is identity, the result is the shadow's own matrix.
            // It has to be ready before MakeGroup, which inserts info.
            info.m_shadowMatrix.MatrixMult(inverse, inner);
            MakeGroup(owner, index, depth, requested, frame, ScanKind::Plain, state, info);
        } else {
            state.m_groupKey = 0;
            PushChildState(owner, state, depth);
        }
        break;
    }
    default: break;
    }
}

// Opens a nested list for the levels under the effect and records one entry that stands for them
// all. A disabled effect opens none: its children keep the inherited target and are recorded as if
// ungrouped.
void AS_DSComposeEffectLevel::MakeGroup(AS_DopeSheetCompositor* owner, unsigned long index, int depth,
                                        const DopeSheetLevelId& requested, int frame, ScanKind scan,
                                        RenderState& state, LevelInfo& info)
{
    AS_DopeSheetRenderData* nested = nullptr;
    if (!m_disabled) {
        owner->ApplyRenderState(info);
        nested = m_data->CreateNestedRenderData();
        info.m_nested = nested;
        info.m_level = m_effectLevel;
        info.m_compositionIndex = static_cast<int>(index);
        state.m_effectGroup = true;
    } else {
        state.m_effectGroup = false;
    }
    state.m_depth = depth + 1;
    state.m_groupKey = 0;
    if (!m_disabled) {
        bool placed = false;
        const int size = m_order->GetSize();
        // Visits the levels under the effect: those that follow it and lie deeper, up to the first
        // one back at its depth or above. With depths 1, 2, 3, 2, 1 and the effect first, the
        // three in the middle are visited.
        for (int j = static_cast<int>(index) + 1; j < size && m_order->GetLevelDepth(j) > depth; ++j) {
            AS_DopeSheetLevelObj* child = m_order->GetLevelPtr(static_cast<unsigned>(j));
            if (!child)
                continue;
            const int kind = child->GetLevelType();
            const bool composable = IsComposable(m_order, static_cast<unsigned long>(j), requested);
            // Runs for each parameter group found, so a later one overwrites the answer of an
            // earlier one. That is why the scan goes on after a drawing has been placed.
            if (scan == ScanKind::Clip && kind == AS_DopeSheetLevelType::kParamGroup)
                info.m_showMatte = composable && !owner->m_plainDisplay;
            if (placed || kind != AS_DopeSheetLevelType::kVectorDrawing || !composable)
                continue;
            // The first composable vector drawing lends the group its prime order and its matrix;
            // later drawings are passed over. An element type without a case leaves the prime
            // order as it was.
            placed = true;
            if (auto* element = dynamic_cast<AS_BaseLevelElement*>(child)) {
                switch (element->GetElementType()) {
                case 0: info.m_primeOrder = 1; break;
                case 1: info.m_primeOrder = 4; break;
                case 2: info.m_primeOrder = 0; break;
                default: break;
                }
            }
            if (child->GetLevelId() == requested)
                info.m_showMatte = !owner->m_plainDisplay;
            // The drawing's own matrix combined with everything it inherits, so the group's entry
            // lies where that drawing lies.
            info.m_levelMatrix.MatrixMult(levelMatrix(child, frame),
                                          parentMatrix(m_order, frame, child->GetLevelId(), SP_Utils::kFullMatrix));
        }
        // Insert first, redirect second: the entry belongs in the outer list, and switching the
        // target beforehand would file the group inside itself.
        if (state.m_target)
            state.m_target->GetRenderingList().insert(info);
        state.m_target = nested;
    }
    // Pushed for disabled effects too, so the children find a state at their depth in either case.
    owner->States().push_back(state);
}
