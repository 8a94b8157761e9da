/*
 * Hosts a tree of views in a Qt widget, acting as its root: paint, resize, focus, mouse and timer
 * events become view calls, and the installed view's image position is kept in step with a scroll
 * bar. Init should precede InstallView, which sets up the bar through NotifySubChange. Painting
 * goes through the buffer m_back, which is drawn in full when the size, the scroll position or
 * Refresh(true) asks for it and otherwise only gets the overlay pass. Pulsing views share one
 * timer that runs while any of them is registered.
 */
#include "media/editor/SE_ScrollerQt.h"

#include "core/platform/PL_DeviceContext.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <vector>

namespace {

// The editor's form names its two strips by class.
struct RegisterScroller {
    RegisterScroller()
    {
        UI_WidgetFactory::RegisterClass("SE_ScrollerQt", [](QWidget* parent, const QString& name) -> QWidget* {
            auto* scroller = new SE_ScrollerQt(parent);
            scroller->setObjectName(name);
            return scroller;
        });
    }
};
// Exists for its constructor, which registers the class during static initialisation, before a
// form can ask for it by name.
const RegisterScroller g_registerScroller;

UT_Point At(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return UT_Point(p.x(), p.y());
}

} // namespace

SE_ScrollerQt::SE_ScrollerQt(QWidget* parent) : QWidget(parent)
{
    m_id = kRootId;
    // All states start at 0 so that the first show, focus and enable pass through the root's own
    // branches in the setters below.
    m_visible = m_active = m_enabled = 0;
    setFixedHeight(kHeight);
    // Without tracking, Qt sends moves only while a button is down, and the cursor shape would not
    // follow the views.
    setMouseTracking(true);
    // The back buffer covers every pixel: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

SE_ScrollerQt::~SE_ScrollerQt()
{
    // While this is still the root, so the views' pulses leave the set.
    DeleteAllSubViews();
    // The view was deleted with the others above, so the pointer must not outlive it.
    m_installed = nullptr;
    m_pulsing.clear();
    delete m_timer;
    m_timer = nullptr;
}

void SE_ScrollerQt::Init(SE_SoundLevelEditorDlg* dialog, QScrollBar* scrollBar)
{
    m_dialog = dialog;
    m_scrollBar = scrollBar;
    // The unique connection keeps a second Init with the same bar from calling OnHScroll twice per
    // change.
    if (m_scrollBar)
        connect(m_scrollBar, &QScrollBar::valueChanged, this, &SE_ScrollerQt::OnHScroll, Qt::UniqueConnection);
}

void SE_ScrollerQt::InstallView(SE_View* view)
{
    ResizeViewTo(width(), height());
    // A null view only detaches the current one; nothing is deleted here.
    m_installed = view;
    if (!view)
        return;
    // The super-view must be set before the states, which a sub-view takes from it.
    view->SetSuperView(this);
    view->MoveViewTo(0, 0);
    view->ResizeViewTo(width(), height());
    view->SetVisible(true);
    view->SetActive(true);
    view->SetEnable(true);
    NotifySubChange(view);
}

void SE_ScrollerQt::EnableScroller(bool enable)
{
    setEnabled(enable);
}

void SE_ScrollerQt::NotifySubChange(SE_View*)
{
    if (!m_scrollBar || !m_installed)
        return;
    // Changing the maximum can make the bar clamp its value and emit valueChanged, which would
    // scroll the image in the middle of this update.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setMinimum(0);
    // An image 1000 wide in a widget 300 wide gives a maximum of 700; an image that fits gives 0,
    // so there is nothing to scroll.
    m_scrollBar->setMaximum(std::max(m_installed->GetImageWidth() - GetWidth(), 0));
    m_scrollBar->setPageStep(GetWidth());
    m_scrollBar->setValue(m_installed->GetImagePosition().x);
}

void SE_ScrollerQt::OnHScroll(int value)
{
    // A value equal to the current position needs no scroll and no repaint.
    if (!m_installed || !m_scrollBar || value == m_installed->GetImagePosition().x)
        return;
    m_installed->ScrollImageTo(value, m_installed->GetImagePosition().y);
    // A plain update is enough, because paintEvent notices the changed position and draws in full.
    update();
}

// ---- states: a root has no super-view to take them from ----

void SE_ScrollerQt::SetVisible(bool visible)
{
    if (visible && m_visible == 0) {
        m_visible = 1;
        Refresh(true);
        OnShow();
    }
    SE_View::SetVisible(visible);
}

void SE_ScrollerQt::SetActive(bool active)
{
    // The root turns active here only while visible; focus on a hidden root does not call OnActive
    // from this branch.
    if (active && m_active == 0 && m_visible == 1) {
        m_active = 1;
        OnActive();
    }
    SE_View::SetActive(active);
}

void SE_ScrollerQt::SetEnable(bool enable)
{
    if (enable && m_enabled == 0) {
        m_enabled = 1;
        OnEnabled();
    }
    SE_View::SetEnable(enable);
}

void SE_ScrollerQt::showEvent(QShowEvent* event)
{
    // A widget made enabled never hears of it: take its state when shown.
    if (isEnabled())
        SetEnable(true);
    SetVisible(true);
    QWidget::showEvent(event);
}

void SE_ScrollerQt::hideEvent(QHideEvent* event)
{
    SetVisible(false);
    QWidget::hideEvent(event);
}

void SE_ScrollerQt::focusInEvent(QFocusEvent* event)
{
    SetActive(true);
    QWidget::focusInEvent(event);
}

void SE_ScrollerQt::focusOutEvent(QFocusEvent* event)
{
    SetActive(false);
    QWidget::focusOutEvent(event);
}

void SE_ScrollerQt::changeEvent(QEvent* event)
{
    // Qt also sends this event when a parent is enabled or disabled, so the root follows the whole
    // dialog.
    if (event->type() == QEvent::EnabledChange)
        SetEnable(isEnabled());
    QWidget::changeEvent(event);
}

// ---- services for the views ----

void SE_ScrollerQt::ChangeCursor(int cursor)
{
    if (RM_CursorManagerInterface::m_instance)
        RM_CursorManagerInterface::m_instance->ChangeCursor(RM_CursorManagerInterface::Cursor(cursor), this);
}

bool SE_ScrollerQt::GetCursorPosition(UT_Point& p)
{
    // Relative to this widget and not limited to it: the result can be negative or beyond its
    // size, which lets a drag continue outside.
    const QPoint at = mapFromGlobal(QCursor::pos());
    p = UT_Point(at.x(), at.y());
    return true;
}

bool SE_ScrollerQt::GetGraphicContext(PL_DeviceContext& ctx)
{
    // The painter is allocated for this context, so each call needs a matching
    // ReleaseGraphicContext to delete it.
    ctx.SetPainter(new QPainter(this));
    return true;
}

void SE_ScrollerQt::ReleaseGraphicContext(PL_DeviceContext& ctx)
{
    QPainter* painter = ctx.GetPainter();
    // Detached before the delete so that the context never holds a dead painter.
    ctx.SetPainter(nullptr);
    delete painter;
}

void SE_ScrollerQt::Refresh(bool full)
{
    // Refresh(false) leaves a pending full redraw in place; it never cancels one.
    if (full)
        m_fullRedraw = true;
    update();
}

void SE_ScrollerQt::StartPulse(SE_View* view)
{
    // The set ignores a view that is already pulsing, and the timer is created only for the first
    // one.
    m_pulsing.insert(view);
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kPulseMs);
        connect(m_timer, &QTimer::timeout, this, &SE_ScrollerQt::Pulse);
        m_timer->start();
    }
}

