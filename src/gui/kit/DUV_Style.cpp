/*
 * Loads bitmap pieces and colours once, at construction, and paints frames, push buttons, tab
 * shapes and scroll-bar grooves from them through drawFrame. Sliders are drawn from the mask and
 * the "handle" image instead, and elements not handled here go to QCommonStyle. The scroll-bar and
 * tab sizes reported to Qt come from the same pieces, by way of minWidth and minHeight, so layout
 * and painting must be changed together. Attributes are looked up when a size or a drawing is
 * needed, so one added after construction still takes effect.
 */
#include "gui/kit/DUV_Style.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// An empty path gives a null pixmap without trying to load a file. A null pixmap has width and
// height 0, which lets the size sums below include missing pieces without testing for them.
QPixmap LoadPiece(const QString& path)
{
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

// A null name means the colour was not given, and the invalid colour returned for it is what
// fillColor, textColor and drawFrame test for.
QColor ParseColour(const QString& name)
{
    if (name.isNull())
        return QColor();
    return QColor::fromString(name);
}

// A real slider or scroll bar widget decides first, then the style option. With neither at hand
// the answer is horizontal, so metrics asked for without a widget still get a defined result.
Qt::Orientation OrientationOf(const QStyleOption* option, const QWidget* widget)
{
    if (auto* slider = qobject_cast<const QAbstractSlider*>(widget))
        return slider->orientation();
    if (auto* opt = qstyleoption_cast<const QStyleOptionSlider*>(option))
        return opt->orientation;
    return Qt::Horizontal;
}

} // namespace

DUV_Style::DUV_Style(const QString& topLeft, const QString& top, const QString& topRight, const QString& left,
                     const QString& right, const QString& bottomLeft, const QString& bottom,
                     const QString& bottomRight, const QString& up, const QString& down, const QString& mask,
                     const QString& fillColor, const QString& fillColorAlt, const QString& textColor,
                     const QString& textColorAlt, bool noFocus)
    : m_topLeft(LoadPiece(topLeft)), m_top(LoadPiece(top)), m_topRight(LoadPiece(topRight)),
      m_left(LoadPiece(left)), m_right(LoadPiece(right)), m_bottomLeft(LoadPiece(bottomLeft)),
      m_bottom(LoadPiece(bottom)), m_bottomRight(LoadPiece(bottomRight)), m_up(LoadPiece(up)),
      m_down(LoadPiece(down)), m_mask(LoadPiece(mask)), m_fill(ParseColour(fillColor)),
      m_fillAlt(ParseColour(fillColorAlt)), m_text(ParseColour(textColor)), m_textAlt(ParseColour(textColorAlt)),
      m_noFocus(noFocus)
{
}

// The prototype must not be null. Pixmap members are implicitly shared by Qt, so copying them
// costs little; only the images held by pointer need new objects.
DUV_Style::DUV_Style(const DUV_Style* p)
    : m_topLeft(p->m_topLeft), m_top(p->m_top), m_topRight(p->m_topRight), m_left(p->m_left),
      m_right(p->m_right), m_bottomLeft(p->m_bottomLeft), m_bottom(p->m_bottom),
      m_bottomRight(p->m_bottomRight), m_up(p->m_up), m_down(p->m_down), m_mask(p->m_mask),
      m_fill(p->m_fill), m_fillAlt(p->m_fillAlt), m_text(p->m_text), m_textAlt(p->m_textAlt),
      m_noFocus(p->m_noFocus), m_attributes(p->m_attributes)
{
    // Own copies, so deleting this copy never touches the prototype's images.
    for (auto it = p->m_images.cbegin(); it != p->m_images.cend(); ++it)
        m_images.insert(it.key(), new QPixmap(*it.value()));
}

DUV_Style::~DUV_Style()
{
    qDeleteAll(m_images);
}

