/*
 * Lets QSpinBox handle a step, key press or shortcut override first and then adds to it: a commit
 * signal, or a Return helper run on the same event.
 */
#include "gui/fields/GUT_SpinBox.h"

#include "gui/fields/GUT_FieldText.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

GUT_SpinBox::GUT_SpinBox(QWidget* parent) : QSpinBox(parent) {}

GUT_SpinBox::GUT_SpinBox(QWidget* parent, const QString& name) : QSpinBox(parent) { setObjectName(name); }

void GUT_SpinBox::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    // Zero steps commit nothing; a step against the end of the range still emits, though the value
    // stays.
    if (steps != 0)
        emit editingFinished();
}

void GUT_SpinBox::inputMethodEvent(QInputMethodEvent* event)
{
    QCoreApplication::sendEvent(lineEdit(), event);
}

void GUT_SpinBox::keyPressEvent(QKeyEvent* event)
{
    QSpinBox::keyPressEvent(event);
    GUT_KeepReturnInPanel(event);
}

bool GUT_SpinBox::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride)
        return GUT_ClaimReturnShortcut(event, QSpinBox::event(event));
    return QSpinBox::event(event);
}
