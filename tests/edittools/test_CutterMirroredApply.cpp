// The cutter's apply redoing on the drawing only what the working copy
// changed (the mirrored apply) against the apply replacing the whole content:
// over a table of drawings and runs of cuts, moves, scales and deletes, both
// give the same stored drawing after every step, and undo and redo give back
// the same bytes step by step.

#include "views/DrawingEditSupport.h"

#include "edittools/cutter/DT_CutterTool.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/graphics/GR_Color.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

GR_BezierPath2d MirrorRect(double x0, double y0, double x1, double y1)
{
    GR_BezierPath2d p;
    p.Append(GR_Point2d(x0, y0), true);
    p.Append(GR_Point2d(x1, y0), true);
    p.Append(GR_Point2d(x1, y1), true);
    p.Append(GR_Point2d(x0, y1), true);
    p.Append(GR_Point2d(x0, y0), true);
    return p;
}

class CutterMirroredApply : public DrawingEditFixture {
public:
    // RunCase selects the scissor tool, so the cutter's row is added up front; gtest constructs
    // the fixture before it calls SetUp.
    CutterMirroredApply() { DT_AddCutterToolRow(); }
    void TearDown() override
    {
        // The switch is static and outlives the test, so it is set back to true even when an
        // assertion stops the test early.
        DT_CutterTool::SetMirroredApply(true);
        DrawingEditFixture::TearDown();
    }

    // path matters to kCut and matrix to kMove; kDelete reads neither.
    struct Step {
        enum Kind { kCut, kMove, kDelete } kind;
        GR_BezierPath2d path;
        GR_Matrix2x3 matrix;
    };
    struct Case {
        const char* name;
        std::function<void(CutterMirroredApply&, GR_DrawingAccess&)> art;
        std::vector<Step> steps;
    };
    // What a run left: the record after every apply, then after each undo
    // (newest first), then after each redo.
    struct Run {
        // applied has an entry per move or delete, none for a cut. undone[k] is the drawing after
        // k + 1 undos and redone[k] after k + 1 redos, so the two run in opposite directions.
        std::vector<Bytes> applied, undone, redone;
        std::vector<bool> workingIsDrawing;
    };

    // Plays one case on a new drawing with the chosen apply, then undoes and redoes all of it.
    // When the drawing or the tool can't be had, the vectors stay empty, which is why the caller
    // compares sizes before indexing.
    Run RunCase(const Case& c, bool mirrored, int frame)
    {
        Run run;
        DT_CutterTool::SetMirroredApply(mirrored);
        Goto(project.vector, frame);
        GR_VectorDrawingObj* drawing = MakeDrawing();
        EXPECT_NE(drawing, nullptr);
        if (!drawing)
            return run;
        c.art(*this, Access());
        manager->SelectTool(DT_DrawingToolManager::kScissor);
        auto* tool = dynamic_cast<DT_CutterTool*>(manager->GetDrawingTool());
        EXPECT_NE(tool, nullptr);
        if (!tool)
            return run;
        tool->ResetTool();
        // Drawing the art may have left undo entries; clearing them lets the count below equal the
        // number of applies.
        Undo().ClearAll();
        std::size_t applies = 0;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::kCut:
                // Drops what is left of an earlier cut, as a case may cut twice.
                tool->ResetTool();
                tool->SetCuttingPath(step.path);
                cut(*tool);
                // With no pieces the following moves would have nothing to work on, and both ways
                // could agree without testing anything.
                EXPECT_FALSE(tool->GetPiecePositions().empty());
                // Goes on to the next step of the loop: a cut is not an apply and must add no undo
                // entry.
                continue;
            case Step::kMove:
                tool->ModifySelectionPermenantly(step.matrix, true);
                break;
            case Step::kDelete:
                tool->DeleteSelection(UT_String("Delete"));
                break;
            }
            ++applies;
            run.applied.push_back(DrawingRecord(*drawing));
            // A missing working drawing counts as false, and the check comes first so that no null
            // pointer is dereferenced.
            run.workingIsDrawing.push_back(tool->GetWorkingDrawing() &&
                                           DrawingRecord(*tool->GetWorkingDrawing()) == run.applied.back());
        }
        EXPECT_EQ(Undo().GetUndoCount(), applies);
        for (std::size_t i = 0; i < applies; ++i) {
            EXPECT_TRUE(Undo().Undo());
            run.undone.push_back(DrawingRecord(*drawing));
        }
        for (std::size_t i = 0; i < applies; ++i) {
            EXPECT_TRUE(Undo().Redo());
            run.redone.push_back(DrawingRecord(*drawing));
        }
        return run;
    }

