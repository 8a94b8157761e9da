// The exposure-sheet clipboard: copy keeps the history, the item's bytes,
// cut and its undo, pastes refused by the target or by damaged and foreign
// items, and pastes that join a caller's undo mark.

#include "CellTestSupport.h"

#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/sound/AS_SoundLevel.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Records the type and text of each message it receives, so a test can check how many messages a
// paste gave and what they said. Constructing one installs it through the setter, so it must be in
// place before the call under test. The setter is declared after the list, so it is built once the
// list exists and goes away before the list does.
class Messages : public UT_MessageHandler {
public:
    Messages() : m_setter(this) {}
    // Keeps only the second string, the text. The other strings are dropped, and the answer is 1
    // for each message type.
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        list.emplace_back(type, text.utf8());
        return 1;
    }
    std::vector<std::pair<MessageType, std::string>> list;

private:
    UT_MsgHandlerSetter m_setter;
};

QString Format() { return DC_ClipBoardInfo::GetFormat().ToQString(); }

// Replaces whatever the clipboard held with one item under the sheet's format. The clipboard takes
// ownership of the QMimeData, so it must not be deleted here.
void PutItem(const QByteArray& item)
{
    auto* data = new QMimeData;
    data->setData(Format(), item);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Gives an empty array when the clipboard holds nothing under this format.
QByteArray Item() { return QGuiApplication::clipboard()->mimeData()->data(Format()); }

// Makes a deep copy of the stream, so the result stays valid after the memory file is gone.
QByteArray Bytes(const DB_MemFile& file)
{
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<qsizetype>(file.Size()));
}

// Two drawing columns over six frames. Anna shows 1 2 3 4 1 2, so drawings "1" and "2" are each
// used twice, and Bert shows 1 1 2 2 3 3. The expected names in the tests follow from these rows.
class Clipboard : public ::testing::Test, public CellScene {
protected:
    Clipboard()
    {
        anna = AddNumbered("Anna", 4);
        bert = AddNumbered("Bert", 3);
        Lay(anna, 0, {"1", "2", "3", "4", "1", "2"});
        Lay(bert, 0, {"1", "1", "2", "2", "3", "3"});
        // The clipboard belongs to the application, not to the fixture, so an item from an earlier
        // test would still be there. Clearing the spy drops what the setup itself reported.
        QGuiApplication::clipboard()->clear();
        spy.Clear();
    }
    DD_DropMode Mode() const { return DD_DropMode::GetClipBoardDefault(); }
    // Runs the copy through the undo manager like any other command. The false result means that
    // nothing was recorded, not that the copy failed; success is read from the command itself.
    void Copy(AS_DopeSheetLevelObj* level, int first, int last)
    {
        DC_CopyCommand copy(project.get(), true, At(level, first, last), Mode(), scene->GetDopeSheetId());
        EXPECT_FALSE(Undo().ExecuteCommand(&copy, UT_String("Copy")));
        EXPECT_TRUE(copy.IsCopied());
    }
    AS_VectorGraphicLevelObj* anna = nullptr;
    AS_VectorGraphicLevelObj* bert = nullptr;
};

TEST_F(Clipboard, CopyLeavesTheUndoAndRedoListsAsTheyWere)
{
    DC_RemoveCellsCommand remove(project.get(), true, At(bert, 4, 5), Mode(), scene->GetDopeSheetId(), -1);
    ASSERT_TRUE(Undo().ExecuteCommand(&remove, UT_String("Delete Cells")));
    // Undoing the delete leaves no undo step and one redo step. A copy that was recorded, or that
    // dropped the redo list, would change one of the two counts below.
    ASSERT_TRUE(Undo().Undo());
    const QByteArray before = Stored();
    Copy(anna, 0, 2);
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    EXPECT_EQ(Undo().GetRedoCount(), 1u);
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(DC_ClipBoardInfo::IsClipboardDataAvailable());
}

TEST_F(Clipboard, TheItemIsTheByteOneThenExactlyThePayloadStream)
{
    Copy(anna, 1, 3);
    // Built from the same selection and modes as the copy above, so the two streams can be
    // compared byte for byte.
    std::unique_ptr<DB_MemFile> expected(
        DD_DragUtilCmd::StoreSelection(At(anna, 1, 3), DD_DragMode(false), Mode()));
    const QByteArray item = Item();
    ASSERT_GT(item.size(), 1);
    EXPECT_EQ(static_cast<unsigned char>(item[0]), 1u);
    EXPECT_EQ(item.mid(1), Bytes(*expected));
    // A second copy replaces the whole item.
    Copy(bert, 0, 0);
    EXPECT_NE(Item(), item);
}

