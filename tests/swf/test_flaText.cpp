// Fonts and static text: what DefineFont2 and DefineText hold when written,
// how font and text tags decode, and the independent reader's view of both.
#include "SwfTestSupport.h"

#include "support/LogCapture.h"
#include "swf/flaDump.h"
#include "swf/flaMovie.h"
#include "swf/flaRead.h"
#include "swf/flaSprite.h"
#include "swf/flaText.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace swftest;

namespace {

// The default-constructed colour serves as black twice: as the fill of the glyphs built here, and
// as the value that decoded glyph fills are compared with.
flaRGBA Black()
{
    return flaRGBA{};
}

// A glyph: one closed outline of straight edges (model units; ×20 → twips).
flaGlyphGeometry* Polygon(const std::vector<std::pair<float, float>>& points)
{
    // Returned as a raw pointer. The tests pass it straight to addCode and never delete it
    // themselves.
    auto* g = new flaGlyphGeometry;
    flaSubGeometry* sub = g->AddChildGeometry();
    flaColor* fill = sub->CreateSolidColour(Black(), 0);
    auto* stroke = new flaStroke;
    for (const auto& [x, y] : points)
        stroke->AddPoint(x, y);
    // The leading 1 marks the points as joined by straight edges; the DejaVu test passes 0 for
    // strokes made of start, control and end triples. The fill in the third place is written as
    // fill style 1, as DefineFont2Bytes checks.
    sub->AddStroke(stroke, new flaStyle(1, nullptr, fill, nullptr));
    return g;
}

// The first corner is repeated at the end, because nothing here closes the outline implicitly.
// Negative y is up, as y grows downwards in SWF.
flaGlyphGeometry* Square(float size)
{
    return Polygon({{0, 0}, {size, 0}, {size, -size}, {0, -size}, {0, 0}});
}

// The file: header, fonts, the texts' tags, one frame, End.
Bytes WriteFile(flaMovie& movie, const std::vector<const flaTextGeometry*>& texts)
{
    // Order matters: the header opens the file, and SetMovie ties the dump to its movie before the
    // texts are written, since they need that movie's fonts and frame width. Fonts go before texts
    // because a DefineText names its font by id.
    flaDump dump(1, nullptr);
    movie.DumpHeaderToBuffer(dump);
    dump.SetMovie(&movie);
    movie.DumpAllFonts(dump);
    for (const flaTextGeometry* t : texts)
        t->DumpCharacterInFile(dump);
    // A short tag header is the code shifted left by 6 with the length in the low six bits, so
    // this is ShowFrame (code 1) with an empty body. The zero after it is the End tag.
    dump.DataU16(static_cast<unsigned short>(1 << 6));
    dump.DataU16(static_cast<unsigned short>(0));
    Bytes bytes = dump.GetBuffer();
    // The header's length field, bytes 4 to 7 in little-endian order, can only be filled in once
    // the End tag is there. It counts the whole file, header included.
    const uint32_t n = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[4 + size_t(i)] = static_cast<unsigned char>(n >> (8 * i));
    return bytes;
}

// For a file from WriteFile with one font, index 0 is the font tag and index 1 the first text; the
// tests index the result that way.
std::vector<Tag> TagsOf(const Bytes& file)
{
    return WalkTags(file, FirstTagOffset(file));
}

// The independent reader's tags of the file.
QJsonArray NodeTags(const Bytes& file)
{
    // The folder and the file in it vanish when this function returns, which is late enough: the
    // node process has ended and its output has been captured by then.
    QTemporaryDir folder;
    const QString path = folder.path() + "/t.swf";
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
    // Closing flushes Qt's buffer; without it the other process could find the file short or
    // empty.
    out.close();
    const ProcessResult node = RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", path});
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After a
    // failure the function goes on and may return an empty array, so callers should check sizes
    // before indexing.
    EXPECT_EQ(node.exitCode, 0) << node.err
                                << "\n(the readers are installed by `npm ci` in tests/swf/node: see scripts/deps.sh)";
    return QJsonDocument::fromJson(QByteArray::fromStdString(node.out)).object()["tags"].toArray();
}

// The index counts only tags of the given name, as the decrement is reached only when the name
// matches. With no such tag the result is an empty object, whose fields then read as 0 or as empty
// arrays.
QJsonObject NodeTag(const QJsonArray& tags, const char* name, int index = 0)
{
    for (const QJsonValue& v : tags)
        if (v.toObject()["tagName"].toString() == name && index-- == 0)
            return v.toObject();
    return {};
}

// Reads the file back with our reader and decodes its fonts.
struct ReadBack {
    explicit ReadBack(const Bytes& file)
    {
        ok = movie.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr);
        // Fonts are decoded here even if reading failed, so tests should look at ok. Texts are not
        // decoded yet: a test calls BuildBloated on the one it wants, passing this movie so that
        // the fonts can be found.
        movie.buildBloatedFonts();
    }
    // Counts only the texts in the dictionary and gives null when there are too few. The pointer
    // comes from the movie's dictionary, so use it only while this ReadBack lives.
    flaTextGeometry* Text(int index = 0) const
    {
        for (flaCharacter* c : movie.GetDictionary())
            if (auto* t = dynamic_cast<flaTextGeometry*>(c); t && index-- == 0)
                return t;
        return nullptr;
    }
    flaMovie movie;
    bool ok = false;
};

// A font of n square glyphs for the codes 'A'...; advance 1 + i/10.
flaFont* MakeFont(flaMovie& movie, const char* name, int n, bool bold = false)
{
    // Sizes and advances differ from glyph to glyph so that a mix-up shows: three glyphs have
    // sides 5, 6 and 7 and advances 1.0, 1.1 and 1.2. Advances are for font size 1; at size 10
    // they become 10, 11 and 12.
    flaFont* font = movie.getFont(fontInfo(UT_String(name), bold, false));
    for (int i = 0; i < n; ++i)
        font->addCode(static_cast<unsigned short>('A' + i), Square(5.0f + float(i)), 1.0f + float(i) / 10.0f);
    return font;
}

} // namespace

// ---------------------------------------------------------------- font keys

