/*
 * Warps the selected strokes of a vector drawing by dragging the anchors of a lattice laid over
 * them. A press picks an anchor, changes the selection or starts a rectangle or lasso; moves touch
 * the lattice and its display, and the release writes the warp as one undoable step. The untouched
 * strokes stay in m_lifted and the command that takes the last warp back in m_revert, so another
 * drag of the same selection maps the untouched strokes again instead of warped ones. Reset drops
 * both. The tool's record carries this state through undo.
 */
#include "edittools/perspective/DT_LatticeTool.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "app/editors/VZS_EditorInterfaces.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_DrawingKey.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"
#include "views/undo/DT_VectorDrawingCommand.h"
#include "views/util/DT_Util.h"

#include <QCoreApplication>

#include <cstdint>
#include <vector>

namespace {

UT_String Label()
{
    return UT_String(QCoreApplication::translate("DT_LatticeTool", "Perspective Tool"));
}

// The perspective tool of the application's drawing tool manager, or null.
DT_LatticeTool* ApplicationLatticeTool()
{
    if (!VZSAppCommandInterface::_instance)
        return nullptr;
    auto* manager = dynamic_cast<DT_DrawingToolManager*>(VZSAppCommandInterface::_instance->GetDrawingToolManager());
    // Row 1 and kPerspective must match what DT_AddLatticeToolRow registers, or the lookup gives
    // null and undo steps run without the tool.
    return manager ? dynamic_cast<DT_LatticeTool*>(manager->GetTool(1, DT_DrawingToolManager::kPerspective)) : nullptr;
}

// Taking the previous warp back, or bringing it back, as part of an undo
// step. The drawing command it wraps replaces layer nodes directly, and on
// undo it runs after the step's drawing capture has put the tool's record
// back: the layers the tool's selection names may go. So the selection is
// forgotten first, and when the step knows the tool's record for the drawing
// as it is afterwards, that record is restored once the drawing is there.
class RevertStep : public UT_Command {
public:
    // Takes over both arguments; after may be null, and then nothing is restored once the inner
    // command has run.
    RevertStep(UT_Command* inner, std::unique_ptr<DB_MemFile> after) : m_inner(inner), m_after(std::move(after)) {}
    ~RevertStep() override { delete m_inner; }
    UT_Command* Execute() override
    {
        // Looked up on each execution instead of being kept, so the step holds no pointer to a
        // tool that may be gone by then.
        DT_LatticeTool* tool = ApplicationLatticeTool();
        if (tool)
            tool->ForgetSelection();
        UT_Command* inverse = m_inner ? m_inner->Execute() : nullptr;
        // Without an inverse the record is left unread, and the inner command's "changed nothing"
        // answer is passed on to whoever ran this step.
        if (!inverse) {
            SetChangedNothing(m_inner && m_inner->ChangedNothing());
            return nullptr;
        }
        DT_ToolContext* context = tool ? tool->GetCurrentToolContext() : nullptr;
        DT_DrawingToolManager* manager = context ? context->GetManager() : nullptr;
        // The record is put back only while this tool is the manager's current one; otherwise it
        // stays forgotten.
        if (m_after && manager && manager->GetDrawingTool() == tool) {
            // Goes back to the start of the record, which has to be read from its first byte.
            m_after->Reset();
            CPersistentStore store(m_after.get(), true);
            tool->RestoreSelection(store);
            m_after->Reset();
        }
        // The inverse gets no record: executing it forgets the selection and restores nothing.
        return new RevertStep(inverse, nullptr);
    }
    size_t GetSize() const override { return (m_inner ? m_inner->GetSize() : 0) + (m_after ? m_after->GetLength() : 0); }
    void RestoreContext() override
    {
        if (m_inner)
            m_inner->RestoreContext();
    }

private:
    UT_Command* m_inner;
    std::unique_ptr<DB_MemFile> m_after;
};


} // namespace

DT_LatticeTool::DT_LatticeTool(DT_ToolContext* context) : CDrawTool(context) {}

