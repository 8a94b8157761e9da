/*
 * Checks how a text layer is laid out and drawn: pen positions, line breaks, alignment, caret, hit
 * testing, outlines, exported runs and finished drawings. A small fixture sets font and size,
 * inserts the text and returns the layout as lines or points in the layer's own coordinates.
 * Expected numbers are rebuilt from the font manager's metrics, times a scale for the point size,
 * so most tests need particular fonts in the font list. The last tests compare the pens with those
 * HarfBuzz computes from the font file.
 */
#include "FontConfigPin.h"
#include "StoreHelpers.h"
#include "support/LogCapture.h"
#include "vector/text/GR_GlyphContourSink.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <random>

namespace {

using Cursor = GR_TextLayer::TextCursor;
using Metrix = Cursor::TextMetrix_;

// Fonts are named in a text by their index in this list, so the result can go straight into
// setFont(). The largest unsigned value means that the name is not listed.
unsigned fontIndex(const char* name)
{
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    for (unsigned i = 0; i < list->size(); ++i)
        if ((*list)[i].first == name)
            return i;
    return ~0u;
}

unsigned book() { return fontIndex("DejaVu Sans book"); }

// Drawing units per metric unit at a point size. Metrics come in 1/64 point at 72 points, and at
// size 72 the factor is 5.787037 / 64, about 0.0904. The size goes through float first so that the
// result is rounded as in the layout.
double sigma(unsigned size) { return float(size) * GR_TextLayer::dFontScaleFactor; }

// Advance in 1/64 point at 72 points, so it must be multiplied by sigma(72). For other sizes the
// layout asks the font again, and scaling this value may be off by the rounding.
long advance(unsigned short c)
{
    FontManager::GlyphInfo info;
    FontManager::getGlyphInfo(book(), FontManager::PLAIN, c, info);
    return info.advance;
}

// Horizontal kerning between a and b in 1/64 point at the given size, the unit advance() uses at
// 72 points. A negative value pulls the second character closer.
int kern(unsigned short a, unsigned short b, float size)
{
    int dx = 0, dy = 0;
    FontManager::getKerning(book(), FontManager::PLAIN, a, b, size, dx, dy);
    return dx;
}

const FontManager::SizeMetrics& metrics(unsigned font, FontManager::FontStyle_ style)
{
    const FontManager::SizeMetrics* sm = nullptr;
    const FontManager::GenMetrix* gm = nullptr;
    EXPECT_EQ(0, FontManager::getFontInfo(font, style, sm, gm));
    return *sm;
}

// Ascender and descender in drawing units at a size, as the layout takes them.
double asc(unsigned size) { return double(float(metrics(book(), FontManager::PLAIN).ascent * sigma(size))); }
// The font's descent is negative below the baseline. Its sign is turned here, so the bottom of a
// line is at -desc() and two baselines lie desc() + asc() apart when no line spacing is set.
double desc(unsigned size) { return double(float(-metrics(book(), FontManager::PLAIN).descent * sigma(size))); }

// The font and size are set before the text goes in. With no selection they are written as markers
// around the caret, and the inserted characters land between them.
struct Text {
    explicit Text(const char* text, unsigned size = 72)
    {
        layer.setFont(book());
        layer.setSize(size);
        layer.insertString(UT_String(text));
    }
    Cursor& cursor() { return layer.getSelection().cursor(); }
    std::vector<Metrix> lines()
    {
        std::vector<Metrix> l;
        EXPECT_TRUE(cursor().compLines(l, nullptr, layer.paragraph()));
        return l;
    }
    // One pen position per character, line breaks included, before the layer's transform is
    // applied. The index of a point is therefore the index of its character in the text.
    std::vector<GR_Point2d> positions()
    {
        std::vector<GR_Point2d> p;
        EXPECT_TRUE(layer.compCharPos(&p));
        return p;
    }
    // Points that a click is measured against. Only the tenth argument, the list for these points,
    // is given; the outputs for other operations may stay null.
    std::vector<GR_Point2d> hits()
    {
        std::vector<GR_Point2d> p;
        EXPECT_TRUE(cursor().frameMaker(Cursor::FRAME_HIT_POINTS, nullptr, 0, 0, layer.paragraph(), nullptr, nullptr,
                                        nullptr, nullptr, &p, nullptr));
        return p;
    }
    GR_TextLayer layer;
};

}  // namespace

// The two constants belong together: 5.787037 / (64 · 72) is 0.00125587, which turns 1/64 point at
// 72 points into drawing units. The helpers above depend on that relation.
TEST(TextLayout, ScaleConstants)
{
    EXPECT_DOUBLE_EQ(5.787037037037037, GR_TextLayer::dWorldUnitsPerFontPoint);
    EXPECT_DOUBLE_EQ(0.0012558674125514402, GR_TextLayer::dFontScaleFactor);
}

// Each operation is called on a layer that has text but without a place to put its result, and
// must return false instead of writing through a null pointer.
TEST(TextLayout, FrameMakerRefusesMissingOutputs)
{
    Text t("ab");
    const Cursor::Paragraph p = t.layer.paragraph();
    for (auto ops : {Cursor::FRAME_PLAIN_BOX, Cursor::FRAME_DRAW, Cursor::FRAME_DRAW_SELECTION, Cursor::FRAME_LINES,
                     Cursor::FRAME_CHAR_POSITIONS, Cursor::FRAME_HIT_POINTS, Cursor::FRAME_CURSOR,
                     Cursor::_FrameOps(3)})
        EXPECT_FALSE(t.cursor().frameMaker(ops, nullptr, 0, 0, p, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr))
            << ops;
}

