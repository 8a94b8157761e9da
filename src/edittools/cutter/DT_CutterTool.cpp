/*
 * Cuts a drawn shape out of a vector drawing and lets the user move, transform or delete the
 * piece. The release of a lasso or rectangle calls cutNow, which copies the current drawing into
 * m_working, cuts the copy and keeps the places of the piece's layers in m_positions. Later edits
 * change the copy first; replaceCurrentContent then brings the drawing level with it inside an
 * undo step, by mirroring the recorded changes or by replacing the whole content.
 * m_perspectiveState links press, move and release, and workingIsCurrent tells whether the copy
 * still belongs to the current drawing.
 */
#include "edittools/cutter/DT_CutterTool.h"

#include "canvas/VS_CanvasObj.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/commands/UT_UndoStep.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CDopeSheetObj.h"
#include "drawtools/pick/DT_Picking.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_LayerRenderer.h"
#include "render/GR_RendererAdaptor.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/text/GR_TextLayer.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/tools/DT_ToolManager.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"
#include "views/undo/DT_VectorDrawingCommand.h"
#include "views/util/DT_Util.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

using M = DT_SelectableObjectManipulator;
using C = RM_CursorManagerInterface;

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_CutterTool", text)); }

// Twice the signed area of the path's polygon (positive: counterclockwise).
double SignedArea(const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPoints();
    double area = 0.0;
    // Writing i + 1 < n keeps an empty path out of the loop, where n - 1 would wrap. For the
    // square (0,0), (10,0), (10,10), (0,10) the edges add 0, 100, 100 and a closing 0, so 200.
    // Control points count as corners too; CutLayersWithStroke needs the sign alone.
    for (unsigned i = 0; i + 1 < n; ++i) {
        const GR_Point2d a = path.GetPoint(i);
        const GR_Point2d b = path.GetPoint(i + 1);
        area += a.x * b.y - b.x * a.y;
    }
    if (n > 1) {
        const GR_Point2d a = path.GetPoint(n - 1);
        const GR_Point2d b = path.GetPoint(0);
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// The layers of a drawing, bottom to top.
std::vector<GR_Layer*> LayersOf(GR_VectorDrawingObj& drawing)
{
    // The list is a snapshot, so callers can create layers while going through it and do not visit
    // the new ones.
    std::vector<GR_Layer*> out;
    for (GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        if (n->GetLayer())
            out.push_back(n->GetLayer());
    return out;
}

// The layers of a drawing whose tree holds only layer nodes under its root
// (and no text), bottom to top; false for any other tree.
bool FlatLayers(const GR_VectorDrawingObj& drawing, std::vector<GR_Layer*>& out)
{
    out.clear();
    if (drawing.GetTextRootnode())
        return false;
    const UT_Node* root = drawing.GetConstRootnode();
    // A drawing without a root counts as flat with no layers. When the answer is false the list
    // may be partly filled, and the callers then ignore it.
    if (!root)
        return true;
    for (const UT_Node* c = root->GetFirstChild(); c; c = c->GetNext()) {
        const auto* node = dynamic_cast<const GR_LayerNode*>(c);
        if (!node || !node->GetLayer() || c->GetFirstChild())
            return false;
        out.push_back(node->GetLayer());
    }
    return true;
}

// One switch for all cutter tools. While it is off, followWorking and mirrorCurrentContent both
// refuse, and an apply replaces the drawing's whole content.
bool g_mirroredApply = true;

bool Holds(GR_VectorDrawingObj& drawing, const GR_Layer* layer)
{
    // Compares addresses and never reads through the given pointer, so it can be asked about a
    // layer that may already be deleted.
    for (GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        if (n->GetLayer() == layer)
            return true;
    return false;
}

// A listener attached to an access for as long as the scope lasts.
class Listening {
public:
    Listening(GR_DrawingAccess& access, GR_DrawingAccess::GR_Listener& listener)
        : m_access(access), m_listener(listener)
    {
        m_access.AddListener(&m_listener);
    }
    ~Listening() { m_access.RemoveListener(&m_listener); }
    // A copy would remove the same listener a second time. Both references have to outlive the
    // scope, so the listener is declared before its Listening.
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    GR_DrawingAccess& m_access;
    GR_DrawingAccess::GR_Listener& m_listener;
};

GR_LayerRenderer& Renderer()
{
    static GR_LayerRenderer renderer;
    return renderer;
}

void DrawLayer(CGraphicOps& ops, const GR_Layer* layer)
{
    // A rendering context with an adaptor draws through it; otherwise the shared renderer does the
    // work.
    CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    if (part && part->m_adaptor)
        part->m_adaptor->DrawVector(ops, layer);
    else
        Renderer().Draw(ops, layer);
}

} // namespace

const VS_RGBA DT_CutterTool::kOutlineColour(64, 128, 255, 255);

// The comparison is exact, and the identity passes as well. ModifySelectionPermenantly uses it to
// decide whether the cached piece box can simply be shifted.
bool IsTranslationMatrixOnly(const GR_Matrix2x3& m) { return m.a == 1.0 && m.b == 0.0 && m.c == 0.0 && m.d == 1.0; }

DT_CutterTool::DT_CutterTool(DT_ToolContext& context) : DT_BaseSelectionTool(context), m_pressPoint(0, 0) {}

DT_CutterTool::~DT_CutterTool()
{
    // Dispatch in a destructor stops at this class anyway; the qualified name says so. ResetTool
    // does not release the strokes in m_untransformed, so that follows separately.
    DT_CutterTool::ResetTool();
    DT_SelectionManipulator::ClearContainer(m_untransformed);
}

DT_VectorToolContext* DT_CutterTool::vectorContext() const { return dynamic_cast<DT_VectorToolContext*>(m_context); }

GR_VectorDrawingObj* DT_CutterTool::currentVectorDrawing() const
{
    return m_context ? dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj()) : nullptr;
}

void DT_CutterTool::invalidate() const
{
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
}

void DT_CutterTool::clearUntransformed() { DT_SelectionManipulator::ClearContainer(m_untransformed); }

void DT_CutterTool::layLattice()
{
    m_lattice.Reset();
    m_lattice.FlushSelection();
    // With nothing selected the lattice stays reset. Otherwise the stored untransformed strokes go
    // first, because they belong to the lattice that is being replaced.
    if (m_selection.IsEmpty())
        return;
    clearUntransformed();
    if (CGraphicOps* ops = GetCurrentGrOps())
        m_lattice.Initialize(*ops, m_selection);
}

bool DT_CutterTool::IsSupportingFeature(Feature feature) const
{
    // True when the feature has no bit outside the mask: 0x05 & 0x4d is 0x05 and passes, 0x02 &
    // 0x4d is 0 and fails.
    return (unsigned(feature) & 0x4du) == unsigned(feature);
}

// ---------------------------------------------------------------- cutting

GR_Layer* DT_CutterTool::CutLayersWithStroke(GR_DrawingAccess& access, const GR_StrokeData& data)
{
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return nullptr;
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* cutting = access.CreateLayerAbove(GR_Layer::General, nullptr);
    if (!cutting) {
        // The batch is already open here and has to be closed before giving up.
        access.EndOperations(true);
        return nullptr;
    }
    // The marker goes on the stroke's left side: that side must be the
    // inside of the shape, so a clockwise shape is cut reversed.
    GR_StrokeData oriented(data);
    if (SignedArea(oriented.GetPath()) < 0.0)
        oriented.GetPath().Reverse();
    GR_VectorStroke* stroke = access.Insert(oriented, cutting);
    // Closing the batch may replace or erase the cutting layer, so the result is taken from this
    // listener and not from the pointer returned at its creation.
    GR_DrawingAccess::GR_LayerListener listener(*cutting);
    Listening listening(access, listener);
    GR_Box2d box = oriented.GetPath().GetBox();
    box.Enlarge(1.0);
    // Copies of the cutting line, still of the cutting type, split the
    // strokes of every layer it meets and become the cut line there.
    for (GR_Layer* layer : LayersOf(*drawing)) {
        if (layer == cutting || !layer->GetBox().IsIntersecting(box))
            continue;
        access.Copy(stroke, layer);
    }
    // The marker colour and the invisible line are set after the copies were made, so they stay on
    // the cutting layer's own stroke and do not reach the layers being cut.
    UT_SharedPtr<GR_Color> marker = GR_Color::CreateWith(CM_ColorId_t(-1));
    access.SetColor(stroke, marker, GR_VectorStroke::Left);
    access.SetLineStyle(stroke, GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
    access.EndOperations(true);
    // Null tells the caller that no shape survived. The listener's layer is checked against the
    // drawing before anyone reads from it.
    if (listener.GetEvent().GetType() == GR_DrawingAccess::Event::Erase || !Holds(*drawing, listener.GetLayer()))
        return nullptr;
    return listener.GetLayer();
}

void DT_CutterTool::SplitDrawingIn2WithCuttingLayer(GR_DrawingAccess& access, const GR_Layer& cuttingLayer)
{
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return;
    const GR_Box2d cutBox = cuttingLayer.GetBox();
    // A stroke clear of the shape's box is neither its cut line nor inside
    // it; the margin keeps a middle point rounded past its stroke's box.
    GR_Box2d nearBox = cutBox;
    nearBox.Enlarge(1.0);
    std::vector<GR_Layer*> inner;
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    // Each layer the shape meets gets a new layer directly above it, which receives the part
    // inside. The layers come from a snapshot, so the new ones are not split again.
    for (GR_Layer* layer : LayersOf(*drawing)) {
        if (layer == &cuttingLayer)
            continue;
        // One walk of a dense layer: the strokes near the shape, and the
        // union of all boxes (the layer's box, which an edit may have left
        // to be walked for again).
        std::vector<GR_VectorStroke*> strokes;
        GR_Box2d layerBox;
        for (GR_VectorStroke* S : layer->GetStrokes()) {
            const GR_Box2d box = S->GetBox();
            layerBox.Add(box);
            if (box.IsIntersecting(nearBox))
                strokes.push_back(S);
        }
        if (!layerBox.IsIntersecting(cutBox))
            continue;
        GR_Layer* above = access.CreateLayerAbove(layer->GetType(), layer->GetLayerNode());
        if (!above)
            continue;
        inner.push_back(above);
        for (GR_VectorStroke* S : strokes) {
            // A stroke with a counterpart in the cutting layer lies on the cut and is needed by
            // both parts, so it is copied rather than moved. With the marker on the left, the
            // original loses its left fill and keeps the right one, while the copy keeps the left
            // and loses the right.
            if (GR_VectorStroke* line = cuttingLayer.FindStroke(S)) {
                // The cut line: each side's fill stays with the part of the
                // drawing on that side.
                GR_VectorStroke* copy = access.Copy(S, above);
                UT_SharedPtr<GR_Color> none;
                access.SetColor(line->GetColor(0) ? S : copy, none, GR_VectorStroke::Left);
                access.SetColor(line->GetColor(1) ? S : copy, none, GR_VectorStroke::Right);
                continue;
            }
            // One point decides for the whole stroke, because the copied cutting line has already
            // split the strokes where it crosses them. The contour must also carry an inside
            // colour, the marker; an uncoloured region of the cutting layer does not count as
            // inside.
            const GR_Point2d middle = S->GetPath().Evaluate(0.5);
            const GR_Contour* contour = cuttingLayer.FindContainingContour(middle);
            if (contour && contour->GetInsideColor())
                access.MoveApart(S, above);
        }
    }
    access.EndOperations(true);
    // A layer the shape took nothing from is no part of the piece.
    for (auto it = inner.rbegin(); it != inner.rend(); ++it)
        if (Holds(*drawing, *it) && (*it)->GetStrokeCount() == 0 && (*it)->GetLayerNode())
            access.EraseNodeAt(UT_NodePosition((*it)->GetLayerNode()));
}

void DT_CutterTool::CutDrawingWithRecordedPath(GR_DrawingAccess& access)
{
    m_cuttingPieces.clear();
    if (m_cuttingPath.GetNumPoints() < 2)
        return;
    GR_StrokeData data;
    data.GetPath() = m_cuttingPath;
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::CuttingLine, CM_ColorId_t(0), 1.0f, true));
    GR_Layer* cutting = CutLayersWithStroke(access, data);
    if (!cutting)
        return;
    SplitDrawingIn2WithCuttingLayer(access, *cutting);
    // The outline pieces are read from the layer after the cut and before its node is erased. The
    // layer was just a template and must not remain in the copy, where it would be pasted into the
    // drawing later.
    for (const GR_VectorStroke* s : cutting->GetStrokes())
        m_cuttingPieces.push_back(s->GetPath());
    if (GR_LayerNode* node = cutting->GetLayerNode())
        access.EraseNodeAt(UT_NodePosition(node));
}

void DT_CutterTool::CutCurrentDrawing(std::unique_ptr<GR_VectorDrawingObj>& working,
                                      std::set<UT_NodePosition>& positions)
{
    working.reset();
    // Both results are emptied first, so a caller finds no piece of an earlier cut when this one
    // returns early.
    positions.clear();
    GR_VectorDrawingObj* current = currentVectorDrawing();
    if (!current)
        return;
    // A direct copy keeps the drawing's topology, so the cut rebuilds only
    // what it crosses; what only a load reproduces goes through the record.
    stopFollowing();
    working = current->CloneContent();
    // A direct copy shares the drawing's colour objects and equals it layer
    // for layer: what the cut and the moves change in it can be redone on
    // the drawing at the apply. A copy through the record is not followed.
    if (working)
        followWorking(*working, *current);
    if (!working) {
        const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
        CDopeSheetObj* scene = it.GetDopeSheet();
        // The fallback copy arrives as a raw pointer; working takes it over and deletes it later.
        // If that fails too, working stays null and cutNow clears m_source.
        GR_VectorDrawingObj* loaded = nullptr;
        DB_CopyObject(current, loaded, scene ? scene->GetPalList() : nullptr,
                      scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1));
        if (!loaded)
            return;
        working.reset(loaded);
    }
    GR_VectorDrawingObj* copy = working.get();
    GR_DrawingAccess access(GetCurrentGrOps());
    access.SetCurrentDrawing(copy);
    // The cut searches only strokes near its path: the copy's index holds
    // just those, not the whole drawing's.
    access.LoadMatrixNear(m_cuttingPath.GetBox());
    GR_DrawingAccess::GR_ChangeListener changes;
    {
        // The scope detaches the listener as soon as the cut is done. Of the layers it heard of,
        // those with strokes become the piece; empty ones would leave the user with nothing to
        // grab.
        Listening listening(access, changes);
        CutDrawingWithRecordedPath(access);
    }
    std::set<UT_NodePosition> created;
    changes.GetAllNewLayerPosition(created);
    for (const UT_NodePosition& p : created) {
        const GR_Layer* layer = copy->GetLayerAt(p);
        if (layer && layer->GetStrokeCount() > 0)
            positions.insert(p);
    }
}

