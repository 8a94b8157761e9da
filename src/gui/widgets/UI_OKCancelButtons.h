#pragma once
// The two closing buttons of a dialog: Cancel on the left, OK on the right,
// of one size (the larger of the two texts' sizes), OK the default button.
// The pair's size is fixed at twice that width.

#include <QSize>
#include <QWidget>

class QPushButton;

class UI_OKCancelButtons : public QWidget {
    Q_OBJECT
public:
    explicit UI_OKCancelButtons(QWidget* parent = nullptr, const char* name = nullptr);

    // The pair's fixed size; QWidget::sizeHint is not replaced.
    virtual QSize sizeHint();
    // OK becomes the default and auto-default button, or neither.
    void SetOKDefault(bool on);
    virtual void setPaletteBackgroundColor(const QColor& colour);
    QPushButton* getOKButton() const { return m_ok; }
    QPushButton* getCancelButton() const { return m_cancel; }

signals:
    void clickedOK();
    void clickedCancel();

public slots:
    void EnableBtnOK(bool enable);
    void EnableBtnCancel(bool enable);

private:
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QSize m_size{-1, -1};
};
