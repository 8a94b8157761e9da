// A batch's crossing searches shared out among threads must cut exactly as
// when every search runs on the caller's thread: the same cuts, entered in
// the same order (of equal cuts the first entered stays), so the same
// pieces, joints and records. Seeded batches of long strokes across dense
// layers: polylines and curves, strokes meeting the long ones at their
// vertices (a thin line and a cutting line at one point, so which of two
// equal cuts stays shows), copies sharing a path, moves between layers.

#include "EditHelpers.h"
#include "StoreHelpers.h"
#include "core/base/UT_Progress.h"
#include "vector/edit/GR_CrossingSearch.h"

#include <algorithm>
#include <sstream>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace et;

namespace {

// Shares the searches out from the work given, or keeps them on the
// caller's thread, for a scope.
struct ParallelSearch {
    ParallelSearch(bool on, std::size_t from)
        : before(GR_CrossingSearch::Parallel()), fromBefore(GR_CrossingSearch::ParallelFrom())
    {
        GR_CrossingSearch::SetParallel(on);
        GR_CrossingSearch::SetParallelFrom(from);
    }
    ~ParallelSearch()
    {
        GR_CrossingSearch::SetParallel(before);
        GR_CrossingSearch::SetParallelFrom(fromBefore);
    }
    bool before;
    std::size_t fromBefore;
};

std::string Hex(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// A layer to the last bit: each stroke's points, cut ends and line, in the
// layer's order, and its joints with their circles (each end by its
// stroke's place in the layer and its extremity, from the joint's first).
std::string Describe(const GR_Layer* layer)
{
    std::string out;
    std::unordered_map<const GR_VectorStroke*, std::size_t> place;
    for (const GR_VectorStroke* s : layer->GetStrokes())
        place.emplace(s, place.size());
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        const GR_BezierPath2d& p = s->GetPath();
        out += "s" + std::to_string(int(s->GetLineStyle().GetLineType()));
        out += s->GetAttributes().GetHeadCut() ? "h" : "-";
        out += s->GetAttributes().GetTailCut() ? "t" : "-";
        for (unsigned i = 0; i < p.GetNumPoints(); ++i)
            out += " " + Hex(p.GetPoint(i).x) + "," + Hex(p.GetPoint(i).y) + (p.IsOnCurve(int(i)) ? "" : "o");
        out += "\n";
    }
    // The list both ways, its count, its strokes' holder and the layer's box.
    std::vector<const GR_VectorStroke*> forward, backward;
    for (const GR_VectorStroke* s : layer->GetStrokes())
        forward.push_back(s);
    for (auto at = layer->GetStrokes().end(); at != layer->GetStrokes().begin();)
        backward.push_back(*--at);
    std::reverse(backward.begin(), backward.end());
    if (forward != backward || forward.size() != layer->GetStrokeCount())
        out += "list broken\n";
    for (const GR_VectorStroke* s : forward)
        if (s->GetHolder() != layer)
            out += "held elsewhere " + std::to_string(place[s]) + "\n";
    const GR_Box2d box = layer->GetBox();
    if (!box.IsEmpty())
        out += "box " + Hex(box.GetMin().x) + "," + Hex(box.GetMin().y) + " " + Hex(box.GetMax().x) + "," +
               Hex(box.GetMax().y) + " " + std::to_string(int(box.GetMinXKind())) +
               std::to_string(int(box.GetMinYKind())) + std::to_string(int(box.GetMaxXKind())) +
               std::to_string(int(box.GetMaxYKind())) + "\n";
    for (const auto& [point, joint] : layer->GetJoints()) {
        int n = 0;
        std::string circle;
        if (!joint.IsEmpty()) {
            const GR_StrokeAccess first = joint.GetFirst();
            GR_StrokeAccess a = first;
            do {
                ++n;
                const auto at = place.find(a.GetStroke());
                circle += " " + (at == place.end() ? std::string("?") : std::to_string(at->second)) +
                          (a.GetExtremity() ? "t" : "h");
                a = a.GetRightTurn();
            } while (!a.IsNull() && a != first && n < 1000);
        }
        out += "j " + Hex(point.x) + "," + Hex(point.y) + " " + std::to_string(n) + circle + "\n";
    }
    return out;
}

GR_StrokeData Polyline(const std::vector<GR_Point2d>& points, GR_LineStyle::LineType type)
{
    GR_StrokeData d;
    for (const GR_Point2d& p : points)
        d.GetPath().Append(p, true);
    d.SetLineStyle(GR_LineStyle(type, CM_ColorId_t(type == GR_LineStyle::CuttingLine ? 0 : 3), 1.0f, true));
    return d;
}

// A drawing of one layer, edited through its own access.
struct OneLayer {
    GR_VectorDrawingObj drawing;
    GR_Layer* layer = vt::AddLayer(drawing);
    GR_DrawingAccess access{nullptr};
    OneLayer() { access.SetCurrentDrawing(&drawing); }
};

// A long random walk over the square [0, 1000]², on quarter units.
std::vector<GR_Point2d> Walk(std::mt19937& rng, int points)
{
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    std::vector<GR_Point2d> out;
    for (int i = 0; i < points; ++i)
        out.emplace_back(std::round(u(rng) * 4.0) / 4.0, std::round(u(rng) * 4.0) / 4.0);
    return out;
}

// The drawing's records and its layers after each batch.
std::vector<std::string> Edit(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1000.0), d(-12.0, 12.0);
    std::vector<std::string> out;
    GR_VectorDrawingObj drawing;
    GR_Layer* layers[3] = {vt::AddLayer(drawing), vt::AddLayer(drawing), vt::AddLayer(drawing)};
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    auto note = [&] {
        std::string s = vz_vec_test::Digest(vz_vec_test::Record(drawing));
        for (const GR_Layer* l : layers)
            s += "\n" + Describe(l);
        out.push_back(s);
    };

