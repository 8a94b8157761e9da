/*
 * Implements effect elements as two objects: a common part with the effect and its animation
 * length, shared by clones, and an element with its own start frame and extended range. Questions
 * about the effect go from the element through GetCommonEffect to the common part, and a missing
 * part or effect gives false, 0 or null. Frame numbers are mapped from scene to element to effect
 * by GetEffectiveFrameNumber. Records and drag stores are plain sequences, so each read must
 * follow the order of its write.
 */
#include "document/elements/AS_EffectLevel.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/elements/FX_Effects.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

// These numbers match the record numbers listed in the header; keep the two in step.
VZ_PERSISTENT_TYPE(AS_EffectLevel, 18, "AS_EffectLevel");
VZ_PERSISTENT_TYPE(AS_CommonEffect, 19, "AS_CommonEffect");

// ---- AS_CommonEffect ----

AS_CommonEffect::AS_CommonEffect() = default;

AS_CommonEffect::AS_CommonEffect(const UT_String& name, const AS_CommonLevelId& id, FX_Base* effect)
    : AS_CommonLevel(id), m_effect(effect)
{
    SetLevelName(name);
}

AS_CommonEffect::~AS_CommonEffect() = default;

bool AS_CommonEffect::IsEffectDynamic() const { return m_effect && m_effect->IsEffectDynamic(); }

bool AS_CommonEffect::IsKeyFrame(int frame) const { return m_effect && m_effect->IsKeyFrame(frame); }

void AS_CommonEffect::Store(CPersistentStore& store) const
{
    AS_CommonLevel::Store(store);
    PropertyStore(store);
}

void AS_CommonEffect::Load(CPersistentStore& store)
{
    AS_CommonLevel::Load(store);
    PropertyLoad(store);
}

void AS_CommonEffect::PropertyStore(CPersistentStore& store) const
{
    // The test comes before the duration is written, so a missing effect leaves no half-written
    // property part.
    if (!m_effect)
        throw DB_Exception("An effect element without its effect cannot be stored");
    store << m_duration;
    store.StoreObject(m_effect.get());
}

void AS_CommonEffect::PropertyLoad(CPersistentStore& store)
{
    // The duration waits in a local until the effect has proved valid, so a failed load changes
    // neither member.
    int32_t duration = 0;
    store >> duration;
    // The effect is replaced only by an effect: anything else is damage, and
    // the part keeps what it had.
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    auto* effect = dynamic_cast<FX_Base*>(object.get());
    if (!effect)
        store.ThrowUnexpected();
    // Ownership moves only after the cast succeeded; until then the first pointer frees an object
    // of the wrong class when the throw unwinds. The reset deletes the old effect, so pointers
    // obtained earlier from GetEffect become invalid.
    object.release();
    m_effect.reset(effect);
    m_duration = duration;
}

void AS_CommonEffect::CreateLevelProperties(DD_DragDataStore* store) const
{
    if (!store)
        return;
    StoreLevelProperties(*store->GetStore());
    PropertyStore(*store->GetStore());
}

// Reads in the order CreateLevelProperties writes: level properties, then duration, then effect.
void AS_CommonEffect::DropLevelProperties(DD_DragDataStore* store)
{
    if (!store)
        return;
    LoadLevelProperties(*store->GetStore());
    PropertyLoad(*store->GetStore());
}

// ---- AS_EffectLevel ----

AS_EffectLevel::AS_EffectLevel() : AS_ClonableLevel(nullptr, AS_DopeSheetLevelType::kEffect) {}

AS_EffectLevel::AS_EffectLevel(AS_CommonEffect* common, const DopeSheetLevelId& id)
    : AS_ClonableLevel(common, id, AS_DopeSheetLevelType::kEffect)
{
}

AS_EffectLevel::~AS_EffectLevel() = default;

AS_EffectLevel* AS_EffectLevel::BuildLevel(const UT_String& name, const DopeSheetLevelId& id, FX_Base* effect)
{
    // The common part takes its id from the element's number: element 12 gets common id 12. Clones
    // keep that common part under element ids of their own.
    auto* common = new AS_CommonEffect(name, AS_CommonLevelId(id.GetId()), effect);
    return new AS_EffectLevel(common, id);
}

