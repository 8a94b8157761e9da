// Action and tag records as exact bytes; expected bit-packed records are built
// with the tests' own bit string, not with the writer under test.
#include "SwfTestSupport.h"

#include "swf/flaActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace swftest;

namespace {

// A record has to end on a byte boundary. Bits still pending would be absent from the returned
// buffer, so the check catches a cut tail that a byte comparison could miss.
Bytes Dump(flaActionRecord& record)
{
    flaDump dump(550, nullptr);
    record.DumpActionRecordInFile(dump);
    EXPECT_EQ(dump.GetPendingBitCount(), 0);
    return dump.GetBuffer();
}

// Holds a factory instead of a record, because the test framework copies its parameters and a
// unique_ptr cannot be copied. Each run thus builds its own record.
struct RecordCase {
    // Also becomes the suffix of the test's name, so it must be unique and use only letters and
    // digits.
    const char* name;
    std::function<std::unique_ptr<flaActionRecord>()> make;
    // Empty means that the record writes nothing, not even a header.
    Bytes expected;
};

// The test framework finds this by argument lookup, so it must stay in the namespace of
// RecordCase. Without it, a failing case would be shown as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// Only the TEST_P uses this fixture. Its cases are registered under Cases/Records, apart from the
// plain TEST(Records, ...) ones.
class Records : public testing::TestWithParam<RecordCase> {};

// T has to be named by the caller, since it cannot be deduced from a lambda. The lambda sees the
// concrete type and its setters; the caller gets the base pointer.
template <class T>
std::unique_ptr<flaActionRecord> Make(const std::function<void(T&)>& fill)
{
    auto record = std::make_unique<T>();
    fill(*record);
    return record;
}

std::unique_ptr<flaActionRecord> Push(const std::function<void(flaActionPushData&)>& fill)
{
    return Make<flaActionPushData>(fill);
}

std::unique_ptr<flaActionRecord> Program(const std::function<void(flaActionDoAction&)>& fill)
{
    return Make<flaActionDoAction>(fill);
}

// The low six bits of a tag header hold the length, and 0x3F there says that a 32-bit length
// follows. Code 12 gives 12 * 64 + 63 = 0x033F, written as 3F 03.
Bytes LongTag(int code, const Bytes& body)
{
    return BitString().u16(unsigned(code * 64 + 0x3F)).u32(uint32_t(body.size())).raw(body).bytes();
}

// A place record with a name, a character id and a translation in pixels.
std::unique_ptr<flaActionRecord> PlaceNamed(const char* name, int16_t x, int16_t y)
{
    auto place = std::make_unique<flaActionPlaceObject2>();
    place->SetLayer(1);
    place->SetHasId(true);
    place->SetId(5);
    place->SetHasCoordTransform(true);
    // The expected records use fields of 14 or 6 bits, not 1, so the width written has to come
    // from x and y.
    place->GetCoordTransform().translateBits = 1;
    place->GetCoordTransform().x = x;
    place->GetCoordTransform().y = y;
    place->SetHasName(true);
    place->SetName(name);
    return place;
}

// The lengths are chosen around the header limit. The body takes 10 bytes before the name and one
// zero after it, so 9, 51 and 52 letters give 20, 62 and 63 bytes.
const char kName9[] = "preloader";
const char kName51[] = "a_name_of_fifty_one_letters_for_the_short_header_xx";
const char kName52[] = "a_name_of_fifty_two_letters_reaching_the_long_header";

// Here x and y are in twips, 20 to the pixel, and n is their width with the sign bit. For 199 and
// 230 pixels they are 3980 and 4600; 4600 needs 13 bits, so n is 14. For -20 it is 6.
Bytes PlaceBody(const char* name, int n, int x, int y)
{
    return BitString()
        .bits("00100110")                    // has name, has matrix, has character
        .u16(1)                              // depth
        .u16(5)                              // character id
        .bits("00").field(n, 5).field(x, n).field(y, n) // no scale, no rotation, translation
        .align()
        .str(name)
        .bytes();
}

} // namespace

TEST_P(Records, WriteTheirExactBytes)
{
    auto record = GetParam().make();
    EXPECT_EQ(Hex(Dump(*record)), Hex(GetParam().expected));
}

