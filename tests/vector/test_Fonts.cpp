/*
 * Checks font listing, style choice, glyph outlines, metrics and kerning against HarfBuzz and
 * known DejaVu values. A test usually turns a family name into its list position, passes that
 * index with a style to the static FontManager calls, and reads outlines through a begin/end pair
 * of stroke iterators. Lengths are in 1/64 point, so the em at 72 points is 4608 units. The font
 * list and the extracted outlines outlive a single test, so checks on growth or extraction compare
 * with a value taken just before. The calls return 0 on success and a nonzero code otherwise, such
 * as 14 for an index past the list.
 */
#include "FontConfigPin.h"
#include "support/LogCapture.h"
#include "vector/text/FontManager.h"
#include "support/RunQueueClock.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <thread>
#include <vector>

namespace {

// The word "book" is part of the family name: under plain "DejaVu Sans" the tests below find only
// a BOLD font, so PLAIN text has to be asked for under this name.
const UT_String kSans("DejaVu Sans book");

// The position in the list is the font number that the index-based calls take. A missing name
// gives ~0u, which is past any real entry, so callers that need the font fail on it instead of
// reading a wrong one.
unsigned indexOf(const UT_String& name)
{
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    for (unsigned i = 0; i < list->size(); ++i)
        if ((*list)[i].first == name)
            return i;
    return ~0u;
}

// Flattens each record to its type followed by its x, y pairs, so whole outlines compare with ==.
// Type 3 carries three points, type 2 two and the others one: a line to (1848, 0) becomes {1,
// 1848, 0}.
std::vector<std::vector<int>> records(FM_const_StrokeIterator it, FM_const_StrokeIterator end)
{
    std::vector<std::vector<int>> out;
    // The guard ends the loop even if the iterator never reaches its end, so a broken operator++
    // shows up as a wrong result and not as a hang.
    for (int guard = 0; it != end && guard < 100000; ++it, ++guard) {
        std::vector<int> r{it.type()};
        const int points = it.type() == 3 ? 3 : it.type() == 2 ? 2 : 1;
        for (int i = 0; i < points; ++i) {
            r.push_back(it.x(i));
            r.push_back(it.y(i));
        }
        out.push_back(r);
    }
    return out;
}

// Gives the path of the very file FontManager picked, so that HarfBuzz measures the same font and
// differences cannot come from another installed copy.
std::string sansFile()
{
    unsigned long id = 0;
    FM_Font* font = nullptr;
    EXPECT_EQ(0, FontManagerWrap::Instance().getStyledFont(kSans, FontManager::PLAIN, id, font));
    return FontManagerWrap::Instance().platformFile(id).first;
}

// Advances in 1/64 point at 72 points as hb-shape gives them.
std::vector<int> hbShapeAdvances(const std::string& file, const char* text, bool kern)
{
    // The size 4608 is 72 x 64, which makes the output 1/64 point. Ligatures are off so that each
    // character keeps a glyph of its own and the result can be indexed by character.
    QProcess p;
    p.start("hb-shape", {"--font-size=4608", kern ? "--features=-liga" : "--features=-liga,-kern",
                         "--no-glyph-names", QString::fromStdString(file), QString::fromUtf8(text)});
    EXPECT_TRUE(vztest::WaitForFinished(p, 20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<int> adv;
    // In hb-shape output the advance follows a plus sign: an item such as 36=0+3152 yields 3152.
    // The optional minus admits negative advances.
    auto it = QRegularExpression("\\+(-?\\d+)").globalMatch(out);
    while (it.hasNext())
        adv.push_back(it.next().captured(1).toInt());
    return adv;
}

}  // namespace

// The program lists the fonts on a thread of its own at start-up: a caller
// on that thread or any other gets the one finished list.
TEST(FontManager, ABackgroundScanGivesEveryThreadTheSameList)
{
    FontManager::ScanInBackground();
    const FontManager::FontList* elsewhere = nullptr;
    std::thread other([&elsewhere] { FontManager::getAvailableFonts(elsewhere); });
    const FontManager::FontList* here = nullptr;
    FontManager::getAvailableFonts(here);
    // The join must come before elsewhere is read, since the other thread writes it. Comparing the
    // pointers then shows that both callers got one list object, not two equal lists.
    other.join();
    FontManager::FinishScan();
    // The second call checks that finishing a scan that is already finished does no harm.
    FontManager::FinishScan();
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(here, elsewhere);
    EXPECT_NE(indexOf(kSans), ~0u);
}

TEST(FontManager, FamilyListFollowsTheStyleWords)
{
    const FontManager::FontList* list = nullptr;
    ASSERT_EQ(0, FontManager::getAvailableFonts(list));
    // The loop below indexes the first six entries, so a shorter list has to stop the test here.
    // The expected order is by character code: "Mono" comes before "book" because capitals sort
    // before small letters.
    ASSERT_GE(list->size(), 6u);
    // "Book" is neither regular nor bold nor italic: it names a family of its own.
    const std::vector<std::pair<const char*, unsigned>> expected = {
        {"DejaVu Sans", 1},        {"DejaVu Sans Mono", 1}, {"DejaVu Sans Mono book", 4},
        {"DejaVu Sans book", 4},   {"DejaVu Serif", 1},     {"DejaVu Serif book", 4}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*list)[i].first.utf8(), expected[i].first) << i;
        EXPECT_EQ((*list)[i].second, expected[i].second) << i;
    }
    UT_String name;
    EXPECT_EQ(0, FontManager::getFontName(3, name));
    EXPECT_EQ(name.utf8(), "DejaVu Sans book");
    EXPECT_EQ(14, FontManager::getFontName(100000, name));
}

