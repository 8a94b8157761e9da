/*
 * Reads one shape tag back into plain structs and builds tag and movie bytes, so that a writer's
 * output can be compared field by field. ParseShape3 drives a single BitReader forward through the
 * tag header, the bounds, the styles and then the records; ParseStyles runs once at the start and
 * again at each record that brings new styles. The reader's bit position is the state they all
 * share, so each field must be consumed in stored order even when its value is not kept. Tag,
 * Movie and Concat work the other way, from values to bytes.
 */
#pragma once
// Independent of the library: a reader of the DefineShape3 bytes our writer
// produces (styles and every shape record with its flags and fields), and
// builders of movie and tag bytes from the format's record tables.

#include "SwfTestSupport.h"

#include <stdexcept>

namespace swftest {

// Keeps a reference to the bytes, so the buffer must outlive the reader.
class BitReader {
public:
    explicit BitReader(const Bytes& bytes, size_t start = 0) : m_bytes(bytes), m_bit(start * 8) {}
    uint32_t u(int n)
    {
        uint32_t v = 0;
        // Bits come highest first within each byte, and a field may straddle bytes. A width of 0
        // reads nothing and gives 0.
        for (int i = 0; i < n; ++i, ++m_bit) {
            if (m_bit / 8 >= m_bytes.size())
                throw std::out_of_range("past the end");
            v = (v << 1) | ((m_bytes[m_bit / 8] >> (7 - m_bit % 8)) & 1u);
        }
        return v;
    }
    int32_t s(int n)
    {
        const uint32_t v = u(n);
        if (n == 0 || n >= 32)
            return int32_t(v);
        // Extends the sign of an n-bit value: for n = 5 the bits 11110 are 30, 30 ^ 16 is 14, and
        // 14 - 16 gives -2.
        const uint32_t sign = 1u << (n - 1);
        return int32_t((v ^ sign) - sign);
    }
    // Moves up to the next byte boundary and stays put when already on one: bit 9 goes to 16, bit
    // 16 stays.
    void align() { m_bit = (m_bit + 7) / 8 * 8; }
    unsigned u8()
    {
        align();
        return u(8);
    }
    unsigned u16()
    {
        // The low byte is read in its own statement, which fixes the order of the two reads: 34 12
        // in the bytes gives 0x1234.
        const unsigned lo = u8();
        return lo | u8() << 8;
    }
    uint32_t u32()
    {
        const uint32_t lo = u16();
        return lo | uint32_t(u16()) << 16;
    }
    // A byte that has been read only in part counts as consumed.
    size_t bytePosition() const { return (m_bit + 7) / 8; }

private:
    const Bytes& m_bytes;
    size_t m_bit;
};

// Fields that do not belong to the record's kind, or whose flag is clear, stay 0.
struct ShapeRecord {
    char kind = 0; // 'S' style change, 'L' straight, 'C' curved
    bool newStyles = false, line = false, fill1 = false, fill0 = false, move = false;
    int moveBits = 0, mx = 0, my = 0, f0 = 0, f1 = 0, ln = 0;
    int n = 0;
    bool general = false, vertical = false;
    int dx = 0, dy = 0, cdx = 0, cdy = 0, adx = 0, ady = 0;
};

struct ShapeStyle {
    unsigned code = 0; // fill kind byte; 0xFFFF for a line
    unsigned width = 0;
    unsigned char rgba[4] = {};
    int bitmapId = -1;
    int gradientCount = 0;
};

struct ParsedShape {
    unsigned tagWord = 0;
    uint32_t length = 0;
    unsigned id = 0;
    int rectBits = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // fills, lines and longFills grow by one entry per ParseStyles call, so one index serves all
    // three; entry 0 holds the styles before the first record.
    std::vector<std::vector<ShapeStyle>> fills, lines; // per new-styles segment
    std::vector<bool> longFills;
    std::vector<ShapeRecord> records;
    size_t end = 0;
};

// Scale and rotation are optional, each behind its own flag bit, while the translation is always
// there. The reader may be left inside a byte; the byte read that follows in ParseStyles aligns
// it.
inline void SkipMatrix(BitReader& r)
{
    r.align();
    if (r.u(1)) {
        const int n = int(r.u(5));
        r.s(n);
        r.s(n);
    }
    if (r.u(1)) {
        const int n = int(r.u(5));
        r.s(n);
        r.s(n);
    }
    const int n = int(r.u(5));
    r.s(n);
    r.s(n);
}

inline void ParseStyles(BitReader& r, ParsedShape& shape, int& fillBits, int& lineBits)
{
    std::vector<ShapeStyle> fills, lines;
    unsigned count = r.u8();
    shape.longFills.push_back(count == 0xFF);
    // 0xFF is a marker and not a count: the real count follows in 16 bits.
    if (count == 0xFF)
        count = r.u16();
    for (unsigned i = 0; i < count; ++i) {
        ShapeStyle s;
        s.code = r.u8();
        // Gradients store the matrix before their entries, bitmaps store the id before the matrix.
        // Each gradient entry takes five bytes, which are skipped.
        if (s.code == 0x10 || s.code == 0x12) {
            SkipMatrix(r);
            s.gradientCount = int(r.u8());
            for (int k = 0; k < s.gradientCount; ++k)
                for (int b = 0; b < 5; ++b)
                    r.u8();
        } else if (s.code & 0x40) {
            s.bitmapId = int(r.u16());
            SkipMatrix(r);
        } else {
            for (auto& c : s.rgba)
                c = static_cast<unsigned char>(r.u8());
        }
        fills.push_back(s);
    }
    count = r.u8();
    if (count == 0xFF)
        count = r.u16();
    for (unsigned i = 0; i < count; ++i) {
        ShapeStyle s;
        s.code = 0xFFFF;
        s.width = r.u16();
        for (auto& c : s.rgba)
            c = static_cast<unsigned char>(r.u8());
        lines.push_back(s);
    }
    r.align();
    // These two widths replace the caller's, and later style changes are read with them.
    fillBits = int(r.u(4));
    lineBits = int(r.u(4));
    shape.fills.push_back(fills);
    shape.lines.push_back(lines);
}

// Parses one DefineShape3 tag starting at `start`.
inline ParsedShape ParseShape3(const Bytes& bytes, size_t start = 0)
{
    ParsedShape shape;
    BitReader r(bytes, start);
    shape.tagWord = r.u16();
    // The low six bits hold the length unless they are all set, when a 32-bit length follows. A
    // word of 0x0814 means 20 bytes of body.
    shape.length = (shape.tagWord & 0x3F) == 0x3F ? r.u32() : (shape.tagWord & 0x3F);
    const size_t bodyStart = r.bytePosition();
    shape.id = r.u16();
    r.align();
    shape.rectBits = int(r.u(5));
    shape.xmin = r.s(shape.rectBits);
    shape.xmax = r.s(shape.rectBits);
    shape.ymin = r.s(shape.rectBits);
    shape.ymax = r.s(shape.rectBits);
    int fillBits = 0, lineBits = 0;
    ParseStyles(r, shape, fillBits, lineBits);
    for (;;) {
        ShapeRecord rec;
        if (r.u(1) == 0) {
            rec.kind = 'S';
            rec.newStyles = r.u(1);
            rec.line = r.u(1);
            rec.fill1 = r.u(1);
            rec.fill0 = r.u(1);
            rec.move = r.u(1);
            // A style change with no flag set ends the records; it is not stored in the list.
            if (!rec.newStyles && !rec.line && !rec.fill1 && !rec.fill0 && !rec.move)
                break;
            if (rec.move) {
                rec.moveBits = int(r.u(5));
                rec.mx = r.s(rec.moveBits);
                rec.my = r.s(rec.moveBits);
            }
            if (rec.fill0)
                rec.f0 = int(r.u(fillBits));
            if (rec.fill1)
                rec.f1 = int(r.u(fillBits));
            if (rec.line)
                rec.ln = int(r.u(lineBits));
            // New styles come last in their record, so the selectors above were read with the old
            // widths and the new ones apply from the next record on.
            if (rec.newStyles)
                ParseStyles(r, shape, fillBits, lineBits);
        } else if (r.u(1)) {
            rec.kind = 'L';
            // The width is stored less two, so the four bits cover 2 to 17.
            rec.n = int(r.u(4)) + 2;
            rec.general = r.u(1);
            if (!rec.general)
                rec.vertical = r.u(1);
            // A general line stores both deltas; otherwise only the axis that moves is stored and
            // the other stays 0.
            if (rec.general || !rec.vertical)
                rec.dx = r.s(rec.n);
            if (rec.general || rec.vertical)
                rec.dy = r.s(rec.n);
        } else {
            rec.kind = 'C';
            rec.n = int(r.u(4)) + 2;
            rec.cdx = r.s(rec.n);
            rec.cdy = r.s(rec.n);
            rec.adx = r.s(rec.n);
            rec.ady = r.s(rec.n);
        }
        shape.records.push_back(rec);
    }
    shape.end = r.bytePosition();
    // Catches both a wrong stored length and a misread record, as either moves the end away from
    // where the header puts it.
    if (shape.end != bodyStart + shape.length)
        throw std::runtime_error("shape length does not match its records");
    return shape;
}

// A tag in the short form when it fits, else the long form.
inline Bytes Tag(int code, const Bytes& body, bool longForm = false)
{
    BitString b;
    // A body of 63 bytes already needs the long form, since 63 in the low six bits is the marker
    // for it.
    if (body.size() < 63 && !longForm)
        b.u16(unsigned(code << 6) | unsigned(body.size()));
    else
        b.u16(unsigned(code << 6) | 0x3F).u32(uint32_t(body.size()));
    return b.raw(body).bytes();
}

struct MovieHeader {
    int xmin = 0, xmax = 550 * 20, ymin = 0, ymax = 400 * 20;
    unsigned rate = 0x1800;
    unsigned frames = 1;
    int storedLength = -1; // -1: the real length
    std::string signature = "FWS";
};

inline Bytes Movie(const Bytes& tags, const MovieHeader& h = {})
{
    BitString rect;
    // Four 31-bit fields after the 5-bit width make 129 bits, which align pads to 17 bytes.
    rect.field(31, 5).field(h.xmin, 31).field(h.xmax, 31).field(h.ymin, 31).field(h.ymax, 31).align();
    BitString body;
    body.raw(rect.bytes()).u16(h.rate).u16(h.frames).raw(tags);
    const Bytes b = body.bytes();
    BitString file;
    for (char c : h.signature)
        file.u8(static_cast<unsigned char>(c));
    // The 8 added bytes are the three-letter signature, the version byte and the length field
    // itself. A storedLength of 0 or more is written as given, even if it disagrees with the real
    // size.
    file.u8(6).u32(h.storedLength >= 0 ? uint32_t(h.storedLength) : uint32_t(b.size() + 8)).raw(b);
    return file.bytes();
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace swftest