DT_LatticeTool::~DT_LatticeTool()
{
    // ResetTool's work without the virtual call.
    m_lattice.Reset();
    m_selection.Clear();
    releaseLifted();
    delete m_revert;
    m_revert = nullptr;
    m_recorder.reset();
}

// m_lifted holds stroke data by plain pointer (RestoreSelection fills it with new), so it is
// emptied through here and not with a bare clear().
void DT_LatticeTool::releaseLifted() { DT_SelectionManipulator::ClearContainer(m_lifted); }

// Leaves the drawing alone: m_revert is deleted, not executed, so a warp already written stays and
// the tool merely loses the means to take it back. It does not repaint; callers that need it
// invalidate the canvas themselves.
void DT_LatticeTool::ResetTool()
{
    m_lattice.Reset();
    m_selection.Clear();
    releaseLifted();
    delete m_revert;
    m_revert = nullptr;
    m_recorder.reset();
    m_state = kIdle;
}

// To be called after a change of m_selection, so the lattice fits what is selected. An empty
// selection removes the lattice; without graphic ops the lattice keeps its shape.
void DT_LatticeTool::layLattice()
{
    if (m_selection.IsEmpty()) {
        m_lattice.Reset();
        return;
    }
    if (CGraphicOps* ops = GetCurrentGrOps())
        m_lattice.Initialize(*ops, m_selection);
}

// A new selection drops everything that belonged to the previous one.
void DT_LatticeTool::selectionChanged()
{
    // With the lifted strokes and the revert command gone, the next drag takes the strokes as they
    // now stand in the drawing, earlier warps included.
    m_state = kIdle;
    releaseLifted();
    delete m_revert;
    m_revert = nullptr;
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
}

// ---------------------------------------------------------------- pointer

void DT_LatticeTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_recorder.reset();
    SetAnchorPoint(point);
    m_lattice.FlushSelection();
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();
    if (ops) {
        // Anchors come before objects, so one lying over a stroke can still be grabbed; 0 means
        // none was hit. The early return skips selectionChanged, which keeps m_lifted and m_revert
        // for a further drag of the same selection.
        if (const int anchor = m_lattice.IsOverAManipulator(*ops, point)) {
            m_lattice.Select(anchor);
            canvas->BeginOverlay();
            return;
        }
    }
    bool changed = false;
    GR_ManipulableObj* object = m_lattice.GetFrontMostObject(point, *m_context, m_latticeAdapter);
    const bool lasso = flags.IsLassoKeyPressed();
    if (object && !lasso && DT_DrawingSelection::IsSelectable(object)) {
        GR_DrawingAccess& access = GetDrawingAccess();
        // A plain click on a selected object changes nothing, and Shift takes it out. On an
        // unselected object Shift adds it to the others, while a plain click replaces them.
        if (m_selection.IsInSelection(object)) {
            if (flags.IsShiftPressed()) {
                m_selection.RemoveFromSelection(access, object);
                layLattice();
                changed = true;
            }
        } else {
            if (!flags.IsShiftPressed())
                m_selection.Clear();
            m_selection.AddToSelection(access, object);
            layLattice();
            changed = true;
        }
    } else if (!object || lasso) {
        // Shift keeps the present selection, so the strokes caught on release are added to it.
        if (!flags.IsShiftPressed()) {
            m_selection.Clear();
            m_lattice.Reset();
            changed = true;
        }
        if (lasso)
            m_recorder = std::make_unique<DT_LassoRecorder>();
        else
            m_recorder = std::make_unique<DT_RectRecorder>();
        m_recorder->OnLButtonDown(point);
    }
    m_lattice.FlushPicking();
    // Comes after the lattice has been laid anew, so the repaint it asks for shows the new one.
    if (changed)
        selectionChanged();
    // Paired with EndOverlay in OnLButtonUp; the anchor branch above begins its own overlay before
    // returning.
    canvas->BeginOverlay();
}

