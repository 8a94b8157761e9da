// The scanner plug-in's parts on their own: resolution lists from option
// descriptions, the object table, pages put together from what a device
// sends, pages drawn into the four 32-bit layouts, the choice of sources and
// colour mode.
#include "StillgrabFixture.h"

#include "IMAIC_Capability.h"
#include "IMAIC_Device.h"
#include "IMAIC_DeviceDriver.h"
#include "IMAIC_Mapper.h"
#include "IMAIC_Page.h"
#include "IMAIC_Sane.h"
#include "IMAIC_Session.h"

#include "acquisition/IMA_PixelData_QImage.h"

#include <optional>

using namespace stillgrab_test;

namespace {

// One option description and the list expected from it. An expected nullopt means that no list can
// be given at all, and the test compares it as such, not as an empty list.
struct ResolutionCase {
    const char* what;
    SANE_Value_Type type;
    std::vector<SANE_Word> words; // a word list (count first) or, for a range, min, max, quant
    bool range;
    double current, defaultValue;
    std::optional<std::vector<double>> expected;
};

} // namespace

// Each case is checked by two routes: straight from the capability, and through the session's
// lookup by parameter name. Both must give the same list.
TEST(StillgrabResolutions, ListsFollowTheOptionDescriptions)
{
    // In the first row both ends of the range, 50 and 600, are listed along with the usual steps
    // between them; 300 and 150 are already among those steps and are not repeated. In the 1..1200
    // row 50 is neither an end nor a usual step: it is listed because it is the current and
    // default value. In the word list 4, 0, 75, 150, 150 the 4 is the count, the 0 is dropped and
    // the second 150 is merged, which leaves 75 and 150.
    const ResolutionCase cases[] = {
        {"range 50..600, current 300, default 150", SANE_TYPE_INT, {50, 600, 0}, true, 300, 150,
         std::vector<double>{50, 72, 100, 150, 200, 250, 300, 600}},
        {"word list 0, 75, 150, 150", SANE_TYPE_INT, {4, 0, 75, 150, 150}, false, 75, 75,
         std::vector<double>{75, 150}},
        {"the test backend's range 1..1200 (fixed), current 50", SANE_TYPE_FIXED,
         {SANE_FIX(1), SANE_FIX(1200), SANE_FIX(1)}, true, 50, 50,
         std::vector<double>{1, 50, 72, 100, 150, 200, 250, 300, 600, 1200}},
        {"range 100..100", SANE_TYPE_INT, {100, 100, 0}, true, 100, 100, std::vector<double>{100}},
        {"word list of zeros only", SANE_TYPE_INT, {2, 0, 0}, false, 0, 0, std::nullopt},
        {"empty word list", SANE_TYPE_INT, {0}, false, 0, 0, std::nullopt},
        {"a count past SANE's bound is not believed", SANE_TYPE_INT, {1 << 30, 300}, false, 300, 300,
         std::vector<double>{300}},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.what);
        SANE_Option_Descriptor d{};
        d.name = "resolution";
        d.type = c.type;
        d.size = sizeof(SANE_Word);
        SANE_Range range{};
        // A copy, because the cases are const and one list has to grow. The resize must come
        // before words.data() is taken below, since it may move the storage. For the count 1 << 30
        // the list grows to 4097 words, the count and 4096 entries; the added entries are zeros,
        // which are not resolutions, so 300 alone is left.
        std::vector<SANE_Word> words = c.words;
        // An over-long count must stop at the list's end: pad the list.
        if (!c.range && words[0] > SANE_Word(words.size()) - 1)
            words.resize(4097, 0);
        // The constraint is a union, so just one member is set and constraint_type says which. It
        // holds a bare pointer: range and words are declared outside the branches so that they
        // still exist when the option is read.
        if (c.range) {
            range = {words[0], words[1], words[2]};
            d.constraint_type = SANE_CONSTRAINT_RANGE;
            d.constraint.range = &range;
        } else {
            d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
            d.constraint.word_list = words.data();
        }
        const IMAIC_Capability capability = IMAIC_CapabilityFromOption(d, c.current, c.defaultValue);
        EXPECT_EQ(IMAIC_ResolutionsToArray(&capability), c.expected);
        // Filed under the horizontal resolution, the same capability must come out of the
        // session's lookup unchanged.
        IMAIC_Dictionary parameters{{IMAIC_XRESOLUTION, capability}};
        EXPECT_EQ(IMAIC_Session::resolutionsFor(parameters), c.expected);
    }
}