// The old value is removed before the null test, which is how a null value deletes an entry. An
// empty but non-null value is stored like any other.
void DUV_Style::addAttribute(const QString& name, const QString& value)
{
    m_attributes.remove(name);
    if (!value.isNull())
        m_attributes.insert(name, value);
}

QString DUV_Style::attribute(const QString& name, const QString& defaultValue) const
{
    return m_attributes.value(name, defaultValue);
}

// A duplicate name deletes the new image and keeps the old one, so pointers already returned by
// imageAttribute stay valid. The caller must not touch its pointer after this call.
void DUV_Style::addImageAttribute(const QString& name, QPixmap* image)
{
    if (m_images.contains(name)) {
        delete image;
        return;
    }
    m_images.insert(name, image);
}

// The style still owns the image returned, so callers must neither delete it nor keep it longer
// than the style. An unknown name gives null.
QPixmap* DUV_Style::imageAttribute(const QString& name) const
{
    return m_images.value(name, nullptr);
}

// One pixel less than the left piece is wide, but not below 0: a 5 pixel piece gives 4, a missing
// one gives 0.
int DUV_Style::leftMargin() const { return std::max(0, m_left.width() - 1); }
int DUV_Style::topMargin() const { return std::max(0, m_top.height() - 1); }
int DUV_Style::margin() const { return std::max(leftMargin(), topMargin()); }

// The wider of the top and bottom rows, each corner plus edge plus corner at natural size. Corners
// of 8 and an edge of 20 make 36. With sides, the left and right pieces must also fit next to each
// other.
int DUV_Style::minWidth(bool withSides) const
{
    int w = std::max(m_topLeft.width() + m_top.width() + m_topRight.width(),
                     m_bottomLeft.width() + m_bottom.width() + m_bottomRight.width());
    if (withSides)
        w = std::max(w, m_left.width() + m_right.width());
    return w;
}

// The same calculation turned by 90 degrees: the taller of the right and left columns, and on
// request at least the top and bottom edges stacked.
int DUV_Style::minHeight(bool withTopBottom) const
{
    int h = std::max(m_topRight.height() + m_right.height() + m_bottomRight.height(),
                     m_topLeft.height() + m_left.height() + m_bottomLeft.height());
    if (withTopBottom)
        h = std::max(h, m_top.height() + m_bottom.height());
    return h;
}

// Without a valid alternate colour the normal one is returned. That may be invalid too, and
// drawFrame then leaves the inside unpainted.
QColor DUV_Style::fillColor(bool alternate) const
{
    return alternate && m_fillAlt.isValid() ? m_fillAlt : m_fill;
}

// Falls back from alternate to normal to black, so unlike fillColor the result is always a valid
// colour and can go straight into a pen.
QColor DUV_Style::textColor(bool alternate) const
{
    if (alternate && m_textAlt.isValid())
        return m_textAlt;
    if (m_text.isValid())
        return m_text;
    return QColor(0, 0, 0);
}

// A missing or non-numeric attribute counts as 0, and the number is read as decimal.
int DUV_Style::offset() const
{
    bool ok = false;
    const int v = attribute("offset").toInt(&ok, 10);
    return ok ? v : 0;
}

