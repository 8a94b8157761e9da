#pragma once
// Fitting of dense polylines (or paths, flattened first) with short chains of
// cubic Bezier segments that stay within a tolerance of the input: drawn
// strokes, recorded tool paths and vectorised bitmaps become stroke geometry
// here. The input is resampled evenly, parametrised, cut at corners, and each
// piece is approximated by cubics whose end tangents come from local quadratic
// fits and whose handle lengths are solved by least squares, refined by Newton
// steps on the point parameters and split at the worst point while too far off.

#include "vector/geometry/GR_BezierPath2d.h"

#include <cstdint>
#include <vector>

class GR_BezierPath2dFitter {
public:
    enum Method : int32_t { RecursiveFit = 0, IncrementalFit = 1 };
    enum Parametrization : int32_t {
        UniformParametrization = 0,
        ChordLengthParametrization = 1,
        CentripetalParametrization = 2
    };
    enum CornerDetection : int32_t { NoCornerDetection = 0, AngleCornerDetection = 1 };
    enum LinearInterpolation : int32_t { NoLinearInterpolation = 0, LinearResampling = 1 };
    enum TangentOptimization : int32_t { NoTangentOptimization = 0, GlobalTangentOptimization = 1 };

    // One cubic over the prepared points first .. last; errors are squared.
    struct CubicBezierInfo {
        int32_t first = 0;
        int32_t last = 0;
        GR_Vector2d leftTangent;
        GR_Vector2d rightTangent;
        double alpha1 = 0.0;
        double alpha2 = 0.0;
        double errorSum = 0.0;
        double maxError = 0.0;
        int32_t worstPoint = 0;
        int32_t pointsOver = 0;
        double c11 = 0.0;
        double c12 = 0.0;
        double c22 = 0.0;
        GR_Vector2d x1;
        GR_Vector2d x2;

        CubicBezierInfo() = default;
        CubicBezierInfo(int32_t f, int32_t l, const GR_Vector2d& left, const GR_Vector2d& right)
            : first(f), last(l), leftTangent(left), rightTangent(right) {}
    };

    GR_BezierPath2dFitter(double tolerance, int spareCount = 3, Method method = RecursiveFit,
                          Parametrization parametrization = ChordLengthParametrization,
                          CornerDetection corners = AngleCornerDetection,
                          LinearInterpolation interpolation = LinearResampling,
                          TangentOptimization tangents = NoTangentOptimization, int rounds = 3,
                          double cornerAngle = 100.0);
    virtual ~GR_BezierPath2dFitter();

    // Replaces out by the fitted path: cubic segments only.
    void Fit(const GR_BezierPath2d& in, GR_BezierPath2d& out, bool flag);
    // The prepared points (all on-curve) and their corners, whatever the
    // corner-detection setting.
    void FindCorners(const GR_BezierPath2d& in, GR_BezierPath2d& polyline, std::vector<int>& corners);

    // Working state of the last Fit or FindCorners, for inspection.
    const std::vector<GR_Point2d>& GetPreparedPoints() const { return m_points; }
    const std::vector<CubicBezierInfo>& GetFittedCubics() const { return m_cubics; }
    const std::vector<int32_t>& GetCorners() const { return m_corners; }
    double GetTolerance() const { return m_tolerance; }

    // The steps.
    void ComputeChordLength();
    void ComputeCentripetalLength();
    void DetectCorners();
    double Curvature(int32_t i) const;
    int32_t GetLeftMove(int32_t i, double d) const;
    int32_t GetRightMove(int32_t i, double d) const;
    void RecursiveFitCubic(int32_t a, int32_t b);
    void RecursiveFitCubic(CubicBezierInfo& info);
    void IncrementalFitCubic(int32_t a, int32_t b);
    void FitSingleCubic(CubicBezierInfo& info);
    void ComputeParametrization(const CubicBezierInfo& info);
    void ComputeCubicSums(CubicBezierInfo& info) const;
    void OptimizeCubic(CubicBezierInfo& info) const;
    void SetDefaultCubic(CubicBezierInfo& info) const;
    void ComputeError(CubicBezierInfo& info);
    void Reparametrize(const CubicBezierInfo& info);
    GR_Bezier2d GetCubicBezier(const CubicBezierInfo& info) const;
    GR_Vector2d ComputeLeftTangent(int32_t i) const;
    GR_Vector2d ComputeRightTangent(int32_t i) const;
    GR_Vector2d ComputeMiddleTangent(int32_t i) const;
    double ComputeQuadratic(int32_t s, int32_t e, int32_t m, GR_Bezier2d& curve) const;
    void OptimizeTangents(int32_t firstCubic, int32_t lastCubic);
    static bool SolveTridiagonal(const std::vector<double>& lower, const std::vector<double>& diagonal,
                                 const std::vector<double>& upper, const std::vector<GR_Vector2d>& right,
                                 std::vector<GR_Vector2d>& solution);
    void ComputeOutputPath(GR_BezierPath2d& out) const;

private:
    bool FitInParallel();
    // The two cubics a fit too far off is split into (false: it is kept).
    bool SplitCubic(const CubicBezierInfo& info, CubicBezierInfo& left, CubicBezierInfo& right) const;
    void PreparePoints(const GR_BezierPath2d& in);
    void Parametrize();
    const GR_Point2d& P(int32_t i) const { return m_points[size_t(i)]; }

    // Settings.
    double m_tolerance;
    int32_t m_spareCount;
    Method m_method;
    Parametrization m_parametrization;
    CornerDetection m_cornerDetection;
    LinearInterpolation m_linearInterpolation;
    TangentOptimization m_tangentOptimization;
    int32_t m_rounds;
    double m_cornerAngle;
    // Derived.
    double m_toleranceSq;
    double m_cornerWindow;
    double m_tangentFactor;
    int32_t m_k;
    // Working state.
    std::vector<GR_Point2d> m_points;
    int32_t m_n = 0;
    std::vector<int32_t> m_corners;
    std::vector<double> m_u;
    std::vector<double> m_t;
    std::vector<GR_Vector2d> m_errors;
    std::vector<CubicBezierInfo> m_cubics;
    bool m_flag = false;
};
