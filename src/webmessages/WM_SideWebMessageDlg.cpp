/*
 * Wraps a dialog and a message widget into one fixed-size window. The constructor takes the
 * wrapped dialog in as a child, and updateLayout then brings message, toggle and size in line with
 * _showMessage; it runs again after each toggle click, when the message reports a new size and at
 * first show. The toggle floats above the layout, so resizeEvent places it. The end of the wrapped
 * dialog comes back through onNestedDlgDone, and the destructor releases that dialog.
 */
#include "webmessages/WM_SideWebMessageDlg.h"

#include "gui/dialogs/WM_NestedDialog.h"
#include "webmessages/WM_Check.h"
#include "webmessages/WM_WebMessageWidget.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

WM_SideWebMessageDlg::WM_SideWebMessageDlg(WM_NestedDialog* nested, const int& context, const QPixmap& leftPxm,
                                           const QPixmap& rightPxm, bool hideToggle, bool showMessage,
                                           QWidget* parent, const char* name)
    : QDialog(parent, nested ? nested->windowFlags() : Qt::WindowFlags()),
      _leftPxm(leftPxm),
      _rightPxm(rightPxm),
      _showMessage(showMessage),
      _hideToggle(hideToggle)
{
    _nested = nested;
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (nested) {
        setModal(nested->windowModality() != Qt::NonModal);
        setWindowTitle(nested->windowTitle());
        // Re-parenting with empty flags turns the dialog into a plain child and hides it. Its
        // flags, modality, title and size are therefore read beforehand, and the size is set again
        // afterwards.
        const QSize size = nested->size();
        nested->setParent(this, Qt::WindowFlags());
        nested->move(0, 0);
        nested->resize(size);
    }
    _message = new WM_WebMessageWidget(context, this, "webMessage");
    _toggle = new QToolButton(this);
    _toggle->setObjectName(QStringLiteral("showHideWebMessage"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (nested)
        layout->addWidget(nested, 0);
    layout->addWidget(_message, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!WM_ASSERT(!_leftPxm.isNull() && !_rightPxm.isNull()))
        _hideToggle = true;

    if (nested)
        connect(nested, &WM_NestedDialog::dlgDone, this, &WM_SideWebMessageDlg::onNestedDlgDone);
    connect(_message, &WM_WebMessageWidget::resized, this, &WM_SideWebMessageDlg::updateLayout);
    connect(_toggle, &QToolButton::clicked, this, &WM_SideWebMessageDlg::onShowHideWebMessage);
    updateLayout();
}

WM_SideWebMessageDlg::~WM_SideWebMessageDlg()
{
    // The wrapped dialog outlives us.
    if (_nested) {
        // Must happen in this body: the base class destructor deletes the remaining children, and
        // the wrapped dialog would be among them.
        _nested->disconnect(this);
        _nested->setParent(nullptr, Qt::WindowFlags());
        _nested->move(0, 0);
    }
}

void WM_SideWebMessageDlg::updateLayout()
{
    if (_showMessage) {
        _message->show();
        // Deferred until control returns to the event loop, after the message has been shown,
        // because adjustSize reads its width. Passing this as the context drops the call if the
        // dialog is destroyed first.
        QTimer::singleShot(0, this, &WM_SideWebMessageDlg::adjustSize);
    } else {
        adjustSize();
        _message->hide();
    }
    if (_hideToggle) {
        _toggle->hide();
        return;
    }
    _toggle->show();
    const QPixmap& icon = _showMessage ? _leftPxm : _rightPxm;
    _toggle->setIcon(QIcon(icon));
    _toggle->setIconSize(icon.size());
    _toggle->setAutoRaise(true);
    // The button is 15 pixels larger than its icon each way, so a 16 x 16 icon gives 31 x 31. It
    // overlaps the other widgets and has to be raised to stay clickable.
    _toggle->setFixedSize(icon.width() + 15, icon.height() + 15);
    _toggle->raise();
}

void WM_SideWebMessageDlg::adjustSize()
{
    const QSize nested = _nested ? _nested->size() : QSize(0, 0);
    if (_showMessage)
        setFixedSize(nested.width() + _message->width(), nested.height());
    else
        setFixedSize(nested);
}

void WM_SideWebMessageDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Right edge, vertically centred: at 800 x 400 a 31 x 31 button goes to x = 769, y = 200 - 15
    // = 185.
    _toggle->move(width() - _toggle->width(), height() / 2 - _toggle->height() / 2);
}

void WM_SideWebMessageDlg::showEvent(QShowEvent* event)
{
    if (!_polished) {
        // Set before the call so that polish() runs once. Waiting for the first show lets an
        // override in a derived class take effect, which a call from the constructor would not.
        _polished = true;
        polish();
    }
    QDialog::showEvent(event);
}

void WM_SideWebMessageDlg::onShowHideWebMessage()
{
    _showMessage = !_showMessage;
    updateLayout();
}

void WM_SideWebMessageDlg::onNestedDlgDone()
{
    // The guarded pointer is null when the wrapped dialog has been deleted; this dialog then ends
    // as rejected.
    done(_nested ? _nested->result() : QDialog::Rejected);
}

void WM_SideWebMessageDlg::reject()
{
    // Embedded in another window it is a page, not a dialog to dismiss.
    if ((int(windowType()) & int(Qt::Window)) != 0)
        QDialog::reject();
}

void WM_SideWebMessageDlg::polish()
{
    ensurePolished();
    updateLayout();
    QPalette palette = this->palette();
    palette.setColor(backgroundRole(), background());
    setPalette(palette);
    // Needed when embedded, since a child widget does not fill its own background by default.
    setAutoFillBackground(true);
}
