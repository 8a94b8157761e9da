// Gathering a page from the frames a SANE device sends: one-frame grey and
// colour, line-art turned white where set, three-pass colour in any order,
// heights known only at the end or cut short, pages too large for one
// bitmap, and frames that do not make a page.
#include "acquisition/sane/TW_SanePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Size limit in bytes, counted at four bytes a pixel: 4500 x 4500 x 4 is 81,000,000 and passes,
// 4500 x 4501 x 4 is 81,018,000 and does not, though that page holds only 20,254,500 bytes of
// 8-bit grey.
constexpr int64_t kMaximum = 81000001;

// Nothing here checks that the bytes agree with the row size and line count; the tests rely on
// that to build frames that are short, overlong or empty.
TW_SaneFrame Frame(int format, int pixels, int bytesPerLine, int lines, int depth, std::vector<unsigned char> bytes)
{
    TW_SaneFrame f;
    f.format = format;
    f.pixelsPerLine = pixels;
    f.bytesPerLine = bytesPerLine;
    f.lines = lines;
    f.depth = depth;
    f.bytes = std::move(bytes);
    return f;
}

// Ascending values, so a lost, repeated or shifted byte shows up in a comparison: Bytes(4, 7) is
// 7, 8, 9, 10.
std::vector<unsigned char> Bytes(int count, int start)
{
    std::vector<unsigned char> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<unsigned char>(start + i));
    return out;
}

} // namespace

TEST(SanePage, OneFramePagesKeepTheirWholeRows)
{
    // Holds the input frame and the results that may differ from it. Depth, pixels and bytes a row
    // have no expected value of their own, because a one-frame page must take them over from its
    // frame.
    struct Case {
        const char* name;
        TW_SaneFrame frame;
        int samples, lines;
        std::vector<unsigned char> bytes;
    } const cases[] = {
        {"grey, all rows", Frame(TW_SaneFrame::kGray, 3, 3, 2, 8, Bytes(6, 10)), 1, 2, Bytes(6, 10)},
        {"colour, all rows", Frame(TW_SaneFrame::kRGB, 2, 6, 2, 8, Bytes(12, 0)), 3, 2, Bytes(12, 0)},
        {"sixteen-bit grey", Frame(TW_SaneFrame::kGray, 2, 4, 1, 16, Bytes(4, 7)), 1, 1, Bytes(4, 7)},
        {"height unknown: the rows sent, not the part row", Frame(TW_SaneFrame::kGray, 2, 2, -1, 8, Bytes(7, 1)), 1,
         3, Bytes(6, 1)},
        {"cut short: the whole rows only", Frame(TW_SaneFrame::kGray, 2, 2, 5, 8, Bytes(5, 3)), 1, 2, Bytes(4, 3)},
        {"more than announced: the announced rows", Frame(TW_SaneFrame::kGray, 1, 1, 2, 8, Bytes(4, 0)), 1, 2,
         Bytes(2, 0)},
        {"line-art: set bits turn white", Frame(TW_SaneFrame::kGray, 12, 2, 1, 1, {0x0f, 0xf0}), 1, 1, {0xf0, 0x0f}},
    };
    // Worked numbers: 7 bytes at 2 a row with no known height give 3 rows and drop the seventh
    // byte; 5 bytes where 5 rows were announced give 2 rows. The 12-pixel line-art row has four
    // padding bits, and they are inverted with the rest, so 0x0f 0xf0 becomes 0xf0 0x0f.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TW_SanePage page;
        ASSERT_TRUE(TW_AssembleSanePage({c.frame}, kMaximum, page));
        EXPECT_EQ(page.samples, c.samples);
        EXPECT_EQ(page.depth, c.frame.depth);
        EXPECT_EQ(page.pixelsPerLine, c.frame.pixelsPerLine);
        EXPECT_EQ(page.bytesPerLine, c.frame.bytesPerLine);
        EXPECT_EQ(page.lines, c.lines);
        EXPECT_EQ(page.bytes, c.bytes);
        EXPECT_FALSE(page.tooLarge);
    }
}

