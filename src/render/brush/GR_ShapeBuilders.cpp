/*
 * Turns one stroke segment into a filled outline and draws it, or draws a sample of the tip for
 * the user interface. A brush shape adds its angle and squash to the segment and hands it to its
 * builder, which computes the outline in double precision, records it with the centre line into
 * the context's visual builder and returns a display list that is drawn and deleted. Previews skip
 * that path and paint straight through QPainter. Round tips walk a table of directions, while
 * square and flat tips compute their corners directly. The oval table and the tip registry are
 * function statics shared by every caller.
 */
#include "render/brush/GR_ShapeBuilders.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "core/platform/PL_DeviceContext.h"
#include "vector/graphics/CGraphicOps.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// A multiple of four, so the table includes the extreme points on both axes; neighbours are about
// 12.86 degrees apart.
constexpr int kDirections = 28;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

double toRadians(double degrees) { return degrees * kPi / 180.0; }

// Turns counterclockwise for positive angles with y pointing up; a negative angle undoes the same
// turn.
GR_Vector2d rotate(const GR_Vector2d& v, double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

double cross(const GR_Vector2d& a, const GR_Vector2d& b) { return a.x * b.y - a.y * b.x; }

// Angle in [0, 2pi) from 'base' counterclockwise.
double angleFrom(double angle, double base)
{
    // fmod keeps the sign of the dividend, so a negative remainder needs one full turn added: from
    // 350 to 10 degrees gives -340, then 20.
    double d = std::fmod(angle - base, kTwoPi);
    if (d < 0)
        d += kTwoPi;
    return d;
}

// Both vectors run in parallel and in counterclockwise order; hullWalk relies on that order and on
// equal lengths.
struct DirectionTable {
    std::vector<GR_Vector2d> vectors;
    std::vector<double> angles; // polar angle of each vector
};

// Must run again after each change to the vectors, since hullWalk compares these stored angles and
// not the vectors themselves.
void fillAngles(DirectionTable& table)
{
    table.angles.resize(table.vectors.size());
    for (size_t i = 0; i < table.vectors.size(); ++i)
        table.angles[i] = std::atan2(table.vectors[i].y, table.vectors[i].x);
}

const DirectionTable& discTable()
{
    // Built on the first call and constant afterwards, as a disc depends on neither angle nor
    // squash.
    static const DirectionTable table = [] {
        DirectionTable t;
        for (int i = 0; i < kDirections; ++i) {
            const double a = i * kTwoPi / kDirections;
            t.vectors.emplace_back(std::cos(a), std::sin(a));
        }
        fillAngles(t);
        return t;
    }();
    return table;
}

// Remembers the angle and squash it was computed for, so that consecutive segments of one tip
// reuse it.
struct OvalTable : DirectionTable {
    double angle = 0.0;
    double squash = 0.0;
    // Marks the table as filled; before that, angle and squash hold only their starting values.
    bool built = false;
};

OvalTable& ovalStorage()
{
    static OvalTable table;
    return table;
}

// One table serves all oval tips, so the returned reference shows other contents once a call with
// a different angle or squash rebuilds it. The squash must be positive here, which getOutline
// arranges.
OvalTable& ovalTable(double angle, double squash)
{
    OvalTable& table = ovalStorage();
    if (!table.built || table.angle != angle || table.squash != squash) {
        // The storage is reused, so the old directions must go first or the new ones would be
        // appended to them.
        table.vectors.clear();
        const double r = toRadians(angle);
        for (int i = 0; i < kDirections; ++i) {
            const double a = i * kTwoPi / kDirections;
            // The long half axis is 1 and the short one 1 / squash, and the turn comes after the
            // squeeze. With squash 4 and width 8 the ellipse reaches 8 along the angle and 2
            // across it.
            table.vectors.push_back(rotate(GR_Vector2d(std::cos(a), std::sin(a) / squash), r));
        }
        fillAngles(table);
        table.angle = angle;
        table.squash = squash;
        table.built = true;
    }
    return table;
}

// Appends without clearing, as the outline helpers here do; the width acts as the radius.
void wholeShape(const DirectionTable& table, const GR_Point2d& centre, double width, std::vector<GR_Point2d>& out)
{
    for (const GR_Vector2d& v : table.vectors)
        out.push_back(centre + v * width);
}

// The unit directions at which the outer tangents of two discs touch them
// (radii fromWidth and toWidth, centres 'delta' apart): A counterclockwise of
// the stroke's direction, B clockwise. False when one disc holds the other.
bool discTangents(const GR_Vector2d& delta, double fromWidth, double toWidth, GR_Vector2d& a, GR_Vector2d& b)
{
    const double d = delta.GetLength();
    // Also covers discs that touch from the inside, where no two separate outer tangents remain.
    if (d == 0.0 || d <= std::fabs(fromWidth - toWidth))
        return false;
    const GR_Vector2d u = delta / d;
    // The share by which the tangents lean away from the stroke's side normals. With centres 10
    // apart and radii 2 and 7 it is 0.5, so A lies at 120 degrees from the stroke direction
    // instead of 90, and B at -120.
    const double o = (toWidth - fromWidth) / d;
    // Rounding can push the square of o just past 1 when the discs nearly touch inside; the clamp
    // keeps the root from becoming NaN.
    const double c = std::sqrt(std::max(0.0, 1.0 - o * o));
    a = GR_Vector2d(-u.y, u.x) * c - u * o;
    b = GR_Vector2d(u.y, -u.x) * c - u * o;
    return true;
}

// The hull when one end holds the other: the larger end alone.
void largerEnd(const DirectionTable& table, const GR_Point2d& from, const GR_Point2d& to, double fromWidth,
               double toWidth, std::vector<GR_Point2d>& out)
{
    // Equal widths fall to the 'to' end; that happens when both points coincide, and the segment
    // becomes a single dot.
    if (fromWidth > toWidth)
        wholeShape(table, from, fromWidth, out);
    else
        wholeShape(table, to, toWidth, out);
}

// The hull of the two end shapes: directions in the angle from B to A
// (counterclockwise, the side the stroke heads to) are taken on the 'to'
// shape, the others on the 'from' shape; each crossing of a tangent emits its
// two touching points. The result starts at direction 0 of the walk.
void hullWalk(const DirectionTable& table, const GR_Point2d& from, const GR_Point2d& to, const GR_Vector2d& aFrom,
              const GR_Vector2d& aTo, const GR_Vector2d& bFrom, const GR_Vector2d& bTo, double fromWidth,
              double toWidth, std::vector<GR_Point2d>& out)
{
    const double thetaB = std::atan2(bFrom.y, bFrom.x);
    // The 'to' side's share of the full turn, half a turn for equal discs. In the example of radii
    // 2 and 7 it is 240 degrees, so the larger end gets more of the directions.
    const double arc = angleFrom(std::atan2(aFrom.y, aFrom.x), thetaB);
    const int n = static_cast<int>(table.vectors.size());

    // Directions are in counterclockwise order: start at the first after B.
    auto offset = [&](int i) {
        const double d = angleFrom(table.angles[i], thetaB);
        return d == 0.0 ? kTwoPi : d; // on B itself: the 'from' side, last
    };
    // The stored angles jump from pi to -pi, so the start is found by smallest offset from B and
    // not by smallest angle.
    int first = 0;
    for (int i = 1; i < n; ++i)
        if (offset(i) < offset(first))
            first = i;

    std::vector<GR_Point2d> seq;
    // Every table direction appears once, plus two touching points for each of the two tangents:
    // 32 points for 28 directions.
    seq.reserve(n + 4);
    int zeroAt = -1;
    // The walk opens by crossing tangent B, going from the 'from' shape over to the 'to' shape.
    seq.push_back(from + bFrom);
    seq.push_back(to + bTo);
    bool passedA = false;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const bool toSide = offset(i) < arc;
        // The first direction past the arc means tangent A has been crossed, so its points go in
        // before that direction, this time leading from 'to' back to 'from'.
        if (!toSide && !passedA) {
            seq.push_back(to + aTo);
            seq.push_back(from + aFrom);
            passedA = true;
        }
        // Taken after any tangent points were added, so it names the place of direction 0 itself.
        // The loop visits each index once, so it is set for any table that is not empty.
        if (i == 0)
            zeroAt = static_cast<int>(seq.size());
        seq.push_back(toSide ? to + table.vectors[i] * toWidth : from + table.vectors[i] * fromWidth);
    }
    // Every direction fell on the 'to' side, so the crossing at A was not met inside the loop and
    // still has to close the outline.
    if (!passedA) {
        seq.push_back(to + aTo);
        seq.push_back(from + aFrom);
    }
    // A tangent crossed between the last direction and direction 0 belongs
    // at the end of the walk.
    std::rotate(seq.begin(), seq.begin() + zeroAt, seq.end());
    out.insert(out.end(), seq.begin(), seq.end());
}

