/*
 * Creates, stores, copies and drags cameras, whose data lies in the level object while the common
 * part carries the name. The constructors go through InitializeCamera, which gives the camera a
 * field-of-view function even while the angle is constant. PropertyStore and PropertyLoad are the
 * one record format behind full storage, storage without the common part and property drags, so
 * their order must match. PropertyCopy does the same work in memory for Duplicate and Clone.
 */
#include "motion/AS_CameraLevelObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/geometry/UT_Measure.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "motion/CMotionServices.h"
#include "motion/CSpline.h"

#include <algorithm>
#include <climits>

VZ_PERSISTENT_TYPE(AS_CameraLevelObj, 7, "AS_CameraLevelObj");
VZ_PERSISTENT_TYPE(AS_CommonCameraLevel, 9, "AS_CommonCameraLevel");

namespace {

// Clamps where a plain cast would wrap: 40000 becomes 32767 and not -25536.
short toShort(long long v) { return static_cast<short>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX)); }

} // namespace

AS_CommonCameraLevel::AS_CommonCameraLevel(const UT_String& name, AS_CommonLevelId id) : AS_CommonLevel(id)
{
    SetLevelName(name);
}

AS_CommonCameraLevel::AS_CommonCameraLevel(const UT_String& name, AS_CommonLevelId id, const AS_CommonCameraLevel*)
    : AS_CommonCameraLevel(name, id)
{
}

AS_CommonCameraLevel::~AS_CommonCameraLevel() = default;

AS_CameraLevelObj::AS_CameraLevelObj() : AS_ClonableLevel(nullptr, AS_DopeSheetLevelType::kCamera)
{
    InitializeCamera(10, 640, 480);
}

AS_CameraLevelObj::AS_CameraLevelObj(DopeSheetLevelId id, AS_CommonCameraLevel* common, int duration, int width,
                                     int height)
    : AS_ClonableLevel(common, id, AS_DopeSheetLevelType::kCamera)
{
    InitializeCamera(duration, width, height);
}

// The camera owns the function in its box, and the code here deletes the old one before putting in
// another.
AS_CameraLevelObj::~AS_CameraLevelObj() { delete m_fovFunction.Get(); }

AS_CameraLevelObj* AS_CameraLevelObj::BuildCamera(const UT_String& name, DopeSheetLevelId id, int duration, int width,
                                                  int height)
{
    // The common part takes its id number from the level's own id, as in Duplicate.
    auto* common = new AS_CommonCameraLevel(name, AS_CommonLevelId(id.GetId()));
    return new AS_CameraLevelObj(id, common, duration, width, height);
}

double AS_CameraLevelObj::DefaultDistance()
{
    // The distance is set in fields and read back in world units, leaving the conversion to
    // UT_Coordinate.
    UT_Coordinate c;
    c.SetValue(12.0, UT_Coordinate::eForwardBackFields);
    return c.GetValue(UT_Coordinate::eWorldUnits);
}

void AS_CameraLevelObj::InitializeCamera(int duration, int width, int height)
{
    m_startFrame = 0;
    m_duration = duration;
    m_positionNS = 0.0;
    m_positionEW = 0.0;
    m_positionFB = DefaultDistance();
    // A zero is replaced for each side separately: 0 x 720 becomes 640 x 720.
    m_width = width == 0 ? 640.0 : width;
    m_height = height == 0 ? 480.0 : height;
    // Durations 1 and 0 give one key and none: keys stay sorted, one a frame.
    const bool linear = CMotionServices::ScenePreferences().useLinearSpline;
    delete m_fovFunction.Get();
    // The second key sits on the last frame, so duration 10 gives keys at 0 and 9. The start frame
    // was set to 0 above, which makes these keys relative to the camera's start, as GetFOVValueAt
    // expects. The sum is taken in long long so it cannot overflow before the clamp.
    m_fovFunction.Set(new CSpline(30.0f, toShort(m_startFrame), 30.0,
                                  toShort(static_cast<long long>(m_startFrame) + duration - 1), 30.0, linear));
    m_constantFOV = true;
    m_fov = 30.0;
}

