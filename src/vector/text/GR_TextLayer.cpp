/*
 * Keeps styled text as one byte stream of records: data records hold a count and 16-bit
 * characters, while marker records switch a format from that point on. A TextCursor walks the
 * records, gathers the format in m_state and edits the bytes in place. TextSelection adds an
 * anchor and a signed length to a cursor, and GR_TextLayer wraps both with block settings and a
 * cached drawing. The caret is held as byte offset plus record offset and also as a character
 * index, and these must move together. Caret edits begin with validate(), which re-seats a stale
 * caret.
 */
#include "vector/text/GR_TextLayer.h"

#include "core/store/CPersistentStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// Size in bytes of a record, tag included, indexed by tag: a plain switch takes 1, a 32-bit value
// 1 + 4 = 5, the 64-bit fill colour 1 + 8 = 9. For a data record the 5 covers just the tag and the
// count; its characters come on top.
const uint32_t GR_TextLayer::uiParamSize[15] = {5, 1, 1, 1, 1, 5, 1, 1, 1, 1, 1, 1, 5, 9, 5};

using Cursor = GR_TextLayer::TextCursor;
using State = GR_TextLayer::TextCursor::TextCursorState;

// ---- stream -------------------------------------------------------------------

GR_TextLayer::TextStream::TextStream(const TextStream& o) : bytes(o.bytes) { bytes.reserve(std::max<size_t>(bytes.size(), 16)); }

// Copying a vector need not keep spare capacity, so the 16-byte floor is set again here. It
// affects capacity, not content.
GR_TextLayer::TextStream& GR_TextLayer::TextStream::operator=(const TextStream& o)
{
    if (this != &o) {
        bytes = o.bytes;
        bytes.reserve(std::max<size_t>(bytes.size(), 16));
    }
    return *this;
}

// ---- format state ---------------------------------------------------------------

bool State::isState(uint8_t token, bool& is) const
{
    // The result in is tells whether the format already matches what the token would set: with
    // bold on, BOLD_ON gives true and BOLD_OFF gives false. Tokens that carry a value return false
    // and leave is untouched.
    switch (token) {
    case BOLD_ON: is = bold; return true;
    case BOLD_OFF: is = !bold; return true;
    case ITALIC_ON: is = italic; return true;
    case ITALIC_OFF: is = !italic; return true;
    case SUBSCRIPT_ON: is = subscript; return true;
    case SUBSCRIPT_OFF: is = !subscript; return true;
    case SUPERSCRIPT_ON: is = superscript; return true;
    case SUPERSCRIPT_OFF: is = !superscript; return true;
    case KERNING_ON: is = kerning; return true;
    case KERNING_OFF: is = !kerning; return true;
    default: return false;
    }
}

// The order of the entries is a contract: visitMarkersBetween indexes this vector by number, from
// 0 for bold to 8 for font. A new attribute needs the same index in both places.
std::vector<bool> State::getDiff(const TextCursorState& o) const
{
    return {bold != o.bold,           italic != o.italic, subscript != o.subscript,
            superscript != o.superscript, kerning != o.kerning, kerningAmount != o.kerningAmount,
            size != o.size,           fillColor != o.fillColor, font != o.font};
}

bool State::operator==(const TextCursorState& o) const
{
    const std::vector<bool> d = getDiff(o);
    return std::none_of(d.begin(), d.end(), [](bool b) { return b; });
}

// ---- cursor: construction ----------------------------------------------------------

Cursor::TextCursor(TextStream& stream) : m_stream(&stream)
{
    // The stream is pointed to, not copied, so it has to outlive the cursor. The caret starts at
    // byte 0 and the count comes from a walk over the bytes already there.
    reset(false);
    m_charCnt = assessCharCnt();
}

// m_stream is not rebound: a cursor assigned from one on another stream takes over the bytes and
// keeps working on its own stream. When both share a stream, just caret and format are copied.
// Code here that saves a cursor and assigns it back relies on this, so byte edits made in between
// stay.
Cursor& Cursor::operator=(const TextCursor& o)
{
    if (this == &o)
        return *this;
    if (m_stream != o.m_stream)
        m_stream->bytes = o.m_stream->bytes;
    m_pos = o.m_pos;
    m_state = o.m_state;
    m_charCnt = o.m_charCnt;
    m_charPos = o.m_charPos;
    m_recordOffset = o.m_recordOffset;
    m_valid = o.m_valid;
    return *this;
}

// ---- reading primitives ------------------------------------------------------------

uint32_t Cursor::bufferByteLeft(uint32_t pos) const { return pos >= size() ? 0 : size() - pos; }

namespace {
// Reads a little-endian value byte by byte, whatever the host's byte order. On success pos moves
// past the value; on failure v is 0 and pos stays.
template <class T>
bool readLE(const std::vector<uint8_t>& bytes, uint32_t& pos, T& v)
{
    v = 0;
    // The first test has to come first: with pos beyond the end, the unsigned subtraction would
    // wrap to a huge number and the second test would pass.
    if (pos > bytes.size() || bytes.size() - pos < sizeof(T))
        return false;
    uint64_t u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        u |= uint64_t(bytes[pos + i]) << (8 * i);
    v = static_cast<T>(u);
    pos += sizeof(T);
    return true;
}

template <class T>
void leBytes(T v, uint8_t* out)
{
    // Widening a negative value extends its sign, but just the low sizeof(T) bytes are written, so
    // -2 as a 32-bit value gives FE FF FF FF.
    const uint64_t u = static_cast<uint64_t>(v);
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(u >> (8 * i));
}
} // namespace

bool Cursor::readUShort(uint32_t& pos, uint16_t& v) const { return readLE(m_stream->bytes, pos, v); }
bool Cursor::readUInt(uint32_t& pos, uint32_t& v) const { return readLE(m_stream->bytes, pos, v); }
bool Cursor::readInt(uint32_t& pos, int32_t& v) const { return readLE(m_stream->bytes, pos, v); }
bool Cursor::readInt64(uint32_t& pos, long long& v) const { return readLE(m_stream->bytes, pos, v); }

bool Cursor::skipBytes(uint32_t n)
{
    // Moves the byte offset alone; character position, record offset and format are not adjusted.
    if (bufferByteLeft(m_pos) < n)
        return false;
    m_pos += n;
    return true;
}

// ---- record walking -----------------------------------------------------------------

uint32_t Cursor::getCharCntInCurrentRecord() const
{
    // 0xFFFFFFFF stands for "not on a data record, or its header is cut off", so callers test for
    // it before using the count. Whether the characters are really there is a separate question,
    // answered by recordFits.
    if (!atDataRecord() || bufferByteLeft(m_pos) < 5)
        return 0xFFFFFFFFu;
    uint32_t p = m_pos + 1;
    uint32_t n = 0;
    readUInt(p, n);
    return n;
}

// Computed in 64 bits because the count comes from the stream: n = 0x80000000 doubled would wrap
// to 0 in 32 bits and seem to fit. Once this has passed, 5 + n * iCharSize can be used in 32 bits.
bool Cursor::recordFits(uint32_t n) const
{
    return uint64_t(bufferByteLeft(m_pos)) >= uint64_t(n) * iCharSize + 5;
}

bool Cursor::skipDataRecord()
{
    const uint32_t n = getCharCntInCurrentRecord();
    if (n == 0xFFFFFFFFu || !recordFits(n))
        return false;
    // Counts just the characters still ahead of the caret: with 6 in the record and the caret
    // after 2, the position grows by 4.
    m_charPos += n - std::min(m_recordOffset, n);
    m_recordOffset = 0;
    m_pos += 5 + n * iCharSize;
    return true;
}

// The basic step of a walk: passes one record of either kind and keeps position and format in
// step. It returns false without moving at the end, on an unknown tag or on a record cut short, so
// loops over it must stop on false or they would spin.
bool Cursor::skipRecord()
{
    if (atEnd())
        return false;
    const uint8_t tag = tagAt(m_pos);
    if (tag > kLastToken)
        return false;
    if (tag == DATA)
        return skipDataRecord();
    if (bufferByteLeft(m_pos) < uiParamSize[tag])
        return false;
    // The marker is read at m_pos, so its effect has to be taken before the offset moves on.
    updateStateOnCurrentMarker();
    m_pos += uiParamSize[tag];
    return true;
}

