// Log-domain addition, log determinants and the Gaussian, mixture, stream
// and state output probabilities against numpy and scipy.
#include "LipsyncReference.h"

#include "media/lipsync/LS_Maths.h"
#include "media/lipsync/LS_Model.h"
#include "media/lipsync/LS_ParmData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

using namespace lipsync;
using lipsynctest::Rows;

namespace {

// The normalising term of a Gaussian per dimension, about 1.8379.
const double kLn2Pi = std::log(2.0 * M_PI);

class LipsyncMaths : public testing::Test
{
protected:
    LipsyncMemoryManager arena;
    std::mt19937 rng{173};

    // All random values of a test come from one generator, so they depend on the order of the
    // calls. An extra draw in the middle changes everything after it.
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

    // A random matrix, and a symmetric positive one: A^T A + n I.
    Matrix* randomMatrix(int n)
    {
        auto* a = new Matrix(n, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                (*a)[i][j] = float(uniform(-1, 1));
        return a;
    }
    // Adding n to the diagonal keeps every eigenvalue at n or above, up to rounding, so the matrix
    // stays well away from singular however the random part turns out. The caller owns the result.
    SMatrix* spd(int n)
    {
        Matrix* a = randomMatrix(n);
        auto* p = new SMatrix(n, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                double s = i == j ? n : 0.0;
                for (int k = 1; k <= n; ++k)
                    s += double((*a)[k][i]) * (*a)[k][j];
                (*p)[i][j] = float(s);
            }
        delete a;
        return p;
    }
    SVector* randomVector(int n, double lo, double hi)
    {
        auto* v = new SVector(n);
        for (int i = 1; i <= n; ++i)
            (*v)[i] = float(uniform(lo, hi));
        return v;
    }
    static std::vector<double> values(const Vector& v)
    {
        return std::vector<double>(v.Data(), v.Data() + v.Size());
    }
    // Flattens row by row, the order in which the reference receives matrices. Indices run from 1.
    static std::vector<double> values(const Matrix& m)
    {
        std::vector<double> r;
        for (int i = 1; i <= m.Rows(); ++i)
            for (int j = 1; j <= m.Columns(); ++j)
                r.push_back(m[i][j]);
        return r;
    }
};

// LAdd takes two logarithms and returns the logarithm of the sum: ln 0.25 and ln 0.5 give ln 0.75.
// LZERO stands for the logarithm of zero. The cases with exchanged arguments check that the order
// does not matter.
TEST_F(LipsyncMaths, LAddTable)
{
    struct Case
    {
        double x, y, sum;
    };
    const Case cases[] = {
        {LZERO, LZERO, LZERO},
        {0.0, -30.0, 0.0},  // difference below -23.03: the larger alone
        {-30.0, 0.0, 0.0},
        {0.0, 0.0, std::log(2.0)},
        {std::log(0.25), std::log(0.5), std::log(0.75)},
        {-4e9, LZERO, -4e9},
        {-6e9, LZERO, LZERO},  // at or below log-small counts as zero
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LAdd(c.x, c.y), c.sum, 1e-12) << c.x << " " << c.y;
    // This is -ln(10^10): beyond this gap the smaller term is less than one part in 10^10 of the
    // larger.
    EXPECT_NEAR(minLogExp, -23.02585093, 1e-8);
}

TEST_F(LipsyncMaths, CovDetAgreesWithNumpy)
{
    Rows in;
    std::vector<float> ours;
    for (int n : {1, 2, 3, 5, 8, 13, 27}) {
        SMatrix* m = spd(n);
        // CovDet returns the logarithm of the determinant's size. The values for the reference are
        // read from the same matrix afterwards, so CovDet must leave its argument unchanged.
        ours.push_back(CovDet(*m));
        std::vector<double> row{double(n)};
        const auto v = values(*m);
        row.insert(row.end(), v.begin(), v.end());
        in.push_back(row);
        delete m;
    }
    // A general matrix needing row exchanges; the sign is not part of it.
    Matrix* g = randomMatrix(6);
    (*g)[1][1] = 0.0f;
    // With a zero in the first pivot, elimination without exchanging rows would divide by zero.
    ours.push_back(CovDet(*g));
    std::vector<double> row{6.0};
    const auto v = values(*g);
    row.insert(row.end(), v.begin(), v.end());
    in.push_back(row);

    const Rows ref = lipsynctest::RunReference("slogdet", in);
    ASSERT_EQ(ref.size(), ours.size());
    // The tolerance is relative for large logarithms and 1e-4 for those below 1 in size, where a
    // relative one would become too tight near zero.
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], ref[i][0], 1e-4 * std::max(1.0, std::fabs(ref[i][0]))) << i;
}