// The fill goes first and covers only the area inside the edge pieces, so the pieces lie next to
// it or over it. QRect's right and bottom are the last pixels inside, hence the + 1 when placing
// from the far side: for x 10 and width 100, right is 109, and an 8 pixel corner starts at 102 and
// ends on 109.
void DUV_Style::drawFrame(QPainter* p, const QRect& r, const QColor& fill) const
{
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    if (fill.isValid())
        p->fillRect(QRect(left + m_left.width(), top + m_top.height(), r.width() - m_left.width() - m_right.width(),
                          r.height() - m_top.height() - m_bottom.height()),
                    QBrush(fill, Qt::SolidPattern));
    if (!m_topLeft.isNull())
        p->drawPixmap(left, top, m_topLeft);
    if (!m_topRight.isNull())
        p->drawPixmap(right - m_topRight.width() + 1, top, m_topRight);
    if (!m_bottomLeft.isNull())
        p->drawPixmap(left, bottom - m_bottomLeft.height() + 1, m_bottomLeft);
    if (!m_bottomRight.isNull())
        p->drawPixmap(right - m_bottomRight.width() + 1, bottom - m_bottomRight.height() + 1, m_bottomRight);
    // Edges: inclusive pixel ranges between the corners.
    if (!m_top.isNull()) {
        // With x 10, width 100 and corners of 8, x0 is 18 and x1 is 101, so the edge is stretched
        // to 84 pixels and meets both corners without overlap.
        const int x0 = left + m_topLeft.width(), x1 = right - m_topRight.width();
        p->drawPixmap(QRect(x0, top, x1 - x0 + 1, m_top.height()), m_top);
    }
    if (!m_left.isNull()) {
        const int y0 = top + m_topLeft.height(), y1 = bottom - m_bottomLeft.height();
        p->drawPixmap(QRect(left, y0, m_left.width(), y1 - y0 + 1), m_left);
    }
    if (!m_right.isNull()) {
        const int y0 = top + m_topRight.height(), y1 = bottom - m_bottomRight.height();
        p->drawPixmap(QRect(right - m_right.width() + 1, y0, m_right.width(), y1 - y0 + 1), m_right);
    }
    if (!m_bottom.isNull()) {
        const int x0 = left + m_bottomLeft.width(), x1 = right - m_bottomRight.width();
        p->drawPixmap(QRect(x0, bottom - m_bottom.height() + 1, x1 - x0 + 1, m_bottom.height()), m_bottom);
    }
}

void DUV_Style::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    case PE_Frame:
    case PE_FrameGroupBox:
    case PE_FrameFocusRect:
        drawFrame(painter, option->rect, fillColor(false));
        return;
    // Button panels paint nothing, so the base class adds no bevel behind a tool button's own
    // contents.
    case PE_PanelButtonCommand:
    case PE_PanelButtonTool:
        return;
    default:
        QCommonStyle::drawPrimitive(element, option, painter, widget);
    }
}

void DUV_Style::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    switch (element) {
    // The whole button is painted here, in order: background, frame, icon, text. Each later step
    // covers the earlier ones, so the order matters.
    case CE_PushButton: {
        QRect r = option->rect;
        // A checked button looks the same as a pressed one. The shift moves the frame, icon and
        // text together, because all of them use r.
        const bool down = option->state & (State_Sunken | State_On);
        if (down)
            r.translate(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                        pixelMetric(PM_ButtonShiftVertical, option, widget));
        // The mask image itself is not drawn for buttons. Its presence asks for the widget's
        // background colour under the frame, which then shows through transparent parts of the
        // pieces. The rectangle must be valid because a pixmap without a size cannot be filled.
        if (!m_mask.isNull() && widget && r.isValid()) {
            QPixmap back(r.size());
            back.fill(widget->palette().color(widget->backgroundRole()));
            painter->drawPixmap(r.topLeft(), back);
        }
        drawFrame(painter, r, fillColor(false));
        const bool enabled = option->state & State_Enabled;
        auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button && !button->icon.isNull()) {
            const QPixmap pm = button->icon.pixmap(button->iconSize, enabled ? QIcon::Normal : QIcon::Disabled,
                                                   down ? QIcon::On : QIcon::Off);
            // The icon sits at the top left corner of the shifted rectangle, not in its centre,
            // and the text is drawn over it.
            painter->drawPixmap(r.topLeft(), pm);
        }
        if (button && !button->text.isEmpty()) {
            if (enabled) {
                // Save and restore keep the style's text colour from leaking into whatever is
                // painted next with this painter.
                painter->save();
                painter->setPen(textColor(false));
                painter->drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, button->text);
                painter->restore();
            } else {
                // Disabled text takes its colour from the option's palette, not from the style's
                // text colour.
                drawItemText(painter, r, Qt::AlignCenter | Qt::TextShowMnemonic, option->palette, false,
                             button->text, QPalette::ButtonText);
            }
        }
        return;
    }
    case CE_TabBarTabShape:
        // The selected tab asks for the alternate fill, which falls back to the normal one if none
        // was given.
        drawFrame(painter, option->rect, fillColor(option->state & State_Selected));
        return;
    default:
        QCommonStyle::drawControl(element, option, painter, widget);
    }
}

