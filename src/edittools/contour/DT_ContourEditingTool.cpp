/*
 * Selects contour components of a vector drawing, picks their anchors and Bezier handles, and
 * draws the selection and the previews of a running edit. The components in m_components feed
 * m_anchors, a map from joint position to a record of the Bezier ends filed there, while
 * m_selectedAnchors holds the chosen positions. A press brings this working set up to date, picks
 * what lies under the pointer, then goes to a press method or starts a lasso or rectangle
 * recorder. The working set points into the drawing's topology, so it is compared with the current
 * drawing by serial number and, when stale, dropped or rebuilt from stored positions. The tool
 * enters itself in the tool table during static initialization.
 */
#include "edittools/contour/DT_ContourEditingTool.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/store/CPersistentStore.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "render/GR_LayerRenderer.h"
#include "render/VU_Shapes.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"
#include "app/editors/VZS_EditorInterfaces.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"
#include "views/tools/DT_ToolsSettings.h"

#include <cmath>
#include <limits>

namespace {

const VS_RGBA kBlue(64, 128, 255, 255);
const VS_RGBA kWhite(255, 255, 255, 255);
const VS_RGBA kRed(255, 64, 64, 255);
const VS_RGBA kGreen(32, 200, 32, 255);

// A walk around a joint or a contour ends at its start; a damaged topology
// must not loop for ever.
constexpr int kMaxWalk = 1 << 20;

// One renderer serves the preview paths. As a function-local static it is built on first use, so
// it does not depend on the order in which static objects are initialized.
GR_LayerRenderer& Renderer()
{
    static GR_LayerRenderer renderer;
    return renderer;
}

GR_LineStyle PreviewStyle() { return GR_LineStyle(GR_LineStyle::Hairline, CM_ColorId_t(-1), 1.0f, true); }

bool IsPickingPass(const CGraphicOps& ops) { return ops.m_pickMode == CGraphicOps::PickToolPass; }

// Narrows double to float for the canvas. Positions used as map keys stay in double and must not
// be taken back from this result.
VS_Vector At(const GR_Point2d& p) { return VS_Vector(float(p.x), float(p.y), 0.0f); }

// Gives null when the ops have no VS_RendPart, so callers have to test the result before setting a
// line width or adding vertices.
VS_CanvasObjBuilder* Builder(CGraphicOps& ops)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    return part ? part->GetVisualBuilder() : nullptr;
}

// Draws through draw, wrapped as a pickable object in a picking pass.
template <class T, class F>
void Pickable(CGraphicOps& ops, const T& value, F draw)
{
    // Outside a picking pass, or when the pass supplies no transform, draw runs once without a
    // wrapper.
    GR_PickingColorTransform* picking = IsPickingPass(ops) ? ops.GetPickingTransform() : nullptr;
    if (!picking) {
        draw();
        return;
    }
    // The context returned here has to go back to EndPickableObj once draw is done, so nothing may
    // leave the function between the two calls.
    GR_PickingColorTransform::Context context = picking->BeginPickableObj(new GR_AnchorData<T>(value));
    draw();
    picking->EndPickableObj(context);
}

void DrawPath(CGraphicOps& ops, const GR_BezierPath2d& path)
{
    Renderer().DrawBezierPath(ops, path, PreviewStyle(), 1.0f);
}

} // namespace

// ---------------------------------------------------------------- anchor record

GR_Point2d DT_ContourEditingTool::AnchorPointsCanvasObj::GetPoint() const
{
    // The ends of a record were filed under one joint, so the first can answer for them. An empty
    // record gives the origin, which a caller cannot tell from a real joint at (0, 0).
    return m_ends.empty() ? GR_Point2d(0.0, 0.0) : m_ends.begin()->first.GetJointPosition();
}

// The working value in the record wins over the control point in the topology. An end that is not
// in the record falls back to the topology.
GR_Point2d DT_ContourEditingTool::AnchorPointsCanvasObj::GetControlPoint(const GR_BezierAccess& access) const
{
    // A line has no control point of its own, so the joint at its far end takes that role.
    if (access.GetDegree() < 2)
        return access.GetOtherExtremity().GetJointPosition();
    const auto it = m_ends.find(access);
    return it != m_ends.end() ? it->second.second : access.GetControlPoint();
}

// Builds the key that groups ends by the direction in which they leave the joint, rather than by
// the exact place of their control points.
DT_ContourEditingTool::AnchorPointsCanvasObj::OrderedControlPoint
DT_ContourEditingTool::AnchorPointsCanvasObj::GetOrderedControlPoint(const GR_BezierAccess& access) const
{
    const GR_Point2d joint = access.GetJointPosition();
    GR_Vector2d direction = access.GetControlPoint() - joint;
    // A control point lying on the joint gives a zero vector, which has no direction, so the chord
    // to the far joint replaces it. With the joint and control point at (10, 0) and the far joint
    // at (30, 0), the direction becomes (20, 0).
    if (direction.IsZero())
        direction = access.GetOtherExtremity().GetJointPosition() - joint;
    return {direction, GetPoint()};
}

// Ends whose control points coincide land in one group. The positions come from the topology, not
// from the working values in the entries.
void DT_ContourEditingTool::AnchorPointsCanvasObj::GetControlPoints(PositionGroups& out) const
{
    out.clear();
    for (const auto& [access, entry] : m_ends)
        out[access.GetControlPoint()].push_back(access);
}

// Ends with equal direction keys share a group, and DrawControlPoints draws one handle per group.
// As above, the keys are read from the topology.
void DT_ContourEditingTool::AnchorPointsCanvasObj::GetControlPoints(DirectionGroups& out) const
{
    out.clear();
    for (const auto& [access, entry] : m_ends)
        out[GetOrderedControlPoint(access)].push_back(access);
}

