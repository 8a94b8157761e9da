// Stored records of pegs and cameras: the bytes each file version holds,
// reading them back (with the repairs older versions need), round trips and
// damaged input.
#include "MotionLevelSupport.h"

#include "core/store/CPersistentType.h"
#include "core/store/CPersistentTypeTable.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DropMode.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DInterpolation.h"
#include "motion/CCatmullCurve.h"
#include "motion/CSpline.h"

#include <memory>
#include <random>

namespace {

// HandRecord writes these values out as literals, so the two must change together. The numbers
// differ from the defaults and from one another, which makes a skipped or swapped number show up.
// Duration 2 gives each function keys on 0 and 1; the rotation has a third on 5.
std::unique_ptr<AS_CommonPegLevel> SamplePeg()
{
    auto c = std::make_unique<AS_CommonPegLevel>(UT_String("P"), AS_CommonLevelId(7), 2);
    c->GetPegRotationAngle()->AddPoint(true, false, 5, 45, false);
    c->SetPegStaticRotation(30);
    c->SetPegStaticScaleEW(2);
    c->SetPegStaticScaleNS(3);
    c->SetPegStaticSkewing(5);
    c->SetProportionalScaling(true);
    c->SetPivotAppliesToScaling(true);
    c->SetRotationOrientedToPath(true);
    c->SetVelocityScalingLink(true);
    return c;
}

// A function or path record as a file of the version holds it (functions
// write only the current form; older files hold fewer fields).
std::vector<unsigned char> OldBytes(const CPersistentObjBase& object, int v)
{
    ByteBuilder b;
    // Splines are handled first. Anything else must be a C3DFunction, or the reference cast below
    // throws std::bad_cast.
    if (auto* s = dynamic_cast<const CSpline*>(&object)) {
        // The leading number goes with the class: 300 for a spline, 301 for a Catmull curve and
        // 302 for the other path type.
        b.i16(300).i32(static_cast<int32_t>(s->GetPointCount()));
        for (size_t i = 0; i < static_cast<size_t>(s->GetPointCount()); ++i) {
            const CSplinePoint* k = s->SplineKey(i);
            // Frames and values shrink to 32-bit floats in a spline record. Whole numbers and
            // halves such as 2.5 survive that unchanged, which is why the tests can compare keys
            // exactly.
            b.f32(static_cast<float>(k->GetFrame())).f32(static_cast<float>(k->GetValue()));
            b.i16(k->GetPointMode()).i16(k->GetPointNumber());
            if (v >= 53)
                b.b(k->IsConstantKeyFrame());
            // The right handle is written before the left one.
            for (const CUIControlPoint* h : {&k->Right(), &k->Left()})
                b.f32(static_cast<float>(h->GetFrame())).f32(static_cast<float>(h->GetValue())).i16(h->GetControlPointID());
        }
        // Comes one version after the constant flag, so a record of version 53 has the flags but
        // no default value.
        if (v >= 54)
            b.f32(static_cast<float>(s->getDefaultValue()));
        return b.bytes;
    }
    const auto& path = dynamic_cast<const C3DFunction&>(object);
    const auto* catmull = dynamic_cast<const CCatmullCurve*>(&path);
    b.i16(catmull ? 301 : 302).i32(static_cast<int32_t>(path.GetPointCount()));
    for (const C3DFunctionPoint* p : path.GetPointList()) {
        b.f32(p->GetPosition().x).f32(p->GetPosition().y).f32(p->GetPosition().z);
        // Here the frame is a 64-bit float, unlike in a spline key.
        b.i16(p->GetPointNumber()).f64(p->GetFrame()).b(p->GetLockedInSpace()).b(p->GetLockedInTime());
        if (v >= 53)
            b.b(p->IsConstant());
        if (auto* c = dynamic_cast<const CCatmullPoint*>(p))
            b.f32(c->GetTension()).f32(c->GetContinuity()).f32(c->GetBias());
    }
    b.b(path.IsDepthLocked());
    // Below version 32 two 32-bit fields stand where the 16-bit resolution is now, so the tail of
    // the record differs in length and not just in content.
    if (v >= 32)
        b.i16(path.GetFunctionResolution());
    else
        b.i32(0).i32(0);
    if (v >= 54)
        b.f32(path.getDefaultValue().x).f32(path.getDefaultValue().y).f32(path.getDefaultValue().z);
    if (catmull) {
        // The extra field precedes the constant-Z flag, but no version has both: one ends at 31,
        // the other begins at 52.
        if (v < 32)
            b.f64(0);
        if (v >= 52)
            b.b(catmull->IsConstantZ());
    }
    return b.bytes;
}

using Encoder = std::vector<unsigned char> (*)(const CPersistentObjBase&, int);

// The common peg record as a file of the version holds it, with the given
// object bytes in the skew slot (versions above 51).
std::vector<unsigned char> HandRecord(const AS_CommonPegLevel& c, int v, const std::vector<unsigned char>& skew,
                                      Encoder encode)
{
    // The record is spelled out field by field instead of being taken from Store, so that a change
    // of layout in the class makes the tests fail. It fits SamplePeg alone: name, id, duration,
    // static values and flags are literals, and just the functions are taken from c.
    ByteBuilder b;
    // Comparing the function pointer tells the two uses apart: TaggedBytes means the record is
    // compared with what Store writes, OldBytes means it stands for an old file to be read.
    if (v > 40 || encode == TaggedBytes) // the current form always writes UTF-16
        b.str("P");
    else
        b.i32(1).raw("P", 1); // older files hold 8-bit names
    b.i32(-1).i32(7); // common level: last clone, id
    b.i32(2);
    // The order is fixed: rotation, NS scale, EW scale, skew, velocity, path, pivot. The static
    // scales further down go the other way round, EW 2 before NS 3.
    b.append(encode(*c.GetPegRotationAngle(), v));
    b.append(encode(*c.GetPegScaleNS(), v));
    b.append(encode(*c.GetPegScaleEW(), v));
    // Passed in ready-made so that a test can put a different skew into an otherwise normal
    // record.
    if (v > 51)
        b.append(skew);
    b.append(encode(*c.GetPegVelocity(), v));
    b.append(encode(*c.GetPegMotionPath(), v));
    b.append(encode(*c.GetPegPivotPoint(), v));
    b.b(true).f32(2).f32(3).f64(30);
    // The static skew arrives together with the skew function, from version 52 on.
    if (v > 51)
        b.f64(5);
    b.b(true);
    // The reader takes this id over the 7 given earlier, which is why a peg read from version 31
    // ends up with id -1.
    if (v <= 31)
        b.i32(-1); // a level id older files carry
    b.b(true);
    // The flag for turning with the path; when it is absent the reader leaves it off.
    if (v > 56)
        b.b(true);
    return b.bytes;
}

// Reads one record as if it came from a file of the given version. The version must be set before
// Load, since it decides which fields are expected.
std::unique_ptr<AS_CommonPegLevel> LoadCommon(const std::vector<unsigned char>& bytes, int version)
{
    DB_MemFile file;
    file.Write(bytes.data(), bytes.size());
    CPersistentStore in(&file, true);
    in.SetFileVersion(version);
    auto c = std::make_unique<AS_CommonPegLevel>();
    c->Load(in);
    // A reader that takes a field too few would leave bytes behind even if the values looked
    // right. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
    // value.
    EXPECT_EQ(file.Remaining(), 0u);
    return c;
}

// Gathers the values into one vector so that a single comparison checks the number of keys, their
// order and their contents.
std::vector<double> KeyValues(const CFunctionBase* f)
{
    std::vector<double> out;
    for (const CFunctionPoint* p : f->GetPointList())
        out.push_back(p->GetValue());
    return out;
}

std::vector<double> KeyFrames(const CFunctionBase* f)
{
    std::vector<double> out;
    for (const CFunctionPoint* p : f->GetPointList())
        out.push_back(p->GetFrame());
    return out;
}

} // namespace

