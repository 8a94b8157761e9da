// Drawings made, edited, copied and merged on several threads at once, each
// thread its own drawings, must come out byte for byte as when the same work
// runs on one thread: strokes made from stroke data and entered in their
// layers all at once, as the SWF import makes a frame's drawing, each layer's
// topology built, a batch of long strokes crossing them, a copy, and the copy
// merged into a fresh drawing as the SWF export prepares a shape. The colours
// come from one palette of ids read by every thread; each drawing makes its
// own colour objects. Built for ThreadSanitizer, which halts on the first
// race between the threads.

#include "EditHelpers.h"
#include "StoreHelpers.h"
#include "vector/edit/GR_Merge.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace et;

namespace {

// Each replacement is the stroke's own data.
struct SameStrokes : GR_Merge::StrokeMap {
    GR_StrokeData Convert(GR_VectorStroke* stroke) override
    {
        GR_StrokeData data;
        stroke->GetStrokeData(data);
        data.GetPath() = stroke->GetPath();
        return data;
    }
};

// The colours a frame's strokes name, as the import's palette lists them.
struct Palette {
    std::vector<int> ids;
};

// A drawing's two layers filled from seeded stroke data (short lines, some
// sharing their ends, and squares of cutting lines with fills), then crossed
// by a batch, copied, and the copy merged into a fresh drawing. The records
// of the drawing as filled, after the batch, of the copy and of the merge.
std::vector<std::string> Work(unsigned seed, const Palette& palette)
{
    std::vector<std::string> out;
    GR_VectorDrawingObj drawing;
    vt::AddLayer(drawing);
    vt::AddLayer(drawing);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 400.0), d(-15.0, 15.0);
    std::uniform_int_distribution<std::size_t> pick(0, palette.ids.size() - 1);
    auto colour = [&] { return GR_Color::CreateWith(CM_ColorId_t(palette.ids[pick(rng)])); };
    auto grid = [](double v) { return std::round(v * 4.0) / 4.0; };

    for (GR_Layer* layer : {drawing.GetBottomLayer(), drawing.GetTopLayer()}) {
        std::vector<GR_VectorStroke*> made;
        for (int i = 0; i < 300; ++i) {
            const double x = grid(u(rng)), y = grid(u(rng));
            const double x2 = i % 5 ? grid(x + d(rng)) : made.empty() ? x : made.back()->GetPath().GetToPoint().x;
            const double y2 = i % 5 ? grid(y + d(rng)) : made.empty() ? y + 1 : made.back()->GetPath().GetToPoint().y;
            GR_StrokeData s = Polyline({{x, y}, {x2, y2}}, i % 3 ? GR_LineStyle::ThinLine : GR_LineStyle::ThickLine, 3);
            if (i % 4 == 0)
                s.SetColor(colour(), i % 8 == 0);
            made.push_back(new GR_VectorStroke(s, layer));
        }
        for (int k = 0; k < 8; ++k) {
            const double x = grid(u(rng) * 0.9), y = grid(u(rng) * 0.9);
            const GR_Point2d p[5] = {{x, y}, {x + 30, y}, {x + 30, y + 30}, {x, y + 30}, {x, y}};
            const UT_SharedPtr<GR_Color> fill = colour();
            for (int i = 0; i < 4; ++i) {
                GR_StrokeData s = Polyline({p[i], p[i + 1]}, GR_LineStyle::CuttingLine, 0);
                s.SetColor(fill, 0);
                made.push_back(new GR_VectorStroke(s, layer));
            }
        }
        std::vector<GR_VectorStroke*> refused;
        layer->InsertAll(made, refused);
        for (GR_VectorStroke* s : refused)
            delete s;
        layer->UpdateTopology();
    }
    out.push_back(vz_vec_test::Digest(vz_vec_test::Record(drawing)));

    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int k = 0; k < 6; ++k) {
        std::vector<GR_Point2d> walk;
        for (int i = 0; i < 25; ++i)
            walk.emplace_back(grid(u(rng)), grid(u(rng)));
        GR_StrokeData s = Polyline(walk, k % 2 ? GR_LineStyle::CuttingLine : GR_LineStyle::ThinLine, 4);
        s.SetColor(colour(), 1);
        access.Insert(s, k % 2 ? drawing.GetTopLayer() : drawing.GetBottomLayer());
    }
    access.EndOperations(true);
    out.push_back(vz_vec_test::Digest(vz_vec_test::Record(drawing)));

    std::unique_ptr<GR_VectorDrawingObj> copy = drawing.CloneContent();
    if (!copy) {
        out.push_back("no copy");
        return out;
    }
    out.push_back(vz_vec_test::Digest(vz_vec_test::Record(*copy)));

    GR_VectorDrawingObj merged;
    GR_DrawingAccess mergeAccess(nullptr);
    mergeAccess.SetCurrentDrawing(&merged);
    SameStrokes map;
    GR_Merge merge(mergeAccess);
    merge.MergeFrom(*copy, map);
    out.push_back(vz_vec_test::Digest(vz_vec_test::Record(merged)));
    out.push_back(std::to_string(merged.GetLayerCount()) + " layers");
    return out;
}

TEST(DrawingsOnThreads, EachThreadsDrawingsComeOutAsOnOneThread)
{
    const Palette palette{{5, 9, 11, 17, 23, 42, 77}};
    constexpr unsigned kThreads = 4, kRounds = 2, kWork = kThreads * kRounds;
    std::vector<std::vector<std::string>> alone;
    for (unsigned w = 0; w < kWork; ++w)
        alone.push_back(Work(100 + w, palette));
    // The batch, the copy and the merge each left their mark.
    EXPECT_NE(alone[0][0], alone[1][0]);
    EXPECT_NE(alone[0][0], alone[0][1]);
    EXPECT_NE(alone[0].back(), "0 layers");

    std::vector<std::vector<std::string>> together(kWork);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (unsigned r = 0; r < kRounds; ++r) {
                const unsigned w = r * kThreads + t;
                together[w] = Work(100 + w, palette);
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (unsigned w = 0; w < kWork; ++w)
        EXPECT_EQ(alone[w], together[w]) << "work " << w;
}

} // namespace
