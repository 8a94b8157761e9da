/*
 * Moves or warps every unlocked vector drawing of the current level together, while the handles
 * and the lattice are laid around the current drawing alone. The press picks a handle, a lattice
 * anchor or art; the release applies either the manipulator's matrix or the dragged lattice. Both
 * ways gather the drawings with AffectedDrawings and pass each to repositionDrawing, which writes
 * mapped copies into new layers and then erases the old ones. The context has one drawing access,
 * so it is bound to each drawing in turn inside a capture, and an undo mark around it all makes
 * one step.
 */
#include "edittools/reposition/DT_RepositionAllDrawingTool.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/VS_RGBA.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "drawtools/text/DT_SwapTextLayerCommand.h"
#include "render/CCanvas.h"
#include "render/GR_DrawingDecorators.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

using M = DT_SelectableObjectManipulator;

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_RepositionAllDrawingTool", text));
}

UT_String Label() { return Tr("Reposition all drawings"); }

// An undo mark closed however the scope ends.
class MarkScope {
public:
    // Without an undo manager both ends do nothing. The label is kept because it is needed only
    // when the mark closes.
    MarkScope(UT_UndoRedoManager* undo, UT_String label) : m_undo(undo), m_label(std::move(label))
    {
        if (m_undo)
            m_undo->OpenUndoMark();
    }
    ~MarkScope()
    {
        if (m_undo)
            m_undo->CloseUndoMark(m_label);
    }
    MarkScope(const MarkScope&) = delete;
    MarkScope& operator=(const MarkScope&) = delete;

private:
    UT_UndoRedoManager* m_undo;
    UT_String m_label;
};

// The drawing capture around edits of several drawings through the one
// access of the context: each drawing is bound in turn, the current one is
// bound again at the end.
class CaptureScope {
public:
    CaptureScope(DT_VectorToolContext& context, const UT_String& label) : m_context(context)
    {
        m_context.BeginUndo(label);
        // Remembered so that the destructor can bind it again, whichever drawing was edited last.
        m_current = m_context.DrawingAccess().GetCurrentDrawing();
    }
    ~CaptureScope()
    {
        // The rebinding comes before EndUndo, so the capture ends on the drawing it began with.
        GR_DrawingAccess& access = m_context.DrawingAccess();
        if (access.GetCurrentDrawing() != m_current)
            access.SetCurrentDrawing(m_current);
        m_context.EndUndo();
    }
    GR_DrawingAccess& Bind(GR_VectorDrawingObj* drawing)
    {
        GR_DrawingAccess& access = m_context.DrawingAccess();
        // Binding is skipped when the drawing is already the current one.
        if (access.GetCurrentDrawing() != drawing)
            access.SetCurrentDrawing(drawing);
        return access;
    }
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

private:
    DT_VectorToolContext& m_context;
    GR_VectorDrawingObj* m_current = nullptr;
};

GR_VectorDrawingObj* vectorDrawingOf(AS_DopeSheetDrawingObj* cell)
{
    // Null for an empty cell and for a drawing that is not a vector drawing.
    return cell ? dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr;
}

void collectTextNodes(UT_Node* parent, std::vector<GR_TextNode*>& out)
{
    // Walks the tree depth first in sibling order. A text node is taken without looking below it,
    // and a null parent yields nothing.
    for (UT_Node* node = parent ? parent->GetFirstChild() : nullptr; node; node = node->GetNext()) {
        if (auto* text = dynamic_cast<GR_TextNode*>(node))
            out.push_back(text);
        else
            collectTextNodes(node, out);
    }
}

} // namespace

DT_RepositionAllDrawingTool::DT_RepositionAllDrawingTool(DT_ToolContext& context)
    : DT_BaseSelectionTool(context), m_pressPoint(0, 0)
{
}

DT_RepositionAllDrawingTool::~DT_RepositionAllDrawingTool() = default;

DT_VectorToolContext* DT_RepositionAllDrawingTool::vectorContext() const
{
    // Null when the context is not a vector one; the applying methods then return without a
    // change.
    return dynamic_cast<DT_VectorToolContext*>(m_context);
}

GR_VectorDrawingObj* DT_RepositionAllDrawingTool::currentDrawing() const
{
    return m_context ? dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj()) : nullptr;
}

void DT_RepositionAllDrawingTool::invalidate() const
{
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
}

