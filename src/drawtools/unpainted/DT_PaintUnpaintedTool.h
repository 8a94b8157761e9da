#pragma once
// The paint unpainted tool (tool 10): a rectangle (a lasso with Alt) drawn
// over the drawing fills, in one step and with the current colour, every
// closed area without fill that lies inside or across it, or that contains
// a small shape drawn within it (but not within one of its holes). Areas are
// found on all strokes flattened into one layer, so areas closed only by
// strokes of different layers count; small gaps are never bridged.

#include "views/tools/CDrawTool.h"

#include "vector/geometry/GR_Segment2d.h"

#include <memory>
#include <set>
#include <vector>

class DT_BezierPathRecorder;
class GR_BezierPath2d;
class GR_Contour;

// An order of points along a line: by x then y, or (along a line ordered by
// y) by y then x, ascending.
template <bool ByY>
struct DirectionPointSort {
    bool operator()(const GR_Point2d& a, const GR_Point2d& b) const
    {
        if (ByY)
            return a.y < b.y || (a.y == b.y && a.x < b.x);
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
    // The midpoint of the first two distinct crossings in this order; called
    // with at least two crossings.
    static GR_Point2d GetFirstInsidePoint(const std::vector<GR_Segment2d::Intersection>& crossings)
    {
        std::set<GR_Point2d, DirectionPointSort<ByY>> points;
        for (const GR_Segment2d::Intersection& c : crossings)
            points.insert(c.first.point);
        auto it = points.begin();
        const GR_Point2d a = *it;
        const GR_Point2d b = ++it != points.end() ? *it : a;
        return GR_Point2d((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
    }
};

class DT_PaintUnpaintedTool : public CDrawTool {
public:
    explicit DT_PaintUnpaintedTool(DT_ToolContext* context);
    ~DT_PaintUnpaintedTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps&) override {}
    int GetCursor(const UT_Point& point) override;

    // Fills the unpainted areas the path (drawing units) takes, as one step.
    void ModifySelectionPermenantly(const GR_BezierPath2d& path) const;
    // A point inside the area, or (0, 0) when none is found.
    static GR_Point2d FindPointInside(const GR_Contour& contour);

    bool IsRecording() const { return m_recorder != nullptr; }
    bool IsRecordingLasso() const { return m_recorder && m_lasso; }

private:
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    bool m_lasso = false;
};