// The versions sit on both sides of the changes: 31 before the limits at 32 and 40, 51 before the
// skew at 52, 56 and 57 around the path flag. At 31 and 51 HandRecord ignores the skew bytes
// passed to it.
TEST(PegRecords, EveryVersionWritesItsFields)
{
    auto c = SamplePeg();
    for (int v : {31, 51, 53, 56, 57, 64}) {
        SCOPED_TRACE(v);
        DB_MemFile file;
        CPersistentStore out(&file, true);
        out.SetFileVersion(v);
        c->Store(out);
        EXPECT_EQ(FileBytes(file), HandRecord(*c, v, TaggedBytes(*c->GetPegSkewingAngle(), v), TaggedBytes));
    }
}

// Old fields must come back unchanged, and those a version lacks must get their defaults: static
// skew 0 up to version 51, no turning with the path up to 56.
TEST(PegRecords, ReadingEachVersion)
{
    // Built before the preferences change, so the sample's own keys are not constant. Constant
    // keys in the result therefore prove that the skew was made during reading; with the two lines
    // swapped, the check below could no longer tell a repaired skew from a stored one.
    auto c = SamplePeg();
    ScenePrefs prefs(true, true); // repaired skews get constant keys
    for (int v : {31, 51, 53, 56, 57, 64}) {
        SCOPED_TRACE(v);
        std::unique_ptr<AS_CommonPegLevel> back;
        ASSERT_NO_THROW(back = LoadCommon(HandRecord(*c, v, OldBytes(*c->GetPegSkewingAngle(), v), OldBytes), v));
        EXPECT_EQ(back->GetPegDuration(), 2);
        // The values on frames 0, 1 and 5; the key on 5 lies past the duration of 2 and is kept.
        EXPECT_EQ(KeyValues(back->GetPegRotationAngle()), (std::vector<double>{0, 0, 45}));
        EXPECT_EQ(back->GetPegStaticRotation(), 30);
        EXPECT_EQ(back->GetPegStaticScaleEW(), 2);
        EXPECT_EQ(back->GetPegStaticScaleNS(), 3);
        EXPECT_EQ(back->GetPegStaticSkewing(), v > 51 ? 5 : 0);
        EXPECT_TRUE(back->GetProportionalScaling());
        EXPECT_TRUE(back->GetPivotAppliesToScaling());
        EXPECT_TRUE(back->IsVelocityScalingLinked());
        EXPECT_EQ(back->IsRotationOrientedToPath(), v > 56);
        EXPECT_TRUE(back->GetLiveAttributes().loaded);
        EXPECT_EQ(back->GetLevelName(), "P");
        EXPECT_EQ(back->GetId(), AS_CommonLevelId(v <= 31 ? -1 : 7));
        // The skew spans the duration in every version; repaired ones carry
        // the constant-key preference.
        CFunctionBase* skew = back->GetPegSkewingAngle();
        // Up to version 51 the record has no skew and the reader builds these keys. From 53 on
        // they come from the file.
        EXPECT_EQ(KeyFrames(skew), (std::vector<double>{0, 1}));
        for (const CFunctionPoint* p : skew->GetPointList())
            EXPECT_EQ(p->IsConstantKeyFrame(), v <= 51);
        auto* path = dynamic_cast<CCatmullCurve*>(back->GetPegMotionPath());
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->GetVelocityBox(), back->GetPegVelocityBox());
    }
}

