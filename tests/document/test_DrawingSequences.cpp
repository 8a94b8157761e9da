// Drawing element sequences: capture, drop under every write mode, the
// shared cells banks of a drop, replaced drawings and their restore,
// peg restore from an undo capture, auto-extension, vectorising dropped
// bitmaps, merges, template updates, and the capture/drop round trip.

#include "DrawingTestSupport.h"
#include "DocumentTestSupport.h"

#include "core/store/DB_MemFile.h"
#include "core/base/UT_Progress.h"
#include "document/elements/AS_DSLevelModifierAbstract.h"
#include "document/project/CDopeSheetObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/payloads/UT_ImportProviderAbstract.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Level = std::unique_ptr<AS_DrawingLevelObj>;

// The smart pointer takes over the raw pointer from BuildLevel, so the element goes when the
// test's variable does. The round-trip test calls BuildLevel directly, because there the element
// is handed to a scene instead.
Level Vector(const char* name, int id) { return Level(AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), id)); }

// Adds a drawing named suffix holding a fake vector drawing of the value.
DopeSheetDrawingId AddDrawing(AS_DrawingLevelObj& level, const char* suffix, int value,
                              CPersistentObjBase* object = nullptr)
{
    // The value counts only when no object is passed. The bitmap tests hand in an object of their
    // own with value 0, and that 0 is then ignored.
    const DopeSheetDrawingId id = level.CreateDrawing(UT_String(suffix));
    if (!object) {
        auto* v = new FakeVectorDrawing;
        v->value = value;
        object = v;
    }
    level.GetDrawing(id)->SetDrawingObj(object);
    return id;
}

// Cells by drawing suffix, "." for an empty cell: "1,2,1,.".
std::string Names(const AS_DrawingLevelObj& level)
{
    // A cell whose id leads to no drawing prints "." just like an empty one, so an expected string
    // containing "." does not tell the two apart.
    std::string out;
    for (const CDopeSheetCellObj& cell : level.GetCells()) {
        if (!out.empty())
            out += ',';
        AS_DopeSheetDrawingObj* d = cell.IsEmpty() ? nullptr : level.GetDrawing(cell.GetDrawingId());
        out += d ? d->GetNameSuffix().utf8() : std::string(".");
    }
    return out;
}

// Exposes the named drawings ("." for an empty cell) from frame 0.
void Expose(AS_DrawingLevelObj& level, const std::vector<std::string>& names)
{
    // All cells are created first and then filled. A "." leaves its cell as CreateCells made it,
    // which also keeps empty cells at the end of the list. The named drawings must already be in
    // the element, since each is looked up by suffix here.
    level.CreateCells(0, false, static_cast<int>(names.size()));
    for (size_t f = 0; f < names.size(); ++f)
        if (names[f] != ".")
            level.SetCellDrawingId(level.FindDrawing(UT_String(names[f].c_str())), static_cast<unsigned>(f));
}

// Gives -1 in three cases: no drawing of that name, a drawing without an object, or an object that
// is not a fake vector drawing. Test values therefore have to stay clear of -1.
int ValueOf(AS_DrawingLevelObj& level, const char* suffix)
{
    AS_DopeSheetDrawingObj* d = level.GetDrawing(UT_String(suffix));
    auto* v = d ? dynamic_cast<FakeVectorDrawing*>(d->GetDrawingObj()) : nullptr;
    return v ? v->value : -1;
}

// Write modes as the tests use them: 1 inserts, 2 overwrites, 3 brings in drawings without
// touching cells, 4 merges into what is exposed. Drawing mode 1 replaces a drawing of the same
// name, while 2, the default here, gives the newcomer another name.
DD_DropMode Mode(int write, int drawing = 2)
{
    DD_DropMode mode(static_cast<DD_DropMode::WriteMode>(write));
    mode.SetDrawingMode(drawing);
    // Peg functions travel only where a test asks for them.
    mode.SetVelocity(false), mode.SetMotion(false), mode.SetScaling(false), mode.SetRotation(false);
    mode.SetSkew(false), mode.SetPivotPath(false);
    return mode;
}

class Sequences : public ::testing::Test {
protected:
    bool Drop(AS_DrawingLevelObj& level, long frame, long count, CPersistentObjBase& seq, const DD_DropMode& mode,
              DD_SharedCellsBankList& banks, DB_RegisterObjList& table)
    {
        // Banks and table come from the caller because their contents carry over from one drop to
        // the next: a test passes the same pair again to make two calls count as one drop. The
        // warnings set is a fixture member and gathers over all drops of a test.
        return level.DropSequence(frame, count, seq, mode, banks, table, false, AS_DopeSheetId(1), order, nullptr,
                                  nullptr, warnings);
    }
    std::unique_ptr<DD_DragSequence> Capture(AS_DrawingLevelObj& level, long first, long count,
                                             DD_DragMode mode = DD_DragMode(false))
    {
        // The table lives just for this call, while the sequence is returned and used long after
        // it.
        DB_RegisterObjList table;
        return std::unique_ptr<DD_DragSequence>(static_cast<DD_DragSequence*>(
            level.CreateSequence(first, count, table, mode, AS_DopeSheetId(1), nullptr)));
    }
    // The source's first frame, then a second frame naming the first frame's
    // content under label (as a damaged payload can).
    std::unique_ptr<DD_DragSequence> CaptureWithSecondLabel(AS_DrawingLevelObj& source, const char* label)
    {
        // The added frame gets the very data pointer of the first frame, not a copy. Two labels
        // thus lead to one content object, which a drop can notice by identity but not by label.
        auto seq = Capture(source, 0, 1);
        auto* first = static_cast<DD_DragFrame*>(seq->GetFrame(0));
        seq->AddFrame(new DD_DragFrame(first->GetDataFrame(), false, UT_String(label), first->GetDrawingId(),
                                       first->GetTemplateId(), first->GetTemplateVersionId(), UT_String()),
                      true);
        return seq;
    }

    // Declared first, so it is set up before the other members and torn down after them.
    DrawingEnvironment env;
    AS_SPCompositionOrder order;
    std::set<UT_String> warnings;
};

} // namespace

// ---- banks ----

TEST(SharedCellsBank, CellsDrawingsAndSavedContentOwnership)
{
    DD_SharedCellsBank bank(DopeSheetLevelId(3), UT_String("A"), AS_CommonLevelId(5));
    // An unknown label gives an empty string, so callers need no separate test for presence.
    EXPECT_EQ(bank.FindCell(UT_String("x")), UT_String());
    bank.AddCell(UT_String("1"), UT_String("1"));
    EXPECT_EQ(bank.FindCell(UT_String("1")), UT_String("1"));
    int d = 0;
    // The key stands for an address and nothing else, so the address of a plain int will do here.
    const auto key = DD_SharedCellsBank::DrawingIdentity(&d);
    // Three answers are possible: 0 for an object not noted yet, 2 for one noted under the common
    // level asked about, 1 for one noted under a different level. With the object added for level
    // 5, asking with 5 gives 2 and asking with 7 gives 1.
    EXPECT_EQ(bank.FindDrawingInOtherCommonLevel(key, AS_CommonLevelId(5)), 0);
    bank.AddDrawing(key, AS_CommonLevelId(5));
    EXPECT_EQ(bank.FindDrawingInOtherCommonLevel(key, AS_CommonLevelId(5)), 2);
    EXPECT_EQ(bank.FindDrawingInOtherCommonLevel(key, AS_CommonLevelId(7)), 1);

    // A bank destroyed with saved content frees it (the leak checker sees it).
    {
        DD_SharedCellsBank dying(UT_String("D"));
        dying.AddCell(UT_String("2"), UT_String("2"), DopeSheetDrawingId(1003), new DD_DragDataStore);
        // Same label, but a second store of its own. Both stores must be freed, the one the bank
        // keeps and the one it does not.
        dying.AddCell(UT_String("2"), UT_String("2"), DopeSheetDrawingId(1003), new DD_DragDataStore);
    }
    // After BuildDrawingSelection the selection owns the content.
    auto* saved = new DD_DragDataStore;
    bank.AddCell(UT_String("2"), UT_String("7"), DopeSheetDrawingId(1009), saved);
    DC_DrawingSelection selection;
    bank.BuildDrawingSelection(AS_DopeSheetId(4), selection);
    ASSERT_EQ(selection.GetDrawingCount(), 1u) << "entries without drawing id are left out";
    // The key joins the dope sheet id given to the call (4), the bank's own common level (5) and
    // the drawing id of the cell (1009).
    EXPECT_EQ(selection.BeginDrawing()->GetKey(),
              AS_DrawingKey(4, AS_CommonLevelId(5), DopeSheetDrawingId(1009), UT_Id(-1)));
    EXPECT_EQ(selection.BeginDrawing()->GetContent(), saved);
    // The bank's pointer is cleared as the content moves over. Otherwise bank and selection would
    // both free the same store.
    EXPECT_EQ(bank.GetCells().at(UT_String("2")).m_savedContent, nullptr);
}

