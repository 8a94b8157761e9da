/*
 * Checks the matrix, vector, box-transform, colour and object-id helpers against hand-worked
 * values, with Qt's QMatrix4x4 as a second opinion for products and inverses. The expected values
 * fix one convention: sixteen floats stored row by row, points multiplied from the left as row
 * vectors, translation in elements 12 to 14. In A * B, A therefore acts on a point first and B
 * second. Most cases sit in tables whose name is printed on failure, and comparisons go through a
 * few small helpers that take a tolerance. Random inputs come from generators with fixed seeds, so
 * the engine delivers the same sequence on each run.
 */
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "core/geometry/VU_Utils.h"

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Values are taken in storage order, so each group of four is one row and a translation appears as
// elements 12, 13 and 14. The list must hold exactly sixteen numbers: fewer leave the tail of the
// array uninitialised, more write past its end.
VS_Matrix Mat(std::initializer_list<float> v)
{
    float a[16];
    int i = 0;
    for (float x : v)
        a[i++] = x;
    return VS_Matrix(a);
}

// Compares in storage order, so a reported element i stands for row i / 4 and column i % 4;
// element 13, for instance, is the y translation. The checks are non-fatal, so one run shows every
// element that differs.
void ExpectNear(const VS_Matrix& a, const VS_Matrix& b, float tol, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << what << " element " << i;
}

// A tolerance of 0 asks for exact equality, which callers use where the arithmetic involves small
// whole numbers and no rounding can occur.
void ExpectVec(const VS_Vector& v, float x, float y, float z, float tol, const char* what)
{
    EXPECT_NEAR(v.x, x, tol) << what;
    EXPECT_NEAR(v.y, y, tol) << what;
    EXPECT_NEAR(v.z, z, tol) << what;
}

