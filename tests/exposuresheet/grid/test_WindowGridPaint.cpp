// The grid over a scene of every kind, painted on screen and grabbed; the
// grab is compared with pictures drawn from the model at the cell geometry.

#include "exposuresheet/grid/GridSceneFixture.h"
#include "exposuresheet/grid/DS_DopeSheetGridHeaderStyle.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/fields/GUT_RenameLineEdit.h"
#include "document/elements/AS_PegLevelBase.h"
#include "exposuresheet/grid/GridRecorder.h"
#include "motion/C3DFunction.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Compares what the grid paints with a second, independent drawing: Cell cuts a cell out of a
// grab, Reference paints the same cell from the model, and Differences counts the pixels that
// disagree.
class WindowGridPaint : public GridScene, public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<DS_DopeSheetGrid>(12, 3);
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(project.get(), scene);
        grid->SetCellSource(item.get());
        grid->resize(500, 400);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        col = Column(vector);
        // A negative column would make each later geometry call meaningless, so the test stops
        // here.
        ASSERT_GE(col, 0);
    }
    // The cell as shown, in cell coordinates.
    QImage Cell(int frame)
    {
        const QImage all = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Moved from contents to viewport coordinates. The cell has to be scrolled into view
        // first, since QImage::copy fills whatever lies outside the grab with blank pixels.
        const QRect r = grid->frameCellGeometry(frame, col).translated(-grid->contentsOffset());
        return all.copy(r);
    }
    // Pixels of `shown` in `area` that differ from `expected` by more than
    // `tolerance` in any channel.
    static int Differences(const QImage& shown, const QImage& expected, const QRect& area, int tolerance)
    {
        // A pixel counts once, however many channels differ. Both images must cover the area, so
        // callers compare the sizes or build the area from the cell's own size.
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor a = shown.pixelColor(x, y), b = expected.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) > tolerance || std::abs(a.green() - b.green()) > tolerance ||
                    std::abs(a.blue() - b.blue()) > tolerance)
                    ++n;
            }
        return n;
    }
    // Background, stripe and icons at the cell geometry, without text.
    QImage Reference(int frame, bool highlighted, bool lock, bool note)
    {
        // A new QImage has undefined contents, so the background has to fill all of it before
        // anything else is drawn.
        QImage image(grid->columnWidth(col), grid->rowHeight(), QImage::Format_RGB32);
        QPainter p(&image);
        const QRect r = image.rect();
        // Odd frames are pale blue and even ones white; the highlight replaces both.
        p.fillRect(r, highlighted ? grid->palette().color(QPalette::Highlight)
                                  : (frame & 1 ? QColor(237, 243, 254) : QColor(Qt::white)));
        // Two pixels wide at x 3 and 4. In a 20-pixel row the height is 20 - 1 - 3 = 16, so it
        // runs from y 2 to 17.
        p.fillRect(QRect(3, 2, 2, r.height() - 1 - 3), item->ColumnColour(vector));
        if (lock)
            p.drawPixmap(5, 3, DS_DopeSheetGridItem::LockIcon());
        // right() is the last pixel inside, 99 in a 100-pixel cell, so an icon of width w starts
        // at 95 - w and leaves five pixels free on its right.
        if (note)
            p.drawPixmap(r.right() - DS_DopeSheetGridItem::AnnotationIcon().width() - 4, 3,
                         DS_DopeSheetGridItem::AnnotationIcon());
        return image;
    }

    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
    int col = -1;
};

