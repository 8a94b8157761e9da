#pragma once
// An image button that swaps its picture while the pointer is over it and
// opens its web address in the browser when clicked (http and https only).

#include "core/strings/UT_String.h"

#include <QAbstractButton>
#include <QPixmap>

class QLabel;

class SU_WebButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    explicit SU_WebButtonWidget(QWidget* parent);
    ~SU_WebButtonWidget() override;

    void Initialize(const QPixmap& normal, const QPixmap& hover, const UT_String& tooltip, const UT_String& address);

    const UT_String& Address() const { return m_address; }
    QLabel* ImageLabel() const { return m_imageLabel; }
    const QPixmap& NormalImage() const { return m_normal; }
    const QPixmap& HoverImage() const { return m_hover; }

public slots:
    void OnButtonClicked(bool b);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    UT_String m_address;
    QLabel* m_imageLabel = nullptr;
    QPixmap m_hover;
    QPixmap m_normal;
};
