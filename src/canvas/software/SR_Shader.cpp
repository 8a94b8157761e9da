/*
 * Turns pixel positions into colours for gradient fills, and holds the 4 x 4 matrix arithmetic
 * those fills rest on. A pixel goes through the screen matrix, then the 2 x 3 texture matrix, to a
 * single parameter, which is looked up between two stops or in a tree of stops. The colour found
 * there is passed through an optional colour transform and written with its channels multiplied by
 * alpha. Stops are taken in by the constructors and colour transforms by the setters, while the
 * shading methods are const and read that state. The scalar, SSE2 and AVX paths repeat the same
 * operations in the same order, so a change to the arithmetic of one has to be made in the others
 * too.
 */
#include "canvas/software/SR_Shader.h"

#include "core/geometry/VS_Matrix.h"

#include <algorithm>
#include <cmath>

#if defined(__AVX__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// --- matrix ---

std::mutex& SR_Shader::SerialMutex()
{
    // One mutex for the whole process, built on the first call; the language makes that first call
    // sound even when several threads make it at once.
    static std::mutex m;
    return m;
}

void SR_Shader::ShadeColumns(const int* columns, int n, double row, SR_Colour* out) const
{
    // The plain path, one Shade call a pixel; the gradients below replace it with block versions
    // and fall back on it where they have nothing to gain.
    for (int i = 0; i < n; ++i)
        Shade(GR_Point2d(columns[i], row), out[i]);
}

SR_Matrix::SR_Matrix()
{
    // Starts as the identity, which the scale and translation constructor relies on: it fills in
    // three elements and leaves the rest.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

SR_Matrix::SR_Matrix(MODE mode, double a, double b, double c) : SR_Matrix()
{
    // Any mode other than eScale is taken as a translation. Its terms go in the bottom row because
    // points are row vectors multiplied from the left: with a = 5, the point (1, 2, 0) goes to x =
    // 1 * 1 + 5 = 6.
    if (mode == eScale) {
        m[0][0] = a;
        m[1][1] = b;
        m[2][2] = c;
    } else {
        m[3][0] = a;
        m[3][1] = b;
        m[3][2] = c;
    }
}

void SR_Matrix::MatrixMult(const SR_Matrix& A, const SR_Matrix& B)
{
    // The product is built aside and copied at the end, so A or B may be this very matrix.
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j] + A.m[i][3] * B.m[3][j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = r[i][j];
}

void SR_Matrix::MatrixMult(const VS_Matrix& A, const SR_Matrix& B)
{
    // A's elements are widened to double first, so this product is summed in double, unlike the
    // one of two VS_Matrix below.
    SR_Matrix a;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a.m[i][j] = A.Get(i, j);
    MatrixMult(a, B);
}

void SR_Matrix::MatrixMult(const VS_Matrix& A, const VS_Matrix& B)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The sum is held in float and rounded after each term, then widened when stored.
            // Summing in double would change the low bits of the result. Both operands are of
            // another type than this matrix, so m can be written directly.
            float s = A.Get(i, 0) * B.Get(0, j);
            s += A.Get(i, 1) * B.Get(1, j);
            s += A.Get(i, 2) * B.Get(2, j);
            s += A.Get(i, 3) * B.Get(3, j);
            m[i][j] = s;
        }
}

