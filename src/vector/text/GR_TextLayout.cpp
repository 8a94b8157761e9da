// Layout of rich text: one pass walks the characters with a pen matrix,
// breaks lines, justifies and kerns, and builds outlines, boxes, positions,
// hit points, the caret or line metrics depending on what it is asked for.
// Glyphs, advances, kerning and metrics come from the font manager at 72
// points; the run's size scales them.

#include "core/base/UT_Logging.h"
#include "vector/text/GR_GlyphContourSink.h"
#include "vector/text/GR_TextLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

using Cursor = GR_TextLayer::TextCursor;
using Metrix = Cursor::TextMetrix_;
using FontStyle = FontManager::FontStyle_;

// One font point in drawing units, about 5.787; 72 points come to about 416.7 units.
const double GR_TextLayer::dWorldUnitsPerFontPoint = 5000.0 / 864.0;
const double GR_TextLayer::dFontScaleFactor = GR_TextLayer::dWorldUnitsPerFontPoint * (1.0 / 72.0) / 64.0;

// Widens the vertical extents alone; width and count stay as they are. Both extents are positive
// distances from the baseline, which is why the descender also takes the maximum.
void Cursor::TextMetrix_::updateCenders(const TextMetrix_& o)
{
    ascender = std::max(ascender, o.ascender);
    descender = std::max(descender, o.descender);
}

