/*
 * Turns fonts and static text into SWF tags and back. On export, text looks up its font in the
 * root movie's table, converts characters to glyph indices and advances, and writes them as text
 * records; fonts write their glyph shapes, offsets and codes. On import, font and text tags are
 * only stored as raw bytes at first. Fonts must then be decoded by buildBloatedFonts before a text
 * builds its outlines, because the text copies the decoded glyphs. Tag lengths and glyph offsets
 * are written as zeros and patched once the data behind them is out.
 */
#include "swf/flaText.h"

#include "core/base/UT_Logging.h"
#include "swf/flaDump.h"
#include "swf/flaMovie.h"
#include "swf/flaRead.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// This is 2^30 - 1: a clamped value takes at most 30 bits plus a sign bit, and 31 is the largest
// width the five-bit width field of a bounding box can hold.
constexpr double kFieldLimit = 1073741823.0;

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. NaN is sorted out first
// because clamp would let it through and its conversion to int is undefined.
int truncClamp(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -kFieldLimit, kFieldLimit)));
}

// Fills in a 16-bit field that was written as a placeholder, low byte first: 0x0102 is stored as
// 02 01.
void patch16(flaDump& dump, int position, uint32_t value)
{
    const char bytes[2] = {char(value & 0xFF), char((value >> 8) & 0xFF)};
    dump.FixData(position, bytes, 16, 16, false);
}

void patch32(flaDump& dump, int position, uint32_t value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char(value >> 24)};
    dump.FixData(position, bytes, 32, 32, false);
}

// The highest fill index the shape records at the reader's position use
// (stops at the end record, at new style arrays and at the end of the data).
int highestFillIndex(const flaRead& source, int fillBits, int lineBits)
{
    const uint32_t at = source.GetPosition();
    if (at >= source.GetLength())
        return 0;
    // The scan runs on a second reader over the remaining bytes, so the caller's reader stays at
    // the first record and can parse the same data afterwards.
    flaRead reader(flaRead::RawTag{}, source.GetData() + at, source.GetLength() - at, source.GetScale(),
                   source.GetVersion());
    int highest = 0;
    try {
        for (;;) {
            if (reader.GetBits(1) == 0) {
                const uint32_t flags = reader.GetBits(5);
                if (flags == 0)
                    break;
                // The fields of a style change follow in a fixed order: move, first fill, second
                // fill, line, new styles. Each one present must be consumed, even when its value
                // is of no interest, or the following bits would be misread.
                if (flags & 0x01) {
                    const int n = int(reader.GetBits(5));
                    reader.GetBits(n);
                    reader.GetBits(n);
                }
                if (flags & 0x02)
                    highest = std::max(highest, int(reader.GetBits(fillBits)));
                if (flags & 0x04)
                    highest = std::max(highest, int(reader.GetBits(fillBits)));
                if (flags & 0x08)
                    reader.GetBits(lineBits);
                // New style arrays would bring new index widths, so fillBits and lineBits no
                // longer hold after this point.
                if (flags & 0x10)
                    break;
                continue;
            }
            const bool straight = reader.GetBits(1) != 0;
            // The edge width is stored less two: a stored 3 means deltas of 5 bits. A curve has
            // four of them, a general line two, and a horizontal or vertical line one direction
            // bit and a single delta.
            const int n = int(reader.GetBits(4)) + 2;
            if (!straight) {
                for (int i = 0; i < 4; ++i)
                    reader.GetBits(n);
            } else if (reader.GetBits(1)) {
                reader.GetBits(n);
                reader.GetBits(n);
            } else {
                reader.GetBits(1);
                reader.GetBits(n);
            }
        }
    } catch (const flaRead::formatError&) {
    }
    // A read that fails part way only ends the scan; the highest index found up to there still
    // counts.
    return highest;
}

