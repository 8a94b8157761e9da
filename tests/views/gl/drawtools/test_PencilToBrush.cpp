// Pencil lines become brush shapes: one new brush layer per colour directly
// above the lines' layer, the lines kept as invisible edges, the shapes
// selected and matching cairo's stroke of the lines; one undo step; thin
// lines are left alone; very wide art is traced reduced; the export variant
// converts every line without undo.
#include "ConvertSupport.h"

#include "drawtools/convert/DT_PencilToBrush.h"
#include "drawtools/convert/DT_TracePass.h"

#include "canvas/VS_VectorizationCanvas.h"

#include <cairo.h>

#include <gtest/gtest.h>

namespace {

// Set before main runs, because Qt expects it before the application object is constructed.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

constexpr float kWidth = 12.0f;

// Two thick lines and a hairline in one pencil layer. Red has both a thick line and the hairline,
// so grouping by colour gives two groups where grouping by stroke would give three.
struct TwoColourLines {
    explicit TwoColourLines(cvt::ConvertEditor& e)
    {
        // The colours come first because the lines store their ids.
        red = e.AddColour("red", CM_Rgba(200, 20, 20, 255));
        blue = e.AddColour("blue", CM_Rgba(20, 20, 200, 255));
        layer = e.AddLayer(GR_Layer::Pencil,
                           {cvt::PencilLine({{40, 40}, {160, 60}, {260, 40}}, GR_LineStyle::ThickLine, kWidth, red),
                            cvt::PencilLine({{40, 140}, {150, 120}, {260, 170}}, GR_LineStyle::ThickLine, kWidth, blue),
                            cvt::PencilLine({{60, 200}, {240, 210}}, GR_LineStyle::Hairline, 1.0f, red)});
    }
    CM_ColorId_t red, blue;
    GR_Layer* layer = nullptr;
};

// Cairo's stroke of straight-piece lines with round caps and joins, on a
// grid of the given step from (x0, y0).
QImage CairoLines(const std::vector<std::vector<GR_Point2d>>& lines, double width, double x0, double y0, int w,
                  int h, double step)
{
    // An opaque black background with white lines drawn on it, so after the conversion to grey a
    // pixel's value tells how far the lines cover it.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Cairo draws straight into the image's own memory. The image has to outlive the surface, and
    // the row length must be the one Qt uses, or the rows would be skewed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                   image.height(), int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    // Cairo applies the call made last to the points first, so a point p lands on pixel (p - x0) /
    // step. With x0 = -10 and step 2, x = 30 goes to pixel 20. The line width is scaled too and
    // stays in drawing units.
    cairo_scale(cr, 1.0 / step, 1.0 / step);
    cairo_translate(cr, -x0, -y0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto& line : lines) {
        // Reads the first point unasked, so a line must not be empty.
        cairo_move_to(cr, line.front().x, line.front().y);
        for (size_t i = 1; i < line.size(); ++i)
            cairo_line_to(cr, line[i].x, line[i].y);
        cairo_stroke(cr);
    }
    // Both are released before the image is read, so that cairo has finished with the memory.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return image.convertToFormat(QImage::Format_Grayscale8);
}

TEST(PencilToBrush, LinesOfTwoColoursBecomeTwoBrushLayersAboveTheirLayerSelectedAndUndoneExactly)
{
    cvt::ConvertEditor e;
    TwoColourLines lines(e);
    ASSERT_NE(lines.layer, nullptr);
    // A layer above the pencil layer, so "directly above" is tested.
    GR_Layer* top = e.AddLayer(GR_Layer::General, {cvt::PencilLine({{0, 300}, {50, 300}}, GR_LineStyle::ThinLine,
                                                                   1.0f, lines.red)});
    e.SelectStrokes(*lines.layer);
    // Asked while the lines are selected and before anything is converted, as the command's
    // enabling would be.
    ASSERT_TRUE(DT_PencilToBrush::WouldPerformWork(e.Context()));
    const auto before = StoredDrawingRecord(*e.drawing);
    const size_t steps = e.t.Undo().GetUndoCount();

    DT_PencilToBrush::ConvertPencilToBrush(e.Context(), e.t.pen);

    ASSERT_EQ(e.t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(e.t.Undo().GetUndoLabel(), UT_String("Convert Pencil Lines to Brush"));
    // The pencil layer, one brush layer for each of the two colours, and the layer on top. A third
    // brush layer would mean that the hairline had not joined the other red line.
    ASSERT_EQ(e.drawing->GetLayerCount(), 4);
    const int at = e.LayerIndex(lines.layer);
    ASSERT_EQ(at, 0);
    // The top layer moves from index 1 to 3, since both brush layers go in between and not at the
    // end of the drawing.
    EXPECT_EQ(e.LayerIndex(top), 3);
    std::set<long long> colours;
    // Which colour comes first is left open: each layer's colour goes into a set, and only the
    // pair is compared.
    for (int i = 1; i <= 2; ++i) {
        GR_Layer* brush = e.drawing->GetLayerAt(unsigned(i));
        ASSERT_EQ(brush->GetType(), GR_Layer::Brush);
        ASSERT_GT(brush->GetStrokeCount(), 0u);
        std::set<long long> here;
        for (const GR_VectorStroke* s : brush->GetStrokes()) {
            EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
            // A brush shape is an outline with its fill on one side or the other, and a side
            // without fill has no colour object, hence the null test.
            for (int side = 0; side < 2; ++side)
                if (s->GetColor(side))
                    here.insert(s->GetColor(side)->GetColorID().Value());
        }
        ASSERT_EQ(here.size(), 1u) << "one colour per brush layer";
        colours.insert(*here.begin());
        EXPECT_NE(e.Zone().FindLayer(*brush), e.Zone().GetLayers().end()) << "new shapes are selected";
    }
    EXPECT_EQ(colours, (std::set<long long>{lines.red.Value(), lines.blue.Value()}));
    // The lines stay where they were, as invisible edges.
    ASSERT_EQ(lines.layer->GetStrokeCount(), 3u);
    // The hairline is included, so all three lines must have lost their visible style without
    // being removed.
    for (const GR_VectorStroke* s : lines.layer->GetStrokes())
        EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);

    const auto after = StoredDrawingRecord(*e.drawing);
    ASSERT_TRUE(e.t.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == before);
    ASSERT_TRUE(e.t.Undo().Redo());
    EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == after);
}

