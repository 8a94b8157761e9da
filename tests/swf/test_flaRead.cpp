// The SWF reader: header checks, the tag loop and its display list, damaged
// and hostile input (truncations, bit flips, inflation bombs).
#include "SwfShapeBytes.h"

#include "core/platform/PL_FileSpecs.h"
#include "support/LogCapture.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/flaRead.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <functional>
#include <random>

using namespace swftest;

namespace {

// id, an empty RECT, no fills, no lines, index widths 0, the end record.
Bytes EmptyShapeBody(int id)
{
    // Each field after the id is zero and padded to a whole byte: a RECT whose 5-bit width is 0,
    // two empty style counts, the two 4-bit index widths, and the six zero bits that end the
    // records. The body is 7 bytes.
    return BitString().u16(unsigned(id)).u8(0).u8(0).u8(0).u8(0).u8(0).bytes();
}

Bytes DefineShape3(int id) { return Tag(32, EmptyShapeBody(id)); }
Bytes ShowFrame() { return Tag(1, {}); }
Bytes End() { return Tag(0, {}); }

// PlaceObject2 with a character (and move flag when asked) and a translation.
Bytes Place2(int id, int depth, bool move, int tx = 0, int ty = 0)
{
    // The flag bits say which fields follow: 0x02 a character id, 0x04 a matrix, and 0x01 marks a
    // move. The matrix is written in every case, so 0x04 is always set.
    BitString b;
    // Id 0 moves what the depth holds without naming a character.
    b.u8((id ? 0x02 : 0x00) | 0x04 | (move ? 0x01 : 0x00)).u16(unsigned(depth));
    // The id may be written only when flag 0x02 is set. Otherwise a reader would take its two
    // bytes as the start of the matrix.
    if (id)
        b.u16(unsigned(id));
    // The two zero bits mean no scale and no rotation. A 5-bit width of 16 and two 16-bit signed
    // values follow, so tx and ty must lie within -32768 to 32767 twips. That makes 39 bits,
    // padded to 5 bytes.
    b.bits("0 0").field(16, 5).field(tx, 16).field(ty, 16).align();
    return Tag(26, b.bytes());
}

// Turns an uncompressed movie into a compressed one. The first 8 bytes (signature, version,
// length) stay plain and the rest becomes one zlib stream, so plain must hold at least 8 bytes. A
// nonzero storedDelta makes the length field wrong on purpose.
Bytes Compress(const Bytes& plain, long storedDelta = 0)
{
    // On input size is the room in the buffer. compress() replaces it with the bytes really
    // written, which is why packed is shrunk afterwards.
    uLongf size = compressBound(uLong(plain.size()));
    Bytes packed(size);
    compress(packed.data(), &size, plain.data() + 8, uLong(plain.size() - 8));
    packed.resize(size);
    Bytes out(plain.begin(), plain.begin() + 8);
    out[0] = 'C';
    // The length field counts the whole uncompressed file including its 8-byte header, low byte
    // first. For a 300-byte movie and a delta of 5 it holds 305, stored as 0x31 0x01 0 0.
    const uint32_t stored = uint32_t(long(plain.size()) + storedDelta);
    for (int i = 0; i < 4; ++i)
        out[size_t(4 + i)] = static_cast<unsigned char>(stored >> (8 * i));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

struct ReadResult {
    bool ok = false;
    std::string console; // written past the log, straight to the terminal
    std::string log;     // the reader's warnings
};

// Reads a movie with the log and both terminal streams captured, so that a test can check the
// exact warnings and also that nothing bypassed the log.
ReadResult Read(flaMovie& movie, const Bytes& file, flaMovie::Progress* progress = nullptr)
{
    ReadResult r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        // The inner scope ends the log capture before the terminal streams are collected. The text
        // has to be copied out while the capture still exists.
        LogCapture log;
        r.ok = movie.ReadMovieFromBuffer(file.data(), int(file.size()), progress);
        r.log = log.Text();
    }
    r.console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    return r;
}

// Asks the reader to stop at the first progress step and keeps each fraction it was given, so the
// number of calls can be checked too.
class StopAtOnce : public flaMovie::Progress {
public:
    bool Step(float fraction) override
    {
        fractions.push_back(fraction);
        return false;
    }
    std::vector<float> fractions;
};

bool AllFinite(const flaMatrix& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Everything a reader of the movie would touch: shapes decoded and written
// again, every frame walked.
void UseMovie(flaMovie& movie)
{
    flaDump dump(550, nullptr);
    for (flaCharacter* c : movie.GetDictionary())
        if (auto* g = dynamic_cast<flaGeometry*>(c)) {
            // The result is ignored because a movie can be accepted while one of its shapes is
            // damaged. Writing the shape out has to cope with that as well.
            g->BuildBloated();
            g->DumpCharacterInFile(dump);
        }
    for (int f = 0; f < movie.GetFrameCount(); ++f)
        for (flaCharacterInfoIterator it(movie.GetFrame(f)->CharacterBeginIter()); !it.End(); it.Next()) {
            flaCharacterInfoIterator::Holder<flaMatrix> m;
            it.GetMatrix(m);
            // A failed ASSERT returns from this helper only; the test that called it is marked as
            // failed but goes on.
            ASSERT_NE(it.GetCharacter(), nullptr);
        }
}

// A shape with content written by our writer: a filled, outlined polygon
// and a curve in a second segment.
Bytes WrittenShape(int id)
{
    // Coordinates here are fractions of the frame rather than twips; the dump is given a frame
    // width of 550 to write them with.
    flaGeometry g(id);
    flaSubGeometry* a = g.AddChildGeometry();
    flaRGBA red;
    red.red = 255;
    flaColor* fill = a->CreateSolidColour(red, 0);
    flaColor* line = a->CreateLineColour(0.01f, red, 0);
    auto* s = new flaStroke;
    for (auto [x, y] : {std::pair{0.1f, 0.1f}, {0.5f, 0.1f}, {0.5f, 0.4f}, {0.1f, 0.1f}})
        s->AddPoint(x, y);
    // The style starts with 1 for this straight-edged stroke and with 0 for the curved one below.
    // The polygon closes because its last point repeats the first.
    a->AddStroke(s, new flaStyle(1, fill, nullptr, line));
    flaSubGeometry* b = g.AddChildGeometry();
    flaGradientSteps steps;
    steps.Add(0, red);
    steps.Add(255, flaRGBA());
    flaColor* grad = b->CreateGradientColour(flaColor::LinearGradient, flaMatrix(0.1f, 0, 0, 0.1f, 0.3f, 0.3f), steps, 0);
    s = new flaStroke;
    // The points go in threes: start, control, end. The six points make two curves, and (0.8, 0.6)
    // appears twice because it ends the first and starts the second.
    for (auto [x, y] : {std::pair{0.6f, 0.6f}, {0.7f, 0.5f}, {0.8f, 0.6f}, {0.8f, 0.6f}, {0.7f, 0.7f}, {0.6f, 0.6f}})
        s->AddPoint(x, y);
    b->AddStroke(s, new flaStyle(0, grad, nullptr, nullptr));
    flaDump dump(550, nullptr);
    g.DumpCharacterInFile(dump);
    // The buffer is used as a complete tag, header included: SampleMovie puts it straight between
    // other tags.
    return dump.GetBuffer();
}

// Three shapes, three frames with placements, a move and a removal.
Bytes SampleMovie()
{
    MovieHeader h;
    h.frames = 3;
    // Shape 3 stays at depth 5 throughout. With shape 1 at depth 1 and shape 2 joining at depth 2,
    // the three frames hold 2, 3 and then 2 characters. Other tests rely on these counts, so
    // change them together.
    return Movie(Concat({DefineShape3(1), DefineShape3(2), WrittenShape(3), Place2(3, 5, false, 0, 0),
                         Tag(9, {10, 20, 30}), Place2(1, 1, false, 200, 100),
                         ShowFrame(), Place2(2, 2, false, -40, 60), Place2(0, 1, true, 400, 100), ShowFrame(),
                         Tag(28, BitString().u16(1).bytes()), ShowFrame(), End()}),
                 h);
}

} // namespace

TEST(flaRead, HeaderAndTagCases)
{
    const Bytes plain = SampleMovie();
    // One row of the table: the file to read, the expected result and exact log text, and an
    // optional check of the movie, which runs only after a successful read.
    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        std::string log;
        std::function<void(flaMovie&)> check;
    };
    MovieHeader rate30, rate0, rate101, zeroWidth, zeroHeight, portrait, tooShort, notF, notW;
    // The rate is 8.8 fixed point with the whole frames in the high byte: 0x1E00 is 30 and 0x6500
    // is 101. The rows below expect both 0 and 101 to fall back to 24.
    rate30.rate = 0x1E00;
    rate0.rate = 0x0000;
    rate101.rate = 0x6500;
    zeroWidth.xmax = 0;
    zeroHeight.ymax = 0;
    // Header sizes are in twips, 20 to a pixel, so this frame is 300 by 600 pixels.
    portrait.xmax = 300 * 20;
    portrait.ymax = 600 * 20;
    tooShort.storedLength = 20;
    notF.signature = "GWS";
    notW.signature = "FXS";
    const Bytes placed = Concat({DefineShape3(1), Place2(1, 3, false, 100, 50), ShowFrame(), End()});
    // The inner lambda copies r, since it is called long after rateIs has returned.
    auto rateIs = [](int r) { return [r](flaMovie& m) { EXPECT_EQ(m.GetFrameRate(), r); }; };
    auto defaultSizeFinite = [](flaMovie& m) {
        int w, h;
        m.GetFrameSize(w, h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_DOUBLE_EQ(m.GetAspect(), 640.0 / 480.0);
        auto* g = dynamic_cast<flaGeometry*>(m.GetCharacter(1));
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->HasTransformation());
        // Placements are scaled by the frame size, so a zero width or height used as it stands
        // would put infinities or NaN in this matrix.
        EXPECT_TRUE(AllFinite(g->GetTransformation()));
    };
    const std::vector<Case> cases = {
        {"not FWS", Movie(placed, notF), false, "ERROR: Illegal Header - not a Shockwave Flash File\n", {}},
        {"F but not W", Movie(placed, notW), false, "ERROR: Illegal Header - not a Shockwave Flash File\n", {}},
        {"stored length 20", Movie(placed, tooShort), false, "ERROR: file size is too short\n", {}},
        {"shorter than the header", Bytes{'F', 'W', 'S', 6, 30}, false, "Some error while importing SWF\n", {}},
        {"compressed, right length", Compress(plain), true, "",
         [](flaMovie& m) {
             EXPECT_EQ(m.GetFrameCount(), 3);
             EXPECT_EQ(m.GetFrame(1)->GetCharacterCount(), 3);
         }},
        {"compressed, wrong length", Compress(plain, 5), false, "Compressed SWF could not be decompressed\n", {}},
        {"compressed, short claim", Compress(plain, -5), false, "Compressed SWF could not be decompressed\n", {}},
        {"rate 0x1E00", Movie(placed, rate30), true, "", rateIs(30)},
        {"rate 0x0000", Movie(placed, rate0), true, "", rateIs(24)},
        {"rate 0x6500", Movie(placed, rate101), true, "", rateIs(24)},
        {"zero width", Movie(placed, zeroWidth), true, "", defaultSizeFinite},
        {"zero height", Movie(placed, zeroHeight), true, "", defaultSizeFinite},
        {"portrait", Movie(placed, portrait), true, "",
         [](flaMovie& m) {
             EXPECT_DOUBLE_EQ(m.GetAspect(), 0.5);
             // Normalised: the root origin at the frame's centre, the static
             // placement carried by the shape.
             auto* g = dynamic_cast<flaGeometry*>(m.GetCharacter(1));
             const flaMatrix& t = g->GetTransformation();
             // Both axes are divided by the frame width, 6000 twips. The centre is therefore at
             // 0.5 across and, the frame being twice as high as wide, at 1.0 down. This gives tx =
             // 100/6000 - 0.5, about -0.483.
             EXPECT_FLOAT_EQ(t.tx, 100.0f / (300 * 20) - 0.5f);
             EXPECT_FLOAT_EQ(t.ty, 50.0f / (300 * 20) - 1.0f);
             // The shape already carries the placement, so the frame's own matrix must be the
             // identity or the translation would count twice.
             EXPECT_EQ(*m.GetFrame(0)->GetMatrixByDepth(3), flaMatrix());
         }},
        {"PlaceObject2 without move at a taken depth",
         Movie(Concat({DefineShape3(1), DefineShape3(2), Place2(1, 1, false), Place2(2, 1, false), ShowFrame(), End()})),
         true, "",
         [](flaMovie& m) {
             // Both placements stay in the display list, but a lookup by depth finds the first
             // one, shape 1.
             EXPECT_EQ(m.GetDisplayList()->Size(), 2u);
             EXPECT_EQ(m.GetFrame(0)->GetCharacterByDepth(1)->GetCharacter(), m.GetCharacter(1));
         }},
        {"RemoveObject of an unknown id",
         Movie(Concat({DefineShape3(1), Place2(1, 1, false), Tag(5, BitString().u16(9).u16(1).bytes()), ShowFrame(),
                       End()})),
         true, "", [](flaMovie& m) { EXPECT_EQ(m.GetFrame(0)->GetCharacterCount(), 1); }},
        {"Protect before the first ShowFrame",
         Movie(Concat({DefineShape3(1), Place2(1, 1, false), Tag(24, {}), ShowFrame(), End()})), true, "",
         [](flaMovie& m) {
             EXPECT_TRUE(m.m_protect);
             // Shape 1 was placed before the Protect tag, yet the frame is expected to be empty.
             EXPECT_EQ(m.GetFrame(0)->GetCharacterCount(), 0);
         }},
        {"DoAction and FrameLabel recorded once",
         Movie(Concat({Tag(12, {0}), Tag(43, {'a', 0}), Tag(12, {0}), ShowFrame(), Tag(43, {'b', 0}), End()})), true,
         "",
         [](flaMovie& m) {
             const std::vector<int> codes(m.GetUnsupported().GetUnsupportedElementBegin(),
                                          m.GetUnsupported().GetUnsupportedElementEnd());
             // Two DoAction and two FrameLabel tags leave one entry each.
             EXPECT_EQ(codes, (std::vector<int>{2, 7}));
         }},
        {"a header counting fewer frames than are shown",
         Movie(Concat({DefineShape3(1), Place2(1, 1, false), ShowFrame(), Tag(9, {7, 8, 9}), ShowFrame(), End()})),
         true, "",
         [](flaMovie& m) {
             ASSERT_EQ(m.GetFrameCount(), 2);
             // Shape 1 is carried over from the first frame without being placed again, while the
             // new background colour applies from this frame on.
             EXPECT_EQ(m.GetFrame(1)->GetCharacterCount(), 1);
             unsigned char r, g, b, a;
             m.GetFrame(1)->GetBackGroundColor(r, g, b, a);
             EXPECT_EQ(r, 7);
         }},
        {"a string running past its tag",
         Movie(Concat({DefineShape3(1), Tag(26, BitString().u8(0x22).u16(1).u16(1).u8('x').bytes()), ShowFrame()})),
         false, "Some error while importing SWF\n", {}},
        {"a tag longer than the file", Movie(Concat({Tag(9, {1, 2, 3}), BitString().u16(2 << 6 | 40).bytes()})), false,
         "Some error while importing SWF\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own movie, so nothing read for one case can carry over to the next.
        flaMovie movie;
        const ReadResult r = Read(movie, c.file);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.console, "");
        EXPECT_EQ(r.log, c.log);
        if (c.check && r.ok)
            c.check(movie);
    }
}

