// Camera levels: defaults, the field of view, copies and drag offsets.
#include "MotionLevelSupport.h"

#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/CSpline.h"

#include <cmath>
#include <memory>
#include <set>

namespace {

// A width and height of 0 select the default size, 640 by 480. The caller owns the camera through
// the returned pointer.
std::unique_ptr<AS_CameraLevelObj> MakeCamera(int duration, int width = 0, int height = 0)
{
    return std::unique_ptr<AS_CameraLevelObj>(
        AS_CameraLevelObj::BuildCamera(UT_String("Camera"), DopeSheetLevelId(5), duration, width, height));
}

// Mode, shared list, order and warnings are new for each call, so nothing carries over from one
// drop to the next except the level itself.
bool Drop(AS_DopeSheetLevelObj& level, long frame, CPersistentObjBase& data)
{
    DD_DropMode mode;
    DB_RegisterObjList shared;
    AS_SPCompositionOrder order;
    std::set<UT_String> warnings;
    return level.DropSequence(frame, 10, data, mode, UnusedBank(), shared, false, 0,
                              order, nullptr, nullptr, warnings);
}

} // namespace

TEST(CameraDefaults, SizeFieldOfViewAndDistance)
{
    auto cam = MakeCamera(24);
    EXPECT_EQ(cam->GetWidth(), 640);
    EXPECT_EQ(cam->GetHeight(), 480);
    EXPECT_EQ(cam->GetLevelType(), AS_DopeSheetLevelType::kCamera);
    EXPECT_FALSE(cam->IsClonable());
    EXPECT_TRUE(cam->IsDuplicatable());
    for (double f : {0.0, 12.0, 23.0, 100.0})
        EXPECT_EQ(cam->GetFOVValueAt(f), 30.0);
    EXPECT_EQ(cam->GetPositionNS(), 0);
    EXPECT_EQ(cam->GetPositionEW(), 0);
    // From there a 30 degree view spans the 12-field world (5000 units).
    EXPECT_NEAR(cam->GetPositionFB(), 2500.0 / std::tan(0.261903), 0.01);
    // The same distance as a plain number: tan(0.261903) is about 0.26806, and 2500 / 0.26806
    // gives 9326.26. An exact 15 degree half angle would give about 9330.13, so the tolerance of
    // 0.01 pins the rounded constant.
    EXPECT_NEAR(cam->GetPositionFB(), 9326.26, 0.01);
    // A constant field of view gives the camera no extent of its own, whatever its duration. Once
    // the value is animated, the range equals the duration.
    EXPECT_EQ(cam->Range(), 0);
    EXPECT_EQ(cam->LastFrame(), cam->FirstFrame());
    auto* s = dynamic_cast<CSpline*>(cam->GetFOVFunction());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetPointCount(), 2);
    // Function frames count from 0, so the last key of 24 frames sits on 23.
    EXPECT_EQ(s->SplineKey(1)->GetFrame(), 23);

    auto sized = MakeCamera(10, 720, 576);
    EXPECT_EQ(sized->GetWidth(), 720);
    EXPECT_EQ(sized->GetHeight(), 576);
    AS_CameraLevelObj read; // as made before a record is read
    EXPECT_EQ(read.GetDuration(), 10);
    EXPECT_EQ(read.GetWidth(), 640);
}

TEST(CameraDefaults, ShortDurationsKeepOneKeyPerFrame)
{
    // With fewer than two frames there is no room for a start and an end key: duration 0 gives no
    // key, duration 1 gives one. The value still reads 30 in both cases.
    for (int d : {0, 1}) {
        auto cam = MakeCamera(d);
        EXPECT_EQ(cam->GetFOVFunction()->GetPointCount(), d);
        EXPECT_EQ(cam->GetFOVValueAt(3), 30.0);
    }
}

TEST(CameraFOV, AnimatedValuesAreClampedAndRelativeToTheStart)
{
    auto cam = MakeCamera(24);
    cam->SetConstantFOV(false);
    EXPECT_EQ(cam->Range(), 24);
    cam->SetStartFrame(12);
    // The last frame is start plus range, 12 + 24 = 36, one past the final animated frame 35.
    EXPECT_EQ(cam->LastFrame(), 36);
    CFunctionBase* f = cam->GetFOVFunction();
    double value = 5, frame = 0;
    f->MovePoint(0, value, frame);
    value = 200;
    frame = 23;
    f->MovePoint(1, value, frame);
    // The start frame is subtracted before the function is read (12 - 12 = 0, 35 - 12 = 23), and
    // the result is then held between 10 and 150. The keys themselves keep 5 and 200.
    EXPECT_EQ(cam->GetFOVValueAt(12), 10.0);  // function frame 0 reads 5
    EXPECT_EQ(cam->GetFOVValueAt(35), 150.0); // function frame 23 reads 200
    const double mid = cam->GetFOVValueAt(23);
    EXPECT_GT(mid, 10.0);
    EXPECT_LT(mid, 150.0);
    for (auto [in, out] : {std::pair{5.0, 10.0}, {10.0, 10.0}, {77.0, 77.0}, {150.0, 150.0}, {151.0, 150.0}})
        EXPECT_EQ(cam->ClipFOV(in), out);
    cam->SetConstantFOV(true);
    // The limit holds for a constant value too: 400 reads back as 150.
    cam->SetFOV(400);
    EXPECT_EQ(cam->GetFOVValueAt(12), 150.0);
}