namespace {

// One 1/64 point of a run's own size, in drawing units.
const double kWorldPer64th = GR_TextLayer::dWorldUnitsPerFontPoint / 64.0;

constexpr unsigned short kEol = 13;
constexpr unsigned short kSpace = 32;

// int(v), truncated toward zero as the layout takes whole units, but saturated
// at the int range: indents, spacings and widths come from files unchecked.
int truncatedUnits(double v)
{
    // NaN fails both range tests below and its conversion to int is undefined, so it is caught
    // first.
    if (v != v)
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    // Both 3.9 and 3.2 give 3, and -3.9 gives -3.
    return int(v);
}

// Scales 72-point glyph space to drawing units at the run's size. It has no translation; the pen
// matrix supplies the position.
GR_Matrix2x3 glyphMatrix(uint32_t size)
{
    const double sigma = float(size) * GR_TextLayer::dFontScaleFactor;
    return GR_Matrix2x3::CreateScale(GR_Vector2d(sigma, sigma));
}

// The pen matrix carries the current baseline position in its translation, e for x and f for y.
GR_Point2d penPoint(const GR_Matrix2x3& pen) { return GR_Point2d(pen.e, pen.f); }

// A null matrix leaves the point in the text's own coordinates.
GR_Point2d mapped(const GR_Point2d& p, const GR_Matrix2x3* matrix) { return matrix ? matrix->Transform(p) : p; }

// The ascender and descender of the font at the glyph matrix.
bool updateCurrentCharMetrix(unsigned font, FontStyle style, const GR_Matrix2x3& G, Metrix& m)
{
    const FontManager::SizeMetrics* sm = nullptr;
    const FontManager::GenMetrix* gm = nullptr;
    // Without size metrics the function leaves m untouched, so the caller keeps the extents it
    // had.
    if (FontManager::getFontInfo(font, style, sm, gm) != 0 || !sm)
        return false;
    // Descent and ascent travel as x and y of one vector. This works because G scales both axes
    // alike and does not rotate.
    const GR_Vector2d v = G.Transform(GR_Vector2d(double(sm->descent), double(sm->ascent)));
    // The font gives the descent as a negative y, stored here as a positive distance: at size 36,
    // -1000 becomes about 45.2. A descent that does not go below the baseline counts as 0.
    m.descender = v.x < 0 ? float(-v.x) : 0.0f;
    m.ascender = v.y > 0 ? float(v.y) : 0.0f;
    return true;
}

// Moves the pen before the character c is placed and charges the same distance to the word being
// collected, so that the measured width follows the pen. Pair kerning depends on the flag, while
// the fixed amount applies whenever it is not zero.
void updateWordMetrix_with_Kerning(bool kerning, int32_t amount, unsigned short c, unsigned short prev, float size,
                                   unsigned font, FontStyle style, GR_Matrix2x3& pen,
                                   Metrix& word)
{
    // prev is 0 for the first character of the text. It is carried over from run to run, so a pair
    // that straddles two runs is looked up in the font of the second.
    if (kerning && prev != 0) {
        int kx = 0, ky = 0;
        if (FontManager::getKerning(font, style, prev, c, size, kx, ky) == 0) {
            // Asked at the run's size: already in 1/64 point of that size.
            const GR_Vector2d v(kx * kWorldPer64th, ky * kWorldPer64th);
            pen.Translate(v);
            word.width += float(v.x);
        }
    }
    if (amount != 0) {
        // The amount is in points: 2 adds about 11.57 units.
        const double d = amount * GR_TextLayer::dWorldUnitsPerFontPoint;
        pen.Translate(GR_Vector2d(d, 0.0));
        word.width += float(d);
    }
}

// Spreads the free room of a justified line over the gaps between its characters, one share per
// call. The first character of a line gets none, and the last line and lines ending a paragraph
// keep their natural spacing.
bool addJustifySpace(int alignment, int width, uint32_t n, const Metrix& Li, size_t i, size_t lineCount,
                     GR_Matrix2x3& pen)
{
    if (alignment != GR_TextLayer::JUSTIFY || width <= 0 || n <= 1 || Li.endsParagraph || i + 1 >= lineCount)
        return false;
    // The count includes a trailing space that the width leaves out, so such a line has one gap
    // fewer. Eleven characters with a trailing space, 382 wide in a width of 400, have 9 gaps and
    // get 2 units each.
    const int64_t gaps = Li.noTrailingSpace ? int64_t(Li.count) - 1 : int64_t(Li.count) - 2;
    if (gaps > 0) {
        const float extra = (float(width) - Li.width) / float(gaps);
        // A line wider than the column is not squeezed.
        if (extra > 0)
            pen.e += extra;
    }
    return true;
}

// Puts the pen at the start of the next line. The old pen.e is overwritten, including kerning or
// justification just added for the character that wraps; the indent is not applied again.
void wrapLine(int alignment, int width, const Metrix& Li, const Metrix& next, int spacingUnits, GR_Matrix2x3& pen)
{
    const float w = float(std::max(width, 0));
    if (alignment == GR_TextLayer::CENTER)
        pen.e = (w - next.width) * 0.5f;
    else if (alignment == GR_TextLayer::RIGHT)
        pen.e = w - next.width;
    else
        pen.e = 0.0;
    // Lines run towards smaller y. With a descender of 10, a next ascender of 40 and a spacing of
    // 5, the baseline drops by 55.
    pen.f = pen.f - Li.descender - next.ascender - spacingUnits;
}

// Moves the pen past c and stores the advance as the character's width. The result is true when
// hit was filled, which happens in the hit-point pass alone; kerning is not in this width, as the
// word already has it.
bool komputeAdvance(Cursor::_FrameOps ops, unsigned short c, unsigned font, FontStyle style, uint32_t size,
                    const GR_Matrix2x3* matrix, Metrix& m, GR_Matrix2x3& pen, GR_Point2d& hit)
{
    if (c == kEol) {
        if (ops == Cursor::FRAME_HIT_POINTS) {
            // A paragraph end has no width, so its hit point is set 100 units right of the pen. It
            // still needs one, because the index of a hit serves as the character index.
            hit = mapped(GR_Point2d(pen.e + 100.0, pen.f), matrix);
            return true;
        }
        return false;
    }
    // Measured at the run's size, as the shaper rounds it there; outlines
    // are scaled from 72 points, advances are not.
    GR_Vector2d v(0.0, 0.0);
    long advance = 0;
    // If the font gives no advance, the character is laid out with zero width.
    if (FontManager::getGlyphAdvance(font, style, c, float(size), advance) == 0)
        v = GR_Vector2d(double(advance) * kWorldPer64th, 0.0);
    bool result = false;
    if (ops == Cursor::FRAME_HIT_POINTS) {
        // The hit point is the middle of the character, so it must be taken before the pen moves
        // on.
        hit = mapped(GR_Point2d(0.5 * v.x + pen.e, pen.f), matrix);
        result = true;
    }
    pen.Translate(v);
    m.width = float(v.x);
    return result;
}

bool manageLineMetrix(int width, unsigned short c, Metrix& ch, Metrix& word, Metrix& line, float& trailing,
                      float& lastSpace, Metrix& finished)
{
    // Stays nonzero only if the very last character is a space; the caller then takes it off the
    // last line.
    trailing = 0.0f;
    if (c == kSpace) {
        trailing = ch.width;
        // When the line is already full the space stays in ch. The caller adds it to the word with
        // the next character, and the width test below then decides the break.
        if (width > 0 && line.width + word.width >= float(width))
            return false;
        // A space is where a line may break, so the word and the space join the line. ch is
        // cleared because the caller would otherwise add it to the next word and count it twice.
        line.update(word);
        line.update(ch);
        lastSpace = ch.width;
        word = Metrix();
        ch = Metrix();
        return false;
    }
    if (c == kEol) {
        // The paragraph end is counted in its line with zero width. An empty paragraph therefore
        // still yields a line with a count of 1 and the height of its font.
        line.update(word);
        ch.width = 0.0f;
        line.update(ch);
        line.endsParagraph = true;
        finished = line;
        line = Metrix();
        word = Metrix();
        ch = Metrix();
        return true;
    }
    // Without a fixed width, paragraph ends are the only breaks. A line that fits exactly is not
    // broken.
    if (width <= 0 || !(line.width + word.width + ch.width > float(width)))
        return false;
    // With a width of 100, a line of 50 whose last space is 6 wide, a word of 40 and a character
    // of 12 reach 102. The line is finished at 44 and the word of 40 starts the next one. The
    // space leaves the width but stays in the count, which the placing pass compares against.
    if (line.count != 0) {
        // The line holds whole words: the word and the character go on.
        line.width -= lastSpace;
        finished = line;
        line = Metrix();
    } else {
        // One word wider than the line is broken before this character.
        line.update(word);
        // Tells justification that the count holds no trailing space. The current character stays
        // in ch and opens the next line.
        line.noTrailingSpace = true;
        finished = line;
        line = Metrix();
        word = Metrix();
    }
    return true;
}

// Records the pen before the advance but after kerning and wrapping, so the point is the
// character's left end on its baseline.
void compCurCharPosition(const GR_Matrix2x3& pen, const GR_Matrix2x3* matrix, std::vector<GR_Point2d>& points)
{
    points.push_back(mapped(penPoint(pen), matrix));
}

void enlargePlainBox(unsigned short c, const GR_Matrix2x3& pen, const GR_Matrix2x3& G, const GR_Box2d& charBox,
                     GR_Box2d& box)
{
    // Characters without ink do not widen the box; the closing step of frameMaker accounts for the
    // pen's final position.
    if (charBox.GetPerimeter() == 0.0 || c == kEol || c == kSpace)
        return;
    // G and the pen only scale and move, so two opposite corners are enough.
    box.AddOpen(pen.Transform(G.Transform(charBox.GetMin())));
    box.AddOpen(pen.Transform(G.Transform(charBox.GetMax())));
}

// Adds the character to the selection rectangle of the current line. The sides come from the
// glyph, while top and bottom reach at least to the font's ascender and descender, so low letters
// are marked at full height. It also writes those extents into m.
void addCurChar2SelectionBox(const GR_Matrix2x3& G, const GR_Box2d& charBox, unsigned font, FontStyle style,
                             const GR_Matrix2x3& pen, Metrix& m, GR_Box2d& rect)
{
    if (charBox.GetPerimeter() == 0.0)
        return;
    GR_Point2d lo = G.Transform(charBox.GetMin());
    GR_Point2d hi = G.Transform(charBox.GetMax());
    if (updateCurrentCharMetrix(font, style, G, m)) {
        lo.y = std::min(lo.y, double(-m.descender));
        hi.y = std::max(hi.y, double(m.ascender));
    }
    rect.AddOpen(pen.Transform(hi));
    rect.AddOpen(pen.Transform(lo));
}

// Each contour of the glyph becomes one closed path.
void drawGlyph(const GR_Matrix2x3& G, const GR_Matrix2x3& pen, const GR_Matrix2x3* matrix, long long colourId,
               FM_const_StrokeIterator begin, const FM_const_StrokeIterator& end, GR_GlyphContourSink* layer)
{
    if (begin == end || !layer)
        return;
    // The order matters: the glyph is scaled first, then moved to the pen, then taken through the
    // caller's matrix.
    GR_Matrix2x3 M = G;
    M *= pen;
    if (matrix)
        M *= *matrix;
    std::vector<GR_BezierPath2d> contours;
    GR_BezierPath2d path;
    GR_Point2d cur(0.0, 0.0);
    for (FM_const_StrokeIterator it = begin; it != end; ++it) {
        const int type = it.type();
        if (type == 0) {
            // Type 0 starts a new contour, so the one collected so far is finished here.
            if (path.GetNumPoints() > 0) {
                contours.push_back(path);
                path.Clear();
            }
            cur = GR_Point2d(it.x(0), it.y(0));
            continue;
        }
        // Types 1 to 3 are the degree of the segment: line, quadratic or cubic. Other types are
        // skipped and leave cur in place.
        if (type < 1 || type > 3)
            continue;
        GR_Bezier2d curve(unsigned(type), GR_Constants::Closed, GR_Constants::Closed);
        // A segment stores only the points after its start, which is the end of the one before.
        // cur is kept in glyph coordinates and transformed on use.
        curve.SetPoint(0, M.Transform(cur));
        for (int k = 0; k < type; ++k)
            curve.SetPoint(unsigned(k + 1), M.Transform(GR_Point2d(it.x(k), it.y(k))));
        path.Append(curve);
        cur = GR_Point2d(it.x(type - 1), it.y(type - 1));
    }
    // No further type 0 follows the last contour, so it is stored here.
    if (path.GetNumPoints() > 0)
        contours.push_back(path);
    if (!contours.empty())
        layer->InsertGlyph(contours, colourId, GR_Matrix2x3::CreateScale(GR_Vector2d(5000.0, 3500.0)));
}

}  // namespace

