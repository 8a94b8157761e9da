/*
 * Holds the effects' data and turns it into the colour factors, offsets and placement matrix that
 * callers apply. The colour transform keeps eight animated functions in slots, each pairing an
 * owning object with the function pointer handed to the motion model; both must change together.
 * Editing, loading and evaluation go through that model, and each step copes with its absence,
 * except that storing then throws. The drop shadow and the clip do not animate: the shadow derives
 * its results from plain fields, and the clip carries no data.
 */
#include "document/elements/FX_Effects.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "core/settings/PR_Preferences.h"
#include "document/elements/AS_MotionFunctions.h"

#include <QCoreApplication>

#include <algorithm>

VZ_PERSISTENT_TYPE(FX_ColorTransform, 500, "FX_ColorTransform");
VZ_PERSISTENT_TYPE(FX_ClipEffect, 501, "FX_ClipEffect");
VZ_PERSISTENT_TYPE(FX_DropShadow, 502, "FX_DropShadow");

namespace {

UT_String tr(const char* text) { return UT_String(QCoreApplication::translate("FX_Base", text)); }

// May return null, so callers test the result before using it.
AS_MotionFunctions* motion() { return AS_MotionFunctions::GetInstance(); }

} // namespace

// ---- FX_Base ----

FX_Base::~FX_Base() = default;
void FX_Base::SetAllFunctionDuration(int) {}
int FX_Base::Range() { return 0; }
bool FX_Base::IsKeyFrame(int) { return false; }

// ---- FX_ColorTransform ----

FX_ColorTransform::FX_ColorTransform()
{
    AS_MotionFunctions* functions = motion();
    if (!functions)
        return;
    for (int i = 0; i < 8; ++i) {
        // Slots 0 to 3 multiply and start at 1.0, slots 4 to 7 add and start at 0.0, so a new
        // transform leaves colours unchanged.
        const double v = i < 4 ? 1.0 : 0.0;
        CFunctionBase* f = functions->CreateLinearFunction(static_cast<float>(v), 0, v, 19, v);
        m_slots[i].object.reset(functions->AsStoredObject(f));
        m_slots[i].function = f;
        functions->SetNeverCreateConstantKeyFrame(f, true);
    }
}

FX_ColorTransform::~FX_ColorTransform() = default;

UT_String FX_ColorTransform::GetEffectName() { return tr("Colour Transform"); }

CFunctionBase* FX_ColorTransform::GetFunction(Channel channel, bool additive) const
{
    // Additive channels sit four slots higher: additive alpha is 4 + 3 = slot 7.
    return m_slots[(additive ? 4 : 0) + channel].function;
}

double FX_ColorTransform::value(const Slot& slot, double frame, double fallback) const
{
    return slot.function && motion() ? motion()->ValueAt(slot.function, frame) : fallback;
}

void FX_ColorTransform::GetColorTransform(float* mult, float* add, int frame)
{
    if (frame < 0)
        frame = 0;
    if (m_slots[4].function && motion()) {
        const int duration = motion()->GetDuration(m_slots[4].function);
        if (frame > duration)
            frame = duration - 1;
    }
    // The fallbacks, 0.0 added and 1.0 multiplied, give an identity transform when the functions
    // or the motion model are absent.
    for (int c = 0; c < 4; ++c) {
        add[c] = static_cast<float>(value(m_slots[4 + c], frame, 0.0));
        mult[c] = static_cast<float>(value(m_slots[c], frame, 1.0));
    }
}

int FX_ColorTransform::Range()
{
    return m_slots[0].function && motion() ? motion()->GetDuration(m_slots[0].function) : 0;
}

bool FX_ColorTransform::IsKeyFrame(int frame)
{
    // The first slot answers for all eight. Adding and removing keys and changing duration treat
    // every slot alike, but replacing a single function can give it keys of its own.
    return m_slots[0].function && motion() && motion()->IsKeyPoint(m_slots[0].function, frame);
}

void FX_ColorTransform::AddKeyFrame(int frame)
{
    AS_MotionFunctions* functions = motion();
    if (!functions)
        return;
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool linear = prefs ? prefs->m_useLinearSpline : true;
    // Slots already keyed at this frame are skipped, so their values stay; the others are sampled
    // first, which makes the new key hold the current value.
    for (Slot& slot : m_slots)
        if (slot.function && !functions->IsKeyPoint(slot.function, frame))
            functions->AddPoint(slot.function, linear, false, frame, functions->ValueAt(slot.function, frame), false);
}

void FX_ColorTransform::RemoveKeyFrame(int frame)
{
    AS_MotionFunctions* functions = motion();
    if (!functions)
        return;
    for (Slot& slot : m_slots) {
        if (!slot.function)
            continue;
        // A negative number means this function has no key at the frame.
        const short key = functions->GetKeyPointNumber(slot.function, frame);
        if (key >= 0)
            functions->RemovePoint(slot.function, key);
    }
}

void FX_ColorTransform::SetAllFunctionDuration(int duration)
{
    AS_MotionFunctions* functions = motion();
    if (!functions || !m_slots[0].function)
        return;
    // Both figures must be read before the durations change, since the comparison and the added
    // key below depend on the old state.
    const int oldDuration = functions->GetDuration(m_slots[0].function);
    const int oldPoints = functions->GetPointCount(m_slots[0].function);
    for (Slot& slot : m_slots)
        if (slot.function)
            functions->SetNeverCreateConstantKeyFrame(slot.function, true);
    // The motion model takes a short, so the duration is limited first: 40000 becomes 32767 and -5
    // becomes 0.
    const short d = static_cast<short>(std::clamp(duration, 0, 32767));
    for (Slot& slot : m_slots)
        if (slot.function)
            functions->ChangeDuration(slot.function, d, false, false, false);
    bool gained = false;
    for (Slot& slot : m_slots)
        if (slot.function && functions->GetPointCount(slot.function) > oldPoints)
            gained = true;
    // Frames count from 0, so an old duration of 20 puts the key at frame 19.
    if (gained)
        AddKeyFrame(oldDuration - 1);
}