// An empty text still needs a caret, which comes from font 0 at the default size 36. The plain
// style is missing there, so the bold metrics are used and a message is logged.
TEST(TextLayout, EmptyLayerHasTheDefaultFontsCaret)
{
    GR_TextLayer layer;
    // Font 0 is "DejaVu Sans", which here has only its bold face.
    LogCapture log(QStringLiteral("vz.text.debug=true"));
    const GR_Box2d box = layer.getPlainBox();
    log.Stop();
    EXPECT_TRUE(log.Contains("Font DejaVu Sans, style PLAIN not available")) << log.Text();
    const FontManager::SizeMetrics& m = metrics(0, FontManager::BOLD);
    const double d = float(-m.descent * sigma(36));
    const double a = float(m.ascent * sigma(36));
    EXPECT_EQ(GR_Point2d(0, -d), box.GetMin());
    // The top of the box is 100 here, not the ascender, because there is no glyph to take a height
    // from. The caret below does use the ascender.
    EXPECT_EQ(GR_Point2d(0, 100.0), box.GetMax());
    layer.setTransform(GR_Matrix2x3::CreateTranslate(GR_Vector2d(10, 20)));
    GR_Point2d ends[2];
    testing::internal::CaptureStderr();
    ASSERT_TRUE(layer.compCursor(ends));
    testing::internal::GetCapturedStderr();
    // compCursor() returns points with the transform applied, so they move by (10, 20), while the
    // plain box is in the layer's own coordinates.
    EXPECT_EQ(GR_Point2d(10, 20 - d), ends[0]);
    EXPECT_EQ(GR_Point2d(10, 20 + a), ends[1]);
    GR_GlyphContourCollector sink;
    std::vector<GR_Box2d> boxes;
    EXPECT_FALSE(layer.buildSelectionOutlines(&sink, &boxes));
    EXPECT_TRUE(sink.glyphs.empty());
}

// A pen position is the sum of the advances and pair kernings before it. The pair "AV" must have
// kerning of its own, or the sums would not show whether it is applied.
TEST(TextLayout, AdvancesKerningAndKerningAmount)
{
    Text t("AVA");
    const double s = sigma(72);
    std::vector<GR_Point2d> p = t.positions();
    ASSERT_EQ(3u, p.size());
    const int k = kern(u'A', u'V', 72.0f);
    ASSERT_NE(0, k);
    EXPECT_EQ(GR_Point2d(0, 0), p[0]);
    EXPECT_NEAR(s * advance(u'A') + s * k, p[1].x, 1e-9);
    EXPECT_NEAR(p[1].x + s * advance(u'V') + s * kern(u'V', u'A', 72.0f), p[2].x, 1e-9);

    // At another size the advance and the kerning pair are both asked at
    // that size, in 1/64 point of it.
    Text small("AV", 36);
    long a36 = 0;
    ASSERT_EQ(0, FontManager::getGlyphAdvance(book(), FontManager::PLAIN, u'A', 36.0f, a36));
    EXPECT_NEAR(GR_TextLayer::dWorldUnitsPerFontPoint / 64.0 * double(a36 + kern(u'A', u'V', 36.0f)),
                small.positions()[1].x, 1e-9);

    // An extra amount precedes every character, the first included.
    Text spaced("AV");
    spaced.layer.selectAll();
    // The bool argument switches pair kerning off, while the integer sets an extra amount in
    // points. Three points are 3 · 5.787 = 17.36 drawing units, added before both characters, so
    // the line is wider by twice that.
    spaced.layer.setKerning(false);
    spaced.layer.setKerning(3);
    const double extra = 3 * GR_TextLayer::dWorldUnitsPerFontPoint;
    p = spaced.positions();
    ASSERT_EQ(2u, p.size());
    EXPECT_NEAR(extra, p[0].x, 1e-9);
    EXPECT_NEAR(extra + s * advance(u'A') + extra, p[1].x, 1e-9);
    const std::vector<Metrix> lines = spaced.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NEAR(2 * extra + s * (advance(u'A') + advance(u'V')), lines[0].width, 1e-3);
}

// The break character 13 belongs to the line it ends, so the counts are 3 and 2. The next baseline
// lies a descender, an ascender and the line spacing lower. The spacing is cut to whole units: 10
// points are 57.87 units, of which 57 count.
TEST(TextLayout, LineBreaksStackBaselines)
{
    Text t("ab\rcd");
    t.layer.setLineSpacing(10);
    const std::vector<Metrix> lines = t.lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(3u, lines[0].count);
    EXPECT_TRUE(lines[0].endsParagraph);
    EXPECT_EQ(2u, lines[1].count);
    const std::vector<GR_Point2d> p = t.positions();
    ASSERT_EQ(5u, p.size());
    const double drop = desc(72) + asc(72) + int(10 * GR_TextLayer::dWorldUnitsPerFontPoint);
    EXPECT_NEAR(-drop, p[3].y, 1e-3);
    EXPECT_EQ(0.0, p[3].x);
    // The hit point of the line break lies 100 units right of the pen after "b".
    const std::vector<GR_Point2d> h = t.hits();
    ASSERT_EQ(5u, h.size());
    EXPECT_NEAR(p[2].x + 100.0, h[2].x, 1e-9);
    // The hit point of a visible character is the middle of its advance, so a click to its left
    // puts the caret before it and one to its right after it.
    EXPECT_NEAR(0.5 * sigma(72) * advance(u'a'), h[0].x, 1e-9);
    // The plain box reaches from the second line's descender to the first glyph tops.
    const GR_Box2d box = t.layer.getPlainBox();
    EXPECT_NEAR(-drop - desc(72), box.GetMin().y, 1e-3);
}

// The break still counts to the first line, but a caret behind it belongs to the line that
// follows, although no character stands there. It therefore starts at x 0 on the second baseline.
TEST(TextLayout, CaretAfterAFinalLineBreakStartsTheNextLine)
{
    Text t("ab\r");
    t.layer.goToLastChar();
    GR_Point2d ends[2];
    ASSERT_TRUE(t.layer.compCursor(ends));
    EXPECT_EQ(0.0, ends[0].x);
    EXPECT_NEAR(-(desc(72) + asc(72)) - desc(72), ends[0].y, 1e-3);
    EXPECT_NEAR(-(desc(72) + asc(72)) + asc(72), ends[1].y, 1e-3);
    // And at "b" the caret stands after "a".
    t.layer.getSelection().cursor().setCursor(1);
    ASSERT_TRUE(t.layer.compCursor(ends));
    EXPECT_NEAR(sigma(72) * advance(u'a'), ends[0].x, 1e-9);
    EXPECT_NEAR(-desc(72), ends[0].y, 1e-3);
}