// Prefers the movie the dump belongs to and falls back on the root of the current one. The result
// can be null, which the text export treats like a missing font.
const flaMovie* movieOf(const flaDump& dump)
{
    if (dump.GetMovie())
        return dump.GetMovie();
    return flaMovie::pCurrentMovie ? flaMovie::pCurrentMovie->GetRootMovie() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- fontInfo

bool fontInfo::operator<(const fontInfo& o) const
{
    // Orders by name, then regular before bold, then upright before italic. Infos equal in all
    // three compare false both ways, as the key of an ordered container requires.
    if (name != o.name)
        return name < o.name;
    if (bold != o.bold)
        return !bold;
    if (italic != o.italic)
        return !italic;
    return false;
}

// ---------------------------------------------------------------- glyphs

void flaGlyphGeometry::DumpCharacterInFile(flaDump& dump) const
{
    // The first sub-geometry sets the index widths for the whole glyph. With no sub-geometry both
    // stay 1, and the glyph comes out as the two bytes 0x11 0x00: the widths, then the end record
    // with its padding.
    int fillBits = 1, lineBits = 1;
    if (!m_subGeometries.empty()) {
        fillBits = flaDump::GetBitNumber(int(m_subGeometries[0]->GetFills().size()));
        lineBits = flaDump::GetBitNumber(int(m_subGeometries[0]->GetLines().size()));
    }
    dump.UnsignedBits(uint32_t(fillBits), 4);
    dump.UnsignedBits(uint32_t(lineBits), 4);
    for (size_t i = 0; i < m_subGeometries.size(); ++i) {
        if (i == 0)
            m_subGeometries[0]->DumpStrokeList(dump, fillBits, lineBits);
        else
            m_subGeometries[i]->Dump(dump, fillBits, lineBits);
    }
    // A zero type bit and five zero flags form the end record. The padding lets the next glyph
    // start on a whole byte, which the font's byte offsets rely on.
    dump.UnsignedBits(0, 6);
    dump.PadLastByte();
}

// Decodes one glyph shape at the reader's position and leaves the reader behind it. Earlier
// content is dropped first; on damage the partial shape is dropped too and false returned, so a
// glyph is either whole or empty.
bool flaGlyphGeometry::buildBloated(flaRead& reader)
{
    DestroyBloated();
    m_bounds = flaBoundingBox();
    try {
        flaSubGeometry* sub = AddChildGeometry();
        // The high nibble is the fill index width and the low nibble the line index width: 0x21
        // means 2 bits and 1 bit.
        const unsigned char bits = reader.GetByte();
        const int fillBits = bits >> 4, lineBits = bits & 0x0F;
        // One black fill per index the records use, not one per value the
        // index field could hold.
        const int fills = highestFillIndex(reader, fillBits, lineBits);
        for (int i = 0; i < fills; ++i) {
            flaColor* c = sub->append(sub->m_fills, sub->m_fillBase, false);
            c->kind = flaColor::Solid;
            c->colour = flaRGBA{};
        }
        // Glyph shapes carry no style arrays, so the parser gets the styles made above and the
        // widths from the byte already read, and goes straight to the records.
        flaGeometryCurrentParserVariable state(this, reader.GetScale(), sub);
        state.fillBits = fillBits;
        state.lineBits = lineBits;
        ParseShapeRecords(false, reader, state);
    } catch (const flaRead::formatError&) {
        DestroyBloated();
        m_bounds = flaBoundingBox();
        return false;
    }
    TakeBounds();
    m_decoded = true;
    return true;
}

// Appends to what is already there, which lets a text gather all its glyphs in one geometry.
// Points are transformed before UpdateBBox, so the bounds cover the placed glyph and not the
// original; a null matrix leaves the points as they are.
void flaGlyphGeometry::copyStrokeData(const flaGeometry& source, const flaMatrix* matrix, const flaRGBA* colour)
{
    for (const flaSubGeometry* from : source.GetSubGeometries()) {
        flaSubGeometry* sub = AddChildGeometry();
        sub->copyStrokeData(*from);
        sub->resetColor(colour);
        for (const flaSubGeometry::StrokeStyle& s : sub->GetStrokes()) {
            if (matrix)
                flaTransformPoints(s.stroke, *matrix);
            UpdateBBox(s.stroke);
        }
    }
    m_decoded = true;
}

// ---------------------------------------------------------------- fonts

void flaFont::addCode(unsigned short code, flaGlyphGeometry* glyph, float advance)
{
    // Codes, glyphs and advances are parallel lists: the position shared by the three is the glyph
    // index that text records refer to. A null glyph therefore still takes its slot and is only
    // kept out of m_owned.
    m_codes.push_back(code);
    m_glyphs.push_back(glyph);
    m_advances.push_back(advance);
    if (glyph)
        m_owned->emplace_back(glyph);
}

// Adds a glyph without a code. The import appends the codes afterwards in the same order, so the
// code at position i belongs to glyph i.
void flaFont::appendGlyph(flaGlyphGeometry* glyph)
{
    m_glyphs.push_back(glyph);
    if (glyph)
        m_owned->emplace_back(glyph);
}

void flaFont::takeReader(flaRead* reader)
{
    m_reader.reset(reader);
}

// A linear search in which the first of several equal codes wins; -1 when the font lacks the code.
int flaFont::getIndex(unsigned short code) const
{
    const auto found = std::find(m_codes.begin(), m_codes.end(), code);
    return found == m_codes.end() ? -1 : int(found - m_codes.begin());
}

flaGlyphGeometry* flaFont::getGlyph(unsigned short code) const
{
    const int i = getIndex(code);
    return i < 0 || size_t(i) >= m_glyphs.size() ? nullptr : m_glyphs[size_t(i)];
}

// Stored advances are for size 1: 0.5 at size 24 gives 12. When the code or its advance is
// missing, out is left untouched and the caller must not use it.
bool flaFont::getAdvance(unsigned short code, float& out, float size) const
{
    const int i = getIndex(code);
    if (i < 0 || size_t(i) >= m_advances.size())
        return false;
    out = m_advances[size_t(i)] * size;
    return true;
}

float flaFont::getLargestAdvance(float size) const
{
    // max_element on an empty list would return the end, which must not be dereferenced.
    if (m_advances.empty())
        return 0;
    return size * *std::max_element(m_advances.begin(), m_advances.end());
}

void flaFont::DumpCharacterInFile(flaDump& dump) const
{
    // The glyph count field has 16 bits, so glyphs beyond 65535 are not written.
    const size_t count = std::min<size_t>(m_glyphs.size(), 65535);
    // Measure the glyph data first: past 64 KB the offsets must be 32-bit.
    std::vector<uint32_t> sizes(count, 0);
    uint64_t glyphBytes = 0;
    for (size_t i = 0; i < count; ++i) {
        flaDump scratch(dump.GetScale(), nullptr);
        if (m_glyphs[i])
            m_glyphs[i]->DumpCharacterInFile(scratch);
        else
            flaGlyphGeometry().DumpCharacterInFile(scratch);
        sizes[i] = uint32_t(scratch.GetBuffer().size());
        glyphBytes += sizes[i];
    }
    // The offset table has one entry more than there are glyphs, the last one pointing at the
    // codes. Three glyphs of 100 bytes make 2 * 4 + 300 = 308, so 16-bit offsets do. This must be
    // settled before writing, as the flag and the entry size come ahead of the glyphs.
    const bool wide = 2 * (count + 1) + glyphBytes > 65535;

    const int p = dump.GetCurrentPosition();
    // 0x0C3F is tag code 48 shifted left by 6, with the low six bits set to announce a 32-bit
    // length.
    dump.DataU16(static_cast<unsigned short>(0x0C3F));
    dump.DataU32(uint32_t(0));
    dump.DataU16(static_cast<unsigned short>(m_id));
    dump.Bit(false); // layout
    dump.Bit(false); // Shift-JIS
    dump.Bit(false); // small text
    dump.Bit(false); // ANSI
    dump.Bit(wide);
    dump.Bit(true); // wide codes
    dump.Bit(m_info.italic);
    dump.Bit(m_info.bold);
    dump.DataU8(0); // language
    // The length goes into one byte, so longer names are cut at 255 characters, and each character
    // keeps only its low byte: 0x0141 becomes 0x41.
    const size_t nameLength = std::min<size_t>(m_info.name.size(), 255);
    dump.DataU8(static_cast<unsigned char>(nameLength));
    for (size_t i = 0; i < nameLength; ++i)
        dump.DataU8(static_cast<unsigned char>(m_info.name[i] & 0xFF));
    dump.DataU16(static_cast<unsigned short>(count));
    const int t = dump.GetCurrentPosition();
    const int entry = wide ? 4 : 2;
    for (size_t i = 0; i <= count; ++i) {
        if (wide)
            dump.DataU32(uint32_t(0));
        else
            dump.DataU16(static_cast<unsigned short>(0));
    }
    // Offsets count from the first byte of the table itself. With three glyphs and 2-byte entries,
    // slot 0 receives 8, the size of the table.
    auto patchOffset = [&](size_t slot) {
        const uint32_t offset = uint32_t(dump.GetCurrentPosition() - t);
        if (wide)
            patch32(dump, t + int(slot) * entry, offset);
        else
            patch16(dump, t + int(slot) * entry, offset);
    };
    for (size_t i = 0; i < count; ++i) {
        patchOffset(i);
        if (m_glyphs[i])
            m_glyphs[i]->DumpCharacterInFile(dump);
        else
            flaGlyphGeometry().DumpCharacterInFile(dump);
    }
    // The extra last slot points just past the glyphs, where the code table begins.
    patchOffset(count);
    // The code table needs one entry for each glyph written; a glyph without a code gets 0.
    for (size_t i = 0; i < count; ++i)
        dump.DataU16(i < m_codes.size() ? m_codes[i] : static_cast<unsigned short>(0));
    // The length field sits 2 bytes into the tag, and the 6 header bytes are not part of the
    // length.
    patch32(dump, p + 2, uint32_t(dump.GetCurrentPosition() - p - 6));
}

// ---------------------------------------------------------------- text

flaTextGeometry::flaTextGeometry(int characterId) : flaCharacterBase(characterId)
{
}

// Only stores the rest of the tag, because the fonts it refers to may not be decoded yet.
// BuildBloated does the decoding; the destructor frees the stored reader.
flaTextGeometry::flaTextGeometry(int characterId, flaRead& reader) : flaCharacterBase(characterId)
{
    std::vector<unsigned char> rest(reader.RestOfTagLength());
    reader.ReadRestOfTagData(rest.data());
    m_pending = new flaRead(flaRead::RawTag{}, rest.data(), uint32_t(rest.size()), reader.GetScale(),
                            reader.GetVersion());
}

flaTextGeometry::~flaTextGeometry()
{
    delete m_pending;
}

// The matrix is only remembered here. BuildBloated applies it once the outlines are complete, so
// it has to be set before that call; a later matrix replaces the earlier one.
void flaTextGeometry::SetTransformation(const flaMatrix& matrix)
{
    m_transformation = matrix;
    m_hasTransformation = true;
}

// Size 0 is ignored and the previous size stays in force.
void flaTextGeometry::setFontSize(unsigned size)
{
    if (size != 0)
        m_fontSize = size;
}

void flaTextGeometry::setColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    m_color = flaRGBA{r, g, b, a};
}