// ---------------------------------------------------------------- records

void AS_CameraLevelObj::PropertyStore(CPersistentStore& store) const
{
    // Height goes before width, and PropertyLoad reads them in that order; swapping them on one
    // side would exchange the two without an error.
    store << m_positionNS << m_positionEW << m_positionFB << m_height << m_width << m_constantFOV << m_fov;
    // PropertyLoad expects an object at this place even for a constant angle, so a missing
    // function stops the store instead of shifting the fields after it.
    if (!m_fovFunction.Get())
        throw DB_Exception(UT_String("The camera's field-of-view function is missing"));
    store.StoreObject(m_fovFunction.Get());
    store << m_startFrame << m_duration;
}

void AS_CameraLevelObj::LoadFunction(CPersistentStore& store, CFunctionBox& box)
{
    // Taken before the read, because DiscardLoaded is given the count from before the object was
    // loaded.
    const unsigned int before = store.GetRegisterList().LoadCount();
    CPersistentObjBase* object = store.LoadDynamic();
    // The old function is deleted only once the new object has proved to be a function. A null
    // object fails the cast too and goes to DiscardLoaded.
    if (auto* f = dynamic_cast<CFunctionBase*>(object)) {
        delete box.Get();
        box.Set(f);
        return;
    }
    store.DiscardLoaded(object, before);
}

void AS_CameraLevelObj::PropertyLoad(CPersistentStore& store)
{
    store >> m_positionNS >> m_positionEW >> m_positionFB >> m_height >> m_width >> m_constantFOV >> m_fov;
    LoadFunction(store, m_fovFunction);
    store >> m_startFrame >> m_duration;
}

void AS_CameraLevelObj::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    PropertyStore(store);
}

void AS_CameraLevelObj::Load(CPersistentStore& store)
{
    AS_ClonableLevel::Load(store);
    // A missing common part, or one of another type, is rejected before any camera field is read.
    if (!dynamic_cast<AS_CommonCameraLevel*>(GetCommon()))
        store.ThrowUnexpected();
    PropertyLoad(store);
}

void AS_CameraLevelObj::StoreWithoutCommon(CPersistentStore& store) const
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    PropertyStore(store);
}

void AS_CameraLevelObj::LoadWithoutCommon(CPersistentStore& store)
{
    // Reads the same camera fields as Load, but makes no check of the common part, which this form
    // of the record leaves out.
    AS_ClonableLevel::LoadWithoutCommon(store);
    PropertyLoad(store);
}

// ---------------------------------------------------------------- values

long AS_CameraLevelObj::Range() const { return m_constantFOV ? 0 : m_duration; }

double AS_CameraLevelObj::ClipFOV(double fov) const { return std::clamp(fov, kMinFOV, kMaxFOV); }

double AS_CameraLevelObj::GetFOVValueAt(double frame)
{
    double v = m_fov;
    // The function counts from the camera's start: with start frame 20, scene frame 25 asks it for
    // 5. A camera without a function falls back to the constant angle. The limits apply to both,
    // so 200 returns 150.
    if (!m_constantFOV && m_fovFunction.Get())
        v = m_fovFunction.Get()->ValueAt(frame - static_cast<double>(FirstFrame()));
    if (v < kMinFOV)
        return kMinFOV;
    if (v > kMaxFOV)
        return kMaxFOV;
    return v;
}

// ---------------------------------------------------------------- copies