TEST(SanePage, ThreePassFramesAreInterleavedWhateverTheirOrder)
{
    // Two pixels a row, two rows; each component numbered by its place.
    const auto red = Frame(TW_SaneFrame::kRed, 2, 2, 2, 8, {0x10, 0x11, 0x12, 0x13});
    const auto green = Frame(TW_SaneFrame::kGreen, 2, 2, 2, 8, {0x20, 0x21, 0x22, 0x23});
    const auto blue = Frame(TW_SaneFrame::kBlue, 2, 2, 2, 8, {0x30, 0x31, 0x32, 0x33});
    // Pixel i takes byte i of each component, in red, green, blue order: the second pixel is 0x11,
    // 0x21, 0x31 at bytes 3 to 5, and the second row starts at byte 6.
    const std::vector<unsigned char> rgb = {0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0x12, 0x22, 0x32, 0x13, 0x23, 0x33};
    // Over the three orders each component stands once in every position, so the page can come out
    // right only if components are told apart by format and not by place.
    for (const std::vector<TW_SaneFrame>& frames : {std::vector<TW_SaneFrame>{red, green, blue},
                                                    std::vector<TW_SaneFrame>{blue, red, green},
                                                    std::vector<TW_SaneFrame>{green, blue, red}}) {
        TW_SanePage page;
        ASSERT_TRUE(TW_AssembleSanePage(frames, kMaximum, page));
        EXPECT_EQ(page.samples, 3);
        EXPECT_EQ(page.depth, 8);
        EXPECT_EQ(page.bytesPerLine, 6);
        EXPECT_EQ(page.lines, 2);
        EXPECT_EQ(page.bytes, rgb);
    }
    // Sixteen bits a sample move as pairs; an unknown height takes the shortest frame.
    const auto r16 = Frame(TW_SaneFrame::kRed, 1, 2, -1, 16, {1, 2, 7, 8});
    const auto g16 = Frame(TW_SaneFrame::kGreen, 1, 2, -1, 16, {3, 4, 9, 10});
    // Blue has one row where red and green have two, so the page gets one row and bytes 7 to 10
    // are dropped. Swapping single bytes instead of pairs would give 1, 3, 5, 2, 4, 6.
    const auto b16 = Frame(TW_SaneFrame::kBlue, 1, 2, -1, 16, {5, 6});
    TW_SanePage page;
    ASSERT_TRUE(TW_AssembleSanePage({r16, g16, b16}, kMaximum, page));
    EXPECT_EQ(page.lines, 1);
    EXPECT_EQ(page.bytes, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
}

TEST(SanePage, FramesThatMakeNoPageAreRefused)
{
    const auto red = Frame(TW_SaneFrame::kRed, 2, 2, 1, 8, Bytes(2, 0));
    const auto green = Frame(TW_SaneFrame::kGreen, 2, 2, 1, 8, Bytes(2, 0));
    const auto blue = Frame(TW_SaneFrame::kBlue, 2, 2, 1, 8, Bytes(2, 0));
    auto wider = blue;
    // One pixel still fits in the two bytes a row, so the row length gives no reason to refuse
    // this frame; only the pixel count disagrees with the other two.
    wider.pixelsPerLine = 1;
    auto taller = blue;
    taller.lines = 2;
    auto deeper = blue;
    deeper.depth = 16;
    struct Case {
        const char* name;
        std::vector<TW_SaneFrame> frames;
    } const cases[] = {
        {"nothing", {}},
        {"a component missing", {red, green}},
        {"a component twice", {red, green, green}},
        {"four frames", {red, green, blue, blue}},
        {"frames of other widths", {red, green, wider}},
        {"frames of other heights", {red, green, taller}},
        {"frames of other depths", {red, green, deeper}},
        {"a grey frame among components", {red, green, Frame(TW_SaneFrame::kGray, 2, 2, 1, 8, Bytes(2, 0))}},
        {"one-bit three-pass", {Frame(TW_SaneFrame::kRed, 8, 1, 1, 1, {1}), Frame(TW_SaneFrame::kGreen, 8, 1, 1, 1, {1}),
                                Frame(TW_SaneFrame::kBlue, 8, 1, 1, 1, {1})}},
        {"grey with a second frame", {Frame(TW_SaneFrame::kGray, 2, 2, 1, 8, Bytes(2, 0)),
                                      Frame(TW_SaneFrame::kGray, 2, 2, 1, 8, Bytes(2, 0))}},
        {"rows shorter than their pixels", {Frame(TW_SaneFrame::kRGB, 2, 5, 1, 8, Bytes(5, 0))}},
        {"a depth of four", {Frame(TW_SaneFrame::kGray, 2, 1, 1, 4, Bytes(1, 0))}},
        {"no pixels", {Frame(TW_SaneFrame::kGray, 0, 1, 1, 8, Bytes(1, 0))}},
        {"an unknown format", {Frame(9, 1, 1, 1, 8, Bytes(1, 0))}},
    };
    // Several cases fit their rows exactly, so the refusal must come from elsewhere: eight one-bit
    // pixels fill one byte, and so do two pixels of four bits. The short colour row needs 2 x 3 =
    // 6 bytes and has 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TW_SanePage page;
        // A value no page here would have: finding 0 afterwards proves that a refusal resets the
        // page it was given.
        page.samples = 7;
        EXPECT_FALSE(TW_AssembleSanePage(c.frames, kMaximum, page));
        EXPECT_EQ(page.samples, 0);
        EXPECT_TRUE(page.bytes.empty());
    }
}