// Grows the bounds to take in the point. A box whose MinX exceeds its MaxX counts as empty when
// the text is written.
void flaTextGeometry::UpdateBBox(float x, float y)
{
    m_bounds.SetBounds(std::min(m_bounds.MinX(), double(x)), std::max(m_bounds.MaxX(), double(x)),
                       std::min(m_bounds.MinY(), double(y)), std::max(m_bounds.MaxY(), double(y)));
}

void flaTextGeometry::setRecordOffset(const flaPoint& offset, const flaPoint& second)
{
    m_recordOffset = offset;
    m_secondOffset = second;
}

// Slots skipped over are filled with 0. The value at index i changes the advance of the character
// before it, so setting index 3 moves the fourth character relative to the third.
void flaTextGeometry::setKerning(unsigned index, int value)
{
    if (index >= m_kerning.size())
        m_kerning.resize(size_t(index) + 1, 0);
    m_kerning[index] = value;
}

namespace {

struct Entry {
    int index;
    int advance;
};

// Advances are scaled by this: a frame 1000 wide gives 2, one 250 wide gives 0.5. The measuring of
// the bit width and the writing of the records must use the same ratio, or advances could outgrow
// their field.
float widthRatio(const flaMovie& movie)
{
    int width = 0, height = 0;
    movie.GetFrameSize(width, height);
    return float(width) / 500.0f;
}

// The entries written for the text: characters without an advance in the
// font are left out.
std::vector<Entry> textEntries(const UT_String& text, const std::vector<int>& kerning, const flaFont& font,
                               unsigned size, float ratio)
{
    std::vector<Entry> out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The kerning of the next character is added to this one's advance; the last character has
        // none.
        const int k = i + 1 < kerning.size() ? kerning[i + 1] : 0;
        float advance = 0;
        if (!font.getAdvance(text[i], advance, float(size)))
            continue;
        // An advance of 12 with kerning -2 and ratio 2 gives 20. A negative sum becomes 0, so the
        // pen does not move backwards.
        const double a = std::max((double(advance) + double(k)) * double(ratio), 0.0);
        out.push_back({font.getIndex(text[i]), truncClamp(a)});
    }
    return out;
}

} // namespace

