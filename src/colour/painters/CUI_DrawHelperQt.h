#pragma once
// The swatch painters of the colour panels: a plain colour, a gradient or a
// texture drawn into a rectangle. Each fills an image pixel by pixel and
// draws it once, so a painter's clip (a favourite pot's mask) applies per
// pixel. Transparency shows over a checkerboard of 4 by 4 squares, white
// where (column / 4 + row / 4) is even and light grey 0xD2D2D2 where odd.

#include "document/colour/CM_ColorDefs.h"

#include <QImage>

class QPainter;
class QRect;
class CM_Color;

class CUI_DrawHelperQt {
public:
    // Rows 0 to h / 2 the opaque colour, the rows below the colour over the
    // checkerboard; a 1-pixel-high swatch is entirely opaque.
    static void DrawSolidColorRect(const QRect& rect, QPainter& painter, CM_Rgba colour);
    // A texture as its 16 by 16 display bitmap scaled to the rectangle; a
    // plain colour as DrawSolidColorRect; a radial gradient (unless asBar)
    // from the centre outwards; every other gradient left to right.
    static void DrawColorRect(const QRect& rect, QPainter& painter, const CM_StylizedColor& colour, bool asBar);

    // The pixels the two painters draw (rectangles of width or height 0 give
    // a null image); the window's own views and the tests use them.
    static QImage SolidSwatch(int width, int height, const CM_Rgba& colour);
    static QImage GradientSwatch(int width, int height, const CM_Color& colour, const CM_StyleId& style,
                                 bool asBar);
    // The checkerboard colour under pixel (c, r) with the colour over it,
    // packed as QRgb (opaque).
    static unsigned int OverChecker(int c, int r, const CM_Rgba& colour);
};
