/*
 * Turns scripts, placements, shapes, texts and clips into the bytes of a SWF file, written through
 * a flaDump. Each object writes itself in DumpActionRecordInFile, and containers call it on their
 * records in the order they were added. Most lengths are not known beforehand: a placeholder is
 * written, then the body, and after padding to a whole byte the length is patched in. PlaceObject2
 * instead computes its size first, so its size and write methods must agree. Containers own what
 * is added to them and delete it. Geometry is held in pixels and becomes twips, 20 to the pixel,
 * only on writing.
 */
#include "swf/flaActions.h"

#include "swf/flaDump.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Overwrites a placeholder already written, low byte first: 0x1234 becomes 34 12. Bits above the
// sixteenth are dropped.
void patch16(flaDump& dump, int position, int value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    dump.FixData(position, bytes, 16, 16, false);
}

void patch32(flaDump& dump, int position, int value)
{
    // Made unsigned so that the shift by 24 brings in no copies of the sign bit.
    const uint32_t u = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    dump.FixData(position, bytes, 32, 32, false);
}

// A long tag header: the code word with the 0x3F length mark and a 32-bit
// length placeholder. Returns where it starts.
int beginLongTag(flaDump& dump, int code)
{
    // This position must reach endLongTag unchanged, as both the place of the length and its value
    // are counted from it.
    const int start = dump.GetCurrentPosition();
    dump.DataU16(static_cast<unsigned short>(code * 64 + 0x3F));
    dump.DataU32(uint32_t(0));
    return start;
}

void endLongTag(flaDump& dump, int start)
{
    // Padding comes first so that a half-filled last byte counts. The length leaves out the 6
    // header bytes: a tag starting at 100 whose body ends at 116 gets length 10, stored at 102.
    dump.WriteZeroToAlignBlock();
    patch32(dump, start + 2, dump.GetCurrentPosition() - start - 6);
}

// Covers the magnitude only, so callers add 1 for the sign. The lowest int has no positive
// counterpart and must not be passed.
int bitsOf(int value)
{
    return flaDump::GetBitNumber(std::abs(value));
}

} // namespace

int flaPixelsToTwips(double pixels)
{
    // Truncates towards zero: 1.99 pixels are 39.8 twips and become 39.
    const double twips = std::trunc(pixels * 20.0);
    // Such a value needs 30 bits plus the sign, and 31 is the largest width the 5-bit width fields
    // of rectangles and positions can state.
    constexpr double limit = 1073741823.0; // 2^30 - 1
    // Only NaN differs from itself. It would pass through the clamp, and its conversion to int is
    // undefined.
    if (!(twips == twips))
        return 0;
    return static_cast<int>(std::clamp(twips, -limit, limit));
}

void flaDumpRect(flaDump& dump, int minX, int maxX, int minY, int maxY)
{
    // The four values share one width, set by the largest magnitude. For x 0 to 4000 and y -80 to
    // 80, 4000 needs 12 bits, so each takes 13; with the width field that makes 57 bits, padded to
    // 8 bytes.
    const int bits = 1 + std::max({bitsOf(minX), bitsOf(maxX), bitsOf(minY), bitsOf(maxY)});
    dump.UnsignedBits(static_cast<uint32_t>(bits), 5);
    dump.SignedBits(minX, bits);
    dump.SignedBits(maxX, bits);
    dump.SignedBits(minY, bits);
    dump.SignedBits(maxY, bits);
    dump.WriteZeroToAlignBlock();
}

// ---------------------------------------------------------------- actions

void flaActionRecord::DumpActionRecordInFile(flaDump& dump)
{
    const int start = dump.GetCurrentPosition();
    dump.DataU8(static_cast<unsigned char>(m_code));
    // Codes below 0x80 are a single byte with neither length nor data, as the format defines them.
    if (m_code < 0x80)
        return;
    dump.DataU16(static_cast<unsigned short>(0));
    // Subclasses supply only their data here; the code and length around it are handled by this
    // method.
    DumpExtraActionInfoInFile(dump);
    dump.WriteZeroToAlignBlock();
    // Leaves out the code byte and the length field, 3 bytes. A GotoFrame has length 2 and takes 5
    // bytes in all, which matters to branch offsets that skip it.
    patch16(dump, start + 1, dump.GetCurrentPosition() - start - 3);
}