void flaTextGeometry::DumpCharacterInFile(flaDump& dump) const
{
    const flaMovie* movie = movieOf(dump);
    // SWF measures in twips, 20 to a pixel.
    const double s = double(dump.GetScale()) * 20.0;
    const int p = dump.GetCurrentPosition();
    dump.DataU16(static_cast<unsigned short>(0x02FF));
    dump.DataU32(uint32_t(0));
    dump.DataU16(static_cast<unsigned short>(m_id));

    // The box is written as xmin, xmax, ymin, ymax. Its vertical range is moved to start at 0,
    // leaving only the height, and an empty text gets four zeros.
    const bool empty = m_bounds.MinX() > m_bounds.MaxX();
    const int box[4] = {empty ? 0 : truncClamp(s * m_bounds.MinX()), empty ? 0 : truncClamp(s * m_bounds.MaxX()), 0,
                        empty ? 0 : truncClamp(s * (m_bounds.MaxY() - m_bounds.MinY()))};
    // One width serves all four values: the widest magnitude plus a sign bit. For 0, 400, 0, 200
    // the 400 needs 9 bits, so the fields have 10.
    int bits = 0;
    for (int v : box)
        bits = std::max(bits, flaDump::GetBitNumber(std::abs(v)));
    ++bits;
    dump.UnsignedBits(uint32_t(bits), 5);
    for (int v : box)
        dump.SignedBits(v, bits);
    dump.PadLastByte();
    flaMatrix().DumpInFile(dump);
    dump.PadLastByte();

    const flaFont* font = movie ? movie->getFont(m_fontId) : nullptr;
    if (font == nullptr) {
        // No font to place glyphs of: an empty text.
        dump.DataU8(1);
        dump.DataU8(1);
    } else {
        // The bound on the glyph count is the same as in the font tag, so the width matches the
        // indices that tag can hold.
        const int glyphBits = flaDump::GetBitNumber(int(std::min<size_t>(font->getGlyphs().size(), 65535)));
        const float ratio = widthRatio(*movie);
        int kern = 0;
        for (int k : m_kerning)
            kern = std::max(kern, std::abs(k));
        // An upper bound for one advance: the widest glyph plus the largest kerning magnitude. It
        // is limited before the cast because a double out of range has no defined conversion to
        // unsigned.
        const double largest = double(font->getLargestAdvance(float(m_fontSize))) + double(kern);
        const unsigned a = largest > 0 ? unsigned(std::min(largest, kFieldLimit)) : 0u;
        int advanceBits = 1 + flaDump::GetBitNumber(truncClamp(double(a) * double(ratio)));
        // Truncating before the ratio can undercount by one: every written
        // advance must fit its signed field.
        for (const Entry& e : textEntries(m_text, m_kerning, *font, m_fontSize, ratio))
            advanceBits = std::max(advanceBits, 1 + flaDump::GetBitNumber(e.advance));
        dump.DataU8(static_cast<unsigned char>(glyphBits));
        dump.DataU8(static_cast<unsigned char>(advanceBits));
        DumpTextRecordInFile(dump, *movie, glyphBits, advanceBits, false);
    }
    // A zero byte where a record would start ends the list; readTextRecords stops at its first
    // bit.
    dump.DataU8(0);
    patch32(dump, p + 2, uint32_t(dump.GetCurrentPosition() - p - 6));
}