// Applies the marker under the caret to m_state without moving. A value that cannot be read leaves
// its attribute as it was, and a data record changes nothing.
void Cursor::updateStateOnCurrentMarker()
{
    if (atEnd())
        return;
    const uint8_t tag = tagAt(m_pos);
    uint32_t p = m_pos + 1;
    switch (tag) {
    case BOLD_ON: m_state.bold = true; break;
    case BOLD_OFF: m_state.bold = false; break;
    case ITALIC_ON: m_state.italic = true; break;
    case ITALIC_OFF: m_state.italic = false; break;
    // Subscript and superscript exclude each other: switching one on clears the other. Switching
    // one off does not bring the other back.
    case SUBSCRIPT_ON: m_state.subscript = true; m_state.superscript = false; break;
    case SUBSCRIPT_OFF: m_state.subscript = false; break;
    case SUPERSCRIPT_ON: m_state.superscript = true; m_state.subscript = false; break;
    case SUPERSCRIPT_OFF: m_state.superscript = false; break;
    case KERNING_ON: m_state.kerning = true; break;
    case KERNING_OFF: m_state.kerning = false; break;
    case SIZE: {
        uint32_t v;
        if (readUInt(p, v))
            m_state.size = v;
        break;
    }
    case KERNING_AMOUNT: {
        int32_t v;
        if (readInt(p, v))
            m_state.kerningAmount = v;
        break;
    }
    case FILL_COLOR: {
        long long v;
        if (readInt64(p, v))
            m_state.fillColor = v;
        break;
    }
    case FONT: {
        uint32_t v;
        if (readUInt(p, v))
            m_state.font = v;
        break;
    }
    default: break;  // data records and invalid tags
    }
}

// Counts characters without touching the caret. The walk stops at the first record that is unknown
// or cut short, so characters behind damage are not counted. Offsets are 64-bit, so a huge stored
// count cannot wrap them.
uint32_t Cursor::assessCharCnt() const
{
    const std::vector<uint8_t>& b = m_stream->bytes;
    uint64_t pos = 0;
    uint64_t count = 0;
    while (pos < b.size()) {
        const uint8_t tag = b[pos];
        if (tag > kLastToken)
            break;
        if (tag == DATA) {
            uint32_t p = static_cast<uint32_t>(pos) + 1;
            uint32_t n = 0;
            if (!readLE(b, p, n) || b.size() - pos < uint64_t(n) * iCharSize + 5)
                break;
            count += n;
            pos += 5 + uint64_t(n) * iCharSize;
        } else {
            if (b.size() - pos < uiParamSize[tag])
                break;
            pos += uiParamSize[tag];
        }
    }
    // Capped at the largest int32 because selections and the stored form hold counts in that type.
    return static_cast<uint32_t>(std::min<uint64_t>(count, std::numeric_limits<int32_t>::max()));
}

// ---- positioning ---------------------------------------------------------------------

void Cursor::reset(bool clear)
{
    // With clear the text goes too; without it just the caret returns to byte 0 with the default
    // format. m_valid is not touched in either case.
    if (clear) {
        m_stream->bytes.clear();
        m_charCnt = 0;
    }
    if (m_stream->bytes.capacity() < 16)
        m_stream->bytes.reserve(16);
    m_pos = 0;
    m_charPos = 0;
    m_recordOffset = 0;
    m_state = TextCursorState();
}

// Puts the caret on the first data record, with the format gathered from the markers before it.
// That record may be empty. False means an unreadable record came first, and the caret is then
// left at that spot.
bool Cursor::goToFirstChar()
{
    if (size() == 0)
        return true;
    const TextCursor saved(*this);
    reset(false);
    m_valid = true;
    while (true) {
        // Markers but no data record: the caret goes back to where it was, and this still counts
        // as success.
        if (atEnd()) {
            *this = saved;
            return true;
        }
        const uint8_t tag = tagAt(m_pos);
        if (tag > kLastToken)
            return false;
        if (tag == DATA)
            return true;
        if (!skipRecord())
            return false;
    }
}

// Finds the end of the last data record by walking the whole stream, remembering the caret at the
// end of each data record passed. Markers after the last one therefore do not enter the format.
bool Cursor::goToLastChar()
{
    if (!goToFirstChar())
        return false;
    TextCursor last(*this);
    while (!atEnd()) {
        const uint8_t tag = tagAt(m_pos);
        if (tag > kLastToken)
            return false;
        if (tag == DATA) {
            const uint32_t n = getCharCntInCurrentRecord();
            if (n == 0xFFFFFFFFu || !recordFits(n))
                return false;
            m_charPos += n - std::min(m_recordOffset, n);
            m_recordOffset = n;
            // Saved while the offset still points to the end of this record; the lines after it
            // move the walk on to the next record.
            last = *this;
            m_pos += 5 + n * iCharSize;
            m_recordOffset = 0;
        } else if (!skipRecord()) {
            return false;
        }
    }
    *this = last;
    return true;
}

// Moves forward by n characters, passing markers and updating the format on the way. Running out
// of text is not an error: the caret then stops after the last character.
bool Cursor::advanceNChar(uint32_t n)
{
    const TextCursor saved(*this);
    while (n > 0) {
        if (atEnd()) {
            *this = saved;
            goToLastChar();
            return true;
        }
        if (!atDataRecord()) {
            if (!skipRecord())
                return false;
            continue;
        }
        const uint32_t c = getCharCntInCurrentRecord();
        if (c == 0xFFFFFFFFu)
            return false;
        const uint32_t offset = std::min(m_recordOffset, c);
        // The comparison includes equality, so the caret prefers the end of a record to the start
        // of the next. With records of 3 and 4 characters, moving 3 from the start ends at offset
        // 3 of the first, still carrying the format of the character before it.
        if (c - offset >= n) {
            m_recordOffset = offset + n;
            m_charPos += n;
            return true;
        }
        if (!recordFits(c))
            return false;
        m_charPos += c - offset;
        n -= c - offset;
        m_recordOffset = 0;
        m_pos += 5 + c * iCharSize;
    }
    return true;
}

bool Cursor::backupNChar(uint32_t n)
{
    if (n == 0)
        return true;
    // The short way is taken strictly inside a record. Moving back exactly to its start goes
    // through setCursor, which lands at the end of the previous record with that record's format.
    // With records of 3 and 4 characters and the caret at 6, going back 3 gives offset 3 in the
    // first record.
    if (atDataRecord() && n < m_recordOffset) {
        m_recordOffset -= n;
        m_charPos -= n;
        return true;
    }
    // The format cannot be unwound backwards, since a marker does not tell what held before it;
    // hence a fresh walk from the start. Going back too far stops at 0.
    const int64_t target = std::max<int64_t>(int64_t(m_charPos) - int64_t(n), 0);
    return setCursor(static_cast<int>(target));
}

bool Cursor::moveNChar(int k)
{
    if (k > 0)
        return advanceNChar(static_cast<uint32_t>(k));
    // Negated in 64 bits because the lowest int has no positive counterpart in int.
    if (k < 0)
        return backupNChar(static_cast<uint32_t>(-int64_t(k)));
    return true;
}

bool Cursor::setCursor(int p)
{
    // Start from the first byte, so a stream without characters leaves the
    // caret at the start rather than at a stale position.
    reset(false);
    // A negative position counts as 0, and one past the end stops after the last character.
    if (goToFirstChar())
        return moveNChar(std::max(p, 0));
    // The stream cannot be read up to its first data record, so the text is dropped and the caret
    // starts on an empty stream. Callers that save a cursor beforehand do not get those bytes
    // back.
    reset(true);
    return true;
}

bool Cursor::validate()
{
    // Cheap when the caret is already good. Otherwise the character position is what survives: the
    // characters are counted again, the position is limited to that count, and a walk derives byte
    // offset, record offset and format. The return value is true on both paths.
    if (m_valid && m_pos <= size())
        return true;
    m_charCnt = assessCharCnt();
    const uint32_t p = std::min(m_charPos, m_charCnt);
    if (!setCursor(static_cast<int>(p)))
        reset(true);
    m_valid = true;
    return true;
}

bool Cursor::goToNextChar()
{
    validate();
    return moveNChar(1);
}

