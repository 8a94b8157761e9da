#include "motion/AS_CommonPegLevel.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DropMode.h"
#include "motion/C3DInterpolation.h"
#include "motion/CCatmullCurve.h"
#include "motion/CInterpolation.h"
#include "motion/CMotionServices.h"
#include "motion/CSpline.h"

#include <algorithm>
#include <climits>

VZ_PERSISTENT_TYPE(AS_CommonPegLevel, 10, "AS_CommonPegLevel");

namespace {

// Frames of default keys travel as 16-bit values.
short toShort(long long v) { return static_cast<short>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX)); }

void setConstantKeys(CFunctionBase* f, bool constant)
{
    for (CFunctionPoint* p : f->GetPointList())
        p->SetConstantKeyFrame(constant);
}

void setConstantKeys(C3DFunction* f, bool constant)
{
    for (C3DFunctionPoint* p : f->GetPointList())
        p->SetConstant(constant);
}

// A two-key spline over [0, duration - 1]; durations 1 and 0 give one key
// and no key, so keys stay sorted with one key per frame.
CSpline* makeSpline(float def, int duration, double v0, double v1, bool linear)
{
    return new CSpline(def, 0, v0, toShort(static_cast<long long>(duration) - 1), v1, linear);
}

// Replaces the function of a slot by a read object of the expected kind;
// anything else is dropped and the slot keeps its function.
template <class F, class Box>
void replaceFrom(CPersistentStore& store, Box& box)
{
    const unsigned int before = store.GetRegisterList().LoadCount();
    CPersistentObjBase* object = store.LoadDynamic();
    if (auto* f = dynamic_cast<F*>(object)) {
        delete box.Get();
        box.Set(f);
        return;
    }
    store.DiscardLoaded(object, before);
}

void storeFunction(CPersistentStore& store, const CPersistentObjBase* f)
{
    // Every live record holds all seven functions; a record missing one
    // (possible only for dropped data) cannot be written as a tagged object.
    if (!f)
        throw DB_Exception(UT_String("A peg function is missing"));
    store.StoreObject(f);
}

} // namespace

// ---------------------------------------------------------------- attributes

AS_CommonPegLevel::Attributes::~Attributes() { DeleteFunctions(); }

void AS_CommonPegLevel::Attributes::DeleteFunctions()
{
    delete motionPath.Get();
    motionPath.Set(nullptr);
    delete pivotPath.Get();
    pivotPath.Set(nullptr);
    delete rotation.Get();
    rotation.Set(nullptr);
    delete scaleEW.Get();
    scaleEW.Set(nullptr);
    delete scaleNS.Get();
    scaleNS.Set(nullptr);
    delete skew.Get();
    skew.Set(nullptr);
    delete velocity.Get();
    velocity.Set(nullptr);
}

bool AS_CommonPegLevel::Attributes::HasAllFunctions() const
{
    return rotation.Get() && scaleNS.Get() && scaleEW.Get() && skew.Get() && velocity.Get() && motionPath.Get() &&
           pivotPath.Get();
}

AS_CommonPegLevel::Attributes& AS_CommonPegLevel::Attributes::operator=(Attributes& source)
{
    if (this == &source)
        return *this;
    DeleteFunctions();
    duration = source.duration;
    durationUnset = source.durationUnset;
    rotation.Set(source.rotation.Get());
    scaleNS.Set(source.scaleNS.Get());
    scaleEW.Set(source.scaleEW.Get());
    skew.Set(source.skew.Get());
    velocity.Set(source.velocity.Get());
    motionPath.Set(source.motionPath.Get());
    pivotPath.Set(source.pivotPath.Get());
    velocityScalingLink = source.velocityScalingLink;
    staticScale = source.staticScale;
    staticSkew = source.staticSkew;
    staticRotation = source.staticRotation;
    proportionalScaling = source.proportionalScaling;
    pivotAppliesToScaling = source.pivotAppliesToScaling;
    loaded = source.loaded;
    rotationOrientedToPath = source.rotationOrientedToPath;
    for (CFunctionBox* box : {&source.rotation, &source.scaleNS, &source.scaleEW, &source.skew, &source.velocity})
        box->Set(nullptr);
    source.motionPath.Set(nullptr);
    source.pivotPath.Set(nullptr);
    InitFunctionConnections();
    return *this;
}

void AS_CommonPegLevel::Attributes::InitFunctionConnections()
{
    if (auto* path = dynamic_cast<CCatmullCurve*>(motionPath.Get()))
        path->SetVelocity(&velocity);
    if (auto* ns = dynamic_cast<CVelocityBased*>(scaleNS.Get()))
        ns->SetReferenceFunction(&velocity);
    if (auto* ew = dynamic_cast<CVelocityBased*>(scaleEW.Get()))
        ew->SetReferenceFunction(&velocity);
}

