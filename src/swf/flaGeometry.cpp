#include "swf/flaGeometry.h"

#include "swf/flaActions.h"
#include "swf/flaDump.h"
#include "swf/flaRead.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Coordinates are kept inside what a 31-bit signed field holds.
constexpr double kTwipLimit = 1073741823.0;
// The edge fields hold n − 2 in 4 bits: at most 17-bit signed deltas.
constexpr int64_t kMaxDelta = 65535;

int clampTwips(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -kTwipLimit, kTwipLimit));
}

// round(coordinate × k) half away from zero, the product in single precision.
int toTwips(float coordinate, float k)
{
    const float p = coordinate * k;
    return clampTwips(p >= 0 ? std::trunc(double(p + 0.5f)) : std::trunc(double(p - 0.5f)));
}

int bitsOfAbs(int64_t v)
{
    return flaDump::GetBitNumber(static_cast<int>(std::min<int64_t>(std::llabs(v), 0x7FFFFFFF)));
}

// A shape's records gathered into wide fields before they reach the dump:
// the same bits in the same order. Whole words are set aside as bytes and
// handed over a block at a time, charged in one report per block, rather
// than a few bits at a time.
class FieldRun {
public:
    explicit FieldRun(flaDump& dump) : m_dump(dump) {}
    FieldRun(const FieldRun&) = delete;
    FieldRun& operator=(const FieldRun&) = delete;
    ~FieldRun() { Flush(); }
    // The low count bits of value (count clamped to 0..32, as the dump's
    // 32-bit fields take it).
    void Add(uint32_t value, int count)
    {
        count = std::clamp(count, 0, 32);
        if (count == 0)
            return;
        if (m_count + count > 64)
            spillWord();
        m_bits = (m_bits << count) | (uint64_t(value) & ((uint64_t(1) << count) - 1));
        m_count += count;
    }
    void Bit(bool on) { Add(on ? 1u : 0u, 1); }
    // Everything held goes to the dump.
    void Flush()
    {
        drain();
        if (m_count > 0)
            m_dump.PutBits(m_bits, m_count);
        m_bits = 0;
        m_count = 0;
    }

private:
    // The oldest 32 of the bits held (more than 32 are), most significant
    // byte first, set aside.
    void spillWord()
    {
        if (m_used + 4 > sizeof(m_bytes))
            drain();
        const uint32_t word = uint32_t(m_bits >> (m_count - 32));
        m_bytes[m_used] = static_cast<unsigned char>(word >> 24);
        m_bytes[m_used + 1] = static_cast<unsigned char>(word >> 16);
        m_bytes[m_used + 2] = static_cast<unsigned char>(word >> 8);
        m_bytes[m_used + 3] = static_cast<unsigned char>(word);
        m_used += 4;
        m_count -= 32;
        m_bits &= (uint64_t(1) << m_count) - 1;
    }
    void drain()
    {
        m_dump.PutBitBytes(m_bytes, m_used);
        m_used = 0;
    }

    flaDump& m_dump;
    uint64_t m_bits = 0;
    int m_count = 0;
    std::size_t m_used = 0;
    unsigned char m_bytes[1024];
};

void writeStraightPieces(FieldRun& out, int64_t dx, int64_t dy, int64_t longest);

// Inline for the edges that fit (nearly all): only a longer one is cut.
inline void writeStraight(FieldRun& out, int64_t dx, int64_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    const int64_t longest = std::max<int64_t>(std::llabs(dx), std::llabs(dy));
    if (longest > kMaxDelta) {
        writeStraightPieces(out, dx, dy, longest);
        return;
    }
    const int n = std::min(17, 1 + bitsOfAbs(longest));
    // Edge, straight, n − 2, then a general line and both deltas, or a
    // vertical or horizontal line and its one delta.
    const uint32_t head = 0b11u << 4 | static_cast<uint32_t>(n - 2);
    const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(dx));
    const uint32_t y = static_cast<uint32_t>(static_cast<int32_t>(dy));
    if (dx == 0) {
        out.Add(head << 2 | 0b01u, 8);
        out.Add(y, n);
    } else if (dy == 0) {
        out.Add(head << 2, 8);
        out.Add(x, n);
    } else {
        out.Add(head << 1 | 1u, 7);
        out.Add(x, n);
        out.Add(y, n);
    }
}

// Equal pieces that each fit; the sum is exact, so the pen lands where it should.
void writeStraightPieces(FieldRun& out, int64_t dx, int64_t dy, int64_t longest)
{
    const int64_t pieces = (longest + kMaxDelta - 1) / kMaxDelta;
    int64_t doneX = 0, doneY = 0;
    for (int64_t i = 1; i <= pieces; ++i) {
        const int64_t x = dx * i / pieces, y = dy * i / pieces;
        writeStraight(out, x - doneX, y - doneY);
        doneX = x;
        doneY = y;
    }
}

struct Pen {
    int64_t x = 0, y = 0;
};

