// The merge's view of the optimiser's simplified map tries the entry after
// the last one it found before searching: whatever order the strokes are
// asked in, each gets its own entry, and a stroke the map lacks gets none.
#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

TEST(SwfStrokeMapReads, EveryOrderOfAsksFindsEachStrokesOwnEntry)
{
    CM_PaletteList palettes;
    FL_DrawingOptimizer opt(palettes, AS_DopeSheetId(0));
    GR_VectorDrawingObj drawing;
    opt.SetCurrentDrawing(&drawing, 1.0);
    GR_Layer* layer = new GR_Layer(&drawing, GR_Layer::General);
    drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    std::vector<std::unique_ptr<GR_VectorStroke>> strokes;
    std::vector<GR_VectorStroke*> asked;
    for (int k = 0; k < 40; ++k) {
        GR_StrokeData data;
        data.GetPath().Append(GR_Point2d(k, 0), true);
        data.GetPath().Append(GR_Point2d(k, 10), true);
        strokes.push_back(std::make_unique<GR_VectorStroke>(data, layer));
        // Every fifth stroke is left out of the map.
        if (k % 5 != 4)
            opt.GetSimplifiedMap()[strokes.back().get()] = data;
        asked.push_back(strokes.back().get());
    }
    std::vector<std::vector<GR_VectorStroke*>> orders;
    orders.push_back(asked);
    orders.push_back(std::vector<GR_VectorStroke*>(asked.rbegin(), asked.rend()));
    std::mt19937 rng(3);
    for (int t = 0; t < 4; ++t) {
        std::vector<GR_VectorStroke*> o = asked;
        std::shuffle(o.begin(), o.end(), rng);
        orders.push_back(o);
    }
    // Each stroke twice in a row, then the whole list again.
    std::vector<GR_VectorStroke*> twice;
    for (GR_VectorStroke* s : asked)
        twice.insert(twice.end(), {s, s});
    twice.insert(twice.end(), asked.begin(), asked.end());
    orders.push_back(twice);
    const FL_DrawingOptimizer::SimplifiedMap& map = opt.GetSimplifiedMap();
    for (std::size_t o = 0; o < orders.size(); ++o) {
        FL_DrawingOptimizer::StrokeMap view(opt);
        for (GR_VectorStroke* s : orders[o]) {
            const auto entry = map.find(s);
            const GR_StrokeData* want = entry == map.end() ? nullptr : &entry->second;
            EXPECT_EQ(view.Find(s), want) << "order " << o;
        }
    }
    opt.GetSimplifiedMap().clear();
}