    // The long strokes to come, known now so the art can meet their vertices.
    std::vector<std::vector<GR_Point2d>> walks;
    for (int k = 0; k < 4; ++k)
        walks.push_back(Walk(rng, 30 + 20 * k));

    // Dense art: short lines, curves, filled squares, and at vertices of the
    // walks a thin line and a cutting line ending there.
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int i = 0; i < 700; ++i) {
        const double x = u(rng), y = u(rng);
        GR_Layer* layer = layers[i % 5 == 0 ? 1 : 0];
        if (i % 9 == 0) {
            GR_StrokeData c;
            c.GetPath().Append(GR_Point2d(x, y), true);
            c.GetPath().Append(GR_Point2d(x + d(rng), y + 15.0), false);
            c.GetPath().Append(GR_Point2d(x + 20.0, y + d(rng)), false);
            c.GetPath().Append(GR_Point2d(x + 25.0, y + 5.0), true);
            c.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(5), 1.0f, true));
            access.Insert(c, layer);
        } else {
            GR_StrokeData s = Polyline({{x, y}, {x + d(rng), y + d(rng)}}, GR_LineStyle::ThinLine);
            if (i % 13 == 0)
                s.SetColor(Colour(120 + i % 3), 0);
            access.Insert(s, layer);
        }
    }
    for (int k = 0; k < 6; ++k)
        Square(access, layers[0], u(rng) * 0.9, u(rng) * 0.9, 60.0, Colour(130 + k % 2), 2);
    for (const auto& w : walks)
        for (std::size_t v = 3; v < w.size(); v += 4) {
            const GR_Point2d p = w[v];
            access.Insert(Polyline({{p.x - 7.0, p.y - 9.0}, p}, GR_LineStyle::ThinLine), layers[0]);
            access.Insert(Polyline({p, {p.x + 8.0, p.y - 6.0}}, GR_LineStyle::CuttingLine), layers[0]);
            access.Insert(Polyline({{p.x - 5.0, p.y + 6.0}, p, {p.x + 6.0, p.y + 7.0}}, GR_LineStyle::ThinLine),
                          layers[0]);
        }
    access.EndOperations(true);
    note();

    // Two long strokes in one batch, one a cutting line; a long curve.
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Polyline(walks[0], GR_LineStyle::ThinLine), layers[0]);
    access.Insert(Polyline(walks[1], GR_LineStyle::CuttingLine), layers[0]);
    GR_StrokeData curve;
    for (int i = 0; i <= 60; ++i)
        curve.GetPath().Append(GR_Point2d(20.0 + 16.0 * i, 500.0 + (i % 2 ? 300.0 : -300.0) + d(rng)), i % 3 == 0);
    curve.GetPath().Append(GR_Point2d(990.0, 510.0), true);
    curve.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(4), 1.0f, true));
    access.Insert(curve, layers[1]);
    access.EndOperations(true);
    note();

    // A long stroke and its copies: sharing its path, in its layer and another.
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_VectorStroke* long2 = access.Insert(Polyline(walks[2], GR_LineStyle::ThinLine), layers[1]);
    access.Copy(long2, layers[0]);
    access.Copy(long2, layers[2]);
    access.EndOperations(true);
    note();

    // Strokes moved between layers, some apart, with a long stroke.
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    std::vector<GR_VectorStroke*> second(layers[1]->GetStrokes().begin(), layers[1]->GetStrokes().end());
    for (std::size_t i = 0; i < second.size(); i += 7) {
        if (i % 2)
            access.MoveApart(second[i], layers[2]);
        else
            access.Move(second[i], layers[0]);
    }
    access.Insert(Polyline(walks[3], GR_LineStyle::ThinLine), layers[2]);
    access.EndOperations(true);
    note();
    return out;
}

