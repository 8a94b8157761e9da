// A layer followed by a tracker in a direct copy of its drawing, changed
// there through the edit facade, and brought to the copy's content on the
// original by redoing the change only (GR_DrawingAccess::MirrorLayer): over a
// table of changes the original then stores as the copy does, with the same
// topology, and the listeners hear the layer's Modify before the change. A
// change the mirror cannot redo as a paste would is refused, the layer kept.

#include "EditHelpers.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "vector/drawing/GR_LayerTracker.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace et;

namespace {

std::vector<unsigned char> MirrorRecord(const GR_VectorDrawingObj& drawing)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        drawing.Store(store);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// What the layer's topology shows, without addresses: contour and component
// counts and the fill at a few points.
std::string MirrorShape(const GR_Layer& layer)
{
    std::string out = std::to_string(layer.GetNumContours()) + " contours, " +
                      std::to_string(std::distance(layer.GetComponentBegin(), layer.GetComponentEnd())) +
                      " components, fills";
    for (double x : {5.0, 25.0, 45.0, 65.0, 85.0})
        for (double y : {5.0, 45.0, 85.0})
            out += " " + std::to_string(FillIdAt(&layer, x, y));
    return out;
}

struct ModifyCount : GR_DrawingAccess::GR_Listener {
    void Notify(const GR_VectorDrawingObj&, const UT_Node&, const Event& event) override
    {
        if (event.GetType() == Event::Modify)
            ++modified;
    }
    int modified = 0;
};

struct MirrorCase {
    const char* name;
    // The change, made on the copy's layer through the copy's facade.
    std::function<void(GR_DrawingAccess&, GR_Layer&)> change;
    bool mirrored;
};

} // namespace

TEST(LayerMirror, RedoingACopysChangeStoresAsTheCopy)
{
    const UT_SharedPtr<GR_Color> fill = Colour(5);
    const UT_SharedPtr<GR_Color> other = Colour(8);
    auto nth = [](GR_Layer& layer, std::size_t n) {
        auto it = layer.GetStrokes().begin();
        for (std::size_t i = 0; i < n; ++i)
            ++it;
        return *it;
    };
    const MirrorCase cases[] = {
        {"nothing", [](GR_DrawingAccess&, GR_Layer&) {}, true},
        {"a crossing line splits strokes",
         [](GR_DrawingAccess& a, GR_Layer& l) {
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             a.Insert(Line({{-5, 10}, {95, 70}}, 3), &l);
             a.EndOperations(true);
         },
         true},
        {"strokes erased from the middle",
         [&](GR_DrawingAccess& a, GR_Layer& l) {
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             a.Erase(nth(l, 5));
             a.Erase(nth(l, 9));
             a.EndOperations(true);
         },
         true},
        {"a fill given another colour",
         [&](GR_DrawingAccess& a, GR_Layer& l) {
             UT_SharedPtr<GR_Color> c = other;
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             a.SetColor(nth(l, 0), c, GR_VectorStroke::Left);
             a.EndOperations(false);
         },
         true},
        {"strokes moved apart to a new layer",
         [&](GR_DrawingAccess& a, GR_Layer& l) {
             GR_Layer* above = a.CreateLayerAbove(l.GetType(), l.GetLayerNode());
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             for (std::size_t i = 4; i < 8; ++i)
                 a.MoveApart(nth(l, i), above);
             a.EndOperations(true);
         },
         true},
        {"every stroke erased, one drawn",
         [&](GR_DrawingAccess& a, GR_Layer& l) {
             // In one batch: an emptied layer would go.
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             for (GR_VectorStroke* s : std::vector<GR_VectorStroke*>(l.GetStrokes().begin(), l.GetStrokes().end()))
                 a.Erase(s);
             a.Insert(Line({{300, 0}, {300, 40}}, 3), &l);
             a.EndOperations(true);
         },
         true},
        {"another type", [](GR_DrawingAccess&, GR_Layer& l) { l.SetType(GR_Layer::Brush); }, true},
        {"a stroke linked before a kept one",
         [&](GR_DrawingAccess&, GR_Layer& l) {
             GR_StrokeData d = Line({{200, 0}, {200, 40}}, 3);
             auto* s = new GR_VectorStroke(d, &l);
             ASSERT_TRUE(l.Insert(s, nth(l, 2)));
         },
         false},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        GR_VectorDrawingObj original;
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&original);
        GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int i = 0; i < 3; ++i)
            Square(access, layer, 30.0 * i, 0, 20, fill, 3);
        Square(access, layer, 0, 40, 80, fill, 3);
        access.EndOperations(false);
        (void)layer->GetNumContours();
        const std::vector<unsigned char> before = MirrorRecord(original);

        std::unique_ptr<GR_VectorDrawingObj> copy = original.CloneContent();
        ASSERT_NE(copy, nullptr);
        GR_Layer* mine = copy->GetLayerAt(0u);
        ASSERT_NE(mine, nullptr);
        GR_LayerTracker tracker(*mine);
        GR_DrawingAccess work(nullptr);
        work.SetCurrentDrawing(copy.get());
        c.change(work, *mine);
        GR_LayerTracker::Change change;
        ASSERT_TRUE(tracker.Take(change));

        ModifyCount heard;
        access.AddListener(&heard);
        const bool mirrored = access.MirrorLayer(*layer, *mine, change);
        access.RemoveListener(&heard);
        EXPECT_EQ(mirrored, c.mirrored);
        if (!mirrored) {
            EXPECT_EQ(heard.modified, 0);
            EXPECT_EQ(MirrorRecord(original), before) << "a refused change leaves the layer";
            continue;
        }
        EXPECT_EQ(heard.modified, 1);
        // The original holds its one layer; the copy may hold a new one above.
        std::unique_ptr<GR_VectorDrawingObj> alone = copy->CloneContent();
        ASSERT_NE(alone, nullptr);
        GR_DrawingAccess trim(nullptr);
        trim.SetCurrentDrawing(alone.get());
        while (alone->GetLayerCount() > 1)
            trim.LowLevelEraseNode(alone->GetLayerAt(1u)->GetLayerNode());
        EXPECT_EQ(MirrorRecord(original), MirrorRecord(*alone));
        EXPECT_EQ(MirrorShape(*layer), MirrorShape(*mine));
        EXPECT_EQ(layer->GetType(), mine->GetType());
    }
}
