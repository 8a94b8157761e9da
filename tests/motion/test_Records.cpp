// Stored records of functions and paths: round trips, golden bytes, older
// versions built by hand, damaged input and the registration of every type.
#include "MotionTestUtil.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/CPersistentTypeTable.h"
#include "core/store/DB_MemFile.h"
#include "motion/C3DInterpolation.h"
#include "motion/CCatmullCurve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <typeinfo>

namespace {

// Stores the object with its type id in front and reads it back through LoadDynamic, so the id
// must also lead to the right class. The caller owns the result, which is null when the object
// read back is not a T; callers therefore assert it before use.
template <class T>
std::unique_ptr<T> RoundTrip(const CPersistentObjBase& object)
{
    DB_MemFile file;
    CPersistentStore out(&file, true);
    EXPECT_TRUE(out.StoreObject(&object));
    CPersistentStore in(&file, true);
    std::unique_ptr<CPersistentObjBase> back(in.LoadDynamic());
    // Nothing may be left over: a field that is written but not read back would show here even if
    // every value compared later happens to match.
    EXPECT_EQ(file.Remaining(), 0u);
    auto* typed = dynamic_cast<T*>(back.get());
    EXPECT_NE(typed, nullptr);
    // Ownership moves to the returned pointer only when the cast succeeded. Otherwise `back` still
    // holds the object and deletes it.
    if (typed)
        back.release();
    return std::unique_ptr<T>(typed);
}

// Copies the whole buffer from its start, whatever has been read from the file so far.
std::vector<unsigned char> Bytes(const DB_MemFile& f)
{
    return std::vector<unsigned char>(f.GetBuffer(), f.GetBuffer() + f.GetLength());
}

// Reads an object of class T from hand-built bytes at the given file version.
template <class T>
void ReadAt(DB_MemFile& file, int version, T& object)
{
    CPersistentStore in(&file, true);
    // The version has to be set before Load, which decides by it which fields to expect.
    in.SetFileVersion(version);
    // Load is called on the object itself, so the bytes begin with the record's first field and
    // carry no type id, unlike those StoreObject writes. An exception from here passes straight to
    // the caller.
    object.Load(in);
    EXPECT_EQ(file.Remaining(), 0u) << "version " << version;
}

// Writes the part of a key common to the versions built here. The parameter types fix the layout:
// two floats and two shorts, 12 bytes. The constant flag and a spline's handles depend on version
// and class, so callers append them.
void WriteKey(CPersistentStore& s, float frame, float value, short mode, short number)
{
    s << frame << value << mode << number;
}

// The common part of a path point. The frame is a double here, while a function key stores it as a
// float, and the space lock comes before the time lock. Callers add the constant flag (from
// version 53) and, for a Catmull path, the three floats for tension, continuity and bias.
void WritePathPoint(CPersistentStore& s, float x, float y, float z, short number, double frame, bool space, bool time)
{
    s << x << y << z << number << frame << space << time;
}

} // namespace