void DT_ContourEditingTool::AnchorPointsCanvasObj::BuildListOfControlPointToDraw(
    std::vector<std::pair<int, GR_Point2d>>& out) const
{
    out.clear();
    int index = 0;
    for (const auto& [access, entry] : m_ends) {
        // The index advances for hidden ends too, so it is the position within m_ends and not
        // within out. If only the first and third of three ends are shown, the indices are 0 and
        // 2.
        if (entry.first)
            out.emplace_back(index, GetControlPoint(access));
        ++index;
    }
}

void DT_ContourEditingTool::AnchorPointsCanvasObj::Draw(CGraphicOps& ops)
{
    // Handles are drawn as soon as one end is not a line (degree 1). A joint where only straight
    // segments meet shows just its square.
    bool curved = false;
    for (const auto& [access, entry] : m_ends)
        curved = curved || access.GetDegree() != 1;
    if (curved)
        DrawControlPoints(ops);
    const bool picking = IsPickingPass(ops);
    const GR_Point2d point = GetPoint();
    Pickable(ops, *this, [&] {
        VU_RendUtils::DrawFixedSizeFilledSquare(ops, At(point), 0.0, kBlue, m_selected ? kWhite : kBlue,
                                                picking ? kAnchorSquarePicking : kAnchorSquare);
    });
}

// Works in two passes over the direction groups: the handle lines go into a single line list,
// which is closed before the circles are drawn. The picking pass leaves out the lines. The first
// end of a group decides for the whole group whether it is shown and where its handle sits.
void DT_ContourEditingTool::AnchorPointsCanvasObj::DrawControlPoints(CGraphicOps& ops)
{
    DirectionGroups groups;
    GetControlPoints(groups);
    if (groups.empty())
        return;
    const bool picking = IsPickingPass(ops);
    const GR_Point2d anchor = GetPoint();
    // The handle position of a group: its first entry's working value.
    auto handleOf = [&](const std::vector<GR_BezierAccess>& group) { return m_ends.at(group.front()).second; };
    auto shown = [&](const std::vector<GR_BezierAccess>& group) { return m_ends.at(group.front()).first; };

    if (!picking) {
        VS_CanvasObjBuilder* builder = Builder(ops);
        bool open = false;
        for (const auto& [key, group] : groups) {
            if (!shown(group))
                continue;
            // The list is opened at the first shown group. An anchor without visible handles
            // therefore leaves the builder untouched, and EndObject is called only after a
            // matching BeginLineList.
            if (builder && !open) {
                builder->AddColor(kBlue);
                builder->BeginLineList();
                open = true;
            }
            const GR_Point2d handle = handleOf(group);
            // A handle sitting on its anchor would give a line of zero length, so it is skipped.
            if (builder && handle != anchor) {
                builder->AddVertice(At(m_position));
                builder->AddVertice(At(handle));
            }
        }
        if (open)
            builder->EndObject();
    }
    const double diameter = picking ? kHandleCirclePicking : kHandleCircle;
    for (const auto& [key, group] : groups) {
        if (!shown(group))
            continue;
        const GR_Point2d handle = handleOf(group);
        Pickable(ops, Handle(anchor, anchor),
                 [&] { VU_RendUtils::DrawFixedSizeFilledCircle(ops, At(anchor), kBlue, kRed, diameter); });
        if (!picking && handle != anchor)
            VU_RendUtils::DrawFixedSizeFilledCircle(ops, At(handle), kBlue, kRed, diameter);
    }
}

// ---------------------------------------------------------------- component record

DT_ContourEditingTool::SelectedComponentCanvasObj::SelectedComponentCanvasObj(GR_Layer* layer, GR_Component* component)
    : m_layer(layer), m_component(component), m_layerSerial(layer ? layer->GetSerial() : 0),
      m_componentSerial(component ? component->GetSerial() : GR_TopologySerial())
{
}

// The serials were copied at construction, so comparing reads neither pointer. A set of these
// records can still be searched and cleared after the layer or component is gone.
bool DT_ContourEditingTool::SelectedComponentCanvasObj::operator<(const SelectedComponentCanvasObj& o) const
{
    // Serial numbers, never addresses: the drawing order stays the same run after run.
    if (m_layerSerial != o.m_layerSerial)
        return m_layerSerial < o.m_layerSerial;
    return m_componentSerial < o.m_componentSerial;
}

// Unlike the comparison, this follows both pointers, so the record must refer to a live layer and
// component. The tool's Draw refreshes the working set before it gets here.
void DT_ContourEditingTool::SelectedComponentCanvasObj::Draw(CGraphicOps& ops)
{
    if (!m_layer || !m_component)
        return;
    const bool picking = IsPickingPass(ops);
    VS_CanvasObjBuilder* builder = Builder(ops);
    // The wider line in the picking pass makes a thin stroke easier to hit. The width is put back
    // to 1 at the end because later drawing goes through the same builder.
    if (builder)
        builder->SetLineWidth(picking ? 5.0f : 1.0f);
    // The strokes are drawn inside one pickable object, so a hit on any of them reports the
    // component as a whole.
    Pickable(ops, ComponentRef(m_layer, m_component), [&] {
        GR_VectorStroke::StrokeSet strokes;
        m_component->GetComponentStrokes(strokes);
        for (GR_VectorStroke* stroke : strokes)
            DrawPath(ops, stroke->GetPath());
    });
    if (builder)
        builder->SetLineWidth(1.0f);
}

// ---------------------------------------------------------------- the tool

DT_ContourEditingTool::DT_ContourEditingTool(DT_ToolContext* context) : CDrawTool(context) {}

DT_ContourEditingTool::~DT_ContourEditingTool()
{
    // ResetTool's work without the virtual call.
    m_recorder.reset();
    m_bendStroke = nullptr;
    m_bending = false;
    // Only the records' own flags are written. SetSelectionStatusOfAnchor would follow the ends
    // into the topology, which need not exist any more at this point.
    for (auto& [point, anchor] : m_anchors)
        anchor.m_selected = false;
    m_anchors.clear();
    m_selectedAnchors.clear();
    m_components.clear();
    m_pickedHandle.reset();
    m_grabbedAnchor.reset();
}

