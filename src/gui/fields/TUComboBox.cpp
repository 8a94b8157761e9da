/*
 * Sends the field made at construction through the same setLineEdit that callers use, so one place
 * applies the read-only rule.
 */
#include "gui/fields/TUComboBox.h"

#include <QLineEdit>

TUComboBox::TUComboBox(QWidget* parent, const char* name) : TUComboBox(false, parent, name) {}

TUComboBox::TUComboBox(bool editable, QWidget* parent, const char* name) : QComboBox(parent), m_editable(editable)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setEditable(true);
    // Replaces the field that setEditable made, which did not pass through this class's
    // setLineEdit.
    setLineEdit(new QLineEdit(this));
}

void TUComboBox::setLineEdit(QLineEdit* edit)
{
    if (edit)
        edit->setReadOnly(!m_editable);
    QComboBox::setLineEdit(edit);
}
