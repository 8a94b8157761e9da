#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A group of strokes of one colour, shaded row by row, against the general
// way: every stroke's coverage gathered in a line of masks, then every column
// of the line's touched range added to the row one by one. The group's own
// line is reused from row to row: what it leaves must not show in the next.

namespace {

constexpr int W = 96, H = 56;

struct Stroke {
    float halfWidth;
    bool round;
    std::vector<SR_Point> points;
};

const std::vector<Stroke>& Strokes()
{
    static const std::vector<Stroke> strokes = {
        {3.0f, false, {{4, 4}, {30, 40}, {40, 6}, {60, 38}}},                // zig-zag, mitred
        {2.5f, true, {{8, 50}, {50, 20}, {52, 44}, {90, 10}}},               // round, crossing the first
        {0.5f, false, {{-10, 20}, {110, 23}, {-5, 30}}},                      // thin, off both sides
        {5.5f, true, {{70, -6}, {72, 62}}},                                   // wide, cut at top and bottom
        {1.5f, false, {{20, 30}, {80, 30.5f}, {20, 31}, {80, 31.5f}}},        // folded onto itself
    };
    return strokes;
}

void AddStrokes(SR_PolyLineContainer& group)
{
    for (const Stroke& k : Strokes()) {
        auto* l = new SR_PolyLine(k.halfWidth, nullptr, k.round);
        for (const SR_Point& p : k.points)
            l->Add(p);
        group.Add(l);
    }
}

// What lies in the row before the group: nothing, some full pixels, or full
// pixels and translucent fragments.
void Underlay(SR_Sampling& s, int kind)
{
    if (kind == 0)
        return;
    for (int c = 10; c < 40; c += 3) {
        SR_SamplingMask m;
        m.SetFull();
        s.AddNoAlpha(c, m, SR_Colour(0, 0, 255, 1));
    }
    if (kind == 2)
        for (int c = 30; c < 90; c += 2) {
            SR_SamplingMask m;
            m.SetLastColumn(4 + c % 9);
            s.AddWithAlpha(c, m, SR_Colour(20, 40, 60, 0.4f));
        }
}

bool SameMask(const SR_SamplingMask& a, const SR_SamplingMask& b)
{
    if (a.GetState() != b.GetState())
        return false;
    return !a.IsPartial() || std::memcmp(a.Words(), b.Words(), 8 * sizeof(uint32_t)) == 0;
}

bool SameColour(const SR_Colour& a, const SR_Colour& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(SoftwareRasterStrokeGroup, RowMatchesItsLineAddedColumnByColumn)
{
    const SR_Colour colours[] = {SR_Colour(30, 60, 90, 1), SR_Colour(25, 50.5f, 75.25f, 0.5f)};
    for (const bool exact : {true, false})
        for (const SR_Colour& colour : colours)
            for (int under = 0; under < 3; ++under) {
                const std::string what = std::string(exact ? "exact" : "screen door") + ", alpha " +
                                         std::to_string(colour.alpha) + ", underlay " + std::to_string(under);
                SR_PolyLineContainer group;
                group.SetColour(colour);
                AddStrokes(group);
                group.Prepare(H, W, SR_Options());
                // The same strokes, for the general way.
                std::vector<std::unique_ptr<SR_PolyLine>> lines;
                for (const Stroke& k : Strokes()) {
                    lines.push_back(std::make_unique<SR_PolyLine>(k.halfWidth, nullptr, k.round));
                    for (const SR_Point& p : k.points)
                        lines.back()->Add(p);
                    lines.back()->Prepare(H, W, SR_Options());
                }
                SR_TSP_MemoryPool* pool = exact ? SR_Sampling::CreatePool(4096) : nullptr;
                SR_TSP_MemoryPool* pool2 = exact ? SR_Sampling::CreatePool(4096) : nullptr;
                SR_Sampling a(W, 0, exact, true, pool), b(W, 0, exact, true, pool2);
                SR_MaskLine line(W, 0);
                int drawn = 0, partial = 0;
                for (int row = 0; row < H; ++row) {
                    a.Reset(row);
                    b.Reset(row);
                    Underlay(a, under);
                    Underlay(b, under);
                    group.Shade(a);
                    // The line the group used comes out of a reset empty for
                    // the next user, also where pixels were full.
                    SR_MaskLine& used = a.GetMaskLine2();
                    used.Reset(row);
                    for (int c = 0; c < W; ++c)
                        ASSERT_TRUE(used[c].IsEmpty()) << what << ", row " << row << ", column " << c;
                    line.Reset(row);
                    for (const std::unique_ptr<SR_PolyLine>& l : lines)
                        l->CalcCoverage(line, &b);
                    for (int c = std::max(line.GetFirst(), 0); c <= std::min(line.GetLast(), W - 1); ++c) {
                        SR_SamplingMask m = line[c];
                        if (m.IsEmpty() || m.HasNoBit())
                            continue;
                        ++drawn;
                        partial += m.IsPartial();
                        if (colour.alpha < 1.0f)
                            b.AddWithAlpha(c, m, colour);
                        else
                            b.AddNoAlpha(c, m, colour);
                    }
                    for (int c = 0; c < W; ++c) {
                        SCOPED_TRACE(what + ", row " + std::to_string(row) + ", column " + std::to_string(c));
                        ASSERT_TRUE(SameMask(a.GetSubPixel(c).mask, b.GetSubPixel(c).mask));
                        ASSERT_TRUE(SameColour(a.PixelColour(c), b.PixelColour(c)));
                        ASSERT_EQ(a.GetFragments(c) == nullptr, b.GetFragments(c) == nullptr);
                    }
                    ASSERT_EQ(a.Full(), b.Full()) << what << ", row " << row;
                }
                EXPECT_GT(drawn, 1000) << what;
                EXPECT_GT(partial, 300) << what;
                SR_Sampling::DeletePool(pool);
                SR_Sampling::DeletePool(pool2);
            }
}

// A piece's row drawn into a line empty where it reaches (the way a stroke's
// pieces mostly go) gives the masks of its coverage drawn the general way,
// spans and edges into a line of its own: shallow and steep edges crossing
// the insides of spans, round ends, some pixels already full.
TEST(SoftwareRasterStrokeGroup, PieceRowsIntoEmptyLinesMatchTheirCoverage)
{
    const std::vector<Stroke> more = {
        {6.0f, false, {{2, 10}, {94, 16}, {4, 24}}},    // wide and shallow: edges across the insides
        {4.5f, true, {{10, 50}, {60, 44}, {88, 4}}},    // round ends and join
    };
    int inside = 0, full = 0, partial = 0;
    for (const std::vector<Stroke>* set : {&Strokes(), &more})
        for (const Stroke& k : *set) {
            SR_PolyLine l(k.halfWidth, nullptr, k.round);
            for (const SR_Point& p : k.points)
                l.Add(p);
            ASSERT_TRUE(l.Prepare(H, W, SR_Options()));
            for (const std::vector<SR_Point>& outline : l.GetPieceOutlines(H, W)) {
                SR_Polygon p(false, nullptr);
                for (const SR_Point& q : outline)
                    p.Add(q.x, q.y);
                if (!p.Prepare(H, W, SR_Options()))
                    continue;
                const SR_ScanLineContainer* rows = p.GetScanLines();
                for (const bool someFull : {false, true}) {
                    SR_Sampling s(W, 0, false, true, nullptr);
                    for (int i = 0; i < rows->rowCount; ++i) {
                        const int row = rows->firstRow + i;
                        s.Reset(row);
                        if (someFull)
                            for (int c = row % 5; c < W; c += 4) {
                                SR_SamplingMask m;
                                m.SetFull();
                                s.AddNoAlpha(c, m, SR_Colour(1, 2, 3, 1));
                            }
                        SR_MaskLine fresh(W, row), general(W, row);
                        fresh.KeepReaches();
                        const SR_ScanLine line = rows->Line(i);
                        line.Shade(fresh, &s);
                        line.Coverage(general, s);
                        for (int c = 0; c < W; ++c) {
                            const SR_SamplingMask& a = fresh[c];
                            const SR_SamplingMask& b = general[c];
                            ASSERT_TRUE(SameMask(a, b)) << "row " << row << ", column " << c << ", half width "
                                                        << k.halfWidth << (someFull ? ", some full" : "");
                            full += a.IsFull();
                            partial += a.IsPartial();
                            // Partial inside a span: an edge crosses its inside.
                            for (size_t n = 0; n + 1 < line.GetCrossingCount(); n += 2)
                                inside += a.IsPartial() && line.GetCrossing(n) >= 0.0f &&
                                          c > static_cast<int>(line.GetCrossing(n)) &&
                                          c < static_cast<int>(line.GetCrossing(n + 1));
                        }
                    }
                }
            }
        }
    EXPECT_GT(full, 1000);
    EXPECT_GT(partial, 1000);
    EXPECT_GT(inside, 500);  // edges crossing the insides of spans
}