TEST(SharedCellsBank, ListOwnsFlaggedBanksAndBuildsInNameOrder)
{
    // Declared outside the inner block, so it is still there after the list has been destroyed and
    // can show that the list left it alone.
    DD_SharedCellsBank outside(DopeSheetLevelId(1), UT_String("Z"), AS_CommonLevelId(9));
    outside.AddCell(UT_String("1"), UT_String("1"), DopeSheetDrawingId(1002), nullptr);
    DC_DrawingSelection selection;
    {
        DD_SharedCellsBankList list;
        auto* b = new DD_SharedCellsBank(DopeSheetLevelId(2), UT_String("B"), AS_CommonLevelId(2));
        b->AddCell(UT_String("1"), UT_String("1"), DopeSheetDrawingId(1002), nullptr);
        // The flag decides on ownership: true hands the bank to the list, which deletes it, while
        // false leaves it with the caller. Passing true for a bank on the stack would end in
        // deleting memory that never came from new.
        list.AddBank(b, true);
        list.AddBank(&outside, false);
        EXPECT_EQ(list.FindBank(UT_String("B")), b);
        EXPECT_EQ(list.FindBank(UT_String("nope")), nullptr);
        list.BuildDrawingSelection(AS_DopeSheetId(1), selection);
    }
    // Read after the list and its bank B are gone, so the selection's entries must not depend on
    // either. Bank B (common level 2) comes before bank Z (common level 9).
    ASSERT_EQ(selection.GetDrawingCount(), 2u);
    EXPECT_EQ(selection.BeginDrawing()->GetKey().GetCommonLevelId(), AS_CommonLevelId(2));
    EXPECT_EQ((selection.BeginDrawing() + 1)->GetKey().GetCommonLevelId(), AS_CommonLevelId(9));
    EXPECT_EQ(outside.FindCell(UT_String("1")), UT_String("1")) << "an unowned bank outlives the list";
}

TEST(DrawingUpdateInfo, OrderReplacementAndAuthorisation)
{
    DD_DrawingUpdateInfoCol col;
    // A drawing id of -1 stands for a drawing the element does not have yet, and the matching flag
    // is derived from it. All entries made here share template id 77 and differ in drawing id,
    // template drawing name or template drawing id.
    auto info = [](int common, int drawing, const char* tname, int tdrawing, const char* name = "E-1") {
        return DD_DrawingUpdateInfo(AS_CommonLevelId(common), DopeSheetDrawingId(drawing), UT_Id(77), UT_Id(1),
                                    UT_String(name), UT_String(tname), UT_Id(tdrawing), false, drawing == -1, true);
    };
    col.AddInfo(info(1, -1, "b", 20));
    col.AddInfo(info(1, -1, "a", 21));
    EXPECT_EQ(col.Size(), 2u) << "missing drawings are told apart by template name";
    // Entry "a" was added after "b" and still comes first, so the collection sorts by template
    // drawing name where the drawing ids are equal.
    EXPECT_EQ(col.Begin()->m_templateDrawingName, UT_String("a"));
    col.AddInfo(info(1, 1002, "x", 30));
    col.AddInfo(info(1, 1002, "y", 31));
    // Two entries for missing drawings plus one for drawing 1002. For a drawing that exists the
    // template name does not make a new entry: "y" takes the place of "x".
    EXPECT_EQ(col.Size(), 3u);
    EXPECT_EQ(std::prev(col.End())->m_templateDrawingName, UT_String("y")) << "an equal entry is replaced";

    // Names match without regard to case, so "e-1" finds the entry "E-1". A right drawing id with
    // a wrong name is still turned down.
    EXPECT_TRUE(col.GetAuthorisation(AS_CommonLevelId(1), DopeSheetDrawingId(1002), UT_String("e-1")));
    EXPECT_FALSE(col.GetAuthorisation(AS_CommonLevelId(1), DopeSheetDrawingId(1002), UT_String("E-2")));
    // The same question asked from the template's side, by template id and template drawing id. 31
    // is known because "y" replaced "x", which had 30, and an id without an entry counts as not
    // authorised.
    EXPECT_TRUE(col.GetAuthorisation(AS_CommonLevelId(1), UT_Id(77), UT_Id(31)));
    EXPECT_FALSE(col.GetAuthorisation(AS_CommonLevelId(1), UT_Id(77), UT_Id(99)));
    ASSERT_TRUE(col.SetAuthorisation(AS_CommonLevelId(1), DopeSheetDrawingId(1002), UT_String(), false));
    EXPECT_FALSE(col.GetAuthorisation(AS_CommonLevelId(1), DopeSheetDrawingId(1002), UT_String("E-1")));
    bool same = false;
    EXPECT_TRUE(col.IsElementName(AS_CommonLevelId(1), UT_Id(77), same));
    EXPECT_TRUE(same);
    EXPECT_TRUE(col.IsElementReference(AS_CommonLevelId(1), UT_Id(77)));
    EXPECT_FALSE(col.IsElementReference(AS_CommonLevelId(2), UT_Id(77)));

    col.SetDrawingId(false);
    col.SetDrawingName(false);
    // After both switches the entries for missing drawings are refused as well: template drawing
    // 20 is entry "b", and the id -1 with name "E-1" reaches the missing ones by name.
    EXPECT_FALSE(col.GetAuthorisation(AS_CommonLevelId(1), UT_Id(77), UT_Id(20)));
    EXPECT_FALSE(col.GetAuthorisation(AS_CommonLevelId(1), DopeSheetDrawingId(-1), UT_String("E-1")));
    // All three entries share common level 1 and template 77, so one call empties the collection.
    col.DeleteAllReference(AS_CommonLevelId(1), UT_Id(77));
    EXPECT_EQ(col.Size(), 0u);
}

// ---- capture and drop ----