// The width leaves one unit to spare after "aa bb", so the space that follows does not fit. It
// stays on the first line all the same, is counted in its 6 characters and is taken off the width.
// Otherwise "cc" would start behind a space.
TEST(TextLayout, WrapAtWordsAndInsideLongWords)
{
    const double s = sigma(72);
    Text words("aa bb cc");
    const double aa = s * 2 * advance(u'a');
    const double sp = s * advance(u' ');
    words.layer.setFixedWidth(true);
    words.layer.setTextWidth(aa + sp + s * 2 * advance(u'b') + 1);
    std::vector<Metrix> lines = words.lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(6u, lines[0].count);  // "aa bb " with its space
    EXPECT_FALSE(lines[0].noTrailingSpace);
    EXPECT_NEAR(aa + sp + s * 2 * advance(u'b'), lines[0].width, 1e-2);  // the space taken off
    EXPECT_EQ(2u, lines[1].count);
    std::vector<GR_Point2d> p = words.positions();
    EXPECT_EQ(0.0, p[6].x);
    EXPECT_LT(p[6].y, 0.0);

    Text word("abcdef");
    word.layer.setFixedWidth(true);
    // Room for two and a half times the advance of "c" holds "a" and "b" but not a third letter.
    // With no space to break at, the word is cut between letters, and the counts must still add up
    // to 6.
    word.layer.setTextWidth(s * 2.5 * advance(u'c'));
    lines = word.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].noTrailingSpace);
    EXPECT_EQ(2u, lines[0].count);
    uint32_t total = 0;
    for (const Metrix& m : lines)
        total += m.count;
    EXPECT_EQ(6u, total);
}

TEST(TextLayout, AlignAndJustifyInsideAFixedWidth)
{
    const double s = sigma(72);
    const double width = 3000.0;
    struct Case {
        GR_TextLayer::BlockFormatStyle_ a;
        double share;
    };
    for (const Case& c : {Case{GR_TextLayer::LEFT, 0.0}, Case{GR_TextLayer::CENTER, 0.5},
                          Case{GR_TextLayer::RIGHT, 1.0}}) {
        Text t("ab");
        t.layer.setFixedWidth(true);
        t.layer.setTextWidth(width);
        t.layer.setAlignment(c.a);
        const double lw = t.lines()[0].width;
        EXPECT_NEAR(c.share * (width - lw), t.positions()[0].x, 1e-3) << c.a;
    }
    // Justified: the spare width is spread between characters; the last line
    // is not stretched.
    Text j("aa bb cc dd ee");
    j.layer.setFixedWidth(true);
    j.layer.setTextWidth(width);
    j.layer.setAlignment(GR_TextLayer::JUSTIFY);
    const std::vector<Metrix> lines = j.lines();
    ASSERT_GE(lines.size(), 2u);
    const std::vector<GR_Point2d> p = j.positions();
    const unsigned n = lines[0].count;  // ends with its space
    ASSERT_GE(n, 3u);
    // The line ends with a space that is not stretched, so n characters leave n - 1 visible ones
    // and n - 2 gaps between them. With 12 characters the free room is divided by 10.
    const double share = (width - lines[0].width) / (n - 2);
    EXPECT_NEAR(s * advance(u'a') + share, p[1].x, 1e-2);
    // The last visible character of the line ends at the width.
    const UT_String text("aa bb cc dd ee");
    EXPECT_NEAR(width, p[n - 2].x + s * advance(text[n - 2]), 1e-2);
    const size_t last = p.size() - 1;
    EXPECT_NEAR(p[last - 1].x + s * advance(u'e'), p[last].x, 1e-6);
}

// Without a fixed width, lines are aligned around the origin, so a new alignment alone would make
// the text jump. The setter moves the transform to make up for it. The quarter turn sends the
// text's x axis along y, so the shift shows in f: 60 plus half the widest line for centred text.
TEST(TextLayout, SettersKeepTheTextInPlace)
{
    Text t("one\rlonger line");
    t.layer.setTransform(GR_Matrix2x3(0, 1, -1, 0, 50, 60));  // a quarter turn, moved
    auto drawn = [&] {
        std::vector<GR_Point2d> p = t.positions();
        for (GR_Point2d& q : p)
            q = t.layer.getTransform().Transform(q);
        return p;
    };
    float widest = 0;
    ASSERT_TRUE(t.layer.getMaxLineWidth(widest));
    const std::vector<GR_Point2d> before = drawn();
    t.layer.setAlignment(GR_TextLayer::CENTER);
    EXPECT_NEAR(60 + 0.5 * widest, t.layer.getTransform().f, 1e-3);
    std::vector<GR_Point2d> after = drawn();
    // The widest line stays where it was.
    for (size_t i = 4; i < before.size(); ++i) {
        EXPECT_NEAR(before[i].x, after[i].x, 1e-3) << i;
        EXPECT_NEAR(before[i].y, after[i].y, 1e-3) << i;
    }
    // Right and then left again must cancel the shift made for centring, so that repeated changes
    // do not let the text drift.
    t.layer.setAlignment(GR_TextLayer::RIGHT);
    t.layer.setAlignment(GR_TextLayer::LEFT);
    EXPECT_NEAR(60.0, t.layer.getTransform().f, 1e-3);

    // With a fixed width only the lines move inside it.
    t.layer.setFixedWidth(true);
    const GR_Matrix2x3 fixed = t.layer.getTransform();
    t.layer.setAlignment(GR_TextLayer::CENTER);
    EXPECT_EQ(fixed, t.layer.getTransform());
    // Leaving the fixed width with centred text moves by half the widest
    // line, as wrapped at the width being left.
    float w = 0;
    t.layer.getMaxLineWidth(w);
    // The width has to be measured before this call, because the lines are no longer wrapped after
    // it and the widest one may be longer.
    t.layer.setFixedWidth(false);
    EXPECT_NEAR(fixed.f + 0.5 * w, t.layer.getTransform().f, 1e-3);

    // The text width is given along the text's own x axis.
    GR_TextLayer scaled;
    scaled.setTransform(GR_Matrix2x3::CreateScale(GR_Vector2d(2, 1)));
    // The given width is divided by the length of the transformed x axis: 300 / 2 = 150. With an x
    // scale of 0 there is nothing to divide by, so the second call leaves the stored 150 alone.
    scaled.setTextWidth(300);
    EXPECT_EQ(150.0, scaled.getTextWidth());
    scaled.setTransform(GR_Matrix2x3::CreateScale(GR_Vector2d(0, 1)));
    scaled.setTextWidth(10);
    EXPECT_EQ(150.0, scaled.getTextWidth());
}

