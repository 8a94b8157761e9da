#pragma once
// Handle and marker shapes for tools and gizmos. VU_Circle and VU_Rectangle
// emit primitives into a builder in world units; VU_RendUtils draws handles
// whose size is fixed in screen pixels whatever the zoom, converts pixel
// sizes to world sizes and draws plain rectangles, circles, lines and the
// origin cross.
//
// Circle plane: the point at angle t of a circle of centre c, axis a and
// radius r is c + r·(az·cos t + ay·sin t, ax·cos t + az·sin t, ay·cos t + ax·sin t):
// axis (0, 0, 1) is the x-y plane (angle 0 on +x, growing towards +y).

#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "canvas/VS_RenderContext.h"

class CDRect;
class CGraphicOps;
class VS_Canvas;
class VS_CanvasObjBuilder;

class VU_Circle {
public:
    // A polyline from the shared 1024-entry tables: 16 segments at levels 2
    // and below, doubling per level up to 1024 at level 8 and above, closed.
    void Build(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius, int level) const;
    // A ring r ± width/2 in 4·2^n segments, two triangles each.
    void BuildThick(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius, int n,
                    float width) const;
    // The ring's segments between the indices of start and end (radians),
    // running clockwise from angle 0; not closed.
    void BuildThickArc(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius, int n,
                       float start, float end, float width) const;
    // A disc of 4·2^n triangles (previous rim point, rim point, centre).
    void BuildFilled(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius,
                     int n) const;
    // A fan in the fill colour, then the rim as a polyline in the outline colour.
    void BuildFilledOutline(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius,
                            int n, const VS_RGBA& fill, const VS_RGBA& outline) const;

    static VS_Vector PointAt(const VS_Vector& centre, const VS_Vector& axis, double radius, double c, double s);
};

class VU_Rectangle {
public:
    // Width and height are full extents, in the plane z = centre z.
    void BuildFilledBoxZ(VS_CanvasObjBuilder& b, const VS_Vector& centre, double width, double height) const;
    // A band of the thickness centred on the edges; when half the thickness
    // exceeds half a side the hole is swallowed and the outer box is filled.
    void BuildThickZ(VS_CanvasObjBuilder& b, const VS_Vector& centre, double width, double height,
                     double thickness) const;
};

// Extends the canvas library's namespace, which holds the pixel-to-world
// displacement the canvas fonts use.
namespace VU_RendUtils {
// The world length of a (k, k) pixel step at the origin, k = pixels/√2 truncated.
double ScreenSizeToWorld(CGraphicOps& ops, double pixels);
void SetBBoxFromPoint(const VS_Matrix& toWorld, const VS_Matrix& fromWorld, CGraphicOps& ops,
                             const VS_Vector& p, CDRect& out, double pixels);
void DrawLine(CGraphicOps& ops, VS_Canvas* canvas, const VS_Vector& a, const VS_Vector& b,
                     unsigned long colour);
void DrawOriginMarkers(CGraphicOps& ops, unsigned long colour);
// In object picking each colour becomes the pick colour of the object drawn.
void DrawRectangle(CGraphicOps& ops, VS_Canvas* canvas, const CDRect& r, bool fill,
                          const VS_RGBA& fillColour, bool border, const VS_RGBA& borderColour, int lineWidth);
void DrawCircle(CGraphicOps& ops, VS_Canvas* canvas, const CDRect& r, bool fill, const VS_RGBA& fillColour,
                       bool border, const VS_RGBA& borderColour, float z, int count);
// Screen-fixed handles centred on p (model space of the visual canvas);
// the angle (degrees) turns the square or rectangle on screen.
void DrawFixedSizeFilledSquare(CGraphicOps& ops, const VS_Vector& p, double angle,
                           const VS_RGBA& borderColour, const VS_RGBA& fillColour, double size);
void DrawFixedSizeFilledDrawRectangle(CGraphicOps& ops, const VS_Vector& p, double angle,
                                  const VS_RGBA& borderColour, const VS_RGBA& fillColour, double width,
                                  double height);
void DrawFixedSizeFilledCircle(CGraphicOps& ops, const VS_Vector& p, const VS_RGBA& borderColour,
                           const VS_RGBA& fillColour, double diameter);
} // namespace VU_RendUtils
