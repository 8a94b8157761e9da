// The drawing's registry of stroke paths over a run of enters and erases in
// two layers: each stroke holds the path it would hold alone, strokes share
// an entry exactly when their paths are equal, the registry finds every
// entry by its path and holds no two equal paths, and a copy of the content
// holds the same entries.

#include "DrawingHelpers.h"

#include "PathHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

bool SamePath(const GR_BezierPath2d& a, const GR_BezierPath2d& b)
{
    const GR_BezierPath2d::BezierPath2dLessXY less;
    return !less(a, b) && !less(b, a);
}

std::string BoxFields(const GR_Box2d& b)
{
    if (b.IsEmpty())
        return "empty";
    const double v[4] = {b.GetMin().x, b.GetMin().y, b.GetMax().x, b.GetMax().y};
    return std::string(reinterpret_cast<const char*>(v), sizeof v);
}

// The path a stroke of this path holds in a drawing of its own.
std::string AloneFields(const GR_BezierPath2d& path)
{
    using namespace vt;
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke s(Data(path), l);
    return PathFields(s.GetPath());
}

void CheckRegistry(const GR_VectorDrawingObj& d, const std::vector<const GR_VectorStroke*>& live,
                   const std::string& where)
{
    SCOPED_TRACE(where);
    std::set<const GR_SharedPath*> entries;
    for (const GR_VectorStroke* s : live)
        entries.insert(s->GetSharedPath());
    EXPECT_EQ(d.GetSharedPaths().size(), entries.size());
    std::vector<const GR_SharedPath*> held;
    for (const GR_SharedPath* entry : d.GetSharedPaths()) {
        // The entry keeps the hash its path has now, and its search finds it.
        EXPECT_EQ(entry->hash, entry->path.HashXY());
        EXPECT_EQ(d.GetSharedPaths().Find(entry->path), entry);
        EXPECT_EQ(BoxFields(entry->box), BoxFields(entry->path.GetBox()));
        for (const GR_SharedPath* other : held)
            EXPECT_FALSE(SamePath(other->path, entry->path));
        held.push_back(entry);
        EXPECT_EQ(entries.count(entry), 1u);
        std::vector<const GR_VectorStroke*> expected;
        for (const GR_VectorStroke* s : live)
            if (s->GetSharedPath() == entry)
                expected.push_back(s);
        std::vector<const GR_VectorStroke*> sharing(entry->strokes.begin(), entry->strokes.end());
        std::set<const GR_VectorStroke*> want(expected.begin(), expected.end());
        EXPECT_EQ(std::set<const GR_VectorStroke*>(sharing.begin(), sharing.end()), want);
        for (std::size_t i = 1; i < sharing.size(); ++i)
            EXPECT_LT(sharing[i - 1]->GetSerial(), sharing[i]->GetSerial());
    }
    for (std::size_t i = 0; i < live.size(); ++i)
        for (std::size_t j = 0; j < live.size(); ++j)
            EXPECT_EQ(live[i]->GetSharedPath() == live[j]->GetSharedPath(),
                      SamePath(live[i]->GetPath(), live[j]->GetPath()))
                << i << " " << j;
}

} // namespace

TEST(PathRegistry, EntersAndErasesKeepEntriesAndOrder)
{
    using namespace vt;
    const GR_BezierPath2d line = MakePath({{0, 0}, {10, 0}});
    // Less than half a grid step from the line in every coordinate.
    const GR_BezierPath2d nearLine = MakePath({{0.0004, -0.0004}, {10.0004, 0}});
    const GR_BezierPath2d negZero = MakePath({{-0.0, -0.0}, {10, 0.0}});
    const GR_BezierPath2d longLine =
        MakePath({{0, 5}, {1, 6}, {2, 5}, {3, 6}, {4, 5}, {5, 6}, {6, 5}, {7, 6}, {8, 5}});
    const GR_BezierPath2d curve = MakePath({{0, 0}, Ctl(5, 8), {10, 0}});
    // A curve whose control lies on its chord: it falls to a line.
    const GR_BezierPath2d flat = MakePath({{0, 0}, Ctl(5, 0), {10, 0}});
    const GR_BezierPath2d mixed = MakePath({{1, 1}, {4, 1}, Ctl(6, 3), {8, 1}, {9, 2}});
    const GR_BezierPath2d shortLine = MakePath({{3, 3}, {4, 4}});
    const GR_BezierPath2d sameStart = MakePath({{3, 3}, {4, 5}});
    const GR_BezierPath2d big = MakePath({{-1e9, 2.5e8}, {1e9, -2.5e8}});
    // As many points as the curve, one more segment, and a first point
    // before the curve's: the segments order the two.
    const GR_BezierPath2d vee = MakePath({{-1, 0}, {1, 1}, {2, 0}});

    // Steps: a path entered in layer 0 or 1, or an erase of the stroke
    // entered at that step (erase < 0 names no erase).
    struct Step {
        const GR_BezierPath2d* path;
        int layer;
        int erase;
    };
    const std::vector<Step> steps = {
        {&longLine, 0, -1},  {&line, 0, -1},      {&nearLine, 1, -1}, {&negZero, 0, -1},   {&curve, 1, -1},
        {&flat, 0, -1},      {&mixed, 1, -1},     {&longLine, 1, -1}, {&shortLine, 0, -1}, {&sameStart, 0, -1},
        {nullptr, 0, 1},     {nullptr, 0, 2},     {&line, 1, -1},     {nullptr, 0, 3},     {nullptr, 0, 5},
        {nullptr, 0, 12},    {&flat, 1, -1},      {&big, 0, -1},      {&curve, 0, -1},     {nullptr, 0, 4},
        {nullptr, 0, 18},    {&curve, 1, -1},     {&mixed, 0, -1},    {nullptr, 0, 0},     {nullptr, 0, 7},
        {&longLine, 0, -1},  {&shortLine, 1, -1}, {&big, 1, -1},      {&vee, 0, -1},       {&vee, 1, -1},
        {nullptr, 0, 28},
    };

    GR_VectorDrawingObj d;
    GR_Layer* layers[2] = {AddLayer(d), AddLayer(d)};
    std::vector<std::unique_ptr<GR_VectorStroke>> strokes(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.path) {
            strokes[i] = std::make_unique<GR_VectorStroke>(Data(*step.path), layers[step.layer]);
            EXPECT_EQ(PathFields(strokes[i]->GetPath()), AloneFields(*step.path)) << "step " << i;
        } else {
            ASSERT_TRUE(strokes[std::size_t(step.erase)]) << "step " << i;
            strokes[std::size_t(step.erase)].reset();
        }
        std::vector<const GR_VectorStroke*> live;
        for (const auto& s : strokes)
            if (s)
                live.push_back(s.get());
        CheckRegistry(d, live, "step " + std::to_string(i));
    }

}