// Stored records start with these ids, so an id that moved to another class would make existing
// files load as something else. Each row is checked by id, by name, by C++ type and in the type
// table.
TEST(MotionRecords, EveryTypeIdIsRegisteredToItsClass)
{
    struct Row { unsigned short id; const char* name; const std::type_info& type; } rows[] = {
        {300, "SplineFunction", typeid(CSpline)},         {301, "CatmullCurve", typeid(CCatmullCurve)},
        {302, "3DInterpolation", typeid(C3DInterpolation)}, {303, "VelocityBasedFunction", typeid(CVelocityBased)},
        {304, "InterpolationFunction", typeid(CInterpolation)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CPersistentTypeBase* type = CTypeInfoRepository::FindType(r.id);
        ASSERT_NE(type, nullptr);
        std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
        // typeid of the dereferenced pointer gives the class of the object created, not the base
        // class of the pointer.
        EXPECT_EQ(typeid(*object), r.type);
        unsigned short id = 0;
        EXPECT_TRUE(CTypeInfoRepository::FindTypeIdByName(r.name, id));
        EXPECT_EQ(id, r.id);
        EXPECT_TRUE(CTypeInfoRepository::FindTypeId(r.type, id));
        EXPECT_EQ(id, r.id);
        bool inTable = false;
        // Id and name must match in the same entry; finding each in a different entry does not
        // count.
        for (const auto& e : DB_PersistentTypeTable())
            inTable = inTable || (e.id == r.id && std::strcmp(e.name, r.name) == 0);
        EXPECT_TRUE(inTable);
    }
}

// A round trip cannot notice a change made alike to writing and reading; fixed bytes can. Numbers
// are stored low byte first: 0x30 0x01 is 0x0130, which is 304, and 1.0f (0x3F800000) ends in
// 0x3F.
TEST(MotionRecords, GoldenBytesOfALinearFunction)
{
    CInterpolation f;
    f.setDefaultValue(3.0f);
    f.AddPoint(true, false, 1, 2, false);
    DB_MemFile file;
    CPersistentStore out(&file, true);
    ASSERT_TRUE(out.StoreObject(&f));
    const std::vector<unsigned char> expected = {
        0x30, 0x01,                                     // type id 304
        0x01, 0x00, 0x00, 0x00,                         // one key
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, // frame 1, value 2
        0x00, 0x00, 0x00, 0x00,                         // mode 0, number 0
        0x00,                                           // not constant
        0x00, 0x00, 0x40, 0x40,                         // default 3
    };
    EXPECT_EQ(Bytes(file), expected);
}

TEST(MotionRecords, SplineRoundTrip)
{
    // The spline starts with keys at frames 0 and 30, so the key added at 12 becomes index 1. The
    // mode goes to that middle key and the constant flag to the first, so that neighbouring keys
    // differ.
    std::unique_ptr<CSpline> s(new CSpline(2.5f, 0, 0.1, 30, 100.0, false));
    s->AddPoint(false, true, 12, 40, true);
    s->GetPointList()[1]->SetPointMode(3);
    s->SetConstantKeyFrame(0, true);
    std::unique_ptr<CSpline> back = RoundTrip<CSpline>(*s);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetPointCount(), 3);
    EXPECT_EQ(back->getDefaultValue(), 2.5);
    for (int i = 0; i < 3; ++i) {
        const auto* a = static_cast<CSplinePoint*>(s->GetPointList()[static_cast<size_t>(i)]);
        const auto* b = static_cast<CSplinePoint*>(back->GetPointList()[static_cast<size_t>(i)]);
        // Keys hold doubles but the record holds floats, so the expected value is the original
        // narrowed to float, compared exactly.
        EXPECT_EQ(b->GetFrame(), static_cast<float>(a->GetFrame()));
        EXPECT_EQ(b->GetValue(), static_cast<float>(a->GetValue()));
        EXPECT_EQ(b->GetPointMode(), a->GetPointMode());
        EXPECT_EQ(b->GetPointNumber(), a->GetPointNumber());
        EXPECT_EQ(b->IsConstantKeyFrame(), a->IsConstantKeyFrame());
        for (auto [ha, hb] : {std::pair(&a->Left(), &b->Left()), std::pair(&a->Right(), &b->Right())}) {
            EXPECT_EQ(hb->GetFrame(), static_cast<float>(ha->GetFrame()));
            EXPECT_EQ(hb->GetValue(), static_cast<float>(ha->GetValue()));
            EXPECT_EQ(hb->GetControlPointID(), ha->GetControlPointID());
        }
    }
    // (0.1) comes back with float precision.
    EXPECT_EQ(back->GetPointList()[0]->GetValue(), static_cast<double>(0.1f));
    // The curves differ slightly because the stored values were narrowed, hence a tolerance. Steps
    // of 1.5 are exact in binary, so the last sample falls on frame 30 itself.
    for (double f = 0; f <= 30; f += 1.5)
        EXPECT_NEAR(back->ValueAt(f), s->ValueAt(f), 1e-4);
}