TEST(ParallelCrossingSearch, BatchesCutAsOnOneThread)
{
    const std::size_t usual = GR_CrossingSearch::ParallelFrom();
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::vector<std::string> serial;
        {
            const ParallelSearch off(false, usual);
            serial = Edit(seed);
        }
        EXPECT_GT(serial.back().size(), 100000u);
        // Every search shared out, and only a large batch's.
        for (std::size_t from : {std::size_t(0), usual}) {
            SCOPED_TRACE(from);
            const uint64_t rounds = GR_CrossingSearch::ParallelRounds();
            const uint64_t walks = GR_CrossingSearch::ApartWalks();
            const uint64_t executed = GR_CrossingSearch::ExecutedWalks();
            std::vector<std::string> parallel;
            {
                const ParallelSearch on(true, from);
                parallel = Edit(seed);
            }
            if (std::thread::hardware_concurrency() > 1) {
                EXPECT_GT(GR_CrossingSearch::ParallelRounds(), rounds) << "the searches were shared out";
                // The dense art's batch and the pieces' passes are walked
                // on threads; the copies' and the moves' batches are not.
                if (from == 0) {
                    EXPECT_GT(GR_CrossingSearch::ApartWalks(), walks) << "passes were walked on threads";
                    // The pieces' passes are walked while they enter their layers.
                    EXPECT_GT(GR_CrossingSearch::ExecutedWalks(), executed) << "passes were walked as executed";
                }
            }
            ASSERT_EQ(serial.size(), parallel.size());
            for (std::size_t i = 0; i < serial.size(); ++i)
                EXPECT_EQ(serial[i], parallel[i]) << "after batch " << i;
        }
    }
}


// A long zigzag entered over a line it crosses 6,000 times, beside short
// lines it crosses: one of its searches finds more crossings than a
// thread's list keeps, so that thread's later crossings go to a block of
// their own while the earlier ones are entered. The layer ends as when
// every search runs on the caller's thread.
TEST(ParallelCrossingSearch, ASearchOfThousandsOfCrossingsCutsAsOnOneThread)
{
    const auto cut = [] {
        OneLayer one;
        one.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        one.access.Insert(Polyline({{-1.0, 0.25}, {6001.0, 0.25}}, GR_LineStyle::ThinLine), one.layer);
        for (int k = 0; k < 200; ++k)
            one.access.Insert(Polyline({{30.0 * k + 0.5, 5.0}, {30.0 * k + 1.5, 12.0}}, GR_LineStyle::ThinLine),
                              one.layer);
        one.access.EndOperations(true);
        one.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        std::vector<GR_Point2d> zigzag;
        for (int i = 0; i <= 6000; ++i)
            zigzag.emplace_back(double(i), i % 2 ? 10.0 : -10.0);
        one.access.Insert(Polyline(zigzag, GR_LineStyle::ThickLine), one.layer);
        one.access.EndOperations(true);
        return Describe(one.layer);
    };
    std::string serial;
    {
        const ParallelSearch off(false, GR_CrossingSearch::ParallelFrom());
        serial = cut();
    }
    // The line in 6,001 pieces, the zigzag in 6,401, each short line in three.
    std::size_t strokeLines = 0;
    std::istringstream lines(serial);
    for (std::string line; std::getline(lines, line);)
        strokeLines += !line.empty() && line[0] == 's';
    EXPECT_EQ(strokeLines, 13002u) << "the line and the zigzag are cut";
    const uint64_t rounds = GR_CrossingSearch::ParallelRounds();
    const ParallelSearch on(true, 0);
    EXPECT_EQ(cut(), serial);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(GR_CrossingSearch::ParallelRounds(), rounds) << "the searches were shared out";
    }
}

// The layer's stroke count and the strokes ending at a point, by kind and
// cut ends.
std::string EndsAt(const GR_Layer* layer, const GR_Point2d& at)
{
    std::vector<std::string> ends;
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        const GR_BezierPath2d& p = s->GetPath();
        if (p.GetFromPoint() != at && p.GetToPoint() != at)
            continue;
        std::string e = std::to_string(int(s->GetLineStyle().GetLineType()));
        e += p.GetFromPoint() == at ? " from " : " to ";
        e += s->GetAttributes().GetHeadCut() ? "h" : "-";
        e += s->GetAttributes().GetTailCut() ? "t" : "-";
        ends.push_back(e);
    }
    std::sort(ends.begin(), ends.end());
    std::string out = std::to_string(layer->GetStrokeCount()) + " strokes";
    for (const std::string& e : ends)
        out += "; " + e;
    return out;
}

// Of two equal cuts the first entered stays: a long stroke S meets, at one
// point in a segment's middle, an older thin line and then a newer cutting
// line, so S's two pieces there end uncut (the thin line's cut came first)
// while the thin line's own pieces there are cut (only the cutting line
// cuts them). Enough other strokes cross S for its searches to be shared
// out among threads when they are searched apart.
std::string EqualCutsAtOnePoint()
{
    OneLayer one;
    GR_Layer* layer = one.layer;
    GR_DrawingAccess& access = one.access;
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int k = 0; k < 20; ++k)
        for (double x : {12.5, 37.5})
            access.Insert(Polyline({{50.0 * k + x, -10.0}, {50.0 * k + x, 10.0}}, GR_LineStyle::ThinLine), layer);
    access.Insert(Polyline({{275.0, -10.0}, {275.0, 10.0}}, GR_LineStyle::ThinLine), layer);
    access.EndOperations(true);

    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_StrokeData cutting = Polyline({{265.0, -10.0}, {285.0, 10.0}}, GR_LineStyle::CuttingLine);
    cutting.SetColor(Colour(9), 0);
    access.Insert(cutting, layer);
    std::vector<GR_Point2d> long_;
    for (int i = 0; i <= 20; ++i)
        long_.emplace_back(50.0 * i, 0.0);
    access.Insert(Polyline(long_, GR_LineStyle::ThickLine), layer);
    access.EndOperations(true);

    return EndsAt(layer, GR_Point2d(275.0, 0.0));
}