// Compares which drawing it is, not its content. A change inside the same drawing is noticed by
// mirrorCurrentContent through the modification counter.
bool DT_CutterTool::workingIsCurrent() const { return m_working && m_source && m_source == currentVectorDrawing(); }

void DT_CutterTool::cutNow()
{
    CutCurrentDrawing(m_working, m_positions);
    m_source = m_working ? currentVectorDrawing() : nullptr;
    // An empty m_pieceBox means not measured yet; GetSelectionBoundingBox fills it at the next
    // request.
    m_pieceBox.SetEmpty();
    UpdateSelection();
}

bool DT_CutterTool::isPiece(const UT_NodePosition& position) const
{
    // Position 0, 2, 1 belongs to the piece if 0, or 0, 2, or the full position is in m_positions.
    // An entry that names a group therefore covers the layers below it.
    UT_NodePosition prefix;
    for (unsigned index : position.Indexes()) {
        prefix.Append(index);
        if (m_positions.count(prefix))
            return true;
    }
    return false;
}

std::vector<GR_Layer*> DT_CutterTool::pieceLayers() const
{
    std::vector<GR_Layer*> out;
    if (!m_working || m_positions.empty())
        return out;
    for (GR_LayerNode* n = m_working->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        if (n->GetLayer() && isPiece(UT_NodePosition(n)))
            out.push_back(n->GetLayer());
    return out;
}

void DT_CutterTool::UpdateSelection()
{
    m_selection.Clear();
    // A pasted piece may name a top-level group: its layers are the piece.
    for (GR_Layer* layer : pieceLayers())
        m_selection.AddToSelection(*layer);
}

void DT_CutterTool::TransformCuttingPaths(const GR_Matrix2x3& m)
{
    m_cuttingPath *= m;
    for (GR_BezierPath2d& piece : m_cuttingPieces)
        piece *= m;
}

GR_Box2d DT_CutterTool::GetSelectionBoundingBox() const
{
    // The box is cached although the method is const. Code that changes the piece has to empty it
    // or shift it along, otherwise handles and hit tests keep using the old extent.
    if (m_pieceBox.IsEmpty() && !m_selection.IsEmpty() && m_working) {
        GR_Box2d box;
        for (const GR_Layer* layer : pieceLayers())
            box.Add(layer->GetBox());
        m_pieceBox = box;
    }
    return m_pieceBox;
}

// ---------------------------------------------------------------- drawing

bool DT_CutterTool::DrawCurrentDrawing(CGraphicOps& ops)
{
    if (!workingIsCurrent() || m_positions.empty())
        return false;
    const bool picking = ops.m_pickMode != CGraphicOps::NoPicking;
    const VS_Matrix model = ops.GetModelMatrix();
    // The transformed matrix is worked out once and the old one put back, so the loop can switch
    // between them: the rest of the drawing uses model, the piece pieceModel.
    ops.TransformModel(GetCurrentTransformMatrix());
    const VS_Matrix pieceModel = ops.GetModelMatrix();
    ops.SetModelMatrix(model);
    const unsigned mode = m_manipulator.GetMode();
    // A scaling previews through the outlines; the piece stays put meanwhile.
    const bool scaling = mode == M::kScaleHorizontal || mode == M::kScaleVertical || mode == M::kScaleBoth;
    GR_GraphicOpsWashColorTransform wash(kPieceWash);
    for (GR_LayerNode* n = m_working->GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        GR_Layer* layer = n->GetLayer();
        if (!layer)
            continue;
        // A picking pass draws the piece alone, so a hit means the piece and not the drawing
        // around it.
        if (!isPiece(UT_NodePosition(n))) {
            if (!picking)
                DrawLayer(ops, layer);
            continue;
        }
        if (!scaling)
            ops.SetModelMatrix(pieceModel);
        if (picking) {
            DrawLayer(ops, layer);
        } else {
            // The setter lives for this block, which confines the wash to the piece layer. Picking
            // skips the wash.
            GR_ColorTransformAutoSetter washed(ops);
            washed.Set(&wash);
            DrawLayer(ops, layer);
        }
        if (!picking) {
            ops.SetModelMatrix(pieceModel);
            for (auto c = layer->GetContourBegin(); c != layer->GetContourEnd(); ++c)
                Renderer().DrawContourOutline(ops, *c, kOutlineColour);
        }
        // Put back for the next layer, which may not belong to the piece.
        ops.SetModelMatrix(model);
    }
    if (!picking) {
        CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
        for (GR_TextNode* n = m_working->GetBottomTextNode(); n; n = n->GetNextTextNode())
            if (part && part->m_adaptor && n->GetTextLayer())
                part->m_adaptor->DrawText(ops, n->GetTextLayer());
    }
    return true;
}

// The picking adapter takes a member function without a result, so the answer of
// DrawCurrentDrawing is dropped here.
void DT_CutterTool::drawForPicking(CGraphicOps& ops) { DrawCurrentDrawing(ops); }

void DT_CutterTool::Draw(CGraphicOps& ops)
{
    // The piece itself previews every drag; no separate overlay is owed.
    m_overlayPending = false;
    if (m_positions.empty() || !workingIsCurrent())
        return;
    if (PerspectiveMode())
        DrawPerspectiveTransform(ops);
    else
        m_manipulator.Draw(ops, GetSelectionBoundingBox(), false);
}

void DT_CutterTool::DrawPerspectiveTransform(CGraphicOps& ops)
{
    const VS_Matrix projection = ops.GetProjectionMatrix();
    // The lattice was laid through the projection of an earlier draw. When that changes, it is
    // laid again and the stored strokes are dropped with it.
    if (!(projection == m_lastProjection)) {
        clearUntransformed();
        if (m_selection.IsEmpty())
            m_lattice.Reset();
        else
            m_lattice.Initialize(ops, m_selection);
        m_lastProjection = projection;
    }
    DT_DrawingSelection::ContainerMap shown;
    if (!m_untransformed.empty())
        m_lattice.GetTransformedStrokes(m_untransformed, shown);
    else
        m_lattice.GetTransformedStrokes(m_selection, shown);
    m_lattice.DrawStrokes(ops, shown);
    // The transformed strokes were made for this one draw and are freed right after it.
    DT_SelectionManipulator::ClearContainer(shown);
    m_lattice.Draw(ops);
}

int DT_CutterTool::GetCursor(const UT_Point& point)
{
    const int base = DT_BaseSelectionTool::GetCursor(point);
    if (base != C::kNoCursor && base != C::kSelect) {
        m_cursor = base == C::kDragCopy ? C::kDrag : Cursor(base);
        return m_cursor;
    }
    bool lasso = false;
    // While a shape is being drawn its recorder decides, so pressing or releasing the lasso key
    // halfway does not change the cursor. The key counts again once no recorder is alive.
    if (m_recorder)
        lasso = dynamic_cast<DT_LassoRecorder*>(m_recorder.get()) != nullptr;
    else
        lasso = LiveKeys().IsLassoKeyPressed();
    m_cursor = lasso ? C::kSelectLasso : C::kPerspective;
    return m_cursor;
}

// ---------------------------------------------------------------- pointer

bool DT_CutterTool::pressHitsPiece(const UT_Point& point)
{
    // Draws the piece into a picking pass and asks what lies at the point, so holes and the space
    // between strokes can miss. The fallback below is coarser: any point in the bounding box
    // counts.
    DT_Picking picking(CGraphicOps::PickToolPass);
    if (m_context && picking.Begin(*m_context)) {
        CCanvasObjFunctionAdapter<DT_CutterTool> piece(this, &DT_CutterTool::drawForPicking);
        picking.Draw(piece);
        picking.End();
        const bool hit = picking.PickAt(point) != nullptr;
        picking.Terminate(*m_context);
        return hit;
    }
    // Without a picking canvas: inside the piece's box.
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return false;
    GR_Point2d p;
    ops->DeviceToModel(point, p);
    const GR_Box2d box = GetSelectionBoundingBox();
    return !box.IsEmpty() && box.IsContaining(p);
}

void DT_CutterTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    // A piece of a drawing that is no longer the current one is gone.
    if (m_working && !workingIsCurrent())
        ResetTool();
    m_recorder.reset();
    SetAnchorPoint(point);
    m_pressPoint = point;
    const bool perspective = PerspectiveMode();
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();
    bool handle = false;
    const GR_Box2d box = GetSelectionBoundingBox();
    if (ops && !box.IsEmpty())
        handle = m_manipulator.GeometricPicking(point, *ops, box);
    // Rotation and pivot handles do not act in perspective mode. Such a hit is treated as a miss,
    // so that the press can reach the lattice or start a new shape.
    if (handle && perspective &&
        (m_manipulator.GetMode() == M::kRotate || m_manipulator.GetMode() == M::kMovePivot)) {
        m_manipulator.SetMode(M::kIdle);
        handle = false;
    }
    m_lattice.FlushSelection();
    int anchor = 0;
    if (ops)
        anchor = m_lattice.IsOverAManipulator(*ops, point);
    m_lattice.Select(anchor);
    // In perspective mode the lattice's anchors are the handles.
    if (perspective && anchor > 0 && !m_positions.empty())
        handle = true;

    // Without a kept piece (kApplied or kCut), anything but a handle starts a new shape. With one,
    // a press on the piece itself keeps it as well, and pressHitsPiece runs in that case alone.
    const int32_t state = m_perspectiveState;
    bool newShape = false;
    if (state != kApplied && state != kCut)
        newShape = !handle;
    else if (!handle)
        newShape = !pressHitsPiece(point);

    // The old working copy stays until the release, where cutNow or the click branch replaces or
    // drops it.
    if (newShape) {
        m_manipulator.ResetManipulator();
        m_manipulator.SetMode(M::kRubberBand);
        if (LiveKeys().IsLassoKeyPressed())
            m_recorder = std::make_unique<DT_LassoRecorder>();
        else
            m_recorder = std::make_unique<DT_RectRecorder>();
        m_recorder->OnLButtonDown(point);
        m_perspectiveState = kNoPiece;
    } else {
        if (ops && !perspective)
            m_manipulator.OnButtonDown(point, *canvas, *ops, m_selection.IsEmpty());
        if (m_context->IsLocked())
            m_manipulator.SetMode(M::kIdle);
        canvas->Invalidate();
        // Tells a press from a drag: the first move turns kPressedCut into kDragged, and a release
        // without a move goes back to kCut, leaving the drawing untouched.
        if (m_perspectiveState == kCut)
            m_perspectiveState = kPressedCut;
    }
    clearUntransformed();
    m_manipulator.FlushPicking();
    canvas->BeginOverlay();
}