// Twice the signed area of the triangle o, a, b: positive for a counterclockwise turn, zero when
// the points are in line or two of them coincide.
double turnOf(const GR_Point2d& o, const GR_Point2d& a, const GR_Point2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether the closed polygon turns one way only and holds every point.
bool isConvexHullOf(const GR_Point2d* poly, int n, const std::vector<GR_Point2d>& points)
{
    double scale = 0;
    for (int i = 0; i < n; ++i)
        scale = std::max({scale, std::fabs(poly[i].x - poly[0].x), std::fabs(poly[i].y - poly[0].y)});
    // Turn values are areas, so the tolerance grows with the square of the polygon's extent; the
    // floor keeps it above zero for a polygon shrunk to a point.
    const double eps = 1e-9 * std::max(scale * scale, 1e-12);
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const double t = turnOf(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]);
        // Repeated or collinear points give no direction and are passed over, so a polygon with
        // doubled corners can still qualify.
        if (std::fabs(t) <= eps)
            continue;
        if (sign && (t > 0 ? 1 : -1) != sign)
            return false;
        sign = t > 0 ? 1 : -1;
    }
    // No real turn at all means the polygon has no area and cannot serve as a hull.
    if (!sign)
        return false;
    // Multiplying by the sign makes the inside test work for either winding, which the square tip
    // needs because its six points change winding with the stroke's quadrant.
    for (const GR_Point2d& p : points)
        for (int i = 0; i < n; ++i)
            if (sign * turnOf(poly[i], poly[(i + 1) % n], p) < -eps)
                return false;
    return true;
}

