// Effects, effect elements and parameter group elements.

#include "DragTestSupport.h"
#include "MotionFakes.h"

#include "core/settings/PR_Preferences.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/payloads/DD_DragObject.h"
#include "document/elements/FX_Effects.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dd_test;

namespace {

// Copies the value's memory as it lies, so the expected bytes are in the host's order with no
// swapping.
Bytes Double(double d)
{
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}

Bytes Float(float f)
{
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

// Stores the object with its class tag, then lets the payload loader rebuild it from the bytes at
// the same version. The result is null when the loaded object is not a T, so callers check it
// before use. A loader error is reported here with its text.
template <class T>
std::unique_ptr<T> RoundTrip(int version, const CPersistentObjBase& object)
{
    const Bytes bytes = Write(version, [&](CPersistentStore& s) { s.StoreObject(&object); });
    UT_String error;
    std::unique_ptr<CPersistentObjBase> back(DD_LoadPayloadObject(bytes.data(), bytes.size(), version, &error));
    EXPECT_TRUE(error.empty()) << error.utf8();
    return std::unique_ptr<T>(dynamic_cast<T*>(back.release()));
}

// Each test gets a fresh FakeMotion, built before the body runs and destroyed after the body's own
// locals are gone.
class EffectTest : public ::testing::Test {
protected:
    FakeMotion motion;
};

} // namespace

TEST_F(EffectTest, ColourTransformDefaultsAtEveryFrame)
{
    FX_ColorTransform t;
    EXPECT_EQ(t.Range(), 20);
    EXPECT_TRUE(t.IsKeyFrame(0));
    EXPECT_TRUE(t.IsKeyFrame(19));
    EXPECT_FALSE(t.IsKeyFrame(5));
    for (bool additive : {false, true})
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(t.GetFunction(FX_ColorTransform::Channel(c), additive)->neverConstant);
    // The list covers frames before the start, on both keys, between them and past the end. Each
    // must give the neutral transform: multiply by 1, add 0.
    for (int frame : {-5, 0, 7, 19, 20, 10000}) {
        float mult[4], add[4];
        t.GetColorTransform(mult, add, frame);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(mult[c], 1.0f) << frame;
            EXPECT_EQ(add[c], 0.0f) << frame;
        }
    }
}

TEST_F(EffectTest, ColourTransformFramesAndKeys)
{
    FX_ColorTransform t;
    // Red additive rises from 0 at frame 0 to 100 at frame 19.
    auto* redAdd = new CFunctionBase({{0, 0}, {19, 100}}, 20);
    // The transform takes over the linear function itself rather than a copy, as the pointer check
    // shows. The test keeps redAdd to look at its keys later but does not delete it.
    t.UpdateRedAdditive(redAdd);
    EXPECT_EQ(t.GetFunction(FX_ColorTransform::kRed, true), redAdd);
    float mult[4], add[4];
    t.GetColorTransform(mult, add, 5000); // far beyond: the last frame
    EXPECT_FLOAT_EQ(add[0], 100.0f);
    // Frames before the start use frame 0, whose value is 0.
    t.GetColorTransform(mult, add, -3);
    EXPECT_FLOAT_EQ(add[0], 0.0f);

    // Anything but a linear function is ignored (and stays the caller's).
    FakeSplineFunction spline;
    // The spline lives on the stack, so a transform that took ownership of it would later delete
    // memory that was not allocated with new.
    t.UpdateRedAdditive(&spline);
    t.UpdateGreenMultiplicative(nullptr);
    EXPECT_EQ(t.GetFunction(FX_ColorTransform::kRed, true), redAdd);

    // One call keys all eight functions, four channels in both the multiplicative and the additive
    // set. The loop also dereferences the green multiplicative function, so the null passed above
    // must not have replaced it.
    t.AddKeyFrame(7);
    for (bool additive : {false, true})
        for (int c = 0; c < 4; ++c)
            EXPECT_GE(t.GetFunction(FX_ColorTransform::Channel(c), additive)->KeyAt(7), 0);
    // The new key sits between the old ones and takes the value the line already had there: 100 *
    // 7 / 19, about 36.84. Adding a key therefore leaves the curve's shape unchanged.
    EXPECT_NEAR(redAdd->keys[1].second, 700.0 / 19.0, 1e-9);
    t.RemoveKeyFrame(7);
    EXPECT_FALSE(t.IsKeyFrame(7));
    EXPECT_LT(redAdd->KeyAt(7), 0);
}