// A quadratic edge from the pen through control (cx, cy) to anchor (ax, ay),
// absolute twips; halved until every delta fits.
void writeCurve(FieldRun& out, Pen& pen, int64_t cx, int64_t cy, int64_t ax, int64_t ay)
{
    const int64_t d[4] = {cx - pen.x, cy - pen.y, ax - cx, ay - cy};
    int64_t longest = 0;
    for (int64_t v : d)
        longest = std::max<int64_t>(longest, std::llabs(v));
    if (longest > kMaxDelta) {
        auto mid = [](int64_t a, int64_t b) { return int64_t(std::llround((double(a) + double(b)) / 2.0)); };
        const int64_t q1x = mid(pen.x, cx), q1y = mid(pen.y, cy);
        const int64_t r1x = mid(cx, ax), r1y = mid(cy, ay);
        const int64_t mx = mid(q1x, r1x), my = mid(q1y, r1y);
        writeCurve(out, pen, q1x, q1y, mx, my);
        writeCurve(out, pen, r1x, r1y, ax, ay);
        return;
    }
    const int n = std::min(17, 1 + bitsOfAbs(longest));
    out.Add(0b10u << 4 | static_cast<uint32_t>(n - 2), 6);
    for (int64_t v : d)
        out.Add(static_cast<uint32_t>(static_cast<int32_t>(v)), n);
    pen.x = ax;
    pen.y = ay;
}

void readMatrix(flaMatrix& m, flaRead& reader)
{
    m.ReadFromFile(reader);
}

flaRGBA unpack(uint32_t c)
{
    flaRGBA rgba;
    rgba.red = static_cast<unsigned char>(c & 0xFF);
    rgba.green = static_cast<unsigned char>((c >> 8) & 0xFF);
    rgba.blue = static_cast<unsigned char>((c >> 16) & 0xFF);
    rgba.alpha = static_cast<unsigned char>(c >> 24);
    return rgba;
}

int styleCount(flaRead& reader)
{
    int count = reader.GetByte();
    if (count == 0xFF)
        count = reader.GetWord();
    return count;
}

} // namespace

// ---------------------------------------------------------------- styles

bool flaGradientSteps::operator==(const flaGradientSteps& other) const
{
    if (count != other.count)
        return false;
    for (int i = 0; i < std::min(count, kMaxSteps); ++i)
        if (!(colors[i] == other.colors[i]) || ratios[i] != other.ratios[i])
            return false;
    return true;
}

void flaGradientSteps::Add(unsigned char ratio, const flaRGBA& colour)
{
    if (count < 0 || count >= kMaxSteps)
        return;
    ratios[count] = ratio;
    colors[count] = colour;
    ++count;
}

bool flaColor::LessIgnoreMatrix::operator()(const flaColor& a, const flaColor& b) const
{
    if (a.colourId != b.colourId)
        return a.colourId < b.colourId;
    if (a.colourId != 0)
        return false;
    auto kindOf = [](ColorType k) { return k == Line ? Solid : k; };
    if (kindOf(a.kind) != kindOf(b.kind))
        return kindOf(a.kind) < kindOf(b.kind);
    switch (kindOf(a.kind)) {
    case Solid: {
        const unsigned char x[4] = {a.colour.red, a.colour.green, a.colour.blue, a.colour.alpha};
        const unsigned char y[4] = {b.colour.red, b.colour.green, b.colour.blue, b.colour.alpha};
        return std::lexicographical_compare(x, x + 4, y, y + 4);
    }
    case LinearGradient:
    case RadialGradient: {
        if (a.gradient.count != b.gradient.count)
            return a.gradient.count < b.gradient.count;
        for (int i = 0; i < std::min(a.gradient.count, int(flaGradientSteps::kMaxSteps)); ++i) {
            const flaRGBA& p = a.gradient.colors[i];
            const flaRGBA& q = b.gradient.colors[i];
            const unsigned char x[5] = {a.gradient.ratios[i], p.red, p.green, p.blue, p.alpha};
            const unsigned char y[5] = {b.gradient.ratios[i], q.red, q.green, q.blue, q.alpha};
            if (!std::equal(x, x + 5, y))
                return std::lexicographical_compare(x, x + 5, y, y + 5);
        }
        return false;
    }
    case Bitmap:
        return a.bitmapId < b.bitmapId;
    default:
        return false;
    }
}

bool flaColor::IsCompatible(const flaColor& other) const
{
    if (kind != other.kind || colourId != other.colourId)
        return false;
    switch (kind) {
    case LinearGradient:
    case RadialGradient:
        return gradient == other.gradient;
    case Bitmap:
        return bitmapId == other.bitmapId;
    default:
        return colour == other.colour;
    }
}

void flaColor::DumpColorInFile(flaDump& dump) const
{
    switch (kind) {
    case Solid:
        dump.DataU8(0x00);
        break;
    case LinearGradient:
    case RadialGradient: {
        dump.DataU8(kind == LinearGradient ? 0x10 : 0x12);
        matrix.DumpInFile(dump);
        const int count = std::clamp(gradient.count, 0, int(flaGradientSteps::kMaxSteps));
        dump.DataU8(static_cast<unsigned char>(count));
        for (int i = 0; i < count; ++i) {
            dump.DataU8(gradient.ratios[i]);
            dump.DataU8(gradient.colors[i].red);
            dump.DataU8(gradient.colors[i].green);
            dump.DataU8(gradient.colors[i].blue);
            dump.DataU8(gradient.colors[i].alpha);
        }
        return;
    }
    case Bitmap:
        dump.DataU8(repeat ? 0x40 : 0x41);
        dump.DataU16(static_cast<unsigned short>(bitmapId));
        matrix.DumpInFile(dump);
        return;
    case Line: {
        const double twips = width == 0 ? 1.0 : std::trunc(double(width) * 20.0 * double(dump.GetScale()));
        dump.DataU16(static_cast<unsigned short>(twips == twips ? std::clamp(twips, 0.0, 65535.0) : 1.0));
        break;
    }
    }
    dump.DataU8(colour.red);
    dump.DataU8(colour.green);
    dump.DataU8(colour.blue);
    dump.DataU8(colour.alpha);
}