// The default for records without data: a code of 0x80 or above then gets length 0.
void flaActionRecord::DumpExtraActionInfoInFile(flaDump&)
{
}

void flaActionGotoFrame::DumpExtraActionInfoInFile(flaDump& dump)
{
    dump.DataU16(static_cast<unsigned short>(m_frame));
}

void flaActionSetTarget::DumpExtraActionInfoInFile(flaDump& dump)
{
    dump.StringPrint(m_name);
}

void flaActionBranchIfTrue::DumpExtraActionInfoInFile(flaDump& dump)
{
    // A backward jump survives the cast as two's complement: -6 is written as 0xFFFA.
    dump.DataU16(static_cast<unsigned short>(m_offset));
}

flaActionDeclareDictionary::~flaActionDeclareDictionary()
{
    // AddEntry allocates the strings with new[], hence the array form.
    for (char* entry : m_entries)
        delete[] entry;
}

// Keeps its own copy, so the caller's string may go away. Null is stored as an empty string, which
// keeps the indexes of later entries in step with the caller's list.
void flaActionDeclareDictionary::AddEntry(const char* entry)
{
    const size_t length = entry ? std::strlen(entry) : 0;
    char* copy = new char[length + 1];
    if (length)
        std::memcpy(copy, entry, length);
    copy[length] = 0;
    m_entries.push_back(copy);
}

void flaActionDeclareDictionary::DumpActionRecordInFile(flaDump& dump)
{
    // Without entries no bytes are written, not even the code.
    if (!m_entries.empty())
        flaActionRecord::DumpActionRecordInFile(dump);
}

void flaActionDeclareDictionary::DumpExtraActionInfoInFile(flaDump& dump)
{
    // The count, then the strings in the order added; that position is the index LookUp refers to.
    dump.DataU16(static_cast<unsigned short>(m_entries.size()));
    for (const char* entry : m_entries)
        dump.StringPrint(entry);
}

flaActionPushData::~flaActionPushData()
{
    for (flaPushDataRecord* value : m_values)
        delete value;
}

// The index is not checked here. It refers to the dictionary declared earlier in the same script.
void flaActionPushData::LookUp(int index)
{
    m_values.push_back(new flaPushDataRecord(flaPushDataRecord::kLookUp, int32_t(index)));
}

void flaActionPushData::PushInteger(int value)
{
    m_values.push_back(new flaPushDataRecord(flaPushDataRecord::kInteger, int32_t(value)));
}

void flaActionPushData::PushDouble(double value)
{
    m_values.push_back(new flaPushDataRecord(flaPushDataRecord::kDouble, value));
}

void flaActionPushData::DumpActionRecordInFile(flaDump& dump)
{
    // A push without values leaves no bytes, so it adds nothing to a branch offset across it.
    if (!m_values.empty())
        flaActionRecord::DumpActionRecordInFile(dump);
}

