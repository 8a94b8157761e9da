/*
 * Fits a popup to its message picture and lets a button or a key accept it. A size change in the
 * message widget reaches updatePos() through resized(), and updatePos() then refits widget, dialog
 * and button together. The first show repeats that placement once before the base class handles
 * the event, then hands the keyboard to the button.
 */
#include "webmessages/WM_WebMessageDlg.h"

#include "webmessages/WM_WebMessageWidget.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

WM_WebMessageDlg::WM_WebMessageDlg(const int& context, QWidget* parent, const char* name)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(true);
    _message = new WM_WebMessageWidget(context, this, "webMessage");
    _close = new QToolButton(_message);
    _close->setObjectName(QStringLiteral("closeBtn"));
    _close->setText(tr("Close"));
    _close->setFixedSize(80, 25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_message);
    connect(_close, &QToolButton::clicked, this, &QDialog::accept);
    // Connected before the first update so the first size places the popup.
    connect(_message, &WM_WebMessageWidget::resized, this, &WM_WebMessageDlg::updatePos);
    _message->UpdateForNewMessage();
    _close->show();
    // Called directly as well, since resized() is not emitted when the picture's size equals the
    // widget's earlier size.
    updatePos();
}

void WM_WebMessageDlg::updatePos()
{
    // Never smaller than the button with its margins: a message without a
    // picture must still be closable with the pointer.
    const QSize least(_close->width() + 2 * kMargin, _close->height() + 2 * kMargin);
    const QSize picture = _message->pixmap().size();
    // Width and height grow independently: least is 100 x 45, so a 60 x 200 picture gives 100 x
    // 200.
    const QSize size = picture.expandedTo(least);
    if (_message->size() != size)
        _message->setFixedSize(size);
    setFixedSize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size);
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    // Relative to the message, the button's parent: at 400 x 300 the button goes to 310, 265.
    _close->move(size.width() - _close->width() - kMargin, size.height() - _close->height() - kMargin);
    update();
}

void WM_WebMessageDlg::polish()
{
    updatePos();
    ensurePolished();
}

void WM_WebMessageDlg::showEvent(QShowEvent* event)
{
    if (!_polished) {
        _polished = true;
        polish();
    }
    QDialog::showEvent(event);
    // A frameless window is not given the focus by every window manager.
    raise();
    activateWindow();
    _close->setFocus(Qt::ActiveWindowFocusReason);
}

void WM_WebMessageDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