// Writes the text as one or more records, the first carrying font, colour, position and height,
// the later ones only a position. The bit widths must be the ones already written to the tag.
// Without the font nothing is written.
void flaTextGeometry::DumpTextRecordInFile(flaDump& dump, const flaMovie& movie, int glyphBits, int advanceBits,
                                           bool withAlpha) const
{
    const flaFont* font = movie.getFont(m_fontId);
    if (font == nullptr)
        return;
    const double s = double(dump.GetScale()) * 20.0;
    const bool empty = m_bounds.MinX() > m_bounds.MaxX();
    const int x = truncClamp(s * double(m_recordOffset.x));
    // The lower edge of the bounds is added to the vertical offset; an empty text uses the offset
    // alone.
    const int y = truncClamp(s * (double(m_recordOffset.y) + (empty ? 0.0 : m_bounds.MaxY())));
    // The first record places the text by its offset alone: one that does
    // not fit its signed 16-bit field would put the text elsewhere.
    for (const int offset : {x, y})
        if (offset < std::numeric_limits<int16_t>::min() || offset > std::numeric_limits<int16_t>::max())
            throw flaFormatLimit(flaFormatLimit::kTextOffset, offset, std::numeric_limits<int16_t>::max());
    const std::vector<Entry> entries = textEntries(m_text, m_kerning, *font, m_fontSize, widthRatio(movie));
    // Size 24 gives 24 * 0.5785 * 20 = 277.68, written as 277. The clamp keeps the cast to 16 bits
    // in range.
    const uint16_t height = static_cast<uint16_t>(
        std::clamp(std::trunc(float(m_fontSize) * 0.5785f * 20.0f), 0.0f, 65535.0f));

    // The pen is kept in 64 bits because the advances of a long text can add up far beyond the
    // 16-bit offset field.
    int64_t penX = x;
    size_t next = 0;
    bool first = true;
    // The body runs at least once, so a text without entries still gets a record with its font and
    // colour and a glyph count of 0.
    do {
        const size_t n = std::min<size_t>(entries.size() - next, kMaxEntriesPerRecord);
        bool hasX = x != 0, hasY = y != 0;
        int16_t writeX = static_cast<int16_t>(x), writeY = static_cast<int16_t>(y);
        if (!first) {
            // A later record starts where the one before it ended; past the
            // 16-bit field the pen simply continues there.
            hasX = penX >= std::numeric_limits<int16_t>::min() && penX <= std::numeric_limits<int16_t>::max();
            hasY = true;
            writeX = static_cast<int16_t>(hasX ? penX : 0);
        }
        // The flag byte is a type bit of 1, three reserved zeros, then font, colour, y and x. The
        // flags name y before x, but the values below follow with x first.
        dump.Bit(true);
        dump.UnsignedBits(0, 3);
        dump.Bit(first);
        dump.Bit(first);
        dump.Bit(hasY);
        dump.Bit(hasX);
        if (first) {
            dump.DataU16(static_cast<unsigned short>(m_fontId));
            dump.DataU8(m_color.red);
            dump.DataU8(m_color.green);
            dump.DataU8(m_color.blue);
            if (withAlpha)
                dump.DataU8(m_color.alpha);
        }
        if (hasX)
            dump.DataU16(static_cast<unsigned short>(writeX));
        if (hasY)
            dump.DataU16(static_cast<unsigned short>(writeY));
        // The height belongs to the font flag although it comes after the offsets.
        if (first)
            dump.DataU16(height);
        dump.DataU8(static_cast<unsigned char>(n));
        for (size_t i = next; i < next + n; ++i) {
            dump.UnsignedBits(uint32_t(entries[i].index), glyphBits);
            dump.SignedBits(entries[i].advance, advanceBits);
            penX += entries[i].advance;
        }
        dump.PadLastByte();
        next += n;
        first = false;
    } while (next < entries.size());
}