TEST(StillgrabResolutions, MissingOrUnlistableCapabilitiesGiveNoListAndTheOrderFallsBack)
{
    EXPECT_EQ(IMAIC_Session::resolutionsFor({}), std::nullopt);
    EXPECT_EQ(IMAIC_ResolutionsToArray(nullptr), std::nullopt);
    // A value alone is not enough: without a type the capability gives no list.
    IMAIC_Capability untyped;
    untyped.numbers["value"] = 300;
    EXPECT_EQ(IMAIC_ResolutionsToArray(&untyped), std::nullopt);
    // A single value is a valid capability but offers no choice, so it gives no list either.
    const IMAIC_Capability one = IMAIC_Capability::oneValue(300);
    EXPECT_EQ(IMAIC_ResolutionsToArray(&one), std::nullopt);

    // Vertical only, then the native ones; the first that gives a list wins.
    IMAIC_Capability list;
    list.type = IMAIC_TYPE_ENUMERATION;
    list.values = {200, 400};
    IMAIC_Capability other = list;
    other.values = {600};
    // With no horizontal entry, the vertical list of 200 and 400 is taken before the native 600.
    EXPECT_EQ(IMAIC_Session::resolutionsFor({{IMAIC_YRESOLUTION, list}, {IMAIC_XNATIVERESOLUTION, other}}),
              (std::vector<double>{200, 400}));
    // The horizontal entry is present here but gives no list. The search must go on past it and
    // end at the native 600; stopping at the first entry found would return nothing.
    EXPECT_EQ(IMAIC_Session::resolutionsFor({{IMAIC_XRESOLUTION, one}, {IMAIC_YNATIVERESOLUTION, other}}),
              (std::vector<double>{600}));
}

// The plug-in's table in this program (the loaded plug-in has its own).
TEST(StillgrabMapper, NumbersStartAtOneGrowByOneAndAreNeverReused)
{
    // The least that can be put in the table: the table deals in addresses and numbers, so no
    // property call needs to do anything.
    struct Object : IMA_ObjectInterface {
        bool queryPropertyList(IMA_Parameters*) const override { return false; }
        bool queryProperties(IMA_Parameters const*, IMA_Parameters*) const override { return false; }
        void changeProperties(IMA_Parameters const*, IMA_Parameters*) override {}
    } a, b, c;
    // Null maps to 0 and uses up no number, so the first object still gets 1. The literal numbers
    // in this test hold only if nothing in this process has put an object in the table before.
    EXPECT_EQ(IMAIC_Mapper::pointerToId(nullptr), 0u);
    EXPECT_EQ(IMAIC_Mapper::pointerToId(&a), 1u);
    EXPECT_EQ(IMAIC_Mapper::pointerToId(&b), 2u);
    EXPECT_EQ(IMAIC_Mapper::pointerToId(&a), 1u);
    EXPECT_EQ(IMAIC_Mapper::idToPointer(2), &b);
    EXPECT_EQ(IMAIC_Mapper::idToPointer(0), nullptr);
    // A number that was never given out is answered with null, just like 0.
    EXPECT_EQ(IMAIC_Mapper::idToPointer(99), nullptr);

    IMAIC_Mapper::removePointer(&a);
    IMAIC_Mapper::removePointer(&a); // not there any more: ignored
    EXPECT_EQ(IMAIC_Mapper::idToPointer(1), nullptr);
    // A late report for the removed object finds nothing and runs nothing.
    bool ran = false;
    EXPECT_FALSE(IMAIC_Mapper::withObject(1, [&](IMA_ObjectInterface*) { ran = true; }));
    EXPECT_FALSE(ran);
    // The result tells whether the object was found; the callback must be handed the very object
    // behind the number.
    EXPECT_TRUE(IMAIC_Mapper::withObject(2, [&](IMA_ObjectInterface* o) { ran = o == &b; }));
    EXPECT_TRUE(ran);

    // Number 1 is free since a was removed, yet c gets 3: the counter only goes forward, so an old
    // number cannot lead to a newer object.
    EXPECT_EQ(IMAIC_Mapper::pointerToId(&c), 3u);
    EXPECT_EQ(IMAIC_Mapper::pointerToId(&a), 4u); // seen again: a new number
    // The objects are locals of this test while the table outlives it. They are taken out here so
    // that no number leads to an object that is gone.
    IMAIC_Mapper::removePointer(&a);
    IMAIC_Mapper::removePointer(&b);
    IMAIC_Mapper::removePointer(&c);
}

