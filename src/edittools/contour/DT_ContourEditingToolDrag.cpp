// The contour editor while the button is held and at the release: moving,
// rotating and scaling the selected anchors, moving and spreading handles,
// bending a segment, moving whole components, and the one commit path
// (UpdateEachLayer) every edit of the tool goes through.
#include "edittools/contour/DT_ContourEditingTool.h"

#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "app/editors/VZS_EditorInterfaces.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Two handles closer than this to opposite directions form a smooth joint.
constexpr double kSmoothJointTolerance = 0.0698131700797732;  // 4 degrees
// The reference length of a scale drag starting close to the pivot.
constexpr double kMinimumScaleReference = 100.0;
// Both inner control points of a bent segment move by this much of the pointer's offset.
constexpr double kBendFactor = 1.25;
// Bounds the walk around a joint in TranslateAllSelectedComponent, so that it ends even if the
// turns never lead back to the end it started from.
constexpr int kMaxWalk = 1 << 20;

UT_String ContourEditingLabel()
{
    return UT_String(QCoreApplication::translate("DT_ContourEditingTool", "Contour Editing"));
}

GR_Point2d Rounded(GR_Point2d p)
{
    p.Round(GR_ROUND_STEP);
    return p;
}

// The control point of the geometry next to the end's joint; for a straight
// segment the joint of its other end.
GR_Point2d GeometryControlPoint(const GR_BezierAccess& end)
{
    // Below degree 2 there is no control point to read. The far joint stands in, and
    // BuildChangedBezier ignores the handle of a segment that stays straight.
    if (end.GetDegree() < 2)
        return end.GetOtherExtremity().GetJointPosition();
    return end.GetControlPoint();
}

GR_Vector2d UnitOrX(const GR_Vector2d& v)
{
    const double length = v.GetLength();
    // A pointer exactly on the pivot has no direction, and dividing by its length would give NaN.
    // The x axis stands in, so a rotation then measures its angle from there.
    if (length == 0.0)
        return GR_Vector2d(1.0, 0.0);
    return GR_Vector2d(v.x / length, v.y / length);
}

// An angle brought into (−π, π] from (−π, 2π].
double Wrapped(double angle) { return angle > kPi ? angle - 2.0 * kPi : angle; }

// The segment a path parameter names: its integral part, kept within the path.
unsigned SegmentIndex(double parameter, unsigned pointsOnCurve)
{
    double i = std::floor(parameter);
    // A negative, infinite or NaN parameter falls back to the first segment; converting such a
    // value to unsigned would be undefined.
    if (i < 0.0 || !std::isfinite(i))
        i = 0.0;
    // The end of the path belongs to its last segment: with 5 points on the curve the segments are
    // 0 to 3, and parameter 4.0 gives 3, not 4. The first test keeps the unsigned subtraction from
    // wrapping on a path with fewer than two such points.
    if (pointsOnCurve >= 2 && i >= double(pointsOnCurve - 1))
        i = double(pointsOnCurve - 2);
    return unsigned(i);
}

std::unique_ptr<GR_StrokeData> DataWithPath(const GR_VectorStroke& stroke, const GR_BezierPath2d& path)
{
    // Starts from the stroke's own data and swaps the path alone, so whatever else GetStrokeData
    // delivers, such as the colours, carries over to the replacement.
    auto data = std::make_unique<GR_StrokeData>();
    stroke.GetStrokeData(*data);
    data->GetPath() = path;
    return data;
}

} // namespace

bool DT_ContourEditingTool::StrokeRefLess::operator()(const std::pair<GR_Layer*, GR_VectorStroke*>& a,
                                                      const std::pair<GR_Layer*, GR_VectorStroke*>& b) const
{
    const uint64_t la = a.first ? a.first->GetSerial() : 0, lb = b.first ? b.first->GetSerial() : 0;
    if (la != lb)
        return la < lb;
    const uint64_t sa = a.second ? a.second->GetSerial() : 0, sb = b.second ? b.second->GetSerial() : 0;
    return sa < sb;
}

