// The cutter's copy and paste (the select tool's clipboard stream) and its
// selection record.
#include "edittools/cutter/DT_CutterTool.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CDopeSheetObj.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_ToolManager.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QWidget>

namespace {

using Clip = DT_SelectToolClipboard;

// Layer positions deeper than this are made by no editing path.
constexpr uint32_t kMaxPositionDepth = 64;

// Every top-level layer-tree node of the drawing that neither is nor holds a
// piece position erased, and every layer inside a kept group that is not
// part of a piece: what stays is the piece.
void KeepOnly(GR_VectorDrawingObj& drawing, const std::set<UT_NodePosition>& pieces)
{
    // True for a piece position and for whatever lies under one, since each prefix of p is tried.
    // With the piece {0,2}, the position {0,2,5} matches at its second prefix, so the whole
    // subtree is kept unvisited.
    auto underPiece = [&](const UT_NodePosition& p) {
        UT_NodePosition prefix;
        for (unsigned index : p.Indexes()) {
            prefix.Append(index);
            if (pieces.count(prefix))
                return true;
        }
        return false;
    };
    // True when p is a piece or an ancestor of one. This rests on positions sorting index by index
    // with a prefix before its extensions: the first piece not less than p is then a descendant of
    // p if there is one. For p = {0,1} and pieces {0,0} and {0,1,4}, lower_bound gives {0,1,4},
    // whose start equals p.
    auto holdsPiece = [&](const UT_NodePosition& p) {
        const auto it = pieces.lower_bound(p);
        if (it == pieces.end())
            return false;
        const auto& a = p.Indexes();
        const auto& b = it->Indexes();
        return b.size() >= a.size() && std::equal(a.begin(), a.end(), b.begin());
    };
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    // Depth first, last child first, so that positions met later stay valid.
    std::vector<UT_NodePosition> doomed;
    // The walk only collects positions. Nothing is erased until it is over, so the node pointers
    // on the stack stay valid and the indexes counted here still match the tree.
    std::vector<std::pair<const UT_Node*, UT_NodePosition>> stack;
    if (const UT_Node* root = drawing.GetConstRootnode()) {
        unsigned i = 0;
        for (const UT_Node* c = root->GetFirstChild(); c; c = c->GetNext(), ++i)
            stack.emplace_back(c, UT_NodePosition{0, i});
    }
    std::vector<UT_NodePosition> visit;
    while (!stack.empty()) {
        auto [node, position] = stack.back();
        stack.pop_back();
        if (underPiece(position))
            continue;
        if (!holdsPiece(position)) {
            // The children of a doomed node are not visited, because they go with it. No collected
            // position therefore lies under another one.
            doomed.push_back(position);
            continue;
        }
        unsigned i = 0;
        for (const UT_Node* c = node->GetFirstChild(); c; c = c->GetNext(), ++i) {
            UT_NodePosition child = position;
            child.Append(i);
            stack.emplace_back(c, child);
        }
    }
    // Erasing from the highest position down keeps the lower ones true. With {0,1} and {0,3}
    // doomed, {0,3} goes first; the other way round, the loss of {0,1} would turn {0,3} into {0,2}
    // and the wrong node would be erased.
    std::sort(doomed.begin(), doomed.end());
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        access.EraseNodeAt(*it);
}

} // namespace

// ---------------------------------------------------------------- copy