TEST(PathRegistry, ContentCopyHoldsTheSameEntries)
{
    using namespace vt;
    GR_VectorDrawingObj d;
    GR_Layer* layers[2] = {AddLayer(d), AddLayer(d)};
    const std::vector<std::pair<GR_BezierPath2d, int>> paths = {
        {MakePath({{0, 5}, {1, 6}, {2, 5}}), 0}, {MakePath({{0, 0}, {10, 0}}), 0},
        {MakePath({{0, 0}, Ctl(5, 8), {10, 0}}), 1}, {MakePath({{0, 0}, {10, 0}}), 1},
        {MakePath({{3, 3}, {4, 4}}), 0},             {MakePath({{0, 5}, {1, 6}, {2, 5}}), 0},
    };
    for (const auto& [path, layer] : paths)
        ASSERT_TRUE(InsertStroke(layers[layer], Data(path)));
    std::unique_ptr<GR_VectorDrawingObj> copy = d.CloneContent();
    ASSERT_TRUE(copy);
    // The entries as a set: the registry reads them in no order.
    const auto record = [](const GR_VectorDrawingObj& drawing) {
        std::multiset<std::string> out;
        for (const GR_SharedPath* entry : drawing.GetSharedPaths())
            out.insert(PathFields(entry->path) + BoxFields(entry->box) + std::to_string(entry->strokes.size()));
        return out;
    };
    EXPECT_EQ(record(*copy), record(d));
    // The copy's strokes name the copy's entries, shared as the originals are.
    std::vector<const GR_VectorStroke*> live;
    for (GR_Layer* layer : {copy->GetLayerAt(0u), copy->GetLayerAt(1u)}) {
        ASSERT_TRUE(layer);
        for (const GR_VectorStroke* s : layer->GetStrokes())
            live.push_back(s);
    }
    CheckRegistry(*copy, live, "copy");
}

