#pragma once
// The least eye dropper: watches one widget over an image laid at pos with
// size; moving over that area reports the image colour under the pointer
// (ColorChanged) with the dropper cursor, a press inside it ColorSelected.
// Callers hand it a grab of their own widget, never of the whole screen.
// Deleting it removes its filter and ends its connections.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QSize>

class QWidget;

class CUI_EyeDropper : public QObject {
    Q_OBJECT
public:
    CUI_EyeDropper(QObject* parent, const QImage& image, const QPoint& pos, const QSize& size);
    ~CUI_EyeDropper() override;

signals:
    void ColorChanged(QRgb color);
    void ColorSelected(QRgb color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ColorAt(const QPoint& widgetPos, QRgb& color) const;

    QPointer<QWidget> m_widget;
    QImage m_image;
    QPoint m_pos;
    QSize m_size;
    bool m_hadTracking = false;
};
