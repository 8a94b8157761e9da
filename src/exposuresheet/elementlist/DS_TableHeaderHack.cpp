/*
 * Filters the events of the grid's column header during a section drag and paints markers over it.
 * Mouse moves store the pointer's x and ask for a repaint; the paint then lets the header draw
 * itself, finds the boundary for that x and marks it as a drop in place, an allowed move or a
 * refused one. The verdict comes from the same static rule the grid applies to the drop itself.
 */
#include "exposuresheet/elementlist/DS_TableHeaderHack.h"

#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/grid/DS_GridHeader.h"

#include "document/project/CDopeSheetObj.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>

int DS_TableHeaderHack::s_moveX = 0;

DS_TableHeaderHack::DS_TableHeaderHack(DS_DopeSheetGrid* grid) : QObject(grid), m_grid(grid)
{
    if (auto* header = grid ? qobject_cast<DS_GridHeader*>(grid->elementHeader()) : nullptr) {
        m_header = header;
        header->installEventFilter(this);
    }
}

bool DS_TableHeaderHack::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_header || watched != m_header.data() ||
        (event->type() != QEvent::MouseMove && event->type() != QEvent::Paint))
        return QObject::eventFilter(watched, event);
    auto* header = static_cast<DS_GridHeader*>(watched);
    if (event->type() == QEvent::MouseMove && header->MovingSection() >= 0) {
        // The event is passed on afterwards, so the header still does its own move; only the x is
        // kept for the paint that follows.
        s_moveX = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        header->update();
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::Paint || !header->IsMovingSection())
        return QObject::eventFilter(watched, event);

    // The header paints itself first; the markers go over its sections.
    static_cast<QObject*>(header)->event(event);
    // The header has been painted by the direct call to event(), which does not pass through
    // filters. The paths below return true, because a second paint by the header would cover the
    // markers.
    const int moved = header->MovingSection();
    const int line = header->FindLine(s_moveX);
    m_line = line;
    QPainter painter(header);
    // Boundaries are numbered by the section on their right: section 2 lies between 2 and 3, and a
    // drop on either leaves it in place.
    if (line == moved || line == moved + 1) {
        // A drop in place: the moved section is highlighted.
        QColor tint = header->palette().color(QPalette::Highlight);
        tint.setAlpha(96);
        painter.fillRect(QRect(header->SectionPos(moved), 0, header->SectionSize(moved), header->height()), tint);
        return true;
    }
    const auto* item = dynamic_cast<const DS_DopeSheetGridItem*>(m_grid->GetCellSource());
    const CDopeSheetObj* scene = item ? item->GetScene() : nullptr;
    // Copies, because the rule overwrites both arguments with composition-order positions and
    // `line` is still needed for drawing.
    int from = moved, to = line;
    const bool allowed =
        scene && DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(*scene->GetSPCompositionOrder(), from, to);
    const int p = header->SectionPos(line);
    if (allowed) {
        // The header's insertion line.
        painter.fillRect(QRect(p - 1, 0, 3, header->height()), header->palette().color(QPalette::Text));
        return true;
    }
    QPen pen(Qt::red, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    const int d = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    // With a mark size of 16 and a boundary at 100 the box spans 92 to 108.
    const int x1 = p - d / 2, x2 = p + d / 2;
    const int y1 = 2, y2 = header->height() - 3;
    painter.drawLine(x1, y1, x2, y1);
    painter.drawLine(x1, y1 + 1, x2, y1 + 1);
    painter.drawLine(x1, y2, x2, y2);
    painter.drawLine(x1, y2 - 1, x2, y2 - 1);
    painter.drawLine(x1, y1, x1, y2);
    painter.drawLine(x1 + 1, y1, x1 + 1, y2);
    painter.drawLine(x2, y1, x2, y2);
    painter.drawLine(x2 - 1, y1, x2 - 1, y2);
    painter.drawLine(x1, y1, x2, y2);
    painter.drawLine(x1, y2, x2, y1);
    return true;
}
