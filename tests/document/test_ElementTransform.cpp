// Transformable elements: element peg, pivots, matrix, record and property
// block.

#include "DragTestSupport.h"
#include "MotionFakes.h"

#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "document/elements/AS_PegMatrix.h"
#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragObject.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dd_test;

namespace {

// The bytes come straight from memory through memcpy, so the blocks built with this helper use the
// host's byte order and need a four-byte float.
Bytes Float(float f)
{
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

// Works as Float does, for an eight-byte double.
Bytes Double(double d)
{
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}

// The fakes are fixture members, so they exist before the test body builds its first element and
// are still there when the elements local to that body are destroyed.
class ElementTest : public ::testing::Test {
protected:
    // An element whose scale functions hold 1.
    std::unique_ptr<FakeElement> Make(int id)
    {
        // The common part gets the same number as the element, so elements made with different ids
        // do not share a common part.
        auto e = std::make_unique<FakeElement>(new FakeElementCommon(AS_CommonLevelId(id)), id);
        // A single key of value 1 makes the function a neutral factor, which leaves the static
        // scale to decide the result. A test can change the factor later through keys[0].second.
        e->Peg().scaleNS = std::make_unique<CFunctionBase>(std::vector<std::pair<double, double>>{{0, 1}}, 1);
        e->Peg().scaleEW = std::make_unique<CFunctionBase>(std::vector<std::pair<double, double>>{{0, 1}}, 1);
        return e;
    }

    FakeMotion motion;
    FakePegFactory factory;
};

} // namespace

// The setters and getters of the element work on its peg, so the test writes through the element
// and reads the result from the peg, then checks what a clone and a missing factory do.
TEST_F(ElementTest, EveryElementOwnsItsOwnPeg)
{
    FakeElement a(new FakeElementCommon, 7);
    ASSERT_NE(a.GetCommonPegLevel(), nullptr);
    EXPECT_EQ(a.GetCommonPegLevel()->GetLevelName(), "Animated Element Peg");
    EXPECT_EQ(a.GetCommonPegLevel()->GetId(), AS_CommonLevelId(7));
    // An element made without an id passes -1 on to its peg.
    FakeElement b;
    EXPECT_EQ(b.GetCommonPegLevel()->GetId(), AS_CommonLevelId(-1));

    a.SetElementRotationAngle(30);
    a.SetElementScaleEW(2);
    a.SetElementProportionalScaling(true);
    a.SetElementOffsetEW(4);
    EXPECT_EQ(a.Peg().staticRotation, 30);
    EXPECT_EQ(a.Peg().staticScaleEW, 2);
    EXPECT_TRUE(a.Peg().proportional);
    EXPECT_EQ(a.GetOffsetEW(), 4);

    // A clone's peg is a copy, never shared.
    FakeElement c(new FakeElementCommon, 8, a.GetCommonPegLevel());
    EXPECT_NE(c.GetCommonPegLevel(), a.GetCommonPegLevel());
    EXPECT_EQ(c.Peg().staticRotation, 30);
    EXPECT_EQ(c.GetCommonPegLevel()->GetId(), AS_CommonLevelId(8));
    // The original changes after the clone was made. If the two shared one peg, the clone would
    // now read 45 instead of 30.
    a.SetElementRotationAngle(45);
    EXPECT_EQ(c.Peg().staticRotation, 30);

    // Without any common peg part class the element cannot be made.
    AS_CommonPegLevelBase::Factory previous = AS_CommonPegLevelBase::SetFactory(nullptr);
    EXPECT_THROW(FakeElement(new FakeElementCommon, 9), DB_Exception);
    // SetFactory returned the factory it replaced, and that one has to go back, because the
    // setting is static and later elements could not be made without it. EXPECT_THROW does not
    // leave the function on a failure, so this line is still reached.
    AS_CommonPegLevelBase::SetFactory(previous);
}

// Fixes the byte layout of the block by comparing it with one put together by hand, then loads the
// same bytes into a second element.
TEST_F(ElementTest, PropertyBlockBytesOfANewElement)
{
    auto e = Make(1);
    e->SetRotationPivot(VS_Vector(1, 2, 3));
    e->SetScalingPivot(VS_Vector(4, 5, 6));
    e->SetPegGhostPosition(VS_Vector(7, 8, 9));
    // The peg part is taken from its own writer, so this test fixes where the peg block stands and
    // not what is in it.
    const Bytes pegBlock = Write(64, [&](CPersistentStore& s) { e->PegPropertyStore(s); });
    // The part before the peg block is 81 bytes: 12 for the zero offsets, 36 for the two pivots
    // and the ghost position, 4 zero bytes, 24 for rotation and the NS and EW scales, 4 for the
    // element type and 1 for the proportional flag.
    const Bytes expected = Cat({Bytes(12, 0), Float(1), Float(2), Float(3), Float(4), Float(5), Float(6), Float(7),
                                Float(8), Float(9), Bytes(4, 0), Double(0.0), Double(1.0), Double(1.0), Int32(0),
                                {0}, pegBlock});
    EXPECT_EQ(Write(64, [&](CPersistentStore& s) { e->PropertyStore(s); }), expected);
    // Version 53 and older have no peg block.
    EXPECT_EQ(Write(53, [&](CPersistentStore& s) { e->PropertyStore(s); }),
              Bytes(expected.begin(), expected.end() - static_cast<long>(pegBlock.size())));

    auto back = Make(2);
    EXPECT_EQ(Read(64, expected, [&](CPersistentStore& s) { back->PropertyLoad(s, false, true); }), 0u);
    EXPECT_EQ(back->GetRotationPivot(), VS_Vector(1, 2, 3));
    EXPECT_EQ(back->GetScalingPivot(), VS_Vector(4, 5, 6));
    EXPECT_EQ(back->GetPegGhostPosition(), VS_Vector(7, 8, 9));
    EXPECT_EQ(back->Peg().staticScaleEW, 1.0); // neutral legacy values change nothing
}

// Old records kept offset, rotation and scale in the element. Loading combines them with what the
// peg already holds: offsets and rotation are added, scales are multiplied.
TEST_F(ElementTest, LegacyValuesFoldIntoThePegPart)
{
    auto e = Make(1);
    e->SetOffsetEW(1);
    e->Peg().staticScaleEW = 1.5;
    e->Peg().staticRotation = 5;
    // The 36 zero bytes fill the pivots and the ghost position. The 99 sits in the slot that the
    // writer fills with zero, and no check below depends on it. Then come rotation 20, NS scale 1,
    // EW scale 2, element type 3 and the proportional flag.
    const Bytes block = Cat({Float(10), Float(0), Float(-2), Bytes(36, 0), Int32(99), Double(20.0), Double(1.0),
                             Double(2.0), Int32(3), {1}});
    // At version 53: no peg block; the legacy proportional flag is the element's.
    EXPECT_EQ(Read(53, block, [&](CPersistentStore& s) { e->PropertyLoad(s, false, true); }), 0u);
    // The peg's 1 plus the 10 of the record.
    EXPECT_EQ(e->GetOffsetEW(), 11);
    EXPECT_EQ(e->GetOffsetFB(), -2);
    // The peg's 1.5 times the 2.0 of the record; a plain overwrite would give 2.0.
    EXPECT_EQ(e->Peg().staticScaleEW, 3.0);
    EXPECT_EQ(e->Peg().staticScaleNS, 1.0);
    // 5 from the peg plus 20 from the record.
    EXPECT_EQ(e->Peg().staticRotation, 25);
    EXPECT_EQ(e->GetElementType(), 3);
    EXPECT_TRUE(e->Peg().proportional);
}

TEST_F(ElementTest, RecordWithTheElementPeg)
{
    auto e = Make(5);
    e->Peg().staticRotation = 33;
    e->SetAnnotation(UT_String("note"));
    const Bytes bytes = Write(64, [&](CPersistentStore& s) { s.StoreObject(e.get()); });
    // The loader hands back a bare pointer, which the unique_ptr takes over at once; the
    // dynamic_cast below just borrows it. The version is passed along because it decides whether a
    // peg is expected in the bytes.
    std::unique_ptr<CPersistentObjBase> back(DD_LoadPayloadObject(bytes.data(), bytes.size(), 64));
    auto* read = dynamic_cast<FakeElement*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Peg().staticRotation, 33);
    EXPECT_EQ(read->GetAnnotation(), "note");