// Long runs of enters, erases and moves between two drawings over a pool of
// paths, the registries growing and shrinking through many sizes: every live
// stroke's entry is the one its path finds, an entry's strokes are exactly
// the drawing's live strokes of its path, by serial (a moved stroke comes in
// older than those already there), and each registry holds one entry per
// distinct live path.
TEST(PathRegistry, ChurnKeepsEveryEntryFindable)
{
    using namespace vt;
    std::vector<GR_BezierPath2d> pool;
    for (int i = 0; i < 400; ++i)
        pool.push_back(MakePath({{double(i % 23), double(i / 23)}, {double(i % 7) + 30, double(i % 11)}}));
    GR_VectorDrawingObj drawings[2];
    GR_Layer* layers[2] = {AddLayer(drawings[0]), AddLayer(drawings[1])};
    struct Live {
        std::unique_ptr<GR_VectorStroke> stroke;
        int path;
        int drawing;
    };
    std::vector<Live> live;
    uint64_t state = 88172645463325252ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int step = 0; step < 6000; ++step) {
        // Mostly growth first, then mostly shrinking; a tenth are moves.
        const uint64_t roll = next() % 100;
        if (!live.empty() && roll < 10) {
            Live& m = live[std::size_t(next() % live.size())];
            m.drawing = 1 - m.drawing;
            m.stroke->SetToLayer(layers[m.drawing]);
        } else if (live.empty() || roll < (step < 3000 ? 70u : 35u)) {
            const int k = int(next() % pool.size());
            const int in = int(next() % 2);
            live.push_back({std::make_unique<GR_VectorStroke>(Data(pool[std::size_t(k)]), layers[in]), k, in});
        } else {
            const std::size_t at = std::size_t(next() % live.size());
            std::swap(live[at], live.back());
            live.pop_back();
        }
        if (step % 50 != 49)
            continue;
        SCOPED_TRACE(step);
        for (int d = 0; d < 2; ++d) {
            const GR_VectorDrawingObj& drawing = drawings[d];
            std::map<int, std::set<const GR_VectorStroke*>> byPath;
            for (const Live& l : live)
                if (l.drawing == d) {
                    ASSERT_EQ(drawing.GetSharedPaths().Find(l.stroke->GetPath()), l.stroke->GetSharedPath());
                    byPath[l.path].insert(l.stroke.get());
                }
            EXPECT_EQ(drawing.GetSharedPaths().size(), byPath.size());
            std::size_t counted = 0;
            for (const auto& [k, strokes] : byPath) {
                const GR_SharedPath* entry = (*strokes.begin())->GetSharedPath();
                std::vector<const GR_VectorStroke*> held(entry->strokes.begin(), entry->strokes.end());
                EXPECT_EQ(held.size(), entry->strokes.size());
                EXPECT_EQ(std::set<const GR_VectorStroke*>(held.begin(), held.end()), strokes);
                for (std::size_t i = 1; i < held.size(); ++i)
                    EXPECT_LT(held[i - 1]->GetSerial(), held[i]->GetSerial());
                for (const GR_VectorStroke* s : strokes)
                    EXPECT_EQ(s->GetSharedPath(), entry);
                counted += held.size();
            }
            std::size_t inRegistry = 0;
            for (const GR_SharedPath* entry : drawing.GetSharedPaths())
                inRegistry += entry->strokes.size();
            EXPECT_EQ(inRegistry, counted);
        }
    }
}

// A stroke keeps its path's end points beside its tangents, for the joints:
// however it is made (from data, from a path made ready apart, entered
// later, copied, carried to another drawing, or with its layer's copy),
// its ends are its path's first and last points to the bit, signed zeros
// and points that are not numbers too.
TEST(PathRegistry, EveryWayAStrokeIsMadeKeepsItsPathsEnds)
{
    using namespace vt;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<GR_BezierPath2d> paths = {
        MakePath({{0, 5}, {1, 6}, {2, 5}}),
        MakePath({{-0.0, 0.0}, Ctl(5, 8), Ctl(7, -3), {10, -0.0}}),
        MakePath({{1e6, -3.25}, Ctl(2, 2), {4, 4}, {5.5, 9}, Ctl(8, 8), {12, 1}}),
        MakePath({{nan, 1}, {4, 2}, {6, nan}}),
        MakePath({{7, 7}}),
    };
    const auto bits = [](const GR_Point2d& p) { return std::string(reinterpret_cast<const char*>(&p), sizeof p); };
    const auto check = [&](const GR_VectorStroke& s, const char* how) {
        SCOPED_TRACE(how);
        const GR_BezierPath2d& p = s.GetPath();
        ASSERT_GT(p.GetNumPoints(), 0u);
        EXPECT_EQ(bits(s.Head()), bits(p.GetFromPoint()));
        EXPECT_EQ(bits(s.Tail()), bits(p.GetToPoint()));
        EXPECT_EQ(bits(GR_StrokeAccess(const_cast<GR_VectorStroke*>(&s), 0).GetJointPosition()), bits(p.GetFromPoint()));
        EXPECT_EQ(bits(GR_StrokeAccess(const_cast<GR_VectorStroke*>(&s), 1).GetJointPosition()), bits(p.GetToPoint()));
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        GR_VectorDrawingObj d, other;
        GR_Layer* layer = AddLayer(d);
        GR_Layer* away = AddLayer(other);
        const GR_StrokeData data = Data(paths[i]);
        GR_VectorStroke fromData(data, layer);
        check(fromData, "from data");
        GR_VectorStroke ready(data, layer, GR_PreparedPath::Make(data.GetPath(), true));
        check(ready, "from a ready path");
        // Entered later, into a fresh entry and into one its path has already.
        for (GR_Layer* into : {away, layer}) {
            GR_PreparedPath made = GR_PreparedPath::Make(data.GetPath(), true);
            GR_VectorStroke late(data, into, made, GR_VectorStroke::Unentered{});
            late.Enter(std::move(made), GR_TakeSerials(1));
            check(late, into == away ? "entered alone" : "entered into a shared entry");
        }
        GR_VectorStroke copy(fromData);
        check(copy, "copied");
        GR_VectorStroke carried(data, layer);
        carried.SetToLayer(away);
        check(carried, "carried to another drawing");
        // A lone point is no stroke a layer takes.
        if (!InsertStroke(layer, data))
            continue;
        std::unique_ptr<GR_VectorDrawingObj> content = d.CloneContent();
        ASSERT_TRUE(content && content->GetLayerAt(0u));
        for (const GR_VectorStroke* s : content->GetLayerAt(0u)->GetStrokes())
            check(*s, "in the layer's copy");
    }
}