namespace {

// Builds a frame in the order format, depth, pixels per line, bytes per line, lines. Bytes per
// line may exceed what the pixels need, which makes padded rows, and -1 lines stands for a height
// not known in advance.
IMAIC_Frame Frame(int format, int depth, int ppl, int bpl, int lines, std::vector<unsigned char> bytes)
{
    IMAIC_Frame f;
    f.format = format;
    f.depth = depth;
    f.pixelsPerLine = ppl;
    f.bytesPerLine = bpl;
    f.lines = lines;
    f.bytes = std::move(bytes);
    return f;
}

// Lays 16-bit samples out in the machine's own byte order. On a little-endian machine 0x1234 is
// stored as 34 12, so a page that keeps 0x12 has picked the high byte by value and not by
// position.
std::vector<unsigned char> Words16(std::initializer_list<uint16_t> words)
{
    std::vector<unsigned char> bytes(words.size() * 2);
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

// The expected rgb has three bytes per pixel and no row padding, for grey and line-art too. Size
// and pixels are compared only when ok is true.
struct PageCase {
    const char* what;
    std::vector<IMAIC_Frame> frames;
    bool ok;
    unsigned width, height;
    std::vector<unsigned char> rgb;
};

} // namespace

TEST(StillgrabPage, FramesMakePagesOrAreRefused)
{
    using F = IMAIC_Frame;
    // In the padded grey case each row is 3 bytes for 2 pixels, so both 99s are skipped and 10
    // becomes 10, 10, 10. The line-art row is read from the highest bit down: pixels 0, 2 and 9
    // are set and turn black, and the six bits after the tenth pixel are ignored. With unknown
    // height 5 bytes at 2 per row give 2 rows and the odd byte is dropped; 3 bytes of an announced
    // 3 rows give a page 1 row high.
    const PageCase cases[] = {
        {"grey, padded rows", {Frame(F::kGray, 8, 2, 3, 2, {10, 20, 99, 30, 40, 99})}, true, 2, 2,
         {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}},
        {"colour", {Frame(F::kRGB, 8, 1, 3, 2, {1, 2, 3, 4, 5, 6})}, true, 1, 2, {1, 2, 3, 4, 5, 6}},
        {"16-bit colour keeps the high byte", {Frame(F::kRGB, 16, 1, 6, 1, Words16({0x1234, 0xff00, 0x00ff}))},
         true, 1, 1, {0x12, 0xff, 0x00}},
        {"line-art: set bits black", {Frame(F::kGray, 1, 10, 2, 1, {0b10100000, 0b01000000})}, true, 10, 1,
         {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
          255, 255, 255, 0, 0, 0}},
        {"three frames in any order",
         {Frame(F::kBlue, 8, 2, 2, 1, {5, 6}), Frame(F::kRed, 8, 2, 2, 1, {1, 2}),
          Frame(F::kGreen, 8, 2, 2, 1, {3, 4})},
         true, 2, 1, {1, 3, 5, 2, 4, 6}},
        {"unknown height: every whole row", {Frame(F::kGray, 8, 2, 2, -1, {1, 2, 3, 4, 5})}, true, 2, 2,
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
        {"cut short: whole rows only", {Frame(F::kGray, 8, 2, 2, 3, {1, 2, 3})}, true, 2, 1,
         {1, 1, 1, 2, 2, 2}},
        {"more than announced is not kept", {Frame(F::kGray, 8, 1, 1, 1, {7, 8, 9})}, true, 1, 1, {7, 7, 7}},
        {"a component missing", {Frame(F::kRed, 8, 1, 1, 1, {1}), Frame(F::kGreen, 8, 1, 1, 1, {2})}, false, 0, 0, {}},
        {"a component twice",
         {Frame(F::kRed, 8, 1, 1, 1, {1}), Frame(F::kRed, 8, 1, 1, 1, {2}), Frame(F::kBlue, 8, 1, 1, 1, {3})},
         false, 0, 0, {}},
        {"frames that disagree",
         {Frame(F::kRed, 8, 1, 1, 1, {1}), Frame(F::kGreen, 8, 2, 2, 1, {2, 2}), Frame(F::kBlue, 8, 1, 1, 1, {3})},
         false, 0, 0, {}},
        {"rows shorter than their pixels", {Frame(F::kRGB, 8, 2, 5, 1, {1, 2, 3, 4, 5})}, false, 0, 0, {}},
        {"a depth SANE does not have", {Frame(F::kGray, 4, 2, 1, 1, {1})}, false, 0, 0, {}},
        {"an unknown format", {Frame(7, 8, 1, 1, 1, {1})}, false, 0, 0, {}},
        {"no row at all", {Frame(F::kGray, 8, 1, 1, 1, {})}, false, 0, 0, {}},
        {"wider than the largest page", {Frame(F::kGray, 1, int(IMAIC_kMaxPagePixels) + 8, 1 << 25, 1, {})}, false,
         0, 0, {}},
        {"no frame", {}, false, 0, 0, {}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        IMAIC_Page page;
        ASSERT_EQ(IMAIC_AssemblePage(c.frames, page), c.ok);
        // A refused page is not looked at: what it holds then is not part of what is tested.
        if (!c.ok)
            continue;
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        EXPECT_EQ(page.rgb, c.rgb);
    }
}

TEST(StillgrabPage, ReadingStopsAtTheFrameEndADeviceErrorAStopOrADeviceThatNeverEnds)
{
    // A device that sends the given chunks, then ends (or fails, or never ends).
    struct Device {
        std::vector<std::vector<unsigned char>> chunks;
        int after = 1; // 1 ends, -1 fails, 0 keeps sending a byte forever
        size_t next = 0;
        int operator()(unsigned char* out, int max, int* count)
        {
            if (next < chunks.size()) {
                // Each call uses up one chunk. A chunk longer than max is cut, and its rest is not
                // sent by a later call.
                const auto& c = chunks[next++];
                *count = std::min<int>(max, int(c.size()));
                std::memcpy(out, c.data(), size_t(*count));
                return 0;
            }
            *count = after == 0 ? 1 : 0;
            if (after == 0)
                out[0] = 0;
            // The 0 case reports success with one byte on every call, so only the reader's own
            // bound can end the loop.
            return after;
        }
    };
    IMAIC_Frame f = Frame(IMAIC_Frame::kGray, 8, 2, 2, 2, {});
    std::vector<int> rows;
    // Rows are 2 bytes and the frame 4. After the first chunk no row is complete and none is
    // reported; the second makes 3 bytes, one row; the third fills the second row, and its 5 and 6
    // are beyond the frame and not kept.
    Device ok{{{1}, {2, 3}, {4, 5, 6}}, 1};
    EXPECT_EQ(IMAIC_ReadFrame(f, std::ref(ok), [&](int r) { rows.push_back(r); }, nullptr), IMAIC_ReadResult::Done);
    EXPECT_EQ(f.bytes, (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));

    // A full row arrives before the failure, but the result is still an error and not a short
    // page. Both callbacks may be null.
    Device failing{{{1, 2}}, -1};
    EXPECT_EQ(IMAIC_ReadFrame(f, std::ref(failing), nullptr, nullptr), IMAIC_ReadResult::Error);
    Device endless{{}, 0};
    EXPECT_EQ(IMAIC_ReadFrame(f, std::ref(endless), nullptr, nullptr), IMAIC_ReadResult::Error);
    // The stop callback answers true from the start, so the result is Stopped although this device
    // would have ended normally.
    Device stopped{{{1, 2}}, 1};
    EXPECT_EQ(IMAIC_ReadFrame(f, std::ref(stopped), nullptr, [] { return true; }), IMAIC_ReadResult::Stopped);
    // What is kept is bounded by pixels and by bytes, whatever the padding.
    EXPECT_EQ(IMAIC_FrameByteLimit(Frame(IMAIC_Frame::kGray, 8, 2, 2, 3, {})), 6u);
    // Only 4096 pixels, but 4096 rows of 1 MiB make 4 GiB. The byte bound refuses the frame, which
    // shows as a limit of 0.
    EXPECT_EQ(IMAIC_FrameByteLimit(Frame(IMAIC_Frame::kGray, 8, 1, 1 << 20, 4096, {})), 0u);
    // With unknown height the limit is the number of whole 1 MiB rows that fit the byte bound,
    // plus one byte.
    EXPECT_EQ(IMAIC_FrameByteLimit(Frame(IMAIC_Frame::kGray, 8, 1, 1 << 20, -1, {})),
              size_t(IMAIC_kMaxFrameBytes / (1 << 20)) * (1 << 20) + 1);
    // Here each pixel takes one byte and there is no padding, so it is the pixel bound that
    // counts, again plus one byte.
    EXPECT_EQ(IMAIC_FrameByteLimit(Frame(IMAIC_Frame::kGray, 8, 1 << 14, 1 << 14, -1, {})),
              size_t(IMAIC_kMaxPagePixels) + 1);
    // A frame that cannot make a page is not read at all.
    IMAIC_Frame bad = Frame(IMAIC_Frame::kGray, 8, 0, 0, 1, {});
    Device never{{}, 1};
    EXPECT_EQ(IMAIC_ReadFrame(bad, std::ref(never), nullptr, nullptr), IMAIC_ReadResult::Error);
    EXPECT_EQ(never.next, 0u);
}

TEST(StillgrabPage, PagesAreDrawnIntoTheFourLayoutsWithoutAlpha)
{
    IMAIC_Page page;
    page.width = 3;
    page.height = 2;
    // The 18 bytes run from 1 to 222 in steps of 13. All differ and none is 255, so a swapped
    // channel, pixel or row shows up, and colour cannot be taken for the fourth byte.
    for (int i = 0; i < 18; ++i)
        page.rgb.push_back(static_cast<unsigned char>(i * 13 + 1));
    for (unsigned long long format : {IMA_PIXELFORMAT_BGRX32, IMA_PIXELFORMAT_BGRA32, IMA_PIXELFORMAT_XRGB32,
                                      IMA_PIXELFORMAT_ARGB32}) {
        SCOPED_TRACE(format);
        IMA_PixelDataPtr buffer(new TestPixelBuffer(format));
        auto* test = static_cast<TestPixelBuffer*>(buffer.p);
        ASSERT_TRUE(IMAIC_ConvertPage(page, buffer.p));
        ASSERT_EQ(buffer->width(), 3u);
        ASSERT_EQ(buffer->height(), 2u);
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 3; ++x) {
                unsigned char rgb[3];
                test->rgb(x, y, rgb);
                const unsigned char* want = &page.rgb[(y * 3 + x) * 3];
                EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 3), std::vector<unsigned char>(want, want + 3));
                // The fourth byte must be 255 in all four layouts, so a page is opaque whether or
                // not the layout treats that byte as alpha.
                EXPECT_EQ(test->fourth(x, y), 255);
            }
        // The program's own buffer holds the little-endian layouts as images.
        if ((format >> 8 & 0xff) == 1) {
            IMA_PixelDataPtr host(new IMA_PixelData_QImage(format));
            ASSERT_TRUE(IMAIC_ConvertPage(page, host.p));
            const QImage image = static_cast<IMA_PixelData_QImage*>(host.p)->image();
            ASSERT_EQ(image.size(), QSize(3, 2));
            // Pixel (2, 1) is the last one: (1 * 3 + 2) * 3 = 15, so its bytes are 15 to 17.
            // QImage returns the colour in one fixed form, which makes the same check good for
            // each layout.
            EXPECT_EQ(image.pixel(2, 1), qRgba(page.rgb[15], page.rgb[16], page.rgb[17], 255));
        }
    }
    // A layout the page is not drawn into, and an empty page.
    IMA_PixelDataPtr other(new TestPixelBuffer(IMA_PIXELFORMAT_IMAGE_OBJECT));
    EXPECT_FALSE(IMAIC_ConvertPage(page, other.p));
    // This buffer has an accepted layout, so the refusal below can only come from the empty page.
    IMA_PixelDataPtr fine(new TestPixelBuffer(IMA_PIXELFORMAT_BGRX32));
    EXPECT_FALSE(IMAIC_ConvertPage(IMAIC_Page(), fine.p));
    EXPECT_FALSE(IMAIC_ConvertPage(page, nullptr));
}

