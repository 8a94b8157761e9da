#pragma once
// The eye dropper: picks a colour from a picture its owner hands it (a grab
// of the owner's own widget or a preview frame, never the whole screen).
// While the pointer moves over the picture's area in the widget it reports
// the colour under it (ColorChanged, with alpha) and shows the colour-picking
// cursor; a press inside the area reports the chosen colour (ColorSelected).
// Every press on the widget is taken for a pick and never reaches it.
// Positions on the area's far edges, or past the picture within the area,
// report opaque white. The owner deletes the dropper when picking ends.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QSize>

class QMouseEvent;
class QPixmap;
class QWidget;

class CUI_EyeDropper : public QObject {
    Q_OBJECT
public:
    // widget is the dropper's parent; origin is where the picture's top-left
    // pixel lies in it and size the area it covers, fixed from now on.
    CUI_EyeDropper(QObject* widget, const QImage& image, const QPoint& origin, const QSize& size);
    ~CUI_EyeDropper() override;

    // The far edges count as inside.
    bool IsInBound(const QPoint& position) const;
    QRgb GetCurrentColor(const QPoint& position) const;
    QPoint LastPosition() const { return m_lastPosition; }

signals:
    void ColorChanged(QRgb color);
    void ColorSelected(QRgb color);

public slots:
    // A new picture (a new preview frame): the colour under the pointer is
    // reported once more from the picture as it was, then the picture and
    // its origin change; the area keeps the size given at construction.
    void OnImageChanged(QPixmap* picture, QPoint origin, QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);

private:
    QPointer<QWidget> m_widget;
    QImage m_image;
    QPoint m_origin;
    QSize m_size;
    QPoint m_lastPosition;
    bool m_hadTracking = false;
};
