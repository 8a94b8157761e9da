#pragma once
// The show-strokes overlay: the centre line of every stroke of the current
// drawing, invisible ones included, with a mark at every stroke end that
// connects to nothing (red) and every junction of three or more stroke ends
// (green), so gaps that stop paint from filling can be found.

#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_Geometry.h"

#include <set>
#include <utility>
#include <vector>

class CGraphicOps;
class GR_Layer;

template <class A, class B, class C>
struct Triplet {
    A first;
    B second;
    C third;
};

// Position (geometry point order) first, then the two flags, false first.
bool operator<(const Triplet<GR_Point2d, bool, bool>& a, const Triplet<GR_Point2d, bool, bool>& b);

class DT_ShowStroke {
public:
    using InterestPoint = Triplet<GR_Point2d, bool, bool>;  // position, all sides coloured, junction

    DT_ShowStroke() = default;
    virtual ~DT_ShowStroke() = default;
    // Analyses the drawing of the global cell iterator's current cell.
    void Build(CGraphicOps& ops);
    // allStrokes: every stroke, else only those not coloured on both sides;
    // colouredPoints: also the points whose sides are all coloured.
    virtual void Draw(CGraphicOps& ops, bool allStrokes, bool colouredPoints);

    void GetInterestFromLayer(const GR_Layer& layer);
    void CheckForInterestPoint(GR_VectorStroke& stroke, GR_StrokeAccess::StrokeExtremity extremity);

    const std::vector<std::pair<GR_BezierPath2d, bool>>& GetStrokes() const { return m_strokes; }
    const std::set<InterestPoint>& GetInterestPoints() const { return m_points; }

private:
    std::vector<std::pair<GR_BezierPath2d, bool>> m_strokes;
    std::set<InterestPoint> m_points;
};
