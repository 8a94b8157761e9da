/*
 * Builds a repeatable scene with 300 short strokes on each frame. Strokes computes one frame's
 * points from the frame number alone, and DenseScene enters them as inked lines into a fresh
 * vector drawing, shown for that frame only.
 */
#pragma once
// The dense-art benchmark's scene (bench/bench_swfdense.cpp draws the same
// strokes), for the tests that pin what its export and import give.
#include "SwfDriverTestSupport.h"

#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <random>
#include <utility>
#include <vector>

namespace swfdense {

using Polyline = std::vector<std::pair<double, double>>;

// As bench/bench_swfdense.cpp draws them: 20 x 15 short strokes of four
// points on a jittered grid, from raw generator words.
inline std::vector<Polyline> Strokes(unsigned frame)
{
    std::mt19937 rng(1234u + frame);
    // The top 24 bits over 2^24 give a value from 0 up to but not including 1. The generator's
    // words are fixed by the C++ standard, unlike the results of the library's distributions.
    const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
    std::vector<Polyline> strokes;
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 20; ++c) {
            // The start lies 0.2 to 0.4 into its cell: column 0 starts between -2450 and -2400. x
            // draws before y, and changing that order changes every later point.
            double x = -2500.0 + (c + 0.2 + 0.2 * unit()) * 250.0, y = -1875.0 + (r + 0.2 + 0.2 * unit()) * 250.0;
            Polyline p{{x, y}};
            for (int k = 0; k < 3; ++k) {
                // Three steps of 30 to 50 keep a stroke inside its 250-wide column: column 0 ends
                // before -2250.
                x += 30.0 + 20.0 * unit();
                y += 50.0 * (unit() - 0.5);
                p.push_back({x, y});
            }
            strokes.push_back(p);
        }
    return strokes;
}

inline void DenseScene(swfdriver::SceneBuilder& s, unsigned frames)
{
    s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
    s.Scene().SetCurrentCamera(s.Camera("camera"));
    AS_VectorGraphicLevelObj* level = s.Drawing("art", 0, 0, 0, 0, CM_Rgba(20, 20, 20, 255), 10, 1);
    const CM_ColorId_t ink = s.Colour(CM_Rgba(30, 30, 160, 255))->GetColorId();
    CGraphicOps ops;
    for (unsigned f = 0; f < frames; ++f) {
        const DopeSheetDrawingId id = f == 0 ? level->GetCellDrawingId(0) : level->CreateDrawing();
        auto* drawing = new GR_VectorDrawingObj;
        GR_DrawingAccess access(&ops);
        access.SetCurrentDrawing(drawing);
        auto* layer = new GR_Layer(drawing, GR_Layer::General);
        drawing->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        // The frame's strokes all go in as one batch, closed by EndOperations.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (const Polyline& p : Strokes(f)) {
            GR_StrokeData data;
            for (const auto& [x, y] : p)
                data.Append(GR_Point2d(x, y), true);
            data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, ink, 4.0f, true));
            access.Insert(data, layer);
        }
        access.EndOperations(true);
        level->GetDrawing(id)->SetDrawingObj(drawing);
        level->SetCellDrawingId(id, f, 1);
    }
}

} // namespace swfdense
