// A layer filled all at once (GR_Layer::InsertAll, as the SWF import and a
// record's load fill a new layer) against the same strokes inserted one by
// one: over a table of layouts the two layers list the same strokes, make the
// same joints with the same circles (ties of equal angles included), the same
// box and contours, and store the same bytes. A record loaded back is the
// same again.

#include "DrawingHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

// Named, not anonymous: the unity build puts test files together (the
// tests too, so their helpers' names cannot meet another file's).
namespace bulklayer {

using vt::AddLayer;
using vt::Bytes;
using vt::Data;

struct BulkLayout {
    const char* name;
    std::vector<GR_BezierPath2d> paths;
};

Bytes StoreBodyOf(const GR_VectorDrawingObj& d)
{
    return vt::Encode([&](CPersistentStore& s) { d.Store(s); });
}

std::string Number(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// Everything the joints and the topology show, strokes named by their place
// in the layout (the index map), not by address or serial.
std::string Describe(const GR_Layer& layer, const std::map<const GR_VectorStroke*, int>& index)
{
    const auto name = [&](const GR_StrokeAccess& a) {
        if (a.IsNull())
            return std::string("null");
        const auto it = index.find(a.GetStroke());
        return (it == index.end() ? std::string("?") : std::to_string(it->second)) + "." +
               std::to_string(int(a.GetExtremity()));
    };
    std::string out = "strokes";
    for (const GR_VectorStroke* s : layer.GetStrokes())
        out += " " + name(GR_StrokeAccess(const_cast<GR_VectorStroke*>(s), 0));
    // A joint's circle or a contour, from its first end round to it again.
    const auto ring = [&](const GR_StrokeAccess& first, auto step) {
        GR_StrokeAccess a = first;
        std::size_t guard = 0;
        do {
            out += " " + name(a);
            a = (a.*step)();
        } while (!a.IsNull() && a != first && ++guard < 1000);
    };
    out += "\njoints";
    for (const auto& [point, joint] : layer.GetJoints()) {
        out += "\n (" + Number(point.x) + "," + Number(point.y) + "):";
        ring(joint.GetFirst(), &GR_StrokeAccess::GetRightTurn);
    }
    const GR_Box2d box = layer.GetBox();
    out += "\nbox " + Number(box.GetMin().x) + " " + Number(box.GetMin().y) + " " + Number(box.GetMax().x) + " " +
           Number(box.GetMax().y);
    out += "\ncontours";
    for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it) {
        out += "\n ";
        ring((*it)->GetFirstAccess(), &GR_StrokeAccess::GetNextInContour);
    }
    out += "\ncomponents " + std::to_string(std::distance(layer.GetComponentBegin(), layer.GetComponentEnd())) +
           ", top level " +
           std::to_string(std::distance(layer.GetTopLevelComponentBegin(), layer.GetTopLevelComponentEnd()));
    return out;
}

std::map<const GR_VectorStroke*, int> IndexOf(const std::vector<GR_VectorStroke*>& made)
{
    std::map<const GR_VectorStroke*, int> index;
    for (std::size_t i = 0; i < made.size(); ++i)
        index[made[i]] = int(i);
    return index;
}

// Strokes with ends on a coarse lattice: many shared ends, many equal angles
// (collinear and repeated strokes), crossings and touches.
std::vector<GR_BezierPath2d> Lattice(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    const auto cell = [&] { return double(rng() % 4) * 10.0; };
    std::vector<GR_BezierPath2d> paths;
    for (int i = 0; i < count; ++i) {
        const double x0 = cell(), y0 = cell(), x1 = cell(), y1 = cell();
        if (rng() % 3 == 0)
            paths.push_back(MakePath({{x0, y0}, {(x0 + x1) / 2, (y0 + y1) / 2}, {x1, y1}}));
        else if (rng() % 2 == 0)
            paths.push_back(MakePath({{x0, y0}, Ctl(x0, y1), {x1, y1}}));
        else
            paths.push_back(MakePath({{x0, y0}, {x1, y1}}));
    }
    return paths;
}

std::vector<BulkLayout> Layouts()
{
    std::vector<BulkLayout> layouts;
    layouts.push_back({"a star of six at one end",
                       {MakePath({{0, 0}, {10, 0}}), MakePath({{0, 0}, {0, 10}}), MakePath({{-10, 0}, {0, 0}}),
                        MakePath({{0, 0}, {7, 7}}), MakePath({{0, -10}, {0, 0}}), MakePath({{-7, 7}, {0, 0}})}});
    layouts.push_back({"equal angles at a joint",
                       {MakePath({{0, 0}, {10, 0}}), MakePath({{0, 0}, {20, 0}}), MakePath({{0, 0}, {5, 0}}),
                        MakePath({{0, 0}, Ctl(10, 0), {10, 10}}), MakePath({{0, 0}, {10, 0}}),
                        MakePath({{20, 0}, {0, 0}}), MakePath({{0, 0}, {0, 10}})}});
    layouts.push_back({"touching: a chain, a T, an end on a middle",
                       {MakePath({{0, 0}, {10, 0}}), MakePath({{10, 0}, {20, 5}}), MakePath({{20, 5}, {30, 0}}),
                        MakePath({{15, -10}, {15, 2.5}}), MakePath({{0, 10}, {30, 10}}),
                        MakePath({{15, 10}, {15, 20}})}});
    layouts.push_back({"crossing strokes",
                       {MakePath({{0, 0}, {20, 20}}), MakePath({{0, 20}, {20, 0}}), MakePath({{10, -5}, {10, 25}}),
                        MakePath({{-5, 10}, {25, 10}})}});
    layouts.push_back({"closed strokes and squares side by side",
                       {Square(0, 0, 10), Square(10, 0, 10, false), Square(2, 2, 3), MakePath({{0, 0}, {10, 10}}),
                        MakePath({{20, 0}, Ctl(25, 10), {20, 10}})}});
    layouts.push_back({"a degenerate stroke among others",
                       {MakePath({{0, 0}, {10, 0}}), MakePath({{5, 5}}), MakePath({{10, 0}, {10, 10}}),
                        MakePath({{10, 10}, {0, 0}})}});
    layouts.push_back({"signed zeros at one end",
                       {MakePath({{0.0, 0.0}, {10, 0}}), MakePath({{-0.0, 0.0}, {0, 10}}),
                        MakePath({{0.0, -0.0}, {-10, 0}}), MakePath({{-0.0, -0.0}, {0, -10}})}});
    layouts.push_back({"a lattice of 120", Lattice(7u, 120)});
    // Rows of chains drawn in order, then the same rows again: the ends come
    // in long runs already in order, with equal points inside each run and
    // across the runs.
    layouts.push_back({"rows of chains drawn twice", [] {
                           std::vector<GR_BezierPath2d> paths;
                           for (int pass = 0; pass < 2; ++pass)
                               for (int r = 0; r < 10; ++r)
                                   for (int k = 0; k < 20; ++k)
                                       paths.push_back(k % 5 == 2 ? MakePath({{k * 10.0, r * 10.0},
                                                                              Ctl(k * 10.0 + 5, r * 10.0 + pass + 1),
                                                                              {k * 10.0 + 10, r * 10.0}})
                                                                  : MakePath({{k * 10.0, r * 10.0},
                                                                              {k * 10.0 + 10, r * 10.0}}));
                           return paths;
                       }()});
    layouts.push_back({"a lattice of 400", Lattice(11u, 400)});
    // Ends over both signs, fractions and large magnitudes, many of them
    // equal (signed zeros among them): every byte of the points' order counts.
    layouts.push_back({"a scatter across signs and scales", [] {
                           const double pool[] = {-250000.0, -3.5, -0.25, -0.0, 0.0, 0.001, 0.1,
                                                  2.5,       7.0,  1e-30, 99999.75, 123456.5};
                           std::mt19937 rng(5u);
                           const auto pick = [&] { return pool[rng() % (sizeof pool / sizeof pool[0])]; };
                           std::vector<GR_BezierPath2d> paths;
                           for (int i = 0; i < 300; ++i) {
                               const double x0 = pick(), y0 = pick(), x1 = pick(), y1 = pick();
                               paths.push_back(i % 7 == 3 ? MakePath({{x0, y0}, Ctl(x1, y0), {x1, y1}})
                                                          : MakePath({{x0, y0}, {x1, y1}}));
                           }
                           return paths;
                       }()});
    // Every end at one x (zeros of both signs): no spread to sort by.
    layouts.push_back({"a column at x zero", [] {
                           std::vector<GR_BezierPath2d> paths;
                           for (int i = 0; i < 40; ++i)
                               paths.push_back(MakePath({{i % 2 ? -0.0 : 0.0, double(i % 7)},
                                                         Ctl(i % 3 ? 0.0 : -0.0, 3.0), {0.0, double(i % 5)}}));
                           return paths;
                       }()});
    // Ends a hair apart in x (multiples of the least float above zero),
    // then a cluster among far outliers: nearly every end in one slot.
    layouts.push_back({"ends a hair apart", [] {
                           const double tiny = 1.401298464324817e-45;
                           std::vector<GR_BezierPath2d> paths;
                           for (int i = 0; i < 60; ++i)
                               paths.push_back(MakePath({{tiny * (i % 3), double(i % 4)}, {tiny * (i % 2), 9.0}}));
                           return paths;
                       }()});
    layouts.push_back({"a cluster among outliers", [] {
                           std::mt19937 rng(9u);
                           std::vector<GR_BezierPath2d> paths;
                           for (int i = 0; i < 200; ++i) {
                               const double x0 = double(rng() % 6), y0 = double(rng() % 6);
                               const double x1 = i % 50 == 0 ? (i % 100 ? 200000.0 : -200000.0) : double(rng() % 6);
                               paths.push_back(MakePath({{x0, y0}, {x1, double(rng() % 6)}}));
                           }
                           return paths;
                       }()});
    layouts.push_back({"nothing", {}});
    return layouts;
}

struct Built {
    GR_Layer* layer = nullptr;
    std::vector<GR_VectorStroke*> made;
    std::size_t refused = 0;
};

// The topology is built after the first `built` strokes when not npos.
Built OneByOne(GR_VectorDrawingObj& d, const std::vector<GR_BezierPath2d>& paths,
               std::size_t built = std::size_t(-1))
{
    Built b;
    b.layer = AddLayer(d);
    for (const GR_BezierPath2d& path : paths) {
        if (b.made.size() == built)
            b.layer->UpdateTopology();
        GR_StrokeData data = Data(path);
        auto* s = new GR_VectorStroke(data, b.layer);
        b.made.push_back(s);
        if (!b.layer->Insert(s)) {
            ++b.refused;
            delete s;
        }
    }
    return b;
}

Built AllAtOnce(GR_VectorDrawingObj& d, const std::vector<GR_BezierPath2d>& paths)
{
    Built b;
    b.layer = AddLayer(d);
    for (const GR_BezierPath2d& path : paths) {
        GR_StrokeData data = Data(path);
        b.made.push_back(new GR_VectorStroke(data, b.layer));
    }
    std::vector<GR_VectorStroke*> refused;
    b.layer->InsertAll(b.made, refused);
    b.refused = refused.size();
    for (GR_VectorStroke* s : refused)
        delete s;
    return b;
}


TEST(BulkLayerBuild, AllAtOnceMakesTheLayerOneByOneInsertsMake)
{
    for (const BulkLayout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        GR_VectorDrawingObj one, all;
        const Built a = OneByOne(one, layout.paths);
        const Built b = AllAtOnce(all, layout.paths);
        EXPECT_EQ(a.refused, b.refused);
        const auto ia = IndexOf(a.made), ib = IndexOf(b.made);
        const std::string joints = Describe(*a.layer, ia);
        EXPECT_EQ(joints, Describe(*b.layer, ib));
        EXPECT_EQ(StoreBodyOf(one), StoreBodyOf(all));

        // A record loaded back fills its layer at once too.
        GR_VectorDrawingObj loaded;
        {
            vt::Reader r(StoreBodyOf(one));
            loaded.Load(r.store);
        }
        if (!layout.paths.empty() && a.refused < layout.paths.size()) {
            ASSERT_EQ(loaded.GetLayerCount(), 1);
            const GR_Layer* back = loaded.GetLayerAt(0u);
            std::map<const GR_VectorStroke*, int> il;
            std::size_t k = 0;
            // The loaded strokes stand in the list as the accepted ones did.
            auto source = a.layer->GetStrokes().begin();
            for (const GR_VectorStroke* s : back->GetStrokes()) {
                il[s] = ia.at(*source);
                ++source;
                ++k;
            }
            EXPECT_EQ(k, a.layer->GetStrokeCount());
            EXPECT_EQ(joints, Describe(*back, il));
        }
    }
}

TEST(BulkLayerBuild, ALayerThatIsNotNewTakesTheStrokesOneByOne)
{
    // Strokes already there, a built topology: the rest joins them as single
    // inserts would.
    const std::vector<GR_BezierPath2d> paths = Lattice(3u, 60);
    GR_VectorDrawingObj one, all;
    const Built a = OneByOne(one, paths, paths.size() / 2);
    Built b;
    b.layer = AddLayer(all);
    std::vector<GR_VectorStroke*> first, second;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        GR_StrokeData data = Data(paths[i]);
        b.made.push_back(new GR_VectorStroke(data, b.layer));
        (i < paths.size() / 2 ? first : second).push_back(b.made.back());
    }
    std::vector<GR_VectorStroke*> refused;
    b.layer->InsertAll(first, refused);
    b.layer->UpdateTopology();
    b.layer->InsertAll(second, refused);
    EXPECT_EQ(a.refused, refused.size());
    for (GR_VectorStroke* s : refused)
        delete s;
    EXPECT_EQ(Describe(*a.layer, IndexOf(a.made)), Describe(*b.layer, IndexOf(b.made)));
    EXPECT_EQ(StoreBodyOf(one), StoreBodyOf(all));
}

} // namespace bulklayer