// ---------------------------------------------------------------- rebuilt segments

void DT_ContourEditingTool::AnchorPointsCanvasObj::BuildChangedBezier(
    const std::map<GR_Point2d, AnchorPointsCanvasObj, PointLess>& anchors, const std::set<GR_Point2d, PointLess>& set,
    RebuiltSegments& out, bool spread)
{
    // Rebuilds the segments at the anchors of the set from the working values, m_position and the
    // handle in entry.second, while the map key stays the position the anchor was recorded under.
    // A segment with both anchors in the set is built twice, under two ends. Each pass takes the
    // far side from the other record, so the two results agree when both records hold their end.
    out.clear();
    for (const GR_Point2d& position : set) {
        const auto it = anchors.find(position);
        if (it == anchors.end())
            continue;
        const AnchorPointsCanvasObj& A = it->second;
        for (const auto& [E, entry] : A.m_ends) {
            const GR_BezierAccess far = E.GetOtherExtremity();
            const auto other = anchors.find(far.GetJointPosition());
            // Without a record at the far end, the far end keeps its geometry.
            GR_Point2d farPosition = far.GetJointPosition();
            GR_Point2d farHandle = far.GetControlPoint();
            if (other != anchors.end()) {
                farPosition = other->second.m_position;
                const auto F = other->second.m_ends.find(far);
                if (F != other->second.m_ends.end())
                    farHandle = F->second.second;
            }
            GR_Bezier2d segment;
            E.GetBezier(segment);
            // An end at the head owns points 0 and 1, the other end points 3 and 2. At a tail the
            // anchor goes to point 3, its handle to 2, the far handle to 1 and the far joint to 0,
            // so the segment keeps its direction.
            const bool atStart = E.GetStrokeExtremity() == GR_StrokeAccess::Head;
            // A straight segment stays straight under an ordinary move. Spreading gives it
            // handles, so it is raised from degree 1 to 3; a quadratic goes from 2 to 3, because
            // the four indices below need a cubic.
            if (spread || segment.GetDegree() != 1) {
                if (segment.GetDegree() == 1)
                    segment.IncrementDegree(2);
                else if (segment.GetDegree() == 2)
                    segment.IncrementDegree(1);
                segment.SetPoint(atStart ? 0 : 3, A.m_position);
                segment.SetPoint(atStart ? 1 : 2, entry.second);
                segment.SetPoint(atStart ? 2 : 1, farHandle);
                segment.SetPoint(atStart ? 3 : 0, farPosition);
            } else {
                segment.SetPoint(atStart ? 0 : 1, A.m_position);
                segment.SetPoint(atStart ? 1 : 0, farPosition);
            }
            out[E] = std::make_pair(position, segment);
        }
    }
}

// ---------------------------------------------------------------- transformation

void DT_ContourEditingTool::UpdateCurrentTransformation(bool rotate, bool scale)
{
    const int mode = scale ? kScale : rotate ? kRotate : kTranslate;
    if (mode != m_transformationMode) {
        // Keep what was done so far; the new mode starts from the pointer.
        m_transformationMode = mode;
        m_baseTransformation = m_currentTransformation;
        m_pressPoint = m_currentPoint;
        m_snappedPoint = Snap(m_currentPoint);
    }
    // Rebuilt from the base on each call, so the result depends on the press and the present
    // pointer, not on the moves in between.
    m_currentTransformation = m_baseTransformation;
    const GR_Point2d s = toModel(m_pressPoint);
    const GR_Point2d t = m_snappedPoint;
    switch (m_transformationMode) {
    case kTranslate:
        // Snapping may pull t away from the pointer even though the pointer has not moved; this
        // test keeps such a press from shifting the anchors.
        m_currentTransformation.Translate(m_currentPoint == m_pressPoint ? GR_Vector2d(0.0, 0.0) : t - s);
        break;
    case kRotate: {
        const GR_Vector2d u = UnitOrX(s - m_pivot);
        const GR_Vector2d w = UnitOrX(t - m_pivot);
        // Cross and dot product give the signed turn from press to pointer. From u = (1, 0) to w =
        // (0, 1) the cross is 1 and the dot 0, so the angle is π/2.
        const double angle = std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y);
        // The pivot goes to the origin, the turn happens there, and the last step brings it back.
        // Without the two shifts the anchors would circle the model's origin.
        m_currentTransformation.Translate(GR_Vector2d(-m_pivot.x, -m_pivot.y));
        m_currentTransformation.Rotate(angle);
        m_currentTransformation.Translate(GR_Vector2d(m_pivot.x, m_pivot.y));
        break;
    }
    case kScale: {
        // A press 200 from the pivot with the pointer at 300 gives k = 1.5. A press nearer than
        // 100 divides by 100, so pressing on the pivot itself cannot divide by zero.
        const double reference = std::max((s - m_pivot).GetLength(), kMinimumScaleReference);
        const double k = (t - m_pivot).GetLength() / reference;
        m_currentTransformation.Translate(GR_Vector2d(-m_pivot.x, -m_pivot.y));
        m_currentTransformation.Scale(GR_Vector2d(k, k));
        m_currentTransformation.Translate(GR_Vector2d(m_pivot.x, m_pivot.y));
        break;
    }
    default:
        break;
    }
}