// Reads one record and returns false at the end marker. The record is reset first, so flags and
// glyphs of the one before do not leak into it; carrying font, colour and pen onwards is the
// caller's task.
bool flaTextGeometry::readTextRecords(flaRead& reader, TextRecord_& record, int glyphBits, int advanceBits)
{
    record = TextRecord_{};
    // Glyph entries can end in the middle of a byte, while each record begins on a whole one.
    reader.AlignToByte();
    if (reader.GetBits(1) == 0) {
        reader.GetBits(7);
        return false;
    }
    reader.GetBits(3);
    if (reader.GetBits(1))
        record.flags |= TextRecord_::HasFont;
    if (reader.GetBits(1))
        record.flags |= TextRecord_::HasColor;
    if (reader.GetBits(1))
        record.flags |= TextRecord_::HasYOffset;
    if (reader.GetBits(1))
        record.flags |= TextRecord_::HasXOffset;
    if (record.flags & TextRecord_::HasFont)
        record.fontId = reader.GetWord();
    if (record.flags & TextRecord_::HasColor) {
        // The colour has red in its low byte and no alpha of its own, so it is taken as opaque.
        const uint32_t c = reader.GetColor(false);
        record.color = flaRGBA{static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                               static_cast<unsigned char>((c >> 16) & 0xFF), 255};
    }
    if (record.flags & TextRecord_::HasXOffset)
        record.xOffset = reader.GetSWord();
    if (record.flags & TextRecord_::HasYOffset)
        record.yOffset = reader.GetSWord();
    if (record.flags & TextRecord_::HasFont)
        record.height = reader.GetWord();
    const int count = reader.GetByte();
    for (int i = 0; i < count; ++i) {
        TextRecord_::GlyphEntry_ e;
        e.index = int(reader.GetBits(glyphBits));
        e.advance = reader.GetSBits(advanceBits);
        record.glyphs.push_back(e);
    }
    return true;
}

// Rebuilds the records and outlines from the stored tag. The fonts must be decoded first: a record
// whose font getBloatedFont cannot find contributes no outlines. False means no stored tag,
// damaged data or too many points.
bool flaTextGeometry::BuildBloated(const flaMovie& movie)
{
    m_outlines.DestroyBloated();
    m_records.clear();
    if (m_pending == nullptr)
        return false;
    flaRead& reader = *m_pending;
    // The stored reader is kept after decoding, so a repeated call has to start from its beginning
    // again.
    reader.Rewind();
    try {
        SRECT rect;
        reader.GetRect(&rect);
        flaMatrix textMatrix;
        textMatrix.ReadFromFile(reader);
        const int glyphBits = reader.GetByte();
        const int advanceBits = reader.GetByte();
        // The widths come from the data and a byte can say up to 255, while the bit reads return
        // at most 32 bits.
        if (glyphBits > 32 || advanceBits > 32)
            return false;
        TextRecord_ record;
        while (readTextRecords(reader, record, glyphBits, advanceBits))
            m_records.push_back(record);

        const float k = reader.GetScale();
        // Every entry copies a whole glyph: a short tag could otherwise
        // expand a large glyph without bound.
        size_t points = 0;
        // Font, height and colour hold from one record to the next until a record sets them anew,
        // so they live outside the loop.
        int fontId = -1, height = -1;
        flaRGBA colour;
        float penX = 0, penY = 0;
        for (const TextRecord_& r : m_records) {
            if (r.flags & TextRecord_::HasFont) {
                fontId = r.fontId;
                height = r.height;
            }
            if (r.flags & TextRecord_::HasColor)
                colour = r.color;
            // Like players: a record without an offset goes on where the
            // record before it left the pen (the first from the origin).
            if (r.flags & TextRecord_::HasXOffset)
                penX = float(r.xOffset) * k;
            if (r.flags & TextRecord_::HasYOffset)
                penY = float(r.yOffset) * k;
            // Glyphs are drawn on a square of 1024 units: a height of 512 scales them by 0.5. The
            // translation is the pen position.
            flaMatrix glyphMatrix(float(height) / 1024.0f, 0, 0, float(height) / 1024.0f, penX, penY);
            const flaFont* font = movie.getBloatedFont(fontId);
            if (font == nullptr)
                continue;
            for (const TextRecord_::GlyphEntry_& e : r.glyphs) {
                if (e.index >= 0 && size_t(e.index) < font->getGlyphs().size() && font->getGlyphs()[size_t(e.index)]) {
                    const flaGlyphGeometry& glyph = *font->getGlyphs()[size_t(e.index)];
                    // Counted before copying, with one extra per stroke so that even strokes
                    // without points use up the allowance.
                    for (const flaSubGeometry* sub : glyph.GetSubGeometries())
                        for (const auto& stroke : sub->GetStrokes())
                            points += stroke.stroke.size() + 1;
                    if (points > kMaxOutlinePoints) {
                        qCWarning(lcSwf, "SWF text expands to more glyph outlines than the reader keeps");
                        m_outlines.DestroyBloated();
                        return false;
                    }
                    flaMatrix m;
                    m.Multiply(glyphMatrix, textMatrix);
                    m_outlines.copyStrokeData(glyph, &m, &colour);
                }
                // The pen moves on even when the index had no glyph, so the characters after a gap
                // keep their places.
                glyphMatrix.tx += float(e.advance) * k;
            }
            penX = glyphMatrix.tx;
        }
    } catch (const flaRead::formatError&) {
        return false;
    }
    if (m_hasTransformation)
        m_outlines.Transform(m_transformation);
    return true;
}