// Null covers two cases: the context is missing or is not a vector one, or there is no current
// drawing.
GR_VectorDrawingObj* DT_ContourEditingTool::currentDrawing() const
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    if (!vector)
        return nullptr;
    return vector->GetCurrentDrawingAccess().GetCurrentDrawing();
}

// Without current graphics ops the result is the origin, not an error.
GR_Point2d DT_ContourEditingTool::toModel(const UT_Point& point) const
{
    GR_Point2d p(0.0, 0.0);
    if (CGraphicOps* ops = GetCurrentGrOps())
        ops->DeviceToModel(point, p);
    return p;
}

// Turns a screen length into a world length, so tolerances keep their size on screen at any zoom.
// Without graphics ops the pixel value comes back unchanged.
double DT_ContourEditingTool::worldSize(double pixels) const
{
    CGraphicOps* ops = GetCurrentGrOps();
    return ops ? VU_RendUtils::ScreenSizeToWorld(*ops, pixels) : pixels;
}

void DT_ContourEditingTool::redraw()
{
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
}

bool DT_ContourEditingTool::IsSupportingFeature(Feature feature) const
{
    // True only when each requested bit lies in the mask. With a mask of binary 0110, a request
    // for 0010 passes and 1010 fails; a request with no bits set passes.
    return (unsigned(feature) & kContourEditingToolMask) == unsigned(feature);
}

// ---------------------------------------------------------------- working set

bool DT_ContourEditingTool::workingSetIsLive() const
{
    // With no component selected there is nothing to compare, so the set counts as live even when
    // there is no current drawing.
    if (m_components.empty())
        return true;
    GR_VectorDrawingObj* drawing = currentDrawing();
    if (!drawing)
        return false;
    // Each stored pointer is looked up among the objects of the current drawing and is compared,
    // never followed, since it may dangle. The serial has to match as well, because a new object
    // can be allocated at the address of a deleted one.
    for (const SelectedComponentCanvasObj& selected : m_components) {
        bool found = false;
        for (const GR_LayerNode* node = drawing->LayerBegin(); node && !found; node = node->GetNextLayerNode()) {
            const GR_Layer* layer = node->GetLayer();
            // Stored layers are not null, as AddSelectedComponent refuses null, so a node without
            // a layer fails the first test and GetSerial is not called on it.
            if (layer != selected.m_layer || layer->GetSerial() != selected.m_layerSerial)
                continue;
            for (auto it = layer->GetComponentBegin(); it != layer->GetComponentEnd() && !found; ++it)
                found = *it == selected.m_component && (*it)->GetSerial() == selected.m_componentSerial;
        }
        if (!found)
            return false;
    }
    return true;
}

// Clears the containers directly rather than through FlushSelection, whose ClearSelection follows
// the Bezier ends into the topology. That makes it usable on a stale set. A running recorder and
// the cursor mode are left alone.
void DT_ContourEditingTool::dropWorkingSet()
{
    m_anchors.clear();
    m_selectedAnchors.clear();
    m_components.clear();
    m_pickedHandle.reset();
    m_spreadHandles = false;
    m_grabbedAnchor.reset();
    m_bendStroke = nullptr;
    m_bending = false;
    m_moveComponents = false;
}

// The order matters. The positions and flags are copied out of the records first, then the stale
// pointers are dropped, and only then are the components looked up again by position in the
// current drawing.
void DT_ContourEditingTool::refreshWorkingSet()
{
    if (workingSetIsLive())
        return;
    std::set<SelectionItem> items;
    StoreSelection(items);
    dropWorkingSet();
    RestoreSelection(items);
}

// For callers that are about to replace or clear the selection and so do not need the old one
// rebuilt.
void DT_ContourEditingTool::dropIfStale()
{
    if (!workingSetIsLive())
        dropWorkingSet();
}

// Walks each contour, and the outline as one more contour, filing every end it visits under its
// joint. Records already in out are extended, so components that share a joint end up in the same
// record.
void DT_ContourEditingTool::BuildListOfAnchorPointsForComponent(const GR_Component& component, AnchorMap& out)
{
    std::vector<const GR_Contour*> contours(component.GetContours().begin(), component.GetContours().end());
    if (component.GetOutline())
        contours.push_back(component.GetOutline());
    for (const GR_Contour* contour : contours) {
        if (!contour || contour->GetFirstAccess().IsNull())
            continue;
        const GR_BezierAccess first(contour->GetFirstAccess());
        GR_BezierAccess end = first;
        for (int n = 0; n < kMaxWalk; ++n) {
            const GR_Point2d joint = end.GetJointPosition();
            AnchorPointsCanvasObj& anchor = out[joint];
            // A joint already in the map keeps its selected flag, but the entry for this end is
            // reset: hidden, with the control point from the topology.
            anchor.m_ends[end] = AnchorPointsCanvasObj::Entry(false, end.GetControlPoint());
            anchor.m_position = joint;
            // Turning right moves to the next segment at this joint, and the other extremity
            // crosses to that segment's far end. On a separate closed triangle the walk is back at
            // its start after three steps, having filed one end at each corner.
            end = end.GetRightTurn().GetOtherExtremity();
            if (end == first)
                break;
        }
    }
}

// Rebuilds the set from the flags in the records. It collects map keys, so the results can be
// looked up in m_anchors again.
void DT_ContourEditingTool::BuildListOfSelectedAnchors(AnchorSet& out) const
{
    out.clear();
    for (const auto& [point, anchor] : m_anchors)
        if (anchor.m_selected)
            out.insert(point);
}

