#pragma once
// The one dispatcher of shortcuts: an application-wide event filter that
// turns a key press into the action whose shortcut it is, through the
// shortcut registry. Each press runs its action at most once; a key bound to
// a disabled action is swallowed. Shortcuts never fire while the
// application refuses them (text fields, modal windows, popups, a drawing
// tool holding the keyboard, a dock being dragged).

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QApplication;
class QKeyEvent;
class QWidget;

class VZS_AcceleratorHandler : public QObject {
    Q_OBJECT
public:
    VZS_AcceleratorHandler(QWidget* widget, QApplication* application);
    ~VZS_AcceleratorHandler() override;

    QWidget* Widget() const { return m_widget; }
    // The sequence a key press is looked up as: Shift only where the key's
    // character does not already imply it.
    static QKeySequence SequenceOf(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
};
