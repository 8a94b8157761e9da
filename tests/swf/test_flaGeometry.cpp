// Shapes: style sharing and ordering, the DefineShape3 writer's records, the
// shape decoder's rules, and shapes round-tripped through our reader and an
// independent one.
#include "SwfShapeBytes.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaActions.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/flaRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>

using namespace swftest;

namespace {

// The int arguments are narrowed to bytes, so a component must lie in 0 to 255; 256 would wrap to
// 0. Alpha defaults to opaque, and cases that care about alpha pass it explicitly.
flaRGBA Rgba(int r, int g, int b, int a = 255)
{
    flaRGBA c;
    c.red = static_cast<unsigned char>(r);
    c.green = static_cast<unsigned char>(g);
    c.blue = static_cast<unsigned char>(b);
    c.alpha = static_cast<unsigned char>(a);
    return c;
}

// Returns a heap stroke that callers hand straight to AddStroke without keeping the pointer. A
// straight run lists its vertices, while a curved run lists triples of start, control and end, so
// the joint between two curves appears twice.
flaStroke* Points(std::initializer_list<flaPoint> points)
{
    auto* s = new flaStroke;
    for (const flaPoint& p : points)
        s->AddPoint(p.x, p.y);
    return s;
}

// The scale is the frame width in pixels, the same value ShapeMovie passes to its dump. With the
// default of 1, one model unit becomes 20 twips, so a point at (1, 1) is written as (20, 20).
Bytes Write(const flaGeometry& g, int scale = 1)
{
    flaDump dump(scale, nullptr);
    g.DumpCharacterInFile(dump);
    return dump.GetBuffer();
}

// Entry i sits at ratio 30 * i with red 20 * i, so Steps(3) has ratios 0, 30 and 60. Different
// counts give unequal gradients that agree on their common entries. Alpha 200 shows up a reader or
// writer that drops alpha.
flaGradientSteps Steps(int count)
{
    flaGradientSteps s;
    for (int i = 0; i < count; ++i)
        s.Add(static_cast<unsigned char>(i * 30), Rgba(i * 20, 255 - i * 20, 7, 200));
    return s;
}

// Decodes a shape tag body (after the id) as the movie reader would.
std::unique_ptr<flaGeometry> Decode(const Bytes& afterId, bool alpha, float scale = 1.0f, int code = 32)
{
    // The id 5 goes in front of the body here, so fixtures begin at the bounds rectangle. That 5
    // comes back in the low bits of the flash keys the decoder assigns.
    const Bytes tag = Tag(code, Concat({BitString().u16(5).bytes(), afterId}), true);
    flaRead reader(int(tag.size()), tag.data());
    // The scale has to be set before the geometry takes over the reader. At the default of 1
    // decoded coordinates stay in twips, which lets the decoder checks compare them with the
    // numbers in the records.
    reader.SetScale(scale);
    // The header and then the id must be consumed in this order, because the geometry's
    // constructor carries on from the reader's current position.
    EXPECT_EQ(reader.GetTag(), code);
    const int id = reader.GetWord();
    auto g = std::make_unique<flaGeometry>(id, reader, alpha);
    // Strokes and styles are decoded by this call, not merely announced, so it runs here while the
    // tag bytes are still in scope.
    EXPECT_TRUE(g->BuildBloated());
    return g;
}

// Record writers for decoder fixtures: 16-bit fields throughout.
void StyleChange(BitString& b, int fillBits, int lineBits, bool move, int x, int y, int f0 = -1, int f1 = -1,
                 int line = -1)
{
    // Flag order is edge type, new styles, line, fill 1, fill 0, move. A style of -1 leaves its
    // flag clear, so the decoder keeps the current style, whereas 0 is written out and means no
    // style.
    b.bits("0 0").field(line >= 0, 1).field(f1 >= 0, 1).field(f0 >= 0, 1).field(move, 1);
    if (move)
        b.field(20, 5).field(x, 20).field(y, 20);
    // The values follow in the opposite order to their flags: move, fill 0, fill 1, line. The bit
    // widths passed in must match the ones declared after the style tables, or every later record
    // is read out of step.
    if (f0 >= 0)
        b.field(f0, fillBits);
    if (f1 >= 0)
        b.field(f1, fillBits);
    if (line >= 0)
        b.field(line, lineBits);
}
// The stored size 14 means 16-bit deltas, as the format stores the width less two. The general
// form is used even for horizontal and vertical edges, so deltas run from -32768 to 32767 on both
// axes.
void Straight(BitString& b, int dx, int dy) { b.bits("11").field(14, 4).bits("1").field(dx, 16).field(dy, 16); }
void Curve(BitString& b, int cx, int cy, int ax, int ay)
{
    // The anchor is relative to the control point, not to the pen. From (110, 110), Curve(b, 5, 5,
    // 5, -5) puts the control at (115, 115) and the end at (120, 110).
    b.bits("10").field(14, 4).field(cx, 16).field(cy, 16).field(ax, 16).field(ay, 16);
}

// Rounds to whole numbers so that points can be compared as integer pairs. The values are twips
// only if the shape was decoded at scale 1; elsewhere they are rounded model units.
std::vector<std::pair<int, int>> Twips(std::span<const flaPoint> s)
{
    std::vector<std::pair<int, int>> out;
    for (const flaPoint& p : s)
        out.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    return out;
}

using P = std::vector<std::pair<int, int>>;

} // namespace

