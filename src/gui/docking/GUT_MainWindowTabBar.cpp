/*
 * Equips the tabs of a dock tab bar with small buttons and turns mouse gestures on tabs into
 * signals that carry a tab id. Button kinds are registered first; UpdateButton then builds and
 * places the actual widgets per id whenever tabs, layout, size or visibility change. The size hint
 * and the elided text both reckon with the registered button width. A left press is kept in state
 * shared by the bars, and the first move outside the pressed tab emits mousePressed and then
 * mouseMove, both at the press position. Id 0 means that a tab has no usable id.
 */
#include "gui/docking/GUT_MainWindowTabBar.h"

#include "gui/commands/GUT_DropDownButtonHandler.h"
#include "gui/docking/GUT_MainWindowDock.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTimer>

namespace {

// One handler serves every bar; nothing here takes ownership of it.
GUT_DropDownButtonHandler* s_windowListHandler = nullptr;

// One press is followed at a time, whichever bar it began on.
bool sMouseButtonPress = false;
// Measured at press time in the pressed bar's coordinates, so a later relayout does not shift the
// border the pointer has to cross.
QRect sEventCurrentTabRect;
QPoint sLastMousePressPos(0, 0);

// Room kept beside the text besides the buttons' own.
constexpr int kTextMargin = 23;
// Added along each tab by tabSizeHint. It exceeds the 23 pixels that shownText takes off again,
// which leaves 9 spare pixels for the text.
constexpr int kExtraTabWidth = 32;
constexpr int kButtonInset = 8;

} // namespace

// ---- button ----

GUT_MainWindowTabBarButton::GUT_MainWindowTabBarButton(QWidget* parent, unsigned int tabId, eBtnType kind)
    : QAbstractButton(parent), m_tabId(tabId), m_type(kind)
{
    // Without focus, a click on a button leaves the keyboard where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    connect(this, &QAbstractButton::clicked, this, &GUT_MainWindowTabBarButton::OnClicked);
    lower();
}

// A square: the style's margin on both sides plus the longer side of the icon. A margin of 2 and a
// 16 by 16 icon give 2 * 2 + 16 = 20; without an icon only the margins remain.
QSize GUT_MainWindowTabBarButton::sizeHint() const
{
    ensurePolished();
    int side = 2 * style()->pixelMetric(QStyle::PM_DockWidgetTitleBarButtonMargin, nullptr, this);
    if (!icon().isNull()) {
        const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        const QSize pm = icon().actualSize(QSize(iconSize, iconSize));
        side += std::max(pm.width(), pm.height());
    }
    return QSize(side, side);
}

void GUT_MainWindowTabBarButton::OnClicked() { emit tabButtonClicked(m_tabId, m_type); }

void GUT_MainWindowTabBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect().adjusted(2, 2, -2, -2);
    if (isDown()) {
        QStyleOption opt;
        opt.initFrom(this);
        r.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                    style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
    }
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : underMouse() ? QIcon::Active : QIcon::Normal;
    const QPixmap pm = icon().pixmap(QSize(iconSize, iconSize), devicePixelRatio(), mode,
                                     isDown() ? QIcon::On : QIcon::Off);
    style()->drawItemPixmap(&p, r, Qt::AlignCenter, pm);
}

void GUT_MainWindowTabBarButton::enterEvent(QEnterEvent* e)
{
    // paintEvent picks the icon mode by hover, so crossing the border needs a repaint. A disabled
    // button looks the same either way and is spared it.
    if (isEnabled())
        update();
    QAbstractButton::enterEvent(e);
}

void GUT_MainWindowTabBarButton::leaveEvent(QEvent* e)
{
    if (isEnabled())
        update();
    QAbstractButton::leaveEvent(e);
}

// ---- bar ----

GUT_MainWindowTabBar::GUT_MainWindowTabBar(QWidget* parent) : QTabBar(parent)
{
    // The bar keeps its tabs at their own widths.
    setExpanding(false);
}

void GUT_MainWindowTabBar::SetWindowListHandler(GUT_DropDownButtonHandler* handler) { s_windowListHandler = handler; }

GUT_DropDownButtonHandler* GUT_MainWindowTabBar::WindowListHandler() { return s_windowListHandler; }

// Only records the kind; the widgets appear with the next UpdateButton. The width of rect is what
// tabSizeHint and shownText later reserve on every tab, so a repeated kind must return early or
// its room would be counted twice.
void GUT_MainWindowTabBar::addButton(GUT_MainWindowTabBarButton::eBtnType kind, const QIcon& icon, const QRect& rect)
{
    if (hasButton(kind))
        return;
    m_buttonDefs.append({kind, icon, rect});
    m_totalButtonWidth += rect.width();
    updateGeometry();
}

bool GUT_MainWindowTabBar::hasButton(GUT_MainWindowTabBarButton::eBtnType kind) const
{
    for (const s_ButtonDef& def : m_buttonDefs)
        if (def.type == kind)
            return true;
    return false;
}