GR_Vector2d DT_ContourEditingTool::ComputeTranslation(CGraphicOps& ops, const GR_Point2d& point) const
{
    GR_Point2d press(0.0, 0.0);
    ops.DeviceToModel(m_pressPoint, press);
    if (press == point)
        return GR_Vector2d(0.0, 0.0);
    return point - press;
}

GR_Vector2d DT_ContourEditingTool::computeTranslation() const
{
    CGraphicOps* ops = GetCurrentGrOps();
    return ops ? ComputeTranslation(*ops, m_snappedPoint) : GR_Vector2d(0.0, 0.0);
}

// Handles are computed from the stroke geometry again, not from their last working value, so
// repeated calls during a drag do not add up. Positions without a record are skipped. The strokes
// themselves stay unchanged until the commit.
void DT_ContourEditingTool::applyTransformationToSelectedAnchors()
{
    for (const GR_Point2d& a : m_selectedAnchors) {
        const auto it = m_anchors.find(a);
        if (it == m_anchors.end())
            continue;
        AnchorPointsCanvasObj& anchor = it->second;
        anchor.m_position = Rounded(m_currentTransformation.Transform(anchor.GetPoint()));
        for (auto& [end, entry] : anchor.m_ends)
            entry.second = Rounded(m_currentTransformation.Transform(GeometryControlPoint(end)));
    }
}

// ---------------------------------------------------------------- handles