// ---------------------------------------------------------------- import

ImportFont::~ImportFont()
{
    delete m_reader;
}

// Only the id is read now, which is enough to match font infos to fonts; the rest is kept for
// buildBloated. Reading again frees the earlier data.
bool ImportFont::ReadFromFile(flaRead& reader)
{
    m_id = reader.GetWord();
    std::vector<unsigned char> rest(reader.RestOfTagLength());
    reader.ReadRestOfTagData(rest.data());
    delete m_reader;
    m_reader = new flaRead(flaRead::RawTag{}, rest.data(), uint32_t(rest.size()), reader.GetScale(),
                           reader.GetVersion());
    return true;
}

namespace {

// Decodes count glyphs in turn; a damaged glyph ends the font there.
void readGlyphs(flaRead& reader, flaFont& font, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* glyph = new flaGlyphGeometry;
        // The offset table is skipped on import, so a glyph is found only where the one before it
        // ended. After a damaged glyph the start of the next is unknown.
        if (!glyph->buildBloated(reader)) {
            delete glyph;
            return;
        }
        font.appendGlyph(glyph);
    }
}

} // namespace

flaFont* ImportDefineFont::buildBloated()
{
    if (m_reader == nullptr)
        return nullptr;
    auto* font = new flaFont(m_id, fontInfo());
    // The font takes over the reader and the record gives it up, so it is not freed twice and a
    // second call returns null.
    flaRead* reader = m_reader;
    m_reader = nullptr;
    font->takeReader(reader);
    reader->Rewind();
    try {
        // The first offset equals the size of the table, at 2 bytes per glyph: a value of 6 means
        // three glyphs. The loop starts at 1 because that first entry has already been read.
        const int count = reader->GetWord() / 2;
        for (int i = 1; i < count; ++i)
            reader->GetWord();
        readGlyphs(*reader, *font, count);
    } catch (const flaRead::formatError&) {
    }
    // Damage does not discard the font; it is returned with the glyphs decoded up to there.
    return font;
}

flaFont* ImportDefineFont2::buildBloated()
{
    if (m_reader == nullptr)
        return nullptr;
    auto* font = new flaFont(m_id, fontInfo());
    flaRead* reader = m_reader;
    m_reader = nullptr;
    font->takeReader(reader);
    reader->Rewind();
    try {
        reader->GetBits(4); // layout, Shift-JIS, small text, ANSI
        const bool wideOffsets = reader->GetBits(1) != 0;
        const bool wideCodes = reader->GetBits(1) != 0;
        font->getInfo().italic = reader->GetBits(1) != 0;
        font->getInfo().bold = reader->GetBits(1) != 0;
        reader->GetByte(); // language
        const int nameLength = reader->GetByte();
        for (int i = 0; i < nameLength; ++i)
            font->getInfo().name.push_back(reader->GetByte());
        const int count = reader->GetWord();
        // One entry more than there are glyphs: the last is the offset of the code table.
        for (int i = 0; i <= count; ++i) {
            if (wideOffsets)
                reader->GetDWord();
            else
                reader->GetWord();
        }
        readGlyphs(*reader, *font, count);
        // The reader stands at the code table only when all glyphs were decoded. After an early
        // end it would take shape data for codes.
        if (int(font->getGlyphs().size()) == count)
            for (int i = 0; i < count; ++i)
                font->appendCode(wideCodes ? reader->GetWord() : reader->GetByte());
    } catch (const flaRead::formatError&) {
    }
    return font;
}

// Adds name, style and character codes to a font decoded earlier. The font's glyphs must already
// be in place, since their number decides how many codes are read.
bool ImportDefineFontInfo::buildBloated(flaFont& font)
{
    if (m_reader == nullptr)
        return false;
    flaRead& reader = *m_reader;
    reader.Rewind();
    try {
        const int nameLength = reader.GetByte();
        for (int i = 0; i < nameLength; ++i)
            font.getInfo().name.push_back(reader.GetByte());
        reader.GetBits(5); // reserved, small text, Shift-JIS, ANSI
        font.getInfo().italic = reader.GetBits(1) != 0;
        font.getInfo().bold = reader.GetBits(1) != 0;
        const bool wideCodes = reader.GetBits(1) != 0;
        // ImportDefineFontInfo2 consumes its language byte here; left unread, that byte would
        // shift all the codes after it.
        bloatLanguage(reader);
        const size_t glyphs = font.getGlyphs().size();
        for (size_t i = 0; i < glyphs; ++i)
            font.appendCode(wideCodes ? reader.GetWord() : reader.GetByte());
    } catch (const flaRead::formatError&) {
        return false;
    }
    return true;
}