bool Cursor::goToPrevChar()
{
    validate();
    return moveNChar(-1);
}

// ---- writing primitives -------------------------------------------------------------

void Cursor::insertBytes(uint32_t pos, const uint8_t* bytes, uint32_t n)
{
    // Shifts raw bytes and nothing else: caret, counts and record headers are the caller's to
    // adjust. A position past the end appends.
    std::vector<uint8_t>& b = m_stream->bytes;
    b.insert(b.begin() + std::min<size_t>(pos, b.size()), bytes, bytes + n);
}

void Cursor::eraseBytes(uint32_t pos, uint32_t n)
{
    std::vector<uint8_t>& b = m_stream->bytes;
    // Both ends are limited to the buffer, so a length reaching past the end erases what is there.
    const size_t from = std::min<size_t>(pos, b.size());
    const size_t to = std::min<size_t>(from + n, b.size());
    b.erase(b.begin() + from, b.begin() + to);
}

void Cursor::insertUShort(uint32_t& pos, uint16_t v)
{
    uint8_t b[2];
    leBytes(v, b);
    insertBytes(pos, b, 2);
    pos += 2;
}

void Cursor::insertUInt(uint32_t& pos, uint32_t v)
{
    uint8_t b[4];
    leBytes(v, b);
    insertBytes(pos, b, 4);
    pos += 4;
}

void Cursor::insertInt(uint32_t& pos, int32_t v) { insertUInt(pos, static_cast<uint32_t>(v)); }

void Cursor::insertInt64(uint32_t& pos, long long v)
{
    uint8_t b[8];
    leBytes(v, b);
    insertBytes(pos, b, 8);
    pos += 8;
}

// Replaces four bytes in place, which suits a record count because nothing behind it has to move.
bool Cursor::overwriteUInt(uint32_t& pos, uint32_t v)
{
    if (bufferByteLeft(pos) < 4)
        return false;
    leBytes(v, m_stream->bytes.data() + pos);
    pos += 4;
    return true;
}

// Writes the tag at the caret and steps past it; the overloads below add a value and step past
// that as well. m_state is not updated, so callers that want the new format at the caret set it
// themselves.
void Cursor::insertTag(uint8_t token)
{
    insertBytes(m_pos, &token, 1);
    ++m_pos;
}

void Cursor::insertTag(uint8_t token, int v)
{
    insertTag(token);
    insertInt(m_pos, v);
}

void Cursor::insertTag(uint8_t token, unsigned v)
{
    insertTag(token);
    insertUInt(m_pos, v);
}

void Cursor::insertTag(uint8_t token, long long v)
{
    insertTag(token);
    insertInt64(m_pos, v);
}

// ---- records -------------------------------------------------------------------------

void Cursor::insertEmptyDataRecord()
{
    // A data tag and a count of zero. m_pos stays on the header, ready for characters to be added
    // or the count to be filled in.
    const uint8_t header[5] = {0, 0, 0, 0, 0};
    insertBytes(m_pos, header, 5);
    m_recordOffset = 0;
}

// Makes the caret sit on a record boundary, so that a marker can be inserted without landing among
// character bytes. Character position and total do not change.
bool Cursor::breakUpDataRecord()
{
    if (!atDataRecord())
        return false;
    const uint32_t n = getCharCntInCurrentRecord();
    if (n == 0xFFFFFFFFu)
        return false;
    if (m_recordOffset == 0)
        return true;
    // At the end of the record no split is needed; stepping over it reaches the boundary.
    if (m_recordOffset >= n)
        return skipRecord();
    if (!recordFits(n))
        return false;
    // The record is cut by shortening its count and placing a new header in the gap. With 10
    // characters and the caret after 4, the first count becomes 4, the new header goes 5 + 8 = 13
    // bytes on, and its count of 6 claims the characters that follow.
    const uint32_t k = m_recordOffset;
    uint32_t p = m_pos + 1;
    overwriteUInt(p, k);
    m_pos += 5 + k * iCharSize;
    insertEmptyDataRecord();
    p = m_pos + 1;
    overwriteUInt(p, n - k);
    m_recordOffset = 0;
    return true;
}

// Removes the record under the caret with its characters and leaves m_pos on whatever follows.
// With onlyIfEmpty a record that still holds characters is kept and false returned.
bool Cursor::deleteDataRecord(bool onlyIfEmpty)
{
    const uint32_t n = getCharCntInCurrentRecord();
    if (n == 0xFFFFFFFFu)
        return false;
    if (onlyIfEmpty && n > 0)
        return false;
    if (!recordFits(n))
        return false;
    eraseBytes(m_pos, 5 + n * iCharSize);
    m_charCnt -= std::min(m_charCnt, n);
    // The caret falls back to where the record began, so the characters it had passed inside the
    // record are taken off its position.
    m_charPos -= std::min(m_charPos, m_recordOffset);
    m_recordOffset = 0;
    return true;
}

// The emptiness condition concerns data records alone; a marker is removed either way. The format
// in m_state stays as it was.
bool Cursor::deleteRecord(bool onlyIfEmpty)
{
    if (atEnd())
        return false;
    const uint8_t tag = tagAt(m_pos);
    if (tag == DATA)
        return deleteDataRecord(onlyIfEmpty);
    if (tag > kLastToken || bufferByteLeft(m_pos) < uiParamSize[tag])
        return false;
    eraseBytes(m_pos, uiParamSize[tag]);
    return true;
}

// Inserts two markers and leaves the caret between them: what is typed there takes the first, and
// the second gives the following text its old format back.
bool Cursor::toggleMarkerPair(uint8_t a, uint8_t b)
{
    insertTag(a);
    insertTag(b);
    m_pos -= 1;
    return true;
}

bool Cursor::toggleMarkerPair(uint8_t token, int newValue, int oldValue)
{
    insertTag(token, newValue);
    insertTag(token, oldValue);
    // Both markers of a pair have the same size, so going back by one of them lands exactly in the
    // middle.
    m_pos -= uiParamSize[KERNING_AMOUNT];
    return true;
}

bool Cursor::toggleMarkerPair(uint8_t token, unsigned newValue, unsigned oldValue)
{
    insertTag(token, newValue);
    insertTag(token, oldValue);
    // Tag plus a 32-bit value, the size of the second marker.
    m_pos -= 5;
    return true;
}

bool Cursor::toggleMarkerPair(uint8_t token, long long newValue, long long oldValue)
{
    insertTag(token, newValue);
    insertTag(token, oldValue);
    m_pos -= uiParamSize[FILL_COLOR];
    return true;
}

// ---- editing at the caret -----------------------------------------------------------

bool Cursor::insertCharacter(unsigned short c)
{
    // A line feed is stored as usEol and a tab as four spaces, so one call can add four characters
    // to the count.
    if (c == 10)
        c = usEol;
    validate();
    // On a marker or at the end there is no record to extend, so one is started at the caret.
    // Between the two markers of a pair this puts the new text under the first.
    if (atEnd() || tagAt(m_pos) != DATA)
        insertEmptyDataRecord();
    const uint32_t n = getCharCntInCurrentRecord();
    // The whole record is checked before anything is written, since the header count will be
    // rewritten from n.
    if (n == 0xFFFFFFFFu || m_recordOffset > n || !recordFits(n))
        return false;
    uint32_t at = m_pos + 5 + m_recordOffset * iCharSize;
    const uint32_t k = c == 9 ? 4 : 1;
    for (uint32_t i = 0; i < k; ++i)
        insertUShort(at, c == 9 ? uint16_t(32) : uint16_t(c));
    // Header count, total, record offset and character position must grow by the same k, or later
    // walks disagree with the caret.
    m_recordOffset += k;
    uint32_t p = m_pos + 1;
    overwriteUInt(p, n + k);
    m_charCnt += k;
    m_charPos += k;
    return true;
}

