// The movie writer: the header and tag order of a whole file, each frame
// written as the difference from the one before, the MATRIX and
// CXFORMWITHALPHA records, the size accounting and a failed write.
#include "SwfTestCharacters.h"
#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaActions.h"
#include "swf/flaBitmaps.h"
#include "swf/flaMovie.h"
#include "swf/flaSprite.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace swftest;

namespace {

// A file that cannot be opened gives an empty Bytes, the same as an empty file, so callers check
// the size before they index into the result.
Bytes ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    return Bytes(data.begin(), data.end());
}

// Gives a new[] buffer that the tests hand to a bitmap or to the movie and never delete
// themselves. At least one byte is allocated, so empty input still yields a distinct pointer.
char* Copy(const Bytes& bytes)
{
    auto* data = new char[bytes.size() ? bytes.size() : 1];
    std::memcpy(data, bytes.data(), bytes.size());
    return data;
}

// A movie with every kind of tag the writer knows: two preloader frames,
// Protect, JPEG tables, one bitmap of each kind, two frames, the palette tag.
struct FullMovie {
    flaMovie movie;
    // Points at the character handed to the movie in the constructor. It is kept here for its id
    // and is not deleted by this struct.
    TagShape* shape = nullptr;

    // With preloader false the first loop is skipped, so the two scene frames are frames 0 and 1
    // instead of 2 and 3.
    explicit FullMovie(bool preloader = true)
    {
        movie.SetFrameSize(640, 480);
        movie.SetFrameRate(24);
        movie.m_protect = true;
        movie.m_preloader = preloader;
        movie.m_paletteFlag = true;
        if (preloader) {
            for (int i = 0; i < 2; ++i) {
                movie.CreateFrames(1);
                auto* background = new flaActionSetBackgroundColor;
                background->SetColor(10, 20, 30, 255);
                // The preloader frames are built from explicit actions, background first and
                // ShowFrame second. That order is what appears as tags 9, 1 for each of them.
                movie.GetFrame(i)->PlaceNewActionInFrame(background);
                movie.GetFrame(i)->PlaceNewActionInFrame(new flaActionShowFrame);
            }
        }
        const Bytes tables = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x02, 0xFF, 0xD9};
        movie.SetJPEGTables(reinterpret_cast<unsigned char*>(Copy(tables)), uint32_t(tables.size()));
        const Bytes body = {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
        movie.AddJPEG(new flaBitsJpeg(movie, 0, Copy(body), unsigned(body.size())));
        const Bytes stream = {0xFF, 0xD8, 0x05, 0xFF, 0xD9};
        // The 5 is the cost code: the accounting test expects tag 21 to be charged to it.
        movie.AddJPEG(flaBitsJpeg2::FromJpeg(5, stream.data(), uint32_t(stream.size())));
        auto* lossless = new flaBitsLossless;
        // Here the 5 is not a cost code. The accounting test leaves tag 20 on code 0, so the two
        // calls must not be read alike.
        lossless->SetBitmap(5, 1, 1, 1, reinterpret_cast<unsigned char*>(Copy({1, 2, 3})), 3);
        movie.AddBitsLossless(lossless);
        auto* lossless2 = new flaBitsLossless2;
        lossless2->SetBitmap(3, 2, 2, 256, reinterpret_cast<unsigned char*>(Copy({4, 5})), 2);
        movie.AddBitsLossless2(lossless2);

        shape = new TagShape(movie.GetNewCharacterId());
        // Cost codes 3 here and 6 and 7 on the scene frames are distinct, so that a bit charged to
        // the wrong owner shows up in the sums.
        shape->SetCostCode(3);
        movie.AddNewCharacter(shape);
        for (int i = 0; i < 2; ++i) {
            movie.CreateFrames(1);
            // The new frame is the last one. Indexing by i would hit the preloader frames when
            // there are any.
            flaFrame* frame = movie.GetFrame(movie.GetFrameCount() - 1);
            // Both scene frames get the same colour, so the second one needs no background tag.
            frame->SetBackGroundColor(255, 255, 255, 255);
            frame->SetCostCode(unsigned(6 + i));
            // The shape stands at 0 in the first scene frame and at 0.1 in the second, with the
            // same depth and character. The difference is a matrix alone, which is written as a
            // single move.
            frame->PlaceNewCharacterInFrame(flaCharacterInfo(shape, 1, flaMatrix::Translation(0.1f * float(i), 0), -1));
        }
        // At least one recorded colour is needed for tag 731 to be written at all; the palette
        // flag by itself produces nothing.
        movie.GetPaletteInformation()->AddColourIndex(flaPalette::CreateFlashKey(shape->GetId(), 1, false), 42,
                                                      UT_String("Red"), UT_String("Main"));
    }
};

} // namespace