void DT_LatticeTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (m_recorder) {
        m_recorder->OnMouseMove(points, count);
        drawRecorder();
        return;
    }
    if (count == 0)
        return;
    // Only the newest point counts, because the drag depends on where the pointer is and not on
    // its path; a recorder, in contrast, gets all the points.
    const UT_Point& point = points[count - 1];
    if (!TestDelta(point))
        return;
    const GR_Vector2d delta = GetWorldDelta(point);
    // kIdle and kApplied both count as "not dragging yet". The backup is therefore taken before
    // the lattice first moves and not again during the drag, and it is what
    // ModifySelectionPermenantly swaps in for the undo snapshot.
    const bool first = m_state != kCornerDrag && m_state != kMirroredDrag;
    if (first)
        m_lattice.BackupCurrentLattice();
    const bool mirrorKey = flags.PerspectiveMirrorPoint();
    // The first successful move settles the kind of drag. Pressing the mirror key midway through a
    // kCornerDrag gives false here, and letting go of it during a kMirroredDrag still gives true.
    const bool mirror = m_state == kMirroredDrag || (mirrorKey && m_state != kCornerDrag);
    if (m_lattice.MoveSelection(delta, mirror) && first)
        m_state = mirrorKey ? kMirroredDrag : kCornerDrag;
    drawAsOverlay();
}

void DT_LatticeTool::drawRecorder()
{
    DT_DrawingToolManager* manager = m_context->GetManager();
    CCanvasViewInterface* view = manager ? manager->GetDrawingView() : nullptr;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops)
        return;
    if (DT_OverlayWindow* overlay = view->CreateTemporaryOverlayWindow())
        m_recorder->Draw(*ops, *overlay);
}

void DT_LatticeTool::drawAsOverlay()
{
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();
    if (!ops)
        return;
    // A canvas that draws only when painting shows the drag through Draw.
    if (!canvas->DrawOverlay(*ops, *ops, m_toolAdapter, false))
        canvas->Invalidate();
}

void DT_LatticeTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    CCanvas* canvas = GetCanvas();
    canvas->EndOverlay();
    if (m_recorder) {
        m_recorder->OnLButtonUp(point);
        GR_BezierPath2d path;
        if (CGraphicOps* ops = GetCurrentGrOps())
            m_recorder->GetPath(*ops, path);
        m_recorder.reset();
        GR_DrawingAccess& access = GetDrawingAccess();
        GR_VectorStroke::StrokeSet strokes;
        if (access.GetCurrentDrawing())
            access.GetIntersectingVectorStroke(path, strokes, false);
        // A rectangle or lasso that catches nothing leaves selection and lattice as the press left
        // them.
        if (!strokes.empty()) {
            m_selection.AddStrokesToSelection(access, std::set<GR_VectorStroke*>(strokes.begin(), strokes.end()));
            // The lifted strokes belong to the selection before this addition; once they are
            // released, the next warp lifts the enlarged one.
            releaseLifted();
            layLattice();
        }
    } else if (m_state == kCornerDrag || m_state == kMirroredDrag) {
        if (DT_DrawingToolManager* manager = m_context->GetManager())
            if (!manager->IsSelectionEmpty())
                manager->FlushSelection();
        // Set before the warp is written, so a tool record taken on the way holds kApplied and not
        // a drag in progress.
        m_state = kApplied;
        ModifySelectionPermenantly();
    }
    m_lattice.FlushSelection();
    canvas->Invalidate();
}

// ---------------------------------------------------------------- the warp