// The repair goes by the frames of the keys, not their values. With duration 2 the keys must run
// from 0 to 1: a lone key on 5 is replaced by two keys of value 0, while keys on 0 and 1 keep
// their 7.
TEST(PegRecords, Version53RepairsASkewThatDoesNotSpanTheDuration)
{
    auto c = SamplePeg();
    struct Row { std::vector<std::pair<double, double>> keys; std::vector<double> frames, values; } rows[] = {
        {{{5, 7}}, {0, 1}, {0, 0}},        // wrong span: repaired
        {{{0, 7}, {1, 7}}, {0, 1}, {7, 7}}, // spans the duration: kept
    };
    for (const Row& r : rows) {
        // Starts without keys, so the rows alone decide what it holds.
        CSpline skew;
        for (auto [f, v] : r.keys)
            skew.AddPoint(true, false, f, v, false);
        auto back = LoadCommon(HandRecord(*c, 53, OldBytes(skew, 53), OldBytes), 53);
        EXPECT_EQ(KeyFrames(back->GetPegSkewingAngle()), r.frames);
        EXPECT_EQ(KeyValues(back->GetPegSkewingAngle()), r.values);
    }
}

// The repaired skew follows the same rule as a new peg: no keys for duration 0, one key on frame 0
// for duration 1. Two keys on one frame would be the likely slip here.
TEST(PegRecords, RepairForShortDurationsKeepsOneKeyPerFrame)
{
    for (int d : {0, 1}) {
        SCOPED_TRACE(d);
        AS_CommonPegLevel c(UT_String("P"), AS_CommonLevelId(7), d);
        // Written out here because HandRecord is tied to duration 2. It is the layout of version
        // 51: no skew function, no static skew, no old level id and no path flag.
        ByteBuilder b;
        b.str("P").i32(-1).i32(7).i32(d);
        for (const CPersistentObjBase* f : {static_cast<const CPersistentObjBase*>(c.GetPegRotationAngle()),
                                            static_cast<const CPersistentObjBase*>(c.GetPegScaleNS()),
                                            static_cast<const CPersistentObjBase*>(c.GetPegScaleEW()),
                                            static_cast<const CPersistentObjBase*>(c.GetPegVelocity()),
                                            static_cast<const CPersistentObjBase*>(c.GetPegMotionPath()),
                                            static_cast<const CPersistentObjBase*>(c.GetPegPivotPoint())})
            b.append(OldBytes(*f, 51));
        b.b(false).f32(1).f32(1).f64(0).b(false).b(false);
        auto back = LoadCommon(b.bytes, 51);
        EXPECT_EQ(KeyFrames(back->GetPegSkewingAngle()), d == 0 ? std::vector<double>{} : std::vector<double>{0});
    }
}

