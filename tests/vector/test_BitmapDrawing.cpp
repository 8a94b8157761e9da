// Bitmap drawings seen from the vector library: records, boxes and hit tests,
// with a stand-in for the bitmap library's services.

#include "PathHelpers.h"
#include "StoreHelpers.h"

#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/bitmaps/GR_BitmapServices.h"
#include "vector/geometry/GR_SnapData.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vz_vec_test;

namespace {

// A payload of the stand-in services: a size and a serial.
struct FakePayload {
    int width = 0;
    int height = 0;
};

// The library handles BM_VZTBitmap only by pointer here, so each payload is really a heap
// FakePayload behind a cast pointer. Nothing may read one as a real bitmap.
class FakeServices : public GR_BitmapServices {
public:
    // The cast back is valid only for pointers that came from Make; both overloads rely on that.
    static FakePayload* Of(BM_VZTBitmap* p) { return reinterpret_cast<FakePayload*>(p); }
    static const FakePayload* Of(const BM_VZTBitmap* p) { return reinterpret_cast<const FakePayload*>(p); }
    static BM_VZTBitmap* Make(int w, int h)
    {
        return reinterpret_cast<BM_VZTBitmap*>(new FakePayload{w, h});
    }

    BM_VZTBitmap* CreatePayload() const override { return Make(0, 0); }
    // The delete goes through Of so that it frees the type that Make allocated. Counting here lets
    // a test see when a drawing lets go of its payload.
    void DeletePayload(BM_VZTBitmap* p) const override
    {
        ++deleted;
        delete Of(p);
    }
    // Width comes before height, the order StorePayload writes. If the record ends early the read
    // raises, and the payload is left for the caller to free.
    void LoadPayload(BM_VZTBitmap& p, CPersistentStore& s) const override
    {
        s >> Of(&p)->width >> Of(&p)->height;
    }
    void StorePayload(const BM_VZTBitmap& p, CPersistentStore& s) const override
    {
        s << Of(&p)->width << Of(&p)->height;
    }
    int GetPayloadWidth(const BM_VZTBitmap& p) const override { return Of(&p)->width; }
    int GetPayloadHeight(const BM_VZTBitmap& p) const override { return Of(&p)->height; }
    GR_Argb32Pixels* ConvertToArgb32(const BM_Bitmap&) const override { return nullptr; }

    // Mutable because the service methods are const.
    mutable int deleted = 0;
};

// Install hands back the services that were in place, and TearDown puts them back so later tests
// do not reach a destroyed member. Drawings local to a test body are gone before TearDown runs.
class BitmapDrawing : public ::testing::Test {
protected:
    void SetUp() override { previous = GR_BitmapServices::Install(&services); }
    void TearDown() override { GR_BitmapServices::Install(previous); }
    FakeServices services;
    const GR_BitmapServices* previous = nullptr;
};

TEST(BitmapDrawingType, RegisteredAs203)
{
    unsigned short id = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindTypeId(typeid(GR_BitmapDrawingObj), id));
    EXPECT_EQ(id, 203);
    ASSERT_TRUE(CTypeInfoRepository::FindTypeIdByName("BitmapDrawingObj", id));
    EXPECT_EQ(id, 203);
    std::unique_ptr<CPersistentObjBase> made(CTypeInfoRepository::FindType(203)->CreateObject());
    auto* drawing = dynamic_cast<GR_BitmapDrawingObj*>(made.get());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetBitmap(), nullptr);
}

TEST(BitmapDrawingType, WithoutBitmapEmptyBoxNoHitOneByteRecord)
{
    // No services either: the vector library alone.
    const GR_BitmapServices* previous = GR_BitmapServices::Install(nullptr);
    GR_BitmapDrawingObj d;
    EXPECT_TRUE(d.GetWorldBBox().IsEmpty());
    CGraphicOps ops;
    EXPECT_TRUE(d.GetDeviceBBox(ops).IsEmpty());
    EXPECT_FALSE(d.IsIntersecting(MakePath({{0, 0}, {10, 0}})));
    // This closed path surrounds the origin, where a bitmap's box would be centred, yet it must
    // still miss.
    EXPECT_FALSE(d.IsIntersecting(MakePath({{-1e5, -1e5}, {1e5, -1e5}, {1e5, 1e5}, {-1e5, 1e5}, {-1e5, -1e5}})));
    GR_SnapData snap;
    d.GetSnapData(snap);
    const Bytes bytes = Encode([&](CPersistentStore& s) { d.Store(s); });
    // The single byte 0 says that no bitmap follows.
    EXPECT_EQ(bytes, Bytes{0});
    // A record that holds a bitmap cannot be read without the bitmap library.
    Reader r(Bytes{1, 5, 0, 0, 0});
    GR_BitmapDrawingObj back;
    // The leading 1 announces a bitmap, which needs a payload from the services, and none are
    // installed.
    EXPECT_THROW(back.Load(r.store), DB_Exception);
    EXPECT_EQ(back.GetBitmap(), nullptr);
    // The checks above are all EXPECT, so a failed one still gets here. An ASSERT would return
    // early and leave null services installed for other tests.
    GR_BitmapServices::Install(previous);
}

