// The palette tag: flash keys, the chunk written and read back, the 8-bit
// text chunk of older files and the damage the reader leaves alone.
#include "SwfTestCharacters.h"
#include "SwfTestSupport.h"

#include "swf/flaMovie.h"
#include "swf/flaPalette.h"
#include "swf/flaRead.h"

#include <gtest/gtest.h>

#include <functional>

using namespace swftest;

namespace {

// Appends the low byte first by shifting, so the result does not depend on the byte order of the
// machine.
void Le32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Appends 8-bit text and its terminating zero; the zero is the sole mark of where it ends.
void Text(Bytes& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// A file of one empty frame followed by a tag 731 of the given body.
Bytes MovieWithTag(const Bytes& body)
{
    // The length in bytes 4 to 7 starts as zero and is filled in below, once the size is known.
    // The frame count of 1 matches the single ShowFrame.
    Bytes file = BitString()
                     .raw({'F', 'W', 'S', 6, 0, 0, 0, 0})
                     .field(15, 5).field(0, 15).field(12800, 15).field(0, 15).field(9600, 15).align()
                     .u16(24 << 8).u16(1).bytes();
    // Code 1 with length 0: 1 << 6 = 0x0040, low byte first.
    file.push_back(0x40); // ShowFrame
    file.push_back(0x00);
    // A length field of 63 announces a 32-bit length after the header: 731 << 6 | 63 = 0xB6FF, low
    // byte first.
    file.push_back(0xFF); // 731, long form
    file.push_back(0xB6);
    Le32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    file.push_back(0);
    file.push_back(0);
    const uint32_t n = uint32_t(file.size());
    // Has to come after the last byte is appended, because the stored length covers the whole file
    // with its End tag.
    for (int i = 0; i < 4; ++i)
        file[size_t(4 + i)] = static_cast<unsigned char>(n >> (8 * i));
    return file;
}

// The zero-terminated text that must stand in front of the chunk. With its first letter changed,
// the reader ignores the tag.
Bytes Identification()
{
    Bytes b;
    Text(b, "VORLZASKINC");
    return b;
}

// The "PALT" chunk of an older exporter: 8-bit names and the id as text.
Bytes TextChunk(const std::vector<std::pair<uint32_t, uint32_t>>& keys, const std::vector<std::string>& records)
{
    // Layout: the number of keys, the number of records, the key and index pairs, one offset for
    // each record, then the records.
    Bytes body;
    Bytes offsets, data;
    for (size_t i = 0; i < records.size(); ++i) {
        // Offsets count from the start of the record data, not of the chunk: the first is 0, the
        // second is the length of the first record.
        Le32(offsets, uint32_t(data.size()));
        data.insert(data.end(), records[i].begin(), records[i].end());
    }
    Le32(body, uint32_t(keys.size()));
    Le32(body, uint32_t(records.size()));
    for (const auto& [key, index] : keys) {
        Le32(body, key);
        Le32(body, index);
    }
    body.insert(body.end(), offsets.begin(), offsets.end());
    body.insert(body.end(), data.begin(), data.end());
    Bytes chunk = {'P', 'A', 'L', 'T'};
    // The stored length leaves out the eight bytes of name and length in front of the body.
    Le32(chunk, uint32_t(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::string TextRecord(const std::string& palette, const std::string& colour, const std::string& id)
{
    // The zeros are added as characters. Adding the literal "\0" would append nothing, since it
    // reads as an empty string.
    return palette + '\0' + colour + '\0' + id + '\0';
}

std::unique_ptr<flaMovie> Read(const Bytes& file)
{
    auto movie = std::make_unique<flaMovie>();
    // A palette tag that is ignored must not make the read fail, so success is expected here for
    // the damaged tags too.
    EXPECT_TRUE(movie->ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
    return movie;
}

} // namespace

TEST(SwfPalette, FlashKeys)
{
    // The high half is twice the style index, plus one for a line style; the low half is the
    // character id. Style 2 gives 4 as a fill and 5 as a line.
    EXPECT_EQ(flaPalette::CreateFlashKey(5, 2, false), 0x00040005u);
    EXPECT_EQ(flaPalette::CreateFlashKey(5, 2, true), 0x00050005u);
    EXPECT_EQ(flaPalette::CreateFlashKey(0x12345, 0, false), 0x00002345u) << "the id's low 16 bits";
}

TEST(SwfPalette, WrittenAndReadBack)
{
    flaMovie movie;
    // Must be set before the palette is asked for, since GetPaletteInformation returns null
    // without it.
    movie.m_paletteFlag = true;
    flaPalette* palette = movie.GetPaletteInformation();
    ASSERT_NE(palette, nullptr);
    // The keys are 0x00020003, 0x00030003 and 0x00040004, already in ascending order, which is the
    // order the chunk lists them in.
    const uint32_t fill = flaPalette::CreateFlashKey(3, 1, false), line = flaPalette::CreateFlashKey(3, 1, true);
    const uint32_t other = flaPalette::CreateFlashKey(4, 2, false);
    palette->AddColourIndex(fill, 0x0123456789ABCDEFll, UT_String("Crimson"), UT_String("Main"));
    // Same colour id under another key: a key is added, but it shares the record of the first.
    palette->AddColourIndex(line, 0x0123456789ABCDEFll, UT_String("Crimson"), UT_String("Main"));
    palette->AddColourIndex(other, -2, UT_String("Sky \u00e9t\u00e9"), UT_String("Second"));
    palette->AddColourIndex(other, 99, UT_String("ignored"), UT_String("ignored")); // key present
    EXPECT_EQ(palette->GetKeyCount(), 3u);
    ASSERT_EQ(palette->GetColours().size(), 2u) << "two styles of one colour id give one record";
    EXPECT_EQ(palette->GetPalettes().size(), 2u);

    flaDump dump(640, nullptr);
    movie.CreateFrames(1);
    // The header has to go into the buffer before the tags; FirstTagOffset below relies on it.
    ASSERT_TRUE(movie.DumpHeaderToBuffer(dump));
    ASSERT_TRUE(movie.DumpMovieToBuffer(dump));
    const Bytes& file = dump.GetBuffer();
    const std::vector<Tag> tags = WalkTags(file, FirstTagOffset(file));
    ASSERT_EQ(Codes(tags), (std::vector<int>{9, 1, 731, 0}));
    const Bytes& body = tags[2].body;

    // Identification, "PAL1", the chunk length, K = 3 and C = 2, the pairs in
    // key order, the offsets, the records.
    Bytes expected = Identification();
    expected.insert(expected.end(), {'P', 'A', 'L', '1'});
    Bytes chunk;
    Le32(chunk, 3);
    Le32(chunk, 2);
    // Fill and line both name record 0, the colour they share, and the third key names record 1.
    for (auto [key, index] : {std::pair{fill, 0u}, {line, 0u}, {other, 1u}}) {
        Le32(chunk, key);
        Le32(chunk, index);
    }
    // A record opens with the colour id as eight bytes, low byte first. The colour name and the
    // palette name follow as zero-terminated 16-bit text.
    Bytes records = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
    for (const char* s : {"Crimson", "Main"}) {
        for (const char* c = s; *c; ++c)
            records.insert(records.end(), {static_cast<unsigned char>(*c), 0});
        records.insert(records.end(), {0, 0});
    }
    // The second record starts after 8 + 16 + 10 = 34 bytes: the id, "Crimson" and "Main", each
    // text with its two-byte zero.
    const uint32_t second = uint32_t(records.size());
    // -2 as a 64-bit two's complement number, which shows that negative ids survive.
    records.insert(records.end(), {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    for (unsigned short u : UT_String("Sky \u00e9t\u00e9"))
        records.insert(records.end(), {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)});
    records.insert(records.end(), {0, 0});
    for (const char* c = "Second"; *c; ++c)
        records.insert(records.end(), {static_cast<unsigned char>(*c), 0});
    records.insert(records.end(), {0, 0});
    Le32(chunk, 0);
    Le32(chunk, second);
    chunk.insert(chunk.end(), records.begin(), records.end());
    // 8 bytes of counts, 24 of pairs, 8 of offsets and 72 of records: the length is 112.
    Le32(expected, uint32_t(chunk.size()));
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(Hex(body), Hex(expected));

    // Read back equal.
    const auto read = Read(file);
    const flaPalette* back = read->GetExistingPaletteInformation();
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsText());
    ASSERT_EQ(back->GetKeyCount(), 3u);
    ASSERT_EQ(back->GetColours().size(), 2u);
    for (uint32_t key : {fill, line, other}) {
        const flaPalette::ColourInfo* a = palette->GetColourInformation(key);
        const flaPalette::ColourInfo* b = back->GetColourInformation(key);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetColourId(), a->GetColourId());
        EXPECT_EQ(b->GetName(), a->GetName());
        EXPECT_EQ(b->GetPaletteName(), a->GetPaletteName());
    }
    // Pointer equality: after reading, the two keys still share one record and do not hold equal
    // copies.
    EXPECT_EQ(back->GetColourInformation(fill), back->GetColourInformation(line));
    EXPECT_FALSE(back->IsColourPresent(flaPalette::CreateFlashKey(9, 9, false)));
}

TEST(SwfPalette, NoRecordedColourWritesNoTag)
{
    // Creating the palette object must make no difference to the output: without a recorded colour
    // the tag is left out either way.
    for (const bool asked : {false, true}) {
        flaMovie movie;
        movie.m_paletteFlag = true;
        movie.CreateFrames(1);
        if (asked)
            movie.GetPaletteInformation(); // created, nothing recorded
        flaDump dump(640, nullptr);
        movie.DumpHeaderToBuffer(dump);
        movie.DumpMovieToBuffer(dump);
        EXPECT_EQ(Codes(WalkTags(dump.GetBuffer(), FirstTagOffset(dump.GetBuffer()))), (std::vector<int>{9, 1, 0}));
    }
    flaMovie plain;
    EXPECT_EQ(plain.GetPaletteInformation(), nullptr) << "without the palette flag";
}

TEST(SwfPalette, TextChunkOfOlderFiles)
{
    Bytes body = Identification();
    // The keys are deliberately out of order, and two of them point at record 0.
    const Bytes chunk = TextChunk({{0x00030007, 1}, {0x00010007, 0}, {0x00020007, 0}},
                                  {TextRecord("Main", "Gr\xfcn", "12345678ab"), TextRecord("Other", "Blue", "7")});
    body.insert(body.end(), chunk.begin(), chunk.end());
    const auto movie = Read(MovieWithTag(body));
    const flaPalette* palette = movie->GetExistingPaletteInformation();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->IsText());
    ASSERT_EQ(palette->GetKeyCount(), 3u);
    // A stored key's high half is the style index plus one.
    const flaPalette::ColourInfo* blue = palette->GetColourInformation(0x00040007);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->GetName(), UT_String("Blue"));
    EXPECT_EQ(blue->GetPaletteName(), UT_String("Other"));
    // A one-character id fills just the lowest byte, with the character code and not the number 7.
    EXPECT_EQ(blue->GetColourId(), '7');
    const flaPalette::ColourInfo* green = palette->GetColourInformation(0x00000007);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green, palette->GetColourInformation(0x00020007));
    EXPECT_EQ(green->GetName(), UT_A2W("Gr\xfcn")) << "8-bit names";
    // "12345678ab": bytes 8 and 9 fold into bytes 0 and 1.
    uint64_t id = 0;
    const std::string text = "12345678";
    // Builds the id from the highest byte down, so the first character ends up lowest. Byte 0 is
    // '1' ^ 'a' = 0x50 and byte 1 is '2' ^ 'b' = 0x50.
    for (int i = 7; i >= 0; --i)
        id = id << 8 | uint8_t(text[size_t(i)] ^ (i == 0 ? 'a' : i == 1 ? 'b' : 0));
    EXPECT_EQ(uint64_t(green->GetColourId()), id);
}

TEST(SwfPalette, WhatTheReaderIgnores)
{
    // Builds a chunk from loose parts, so that counts, offsets and records can contradict each
    // other. lengthDelta falsifies the stored length alone.
    const auto pal1 = [](const std::vector<std::pair<uint32_t, uint32_t>>& keys, const std::vector<uint32_t>& offsets,
                         const Bytes& records, int lengthDelta = 0) {
        Bytes body;
        Le32(body, uint32_t(keys.size()));
        Le32(body, uint32_t(offsets.size()));
        for (const auto& [key, index] : keys) {
            Le32(body, key);
            Le32(body, index);
        }
        for (uint32_t o : offsets)
            Le32(body, o);
        body.insert(body.end(), records.begin(), records.end());
        Bytes chunk = {'P', 'A', 'L', '1'};
        Le32(chunk, uint32_t(int(body.size()) + lengthDelta));
        chunk.insert(chunk.end(), body.begin(), body.end());
        return chunk;
    };
    const Bytes record = {1, 0, 0, 0, 0, 0, 0, 0, 'A', 0, 0, 0, 'P', 0, 0, 0}; // id 1, "A", "P"
    Bytes two = record;
    // The same 16 bytes with colour id 2, so a check can tell which of the two records a key
    // reached.
    two[0] = 2;
    Bytes both = record;
    both.insert(both.end(), two.begin(), two.end());
    const Bytes good = pal1({{0x20001, 0}}, {0}, record);

    struct Case {
        const char* name;
        Bytes body;
        size_t keys; // 0 and no palette when ignored
        // May be empty; the loop tests it before the call, because calling an empty std::function
        // throws.
        std::function<void(const flaPalette&)> check;
    };
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    Bytes otherId = Identification();
    otherId[0] = 'W';
    // Records are read in sequence, and each goes to the slot whose offset equals its start. With
    // offsets {0, 5} the second record starts at 16, which no slot names. In the last case
    // 0x7FFFFFFF keys of eight bytes each would come out as -8 in signed 32-bit arithmetic, so the
    // count must not pass as small.
    const Case cases[] = {
        {"the chunk as written", join({Identification(), good}), 1, nullptr},
        {"another identification", join({otherId, good}), 0, nullptr},
        {"short identification", Bytes{'V', 'O', 'R'}, 0, nullptr},
        {"unknown chunk name", join({Identification(), Bytes{'P', 'A', 'L', '2'}, Bytes(good.begin() + 4, good.end())}), 0, nullptr},
        {"a chunk longer than its tag", join({Identification(), pal1({{0x20001, 0}}, {0}, record, 1)}), 0, nullptr},
        {"a second chunk is not read", join({Identification(), good, pal1({{0x40001, 0}}, {0}, two)}), 1,
         [](const flaPalette& p) { EXPECT_TRUE(p.IsColourPresent(0x20001)); EXPECT_FALSE(p.IsColourPresent(0x40001)); }},
        {"a key whose index is not below C", join({Identification(), pal1({{0x20001, 0}, {0x40001, 1}}, {0}, record)}), 1,
         [](const flaPalette& p) { EXPECT_FALSE(p.IsColourPresent(0x40001)); }},
        {"a record whose offset no slot names is dropped",
         join({Identification(), pal1({{0x20001, 0}, {0x40001, 1}}, {0, 5}, both)}), 1,
         [](const flaPalette& p) {
             EXPECT_EQ(p.GetColours().size(), 1u);
             EXPECT_FALSE(p.IsColourPresent(0x40001)) << "its slot stays empty";
         }},
        {"a record stored in the first slot naming its offset",
         join({Identification(), pal1({{0x20001, 0}, {0x40001, 1}}, {uint32_t(record.size()), 0}, both)}), 2,
         [](const flaPalette& p) {
             // Slot 0 names offset 16, where the record with id 2 starts, and slot 1 names offset
             // 0. The key with index 0 therefore gets id 2.
             EXPECT_EQ(p.GetColourInformation(0x20001)->GetColourId(), 2);
             EXPECT_EQ(p.GetColourInformation(0x40001)->GetColourId(), 1);
         }},
        {"keys and offsets without records", join({Identification(), pal1({{0x20001, 0}}, {0}, {}, 0)}), 0, nullptr},
        // The second record's names run past the chunk: the first, already
        // read, must be freed with the refused tag (the leak checker tells).
        {"a record cut short after a whole one",
         join({Identification(), pal1({{0x20001, 0}, {0x40001, 1}}, {0, uint32_t(record.size())},
                                      join({record, Bytes(two.begin(), two.begin() + 10)}))}),
         0, nullptr},
        {"counts larger than the chunk", join({Identification(), Bytes{'P', 'A', 'L', '1', 8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}}), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = Read(MovieWithTag(c.body));
        EXPECT_EQ(movie->GetFrameCount(), 1) << "the movie is read whatever the tag holds";
        const flaPalette* p = movie->GetExistingPaletteInformation();
        if (c.keys == 0) {
            // Both outcomes are accepted, so the test does not settle whether an ignored tag
            // leaves an empty palette object behind.
            EXPECT_TRUE(p == nullptr || p->GetKeyCount() == 0);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetKeyCount(), c.keys);
        if (c.check)
            c.check(*p);
    }
}