AS_CommonEffect* AS_EffectLevel::GetCommonEffect() const { return dynamic_cast<AS_CommonEffect*>(GetCommon()); }

FX_Base* AS_EffectLevel::GetEffect() const
{
    AS_CommonEffect* common = GetCommonEffect();
    return common ? common->GetEffect() : nullptr;
}

// GetCommonEffect casts dynamically, so this catches both a missing common part and one of another
// class.
void AS_EffectLevel::checkCommon(CPersistentStore& store) const
{
    if (!GetCommonEffect())
        store.ThrowUnexpected();
}

void AS_EffectLevel::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    store << m_startFrame << m_extendedRange;
}

void AS_EffectLevel::Load(CPersistentStore& store)
{
    AS_ClonableLevel::Load(store);
    // Checked before the element's own fields are read, so a wrong common part stops the load
    // early.
    checkCommon(store);
    store >> m_startFrame >> m_extendedRange;
}

// Writes the same two trailing fields as Store; a field added to one has to be added to the other
// and to both loads.
void AS_EffectLevel::StoreWithoutCommon(CPersistentStore& store) const
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    store << m_startFrame << m_extendedRange;
}

void AS_EffectLevel::LoadWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::LoadWithoutCommon(store);
    store >> m_startFrame >> m_extendedRange;
}

UT_String AS_EffectLevel::GetLevelName() const { return AS_ClonableLevel::GetLevelName(); }

UT_String AS_EffectLevel::GetDecoratedLevelName() const
{
    FX_Base* effect = GetEffect();
    const UT_String effectName = effect ? effect->GetEffectName() : UT_String();
    const UT_String element = AS_ClonableLevel::GetDecoratedLevelName();
    // The numbered placeholders let a translation change the order of effect name and element
    // name.
    const UT_String format(QCoreApplication::translate("AS_EffectLevel", "%1$S-%2$S"));
    return UT_FormatMessage(format.c_str(), effectName.c_str(), element.c_str());
}

bool AS_EffectLevel::HasParameters() const
{
    FX_Base* effect = GetEffect();
    return effect && !effect->GetParamList().empty();
}

bool AS_EffectLevel::IsClonable() const
{
    FX_Base* effect = GetEffect();
    return effect && effect->IsClonable();
}

bool AS_EffectLevel::CanBeSelectedParent()
{
    FX_Base* effect = GetEffect();
    return effect && effect->GetEffectType() == 5;
}

bool AS_EffectLevel::IsEffectDynamic() const
{
    AS_CommonEffect* common = GetCommonEffect();
    return common && common->IsEffectDynamic();
}

bool AS_EffectLevel::IsKeyFrame(int frame) const
{
    AS_CommonEffect* common = GetCommonEffect();
    return common && common->IsKeyFrame(frame);
}

int AS_EffectLevel::GetFunctionDuration() const
{
    AS_CommonEffect* common = GetCommonEffect();
    // A static effect reports 0 even though the common part still holds a duration, 20 by default.
    return common && common->IsEffectDynamic() ? common->GetEffectDuration() : 0;
}

void AS_EffectLevel::SetFunctionDuration(int duration)
{
    // Clones share the common part, so this changes the animation length for all of them.
    if (AS_CommonEffect* common = GetCommonEffect())
        common->SetEffectDuration(duration);
}

long AS_EffectLevel::Range() const
{
    if (!IsEffectDynamic())
        return 0;
    const int duration = GetFunctionDuration();
    if (m_extendedRange == 0)
        return duration;
    // The larger value wins because the shared duration can grow later through a clone: with an
    // extended range of 30 and a duration raised to 40, the range is 40.
    return std::max(m_extendedRange, duration);
}

// With a duration of 20, a range of 50 is kept as the extension, 20 clears it, and 15 is ignored.
// Storing 0 rather than 20 lets the range follow later changes of the duration.
void AS_EffectLevel::SetRange(int range)
{
    const int duration = GetFunctionDuration();
    if (range > duration)
        m_extendedRange = range;
    else if (range == duration)
        m_extendedRange = 0;
}