void DT_LatticeTool::ModifySelectionPermenantly()
{
    // Lifted once per selection and reused by later drags. If a corner is dragged by 10 and then
    // by 5 more, the second warp maps the untouched strokes into the final lattice, so distortion
    // does not pile up.
    if (m_lifted.empty())
        m_lattice.GetOriginalStrokes(m_selection, m_lifted);
    DT_DrawingSelection::ContainerMap mapped;
    m_lattice.GetTransformedStrokes(m_lifted, mapped);
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    GR_VectorDrawingObj* drawing = vector ? vector->GetCurrentDrawingAccess().GetCurrentDrawing() : nullptr;
    // The mapped strokes are still owned here and have to be released on this way out.
    if (!drawing || mapped.empty()) {
        DT_SelectionManipulator::ClearContainer(mapped);
        return;
    }
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    UT_UndoRedoManager* undo = m_context->GetUndoManager();

    DT_DrawingSelection::ChangeListener changes;
    DT_AccessListening listening(access, changes);
    // The step's snapshot of the tool holds the lattice as it was before the drag.
    m_lattice.SwapBackupWithCurrentLattice();
    // The mark encloses both the step that brings the previous warp back and the drawing capture,
    // so the user undoes them together. It is opened before BeginUndo and closed after EndUndo.
    if (undo)
        undo->OpenUndoMark();
    vector->BeginUndo(Label());
    try {
        applyWarp(access, *drawing, mapped, changes);
    } catch (...) {
        // A drawing the previous warp named is gone: what was done so far
        // stays one undoable step, and the tool is reset by its caller.
        DT_SelectionManipulator::ClearContainer(mapped);
        vector->EndUndo();
        if (undo)
            undo->CloseUndoMark(Label());
        // Undoes the swap made before the capture, so the dragged lattice is current again before
        // the exception leaves.
        m_lattice.SwapBackupWithCurrentLattice();
        throw;
    }
    vector->EndUndo();
    if (undo)
        undo->CloseUndoMark(Label());

    // applyWarp leaves the selection empty, so it is rebuilt from the layers the warp has created;
    // the user goes on with the warped strokes selected.
    std::vector<GR_Layer*> created;
    changes.GetAllNewLayers(*drawing, created);
    for (GR_Layer* layer : created)
        if (layer)
            m_selection.AddToSelection(*layer);
    // Brings the dragged lattice back, which fits the warped strokes now selected.
    m_lattice.SwapBackupWithCurrentLattice();
}

// The warp itself, between the capture's begin and end: the untouched
// strokes back, the mapped ones in new layers above theirs, the untouched
// ones erased, the new revert command.
void DT_LatticeTool::applyWarp(GR_DrawingAccess& access, GR_VectorDrawingObj& drawing,
                               DT_DrawingSelection::ContainerMap& mapped, DT_DrawingSelection::ChangeListener& changes)
{
    UT_UndoRedoManager* undo = m_context->GetUndoManager();
    // The tool as undoing this step leaves it, once the previous warp is back.
    std::unique_ptr<DB_MemFile> before;
    // Has to be written before the selection is cleared and the revert runs. The lattice is
    // swapped at this point, so the record shows the tool as it was before this drag. A first warp
    // has no previous one and needs no record.
    if (m_revert) {
        before = std::make_unique<DB_MemFile>();
        CPersistentStore store(before.get(), true);
        StoreSelection(store);
    }

    // The lifted strokes as a record, from which WriteWarp finds them again in the drawing in
    // order to erase them.
    DB_MemFile untouched;
    {
        CPersistentStore store(&untouched, true);
        DT_DrawingSelection::StoreStrokes(*m_context, store, m_lifted);
    }
    // The selection may name layers of the previous warp, which the revert below removes.
    m_selection.Clear();
    // The previous warp is taken back: the untouched strokes are in place again.
    if (m_revert && undo)
        if (UT_Command* back = m_revert->Execute())
            undo->AddUndo(new RevertStep(back, std::move(before)), Label());
    // Positions are followed from here on, where the lifted strokes were taken.
    changes.Clear();

    // The old command is deleted only once the new one exists. If WriteWarp throws, m_revert still
    // points to a live command that ResetTool can delete.
    UT_Command* revert = WriteWarp(*m_context, access, drawing, mapped, untouched, m_selection, changes);
    delete m_revert;
    m_revert = revert;
}