// A click picks a line by its height and then the nearer side of a character. With true the caret
// moves; with false it stays at 1 and the selection grows from there, so a click behind "c" gives
// start 1 and count 2. A miss returns false and leaves the caret as it was.
TEST(TextLayout, HitTestingMovesTheCaret)
{
    Text t("abc");
    const std::vector<GR_Point2d> p = t.positions();
    const double s = sigma(72);
    const double endX = p[2].x + s * advance(u'c');
    // Right of the middle of "c": after it.
    EXPECT_TRUE(t.layer.setCursorUnderMouse(GR_Point2d(endX - 1, 10), true));
    EXPECT_EQ(3u, t.cursor().getCharPos());
    // Left of the middle of "b": before it.
    EXPECT_TRUE(t.layer.setCursorUnderMouse(GR_Point2d(p[1].x + 1, 10), true));
    EXPECT_EQ(1u, t.cursor().getCharPos());
    // Extending the selection does not move the caret.
    EXPECT_TRUE(t.layer.setCursorUnderMouse(GR_Point2d(endX + 50, 10), false));
    EXPECT_EQ(1, t.layer.getSelectionStart());
    EXPECT_EQ(2, t.layer.getSelectionCnt());
    EXPECT_EQ(1u, t.cursor().getCharPos());
    // Below the baseline of the last line nothing is hit.
    EXPECT_FALSE(t.layer.setCursorUnderMouse(GR_Point2d(p[1].x, -5), true));
    EXPECT_EQ(1u, t.cursor().getCharPos());
    // A flat transform cannot be inverted.
    t.layer.setTransform(GR_Matrix2x3::CreateScale(GR_Vector2d(0, 1)));
    EXPECT_FALSE(t.layer.setCursorUnderMouse(GR_Point2d(0, 0), true));
}

// "O" gives two contours, its outer edge and its hole, and "I" gives one. The space has a pen
// position but no glyph, so the second glyph takes its origin from position 2.
TEST(TextLayout, OutlinesFollowThePenAndCarryTheFillColour)
{
    Text t("O I");
    t.layer.selectAll();
    t.layer.setFillColor(77);
    GR_GlyphContourCollector sink;
    ASSERT_TRUE(t.layer.buildOutlines(&sink));
    ASSERT_EQ(2u, sink.glyphs.size());  // the space draws nothing
    EXPECT_EQ(2u, sink.glyphs[0].contours.size());
    EXPECT_EQ(1u, sink.glyphs[1].contours.size());
    EXPECT_EQ(77, sink.glyphs[0].colourId);
    EXPECT_EQ(GR_Matrix2x3::CreateScale(GR_Vector2d(5000, 3500)), sink.glyphs[0].placement);
    // Every contour is closed and lies in the glyph box moved by the pen.
    const double s = sigma(72);
    const std::vector<GR_Point2d> pos = t.positions();
    for (size_t g = 0; g < 2; ++g) {
        const unsigned short c = g == 0 ? u'O' : u'I';
        GR_Box2d cb;
        FontManager::getCharBox(book(), FontManager::PLAIN, c, cb);
        const GR_Point2d origin = pos[g == 0 ? 0 : 2];
        GR_Box2d all;
        for (const GR_BezierPath2d& path : sink.glyphs[g].contours) {
            EXPECT_TRUE(path.IsClosed());
            all.Add(path.GetBox());
        }
        // Glyph outlines are scaled by the same factor as the advances and then moved to the pen,
        // so the box of the drawn contours is the character box times s plus the origin.
        EXPECT_NEAR(origin.x + s * cb.GetMin().x, all.GetMin().x, 1e-3);
        EXPECT_NEAR(origin.y + s * cb.GetMax().y, all.GetMax().y, 1e-3);
    }
    // The selection draws only its characters and one rectangle per line.
    Text two("ab\rcd");
    // Start 1 with count 3 spans both lines. The break draws no glyph, so two glyphs remain, but
    // there is one rectangle for each line touched, at least as tall as a caret.
    two.layer.getSelection().setSelection(1, 3);  // "b", the break, "c"
    GR_GlyphContourCollector sel;
    std::vector<GR_Box2d> boxes;
    ASSERT_TRUE(two.layer.buildSelectionOutlines(&sel, &boxes));
    EXPECT_EQ(2u, sel.glyphs.size());
    ASSERT_EQ(2u, boxes.size());
    EXPECT_LE(boxes[0].GetMin().y, -desc(72) + 1e-3);
    EXPECT_GE(boxes[0].GetMax().y, asc(72) - 1e-3);
    EXPECT_GT(boxes[0].GetMin().y, boxes[1].GetMax().y - asc(72) - desc(72) - 1);
}

// getData() hands out one run per call, moves the cursor on and returns false at the end. A run
// ends where the format changes or a line ends. The break is not part of the text but does count
// in the position: "cd" starts at 2, the break is 4, and "ef" starts at 5.
TEST(TextLayout, RunsForExporters)
{
    GR_TextLayer layer;
    layer.setFont(book());
    layer.insertString(UT_String("ab"));
    layer.setBold(true);
    layer.insertString(UT_String("cd\ref"));
    Cursor c = layer.getTraversalCursor();
    std::vector<std::pair<std::string, unsigned>> runs;
    std::vector<bool> bold;
    UT_String text;
    Cursor::TextCursorState format;
    unsigned position = 0;
    testing::internal::CaptureStderr();
    while (layer.getData(c, text, format, position)) {
        runs.emplace_back(text.utf8(), position);
        bold.push_back(format.bold);
        // Guards against a cursor that does not advance, which would make the loop run forever.
        ASSERT_LT(runs.size(), 20u);
    }
    testing::internal::GetCapturedStderr();
    const std::vector<std::pair<std::string, unsigned>> expected = {{"ab", 0}, {"cd", 2}, {"ef", 5}};
    EXPECT_EQ(expected, runs);
    EXPECT_EQ((std::vector<bool>{false, true, true}), bold);

    // A justified text comes out one character per run.
    layer.setAlignment(GR_TextLayer::JUSTIFY);
    // The first pass used the cursor up, so a new one is needed to start again from the first
    // character.
    c = layer.getTraversalCursor();
    runs.clear();
    testing::internal::CaptureStderr();
    while (layer.getData(c, text, format, position))
        runs.emplace_back(text.utf8(), position);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(6u, runs.size());
    EXPECT_EQ(std::make_pair(std::string("f"), 6u), runs.back());

    // A wrapped line ends a run.
    Text wrapped("aa bb");
    wrapped.layer.setFixedWidth(true);
    // Three times the advance of "a" holds "aa" and a space but not "bb". Unlike a typed break,
    // the space at a wrap stays in the run's text, and the next run follows on directly at 3.
    wrapped.layer.setTextWidth(sigma(72) * 3 * advance(u'a'));
    c = wrapped.layer.getTraversalCursor();
    runs.clear();
    while (wrapped.layer.getData(c, text, format, position))
        runs.emplace_back(text.utf8(), position);
    const std::vector<std::pair<std::string, unsigned>> lines = {{"aa ", 0}, {"bb", 3}};
    EXPECT_EQ(lines, runs);
}