TEST(CameraCopies, DuplicateHoldsItsOwnFunction)
{
    auto cam = MakeCamera(24);
    cam->SetPositionEW(3);
    cam->SetPositionFB(1000);
    cam->SetFOV(45);
    cam->SetStartFrame(2);
    cam->SetAnnotation(UT_String("wide"));
    // A duplicate gets its own common part and its own function, while a clone shares the common
    // part with its source. The duplicate takes over position and field of view even though its
    // last argument is false.
    std::unique_ptr<AS_CameraLevelObj> copy(static_cast<AS_CameraLevelObj*>(cam->Duplicate(UT_String("C2"), 9, false)));
    EXPECT_NE(copy->GetCommon(), cam->GetCommon());
    EXPECT_EQ(copy->GetLevelName(), "C2");
    EXPECT_EQ(copy->GetPositionEW(), 3);
    EXPECT_EQ(copy->GetPositionFB(), 1000);
    EXPECT_EQ(copy->GetFOV(), 45);
    EXPECT_EQ(copy->GetStartFrame(), 2);
    EXPECT_NE(copy->GetFOVFunction(), cam->GetFOVFunction());
    // A third key in the copy must leave the source at two, which shows that the functions are
    // separate objects and not just separate pointers to shared keys.
    copy->GetFOVFunction()->AddPoint(true, false, 10, 60, false);
    EXPECT_EQ(cam->GetFOVFunction()->GetPointCount(), 2);

    std::unique_ptr<AS_CameraLevelObj> clone(static_cast<AS_CameraLevelObj*>(cam->Clone(10, false)));
    EXPECT_EQ(clone->GetCommon(), cam->GetCommon());
    EXPECT_EQ(clone->GetAnnotation(), "wide");
    EXPECT_EQ(clone->GetFOV(), 30); // without data
    // The last argument of Clone decides whether the camera's values come along: false leaves the
    // default 30, true brings 45 and the position.
    std::unique_ptr<AS_CameraLevelObj> full(static_cast<AS_CameraLevelObj*>(cam->Clone(11, true)));
    EXPECT_EQ(full->GetFOV(), 45);
    EXPECT_EQ(full->GetPositionFB(), 1000);
}

TEST(CameraDrag, OffsetsAndDroppedProperties)
{
    auto cam = MakeCamera(24);
    cam->SetStartFrame(8);
    DB_RegisterObjList shared;
    std::unique_ptr<CPersistentObjBase> made(cam->CreateSequence(11, 5, shared, DD_DragMode(), 0, nullptr));
    auto* offset = dynamic_cast<DD_DragOffset*>(made.get());
    ASSERT_NE(offset, nullptr);
    // The offset is the start minus the grabbed frame, 8 - 11 = -3, so the drop can keep the
    // grabbed spot under the pointer.
    EXPECT_EQ(offset->GetStartOffset(), -3);
    EXPECT_EQ(cam->CreateSequence(11, 5, shared, DD_DragMode(true), 0, nullptr), nullptr);

    EXPECT_TRUE(Drop(*cam, 20, *offset));
    // The drop adds the stored offset to the target frame: 20 - 3 = 17.
    EXPECT_EQ(cam->GetStartFrame(), 17);
    DD_DragFrame other;
    EXPECT_TRUE(Drop(*cam, 20, other));
    // A payload without an offset shifts the camera by the drop frame instead of placing it there:
    // 17 + 20 = 37.
    EXPECT_EQ(cam->GetStartFrame(), 37);

    cam->SetFOV(50);
    cam->SetPositionNS(-4);
    std::unique_ptr<DD_DragDataStore> box(cam->CreateLevelProperties());
    auto target = MakeCamera(10);
    // Id, name and common id stand at the front of the store and must be read in this order before
    // DropProperties, which continues from the current position.
    box->GetStore()->Rewind();
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId common;
    *box->GetStore() >> id >> name >> common;
    target->DropProperties(box.get(), true);
    EXPECT_EQ(target->GetFOV(), 50);
    EXPECT_EQ(target->GetPositionNS(), -4);
    EXPECT_EQ(target->GetStartFrame(), 37);
    EXPECT_EQ(target->GetDuration(), 24);
    // Nothing may be left over, so what CreateLevelProperties writes and what the three reads and
    // DropProperties consume must stay in step.
    EXPECT_EQ(box->GetStore()->GetStream()->Remaining(), 0u);
}
