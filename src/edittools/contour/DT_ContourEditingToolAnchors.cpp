// The contour editor's edits that change the number of anchors: inserting an
// anchor on a stroke, deleting the selected anchors, smoothing the selected
// components. Each goes through the one commit (UpdateEachLayer).
#include "edittools/contour/DT_ContourEditingTool.h"

#include "edittools/select/DT_SelectTool.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_LineStyle.h"

#include <algorithm>

namespace {

constexpr int kMaxWalk = 1 << 20;

std::unique_ptr<GR_StrokeData> DataWithPath(const GR_VectorStroke& stroke, const GR_BezierPath2d& path)
{
    auto data = std::make_unique<GR_StrokeData>();
    stroke.GetStrokeData(*data);
    data->GetPath() = path;
    return data;
}

// The control point of an end of a segment that is being replaced; for a
// straight segment the joint of its other end (the deleted neighbour).
GR_Point2d ReplacedControlPoint(const GR_BezierAccess& end)
{
    if (end.GetDegree() < 2)
        return end.GetOtherExtremity().GetJointPosition();
    return end.GetControlPoint();
}

bool IsVisibleLine(GR_LineStyle::LineType type)
{
    return type == GR_LineStyle::ThinLine || type == GR_LineStyle::Hairline || type == GR_LineStyle::ThickLine;
}

} // namespace

// ---------------------------------------------------------------- inserting

void DT_ContourEditingTool::AddAnAnchorPoint(GR_VectorStroke* stroke, double parameter)
{
    if (!stroke)
        return;
    GR_VectorStroke::StrokeSet sharing;
    stroke->GetSharingStrokes(sharing);
    StrokesToErase erase;
    NewStrokes add;
    for (GR_VectorStroke* s : sharing) {
        GR_BezierPath2d first, second;
        s->GetPath().SplitAndRound(parameter, first, second);
        // The path gains an on-curve point at the parameter and keeps its shape.
        first.Append(second);
        // A parameter on an anchor or an end adds nothing.
        if (first == s->GetPath())
            continue;
        erase.insert({s->GetLayer(), s});
        add.emplace_back(s->GetLayer(), DataWithPath(*s, first));
    }
    if (erase.empty())
        return;
    commitKeepingSelection(erase, add);
}

// ---------------------------------------------------------------- deleting

std::unique_ptr<GR_StrokeData> DT_ContourEditingTool::MakeNewStroke(const GR_BezierAccess& e1,
                                                                    const GR_BezierAccess& e2)
{
    // Which end the new segment starts from: by the strokes' serial numbers
    // (never their addresses, so the direction is the same run after run);
    // on one stroke the head side first.
    const uint64_t s1 = e1.GetStrokePointer()->GetSerial();
    const uint64_t s2 = e2.GetStrokePointer()->GetSerial();
    bool e1First = true;
    if (s2 < s1)
        e1First = false;
    else if (s1 == s2 && e1.GetStrokeExtremity() != e2.GetStrokeExtremity())
        e1First = e1.GetStrokeExtremity() == GR_StrokeAccess::Head;
    const GR_BezierAccess& first = e1First ? e1 : e2;
    const GR_BezierAccess& second = e1First ? e2 : e1;

    GR_BezierPath2d path;
    if (first.GetDegree() == 1 && second.GetDegree() == 1) {
        GR_Bezier2d line(1);
        line.SetPoint(0, first.GetJointPosition());
        line.SetPoint(1, second.GetJointPosition());
        path.Append(line);
    } else {
        GR_Bezier2d cubic(3);
        cubic.SetPoint(0, first.GetJointPosition());
        cubic.SetPoint(1, ReplacedControlPoint(first));
        cubic.SetPoint(2, ReplacedControlPoint(second));
        cubic.SetPoint(3, second.GetJointPosition());
        path.Append(cubic);
    }
    const GR_VectorStroke& stroke = *e1.GetStrokePointer();
    auto data = DataWithPath(stroke, path);
    // The colour on the same geometric side of the new segment as along e1's segment.
    const UT_SharedPtr<GR_Color> colour =
        stroke.GetColor(e1.GetStrokeExtremity() == GR_StrokeAccess::Head ? GR_VectorStroke::Right
                                                                          : GR_VectorStroke::Left);
    data->SetColor(UT_SharedPtr<GR_Color>(), GR_VectorStroke::Left);
    data->SetColor(UT_SharedPtr<GR_Color>(), GR_VectorStroke::Right);
    data->SetColor(colour, e1First ? GR_VectorStroke::Right : GR_VectorStroke::Left);
    return data;
}