void AS_CameraLevelObj::PropertyCopy(const AS_CameraLevelObj* source)
{
    if (!source || source == this)
        return;
    m_positionNS = source->m_positionNS;
    m_positionEW = source->m_positionEW;
    m_positionFB = source->m_positionFB;
    m_height = source->m_height;
    m_width = source->m_width;
    m_constantFOV = source->m_constantFOV;
    m_fov = source->m_fov;
    // The copy is made before the old function is deleted. If the source has no function, the
    // target keeps its own while the other fields are still taken over.
    CFunctionBase* copy = source->m_fovFunction.Get() ? source->m_fovFunction.Get()->Duplicate(true) : nullptr;
    if (copy) {
        delete m_fovFunction.Get();
        m_fovFunction.Set(copy);
    }
    m_startFrame = source->m_startFrame;
    m_duration = source->m_duration;
}

void AS_CameraLevelObj::CloneData(AS_DopeSheetLevelObj* target) const
{
    AS_ClonableLevel::CloneData(target);
    // A target that is not a camera receives only the base class's data.
    if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(target))
        camera->PropertyCopy(this);
}

AS_ClonableLevel* AS_CameraLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool)
{
    auto* common = new AS_CommonCameraLevel(name, AS_CommonLevelId(id.GetId()));
    // The casts cut fractions from the size, but CloneData then copies the exact doubles: 640.5
    // passes through as 640 and ends as 640.5.
    auto* copy = new AS_CameraLevelObj(id, common, m_duration, static_cast<int>(m_width), static_cast<int>(m_height));
    CloneData(copy);
    return copy;
}

AS_ClonableLevel* AS_CameraLevelObj::Clone(const DopeSheetLevelId& id, bool withData)
{
    // Shares this camera's common part, where Duplicate creates a new one. Without data the copy
    // keeps the constructor's defaults: start 0, default position, 30 degrees and the size cut to
    // whole numbers.
    auto* copy = new AS_CameraLevelObj(id, dynamic_cast<AS_CommonCameraLevel*>(GetCommon()), m_duration,
                                       static_cast<int>(m_width), static_cast<int>(m_height));
    CloneCore(copy);
    if (withData)
        CloneData(copy);
    return copy;
}

// ---------------------------------------------------------------- drag and drop

DD_DragDataStore* AS_CameraLevelObj::CreateLevelProperties()
{
    auto* data = new DD_DragDataStore;
    // The base properties go into the store before the camera's, and DropProperties reads them
    // back in that order.
    CreateDragProperties(data);
    PropertyStore(*data->GetStore());
    return data;
}

void AS_CameraLevelObj::DropProperties(DD_DragDataStore* data, bool)
{
    if (!data || !data->GetStore())
        return;
    AS_DopeSheetLevelObj::DropProperties(data, false);
    // Replaces the start frame and duration as well, along with position, size and field of view.
    PropertyLoad(*data->GetStore());
}

CPersistentObjBase* AS_CameraLevelObj::CreateSequence(long frame, long, DB_RegisterObjList&, const DD_DragMode& mode,
                                                      const AS_DopeSheetId&, DD_DragBmpList*)
{
    if (mode.IsForUndo())
        return nullptr;
    // Keeps the distance from the grabbed frame to the start, not the start itself. A camera
    // starting at 30 and grabbed at 10 stores 20; dropped at 50, it starts at 70.
    return new DD_DragOffset(
        static_cast<int>(std::clamp<long long>(static_cast<long long>(m_startFrame) - frame, INT_MIN, INT_MAX)));
}

bool AS_CameraLevelObj::DropSequence(long frame, long, CPersistentObjBase& data, const DD_DropMode&,
                                     DD_SharedCellsBankList&, DB_RegisterObjList&, bool, const AS_DopeSheetId&,
                                     AS_SPCompositionOrder&, CAnimationSetObj*, UT_ComplexCommand*,
                                     std::set<UT_String>&)
{
    // The pointer form of the cast gives null for other data, where a reference cast would throw.
    // The camera then moves by frame from its present start: 30 dropped at 50 becomes 80.
    const auto* offset = dynamic_cast<DD_DragOffset*>(&data);
    const long long base = offset ? offset->GetStartOffset() : m_startFrame;
    m_startFrame = static_cast<int32_t>(std::clamp<long long>(base + frame, INT_MIN, INT_MAX));
    return true;
}
