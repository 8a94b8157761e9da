/*
 * A line edit that lets QLineEdit process each key first and then settles whether Return stops
 * here or travels on.
 */
#include "gui/fields/GUT_LineEdit.h"

#include "gui/fields/GUT_FieldText.h"

#include <QKeyEvent>

GUT_LineEdit::GUT_LineEdit(QWidget* parent, const QString& name) : QLineEdit(parent) { setObjectName(name); }

GUT_LineEdit::GUT_LineEdit(const QString& text, QWidget* parent, const char* name) : QLineEdit(text, parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    selectAll();
}

void GUT_LineEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    // The decision comes after the base handler so that it has the last word on the accept flag;
    // an ignored key event goes on to the parent widget.
    if (m_returnPassThrough && GUT_IsReturnKey(event->key()))
        event->ignore();
    else
        GUT_KeepReturnInPanel(event);
}

bool GUT_LineEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride)
        return GUT_ClaimReturnShortcut(event, QLineEdit::event(event));
    return QLineEdit::event(event);
}