std::unique_ptr<GR_StrokeData> DT_ContourEditingTool::MakeNewStrokeForErasedOne(const GR_BezierAccess& e1,
                                                                                const GR_BezierAccess& e2,
                                                                                bool outline, bool junction)
{
    std::unique_ptr<GR_StrokeData> data = MakeNewStroke(e1, e2);
    GR_LineStyle style = data->GetLineStyle();
    if (!IsVisibleLine(style.GetLineType()))
        return data;
    const GR_BezierPath2d& path = data->GetPath();
    const bool foldsBack = path.GetFromPoint() == path.GetToPoint() &&
                           path.GetToTangent().IsAntiAligned(path.GetFromTangent());
    if (foldsBack || (outline && junction)) {
        style.SetLineType(GR_LineStyle::NoLine);
        data->SetLineStyle(style);
    }
    return data;
}

void DT_ContourEditingTool::EraseSelectedPointInContour(const GR_Contour& contour, const AnchorSet& selected,
                                                        NewStrokes& newStrokes, SegmentsToErase& erased) const
{
    if (contour.GetFirstAccess().IsNull())
        return;
    auto isSelected = [&](const GR_BezierAccess& end) { return selected.count(end.GetJointPosition()) != 0; };
    auto next = [](const GR_BezierAccess& end) { return end.GetRightTurn().GetOtherExtremity(); };
    const bool outline = contour.IsOutlineContour();

    // Start at an unselected anchor when there is one.
    GR_BezierAccess start(contour.GetFirstAccess());
    {
        GR_BezierAccess at = start;
        for (int n = 0; n < kMaxWalk && isSelected(at); ++n) {
            at = next(at);
            if (at == start)
                break;
        }
        start = at;
    }

    GR_BezierAccess lastKept, firstEnd;
    bool hasKept = false, hasFirstEnd = false, previousSelected = false, sel = false;
    int junction = 0;
    GR_BezierAccess current = start;
    for (int n = 0; n < kMaxWalk; ++n) {
        sel = isSelected(current);
        if (hasKept) {
            if (!sel && previousSelected) {
                // A run of selected anchors has just ended.
                newStrokes.emplace_back(current.GetLayer(),
                                        MakeNewStrokeForErasedOne(lastKept, current, outline, junction > 2));
                junction = 0;
            }
        } else if (!sel && previousSelected && !hasFirstEnd) {
            firstEnd = current;
            hasFirstEnd = true;
        }
        current = current.GetRightTurn();
        if (sel) {
            // Every segment touching the deleted anchor goes, of any stroke.
            int count = 0;
            GR_BezierAccess around = current;
            for (int m = 0; m < kMaxWalk; ++m) {
                erased.insert(around);
                ++count;
                around = around.GetRightTurn();
                if (around == current)
                    break;
            }
            junction = std::max(junction, count);
        } else {
            lastKept = current;
            hasKept = true;
        }
        current = current.GetOtherExtremity();
        if (current == start)
            break;
        previousSelected = sel;
    }
    if (!hasFirstEnd) {
        if (!sel)
            return;
        firstEnd = start;
    }
    // A contour whose anchors are all selected only loses segments.
    if (!hasKept)
        return;
    newStrokes.emplace_back(lastKept.GetLayer(), MakeNewStrokeForErasedOne(lastKept, firstEnd, outline, junction > 2));
}

