// The grid search for the next stroke reads only the ends within reach of
// the cheapest end found so far (a box on each axis from the move cost's bit
// width). Layers built to put ends right at those bounds, at many rates of
// twips per unit (1 twip a unit, uneven and mirrored axes, tiny and huge
// scales), with ties of cost and of place and colour and line changes,
// and sides without colour, must be ordered as the full scan orders them.
#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/DrawingHelpers.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

GR_VectorStroke* Put(GR_Layer* layer, double x0, double y0, double x1, double y1, int lineType,
                     const UT_SharedPtr<GR_Color>& left, const UT_SharedPtr<GR_Color>& right)
{
    return vt::AddStyledStroke(layer, MakePath({{x0, y0}, {x1, y1}}), lineType, left, right);
}

} // namespace

TEST(SwfNearestEndReach, EndsAtTheReachesBoundsAreOrderedAsTheFullScanOrdersThem)
{
    enum Layout { PowerSteps, QuarterLattice, Jittered, Clusters };
    const struct {
        const char* what;
        int frameW, frameH;
        double scaleX, scaleY;
        Layout layout;
        int strokes;
        // Some sides and some whole strokes without a colour.
        bool blanks = false;
    } cases[] = {
        {"one twip a unit, steps of 2^k +- half a twip", 1, 1, 0.05, 0.05, PowerSteps, 160},
        {"one twip a unit, quarter lattice", 1, 1, 0.05, 0.05, QuarterLattice, 300},
        {"uneven axes", 2, 1, 0.05, 0.15, PowerSteps, 160},
        {"mirrored axes", 1, 1, -0.05, -0.1, QuarterLattice, 240},
        {"dense-art rates", 640, 480, 0.0002, 0.0002, Jittered, 300},
        {"pixel rates, clusters", 100, 100, 0.01, 0.01, Clusters, 300},
        {"tiny scale: every move 5 or 6 bits", 100, 100, 1e-9, 1e-9, Jittered, 200},
        {"huge scale: moves past 2^62 twips", 640, 640, 1e14, 1e14, Jittered, 120},
        {"far apart, near the 2^62 cap", 640, 640, 2e10, 3e10, PowerSteps, 120},
        {"one axis flat", 0, 100, 0.01, 0.01, QuarterLattice, 200},
        {"sides without colour, lattice", 1, 1, 0.05, 0.05, QuarterLattice, 300, true},
        {"sides without colour, clusters", 100, 100, 0.01, 0.01, Clusters, 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CM_PaletteList palettes;
        GR_VectorDrawingObj drawing;
        GR_Layer* layer = vt::AddLayer(drawing);
        const UT_SharedPtr<GR_Color> ink = GR_Color::CreateWith(CM_ColorId_t(5)),
                                     other = GR_Color::CreateWith(CM_ColorId_t(6)),
                                     third = GR_Color::CreateWith(CM_ColorId_t(7));
        const UT_SharedPtr<GR_Color> none;
        std::mt19937 rng(9001u + unsigned(c.strokes) * 7u + unsigned(c.layout));
        const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        for (int k = 0; k < c.strokes; ++k) {
            double x = 0, y = 0, dx = 0, dy = 0;
            switch (c.layout) {
            case PowerSteps: {
                // Ends 2^k twips apart, give or take half a twip and a
                // quarter, on both sides of a few hubs.
                const double hubX = double(pick(4)) * 4096.0, hubY = double(pick(3)) * 4096.0;
                const double away = std::ldexp(1.0, pick(11)) + 0.25 * double(pick(5) - 2);
                x = hubX + (pick(2) ? away : -away), y = hubY + (pick(2) ? 0.0 : (pick(2) ? away : -away));
                dx = std::ldexp(1.0, pick(4)) + 0.5 * double(pick(3) - 1), dy = 0.25 * double(pick(5) - 2);
                break;
            }
            case QuarterLattice:
                x = double(pick(120)) * 0.25 * 16.0, y = double(pick(90)) * 0.25 * 16.0;
                dx = double(pick(9) - 4) * 0.25, dy = double(pick(9) - 4) * 0.25;
                if (dx == 0 && dy == 0)
                    dx = 0.5;
                break;
            case Jittered:
                x = (k % 20 + 0.2 + 0.2 * unit()) * 250.0, y = (k / 20 + 0.2 + 0.2 * unit()) * 250.0;
                dx = 90.0 + 60.0 * unit(), dy = 150.0 * (unit() - 0.5);
                break;
            case Clusters:
                x = double(pick(5)) * 300.0 + std::floor(unit() * 8.0), y = double(pick(5)) * 300.0 + std::floor(unit() * 8.0);
                dx = 1.0 + std::floor(unit() * 4.0), dy = std::floor(unit() * 3.0) - 1.0;
                break;
            }
            const int style = pick(3);
            const UT_SharedPtr<GR_Color>& left = style == 0 ? ink : style == 1 ? other : third;
            const int lineType = pick(4) == 0 ? 2 : 0;
            const UT_SharedPtr<GR_Color>& right = pick(5) == 0 ? other : ink;
            if (c.blanks) {
                const int blank = pick(4);
                Put(layer, x, y, x + dx, y + dy, lineType, blank & 1 ? none : left, blank & 2 ? none : right);
            } else {
                Put(layer, x, y, x + dx, y + dy, lineType, left, right);
            }
        }
        ASSERT_GT(layer->GetStrokeCount(), 16u);
        FL_DrawingOptimizer near(palettes, AS_DopeSheetId(0)), scan(palettes, AS_DopeSheetId(0));
        for (FL_DrawingOptimizer* o : {&near, &scan}) {
            o->SetCurrentDrawing(&drawing, 1.0);
            o->SetFrameSize(c.frameW, c.frameH);
            o->SetScale(c.scaleX, c.scaleY);
        }
        scan.SetNearFirstSearch(false);
        std::vector<GR_StrokeAccess> nearOrder, scanOrder;
        near.FindOptimalTraversalOrder(layer, nearOrder);
        scan.FindOptimalTraversalOrder(layer, scanOrder);
        near.SetCurrentDrawing(nullptr, 1.0);
        scan.SetCurrentDrawing(nullptr, 1.0);
        EXPECT_EQ(nearOrder.size(), layer->GetStrokeCount());
        ASSERT_EQ(nearOrder.size(), scanOrder.size());
        size_t firstDifference = nearOrder.size();
        for (size_t i = 0; i < nearOrder.size(); ++i)
            if (!(nearOrder[i] == scanOrder[i])) {
                firstDifference = i;
                break;
            }
        EXPECT_EQ(firstDifference, nearOrder.size()) << "the orders part at step " << firstDifference;
    }
}