// Ties OldBytes to the real writer. The reading tests rest on that helper, and its newest form is
// the one that can be compared directly. Rotation, path and pivot cover its three class numbers.
TEST(PegRecords, HandBuiltFunctionsMatchTheCurrentForm)
{
    auto c = SamplePeg();
    for (const CPersistentObjBase* f : {static_cast<const CPersistentObjBase*>(c->GetPegRotationAngle()),
                                        static_cast<const CPersistentObjBase*>(c->GetPegMotionPath()),
                                        static_cast<const CPersistentObjBase*>(c->GetPegPivotPoint())})
        EXPECT_EQ(OldBytes(*f, 64), TaggedBytes(*f, 64));
}

// An object of the wrong class must be read to its end and then dropped. LoadCommon checks that no
// bytes remain, and the duration shows that the rest of the record was still read in step.
TEST(PegRecords, ForeignObjectsInFunctionSlotsLeaveTheFunctionsInPlace)
{
    auto c = SamplePeg();
    const std::vector<unsigned char> offset = TaggedBytes(DD_DragOffset(5), 64);
    ByteBuilder b;
    b.str("P").i32(-1).i32(7).i32(2);
    b.append(offset); // rotation slot
    b.append(TaggedBytes(*c->GetPegScaleNS(), 64)).append(TaggedBytes(*c->GetPegScaleEW(), 64));
    b.append(TaggedBytes(*c->GetPegSkewingAngle(), 64)).append(TaggedBytes(*c->GetPegVelocity(), 64));
    // This one is a function, yet not of the kind the slot holds, so a check for just any function
    // would let it through.
    b.append(TaggedBytes(*c->GetPegScaleNS(), 64)); // a function of frame in the motion path slot
    b.append(TaggedBytes(*c->GetPegPivotPoint(), 64));
    // The complete tail of version 64, with the static skew and the path flag.
    b.b(false).f32(1).f32(1).f64(0).f64(0).b(false).b(false).b(false);
    auto back = LoadCommon(b.bytes, 64);
    EXPECT_NE(back->GetPegRotationAngle(), nullptr);
    EXPECT_EQ(back->GetPegRotationAngle()->GetPointCount(), 0); // the default of a read peg
    EXPECT_NE(dynamic_cast<CCatmullCurve*>(back->GetPegMotionPath()), nullptr);
    EXPECT_EQ(back->GetPegDuration(), 2);
}

