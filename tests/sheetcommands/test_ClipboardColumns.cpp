// The clipboard's paste into given columns (the timeline's paste): cells go
// into whichever columns are named, wherever they stand in the scene, as one
// "Paste" step that undo and redo take to the stored bytes; a column of
// another kind is refused wherever it stands.

#include "CellTestSupport.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/sound/AS_SoundLevel.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

class ClipboardColumns : public ::testing::Test, public CellScene {
protected:
    ClipboardColumns()
    {
        // A new element goes to the front: the order is Carl, Voice, Bert, Anna.
        anna = AddNumbered("Anna", 3);
        bert = AddNumbered("Bert", 3);
        voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
        scene->AddLevel(voice, false);
        carl = AddNumbered("Carl", 3);
        for (AS_VectorGraphicLevelObj* level : {anna, bert, carl})
            Lay(level, 0, {"1", "1", "2", "3"});
        QGuiApplication::clipboard()->clear();
        DC_CopyCommand copy(project.get(), true, At(anna, 2, 3), DD_DropMode::GetClipBoardDefault(),
                            scene->GetDopeSheetId());
        delete copy.Execute();
        EXPECT_TRUE(copy.IsCopied());
    }
    AS_VectorGraphicLevelObj* anna = nullptr;
    AS_VectorGraphicLevelObj* bert = nullptr;
    AS_VectorGraphicLevelObj* carl = nullptr;
    AS_SoundLevel* voice = nullptr;
};

TEST_F(ClipboardColumns, CellsGoIntoTheNamedColumnWhereverItStands)
{
    ASSERT_EQ(Column(carl).GetIndex(), 0);
    ASSERT_EQ(Column(bert).GetIndex(), 2);
    ASSERT_EQ(Column(anna).GetIndex(), 3);
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kOverwrite);
    for (AS_VectorGraphicLevelObj* level : {carl, bert, anna}) {
        SCOPED_TRACE(level->GetLevelName().utf8());
        const auto trip = Trip({level}).Run([&] {
            EXPECT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), scene, Order(), {Column(level)}, 0, mode,
                                                             false));
            EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Paste"));
        });
        EXPECT_TRUE(trip.recorded);
        // The pasted cells show Anna's "2" and "3": her own drawings, or new drawings of the column's own with
        // their art.
        const bool own = level == anna;
        EXPECT_EQ(Names(level, 0, 4), (std::vector<std::string>{own ? "2" : "4", own ? "3" : "5", "2", "3"}));
        EXPECT_EQ(Art(level, level->GetCellDrawingId(0)), Art(anna, anna->FindDrawing(UT_String("2"))));
        EXPECT_EQ(Art(level, level->GetCellDrawingId(1)), Art(anna, anna->FindDrawing(UT_String("3"))));
    }
}

TEST_F(ClipboardColumns, AColumnOfAnotherKindIsRefusedWhereverItStands)
{
    ASSERT_EQ(Column(voice).GetIndex(), 1);
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    const QByteArray before = Stored();
    EXPECT_FALSE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), scene, Order(), {Column(voice)}, 0,
                                                      DD_DropMode(), false));
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(), "Paste not allowed here.");
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_EQ(Stored(), before);
}

} // namespace
