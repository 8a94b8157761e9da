/*
 * Scores speech observations against Gaussian mixture models in the log domain, on top of vector
 * and matrix storage taken from the arena. OutP walks the streams of a state, SOutP the mixtures
 * of a stream, and MOutP picks the density formula; LAdd joins the mixture results without leaving
 * logarithms. The Read methods fill the same containers from a binary stream, and CovDet uses
 * LUDecompose on a scratch copy to get a log determinant. Failures go through Error with a status,
 * 2 for creation, 8 for reading and 9 for numeric trouble.
 */
#include "media/lipsync/LS_Maths.h"

#include "media/lipsync/LS_Model.h"
#include "media/lipsync/LS_ParmData.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace lipsync {

// About -23.03. LAdd drops the smaller term below this difference, since it would add less than
// one part in 1e10.
const double minLogExp = -std::log(-LZERO);

namespace {
// The recogniser's random draws start from the processor time.
const bool s_seeded = (std::srand(unsigned(std::clock())), true);

bool readFloat(std::istream& in, float& v)
{
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4))
        return false;
    // Assembling the value by shifts makes the result independent of the host's byte order; the
    // memcpy then moves the bits into the float without an aliasing violation.
    const std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[3]) << 24;
    std::memcpy(&v, &u, 4);
    return true;
}
} // namespace

Vector::Vector(int n) : m_size(n), m_data(nullptr)
{
    (void)s_seeded;
    if (n < 0)
        Error(2, "CreateVector: Cannot create vector with %d elements", n);
    // A size of 0 still allocates one element, so a null pointer here means failure and not an
    // empty vector.
    m_data = static_cast<float*>(ArenaCalloc(n > 0 ? n : 1, sizeof(float)));
    if (!m_data)
        Error(2, "CreateVector: Cannot create vector with %d elements", n);
}

Vector::~Vector()
{
    ArenaFree(m_data);
}

void Vector::Zero()
{
    std::memset(m_data, 0, sizeof(float) * std::size_t(m_size));
}

void Vector::Read(std::istream& in)
{
    for (int i = 1; i <= m_size; ++i)
        if (!readFloat(in, (*this)[i]))
            Error(8, "ReadVector: Reading vector component %d", i);
}

Matrix::Matrix(int rows, int columns) : m_rows(0), m_row(nullptr), m_columns(columns)
{
    if (rows < 0)
        Error(2, "CreateMatrix: Cannot create matrix pointers with %d rows", rows);
    m_row = static_cast<Vector**>(ArenaCalloc(rows > 0 ? rows : 1, sizeof(Vector*)));
    if (!m_row)
        Error(2, "CreateMatrix: Cannot create matrix pointers with %d rows", rows);
    try {
        // m_rows counts the rows built so far. If a row throws, the destructor will not run for
        // this half-built object, so Release frees exactly those rows and the pointer table.
        for (; m_rows < rows; ++m_rows)
            m_row[m_rows] = new Vector(columns);
    } catch (...) {
        Release();
        throw;
    }
}

Matrix::~Matrix()
{
    Release();
}

void Matrix::Release()
{
    if (!m_row)
        return;
    for (int i = 0; i < m_rows; ++i)
        delete m_row[i];
    ArenaFree(m_row);
    m_row = nullptr;
    m_rows = 0;
}

void Matrix::Zero()
{
    for (int i = 1; i <= m_rows; ++i)
        (*this)[i].Zero();
}

void Matrix::Read(std::istream& in)
{
    for (int i = 1; i <= m_rows; ++i)
        (*this)[i].Read(in);
}

void Matrix::ReadSymMatrix(std::istream& in)
{
    // Row i supplies only columns i and up, so a 3 x 3 matrix takes 6 floats in the order 11, 12,
    // 13, 22, 23, 33.
    for (int i = 1; i <= m_rows; ++i)
        for (int j = i; j <= m_columns; ++j) {
            float v;
            if (!readFloat(in, v))
                Error(8, "ReadSymMatrix: Reading component %d of row %d", j, i);
            (*this)[i][j] = v;
            if (j <= m_rows && i <= m_columns)
                (*this)[j][i] = v;
        }
}

// Factors out the larger term: h + ln(1 + e^d) with d <= 0, so exp cannot overflow. For ln 0.2 and
// ln 0.3, h = -1.204 and d = -0.405, giving -1.204 + 0.511 = -0.693, which is ln 0.5.
double LAdd(double x, double y)
{
    double h, d;
    if (x < y) {
        h = y;
        d = x - y;
    } else {
        h = x;
        d = y - x;
    }
    // Both at or below log-small: the sum of two zeros is zero.
    if (d < minLogExp || h < LSMALL)
        return h < LSMALL ? LZERO : h;
    // The check below reads errno, so a value left by an earlier call must be cleared first.
    errno = 0;
    const double z = std::exp(d);
    if (errno == ERANGE || errno == EDOM) {
        std::perror("LAdd");
        Error(9, "LAdd: exp op failed");
    }
    return h + std::log(1.0 + z);
}