// Changes the flag of an anchor and shows or hides the handles that belong to it. When the flag
// already has the wanted value nothing happens, so handle visibility is updated only on a real
// change. It follows the stored ends, so the records must be live.
void DT_ContourEditingTool::SetSelectionStatusOfAnchor(AnchorMap::iterator it, bool selected)
{
    if (it == m_anchors.end() || it->second.m_selected == selected)
        return;
    AnchorPointsCanvasObj& anchor = it->second;
    anchor.m_selected = selected;
    for (auto& [end, entry] : anchor.m_ends) {
        anchor.m_position = end.GetJointPosition();
        entry.first = selected;
        // Every segment meeting at this joint shows (or hides) its handle at its far end too.
        GR_BezierAccess around = end;
        // Right turns around the joint also reach segments whose end here is not in this record.
        // If A is selected and A-B is one of its segments, B's entry for A-B is shown while B's
        // other entries stay as they were. Far joints outside m_anchors are skipped.
        for (int n = 0; n < kMaxWalk; ++n) {
            const GR_BezierAccess far = around.GetOtherExtremity();
            const auto other = m_anchors.find(far.GetJointPosition());
            if (other != m_anchors.end())
                for (auto& [otherEnd, otherEntry] : other->second.m_ends)
                    if (otherEnd.IsSameBezier(around))
                        otherEntry.first = selected;
            around = around.GetRightTurn();
            if (around == end)
                break;
        }
    }
}

// A point that is not a key of m_anchors is ignored, since the lookup then gives end().
void DT_ContourEditingTool::markAnchor(const GR_Point2d& point, bool selected)
{
    SetSelectionStatusOfAnchor(m_anchors.find(point), selected);
}

// Without replace, the component joins the current ones. With replace, it becomes the only one,
// and m_anchors and m_selectedAnchors are cut down to match.
void DT_ContourEditingTool::AddSelectedComponent(GR_Layer* layer, GR_Component* component, bool replace)
{
    if (!layer || !component)
        return;
    const SelectedComponentCanvasObj key(layer, component);
    if (!replace) {
        // A component that is already present is not built again, which would hide its handles and
        // discard their working values.
        if (m_components.insert(key).second)
            BuildListOfAnchorPointsForComponent(*component, m_anchors);
        return;
    }
    AnchorMap fresh;
    BuildListOfAnchorPointsForComponent(*component, fresh);
    // With C1 and C2 selected, replacing by C1 erases the anchors that only C2 has and leaves C1's
    // records with their flags and working values. For a component that was not selected, the
    // fresh map is taken whole.
    if (m_components.count(key)) {
        // Keep the records the component shares with the old map, add the rest.
        for (auto it = m_anchors.begin(); it != m_anchors.end();)
            it = fresh.count(it->first) ? std::next(it) : m_anchors.erase(it);
        for (auto& [point, anchor] : fresh)
            m_anchors.emplace(point, anchor);
    } else {
        m_anchors = std::move(fresh);
    }
    // Keeps m_selectedAnchors a subset of the keys in m_anchors by dropping the positions that
    // just disappeared.
    for (auto it = m_selectedAnchors.begin(); it != m_selectedAnchors.end();)
        it = m_anchors.count(*it) ? std::next(it) : m_selectedAnchors.erase(it);
    m_components.clear();
    m_components.insert(key);
}

void DT_ContourEditingTool::RemoveSelectedComponent(GR_Layer* layer, GR_Component* component)
{
    if (!component)
        return;
    m_components.erase(SelectedComponentCanvasObj(layer, component));
    // The component's anchors are built a second time just to learn their positions, so the
    // component must still be alive.
    AnchorMap gone;
    BuildListOfAnchorPointsForComponent(*component, gone);
    // Also the anchors it shares with another selected component.
    for (const auto& [point, anchor] : gone) {
        m_anchors.erase(point);
        m_selectedAnchors.erase(point);
    }
}

// The temporary key matches by serial number. Null arguments are tolerated, because the
// constructor gives them default serials.
bool DT_ContourEditingTool::ComponentIsSelected(GR_Layer* layer, GR_Component* component) const
{
    return m_components.count(SelectedComponentCanvasObj(layer, component)) != 0;
}

// Adds the components that own the strokes, then selects the anchors inside shape. The test covers
// the whole of m_anchors, including components selected earlier, and anchors outside shape keep
// the state they had.
void DT_ContourEditingTool::SelectComponentFromStrokes(const std::set<GR_VectorStroke*>& strokes,
                                                       const GR_BezierPath2d& shape)
{
    for (GR_VectorStroke* stroke : strokes) {
        GR_Layer* layer = stroke ? stroke->GetLayer() : nullptr;
        if (GR_Component* component = layer ? layer->FindComponent(stroke) : nullptr)
            AddSelectedComponent(layer, component, false);
    }
    for (auto it = m_anchors.begin(); it != m_anchors.end(); ++it)
        if (shape.IsContaining(it->second.GetPoint(), GR_Constants::NonZero)) {
            // The set and the flag in the record are separate and must be changed together: press
            // handling looks in the set, while drawing and StoreSelection use the flag.
            m_selectedAnchors.insert(it->first);
            SetSelectionStatusOfAnchor(it, true);
        }
}

void DT_ContourEditingTool::selectByPoint(const GR_Point2d& p, bool keep)
{
    // Searches with a tiny square of side 1/1024 around the point, so a position read from a joint
    // still meets the strokes ending there. The first corner is appended again at the end to close
    // the path.
    const double h = 1.0 / 2048.0;
    GR_BezierPath2d square;
    square.Append(GR_Point2d(p.x + h, p.y + h), true);
    square.Append(GR_Point2d(p.x - h, p.y + h), true);
    square.Append(GR_Point2d(p.x - h, p.y - h), true);
    square.Append(GR_Point2d(p.x + h, p.y - h), true);
    square.Append(GR_Point2d(p.x + h, p.y + h), true);
    GR_VectorStroke::StrokeSet strokes;
    if (currentDrawing())
        GetDrawingAccess().GetIntersectingVectorStroke(square, strokes, false);
    // On a hit, components are only added. On a miss, keep decides between leaving the selection
    // alone and clearing all of it.
    if (!strokes.empty())
        SelectComponentFromStrokes(std::set<GR_VectorStroke*>(strokes.begin(), strokes.end()), square);
    else if (!keep)
        FlushSelection(true, true, true, true);
}