void FX_ColorTransform::update(Channel channel, bool additive, CFunctionBase* f)
{
    AS_MotionFunctions* functions = motion();
    if (!f || !functions || !functions->IsLinearFunction(f))
        return;
    Slot& slot = m_slots[(additive ? 4 : 0) + channel];
    // Without this return, resetting the owner to the object it already holds would delete the
    // function still in use.
    if (slot.function == f)
        return;
    slot.object.reset(functions->AsStoredObject(f));
    slot.function = f;
}

void FX_ColorTransform::Store(CPersistentStore& store) const
{
    for (const Slot& slot : m_slots) {
        // Without the motion model there are no functions to write.
        if (!slot.object)
            throw DB_Exception("A colour transform without its functions cannot be stored");
        store.StoreObject(slot.object.get());
    }
    // Load makes the same version test; the two must agree, or whatever follows in the stream is
    // read from the wrong position.
    if (store.GetFileVersion() > 53)
        store << m_flatten;
}

void FX_ColorTransform::loadFunction(CPersistentStore& store, Slot& slot)
{
    // The object is read even if it turns out unusable, which keeps the stream aligned for the
    // next slot. A rejected object is freed on return and the slot keeps its previous function.
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    CFunctionBase* f = motion() ? motion()->AsLinearFunction(object.get()) : nullptr;
    if (!f)
        return;
    slot.object = std::move(object);
    slot.function = f;
}

void FX_ColorTransform::Load(CPersistentStore& store)
{
    for (Slot& slot : m_slots)
        loadFunction(store, slot);
    // Cleared first so that a record of version 53 or below, which has no flag, does not inherit
    // an earlier value.
    m_flatten = false;
    if (store.GetFileVersion() > 53)
        store >> m_flatten;
    // Loaded functions replace the ones the constructor marked, so the setting is applied again.
    if (AS_MotionFunctions* functions = motion())
        for (Slot& slot : m_slots)
            if (slot.function)
                functions->SetNeverCreateConstantKeyFrame(slot.function, true);
}

// ---- FX_ClipEffect ----

UT_String FX_ClipEffect::GetStaticEffectName() { return tr("Clipping"); }

std::vector<UT_String> FX_ClipEffect::GetParamList() { return {UT_String("Mask")}; }

// ---- FX_DropShadow ----

UT_String FX_DropShadow::GetEffectName() { return tr("Drop Shadow"); }

void FX_DropShadow::Store(CPersistentStore& store) const
{
    // Load reads these fields in this same order; change both together.
    store << m_first << m_hideElements << m_xAxis[0] << m_xAxis[1] << m_yAxis[0] << m_yAxis[1] << m_origin[0]
          << m_origin[1] << m_opacity << m_color;
}

void FX_DropShadow::Load(CPersistentStore& store)
{
    store >> m_first >> m_hideElements >> m_xAxis[0] >> m_xAxis[1] >> m_yAxis[0] >> m_yAxis[1] >> m_origin[0] >>
        m_origin[1] >> m_opacity >> m_color;
}

void FX_DropShadow::GetColorTransform(float* mult, float* add, int)
{
    // Colour 0x204080 gives red 128, green 64 and blue 32, and an opacity of 0.5 gives alpha
    // 127.5. The zero multipliers then discard the source colour.
    add[0] = static_cast<float>(m_color & 0xff);
    add[1] = static_cast<float>((m_color >> 8) & 0xff);
    add[2] = static_cast<float>((m_color >> 16) & 0xff);
    add[3] = 255.0f * m_opacity;
    for (int c = 0; c < 4; ++c)
        mult[c] = 0.0f;
}

void FX_DropShadow::buildMatrix()
{
    m_matrix.IdentityMatrix();
    m_matrix[0] = static_cast<float>(m_xAxis[0]);
    m_matrix[1] = static_cast<float>(m_xAxis[1]);
    m_matrix[4] = static_cast<float>(m_yAxis[0]);
    m_matrix[5] = static_cast<float>(m_yAxis[1]);
    // Elements 12 and 13 are the translation row of the row-vector form.
    m_matrix[12] = static_cast<float>(m_origin[0]);
    m_matrix[13] = static_cast<float>(m_origin[1]);
}

const VS_Matrix& FX_DropShadow::GetMatrix()
{
    // Rebuilt on each call because the placement fields are public and can change unnoticed. The
    // returned reference is to a member, so a later call overwrites it.
    buildMatrix();
    return m_matrix;
}

// ---- FX_Factory ----

FX_Factory* FX_Factory::GetInstance()
{
    static FX_Factory factory;
    return &factory;
}

FX_Base* FX_Factory::BuildEffect(int type)
{
    // These kinds (6, 7, 8) are not the numbers GetEffectType returns (0, 2, 5), so the two cannot
    // be interchanged.
    switch (type) {
    case kColorTransform: return new FX_ColorTransform;
    case kClip: return new FX_ClipEffect;
    case kDropShadow: return new FX_DropShadow;
    default: return nullptr;
    }
}