GUT_MainWindowTabBarButton* GUT_MainWindowTabBar::button(unsigned int tabId,
                                                          GUT_MainWindowTabBarButton::eBtnType kind) const
{
    // A lookup with find, since indexing would insert an empty entry that buttonTabIds would then
    // list.
    auto it = m_buttons.find(tabId);
    if (it == m_buttons.end())
        return nullptr;
    auto b = it->second.find(kind);
    return b == it->second.end() ? nullptr : b->second.data();
}

QList<unsigned int> GUT_MainWindowTabBar::buttonTabIds() const
{
    QList<unsigned int> ids;
    for (const auto& entry : m_buttons)
        ids.append(entry.first);
    return ids;
}

// Yields 0 for an index out of range, for tab data that is no number and for a number above 32
// bits, so callers need to test for one value only.
unsigned int GUT_MainWindowTabBar::TabIdAt(int index) const
{
    if (index < 0 || index >= count())
        return 0;
    bool ok = false;
    const QVariant data = tabData(index);
    const qulonglong id = data.toULongLong(&ok);
    return ok && id <= 0xffffffffULL ? static_cast<unsigned int>(id) : 0;
}

int GUT_MainWindowTabBar::tabIndexOf(unsigned int tabId) const
{
    for (int i = 0; i < count(); ++i)
        if (TabIdAt(i) == tabId)
            return i;
    return -1;
}

bool GUT_MainWindowTabBar::IsVertical() const
{
    const Shape s = shape();
    return s == RoundedWest || s == RoundedEast || s == TriangularWest || s == TriangularEast;
}

void GUT_MainWindowTabBar::UpdateTabTitle(quintptr tabId, QString newTitle)
{
    const int index = tabIndexOf(static_cast<unsigned int>(tabId));
    // The cast above drops the high bits: 0x100000001 would find the tab with id 1. Comparing at
    // full width keeps such an id from renaming a tab that is not its own.
    if (index >= 0 && static_cast<quintptr>(TabIdAt(index)) == tabId)
        setTabText(index, newTitle);
}

// Brings the button widgets in line with the tabs and can be called at any time: existing buttons
// are kept and merely moved, missing ones are created. Buttons belong to the tab id and not to the
// index, so they follow a tab that changes its place.
void GUT_MainWindowTabBar::UpdateButton()
{
    // Buttons of ids that no tab carries any more go.
    if (static_cast<size_t>(count()) < m_buttons.size()) {
        for (auto it = m_buttons.begin(); it != m_buttons.end();) {
            if (tabIndexOf(it->first) < 0) {
                for (auto& b : it->second)
                    delete b.second.data();
                // The erased iterator is no longer valid; erase hands back the next entry to go on
                // with.
                it = m_buttons.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int i = 0; i < count(); ++i) {
        const unsigned int id = TabIdAt(i);
        // A tab just inserted carries no data yet. It is passed over here and gets its buttons in
        // a later pass, once its id is set.
        if (id == 0)
            continue;
        auto& buttons = m_buttons[id];
        for (const s_ButtonDef& def : m_buttonDefs) {
            // The pointer turns null when a button is deleted elsewhere, and then the button is
            // made anew.
            if (buttons.count(def.type) && buttons[def.type])
                continue;
            auto* b = new GUT_MainWindowTabBarButton(this, id, def.type);
            connect(b, &GUT_MainWindowTabBarButton::tabButtonClicked, this, &GUT_MainWindowTabBar::buttonActivated);
            b->setIcon(def.icon);
            b->resize(def.rect.isValid() ? def.rect.size() : b->sizeHint());
            buttons[def.type] = b;
        }
        // Right to left in ascending kind, 8 pixels in from the tab's end.
        const QRect tab = tabRect(i);
        // Length taken so far from the tab's end. For a tab spanning x 0 to 119 and two buttons 16
        // wide, Close lands at 120 - 8 - 16 = 96 and Float at 120 - 8 - 32 = 80.
        int used = 0;
        for (auto& entry : buttons) {
            GUT_MainWindowTabBarButton* b = entry.second;
            if (!b)
                continue;
            if (IsVertical()) {
                used += b->height();
                b->move(tab.left() + (tab.width() - b->width()) / 2 + 1, tab.bottom() + 1 - kButtonInset - used);
            } else {
                used += b->width();
                b->move(tab.right() + 1 - kButtonInset - used, tab.top() + (tab.height() - b->height()) / 2 + 1);
            }
            b->setVisible(isTabEnabled(i));
            b->setEnabled(isTabEnabled(i));
        }
    }
}

// The second pass runs from the event loop, because a caller sets the tab data only after the
// insertion has returned; the first pass still sees id 0 for the new tab.
void GUT_MainWindowTabBar::ScheduleUpdateButton()
{
    UpdateButton();
    QTimer::singleShot(0, this, &GUT_MainWindowTabBar::UpdateButton);
}

void GUT_MainWindowTabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    ScheduleUpdateButton();
}

void GUT_MainWindowTabBar::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    ScheduleUpdateButton();
}

void GUT_MainWindowTabBar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    // The tab rectangles have just changed; without this the buttons would stay at the old tab
    // ends.
    UpdateButton();
}

