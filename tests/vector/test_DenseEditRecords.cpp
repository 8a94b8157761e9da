// Eraser and brush edits over a dense drawing, on layers as a load or an undo
// leaves them (cold: no topology, no search index, never cleaned up) and on
// layers already edited (warm). The drawing records they give are pinned by
// digests of the bytes the facade gave when these tests were written, so a
// faster facade must give the very same records; cold and warm must agree.

#include "EditHelpers.h"
#include "StoreHelpers.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace et;
using vz_vec_test::Bytes;
using vz_vec_test::Digest;
using vz_vec_test::Record;

namespace {

void LoadRecord(GR_VectorDrawingObj& d, const Bytes& b)
{
    vz_vec_test::Reader r(b);
    d.Load(r.store);
}

// A small integer generator of our own, so the drawing is the same with any
// standard library.
struct Lcg {
    uint64_t state;
    int next(int n)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % uint64_t(n));
    }
};

GR_StrokeData Polyline(std::initializer_list<GR_Point2d> points, GR_LineStyle::LineType type, int lineColour)
{
    GR_StrokeData d;
    for (const GR_Point2d& p : points)
        d.GetPath().Append(p, true);
    d.SetLineStyle(GR_LineStyle(type, CM_ColorId_t(lineColour), 1.0f, true));
    return d;
}

// The art: a bottom layer with a jittered grid of short strokes (some bent),
// filled squares (some nested in others, some holding grid strokes), two
// zigzags cutting across it with colours on their sides; a layer above with
// filled squares of its own. Everything through the facade, as drawn.
Bytes DenseDrawing()
{
    GR_VectorDrawingObj d;
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    GR_Layer* art = vt::AddLayer(d);
    Lcg rng{11};
    const int side = 48;
    const double cell = 20.0;
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int i = 0; i < side * side; ++i) {
        const double x = (i % side) * cell + rng.next(5) - 2, y = (i / side) * cell + rng.next(5) - 2;
        GR_StrokeData s = i % 4 == 0 ? Polyline({{x, y}, {x + 6, y + 7}, {x + 12, y + 4}}, GR_LineStyle::ThickLine, 2)
                                     : Polyline({{x, y}, {x + 12, y + 9}}, GR_LineStyle::ThickLine, 2);
        if (i % 29 == 0)
            s.SetColor(Colour(130), 0);
        access.Insert(s, art);
    }
    access.EndOperations(true);
    // Filled squares over the grid: big ones with smaller ones inside.
    for (int k = 0; k < 14; ++k) {
        const double x = 30.0 + 64.0 * (k % 7) + 3.5, y = 40.0 + 420.0 * (k / 7) + 1.25;
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        Square(access, art, x, y, 55.0, Colour(110 + k % 4), k % 3 ? 2 : 0);
        access.EndOperations(true);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        Square(access, art, x + 12.5, y + 14.5, 17.0, Colour(120 + k % 3), 2);
        access.EndOperations(true);
    }
    for (int k = 0; k < 20; ++k) {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        Square(access, art, 500.0 + 21.0 * k + 0.5, 700.0 + 9.0 * (k % 5) + 0.5, 8.0, Colour(140 + k % 2), 2);
        access.EndOperations(true);
    }
    // Zigzags across the whole grid, coloured on one side each.
    for (int z = 0; z < 2; ++z) {
        GR_StrokeData zig;
        for (int i = 0; i <= 24; ++i)
            zig.GetPath().Append(GR_Point2d(-10.0 + 40.0 * i + 0.25, (i % 2 ? 150.0 : 30.0) + 380.0 * z + 0.125), true);
        zig.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(5), 1.0f, true));
        zig.SetColor(Colour(150 + z), z);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(zig, art);
        access.EndOperations(true);
    }
    // Strokes as an older file may hold them, put in without a batch below
    // the grid: pairs leaving a joint on one tangent, no-line strokes with
    // one colour on both sides, a cutting line with none. The first
    // clean-up of the layer, whole, deals with them.
    for (int k = 0; k < 3; ++k) {
        const double x = 100.0 + 200.0 * k, y = 1000.0 + 0.5;
        GR_StrokeData longer = Polyline({{x, y}, {x + 60.0, y}}, GR_LineStyle::ThinLine, 3);
        GR_StrokeData shorter = Polyline({{x, y}, {x + 60.0, y}, {x + 80.0, y + 10.0}}, GR_LineStyle::ThinLine, 3 + k);
        longer.SetColor(Colour(131), 1);
        EXPECT_TRUE(art->Insert(longer));
        EXPECT_TRUE(art->Insert(shorter));
        GR_StrokeData plain = Polyline({{x, y + 40.0}, {x + 50.0, y + 60.0}}, GR_LineStyle::NoLine, 0);
        plain.SetColor(Colour(132), 0);
        plain.SetColor(Colour(132), 1);
        EXPECT_TRUE(art->Insert(plain));
        GR_StrokeData cut = Polyline({{x, y + 80.0}, {x + 50.0, y + 90.0}}, GR_LineStyle::CuttingLine, 0);
        EXPECT_TRUE(art->Insert(cut));
    }
    GR_Layer* top = vt::AddLayer(d);
    for (int k = 0; k < 6; ++k) {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        Square(access, top, 100.0 + 150.0 * k + 0.75, 240.0 + 0.75, 90.0, Colour(160 + k % 2), 2);
        access.EndOperations(true);
    }
    // As stored and loaded once, so that loading and storing give it back.
    GR_VectorDrawingObj loaded;
    LoadRecord(loaded, Record(d));
    return Record(loaded);
}

