// Break text apart: a text of several letters becomes one text object per
// visible letter where the letter was, each with its own format; a
// one-letter text becomes its outlines in a new layer placed as the text
// was; an empty text is deleted; the results are selected; one undo step.
#include "ConvertSupport.h"
#include "views/gl/TextToolSupport.h"

#include "drawtools/breaktext/DT_TextBreaker.h"
#include "vector/text/FontManager.h"

#include <gtest/gtest.h>

namespace {

// Builds texts in an editor window, runs DT_TextBreaker::BreakTextApart on the selected one and
// checks the drawing, the selection and the undo stack. Each source text is inserted straight into
// the drawing and then put in the painted zone selection, where the command finds it. Expected
// values come from a copy of the source made before the call, because the command takes the source
// out of the drawing. Whole-drawing records taken around the call show what undo and redo restore.
// This initializer runs before main, since Qt needs context sharing set before the application
// object exists.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return text_test::kFontsPinned;
}();

using State = GR_TextLayer::TextCursor::TextCursorState;

// Looks the name up by exact match. Index 0 means either the first font or no match, so the first
// test checks that its two indices differ before relying on them.
unsigned FontIndex(const char* name)
{
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    for (unsigned i = 0; list && i < list->size(); ++i)
        if ((*list)[i].first == name)
            return i;
    return 0;
}

// The format of the first character of a text.
State FirstState(GR_TextLayer& layer)
{
    // The cursor's state describes the character it has just passed, so it must step over the
    // first one before the read. This moves the layer's own cursor; the returned state is a copy.
    layer.goToFirstChar();
    layer.goToNextChar();
    return *layer.getState();
}

// Null when the node at that index is not a text node.
GR_TextLayer* TextAt(GR_VectorDrawingObj& drawing, unsigned index)
{
    auto* node = dynamic_cast<GR_TextNode*>(drawing.GetTextNodeAt(UT_NodePosition{0, index}));
    return node ? node->GetTextLayer() : nullptr;
}

class Breaker : public cvt::ConvertEditor {
public:
    // The base class builds the editor first, so the font lookups run with the window already up.
    Breaker() : sans(FontIndex("DejaVu Sans book")), serif(FontIndex("DejaVu Serif book")) {}
    GR_TextLayer* Insert(GR_TextNode* node)
    {
        // The current count is the index after the last text, so earlier texts keep their places.
        const unsigned at = unsigned(drawing->GetTextLayerCount());
        // EXPECT, because a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, at}, *node));
        return node->GetTextLayer();
    }
    unsigned sans, serif;
};