// Inverts by factoring a row-exchanged copy of src into a lower and an upper triangle, then
// solving for one column of the inverse at a time. False means src was found singular, and this
// matrix then keeps its old values.
bool SR_Matrix::MatrixInverse(const SR_Matrix& src)
{
    double a[4][4];
    double scale[4];
    int perm[4];
    for (int i = 0; i < 4; ++i) {
        double big = 0.0;
        for (int j = 0; j < 4; ++j) {
            a[i][j] = src.m[i][j];
            big = std::max(big, std::fabs(a[i][j]));
        }
        // A row whose largest element is below 1e-18 counts as all zero; the test also keeps the
        // reciprocal below finite.
        if (big < 1e-18)
            return false;
        // Pivots are compared relative to the largest element of their own row. Of the rows (1,
        // 1000) and (0.5, 0.5), the first scores 1 * 0.001 and the second 0.5 * 2, so the second
        // is taken although its first element is smaller.
        scale[i] = 1.0 / big;
        perm[i] = i;
    }
    // LU decomposition with scaled partial pivoting (Crout form, rows exchanged).
    for (int k = 0; k < 4; ++k) {
        int pivot = k;
        // Below any possible score, so a column of zeros still picks row k and is then caught by
        // the zero pivot test.
        double best = -1.0;
        for (int i = k; i < 4; ++i) {
            const double v = std::fabs(a[i][k]) * scale[i];
            if (v > best) {
                best = v;
                pivot = i;
            }
        }
        if (pivot != k) {
            // The whole row moves, with the multipliers already stored left of column k, so both
            // triangles stay in step. The scale moves with it, and perm keeps which row of src now
            // stands here.
            for (int j = 0; j < 4; ++j)
                std::swap(a[k][j], a[pivot][j]);
            std::swap(scale[k], scale[pivot]);
            std::swap(perm[k], perm[pivot]);
        }
        if (a[k][k] == 0.0)
            return false;
        for (int i = k + 1; i < 4; ++i) {
            // The multiplier is kept in the place of the element it eliminates. The lower
            // triangle's diagonal is 1 throughout and is not stored, since a[k][k] holds the upper
            // triangle's.
            a[i][k] /= a[k][k];
            for (int j = k + 1; j < 4; ++j)
                a[i][j] -= a[i][k] * a[k][j];
        }
    }
    double inv[4][4];
    for (int col = 0; col < 4; ++col) {
        double y[4];
        for (int i = 0; i < 4; ++i) {
            // Column col of the identity with its rows exchanged as src's were: the 1 stands in
            // the row that came from row col. Going down, no division is needed because the lower
            // triangle's diagonal is 1.
            double s = perm[i] == col ? 1.0 : 0.0;
            for (int j = 0; j < i; ++j)
                s -= a[i][j] * y[j];
            y[i] = s;
        }
        // Solved from the last row up, as each row needs the unknowns after it. The divisor is a
        // pivot already found not to be zero.
        for (int i = 3; i >= 0; --i) {
            double s = y[i];
            for (int j = i + 1; j < 4; ++j)
                s -= a[i][j] * inv[j][col];
            inv[i][col] = s / a[i][i];
        }
    }
    // Written once nothing can fail any more, which also lets src be this matrix.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = inv[i][j];
    return true;
}

void SR_Matrix::Translate(const SR_Vector3D& t)
{
    SR_Matrix copy = *this;
    // The translation is the right-hand factor, so it acts after what the matrix did before: a
    // matrix scaling by 2, after Translate with x = 3, takes x = 1 to 2 + 3 = 5.
    MatrixMult(copy, SR_Matrix(eTranslation, t.x, t.y, t.z));
}

SR_Vector3D SR_Matrix::Transform(const SR_Vector3D& p) const
{
    // The point is a row vector with a fourth coordinate of 1, so the bottom row is added whole.
    // Dividing by w applies the perspective; an affine matrix gives w = 1.
    const double x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    const double y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    const double z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    const double w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    return SR_Vector3D(x / w, y / w, z / w);
}

SR_Vector3D SR_Matrix::TransformFloatingVector(const SR_Vector3D& v) const
{
    // The difference of two transformed points drops the translation. Under perspective the result
    // depends on where a vector starts, and here it starts at the origin.
    const SR_Vector3D a = Transform(v);
    const SR_Vector3D o = Transform(SR_Vector3D());
    return SR_Vector3D(a.x - o.x, a.y - o.y, a.z - o.z);
}

GR_Point2d SR_Matrix::Transform2D(const GR_Vector2d& v) const { return Transform2D(v.x, v.y); }

// Transform of (0, 0, 0) without its zero terms: what is left is the bottom row over its last
// element.
GR_Point2d SR_Matrix::TransformOrigin() const { return GR_Point2d(m[3][0] / m[3][3], m[3][1] / m[3][3]); }

// --- texture-space shaders ---

void Mix(const SR_ColourNonPreMul& a, const SR_ColourNonPreMul& b, float t, SR_ColourNonPreMul& out)
{
    // The channels are mixed before any multiplication by alpha, and t is not clamped: callers
    // pass a t taken between two stops.
    out.blue = a.blue + (b.blue - a.blue) * t;
    out.green = a.green + (b.green - a.green) * t;
    out.red = a.red + (b.red - a.red) * t;
    out.alpha = a.alpha + (b.alpha - a.alpha) * t;
}