TEST(MotionRecords, LinearAndVelocityBasedRoundTrip)
{
    // Small whole numbers survive the narrowing to float, so frames and values can be compared
    // exactly.
    std::unique_ptr<CInterpolation> lin(MakeLinear({{0, 1}, {4, 5}, {9, -2}}, 6.0f));
    lin->SetConstantKeyFrame(1, true);
    std::unique_ptr<CInterpolation> l2 = RoundTrip<CInterpolation>(*lin);
    ASSERT_TRUE(l2);
    EXPECT_EQ(Frames(*l2), Frames(*lin));
    EXPECT_EQ(Values(*l2), Values(*lin));
    EXPECT_TRUE(l2->GetPointList()[1]->IsConstantKeyFrame());
    EXPECT_EQ(l2->getDefaultValue(), 6.0);

    CVelocityBased v;
    v.AddPoint(false, false, 0, 1, false);
    v.AddPoint(false, true, 10, 3, false);
    std::unique_ptr<CVelocityBased> v2 = RoundTrip<CVelocityBased>(v);
    ASSERT_TRUE(v2);
    EXPECT_EQ(Values(*v2), (std::vector<double>{1, 3}));
    EXPECT_TRUE(v2->GetPointList()[1]->IsConstantKeyFrame());
    EXPECT_EQ(v2->GetReferenceFunction(), nullptr); // the owner reconnects it
}

TEST(MotionRecords, OlderFunctionVersions)
{
    // Version 52: no constant flag, no default value; a spline key's handles follow.
    {
        DB_MemFile file;
        CPersistentStore w(&file, true);
        // The C++ type of each literal decides how many bytes are written: the count must be
        // unsigned, and the shorts below need their casts.
        w << 1u;
        WriteKey(w, 4, 8, 0, 0);
        // The right handle comes first, then the left, each as frame, value and control point id.
        w << 5.0f << 9.0f << short(1) << 3.0f << 7.0f << short(0);
        // A default of 1.5 set beforehand shows that loading leaves it alone when the record has
        // none.
        CSpline s(1.5f);
        ReadAt(file, 52, s);
        ASSERT_EQ(s.GetPointCount(), 1);
        const auto* k = static_cast<CSplinePoint*>(s.GetPointList()[0]);
        EXPECT_FALSE(k->IsConstantKeyFrame());
        EXPECT_EQ(k->Right().GetPosition(), C2DPoint(5, 9));
        EXPECT_EQ(k->Left().GetPosition(), C2DPoint(3, 7));
        EXPECT_EQ(k->GetRightControlPointID(), 1);
        EXPECT_EQ(s.getDefaultValue(), 1.5);
    }
    // Version 53: the constant flag, still no default value.
    {
        DB_MemFile file;
        CPersistentStore w(&file, true);
        w << 1u;
        WriteKey(w, 4, 8, 0, 0);
        w << true;
        CInterpolation f;
        f.setDefaultValue(1.5f);
        ReadAt(file, 53, f);
        EXPECT_TRUE(f.GetPointList()[0]->IsConstantKeyFrame());
        EXPECT_EQ(f.getDefaultValue(), 1.5);
    }
    // Version 54: the default value.
    {
        DB_MemFile file;
        CPersistentStore w(&file, true);
        // With no keys the default is the value at every frame, which the check at frame 12 relies
        // on.
        w << 0u << 7.0f;
        CInterpolation f;
        ReadAt(file, 54, f);
        EXPECT_EQ(f.GetPointCount(), 0);
        EXPECT_EQ(f.getDefaultValue(), 7.0);
        EXPECT_EQ(f.ValueAt(12), 7.0);
    }
}

