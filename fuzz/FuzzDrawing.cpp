/*
 * Builds a sample vector drawing and a sample text, and puts given drawings and texts through
 * queries, edits and a store and load. Strokes come from small path helpers and enter a layer
 * through GR_DrawingAccess, which is first given the current drawing and then brackets each batch
 * with BeginOperations and EndOperations. UseDrawing passes each text layer it finds to UseText
 * before making its own edit. Both change the object they are given, and both load the stored
 * bytes into a separate object. Results are not compared with anything; the calls themselves are
 * the exercise.
 */
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "vector/text/FontManager.h"
#include "vector/graphics/GR_Color.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/text/GR_GlyphContourSink.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <memory>
#include <vector>

namespace vzfuzz {
namespace {

// Flags pair with points in order, and points beyond the last flag get true. With no flags each
// point is passed as true; {true, false, false, true} over four points marks the middle two as off
// the curve.
GR_BezierPath2d pathOf(std::initializer_list<GR_Point2d> points, std::initializer_list<bool> on = {})
{
    GR_BezierPath2d p;
    auto flag = on.begin();
    for (const GR_Point2d& q : points) {
        p.Append(q, flag == on.end() ? true : *flag);
        if (flag != on.end())
            ++flag;
    }
    return p;
}

// A fill of 0 means no colour is set on the path. Line types from 2 up carry colour id 7 and lower
// ones 0, so the squares' edges (type 2) are coloured 7 while the sample curve (type 0, fill 0)
// has neither.
GR_StrokeData line(const GR_BezierPath2d& path, int lineType, int fill)
{
    GR_StrokeData d;
    d.GetPath() = path;
    if (fill)
        d.SetColor(GR_Color::CreateWith(CM_ColorId_t(fill)), 0);
    d.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), CM_ColorId_t(lineType >= 2 ? 7 : 0), 1.0f, true));
    return d;
}

// The fifth point repeats the first, so four separate two-point strokes close the outline, all
// running the same way round. The caller must have a batch open on the access object.
void square(GR_DrawingAccess& a, GR_Layer* layer, double x, double y, double s, int fill)
{
    const GR_Point2d p[5] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
    for (int i = 0; i < 4; ++i)
        a.Insert(line(pathOf({p[i], p[i + 1]}), 2, fill), layer);
}

// Counts outlines only; the layout's work is what is exercised.
class CountingSink : public GR_GlyphContourSink {
public:
    // May be called many times; the counts add up over all calls made on one sink.
    void InsertGlyph(const std::vector<GR_BezierPath2d>& contours, long long, const GR_Matrix2x3&) override
    {
        glyphs += 1;
        paths += long(contours.size());
    }
    long glyphs = 0, paths = 0;
};

} // namespace

void FillSampleText(GR_TextLayer& text)
{
    // The list may be missing or empty, and index 0 exists only when it holds a font; otherwise
    // the text keeps the font it started with.
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    if (fonts && !fonts->empty())
        text.setFont(0);
    text.setSize(36);
    text.insertString(UT_String("Fuzz "));
    text.setBold(true);
    text.insertString(UT_String("bold"));
    text.setBold(false);
    text.setItalic(true);
    text.setKerning(true);
    text.setKerning(-3);
    // The carriage return begins the second paragraph, so the later paragraph and alignment
    // settings have more than one to work on.
    text.insertString(UT_String(" AV\rsecond"));
    text.setSuperscript(true);
    text.insertString(UT_String("2"));
    text.setFillColor(12);
    text.setFixedWidth(true);
    text.setTextWidth(400.0);
    text.setIndent(20);
    text.setLineSpacing(5);
    text.setAlignment(GR_TextLayer::CENTER);
}

