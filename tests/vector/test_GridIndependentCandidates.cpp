// The strokes a path's crossing search meets through the stroke index do not
// depend on how the index lays out its cells: for grids of every cell size,
// one grown coarse by a far stroke and one laid out afresh around it, the
// candidates that share anything with the path are exactly those an
// all-pairs search finds. Touching and crossing points are put on the grids'
// cell corners and edges (as the cell walk reaches them by stepping and as a
// point's cell is floored), a hair either side of them, and anywhere.
// A drawing's index is laid out again when a far stroke grew its cells
// coarse, where they would hold more strokes each than it is laid out for.
#include "DrawingHelpers.h"
#include "vector/drawing/GR_GeometricHashTable.h"
#include "vector/edit/GR_DrawingAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace vt;

namespace {

using HT = GR_GeometricHashTable;

GR_Box2d BoxOf(double x0, double y0, double x1, double y1)
{
    GR_Box2d b;
    b.AddClosed(GR_Point2d(x0, y0));
    b.AddClosed(GR_Point2d(x1, y1));
    return b;
}

// One grid's lattice as the table holds it.
struct Lattice {
    double mx, my, w, h;
};

// Coordinates a search is likely to get wrong on a lattice: a line's value
// as a product, as the walk's stepped sum from a neighbouring line, a hair
// either side of it, and the middle of a cell.
double Near(std::mt19937& rng, double m, double w, int line)
{
    std::uniform_int_distribution<int> kind(0, 5);
    const double product = m + line * w;
    switch (kind(rng)) {
    case 0:
        return product;
    case 1: {
        double k = m + (line - 3) * w;
        for (int i = 0; i < 3; ++i)
            k += w;
        return k;
    }
    case 2:
        return std::nextafter(product, -INFINITY);
    case 3:
        return std::nextafter(product, INFINITY);
    case 4:
        return product + 0.5 * w;
    default:
        return product + std::uniform_real_distribution<double>(0.0, w)(rng);
    }
}

struct Art {
    std::vector<GR_BezierPath2d> paths;
};

// Paths on four lattice lines of one of the grids around an anchor point
// (so the paths meet often): segments between lattice points, lines along
// cell edges, diagonals through corners both ways, strokes ending on
// another's points, and curves.
Art MakeArt(std::mt19937& rng, const std::vector<Lattice>& grids, const GR_Point2d& anchor, int count)
{
    Art art;
    std::uniform_int_distribution<std::size_t> pick(0, grids.size() - 1);
    const Lattice& g = grids[pick(rng)];
    const int cx = int(std::floor((anchor.x - g.mx) / g.w)) - 1, cy = int(std::floor((anchor.y - g.my) / g.h)) - 1;
    std::uniform_int_distribution<int> line(0, 3);
    std::uniform_int_distribution<int> shape(0, 6);
    auto point = [&] { return GR_Point2d(Near(rng, g.mx, g.w, cx + line(rng)), Near(rng, g.my, g.h, cy + line(rng))); };
    std::vector<GR_Point2d> ends;
    for (int i = 0; i < count; ++i) {
        GR_BezierPath2d p;
        switch (shape(rng)) {
        case 0: { // between lattice points
            p.Append(point(), true);
            p.Append(point(), true);
            break;
        }
        case 1: { // along a cell edge, upright or flat
            const double x = Near(rng, g.mx, g.w, cx + line(rng));
            const double y0 = Near(rng, g.my, g.h, cy + line(rng)), y1 = Near(rng, g.my, g.h, cy + line(rng));
            if (rng() % 2) {
                p.Append(GR_Point2d(x, y0), true);
                p.Append(GR_Point2d(x, y1), true);
            } else {
                const double y = Near(rng, g.my, g.h, cy + line(rng));
                p.Append(GR_Point2d(x, y), true);
                p.Append(GR_Point2d(x + (y1 - y0), y), true);
            }
            break;
        }
        case 2: { // through a corner, rising or falling
            const GR_Point2d c(g.mx + (cx + line(rng)) * g.w, g.my + (cy + line(rng)) * g.h);
            const double d = g.w * std::uniform_real_distribution<double>(0.25, 1.0)(rng);
            const double s = rng() % 2 ? 1.0 : -1.0;
            p.Append(GR_Point2d(c.x - d, c.y - s * d), true);
            p.Append(GR_Point2d(c.x + d, c.y + s * d), true);
            break;
        }
        case 3: { // from a point another path ends or bends at
            const GR_Point2d a = ends.empty() ? point() : ends[rng() % ends.size()];
            p.Append(a, true);
            p.Append(point(), true);
            break;
        }
        case 4: { // a curve
            p.Append(point(), true);
            p.Append(point(), false);
            p.Append(point(), true);
            break;
        }
        case 5: { // a polyline of three segments
            for (int k = 0; k < 4; ++k)
                p.Append(point(), true);
            break;
        }
        default: { // ending on a lattice line another segment runs along
            const double x = g.mx + (cx + line(rng)) * g.w;
            p.Append(GR_Point2d(x, Near(rng, g.my, g.h, cy + line(rng))), true);
            p.Append(GR_Point2d(x - g.w * 0.7, Near(rng, g.my, g.h, cy + line(rng))), true);
            break;
        }
        }
        if (p.GetNumPointsOnCurve() < 2 || p.GetFromPoint() == p.GetToPoint())
            continue;
        for (unsigned k = 0; k < p.GetNumPoints(); ++k)
            ends.push_back(p.GetPoint(k));
        art.paths.push_back(std::move(p));
    }
    return art;
}

TEST(GridIndependentCandidates, EveryGridMeetsWhatAnAllPairsSearchMeets)
{
    std::mt19937 rng(20261230);
    int batches = 0;
    long pairsMet = 0;
    for (int batch = 0; batch < 60; ++batch) {
        GR_VectorDrawingObj d;
        GR_Layer* layer = AddLayer(d);
        std::vector<std::unique_ptr<GR_VectorStroke>> strokes;
        auto add = [&](const GR_BezierPath2d& path) {
            auto* s = new GR_VectorStroke(Data(path), layer);
            s->SetToLayer(layer);
            strokes.emplace_back(s);
            return s;
        };
        // The art's box as a drawing of it would lay its grid out, and a far
        // stroke: tables made before it grow coarse, one made after it is
        // laid out around it.
        const GR_Box2d artBox = BoxOf(-2000, -2000, 2000, 2000);
        const double far = 5000.0 + 1000.0 * (batch % 4);
        GR_VectorStroke* farStroke = add(MakePath({{far, far}, {far + 10.0, far}}));
        GR_Box2d whole = artBox;
        whole.Add(farStroke->GetBox());
        std::vector<std::unique_ptr<HT>> tables;
        for (int split : {1, 2, 4}) {
            tables.push_back(std::make_unique<HT>(artBox, 128 * split, 64.0 / split));
            tables.back()->Insert(farStroke);
            tables.push_back(std::make_unique<HT>(whole, 128 * split, 64.0 / split));
        }
        // A grid of odd cells no table above has, over all the art.
        tables.push_back(std::make_unique<HT>(BoxOf(-3.3, 7.1, 2.9, 9.7), 1024, 2.37));
        std::vector<Lattice> grids;
        for (const auto& t : tables) {
            const GR_Point2d m = t->GetGridBox().GetMin();
            grids.push_back({m.x, m.y, t->GetCellWidth(), t->GetCellHeight()});
        }
        // The grown tables are coarser than asked: the comparison is worth it.
        ASSERT_GT(grids[0].w, 64.0);
        std::uniform_real_distribution<double> at(-5.0, 5.0);
        const Art art = MakeArt(rng, grids, GR_Point2d(at(rng), 8.0 + at(rng)), 70);
        std::vector<GR_VectorStroke*> all;
        for (const GR_BezierPath2d& p : art.paths)
            all.push_back(add(p));
        for (const auto& t : tables)
            for (GR_VectorStroke* s : all)
                t->Insert(s);
        // No table grew on the art.
        for (std::size_t k = 0; k < tables.size(); ++k)
            ASSERT_EQ(tables[k]->GetCellWidth(), grids[k].w);

        GR_BezierPath2d::IntersectionVector found;
        auto meets = [&found](const GR_VectorStroke* s, const GR_VectorStroke* t) {
            found.clear();
            return s->GetPath().GetIntersections(t->GetPath(), false, found) > 0;
        };
        for (GR_VectorStroke* s : all) {
            std::vector<GR_VectorStroke*> brute;
            for (GR_VectorStroke* t : all)
                if (t != s && meets(s, t))
                    brute.push_back(t);
            std::sort(brute.begin(), brute.end(), GR_VectorStroke::SerialLess());
            pairsMet += long(brute.size());
            for (std::size_t k = 0; k < tables.size(); ++k) {
                HT::NodeVector cells;
                tables[k]->RangeQuery(s->GetPath(), cells);
                std::vector<GR_VectorStroke*> candidates, met;
                tables[k]->RangeQuery(cells, candidates, HT::LayerSet{layer}, s->GetSharedPath()->box);
                for (GR_VectorStroke* t : candidates)
                    if (t != s && meets(s, t))
                        met.push_back(t);
                ASSERT_EQ(met, brute) << "batch " << batch << " table " << k << " cell " << grids[k].w << " path from "
                                      << s->GetPath().GetFromPoint().x << "," << s->GetPath().GetFromPoint().y
                                      << " to " << s->GetPath().GetToPoint().x << ","
                                      << s->GetPath().GetToPoint().y;
            }
        }
        // The strokes leave the tables before they go.
        tables.clear();
        strokes.clear();
        ++batches;
    }
    EXPECT_EQ(batches, 60);
    // The art meets itself often enough for the comparison to mean something.
    EXPECT_GT(pairsMet, 60 * 100);
}

TEST(GridIndependentCandidates, AGridGrownCoarseIsLaidOutAgainWhereCrowded)
{
    for (int count : {100, 4000}) {
        GR_VectorDrawingObj d;
        GR_Layer* layer = AddLayer(d);
        const int side = int(std::ceil(std::sqrt(double(count))));
        const double step = 2000.0 / side;
        for (int i = 0; i < count; ++i) {
            const double x = -1000.0 + (i % side) * step, y = -1000.0 + (i / side) * step;
            AddStyledStroke(layer, MakePath({{x, y}, {x + 0.4 * step, y + 0.3 * step}}), GR_LineStyle::ThinLine);
        }
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&d);
        access.LoadMatrix();
        ASSERT_EQ(access.GetStrokeIndex()->GetCellWidth(), 64.0) << count;
        // Outside the grid laid out around the art: it grows to cells of 192.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_StrokeData far = Data(MakePath({{4200, 4200}, {4210, 4200}}));
        far.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true));
        access.Insert(far, layer);
        access.EndOperations(true);
        ASSERT_EQ(access.GetStrokeIndex()->GetCellWidth(), 192.0) << count;
        // A hundred strokes in 29 × 29 such cells keep them; four thousand do not.
        access.LoadMatrix();
        EXPECT_EQ(access.GetStrokeIndex()->GetCellWidth(), count == 100 ? 192.0 : 64.0) << count;
        EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), std::size_t(count + 1));
        // Laid out again, it stays.
        const uint64_t grid = access.GetStrokeIndex()->GetGrid();
        access.LoadMatrix();
        EXPECT_EQ(access.GetStrokeIndex()->GetGrid(), grid);
    }
}

} // namespace