TEST_F(LipsyncMaths, SingularMatrixRaisesTheRecogniserException)
{
    // Captured so that the expected error text does not clutter the test output.
    testing::internal::CaptureStderr();
    // Row 2 is not written, so the test counts on a new matrix being zero.
    Matrix zeroRow(3, 3);
    zeroRow[1][1] = 1;
    zeroRow[3][3] = 1;
    EXPECT_THROW(CovDet(zeroRow), LipsyncException);
    // Row 2 is twice row 1: 1 2 3 and 2 4 6. No single row is zero, so the singularity shows only
    // during elimination.
    Matrix dependent(3, 3);
    for (int j = 1; j <= 3; ++j) {
        dependent[1][j] = float(j);
        dependent[2][j] = float(2 * j);
        dependent[3][j] = float(j * j);
    }
    try {
        CovDet(dependent);
        ADD_FAILURE() << "no exception";
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 9);
        EXPECT_STREQ(e.what(), "LUDecompose: Matrix is Singular");
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(LipsyncMaths, DensitiesAgreeWithScipy)
{
    HMMDef hmm;
    Rows in;
    std::vector<float> ours;
    for (CovKind kind : {DIAGC, FULLC, XFORMC})
        for (int n : {1, 3, 8}) {
            for (int rep = 0; rep < 3; ++rep) {
                MixPDF mp;
                mp.mean = randomVector(n, -2, 2);
                SVector* x = randomVector(n, -3, 3);
                // The row is the kind, the size, the vector, the mean and then the parameters. The
                // kind travels as its enum number, so the reference has to use the same numbering.
                std::vector<double> row{double(kind), double(n)};
                auto xs = values(*x), ms = values(*mp.mean);
                row.insert(row.end(), xs.begin(), xs.end());
                row.insert(row.end(), ms.begin(), ms.end());
                std::vector<double> params;
                if (kind == DIAGC) {
                    mp.var = randomVector(n, 0.2, 3.0);
                    double logDet = 0;
                    for (int i = 1; i <= n; ++i)
                        logDet += std::log((*mp.var)[i]);
                    // The log density is -0.5 x (gConst + distance), with gConst = n ln 2pi + ln
                    // |covariance|. For one dimension with variance 1 it is 1.8379, which gives
                    // -0.919 at the mean. A diagonal covariance adds the logs of its variances.
                    mp.gConst = float(n * kLn2Pi + logDet);
                    params = values(*mp.var);
                } else if (kind == FULLC) {
                    mp.inv = spd(n);
                    // The inverse covariance is stored here, and its log determinant is the
                    // negative of the covariance's, hence the minus sign.
                    mp.gConst = float(n * kLn2Pi - CovDet(*mp.inv));
                    params = values(*mp.inv);
                } else {
                    Matrix* a = randomMatrix(n);
                    mp.xform = new SMatrix(n, n);
                    for (int i = 1; i <= n; ++i)
                        for (int j = 1; j <= n; ++j)
                            (*mp.xform)[i][j] = (*a)[i][j] + (i == j ? 2.0f : 0.0f);
                    delete a;
                    // The transform A stands for an inverse covariance of A^T A, whose determinant
                    // is that of A squared, hence the factor 2.
                    mp.gConst = float(n * kLn2Pi - 2.0 * CovDet(*mp.xform));
                    params = values(*mp.xform);
                }
                row.insert(row.end(), params.begin(), params.end());
                in.push_back(row);
                hmm.ckind = kind;
                ours.push_back(MOutP(*x, &hmm, &mp));
            }
        }
    const Rows ref = lipsynctest::RunReference("densities", in);
    ASSERT_EQ(ref.size(), ours.size());
    // Below 10 in size the allowance stays at 2e-4, as the terms that make up a small result can
    // themselves be large.
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], ref[i][0], 2e-5 * std::max(10.0, std::fabs(ref[i][0]))) << "case " << i;

    // A kind outside the known ones yields the logarithm of zero and raises nothing.
    hmm.ckind = CovKind(7);
    MixPDF any;
    any.mean = randomVector(2, 0, 1);
    SVector* x = randomVector(2, 0, 1);
    EXPECT_EQ(MOutP(*x, &hmm, &any), float(LZERO));
}