// Records every change made through the access and returns it as the command that takes the warp
// back. New layers come first, then the untouched strokes are found again and erased. It empties
// mapped and leaves selection empty.
UT_Command* DT_LatticeTool::WriteWarp(DT_ToolContext& context, GR_DrawingAccess& access, GR_VectorDrawingObj& drawing,
                                      DT_DrawingSelection::ContainerMap& mapped, DB_MemFile& untouched,
                                      DT_DrawingSelection& selection, DT_DrawingSelection::ChangeListener& changes)
{
    DT_Util::UndoListener recorder;
    {
        DT_AccessListening recording(access, recorder);
        std::vector<GR_Layer*> sources;
        // Runs from the last position to the first, so an inserted layer does not shift positions
        // still to be looked up. With sources at 2 and 5, a layer above 5 leaves 2 in place; in
        // the other order, the one above 2 would push 5 to 6.
        for (auto it = mapped.rbegin(); it != mapped.rend(); ++it) {
            GR_Layer* layer = drawing.GetLayerAt(it->first);
            if (!layer) {
                // No layer will take these strokes over, so they are deleted here.
                for (GR_StrokeData* data : it->second.strokes)
                    delete data;
                it->second.strokes.clear();
                continue;
            }
            // The access takes the stroke data over.
            access.CreateLayerAbove(it->second.strokes, layer->GetType(), layer);
            // Emptied at once, because the caller clears mapped when something throws and would
            // otherwise free strokes the access now owns.
            it->second.strokes.clear();
            sources.push_back(layer);
        }
        mapped.clear();
        selection.Clear();
        untouched.Reset();
        {
            CPersistentStore store(&untouched, true);
            // The new layers have moved the recorded positions; changes has followed those moves
            // and lets the strokes be found where they are now.
            selection.RestoreStrokes(context, store, &changes);
        }
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // Only layers that received a warped copy lose their untouched strokes.
        for (GR_Layer* layer : sources)
            DT_SelectionManipulator::DeleteSelection(access, selection, *layer);
        access.EndOperations(true);
        // The strokes it names have just been erased.
        selection.Clear();
    }
    // Retrieved after the inner scope has ended, when listening is over and the recording
    // complete.
    return recorder.Retrieve();
}

// ---------------------------------------------------------------- drawing, keys, cursor

void DT_LatticeTool::Draw(CGraphicOps& ops)
{
    DT_DrawingSelection::ContainerMap shown;
    // Once a warp is written, the selection holds warped strokes, and mapping those would apply
    // the lattice twice. The lifted ones are therefore preferred; the selection serves until the
    // first warp.
    if (!m_lifted.empty())
        m_lattice.GetTransformedStrokes(m_lifted, shown);
    else if (!m_selection.IsEmpty())
        m_lattice.GetTransformedStrokes(m_selection, shown);
    m_lattice.DrawStrokes(ops, shown);
    DT_SelectionManipulator::ClearContainer(shown);
    m_lattice.Draw(ops);
}

bool DT_LatticeTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (!key.escapeKey())
        return false;
    // Escape during a drag also cancels it: the state is kIdle and the recorder gone, so the
    // release writes nothing.
    ResetTool();
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
    return true;
}

int DT_LatticeTool::GetCursor(const UT_Point& point)
{
    using Cursor = RM_CursorManagerInterface;
    // A running recorder or drag decides the cursor before hovering does, so it does not flicker
    // while passing over anchors.
    if (m_recorder)
        return dynamic_cast<DT_LassoRecorder*>(m_recorder.get()) ? Cursor::kSelectLasso : Cursor::kPerspective;
    if (m_state == kMirroredDrag)
        return Cursor::kPerspectiveReset;
    if (m_state == kCornerDrag)
        return Cursor::kPerspectiveAction;
    const PL_Keyboard::Flags now(true);
    const CGraphicOps* ops = GetCurrentGrOps();
    const int anchor = ops ? m_lattice.IsOverAManipulator(*ops, point) : 0;
    // Only even anchors offer the mirrored drag: with the key held, 2 shows the reset cursor and 3
    // the ordinary anchor one. Zero is ruled out separately, since 0 % 2 is 0 as well.
    if (now.PerspectiveMirrorPoint() && anchor != 0 && anchor % 2 == 0)
        return Cursor::kPerspectiveReset;
    if (anchor != 0)
        return Cursor::kPerspectiveOn;
    if (now.IsLassoKeyPressed())
        return Cursor::kSelectLasso;
    return Cursor::kPerspective;
}

