/*
 * Paints the frame and element headers and turns mouse input on them into calls on the grid.
 * Widget positions become contents positions by adding the grid's contentsOffset, and painting
 * subtracts it again, so the headers stay aligned with the scrolled cells. A press on the element
 * header starts either a width change or a column drag, never both; moves follow it, and the
 * release clears the state and reports the result. Section positions, widths and labels are asked
 * from the grid each time.
 */
#include "exposuresheet/grid/DS_GridHeader.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"

#include "exposuresheet/grid/DS_DopeSheetGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionHeader>

DS_GridHeader::DS_GridHeader(DS_DopeSheetGrid* grid, Qt::Orientation orientation)
    : QWidget(grid), m_grid(grid), m_orientation(orientation)
{
    // Without tracking, Qt sends move events only while a button is held, and the hover branch of
    // mouseMoveEvent could not switch to the split cursor.
    setMouseTracking(orientation == Qt::Horizontal);
}

int DS_GridHeader::sectionAt(const QPoint& p) const
{
    const QPoint offset = m_grid->contentsOffset();
    if (m_orientation == Qt::Horizontal)
        return m_grid->levelAt(p.x() + offset.x());
    return m_grid->frameAt(p.y() + offset.y());
}

// Measures as many nines as the frame count has digits: 1000 frames measure "9999" plus 12 pixels
// of margin. The width never goes below 40, and a scene without frames counts as one digit.
int DS_GridHeader::preferredWidth() const
{
    const int digits = QString::number(std::max(1, m_grid->numFrames())).size();
    return std::max(40, fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 12);
}

// A border can be grabbed from both sides. For a column at 100 with width 50, contents x 147 to
// 149 gives that column, and 150 to 152, the start of the next one, still gives it. The right
// border is tested first, so in a very narrow column its own border wins.
int DS_GridHeader::borderAt(int x) const
{
    const int cx = x + m_grid->contentsOffset().x();
    const int col = m_grid->levelAt(cx);
    if (col >= 0) {
        const int right = m_grid->columnPos(col) + m_grid->columnWidth(col);
        if (right - cx <= 3)
            return col;
        if (col > 0 && cx - m_grid->columnPos(col) <= 2)
            return col - 1;
        return -1;
    }
    // The last column has no neighbour to its right, so its border is also accepted up to 3 pixels
    // past the end of the contents.
    const int n = m_grid->numLevels();
    if (n > 0 && cx >= m_grid->contentsWidth() && cx - m_grid->contentsWidth() <= 3)
        return n - 1;
    return -1;
}

void DS_GridHeader::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // Filling the whole area first also covers the strip beyond the last section, which the loops
    // below leave untouched.
    painter.fillRect(area, palette().button());
    const QPoint offset = m_grid->contentsOffset();
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.orientation = m_orientation;
    opt.textAlignment = Qt::AlignCenter;
    if (m_orientation == Qt::Vertical) {
        const int first = m_grid->frameAt(area.top() + offset.y());
        if (first < 0)
            return;
        int last = m_grid->frameAt(area.bottom() + offset.y());
        // A negative answer here means that the area reaches past the last frame, so painting runs
        // to the end. For the first section it means there is nothing to paint.
        if (last < 0)
            last = m_grid->numFrames() - 1;
        for (int f = first; f <= last; ++f) {
            opt.rect = QRect(0, m_grid->rowPos(f) - offset.y(), width(), m_grid->rowHeight());
            opt.section = f;
            opt.text = QString::number(f + 1);
            style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
        }
        return;
    }
    const int first = m_grid->levelAt(area.left() + offset.x());
    if (first < 0)
        return;
    int last = m_grid->levelAt(area.right() + offset.x());
    if (last < 0)
        last = m_grid->numLevels() - 1;
    for (int c = first; c <= last; ++c) {
        opt.rect = QRect(m_grid->columnPos(c) - offset.x(), 0, m_grid->columnWidth(c), height());
        opt.section = c;
        opt.text = m_grid->HeaderLabel(c);
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    }
}

// The grid hears of the press first, whatever the button. A border hit then returns before the
// section code, so starting a resize changes neither the current cell nor the selection.
void DS_GridHeader::mousePressEvent(QMouseEvent* event)
{
    m_grid->headerPressed(m_orientation == Qt::Vertical);
    if (m_orientation == Qt::Horizontal && event->button() == Qt::LeftButton) {
        const int border = borderAt(event->position().toPoint().x());
        if (border >= 0) {
            m_resizing = border;
            m_resizeStartX = event->position().toPoint().x();
            m_resizeStartWidth = m_grid->columnWidth(border);
            return;
        }
    }
    const int section = sectionAt(event->position().toPoint());
    if (section < 0 || event->button() != Qt::LeftButton)
        return;
    if (m_orientation == Qt::Horizontal) {
        m_grid->setCurrentCell(0, section);
        m_grid->selectLevel(section);
        m_moving = section;
        m_moveStartX = event->position().toPoint().x();
        m_moveStarted = false;
    } else {
        // With no current column the index is negative, and column 0 is taken instead. The press
        // then selects the whole row across all columns.
        const int col = std::max(0, m_grid->currentLevel());
        m_grid->setCurrentCell(section, col);
        m_grid->selectCells(section, 0, section, m_grid->numLevels() - 1);
    }
}