bool Cursor::insertString(const UT_String& s)
{
    // The whole string goes into the caret's data record at once, coded as
    // insertCharacter codes each character: a paste of thousands of
    // characters moves the bytes after the caret once, not once per character.
    std::vector<uint8_t> units;
    // A starting size that suits text without tabs; tabs make the buffer grow.
    units.reserve(size_t(s.size()) * iCharSize);
    uint32_t k = 0;
    for (unsigned short c : s) {
        if (c == 10)
            c = usEol;
        const uint16_t unit = c == 9 ? uint16_t(32) : uint16_t(c);
        for (int i = 0; i < (c == 9 ? 4 : 1); ++i, ++k) {
            uint8_t b[2];
            leBytes(unit, b);
            units.insert(units.end(), b, b + 2);
        }
    }
    // Empty input returns before validation, so no empty record is created.
    if (k == 0)
        return true;
    validate();
    if (atEnd() || tagAt(m_pos) != DATA)
        insertEmptyDataRecord();
    const uint32_t n = getCharCntInCurrentRecord();
    // The sum must stay below 0xFFFFFFFF, which getCharCntInCurrentRecord uses as its failure
    // value.
    if (n == 0xFFFFFFFFu || m_recordOffset > n || !recordFits(n) || uint64_t(n) + k > 0xFFFFFFFEu)
        return false;
    insertBytes(m_pos + 5 + m_recordOffset * iCharSize, units.data(), uint32_t(units.size()));
    m_recordOffset += k;
    uint32_t p = m_pos + 1;
    overwriteUInt(p, n + k);
    m_charCnt += k;
    m_charPos += k;
    return true;
}

// Deletes the character after the caret, even when markers or record ends lie between them.
// Returns false when nothing follows.
bool Cursor::deleteChar()
{
    validate();
    if (m_charPos >= m_charCnt)
        return false;
    while (true) {
        if (atEnd()) {
            goToLastChar();
            return false;
        }
        if (atDataRecord()) {
            const uint32_t n = getCharCntInCurrentRecord();
            if (n == 0xFFFFFFFFu)
                return false;
            // A caret at the end of a record has its next character in a later one, so the walk
            // continues.
            if (m_recordOffset < n)
                break;
        }
        if (!skipRecord())
            return false;
    }
    const uint32_t n = getCharCntInCurrentRecord();
    if (!recordFits(n))
        return false;
    uint32_t p = m_pos + 1;
    overwriteUInt(p, n - 1);
    eraseBytes(m_pos + 5 + m_recordOffset * iCharSize, iCharSize);
    m_charCnt -= 1;
    // A record that lost its last character is removed; one with characters left is kept by this
    // call.
    deleteDataRecord(true);
    // At the start of a record the caret is seated again, which moves it to the end of the record
    // before. For "ab", BOLD_ON, "c" with the caret at 2, deleting "c" brings it back behind "b"
    // with plain format.
    if (m_recordOffset == 0 && m_charPos != 0)
        setCursor(static_cast<int>(m_charPos));
    return true;
}

bool Cursor::backSpace()
{
    validate();
    if (m_charPos == 0)
        return false;
    // Deleting backwards is stepping back one character and deleting forwards, so the record
    // handling exists once.
    backupNChar(1);
    return deleteChar();
}

bool Cursor::getCharacter(unsigned index, unsigned short& c)
{
    c = 0;
    if (index > unsigned(std::numeric_limits<int>::max()))
        return false;
    // The lookup moves the real cursor and then puts it back. Being a walk from the start for each
    // index, it costs time in proportion to the distance.
    const TextCursor copy(*this);
    if (!setCursor(static_cast<int>(index))) {
        *this = copy;
        return false;
    }
    bool found = false;
    while (!atEnd()) {
        if (atDataRecord()) {
            const uint32_t n = getCharCntInCurrentRecord();
            if (n == 0xFFFFFFFFu)
                break;
            if (m_recordOffset < n) {
                uint32_t p = m_pos + 5 + m_recordOffset * iCharSize;
                uint16_t u = 0;
                found = readUShort(p, u);
                c = u;
                break;
            }
        }
        // The caret may rest at the end of a record before the one with the wanted character, so
        // markers and used-up records are stepped over.
        if (!skipRecord())
            break;
    }
    *this = copy;
    return found;
}

// ---- format at the caret ------------------------------------------------------------------

bool Cursor::toggleTag(uint8_t on, uint8_t off, bool& attribute, bool b)
{
    // Nothing is inserted when the attribute already has the wanted value, so repeated calls do
    // not pile up markers.
    validate();
    if (b != attribute) {
        // The order matters: split first, so that the markers fall between records, then insert
        // the pair, then set the cached format to that of the gap the caret now stands in.
        breakUpDataRecord();
        toggleMarkerPair(b ? on : off, b ? off : on);
        attribute = b;
    }
    return true;
}

bool Cursor::setBold(bool b) { return toggleTag(BOLD_ON, BOLD_OFF, m_state.bold, b); }
bool Cursor::setItalic(bool b) { return toggleTag(ITALIC_ON, ITALIC_OFF, m_state.italic, b); }
bool Cursor::setKerning(bool b) { return toggleTag(KERNING_ON, KERNING_OFF, m_state.kerning, b); }

bool Cursor::setSubscript(bool b)
{
    validate();
    if (b == m_state.subscript)
        return true;
    breakUpDataRecord();
    if (b) {
        // Superscript is switched off by an outer pair, and the subscript pair goes inside it:
        // SUPERSCRIPT_OFF, SUBSCRIPT_ON, caret, SUBSCRIPT_OFF, SUPERSCRIPT_ON. The text after the
        // caret is superscript again.
        if (m_state.superscript) {
            toggleMarkerPair(SUPERSCRIPT_OFF, SUPERSCRIPT_ON);
            m_state.superscript = false;
        }
        toggleMarkerPair(SUBSCRIPT_ON, SUBSCRIPT_OFF);
    } else {
        toggleMarkerPair(SUBSCRIPT_OFF, SUBSCRIPT_ON);
    }
    m_state.subscript = b;
    return true;
}

bool Cursor::setSuperscript(bool b)
{
    validate();
    if (b == m_state.superscript)
        return true;
    breakUpDataRecord();
    if (b) {
        // The mirror image of setSubscript: the pair that suspends subscript encloses the
        // superscript pair.
        if (m_state.subscript) {
            toggleMarkerPair(SUBSCRIPT_OFF, SUBSCRIPT_ON);
            m_state.subscript = false;
        }
        toggleMarkerPair(SUPERSCRIPT_ON, SUPERSCRIPT_OFF);
    } else {
        toggleMarkerPair(SUPERSCRIPT_OFF, SUPERSCRIPT_ON);
    }
    m_state.superscript = b;
    return true;
}

// The valued counterpart of toggleTag. With size 12 in force and 20 asked for, it writes SIZE 20,
// caret, SIZE 12, so just text entered at the caret takes the new size.
template <class T>
bool Cursor::setValued(uint8_t token, T& attribute, T v)
{
    validate();
    if (v != attribute) {
        breakUpDataRecord();
        toggleMarkerPair(token, v, attribute);
        attribute = v;
    }
    return true;
}

bool Cursor::setKerning(int amount) { return setValued<int>(KERNING_AMOUNT, m_state.kerningAmount, amount); }
bool Cursor::setSize(unsigned size) { return setValued<unsigned>(SIZE, m_state.size, size); }
bool Cursor::setFont(unsigned font) { return setValued<unsigned>(FONT, m_state.font, font); }
bool Cursor::setFillColor(long long colour) { return setValued<long long>(FILL_COLOR, m_state.fillColor, colour); }

// ---- clean-up ---------------------------------------------------------------------------

bool Cursor::cleanUpPass(bool (TextCursor::*pass)(bool& changed))
{
    // Runs one pass from the first byte. If it changed nothing, the old caret is still right and
    // is put back. Otherwise byte offsets may have shifted, so the characters are counted again
    // and the caret is found by its character position.
    const uint32_t remembered = m_charPos;
    const TextCursor copy(*this);
    reset(false);
    bool changed = false;
    (this->*pass)(changed);
    if (!changed) {
        *this = copy;
        return false;
    }
    m_charCnt = assessCharCnt();
    setCursor(static_cast<int>(std::min(remembered, m_charCnt)));
    return true;
}

bool Cursor::emptyRecordsPass(bool& changed)
{
    while (!atEnd()) {
        if (atDataRecord() && getCharCntInCurrentRecord() == 0) {
            // After a removal m_pos already stands on the next record, so the loop goes on without
            // skipping.
            if (deleteDataRecord(true)) {
                changed = true;
                continue;
            }
        }
        // A record that cannot be passed makes this pass discard the whole text and report a
        // change.
        if (!skipRecord()) {
            reset(true);
            changed = true;
            return false;
        }
    }
    return true;
}