TEST(ParallelCrossingSearch, OfEqualCutsTheFirstEnteredStays)
{
    struct Case {
        bool parallel;
        std::size_t from;
    };
    for (const Case c : {Case{false, GR_CrossingSearch::ParallelFrom()}, Case{true, 0}}) {
        SCOPED_TRACE(c.parallel);
        const uint64_t rounds = GR_CrossingSearch::ParallelRounds();
        std::string got;
        {
            const ParallelSearch scope(c.parallel, c.from);
            got = EqualCutsAtOnePoint();
        }
        if (c.parallel && std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(GR_CrossingSearch::ParallelRounds(), rounds) << "the searches were shared out";
        }
        EXPECT_EQ(got, "124 strokes; 2 from h-; 2 to -t; 4 from --; 4 to --");
    }
}

// Equal cuts from strokes far apart in one pass: an older stroke T is met
// at one point first by a thin line A, then, twenty strokes later in the
// same batch, by a cutting line B, so their searches fall in different
// shares of a pass walked on threads. A's cut of T comes first and stays:
// T's pieces there end uncut by a cutting line.
std::string EqualCutsAcrossAPass()
{
    OneLayer one;
    GR_Layer* layer = one.layer;
    GR_DrawingAccess& access = one.access;
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Polyline({{0.0, 0.0}, {100.0, 0.0}}, GR_LineStyle::ThinLine), layer);
    access.EndOperations(true);

    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(Polyline({{50.0, -10.0}, {50.0, 10.0}}, GR_LineStyle::ThinLine), layer);
    for (int k = 0; k < 20; ++k)
        access.Insert(Polyline({{200.0 + 10.0 * k, 50.0}, {205.0 + 10.0 * k, 60.0}}, GR_LineStyle::ThinLine), layer);
    access.Insert(Polyline({{40.0, -10.0}, {60.0, 10.0}}, GR_LineStyle::CuttingLine), layer);
    access.EndOperations(true);

    return EndsAt(layer, GR_Point2d(50.0, 0.0));
}

// What an edit gives with every search on the caller's thread and with
// every pass's searches shared out, and the passes of the second walked on
// threads (all of them, and those walked while their strokes were executed).
struct OneThreadAndShared {
    std::string serial, shared;
    uint64_t walks = 0, executedWalks = 0;
};
template <typename Edit> OneThreadAndShared BothWays(Edit edit)
{
    OneThreadAndShared out;
    {
        const ParallelSearch off(false, GR_CrossingSearch::ParallelFrom());
        out.serial = edit();
    }
    const uint64_t walks = GR_CrossingSearch::ApartWalks();
    const uint64_t executed = GR_CrossingSearch::ExecutedWalks();
    {
        const ParallelSearch on(true, 0);
        out.shared = edit();
    }
    out.walks = GR_CrossingSearch::ApartWalks() - walks;
    out.executedWalks = GR_CrossingSearch::ExecutedWalks() - executed;
    return out;
}

TEST(ParallelCrossingSearch, OfEqualCutsAcrossAPassWalkedOnThreadsTheFirstStays)
{
    const OneThreadAndShared got = BothWays(EqualCutsAcrossAPass);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(got.walks, 0u) << "the pass was walked on threads";
    }
    EXPECT_EQ(got.serial, got.shared);
    EXPECT_EQ(got.serial, "24 strokes; 2 from --; 2 from --; 2 to --; 2 to --");
}


// Cancels at the n-th poll and from then on; counts the polls.
struct CancelAt : UT_ProgressLogger {
    explicit CancelAt(int n, int* polled = nullptr) : at(n), polled(polled) {}
    int at;
    int* polled;
    int polls = 0;
    void ProcessLogStep(eStepType, const UT_String&) override {}
    bool ProcessIsCanceled() override
    {
        if (polled)
            *polled = polls + 1;
        return ++polls >= at;
    }
    void ProcessUpdate() override {}
};