void DT_CutterTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                                unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& p = points[count - 1];
    if (m_recorder) {
        if (!TestDelta(p))
            return;
        m_recorder->OnMouseMove(points, count);
        DT_DrawingToolManager* manager = m_context->GetManager();
        CCanvasViewInterface* view = manager ? manager->GetDrawingView() : nullptr;
        CGraphicOps* ops = GetCurrentGrOps();
        if (view && ops)
            if (DT_OverlayWindow* overlay = view->CreateTemporaryOverlayWindow())
                m_recorder->Draw(*ops, *overlay);
        return;
    }
    if (PerspectiveMode()) {
        // The anchor point is put back to the press before the base class handles the move, so
        // that a perspective drag is measured from its start and not from the previous move.
        SetAnchorPoint(m_pressPoint);
        DT_BaseSelectionTool::OnMouseMove(flags, points, pressures, count);
        if (m_perspectiveState == kPressedCut)
            m_perspectiveState = kDragged;
        return;
    }
    DT_BaseSelectionTool::OnMouseMove(flags, points, pressures, count);
    invalidate();
    // A piece that was applied before stays kApplied during a drag; the release treats both states
    // as something to apply.
    if (m_perspectiveState == kPressedCut)
        m_perspectiveState = kDragged;
}

void DT_CutterTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr;
    if (!canvas)
        return;
    canvas->EndOverlay();
    DT_DrawingToolManager* manager = m_context->GetManager();
    const unsigned mode = m_manipulator.GetMode();
    if (mode == M::kRubberBand && m_recorder) {
        m_recorder->OnLButtonUp(point);
        GR_BezierPath2d path;
        if (CGraphicOps* ops = GetCurrentGrOps())
            m_recorder->GetPath(*ops, path);
        m_recorder.reset();
        m_cuttingPath = path;
        // A new shape forgets the old piece; a click (no area) cuts nothing.
        if (path.GetNumPoints() > 2 && !path.GetBox().IsEmpty() && path.GetBox().GetArea() > 0.0) {
            // If the cut finds nothing, m_positions stays empty and the ResetTool further down
            // clears the rest.
            cutNow();
            if (!m_positions.empty())
                m_perspectiveState = kCut;
        } else {
            stopFollowing();
            m_working.reset();
            m_positions.clear();
        }
    } else if (PerspectiveMode() && (m_perspectiveState == kDragged || m_perspectiveState == kApplied)) {
        if (manager && !manager->GetSelection().IsEmpty())
            manager->FlushSelection();
        // ModifyLatticeSelectionPermenantly clears the selection it is given while UpdateSelection
        // refills m_selection, so it gets a copy to work on.
        DT_DrawingSelection copy(m_selection);
        ModifyLatticeSelectionPermenantly(copy);
        m_perspectiveState = kApplied;
        m_manipulator.ResetManipulator();
    } else if (m_perspectiveState == kDragged || m_perspectiveState == kApplied) {
        if (manager && !manager->GetSelection().IsEmpty())
            manager->FlushSelection();
        ModifySelectionPermenantly(GetCurrentTransformMatrix(), true);
        m_perspectiveState = kApplied;
        m_manipulator.OnButtonUp(GetSelectionBoundingBox());
    } else if (mode == M::kMovePivot) {
        // A pivot clicked on a piece never applied keeps the piece as cut:
        // state 3 promises a working copy equal to the drawing.
        m_perspectiveState = m_perspectiveState == kPressedCut ? kCut : kApplied;
    } else if (m_perspectiveState == kPressedCut) {
        m_perspectiveState = kCut;
    }

    if (m_positions.empty())
        ResetTool();
    // The lattice is laid over m_selection, so the selection has to be refreshed from the working
    // copy first.
    UpdateSelection();
    layLattice();
    m_manipulator.SetMode(M::kIdle);
    invalidate();
}