// A state of four streams of widths 8, 8, 8, 3, each a two-mixture diagonal
// density, with the stream weights given.
class LipsyncStreams : public LipsyncMaths
{
protected:
    HMMDef hmm;
    // The arrays are indexed from 1, so each has an unused element 0. State 2 is the one the tests
    // score.
    StateElem states[3];
    StateInfo info;
    StreamElem streams[5];
    MixtureElem mixes[5][3];
    Streams obs;

    // A diagonal density with a matching gConst. Changing a variance later would need gConst to be
    // computed again. TearDown deletes it.
    MixPDF* diag(int n)
    {
        auto* mp = new MixPDF;
        mp->mean = randomVector(n, -1, 1);
        mp->var = randomVector(n, 0.5, 2);
        double logDet = 0;
        for (int i = 1; i <= n; ++i)
            logDet += std::log((*mp->var)[i]);
        mp->gConst = float(n * kLn2Pi + logDet);
        return mp;
    }

    void SetUp() override
    {
        // Element 0 is the number of streams and the widths follow. They add up to 8 + 8 + 8 + 3 =
        // 27, the vector size set below.
        const short widths[] = {4, 8, 8, 8, 3};
        hmm.numStates = 3;
        std::copy(widths, widths + 5, hmm.swidth);
        hmm.vecSize = 27;
        // The model points into members of the fixture, not to copies, so a test can change a
        // weight or a mixture count afterwards and the next call sees it.
        hmm.svec = states;
        states[2].info = &info;
        info.pdf = streams;
        for (int s = 1; s <= 4; ++s) {
            streams[s].nMix = 2;
            streams[s].spdf = mixes[s];
            mixes[s][1] = {0.7f, diag(widths[s])};
            mixes[s][2] = {0.3f, diag(widths[s])};
        }
        MakeStreams(&obs, widths);
        for (int s = 1; s <= 4; ++s)
            for (int i = 1; i <= widths[s]; ++i)
                (*obs.vec[s])[i] = float(uniform(-1, 1));
    }
    void TearDown() override
    {
        // Both densities of each stream are deleted whatever nMix says by now, since a test may
        // have lowered it. This runs before the arena member is destroyed.
        for (int s = 1; s <= 4; ++s)
            for (int m = 1; m <= 2; ++m)
                delete mixes[s][m].mpdf;
    }
};

TEST_F(LipsyncStreams, OneMixtureIgnoresItsWeight)
{
    streams[1].nMix = 1;
    // If the weight were used it would add ln 0.01, about -4.6. Exact equality requires that a
    // single mixture is returned as it is.
    mixes[1][1].weight = 0.01f;
    EXPECT_EQ(SOutP(*obs.vec[1], &hmm, &streams[1]), DOutP(*obs.vec[1], 8, mixes[1][1].mpdf));
}

TEST_F(LipsyncStreams, MixturesAddInTheLogDomainAndTinyWeightsAddNothing)
{
    const Vector& x = *obs.vec[2];
    const double a = std::log(0.7) + DOutP(x, 8, mixes[2][1].mpdf);
    const double b = std::log(0.3) + DOutP(x, 8, mixes[2][2].mpdf);
    // The expected value is ln(0.7 e^p + 0.3 e^q) for the two component log densities p and q,
    // computed here without LAdd.
    EXPECT_NEAR(SOutP(x, &hmm, &streams[2]), std::log(std::exp(a) + std::exp(b)), 1e-5);

    // A weight of 1e-6 is to be skipped as negligible. The other weight is set to 1, whose log is
    // 0, so the first density should remain alone.
    mixes[2][2].weight = 1e-6f;
    mixes[2][1].weight = 1.0f;
    EXPECT_FLOAT_EQ(SOutP(x, &hmm, &streams[2]), float(DOutP(x, 8, mixes[2][1].mpdf)));
}

