/*
 * Collects the colour transform of each placed object frame by frame, then builds one
 * colour-transform effect for each drawing element that needs one. ImportFrame relies on the
 * shared FL_FrameDepth being prepared for that same frame. UpdateTransform comes after the last
 * frame, creates the effects in the scene and fills their curves. The ids of the levels made are
 * kept for GetCreatedLevels.
 */
#include "swf/import/FL_ImportColourTrans.h"

#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/CInterpolation.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FrameDepth.h"

#include <algorithm>
#include <memory>

// The comparison is exact: a multiplier even slightly off 1 counts as a transform and leads to an
// effect.
bool FL_ImportColourTrans::ObjectTag::IsIdentity() const
{
    for (int i = 0; i < 4; ++i)
        if (mult[i] != 1.0 || add[i] != 0.0)
            return false;
    return true;
}

FL_ImportColourTrans::FL_ImportColourTrans(CDopeSheetObj& scene, const UT_String&, const flaMovie& movie,
                                           unsigned elementCount, const std::vector<DopeSheetLevelId>& elements,
                                           const FL_FrameDepth& depth)
    : m_scene(scene), m_depth(depth), m_frameCount(unsigned(std::max(0, movie.GetFrameCount())))
{
    // The element list may be shorter than asked for when clones failed.
    const size_t n = std::min<size_t>(elementCount, elements.size());
    m_transforms.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_transforms[i].element = elements[i];
}

void FL_ImportColourTrans::ImportFrame(const std::vector<ObjectTag>& tags, unsigned frame)
{
    for (const ObjectTag& tag : tags)
        ApplyTransform(tag, int(frame));
}

// Stores one object's values in the tables of the element it is mapped to; unmapped objects and
// frames out of range are dropped. Should two objects reach the same element in one frame, the
// later one wins.
void FL_ImportColourTrans::ApplyTransform(const ObjectTag& tag, int frame)
{
    if (tag.IsIdentity() || frame < 0 || unsigned(frame) >= m_frameCount)
        return;
    const int e = m_depth.FindLevelIndex(unsigned(tag.ordinal));
    if (e < 0 || size_t(e) >= m_transforms.size())
        return;
    ObjectTransform& transform = m_transforms[size_t(e)];
    // Tables are filled on the first real transform, so an empty values[0] marks an element that
    // needs no effect. Untouched frames stay neutral: in a 5-frame movie with only mult[0] = 0.5
    // at frame 3, values[0] reads 1, 1, 1, 0.5, 1.
    if (transform.values[0].empty())
        for (int k = 0; k < 8; ++k)
            transform.values[k].assign(m_frameCount, k < 4 ? 1.0 : 0.0);
    for (int k = 0; k < 4; ++k) {
        transform.values[k][size_t(frame)] = tag.mult[k];
        transform.values[4 + k][size_t(frame)] = tag.add[k];
    }
}

void FL_ImportColourTrans::UpdateTransform()
{
    for (const ObjectTransform& transform : m_transforms) {
        if (transform.values[0].empty())
            continue;
        auto* effect = dynamic_cast<FX_ColorTransform*>(CreateLevel(transform));
        if (!effect)
            continue;
        // Slots 0 to 3 hold multipliers and 4 to 7 the added amounts of the same four channels, so
        // k = 6 is the added amount of channel 2.
        for (int k = 0; k < 8; ++k)
            BuildFunction(effect->GetFunction(FX_ColorTransform::Channel(k % 4), k >= 4), transform.values[k]);
    }
}

// Returns the effect as a plain pointer the caller must not delete, since the new level owns it.
// Null means no level was added to the scene.
FX_Base* FL_ImportColourTrans::CreateLevel(const ObjectTransform& transform)
{
    // Held here until a level has taken it over, so the early returns below do not leak it.
    std::unique_ptr<FX_Base> effect(FX_Factory::GetInstance()->BuildEffect(FX_Factory::kColorTransform));
    if (!effect)
        return nullptr;
    effect->SetAllFunctionDuration(int(m_frameCount));
    const DopeSheetLevelId id = m_scene.GetNextLevelId();
    AS_DSEffectLevelInfo info(effect.get());
    AS_DopeSheetLevelObj* made = AS_DopeSheetLevelObjFactory::_instance.CreateLevel(
        AS_DopeSheetLevelType(AS_DopeSheetLevelType::kEffect), UT_LoadString("Prefix"), id, info);
    auto* level = dynamic_cast<AS_EffectLevel*>(made);
    if (!level) {
        delete made;
        return nullptr;
    }
    FX_Base* held = effect.release(); // the element owns it now
    level->SetFunctionDuration(int(m_frameCount));
    level->SetRange(int(m_frameCount));
    m_scene.AddLevel(level, false); // the scene owns it whatever it answers
    const DopeSheetLevelId levelId = level->GetLevelId();
    // Recorded before the ordering work, so the level is reported even when there is no
    // composition order or the element is not in it.
    m_created.push_back(levelId);
    if (AS_SPCompositionOrder* order = m_scene.GetSPCompositionOrder()) {
        const int fx = order->GetIdxFromLevelId(levelId);
        if (fx >= 0) {
            order->SetSceneVisible(fx, true);
            order->SetCollapsed(fx, false);
            const int child = order->GetIdxFromLevelId(transform.element);
            if (child >= 0) {
                // The effect is slipped between the element and its former parent: P over element
                // becomes P over effect over element. The parent is remembered by id because its
                // index may change with the first ChangeParent.
                const int parent = order->GetParentIdx(child);
                const DopeSheetLevelId parentId = parent >= 0 ? order->GetLevelId(parent) : DopeSheetLevelId(-1);
                order->ChangeParent(child, order->GetIdxFromLevelId(levelId));
                // Indices move as the order changes: look everything up again.
                if (parentId.IsValid())
                    order->ChangeParent(order->GetIdxFromLevelId(levelId), order->GetIdxFromLevelId(parentId));
            }
        }
    }
    return held;
}

void FL_ImportColourTrans::GetCreatedLevels(std::vector<DopeSheetLevelId>& levels) const
{
    levels.insert(levels.end(), m_created.begin(), m_created.end());
}

void BuildFunction(CFunctionBase* function, const std::vector<double>& values)
{
    if (!function || values.empty())
        return;
    // A single value is handed over as an interpolation from 0 to 1 with that value at both ends,
    // which is constant.
    if (values.size() == 1) {
        CInterpolation one(0.0f, 0, values[0], 1, values[0]);
        function->MakeCopy(&one, true);
        return;
    }
    // The function is given a working copy, leaving the caller's table untouched.
    std::vector<double> copy(values);
    function->MakeCopyFromValues(copy, 0, int(copy.size()), true);
}