// Trades the style's horizontal padding for the buttons' width and the fixed extra. With a padding
// of 24 and two buttons 16 wide the tab grows by -24 + 32 + 32 = 40 pixels.
QSize GUT_MainWindowTabBar::tabSizeHint(int index) const
{
    QSize s = QTabBar::tabSizeHint(index);
    QStyleOptionTab opt;
    initStyleOption(&opt, index);
    const int hspace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
    const int extra = -hspace + m_totalButtonWidth + kExtraTabWidth;
    // Along the tab: the height of a vertical one.
    if (IsVertical())
        s.setHeight(s.height() + extra);
    else
        s.setWidth(s.width() + extra);
    return s;
}

// Cuts the text to what the buttons leave: a tab 150 long with 32 pixels of buttons has 150 - 32 -
// 23 = 95 for it. The room is held at 0 or more for tabs shorter than that.
QString GUT_MainWindowTabBar::shownText(int index) const
{
    const QRect r = tabRect(index);
    const int room = (IsVertical() ? r.height() : r.width()) - m_totalButtonWidth - kTextMargin;
    return fontMetrics().elidedText(tabText(index), Qt::ElideRight, std::max(room, 0), Qt::TextShowMnemonic);
}

// Replaces the base painting so that the tabs can show shownText instead of the text the style
// would elide by itself. The options are collected first because the base line needs the union of
// all tab rectangles before any tab is drawn.
void GUT_MainWindowTabBar::paintEvent(QPaintEvent* e)
{
    QStylePainter p(this);
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = shape();
    base.documentMode = documentMode();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    switch (shape()) {
    case RoundedNorth:
    case TriangularNorth:
        base.rect = QRect(0, height() - overlap, width(), overlap);
        break;
    case RoundedSouth:
    case TriangularSouth:
        base.rect = QRect(0, 0, width(), overlap);
        break;
    case RoundedEast:
    case TriangularEast:
        base.rect = QRect(0, 0, overlap, height());
        break;
    case RoundedWest:
    case TriangularWest:
        base.rect = QRect(width() - overlap, 0, overlap, height());
        break;
    }

    QList<QStyleOptionTab> tabs;
    int selected = -1;
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab tab;
        initStyleOption(&tab, i);
        if (!(tab.state & QStyle::State_Enabled))
            tab.palette.setCurrentColorGroup(QPalette::Disabled);
        tab.text = shownText(i);
        base.tabBarRect |= tab.rect;
        if (i == currentIndex()) {
            base.selectedTabRect = tab.rect;
            selected = tabs.size();
        }
        tabs.append(tab);
    }
    if (drawBase())
        p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    // The selected tab last, over its neighbours.
    for (int i = 0; i < tabs.size(); ++i)
        if (i != selected && tabs[i].rect.intersects(e->rect()))
            p.drawControl(QStyle::CE_TabBarTab, tabs[i]);
    if (selected >= 0)
        p.drawControl(QStyle::CE_TabBarTab, tabs[selected]);
}

void GUT_MainWindowTabBar::contextMenuEvent(QContextMenuEvent* e)
{
    auto* menu = new QMenu(this);
    if (s_windowListHandler)
        s_windowListHandler->ConnectToDropDownMenu(GUT_DropDownButtonHandler::WindowList, menu);
    menu->exec(e->globalPos());
    e->accept();
    delete menu;
}

bool GUT_MainWindowTabBar::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ToolTip: {
        // Both sizes are swapped for a vertical bar, so that width means the length along the tabs
        // in either case.
        QSize have = size(), want = sizeHint();
        if (IsVertical()) {
            have.transpose();
            want.transpose();
        }
        // Tooltips only when the texts are cut.
        if (have.width() < want.width())
            return QTabBar::event(e);
        e->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            // A right click opens the window list; it selects nothing.
            e->ignore();
            return false;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // Accepting a ShortcutOverride keeps the key from firing a shortcut, and swallowing the
        // key events keeps the bar from changing tabs in the middle of a drag.
        if (GUT_MainWindowDockWidget::isDragging()) {
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }

    // The base class goes first, so the signals below are sent after its own handling of the
    // click.
    const bool result = QTabBar::event(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) {
            const QPoint pos = me->position().toPoint();
            sEventCurrentTabRect = tabRect(tabAt(pos));
            sLastMousePressPos = pos;
            sMouseButtonPress = true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (!sMouseButtonPress)
            break;
        if (!sEventCurrentTabRect.contains(me->position().toPoint())) {
            // Leaving the pressed tab drags its dock.
            sMouseButtonPress = false;
            // The id comes from the press position, since the pointer is already outside the tab.
            // The flag is cleared before the signals, so one press reports one drag.
            const quintptr id = TabIdAt(tabAt(sLastMousePressPos));
            emit mousePressed(id, sLastMousePressPos);
            emit mouseMove(id, sLastMousePressPos);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        sMouseButtonPress = false;
        break;
    case QEvent::MouseButtonDblClick: {
        const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
        emit mouseDoubleClick(TabIdAt(tabAt(pos)), pos);
        break;
    }
    case QEvent::Resize:
    case QEvent::Show:
        UpdateButton();
        break;
    default:
        break;
    }
    return result;
}