// A long stroke across 3,000 lines, cancelled at each of the last polls of
// its batch: as the cut lines leave the layer, and as their pieces enter it
// while the walk searches them on other threads; and at two polls while
// the long stroke is cut into its pieces on threads. Whether the pass was
// walked or cut so or not, the layer is left the same (what had entered
// stays, for the caller's undo), the pieces that never entered are freed,
// the next batch's index holds the layer's strokes, and that batch cuts the
// same.
// With the layer's joints hashed, the pieces' joints are entered apart on
// threads of their own: cancelled at any poll, the layer ends as on one thread.
class CancelledPass : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CancelledPass, APassCancelledAsItsPiecesEnterEndsAsOnOneThread)
{
    const vt::HashedJointsFrom hashed(GetParam());
    const bool apart = GetParam() <= 6000 && std::thread::hardware_concurrency() > 1;
    // The layer once the batch cancelled at that poll is closed, then after
    // the next batch; whether it was cancelled.
    struct Outcome {
        std::string closed, next;
        bool cancelled = false;
    };
    const auto cut = [](int cancelAt, int* polled) {
        Outcome out;
        OneLayer one;
        GR_VectorDrawingObj& drawing = one.drawing;
        GR_Layer* layer = one.layer;
        GR_DrawingAccess& access = one.access;
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int i = 0; i < 3000; ++i)
            access.Insert(Polyline({{0.5 * i, -5.0}, {0.5 * i, 5.0}}, GR_LineStyle::ThinLine), layer);
        access.EndOperations(true);

        UT_ProgressLogger::SetImpl(new CancelAt(cancelAt, polled));
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Polyline({{-1.0, 0.25}, {1501.0, 0.25}}, GR_LineStyle::ThinLine), layer);
        access.EndOperations(true);
        UT_ProgressLogger::SetImpl(nullptr);
        out.cancelled = access.IsInBatch();
        EXPECT_TRUE(access.GetPendingOperations().empty());
        // However far the pass's entry into the index came, no stroke stays marked as in its walk.
        for (const GR_VectorStroke* s : layer->GetStrokes())
            EXPECT_FALSE(s->HasFlag(GR_VectorStroke::InWalkedPass));
        access.EndOperations(true);
        out.closed = Describe(layer);
        EXPECT_EQ(drawing.GetSharedPaths().size(), layer->GetStrokeCount());
        EXPECT_NE(access.GetStrokeIndex(), nullptr);
        if (access.GetStrokeIndex()) {
            EXPECT_EQ(access.GetStrokeIndex()->GetStrokeCount(), layer->GetStrokeCount());
        }

        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Polyline({{-1.0, -0.25}, {1501.0, -0.25}}, GR_LineStyle::ThinLine), layer);
        access.EndOperations(true);
        out.next = Describe(layer);
        EXPECT_EQ(drawing.GetSharedPaths().size(), layer->GetStrokeCount());
        return out;
    };
    int polls = 0;
    {
        const ParallelSearch on(true, 0);
        const uint64_t splits = GR_CrossingSearch::ApartSplits();
        const uint64_t entries = GR_CrossingSearch::ApartEntries();
        EXPECT_FALSE(cut(std::numeric_limits<int>::max(), &polls).cancelled);
        if (std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(GR_CrossingSearch::ApartSplits(), splits) << "the stroke was cut on threads";
        }
        if (apart) {
            EXPECT_GT(GR_CrossingSearch::ApartEntries(), entries) << "the pieces' joints were entered apart";
        }
    }
    // The last polls are those of the pieces' pass: one every thousand cut
    // lines gone, then one every thousand of the 9,000 pieces entered.
    // Before them, one poll after each of the long stroke's middle pieces.
    std::vector<int> ats = {polls - 1500, polls - 100};
    for (int at = std::max(1, polls - 14); at < polls; ++at)
        ats.push_back(at);
    bool walkCancelled = false;
    for (int at : ats) {
        SCOPED_TRACE(at);
        Outcome serial, walked;
        {
            const ParallelSearch off(false, GR_CrossingSearch::ParallelFrom());
            serial = cut(at, nullptr);
        }
        const uint64_t executed = GR_CrossingSearch::ExecutedWalks();
        {
            const ParallelSearch on(true, 0);
            walked = cut(at, nullptr);
        }
        EXPECT_TRUE(walked.cancelled);
        EXPECT_EQ(serial.cancelled, walked.cancelled);
        EXPECT_EQ(serial.closed, walked.closed);
        EXPECT_EQ(serial.next, walked.next);
        walkCancelled = walkCancelled || (walked.cancelled && GR_CrossingSearch::ExecutedWalks() > executed);
    }
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_TRUE(walkCancelled) << "a cancel came while the pieces were walked";
    }
}
// 6,000 joints before the pass: the usual hashing, and one from 1,024.
INSTANTIATE_TEST_SUITE_P(ParallelCrossingSearch, CancelledPass,
                         ::testing::Values(GR_Layer::HashedJointsFrom(), std::size_t(1024)));
