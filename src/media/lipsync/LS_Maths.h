// The recogniser's numeric layer: 1-based float vectors and matrices in the
// arena, their shared forms for model parameters, log-domain addition, the
// LU log determinant and the state output probabilities.
//
// All values are natural logarithms; LZERO stands for log 0 and anything at
// or below LSMALL counts as 0. Sums of the densities are single precision.
#pragma once

#include "media/lipsync/LS_Memory.h"

#include <istream>

namespace lipsync {

constexpr double LZERO = -1.0E10;      // log of zero
constexpr double LSMALL = -0.5E10;     // at or below: zero
constexpr double MINLARG = 2.45E-308;  // smallest argument given to a logarithm
constexpr double MINMIX = 1.0E-5;      // mixture weights at or below contribute nothing
extern const double minLogExp;         // -ln(1e10)

// n floats, zero-filled, indexed 1 ... n.
class Vector : public LipsyncMemoryManagerObject
{
public:
    explicit Vector(int n);
    virtual ~Vector();
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    int Size() const { return m_size; }
    float& operator[](int i) { return m_data[i - 1]; }
    float operator[](int i) const { return m_data[i - 1]; }
    float* Data() { return m_data; }
    const float* Data() const { return m_data; }

    void Zero();
    // Size() little-endian floats; a short stream is fatal (status 8).
    void Read(std::istream& in);

private:
    int m_size;
    float* m_data;
};

// rows x columns, each row a Vector, indexed [1 ... rows][1 ... columns].
class Matrix : public LipsyncMemoryManagerObject
{
public:
    Matrix(int rows, int columns);
    virtual ~Matrix();
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    Vector& operator[](int i) { return *m_row[i - 1]; }
    const Vector& operator[](int i) const { return *m_row[i - 1]; }

    void Zero();
    // rows x columns floats by rows.
    void Read(std::istream& in);
    // The upper triangle by rows (the matrix is square), each value also
    // stored at its mirror position.
    void ReadSymMatrix(std::istream& in);

private:
    void Release();

    int m_rows;
    Vector** m_row;
    int m_columns;
};

// A use count for parameters several models share.
class Shared
{
public:
    virtual ~Shared() = default;
    void IncUse() { ++m_use; }
    int Use() const { return m_use; }

private:
    int m_use = 0;
};

class SVector : public virtual Vector, public Shared
{
public:
    explicit SVector(int n) : Vector(n) {}
    void* hook = nullptr;
};

class SMatrix : public virtual Matrix, public Shared
{
public:
    SMatrix(int rows, int columns) : Matrix(rows, columns) {}
    void* hook = nullptr;
};

// log(e^x + e^y).
double LAdd(double x, double y);
// Crout's method with implicit partial pivoting, in place; perm[1 ... n]
// receives the row exchanged at each step (perm has n + 1 entries), sign
// +1 or -1. A singular matrix is fatal (status 9).
void LUDecompose(Matrix& a, int* perm, int* sign);
// log |det M| of a copy of M.
float CovDet(const Matrix& m);

struct MixPDF;
struct HMMDef;
struct StreamElem;
struct Streams;

// Log densities of x (n components) against one Gaussian.
float DOutP(const Vector& x, int n, const MixPDF* mp);  // diagonal variances
float FOutP(const Vector& x, int n, const MixPDF* mp);  // inverse covariance
float XOutP(const Vector& x, int n, const MixPDF* mp);  // transform
// By the model's covariance kind; another kind gives LZERO.
float MOutP(const Vector& x, const HMMDef* hmm, const MixPDF* mp);
// One stream's log output probability.
float SOutP(const Vector& x, const HMMDef* hmm, const StreamElem* se);
// An emitting state's log output probability for one observation.
float OutP(const Streams& x, const HMMDef* hmm, int state);

} // namespace lipsync