TEST_F(WindowGridPaint, CellsMatchTheModel)
{
    // A null pixmap draws nothing, in the reference too, and the icon comparisons would then pass
    // without testing an icon.
    ASSERT_FALSE(DS_DopeSheetGridItem::LockIcon().isNull());
    ASSERT_FALSE(DS_DopeSheetGridItem::AnnotationIcon().isNull());
    // Makes frame 6 the highlighted case; the events are processed so that the change has been
    // painted before the grab.
    grid->setCurrentCell(6, col);
    QApplication::processEvents();
    struct Case {
        int frame;
        bool highlighted, lock, note;
    };
    // Frame 0 white, 1 pale blue ("|" held), 3 locked, 4 locked with a note,
    // 6 current, 9 empty.
    for (const Case c : {Case{0, false, false, false}, Case{1, false, false, false}, Case{3, false, true, false},
                         Case{4, false, true, true}, Case{6, true, true, false}, Case{9, false, false, false}}) {
        SCOPED_TRACE(c.frame);
        const QImage shown = Cell(c.frame);
        const QImage expected = Reference(c.frame, c.highlighted, c.lock, c.note);
        // The areas below are taken from the shown image and used on both, so unequal sizes must
        // stop the test here.
        ASSERT_EQ(shown.size(), expected.size());
        // Left part (stripe and lock icon) and right part (note icon), where no text goes.
        EXPECT_EQ(Differences(shown, expected, QRect(0, 0, 16, shown.height()), 8), 0);
        // The last 16 pixels of the width, where the note icon's right part lies.
        EXPECT_EQ(Differences(shown, expected, QRect(shown.width() - 16, 0, 16, shown.height()), 8), 0);
        // The stripe is exactly x 3-4.
        EXPECT_EQ(shown.pixelColor(3, 10), item->ColumnColour(vector).toRgb());
        EXPECT_EQ(shown.pixelColor(4, 10), item->ColumnColour(vector).toRgb());
        // The neighbours at x 5 and x 2 must have another colour, which pins the stripe to exactly
        // two pixels.
        EXPECT_NE(shown.pixelColor(5, 15), item->ColumnColour(vector).toRgb());
        EXPECT_NE(shown.pixelColor(2, 10), item->ColumnColour(vector).toRgb());
    }
    // Text is drawn in the middle of a named cell, not in an empty one.
    auto inked = [&](int frame) {
        // The reference has no text, so the pixels in the middle that differ from it are the text.
        // It is drawn without highlight, so this suits frames that are not current.
        const QImage shown = Cell(frame);
        const QImage expected = Reference(frame, false, false, false);
        // Twenty pixels are left out at each side to skip stripe and icons: x 20 to 79 in a
        // 100-pixel cell. The wider tolerance of 40 leaves out faint edge pixels.
        return Differences(shown, expected, QRect(20, 0, shown.width() - 40, shown.height()), 40);
    };
    EXPECT_GT(inked(0), 0);
    EXPECT_GT(inked(1), 0);
    EXPECT_EQ(inked(9), 0);
    // "A-1" is wider than "|".
    EXPECT_GT(inked(0), inked(1));
}

TEST_F(WindowGridPaint, HeaderShowsElementNames)
{
    EXPECT_EQ(grid->HeaderLabel(col), QStringLiteral("A"));
    const QImage header = grid->elementHeader()->grab().toImage();
    // The middle of the section, away from its borders. Its top-left pixel serves as the ground
    // colour, so no text may reach that corner.
    const QRect section(grid->columnPos(col) + 20, 2, grid->columnWidth(col) - 40, 16);
    // Some ink in the middle of the section.
    const QColor ground = header.pixelColor(section.left(), section.top());
    int ink = 0;
    for (int y = section.top(); y <= section.bottom(); ++y)
        for (int x = section.left(); x <= section.right(); ++x)
            ink += header.pixelColor(x, y) != ground;
    EXPECT_GT(ink, 0);
}