// The first character was typed before a font was set, so it has no font marker and counts as font
// 0.
TEST(TextLayout, FontsOfAText)
{
    GR_TextLayer layer;
    layer.insertString(UT_String("x"));
    layer.setFont(5);
    layer.insertString(UT_String("y"));
    layer.setFont(4);
    layer.insertString(UT_String("z"));
    std::set<unsigned> used;
    auto log = std::make_unique<LogCapture>();
    layer.getUsedFonts(used);
    EXPECT_EQ((std::set<unsigned>{0, 4, 5}), used);
    const uint32_t caret = layer.getSelection().cursor().getCharPos();

    std::map<unsigned, unsigned> missing;
    // Font 4 becomes 1. Fonts 0 and 5 are not in the map, so they are replaced by 0 and noted in
    // the second argument. As "x" had no marker, one is put at the front of the stream. The caret
    // has to keep its character position although the bytes before it have grown.
    layer.swapFonts({{4, 1}}, &missing);
    std::string err = log->Text();
    EXPECT_EQ(GR_TextLayer::FONT, layer.getStream().bytes[0]);
    used.clear();
    layer.getUsedFonts(used);
    EXPECT_EQ((std::set<unsigned>{0, 1}), used);
    EXPECT_EQ((std::map<unsigned, unsigned>{{0, 0}, {5, 0}}), missing);
    EXPECT_NE(std::string::npos, err.find("Font 5 in textLayer not found in font conversion map\n"));
    EXPECT_NE(std::string::npos, err.find("Font 0 in textLayer not found in font conversion map\n"));
    EXPECT_EQ(caret, layer.getSelection().cursor().getCharPos());

    // Without a map of missing fonts every marker is reported.
    log = std::make_unique<LogCapture>();
    layer.swapFonts({}, nullptr);
    err = log->Text();
    size_t count = 0;
    for (size_t at = err.find("Font 0 in"); at != std::string::npos; at = err.find("Font 0 in", at + 1))
        ++count;
    // "x" and "y" are both in font 0 by now and each has its own marker, so at least two messages
    // are due.
    EXPECT_GE(count, 2u);
    // A known conversion is silent.
    log = std::make_unique<LogCapture>();
    layer.swapFonts({{0, 2}, {1, 2}}, nullptr);
    EXPECT_EQ("", log->Text());
    log.reset();
    used.clear();
    layer.getUsedFonts(used);
    EXPECT_EQ((std::set<unsigned>{2}), used);
}

// Lays out short random texts with random paragraph settings. The main rule is that the line
// counts add up to the text length, so wrapping neither loses a character nor counts one twice.
// The remaining calls are there to run over odd input, and several results are ignored on purpose.
TEST(TextLayout, RandomTextsStayInsideTheirLines)
{
    std::mt19937 rng(22);
    // The space is listed twice to get more places to wrap. 13 is the paragraph break, and U+4E00
    // is a Chinese character that a Latin font may lack.
    const unsigned short alphabet[] = {u'a', u'W', u' ', u' ', 13, u'i', 0x4E00};
    for (int round = 0; round < 60; ++round) {
        GR_TextLayer layer;
        layer.setFont(round % 3 == 0 ? 0 : book());
        const int len = int(rng() % 24);
        UT_String s;
        for (int i = 0; i < len; ++i)
            s += alphabet[rng() % 7];
        layer.insertString(s);
        layer.setFixedWidth(rng() % 2);
        layer.setTextWidth(double(rng() % 1500));
        layer.setAlignment(GR_TextLayer::BlockFormatStyle_(rng() % 4));
        layer.setIndent(int(rng() % 20) - 5);
        // The start may lie past the end of the text, which can be empty, and the count runs from
        // -3 to 6.
        layer.getSelection().setSelection(int(rng() % 10), int(rng() % 10) - 3);
        testing::internal::CaptureStderr();
        std::vector<Metrix> lines;
        ASSERT_TRUE(layer.getSelection().cursor().compLines(lines, nullptr, layer.paragraph()));
        uint32_t total = 0;
        for (const Metrix& m : lines)
            total += m.count;
        EXPECT_EQ(uint32_t(len), total) << round;
        GR_GlyphContourCollector sink;
        std::vector<GR_Box2d> boxes;
        std::vector<GR_Point2d> p;
        GR_Point2d ends[2];
        layer.buildOutlines(&sink);
        layer.buildSelectionOutlines(&sink, &boxes);
        EXPECT_TRUE(layer.compCharPos(&p));
        EXPECT_EQ(size_t(len), p.size());
        layer.compCursor(ends);
        layer.getPlainBox();
        layer.setCursorUnderMouse(GR_Point2d(double(rng() % 800), -double(rng() % 800)), rng() % 2);
        testing::internal::GetCapturedStderr();
    }
}

