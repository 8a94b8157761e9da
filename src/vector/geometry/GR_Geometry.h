#pragma once
// Plain 2D value types: points, vectors, an affine matrix, boxes with open or
// closed sides and two rectangle records. Doubles in drawing units, y up,
// angles in radians counterclockwise. Comparisons are exact.

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "vector/geometry/GR_Constants.h"

#include <utility>

class GR_Matrix2x3;
class GR_Vector2d;

class GR_Point2d {
public:
    double x = 0.0;
    double y = 0.0;

    GR_Point2d() = default;
    GR_Point2d(double px, double py) : x(px), y(py) {}

    GR_Point2d operator+(const GR_Vector2d& v) const;
    GR_Point2d operator-(const GR_Vector2d& v) const;
    GR_Vector2d operator-(const GR_Point2d& p) const;
    GR_Point2d& operator+=(const GR_Vector2d& v);
    GR_Point2d& operator-=(const GR_Vector2d& v);
    GR_Point2d& operator*=(const GR_Matrix2x3& m);
    bool operator==(const GR_Point2d& p) const { return x == p.x && y == p.y; }
    bool operator!=(const GR_Point2d& p) const { return !(*this == p); }

    double GetDistance(const GR_Point2d& p) const;
    double GetDistance() const;
    // Nearest multiple of step, halves going up.
    GR_Point2d& Round(double step);
    // Up (ceil) along a positive direction component, down (floor) otherwise.
    GR_Point2d& Round(const GR_Vector2d& dir, double step);
    bool IsFinite() const;

    // u·p + v·q + (1 − u − v)·r
    static GR_Point2d Interpolate(const GR_Point2d& p, double u, const GR_Point2d& q, double v,
                                  const GR_Point2d& r);
    // Inline: every step of a joint map's search makes one.
    static bool PointLessXY(const GR_Point2d& p, const GR_Point2d& q)
    {
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    }
    static bool PointLessYX(const GR_Point2d& p, const GR_Point2d& q)
    {
        return p.y < q.y || (p.y == q.y && p.x < q.x);
    }
};

class GR_Vector2d {
public:
    double x = 0.0;
    double y = 0.0;

    GR_Vector2d() = default;
    GR_Vector2d(double vx, double vy) : x(vx), y(vy) {}

    GR_Vector2d operator+(const GR_Vector2d& v) const { return {x + v.x, y + v.y}; }
    GR_Vector2d operator-(const GR_Vector2d& v) const { return {x - v.x, y - v.y}; }
    GR_Vector2d operator-() const { return {-x, -y}; }
    GR_Vector2d operator*(double s) const { return {x * s, y * s}; }
    GR_Vector2d operator/(double s) const { return {x / s, y / s}; }
    bool operator==(const GR_Vector2d& v) const { return x == v.x && y == v.y; }
    bool operator!=(const GR_Vector2d& v) const { return !(*this == v); }
    bool IsZero() const { return x == 0.0 && y == 0.0; }

    double GetLength() const;
    GR_Vector2d& SetLength(double len);
    double GetRadian() const;
    GR_Vector2d& SetRadian(double angle);
    GR_Vector2d GetRotatedVector(double angle) const;
    GR_Vector2d& Rotate(double angle);
    GR_Vector2d GetNormalizedVector() const;
    GR_Vector2d& Normalize();
    double GetProjectedRatio(const GR_Vector2d& v) const;
    GR_Vector2d GetProjectedVector(const GR_Vector2d& v) const;
    GR_Vector2d& Project(const GR_Vector2d& v);
    double GetSin(const GR_Vector2d& v) const;
    double GetCos(const GR_Vector2d& v) const;
    bool IsAligned(const GR_Vector2d& v) const;
    bool IsAntiAligned(const GR_Vector2d& v) const;
    GR_Point2d GetPoint() const { return {x, y}; }
    // Nearest integer point, halves up; saturated at the int range.
    void RoundToUTPoint(UT_Point& p) const;

    static bool VectorLessYX(const GR_Vector2d& u, const GR_Vector2d& v);
    // Strict order by signed angle in (−π, π] without computing angles.
    static bool VectorLessSignedAngle(const GR_Vector2d& u, const GR_Vector2d& v);
    // Whether q is met strictly before r turning counterclockwise from p.
    static bool VectorInBetweenAngle(const GR_Vector2d& p, const GR_Vector2d& q, const GR_Vector2d& r);
};