// Picks the style for the two flags and lets the font manager replace it with one the font has. On
// failure the requested style is returned with false, so style is usable in both cases.
bool Cursor::fixFontStyle(unsigned font, bool bold, bool italic, FontStyle& style)
{
    // The order follows the index below: bold adds 1 and italic adds 2, so both together select
    // entry 3.
    static const FontStyle styles[4] = {FontManager::PLAIN, FontManager::BOLD, FontManager::ITALIC,
                                        FontManager::BOLD_ITALIC};
    const FontStyle requested = styles[(bold ? 1 : 0) + (italic ? 2 : 0)];
    style = requested;
    if (FontManager::fixFontStyle(font, style) != 0) {
        style = requested;
        return false;
    }
    if (style != requested) {
        UT_String name;
        FontManager::getFontName(font, name);
        qCDebug(lcText, "Font %s, style %s not available", name.utf8().c_str(),
                     FontManager::styleName(requested));
    }
    return true;
}

// Runs the whole layout for one kind of output. Other passes first call it with FRAME_LINES to
// measure the lines, then walk the text again and wrap by the character counts found. Kerning and
// advances must therefore be applied alike in both walks, or the placed lines would not match
// their measured widths.
bool Cursor::frameMaker(_FrameOps ops, const GR_Matrix2x3* matrix, uint32_t from, uint32_t to, const Paragraph& para,
                        GR_GlyphContourSink* layer, GR_Box2d* box, std::vector<GR_Box2d>* boxes,
                        std::vector<TextMetrix_>* lines, std::vector<GR_Point2d>* points,
                        GR_Point2d* cursorEnds) const
{
    // Each pass requires its own output. boxes is optional and is not tested here.
    switch (ops) {
    case FRAME_PLAIN_BOX:
        if (!box)
            return false;
        break;
    case FRAME_DRAW:
    case FRAME_DRAW_SELECTION:
        if (!layer)
            return false;
        break;
    case FRAME_LINES:
        if (!lines)
            return false;
        break;
    case FRAME_CHAR_POSITIONS:
    case FRAME_HIT_POINTS:
        if (!points)
            return false;
        break;
    case FRAME_CURSOR:
        if (!cursorEnds)
            return false;
        break;
    default:
        return false;
    }
    const int width = para.width;
    const int alignment = para.alignment;

    // Starts with an upright edge 100 high at the origin, so text without ink still has a box.
    if (ops == FRAME_PLAIN_BOX)
        box->SetPoints(GR_Point2d(0.0, 0.0), GR_Point2d(0.0, 100.0));

    std::vector<TextMetrix_> L;
    // The recursion is one level deep, as a FRAME_LINES call does not enter this branch. boxes is
    // cleared here, whereas lines and points are appended to.
    if (ops != FRAME_LINES) {
        frameMaker(FRAME_LINES, matrix, from, to, para, nullptr, nullptr, nullptr, &L, nullptr, nullptr);
        if (boxes)
            boxes->clear();
    }
    // Line indices come from the first pass; past its end a line has no metrics.
    auto lineAt = [&L](size_t i) { return i < L.size() ? L[i] : TextMetrix_(); };

    // Points become whole drawing units: an indent of 10 gives 57, not 57.87.
    const int indentUnits = truncatedUnits(para.indent * GR_TextLayer::dWorldUnitsPerFontPoint);
    const int spacingUnits = truncatedUnits(para.lineSpacing * GR_TextLayer::dWorldUnitsPerFontPoint);

    // The walk moves a copy. This cursor keeps its place, and its m_charPos still tells where the
    // caret belongs.
    TextCursor walk(*this);
    TextMetrix_ line, word, ch;
    // The indent counts as used width, so the first line breaks earlier. It is also part of
    // L[0].width.
    line.width = float(indentUnits);
    float trailing = 0.0f;
    float lastSpace = 0.0f;

    GR_Matrix2x3 pen;
    pen.Translate(GR_Vector2d(indentUnits, 0.0));
    GR_Box2d lineRect;

    // The first line is aligned here, later ones by wrapLine. With an indent of 57, a line width
    // of 257 and a column of 400, right alignment starts at 57 + 143 = 200, and the 200 units of
    // text end at 400. L is empty while measuring, so the pen then keeps the indent alone.
    if (!L.empty()) {
        const float w = float(std::max(width, 0));
        const float W = L[0].width;
        if (alignment == CENTER)
            pen.e += (w - W) * 0.5f;
        else if (alignment == RIGHT)
            pen.e += (w - W);
    }

    if (!walk.goToFirstChar())
        return false;
    size_t i = 0;
    uint32_t j = 0;
    // prev, like the last font values below, outlives the run. Those values give the height of the
    // closing caret; without a DATA record they stand for font 0, plain, size 36.
    unsigned short prev = 0;
    unsigned lastFont = 0;
    uint32_t lastSize = 36;
    bool lastBold = false, lastItalic = false;

    while (!walk.atEnd()) {
        if (walk.tagAt(walk.m_pos) != DATA) {
            if (!walk.skipRecord())
                break;
            continue;
        }
        const uint32_t n = walk.getCharCntInCurrentRecord();
        // A damaged count ends the walk without failing the call; what was laid out up to here is
        // kept.
        if (n == 0xFFFFFFFFu || !walk.recordFits(n))
            break;
        const TextCursorState& st = walk.m_state;
        FontStyle style = FontManager::PLAIN;
        fixFontStyle(st.font, st.bold, st.italic, style);
        lastFont = st.font;
        lastSize = st.size;
        lastBold = st.bold;
        lastItalic = st.italic;
        const GR_Matrix2x3 G = glyphMatrix(st.size);

        // j is the character index over the whole text, the same numbering as m_charPos and the
        // selection's from and to. It also advances for a character that cannot be read.
        for (uint32_t k = 0; k < n; ++k, ++j) {
            // The characters start after the 5 bytes of the record's header.
            uint32_t at = walk.m_pos + 5 + k * iCharSize;
            uint16_t c = 0;
            if (!walk.readUShort(at, c))
                continue;

            GR_Box2d charBox;
            bool hasGlyph = c != kEol && FontManager::getCharBox(st.font, style, c, charBox) == 0;
            FM_const_StrokeIterator begin, end;
            if (hasGlyph)
                hasGlyph = FontManager::getChar(st.font, style, c, begin, end) == 0;

            // The previous character joins the word one step late, so that manageLineMetrix can
            // still break the line in front of it. This must come before the kerning, which
            // belongs to the new character.
            word.update(ch);
            ch = TextMetrix_();
            ch.count = 1;
            ch.endsParagraph = c == kEol;

            // Line heights and the caret need the font's extents; the other passes do without the
            // lookup here.
            if (ops == FRAME_LINES || ops == FRAME_CURSOR)
                updateCurrentCharMetrix(st.font, style, G, ch);

            updateWordMetrix_with_Kerning(st.kerning, st.kerningAmount, c, prev, float(st.size), st.font, style, pen,
                                          word);

            if (ops != FRAME_LINES) {
                const TextMetrix_ Li = lineAt(i);
                // The character's place in its line, counted from 1. In this pass line.count stays
                // 0 and the word counts the whole line.
                const uint32_t pos = line.count + word.count + ch.count;
                addJustifySpace(alignment, width, pos, Li, i, L.size(), pen);
                // If a line holds 5 characters, the sixth has place 6 and opens the next line. The
                // counts go to 0, but ch still counts 1, so the following character gets place 2.
                if (pos > Li.count) {
                    if (boxes && !lineRect.IsEmpty())
                        boxes->push_back(lineRect);
                    ++i;
                    lineRect.SetEmpty();
                    // Li is a copy of the line just left, while i already names the new one. Both
                    // are needed for the vertical step.
                    wrapLine(alignment, width, Li, lineAt(i), spacingUnits, pen);
                    line.count = 0;
                    word.count = 0;
                }
            }

            // The caret stands before character j, after kerning and wrapping. A cursor behind the
            // last character is not found here and is handled after the walk.
            if (ops == FRAME_CURSOR && computeCursorPosition(j, pen, ch, matrix, cursorEnds))
                return true;

            // from is included and to is not. Spaces add nothing themselves, but one between two
            // selected letters is covered, since the rectangle spans both.
            if (c != kEol && c != kSpace && boxes && from <= j && j < to && hasGlyph)
                addCurChar2SelectionBox(G, charBox, st.font, style, pen, ch, lineRect);

            switch (ops) {
            case FRAME_PLAIN_BOX:
                if (hasGlyph)
                    enlargePlainBox(c, pen, G, charBox, *box);
                break;
            case FRAME_DRAW:
                if (c != kEol && hasGlyph)
                    drawGlyph(G, pen, matrix, st.fillColor, begin, end, layer);
                break;
            case FRAME_DRAW_SELECTION:
                if (c != kEol && hasGlyph && from <= j && j < to)
                    drawGlyph(G, pen, matrix, st.fillColor, begin, end, layer);
                break;
            case FRAME_CHAR_POSITIONS:
                // Spaces and paragraph ends get a point too, so that a point's index equals its
                // character index as long as the characters can be read.
                compCurCharPosition(pen, matrix, *points);
                break;
            default:
                break;
            }

            GR_Point2d hit;
            // The advance comes after the output above, which needs the pen at the character's
            // left end.
            if (komputeAdvance(ops, c, st.font, style, st.size, matrix, ch, pen, hit))
                points->push_back(hit);

            if (ops == FRAME_LINES) {
                TextMetrix_ finished;
                // Must follow the advance, since the width of ch is set there.
                if (manageLineMetrix(width, c, ch, word, line, trailing, lastSpace, finished))
                    lines->push_back(finished);
            }
            prev = c;
        }
        if (!walk.skipDataRecord())
            break;
    }

    // After a paragraph end the measuring pass has cleared ch. Taking the extents of the last run
    // gives the empty line behind it a height.
    if (ops == FRAME_CURSOR || ops == FRAME_LINES || ops == FRAME_PLAIN_BOX) {
        FontStyle style = FontManager::PLAIN;
        fixFontStyle(lastFont, lastBold, lastItalic, style);
        updateCurrentCharMetrix(lastFont, style, glyphMatrix(lastSize), ch);
    }

    // The range test depends on the order of the enumerators: the drawing, line, position and
    // hit-point passes must lie between these two, the plain box and the caret outside.
    if (ops >= FRAME_DRAW && ops <= FRAME_HIT_POINTS) {
        if (ops == FRAME_LINES) {
            // The last line is not closed by a break, so it is completed here, without the width
            // of a space at its very end. A measuring pass that gets this far therefore yields at
            // least one line.
            line.update(word);
            line.update(ch);
            line.width -= trailing;
            line.noTrailingSpace = trailing == 0.0f;
            lines->push_back(line);
        }
        // A box is otherwise stored when the next line starts, which does not happen for the last
        // one.
        if (boxes && !lineRect.IsEmpty())
            boxes->push_back(lineRect);
        return true;
    }

    // The plain box and the caret: the pen stands after the last character.
    if (line.count + word.count + ch.count == lineAt(i).count && ch.endsParagraph)
        wrapLine(alignment, width, lineAt(i), lineAt(i + 1), spacingUnits, pen);
    // p0 is the lower end of the caret and p1 the upper, the same order computeCursorPosition
    // uses.
    GR_Point2d p0(pen.e, pen.f - ch.descender);
    GR_Point2d p1(pen.e, pen.f + ch.ascender);
    if (ops == FRAME_PLAIN_BOX) {
        // Includes the closing line in the box even when it is empty.
        if (p0.y < box->GetMin().y)
            box->AddOpen(GR_Point2d(box->GetMin().x, p0.y));
        // Without a fixed width the box also reaches the pen, so trailing spaces count. With one,
        // getPlainBox sets the width.
        if (width <= 0 && p0.x > box->GetMax().x)
            box->AddOpen(GR_Point2d(p0.x, box->GetMax().y));
    }
    // Mapped only after the box has used them, because the box stays in the text's own
    // coordinates.
    p0 = mapped(p0, matrix);
    p1 = mapped(p1, matrix);
    if (ops == FRAME_CURSOR) {
        cursorEnds[0] = p0;
        cursorEnds[1] = p1;
    }
    return true;
}