TEST(MotionRecords, PathRoundTrips)
{
    CFunctionBox velocity;
    // The first point is the default value; the curve itself runs from (0, 0, 0) at frame 0 to
    // (10, 5, 2) at frame 20. The final true locks the depth.
    CCatmullCurve path(C3DPoint(1, 2, 3), 0, C3DPoint(0, 0, 0), 20, C3DPoint(10, 5, 2), &velocity, true);
    auto* p1 = static_cast<CCatmullPoint*>(path.GetFunctionPoint(1));
    // Three different values, each exact as a float, so that two fields swapped in the record
    // would show.
    p1->SetTension(0.25f);
    p1->SetContinuity(-0.5f);
    p1->SetBias(0.75f);
    short n;
    path.AddPoint(true, C3DPoint(4, 4, 4), 7.5, n, false, false, 0);
    path.SetConstantZ(true);
    path.SetFunctionResolution(12);
    std::unique_ptr<CCatmullCurve> back = RoundTrip<CCatmullCurve>(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetPointCount(), 3);
    EXPECT_TRUE(back->IsConstantZ());
    EXPECT_TRUE(back->IsDepthLocked());
    EXPECT_TRUE(back->IsDirty());
    EXPECT_EQ(back->GetFunctionResolution(), 12);
    EXPECT_EQ(back->getDefaultValue(), C3DPoint(1, 2, 3));
    // The path was built with a velocity box, but that link is not restored by loading.
    EXPECT_EQ(back->GetVelocityBox(), nullptr);
    for (int i = 0; i < 3; ++i) {
        const auto* a = static_cast<CCatmullPoint*>(path.GetFunctionPoint(static_cast<short>(i)));
        const auto* b = static_cast<CCatmullPoint*>(back->GetFunctionPoint(static_cast<short>(i)));
        EXPECT_EQ(b->GetPosition(), a->GetPosition());
        EXPECT_EQ(b->GetFrame(), a->GetFrame());
        EXPECT_EQ(b->GetPointNumber(), a->GetPointNumber());
        EXPECT_EQ(b->GetLockedInTime(), a->GetLockedInTime());
        EXPECT_EQ(b->GetLockedInSpace(), a->GetLockedInSpace());
        EXPECT_EQ(b->IsConstant(), a->IsConstant());
        EXPECT_EQ(b->GetTension(), a->GetTension());
        EXPECT_EQ(b->GetContinuity(), a->GetContinuity());
        EXPECT_EQ(b->GetBias(), a->GetBias());
    }

    C3DInterpolation lin(C3DPoint(0, 0, 1), 0, C3DPoint(1, 1, 1), 9, C3DPoint(2, 2, 2), false);
    // A constant point holds its value until the next one: x is still 1 at frame 8, where a
    // straight line would give about 1.89, and becomes 2 at frame 9.
    lin.GetFunctionPoint(0)->SetConstant(true);
    std::unique_ptr<C3DInterpolation> l2 = RoundTrip<C3DInterpolation>(lin);
    ASSERT_TRUE(l2);
    EXPECT_EQ(l2->GetPointCount(), 2);
    EXPECT_TRUE(l2->GetFunctionPoint(0)->IsConstant());
    EXPECT_EQ(l2->GetFunctionResolution(), 1);
    EXPECT_EQ(l2->ValueAt(8).x, 1.0f);
    EXPECT_EQ(l2->ValueAt(9).x, 2.0f);
}

