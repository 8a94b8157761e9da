#pragma once
// Brush tips: the shape builders that turn one segment of a pressure stroke
// (two points, one width at each end, widths acting as radii in drawing
// units) into a small filled outline, the tips that pair a builder with an
// angle and a squash ratio, and the one registry of the ten tips a pen style
// can name. The brush tool draws its live stroke and, onto the vectorisation
// canvas, its stored stroke through these, so their geometry is the shape of
// every brush stroke a project keeps.
//
// Each segment is recorded into the render context's visual builder as one
// triangle fan (the outline, run once around it) and a line
// list holding the segment itself, then returned as a display list.
// Preview colours are colour words (red in the low byte), always opaque.

#include "core/geometry/UT_Rect.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CPenStyle.h"

#include <map>
#include <memory>
#include <vector>

class CGraphicOps;
class PL_DeviceContext;
class VS_CanvasObj;

class GR_AbstractShapeBuilder {
public:
    virtual ~GR_AbstractShapeBuilder();
    // A new display list (the caller's), or null when the context has no
    // visual builder or an argument is not finite. angle in degrees.
    virtual VS_CanvasObj* getCanvasObj(CGraphicOps& ops, const GR_Point2d& from, const GR_Point2d& to,
                                       double fromWidth, double toWidth, double angle, double squash);
    // The tip's preview inside rect: insets are the fractions of the
    // rectangle the maximum and the minimum size leave empty.
    virtual void drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour,
                             unsigned long minColour, float minInset, float maxInset, double angle,
                             double squash) = 0;
    // The fan's points, in the order recorded.
    virtual void getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth,
                            double angle, double squash, std::vector<GR_Point2d>& out) = 0;
    // Line width of the segment's centre line in the display list.
    virtual float centreLineWidth() const { return 1.0f; }
};

// Disc: the hull of the two end discs (28 directions).
class GR_DefaultShapeBuilder : public GR_AbstractShapeBuilder {
public:
    void drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour, unsigned long minColour,
                     float minInset, float maxInset, double angle, double squash) override;
    void getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth, double angle,
                    double squash, std::vector<GR_Point2d>& out) override;
};

// Oval: the hull of two ellipses squash times longer than wide, turned by
// the angle. The direction table is rebuilt when angle or squash changes.
class GR_OvalShapeBuilder : public GR_AbstractShapeBuilder {
public:
    void drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour, unsigned long minColour,
                     float minInset, float maxInset, double angle, double squash) override;
    void getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth, double angle,
                    double squash, std::vector<GR_Point2d>& out) override;

    // The table of the last call, with the angle and squash it was made for
    // (exposed so that its rebuilding can be observed).
    static const std::vector<GR_Vector2d>& Table();
    static double TableAngle();
    static double TableSquash();
    // The parameter t at which the ellipse touches the hull for a stroke
    // direction (dx, dy): atan(tan phi / squash), pi/2 along the long axis.
    static double TouchParameter(double dx, double dy, double angle, double squash);
};

// Square: axis-aligned squares whose corners lie at the widths; ignores
// angle and squash.
class GR_SquareShapeBuilder : public GR_AbstractShapeBuilder {
public:
    void drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour, unsigned long minColour,
                     float minInset, float maxInset, double angle, double squash) override;
    void getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth, double angle,
                    double squash, std::vector<GR_Point2d>& out) override;
    float centreLineWidth() const override { return 2.0f; }

    // The diagonal pair for a stroke direction: the first in radians, the
    // second in degrees.
    static void Diagonals(double dx, double dy, double& firstRadians, double& secondDegrees);
};

// Flat nib: a line at the angle; ignores squash.
class GR_LineShapeBuilder : public GR_AbstractShapeBuilder {
public:
    void drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour, unsigned long minColour,
                     float minInset, float maxInset, double angle, double squash) override;
    void getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth, double angle,
                    double squash, std::vector<GR_Point2d>& out) override;
    float centreLineWidth() const override { return 2.0f; }
};

class GR_BrushShape {
public:
    explicit GR_BrushShape(GR_AbstractShapeBuilder* builder) : m_builder(builder) {}

    // Builds the segment's display list, draws it at once and drops it.
    void draw(CGraphicOps& ops, const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth);
    void drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour, unsigned long minColour,
                     float minInset, float maxInset);

    // The fan's points of a segment drawn with this tip.
    void getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth,
                    std::vector<GR_Point2d>& out) const;

    GR_AbstractShapeBuilder* GetBuilder() const { return m_builder; }
    double GetAngle() const { return m_angle; }
    double GetSquash() const { return m_squash; }
    void SetAngle(double degrees) { m_angle = degrees; }
    void SetSquash(double squash) { m_squash = squash; }

    // The insets the pen-style editor passes to drawPreview for a pen's
    // sizes (percentages), pressure following or not.
    static void PreviewInsets(unsigned minimum, unsigned maximum, bool pressure, float& minInset, float& maxInset);

private:
    GR_AbstractShapeBuilder* m_builder; // not owned
    double m_angle = 0.0;
    double m_squash = 1.0;
};

class GR_ShapeBuilderList {
public:
    using TipMap = std::map<CPenStyle::PenStyleEnum, GR_BrushShape*>;
    using const_iterator = TipMap::const_iterator;

    virtual ~GR_ShapeBuilderList();
    GR_ShapeBuilderList(const GR_ShapeBuilderList&) = delete;
    GR_ShapeBuilderList& operator=(const GR_ShapeBuilderList&) = delete;

    static GR_ShapeBuilderList& Instance();

    // Null for a style outside the table.
    GR_BrushShape* GetShape(CPenStyle::PenStyleEnum style) const;
    // The builder of a kind (0 disc, 1 flat nib, 2 square, 3 oval), or null.
    GR_AbstractShapeBuilder* GetBuilder(CPenStyle::PenStyleTypeEnum kind) const;
    const_iterator BeginShape() const { return m_tips.begin(); }
    const_iterator EndShape() const { return m_tips.end(); }

private:
    GR_ShapeBuilderList();

    std::map<CPenStyle::PenStyleTypeEnum, GR_AbstractShapeBuilder*> m_builders;
    TipMap m_tips;
};
