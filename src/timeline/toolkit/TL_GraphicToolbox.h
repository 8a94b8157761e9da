#pragma once
// The drawing primitives of every generic timeline control, over the painter
// a window's paint event opens. Colours are 0x00BBGGRR (red in the lowest
// byte; the top byte ignored), always drawn opaque. Coordinates are window
// pixels, clamped to -32768..32766 so that far scrolled tracks still draw.

#include "core/strings/UT_String.h"

#include <QColor>
#include <QRect>

class QPainter;
class QWidget;
class TL_Bitmap;

// A rectangle from x, y, width, height with clamped edges (right and bottom
// inclusive, as QRect keeps them).
class QSafeRect : public QRect {
public:
    QSafeRect(int x, int y, int width, int height);
    static int ClipCoordinate(int value);
};

class TL_GraphicToolbox {
public:
    enum TextStyle { kBold = 1, kItalic = 2 };

    // Neither is owned.
    TL_GraphicToolbox(QPainter* painter, QWidget* widget) : m_painter(painter), m_widget(widget) {}

    unsigned long GetHilightColor() const;
    unsigned long GetFaceColor() const;
    unsigned long GetDarkShadowColor() const;
    unsigned long GetShadowColor() const;
    unsigned long GetSelectionColor() const;
    unsigned long GetSelectedTextColor() const;
    unsigned long GetTextColor() const;

    static unsigned long CreateDarkerColor(unsigned long colour);
    static unsigned long CreateLighterColor(unsigned long colour);

    void DrawLine(int x1, int y1, int x2, int y2, unsigned long colour, int unused = 0);
    void DrawSolidPolygon(int (*points)[2], int count, unsigned long colour);
    void DrawSolidRectangle(int x, int y, int width, int height, unsigned long colour);
    void DrawBox(int x, int y, int width, int height, unsigned long light, unsigned long face, unsigned long dark,
                 bool left, bool right, bool topSolid, bool bottomSolid, int tickSpacing);
    void DrawInvertTracker(int x, int y, int width, int height);
    void DrawText(int x, int y, int pointSize, const UT_String& text, unsigned long colour, int style);
    static void ComputeTextDimensions(int pointSize, const UT_String& text, int& width, int& height, int style);
    void DrawBitmap(int x, int y, const TL_Bitmap& bitmap);
    void DrawCheckBox(int x, int y, int width, int height, bool enabled, bool checked);

    QPainter* GetPainter() const { return m_painter; }
    QWidget* GetWidget() const { return m_widget; }

    static QColor ToQColor(unsigned long colour);
    static unsigned long FromQColor(const QColor& colour);

private:
    QPainter* m_painter;
    QWidget* m_widget;
};
