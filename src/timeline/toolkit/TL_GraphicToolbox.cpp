/*
 * Paints the timeline's lines, boxes, texts and bitmaps through one shared QPainter, turning
 * packed colour values into QColor on the way. Theme colours come from the widget's palette, or
 * from the application's when there is no widget. Pen, brush and font are set on the painter as
 * needed and not restored, so other code drawing with the same painter must set its own.
 */
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include "timeline/toolkit/TL_BitmapQT.h"

#include <QApplication>

#include <algorithm>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionButton>
#include <QWidget>

// For example 40000 becomes 32766 and -40000 becomes -32768.
int QSafeRect::ClipCoordinate(int value)
{
    if (value >= 32767)
        return 32766;
    if (value <= -32768)
        return -32768;
    return value;
}

QSafeRect::QSafeRect(int x, int y, int width, int height)
{
    // The right and bottom edges are clamped as the first pixel past the
    // rectangle, so a huge rectangle still reaches the window's far edge.
    const long long right = static_cast<long long>(x) + width;
    // Summed in long long, like right, because a far position plus a large size can exceed an int.
    const long long bottom = static_cast<long long>(y) + height;
    // The first clamp makes the value fit an int. 40000 lies beyond both limits of ClipCoordinate,
    // so it does not alter the result.
    auto clip = [](long long v) {
        return ClipCoordinate(static_cast<int>(std::clamp<long long>(v, -40000, 40000)));
    };
    // setCoords takes inclusive edges, hence the - 1: x 10 with width 100 gives edges 10 and 109.
    // Width 100000 from x 0 ends at 32765, and width 0 gives an empty rectangle.
    setCoords(ClipCoordinate(x), ClipCoordinate(y), clip(right) - 1, clip(bottom) - 1);
}

QColor TL_GraphicToolbox::ToQColor(unsigned long colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF), 255);
}

// Alpha is dropped and the top byte stays 0: red 1, green 2, blue 3 give 0x00030201.
unsigned long TL_GraphicToolbox::FromQColor(const QColor& colour)
{
    return static_cast<unsigned long>(colour.red()) | (static_cast<unsigned long>(colour.green()) << 8) |
           (static_cast<unsigned long>(colour.blue()) << 16);
}

namespace {
unsigned long roleColour(const QWidget* widget, QPalette::ColorRole role)
{
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return TL_GraphicToolbox::FromQColor(palette.color(role));
}
} // namespace

unsigned long TL_GraphicToolbox::GetHilightColor() const { return roleColour(m_widget, QPalette::Light); }
unsigned long TL_GraphicToolbox::GetFaceColor() const { return roleColour(m_widget, QPalette::Button); }
unsigned long TL_GraphicToolbox::GetDarkShadowColor() const { return roleColour(m_widget, QPalette::Shadow); }
// Mind the names: this is Qt's Dark role, while Qt's Shadow role serves GetDarkShadowColor.
unsigned long TL_GraphicToolbox::GetShadowColor() const { return roleColour(m_widget, QPalette::Dark); }
unsigned long TL_GraphicToolbox::GetSelectionColor() const { return roleColour(m_widget, QPalette::Highlight); }
unsigned long TL_GraphicToolbox::GetSelectedTextColor() const
{
    return roleColour(m_widget, QPalette::HighlightedText);
}
unsigned long TL_GraphicToolbox::GetTextColor() const { return roleColour(m_widget, QPalette::Text); }

// Takes 64 from each channel separately and stops at 0, so no channel borrows from its neighbour:
// 0x00204080 becomes 0x00000040.
unsigned long TL_GraphicToolbox::CreateDarkerColor(unsigned long colour)
{
    unsigned long out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned long c = (colour >> shift) & 0xFF;
        out |= (c > 63 ? c - 64 : 0) << shift;
    }
    return out;
}

// Adds 64 to each channel and stops at 255, so nothing carries into the next byte: 0x00C04080
// becomes 0x00FF80C0.
unsigned long TL_GraphicToolbox::CreateLighterColor(unsigned long colour)
{
    unsigned long out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned long c = (colour >> shift) & 0xFF;
        out |= (c < 192 ? c + 64 : 255) << shift;
    }
    return out;
}

namespace {
// The square cap covers the end point of a line, so box edges meet at their corners without a gap.
QPen linePen(unsigned long colour, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(TL_GraphicToolbox::ToQColor(colour), 1, style, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}
} // namespace

void TL_GraphicToolbox::DrawLine(int x1, int y1, int x2, int y2, unsigned long colour, int)
{
    m_painter->setPen(linePen(colour));
    m_painter->drawLine(QSafeRect::ClipCoordinate(x1), QSafeRect::ClipCoordinate(y1), QSafeRect::ClipCoordinate(x2),
                        QSafeRect::ClipCoordinate(y2));
}

void TL_GraphicToolbox::DrawSolidPolygon(int (*points)[2], int count, unsigned long colour)
{
    if (!points || count <= 0)
        return;
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(QSafeRect::ClipCoordinate(points[i][0]), QSafeRect::ClipCoordinate(points[i][1]));
    // Filled without a pen first, then traced in the same colour, which adds border pixels that a
    // fill alone can leave out.
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQColor(colour));
    m_painter->drawPolygon(polygon);
    m_painter->setPen(linePen(colour));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolyline(polygon);
}