TEST_F(Sequences, CaptureRecordsLabelsNotesContentAndOffset)
{
    Level source = Vector("S", 1);
    AddDrawing(*source, "1", 10);
    AddDrawing(*source, "2", 20);
    Expose(*source, {"1", "2", ".", "1"});
    source->SetCellAnnotation(1, UT_String("note"));
    source->SetStartFrame(5);
    auto seq = Capture(*source, 0, 4);
    // The empty third cell counts too. It is kept as a null entry, so the index of an entry stays
    // equal to its distance from the first captured frame, and readers must check for null.
    ASSERT_EQ(seq->CountFrames(), 4u);
    auto* f1 = dynamic_cast<DD_DragFrame*>(seq->GetFrame(1));
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->GetLabel(), UT_String("2"));
    EXPECT_EQ(f1->GetAnnotation(), UT_String("note"));
    EXPECT_NE(dynamic_cast<DD_DragDataStore*>(f1->GetDataFrame()), nullptr);
    EXPECT_EQ(seq->GetFrame(2), nullptr);
    // The element starts at 5 and the capture at frame 0, which gives an offset of 5 - 0 = 5.
    EXPECT_EQ(static_cast<DD_DragOffset*>(seq->GetOffset())->GetStartOffset(), 5);
    auto undo = Capture(*source, 1, 2, DD_DragMode(true));
    // An undo capture records a fixed marker in place of a real offset. A later drop can tell from
    // it that saved peg values are to be restored and the start is not to be shifted.
    EXPECT_EQ(static_cast<DD_DragOffset*>(undo->GetOffset())->GetStartOffset(), AS_PegLevelBase::UNDO_COMMAND_OFFSET);
    EXPECT_EQ(static_cast<DD_DragFrame*>(undo->GetFrame(0))->GetDataFrame(), nullptr) << "undo captures no content";
    auto all = Capture(*source, 0, 1, DD_DragMode(false).SetAllDrawings(true));
    // One cell was asked for and three frames come back, so with all drawings switched on the
    // number of frames is no longer the length of the range.
    EXPECT_EQ(all->CountFrames(), 3u);
    unsigned count = 0;
    DB_RegisterObjList table;
    // Goes by drawing instead of by cell: the element has three filled cells but two drawings, and
    // both the count returned through the parameter and the number of frames are 2.
    std::unique_ptr<DD_DragSequence> every(source->CreateDrawingSequence(nullptr, table, count, 1, nullptr));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(every->CountFrames(), 2u);
}

TEST_F(Sequences, LabelsOneTwoOneGiveTwoDrawingsSharingTheObject)
{
    Level source = Vector("S", 1);
    AddDrawing(*source, "1", 10);
    AddDrawing(*source, "2", 20);
    Expose(*source, {"1", "2", "1"});
    auto seq = Capture(*source, 0, 3);
    Level target = Vector("T", 2);
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    ASSERT_TRUE(Drop(*target, 0, 3, *seq, Mode(2), banks, table));
    EXPECT_EQ(Names(*target), "1,2,1");
    // The third frame finds label "1" already taken in by this drop and shows that drawing again.
    // A new drawing per frame would have given three.
    EXPECT_EQ(target->GetCommon()->GetDrawingCount(), 2u);
    EXPECT_EQ(ValueOf(*target, "1"), 10);
    EXPECT_EQ(ValueOf(*target, "2"), 20);
    EXPECT_EQ(target->GetCellDrawingId(0), target->GetCellDrawingId(2));
    // Equal values but different objects: the capture holds stored content, and the drop builds a
    // new object from it. Source and target can therefore be destroyed in either order.
    EXPECT_NE(target->GetDrawing(UT_String("1"))->GetDrawingObj(), source->GetDrawing(UT_String("1"))->GetDrawingObj());
}

TEST_F(Sequences, OneObjectUnderTwoLabelsStaysWithOneDrawing)
{
    // A damaged payload: the second frame names the first frame's content
    // under another label. Whatever the write and drawing modes, the object
    // gets one owner (a second one frees it twice when the element goes).
    Level source = Vector("S", 1);
    AddDrawing(*source, "1", 10);
    Expose(*source, {"1"});
    for (int drawingMode : {1, 2}) {
        SCOPED_TRACE(drawingMode);
        auto seq = CaptureWithSecondLabel(*source, "3");
        Level target = Vector("T", 2);
        // The target already has a "3", which is also the second frame's label. In drawing mode 1
        // that label would normally replace its content, yet the value must stay 30 because the
        // object already belongs to new drawing "1".
        AddDrawing(*target, "3", 30);
        DD_SharedCellsBankList banks;
        DB_RegisterObjList table;
        ASSERT_TRUE(Drop(*target, 0, 2, *seq, Mode(2, drawingMode), banks, table));
        EXPECT_EQ(Names(*target), "1,1");
        EXPECT_EQ(ValueOf(*target, "1"), 10);
        EXPECT_EQ(ValueOf(*target, "3"), 30);
        // Checks every drawing of the element, exposed or not. insert() reports false in its
        // second member when the pointer was seen before.
        std::set<CPersistentObjBase*> owned;
        for (auto it = target->GetCommon()->BeginDrawing(); it != target->GetCommon()->EndDrawing(); ++it)
            if (CPersistentObjBase* object = it->second.GetLoadedDrawingObj())
                EXPECT_TRUE(owned.insert(object).second) << "two drawings hold one object";
    }
}