TEST(VSMatrix, BuildersTable)
{
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    VS_Matrix m;
    // The builders are captureless lambdas because the field is a plain function pointer. Their
    // arguments are therefore literals, while c and s from the enclosing test appear in the
    // expected matrices alone. The ortho arguments run left, right, top, bottom, near, far: 2 / (6
    // - -2) gives 0.25, -(6 - 2) / 8 gives -0.5 and -(11 + 1) / 10 gives -1.2. For the frustum, 2
    // * 2 / (3 - -1) gives 1, (3 - 1) / 4 gives 0.5, -(10 + 2) / 8 gives -1.5 and -2 * 10 * 2 / 8
    // gives -5.
    struct Case {
        const char* name;
        void (*build)(VS_Matrix&);
        VS_Matrix expected;
    } cases[] = {
        {"identity", [](VS_Matrix& x) { x.IdentityMatrix(); },
         Mat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"scale3", [](VS_Matrix& x) { x.ScaleMatrix(2, 3, 4); },
         Mat({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})},
        {"scale1", [](VS_Matrix& x) { x.ScaleMatrix(5); },
         Mat({5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1})},
        {"scalev", [](VS_Matrix& x) { x.ScaleMatrix(VS_Vector(1, 2, 3)); },
         Mat({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1})},
        {"translate", [](VS_Matrix& x) { x.TranslateMatrix(7, 8, 9); },
         Mat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1})},
        {"translatev", [](VS_Matrix& x) { x.TranslateMatrix(VS_Vector(-1, 2, -3)); },
         Mat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 2, -3, 1})},
        {"rotz", [](VS_Matrix& x) { x.RotateZMatrix(0.5f); },
         Mat({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"skewx", [](VS_Matrix& x) { x.SkewingXMatrix(0.5f); },
         Mat({1, 0, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"skewy", [](VS_Matrix& x) { x.SkewingYMatrix(0.5f); },
         Mat({c, s, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"ortho", [](VS_Matrix& x) { x.OrthoMatrix(-2, 6, 4, -4, 1, 11); },
         Mat({0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, -0.2f, 0, -0.5f, 0, -1.2f, 1})},
        {"frustum", [](VS_Matrix& x) { x.FrustumMatrix(-1, 3, 2, -2, 2, 10); },
         Mat({1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, -1.5f, -1, 0, 0, -5, 0})},
    };
    for (const auto& k : cases) {
        for (float& v : m.m)
            v = 99.0f; // builders overwrite everything
        k.build(m);
        ExpectNear(m, k.expected, 1e-6f, k.name);
    }
    // The static creators are compared exactly, since they place their arguments without any
    // arithmetic that could round.
    EXPECT_EQ(VS_Matrix::CreateIdentity(), Mat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(VS_Matrix::CreateTranslate(VS_Vector(1, 2, 3)), Mat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    EXPECT_EQ(VS_Matrix::CreateScale(VS_Vector(4, 5, 6)), Mat({4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 6, 0, 0, 0, 0, 1}));
}

TEST(VSMatrix, ProductsAgainstQt)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    for (int n = 0; n < 20; ++n) {
        float a[16], b[16];
        for (int i = 0; i < 16; ++i) {
            a[i] = d(rng);
            b[i] = d(rng);
        }
        const VS_Matrix A(a), B(b);
        // QMatrix4x4 takes row-major values; its product is the ordinary one.
        const QMatrix4x4 q = QMatrix4x4(a) * QMatrix4x4(b);
        // Get(r, c) is held against Qt's q(r, c), which fixes both the factor order and the
        // row-major reading of the storage. Swapped factors or a transposed Get would fail on
        // these asymmetric random matrices.
        const VS_Matrix p = A * B;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(p.Get(r, c), q(r, c), 1e-4f);
        // MatrixMult writes its result into the object it is called on, which here is also one of
        // the factors. Writing elements straight into the target would spoil values still needed
        // for later ones, so both positions are tried and must give exactly the same floats as the
        // separate product.
        VS_Matrix alias = A;
        alias.MatrixMult(alias, B);
        EXPECT_EQ(alias, p) << "this as the left factor";
        alias = B;
        alias.MatrixMult(A, alias);
        EXPECT_EQ(alias, p) << "this as the right factor";
    }
    float a[16];
    for (float& v : a)
        v = d(rng);
    const VS_Matrix A(a);
    // Exact equality is fair here: each element is one value times 1 plus products with 0, which
    // leaves a finite float unchanged.
    EXPECT_EQ(VS_Matrix::CreateIdentity() * A, A);
    EXPECT_EQ(A * VS_Matrix::CreateIdentity(), A);
}

TEST(VSMatrix, InPlaceProductsApplyAfter)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Translate(1, 2, 3);
    ExpectVec(m.TransformVector(VS_Vector(0, 0, 0)), 1, 2, 3, 0, "origin moves");
    // The scale acts on the already translated point: (1, 0, 0) moves to (2, 2, 3) and is then
    // doubled to (4, 4, 6). Were the scale put in front, the result would be (3, 2, 3).
    m.Scale(2, 2, 2);
    ExpectVec(m.TransformVector(VS_Vector(1, 0, 0)), 4, 4, 6, 1e-6f, "scale after translate");
    m.IdentityMatrix();
    // A positive angle sends +x to -y, because the first row of the rotation is (cos, -sin). The
    // translation that follows is not rotated, so the point ends at (5, -1, 0).
    m.RotateZ(float(M_PI / 2));
    ExpectVec(m.TransformVector(VS_Vector(1, 0, 0)), 0, -1, 0, 1e-6f, "rotate");
    m.Translate(VS_Vector(5, 0, 0));
    ExpectVec(m.TransformVector(VS_Vector(1, 0, 0)), 5, -1, 0, 1e-6f, "translate after rotate");
    // Starting from identity, the in-place skew must leave exactly the matrix its builder makes.
    // Resetting k before the second skew matters, as otherwise the two skews would be combined.
    VS_Matrix k = VS_Matrix::CreateIdentity();
    k.SkewX(0.3f);
    VS_Matrix e;
    e.SkewingXMatrix(0.3f);
    EXPECT_EQ(k, e);
    k.IdentityMatrix();
    k.SkewY(0.3f);
    e.SkewingYMatrix(0.3f);
    EXPECT_EQ(k, e);
}

TEST(VSMatrix, InverseMatchesIndependentComputation)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-5.0f, 5.0f);
    int checked = 0;
    for (int n = 0; n < 200; ++n) {
        float a[16];
        for (float& v : a)
            v = d(rng);
        const QMatrix4x4 q(a);
        if (std::fabs(q.determinant()) < 1.0)
            continue; // keep to well-conditioned matrices for a tight comparison
        bool invertible = false;
        const QMatrix4x4 qi = q.inverted(&invertible);
        ASSERT_TRUE(invertible);
        VS_Matrix inv = VS_Matrix::CreateIdentity();
        ASSERT_TRUE(inv.MatrixInverse(VS_Matrix(a))) << n;
        // The tolerance grows with the expected element: an entry of 50 may differ by 0.1, while
        // entries below 1 in size keep a fixed 0.002. A purely relative bound would demand too
        // much of entries near zero.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(inv.Get(r, c), qi(r, c), 2e-3f * std::max(1.0f, std::fabs(qi(r, c))))
                    << n << " (" << r << ", " << c << ")";
        // Multiplying back checks the result without relying on Qt's inverse.
        ExpectNear(VS_Matrix(a) * inv, VS_Matrix::CreateIdentity(), 1e-3f, "M x inverse");
        ++checked;
    }
    // Guards the test itself: if the determinant filter threw out nearly all samples, the loop
    // would pass while proving little.
    EXPECT_GT(checked, 100);

    // A permutation forces row exchanges; its inverse is its transpose.
    const VS_Matrix p = Mat({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0});
    // The first element of p is 0, so elimination cannot start with the first row as it stands.
    // Since the entries are just 0 and 1, the comparison can be exact.
    VS_Matrix pi;
    ASSERT_TRUE(pi.MatrixInverse(p));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(pi.Get(r, c), p.Get(c, r));
}

TEST(VSMatrix, InverseEdgeCases)
{
    VS_Matrix t = VS_Matrix::CreateTranslate(VS_Vector(1, 2, 3));
    VS_Matrix ti;
    ASSERT_TRUE(ti.MatrixInverse(t));
    EXPECT_EQ(ti, VS_Matrix::CreateTranslate(VS_Vector(-1, -2, -3)));
    // In place.
    ASSERT_TRUE(t.MatrixInverse(t));
    EXPECT_EQ(t, VS_Matrix::CreateTranslate(VS_Vector(-1, -2, -3)));

    // An arbitrary recognisable pattern, used to see whether a failed inversion has touched its
    // target.
    const VS_Matrix before = Mat({9, 8, 7, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5, 6, 7, 8});
    // Singular inputs of different kinds: some show at once as an empty row, others, such as the
    // equal rows, surface when a pivot vanishes during elimination. The row whose largest entry is
    // 1e-19 must count as zero, whereas the 1e-6 scale further down must still invert, so the
    // cut-off lies between these sizes.
    struct Case {
        const char* name;
        VS_Matrix m;
    } singular[] = {
        {"zero row", Mat({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3})},
        {"tiny row", Mat({1, 2, 3, 4, 1e-19f, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3})},
        {"equal rows", Mat({1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0})},
        {"zero column", Mat({0, 2, 3, 4, 0, 5, 6, 7, 0, 1, 0, 0, 0, 0, 1, 0})},
        {"all zero", Mat({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const auto& c : singular) {
        VS_Matrix r = before;
        EXPECT_FALSE(r.MatrixInverse(c.m)) << c.name;
        EXPECT_EQ(r, before) << c.name << " leaves the target unchanged";
    }
    // Small but regular rows still invert.
    VS_Matrix small;
    ASSERT_TRUE(small.MatrixInverse(VS_Matrix::CreateScale(VS_Vector(1e-6f, 1e-6f, 1e-6f))));
    EXPECT_NEAR(small[0], 1e6f, 1.0f);
}

TEST(VSMatrix, TransformVectors)
{
    VS_Matrix m;
    // With this frustum w becomes -z. A point at z = 0 has no finite image, which is what
    // TransformVectorWouldFail reports, while z = -2 gives w = 2 and halves x and y.
    m.FrustumMatrix(-1, 1, 1, -1, 1, 10);
    EXPECT_TRUE(m.TransformVectorWouldFail(VS_Vector(3, 4, 0)));
    EXPECT_FALSE(m.TransformVectorWouldFail(VS_Vector(3, 4, -2)));
    // The expected z is the call's own result, so this line pins x and y.
    ExpectVec(m.TransformVector(VS_Vector(1, 1, -2)), 0.5f, 0.5f, m.TransformVector(VS_Vector(1, 1, -2)).z, 1e-6f,
              "perspective division");

    // The last element is 2, so points are divided by 2 after the translation is added: x = (1 * 2
    // + 10) / 2 = 6, y = (3 + 20) / 2 = 11.5 and z = 30 / 2 = 15.
    VS_Matrix a = Mat({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 10, 20, 30, 2});
    ExpectVec(a.TransformVector(VS_Vector(1, 1, 0)), 6, 11.5f, 15, 1e-6f, "w from m15");
    double x = 0, y = 0;
    a.TransformVector2D(1, 1, &x, &y);
    EXPECT_DOUBLE_EQ(x, 6.0);
    EXPECT_DOUBLE_EQ(y, 11.5);
    // Directions skip the translation but are still divided by element 15, so (1, 1, 0) becomes (2
    // / 2, 3 / 2, 0). GetTranslation and GetScaling, in contrast, return the stored elements
    // undivided.
    ExpectVec(a.TransformFloatingVector(VS_Vector(1, 1, 0)), 1, 1.5f, 0, 1e-6f, "direction");
    a.TransformFloatingVector2d(4, -2, &x, &y);
    EXPECT_DOUBLE_EQ(x, 4.0);
    EXPECT_DOUBLE_EQ(y, -3.0);
    ExpectVec(a.GetTranslation(), 10, 20, 30, 0, "translation");
    ExpectVec(a.GetScaling(), 2, 3, 1, 0, "scaling");
}

TEST(VSMatrix, ScalingAndRotation)
{
    // A mirrored matrix is reported through a negative x scale, with y kept non-negative. In these
    // rows sx is negative exactly when m0 * m5 - m1 * m4 is: "mirror y" gives 2 * -3 = -6 and so
    // -2, while "rotated 90" gives -(-2 * 3) = 6 and so +2. Two negative diagonal entries are a
    // half turn, not a mirror. The last row has a zero second row, so its y scale and angle are
    // both 0.
    struct Case {
        const char* name;
        float m0, m1, m4, m5;
        float sx;
    } cases[] = {
        {"both positive", 2, 0, 0, 3, 2},
        {"both negative", -2, 0, 0, -3, 2},
        {"mirror y", 2, 0, 0, -3, -2},
        {"mirror x", -2, 0, 0, 3, -2},
        {"rotated 90", 0, -2, 3, 0, 2},
        {"rotated -90", 0, 2, -3, 0, 2},
        {"off-diagonal both positive", 0, 2, 3, 0, -2},
        {"off-diagonal both negative", 0, -2, -3, 0, -2},
        {"m0 negative, m5 zero", -2, 0, 0, 0, 2},
    };
    for (const auto& c : cases) {
        VS_Matrix m = VS_Matrix::CreateIdentity();
        m[0] = c.m0;
        m[1] = c.m1;
        m[4] = c.m4;
        m[5] = c.m5;
        VS_Vector s;
        float angle = 0;
        m.GetScalingAndRotation(s, angle);
        EXPECT_FLOAT_EQ(s.x, c.sx) << c.name;
        EXPECT_FLOAT_EQ(s.y, std::sqrt(c.m4 * c.m4 + c.m5 * c.m5)) << c.name;
        EXPECT_EQ(s.z, 1.0f);
        EXPECT_FLOAT_EQ(angle, std::atan2(c.m4, c.m5)) << c.name;
    }
    VS_Matrix r;
    r.RotateZMatrix(0.7f);
    // Scaling after the rotation multiplies sine and cosine alike, so their ratio, and with it the
    // angle, survives.
    r.Scale(1.5f, 1.5f, 1);
    VS_Vector s;
    float angle = 0;
    r.GetScalingAndRotation(s, angle);
    EXPECT_NEAR(angle, 0.7f, 1e-6f);
    EXPECT_NEAR(s.x, 1.5f, 1e-6f);
    EXPECT_NEAR(s.y, 1.5f, 1e-6f);
}

TEST(VSMatrix, LookAt)
{
    VS_Matrix v;
    v.ViewMatrix(VS_Vector(0, 0, 5), VS_Vector(0, 0, 0), VS_Vector(0, 1, 0), 0);
    ExpectNear(v, VS_Matrix::CreateTranslate(VS_Vector(0, 0, -5)), 1e-6f, "looking down -z");

    const VS_Vector eye(1, 2, 3), target(-2, 4, -1), up(0, 0, 1);
    v.ViewMatrix(eye, target, up, 0);
    ExpectVec(v.TransformVector(eye), 0, 0, 0, 1e-5f, "eye at the origin");
    // The view looks along -z, so the target lands on that axis at its true distance, here the
    // square root of 29, about 5.39.
    const float dist = (target - eye).Magnitude();
    ExpectVec(v.TransformVector(target), 0, 0, -dist, 1e-5f, "target straight ahead");
    // A step along the up vector must stay in the view's vertical plane, hence x = 0. Its y is
    // below 1 because the line of sight is tilted against up; for this eye and target it is about
    // 0.67.
    const VS_Vector above = v.TransformVector(eye + VS_Vector(0, 0, 1));
    EXPECT_GT(above.y, 0.5f) << "up stays up";
    EXPECT_NEAR(above.x, 0.0f, 1e-5f);
    // The rotation part is orthonormal.
    VS_Matrix rot = v;
    // The translation has to go first, as M times its transpose equals identity for the bare
    // rotation alone.
    rot[12] = rot[13] = rot[14] = 0;
    VS_Matrix rt;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rt[4 * r + c] = rot.Get(c, r);
    ExpectNear(rot * rt, VS_Matrix::CreateIdentity(), 1e-5f, "orthonormal");

    // Roll turns the view about its axis: what lay on +x now lies on +y.
    VS_Matrix rolled;
    rolled.ViewMatrix(VS_Vector(0, 0, 5), VS_Vector(0, 0, 0), VS_Vector(0, 1, 0), float(M_PI / 2));
    // The turn runs opposite to RotateZMatrix, which sends +x to -y for the same angle. The z of
    // -5 shows that roll leaves depth alone.
    ExpectVec(rolled.TransformVector(VS_Vector(1, 0, 0)), 0, 1, -5, 1e-6f, "roll");
}

TEST(VSVector, Operations)
{
    const VS_Vector a(1, 2, 3), b(4, -5, 6);
    ExpectVec(a + b, 5, -3, 9, 0, "+");
    ExpectVec(a - b, -3, 7, -3, 0, "-");
    ExpectVec(-a, -1, -2, -3, 0, "neg");
    ExpectVec(a * 2, 2, 4, 6, 0, "*");
    ExpectVec(a / 2, 0.5f, 1, 1.5f, 0, "/");
    // Division by zero yields the zero vector instead of infinities, and multiplying by zero gives
    // zero even for an infinite component, where plain float arithmetic would produce NaN.
    ExpectVec(a / 0, 0, 0, 0, 0, "/0");
    ExpectVec(VS_Vector(INFINITY, 1, 1) * 0, 0, 0, 0, 0, "*0");
    EXPECT_FLOAT_EQ(DotProduct(a, b), 4 - 10 + 18);
    ExpectVec(CrossProduct(a, b), 2 * 6 - (-5) * 3, 3 * 4 - 6 * 1, 1 * -5 - 2 * 4, 0, "cross");
    ExpectVec(CrossProduct(VS_Vector(1, 0, 0), VS_Vector(0, 1, 0)), 0, 0, 1, 0, "x cross y");
    EXPECT_FLOAT_EQ(VS_Vector(3, 4, 12).Magnitude(), 13);
    VS_Vector z(0, 0, 0);
    ExpectVec(z.Normalize(), 0, 0, 0, 0, "zero stays zero");
    VS_Vector n(3, 0, 4);
    n.Normalize();
    ExpectVec(n, 0.6f, 0, 0.8f, 1e-7f, "normalize");
}

// Box with public min and max members, one of the two shapes TransformBox has to accept. The
// counter shows how many points were added to the result.
struct PlainBox {
    struct Pt {
        double x = 0, y = 0;
    };
    bool empty = true;
    Pt min, max;
    int added = 0;
    void AddClosed(const Pt& p)
    {
        ++added;
        // The first point replaces the default zeros. Without this, a box around (3, 4) alone
        // would also reach back to the origin.
        if (empty) {
            min = max = p;
            empty = false;
            return;
        }
        min.x = std::min(min.x, p.x);
        min.y = std::min(min.y, p.y);
        max.x = std::max(max.x, p.x);
        max.y = std::max(max.y, p.y);
    }
};

// The other shape: its corners are named lo and hi, so TransformBox must get at them through
// GetMin and GetMax.
class AccessorBox {
public:
    struct Pt {
        double x = 0, y = 0;
    };
    Pt GetMin() const { return lo; }
    Pt GetMax() const { return hi; }
    void AddClosed(const Pt& p)
    {
        if (n++ == 0) {
            lo = hi = p;
            return;
        }
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    Pt lo, hi;
    int n = 0;
};

TEST(VUUtils, TransformBox)
{
    PlainBox box;
    box.AddClosed({-1, -2});
    box.AddClosed({3, 4});

    VS_Matrix m;
    m.RotateZMatrix(float(M_PI / 2)); // (x, y) -> (y, -x)
    m.Translate(10, 0, 7);
    double z = 0;
    // Depth goes in as the last argument and comes back through z: 2 + 7 = 9. The corners x -1..3
    // and y -2..4 turn into x -2..4 and y -3..1, and the shift by 10 makes x 8..14. A count of 4
    // means the result was built afresh from four corners, not added to a copy of the input.
    const PlainBox r = VU_Utils::TransformBox(box, m, z, 2.0);
    EXPECT_EQ(r.added, 4);
    EXPECT_NEAR(r.min.x, 8.0, 1e-5);
    EXPECT_NEAR(r.max.x, 14.0, 1e-5);
    EXPECT_NEAR(r.min.y, -3.0, 1e-5);
    EXPECT_NEAR(r.max.y, 1.0, 1e-5);
    EXPECT_DOUBLE_EQ(z, 9.0);

    // Corners pass through single precision.
    PlainBox fine;
    fine.AddClosed({0.1, 0.1});
    fine.AddClosed({0.3, 0.3});
    VS_Matrix id = VS_Matrix::CreateIdentity();
    const PlainBox f = VU_Utils::TransformBox(fine, id);
    EXPECT_EQ(f.min.x, double(0.1f));
    EXPECT_EQ(f.max.y, double(0.3f));

    // A perspective transform: depth of the first corner after division.
    AccessorBox ab;
    ab.AddClosed({-1, -1});
    ab.AddClosed({1, 1});
    VS_Matrix p;
    p.FrustumMatrix(-1, 1, 1, -1, 1, 10);
    const AccessorBox pr = VU_Utils::TransformBox(ab, p, z, -2.0);
    // The lower corner (-1, -1) at depth -2 is the one whose depth is reported. Here w = 2, which
    // also brings the corners to -0.5 and 0.5.
    const VS_Vector first = p.TransformVector(VS_Vector(-1, -1, -2));
    EXPECT_DOUBLE_EQ(z, first.z);
    EXPECT_NEAR(pr.lo.x, -0.5, 1e-6);
    EXPECT_NEAR(pr.hi.y, 0.5, 1e-6);
}

TEST(DeviceColours, Conversions)
{
    // The target word holds red in its lowest byte and leaves the top byte 0, so 0xFF112233 turns
    // into 0x00332211. Going back to a colour, alpha is set to 255 whatever the top byte was.
    const unsigned int qrgb = 0xFF112233u;
    const unsigned long word = QRgbToCOLORREF(qrgb);
    EXPECT_EQ(word, 0x00332211ul);
    EXPECT_EQ(QRgbToCOLORREF(0x80AABBCCu), 0x00CCBBAAul) << "alpha dropped";
    const VS_RGBA c(word);
    EXPECT_EQ(c, VS_RGBA(0x11, 0x22, 0x33, 255));
    EXPECT_EQ(VS_RGBA(0xFF445566ul), VS_RGBA(0x66, 0x55, 0x44, 255)) << "high byte ignored";

    // The last colour has alpha 0x10, yet its word and the colour read back show none of it. The
    // rgb() comparison still holds, since rgb() reports an opaque value.
    struct Case {
        QColor q;
        unsigned long word;
    } cases[] = {
        {QColor(255, 0, 0), 0x0000FFul},
        {QColor(0, 255, 0), 0x00FF00ul},
        {QColor(0, 0, 255), 0xFF0000ul},
        {QColor(0x12, 0x34, 0x56, 0x10), 0x563412ul},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(QColorToCOLORREF(k.q), k.word) << k.q.name().toStdString();
        const QColor back = COLORREFToQColor(k.word);
        EXPECT_EQ(back.rgb(), k.q.rgb());
        EXPECT_EQ(back.alpha(), 255);
        EXPECT_EQ(QColorToVS_RGBA(k.q), VS_RGBA(k.word));
        EXPECT_EQ(QRgbToCOLORREF(k.q.rgba()), k.word);
    }
    EXPECT_EQ(sizeof(VS_RGBA), 4u);
}

TEST(DeviceColours, DarkenImage)
{
    // The two formats order their bytes differently in memory, so halving by fixed byte position
    // could hit alpha in one of them. Colour channels are halved rounding down, 0xFF to 0x7F and
    // 0x01 to 0, and alpha stays as it was.
    for (QImage::Format f : {QImage::Format_ARGB32, QImage::Format_RGBA8888}) {
        QImage img(2, 1, f);
        img.setPixel(0, 0, 0x80FF8001u);
        img.setPixel(1, 0, 0xFF030507u);
        GUT_DarkenImage(img);
        EXPECT_EQ(img.format(), f);
        EXPECT_EQ(img.pixel(0, 0), 0x807F4000u) << f;
        EXPECT_EQ(img.pixel(1, 0), 0xFF010203u) << f;
    }
    QImage rgb(1, 1, QImage::Format_RGB32);
    rgb.fill(QColor(200, 100, 51));
    GUT_DarkenImage(rgb);
    EXPECT_EQ(rgb.pixel(0, 0), qRgb(100, 50, 25));
    // A null image has no pixels to visit and must come back still null.
    QImage none;
    GUT_DarkenImage(none);
    EXPECT_TRUE(none.isNull());
}

TEST(CanvasObjId, Ids)
{
    // The counter is shared by the whole process, so it is reset to make the first ids
    // predictable; the next id is the counter plus one.
    VS_CanvasObjIdFriend::_iGlobalId = 0;
    EXPECT_EQ(VS_CanvasObjIdFriend::GetUniqueId(), 1);
    EXPECT_EQ(VS_CanvasObjIdFriend::GetUniqueId(), 2);
    const VS_CanvasObjId id = VS_CanvasObjIdFriend::CreateCanvasObjId(42);
    EXPECT_EQ(VS_CanvasObjIdFriend::GetId(id), 42);
    EXPECT_EQ(id, VS_CanvasObjIdFriend::CreateCanvasObjId(42));
    EXPECT_NE(id, VS_CanvasObjIdFriend::CreateCanvasObjId(43));
}

} // namespace