void TL_GraphicToolbox::DrawSolidRectangle(int x, int y, int width, int height, unsigned long colour)
{
    m_painter->fillRect(QSafeRect(x, y, width, height), ToQColor(colour));
}

void TL_GraphicToolbox::DrawBox(int x, int y, int width, int height, unsigned long light, unsigned long face,
                                unsigned long dark, bool left, bool right, bool topSolid, bool bottomSolid,
                                int tickSpacing)
{
    const QSafeRect r(x, y, width, height);
    // Nothing at all is drawn, not even the face, unless both sides exceed 2 pixels.
    if (r.width() <= 2 || r.height() <= 2)
        return;
    m_painter->fillRect(r, ToQColor(face));
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    if (left) {
        m_painter->setPen(linePen(light));
        m_painter->drawLine(l, t, l, b);
    }
    if (right) {
        m_painter->setPen(linePen(dark));
        m_painter->drawLine(rt, t, rt, b);
    }
    // Top and bottom are drawn after the sides, so they decide the corners: light at the top
    // right, dark at the bottom left.
    m_painter->setPen(linePen(light, topSolid ? Qt::SolidLine : Qt::DashLine));
    m_painter->drawLine(l, t, rt, t);
    const QPen bottomPen = linePen(dark, bottomSolid ? Qt::SolidLine : Qt::DashLine);
    m_painter->setPen(bottomPen);
    m_painter->drawLine(l, b, rt, b);
    if (tickSpacing != 0) {
        // Ticks use the bottom pen, which is still set. Width 60 and spacing 20 give a count of 3:
        // ticks at 20 and 40 when the left edge is drawn, since tick 0 would fall on it, and at 0,
        // 20 and 40 otherwise.
        const int count = width / tickSpacing;
        for (int i = left ? 1 : 0; i < count; ++i) {
            const int tx = l + i * tickSpacing;
            if (tx > 0)
                m_painter->drawLine(tx, b, tx, b - 2);
        }
    }
}

void TL_GraphicToolbox::DrawInvertTracker(int x, int y, int width, int height)
{
    // Lays a black dither over what is there. Nothing is really inverted, so a second call does
    // not undo the first.
    m_painter->fillRect(QSafeRect(x, y, width, height), QBrush(Qt::black, Qt::Dense4Pattern));
}

namespace {
void styleFont(QFont& font, int pointSize, int style)
{
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // Weight and slant are set both ways, so a bold or italic font left on the painter by an
    // earlier text is reset. A point size of 0 or less keeps the font's own size.
    font.setWeight((style & TL_GraphicToolbox::kBold) ? QFont::Bold : QFont::Normal);
    font.setItalic((style & TL_GraphicToolbox::kItalic) != 0);
}
} // namespace

void TL_GraphicToolbox::ComputeTextDimensions(int pointSize, const UT_String& text, int& width, int& height,
                                              int style)
{
    QFont font = QApplication::font();
    styleFont(font, pointSize, style);
    QString measured = text.ToQString();
    // An italic run leans past its advance: one space keeps its end inside.
    if (style & kItalic)
        measured += QLatin1Char(' ');
    const QRect bound = QFontMetrics(font).boundingRect(measured);
    width = bound.width();
    height = bound.height();
}

void TL_GraphicToolbox::DrawText(int x, int y, int pointSize, const UT_String& text, unsigned long colour, int style)
{
    int width = 0;
    int height = 0;
    ComputeTextDimensions(pointSize, text, width, height, style);
    QFont font = m_painter->font();
    styleFont(font, pointSize, style);
    m_painter->setFont(font);
    m_painter->setPen(linePen(colour));
    // x and y are the top left corner, not the baseline. Qt clips text to this rectangle, so the
    // measured size decides how much of it shows.
    m_painter->drawText(QRect(QSafeRect::ClipCoordinate(x), QSafeRect::ClipCoordinate(y), width, height),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text.ToQString());
}

void TL_GraphicToolbox::DrawBitmap(int x, int y, const TL_Bitmap& bitmap)
{
    // A missing implementation, one of another kind or an empty pixmap draws nothing.
    const auto* qt = dynamic_cast<const TL_BitmapQT*>(bitmap.GetImplementation());
    if (!qt || qt->GetPixmap().isNull())
        return;
    m_painter->drawPixmap(QSafeRect::ClipCoordinate(x), QSafeRect::ClipCoordinate(y), qt->GetPixmap());
}

void TL_GraphicToolbox::DrawCheckBox(int x, int y, int width, int height, bool enabled, bool checked)
{
    QStyleOptionButton option;
    option.rect = QRect(x, y, width, height);
    option.state = checked ? QStyle::State_On : QStyle::State_Off;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    if (m_widget)
        option.palette = m_widget->palette();
    QStyle* style = m_widget ? m_widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, m_painter, m_widget);
}
