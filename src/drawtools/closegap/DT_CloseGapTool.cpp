/*
 * Bridges gaps between strokes with thin straight lines where the user drags across them. The
 * press makes a recorder, moves feed it and show its trail, and the release does the editing.
 * There the trail is sampled into touches, each a stroke with a parameter on its path, and runs of
 * touches at one place form groups. Each pair of consecutive groups yields one link. The linked
 * strokes are replaced by copies with points at the link ends, and the links become strokes in a
 * layer of their own.
 */
#include "drawtools/closegap/DT_CloseGapTool.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_ColorDefs.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <map>

namespace {

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_CloseGapTool", text));
}

using StrokeMap = std::map<GR_VectorStroke*, GR_VectorStroke*, GR_VectorStroke::SerialLess>;
using ParameterMap = std::map<GR_VectorStroke*, std::vector<double>, GR_VectorStroke::SerialLess>;

// Both touches need a stroke; GetNearStrokePoints keeps no touch without one.
double Distance(const DT_CloseGapTool::Touch& a, const DT_CloseGapTool::Touch& b)
{
    return a.first->GetPath().Evaluate(a.second).GetDistance(b.first->GetPath().Evaluate(b.second));
}

} // namespace

DT_CloseGapTool::DT_CloseGapTool(DT_ToolContext* context) : CDrawTool(context) {}

DT_CloseGapTool::~DT_CloseGapTool() = default;

void DT_CloseGapTool::ResetTool()
{
    m_recorder.reset();
}

int DT_CloseGapTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::kStroke;
}

void DT_CloseGapTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_recorder = std::make_unique<DT_LassoRecorder>();
    m_recorder->OnLButtonDown(point);
}

void DT_CloseGapTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_recorder)
        return;
    // Points are recorded before the view is checked, so the trail stays complete even when it
    // can't be shown.
    m_recorder->OnMouseMove(points, count);
    DT_DrawingToolManager* manager = m_context->GetManager();
    CCanvasViewInterface* view = manager ? manager->GetDrawingView() : nullptr;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops)
        return;
    if (DT_OverlayWindow* overlay = view->CreateTemporaryOverlayWindow())
        m_recorder->Draw(*ops, *overlay);
}

// Touches come out in drag order with repeats kept, and the grouping relies on that order. Samples
// with no stroke in reach add nothing.
void DT_CloseGapTool::GetNearStrokePoints(double radius, const GR_BezierPath2d& path, std::vector<Touch>& touches)
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return;
    GR_BezierPathDiscretizer discretizer(ops->GetDiscretizationScale());
    std::vector<GR_Point2d> points;
    discretizer.Discretize(path, points);
    const GR_DrawingAccess& access = GetDrawingAccess();
    for (const GR_Point2d& p : points) {
        Touch touch(nullptr, 0.0);
        // The search takes a squared distance, so a radius of 4 is passed as 16.
        if (access.GetClosestPoint(p, radius * radius, touch) && touch.first)
            touches.push_back(touch);
    }
}

// Tells whether two successive touches lie at different places: on different strokes, or far
// enough apart along the same one.
bool DT_CloseGapTool::IsABreak(const Touch& a, const Touch& b) const
{
    if (a.first != b.first)
        return true;
    const double d = std::fabs(a.second - b.second);
    // Less than one parameter unit apart is one place: 2.3 and 3.1 stay together, while 2.3 and
    // 4.0 are a break on an open stroke.
    if (d < 1.0)
        return false;
    const GR_BezierPath2d& path = a.first->GetPath();
    if (path.GetFromPoint() != path.GetToPoint())
        return true;
    // On a closed stroke two touches on either side of its closing point are
    // one place.
    const double n = double(path.GetNumPointsOnCurve());
    // With 5 on-curve points the limit is 3. Touches at 0.2 and 3.9 differ by 3.7 and count as one
    // place, while 1.0 and 3.5 differ by 2.5 and are a break.
    return !(d > (n - 1.0) - 1.0);
}

// Only neighbours are compared, so a stroke touched again after another one gets a second group.
// No group is empty, which LinkGroups needs for its front() calls.
std::vector<std::vector<DT_CloseGapTool::Touch>> DT_CloseGapTool::GroupTouches(const std::vector<Touch>& touches) const
{
    std::vector<std::vector<Touch>> groups;
    if (touches.empty())
        return groups;
    groups.emplace_back();
    for (size_t i = 0; i < touches.size(); ++i) {
        groups.back().push_back(touches[i]);
        if (i + 1 < touches.size() && IsABreak(touches[i], touches[i + 1]))
            groups.emplace_back();
    }
    return groups;
}