// ---------------------------------------------------------------- applying

void DT_CutterTool::SetMirroredApply(bool on) { g_mirroredApply = on; }

bool DT_CutterTool::MirroredApply() { return g_mirroredApply; }

void DT_CutterTool::stopFollowing()
{
    // With m_mirrorWorking null, mirrorCurrentContent refuses and the next apply replaces the
    // whole content.
    m_mirrors.clear();
    m_mirrorOf = nullptr;
    m_mirrorWorking = nullptr;
    m_mirrorStamp = 0;
}

void DT_CutterTool::followWorking(GR_VectorDrawingObj& working, const GR_VectorDrawingObj& current)
{
    stopFollowing();
    if (!g_mirroredApply)
        return;
    // Layers are paired by their place, which makes sense just for two flat trees with the same
    // number of layers. In other cases nothing is followed.
    std::vector<GR_Layer*> mine, theirs;
    if (!FlatLayers(working, mine) || !FlatLayers(current, theirs) || mine.size() != theirs.size())
        return;
    // A layer that already reports to a journal cannot be given a tracker here, so following is
    // abandoned for the whole drawing and not for that layer alone.
    for (GR_Layer* layer : mine)
        if (layer->GetJournal())
            return;
    m_mirrors.reserve(mine.size());
    // The trackers are attached while copy and drawing are still equal, so what they collect is
    // the difference between the two. The counter value stored below exposes a change made to the
    // drawing by anyone else.
    for (std::size_t i = 0; i < mine.size(); ++i)
        m_mirrors.push_back(Mirror{std::make_unique<GR_LayerTracker>(*mine[i]), theirs[i]});
    m_mirrorOf = &current;
    m_mirrorWorking = &working;
    m_mirrorStamp = current.GetModifCounter().GetValue();
}