// A line crossed a hair before its end (closer than half the step points
// are rounded to) keeps as its piece the line itself again: the cut point
// rounds onto its end, and the piece past it is nothing. The pass of the pieces is still walked while
// they enter the layer (the line is gone before the walk, so the piece
// shares its path with no other stroke), and it cuts as on one thread.
TEST(ParallelCrossingSearch, APieceEqualToItsCutStrokeIsWalkedAsItEnters)
{
    const auto cut = [] {
        OneLayer one;
        GR_Layer* layer = one.layer;
        GR_DrawingAccess& access = one.access;
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int i = 0; i < 40; ++i)
            access.Insert(Polyline({{2.5 * i + 50.5, 60.0}, {2.5 * i + 50.5, 140.0}}, GR_LineStyle::ThinLine), layer);
        access.Insert(Polyline({{0.0, 0.0}, {100.0, 100.0}}, GR_LineStyle::ThinLine), layer);
        access.EndOperations(true);
        // Crosses the diagonal a quarter of a rounding step (1/1024) before
        // (100, 100): the cut point rounds onto it.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Polyline({{50.0, 150.0}, {150.0, 50.0 - 1.0 / 1024.0}}, GR_LineStyle::ThinLine), layer);
        access.EndOperations(true);
        return Describe(layer);
    };
    const OneThreadAndShared got = BothWays(cut);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_EQ(got.executedWalks, 3u) << "every pass of many strokes was walked as it entered";
    }
    EXPECT_EQ(got.serial, got.shared);
}

// A piece can take the path of a stroke that is itself cut later in the
// same pass: the middle piece of a line A, cut where two short lines of its
// layer cross it, is the whole of a line C of another layer, cut in its
// middle by a stroke there. C's group then holds A's piece too, which is
// cut with it (its pieces going to A's layer), on threads as on one. Cut by
// 300 strokes instead, C's run is shared out over several threads' turns:
// the turns after its first are dropped with it.
TEST(ParallelCrossingSearch, APieceTakingThePathOfALaterCutStrokeIsCutWithIt)
{
    for (const int crossings : {1, 300}) {
        SCOPED_TRACE(crossings);
        const auto cut = [crossings] {
            GR_VectorDrawingObj drawing;
            GR_Layer* first = vt::AddLayer(drawing);
            GR_Layer* second = vt::AddLayer(drawing);
            GR_DrawingAccess access(nullptr);
            access.SetCurrentDrawing(&drawing);
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            access.Insert(Polyline({{-10.0, 0.0}, {20.0, 0.0}}, GR_LineStyle::ThinLine), first);
            access.Insert(Polyline({{0.0, -5.0}, {0.0, 5.0}}, GR_LineStyle::ThinLine), first);
            access.Insert(Polyline({{10.0, -5.0}, {10.0, 5.0}}, GR_LineStyle::ThinLine), first);
            access.Insert(Polyline({{0.0, 0.0}, {10.0, 0.0}}, GR_LineStyle::ThinLine), second);
            for (int i = 0; i < crossings; ++i) {
                const double x = crossings == 1 ? 5.0 : 0.5 + i * 0.03;
                access.Insert(Polyline({{x, -5.0}, {x, 5.0}}, GR_LineStyle::ThinLine), second);
            }
            access.EndOperations(true);
            return std::to_string(first->GetStrokeCount()) + "\n" + Describe(first) + "--\n" + Describe(second);
        };
        const uint64_t splits = GR_CrossingSearch::ApartSplits();
        const OneThreadAndShared got = BothWays(cut);
        if (std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(GR_CrossingSearch::ApartSplits(), splits) << "the pass was cut on threads";
        }
        EXPECT_EQ(got.serial, got.shared);
        // A's two ends, the short lines' four halves and A's middle in a
        // piece more than C's cuts.
        EXPECT_EQ(got.serial.substr(0, got.serial.find('\n')), std::to_string(7 + crossings));
        if (crossings == 1) {
            // A's middle is cut at x = 5 in A's layer.
            const std::string firstLayer = got.serial.substr(0, got.serial.find("--\n"));
            EXPECT_NE(firstLayer.find("s2-- 0x0p+0,0x0p+0 0x1.4p+2,0x0p+0\n"), std::string::npos) << firstLayer;
            EXPECT_NE(firstLayer.find("s2-- 0x1.4p+2,0x0p+0 0x1.4p+3,0x0p+0\n"), std::string::npos) << firstLayer;
        }
    }
}