void DT_ContourEditingTool::MovePickedControlPointsTo(const GR_Point2d& p)
{
    // m_pickedHandle holds the anchor's position and the handle's, and p is in model coordinates.
    // The method changes working values in m_anchors; SynchronizeMovedControlPoints turns them
    // into strokes at the release.
    if (!m_pickedHandle)
        return;
    const GR_Point2d a = m_pickedHandle->first;
    const auto it = m_anchors.find(a);
    if (it == m_anchors.end())
        return;
    AnchorPointsCanvasObj& anchor = it->second;
    if (m_spreadHandles) {
        // Fan every handle group out evenly, the first one towards the pointer.
        AnchorPointsCanvasObj::DirectionGroups groups;
        anchor.GetControlPoints(groups);
        const double n = double(groups.size());
        const double theta = (p - a).GetRadian();
        int k = 0;
        for (const auto& [key, group] : groups) {
            GR_Vector2d v = p - a;
            // With 3 groups and the pointer at 30 degrees the handles point to 30, 150 and 270
            // degrees, all as long as p − a. When p is the anchor itself that length is 0 and the
            // handles fold onto it.
            v.SetRadian(theta + k * 2.0 * kPi / n);
            for (const GR_BezierAccess& end : group)
                anchor.m_ends[end].second = a + v;
            ++k;
        }
        return;
    }
    AnchorPointsCanvasObj::PositionGroups groups;
    anchor.GetControlPoints(groups);
    const auto moved = groups.find(m_pickedHandle->second);
    if (moved == groups.end() || moved->second.empty())
        return;
    // Taken before the loop overwrites it: the search for the opposite handle below needs the
    // direction the moved one had until now.
    const GR_Point2d o = anchor.m_ends[moved->second.front()].second;
    for (const GR_BezierAccess& end : moved->second)
        anchor.m_ends[end].second = p;
    if (!PL_Keyboard::Flags(true).ContourEditorBreakHandle()) {
        // Keep the joint smooth: the handle nearest the opposite direction
        // lines up with the moved one, keeping its length.
        const double opposite = Wrapped((o - a).GetRadian() + kPi);
        double best = kPi;
        const std::vector<GR_BezierAccess>* found = nullptr;
        for (const auto& [key, group] : groups) {
            const GR_Vector2d v = anchor.m_ends[group.front()].second - a;
            // Angles on both sides of ±π look far apart although they are close: 179 and −179
            // degrees differ by 358, which the next step turns into 2.
            double difference = std::abs(v.GetRadian() - opposite);
            if (difference > kPi)
                difference = std::abs(difference - 2.0 * kPi);
            if (difference < best) {
                best = difference;
                found = &group;
            }
        }
        // A handle that was at 90 degrees looks for a partner near −90: one at −93 is 3 degrees
        // off and is turned along, one at −95 is left alone. If the moved handle goes to 60
        // degrees, the partner goes to −120.
        if (found && best < kSmoothJointTolerance) {
            GR_Vector2d v = anchor.m_ends[found->front()].second - a;
            v.SetRadian(Wrapped((p - a).GetRadian() + kPi));
            for (const GR_BezierAccess& end : *found)
                anchor.m_ends[end].second = a + v;
        }
    }
    m_spreadHandles = false;
}

// Turns the working values into one replacement path per stroke. Several changed segments of a
// stroke collect in the same copied path; separate copies would each lack the others' changes. If
// nothing differs, both lists stay empty and UpdateEachLayer returns before it opens an undo step.
void DT_ContourEditingTool::SynchronizeMovedControlPoints()
{
    AnchorSet set;
    AddAnchorsBoundToControlHandleToSelection(set, m_pickedHandle.get());
    AnchorPointsCanvasObj::RebuiltSegments segments;
    AnchorPointsCanvasObj::BuildChangedBezier(m_anchors, set, segments, m_spreadHandles);
    std::map<GR_VectorStroke*, GR_BezierPath2d, GR_VectorStroke::SerialLess> paths;
    for (const auto& [end, segment] : segments) {
        GR_VectorStroke* stroke = end.GetStrokePointer();
        auto at = paths.find(stroke);
        if (at == paths.end())
            at = paths.emplace(stroke, stroke->GetPath()).first;
        at->second.SetBezier(end.GetBezierIndex(), segment.second);
    }
    StrokesToErase erase;
    NewStrokes add;
    for (const auto& [stroke, path] : paths) {
        // A stroke rebuilt as it was is left alone: a click changes nothing.
        if (path == stroke->GetPath())
            continue;
        erase.insert({stroke->GetLayer(), stroke});
        add.emplace_back(stroke->GetLayer(), DataWithPath(*stroke, path));
    }
    commitKeepingSelection(erase, add);
}

// ---------------------------------------------------------------- components

void DT_ContourEditingTool::TranslateAllSelectedComponent(const GR_Vector2d& v)
{
    // Goes through all of m_anchors, not m_selectedAnchors, and at each end turns around the joint
    // to collect the strokes meeting there. The set holds a stroke once, however many anchors lead
    // to it, so it is shifted once.
    GR_VectorStroke::StrokeSet strokes;
    for (auto& [position, anchor] : m_anchors) {
        anchor.m_position = position + v;
        for (const auto& [end, entry] : anchor.m_ends) {
            GR_BezierAccess around = end;
            for (int n = 0; n < kMaxWalk; ++n) {
                strokes.insert(around.GetStrokePointer());
                around = around.GetRightTurn();
                if (around == end)
                    break;
            }
        }
    }
    StrokesToErase erase;
    NewStrokes add;
    for (GR_VectorStroke* stroke : strokes) {
        if (!stroke)
            continue;
        GR_BezierPath2d path = stroke->GetPath();
        for (unsigned i = 0; i < path.GetNumPoints(); ++i)
            path.SetPoint(i, Rounded(path.GetPoint(i) + v));
        erase.insert({stroke->GetLayer(), stroke});
        add.emplace_back(stroke->GetLayer(), DataWithPath(*stroke, path));
    }
    commitKeepingSelection(erase, add);
}