QRect DUV_Style::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return QCommonStyle::subElementRect(element, option, widget);
}

// Without a "handle" image nothing is drawn at all, not even the track. The track is the mask
// image stretched over the whole rectangle.
void DUV_Style::drawSlider(const QStyleOptionComplex* option, QPainter* painter) const
{
    const QPixmap* handle = imageAttribute("handle");
    auto* opt = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!handle || !opt)
        return;
    // An empty range has no defined fraction: the handle rests at the minimum end.
    const double span = double(opt->maximum) - double(opt->minimum);
    // The subtraction is done in doubles because maximum minus minimum can exceed the range of
    // int. For a range of 0 to 50, position 25 gives 0.5.
    const double f = span != 0.0 ? (double(opt->sliderPosition) - double(opt->minimum)) / span : 0.0;
    const QRect r = opt->rect;
    if (!m_mask.isNull())
        painter->drawPixmap(r, m_mask);
    const int hw = handle->width(), hh = handle->height();
    if (opt->orientation == Qt::Horizontal) {
        // s is the handle's centre at the minimum end and c its centre at fraction f, so the
        // handle stays inside the track. With left 0, width 200, a 20 pixel handle and f 0.5, s is
        // 10, c is 100 and the handle is drawn at 90.
        const double s = std::trunc(r.left() + hw * 0.5);
        const double c = std::trunc(s + (r.width() - hw) * f);
        painter->drawPixmap(int(std::trunc(c - hw * 0.5)), int(std::trunc(r.height() * 0.5 - hh / 2)), *handle);
    } else {
        const double s = std::trunc(r.top() + hh * 0.5);
        // The fraction is reversed because y grows downwards while the minimum belongs at the
        // bottom. With top 0, height 200, a 20 pixel handle and f 0, c is 190 and the handle
        // covers 180 to 199.
        const double c = std::trunc(s + (r.height() - hh) * (1.0 - f));
        painter->drawPixmap(int(std::trunc(r.width() * 0.5 - hw / 2)), int(std::trunc(c - hh * 0.5)), *handle);
    }
}

// Composes the groove and the two arrows in an off-screen pixmap and copies it to the screen in
// one step. No slider handle is drawn.
void DUV_Style::drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const QSize size = widget ? widget->size() : option->rect.size();
    if (size.isEmpty())
        return;
    QPixmap pm(size);
    // A new pixmap has undefined contents, so it is cleared before the optional background colour
    // is applied.
    pm.fill(Qt::transparent);
    if (widget) {
        const QColor back = widget->palette().color(widget->backgroundRole());
        if (back.isValid())
            pm.fill(back);
    }
    {
        // The inner block ends this painter before pm is used as a source below; a pixmap should
        // not be read while a painter is still active on it.
        QPainter p(&pm);
        drawFrame(&p, subControlRect(CC_ScrollBar, option, SC_ScrollBarGroove, widget), fillColor(false));
        const bool sunken = option->state & State_Sunken;
        if (!m_up.isNull()) {
            QPoint at = subControlRect(CC_ScrollBar, option, SC_ScrollBarSubLine, widget).topLeft();
            // Sunken applies to the bar as a whole, so the active sub-control is tested too. Only
            // the pressed arrow moves by 2 pixels.
            if (sunken && (option->activeSubControls & SC_ScrollBarSubLine))
                at += QPoint(2, 2);
            p.drawPixmap(at, m_up);
        }
        if (!m_down.isNull()) {
            QPoint at = subControlRect(CC_ScrollBar, option, SC_ScrollBarAddLine, widget).topLeft();
            if (sunken && (option->activeSubControls & SC_ScrollBarAddLine))
                at += QPoint(2, 2);
            p.drawPixmap(at, m_down);
        }
    }
    painter->drawPixmap(widget ? widget->rect() : option->rect, pm);
}