// Counterclockwise hull (monotone chain), from the lowest-leftmost point.
void convexHull(std::vector<GR_Point2d> pts, std::vector<GR_Point2d>& out)
{
    // The chain needs the points ordered by x, then y. The list is taken by value, so sorting
    // leaves the caller's order alone; it must hold at least one point.
    std::sort(pts.begin(), pts.end(), [](const GR_Point2d& a, const GR_Point2d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::vector<GR_Point2d> h(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Popping on a zero turn as well drops points that lie along an edge, so corners shared by
        // both squares do not multiply.
        while (k >= 2 && turnOf(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The way back builds the upper side; 'lower' stops it from popping points of the finished
    // lower side.
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turnOf(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The return pass ends on the starting point again, so that last entry is left out.
    out.insert(out.end(), h.begin(), h.begin() + (k > 1 ? k - 1 : k));
}

bool finite(const GR_Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Bits above the low 24 are ignored: 0x0080FF gives red 255, green 128, blue 0.
QColor colourOf(unsigned long c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The fraction is split over both sides and each margin is rounded up to a whole unit. A width of
// 25 with fraction 0.5 has margins of 7 and leaves 11.
QRectF inset(const QRectF& r, float fraction)
{
    const double dx = std::ceil(r.width() * fraction * 0.5);
    const double dy = std::ceil(r.height() * fraction * 0.5);
    return QRectF(r.left() + dx, r.top() + dy, r.width() - 2 * dx, r.height() - 2 * dy);
}

QRectF toQ(const UT_Rect& r) { return QRectF(r.Left(), r.Top(), r.Width(), r.Height()); }

// Keeps the painter's pen and brush across a preview.
class PenBrushKeeper {
public:
    // The painter is borrowed and must outlive this object. The preview methods create it before
    // calling save, so it puts pen and brush back after their restore.
    explicit PenBrushKeeper(QPainter* p) : m_p(p), m_pen(p->pen()), m_brush(p->brush()) {}
    ~PenBrushKeeper()
    {
        m_p->setPen(m_pen);
        m_p->setBrush(m_brush);
    }

private:
    QPainter* m_p;
    QPen m_pen;
    QBrush m_brush;
};

// The maximum size is painted first because the minimum size is drawn over it; the other order
// would hide the smaller ellipse.
void fillEllipses(QPainter* p, const QRectF& r, unsigned long maxColour, unsigned long minColour, float minInset,
                  float maxInset)
{
    p->setPen(Qt::NoPen);
    p->setBrush(colourOf(maxColour));
    p->drawEllipse(inset(r, maxInset));
    p->setBrush(colourOf(minColour));
    p->drawEllipse(inset(r, minInset));
}

// Changes the painter's transform and leaves it changed, so callers enclose it in save and
// restore.
void rotateAbout(QPainter* p, const QRectF& r, double angle)
{
    const QPointF c = r.center();
    p->translate(c);
    p->rotate(-angle); // screen y points down: counterclockwise on screen
    p->translate(-c);
}

} // namespace

// ---- GR_AbstractShapeBuilder ----

GR_AbstractShapeBuilder::~GR_AbstractShapeBuilder() = default;

VS_CanvasObj* GR_AbstractShapeBuilder::getCanvasObj(CGraphicOps& ops, const GR_Point2d& from, const GR_Point2d& to,
                                                    double fromWidth, double toWidth, double angle, double squash)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    VS_CanvasObjBuilder* builder = part ? part->GetVisualBuilder() : nullptr;
    // A squash of zero is refused for every tip, even those that ignore it, and nothing has been
    // recorded yet when null is returned.
    if (!builder || !finite(from) || !finite(to) || !std::isfinite(fromWidth) || !std::isfinite(toWidth) ||
        !std::isfinite(angle) || !std::isfinite(squash) || squash == 0.0)
        return nullptr;
    std::vector<GR_Point2d> fan;
    // Widths enter as absolute values, so the outline code can treat them as radii.
    getOutline(from, to, std::fabs(fromWidth), std::fabs(toWidth), angle, squash, fan);

    // Recording follows a fixed order: the fan is closed before the line width is set and the
    // centre line opened, and End then yields the list. Coordinates are narrowed to float only
    // here.
    builder->Begin(false);
    builder->BeginTriangleDuv();
    for (const GR_Point2d& p : fan)
        builder->AddVertice(VS_Vector(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f));
    builder->EndObject();
    builder->SetLineWidth(centreLineWidth());
    builder->BeginLineList();
    builder->AddVertice(VS_Vector(static_cast<float>(from.x), static_cast<float>(from.y), 0.0f));
    builder->AddVertice(VS_Vector(static_cast<float>(to.x), static_cast<float>(to.y), 0.0f));
    builder->EndObject();
    return builder->End();
}

// ---- disc ----

void GR_DefaultShapeBuilder::getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth,
                                        double toWidth, double, double, std::vector<GR_Point2d>& out)
{
    const DirectionTable& table = discTable();
    GR_Vector2d a, b;
    if (!discTangents(to - from, fromWidth, toWidth, a, b)) {
        largerEnd(table, from, to, fromWidth, toWidth, out);
        return;
    }
    // The tangent directions are unit vectors, so scaling them by each radius gives the touching
    // points relative to each centre.
    hullWalk(table, from, to, a * fromWidth, a * toWidth, b * fromWidth, b * toWidth, fromWidth, toWidth, out);
}

void GR_DefaultShapeBuilder::drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour,
                                         unsigned long minColour, float minInset, float maxInset, double, double)
{
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    PenBrushKeeper keep(p);
    fillEllipses(p, toQ(rect), maxColour, minColour, minInset, maxInset);
}

// ---- oval ----

const std::vector<GR_Vector2d>& GR_OvalShapeBuilder::Table()
{
    return ovalStorage().vectors;
}

double GR_OvalShapeBuilder::TableAngle() { return ovalStorage().angle; }

double GR_OvalShapeBuilder::TableSquash() { return ovalStorage().squash; }

double GR_OvalShapeBuilder::TouchParameter(double dx, double dy, double angle, double squash)
{
    // The normal of the stroke in the tip's own frame; tan keeps its period,
    // so the angle is folded into (-2pi, 2pi) where the four poles are listed.
    const double phi = std::fmod(std::atan2(dx, -dy) - toRadians(angle), kTwoPi);
    // At these angles tan runs off to infinity and its sign depends on rounding, so a fixed pi/2
    // is returned near them.
    const double poles[4] = {kPi / 2, 3 * kPi / 2, -kPi / 2, -3 * kPi / 2};
    for (double pole : poles)
        if (std::fabs(phi - pole) < 0.001)
            return kPi / 2;
    // For stroke direction (1, -1), angle 0 and squash 4, phi is 45 degrees and the result about
    // 14. The opposite touching point lies half a turn further on.
    return std::atan(std::tan(phi) / squash);
}

void GR_OvalShapeBuilder::getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth,
                                     double angle, double squash, std::vector<GR_Point2d>& out)
{
    // Written as a negated comparison so that NaN also falls back to 1, a plain disc.
    if (!(std::fabs(squash) > 0.0))
        squash = 1.0;
    // A negative squash would mirror the table into clockwise order, which hullWalk cannot follow.
    squash = std::fabs(squash);
    const OvalTable& table = ovalTable(angle, squash);
    // Both ends are the same ellipse at two sizes: unturned and stretched
    // across by the squash they become discs, whose hull is exact; the
    // touching points are found there and brought back. With equal ends they
    // lie at atan(tan(phi) / squash) on each ellipse (TouchParameter).
    const double r = toRadians(angle);
    // Tangency and containment survive this mapping, so the disc test also decides whether one
    // ellipse holds the other.
    auto toDisc = [&](const GR_Vector2d& v) {
        const GR_Vector2d l = rotate(v, -r);
        return GR_Vector2d(l.x, l.y * squash);
    };
    auto fromDisc = [&](const GR_Vector2d& v) { return rotate(GR_Vector2d(v.x, v.y / squash), r); };
    GR_Vector2d a, b;
    if (!discTangents(toDisc(to - from), fromWidth, toWidth, a, b)) {
        largerEnd(table, from, to, fromWidth, toWidth, out);
        return;
    }
    // The mapped vectors are touching points on the unit ellipse and no longer of length 1; the
    // table vectors have the same scale, so both take the same widths.
    a = fromDisc(a);
    b = fromDisc(b);
    hullWalk(table, from, to, a * fromWidth, a * toWidth, b * fromWidth, b * toWidth, fromWidth, toWidth, out);
}

void GR_OvalShapeBuilder::drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour,
                                      unsigned long minColour, float minInset, float maxInset, double angle,
                                      double squash)
{
    QPainter* p = dc.GetPainter();
    if (!p || !(squash > 0.0))
        return;
    PenBrushKeeper keep(p);
    p->save();
    // The long axis fills the rectangle's width and the height shrinks around the middle: a height
    // of 40 with squash 4 gives 10, starting 15 below the top.
    const int h = static_cast<int>(rect.Height() / squash);
    const int top = rect.Top() + (rect.Height() - h) / 2;
    const QRectF r(rect.Left(), top, rect.Width(), h);
    rotateAbout(p, toQ(rect), angle);
    fillEllipses(p, r, maxColour, minColour, minInset, maxInset);
    p->restore();
}

// ---- square ----

void GR_SquareShapeBuilder::Diagonals(double dx, double dy, double& firstRadians, double& secondDegrees)
{
    double degrees = std::atan2(dy, dx) * 180.0 / kPi;
    if (degrees < 0)
        degrees += 360.0;
    if (degrees >= 0 && degrees < 90) {
        firstRadians = -kPi / 4;
        secondDegrees = 45;
    } else if (degrees >= 90 && degrees < 180) {
        firstRadians = -3 * kPi / 4;
        secondDegrees = 135;
    } else if (degrees >= 180 && degrees < 270) {
        firstRadians = 3 * kPi / 4;
        secondDegrees = -135;
    } else {
        firstRadians = kPi / 4;
        secondDegrees = -45;
    }
}

void GR_SquareShapeBuilder::getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth,
                                       double toWidth, double, double, std::vector<GR_Point2d>& out)
{
    double first = 0, second = 0;
    Diagonals(to.x - from.x, to.y - from.y, first, second);
    const GR_Vector2d p(std::cos(first), std::sin(first));
    const GR_Vector2d q(std::cos(toRadians(second)), std::sin(toRadians(second)));
    // Three corners of the 'from' square facing away from the stroke, then three of the 'to'
    // square facing along it. The path is counterclockwise in the first and third quadrants and
    // clockwise in the other two.
    const GR_Point2d six[6] = {from - p * fromWidth, from - q * fromWidth, from + p * fromWidth,
                               to + p * toWidth,     to + q * toWidth,     to - p * toWidth};
    // The six points are the hull of the two squares while their sizes are
    // close; when one square grows past the other's corners they would
    // leave a corner out or fold, and the hull of all eight corners is used.
    std::vector<GR_Point2d> corners;
    for (int i = 0; i < 4; ++i) {
        const GR_Vector2d v(i == 0 || i == 3 ? 1 : -1, i < 2 ? 1 : -1);
        // The width reaches from centre to corner, so half a side is width / sqrt(2): about 7.07
        // for width 10.
        corners.push_back(from + v * (fromWidth / std::sqrt(2.0)));
        corners.push_back(to + v * (toWidth / std::sqrt(2.0)));
    }
    // With half sides 1 and 10 and centres 12 apart along x, the large square's corner (2, -10) is
    // not among the six, so the test fails and the full hull is built.
    if (isConvexHullOf(six, 6, corners)) {
        out.insert(out.end(), six, six + 6);
        return;
    }
    convexHull(corners, out);
}

void GR_SquareShapeBuilder::drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour,
                                        unsigned long minColour, float minInset, float maxInset, double, double)
{
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    PenBrushKeeper keep(p);
    p->save();
    const QRectF r = toQ(rect);
    p->setPen(Qt::NoPen);
    p->setBrush(colourOf(maxColour));
    p->drawRect(inset(r, maxInset));
    p->setBrush(colourOf(minColour));
    p->drawRect(inset(r, minInset));
    p->restore();
}