private:
    void cut(DT_CutterTool& tool)
    {
        // Through the selection record, as the program restores a cut.
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            // Field order and types must match what RestoreSelection reads: drawing id, cutting
            // path, a flag and two floats.
            store << context->GetCurrentDrawingId() << tool.GetCuttingPath() << false << 0.0f << 0.0f;
        }
        file.Reset();
        CPersistentStore store(&file, true);
        tool.RestoreSelection(store);
    }
};

} // namespace

TEST_F(CutterMirroredApply, StoresAndUndoesAsTheWholeReplacement)
{
    const UT_SharedPtr<GR_Color> fill = et::Colour(5);
    const UT_SharedPtr<GR_Color> other = et::Colour(7);
    const GR_Matrix2x3 placement =
        GR_Matrix2x3::CreateScale(GR_Vector2d(40, 40)) * GR_Matrix2x3::CreateTranslate(GR_Vector2d(10, 0));
    const UT_SharedPtr<GR_Color> placed = GR_Color::CreateWith(CM_ColorId_t(9), placement);
    // Squares of side 20 on a grid of pitch 30, in the layer.
    auto grid = [](GR_DrawingAccess& a, GR_Layer* layer, int n, const UT_SharedPtr<GR_Color>& colour, double y0) {
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // With n = 4 the squares start at 0, 30, 60 and 90 along x, the last ending at 110.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                et::Square(a, layer, 30.0 * i, y0 + 30.0 * j, 20, colour, 3);
        a.EndOperations(false);
    };
    auto oneLayer = [&](CutterMirroredApply&, GR_DrawingAccess& a) {
        grid(a, a.CreateLayerAbove(GR_Layer::General, nullptr), 4, fill, 0);
    };
    auto threeLayers = [&](CutterMirroredApply&, GR_DrawingAccess& a) {
        grid(a, a.CreateLayerAbove(GR_Layer::General, nullptr), 4, fill, 0);
        // Across the cut, of another colour and another type.
        GR_Layer* second = a.CreateLayerAbove(GR_Layer::Brush, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // Covers 5 to 75 on both axes. The 10 to 65 cutting rectangle lies wholly inside its fill
        // and meets none of its strokes, while the 25 to 85 one crosses its edges.
        et::Square(a, second, 5, 5, 70, other, 3);
        a.EndOperations(false);
        // Clear of the cut.
        grid(a, a.CreateLayerAbove(GR_Layer::General, nullptr), 2, fill, 400);
    };
    auto gradient = [&](CutterMirroredApply&, GR_DrawingAccess& a) {
        grid(a, a.CreateLayerAbove(GR_Layer::General, nullptr), 3, placed, 0);
        grid(a, a.CreateLayerAbove(GR_Layer::General, nullptr), 2, fill, 200);
    };
    auto grouped = [&](CutterMirroredApply&, GR_DrawingAccess& a) {
        grid(a, a.CreateLayerAbove(GR_Layer::General, nullptr), 3, fill, 0);
        // Under the root 0, child 0 is the layer just drawn, so the group becomes child 1 and its
        // first layer is {0, 1, 0}; the group has to exist first. A failed ASSERT leaves just this
        // lambda, and RunCase carries on.
        ASSERT_NE(a.CreateGroupNodeAt(UT_NodePosition{0, 1}), nullptr);
        GR_LayerNode* node = a.CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 1, 0});
        ASSERT_NE(node, nullptr);
        grid(a, node->GetLayer(), 2, other, 15);
    };
    auto loose = [&](CutterMirroredApply&, GR_DrawingAccess& a) {
        // Open strokes without fills, one crossing the cut, one inside it.
        GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        a.Insert(et::Line({{-10, 25}, {120, 25}}, 3), layer);
        a.Insert(et::Line({{30, 30}, {40, 50}}, 3), layer);
        a.Insert(et::Line({{300, 0}, {300, 50}}, 3), layer);
        a.EndOperations(true);
        // An empty layer on top.
        ASSERT_NE(a.CreateLayerAbove(GR_Layer::General, nullptr), nullptr);
    };
    auto unresolved = [&](CutterMirroredApply&, GR_DrawingAccess& a) {
        // Strokes put in without a batch: their fill objects stay unplaced.
        GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4; ++k) {
                const double x = 30.0 * i;
                // Five corners for four sides: p[k] to p[k + 1] runs round the square, and k = 3
                // closes it from (x, 20) to (x, 0).
                const TestPoint p[5] = {{x, 0}, {x + 20, 0}, {x + 20, 20}, {x, 20}, {x, 0}};
                GR_StrokeData d = et::Line({p[k], p[k + 1]}, 3, fill);
                ASSERT_TRUE(GR_LayerFriend::InsertInLayer(layer, d));
            }
        grid(a, a.CreateLayerAbove(GR_Layer::General, nullptr), 2, other, 200);
    };
    // On each axis this takes the squares at 30 to 50 whole and slices those at 0 to 20 and 60 to
    // 80, so strokes have to be split.
    const GR_BezierPath2d across = MirrorRect(10, 10, 65, 65);
    // Holds the grid squares at 30 and 60 whole and passes through the gaps at 25 and 85, so the
    // plain grid is divided without splitting a stroke.
    const GR_BezierPath2d around = MirrorRect(25, 25, 85, 85);
    const Step cutAcross{Step::kCut, across, {}};
    const Step cutAround{Step::kCut, around, {}};
    const Step right{Step::kMove, {}, GR_Matrix2x3::CreateTranslate(GR_Vector2d(3, 7))};
    const Step far{Step::kMove, {}, GR_Matrix2x3::CreateTranslate(GR_Vector2d(500, -40))};
    const Step still{Step::kMove, {}, GR_Matrix2x3()};
    const Step scale{Step::kMove, {}, GR_Matrix2x3::CreateScale(GR_Vector2d(1.5, 0.5))};
    const Step erase{Step::kDelete, {}, {}};
    // Every list opens with a cut, since a move or a delete needs pieces to act on.
    const Case cases[] = {
        {"one layer, a move", oneLayer, {cutAcross, right}},
        {"one layer, moves in a row", oneLayer, {cutAcross, right, far, still, right}},
        {"one layer, a scale then a move", oneLayer, {cutAround, scale, right}},
        {"one layer, a move then a delete", oneLayer, {cutAcross, far, erase}},
        {"one layer, two cuts", oneLayer, {cutAcross, right, cutAround, far}},
        {"three layers, moves", threeLayers, {cutAcross, right, far}},
        {"three layers, a cut around then a scale", threeLayers, {cutAround, scale, far}},
        {"placed fills follow", gradient, {cutAcross, far, right}},
        {"a group beside the layers", grouped, {cutAcross, right, far}},
        {"open strokes and an empty layer", loose, {cutAcross, right, far}},
        {"unplaced fill objects", unresolved, {cutAcross, right, far}},
    };
    int frame = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run gets a frame of its own, 22 for the 11 cases, so neither way sees the other's
        // drawing. The whole replacement is the reference.
        const Run whole = RunCase(c, false, frame++);
        const Run mirrored = RunCase(c, true, frame++);
        ASSERT_EQ(whole.applied.size(), mirrored.applied.size());
        for (std::size_t i = 0; i < whole.applied.size(); ++i) {
            SCOPED_TRACE("apply " + std::to_string(i));
            EXPECT_EQ(mirrored.applied[i], whole.applied[i]);
            // The two ways have to agree on this flag; it isn't required to be true.
            EXPECT_EQ(mirrored.workingIsDrawing[i], whole.workingIsDrawing[i]);
        }
        ASSERT_EQ(whole.undone.size(), mirrored.undone.size());
        for (std::size_t i = 0; i < whole.undone.size(); ++i) {
            SCOPED_TRACE("undo " + std::to_string(i));
            EXPECT_EQ(mirrored.undone[i], whole.undone[i]);
        }
        // Undo and redo give back each step's bytes.
        const std::size_t n = mirrored.applied.size();
        ASSERT_EQ(mirrored.undone.size(), n);
        ASSERT_EQ(mirrored.redone.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(mirrored.redone[i], mirrored.applied[i]);
            // undone[0] follows one undo and so equals applied[n - 2]; with n = 4, applied[0]
            // returns as undone[2]. The last apply is skipped, as no undo leads to it and the
            // unsigned n - 2 - i would wrap below zero. The final undo reaches the starting art,
            // which only the comparison with the other run covers.
            if (i + 1 < n)
                EXPECT_EQ(mirrored.undone[n - 2 - i], mirrored.applied[i]);
        }
        ASSERT_EQ(whole.redone.size(), mirrored.redone.size());
        for (std::size_t i = 0; i < whole.redone.size(); ++i) {
            SCOPED_TRACE("redo " + std::to_string(i));
            EXPECT_EQ(mirrored.redone[i], whole.redone[i]);
        }
    }
}
