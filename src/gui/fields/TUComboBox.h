#pragma once
// A combo box that always has a text field, read-only unless the box was
// made editable: a not-editable one only chooses from its list.

#include <QComboBox>

class TUComboBox : public QComboBox {
    Q_OBJECT
public:
    TUComboBox(QWidget* parent, const char* name);
    TUComboBox(bool editable, QWidget* parent, const char* name);

    bool IsEditable() const { return m_editable; }
    // A new text field is made read-only unless the box is editable.
    void setLineEdit(QLineEdit* edit);

private:
    const bool m_editable;
};
