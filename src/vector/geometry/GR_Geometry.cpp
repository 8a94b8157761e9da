/*
 * Implements arithmetic for points, vectors, affine maps and boxes, with no state beyond each
 * value's own members. Mutating calls return the object itself, so they can be chained. Operations
 * that divide by a length or determinant first compare it with exact zero and then give zero,
 * leave the value alone or report false. Boxes carry an empty flag plus a kind for each side; the
 * containment and union tests read these kinds, while the measuring and clipping methods use the
 * corner values alone. Integer results pass through one saturating conversion.
 */
#include "vector/geometry/GR_Geometry.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// (int) of an already integral double, saturated so that far or non-finite
// values give the nearest representable int instead of undefined behaviour.
int SaturatedInt(double v)
{
    // NaN is the one value unequal to itself. It would fail both range tests below and reach the
    // cast, which is undefined for it.
    if (v != v)
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

}  // namespace

// ---- GR_Point2d ----------------------------------------------------------

GR_Point2d GR_Point2d::operator+(const GR_Vector2d& v) const { return {x + v.x, y + v.y}; }
GR_Point2d GR_Point2d::operator-(const GR_Vector2d& v) const { return {x - v.x, y - v.y}; }
GR_Vector2d GR_Point2d::operator-(const GR_Point2d& p) const { return {x - p.x, y - p.y}; }

GR_Point2d& GR_Point2d::operator+=(const GR_Vector2d& v)
{
    x += v.x;
    y += v.y;
    return *this;
}

GR_Point2d& GR_Point2d::operator-=(const GR_Vector2d& v)
{
    x -= v.x;
    y -= v.y;
    return *this;
}

GR_Point2d& GR_Point2d::operator*=(const GR_Matrix2x3& m)
{
    *this = m.Transform(*this);
    return *this;
}