void DT_RepositionAllDrawingTool::layLattice()
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (IsSelectionEmpty() || !ops) {
        // Without art or a graphics view the old lattice is dropped, so no anchor of it can be
        // hit.
        m_lattice.Reset();
        return;
    }
    m_lattice.Initialize(*ops, *GetSelection());
}

// ---------------------------------------------------------------- the selection

bool DT_RepositionAllDrawingTool::IsDrawingEmpty(const GR_VectorDrawingObj& drawing)
{
    // Any layer counts, not only the bottom one: art may lie in upper layers alone.
    for (const GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        if (n->GetLayer() && !n->GetLayer()->GetStrokes().empty())
            return false;
    // A drawing that holds only text still counts as having content.
    return drawing.GetTextLayerCount() == 0;
}

bool DT_RepositionAllDrawingTool::IsSelectionEmpty() const
{
    const GR_VectorDrawingObj* drawing = currentDrawing();
    // No current vector drawing counts as empty. This also stops the applying methods, even if
    // other cells of the level hold art.
    return !drawing || IsDrawingEmpty(*drawing);
}

GR_Box2d DT_RepositionAllDrawingTool::GetSelectionBoundingBox() const
{
    const GR_VectorDrawingObj* drawing = currentDrawing();
    return drawing ? drawing->GetBox() : GR_Box2d();
}

DT_DrawingSelection* DT_RepositionAllDrawingTool::GetSelection() const
{
    // The member is rebuilt from all layers on each call and its address returned, so an earlier
    // pointer sees the new content. Copy the selection to keep it.
    m_selection.Clear();
    if (const GR_VectorDrawingObj* drawing = currentDrawing())
        for (const GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            if (n->GetLayer())
                m_selection.AddToSelection(*n->GetLayer());
    return &m_selection;
}

std::vector<AS_DopeSheetDrawingObj*> DT_RepositionAllDrawingTool::AffectedDrawings() const
{
    std::vector<AS_DopeSheetDrawingObj*> out;
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr());
    if (!level)
        return out;
    // A drawing shown on several frames must be taken once: exposed on frames 3 to 5 it would
    // otherwise be moved three times.
    std::set<AS_DopeSheetDrawingObj*> seen;
    const long last = level->LastFrame();
    for (long frame = 0; frame <= last; ++frame) {
        AS_DopeSheetDrawingObj* cell = level->GetDrawing(unsigned(frame));
        // Locked drawings are left out, so the others move without them.
        if (!cell || cell->IsDrawingLocked() || !seen.insert(cell).second)
            continue;
        if (vectorDrawingOf(cell))
            out.push_back(cell);
    }
    return out;
}

// ---------------------------------------------------------------- applying

void DT_RepositionAllDrawingTool::repositionDrawing(GR_DrawingAccess& access, GR_VectorDrawingObj& drawing,
                                                    const PointMap& map,
                                                    const std::function<ColourMap()>& colours, bool erase) const
{
    // The layers are listed before any new one is created; walking the live chain would meet the
    // copies and map them again.
    std::vector<GR_Layer*> old;
    for (GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        if (n->GetLayer())
            old.push_back(n->GetLayer());
    for (GR_Layer* layer : old) {
        // An empty layer gets no copy, yet it is still among those erased below.
        if (layer->GetStrokes().empty())
            continue;
        // One new colour per distinct colour of the layer.
        const ColourMap colour = colours ? colours() : ColourMap();
        std::vector<GR_StrokeData*> copies;
        for (const GR_VectorStroke* stroke : layer->GetStrokes()) {
            auto* data = new GR_StrokeData;
            stroke->GetStrokeData(*data);
            GR_BezierPath2d& path = data->GetPath();
            // Every path point is mapped, control points as well as points on the curve.
            for (unsigned i = 0; i < path.GetNumPoints(); ++i)
                path.SetPoint(i, map(path.GetPoint(i)));
            // The lattice way passes no colour function, so its copies keep the colours they had.
            // A side without a colour is skipped.
            if (colour)
                for (int side = 0; side < 2; ++side)
                    if (const UT_SharedPtr<GR_Color> c = data->GetColor(side))
                        data->SetColor(colour(c), side);
            copies.push_back(data);
        }
        // The access takes the copies over.
        access.CreateLayerAbove(copies, layer->GetType(), layer);
    }
    // Without erasing, the originals stay below their mapped copies.
    if (!erase)
        return;
    // The old layers go, the highest first so lower positions stay valid.
    std::vector<UT_NodePosition> positions;
    // Positions are read only now, because the layers created above have shifted them.
    for (GR_Layer* layer : old)
        if (const UT_Node* node = layer->GetLayerNode())
            positions.emplace_back(node);
    // With old layers at places 1 and 3, erasing 1 first would move the other to 2 and leave its
    // stored position wrong.
    std::sort(positions.begin(), positions.end(), [](const auto& a, const auto& b) { return b < a; });
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (const UT_NodePosition& position : positions) {
        // A layer goes with its last stroke; one that had none goes as a node.
        const auto* node = dynamic_cast<const GR_LayerNode*>(drawing.GetNodeAt(position));
        if (node && node->GetLayer() && node->GetLayer()->GetStrokes().empty())
            access.LowLevelEraseNode(drawing.GetNodeAt(position));
        else
            access.EraseNodeAt(position);
    }
    access.EndOperations(true);
}

// With replace false the originals stay in place and the moved copies are added above them.
void DT_RepositionAllDrawingTool::ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool replace)
{
    DT_VectorToolContext* vector = vectorContext();
    if (IsSelectionEmpty() || !vector)
        return;
    const std::vector<AS_DopeSheetDrawingObj*> cells = AffectedDrawings();
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    // The wait cursor appears only for more than one drawing and lasts until the returned object
    // is destroyed at the end of the method.
    if (cells.size() > 1 && RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    const UT_String label = Label();
    UT_UndoRedoManager* undo = m_context->GetUndoManager();
    // Opened before the drawing capture and closed after the text entries, so one undo takes back
    // both.
    MarkScope mark(undo, label);
    const PointMap map = [&matrix](const GR_Point2d& p) { return matrix.Transform(p); };
    // Each call starts a new table, which repositionDrawing asks for once per layer. Three strokes
    // of a layer sharing one colour object get one new shared colour; the same object in another
    // layer gets its own.
    const auto colours = [&matrix]() -> ColourMap {
        auto moved = std::make_shared<std::map<const GR_Color*, UT_SharedPtr<GR_Color>>>();
        return [moved, &matrix](const UT_SharedPtr<GR_Color>& c) {
            // The lookup inserts a null entry for a colour not yet met, and that null is the sign
            // to create it. The new colour keeps the ID and has the move multiplied into its
            // matrix.
            UT_SharedPtr<GR_Color>& made = (*moved)[c.get()];
            if (!made)
                made = GR_Color::CreateWith(c->GetColorID(), c->GetMatrix() * matrix);
            return made;
        };
    };
    {
        // The inner block ends the capture before the first text entry is added.
        CaptureScope capture(*vector, label);
        for (AS_DopeSheetDrawingObj* cell : cells) {
            // Never null here, because AffectedDrawings returns only cells with a vector drawing.
            GR_VectorDrawingObj* drawing = vectorDrawingOf(cell);
            GR_DrawingAccess& access = capture.Bind(drawing);
            repositionDrawing(access, *drawing, map, colours, replace);
        }
    }
    // Text layers follow the matrix, each through its own entry naming its
    // own drawing.
    DT_DrawingToolManager* manager = m_context->GetManager();
    for (AS_DopeSheetDrawingObj* cell : cells) {
        GR_VectorDrawingObj* drawing = vectorDrawingOf(cell);
        std::vector<GR_TextNode*> nodes;
        collectTextNodes(drawing->GetTextRootnode(), nodes);
        for (GR_TextNode* node : nodes) {
            GR_TextLayer* text = node->GetTextLayer();
            if (!text)
                continue;
            std::unique_ptr<DT_SwapTextLayerCommand> command;
            // The command is built before the text is transformed and handed over afterwards.
            // Without an undo manager the text is still moved, with no entry.
            if (undo)
                command = std::make_unique<DT_SwapTextLayerCommand>(
                    *node, UT_NodePosition(node), *drawing, DT_SwapTextLayerCommand::kMove,
                    manager ? DT_SwapTextLayerCommand::StoreCurrentToolSelection(*manager) : nullptr,
                    UT_NodePosition());
            text->applyTransform(matrix);
            if (command)
                undo->AddUndo(std::move(command), Tr("Move Text"));
        }
    }
}

// The passed selection is not read: the strokes come from the affected drawings. Colours and text
// layers are left as they are.
void DT_RepositionAllDrawingTool::ModifyLatticeSelectionPermenantly(DT_DrawingSelection&)
{
    DT_VectorToolContext* vector = vectorContext();
    if (IsSelectionEmpty() || !vector)
        return;
    const std::vector<AS_DopeSheetDrawingObj*> cells = AffectedDrawings();
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (cells.size() > 1 && RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    const UT_String label = Label();
    // Declared before the capture, so it is destroyed after it and the capture closes inside the
    // mark.
    MarkScope mark(m_context->GetUndoManager(), label);
    DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
    // The lattice as dragged maps every point from its untouched place.
    const PointMap map = [this](const GR_Point2d& p) { return m_lattice.TransformPoint(p); };
    CaptureScope capture(*vector, label);
    for (AS_DopeSheetDrawingObj* cell : cells) {
        GR_VectorDrawingObj* drawing = vectorDrawingOf(cell);
        // The lattice fits the current drawing, but all the drawings go through it. A stroke of
        // another drawing that lies outside it is extrapolated.
        repositionDrawing(capture.Bind(drawing), *drawing, map, {}, true);
    }
}

// ---------------------------------------------------------------- pointer

void DT_RepositionAllDrawingTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    SetAnchorPoint(point);
    // Kept apart from the anchor, which other pointer events overwrite.
    m_pressPoint = point;
    const bool perspective = PerspectiveMode();
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();
    const GR_Box2d box = GetSelectionBoundingBox();

    bool handleHit = false;
    if (ops && !box.IsEmpty())
        handleHit = m_manipulator.GeometricPicking(point, *ops, box);
    // Perspective has no rotation and no pivot. Such a hit is cancelled, and the press goes on to
    // look for art under the pointer.
    if (handleHit && perspective &&
        (m_manipulator.GetMode() == M::kRotate || m_manipulator.GetMode() == M::kMovePivot)) {
        m_manipulator.SetMode(M::kIdle);
        handleHit = false;
    }
    // Picks of the last drag carry old displacements and must go before Select. Away from an
    // anchor the id is 0 and nothing is picked.
    m_lattice.FlushSelection();
    if (ops)
        m_lattice.Select(m_lattice.IsOverAManipulator(*ops, point));

    bool drag = handleHit;
    // A press that misses the handles can still start a drag, provided it lands on selectable art.
    if (!handleHit) {
        DrawManipulator handles(m_manipulator, box);
        GR_ManipulableObj* object = m_manipulator.GetFrontMostObject(point, *m_context, handles);
        drag = object && DT_DrawingSelection::IsSelectable(object);
    }
    if (drag && ops) {
        m_manipulator.OnButtonDown(point, *canvas, *ops, IsSelectionEmpty());
        // The mode is set back after OnButtonDown, so on a locked context the release has no move
        // to apply.
        if (m_context->IsLocked())
            m_manipulator.SetMode(M::kIdle);
    }
    // Preview strokes of an earlier drag would otherwise be shown in place of the selection.
    DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
    m_perspectiveState = kPerspectiveIdle;
    m_manipulator.FlushPicking();
    // Ended by EndOverlay in OnLButtonUp.
    canvas->BeginOverlay();
}

void DT_RepositionAllDrawingTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points,
                                              const float* pressures, unsigned count)
{
    // The anchor returns to the press before each move, as the lattice takes its displacement from
    // the press and not from the last move.
    if (PerspectiveMode())
        SetAnchorPoint(m_pressPoint);
    DT_BaseSelectionTool::OnMouseMove(flags, points, pressures, count);
}

void DT_RepositionAllDrawingTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    SetAnchorPoint(point);
    CCanvas* canvas = GetCanvas();
    canvas->EndOverlay();
    if (currentDrawing()) {
        const bool perspective = PerspectiveMode();
        const GR_Matrix2x3 matrix = m_manipulator.GetMatrix();
        // An unchanged matrix means a click without a move: nothing is rewritten and no undo step
        // appears.
        if (m_manipulator.GetMode() != M::kIdle && !(matrix == GR_Matrix2x3()) && !perspective) {
            ModifySelectionPermenantly(matrix, true);
            // Called after the change, so the manipulator receives the box of the moved art.
            m_manipulator.OnButtonUp(GetSelectionBoundingBox());
        } else if (perspective && m_perspectiveState == kPerspectiveDrag) {
            m_perspectiveState = 3;
            // A copy is needed because GetSelection hands out one member that it refills on each
            // call.
            DT_DrawingSelection copy(*GetSelection());
            ModifyLatticeSelectionPermenantly(copy);
        }
    }
    // The dragged lattice is dropped only after it has been applied, since the mapping reads it
    // point by point. A new one is then laid around the changed art.
    m_lattice.Reset();
    m_lattice.FlushSelection();
    if (!IsSelectionEmpty()) {
        DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
        layLattice();
    }
    m_manipulator.SetMode(M::kIdle);
    invalidate();
}