void SR_TextureSpaceDependentShader::SetAdditiveColourTransform(float red, float green, float blue, float alpha)
{
    // Kept in the order red, green, blue, alpha, while the colours themselves start with blue. The
    // multiplicative factors are left alone, so both kinds can be active together.
    m_add[0] = red;
    m_add[1] = green;
    m_add[2] = blue;
    m_add[3] = alpha;
    m_transformActive = true;
    // An added alpha can make opaque stops translucent, so the shortcut for opaque colours must
    // go. The flag is raised here and not lowered by a later call with zero.
    if (alpha != 0.0f)
        m_mayProduceAlpha = true;
}

void SR_TextureSpaceDependentShader::SetMultiplicativeColourTransform(float red, float green, float blue, float alpha)
{
    m_mult[0] = red;
    m_mult[1] = green;
    m_mult[2] = blue;
    m_mult[3] = alpha;
    m_transformActive = true;
    // As with the additive term, any factor but 1 can move alpha away from 1 and ends the opaque
    // shortcut.
    if (alpha != 1.0f)
        m_mayProduceAlpha = true;
}

void SR_TextureSpaceDependentShader::Transform(const SR_ColourNonPreMul& c, SR_Colour& out) const
{
    if (!m_transformActive) {
        out = SR_Colour(c);
        return;
    }
    // Factor first, then term, on channels not yet multiplied by alpha. With alpha 1, factor 0.5
    // and term 0.25, a is 0.75, and a transformed red of 0.8 is written as 0.6.
    const float a = c.alpha * m_mult[3] + m_add[3];
    if (a <= 0.0f) {
        out = SR_Colour();
        return;
    }
    const float r = c.red * m_mult[0] + m_add[0];
    const float g = c.green * m_mult[1] + m_add[1];
    const float b = c.blue * m_mult[2] + m_add[2];
    // Alpha is held at 1, and the colours go out unmultiplied, so an alpha above 1 does not
    // brighten them.
    if (a >= 1.0f)
        out = SR_Colour(b, g, r, 1.0f);
    else
        out = SR_Colour(b * a, g * a, r * a, a);
}

void SetShaderColourTransform(const float factors[4], const float terms[4], SR_Shader& shader)
{
    // Neutral values are not passed on: the setters above mark a transform active whatever they
    // are given, which would turn the gradients away from their faster paths for nothing.
    const bool scaled = factors[0] != 1.0f || factors[1] != 1.0f || factors[2] != 1.0f || factors[3] != 1.0f;
    const bool shifted = terms[0] != 0.0f || terms[1] != 0.0f || terms[2] != 0.0f || terms[3] != 0.0f;
    if (scaled)
        shader.SetMultiplicativeColourTransform(factors[0], factors[1], factors[2], factors[3]);
    // Alpha is worked with on a scale of 0 to 1, so its term is divided by 255 here (51 becomes
    // 0.2); the colour terms go through as they are.
    if (shifted)
        shader.SetAdditiveColourTransform(terms[0], terms[1], terms[2], terms[3] / 255.0f);
}

// --- gradients ---

SR_GradientShader::SR_GradientShader(const GR_Matrix2x3& textureMatrix, const SR_Matrix& screenMatrix,
                                     const std::vector<ColourPos>& stops, bool radial)
    : SR_TextureSpaceDependentShader(textureMatrix, screenMatrix), m_radial(radial)
{
    // One translucent stop is enough for the whole gradient to compute alpha; otherwise it is
    // written as 1 without being mixed.
    for (const ColourPos& s : stops)
        if (s.colour.alpha != 1.0f)
            m_mayProduceAlpha = true;
}

void SR_GradientShader::Parameters(const int* columns, int n, double row, float* out) const
{
    // With perspective the divisor w changes from pixel to pixel, so each one takes the full
    // transform.
    if (!LinearAlongRows(row)) {
        for (int i = 0; i < n; ++i)
            out[i] = Parameter(GR_Point2d(columns[i], row));
        return;
    }
    // An affine screen matrix: the fourth coordinate is exactly 1 at every
    // pixel, and the row's terms of the transform are the same along the
    // row. Each value goes through the operations Parameter makes, in its
    // order, so the results are the same to the last bit.
    const double(&m)[4][4] = m_screen.m;
    // The z terms are kept although z is 0: adding them can turn -0 into +0 or bring in a NaN, and
    // leaving them out could then differ from the full transform.
    const double z = 0.0;
    const double yx = row * m[1][0], zx = z * m[2][0];
    const double yy = row * m[1][1], zy = z * m[2][1];
    const GR_Matrix2x3& t = m_texture;
    for (int i = 0; i < n; ++i) {
        const double x = columns[i];
        const double sx = x * m[0][0] + yx + zx + m[3][0];
        const double sy = x * m[0][1] + yy + zy + m[3][1];
        const double u = t.a * sx + t.c * sy + t.e;
        // A radial gradient runs with the distance from the texture origin, a linear one with u
        // alone: at texture point (3, 4) the parameter is 5 or 3. Narrowing to float comes last.
        if (m_radial)
            out[i] = static_cast<float>(GR_Point2d(u, t.b * sx + t.d * sy + t.f).GetDistance());
        else
            out[i] = static_cast<float>(u);
    }
}