bool DT_CutterTool::mirrorCurrentContent(GR_DrawingAccess& access, GR_VectorDrawingObj& drawing)
{
    // All the reasons to refuse are tested before the drawing is touched, so after false the
    // caller can still replace the content from an unchanged drawing.
    if (!g_mirroredApply || !m_working || m_mirrorWorking != m_working.get() || m_mirrorOf != &drawing ||
        drawing.GetModifCounter().GetValue() != m_mirrorStamp || access.IsInBatch())
        return false;
    std::vector<GR_Layer*> mine, theirs;
    if (!FlatLayers(*m_working, mine) || !FlatLayers(drawing, theirs) || theirs.size() != m_mirrors.size())
        return false;
    // Which mirror each of the copy's layers is followed by (none: a layer
    // new in the copy), and which of the drawing's layers each stands for.
    constexpr std::size_t kNew = std::size_t(-1);
    std::unordered_map<const GR_LayerJournal*, std::size_t> byTracker;
    std::unordered_map<const GR_Layer*, std::size_t> byTarget;
    for (std::size_t m = 0; m < m_mirrors.size(); ++m) {
        byTracker.emplace(m_mirrors[m].tracker.get(), m);
        byTarget.emplace(m_mirrors[m].target, m);
    }
    std::vector<std::size_t> kept;
    std::vector<std::size_t> mirrorOf(mine.size(), kNew);
    std::vector<bool> alive(m_mirrors.size(), false);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        // A copy layer is recognised by its tracker, not by its place, because the cut inserts
        // layers in between. A layer without one of these trackers is new and stays kNew.
        const auto it = byTracker.find(mine[i]->GetJournal());
        if (it == byTracker.end())
            continue;
        if (m_mirrors[it->second].tracker->GetLayer() != mine[i])
            return false;
        mirrorOf[i] = it->second;
        alive[it->second] = true;
        kept.push_back(it->second);
    }
    // Every layer of the drawing is one followed, the kept ones in the copy's order.
    std::vector<std::size_t> order;
    for (GR_Layer* layer : theirs) {
        const auto it = byTarget.find(layer);
        if (it == byTarget.end())
            return false;
        if (alive[it->second])
            order.push_back(it->second);
    }
    // Both lists hold the surviving layers in order. If layer 1 of 0, 1, 2 was dropped and a new
    // one added, both read 0, 2 and the test passes; if the copy had them as 2, 0, mirroring is
    // refused, since it moves no layers.
    if (order != kept)
        return false;
    // The whole replacement gives every colour object of the drawing a
    // placed copy (its id and matrix, initialised): it stores the same only
    // when each object is placed already.
    for (const GR_Layer* layer : mine)
        for (const GR_VectorStroke* s : layer->GetStrokes())
            for (int side = 0; side < 2; ++side)
                if (const GR_Color* c = s->GetColor(side).get(); c && !c->IsMatrixInitialized())
                    return false;
    // The changes of every kept layer are collected before the first edit below, because a refusal
    // halfway would leave the drawing partly changed.
    std::vector<GR_LayerTracker::Change> changes(m_mirrors.size());
    for (std::size_t m : kept)
        if (!m_mirrors[m].tracker->Take(changes[m]))
            return false;

    // The layers the copy dropped go, top first.
    for (auto it = theirs.rbegin(); it != theirs.rend(); ++it)
        if (!alive[byTarget.at(*it)])
            access.LowLevelEraseNode((*it)->GetLayerNode());
    // The kept ones take the copy's changes, or its layer whole.
    for (std::size_t m : kept) {
        GR_Layer* target = m_mirrors[m].target;
        const GR_Layer* source = m_mirrors[m].tracker->GetLayer();
        const GR_LayerTracker::Change& change = changes[m];
        // A layer with no recorded change and the same type is left alone, so an apply costs as
        // much as what was changed and not as much as the drawing.
        if (change.IsEmpty() && target->GetType() == source->GetType())
            continue;
        if (access.MirrorLayer(*target, *source, change))
            continue;
        // The place is noted before the erase, because the target's node is gone afterwards.
        const UT_NodePosition at(target->GetLayerNode());
        access.LowLevelEraseNode(target->GetLayerNode());
        access.PasteNodeAtPriv(at, *source->GetLayerNode());
    }
    // The new ones come at their places, bottom first.
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (mirrorOf[i] == kNew)
            access.PasteNodeAtPriv(UT_NodePosition{0, unsigned(i)}, *mine[i]->GetLayerNode());
    drawing.UpdateModificationFlags();
    return true;
}