TEST_F(Sequences, ADrawingAlreadyThereIsNeverCountedAsMadeByTheDrop)
{
    // Label "1" replaces the content of the target's own drawing "1"; a
    // second label naming the same object shows that drawing. What the drop
    // reports as made or replaced (undo removes the one, restores the
    // other) holds the drawing once, with the content it had before.
    Level source = Vector("S", 1);
    AddDrawing(*source, "1", 10);
    Expose(*source, {"1"});
    auto seq = CaptureWithSecondLabel(*source, "3");
    Level target = Vector("T", 2);
    // The id is kept so that the report can be checked against the drawing itself: replacing
    // content must leave the id unchanged.
    const DopeSheetDrawingId own = AddDrawing(*target, "1", 5);
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    ASSERT_TRUE(Drop(*target, 0, 2, *seq, Mode(2, 1), banks, table));
    EXPECT_EQ(Names(*target), "1,1");
    EXPECT_EQ(ValueOf(*target, "1"), 10);
    DC_DrawingSelection reported;
    banks.BuildDrawingSelection(AS_DopeSheetId(1), reported);
    int entries = 0;
    for (auto it = reported.BeginDrawing(); it != reported.EndDrawing(); ++it) {
        ++entries;
        EXPECT_EQ(it->GetKey().GetDrawingId(), own);
        // Content decides what undo does with an entry. With saved content the drawing is given
        // its old state back, without it the drawing counts as made by the drop and is removed.
        EXPECT_NE(it->GetContent(), nullptr) << "the drawing would be removed, not given its content back";
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(Sequences, ASecondElementOfTheSameDropGetsDeepCopies)
{
    Level source = Vector("S", 1);
    AddDrawing(*source, "1", 10);
    Expose(*source, {"1", "1"});
    auto seq = Capture(*source, 0, 2);
    Level a = Vector("A", 2), b = Vector("B", 3);
    // One set of banks serves both drops. That is how the second drop can learn that the captured
    // object is already held by element A and that B needs a copy.
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    ASSERT_TRUE(Drop(*a, 0, 2, *seq, Mode(2), banks, table));
    ASSERT_TRUE(Drop(*b, 0, 2, *seq, Mode(2), banks, table));
    EXPECT_EQ(Names(*b), "1,1");
    CPersistentObjBase* inA = a->GetDrawing(UT_String("1"))->GetDrawingObj();
    CPersistentObjBase* inB = b->GetDrawing(UT_String("1"))->GetDrawingObj();
    ASSERT_NE(inA, nullptr);
    ASSERT_NE(inB, nullptr);
    EXPECT_NE(inA, inB);
    EXPECT_EQ(ValueOf(*b, "1"), 10);
    EXPECT_EQ(b->GetCommon()->GetDrawingCount(), 1u);
    // Besides the banks named after elements, the list holds one under this reserved name that
    // notes which common level holds which object. The answer 2 means B's copy is noted under B's
    // own level, not under A's.
    ASSERT_NE(banks.FindBank(UT_String("<*GlobalBank*>")), nullptr);
    EXPECT_EQ(banks.FindBank(UT_String("<*GlobalBank*>"))
                  ->FindDrawingInOtherCommonLevel(DD_SharedCellsBank::DrawingIdentity(inB), b->GetCommonLevelId()),
              2);
}

TEST_F(Sequences, WriteModesOneToFour)
{
    struct Case {
        int write;
        std::string cells;
        size_t drawings;
    };
    // The target starts as "A,.,B" and takes "1,2" at frame 1. Insert moves the empty cell and B
    // two frames on. Overwrite replaces frames 1 and 2, so B is no longer exposed but remains a
    // drawing, giving 4. Mode 3 adds two drawings and leaves the cells. Mode 4 adds neither cells
    // nor drawings.
    const Case cases[] = {
        {1, "A,1,2,.,B", 4}, // insert
        {2, "A,1,2", 4},   // overwrite
        {3, "A,.,B", 4},   // drawings only
        {4, "A,.,B", 2},   // merged into what is exposed
    };
    struct Merger : AS_DSLevelModifierAbstract {
        void MergeIn(AS_PageLevelObj*, CPersistentObjBase*, CM_PaletteList*, CAnimationSetObj*, AS_SPCompositionOrder&,
                     const AS_DopeSheetId&, const DD_DropMode&, const AS_DropOffset&, int, UT_ComplexCommand*) override
        {
        }
        // The overload for vector elements is the one reached here. It notes its arguments and
        // does not touch the drawing, so cells and drawing count stay as they were in mode 4.
        void MergeIn(AS_VectorGraphicLevelObj*, CPersistentObjBase* d, CM_PaletteList*, CAnimationSetObj*,
                     AS_SPCompositionOrder&, const AS_DopeSheetId&, const DD_DropMode&, const AS_DropOffset& o,
                     int frame, UT_ComplexCommand*) override
        {
            frames.push_back(frame);
            values.push_back(static_cast<FakeVectorDrawing*>(d)->value);
            offsetX = o.x;
        }
        std::vector<int> frames, values;
        double offsetX = 0;
    } merger;
    // The modifier is found through a global pointer, and this one lives on the stack. The pointer
    // is set back to null at the end of the test, before the object goes.
    AS_DSLevelModifierAbstract::_instance = &merger;
    Level source = Vector("S", 1);
    AddDrawing(*source, "1", 10);
    AddDrawing(*source, "2", 20);
    Expose(*source, {"1", "2"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        auto seq = Capture(*source, 0, 2);
        Level target = Vector("T", 2);
        AddDrawing(*target, "A", 1);
        AddDrawing(*target, "B", 2);
        Expose(*target, {"A", ".", "B"});
        target->SetDropOffset(AS_DropOffset{3, 4});
        DD_SharedCellsBankList banks;
        DB_RegisterObjList table;
        const bool wrote = Drop(*target, 1, 2, *seq, Mode(c.write), banks, table);
        // The result tells whether cells were written, not whether anything changed: mode 3 adds
        // two drawings and still returns false.
        EXPECT_EQ(wrote, c.write == 1 || c.write == 2);
        EXPECT_EQ(Names(*target), c.cells);
        EXPECT_EQ(target->GetCommon()->GetDrawingCount(), c.drawings);
    }
    // The merger was installed for all four modes, and two entries in total show that mode 4 alone
    // called it. It is called once per dropped frame, for the empty cell at frame 1 as well as for
    // B at frame 2, with the element's drop offset passed along.
    EXPECT_EQ(merger.frames, (std::vector<int>{1, 2}));
    EXPECT_EQ(merger.values, (std::vector<int>{10, 20}));
    EXPECT_EQ(merger.offsetX, 3);
    AS_DSLevelModifierAbstract::_instance = nullptr;
}

TEST_F(Sequences, DrawingModeTwoRenamesModeOneReplacesAndTheBankRestores)
{
    Level source = Vector("S", 1);
    AddDrawing(*source, "1", 99);
    Expose(*source, {"1"});
    auto seq = Capture(*source, 0, 1);
    {
        Level target = Vector("T", 2);
        AddDrawing(*target, "1", 5);
        AddDrawing(*target, "4", 6);
        DD_SharedCellsBankList banks;
        DB_RegisterObjList table;
        ASSERT_TRUE(Drop(*target, 0, 1, *seq, Mode(2, 2), banks, table));
        // "1" is taken, and the new name is one above the highest number in use: 4 + 1 = 5. The
        // gap at 2 and 3 is not filled.
        EXPECT_EQ(Names(*target), "5") << "the next number";
        EXPECT_EQ(ValueOf(*target, "1"), 5);
    }
    Level target = Vector("T", 2);
    const DopeSheetDrawingId one = AddDrawing(*target, "1", 5);
    Expose(*target, {"1"});
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    ASSERT_TRUE(Drop(*target, 0, 1, *seq, Mode(2, 1), banks, table));
    EXPECT_EQ(Names(*target), "1");
    EXPECT_EQ(target->GetCommon()->GetDrawingCount(), 1u);
    EXPECT_EQ(ValueOf(*target, "1"), 99);
    // The bank is found by the element's name and the entry by the captured label. This has to be
    // read before BuildDrawingSelection, which moves the saved content out of the bank.
    const DD_SharedCellsBank::CellElem& kept = banks.FindBank(UT_String("T"))->GetCells().at(UT_String("1"));
    EXPECT_EQ(kept.m_drawingId, one);
    ASSERT_NE(kept.m_savedContent, nullptr);

    // Undo: every drawing the drop touched comes back from its saved content.
    DC_DrawingSelection undo;
    banks.BuildDrawingSelection(AS_DopeSheetId(1), undo);
    ASSERT_EQ(undo.GetDrawingCount(), 1u);
    DD_DragDataStore* content = undo.BeginDrawing()->GetContent();
    // Reading starts at the store's current position, so the store is taken back to its beginning
    // before the drawing is read from it.
    content->GetStore()->Rewind();
    ASSERT_TRUE(target->SetDrawingFromDataStore(undo.BeginDrawing()->GetKey().GetDrawingId(), content, 1));
    EXPECT_EQ(ValueOf(*target, "1"), 5);
}

TEST_F(Sequences, ReplacingABitmapDrawingKeepsItsContent)
{
    Level source(AS_BitmapLevelObj::BuildLevel(UT_String("S"), 1));
    auto* b = new FakeBitmapDrawing;
    b->value = 50;
    AddDrawing(*source, "1", 0, b);
    Expose(*source, {"1"});
    auto seq = Capture(*source, 0, 1);
    Level target(AS_BitmapLevelObj::BuildLevel(UT_String("T"), 2));
    auto* old = new FakeBitmapDrawing;
    old->value = 7;
    AddDrawing(*target, "1", 0, old);
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    ASSERT_TRUE(Drop(*target, 0, 1, *seq, Mode(2, 1), banks, table));
    // Compares pointers, not values: the target's own bitmap object stays in its drawing, and the
    // drop exposes that drawing. Vector drawings behave differently, as the test before this one
    // shows.
    EXPECT_EQ(target->GetDrawing(UT_String("1"))->GetDrawingObj(), old);
    EXPECT_EQ(Names(*target), "1");
}

TEST_F(Sequences, AnUndoCaptureRestoresTheSavedPegValues)
{
    Level level = Vector("T", 2);
    AddDrawing(*level, "1", 1);
    Expose(*level, {"1", "1"});
    auto undo = Capture(*level, 0, 2, DD_DragMode(true));
    // Three start frames are set apart on purpose: 40 saved, 12 saved as the alternate, 3 in use.
    // The expected 12 shows that the restore takes the alternate one.
    AS_PegLevelBase::PegValues& saved = level->SavedPegValues();
    saved.startFrame = 40;
    saved.alternateStartFrame = 12;
    saved.offsetEW = 2.5;
    level->PegValuesInUse().startFrame = 3;
    DD_DropMode mode = Mode(3);
    // Mode() switches all peg functions off, and without motion switched on again the drop would
    // leave the peg alone. Write mode 3 keeps the cells out of it, so a true result can come from
    // the peg alone.
    mode.SetMotion(true);
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    EXPECT_TRUE(Drop(*level, 0, 2, *undo, mode, banks, table)) << "the peg restore counts as done";
    EXPECT_EQ(level->GetPegValues().startFrame, 12);
    EXPECT_EQ(level->GetPegValues().offsetEW, 2.5);

    // An ordinary capture moves the start by the recorded offset.
    level->SetStartFrame(6);
    // The element starts at 6 and the capture at frame 2, so the recorded offset is 6 - 2 = 4, and
    // that is where the other element ends up.
    auto moved = Capture(*level, 2, 1);
    Level other = Vector("U", 3);
    DB_RegisterObjList table2;
    Drop(*other, 0, 1, *moved, mode, banks, table2);
    EXPECT_EQ(other->GetPegValues().startFrame, 4);
    // A peg already moved in this drop only takes the start frame.
    Drop(*other, 0, 1, *moved, mode, banks, table2);
    EXPECT_EQ(other->GetPegValues().startFrame, 4);
}

TEST_F(Sequences, RangeAndDropWithAutoExtension)
{
    Level level = Vector("T", 2);
    AddDrawing(*level, "A", 1);
    AddDrawing(*level, "B", 2);
    Expose(*level, {"A", "A", "A", "B"});
    DD_DropMode mode = Mode(2);
    // Without auto-extension the range is simply the number of frames asked for.
    EXPECT_EQ(level->ComputeDropSequenceRange(0, 2, mode), 2);
    mode.SetAutoExtendExposure(true);
    mode.SetKeyFrameMode(true);
    // Frames 0 and 1 are asked for, but the A at frame 1 holds through frame 2. The range grows to
    // that point, which makes 3. Starting at frame 2 it ends with B at frame 3, so nothing is
    // added and 2 stays 2.
    EXPECT_EQ(level->ComputeDropSequenceRange(0, 2, mode), 3);
    EXPECT_EQ(level->ComputeDropSequenceRange(2, 2, mode), 2);
    EXPECT_EQ(level->ComputeDropSequenceRange(0, 2, Mode(1)), 2);
    DD_DropMode insert = mode;
    insert.SetWriteMode(1);
    // The sum comes to 5. The same insert without auto-extension stays at the two frames asked
    // for, as the line with Mode(1) shows.
    EXPECT_EQ(level->ComputeDropSequenceRange(1, 2, insert), 2 + 3 - 1 + 1);

    Level source = Vector("S", 1);
    AddDrawing(*source, "X", 9);
    Expose(*source, {"X"});
    auto seq = Capture(*source, 0, 1);
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    ASSERT_TRUE(Drop(*level, 0, 1, *seq, mode, banks, table));
    EXPECT_EQ(Names(*level), "X,X,X,B") << "the new drawing holds as long as the one it replaced";

    // Without drawing timing nothing is written; the drawing before holds on.
    Level gap = Vector("G", 3);
    AddDrawing(*gap, "A", 1);
    Expose(*gap, {"A", ".", ".", ".", "."});
    DD_DropMode untimed = Mode(2);
    untimed.SetDrawingTiming(false);
    untimed.SetAutoExtendExposure(true);
    // False because no dropped drawing was exposed, although cells do change: A is carried on over
    // frames 1 and 2, the two frames of the drop, and the empty cells from frame 3 on stay empty.
    EXPECT_FALSE(Drop(*gap, 1, 2, *seq, untimed, banks, table));
    EXPECT_EQ(Names(*gap), "A,A,A,.,.");
}

TEST_F(Sequences, ABitmapDroppedIntoAVectorElementIsVectorised)
{
    struct Vectorizer : AS_BitmapVectorizer {
        CPersistentObjBase* VectorizeBitmapDrawingObj(CPersistentObjBase* bitmap) override
        {
            auto* v = new FakeVectorDrawing;
            // Adding 1000 makes it visible that a value passed through the vectoriser: bitmap 1
            // must arrive as 1001, not as 1.
            v->value = static_cast<FakeBitmapDrawing*>(bitmap)->value + 1000;
            return v;
        }
    };
    struct Provider : UT_ImportProviderAbstract {
        std::shared_ptr<AS_BitmapVectorizer> GetBitmapVectorizer(const AS_CellIterator&, CAnimationSetObj*,
                                                                 eVectorizationType t, bool) override
        {
            // Kept for the check at the end. The member starts at -1, so an expected 1 also proves
            // that the provider was asked at all.
            type = t;
            return std::make_shared<Vectorizer>();
        }
        bool IsMovieFormatSupported(const UT_String&) override { return false; }
        bool ImportFromBuffer(const UT_String&, CDopeSheetObj&, UT_Progress*, char*, unsigned) override { return false; }
        UT_Command* ExecuteFlashImportCommand(const unsigned char*, unsigned long, const UT_String&, CDopeSheetObj&,
                                              CAnimationSetObj*, UT_Progress*) override
        {
            return nullptr;
        }
        UT_Command* ExecuteMovieClipImportCmd(const PL_FileSpec&, const UT_String&, int, float, CDopeSheetObj&,
                                              CAnimationSetObj*, UT_Progress*) override
        {
            return nullptr;
        }
        int type = -1;
    } provider;
    struct Log : UT_ProgressLogger {
        void ProcessLogStep(eStepType, const UT_String& text) override { steps->push_back(text.utf8()); }
        bool ProcessIsCanceled() override { return false; }
        void ProcessUpdate() override {}
        // Points to a vector owned by the test, so the collected texts do not depend on how long
        // the logger lives. It has no initial value and must be set before the logger is
        // installed, because ProcessLogStep writes through it.
        std::vector<std::string>* steps;
    };
    std::vector<std::string> steps;
    auto* log = new Log;
    log->steps = &steps;
    UT_ProgressLogger::SetImpl(log);
    UT_ImportProviderAbstract::_instance = &provider;

    Level source(AS_BitmapLevelObj::BuildLevel(UT_String("S"), 1));
    auto* b1 = new FakeBitmapDrawing;
    b1->value = 1;
    auto* b2 = new FakeBitmapDrawing;
    b2->value = 2;
    AddDrawing(*source, "1", 0, b1);
    AddDrawing(*source, "2", 0, b2);
    Expose(*source, {"1", "2"});
    auto seq = Capture(*source, 0, 2);
    Level target = Vector("T", 2);
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    ASSERT_TRUE(Drop(*target, 0, 2, *seq, Mode(2), banks, table));
    EXPECT_EQ(ValueOf(*target, "1"), 1001);
    EXPECT_EQ(ValueOf(*target, "2"), 1002);
    // One log step per bitmap, in frame order.
    EXPECT_EQ(steps, (std::vector<std::string>{"Vectorizing Bitmap 1", "Vectorizing Bitmap 2"}));
    EXPECT_EQ(provider.type, 1);
    // The provider is a local object behind a global pointer, so the pointer must be cleared
    // before the test returns.
    UT_ImportProviderAbstract::_instance = nullptr;
    UT_ProgressLogger::SetImpl(nullptr);
}

TEST_F(Sequences, DropDrawingAddsAndExposesOneDrawing)
{
    Level level = Vector("T", 2);
    DD_SharedCellsBankList banks;
    ASSERT_TRUE(level->DropDrawing(new FakeVectorDrawing, 2, Mode(2), banks));
    // Dropping at frame 2 of an element without cells creates empty ones for frames 0 and 1.
    EXPECT_EQ(Names(*level), ".,.,1");
    ASSERT_TRUE(level->DropDrawing(new FakeVectorDrawing, 0, Mode(3), banks));
    // Mode 3 adds drawing "2" without exposing it. Unlike DropSequence in that mode, DropDrawing
    // still reports success, and the bank has the new drawing's label.
    EXPECT_EQ(Names(*level), ".,.,1");
    EXPECT_EQ(level->GetCommon()->GetDrawingCount(), 2u);
    EXPECT_EQ(banks.FindBank(UT_String("T"))->FindCell(UT_String("2")), UT_String("2"));
}

TEST_F(Sequences, TemplateUpdateQueryAndApply)
{
    const UT_Id templ(500), version(3);
    // The template's cells: drawings 1 and 2 of element "Hero" with template drawing ids 11 and 12.
    Level templLevel = Vector("Hero", 1);
    const DopeSheetDrawingId t1 = AddDrawing(*templLevel, "1", 100);
    const DopeSheetDrawingId t2 = AddDrawing(*templLevel, "2", 200);
    // These ids tie the drawings to template 500, version 3. The capture below carries them in its
    // frames, and the query matches on template drawing ids 11 and 12.
    templLevel->GetDrawing(t1)->SetTemplateId(UT_Id(11), templ, version);
    templLevel->GetDrawing(t2)->SetTemplateId(UT_Id(12), templ, version);
    Expose(*templLevel, {"1", "2"});
    auto seq = Capture(*templLevel, 0, 2);

    // The scene's element took drawing 1 from an older version of the template.
    Level level = Vector("Hero", 2);
    const DopeSheetDrawingId mine = AddDrawing(*level, "1", 7);
    level->GetDrawing(mine)->SetTemplateId(UT_Id(11), templ, UT_Id(2));
    DD_DropMode mode = Mode(2);
    mode.SetTemplateSource(templ, version);

    DD_DrawingUpdateInfoCol col;
    col.SetTemplateLevelName(UT_String("Hero"));
    level->QueryUpdateDrawings(*seq, mode, col);
    // One entry per template drawing: drawing 11 is found as "1" with the older version 2, and
    // drawing 12 has no counterpart here. The missing one comes first in the order.
    ASSERT_EQ(col.Size(), 2u);
    const DD_DrawingUpdateInfo& missing = *col.Begin();
    EXPECT_EQ(missing.m_drawingId, DopeSheetDrawingId());
    EXPECT_TRUE(missing.m_new);
    EXPECT_EQ(missing.m_drawingName, UT_String("Hero-2"));
    const DD_DrawingUpdateInfo& found = *std::next(col.Begin());
    EXPECT_EQ(found.m_drawingId, mine);
    // This is the version the scene's drawing has now, not the one on offer. It moves from 2 to 3
    // when the update is applied.
    EXPECT_EQ(found.m_templateVersionId, UT_Id(2));
    EXPECT_EQ(found.m_templateDrawingName, UT_String("Hero-1"));
    EXPECT_TRUE(found.m_sameElement);

    // Nothing matches an element without template drawings: no entries.
    Level stranger = Vector("Other", 3);
    AddDrawing(*stranger, "1", 1);
    DD_DrawingUpdateInfoCol none;
    none.SetTemplateLevelName(UT_String("Hero"));
    stranger->QueryUpdateDrawings(*seq, mode, none);
    EXPECT_EQ(none.Size(), 0u);

    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    std::set<CPersistentObjBase*> loaded, used;
    // Entries are authorised unless refused, so the update runs straight from the query's result.
    // It replaces the content of "1" and creates "2".
    ASSERT_TRUE(level->UpdateDrawings(*seq, banks, table, mode, col, loaded, used, 1));
    EXPECT_EQ(ValueOf(*level, "1"), 100);
    EXPECT_EQ(ValueOf(*level, "2"), 200);
    EXPECT_EQ(level->GetDrawing(mine)->GetTemplateVersionId(), version);
    // "loaded" collects the objects read from the sequence and "used" those that drawings took
    // over. Equal sets mean that no object is left for the caller to free.
    EXPECT_EQ(loaded, used);
    ASSERT_NE(banks.FindBank(UT_String("Hero")), nullptr);
    EXPECT_NE(banks.FindBank(UT_String("Hero"))->GetCells().at(UT_String("1")).m_savedContent, nullptr);

    // A refused entry leaves its drawing alone.
    Level again = Vector("Hero", 4);
    const DopeSheetDrawingId kept = AddDrawing(*again, "1", 7);
    again->GetDrawing(kept)->SetTemplateId(UT_Id(11), templ, UT_Id(2));
    DD_DrawingUpdateInfoCol refused;
    refused.SetTemplateLevelName(UT_String("Hero"));
    again->QueryUpdateDrawings(*seq, mode, refused);
    ASSERT_TRUE(refused.SetAuthorisation(again->GetCommonLevelId(), kept, UT_String(), false));
    // A missing drawing has no id of its own, so its entry is picked out by the drawing name the
    // query gave it.
    ASSERT_TRUE(refused.SetAuthorisation(again->GetCommonLevelId(), DopeSheetDrawingId(), UT_String("Hero-2"), false));
    DD_SharedCellsBankList banks2;
    DB_RegisterObjList table2;
    std::set<CPersistentObjBase*> loaded2, used2;
    again->UpdateDrawings(*seq, banks2, table2, mode, refused, loaded2, used2, 1);
    EXPECT_EQ(ValueOf(*again, "1"), 7);
    EXPECT_EQ(again->GetDrawing(UT_String("2")), nullptr);
    EXPECT_TRUE(used2.empty());
    // With nothing used, every loaded object still belongs to the caller. Had some been taken
    // over, deleting the whole set would free those twice.
    for (CPersistentObjBase* object : loaded2)
        delete object;
}

// Capture, drop into an empty element, capture again: the same labels,
// notes and sharing; undoing the drop leaves the stored bytes as they were.
TEST_F(Sequences, PropertyCaptureDropCaptureAndUndo)
{
    // A fixed seed, so each run goes through the same 40 rounds and a failure can be repeated from
    // the round number in the trace.
    std::mt19937 random(20261214);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Level source = Vector("S", 1);
        const int drawings = 1 + static_cast<int>(random() % 4);
        for (int d = 1; d <= drawings; ++d)
            AddDrawing(*source, std::to_string(d).c_str(), d * 10);
        const int frames = 1 + static_cast<int>(random() % 8);
        std::vector<std::string> cells;
        for (int f = 0; f < frames; ++f) {
            // 0 stands for an empty cell and 1 to drawings for a drawing's name. A round may leave
            // some drawings unexposed or all cells empty.
            const int pick = static_cast<int>(random() % (drawings + 1));
            cells.push_back(pick == 0 ? std::string(".") : std::to_string(pick));
        }
        Expose(*source, cells);
        for (int f = 0; f < frames; ++f)
            if (random() % 3 == 0)
                source->SetCellAnnotation(f, UT_String(("n" + std::to_string(f)).c_str()));
        auto seq = Capture(*source, 0, frames);

        CDopeSheetObj scene;
        scene.Initialize(1, UT_String("Scene"), nullptr);
        // Kept as a raw pointer because the scene takes over the element in AddLevel.
        AS_DrawingLevelObj* target = AS_VectorGraphicLevelObj::BuildLevel(UT_String("T"), scene.GetNextLevelId());
        scene.AddLevel(target, false);
        // Stores the whole scene, so a comparison covers cells, drawings and counters at once. The
        // check inside uses EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        const auto bytesOf = [](const CDopeSheetObj& s) {
            DB_MemFile file;
            CPersistentStore store(&file, true);
            EXPECT_TRUE(store.StoreObject(&s));
            return BytesOf(file);
        };
        const Bytes before = bytesOf(scene);
        // Keeps the comparisons below from passing on two almost empty stores.
        ASSERT_GT(before.size(), 16u);
        // Noted before the drop, since deleting drawings does not take the counter back. Without
        // resetting it the stored bytes would still differ after the undo.
        const int32_t nextId = target->GetCommon()->GetNextDrawingId();
        DD_SharedCellsBankList banks;
        DB_RegisterObjList table;
        // The result is not checked, because a round with nothing but empty cells has nothing to
        // write.
        Drop(*target, 0, frames, *seq, Mode(2), banks, table);
        const bool anyExposed = std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return c != "."; });
        // Empty cells write nothing where nothing is exposed.
        EXPECT_EQ(bytesOf(scene) != before, anyExposed);
        auto again = Capture(*target, 0, frames);
        ASSERT_EQ(again->CountFrames(), seq->CountFrames());
        for (unsigned k = 0; k < seq->CountFrames(); ++k) {
            auto* a = dynamic_cast<DD_DragFrame*>(seq->GetFrame(k));
            auto* b = dynamic_cast<DD_DragFrame*>(again->GetFrame(k));
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a) {
                EXPECT_EQ(a->GetLabel(), b->GetLabel());
                EXPECT_EQ(a->GetAnnotation(), b->GetAnnotation());
            }
        }
        // Drawing ids need not agree between the two elements, so the pattern of sharing is
        // compared instead. For cells "1,2,1", frames 0 and 2 must be equal in both elements and
        // frames 0 and 1 different in both.
        for (int f = 0; f < frames; ++f)
            for (int g = 0; g < frames; ++g)
                EXPECT_EQ(source->GetCellDrawingId(f) == source->GetCellDrawingId(g),
                          target->GetCellDrawingId(f) == target->GetCellDrawingId(g));

        // Undo: the drawings the drop made go, the cells it wrote go, the
        // counter goes back.
        DC_DrawingSelection undo;
        banks.BuildDrawingSelection(1, undo);
        // Deleting every reported drawing is right here because the target began without any, so
        // each one was made by the drop. Entries with saved content would have to be restored
        // instead.
        for (auto it = undo.BeginDrawing(); it != undo.EndDrawing(); ++it)
            target->DeleteDrawing(it->GetKey().GetDrawingId());
        DD_DropMode remove = Mode(2);
        remove.SetReadMode(DD_DropMode::kRemove);
        target->DeleteCells(0, frames, remove);
        target->GetCommon()->SetNextDrawingId(nextId);
        EXPECT_EQ(bytesOf(scene), before);
    }
}