// ---- flat nib ----

void GR_LineShapeBuilder::getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth,
                                     double toWidth, double angle, double, std::vector<GR_Point2d>& out)
{
    const double r = toRadians(angle);
    const GR_Vector2d n(std::cos(r), std::sin(r));
    // The nib's two ends at 'from', then at 'to' in reverse, so the sides do not cross. At angle
    // 90, from (0, 0) width 2 to (10, 0) width 3 gives (0, -2), (0, 2), (10, 3), (10, -3).
    out.push_back(from - n * fromWidth);
    out.push_back(from + n * fromWidth);
    out.push_back(to + n * toWidth);
    out.push_back(to - n * toWidth);
}

void GR_LineShapeBuilder::drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour,
                                      unsigned long minColour, float minInset, float maxInset, double angle, double)
{
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    PenBrushKeeper keep(p);
    p->save();
    const QRectF r = toQ(rect);
    rotateAbout(p, r, angle);
    const double y = r.center().y();
    // The longer line for the maximum comes first and the minimum is drawn over its middle; the
    // insets shorten the line only lengthwise.
    for (int pass = 0; pass < 2; ++pass) {
        const float fraction = pass == 0 ? maxInset : minInset;
        const double dx = std::ceil(r.width() * fraction * 0.5);
        p->setPen(QPen(colourOf(pass == 0 ? maxColour : minColour), 2));
        p->drawLine(QPointF(r.left() + dx, y), QPointF(r.right() - dx, y));
    }
    p->restore();
}