void SE_ScrollerQt::StopPulse(SE_View* view)
{
    m_pulsing.erase(view);
    if (m_pulsing.empty())
        StopTimer();
}

void SE_ScrollerQt::StopTimer()
{
    if (!m_timer)
        return;
    // Possibly from inside its own timeout: let the event loop delete it.
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
}

void SE_ScrollerQt::Pulse()
{
    // A view may stop its own pulse, or another's, from its tick: walk a
    // copy and skip the views that left meanwhile.
    const std::vector<SE_View*> views(m_pulsing.begin(), m_pulsing.end());
    for (SE_View* view : views) {
        // A view that left the set may be deleted already, so its pointer is only looked up, not
        // followed.
        if (!m_pulsing.count(view))
            continue;
        // An exception from one view must not keep the others from their tick or escape into Qt's
        // event loop.
        try {
            view->OnPulse();
        } catch (...) {
        }
    }
}

// ---- painting ----

void SE_ScrollerQt::paintEvent(QPaintEvent*)
{
    const UT_Point position = m_installed ? m_installed->GetImagePosition() : UT_Point(0, 0);
    // The kept buffer can be reused only if all of this still matches what was last drawn into it.
    const bool same = width() == m_drawnWidth && position == m_drawnPosition && !m_fullRedraw &&
                      m_back.size() == size();
    if (same) {
        QPainter painter(&m_back);
        PL_DeviceContext ctx(&painter);
        Draw(ctx, true);
        ++m_overlayDraws;
    } else {
        if (m_back.size() != size())
            m_back = QPixmap(size());
        // A new pixmap has undefined content, and an old one still shows the previous picture.
        m_back.fill(Qt::white);
        {
            // The inner block ends this painter before the buffer is drawn to the widget.
            QPainter painter(&m_back);
            PL_DeviceContext ctx(&painter);
            Draw(ctx, false);
        }
        m_drawnWidth = width();
        m_drawnPosition = position;
        m_fullRedraw = false;
        ++m_fullDraws;
    }
    QPainter widget(this);
    widget.drawPixmap(0, 0, m_back);
}

