/*
 * Exercises the stroke, outline and filled fonts by reading their glyph tables, by measuring
 * strings and by recording what DrawText emits. Text replays a string into a display list, and
 * Tags and MatrixAt walk that list record by record, so the tests compare command streams and
 * matrices rather than pixels. GetFont hands out shared font objects, so a test that changes the
 * scale saves it first and puts it back as its last step.
 */
#include "TraceCanvas.h"

#include "canvas/VS_Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
// Records of a display list as tags.
std::vector<unsigned> Tags(const VS_CanvasObj& list)
{
    std::vector<unsigned> tags;
    for (unsigned pos = list.PrimitiveBegin(); pos < list.PrimitiveEnd(); pos = list.NextPrimitive(pos))
        tags.push_back(list.TagAt(pos));
    return tags;
}

// Begin and End bracket the drawing so that the calls are gathered into a display list. The list
// from End is owned by the returned pointer and outlives the local canvas.
std::unique_ptr<VS_CanvasObj> Text(VS_Font& font, const char* text, float angle, VS_Vector at = VS_Vector(0, 0, 0))
{
    TraceCanvas canvas;
    canvas.Begin(false);
    font.DrawText(&canvas, at, text, angle);
    return std::unique_ptr<VS_CanvasObj>(canvas.End());
}

// Counts only records with tag 5, since the short-circuit leaves n alone for other tags. Index 0
// is the text matrix and index 1 the first pen move. An index past the last matrix yields the
// identity, so a missing record shows up as a wrong value in the caller's check.
VS_Matrix MatrixAt(const VS_CanvasObj& list, unsigned index)
{
    unsigned n = 0;
    for (unsigned pos = list.PrimitiveBegin(); pos < list.PrimitiveEnd(); pos = list.NextPrimitive(pos))
        if (list.TagAt(pos) == 5 && n++ == index)
            return VS_Matrix(list.RecordAt<VS_Record::Matrix>(pos)->m);
    return VS_Matrix::CreateIdentity();
}
} // namespace

TEST(CanvasFont, TablesAreComplete)
{
    VS_Font& stroke = VS_Font::GetFont(VS_Font::StrokeFont);
    VS_Font& outline = VS_Font::GetFont(VS_Font::OutlineFont);
    VS_Font& filled = VS_Font::GetFont(VS_Font::FilledFont);
    // Compared by address: the id 7 has to give the very same outline object, not an equal copy.
    EXPECT_EQ(&VS_Font::GetFont(7), &outline);
    EXPECT_EQ(stroke.GetType(), VS_Font::StrokeFont);
    EXPECT_EQ(filled.GetType(), VS_Font::FilledFont);

    int strokeCodes = 0;
    for (int code = 0; code < 256; ++code) {
        const bool printable = code >= 32 && code <= 126;
        if (stroke.GetGlyph(code))
            ++strokeCodes;
        EXPECT_EQ(outline.GetGlyph(code) != nullptr, printable) << code;
        EXPECT_EQ(filled.GetGlyph(code) != nullptr, printable) << code;
        for (VS_Font* font : {&stroke, &outline, &filled}) {
            const VS_GlyphRecord* glyph = font->GetGlyph(code);
            if (!glyph)
                continue;
            EXPECT_EQ(glyph->code, code);
            EXPECT_GT(font->GetAdvance(code), 0.0f) << code;
            int contours = 0;
            bool ended = false;
            // Each command is an opcode followed by x and y. Opcode 4 ends the glyph, so entries
            // behind it are not looked at, and a table without it fails the ended check. Opcode 1
            // starts a contour, which is why counting it tells whether the glyph draws anything.
            for (const auto& c : glyph->commands) {
                if (c[0] == 4) {
                    ended = true;
                    break;
                }
                ASSERT_GE(c[0], 1) << code;
                ASSERT_LE(c[0], 3) << code;
                contours += c[0] == 1;
                if (font == &stroke) {
                    EXPECT_TRUE(c[1] >= 0 && c[1] <= 5 && c[2] >= 0 && c[2] <= 9) << code;
                } else {
                    EXPECT_TRUE(c[1] >= -70 && c[1] <= 932 && c[2] >= -218 && c[2] <= 727) << code;
                }
            }
            EXPECT_TRUE(ended) << code;
            EXPECT_EQ(contours > 0, code != 32) << "every glyph but the space draws something: " << code;
        }
    }
    // The total fits 29 codes from 1 to 29 plus the 95 printable ones from 32 to 126: 29 + 95 =
    // 124.
    EXPECT_EQ(strokeCodes, 124);
    EXPECT_TRUE(stroke.GetGlyph(1) && stroke.GetGlyph(29) && stroke.GetGlyph(126));
    EXPECT_FALSE(stroke.GetGlyph(0));

    EXPECT_FLOAT_EQ(outline.GetTop(), 727 * 0.19166666f);
    EXPECT_FLOAT_EQ(outline.GetBottom(), -218 * 0.19166666f);
    EXPECT_FLOAT_EQ(filled.GetTop(), outline.GetTop());
    EXPECT_FLOAT_EQ(filled.GetBottom(), outline.GetBottom());
    EXPECT_FLOAT_EQ(stroke.GetTop(), 9 * 14.25f);
    EXPECT_FLOAT_EQ(stroke.GetBottom(), 0.0f);
    EXPECT_FLOAT_EQ(stroke.GetWidestAdvance(), 6 * 14.25f);
    EXPECT_FLOAT_EQ(outline.GetAdvance('A'), 700 * 0.19166666f);
}