// A closed band as the tracer makes of a stroke: from (x, y), w long, h high,
// slanted by s; the pen's colour inside (on the left), no line.
std::vector<GR_StrokeData*> Band(double x, double y, double w, double h, double s, int fill)
{
    std::vector<GR_StrokeData*> band(1, new GR_StrokeData);
    for (const GR_Point2d& p : {GR_Point2d(x, y), GR_Point2d(x + w, y + s), GR_Point2d(x + w, y + s + h),
                                GR_Point2d(x, y + h), GR_Point2d(x, y)})
        band[0]->Append(p, true);
    band[0]->SetColor(Colour(fill), 0);
    return band;
}

constexpr int kEraser = 1;

struct EditCase {
    const char* name;
    std::function<void(GR_DrawingAccess&, GR_VectorDrawingObj&)> run;
};

const std::vector<EditCase>& Edits()
{
    static const std::vector<EditCase> edits = {
        {"eraser across the grid and a zigzag",
         [](GR_DrawingAccess& a, GR_VectorDrawingObj&) {
             auto band = Band(200.25, 120.5, 400.0, 18.0, 30.0, kEraser);
             a.Erase(band);
         }},
        {"eraser inside a big square, around a small one",
         [](GR_DrawingAccess& a, GR_VectorDrawingObj&) {
             auto band = Band(36.0, 50.0, 45.0, 24.0, 3.0, kEraser);
             a.Erase(band);
         }},
        {"eraser over a whole small square",
         [](GR_DrawingAccess& a, GR_VectorDrawingObj&) {
             auto band = Band(540.0, 690.0, 40.0, 40.0, 0.0, kEraser);
             a.Erase(band);
         }},
        {"eraser through both layers",
         [](GR_DrawingAccess& a, GR_VectorDrawingObj&) {
             auto band = Band(80.5, 250.0, 700.0, 30.0, -12.0, kEraser);
             a.Erase(band);
         }},
        {"eraser where there is no art",
         [](GR_DrawingAccess& a, GR_VectorDrawingObj&) {
             auto band = Band(5000.0, 5000.0, 100.0, 20.0, 0.0, kEraser);
             a.Erase(band);
         }},
        {"brush layer across the art",
         [](GR_DrawingAccess& a, GR_VectorDrawingObj&) {
             auto band = Band(150.0, 400.0, 500.0, 40.0, 20.0, 170);
             a.CreateLayerAbove(band, GR_Layer::Brush, nullptr);
         }},
        {"line crossing the art",
         [](GR_DrawingAccess& a, GR_VectorDrawingObj& d) {
             GR_StrokeData line = Polyline({{10.5, 600.25}, {900.5, 650.75}, {300.25, 900.5}}, GR_LineStyle::ThinLine, 4);
             line.SetColor(Colour(180), 1);
             a.BeginOperations(GR_DrawingAccess::TopologicalFill);
             a.Insert(line, d.GetBottomLayerNode()->GetLayer());
             a.EndOperations(true);
         }},
        {"no-line strokes on a heuristic fill",
         [](GR_DrawingAccess& a, GR_VectorDrawingObj& d) {
             a.BeginOperations(GR_DrawingAccess::HeuristicFill);
             for (int i = 0; i < 3; ++i) {
                 GR_StrokeData s = Polyline({{300.0 + 40 * i, 300.5}, {330.0 + 40 * i, 380.5}}, GR_LineStyle::NoLine, 4);
                 s.SetColor(Colour(190), 0);
                 a.Insert(s, d.GetBottomLayerNode()->GetLayer());
             }
             a.EndOperations(true);
         }},
    };
    return edits;
}