bool Cursor::formatPastLastPass(bool& changed)
{
    // Remembers the byte behind the last data record. Damage on the way empties the stream, as in
    // emptyRecordsPass.
    uint32_t lastEnd = 0;
    bool anyData = false;
    while (!atEnd()) {
        const bool data = atDataRecord();
        if (!skipRecord()) {
            reset(true);
            changed = true;
            return false;
        }
        if (data) {
            anyData = true;
            lastEnd = m_pos;
        }
    }
    // With no data record at all the markers stay, because they are then the format in which new
    // text would begin.
    if (anyData && lastEnd < size()) {
        eraseBytes(lastEnd, size() - lastEnd);
        changed = true;
    }
    reset(false);
    return true;
}

// Visits the markers from `from` up to the data record at dataPos, removing
// those that change nothing for the characters of that record; dataPos
// follows the removals. False when a record on the way cannot be passed.
bool Cursor::visitMarkersBetween(uint32_t from, uint32_t& dataPos, const TextCursorState& cur, std::vector<bool>& need,
                                 bool& changed)
{
    // The walker shares this cursor's stream, so what it erases is gone here too; just its
    // position is separate.
    TextCursor walker(*this);
    walker.m_pos = from;
    // The starting point is normally the previous data record, whose characters are stepped over.
    // When the stream begins with markers, it is the first of them and nothing is skipped.
    if (walker.atDataRecord() && from != dataPos) {
        if (!walker.skipRecord())
            return false;
    }
    while (walker.m_pos < dataPos) {
        const uint8_t tag = walker.tagAt(walker.m_pos);
        if (tag > kLastToken || tag == DATA || walker.bufferByteLeft(walker.m_pos) < uiParamSize[tag])
            return false;
        // Index into need, in the order laid down by getDiff. The flag disagrees says that the
        // marker sets something other than the format the record finally has, so a later marker
        // overrules it.
        int attr = -1;
        bool disagrees = false;
        bool valued = false;
        bool readable = true;
        uint32_t p = walker.m_pos + 1;
        switch (tag) {
        case BOLD_ON: attr = 0; disagrees = !cur.bold; break;
        case BOLD_OFF: attr = 0; disagrees = cur.bold; break;
        case ITALIC_ON: attr = 1; disagrees = !cur.italic; break;
        case ITALIC_OFF: attr = 1; disagrees = cur.italic; break;
        // A subscript marker also clears superscript, so it disagrees when either flag ends up
        // different.
        case SUBSCRIPT_ON: attr = 2; disagrees = !cur.subscript || cur.superscript; break;
        case SUBSCRIPT_OFF: attr = 2; disagrees = cur.subscript; break;
        case SUPERSCRIPT_ON: attr = 3; disagrees = !cur.superscript || cur.subscript; break;
        case SUPERSCRIPT_OFF: attr = 3; disagrees = cur.superscript; break;
        case KERNING_ON: attr = 4; disagrees = !cur.kerning; break;
        case KERNING_OFF: attr = 4; disagrees = cur.kerning; break;
        case KERNING_AMOUNT: {
            attr = 5;
            valued = true;
            int32_t v;
            readable = walker.readInt(p, v);
            disagrees = readable && v != cur.kerningAmount;
            break;
        }
        case SIZE: {
            attr = 6;
            valued = true;
            uint32_t v;
            readable = walker.readUInt(p, v);
            disagrees = readable && v != cur.size;
            break;
        }
        case FILL_COLOR: {
            attr = 7;
            valued = true;
            long long v;
            readable = walker.readInt64(p, v);
            disagrees = readable && v != cur.fillColor;
            break;
        }
        case FONT: {
            attr = 8;
            valued = true;
            uint32_t v;
            readable = walker.readUInt(p, v);
            disagrees = readable && v != cur.font;
            break;
        }
        default: break;
        }
        bool remove;
        if (valued && !readable) {
            // A marker whose value cannot be read is kept rather than judged.
            remove = false;
        } else if (disagrees) {
            remove = true;
        } else if (need[attr]) {
            // The first marker that sets a needed change is kept and the need is then met; further
            // ones for the same attribute go. Before a bold record that follows a plain one,
            // BOLD_ON, BOLD_OFF, BOLD_ON shrinks to the first BOLD_ON.
            need[attr] = false;
            remove = false;
        } else {
            remove = true;
        }
        if (remove) {
            const uint32_t n = uiParamSize[tag];
            walker.eraseBytes(walker.m_pos, n);
            // The data record moves forward with the erased bytes; without this the loop would run
            // into it.
            dataPos -= n;
            changed = true;
        } else {
            walker.m_pos += uiParamSize[tag];
        }
    }
    return true;
}

bool Cursor::uselessTagsPass(bool& changed)
{
    // Position and format of the previous data record. For the first record the comparison is with
    // the default format, which is what reset() gives.
    uint32_t prevData = 0;
    TextCursorState prevState;
    while (!atEnd()) {
        if (atDataRecord() && m_pos != prevData) {
            // Attributes that differ from the previous data record; just these justify a marker in
            // between.
            std::vector<bool> need = m_state.getDiff(prevState);
            uint32_t dataPos = m_pos;
            if (!visitMarkersBetween(prevData, dataPos, m_state, need, changed)) {
                m_valid = false;
                return false;
            }
            // Erasures in front of the record shifted it, so the caret follows before the walk
            // goes on.
            m_pos = dataPos;
            prevData = dataPos;
            prevState = m_state;
        }
        if (!skipRecord()) {
            m_valid = false;
            return false;
        }
    }
    return true;
}

bool Cursor::removeEmptyRecords() { return cleanUpPass(&TextCursor::emptyRecordsPass); }
bool Cursor::removeFormatPastLastCharacter() { return cleanUpPass(&TextCursor::formatPastLastPass); }
bool Cursor::removeUselessFormatTags() { return cleanUpPass(&TextCursor::uselessTagsPass); }

bool Cursor::cleanUp()
{
    // Three statements rather than one || expression, which would stop after the first change. The
    // order counts too: once empty records are gone, the markers behind the last real text are
    // recognised as trailing and markers on both sides of an empty record become neighbours.
    const bool a = removeEmptyRecords();
    const bool b = removeFormatPastLastCharacter();
    const bool c = removeUselessFormatTags();
    return a || b || c;
}

// ---- cursor record ---------------------------------------------------------------------

void Cursor::Store(CPersistentStore& s) const
{
    const std::vector<uint8_t>& b = m_stream->bytes;
    // The length is written as an int32, so a longer stream is refused rather than cut.
    if (b.size() > uint32_t(std::numeric_limits<int32_t>::max()))
        s.ThrowDamaged();
    s << static_cast<int32_t>(b.size());
    if (!b.empty())
        s.StoreBuffer(b.data(), static_cast<unsigned int>(b.size()));
    // This order is the storage format and must match Load, where kerning also comes before
    // subscript and superscript.
    s << static_cast<uint32_t>(m_pos) << static_cast<int32_t>(m_charCnt) << static_cast<int32_t>(m_charPos)
      << static_cast<int32_t>(m_recordOffset) << m_valid << m_state.bold << m_state.italic << m_state.kerning
      << m_state.subscript << m_state.superscript << static_cast<int32_t>(m_state.kerningAmount)
      << m_state.fillColor << static_cast<uint32_t>(m_state.font) << static_cast<uint32_t>(m_state.size);
}

