/*
 * Checks how level elements work together with the common part that clones share. An element takes
 * a counted reference to its common part, which hands out clone numbers and holds the shared name,
 * while the annotation and the lock belong to the element. The storage tests write records at
 * several versions, some by hand, and read them back at the same version, because the version
 * decides which fields are present. The remaining tests cover the defaults of the base class, drag
 * properties, visitor dispatch and the deletion of cells.
 */
#include "DocumentTestSupport.h"

#include "core/store/CPersistentType.h"
#include "core/geometry/VS_Matrix.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/payloads/DD_DropMode.h"

#include <gtest/gtest.h>

#include <memory>

// These class numbers also appear as literals in the records written by hand further down, so a
// change here has to be made there as well.
VZ_PERSISTENT_TYPE(TestCommonLevel, 61101, "test.CommonLevel");
VZ_PERSISTENT_TYPE(TestLevel, 61102, "test.Level");

namespace {

TEST(Elements, CloneNumbersAndDecoratedNames)
{
    // There is no delete for this object: the elements hold counted references, and it has to live
    // as long as one of them does.
    auto* common = new TestCommonLevel(AS_CommonLevelId(3));
    common->SetLevelName(UT_String("Tree"));
    auto a = std::make_unique<TestLevel>(common, 1, 0);
    auto b = std::make_unique<TestLevel>(common, 2, 0);
    auto c = std::make_unique<TestLevel>(common, 3, 0);
    EXPECT_EQ(a->GetCloneNumber(), 0);
    EXPECT_EQ(b->GetCloneNumber(), 1);
    EXPECT_EQ(c->GetCloneNumber(), 2);
    EXPECT_EQ(a->GetDecoratedLevelName(), "Tree(0)");
    EXPECT_EQ(c->GetDecoratedLevelName(), "Tree(2)");
    EXPECT_EQ(common->GetRefCount(), 3);
    EXPECT_FALSE(a->IsLastClone());
    EXPECT_TRUE(a->IsCloneBrotherLevel(c.get()));

    // Renaming one clone renames them all.
    b->SetLevelName(UT_String("Oak"));
    EXPECT_EQ(a->GetLevelName(), "Oak");
    b->SetLevelName(UT_String("Tree"));

    // With its brothers gone the remaining element is the last clone, and its decorated name loses
    // the number.
    b.reset();
    c.reset();
    EXPECT_EQ(a->GetDecoratedLevelName(), "Tree");
    EXPECT_TRUE(a->IsLastClone());
    // Numbers are never reused.
    TestLevel d(common, 4, 0);
    // The count goes on from the highest number given out (0, 1, 2), although just one other clone
    // is alive at this point.
    EXPECT_EQ(d.GetCloneNumber(), 3);
    EXPECT_EQ(a->GetCommonLevelId(), AS_CommonLevelId(3));
}

TEST(Elements, NullCommonPartAndCloneBrother)
{
    TestLevel lone(nullptr, 5, 0);
    EXPECT_EQ(lone.GetCloneNumber(), 0);
    // Asked twice on purpose: without a common part there is no counter to advance, so the answer
    // stays 0.
    EXPECT_EQ(lone.GetNextCloneId(), 0);
    EXPECT_EQ(lone.GetNextCloneId(), 0);
    EXPECT_EQ(lone.GetCommonLevelId(), AS_CommonLevelId(-1));

    auto* common = new TestCommonLevel(AS_CommonLevelId(9));
    TestLevel owner(common, 6, 0);
    // The element has no common part yet, so it takes the owner's and the reference count rises
    // from 1 to 2.
    lone.SetCloneBrother(&owner);
    EXPECT_EQ(lone.GetCommon(), common);
    EXPECT_EQ(common->GetRefCount(), 2);
    // An element that has a common part keeps it.
    auto* other = new TestCommonLevel(AS_CommonLevelId(10));
    TestLevel third(other, 7, 0);
    lone.SetCloneBrother(&third);
    EXPECT_EQ(lone.GetCommon(), common);
}

TEST(Elements, DefaultsOfTheBase)
{
    TestLevel peg(nullptr, 1, AS_DopeSheetLevelType::kPeg);
    TestLevel sound(nullptr, 2, AS_DopeSheetLevelType::kSound);
    // The base class hands the second argument back unchanged as the range.
    EXPECT_EQ(peg.ComputeDropSequenceRange(5, 3, DD_DropMode()), 3);
    EXPECT_TRUE(peg.CanBeSelectedParent());
    EXPECT_FALSE(sound.CanBeSelectedParent());
    for (int kind : {0, 1, 3, 5})
        EXPECT_TRUE(TestLevel(nullptr, 1, kind).CanBeSelectedParent()) << kind;
    for (int kind : {2, 4, 7, 8, 9})
        EXPECT_FALSE(TestLevel(nullptr, 1, kind).CanBeSelectedParent()) << kind;
    EXPECT_TRUE(peg.IsEditable(0, 1));
    EXPECT_FALSE(peg.IsEmpty(0, 1));
    EXPECT_EQ(peg.ToSoundLevelBase(), nullptr);
    EXPECT_FALSE(peg.IsClonable());
    // A class that is not clonable answers Clone with null, so a caller has to check the result.
    EXPECT_EQ(peg.Clone(DopeSheetLevelId(4), false), nullptr);
    VS_Matrix m;
    peg.GetMatrix(m, 2.0);
    EXPECT_EQ(m, VS_Matrix::CreateIdentity());

    peg.SetAnnotation(UT_String("note"));
    peg.SetRootDir(PL_FileSpec(UT_String("/p/Scene-001")));
    TestLevel copy(nullptr, 9, 3);
    peg.CloneCore(&copy);
    EXPECT_EQ(copy.GetAnnotation(), "note");
    EXPECT_EQ(copy.GetRootDir().GetFilePath(), "/p/Scene-001");
}

struct StoredCase {
    int version;
    // Four bytes of id, four of string length and two for each of the two characters make 12. The
    // lock adds one byte from version 57 on.
    size_t elementBytes; // level id, annotation "ab", maybe the lock
};

TEST(Elements, ElementRecordAtTheLockThreshold)
{
    for (const StoredCase c : {StoredCase{56, 4 + 4 + 4}, StoredCase{57, 4 + 4 + 4 + 1}, StoredCase{64, 13}}) {
        SCOPED_TRACE(c.version);
        TestLevel level(nullptr, 7, 0);
        level.SetAnnotation(UT_String("ab"));
        // The lock is set for each version, so its loss at version 56 is visible after loading.
        level.SetScenePlanningLock(true);
        DB_MemFile f;
        CPersistentStore out(&f, true);
        out.SetFileVersion(c.version);
        level.StoreWithoutCommon(out);
        // The 4 extra bytes are the clone number that follows the element part.
        EXPECT_EQ(f.GetLength(), c.elementBytes + 4);
        CPersistentStore in(&f, true);
        // The reader is told the version by hand. With another one it would expect or miss the
        // lock byte and misread what follows.
        in.SetFileVersion(c.version);
        TestLevel back;
        back.LoadWithoutCommon(in);
        EXPECT_EQ(back.GetLevelId(), DopeSheetLevelId(7));
        EXPECT_EQ(back.GetAnnotation(), "ab");
        EXPECT_EQ(back.IsScenePlanningLocked(), c.version > 56);
    }
}

TEST(Elements, ClonesStoredTogetherShareOneCommonRecord)
{
    auto* common = new TestCommonLevel(AS_CommonLevelId(7));
    common->SetLevelName(UT_String("Hair"));
    common->payload = 42;
    TestLevel a(common, 1, 0), b(common, 2, 0);
    DB_MemFile f;
    {
        CPersistentStore out(&f, true);
        out.StoreObject(&a);
        const size_t first = f.GetLength();
        out.StoreObject(&b);
        // The second clone carries only the reference: marker 0 and index.
        EXPECT_EQ(f.GetLength() - first, 2u + 4 + 4 + 1 + 4 + 2 + 4);
    }
    CPersistentStore in(&f, true);
    // The two initializers run from left to right, so the element that carries the common part is
    // read before the one that refers to it.
    std::unique_ptr<CPersistentObjBase> x(in.LoadDynamic()), y(in.LoadDynamic());
    auto* la = dynamic_cast<TestLevel*>(x.get());
    auto* lb = dynamic_cast<TestLevel*>(y.get());
    ASSERT_TRUE(la && lb);
    EXPECT_EQ(la->GetCommon(), lb->GetCommon());
    EXPECT_EQ(la->GetCommon()->GetRefCount(), 2);
    EXPECT_EQ(la->GetCloneNumber(), 0);
    // The clone numbers come from the records; loading does not hand out new ones, as the last
    // number of 1 below confirms.
    EXPECT_EQ(lb->GetCloneNumber(), 1);
    EXPECT_EQ(la->GetDecoratedLevelName(), "Hair(0)");
    EXPECT_EQ(static_cast<TestCommonLevel*>(lb->GetCommon())->payload, 42);
    EXPECT_EQ(la->GetCommon()->GetLastCloneNumber(), 1);
    EXPECT_EQ(la->GetCommonLevelId(), AS_CommonLevelId(7));
}

TEST(Elements, CommonLevelIdByVersion)
{
    struct Case {
        int version;
        int storedId;
        int expected;
    };
    // A stored id of -1 is replaced by the id of the element, 12, while a real id such as 7 or 5
    // is kept.
    for (const Case c : {Case{64, 7, 7}, Case{64, -1, 12}, Case{51, -1, 12}, Case{51, 5, 5}}) {
        SCOPED_TRACE(c.version);
        auto* common = new TestCommonLevel(AS_CommonLevelId(c.storedId));
        common->SetLevelName(UT_String("N"));
        TestLevel level(common, 12, 0);
        DB_MemFile f;
        {
            CPersistentStore out(&f, true);
            out.SetFileVersion(c.version);
            out.StoreObject(&level);
        }
        CPersistentStore in(&f, true);
        in.SetFileVersion(c.version);
        TestLevel back;
        in.LoadObject(&back);
        EXPECT_EQ(back.GetCommonLevelId(), AS_CommonLevelId(c.expected));
    }
    // A version-31 record written by hand: element part, clone number, then
    // the common part with 8-bit strings and an unused int32.
    DB_MemFile f;
    CPersistentStore out(&f, true);
    // Class number, level id 12, an annotation of length 0 and clone number 3.
    out << static_cast<unsigned short>(61102) << 12 << 0 /*annotation: 0 bytes*/ << 3;
    // Marker 1 announces an object written in place, and its class number follows.
    out << static_cast<short>(1) << static_cast<unsigned short>(61101);
    // The name as length 1 and one 8-bit character, the last clone number 4, the unused 99 and the
    // payload 5. No common id is among them, so the element's 12 is used.
    out << 1 << 'N' << 4 << 99 << 5;
    CPersistentStore in(&f, true);
    in.SetFileVersion(31);
    TestLevel back;
    in.LoadObject(&back);
    EXPECT_EQ(back.GetCloneNumber(), 3);
    EXPECT_EQ(back.GetLevelName(), "N");
    EXPECT_EQ(back.GetCommon()->GetLastCloneNumber(), 4);
    EXPECT_EQ(back.GetCommonLevelId(), AS_CommonLevelId(12));
    EXPECT_EQ(static_cast<TestCommonLevel*>(back.GetCommon())->payload, 5);
}

TEST(Elements, WrongClassOrNullCommonPartIsUnexpectedData)
{
    auto expectUnexpected = [](DB_MemFile& f) {
        CPersistentStore in(&f, true);
        TestLevel back;
        // A try block is used instead of EXPECT_THROW because the message has to be examined too.
        // Its first 35 characters are compared, which is the length of the expected text, so
        // whatever follows them is left open.
        try {
            in.LoadObject(&back);
            ADD_FAILURE() << "no exception";
        } catch (const DB_Exception& e) {
            EXPECT_EQ(e.GetMessage().substr(0, 35), "Unexpected data found while reading");
        }
        // A refused object must not stay attached to the element.
        EXPECT_EQ(back.GetCommon(), nullptr);
    };
    {
        // Null reference.
        DB_MemFile f;
        CPersistentStore out(&f, true);
        TestLevel lone(nullptr, 1, 0);
        out.StoreObject(&lone);
        expectUnexpected(f);
    }
    {
        // A tagged object of another class where the common part belongs.
        DB_MemFile f;
        CPersistentStore out(&f, true);
        // The element part by hand: class number, id 1, empty annotation, no lock and clone number
        // 0. What comes next is read as the common part.
        out << static_cast<unsigned short>(61102) << 1 << UT_String() << false << 0;
        out << static_cast<short>(1);
        TestLevel inner(nullptr, 2, 0);
        // Carries the class number of a level, so the reader meets a registered class that is not
        // a common part.
        out.StoreObject(&inner);
        expectUnexpected(f);
    }
}

TEST(Elements, DragProperties)
{
    auto* common = new TestCommonLevel(AS_CommonLevelId(4));
    common->SetLevelName(UT_String("Arm"));
    TestLevel level(common, 8, 0);
    level.SetAnnotation(UT_String("left"));
    level.SetScenePlanningLock(true);
    // The box travels inside a payload of the given version; its inner store
    // then reads with that version.
    for (int version : {56, 57}) {
        SCOPED_TRACE(version);
        std::unique_ptr<DD_DragDataStore> props(level.CreateLevelProperties());
        DB_MemFile payload;
        CPersistentStore out(&payload, true);
        out.SetFileVersion(version);
        props->Store(out);
        CPersistentStore in(&payload, true);
        in.SetFileVersion(version);
        DD_DragDataStore box;
        box.Load(in);
        CPersistentStore& inner = *box.GetStore();
        inner.Rewind();
        // The inner store gets the version of the payload here, before the fields that depend on
        // it are read.
        inner.SetFileVersion(version);
        DopeSheetLevelId id;
        UT_String name;
        AS_CommonLevelId commonId;
        // These three fields stand before the part that DropProperties reads, so they have to be
        // taken out first.
        inner >> id >> name >> commonId;
        EXPECT_EQ(id, DopeSheetLevelId(8));
        EXPECT_EQ(name, "Arm");
        EXPECT_EQ(commonId, AS_CommonLevelId(4));
        TestLevel target(nullptr, 9, 0);
        target.SetAnnotation(UT_String("keep"));
        // The flag decides whether the annotation is taken over: with false the target keeps its
        // own.
        target.DropProperties(&box, version == 57);
        EXPECT_EQ(target.GetAnnotation(), version == 57 ? "left" : "keep");
        // The lock is written at 57 and above (the box was written at 64).
        EXPECT_EQ(target.IsScenePlanningLocked(), version == 57);
    }
    // Written at version 56 the record has no lock byte.
    DB_MemFile f;
    CPersistentStore out(&f, true);
    out.SetFileVersion(56);
    level.WriteDragProperties(out);
    // Level id 4, name "Arm" 4 + 6, common id 4 and annotation "left" 4 + 8, which makes 30 bytes.
    EXPECT_EQ(f.GetLength(), 4u + 4 + 6 + 4 + 4 + 8);
}

// Handles the base class of the levels, so a TestLevel has to reach this Visit through its base
// type.
struct CountingVisitor : BaseVisitor, Visitor<AS_DopeSheetLevelObj, void> {
    int visits = 0;
    void Visit(AS_DopeSheetLevelObj&) override { ++visits; }
};
struct OtherVisitor : BaseVisitor {};

TEST(Elements, VisitorDispatchesOnTheAcceptingClass)
{
    TestLevel level(nullptr, 1, 0);
    CountingVisitor v;
    level.Accept(v);
    EXPECT_EQ(v.visits, 1);
    OtherVisitor o;
    level.Accept(o); // not handled: nothing happens
}

// Counts the calls that reach the deletion with three arguments. Overriding it hides the inherited
// overload with four arguments, so the using declaration is needed for the test to call that one
// on a Cells object.
struct Cells : AS_CellLevelInterface {
    int calls = 0;
    void CreateCells(int, bool, int) override {}
    void DeleteCells(int, int, const DD_DropMode&) override { ++calls; }
    using AS_CellLevelInterface::DeleteCells;
};

TEST(Elements, CellInterfaceDefaults)
{
    Cells cells;
    DD_DropMode mode;
    for (int read : {0, 1, 2, 3}) {
        mode.SetReadMode(read);
        cells.calls = 0;
        // The overload with four arguments passes the call on to the override, except in read mode
        // 2, where nothing is deleted.
        cells.DeleteCells(1, 2, mode, 10);
        EXPECT_EQ(cells.calls, read == 2 ? 0 : 1) << read;
        EXPECT_EQ(cells.ComputeDeleteCellsRange(1, 2, mode, 10), 2);
    }
}

} // namespace