TEST(SwfMovieWriter, HeaderAndTagOrder)
{
    QTemporaryDir dir;
    FullMovie full;
    flaDump dump(640, nullptr);
    // Uncompressed output is what makes the signature "FWS" and lets the bytes of the file be
    // walked directly.
    bool compress = false;
    const QString path = dir.filePath("full.swf");
    ASSERT_TRUE(full.movie.DumpMovieToFile(PL_FileSpec(UT_String(path)), dump, compress));
    const Bytes file = ReadFile(path);
    ASSERT_GT(file.size(), 30u);

    EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "FWS");
    EXPECT_EQ(file[3], 6);
    // The length is stored low byte first. The top byte is widened to uint32_t before the shift,
    // because shifting an int of 0x80 or more by 24 would run into the sign bit.
    const uint32_t stored = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
    EXPECT_EQ(stored, file.size());

    // Bounds are in twips, 20 to a pixel: 640 gives 12800 and 480 gives 9600. 12800 needs 14 bits
    // and a sign bit, hence the width 15 in the leading five bits, and the order is x min, x max,
    // y min, y max.
    const Bytes rect = BitString().field(15, 5).field(0, 15).field(12800, 15).field(0, 15).field(9600, 15).align().bytes();
    ASSERT_EQ(Bytes(file.begin() + 8, file.begin() + 8 + long(rect.size())), rect);
    const size_t at = 8 + rect.size();
    // The rate is 8.8 fixed point, low byte first: 24 * 256 = 0x1800.
    EXPECT_EQ(file[at] | file[at + 1] << 8, 0x1800);
    EXPECT_EQ(file[at + 2] | file[at + 3] << 8, 4) << "the two preloader frames are counted";

    const std::vector<Tag> tags = WalkTags(file, FirstTagOffset(file));
    // The shape's definition (2) comes right before the frame that first places it, and it is not
    // repeated for the second frame. The palette tag follows the last ShowFrame and stands before
    // the End tag.
    const std::vector<int> expected = {
        9,  1,  9, 1,          // the preloader's records, frame by frame
        24,                    // Protect
        8,  6,  21, 20, 36,    // tables, JPEG bitmaps, lossless, lossless with alpha
        2,  26, 9, 1,          // the first scene frame, written whole
        26, 1,                 // the second: a move
        731, 0};
    EXPECT_EQ(Codes(tags), expected);
    // The End tag is a bare two-byte header, so this also shows that no byte trails it.
    EXPECT_EQ(tags.back().start + 2, file.size());
    // The tags of the long form carry it whatever their length.
    for (const Tag& t : tags)
        if (t.code == 8 || t.code == 6 || t.code == 21 || t.code == 20 || t.code == 36 || t.code == 731)
            EXPECT_TRUE(t.longForm) << t.code;
}

namespace {

// One pair of frames: build fills a, the earlier frame, and b, the one under test. The shapes s
// and t have the ids 1 and 2.
struct DiffCase {
    const char* name;
    std::function<void(flaFrame& a, flaFrame& b, TagShape& s, TagShape& t)> build;
    std::vector<int> codes; // of the second frame
    // Flag bits used here: 0x01 move, 0x02 character id, 0x04 matrix, 0x08 colour transform, 0x40
    // clip depth. So 0x05 moves what is there, and 0x0E places anew with a matrix and a colour
    // transform.
    int placeFlags;         // of its PlaceObject2, -1 when it has none
};

} // namespace

