// The Triangle input of one painted contour of a layer: its outline and the
// outlines of the components nested in it, with a point inside each
// unpainted hole.

#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/centreline/GR_TriangleIOWrapper.h"

namespace {

// One contour's points in walking order. A walk travels along each stroke
// towards the extremity of its access: forwards at a tail access.
void AppendWalkedPath(const GR_StrokeAccess& a, std::vector<GR_Point2d>& out, bool dropLast)
{
    const GR_BezierPath2d& path = a.GetStroke()->GetPath();
    const unsigned count = path.GetNumPoints();
    if (count == 0)
        return;
    const unsigned n = dropLast ? count - 1 : count;
    if (a.GetExtremity() == GR_StrokeAccess::Tail)
        for (unsigned k = 0; k < n; ++k)
            out.push_back(path.GetPoint(k));
    else
        for (unsigned k = 0; k < n; ++k)
            out.push_back(path.GetPoint(count - 1 - k));
}

} // namespace

GR_TriangleIOWrapper::GR_TriangleIOWrapper(const GR_Contour* contour) : GR_TriangleIOWrapper()
{
    if (!contour || contour->IsOutlineContour() || !contour->GetInsideColor())
        return;
    m_holeContours.clear();
    m_holePoints.clear();
    FeedContourPointsToCollection(contour);
    for (const GR_Component* child : contour->GetChildren())
        if (child && child->GetOutline())
            FeedContourPointsToCollection(child->GetOutline());
    if (m_points.size() > 2)
        RemoveDuplicatePoints();
    if (m_points.size() <= 2)
        return;
    while (!m_holeContours.empty()) {
        auto first = m_holeContours.begin();
        m_holePoints.push_back(FindPointInsideContour(first->second));
        m_holeContours.erase(first);
    }
    FillRecord();
}

void GR_TriangleIOWrapper::FeedContourPointsToCollection(const GR_Contour* contour)
{
    const std::vector<GR_StrokeAccess> walk = contour->GetWalk();
    size_t total = 0;
    for (const GR_StrokeAccess& a : walk)
        total += a.GetStroke()->GetPath().GetNumPoints();
    if (total <= 2)
        return;
    // One outline's points, collected before they are copied.
    static std::vector<GR_Point2d> sTmpPoints;
    sTmpPoints.clear();
    for (const GR_StrokeAccess& a : walk) {
        AppendWalkedPath(a, sTmpPoints, true);
        const GR_Layer* layer = a.GetStroke()->GetLayer();
        const GR_Contour* other = layer ? layer->FindContour(a.GetOpposite()) : nullptr;
        if (other && !other->GetInsideColor() && !other->IsOutlineContour())
            m_holeContours.emplace(other->GetSerial(), other);
    }
    AddOutline(sTmpPoints);
}

GR_Point2d GR_TriangleIOWrapper::FindPointInsideContour(const GR_Contour* contour)
{
    // Joined paths share their joint points once: each stroke leaves out its
    // last point, which the next one starts with.
    std::vector<GR_Point2d> joined;
    for (const GR_StrokeAccess& a : contour->GetWalk())
        AppendWalkedPath(a, joined, true);
    return FindPointInside(joined, contour->IsOutlineContour());
}
