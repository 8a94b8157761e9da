// Wide fields: a field of up to 64 bits written at once gives the bits and
// the cost of its parts written one by one, and the shape writer, which
// gathers its records into such fields, writes the recorded bytes.
#include "SwfTestSupport.h"

#include "swf/flaDump.h"
#include "swf/flaGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace swftest;

// Named: the test sources are compiled together.
namespace widefields {

// Xors each byte in before multiplying, so the order of the bytes counts as well as their values.
// The hashes recorded below hold only for this start value, this multiplier and this order of the
// two steps; change one of them and each hash must be recorded again. Empty input returns the
// start value.
uint64_t Fnv(const Bytes& bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// Each cast keeps the low eight bits. The largest component passed below is 200, apart from the
// default alpha of 255, so nothing wraps.
flaRGBA Rgba(int r, int g, int b, int a = 255)
{
    flaRGBA c;
    c.red = static_cast<unsigned char>(r);
    c.green = static_cast<unsigned char>(g);
    c.blue = static_cast<unsigned char>(b);
    c.alpha = static_cast<unsigned char>(a);
    return c;
}

flaStroke* Points(const std::vector<flaPoint>& points)
{
    auto* s = new flaStroke;
    for (const flaPoint& p : points)
        s->AddPoint(p.x, p.y);
    return s;
}

} // namespace widefields

// Two writers get the same random calls, except that one takes a wide field in a single call and
// the other gets it bit by bit.
TEST(SwfWideFields, AWideFieldWritesTheBitsAndCostOfItsPartsOneByOne)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        // Each random value is drawn once into a local and given to both writers; drawing it
        // separately for each would feed them different data.
        std::mt19937_64 random(seed);
        RecordingCallback wideCost, bitCost;
        flaDump wide(20, &wideCost), bits(20, &bitCost);
        for (int step = 0; step < 3000; ++step) {
            const unsigned code = unsigned(random() % 5);
            wide.SetCostCode(code);
            bits.SetCostCode(code);
            // Values 2 to 5 fall to the default case, so about four steps in six write a wide
            // field.
            switch (random() % 6) {
            case 0: { // an aligned byte between the fields
                const int v = int(random() & 0xFF);
                wide.DataU8(v);
                bits.DataU8(v);
                break;
            }
            case 1: // a bit field of the 32-bit kind
            {
                const int n = int(random() % 33);
                const uint32_t v = uint32_t(random());
                wide.UnsignedBits(v, n);
                bits.UnsignedBits(v, n);
                break;
            }
            default: { // a wide field of 0 to 64 bits (and a few out of range)
                // Gives -1 to 66, so both ends of the valid range are overstepped.
                const int n = int(random() % 68) - 1;
                const uint64_t v = random();
                wide.PutBits(v, n);
                // The reference for PutBits, highest bit first: with n = 3 and low bits 110 it
                // writes 1, 1, 0. A count of 0 or -1 writes nothing, and 65 or 66 counts as 64,
                // which also keeps the shift at 63 or less.
                for (int i = std::min(n, 64) - 1; i >= 0; --i)
                    bits.Bit(((v >> i) & 1) != 0);
                break;
            }
            }
            // Checked after each step, so a wrong field length stops the test at the step that
            // caused it; the bytes are compared only at the end.
            ASSERT_EQ(wide.GetPendingBitCount(), bits.GetPendingBitCount()) << step;
        }
        wide.PadLastByte();
        bits.PadLastByte();
        EXPECT_EQ(Hex(wide.GetBuffer()), Hex(bits.GetBuffer()));
        // Compared per cost code, so bits charged to the wrong code fail even when the totals
        // agree.
        EXPECT_EQ(wideCost.bitsPerCode, bitCost.bitsPerCode);
    }
}