// The records these edits gave when the tests were written: each edit alone
// on the loaded drawing, then all of them in turn on one drawing.
const char* const kStart = "279569:a55edabc1b12845b";
const char* const kEachOnLoaded[] = {
    "277916:a6b8dfaecb9b62dc", "277813:02a2a2f3381bbdaa", "277390:33c2f49ec3595be0", "277888:457121ad30877054",
    "279569:a55edabc1b12845b", "279749:7e5a784ac8f3a23e", "284823:9fe45280ec749bbb", "280142:a5eec2e0f0f10c16",
};
const char* const kInTurn[] = {
    "277916:a6b8dfaecb9b62dc", "277393:86d8ef2dc6666b45", "276447:6ad23721e6742d9a", "275999:b5b04ff95642120a",
    "275999:b5b04ff95642120a", "276179:197f4eba67939b33", "282666:a0c4592a67c78f03", "284061:77bcf84335bfb35f",
};

TEST(DenseEditRecords, TheFixtureLoadsAsItWasStored)
{
    const Bytes start = DenseDrawing();
    GR_VectorDrawingObj d;
    LoadRecord(d, start);
    EXPECT_EQ(Record(d), start);
    EXPECT_EQ(Digest(start), kStart);
    ASSERT_EQ(d.GetLayerCount(), 2);
    EXPECT_GT(d.GetBottomLayerNode()->GetLayer()->GetStrokeCount(), 2300u);
    EXPECT_GT(d.GetBottomLayerNode()->GetLayer()->GetNumContours(), 2200);
}

// Each edit on the drawing as just loaded (cold), and on the same drawing
// after its topology and search index were built (warm): the same record,
// the one pinned.
TEST(DenseEditRecords, EachEditOnALoadedDrawingGivesThePinnedRecord)
{
    const Bytes start = DenseDrawing();
    const auto& edits = Edits();
    ASSERT_EQ(edits.size(), std::size(kEachOnLoaded));
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].name);
        GR_VectorDrawingObj cold;
        LoadRecord(cold, start);
        GR_DrawingAccess coldAccess(nullptr);
        coldAccess.SetCurrentDrawing(&cold);
        edits[i].run(coldAccess, cold);
        const Bytes coldRecord = Record(cold);
        EXPECT_EQ(Digest(coldRecord), kEachOnLoaded[i]);

        GR_VectorDrawingObj warm;
        LoadRecord(warm, start);
        GR_DrawingAccess warmAccess(nullptr);
        warmAccess.SetCurrentDrawing(&warm);
        for (const GR_LayerNode* n = warm.LayerBegin(); n; n = n->GetNextLayerNode())
            n->GetLayer()->UpdateTopology();
        warmAccess.LoadMatrix();
        edits[i].run(warmAccess, warm);
        EXPECT_EQ(Record(warm), coldRecord);
    }
}

// The edits one after another on one drawing: the first on cold layers, the
// rest on layers the previous edits left built.
TEST(DenseEditRecords, EditsInTurnGiveThePinnedRecords)
{
    const Bytes start = DenseDrawing();
    const auto& edits = Edits();
    ASSERT_EQ(edits.size(), std::size(kInTurn));
    GR_VectorDrawingObj d;
    LoadRecord(d, start);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].name);
        edits[i].run(access, d);
        EXPECT_EQ(Digest(Record(d)), kInTurn[i]);
    }
}

} // namespace