    // Version 53 has no element peg: the default one stays.
    const Bytes old = Write(53, [&](CPersistentStore& s) { s.StoreObject(e.get()); });
    EXPECT_LT(old.size(), bytes.size());
    std::unique_ptr<CPersistentObjBase> oldBack(DD_LoadPayloadObject(old.data(), old.size(), 53));
    auto* oldRead = dynamic_cast<FakeElement*>(oldBack.get());
    ASSERT_NE(oldRead, nullptr);
    EXPECT_EQ(oldRead->GetCommonPegLevel()->GetLevelName(), "Animated Element Peg");
    // The 33 degrees lived in the peg, so they are lost at this version and the new element keeps
    // the rotation of its default peg.
    EXPECT_EQ(oldRead->Peg().staticRotation, 0);
}

// Builds four records with a valid clonable part followed by something that is not a peg the
// element may own, and checks that a failed load leaves the target's peg in place.
TEST_F(ElementTest, WrongClassWhereThePegIsExpectedRaisesAndKeepsTheDefault)
{
    auto e = Make(5);
    DD_DragOffset notAPeg(3);
    FakeElementCommon notAPegEither;
    const Bytes withOffset = Write(64, [&](CPersistentStore& s) {
        // The qualified call writes the base part without the peg, so the next object written
        // lands in the slot where the peg is expected.
        e->AS_ClonableLevel::Store(s);
        s.StoreRegisteredObj(&notAPeg);
    });
    const Bytes withCommon = Write(64, [&](CPersistentStore& s) {
        e->AS_ClonableLevel::Store(s);
        s.StoreRegisteredObj(&notAPegEither);
    });
    const Bytes withNull = Write(64, [&](CPersistentStore& s) {
        e->AS_ClonableLevel::Store(s);
        // A null reference written by hand: marker 0 followed by index 0.
        s << short(0) << uint32_t(0);
    });
    // The element's own common part again, by reference: owned elsewhere.
    const Bytes withReference = Write(64, [&](CPersistentStore& s) {
        e->AS_ClonableLevel::Store(s);
        // Store has already written the common part to this stream, so registering it again
        // produces a back reference instead of a second copy.
        s.StoreRegisteredObj(e->GetCommon());
    });
    for (const Bytes* bytes : {&withOffset, &withCommon, &withNull, &withReference}) {
        FakeElement target;
        // The address is kept so that the check after the exception can tell the original default
        // peg from a replacement. Reading its name afterwards also needs the peg to be still
        // alive.
        AS_CommonPegLevelBase* before = target.GetCommonPegLevel();
        EXPECT_THROW(Read(64, *bytes, [&](CPersistentStore& s) { target.Load(s); }), DB_Exception);
        EXPECT_EQ(target.GetCommonPegLevel(), before);
        EXPECT_EQ(target.GetCommonPegLevel()->GetLevelName(), "Animated Element Peg");
    }
}

