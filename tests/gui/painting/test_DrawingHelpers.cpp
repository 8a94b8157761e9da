// Centred text with its cut-off and pen-style previews, painted into images
// and compared with references drawn directly at the expected positions.
#include "gui/GuiTestSupport.h"
#include "core/platform/PL_DeviceContext.h"
#include "gui/painting/GUT_DrawText.h"
#include "gui/painting/GUT_PenStyleRender.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "vector/graphics/CPenStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kText = QStringLiteral("Background level");

// The drawn and the expected image both come from here with the same format, background, pen and
// default font, so a difference between them can only come from the draw function.
QImage Paint(const QSize& size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    draw(painter);
    return image;
}

// Measures on a throwaway image with the same kind of painter that the tests draw with, so no
// pixel width depends on the fonts of the machine. The rectangle of 2000 pixels leaves the text
// ample room.
int TextWidth()
{
    int width = 0;
    Paint(QSize(4, 4), [&](QPainter& p) { width = p.boundingRect(QRect(0, 0, 2000, 30), Qt::AlignCenter, kText).width(); });
    return width;
}

TEST(DrawingHelpers, TextExactlyAsWideIsCentredWithoutEllipsis)
{
    const int w = TextWidth();
    ASSERT_GT(w, 20);
    // A rectangle exactly as wide as the text is the limit case: equal widths still count as
    // fitting.
    const QRect rect(5, 3, w, 24);
    // The rectangle covers columns 5 to w + 4 of an image w + 10 wide. The last check therefore
    // looks at columns w + 6 to w + 9, a strip that any overflow to the right would enter.
    const QSize size(w + 10, 30);
    const QImage drawn = Paint(size, [&](QPainter& p) { GUT_DrawText::DrawCenteredTextWithElipsis(p, rect, kText); });
    const QImage expected = Paint(size, [&](QPainter& p) { p.drawText(rect, Qt::AlignCenter, kText); });
    EXPECT_EQ(ImageDifference(drawn, expected), "");
    // Nothing beyond the rectangle, where "..." would end.
    EXPECT_TRUE(AllPixels(drawn, QRect(rect.right() + 2, 0, size.width() - rect.right() - 2, size.height()), Qt::white));
}

TEST(DrawingHelpers, TextOnePixelWiderIsCutBeforeEllipsis)
{
    const int w = TextWidth();
    // One pixel less than the text needs is the smallest shortage, so this is the other side of
    // the limit.
    const QRect rect(5, 3, w - 1, 24);
    const QSize size(w + 10, 30);
    const QImage drawn = Paint(size, [&](QPainter& p) { GUT_DrawText::DrawCenteredTextWithElipsis(p, rect, kText); });
    // The dots sit at the right edge, and the text is left-aligned and clipped in what remains.
    // With a text of 100 pixels and dots of 12, the rectangle is 99 wide and the text gets 87.
    const QImage expected = Paint(size, [&](QPainter& p) {
        const int ew = p.fontMetrics().horizontalAdvance("...");
        p.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, "...");
        p.drawText(QRect(rect.left(), rect.top(), rect.width() - ew, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   kText);
    });
    EXPECT_EQ(ImageDifference(drawn, expected), "");
    // Guards the comparison above: it would prove little if the shortened text looked the same as
    // the text simply drawn from the left.
    const QImage uncut = Paint(size, [&](QPainter& p) { p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, kText); });
    EXPECT_NE(ImageDifference(drawn, uncut), "");
}

TEST(DrawingHelpers, EmptyTextDrawsNothing)
{
    // Both overloads are tried on one image; an empty text must not even produce the dots.
    const QImage drawn = Paint(QSize(20, 20), [](QPainter& p) {
        GUT_DrawText::DrawCenteredTextWithElipsis(p, QRect(0, 0, 20, 20), QString());
        GUT_DrawText::DrawCenteredTextWithElipsis(*QApplication::style(), p, QRect(0, 0, 20, 20), QPalette(), true,
                                                  QString());
    });
    EXPECT_TRUE(AllPixels(drawn, drawn.rect(), Qt::white));
}