SR_GradientShaderDual::SR_GradientShaderDual(const GR_Matrix2x3& textureMatrix, const SR_Matrix& screenMatrix,
                                             const std::vector<ColourPos>& stops, bool radial)
    : SR_GradientShader(textureMatrix, screenMatrix, stops, radial)
{
    // One stop shades its colour everywhere; none shades opaque black.
    if (stops.empty())
        return;
    // Only the first two stops count, in either order. If their positions are equal the range is
    // 0, but then every number lies at or beyond an end and takes an end colour instead of a
    // quotient.
    const ColourPos& s0 = stops[0];
    const ColourPos& s1 = stops.size() > 1 ? stops[1] : stops[0];
    const ColourPos& first = s0.position < s1.position ? s0 : s1;
    const ColourPos& last = s0.position < s1.position ? s1 : s0;
    m_first = first.position;
    m_last = last.position;
    m_range = m_last - m_first;
    m_c0 = first.colour;
    m_c1 = last.colour;
    // Kept in the order blue, green, red, alpha so that the four steps load as one vector beside
    // m_c0.
    m_step = SR_ColourNonPreMul(m_c1.blue - m_c0.blue, m_c1.green - m_c0.green, m_c1.red - m_c0.red,
                                m_c1.alpha - m_c0.alpha);
    // The end colours in output form, for shading without a colour transform. With one, m_c0 and
    // m_c1 are used instead, as it can be set after construction.
    m_p0 = SR_Colour(m_c0);
    m_p1 = SR_Colour(m_c1);
}

void SR_GradientShaderDual::Shade(const GR_Point2d& p, SR_Colour& out) const { ColourAt(Parameter(p), out); }

void SR_GradientShaderDual::ShadeColumns(const int* columns, int n, double row, SR_Colour* out) const
{
#if defined(__SSE2__)
    // The one-pass version computes u alone, so radial gradients stay out, and it needs four
    // pixels because it finishes by stepping back to the last four.
    if (n >= 4 && !m_transformActive && !m_radial && LinearAlongRows(row)) {
        ColoursAlongRow(columns, n, row, out);
        return;
    }
#endif
    // Parameters are worked out in blocks of 64 so that a row of any length needs no allocation.
    alignas(16) float x[64];
    for (int i0 = 0; i0 < n; i0 += 64) {
        const int k = std::min(64, n - i0);
        Parameters(columns + i0, k, row, x);
        int i = 0;
#if defined(__SSE2__)
        // Takes the whole groups of four; the scalar loop goes on from i with the one to three
        // left, or with the whole block when a transform is active.
        if (!m_transformActive)
            i = ColoursAt(x, k, out + i0);
#endif
        for (; i < k; ++i)
            ColourAt(x[i], out[i0 + i]);
    }
}

bool SR_GradientShader::LinearAlongRows(double row) const
{
    const double(&m)[4][4] = m_screen.m;
    // A fourth column of 0, 0, 0, 1 makes w exactly 1 for finite coordinates. An infinite row
    // times 0 would be a NaN, hence the test of row.
    return m[0][3] == 0.0 && m[1][3] == 0.0 && m[2][3] == 0.0 && m[3][3] == 1.0 && std::isfinite(row);
}

#if defined(__SSE2__)
namespace {

// The colours of four parameters v (a pixel in each lane), without a colour
// transform, stored at out: ColourAt's operations lane by lane.
struct DualColours {
    // One value repeated in all lanes: b0 to a0 are the colour at the first stop and bs to as its
    // change over the range, none multiplied by alpha, whereas p0 and p1 are ready for output.
    __m128 first, last, range, b0, g0, r0, a0, bs, gs, rs, as;
    SR_Colour p0, p1;
    bool alpha;

