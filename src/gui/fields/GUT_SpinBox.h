#pragma once
// The spin box of every form and panel: a step by arrow key, button or wheel
// commits at once (editingFinished), and Return stays in a non-modal panel.

#include <QSpinBox>

class GUT_SpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit GUT_SpinBox(QWidget* parent);
    GUT_SpinBox(QWidget* parent, const QString& name);

    void stepBy(int steps) override;

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};