TEST(PencilToBrush, TheShapesMatchCairoStrokingTheLinesAtTheirThickness)
{
    cvt::ConvertEditor e;
    const CM_ColorId_t red = e.AddColour("red", CM_Rgba(200, 20, 20, 255));
    // The same points are given again to the pencil lines below. A change here must be made there
    // too, or the two masks would show different lines.
    const std::vector<std::vector<GR_Point2d>> paths = {{{40, 50}, {120, 90}, {220, 60}},
                                                        {{60, 150}, {200, 170}}};
    GR_Layer* layer = e.AddLayer(GR_Layer::Pencil,
                                 {cvt::PencilLine({{40, 50}, {120, 90}, {220, 60}}, GR_LineStyle::ThickLine, 16, red),
                                  cvt::PencilLine({{60, 150}, {200, 170}}, GR_LineStyle::ThickLine, 16, red)});
    e.SelectStrokes(*layer);
    DT_PencilToBrush::ConvertPencilToBrush(e.Context(), e.t.pen);
    ASSERT_EQ(e.drawing->GetLayerCount(), 2);
    GR_Layer* brush = e.drawing->GetLayerAt(1u);
    const double step = 1.0;
    // Origin, size and step are the same as for the cairo picture, so pixel (x, y) means the same
    // place in both masks.
    const QImage shapes = cvt::FillMask(brush, red.Value(), 0, 0, 260, 200, step);
    const QImage reference = CairoLines(paths, 16.0, 0, 0, 260, 200, step);
    const double iou = cvt::MaskIoU(shapes, reference);
    EXPECT_GT(iou, 0.85) << "intersection over union " << iou;
}