TEST_F(LipsyncStreams, FourStreamsWithUnitWeightsSum)
{
    info.weights = new SVector(4);
    for (int s = 1; s <= 4; ++s)
        (*info.weights)[s] = 1.0f;
    float sum = 0.0f;
    for (int s = 1; s <= 4; ++s)
        sum += SOutP(*obs.vec[s], &hmm, &streams[s]);
    EXPECT_FLOAT_EQ(OutP(obs, &hmm, 2), sum);

    // Weights act as exponents on the stream probabilities.
    (*info.weights)[3] = 0.5f;
    float weighted = 0.0f;
    for (int s = 1; s <= 4; ++s)
        weighted += (*info.weights)[s] * SOutP(*obs.vec[s], &hmm, &streams[s]);
    EXPECT_FLOAT_EQ(OutP(obs, &hmm, 2), weighted);
}

TEST_F(LipsyncStreams, OneStreamWithoutWeightsIsThatStream)
{
    Streams one;
    // One stream of width 8, taken from stream 1, so the mixtures made for that stream fit it.
    const short w[] = {1, 8};
    MakeStreams(&one, w);
    for (int i = 1; i <= 8; ++i)
        (*one.vec[1])[i] = (*obs.vec[1])[i];
    // The model's stream count has to agree with the observation. No weights were set in this
    // test, and exact equality shows that none are applied.
    hmm.swidth[0] = 1;
    EXPECT_EQ(OutP(one, &hmm, 2), SOutP(*one.vec[1], &hmm, &streams[1]));
    FreeStreams(&one);
}

TEST_F(LipsyncMaths, VectorsAndMatricesReadLittleEndianFloats)
{
    std::string bytes;
    for (float f : {1.5f, -2.0f, 3.25f, 4.0f, 5.0f, 6.0f}) {
        char b[4];
        // Copies the float's bytes as they lie in memory, which matches the little-endian input on
        // such a machine.
        std::memcpy(b, &f, 4);  // this machine is little-endian
        bytes.append(b, 4);
    }
    std::istringstream in(bytes);
    SMatrix sym(3, 3);
    // Six values fill a 3 x 3 symmetric matrix: the upper triangle row by row, mirrored below. Row
    // 1 takes 1.5, -2 and 3.25, row 2 takes 4 and 5, and row 3 takes 6.
    sym.ReadSymMatrix(in);
    const float want[3][3] = {{1.5f, -2.0f, 3.25f}, {-2.0f, 4.0f, 5.0f}, {3.25f, 5.0f, 6.0f}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(sym[i][j], want[i - 1][j - 1]);
    EXPECT_EQ(sym.hook, nullptr);
    sym.IncUse();
    // The use count starts at zero, so one IncUse gives 1.
    EXPECT_EQ(sym.Use(), 1);

    testing::internal::CaptureStderr();
    // Ten bytes are two whole floats and half of a third, so reading stops at component 3, counted
    // from 1.
    std::istringstream shortIn(bytes.substr(0, 10));
    Vector v(3);
    try {
        v.Read(shortIn);
        ADD_FAILURE();
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 8);
        EXPECT_STREQ(e.what(), "ReadVector: Reading vector component 3");
    }
    // Twelve bytes are three floats, just enough for row 1. The next value wanted is the diagonal
    // of row 2, which the message calls component 2.
    std::istringstream shortSym(bytes.substr(0, 12));
    Matrix m(3, 3);
    try {
        m.ReadSymMatrix(shortSym);
        ADD_FAILURE();
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 8);
        EXPECT_STREQ(e.what(), "ReadSymMatrix: Reading component 2 of row 2");
    }
    testing::internal::GetCapturedStderr();
}

} // namespace