TEST(SwfFonts, KeysOrderByNameThenBoldThenItalic)
{
    // In the first case the name decides although the smaller key has both flags set. In the
    // second and third, bold outweighs italic whichever side it is on. The last compares equal
    // keys, where neither may be less, or an ordered container would treat them as two.
    struct Case {
        fontInfo a, b;
        bool less;
    } cases[] = {
        {{UT_String("Arial"), true, true}, {UT_String("Bitstream"), false, false}, true},
        {{UT_String("Sans"), false, true}, {UT_String("Sans"), true, false}, true},
        {{UT_String("Sans"), true, false}, {UT_String("Sans"), false, true}, false},
        {{UT_String("Sans"), true, false}, {UT_String("Sans"), true, true}, true},
        {{UT_String("Sans"), true, true}, {UT_String("Sans"), true, true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a < c.b, c.less) << c.a.name.ToQString().toStdString();
}

TEST(SwfFonts, SameKeySharesOneFontAndBoldnessMakesAnother)
{
    flaMovie movie;
    // Looking up by key makes the font on first use and returns that same object afterwards, which
    // the second call relies on.
    flaFont* plain = movie.getFont(fontInfo(UT_String("Sans"), false, false));
    flaFont* again = movie.getFont(fontInfo(UT_String("Sans"), false, false));
    flaFont* bold = movie.getFont(fontInfo(UT_String("Sans"), true, false));
    EXPECT_EQ(plain, again);
    EXPECT_NE(plain, bold);
    EXPECT_NE(plain->getId(), bold->getId());
    // Looking up by id only finds fonts and never makes one, so an id that was not handed out
    // gives null.
    EXPECT_EQ(movie.getFont(bold->getId()), bold);
    EXPECT_EQ(movie.getFont(12345), nullptr);
}

TEST(SwfFonts, GlyphsCodesAndAdvancesStayInStep)
{
    flaMovie movie;
    flaFont* font = MakeFont(movie, "Sans", 3);
    // Starts at 0 and is filled through a reference. The result is the stored advance times the
    // size given: 1.1 × 10 = 11 for 'B'. For a code without a glyph the return value is false.
    float advance = 0;
    EXPECT_TRUE(font->getAdvance('B', advance, 10.0f));
    EXPECT_FLOAT_EQ(advance, 11.0f);
    EXPECT_FALSE(font->getAdvance('Z', advance, 10.0f));
    // The index is the order in which codes were added, so 'C', added third, is 2. Text records
    // store this index and not the code, which is why glyphs, codes and advances must keep the
    // same order.
    EXPECT_EQ(font->getIndex('C'), 2);
    EXPECT_EQ(font->getIndex('Z'), -1);
    EXPECT_EQ(font->getGlyph('Z'), nullptr);
    // Taken over the whole font: 1.2 × 10 for 'C'. DefineText uses this figure to choose how many
    // bits an advance takes.
    EXPECT_FLOAT_EQ(font->getLargestAdvance(10.0f), 12.0f);
    flaFont copy = *font; // copies share the glyphs
    EXPECT_EQ(copy.getGlyph('A'), font->getGlyph('A'));
}

// ---------------------------------------------------------------- DefineFont2

TEST(SwfFonts, DefineFont2Bytes)
{
    flaMovie movie;
    flaFont* font = movie.getFont(fontInfo(UT_String("Ab"), true, false));
    // One model unit is 20 twips, so each of the two glyphs has a single edge of 20. One runs
    // along x and the other along y, which covers both short forms of a straight edge.
    font->addCode('A', Polygon({{0, 0}, {1, 0}}), 1.0f);
    // This code is above 0xFF and cannot be stored in one byte, so the font needs the 16-bit code
    // table expected below.
    font->addCode(0x263A, Polygon({{0, 0}, {0, 1}}), 1.0f);
    flaDump dump(1, nullptr);
    font->DumpCharacterInFile(dump);
    const Bytes& b = dump.GetBuffer();

    // One glyph: the index widths, a move to (0, 0) is no move, the fill,
    // one straight edge of 20 twips, the end record.
    const Bytes glyphA = BitString()
                             .field(1, 4).field(1, 4)   // fill and line index bits
                             .bits("0 0 0 1 0 0").field(1, 1) // fill style 1 = 1
                             .bits("11").field(6 - 2, 4).bits("00").field(20, 6) // horizontal edge
                             .bits("000000").align().bytes();
    // The value 20 takes five bits and a sign, so six; the record stores that width less two,
    // which is 4. Of the two bits that follow, the first says the edge is not a general one and
    // the second picks the axis, 0 for horizontal and 1 for vertical.
    const Bytes glyphB = BitString()
                             .field(1, 4).field(1, 4)
                             .bits("0 0 0 1 0 0").field(1, 1)
                             .bits("11").field(6 - 2, 4).bits("01").field(20, 6) // vertical edge
                             .bits("000000").align().bytes();
    // 0x0C3F is code 48 shifted left by 6 with 0x3F in the low bits, meaning that a 32-bit length
    // follows. Offsets count from the start of the offset table, whose three 2-byte entries make
    // the first one 6. Each glyph packs into 5 bytes, so the next two are 11 and 16, the last
    // being where the codes begin.
    Bytes expected = BitString()
                         .u16(0x0C3F).u32(0).u16(uint16_t(font->getId()))
                         .bits("0000 0 1 0 1") // no layout...ANSI, narrow offsets, wide codes, not italic, bold
                         .u8(0)                // language
                         .u8(2).u8('A').u8('b')
                         .u16(2)
                         .u16(6).u16(uint16_t(6 + glyphA.size())).u16(uint16_t(6 + glyphA.size() + glyphB.size()))
                         .raw(glyphA).raw(glyphB)
                         .u16('A').u16(0x263A)
                         .bytes();
    // The length covers the body alone, without the 2 bytes of code and the 4 of the length
    // itself.
    const uint32_t length = uint32_t(expected.size() - 6);
    for (int i = 0; i < 4; ++i)
        expected[2 + size_t(i)] = static_cast<unsigned char>(length >> (8 * i));
    EXPECT_EQ(Hex(b), Hex(expected));
}

// Past 64 KB of glyph data the offsets are 32-bit and flagged so.
TEST(SwfFonts, GlyphDataBeyond64KbTakesWideOffsets)
{
    flaMovie movie;
    flaFont* font = movie.getFont(fontInfo(UT_String("Big"), false, false));
    // Enough to pass the 16-bit limit: each glyph has 399 slanted edges, and a slanted edge with
    // deltas of 60 and 40 twips takes at least 21 bits, so 90 glyphs come to more than 94,000
    // bytes.
    const int glyphs = 90;
    for (int g = 0; g < glyphs; ++g) {
        std::vector<std::pair<float, float>> zigzag;
        for (int i = 0; i < 400; ++i)
            zigzag.push_back({float(i % 7) * 3.0f + float(g), float(i) * 2.0f});
        font->addCode(static_cast<unsigned short>(0x400 + g), Polygon(zigzag), 1.0f);
    }
    const Bytes file = WriteFile(movie, {});
    const std::vector<Tag> tags = TagsOf(file);
    ASSERT_GE(tags.size(), 1u);
    ASSERT_EQ(tags[0].code, 48);
    // Checked first, since the flag test below proves nothing if the data would still fit narrow
    // offsets.
    ASSERT_GT(tags[0].body.size(), 70000u);
    // Byte 2 holds the flags, right after the 2-byte font id.
    EXPECT_EQ(tags[0].body[2] & 0x08, 0x08) << "wide offsets flag";
    // The last offset (the code table) points at the codes.
    const Bytes& body = tags[0].body;
    // Where the offset table starts: id 2, flags 1, language 1, name length 1, the name "Big" 3
    // and glyph count 2, so byte 10.
    const size_t table = 2 + 1 + 1 + 1 + 3 + 2;
    // The code table's offset comes after one 4-byte offset per glyph, as entry 91.
    const size_t codeOffsetAt = table + 4 * size_t(glyphs);
    const uint32_t codeOffset = uint32_t(body[codeOffsetAt]) | uint32_t(body[codeOffsetAt + 1]) << 8 |
                                uint32_t(body[codeOffsetAt + 2]) << 16 | uint32_t(body[codeOffsetAt + 3]) << 24;
    // The codes must end exactly where the body does: 90 codes of 2 bytes and no layout data after
    // them. The assertion also guards the two byte reads below against running past the end.
    ASSERT_EQ(table + codeOffset + 2 * size_t(glyphs), body.size());
    // The first code, 0x400, with its low byte first.
    EXPECT_EQ(body[table + codeOffset], 0x00);
    EXPECT_EQ(body[table + codeOffset + 1], 0x04);

    ReadBack ours(file);
    ASSERT_TRUE(ours.ok);
    const flaFont* read = ours.movie.getBloatedFont(font->getId());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getGlyphs().size(), size_t(glyphs));
    EXPECT_EQ(read->getCodes(), font->getCodes());
    // All 400 points of the last glyph return, that is its start and 399 edges. The last glyph is
    // the telling one, as its data lies furthest into the tag.
    EXPECT_EQ(read->getGlyphs().back()->GetSubGeometries()[0]->GetStrokes()[0].stroke.size(), 400u);

    // The independent reader reports code 48 under this name as well, so do not search for
    // "DefineFont2".
    const QJsonObject node = NodeTag(NodeTags(file), "DefineFont");
    EXPECT_EQ(node["glyphs"].toArray().size(), glyphs);
    EXPECT_EQ(node["codeUnits"].toArray().last().toInt(), 0x400 + glyphs - 1);
}

// ---------------------------------------------------------------- DefineText

namespace {

struct TextFixture {
    // Advances are scaled by the frame width over 500, so the default width leaves them as they
    // are. Other widths are passed to test the scaling.
    TextFixture(int frameWidth = 500)
    {
        movie.SetFrameSize(frameWidth, 400);
        font = MakeFont(movie, "Sans", 3);
        // The text takes an id from the movie but is not added to its dictionary; the fixture owns
        // it, and Write passes it to WriteFile directly.
        text = std::make_unique<flaTextGeometry>(movie.GetNewCharacterId());
        text->setFontId(font->getId());
        text->setFontSize(10);
        text->setColor(10, 20, 30, 255);
        // Two opposite corners make the box x 1 to 6, y 2 to 4. The minimum and maximum y both
        // matter later: their difference gives the written height, and the maximum is added to the
        // record's y offset.
        text->UpdateBBox(1.0f, 2.0f);
        text->UpdateBBox(6.0f, 4.0f);
    }
    Bytes Write() { return WriteFile(movie, {text.get()}); }
    flaMovie movie;
    flaFont* font = nullptr;
    std::unique_ptr<flaTextGeometry> text;
};

} // namespace

TEST(SwfText, DefineTextBytes)
{
    TextFixture f;
    f.text->setText(UT_String("AC"));
    f.text->setKerning(0, 500); // never used
    f.text->setKerning(1, 3);   // taken for the character at 0
    // Only the first pair, 0.5 and 0, reaches the expected bytes; the 9s of the second pair must
    // leave no trace.
    f.text->setRecordOffset({0.5f, 0}, {9, 9});
    const std::vector<Tag> tags = TagsOf(f.Write());
    ASSERT_EQ(tags[1].code, 11);
    // Advances: A (1.0 × 10 + 3), C (1.2 × 10 + 0); the largest advance 12 plus
    // the largest kerning 500 gives 512: 1 + 10 bits.
    const int advanceBits = 11;
    // The matrix bytes come from the matrix writer itself, so this test fixes where the matrix
    // stands and not how it is encoded.
    flaDump identity(1, nullptr);
    flaMatrix().DumpInFile(identity);
    // The bounds in twips are x 20 to 120 and y 0 to 40: x keeps its place, while y starts from
    // zero and spans (4 − 2) × 20. The flag byte announces font, colour, y offset and x offset,
    // yet x is stored before y. The text height, 115.7, is cut to 115. The entries are glyphs 0
    // and 2, and a zero byte ends the records.
    const Bytes expected = BitString()
                               .u16(uint16_t(f.text->GetId()))
                               .field(8, 5).field(20, 8).field(120, 8).field(0, 8).field(40, 8) // bounds
                               .align()
                               .raw(identity.GetBuffer())
                               .u8(2).u8(advanceBits) // glyph bits for 3 glyphs, advance bits
                               .bits("1 000 1 1 1 1")
                               .u16(uint16_t(f.font->getId()))
                               .u8(10).u8(20).u8(30)
                               .u16(10).u16(80)       // x 0.5 × 20, y (0 + 4) × 20
                               .u16(115)              // 10 × 0.5785 × 20
                               .u8(2)
                               .field(0, 2).field(13, advanceBits)
                               .field(2, 2).field(12, advanceBits)
                               .align()
                               .u8(0)
                               .bytes();
    EXPECT_EQ(Hex(tags[1].body), Hex(expected));
}

TEST(SwfText, RecordWithoutOffsetsClearsBothFlagsAndSizeZeroIsIgnored)
{
    TextFixture f;
    f.text->setText(UT_String("B"));
    // Zero must leave the earlier size of 10 in place; otherwise the height checked at the end
    // would be 0.
    f.text->setFontSize(0);
    EXPECT_EQ(f.text->getFontSize(), 10u);
    f.text->UpdateBBox(1.0f, -2.0f); // box maximum y stays 4...
    f.text->setRecordOffset({0, -4.0f}, {0, 0}); // ... so y = (−4 + 4) × 20 = 0
    const std::vector<Tag> tags = TagsOf(f.Write());
    const Bytes& body = tags[1].body;
    // id, bounds (5 + 4 × 8 bits → 5 bytes), the identity matrix, two width bytes.
    flaDump identity(1, nullptr);
    flaMatrix().DumpInFile(identity);
    // Skips the id, the bounds, the matrix and the two bytes giving the glyph and advance widths,
    // and so lands on the record's flag byte. The bounds stay at 8 bits a value, because the box
    // now reaches 6 × 20 = 120 in height, no more than in width.
    const size_t record = 2 + 5 + identity.GetBuffer().size() + 2;
    EXPECT_EQ(body[record], 0x8C) << "text record, font and colour, no offsets";
    // Past one flag byte, two of font id and three of colour. The height stands here only if no
    // offsets were written, so this confirms what the flags say.
    EXPECT_EQ(body[record + 6] | body[record + 7] << 8, 115) << "the height follows the colour";
}

TEST(SwfText, FrameWidthScalesAdvances)
{
    TextFixture f(1000);
    f.text->setText(UT_String("A"));
    // The fixture is a local that outlives the reading, but only the written bytes reach the
    // second movie, so the advance below comes from the file.
    ReadBack back(f.Write());
    ASSERT_TRUE(back.ok);
    flaTextGeometry* text = back.Text();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->BuildBloated(back.movie));
    ASSERT_EQ(text->getRecords().size(), 1u);
    EXPECT_EQ(text->getRecords()[0].glyphs[0].advance, 20); // 10 × (1000 / 500)
}

