#pragma once
// The quit popup: a frameless modal dialog showing a context's message with
// a "Close" button lying over the picture, 10 px from its right and bottom
// edges, centred on the primary screen; it takes the keyboard when it shows. The popup is never smaller than the
// button with those margins, so a message without a picture still shows a
// button that closes it; its place is set before it is first shown and
// again whenever the message's size changes.

#include <QDialog>

class QToolButton;
class WM_WebMessageWidget;

class WM_WebMessageDlg : public QDialog {
    Q_OBJECT
public:
    WM_WebMessageDlg(const int& context, QWidget* parent = nullptr, const char* name = nullptr);

    WM_WebMessageWidget* messageWidget() const { return _message; }
    QToolButton* closeButton() const { return _close; }

    static constexpr int kMargin = 10;

protected slots:
    void updatePos();
    virtual void polish();

protected:
    void showEvent(QShowEvent* event) override;
    // Return, Enter and Escape close it as its Close does: the popup never
    // keeps the program from ending.
    void keyPressEvent(QKeyEvent* event) override;

private:
    WM_WebMessageWidget* _message = nullptr;
    QToolButton* _close = nullptr;
    bool _polished = false;
};
