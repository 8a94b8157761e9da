// Shape records decode to the recorded edges, styles and failures over a
// table of generated shapes: straight edges of all three kinds, curves,
// style changes with moves and style indices, new style lists, fields of
// every width, shapes that end properly, shapes cut short at every kind of
// place and shapes running on into noise. The digest was recorded from the
// decoder reading each field on its own; any change to how the records are
// read that changes an edge, a style or where a damaged shape fails shows.
#include "SwfShapeBytes.h"

#include "swf/flaGeometry.h"
#include "swf/flaRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

// Named: the test programs are built in unity batches.
namespace shaperecords {

using swftest::BitString;
using swftest::Bytes;

struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Add(int64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            h ^= uint64_t(v >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
};

int Bits(std::mt19937& rng, int widest) { return int(rng() % unsigned(widest + 1)); }

// A signed value that fits in n bits (n >= 1).
int64_t Fits(std::mt19937& rng, int n)
{
    if (n <= 1)
        return -int64_t(rng() % 2);
    const int64_t half = int64_t(1) << (n - 1);
    return int64_t(rng() % uint64_t(2 * half)) - half;
}

// One solid RGBA fill per count, lines of 1 to 40 twips.
void Styles(BitString& b, std::mt19937& rng, int fills, int lines)
{
    b.u8(unsigned(fills));
    for (int i = 0; i < fills; ++i)
        b.u8(0x00).u8(rng() & 0xFF).u8(rng() & 0xFF).u8(rng() & 0xFF).u8(rng() & 0xFF);
    b.u8(unsigned(lines));
    for (int i = 0; i < lines; ++i)
        b.u16(1 + rng() % 40).u8(rng() & 0xFF).u8(rng() & 0xFF).u8(rng() & 0xFF).u8(rng() & 0xFF);
}

// The body of a DefineShape3 after its id.
Bytes Shape(unsigned seed)
{
    std::mt19937 rng(seed);
    BitString b;
    b.field(0, 5).align(); // an empty bounding box
    int fills = 1 + int(rng() % 3), lines = int(rng() % 3);
    Styles(b, rng, fills, lines);
    int fillBits = 2, lineBits = 2;
    b.field(fillBits, 4).field(lineBits, 4);
    const int records = 1 + int(rng() % 40);
    for (int r = 0; r < records; ++r) {
        const unsigned kind = rng() % 10;
        if (kind < 3) {
            // A style change: a move, the style indices, sometimes new lists.
            const bool move = rng() % 2, f0 = rng() % 2, f1 = rng() % 3 == 0, line = rng() % 2,
                       fresh = rng() % 8 == 0;
            b.bits("0").field(fresh, 1).field(line, 1).field(f1, 1).field(f0, 1).field(move, 1);
            if (move) {
                const int n = 1 + Bits(rng, 30);
                b.field(n, 5).field(Fits(rng, n), n).field(Fits(rng, n), n);
            }
            if (f0)
                b.field(rng() % (fills + 2), fillBits);
            if (f1)
                b.field(rng() % (fills + 2), fillBits);
            if (line)
                b.field(rng() % (lines + 2), lineBits);
            if (fresh) {
                fills = int(rng() % 3);
                lines = 1 + int(rng() % 2);
                Styles(b, rng, fills, lines);
                fillBits = 1 + int(rng() % 3);
                lineBits = 1 + int(rng() % 3);
                b.field(fillBits, 4).field(lineBits, 4);
            }
        } else if (kind < 8) {
            // A straight edge: general, vertical or horizontal.
            const int n = 2 + Bits(rng, 15);
            b.bits("11").field(n - 2, 4);
            const unsigned line = rng() % 3;
            if (line == 0)
                b.bits("1").field(Fits(rng, n), n).field(Fits(rng, n), n);
            else
                b.bits("0").field(line == 1, 1).field(Fits(rng, n), n);
        } else {
            const int n = 2 + Bits(rng, 15);
            b.bits("10").field(n - 2, 4);
            for (int k = 0; k < 4; ++k)
                b.field(Fits(rng, n), n);
        }
    }
    const unsigned ending = rng() % 4;
    if (ending == 0 || ending == 1)
        b.field(0, 6); // the end record
    Bytes bytes = b.bytes();
    if (ending == 2 && !bytes.empty())
        bytes.resize(size_t(rng() % bytes.size())); // cut short
    if (ending == 3)
        for (int i = 0; i < 6; ++i)
            bytes.push_back(static_cast<unsigned char>(rng())); // noise
    return bytes;
}

void Decode(const Bytes& body, Digest& d, int& decoded)
{
    flaRead reader(flaRead::RawTag{}, body.data(), uint32_t(body.size()), 1.0f, 8);
    flaGeometry g(7, reader, true);
    const bool ok = g.BuildBloated();
    d.Add(ok);
    if (!ok)
        return;
    ++decoded;
    for (const flaSubGeometry* sub : g.GetSubGeometries()) {
        d.Add(int64_t(sub->GetFills().size()));
        d.Add(int64_t(sub->GetLines().size()));
        for (const flaSubGeometry::StrokeStyle& s : sub->GetStrokes()) {
            d.Add(s.style.straight);
            d.Add(s.fill0Index);
            d.Add(s.fill1Index);
            d.Add(s.lineIndex);
            d.Add(int64_t(s.stroke.size()));
            for (const flaPoint& p : s.stroke) {
                d.Add(std::llround(double(p.x) * 64));
                d.Add(std::llround(double(p.y) * 64));
            }
        }
    }
}

} // namespace shaperecords

TEST(flaShapeRecords, GeneratedShapesDecodeAsRecorded)
{
    shaperecords::Digest digest;
    int decoded = 0;
    const int shapes = 400;
    for (unsigned seed = 1; seed <= unsigned(shapes); ++seed)
        shaperecords::Decode(shaperecords::Shape(seed), digest, decoded);
    // Both kinds are in the table: shapes that decode and shapes that fail.
    EXPECT_GT(decoded, shapes / 4);
    EXPECT_LT(decoded, shapes);
    EXPECT_EQ(digest.h, 5018163403760223921ull) << "decoded " << decoded;
}