// ---------------------------------------------------------------- bending

void DT_ContourEditingTool::moveBend(const UT_Point& point)
{
    const GR_BezierPath2d& path = m_bendStroke->GetPath();
    const GR_Point2d q = path.EvaluateAndRound(m_bendParameter);
    path.GetBezier(int(SegmentIndex(m_bendParameter, path.GetNumPointsOnCurve())), m_bentSegment);
    m_hasBentSegment = true;
    m_currentPoint = point;
    m_snappedPoint = Snap(point);
    // Uses the raw pointer, not the snapped one. For d = (10, 0) both inner points move by 12.5;
    // at the middle of a cubic they weigh 3/8 each, so the curve there follows by 9.375.
    const GR_Vector2d d = toModel(point) - q;
    if (m_bentSegment.GetDegree() == 1)
        m_bentSegment.IncrementDegree(2);
    else if (m_bentSegment.GetDegree() == 2)
        m_bentSegment.IncrementDegree(1);
    // Always from the unchanged segment: the bend follows the whole offset since the press.
    m_bentSegment.SetPoint(1, m_bentSegment.GetPoint(1) + d * kBendFactor);
    m_bentSegment.SetPoint(2, m_bentSegment.GetPoint(2) + d * kBendFactor);
}

void DT_ContourEditingTool::commitBend()
{
    // The bend goes to each stroke that GetSharingStrokes reports, so that layers sharing the
    // boundary keep the same edge. The segment index is worked out against each path's own point
    // count.
    GR_VectorStroke::StrokeSet sharing;
    m_bendStroke->GetSharingStrokes(sharing);
    StrokesToErase erase;
    NewStrokes add;
    for (GR_VectorStroke* stroke : sharing) {
        GR_BezierPath2d path = stroke->GetPath();
        path.SetBezier(SegmentIndex(m_bendParameter, path.GetNumPointsOnCurve()), m_bentSegment);
        erase.insert({stroke->GetLayer(), stroke});
        add.emplace_back(stroke->GetLayer(), DataWithPath(*stroke, path));
    }
    commitKeepingSelection(erase, add);
}

// ---------------------------------------------------------------- pointer

void DT_ContourEditingTool::drawRecorder()
{
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    CCanvasViewInterface* view = manager ? manager->GetDrawingView() : nullptr;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops || !m_recorder)
        return;
    if (DT_OverlayWindow* overlay = view->CreateTemporaryOverlayWindow())
        m_recorder->Draw(*ops, *overlay);
}

void DT_ContourEditingTool::drawAsOverlay()
{
    CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!canvas || !ops)
        return;
    // A canvas that draws only when painting shows the drag through Draw.
    if (!canvas->DrawOverlay(*ops, *ops, m_adapter, false))
        canvas->Invalidate();
}