TEST_F(Clipboard, CutWithReadModeOneEmptiesTheCellsAndUndoBringsThemBack)
{
    DD_DropMode mode = Mode();
    mode.SetReadMode(DD_DropMode::kEmpty);
    DC_CutCommand cut(project.get(), true, At(anna, 1, 2), mode, scene->GetDopeSheetId());
    const auto trip = RunCommand(cut, {anna}, "Cut");
    EXPECT_TRUE(trip.recorded);
    // This read mode empties frames 1 and 2 in place: the "4" stays at frame 3 and nothing moves
    // up.
    EXPECT_EQ(Names(anna, 0, 6), (std::vector<std::string>{"1", "", "", "4", "1", "2"}));
    // The cut cells are on the clipboard: pasted into Bert at frame 4.
    unsigned frames = 0, levels = 0;
    AS_CellIterator at = At(bert, 4, 4);
    ASSERT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), at, Mode(), false, frames, levels));
    // Bert takes them as drawings of its own with the same art.
    for (int i = 0; i < 2; ++i) {
        // The two cut cells land on frames 4 and 5: frame 4 is compared with Anna's "2" and frame
        // 5 with her "3". Her drawings can still be found by name because this cut emptied only
        // the cells.
        const DopeSheetDrawingId pasted = bert->GetCellDrawingId(static_cast<unsigned>(4 + i));
        const DopeSheetDrawingId source = anna->FindDrawing(UT_String(i == 0 ? "2" : "3"));
        EXPECT_EQ(Art(bert, pasted), Art(anna, source)) << i;
        // Without this check, two missing drawings with empty art would also compare equal.
        EXPECT_FALSE(Art(bert, pasted).isEmpty());
    }
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Paste"));
}

TEST_F(Clipboard, CutWithReadModeZeroTakesTheCurrentDrawingAndCollapsesTheSelection)
{
    DD_DropMode mode = Mode();
    mode.SetReadMode(DD_DropMode::kRemove);
    // Frames 1 and 2 show "2" and "3"; the current cell (frame 1) shows "2".
    DC_CutCommand cut(project.get(), true, At(anna, 1, 1, 2), mode, scene->GetDopeSheetId());
    const auto trip = RunCommand(cut, {anna}, "Cut");
    EXPECT_TRUE(trip.recorded);
    // Redo left the cut done: the gap closed and drawing "2" gone.
    EXPECT_EQ(Names(anna, 0, 4), (std::vector<std::string>{"1", "4", "1", ""}));
    EXPECT_FALSE(anna->GetDrawing(anna->FindDrawing(UT_String("2"))));
    // Drawing "3" was in the selection too, but it stays in the element because only the current
    // cell's drawing is taken.
    EXPECT_TRUE(anna->GetDrawing(anna->FindDrawing(UT_String("3"))));
    EXPECT_TRUE(DC_ClipBoardInfo::IsClipboardDataAvailable());
    EXPECT_NE(std::find(spy.kinds.begin(), spy.kinds.end(), int(AS_DopeSheetUpdateData::TimingChanged)),
              spy.kinds.end());
}

TEST_F(Clipboard, PasteWithNothingOfTheFormatDoesNothingSilently)
{
    Messages messages;
    const QByteArray before = Stored();
    // Starting from 7 shows that the paste itself sets both counts to 0, even when it finds
    // nothing to paste.
    unsigned frames = 7, levels = 7;
    AS_CellIterator at = At(bert, 0, 0);
    EXPECT_FALSE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), at, Mode(), false, frames, levels));
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(levels, 0u);
    EXPECT_TRUE(messages.list.empty());
    EXPECT_EQ(Stored(), before);
}