TEST(DrawingHelpers, StyleVariantFitsAndCutsLikeThePainter)
{
    const QStyle& style = *QApplication::style();
    QPalette palette;
    // A disabled colour clearly different from black, so that the search for coloured pixels at
    // the end can tell the two passes apart.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 40, 40));
    const int w = TextWidth();
    const QSize size(w + 12, 30);
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        // No colour role: the painter's pen colours the text; a disabled item paints in the disabled colour.
        const QColor colour = enabled ? QColor(Qt::black) : palette.color(QPalette::Disabled, QPalette::Text);
        // Sets the pen before both the tested and the reference drawing, because without a colour
        // role the style takes the text colour from the painter.
        auto paint = [&](const std::function<void(QPainter&)>& draw) {
            return Paint(size, [&](QPainter& p) {
                p.setPen(colour);
                draw(p);
            });
        };
        // The style measures a disabled text a pixel wider (its etched shadow).
        // The narrowest rectangle whose measured text is not wider than it.
        int fitWidth = w;
        // Widens the rectangle until the style's own measurement fits. If w is 100 and the
        // disabled text measures 101, then 100 fails and 101 is taken; an enabled text that
        // measures 100 stays at 100.
        Paint(QSize(4, 4), [&](QPainter& p) {
            while (style.itemTextRect(p.fontMetrics(), QRect(5, 3, fitWidth, 24), Qt::AlignCenter, enabled, kText)
                       .width() > fitWidth)
                ++fitWidth;
        });
        // Limits the widening. At w + 2 the rectangle, starting at column 5, still leaves five
        // columns of the w + 12 wide image free.
        ASSERT_LE(fitWidth, w + 2);
        const QRect fits(5, 3, fitWidth, 24);
        EXPECT_EQ(ImageDifference(paint([&](QPainter& p) {
                                      GUT_DrawText::DrawCenteredTextWithElipsis(style, p, fits, palette, enabled, kText);
                                  }),
                                  paint([&](QPainter& p) {
                                      style.drawItemText(&p, fits, Qt::AlignCenter, palette, enabled, kText);
                                  })),
                  "");
        // One pixel below the narrowest fitting width, so the text must be cut.
        const QRect narrow(5, 3, fitWidth - 1, 24);
        const QImage cut = paint(
            [&](QPainter& p) { GUT_DrawText::DrawCenteredTextWithElipsis(style, p, narrow, palette, enabled, kText); });
        const QImage expected = paint([&](QPainter& p) {
            const int ew = p.fontMetrics().horizontalAdvance("...");
            // The dots go through the style as well, so that in the disabled pass they get the
            // same look as the text.
            style.drawItemText(&p, narrow, Qt::AlignRight | Qt::AlignVCenter, palette, enabled, "...");
            style.drawItemText(&p, QRect(narrow.left(), narrow.top(), narrow.width() - ew, narrow.height()),
                               Qt::AlignLeft | Qt::AlignVCenter, palette, enabled, kText);
        });
        EXPECT_EQ(ImageDifference(cut, expected), "");
        // The text is really in the colour asked for.
        bool found = false;
        // The comparison above would also hold if both images had the same wrong colour. One pixel
        // that matches exactly is enough, and both loops stop at the first.
        for (int y = 0; y < cut.height() && !found; ++y)
            for (int x = 0; x < cut.width() && !found; ++x)
                found = QColor(cut.pixel(x, y)).rgb() == colour.rgb();
        EXPECT_TRUE(found);
    }
}