// A text of more than 255 characters: records of at most 255 entries, each
// later one placed where the one before it ended; characters without an
// advance are left out and not counted.
TEST(SwfText, LongTextIsSplitIntoRecordsOf255)
{
    TextFixture f;
    UT_String text;
    // 'Z' stands at 49, 99 and so on up to 599, which is 12 times, leaving 588 characters to
    // write. The others cycle through A, B and C, so the advances vary and a misplaced split
    // changes the sums.
    for (int i = 0; i < 600; ++i)
        text.push_back(static_cast<unsigned short>(i % 50 == 49 ? 'Z' : 'A' + i % 3)); // 'Z' has no glyph
    f.text->setText(text);
    const int written = 600 - 12;
    const Bytes file = f.Write();

    ReadBack back(file);
    ASSERT_TRUE(back.ok);
    flaTextGeometry* read = back.Text();
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->BuildBloated(back.movie));
    const auto& records = read->getRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].glyphs.size(), 255u);
    EXPECT_EQ(records[1].glyphs.size(), 255u);
    // 588 − 510 leaves 78 entries for the last record.
    EXPECT_EQ(records[2].glyphs.size(), size_t(written - 510));
    // Summing from 0 is right because this text sets no record offset. The second record must
    // start at exactly this x, or the line would show a gap or an overlap at the split.
    int x = 0;
    for (size_t i = 0; i < 255; ++i)
        x += records[0].glyphs[i].advance;
    EXPECT_EQ(records[1].flags & flaTextGeometry::TextRecord_::HasXOffset, flaTextGeometry::TextRecord_::HasXOffset);
    // Compared in the units of the file: advances and offsets are both twips here, so no scaling
    // comes between them.
    EXPECT_EQ(records[1].xOffset, x);
    // Every glyph became an outline: one sub-geometry per entry.
    EXPECT_EQ(read->getDrawing().GetSubGeometries().size(), size_t(written));

    const QJsonObject node = NodeTag(NodeTags(file), "DefineText");
    const QJsonArray nodeRecords = node["records"].toArray();
    // Must be fatal, since the second record is indexed below.
    ASSERT_EQ(nodeRecords.size(), 3);
    int total = 0;
    for (const QJsonValue& r : nodeRecords)
        total += int(r.toObject()["entries"].toArray().size());
    EXPECT_EQ(total, written);
    EXPECT_EQ(nodeRecords[1].toObject()["offsetX"].toInt(), x);
    const QJsonObject first = nodeRecords[0].toObject()["entries"].toArray()[0].toObject();
    EXPECT_EQ(first["index"].toInt(), 0);
    EXPECT_EQ(first["advance"].toInt(), 10);
}