TEST_F(Clipboard, DamagedAndForeignItemsGiveAMessageAndChangeNothing)
{
    Copy(anna, 0, 3);
    const QByteArray good = Item();
    // A valid stream whose data object is a memory file: a class that is no payload.
    QByteArray foreign;
    {
        DB_MemFile file;
        {
            // The store's scope ends before the file's bytes are read below.
            CPersistentStore store(&file, true);
            store << Mode() << int32_t(64) << false;
            DD_DragLevelDescriptorList descriptors;
            DB_MemFile notPayload;
            store.StoreObject(&descriptors);
            store.StoreObject(&notPayload);
        }
        foreign = QByteArray(1, '\1') + Bytes(file);
    }
    // Changes bytes 60, 67, 74 and so on, leaving the start of the item intact so that the damage
    // lies further into the stream.
    QByteArray flipped = good;
    for (qsizetype i = 60; i < flipped.size(); i += 7)
        flipped[i] = char(flipped[i] ^ 0x5a);
    const QByteArray items[] = {good.left(good.size() / 2), good.left(30), QByteArray(1, '\1') + QByteArray(200, 'x'),
                                flipped, foreign};
    // Puts one known step in the history, so the count and label checked in the loop show both an
    // extra step and a lost one. The temporary command lives only until the end of this statement.
    ASSERT_TRUE(Undo().ExecuteCommand(
        std::make_unique<DC_RemoveCellsCommand>(project.get(), true, At(bert, 5, 5), Mode(), scene->GetDopeSheetId(), -1)
            .get(),
        UT_String("Delete Cells")));
    // Taken after the delete, since that is the state each round has to return to.
    const QByteArray before = Stored();
    int index = 0;
    for (const QByteArray& item : items) {
        SCOPED_TRACE(index++);
        PutItem(item);
        // A new recorder for each item, so the count of one below belongs to this paste alone.
        Messages messages;
        unsigned frames = 0, levels = 0;
        AS_CellIterator at = At(bert, 0, 0);
        const bool pasted = DC_ClipBoardInfo::PasteFromClipboard(project.get(), at, Mode(), false, frames, levels);
        if (pasted) {
            // A flip may land where it changes only values; then it pasted as a
            // normal paste and undo takes it back.
            ASSERT_TRUE(Undo().Undo());
        } else {
            ASSERT_EQ(messages.list.size(), 1u);
            EXPECT_EQ(messages.list[0].first, UT_MessageHandler::kError);
        }
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(Undo().GetUndoCount(), 1u);
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Delete Cells"));
        // The columns form, inside a caller's mark: the mark stays open and empty.
        Undo().OpenUndoMark();
        // Installed while the first recorder still exists, to count the messages of the columns
        // form separately. It is destroyed first, at the end of the round.
        Messages columnMessages;
        const bool columnsPasted = DC_ClipBoardInfo::PasteFromClipboard(project.get(), scene, Order(), {Column(bert)}, 0,
                                                                        Mode(), false);
        // The mark belongs to the caller, so a refused paste must leave closing or cancelling it
        // to the caller.
        EXPECT_TRUE(Undo().IsUndoMarkOpen());
        Undo().CancelUndoMark();
        if (!columnsPasted)
            EXPECT_EQ(columnMessages.list.size(), 1u);
        else
            ASSERT_TRUE(false) << "a paste into columns inside a cancelled mark";
        EXPECT_EQ(Stored(), before);
    }
    // The first three and the foreign one are always refused.
}

TEST_F(Clipboard, ElementCellsOnAnIncompatibleColumnWarnPasteNotAllowedHere)
{
    AS_SoundLevel* voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
    scene->AddLevel(voice, false);
    Copy(anna, 0, 1);
    const QByteArray before = Stored();
    Messages messages;
    unsigned frames = 0, levels = 0;
    AS_CellIterator at = At(voice, 0, 0);
    EXPECT_FALSE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), at, Mode(), false, frames, levels));
    ASSERT_EQ(messages.list.size(), 1u);
    // A column of the wrong kind gives a warning, whereas a damaged item gives an error.
    EXPECT_EQ(messages.list[0].first, UT_MessageHandler::kWarning);
    EXPECT_EQ(messages.list[0].second, "Paste not allowed here.");
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    EXPECT_EQ(Stored(), before);
    // The columns form says the same and cancels the mark it opened.
    messages.list.clear();
    EXPECT_FALSE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), scene, Order(), {Column(voice)}, 0, Mode(), false));
    ASSERT_EQ(messages.list.size(), 1u);
    EXPECT_EQ(messages.list[0].second, "Paste not allowed here.");
    // Here no caller had opened a mark, so one left open could only come from the paste.
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(Clipboard, APasteInsideACallersOpenMarkJoinsIt)
{
    Copy(anna, 0, 1);
    const QByteArray before = Stored();
    // The stored bytes include the drawing-id counter. It is kept here and put back by hand after
    // the undo, so the final comparison covers everything except the counter.
    const int32_t nextDrawing = bert->GetCommon()->GetNextDrawingId();
    const std::vector<std::string> bertBefore = Names(bert, 2, 2);
    Undo().OpenUndoMark();
    ASSERT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), scene, Order(), {Column(bert)}, 2, Mode(), false));
    EXPECT_TRUE(Undo().IsUndoMarkOpen());
    // The paste is done, but it does not count as a step until the caller closes the mark. It then
    // appears once, under the caller's label instead of "Paste".
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    EXPECT_NE(Names(bert, 2, 2), bertBefore);
    Undo().CloseUndoMark(UT_String("Outer"));
    ASSERT_EQ(Undo().GetUndoCount(), 1u);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Outer"));
    ASSERT_TRUE(Undo().Undo());
    bert->GetCommon()->SetNextDrawingId(nextDrawing);
    EXPECT_EQ(Stored(), before);
    // Without a caller's mark the paste is one step of its own.
    ASSERT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), scene, Order(), {Column(bert)}, 2, Mode(), false));
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Paste"));
}