void DT_ContourEditingTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (count == 0 || !points)
        return;
    const UT_Point p = points[count - 1];
    if (!m_dragging) {
        // Up to 2 device units on both axes still count as a click: an offset of (2, 2) is
        // ignored, (3, 0) starts the drag. Once m_dragging is set, coming back to the press point
        // does not clear it here.
        if (std::abs(p.x - m_pressPoint.x) <= 2 && std::abs(p.y - m_pressPoint.y) <= 2)
            return;
        m_dragging = true;
    }
    if (m_bending) {
        if (!m_bendStroke)
            return;
        moveBend(p);
        drawAsOverlay();
        return;
    }
    m_currentPoint = p;
    m_snappedPoint = Snap(p);
    UpdateCurrentTransformation(flags.IsShiftPressed(), flags.IsAlternatePressed());
    if (m_recorder) {
        m_recorder->OnMouseMove(points, count);
        drawRecorder();
        return;
    }
    // UpdateCurrentTransformation sets m_pressPoint to the pointer when the mode changes, so the
    // move that switches modes ends here and the next one carries on.
    if (p == m_pressPoint)
        return;
    m_cursorMode = kDragging;
    if (m_pickedHandle)
        MovePickedControlPointsTo(toModel(p));
    if (m_grabbedAnchor) {
        // The anchor under the pointer always moves.
        m_selectedAnchors.insert(*m_grabbedAnchor);
        // The commit reads these working values; the overlay may not draw before the release.
        applyTransformationToSelectedAnchors();
    }
    if (!m_pickedHandle && !m_grabbedAnchor && !m_moveComponents)
        return;
    drawAsOverlay();
}

void DT_ContourEditingTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    refreshWorkingSet();
    CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr;
    if (canvas)
        canvas->EndOverlay();
    m_currentPoint = point;
    // The release may come at a point no move reported, so the pointer and its snap are taken
    // again before computeTranslation uses them.
    m_snappedPoint = Snap(point);
    const bool shift = flags.IsShiftPressed();
    if (m_bending && m_bendStroke && m_dragging && m_hasBentSegment) {
        commitBend();
        redraw();
    } else if (m_recorder && !m_bending) {
        // A click clears the selection unless Shift is held. A drawn shape selects the components
        // whose strokes it meets; one that meets none clears the selection, Shift or not.
        if (point == m_pressPoint) {
            if (!shift)
                FlushSelection(true, true, true, true);
        } else {
            m_recorder->OnLButtonUp(point);
            GR_BezierPath2d path;
            if (CGraphicOps* ops = GetCurrentGrOps())
                m_recorder->GetPath(*ops, path);
            GR_VectorStroke::StrokeSet strokes;
            if (currentDrawing())
                GetDrawingAccess().GetIntersectingVectorStroke(path, strokes, false);
            if (!strokes.empty())
                SelectComponentFromStrokes(std::set<GR_VectorStroke*>(strokes.begin(), strokes.end()), path);
            else
                FlushSelection(true, true, true, true);
        }
        redraw();
        m_recorder.reset();
    } else if (!m_moveComponents) {
        if (m_spreadHandles && !m_dragging && m_pickedHandle)
            // A Command-click: every handle of the anchor onto the anchor.
            MovePickedControlPointsTo(m_pickedHandle->first);
        if (m_pickedHandle) {
            SynchronizeMovedControlPoints();
            redraw();
        }
        if (m_grabbedAnchor) {
            if (m_dragging) {
                SynchronizeMovedControlPoints();
            } else if (!m_bending && !m_recorder) {
                const GR_Point2d a = *m_grabbedAnchor;
                // Shift toggles this one anchor. Without it the anchor selection is emptied and
                // the components through the point are selected instead.
                if (shift) {
                    if (!m_selectedAnchors.count(a)) {
                        SelectAllComponentsContainingThisPoint(a);
                        m_selectedAnchors.insert(a);
                        markAnchor(a, true);
                    } else {
                        m_selectedAnchors.erase(a);
                        markAnchor(a, false);
                    }
                } else {
                    m_selectedAnchors.clear();
                    for (auto it = m_anchors.begin(); it != m_anchors.end(); ++it)
                        SetSelectionStatusOfAnchor(it, false);
                    SelectAllComponentsContainingThisPoint(a);
                }
            }
            redraw();
        }
    } else if (point != m_pressPoint) {
        TranslateAllSelectedComponent(computeTranslation());
        redraw();
    }
    m_pickedHandle.reset();
    m_grabbedAnchor.reset();
    m_cursorMode = kNone;
    m_moveComponents = false;
    m_pressPoint = m_currentPoint;
}

// ---------------------------------------------------------------- the commit

