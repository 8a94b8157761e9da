/*
 * Decides who gets Return or Enter: the modal window if one is active, otherwise the field.
 */
#include "gui/fields/GUT_FieldText.h"

#include <QApplication>
#include <QKeyEvent>

bool GUT_IsReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

void GUT_KeepReturnInPanel(QKeyEvent* event)
{
    if (GUT_IsReturnKey(event->key()) && !QApplication::activeModalWidget())
        event->accept();
}

bool GUT_ClaimReturnShortcut(QEvent* event, bool handled)
{
    if (QApplication::activeModalWidget())
        return handled;
    if (GUT_IsReturnKey(static_cast<QKeyEvent*>(event)->key()))
        event->accept();
    // Without a modal window this holds for every key, though only Return is accepted.
    return true;
}