TEST_F(BitmapDrawing, RecordRoundTripAndLegacyValue)
{
    GR_BitmapDrawingObj d(FakeServices::Make(200, 100));
    const Bytes bytes = Encode([&](CPersistentStore& s) { d.Store(s); });
    // A leading 1 for a bitmap, then two four-byte values: nine bytes in all.
    Bytes expected{1};
    PutU32(expected, 200);
    PutU32(expected, 100);
    EXPECT_EQ(bytes, expected);

    // Version 31 carries four extra bytes in front, 13 in total; from 32 on the record is the nine
    // bytes alone.
    for (int version : {31, 32, CPersistentStore::kCurrentVersion}) {
        Bytes in;
        if (version <= 31)
            PutU32(in, 0xDEADBEEF); // read and ignored
        in.insert(in.end(), bytes.begin(), bytes.end());
        Reader r(in, version);
        GR_BitmapDrawingObj back;
        // Taken before the load, which must move the counter without marking the drawing as
        // modified.
        const uint64_t stamp = back.GetModifCounter().GetValue();
        back.Load(r.store);
        EXPECT_EQ(r.Remaining(), 0u) << version;
        ASSERT_NE(back.GetBitmap(), nullptr) << version;
        EXPECT_EQ(FakeServices::Of(back.GetBitmap())->width, 200);
        EXPECT_EQ(FakeServices::Of(back.GetBitmap())->height, 100);
        EXPECT_NE(back.GetModifCounter().GetValue(), stamp);
        EXPECT_FALSE(back.IsDrawingModified());
    }
    // A record cut short raises.
    Reader shortRecord(Bytes{1, 200, 0});
    // The record holds the flag and only two of the width's four bytes, so reading fails after the
    // payload was created.
    GR_BitmapDrawingObj back;
    // Drawings from the loop above may already have added to the count, so only the difference is
    // checked.
    const int before = services.deleted;
    EXPECT_THROW(back.Load(shortRecord.store), DB_Exception);
    EXPECT_EQ(services.deleted, before + 1); // the half-read payload is freed
}

TEST_F(BitmapDrawing, LoadingReleasesTheBitmapHeldBefore)
{
    GR_BitmapDrawingObj d(FakeServices::Make(10, 10));
    Reader r(Bytes{0});
    d.Load(r.store);
    EXPECT_EQ(services.deleted, 1);
    EXPECT_EQ(d.GetBitmap(), nullptr);
    EXPECT_TRUE(d.GetWorldBBox().IsEmpty());
    // Nothing is held at this point, so this call frees nothing; the next one frees the 4 by 4
    // payload, bringing the count to 2.
    d.SetBitmap(FakeServices::Make(4, 4));
    d.SetBitmap(FakeServices::Make(5, 5));
    EXPECT_EQ(services.deleted, 2);
}

TEST_F(BitmapDrawing, WorldAndDeviceBoxes)
{
    GR_BitmapDrawingObj d(FakeServices::Make(200, 100));
    GR_Box2d box = d.GetWorldBBox();
    ASSERT_FALSE(box.IsEmpty());
    // The box is centred on the origin and 5000 wide whatever the pixel width. Its height follows
    // the aspect: 5000 * 100 / 200 = 2500, so y runs from -1250 to 1250.
    EXPECT_EQ(box.GetMin(), GR_Point2d(-2500, -1250));
    EXPECT_EQ(box.GetMax(), GR_Point2d(2500, 1250));
    CGraphicOps ops;
    GR_Box2d device;
    ops.WorldToDevice(box, device);
    EXPECT_EQ(d.GetDeviceBBox(ops).GetMin(), device.GetMin());
    EXPECT_EQ(d.GetDeviceBBox(ops).GetMax(), device.GetMax());
    // Width 0 divides by 1.
    GR_BitmapDrawingObj zero(FakeServices::Make(0, 3));
    box = zero.GetWorldBBox();
    // With the divisor taken as 1, the height is 5000 * 3 / 1 = 15000, half of it on either side
    // of zero.
    EXPECT_EQ(box.GetMin(), GR_Point2d(-2500, -7500));
    EXPECT_EQ(box.GetMax(), GR_Point2d(2500, 7500));
}

TEST_F(BitmapDrawing, HitTests)
{
    GR_BitmapDrawingObj d(FakeServices::Make(200, 100));
    struct Case {
        const char* name;
        GR_BezierPath2d path;
        bool hit;
    };
    // The box spans 2500 by 1250 either side of the origin. The lassos inside and around it cross
    // no edge, so they hit by containment alone; the crossing stroke passes y = 1250 at x = 2000,
    // and the lasso beside starts 100 past the right edge.
    const std::vector<Case> cases{
        {"empty path", GR_BezierPath2d(), false},
        {"lasso inside", MakePath({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}}), true},
        {"lasso around",
         MakePath({{-3000, -2000}, {3000, -2000}, {3000, 2000}, {-3000, 2000}, {-3000, -2000}}), true},
        {"stroke crossing an edge", MakePath({{2000, 3000}, {2000, 0}}), true},
        {"stroke outside", MakePath({{3000, 3000}, {4000, 3000}, {4000, 4000}}), false},
        {"lasso beside", MakePath({{2600, -10}, {2700, -10}, {2700, 10}, {2600, 10}, {2600, -10}}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.IsIntersecting(c.path), c.hit) << c.name;
}

} // namespace