// Sharing means getting the same pointer back. All cases work on one sub-geometry, so its lists
// grow from case to case, and the key checks at the end depend on the order of the table.
TEST(flaGeometry, StylesAreSharedOnlyWhenEqual)
{
    flaGeometry g(9);
    flaSubGeometry* sub = g.AddChildGeometry();
    flaMatrix scaled(2, 0, 0, 2, 0.1f, 0);
    struct Case {
        // Both functions return the style the sub-geometry hands out, and shared says whether the
        // two pointers must be equal. The first may well return a style that an earlier case
        // created.
        const char* name;
        std::function<flaColor*()> first, second;
        bool shared;
    };
    const std::vector<Case> cases = {
        {"same solid and id", [&] { return sub->CreateSolidColour(Rgba(1, 2, 3), 5); },
         [&] { return sub->CreateSolidColour(Rgba(1, 2, 3), 5); }, true},
        {"same solid, other id", [&] { return sub->CreateSolidColour(Rgba(1, 2, 3), 5); },
         [&] { return sub->CreateSolidColour(Rgba(1, 2, 3), 6); }, false},
        {"solid, other alpha", [&] { return sub->CreateSolidColour(Rgba(1, 2, 3), 5); },
         [&] { return sub->CreateSolidColour(Rgba(1, 2, 3, 9), 5); }, false},
        {"line, same width", [&] { return sub->CreateLineColour(2, Rgba(4, 4, 4), 0); },
         [&] { return sub->CreateLineColour(2, Rgba(4, 4, 4), 0); }, true},
        {"line, other width", [&] { return sub->CreateLineColour(2, Rgba(4, 4, 4), 0); },
         [&] { return sub->CreateLineColour(3, Rgba(4, 4, 4), 0); }, false},
        {"bitmap, repeat not compared", [&] { return sub->CreateBitmapColour(true, 7, scaled, 0); },
         [&] { return sub->CreateBitmapColour(false, 7, scaled, 0); }, true},
        {"bitmap, other matrix", [&] { return sub->CreateBitmapColour(true, 7, scaled, 0); },
         [&] { return sub->CreateBitmapColour(true, 7, flaMatrix(), 0); }, false},
        {"gradient, equal steps", [&] { return sub->CreateGradientColour(flaColor::LinearGradient, scaled, Steps(3), 0); },
         [&] { return sub->CreateGradientColour(flaColor::LinearGradient, scaled, Steps(3), 0); }, true},
        {"gradient, other kind", [&] { return sub->CreateGradientColour(flaColor::LinearGradient, scaled, Steps(3), 0); },
         [&] { return sub->CreateGradientColour(flaColor::RadialGradient, scaled, Steps(3), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operands may run in either order, which does not matter here: where a case expects
        // two styles, its first one either exists already or is compared by identity alone.
        EXPECT_EQ(c.first() == c.second(), c.shared);
    }
    // Flash keys number the styles of each list from the sub-geometry's base.
    EXPECT_EQ(sub->GetFills()[1]->flashKey, (1u << 17) | 9u);
    // Fills and lines number separately, and bit 16 tells them apart. The second line is the one
    // of width 3, with index 1 in bits 17 and up and the character id 9 in the low bits.
    EXPECT_EQ(sub->GetLines()[1]->flashKey, (1u << 17) | 0x10000u | 9u);
    flaSubGeometry* next = g.AddChildGeometry();
    // The base of a new sub-geometry is the number of fills before it. The table above leaves
    // seven distinct fills, so the first fill here has index 7 and key 7 << 17 | 9.
    EXPECT_EQ(next->GetFillBase(), int(sub->GetFills().size()));
    EXPECT_EQ(next->CreateSolidColour(Rgba(0, 0, 0), 0)->flashKey, uint32_t(sub->GetFills().size()) << 17 | 9u);
}

// Two relations are compared: the sort order and IsCompatible. They are not the same, since
// colours can be equivalent in the order and still be incompatible, as the rows with equal ids and
// with a line show.
TEST(flaGeometry, OrderingAndCompatibility)
{
    auto solid = [](int r, long long id, flaColor::ColorType kind = flaColor::Solid) {
        flaColor c;
        c.kind = kind;
        c.colour = Rgba(r, 0, 0);
        c.colourId = id;
        return c;
    };
    // A line colour with the same red as solid(10, 0). Given a width of 9 below, it still ties
    // with the solid in the order, but the differing kinds make the two incompatible.
    flaColor gradA, gradB, bmpA, bmpB, wide = solid(10, 0, flaColor::Line);
    gradA.kind = gradB.kind = flaColor::LinearGradient;
    gradA.gradient = Steps(2);
    gradB.gradient = Steps(3);
    // The third step alone has to place gradB after gradA; the different matrix must play no part
    // in it.
    gradB.matrix = flaMatrix(3, 0, 0, 3, 0, 0);
    bmpA.kind = bmpB.kind = flaColor::Bitmap;
    // A negative id checks that the comparison is signed. Taken as unsigned, -2 would be a huge
    // number and sort after 4.
    bmpA.bitmapId = -2;
    bmpB.bitmapId = 4;
    wide.width = 9;
    // Same steps as gradA but another matrix, so the two must tie in the order and also count as
    // compatible.
    flaColor gradA2 = gradA;
    gradA2.matrix = flaMatrix(5, 0, 0, 5, 1, 1);
    struct Case {
        const char* name;
        flaColor a, b;
        // Expected results for a before b, for b before a, and for compatibility. When the first
        // two are both false, the order treats the colours as equivalent.
        bool less, greater, compatible;
    };
    const std::vector<Case> cases = {
        {"smaller colour id first", solid(200, 1), solid(10, 2), true, false, false},
        {"equal non-zero ids are equivalent", solid(200, 3), solid(10, 3), false, false, false},
        {"line counts as solid, width ignored", solid(10, 0), wide, false, false, false},
        {"solid by red first", solid(9, 0), solid(10, 0), true, false, false},
        {"solid before gradient", solid(255, 0), gradA, true, false, false},
        {"gradients by count", gradA, gradB, true, false, false},
        {"gradient matrix ignored", gradA, gradA2, false, false, true},
        {"bitmaps by signed id", bmpA, bmpB, true, false, false},
        {"equal solids", solid(10, 0), solid(10, 0), false, false, true},
    };
    const flaColor::LessIgnoreMatrix less;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asking in both directions catches a comparison that says less both ways, which would
        // break any sorted container using it.
        EXPECT_EQ(less(c.a, c.b), c.less);
        EXPECT_EQ(less(c.b, c.a), c.greater);
        EXPECT_EQ(c.a.IsCompatible(c.b), c.compatible);
    }
}

// Each case builds a shape, writes it at scale 1 and checks the parsed records. Model coordinates
// therefore appear multiplied by 20 in the expected values.
TEST(flaGeometry, WriterRecords)
{
    struct Case {
        const char* name;
        std::function<void(flaGeometry&)> build;
        std::function<void(const ParsedShape&)> check;
    };
    // Adds one sub-geometry with a single run, filled on side 0 and without a line. Pass 0 for
    // straight when the points are curve triples. Calling it twice gives two sub-geometries, each
    // with its own style table.
    auto solidPoly = [](flaGeometry& g, std::initializer_list<flaPoint> points, int straight = 1) {
        flaSubGeometry* sub = g.AddChildGeometry();
        flaColor* fill = sub->CreateSolidColour(Rgba(9, 8, 7, 6), 0);
        sub->AddStroke(Points(points), new flaStyle(straight, fill, nullptr, nullptr));
    };
    const std::vector<Case> cases = {
        {"hairline written as 1 twip, others truncated",
         [](flaGeometry& g) {
             flaSubGeometry* sub = g.AddChildGeometry();
             flaColor* hair = sub->CreateLineColour(0, Rgba(1, 1, 1), 0);
             // No stroke uses this line, yet it must be written, because the table comes from the
             // sub-geometry's list. 2.59 units are 51.8 twips, so 51 rather than 52 proves
             // truncation.
             sub->CreateLineColour(2.59f, Rgba(1, 1, 1), 0);
             sub->AddStroke(Points({{0, 0}, {3, 0}}), new flaStyle(1, nullptr, nullptr, hair));
         },
         [](const ParsedShape& s) {
             ASSERT_EQ(s.lines[0].size(), 2u);
             EXPECT_EQ(s.lines[0][0].width, 1u);
             EXPECT_EQ(s.lines[0][1].width, 51u);
         }},
        {"invisible strokes skipped",
         [](flaGeometry& g) {
             flaSubGeometry* sub = g.AddChildGeometry();
             flaColor* fill = sub->CreateSolidColour(Rgba(1, 1, 1), 0);
             // The same fill on both sides and no line means that nothing changes across the edge.
             // The next stroke has no style at all, the other way for a stroke to draw nothing.
             sub->AddStroke(Points({{0, 0}, {5, 5}}), new flaStyle(1, fill, fill, nullptr));
             sub->AddStroke(Points({{0, 0}, {5, 5}}), new flaStyle(1, nullptr, nullptr, nullptr));
         },
         [](const ParsedShape& s) { EXPECT_TRUE(s.records.empty()); }},
        {"zero deltas skipped; horizontal and vertical flags",
         [&](flaGeometry& g) { solidPoly(g, {{1, 1}, {1, 1}, {4, 1}, {4, 1.01f}, {4, 6}, {6, 8}}); },
         [](const ParsedShape& s) {
             // In twips the points are (20, 20) twice, (80, 20) twice, (80, 120) and (120, 160).
             // The step of 0.01 rounds away, which leaves one move and three edges.
             ASSERT_EQ(s.records.size(), 4u);
             const ShapeRecord& move = s.records[0];
             EXPECT_TRUE(move.move && move.fill0 && !move.fill1 && !move.line);
             EXPECT_EQ(move.mx, 20);
             const ShapeRecord &h = s.records[1], &v = s.records[2], &d = s.records[3];
             EXPECT_TRUE(!h.general && !h.vertical && h.dx == 60 && h.dy == 0);
             // The delta is 100 because it is measured from the pen in twips, 120 - 20. The small
             // step that was skipped costs nothing.
             EXPECT_TRUE(!v.general && v.vertical && v.dy == 100 && v.dx == 0);
             EXPECT_TRUE(d.general && d.dx == 40 && d.dy == 40);
             // 40 takes six magnitude bits, and the sign adds one more.
             EXPECT_EQ(d.n, 1 + 6);
         }},
        {"curved triple with control at its start written straight",
         [&](flaGeometry& g) { solidPoly(g, {{0, 0}, {0, 0}, {2, 0}, {2, 0}, {3, 1}, {4, 0}}, 0); },
         [](const ParsedShape& s) {
             // The style change comes first. The first triple has its control on its start, so it
             // is the line (40, 0). The second keeps its curve: control (20, 20) from the pen,
             // then end (20, -20) from the control.
             ASSERT_EQ(s.records.size(), 3u);
             EXPECT_EQ(s.records[1].kind, 'L');
             EXPECT_EQ(s.records[1].dx, 40);
             EXPECT_EQ(s.records[2].kind, 'C');
             EXPECT_EQ((std::vector<int>{s.records[2].cdx, s.records[2].cdy, s.records[2].adx, s.records[2].ady}),
                       (std::vector<int>{20, 20, 20, -20}));
         }},
        {"new-styles segments reset pen and styles",
         [&](flaGeometry& g) {
             solidPoly(g, {{1, 1}, {2, 1}});
             solidPoly(g, {{1, 1}, {2, 1}});
         },
         [](const ParsedShape& s) {
             // Each of the two sub-geometries needs a style change and an edge, and the record
             // with new styles stands between them, which makes five.
             ASSERT_EQ(s.records.size(), 5u);
             const ShapeRecord& n = s.records[2];
             // Every selection is cleared along with the new tables, because an index chosen
             // earlier would otherwise point into the wrong table.
             EXPECT_TRUE(n.newStyles && n.line && n.fill1 && n.fill0 && n.move);
             EXPECT_EQ(n.moveBits, 2);
             // Zero needs no more than the two bits used for the move, so the reset is written
             // with small fields.
             EXPECT_TRUE(n.mx == 0 && n.my == 0 && n.f0 == 0 && n.f1 == 0 && n.ln == 0);
             // The pen is back at (0, 0): the same move again, the fill chosen again.
             EXPECT_TRUE(s.records[3].move && s.records[3].mx == 20 && s.records[3].fill0 && s.records[3].f0 == 1);
             // There is one fill table per sub-geometry, and indices start again at 1 in the
             // second. Equal colours in two sub-geometries are still written twice.
             EXPECT_EQ(s.fills.size(), 2u);
         }},
        {"255 styles take the long form",
         [](flaGeometry& g) {
             flaSubGeometry* sub = g.AddChildGeometry();
             // Every red value differs, so no two fills are shared and the table really reaches
             // 255. In the file a count byte of 255 announces a 16-bit count, which makes 254 the
             // largest short table.
             for (int i = 0; i < 255; ++i)
                 sub->CreateSolidColour(Rgba(i, 0, 0), 0);
             flaSubGeometry* next = g.AddChildGeometry();
             for (int i = 0; i < 254; ++i)
                 next->CreateSolidColour(Rgba(i, 0, 0), 0);
         },
         [](const ParsedShape& s) {
             // Both tables are written even though neither sub-geometry has a stroke.
             ASSERT_EQ(s.fills.size(), 2u);
             EXPECT_EQ(s.fills[0].size(), 255u);
             EXPECT_TRUE(s.longFills[0]);
             EXPECT_EQ(s.fills[1].size(), 254u);
             EXPECT_FALSE(s.longFills[1]);
         }},
        {"twips round half away from zero in single precision",
         // 1.025f × 20 is 20.4999995 in double but 20.5 in single precision.
         [&](flaGeometry& g) { solidPoly(g, {{1.025f, -0.025f}, {-0.025f, -0.025f}}); },
         [](const ParsedShape& s) {
             // The move is (20.5, -0.5), which rounds to (21, -1). The second point's x of -0.5
             // also becomes -1, so the edge runs from 21 to -1, a delta of -22.
             EXPECT_EQ(s.records[0].mx, 21);
             EXPECT_EQ(s.records[0].my, -1);
             EXPECT_EQ(s.records[1].dx, -22);
         }},
        {"bounds grow by half the widest line, rounded by the box's sign",
         [](flaGeometry& g) {
             flaSubGeometry* sub = g.AddChildGeometry();
             // A width of 0.1 units is 2 twips, so the box grows by exactly 1 twip on each side.
             flaColor* line = sub->CreateLineColour(0.1f, Rgba(1, 1, 1), 0);
             sub->AddStroke(Points({{0, -2}, {-1, 3}}), new flaStyle(1, nullptr, nullptr, line));
         },
         [](const ParsedShape& s) {
             // minX: box -1 → -20 - 1 = -21, -0.5 → -21; maxX: box 0 → 0 + 1, +0.5 → 1;
             // minY: box -2 → -41; maxY: box 3 → 61.
             EXPECT_EQ((std::vector<int>{s.xmin, s.xmax, s.ymin, s.ymax}), (std::vector<int>{-21, 1, -41, 61}));
             // From the sign of the box, not of the sum: box 0 with a wider line.
         }},
        {"bounds of a box at 0 grown negative round toward zero",
         [](flaGeometry& g) {
             flaSubGeometry* sub = g.AddChildGeometry();
             // A width of 0.15 units is 3 twips, and half of it is 1.5. This fraction makes the
             // choice of sign matter: subtracting 0.5 instead would give -2.
             flaColor* line = sub->CreateLineColour(0.15f, Rgba(1, 1, 1), 0);
             sub->AddStroke(Points({{0, 0}, {1, 1}}), new flaStyle(1, nullptr, nullptr, line));
         },
         [](const ParsedShape& s) {
             // 0 − 1.5 = −1.5, +0.5 (box 0 is not negative) → −1.
             EXPECT_EQ(s.xmin, -1);
             EXPECT_EQ(s.ymin, -1);
         }},
        {"a straight edge too long for 17 bits is split into equal pieces",
         [&](flaGeometry& g) { solidPoly(g, {{0, 0}, {5000, -3}}); },
         [](const ParsedShape& s) {
             // 5000 units are 100000 twips, while a signed 17-bit field ends at 65535. Two pieces
             // of 50000 fit, so there is one style change and two edges.
             ASSERT_EQ(s.records.size(), 3u);
             int sumX = 0, sumY = 0;
             for (size_t i = 1; i < s.records.size(); ++i) {
                 EXPECT_EQ(s.records[i].n, 17);
                 sumX += s.records[i].dx;
                 sumY += s.records[i].dy;
             }
             // The pieces are checked one by one for size and then as a sum, because rounding in a
             // split must not move the end point.
             EXPECT_EQ(s.records[1].dx, 50000);
             EXPECT_EQ(sumX, 100000);
             EXPECT_EQ(sumY, -60);
         }},
        {"a curve too long for 17 bits is subdivided",
         [&](flaGeometry& g) { solidPoly(g, {{0, 0}, {4000, 3000}, {8000, 0}}, 0); },
         [](const ParsedShape& s) {
             // The first control delta is (80000, 60000), too far for one record. Adding up
             // control and anchor deltas of all pieces must still lead to the original end, 8000 *
             // 20 = 160000.
             int x = 0, y = 0;
             for (size_t i = 1; i < s.records.size(); ++i) {
                 const ShapeRecord& r = s.records[i];
                 ASSERT_EQ(r.kind, 'C');
                 for (int d : {r.cdx, r.cdy, r.adx, r.ady})
                     EXPECT_LE(std::abs(d), 65535);
                 x += r.cdx + r.adx;
                 y += r.cdy + r.ady;
             }
             EXPECT_GT(s.records.size(), 2u);
             EXPECT_EQ(x, 160000);
             EXPECT_EQ(y, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh geometry for each case keeps styles and strokes from leaking into the next one.
        flaGeometry g(3);
        c.build(g);
        const Bytes bytes = Write(g);
        ParsedShape shape;
        ASSERT_NO_THROW(shape = ParseShape3(bytes));
        // Tag code 32 shifted left by 6 is 0x0800, and a length field of 0x3F says that a 32-bit
        // length follows.
        EXPECT_EQ(shape.tagWord, 0x083Fu);
        EXPECT_EQ(shape.id, 3u);
        // The parser must stop exactly at the last byte, so neither stray bytes nor a short body
        // go unnoticed.
        EXPECT_EQ(shape.end, bytes.size());
        c.check(shape);
    }
}

// Runs of edges long and short, one after another: every decoded point is
// where the records put the pen, whatever the run's length or the runs
// before it.
TEST(flaGeometry, DecodedRunsKeepEveryPoint)
{
    // One run is expected to decode to one stroke. A run without a move must therefore differ in
    // kind from the run before it, or the decoder would join the two.
    struct Run {
        bool straight;
        int edges;
        bool move;         // a style change with a move starts it, else the kind changes
        bool small = false; // the shortest records: one-coordinate moves of 2-bit fields
    };
    struct Case {
        const char* name;
        std::vector<Run> runs;
    };
    // 600 strokes of one edge each, the opposite extreme to one long run.
    std::vector<Run> singles;
    for (int i = 0; i < 600; ++i)
        singles.push_back({true, 1, true});
    const std::vector<Case> cases = {
        {"one long straight run", {{true, 700, true}}},
        {"one long curved run", {{false, 900, true}}},
        {"runs of every size", {{true, 255, true}, {false, 130, false}, {true, 257, false}, {false, 1, true},
                                {true, 513, true}, {false, 400, false}, {true, 1, false}, {true, 2, true}}},
        {"many single edges", singles},
        {"long runs of the shortest records", {{true, 3000, true, true}, {false, 20, false}, {true, 5000, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed seed makes the fixture the same every time, so a failure can be repeated.
        uint32_t seed = 12345;
        auto delta = [&] {
            seed = seed * 1103515245u + 12345u;
            // Gives -300 to 300, with 0 replaced by 7 so that no edge or move has a zero
            // component.
            const int v = int((seed >> 16) % 601u) - 300;
            return v == 0 ? 7 : v;
        };
        BitString b;
        // Five zero bits are an empty bounds rectangle. The tables after it start on a byte
        // boundary, hence the align.
        b.field(0, 5).align();
        b.u8(1).u8(0x00).u8(10).u8(20).u8(30).u8(40); // one solid fill
        b.u8(0);                                      // no line
        // One bit for fill indices and none for lines. The StyleChange call below passes the same
        // widths.
        b.field(1, 4).field(0, 4);
        std::vector<P> want;
        int x = 0, y = 0;
        for (size_t r = 0; r < c.runs.size(); ++r) {
            const Run& run = c.runs[r];
            if (run.move || r == 0) {
                x = delta() * 10;
                y = delta() * 10;
                // Fill 1 is chosen in the first run alone. Later moves leave the fill flag clear,
                // so all strokes must keep it.
                StyleChange(b, 1, 0, true, x, y, r == 0 ? 1 : -1);
            }
            // The stroke starts at the pen, wherever the run before left it if there is no move.
            P points{{x, y}};
            for (int e = 0; e < run.edges; ++e) {
                if (run.small) {
                    // A two-bit signed field holds -2 to 1, so these are the largest steps it
                    // allows in each direction. The axis alternates from edge to edge.
                    const int d = delta() > 0 ? 1 : -2;
                    const bool vertical = e % 2 != 0;
                    b.bits("11").field(0, 4).bits("0").field(vertical, 1).field(d, 2);
                    (vertical ? y : x) += d;
                    points.emplace_back(x, y);
                } else if (run.straight) {
                    const int dx = delta(), dy = delta();
                    Straight(b, dx, dy);
                    x += dx;
                    y += dy;
                    points.emplace_back(x, y);
                } else {
                    const int cx = delta(), cy = delta(), ax = delta(), ay = delta();
                    Curve(b, cx, cy, ax, ay);
                    // The first curve already has its start from the initial point. Later curves
                    // repeat it, so n curves give 3 * n points, whereas n straight edges give n +
                    // 1.
                    if (e > 0)
                        points.emplace_back(x, y);
                    points.emplace_back(x + cx, y + cy);
                    x += cx + ax;
                    y += cy + ay;
                    points.emplace_back(x, y);
                }
            }
            want.push_back(points);
        }
        b.bits("000000").align();
        const auto g = Decode(b.bytes(), true);
        ASSERT_EQ(g->GetSubGeometries().size(), 1u);
        const auto& strokes = g->GetSubGeometries()[0]->GetStrokes();
        // The count matters as much as the points: a run split in two or joined to its neighbour
        // would fail here before any index goes out of range.
        ASSERT_EQ(strokes.size(), want.size());
        for (size_t r = 0; r < want.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(strokes[r].style.straight, c.runs[r].straight ? 1 : 0);
            EXPECT_EQ(strokes[r].fill0Index, 1);
            EXPECT_EQ(Twips(strokes[r].stroke), want[r]);
        }
    }
}

// A decoded shape placed with a transformation has the points, bounds and
// styles the general move gives the same shape decoded without one, bit for
// bit: moves alone, signed zeros, and matrices and scales of every kind.
TEST(flaGeometry, DecodedShapesMoveAsTheGeneralMoveMovesThem)
{
    BitString b;
    b.field(0, 5).align();
    // The eight zero bits hold a matrix with neither scale nor rotation and an empty translation,
    // which is the identity. One gradient entry follows.
    b.u8(1).u8(0x10).field(0, 5).align().u8(1).u8(0).u8(1).u8(2).u8(3).u8(4); // a gradient fill
    b.u8(1).u16(40).u8(5).u8(6).u8(7).u8(8);                                  // a 40-twip line
    b.field(1, 4).field(1, 4);
    // The path returns to zero coordinates again and again, for instance 30 - 30 after two edges.
    // That is where the sign of a zero can differ between two ways of computing the same point.
    StyleChange(b, 1, 1, true, 0, 0, 1, -1, 1);
    Straight(b, 30, 0);
    Straight(b, -30, -20);
    Straight(b, 0, 20);
    Curve(b, -5, 7, -6, -7);
    StyleChange(b, 1, 1, true, -40, 0);
    Straight(b, 40, 1);
    Curve(b, 0, -1, 9, 0);
    StyleChange(b, 1, 1, true, 0, -25);
    Straight(b, 0, 25);
    b.bits("000000").align();
    const Bytes tag = Tag(32, Concat({BitString().u16(5).bytes(), b.bytes()}), true);
    // Decodes the same bytes with or without a placement. A null matrix means that
    // SetTransformation is not called at all, which differs from passing the identity.
    auto read = [&](float scale, const flaMatrix* m) {
        flaRead reader(int(tag.size()), tag.data());
        reader.SetScale(scale);
        EXPECT_EQ(reader.GetTag(), 32);
        const int id = reader.GetWord();
        auto g = std::make_unique<flaGeometry>(id, reader, true);
        // The matrix must be set before BuildBloated, since it is applied as part of decoding.
        if (m)
            g->SetTransformation(*m);
        EXPECT_TRUE(g->BuildBloated());
        return g;
    };
    const float nz = -0.0f;
    // The set mixes pure moves, negative zeros in the off-diagonal and move terms, and a skew of
    // 1e-7 that must not pass for a pure move. Scaling, mirroring and turning complete it.
    const std::vector<flaMatrix> matrices = {
        flaMatrix(1, 0, 0, 1, -0.5f, -0.3636f), flaMatrix(1, 0, 0, 1, nz, nz),   flaMatrix(1, 0, 0, 1, 0, 0),
        flaMatrix(1, nz, nz, 1, 0.25f, nz),     flaMatrix(1, 0, 0, 1, 3e38f, -7), flaMatrix(1, 1e-7f, 0, 1, 0, 0),
        flaMatrix(2, 0, 0, 1, 0.5f, 0),         flaMatrix(1, 0, 0, -1, 0, 0.5f),  flaMatrix(0.5f, 0.2f, -0.2f, 0.5f, 1, 1)};
    // Zero collapses the points, -1 turns zeros negative, and 1e37 reaches the end of the float
    // range: 30 twips become 3e38, and the move by 3e38 then overflows to infinity.
    const std::vector<float> scales = {1.0f, 1.0f / 11000, 0.0f, -1.0f, 1e30f, 1e37f};
    // Comparing bit patterns tells -0 from +0, which == treats as equal.
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    for (float scale : scales) {
        for (size_t i = 0; i < matrices.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", matrix " << i);
            const flaMatrix& m = matrices[i];
            const auto moved = read(scale, &m);
            // This second shape serves twice: first its unmoved points feed the matrix written out
            // below, then it is transformed itself. The two steps cannot be swapped.
            const auto want = read(scale, nullptr);
            // Each point through the matrix as written out, and the box of them.
            std::vector<std::vector<flaPoint>> points;
            // Starting from the limits of an empty box means the expected box is built up from the
            // same values as a real one.
            const flaBoundingBox none;
            double minX = none.MinX(), maxX = none.MaxX(), minY = none.MinY(), maxY = none.MaxY();
            for (const flaSubGeometry* sub : want->GetSubGeometries())
                for (const auto& edge : sub->GetStrokes()) {
                    points.emplace_back();
                    for (const flaPoint& q : edge.stroke) {
                        // The sums stay in single precision and in this order. Regrouping the
                        // terms could change the last bit and fail the comparison.
                        const flaPoint p{m.a * q.x + m.c * q.y + m.tx, m.b * q.x + m.d * q.y + m.ty};
                        points.back().push_back(p);
                        minX = std::min(minX, double(p.x));
                        maxX = std::max(maxX, double(p.x));
                        minY = std::min(minY, double(p.y));
                        maxY = std::max(maxY, double(p.y));
                    }
                }
            // The styles as the general move takes them.
            want->Transform(m);
            // The expected points are one flat list over all sub-geometries, so this index must
            // not restart with each of them.
            size_t edgeIndex = 0;
            ASSERT_EQ(moved->GetSubGeometries().size(), want->GetSubGeometries().size());
            for (size_t k = 0; k < want->GetSubGeometries().size(); ++k) {
                const flaSubGeometry &got = *moved->GetSubGeometries()[k], &w = *want->GetSubGeometries()[k];
                ASSERT_EQ(got.GetStrokes().size(), w.GetStrokes().size());
                for (size_t e = 0; e < w.GetStrokes().size(); ++e) {
                    const auto& p = got.GetStrokes()[e].stroke;
                    const std::vector<flaPoint>& q = points[edgeIndex++];
                    ASSERT_EQ(p.size(), q.size());
                    for (size_t j = 0; j < q.size(); ++j) {
                        EXPECT_EQ(bits(p[j].x), bits(q[j].x)) << "edge " << e << " point " << j;
                        EXPECT_EQ(bits(p[j].y), bits(q[j].y)) << "edge " << e << " point " << j;
                    }
                }
                ASSERT_EQ(got.GetFills().size(), 1u);
                // Matrices are compared with ==, while widths must agree to the bit.
                EXPECT_TRUE(got.GetFills()[0]->matrix == w.GetFills()[0]->matrix);
                EXPECT_EQ(bits(got.GetLines()[0]->width), bits(w.GetLines()[0]->width));
            }
            const flaBoundingBox& g = moved->GetBounds();
            // The box is compared with the one computed by hand above, not with that of the
            // transformed shape.
            EXPECT_EQ(std::bit_cast<uint64_t>(g.MinX()), std::bit_cast<uint64_t>(minX));
            EXPECT_EQ(std::bit_cast<uint64_t>(g.MaxX()), std::bit_cast<uint64_t>(maxX));
            EXPECT_EQ(std::bit_cast<uint64_t>(g.MinY()), std::bit_cast<uint64_t>(minY));
            EXPECT_EQ(std::bit_cast<uint64_t>(g.MaxY()), std::bit_cast<uint64_t>(maxY));
        }
    }
}

// Covers how runs are split into strokes, the RGB colours of older tags, and gradients with more
// entries than are kept.
TEST(flaGeometry, DecoderCases)
{
    // One solid fill (RGBA or RGB), one 1-twip line and one 40-twip line.
    auto styles = [](BitString& b, bool alpha) {
        // The table holds one fill of type 0x00, a solid, with the alpha byte present only for
        // RGBA tags.
        b.u8(1).u8(0x00).u8(10).u8(20).u8(30);
        if (alpha)
            b.u8(40);
        b.u8(2).u16(1).u8(1).u8(2).u8(3);
        if (alpha)
            b.u8(4);
        b.u16(40).u8(5).u8(6).u8(7);
        if (alpha)
            b.u8(8);
        // Two line styles need two index bits. Calls to StyleChange for this fixture must pass 1
        // and 2 to match.
        b.field(1, 4).field(2, 4);
    };
    // Two straight edges then a curve; a fill-only change; a lone style change.
    BitString b;
    b.field(0, 5).align();
    styles(b, true);
    StyleChange(b, 1, 2, true, 100, 100, 1, -1, 1);
    Straight(b, 10, 0);
    Straight(b, 0, 10);
    Curve(b, 5, 5, 5, -5);
    Curve(b, 1, 1, 1, 1);
    // Fill 0 is written as 0, which clears it, and the line is not mentioned and so stays
    // selected.
    StyleChange(b, 1, 2, false, 0, 0, 0);
    Straight(b, -20, 0);
    // No edge follows this change, so it must not leave an empty stroke behind.
    StyleChange(b, 1, 2, true, 7, 7, -1, -1, 2);
    b.bits("000000").align();
    const auto g = Decode(b.bytes(), true);
    ASSERT_EQ(g->GetSubGeometries().size(), 1u);
    const flaSubGeometry& sub = *g->GetSubGeometries()[0];
    const flaColor& fill = *sub.GetFills()[0];
    EXPECT_EQ((std::vector<int>{fill.colour.red, fill.colour.green, fill.colour.blue, fill.colour.alpha}),
              (std::vector<int>{10, 20, 30, 40}));
    // The writer turns a hairline into a 1-twip line, and here a 1-twip line is read back as a
    // hairline.
    EXPECT_TRUE(sub.GetLines()[0]->IsHairLine());
    EXPECT_FLOAT_EQ(sub.GetLines()[1]->width, 40.0f);
    EXPECT_EQ(sub.GetLines()[1]->flashKey, (1u << 17) | 0x10000u | 5u);
    const auto& strokes = sub.GetStrokes();
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].style.straight, 1);
    EXPECT_EQ(Twips(strokes[0].stroke), (P{{100, 100}, {110, 100}, {110, 110}}));
    EXPECT_EQ(strokes[0].fill0Index, 1);
    EXPECT_EQ(strokes[0].lineIndex, 1);
    EXPECT_EQ(strokes[1].style.straight, 0);
    // Two curves make six points, with the joint (120, 110) stored twice.
    EXPECT_EQ(Twips(strokes[1].stroke),
              (P{{110, 110}, {115, 115}, {120, 110}, {120, 110}, {121, 111}, {122, 112}}));
    // The fill-only change closed the curve run; the next edge starts at the same pen.
    EXPECT_EQ(Twips(strokes[2].stroke), (P{{122, 112}, {102, 112}}));
    EXPECT_EQ(strokes[2].fill0Index, 0);
    EXPECT_EQ(strokes[2].style.fillStyle0, nullptr);
    // Index 1 in the file is element 0 of the list, because 0 stands for no style.
    EXPECT_EQ(strokes[2].style.lineStyle, sub.GetLines()[0]);
    // Bounds rebuilt from the points.
    EXPECT_DOUBLE_EQ(g->GetBounds().MinX(), 100);
    // The rectangle in the tag is empty, so these values can only come from the points. The 115 is
    // the y of a curve's control point, so controls count towards the box.
    EXPECT_DOUBLE_EQ(g->GetBounds().MaxY(), 115);

    // DefineShape and DefineShape2 colours are RGB: alpha 255.
    for (int code : {2, 22}) {
        // With alpha false the table holds three bytes per colour. Reading a fourth would put the
        // line widths and the records out of step.
        BitString rgb;
        rgb.field(0, 5).align();
        styles(rgb, false);
        rgb.bits("000000").align();
        const auto plain = Decode(rgb.bytes(), false, 1.0f, code);
        EXPECT_EQ(plain->GetSubGeometries()[0]->GetFills()[0]->colour.alpha, 255);
        EXPECT_EQ(plain->GetSubGeometries()[0]->GetLines()[1]->colour.alpha, 255);
    }

    // A gradient of 10 entries keeps 8; the style after it is read in step.
    BitString grad;
    // Two fills are announced: a linear gradient with an identity matrix and 10 entries, then a
    // solid.
    grad.field(0, 5).align().u8(2).u8(0x10).bits("0 0").field(0, 5).align().u8(10);
    for (int i = 0; i < 10; ++i)
        grad.u8(unsigned(i * 20)).u8(unsigned(i)).u8(0).u8(0).u8(255);
    grad.u8(0x00).u8(1).u8(2).u8(3).u8(4).u8(0).field(2, 4).field(0, 4).bits("000000").align();
    const auto gradient = Decode(grad.bytes(), true);
    const flaColor& steps = *gradient->GetSubGeometries()[0]->GetFills()[0];
    EXPECT_EQ(steps.kind, flaColor::LinearGradient);
    EXPECT_EQ(steps.gradient.count, 8);
    // Ratios rise by 20, so entry 7, the last one kept, is 140.
    EXPECT_EQ(steps.gradient.ratios[7], 140);
    // Alpha 4 arrives only if the two surplus gradient entries were read and dropped. Left unread,
    // their bytes would be taken for the solid fill.
    EXPECT_EQ(gradient->GetSubGeometries()[0]->GetFills()[1]->colour.alpha, 4);
}

namespace {

// A one-frame movie: header, the shape, a placement at depth 1, ShowFrame, End.
Bytes ShapeMovie(const flaGeometry& g, int width, int height)
{
    // The frame width is also the dump's scale, so model x from 0 to 1 spans the frame.
    flaDump dump(width, nullptr);
    for (char c : std::string("FWS"))
        dump.DataU8(static_cast<unsigned char>(c));
    dump.DataU8(6);
    // The file length is not known yet, so four zero bytes hold its place until the end.
    dump.DataU32(0u);
    flaDumpRect(dump, 0, width * 20, 0, height * 20);
    // The frame rate is 8.8 fixed point, so 24 goes in the high byte.
    dump.DataU16(24 << 8);
    dump.DataU16(1);
    g.DumpInFile(dump);
    // Flags 0x06 say that a character id and a matrix follow. The final zero byte is an identity
    // matrix.
    const Bytes place = Tag(26, BitString().u8(0x06).u16(1).u16(unsigned(g.GetId())).u8(0).bytes());
    const Bytes tail = Concat({place, Tag(1, {}), Tag(0, {})});
    dump.ChunkDump(tail.data(), unsigned(tail.size()));
    Bytes bytes = dump.GetBuffer();
    const uint32_t n = uint32_t(bytes.size());
    // Writes the length in little-endian order at offset 4, after the three signature letters and
    // the version.
    for (int i = 0; i < 4; ++i)
        bytes[size_t(4 + i)] = static_cast<unsigned char>(n >> (8 * i));
    return bytes;
}

// Straight and curved strokes; solid, gradient and bitmap fills; line styles;
// two sub-geometries. Every stroke has its own style or start, so the
// decoder gives back the same strokes.
void BuildRich(flaGeometry& g)
{
    // The value holds for a frame 550 pixels wide; the round trip's frame width has to agree with
    // it.
    const float u = 1.0f / 550; // one pixel in model units
    flaSubGeometry* a = g.AddChildGeometry();
    // The file has no place for the colour id 11, so the round trip expects it back as 0.
    flaColor* red = a->CreateSolidColour(Rgba(200, 10, 10, 128), 11);
    flaColor* linear = a->CreateGradientColour(flaColor::LinearGradient, flaMatrix(0.05f, 0, 0, 0.05f, 100 * u, 80 * u),
                                               Steps(3), 0);
    flaColor* thick = a->CreateLineColour(3 * u, Rgba(0, 0, 255), 0);
    flaColor* hair = a->CreateLineColour(0, Rgba(0, 255, 0), 0);
    // Closed outline whose last point repeats the first.
    a->AddStroke(Points({{10 * u, 10 * u}, {200 * u, 10 * u}, {200 * u, 150 * u}, {10 * u, 10 * u}}),
                 new flaStyle(1, red, nullptr, thick));
    // Two curves as triples that meet at (100, 300). The coordinates 60.3 and 250.7 are not whole
    // pixels, so they test rounding to twips.
    a->AddStroke(Points({{20 * u, 300 * u}, {60.3f * u, 250.7f * u}, {100 * u, 300 * u}, {100 * u, 300 * u},
                         {140 * u, 350 * u}, {180 * u, 300 * u}}),
                 new flaStyle(0, nullptr, linear, hair));
    // A second sub-geometry forces the writer to emit a record with new styles.
    flaSubGeometry* b = g.AddChildGeometry();
    flaColor* bitmap = b->CreateBitmapColour(false, 7, flaMatrix(20, 0, 0, 20, 30 * u, 40 * u), 0);
    flaColor* radial = b->CreateGradientColour(flaColor::RadialGradient, flaMatrix(0.1f, 0.02f, -0.02f, 0.1f, 0, 0),
                                               Steps(5), 0);
    flaColor* line = b->CreateLineColour(1.5f * u, Rgba(9, 9, 9, 99), 0);
    b->AddStroke(Points({{300 * u, 20 * u}, {400 * u, 20 * u}, {400 * u, 120 * u}}),
                 new flaStyle(1, bitmap, radial, nullptr));
    // 5000 pixels are 100000 twips, more than one edge record can hold, so the writer has to split
    // this edge.
    b->AddStroke(Points({{310 * u, 200 * u}, {5310 * u, 200 * u}}), new flaStyle(1, nullptr, nullptr, line));
}

QJsonObject NodeRead(const std::string& path)
{
    const ProcessResult node =
        RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", QString::fromStdString(path)});
    // A failed run is reported but does not stop here. If the output is not JSON, the result is an
    // empty object, which the caller's check for a missing shape then catches.
    EXPECT_EQ(node.exitCode, 0) << node.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(node.out)).object();
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Binary mode keeps newline bytes as they are. The stream is a temporary, so the file is
    // flushed and closed before another program opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

} // namespace

TEST(flaGeometry, RoundTripThroughOurReaderAndSwfParser)
{
    constexpr int kWidth = 550, kHeight = 400;
    flaGeometry original(4);
    BuildRich(original);
    const Bytes file = ShapeMovie(original, kWidth, kHeight);

    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
    // The cast gives null both for an absent character and for one of another type, and the next
    // line stops on either.
    auto* read = dynamic_cast<flaGeometry*>(movie.GetCharacter(4));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->BuildBloated());
    // Placed once with the identity: the shape carries the move to the centre.
    const float cx = 0.5f, cy = 0.5f * kHeight / kWidth;
    // Within a twip: a twip, and the float error of dividing by the scale.
    const float twip = 1.001f / (kWidth * 20);
    ASSERT_EQ(read->GetSubGeometries().size(), original.GetSubGeometries().size());
    for (size_t s = 0; s < original.GetSubGeometries().size(); ++s) {
        SCOPED_TRACE(s);
        const flaSubGeometry& want = *original.GetSubGeometries()[s];
        const flaSubGeometry& got = *read->GetSubGeometries()[s];
        ASSERT_EQ(got.GetFills().size(), want.GetFills().size());
        ASSERT_EQ(got.GetLines().size(), want.GetLines().size());
        for (size_t i = 0; i < want.GetFills().size(); ++i) {
            const flaColor &w = *want.GetFills()[i], &r = *got.GetFills()[i];
            EXPECT_EQ(r.kind, w.kind);
            // Keys agree because the character id and the position in the lists both survive the
            // file.
            EXPECT_EQ(r.flashKey, w.flashKey);
            EXPECT_EQ(r.colourId, 0);
            if (w.kind == flaColor::Solid)
                EXPECT_TRUE(r.colour == w.colour);
            if (w.kind == flaColor::Bitmap) {
                EXPECT_EQ(r.bitmapId, w.bitmapId);
                EXPECT_EQ(r.repeat, w.repeat);
            }
            if (w.kind == flaColor::LinearGradient || w.kind == flaColor::RadialGradient)
                EXPECT_TRUE(r.gradient == w.gradient);
            if (w.kind != flaColor::Solid) {
                // Scale and skew pass through 16.16 fixed point and get a fixed tolerance. The
                // translation is held in twips, so it gets a twip, after the shift to the centre.
                EXPECT_NEAR(r.matrix.a, w.matrix.a, 1e-4);
                EXPECT_NEAR(r.matrix.b, w.matrix.b, 1e-4);
                EXPECT_NEAR(r.matrix.tx, w.matrix.tx - cx, twip);
                EXPECT_NEAR(r.matrix.ty, w.matrix.ty - cy, twip);
            }
        }
        for (size_t i = 0; i < want.GetLines().size(); ++i) {
            EXPECT_TRUE(got.GetLines()[i]->colour == want.GetLines()[i]->colour);
            // Widths are truncated when written, so a line may come back up to a twip thinner.
            EXPECT_NEAR(got.GetLines()[i]->width, want.GetLines()[i]->width, twip);
        }
        ASSERT_EQ(got.GetStrokes().size(), want.GetStrokes().size());
        for (size_t k = 0; k < want.GetStrokes().size(); ++k) {
            const auto &w = want.GetStrokes()[k], &r = got.GetStrokes()[k];
            EXPECT_EQ(r.style.straight, w.style.straight);
            EXPECT_EQ(r.fill0Index, w.fill0Index);
            EXPECT_EQ(r.fill1Index, w.fill1Index);
            EXPECT_EQ(r.lineIndex, w.lineIndex);
            // The 5,000-pixel edge was written in two pieces: one more point.
            const bool split = s == 1 && k == 1;
            // Exactly one stroke gains a point, the midpoint of the split edge.
            ASSERT_EQ(r.stroke.size(), w.stroke.size() + (split ? 1 : 0));
            for (size_t p = 0; p < w.stroke.size(); ++p) {
                // Index 1 is that midpoint in the decoded stroke but the end point in the
                // original, so they cannot be compared. The end is checked after the loops.
                if (split && p == 1)
                    break;
                EXPECT_NEAR(r.stroke[p].x, w.stroke[p].x - cx, twip);
                EXPECT_NEAR(r.stroke[p].y, w.stroke[p].y - cy, twip);
            }
        }
    }
    // The 5,000-pixel stroke ends within a twip of where it was drawn.
    const std::span<const flaPoint> longest = read->GetSubGeometries()[1]->GetStrokes()[1].stroke;
    EXPECT_NEAR(longest.back().x, 5310.0f / 550 - cx, twip);

    // swf-parser: the same styles and the same edge deltas as the bytes hold.
    QTemporaryDir dir;
    // The directory and its files go when dir is destroyed, so it must outlive every program
    // started below.
    const std::string path = dir.filePath("shape.swf").toStdString();
    WriteFile(path, file);
    const QJsonObject json = NodeRead(path);
    QJsonObject shapeTag;
    for (const QJsonValue& t : json["tags"].toArray())
        if (t.toObject()["tagName"].toString() == "DefineShape")
            shapeTag = t.toObject();
    ASSERT_FALSE(shapeTag.isEmpty()) << "no DefineShape in swf-parser's reading";
    const QJsonObject shape = shapeTag["shape"].toObject();
    // These tables belong to the first sub-geometry. Those of the second appear further on, in a
    // style change record.
    const QJsonArray fills = shape["initialStyles"].toObject()["fill"].toArray();
    const QJsonArray lines = shape["initialStyles"].toObject()["line"].toArray();
    const flaSubGeometry& first = *original.GetSubGeometries()[0];
    ASSERT_EQ(size_t(fills.size()), first.GetFills().size());
    ASSERT_EQ(size_t(lines.size()), first.GetLines().size());
    auto sameColour = [](const QJsonObject& c, const flaRGBA& w) {
        return c["r"].toInt() == w.red && c["g"].toInt() == w.green && c["b"].toInt() == w.blue && c["a"].toInt() == w.alpha;
    };
    // Every fill of both segments, as swf-parser reads it.
    auto compareFills = [&](const QJsonArray& theirs, const flaColorList& ours) {
        ASSERT_EQ(size_t(theirs.size()), ours.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject f = theirs[int(i)].toObject();
            const flaColor& w = *ours[i];
            if (w.kind == flaColor::Solid) {
                EXPECT_TRUE(sameColour(f["color"].toObject(), w.colour));
            } else if (w.kind == flaColor::Bitmap) {
                EXPECT_EQ(f["bitmapId"].toInt(), w.bitmapId);
                EXPECT_EQ(f["repeating"].toBool(), w.repeat);
            } else {
                const QJsonArray colours = f["gradient"].toObject()["colors"].toArray();
                ASSERT_EQ(colours.size(), w.gradient.count);
                for (int k = 0; k < w.gradient.count; ++k) {
                    EXPECT_EQ(colours[k].toObject()["ratio"].toInt(), w.gradient.ratios[k]);
                    EXPECT_TRUE(sameColour(colours[k].toObject()["color"].toObject(), w.gradient.colors[k]));
                }
            }
        }
    };
    compareFills(fills, first.GetFills());
    // The line colour may sit under fill or directly in the line object; either place is accepted.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(sameColour(lines[i].toObject()["fill"].toObject()["color"].toObject(), first.GetLines()[size_t(i)]->colour) ||
                    sameColour(lines[i].toObject()["color"].toObject(), first.GetLines()[size_t(i)]->colour));
    // Widths are truncated to twips: 3 pixels, as a float of model units, are 59.99... twips.
    EXPECT_EQ(lines[0].toObject()["width"].toInt(), int(double(first.GetLines()[0]->width) * 20 * kWidth));
    EXPECT_EQ(lines[1].toObject()["width"].toInt(), 1);

    // The top five bits of byte 8 give the field width of the frame rectangle. With 15-bit fields,
    // 5 + 4 * 15 = 65 bits round up to 9 bytes.
    const size_t rectBytes = (5 + 4 * size_t(file[8] >> 3) + 7) / 8;
    // The shape starts after the 8-byte header, the rectangle, and two bytes each for frame rate
    // and frame count.
    const ParsedShape ours = ParseShape3(file, 8 + rectBytes + 4);
    std::vector<std::vector<int>> ourEdges, theirEdges;
    for (const ShapeRecord& r : ours.records)
        if (r.kind == 'L')
            ourEdges.push_back({r.dx, r.dy});
        else if (r.kind == 'C')
            ourEdges.push_back({r.cdx, r.cdy, r.adx, r.ady});
    int newStyles = 0;
    for (const QJsonValue& v : shapeTag["records"].toArray()) {
        const QJsonObject r = v.toObject();
        const QString type = r["typeName"].toString();
        if (type == "Edge") {
            const QJsonObject delta = r["delta"].toObject();
            // The other reader gives the end of a curve relative to the pen, ours relative to the
            // control. Subtracting the control converts it: an end of (40, 0) with control (20,
            // 20) becomes (20, -20).
            if (r.contains("controlDelta") && !r["controlDelta"].isNull()) {
                const QJsonObject c = r["controlDelta"].toObject();
                theirEdges.push_back({c["x"].toInt(), c["y"].toInt(), delta["x"].toInt() - c["x"].toInt(),
                                      delta["y"].toInt() - c["y"].toInt()});
            } else {
                theirEdges.push_back({delta["x"].toInt(), delta["y"].toInt()});
            }
        } else if (type == "StyleChange" && r.contains("newStyles") && !r["newStyles"].isNull()) {
            const QJsonObject ns = r["newStyles"].toObject();
            compareFills(ns["fill"].toArray(), original.GetSubGeometries()[1]->GetFills());
            ++newStyles;
        }
    }
    // Without this count, a reading that lost the second set of styles would skip compareFills and
    // pass unnoticed.
    EXPECT_EQ(newStyles, 1);
    EXPECT_EQ(theirEdges, ourEdges);

    // `file` knows the file; Python's zlib compresses it and our reader
    // inflates it to the same shape.
    const ProcessResult named = RunProgram("file", {"-b", QString::fromStdString(path)});
    EXPECT_NE(named.out.find("Macromedia Flash data"), std::string::npos) << named.out;
    const std::string packedPath = dir.filePath("shape-cws.swf").toStdString();
    // The signature changes to CWS, while the version and the uncompressed length in bytes 3 to 7
    // stay as they are. Everything from byte 8 on is compressed.
    const ProcessResult py = RunProgram(
        "python3", {"-c",
                    "import sys, zlib\n"
                    "d = open(sys.argv[1], 'rb').read()\n"
                    "open(sys.argv[2], 'wb').write(b'CWS' + d[3:8] + zlib.compress(d[8:], 9))",
                    QString::fromStdString(path), QString::fromStdString(packedPath)});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    flaMovie packed;
    ASSERT_TRUE(packed.ReadMovieFromFile(PL_FileSpec(UT_String(packedPath)), nullptr));
    auto* again = dynamic_cast<flaGeometry*>(packed.GetCharacter(4));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->BuildBloated());
    ASSERT_EQ(again->GetSubGeometries().size(), 2u);
    const std::span<const flaPoint> a = again->GetSubGeometries()[1]->GetStrokes()[1].stroke;
    // Exact equality is right here: both movies decode the same shape bytes, so no rounding can
    // differ.
    EXPECT_EQ(a.back().x, longest.back().x);
}

// The first half checks the background shape by itself, the second how a movie places it on its
// frames.
TEST(flaGeometry, BackgroundCoversTheFrameAndMoviesForceItOnce)
{
    // The aspect is width over height, one landscape and one portrait. At 0.5 the frame is 2 units
    // high, so covering a unit square is not enough.
    for (double aspect : {4.0 / 3.0, 0.5}) {
        SCOPED_TRACE(aspect);
        flaGeometryBackground bg(2, aspect);
        const std::span<const flaPoint> s = bg.GetSubGeometries()[0]->GetStrokes()[0].stroke;
        EXPECT_TRUE(s.front().x == s.back().x && s.front().y == s.back().y); // closed
        // The frame is x in [0, 1], y in [0, 1 / aspect], about either origin.
        EXPECT_LE(bg.GetBounds().MinX(), -1.0);
        EXPECT_GE(bg.GetBounds().MaxX(), 1.0);
        EXPECT_LE(bg.GetBounds().MinY(), -1.0 / aspect);
        EXPECT_GE(bg.GetBounds().MaxY(), 1.0 / aspect);
        // Written, the edges add up to nothing: the outline is closed in twips too.
        const ParsedShape p = ParseShape3(Write(bg, 300));
        int x = 0, y = 0;
        for (const ShapeRecord& r : p.records) {
            x += r.dx;
            y += r.dy;
        }
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }

    flaMovie movie;
    movie.SetFrameSize(300, 600);
    movie.CreateFrames(4);
    // Frames 1 and 3 get a colour of their own and frames 0 and 2 none, so the loop below meets
    // both kinds.
    movie.GetFrame(1)->SetBackGroundColor(1, 2, 3, 255);
    movie.GetFrame(3)->SetBackGroundColor(9, 8, 7, 255);
    for (int i = 0; i < 4; ++i)
        movie.ForceBackgroundColour(i);
    ASSERT_NE(movie.GetBackgroundCharacter(), nullptr);
    // Two frames show a background, yet the dictionary gains a single character that both refer
    // to.
    EXPECT_EQ(movie.GetDictionary().size(), 1u);
    EXPECT_EQ(movie.GetFrame(0)->GetCharacterCount(), 0);
    EXPECT_EQ(movie.GetFrame(2)->GetCharacterCount(), 0);
    for (int i : {1, 3}) {
        ASSERT_EQ(movie.GetFrame(i)->GetCharacterCount(), 1);
        const flaCharacterInfo* info = movie.GetFrame(i)->GetCharacterByDepth(1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetCharacter(), movie.GetBackgroundCharacter());
        // One shape can show a different colour in each frame because the colour travels in the
        // placement's additive transform, not in the shape's fill.
        EXPECT_TRUE(info->GetColorTransform()->hasAdd);
    }
    EXPECT_EQ(movie.GetFrame(3)->GetCharacterByDepth(1)->GetColorTransform()->add[0], 9);
    // A portrait movie's square reaches the bottom of the frame (y = 2).
    auto* bg = dynamic_cast<flaGeometry*>(movie.GetBackgroundCharacter());
    EXPECT_GE(bg->GetBounds().MaxY(), 2.0);
}

TEST(flaGeometry, TransformResetAndCopy)
{
    flaGeometry g(6);
    flaSubGeometry* sub = g.AddChildGeometry();
    flaColor* bitmap = sub->CreateBitmapColour(true, 3, flaMatrix(), 0);
    flaColor* solid = sub->CreateSolidColour(Rgba(1, 2, 3), 0);
    flaColor* line = sub->CreateLineColour(2, Rgba(0, 0, 0), 0);
    sub->AddStroke(Points({{1, 1}, {2, 1}}), new flaStyle(1, bitmap, solid, line));
    // Scale 3 by 12 (determinant 36) and a move: widths grow by 6.
    const flaMatrix m(3, 0, 0, 12, 5, 0);
    g.Transform(m);
    EXPECT_EQ(Twips(sub->GetStrokes()[0].stroke), (P{{8, 12}, {11, 12}}));
    EXPECT_FLOAT_EQ(line->width, 12.0f);
    EXPECT_EQ(bitmap->matrix, m);
    // A solid has no orientation, so its matrix is left alone, while the bitmap's identity matrix
    // becomes m.
    EXPECT_EQ(solid->matrix, flaMatrix());
    // The bounds are the moved points' alone.
    EXPECT_EQ((std::vector<double>{g.GetBounds().MinX(), g.GetBounds().MaxX(), g.GetBounds().MinY(),
                                   g.GetBounds().MaxY()}),
              (std::vector<double>{8, 11, 12, 12}));
    EXPECT_FLOAT_EQ(g.GetMaxLineWidth(), 12.0f);

    flaGeometry other(7);
    flaSubGeometry* copy = other.AddChildGeometry();
    copy->copyStrokeData(*sub);
    ASSERT_EQ(copy->GetStrokes().size(), 1u);
    EXPECT_NE(copy->GetStrokes()[0].stroke.data(), sub->GetStrokes()[0].stroke.data()); // a deep copy
    // Points are copied but styles are shared: the copy refers to the very line object in sub's
    // list. This is checked before resetColor empties that list.
    EXPECT_EQ(copy->GetStrokes()[0].style.lineStyle, line);

    // Resetting leaves one opaque black fill and no lines. Each stroke must then refer to that
    // fill on side 1 alone, with pointers and indices changed together.
    sub->resetColor(nullptr);
    ASSERT_EQ(sub->GetFills().size(), 1u);
    EXPECT_TRUE(sub->GetLines().empty());
    EXPECT_TRUE(sub->GetFills()[0]->colour == Rgba(0, 0, 0, 255));
    const auto& s = sub->GetStrokes()[0];
    EXPECT_EQ(s.style.fillStyle0, nullptr);
    EXPECT_EQ(s.style.fillStyle1, sub->GetFills()[0]);
    EXPECT_EQ(s.style.lineStyle, nullptr);
    EXPECT_EQ((std::vector<int>{s.fill0Index, s.fill1Index, s.lineIndex}), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(intToString(-42), "-42");
}

// A decoded shape placed by one static matrix is moved by it once decoded:
// its bounds, and the rectangle written for it, are those of the moved
// points alone, whatever the points were before.
TEST(flaGeometry, DecodedShapeBoundsAreThoseOfItsFinalPoints)
{
    // One solid fill, no lines; a closed triangle from (100, 100) through
    // (110, 100) and (110, 110), in twips read at scale 1.
    BitString b;
    // The rectangle in the tag is empty, so a correct box cannot have been copied from it.
    b.field(0, 5).align();
    b.u8(1).u8(0x00).u8(10).u8(20).u8(30).u8(40).u8(0);
    b.field(1, 4).field(0, 4);
    StyleChange(b, 1, 0, true, 100, 100, 1);
    Straight(b, 10, 0);
    Straight(b, 0, 10);
    Straight(b, -10, -10);
    b.bits("000000").align();
    const Bytes tag = Tag(32, Concat({BitString().u16(5).bytes(), b.bytes()}), true);

    struct Case {
        const char* name;
        // When false, SetTransformation is not called and the matrix in the row goes unused.
        bool placed;
        flaMatrix matrix;
        double minX, maxX, minY, maxY; // worked out by hand from the three points
    };
    const std::vector<Case> cases = {
        {"not placed", false, flaMatrix(), 100, 110, 100, 110},
        // x' = x / 2 - 30, y' = 2 y + 5
        {"scaled and moved", true, flaMatrix(0.5f, 0, 0, 2, -30, 5), 20, 25, 205, 225},
        // A quarter turn: x' = -y, y' = x
        {"turned", true, flaMatrix(0, 1, -1, 0, 0, 0), -110, -100, 100, 110},
        // Moved far off: the new box shares no edge with the old one.
        {"moved away", true, flaMatrix(1, 0, 0, 1, 1000, -1000), 1100, 1110, -900, -890},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaRead reader(int(tag.size()), tag.data());
        // At scale 1 a twip counts as one model unit, so the expected boxes can use the numbers of
        // the records directly.
        reader.SetScale(1.0f);
        ASSERT_EQ(reader.GetTag(), 32);
        flaGeometry g(reader.GetWord(), reader, true);
        if (c.placed)
            g.SetTransformation(c.matrix);
        ASSERT_TRUE(g.BuildBloated());
        const flaBoundingBox& box = g.GetBounds();
        // Exact comparison works because all the expected values are whole numbers that floats
        // hold without error.
        EXPECT_EQ((std::vector<double>{box.MinX(), box.MaxX(), box.MinY(), box.MaxY()}),
                  (std::vector<double>{c.minX, c.maxX, c.minY, c.maxY}));
        // Written at 20 twips a unit, rounded half away from zero.
        const ParsedShape written = ParseShape3(Write(g));
        // There is no line style, so nothing widens the written rectangle: 100 units become 2000
        // twips.
        EXPECT_EQ((std::vector<int>{written.xmin, written.xmax, written.ymin, written.ymax}),
                  (std::vector<int>{int(c.minX * 20), int(c.maxX * 20), int(c.minY * 20), int(c.maxY * 20)}));
        // Decoding again after the decoded shape was let go gives the same box.
        g.DestroyBloated();
        ASSERT_TRUE(g.BuildBloated());
        EXPECT_EQ((std::vector<double>{g.GetBounds().MinX(), g.GetBounds().MaxX(), g.GetBounds().MinY(),
                                       g.GetBounds().MaxY()}),
                  (std::vector<double>{c.minX, c.maxX, c.minY, c.maxY}));
    }
}