TEST(flaRead, FramesFollowTheDisplayList)
{
    flaMovie movie;
    ASSERT_TRUE(Read(movie, SampleMovie()).ok);
    ASSERT_EQ(movie.GetFrameCount(), 3);
    unsigned char r, g, b, a;
    movie.GetFrame(0)->GetBackGroundColor(r, g, b, a);
    // The background tag holds only three colour bytes; the alpha of 255 is filled in by the
    // reader.
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{10, 20, 30, 255}));
    EXPECT_EQ(movie.GetFrame(0)->GetCharacterCount(), 2);
    // Frame 1: depth 1 moved, depth 2 added; frame 2: depth 1 removed.
    EXPECT_EQ(movie.GetFrame(1)->GetCharacterCount(), 3);
    EXPECT_EQ(movie.GetFrame(2)->GetCharacterCount(), 2);
    auto* written = dynamic_cast<flaGeometry*>(movie.GetCharacter(3));
    // Shape records are decoded on request, so the sub-geometries are checked only after this call
    // succeeds.
    ASSERT_TRUE(written->BuildBloated());
    EXPECT_EQ(written->GetSubGeometries().size(), 2u);
    EXPECT_EQ(movie.GetFrame(2)->GetCharacterByDepth(2)->GetCharacter(), movie.GetCharacter(2));
    // Shape 1 moved between frames: its matrices stay with the placements,
    // each shifted to the centre origin.
    auto* one = dynamic_cast<flaGeometry*>(movie.GetCharacter(1));
    EXPECT_FALSE(one->HasTransformation());
    const float k = 1.0f / (550 * 20);
    // With a frame 11000 twips wide, 400/11000 - 0.5 is about -0.464.
    EXPECT_FLOAT_EQ(movie.GetFrame(1)->GetMatrixByDepth(1)->tx, 400 * k - 0.5f);
    // Shape 2 was placed in frame 1, so in frame 2 it is one frame old.
    EXPECT_EQ(movie.GetFrame(2)->GetCharacterByDepth(2)->GetAge(), 1u);
}

