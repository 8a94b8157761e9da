#pragma once
// Transient marks above a canvas widget, drawn and erased without
// re-rendering the view: the rubber band and lasso of the selection
// recorders and the text tool's insertion bar.
//
// The overlay is a transparent child widget laid over the canvas widget
// (ignoring the mouse, no background). Its drawing context is an image of
// the widget's size in which the marks are kept; the child shows that image
// over the canvas. Drawing coordinates are the canvas widget's pixels, origin
// at the top left. As a child it follows the canvas wherever it moves; only
// a change of size needs RecreateOverlayWindow.
//
// Without an overlay child the same marks go through the view's canvas as
// overlay primitives (the canvas path).

#include "core/geometry/UT_Rect.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class CGraphicOps;

class DT_OverlayWindow : public QObject {
    Q_OBJECT
public:
    // Becomes a child of canvasWidget; creates the overlay at once when
    // UseNativeOverlay() says so.
    explicit DT_OverlayWindow(QWidget* canvasWidget);
    ~DT_OverlayWindow() override;

    // Whether overlays are made at construction (true in this program).
    static bool UseNativeOverlay();

    // Lays a new overlay child over the whole canvas widget.
    void CreateOverlayWindow();
    // A new overlay unless one exists with exactly the widget's size.
    void RecreateOverlayWindow();
    // Releases the overlay child and its drawing context.
    void DestroyOverlayWindow();

    // Widget pixels, top-left origin. The rubber band is filled in blue at
    // 0.22 and outlined at 0.6; erasing clears it grown by one pixel.
    void DrawSelectRect(const CGraphicOps& ops, int x0, int y0, int x1, int y1, bool flush);
    void EraseSelectRect(const CGraphicOps& ops, int x0, int y0, int x1, int y1, bool flush);
    // The last count segments of points (the ones added since the last draw).
    void DrawLassoPath(const CGraphicOps& ops, const std::vector<UT_Point>& points, int count, bool flush);
    // A black one-pixel line from from to to; erasing clears the overlay.
    void DrawTextCursor(const CGraphicOps& ops, const UT_Point& from, const UT_Point& to);
    void EraseTextCursor(const CGraphicOps& ops, const UT_Point& from, const UT_Point& to);
    // The view's canvas was invalidated; the overlay's marks stay.
    void Clear();

    QWidget* GetWidget() const { return m_widget; }
    // The overlay child over the canvas widget; null without one.
    QWidget* GetOverlayWidget() const;
    bool HasDrawingContext() const { return !m_marks.isNull(); }
    // The marks as drawn so far (premultiplied ARGB of the overlay's size);
    // a null image without a drawing context.
    const QImage& GetMarks() const { return m_marks; }

    // The colours of the canvas path, from the widget's palette.
    QColor BandFillColour() const;
    QColor BandOutlineColour() const;
    QColor LassoColour() const;

public slots:
    void OnCursorDestroyed(QObject* object);

private:
    void flushNow(bool flush);

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_overlay;
    QImage m_marks;
    QColor m_fill;
};