// ---------------------------------------------------------------- selection

bool DT_LatticeTool::SelectionExist() const { return !m_selection.IsEmpty(); }

void DT_LatticeTool::SetEmptySelection() { ResetTool(); }

bool DT_LatticeTool::SelectAll()
{
    // Happens before the checks, so the old selection is lost even when false is returned for an
    // empty or non-vector drawing.
    ResetTool();
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj());
    if (!drawing || drawing->GetLayerCount() == 0)
        return false;
    for (int i = 0; i < drawing->GetLayerCount(); ++i)
        if (GR_Layer* layer = drawing->GetLayerAt(unsigned(i)))
            m_selection.AddToSelection(*layer);
    layLattice();
    return true;
}

bool DT_LatticeTool::IsSupportingFeature(Feature feature) const
{
    // True when no requested bit lies outside the mask. With a mask of binary 0110, 0010 would
    // pass and 1010 would not; a request of 0 passes.
    return (unsigned(feature) & ~kLatticeToolMask) == 0;
}

// ---------------------------------------------------------------- the tool record

bool DT_LatticeTool::StoreSelection(CPersistentStore& store)
{
    // RestoreSelection reads in exactly this order: drawing key, state, lifted layers with strokes
    // and regions, revert command, lattice with selection. A change here needs the same change
    // there.
    store << m_context->GetCurrentDrawingId();
    store << int32_t(m_state);
    store << uint32_t(m_lifted.size());
    for (const auto& [position, container] : m_lifted) {
        store << position;
        store << uint32_t(container.strokes.size());
        for (const GR_StrokeData* data : container.strokes)
            data->Store(store, true);
        DT_DrawingSelection::StoreTopography(store, container.regions);
    }
    DT_Util::StoreCommand(store, m_revert);
    return m_lattice.StoreSelection(store, m_selection, *m_context);
}

// Replaces the tool's whole state with the record. It returns false, with the tool reset, when the
// record belongs to another drawing than the current one.
bool DT_LatticeTool::RestoreSelection(CPersistentStore& store)
{
    ResetTool();
    AS_DrawingKey key;
    store >> key;
    int32_t state = 0;
    store >> state;
    // A stored number outside kIdle to kApplied falls back to kIdle.
    m_state = state >= kIdle && state <= kApplied ? state : kIdle;
    // A position and a stroke count at least.
    const uint32_t layers = store.ReadCount(8);
    for (uint32_t l = 0; l < layers; ++l) {
        UT_NodePosition position;
        store >> position;
        DT_DrawingSelection::StrokeDataContainer& container = m_lifted[position];
        const uint32_t strokes = store.ReadCount(4);
        for (uint32_t s = 0; s < strokes; ++s) {
            auto* data = new GR_StrokeData;
            // Put into the container before loading, so that the tool already owns the stroke if
            // Load throws.
            container.strokes.push_back(data);
            data->Load(store, true);
        }
        DT_DrawingSelection::RestoreTopography(store, container.regions);
    }
    m_revert = DT_Util::LoadCommand(store);
    m_lattice.RestoreSelection(store, m_selection, *m_context);
    // Compared only after everything has been read, so the store stands behind the record in
    // either case.
    if (key != m_context->GetCurrentDrawingId()) {
        ResetTool();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the tool table

void DT_AddLatticeToolRow()
{
    DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kPerspective,
                                    [](DT_ToolContext& context) -> CDrawTool* { return new DT_LatticeTool(&context); });
}

namespace {

// Its initializer is run for its effect: the row is added to the tool table during static
// initialization, without a call from elsewhere.
const bool g_registered = [] {
    DT_AddLatticeToolRow();
    return true;
}();

} // namespace