void DT_CutterTool::replaceCurrentContent()
{
    DT_VectorToolContext* vector = vectorContext();
    if (!vector || !m_working)
        return;
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return;
    // The trackers have handed over their changes and the drawing's counter has moved on, so
    // following starts again with new trackers and a new stamp.
    if (mirrorCurrentContent(access, *drawing)) {
        // Equal again: followed afresh from here.
        followWorking(*m_working, *drawing);
        return;
    }
    stopFollowing();
    // Every top-level node goes whole, last first: the undo capture keeps each
    // as it was, as it would from a batch erasing every stroke (whose layers
    // then go empty), without the batch's index and its stroke-by-stroke
    // unlinking of a layer about to be deleted. Nothing may be left to push
    // the pasted nodes away from the working drawing's positions.
    bool erased = false;
    // The root is fetched anew on each pass. The loop ends when no child is left or an erase is
    // refused, so a refusal cannot make it run forever.
    while (UT_Node* root = drawing->GetRootnode()) {
        UT_Node* last = root->GetLastChild();
        if (!last || !access.LowLevelEraseNode(last))
            break;
        erased = true;
    }
    if (erased)
        drawing->UpdateModificationFlags();
    // Following is not resumed after a full replacement, so later applies of this piece also take
    // this route until the next cut.
    access.Paste(m_working.get());
}