    // From first to last (range apart) the colour c0 + f step; p0 and p1
    // at and beyond the ends; alpha when the colour may be transparent.
    DualColours(float firstValue, float lastValue, float rangeValue, const SR_ColourNonPreMul& c0,
                const SR_ColourNonPreMul& step, const SR_Colour& end0, const SR_Colour& end1, bool mayProduceAlpha)
        : first(_mm_set1_ps(firstValue)), last(_mm_set1_ps(lastValue)), range(_mm_set1_ps(rangeValue)),
          b0(_mm_set1_ps(c0.blue)), g0(_mm_set1_ps(c0.green)), r0(_mm_set1_ps(c0.red)), a0(_mm_set1_ps(c0.alpha)),
          bs(_mm_set1_ps(step.blue)), gs(_mm_set1_ps(step.green)), rs(_mm_set1_ps(step.red)),
          as(_mm_set1_ps(step.alpha)), p0(end0), p1(end1), alpha(mayProduceAlpha)
    {
    }

    [[gnu::always_inline]] void Store(__m128 v, SR_Colour* out) const
    {
        // Computed for every lane, even those outside the stops or with a range of 0; whatever
        // comes out there is overwritten by an end colour below.
        const __m128 f = _mm_div_ps(_mm_sub_ps(v, first), range);
        __m128 b = _mm_add_ps(b0, _mm_mul_ps(bs, f));
        __m128 g = _mm_add_ps(g0, _mm_mul_ps(gs, f));
        __m128 r = _mm_add_ps(r0, _mm_mul_ps(rs, f));
        __m128 a;
        if (alpha) {
            a = _mm_add_ps(a0, _mm_mul_ps(as, f));
            b = _mm_mul_ps(b, a);
            g = _mm_mul_ps(g, a);
            r = _mm_mul_ps(r, a);
        } else {
            a = _mm_set1_ps(1.0f);
        }
        // Turns four vectors of one channel into four pixels: afterwards b holds pixel 0's blue,
        // green, red and alpha, and a holds pixel 3's. This relies on SR_Colour being four floats
        // in that order.
        _MM_TRANSPOSE4_PS(b, g, r, a);
        _mm_storeu_ps(&out[0].blue, b);
        _mm_storeu_ps(&out[1].blue, g);
        _mm_storeu_ps(&out[2].blue, r);
        _mm_storeu_ps(&out[3].blue, a);
        // Lanes at or beyond an end stop: the ends.
        const __m128 low = _mm_cmple_ps(v, first);
        // Both comparisons are false for a NaN, as in the scalar code.
        int ends = _mm_movemask_ps(_mm_or_ps(low, _mm_cmpge_ps(v, last)));
        if (ends) {
            const int lows = _mm_movemask_ps(low);
            do {
                // Visits the set bits from the lowest up. With ends 1001 and lows 0001 in binary,
                // pixel 0 takes p0 and pixel 3 takes p1. A lane in both sets takes p0, as ColourAt
                // tests the first stop first.
                const int j = __builtin_ctz(static_cast<unsigned>(ends));
                ends &= ends - 1;
                out[j] = (lows >> j) & 1 ? p0 : p1;
            } while (ends);
        }
    }
#if defined(__AVX__)
    // Store of eight parameters (pixels 0 to 3 in the low half), the same
    // operations on each lane.
    [[gnu::always_inline]] void Store8(__m256 v, SR_Colour* out) const
    {
        const __m256 f = _mm256_div_ps(_mm256_sub_ps(v, _mm256_set_m128(first, first)),
                                       _mm256_set_m128(range, range));
        __m256 b = _mm256_add_ps(_mm256_set_m128(b0, b0), _mm256_mul_ps(_mm256_set_m128(bs, bs), f));
        __m256 g = _mm256_add_ps(_mm256_set_m128(g0, g0), _mm256_mul_ps(_mm256_set_m128(gs, gs), f));
        __m256 r = _mm256_add_ps(_mm256_set_m128(r0, r0), _mm256_mul_ps(_mm256_set_m128(rs, rs), f));
        __m256 a;
        if (alpha) {
            a = _mm256_add_ps(_mm256_set_m128(a0, a0), _mm256_mul_ps(_mm256_set_m128(as, as), f));
            b = _mm256_mul_ps(b, a);
            g = _mm256_mul_ps(g, a);
            r = _mm256_mul_ps(r, a);
        } else {
            a = _mm256_set1_ps(1.0f);
        }
        // Transposed in each half: pixel j in t_j's low half, j + 4 in its high.
        const __m256 bg0 = _mm256_unpacklo_ps(b, g), ra0 = _mm256_unpacklo_ps(r, a);
        const __m256 bg1 = _mm256_unpackhi_ps(b, g), ra1 = _mm256_unpackhi_ps(r, a);
        const __m256 t0 = _mm256_shuffle_ps(bg0, ra0, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 t1 = _mm256_shuffle_ps(bg0, ra0, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 t2 = _mm256_shuffle_ps(bg1, ra1, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 t3 = _mm256_shuffle_ps(bg1, ra1, _MM_SHUFFLE(3, 2, 3, 2));
        // Selector 0x20 joins the low halves (pixels 0 and 1, then 2 and 3) and 0x31 the high ones
        // (4 and 5, then 6 and 7), which puts the pixels back in row order.
        _mm256_storeu_ps(&out[0].blue, _mm256_permute2f128_ps(t0, t1, 0x20));
        _mm256_storeu_ps(&out[2].blue, _mm256_permute2f128_ps(t2, t3, 0x20));
        _mm256_storeu_ps(&out[4].blue, _mm256_permute2f128_ps(t0, t1, 0x31));
        _mm256_storeu_ps(&out[6].blue, _mm256_permute2f128_ps(t2, t3, 0x31));
        const __m256 low = _mm256_cmp_ps(v, _mm256_set_m128(first, first), _CMP_LE_OQ);
        int ends = _mm256_movemask_ps(_mm256_or_ps(low, _mm256_cmp_ps(v, _mm256_set_m128(last, last), _CMP_GE_OQ)));
        if (ends) {
            const int lows = _mm256_movemask_ps(low);
            do {
                const int j = __builtin_ctz(static_cast<unsigned>(ends));
                ends &= ends - 1;
                out[j] = (lows >> j) & 1 ? p0 : p1;
            } while (ends);
        }
    }
#endif
};

} // namespace

// Parameters and ColoursAt in one pass, four pixels at a time (n at least
// four; the last four are taken again where n is not a multiple of four,
// giving the same values).
void SR_GradientShaderDual::ColoursAlongRow(const int* columns, int n, double row, SR_Colour* out) const
{
    const DualColours k(m_first, m_last, m_range, m_c0, m_step, m_p0, m_p1, m_mayProduceAlpha);
    // Parameters' affine terms, in its order.
    const double(&m)[4][4] = m_screen.m;
    const double z = 0.0;
    const double yx = row * m[1][0], zx = z * m[2][0];
    const double yy = row * m[1][1], zy = z * m[2][1];
    const GR_Matrix2x3& t = m_texture;
#if defined(__AVX__)
    const __m256d m00 = _mm256_set1_pd(m[0][0]), m01 = _mm256_set1_pd(m[0][1]);
    const __m256d vyx = _mm256_set1_pd(yx), vzx = _mm256_set1_pd(zx), m30 = _mm256_set1_pd(m[3][0]);
    const __m256d vyy = _mm256_set1_pd(yy), vzy = _mm256_set1_pd(zy), m31 = _mm256_set1_pd(m[3][1]);
    const __m256d ta = _mm256_set1_pd(t.a), tc = _mm256_set1_pd(t.c), te = _mm256_set1_pd(t.e);
    auto parameters = [&](const int* c) __attribute__((always_inline)) {
        // Columns become doubles, exactly, and stay so through both matrices; the one rounding to
        // float is at the end, where the scalar version has its cast.
        const __m256d x = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
        const __m256d sx = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, m00), vyx), vzx), m30);
        const __m256d sy = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, m01), vyy), vzy), m31);
        const __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ta, sx), _mm256_mul_pd(tc, sy)), te);
        return _mm256_cvtpd_ps(u);
    };