// Numbers are little-endian, but a double goes out with its high half first: 1.0 is
// 0x3FF0000000000000, so 00 00 F0 3F comes before four zeros. A look-up index that fits a byte
// uses type 8, and a larger one type 9 with two bytes, so 300 becomes 2C 01.
INSTANTIATE_TEST_SUITE_P(
    Cases, Records,
    testing::Values(
        RecordCase{"GoToFrame2", [] { return Make<flaActionGotoFrame>([](auto& r) { r.SetFrameIndex(2); }); },
                   {0x81, 0x02, 0x00, 0x02, 0x00}},
        RecordCase{"PlayIsOneByte", [] { return std::make_unique<flaActionPlay>(); }, {0x06}},
        RecordCase{"SetTarget", [] { return Make<flaActionSetTarget>([](auto& r) { r.SetTargetName("12"); }); },
                   {0x8B, 0x03, 0x00, '1', '2', 0x00}},
        RecordCase{"BranchIfTrue", [] { return std::make_unique<flaActionBranchIfTrue>(-7); },
                   {0x9D, 0x02, 0x00, 0xF9, 0xFF}},
        RecordCase{"PushDoubleZero", [] { return Push([](auto& r) { r.PushDouble(0); }); },
                   {0x96, 0x09, 0x00, 0x06, 0, 0, 0, 0, 0, 0, 0, 0}},
        RecordCase{"PushDoubleHighHalfFirst", [] { return Push([](auto& r) { r.PushDouble(1.0); }); },
                   {0x96, 0x09, 0x00, 0x06, 0x00, 0x00, 0xF0, 0x3F, 0, 0, 0, 0}},
        RecordCase{"PushIntegerAndLookUps",
                   [] { return Push([](auto& r) { r.PushInteger(-2); r.LookUp(3); r.LookUp(300); }); },
                   {0x96, 0x0A, 0x00, 0x07, 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x03, 0x09, 0x2C, 0x01}},
        RecordCase{"EmptyPushWritesNothing", [] { return std::make_unique<flaActionPushData>(); }, {}},
        RecordCase{"ConstantPool",
                   [] {
                       // The length 7 counts what follows the three-byte action header: two bytes
                       // for the count, two for "a" and three for "bc", with their closing zeros.
                       return Make<flaActionDeclareDictionary>([](auto& r) { r.AddEntry("a"); r.AddEntry("bc"); });
                   },
                   {0x88, 0x07, 0x00, 0x02, 0x00, 'a', 0x00, 'b', 'c', 0x00}},
        RecordCase{"EmptyConstantPoolWritesNothing", [] { return std::make_unique<flaActionDeclareDictionary>(); }, {}},
        RecordCase{"EmptyDoActionWritesNothing", [] { return std::make_unique<flaActionDoAction>(); }, {}},
        RecordCase{"EmptyMovieClipWritesNothing", [] { return std::make_unique<flaDefineMovieClip>(); }, {}},
        RecordCase{"DoActionProgram",
                   [] { return Program([](auto& p) { p.Play(); p.Not(); p.End(); }); },
                   LongTag(12, {0x06, 0x12, 0x00})},
        RecordCase{"BranchIfTrueSkipsGoToAndPlay",
                   [] { return Program([](auto& p) { p.BranchIfTrue(6); p.GoToFrame(1); p.Play(); p.End(); }); },
                   LongTag(12, {0x9D, 0x02, 0x00, 0x06, 0x00, 0x81, 0x02, 0x00, 0x01, 0x00, 0x06, 0x00})},
        RecordCase{"ShowFrame", [] { return std::make_unique<flaActionShowFrame>(); }, {0x40, 0x00}},
        RecordCase{"RemoveObject2", [] { return std::make_unique<flaActionRemoveObject2>(3); },
                   {0x02, 0x07, 0x03, 0x00}},
        RecordCase{"SetBackgroundColorIsFiveBytes",
                   [] { return Make<flaActionSetBackgroundColor>([](auto& r) { r.SetColor(1, 2, 3, 4); }); },
                   {0x43, 0x02, 0x01, 0x02, 0x03}},
        RecordCase{"PlaceObject2NineLetterNameShortHeader", [] { return PlaceNamed(kName9, 199, 230); },
                   BitString().u16(0x0680 | 20).raw(PlaceBody(kName9, 14, 3980, 4600)).bytes()},
        RecordCase{"PlaceObject2SixtyTwoBytesShortHeader", [] { return PlaceNamed(kName51, 199, 230); },
                   BitString().u16(0x0680 | 62).raw(PlaceBody(kName51, 14, 3980, 4600)).bytes()},
        RecordCase{"PlaceObject2SixtyThreeBytesLongHeader", [] { return PlaceNamed(kName52, 199, 230); },
                   BitString().u16(0x06BF).u32(63).raw(PlaceBody(kName52, 14, 3980, 4600)).bytes()},
        RecordCase{"PlaceObject2NegativeTranslation", [] { return PlaceNamed("n", -1, 0); },
                   BitString().u16(0x0680 | 10).raw(PlaceBody("n", 6, -20, 0)).bytes()},
        RecordCase{"PlaceObject2WithoutTranslation",
                   [] { return Make<flaActionPlaceObject2>([](auto& r) { r.SetLayer(4); }); },
                   {0x84, 0x06, 0x04, 0x04, 0x00, 0x00}},
        RecordCase{"PlaceObject2NameFlagWithoutName",
                   [] {
                       // The transform is on by default, as the case above shows, so it is
                       // switched off to leave only flags and depth. The expected flags byte is 0:
                       // a name flag with no name set is not written.
                       return Make<flaActionPlaceObject2>([](auto& r) { r.SetHasCoordTransform(false); r.SetHasName(true); });
                   },
                   {0x83, 0x06, 0x00, 0x01, 0x00}},
        RecordCase{"DeviceFont",
                   [] {
                       return Make<flaActionDefineFont2>([](auto& r) {
                           r.SetId(3);
                           // Wide codes (0x04) and bold (0x01) together make the flags byte 0x05.
                           r.SetHasWideCodes(true);
                           r.SetIsBold(true);
                           r.SetLanguage(1);
                           // The length byte written before the name is 6, as it counts the
                           // closing zero.
                           r.SetName("_sans");
                           r.SetGlyphCount(0);
                           // With no glyphs, the code table starts right after this two-byte
                           // offset itself, hence 2.
                           r.SetCodeOffset(2);
                       });
                   },
                   LongTag(48, BitString().u16(3).u8(0x05).u8(1).u8(6).str("_sans").u16(0).u16(2).bytes())}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(Records, BranchIfTrueLandsPastTheActionsItSkips)
{
    flaActionDoAction program;
    // The distance counts from the end of the branch action: five bytes of GoToFrame and one of
    // Play make 6.
    program.BranchIfTrue(6);
    program.GoToFrame(4);
    program.Play();
    program.End();
    const Bytes bytes = Dump(program);
    const size_t branchEnd = 6 + 5; // tag header, then the branch action
    // The operands widen to int before the shift, and the cast back to 16 bits restores the sign
    // of a backward jump.
    const int16_t offset = int16_t(bytes[6 + 3] | bytes[6 + 4] << 8);
    EXPECT_EQ(bytes[branchEnd + offset], 0x00); // the end action
    // A zero byte alone proves little, since GoToFrame's operands contain zeros too. The position
    // settles it: 11 + 6 = 17, the last of 18 bytes.
    EXPECT_EQ(branchEnd + size_t(offset), bytes.size() - 1);
}

TEST(Records, PlaceObject2SizeMatchesWhatIsWritten)
{
    for (const char* name : {kName9, kName51, kName52}) {
        auto place = PlaceNamed(name, 199, 230);
        // CalculateSize counts bits, so the sum rounds up to whole bytes. The cast holds because
        // PlaceNamed makes no other type.
        const int size = (static_cast<flaActionPlaceObject2&>(*place).CalculateSize() + 7) / 8;
        // A length of 63 marks the long header, so 62 is the longest body that fits the short one.
        const size_t header = size < 63 ? 2 : 6;
        EXPECT_EQ(Dump(*place).size(), header + size_t(size)) << name;
    }
}

TEST(Records, FrameActionsEndWithAnEndByte)
{
    flaAction empty;
    flaDump none(550, nullptr);
    // With no records the whole tag is left out, not written with a lone end byte.
    empty.DumpDoActionTag(none);
    EXPECT_TRUE(none.GetBuffer().empty());

    flaAction steer;
    auto* target = new flaActionSetTarget;
    target->SetTargetName("2");
    steer.AddActionRecord(target);
    auto* go = new flaActionGotoFrame;
    go->SetFrameIndex(1);
    steer.AddActionRecord(go);
    steer.AddActionRecord(new flaActionPlay);
    flaDump dump(550, nullptr);
    // No end action was added above, yet the expected bytes close with 0x00: this call supplies
    // it. A flaActionDoAction program, by contrast, gets its end from an explicit End().
    steer.DumpDoActionTag(dump);
    EXPECT_EQ(Hex(dump.GetBuffer()),
              Hex(LongTag(12, {0x8B, 0x02, 0x00, '2', 0x00, 0x81, 0x02, 0x00, 0x01, 0x00, 0x06, 0x00})));
}

// The body is id 7, one frame, the ShowFrame tag (40 00) and then an end tag (00 00) that the clip
// adds itself. The long header is used even for these eight bytes.
TEST(Records, MovieClipWrapsItsRecordsAndAnEndTag)
{
    flaDefineMovieClip clip;
    clip.SetId(7);
    clip.SetFrameCount(1);
    clip.AddActionRecord(new flaActionShowFrame);
    EXPECT_EQ(Hex(Dump(clip)), Hex(LongTag(39, {0x07, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00})));
}

namespace {

// The 200 x 8 rectangle: moved to (200, 4), then left, up, right and down.
void FillRectangle(flaDefineShape& shape)
{
    // The order is left, right, top, bottom, as the expected box of 0, 4000, 0, 160 twips shows.
    shape.GetBoundingBox().SetBounds(0, 200, 0, 8);
    shape.AddFillStyle(0)->SetColor(0x11, 0x22, 0x33);
    shape.SetHasAltFillStyle(true);
    shape.SetHasMove(true);
    shape.SetMovePoint(200, 4);
    // Edges are offsets from the current point, not positions. They add up to zero on both axes,
    // so the outline closes where the move put it.
    const struct {
        float dx, dy;
        bool vertical;
    } edges[] = {{-200, 0, false}, {0, -8, true}, {200, 0, false}, {0, 8, true}};
    for (const auto& e : edges) {
        flaLine* line = shape.AddLine();
        line->SetPoint(e.dx, e.dy);
        // Selects the vertical form of a straight edge, which stores y alone; the other edges
        // store x alone.
        line->SetHasY(e.vertical);
    }
}

} // namespace

TEST(Records, TheTwoHundredByEightRectangle)
{
    flaDefineShape shape(1);
    FillRectangle(shape);
    // Widths include a sign bit: 4000 needs 12 + 1 = 13, and 160 needs 8 + 1 = 9. An edge stores
    // its width less two, hence the 11 and 7. One fill needs index fields of one bit, and no lines
    // need none.
    const Bytes body = BitString()
                           .u16(1)
                           .field(13, 5).field(0, 13).field(4000, 13).field(0, 13).field(160, 13).align()
                           .u8(1).u8(0).u8(0x11).u8(0x22).u8(0x33) // one solid fill
                           .u8(0)                                  // no line style
                           .field(1, 4).field(0, 4)                // index widths
                           .bits("0 0 0 1 0 1")                    // style change: fill 1 and a move
                           .field(13, 5).field(4000, 13).field(80, 13)
                           .field(1, 1)                            // fill style 1 is the first
                           .bits("1 1").field(11, 4).bits("0 0").field(-4000, 13)
                           .bits("1 1").field(7, 4).bits("0 1").field(-160, 9)
                           .bits("1 1").field(11, 4).bits("0 0").field(4000, 13)
                           .bits("1 1").field(7, 4).bits("0 1").field(160, 9)
                           .bits("000000")
                           .align()
                           .bytes();
    EXPECT_EQ(Hex(Dump(shape)), Hex(LongTag(2, body)));
}

// An edge delta has at most 17 bits with its sign, so 65535 twips is the limit. 3276 pixels are
// 65520 and stay whole; 4000 are 80000 and become two of 40000. An odd length leaves its extra
// twip to the last piece: 65541 is 32770 + 32771. A general edge splits both axes alike, so
// -200000 and 20 become four pieces of -50000 and 5.
TEST(Records, ShapeEdgesLongerThanTheFieldAreSplitIntoEqualPieces)
{
    const struct {
        float dx, dy;
        bool general;
        std::vector<std::pair<int, int>> pieces; // twips
    } cases[] = {
        {3276, 0, false, {{65520, 0}}},
        {4000, 0, false, {{40000, 0}, {40000, 0}}},
        {3277.05f, 0, false, {{32770, 0}, {32771, 0}}},
        {-10000, 1, true, {{-50000, 5}, {-50000, 5}, {-50000, 5}, {-50000, 5}}},
        {5000, -3, true, {{50000, -30}, {50000, -30}}},
    };
    for (const auto& c : cases) {
        flaDefineShape shape(2);
        shape.GetBoundingBox().SetBounds(0, 0, 0, 0);
        flaLine* line = shape.AddLine();
        line->SetPoint(c.dx, c.dy);
        line->SetHasXY(c.general);
        BitString body;
        body.u16(2).field(2, 5).field(0, 2).field(0, 2).field(0, 2).field(0, 2).align();
        body.u8(0).u8(0).bits("0000 0000").bits("0 00000");
        for (const auto& [x, y] : c.pieces) {
            // Both axes of an edge share one width, set by the longer of the two.
            const int n = 1 + std::max(flaDump::GetBitNumber(std::abs(x)), flaDump::GetBitNumber(std::abs(y)));
            // The width is stored less two in four bits, so 17 is the most that can be written.
            ASSERT_LE(n, 17);
            body.bits("1 1").field(n - 2, 4).field(c.general, 1);
            // The flag decides what follows: 1 brings x and y, 0 brings a vertical flag and one
            // delta, here always x.
            if (c.general)
                body.field(x, n).field(y, n);
            else
                body.field(0, 1).field(x, n);
        }
        body.bits("000000").align();
        EXPECT_EQ(Hex(Dump(shape)), Hex(LongTag(2, body.bytes()))) << c.dx << "," << c.dy;
    }
}

TEST(Records, EditTextBoundToAVariable)
{
    flaActionDefineEditText text;
    // Has to come before the setters, because it clears what they set.
    text.SetDefault();
    text.SetId(4);
    // In twips this is 0, 2000, -50 and 400. The widest, 2000, takes 11 bits and a sign, so the
    // four fields have 12 bits each.
    text.GetBounds().SetBounds(0, 100, -2.5, 20);
    text.SetHasText(true);
    text.SetIsReadOnly(true);
    text.SetHasColor(true);
    text.SetHasFont(true);
    text.SetHasLayout(true);
    text.SetFontId(3);
    // Written in twips, so 12 becomes 240.
    text.SetFontHeight(12);
    text.SetAlignment(2);
    text.GetRGBAColor() = {0x10, 0x20, 0x30, 0xFF};
    text.SetVarName("percent");
    text.SetInitialText("0%");
    const Bytes body = BitString()
                           .u16(4)
                           .field(12, 5).field(0, 12).field(2000, 12).field(-50, 12).field(400, 12).align()
                           .bits("1000 1101").bits("0010 0000") // text, read only, colour, font; layout
                           .u16(3).u16(240)
                           .u8(0x10).u8(0x20).u8(0x30).u8(0xFF)
                           .u8(2).u16(0).u16(0).u16(0).u16(0)
                           .str("percent")
                           .str("0%")
                           .bytes();
    EXPECT_EQ(Hex(Dump(text)), Hex(LongTag(37, body)));

    // SetDefault clears everything but the initial text (and its flag with the rest).
    text.SetDefault();
    // This is 2^30 - 1, the largest value a signed 31-bit field holds. The empty box has its
    // minimum above its maximum, so the signs alternate starting with plus.
    const int far = 1073741823; // the empty box's 999999999 px, kept inside a 31-bit field
    const Bytes cleared = BitString()
                              .u16(0)
                              .field(31, 5).field(far, 31).field(-far, 31).field(far, 31).field(-far, 31).align()
                              .u16(0)
                              .str("")
                              .bytes();
    EXPECT_EQ(Hex(Dump(text)), Hex(LongTag(37, cleared)));
    // Only the flag is set again, not the text, so finding "0%" below shows that SetDefault kept
    // the string.
    text.SetHasText(true);
    const Bytes back = Dump(text);
    // The last byte is the string's closing zero; the two before it are the text.
    EXPECT_EQ(std::string(back.end() - 3, back.end() - 1), "0%");
}
