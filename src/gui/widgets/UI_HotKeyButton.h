#pragma once
// A push button that records one keyboard shortcut: clicking it checks it
// and takes the keyboard; the next key combination is recorded, shown and
// reported through valueChanged, and the button unchecks and gives the focus
// back to the widget that had it. Keys whose character already carries the
// shift (such as "!") are recorded without Shift. While recording, keys never
// reach menu commands.
//
// The button takes the focus only from the keyboard (tab), never from a
// click, so the widget that had the focus before the click is the one that
// gets it back.

#include <QKeySequence>
#include <QPointer>
#include <QPushButton>

class UI_HotKeyButton : public QPushButton {
    Q_OBJECT
public:
    explicit UI_HotKeyButton(QWidget* parent = nullptr, const char* name = nullptr);

    QKeySequence KeySequence() const { return m_sequence; }
    // Stores and shows the sequence; an empty text shows "None".
    void SetKeySequence(const QKeySequence& sequence);

    // True for the back-tab key and the characters that already include the
    // shift: 0x21 to 0x40, 0x5B to 0x60 and 0x7B to 0x7E.
    static bool IsShiftKey(int key);

    // Records the key (with modifier bits), shows it, reports it and unchecks.
    void NewCharKeyTyped(int key);

signals:
    void valueChanged(const QKeySequence* sequence);

public slots:
    virtual void Toggled(bool on);

protected:
    bool event(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void ShowSequence();

    QKeySequence m_sequence;
    // The widget that had the focus when a recording started; shared by every
    // button, and empty once that widget is gone.
    static QPointer<QWidget> s_previousFocus;
};