// ---- GR_BrushShape ----

void GR_BrushShape::draw(CGraphicOps& ops, const GR_Point2d& from, const GR_Point2d& to, double fromWidth,
                         double toWidth)
{
    if (!m_builder)
        return;
    VS_CanvasObj* list = m_builder->getCanvasObj(ops, from, to, fromWidth, toWidth, m_angle, m_squash);
    if (!list)
        return;
    list->Draw(ops, nullptr, false, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0), 9);
    // The list belongs to this call, as getCanvasObj hands over a new one for each segment.
    delete list;
}

void GR_BrushShape::drawPreview(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long maxColour,
                                unsigned long minColour, float minInset, float maxInset)
{
    if (m_builder)
        m_builder->drawPreview(dc, rect, maxColour, minColour, minInset, maxInset, m_angle, m_squash);
}

void GR_BrushShape::getOutline(const GR_Point2d& from, const GR_Point2d& to, double fromWidth, double toWidth,
                               std::vector<GR_Point2d>& out) const
{
    if (m_builder)
        m_builder->getOutline(from, to, fromWidth, toWidth, m_angle, m_squash, out);
}

void GR_BrushShape::PreviewInsets(unsigned minimum, unsigned maximum, bool pressure, float& minInset,
                                  float& maxInset)
{
    // Without pressure both sizes are the maximum, so the two preview shapes coincide unless the
    // small-size limits below differ.
    double lo = pressure ? minimum : maximum;
    double hi = maximum;
    if (lo > 100 || hi > 100) {
        // Sizes above 100 percent are scaled so that the maximum fills the rectangle: 50 and 200
        // become 25 and 100, giving insets 0.75 and 0. The minimum is scaled first, while hi still
        // holds the old maximum.
        lo = hi > 0 ? lo * 100.0 / hi : 100.0;
        hi = 100;
    }
    // Below 10 percent the minimum counts as 0 and leaves the rectangle empty, while the maximum
    // is held at 10 so that it stays visible. Sizes 5 and 8 give insets 1.0 and 0.9.
    minInset = static_cast<float>((100.0 - (lo < 10 ? 0.0 : lo)) / 100.0);
    maxInset = static_cast<float>((100.0 - (hi < 10 ? 10.0 : hi)) / 100.0);
}