TEST_F(EffectTest, SetAllFunctionDurationKeysTheOldLastFrame)
{
    FX_ColorTransform t;
    // Switched off on one function to show that changing the duration switches it on again.
    t.GetFunction(FX_ColorTransform::kBlue, false)->neverConstant = false;
    // Growing from 20 to 40 frames puts a key on the old last frame, 19, and one on the new last
    // frame, 39. The key at 19 pins the old end value where it was.
    t.SetAllFunctionDuration(40);
    for (bool additive : {false, true})
        for (int c = 0; c < 4; ++c) {
            CFunctionBase* f = t.GetFunction(FX_ColorTransform::Channel(c), additive);
            EXPECT_EQ(f->duration, 40);
            EXPECT_GE(f->KeyAt(19), 0);
            EXPECT_GE(f->KeyAt(39), 0);
            EXPECT_TRUE(f->neverConstant);
        }
    EXPECT_EQ(t.Range(), 40);
    // Shorter: no function gains points, no key is added.
    t.SetAllFunctionDuration(10);
    EXPECT_LT(t.GetFunction(FX_ColorTransform::kRed, false)->KeyAt(9), 0);
}

TEST_F(EffectTest, ColourTransformRecord)
{
    FX_ColorTransform t;
    t.SetFlatten(true);
    // The second key's 0.25 differs from the default multiplier of 1, so the check after loading
    // proves that the stored keys were read.
    t.UpdateAlphaMultiplicative(new CFunctionBase({{0, 0.5}, {19, 0.25}}, 20));
    auto back = RoundTrip<FX_ColorTransform>(64, t);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetFlatten());
    EXPECT_EQ(back->GetFunction(FX_ColorTransform::kAlpha, false)->keys[1].second, 0.25);
    EXPECT_TRUE(back->GetFunction(FX_ColorTransform::kAlpha, false)->neverConstant);

    // Version 53 and older: no flatten byte.
    auto old = RoundTrip<FX_ColorTransform>(53, t);
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->GetFlatten());

    // A tagged object that is not a linear function leaves the function as it was.
    FakeSplineFunction spline;
    // Builds the record by hand with the spline in the first slot, red multiplicative. The loop
    // fills the other seven in stored order: i = 1 to 3 are the remaining multiplicative channels
    // and 4 to 7 the additive ones, so i = 5 is channel 1, additive. The flatten byte comes last.
    const Bytes foreign = Write(64, [&](CPersistentStore& s) {
        s.StoreObject(&spline);
        for (int i = 1; i < 8; ++i)
            s.StoreObject(t.GetFunction(FX_ColorTransform::Channel(i % 4), i >= 4));
        s << true;
    });
    FX_ColorTransform target;
    CFunctionBase* redMult = target.GetFunction(FX_ColorTransform::kRed, false);
    EXPECT_EQ(Read(64, foreign, [&](CPersistentStore& s) { target.Load(s); }), 0u);
    EXPECT_EQ(target.GetFunction(FX_ColorTransform::kRed, false), redMult);
}

