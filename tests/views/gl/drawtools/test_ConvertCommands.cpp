// The drawing tool manager's slots of the art-converting commands, reached
// by name as the menus route them: their update slots enable them for the
// selection they need, the slots run the commands as one undo step each,
// and feather edges cancelled in its dialog changes nothing.
#include "ConvertSupport.h"

#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

namespace {

// Qt wants AA_ShareOpenGLContexts set before the application object is constructed, so this is
// done during static initialisation; a test body would be too late.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// The command goes in enabled, so a false result proves that the update slot ran and switched it
// off. A true result means only that nothing switched it off.
bool Enabled(DT_DrawingToolManager& manager, const char* signature)
{
    GUT_CmdUI cmd;
    cmd.SetEnabled(true);
    GUT_NullTarget::PerformSlotWithArg(&manager, signature, static_cast<void*>(&cmd));
    return cmd.IsEnabled();
}

TEST(ConvertCommands, TheManagerAnswersEveryCommandAndUpdateSlotByName)
{
    cvt::ConvertEditor e;
    DT_DrawingToolManager& manager = e.t.editor.DrawingTools();
    for (const char* name : {"OnBreakTextApart", "OnCommandExtractCenterline", "OnCommandSoftenEdges",
                             "OnCommandPencilToBrush"}) {
        // The leading "1" is the code that Qt's SLOT() macro puts before a signature. For the
        // update slot, name + 2 skips the "On": "OnBreakTextApart" gives
        // "1OnUpdateBreakTextApart(GUT_CmdUI*)".
        const std::string slot = std::string("1") + name + "()";
        const std::string update = std::string("1OnUpdate") + (name + 2) + "(GUT_CmdUI*)";
        EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(&manager, slot.c_str())) << slot;
        EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(&manager, update.c_str())) << update;
    }
}

TEST(ConvertCommands, PencilToBrushIsEnabledForSelectedPencilLinesAndRunsAsOneStep)
{
    cvt::ConvertEditor e;
    DT_DrawingToolManager& manager = e.t.editor.DrawingTools();
    const CM_ColorId_t red = e.AddColour("red", CM_Rgba(200, 20, 20, 255));
    GR_Layer* layer = e.AddLayer(GR_Layer::Pencil,
                                 {cvt::PencilLine({{40, 50}, {220, 60}}, GR_LineStyle::ThickLine, 10, red)});
    // The pencil layer already exists here, so what keeps the command off is the missing
    // selection, not a missing line.
    EXPECT_FALSE(Enabled(manager, "1OnUpdateCommandPencilToBrush(GUT_CmdUI*)"));
    e.SelectStrokes(*layer);
    EXPECT_TRUE(Enabled(manager, "1OnUpdateCommandPencilToBrush(GUT_CmdUI*)"));
    // Without a select tool that transforms, the selection commands stay off.
    EXPECT_FALSE(Enabled(manager, "1OnUpdateCommandExtractCenterline(GUT_CmdUI*)"));
    EXPECT_FALSE(Enabled(manager, "1OnUpdateBreakTextApart(GUT_CmdUI*)"));
    // Counted after the layer and the selection are made, so the difference of one below belongs
    // to the command alone.
    const size_t steps = e.t.Undo().GetUndoCount();
    GUT_NullTarget::PerformSlot(&manager, "1OnCommandPencilToBrush()");
    ASSERT_EQ(e.t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(e.t.Undo().GetUndoLabel(), UT_String("Convert Pencil Lines to Brush"));
    EXPECT_EQ(dtt::LayersOfType(*e.drawing, GR_Layer::Brush).size(), 1u);
}

TEST(ConvertCommands, FeatherEdgesCancelledInItsDialogChangesNothing)
{
    cvt::ConvertEditor e;
    DT_DrawingToolManager& manager = e.t.editor.DrawingTools();
    const CM_ColorId_t red = e.AddColour("red", CM_Rgba(200, 20, 20, 255));
    GR_Layer* layer = e.AddLayer(GR_Layer::Brush, cvt::Polygon(cvt::Rect(100, 100, 200, 200), red));
    // (150, 150) is the middle of the square from (100, 100) to (200, 200), well away from its
    // sides.
    GR_Contour* contour = layer->FindContainingContour(GR_Point2d(150, 150));
    ASSERT_NE(contour, nullptr);
    GR_SolidContourData area(contour, layer);
    ASSERT_TRUE(e.Zone().AddToSelection(e.Access(), &area));
    // Drawing, palette size and undo count are noted once the area is selected, so building the
    // scene cannot be mistaken for a change made by the cancelled command.
    const auto before = StoredDrawingRecord(*e.drawing);
    const size_t colours = e.palette->Size();
    const size_t steps = e.t.Undo().GetUndoCount();
    GUT_NullTarget::PerformSlot(&manager, "1OnCommandSoftenEdges()");
    EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == before);
    EXPECT_EQ(e.palette->Size(), colours);
    EXPECT_EQ(e.t.Undo().GetUndoCount(), steps);
}

} // namespace