void Cursor::Load(CPersistentStore& s)
{
    int32_t n = 0;
    s >> n;
    // The length is checked for sign and against the store before memory is reserved for it.
    if (n < 0)
        s.ThrowDamaged();
    s.CheckAvailable(static_cast<unsigned long long>(n));
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (n > 0)
        s.LoadBuffer(bytes.data(), static_cast<unsigned int>(n));
    uint32_t pos = 0;
    int32_t charCnt = 0, charPos = 0, recordOffset = 0, kerningAmount = 0;
    bool valid = false;
    TextCursorState st;
    long long fill = 0;
    uint32_t font = 0, size = 0;
    s >> pos >> charCnt >> charPos >> recordOffset >> valid >> st.bold >> st.italic >> st.kerning >> st.subscript
        >> st.superscript >> kerningAmount >> fill >> font >> size;

    // The stream is replaced after the last read, so the stored values are complete before the old
    // text goes.
    m_stream->bytes = std::move(bytes);
    if (m_stream->bytes.capacity() < 16)
        m_stream->bytes.reserve(16);
    // The stored count, valid flag and format are read past, never used.
    (void)charCnt;
    (void)valid;
    (void)st;
    (void)kerningAmount;
    (void)fill;
    (void)font;
    (void)size;
    // Nothing of the stored caret is trusted: the byte offset is kept only when
    // a walk from the first byte reaches it at a record boundary with the same
    // character position, and the format is the one that walk finds there.
    // Otherwise the caret is re-seated by its character position.
    m_valid = false;
    m_charCnt = assessCharCnt();
    // A negative stored position or offset counts as 0.
    const uint32_t wantedPos = charPos > 0 ? static_cast<uint32_t>(charPos) : 0;
    if (!seatAt(pos, wantedPos, recordOffset > 0 ? static_cast<uint32_t>(recordOffset) : 0)) {
        // seatAt leaves m_valid false on failure, so validate() does the full work: it counts,
        // limits the position and seats the caret there.
        reset(false);
        m_charPos = std::min(wantedPos, m_charCnt);
        validate();
    }
}

bool Cursor::seatAt(uint32_t bytePos, uint32_t charPos, uint32_t recordOffset)
{
    // Walks from the first byte to bytePos, which also collects the format on the way, then checks
    // that the three stored numbers agree. m_valid is set on success alone.
    reset(false);
    if (bytePos > size())
        return false;
    while (m_pos < bytePos) {
        if (atDataRecord()) {
            const uint32_t n = getCharCntInCurrentRecord();
            // A data record that reaches past bytePos means the offset points into its middle,
            // which is no place for a caret.
            if (n == 0xFFFFFFFFu || !recordFits(n) || uint64_t(m_pos) + 5 + uint64_t(n) * iCharSize > bytePos)
                return false;
        }
        if (!skipRecord())
            return false;
    }
    if (atDataRecord()) {
        const uint32_t n = getCharCntInCurrentRecord();
        if (n == 0xFFFFFFFFu || !recordFits(n) || recordOffset > n)
            return false;
    } else if (recordOffset != 0) {
        // An offset inside a record makes sense on a data record alone.
        return false;
    }
    m_recordOffset = recordOffset;
    m_charPos += recordOffset;
    // With records of 3 and 4 characters and no markers, the second starts at byte 5 + 6 = 11;
    // offset 2 there must go with character position 3 + 2 = 5, otherwise the caret is rejected.
    if (m_charPos != charPos || m_charPos > m_charCnt)
        return false;
    m_valid = true;
    return true;
}

// ---- selection ---------------------------------------------------------------------------

bool GR_TextLayer::TextSelection::range(int32_t& from, int32_t& len) const
{
    // Turns the signed selection into a start and a length: start 5 with count -3 gives from 2 and
    // len 3. The 64-bit arithmetic keeps extreme values from overflowing, and a start outside 0 to
    // the int32 maximum returns false.
    const int64_t f = int64_t(m_start) + std::min<int64_t>(m_count, 0);
    len = static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t(m_count)), std::numeric_limits<int32_t>::max()));
    if (f < 0 || f > std::numeric_limits<int32_t>::max())
        return false;
    from = static_cast<int32_t>(f);
    return true;
}

bool GR_TextLayer::TextSelection::incrementSelection()
{
    m_cursor.validate();
    // The caret serves as the anchor and does not move; m_count alone grows, to the right when
    // positive. A selection reaching left shrinks from its left end.
    m_start = static_cast<int32_t>(m_cursor.getCharPos());
    if (int64_t(m_start) + m_count < int64_t(m_cursor.getCharCnt()))
        ++m_count;
    return true;
}

bool GR_TextLayer::TextSelection::decrementSelection()
{
    m_cursor.validate();
    m_start = static_cast<int32_t>(m_cursor.getCharPos());
    // The moving end stops at character 0. From a caret at 5 with no selection, three calls give
    // count -3, which covers characters 2 to 4.
    if (int64_t(m_start) + m_count > 0)
        --m_count;
    return true;
}

bool GR_TextLayer::TextSelection::selectToLastChar()
{
    m_cursor.validate();
    m_start = static_cast<int32_t>(m_cursor.getCharPos());
    // Anchored at the caret; the result is 0 when the caret is already at the end.
    m_count = static_cast<int32_t>(m_cursor.getCharCnt()) - m_start;
    return true;
}

bool GR_TextLayer::TextSelection::selectToFirstChar()
{
    m_cursor.validate();
    m_start = static_cast<int32_t>(m_cursor.getCharPos());
    // A negative count, since the selection reaches back from the caret to character 0.
    m_count = -m_start;
    return true;
}

bool GR_TextLayer::TextSelection::selectAll()
{
    m_cursor.validate();
    // The anchor is set to 0 without moving the caret, unlike the selections above that start from
    // it.
    m_start = 0;
    m_count = static_cast<int32_t>(m_cursor.getCharCnt());
    return true;
}

bool GR_TextLayer::TextSelection::goToPrevChar()
{
    if (m_count == 0)
        return m_cursor.goToPrevChar();
    m_cursor.validate();
    // With a selection the caret goes to its lower end and no further step is taken: start 5 with
    // count -3 puts it at 2.
    m_cursor.setCursor(static_cast<int>(std::max<int64_t>(int64_t(m_start) + std::min(m_count, 0), 0)));
    m_count = 0;
    return true;
}

bool GR_TextLayer::TextSelection::goToNextChar()
{
    if (m_count == 0)
        return m_cursor.goToNextChar();
    m_cursor.validate();
    // The upper end is the larger of start and start plus count, so start 5 with count -3 puts the
    // caret at 5.
    m_cursor.setCursor(static_cast<int>(std::max<int64_t>(int64_t(m_start) + std::max(m_count, 0), 0)));
    m_count = 0;
    return true;
}

bool GR_TextLayer::TextSelection::backSpace()
{
    if (m_count == 0)
        return m_cursor.backSpace();
    int32_t from = 0, len = 0;
    if (!range(from, len))
        return false;
    // The selection is cleared first. With the caret at its lower end, each deletion pulls the
    // next selected character up to the caret, so the position need not advance.
    m_count = 0;
    m_cursor.validate();
    m_cursor.setCursor(from);
    for (int32_t i = 0; i < len; ++i)
        if (!m_cursor.deleteChar())
            return false;
    return true;
}

bool GR_TextLayer::TextSelection::deleteChar() { return m_count != 0 ? backSpace() : m_cursor.deleteChar(); }

bool GR_TextLayer::TextSelection::insertCharacter(unsigned short c)
{
    // Typing replaces the selection; the new text then goes in where the caret was left by the
    // deletion.
    if (m_count != 0)
        backSpace();
    return m_cursor.insertCharacter(c);
}

bool GR_TextLayer::TextSelection::insertString(const UT_String& s)
{
    if (m_count != 0)
        backSpace();
    return m_cursor.insertString(s);
}

UT_String GR_TextLayer::TextSelection::getSelectedText()
{
    UT_String text;
    int32_t from = 0, len = 0;
    if (m_count == 0 || !range(from, len))
        return text;
    m_cursor.validate();
    for (int32_t i = 0; i < len; ++i) {
        unsigned short c = 0;
        // Indexed lookups leave the caret alone. Characters come out as stored, so a line break is
        // usEol and a tab appears as four spaces.
        if (!m_cursor.getCharacter(static_cast<unsigned>(from + i), c))
            break;
        text += c;
    }
    return text;
}