TEST(StillgrabSane, SourcesAndColourModeAreChosenByName)
{
    // The entries are in the order the device lists them. In the second row Normal serves as the
    // flatbed although it comes last, and ADF Front is preferred to the earlier ADF Duplex; in the
    // third row the duplex feeder is taken because there is no other.
    struct Case {
        std::vector<std::string> entries;
        std::string flatbed, feeder;
    } sources[] = {
        {{"Flatbed", "Automatic Document Feeder"}, "Flatbed", "Automatic Document Feeder"},
        {{"Transparency Unit", "ADF Duplex", "ADF Front", "Normal"}, "Normal", "ADF Front"},
        {{"Flatbed", "ADF Duplex"}, "Flatbed", "ADF Duplex"},
        {{"ADF"}, "", "ADF"},
        {{}, "", ""},
    };
    for (const Case& c : sources) {
        const IMAIC_Sane::Sources s = IMAIC_Sane::ChooseSources(c.entries);
        EXPECT_EQ(s.flatbed, c.flatbed);
        EXPECT_EQ(s.feeder, c.feeder);
    }
    // Case does not matter in the match, but the result keeps the device's spelling.
    EXPECT_EQ(IMAIC_Sane::ChooseColourMode({"Lineart", "Gray", "color"}), "color");
    // The exact name wins over an earlier entry that merely contains it; the next line shows the
    // longer name being taken when there is no exact one.
    EXPECT_EQ(IMAIC_Sane::ChooseColourMode({"Gray", "24bit Color", "Color"}), "Color");
    EXPECT_EQ(IMAIC_Sane::ChooseColourMode({"Gray", "24bit Color"}), "24bit Color");
    EXPECT_EQ(IMAIC_Sane::ChooseColourMode({"Lineart", "Gray"}), "");
}