TEST_F(WindowGridPaint, HeaderLabelsIconsAndNoteMark)
{
    DS_DopeSheetGridHeaderStyle* style = grid->GetElementHeaderStyle();
    ASSERT_NE(style, nullptr);
    // A width of 0 would mean that the mark's picture did not load, and the search for it below
    // would have no point.
    ASSERT_GT(style->GetAnnotationIconWidth(), 0);
    // A page element has no kind icon; a vector note element has the note icon.
    EXPECT_TRUE(style->GetPixmap(AS_DopeSheetLevelType::kPage, false).isNull());
    EXPECT_FALSE(style->GetPixmap(AS_DopeSheetLevelType::kVectorDrawing, true).isNull());
    EXPECT_EQ(style->LabelText(Column(page)), QStringLiteral("Pg"));

    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // Takes the position in the scene order, not the grid column held in col.
    order->SetNoteLevel(order->GetIdxFromLevelId(vector->GetLevelId()), true);
    EXPECT_EQ(style->LabelText(col), QStringLiteral("Annotation-A"));
    // Two separate things are set: being a note element brings the prefix and the icon at the
    // left, having an annotation text brings the mark at the right.
    vector->SetAnnotation(UT_String("keep the timing loose"));
    grid->elementHeader()->update();
    QApplication::processEvents();

    const QImage header = grid->elementHeader()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // In header coordinates, so just the horizontal scroll offset is subtracted.
    const QRect section(grid->columnPos(col) - grid->contentsOffset().x(), 0, grid->columnWidth(col), 20);
    // The note icon at the section's left, the mark at its right, drawn as the images are.
    auto matches = [&](const QPixmap& icon, QPoint at) {
        // Converted to a format with alpha, because half-transparent pixels blend with the
        // header's ground and cannot be compared; they are skipped.
        const QImage img = icon.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0, same = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() < 255)
                    continue;
                ++opaque;
                const QColor s = header.pixelColor(at + QPoint(x, y));
                same += std::abs(s.red() - c.red()) <= 8 && std::abs(s.green() - c.green()) <= 8 &&
                        std::abs(s.blue() - c.blue()) <= 8;
            }
        // Without the first condition an icon with no opaque pixel, or a null one, would match
        // anywhere as 0 == 0.
        return opaque > 0 && same == opaque;
    };
    // The exact margin is left open: each search tries offsets of 0 to 8 pixels sideways and each
    // height at which the icon fits into 20 pixels, and stops at the first match.
    bool iconFound = false, markFound = false;
    const QPixmap noteIcon = style->GetPixmap(AS_DopeSheetLevelType::kVectorDrawing, true);
    const QPixmap mark = QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/cell_annot.png")));
    // The label rectangle sits inside the section by the style's margin.
    for (int dx = 0; dx <= 8 && !iconFound; ++dx)
        for (int dy = 0; dy <= 20 - noteIcon.height() && !iconFound; ++dy)
            iconFound = matches(noteIcon, section.topLeft() + QPoint(dx, dy));
    // Searched from the right edge inwards. right() + 1 is the first pixel past the section, so dx
    // 0 puts the mark's last column on the section's last pixel.
    for (int dx = 0; dx <= 8 && !markFound; ++dx)
        for (int dy = 0; dy <= 20 - mark.height() && !markFound; ++dy)
            markFound = matches(mark, QPoint(section.right() + 1 - mark.width() - dx, dy));
    EXPECT_TRUE(iconFound);
    EXPECT_TRUE(markFound);

    // A double click on the mark asks for the note; elsewhere it renames.
    int noteRequests = 0;
    QObject::connect(grid.get(), &DS_DopeSheetGrid::EditAnnotationRequested, [&] { ++noteRequests; });
    // Three pixels from the right edge falls on the mark; the click at the centre further down
    // falls on the label.
    QTest::mouseDClick(grid->elementHeader(), Qt::LeftButton, Qt::NoModifier, QPoint(section.right() - 3, 10));
    EXPECT_EQ(noteRequests, 1);
    EXPECT_FALSE(grid->GetRenameEdit()->IsActive());
    QTest::mouseDClick(grid->elementHeader(), Qt::LeftButton, Qt::NoModifier, QPoint(section.center().x(), 10));
    // Still 1: the second double click opened the rename field and asked for no note.
    EXPECT_EQ(noteRequests, 1);
    EXPECT_TRUE(grid->GetRenameEdit()->IsActive());
    EXPECT_EQ(grid->GetRenameEdit()->text(), QStringLiteral("A"));
    // Ends the renaming, so that no active edit field is left when the grid is destroyed.
    grid->GetRenameEdit()->Desactivate();
}

} // namespace