double GR_Point2d::GetDistance(const GR_Point2d& p) const
{
    double dx = x - p.x;
    double dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

double GR_Point2d::GetDistance() const { return std::sqrt(x * x + y * y); }

GR_Point2d& GR_Point2d::Round(double step)
{
    // With step 1/1024, x = 0.0015 gives 1.536 + 0.5, floored to 2, so x becomes 2/1024. The step
    // divides, so it must not be zero.
    x = std::floor(x / step + 0.5) * step;
    y = std::floor(y / step + 0.5) * step;
    return *this;
}

GR_Point2d& GR_Point2d::Round(const GR_Vector2d& dir, double step)
{
    // With step 1, x = 1.3 becomes 2 for dir.x = 2, but 1 for dir.x = 0 or below.
    x = (dir.x > 0.0 ? std::ceil(x / step) : std::floor(x / step)) * step;
    y = (dir.y > 0.0 ? std::ceil(y / step) : std::floor(y / step)) * step;
    return *this;
}

bool GR_Point2d::IsFinite() const { return std::isfinite(x) && std::isfinite(y); }

GR_Point2d GR_Point2d::Interpolate(const GR_Point2d& p, double u, const GR_Point2d& q, double v,
                                   const GR_Point2d& r)
{
    // The weights add up to 1, so equal points give that same point, up to rounding, and u = v = 0
    // gives r.
    double w = 1.0 - u - v;
    return {u * p.x + v * q.x + w * r.x, u * p.y + v * q.y + w * r.y};
}

// ---- GR_Vector2d ---------------------------------------------------------

double GR_Vector2d::GetLength() const { return std::sqrt(x * x + y * y); }

GR_Vector2d& GR_Vector2d::SetLength(double len)
{
    double L = GetLength();
    // A zero vector has no direction to scale, so it stays zero. A negative len turns the vector
    // round.
    if (L != 0.0) {
        double k = len / L;
        x *= k;
        y *= k;
    }
    return *this;
}

double GR_Vector2d::GetRadian() const
{
    // Signed zeros matter here: atan2(0.0, -0.0) would be π, whereas the zero vector has to give 0
    // whatever its signs.
    if (x == 0.0 && y == 0.0)
        return 0.0;
    return std::atan2(y, x);
}

GR_Vector2d& GR_Vector2d::SetRadian(double angle)
{
    // The length is taken before x is overwritten, since it depends on both old components. A zero
    // vector stays zero at every angle.
    double L = GetLength();
    x = std::cos(angle) * L;
    y = L * std::sin(angle);
    return *this;
}

GR_Vector2d GR_Vector2d::GetRotatedVector(double angle) const
{
    double c = std::cos(angle);
    double s = std::sin(angle);
    return {x * c - y * s, y * c + x * s};
}

GR_Vector2d& GR_Vector2d::Rotate(double angle)
{
    *this = GetRotatedVector(angle);
    return *this;
}

GR_Vector2d GR_Vector2d::GetNormalizedVector() const
{
    double L = GetLength();
    if (L == 0.0)
        return {};
    return {x / L, y / L};
}

GR_Vector2d& GR_Vector2d::Normalize()
{
    *this = GetNormalizedVector();
    return *this;
}

double GR_Vector2d::GetProjectedRatio(const GR_Vector2d& v) const
{
    // Dividing by the squared length of v makes the result a multiple of v itself, not a distance:
    // (3, 4) on (2, 0) gives 6 / 4 = 1.5, and 1.5 · v = (3, 0) is the projection.
    double q = v.x * v.x + v.y * v.y;
    if (q == 0.0)
        return 0.0;
    return (x * v.x + y * v.y) / q;
}

GR_Vector2d GR_Vector2d::GetProjectedVector(const GR_Vector2d& v) const
{
    double q = v.x * v.x + v.y * v.y;
    if (q == 0.0)
        return {};
    double k = (v.x * x + v.y * y) / q;
    return {v.x * k, v.y * k};
}

GR_Vector2d& GR_Vector2d::Project(const GR_Vector2d& v)
{
    *this = GetProjectedVector(v);
    return *this;
}

double GR_Vector2d::GetSin(const GR_Vector2d& v) const
{
    // The product of both squared lengths needs a single square root. The sine is positive when v
    // lies counterclockwise of this vector.
    double g = (x * x + y * y) * (v.x * v.x + v.y * v.y);
    if (g == 0.0)
        return 0.0;
    return (x * v.y - y * v.x) / std::sqrt(g);
}

double GR_Vector2d::GetCos(const GR_Vector2d& v) const
{
    double g = (x * x + y * y) * (v.x * v.x + v.y * v.y);
    if (g == 0.0)
        return 0.0;
    return (x * v.x + y * v.y) / std::sqrt(g);
}

bool GR_Vector2d::IsAligned(const GR_Vector2d& v) const
{
    // A zero vector makes both products 0, so it counts as aligned and also as anti-aligned with
    // everything finite.
    return x * v.y - y * v.x == 0.0 && x * v.x + y * v.y >= 0.0;
}

bool GR_Vector2d::IsAntiAligned(const GR_Vector2d& v) const
{
    return x * v.y - y * v.x == 0.0 && x * v.x + y * v.y <= 0.0;
}

void GR_Vector2d::RoundToUTPoint(UT_Point& p) const
{
    p.x = SaturatedInt(std::floor(x + 0.5));
    p.y = SaturatedInt(std::floor(y + 0.5));
}

GR_Vector2d operator*(const VS_Matrix& m, const UT_Point& p)
{
    // Integers above 2^24 may lose their low bits in the float conversion: 16777217 arrives as
    // 16777216.
    VS_Vector r = m.TransformVector(VS_Vector(float(p.x), float(p.y), 0.0f));
    return {double(r.x), double(r.y)};
}

GR_Vector2d operator*(const VS_Matrix& m, const GR_Vector2d& v)
{
    VS_Vector r = m.TransformVector(VS_Vector(float(v.x), float(v.y), 0.0f));
    return {double(r.x), double(r.y)};
}

bool GR_Vector2d::VectorLessYX(const GR_Vector2d& u, const GR_Vector2d& v)
{
    return u.y < v.y || (u.y == v.y && u.x < v.x);
}

bool GR_Vector2d::VectorLessSignedAngle(const GR_Vector2d& u, const GR_Vector2d& v)
{
    // The plane is split by the sign of y: the lower half comes first, then the positive x axis,
    // the upper half and last the negative x axis. Within one half the turn is less than π, so the
    // sign of the cross product decides. Zero vectors have no place in this order, as one compares
    // equivalent to both (1, 0) and (-1, 0), so sorting needs non-zero input.
    if (u.y < 0.0) {
        if (v.y < 0.0)
            return u.x * v.y - u.y * v.x > 0.0;
        return true;
    }
    if (u.y > 0.0) {
        if (v.y >= 0.0)
            return u.x * v.y - u.y * v.x > 0.0;
        return false;
    }
    if (v.y < 0.0)
        return false;
    if (v.y > 0.0)
        return u.x > 0.0;
    return u.x > 0.0 && v.x < 0.0;
}

bool GR_Vector2d::VectorInBetweenAngle(const GR_Vector2d& p, const GR_Vector2d& q, const GR_Vector2d& r)
{
    // The zero tests have an order: a zero q is never between, even if p or r is zero too.
    if (q.IsZero())
        return false;
    if (p.IsZero() || r.IsZero())
        return true;
    // The signs of l and m tell on which side of p the vectors q and r lie: positive is a turn
    // below π, negative one above π, zero along p or opposite. On different sides the signs settle
    // the answer; on the same side rAfterQ does. For p = (1, 0), q = (0, 1), r = (-1, 0), l = 1
    // and m = 0, and rAfterQ finds 1 > 0, so q comes first.
    double l = p.x * q.y - p.y * q.x;
    double m = p.x * r.y - p.y * r.x;
    auto rAfterQ = [&] { return q.x * r.y - r.x * q.y > 0.0; };
    if (l < 0.0) {
        if (m >= 0.0)
            return false;
        return rAfterQ();
    }
    if (l > 0.0) {
        if (m < 0.0)
            return true;
        return rAfterQ();
    }
    if (m < 0.0)
        return true;
    if (m == 0.0) {
        // An r along p is met at turn 0, so nothing comes strictly before it. With r opposite p,
        // of the two directions left for q only the one along p comes earlier.
        if (GR_Dot(r, p) > 0.0)
            return false;
        return GR_Dot(q, p) > 0.0;
    }
    return rAfterQ();
}

// ---- GR_Matrix2x3 --------------------------------------------------------

GR_Matrix2x3::GR_Matrix2x3(const GR_Vector2d& xAxis, const GR_Vector2d& yAxis, const GR_Point2d& origin)
    : a(xAxis.x), b(xAxis.y), c(yAxis.x), d(yAxis.y), e(origin.x), f(origin.y)
{
}

bool GR_Matrix2x3::operator==(const GR_Matrix2x3& m) const
{
    double p[6] = {a, b, c, d, e, f};
    double q[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    // Unlike a comparison with ==, this tells 0.0 from -0.0 and accepts NaNs with equal bits.
    // IsIdentity compares by value, so it can accept a matrix that differs here from a default
    // one.
    return std::memcmp(p, q, sizeof p) == 0;
}

bool GR_Matrix2x3::IsIdentity() const
{
    return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && e == 0.0 && f == 0.0;
}

GR_Matrix2x3& GR_Matrix2x3::Identity()
{
    *this = GR_Matrix2x3();
    return *this;
}

double GR_Matrix2x3::Determinant() const { return a * d - b * c; }

GR_Point2d GR_Matrix2x3::Transform(const GR_Point2d& p) const
{
    return {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
}

GR_Vector2d GR_Matrix2x3::Transform(const GR_Vector2d& v) const
{
    // The translation is left out because a vector is a difference of two points, in which e and f
    // cancel.
    return {a * v.x + c * v.y, b * v.x + d * v.y};
}

void GR_Matrix2x3::Multiply(const GR_Matrix2x3& A, const GR_Matrix2x3& B)
{
    // Computed into locals first: A or B may be this matrix.
    GR_Matrix2x3 r(A.a * B.a + A.b * B.c, A.a * B.b + A.b * B.d,
                   A.c * B.a + A.d * B.c, A.c * B.b + A.d * B.d,
                   A.e * B.a + A.f * B.c + B.e, A.e * B.b + A.f * B.d + B.f);
    *this = r;
}

GR_Matrix2x3 GR_Matrix2x3::operator*(const GR_Matrix2x3& m) const
{
    GR_Matrix2x3 r;
    r.Multiply(*this, m);
    return r;
}

GR_Matrix2x3& GR_Matrix2x3::operator*=(const GR_Matrix2x3& m)
{
    Multiply(GR_Matrix2x3(*this), m);
    return *this;
}

GR_Matrix2x3 GR_Matrix2x3::CreateTranslate(const GR_Vector2d& t) { return {1.0, 0.0, 0.0, 1.0, t.x, t.y}; }
GR_Matrix2x3 GR_Matrix2x3::CreateScale(const GR_Vector2d& s) { return {s.x, 0.0, 0.0, s.y, 0.0, 0.0}; }

GR_Matrix2x3 GR_Matrix2x3::CreateRotate(double angle)
{
    double co = std::cos(angle);
    double si = std::sin(angle);
    // The x axis (1, 0) maps to (co, si), which is what makes a positive angle turn
    // counterclockwise.
    return {co, si, -si, co, 0.0, 0.0};
}

// The new step is applied after the existing map, so call order matters: from the identity, Scale
// by 2 then Translate by 3 sends x = 1 to 5, the reverse order to 8.
GR_Matrix2x3& GR_Matrix2x3::Translate(const GR_Vector2d& t) { return *this *= CreateTranslate(t); }
GR_Matrix2x3& GR_Matrix2x3::Scale(const GR_Vector2d& s) { return *this *= CreateScale(s); }
GR_Matrix2x3& GR_Matrix2x3::Rotate(double angle) { return *this *= CreateRotate(angle); }

bool GR_Matrix2x3::MatrixInverse(const GR_Matrix2x3& M)
{
    const GR_Matrix2x3 m(M);  // M may be this matrix
    double D = m.a * m.d - m.b * m.c;
    // Only an exact zero is refused; a very small D goes on and produces very large entries.
    if (D == 0.0)
        return false;
    *this = GR_Matrix2x3(m.d / D, -m.b / D, -m.c / D, m.a / D, (m.c * m.f - m.d * m.e) / D,
                         (m.b * m.e - m.a * m.f) / D);
    return true;
}

// ---- GR_Box2d ------------------------------------------------------------

GR_Box2d& GR_Box2d::Add(const GR_Box2d& o)
{
    if (o.m_empty)
        return *this;
    if (m_empty) {
        *this = o;
        return *this;
    }
    // On a tie a closed side wins over an open one, because the union must keep a limit that
    // either box contains: 0 Open joined with 0 Closed becomes Closed, in either order.
    auto lower = [](double& mine, Boundary& mineKind, double theirs, Boundary theirKind) {
        if (theirKind == GR_Constants::Closed ? mine >= theirs : mine > theirs) {
            mine = theirs;
            mineKind = theirKind;
        }
    };
    auto upper = [](double& mine, Boundary& mineKind, double theirs, Boundary theirKind) {
        if (theirKind == GR_Constants::Closed ? theirs >= mine : theirs > mine) {
            mine = theirs;
            mineKind = theirKind;
        }
    };
    lower(m_min.x, m_minX, o.m_min.x, o.m_minX);
    lower(m_min.y, m_minY, o.m_min.y, o.m_minY);
    upper(m_max.x, m_maxX, o.m_max.x, o.m_maxX);
    upper(m_max.y, m_maxY, o.m_max.y, o.m_maxY);
    return *this;
}

GR_Box2d& GR_Box2d::SetPoints(const GR_Point2d& lo, const GR_Point2d& hi)
{
    // The side kinds stay as they were, Closed on a fresh box. The corners are not sorted, so lo
    // must hold the smaller coordinates.
    m_empty = false;
    m_min = lo;
    m_max = hi;
    return *this;
}

GR_Box2d& GR_Box2d::Enlarge(double margin)
{
    // A negative or NaN margin fails the test, so the box never shrinks here.
    if (!m_empty && margin > 0.0) {
        m_min -= GR_Vector2d(margin, margin);
        m_max += GR_Vector2d(margin, margin);
    }
    return *this;
}

// The corners keep their old values after SetEmpty, hence the explicit test for empty.
double GR_Box2d::GetWidth() const { return m_empty ? 0.0 : m_max.x - m_min.x; }
double GR_Box2d::GetHeight() const { return m_empty ? 0.0 : m_max.y - m_min.y; }
double GR_Box2d::GetArea() const { return m_empty ? 0.0 : GetWidth() * GetHeight(); }
double GR_Box2d::GetPerimeter() const { return m_empty ? 0.0 : 2.0 * (GetWidth() + GetHeight()); }

GR_Point2d GR_Box2d::GetCenter() const
{
    return {(m_min.x + m_max.x) * 0.5, (m_min.y + m_max.y) * 0.5};
}

GR_Point2d GR_Box2d::GetClip(const GR_Point2d& p) const
{
    if (m_empty)
        return p;
    // Side kinds are ignored, so the result may lie on an open side, where IsContaining denies it.
    GR_Point2d r = p;
    if (r.x < m_min.x)
        r.x = m_min.x;
    if (r.x > m_max.x)
        r.x = m_max.x;
    if (r.y < m_min.y)
        r.y = m_min.y;
    if (r.y > m_max.y)
        r.y = m_max.y;
    return r;
}

double GR_Box2d::GetDistance(const GR_Point2d& p) const
{
    if (m_empty)
        return 0.0;
    // Diagonal regions measure to the nearest corner, the others straight to one side. For the box
    // (0, 0)–(2, 2), point (5, 6) is right and above, giving √(9 + 16) = 5, while (5, 1) gives 3.
    bool left = p.x < m_min.x;
    bool right = p.x > m_max.x;
    bool below = p.y < m_min.y;
    bool above = p.y > m_max.y;
    if (below) {
        if (left)
            return p.GetDistance({m_min.x, m_min.y});
        if (right)
            return p.GetDistance({m_max.x, m_min.y});
        return m_min.y - p.y;
    }
    if (above) {
        if (left)
            return p.GetDistance({m_min.x, m_max.y});
        if (right)
            return p.GetDistance({m_max.x, m_max.y});
        return p.y - m_max.y;
    }
    if (left)
        return m_min.x - p.x;
    if (right)
        return p.x - m_max.x;
    return 0.0;
}

double GR_Box2d::GetDistanceSq(const GR_Point2d& p) const
{
    double dd = GetDistance(p);
    return dd * dd;
}

bool GR_Box2d::IsContaining(const GR_Point2d& p) const
{
    if (m_empty)
        return false;
    // A box made by AddOpen from a single point contains nothing, not even that point, since each
    // comparison is strict.
    bool inMinX = m_minX == GR_Constants::Closed ? p.x >= m_min.x : p.x > m_min.x;
    bool inMinY = m_minY == GR_Constants::Closed ? p.y >= m_min.y : p.y > m_min.y;
    bool inMaxX = m_maxX == GR_Constants::Closed ? p.x <= m_max.x : p.x < m_max.x;
    bool inMaxY = m_maxY == GR_Constants::Closed ? p.y <= m_max.y : p.y < m_max.y;
    return inMinX && inMinY && inMaxX && inMaxY;
}

bool GR_Box2d::IsContaining(const GR_Box2d& o) const
{
    if (m_empty || o.m_empty)
        return false;
    // Equal limits are acceptable unless ours is open and theirs closed, since o would then hold a
    // limit that this box excludes.
    auto strictOnly = [](Boundary mine, Boundary theirs) {
        return !(mine == GR_Constants::Open && theirs == GR_Constants::Closed);
    };
    // Lower sides: o's limit must not lie below ours.
    auto lowerOut = [&](double mine, Boundary mk, double theirs, Boundary tk) {
        return strictOnly(mk, tk) ? mine > theirs : mine >= theirs;
    };
    if (lowerOut(m_min.x, m_minX, o.m_min.x, o.m_minX))
        return false;
    if (lowerOut(m_min.y, m_minY, o.m_min.y, o.m_minY))
        return false;
    // For the upper sides the values are swapped to mirror the comparison, but the kinds are not,
    // as the rule still asks whether ours is open. With both maxima 5, ours Open and o's Closed, 5
    // >= 5 puts o outside; both Closed, 5 > 5 fails and o fits.
    if (lowerOut(o.m_max.x, m_maxX, m_max.x, o.m_maxX))
        return false;
    if (lowerOut(o.m_max.y, m_maxY, m_max.y, o.m_maxY))
        return false;
    return true;
}

GR_Rect2d GR_Box2d::GetRect() const
{
    // Narrowing to float rounds to nearest, so a side can move slightly inwards or outwards. The
    // side kinds are lost.
    return GR_Rect2d(float(m_min.x), float(m_min.y), float(m_max.x), float(m_max.y));
}

UT_Rect GR_Box2d::GetIntegerRect() const
{
    // Rounding outwards keeps the whole box covered within the int range: a span from -0.5 to 3.1
    // becomes -1 to 4.
    return UT_Rect(UT_Point(SaturatedInt(std::floor(m_min.x)), SaturatedInt(std::floor(m_min.y))),
                   UT_Point(SaturatedInt(std::ceil(m_max.x)), SaturatedInt(std::ceil(m_max.y))));
}

// ---- GR_Rect2d, CDRect ---------------------------------------------------

GR_Box2d GR_Rect2d::GetBox() const
{
    // Growing from an empty box sorts the corners: first (3, 1) and second (0, 2) give min (0, 1)
    // and max (3, 2), with closed sides.
    GR_Box2d box;
    box.AddClosed(first);
    box.AddClosed(second);
    return box;
}

CDRect& CDRect::SetRect(double l, double t, double r, double b)
{
    // The edges are stored unsorted, so Width and Height can be negative: top 5 and bottom 2 give
    // a Height of -3.
    left = l;
    top = t;
    right = r;
    bottom = b;
    return *this;
}

CDRect& CDRect::SetRectEmpty() { return SetRect(0.0, 0.0, 0.0, 0.0); }