TEST(MotionRecords, OlderPathVersions)
{
    // Version 31: two obsolete words in place of the resolution, no constant
    // flags, no default value, one obsolete double after the record, no constant Z.
    {
        DB_MemFile file;
        CPersistentStore w(&file, true);
        w << 2u;
        WritePathPoint(w, 0, 0, 0, 0, 0.0, true, true);
        // Tension, continuity and bias, in that order.
        w << 0.5f << 0.0f << 0.0f;
        WritePathPoint(w, 10, 0, 0, 1, 10.0, true, true);
        w << 0.0f << 0.0f << 0.0f;
        // The depth lock, the two obsolete words and the obsolete double. As none of them is a
        // resolution, the path ends up with 40.
        w << false << 7u << 8u << 3.25;
        CCatmullCurve c;
        c.setDefaultValue(C3DPoint(9, 9, 9));
        ReadAt(file, 31, c);
        ASSERT_EQ(c.GetPointCount(), 2);
        EXPECT_EQ(c.GetFunctionResolution(), 40);
        EXPECT_FALSE(c.IsConstantZ());
        EXPECT_EQ(c.getDefaultValue(), C3DPoint(9, 9, 9));
        EXPECT_EQ(static_cast<CCatmullPoint*>(c.GetFunctionPoint(0))->GetTension(), 0.5f);
    }
    // Version 51: a resolution, still no constant Z; version 52 reads it.
    for (int version : {51, 52}) {
        DB_MemFile file;
        CPersistentStore w(&file, true);
        w << 1u;
        WritePathPoint(w, 1, 2, 3, 0, 4.0, false, true);
        w << 0.0f << 0.0f << 0.0f;
        w << true << short(20);
        // Only version 52 gets the extra byte. ReadAt's check for leftover bytes fails if version
        // 52 ignores it, and version 51 would run out of data if it asked for it.
        if (version >= 52)
            w << true;
        CCatmullCurve c;
        ReadAt(file, version, c);
        EXPECT_EQ(c.GetFunctionResolution(), 20);
        EXPECT_TRUE(c.IsDepthLocked());
        EXPECT_EQ(c.IsConstantZ(), version >= 52);
        EXPECT_FALSE(c.GetFunctionPoint(0)->IsConstant());
    }
    // Version 53 reads the constant flag; a negative frame reads back as 0.
    {
        DB_MemFile file;
        CPersistentStore w(&file, true);
        w << 1u;
        WritePathPoint(w, 1, 2, 3, 0, -6.0, false, true);
        // Constant flag, depth lock and resolution. A straight path has no tension, continuity or
        // bias between the first two.
        w << true << false << short(1);
        C3DInterpolation c;
        ReadAt(file, 53, c);
        EXPECT_TRUE(c.GetFunctionPoint(0)->IsConstant());
        EXPECT_EQ(c.GetFunctionPoint(0)->GetFrame(), 0.0);
    }
}

TEST(MotionRecords, LooseLastPointIsRepairedOnLoad)
{
    DB_MemFile file;
    CPersistentStore w(&file, true);
    w << 3u;
    WritePathPoint(w, 0, 0, 0, 0, 0.0, true, true);
    w << false << 0.0f << 0.0f << 0.0f;
    WritePathPoint(w, 10, 0, 0, 1, 10.0, true, true);
    w << false << 0.0f << 0.0f << 0.0f;
    WritePathPoint(w, 14, 0, 0, 2, 13.4, true, false);
    w << false << 0.0f << 0.0f << 0.0f;
    // The rest of a current record: depth lock, resolution, the three floats of the default value,
    // and constant Z.
    w << false << short(40) << 0.0f << 0.0f << 0.0f << false;
    CCatmullCurve c;
    ReadAt(file, 64, c);
    const C3DFunctionPoint* last = c.GetFunctionPoint(2);
    EXPECT_TRUE(last->GetLockedInTime());
    EXPECT_EQ(last->GetFrame(), 14.0);
    EXPECT_EQ(c.ValueAt(14).x, 14.0f);
    // Every point has x equal to its repaired frame, so x should stay near the frame between
    // points too; the tolerance leaves room for the curve's shape.
    EXPECT_NEAR(c.ValueAt(12.5).x, 12.5f, 0.5);
    // Frames 0 to 14 inclusive make 15.
    EXPECT_EQ(c.GetDiscretizedCurve().GetFrameCount(), 15);
}