// cross(u, v) = u.x·v.y − u.y·v.x
inline double GR_Cross(const GR_Vector2d& u, const GR_Vector2d& v) { return u.x * v.y - u.y * v.x; }
inline double GR_Dot(const GR_Vector2d& u, const GR_Vector2d& v) { return u.x * v.x + u.y * v.y; }

// Affine map (a, b, c, d, e, f): (x, y) → (a·x + c·y + e, b·x + d·y + f).
// A·B applies A first. Every operation is safe when its arguments alias this matrix.
class GR_Matrix2x3 {
public:
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    GR_Matrix2x3() = default;
    GR_Matrix2x3(double ma, double mb, double mc, double md, double me, double mf)
        : a(ma), b(mb), c(mc), d(md), e(me), f(mf) {}
    GR_Matrix2x3(const GR_Vector2d& xAxis, const GR_Vector2d& yAxis, const GR_Point2d& origin);
    GR_Matrix2x3(const GR_Matrix2x3&) = default;
    GR_Matrix2x3& operator=(const GR_Matrix2x3&) = default;

    // Byte-for-byte identity of the six doubles.
    bool operator==(const GR_Matrix2x3& m) const;
    bool operator!=(const GR_Matrix2x3& m) const { return !(*this == m); }
    bool IsIdentity() const;
    GR_Matrix2x3& Identity();
    double Determinant() const;
    GR_Point2d Transform(const GR_Point2d& p) const;
    GR_Vector2d Transform(const GR_Vector2d& v) const;

    // this = A·B; A or B may be this matrix.
    void Multiply(const GR_Matrix2x3& A, const GR_Matrix2x3& B);
    GR_Matrix2x3 operator*(const GR_Matrix2x3& m) const;
    GR_Matrix2x3& operator*=(const GR_Matrix2x3& m);

    static GR_Matrix2x3 CreateTranslate(const GR_Vector2d& t);
    static GR_Matrix2x3 CreateScale(const GR_Vector2d& s);
    static GR_Matrix2x3 CreateRotate(double angle);
    GR_Matrix2x3& Translate(const GR_Vector2d& t);
    GR_Matrix2x3& Scale(const GR_Vector2d& s);
    GR_Matrix2x3& Rotate(double angle);

    // False and unchanged for a singular matrix; M may be this matrix.
    bool MatrixInverse(const GR_Matrix2x3& M);
};

class GR_Rect2d;

// Axis-aligned box whose four sides are each open or closed.
class GR_Box2d {
public:
    using Boundary = GR_Constants::Boundary;

    GR_Box2d() = default;
    GR_Box2d(const GR_Box2d&) = default;
    GR_Box2d& operator=(const GR_Box2d&) = default;

    bool IsEmpty() const { return m_empty; }
    void SetEmpty() { m_empty = true; }
    const GR_Point2d& GetMin() const { return m_min; }
    const GR_Point2d& GetMax() const { return m_max; }
    Boundary GetMinXKind() const { return m_minX; }
    Boundary GetMinYKind() const { return m_minY; }
    Boundary GetMaxXKind() const { return m_maxX; }
    Boundary GetMaxYKind() const { return m_maxY; }

    GR_Box2d& AddClosed(const GR_Point2d& p);
    GR_Box2d& AddOpen(const GR_Point2d& p);
    GR_Box2d& Add(const GR_Point2d& p, Boundary k);
    GR_Box2d& Add(const GR_Box2d& o);
    GR_Box2d& SetPoints(const GR_Point2d& lo, const GR_Point2d& hi);
    GR_Box2d& Enlarge(double margin);
    // The sides AddClosed leaves for one more point after the first, kept
    // apart so a loop over many points can set the box once at its end: a
    // later equal value (a signed zero) replaces the earlier; a value that is
    // not a number never does.
    static void GrowClosed(GR_Point2d& lo, GR_Point2d& hi, const GR_Point2d& p)
    {
        if (lo.x >= p.x)
            lo.x = p.x;
        if (lo.y >= p.y)
            lo.y = p.y;
        if (p.x >= hi.x)
            hi.x = p.x;
        if (p.y >= hi.y)
            hi.y = p.y;
    }