// ---- GR_ShapeBuilderList ----

GR_ShapeBuilderList::GR_ShapeBuilderList()
{
    // The keys are the kind numbers used in the table below, and the builders must exist before
    // the tips that borrow them.
    m_builders[0] = new GR_DefaultShapeBuilder;
    m_builders[1] = new GR_LineShapeBuilder;
    m_builders[2] = new GR_SquareShapeBuilder;
    m_builders[3] = new GR_OvalShapeBuilder;
    struct Entry {
        CPenStyle::PenStyleEnum style;
        CPenStyle::PenStyleTypeEnum kind;
        double angle, squash;
    };
    // Columns are style, kind, angle and squash. Style 4, for instance, is an oval turned by 135
    // degrees and four times longer than wide.
    static const Entry table[] = {
        {0, 0, 0, 1},  {1, 3, 0, 4},  {2, 3, 90, 4}, {3, 3, 45, 4}, {4, 3, 135, 4},
        {5, 2, 0, 1},  {6, 1, 0, 1},  {7, 1, 90, 1}, {8, 1, 45, 1}, {9, 1, 135, 1},
    };
    for (const Entry& e : table) {
        // Tips of one kind share a builder; angle and squash live in the tip and are passed along
        // with each call.
        auto* tip = new GR_BrushShape(m_builders[e.kind]);
        tip->SetAngle(e.angle);
        tip->SetSquash(e.squash);
        m_tips[e.style] = tip;
    }
}

GR_ShapeBuilderList::~GR_ShapeBuilderList()
{
    // Tips and builders are both owned here; the tips only borrow their builder, so they go first.
    for (auto& [style, tip] : m_tips)
        delete tip;
    for (auto& [kind, builder] : m_builders)
        delete builder;
}

GR_ShapeBuilderList& GR_ShapeBuilderList::Instance()
{
    // Created on first use and kept until the program ends; the pointers it hands out stay its
    // property.
    static GR_ShapeBuilderList list;
    return list;
}

GR_BrushShape* GR_ShapeBuilderList::GetShape(CPenStyle::PenStyleEnum style) const
{
    // find is used because operator[] would insert a null entry for an unknown style, which
    // iteration over the tips would then meet.
    auto it = m_tips.find(style);
    return it == m_tips.end() ? nullptr : it->second;
}

GR_AbstractShapeBuilder* GR_ShapeBuilderList::GetBuilder(CPenStyle::PenStyleTypeEnum kind) const
{
    auto it = m_builders.find(kind);
    return it == m_builders.end() ? nullptr : it->second;
}
