#pragma once
// The close gap tool (tool 2): a free-hand line drawn across the gaps between
// line ends. Between each two places of the line art the line passes near
// (two strokes, or two far-apart places of one stroke) a straight closing
// stroke joins their nearest points; the closing strokes, invisible (line
// type 2) but closing the areas for paint, form one new layer of type 8, and
// each joined stroke gets an on-curve point where a closing stroke meets it.

#include "views/tools/CDrawTool.h"

#include "vector/geometry/GR_BezierPath2d.h"

#include <memory>
#include <utility>
#include <vector>

class DT_LassoRecorder;
class GR_VectorStroke;

class DT_CloseGapTool : public CDrawTool {
public:
    // A stroke of the drawing and a parameter on its path.
    using Touch = std::pair<GR_VectorStroke*, double>;

    explicit DT_CloseGapTool(DT_ToolContext* context);
    ~DT_CloseGapTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps&) override {}
    int GetCursor(const UT_Point& point) override;

    // The strokes the flattened path passes within radius of, one touch per
    // flattened point that finds one, in path order.
    void GetNearStrokePoints(double radius, const GR_BezierPath2d& path, std::vector<Touch>& touches);
    // Whether two consecutive touches lie at different places: different
    // strokes, or far apart on one stroke (not across a closed stroke's
    // closing point).
    bool IsABreak(const Touch& a, const Touch& b) const;

    // The touches split where a break lies between two of them.
    std::vector<std::vector<Touch>> GroupTouches(const std::vector<Touch>& touches) const;
    // The nearest pair of touches of two groups, searched greedily along the
    // first group while the distance improves.
    static std::pair<Touch, Touch> LinkGroups(const std::vector<Touch>& first, const std::vector<Touch>& second);

    bool IsRecording() const { return m_recorder != nullptr; }

    // Pointer distance (device pixels) within which the line touches a stroke.
    static constexpr double kTouchRadius = 20.0;

private:
    std::unique_ptr<DT_LassoRecorder> m_recorder;
};