TEST_F(EffectTest, DropShadowColourAndMatrix)
{
    FX_DropShadow shadow;
    float mult[4], add[4];
    shadow.GetColorTransform(mult, add, 3);
    EXPECT_EQ(add[0], 0.0f);
    // Alpha is the opacity times 255, so the default of 127.5 means half opacity. The zero
    // multipliers drop the source colour, leaving just the shadow's own.
    EXPECT_EQ(add[3], 127.5f);
    for (float m : mult)
        EXPECT_EQ(m, 0.0f);
    const VS_Matrix& m = shadow.GetMatrix();
    // By default the second axis is (1, 1), which slants the shadow: one unit up also moves it one
    // unit along x.
    const float sheared[16] = {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(m, VS_Matrix(sheared));

    // Red is in the lowest byte of the colour: 0x10 is 16, then green 0x20 is 32 and blue 0x30 is
    // 48.
    shadow.m_color = 0x00302010;
    shadow.m_opacity = 1.0f;
    shadow.m_origin[0] = 4;
    shadow.m_origin[1] = -2;
    shadow.m_xAxis[1] = 0.5;
    shadow.GetColorTransform(mult, add, 0);
    EXPECT_EQ(add[0], 16.0f);
    EXPECT_EQ(add[1], 32.0f);
    EXPECT_EQ(add[2], 48.0f);
    EXPECT_EQ(add[3], 255.0f);
    // The x axis (1, 0.5) plus the origin (4, -2) gives (5, -1.5). The matrix follows direct
    // changes to the public members, with no separate update call.
    const VS_Vector p = shadow.GetMatrix().TransformVector(VS_Vector(1, 0, 0));
    EXPECT_EQ(p, VS_Vector(5, -1.5f, 0));

    const Bytes bytes = Record(64, shadow);
    // After two leading bytes come the x axis, the y axis and the origin as doubles, then the
    // opacity as a float and the colour as a 32-bit integer.
    EXPECT_EQ(bytes, Cat({{1, 0}, Double(1), Double(0.5), Double(1), Double(1), Double(4), Double(-2), Float(1.0f),
                          Int32(0x00302010)}));
    auto back = RoundTrip<FX_DropShadow>(64, shadow);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMatrix(), shadow.GetMatrix());
}

TEST_F(EffectTest, FactoryAndEffectTable)
{
    FX_Factory* factory = FX_Factory::GetInstance();
    EXPECT_EQ(factory, FX_Factory::GetInstance());
    // 5 is the drop shadow's effect type but not a kind the factory accepts. Kinds and types are
    // separate numberings, as the rows below show: kind 8 builds type 5.
    for (int bad : {0, 5, 9, -1})
        EXPECT_EQ(factory->BuildEffect(bad), nullptr);
    struct Row {
        int kind, type;
        const char* name;
        bool composite, dynamic, clonable;
        size_t params;
    };
    const Row rows[] = {{6, 0, "Colour Transform", false, true, true, 0},
                        {7, 2, "Clipping", true, false, false, 1},
                        {8, 5, "Drop Shadow", false, false, true, 0}};
    for (const Row& r : rows) {
        std::unique_ptr<FX_Base> effect(factory->BuildEffect(r.kind));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetEffectType(), r.type);
        EXPECT_EQ(effect->GetEffectName().utf8(), r.name);
        EXPECT_EQ(effect->IsComposite(), r.composite);
        EXPECT_EQ(effect->IsEffectDynamic(), r.dynamic);
        EXPECT_EQ(effect->IsClonable(), r.clonable);
        EXPECT_EQ(effect->GetParamList().size(), r.params);
    }
    EXPECT_EQ(FX_ClipEffect::GetStaticEffectName(), "Clipping");
    EXPECT_EQ(FX_ClipEffect().GetParamList().front(), "Mask");
}

