// The sheet-command maker this library installs for the drawing tools and
// canvas windows: present as soon as the library is loaded, its commands
// doing what the sheet's own do, and its drop glue attaching to a widget.
#include "CellTestSupport.h"

#include "views/tools/DT_SheetCommandFactory.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;

// One level with drawings "1", "2" and "3", laid from frame 0 as 1, 1, 2, 3. The tests compare
// cells by drawing name.
class SheetCommandMaker : public ::testing::Test, public CellScene {
protected:
    SheetCommandMaker()
    {
        anna = AddNumbered("Anna", 3);
        Lay(anna, 0, {"1", "1", "2", "3"});
        spy.Clear();
    }
    // Uses EXPECT because gtest's ASSERT macros do not compile in a function that returns a value.
    static DT_SheetCommandFactory& Maker()
    {
        EXPECT_NE(DT_SheetCommandFactory::_instance, nullptr);
        return *DT_SheetCommandFactory::_instance;
    }
    AS_VectorGraphicLevelObj* anna = nullptr;
};

TEST_F(SheetCommandMaker, CreatedCellsAndRemovedDrawingsAreUndoneByteForByte)
{
    ASSERT_NE(DT_SheetCommandFactory::_instance, nullptr);
    std::unique_ptr<UT_Command> create = Maker().MakeCreateCellsCommand(
        project.get(), true, 2, true, At(anna, 1, 1), DD_DropMode(DD_DropMode::kInsert), scene->GetDopeSheetId());
    ASSERT_NE(create, nullptr);
    const UndoRoundTrip::Result made = RunCommand(*create, {anna}, "Create Numbered Cell");
    ASSERT_TRUE(made.recorded);
    // Two cells go in at frame 1 and push the rest two frames later. Their drawings take the next
    // free numbers after 3, so 1, 1, 2, 3 becomes 1, 4, 5, 1, 2, 3.
    EXPECT_EQ(All(anna), (Cells{"1", "4", "5", "1", "2", "3"}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(All(anna), (Cells{"1", "1", "2", "3"}));

    std::unique_ptr<UT_Command> remove =
        Maker().MakeRemoveDrawingCommand(project.get(), true, At(anna, 3, 3), scene->GetDopeSheetId());
    ASSERT_NE(remove, nullptr);
    const UndoRoundTrip::Result removed = RunCommand(*remove, {anna}, "Create Drawing");
    ASSERT_TRUE(removed.recorded);
    // Frame 3 shows drawing "3". The command takes the drawing itself out of the level, and an id
    // of -1 means that no drawing has that name.
    EXPECT_EQ(anna->FindDrawing(UT_String("3")).GetId(), -1);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_NE(anna->FindDrawing(UT_String("3")).GetId(), -1);
}

TEST_F(SheetCommandMaker, DropGlueMakesAWidgetTakeDrops)
{
    // The handlers accept nothing, since the test looks at the attachment alone and no drag takes
    // place.
    struct Target : DT_DropTarget {
        DD_DropMode DragEnter(const DD_DragMessage&, const DD_DragObjectDescriptor&) override { return {}; }
        DD_DropMode DragOver(const DD_DragMessage&, const DD_DragObjectDescriptor&) override { return {}; }
        void DragLeave() override {}
        bool DropObject(const DD_DropMode&, DD_DragObject&) override { return false; }
    } target;
    QWidget widget;
    // A plain QWidget refuses drops by default, so the true below must come from the connection.
    ASSERT_FALSE(widget.acceptDrops());
    // Declared after target and widget, so it is destroyed before both and does not outlast what
    // it connects.
    std::unique_ptr<DT_DropConnection> connection = Maker().ConnectDropTarget(target, &widget, {});
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(widget.acceptDrops());
}

} // namespace