TEST(SanePage, APageTooLargeForOneBitmapIsDescribedButNotKept)
{
    // 4500 x 4500 fits the largest single bitmap, a row more does not.
    TW_SanePage page;
    // The frame carries no bytes, so the verdict comes from the announced size. Too large is not a
    // refusal: the call still returns true, and a caller has to look at tooLarge before using the
    // bytes.
    ASSERT_TRUE(TW_AssembleSanePage({Frame(TW_SaneFrame::kGray, 4500, 4500, 4501, 8, {})}, kMaximum, page));
    EXPECT_TRUE(page.tooLarge);
    EXPECT_EQ(page.lines, 4501);
    EXPECT_EQ(page.pixelsPerLine, 4500);
    EXPECT_TRUE(page.bytes.empty());

    // A device that never ends its frame is read up to one row past the limit.
    TW_SaneFrame endless = Frame(TW_SaneFrame::kGray, 4500, 4500, -1, 8, {});
    // The extra row is what tells the two cases apart: a read stopped at 4500 rows would look like
    // a page that fits, while 4501 rows are recognised as too large.
    const size_t limit = TW_SaneFrameByteLimit(endless, kMaximum);
    EXPECT_EQ(limit, size_t(4501) * 4500);
    size_t asked = 0;
    // The callback fills up to max bytes, reports how many in count and returns 0 for more to
    // come. This one never reports an end, so the limit alone stops the loop.
    ASSERT_TRUE(TW_ReadSaneFrame(endless, limit, [&](unsigned char* out, int max, int* count) {
        std::fill(out, out + max, 0x55);
        asked += size_t(max);
        *count = max;
        return 0;
    }));
    EXPECT_EQ(endless.bytes.size(), limit);
    // The sizes requested add up to the limit exactly, so the last request is cut to what remains.
    EXPECT_EQ(asked, limit);
    ASSERT_TRUE(TW_AssembleSanePage({endless}, kMaximum, page));
    EXPECT_TRUE(page.tooLarge);
    EXPECT_EQ(page.lines, 4501);
    EXPECT_TRUE(page.bytes.empty());

    // The same device with 4500 rows fits.
    endless.bytes.resize(size_t(4500) * 4500);
    // The page still carries tooLarge and 4501 lines from the call before, so assembling must
    // overwrite the old state.
    ASSERT_TRUE(TW_AssembleSanePage({endless}, kMaximum, page));
    EXPECT_FALSE(page.tooLarge);
    EXPECT_EQ(page.lines, 4500);
    EXPECT_EQ(page.bytes.size(), size_t(4500) * 4500);

    // A known height is read no further than announced.
    EXPECT_EQ(TW_SaneFrameByteLimit(Frame(TW_SaneFrame::kRGB, 10, 30, 7, 8, {}), kMaximum), 210u);
    // Without pixels the limit is 0 even though rows and bytes are announced; the frame before it
    // gives 7 x 30 = 210.
    EXPECT_EQ(TW_SaneFrameByteLimit(Frame(TW_SaneFrame::kRGB, 0, 30, 7, 8, {}), kMaximum), 0u);
}

TEST(SanePage, ReadingStopsAtTheEndAnErrorOrTheLimitAndNeverTakesMoreThanAsked)
{
    struct Case {
        const char* name;
        std::vector<int> statuses; // per call: 0 more, 1 end, -1 error
        int perCall;               // bytes the device says it wrote
        size_t limit;
        bool ok;
        // Size of the frame's bytes after the read, whether it succeeded or failed.
        size_t kept;
    } const cases[] = {
        {"ends after two reads", {0, 0, 1}, 5, 100, true, 15},
        {"an error drops the failed read", {0, -1}, 5, 100, false, 5},
        {"the limit ends the frame", {0, 0, 0, 0}, 4, 10, true, 10},
        {"a count past the request is cut", {0, 1}, 1000, 6, true, 6},
        {"a negative count is nothing", {0, 1}, -3, 50, true, 0},
    };
    // The read that reports the end still counts, so three reads of 5 keep 15. A failed read does
    // not: 5 of 10 stay. With a limit of 10 the reads bring 4, 4 and 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two bytes already in the frame are in none of the expected sizes, so reading has to
        // discard old contents first.
        TW_SaneFrame frame = Frame(TW_SaneFrame::kGray, 1, 1, -1, 8, {9, 9});
        size_t call = 0;
        const bool ok = TW_ReadSaneFrame(frame, c.limit, [&](unsigned char* out, int max, int* count) {
            // Calls beyond the list report the end, so a reader that asks too often still finishes
            // and fails on the size instead of looping.
            const int status = call < c.statuses.size() ? c.statuses[call] : 1;
            ++call;
            // Writes stay inside the buffer although the count reported below is left uncut, as
            // 1000 for a request of at most 6. A negative count writes nothing.
            const int n = std::min(c.perCall, max);
            for (int i = 0; i < n; ++i)
                out[i] = static_cast<unsigned char>(i);
            *count = c.perCall;
            return status;
        });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(frame.bytes.size(), c.kept);
    }
}