// The driver of this program's copy of the plug-in's code, fed lists by hand:
// arrivals and departures between two readings of SANE's list.
TEST(StillgrabDriver, ListsReadAgainAnnounceNewDevicesAndWithdrawTheGoneOnes)
{
    RecordingSocket socket;
    auto* driver = new IMAIC_DeviceDriver;
    driver->init(&socket);
    auto names = [&] {
        std::vector<std::string> result;
        for (IMAIC_Device* d : driver->devices())
            result.push_back(d->deviceObject());
        return result;
    };
    // Reads the name out of each recorded device, so it may be called only while all of those
    // devices exist. That is why it is used before the deletes below, and only the number of calls
    // is checked after them.
    auto kinds = [&] {
        std::vector<std::pair<RecordingSocket::Kind, std::string>> result;
        for (const auto& c : socket.calls())
            result.emplace_back(c.kind, static_cast<IMAIC_Device*>(static_cast<IMA_DeviceInterface*>(c.from))
                                            ->deviceObject());
        return result;
    };
    using K = RecordingSocket;
    driver->receivedDeviceList({{"a:1", "V", "A", "flatbed scanner"}, {"b:1", "V", "B", "flatbed scanner"}});
    EXPECT_EQ(names(), (std::vector<std::string>{"a:1", "b:1"}));
    // b:1 is in both readings, so it stays and is not announced again, though its type text has
    // changed. The departure of a:1 is reported before the arrival of c:1.
    driver->receivedDeviceList({{"b:1", "V", "B", ""}, {"c:1", "V", "C", ""}});
    EXPECT_EQ(names(), (std::vector<std::string>{"b:1", "c:1"}));
    EXPECT_EQ(kinds(), (std::vector<std::pair<K::Kind, std::string>>{
                           {K::Added, "a:1"}, {K::Added, "b:1"}, {K::Disconnected, "a:1"}, {K::Added, "c:1"}}));
    // The host deletes what was withdrawn, and may delete a device on its own
    // (a device it could not use): a later departure only forgets that one.
    IMA_DeviceInterface* a = socket.devices[0];
    IMA_DeviceInterface* b = socket.devices[1];
    socket.devices.erase(socket.devices.begin(), socket.devices.begin() + 2);
    delete a;
    delete b;
    // The driver was not called in between: deleting b:1 is in itself enough to take it off the
    // driver's list.
    EXPECT_EQ(names(), (std::vector<std::string>{"c:1"}));
    driver->receivedDeviceList({{"c:1", "V", "C", ""}});
    // Still three arrivals and one departure: b:1 is missing from this reading, but it was already
    // deleted and is not withdrawn.
    EXPECT_EQ(socket.calls().size(), 4u);
    // The driver goes before its devices without destroying them.
    delete driver;
    IMA_ParametersImpl out;
    // The device answers after its driver is gone, so it must not need the driver for its
    // properties. Its name is vendor and model joined by a space.
    ASSERT_TRUE(socket.devices[0]->queryProperties(Ask({"deviceID", "deviceName"}).get(), &out));
    EXPECT_STREQ(out.getString(IMA_KEY_DEVICE_ID, 0), "c:1");
    EXPECT_STREQ(out.getString(IMA_KEY_DEVICE_NAME, 0), "V C");
}

