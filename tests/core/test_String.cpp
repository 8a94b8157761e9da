/*
 * Checks the string class and the tables built on it: UTF-8 decoding and encoding, comparison,
 * trimming, number and case conversion, message formatting and looked-up texts with macros.
 * Expected results come from fixed tables or from slower reference code kept here, such as a
 * unit-by-unit encoder and a collator made for each comparison. Several tests change state of the
 * whole process, namely the default QLocale, the Qt message handler, the resource folder and the
 * preferred localizations, and put it back before the next test. The string-table tests share a
 * fixture that writes its own .strings files.
 */
#include "core/platform/PL_Bundle.h"
#include "core/strings/UT_String.h"
#include "core/strings/UT_StringTables.h"
#include "support/TempDir.h"

#include <QCollator>
#include <QLocale>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds a string from raw UTF-16 units, bypassing the decoder under test. The count is passed
// along, so zeros and lone surrogates can be part of a value.
UT_String units(std::initializer_list<unsigned short> u) { return UT_String(u.begin(), u.size()); }

struct DecodeCase {
    const char* name;
    std::string bytes;
    UT_String expected;
};

TEST(UTF8, DecodeTable)
{
    // The astral row is U+1F600: less 0x10000 it is 0xF600, whose top bits 0x3D give 0xD83D and
    // whose low ten bits 0x200 give 0xDE00. The overlong row has 0x2F as its payload, which is
    // '/'. Damaged input never fails: it is dropped, replaced or passed on as a unit, depending on
    // the damage.
    const DecodeCase cases[] = {
        {"ascii", "abc", units({'a', 'b', 'c'})},
        {"two-byte", "caf\xC3\xA9", units({'c', 'a', 'f', 0xE9})},
        {"truncated tail dropped", "caf\xC3", units({'c', 'a', 'f'})},
        {"astral pair", "\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},
        {"above U+10FFFF", "\xF4\x90\x80\x80", units({0xFFFD})},
        {"lone continuation", "\x80", units({0x80})},
        {"encoded surrogate kept", "\xED\xB0\x80", units({0xDC00})},
        {"overlong accepted", "\xC0\xAF", units({'/'})},
        {"three-byte", "\xE2\x82\xAC", units({0x20AC})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UT_String(c.bytes.c_str()), c.expected) << c.name;
}

TEST(UTF8, ChunkBoundaryDecodesEachCharacterOnce)
{
    std::string bytes;
    // 65 two-byte characters make 65 units, one more than an output chunk of 64, so a character
    // lost or repeated at the boundary changes the count.
    for (int i = 0; i < 65; ++i)
        bytes += "\xC3\xA9";
    UT_String s(bytes.c_str());
    ASSERT_EQ(s.size(), 65u);
    for (unsigned short u : s)
        EXPECT_EQ(u, 0xE9);

    // A surrogate pair straddling the 64-unit output chunk.
    std::string astral(63, 'x');
    // With 63 units before it, the high half is the last unit of the first chunk and the low half
    // the first of the next.
    astral += "\xF0\x9F\x98\x80";
    UT_String t(astral.c_str());
    ASSERT_EQ(t.size(), 65u);
    EXPECT_EQ(t[63], 0xD83D);
    EXPECT_EQ(t[64], 0xDE00);
    EXPECT_EQ(t.utf8(), astral);
}

TEST(UTF8, EncodeTable)
{
    // Lone surrogates are encoded as ordinary three-byte values, so they survive a round trip. The
    // expected bytes in front of "a" are a separate literal, because a hex escape would otherwise
    // take the letter as another digit.
    struct {
        UT_String in;
        std::string out;
    } cases[] = {
        {units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {units({0xDC00}), "\xED\xB0\x80"},         // lone low surrogate
        {units({0xD83D, 'a'}), "\xED\xA0\xBD" "a"}, // lone high surrogate
        {units({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in.utf8(), c.out);
}

namespace {

// The encoder as it was written first, a unit at a time: the bytes every
// stored file and path holds.
std::string EncodeUnitByUnit(const UT_String& s)
{
    // Indexed by the number of bytes in the sequence. One-byte characters get no marker bits, and
    // entry 0 is never used.
    static const unsigned char lead[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t ch = s[i];
        // The length test has to stand before s[i + 1] is looked at. A surrogate without its
        // partner skips this branch, stays below 0x10000 and so becomes three bytes.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ch = ((ch - 0xD800) << 10) + (s[i + 1] - 0xDC00) + 0x10000;
            ++i;
        }
        const int len = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        char buf[4];
        // Fills from the last byte backwards, six bits at a time. For 0x20AC that gives 0xAC, then
        // 0x82, and the 2 left over joins the lead 0xE0 to make 0xE2.
        for (int k = len - 1; k > 0; --k) {
            buf[k] = static_cast<char>(0x80 | (ch & 0x3F));
            ch >>= 6;
        }
        buf[0] = static_cast<char>(ch | lead[len]);
        out.append(buf, size_t(len));
    }
    return out;
}

// True when every surrogate is half of a high-low pair. A valid pair is stepped over whole, so any
// low half met at the top of the loop has no partner.
bool WellFormed(const UT_String& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xDC00 && s[i] <= 0xDFFF)
            return false;
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace

TEST(UTF8, EncodingGivesTheSameBytesForEveryKindOfUnitWhereverItStands)
{
    // Each unit alone, after an ASCII run, between two and at the end: the
    // ASCII run is copied apart from the rest, so where the first other unit
    // stands matters.
    std::vector<UT_String> texts = {
        UT_String(),
        UT_String("/tmp/library/Walk cycle.vzt"),
        units({0}),
        units({'a', 0, 'b'}),
        units({'/', 'x', 0xD83D, 0xDE00}),          // a pair at the end
        units({'/', 'x', 0xD83D}),                  // a high surrogate at the end
        units({0xDE00, 0xD83D}),                    // a pair the wrong way round
        units({0xD83D, 0xD83D, 0xDE00}),            // a lone high one before a pair
        units({0xDBFF, 0xDFFF, 0xD800, 0xDC00}),    // the last and first astral characters
        units({'C', 0x327, 'a', 0x130, 0x131, 'i', 0x307}),
        units({0x7F, 0x80, 0x7FF, 0x800, 0xFFFD, 0xFFFE, 0xFFFF}),
    };
    // Takes every unit below 0x900 and from 0xD700 to 0xE0FF, where the sequence length or the
    // surrogate rule changes, and each 13th elsewhere. The counter is 32 bits wide because a
    // 16-bit one could never pass 0xFFFF to end the loop.
    for (uint32_t unit = 0; unit <= 0xFFFF; unit += (unit < 0x900 || (unit >= 0xD700 && unit < 0xE100)) ? 1 : 13) {
        const unsigned short u = static_cast<unsigned short>(unit);
        texts.push_back(units({u}));
        texts.push_back(units({'p', 'a', 't', 'h', u}));
        texts.push_back(units({'p', u, 'q', u, 0x41}));
    }
    // The ASCII run is also looked at in blocks: every length around a
    // block's, and units just past ASCII (and further) at every place of a
    // longer run, the pairs' halves too.
    const UT_String run("/tmp/library/Walk-cycle/Item12345.vzt");
    for (size_t length = 0; length <= 26; ++length)
        texts.push_back(run.substr(0, length));
    for (const unsigned short u : {0x80, 0x81, 0xFF, 0x100, 0x17F, 0x7FF, 0x800, 0xD83D, 0xDE00, 0xFFFF}) {
        for (size_t at = 0; at < 26; ++at) {
            UT_String t = run.substr(0, 26);
            // Replaces a unit instead of inserting one, so the length stays 26 while the place of
            // the first non-ASCII unit moves through the run.
            t[at] = u;
            texts.push_back(t);
        }
    }
    // Mixed strings from a fixed sequence, weighted to surrogates and ASCII.
    uint32_t seed = 12345;
    for (int n = 0; n < 400; ++n) {
        UT_String t;
        const int length = n % 37;
        for (int k = 0; k < length; ++k) {
            // Unsigned arithmetic wraps by definition, so every run and platform tests the same
            // strings and a failure can be repeated.
            seed = seed * 1103515245u + 12345u;
            // Drops the lowest eight bits, which repeat after short periods in a generator of this
            // kind.
            const uint32_t r = (seed >> 8) & 0xFFFF;
            // Case 1 covers 0xD800 to 0xDFFF, so halves often meet in either order; case 2 covers
            // the two-byte range 0x80 to 0x7FF. The two remaining values take r as it is.
            switch (r % 5) {
            case 0: t.push_back(static_cast<unsigned short>(r % 0x80)); break;
            case 1: t.push_back(static_cast<unsigned short>(0xD800 + r % 0x800)); break;
            case 2: t.push_back(static_cast<unsigned short>(0x80 + r % 0x780)); break;
            default: t.push_back(static_cast<unsigned short>(r)); break;
            }
        }
        texts.push_back(t);
    }
    int wellFormed = 0;
    for (const UT_String& t : texts) {
        const std::string bytes = UT_EncodeUTF8(t.data(), t.size());
        ASSERT_EQ(bytes, EncodeUnitByUnit(t)) << "text of " << t.size() << " units, first " << (t.empty() ? 0 : t[0]);
        EXPECT_EQ(t.utf8(), bytes);
        // Qt replaces lone surrogates when encoding, whereas this encoder keeps them, so the two
        // can be compared only on well-formed text.
        if (WellFormed(t)) {
            ++wellFormed;
            const QByteArray qt = t.ToQString().toUtf8();
            EXPECT_EQ(bytes, std::string(qt.constData(), size_t(qt.size())));
            // Pointer and size are passed, so texts with a zero unit inside also have to come back
            // whole.
            EXPECT_EQ(UT_DecodeUTF8(bytes.data(), bytes.size()), t);
        }
    }
    // Guards against the Qt comparison being skipped for nearly all texts without anyone noticing.
    EXPECT_GT(wellFormed, 100);
}

// Comparing with UTF-8 text answers what decoding the text and comparing the
// units does, for ASCII, other characters, damaged sequences (which the
// decoder may turn into other units or drop), lengths on either side and
// units of the ASCII range's values reached through other bytes.
TEST(UTString, ComparingWithUTF8TextIsComparingWithItsDecodedUnits)
{
    // 0xC0 0xAE and 0xE0 0x80 0xAE both decode to '.', so they must equal ".", which comparing
    // bytes would miss.
    const std::vector<std::string> texts = {
        "", ".", "..", "a", "ab", "abc", "Item5.png", "Item5.pn", "Item5.pngx", "item5.png",
        "caf\xC3\xA9", "caf\xC3", "caf\xC3\xA9s", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF0\x9F\x98",
        "a\xFF" "b", "a\x80", "\x80", "\xC0\xAE", "\xE0\x80\xAE", "\xED\xA0\x80", "\xED\xB0\x80x", "ab\xF4\x90\x80\x80",
        "\xC2", "a\xC2", "abc\xFE\xFF", "\x7F", "\x01", "x\xEF\xBF\xBD"};
    std::vector<UT_String> values;
    for (const std::string& t : texts)
        values.push_back(UT_String(t.c_str()));
    // Adds values made directly from units. {'a', 0} must differ from the text "a", whose end is
    // its NUL, and the 0xFFFD values stand against sequences a decoder may replace.
    for (const auto& u : {units({}), units({'a', 0}), units({0xFFFD}), units({'a', 0xFFFD}), units({'c', 'a', 'f'}),
                          units({0xD83D}), units({0xD83D, 0xDE00}), units({'.', '.'}), units({0x2E}),
                          units({'a', 0xFFFD, 'b'}), units({'a', 'b', 0xFFFD, 0xFFFD})})
        values.push_back(u);
    for (const UT_String& value : values) {
        // Each value against every text, and against each text cut short.
        for (const std::string& t : texts) {
            // Cutting at every byte also ends texts in the middle of a sequence, giving truncated
            // tails beyond those listed.
            for (size_t cut = 0; cut <= t.size(); ++cut) {
                const std::string text = t.substr(0, cut);
                // The right side decodes first and then compares units, which is the reference for
                // the direct comparison on the left.
                EXPECT_EQ(value == text.c_str(), value == UT_String(text.c_str()))
                    << value.utf8() << " against " << testing::PrintToString(text);
                EXPECT_EQ(value != text.c_str(), !(value == UT_String(text.c_str())));
            }
        }
    }
    // A null text counts as empty: equal to an empty string and unequal to any other.
    EXPECT_TRUE(UT_String() == static_cast<const char*>(nullptr));
    EXPECT_FALSE(UT_String("a") == static_cast<const char*>(nullptr));
}

TEST(UTString, TrimSubstrAndConversions)
{
    UT_String s("  a b\r\n\t");
    // Trimming stops at the carriage return: the default set takes the tab and newline behind it
    // but not '\r' itself.
    EXPECT_EQ(UT_String(s).TrimRight(), UT_String("  a b\r"));
    EXPECT_EQ(UT_String(s).TrimLeft(), UT_String("a b\r\n\t"));
    EXPECT_TRUE(UT_String("   ").TrimLeft().empty());
    EXPECT_TRUE(UT_String("xxx").TrimRight(UT_String("x")).empty());

    EXPECT_EQ(UT_String("abc").substr(1), UT_String("bc"));
    // A start equal to the length is allowed and gives an empty string; one further throws.
    EXPECT_TRUE(UT_String("abc").substr(3).empty());
    EXPECT_THROW(UT_String("abc").substr(4), std::out_of_range);
    try {
        UT_String("abc").substr(4);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "UT_String::substr pos out of range");
    }

    // Comma and point both work as the decimal mark, leading spaces are skipped and reading stops
    // at the first character that does not fit, so " -1,5e2x" is -1.5 * 100.
    EXPECT_DOUBLE_EQ(UT_W2Float(UT_String("0,25")), 0.25);
    EXPECT_DOUBLE_EQ(UT_W2Float(UT_String("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(UT_W2Float(UT_String(" -1,5e2x")), -150.0);
    EXPECT_EQ(UT_W2Int(UT_String("12abc")), 12);
    EXPECT_EQ(UT_W2Int(UT_String("  -7")), -7);
    EXPECT_EQ(UT_W2Int(UT_String("abc")), 0);

    // Narrowing keeps 0xE9 as a single byte and turns 0x20AC, which does not fit in one, into '?'.
    EXPECT_EQ(UT_W2S(units({'a', 0xE9, 0x20AC})), std::string("a\xE9?"));
    EXPECT_EQ(UT_A2W("a\xE9"), units({'a', 0xE9}));
    // Five bytes are handed over, but the conversion ends at the embedded NUL.
    EXPECT_EQ(UT_S2W(std::string("ab\0cd", 5)), UT_String("ab"));

    // Upper case can lengthen a string: ß becomes two letters, so six units turn into seven.
    EXPECT_EQ(UT_String("Straße").upper(), UT_String("STRASSE"));
    EXPECT_EQ(UT_String("ÉCOLE").lower(), UT_String("école"));
    EXPECT_EQ(UT_String("abc").compare_nocase(UT_String("ABD")), -1);
    EXPECT_EQ(UT_String("ABC").compare_nocase(UT_String("abc")), 0);
    EXPECT_EQ(UT_CompareNoCase(UT_String("b"), UT_String("A")), 1);
    EXPECT_EQ(UT_String("x").ToQString(), QString("x"));
    EXPECT_EQ(UT_String(QString::fromUtf8("\xF0\x9F\x98\x80")), units({0xD83D, 0xDE00}));
}

// The answer of a collator made for the one comparison, as every call once did.
int freshNoCase(const QString& a, const QString& b)
{
    // A default-constructed QCollator follows the default locale of that moment, which makes it
    // the reference after each change of locale.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int r = collator.compare(a, b);
    // QCollator promises only the sign of its result, while UT_CompareNoCase is expected to give
    // exactly -1, 0 or 1.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Includes pairs whose order depends on the locale, such as ä against z, which Swedish sorts after
// z and English next to a, and the dotted and dotless i of Turkish. Others cover digits,
// punctuation and empty text.
const char* const kNoCasePairs[][2] = {
    {"a", "A"},         {"b", "A"},          {"Z", "a"},           {"", ""},
    {"", "a"},          {"abc", "ABD"},      {"école", "Ecole"},   {"ÉCOLE", "ecole"},
    {"école", "ecole"}, {"résumé", "RESUME"}, {"ä", "a"},          {"ä", "z"},
    {"Ölfass", "olfass"}, {"Å", "aa"},       {"Straße", "STRASSE"}, {"ß", "ss"},
    {"İ", "i"},         {"ı", "I"},          {"file2", "file10"},  {"File10", "file2"},
    {"x9", "X09"},      {"12b", "12B"},      {" 7", "7"},          {"7", "07"},
    {"A-B", "ab"},      {"a b", "ab"},       {"a_b", "A-B"},       {"Ω", "ω"},
    {"\xe4\xb8\xad", "\xe6\x96\x87"}, {"\xF0\x9F\x98\x80", "a"}, {"Scène 1", "scene 1"},
    {"Template (2)", "template (10)"},
};

// Gives two answers for each pair, the second with the sides swapped, in the same order for both
// sources so the vectors can be compared directly.
std::vector<int> noCaseAnswers(bool fresh)
{
    std::vector<int> out;
    for (const auto& pair : kNoCasePairs) {
        const QString a = QString::fromUtf8(pair[0]), b = QString::fromUtf8(pair[1]);
        if (fresh) {
            out.push_back(freshNoCase(a, b));
            out.push_back(freshNoCase(b, a));
        } else {
            out.push_back(UT_CompareNoCase(UT_String(a), UT_String(b)));
            out.push_back(UT_CompareNoCase(UT_String(b), UT_String(a)));
        }
    }
    return out;
}

TEST(CompareNoCase, GivesTheAnswerOfACollatorMadeForTheCallInEveryLocale)
{
    const QLocale saved;
    // English comes back at the end, so returning to an earlier locale is checked too, not just
    // moving on to a new one.
    const QLocale::Language languages[] = {QLocale::C, QLocale::English, QLocale::Swedish,
                                           QLocale::German, QLocale::Turkish, QLocale::English};
    std::vector<std::vector<int>> perLanguage;
    for (QLocale::Language language : languages) {
        QLocale::setDefault(QLocale(language));
        SCOPED_TRACE(QLocale().name().toStdString());
        const std::vector<int> expected = noCaseAnswers(true);
        EXPECT_EQ(noCaseAnswers(false), expected);
        EXPECT_EQ(noCaseAnswers(false), expected); // asked again
        std::vector<int> onOtherThread;
        // Asks on a thread that has made no comparison before, in case anything is kept per
        // thread. The join comes before the vector is read.
        std::thread([&] { onOtherThread = noCaseAnswers(false); }).join();
        EXPECT_EQ(onOtherThread, expected);
        perLanguage.push_back(expected);
    }
    // The default locale belongs to the whole process. The checks in the loop are EXPECTs, which
    // do not return early, so a failed one still lets this line run.
    QLocale::setDefault(saved);
    // The locales chosen do order some of these pairs differently.
    EXPECT_NE(perLanguage[1], perLanguage[2]);
}

TEST(FormatMessage, DirectiveTable)
{
    UT_String name("Scène");
    UT_String other("B");
    // %S takes UTF-16 units and %s UTF-8 bytes. In the precision row 2.5 and 0.25 are exact ties
    // and round to the even digit, giving 2 and 0.2, while 1.005 is stored slightly below its
    // decimal value and gives 1.00. A lone % at the end stays as text.
    struct Case {
        UT_String got;
        const char* expected;
    } cases[] = {
        {UT_FormatMessage("%S!", name.c_str()), "Scène!"},
        {UT_FormatMessage("%2$S-%1$S", name.c_str(), other.c_str()), "B-Scène"},
        {UT_FormatMessage("[%s]", "utf8 é"), "[utf8 é]"},
        {UT_FormatMessage("%7$s", 1, 2, 3, 4, 5, 6, "seventh"), "seventh"},
        {UT_FormatMessage("%d %i", -42, 7), "-42 7"},
        {UT_FormatMessage("%3$d %1$d %2$d %6$d %5$d %4$d", 1, 2, 3, 4, 5, 6), "3 1 2 6 5 4"},
        {UT_FormatMessage("%2d|%03d", 5, 7), " 5|007"},
        {UT_FormatMessage("%qd", static_cast<long long>(-1234567890123LL)), "-1234567890123"},
        {UT_FormatMessage("%lu", 4000000000UL), "4000000000"},
        {UT_FormatMessage("%08lx", 0xBEEFUL), "0000beef"},
        {UT_FormatMessage("%f", 1.5), "1.500000"},
        {UT_FormatMessage("%.0f %.1f %.2f", 2.5, 0.25, 1.005), "2 0.2 1.00"},
        {UT_FormatMessage("%.3f %.4f", 3.14159, 2.0), "3.142 2.0000"},
        {UT_FormatMessage("%5.2f|", 3.14159), " 3.14|"},
        {UT_FormatMessage("100%%"), "100%"},
        {UT_FormatMessage("%1$d%%", 50), "50%"},
        {UT_FormatMessage("%-4S|", other.c_str()), "B   |"},
        {UT_FormatMessage("%S", static_cast<const unsigned short*>(nullptr)), "(null)"},
        {UT_FormatMessage("trailing %"), "trailing %"},
        {UT_FormatMessage("%c", 'z'), "z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, UT_String(c.expected)) << c.got.utf8() << " vs " << c.expected;

    // The UTF-16 format overload.
    UT_String fmt("%1$S=%2$d");
    EXPECT_EQ(UT_FormatMessage(fmt.c_str(), name.c_str(), 3), UT_String("Scène=3"));
}

// Gives each test its own folder of string tables. Folder, language list and table instance are
// shared by the process, so SetUp points them at dir and TearDown undoes it while dir still
// exists.
class StringTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path() + "/en.lproj");
        std::filesystem::create_directories(dir.path() + "/fr.lproj");
        // "A" refers to itself for the recursion test, and "Nested" reaches "Hello" through
        // "Greet". The broken line has no key and value; "After" shows that reading goes on behind
        // it.
        write("en.lproj/Localizable.strings",
              "/* comment */\n"
              "\"Hello\" = \"Hello &world\";\n"
              "\"Same\" = \"Normal text\";\n"
              "\"Shown\" = \"Base text\";\n"
              "\"Greet\" = \"%#Hello#% and %#Hello#%\";\n"
              "\"Nested\" = \"<%#Greet#%>\";\n"
              "\"A\" = \"%#A#%\";\n"
              "\"UsesOther\" = \"%#OtherOnly#%\";\n"
              "\"Quote\" = \"say \\\"hi\\\"\\n\\u00e9\";\n"
              "// comment line\n"
              "broken line\n"
              "\"After\" = \"still read\";\n");
        write("en.lproj/overwr_Localizable.strings",
              "\"Shown\" = \"Override text\";\n"
              "\"Same\" = \"SAME\";\n");
        write("en.lproj/Other.strings", "\"Key\" = \"Other table\";\n\"OtherOnly\" = \"x\";\n");
        write("fr.lproj/Localizable.strings", "\"Hello\" = \"Bonjour\";\n");
        PL_Bundle::SetResourceFolder(dir.path());
        PL_Bundle::SetPreferredLocalizations({"en"});
        // Comes after the files, folder and language are in place, so lookups start from these and
        // not from what an earlier test used.
        UT_StringTables::Instance().Reset();
    }
    void TearDown() override
    {
        PL_Bundle::SetResourceFolder("");
        PL_Bundle::SetPreferredLocalizations({});
        UT_StringTables::Instance().Reset();
    }
    void write(const std::string& name, const std::string& text)
    {
        // An ofstream creates no folders, so the .lproj directories must exist first. The
        // temporary closes the file at the end of the statement, before any lookup reads it.
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }
    TestTempDir dir;
};

TEST_F(StringTables, LookupOverridesAndMacros)
{
    // The & is removed from loaded texts, and also from a key that is returned because no entry
    // was found.
    EXPECT_EQ(UT_LoadString(UT_String("Hello"), nullptr), UT_String("Hello world"));
    EXPECT_EQ(UT_LoadString(UT_String("Missing &key"), nullptr), UT_String("Missing key"));
    EXPECT_EQ(UT_LoadString(UT_String("Shown"), nullptr), UT_String("Override text"));
    // An override that differs from the key only in case is not taken.
    EXPECT_EQ(UT_LoadString(UT_String("Same"), nullptr), UT_String("Normal text"));
    EXPECT_EQ(UT_LoadString(UT_String("Key"), "Other"), UT_String("Other table"));
    EXPECT_EQ(UT_LoadString(UT_String("Greet"), nullptr), UT_String("Hello world and Hello world"));
    // Macros are resolved inside the text of other macros: "Nested" expands to "Greet", which
    // expands "Hello" twice.
    EXPECT_EQ(UT_LoadString(UT_String("Nested"), nullptr), UT_String("<Hello world and Hello world>"));
    EXPECT_EQ(UT_LoadString(UT_String("Quote"), nullptr), UT_String("say \"hi\"\né"));
    EXPECT_EQ(UT_LoadString(UT_String("After"), nullptr), UT_String("still read"));
    // A macro missing from the named table falls back to the default table.
    EXPECT_EQ(UT_LoadString(UT_String("Hello"), "Other"), UT_String("Hello"));
    // The lookup just above shows the contrast: asked of "Other", the key "Hello" comes back as
    // itself, without the default table's "world".
    UT_String t("x %#Hello#% y");
    EXPECT_TRUE(ResolveMacros(t, "Other"));
    EXPECT_EQ(t, UT_String("x Hello world y"));
    // Without a closing mark there is no macro to replace, so the result is false.
    UT_String none("%# no close");
    EXPECT_FALSE(ResolveMacros(none, nullptr));
}

// The one-argument form reads its text and nothing after it: texts that end
// exactly where their memory ends are read safely (the address sanitizer
// stops any read past them), and bytes after the NUL never pick a table.
TEST_F(StringTables, PlainTextIsReadUpToItsEndOnly)
{
    // "Key" has an entry only in the table "Other". Were the bytes after the NUL taken as a table
    // name, the last case would give "Other table" instead of the key.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"Hello", "Hello world"}, {"Key", "Key"}, {"Missing &key", "Missing key"}, {"", ""},
        {std::string("Key\0Other", 9), "Key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A block of exactly the text's bytes and its NUL.
        const std::unique_ptr<char[]> block(new char[c.text.size() + 1]);
        std::memcpy(block.get(), c.text.data(), c.text.size());
        block[c.text.size()] = '\0';
        EXPECT_EQ(UT_LoadString(block.get()), UT_String(c.expected));
    }
    EXPECT_EQ(UT_LoadString(static_cast<const char*>(nullptr)), UT_String());
}

TEST_F(StringTables, PreferredLocalisationFirst)
{
    PL_Bundle::SetPreferredLocalizations({"fr"});
    // SetUp chose English, so the tables are reset again once the language has changed. TearDown
    // clears the list afterwards.
    UT_StringTables::Instance().Reset();
    EXPECT_EQ(UT_LoadString(UT_String("Hello"), nullptr), UT_String("Bonjour"));
}

// A global, because Qt takes the message handler as a plain function pointer, which cannot carry
// captured variables.
QStringList g_warnings;
void captureWarnings(QtMsgType, const QMessageLogContext&, const QString& msg) { g_warnings << msg; }

TEST_F(StringTables, RecursiveMacroStopsWithOneWarning)
{
    g_warnings.clear();
    QtMessageHandler old = qInstallMessageHandler(captureWarnings);
    UT_String r = UT_LoadString(UT_String("A"), nullptr);
    // The handler serves the whole process, so it is put back before the checks: a failing ASSERT
    // returns at once and would skip a later restore.
    qInstallMessageHandler(old);
    // A macro that leads back to itself is left in the text as written, so the lookup still ends
    // with a result.
    EXPECT_EQ(r, UT_String("%#A#%"));
    ASSERT_EQ(g_warnings.size(), 1);
    // Compared letter for letter, spelling included, so this text and the one that is logged have
    // to change together.
    EXPECT_EQ(g_warnings[0], QString("RECUSRIVE STRING MACRO ( ID:A, String:%#A#%"));
}

} // namespace
