#pragma once
// The current message of one context as a picture: its image-map areas open
// their links (through the application context, which opens http and https
// addresses only) on a press of any button and show their alt text and the
// pointing hand while the pointer is over them.
//
// The widget registers itself with the provider for its context when built,
// so a message that arrives while it is open replaces the picture (from the
// event loop, never inside the provider's call), and leaves when destroyed.
// Its fixed size is the picture's; resized() tells when that changed.

#include "webmessages/WM_MessageProvider.h"

#include <QLabel>

class WM_WebMessageWidget : public QLabel, public WM_MsgListener {
    Q_OBJECT
public:
    WM_WebMessageWidget(const int& context, QWidget* parent = nullptr, const char* name = nullptr);
    ~WM_WebMessageWidget() override;

    // Keeps a copy and shows it at the next turn of the event loop.
    void OnMessageReady(WM_WebMessage* message) override;
    // The message on display.
    const WM_WebMessage& message() const { return _message; }

signals:
    void resized();

public slots:
    // Shows the last message handed over and takes its picture's size.
    virtual void UpdateForNewMessage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    WM_WebMessage _message;
    WM_WebMessage _newMessage;
};