#else
    const __m128d m00 = _mm_set1_pd(m[0][0]), m01 = _mm_set1_pd(m[0][1]);
    const __m128d vyx = _mm_set1_pd(yx), vzx = _mm_set1_pd(zx), m30 = _mm_set1_pd(m[3][0]);
    const __m128d vyy = _mm_set1_pd(yy), vzy = _mm_set1_pd(zy), m31 = _mm_set1_pd(m[3][1]);
    const __m128d ta = _mm_set1_pd(t.a), tc = _mm_set1_pd(t.c), te = _mm_set1_pd(t.e);
    auto two = [&](__m128i c) __attribute__((always_inline)) {
        // Converts just the low two integers of c, so the caller moves the other pair down for a
        // second call.
        const __m128d x = _mm_cvtepi32_pd(c);
        const __m128d sx = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, m00), vyx), vzx), m30);
        const __m128d sy = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, m01), vyy), vzy), m31);
        const __m128d u = _mm_add_pd(_mm_add_pd(_mm_mul_pd(ta, sx), _mm_mul_pd(tc, sy)), te);
        return _mm_cvtpd_ps(u);
    };
    auto parameters = [&](const int* c) __attribute__((always_inline)) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        return _mm_movelh_ps(two(v), two(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2))));
    };
#endif
    int i = 0;
