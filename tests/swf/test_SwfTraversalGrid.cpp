// One optimiser orders layer after layer: the grid of stroke ends it keeps
// from one layer to the next (emptied, its storage kept) gives every layer
// the order the full scan gives it.
#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(SwfTraversalGrid, LayerAfterLayerTheGridChoosesAsTheFullScan)
{
    // Layers of very different grids, in an order that grows, shrinks and
    // grows the grid again: a dense jittered grid, a few strokes (no grid),
    // a long thin row, a large sparse field, a small cluster.
    const struct {
        int strokes;
        double width, height;
    } layers[] = {{300, 5000, 3750}, {8, 500, 500}, {120, 20000, 40}, {1200, 90000, 90000}, {40, 300, 300},
                  {300, 5000, 3750}};
    CM_PaletteList palettes;
    GR_VectorDrawingObj drawing;
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    std::vector<GR_Layer*> made;
    std::mt19937 rng(4242);
    const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
    for (const auto& l : layers) {
        auto* layer = new GR_Layer(&drawing, GR_Layer::General);
        drawing.InsertNodeAt(UT_NodePosition{0, int(made.size())}, *new GR_LayerNode(layer));
        made.push_back(layer);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int k = 0; k < l.strokes; ++k) {
            const double x = unit() * l.width, y = unit() * l.height;
            GR_StrokeData data;
            data.GetPath().Append(GR_Point2d(x, y), true);
            data.GetPath().Append(GR_Point2d(x + 10 + 20 * unit(), y + 10 * (unit() - 0.5)), true);
            data.GetPath().Append(GR_Point2d(x + 30 + 20 * unit(), y + 20 * (unit() - 0.5)), true);
            data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(k % 3 ? 5 : 6), 4.0f, true));
            access.Insert(data, layer);
        }
        access.EndOperations(true);
    }
    access.SetCurrentDrawing(nullptr);

    FL_DrawingOptimizer kept(palettes, AS_DopeSheetId(0));
    kept.SetCurrentDrawing(&drawing, 1.0);
    kept.SetFrameSize(640, 480);
    kept.SetScale(0.0002, 0.0002);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        std::vector<GR_StrokeAccess> near, scan;
        kept.FindOptimalTraversalOrder(made[i], near);
        FL_DrawingOptimizer fresh(palettes, AS_DopeSheetId(0));
        fresh.SetCurrentDrawing(&drawing, 1.0);
        fresh.SetFrameSize(640, 480);
        fresh.SetScale(0.0002, 0.0002);
        fresh.SetNearFirstSearch(false);
        fresh.FindOptimalTraversalOrder(made[i], scan);
        fresh.SetCurrentDrawing(nullptr, 1.0);
        EXPECT_EQ(near.size(), made[i]->GetStrokeCount());
        EXPECT_TRUE(near == scan);
    }
    kept.SetCurrentDrawing(nullptr, 1.0);
}