TEST(flaRead, ProgressStoppingAtOnceLeavesEmptyFrames)
{
    flaMovie movie;
    StopAtOnce stop;
    const ReadResult r = Read(movie, SampleMovie(), &stop);
    // Stopping early is not a failure: the read succeeds, and the three frames announced by the
    // header exist but hold nothing.
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(stop.fractions.size(), 1u);
    EXPECT_GE(stop.fractions[0], 0.0f);
    EXPECT_LE(stop.fractions[0], 1.0f);
    EXPECT_EQ(movie.GetFrameCount(), 3);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(movie.GetFrame(f)->GetCharacterCount(), 0);
}

TEST(flaRead, InflationBeyondTheClaimIsRefusedWithinTheCap)
{
    // 64 MB of zeros compress to about 64 KB; the file claims 1000 bytes.
    Bytes huge(64u << 20, 0);
    const Bytes head = Movie({});
    std::copy(head.begin(), head.begin() + 8, huge.begin());
    // The delta cancels the real size, so the length field holds exactly 1000 while the stream
    // inflates to 64 MB.
    const Bytes bomb = Compress(huge, 1000 - long(huge.size()));
    flaMovie movie;
    ReadResult r = Read(movie, bomb);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.log, "Compressed SWF could not be decompressed\n");

    // A claim beyond 1,000 × the compressed size is refused before inflating.
    Bytes claim = Compress(SampleMovie());
    // The first 8 bytes are not compressed, so they are left out of the product. With 200
    // compressed bytes the field holds 200009, which claims 200001 inflated bytes, one more than
    // the limit of 200000.
    const uint32_t stored = uint32_t((claim.size() - 8) * 1000 + 9);
    for (int i = 0; i < 4; ++i)
        claim[size_t(4 + i)] = static_cast<unsigned char>(stored >> (8 * i));
    flaMovie other;
    r = Read(other, claim);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.log, "Compressed SWF could not be decompressed\n");
}

