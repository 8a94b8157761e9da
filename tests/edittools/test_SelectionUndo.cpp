// The manager's selection across undo and redo of a captured drawing edit:
// the tool-selection snapshot taken with the edit brings it back by position.

#include "views/DrawingEditSupport.h"

#include "edittools/selection/DT_Selection.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

namespace {

// The selected line strokes as their first points, layer by layer.
std::vector<std::pair<std::vector<unsigned>, double>> Selected(const DT_DrawingSelection& s)
{
    std::vector<std::pair<std::vector<unsigned>, double>> out;
    for (const auto& [layer, sets] : s.GetLayers())
        for (const GR_VectorStroke* stroke : sets.second)
            out.emplace_back(UT_NodePosition(layer->GetLayerNode()).Indexes(), stroke->GetPath().GetPoint(0).x);
    return out;
}

}  // namespace

class SelectionUndo : public DrawingEditFixture {};

TEST_F(SelectionUndo, TheSelectionComesBackAfterUndoAndRedo)
{
    GR_VectorDrawingObj* drawing = MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    GR_Layer* kept = AddStrokeLayer(0);
    GR_Layer* edited = AddStrokeLayer(40);
    DT_DrawingSelection& selection = manager->GetSelection().GetPaintedZoneSelection();
    GR_StyledStrokeData pick(const_cast<GR_VectorStroke*>(*kept->GetStrokes().begin()), kept);
    ASSERT_TRUE(selection.AddToSelection(Access(), &pick));
    const auto before = Selected(selection);
    ASSERT_EQ(before.size(), 1u);

    context->BeginUndo(UT_String("Edit"));
    AddStrokeTo(edited, 60);
    context->EndUndo();
    manager->RestoreSelection();
    EXPECT_EQ(Selected(selection), before) << "the manager brings its backup back after the edit";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Selected(selection), before) << "after undo";
        // Undo rebuilt the edited layer from its snapshot.
        ASSERT_NE(drawing->GetLayerAt(UT_NodePosition{0, 1}), nullptr);
        EXPECT_EQ(drawing->GetLayerAt(UT_NodePosition{0, 1})->GetStrokeCount(), 1u);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(Selected(selection), before) << "after redo";
        EXPECT_EQ(drawing->GetLayerAt(UT_NodePosition{0, 1})->GetStrokeCount(), 2u);
    }
    // With no selection and no backup left, the step's snapshot alone brings it back.
    manager->FlushSelection();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Selected(selection), before) << "from the snapshot";
    ASSERT_TRUE(Undo().Redo());
    EXPECT_TRUE(selection.IsEmpty()) << "the redo's snapshot was taken with nothing selected";

    GR_Layer* bottom = drawing->GetLayerAt(UT_NodePosition{0, 0});
    GR_StyledStrokeData again(const_cast<GR_VectorStroke*>(*bottom->GetStrokes().begin()), bottom);
    ASSERT_TRUE(selection.AddToSelection(Access(), &again));
    // The manager's helpers: cleared with a backup, restored, flushed.
    manager->ClearSelection(true);
    EXPECT_TRUE(selection.IsEmpty());
    manager->RestoreSelection();
    EXPECT_EQ(Selected(selection), before);
    manager->FlushSelection();
    manager->RestoreSelection();
    EXPECT_TRUE(selection.IsEmpty());
}