// Fills the two caret ends when j is this cursor's position. It is called on the original cursor,
// not on the copy that walks the text.
bool Cursor::computeCursorPosition(uint32_t j, const GR_Matrix2x3& pen, const TextMetrix_& m,
                                   const GR_Matrix2x3* matrix, GR_Point2d* ends) const
{
    if (j != m_charPos)
        return false;
    ends[0] = mapped(GR_Point2d(pen.e, pen.f - m.descender), matrix);
    ends[1] = mapped(GR_Point2d(pen.e, pen.f + m.ascender), matrix);
    return true;
}

// The range 0, 0 is ignored by FRAME_DRAW, which draws the whole text.
bool Cursor::buildLayer(GR_GlyphContourSink* layer, const GR_Matrix2x3* matrix, const Paragraph& para) const
{
    return frameMaker(FRAME_DRAW, matrix, 0, 0, para, layer, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Appends to lines without clearing it, so callers pass an empty vector. Counts include spaces and
// paragraph ends and add up to character indices.
bool Cursor::compLines(std::vector<TextMetrix_>& lines, const GR_Matrix2x3* matrix, const Paragraph& para) const
{
    return frameMaker(FRAME_LINES, matrix, 0, 0, para, nullptr, nullptr, nullptr, &lines, nullptr, nullptr);
}

// ends must have room for two points.
bool Cursor::compCursor(GR_Point2d* ends, const GR_Matrix2x3* matrix, const Paragraph& para) const
{
    return frameMaker(FRAME_CURSOR, matrix, 0, 0, para, nullptr, nullptr, nullptr, nullptr, nullptr, ends);
}

bool Cursor::compCharPos(std::vector<GR_Point2d>& points, const GR_Matrix2x3* matrix, const Paragraph& para) const
{
    return frameMaker(FRAME_CHAR_POSITIONS, matrix, 0, 0, para, nullptr, nullptr, nullptr, nullptr, &points,
                      nullptr);
}

GR_Box2d Cursor::getPlainBox(const Paragraph& para) const
{
    GR_Box2d box;
    if (!frameMaker(FRAME_PLAIN_BOX, nullptr, 0, 0, para, nullptr, &box, nullptr, nullptr, nullptr, nullptr))
        box.SetEmpty();
    // A text narrower than its fixed width still gets a box of the full width, measured from the
    // left side. A width of -1 has no effect.
    if (!box.IsEmpty() && double(para.width) > box.GetWidth())
        box.AddOpen(GR_Point2d(box.GetMin().x + para.width, box.GetMin().y));
    if (box.IsEmpty() || box.GetMin() == box.GetMax())
        box.SetPoints(GR_Point2d(0.0, 0.0), GR_Point2d(0.0, 100.0));
    return box;
}

// The first line's width includes the indent. On failure width is left unchanged.
bool Cursor::getMaxLineWidth(float& width, const GR_Matrix2x3* matrix, const Paragraph& para) const
{
    std::vector<TextMetrix_> lines;
    if (!compLines(lines, matrix, para) || lines.empty())
        return false;
    width = lines[0].width;
    for (const TextMetrix_& l : lines)
        width = std::max(width, l.width);
    return true;
}

// ---------------------------------------------------------------- fonts

void Cursor::getUsedFonts(std::set<unsigned>& fonts) const
{
    TextCursor walk(*this);
    if (!walk.goToFirstChar())
        return;
    while (!walk.atEnd()) {
        // Fonts count when a DATA record uses them; a font marker followed by no text is left out.
        // The set is added to, not cleared.
        if (walk.tagAt(walk.m_pos) == DATA)
            fonts.insert(walk.m_state.font);
        if (!walk.skipRecord())
            break;
    }
}

// Renumbers the font markers in place. A font without an entry in the map becomes font 0 and is
// noted in missing when that is given, which also limits the warning to one per font.
void Cursor::swapFonts(const std::map<unsigned, unsigned>& conversion, std::map<unsigned, unsigned>* missing)
{
    const uint32_t p = m_charPos;
    // Text before any font marker is in font 0: a marker makes it renumberable.
    const uint8_t marker[5] = {FONT, 0, 0, 0, 0};
    insertBytes(0, marker, 5);
    // The marker went straight into the bytes, so the character count is taken again before the
    // walk restarts.
    m_charCnt = assessCharCnt();
    reset(false);
    while (!atEnd()) {
        if (tagAt(m_pos) == FONT) {
            uint32_t at = m_pos + 1;
            uint32_t f = 0;
            if (readUInt(at, f)) {
                auto it = conversion.find(f);
                uint32_t to = 0;
                if (it != conversion.end()) {
                    to = it->second;
                } else if (!missing || !missing->count(f)) {
                    qCWarning(lcText, "Font %d in textLayer not found in font conversion map", int(f));
                    if (missing)
                        (*missing)[f] = 0;
                }
                uint32_t w = m_pos + 1;
                // The new number has the size of the old one, so record lengths do not change and
                // the walk can continue.
                overwriteUInt(w, to);
            }
        }
        if (!skipRecord())
            break;
    }
    // p is a character index, not a byte offset, so it still holds although the bytes have shifted
    // by 5.
    setCursor(int(p));
}

// Points into the stream's own bytes, so inserting text can invalidate it. Outside a DATA record,
// or behind its last character, the result is null.
const uint8_t* Cursor::getHerAddress() const
{
    if (!atDataRecord())
        return nullptr;
    const uint32_t n = getCharCntInCurrentRecord();
    if (n == 0xFFFFFFFFu || !recordFits(n) || m_recordOffset >= n)
        return nullptr;
    return m_stream->bytes.data() + m_pos + 5 + iCharSize * m_recordOffset;
}

// ---------------------------------------------------------------- runs

bool Cursor::getData(const std::vector<TextMetrix_>& lines, int maxLength, UT_String& text, TextCursorState& format,
                     unsigned& position)
{
    // Cleared first, so a call that finds no text returns an empty string and a default format;
    // position is then left as it was.
    text.clear();
    format = TextCursorState();
    if (atEnd() || !atDataRecord())
        return false;
    uint32_t n = 0;
    // Skips paragraph ends, going on to later DATA records if needed, until the cursor stands on a
    // character to return.
    while (true) {
        n = getCharCntInCurrentRecord();
        if (n == 0xFFFFFFFFu || !recordFits(n))
            return false;
        bool found = false;
        while (m_recordOffset < n) {
            uint32_t at = m_pos + 5 + iCharSize * m_recordOffset;
            uint16_t u = 0;
            readUShort(at, u);
            if (u != kEol) {
                found = true;
                break;
            }
            // The offset within the record and the index within the text must move together.
            ++m_recordOffset;
            ++m_charPos;
        }
        if (found)
            break;
        if (!skipDataRecord())
            return false;
        while (!atEnd() && !atDataRecord())
            if (!skipRecord())
                return false;
        if (atEnd())
            return false;
    }
    // Read after the skipping, so it is the format of the run that holds the text returned.
    format = m_state;
    position = m_charPos;
    uint64_t sum = 0;
    uint64_t lineEnd = 0;
    bool inside = false;
    for (const TextMetrix_& l : lines) {
        sum += l.count;
        // Finds the line containing position. With counts 5 and 4, position 5 is not inside the
        // first line, as 5 > 5 fails, so the line ends at 9.
        if (sum > position) {
            lineEnd = sum;
            inside = true;
            break;
        }
    }
    if (!inside)
        lineEnd = sum;
    // The piece ends at a paragraph end, a line end, the length limit or the end of the run, so it
    // has one format and lies on one line. The cursor is left behind it, ready for the next call.
    while (m_recordOffset < n) {
        uint32_t at = m_pos + 5 + iCharSize * m_recordOffset;
        uint16_t u = 0;
        readUShort(at, u);
        if (u == kEol)
            break;
        if (lineEnd != 0 && m_charPos >= lineEnd)
            break;
        // A limit of 0 or less means no limit.
        if (maxLength > 0 && text.size() >= size_t(maxLength))
            break;
        text += u;
        ++m_recordOffset;
        ++m_charPos;
    }
    return true;
}

// ---------------------------------------------------------------- selection

bool GR_TextLayer::TextSelection::buildSelectionLayer(GR_GlyphContourSink* layer, std::vector<GR_Box2d>* boxes,
                                                      const TextCursor::Paragraph& para) const
{
    if (m_count == 0)
        return false;
    // A negative count selects backwards: start 10 with count -3 gives 7 up to but not including
    // 10. The sums use 64 bits because start plus count could exceed the 32-bit range.
    const int64_t a = int64_t(m_start) + std::min<int32_t>(m_count, 0);
    const int64_t b = int64_t(m_start) + std::max<int32_t>(m_count, 0);
    const uint32_t from = uint32_t(std::max<int64_t>(a, 0));
    const uint32_t to = uint32_t(std::max<int64_t>(b, 0));
    return m_cursor.frameMaker(TextCursor::FRAME_DRAW_SELECTION, nullptr, from, to, para, layer, nullptr, boxes,
                               nullptr, nullptr, nullptr);
}

// Takes a point through the inverse transform, finds the nearest gap between characters and puts
// the anchor or the moving end of the selection there. A transform that cannot be inverted makes
// it fail with the selection unchanged.
bool GR_TextLayer::TextSelection::setCursorUnderMouse(const GR_Point2d& p, bool anchor,
                                                      const GR_Matrix2x3& transform,
                                                      const TextCursor::Paragraph& para)
{
    GR_Matrix2x3 inverse;
    if (!inverse.MatrixInverse(transform))
        return false;
    const GR_Point2d q = inverse.Transform(p);
    std::vector<GR_Point2d> hits;
    // No matrix is passed, because the point has already been brought into text coordinates.
    if (!m_cursor.frameMaker(TextCursor::FRAME_HIT_POINTS, nullptr, 0, 0, para, nullptr, nullptr, nullptr, nullptr,
                             &hits, nullptr))
        return false;
    long best = -1;
    double bestX = 0.0;
    size_t scanEnd = hits.size();
    for (size_t i = 0; i < hits.size(); ++i) {
        const GR_Point2d& h = hits[i];
        // Skips lines whose baseline lies above the point. The first line with a baseline at or
        // below it is the one hit, since letters stand above their baseline.
        if (h.y > q.y)
            continue;
        if (best < 0) {
            best = long(i);
            bestX = h.x;
            continue;
        }
        // Moves right while the point is beyond the middle of the character.
        if (h.x > bestX && q.x >= h.x) {
            best = long(i);
            bestX = h.x;
            continue;
        }
        // Between two middles the caret goes before the right-hand character. With middles 10, 30
        // and 50 and x = 35, best becomes 2.
        if (bestX <= q.x && q.x <= h.x) {
            best = long(i);
            bestX = h.x;
        }
        // Reached when the gap is found, or when x falls back because a new line begins. scanEnd
        // then marks where the search stopped.
        scanEnd = i;
        break;
    }
    if (best < 0)
        return false;
    long h = best;
    // Right of the last middle in the line the caret goes behind that character: with middles 10,
    // 30 and 50 and x = 60, h is 3.
    if (size_t(best) + 1 == scanEnd && q.x > bestX)
        h = best + 1;
    if (anchor) {
        m_start = int32_t(h);
        m_count = 0;
        return m_cursor.setCursor(int(h));
    }
    if (h != m_start) {
        // The anchor stays and the count is signed, so dragging from 10 back to 7 gives -3. The
        // cursor itself is not moved.
        m_count = int32_t(h - m_start);
        return true;
    }
    m_count = 0;
    return m_cursor.setCursor(int(h));
}

// ---------------------------------------------------------------- layer

GR_TextLayer::TextCursor::Paragraph GR_TextLayer::paragraph() const
{
    TextCursor::Paragraph p;
    // A width of -1 turns wrapping off, as the layout treats widths of 0 or less as unlimited.
    p.width = m_fixedWidth ? truncatedUnits(m_textWidth) : -1;
    p.alignment = m_alignment;
    p.leftMargin = m_leftMargin;
    p.rightMargin = m_rightMargin;
    p.indent = m_indent;
    p.lineSpacing = m_lineSpacing;
    return p;
}

GR_Box2d GR_TextLayer::getPlainBox() const { return m_selection.cursor().getPlainBox(paragraph()); }

// corners must have room for four points, which go round the box in order. Under rotation they are
// not an upright rectangle, hence four points instead of a box.
void GR_TextLayer::getTransfoBox(GR_Point2d* corners) const
{
    const GR_Box2d b = getPlainBox();
    corners[0] = m_transform.Transform(GR_Point2d(b.GetMin().x, b.GetMin().y));
    corners[1] = m_transform.Transform(GR_Point2d(b.GetMax().x, b.GetMin().y));
    corners[2] = m_transform.Transform(GR_Point2d(b.GetMax().x, b.GetMax().y));
    corners[3] = m_transform.Transform(GR_Point2d(b.GetMin().x, b.GetMax().y));
}

// The caret comes back through the layer's transform, unlike compCharPos, which stays in text
// coordinates.
bool GR_TextLayer::compCursor(GR_Point2d* ends) const
{
    return m_selection.cursor().compCursor(ends, &m_transform, paragraph());
}

bool GR_TextLayer::compCharPos(std::vector<GR_Point2d>* points) const
{
    return points && m_selection.cursor().compCharPos(*points, nullptr, paragraph());
}

bool GR_TextLayer::getMaxLineWidth(float& width) const
{
    return m_selection.cursor().getMaxLineWidth(width, nullptr, paragraph());
}

bool GR_TextLayer::setCursorUnderMouse(const GR_Point2d& p, bool anchor)
{
    return m_selection.setCursorUnderMouse(p, anchor, m_transform, paragraph());
}

void GR_TextLayer::getUsedFonts(std::set<unsigned>& fonts) const { m_selection.cursor().getUsedFonts(fonts); }

void GR_TextLayer::swapFonts(const std::map<unsigned, unsigned>& conversion, std::map<unsigned, unsigned>* missing)
{
    m_selection.cursor().swapFonts(conversion, missing);
    touch();
}

bool GR_TextLayer::getData(TextCursor& cursor, UT_String& text, TextCursor::TextCursorState& format,
                           unsigned& position)
{
    // Measured anew on each call, so line ends match the current text and settings.
    std::vector<TextCursor::TextMetrix_> lines;
    if (!cursor.compLines(lines, nullptr, paragraph())) {
        qCWarning(lcText, "Could not compute line lenghts");
        return false;
    }
    // Justified text is handed out one character at a time, because the added space shifts
    // characters individually; otherwise a piece may be as long as its run and line allow.
    return cursor.getData(lines, m_alignment == JUSTIFY ? 1 : -1, text, format, position);
}

namespace {
// The widest line as a vector along the text's x axis.
GR_Vector2d widestLine(const GR_TextLayer& layer)
{
    float W = 0.0f;
    if (!layer.getMaxLineWidth(W))
        W = 0.0f;
    const GR_Matrix2x3& T = layer.getTransform();
    // Subtracting the mapped origin removes the translation and keeps rotation and scale.
    return T.Transform(GR_Point2d(W, 0.0)) - T.Transform(GR_Point2d(0.0, 0.0));
}

// Where alignment a puts a line's start, in units of the widest line.
double alignmentShare(int a) { return a == GR_TextLayer::CENTER ? 0.5 : a == GR_TextLayer::RIGHT ? 1.0 : 0.0; }
}  // namespace

// Without a fixed width lines align around the origin, so a change of alignment would shift them.
// For a widest line of 200, going from left to right moves its start from 0 to -200, and the
// transform is moved by +200 along the text to make up for it. The old alignment must still be set
// at that point.
void GR_TextLayer::setAlignment(BlockFormatStyle_ a)
{
    if (!m_fixedWidth) {
        // Keep the widest line where it was.
        const GR_Vector2d d = widestLine(*this);
        m_transform.Translate(d * (alignmentShare(a) - alignmentShare(m_alignment)));
    }
    m_alignment = a;
    touch();
}

void GR_TextLayer::setFixedWidth(bool f)
{
    if (f == m_fixedWidth)
        return;
    // Measured before the flag changes, as wrapping depends on it.
    const GR_Vector2d d = widestLine(*this);
    double k = 0.0;
    if (m_alignment == CENTER)
        k = 2.0;
    else if (m_alignment == RIGHT)
        k = 1.0;
    // A free centred line starts half its width left of the origin, a right-aligned one its full
    // width, while a fixed column starts at the origin. Switching on therefore moves the origin
    // back by that share, and switching off moves it forward: for a centred width of 200, by -100
    // and +100.
    if (k != 0.0)
        m_transform.Translate(d / (m_fixedWidth ? k : -k));
    m_fixedWidth = f;
    touch();
}

// v is a length after the transform and is stored in text units: at a horizontal scale of 2, 300
// becomes 150. If the scale is nearly zero the old width is kept, which avoids a huge or infinite
// quotient.
void GR_TextLayer::setTextWidth(double v)
{
    const float k = float(
        (m_transform.Transform(GR_Point2d(1.0, 0.0)) - m_transform.Transform(GR_Point2d(0.0, 0.0))).GetLength());
    if (k > 0.001f) {
        m_textWidth = v / k;
        touch();
    }
}

// Outlines are built in text coordinates, without the layer's transform.
bool GR_TextLayer::buildOutlines(GR_GlyphContourSink* sink) const
{
    return m_selection.cursor().buildLayer(sink, nullptr, paragraph());
}

// Returns false for an empty selection, in which case boxes is not cleared either.
bool GR_TextLayer::buildSelectionOutlines(GR_GlyphContourSink* sink, std::vector<GR_Box2d>* boxes) const
{
    return m_selection.buildSelectionLayer(sink, boxes, paragraph());
}