TEST(MotionRecords, DamagedRecordsRaise)
{
    // A key count far beyond the bytes that follow is refused before any room is reserved.
    {
        DB_MemFile file;
        CPersistentStore w(&file, true);
        // Announces 2147483632 keys with just four bytes behind the count.
        w << 0x7FFFFFF0u << 1.0f;
        CSpline s;
        EXPECT_THROW(ReadAt(file, 64, s), DB_Exception);
        EXPECT_EQ(s.GetPointCount(), 0);
    }
    {
        DB_MemFile file;
        CPersistentStore w(&file, true);
        w << 0xFFFFFFFFu;
        C3DInterpolation p;
        EXPECT_THROW(ReadAt(file, 64, p), DB_Exception);
    }
    // Every cut of a valid record raises; none crashes or leaks.
    std::unique_ptr<CSpline> s(new CSpline(0.0f, 0, 0.0, 30, 100.0, false));
    DB_MemFile full;
    CPersistentStore out(&full, true);
    out.StoreObject(s.get());
    const std::vector<unsigned char> bytes = Bytes(full);
    // Starts at 0, an empty file, and includes cuts inside the type id. The full length is left
    // out because it would load.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        DB_MemFile part;
        part.Write(bytes.data(), static_cast<unsigned long>(cut));
        CPersistentStore in(&part, true);
        // Deleting the result frees the object should a cut record load after all; the expectation
        // then fails.
        EXPECT_THROW(delete in.LoadDynamic(), DB_Exception) << cut;
    }
    CCatmullCurve path(C3DPoint(), 0, C3DPoint(1, 1, 1), 10, C3DPoint(2, 2, 2), nullptr, false);
    DB_MemFile pathFull;
    CPersistentStore pout(&pathFull, true);
    pout.StoreObject(&path);
    const std::vector<unsigned char> pbytes = Bytes(pathFull);
    for (size_t cut = 0; cut < pbytes.size(); ++cut) {
        DB_MemFile part;
        part.Write(pbytes.data(), static_cast<unsigned long>(cut));
        CPersistentStore in(&part, true);
        EXPECT_THROW(delete in.LoadDynamic(), DB_Exception) << cut;
    }
}

// Random bytes read as any record at any version either load or raise
// DB_Exception; what loads evaluates without running away.
TEST(MotionRecords, RandomBytesNeverCrash)
{
    // A fixed seed repeats the same trials on each run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 160);
    const int versions[] = {31, 52, 53, 64};
    int loaded = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<unsigned char> bytes(static_cast<size_t>(length(rng)));
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(byte(rng));
        // Small counts make loading likely, so that evaluation runs too.
        if (bytes.size() >= 4) {
            // The first four bytes are the point count, low byte first, so this leaves a count of
            // 0 to 3. Shorter inputs stay as they are and cannot even hold a count.
            bytes[0] = static_cast<unsigned char>(bytes[0] % 4);
            bytes[1] = bytes[2] = bytes[3] = 0;
        }
        // 4 versions and 5 classes share no common factor, so 400 trials cover all 20 pairs, 20
        // times each.
        const int version = versions[trial % 4];
        std::unique_ptr<CFunctionBase> fn;
        std::unique_ptr<C3DFunction> path;
        // Exactly one of `fn` and `path` is set, and the code below tells them apart by testing
        // `fn`.
        switch (trial % 5) {
        case 0: fn = std::make_unique<CSpline>(); break;
        case 1: fn = std::make_unique<CInterpolation>(); break;
        case 2: fn = std::make_unique<CVelocityBased>(); break;
        case 3: path = std::make_unique<CCatmullCurve>(); break;
        default: path = std::make_unique<C3DInterpolation>(); break;
        }
        DB_MemFile file;
        file.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
        CPersistentStore in(&file, true);
        in.SetFileVersion(version);
        try {
            if (fn)
                fn->Load(in);
            else
                path->Load(in);
        } catch (const DB_Exception&) {
            // Only DB_Exception counts as a proper refusal; any other exception escapes and fails
            // the test.
            continue;
        }
        ++loaded;
        // Times before zero, at zero, between frames and well beyond, because the loaded frames
        // may be anything.
        for (double f : {-3.0, 0.0, 2.5, 7.0, 40.0}) {
            if (fn) {
                fn->ValueAt(f);
                CDiscretizedCurve c;
                fn->FrameFromValue(c, 1.0, 0.0);
                fn->GetDuration();
            } else {
                path->ValueAt(f);
            }
        }
        if (path)
            path->DiscretizeCurve(true);
    }
    // Guards against a test that proves nothing: if nearly every input were refused, the
    // evaluation above would hardly run.
    EXPECT_GT(loaded, 20);
}
