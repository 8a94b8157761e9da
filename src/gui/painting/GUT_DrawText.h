#pragma once
// A text centred in a rectangle, or, when it does not fit, left-aligned and
// cut with "..." at the right end (sheet cells, headers, list items).

#include <QRect>
#include <QString>

class QPainter;
class QPalette;
class QStyle;

class GUT_DrawText {
public:
    static void DrawCenteredTextWithElipsis(QPainter& painter, const QRect& rect, const QString& text);
    // Through the style's item-text drawing, so its enabled and disabled
    // text colours apply.
    static void DrawCenteredTextWithElipsis(const QStyle& style, QPainter& painter, const QRect& rect,
                                            const QPalette& palette, bool enabled, const QString& text);
};
