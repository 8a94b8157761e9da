// Wide polylines of the software rasteriser share the screen tessellation's
// mitre limit: a nearly reversing plain line is bevelled, not spiked.

#include "canvas/VS_StrokeJoin.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Shader.h"

#include "bitmap/BM_PixelMap.h"

#include <gtest/gtest.h>

namespace {

// The lowest row holding any red, or -1.
int LowestPaintedRow(const std::vector<SR_Point>& points, float halfWidth)
{
    BM_PixelMap<BM_PixelRgba32> map(100, 300);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    c.BeginDraw(false, true, false);
    SR_LayerContainer tree;
    auto* layer = new SR_DrawingLayer;
    SR_PolyLineContainer& g = layer->GetPolyLineContainer(0xff);
    g.SetColour(SR_Colour(0, 0, 255, 1));
    auto* line = new SR_PolyLine(halfWidth, nullptr, false);
    for (const SR_Point& p : points)
        line->Add(p);
    g.Add(line);
    tree.Add(layer);
    SR_Options options;
    options.keepAlpha = true;
    SR_ShadeFrame(c, tree, options, true, true);
    int lowest = -1;
    for (unsigned y = 0; y < 300; ++y)
        for (unsigned x = 0; x < 100; ++x)
            if (map.GetPixelAt(x, y)->a > 0)
                lowest = int(y);
    return lowest;
}

} // namespace

TEST(SoftwareRasterMitre, SharpTurnsAreBevelledBeyondTheLimit)
{
    struct Case {
        const char* what;
        std::vector<SR_Point> points;
        int lowestAtMost;
        int lowestAtLeast;
    };
    const float w = 3.0f;
    const int limit = 90 + int(kVS_MitreLimit * w) + 1;
    const Case cases[] = {
        // A mitre of 45 degrees stays: the corner reaches w·√2 below the turn.
        {"right angle", {SR_Point(20, 20), SR_Point(50, 90), SR_Point(80, 20)}, limit, 90 + 3},
        // Nearly reversing: the unlimited mitre would reach hundreds of rows down.
        {"nearly reversing", {SR_Point(50, 10), SR_Point(50, 90), SR_Point(51, 10)}, limit, 89},
        {"reversing", {SR_Point(50, 10), SR_Point(50, 90), SR_Point(50, 10)}, limit, 89},
    };
    for (const Case& c : cases) {
        const int lowest = LowestPaintedRow(c.points, w);
        EXPECT_LE(lowest, c.lowestAtMost) << c.what;
        EXPECT_GE(lowest, c.lowestAtLeast) << c.what;
    }
}