// The style is both input and output, so it is set again before each call. A family with a single
// style turns every request into that style, while a failed call leaves the request as it was.
TEST(FontManager, FixFontStyleWalksTheStyleCycle)
{
    const unsigned book = indexOf(kSans);
    const unsigned bold = indexOf(UT_String("DejaVu Sans"));
    for (FontManager::FontStyle_ asked : {FontManager::BOLD, FontManager::ITALIC, FontManager::BOLD_ITALIC,
                                          FontManager::PLAIN}) {
        FontManager::FontStyle_ s = asked;
        EXPECT_EQ(0, FontManager::fixFontStyle(book, s));
        EXPECT_EQ(FontManager::PLAIN, s);
        s = asked;
        EXPECT_EQ(0, FontManager::fixFontStyle(bold, s));
        EXPECT_EQ(FontManager::BOLD, s);
    }
    FontManager::FontStyle_ s = FontManager::ITALIC;
    // The lookup by name reports an unknown family as 12, unlike the 14 that the lookup by index
    // gives for a number past the list.
    EXPECT_EQ(12, FontManagerWrap::Instance().fixFontStyle(UT_String("No Such Family"), s));
    EXPECT_EQ(FontManager::ITALIC, s);
    EXPECT_EQ(14, FontManager::fixFontStyle(100000, s));
    EXPECT_EQ(FontManager::ITALIC, s);
}