TEST(flaRead, EveryTruncationAndBitFlipReadsCleanly)
{
    const Bytes plain = SampleMovie();
    const Bytes packed = Compress(plain);
    int accepted = 0;
    // Every length from 0 up to one byte short of the whole file is tried, for both the plain and
    // the compressed form.
    for (const Bytes* source : {&plain, &packed})
        for (size_t n = 0; n < source->size(); ++n) {
            const Bytes cut(source->begin(), source->begin() + long(n));
            flaMovie movie;
            if (Read(movie, cut).ok) {
                ++accepted;
                UseMovie(movie);
            }
        }
    EXPECT_GT(accepted, 0); // a movie cut after whole tags is read as far as it goes

    // The fixed seed gives the same flips on every run, so a failure can be repeated.
    std::mt19937 random(146);
    for (int i = 0; i < 3000; ++i) {
        Bytes flipped = i % 2 ? plain : packed;
        const int flips = 1 + int(random() % 3);
        for (int k = 0; k < flips; ++k) {
            // Picks a bit of the whole file: bit 13 is bit 5 of byte 1. The same bit may be drawn
            // twice, which undoes the first flip.
            const size_t bit = random() % (flipped.size() * 8);
            flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        }
        flaMovie movie;
        // Either result is acceptable here. What counts is that reading ends normally and that an
        // accepted movie can be used.
        if (Read(movie, flipped).ok)
            UseMovie(movie);
    }
}