void DT_CutterTool::SerializeToStore(CPersistentStore& store)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    if (!vector)
        return;
    std::unique_ptr<GR_VectorDrawingObj> copy;
    std::set<UT_NodePosition> positions;
    const int32_t state = GetState();
    // In these two states the working drawing already holds the piece as it stands, so a deep copy
    // of it is enough. The other states, a piece being dragged among them, go through a fresh cut
    // into local variables.
    if (state == kApplied || state == kCut) {
        if (!workingIsCurrent())
            return;
        GR_VectorDrawingObj* deep = nullptr;
        DB_CopyObject(m_working.get(), deep, store.GetPalettes(), store.GetDopeSheetId());
        copy.reset(deep);
        positions = m_positions;
    } else {
        // A fresh cut of the drawing along the path; the tool's own pieces stay.
        const std::vector<GR_BezierPath2d> pieces = m_cuttingPieces;
        CutCurrentDrawing(copy, positions);
        m_cuttingPieces = pieces;
    }
    // Nothing has been written to the store yet, so leaving here leaves no partial stream. The
    // test must also come before KeepOnly, which would erase every top-level node if given no
    // piece positions.
    if (!copy || positions.empty())
        return;
    KeepOnly(*copy, positions);

    const UT_Id pasteId;
    const AS_DrawingKey source = m_context->GetCurrentDrawingId();
    // A copy restarts the cascade: its own drawing starts at zero offsets.
    vector->ClearPasteOffsetMap();
    // The id and source key set here are the same ones that go into the stream below; keep the two
    // in step.
    vector->SetPasteID(pasteId);
    vector->SetPasteOffsetMap(source, {GR_Vector2d(0.0, 0.0), GR_Vector2d(0.0, 0.0)});

    Clip::ColorMap colours;
    Clip::BuilSelectionColorMap(copy.get(), colours, store.GetPalettes(), store.GetDopeSheetId());
    // After KeepOnly the top-level nodes are just the piece and the groups holding it, so all of
    // them can be selected.
    DT_DrawingSelection all;
    if (UT_Node* root = copy->GetRootnode())
        for (const UT_Node* node = root->GetFirstChild(); node; node = node->GetNext())
            all.AddToSelection(*node);
    // The strokes collected here belong to this method and must be released with FreeStrokes on
    // both ways out. Their keys are positions in the trimmed copy, which is why the layer types
    // are collected from that copy and not from the working drawing.
    Clip::ContainerMap strokes;
    DT_SelectionManipulator untransformed;
    untransformed.GetOriginalStrokes(all, strokes);
    Clip::TypeMap types;
    Clip::CollectLayerTypes(*copy, strokes, types);
    // The stream ends with the text and page-element counts (both 0), as the
    // select tool's readers expect them.
    try {
        Clip::WriteStream(store, pasteId, source, colours, strokes, types, Clip::TextVector(),
                          DT_DrawingSelection::PageElementContainer());
    } catch (...) {
        Clip::FreeStrokes(strokes);
        throw;
    }
    Clip::FreeStrokes(strokes);
}

// ---------------------------------------------------------------- paste

void DT_CutterTool::ReinsertSelectionFromStore(StrokesByPosition& strokes, const TypesByPosition& types,
                                               const GR_Vector2d& offset, GR_DrawingAccess& access,
                                               std::set<UT_NodePosition>& positions)
{
    Clip::TypeMap clipTypes(types.begin(), types.end());
    // The positions returned may lie deeper than the top level, so they are cut to their first two
    // indexes below. Strokes placed at {0,5,0} and {0,5,1} both name {0,5}, and the set keeps it
    // once.
    const std::vector<UT_NodePosition> made =
        Clip::ReinsertSelectionFromStore(strokes, clipTypes, offset, access, nullptr);
    // The piece is named by the new top-level nodes.
    for (const UT_NodePosition& p : made)
        if (p.Depth() >= 2)
            positions.insert(UT_NodePosition{p.Indexes()[0], p.Indexes()[1]});
}