// Chains of short lines, and in a second batch a copy of every other line,
// some with a fill the line lacks: the clean-up keeps one of each pair that
// overlaps. The batch changes thousands of joints, too many for the
// clean-up to look at each in turn; on threads it finds the same overlaps
// among them as on the caller's.
TEST(ParallelCrossingSearch, TheOverlapsACleanUpFindsOnThreadsAreThoseFoundInTurn)
{
    const vt::HashedJointsFrom hashed(1024);
    constexpr int kRows = 100, kLinks = 50;
    const auto link = [](int row, int i) {
        const double y = 10.0 * row;
        return Polyline({{4.0 * i, y + (i % 2)}, {4.0 * (i + 1), y + ((i + 1) % 2)}}, GR_LineStyle::ThinLine);
    };
    const auto overlap = [&] {
        OneLayer one;
        one.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int row = 0; row < kRows; ++row)
            for (int i = 0; i < kLinks; ++i)
                one.access.Insert(link(row, i), one.layer);
        one.access.EndOperations(true);
        one.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int row = 0; row < kRows; ++row)
            for (int i = row % 2; i < kLinks; i += 2) {
                GR_StrokeData copy = link(row, i);
                if ((row + i) % 7 == 0)
                    copy.SetColor(Colour(140), 0);
                one.access.Insert(copy, one.layer);
            }
        one.access.EndOperations(true);
        return std::to_string(one.layer->GetStrokeCount()) + "\n" + Describe(one.layer);
    };
    const uint64_t before = GR_CrossingSearch::ApartCleanUps();
    const OneThreadAndShared got = BothWays(overlap);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(GR_CrossingSearch::ApartCleanUps(), before) << "the joints were told apart on threads";
    }
    const auto count = [](const std::string& layer) { return layer.substr(0, layer.find('\n')); };
    EXPECT_EQ(count(got.serial), std::to_string(kRows * kLinks));
    // The layers run to some 300,000 characters: only their counts are printed.
    EXPECT_TRUE(got.serial == got.shared) << count(got.serial) << " strokes in turn, " << count(got.shared)
                                          << " on threads";
}

} // namespace

namespace {
// A mesh of n × n square cells of side 10 from the origin, each side a
// stroke; every fourth row of cells filled, and the mesh's topology built.
void Mesh(GR_DrawingAccess& access, GR_Layer* layer, int n)
{
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int row = 0; row <= n; ++row)
        for (int col = 0; col < n; ++col) {
            GR_StrokeData h = Polyline({{10.0 * col, 10.0 * row}, {10.0 * col + 10.0, 10.0 * row}},
                                       GR_LineStyle::ThinLine);
            if (row % 4 == 0 && row < n)
                h.SetColor(Colour(140 + col % 3), 0);
            access.Insert(h, layer);
            access.Insert(Polyline({{10.0 * row, 10.0 * col}, {10.0 * row, 10.0 * col + 10.0}}, GR_LineStyle::ThinLine),
                          layer);
        }
    access.EndOperations(true);
    layer->UpdateTopology();
}

// A zigzag of that many legs across the mesh of side `side`, off its vertices.
GR_StrokeData Zigzag(int legs, double side, double shift)
{
    std::vector<GR_Point2d> points;
    for (int i = 0; i <= legs; ++i)
        points.emplace_back(-3.3 + shift + i * (side + 6.6) / legs, i % 2 ? side + 4.1 : -4.7);
    return Polyline(points, GR_LineStyle::ThinLine);
}
} // namespace

// Thousands of pieces of a hashed layer: their joints go in on threads of
// their own, a strip of the layer each, and the layer ends as on one thread,
// its circles, fills and the next batch's cuts too.
TEST(ParallelCrossingSearch, PiecesWhoseJointsEnterApartEndAsOnOneThread)
{
    const vt::HashedJointsFrom hashed(512);
    const auto cut = [] {
        OneLayer one;
        Mesh(one.access, one.layer, 40);
        std::string out;
        for (double shift : {0.0, 1.7}) {
            one.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            one.access.Insert(Zigzag(70, 400.0, shift), one.layer);
            one.access.EndOperations(true);
            out += Describe(one.layer);
            for (int probe = 0; probe < 40; ++probe)
                out += " " + std::to_string(FillIdAt(one.layer, 10.0 * probe + 3.1, 10.0 * probe + 7.3));
            out += "\n" + vz_vec_test::Digest(vz_vec_test::Record(one.drawing)) + "\n";
        }
        return out;
    };
    const uint64_t entries = GR_CrossingSearch::ApartEntries();
    const uint64_t whole = GR_Layer::LocalRebuildsMadeWhole();
    const OneThreadAndShared got = BothWays(cut);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_EQ(GR_CrossingSearch::ApartEntries() - entries, 2u) << "both passes of pieces went in apart";
    }
    // Each insert took apart what its ends met, as one by one: no rebuild met more.
    EXPECT_EQ(GR_Layer::LocalRebuildsMadeWhole(), whole);
    EXPECT_GT(got.serial.size(), 300000u);
    EXPECT_EQ(got.serial, got.shared);
}

