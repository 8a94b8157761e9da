// Drawing names as wide as four-digit numbers after the element's name
// ("Drawing-1000") show whole in a column of the default width: no "..." at
// the cell's right end.

#include "exposuresheet/grid/GridSceneFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WindowGridLongNames : public GridScene, public ::testing::Test {
protected:
    void SetUp() override
    {
        drawing = AddVector("Drawing");
        int frame = 0;
        for (const char* name : {"1000", "2580", "9999"}) {
            const DopeSheetDrawingId id = drawing->CreateDrawing(UT_String(name));
            Expose(drawing, id, frame++, 1);
        }
        grid = std::make_unique<DS_DopeSheetGrid>(12, 3);
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(project.get(), scene);
        grid->SetCellSource(item.get());
        grid->resize(900, 300);
        grid->AdjustAllCols();
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        col = Column(drawing);
        ASSERT_GE(col, 0);
    }
    QImage Cell(int frame)
    {
        QApplication::processEvents();
        const QImage all = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect r = grid->frameCellGeometry(frame, col).translated(-grid->contentsOffset());
        return all.copy(r);
    }

    AS_VectorGraphicLevelObj* drawing = nullptr;
    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
    int col = -1;
};

// The text's ink in a cell: pixels far from the cell's background, right of
// the element's colour stripe.
QRect InkBox(const QImage& cell)
{
    const QColor back = cell.pixelColor(cell.width() - 2, 1);
    QRect box;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 6; x < cell.width(); ++x) {
            const QColor c = cell.pixelColor(x, y);
            if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                    std::abs(c.blue() - back.blue()) > 240)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(WindowGridLongNames, FourDigitDrawingNamesShowWholeAtTheDefaultWidth)
{
    ASSERT_EQ(grid->columnWidth(col), 100);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const QImage cell = Cell(frame);
        const QRect ink = InkBox(cell);
        ASSERT_GE(ink.height(), 5) << "no text in the cell";
        // The last ink column belongs to the name's last digit ("0" or "9",
        // nearly as tall as the text), not to the dots of a cut name.
        int top = cell.height(), bottom = -1;
        const QColor back = cell.pixelColor(cell.width() - 2, 1);
        for (int x = ink.right() - 1; x <= ink.right(); ++x)
            for (int y = 0; y < cell.height(); ++y) {
                const QColor c = cell.pixelColor(x, y);
                if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                        std::abs(c.blue() - back.blue()) > 240) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        EXPECT_GE(bottom - top + 1, ink.height() / 2)
            << "the name ends in dots: it is cut (text " << ink.width() << " px wide from x " << ink.left() << ")";
        // Whole and centred: as much room on its left as on its right.
        EXPECT_LE(std::abs((ink.left() - 0) - (cell.width() - 1 - ink.right())), 8);
    }
}

} // namespace
