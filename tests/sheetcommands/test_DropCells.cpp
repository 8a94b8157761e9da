// The payload store and the cells-and-levels drop: building payloads from
// selections, the stream's option rules, acceptance, drops as new elements
// and into existing columns with their undo, automatic extension, merges,
// damaged snapshots and the folders a payload may read from.
#include "CellTestSupport.h"
#include "SheetSoundSupport.h"
#include "support/TempDir.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_MemFile.h"
#include "document/elements/AS_DSLevelModifierAbstract.h"
#include "document/project/AS_ProjectServices.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/templates/TB_TemplateKinds.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/dragdrop/DD_DropPathGuard.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Cells = std::vector<std::string>;

// Every message the gateway shows, by type.
class MessageLog : public UT_MessageHandler {
public:
    // The setter gets a pointer to this log while the log is still being built. messages is
    // declared before m_setter, so the vector already exists at that point and outlives the setter
    // on destruction. Keep that order if members are added.
    MessageLog() : m_setter(this) {}
    // Drops the title and the button texts and keeps type and text, with the text as UTF-8 so
    // tests can compare plain strings. Each message is answered with 1, so code that shows one
    // carries on without waiting for a user.
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        messages.emplace_back(type, text.utf8());
        return 1;
    }
    std::vector<std::pair<MessageType, std::string>> messages;

private:
    UT_MsgHandlerSetter m_setter;
};

// The fixture lays two drawing columns of ten cells, frames 0 to 9, and the tests derive their
// expected cells from these layouts. Changing a layout in the constructor changes expected values
// in most tests below, so trace them again by hand when you do.
class DropCells : public ::testing::Test, public CellScene {
protected:
    // Both elements have numbered drawings, four for Anna and three for Bert, so the name in a
    // cell tells which drawing is shown. The spy is cleared last, which leaves only the
    // notifications of the test body in spy.kinds.
    DropCells()
    {
        anna = AddNumbered("Anna", 4);
        bert = AddNumbered("Bert", 3);
        Lay(anna, 0, {"1", "1", "2", "2", "3", "3", "4", "4", "1", "2"});
        Lay(bert, 0, {"1", "2", "2", "3", "3", "3", "1", "1", "2", "2"});
        spy.Clear();
    }
    // Column positions depend on the composition order, which the order of creation need not
    // match. Sorting by visible index hands the columns over from left to right whichever way the
    // two were placed.
    AS_COVisIdxCol Both() const
    {
        AS_COVisIdxCol columns{Column(anna), Column(bert)};
        std::sort(columns.begin(), columns.end(),
                  [](const AS_COVisIdx& a, const AS_COVisIdx& b) { return a.GetIndex() < b.GetIndex(); });
        return columns;
    }
    // A payload read back from a snapshot of the columns.
    std::unique_ptr<DD_DragObject> Payload(const AS_COVisIdxCol& columns, int first, int last, DD_DropMode& mode,
                                           DD_DragMode dragMode = DD_DragMode())
    {
        // The selection goes through bytes instead of being built in memory, so tests drop what a
        // reader makes of the stream. last is inclusive: 2 and 7 give six frames. mode serves both
        // ways: it goes in with the selection and is then passed to the reader with keep set to
        // false, which replaces options such as the drawing option but leaves the caller's write
        // mode.
        std::unique_ptr<DB_MemFile> file(
            DD_DragUtilCmd::StoreSelection(*scene, *Order(), columns, first, last, dragMode, mode));
        // Writing leaves the position at the end of the data, so the file is rewound before the
        // reading store is set up. The file version is set by hand because the reader works under
        // the version the store was given.
        file->Reset();
        CPersistentStore store(file.get(), true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        return std::unique_ptr<DD_DragObject>(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, false));
    }
    // Lists the level ids in composition order. A test takes this list before a drop and looks for
    // ids missing from it afterwards, which finds new elements wherever they were inserted.
    std::vector<DopeSheetLevelId> Ids() const
    {
        std::vector<DopeSheetLevelId> ids;
        for (int i = 0; i < Order()->GetSize(); ++i)
            ids.push_back(Order()->GetLevelId(i));
        return ids;
    }
    AS_VectorGraphicLevelObj* anna = nullptr;
    AS_VectorGraphicLevelObj* bert = nullptr;
};

// ---- building payloads ----

