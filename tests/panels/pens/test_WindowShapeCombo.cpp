// The tip-shape box: its popup grid of ten samples in two rows of five,
// picking a shape by a click, line-style mode, and its sample and a pen-list
// row against the brush preview drawn by the renderer's own shape code.
#include "panels/pens/PenPanelTestSupport.h"

#include "core/platform/PL_DeviceContext.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "support/ImagePSNR.h"

#include <QPainter>
#include <QSignalSpy>

namespace {

// The pen's preview as the brush shape draws it, in rect of an image of
// size filled with background; the painter antialiased as the pen samples are.
QImage Reference(const QSize& size, QColor background, const CPenStyle& pen, const QRect& rect,
                 unsigned long first, unsigned long second)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PL_DeviceContext dc(&painter);
    UT_Rect r(rect.left(), rect.top(), rect.right(), rect.bottom());
    float minInset = 0, maxInset = 0;
    GR_BrushShape::PreviewInsets(pen.GetMinSize(), pen.GetMaxSize(), pen.GetPressure(), minInset, maxInset);
    GR_ShapeBuilderList::Instance().GetShape(pen.GetShape())->drawPreview(dc, r, first, second, minInset, maxInset);
    return image;
}

QImage Crop(const QImage& image, const QRect& r) { return image.copy(r).convertToFormat(QImage::Format_RGB32); }

TEST_F(PenEditorTest, WindowThePopupShowsTenSamplesInTwoRowsOfFiveAndAClickPicksAShape)
{
    QWidget window;
    auto* box = new GTL_ShapeComboBox(&window, "shapeComboBox");
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy picked(box, &QComboBox::currentIndexChanged);
    PenShapeListWidget* grid = box->ShapeList();
    ASSERT_EQ(grid->count(), 10);
    EXPECT_EQ(box->size(), QSize(50, 50));
    EXPECT_EQ(GTL_ShapeComboBox::GridSize(10), QSize(135, 60));
    EXPECT_EQ(GTL_ShapeComboBox::GridSize(11), QSize(135, 60)) << "whole pairs only";
    QTest::mouseClick(box, Qt::LeftButton);
    VZ_WAIT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->size(), QSize(135, 60));
    ASSERT_NE(grid->parentWidget(), nullptr);
    EXPECT_EQ(grid->parentWidget()->size(), QSize(135, 60)) << "the popup's frame is the grid's size";
    std::vector<QRect> cells;
    for (int i = 0; i < 10; ++i) {
        auto* sample = qobject_cast<GTL_BrushShapePreview*>(grid->itemWidget(grid->item(i)));
        ASSERT_NE(sample, nullptr) << i;
        EXPECT_EQ(sample->Shape(), i);
        EXPECT_EQ(sample->size(), QSize(25, 25));
        cells.push_back(grid->visualItemRect(grid->item(i)));
        EXPECT_TRUE(sample->isVisible()) << i;
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].top(), cells[i < 5 ? 0 : 5].top()) << "row " << i / 5;
        if (i % 5) {
            EXPECT_EQ(cells[i].left(), cells[i - 1].right() + 1);
        }
    }
    EXPECT_GT(cells[5].top(), cells[0].top());
    EXPECT_EQ(cells[5].left(), cells[0].left());
    // The third sample of the first row (after a double-click interval: a
    // release that quick would be taken for the end of the opening click).
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QWidget* third = grid->itemWidget(grid->item(2));
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(12, 12));
    VZ_WAIT_TRUE(!grid->isVisible());
    EXPECT_EQ(box->currentIndex(), 2);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.front().front().toInt(), 2);
}