TEST(BreakTextApart, TwoWordsBecomeOneObjectPerLetterWithItsOwnFormatAndPlace)
{
    Breaker b;
    ASSERT_NE(b.sans, b.serif) << "two DejaVu faces are installed";
    auto* layer = new GR_TextLayer;
    layer->setFont(b.sans);
    layer->setSize(40);
    // Setters act on the characters inserted after them: 'a' is bold, 'b' italic, the space plain,
    // 'c' serif at 60 and still in ink, 'd' the same in colour 2.
    layer->setFillColor(b.t.ink.Value());
    layer->setBold(true);
    layer->insertCharacter('a');
    layer->setBold(false);
    layer->setItalic(true);
    layer->insertCharacter('b');
    layer->setItalic(false);
    layer->insertCharacter(' ');
    layer->setFont(b.serif);
    layer->setSize(60);
    layer->insertCharacter('c');
    layer->setFillColor(2);
    layer->insertCharacter('d');
    layer->setTransform(GR_Matrix2x3::CreateRotate(0.3) * GR_Matrix2x3::CreateTranslate(GR_Vector2d(120, -40)));
    GR_TextLayer* source = b.Insert(new GR_TextNode(layer));
    // The expected formats, read from the source itself.
    GR_TextLayer copy;
    copy = *source;
    std::vector<State> formats;
    copy.goToFirstChar();
    for (int i = 0; i < 5; ++i) {
        copy.goToNextChar();
        formats.push_back(*copy.getState());
    }
    // Confirms that the source really holds mixed formats; otherwise the per-letter comparisons
    // below could pass on uniform text.
    ASSERT_TRUE(formats[0].bold && !formats[0].italic);
    ASSERT_TRUE(formats[1].italic && !formats[1].bold);
    ASSERT_EQ(formats[3].size, 60u);
    ASSERT_EQ(formats[4].fillColor, 2);
    std::vector<GR_Point2d> positions;
    // One position per character, the space included, so positions and formats share the same
    // indices.
    ASSERT_TRUE(copy.compCharPos(&positions));
    ASSERT_EQ(positions.size(), 5u);
    b.Zone().AddToSelection(*source);
    const auto before = StoredDrawingRecord(*b.drawing);
    // Counted after the insertion and selection, so the difference is the command's alone.
    const size_t steps = b.t.Undo().GetUndoCount();

    DT_TextBreaker::BreakTextApart(b.Context());

    ASSERT_EQ(b.t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(b.t.Undo().GetUndoLabel(), UT_String("Break Text Apart"));
    ASSERT_EQ(b.drawing->GetTextLayerCount(), 4) << "the source is gone, the space gives none";
    // Source indices of the visible letters; 2 is the space. For k = 2 the object must hold 'c'
    // with format and position 3: serif, size 60.
    const int letterIndex[4] = {0, 1, 3, 4};
    const char letters[4] = {'a', 'b', 'c', 'd'};
    for (unsigned k = 0; k < 4; ++k) {
        GR_TextLayer* letter = TextAt(*b.drawing, k);
        ASSERT_NE(letter, nullptr);
        EXPECT_EQ(text_test::TextOf(*letter), QString(QChar(letters[k])));
        const int i = letterIndex[k];
        // The letter's offset within the text stands left of the text's transform. With the 0.3
        // rotation, swapping the factors would give another matrix for any nonzero offset.
        const GR_Matrix2x3 expected =
            GR_Matrix2x3::CreateTranslate(positions[size_t(i)] - GR_Point2d(0, 0)) * copy.getTransform();
        EXPECT_EQ(letter->getTransform(), expected) << letters[k];
        const State got = FirstState(*letter);
        EXPECT_EQ(got.font, formats[size_t(i)].font) << letters[k];
        EXPECT_EQ(got.size, formats[size_t(i)].size) << letters[k];
        EXPECT_EQ(got.fillColor, formats[size_t(i)].fillColor) << letters[k];
        EXPECT_EQ(got.bold, formats[size_t(i)].bold) << letters[k];
        EXPECT_EQ(got.italic, formats[size_t(i)].italic) << letters[k];
        EXPECT_FALSE(letter->isFixedWidth());
        EXPECT_NE(b.Zone().FindTextLayer(*letter), b.Zone().GetTextLayers().end()) << "selected";
    }
    // Must be recorded before the undo, as the state that redo has to reproduce.
    const auto after = StoredDrawingRecord(*b.drawing);
    ASSERT_TRUE(b.t.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*b.drawing) == before);
    ASSERT_TRUE(b.t.Undo().Redo());
    EXPECT_TRUE(StoredDrawingRecord(*b.drawing) == after);
}