TEST(SwfMovieWriter, FrameDiffs)
{
    const flaMatrix here = flaMatrix::Translation(0.25f, 0.125f);
    const flaMatrix there = flaMatrix::Translation(0.25f, 0.25f);
    const auto place = [](flaFrame& f, flaCharacter* c, int depth, const flaMatrix& m) {
        f.PlaceNewCharacterInFrame(flaCharacterInfo(c, depth, m, -1));
    };
    // A new matrix alone is written as a move (26 with the move bit). A change of colour
    // transform, clip depth or character removes the depth (28) and places it again, and a
    // character not yet in the dump is defined first (2).
    const DiffCase cases[] = {
        {"unchanged", [&](flaFrame& a, flaFrame& b, TagShape& s, TagShape&) { place(a, &s, 1, here); place(b, &s, 1, here); },
         {1}, -1},
        {"moved", [&](flaFrame& a, flaFrame& b, TagShape& s, TagShape&) { place(a, &s, 1, here); place(b, &s, 1, there); },
         {26, 1}, 0x05},
        {"colour transform changed",
         [&](flaFrame& a, flaFrame& b, TagShape& s, TagShape&) {
             place(a, &s, 1, here);
             place(b, &s, 1, here);
             // The transform is set on the entry already placed in b, so a keeps the identity and
             // the two frames differ in this alone. 128 of 256 halves the red.
             b.GetCharacterByDepth(1)->SetColorTransform(flaColorXForm(128, 256, 256, 256, 0, 0, 0, 0));
         },
         {28, 26, 1}, 0x0E},
        {"character changed", [&](flaFrame& a, flaFrame& b, TagShape& s, TagShape& t) { place(a, &s, 1, here); place(b, &t, 1, here); },
         {2, 28, 26, 1}, 0x06},
        {"clip depth changed",
         [&](flaFrame& a, flaFrame& b, TagShape& s, TagShape&) {
             place(a, &s, 1, here);
             place(b, &s, 1, here);
             b.GetCharacterByDepth(1)->SetClipDepth(4);
         },
         {28, 26, 1}, 0x46},
        {"depth gone", [&](flaFrame& a, flaFrame& b, TagShape& s, TagShape& t) { place(a, &s, 1, here); place(a, &t, 2, here); place(b, &s, 1, here); },
         {28, 1}, -1},
        {"alpha-only background change",
         [&](flaFrame& a, flaFrame& b, TagShape& s, TagShape&) {
             place(a, &s, 1, here);
             place(b, &s, 1, here);
             // Alpha counts in the comparison but has no place in the tag, so the tag 9 written
             // here repeats the three bytes of the frame before.
             b.SetBackGroundColor(255, 255, 255, 128);
         },
         {9, 1}, -1},
        {"-0 moves: matrices compare bit for bit",
         [&](flaFrame& a, flaFrame& b, TagShape& s, TagShape&) {
             place(a, &s, 1, flaMatrix::Translation(0.0f, 0.0f));
             // 0.0f == -0.0f holds for floats, yet their sign bits differ. A comparison by value
             // would find the frames equal and write just the ShowFrame.
             place(b, &s, 1, flaMatrix::Translation(-0.0f, 0.0f));
         },
         {26, 1}, 0x05},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh shapes for each case, so both count as undefined when its dump begins. They are
        // declared before the frames that point at them and therefore outlive them.
        TagShape s(1), t(2);
        flaFrame a(640, 4.0 / 3.0), b(640, 4.0 / 3.0);
        a.SetBackGroundColor(255, 255, 255, 255);
        b.SetBackGroundColor(255, 255, 255, 255);
        c.build(a, b, s, t);
        flaDump dump(640, nullptr);
        // With no previous frame to compare against, everything in a is written.
        a.DumpFrameInFile(dump, nullptr, true);
        const size_t mark = dump.GetBuffer().size();
        // The walk has to happen before b is appended to the same buffer, or its tags would be
        // counted with those of a.
        const std::vector<Tag> first = WalkTags(dump.GetBuffer(), 0);
        // Both frames go to one dump, so a shape defined while writing a is not defined again for
        // b.
        b.DumpFrameInFile(dump, &a, true);
        const std::vector<Tag> tags = WalkTags(dump.GetBuffer(), mark);
        // The first frame is written whole: definitions, new placements, the background.
        std::vector<int> whole;
        // One definition and one placement for each character: the "depth gone" case has two in
        // its first frame and expects 2, 26, 2, 26, 9, 1.
        for (int i = 0; i < a.GetCharacterCount(); ++i)
            whole.insert(whole.end(), {2, 26});
        whole.insert(whole.end(), {9, 1});
        EXPECT_EQ(Codes(first), whole);
        ASSERT_EQ(Codes(tags), c.codes);
        for (const Tag& tag : tags) {
            if (tag.code == 28) {
                // A short tag header holds the code shifted left by six plus the length: 28 << 6 |
                // 2 = 0x0702, low byte first. The two bytes of body are the depth.
                EXPECT_EQ(dump.GetBuffer()[tag.start], 0x02);
                EXPECT_EQ(dump.GetBuffer()[tag.start + 1], 0x07);
                EXPECT_EQ(tag.body.size(), 2u);
            } else if (tag.code == 26) {
                EXPECT_EQ(tag.body[0], c.placeFlags);
                EXPECT_EQ(tag.body[1] | tag.body[2] << 8, 1) << "the depth";
                // A move carries no character id. In a new placement the id follows the flags and
                // the depth, at bytes 3 and 4.
                if (!(tag.body[0] & 0x01))
                    EXPECT_EQ(tag.body[3] | tag.body[4] << 8, b.GetCharacterByDepth(1)->GetCharacter()->GetId());
            } else if (tag.code == 9) {
                EXPECT_EQ(tag.body, (Bytes{255, 255, 255})) << "red, green and blue only";
            }
        }
    }
}