void SE_ScrollerQt::resizeEvent(QResizeEvent* event)
{
    ResizeViewTo(width(), height());
    // The page size and maximum depend on the width: for an image 1000 wide, growing from 300 to
    // 400 lowers the maximum from 700 to 600.
    if (m_installed)
        NotifySubChange(m_installed);
    QWidget::resizeEvent(event);
}

// ---- input ----

void SE_ScrollerQt::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        try {
            // Views read this shared count inside their handlers, as SE_Ruler does to ignore
            // double clicks, so it must be set before MouseDown.
            sClickCount = 1;
            const UT_Point p = At(event);
            MouseDown(p.x, p.y);
        } catch (...) {
        }
    }
    QWidget::mousePressEvent(event);
}

void SE_ScrollerQt::mouseDoubleClickEvent(QMouseEvent* event)
{
    try {
        // Qt delivers a normal press and release first, so a view sees count 1 and then count 2.
        sClickCount = 2;
        const UT_Point p = At(event);
        MouseDown(p.x, p.y);
    } catch (...) {
    }
    QWidget::mouseDoubleClickEvent(event);
}

void SE_ScrollerQt::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && sLastViewClicked) {
        // The release goes to the view that took the press, wherever the cursor is now. The shared
        // pointer is cleared before the call, so it is reset even if the handler throws.
        SE_View* receiver = sLastViewClicked;
        sLastViewClicked = nullptr;
        try {
            const UT_Point p = At(event);
            receiver->MouseUp(p.x, p.y);
        } catch (...) {
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void SE_ScrollerQt::mouseMoveEvent(QMouseEvent* event)
{
    try {
        const UT_Point p = At(event);
        // When no view claims the position, the widget falls back to the cursor it inherits.
        if (!AdjustCursor(p.x, p.y))
            unsetCursor();
    } catch (...) {
    }
    QWidget::mouseMoveEvent(event);
}