void DT_ContourEditingTool::commitKeepingSelection(const StrokesToErase& erase, NewStrokes& add)
{
    // UpdateEachLayer flushes the selection and drops the working set, so the selection is stored
    // as items first and restored once the new strokes are in place. The add list comes back
    // empty.
    std::set<SelectionItem> items;
    StoreSelection(items);
    UpdateEachLayer(erase, add);
    RestoreSelection(items);
}

void DT_ContourEditingTool::UpdateEachLayer(const StrokesToErase& erase, NewStrokes& add)
{
    // One layer's share of the batch. The strokes to erase are plain pointers to strokes of the
    // layer; the data to add is owned here until the function ends.
    struct LayerEdit {
        GR_Layer* layer = nullptr;
        std::vector<GR_VectorStroke*> erase;
        std::vector<std::unique_ptr<GR_StrokeData>> add;
    };
    // By layer serial: the order never depends on addresses.
    std::map<uint64_t, LayerEdit> edits;
    for (const auto& [layer, stroke] : erase) {
        if (!layer || !stroke)
            continue;
        LayerEdit& edit = edits[layer->GetSerial()];
        edit.layer = layer;
        edit.erase.push_back(stroke);
    }
    for (NewStroke& item : add) {
        if (!item.first || !item.second)
            continue;
        LayerEdit& edit = edits[item.first->GetSerial()];
        edit.layer = item.first;
        // A boundary rebuilt once from each contour it separates is kept once.
        const SearchReverseBezier<GR_StrokeData> keptReverse(item.second->GetPath());
        const SearchReverseBezier<GR_VectorStroke> strokeReverse(item.second->GetPath());
        bool duplicate = false;
        for (const auto& kept : edit.add)
            duplicate = duplicate || keptReverse(kept.get());
        for (GR_VectorStroke* stroke : item.first->GetStrokes())
            duplicate = duplicate || strokeReverse(stroke);
        if (!duplicate)
            edit.add.push_back(std::move(item.second));
    }
    add.clear();

    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    // These tests come before the selection is flushed and the undo step opened, so a refused edit
    // leaves both as they were.
    if (!vector || edits.empty() || !currentDrawing() || m_context->IsLocked())
        return;
    DT_DrawingToolManager* manager = m_context->GetManager();
    if (manager && !manager->GetSelection().IsEmpty())
        manager->FlushSelection();

    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    vector->BeginUndo(ContourEditingLabel());
    // The records read the strokes the batch is about to replace.
    FlushSelection(true, true, true, true);
    dropWorkingSet();
    try {
        access.BeginOperations(GR_DrawingAccess::DominantTopologicalFill);
        for (auto& [serial, edit] : edits) {
            for (GR_VectorStroke* stroke : edit.erase)
                access.Erase(stroke);
            for (const std::unique_ptr<GR_StrokeData>& data : edit.add) {
                GR_VectorStroke* inserted = access.Insert(*data, edit.layer);
                // Layers that already hold a stroke sharing the inserted one are passed over
                // below. If layers A and B are edited and the new stroke in A has no partner in B,
                // B gets a copy without a line. A failed insertion leaves the set empty, so the
                // other layers still receive the copy.
                std::set<const GR_Layer*> holding;
                if (inserted) {
                    GR_VectorStroke::StrokeSet sharing;
                    inserted->GetSharingStrokes(sharing);
                    for (const GR_VectorStroke* s : sharing)
                        holding.insert(s->GetLayer());
                }
                // Every other layer of the edit keeps the boundary, invisibly.
                for (auto& [otherSerial, other] : edits) {
                    if (other.layer == edit.layer || holding.count(other.layer))
                        continue;
                    GR_StrokeData invisible;
                    invisible.GetPath() = data->GetPath();
                    invisible.SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
                    access.Insert(invisible, other.layer);
                }
            }
        }
        access.EndOperations(true);
    } catch (...) {
        // Closes the step opened by BeginUndo before passing the exception on, so begin and end
        // stay paired.
        vector->EndUndo();
        throw;
    }
    vector->EndUndo();
}