void DS_GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (m_resizing >= 0) {
        // Follow the pointer freely; the minimum is applied on release.
        m_grid->setColumnWidth(m_resizing, std::max(1, m_resizeStartWidth + x - m_resizeStartX));
        return;
    }
    if (m_moving >= 0 && (event->buttons() & Qt::LeftButton)) {
        // The flag is only set here, never cleared: once past the drag distance, moving back near
        // the start is still a drag.
        if (std::abs(x - m_moveStartX) >= QApplication::startDragDistance())
            m_moveStarted = true;
        return;
    }
    if (m_orientation == Qt::Horizontal && event->buttons() == Qt::NoButton) {
        if (borderAt(x) >= 0)
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
    }
}

void DS_GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    m_grid->StopAutoScroll();
    if (m_resizing >= 0) {
        const int col = m_resizing;
        // Cleared before the grid is called, so no resize is under way while it handles the new
        // width.
        m_resizing = -1;
        m_grid->userResizeColumn(col, std::max(1, m_resizeStartWidth + event->position().toPoint().x() -
                                                      m_resizeStartX));
    }
    if (m_moving >= 0) {
        const int from = m_moving;
        const bool started = m_moveStarted;
        m_moving = -1;
        m_moveStarted = false;
        if (started) {
            const int to = insertionAt(event->position().toPoint().x());
            // Dropping a column beside itself is no move.
            if (to != from && to != from + 1)
                m_grid->columnIndexChanged(from, to);
        }
    }
}

void DS_GridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_orientation == Qt::Horizontal && event->button() == Qt::LeftButton)
        m_grid->headerDoubleClicked(event->position().toPoint());
}

void DS_GridHeader::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (m_orientation == Qt::Vertical) {
        // Column -1 stands for the frame header; the selection stays as it is.
        emit m_grid->headerContextMenuRequested(-1, event->globalPos());
        return;
    }
    const int column = sectionAt(event->pos());
    if (column < 0)
        return;
    // The column becomes the sole selection before the signal goes out, so whoever receives it
    // finds the clicked column current and selected.
    m_grid->clearSelection();
    m_grid->setCurrentCell(0, column);
    m_grid->selectLevel(column);
    emit m_grid->headerContextMenuRequested(column, event->globalPos());
}

// The middle of a column decides the side. For column 2 at 100 with width 50, contents x 124 gives
// boundary 2 and 125 gives 3. Left of the contents gives 0, past the last column the column count.
int DS_GridHeader::insertionAt(int x) const
{
    const int cx = x + m_grid->contentsOffset().x();
    if (cx <= 0)
        return 0;
    const int col = m_grid->levelAt(cx);
    if (col < 0)
        return m_grid->numLevels();
    return cx - m_grid->columnPos(col) < m_grid->columnWidth(col) / 2 ? col : col + 1;
}

bool DS_GridHeader::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_orientation == Qt::Horizontal) {
        auto* help = static_cast<QHelpEvent*>(event);
        // A cell source of another type makes the cast null, which ends in an empty text like a
        // position outside every column. The empty text is stored in the grid as well, and any tip
        // still showing is hidden.
        const auto* item = dynamic_cast<const DS_DopeSheetGridItem*>(m_grid->GetCellSource());
        const int column = sectionAt(help->pos());
        const QString text = item && column >= 0 ? item->HeaderToolTip(column) : QString();
        m_grid->m_lastToolTip = text;
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// Out-of-range indexes are clamped to the edges of the contents: a negative one, or a grid without
// columns, gives the left edge, and one at or past the count gives the right border of the last
// column.
int DS_GridHeader::SectionPos(int i) const
{
    const int n = m_grid->numLevels();
    if (n <= 0 || i < 0)
        return -m_grid->contentsOffset().x();
    if (i >= n)
        return m_grid->columnPos(n - 1) + m_grid->columnWidth(n - 1) - m_grid->contentsOffset().x();
    return m_grid->columnPos(i) - m_grid->contentsOffset().x();
}

int DS_GridHeader::SectionSize(int i) const
{
    return i >= 0 && i < m_grid->numLevels() ? m_grid->columnWidth(i) : 0;
}