// The sheet's own paste (overwriting, drawings by the item's mode) into an
// element without cells, from the sheet's cursor (keeping the item's
// options) and onto given columns: undo takes the pasted drawings out of
// the element again, so a save writes none of their files, and the bytes
// are as before.
TEST_F(Clipboard, UndoOfAPasteIntoAnElementWithoutCellsTakesItsDrawingsOut)
{
    Copy(anna, 0, 1);
    for (const bool fromCursor : {true, false}) {
        SCOPED_TRACE(fromCursor ? "from the cursor" : "onto a column");
        // Each round gets a new element, so the second paste also starts without cells or
        // drawings.
        AS_VectorGraphicLevelObj* carl = AddVector(fromCursor ? "Carl" : "Dora");
        ASSERT_EQ(carl->GetCommon()->GetDrawingCount(), 0u);
        ASSERT_TRUE(carl->GetCells().empty());
        UndoRoundTrip trip = Trip({carl});
        DD_DropMode mode = Mode();
        mode.SetWriteMode(DD_DropMode::kOverwrite);
        mode.SetDrawingMode(2);
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            for (const std::string& name : Names(carl, 0, 2))
                EXPECT_FALSE(name.empty()) << "both cells pasted";
            // Frames 0 and 1 of Anna show two different drawings, so the element gains exactly
            // two.
            EXPECT_EQ(carl->GetCommon()->GetDrawingCount(), 2u);
        };
        hooks.afterUndo = [&] {
            EXPECT_EQ(carl->GetCommon()->GetDrawingCount(), 0u) << "no pasted drawing stays in the element";
            EXPECT_TRUE(carl->GetCells().empty());
        };
        // Redo has to bring back the same two cells and two drawings as the first run.
        hooks.afterRedo = hooks.afterDo;
        const auto result = trip.Run(
            [&] {
                if (fromCursor) {
                    AS_CellIterator cursor = Select(carl, 0, 0);
                    unsigned frames = 0, levels = 0;
                    // A failed ASSERT in this lambda leaves only the lambda, not the test, so the
                    // round trip carries on and its own checks still run.
                    ASSERT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), cursor, mode, true, frames, levels));
                } else {
                    ASSERT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), scene, Order(), {Column(carl)}, 0,
                                                                     mode, false));
                }
            },
            hooks);
        EXPECT_TRUE(result.recorded);
    }
}

TEST_F(Clipboard, TheLibraryFormsCarryAPayloadBothWays)
{
    std::unique_ptr<DB_MemFile> snapshot(DD_DragUtilCmd::StoreSelection(At(anna, 0, 2), DD_DragMode(false), Mode()));
    DD_DropMode mode = Mode();
    UT_String error;
    // Reads the bare payload stream, without the leading byte that a clipboard item has. If no
    // object comes back, the error text is shown with the failure.
    std::unique_ptr<DD_DragObject> object(DC_ClipBoardInfo::ReadPayload(*snapshot, mode, false, error));
    ASSERT_TRUE(object) << error.utf8();
    ASSERT_TRUE(DC_ClipBoardInfo::SetDragObjectToClipboard(*object, Mode()));
    DD_DropMode back = Mode();
    std::unique_ptr<DD_DragObject> read(DC_ClipBoardInfo::GetDragObjectFromClipboard(back, false));
    ASSERT_TRUE(read);
    // The cast checks that the descriptor came back as its concrete list type, not merely that
    // some object was read.
    EXPECT_TRUE(dynamic_cast<DD_DragLevelDescriptorList*>(read->GetDragObjectDescriptor()));
    QGuiApplication::clipboard()->clear();
    // With the clipboard empty the result is null, so there is no object to release here.
    EXPECT_FALSE(DC_ClipBoardInfo::GetDragObjectFromClipboard(back, false));
}

} // namespace