// The text of a movie that has built a clip, written while another movie
// was constructed last, takes its own movie's frame width and fonts.
TEST(SwfText, TextWrittenAfterASpriteWasBuiltUsesItsRootMovie)
{
    // Held by pointer so that the movie can be destroyed before its output is read.
    auto root = std::make_unique<flaMovie>();
    root->SetFrameSize(1000, 400);
    flaFont* font = MakeFont(*root, "Sans", 2);
    // Text and sprite are handed to the movie through AddNewCharacter, and the test does not
    // delete them.
    auto* text = new flaTextGeometry(root->GetNewCharacterId());
    text->setFontId(font->getId());
    text->setFontSize(10);
    text->setText(UT_String("AB"));
    root->AddNewCharacter(text);
    // Building the sprite against the root is the step under test: it must not change which movie
    // the text takes its font and frame width from.
    auto* sprite = new flaSprite(root->GetNewCharacterId(), root.get());
    root->AddNewCharacter(sprite);
    root->CreateFrames(1);
    root->GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(text, 1, flaMatrix(), -1));
    flaMovie other; // constructed last: a different frame width and no fonts
    other.SetFrameSize(100, 100);

    flaDump dump(1, nullptr);
    root->DumpHeaderToBuffer(dump);
    // Here the movie writes its own fonts, characters and frame, where WriteFile would put the
    // tags together by hand.
    ASSERT_TRUE(root->DumpMovieToBuffer(dump));
    // A copy, so the bytes stay valid whatever happens to the movie or the dump.
    const Bytes file = dump.GetBuffer();
    // From here on everything is read from the bytes alone.
    root.reset();

    const QJsonObject node = NodeTag(NodeTags(file), "DefineText");
    const QJsonArray records = node["records"].toArray();
    ASSERT_FALSE(records.isEmpty());
    const QJsonArray entries = records[0].toObject()["entries"].toArray();
    ASSERT_EQ(entries.size(), 2);
    // 10 × 1000 / 500 gives 20, and 11 gives 22. With the width of the movie constructed last,
    // 100, the first would be 2.
    EXPECT_EQ(entries[0].toObject()["advance"].toInt(), 20);
    EXPECT_EQ(entries[1].toObject()["advance"].toInt(), 22);
    ReadBack back(file);
    ASSERT_TRUE(back.ok);
    ASSERT_NE(back.Text(), nullptr);
    ASSERT_TRUE(back.Text()->BuildBloated(back.movie));
    EXPECT_EQ(back.Text()->getDrawing().GetSubGeometries().size(), 2u);
}