// ---------------------------------------------------------------- keys, drawing, life cycle

bool DT_RepositionAllDrawingTool::OnKeyDown(PL_Keyboard::Key key, bool repeat)
{
    // A modifier key redraws the view unless a drag is under way.
    if (key.modifierKey() && !ManipulatorDragActive())
        invalidate();
    const bool handled = DT_BaseSelectionTool::OnKeyDown(key, repeat);
    // Laid after the base class has handled the key, so the lattice fits whatever the key did to
    // the art. Modifier keys leave it alone.
    if (!key.modifierKey() && !IsSelectionEmpty()) {
        DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
        layLattice();
    }
    return handled;
}

bool DT_RepositionAllDrawingTool::OnKeyUp(PL_Keyboard::Key key)
{
    if (key.modifierKey() && !ManipulatorDragActive())
        invalidate();
    return DT_BaseSelectionTool::OnKeyUp(key);
}

void DT_RepositionAllDrawingTool::ActivateTool()
{
    // Without a lattice the first press could not hit an anchor.
    layLattice();
}

void DT_RepositionAllDrawingTool::Draw(CGraphicOps& ops)
{
    if (PerspectiveMode())
        DrawPerspectiveTransform(ops);
    else
        DT_BaseSelectionTool::Draw(ops);
}