// The same pass with one piece more, equal to the stroke it was cut from (a
// line crossed a hair before its end, as above): it shares that stroke's
// path until the stroke goes, and the pass still goes in apart.
TEST(ParallelCrossingSearch, APieceEqualToItsCutStrokeLeavesThePassToGoInApart)
{
    const vt::HashedJointsFrom hashed(512);
    const auto cut = [] {
        OneLayer one;
        Mesh(one.access, one.layer, 40);
        one.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        one.access.Insert(Polyline({{500.0, 0.0}, {600.0, 100.0}}, GR_LineStyle::ThinLine), one.layer);
        one.access.EndOperations(true);
        one.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        one.access.Insert(Zigzag(70, 400.0, 0.0), one.layer);
        one.access.Insert(Polyline({{550.0, 150.0}, {650.0, 50.0 - 1.0 / 1024.0}}, GR_LineStyle::ThinLine),
                          one.layer);
        one.access.EndOperations(true);
        return std::to_string(one.layer->GetStrokeCount()) + "\n" + Describe(one.layer) + "\n" +
               vz_vec_test::Digest(vz_vec_test::Record(one.drawing));
    };
    const uint64_t entries = GR_CrossingSearch::ApartEntries();
    const OneThreadAndShared got = BothWays(cut);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_EQ(GR_CrossingSearch::ApartEntries() - entries, 1u) << "the pieces went in apart";
    }
    // The diagonal is there once, as it was.
    EXPECT_NE(got.serial.find(" 0x1.f4p+8,0x0p+0 0x1.2cp+9,0x1.9p+6\n"), std::string::npos);
    EXPECT_EQ(got.serial, got.shared);
}

// The entry's steps by hand: strokes entered apart, then some of them
// taken by the inserts; undone, the rest leave every circle and every
// joint they alone made, and the layer is as if only those came in, one
// by one. Entered to the end instead, it is as after every insert.
TEST(ParallelCrossingSearch, AnEntryApartUndoneLeavesTheLayerAsTheInsertsBefore)
{
    const vt::HashedJointsFrom hashed(64);
    struct Side {
        OneLayer one;
        std::vector<GR_VectorStroke*> strokes;
        explicit Side(unsigned seed)
        {
            Mesh(one.access, one.layer, 12);
            std::mt19937 rng(seed);
            std::uniform_int_distribution<int> at(0, 12);
            // Strokes between vertices of the mesh and points off it, some
            // meeting one another at their own new points.
            for (int i = 0; i < 900; ++i) {
                const GR_Point2d a(10.0 * at(rng), 10.0 * at(rng));
                const GR_Point2d b = i % 3 ? GR_Point2d(10.0 * at(rng) + 5.0, 10.0 * at(rng) + 5.0)
                                           : GR_Point2d(10.0 * at(rng), 10.0 * at(rng));
                if (a.x == b.x && a.y == b.y)
                    continue;
                strokes.push_back(new GR_VectorStroke(Polyline({a, b}, GR_LineStyle::ThinLine), one.layer));
            }
        }
        ~Side()
        {
            for (GR_VectorStroke* s : strokes)
                if (!s->IsLinked())
                    delete s;
        }
    };
    for (const std::size_t taken : {std::size_t(0), std::size_t(317), std::size_t(900)}) {
        SCOPED_TRACE(taken);
        Side apart(7), inTurn(7);
        ASSERT_EQ(apart.strokes.size(), inTurn.strokes.size());
        const std::size_t n = std::min(taken, apart.strokes.size());
        for (std::size_t k = 0; k < n; ++k)
            inTurn.one.layer->Insert(inTurn.strokes[k]);

        ASSERT_TRUE(GR_Layer::ApartEntry::Takes(*apart.one.layer));
        GR_Box2d over;
        over.AddClosed(GR_Point2d(0.0, 0.0));
        over.AddClosed(GR_Point2d(120.0, 120.0));
        GR_Layer::ApartEntry entry(*apart.one.layer, apart.strokes, 5, over);
        entry.HelpGather();
        entry.Open(apart.strokes.size());
        std::thread helper([&entry] { entry.Help(); });
        ASSERT_TRUE(entry.Finish());
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_TRUE(entry.Insert(k));
        if (n == apart.strokes.size())
            entry.Done();
        else
            entry.Undo();
        helper.join();

        EXPECT_EQ(Describe(apart.one.layer), Describe(inTurn.one.layer));
        // The rest as they were: in no circle, no list, held by nothing,
        // under no topology.
        for (std::size_t k = n; k < apart.strokes.size(); ++k) {
            const GR_VectorStroke* s = apart.strokes[k];
            for (int e = 0; e < 2; ++e)
                EXPECT_TRUE(s->GetRightTurnLink(e).IsNull()) << k;
            EXPECT_FALSE(s->IsLinked()) << k;
            EXPECT_EQ(nullptr, s->GetHolder()) << k;
            EXPECT_EQ(0u, s->GetTopologyOwner()) << k;
        }
        // The topology rebuilt from what each left waiting is the same.
        EXPECT_EQ(vz_vec_test::Digest(vz_vec_test::Record(apart.one.drawing)),
                  vz_vec_test::Digest(vz_vec_test::Record(inTurn.one.drawing)));
        const uint64_t whole = GR_Layer::LocalRebuildsMadeWhole();
        apart.one.layer->UpdateTopology();
        inTurn.one.layer->UpdateTopology();
        EXPECT_EQ(GR_Layer::LocalRebuildsMadeWhole(), whole) << "each insert took apart what its ends met";
        GR_Layer::ComponentVector a, b;
        apart.one.layer->GetColoredTopLevelComponents(a);
        inTurn.one.layer->GetColoredTopLevelComponents(b);
        EXPECT_EQ(a.size(), b.size());
    }
}