// Reads the stream, inserts its strokes into the current drawing under one undo mark, then takes a
// new working copy of the result. The new strokes become the piece, in the same state as after a
// cut.
bool DT_CutterTool::AddFromStore(CPersistentStore& store)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    if (!vector)
        return false;
    // The whole stream first: a damaged one raises before anything changes.
    Clip::PasteContent content;
    if (!Clip::ReadStream(store, content))
        return false;
    if (content.strokes.empty())
        return false;

    // Reached only when the stream has a known header and holds strokes, so a refused paste leaves
    // an existing piece as it was.
    ResetTool();
    if (DT_Selection* selection = vector->GetSelection()) {
        selection->GetPaintedZoneSelection().Clear();
        selection->FlushBackup();
    }
    UT_UndoRedoManager* undo = m_context->GetUndoManager();
    // The mark is opened before the colours are recovered and the drawing is loaded, so that both
    // fall within it. The way out after a failed load cancels it; the later ones close it.
    if (undo)
        undo->OpenUndoMark();
    Clip::RecoverColors(store, content.colors);
    // LoadDrawingObj reports through this flag whether the drawing was already there. If it was
    // not, no drawing undo is begun and the mark is labelled as the creation of a drawing.
    bool existed = true;
    if (!m_context->LoadDrawingObj(&existed) || !currentVectorDrawing()) {
        if (undo)
            undo->CancelUndoMark();
        return false;
    }
    const UT_String label("P&aste");
    if (existed)
        vector->BeginUndo(label);
    // BeginUndo and EndUndo are paired through the same flag, on the normal way and in the
    // handler. A failure must still end the capture and close the mark before it goes on to the
    // caller, or both would stay open.
    try {
        UT_Rect view;
        DT_DrawingToolManager* manager = m_context->GetManager();
        CCanvasViewInterface* canvasView = manager ? manager->GetDrawingView() : nullptr;
        CGraphicOps* ops = GetCurrentGrOps();
        if (QWidget* widget = canvasView ? canvasView->GetWindowWidget() : nullptr)
            PL_Window(widget).GetClientRect(view);
        else if (ops)
            view = ops->GetWindowCoord();
        // Without graphics the strokes keep their stored place. The view rectangle matters only to
        // the offset calculation, which is skipped in that case.
        GR_Vector2d offset(0.0, 0.0);
        if (ops)
            offset = Clip::OffsetForPastedObjects(*vector, *ops, view, content.strokes, content.texts);
        ReinsertSelectionFromStore(content.strokes, content.types, offset, vector->GetCurrentDrawingAccess(),
                                   m_positions);
    } catch (...) {
        if (existed)
            vector->EndUndo();
        if (undo)
            undo->CloseUndoMark(UT_String(existed ? "P&aste" : "Create Drawing"));
        throw;
    }
    if (existed)
        vector->EndUndo();
    if (undo)
        undo->CloseUndoMark(UT_String(existed ? "P&aste" : "Create Drawing"));

    // The cached box belongs to the previous piece; emptied, it is computed again when next
    // needed.
    m_pieceBox.SetEmpty();
    GR_VectorDrawingObj* copy = nullptr;
    // The copy is taken after the insertion, so the positions gathered in the current drawing name
    // the same layers in the working copy.
    DB_CopyObject(currentVectorDrawing(), copy, store.GetPalettes(), store.GetDopeSheetId());
    // The trackers follow layers of the old working copy, so they have to go before the reset
    // destroys it.
    stopFollowing();
    m_working.reset(copy);
    m_source = m_working ? currentVectorDrawing() : nullptr;
    UpdateSelection();
    layLattice();
    if (m_working && !m_positions.empty())
        m_perspectiveState = kCut;
    else
        ResetTool();
    invalidate();
    return true;
}

// ---------------------------------------------------------------- selection record

bool DT_CutterTool::StoreSelection(CPersistentStore& store)
{
    // RestoreSelection reads these values in this very order: key, path, flag, the optional
    // positions and pieces, then the pivot. A change here needs the same change there.
    store << (m_context ? m_context->GetCurrentDrawingId() : AS_DrawingKey());
    store << m_cuttingPath;
    // A piece that is cut or dragged but not applied is stored as its path alone, and restoring
    // cuts the drawing again along that path.
    const bool applied = GetState() == kApplied;
    store << applied;
    if (applied) {
        store << uint32_t(m_positions.size());
        for (const UT_NodePosition& p : m_positions) {
            // A position is written as its depth and then its indexes: {0,3,1} becomes 3, 0, 3, 1.
            store << uint32_t(p.Depth());
            for (unsigned index : p.Indexes())
                store << uint32_t(index);
        }
        store << uint32_t(m_cuttingPieces.size());
        for (const GR_BezierPath2d& piece : m_cuttingPieces)
            store << piece;
    }
    const GR_Vector2d& pivot = m_manipulator.GetPivotOffset();
    store << float(pivot.x) << float(pivot.y);
    return CDrawTool::StoreSelection(store);
}