void LUDecompose(Matrix& a, int* perm, int* sign)
{
    const int n = a.Rows();
    if (a.Columns() != n)
        Error(9, "LUDecompose: Matrix is Singular");
    std::unique_ptr<Vector> vv(new Vector(n));
    *sign = 1;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) {
            const double t = std::fabs(a[i][j]);
            if (t > big)
                big = t;
        }
        // A row of zeros has no scale factor; stopping here also avoids the division by zero
        // below.
        if (big == 0.0)
            Error(9, "LUDecompose: Matrix is Singular");
        (*vv)[i] = float(1.0 / big);
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = float(sum);
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = float(sum);
            // Candidates are compared relative to the largest element of their row. With rows (0,
            // 2) and (4, 6), column 1 scores 0 and 4/6, so the rows are exchanged, the sign
            // becomes -1 and the diagonal ends as 4, 2: determinant -8.
            const double dum = (*vv)[i] * std::fabs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 1; k <= n; ++k)
                std::swap(a[imax][k], a[j][k]);
            *sign = -*sign;
            (*vv)[imax] = (*vv)[j];
        }
        perm[j] = imax;
        if (a[j][j] == 0.0f)
            Error(9, "LUDecompose: Matrix is Singular");
        // Stores the multipliers of the lower factor below the diagonal; its own diagonal of ones
        // is implied, so the diagonal of a belongs to the upper factor.
        if (j != n) {
            const double dum = 1.0 / a[j][j];
            for (int i = j + 1; i <= n; ++i)
                a[i][j] = float(a[i][j] * dum);
        }
    }
}

float CovDet(const Matrix& m)
{
    const int n = m.Rows();
    std::unique_ptr<Matrix> c(new Matrix(n, m.Columns()));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m.Columns(); ++j)
            (*c)[i][j] = m[i][j];
    std::unique_ptr<int[]> perm(new int[std::size_t(n) + 1]);
    int sign = 1;
    LUDecompose(*c, perm.get(), &sign);
    float sum = 0.0f;
    // The determinant's size is the product of the pivots, hence a sum of logs. Row exchanges
    // change only its sign, which the absolute value discards.
    for (int i = 1; i <= n; ++i)
        sum += float(std::log(std::fabs((*c)[i][i])));
    return sum;
}

float DOutP(const Vector& x, int n, const MixPDF* mp)
{
    const Vector& m = *mp->mean;
    const Vector& v = *mp->var;
    float sum = mp->gConst;
    for (int i = 1; i <= n; ++i) {
        const float d = x[i] - m[i];
        sum += d * d / v[i];
    }
    return -0.5f * sum;
}

float FOutP(const Vector& x, int n, const MixPDF* mp)
{
    const Vector& m = *mp->mean;
    const Matrix& p = *mp->inv;
    std::unique_ptr<Vector> d(new Vector(n));
    for (int i = 1; i <= n; ++i)
        (*d)[i] = x[i] - m[i];
    float sum = 0.0f;
    // Visits only the lower triangle and doubles it afterwards, which relies on the inverse
    // covariance being symmetric; the diagonal terms are added once, after the doubling.
    for (int i = 2; i <= n; ++i) {
        const float di = (*d)[i];
        for (int j = 1; j < i; ++j)
            sum += di * (*d)[j] * p[i][j];
    }
    sum *= 2.0f;
    for (int i = 1; i <= n; ++i)
        sum += (*d)[i] * (*d)[i] * p[i][i];
    return -0.5f * (sum + mp->gConst);
}

float XOutP(const Vector& x, int n, const MixPDF* mp)
{
    const Vector& m = *mp->mean;
    const Matrix& a = *mp->xform;
    const int rows = a.Rows();
    // Limits the product to components that both the transform and the observation have.
    const int cols = a.Columns() < n ? a.Columns() : n;
    float sum = 0.0f;
    for (int k = 1; k <= rows; ++k) {
        float y = 0.0f;
        for (int i = 1; i <= cols; ++i)
            y += a[k][i] * (x[i] - m[i]);
        sum += y * y;
    }
    return -0.5f * (sum + mp->gConst);
}

float MOutP(const Vector& x, const HMMDef* hmm, const MixPDF* mp)
{
    // The length comes from the mean, so x must hold at least that many components.
    const int n = mp->mean->Size();
    switch (hmm->ckind) {
    case DIAGC:
        return DOutP(x, n, mp);
    case FULLC:
        return FOutP(x, n, mp);
    case XFORMC:
        return XOutP(x, n, mp);
    }
    return float(LZERO);
}

float SOutP(const Vector& x, const HMMDef* hmm, const StreamElem* se)
{
    // A single mixture is scored directly and its weight is not read.
    if (se->nMix == 1)
        return MOutP(x, hmm, se->spdf[1].mpdf);
    // Starting from log zero makes the first LAdd return its term unchanged; if no weight exceeds
    // MINMIX, the result stays log zero.
    double bx = LZERO;
    for (int m = 1; m <= se->nMix; ++m) {
        const MixtureElem& me = se->spdf[m];
        if (me.weight > MINMIX)
            bx = LAdd(bx, std::log(double(me.weight)) + MOutP(x, hmm, me.mpdf));
    }
    return float(bx);
}

float OutP(const Streams& x, const HMMDef* hmm, int state)
{
    const StateInfo* si = hmm->svec[state].info;
    if (x.count == 1 && !si->weights)
        return SOutP(*x.vec[1], hmm, &si->pdf[1]);
    float bx = 0.0f;
    const int streams = hmm->swidth[0];
    for (int s = 1; s <= streams; ++s) {
        // A model without stream weights weighs every stream 1.
        const float w = si->weights && s <= si->weights->Size() ? (*si->weights)[s] : 1.0f;
        // Multiplying a log probability by w raises the stream's probability to the power w, and
        // the sum over streams multiplies them.
        bx += w * SOutP(*x.vec[s], hmm, &si->pdf[s]);
    }
    return bx;
}

} // namespace lipsync
