/*
 * Shows one message while holding the next: the provider's callback stores a copy in _newMessage,
 * and a zero timer later runs UpdateForNewMessage(), which makes it _message and sets the picture.
 * Presses and hovering test _message, so they follow the picture on display even while a newer
 * message waits.
 */
#include "webmessages/WM_WebMessageWidget.h"

#include "gui/dialogs/WM_AppContext.h"
#include "webmessages/WM_Check.h"

#include <QMouseEvent>
#include <QTimer>

WM_WebMessageWidget::WM_WebMessageWidget(const int& context, QWidget* parent, const char* name)
    : QLabel(parent, Qt::WindowFlags())
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    WM_MessageProvider* provider = WM_MessageProvider::instance();
    WM_ASSERT_TEXT(provider->getCurrentMessage(context, _newMessage), "0");
    _message = _newMessage;
    provider->registerListener(context, this);
    // Without tracking, move events arrive only while a button is held, and hovering would show no
    // tip or hand.
    setAttribute(Qt::WA_MouseTracking);
    setScaledContents(false);
    QTimer::singleShot(0, this, &WM_WebMessageWidget::UpdateForNewMessage);
}

WM_WebMessageWidget::~WM_WebMessageWidget()
{
    // After the provider closed there is nobody to leave.
    if (WM_MessageProvider* provider = WM_MessageProvider::existing())
        provider->unregisterListener(this);
}

void WM_WebMessageWidget::UpdateForNewMessage()
{
    const QSize before = size();
    _message = _newMessage;
    setPixmap(*_message.image());
    setFixedSize(_message.image()->size());
    if (size() != before)
        emit resized();
    update();
}

void WM_WebMessageWidget::OnMessageReady(WM_WebMessage* message)
{
    if (!message)
        return;
    _newMessage = *message;
    // If two messages arrive before the timers fire, both updates show the second one.
    QTimer::singleShot(0, this, &WM_WebMessageWidget::UpdateForNewMessage);
}

void WM_WebMessageWidget::mousePressEvent(QMouseEvent* event)
{
    QString href, alt;
    if (_message.info()->imageMap().test(event->position().toPoint(), href, alt)) {
        if (const WM_AppContext* app = WM_MessageProvider::appContext())
            app->openWebSite(href);
    }
    // Accepted on a miss too, so the press does not travel on to the parent widget.
    event->accept();
}

void WM_WebMessageWidget::mouseMoveEvent(QMouseEvent* event)
{
    QString href, alt;
    if (_message.info()->imageMap().test(event->position().toPoint(), href, alt)) {
        setToolTip(alt);
        setCursor(Qt::PointingHandCursor);
    } else {
        setToolTip(QString());
        setCursor(Qt::ArrowCursor);
    }
}