TEST_F(Sequences, CreatedDrawingsTakeTemplateIdsFromTheModeOrTheFrame)
{
    Level source = Vector("S", 1);
    const DopeSheetDrawingId one = AddDrawing(*source, "1", 10);
    source->GetDrawing(one)->SetTemplateId(UT_Id(31), UT_Id(600), UT_Id(4));
    Expose(*source, {"1"});
    struct Case {
        int kind;
        UT_Id drawing, templ, version;
    };
    // The mode names template 700, version 9, and the frame carries 600, version 4. In the second
    // case template and version come from the mode, but the template drawing id, 31, still comes
    // from the frame.
    const Case cases[] = {
        {DD_DropMode::kNoTemplate, UT_Id(), UT_Id(0), UT_Id(0)},
        {DD_DropMode::kModeTemplate, UT_Id(31), UT_Id(700), UT_Id(9)},
        {DD_DropMode::kFrameTemplate, UT_Id(31), UT_Id(600), UT_Id(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto seq = Capture(*source, 0, 1);
        Level target = Vector("T", 2);
        DD_DropMode mode = Mode(2);
        mode.SetTemplateSource(UT_Id(700), UT_Id(9));
        mode.SetTemplateSourceKind(c.kind);
        DD_SharedCellsBankList banks;
        DB_RegisterObjList table;
        ASSERT_TRUE(Drop(*target, 0, 1, *seq, mode, banks, table));
        AS_DopeSheetDrawingObj* made = target->GetDrawing(UT_String("1"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetTemplateId(), c.templ);
        EXPECT_EQ(made->GetTemplateVersionId(), c.version);
        // Without a template the template drawing id is left unchecked.
        if (c.kind != DD_DropMode::kNoTemplate) {
            EXPECT_EQ(made->GetTemplateDrawingId(), c.drawing);
        }
    }
}

// ---- labelled sequences against an element's drawings ----

namespace {

// "suffix:value" of every drawing in id order (-1: no object).
std::string DrawingsInIdOrder(AS_DrawingLevelObj& level)
{
    // The iteration goes by id, and ids rise as drawings are made. The result thus shows the order
    // of creation, with drawings that were there before the drop in front.
    std::string out;
    AS_CommonDrawingLevel* common = level.GetCommon();
    for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it) {
        auto* v = dynamic_cast<FakeVectorDrawing*>(it->second.GetLoadedDrawingObj());
        if (!out.empty())
            out += ',';
        out += it->second.GetNameSuffix().utf8() + ":" + std::to_string(v ? v->value : -1);
    }
    return out;
}

struct LabelledFrame {
    const char* label; // null: an empty entry
    int content;       // 0: no content; frames of one value share one data store
};

// Existing drawings are created first, then the renames are applied in the order listed, and then
// the frames are dropped in write mode 2.
struct LabelledCase {
    const char* what;
    std::vector<std::pair<const char*, int>> existing;     // created in this order
    std::vector<std::pair<int, const char*>> renames;      // existing index, new suffix
    std::vector<LabelledFrame> frames;
    int drawingMode;
    const char* drawings; // expected, id order
    const char* cells;    // expected
};

} // namespace

TEST_F(Sequences, LabelledSequencesGiveTheWorkedOutDrawingsInEveryLocale)
{
    // Taken names are matched without case, and a newcomer gets the highest number in use plus
    // one. In "mixed labels", "a" clashes with "A" and becomes 1, as no number is in use yet.
    // Later "b" clashes with "B": "12b" counts as 12, so it becomes 13. In "renamed drawings" the
    // element holds "b" and "7": "2" is free, "7" becomes 8, "B" becomes 9, and "1" is free again
    // since its drawing was renamed. With duplicate names the first in id order is replaced.
    const std::vector<LabelledCase> cases = {
        {"gaps", {}, {}, {{"1", 1}, {"3", 3}, {"7", 7}}, 2, "1:1,3:3,7:7", "1,3,7"},
        {"repeated labels and contents", {}, {}, {{"1", 1}, {"2", 2}, {"1", 1}, {"2", 2}}, 2, "1:1,2:2", "1,2,1,2"},
        {"one label, two contents", {}, {}, {{"1", 1}, {"1", 2}}, 2, "1:1,2:2", "1,2"},
        {"labels taken in the element", {{"1", 5}, {"4", 6}}, {}, {{"1", 1}, {"2", 2}, {"4", 4}}, 2,
         "1:5,4:6,5:1,2:2,6:4", "5,2,6"},
        {"mixed labels", {}, {}, {{"A", 1}, {"a", 2}, {"x9", 3}, {"10", 4}, {"B", 5}, {"12b", 6}, {"b", 7}}, 2,
         "A:1,1:2,x9:3,10:4,B:5,12b:6,13:7", "A,1,x9,10,B,12b,13"},
        {"renamed drawings", {{"1", 5}, {"2", 6}}, {{1, "7"}, {0, "b"}}, {{"2", 1}, {"7", 2}, {"B", 3}, {"1", 4}}, 2,
         "b:5,7:6,2:1,8:2,9:3,1:4", "2,8,9,1"},
        {"renamed back and forth", {{"3", 5}, {"4", 6}}, {{0, "9"}, {0, "3"}, {1, "x"}},
         {{"4", 1}, {"3", 2}, {"X", 3}, {"9", 4}}, 2, "3:5,x:6,4:1,5:2,6:3,9:4", "4,5,6,9"},
        {"replacing, with repeats", {{"1", 5}}, {}, {{"1", 1}, {"1", 1}, {"2", 2}}, 1, "1:1,2:2", "1,1,2"},
        {"replacing a renamed drawing", {{"1", 5}, {"2", 6}}, {{0, "5"}}, {{"5", 1}, {"1", 2}}, 1, "5:1,2:6,1:2",
         "5,1"},
        {"one object under two labels", {{"3", 30}}, {}, {{"1", 1}, {"3", 1}}, 2, "3:30,1:1", "1,1"},
        {"no content and empty entries", {}, {}, {{"5", 0}, {nullptr, 0}, {"5", 0}}, 2, "5:-1", "5,.,5"},
        {"duplicate names in the element", {{"2", 5}, {"2", 6}}, {}, {{"2", 1}, {"2", 1}}, 1, "2:1,2:6", "2,2"},
    };
    // Holds the default locale in force at this point, which is put back after the loops. The
    // default is global to the process and would otherwise reach into later tests.
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Swedish, QLocale::Sweden)}) {
        QLocale::setDefault(locale);
        for (const LabelledCase& c : cases)
            for (bool lookedUpFirst : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + " / " + locale.name().toStdString() +
                             (lookedUpFirst ? " / looked up first" : ""));
                // One source drawing per content value, captured in turn.
                std::vector<int> values;
                // Collects each content value once, in order of first appearance, so that frames
                // with equal numbers end up with one and the same data store.
                for (const LabelledFrame& f : c.frames)
                    if (f.content && std::find(values.begin(), values.end(), f.content) == values.end())
                        values.push_back(f.content);
                Level source = Vector("S", 1);
                std::vector<std::string> exposed;
                for (int v : values) {
                    // The source names start with "s" and never match a label of the cases. A name
                    // that leaked from the source instead of coming from the frame would show up
                    // at once.
                    AddDrawing(*source, ("s" + std::to_string(v)).c_str(), v);
                    exposed.push_back("s" + std::to_string(v));
                }
                Expose(*source, exposed);
                auto captured = Capture(*source, 0, static_cast<long>(values.size()));
                // Put together by hand from the data in "captured", which is declared earlier and
                // so outlives this sequence.
                DD_DragSequence seq;
                for (const LabelledFrame& f : c.frames) {
                    if (!f.label) {
                        seq.AddFrame(nullptr, false);
                        continue;
                    }
                    CPersistentObjBase* data = nullptr;
                    if (f.content) {
                        // The search always succeeds, because the list was built from these same
                        // frames. The position found is also the frame number in the capture.
                        const size_t at = std::find(values.begin(), values.end(), f.content) - values.begin();
                        data = static_cast<DD_DragFrame*>(captured->GetFrame(static_cast<unsigned>(at)))->GetDataFrame();
                    }
                    seq.AddFrame(new DD_DragFrame(data, false, UT_String(f.label), UT_Id(), UT_Id(0), UT_Id(0),
                                                  UT_String()),
                                 true);
                }
                Level target = Vector("T", 2);
                // Renames refer to drawings by their place in this list, not by name, since a name
                // may change more than once: "3" becomes "9" and then "3" again.
                std::vector<DopeSheetDrawingId> ids;
                for (const auto& [suffix, value] : c.existing)
                    ids.push_back(AddDrawing(*target, suffix, value));
                // Looked up first: what the element knows of its names must
                // follow the renames below.
                if (lookedUpFirst)
                    EXPECT_EQ(target->GetDrawing(UT_String("none")), nullptr);
                for (const auto& [index, suffix] : c.renames)
                    target->GetDrawing(ids[static_cast<size_t>(index)])->SetNameSuffix(UT_String(suffix));
                DD_SharedCellsBankList banks;
                DB_RegisterObjList table;
                ASSERT_TRUE(Drop(*target, 0, static_cast<long>(c.frames.size()), seq, Mode(2, c.drawingMode), banks,
                                 table));
                EXPECT_EQ(DrawingsInIdOrder(*target), c.drawings);
                EXPECT_EQ(Names(*target), c.cells);
            }
    }
    QLocale::setDefault(before);
}