void DT_CutterTool::ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool)
{
    DT_VectorToolContext* vector = vectorContext();
    if (!workingIsCurrent() || !vector || m_context->IsLocked())
        return;
    const UT_String label = Tr("Cutter Tool");
    UT_UndoStep mark(m_context->GetUndoManager(), label);
    vector->BeginUndo(label);
    try {
        // A translation takes the box's corners to the corners of the moved box. Under a rotation
        // the two corners would no longer span the piece, so the box is emptied and measured again
        // when needed.
        if (IsTranslationMatrixOnly(matrix) && !m_pieceBox.IsEmpty()) {
            m_pieceBox.SetPoints(matrix.Transform(m_pieceBox.GetMin()), matrix.Transform(m_pieceBox.GetMax()));
        } else {
            m_pieceBox.SetEmpty();
        }
        const bool canvas = m_context->GetCanvas() != nullptr;
        // The working copy is the tool's own and no undo records it: each
        // piece layer is rewritten in place, without a batch (an affine map
        // keeps a planar layer planar and every fill on its side). Placed
        // fills (gradients, textures) follow the piece: one moved colour per
        // colour object, so strokes sharing a fill share it still.
        // Keyed by the original colour object, held so its address stays its own.
        std::map<const GR_Color*, std::pair<UT_SharedPtr<GR_Color>, UT_SharedPtr<GR_Color>>> moved;
        for (GR_Layer* layer : pieceLayers()) {
            // Erasing changes the layer's own list, so the strokes are copied out first. The data
            // of all of them is gathered and transformed before the first one is deleted.
            const std::vector<GR_VectorStroke*> strokes(layer->GetStrokes().begin(), layer->GetStrokes().end());
            std::vector<GR_StrokeData> data(strokes.size());
            for (size_t i = 0; i < strokes.size(); ++i) {
                strokes[i]->GetStrokeData(data[i]);
                data[i].GetPath() *= matrix;
                for (int side : {0, 1}) {
                    const UT_SharedPtr<GR_Color> c = data[i].GetColor(side);
                    if (!c || !c->IsMatrixInitialized())
                        continue;
                    // If two strokes share a gradient, the first creates the moved colour and the
                    // second finds it here; without the map each stroke would get a colour object
                    // of its own.
                    auto& entry = moved[c.get()];
                    if (!entry.second)
                        entry = {c, GR_Color::CreateWith(c->GetColorID(), c->GetMatrix() * matrix)};
                    data[i].SetColor(entry.second, side);
                }
            }
            // Erase takes the stroke out of the layer but leaves it to the caller, who deletes it.
            for (GR_VectorStroke* stroke : strokes) {
                layer->Erase(stroke);
                delete stroke;
            }
            for (GR_StrokeData& d : data)
                layer->Insert(d);
            // The canvas object kept for this layer shows the old strokes, so it is removed.
            if (canvas)
                VS_CanvasObjManager::Instance().RemoveCanvasObj(
                    VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId()));
        }
        m_working->UpdateModificationFlags();
        // The cutting path goes where the piece went, by the matrix actually
        // applied (an arrow nudge applies one while the manipulator's own is
        // the identity).
        TransformCuttingPaths(matrix);
        // ResetManipulator would lose the pivot the user placed, so its offset is carried across.
        const GR_Vector2d pivot = m_manipulator.GetPivotOffset();
        m_manipulator.ResetManipulator();
        m_manipulator.SetPivotOffset(pivot);
        UpdateSelection();
        replaceCurrentContent();
    } catch (...) {
        vector->EndUndo();
        throw;
    }
    vector->EndUndo();
}