// A miss clears the whole selection, and m_anchors with it, so pointers or iterators into the map
// must not be used across this call.
void DT_ContourEditingTool::SelectAllComponentsContainingThisPoint(const GR_Point2d& point)
{
    selectByPoint(point, false);
}

// Each argument clears one part of the state. Clearing the anchors also forgets the stroke being
// bent, through ClearSelection, and needs live records because that follows their ends. Moving of
// components is cancelled whatever the arguments are.
void DT_ContourEditingTool::FlushSelection(bool components, bool anchors, bool handle, bool grabbedAnchor)
{
    if (anchors) {
        ClearSelection();
        m_anchors.clear();
    }
    if (components)
        m_components.clear();
    if (handle) {
        m_pickedHandle.reset();
        m_spreadHandles = false;
    }
    if (grabbedAnchor)
        m_grabbedAnchor.reset();
    m_moveComponents = false;
}

// Goes through SetSelectionStatusOfAnchor so that handles are hidden along with the flags. The
// anchors stay in m_anchors, which means their components remain selected.
void DT_ContourEditingTool::ClearSelection()
{
    m_bendStroke = nullptr;
    for (auto it = m_anchors.begin(); it != m_anchors.end(); ++it)
        SetSelectionStatusOfAnchor(it, false);
    m_selectedAnchors.clear();
}

void DT_ContourEditingTool::DeselectAll()
{
    dropIfStale();
    // Once the flags are down, the ClearSelection inside FlushSelection finds nothing to change
    // and skips the walk around each joint. The handle flags left behind vanish with the records.
    for (auto& [point, anchor] : m_anchors)
        anchor.m_selected = false;
    FlushSelection(true, true, true, true);
}

void DT_ContourEditingTool::SetEmptySelection() { DeselectAll(); }

// True as soon as a component has brought in its anchors, even if none of them is selected.
bool DT_ContourEditingTool::SelectionExist() const { return !m_anchors.empty(); }

void DT_ContourEditingTool::ResetTool()
{
    dropIfStale();
    m_recorder.reset();
    m_bendStroke = nullptr;
    m_bending = false;
    DeselectAll();
}

// Adds to what is already selected. False means there is no current drawing or that it yields no
// anchors.
bool DT_ContourEditingTool::SelectAll()
{
    dropIfStale();
    GR_VectorDrawingObj* drawing = currentDrawing();
    if (!drawing)
        return false;
    for (const GR_LayerNode* node = drawing->LayerBegin(); node; node = node->GetNextLayerNode()) {
        GR_Layer* layer = node->GetLayer();
        if (!layer)
            continue;
        for (auto it = layer->GetComponentBegin(); it != layer->GetComponentEnd(); ++it)
            AddSelectedComponent(layer, *it, false);
    }
    if (m_anchors.empty())
        return false;
    for (auto it = m_anchors.begin(); it != m_anchors.end(); ++it) {
        m_selectedAnchors.insert(it->first);
        SetSelectionStatusOfAnchor(it, true);
    }
    return true;
}

// Only Escape is handled; false tells the caller that the key was not used.
bool DT_ContourEditingTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (!key.escapeKey())
        return false;
    ResetTool();
    redraw();
    return true;
}

// ---------------------------------------------------------------- snapping and picking

GR_Point2d DT_ContourEditingTool::Snap(const UT_Point& point)
{
    const GR_Point2d p = toModel(point);
    DT_ToolsSettings* settings = m_context ? m_context->GetSettings() : nullptr;
    if (m_snapDistance != 0 && settings && settings->m_snapToContour && currentDrawing()) {
        const double w = worldSize(kStrokeTolerancePixels);
        std::pair<GR_VectorStroke*, double> found(nullptr, 0.0);
        // GetClosestPoint takes a squared distance, so a tolerance of 4 world units is passed as
        // 16. If no stroke is near enough, the unsnapped point is returned.
        if (GetDrawingAccess().GetClosestPoint(p, w * w, found) && found.first)
            return found.first->GetPath().EvaluateAndRound(found.second);
    }
    return p;
}

// Tries anchors, then handles, then strokes, and the first kind with a hit wins even if a later
// kind is nearer. With a tolerance of 5, an anchor at distance 4 (16 < 25) beats a handle at
// distance 1. A point exactly at the limit is a miss, and null means nothing was hit.
std::unique_ptr<GR_PickableObj> DT_ContourEditingTool::PickGeometricalyAt(const UT_Point& point)
{
    const double t = worldSize(kPickTolerancePixels);
    const double limit = t * t;
    const GR_Point2d p = toModel(point);

    const GR_Point2d* bestAnchor = nullptr;
    double best = limit;
    for (const auto& [position, anchor] : m_anchors) {
        const GR_Point2d a = anchor.GetPoint();
        const double d = (a - p).x * (a - p).x + (a - p).y * (a - p).y;
        if (d < best) {
            best = d;
            bestAnchor = &position;
        }
    }
    // Returns the map key, so the press methods can find the record in m_anchors again.
    if (bestAnchor)
        return std::make_unique<GR_AnchorData<GR_Point2d>>(*bestAnchor);

    bool found = false;
    Handle handle;
    best = limit;
    std::vector<std::pair<int, GR_Point2d>> handles;
    for (const auto& [position, anchor] : m_anchors) {
        // Only handles currently shown are offered, so a hidden one cannot be picked.
        anchor.BuildListOfControlPointToDraw(handles);
        for (const auto& [index, h] : handles) {
            const double d = (h - p).x * (h - p).x + (h - p).y * (h - p).y;
            if (d < best) {
                best = d;
                handle = Handle(anchor.GetPoint(), h);
                found = true;
            }
        }
    }
    if (found)
        return std::make_unique<GR_AnchorData<Handle>>(handle);

    if (currentDrawing()) {
        std::pair<GR_VectorStroke*, double> hit(nullptr, 0.0);
        if (GetDrawingAccess().GetClosestPoint(p, limit, hit) && hit.first && hit.first->GetLayer()) {
            GR_Layer* layer = hit.first->GetLayer();
            return std::make_unique<GR_AnchorData<ComponentRef>>(ComponentRef(layer, layer->FindComponent(hit.first)));
        }
    }
    return nullptr;
}