// ---------------------------------------------------------------- construction

AS_CommonPegLevel::AS_CommonPegLevel() { InitializePegCommon(0, true); }

AS_CommonPegLevel::AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, int duration)
    : AS_CommonPegLevelBase(id)
{
    SetLevelName(name);
    InitializePegCommon(duration, true);
}

AS_CommonPegLevel::AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, const AS_CommonPegLevel* source)
    : AS_CommonPegLevelBase(id)
{
    SetLevelName(name);
    if (!source) {
        InitializePegCommon(0, true);
        return;
    }
    InitializePegCommon(source->m_live.duration, false);
    const Attributes& s = source->m_live;
    m_live.rotation.Set(s.rotation.Get() ? s.rotation.Get()->Duplicate(true) : nullptr);
    m_live.scaleNS.Set(s.scaleNS.Get() ? s.scaleNS.Get()->Duplicate(true) : nullptr);
    m_live.scaleEW.Set(s.scaleEW.Get() ? s.scaleEW.Get()->Duplicate(true) : nullptr);
    m_live.skew.Set(s.skew.Get() ? s.skew.Get()->Duplicate(true) : nullptr);
    m_live.velocity.Set(s.velocity.Get() ? s.velocity.Get()->Duplicate(true) : nullptr);
    m_live.motionPath.Set(s.motionPath.Get() ? s.motionPath.Get()->Duplicate(true) : nullptr);
    m_live.pivotPath.Set(s.pivotPath.Get() ? s.pivotPath.Get()->Duplicate(true) : nullptr);
    m_live.velocityScalingLink = s.velocityScalingLink;
    m_live.staticRotation = s.staticRotation;
    m_live.staticScale = s.staticScale;
    m_live.staticSkew = s.staticSkew;
    m_live.proportionalScaling = s.proportionalScaling;
    m_live.pivotAppliesToScaling = s.pivotAppliesToScaling;
    m_live.rotationOrientedToPath = s.rotationOrientedToPath;
    m_live.InitFunctionConnections();
}

AS_CommonPegLevel::~AS_CommonPegLevel() = default;

AS_CommonPegLevelBase* AS_CommonPegLevel::CreateCopy(const UT_String& name, const AS_CommonLevelId& id) const
{
    return new AS_CommonPegLevel(name, id, this);
}

void AS_CommonPegLevel::InitializePegCommon(int duration, bool create)
{
    m_live.durationUnset = duration <= 0 ? 1 : 0;
    m_live.duration = std::max(duration, 0);
    if (create) {
        m_live.DeleteFunctions();
        const CSceneMotionPreferences prefs = CMotionServices::ScenePreferences();
        const bool constant = prefs.createConstantKeyFrame;
        const bool linear = prefs.useLinearSpline;
        const int d = m_live.duration;
        const C3DPoint origin(0, 0, 0);
        if (d == 0) {
            m_live.rotation.Set(new CSpline(0.0f));
            m_live.scaleNS.Set(new CSpline(1.0f));
            m_live.scaleEW.Set(new CSpline(1.0f));
            m_live.skew.Set(new CSpline(0.0f));
            m_live.velocity.Set(new CSpline(0.0f));
            m_live.motionPath.Set(new CCatmullCurve(origin, &m_live.velocity));
            m_live.pivotPath.Set(new C3DInterpolation(origin));
        } else if (d == 1) {
            m_live.rotation.Set(new CSpline(0.0f, 0, 0.0));
            m_live.scaleNS.Set(new CSpline(1.0f, 0, 1.0));
            m_live.scaleEW.Set(new CSpline(1.0f, 0, 1.0));
            m_live.skew.Set(new CSpline(0.0f, 0, 0.0));
            m_live.velocity.Set(new CSpline(0.0f, 0, 0.0));
            m_live.motionPath.Set(new CCatmullCurve(origin, 0, origin, &m_live.velocity));
            m_live.pivotPath.Set(new C3DInterpolation(origin, 0, origin));
        } else {
            const short end = toShort(static_cast<long long>(d) - 1);
            m_live.rotation.Set(makeSpline(0.0f, d, 0.0, 0.0, linear));
            m_live.scaleNS.Set(makeSpline(1.0f, d, 1.0, 1.0, linear));
            m_live.scaleEW.Set(makeSpline(1.0f, d, 1.0, 1.0, linear));
            m_live.skew.Set(makeSpline(0.0f, d, 0.0, 0.0, linear));
            m_live.velocity.Set(makeSpline(0.0f, d, 0.0, 100.0, linear));
            m_live.motionPath.Set(new CCatmullCurve(origin, 0, origin, end, origin, &m_live.velocity, false));
            m_live.pivotPath.Set(new C3DInterpolation(origin, 0, origin, end, origin, false));
        }
        for (CFunctionBox* box : {&m_live.rotation, &m_live.scaleNS, &m_live.scaleEW, &m_live.skew})
            setConstantKeys(box->Get(), constant);
        setConstantKeys(m_live.motionPath.Get(), constant);
        setConstantKeys(m_live.pivotPath.Get(), constant);
        m_live.InitFunctionConnections();
    }
    m_live.velocityScalingLink = false;
    m_live.staticRotation = 0.0;
    m_live.staticScale = C2DPoint(1.0, 1.0);
    m_live.staticSkew = 0.0;
    m_live.proportionalScaling = false;
    m_live.pivotAppliesToScaling = false;
    m_live.rotationOrientedToPath = false;
    m_cubeValid = false;
}