TEST_F(EffectTest, EffectElementRangeAndFrameMapping)
{
    // The element takes ownership of the effect, and its common part gets the same number as the
    // element id, here 4.
    std::unique_ptr<AS_EffectLevel> e(
        AS_EffectLevel::BuildLevel(UT_String("Glow"), DopeSheetLevelId(4), new FX_ColorTransform));
    EXPECT_EQ(e->GetCommonLevelId(), AS_CommonLevelId(4));
    EXPECT_EQ(e->GetLevelType(), AS_DopeSheetLevelType::kEffect);
    EXPECT_EQ(e->GetFunctionDuration(), 20);
    EXPECT_EQ(e->Range(), 20);
    e->SetStartFrame(100);
    // A range longer than the 20-frame function is kept as an extended range, and the function
    // repeats inside it. With start 100 the last frame is 100 + 50 - 1 = 149. Frame 145 is 45
    // frames in, and 45 mod 20 is 5.
    e->SetRange(50);
    EXPECT_EQ(e->Range(), 50);
    EXPECT_EQ(e->FirstFrame(), 100);
    EXPECT_EQ(e->LastFrame(), 149);
    EXPECT_EQ(e->GetEffectiveFrameNumber(145), 5);
    EXPECT_EQ(e->GetEffectiveFrameNumber(107), 7);
    EXPECT_EQ(e->GetEffectiveFrameNumber(500), 9); // controlled to 49, 49 mod 20
    e->SetRange(10); // below the duration: the extended range stays
    EXPECT_EQ(e->GetExtendedRange(), 50);
    e->SetRange(20); // equal: cleared
    EXPECT_EQ(e->GetExtendedRange(), 0);
    // This frame is counted from the element's start, not from the start of the document. The
    // range is 20 again, so 30 is held at 19.
    EXPECT_EQ(e->GetControlledFrameNumber(30), 19);
    EXPECT_EQ(e->GetDecoratedLevelName(), "Colour Transform-Glow");
    EXPECT_TRUE(e->IsKeyFrame(19));

    // A static effect covers no frames.
    std::unique_ptr<AS_EffectLevel> shadow(
        AS_EffectLevel::BuildLevel(UT_String("S"), DopeSheetLevelId(5), new FX_DropShadow));
    shadow->SetStartFrame(3);
    shadow->SetRange(40);
    EXPECT_EQ(shadow->GetFunctionDuration(), 0);
    EXPECT_EQ(shadow->Range(), 0);
    // With no frames, the last frame is the start frame itself, not the one before it as start +
    // range - 1 would give.
    EXPECT_EQ(shadow->LastFrame(), 3);
}

TEST_F(EffectTest, ParentsClonesAndParameters)
{
    std::unique_ptr<AS_EffectLevel> shadow(
        AS_EffectLevel::BuildLevel(UT_String("S"), DopeSheetLevelId(1), new FX_DropShadow));
    std::unique_ptr<AS_EffectLevel> colour(
        AS_EffectLevel::BuildLevel(UT_String("C"), DopeSheetLevelId(2), new FX_ColorTransform));
    std::unique_ptr<AS_EffectLevel> clip(
        AS_EffectLevel::BuildLevel(UT_String("K"), DopeSheetLevelId(3), new FX_ClipEffect));
    // Of the three effects, the drop shadow alone can be a selected parent. The clip effect alone
    // has parameters, and it is also the one that cannot be cloned.
    EXPECT_TRUE(shadow->CanBeSelectedParent());
    EXPECT_FALSE(colour->CanBeSelectedParent());
    EXPECT_FALSE(clip->CanBeSelectedParent());
    EXPECT_TRUE(clip->HasParameters());
    EXPECT_FALSE(shadow->HasParameters());
    EXPECT_FALSE(clip->IsClonable());
    EXPECT_TRUE(colour->IsClonable());

    colour->SetStartFrame(8);
    colour->SetRange(30);
    colour->SetAnnotation(UT_String("n"));
    // A clone shares the common part, so both elements use the same effect object. The annotation
    // is copied, while start frame and extended range begin at 0 again. The suffix (1) tells its
    // displayed name from the original's.
    std::unique_ptr<AS_ClonableLevel> clone(colour->Clone(DopeSheetLevelId(9), false));
    auto* c = dynamic_cast<AS_EffectLevel*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCommon(), colour->GetCommon());
    EXPECT_EQ(c->GetStartFrame(), 0);
    EXPECT_EQ(c->GetExtendedRange(), 0);
    EXPECT_EQ(c->GetAnnotation(), "n");
    EXPECT_EQ(c->GetDecoratedLevelName(), "Colour Transform-C(1)");
}