TEST(BreakTextApart, ALetterBecomesItsOutlinesInANewLayerPlacedAsTheTextWas)
{
    Breaker b;
    auto* layer = new GR_TextLayer;
    layer->setFont(b.sans);
    layer->setSize(200);
    layer->setFillColor(b.t.ink.Value());
    layer->insertCharacter('R');
    // Uneven scale, rotation and shift together, so a dropped or reordered part would displace the
    // outlines.
    const GR_Matrix2x3 placement =
        GR_Matrix2x3::CreateScale(GR_Vector2d(1.5, 1.0)) * GR_Matrix2x3::CreateRotate(0.4) *
        GR_Matrix2x3::CreateTranslate(GR_Vector2d(200, 100));
    layer->setTransform(placement);
    GR_TextLayer* source = b.Insert(new GR_TextNode(layer));
    GR_TextLayer copy;
    copy = *source;
    b.Zone().AddToSelection(*source);
    const auto before = StoredDrawingRecord(*b.drawing);

    DT_TextBreaker::BreakTextApart(b.Context());

    EXPECT_EQ(b.drawing->GetTextLayerCount(), 0);
    ASSERT_EQ(b.drawing->GetLayerCount(), 1);
    GR_Layer* outlines = b.drawing->GetLayerAt(0u);
    ASSERT_GT(outlines->GetStrokeCount(), 0u);
    EXPECT_NE(b.Zone().FindLayer(*outlines), b.Zone().GetLayers().end()) << "the outlines are selected";

    // The text's own glyphs, placed by its transform, against the layer.
    std::unique_ptr<GR_VectorDrawingObj> glyphs(copy.createDrawing(b.Context().GetGrOps()));
    ASSERT_TRUE(glyphs && glyphs->GetLayerCount() > 0);
    // The glyph drawing is in the text's own coordinates, so each sample point is taken back
    // through the inverse before it is looked up there.
    GR_Matrix2x3 inverse;
    ASSERT_TRUE(inverse.MatrixInverse(placement));
    GR_Box2d box;
    for (const GR_VectorStroke* s : outlines->GetStrokes())
        box.Add(s->GetPath().GetBox());
    // A margin makes the grid also sample points just outside the outlines.
    box.Enlarge(10);
    long both = 0, either = 0;
    // About 150 samples along the longer side: a box of 300 by 150 gives a step of 2 and roughly
    // 150 by 75 points.
    const double step = std::max(box.GetWidth(), box.GetHeight()) / 150.0;
    for (double y = box.GetMin().y; y < box.GetMax().y; y += step)
        for (double x = box.GetMin().x; x < box.GetMax().x; x += step) {
            // Only coverage is compared: any colour id other than 0 counts as filled.
            const bool got = cvt::FillAt(outlines, x, y) != 0;
            const GR_Point2d q = inverse.Transform(GR_Point2d(x, y));
            const bool want = cvt::FillAt(glyphs->GetLayerAt(0u), q.x, q.y) != 0;
            both += got && want;
            either += got || want;
        }
    // Rules out a zero divisor and a ratio resting on a handful of points.
    ASSERT_GT(either, 100);
    // Of 1000 points filled in either shape, at least 971 must be filled in both; the slack allows
    // for small differences along the edges.
    EXPECT_GT(double(both) / double(either), 0.97);

    ASSERT_TRUE(b.t.Undo().Undo());
    EXPECT_EQ(b.t.Undo().GetRedoLabel(), UT_String("Break Text Apart"));
    EXPECT_TRUE(StoredDrawingRecord(*b.drawing) == before);
}

TEST(BreakTextApart, AnEmptyTextIsDeletedAndNothingReplacesIt)
{
    Breaker b;
    GR_TextLayer* empty = b.Insert(new GR_TextNode(new GR_TextLayer));
    // Left unselected, so it must survive whole although it has several letters.
    b.Insert(text_test::MakeTextNode("keep", 500, 0));
    b.Zone().AddToSelection(*empty);
    DT_TextBreaker::BreakTextApart(b.Context());
    // The deleted text was at index 0, so the kept one moves from 1 to 0.
    ASSERT_EQ(b.drawing->GetTextLayerCount(), 1);
    EXPECT_EQ(text_test::TextOf(*TextAt(*b.drawing, 0)), QString("keep"));
    EXPECT_EQ(b.drawing->GetLayerCount(), 0);
    // Deleting without any replacement still leaves an undo step under the command's label.
    EXPECT_EQ(b.t.Undo().GetUndoLabel(), UT_String("Break Text Apart"));
}

} // namespace