void flaColorList::DeleteAllElements()
{
    for (flaColor* c : *this)
        delete c;
    clear();
}

void flaTransformPoints(std::span<flaPoint> points, const flaMatrix& m)
{
    for (flaPoint& p : points)
        p = {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

void flaStroke::Transform(const flaMatrix& m)
{
    flaTransformPoints(*this, m);
}

// ---------------------------------------------------------------- point store

void flaPointStore::addBlock(size_t atLeast)
{
    const size_t size = std::max(atLeast, m_nextSize);
    // The points are written before they are read: no need to set them.
    auto* block = std::allocator<flaPoint>().allocate(size);
    m_blocks.emplace_back(block, size);
    m_next = block;
    m_end = block + size;
    m_nextSize = std::min(size * 2, std::max(size, kLargestBlock));
}

flaPoint* flaPointStore::Take(size_t count)
{
    if (size_t(m_end - m_next) < count)
        addBlock(count);
    flaPoint* at = m_next;
    m_next += count;
    return at;
}

flaPoint* flaPointStore::Grow(size_t count)
{
    const flaPoint* from = m_next;
    // The rest of the old block is left unused: every run before this one
    // stays where it is.
    addBlock(2 * count + 1);
    if (count > 0)
        std::memcpy(m_next, from, count * sizeof(flaPoint));
    return m_next;
}

void flaPointStore::Clear()
{
    for (const auto& [block, size] : m_blocks)
        std::allocator<flaPoint>().deallocate(block, size);
    m_blocks.clear();
    m_next = m_end = nullptr;
    m_nextSize = kFirstBlock;
}

int GetColourIndex(const flaColor* colour, const flaColorList& list)
{
    if (colour == nullptr)
        return 0;
    const auto found = std::find(list.begin(), list.end(), colour);
    return found == list.end() ? 0 : int(found - list.begin()) + 1;
}

int DumpColorList(const flaColorList& list, flaDump& dump)
{
    const int count = static_cast<int>(std::min<size_t>(list.size(), 65535));
    if (count < 255) {
        dump.DataU8(static_cast<unsigned char>(count));
    } else {
        dump.DataU8(0xFF);
        dump.DataU16(static_cast<unsigned short>(count));
    }
    for (int i = 0; i < count; ++i)
        list[size_t(i)]->DumpColorInFile(dump);
    return flaDump::GetBitNumber(count);
}

std::string intToString(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// ---------------------------------------------------------------- sub-geometries


flaSubGeometry::flaSubGeometry(flaGeometry* owner, int fillBase, int lineBase)
    : m_owner(owner), m_fillBase(fillBase), m_lineBase(lineBase)
{
}

flaSubGeometry::~flaSubGeometry() = default;

flaColor* flaSubGeometry::append(flaColorList& list, int base, bool isLine)
{
    auto* c = new flaColor;
    c->flashKey = flaPalette::CreateFlashKey(m_owner ? m_owner->GetId() : 0, int(list.size()) + base, isLine);
    list.push_back(c);
    return c;
}

flaColor* flaSubGeometry::CreateSolidColour(const flaRGBA& colour, long long colourId)
{
    for (flaColor* c : m_fills)
        if (c->kind == flaColor::Solid && c->colour == colour && c->colourId == colourId)
            return c;
    flaColor* c = append(m_fills, m_fillBase, false);
    c->kind = flaColor::Solid;
    c->colour = colour;
    c->colourId = colourId;
    return c;
}

flaColor* flaSubGeometry::CreateLineColour(float width, const flaRGBA& colour, long long colourId)
{
    for (flaColor* c : m_lines)
        if (c->colour == colour && c->width == width && c->colourId == colourId)
            return c;
    flaColor* c = append(m_lines, m_lineBase, true);
    c->kind = flaColor::Line;
    c->width = width;
    c->colour = colour;
    c->colourId = colourId;
    return c;
}

flaColor* flaSubGeometry::CreateBitmapColour(bool repeat, int bitmapCharacterId, const flaMatrix& matrix,
                                             long long colourId)
{
    for (flaColor* c : m_fills)
        if (c->kind == flaColor::Bitmap && c->colourId == colourId && c->bitmapId == bitmapCharacterId &&
            c->matrix == matrix)
            return c;
    flaColor* c = append(m_fills, m_fillBase, false);
    c->kind = flaColor::Bitmap;
    c->repeat = repeat;
    c->bitmapId = bitmapCharacterId;
    c->matrix = matrix;
    c->colourId = colourId;
    return c;
}

flaColor* flaSubGeometry::CreateGradientColour(flaColor::ColorType kind, const flaMatrix& matrix,
                                               const flaGradientSteps& steps, long long colourId)
{
    for (flaColor* c : m_fills)
        if (c->kind == kind && c->colourId == colourId && c->gradient == steps && c->matrix == matrix)
            return c;
    flaColor* c = append(m_fills, m_fillBase, false);
    c->kind = kind;
    c->matrix = matrix;
    c->gradient = steps;
    c->colourId = colourId;
    return c;
}

void flaSubGeometry::AddStroke(flaStroke* stroke, flaStyle* style)
{
    std::unique_ptr<flaStroke> points(stroke);
    std::unique_ptr<flaStyle> kept(style);
    if (stroke == nullptr || style == nullptr)
        return;
    // Grown as push_back grows them (a reserve of one more each time would
    // move every pointer held at every edge). A push that fails leaves its
    // object with the local owner, which frees it.
    m_givenStrokes.push_back(std::move(points));
    m_givenStyles.push_back(std::move(kept));
    if (m_owner)
        m_owner->UpdateBBox(*stroke);
    AddStroke(std::span<flaPoint>(stroke->data(), stroke->size()), *style, GetColourIndex(style->fillStyle0, m_fills),
              GetColourIndex(style->fillStyle1, m_fills), GetColourIndex(style->lineStyle, m_lines));
}

void flaSubGeometry::AddStroke(std::span<flaPoint> points, const flaStyle& style, int fill0Index, int fill1Index,
                               int lineIndex)
{
    m_strokes.push_back(StrokeStyle{points, style, fill0Index, fill1Index, lineIndex});
}

void flaSubGeometry::resetColor(const flaRGBA* colour)
{
    m_fills.DeleteAllElements();
    m_lines.DeleteAllElements();
    flaRGBA black;
    black.alpha = 255;
    flaColor* fill = CreateSolidColour(colour ? *colour : black, 0);
    for (StrokeStyle& s : m_strokes) {
        s.style = flaStyle(s.style.straight, nullptr, fill, nullptr);
        s.fill0Index = 0;
        s.fill1Index = 1;
        s.lineIndex = 0;
    }
}

void flaSubGeometry::copyStrokeData(const flaSubGeometry& other)
{
    if (&other == this)
        return;
    // A copy of every point, in this geometry's store: the other may go first.
    m_strokes.clear();
    m_strokes.reserve(other.m_strokes.size());
    flaPointStore& store = m_owner->GetPointStore();
    for (const StrokeStyle& s : other.m_strokes) {
        flaPoint* at = store.Take(s.stroke.size());
        if (!s.stroke.empty())
            std::memcpy(at, s.stroke.data(), s.stroke.size_bytes());
        m_strokes.push_back(StrokeStyle{std::span<flaPoint>(at, s.stroke.size()), s.style, s.fill0Index,
                                        s.fill1Index, s.lineIndex});
    }
}

float flaSubGeometry::GetMaxLineWidth(float start) const
{
    for (const flaColor* c : m_lines)
        start = std::max(start, c->width);
    return start;
}

void flaSubGeometry::ParseShapeStyle(bool hasAlpha, flaRead& reader, int characterId)
{
    const float scale = reader.GetScale();
    const int fills = styleCount(reader);
    for (int i = 0; i < fills; ++i) {
        const int code = reader.GetByte();
        flaColor* c = append(m_fills, m_fillBase, false);
        c->flashKey = flaPalette::CreateFlashKey(characterId, int(m_fills.size()) - 1 + m_fillBase, false);
        if (code == 0x10 || code == 0x12) {
            c->kind = code == 0x10 ? flaColor::LinearGradient : flaColor::RadialGradient;
            readMatrix(c->matrix, reader);
            const int count = reader.GetByte();
            for (int k = 0; k < count; ++k) {
                const unsigned char ratio = reader.GetByte();
                const flaRGBA colour = unpack(reader.GetColor(hasAlpha));
                c->gradient.Add(ratio, colour); // entries beyond 8 are read and dropped
            }
        } else if (code & 0x40) {
            c->kind = flaColor::Bitmap;
            c->bitmapId = reader.GetWord();
            readMatrix(c->matrix, reader);
            // The odd codes (0x41, 0x43) are the clipped fills.
            c->repeat = (code & 0x01) == 0;
        } else {
            c->kind = flaColor::Solid;
            c->colour = unpack(reader.GetColor(hasAlpha));
        }
    }
    const int lines = styleCount(reader);
    for (int i = 0; i < lines; ++i) {
        flaColor* c = append(m_lines, m_lineBase, true);
        c->flashKey = flaPalette::CreateFlashKey(characterId, int(m_lines.size()) - 1 + m_lineBase, true);
        c->kind = flaColor::Line;
        const int w = reader.GetWord();
        c->width = w <= 1 ? 0.0f : float(w) * scale;
        c->colour = unpack(reader.GetColor(hasAlpha));
    }
}

void flaSubGeometry::DumpFillStyleArray(flaDump& dump, int& fillBits, int& lineBits) const
{
    fillBits = DumpColorList(m_fills, dump);
    lineBits = DumpColorList(m_lines, dump);
    dump.UnsignedBits(static_cast<uint32_t>(fillBits), 4);
    dump.UnsignedBits(static_cast<uint32_t>(lineBits), 4);
}

void flaSubGeometry::Dump(flaDump& dump, int& fillBits, int& lineBits) const
{
    dump.Bit(false); // non-edge
    dump.Bit(true);  // new styles
    dump.Bit(true);  // line style
    dump.Bit(true);  // fill style 1
    dump.Bit(true);  // fill style 0
    dump.Bit(true);  // move to
    dump.UnsignedBits(2, 5);
    dump.SignedBits(0, 2);
    dump.SignedBits(0, 2);
    dump.UnsignedBits(0, fillBits);
    dump.UnsignedBits(0, fillBits);
    dump.UnsignedBits(0, lineBits);
    DumpFillStyleArray(dump, fillBits, lineBits);
    DumpStrokeList(dump, fillBits, lineBits);
}

void flaSubGeometry::DumpStrokeList(flaDump& dump, int fillBits, int lineBits) const
{
    const float k = static_cast<float>(double(dump.GetScale()) * 20.0);
    Pen pen;
    flaStyle previous(1, nullptr, nullptr, nullptr);
    FieldRun out(dump);
    for (const StrokeStyle& s : m_strokes) {
        const flaStyle& style = s.style;
        const std::span<const flaPoint> stroke = s.stroke;
        if (style.fillStyle0 == style.fillStyle1 && style.lineStyle == nullptr)
            continue; // invisible
        if (stroke.empty())
            continue;
        int mx = toTwips(stroke[0].x, k), my = toTwips(stroke[0].y, k);
        dump.TransformCoordFromPegSide(mx, my);
        const bool move = mx != pen.x || my != pen.y;
        const bool f0 = style.fillStyle0 != previous.fillStyle0;
        const bool f1 = style.fillStyle1 != previous.fillStyle1;
        const bool line = style.lineStyle != previous.lineStyle;
        if (move || f0 || f1 || line) {
            // Non-edge, no new styles, then the flags.
            out.Add(uint32_t(line) << 3 | uint32_t(f1) << 2 | uint32_t(f0) << 1 | uint32_t(move), 6);
            if (move) {
                const int n = 1 + std::max(bitsOfAbs(mx), bitsOfAbs(my));
                out.Add(static_cast<uint32_t>(n), 5);
                out.Add(static_cast<uint32_t>(mx), n);
                out.Add(static_cast<uint32_t>(my), n);
                pen.x = mx;
                pen.y = my;
            }
            if (f0)
                out.Add(static_cast<uint32_t>(s.fill0Index), fillBits);
            if (f1)
                out.Add(static_cast<uint32_t>(s.fill1Index), fillBits);
            if (line)
                out.Add(static_cast<uint32_t>(s.lineIndex), lineBits);
        }
        previous = style;

        auto twips = [&](const flaPoint& p) {
            int x = toTwips(p.x, k), y = toTwips(p.y, k);
            dump.TransformCoordFromPegSide(x, y);
            return Pen{x, y};
        };
        if (style.straight) {
            for (size_t i = 1; i < stroke.size(); ++i) {
                const Pen p = twips(stroke[i]);
                writeStraight(out, p.x - pen.x, p.y - pen.y);
                pen = p;
            }
        } else {
            for (size_t i = 0; i + 2 < stroke.size(); i += 3) {
                const flaPoint& start = stroke[i];
                const flaPoint& control = stroke[i + 1];
                const Pen anchor = twips(stroke[i + 2]);
                if (control.x == start.x && control.y == start.y) {
                    writeStraight(out, anchor.x - pen.x, anchor.y - pen.y);
                    pen = anchor;
                    continue;
                }
                const Pen c = twips(control);
                writeCurve(out, pen, c.x, c.y, anchor.x, anchor.y);
            }
        }
    }
}

// ---------------------------------------------------------------- geometry

flaGeometry::flaGeometry(int characterId) : flaCharacterBase(characterId)
{
}

flaGeometry::flaGeometry(int characterId, flaRead& reader, bool hasAlpha)
    : flaCharacterBase(characterId), m_alpha(hasAlpha)
{
    std::vector<unsigned char> rest(reader.RestOfTagLength());
    reader.ReadRestOfTagData(rest.data());
    m_pending = new flaRead(flaRead::RawTag{}, rest.data(), uint32_t(rest.size()), reader.GetScale(),
                            reader.GetVersion());
}

flaGeometry::~flaGeometry()
{
    DestroyBloated();
    delete m_pending;
}

void flaGeometry::SetTransformation(const flaMatrix& matrix)
{
    m_transformation = matrix;
    m_hasTransformation = true;
}

flaSubGeometry* flaGeometry::AddChildGeometry()
{
    int fillBase = 0, lineBase = 0;
    if (!m_subGeometries.empty()) {
        const flaSubGeometry* last = m_subGeometries.back();
        fillBase = last->m_fillBase + int(last->m_fills.size());
        lineBase = last->m_lineBase + int(last->m_lines.size());
    }
    m_subGeometries.push_back(new flaSubGeometry(this, fillBase, lineBase));
    return m_subGeometries.back();
}

void flaGeometry::UpdateBBox(std::span<const flaPoint> stroke)
{
    double minX = m_bounds.MinX(), maxX = m_bounds.MaxX(), minY = m_bounds.MinY(), maxY = m_bounds.MaxY();
    for (const flaPoint& p : stroke) {
        minX = std::min(minX, double(p.x));
        maxX = std::max(maxX, double(p.x));
        minY = std::min(minY, double(p.y));
        maxY = std::max(maxY, double(p.y));
    }
    m_bounds.SetBounds(minX, maxX, minY, maxY);
}

void flaGeometry::TakeBounds()
{
    m_bounds = flaBoundingBox();
    for (const flaSubGeometry* sub : m_subGeometries)
        for (const flaSubGeometry::StrokeStyle& s : sub->m_strokes)
            UpdateBBox(s.stroke);
}

void flaGeometry::Transform(const flaMatrix& m)
{
    const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    // The bounds are the moved points' alone: the box from before the move
    // is no part of the shape any more.
    const flaBoundingBox none;
    double minX = none.MinX(), maxX = none.MaxX(), minY = none.MinY(), maxY = none.MaxY();
    for (flaSubGeometry* sub : m_subGeometries) {
        for (flaSubGeometry::StrokeStyle& s : sub->m_strokes) {
            for (flaPoint& p : s.stroke) {
                p = {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
                minX = std::min(minX, double(p.x));
                maxX = std::max(maxX, double(p.x));
                minY = std::min(minY, double(p.y));
                maxY = std::max(maxY, double(p.y));
            }
        }
        for (flaColor* c : sub->m_fills)
            if (c->kind == flaColor::LinearGradient || c->kind == flaColor::RadialGradient ||
                c->kind == flaColor::Bitmap)
                c->matrix.Multiply(c->matrix, m);
        for (flaColor* c : sub->m_lines)
            c->width *= scale;
    }
    m_bounds.SetBounds(minX, maxX, minY, maxY);
}

float flaGeometry::GetMaxLineWidth() const
{
    float w = 0;
    for (const flaSubGeometry* sub : m_subGeometries)
        w = sub->GetMaxLineWidth(w);
    return w;
}

void flaGeometry::DumpCharacterInFile(flaDump& dump) const
{
    const int p = dump.GetCurrentPosition();
    dump.DataU16(static_cast<unsigned short>(0x083F));
    dump.DataU32(uint32_t(0));
    dump.DataU16(static_cast<unsigned short>(m_id));

    const double k = double(dump.GetScale()) * 20.0;
    const double half = 0.5 * double(GetMaxLineWidth()) * k;
    auto edge = [&](double box, double grow) {
        const double v = box * k + grow;
        return clampTwips(std::trunc(box >= 0 ? v + 0.5 : v - 0.5));
    };
    const bool empty = m_bounds.MinX() > m_bounds.MaxX();
    if (empty)
        flaDumpRect(dump, 0, 0, 0, 0);
    else
        flaDumpRect(dump, edge(m_bounds.MinX(), -half), edge(m_bounds.MaxX(), half), edge(m_bounds.MinY(), -half),
                    edge(m_bounds.MaxY(), half));

    int fillBits = 1, lineBits = 1;
    if (m_subGeometries.empty()) {
        dump.DataU8(0);
        dump.DataU8(0);
        dump.UnsignedBits(1, 4);
        dump.UnsignedBits(1, 4);
    }
    for (size_t i = 0; i < m_subGeometries.size(); ++i) {
        if (i == 0) {
            m_subGeometries[0]->DumpFillStyleArray(dump, fillBits, lineBits);
            m_subGeometries[0]->DumpStrokeList(dump, fillBits, lineBits);
        } else {
            m_subGeometries[i]->Dump(dump, fillBits, lineBits);
        }
    }
    dump.UnsignedBits(0, 6);
    dump.PadLastByte();
    const uint32_t length = static_cast<uint32_t>(dump.GetCurrentPosition() - p - 6);
    const char bytes[4] = {char(length & 0xFF), char((length >> 8) & 0xFF), char((length >> 16) & 0xFF),
                           char(length >> 24)};
    dump.FixData(p + 2, bytes, 32, 32, false);
}

// ---------------------------------------------------------------- decoding

flaGeometryCurrentParserVariable::flaGeometryCurrentParserVariable(flaGeometry* geometry, float scale,
                                                                   flaSubGeometry* sub)
    : geometry(geometry), current(sub), store(&geometry->GetPointStore()), runBegin(store->Next()),
      runEnd(runBegin), limit(store->Limit()), scale(scale)
{
}

void flaGeometryCurrentParserVariable::grow()
{
    const size_t count = RunSize();
    runBegin = store->Grow(count);
    runEnd = runBegin + count;
    limit = store->Limit();
}

void flaGeometryCurrentParserVariable::AddStrokeToGeometry()
{
    const size_t count = RunSize();
    if (count < 2) {
        runEnd = runBegin;
        return;
    }
    // An index past its list (a damaged file) names no style.
    auto valid = [](const flaColorList& list, int index) { return index >= 1 && size_t(index) <= list.size() ? index : 0; };
    const int f0 = valid(current->GetFills(), fill0), f1 = valid(current->GetFills(), fill1),
              l = valid(current->GetLines(), line);
    auto pick = [](const flaColorList& list, int index) { return index ? list[size_t(index) - 1] : nullptr; };
    current->AddStroke(std::span<flaPoint>(runBegin, count),
                       flaStyle(straight, pick(current->GetFills(), f0), pick(current->GetFills(), f1),
                                pick(current->GetLines(), l)),
                       f0, f1, l);
    store->Keep(runEnd);
    runBegin = runEnd;
}

// The shape records' bit fields, read straight from the reader's bytes with
// the position kept here between fields: a record then costs a few loads,
// not the reader's bookkeeping per field. A field the tag does not wholly
// hold, or of a width outside 1 to 32, is left to the reader from the same
// position, so it gives or fails as it always did; and whatever else reads
// from the reader is handed the position first.
class flaShapeBits {
public:
    explicit flaShapeBits(flaRead& reader) : m_reader(reader) { Load(); }
    flaShapeBits(const flaShapeBits&) = delete;
    flaShapeBits& operator=(const flaShapeBits&) = delete;

    uint32_t GetBits(long n)
    {
        if (n > 0 && n <= 32 && m_bit < m_fastBefore) {
            uint64_t word;
            std::memcpy(&word, m_data + (m_bit >> 3), 8);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            const unsigned skip = unsigned(m_bit & 7u);
            m_bit += uint64_t(n);
            return uint32_t((word << skip) >> (64u - unsigned(n)));
        }
        return GetBitsNearEnd(n);
    }
    // A field near the tag's or the data's end, or of a width outside 1 to
    // 32: apart, so the common case above stays small where it is inlined.
    [[gnu::noinline]] uint32_t GetBitsNearEnd(long n)
    {
        if (n > 0 && n <= 32 && m_bit + uint64_t(n) <= m_end) {
            const uint64_t at = m_bit >> 3;
            const unsigned skip = unsigned(m_bit & 7u);
            // The field's bytes (at most five) at the top of a word, the
            // first byte most significant.
            uint64_t word = 0;
            if (at + 8u <= m_size) {
                std::memcpy(&word, m_data + at, 8);
                if constexpr (std::endian::native == std::endian::little)
                    word = __builtin_bswap64(word);
            } else {
                for (uint64_t i = 0; i < 8u && at + i < m_size; ++i)
                    word |= uint64_t(m_data[at + i]) << (56u - 8u * i);
            }
            m_bit += uint64_t(n);
            return uint32_t((word << skip) >> (64u - unsigned(n)));
        }
        const uint32_t value = Reader().GetBits(n);
        Load();
        return value;
    }
    // As flaRead::GetSBits.
    int32_t GetSBits(long n) { return flaRead::SignExtend(GetBits(n), n); }
    // The reader at this position; Load() takes its position back after it read.
    flaRead& Reader()
    {
        m_reader.SetBitPosition(m_bit);
        return m_reader;
    }
    void Load()
    {
        m_data = m_reader.GetData();
        m_size = m_reader.GetLength();
        m_end = uint64_t(std::min(m_reader.GetTagEnd(), m_reader.GetLength())) * 8u;
        m_bit = m_reader.GetBitPosition();
        // Below this bit any field, of the widest too, ends inside the tag
        // and its eight bytes' load inside the data: one test for most fields.
        m_fastBefore = m_end >= 32u && m_size >= 8u ? std::min(m_end - 32u, (m_size - 8u) * 8u) + 1u : 0u;
        m_wideBefore = m_end >= kWide && m_size >= 8u ? std::min(m_end - kWide, (m_size - 8u) * 8u) + 1u : 0u;
    }
    // The next kWide bits at the top of a word, when they all lie in the tag
    // and their eight bytes' load in the data: an edge record that fits is
    // then taken from one load, its fields the values GetBits would give.
    static constexpr uint64_t kWide = 57;
    bool Window(uint64_t& word) const
    {
        if (m_bit >= m_wideBefore)
            return false;
        std::memcpy(&word, m_data + (m_bit >> 3), 8);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        word <<= unsigned(m_bit & 7u);
        return true;
    }
    // The n bits (2 to 32) at bit `at` of a window, as GetSBits reads them.
    static int32_t SField(uint64_t word, unsigned at, unsigned n)
    {
        return int32_t(int64_t(word << at) >> (64u - n));
    }
    // Past the window's fields a record used.
    void Skip(unsigned n) { m_bit += n; }

private:
    flaRead& m_reader;
    const unsigned char* m_data = nullptr;
    uint64_t m_size = 0;
    uint64_t m_end = 0; // in bits
    uint64_t m_bit = 0;
    uint64_t m_fastBefore = 0;
    uint64_t m_wideBefore = 0;
};

namespace {
// An edge of the other kind than the run's ends the run and starts one at
// the pen; an edge after the run was handed over starts a new one.
[[gnu::always_inline]] inline void startRun(flaGeometryCurrentParserVariable& state, int x, int y, int wanted)
{
    if (state.straight != wanted) {
        state.AddStrokeToGeometry();
        state.AddPen(x, y);
        state.straight = wanted;
    }
}

[[gnu::always_inline]] inline void addStraight(flaGeometryCurrentParserVariable& state, int& x, int& y, int dx, int dy)
{
    // An edge with no move before it starts where the pen is.
    if (state.RunSize() == 0)
        state.AddPen(x, y);
    x += dx;
    y += dy;
    state.AddPen(x, y);
}

[[gnu::always_inline]] inline void addCurve(flaGeometryCurrentParserVariable& state, int& x, int& y, int cdx, int cdy,
                                            int adx, int ady)
{
    if (state.RunSize() != 1)
        state.AddPen(x, y);
    x += cdx;
    y += cdy;
    state.AddPen(x, y);
    x += adx;
    y += ady;
    state.AddPen(x, y);
}
} // namespace

// Inline in the records' loop, so the position stays in a register.
[[gnu::always_inline]] inline bool flaGeometry::ParseShapeRecord(int& x, int& y, bool hasAlpha, flaShapeBits& bits,
                                                                 flaGeometryCurrentParserVariable& state)
{
    // An edge record wholly inside the tag, taken from one load: at most
    // 6 + 1 + 2 x 17 bits straight, 6 + 4 x 12 curved.
    uint64_t word;
    if (bits.Window(word) && (word >> 63) != 0) {
        const unsigned n = unsigned(word >> 58 & 0x0F) + 2u;
        if (word >> 62 & 1u) {
            int dx = 0, dy = 0;
            unsigned used = 8u + n;
            if (word >> 57 & 1u) {
                dx = flaShapeBits::SField(word, 7, n);
                dy = flaShapeBits::SField(word, 7u + n, n);
                used = 7u + 2u * n;
            } else if (word >> 56 & 1u) {
                dy = flaShapeBits::SField(word, 8, n);
            } else {
                dx = flaShapeBits::SField(word, 8, n);
            }
            bits.Skip(used);
            startRun(state, x, y, 1);
            addStraight(state, x, y, dx, dy);
            return false;
        }
        if (6u + 4u * n <= flaShapeBits::kWide) {
            const int cdx = flaShapeBits::SField(word, 6, n), cdy = flaShapeBits::SField(word, 6u + n, n);
            const int adx = flaShapeBits::SField(word, 6u + 2u * n, n);
            const int ady = flaShapeBits::SField(word, 6u + 3u * n, n);
            bits.Skip(6u + 4u * n);
            startRun(state, x, y, 0);
            addCurve(state, x, y, cdx, cdy, adx, ady);
            return false;
        }
    }
    // Every record starts with six bits: the edge flag, then either the
    // style change's five flags or the edge's straight flag and field width.
    const uint32_t head = bits.GetBits(6);
    if ((head & 0x20) == 0) {
        state.AddStrokeToGeometry();
        const uint32_t flags = head & 0x1F;
        if (flags == 0)
            return true;
        if (flags & 0x01) {
            const int n = static_cast<int>(bits.GetBits(5));
            x = bits.GetSBits(n);
            y = bits.GetSBits(n);
        }
        state.ClearRun();
        state.AddPen(x, y);
        if (flags & 0x02)
            state.fill0 = static_cast<int>(bits.GetBits(state.fillBits));
        if (flags & 0x04)
            state.fill1 = static_cast<int>(bits.GetBits(state.fillBits));
        if (flags & 0x08)
            state.line = static_cast<int>(bits.GetBits(state.lineBits));
        if (flags & 0x10) {
            // Styles are whole bytes; then the two index widths.
            flaSubGeometry* sub = AddChildGeometry();
            state.current = sub;
            sub->ParseShapeStyle(hasAlpha, bits.Reader(), m_id);
            bits.Load();
            state.fillBits = static_cast<int>(bits.GetBits(4));
            state.lineBits = static_cast<int>(bits.GetBits(4));
        }
        return false;
    }
    const bool straight = (head & 0x10) != 0;
    const int n = static_cast<int>(head & 0x0F) + 2;
    if (straight) {
        startRun(state, x, y, 1);
        int dx = 0, dy = 0;
        if (bits.GetBits(1)) {
            dx = bits.GetSBits(n);
            dy = bits.GetSBits(n);
        } else if (bits.GetBits(1)) {
            dy = bits.GetSBits(n);
        } else {
            dx = bits.GetSBits(n);
        }
        addStraight(state, x, y, dx, dy);
        return false;
    }
    startRun(state, x, y, 0);
    const int cdx = bits.GetSBits(n), cdy = bits.GetSBits(n);
    const int adx = bits.GetSBits(n), ady = bits.GetSBits(n);
    addCurve(state, x, y, cdx, cdy, adx, ady);
    return false;
}

void flaGeometry::ParseShapeRecords(bool hasAlpha, flaRead& reader, flaGeometryCurrentParserVariable& state)
{
    flaShapeBits bits(reader);
    int x = 0, y = 0;
    while (!ParseShapeRecord(x, y, hasAlpha, bits, state)) {
    }
    // A field that failed failed in the reader, which is left as it failed.
    bits.Reader();
}

bool flaGeometry::BuildBloated()
{
    if (m_decoded)
        return true;
    if (m_pending == nullptr)
        return false;
    DestroyBloated();
    m_bounds = flaBoundingBox();
    flaRead& reader = *m_pending;
    reader.Rewind();
    // Room for the points of most shapes at once: an edge record takes at
    // least a byte or so per point.
    m_points.Expect(reader.GetLength() / 2);
    try {
        SRECT rect;
        reader.GetRect(&rect);
        flaSubGeometry* first = AddChildGeometry();
        first->ParseShapeStyle(m_alpha, reader, m_id);
        const unsigned char bits = reader.GetByte();
        flaGeometryCurrentParserVariable state(this, reader.GetScale(), first);
        state.fillBits = bits >> 4;
        state.lineBits = bits & 0x0F;
        ParseShapeRecords(m_alpha, reader, state);
    } catch (const flaRead::formatError&) {
        DestroyBloated();
        m_bounds = flaBoundingBox();
        return false;
    }
    // The bounds once, of the final points.
    if (m_hasTransformation)
        Transform(m_transformation);
    else
        TakeBounds();
    m_decoded = true;
    return true;
}

void flaGeometry::DestroyBloated()
{
    for (flaSubGeometry* sub : m_subGeometries)
        delete sub;
    m_subGeometries.clear();
    m_points.Clear();
    m_decoded = false;
}

// ---------------------------------------------------------------- background

flaGeometryBackground::flaGeometryBackground(int characterId, double aspect) : flaGeometry(characterId)
{
    // Model units: x = 1 is the frame's width, its height is 1 ÷ aspect.
    const double tall = aspect > 0 && std::isfinite(aspect) ? 1.0 / aspect : 1.0;
    const float e = static_cast<float>(std::max(1.0, tall));
    flaSubGeometry* sub = AddChildGeometry();
    flaRGBA clear;
    clear.alpha = 0;
    flaColor* fill = sub->CreateSolidColour(clear, 0);
    auto* stroke = new flaStroke;
    stroke->AddPoint(-e, e);
    stroke->AddPoint(-e, -e);
    stroke->AddPoint(e, -e);
    stroke->AddPoint(e, e);
    stroke->AddPoint(-e, e);
    sub->AddStroke(stroke, new flaStyle(1, fill, nullptr, nullptr));
}