TEST(DrawingHelpers, PenPreviewRatiosTable)
{
    // In the rows with a maximum of 100 or more, the start equals 1 - minimum / maximum: 50 of 400
    // gives 0.875 and 20 of 100 gives 0.8. Their max ratio is 0. The row without pressure has the
    // same ratio at both ends.
    struct Row {
        unsigned minimum, maximum;
        bool pressure;
        float start, max;
    };
    const Row rows[] = {
        {3, 12, true, 1.0f, 0.88f},  {50, 400, true, 0.875f, 0.0f}, {5, 5, true, 1.0f, 0.9f},
        {30, 60, false, 0.4f, 0.4f}, {20, 100, true, 0.8f, 0.0f},   {0, 200, true, 1.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.minimum) + "-" + std::to_string(row.maximum));
        CPenStyle pen(row.minimum, row.maximum, 0, 0, UT_String("pen"));
        pen.SetPressure(row.pressure);
        // Values below zero occur in no row, so an output that was never written makes the check
        // fail.
        float start = -1, max = -1;
        GUT_PenStyleRender::PreviewRatios(pen, start, max);
        EXPECT_NEAR(start, row.start, 1e-6);
        EXPECT_NEAR(max, row.max, 1e-6);
    }
}

// Draws through GUT_PenStyleRender, starting with antialiasing on or off as asked, and checks that
// the painter gets its own setting back.
QImage PenPreview(const CPenStyle& pen, bool antialiasBefore)
{
    return Paint(QSize(64, 64), [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, antialiasBefore);
        PL_DeviceContext dc(&p);
        UT_Rect rect(0, 0, 64, 64);
        // Both colours must stay the same as in ShapePreview, or the two images could not match.
        GUT_PenStyleRender(&pen).DrawInEditor(dc, rect, 0x969696, 0x000000);
        EXPECT_EQ(p.testRenderHint(QPainter::Antialiasing), antialiasBefore) << "antialiasing restored";
    });
}

// The reference goes straight to the shape builder with ratios given by the test, and so bypasses
// the calculation in GUT_PenStyleRender. The shape must exist, since the pointer is used
// unchecked; callers make sure of that.
QImage ShapePreview(int shape, float start, float max)
{
    return Paint(QSize(64, 64), [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        PL_DeviceContext dc(&p);
        UT_Rect rect(0, 0, 64, 64);
        GR_ShapeBuilderList::Instance().GetShape(shape)->drawPreview(dc, rect, 0x969696, 0x000000, start, max);
    });
}

TEST(DrawingHelpers, PenPreviewDrawsItsTipAntialiased)
{
    for (int shape : {0, 1, 2, 3}) {
        // Numbers with no shape in the list are skipped, so the loop does not depend on all four
        // being there.
        if (!GR_ShapeBuilderList::Instance().GetShape(shape))
            continue;
        SCOPED_TRACE(shape);
        CPenStyle pen(3, 12, 0, shape, UT_String("pen"));
        pen.SetPressure(true);
        // Both starting settings must give the same antialiased image, which shows that the
        // preview turns antialiasing on itself.
        for (bool before : {false, true}) {
            const QImage drawn = PenPreview(pen, before);
            // The ratios 1.0 and 0.88 are those the table above expects for a pen from 3 to 12
            // with pressure.
            EXPECT_EQ(ImageDifference(drawn, ShapePreview(shape, 1.0f, 0.88f)), "");
            // Two blank images would compare equal, so for shape 0 the test also makes sure that
            // something was drawn.
            if (shape == 0)
                EXPECT_FALSE(AllPixels(drawn, drawn.rect(), Qt::white));
        }
        CPenStyle wide(50, 400, 0, shape, UT_String("wide"));
        wide.SetPressure(true);
        EXPECT_EQ(ImageDifference(PenPreview(wide, false), ShapePreview(shape, 0.875f, 0.0f)), "");
    }
    // The two pens do not preview alike.
    CPenStyle thin(3, 12, 0, 0, UT_String("thin"));
    thin.SetPressure(true);
    CPenStyle wide(50, 400, 0, 0, UT_String("wide"));
    wide.SetPressure(true);
    // The comparisons with ShapePreview would also hold if a shape ignored its ratios. This
    // difference rules that out for shape 0.
    EXPECT_NE(ImageDifference(PenPreview(thin, false), PenPreview(wide, false)), "");
}

}  // namespace