TEST(flaRead, BoundedReadsOfOneTag)
{
    // A tag of 2 bytes: a 32-bit read fails, a 16-bit read succeeds.
    const Bytes data = Concat({Tag(9, {1, 2}), Tag(0, {})});
    flaRead reader(int(data.size()), data.data());
    EXPECT_EQ(reader.GetTag(), 9);
    // The failed read must not move the position: the next read still gets both bytes, low byte
    // first.
    EXPECT_THROW(reader.GetDWord(), flaRead::formatError);
    EXPECT_EQ(reader.GetWord(), 0x0201);
    // The bytes of the next tag follow in the data, but a read must stop at the end of the current
    // tag.
    EXPECT_THROW(reader.GetBits(1), flaRead::formatError);
    reader.SkipToTagEnd();
    EXPECT_EQ(reader.GetTag(), 0);
    // Signed fields extend their sign; colours pack red in the low byte.
    const Bytes bits = BitString().field(-3, 5).field(5, 5).align().bytes();
    flaRead b(int(bits.size()), bits.data());
    // In 5 bits -3 is 11101, which would read as 29 without the sign extension.
    EXPECT_EQ(b.GetSBits(5), -3);
    EXPECT_EQ(b.GetSBits(5), 5);
    const Bytes rgb{0x11, 0x22, 0x33};
    flaRead c(3, rgb.data());
    // No alpha is read when the argument is false, so the top byte is set to 0xFF.
    EXPECT_EQ(c.GetColor(false), 0xFF332211u);
}

TEST(flaRead, AFileThatCannotBeOpenedIsRefusedQuietly)
{
    flaMovie movie;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(movie.ReadMovieFromFile(PL_FileSpec(UT_String("/nonexistent/folder/movie.swf")), nullptr));
    // Fetching the text also ends the capture, which must happen for both streams before another
    // test can start its own.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