TEST_F(ElementTest, AnotherElementsPegIsNoCommonPart)
{
    // A scene record whose second element names the first element's peg
    // (owned by that element alone) as its common part: refused, so the
    // peg is freed once when the elements go. The same record in a project
    // file and in a single stream (clipboard, payloads).
    auto a = Make(1);
    auto b = Make(2);
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single);
        DB_MemFile file;
        {
            // The writing store lives in its own scope, so it is gone before the file is reset and
            // read through a second store with the same mode and version.
            CPersistentStore s(&file, single);
            s.SetFileVersion(64);
            // The number of elements that follow in the scene record.
            s << 2;
            ASSERT_TRUE(s.StoreObject(a.get()));
            // MarkInstance takes the place of StoreObject here, so that the body of the second
            // element can be written piece by piece with a foreign common part.
            ASSERT_TRUE(CTypeInfoRepository::MarkInstance(s, b.get()));
            // Leaves the common part out, which makes the next registered object take its slot.
            b->AS_ClonableLevel::StoreWithoutCommon(s);
            s.StoreRegisteredObj(a->GetCommonPegLevel()); // a reference: a's peg was stored above
            // The second element's own peg follows in its proper place, so the wrong common part
            // is what the load has to refuse.
            s.StoreRegisteredObj(b->GetCommonPegLevel());
        }
        file.Reset();
        CPersistentStore s(&file, single);
        s.SetFileVersion(64);
        CDopeSheetObj scene;
        EXPECT_THROW(scene.Load(s), DB_Exception);
    }

    // The same reference to a common part that a clone read before shares
    // is fine: both elements hold it.
    auto c = std::make_unique<FakeElement>(a->GetCommon(), 3);
    // Both elements go into one stream, so the second record refers to the common part written
    // with the first.
    const Bytes clones = Write(64, [&](CPersistentStore& s) {
        ASSERT_TRUE(s.StoreObject(a.get()));
        ASSERT_TRUE(s.StoreObject(c.get()));
    });
    Read(64, clones, [&](CPersistentStore& s) {
        // The first element must be loaded before the second, whose common part is a reference to
        // an object read here.
        std::unique_ptr<CPersistentObjBase> first(s.LoadDynamic());
        std::unique_ptr<CPersistentObjBase> second(s.LoadDynamic());
        auto* x = dynamic_cast<FakeElement*>(first.get());
        auto* y = dynamic_cast<FakeElement*>(second.get());
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->GetCommon(), y->GetCommon());
        // One reference for the first element and one for the second, with none left over from
        // loading.
        EXPECT_EQ(x->GetCommon()->GetRefCount(), 2);
        EXPECT_NE(x->GetCommonPegLevel(), y->GetCommonPegLevel());
    });
}

