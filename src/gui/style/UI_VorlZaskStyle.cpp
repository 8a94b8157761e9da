/*
 * Answers the few style questions that differ from Fusion and lets QProxyStyle pass the rest on.
 * Paint requests come in through drawPrimitive and drawControl, which divert just the docking
 * layer's tab bars; drawControl hands their labels to DrawDockTabLabel. That method asks proxy()
 * for metrics and hints, so the overrides here, and those of a style wrapped around this one, take
 * part in label drawing too.
 */
#include "gui/style/UI_VorlZaskStyle.h"

#include "core/settings/RM_CoreResource.h"

#include <QCheckBox>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

bool IsDockTabBar(const QWidget* widget)
{
    // Styles may be asked to draw without a widget, so null simply means no. inherits() also
    // matches classes derived from the named one.
    return widget && widget->inherits("GUT_MainWindowTabBar");
}

bool IsVertical(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest ||
           shape == QTabBar::TriangularEast;
}

bool IsEast(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedEast || shape == QTabBar::TriangularEast;
}

} // namespace

UI_VorlZaskStyle::UI_VorlZaskStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QRect UI_VorlZaskStyle::itemPixmapRect(const QRect& rect, int alignment, const QPixmap& pixmap) const
{
    // Calls QStyle's own arithmetic directly; the QProxyStyle version would forward the question
    // to the base style.
    return QStyle::itemPixmapRect(rect, alignment, pixmap);
}

int UI_VorlZaskStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ToolBarIconSize)
        return 32;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int UI_VorlZaskStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    if (widget) {
        if (hint == SH_Menu_SloppySubMenus && widget->inherits("QMenu"))
            return 1;
        if (hint == SH_ComboBox_Popup && widget->inherits("GTL_ShapeComboBox"))
            return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void UI_VorlZaskStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (element == PE_FrameTabBarBase && IsDockTabBar(widget)) {
        const auto* base = qstyleoption_cast<const QStyleOptionTabBarBase*>(option);
        // An option of another type casts to null, and the base style then draws as usual.
        if (base && base->version > 0) {
            const QPixmap tile = RM_RenderResource::RM_LoadPixmap(UT_String("MacTabBarBG.png"));
            // One pixel column stays free at each side: a bar 200 wide is filled from x 1 to 198.
            painter->fillRect(widget->rect().adjusted(1, 0, -1, 0), QBrush(tile));
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void UI_VorlZaskStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    // The cast is tested here because DrawDockTabLabel uses its own cast without a check.
    if (element == CE_TabBarTabLabel && IsDockTabBar(widget) && qstyleoption_cast<const QStyleOptionTab*>(option)) {
        DrawDockTabLabel(option, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void UI_VorlZaskStyle::DrawDockTabLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    QRect tr = tab->rect;
    const bool vertical = IsVertical(tab->shape);
    const bool selected = tab->state & State_Selected;

    // Vertical labels are drawn as horizontal ones under a rotated painter. For an east tab at (0,
    // 50), 24 wide and 100 high, the origin moves to (24, 50) and local x runs down; a west tab
    // starts at (0, 150) and local x runs up. Either way the local rectangle becomes 100 x 24.
    if (vertical) {
        painter->save();
        QTransform m;
        if (IsEast(tab->shape)) {
            m.translate(tr.width(), tr.top());
            m.rotate(90);
        } else {
            m.translate(0, tr.bottom() + 1);
            m.rotate(-90);
        }
        // Passing true combines the rotation with the painter's present transform instead of
        // replacing it.
        painter->setTransform(m, true);
        tr.setRect(0, 0, tr.height(), tr.width());
    }

    // Growing the bottom edge moves the vertically centred label by half the shift: a shift of 2
    // lowers it by 1 pixel.
    if (!selected) {
        tr.setRight(tr.right() + proxy()->pixelMetric(PM_TabBarTabShiftHorizontal, tab, widget));
        tr.setBottom(tr.bottom() + proxy()->pixelMetric(PM_TabBarTabShiftVertical, tab, widget));
    }

    int alignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!proxy()->styleHint(SH_UnderlineShortcut, tab, widget))
        alignment |= Qt::TextHideMnemonic;

    tr.setLeft(tr.left() + 8);

    if (!tab->icon.isNull()) {
        QSize iconSize = tab->iconSize;
        if (!iconSize.isValid()) {
            const int extent = proxy()->pixelMetric(PM_SmallIconSize, tab, widget);
            iconSize = QSize(extent, extent);
        }
        const QPixmap icon = tab->icon.pixmap(iconSize, (tab->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled,
                                              QIcon::Off);
        // The pixmap's height counts device pixels: 32 rows at a ratio of 2 are 16 logical ones,
        // the unit needed for centring.
        const qreal dpr = icon.devicePixelRatio() > 0 ? icon.devicePixelRatio() : 1.0;
        const int iconHeight = qRound(icon.height() / dpr);
        painter->drawPixmap(tr.left() + 6, tr.center().y() - iconHeight / 2, icon);
        tr.setLeft(tr.left() + iconSize.width() + 4);
    }

    proxy()->drawItemText(painter, tr, alignment, tab->palette, tab->state & State_Enabled, tab->text,
                          QPalette::WindowText);

    if (vertical)
        painter->restore();

    // Drawn after the rotation is undone, since tab->rect is in the unrotated coordinates. With a
    // frame width of 1 the offset is 2, and a 100 x 24 tab at the origin gets a focus rectangle at
    // (3, 2) of 95 x 20.
    if (tab->state & State_HasFocus) {
        const int offset = 1 + proxy()->pixelMetric(PM_DefaultFrameWidth, tab, widget);
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*tab);
        const QRect& r = tab->rect;
        focus.rect.setRect(r.left() + 1 + offset, r.top() + offset, r.width() - 1 - 2 * offset,
                           r.height() - 2 * offset);
        proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

QSize UI_VorlZaskStyle::CheckBoxSizeHint()
{
    // An empty size means not measured yet. Measuring builds a widget, so the QApplication must
    // exist by the first call; a later change of style or font does not alter the stored size.
    static QSize size(0, 0);
    if (size == QSize(0, 0)) {
        QCheckBox box;
        size = box.sizeHint();
    }
    return size;
}
