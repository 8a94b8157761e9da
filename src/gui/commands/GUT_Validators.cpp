/*
 * Watches application events and runs one validation pass for a burst of them. An accepted event
 * sets m_pending and starts a zero-delay timer; when the event loop gets to it, OnValidate emits
 * validate to the connected slots. While m_pending is set, further events arm nothing. The
 * key-press validator replaces only the event test and shares the rest.
 */
#include "gui/commands/GUT_Validators.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

GUT_IdleTimeValidator::Clock SteadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer]() { return static_cast<int64_t>(timer->elapsed()); };
}

// Events a user causes: input, focus, showing and hiding, activation. Every
// other event (timers, paints, moves, layout, polish, deferred deletes, the
// zero-delay timers of the passes themselves, action changes) follows passes
// and other housekeeping; arming on them would keep passes running forever.
bool UserEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::TouchEnd:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
        return true;
    default:
        return false;
    }
}

} // namespace

GUT_IdleTimeValidator::GUT_IdleTimeValidator() : m_clock(SteadyClock())
{
    restartClock();
    // The filter is installed only here, so GetInstance must first be called after the application
    // object exists; otherwise no event ever arms a pass.
    if (qApp)
        qApp->installEventFilter(this);
}

GUT_IdleTimeValidator* GUT_IdleTimeValidator::GetInstance()
{
    static GUT_IdleTimeValidator* instance = new GUT_IdleTimeValidator;
    return instance;
}

void GUT_IdleTimeValidator::SetClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : SteadyClock();
    restartClock();
}

void GUT_IdleTimeValidator::ConnectItem(QObject* receiver, const char* slot)
{
    if (!receiver || !slot)
        return;
    // Dropping an earlier connection first keeps a repeated ConnectItem from running the slot
    // twice in a pass.
    disconnect(this, SIGNAL(validate()), receiver, slot);
    connect(this, SIGNAL(validate()), receiver, slot);
}

void GUT_IdleTimeValidator::DisconnectItem(QObject* receiver, const char* slot)
{
    if (!receiver || !slot)
        return;
    disconnect(this, SIGNAL(validate()), receiver, slot);
}

void GUT_IdleTimeValidator::OnValidate()
{
    ++m_passes;
    emit validate();
    // Cleared only after the signal: an update slot may show, hide or refocus widgets, and those
    // events would arm another pass if the flag were already down.
    m_pending = false;
    restartClock();
}

bool GUT_IdleTimeValidator::PopupActive() { return QApplication::activePopupWidget() != nullptr; }

void GUT_IdleTimeValidator::arm()
{
    m_pending = true;
    QTimer::singleShot(0, this, &GUT_IdleTimeValidator::OnValidate);
}

bool GUT_IdleTimeValidator::eventFilter(QObject*, QEvent* event)
{
    // With a pass armed at 500 ms, an event at 2499 still finds it pending, while one at 2500
    // reaches the 2000 ms limit and may arm a new pass.
    if (m_pending && elapsed() >= kStaleMs)
        m_pending = false;
    if (m_pending || !UserEvent(event->type()) || PopupActive())
        return false;
    restartClock();
    arm();
    // False lets the event go on to its receiver; the filter only observes.
    return false;
}

GUT_KeyPressValidator* GUT_KeyPressValidator::GetInstance()
{
    // A separate object with its own flag, pass count and connections: items connected to the idle
    // validator are not run by this one.
    static GUT_KeyPressValidator* instance = new GUT_KeyPressValidator;
    return instance;
}

bool GUT_KeyPressValidator::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Shortcut)
        return false;
    if (m_pending || PopupActive())
        return false;
    // A key reaches the window first and then its focus widget: judge it at
    // the widget, where a line edit can be told apart.
    if (type == QEvent::KeyPress && !watched->isWidgetType())
        return false;
    // Typing into these editors arms no pass, nor does a key press while some widget holds the
    // keyboard grab.
    if (qobject_cast<QLineEdit*>(watched) || qobject_cast<QTextEdit*>(watched))
        return false;
    if (QWidget::keyboardGrabber())
        return false;
    arm();
    return false;
}