std::unique_ptr<GR_PickableObj> DT_ContourEditingTool::pickUnderPointer(const UT_Point& point)
{
    std::unique_ptr<GR_PickableObj> picked = PickGeometricalyAt(point);
    // A stroke outside every component gives nothing to select or bend.
    if (auto* component = dynamic_cast<GR_AnchorData<ComponentRef>*>(picked.get()))
        if (!component->m_value.first || !component->m_value.second)
            picked.reset();
    return picked;
}

int DT_ContourEditingTool::GetCursor(const UT_Point& point)
{
    refreshWorkingSet();
    using C = RM_CursorManagerInterface;
    // While a gesture runs, its mode alone fixes the cursor and no picking is done.
    switch (m_cursorMode) {
    case kLasso:
        return C::kSelectLasso;
    case kRectangle:
        return C::kContour;
    case kDragging:
    case kSpreading:
        return C::kContourAction;
    default:
        break;
    }
    const PL_Keyboard::Flags now(true);
    const bool command = now.ContourEditorBreakHandle();
    const bool option = now.ContourEditorAddControlPoint();
    // Uses the same pick as the press, so the cursor follows the same order of anchor, handle and
    // stroke.
    std::unique_ptr<GR_PickableObj> picked = pickUnderPointer(point);
    if (dynamic_cast<GR_AnchorData<GR_Point2d>*>(picked.get()))
        return command ? C::kContourReset : C::kHandleClose;
    if (dynamic_cast<GR_AnchorData<Handle>*>(picked.get()))
        return command ? C::kContourBreak : C::kHandleOpen;
    if (dynamic_cast<GR_AnchorData<ComponentRef>*>(picked.get())) {
        if (option)
            return C::kContourPlus;
        return command ? C::kContourOn : C::kPolyDrag;
    }
    return command ? C::kSelectLasso : C::kContour;
}

// ---------------------------------------------------------------- press

void DT_ContourEditingTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    // Has to come before picking and flushing, since both go through the records' ends.
    refreshWorkingSet();
    m_baseTransformation.Identity();
    m_currentTransformation.Identity();
    m_transformationMode = kTranslate;
    m_pressPoint = point;
    m_currentPoint = point;
    SetAnchorPoint(point);
    m_dragging = false;
    m_snappedPoint = Snap(point);
    m_cursorMode = kNone;

    const bool shift = flags.IsShiftPressed();
    std::unique_ptr<GR_PickableObj> picked = pickUnderPointer(point);
    // A hit or Shift keeps the components and anchors and drops only the previous handle and
    // grabbed anchor. A plain press on empty space clears everything.
    if (picked || shift)
        FlushSelection(false, false, true, true);
    else
        FlushSelection(true, true, true, true);
    if (!picked && !shift)
        if (DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr)
            if (manager->PickCurrentPageElement(point, true, true))
                picked = pickUnderPointer(point);

    m_bendStroke = nullptr;
    m_bending = false;
    // Brings the stored positions back in line with the topology before the gesture, since
    // StoreSelection and the handle lines read m_position.
    for (auto& [position, anchor] : m_anchors)
        anchor.m_position = anchor.GetPoint();

    if (auto* component = dynamic_cast<GR_AnchorData<ComponentRef>*>(picked.get())) {
        pressOnComponent(flags, component->m_value.first, component->m_value.second);
    } else if (auto* anchor = dynamic_cast<GR_AnchorData<GR_Point2d>*>(picked.get())) {
        pressOnAnchor(flags, anchor->m_value);
    } else if (auto* handle = dynamic_cast<GR_AnchorData<Handle>*>(picked.get())) {
        pressOnHandle(handle->m_value);
    }
    if (picked) {
        redraw();
    } else {
        // Shift on empty space also places the pivot that DrawToolControls marks.
        if (shift)
            m_pivot = toModel(point);
        m_recorder.reset();
        if (PL_Keyboard::Flags(true).IsLassoKeyPressed()) {
            m_recorder = std::make_unique<DT_LassoRecorder>();
            m_cursorMode = kLasso;
        } else {
            m_recorder = std::make_unique<DT_RectRecorder>();
            m_cursorMode = kRectangle;
        }
        m_recorder->OnLButtonDown(point);
    }
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->BeginOverlay();
}