TEST_F(ElementTest, MatrixAboutThePivots)
{
    auto e = Make(1);
    e->Peg().duration = 1;
    e->Peg().path = std::make_unique<C3DFunction>(std::vector<std::pair<double, VS_Vector>>{{0, VS_Vector(5, 0, 0)}});
    // The path gives 5 at frame 0 and this offset adds 1, which is the move by 6 used in the
    // checks below.
    e->SetOffsetEW(1);
    e->SetElementRotationAngle(90);
    e->SetRotationPivot(VS_Vector(1, 0, 0));
    VS_Matrix m;
    e->GetMatrix(m, 0);
    // (2, 0) turns a quarter about (1, 0) to (1, -1), then moves by (6, 0).
    const VS_Vector p = m.TransformVector(VS_Vector(2, 0, 0));
    EXPECT_NEAR(p.x, 7.0f, 1e-5);
    EXPECT_NEAR(p.y, -1.0f, 1e-5);

    // Scaling about the scaling pivot.
    e->SetElementRotationAngle(0);
    e->SetElementScaleEW(2);
    e->SetScalingPivot(VS_Vector(1, 0, 0));
    e->GetMatrix(m, 0);
    const VS_Vector q = m.TransformVector(VS_Vector(2, 0, 0));
    // The point lies 1 to the right of the pivot at 1, so a scale of 2 puts it at 1 + 2 = 3, and
    // the unchanged move adds 6.
    EXPECT_NEAR(q.x, 3.0f + 6.0f, 1e-5);

    // A zero scale in both directions still inverts (0.001 is used).
    e->Peg().scaleNS->keys[0].second = 0;
    e->Peg().scaleEW->keys[0].second = 0;
    e->GetMatrix(m, 0);
    VS_Matrix inverse;
    EXPECT_TRUE(inverse.MatrixInverse(m));
    // The product 2 x 0 is what gets replaced by 0.001. Replacing the function value before
    // multiplying would give 0.002.
    EXPECT_NEAR(m[0], 0.001f, 1e-9); // static 2 x function 0
}

TEST_F(ElementTest, TranslationRotationMatrixAndItsInverse)
{
    auto e = Make(1);
    e->SetOffsetNS(3);
    e->SetElementRotationAngle(30);
    e->SetElementScaleEW(5); // not part of this matrix
    e->SetRotationPivot(VS_Vector(2, 1, 0));
    VS_Matrix m, inv;
    e->GetTranslationRotationMatrix(m, 0);
    e->GetInvTranslationRotationMatrix(inv, 0);
    const VS_Matrix product = m * inv;
    // In a 4 x 4 matrix the indices 0, 5, 10 and 15 form the diagonal, so i % 5 == 0 selects the
    // ones of the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5) << i;
    // The rotation pivot does not move under the rotation, so just the NS offset of 3 acts on it
    // and (2, 1) becomes (2, 4).
    const VS_Vector pivot = m.TransformVector(VS_Vector(2, 1, 0));
    EXPECT_NEAR(pivot.x, 2.0f, 1e-5);
    EXPECT_NEAR(pivot.y, 4.0f, 1e-5);
}

TEST_F(ElementTest, CloneDataAndCloneCore)
{
    auto a = Make(1);
    auto b = Make(2);
    a->SetRotationPivot(VS_Vector(1, 1, 0));
    a->SetScalingPivot(VS_Vector(2, 2, 0));
    a->SetPegGhostPosition(VS_Vector(3, 3, 0));
    a->SetElementType(AS_BaseLevelElement::enElementType_t(4));
    // The target gets a ghost position different from the source's, so an unwanted copy by
    // CloneData would show.
    b->SetPegGhostPosition(VS_Vector(9, 9, 0));
    a->CloneData(b.get());
    EXPECT_EQ(b->GetRotationPivot(), VS_Vector(1, 1, 0));
    EXPECT_EQ(b->GetScalingPivot(), VS_Vector(2, 2, 0));
    EXPECT_EQ(b->GetElementType(), 4);
    EXPECT_EQ(b->GetPegGhostPosition(), VS_Vector(9, 9, 0));

    a->SetAnnotation(UT_String("a"));
    a->SetStartFrame(6);
    a->SetOffsetFB(2);
    // CloneCore carries the annotation, the start frame and the offset, which CloneData is not
    // asked to bring over here.
    a->CloneCore(b.get());
    EXPECT_EQ(b->GetAnnotation(), "a");
    EXPECT_EQ(b->GetStartFrame(), 6);
    EXPECT_EQ(b->GetOffsetFB(), 2);
}