// Shapes through the whole writer, each pinned by the hash of its bytes
// (recorded when every record was written a few bits at a time).
TEST(SwfWideFields, ShapesWriteTheRecordedBytes)
{
    struct Case {
        const char* name;
        std::function<void(flaGeometry&)> build;
        int scale;
        uint64_t hash;
    };
    // The style is new for each stroke, while the colours are shared between strokes. A null
    // colour leaves out that fill or line.
    const auto poly = [](flaSubGeometry* sub, const std::vector<flaPoint>& points, int straight, flaColor* f0,
                         flaColor* f1, flaColor* line) {
        sub->AddStroke(widefields::Points(points), new flaStyle(straight, f0, f1, line));
    };
    const std::vector<Case> cases = {
        {"lines of one colour, pen moves between them",
         [&](flaGeometry& g) {
             flaSubGeometry* sub = g.AddChildGeometry();
             flaColor* line = sub->CreateLineColour(0.2f, widefields::Rgba(30, 30, 160), 0);
             poly(sub, {{0, 0}, {1.5f, 0.25f}, {3, -0.5f}, {4.5f, 0}}, 1, nullptr, nullptr, line);
             poly(sub, {{4.5f, 0}, {4.5f, 2}, {2, 2}}, 1, nullptr, nullptr, line);
             poly(sub, {{-7, 3}, {-6, 3.01f}, {-6, -3}}, 1, nullptr, nullptr, line);
         },
         1, 0x20690b9cdb20b5ccull},
        {"fills on both sides, line and fill changes, a style change without a move",
         [&](flaGeometry& g) {
             // Each stroke starts where the one before it ended, so only the styles change between
             // them: blue joins red, then red goes and the line thickens, then the line goes.
             flaSubGeometry* sub = g.AddChildGeometry();
             flaColor* red = sub->CreateSolidColour(widefields::Rgba(200, 0, 0), 0);
             flaColor* blue = sub->CreateSolidColour(widefields::Rgba(0, 0, 200, 128), 0);
             flaColor* line = sub->CreateLineColour(0.05f, widefields::Rgba(1, 2, 3), 0);
             flaColor* thick = sub->CreateLineColour(1.5f, widefields::Rgba(9, 9, 9), 0);
             poly(sub, {{0, 0}, {10, 0}, {10, 10}}, 1, red, nullptr, line);
             poly(sub, {{10, 10}, {0, 10}, {0, 0}}, 1, red, blue, line);
             poly(sub, {{0, 0}, {-4, -4}}, 1, nullptr, blue, thick);
             poly(sub, {{-4, -4}, {-8, 0}}, 1, nullptr, blue, nullptr);
         },
         1, 0xbbd5e40d28677c13ull},
        {"curves, a curve with its control at its start, curves too long for their fields",
         [&](flaGeometry& g) {
             flaSubGeometry* sub = g.AddChildGeometry();
             flaColor* fill = sub->CreateSolidColour(widefields::Rgba(9, 8, 7, 6), 0);
             poly(sub, {{0, 0}, {0, 0}, {2, 0}, {2, 0}, {3, 1}, {4, 0}}, 0, fill, nullptr, nullptr);
             poly(sub, {{4, 0}, {4000, 3000}, {8000, 0}}, 0, fill, nullptr, nullptr);
             poly(sub, {{-1, -1}, {-2.5f, 7.25f}, {-0.125f, 3}}, 0, nullptr, fill, nullptr);
         },
         1, 0x2b42321a1c9b3268ull},
        {"long straight edges split, far moves, a scale of 550",
         [&](flaGeometry& g) {
             // The second stroke puts its distance into the move and keeps its edge one unit long
             // each way. A float holds 900001 exactly, so that edge is not rounded away.
             flaSubGeometry* sub = g.AddChildGeometry();
             flaColor* line = sub->CreateLineColour(0.0f, widefields::Rgba(5, 5, 5), 0);
             poly(sub, {{0, 0}, {5000, -3}, {5000, 4000}, {-3000, -2500}}, 1, nullptr, nullptr, line);
             poly(sub, {{900000, -900000}, {900001, -899999}}, 1, nullptr, nullptr, line);
         },
         550, 0x93b9b57f65f92fd8ull},
        {"several children, many styles (wide indexes)",
         [&](flaGeometry& g) {
             flaSubGeometry* sub = g.AddChildGeometry();
             std::vector<flaColor*> fills;
             for (int i = 0; i < 40; ++i)
                 fills.push_back(sub->CreateSolidColour(widefields::Rgba(i, 2 * i, 3 * i), 0));
             flaColor* line = sub->CreateLineColour(0.3f, widefields::Rgba(1, 1, 1), 0);
             // Stroke i pairs fill i with fill 39 - i, which never coincide because 39 is odd.
             // Curved and straight strokes alternate, and every third stroke has no line.
             for (int i = 0; i < 40; ++i)
                 poly(sub, {{float(i), 0}, {float(i) + 0.5f, 1}, {float(i) + 1, 0}}, i % 2, fills[size_t(i)],
                      fills[size_t(39 - i)], i % 3 ? line : nullptr);
             flaSubGeometry* next = g.AddChildGeometry();
             flaColor* other = next->CreateLineColour(0.1f, widefields::Rgba(7, 7, 7), 0);
             poly(next, {{1, 1}, {2, 3}, {3, 1}}, 1, nullptr, nullptr, other);
             poly(next, {{1, 1}, {1.5f, 2}, {3, 1}}, 0, nullptr, nullptr, other);
         },
         1, 0x56ab9676a2a49482ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaGeometry g(7);
        c.build(g);
        RecordingCallback cost;
        flaDump dump(c.scale, &cost);
        g.DumpCharacterInFile(dump);
        dump.PadLastByte();
        const Bytes bytes = dump.GetBuffer();
        // The buffer is padded first, so this sum includes the padding: each bit in the file has
        // to be reported, and none twice.
        EXPECT_EQ(cost.Total(), 8 * bytes.size());
        EXPECT_EQ(widefields::Fnv(bytes), c.hash);
    }
}