// ---------------------------------------------------------------- decoding fixtures

namespace {

// Decoded coordinates are twips divided by the frame width in twips, 100 × 20 for the files made
// by FileOf. Expected values are written as twips times this factor.
constexpr double kReadScale = 1.0 / 2000.0;

// A file of the tags given (code, body), one frame.
Bytes FileOf(const std::vector<std::pair<int, Bytes>>& tags)
{
    // The length is left at 0 and filled in at the end. The frame's bounds use 13 bits a value,
    // enough for 2000 with its sign.
    BitString b;
    // A frame of 100 × 100 pixels: the reader's scale is 1 / 2000.
    b.raw({'F', 'W', 'S', 6}).u32(0).field(13, 5).field(0, 13).field(2000, 13).field(0, 13).field(2000, 13).align();
    // The frame rate is 8.8 fixed point, so 24 stands in the high byte; the 1 is the frame count.
    b.u16(24 << 8).u16(1);
    for (const auto& [code, body] : tags) {
        // The long header form is used whatever the size of the body: 0x3F in the low six bits
        // announces a 32-bit length. The reader must accept that for short bodies too.
        b.u16(uint16_t(code << 6 | 0x3F)).u32(uint32_t(body.size()));
        b.raw(body);
    }
    b.u16(1 << 6).u16(0);
    Bytes out = b.bytes();
    for (int i = 0; i < 4; ++i)
        out[4 + size_t(i)] = static_cast<unsigned char>(out.size() >> (8 * i));
    return out;
}

// A glyph's shape: a move to (x, y) with fill 1 on the given side, one
// horizontal edge of dx twips, the end.
Bytes GlyphShape(int fillBits, int fillIndex, int dx = 40)
{
    // The move goes to (10, 20), and the state flags announce a move and fill style 1. The fill
    // index follows the move in fillBits bits, so it must fit in them. The edge length has 7
    // signed bits, which limits dx to −64 to 63.
    return BitString()
        .field(fillBits, 4).field(0, 4)
        .bits("0 0 0 1 0 1").field(7, 5).field(10, 7).field(20, 7).field(fillIndex, fillBits)
        .bits("11").field(7 - 2, 4).bits("00").field(dx, 7)
        .bits("000000").align().bytes();
}

} // namespace

TEST(SwfFontDecoding, DefineFontHasGlyphsWithoutCodes)
{
    const Bytes g0 = GlyphShape(1, 1), g1 = GlyphShape(1, 1, 30);
    // DefineFont stores no glyph count. The first offset, 4, is also the size of the offset table,
    // and at 2 bytes an entry that means two glyphs.
    const Bytes body = BitString().u16(7).u16(4).u16(uint16_t(4 + g0.size())).raw(g0).raw(g1).bytes();
    ReadBack back(FileOf({{10, body}}));
    ASSERT_TRUE(back.ok);
    const flaFont* font = back.movie.getBloatedFont(7);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->getGlyphs().size(), 2u);
    EXPECT_TRUE(font->getCodes().empty());
    // The second glyph is the one checked, as it is found only if its offset was followed. Its
    // edge starts at 10 and is 30 long, so it ends at 40.
    const std::span<const flaPoint> edge = font->getGlyphs()[1]->GetSubGeometries()[0]->GetStrokes()[0].stroke;
    ASSERT_EQ(edge.size(), 2u);
    EXPECT_NEAR(edge[0].x, 10 * kReadScale, 1e-7);
    EXPECT_NEAR(edge[1].x, 40 * kReadScale, 1e-7);
}

TEST(SwfFontDecoding, DefineFont2NarrowAndWideCodesAndOffsets)
{
    const Bytes g0 = GlyphShape(1, 1), g1 = GlyphShape(1, 1, 30);
    struct Case {
        bool wideOffsets, wideCodes;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        BitString b;
        // After four clear flags come the two widths under test, then italic set and bold clear.
        // The 3 is the language byte.
        b.u16(9).field(0, 4).field(c.wideOffsets, 1).field(c.wideCodes, 1).bits("1 0").u8(3);
        b.u8(3).u8('S').u8('e').u8('r').u16(2);
        // Three entries, one per glyph and one for the code table, of 4 or 2 bytes. The first
        // glyph begins right after them.
        const unsigned table = c.wideOffsets ? 12 : 6;
        for (unsigned offset : {table, unsigned(table + g0.size()), unsigned(table + g0.size() + g1.size())}) {
            if (c.wideOffsets)
                b.u32(offset);
            else
                b.u16(offset);
        }
        b.raw(g0).raw(g1);
        // The two flags are independent: code width must not be inferred from offset width. The
        // first code is beyond one byte in the wide case, so reading only half of it would show.
        if (c.wideCodes)
            b.u16(0x263A).u16('b');
        else
            b.u8('a').u8('b');
        ReadBack back(FileOf({{48, b.bytes()}}));
        ASSERT_TRUE(back.ok);
        const flaFont* font = back.movie.getBloatedFont(9);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getInfo().name, UT_String("Ser"));
        EXPECT_TRUE(font->getInfo().italic);
        EXPECT_FALSE(font->getInfo().bold);
        // The flags are printed on failure to tell which of the four combinations broke.
        ASSERT_EQ(font->getGlyphs().size(), 2u) << c.wideOffsets << c.wideCodes;
        const std::vector<unsigned short> codes = {static_cast<unsigned short>(c.wideCodes ? 0x263A : 'a'), 'b'};
        EXPECT_EQ(font->getCodes(), codes);
    }
}

