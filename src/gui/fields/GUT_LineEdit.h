#pragma once
// The line edit of every form and many panels: Return commits and stays in a
// non-modal panel, and no application shortcut on Return takes it away.

#include <QLineEdit>

class GUT_LineEdit : public QLineEdit {
    Q_OBJECT
public:
    GUT_LineEdit(QWidget* parent, const QString& name);
    // With initial text, all of it selected.
    GUT_LineEdit(const QString& text, QWidget* parent, const char* name);

    // On: Return and Enter go on to the parent widget (a form that acts on
    // them itself) instead of staying in the field; off by default.
    void SetReturnPassThrough(bool on) { m_returnPassThrough = on; }
    bool ReturnPassThrough() const { return m_returnPassThrough; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_returnPassThrough = false;
};
