/*
 * Provides vector arithmetic and 4 x 4 float matrices for building, combining, inverting and
 * applying transforms. Matrices are stored row by row and points multiply from the left as rows,
 * so a translation sits in elements 12 to 14. The functions whose names end in Matrix and take
 * transform parameters overwrite the whole matrix. Scale, RotateZ, the skews and Translate instead
 * multiply on the right, so the new step acts after those already present and the order of calls
 * matters.
 */
#include "core/geometry/VS_Matrix.h"

#include <cmath>
#include <cstring>
#include <utility>

VS_Vector VS_Vector::operator*(float s) const
{
    if (s == 0.0f)
        return VS_Vector();
    return VS_Vector(x * s, y * s, z * s);
}

VS_Vector VS_Vector::operator/(float s) const
{
    // Dividing by zero gives the zero vector instead of infinities; Normalize relies on this.
    if (s == 0.0f)
        return VS_Vector();
    return VS_Vector(x / s, y / s, z / s);
}

float VS_Vector::Magnitude() const
{
    return std::sqrt(x * x + y * y + z * z);
}

// Works in place: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). A zero vector stays zero.
VS_Vector& VS_Vector::Normalize()
{
    *this = *this / Magnitude();
    return *this;
}

float DotProduct(const VS_Vector& a, const VS_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

VS_Vector CrossProduct(const VS_Vector& a, const VS_Vector& b)
{
    // The order of the operands sets the sign: x cross y gives +z, y cross x gives -z.
    return VS_Vector(a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - a.y * b.x);
}

VS_Matrix::VS_Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                     float m8, float m9, float m10, float m11, float m12, float m13, float m14,
                     float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
{
}

VS_Matrix::VS_Matrix(const float values[16])
{
    // The array parameter is really a pointer, so the caller must guarantee 16 readable floats.
    std::memcpy(m, values, sizeof m);
}

VS_Matrix::VS_Matrix(const VS_Matrix& o)
{
    std::memcpy(m, o.m, sizeof m);
}

VS_Matrix& VS_Matrix::operator=(const VS_Matrix& o)
{
    if (this != &o)
        std::memcpy(m, o.m, sizeof m);
    return *this;
}

bool VS_Matrix::operator==(const VS_Matrix& o) const
{
    // Compares bit patterns without tolerance: 0.0 and -0.0 count as different.
    return std::memcmp(m, o.m, sizeof m) == 0;
}

void VS_Matrix::MatrixMult(const VS_Matrix& A, const VS_Matrix& B)
{
    // Into a temporary, so that this may be A or B.
    float r[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += A.m[4 * row + k] * B.m[4 * k + col];
            r[4 * row + col] = sum;
        }
    std::memcpy(m, r, sizeof m);
}

VS_Matrix VS_Matrix::operator*(const VS_Matrix& B) const
{
    VS_Matrix r;
    r.MatrixMult(*this, B);
    return r;
}

void VS_Matrix::Scale(float sx, float sy, float sz)
{
    VS_Matrix n;
    n.ScaleMatrix(sx, sy, sz);
    MatrixMult(*this, n);
}

void VS_Matrix::RotateZ(float angle)
{
    VS_Matrix n;
    n.RotateZMatrix(angle);
    MatrixMult(*this, n);
}

void VS_Matrix::SkewX(float angle)
{
    VS_Matrix n;
    n.SkewingXMatrix(angle);
    MatrixMult(*this, n);
}

void VS_Matrix::SkewY(float angle)
{
    VS_Matrix n;
    n.SkewingYMatrix(angle);
    MatrixMult(*this, n);
}

void VS_Matrix::Translate(const VS_Vector& v)
{
    Translate(v.x, v.y, v.z);
}

void VS_Matrix::Translate(float x, float y, float z)
{
    VS_Matrix n;
    n.TranslateMatrix(x, y, z);
    MatrixMult(*this, n);
}

void VS_Matrix::IdentityMatrix()
{
    for (float& v : m)
        v = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void VS_Matrix::ScaleMatrix(float sx, float sy, float sz)
{
    IdentityMatrix();
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

void VS_Matrix::ScaleMatrix(float s)
{
    ScaleMatrix(s, s, s);
}

void VS_Matrix::ScaleMatrix(const VS_Vector& s)
{
    ScaleMatrix(s.x, s.y, s.z);
}

void VS_Matrix::TranslateMatrix(float x, float y, float z)
{
    IdentityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void VS_Matrix::TranslateMatrix(const VS_Vector& t)
{
    TranslateMatrix(t.x, t.y, t.z);
}

// The angle is in radians. A quarter turn takes (1, 0, 0) to (0, -1, 0), which is clockwise when y
// points up.
void VS_Matrix::RotateZMatrix(float angle)
{
    IdentityMatrix();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m[0] = m[5] = c;
    m[4] = s;
    m[1] = -s;
}

// Tilts the y axis and keeps its length: at pi/6, (0, 1, 0) goes to (0.5, 0.866, 0), while the x
// axis stays put.
void VS_Matrix::SkewingXMatrix(float angle)
{
    IdentityMatrix();
    m[4] = std::sin(angle);
    m[5] = std::cos(angle);
}

// Tilts the x axis to (cos, sin). The sign of m[1] is the opposite of the one in RotateZMatrix.
void VS_Matrix::SkewingYMatrix(float angle)
{
    IdentityMatrix();
    m[0] = std::cos(angle);
    m[1] = std::sin(angle);
}

// Maps x from a..b, y from d..c and z from -n..-f onto -1..1 each. With a = 0 and b = 640, x = 320
// lands on 0. Each pair must differ, as its difference is a divisor.
void VS_Matrix::OrthoMatrix(float a, float b, float c, float d, float n, float f)
{
    for (float& v : m)
        v = 0.0f;
    m[0] = 2.0f / (b - a);
    m[5] = 2.0f / (c - d);
    m[10] = -2.0f / (f - n);
    m[12] = -(b + a) / (b - a);
    m[13] = -(c + d) / (c - d);
    m[14] = -(f + n) / (f - n);
    m[15] = 1.0f;
}

void VS_Matrix::FrustumMatrix(float a, float b, float c, float d, float n, float f)
{
    for (float& v : m)
        v = 0.0f;
    m[0] = 2.0f * n / (b - a);
    m[5] = 2.0f * n / (c - d);
    m[8] = (b + a) / (b - a);
    m[9] = (c + d) / (c - d);
    m[10] = -(f + n) / (f - n);
    // Makes w equal to -z, so the division in TransformVector shrinks distant points. Depth -n
    // then lands on -1 and -f on 1.
    m[11] = -1.0f;
    m[14] = -2.0f * f * n / (f - n);
}

// Builds the transform from world to eye space: the eye lands on the origin and the target lies
// along negative z. The up vector must not be parallel to the line of sight, or the side vector s
// has no direction.
void VS_Matrix::ViewMatrix(const VS_Vector& eye, const VS_Vector& target, const VS_Vector& up,
                           float roll)
{
    IdentityMatrix();
    VS_Vector f = target - eye;
    f.Normalize();
    VS_Vector s = CrossProduct(f, up);
    VS_Vector u = CrossProduct(s, f);
    s.Normalize();
    u.Normalize();
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    // The translation elements are still zero here, so this only rotates the eye. Storing the
    // negated result moves the eye to the origin; setting the translation earlier would spoil it.
    const VS_Vector t = TransformVector(eye);
    m[12] = -t.x;
    m[13] = -t.y;
    m[14] = -t.z;
    // Multiplied on the right, the roll turns the finished view about the viewing axis.
    if (roll != 0.0f)
        RotateZ(-roll);
}

VS_Matrix VS_Matrix::CreateIdentity()
{
    VS_Matrix r;
    r.IdentityMatrix();
    return r;
}

VS_Matrix VS_Matrix::CreateTranslate(const VS_Vector& t)
{
    VS_Matrix r;
    r.TranslateMatrix(t);
    return r;
}

VS_Matrix VS_Matrix::CreateScale(const VS_Vector& s)
{
    VS_Matrix r;
    r.ScaleMatrix(s);
    return r;
}

namespace {

// Crout's LU decomposition with implicit scaled partial pivoting, in place on
// a (row-major 4 x 4). index receives the row exchanged with each row.
bool LUDecompose(float a[4][4], int index[4])
{
    // Holds one over the largest entry of each row, so that a row of large numbers isn't preferred
    // as pivot just for its size.
    float scale[4];
    for (int i = 0; i < 4; ++i) {
        float big = 0.0f;
        for (int j = 0; j < 4; ++j) {
            const float v = std::fabs(a[i][j]);
            if (v > big)
                big = v;
        }
        // A row with nothing as large as 1e-18 counts as singular, which also keeps the reciprocal
        // finite.
        if (!(big >= 1e-18f))
            return false;
        scale[i] = 1.0f / big;
    }
    // Works column by column. The upper factor ends up on and above the diagonal, the lower one
    // below it with an implied diagonal of ones.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int imax = j;
        for (int i = j; i < 4; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const float v = scale[i] * std::fabs(sum);
            // On a tie the later row wins.
            if (v >= big) {
                big = v;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 0; k < 4; ++k)
                std::swap(a[imax][k], a[j][k]);
            // One-way copy is enough: the scale of row j is not read again.
            scale[imax] = scale[j];
        }
        index[j] = imax;
        if (a[j][j] == 0.0f) {
            a[j][j] = 1e-20f;
            return false;
        }
        for (int i = j + 1; i < 4; ++i)
            a[i][j] /= a[j][j];
    }
    return true;
}

// Solves for one right-hand side and leaves the answer in b. The first pass repeats the row
// exchanges while substituting forward, and needs no division because the lower factor has ones on
// its diagonal.
void LUBackSubstitute(const float a[4][4], const int index[4], float b[4])
{
    int first = -1; // first non-zero entry of b, so leading zeros are skipped
    for (int i = 0; i < 4; ++i) {
        const int ip = index[i];
        float sum = b[ip];
        b[ip] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= a[i][j] * b[j];
        } else if (sum != 0.0f) {
            first = i;
        }
        b[i] = sum;
    }
    // Runs upward from the last row, since each unknown needs those after it.
    for (int i = 3; i >= 0; --i) {
        float sum = b[i];
        for (int j = i + 1; j < 4; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

} // namespace

// Returns false for a singular matrix and leaves this one unchanged. Since src is copied first, it
// may be this matrix.
bool VS_Matrix::MatrixInverse(const VS_Matrix& src)
{
    float a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = src.m[4 * r + c];
    int index[4] = {0, 1, 2, 3};
    if (!LUDecompose(a, index))
        return false;
    float inv[16];
    // Solving for each column of the identity yields the same column of the inverse.
    for (int j = 0; j < 4; ++j) {
        float col[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        col[j] = 1.0f;
        LUBackSubstitute(a, index, col);
        for (int i = 0; i < 4; ++i)
            inv[4 * i + j] = col[i];
    }
    std::memcpy(m, inv, sizeof m);
    return true;
}

// Divides by w, which is 1 for matrices made only of scales, rotations, skews and translations.
// With a projection, ask TransformVectorWouldFail first, as w can be zero.
VS_Vector VS_Matrix::TransformVector(const VS_Vector& v) const
{
    const float x = v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12];
    const float y = v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13];
    const float z = v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14];
    const float w = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
    return VS_Vector(x / w, y / w, z / w);
}

bool VS_Matrix::TransformVectorWouldFail(const VS_Vector& v) const
{
    return v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15] == 0.0f;
}

void VS_Matrix::TransformVector2D(double x, double y, double* rx, double* ry) const
{
    const VS_Vector r = TransformVector(VS_Vector(float(x), float(y), 0.0f));
    *rx = r.x;
    *ry = r.y;
}

VS_Vector VS_Matrix::TransformFloatingVector(const VS_Vector& v) const
{
    // Subtracting the image of the origin removes the translation, as suits a direction or
    // distance. With scale 2 and a shift of 5, x = 3 maps to 11, and 11 - 5 leaves 6.
    const VS_Vector p = TransformVector(v);
    return VS_Vector(p.x - m[12] / m[15], p.y - m[13] / m[15], p.z - m[14] / m[15]);
}

void VS_Matrix::TransformFloatingVector2d(double x, double y, double* rx, double* ry) const
{
    const VS_Vector r = TransformFloatingVector(VS_Vector(float(x), float(y), 0.0f));
    *rx = r.x;
    *ry = r.y;
}

void VS_Matrix::GetScalingAndRotation(VS_Vector& scale, float& angle) const
{
    // Reads the angle from the second row, where RotateZMatrix puts sine and cosine; a scale
    // applied before the rotation cancels out.
    angle = std::atan2(m[4], m[5]);
    scale.y = std::sqrt(m[4] * m[4] + m[5] * m[5]);
    scale.z = 1.0f;
    const float g = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    // A square root hides the sign, so a mirror is reported in scale.x. Diagonal entries of
    // opposite sign are taken as a mirror: m[0] = -2 and m[5] = 3 with no rotation give (-2, 3,
    // 1). When a diagonal entry is zero, as in a quarter turn, equal signs of m[1] and m[4] decide
    // instead.
    if (m[0] < 0 && m[5] < 0)
        scale.x = g;
    else if (m[0] > 0 && m[5] > 0)
        scale.x = g;
    else if (m[0] > 0 && m[5] < 0)
        scale.x = -g;
    else if ((m[0] < 0 && m[5] > 0) || (m[1] < 0 && m[4] < 0) || (m[1] > 0 && m[4] > 0))
        scale.x = -g;
    else
        scale.x = g;
}