TEST(SwfFontDecoding, FontInfoAndFontInfo2CompleteTheFontTheyName)
{
    const Bytes g0 = GlyphShape(1, 1);
    // A single offset of 2, hence one glyph, and neither name nor codes: those come only from the
    // info tag.
    const Bytes font = BitString().u16(4).u16(2).raw(g0).bytes();
    // The last three flags are italic, bold and wide codes, so the one code takes 16 bits. The tag
    // carries no count of codes; here there is one, for the font's one glyph.
    const Bytes info = BitString().u16(4).u8(2).u8('M').u8('o').bits("00 0 0 0 1 1 1").u16(0x41).bytes();
    // With the flags clear the code is a single byte. The 1 before it is the language; a reader
    // that did not skip it would take 1 as the code instead of 0x42.
    const Bytes info2 = BitString().u16(4).u8(1).u8('X').bits("00 0 0 0 0 0 0").u8(1).u8(0x42).bytes();
    {
        ReadBack back(FileOf({{10, font}, {13, info}}));
        const flaFont* f = back.movie.getBloatedFont(4);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getInfo().name, UT_String("Mo"));
        EXPECT_TRUE(f->getInfo().italic);
        EXPECT_TRUE(f->getInfo().bold);
        EXPECT_EQ(f->getCodes(), std::vector<unsigned short>{0x41});
    }
    {
        // The same but for the language byte before the codes.
        ReadBack back(FileOf({{10, font}, {62, info2}}));
        const flaFont* f = back.movie.getBloatedFont(4);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getInfo().name, UT_String("X"));
        EXPECT_EQ(f->getCodes(), std::vector<unsigned short>{0x42});
    }
}

TEST(SwfFontDecoding, FontInfoMatchingNoFontSaysSo)
{
    // Empty names and no codes: the tags are well formed, and only their font ids, 77 and 78,
    // match nothing.
    const Bytes info = BitString().u16(77).u8(0).bits("00000000").bytes();
    const Bytes info2 = BitString().u16(78).u8(0).bits("00000000").u8(1).bytes();
    // Must exist before the file is read, because the messages are logged while ReadBack is being
    // constructed.
    LogCapture log;
    ReadBack back(FileOf({{13, info}, {62, info2}}));
    const std::string err = log.Text();
    EXPECT_NE(err.find("Cannot match DefineFontInfo (font id 77) to any previously defined font\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Cannot match DefineFontInfo2 (font id 78) to any previously defined font\n"),
              std::string::npos);
    // A second capture keeps the earlier messages out, which allows comparing the whole text and
    // not just searching it.
    LogCapture tag;
    flaMovie movie;
    // 11 is the code of DefineText, so it is not among the tags that can define a font.
    movie.AddImportFont(new ImportDefineFont, 11);
    EXPECT_EQ(tag.Text(), "Invalid SWF font tag code\n");
}

namespace {

Bytes TextTag(int fontId, int glyphIndex)
{
    // Empty bounds and a matrix without scale, rotation or translation, so positions depend on the
    // record alone. Glyph indices have 2 bits and advances 8. The flags give font, colour and x
    // offset but no y offset. The same glyph is placed twice, 50 twips apart.
    return BitString()
        .u16(30)
        .field(1, 5).field(0, 1).field(0, 1).field(0, 1).field(0, 1).align()
        .bits("0 0 0").field(0, 5).align()
        .u8(2).u8(8)
        .bits("1 000 1 1 0 1").u16(uint16_t(fontId)).u8(255).u8(0).u8(0).u16(40).u16(1024)
        .u8(2).field(glyphIndex, 2).field(50, 8).field(glyphIndex, 2).field(50, 8)
        .align()
        .u8(0)
        .bytes();
}

} // namespace

TEST(SwfFontDecoding, TextPlacesGlyphOutlinesAndAMissingFontAddsNone)
{
    const Bytes font = BitString().u16(4).u16(2).raw(GlyphShape(1, 1)).bytes();
    {
        ReadBack back(FileOf({{10, font}, {11, TextTag(4, 0)}}));
        flaTextGeometry* text = back.Text();
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->BuildBloated(back.movie));
        const auto& subs = text->getDrawing().GetSubGeometries();
        // Two entries with the same glyph still give two outlines, each with its own position.
        ASSERT_EQ(subs.size(), 2u);
        // Scale 1024 / 1024, x offset 40 then + 50: the second glyph's edge starts at 10 + 90.
        const std::span<const flaPoint> second = subs[1]->GetStrokes()[0].stroke;
        // The sum is the glyph's own 10, the record's 40 and the first entry's advance of 50. With
        // no y offset, y stays at the glyph's 20.
        EXPECT_NEAR(second[0].x, 100 * kReadScale, 1e-7);
        EXPECT_NEAR(second[0].y, 20 * kReadScale, 1e-7);
        // The record's colour replaces the black of the font's glyph.
        EXPECT_EQ(subs[1]->GetFills()[0]->colour, (flaRGBA{255, 0, 0, 255}));
    }
    {
        // The text names font 5 while the file defines only font 4. Decoding still succeeds, and
        // the text simply has no outlines.
        ReadBack back(FileOf({{10, font}, {11, TextTag(5, 0)}}));
        flaTextGeometry* text = back.Text();
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->BuildBloated(back.movie));
        EXPECT_TRUE(text->getDrawing().GetSubGeometries().empty());
    }
}

