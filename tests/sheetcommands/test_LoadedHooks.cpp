// What this library installs for the libraries below it as soon as it is
// loaded, each driven through the hook the lower library calls: the sheet
// command maker of the canvas windows, the rename of the in-place name
// field, the application's change of frame rate and camera size, and the
// exposure-sheet clipboard of the scene views.
#include "CellTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/store/CPersistentType.h"
#include "gui/fields/GUT_RenameLineEdit.h"
#include "scenetools/clipboard/SP_ElementClipboardIntr.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "views/tools/DT_SheetCommandFactory.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;

class LoadedHooks : public ::testing::Test, public CellScene {
protected:
    LoadedHooks()
    {
        anna = AddNumbered("Anna", 3);
        bert = AddNumbered("Bert", 2);
        Lay(anna, 0, {"1", "1", "2", "3"});
        Lay(bert, 0, {"1", "2"});
        AS_GlobalCellIteratorObservable.InitializeOnlyCompOrder(scene, Order());
        QGuiApplication::clipboard()->clear();
        spy.Clear();
    }
    AS_VectorGraphicLevelObj* anna = nullptr;
    AS_VectorGraphicLevelObj* bert = nullptr;
};

TEST_F(LoadedHooks, TheSheetCommandMakerRestoresTimingAndDropsCells)
{
    DT_SheetCommandFactory* maker = DT_SheetCommandFactory::_instance;
    ASSERT_NE(maker, nullptr);
    // Every run from frame 0 gets length 3, as one undo step.
    std::vector<int> lengths;
    std::unique_ptr<UT_Command> timing = maker->MakeRestoreTimingCommand(project.get(), true, false, 3, lengths, 4,
                                                                        At(anna, 0, 3), scene->GetDopeSheetId());
    ASSERT_NE(timing, nullptr);
    const Cells before = All(anna);
    ASSERT_TRUE(RunCommand(*timing, {anna}, "Change Exposure").recorded);
    EXPECT_NE(All(anna), before);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(All(anna), before);

    // Anna's first two cells dropped over Bert's through the cells adapter.
    DD_CellItrDragAdapter payload(*scene, *Order(), AS_COVisIdxCol{Column(anna)}, 2, 3, DD_DragMode());
    unsigned short vector = 0;
    CPersistentObjBase* art = anna->GetDrawing(0u)->GetDrawingObj();
    ASSERT_TRUE(CTypeInfoRepository::FindTypeId(typeid(*art), vector));
    EXPECT_TRUE(maker->ContainsObjectWithTypeID(vector, payload.GetLevelList(), payload.GetLevelDescriptorList()));
    EXPECT_FALSE(maker->ContainsObjectWithTypeID(static_cast<uint16_t>(vector + 1), payload.GetLevelList(),
                                                 payload.GetLevelDescriptorList()));
    std::unique_ptr<DT_DropAdapter> adapter =
        maker->MakeCellItrDragAdapter(payload.GetLevelList(), payload.GetLevelDescriptorList(), payload.GetDragBmpList());
    ASSERT_NE(adapter, nullptr);
    DD_DropMode overwrite(DD_DropMode::kOverwrite);
    overwrite.SetCopy(true);
    const UndoRoundTrip::Result r = Trip({anna, bert}).Run([&] {
        Undo().AddUndo(adapter->DropToDopsheetObject(project.get(), *scene, *Order(), overwrite, false, Column(bert), 0),
                       UT_String("internal drop"));
    });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Names(bert, 0, 2).size(), 2u);
    EXPECT_NE(r.done, r.before);
    // The parts stayed the payload's.
    EXPECT_NE(payload.GetLevelList(), nullptr);
}

TEST_F(LoadedHooks, TheNameFieldRenamesTheCurrentElementAsOneStep)
{
    ASSERT_TRUE(GUT_RenameLineEdit::HasRenameCommandFactory());
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, Column(bert));
    GUT_RenameLineEdit field(nullptr, "rename");
    const UndoRoundTrip::Result r = Trip().Run([&] { field.ChangeElementName(UT_String("Bertha")); });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(bert->GetLevelName().utf8(), "Bertha");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(bert->GetLevelName().utf8(), "Bert");
    // A name that cannot be a file name changes nothing.
    const size_t steps = Undo().GetUndoCount();
    field.ChangeElementName(UT_String("a/b"));
    EXPECT_EQ(bert->GetLevelName().utf8(), "Bert");
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(LoadedHooks, TheApplicationChangesFrameRateAndCameraSizeThroughItsKind)
{
    const auto& kind = VZS_ComponentFactory::Instance().animationPropertiesCommand;
    ASSERT_TRUE(kind.has_value());
    ASSERT_TRUE(kind->create);
    const int rate = project->GetFrameRate();
    const int width = project->GetCameraWidth();
    std::unique_ptr<UT_Command> change(kind->create(project.get(), rate + 6, width + 100, 300));
    ASSERT_NE(change, nullptr);
    ASSERT_TRUE(Undo().ExecuteCommand(change.get(), UT_String("Change Animation Properties")));
    EXPECT_EQ(project->GetFrameRate(), rate + 6);
    EXPECT_EQ(project->GetCameraWidth(), width + 100);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(project->GetFrameRate(), rate);
    EXPECT_EQ(project->GetCameraWidth(), width);
}

TEST_F(LoadedHooks, TheSceneViewsCopyCutAndPasteElementsThroughTheSheetClipboard)
{
    SP_ElementClipboardIntr* clipboard = SP_ElementClipboardIntr::Get();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_FALSE(clipboard->IsItemAvailable());
    const size_t steps = Undo().GetUndoCount();
    clipboard->Copy(project.get(), scene, Order(), AS_COVisIdxCol{Column(anna)}, 3);
    EXPECT_TRUE(clipboard->IsItemAvailable());
    EXPECT_EQ(Undo().GetUndoCount(), steps);

    // Pasted over Bert's frame 1, as one step "Paste".
    AS_CellIterator at = At(bert, 1, 1);
    DD_DropMode overwrite = DD_DropMode::GetClipBoardDefault();
    overwrite.SetWriteMode(DD_DropMode::kOverwrite);
    const UndoRoundTrip::Result pasted = Trip({anna, bert}).Run([&] { EXPECT_TRUE(clipboard->Paste(project.get(), at, overwrite)); });
    ASSERT_TRUE(pasted.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Paste");
    EXPECT_NE(pasted.done, pasted.before);

    // Cut takes Anna's frame 0 away as one step under the caller's label.
    const Cells before = All(anna);
    const UndoRoundTrip::Result cut = Trip({anna}).Run([&] {
        clipboard->Cut(project.get(), At(anna, 0, 0), DD_DropMode::GetClipBoardDefault(), UT_String("Cut"));
    });
    ASSERT_TRUE(cut.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Cut");
    EXPECT_NE(All(anna), before);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(All(anna), before);

    // A target that refuses the item: false, nothing recorded.
    const size_t now = Undo().GetUndoCount();
    AS_PegLevelObj* peg = AddPeg("Peg");
    AS_CellIterator onPeg = At(peg, 0, 0);
    clipboard->Copy(project.get(), scene, Order(), AS_COVisIdxCol{Column(anna), Column(bert)}, 0);
    EXPECT_FALSE(clipboard->Paste(project.get(), onPeg, overwrite));
    EXPECT_EQ(Undo().GetUndoCount(), now);
}

} // namespace