TEST(SwfMovieWriter, SpritesAreSentToTheirFrameUnlessTheyAdvanceByOne)
{
    TestSprite sprite(7);
    sprite.timeline.CreateFrames(3);
    flaFrame frames[3] = {{640, 1.0}, {640, 1.0}, {640, 1.0}};
    // From 0 to 1 is the step a playing sprite takes by itself, so nothing has to be sent. From 1
    // to 1 is not, so the third frame must send it back to 1.
    const int spriteFrames[3] = {0, 1, 1};
    for (int i = 0; i < 3; ++i)
        frames[i].PlaceNewCharacterInFrame(flaCharacterInfo(&sprite, 12, flaMatrix(), spriteFrames[i]));
    flaDump dump(640, nullptr);
    std::vector<std::vector<Tag>> written;
    for (int i = 0; i < 3; ++i) {
        // The buffer grows from frame to frame; the mark lets each walk start at the tags of its
        // own frame.
        const size_t mark = dump.GetBuffer().size();
        frames[i].DumpFrameInFile(dump, i ? &frames[i - 1] : nullptr, false);
        written.push_back(WalkTags(dump.GetBuffer(), mark));
    }
    EXPECT_EQ(Codes(written[0]), (std::vector<int>{26, 12, 1})) << "placed anew, even at sprite frame 0";
    EXPECT_EQ(Codes(written[1]), (std::vector<int>{1})) << "advances by one";
    EXPECT_EQ(Codes(written[2]), (std::vector<int>{12, 1})) << "stays on its frame";
    // The name of a placed sprite is its depth.
    const Bytes& place = written[0][0].body;
    // 0x02 character, 0x04 matrix and 0x20 name. The name is needed because the action tag
    // addresses the sprite by it.
    EXPECT_EQ(place[0], 0x26);
    // The name ends the body and is zero-terminated, so its two digits stand just before the last
    // byte.
    EXPECT_EQ(std::string(place.end() - 3, place.end() - 1), "12");
    // SetTarget "12", GotoFrame, Play, End.
    const Bytes go0 = {0x8B, 3, 0, '1', '2', 0, 0x81, 2, 0, 0, 0, 0x06, 0x00};
    // Differs from go0 in the low byte of the 16-bit frame number. The length 3 after 0x8B covers
    // the two digits and their terminating zero.
    const Bytes go1 = {0x8B, 3, 0, '1', '2', 0, 0x81, 2, 0, 1, 0, 0x06, 0x00};
    EXPECT_EQ(written[0][1].body, go0);
    EXPECT_EQ(written[2][0].body, go1);
}