// A glyph whose records use fill index 3 with 2 index bits refers to one of
// its black fills; fills are made only up to the highest index used.
TEST(SwfFontDecoding, GlyphFillIndexWithinItsBits)
{
    // The last case is the important one: 15 index bits could address 32767 fills, yet only 2 may
    // be made as the highest index used is 2. In the first case the index fills its 2 bits
    // completely.
    struct Case {
        int bits, index;
        size_t fills;
    } cases[] = {{2, 3, 3}, {2, 1, 1}, {15, 2, 2}};
    for (const Case& c : cases) {
        const Bytes font = BitString().u16(4).u16(2).raw(GlyphShape(c.bits, c.index)).bytes();
        ReadBack back(FileOf({{10, font}}));
        const flaFont* f = back.movie.getBloatedFont(4);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->getGlyphs().size(), 1u) << c.bits;
        const flaSubGeometry& sub = *f->getGlyphs()[0]->GetSubGeometries()[0];
        ASSERT_EQ(sub.GetFills().size(), c.fills) << c.bits;
        const auto& stroke = sub.GetStrokes()[0];
        // Indices count from 1, with 0 meaning no fill, so index 3 needs three fills and must lead
        // to an existing one.
        EXPECT_EQ(stroke.fill1Index, c.index);
        ASSERT_NE(stroke.style.fillStyle1, nullptr);
        EXPECT_EQ(stroke.style.fillStyle1->colour, Black());
    }
}

// ---------------------------------------------------------------- DejaVu through fontTools

namespace {

// Absolute positions in twips. The start is implied by the previous edge, and the control point
// means something only for a curve.
struct Edge {
    bool curve;
    double cx, cy, x, y;
};

std::string EdgeText(const Edge& e)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s (%.1f, %.1f) (%.1f, %.1f)", e.curve ? "Q" : "L", e.cx, e.cy, e.x, e.y);
    return text;
}

// The fatal size check leaves only this helper, not the calling test. Positions are absolute, so
// rounding that adds up from edge to edge goes beyond the one twip allowed and is caught.
void ExpectSameEdges(const std::vector<Edge>& got, const std::vector<Edge>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        const Edge& g = got[i];
        const Edge& w = want[i];
        // Control points are left out of the comparison for straight edges, since the lists being
        // compared fill them in differently there.
        const bool same = g.curve == w.curve && std::fabs(g.x - w.x) <= 1 && std::fabs(g.y - w.y) <= 1 &&
                          (!g.curve || (std::fabs(g.cx - w.cx) <= 1 && std::fabs(g.cy - w.cy) <= 1));
        EXPECT_TRUE(same) << what << " edge " << i << ": " << EdgeText(g) << " wanted " << EdgeText(w);
        // Stops at the first difference: one wrong edge usually shifts those after it, and the
        // rest would be noise.
        if (!same)
            return;
    }
}

} // namespace