int DT_RepositionAllDrawingTool::GetCursor(const UT_Point& point)
{
    const int cursor = DT_BaseSelectionTool::GetCursor(point);
    // Where the base class has no cursor to offer, cursor 2 is used.
    return cursor == RM_CursorManagerInterface::kNoCursor ? 2 : cursor;
}

void DT_RepositionAllDrawingTool::DrawSelectionOutline(CGraphicOps& ops)
{
    // A drawing for which the factory has no decorator gets no outline.
    if (GR_VectorDrawingObj* drawing = currentDrawing())
        if (GR_DrawingObjDecoratorBase* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(drawing))
            decorator->DrawOutline(ops, VS_RGBA(255, 128, 0, 255));
}

void DT_RepositionAllDrawingTool::DrawPerspectiveTransform(CGraphicOps& ops)
{
    // A zoom or scroll of the view lays the lattice again.
    const VS_Matrix projection = ops.GetProjectionMatrix();
    // Compared first, because laying the lattice on every draw would throw away the corners moved
    // by a drag.
    if (!(projection == m_lastProjection)) {
        layLattice();
        m_lastProjection = projection;
    }
    DT_DrawingSelection::ContainerMap shown;
    // Strokes already gathered for the drag are used when there are any; otherwise the selection
    // is read afresh from the drawing.
    if (!m_transformedStrokes.empty())
        m_lattice.GetTransformedStrokes(m_transformedStrokes, shown);
    else
        m_lattice.GetTransformedStrokes(*GetSelection(), shown);
    m_lattice.DrawStrokes(ops, shown);
    // The mapped copies serve this one draw and are cleared before the handles go on top.
    DT_SelectionManipulator::ClearContainer(shown);
    m_lattice.Draw(ops);
}

// ---------------------------------------------------------------- the tool table

void DT_AddRepositionAllToolRow()
{
    // The row holds a function that creates the tool, so none is built until the table is asked
    // for one.
    DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kRepositionAll,
                                    [](DT_ToolContext& context) -> CDrawTool* {
                                        return new DT_RepositionAllDrawingTool(context);
                                    });
}

namespace {

// Initialising this constant runs the registration when the library loads; its value carries no
// meaning.
const bool g_registered = [] {
    DT_AddRepositionAllToolRow();
    return true;
}();

} // namespace