namespace {

// Listens to the signals and asks the item for the menu's name. No menus are created in this
// fixture, so the choice is tested apart from showing them.
TEST_F(WindowGridPaint, RightClicksChooseTheMenuOfTheKind)
{
    std::vector<QString> menus;
    QObject::connect(grid.get(), &DS_DopeSheetGrid::contextMenuRequested,
                     [&](int f, int c, QPoint) { menus.push_back(item->CellMenuName(f, c)); });
    // A negative column means a click that belongs to no column, which gets the general menu.
    QObject::connect(grid.get(), &DS_DopeSheetGrid::headerContextMenuRequested,
                     [&](int c, QPoint) { menus.push_back(c < 0 ? QStringLiteral("element") : item->TopMenuName(c)); });
    auto click = [&](QWidget* w, QPoint p) {
        // Carries the position both in the widget and on the screen. sendEvent delivers at once,
        // so the name is in the list when it returns.
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
        QApplication::sendEvent(w, &e);
    };
    auto cell = [&](int frame, int column) {
        return grid->frameCellGeometry(frame, column).center() - grid->contentsOffset();
    };
    grid->setNumLevels(3);
    click(grid->viewport(), cell(2, Column(vector)));
    click(grid->viewport(), cell(2, Column(bitmap)));
    click(grid->viewport(), cell(2, Column(page)));
    click(grid->viewport(), QPoint(grid->contentsWidth() + 20, 30)); // right of the last column
    click(grid->elementHeader(), QPoint(grid->columnPos(Column(bitmap)) + 30, 10));
    click(grid->frameHeader(), QPoint(5, 30));
    // The names in click order: three cells, the space beside them, the column header and the
    // frame header.
    EXPECT_EQ(menus, (std::vector<QString>{"drawing", "image", "drawing", "element", "elementTop", "element"}));
    // The header click selected the whole column with its first cell current.
    EXPECT_TRUE(grid->isLevelSelected(Column(bitmap), true));
    EXPECT_EQ(grid->currentFrame(), 0);
    EXPECT_EQ(grid->currentLevel(), Column(bitmap));
}

} // namespace

namespace {

TEST_F(WindowGridPaint, StyleSheetSetsTheGridPictures)
{
    // No picture is set by default, so the one found at the end comes from the style sheet.
    EXPECT_TRUE(grid->property("keyframeIconPixmap").value<QPixmap>().isNull());
    const QString file = RM_CoreResource::RM_GetResourcePath(UT_String("icons/DopeSheet/keyframe.png")).ToQString();
    ASSERT_FALSE(file.isEmpty());
    grid->setStyleSheet(QStringLiteral("DS_DopeSheetGrid { qproperty-keyframeIconPixmap: url(%1); }").arg(file));
    // Qt sets qproperty values when it polishes the widget, so polishing is forced before the
    // property is read.
    grid->ensurePolished();
    QApplication::processEvents();
    const QPixmap icon = grid->property("keyframeIconPixmap").value<QPixmap>();
    EXPECT_EQ(icon.size(), QSize(12, 12));
}

} // namespace