TEST_F(EffectTest, EffectElementRecordsAndWrongClasses)
{
    std::unique_ptr<AS_EffectLevel> e(
        AS_EffectLevel::BuildLevel(UT_String("Glow"), DopeSheetLevelId(4), new FX_DropShadow));
    e->SetStartFrame(12);
    auto back = RoundTrip<AS_EffectLevel>(64, *e);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetStartFrame(), 12);
    EXPECT_EQ(back->GetLevelName(), "Glow");
    ASSERT_NE(back->GetEffect(), nullptr);
    EXPECT_EQ(back->GetEffect()->GetEffectType(), 5);

    // A common part of another class: refused.
    FakeElementCommon other;
    // Writes the element's own part as usual but puts a common part of a foreign class behind it,
    // followed by two integers. Load must notice the class and throw rather than treat the object
    // as an effect's common part.
    const Bytes wrongCommon = Write(64, [&](CPersistentStore& s) {
        e->AS_ClonableLevel::StoreWithoutCommon(s);
        s.StoreRegisteredObj(&other);
        s << int32_t(0) << int32_t(0);
    });
    AS_EffectLevel target;
    EXPECT_THROW(Read(64, wrongCommon, [&](CPersistentStore& s) { target.Load(s); }), DB_Exception);

    // Something else where the effect is expected: refused, the effect kept.
    AS_CommonEffect common(UT_String("x"), AS_CommonLevelId(1), new FX_ClipEffect);
    FX_Base* kept = common.GetEffect();
    DD_DragOffset notAnEffect;
    // The record is valid up to the effect: the common level, then a 30, then an object that is no
    // effect.
    const Bytes wrongEffect = Write(64, [&](CPersistentStore& s) {
        common.AS_CommonLevel::Store(s);
        s << int32_t(30);
        s.StoreObject(&notAnEffect);
    });
    EXPECT_THROW(Read(64, wrongEffect, [&](CPersistentStore& s) { common.Load(s); }), DB_Exception);
    EXPECT_EQ(common.GetEffect(), kept);
    // The 30 read before the bad object must not stick. After the exception, both the effect
    // pointer and the duration are what they were before Load.
    EXPECT_EQ(common.GetEffectDuration(), 20);
}

TEST_F(EffectTest, EffectElementSequencesAndProperties)
{
    std::unique_ptr<AS_EffectLevel> e(
        AS_EffectLevel::BuildLevel(UT_String("Glow"), DopeSheetLevelId(4), new FX_ColorTransform));
    e->SetStartFrame(12);
    e->SetRange(33);
    DB_RegisterObjList shared;
    // The same request gives no sequence under this drag mode, but an offset under the default one
    // below.
    EXPECT_EQ(e->CreateSequence(10, 20, shared, DD_DragMode(true), -1, nullptr), nullptr);
    std::unique_ptr<CPersistentObjBase> seq(e->CreateSequence(10, 20, shared, DD_DragMode(), -1, nullptr));
    auto* offset = dynamic_cast<DD_DragOffset*>(seq.get());
    ASSERT_NE(offset, nullptr);
    // The offset is the element's start minus the first dragged frame: 12 - 10 = 2. It can be
    // negative when the drag begins after the start.
    EXPECT_EQ(offset->GetStartOffset(), 2);

    std::set<UT_String> warnings;
    AS_SPCompositionOrder order;
    // The effect element never touches the shared cells bank: any storage
    // stands in for it here.
    alignas(std::max_align_t) unsigned char bankStorage[256] = {};
    auto& bank = *reinterpret_cast<DD_SharedCellsBankList*>(bankStorage);
    // Fixes the arguments that do not matter here, so each call varies just the target frame and
    // the dropped data.
    auto drop = [&](long frame, CPersistentObjBase& data) {
        return e->DropSequence(frame, 1, data, DD_DropMode(), bank, shared, false, -1, order, nullptr, nullptr,
                               warnings);
    };
    EXPECT_TRUE(drop(30, *offset));
    // Drop frame plus offset: 30 + 2 = 32.
    EXPECT_EQ(e->GetStartFrame(), 32);
    DD_DragOffset back(-50);
    EXPECT_TRUE(drop(30, back));
    // 30 - 50 would be -20, and the start frame is held at 0.
    EXPECT_EQ(e->GetStartFrame(), 0);
    DD_DragFrame notAnOffset;
    EXPECT_TRUE(drop(3, notAnOffset)); // the current start frame is the offset
    EXPECT_EQ(e->GetStartFrame(), 3);

    std::unique_ptr<DD_DragDataStore> box(e->CreateLevelProperties());
    std::unique_ptr<AS_EffectLevel> target(
        AS_EffectLevel::BuildLevel(UT_String("Other"), DopeSheetLevelId(8), new FX_DropShadow));
    target->SetAnnotation(UT_String("keep"));
    // The box is read from its beginning. The id, name and common id come first and must be taken
    // out by the caller, because DropProperties continues from the current position.
    box->GetStore()->Rewind();
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId commonId;
    *box->GetStore() >> id >> name >> commonId;
    EXPECT_EQ(name, "Glow");
    target->DropProperties(box.get(), true);
    EXPECT_EQ(target->GetAnnotation(), "keep"); // the element part is dropped with its flag false
    EXPECT_EQ(target->GetStartFrame(), 3);
    // The extended range travels with the properties, and so does the effect: the target began
    // with a drop shadow, type 5, and ends with the colour transform, type 0.
    EXPECT_EQ(target->GetExtendedRange(), 33);
    ASSERT_NE(target->GetEffect(), nullptr);
    EXPECT_EQ(target->GetEffect()->GetEffectType(), 0);
    // Nothing may be left over. This catches a field that is written by CreateLevelProperties but
    // not read by DropProperties.
    EXPECT_EQ(box->GetStore()->GetStream()->Remaining(), 0u);
}