TEST(PegRecords, PartsOfAForeignObjectInAFunctionSlotGoWithIt)
{
    // A peg element in the rotation slot enters its common part in the
    // identity table while it is read; the slot drops the element, and a
    // later reference to that entry must find nothing, not freed memory.
    auto c = SamplePeg();
    std::unique_ptr<AS_PegLevelObj> foreign(AS_PegLevelObj::BuildPeg(UT_String("F"), 3, 6));
    ByteBuilder b;
    b.str("P").i32(-1).i32(7).i32(2);
    b.append(TaggedBytes(*foreign, 64)); // rotation slot
    b.append(TaggedBytes(*c->GetPegScaleNS(), 64)).append(TaggedBytes(*c->GetPegScaleEW(), 64));
    b.append(TaggedBytes(*c->GetPegSkewingAngle(), 64)).append(TaggedBytes(*c->GetPegVelocity(), 64));
    b.append(TaggedBytes(*c->GetPegMotionPath(), 64)).append(TaggedBytes(*c->GetPegPivotPoint(), 64));
    b.b(false).f32(1).f32(1).f64(0).f64(0).b(false).b(false).b(false);
    // Zero in the place of a class number marks a reference; the index follows.
    b.i16(0).i32(1); // a reference to the first shared object read
    DB_MemFile file;
    file.Write(b.bytes.data(), b.bytes.size());
    // LoadCommon will not do here: the store must outlive Load, because its identity table is
    // needed to resolve the reference behind the record.
    CPersistentStore in(&file, true);
    AS_CommonPegLevel back;
    back.Load(in);
    EXPECT_EQ(back.GetPegRotationAngle()->GetPointCount(), 0);
    // Makes sure that entry 1 exists, so the null below comes from the cleared entry and not from
    // an index past the end of the table.
    ASSERT_GE(in.GetRegisterList().LoadCount(), 2u);
    EXPECT_EQ(in.LoadRegisteredObj(), nullptr);
    EXPECT_EQ(file.Remaining(), 0u);

    // The same for a read of a wanted class that finds another one.
    DB_MemFile other;
    CPersistentStore out(&other, true);
    ASSERT_TRUE(out.StoreObject(foreign.get()));
    // The casts pick the widths, 16 bits and then 32, that match the reference built by hand
    // above.
    out << static_cast<short>(0) << static_cast<uint32_t>(1);
    CPersistentStore again(&other, true);
    // Finds the peg element instead of a spline, drops it and returns null. Its common part must
    // leave the table along with it.
    EXPECT_EQ(again.LoadDynamicAs<CSpline>(), nullptr);
    EXPECT_EQ(again.LoadRegisteredObj(), nullptr);
}