void DUV_Style::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const
{
    switch (control) {
    case CC_Slider:
        drawSlider(option, painter);
        return;
    case CC_ScrollBar:
        drawScrollBar(option, painter, widget);
        return;
    default:
        QCommonStyle::drawComplexControl(control, option, painter, widget);
    }
}

// Lays out the scroll bar from its pieces, and drawScrollBar paints at these same places. The
// groove is no longer than the artwork and is centred in the bar, with the arrows inset from its
// ends by offset(). For a horizontal bar 160 wide, artwork of 100, offset 4 and arrows 10 wide, g
// is 100 and d is 30, so the arrows start at 34 and 116. Parts other than the groove and the
// arrows get an empty rectangle.
QRect DUV_Style::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                const QWidget* widget) const
{
    if (control != CC_ScrollBar)
        return QCommonStyle::subControlRect(control, option, sub, widget);
    const Qt::Orientation orientation = OrientationOf(option, widget);
    const bool horizontal = orientation == Qt::Horizontal;
    const int e = pixelMetric(PM_ScrollBarExtent, option, widget);
    // Only the width or height of the geometry is used. The rectangles returned are relative to
    // the widget's own corner.
    const QRect geometry = widget ? widget->geometry() : option->rect;
    const int length = horizontal ? geometry.width() : geometry.height();
    const int g = std::min(horizontal ? minWidth(true) : minHeight(true), length);
    const int d = (length - g) / 2;
    switch (sub) {
    case SC_ScrollBarGroove:
        return horizontal ? QRect(d, 0, g, e) : QRect(0, d, e, g);
    case SC_ScrollBarSubLine:
        return horizontal ? QRect(QPoint(d + offset(), (e - m_up.height()) / 2), m_up.size())
                          : QRect(QPoint((e - m_up.width()) / 2, d + offset()), m_up.size());
    case SC_ScrollBarAddLine:
        return horizontal
                   ? QRect(QPoint(d + g - offset() - m_down.width(), (e - m_down.height()) / 2), m_down.size())
                   : QRect(QPoint((e - m_down.width()) / 2, d + g - offset() - m_down.height()), m_down.size());
    default:
        return QRect();
    }
}

int DUV_Style::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ButtonDefaultIndicator:
    case PM_DefaultFrameWidth:
        return 0;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 1;
    case PM_ScrollBarExtent:
        // The extent is the thickness across the bar, so a horizontal bar takes the height of the
        // artwork and a vertical one its width.
        return OrientationOf(option, widget) == Qt::Horizontal ? minHeight(true) : minWidth(true);
    case PM_SliderLength:
        // Without a handle image the base class decides the length.
        if (const QPixmap* handle = imageAttribute("handle"))
            return handle->width();
        break;
    default:
        break;
    }
    return QCommonStyle::pixelMetric(metric, option, widget);
}

QSize DUV_Style::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                  const QWidget* widget) const
{
    // A tab is never smaller than its corner and edge pieces at natural size. Otherwise it is the
    // contents plus the edges: contents 60 wide with side pieces of 6 give 72, unless the pieces
    // need more.
    if (type == CT_TabBarTab)
        return QSize(std::max(minWidth(false), m_right.width() + contents.width() + m_left.width()),
                     std::max(minHeight(false), m_top.height() + contents.height() + m_bottom.height()));
    return QCommonStyle::sizeFromContents(type, option, contents, widget);
}

int DUV_Style::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    return QCommonStyle::styleHint(hint, option, widget, returnData);
}