TEST_F(DropCells, ThreeColumnsOverFramesFiveToNineGiveOneRun)
{
    AS_VectorGraphicLevelObj* cleo = AddNumbered("Cleo", 1);
    AS_COVisIdxCol three{Column(anna), Column(bert), Column(cleo)};
    // A sequence is described by its first frame and its number of frames, not by first and last.
    // Frames 5 to 9 are five frames, so each column reads {5, 5}. The runs follow the same
    // pattern: {0, 3} is one run from column 0 over three columns. The compare info adds three
    // letters per column.
    DD_CellItrDragAdapter payload(*scene, *Order(), three, 5, 9, DD_DragMode());
    DD_DragLevelDescriptorList* descriptors = payload.GetLevelDescriptorList();
    ASSERT_NE(descriptors, nullptr);
    ASSERT_EQ(descriptors->CountObjectDescriptor(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(descriptors->GetLevelDescriptor(i)->GetSequenceNumbers(), (std::vector<int32_t>{5, 5})) << i;
    EXPECT_EQ(descriptors->GetRuns(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(descriptors->GetDragCompareInfo(), "VECVECVEC");

    // A range whose last frame lies before its first is an empty selection and not an error. The
    // descriptor list still exists and still holds a descriptor for the column, but there are no
    // runs and no sequences in it.
    DD_CellItrDragAdapter none(*scene, *Order(), three, 9, 5, DD_DragMode());
    ASSERT_NE(none.GetLevelDescriptorList(), nullptr);
    EXPECT_TRUE(none.GetLevelDescriptorList()->GetRuns().empty());
    EXPECT_EQ(none.GetLevelDescriptorList()->GetLevelDescriptor(0)->CountSequences(), 0u);
}

TEST_F(DropCells, APegAndItsChildGiveDepthsOneAndTwoTheChildAloneOne)
{
    AS_PegLevelObj* peg = AddPeg("Peg");
    // Reparenting can move columns, so the calls to Column below are made after it and see the new
    // positions.
    ASSERT_TRUE(Order()->ChangeParent(Order()->GetIdxFromLevelId(anna->GetLevelId()),
                                      Order()->GetIdxFromLevelId(peg->GetLevelId())));
    DD_CellItrDragAdapter together(*scene, *Order(), AS_COVisIdxCol{Column(peg), Column(anna)}, 0, 3, DD_DragMode());
    ASSERT_NE(together.GetLevelDescriptorList(), nullptr);
    EXPECT_EQ(together.GetLevelDescriptorList()->GetLevelDescriptor(0)->GetDepth(), 1);
    EXPECT_EQ(together.GetLevelDescriptorList()->GetLevelDescriptor(1)->GetDepth(), 2);
    EXPECT_EQ(together.GetLevelDescriptorList()->GetDragCompareInfo(), "PEGVEC");
    // Depth counts from the top of the payload, not of the scene. Anna still hangs under the peg
    // here, but the peg is not part of this payload, so she gets depth 1 where she had 2 together
    // with her parent.
    DD_CellItrDragAdapter alone(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 3, DD_DragMode());
    EXPECT_EQ(alone.GetLevelDescriptorList()->GetLevelDescriptor(0)->GetDepth(), 1);
}

// ---- the stream's option rules ----

TEST_F(DropCells, ASnapshotAlwaysCarriesDrawingOptionTwo)
{
    // The caller's option is stored as 2 whichever of the three values it had. The mode used for
    // reading starts at 7, a value that was not stored, so a 2 afterwards can only have come from
    // the reading call.
    for (int32_t option : {0, 1, 2}) {
        DD_DropMode asked;
        asked.SetDrawingMode(option);
        std::unique_ptr<DB_MemFile> file(DD_DragUtilCmd::StoreSelection(At(anna, 0, 3), DD_DragMode(true), asked));
        file->Reset();
        CPersistentStore store(file.get(), true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        DD_DropMode read;
        read.SetDrawingMode(7);
        std::unique_ptr<DD_DragObject> object(DD_DragUtilCmd::GetDragObjectFromStore(store, read, false));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(read.GetDrawingMode(), 2) << option;
    }
}

TEST_F(DropCells, KeepOptionsKeepsTheCallersModeExceptADrawingOptionOfTwo)
{
    // Each row is one read of the same stream: the keep flag, the drawing option the caller holds
    // beforehand, and the three values the caller's mode must hold afterwards.
    struct Case {
        bool keep;
        int32_t callerOption;
        int32_t expectOption;
        bool expectVelocity;
        int32_t expectWrite;
    };
    // Stored: drawing option 0, velocity off, write mode 2; the caller's
    // write mode (4) stays whatever keep says.
    DD_DropMode stored(DD_DropMode::kOverwrite);
    stored.SetDrawingMode(0);
    stored.SetVelocity(false);
    DD_CellItrDragAdapter payload(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 3, DD_DragMode());
    DB_MemFile file;
    {
        // The inner block ends the writing store before the file is rewound and read, so writer
        // and reader do not share the file at the same time.
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        ASSERT_TRUE(DD_DragUtilCmd::StoreDragObjectToStore(store, payload, stored));
    }
    // With keep on, option 1 stays 1, but option 2 gives way to the stored 0. With keep off, both
    // become 0. Velocity is not set on the caller's mode, so it has the constructor's value, on,
    // and turns off only in the two rows that take the stored options.
    for (Case c : {Case{true, 1, 1, true, 4}, Case{true, 2, 0, true, 4}, Case{false, 1, 0, false, 4},
                   Case{false, 2, 0, false, 4}}) {
        SCOPED_TRACE(testing::Message() << "keep " << c.keep << " option " << c.callerOption);
        // All four rows read the one stream written above, so it has to be rewound each time.
        file.Reset();
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        DD_DropMode mode(DD_DropMode::kMerge);
        mode.SetDrawingMode(c.callerOption);
        std::unique_ptr<DD_DragObject> object(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, c.keep));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(mode.GetDrawingMode(), c.expectOption);
        EXPECT_EQ(mode.IsVelocity(), c.expectVelocity);
        EXPECT_EQ(mode.GetWriteMode(), c.expectWrite);
        EXPECT_EQ(object->GetDataVersion(), DD_DragObject::kDefaultDataVersion);
    }
}

TEST_F(DropCells, DataVersionZeroIsReadUnderTheStoresOwnVersion)
{
    DD_CellItrDragAdapter built(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 3, DD_DragMode());
    // The adapter gives up its data, its descriptors and its bitmap list to a new drag object. The
    // point of the copy is the last argument: data version 0 instead of the version the adapter
    // would carry.
    DD_DragObject zero(built.ReleaseDragDataObject(), built.ReleaseDragObjectDescriptor(), built.ReleaseDragBmpList(),
                       0);
    // The two versions lie on either side of the bitmap list's limit. At 57 the test 57 > 57 is
    // false and the list must be missing after reading, while at 64 it must be there.
    for (int version : {57, 64}) {
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(version);
            ASSERT_TRUE(DD_DragUtilCmd::StoreDragObjectToStore(store, zero, DD_DropMode()));
            // Storing may work under another version for a while, but the store must come back
            // with the version it was given. The same is checked after reading.
            EXPECT_EQ(store.GetFileVersion(), version);
        }
        file.Reset();
        CPersistentStore store(&file, true);
        store.SetFileVersion(version);
        DD_DropMode mode;
        std::unique_ptr<DD_DragObject> object(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, true));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetDataVersion(), version);
        // The bitmap list travels only above version 57.
        EXPECT_EQ(object->GetDragBmpList() != nullptr, version > 57);
        EXPECT_EQ(store.GetFileVersion(), version);
        // Nothing may be left over after reading. If writer and reader disagreed on which fields
        // belong to a version, such as the bitmap list, unread bytes would remain here.
        EXPECT_EQ(file.Remaining(), 0u);
    }
}

// ---- acceptance ----

TEST(DropAcceptance, SingleColumnTable)
{
    struct Case {
        const char* payload;
        const char* target;
        int column;
        bool link;
        bool drops;
    };
    // Target strings hold three letters per column, so column 1 of PEGVEC is its VEC half. A
    // payload of two columns needs two from the start column on: VECVEC at 1 finds only one and is
    // refused, at 0 of VECVEC it fits. VE is not a whole column, and columns 2 and -1 lie outside
    // PEGVEC. A bitmap column is taken by a vector column, and a link is refused even where the
    // types match.
    const Case cases[] = {
        {"VEC", "PEGVEC", 1, false, true},   {"VEC", "PEGVEC", 0, false, false},
        {"BMP", "PEGVEC", 1, false, true},   {"BMP", "PEGVEC", 0, false, false},
        {"BMP", "VEC", 0, false, true},      {"VECVEC", "PEGVEC", 1, false, false},
        {"VECVEC", "VECVEC", 0, false, true}, {"VEC", "PEGVEC", 1, true, false},
        {"VEC", "VE", 0, false, false},      {"VEC", "PEGVEC", 2, false, false},
        {"VEC", "PEGVEC", -1, false, false}, {"SND", "VECSND", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.payload << " on " << c.target << " at " << c.column);
        DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
        mode.SetLink(c.link);
        const DD_DropMode use =
            DD_CellItrDragAdapter::CanDrop(mode, c.payload, c.target, AS_COVisIdx(AS_COVisIdx::AllGroup, c.column));
        EXPECT_EQ(use.IsDrop(), c.drops);
        // An accepted drop must hand the mode back unchanged. For a refused one only the drop flag
        // is looked at, since the other options of the result do not matter then.
        if (c.drops)
            EXPECT_EQ(use, mode);
    }
}

TEST(DropAcceptance, PegAndVectorCrossOverWithTheirFlags)
{
    const DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    // This overload takes no column and compares the payload with the whole target, and here a peg
    // and a vector column accept each other. A peg on a vector column switches drawing timing off,
    // as a peg brings no drawings, and takes over the caller's choice for peg functions. The other
    // direction leaves drawing timing on.
    const DD_DropMode pegOnVector = DD_CellItrDragAdapter::CanDrop(mode, "PEG", "VEC");
    EXPECT_TRUE(pegOnVector.IsDrop());
    EXPECT_FALSE(pegOnVector.IsDrawingTiming());
    EXPECT_TRUE(pegOnVector.IsPegToVec());
    EXPECT_EQ(pegOnVector.IsAllPegFunctions(), mode.IsAllPegFunctions());
    const DD_DropMode vectorOnPeg = DD_CellItrDragAdapter::CanDrop(mode, "VEC", "PEG");
    EXPECT_TRUE(vectorOnPeg.IsDrop());
    EXPECT_TRUE(vectorOnPeg.IsVecToPeg());
    EXPECT_TRUE(vectorOnPeg.IsDrawingTiming());
}

TEST(DropAcceptance, ColumnsTable)
{
    struct Case {
        const char* payload;
        const char* target;
        std::vector<int> columns;
        bool link;
        bool drops;
    };
    // The columns are matched by position in the list, not by their place in the sheet. For VECSND
    // on SNDPEGVEC, {2, 0} puts VEC on column 2 and SND on column 0, which fits. {0, 2} pairs VEC
    // with SND and is refused. The number of columns must match too: VECVEC with the single column
    // 1 is refused.
    const Case cases[] = {
        {"VEC", "VECPEG", {1}, false, true},         {"PEG", "PEGVEC", {1}, false, true},
        {"BMP", "VEC", {0}, false, true},            {"VECSND", "SNDPEGVEC", {2, 0}, false, true},
        {"VECSND", "SNDPEGVEC", {0, 2}, false, false}, {"VECVEC", "PEGVEC", {1}, false, false},
        {"VEC", "PEGVEC", {1}, true, false},         {"VEC", "VE", {0}, false, false},
        {"SND", "VECVEC", {0, 1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.payload << " on " << c.target);
        DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
        mode.SetLink(c.link);
        AS_COVisIdxCol columns;
        for (int i : c.columns)
            columns.emplace_back(AS_COVisIdx::AllGroup, i);
        EXPECT_EQ(DD_CellItrDragAdapter::CanDrop(mode, c.payload, c.target, columns).IsDrop(), c.drops);
    }
}

// ---- drops ----

TEST_F(DropCells, AsNewElementsTheColumnsComeBackWholeAndUndoRemovesThem)
{
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    // Frames 2 to 7 of both columns are six frames, which gives the counts of two levels and six
    // frames expected below.
    std::unique_ptr<DD_DragObject> payload = Payload(Both(), 2, 7, mode);
    ASSERT_NE(payload, nullptr);
    const std::vector<DopeSheetLevelId> before = Ids();
    UT_Command* command = nullptr;
    const UndoRoundTrip::Result r = Trip().Run([&] {
        unsigned levels = 0, frames = 0;
        command = DD_DragUtilCmd::DropObjectToDopeSheet(*payload, nullptr, nullptr, mode, project.get(), *scene,
                                                        *Order(), AS_COVisIdx(AS_COVisIdx::AllGroup, 0), 0, true,
                                                        false, false, true, levels, frames);
        EXPECT_EQ(levels, 2u);
        EXPECT_EQ(frames, 6u);
        // The drop returns its own undo. For new elements this is the command that removes them
        // again, and it is passed on to the undo history, so the test must not delete it.
        EXPECT_NE(dynamic_cast<DC_RemoveLevelCommand*>(command), nullptr);
        Undo().AddUndo(command, UT_String("Paste"));
    }, Purging(*project, {}));
    ASSERT_TRUE(r.recorded);
    std::vector<AS_DrawingLevelObj*> added;
    for (const DopeSheetLevelId& id : Ids())
        if (std::find(before.begin(), before.end(), id) == before.end())
            added.push_back(dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(id)));
    // The round trip ends with the drop in place, so the new elements can be examined here. Their
    // order in the sheet is not assumed: the cells of both are sorted before the comparison.
    // Anna's six are 2 2 3 3 4 4 and Bert's 2 3 3 3 1 1, now starting at frame 0.
    ASSERT_EQ(added.size(), 2u);
    std::vector<Cells> shown;
    for (AS_DrawingLevelObj* level : added)
        shown.push_back(Names(level, 0, 6));
    std::sort(shown.begin(), shown.end());
    std::vector<Cells> expected{Names(anna, 2, 6), Names(bert, 2, 6)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    // Looks for the notification anywhere in the list, so further notifications of the same drop
    // do not upset the test.
    EXPECT_NE(std::find(spy.kinds.begin(), spy.kinds.end(), AS_DopeSheetUpdateData::LevelsAdded), spy.kinds.end());
}

TEST_F(DropCells, IntoExistingColumnsTheOverwrittenCellsComeBackOnUndo)
{
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    std::unique_ptr<DD_DragObject> payload = Payload(AS_COVisIdxCol{Column(anna)}, 0, 3, mode);
    ASSERT_NE(payload, nullptr);
    const UndoRoundTrip::Result r = Trip({anna}).Run([&] {
        unsigned levels = 0, frames = 0;
        UT_Command* command = DD_DragUtilCmd::DropObjectToDopeSheet(
            *payload, nullptr, nullptr, mode, project.get(), *scene, *Order(), Column(anna), 5, false, false, false,
            true, levels, frames);
        ASSERT_NE(command, nullptr);
        Undo().AddUndo(command, UT_String("Paste"));
    });
    ASSERT_TRUE(r.recorded);
    // Anna's first four cells, 1 1 2 2, land on frames 5 to 8 and replace 3 4 4 1. Frame 4 keeps
    // its 3 and frame 9 its 2. The cells come from Anna herself, so the names stay as they are and
    // no drawings are copied.
    EXPECT_EQ(Names(anna, 0, 10), (Cells{"1", "1", "2", "2", "3", "1", "1", "2", "2", "2"}));
    EXPECT_EQ(spy.kinds.back(), AS_DopeSheetUpdateData::TimingChanged);
}

TEST_F(DropCells, CellsDroppedPastTheColumnsEndAreUndoneWithoutPadding)
{
    // Anna holds frames 0-9: four cells overwritten at 8 reach past her end,
    // at 12 they start past it.
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    // The frames worked out for this test hold only when cells are overwritten, so the clipboard
    // default is checked first instead of being taken for granted.
    ASSERT_EQ(mode.GetWriteMode(), DD_DropMode::kOverwrite);
    std::unique_ptr<DD_DragObject> payload = Payload(AS_COVisIdxCol{Column(anna)}, 0, 3, mode);
    ASSERT_NE(payload, nullptr);
    // At 8 the four cells cover 8 to 11, two of them beyond frame 9. At 12 they cover 12 to 15 and
    // leave a gap at 10 and 11. In both cases the undo must cut the column back to its former
    // number of cells; empty cells left at the end would look the same in the sheet but make the
    // size check fail.
    for (const int frame : {8, 12}) {
        SCOPED_TRACE(frame);
        const DD_DropMode use = mode;
        const size_t cells = anna->GetCells().size();
        const UndoRoundTrip::Result r = Trip({anna}).Run([&] {
            unsigned levels = 0, frames = 0;
            UT_Command* command = DD_DragUtilCmd::DropObjectToDopeSheet(
                *payload, nullptr, nullptr, use, project.get(), *scene, *Order(), Column(anna), frame, false,
                false, false, true, levels, frames);
            ASSERT_NE(command, nullptr);
            Undo().AddUndo(command, UT_String("Paste"));
        }, {nullptr, [&] { EXPECT_EQ(anna->GetCells().size(), cells); }, nullptr});
        ASSERT_TRUE(r.recorded);
        EXPECT_EQ(Names(anna, frame, 4), (Cells{"1", "1", "2", "2"}));
        // The round trip leaves the drop done. Taking it back gives the next frame of the loop the
        // original ten cells again.
        ASSERT_TRUE(Undo().Undo());
    }
}

TEST_F(DropCells, ARefusedTargetDropsNothing)
{
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    std::unique_ptr<DD_DragObject> payload = Payload(Both(), 0, 3, mode);
    const QByteArray before = Stored();
    // The payload has two columns and the target is the last visible one, so there is no place for
    // the second.
    const AS_COVisIdx last(AS_COVisIdx::AllGroup, Order()->GetVisibleSize(AS_COVisIdx::AllGroup) - 1);
    unsigned levels = 0, frames = 0;
    EXPECT_EQ(DD_DragUtilCmd::DropObjectToDopeSheet(*payload, nullptr, nullptr, mode, project.get(), *scene, *Order(),
                                                    last, 0, false, false, false, true, levels, frames),
              nullptr);
    // A link is refused even when the cells would become new elements, where no target column has
    // to match.
    DD_DropMode link = mode;
    link.SetLink(true);
    EXPECT_EQ(DD_DragUtilCmd::DropObjectToDopeSheet(*payload, nullptr, nullptr, link, project.get(), *scene, *Order(),
                                                    Column(anna), 0, true, false, false, true, levels, frames),
              nullptr);
    // Comparing the stored bytes of the project shows that a refusal changes nothing at all, not
    // just the cells of the target.
    EXPECT_EQ(Stored(), before);
    // The payload keeps its parts after each attempt.
    EXPECT_NE(payload->GetDragObjectDescriptor(), nullptr);
    EXPECT_NE(payload->GetDragDataObject(), nullptr);
}

TEST_F(DropCells, AutoExtensionIsLeftOutInWriteModeThree)
{
    // One entry stands for one target column, with its level id and common level id. The third id
    // stays empty because nothing new was made for it.
    std::vector<DD_CellItrDragUtil::LevelInfo> infos{{anna->GetLevelId(), anna->GetCommonLevelId(), AS_CommonLevelId()}};
    DD_DropMode mode(DD_DropMode::kOverwrite);
    mode.SetAutoExtendExposure(true);
    mode.SetDrawingTiming(true);
    // The extension is done by the call itself, and what comes back is its undo. With the drop at
    // frame 14 and Anna's last cell at frame 9, frames 10 to 13 are filled with the drawing of
    // frame 9.
    std::unique_ptr<UT_ComplexCommand> extended(
        DD_CellItrDragUtilCmd::ExtendExposure(mode, infos, 14, *scene, *Order(), project.get()));
    ASSERT_NE(extended, nullptr);
    // Frame 9 ("2") now reaches frame 13, the frame before the drop.
    EXPECT_EQ(Names(anna, 8, 6), (Cells{"1", "2", "2", "2", "2", "2"}));
    // This step also prepares the checks that follow. With the column back at last frame 9 there
    // is a gap before frame 14 again, so a null result below comes from the mode and not from a
    // column that is already long enough.
    std::unique_ptr<UT_Command> back(extended->Execute());
    EXPECT_EQ(anna->LastFrame(), 9);

    for (int32_t write : {DD_DropMode::kKeepExposure}) {
        DD_DropMode keep(static_cast<DD_DropMode::WriteMode>(write));
        keep.SetAutoExtendExposure(true);
        keep.SetDrawingTiming(true);
        EXPECT_EQ(DD_CellItrDragUtilCmd::ExtendExposure(keep, infos, 14, *scene, *Order(), project.get()), nullptr);
    }
    DD_DropMode off = mode;
    off.SetAutoExtendExposure(false);
    EXPECT_EQ(DD_CellItrDragUtilCmd::ExtendExposure(off, infos, 14, *scene, *Order(), project.get()), nullptr);
    // A drop at frame 0 has no frames before it, so there is nothing to extend even though the
    // option is on.
    EXPECT_EQ(DD_CellItrDragUtilCmd::ExtendExposure(mode, infos, 0, *scene, *Order(), project.get()), nullptr);
}

// Records the merges a write-mode-4 drop asks for, each with an undo of its own.
class RecordingMerge : public AS_DSLevelModifierAbstract {
public:
    // Executing returns another command of the same kind, so undo and redo can follow each other
    // like those of a real command. All of them count into the merge object's undoRuns through a
    // pointer, so that object has to outlive them; the test below declares it first.
    struct Undo : UT_Command {
        explicit Undo(int* runs) : m_runs(runs) {}
        UT_Command* Execute() override
        {
            ++*m_runs;
            return new Undo(m_runs);
        }
        int* m_runs;
    };
    // Puts itself in place of the shared modifier instance and remembers the one before. The
    // destructor puts that one back, so such objects must end in the reverse order of their
    // creation, as local variables do.
    RecordingMerge() : m_previous(_instance) { _instance = this; }
    ~RecordingMerge() override { _instance = m_previous; }
    // Records the frame and adds one command to the caller's list without touching any cells. The
    // overload for vector columns does the same, so the number of commands tells how many merges
    // were asked for, whichever kind of column was hit.
    void MergeIn(AS_PageLevelObj*, CPersistentObjBase*, CM_PaletteList*, CAnimationSetObj*, AS_SPCompositionOrder&,
                 const AS_DopeSheetId&, const DD_DropMode&, const AS_DropOffset&, int frame,
                 UT_ComplexCommand* command) override
    {
        frames.push_back(frame);
        command->AddCommand(new Undo(&undoRuns));
    }
    void MergeIn(AS_VectorGraphicLevelObj*, CPersistentObjBase*, CM_PaletteList*, CAnimationSetObj*,
                 AS_SPCompositionOrder&, const AS_DopeSheetId&, const DD_DropMode&, const AS_DropOffset&, int frame,
                 UT_ComplexCommand* command) override
    {
        frames.push_back(frame);
        command->AddCommand(new Undo(&undoRuns));
    }
    std::vector<int> frames;
    int undoRuns = 0;

private:
    AS_DSLevelModifierAbstract* m_previous;
};

TEST_F(DropCells, WriteModeFourReliesOnTheMergesOwnUndo)
{
    RecordingMerge merge;
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    // The payload is read back before the write mode is switched, so only the drop itself runs as
    // a merge. Two frames dropped at frame 4 ask for one merge each, at 4 and 5.
    std::unique_ptr<DD_DragObject> payload = Payload(AS_COVisIdxCol{Column(anna)}, 2, 3, mode);
    mode.SetWriteMode(DD_DropMode::kMerge);
    const Cells before = All(anna);
    unsigned levels = 0, frames = 0;
    std::unique_ptr<UT_Command> command(DD_DragUtilCmd::DropObjectToDopeSheet(
        *payload, nullptr, nullptr, mode, project.get(), *scene, *Order(), Column(bert), 4, false, false, false, true,
        levels, frames));
    auto* complex = dynamic_cast<UT_ComplexCommand*>(command.get());
    ASSERT_NE(complex, nullptr);
    EXPECT_EQ(merge.frames, (std::vector<int>{4, 5}));
    // Only the merges' undo: no replace snapshot, no timing notification.
    EXPECT_EQ(complex->GetCount(), 2u);
    EXPECT_EQ(std::count(spy.kinds.begin(), spy.kinds.end(), AS_DopeSheetUpdateData::TimingChanged), 0);
    // Running the combined command must reach both recorded undos, which makes undoRuns 2. The
    // returned redo is held so that it is released at the end of the test.
    std::unique_ptr<UT_Command> redo(complex->Execute());
    EXPECT_EQ(merge.undoRuns, 2);
    EXPECT_EQ(All(anna), before);
}

// ---- damaged snapshots ----

TEST_F(DropCells, ADamagedSnapshotAtUndoIsReportedAndLeavesSceneAndHistory)
{
    DD_DropMode remove;
    remove.SetReadMode(DD_DropMode::kRemove);
    // Gives the history an older step, so that the test can tell whether a failure in the newer
    // step damages what lies below it.
    DC_RemoveCellsCommand earlier(project.get(), true, At(bert, 0, 1), remove, scene->GetDopeSheetId(), -1);
    ASSERT_TRUE(Undo().ExecuteCommand(&earlier, UT_String("Delete Cells")));

    auto* add = new DC_AddCellsCommand(project.get(), true, At(anna, 2, 5), DD_DropMode(DD_DropMode::kOverwrite),
                                       DD_DragMode(true), scene->GetDopeSheetId());
    ASSERT_NE(add->GetSnapshot(), nullptr);
    // The fill below writes bytes 51 to 69, so the snapshot has to be longer than that. The
    // assertion stops the test before memory outside the buffer could be written.
    ASSERT_GT(add->GetSnapshot()->Size(), 80u);
    // The tags after the drop mode and version become an unknown class.
    auto* bytes = const_cast<unsigned char*>(add->GetSnapshot()->GetBuffer());
    std::fill(bytes + 51, bytes + 70, static_cast<unsigned char>(0xEE));
    // The command is put into the history without having been run. Only its snapshot matters here,
    // because undoing this step means loading it.
    Undo().AddUndo(add, UT_String("Delete Cells"));

    MessageLog log;
    // Taken after the older step, so the comparison covers just the damaged undo.
    const QByteArray before = Stored();
    // Undo reports true although the step could not be carried out. The damaged step is used up:
    // one error is shown, the undo count falls from 2 to 1, and no redo is made for something that
    // did not happen.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Stored(), before);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].first, UT_MessageHandler::kError);
    EXPECT_EQ(Undo().GetUndoCount(), 1u);
    EXPECT_EQ(Undo().GetRedoCount(), 0u);
    // The older step still undoes.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Names(bert, 0, 3), (Cells{"1", "2", "2"}));
}

TEST_F(DropCells, ADamagedPayloadOnADropRaisesBeforeAnythingChanges)
{
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    std::unique_ptr<DB_MemFile> file(
        DD_DragUtilCmd::StoreSelection(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 3, DD_DragMode(), mode));
    auto* bytes = file->GetBuffer();
    // Changes every seventh byte from 60 on and leaves the beginning readable, so the failure
    // comes in the middle of loading. XOR with a value other than zero changes each byte it
    // touches.
    for (uint32_t i = 60; i < file->GetLength(); i += 7)
        bytes[i] ^= 0x5A;
    const QByteArray before = Stored();
    MessageLog log;
    file->Reset();
    CPersistentStore store(file.get(), true);
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    AS_CellIterator at = At(bert, 0, 3);
    unsigned levels = 0, frames = 0;
    bool failed = false;
    // A failure arrives through the flag, not as an exception in the caller. The flag is needed
    // next to the null command because a load may also end without a command and without having
    // failed.
    std::unique_ptr<UT_Command> command(DD_DragUtilCmd::SafeLoadSelection(true, project.get(), at, store, mode, false,
                                                                          true, true, levels, frames, failed));
    EXPECT_EQ(command, nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(Stored(), before);
}

// ---- what a payload may read ----

// Counts the template files read for their bitmaps.
class CountingTemplateReader : public TB_TemplateBitmapReader {
public:
    // SetInstance returns the reader that was active before, and the destructor puts it back, so
    // the replacement lasts as long as this object.
    CountingTemplateReader() : m_previous(SetInstance(this)) {}
    ~CountingTemplateReader() override { SetInstance(m_previous); }
    // Answers for each template with one bitmap of three bytes, whatever the file contains. The
    // size of 3 is what the test later looks for in the extracted file.
    bool ReadEmbeddedBitmaps(const PL_FileSpec&, std::vector<TB_EmbeddedBitmap>& bitmaps) override
    {
        ++reads;
        bitmaps.push_back({UT_String("art.png"), {1, 2, 3}});
        return true;
    }
    int reads = 0;

private:
    TB_TemplateBitmapReader* m_previous;
};

TEST_F(DropCells, TemplateFilesAreReadOnlyFromTrustedFolders)
{
    // Cache, extraction and library folder are each made known to the code under test, and outside
    // is deliberately not. The settings belong to the whole process and are taken back by hand at
    // the end of the test.
    TestTempDir cache, library, outside, extracted;
    PL_FileSpec::SetPrivateCacheRoot(PL_FileSpec(UT_String(cache.path().c_str())));
    TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec(UT_String(extracted.path().c_str())));
    DD_DropPathGuard::AddLibraryFolder(UT_String(library.path().c_str()));
    CountingTemplateReader reader;
    for (const TestTempDir* dir : {&cache, &library, &outside}) {
        QFile file(QString::fromStdString(dir->file("cells.tpl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("template");
    }
    // The link lies in the library folder but leads to the file outside. It shows that the place a
    // path finally leads to decides, not the folder its text begins with.
    ASSERT_TRUE(QFile::link(QString::fromStdString(outside.file("cells.tpl")),
                            QString::fromStdString(library.file("link.tpl"))));
    struct Case {
        std::string path;
        bool read;
    };
    // The fifth path starts with the library folder and climbs out of it through its parent into
    // the outside folder, so comparing the beginning of the text would wrongly match. The last
    // path lies in the library, but no such file exists there.
    const Case cases[] = {{cache.file("cells.tpl"), true},
                          {library.file("cells.tpl"), true},
                          {outside.file("cells.tpl"), false},
                          {library.file("link.tpl"), false},
                          {library.file("../" + QDir(QString::fromStdString(outside.path())).dirName().toStdString() +
                                        "/cells.tpl"),
                           false},
                          {library.file("missing.tpl"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MessageLog log;
        const int readsBefore = reader.reads;
        DD_CellItrDragAdapter payload(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 1, DD_DragMode());
        payload.GetDragBmpList()->SetTemplatePath(UT_String(c.path.c_str()));
        std::unique_ptr<UT_Command> command(
            payload.DropToDopsheetObject(project.get(), *scene, *Order(), DD_DropMode::GetClipBoardDefault(), true,
                                         AS_COVisIdx(AS_COVisIdx::AllGroup, 0), 0, false));
        // A refused template does not stop the drop: the cells still arrive and there is a
        // command. What the payload loses is its bitmap list, and one message is shown.
        EXPECT_NE(command, nullptr);
        EXPECT_EQ(reader.reads - readsBefore, c.read ? 1 : 0);
        EXPECT_EQ(payload.GetDragBmpList() != nullptr, c.read);
        EXPECT_EQ(log.messages.size(), c.read ? 0u : 1u);
        // Undoes the drop so that new elements do not pile up from case to case. Execute returns
        // the redo, which the temporary pointer deletes at once.
        if (command)
            std::unique_ptr<UT_Command>(command->Execute());
    }
    // A library template's bitmap list: files of the machine it was made on
    // are not here and are no reason to refuse it (its bitmaps come out of
    // the template); a file that is here, outside every trusted folder, is.
    struct Source {
        std::string path;
        bool read;
    };
    // The first path does not exist on this machine and is therefore no obstacle. The second
    // exists in the cache folder and is accepted. The third exists outside, and this one entry is
    // enough to keep the template from being read, although the template itself lies in the
    // library.
    const Source sources[] = {{"/nonexistent-machine/Users/alice/Walk/Bitmap/art.png", true},
                              {cache.file("cells.tpl"), true},
                              {outside.file("cells.tpl"), false}};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.path);
        MessageLog log;
        const int readsBefore = reader.reads;
        DD_CellItrDragAdapter payload(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 1, DD_DragMode());
        payload.GetDragBmpList()->SetTemplatePath(UT_String(library.file("cells.tpl").c_str()));
        // The label is the same name the reader double gives its bitmap. That match lets the entry
        // be pointed at the extracted file.
        payload.GetDragBmpList()->AddBmpPath(UT_String("art.png"), UT_String(source.path.c_str()));
        std::unique_ptr<UT_Command> command(
            payload.DropToDopsheetObject(project.get(), *scene, *Order(), DD_DropMode::GetClipBoardDefault(), true,
                                         AS_COVisIdx(AS_COVisIdx::AllGroup, 0), 0, false));
        EXPECT_NE(command, nullptr);
        EXPECT_EQ(reader.reads - readsBefore, source.read ? 1 : 0);
        EXPECT_EQ(log.messages.size(), source.read ? 0u : 1u);
        if (source.read && payload.GetDragBmpList()) {
            // The label now names the bitmap brought out of the template.
            const auto& list = payload.GetDragBmpList()->GetBitmapPathList();
            const auto entry = list.find(UT_String("art.png"));
            ASSERT_NE(entry, list.end());
            // Three bytes are what the reader double delivered, so the entry leads to a real file
            // with the template's content and no longer to the path set above.
            EXPECT_EQ(QFile(entry->second.ToQString()).size(), 3);
        }
        if (command)
            std::unique_ptr<UT_Command>(command->Execute());
    }
    // These settings do not end with a local object, unlike the reader double, so they are cleared
    // here. Later tests would otherwise still find the temporary folders of this one registered.
    DD_DropPathGuard::RemoveLibraryFolder(UT_String(library.path().c_str()));
    TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec());
    PL_FileSpec::SetPrivateCacheRoot(PL_FileSpec());
}

TEST_F(DropCells, ThePayloadTellsTheTypeOfItsFirstCell)
{
    DD_CellItrDragAdapter payload(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 3, DD_DragMode());
    CPersistentObjBase* art = anna->GetDrawing(0u)->GetDrawingObj();
    // typeid on a dereferenced pointer looks up the real class of the object, so the pointer must
    // not be null there.
    ASSERT_NE(art, nullptr);
    unsigned short vector = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindTypeId(typeid(*art), vector));
    EXPECT_TRUE(DD_DragUtilCmd::ContainsObjectWithTypeID(vector, payload.GetLevelList(),
                                                         payload.GetLevelDescriptorList()));
    // The neighbouring id shows that the type is really compared and not just the presence of a
    // cell. A missing level list gives false as well.
    EXPECT_FALSE(DD_DragUtilCmd::ContainsObjectWithTypeID(static_cast<uint16_t>(vector + 1), payload.GetLevelList(),
                                                          payload.GetLevelDescriptorList()));
    EXPECT_FALSE(DD_DragUtilCmd::ContainsObjectWithTypeID(vector, nullptr, payload.GetLevelDescriptorList()));
}

// A payload holding files and cells: the file handler goes first.
class FileHandlerDouble : public DD_FileDropHandler {
public:
    // Install returns the handler that was there before, and the destructor installs that one
    // again.
    FileHandlerDouble() : m_previous(Install(this)) {}
    ~FileHandlerDouble() override { Install(m_previous); }
    // Accepts every payload by returning the mode unchanged, so whether something is dropped
    // depends only on answer below. The payload string is kept to show what the handler was asked
    // about.
    DD_DropMode CanDrop(const DD_DropMode& mode, const std::string& payload, const std::string&,
                        const AS_COVisIdx&) override
    {
        asked.push_back(payload);
        return mode;
    }
    // An empty complex command is enough to say that the file was dropped; null says it gave
    // nothing, which lets the cells have their turn.
    UT_Command* DropToDopsheetObject(const DD_FileDropParts& parts, CDopeSheetObj&, AS_SPCompositionOrder&,
                                     const DD_DropMode&, bool, const AS_COVisIdx&, int, bool, CAnimationSetObj*,
                                     bool) override
    {
        ++drops;
        EXPECT_NE(parts.m_file, nullptr);
        return answer ? new UT_ComplexCommand : nullptr;
    }
    std::vector<std::string> asked;
    int drops = 0;
    bool answer = true;

private:
    DD_FileDropHandler* m_previous;
};

TEST_F(DropCells, FilesGoFirstAndCellsOnlyWhenTheFileGaveNothing)
{
    FileHandlerDouble files;
    // The order of the rounds matters little for the cells: in the first the file takes the drop
    // and Anna stays as laid, and the second is undone at the end of its pass.
    for (bool fileDrops : {true, false}) {
        SCOPED_TRACE(fileDrops);
        files.answer = fileDrops;
        DD_CellItrDragAdapter cells(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 1, DD_DragMode());
        // Both lists are filled in the same order, file first and cells second, so that entry i of
        // one describes entry i of the other. The lists are then handed to the drag object, and
        // the cell parts no longer belong to the adapter.
        auto* descriptors = new DD_DragObjectDescriptorList;
        auto* data = new DD_DragObjectDataList;
        descriptors->AddObjectDescriptor(new DD_DragTemplateFileDescriptor, true);
        data->AddData(new DD_DragFile(UT_Id(7), UT_String("item")), true);
        descriptors->AddObjectDescriptor(cells.ReleaseDragObjectDescriptor(), true);
        data->AddData(cells.ReleaseDragDataObject(), true);
        DD_DragObject mixed(data, descriptors, nullptr, DD_DragObject::kDefaultDataVersion);
        const int dropsBefore = files.drops;
        unsigned levels = 0, frames = 0;
        std::unique_ptr<UT_Command> command(DD_DragUtilCmd::DropObjectToDopeSheet(
            mixed, nullptr, nullptr, DD_DropMode::GetClipBoardDefault(), project.get(), *scene, *Order(),
            Column(anna), 6, false, false, false, true, levels, frames));
        EXPECT_EQ(files.drops - dropsBefore, 1);
        ASSERT_NE(command, nullptr);
        // The cells were dropped only when the file gave no command.
        EXPECT_EQ(Names(anna, 6, 2), fileDrops ? (Cells{"4", "4"}) : (Cells{"1", "1"}));
        if (!fileDrops)
            std::unique_ptr<UT_Command>(command->Execute());
    }
    // The handler was asked with the file's own compare info, not with that of the cells in the
    // same payload.
    EXPECT_EQ(files.asked.front(), DD_DragTemplateFileDescriptor().GetDragCompareInfo());
}

} // namespace

namespace {

// Counts the camera sizes the scene is given.
class CameraSizeSpy : public AS_ProjectServices {
public:
    // Remembers the active services before taking their place, and the destructor sets them again.
    CameraSizeSpy() : m_previous(&AS_ProjectServices::Get()) { AS_ProjectServices::Set(this); }
    ~CameraSizeSpy() override { AS_ProjectServices::Set(m_previous); }
    // Passes the call on after noting it, so the scene still gets its size. This is the only call
    // handed on; any other runs the base class's own version while the spy is in place.
    void SetCameraSize(AS_DopeSheetLevelObj* camera, double width, double height) override
    {
        sizes.emplace_back(width, height);
        m_previous->SetCameraSize(camera, width, height);
    }
    std::vector<std::pair<double, double>> sizes;

private:
    AS_ProjectServices* m_previous;
};

TEST_F(DropCells, AsNewElementsTheCameraSizeIsRefreshedEvenWhenNothingDrops)
{
    CameraSizeSpy cameras;
    // A payload holding neither files nor cells.
    DD_DragObject nothing(new DD_DragObjectDataList, new DD_DragObjectDescriptorList, nullptr,
                          DD_DragObject::kDefaultDataVersion);
    unsigned levels = 0, frames = 0;
    // The first flag after the frame asks for new elements. In that case the camera gets the
    // project's size even though the payload is empty and no command comes back.
    EXPECT_EQ(DD_DragUtilCmd::DropObjectToDopeSheet(nothing, nullptr, nullptr, DD_DropMode::GetClipBoardDefault(),
                                                    project.get(), *scene, *Order(), Column(anna), 0, true, false,
                                                    false, true, levels, frames),
              nullptr);
    ASSERT_FALSE(cameras.sizes.empty());
    EXPECT_EQ(cameras.sizes.back(),
              std::make_pair(double(project->GetCameraWidth()), double(project->GetCameraHeight())));
    // The same call for existing columns must not add another entry, so the refresh belongs to the
    // drop as new elements alone.
    const size_t seen = cameras.sizes.size();
    EXPECT_EQ(DD_DragUtilCmd::DropObjectToDopeSheet(nothing, nullptr, nullptr, DD_DropMode::GetClipBoardDefault(),
                                                    project.get(), *scene, *Order(), Column(anna), 0, false, false,
                                                    false, true, levels, frames),
              nullptr);
    EXPECT_EQ(cameras.sizes.size(), seen);
    // Both counts started at 0 and read 1 although nothing was dropped, so a caller cannot tell
    // from them whether a drop took place; the null command does that.
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(frames, 1u);
}

} // namespace

namespace {

TEST_F(DropCells, DrawingPayloadsCarryOneDrawingOrAllOfThem)
{
    // A single drawing becomes a sequence of one frame starting at 0, wherever the drawing stands
    // in its element. Drawing 3 therefore gives {0, 1}.
    DD_DrawingDragAdapter one(scene, anna, anna->GetDrawing(anna->FindDrawing(UT_String("3"))));
    ASSERT_NE(one.GetLevelDescriptorList(), nullptr);
    EXPECT_EQ(one.GetLevelDescriptorList()->GetLevelDescriptor(0)->GetSequenceNumbers(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(one.GetLevelDescriptorList()->GetLevelDescriptor(0)->GetDepth(), 1);
    EXPECT_EQ(one.GetLevelList()->GetName(), anna->GetLevelName());
    EXPECT_EQ(one.GetLevelList()->GetSceneId(), scene->GetDopeSheetId());

    // Without a drawing the payload holds each drawing of the element once. Anna's four give four
    // frames, although her column is ten cells long with some drawings shown repeatedly.
    DD_DrawingDragAdapter all(scene, anna);
    EXPECT_EQ(all.GetLevelDescriptorList()->GetLevelDescriptor(0)->GetSequenceNumbers(), (std::vector<int32_t>{0, 4}));
    auto* sequence = dynamic_cast<DD_DragSequence*>(all.GetLevelList()->GetLevel(0)->GetSequence(0));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->CountFrames(), 4u);
}

TEST_F(DropCells, IntoGivenColumnsTheCellsReplaceThoseThereUntilUndone)
{
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    std::unique_ptr<DD_DragObject> payload = Payload(AS_COVisIdxCol{Column(bert)}, 6, 9, mode);
    const UndoRoundTrip::Result r = Trip({anna}).Run([&] {
        unsigned levels = 0, frames = 0;
        Undo().AddUndo(DD_DragUtilCmd::DropObjectToDopeSheet(*payload, mode, project.get(), *scene, *Order(),
                                                             AS_COVisIdxCol{Column(anna)}, 0, false, false, false,
                                                             true, levels, frames),
                       UT_String("Paste"));
        EXPECT_EQ(levels, 1u);
        EXPECT_EQ(frames, 4u);
    });
    ASSERT_TRUE(r.recorded);
    // Bert's drawings come from another element: Anna gets copies under her
    // next names, with their art.
    EXPECT_EQ(Names(anna, 0, 6), (Cells{"5", "5", "6", "6", "3", "3"}));
    EXPECT_EQ(Art(anna, anna->FindDrawing(UT_String("5"))), Art(bert, bert->FindDrawing(UT_String("1"))));
    // The undo has to take the copied drawings away too, not just the cells. An id of -1 is how a
    // search without a result reads.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(anna->FindDrawing(UT_String("5")).GetId(), -1);
    // Without this check an undo could seem right merely because the drop had changed nothing.
    EXPECT_NE(r.done, r.before);
}

} // namespace

namespace {

TEST_F(DropCells, CorruptedPayloadsEitherDropOrLeaveTheSceneAsItWas)
{
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    std::unique_ptr<DB_MemFile> clean(
        DD_DragUtilCmd::StoreSelection(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 0, 5, DD_DragMode(), mode));
    const std::vector<unsigned char> bytes(clean->GetBuffer(), clean->GetBuffer() + clean->GetLength());
    uint32_t state = 12345;
    // A linear generator with a fixed start, so each run damages the same bytes and a failing seed
    // can be repeated. The multiplication wraps at 32 bits, which is defined for unsigned values,
    // and the shift drops the low bits, which vary least in such generators.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int refused = 0;
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        DB_MemFile damaged;
        damaged.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
        unsigned char* b = damaged.GetBuffer();
        const int flips = 1 + static_cast<int>(next() % 3);
        // One to three changes per seed, at offsets from 50 up to the last byte. The mask lies
        // between 1 and 255 and never is 0, so each step really alters the byte it hits.
        for (int i = 0; i < flips; ++i)
            b[50 + next() % (bytes.size() - 50)] ^= static_cast<unsigned char>(1 + next() % 255);
        damaged.Reset();
        const QByteArray before = Stored();
        MessageLog log;
        CPersistentStore store(&damaged, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        AS_CellIterator at = At(bert, 0, 5);
        unsigned levels = 0, frames = 0;
        bool failed = false;
        std::unique_ptr<UT_Command> command(DD_DragUtilCmd::SafeLoadSelection(
            true, project.get(), at, store, mode, false, true, true, levels, frames, failed));
        // Some damage is harmless to the reader, for example a changed value that is still valid,
        // so success is allowed. A refusal must be complete: no command, one message, and the
        // project's bytes as before.
        if (failed) {
            ++refused;
            EXPECT_EQ(command, nullptr);
            EXPECT_EQ(log.messages.size(), 1u);
            EXPECT_EQ(Stored(), before);
        } else if (command) {
            // What did drop is undone again.
            std::unique_ptr<UT_Command> redo(command->Execute());
        }
    }
    // Makes sure that the branch for refusals ran at least once. If a change to the format lets
    // each seed pass, these checks would otherwise test nothing.
    EXPECT_GT(refused, 0);
}

} // namespace

namespace {

// A drop longer than the column it lands in lengthens the column (a drawing
// column's cells, a peg column's frames); its undo gives the column back its
// length and the scene its bytes, whatever the write mode.
TEST_F(DropCells, ADropLongerThanItsColumnIsUndoneToTheColumnsLength)
{
    AS_VectorGraphicLevelObj* cleo = AddNumbered("Cleo", 2);
    Lay(cleo, 0, {"1", "2"});
    AS_PegLevelObj* long_ = AddPeg("Long", 8);
    long_->GetPegRotationAngle()->AddPoint(true, false, 5, 40.0, true);
    AS_PegLevelObj* short_ = AddPeg("Short", 2);
    // Measures a drawing column by its cells and a peg column by its duration. It expects one of
    // these two kinds, since the second cast is used without a test.
    auto length = [&](AS_DopeSheetLevelObj* level) {
        if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level))
            return static_cast<int>(drawing->GetCellCount());
        return dynamic_cast<AS_PegLevelObj*>(level)->GetPegDuration();
    };
    struct Case {
        const char* what;
        bool peg;
        int32_t write;
        int frame;
        bool byColumns;
    };
    // The payload is eight frames long and the targets two, so overwriting from frame 0 already
    // reaches six frames past the end. The rows with a frame beyond 2 also leave a gap before the
    // drop, and the last field chooses which of the two drop functions is called.
    const Case cases[] = {
        {"overwrite from the first cell", false, DD_DropMode::kOverwrite, 0, false},
        {"overwrite past the end", false, DD_DropMode::kOverwrite, 5, true},
        {"insert", false, DD_DropMode::kInsert, 1, false},
        {"insert past the end", false, DD_DropMode::kInsert, 4, true},
        {"keep the exposure", false, DD_DropMode::kKeepExposure, 0, false},
        {"keep the exposure, given columns", false, DD_DropMode::kKeepExposure, 1, true},
        {"peg, overwrite", true, DD_DropMode::kOverwrite, 0, false},
        {"peg, insert", true, DD_DropMode::kInsert, 0, true},
        {"peg, insert past the end", true, DD_DropMode::kInsert, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AS_DopeSheetLevelObj* from = c.peg ? static_cast<AS_DopeSheetLevelObj*>(long_) : anna;
        AS_DopeSheetLevelObj* into = c.peg ? static_cast<AS_DopeSheetLevelObj*>(short_) : cleo;
        DD_DropMode mode(static_cast<DD_DropMode::WriteMode>(c.write));
        mode.SetCopy(true);
        std::unique_ptr<DD_DragObject> payload = Payload(AS_COVisIdxCol{Column(from)}, 0, 7, mode);
        ASSERT_NE(payload, nullptr);
        // Payload reads stored options into the mode, so the write mode of the row is set once
        // more before the drop uses it.
        mode.SetWriteMode(c.write);
        const int before = length(into);
        const UndoRoundTrip::Result r = Trip({cleo}).Run([&] {
            unsigned levels = 0, frames = 0;
            UT_Command* command =
                c.byColumns ? DD_DragUtilCmd::DropObjectToDopeSheet(*payload, mode, project.get(), *scene, *Order(),
                                                                    AS_COVisIdxCol{Column(into)}, c.frame, false,
                                                                    false, false, true, levels, frames)
                            : DD_DragUtilCmd::DropObjectToDopeSheet(*payload, nullptr, nullptr, mode, project.get(),
                                                                    *scene, *Order(), Column(into), c.frame, false,
                                                                    false, false, true, levels, frames);
            ASSERT_NE(command, nullptr);
            Undo().AddUndo(command, UT_String("Drop"));
            // Growth is required for overwriting and inserting only. For rows that keep the
            // exposure the test makes no claim about the length after the drop, but the undo must
            // still restore the old one.
            if (c.write != DD_DropMode::kKeepExposure)
                EXPECT_GT(length(into), before);
        }, {nullptr, [&] { EXPECT_EQ(length(into), before); }, nullptr});
        ASSERT_TRUE(r.recorded);
        EXPECT_NE(r.done, r.before);
        // Each row expects its target at the original length, so the drop that the round trip left
        // done is taken back here.
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(length(into), before);
    }
}

} // namespace

namespace {

// An undo makes the scene of the drop current again; a scene that was never
// current has no default camera, and making it current makes one. The undo
// takes that camera back out (the scene stores the same last level id and
// current camera as before); a scene that had its camera keeps it.
TEST_F(DropCells, UndoIntoAnotherSceneLeavesNoCameraTheSceneDidNotHave)
{
    for (const bool withCamera : {false, true}) {
        for (const bool byColumns : {false, true}) {
            SCOPED_TRACE(testing::Message() << "camera " << withCamera << ", given columns " << byColumns);
            CDopeSheetObj* other = AddScene(withCamera ? "With camera" : "Without camera");
            if (withCamera)
                other->AddDefaultCamera(640, 480);
            AS_VectorGraphicLevelObj* target = AddVector(other, "Target");
            Expose(target, DopeSheetDrawingId(), 0, 6);
            ASSERT_EQ(project->GetCurrentDopeSheet(), scene);
            // Read after the camera and the target exist, so it is the last id before the drop. A
            // camera made later and left behind would raise it, which is how the test notices one
            // even if the pointer were reset.
            const int32_t lastId = other->GetLastLevelId();
            AS_DopeSheetLevelObj* camera = other->GetDefaultCamera();

            DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
            std::unique_ptr<DD_DragObject> payload = Payload(AS_COVisIdxCol{Column(anna)}, 0, 3, mode);
            ASSERT_NE(payload, nullptr);
            AS_SPCompositionOrder* order = other->GetSPCompositionOrder();
            const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, target->GetLevelId());
            // Runs right after the drop and again from two hooks of the round trip. Without a
            // camera beforehand the expected pointer is null, otherwise it must be the very same
            // object.
            const auto check = [&] {
                EXPECT_EQ(other->GetDefaultCamera(), camera);
                EXPECT_EQ(other->GetLastLevelId(), lastId);
            };
            // Gives the round trip a way to read and set the target's next drawing id. The cells
            // come from another scene's element, so the target needs drawings of its own, and
            // those use up ids.
            const UndoRoundTrip::Result r = UndoRoundTrip(*project, {{"drawing ids", [&] {
                return static_cast<long long>(target->GetCommon()->GetNextDrawingId());
            }, [&](long long v) { target->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }}}).Run([&] {
                unsigned levels = 0, frames = 0;
                UT_Command* command =
                    byColumns ? DD_DragUtilCmd::DropObjectToDopeSheet(*payload, mode, project.get(), *other, *order,
                                                                      AS_COVisIdxCol{column}, 0, false, false, false,
                                                                      true, levels, frames)
                              : DD_DragUtilCmd::DropObjectToDopeSheet(*payload, nullptr, nullptr, mode, project.get(),
                                                                      *other, *order, column, 0, false, false, false,
                                                                      true, levels, frames);
                ASSERT_NE(command, nullptr);
                Undo().AddUndo(command, UT_String("Drop"));
                check();
            }, {nullptr, check, check});
            ASSERT_TRUE(r.recorded);
            // The undo made the drop's scene current.
            EXPECT_EQ(project->GetCurrentDopeSheet(), other);
            EXPECT_NE(Names(target, 0, 1).front(), "");
            // Shown again from elsewhere, the scene gets its camera under the id it would have had.
            project->SetCurrentDopeSheet(scene->GetDopeSheetId());
            project->SetCurrentDopeSheet(other->GetDopeSheetId());
            ASSERT_NE(other->GetDefaultCamera(), nullptr);
            // If the camera had to be made, it gets the id right after the last one noted, which
            // holds only if the undo gave back the id it had used for a while.
            EXPECT_EQ(other->GetDefaultCamera()->GetLevelId().GetId(), withCamera ? camera->GetLevelId().GetId()
                                                                                   : lastId + 1);
            project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        }
    }
}

} // namespace