void flaActionPushData::DumpExtraActionInfoInFile(flaDump& dump)
{
    // One record can carry several values, each led by its type byte. The last one written ends on
    // top of the stack.
    for (const flaPushDataRecord* value : m_values) {
        switch (value->type) {
        case flaPushDataRecord::kInteger:
            dump.DataU8(static_cast<unsigned char>(7));
            // Negative values go out as two's complement.
            dump.DataU32(static_cast<uint32_t>(value->intValue));
            break;
        case flaPushDataRecord::kLookUp:
            // A pool index past one byte takes the two-byte form rather than
            // naming another constant.
            if (value->intValue >= 0 && value->intValue <= 0xFF) {
                dump.DataU8(static_cast<unsigned char>(8));
                dump.DataU8(static_cast<unsigned char>(value->intValue));
            } else {
                // Index 255 still fits the short form; 256 is the first to be written this way.
                dump.DataU8(static_cast<unsigned char>(9));
                dump.DataU16(static_cast<unsigned short>(value->intValue));
            }
            break;
        default: {
            // The IEEE value as two 32-bit halves, high half first.
            uint64_t bits = 0;
            // Copies the bit pattern rather than converting the number. For 1.0 the halves are
            // 0x3FF00000 and 0.
            std::memcpy(&bits, &value->doubleValue, sizeof bits);
            dump.DataU8(static_cast<unsigned char>(6));
            dump.DataU32(static_cast<uint32_t>(bits >> 32));
            dump.DataU32(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
            break;
        }
        }
    }
}

// ---------------------------------------------------------------- DoAction

flaActionDoAction::~flaActionDoAction()
{
    // The records are owned from AddActionRecord on, so one record must not be added to two
    // containers.
    for (flaActionRecord* record : m_records)
        delete record;
}

void flaActionDoAction::Play()
{
    AddActionRecord(new flaActionPlay);
}

void flaActionDoAction::GoToFrame(int frame)
{
    auto* record = new flaActionGotoFrame;
    record->SetFrameIndex(frame);
    AddActionRecord(record);
}

void flaActionDoAction::BranchIfTrue(int offset)
{
    AddActionRecord(new flaActionBranchIfTrue(offset));
}

// The strings are copied, so the list may be temporary. A null list gives a dictionary without
// entries, which writes nothing.
void flaActionDoAction::DeclareDictionary(const flaDictionaryEntryList* entries)
{
    auto* record = new flaActionDeclareDictionary;
    if (entries)
        for (const char* entry : *entries)
            record->AddEntry(entry);
    AddActionRecord(record);
}

// Takes the record over; null is ignored.
void flaActionDoAction::AddActionRecord(flaActionRecord* record)
{
    if (record)
        m_records.push_back(record);
}

void flaActionDoAction::DumpActionRecordInFile(flaDump& dump)
{
    // A script without records leaves no tag at all.
    if (m_records.empty())
        return;
    const int start = beginLongTag(dump, m_code);
    for (flaActionRecord* record : m_records)
        record->DumpActionRecordInFile(dump);
    // No end mark is added, unlike in flaAction below, so the last record has to be one.
    endLongTag(dump, start);
}

void flaAction::AddActionRecord(flaActionRecord* record)
{
    if (record)
        m_records.push_back(record);
}

flaAction::~flaAction()
{
    for (flaActionRecord* record : m_records)
        delete record;
}

void flaAction::DumpDoActionTag(flaDump& dump)
{
    if (m_records.empty())
        return;
    const int start = beginLongTag(dump, 12);
    for (flaActionRecord* record : m_records)
        record->DumpActionRecordInFile(dump);
    // The end mark of the action list. It is written before the tag is closed so that the length
    // includes it.
    dump.DataU8(static_cast<unsigned char>(0));
    endLongTag(dump, start);
}

// ---------------------------------------------------------------- small tags

void flaActionShowFrame::DumpActionRecordInFile(flaDump& dump)
{
    // A short header holds the code above its low six bits and the length in them; here the length
    // is 0.
    dump.DataU16(static_cast<unsigned short>(m_code * 64));
}

void flaActionRemoveObject2::DumpActionRecordInFile(flaDump& dump)
{
    // Length 2, for the depth that follows.
    dump.DataU16(static_cast<unsigned short>(m_code * 64 | 2));
    dump.DataU16(static_cast<unsigned short>(m_depth));
}

void flaActionSetBackgroundColor::DumpActionRecordInFile(flaDump& dump)
{
    // Length 3: the tag has room for red, green and blue only, so alpha is not written.
    dump.DataU16(static_cast<unsigned short>(m_code * 64 | 3));
    dump.DataU8(m_red);
    dump.DataU8(m_green);
    dump.DataU8(m_blue);
}

// ---------------------------------------------------------------- PlaceObject2

int flaActionPlaceObject2::translationBits() const
{
    // Both coordinates share one width. For (199, 230) the twips are 3980 and 4600; 4600 needs 13
    // bits, so the width is 14.
    return 1 + std::max(bitsOf(int(m_transform.x) * 20), bitsOf(int(m_transform.y) * 20));
}

// The size in bits before padding. It goes into the header ahead of the body, so a field added to
// DumpActionRecordInFile must be counted here too.
int flaActionPlaceObject2::CalculateSize() const
{
    // Eight flags and the 16-bit depth, which are written every time.
    int bits = 24;
    if (m_hasCharacter)
        bits += 16;
    // Two flag bits and the 5-bit width come before the two coordinates. Without a position, one
    // spare bit fills these 7 up to a byte.
    if (m_hasMatrix)
        bits += m_transform.translateBits ? 7 + 2 * translationBits() : 8;
    if (nameWritten())
        bits += 8 * int(std::strlen(m_name) + 1);
    return bits;
}

void flaActionPlaceObject2::DumpActionRecordInFile(flaDump& dump)
{
    // Rounds up to bytes. A named placement at (199, 230) with a 9-letter name takes 24 + 16 + 35
    // + 80 = 155 bits, so 20 bytes. Rounding once is enough, because only the matrix can end
    // within a byte.
    const int size = (CalculateSize() + 7) / 8;
    // 63 in the low six bits marks the long form, so 62 is the largest length the short one can
    // state.
    if (size < 63) {
        dump.DataU16(static_cast<unsigned short>(0x0680 | size));
    } else {
        dump.DataU16(static_cast<unsigned short>(0x06BF));
        dump.DataU32(static_cast<uint32_t>(size));
    }
    // The name flag says what follows: no name set, no flag.
    const unsigned char flags[8] = {m_hasClipActions, m_hasClipDepth, static_cast<unsigned char>(nameWritten()),
                                    m_hasRatio, m_hasColorTransform, m_hasMatrix, m_hasCharacter, m_move};
    for (unsigned char flag : flags)
        dump.Bit(flag != 0);
    // Depth, id, matrix and name follow in the order the format fixes; the flags only say which
    // are present.
    dump.DataU16(static_cast<unsigned short>(m_depth));
    if (m_hasCharacter)
        dump.DataU16(m_id);
    if (m_hasMatrix) {
        dump.Bit(m_transform.hasScale != 0);
        dump.Bit(m_transform.hasRotate != 0);
        if (m_transform.translateBits) {
            const int n = translationBits();
            dump.UnsignedBits(static_cast<uint32_t>(n), 5);
            dump.SignedBits(int(m_transform.x) * 20, n);
            dump.SignedBits(int(m_transform.y) * 20, n);
        } else {
            dump.UnsignedBits(0, 5);
            dump.Bit(false);
        }
        // The name has to start on a whole byte.
        dump.WriteZeroToAlignBlock();
    }
    if (nameWritten())
        dump.StringPrint(m_name);
}

// ---------------------------------------------------------------- fonts and text

void flaActionDefineFont2::DumpActionRecordInFile(flaDump& dump)
{
    const int start = beginLongTag(dump, m_code);
    dump.DataU16(static_cast<unsigned short>(m_id));
    // Written from the high bit down, so the order in this array is the layout of the flag byte.
    const unsigned char flags[8] = {m_hasLayout, m_shiftJIS, m_smallText, m_ansi,
                                    m_wideOffsets, m_wideCodes, m_italic, m_bold};
    for (unsigned char flag : flags)
        dump.Bit(flag != 0);
    dump.DataU8(m_language);
    // The length byte counts the terminating zero; longer names are cut to fit it.
    const std::string name = m_name.substr(0, std::min(m_name.find('\0'), size_t(254)));
    dump.DataU8(static_cast<unsigned char>(name.size() + 1));
    dump.StringPrint(name);
    dump.DataU16(m_glyphCount);
    dump.DataU16(m_codeOffset);
    endLongTag(dump, start);
}

void flaActionDefineEditText::SetDefault()
{
    m_id = 0;
    m_bounds = flaBoundingBox();
    for (unsigned char* flag : {&m_hasText, &m_wordWrap, &m_multiline, &m_password, &m_readOnly, &m_hasColor,
                                &m_hasMaxLength, &m_hasFont, &m_reserved1, &m_autoSize, &m_hasLayout,
                                &m_noSelect, &m_border, &m_reserved2, &m_html, &m_useOutlines})
        *flag = 0;
    m_fontId = 0;
    m_fontHeight = 0;
    m_color = RGBA();
    m_alignment = 0;
    m_leftMargin = m_rightMargin = m_indent = 0;
    m_leading = 0;
    // The initial text keeps its value, but with m_hasText cleared it is not written until that
    // flag is set again.
    m_varName.clear();
}

void flaActionDefineEditText::DumpActionRecordInFile(flaDump& dump)
{
    const int start = beginLongTag(dump, m_code);
    dump.DataU16(m_id);
    flaDumpRect(dump, flaPixelsToTwips(m_bounds.MinX()), flaPixelsToTwips(m_bounds.MaxX()),
                flaPixelsToTwips(m_bounds.MinY()), flaPixelsToTwips(m_bounds.MaxY()));
    // Two flag bytes, high bit first. A reader finds the optional fields below by these flags
    // alone, so field and flag have to be tested alike.
    const unsigned char flags[16] = {m_hasText, m_wordWrap, m_multiline, m_password,
                                     m_readOnly, m_hasColor, m_hasMaxLength, m_hasFont,
                                     m_reserved1, m_autoSize, m_hasLayout, m_noSelect,
                                     m_border, m_reserved2, m_html, m_useOutlines};
    for (unsigned char flag : flags)
        dump.Bit(flag != 0);
    if (m_hasFont) {
        dump.DataU16(m_fontId);
        // Pixels to twips: a height of 10 is written as 200.
        dump.DataU16(static_cast<unsigned short>(m_fontHeight * 20));
    }
    if (m_hasColor) {
        dump.DataU8(m_color.red);
        dump.DataU8(m_color.green);
        dump.DataU8(m_color.blue);
        dump.DataU8(m_color.alpha);
    }
    if (m_hasMaxLength)
        dump.DataU16(static_cast<unsigned short>(0));
    if (m_hasLayout) {
        dump.DataU8(m_alignment);
        dump.DataU16(m_leftMargin);
        dump.DataU16(m_rightMargin);
        dump.DataU16(m_indent);
        dump.DataU16(static_cast<unsigned short>(m_leading));
    }
    // Has no flag in the format, so it is written even when empty.
    dump.StringPrint(m_varName);
    if (m_hasText)
        dump.StringPrint(m_initialText);
    endLongTag(dump, start);
}

// ---------------------------------------------------------------- movie clip

flaDefineMovieClip::~flaDefineMovieClip()
{
    for (flaActionRecord* record : m_records)
        delete record;
}

void flaDefineMovieClip::AddActionRecord(flaActionRecord* record)
{
    if (record)
        m_records.push_back(record);
}

void flaDefineMovieClip::DumpActionRecordInFile(flaDump& dump)
{
    // A clip without records writes no tag, so its id stays undefined in the movie.
    if (m_records.empty())
        return;
    const int start = beginLongTag(dump, m_code);
    dump.DataU16(static_cast<unsigned short>(m_id));
    // Taken as set by the caller, not counted from the ShowFrame records added; the two have to
    // agree.
    dump.DataU16(static_cast<unsigned short>(m_frameCount));
    for (flaActionRecord* record : m_records)
        record->DumpActionRecordInFile(dump);
    // The end tag of the clip's own tag list, code and length both 0. It belongs to the body and
    // is counted in its length.
    dump.DataU16(static_cast<unsigned short>(0));
    endLongTag(dump, start);
}

// ---------------------------------------------------------------- shape

flaDefineShape::~flaDefineShape()
{
    for (flaFillStyle* fill : m_fills)
        delete fill;
    for (flaLineStyle* line : m_lines)
        delete line;
    for (flaLine* edge : m_edges)
        delete edge;
}

// The shape keeps ownership of what it returns. The pointer stays valid while more styles are
// added, since the list holds pointers and not the styles themselves.
flaFillStyle* flaDefineShape::AddFillStyle(int kind)
{
    m_fills.push_back(new flaFillStyle(kind));
    return m_fills.back();
}

flaLineStyle* flaDefineShape::AddLineStyle()
{
    m_lines.push_back(new flaLineStyle);
    return m_lines.back();
}

flaLine* flaDefineShape::AddLine()
{
    m_edges.push_back(new flaLine);
    return m_edges.back();
}

namespace {

// One straight edge record of twip deltas that fit the 17-bit field.
void dumpStraightEdge(flaDump& dump, int dx, int dy, bool general, bool vertical)
{
    const int n = 1 + std::max(bitsOf(dx), bitsOf(dy));
    dump.Bit(true);  // edge
    dump.Bit(true);  // straight
    // The field stores the width less 2, so the largest width, 17, is written as 15, the most 4
    // bits hold.
    dump.UnsignedBits(static_cast<uint32_t>(n - 2), 4);
    dump.Bit(general);
    // An edge along one axis stores a single delta, and this bit tells which. The other delta is
    // not written.
    if (!general)
        dump.Bit(vertical);
    if (general) {
        dump.SignedBits(dx, n);
        dump.SignedBits(dy, n);
    } else if (vertical) {
        dump.SignedBits(dy, n);
    } else {
        dump.SignedBits(dx, n);
    }
}

} // namespace

void flaDefineShape::DumpActionRecordInFile(flaDump& dump)
{
    const int start = beginLongTag(dump, m_code);
    dump.DataU16(static_cast<unsigned short>(m_id));
    flaDumpRect(dump, flaPixelsToTwips(m_bounds.MinX()), flaPixelsToTwips(m_bounds.MaxX()),
                flaPixelsToTwips(m_bounds.MinY()), flaPixelsToTwips(m_bounds.MaxY()));

    const size_t fillCount = std::min<size_t>(m_fills.size(), 255);
    const size_t lineCount = std::min<size_t>(m_lines.size(), 255);
    dump.DataU8(static_cast<unsigned char>(fillCount));
    for (size_t i = 0; i < fillCount; ++i) {
        dump.DataU8(m_fills[i]->kind);
        dump.DataU8(m_fills[i]->red);
        dump.DataU8(m_fills[i]->green);
        dump.DataU8(m_fills[i]->blue);
    }
    dump.DataU8(static_cast<unsigned char>(lineCount));
    for (size_t i = 0; i < lineCount; ++i) {
        // Widened to 64 bits so the product cannot overflow, then limited to the 16-bit field:
        // width 1 gives 20, and a negative width gives 0.
        dump.DataU16(static_cast<unsigned short>(std::clamp<int64_t>(int64_t(m_lines[i]->width) * 20, 0, 0xFFFF)));
        dump.DataU8(m_lines[i]->red);
        dump.DataU8(m_lines[i]->green);
        dump.DataU8(m_lines[i]->blue);
    }
    // The width of a style index, just wide enough for the highest one. Without styles it is 0 and
    // an index takes no bits.
    const int fillBits = fillCount ? flaDump::GetBitNumber(int(fillCount)) : 0;
    const int lineBits = lineCount ? flaDump::GetBitNumber(int(lineCount)) : 0;
    dump.UnsignedBits(static_cast<uint32_t>(fillBits), 4);
    dump.UnsignedBits(static_cast<uint32_t>(lineBits), 4);

    // The one style change.
    dump.Bit(false);
    // At least one of these five flags has to be set, since a record of six zero bits means the
    // end of the shape.
    dump.Bit(m_newStyles);
    dump.Bit(m_lineStyle);
    dump.Bit(m_fillStyle1);
    dump.Bit(m_fillStyle0);
    dump.Bit(m_move);
    if (m_move) {
        // The start point is given from the shape's origin, whereas the edges after it are
        // relative to where the previous one ended.
        const int x = flaPixelsToTwips(m_moveX);
        const int y = flaPixelsToTwips(m_moveY);
        const int n = 1 + std::max(bitsOf(x), bitsOf(y));
        dump.UnsignedBits(static_cast<uint32_t>(n), 5);
        dump.SignedBits(x, n);
        dump.SignedBits(y, n);
    }
    // Indexes count from 1, with 0 for no style, so writing the count selects the last style
    // added. The same holds for the line style.
    if (m_fillStyle1)
        dump.UnsignedBits(static_cast<uint32_t>(fillCount), fillBits);
    if (m_lineStyle)
        dump.UnsignedBits(static_cast<uint32_t>(lineCount), lineBits);

    // An edge whose delta does not fit the 17-bit field is drawn as equal
    // pieces that do, rather than cut.
    constexpr int kLargest = 0xFFFF; // 16 significant bits plus the sign
    for (const flaLine* edge : m_edges) {
        const int dx = flaPixelsToTwips(edge->dx);
        const int dy = flaPixelsToTwips(edge->dy);
        const int64_t largest = std::max(std::llabs(dx), std::llabs(dy));
        // Division rounded up: 100000 twips need 2 pieces, while 65535 still fit in one. An edge
        // of length 0 keeps one piece.
        const int64_t pieces = std::max<int64_t>(1, (largest + kLargest - 1) / kLargest);
        for (int64_t i = 0; i < pieces; ++i) {
            // Each piece is the difference of two running totals, so rounding never adds up and
            // the pieces sum exactly to the delta: 131071 in 3 pieces gives 43690, 43690 and
            // 43691. The 64-bit product keeps large deltas from overflowing.
            const int px = static_cast<int>(int64_t(dx) * (i + 1) / pieces - int64_t(dx) * i / pieces);
            const int py = static_cast<int>(int64_t(dy) * (i + 1) / pieces - int64_t(dy) * i / pieces);
            dumpStraightEdge(dump, px, py, edge->general, edge->vertical);
        }
    }
    // A cleared edge bit and five cleared flags; endLongTag then pads to a whole byte.
    dump.UnsignedBits(0, 6); // end of shape
    endLongTag(dump, start);
}