// ---------------------------------------------------------------- setters

void AS_CommonPegLevel::SetPegRotationAngle(CFunctionBase* f)
{
    m_live.rotation.Set(f);
    m_live.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegScaleNS(CFunctionBase* f)
{
    m_live.scaleNS.Set(f);
    m_live.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegScaleEW(CFunctionBase* f)
{
    m_live.scaleEW.Set(f);
    m_live.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegSkewingAngle(CFunctionBase* f)
{
    m_live.skew.Set(f);
    m_live.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegVelocity(CFunctionBase* f)
{
    m_live.velocity.Set(f);
    m_live.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegPivotPoint(C3DFunction* f)
{
    m_live.pivotPath.Set(f);
    m_live.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegMotionPath(C3DFunction* f)
{
    m_live.motionPath.Set(f);
    m_live.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegDuration(int duration)
{
    m_live.duration = duration;
    m_live.durationUnset = duration <= 0 ? 1 : 0;
}

void AS_CommonPegLevel::SetConstantPivot(const VS_Vector& pivot) { SetConstantPivot(C3DPoint(pivot.x, pivot.y, pivot.z)); }

void AS_CommonPegLevel::SetConstantPivot(const C3DPoint& pivot)
{
    C3DFunction* path = m_live.pivotPath.Get();
    if (!path)
        return;
    for (C3DFunctionPoint* p : path->GetPointList())
        p->SetPosition(pivot);
    path->MakeDirty();
    path->DiscretizeCurve(false);
}

// ---------------------------------------------------------------- records

void AS_CommonPegLevel::propertyStore(CPersistentStore& store, const Attributes& a)
{
    const int version = store.GetFileVersion();
    store << a.duration;
    storeFunction(store, a.rotation.Get());
    storeFunction(store, a.scaleNS.Get());
    storeFunction(store, a.scaleEW.Get());
    if (version > 51)
        storeFunction(store, a.skew.Get());
    storeFunction(store, a.velocity.Get());
    storeFunction(store, a.motionPath.Get());
    storeFunction(store, a.pivotPath.Get());
    store << a.velocityScalingLink << static_cast<float>(a.staticScale.GetEW())
          << static_cast<float>(a.staticScale.GetNS()) << a.staticRotation;
    if (version > 51)
        store << a.staticSkew;
    store << a.proportionalScaling;
    if (version <= 31)
        store << DopeSheetLevelId(-1);
    store << a.pivotAppliesToScaling;
    if (version > 56)
        store << a.rotationOrientedToPath;
}

void AS_CommonPegLevel::PropertyStore(CPersistentStore& store) const { propertyStore(store, m_live); }

void AS_CommonPegLevel::PropertyLoad(CPersistentStore& store, bool intoDropped)
{
    Attributes& a = intoDropped ? m_dropped : m_live;
    const int version = store.GetFileVersion();
    store >> a.duration;
    a.durationUnset = a.duration <= 0 ? 1 : 0;
    replaceFrom<CFunctionBase>(store, a.rotation);
    replaceFrom<CFunctionBase>(store, a.scaleNS);
    replaceFrom<CFunctionBase>(store, a.scaleEW);
    if (version > 51)
        replaceFrom<CFunctionBase>(store, a.skew);
    // Files before the skew function was kept whole: a skew at 0 spanning
    // the duration (one key per frame for durations 0 and 1).
    if (version <= 53 && (version <= 51 || !a.skew.Get() || a.skew.Get()->GetDuration() != a.duration)) {
        const CSceneMotionPreferences prefs = CMotionServices::ScenePreferences();
        CSpline* repaired = makeSpline(0.0f, a.duration, 0.0, 0.0, prefs.useLinearSpline);
        setConstantKeys(repaired, prefs.createConstantKeyFrame);
        delete a.skew.Get();
        a.skew.Set(repaired);
    }
    replaceFrom<CFunctionBase>(store, a.velocity);
    replaceFrom<C3DFunction>(store, a.motionPath);
    replaceFrom<C3DFunction>(store, a.pivotPath);
    float ew = 0.0f, ns = 0.0f;
    store >> a.velocityScalingLink >> ew >> ns >> a.staticRotation;
    a.staticScale = C2DPoint(ew, ns);
    a.staticSkew = 0.0;
    if (version > 51)
        store >> a.staticSkew;
    store >> a.proportionalScaling;
    if (version <= 31) {
        DopeSheetLevelId unused;
        store >> unused;
    }
    store >> a.pivotAppliesToScaling;
    a.rotationOrientedToPath = false;
    if (version > 56)
        store >> a.rotationOrientedToPath;
    a.InitFunctionConnections();
    a.loaded = true;
}

void AS_CommonPegLevel::Store(CPersistentStore& store) const
{
    AS_CommonLevel::Store(store);
    PropertyStore(store);
}

void AS_CommonPegLevel::Load(CPersistentStore& store)
{
    AS_CommonLevel::Load(store);
    PropertyLoad(store, false);
}

void AS_CommonPegLevel::CreateLevelProperties(DD_DragDataStore* data)
{
    if (!data || !data->GetStore())
        return;
    StoreLevelProperties(*data->GetStore());
    PropertyStore(*data->GetStore());
}

void AS_CommonPegLevel::DropLevelProperties(DD_DragDataStore* data, bool)
{
    if (!data || !data->GetStore())
        return;
    LoadLevelProperties(*data->GetStore());
    PropertyLoad(*data->GetStore(), true);
}

void AS_CommonPegLevel::CopyDroppedPeg()
{
    m_live = m_dropped;
    m_cubeValid = false;
}

// ---------------------------------------------------------------- key queries

template <class Visit>
void AS_CommonPegLevel::forEachKeyFrame(const Attributes& a, bool withVelocity, Visit visit)
{
    for (const CFunctionBox* box : {&a.rotation, &a.scaleEW, &a.scaleNS, &a.skew, &a.velocity}) {
        if (box == &a.velocity && !withVelocity)
            continue;
        if (const CFunctionBase* f = box->Get())
            for (const CFunctionPoint* p : f->GetPointList())
                visit(static_cast<int>(p->GetFrame()));
    }
    for (const C3DFunctionBox* box : {&a.pivotPath, &a.motionPath})
        if (const C3DFunction* f = box->Get())
            for (const C3DFunctionPoint* p : f->GetPointList())
                visit(static_cast<int>(p->GetFrame()));
}

int AS_CommonPegLevel::getNextKey(int frame, bool withVelocity) const
{
    int best = -1;
    forEachKeyFrame(m_live, withVelocity, [&](int k) {
        if (k >= frame && (best < 0 || k < best))
            best = k;
    });
    return best;
}

int AS_CommonPegLevel::getRelativeFirstFrameWithKeyFrame(bool withVelocity) const
{
    int best = -1;
    bool any = false;
    forEachKeyFrame(m_live, withVelocity, [&](int k) {
        if (!any || k < best)
            best = k;
        any = true;
    });
    return best;
}

int AS_CommonPegLevel::getRelativeLastFrameWithKeyFrame(bool withVelocity) const
{
    int best = -1;
    bool any = false;
    forEachKeyFrame(m_live, withVelocity, [&](int k) {
        if (!any || k > best)
            best = k;
        any = true;
    });
    return best;
}

// ---------------------------------------------------------------- cube

void AS_CommonPegLevel::RecalcBoundingCube(const VS_Matrix& m)
{
    m_cube.Reset();
    if (C3DFunction* path = m_live.motionPath.Get())
        for (const C3DCurvePoint& c : path->GetDiscretizedCurve().Curve())
            m_cube.ExtendToInclude(m.TransformVector(VS_Vector(c.m_position.x, c.m_position.y, c.m_position.z)));
    m_cubeValid = true;
}

void AS_CommonPegLevel::GetBoundingCube(SP_Cube& out, const VS_Matrix& m)
{
    RecalcBoundingCube(m);
    out = m_cube;
}

void AS_CommonPegLevel::shiftAllKeyFrames(int delta)
{
    if (delta == 0)
        return;
    for (CFunctionBox* box : {&m_live.rotation, &m_live.scaleNS, &m_live.scaleEW, &m_live.skew, &m_live.velocity})
        if (CFunctionBase* f = box->Get())
            f->shiftAllKeyFrames(delta);
    for (C3DFunctionBox* box : {&m_live.pivotPath, &m_live.motionPath})
        if (C3DFunction* f = box->Get())
            f->shiftAllKeyFrames(delta);
}

bool AS_CommonPegLevel::fixMotionPathLooseKeys(int& frame, int mode)
{
    C3DFunction* path = m_live.motionPath.Get();
    return path ? path->fixMotionPathLooseKeys(frame, mode) : false;
}