void DT_ContourEditingTool::AddNewStrokeThatStayAfterRemoval(NewStrokes& newStrokes, const GR_BezierAccess& end,
                                                             const std::set<unsigned>& removed)
{
    const GR_VectorStroke* stroke = end.GetStrokePointer();
    if (!stroke)
        return;
    const GR_BezierPath2d& path = stroke->GetPath();
    const unsigned n = path.GetNumPointsOnCurve();
    const unsigned last = n ? n - 1 : 0;
    auto addPiece = [&](unsigned a, unsigned b) {
        GR_BezierPath2d piece(path);
        piece.Truncate(double(a), double(b));
        newStrokes.emplace_back(stroke->GetLayer(), DataWithPath(*stroke, piece));
    };
    unsigned start = 0;
    for (unsigned k : removed) {
        if (start != k && start < k)
            addPiece(start, k);
        start = k + 1;
    }
    if (last != start && start < last)
        addPiece(start, last);
}

void DT_ContourEditingTool::UpdateListOfStrokes(StrokesToErase& erase, NewStrokes& newStrokes,
                                                const SegmentsToErase& erased)
{
    for (auto it = erased.begin(); it != erased.end();) {
        const GR_BezierAccess& first = *it;
        std::set<unsigned> indices;
        auto group = it;
        for (; group != erased.end() && group->GetStrokePointer() == first.GetStrokePointer(); ++group)
            indices.insert(group->GetBezierIndex());
        erase.insert({first.GetLayer(), first.GetStrokePointer()});
        AddNewStrokeThatStayAfterRemoval(newStrokes, first, indices);
        it = group;
    }
}

void DT_ContourEditingTool::DeleteSelection(const UT_String&)
{
    refreshWorkingSet();
    AnchorSet selected;
    BuildListOfSelectedAnchors(selected);
    if (selected.empty() || !currentDrawing())
        return;
    NewStrokes newStrokes;
    SegmentsToErase erased;
    for (const SelectedComponentCanvasObj& component : m_components) {
        if (!component.m_component)
            continue;
        for (const GR_Contour* contour : component.m_component->GetContours())
            if (contour)
                EraseSelectedPointInContour(*contour, selected, newStrokes, erased);
        if (const GR_Contour* outline = component.m_component->GetOutline())
            EraseSelectedPointInContour(*outline, selected, newStrokes, erased);
    }
    StrokesToErase erase;
    UpdateListOfStrokes(erase, newStrokes, erased);
    commitKeepingSelection(erase, newStrokes);
    redraw();
}

// ---------------------------------------------------------------- smoothing

void DT_ContourEditingTool::SmoothSelection()
{
    refreshWorkingSet();
    if (!currentDrawing())
        return;
    GR_VectorStroke::StrokeSet strokes;
    for (const auto& [position, anchor] : m_anchors)
        for (const auto& [end, entry] : anchor.m_ends)
            strokes.insert(end.GetStrokePointer());
    StrokesToErase erase;
    NewStrokes add;
    std::set<SelectionItem> items;
    for (GR_VectorStroke* stroke : strokes) {
        if (!stroke)
            continue;
        erase.insert({stroke->GetLayer(), stroke});
        // One refitted stroke per corner-to-corner piece.
        for (const GR_BezierPath2d& fitted : DT_SelectTool::SmoothedSpans(stroke->GetPath())) {
            for (unsigned k = 0; k < fitted.GetNumPointsOnCurve(); ++k) {
                SelectionItem item;
                item.point = fitted.GetPoint(fitted.GetOnCurveIndex(k));
                item.point.Round(GR_ROUND_STEP);
                items.insert(item);
            }
            add.emplace_back(stroke->GetLayer(), DataWithPath(*stroke, fitted));
        }
    }
    if (erase.empty())
        return;
    UpdateEachLayer(erase, add);
    RestoreSelection(items);
    ClearSelection();
    redraw();
}