// Reads the record into local variables and checks it, then rebuilds the piece. An applied piece
// is found again by its stored positions, while any other is cut anew along the path.
bool DT_CutterTool::RestoreSelection(CPersistentStore& store)
{
    // Everything is read before the tool changes.
    AS_DrawingKey key;
    store >> key;
    GR_BezierPath2d path;
    store >> path;
    if (!path.IsFinite())
        store.ThrowDamaged();
    bool applied = false;
    store >> applied;
    std::set<UT_NodePosition> positions;
    std::vector<GR_BezierPath2d> pieces;
    if (applied) {
        const uint32_t n = store.ReadCount(4 + 4);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t depth = store.ReadCount(4);
            // A position needs the root index and at least one index below it, hence two. The
            // upper limit also bounds the loop that follows.
            if (depth < 2 || depth > kMaxPositionDepth)
                store.ThrowDamaged();
            UT_NodePosition p;
            for (uint32_t k = 0; k < depth; ++k) {
                uint32_t index = 0;
                store >> index;
                p.Append(index);
            }
            // The first index stands for the root, which is always 0 in the positions this code
            // builds.
            if (p.Indexes()[0] != 0)
                store.ThrowDamaged();
            positions.insert(p);
        }
        const uint32_t m = store.ReadCount(4);
        for (uint32_t i = 0; i < m; ++i) {
            GR_BezierPath2d piece;
            store >> piece;
            if (!piece.IsFinite())
                store.ThrowDamaged();
            pieces.push_back(piece);
        }
    }
    float x = 0.0f, y = 0.0f;
    store >> x >> y;
    if (!std::isfinite(x) || !std::isfinite(y))
        store.ThrowDamaged();

    GR_VectorDrawingObj* current = currentVectorDrawing();
    // The record counts only for the drawing it was taken from. With another drawing current, both
    // branches end in ResetTool and the stored path and positions are dropped.
    const bool matches = m_context && key == m_context->GetCurrentDrawingId();
    if (applied) {
        m_pieceBox.SetEmpty();
        stopFollowing();
        m_working.reset();
        if (current && matches) {
            // The palettes and the id for the copy come from the scene of the current cell.
            // Without a scene the copy is made with no palettes and the id -1.
            const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
            CDopeSheetObj* scene = it.GetDopeSheet();
            GR_VectorDrawingObj* copy = nullptr;
            DB_CopyObject(current, copy, scene ? scene->GetPalList() : nullptr,
                          scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1));
            m_working.reset(copy);
            m_source = m_working ? current : nullptr;
            m_cuttingPath = path;
            m_positions = positions;
            m_cuttingPieces = pieces;
            m_perspectiveState = kApplied;
            // Positions that name nothing of this drawing are no piece.
            if (!m_working || pieceLayers().empty())
                ResetTool();
        } else {
            ResetTool();
        }
    } else if (matches) {
        // The state starts at no piece and rises to kCut only when the cut yields a working
        // drawing, path pieces and positions. An empty path skips the cut, leaves the positions
        // empty and so ends in a reset.
        m_cuttingPath = path;
        stopFollowing();
        m_working.reset();
        m_positions.clear();
        m_perspectiveState = kNoPiece;
        if (path.GetNumPoints() > 0) {
            cutNow();
            if (m_working && !m_cuttingPieces.empty() && !m_positions.empty())
                m_perspectiveState = kCut;
        }
        if (m_positions.empty())
            ResetTool();
    } else {
        ResetTool();
    }
    // This comes after all the branches, so the stored offset is put in place even where the tool
    // was reset.
    m_manipulator.SetPivotOffset(GR_Vector2d(x, y));
    m_recorder.reset();
    UpdateSelection();
    layLattice();
    return CDrawTool::RestoreSelection(store);
}