// With a font index that is not in the list there are no metrics. The characters keep their place
// in the text, but their pens stay at the origin and nothing is drawn. The plain box then starts
// at 0, not at a descender.
TEST(TextLayout, UnknownFontsTakeNoRoom)
{
    GR_TextLayer layer;
    layer.setFont(999);
    layer.insertString(UT_String("abc"));
    std::vector<GR_Point2d> p;
    ASSERT_TRUE(layer.compCharPos(&p));
    EXPECT_EQ((std::vector<GR_Point2d>(3, GR_Point2d(0, 0))), p);
    GR_GlyphContourCollector sink;
    EXPECT_TRUE(layer.buildOutlines(&sink));
    EXPECT_TRUE(sink.glyphs.empty());
    const GR_Box2d box = layer.getPlainBox();
    EXPECT_EQ(GR_Point2d(0, 0), box.GetMin());
    EXPECT_EQ(GR_Point2d(0, 100), box.GetMax());
    // The cursor shows the unit it stands on, inside the stream.
    Cursor c = layer.getTraversalCursor();
    ASSERT_TRUE(c.advanceNChar(1));
    // The address is that of the character's two bytes in the stream, low byte first. It points
    // into the stream's storage, so an edit may make it invalid.
    const uint8_t* unit = c.getHerAddress();
    ASSERT_NE(nullptr, unit);
    EXPECT_EQ('b', unit[0] | (unit[1] << 8));
    // A damaged stream start: every pass refuses.
    GR_TextLayer bad;
    bad.insertString(UT_String("x"));
    Cursor damaged = bad.getTraversalCursor();
    // The traversal cursor shares the layer's stream, so this puts an invalid tag in front of the
    // layer's own text. Line computation fails, while the plain box falls back to its default
    // height.
    damaged.getStream()->bytes.insert(damaged.getStream()->bytes.begin(), 99);
    std::vector<Metrix> lines;
    EXPECT_FALSE(damaged.compLines(lines, nullptr, bad.paragraph()));
    EXPECT_EQ(GR_Point2d(0, 100), damaged.getPlainBox(bad.paragraph()).GetMax());
}

#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"


// A glyph becomes one stroke per contour: two for "O", one for "I" and none for the space. The
// fill is the colour at index 1. Strokes of the same glyph share one colour object, which is why
// the set holds two pointers for three strokes.
TEST(TextLayout, DrawingsHoldOneStrokePerContour)
{
    Text t("O I");
    t.layer.selectAll();
    t.layer.setFillColor(77);
    std::unique_ptr<GR_VectorDrawingObj> d(t.layer.createDrawing(nullptr));
    ASSERT_EQ(1, d->GetLayerCount());
    GR_Layer* layer = d->GetLayerAt(0u);
    ASSERT_TRUE(layer);
    EXPECT_EQ(GR_Layer::General, layer->GetType());
    ASSERT_EQ(3u, layer->GetStrokeCount());
    std::set<const GR_Color*> colours;
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        EXPECT_FALSE(s->GetColor(0));
        ASSERT_TRUE(s->GetColor(1));
        EXPECT_EQ(CM_ColorId_t(77), s->GetColor(1)->GetColorID());
        EXPECT_EQ(GR_Matrix2x3::CreateScale(GR_Vector2d(5000, 3500)), s->GetColor(1)->GetMatrix());
        colours.insert(s->GetColor(1).get());
    }
    EXPECT_EQ(2u, colours.size());  // one colour per character
    EXPECT_TRUE(d->IsColorCoherent());

    // The transformed drawing keeps the layer's own coordinates.
    t.layer.setTransform(GR_Matrix2x3::CreateScale(GR_Vector2d(3, 3)));
    std::unique_ptr<GR_VectorDrawingObj> plain(t.layer.createDrawing(nullptr));
    std::unique_ptr<GR_VectorDrawingObj> transfo(t.layer.getTransfoDrawing());
    EXPECT_EQ(plain->GetBox().GetMax(), transfo->GetBox().GetMax());

    // Selections: nothing selected gives no drawing; boxes may still come.
    t.layer.getSelection().setSelection(0, 0);
    std::vector<GR_Box2d> boxes;
    EXPECT_EQ(nullptr, t.layer.createSelectionDrawing(&boxes, nullptr));
    t.layer.getSelection().setSelection(1, 1);  // the space
    EXPECT_EQ(nullptr, t.layer.createSelectionDrawing(&boxes, nullptr));
    // Start 3 with count -2 covers characters 1 and 2, the space and "I". Only "I" has an outline,
    // and it has a single contour.
    t.layer.getSelection().setSelection(3, -2);  // " I", backwards
    std::unique_ptr<GR_VectorDrawingObj> sel(t.layer.createSelectionDrawing(&boxes, nullptr));
    ASSERT_TRUE(sel);
    EXPECT_EQ(1u, sel->GetLayerAt(0u)->GetStrokeCount());
    EXPECT_EQ(1u, boxes.size());

    // The cache: made once, dropped by a change.
    GR_VectorDrawingObj* cached = t.layer.getDrawing(nullptr);
    EXPECT_EQ(cached, t.layer.getDrawing(nullptr));
    t.layer.goToLastChar();
    t.layer.insertCharacter(u'x');
    EXPECT_EQ(nullptr, t.layer.getCachedDrawing());
}

// An amount of -30 points moves each pen back by about 174 units, which places the period inside
// the "O". Its fill then lies where the drawing expects a hole, so without a merge the drawing's
// fills contradict one another.
TEST(TextLayout, OverlappingGlyphsAreMergedWithAContext)
{
    // The period lands inside the counter of the O: a glyph in another's hole.
    Text t("O.");
    t.layer.selectAll();
    t.layer.setKerning(-30);
    std::unique_ptr<GR_VectorDrawingObj> noContext(t.layer.createDrawing(nullptr));
    EXPECT_FALSE(noContext->IsColorCoherent());
    // With a context the drawing is merged with itself through the edit
    // facade: the fills agree again and no merge stays pending.
    CGraphicOps ops;
    std::unique_ptr<GR_VectorDrawingObj> merged(t.layer.createDrawing(&ops));
    EXPECT_TRUE(merged->IsColorCoherent());
    EXPECT_EQ(GR_VectorDrawingObj::NoMerge, merged->GetSelfMergeMode());
    ASSERT_EQ(1, merged->GetLayerCount());
    // Apart, the glyphs need no merge: the strokes stay as the outlines made them.
    Text apart("O.");
    std::unique_ptr<GR_VectorDrawingObj> clean(apart.layer.createDrawing(&ops));
    std::unique_ptr<GR_VectorDrawingObj> cleanPlain(apart.layer.createDrawing(nullptr));
    EXPECT_TRUE(clean->IsColorCoherent());
    // Equal stroke counts show that a context alone does not cause a merge, which would be free to
    // divide or join strokes.
    EXPECT_EQ(cleanPlain->GetLayerAt(0u)->GetStrokeCount(), clean->GetLayerAt(0u)->GetStrokeCount());
}