// Versions 56 and 64 lie on either side of the point where the reserved block appears.
TEST(PegRecords, LevelRecordWithAndWithoutTheReservedBlock)
{
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("P"), 3, 2));
    peg->SetStartFrame(4);
    peg->SetOffsetEW(1.5);
    for (int v : {56, 64}) {
        SCOPED_TRACE(v);
        ByteBuilder b;
        b.i32(3).str("");
        if (v > 56)
            b.b(false);
        b.i32(0); // clone number
        // The values are fixed filler, and two of the doubles are 1 rather than 0, so the block
        // cannot be written as plain zeros.
        if (v > 56) {
            for (int i = 0; i < 12; ++i)
                b.f32(0);
            b.i32(0).f64(0).f64(1).f64(1).i32(0).b(false);
        }
        // The start frame 4 leads, and the EW offset 1.5 is the second of the six doubles.
        b.i32(4).f64(0).f64(1.5).f64(0).f64(0).f64(0).f64(0).b(false).i32(0).i32(1).i32(0);
        DB_MemFile file;
        CPersistentStore out(&file, true);
        out.SetFileVersion(v);
        peg->StoreWithoutCommon(out);
        EXPECT_EQ(FileBytes(file), b.bytes);

        AS_PegLevelObj back;
        // The record has no common part, so the new element is given peg as its brother before it
        // is read.
        back.SetCloneBrother(peg.get());
        CPersistentStore in(&file, true);
        in.SetFileVersion(v);
        back.LoadWithoutCommon(in);
        EXPECT_EQ(back.GetStartFrame(), 4);
        EXPECT_EQ(back.GetOffsetEW(), 1.5);
        EXPECT_EQ(file.Remaining(), 0u);
    }
}

// Sharing has to survive the file: the second element must refer back to the common part stored
// with the first instead of bringing its own.
TEST(PegRecords, ClonesStoredTogetherShareOneCommonPartAfterReading)
{
    std::unique_ptr<AS_PegLevelObj> a(AS_PegLevelObj::BuildPeg(UT_String("P"), 1, 12));
    std::unique_ptr<AS_PegLevelObj> b(static_cast<AS_PegLevelObj*>(a->Clone(2, false)));
    // Made through a alone; b sees the same change through the shared part. The start frame set on
    // b is its own and must not reach a.
    a->GetPegCommon()->GetPegScaleEW()->AddPoint(true, false, 4, 2.5, false);
    a->GetPegCommon()->SetPegStaticSkewing(11);
    b->SetStartFrame(6);
    DB_MemFile file;
    CPersistentStore out(&file, true);
    // Both go through one store, since the identity table that recognises the shared part belongs
    // to the store. The same holds for the reading side.
    ASSERT_TRUE(out.StoreObject(a.get()));
    ASSERT_TRUE(out.StoreObject(b.get()));
    CPersistentStore in(&file, true);
    // Declarators are initialised from left to right, so ra gets the first object and rb the
    // second.
    std::unique_ptr<CPersistentObjBase> ra(in.LoadDynamic()), rb(in.LoadDynamic());
    auto* pa = dynamic_cast<AS_PegLevelObj*>(ra.get());
    auto* pb = dynamic_cast<AS_PegLevelObj*>(rb.get());
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->GetPegCommon(), pb->GetPegCommon());
    EXPECT_EQ(pb->GetStartFrame(), 6);
    EXPECT_EQ(pa->GetPegDuration(), 12);
    EXPECT_EQ(pa->GetPegStaticSkewing(), 11);
    EXPECT_DOUBLE_EQ(pa->GetPegScaleEWValueAt(4), 2.5);
    EXPECT_EQ(file.Remaining(), 0u);
}