TEST(ParamGroup, NameRangeCloneAndRecords)
{
    std::unique_ptr<AS_ParamGroupLevel> g(AS_ParamGroupLevel::BuildLevel(UT_String("Rig"), DopeSheetLevelId(6)));
    EXPECT_EQ(g->GetCommonLevelId(), AS_CommonLevelId(6));
    EXPECT_EQ(g->GetLevelType(), AS_DopeSheetLevelType::kParamGroup);
    // Renaming has no effect on a group; the name given to BuildLevel stays.
    g->SetLevelName(UT_String("Other"));
    EXPECT_EQ(g->GetLevelName(), "Rig");
    EXPECT_EQ(g->GetDecoratedLevelName(), "Rig");
    EXPECT_EQ(g->Range(), 0);
    EXPECT_EQ(g->FirstFrame(), 0);
    // An empty range gives 0 for both first and last frame, since the group starts at 0.
    EXPECT_EQ(g->LastFrame(), 0);
    EXPECT_TRUE(g->GetExtension().empty());
    EXPECT_TRUE(g->GetSubDir().empty());
    EXPECT_EQ(g->Clone(DopeSheetLevelId(7), false), nullptr);
    EXPECT_FALSE(g->IsClonable());
    DB_RegisterObjList shared;
    EXPECT_EQ(g->CreateSequence(0, 5, shared, DD_DragMode(), -1, nullptr), nullptr);

    // The record is exactly the clonable element's.
    const Bytes bytes = Write(64, [&](CPersistentStore& s) { s.StoreObject(g.get()); });
    // The qualified call skips the virtual override and writes just the base class part.
    // StoreObject puts a two-byte class tag in front, so the comparison starts at the third byte.
    const Bytes plain = Write(64, [&](CPersistentStore& s) { g->AS_ClonableLevel::Store(s); });
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.end()), plain);
    auto back = RoundTrip<AS_ParamGroupLevel>(64, *g);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLevelName(), "Rig");

    std::unique_ptr<DD_DragDataStore> box(g->CreateLevelProperties());
    std::unique_ptr<AS_ParamGroupLevel> target(AS_ParamGroupLevel::BuildLevel(UT_String("T"), DopeSheetLevelId(9)));
    box->GetStore()->Rewind();
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId commonId;
    *box->GetStore() >> id >> name >> commonId;
    // The data is read to the end, but the target keeps its own name, T, rather than taking over
    // Rig.
    target->DropProperties(box.get(), true);
    EXPECT_EQ(target->GetLevelName(), "T");
    EXPECT_EQ(box->GetStore()->GetStream()->Remaining(), 0u);
}

TEST(ParamGroup, StoredClassesRegistered)
{
    const std::pair<unsigned short, const char*> ids[] = {
        {18, "AS_EffectLevel"}, {19, "AS_CommonEffect"}, {20, "AS_ParamGroupLevel"},
        {21, "AS_CommonParamGroupLevel"}, {500, "FX_ColorTransform"}, {501, "FX_ClipEffect"}, {502, "FX_DropShadow"}};
    for (const auto& [id, name] : ids) {
        // Reset for each row, so a failed lookup cannot pass with the id found for the row before.
        unsigned short found = 0;
        EXPECT_TRUE(CTypeInfoRepository::FindTypeIdByName(name, found)) << name;
        EXPECT_EQ(found, id);
    }
}