// Once a network scanner is listed, SANE's list is not read again (its
// network backend breaks on a server that went away); without one, a
// reading brings SANE's own devices.
TEST(StillgrabDriver, AListedNetworkScannerStopsTheListBeingReadAgain)
{
    SaneConfig();
    ASSERT_TRUE(IMAIC_Sane::Init());
    RecordingSocket socket;
    auto* driver = new IMAIC_DeviceDriver;
    driver->init(&socket);
    auto names = [&] {
        std::vector<std::string> result;
        for (IMAIC_Device* d : driver->devices())
            result.push_back(d->deviceObject());
        return result;
    };
    driver->receivedDeviceList({{"net:127.0.0.9:test:0", "Noname", "frontend-tester", "virtual device"}});
    driver->pool();
    // Had pool read SANE's list, this device would have been withdrawn and the test devices
    // announced, as happens at the end of the test. The one recorded call is its own arrival.
    EXPECT_EQ(names(), (std::vector<std::string>{"net:127.0.0.9:test:0"}));
    EXPECT_EQ(socket.calls().size(), 1u);
    // A list fed without the network scanner withdraws it, so pool reads again. SANE does not list
    // x:1, so it goes too and the two test devices take its place.
    driver->receivedDeviceList({{"x:1", "V", "X", ""}});
    driver->pool();
    EXPECT_EQ(names(), (std::vector<std::string>{"test:0", "test:1"}));
    delete driver;
}