#if defined(__AVX__)
    // The second group of four is the high half, matching Store8's order of pixels.
    for (; i + 8 <= n; i += 8)
        k.Store8(_mm256_set_m128(parameters(columns + i + 4), parameters(columns + i)), out + i);
#endif
    for (; i + 4 <= n; i += 4)
        k.Store(parameters(columns + i), out + i);
    // With n = 10, pixels 0 to 7 are done and i is 8, so the last group covers 6 to 9 and writes 6
    // and 7 a second time.
    if (i < n)
        k.Store(parameters(columns + n - 4), out + n - 4);
}
#endif

#if defined(__SSE2__)
// ColourAt of the parameters without a colour transform, four at a time (a
// pixel in each lane): channel by channel the same operations, in the same
// order, as ColourAt's lanes make them; parameters outside the stops take the
// ends. Returns how many were done (a multiple of four).
int SR_GradientShaderDual::ColoursAt(const float* x, int n, SR_Colour* out) const
{
    const DualColours k(m_first, m_last, m_range, m_c0, m_step, m_p0, m_p1, m_mayProduceAlpha);
    int i = 0;
    // Stops before a group that would read past n; the caller shades the rest.
    for (; i + 4 <= n; i += 4)
        k.Store(_mm_loadu_ps(x + i), out + i);
    return i;
}
#endif

inline void SR_GradientShaderDual::ColourAt(float x, SR_Colour& out) const
{
    // The ends m_p0 and m_p1 do not contain the transform, so here the plain colours are mixed and
    // Transform does the multiplication by alpha.
    if (m_transformActive) {
        SR_ColourNonPreMul c;
        if (x <= m_first)
            c = m_c0;
        else if (x >= m_last)
            c = m_c1;
        else
            Mix(m_c0, m_c1, (x - m_first) / m_range, c);
        Transform(c, out);
        return;
    }
    if (x <= m_first) {
        out = m_p0;
        return;
    }
    if (x >= m_last) {
        out = m_p1;
        return;
    }
    // Strictly between the stops the range is above 0. With stops at 0.25 and 0.75, x = 0.375
    // gives f = 0.25.
    const float f = (x - m_first) / m_range;
#if defined(__SSE2__)
    // Channel k is (c0_k + (c1_k - c0_k) f) a for the three colours, each lane
    // the same two roundings as alone; the alpha lane gives a itself.
    const __m128 mix = _mm_add_ps(_mm_loadu_ps(&m_c0.blue), _mm_mul_ps(_mm_loadu_ps(&m_step.blue), _mm_set1_ps(f)));
    alignas(16) float v[4];
    if (m_mayProduceAlpha) {
        _mm_store_ps(v, mix);
        const float a = v[3];
        // This leaves a * a in the alpha lane, so alpha has to be written after it.
        _mm_storeu_ps(&out.blue, _mm_mul_ps(mix, _mm_set1_ps(a)));
        out.alpha = a;
    } else {
        _mm_storeu_ps(&out.blue, mix);
        out.alpha = 1.0f;
    }
#else
    const float a = m_mayProduceAlpha ? m_c0.alpha + m_step.alpha * f : 1.0f;
    out = SR_Colour((m_c0.blue + m_step.blue * f) * a, (m_c0.green + m_step.green * f) * a,
                    (m_c0.red + m_step.red * f) * a, a);
#endif
}