bool GR_TextLayer::TextSelection::toggleMarkerPair(uint8_t on, uint8_t off)
{
    // Accepted combinations, in both directions; with on and off swapped the same code switches
    // the format off. Other pairs are refused before the stream is touched.
    static const uint8_t pairs[][2] = {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {6, 7}, {7, 6}, {8, 9}, {9, 8}, {10, 11}, {11, 10}};
    if (std::none_of(std::begin(pairs), std::end(pairs), [&](const uint8_t* p) { return p[0] == on && p[1] == off; }))
        return false;
    int32_t from = 0, len = 0;
    if (!range(from, len))
        return false;
    m_cursor.validate();
    bool is = false;
    // The end is handled before the start, because a marker put at the start would alter the
    // format read at the end. If the text there lacks the wanted format, an off marker keeps what
    // follows unchanged: selecting "cd" in plain "abcdef" for bold gives "ab", BOLD_ON, "cd",
    // BOLD_OFF, "ef".
    m_cursor.setCursor(from + len);
    m_cursor.getState().isState(on, is);
    if (!is) {
        if (!m_cursor.breakUpDataRecord())
            return false;
        m_cursor.insertTag(off);
    }
    // Markers do not count as characters, so this index still holds after the insertion at the
    // end.
    m_cursor.setCursor(from);
    m_cursor.getState().isState(on, is);
    if (!is) {
        if (!m_cursor.breakUpDataRecord())
            return false;
        m_cursor.insertTag(on);
    }
    int64_t s = 0;
    // Removes the old markers of this attribute inside the selection, which would otherwise
    // override the new one. The caret is already past the on marker just inserted, and the walk
    // stops once len characters are passed, before the closing marker.
    while (s < len) {
        if (m_cursor.atEnd())
            return false;
        const uint32_t pos = m_cursor.getPosition();
        const uint8_t tag = m_cursor.getStream()->bytes[pos];
        if (tag == on || tag == off) {
            if (!m_cursor.deleteRecord(true))
                return false;
            continue;
        }
        if (tag == DATA) {
            const uint32_t n = m_cursor.getCharCntInCurrentRecord();
            if (n == 0xFFFFFFFFu)
                return false;
            // The first record may be entered in its middle, so just the part behind the caret
            // counts.
            s += int64_t(n) - std::min(m_cursor.getRecordOffset(), n);
        }
        if (!m_cursor.skipRecord())
            return false;
    }
    return true;
}

// The same three steps as the on/off form, for an attribute with a value: close the end, open the
// start, remove the markers between. The field argument names the member of the format state that
// belongs to the token.
template <class T>
bool GR_TextLayer::TextSelection::toggleValued(uint8_t token, T value, T TextCursor::TextCursorState::*field)
{
    int32_t from = 0, len = 0;
    if (!range(from, len))
        return false;
    m_cursor.validate();
    m_cursor.setCursor(from + len);
    // The value at the end of the selection is what the closing marker restores: making part of a
    // size 12 text size 20 writes SIZE 20 before it and SIZE 12 after it.
    const T atEnd = m_cursor.getState().*field;
    if (value != atEnd) {
        if (!m_cursor.breakUpDataRecord())
            return false;
        m_cursor.insertTag(token, atEnd);
    }
    m_cursor.setCursor(from);
    if (value != m_cursor.getState().*field) {
        if (!m_cursor.breakUpDataRecord())
            return false;
        m_cursor.insertTag(token, value);
    }
    int64_t s = 0;
    while (s < len) {
        if (m_cursor.atEnd())
            return false;
        const uint8_t tag = m_cursor.getStream()->bytes[m_cursor.getPosition()];
        if (tag == token) {
            if (!m_cursor.deleteRecord(true))
                return false;
            continue;
        }
        if (tag == DATA) {
            const uint32_t n = m_cursor.getCharCntInCurrentRecord();
            if (n == 0xFFFFFFFFu)
                return false;
            s += int64_t(n) - std::min(m_cursor.getRecordOffset(), n);
        }
        if (!m_cursor.skipRecord())
            return false;
    }
    return true;
}

bool GR_TextLayer::TextSelection::toggleMarkerPair(uint8_t token, unsigned value)
{
    // Each overload accepts just the tokens whose stored value has its type. Another token returns
    // false with nothing changed, as its marker would have a different size.
    if (token == SIZE)
        return toggleValued<uint32_t>(token, value, &TextCursor::TextCursorState::size);
    if (token == FONT)
        return toggleValued<uint32_t>(token, value, &TextCursor::TextCursorState::font);
    return false;
}

bool GR_TextLayer::TextSelection::toggleMarkerPair(uint8_t token, int value)
{
    if (token != KERNING_AMOUNT)
        return false;
    return toggleValued<int32_t>(token, value, &TextCursor::TextCursorState::kerningAmount);
}

bool GR_TextLayer::TextSelection::toggleMarkerPair(uint8_t token, long long value)
{
    if (token != FILL_COLOR)
        return false;
    return toggleValued<long long>(token, value, &TextCursor::TextCursorState::fillColor);
}


bool GR_TextLayer::TextSelection::setBold(bool b)
{
    // Without a selection the format is set at the caret, for text typed next. The other setters
    // below split in the same way.
    if (m_count == 0)
        return m_cursor.setBold(b);
    const bool ok = toggleMarkerPair(b ? BOLD_ON : BOLD_OFF, b ? BOLD_OFF : BOLD_ON);
    // insertTag writes bytes without updating the cached format, so the cursor's state is set by
    // hand to match the selected text.
    if (ok)
        m_cursor.getState().bold = b;
    return ok;
}

bool GR_TextLayer::TextSelection::setItalic(bool b)
{
    if (m_count == 0)
        return m_cursor.setItalic(b);
    const bool ok = toggleMarkerPair(b ? ITALIC_ON : ITALIC_OFF, b ? ITALIC_OFF : ITALIC_ON);
    if (ok)
        m_cursor.getState().italic = b;
    return ok;
}

bool GR_TextLayer::TextSelection::setSubscript(bool b)
{
    if (m_count == 0)
        return m_cursor.setSubscript(b);
    const bool ok = toggleMarkerPair(b ? SUBSCRIPT_ON : SUBSCRIPT_OFF, b ? SUBSCRIPT_OFF : SUBSCRIPT_ON);
    if (ok) {
        m_cursor.getState().subscript = b;
        // Follows the rule in updateStateOnCurrentMarker, where switching subscript on clears
        // superscript.
        if (b)
            m_cursor.getState().superscript = false;
    }
    return ok;
}

bool GR_TextLayer::TextSelection::setSuperscript(bool b)
{
    if (m_count == 0)
        return m_cursor.setSuperscript(b);
    const bool ok = toggleMarkerPair(b ? SUPERSCRIPT_ON : SUPERSCRIPT_OFF, b ? SUPERSCRIPT_OFF : SUPERSCRIPT_ON);
    if (ok) {
        m_cursor.getState().superscript = b;
        if (b)
            m_cursor.getState().subscript = false;
    }
    return ok;
}

bool GR_TextLayer::TextSelection::setKerning(bool b)
{
    if (m_count == 0)
        return m_cursor.setKerning(b);
    const bool ok = toggleMarkerPair(b ? KERNING_ON : KERNING_OFF, b ? KERNING_OFF : KERNING_ON);
    if (ok)
        m_cursor.getState().kerning = b;
    return ok;
}

bool GR_TextLayer::TextSelection::setKerning(int amount)
{
    if (m_count == 0)
        return m_cursor.setKerning(amount);
    const bool ok = toggleMarkerPair(KERNING_AMOUNT, amount);
    if (ok)
        m_cursor.getState().kerningAmount = amount;
    return ok;
}

bool GR_TextLayer::TextSelection::setSize(unsigned size)
{
    if (m_count == 0)
        return m_cursor.setSize(size);
    const bool ok = toggleMarkerPair(SIZE, size);
    if (ok)
        m_cursor.getState().size = size;
    return ok;
}

bool GR_TextLayer::TextSelection::setFont(unsigned font)
{
    if (m_count == 0)
        return m_cursor.setFont(font);
    const bool ok = toggleMarkerPair(FONT, font);
    if (ok)
        m_cursor.getState().font = font;
    return ok;
}

bool GR_TextLayer::TextSelection::setFillColor(long long colour)
{
    if (m_count == 0)
        return m_cursor.setFillColor(colour);
    const bool ok = toggleMarkerPair(FILL_COLOR, colour);
    if (ok)
        m_cursor.getState().fillColor = colour;
    return ok;
}

void GR_TextLayer::TextSelection::Store(CPersistentStore& s) const
{
    m_cursor.Store(s);
    // The signed count is stored as it is, so the direction of the selection survives.
    s << m_start << m_count;
}