void ImportDefineFontInfo2::bloatLanguage(flaRead& reader)
{
    reader.GetByte();
}

// ---------------------------------------------------------------- the movie's fonts

flaFont* flaMovie::getFont(const fontInfo& info)
{
    // The table is the root movie's, so a sprite asking for the same font gets the same object and
    // id. A font not yet known is created on first request.
    flaFontTable& table = *m_root->m_fontTable;
    auto found = table.fonts.find(info);
    if (found == table.fonts.end())
        found = table.fonts.emplace(info, std::make_unique<flaFont>(m_root->GetNewCharacterId(), info)).first;
    return found->second.get();
}

const flaFont* flaMovie::getFont(int id) const
{
    // The table is keyed by font info, so an id needs a walk through it. These are the fonts made
    // for export; getBloatedFont looks among the decoded ones.
    for (const auto& [info, font] : m_root->m_fontTable->fonts)
        if (font->getId() == id)
            return font.get();
    return nullptr;
}

const flaFont* flaMovie::getBloatedFont(int id) const
{
    for (const auto& font : m_root->m_fontTable->decoded)
        if (font->getId() == id)
            return font.get();
    return nullptr;
}

void flaMovie::AddImportFont(ImportFont* font, int tagCode)
{
    // Ownership is taken before the code is looked at, so a record with an unknown code is freed
    // on return.
    std::unique_ptr<ImportFont> owned(font);
    flaFontTable& table = *m_root->m_fontTable;
    // The code must match the record's class: buildBloatedFonts casts the entries of each list to
    // the type that the list stands for.
    switch (tagCode) {
    case 10:
        table.defineFont.push_back(std::move(owned));
        break;
    case 48:
        table.defineFont2.push_back(std::move(owned));
        break;
    case 13:
        table.defineFontInfo.push_back(std::move(owned));
        break;
    case 62:
        table.defineFontInfo2.push_back(std::move(owned));
        break;
    default:
        qCWarning(lcSwf, "Invalid SWF font tag code");
        break;
    }
}

// Decodes the font definitions first and applies the font infos afterwards, so an info finds its
// font whichever tag came first in the movie. With several fonts of one id, the first gets the
// info.
void flaMovie::buildBloatedFonts()
{
    flaFontTable& table = *m_root->m_fontTable;
    for (auto& record : table.defineFont)
        if (flaFont* font = static_cast<ImportDefineFont*>(record.get())->buildBloated())
            table.decoded.emplace_back(font);
    for (auto& record : table.defineFont2)
        if (flaFont* font = static_cast<ImportDefineFont2*>(record.get())->buildBloated())
            table.decoded.emplace_back(font);
    auto apply = [&](std::vector<std::unique_ptr<ImportFont>>& list, const char* name) {
        for (auto& record : list) {
            flaFont* match = nullptr;
            for (auto& font : table.decoded)
                if (font->getId() == record->getId()) {
                    match = font.get();
                    break;
                }
            if (match)
                static_cast<ImportDefineFontInfo*>(record.get())->buildBloated(*match);
            else
                qCWarning(lcSwf, "Cannot match %s (font id %d) to any previously defined font", name,
                          record->getId());
        }
        list.clear();
    };
    // The lists are emptied once used, so a further call handles only records added since.
    table.defineFont.clear();
    table.defineFont2.clear();
    apply(table.defineFontInfo, "DefineFontInfo");
    apply(table.defineFontInfo2, "DefineFontInfo2");
}

// Writes the fonts requested through getFont for export; decoded fonts from an import are not
// among them.
bool flaMovie::DumpAllFonts(flaDump& dump)
{
    for (const auto& [info, font] : m_root->m_fontTable->fonts)
        font->DumpCharacterInFile(dump);
    return true;
}

void flaMovie::ParseDefineText(flaRead& reader)
{
    // The id is taken first, because the constructor stores all that is left of the tag.
    const int id = reader.GetWord();
    AddNewCharacter(new flaTextGeometry(id, reader));
}

namespace {

// Ties the record class to its tag code. The record is released into AddImportFont, which owns it
// from then on; if reading throws before that, the unique_ptr frees it.
template <class Record>
void parseFontTag(flaMovie& movie, flaRead& reader, int code)
{
    auto record = std::make_unique<Record>();
    record->ReadFromFile(reader);
    movie.AddImportFont(record.release(), code);
}

} // namespace

void flaMovie::ParseDefineFont(flaRead& reader)
{
    parseFontTag<ImportDefineFont>(*this, reader, 10);
}

void flaMovie::ParseDefineFont2(flaRead& reader)
{
    parseFontTag<ImportDefineFont2>(*this, reader, 48);
}

void flaMovie::ParseDefineFontInfo(flaRead& reader)
{
    parseFontTag<ImportDefineFontInfo>(*this, reader, 13);
}

void flaMovie::ParseDefineFontInfo2(flaRead& reader)
{
    parseFontTag<ImportDefineFontInfo2>(*this, reader, 62);
}
