#pragma once
// Static operations on paths and point lists: a three-point smoothing filter,
// even resampling of polylines, smoothing followed by refitting, binomial
// coefficients, and a reducer that approximates curves by lower degrees.

#include "vector/geometry/GR_BezierPath2d.h"

#include <cstdint>
#include <vector>

class GR_BezierPath2dOperator {
public:
    // Each pass replaces every inner point by ¼ previous + ½ itself + ¼ next,
    // from the values at the start of the pass; the ends never move. Control
    // points take part as well: meant for polylines.
    static void Smooth(GR_BezierPath2d& path, int passes);
    // Smooths the input (flattened and resampled first when it has curves) and
    // refits it into out with the given tolerance.
    static void SmoothAndFit(GR_BezierPath2d& out, const GR_BezierPath2d& in, unsigned passes, double tolerance);

    // Resampling so that no sub-step is longer than step along either axis; a
    // step of 0 or below copies the input.
    static void Interpolate(double step, const std::vector<GR_Point2d>& in, GR_BezierPath2d& out);
    static void Interpolate(double step, const GR_BezierPath2d& in, std::vector<GR_Point2d>& out);
    static void Interpolate(double step, const std::vector<GR_Point2d>& in, std::vector<GR_Point2d>& out);

    // n choose k for 0 <= k <= n, from a triangle grown on demand and kept for
    // the life of the program; 0 outside that range, saturated where a value
    // passes the 32-bit range.
    static int32_t GetBinomialCoefficient(int n, int k);
    static int GetBinomialRowCount();

    // out becomes the part of in between parameters a and b (either order),
    // point for point and index for index as a copy of in truncated to them
    // (GR_BezierPath2d::Truncate) makes it, with only the kept points copied:
    // a stroke cut in many places is not copied whole for each of its pieces.
    // Parameters outside [0, last on-curve point] go through such a copy.
    static void AssignTruncated(GR_BezierPath2d& out, const GR_BezierPath2d& in, double a, double b);

    class DegreeReducer {
    public:
        DegreeReducer(int maximumDegree, double tolerance) : m_maximumDegree(maximumDegree), m_tolerance(tolerance) {}

        // Appends every segment of in, reduced, to out (not cleared); returns
        // the number of on-curve points of in.
        int ComputeApproximation(const GR_BezierPath2d& in, GR_BezierPath2d& out) const;
        void SetMaxDegree(const GR_Bezier2d& curve, GR_BezierPath2d& out) const;
        int GetNumDivisions(const GR_Bezier2d& curve) const;

    private:
        int32_t m_maximumDegree;
        double m_tolerance;
    };
};