TEST(PencilToBrush, ThinLinesAreNotConvertedAndTheCommandIsDisabledForThem)
{
    cvt::ConvertEditor e;
    const CM_ColorId_t red = e.AddColour("red", CM_Rgba(200, 20, 20, 255));
    GR_Layer* layer = e.AddLayer(GR_Layer::Pencil,
                                 {cvt::PencilLine({{40, 50}, {220, 60}}, GR_LineStyle::ThinLine, 1.0f, red)});
    EXPECT_FALSE(DT_PencilToBrush::WouldPerformWork(e.Context())) << "nothing selected";
    e.SelectStrokes(*layer);
    // Shows that the selection does hold a line, so the refusal that follows comes from the line
    // being thin and not from an empty selection.
    ASSERT_TRUE(e.Zone().HasLineStyle());
    EXPECT_FALSE(DT_PencilToBrush::WouldPerformWork(e.Context()));
    const auto before = StoredDrawingRecord(*e.drawing);
    const size_t steps = e.t.Undo().GetUndoCount();
    // Called although the command would be disabled: it has to find nothing to do and must not
    // leave an empty undo step.
    DT_PencilToBrush::ConvertPencilToBrush(e.Context(), e.t.pen);
    EXPECT_EQ(e.t.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(StoredDrawingRecord(*e.drawing) == before);
}

TEST(PencilToBrush, ALineWiderThanTheCanvasIsTracedReduced)
{
    cvt::ConvertEditor e;
    const CM_ColorId_t red = e.AddColour("red", CM_Rgba(200, 20, 20, 255));
    GR_Layer* layer = e.AddLayer(GR_Layer::Pencil,
                                 {cvt::PencilLine({{-1500, 0}, {1500, 40}}, GR_LineStyle::ThickLine, 30, red)});
    // The art with its margins is over 2048 units wide: half size in the canvas.
    GR_Box2d box = layer->GetStrokes().front()->GetPath().GetBox();
    // The line is 3000 units long, so with the margin it is wider than 2048 but still below 4096,
    // and halving it once is enough.
    box.Enlarge(90.0);
    // This canvas and pass only show which scale such a box gets. The conversion further down is
    // not handed either of them.
    VS_VectorizationCanvas canvas(2048, 2048);
    DT_TracePass pass(*e.Context().GetGrOps(), canvas, box);
    EXPECT_FLOAT_EQ(pass.GetScale(), 0.5f);
    EXPECT_LE(pass.GetBitmapRect().Width(), 2048);

    e.SelectStrokes(*layer);
    DT_PencilToBrush::ConvertPencilToBrush(e.Context(), e.t.pen);
    ASSERT_EQ(e.drawing->GetLayerCount(), 2);
    GR_Layer* brush = e.drawing->GetLayerAt(1u);
    ASSERT_EQ(brush->GetType(), GR_Layer::Brush);
    GR_Box2d shape;
    for (const GR_VectorStroke* s : brush->GetStrokes())
        shape.Add(s->GetPath().GetBox());
    // The whole line, at a two-unit pixel and the pen's fitting: within a
    // few pixels of its ends.
    EXPECT_NEAR(shape.GetMin().x, -1515.0, 10.0);
    // The line ends at 1500 and its round cap adds half the thickness of 30, giving 1515. The
    // margin of 10 units is five of the two-unit pixels.
    EXPECT_NEAR(shape.GetMax().x, 1515.0, 10.0);
    // At x = 0 the centre of the line is at y = 20 and its fill spans about 5 to 35, so 20 is
    // inside and 60 is well outside. At x = -1400 the centre is at about 1.3.
    EXPECT_EQ(cvt::FillAt(brush, 0, 20), red.Value());
    EXPECT_EQ(cvt::FillAt(brush, -1400, 1), red.Value());
    EXPECT_EQ(cvt::FillAt(brush, 0, 60), 0);
}

TEST(PencilToBrush, TheExportVariantConvertsEveryPencilLineWithoutUndo)
{
    cvt::ConvertEditor e;
    TwoColourLines lines(e);
    GR_Layer* second = e.AddLayer(GR_Layer::Pencil, {cvt::PencilLine({{300, 40}, {400, 80}},
                                                                     GR_LineStyle::ThickLine, 8, lines.blue)});
    const size_t steps = e.t.Undo().GetUndoCount();
    // Nothing is selected, so the export cannot be taking its lines from the selection, and it
    // must leave the selection empty as well.
    ASSERT_TRUE(e.Zone().IsEmpty());
    DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(e.drawing, e.Context().GetGrOps(), &e.Access());
    EXPECT_EQ(e.t.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(e.Zone().IsEmpty());
    // Two colours over the first layer, one over the second.
    ASSERT_EQ(e.drawing->GetLayerCount(), 5);
    EXPECT_EQ(e.LayerIndex(lines.layer), 0);
    EXPECT_EQ(e.drawing->GetLayerAt(1u)->GetType(), GR_Layer::Brush);
    EXPECT_EQ(e.drawing->GetLayerAt(2u)->GetType(), GR_Layer::Brush);
    // The two brush layers put over the first pencil layer push the second from index 1 to 3, and
    // its own brush layer follows at 4. Each result stays next to its source, which keeps the
    // stacking order.
    EXPECT_EQ(e.LayerIndex(second), 3);
    EXPECT_EQ(e.drawing->GetLayerAt(4u)->GetType(), GR_Layer::Brush);
    for (int i = 0; i < e.drawing->GetLayerCount(); ++i)
        for (const GR_VectorStroke* s : e.drawing->GetLayerAt(unsigned(i))->GetStrokes())
            EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
    // The middle of the line from (300, 40) to (400, 80), so the top layer holds the shape of that
    // line.
    EXPECT_EQ(cvt::FillAt(e.drawing->GetLayerAt(4u), 350, 60), lines.blue.Value());
}

} // namespace