// Returns the closest pair found while walking the first group in drag order, stopping at the
// first touch that brings no nearer pair. If the best distances per touch were 5, 3, 4 and 1, the
// walk would end at the 4 and return the pair at 3.
std::pair<DT_CloseGapTool::Touch, DT_CloseGapTool::Touch>
DT_CloseGapTool::LinkGroups(const std::vector<Touch>& first, const std::vector<Touch>& second)
{
    std::pair<Touch, Touch> best(first.front(), second.front());
    double nearest = std::numeric_limits<double>::infinity();
    for (const Touch& a : first) {
        bool improved = false;
        for (const Touch& b : second) {
            const double d = Distance(a, b);
            if (d < nearest) {
                nearest = d;
                best = {a, b};
                improved = true;
            }
        }
        if (!improved)
            break;
    }
    return best;
}

void DT_CloseGapTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    CGraphicOps* ops = GetCurrentGrOps();
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    DT_DrawingToolManager* manager = m_context->GetManager();
    if (m_recorder && ops && vector && manager) {
        GR_BezierPath2d path;
        m_recorder->GetPath(*ops, path);
        std::vector<Touch> touches;
        GetNearStrokePoints(ops->DeviceToModel(kTouchRadius), path, touches);
        std::vector<std::vector<Touch>> groups;
        if (touches.size() >= 2) {
            // The selection is flushed before any stroke is replaced, and left alone when the drag
            // met fewer than two touches.
            if (!manager->IsSelectionEmpty())
                manager->FlushSelection();
            groups = GroupTouches(touches);
        }
        if (groups.size() >= 2) {
            std::vector<std::pair<Touch, Touch>> links;
            // Three groups give two links, 0-1 and 1-2, so a middle group can supply a different
            // touch to each.
            for (size_t i = 0; i + 1 < groups.size(); ++i)
                links.push_back(LinkGroups(groups[i], groups[i + 1]));
            // Each stroke collects its link parameters in link order. The closing loop takes them
            // off the back in reverse, so the order must survive in between.
            ParameterMap parameters;
            for (const auto& link : links) {
                parameters[link.first.first].push_back(link.first.second);
                parameters[link.second.first].push_back(link.second.second);
            }

            bool existed = false;
            m_context->LoadDrawingObj(&existed);
            if (existed)
                vector->BeginUndo(Tr("Close Gap Tool"));
            GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);

            // Each touched stroke (and every stroke sharing its path) is
            // replaced by one with on-curve points where the links meet it.
            StrokeMap replacements;
            for (auto& [stroke, ts] : parameters) {
                GR_BezierPath2d split = stroke->GetPath();
                // The same list is evaluated on the split path later, so after this call it has to
                // hold parameters valid for that path.
                split.InsertPoints(ts);
                GR_VectorStroke::StrokeSet sharing;
                stroke->GetSharingStrokes(sharing);
                GR_VectorStroke* standIn = nullptr;
                for (GR_VectorStroke* old : sharing) {
                    GR_StrokeData data;
                    old->CopyAttributes(data);
                    data.GetPath() = split;
                    GR_VectorStroke* made = access.Insert(data, old->GetLayer());
                    // The first copy successfully inserted stands in for the original when link
                    // ends are evaluated.
                    if (!standIn)
                        standIn = made;
                    access.Erase(old);
                }
                replacements[stroke] = standIn;
            }

            std::vector<GR_StrokeData*> closing;
            // Walking backwards matches the pops to the pushes. A stroke that ends link 0 and
            // starts link 1 gives up its link 1 value first.
            for (auto link = links.rbegin(); link != links.rend(); ++link) {
                std::vector<double>& from = parameters[link->first.first];
                const double t0 = from.back();
                from.pop_back();
                std::vector<double>& to = parameters[link->second.first];
                const double t1 = to.back();
                to.pop_back();
                GR_VectorStroke* a = replacements[link->first.first];
                GR_VectorStroke* b = replacements[link->second.first];
                // A failed insert drops just this link. Both parameters are already popped, so the
                // remaining links still find their own.
                if (!a || !b)
                    continue;
                auto* stroke = new GR_StrokeData;
                stroke->GetPath().Append(a->GetPath().EvaluateAndRound(t0), true);
                stroke->GetPath().Append(b->GetPath().EvaluateAndRound(t1), true);
                // No colour: a stored line of colour id 0 reads back as this.
                stroke->SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, kCM_NoColorId, 1.0f, true));
                closing.push_back(stroke);
            }

            access.EndOperations(true);
            if (!closing.empty())
                access.CreateLayerAbove(closing, GR_Layer::GapClosing, nullptr);
            if (existed)
                vector->EndUndo();
            if (!manager->GetShowStroke())
                UT_AnnoyingInfoMessage(Tr("You have added a stroke to the drawing but it will not be visible unless "
                                          "you activate Show Strokes from the View menu."));
        }
    }
    // Runs on every release, even when nothing was linked, so moves before the next press find no
    // recorder and are ignored.
    ResetTool();
    if (CCanvas* canvas = m_context->GetCanvas())
        canvas->Invalidate();
}