// Runs in three stages: add an anchor point if that key is held, otherwise change the selection,
// and finally, for a plain press, decide between grabbing an anchor and bending the stroke.
void DT_ContourEditingTool::pressOnComponent(PL_Keyboard::Flags flags, GR_Layer* layer, GR_Component* component)
{
    const bool shift = flags.IsShiftPressed();
    const bool lasso = PL_Keyboard::Flags(true).IsLassoKeyPressed();
    if (flags.ContourEditorAddControlPoint() && ComponentIsSelected(layer, component)) {
        const double w = worldSize(kStrokeTolerancePixels);
        std::pair<GR_VectorStroke*, double> hit(nullptr, 0.0);
        // The closest stroke must belong to the component that was pressed, as a neighbour could
        // lie just as near. If it does not, the press goes on as an ordinary selection.
        if (GetDrawingAccess().GetClosestPoint(toModel(m_pressPoint), w * w, hit) && hit.first &&
            hit.first->GetLayer() == layer && layer->FindComponent(hit.first) == component) {
            AddAnAnchorPoint(hit.first, hit.second);
            return;
        }
    }
    if (ComponentIsSelected(layer, component)) {
        // Shift on a selected component removes it, unless the lasso key is down, which marks the
        // components for moving instead.
        if (shift && !lasso)
            RemoveSelectedComponent(layer, component);
    } else {
        // Components of other layers sharing a path are selected along with it.
        bool first = true;
        GR_VectorStroke::StrokeSet strokes;
        component->GetComponentStrokes(strokes);
        for (GR_VectorStroke* stroke : strokes) {
            GR_VectorStroke::StrokeSet sharing;
            stroke->GetSharingStrokes(sharing);
            for (GR_VectorStroke* other : sharing) {
                GR_Layer* otherLayer = other->GetLayer();
                GR_Component* otherComponent = otherLayer ? otherLayer->FindComponent(other) : nullptr;
                if (!otherComponent)
                    continue;
                // Only the first component may replace the old selection; those after it are
                // added. If A and B share a path, a plain press leaves exactly A and B, and with
                // Shift both join what was there.
                AddSelectedComponent(otherLayer, otherComponent, first && !shift);
                first = false;
            }
        }
    }
    m_moveComponents = lasso;
    // Grabbing or bending is for a plain press on a component that is still selected, so a Shift
    // press that just removed it stops here.
    if (shift || lasso || m_anchors.empty() || !ComponentIsSelected(layer, component))
        return;
    const double w = worldSize(kStrokeTolerancePixels);
    std::pair<GR_VectorStroke*, double> hit(nullptr, 0.0);
    const GR_Point2d p = toModel(m_pressPoint);
    if (!GetDrawingAccess().GetClosestPoint(p, w * w, hit) || !hit.first)
        return;
    GR_Layer* hitLayer = hit.first->GetLayer();
    if (!hitLayer || hitLayer->FindComponent(hit.first) != component)
        return;
    // The whole part of the parameter names the segment and the fraction the place within it. Were
    // the margin 0.1, a parameter of 2.95 would give 0.95 and grab an anchor, while 2.5 would
    // start bending.
    const double f = std::fmod(hit.second, 1.0);
    if (f < kAnchorParameterMargin || f > 1.0 - kAnchorParameterMargin) {
        // So close to an anchor that the press grabs it.
        ClearSelection();
        const GR_Point2d* nearest = nullptr;
        double best = std::numeric_limits<double>::infinity();
        for (const auto& [position, anchor] : m_anchors) {
            const double d = position.GetDistance(p);
            if (d < best) {
                best = d;
                nearest = &position;
            }
        }
        if (!nearest)
            return;
        // Copied because nearest points at a key of m_anchors, and the next call may erase that
        // entry.
        const GR_Point2d a = *nearest;
        SelectAllComponentsContainingThisPoint(a);
        m_selectedAnchors.insert(a);
        m_grabbedAnchor = std::make_unique<GR_Point2d>(a);
    } else {
        m_bendStroke = hit.first;
        m_bendParameter = hit.second;
        m_bending = true;
        // Nothing has been bent yet, so Draw shows no bent segment until this flag is set.
        m_hasBentSegment = false;
    }
}

void DT_ContourEditingTool::pressOnAnchor(PL_Keyboard::Flags flags, const GR_Point2d& a)
{
    if (!m_anchors.count(a))
        return;
    const bool shift = flags.IsShiftPressed();
    // Read before the next call, which can itself put this anchor into m_selectedAnchors. The
    // erase below undoes that, so the later test sees the state from before the press.
    const bool wasSelected = m_selectedAnchors.count(a) != 0;
    SelectAllComponentsContainingThisPoint(a);
    if (!wasSelected)
        m_selectedAnchors.erase(a);
    markAnchor(a, true);
    const auto it = m_anchors.find(a);
    // With the break key, the anchor becomes the only one in the set and the picked handle starts
    // on the anchor itself. No anchor is grabbed, because this gesture spreads the handles instead
    // of moving the joint.
    if (flags.ContourEditorBreakHandle() && it != m_anchors.end() && it->second.m_selected) {
        ClearSelection();
        m_selectedAnchors.insert(a);
        m_pickedHandle = std::make_unique<Handle>(a, a);
        m_spreadHandles = true;
        m_cursorMode = kSpreading;
        return;
    }
    if (!shift) {
        // Pressing an anchor that was already selected keeps the whole group; pressing another one
        // starts a new selection with it.
        if (!m_selectedAnchors.count(a))
            ClearSelection();
        m_selectedAnchors.insert(a);
    }
    // With Shift the anchor stays out of the set until the release toggles it.
    m_grabbedAnchor = std::make_unique<GR_Point2d>(a);
}

// Reduces m_selectedAnchors to the anchor that owns the handle. The handle is recorded first, so
// it is kept even when its anchor is not in the map.
void DT_ContourEditingTool::pressOnHandle(const Handle& handle)
{
    m_pickedHandle = std::make_unique<Handle>(handle);
    if (!m_anchors.count(handle.first))
        return;
    SelectAllComponentsContainingThisPoint(handle.first);
    m_selectedAnchors.clear();
    m_selectedAnchors.insert(handle.first);
    markAnchor(handle.first, true);
}

// ---------------------------------------------------------------- drawing

void DT_ContourEditingTool::Draw(CGraphicOps& ops)
{
    refreshWorkingSet();
    // While components are being moved, only the model matrix is shifted for this drawing, and it
    // is restored afterwards. The condition stays false until the pointer has left the press
    // point.
    if (m_moveComponents && m_currentPoint != m_pressPoint) {
        const VS_Matrix saved = ops.GetModelMatrix();
        const GR_Vector2d t = computeTranslation();
        ops.SetModelMatrix(VS_Matrix::CreateTranslate(VS_Vector(float(t.x), float(t.y), 0.0f)) * saved);
        DrawToolControls(ops);
        ops.SetModelMatrix(saved);
    } else {
        DrawToolControls(ops);
    }
    // The bent segment is drawn outside the shifted matrix, from the segment alone.
    if (m_bending && m_bendStroke && m_hasBentSegment && m_bentSegment.GetDegree() != 0) {
        GR_BezierPath2d path;
        path.Append(m_bentSegment);
        DrawPath(ops, path);
    }
}

