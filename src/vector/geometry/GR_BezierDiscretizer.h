#pragma once
// Flattening of Bezier curves and paths into polylines by adaptive forward
// differencing: steps are powers of two of the curve parameter, doubled where
// the curve is flat and halved where it bends. Every measured length is
// multiplied by the scale before it meets a threshold, so a larger scale
// gives more points.

#include "vector/geometry/GR_BezierPath2d.h"

#include <cstdint>
#include <vector>

class GR_BezierDiscretizer {
public:
    static constexpr double kDefaultFlatness = 0.15;
    static constexpr double kDefaultMidpoint = 0.5;
    static constexpr double kDefaultRefinement = 0.9;

    // thresholds, when given, holds flatness, midpoint and refinement in that order.
    explicit GR_BezierDiscretizer(double scale, const double* thresholds = nullptr);

    // Appends the flattened curve to out; returns the number of points appended.
    // The start point comes only with a closed from end, the end point only with
    // a closed to end.
    int Discretize(const GR_Bezier2d& curve, std::vector<GR_Point2d>& out) const;

    void Init(const GR_Bezier2d& curve);
    bool GetNextPoint(GR_Point2d& p);

    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    void SetThresholds(double flatness, double midpoint, double refinement);
    const std::vector<GR_Point2d>& GetPoints() const { return m_points; }

private:
    double m_scale;
    double m_flatness = kDefaultFlatness;
    double m_midpoint = kDefaultMidpoint;
    double m_refinement = kDefaultRefinement;
    std::vector<GR_Point2d> m_points;
    int32_t m_readPosition = 0;
};

class GR_BezierPathDiscretizer {
public:
    explicit GR_BezierPathDiscretizer(double scale, const double* thresholds = nullptr);
    ~GR_BezierPathDiscretizer();
    GR_BezierPathDiscretizer(const GR_BezierPathDiscretizer&) = delete;
    GR_BezierPathDiscretizer& operator=(const GR_BezierPathDiscretizer&) = delete;

    // Starts the point-by-point walk; the path is not copied and must outlive it.
    // The walk hands out every segment with both its ends, so inner on-curve
    // points come twice.
    void Init(const GR_BezierPath2d& path);
    bool GetNextPoint(GR_Point2d& p);

    // Appends the flattened path to out, each junction once, ending with the
    // path's last on-curve point as stored; returns the number appended.
    int Discretize(const GR_BezierPath2d& path, std::vector<GR_Point2d>& out) const;

private:
    void LoadSegment();

    double m_scale;
    double m_thresholds[3];
    const GR_BezierPath2d* m_path = nullptr;
    GR_BezierDiscretizer* m_curve = nullptr;
    int32_t m_currentSegment = 0;
    int32_t m_segmentCount = 0;
    bool m_finished = false;
};