namespace {

using Tree = SR_GradientShaderMultiple::ColourTree;

// Builds a balanced tree over stops i to j, both included, with i not above j. The stops must
// already be sorted by position, as nothing here sorts them and Search goes by that order.
std::unique_ptr<Tree> BuildTree(const std::vector<SR_GradientShader::ColourPos>& stops, int i, int j)
{
    // The middle stop, the later one of two: for stops 0 to 3, k is 2, with 0 and 1 on the left
    // and 3 on the right.
    const int k = i + (j - i + 1) / 2;
    auto node = std::make_unique<Tree>();
    node->colour = stops[static_cast<size_t>(k)].colour;
    node->position = stops[static_cast<size_t>(k)].position;
    if (i < k) {
        node->left = BuildTree(stops, i, k - 1);
        // The nearest stop before this one is the rightmost node of the left subtree. The pointer
        // does not own it; it lives as long as the subtree that left holds.
        Tree* p = node->left.get();
        while (p->right)
            p = p->right.get();
        node->predecessor = p;
    }
    if (k < j) {
        node->right = BuildTree(stops, k + 1, j);
        Tree* s = node->right.get();
        while (s->left)
            s = s->left.get();
        node->successor = s;
    }
    return node;
}

void MixColour(float x, SR_ColourNonPreMul& out, const Tree& lo, const Tree& hi)
{
    // Between stops at 0.2 and 0.6, x = 0.3 mixes in a quarter of hi.
    Mix(lo.colour, hi.colour, (x - lo.position) / (hi.position - lo.position), out);
}

} // namespace

void SR_GradientShaderMultiple::ColourTree::Search(float x, SR_ColourNonPreMul& out) const
{
    const ColourTree* n = this;
    while (n) {
        if (x < n->position) {
            // The walk enters a left subtree only for an x before its last stop, and a right one
            // only for an x after its first. A missing neighbour therefore means that x lies
            // beyond the end of the whole gradient, which takes the end colour.
            if (!n->predecessor) {
                out = n->colour;
                return;
            }
            // Go down only while x is before the predecessor; otherwise x lies between two
            // neighbouring stops. With stops at 0, 1, 2 and 3 the root is 2: x = 0.5 is before 1,
            // so the walk moves to node 1 and mixes stops 0 and 1 there.
            if (x < n->predecessor->position && n->left) {
                n = n->left.get();
                continue;
            }
            MixColour(x, out, *n->predecessor, *n);
            return;
        }
        if (!n->successor) {
            out = n->colour;
            return;
        }
        // The mirror case: an x past the successor goes right, and one up to it, itself included,
        // is mixed here.
        if (x > n->successor->position && n->right) {
            n = n->right.get();
            continue;
        }
        MixColour(x, out, *n, *n->successor);
        return;
    }
}

SR_GradientShaderMultiple::SR_GradientShaderMultiple(const GR_Matrix2x3& textureMatrix,
                                                     const SR_Matrix& screenMatrix,
                                                     const std::vector<ColourPos>& stops, bool radial)
    : SR_GradientShader(textureMatrix, screenMatrix, stops, radial)
{
    // Without stops the tree stays null, so both shading methods test for that before ColourAt,
    // which follows the pointer unchecked.
    if (!stops.empty())
        m_tree = BuildTree(stops, 0, static_cast<int>(stops.size()) - 1);
}

SR_GradientShaderMultiple::~SR_GradientShaderMultiple() = default;

void SR_GradientShaderMultiple::Shade(const GR_Point2d& p, SR_Colour& out) const
{
    if (!m_tree) {
        // Opaque black, still sent through the colour transform, so a gradient without stops can
        // come out tinted or translucent.
        Transform(SR_ColourNonPreMul(0, 0, 0, 1), out);
        return;
    }
    ColourAt(Parameter(p), out);
}

void SR_GradientShaderMultiple::ShadeColumns(const int* columns, int n, double row, SR_Colour* out) const
{
    if (!m_tree) {
        // Reaches Shade for each pixel, which handles the null tree; no parameters are worked out
        // for nothing.
        SR_Shader::ShadeColumns(columns, n, row, out);
        return;
    }
    float x[64];
    for (int i0 = 0; i0 < n; i0 += 64) {
        const int k = std::min(64, n - i0);
        Parameters(columns + i0, k, row, x);
        for (int i = 0; i < k; ++i)
            ColourAt(x[i], out[i0 + i]);
    }
}

inline void SR_GradientShaderMultiple::ColourAt(float x, SR_Colour& out) const
{
    SR_ColourNonPreMul c;
    m_tree->Search(x, c);
    if (m_transformActive) {
        Transform(c, out);
        return;
    }
    // When no stop is translucent, alpha is 1 and the channels already are what multiplying by it
    // would give, so they are copied as they stand.
    if (m_mayProduceAlpha)
        out = SR_Colour(c);
    else
        out = SR_Colour(c.blue, c.green, c.red, c.alpha);
}