TEST(SwfMovieWriter, MatrixRecords)
{
    // Each group of a record has its own five-bit width, taken from its widest value plus a sign
    // bit. Scale 2.0 in 16.16 is 131072, which needs 19 bits; rotation 0.25 is 16384, which needs
    // 16. Translation is 0.5 * 12800 = 6400, in 14 bits, and a zero translation still gets a width
    // of 2.
    struct Case {
        const char* name;
        flaMatrix m;
        Bytes expected;
    };
    // 640 pixels wide: a model unit is 12800 twips.
    const Case cases[] = {
        {"identity: two 0 bits and the translation", flaMatrix::Translation(0.5f, 0.25f),
         BitString().bits("0 0").field(14, 5).field(6400, 14).field(3200, 14).align().bytes()},
        {"no translation", flaMatrix(), BitString().bits("0 0").field(2, 5).field(0, 2).field(0, 2).align().bytes()},
        {"scale and rotation", flaMatrix(2.0f, 0.25f, -0.25f, 0.5f, -1.0f, 0),
         BitString()
             .bits("1").field(19, 5).field(131072, 19).field(32768, 19)
             .bits("1").field(16, 5).field(16384, 16).field(-16384, 16)
             .field(15, 5).field(-12800, 15).field(0, 15).align().bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaDump dump(640, nullptr);
        c.m.DumpInFile(dump);
        EXPECT_EQ(Hex(dump.GetBuffer()), Hex(c.expected));
    }
}

TEST(SwfMovieWriter, ColourTransformRecords)
{
    // The first bit announces add terms, the second multiply terms, and one four-bit width serves
    // both groups. 256 stands for a factor of one and needs 10 bits with its sign. The width field
    // ends at 15, so a term holds at most 16383 either way and 30000 is cut to that.
    struct Case {
        const char* name;
        flaColorXForm x;
        Bytes expected;
    };
    flaColorXForm forced; // the identity, written when a placement forces it
    const Case cases[] = {
        {"identity: width 2", forced, BitString().bits("0 0").field(2, 4).align().bytes()},
        {"multiply only", flaColorXForm(128, 256, 64, 256, 0, 0, 0, 0),
         BitString().bits("0 1").field(10, 4).field(128, 10).field(256, 10).field(64, 10).field(256, 10).align().bytes()},
        {"add only", flaColorXForm(256, 256, 256, 256, -255, 0, 10, 0),
         BitString().bits("1 0").field(9, 4).field(-255, 9).field(0, 9).field(10, 9).field(0, 9).align().bytes()},
        {"both: the widest term decides", flaColorXForm(1, 1, 1, 1, 200, 100, 0, 255),
         BitString().bits("1 1").field(9, 4)
             .field(1, 9).field(1, 9).field(1, 9).field(1, 9)
             .field(200, 9).field(100, 9).field(0, 9).field(255, 9).align().bytes()},
        {"terms beyond 15 bits are clamped", flaColorXForm(256, 256, 256, 256, 30000, 0, 0, -30000),
         BitString().bits("1 0").field(15, 4).field(16383, 15).field(0, 15).field(0, 15).field(-16383, 15).align().bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaDump dump(640, nullptr);
        c.x.DumpInFile(dump);
        // The record may end inside a byte: "add only" takes 2 + 4 + 4 * 9 = 42 bits, so six bits
        // of padding complete its sixth byte.
        dump.PadLastByte();
        EXPECT_EQ(Hex(dump.GetBuffer()), Hex(c.expected));
    }
}

TEST(SwfMovieWriter, EveryBitIsChargedOnceToItsCostCode)
{
    QTemporaryDir dir;
    for (const bool preloader : {true, false}) {
        SCOPED_TRACE(preloader ? "with preloader" : "without");
        FullMovie full(preloader);
        // Gives the tag 6 bitmap a code of its own; otherwise its bits would vanish in the sum for
        // code 0.
        full.movie.GetJPEGs()[0]->SetCostCode(4);
        RecordingCallback callback;
        flaDump dump(640, &callback);
        // Compression is asked for here, yet the dump's buffer is still walked as plain tags
        // below. The sums therefore refer to uncompressed bytes.
        bool compress = true;
        ASSERT_TRUE(full.movie.DumpMovieToFile(PL_FileSpec(UT_String(dir.filePath("costs.swf"))), dump, compress));
        const Bytes& buffer = dump.GetBuffer();
        // Overwriting bytes already in the buffer must not report them a second time, or the total
        // would exceed eight times its size.
        EXPECT_EQ(callback.Total(), 8 * buffer.size()) << "patches cost nothing";

        // The same sums from the tags: definitions and bitmaps to their
        // codes, a frame's tags to the frame's, the rest to 0.
        std::map<unsigned, uint64_t> expected;
        const size_t first = FirstTagOffset(buffer);
        expected[0] += 8 * first;
        int frame = 0;
        // Counts down the ShowFrame tags of the preloader. Until it reaches 0, tags 9 and 1 belong
        // to no scene frame and stay on code 0.
        int preloaderShows = preloader ? 2 : 0;
        for (const Tag& t : WalkTags(buffer, first)) {
            // The tag header is charged together with its body: two bytes in the short form, six
            // in the long one with its 32-bit length.
            const uint64_t bits = 8 * (t.body.size() + (t.longForm ? 6 : 2));
            unsigned code = 0;
            if (t.code == 2)
                code = 3;
            else if (t.code == 6)
                code = 4;
            else if (t.code == 21)
                code = 5;
            else if (preloaderShows == 0 && (t.code == 26 || t.code == 28 || t.code == 9 || t.code == 1 || t.code == 12))
                code = unsigned(6 + frame);
            // The counters move after the code has been chosen, so a ShowFrame is charged to the
            // frame it ends and not to the next.
            if (t.code == 1 && preloaderShows > 0)
                --preloaderShows;
            else if (t.code == 1)
                ++frame;
            expected[code] += bits;
        }
        // Comparing whole maps also fails when bits arrive under a code that no tag accounts for.
        EXPECT_EQ(callback.bitsPerCode, expected);
    }
}

TEST(SwfMovieWriter, AFailedWriteIsReportedAsFailure)
{
    QTemporaryDir dir;
    FullMovie full;
    flaDump dump(640, nullptr);
    bool compress = false;
    // The parent folder does not exist, so the file cannot be created. This comes back as false,
    // unlike a count beyond the format's limit, which throws.
    const QString missing = dir.filePath("no such folder/movie.swf");
    EXPECT_FALSE(full.movie.DumpMovieToFile(PL_FileSpec(UT_String(missing)), dump, compress));
    EXPECT_FALSE(QFile::exists(missing));
}

// The header counts frames in 16 bits, and so does a sprite: one frame more
// is refused before a byte of the file is written, never wrapped.
TEST(SwfMovieWriter, FrameCountsPastTheirFieldAreRefusedNotWrapped)
{
    // Either the movie or the sprite sits at the limit, never both, so the kind reported in the
    // exception can be told from spriteFrames.
    struct Row {
        const char* what;
        int movieFrames;
        int spriteFrames; // 0: no sprite
        bool written;
    };
    const Row rows[] = {
        {"the most frames a movie holds", 65535, 0, true},
        {"one frame more", 65536, 0, false},
        {"a sprite of the most frames", 1, 65535, true},
        {"a sprite of one frame more", 1, 65536, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir dir;
        flaMovie movie;
        movie.SetFrameSize(640, 480);
        movie.SetFrameRate(24);
        // 65535 is the largest value of 16 bits; 65536 would be stored as 0 if its low half were
        // simply written.
        movie.CreateFrames(r.movieFrames);
        if (r.spriteFrames) {
            auto* sprite = new flaSprite(movie.GetNewCharacterId(), &movie);
            sprite->CreateFrames(r.spriteFrames);
            movie.AddNewCharacter(sprite);
            // The sprite is placed in a frame so that its definition is part of what gets written.
            movie.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(sprite, 1, flaMatrix(), -1));
        }
        flaDump dump(640, nullptr);
        bool compress = false;
        const QString path = dir.filePath("movie.swf");
        if (r.written) {
            ASSERT_TRUE(movie.DumpMovieToFile(PL_FileSpec(UT_String(path)), dump, compress));
            const Bytes file = ReadFile(path);
            const std::vector<Tag> tags = WalkTags(file, FirstTagOffset(file));
            ASSERT_GE(file.size(), 21u);
            // 640 x 480 takes 15 bits a bound: 5 + 60 bits, 9 bytes from byte 8.
            EXPECT_EQ(file[19] | file[20] << 8, r.movieFrames);
            if (r.spriteFrames) {
                const auto sprite = std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 39; });
                ASSERT_NE(sprite, tags.end());
                // A sprite's body (tag 39) begins with its 16-bit id, and the 16-bit frame count
                // follows at bytes 2 and 3.
                EXPECT_EQ(sprite->body[2] | sprite->body[3] << 8, r.spriteFrames);
            }
        } else {
            try {
                movie.DumpMovieToFile(PL_FileSpec(UT_String(path)), dump, compress);
                // Reached when the call returns at all, whether with true or false: the refusal
                // has to arrive as an exception.
                ADD_FAILURE() << "written";
            } catch (const flaFormatLimit& limit) {
                EXPECT_EQ(limit.GetKind(),
                          r.spriteFrames ? flaFormatLimit::kSpriteFrameCount : flaFormatLimit::kFrameCount);
                EXPECT_EQ(limit.GetValue(), 65536);
                EXPECT_EQ(limit.GetLimit(), 65535);
            }
            // Nothing may be left on disk, not even an empty file, so the counts must be checked
            // before the file is created.
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}
