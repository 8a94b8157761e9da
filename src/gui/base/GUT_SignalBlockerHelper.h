#pragma once
// Changes a widget from code without its change signals: the guard blocks
// the widget's signals for its lifetime and then restores the blocking it
// found, so guards nest and an already-blocked widget stays blocked.
//
//     signalBlockerHelper<QSlider> guard(slider);
//     guard->setValue(v);

#include <QObject>

template <class T>
class signalBlockerHelper {
public:
    explicit signalBlockerHelper(T* widget) : m_widget(widget), m_previous(widget->signalsBlocked())
    {
        m_widget->blockSignals(true);
    }
    ~signalBlockerHelper() { m_widget->blockSignals(m_previous); }

    signalBlockerHelper(const signalBlockerHelper&) = delete;
    signalBlockerHelper& operator=(const signalBlockerHelper&) = delete;

    T* operator->() const { return m_widget; }
    T* get() const { return m_widget; }

private:
    T* m_widget;
    bool m_previous;
};