TEST(PegRecords, DamageAndForeignCommonPartsRaise)
{
    auto c = SamplePeg();
    std::vector<unsigned char> bytes = HandRecord(*c, 64, TaggedBytes(*c->GetPegSkewingAngle(), 64), TaggedBytes);
    // Cuts near the start, in the middle and just before the last byte: a record that lacks a
    // single byte must raise too, not load with a guessed flag.
    for (size_t cut : {size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        DB_MemFile file;
        file.Write(part.data(), part.size());
        CPersistentStore in(&file, true);
        AS_CommonPegLevel back;
        EXPECT_THROW(back.Load(in), DB_Exception);
    }
    // A peg level whose common part is a camera's.
    std::unique_ptr<AS_CameraLevelObj> camera(AS_CameraLevelObj::BuildCamera(UT_String("C"), 1, 10, 0, 0));
    DB_MemFile file;
    CPersistentStore out(&file, true);
    // The qualified call runs the base class's Store directly, even where the camera overrides it.
    // The record thus has the form a peg level reads, but with a camera's common part inside.
    camera->AS_ClonableLevel::Store(out);
    AS_PegLevelObj peg;
    CPersistentStore in(&file, true);
    EXPECT_THROW(peg.Load(in), DB_Exception);
}

// The ids are written into files, so a class must keep its number for old files to stay readable.
// Lookup by id and lookup by name must agree.
TEST(PegRecords, TypeIdsAreRegisteredToTheirClasses)
{
    struct Row { unsigned short id; const char* name; const std::type_info& type; } rows[] = {
        {7, "AS_CameraLevelObj", typeid(AS_CameraLevelObj)}, {8, "AS_PegLevelObj", typeid(AS_PegLevelObj)},
        {9, "AS_CommonCameraLevel", typeid(AS_CommonCameraLevel)}, {10, "AS_CommonPegLevel", typeid(AS_CommonPegLevel)}};
    for (const Row& r : rows) {
        CPersistentTypeBase* type = CTypeInfoRepository::FindType(r.id);
        ASSERT_NE(type, nullptr);
        std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
        // typeid on the dereferenced pointer gives the class actually created, not the pointer's
        // static type.
        EXPECT_EQ(typeid(*object), r.type);
        unsigned short id = 0;
        EXPECT_TRUE(CTypeInfoRepository::FindTypeIdByName(r.name, id));
        EXPECT_EQ(id, r.id);
    }
    // The document makes element pegs through the registered common part.
    std::unique_ptr<AS_CommonPegLevelBase> made(AS_CommonPegLevelBase::Create(UT_String("E"), AS_CommonLevelId(4)));
    EXPECT_NE(dynamic_cast<AS_CommonPegLevel*>(made.get()), nullptr);
}

// Checks the camera's own fields byte by byte first, then the whole element through LoadDynamic.
TEST(CameraRecords, BytesAndRoundTrip)
{
    std::unique_ptr<AS_CameraLevelObj> cam(AS_CameraLevelObj::BuildCamera(UT_String("Cam"), 2, 24, 720, 540));
    cam->SetPositionNS(1);
    cam->SetPositionEW(2);
    cam->SetPositionFB(300);
    cam->SetConstantFOV(false);
    cam->SetFOV(40);
    cam->SetStartFrame(3);
    ByteBuilder b;
    // Height is written before width, the reverse of the order BuildCamera takes: 540, then 720.
    b.f64(1).f64(2).f64(300).f64(540).f64(720).b(false).f64(40);
    b.append(TaggedBytes(*cam->GetFOVFunction(), 64)).i32(3).i32(24);
    DB_MemFile file;
    CPersistentStore out(&file, true);
    cam->PropertyStore(out);
    EXPECT_EQ(FileBytes(file), b.bytes);

    DB_MemFile whole;
    CPersistentStore w(&whole, true);
    ASSERT_TRUE(w.StoreObject(cam.get()));
    CPersistentStore r(&whole, true);
    std::unique_ptr<CPersistentObjBase> object(r.LoadDynamic());
    auto* back = dynamic_cast<AS_CameraLevelObj*>(object.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLevelName(), "Cam");
    EXPECT_EQ(back->GetPositionFB(), 300);
    EXPECT_EQ(back->GetWidth(), 720);
    EXPECT_EQ(back->GetHeight(), 540);
    EXPECT_FALSE(back->IsConstantFOV());
    EXPECT_EQ(back->GetFOV(), 40);
    EXPECT_EQ(back->GetStartFrame(), 3);
    EXPECT_EQ(back->GetDuration(), 24);
    // A new camera's function has keys on its first and last frame, here 0 and 24 - 1 = 23.
    EXPECT_EQ(KeyFrames(back->GetFOVFunction()), (std::vector<double>{0, 23}));

    // Another object in the function slot keeps the default spline.
    ByteBuilder foreign;
    // Otherwise a normal record, with height 480 and width 640; just the object in the function
    // slot is of another class.
    foreign.f64(0).f64(0).f64(0).f64(480).f64(640).b(true).f64(30).append(TaggedBytes(DD_DragOffset(1), 64));
    foreign.i32(0).i32(10);
    DB_MemFile f2;
    f2.Write(foreign.bytes.data(), foreign.bytes.size());
    CPersistentStore in(&f2, true);
    AS_CameraLevelObj plain;
    plain.PropertyLoad(in);
    EXPECT_NE(dynamic_cast<CSpline*>(plain.GetFOVFunction()), nullptr);
    // The duration of 10 stands after the function in the record, so the default spline has to be
    // fitted to it once that is read: last key on 9.
    EXPECT_EQ(KeyFrames(plain.GetFOVFunction()), (std::vector<double>{0, 9}));
}

// Overwrites random bytes in a valid pair of records. A DB_Exception is an accepted result;
// another exception type escapes the handler and fails the test.
TEST(PegRecords, DamagedLevelRecordsNeverCrash)
{
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("P"), 1, 6));
    peg->GetPegCommon()->GetPegRotationAngle()->AddPoint(true, false, 3, 30, false);
    std::unique_ptr<AS_CameraLevelObj> cam(AS_CameraLevelObj::BuildCamera(UT_String("C"), 2, 6, 0, 0));
    DB_MemFile source;
    CPersistentStore out(&source, true);
    ASSERT_TRUE(out.StoreObject(peg.get()));
    ASSERT_TRUE(out.StoreObject(cam.get()));
    const std::vector<unsigned char> good = FileBytes(source);
    // The seed is fixed and the C++ standard defines this generator's output, so a failing trial
    // can be repeated.
    std::mt19937 rng(4321);
    int loaded = 0;
    for (int trial = 0; trial < 600; ++trial) {
        std::vector<unsigned char> bytes = good;
        // Between one and four bytes are replaced. Every seventh trial is also cut to a random
        // length, which may be zero.
        const int flips = 1 + trial % 4;
        for (int i = 0; i < flips; ++i)
            bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng());
        if (trial % 7 == 0)
            bytes.resize(rng() % bytes.size());
        DB_MemFile file;
        file.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
        CPersistentStore in(&file, true);
        try {
            for (int object = 0; object < 2; ++object) {
                // May be null or of a class not handled below; both casts then fail and the loop
                // goes on to the next object.
                std::unique_ptr<CPersistentObjBase> back(in.LoadDynamic());
                VS_Matrix m;
                if (auto* p = dynamic_cast<AS_PegLevelObj*>(back.get())) {
                    ++loaded;
                    // Damaged values can pass the reader unnoticed, so the loaded peg is put to
                    // use as well: on a key, between frames, and at 7, past the last frame of the
                    // intact six-frame peg.
                    for (double f : {0.0, 2.5, 7.0})
                        p->GetMatrix(m, f);
                    p->GetPegCommon()->getNextKey(0, true);
                    // The cell edits come last because they change the peg; both work one frame
                    // after its start.
                    p->CreateCells(p->GetStartFrame() + 1, true, 2);
                    p->DeleteCells(p->GetStartFrame() + 1, 1, DD_DropMode());
                } else if (auto* c = dynamic_cast<AS_CameraLevelObj*>(back.get())) {
                    ++loaded;
                    c->GetFOVValueAt(3);
                }
            }
        } catch (const DB_Exception&) {
        }
    }
    // Without this the test would also pass if the reader turned down nearly everything. The 600
    // trials offer two objects each, so 1200 is the ceiling.
    EXPECT_GT(loaded, 100);
}