long AS_EffectLevel::FirstFrame() const { return m_startFrame; }

long AS_EffectLevel::LastFrame() const
{
    const long range = Range();
    // The last frame is inclusive: start 10 with range 20 ends at 29. A range of 0 gives the start
    // frame itself.
    return range == 0 ? m_startFrame : m_startFrame + range - 1;
}

int AS_EffectLevel::GetControlledFrameNumber(int frame) const
{
    return static_cast<int>(std::min<long>(frame, Range() - 1));
}

// Makes the frame relative to the start, limits it to the range and wraps it by the duration. With
// start 10, duration 20 and extended range 50, scene frame 45 becomes 35 and then 15; scene frame
// 100 becomes 90, is held at 49 and gives 9. Frames before the start stay negative.
int AS_EffectLevel::GetEffectiveFrameNumber(const int& frame) const
{
    // The subtraction is done in 64 bits and clamped, since a frame near the limits of int could
    // otherwise overflow.
    const long long relative = static_cast<long long>(frame) - FirstFrame();
    const int f = GetControlledFrameNumber(static_cast<int>(std::clamp<long long>(relative, INT_MIN, INT_MAX)));
    const int duration = GetFunctionDuration();
    if (duration > 0 && f > duration - 1)
        return f % duration;
    return f;
}

AS_ClonableLevel* AS_EffectLevel::Clone(const DopeSheetLevelId& id, bool)
{
    AS_CommonEffect* common = GetCommonEffect();
    if (!common)
        return nullptr;
    // The clone points to the same common part, so both show the same effect and duration.
    auto* clone = new AS_EffectLevel(common, id);
    AS_DopeSheetLevelObj::CloneCore(clone);
    return clone;
}

CPersistentObjBase* AS_EffectLevel::CreateSequence(long from, long, DB_RegisterObjList&, const DD_DragMode& mode,
                                                   const AS_DopeSheetId&, DD_DragBmpList*)
{
    if (mode.IsForUndo())
        return nullptr;
    // Only the distance from the start of the dragged range is carried: start 12 dragged from
    // frame 5 gives 7, and a drop at frame 30 puts the start at 37.
    return new DD_DragOffset(static_cast<int>(m_startFrame - from));
}

bool AS_EffectLevel::DropSequence(long frame, long, CPersistentObjBase& data, const DD_DropMode&,
                                  DD_SharedCellsBankList&, DB_RegisterObjList&, bool, const AS_DopeSheetId&,
                                  AS_SPCompositionOrder&, CAnimationSetObj*, UT_ComplexCommand*,
                                  std::set<UT_String>&)
{
    auto* offset = dynamic_cast<DD_DragOffset*>(&data);
    const long long s = offset ? offset->GetStartOffset() : m_startFrame;
    // The sum is formed in 64 bits and clamped, so a start frame set by a drop is never negative
    // and always fits the int32 field.
    m_startFrame = static_cast<int32_t>(std::clamp<long long>(frame + s, 0, INT_MAX));
    return true;
}

// Writes the base properties, the common part and then the two frame fields; DropProperties
// depends on this order. The caller owns the returned store.
DD_DragDataStore* AS_EffectLevel::CreateLevelProperties()
{
    auto store = std::make_unique<DD_DragDataStore>();
    CreateDragProperties(store.get());
    if (AS_CommonEffect* common = GetCommonEffect())
        common->CreateLevelProperties(store.get());
    *store->GetStore() << m_startFrame << m_extendedRange;
    return store.release();
}

void AS_EffectLevel::DropProperties(DD_DragDataStore* store, bool)
{
    if (!store)
        return;
    AS_ClonableLevel::DropProperties(store, false);
    // The common part is shared, so dropping properties on one element also replaces the effect
    // and duration of its clones.
    if (AS_CommonEffect* common = GetCommonEffect())
        common->DropLevelProperties(store);
    *store->GetStore() >> m_startFrame >> m_extendedRange;
}