// The text is formatted and moved after it was inserted, so the drawing has to ask the text for
// its box when it is queried. The line alone reaches only to (10, 10), so a box beyond x 1000 can
// come only from the text.
TEST(TextLayout, TextLayersCountInTheDrawingsBoxAndHitTest)
{
    GR_VectorDrawingObj d;
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    ASSERT_TRUE(d.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer)));
    GR_StrokeData data;
    data.GetPath().Append(GR_Point2d(0, 0), true);
    data.GetPath().Append(GR_Point2d(10, 10), true);
    GR_LayerFriend::InsertInLayer(layer, data);
    auto* text = new GR_TextLayer();
    ASSERT_TRUE(d.InsertTextNodeAt(UT_NodePosition{0, 0}, *new GR_TextNode(text)));
    text->setFont(book());
    text->setSize(72);
    text->insertString(UT_String("Hi"));
    text->setTransform(GR_Matrix2x3::CreateTranslate(GR_Vector2d(1000, 2000)));

    // The corners are added one by one because a transformed box need not be parallel to the axes.
    // Corners 0 and 2 are opposite ones, and their midpoint is used below.
    GR_Point2d corners[4];
    text->getTransfoBox(corners);
    GR_Box2d expected;
    expected.Add(GR_Box2d().SetPoints(GR_Point2d(0, 0), GR_Point2d(10, 10)));
    for (const GR_Point2d& c : corners)
        expected.AddClosed(c);
    const GR_Box2d box = d.GetBox();
    EXPECT_EQ(expected.GetMin(), box.GetMin());
    EXPECT_EQ(expected.GetMax(), box.GetMax());
    EXPECT_GT(box.GetMax().x, 1000.0);
    EXPECT_EQ(box.GetMax(), d.GetWorldBBox().GetMax());

    // Builds a lasso as a closed path, which is why the first point is appended again at the end.
    auto square = [](double x0, double y0, double x1, double y1) {
        GR_BezierPath2d p;
        p.Append(GR_Point2d(x0, y0), true);
        p.Append(GR_Point2d(x1, y0), true);
        p.Append(GR_Point2d(x1, y1), true);
        p.Append(GR_Point2d(x0, y1), true);
        p.Append(GR_Point2d(x0, y0), true);
        return p;
    };
    const GR_Point2d c = GR_Point2d((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    // A lasso around the text only, one crossing its box, one missing everything.
    EXPECT_TRUE(d.IsIntersecting(square(900, 1500, 5000, 5000)));
    // This strip is one unit wide and ten high and lies across a horizontal edge of the text's
    // box. No corner of the box is inside it, so the test must find the crossing.
    EXPECT_TRUE(d.IsIntersecting(square(c.x, corners[0].y - 5, c.x + 1, corners[0].y + 5)));
    EXPECT_FALSE(d.IsIntersecting(square(-500, 500, -400, 600)));
    // The same drawing without its text is not hit there.
    d.Erase(d.GetTextNodeAt(UT_NodePosition{0, 0}));
    EXPECT_FALSE(d.IsIntersecting(square(900, 1500, 5000, 5000)));
    EXPECT_EQ(GR_Point2d(10, 10), d.GetBox().GetMax());
}

// Paragraph settings and point sizes are read from files unchecked. Values far
// beyond any text saturate where they become whole units, keeping their sign,
// so the layout stays defined; this runs every layout output over them.
TEST(TextLayout, StoredValuesBeyondAnyTextSaturate)
{
    // Each case drives one setting to an extreme and leaves the others at ordinary values, so a
    // failure names the setting at fault. The point size is larger than a signed 32-bit integer
    // can hold.
    struct Case {
        const char* what;
        int32_t indent;
        int32_t spacing;
        bool fixed;
        double width;
        unsigned size;
    };
    const Case cases[] = {
        {"indent", INT32_MAX, 0, false, 100.0, 72},
        {"negative indent", INT32_MIN, 0, false, 100.0, 72},
        {"line spacing", 0, INT32_MAX, false, 100.0, 72},
        {"negative line spacing", 0, INT32_MIN, false, 100.0, 72},
        {"fixed width", 0, 0, true, 1e300, 72},
        {"negative fixed width", 0, 0, true, -1e300, 72},
        {"point size", 0, 0, false, 100.0, 4000000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GR_TextLayer a;
        a.setFont(book());
        a.setSize(c.size);
        a.insertString(UT_String("AV\rAV"));
        a.setIndent(c.indent);
        a.setLineSpacing(c.spacing);
        a.setFixedWidth(c.fixed);
        a.setTextWidth(c.width);
        // The layer goes through a stored record so that the values arrive by way of Load(), as
        // they would from a file.
        const vz_vec_test::Bytes b = vz_vec_test::Encode([&](CPersistentStore& s) { a.Store(s); });
        vz_vec_test::Reader r(b);
        GR_TextLayer back;
        back.Load(r.store);

        std::vector<GR_Point2d> p;
        ASSERT_TRUE(back.compCharPos(&p));
        ASSERT_EQ(5u, p.size());
        for (const GR_Point2d& q : p)
            EXPECT_TRUE(q.IsFinite());
        std::vector<Metrix> lines;
        ASSERT_TRUE(back.getSelection().cursor().compLines(lines, nullptr, back.paragraph()));
        // "AV", a break and "AV" must still be two lines: no extreme value may add a wrap or lose
        // the break.
        EXPECT_EQ(2u, lines.size());
        GR_Point2d ends[2];
        EXPECT_TRUE(back.compCursor(ends));
        GR_GlyphContourCollector sink;
        EXPECT_TRUE(back.buildOutlines(&sink));
        const GR_Box2d box = back.getPlainBox();
        EXPECT_FALSE(box.IsEmpty());

        // The first pen stands at the saturated indent.
        if (c.indent != 0) {
            EXPECT_EQ(c.indent > 0 ? double(INT_MAX) : double(INT_MIN), p[0].x);
        }
        // The second line keeps to the side the spacing points to.
        if (c.spacing > 0) {
            // Character 3 is the first of the second line. A spacing of 2147483647 points would be
            // about 12.4 thousand million units, so it is held at the largest int. The million
            // units of slack leave room for the ordinary line height.
            EXPECT_LT(p[3].y, -double(INT_MAX) + 1e6);
        } else if (c.spacing < 0) {
            EXPECT_GT(p[3].y, double(INT_MAX) - 1e6);
        }
        // A fixed width wider than any text is still at least as wide as the
        // box; a negative one does not wrap.
        if (c.fixed && c.width > 0) {
            EXPECT_GE(box.GetWidth(), double(INT_MAX));
        } else if (c.fixed) {
            EXPECT_LT(box.GetWidth(), 1e9);
        }
    }
}

#include <hb.h>

namespace {

// Where HarfBuzz, given the font file by itself, puts each glyph of a string
// shaped whole at a size: pen x of every glyph, in 1/64 point.
std::vector<double> harfBuzzPens(const char* file, const char* utf8, unsigned size)
{
    std::vector<double> pens;
    hb_blob_t* blob = hb_blob_create_from_file(file);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // With a scale of 64 units per point HarfBuzz returns positions in 1/64 point: at 12 points
    // the scale is 768. The whole string is shaped in one go, so kerning between its characters is
    // included.
    hb_font_set_scale(font, int(size * 64), int(size * 64));
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, utf8, -1, 0, -1);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    double pen = 0;
    for (unsigned i = 0; i < n; ++i) {
        // The offset moves only this glyph and is not carried on; the advance moves the pen for
        // those after it. The positions belong to the buffer, so they are copied out before it is
        // destroyed.
        pens.push_back(pen + pos[i].x_offset);
        pen += pos[i].x_advance;
    }
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return pens;
}

} // namespace

TEST(TextLayout, GlyphsStandWhereHarfBuzzShapesThem)
{
    // The regular face's file is read directly, so the expected values do not depend on the font
    // manager.
    const std::string file = std::string(vz_test::dejavuFolder()) + "/DejaVuSans.ttf";
    struct Case {
        const char* text;
        unsigned size;
    };
    const Case cases[] = {{"Hello", 12}, {"Hello", 72}, {"Hello", 200}, {"Café über niño Straße", 12},
                          {"Café über niño Straße", 36}, {"AVATAR Wo Ty", 24}, {"AVATAR Wo Ty", 144}};
    const double worldPer64th = GR_TextLayer::dWorldUnitsPerFontPoint / 64.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.size << " pt");
        Text t(c.text, c.size);
        const std::vector<GR_Point2d> laid = t.positions();
        const std::vector<double> shaped = harfBuzzPens(file.c_str(), c.text, c.size);
        // The comparison goes glyph by glyph, so there must be one glyph per character. A ligature
        // would shorten the shaped list and stop the test here.
        ASSERT_EQ(shaped.size(), laid.size());
        for (size_t i = 0; i < laid.size(); ++i) {
            // Dividing by 5.787037 / 64 turns drawing units back into 1/64 point. The limit of one
            // such unit applies to the pen, which is a running sum, so rounding errors may not
            // pile up along the string.
            EXPECT_NEAR(shaped[i], laid[i].x / worldPer64th, 1.0) << "glyph " << i;
            EXPECT_EQ(0.0, laid[i].y) << "glyph " << i;
        }
    }
}

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>

