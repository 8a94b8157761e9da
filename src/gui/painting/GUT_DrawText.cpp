/*
 * Draws one line of text centred, or left-aligned with dots at the right when it is too wide. Both
 * overloads measure the text first and take the same two branches; one draws through the painter,
 * the other through the style.
 */
#include "gui/painting/GUT_DrawText.h"

#include <QPainter>
#include <QStyle>

namespace {
const QString kEllipsis = QStringLiteral("...");
}

void GUT_DrawText::DrawCenteredTextWithElipsis(QPainter& painter, const QRect& rect, const QString& text)
{
    if (text.isEmpty())
        return;
    const QRect bounds = painter.boundingRect(rect, Qt::AlignCenter, text);
    // Only the width decides, and a text exactly as wide as the rectangle still counts as fitting.
    if (bounds.width() <= rect.width()) {
        painter.drawText(rect, Qt::AlignCenter, text);
        return;
    }
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, kEllipsis);
    QRect left = rect;
    // Reserves the dots' width so the text cannot run under them. QRect::right() is the last
    // column inside: with x 0, width 100 and dots 12 wide, right goes from 99 to 87, leaving
    // columns 88 to 99 for the dots.
    left.setRight(rect.right() - painter.fontMetrics().horizontalAdvance(kEllipsis));
    // Drawing into a rectangle clips the text at its edge.
    painter.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void GUT_DrawText::DrawCenteredTextWithElipsis(const QStyle& style, QPainter& painter, const QRect& rect,
                                               const QPalette& palette, bool enabled, const QString& text)
{
    if (text.isEmpty())
        return;
    const QRect bounds = style.itemTextRect(painter.fontMetrics(), rect, Qt::AlignCenter, enabled, text);
    if (bounds.width() <= rect.width()) {
        style.drawItemText(&painter, rect, Qt::AlignCenter, palette, enabled, text);
        return;
    }
    style.drawItemText(&painter, rect, Qt::AlignRight | Qt::AlignVCenter, palette, enabled, kEllipsis);
    QRect left = rect;
    left.setRight(rect.right() - painter.fontMetrics().horizontalAdvance(kEllipsis));
    style.drawItemText(&painter, left, Qt::AlignLeft | Qt::AlignVCenter, palette, enabled, text);
}
