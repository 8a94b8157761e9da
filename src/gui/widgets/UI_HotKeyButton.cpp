/*
 * Uses the button's checked state as the recording state. Checking it runs Toggled, which
 * remembers the focus widget and grabs the keyboard; event then builds a key code from the first
 * key that is not a bare modifier and passes it to NewCharKeyTyped. Unchecking, by a recorded key
 * or by a loss of focus, runs Toggled again and undoes the grab.
 */
#include "gui/widgets/UI_HotKeyButton.h"

#include <QApplication>
#include <QKeyEvent>

QPointer<QWidget> UI_HotKeyButton::s_previousFocus;

UI_HotKeyButton::UI_HotKeyButton(QWidget* parent, const char* name) : QPushButton(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setDefault(false);
    setAutoDefault(false);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, &UI_HotKeyButton::Toggled);
    ShowSequence();
}

void UI_HotKeyButton::ShowSequence()
{
    const QString text = m_sequence.toString(QKeySequence::NativeText);
    setText(text.isEmpty() ? tr("None") : text);
}

void UI_HotKeyButton::SetKeySequence(const QKeySequence& sequence)
{
    m_sequence = sequence;
    ShowSequence();
}

bool UI_HotKeyButton::IsShiftKey(int key)
{
    return key == Qt::Key_Backtab || (key >= 0x21 && key <= 0x40) || (key >= 0x5B && key <= 0x60) ||
           (key >= 0x7B && key <= 0x7E);
}

void UI_HotKeyButton::NewCharKeyTyped(int key)
{
    m_sequence = QKeySequence(key);
    ShowSequence();
    // The pointer is to the member itself, so a receiver that keeps the sequence must copy it.
    emit valueChanged(&m_sequence);
    setChecked(false);
}

void UI_HotKeyButton::Toggled(bool on)
{
    if (on) {
        // Read before setFocus, which would make this button the focus widget.
        s_previousFocus = QApplication::focusWidget();
        setFocus(Qt::OtherFocusReason);
        grabKeyboard();
    } else {
        releaseKeyboard();
        if (s_previousFocus)
            s_previousFocus->setFocus(Qt::OtherFocusReason);
    }
}

bool UI_HotKeyButton::event(QEvent* e)
{
    const QEvent::Type type = e->type();
    // Handled here and not in keyPressEvent, because the base event would use Tab and Backtab to
    // move the focus before they could be recorded.
    if (isChecked() && (type == QEvent::KeyPress || type == QEvent::Shortcut || type == QEvent::ShortcutOverride)) {
        if (type == QEvent::Shortcut) {
            // A shortcut that got this far is swallowed: recording wins.
            e->accept();
            return true;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        const int code = key->key();
        // A modifier pressed alone ends nothing; recording waits for the key that goes with it.
        if (code == Qt::Key_Shift || code == Qt::Key_Control || code == Qt::Key_Alt || code == Qt::Key_Meta ||
            code == Qt::Key_AltGr || code == 0 || code == Qt::Key_unknown)
            return QPushButton::event(e);
        if (type == QEvent::ShortcutOverride) {
            // Claims the key from the shortcut map; the key press that
            // follows is the one recorded.
            e->accept();
            return true;
        }
        const Qt::KeyboardModifiers mods = key->modifiers();
        int combined = code;
        // Shift with "!" (0x21) is stored as the character alone, while Shift with A (0x41) is
        // outside the ranges and keeps its Shift.
        if ((mods & Qt::ShiftModifier) && !IsShiftKey(code))
            combined |= Qt::SHIFT;
        if (mods & Qt::ControlModifier)
            combined |= Qt::CTRL;
        if (mods & Qt::AltModifier)
            combined |= Qt::ALT;
        if (mods & Qt::MetaModifier)
            combined |= Qt::META;
        NewCharKeyTyped(combined);
        e->accept();
        return true;
    }
    return QPushButton::event(e);
}

void UI_HotKeyButton::focusOutEvent(QFocusEvent*)
{
    // Not passed to the push button in any case.
    if (isChecked())
        setChecked(false);
}