TEST(CanvasFont, StringWidth)
{
    VS_Font& stroke = VS_Font::GetFont(VS_Font::StrokeFont);
    const float saved = stroke.GetScale();
    stroke.SetScale(2);
    // Starts at a non-zero size so that the test fails if GetStringWidth returns early without
    // writing its result.
    VS_Vector size(5, 5, 5);
    stroke.GetStringWidth("", size);
    EXPECT_EQ(size, VS_Vector(0, 0, 0));
    size = VS_Vector(5, 5, 5);
    stroke.GetStringWidth(nullptr, size);
    EXPECT_EQ(size, VS_Vector(0, 0, 0));
    stroke.GetStringWidth("Ab\x1e\xe9", size); // no glyph at 30, 233 counts 0
    // Only 'A' and 'b' count: two advances of 6 * 14.25 = 85.5 at scale 2 make 342. The height is
    // that of one line, 128.25 * 2 = 256.5.
    EXPECT_FLOAT_EQ(size.x, 2 * 6 * 14.25f * 2);
    EXPECT_FLOAT_EQ(size.y, 9 * 14.25f * 2);
    EXPECT_EQ(size.z, 0.0f);
    stroke.SetScale(saved);
}

TEST(CanvasFont, TextCommandStream)
{
    VS_Font& stroke = VS_Font::GetFont(VS_Font::StrokeFont);
    const float saved = stroke.GetScale();
    stroke.SetScale(0.5f);
    auto list = Text(stroke, "A\x1e\xe9-", 0, VS_Vector(10, 20, 0));
    // Push, text matrix, A's two polylines and pen, '-' and pen, pop: 30 and
    // 233 have no glyph and do not move the pen.
    EXPECT_EQ(Tags(*list), (std::vector<unsigned>{3, 5, 32, 32, 5, 32, 5, 4}));
    const VS_Matrix text = MatrixAt(*list, 0);
    EXPECT_FLOAT_EQ(text[0], 0.5f);
    EXPECT_FLOAT_EQ(text[12], 10.0f);
    EXPECT_FLOAT_EQ(text[13], 20.0f);
    const VS_Matrix pen = MatrixAt(*list, 1);
    // The pen moves by the unscaled advance, 85.5, although the scale is 0.5. The text matrix in
    // force above it already holds the scale, so scaling here too would shrink the spacing twice.
    EXPECT_FLOAT_EQ(pen[12], 6 * 14.25f);
    // Five and two vertices for the polylines of 'A', then two for '-'. They stay in glyph units,
    // without the scale or the position (10, 20), which live in the text matrix alone.
    ASSERT_EQ(list->Vertices().size(), 5u + 2 + 2);
    EXPECT_EQ(list->Vertices()[0], VS_Vector(0, 2 * 14.25f, 0));
    EXPECT_EQ(list->Vertices()[2], VS_Vector(2 * 14.25f, 9 * 14.25f, 0));

    // The outline font closes each contour; the filled font draws strips.
    VS_Font& outline = VS_Font::GetFont(VS_Font::OutlineFont);
    auto outlined = Text(outline, "-", 0);
    EXPECT_EQ(Tags(*outlined), (std::vector<unsigned>{3, 5, 32, 5, 4}));
    // Four corners plus the first one repeated to close the contour.
    ASSERT_EQ(outlined->Vertices().size(), 5u);
    EXPECT_EQ(outlined->Vertices()[4], outlined->Vertices()[0]);
    VS_Font& filled = VS_Font::GetFont(VS_Font::FilledFont);
    auto strip = Text(filled, "-", 0);
    EXPECT_EQ(Tags(*strip), (std::vector<unsigned>{3, 5, 30, 5, 4}));
    EXPECT_EQ(strip->Vertices().size(), 4u);

    // 450 degrees turns the text as 90 does (the x axis onto +y), and so does -270.
    auto right = Text(stroke, "I", 90);
    auto again = Text(stroke, "I", 450);
    const VS_Matrix a = MatrixAt(*right, 0), b = MatrixAt(*again, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
    // Elements 0 and 1 hold the cosine and sine times the scale, so 90 degrees at 0.5 gives 0 and
    // 0.5.
    EXPECT_NEAR(a[0], 0.0f, 1e-6f);
    EXPECT_NEAR(a[1], 0.5f, 1e-6f);
    auto negative = Text(stroke, "I", -270);
    EXPECT_NEAR(MatrixAt(*negative, 0)[1], 0.5f, 1e-6f);

    // A null glyph or builder draws nothing.
    TraceCanvas canvas;
    stroke.DrawLetter(&canvas, nullptr);
    // There is no canvas to inspect for this call; it passes by returning without touching the
    // null pointer.
    stroke.DrawText(nullptr, VS_Vector(), "A", 0);
    EXPECT_TRUE(canvas.calls.empty());
    stroke.SetScale(saved);
}

TEST(CanvasFont, FixedScreenSize)
{
    TraceCanvas canvas(false, 100, 100);
    TraceOps ops(&canvas);
    VS_Font& outline = VS_Font::GetFont(VS_Font::OutlineFont);
    const float saved = outline.GetScale();
    VS_Vector at(0, 0, 0);
    // 20 pixels of a 100-pixel canvas over normalised coordinates are 0.4 units.
    outline.ScaleForFixedSizeText(ops, at, 20, 0);
    // The glyph height is 727 + 218 = 945 table units, or about 181.1 after the 0.19166666 factor.
    // Dividing the wanted 0.4 units by it gives a scale of about 0.00221.
    EXPECT_NEAR(outline.GetScale(), 0.4f / (945 * 0.19166666f), 1e-6f);
    // The canvas is square, so turning the text by 90 degrees must not change the scale.
    outline.ScaleForFixedSizeText(ops, at, 20, 90);
    EXPECT_NEAR(outline.GetScale(), 0.4f / (945 * 0.19166666f), 1e-6f);
    // Sizes are truncated to whole pixels along each axis.
    outline.ScaleForFixedSizeText(ops, at, 10.9f, 0);
    // 10.9 pixels count as 10, hence 10 / 100 * 2 = 0.2 units; keeping the fraction would give
    // 0.218 and miss the tolerance.
    EXPECT_NEAR(outline.GetScale(), 0.2f / (945 * 0.19166666f), 1e-6f);
    outline.SetScale(saved);
}
