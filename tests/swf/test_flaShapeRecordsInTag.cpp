// Shape records read inside a tag that more bytes follow (a font's glyphs
// are read from the movie itself) end where the tag ends: each of a table of
// generated record runs, complete or cut short anywhere, decodes there to
// exactly what it decodes to as the whole data (edges, the failure, where
// the reader is left), though the bytes after the tag would let a field cut
// at its end be read on.
#include "SwfShapeBytes.h"

#include "swf/flaGeometry.h"
#include "swf/flaRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

// Named: the test programs are built in unity batches.
namespace shapeintag {

using swftest::BitString;
using swftest::Bytes;

// Records only (two-bit style indices): moves, straight and curved edges of
// fields up to the widest, the end record unless the run is cut short.
Bytes Records(unsigned seed)
{
    std::mt19937 rng(seed);
    const auto fits = [&](int n) {
        const int64_t half = int64_t(1) << (n - 1);
        return n <= 1 ? -int64_t(rng() % 2) : int64_t(rng() % uint64_t(2 * half)) - half;
    };
    BitString b;
    const int records = 1 + int(rng() % 30);
    for (int r = 0; r < records; ++r) {
        const unsigned kind = rng() % 6;
        if (kind == 0) {
            const int n = 1 + int(rng() % 31);
            b.bits("0").field(0, 1).field(1, 1).field(0, 1).field(1, 1).field(1, 1);
            b.field(n, 5).field(fits(n), n).field(fits(n), n).field(rng() % 4, 2).field(rng() % 4, 2);
        } else if (kind < 5) {
            const int n = 2 + int(rng() % 16);
            b.bits("11").field(n - 2, 4).bits("1").field(fits(n), n).field(fits(n), n);
        } else {
            const int n = 2 + int(rng() % 16);
            b.bits("10").field(n - 2, 4);
            for (int k = 0; k < 4; ++k)
                b.field(fits(n), n);
        }
    }
    b.field(0, 6);
    Bytes bytes = b.bytes();
    if (rng() % 2)
        bytes.resize(size_t(rng() % bytes.size()));
    return bytes;
}

// What the records give from the reader's position: each stroke's points
// (in 64ths of a twip), whether they failed, and the reader's bit position
// after them relative to where they started.
std::string Decode(flaRead& reader)
{
    const uint64_t start = reader.GetBitPosition();
    flaGeometry g(1);
    flaGeometryCurrentParserVariable state(&g, 1.0f, g.AddChildGeometry());
    state.fillBits = 2;
    state.lineBits = 2;
    std::string out;
    try {
        g.ParseShapeRecords(true, reader, state);
        out += "ended ";
    } catch (const flaRead::formatError&) {
        out += "failed ";
    }
    out += std::to_string(reader.GetBitPosition() - start) + ":";
    for (const flaSubGeometry* sub : g.GetSubGeometries())
        for (const flaSubGeometry::StrokeStyle& s : sub->GetStrokes()) {
            out += "|" + std::to_string(s.style.straight);
            for (const flaPoint& p : s.stroke)
                out += " " + std::to_string(std::llround(double(p.x) * 64)) + "," +
                       std::to_string(std::llround(double(p.y) * 64));
        }
    return out;
}

} // namespace shapeintag

TEST(flaShapeRecordsInTag, RecordsEndWithTheirTag)
{
    using shapeintag::BitString;
    using shapeintag::Bytes;
    int ended = 0, failed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const Bytes body = shapeintag::Records(seed);
        // A long tag header, the records, then bytes of another tag.
        Bytes file;
        BitString header;
        header.u16(uint16_t(2 << 6 | 0x3F)).u32(uint32_t(body.size()));
        file = header.bytes();
        file.insert(file.end(), body.begin(), body.end());
        std::mt19937 noise(seed * 7919u);
        for (int i = 0; i < 24; ++i)
            file.push_back(static_cast<unsigned char>(noise() | 0x80));

        flaRead inFile(int(file.size()), file.data());
        ASSERT_EQ(inFile.GetTag(), 2);
        ASSERT_EQ(inFile.GetTagEnd() - inFile.GetTagStart(), uint32_t(body.size()));
        const std::string fromFile = shapeintag::Decode(inFile);

        flaRead alone(flaRead::RawTag{}, body.data(), uint32_t(body.size()), 1.0f, 8);
        const std::string fromTag = shapeintag::Decode(alone);
        EXPECT_EQ(fromFile, fromTag);
        (fromTag.rfind("ended", 0) == 0 ? ended : failed) += 1;
    }
    // Both kinds are in the table.
    EXPECT_GT(ended, 50);
    EXPECT_GT(failed, 50);
}