void DT_CutterTool::ModifyLatticeSelectionPermenantly(DT_DrawingSelection& selection)
{
    if (m_untransformed.empty())
        m_lattice.GetOriginalStrokes(selection, m_untransformed);
    DT_DrawingSelection::ContainerMap mapped;
    m_lattice.GetTransformedStrokes(m_untransformed, mapped);
    DT_VectorToolContext* vector = vectorContext();
    // The mapped strokes are owned here, so they have to be freed on this early way out too.
    if (!workingIsCurrent() || mapped.empty() || !vector || m_context->IsLocked()) {
        DT_SelectionManipulator::ClearContainer(mapped);
        return;
    }
    const UT_String label = Tr("Perspective Tool");
    // This access edits the tool's working copy. The current drawing changes later, in
    // replaceCurrentContent, through the access of the tool context.
    GR_DrawingAccess work(GetCurrentGrOps());
    work.SetCurrentDrawing(m_working.get());
    DT_DrawingSelection::ChangeListener changes;
    DT_Util::UndoListener recorder;
    Listening hearChanges(work, changes);
    Listening hearEdits(work, recorder);
    // Swapped here and swapped back before the cutting paths are mapped, so TransformBezierPath
    // sees the lattice as it was on entry.
    m_lattice.SwapBackupWithCurrentLattice();
    {
        UT_UndoStep mark(m_context->GetUndoManager(), label);
        vector->BeginUndo(label);
        try {
            // Last position first, so that the positions below stay valid.
            for (auto it = mapped.rbegin(); it != mapped.rend(); ++it) {
                GR_Layer* layer = m_working->GetLayerAt(it->first);
                if (!layer) {
                    // No layer takes this data over, so it is deleted here; clearing the list
                    // keeps ClearContainer from freeing it again.
                    for (GR_StrokeData* d : it->second.strokes)
                        delete d;
                    it->second.strokes.clear();
                    continue;
                }
                // The access takes the stroke data over.
                work.CreateLayerAbove(it->second.strokes, layer->GetType(), layer);
                it->second.strokes.clear();
            }
            work.BeginOperations(GR_DrawingAccess::TopologicalFill);
            // The old strokes go after the transformed layers have been made, because those take
            // their type and place from the old layers.
            for (const auto& [layer, entry] : selection.GetLayers())
                if (layer)
                    DT_SelectionManipulator::DeleteSelection(work, selection, *layer);
            work.EndOperations(true);
            selection.Clear();
            m_lattice.SwapBackupWithCurrentLattice();
            {
                GR_BezierPath2d moved;
                m_lattice.TransformBezierPath(moved, m_cuttingPath);
                m_cuttingPath = moved;
                for (GR_BezierPath2d& piece : m_cuttingPieces) {
                    GR_BezierPath2d p;
                    m_lattice.TransformBezierPath(p, piece);
                    piece = p;
                }
            }
            m_pieceBox.SetEmpty();
            m_manipulator.ResetManipulator();
            // The piece is now the new layers.
            std::set<UT_NodePosition> created;
            // The piece consists of new layers now, so m_positions is rebuilt from what the
            // listener heard. Created layers without strokes are left out, as in
            // CutCurrentDrawing.
            changes.GetAllNewLayerPosition(created);
            m_positions.clear();
            for (const UT_NodePosition& p : created)
                if (const GR_Layer* layer = m_working->GetLayerAt(p); layer && layer->GetStrokeCount() > 0)
                    m_positions.insert(p);
            UpdateSelection();
            replaceCurrentContent();
        } catch (...) {
            DT_SelectionManipulator::ClearContainer(mapped);
            vector->EndUndo();
            throw;
        }
        vector->EndUndo();
    }
    DT_SelectionManipulator::ClearContainer(mapped);
    // What was recorded about the working copy is thrown away; the undo step covers the drawing's
    // own change.
    delete recorder.Retrieve();
    clearUntransformed();
}

void DT_CutterTool::DeleteSelection(const UT_String&)
{
    DT_VectorToolContext* vector = vectorContext();
    if (!m_positions.empty() && workingIsCurrent() && vector && !m_context->IsLocked()) {
        GR_DrawingAccess work(GetCurrentGrOps());
        work.SetCurrentDrawing(m_working.get());
        // The layers are removed from the copy, last one first, and replaceCurrentContent carries
        // the result over. The drawing thus changes in the same way as after a move, in one undo
        // step.
        std::vector<GR_Layer*> layers = pieceLayers();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            work.Erase(*it);
        m_positions.clear();
        m_pieceBox.SetEmpty();
        const UT_String label = Tr("Cutter Tool");
        UT_UndoStep mark(m_context->GetUndoManager(), label);
        vector->BeginUndo(label);
        try {
            replaceCurrentContent();
        } catch (...) {
            vector->EndUndo();
            throw;
        }
        vector->EndUndo();
    }
    UpdateSelection();
    layLattice();
    ResetTool();
    invalidate();
}

// ---------------------------------------------------------------- selection

void DT_CutterTool::SetEmptySelection()
{
    ResetTool();
    invalidate();
}

bool DT_CutterTool::SelectAll()
{
    GR_VectorDrawingObj* drawing = currentVectorDrawing();
    if (!drawing)
        return false;
    ResetTool();
    const GR_Box2d box = drawing->GetBox();
    GR_BezierPath2d path;
    if (!box.IsEmpty()) {
        const GR_Point2d& lo = box.GetMin();
        const GR_Point2d& hi = box.GetMax();
        // The corners run counterclockwise and the first one is repeated to close the path, so
        // CutLayersWithStroke need not reverse it. An empty drawing leaves the path empty, and the
        // cut then yields no piece.
        path.Append(lo, true);
        path.Append(GR_Point2d(hi.x, lo.y), true);
        path.Append(hi, true);
        path.Append(GR_Point2d(lo.x, hi.y), true);
        path.Append(lo, true);
    }
    m_cuttingPath = path;
    cutNow();
    layLattice();
    if (!m_positions.empty())
        m_perspectiveState = kCut;
    invalidate();
    return true;
}

// ---------------------------------------------------------------- keys and reset

bool DT_CutterTool::OnKeyDown(PL_Keyboard::Key key, bool repeat)
{
    if (key.modifierKey() && m_manipulator.GetMode() == M::kIdle)
        invalidate();
    const bool result = DT_BaseSelectionTool::OnKeyDown(key, repeat);
    // A key such as an arrow may have moved the piece in the base class, so the lattice is laid
    // over its new place.
    if (!key.modifierKey() && !m_selection.IsEmpty())
        layLattice();
    return result;
}

bool DT_CutterTool::OnKeyUp(PL_Keyboard::Key key)
{
    if (key.modifierKey() && m_manipulator.GetMode() == M::kIdle)
        invalidate();
    return DT_BaseSelectionTool::OnKeyUp(key);
}

void DT_CutterTool::ResetTool()
{
    DT_BaseSelectionTool::ResetTool();
    m_recorder.reset();
    // The drawing itself is not touched here: a cut that was never applied disappears together
    // with the working copy.
    m_perspectiveState = kNoPiece;
    stopFollowing();
    m_working.reset();
    m_source = nullptr;
    m_positions.clear();
    m_pieceBox.SetEmpty();
    m_cuttingPieces.clear();
    m_cuttingPath = GR_BezierPath2d();
    DT_BaseSelectionTool::ResetTool();
    m_selection.Clear();
}

// ---------------------------------------------------------------- the tool table

void DT_AddCutterToolRow()
{
    // The table stores a function that makes the tool, so no cutter exists until the row is used
    // with a context.
    DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kScissor,
                                    [](DT_ToolContext& context) -> CDrawTool* { return new DT_CutterTool(context); });
}

namespace {

// The constant is there for its side effect: its initialisation adds the row to the table during
// static initialisation, without a call from elsewhere.
const bool g_registered = [] {
    DT_AddCutterToolRow();
    return true;
}();

} // namespace