TEST_F(PenEditorTest, WindowTheBoxAndAListRowMatchTheBrushPreviewOfTheirPen)
{
    Open({{3, 12, 2, 0, "Pen 1"}, {10, 60, 2, 3, "Pen 2"}});
    auto* box = Child<GTL_ShapeComboBox>("shapeComboBox");
    ClickRow(1);
    ASSERT_EQ(Current().GetShape(), 3);
    box->repaint();
    QImage shot = box->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(50, 50));
    const QRect sample(QPoint(3, 3), QPoint(47, 47));
    const QRect compared(QPoint(2, 2), QPoint(38, 38));  // clear of the drop-down mark
    const QColor base = shot.pixelColor(2, 2);
    const double tolerance = 35.0;  // dB
    const QImage own = Reference(shot.size(), base, Current(), sample, 0x969696, 0);
    EXPECT_GE(PSNR(Crop(shot, compared), Crop(own, compared)), tolerance);
    CPenStyle otherShape = Current();
    otherShape.SetShape(6);
    EXPECT_LT(PSNR(Crop(shot, compared), Crop(Reference(shot.size(), base, otherShape, sample, 0x969696, 0), compared)),
              tolerance)
        << "the comparison tells shapes apart";

    // Line-style mode: the pen without taper, the default tip.
    NotifyPressureOrListMode(false);
    ASSERT_FALSE(box->isEnabled());
    box->repaint();
    shot = box->grab().toImage();
    CPenStyle line = Current();
    line.SetMinSize(0);
    line.SetShape(0);
    const QColor disabledBase = shot.pixelColor(2, 2);
    EXPECT_GE(PSNR(Crop(shot, compared), Crop(Reference(shot.size(), disabledBase, line, sample, 0x969696, 0), compared)),
              tolerance);
    EXPECT_LT(PSNR(Crop(shot, compared),
                   Crop(Reference(shot.size(), disabledBase, Current(), sample, 0x969696, 0), compared)),
              tolerance)
        << "not the pen as it is";
    NotifyPressureOrListMode(true);

    // Row 0 of the list (not selected): its sample in the two greys of 0xAAAAAA.
    CPenSizeListBox* rows = ListBox();
    rows->viewport()->repaint();
    const QImage listShot = rows->viewport()->grab().toImage();
    const QRect row = rows->visualRect(rows->model()->index(0, 0));
    const PenRowLayout layout(QRect(QPoint(0, 0), QPoint(row.width() - 1, row.height() - 2)));
    const QRect area = layout.sample.translated(row.topLeft()).intersected(
        QRect(row.topLeft(), QPoint(row.right(), row.top() + layout.row.bottom())));
    unsigned long first = 0, second = 0;
    PenListItemDelegate::SampleColours(first, second);
    EXPECT_NE(first, second);
    const QColor rowBase = listShot.pixelColor(row.left() + layout.minimum.left() - 2, row.top() + 2);
    const QImage rowReference =
        Reference(listShot.size(), rowBase, Pen(0), layout.sample.translated(row.topLeft()), first, second);
    EXPECT_GE(PSNR(Crop(listShot, area), Crop(rowReference, area)), tolerance);
    CPenStyle wider = Pen(0);
    wider.SetMaxSize(90);
    EXPECT_LT(PSNR(Crop(listShot, area),
                   Crop(Reference(listShot.size(), rowBase, wider, layout.sample.translated(row.topLeft()), first,
                                  second),
                        area)),
              tolerance);
    // The separators are grey (128, 128, 128).
    EXPECT_EQ(listShot.pixelColor(row.left() + layout.x0, row.top() + 5), QColor(128, 128, 128));

    // The brush and eraser marks: row 0's pen is the eraser pen (the editor
    // copies the first pen there), row 1's the brush pen (the current one).
    const GR_PenStyleManager& manager = GR_GlobalPenStyleManager();
    ASSERT_TRUE(manager.isEraserPenStyle(Pen(0)));
    ASSERT_FALSE(manager.isBrushPenStyle(Pen(0)));
    ASSERT_TRUE(manager.isBrushPenStyle(Pen(1)));
    ASSERT_FALSE(manager.isEraserPenStyle(Pen(1)));
    auto marked = [&](int r, const QRect& mark) {
        // Inside the current row's frame.
        const QRect at = mark.adjusted(0, 1, 0, -1).translated(rows->visualRect(rows->model()->index(r, 0)).topLeft());
        const QPoint origin = rows->visualRect(rows->model()->index(r, 0)).topLeft();
        const QColor background = listShot.pixelColor(origin + QPoint(layout.name.right() - 1, 2));
        int differing = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                differing += listShot.pixelColor(x, y) != background;
        return differing > 10;
    };
    EXPECT_TRUE(marked(0, layout.eraserMark));
    EXPECT_FALSE(marked(0, layout.brushMark));
    EXPECT_TRUE(marked(1, layout.brushMark));
    EXPECT_FALSE(marked(1, layout.eraserMark));
}

} // namespace