// DejaVu glyphs read by fontTools are written as a DefineFont2: the
// independent reader and ours find the glyph count, the codes and each
// glyph's edges at fontTools' points in twips (within one).
TEST(SwfFontReference, DejaVuGlyphsReadBackByTheIndependentReader)
{
    const QString fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string chars = "Ag&@8";
    const ProcessResult py = RunProgram(
        "/usr/bin/python3", {QString(VZ_SOURCE_ROOT) + "/tests/swf/py/glyph_outlines.py", fontFile, QString::fromStdString(chars)});
    ASSERT_EQ(py.exitCode, 0) << py.err << "\n(python3-fonttools and fonts-dejavu-core: see scripts/deps.sh)";
    const QJsonObject outlines = QJsonDocument::fromJson(QByteArray::fromStdString(py.out)).object();
    // Glyphs in font tags are drawn in an em of 1024 units. In a font with 2048 units to the em,
    // for example, each unit becomes half of one.
    const double toTwips = 1024.0 / outlines["unitsPerEm"].toDouble();
    const QJsonArray glyphs = outlines["glyphs"].toArray();
    ASSERT_EQ(glyphs.size(), int(chars.size()));

    flaMovie movie;
    movie.SetFrameSize(500, 400);
    flaFont* font = movie.getFont(fontInfo(UT_String("DejaVu Sans"), false, false));
    std::vector<std::vector<Edge>> expected;
    for (const QJsonValue& gv : glyphs) {
        const QJsonObject g = gv.toObject();
        auto* glyph = new flaGlyphGeometry;
        flaSubGeometry* sub = glyph->AddChildGeometry();
        flaColor* fill = sub->CreateSolidColour(Black(), 0);
        std::vector<Edge> edges;
        for (const QJsonValue& cv : g["contours"].toArray()) {
            const QJsonObject c = cv.toObject();
            auto at = [&](const QJsonValue& p) {
                // The sign of y is turned because TrueType has y growing upwards and SWF
                // downwards.
                return std::pair<double, double>(p.toArray()[0].toDouble() * toTwips, -p.toArray()[1].toDouble() * toTwips);
            };
            auto* stroke = new flaStroke;
            // The pen position, moved to the end of each segment at the foot of the loop below.
            auto [x, y] = at(c["start"]);
            for (const QJsonValue& sv : c["segments"].toArray()) {
                const QJsonObject s = sv.toObject();
                const QJsonArray pts = s["points"].toArray();
                const bool curve = s["kind"].toString() == "Q";
                // A straight segment gets its own start as control point, so lines and curves can
                // share one stroke of triples. The reader is still expected to see it as a
                // straight edge.
                const auto [cx, cy] = curve ? at(pts[0]) : std::pair<double, double>(x, y);
                const auto [ex, ey] = at(pts[pts.size() - 1]);
                // Model units: a twip is 1/20.
                stroke->AddPoint(float(x / 20), float(y / 20));
                stroke->AddPoint(float(cx / 20), float(cy / 20));
                stroke->AddPoint(float(ex / 20), float(ey / 20));
                // A segment that ends where it starts goes into the stroke but is not expected
                // back as an edge.
                if (ex != x || ey != y)
                    edges.push_back({curve, cx, cy, ex, ey});
                x = ex;
                y = ey;
            }
            sub->AddStroke(stroke, new flaStyle(0, nullptr, fill, nullptr));
        }
        expected.push_back(edges);
        // Kept as a fraction of the em, so multiplying by the font size gives the advance, as in
        // MakeFont.
        font->addCode(static_cast<unsigned short>(g["code"].toInt()), glyph,
                      float(g["advance"].toDouble() / outlines["unitsPerEm"].toDouble()));
    }
    flaTextGeometry text(movie.GetNewCharacterId());
    text.setFontId(font->getId());
    text.setFontSize(20);
    text.setText(UT_String(chars.c_str()));
    text.UpdateBBox(0, 0);
    text.UpdateBBox(100, 20);
    const Bytes file = WriteFile(movie, {&text});
    const QJsonArray tags = NodeTags(file);

    const QJsonObject node = NodeTag(tags, "DefineFont");
    ASSERT_EQ(node["glyphs"].toArray().size(), glyphs.size());
    for (int i = 0; i < glyphs.size(); ++i) {
        EXPECT_EQ(node["codeUnits"].toArray()[i].toInt(), glyphs[i].toObject()["code"].toInt());
        std::vector<Edge> edges;
        double x = 0, y = 0;
        for (const QJsonValue& rv : node["glyphs"].toArray()[i].toObject()["records"].toArray()) {
            const QJsonObject r = rv.toObject();
            // Type 1 is a change of state, not an edge. Its move, if there is one, is measured
            // from the glyph's origin and therefore replaces the pen position instead of adding to
            // it.
            if (r["type"].toInt() == 1) {
                if (r.contains("moveTo")) {
                    x = r["moveTo"].toObject()["x"].toDouble();
                    y = r["moveTo"].toObject()["y"].toDouble();
                }
                continue;
            }
            // This reader gives both the end and the control point of a curve relative to the
            // edge's start, so neither is added to the other.
            const QJsonObject d = r["delta"].toObject();
            Edge e{r.contains("controlDelta"), 0, 0, x + d["x"].toDouble(), y + d["y"].toDouble()};
            if (e.curve) {
                e.cx = x + r["controlDelta"].toObject()["x"].toDouble();
                e.cy = y + r["controlDelta"].toObject()["y"].toDouble();
            }
            edges.push_back(e);
            x = e.x;
            y = e.y;
        }
        ExpectSameEdges(edges, expected[size_t(i)], "independent reader, glyph " + std::to_string(i));
    }

    const QJsonArray entries = NodeTag(tags, "DefineText")["records"].toArray()[0].toObject()["entries"].toArray();
    ASSERT_EQ(entries.size(), glyphs.size());
    for (int i = 0; i < glyphs.size(); ++i) {
        float advance = 0;
        ASSERT_TRUE(font->getAdvance(static_cast<unsigned short>(chars[size_t(i)]), advance, 20.0f));
        EXPECT_EQ(entries[i].toObject()["index"].toInt(), i);
        // The advance is cut towards zero and not rounded. The frame is 500 wide, so no scaling
        // enters.
        EXPECT_EQ(entries[i].toObject()["advance"].toInt(), int(std::trunc(advance)));
    }

    ReadBack back(file);
    ASSERT_TRUE(back.ok);
    const flaFont* read = back.movie.getBloatedFont(font->getId());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getCodes(), font->getCodes());
    EXPECT_EQ(read->getInfo().name, UT_String("DejaVu Sans"));
    ASSERT_EQ(read->getGlyphs().size(), size_t(glyphs.size()));
    int width = 0, height = 0;
    back.movie.GetFrameSize(width, height);
    // The same factor as kReadScale, worked out from the width in the file just read; dividing by
    // it turns decoded points back into twips.
    const double k = 1.0 / (double(width) * 20.0);
    for (size_t i = 0; i < read->getGlyphs().size(); ++i) {
        std::vector<Edge> edges;
        for (const flaSubGeometry* sub : read->getGlyphs()[i]->GetSubGeometries())
            for (const auto& s : sub->GetStrokes()) {
                const std::span<const flaPoint> p = s.stroke;
                // Straight strokes come back as a chain in which each point after the first ends
                // an edge. Curved ones come back as triples of start, control and end, hence the
                // step of 3; the start is skipped because the previous edge already gave it.
                if (s.style.straight) {
                    for (size_t j = 1; j < p.size(); ++j)
                        edges.push_back({false, 0, 0, p[j].x / k, p[j].y / k});
                } else {
                    for (size_t j = 0; j + 2 < p.size(); j += 3)
                        edges.push_back({true, p[j + 1].x / k, p[j + 1].y / k, p[j + 2].x / k, p[j + 2].y / k});
                }
            }
        ExpectSameEdges(edges, expected[i], "our reader, glyph " + std::to_string(i));
    }
}

// A text's first record places it by offsets of 16 signed bits (twips): an
// offset past them is refused before anything is written, never wrapped
// onto the other side of the drawing.
TEST(SwfText, OffsetsPastTheirFieldAreRefusedNotWrapped)
{
    struct Row {
        float x, y; // the record offset; the box's maximum y (4) is added to y
        bool written;
    };
    // The rows lie on both sides of the limit in x and y, for both signs. The last two show that
    // the box's 4 is added before the check: −1643 becomes −1639, which is 32780 twips the other
    // way.
    const Row rows[] = {
        {1638.0f, 0.0f, true},    // 32760 twips
        {1639.0f, 0.0f, false},   // 32780
        {-1638.0f, 0.0f, true},
        {-1639.0f, 0.0f, false},
        {0.0f, 1634.0f, true},    // (1634 + 4) x 20 = 32760
        {0.0f, 1636.0f, false},   // 32800
        {0.0f, -1643.0f, false},  // -32780
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
        // A fresh fixture for each row, so that a write broken off by an exception cannot affect
        // the next.
        TextFixture f;
        f.text->setText(UT_String("AC"));
        f.text->setRecordOffset({r.x, r.y}, {9, 9});
        if (r.written) {
            const std::vector<Tag> tags = TagsOf(f.Write());
            ASSERT_GE(tags.size(), 2u);
            EXPECT_EQ(tags[1].code, 11);
            continue;
        }
        try {
            f.Write();
            // Reached only if Write returns, which would mean that the offset was written in some
            // altered form.
            ADD_FAILURE() << "written";
        } catch (const flaFormatLimit& limit) {
            EXPECT_EQ(limit.GetKind(), flaFormatLimit::kTextOffset);
            // The exception carries the offset as it was before any narrowing; a value already
            // wrapped to 16 bits could not exceed 32767.
            EXPECT_GT(std::abs(limit.GetValue()), 32767);
        }
    }
}