namespace {

// Pixels of the w x h square at the image's bottom-right corner that are the colour.
int CornerPixels(const QImage& cell, int w, int h, const QColor& colour)
{
    int n = 0;
    // Counts exact matches of the colour with no tolerance, so it suits a plain picture drawn
    // unscaled.
    for (int y = cell.height() - h; y < cell.height(); ++y)
        for (int x = cell.width() - w; x < cell.width(); ++x)
            n += cell.pixelColor(x, y) == colour;
    return n;
}

TEST_F(WindowGridPaint, KeyframeMarkSitsInTheBottomRightCornerOfKeyCells)
{
    // A solid square in a colour the cells do not use, so each of its 12 x 12 = 144 pixels can be
    // counted.
    QPixmap mark(12, 12);
    const QColor magenta(255, 0, 255);
    mark.fill(magenta);
    grid->setKeyframeIconPixmap(mark);
    // The vector element is also a peg. The cast goes up to the common level type first and is
    // then checked at run time, giving null if the element had no peg part.
    auto* peg = dynamic_cast<AS_PegLevelBase*>(static_cast<AS_DopeSheetLevelObj*>(vector));
    ASSERT_NE(peg, nullptr);
    C3DFunction* path = peg->GetPegMotionPath();
    ASSERT_NE(path, nullptr);
    short n = 0;
    // Key positions count from the peg's own start frame, not from the scene's: with a start of 2,
    // frame 7 would be at 5.0.
    path->AddPoint(false, C3DPoint(10, 20, 0), 7.0 - peg->GetStartFrame(), n, true, false, 0);
    ASSERT_TRUE(path->IsKeyPoint(7.0 - peg->GetStartFrame()));
    // Frame 6 must be free of a key, as it is the plain cell that the mark is compared against.
    ASSERT_FALSE(path->IsKeyPoint(6.0 - peg->GetStartFrame()));
    for (const bool thumbnails : {false, true}) {
        grid->SetShowThumbnail(thumbnails);
        // The thumbnail setting changes the height the rows need, 80 instead of 20, and this call
        // gives them that height.
        grid->AdjustAllRows();
        // With thumbnails row 7 spans y 560 to 639, below the 400-pixel window, and Cell can cut
        // out just what is on screen.
        grid->ensureCellVisible(7, col);
        grid->viewport()->update();
        QApplication::processEvents();
        const QImage key = Cell(7), plain = Cell(6);
        EXPECT_EQ(key.height(), thumbnails ? 80 : 20);
        EXPECT_EQ(CornerPixels(key, 12, 12, magenta), 144) << "thumbnails " << thumbnails;
        // The two counts together fix the place: all 144 pixels lie in the 12-pixel corner, and
        // the 13-pixel one adds none, so the mark is neither shifted nor larger.
        EXPECT_EQ(CornerPixels(key, 13, 13, magenta), 144) << "exactly in the corner";
        EXPECT_EQ(CornerPixels(plain, 12, 12, magenta), 0);
    }
    // Without the style's picture nothing is drawn.
    grid->setKeyframeIconPixmap(QPixmap());
    grid->viewport()->update();
    QApplication::processEvents();
    EXPECT_EQ(CornerPixels(Cell(7), 12, 12, magenta), 0);
}

// Two columns are first given odd widths, so that the adjustment has something to undo.
TEST_F(WindowGridPaint, AdjustAllColsGivesEveryColumnTheDefaultWidthSilently)
{
    GridRecorder recorder;
    grid->AddObserver(&recorder);
    grid->setColumnWidth(0, 40);
    grid->setColumnWidth(1, 250);
    const int before = grid->contentsWidth();
    // The contents' width is the sum of the columns, which shows that both changes took effect
    // before the adjustment.
    EXPECT_EQ(before, 40 + 250 + grid->columnWidth(2));
    grid->AdjustAllCols();
    for (int c = 0; c < grid->numLevels(); ++c)
        EXPECT_EQ(grid->columnWidth(c), 100) << c;
    EXPECT_EQ(grid->contentsWidth(), 100 * grid->numLevels());
    // Columns 0 and 1 now take 100 each; with the earlier widths column 2 began at 40 + 250 = 290.
    EXPECT_EQ(grid->columnPos(2), 200);
    EXPECT_EQ(grid->levelAt(150), 1) << "the running sums follow";
    // Covers the two setColumnWidth calls as well, since the observer was added before them.
    EXPECT_TRUE(recorder.records.empty()) << "no column size is reported";
    // The cells are painted at the new geometry.
    QApplication::processEvents();
    const QRect r = grid->frameCellGeometry(1, 1).translated(-grid->contentsOffset());
    EXPECT_EQ(r.width(), 100);
}

} // namespace