TEST(FontManager, OutlinesAreYUpRecordsMatchingTheGlyphExtents)
{
    const unsigned book = indexOf(kSans);
    hb_blob_t* blob = hb_blob_create_from_file(sansFile().c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // With this scale HarfBuzz reports extents in the units of the outlines, so the two compare
    // without conversion.
    hb_font_set_scale(font, 4608, 4608);
    for (unsigned short c : {u'O', u'T', u'g', u'@'}) {
        FM_const_StrokeIterator b, e;
        ASSERT_EQ(0, FontManager::getChar(book, FontManager::PLAIN, c, b, e));
        const auto recs = records(b, e);
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(0, recs.front()[0]);  // every outline starts a contour
        for (const auto& r : recs)
            EXPECT_TRUE(r[0] >= 0 && r[0] <= 2) << "TrueType outlines are lines and conics";
        GR_Box2d box;
        ASSERT_EQ(0, FontManager::getCharBox(book, FontManager::PLAIN, c, box));
        hb_codepoint_t gid = 0;
        ASSERT_TRUE(hb_font_get_nominal_glyph(font, c, &gid));
        hb_glyph_extents_t ext;
        ASSERT_TRUE(hb_font_get_glyph_extents(font, gid, &ext));
        // The control box holds the ink box; y grows upward (the top is the bearing).
        EXPECT_LE(box.GetMin().x, ext.x_bearing + 1);
        EXPECT_GE(box.GetMax().y, ext.y_bearing - 1);
        // HarfBuzz gives a negative height for a glyph in a y-up system, so bearing plus height is
        // the bottom edge.
        EXPECT_LE(box.GetMin().y, ext.y_bearing + ext.height + 1);
        // 'T' has only straight edges, so its control box must meet the ink to within rounding.
        // Control points of curved glyphs may lie outside the ink, hence the wide margin for the
        // others.
        EXPECT_NEAR(box.GetMax().y, ext.y_bearing, c == u'T' ? 1 : 400);
    }
    // 'O' has an outer and an inner contour.
    FM_const_StrokeIterator b, e;
    FontManager::getChar(book, FontManager::PLAIN, u'O', b, e);
    // Type 0 starts a contour, so counting those records counts the contours.
    int moves = 0;
    for (const auto& r : records(b, e))
        moves += r[0] == 0;
    EXPECT_EQ(2, moves);
    // 'T' stands on the baseline and reaches the cap height.
    GR_Box2d t;
    FontManager::getCharBox(book, FontManager::PLAIN, u'T', t);
    EXPECT_EQ(0.0, t.GetMin().y);
    EXPECT_GT(t.GetMax().y, 3000.0);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

TEST(FontManager, DullSquareStandsInForMissingGlyphsAndStyles)
{
    // Two closed contours of five records each. The outer runs counterclockwise and the inner
    // clockwise, so the inside stays empty under the nonzero rule as well as the even-odd one.
    const std::vector<std::vector<int>> square = {
        {0, 64, 0},    {1, 1848, 0},  {1, 1848, 4032}, {1, 64, 4032},  {1, 64, 0},
        {0, 443, 387}, {1, 443, 3645}, {1, 1469, 3645}, {1, 1469, 387}, {1, 443, 387}};
    const unsigned book = indexOf(kSans);
    const unsigned bold = indexOf(UT_String("DejaVu Sans"));
    struct Case {
        unsigned font;
        FontManager::FontStyle_ style;
        unsigned short c;
    };
    // A CJK character DejaVu lacks; and a style the family does not have.
    for (const Case& k : {Case{book, FontManager::PLAIN, 0x4E00}, Case{bold, FontManager::ITALIC, u'a'}}) {
        FM_const_StrokeIterator b, e;
        ASSERT_EQ(0, FontManager::getChar(k.font, k.style, k.c, b, e));
        EXPECT_EQ(square, records(b, e));
        FontManager::GlyphInfo info;
        ASSERT_EQ(0, FontManager::getGlyphInfo(k.font, k.style, k.c, info));
        EXPECT_EQ(2112, info.advance);
        GR_Box2d box;
        FontManager::getCharBox(k.font, k.style, k.c, box);
        EXPECT_EQ(GR_Point2d(64, 0), box.GetMin());
        EXPECT_EQ(GR_Point2d(1848, 4032), box.GetMax());
    }
    // An unknown index is an error, not a square.
    FM_const_StrokeIterator b, e;
    EXPECT_EQ(14, FontManager::getChar(100000, FontManager::PLAIN, u'a', b, e));
}

TEST(FontManager, OutlinesAreExtractedOncePerCharacterAndSize)
{
    FontManagerWrap& w = FontManagerWrap::Instance();
    FM_VectorGlyphSized* first = nullptr;
    FM_VectorGlyphSized* second = nullptr;
    ASSERT_EQ(0, w.getVectorGlyphSized(kSans, FontManager::PLAIN, u'Q', 72.0f, first));
    // The counter is read after the first request, because only the change matters: the manager is
    // shared and may have extracted outlines before.
    const unsigned long n = w.outlineExtractions();
    ASSERT_EQ(0, w.getVectorGlyphSized(kSans, FontManager::PLAIN, u'Q', 72.0f, second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(n, w.outlineExtractions());
    // Another size is another outline, scaled.
    FM_VectorGlyphSized* half = nullptr;
    ASSERT_EQ(0, w.getVectorGlyphSized(kSans, FontManager::PLAIN, u'Q', 36.0f, half));
    EXPECT_NE(first, half);
    EXPECT_NEAR(first->getBox().GetWidth(), 2 * half->getBox().GetWidth(), 2.0);
    // Here an unknown family gives 1, the code that a known family lacking the style gives in the
    // kerning and metrics calls.
    EXPECT_EQ(1, w.getVectorGlyphSized(UT_String("No Such Family"), FontManager::PLAIN, u'Q', 72.0f, half));
}

TEST(FontManager, AdvancesAndKerningAgreeWithHbShape)
{
    const unsigned book = indexOf(kSans);
    const std::string file = sansFile();
    const char* text = "AVTo WaLTYoP.";
    const std::vector<int> plain = hbShapeAdvances(file, text, false);
    const std::vector<int> kerned = hbShapeAdvances(file, text, true);
    const UT_String t(text);
    ASSERT_EQ(t.size(), plain.size());
    ASSERT_EQ(t.size(), kerned.size());
    int kernedPairs = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        FontManager::GlyphInfo info;
        ASSERT_EQ(0, FontManager::getGlyphInfo(book, FontManager::PLAIN, t[i], info));
        EXPECT_EQ(plain[i], info.advance) << i;
        if (i + 1 < t.size()) {
            // The odd starting values make a call that returns 0 without writing its outputs fail
            // the checks.
            int dx = 99, dy = 99;
            ASSERT_EQ(0, FontManager::getKerning(book, FontManager::PLAIN, t[i], t[i + 1], 72.0f, dx, dy));
            // The kerning of a pair appears in the advance of its first glyph, so the difference
            // at i belongs to characters i and i + 1. Advances of 3152 plain and 2900 kerned would
            // require dx to be -252.
            EXPECT_EQ(kerned[i] - plain[i], dx) << i;
            EXPECT_EQ(0, dy);
            kernedPairs += dx != 0;
        }
    }
    // Without this, a font or text with no kerning would pass the loop by comparing zeros.
    EXPECT_GE(kernedPairs, 3);
    // The pair is asked at the run's size: half the size, half the adjustment.
    int dx72 = 0, dx36 = 0, dy = 0;
    FontManager::getKerning(book, FontManager::PLAIN, u'A', u'V', 72.0f, dx72, dy);
    FontManager::getKerning(book, FontManager::PLAIN, u'A', u'V', 36.0f, dx36, dy);
    EXPECT_NEAR(dx72, 2 * dx36, 1);
    // A style without a font leaves dx and dy alone.
    int kx = 7, ky = 8;
    EXPECT_EQ(1, FontManager::getKerning(indexOf(UT_String("DejaVu Sans")), FontManager::ITALIC, u'A', u'V',
                                         72.0f, kx, ky));
    EXPECT_EQ(7, kx);
    EXPECT_EQ(8, ky);
}

TEST(FontManager, MetricsFromTheFace)
{
    const FontManager::SizeMetrics* sm = nullptr;
    const FontManager::GenMetrix* gm = nullptr;
    ASSERT_EQ(0, FontManager::getFontInfo(indexOf(kSans), FontManager::PLAIN, sm, gm));
    ASSERT_TRUE(sm && gm);
    EXPECT_EQ(2048, gm->unitsPerEm);
    EXPECT_EQ(147456, sm->xScale);  // 2.25 in 16.16: 72 x 64 / 2048
    EXPECT_EQ(sm->xScale, sm->yScale);
    // DejaVu Sans: ascender 1901, descender -483 of 2048.
    EXPECT_EQ(long(72.0f * (1901.0f / 2048.0f) * 64.0f), sm->ascent);
    // The cast cuts toward zero: -483 x 2.25 is -1086.75 and gives -1086, not -1087. The ascent,
    // 1901 x 2.25 = 4277.25, gives 4277.
    EXPECT_EQ(long(72.0f * (-483.0f / 2048.0f) * 64.0f), sm->descent);
    const FontManager::SizeMetrics* again = nullptr;
    ASSERT_EQ(0, FontManager::getFontInfo(indexOf(kSans), FontManager::PLAIN, again, gm));
    EXPECT_EQ(sm, again);
    EXPECT_EQ(1, FontManager::getFontInfo(indexOf(UT_String("DejaVu Sans")), FontManager::ITALIC, sm, gm));
    EXPECT_EQ(14, FontManager::getFontInfo(100000, FontManager::PLAIN, sm, gm));
}

TEST(FontManager, AddedFontsKeepTheirIndexAndTakeTheNearestInstalledFont)
{
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    // The size is copied because list points at the live list, which addFont lengthens. A new name
    // goes at the end, so the old size is its index; a name already present returns false and adds
    // nothing.
    const size_t before = list->size();
    EXPECT_FALSE(FontManager::addFont(kSans, 4));
    EXPECT_EQ(before, list->size());
    EXPECT_TRUE(FontManager::addFont(UT_String("Helvetica"), 5));
    EXPECT_FALSE(FontManager::addFont(UT_String("Helvetica"), 5));
    ASSERT_EQ(before + 1, list->size());
    const unsigned helv = unsigned(before);
    UT_String name;
    ASSERT_EQ(0, FontManager::getFontName(helv, name));
    EXPECT_EQ(name.utf8(), "Helvetica");
    // fontconfig's nearest match for Helvetica here is DejaVu Sans (Book).
    FM_const_StrokeIterator hb, he, sb, se;
    FontManager::getChar(helv, FontManager::PLAIN, u'a', hb, he);
    FontManager::getChar(indexOf(kSans), FontManager::PLAIN, u'a', sb, se);
    EXPECT_EQ(records(sb, se), records(hb, he));
    FontManager::FontStyle_ s = FontManager::BOLD;
    EXPECT_EQ(0, FontManager::fixFontStyle(helv, s));
    EXPECT_EQ(FontManager::BOLD, s);
    int dx = 0, dy = 0;
    EXPECT_EQ(0, FontManager::getKerning(helv, FontManager::PLAIN, u'A', u'V', 72.0f, dx, dy));
    EXPECT_LT(dx, 0);
}

TEST(FontManager, IteratorStopsAtAnUnknownRecord)
{
    // A line record takes three values, so the first step lands on the 9. An unknown type has no
    // known length, so the next step goes straight to the end and never reads the trailing 1, 2, 3
    // as a line.
    const int32_t recs[] = {1, 5, 6, 9, 0, 0, 1, 2, 3};
    FM_const_StrokeIterator it(recs, recs + 9);
    const FM_const_StrokeIterator end(recs + 9, recs + 9);
    EXPECT_EQ(1, it.type());
    EXPECT_EQ(5, it.x(0));
    EXPECT_EQ(6, it.y(0));
    ++it;
    EXPECT_EQ(9, it.type());
    {
        LogCapture log;
        ++it;
        EXPECT_EQ(log.Texts(), QStringList{"FM_const_StrokeIterator::operator ++: BAD StrokeType"});
    }
    EXPECT_TRUE(it == end);
    // An empty outline: begin equals end, type -1.
    FM_VectorGlyphSized empty(72.0f, nullptr, nullptr, u'x', 0);
    EXPECT_TRUE(empty.strokeBegin() == empty.strokeEnd());
    EXPECT_EQ(-1, empty.strokeBegin().type());
    // The box covers the control point (1, 2) as well as the end point (3, -4). Its minimum x of 1
    // also shows that the empty box did not pull in the origin.
    empty.addConicRec(1, 2, 3, -4);
    EXPECT_EQ(GR_Point2d(1, -4), empty.getBox().GetMin());
    EXPECT_EQ(GR_Point2d(3, 2), empty.getBox().GetMax());
}