TEST_F(Sequences, NameLookupsFollowRenamesDeletesMovesAndTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Level level = Vector("T", 2);
    AS_CommonDrawingLevel* common = level->GetCommon();
    const DopeSheetDrawingId i = AddDrawing(*level, "i", 1);
    const DopeSheetDrawingId two = AddDrawing(*level, "2", 2);
    const DopeSheetDrawingId other = AddDrawing(*level, "Z", 3);
    // Turns a lookup into a plain number, so a failed expectation prints ids: the id of the
    // drawing found, or -1 for none.
    auto found = [&](const char* name) {
        AS_DopeSheetDrawingObj* d = common->GetDrawing(UT_String(name));
        return d ? d->GetDrawingId().GetId() : -1;
    };
    EXPECT_EQ(found("I"), i.GetId());
    EXPECT_EQ(found("\xc3\xa9"), -1);
    // Turkish tells dotted i from dotless I; English does not.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The drawing and its name are unchanged, and just the default locale differs. An index of
    // names built under English must therefore not answer for Turkish.
    EXPECT_EQ(found("I"), -1);
    EXPECT_EQ(found("i"), i.GetId());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    common->GetDrawing(two)->SetNameSuffix(UT_String("e\xcc\x81")); // decomposed é
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    common->GetDrawing(other)->SetNameSuffix(UT_String("I")); // renamed under another locale
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Under English "i" and "I" are one name, so two drawings now match, even though the second
    // was renamed while Turkish was in force. The lower id wins.
    EXPECT_EQ(found("I"), i.GetId()) << "the first in id order";
    EXPECT_EQ(found("\xc3\xa9"), two.GetId()) << "composed and decomposed are equal";
    // The old name must be forgotten after a rename.
    EXPECT_EQ(found("2"), -1);
    common->DeleteDrawing(i);
    // With the first match deleted, the lookup has to move on to the other drawing of the same
    // name and not report a miss.
    EXPECT_EQ(found("i"), other.GetId());
    // A drawing moved in from elsewhere (its suffix never noted here).
    AS_DopeSheetDrawingObj outside;
    outside.SetNameSuffix(UT_String("moved"));
    // The suffix arrives with the move and not through SetNameSuffix on a drawing of this element,
    // so the element is not told of the new name. Creator and id are set afterwards to fit the
    // slot the drawing now sits in.
    common->InsertDrawing(DopeSheetDrawingId(1500)) = std::move(outside);
    common->GetDrawing(DopeSheetDrawingId(1500))->SetCreator(common);
    common->GetDrawing(DopeSheetDrawingId(1500))->SetDrawingId(DopeSheetDrawingId(1500));
    EXPECT_EQ(found("MOVED"), 1500);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(found("MOVED"), 1500);
    // The drawing is named with the decomposed form. Under the C locale the composed form no
    // longer matches it, and just the same sequence of units does, apart from case.
    EXPECT_EQ(found("\xc3\xa9"), -1) << "the C locale compares units, folded";
    EXPECT_EQ(found("e\xcc\x81"), two.GetId());
    // The drawing holding an object, as its object changes.
    auto* object = new FakeVectorDrawing;
    // The lookup goes by pointer, and an object not yet given to a drawing is found nowhere.
    EXPECT_EQ(common->FindDrawingHolding(object), nullptr);
    common->GetDrawing(other)->SetDrawingObj(object);
    EXPECT_EQ(common->FindDrawingHolding(object), common->GetDrawing(other));
    common->GetDrawing(other)->DeleteDrawing();
    // The earlier object is gone after DeleteDrawing, so a new one is asked about. Even if it
    // happens to get the same address, the drawing that held the old one must not be reported.
    EXPECT_EQ(common->FindDrawingHolding(object = new FakeVectorDrawing), nullptr);
    common->GetDrawing(two)->SetDrawingObj(object);
    EXPECT_EQ(common->FindDrawingHolding(object), common->GetDrawing(two));
    common->GetDrawing(DopeSheetDrawingId(1500))->SetDrawingObj(new FakeVectorDrawing);
    // Giving another drawing an object of its own must not disturb the answer for this one.
    EXPECT_EQ(common->FindDrawingHolding(object), common->GetDrawing(two));
    QLocale::setDefault(QLocale::c());
}