void GR_TextLayer::TextSelection::Load(CPersistentStore& s)
{
    m_cursor.Load(s);
    // Just the caret was checked by the cursor's own Load; the selection is taken as read, and
    // range() tests its start when it is used.
    s >> m_start >> m_count;
}

// ---- layer ---------------------------------------------------------------------------------

GR_TextLayer::GR_TextLayer() : m_selection(m_stream) {}

// The hook runs at the start of destruction, while the layer's members still exist. Without a hook
// nothing is called.
GR_TextLayer::~GR_TextLayer()
{
    if (s_destroyHook)
        s_destroyHook(this);
}

// The hook is shared by all layers. The previous one is returned, so a caller can put it back or
// call it from its own; null switches the hook off.
GR_TextLayer::DestroyHook GR_TextLayer::SetDestroyHook(DestroyHook hook)
{
    DestroyHook previous = s_destroyHook;
    s_destroyHook = hook;
    return previous;
}

GR_TextLayer& GR_TextLayer::operator=(const GR_TextLayer& o)
{
    if (this == &o)
        return *this;
    // The cursor copies the other stream's bytes into ours and keeps walking ours.
    m_selection.cursor() = o.m_selection.cursor();
    m_selection.setSelection(o.m_selection.getStart(), o.m_selection.getCount());
    m_fixedWidth = o.m_fixedWidth;
    m_textWidth = o.m_textWidth;
    m_alignment = o.m_alignment;
    m_leftMargin = o.m_leftMargin;
    m_rightMargin = o.m_rightMargin;
    m_indent = o.m_indent;
    m_lineSpacing = o.m_lineSpacing;
    m_transform = o.m_transform;
    // The cached drawing belongs to the old text and is not copied; getDrawing builds a new one
    // when asked.
    m_drawing.reset();
    m_changed = true;
    return *this;
}

// Drops the cached outlines so that getDrawing rebuilds them from the current text and settings.
// Changes that alter the look of the text go through here.
void GR_TextLayer::touch()
{
    m_drawing.reset();
    m_changed = true;
}

// The cache is dropped before the edit and whatever its result, so an edit that fails halfway
// leaves no outdated drawing. The setters below do the same.
bool GR_TextLayer::insertCharacter(unsigned short c) { touch(); return m_selection.insertCharacter(c); }
bool GR_TextLayer::insertString(const UT_String& s) { touch(); return m_selection.insertString(s); }
bool GR_TextLayer::deleteChar() { touch(); return m_selection.deleteChar(); }
bool GR_TextLayer::backSpace() { touch(); return m_selection.backSpace(); }
bool GR_TextLayer::setBold(bool b) { touch(); return m_selection.setBold(b); }
bool GR_TextLayer::setItalic(bool b) { touch(); return m_selection.setItalic(b); }
bool GR_TextLayer::setSubscript(bool b) { touch(); return m_selection.setSubscript(b); }
bool GR_TextLayer::setSuperscript(bool b) { touch(); return m_selection.setSuperscript(b); }
bool GR_TextLayer::setKerning(bool b) { touch(); return m_selection.setKerning(b); }
bool GR_TextLayer::setSize(unsigned size) { touch(); return m_selection.setSize(size); }
bool GR_TextLayer::setFont(unsigned font) { touch(); return m_selection.setFont(font); }
bool GR_TextLayer::setKerning(int amount) { touch(); return m_selection.setKerning(amount); }
bool GR_TextLayer::setFillColor(long long colour) { touch(); return m_selection.setFillColor(colour); }

std::set<long long> GR_TextLayer::getFillColors() const
{
    // A walk over a copy: the layer's own caret stays where it is.
    TextStream copy(m_stream);
    TextCursor walk(copy);
    walk.reset(false);
    std::set<long long> colours;
    while (!walk.atEnd()) {
        const uint32_t n = walk.getCharCntInCurrentRecord();
        // Markers give the failure value and empty records give 0, so a colour that no character
        // uses is not reported.
        if (n != 0xFFFFFFFFu && n > 0)
            colours.insert(walk.getState().fillColor);
        if (!walk.skipRecord())
            break;
    }
    return colours;
}

bool GR_TextLayer::goToFirstChar()
{
    // Jumping to either end gives up the selection, while the start stays stored.
    m_selection.setSelection(m_selection.getStart(), 0);
    m_selection.cursor().validate();
    return m_selection.cursor().goToFirstChar();
}

bool GR_TextLayer::goToLastChar()
{
    m_selection.setSelection(m_selection.getStart(), 0);
    m_selection.cursor().validate();
    return m_selection.cursor().goToLastChar();
}

bool GR_TextLayer::goToNextChar() { return m_selection.goToNextChar(); }
bool GR_TextLayer::goToPrevChar() { return m_selection.goToPrevChar(); }
bool GR_TextLayer::selectAll() { return m_selection.selectAll(); }
bool GR_TextLayer::selectToFirstChar() { return m_selection.selectToFirstChar(); }
bool GR_TextLayer::selectToLastChar() { return m_selection.selectToLastChar(); }
bool GR_TextLayer::incrementSelection() { return m_selection.incrementSelection(); }
bool GR_TextLayer::decrementSelection() { return m_selection.decrementSelection(); }
UT_String GR_TextLayer::getSelectedText() { return m_selection.getSelectedText(); }

// The returned cursor works on this layer's own stream: it must not outlive the layer, and edits
// to the text make its position stale. The layer's caret does not move.
GR_TextLayer::TextCursor GR_TextLayer::getTraversalCursor()
{
    m_selection.cursor().validate();
    TextCursor c(m_selection.cursor());
    c.goToFirstChar();
    return c;
}

bool GR_TextLayer::cleanUp() { return m_selection.cursor().cleanUp(); }

// The value is stored before touch(), so anything rebuilt afterwards sees the new setting. There
// is no range check here.
void GR_TextLayer::setLeftMargin(int v) { m_leftMargin = v; touch(); }
void GR_TextLayer::setRightMargin(int v) { m_rightMargin = v; touch(); }
void GR_TextLayer::setIndent(int v) { m_indent = v; touch(); }
void GR_TextLayer::setLineSpacing(int v) { m_lineSpacing = v; touch(); }

void GR_TextLayer::Store(CPersistentStore& s) const
{
    m_selection.Store(s);
    s << m_fixedWidth << m_textWidth << static_cast<int32_t>(m_alignment) << m_leftMargin << m_rightMargin
      << m_indent << m_lineSpacing << m_transform.a << m_transform.b << m_transform.c << m_transform.d
      << m_transform.e << m_transform.f;
    // From file version 64 on one more int32 follows. Load has the same condition; if the two
    // differed, whatever is read next would be shifted by four bytes.
    if (s.GetFileVersion() >= 64)
        s << int32_t(0);
}

void GR_TextLayer::Load(CPersistentStore& s)
{
    // The text is loaded straight into the layer, while the block settings wait in locals until
    // they have been checked.
    m_selection.Load(s);
    bool fixedWidth = false;
    double textWidth = 0.0;
    int32_t alignment = 0, lm = 0, rm = 0, indent = 0, spacing = 0;
    GR_Matrix2x3 t;
    s >> fixedWidth >> textWidth >> alignment >> lm >> rm >> indent >> spacing >> t.a >> t.b >> t.c >> t.d >> t.e >>
        t.f;
    if (s.GetFileVersion() >= 64) {
        int32_t reserved = 0;
        s >> reserved;
    }
    // Checked before the cast to the enumeration, and a width or matrix entry that is infinite or
    // not a number is refused too, as it would spread through the layout arithmetic.
    if (alignment < LEFT || alignment > JUSTIFY || !std::isfinite(textWidth))
        s.ThrowDamaged();
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f})
        if (!std::isfinite(v))
            s.ThrowDamaged();
    m_fixedWidth = fixedWidth;
    m_textWidth = textWidth;
    m_alignment = static_cast<BlockFormatStyle_>(alignment);
    m_leftMargin = lm;
    m_rightMargin = rm;
    m_indent = indent;
    m_lineSpacing = spacing;
    m_transform = t;
    // A drawing cached before loading shows the old text, so it is dropped at the end.
    touch();
}