    double GetWidth() const;
    double GetHeight() const;
    double GetArea() const;
    double GetPerimeter() const;
    GR_Point2d GetCenter() const;
    GR_Point2d GetClip(const GR_Point2d& p) const;
    double GetDistance(const GR_Point2d& p) const;
    double GetDistanceSq(const GR_Point2d& p) const;
    bool IsContaining(const GR_Point2d& p) const;
    bool IsContaining(const GR_Box2d& o) const;
    bool IsIntersecting(const GR_Box2d& o) const;
    GR_Rect2d GetRect() const;
    // From the floor of min to the ceiling of max, saturated at the int range.
    UT_Rect GetIntegerRect() const;

private:
    bool m_empty = true;
    GR_Point2d m_min;
    GR_Point2d m_max;
    Boundary m_minX = GR_Constants::Closed;
    Boundary m_minY = GR_Constants::Closed;
    Boundary m_maxX = GR_Constants::Closed;
    Boundary m_maxY = GR_Constants::Closed;
};

// A point's growth of a box, inline: the path and curve boxes of a crossing
// search add every point of every interval they look at.
inline GR_Box2d& GR_Box2d::AddClosed(const GR_Point2d& p)
{
    if (m_empty) {
        m_empty = false;
        m_min = m_max = p;
        m_minX = m_minY = m_maxX = m_maxY = GR_Constants::Closed;
        return *this;
    }
    if (m_min.x >= p.x) {
        m_min.x = p.x;
        m_minX = GR_Constants::Closed;
    }
    if (m_min.y >= p.y) {
        m_min.y = p.y;
        m_minY = GR_Constants::Closed;
    }
    if (p.x >= m_max.x) {
        m_max.x = p.x;
        m_maxX = GR_Constants::Closed;
    }
    if (p.y >= m_max.y) {
        m_max.y = p.y;
        m_maxY = GR_Constants::Closed;
    }
    return *this;
}

inline GR_Box2d& GR_Box2d::AddOpen(const GR_Point2d& p)
{
    if (m_empty) {
        m_empty = false;
        m_min = m_max = p;
        m_minX = m_minY = m_maxX = m_maxY = GR_Constants::Open;
        return *this;
    }
    if (p.x < m_min.x) {
        m_min.x = p.x;
        m_minX = GR_Constants::Open;
    } else if (p.x > m_max.x) {
        m_max.x = p.x;
        m_maxX = GR_Constants::Open;
    }
    if (p.y < m_min.y) {
        m_min.y = p.y;
        m_minY = GR_Constants::Open;
    } else if (p.y > m_max.y) {
        m_max.y = p.y;
        m_maxY = GR_Constants::Open;
    }
    return *this;
}

inline GR_Box2d& GR_Box2d::Add(const GR_Point2d& p, Boundary k)
{
    return k == GR_Constants::Closed ? AddClosed(p) : AddOpen(p);
}

// Inline too: a crossing search asks it of every pair of boxes it halves to.
inline bool GR_Box2d::IsIntersecting(const GR_Box2d& o) const
{
    if (m_empty || o.m_empty)
        return false;
    auto apart = [](double lo, Boundary loKind, double hi, Boundary hiKind) {
        bool bothClosed = loKind == GR_Constants::Closed && hiKind == GR_Constants::Closed;
        return bothClosed ? lo > hi : lo >= hi;
    };
    if (apart(m_min.x, m_minX, o.m_max.x, o.m_maxX))
        return false;
    if (apart(m_min.y, m_minY, o.m_max.y, o.m_maxY))
        return false;
    if (apart(o.m_min.x, o.m_minX, m_max.x, m_maxX))
        return false;
    if (apart(o.m_min.y, o.m_minY, m_max.y, m_maxY))
        return false;
    return true;
}

// Device and drawing coordinates through the core's float matrices: the point
// or vector passes through 32-bit floats as (x, y, 0), is transformed with the
// translation and divided by w.
GR_Vector2d operator*(const VS_Matrix& m, const UT_Point& p);
GR_Vector2d operator*(const VS_Matrix& m, const GR_Vector2d& v);

class GR_Rect2d {
public:
    GR_Point2d first;
    GR_Point2d second;

    GR_Rect2d() = default;
    GR_Rect2d(const GR_Point2d& p, const GR_Point2d& q) : first(p), second(q) {}
    GR_Rect2d(float x0, float y0, float x1, float y1) : first(x0, y0), second(x1, y1) {}

    GR_Box2d GetBox() const;
};

// left, top, right, bottom in doubles; used by scene-planning handles.
class CDRect {
public:
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;

    CDRect() = default;
    CDRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
    CDRect& SetRect(double l, double t, double r, double b);
    CDRect& SetRectEmpty();
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    std::pair<double, double> Size() const { return {Width(), Height()}; }
    std::pair<double, double> CenterPoint() const { return {(left + right) * 0.5, (top + bottom) * 0.5}; }
};