// The caller owns the returned drawing.
GR_VectorDrawingObj* SampleDrawing()
{
    auto* d = new GR_VectorDrawingObj;
    GR_DrawingAccess a(nullptr);
    a.SetCurrentDrawing(d);
    GR_Layer* lines = a.CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 0})->GetLayer();
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    // The squares span 0 to 100 and 50 to 150 on both axes, so their edges cross at (100, 50) and
    // (50, 100). Both go into one batch, together with a curve, which gives the closing
    // EndOperations crossing strokes to resolve.
    square(a, lines, 0, 0, 100, 3);
    square(a, lines, 50, 50, 100, 4);
    a.Insert(line(pathOf({{-20, 30}, {40, 200}, {120, -40}, {200, 60}}, {true, false, false, true}), 0, 0), lines);
    a.EndOperations(true);
    GR_Layer* paint = a.CreateLayerAbove(GR_Layer::General, d->GetTopLayerNode());
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    square(a, paint, 10, 10, 20, 5);
    a.EndOperations(true);
    a.CreateGroupNodeAt(UT_NodePosition{0, 2});
    GR_TextNode* textNode = a.CreateTextNodeAt(UT_NodePosition{0, 0});
    if (textNode && textNode->GetTextLayer())
        FillSampleText(*textNode->GetTextLayer());
    d->SetPivot(12, 34);
    return d;
}

// The order matters: the layout is queried on the text as it came, then the selection, insertion
// and formatting calls change it, and what is stored at the end is the changed text.
void UseText(GR_TextLayer& text)
{
    std::vector<GR_Point2d> points;
    text.compCharPos(&points);
    GR_Point2d ends[2];
    text.compCursor(ends);
    float width = 0;
    text.getMaxLineWidth(width);
    GR_Point2d corners[4];
    text.getTransfoBox(corners);
    text.getPlainBox();
    CountingSink sink;
    text.buildOutlines(&sink);
    text.setCursorUnderMouse(GR_Point2d(10, -10), false);
    text.selectAll();
    std::vector<GR_Box2d> boxes;
    text.buildSelectionOutlines(&sink, &boxes);
    text.getSelectedText();
    text.goToLastChar();
    text.insertCharacter('x');
    text.goToFirstChar();
    text.selectToLastChar();
    text.setBold(true);
    text.cleanUp();
    // The positions are computed again because the inserted character, the bold setting and
    // cleanUp came after the first computation.
    text.compCharPos(&points);
    std::unique_ptr<GR_VectorDrawingObj> outlines(text.createDrawing(nullptr));

    const std::string bytes = Encode([&](CPersistentStore& s) { text.Store(s); });
    DB_MemFile in;
    in.Write(bytes.data(), bytes.size());
    in.Reset();
    CPersistentStore r(&in, true);
    GR_TextLayer back;
    back.Load(r);
}

void UseDrawing(GR_VectorDrawingObj& drawing)
{
    long strokes = 0;
    for (int i = 0; i < drawing.GetLayerCount(); ++i)
        if (GR_Layer* layer = drawing.GetLayerAt(unsigned(i)))
            strokes += long(layer->GetStrokes().size());
    for (int i = 0; i < drawing.GetTextLayerCount(); ++i)
        if (GR_TextLayer* text = drawing.GetTextLayerAt(unsigned(i)))
            UseText(*text);
    // The box is read after the texts were edited. An empty box has no usable corners, so the
    // fallback (0, 0) to (100, 100) still gives the edit below a line of real length.
    const GR_Box2d box = drawing.GetBox();
    GR_Point2d lo(0, 0), hi(100, 100);
    if (!box.IsEmpty()) {
        lo = box.GetMin();
        hi = box.GetMax();
        drawing.FindContainingContour(GR_Point2d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2));
    }
    drawing.IsColorCoherent();

    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    // A drawing without layers gets one here, so that even an empty drawing goes through the edit.
    GR_Layer* target = drawing.GetTopLayer();
    if (!target)
        target = access.CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 0})->GetLayer();
    if (target) {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(line(pathOf({lo, hi}), 2, 9), target);
        access.EndOperations(true);
    }

    // Storing comes after the edit, so the bytes include the new line and whatever the batch did
    // to the strokes it met.
    const std::string bytes = Encode([&](CPersistentStore& s) { drawing.Store(s); });
    DB_MemFile in;
    in.Write(bytes.data(), bytes.size());
    in.Reset();
    CPersistentStore r(&in, true);
    GR_VectorDrawingObj back;
    back.Load(r);
    (void)strokes;
}

} // namespace vzfuzz