// Collects the joints whose segments need a preview: the selected anchors and, for a handle, its
// anchor with the far joints of the ends in its record, since those segments change shape with it.
void DT_ContourEditingTool::AddAnchorsBoundToControlHandleToSelection(AnchorSet& anchors, Handle* handle) const
{
    for (const GR_Point2d& a : m_selectedAnchors)
        anchors.insert(a);
    if (!handle)
        return;
    const auto it = m_anchors.find(handle->first);
    if (it == m_anchors.end())
        return;
    anchors.insert(handle->first);
    for (const auto& [end, entry] : it->second.m_ends)
        anchors.insert(end.GetOtherExtremity().GetJointPosition());
}

void DT_ContourEditingTool::DrawToolControls(CGraphicOps& ops)
{
    const bool picking = IsPickingPass(ops);
    // The picking pass draws every component of the drawing, so that unselected ones can be hit
    // too.
    if (picking)
        if (GR_VectorDrawingObj* drawing = currentDrawing())
            for (const GR_LayerNode* node = drawing->LayerBegin(); node; node = node->GetNextLayerNode()) {
                GR_Layer* layer = node->GetLayer();
                if (!layer)
                    continue;
                for (auto it = layer->GetComponentBegin(); it != layer->GetComponentEnd(); ++it) {
                    SelectedComponentCanvasObj component(layer, *it);
                    component.Draw(ops);
                }
            }
    // Each record is copied because the elements of a set are const and Draw is not a const
    // method.
    for (SelectedComponentCanvasObj component : m_components)
        component.Draw(ops);
    if (!picking && (m_pickedHandle || m_grabbedAnchor)) {
        AnchorSet anchors;
        // The transformation has to be applied before the segments are built, since
        // BuildChangedBezier works from the records in m_anchors.
        AddAnchorsBoundToControlHandleToSelection(anchors, m_pickedHandle.get());
        if (m_grabbedAnchor)
            applyTransformationToSelectedAnchors();
        AnchorPointsCanvasObj::RebuiltSegments segments;
        AnchorPointsCanvasObj::BuildChangedBezier(m_anchors, anchors, segments, m_spreadHandles);
        for (const auto& [end, segment] : segments) {
            GR_BezierPath2d path;
            path.Append(segment.second);
            DrawPath(ops, path);
        }
    }
    for (auto& [position, anchor] : m_anchors)
        anchor.Draw(ops);
    if (!picking && PL_Keyboard::Flags(true).IsShiftPressed())
        VU_RendUtils::DrawFixedSizeFilledSquare(ops, At(m_pivot), 0.0, kGreen, kGreen, kPivotSquare);
}

// ---------------------------------------------------------------- selection record

void DT_ContourEditingTool::StoreSelection(std::set<SelectionItem>& items) const
{
    // Reads only values kept in the records and never the topology, which is why refreshWorkingSet
    // can call it on a stale set.
    items.clear();
    for (const auto& [position, anchor] : m_anchors) {
        SelectionItem item;
        item.point = anchor.m_position;
        // RestoreSelection uses this rounded position both to search for strokes and as a key into
        // m_anchors.
        item.point.Round(GR_ROUND_STEP);
        item.selected = anchor.m_selected;
        items.insert(item);
    }
}

// Works in two passes. The first brings the components back by position with nothing selected; the
// second sets the stored flags once every component is loaded.
void DT_ContourEditingTool::RestoreSelection(const std::set<SelectionItem>& items)
{
    dropIfStale();
    FlushSelection(true, true, true, true);
    if (!currentDrawing())
        return;
    for (const SelectionItem& item : items) {
        // A point the edit took away (a deleted anchor) keeps what earlier points brought back.
        selectByPoint(item.point, true);
        // selectByPoint also selects the anchor it lands on, so that is undone here until the
        // stored flag is applied.
        markAnchor(item.point, false);
    }
    m_selectedAnchors.clear();
    for (const SelectionItem& item : items) {
        // Items that were not selected, or whose joint no longer exists, are left out.
        if (!item.selected || !m_anchors.count(item.point))
            continue;
        markAnchor(item.point, true);
        m_selectedAnchors.insert(item.point);
    }
}

// Writes a 32-bit count, then x, y and the selected flag for each anchor; the reading overload
// relies on this order. An empty selection still writes its zero count but returns false.
bool DT_ContourEditingTool::StoreSelection(CPersistentStore& store)
{
    store << uint32_t(m_anchors.size());
    for (const auto& [position, anchor] : m_anchors) {
        GR_Point2d p = anchor.m_position;
        p.Round(GR_ROUND_STEP);
        store << p.x << p.y << anchor.m_selected;
    }
    return !m_anchors.empty();
}

bool DT_ContourEditingTool::RestoreSelection(CPersistentStore& store)
{
    dropIfStale();
    FlushSelection(true, true, true, true);
    // Two doubles and a bool per item.
    const uint32_t count = store.ReadCount(17);
    std::set<SelectionItem> items;
    for (uint32_t i = 0; i < count; ++i) {
        SelectionItem item;
        store >> item.point.x >> item.point.y >> item.selected;
        items.insert(item);
    }
    // Checked only after the items are read, so the store has moved past the whole record even
    // when there is no drawing to restore into.
    if (!currentDrawing())
        return false;
    RestoreSelection(items);
    // Tells whether the record held items, not whether their anchors were found again.
    return count > 0;
}

// ---------------------------------------------------------------- tool table

void DT_AddContourEditingToolRow()
{
    DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kContourEditor, [](DT_ToolContext& context) -> CDrawTool* {
        return new DT_ContourEditingTool(&context);
    });
}

namespace {

// The variable exists for its initializer, which adds the row when static objects are set up; the
// value is not read here.
const bool g_registered = [] {
    DT_AddContourEditingToolRow();
    return true;
}();

} // namespace