// Run alone (ctest vector_type1) on a font configuration holding one Type 1
// font: no OpenType tables, so HarfBuzz measures it through FreeType.
TEST(TextLayoutType1, GlyphsStandWhereHarfBuzzShapesThemThroughFreeType)
{
    // The layer finds its font by family name through the font manager, while FreeType opens this
    // file directly, so both must refer to the same face.
    const char* file = "/usr/share/fonts/type1/urw-base35/URWGothic-Book.t1";
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    unsigned font = ~0u;
    for (unsigned i = 0; i < list->size(); ++i)
        if ((*list)[i].first.utf8().rfind("URW Gothic", 0) == 0)
            font = i;
    ASSERT_NE(~0u, font) << "the Type 1 font is not listed (fonts-urw-base35)";
    FT_Library lib = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&lib));
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_New_Face(lib, file, 0, &face));
    // A face with the sfnt container would have OpenType tables, and the test would then measure
    // the ordinary path again.
    ASSERT_FALSE(FT_IS_SFNT(face));
    const double worldPer64th = GR_TextLayer::dWorldUnitsPerFontPoint / 64.0;
    for (unsigned size : {12u, 72u}) {
        const char* text = "Hello Wave";
        SCOPED_TRACE(testing::Message() << text << " at " << size << " pt");
        // At 72 dots per inch a pixel is a point, so FreeType's 26.6 values are 1/64 point. The
        // size must be set before the HarfBuzz font is made, since that takes its scale from the
        // face at that moment.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), 72, 72);
        hb_font_t* hb = hb_ft_font_create_referenced(face);
        // Hinting would round advances to whole pixels, which at 12 points is far more than the
        // tolerance of 1/64 point.
        hb_ft_font_set_load_flags(hb, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        hb_buffer_t* buf = hb_buffer_create();
        hb_buffer_add_utf8(buf, text, -1, 0, -1);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(hb, buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        GR_TextLayer layer;
        layer.setFont(font);
        layer.setSize(size);
        layer.insertString(UT_String(text));
        std::vector<GR_Point2d> laid;
        EXPECT_TRUE(layer.compCharPos(&laid));
        ASSERT_EQ(size_t(n), laid.size());
        double pen = 0;
        for (unsigned i = 0; i < n; ++i) {
            EXPECT_NEAR(pen + pos[i].x_offset, laid[i].x / worldPer64th, 1.0) << "glyph " << i;
            pen += pos[i].x_advance;
        }
        // Not one advance for all: the letters of a proportional font differ.
        ASSERT_GE(n, 3u);
        // Compares the room taken by "H" with that taken by "e". If the layout fell back to one
        // width for the whole font, these would be equal.
        EXPECT_NE(laid[1].x - laid[0].x, laid[2].x - laid[1].x);
        hb_buffer_destroy(buf);
        hb_font_destroy(hb);
    }
    // The HarfBuzz fonts that refer to the face are gone by now. The face has to be released
    // before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