TEST_F(ElementTest, DragPropertiesRoundTrip)
{
    auto a = Make(3);
    a->Peg().duration = 12;
    a->SetAnnotation(UT_String("cell"));
    a->SetRotationPivot(VS_Vector(4, 4, 0));
    a->SetStartFrame(5);
    DD_DragDataStore box;
    // The version is set before writing, since it decides the layout of the properties.
    box.GetStore()->SetFileVersion(64);
    a->CreateDragProperties(&box);

    auto b = Make(4);
    b->SetAnnotation(UT_String("keep"));
    // Writing left the store at its end. After the rewind, id, name and common id have to be read
    // first, because DropProperties continues right behind them.
    box.GetStore()->Rewind();
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId common;
    *box.GetStore() >> id >> name >> common;
    EXPECT_EQ(id, DopeSheetLevelId(3));
    b->DropProperties(&box, true);
    EXPECT_EQ(b->GetAnnotation(), "cell");
    EXPECT_EQ(b->Peg().duration, 12);
    EXPECT_EQ(b->GetRotationPivot(), VS_Vector(4, 4, 0));
    EXPECT_EQ(b->GetPegValues().alternateStartFrame, 5); // dropped start frames go aside
    // Nothing may remain: the reader has to consume exactly what CreateDragProperties wrote.
    EXPECT_EQ(box.GetStore()->GetStream()->Remaining(), 0u);
}

TEST(PegMatrix, StandardCompositionAndItsInverse)
{
    VS_Matrix m;
    // Neutral input must give the identity exactly, so it is compared without a tolerance.
    AS_ComposeStandardMatrix(m, VS_Vector(), 0, 0, VS_Vector(1, 1, 0), VS_Vector(), VS_Vector());
    EXPECT_EQ(m, VS_Matrix::CreateIdentity());
    AS_ComposeStandardMatrix(m, VS_Vector(), 90, 0, VS_Vector(1, 1, 0), VS_Vector(), VS_Vector());
    const VS_Vector turned = m.TransformVector(VS_Vector(1, 0, 0));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6);
    // A positive angle turns the x axis towards negative y, here (1, 0) to (0, -1).
    EXPECT_NEAR(turned.y, -1.0f, 1e-6);
    // 450 degrees is 90.
    VS_Matrix again;
    AS_ComposeStandardMatrix(again, VS_Vector(), 450, 0, VS_Vector(1, 1, 0), VS_Vector(), VS_Vector());
    // This is an exact comparison, so the extra full turn may not leave even a rounding
    // difference.
    EXPECT_EQ(again, m);

    struct Case {
        VS_Vector p;
        double r, k;
        VS_Vector s, a, b;
    };
    const Case cases[] = {
        {VS_Vector(3, -2, 1), 30, 10, VS_Vector(2, 3, 0), VS_Vector(1, 1, 0), VS_Vector(-1, 2, 0)},
        {VS_Vector(0, 0, 0), -75, 0, VS_Vector(0, 0, 0), VS_Vector(4, 0, 0), VS_Vector(0, 4, 0)},
        {VS_Vector(10, 10, 0), 180, -20, VS_Vector(0.5f, 0, 0), VS_Vector(), VS_Vector()},
    };
    // The second case has a scale of zero and still has to be invertible. The inverse of a tiny
    // replacement scale has large factors that magnify float rounding, and the tolerance of 2e-3
    // leaves room for that.
    for (const Case& c : cases) {
        VS_Matrix forward, inverse;
        AS_ComposeStandardMatrix(forward, c.p, c.r, c.k, c.s, c.a, c.b);
        AS_ComposeStandardMatrixInverse(inverse, c.p, c.r, c.k, c.s, c.a, c.b);
        const VS_Matrix product = forward * inverse;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, 2e-3) << c.r << " " << i;
    }
}
