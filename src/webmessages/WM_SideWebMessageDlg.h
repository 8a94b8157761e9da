#pragma once
// Shows a context's message beside another dialog (a WM_NestedDialog, the
// start-page wizard): the wrapped dialog on the left, the message on the
// right, with an optional toggle button on the right edge (left arrow while
// the message shows, right arrow while it is hidden) that hides and shows
// the message. The dialog's size is fixed: the wrapped dialog's, widened by
// the message's width while it shows.
//
// The wrapped dialog is not owned: it is taken in at construction and given
// back (without parent, hidden) at destruction. Accepting or rejecting it
// ends this dialog with the same code. Embedded as a child widget the side
// dialog ignores Escape; as a window it rejects as dialogs do. Null icons
// hide the toggle for good.

#include "gui/dialogs/WM_NestedDialog.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QToolButton;
class WM_WebMessageWidget;

class WM_SideWebMessageDlg : public QDialog {
    Q_OBJECT
public:
    WM_SideWebMessageDlg(WM_NestedDialog* nested, const int& context, const QPixmap& leftPxm,
                         const QPixmap& rightPxm, bool hideToggle, bool showMessage, QWidget* parent = nullptr,
                         const char* name = nullptr);
    ~WM_SideWebMessageDlg() override;

    bool showsMessage() const { return _showMessage; }
    WM_NestedDialog* nestedDialog() const { return _nested; }
    WM_WebMessageWidget* messageWidget() const { return _message; }
    QToolButton* toggleButton() const { return _toggle; }

    // The page's background while it is shown.
    static QColor background() { return QColor(239, 240, 235); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

protected slots:
    virtual void polish();
    void onShowHideWebMessage();
    void updateLayout();
    void adjustSize();
    void onNestedDlgDone();
    void reject() override;

private:
    // Guarded: its owner may delete it before us.
    QPointer<WM_NestedDialog> _nested;
    WM_WebMessageWidget* _message = nullptr;
    QToolButton* _toggle = nullptr;
    QPixmap _leftPxm;
    QPixmap _rightPxm;
    bool _showMessage = true;
    bool _hideToggle = false;
    bool _polished = false;
};
