// Clipboard items that read whole but fail while they are pasted: a column
// whose properties end short after the first column's cells were written,
// and ranges far past the frames a scene holds. Both paste forms refuse
// them with one error message and leave the scene's stored bytes (drawings
// and drawing-id counters included) and the history as they were.

#include "CellTestSupport.h"

#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

class ClipboardFailedPaste : public ::testing::Test, public CellScene {
protected:
    ClipboardFailedPaste()
    {
        // A new element goes to the front: the order is Carl, Bert, Anna.
        anna = AddNumbered("Anna", 3);
        bert = AddNumbered("Bert", 3);
        carl = AddNumbered("Carl", 3);
        for (AS_VectorGraphicLevelObj* level : {anna, bert, carl})
            Lay(level, 0, {"1", "2", "3"});
        QGuiApplication::clipboard()->clear();
        spy.Clear();
    }
    ~ClipboardFailedPaste() override { QGuiApplication::clipboard()->clear(); }

    static DD_DropMode Mode() { return DD_DropMode::GetClipBoardDefault(); }

    // The cells of Bert and Anna, frames 0 to 2, as a copy reads them back.
    std::unique_ptr<DD_DragObject> Copied()
    {
        AS_CellIterator both(scene, Order());
        both.SetSelection(0, Column(bert), 2, Column(anna));
        both.SetCurrentPos(0, Column(bert));
        std::unique_ptr<DB_MemFile> file(DD_DragUtilCmd::StoreSelection(both, DD_DragMode(false), Mode()));
        DD_DropMode mode = Mode();
        UT_String error;
        std::unique_ptr<DD_DragObject> object(DC_ClipBoardInfo::ReadPayload(*file, mode, false, error));
        EXPECT_TRUE(object) << error.utf8();
        return object;
    }

    // Pastes the clipboard into Carl and Bert at frame 0 (by iterator when
    // byIterator, else by columns): refused with one error message holding
    // reason, nothing changed.
    void ExpectRefused(bool byIterator, const std::string& reason)
    {
        SCOPED_TRACE(byIterator ? "iterator form" : "columns form");
        const QByteArray before = Stored();
        const int32_t carlNext = carl->GetCommon()->GetNextDrawingId();
        const int32_t bertNext = bert->GetCommon()->GetNextDrawingId();
        UT_RecordingMessageHandler messages;
        UT_MsgHandlerSetter setter(&messages);
        bool pasted = true;
        if (byIterator) {
            unsigned frames = 0, levels = 0;
            AS_CellIterator at = At(carl, 0, 0);
            pasted = DC_ClipBoardInfo::PasteFromClipboard(project.get(), at, Mode(), false, frames, levels);
        } else {
            pasted = DC_ClipBoardInfo::PasteFromClipboard(project.get(), scene, Order(), {Column(carl), Column(bert)},
                                                          0, Mode(), false);
        }
        EXPECT_FALSE(pasted);
        ASSERT_EQ(messages.records.size(), 1u);
        EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
        const std::string text = messages.records[0].text.utf8();
        EXPECT_NE(text.find("nothing was"), std::string::npos) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
        EXPECT_EQ(carl->GetCommon()->GetNextDrawingId(), carlNext);
        EXPECT_EQ(bert->GetCommon()->GetNextDrawingId(), bertNext);
        EXPECT_EQ(All(carl), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_TRUE(Stored() == before) << "the refused paste left something in the scene";
        EXPECT_EQ(Undo().GetUndoCount(), 0u);
        EXPECT_FALSE(Undo().IsUndoMarkOpen());
    }

    AS_VectorGraphicLevelObj* anna = nullptr;
    AS_VectorGraphicLevelObj* bert = nullptr;
    AS_VectorGraphicLevelObj* carl = nullptr;
};

// The good item pastes (so the refusals below are the damage's doing): Bert's
// cells come into Carl as new drawings.
TEST_F(ClipboardFailedPaste, TheUndamagedItemPastesIntoCarlAndBert)
{
    std::unique_ptr<DD_DragObject> object = Copied();
    ASSERT_TRUE(object);
    ASSERT_TRUE(DC_ClipBoardInfo::SetDragObjectToClipboard(*object, Mode()));
    const int32_t carlNext = carl->GetCommon()->GetNextDrawingId();
    unsigned frames = 0, levels = 0;
    AS_CellIterator at = At(carl, 0, 0);
    ASSERT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), at, Mode(), false, frames, levels));
    EXPECT_GT(carl->GetCommon()->GetNextDrawingId(), carlNext);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Paste"));
}

// Anna's properties end right after her identity: Bert's cells were already
// written into Carl (drawings made) when Anna's column fails.
TEST_F(ClipboardFailedPaste, AColumnThatFailsAfterAnotherWasWrittenLeavesNoDrawingBehind)
{
    std::unique_ptr<DD_DragObject> object = Copied();
    ASSERT_TRUE(object);
    auto* levels = dynamic_cast<DD_DragLevelList*>(object->GetDragDataObject());
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->CountLevel(), 2u);
    DD_DragLevel* second = levels->GetLevel(1);
    auto* properties = dynamic_cast<DD_DragDataStore*>(second->GetProperties());
    ASSERT_TRUE(properties && properties->GetStore());
    CPersistentStore& inner = *properties->GetStore();
    inner.Rewind();
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId common;
    DD_DragLevel::ReadLevelIdentity(inner, id, name, common);
    const unsigned long identity = inner.GetStream()->Pos();
    ASSERT_LT(identity, properties->GetStoreSize());
    auto* bytes = new unsigned char[identity];
    std::memcpy(bytes, properties->GetBuffer(), identity);
    second->SetProperties(new DD_DragDataStore(bytes, identity), true);
    ASSERT_TRUE(DC_ClipBoardInfo::SetDragObjectToClipboard(*object, Mode()));
    for (bool byIterator : {true, false})
        ExpectRefused(byIterator, "could not be read");
}

// Anna's column claims cells up to frame 300000 (past the frames a scene
// holds): refused before the paste keeps or writes a cell.
TEST_F(ClipboardFailedPaste, RangesPastTheSceneAreRefusedBeforeAnythingIsKept)
{
    std::unique_ptr<DD_DragObject> object = Copied();
    ASSERT_TRUE(object);
    auto* descriptors = dynamic_cast<DD_DragLevelDescriptorList*>(object->GetDragObjectDescriptor());
    ASSERT_TRUE(descriptors && descriptors->GetLevelDescriptor(1));
    descriptors->GetLevelDescriptor(1)->AddSequence(0, 3 * CDopeSheetObj::kMaxFrames);
    ASSERT_TRUE(DC_ClipBoardInfo::SetDragObjectToClipboard(*object, Mode()));
    for (bool byIterator : {true, false})
        ExpectRefused(byIterator, "lie outside the frames of the scene");
}

} // namespace
