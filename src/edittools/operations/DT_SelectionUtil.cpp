/*
 * Edits what is selected in the current drawing: restacking, grouping, ungrouping, transforming
 * and merging. An operation reduces the selected layers to top-level positions, resolves those to
 * node pointers, and changes the tree through GR_DrawingAccess between BeginOperations and
 * EndOperations, inside an undo step. Positions go stale with each insertion or move, so work runs
 * from the highest position down or re-reads a node's position just before use. Afterwards the
 * selection is cleared, refilled with the results and passed to Settle. Text layers live in a
 * second tree with undo commands of their own, and page elements go through separate commands.
 */
#include "edittools/operations/DT_SelectionUtil.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CDopeSheetObj.h"
#include "drawtools/text/DT_SwapTextLayerCommand.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "edittools/pages/DT_PageElementCommands.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/edit/GR_Merge.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolsSettings.h"
#include "views/undo/DT_UndoListener.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_SelectionUtil", text)); }

// The scene of the current cell, as the page-element commands name it.
AS_DopeSheetId CurrentSceneId()
{
    // Without a current dope sheet the id is -1.
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    return it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
}

// After an operation: the selection backed up for the selection's own undo
// and the view redrawn.
void Settle(DT_VectorToolContext& context, DT_Selection& selection)
{
    selection.Backup(context);
    if (DT_DrawingToolManager* manager = context.GetManager())
        manager->InvalidateView();
}

// The leading 0 stands for the root and the second index for the child under it, the same
// two-index form that Sg_GetAllPrimaryPositions collects.
UT_NodePosition TopLevel(unsigned index) { return UT_NodePosition{0, index}; }

// The same position with its last index replaced.
UT_NodePosition WithLastIndex(const UT_NodePosition& position, unsigned index)
{
    // {0, 4} with index 5 gives {0, 5}. An empty position gives {5}, as the loop then copies
    // nothing.
    UT_NodePosition out;
    const std::vector<unsigned>& indexes = position.Indexes();
    for (std::size_t i = 0; i + 1 < indexes.size(); ++i)
        out.Append(indexes[i]);
    out.Append(index);
    return out;
}

// Siblings are walked in the loop and only children recurse, so the recursion is as deep as the
// tree, not as long as a layer list. A null node ends it.
void CollectNodes(const UT_Node* node, std::set<const UT_Node*>& out)
{
    for (; node; node = node->GetNext()) {
        out.insert(node);
        CollectNodes(node->GetFirstChild(), out);
    }
}

// Every node of both trees: results are selected only while they exist.
std::set<const UT_Node*> LiveNodes(const GR_VectorDrawingObj& drawing)
{
    // The set serves to compare addresses: a remembered node pointer is looked up here first and
    // dereferenced only when found, since the node may have been deleted meanwhile.
    std::set<const UT_Node*> out;
    if (const UT_Node* root = drawing.GetConstRootnode())
        CollectNodes(root, out);
    if (const UT_Node* root = drawing.GetTextRootnode())
        CollectNodes(root, out);
    return out;
}

// Maximal runs of consecutive values of a sorted list, lowest run first.
std::vector<std::pair<unsigned, unsigned>> Runs(const std::vector<unsigned>& sorted)
{
    // The sorted list 1, 2, 4 gives the runs (1, 2) and (4, 4). The list has to be ascending and
    // free of duplicates: a repeated value would open a run of its own.
    std::vector<std::pair<unsigned, unsigned>> runs;
    for (unsigned v : sorted) {
        if (!runs.empty() && runs.back().second + 1 == v)
            runs.back().second = v;
        else
            runs.emplace_back(v, v);
    }
    return runs;
}

DB_MemFile* ToolSelection(DT_ToolContext& context)
{
    // Null when the context has no tool manager; the text commands are then built without a stored
    // tool selection.
    DT_DrawingToolManager* manager = context.GetManager();
    return manager ? DT_SwapTextLayerCommand::StoreCurrentToolSelection(*manager) : nullptr;
}

// A run of k + 1 nodes is lifted just above the node b over it (forward) or
// lowered just below the node b under it (backward), in order; runs at the
// top or the bottom stay. The moves go through move(to, from), which reports
// where the node landed. The highest run goes first so lower ones keep their
// indexes.
template <class Move>
void RestackRuns(const std::vector<unsigned>& sorted, unsigned count, bool forward, Move move)
{
    // The target index counts the node still in its old place. With A B C D E and the run 1 to 2,
    // forward calls move(4, 1) twice: A C D B E, then A D B C E. The source index stays i0 because
    // the next node of the run drops into the gap.
    const auto runs = Runs(sorted);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const unsigned i0 = run->first;
        const unsigned ik = run->second;
        const unsigned moves = ik - i0 + 1;
        if (forward) {
            // The node over the run; when the run ends at the last index there is none and the run
            // stays.
            const unsigned b = ik + 1;
            if (b >= count)
                continue;
            for (unsigned i = 0; i < moves; ++i)
                move(b + 1, i0);
        } else {
            // Tested before the subtraction below, which would wrap around for an unsigned 0.
            if (i0 == 0)
                continue;
            // Backward takes the top node of the run each time. With A B C D E and the run 1 to 2,
            // move(0, 2) twice gives C A B D E, then B C A D E, so B stays below C.
            const unsigned b = i0 - 1;
            for (unsigned i = 0; i < moves; ++i)
                move(b, ik);
        }
    }
}

} // namespace

// ---------------------------------------------------------------- helpers

GR_Matrix2x3 DT_SelectionUtil::BuildSelectionTransformationMatrix(DT_Selection& selection, const GR_Matrix2x3& m)
{
    // Wraps m so that it acts about the centre of the selection: with the centre at (10, 5), a
    // pure scaling by 2 leaves (10, 5) in place and sends (11, 5) to (12, 5). An empty box uses
    // the origin, which leaves m as it is.
    const GR_Box2d box = selection.GetPaintedZoneSelection().GetBoundingBox();
    const GR_Point2d centre = box.IsEmpty() ? GR_Point2d() : box.GetCenter();
    const GR_Vector2d toCentre(centre.x, centre.y);
    // Row-vector order: the first factor applies first.
    return GR_Matrix2x3::CreateTranslate(-toCentre) * m * GR_Matrix2x3::CreateTranslate(toCentre);
}

// Cuts each layer's position down to its first two indexes, so a layer nested in a group stands
// for the whole outermost group: {0, 3, 1} and {0, 3, 2} both become {0, 3}, and the set keeps
// that once. Text layers are not gathered here.
void DT_SelectionUtil::Sg_GetAllPrimaryPositions(const DT_DrawingSelection& selection, std::set<UT_NodePosition>& out)
{
    for (const auto& entry : selection.GetLayers()) {
        const UT_NodePosition position(entry.first->GetLayerNode());
        if (position.Depth() < 2)
            continue;
        out.insert(UT_NodePosition{position.Indexes()[0], position.Indexes()[1]});
    }
}

// ---------------------------------------------------------------- stacking order

bool DT_SelectionUtil::ChangeZOrderOfPageElements(DT_VectorToolContext& context, DT_DrawingSelection& selection,
                                                  int action, const UT_String& label)
{
    // The action arrives as a plain int, so its range is checked before the cast to ZOrderAction
    // further down.
    DT_DrawingToolManager* manager = context.GetManager();
    if (!selection.HasPageElements() || !manager || action < kToFront || action > kToBack)
        return false;
    DT_PageElementCommand::ElementList elements;
    for (const auto& entry : selection.GetPageElements().byZOrder())
        elements.push_back(entry.second);
    DT_ChangePageElementZOrderCommand command(CurrentSceneId(), elements, *manager,
                                              DT_ChangePageElementZOrderCommand::ZOrderAction(action));
    // The command does its work only through the undo manager; without one nothing changes and the
    // result is false.
    if (UT_UndoRedoManager* undo = context.GetUndoManager())
        return undo->ExecuteCommand(&command, UT_LoadString(label, nullptr));
    return false;
}

void DT_SelectionUtil::SendToFront(DT_VectorToolContext& context, DT_Selection& selection)
{
    changeZOrder(context, selection, kToFront);
}

void DT_SelectionUtil::SendToBack(DT_VectorToolContext& context, DT_Selection& selection)
{
    changeZOrder(context, selection, kToBack);
}

void DT_SelectionUtil::UpOneLayer(DT_VectorToolContext& context, DT_Selection& selection)
{
    changeZOrder(context, selection, kForward);
}

void DT_SelectionUtil::DownOneLayer(DT_VectorToolContext& context, DT_Selection& selection)
{
    changeZOrder(context, selection, kBackward);
}

// ---------------------------------------------------------------- ungroup

bool DT_SelectionUtil::Ungroup(DT_VectorToolContext& context, DT_Selection& selection)
{
    // Replaces each selected group by its children at the same place in the stack. True once at
    // least one child has been moved out.
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    if (!zones.DetermineIfHasGroups())
        return false;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return false;
    std::set<UT_NodePosition> positions;
    Sg_GetAllPrimaryPositions(zones, positions);

    // What stays selected: the layers that were not in a group keep their
    // selected content; every released child is selected whole.
    std::vector<std::pair<GR_Layer*, DT_DrawingSelection::LayerEntry>> kept;
    // A layer whose primary node is its own node sits outside any group. Its entry is copied now
    // because the selection is cleared before it is rebuilt.
    for (const auto& entry : zones.GetLayers())
        if (DT_DrawingSelection::PrimaryNode(*entry.first) == entry.first->GetLayerNode())
            kept.emplace_back(entry.first, entry.second);
    std::vector<UT_Node*> released;

    DT_DrawingUndoRedo& undo = SafeUndoRedo(context);
    undo.BeginUndo(Tr("UnGroup Selection"));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    bool moved = false;
    // Highest group first: releasing the children of a group at index 5 shifts only what lies
    // above it, so a group at index 2 is still found under its collected position.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        UT_Node* node = drawing->GetNodeAt(*it);
        // Plain layers share the set of primary positions with the groups and have nothing to
        // release.
        if (!node || dynamic_cast<GR_LayerNode*>(node))
            continue;
        // The children are listed before the first move, since moving a child changes the sibling
        // links this loop follows.
        std::vector<UT_Node*> children;
        for (UT_Node* child = node->GetFirstChild(); child; child = child->GetNext())
            children.push_back(child);
        released.insert(released.end(), children.begin(), children.end());
        // Last child first, each to directly above the group: their order stays.
        const UT_NodePosition above{it->Indexes()[0], it->Indexes()[1] + 1};
        // For a group at index 2 holding X Y Z, the target is 3 each time: Z lands at 3, Y pushes
        // it to 4, then X pushes both up, leaving X Y Z above the group.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (access.MoveNode(above, UT_NodePosition(*child)))
                moved = true;
        // The emptied group is erased between two batches. It is still at its old index, as the
        // children went in above it. Reopening the batch keeps Begin and End paired for the next
        // group and for the call after the loop.
        access.EndOperations(true);
        access.EraseNodeAt(*it);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    }
    access.EndOperations(true);
    undo.EndUndo();

    zones.Clear();
    for (UT_Node* child : released)
        zones.AddToSelection(*child);
    for (const auto& [layer, entry] : kept) {
        // A layer without a node is no longer in the tree and is left out of the new selection.
        if (!layer->GetLayerNode())
            continue;
        for (GR_VectorStroke* stroke : entry.second) {
            GR_StyledStrokeData data(stroke, layer);
            zones.AddToSelection(access, &data);
        }
        for (GR_Contour* contour : entry.first) {
            GR_SolidContourData data(contour, layer);
            zones.AddToSelection(access, &data);
        }
    }
    Settle(context, selection);
    return moved;
}

// ---------------------------------------------------------------- transform

void DT_SelectionUtil::TransformSelection(DT_VectorToolContext& context, DT_Selection& selection,
                                          const GR_Matrix2x3& m, bool replace, const UT_String& label)
{
    // Transforms text, page elements and strokes in turn, each part only as far as it is selected.
    // With replace the original strokes are deleted, without it the transformed copies join them.
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    // The selection is cleared while the drawing changes: work on a copy.
    const DT_DrawingSelection copy = zones;
    DT_SelectionManipulator manipulator;
    DT_SelectionManipulator::ContainerMap map;
    // Collects transformed stroke copies by the position of their source layer; the drawing itself
    // is not changed until the insertion below.
    manipulator.GetTransformedStrokes(copy, map, m);
    const bool extracted = !map.empty();

    // Text gets its own undo step under the same label, closed before the one for strokes is
    // opened.
    DT_DrawingUndoRedo& undo = SafeUndoRedo(context);
    std::vector<GR_TextLayer*> changed;
    undo.BeginUndo(label);
    manipulator.TransformTextLayers(copy, m, context, changed);
    undo.EndUndo();

    DT_SelectionManipulator::PageElementContainer elements;
    if (copy.HasPageElements()) {
        // A pure translation always carries the content along.
        const bool translation = m.a == 1.0 && m.b == 0.0 && m.c == 0.0 && m.d == 1.0;
        const DT_ToolsSettings* settings = context.GetSettings();
        // A matrix with a, b, c, d of 1, 0, 0, 1 moves the content whatever the setting says. A
        // scaling or rotation moves it only if the setting is on, and not at all when there are no
        // settings.
        const bool content = translation || (settings && settings->m_transformPanelContent);
        manipulator.TransformPageElements(context, copy, elements, m, !replace, content);
    }

    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (extracted) {
        // The listener is attached before the first change and read after EndOperations, so it can
        // name the layers that came out of the batch. It is a local object and has to be removed
        // again before this block ends.
        undo.BeginUndo(label);
        GR_DrawingAccess::GR_ChangeListener listener;
        access.AddListener(&listener);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // Layers looked up before any is made: each new one shifts the
        // positions above it. The highest goes first.
        std::vector<std::pair<GR_Layer*, DT_SelectionManipulator::StrokeDataContainer*>> targets;
        for (auto it = map.rbegin(); it != map.rend(); ++it)
            targets.emplace_back(drawing ? drawing->GetLayerAt(it->first) : nullptr, &it->second);
        for (auto& [layer, container] : targets) {
            // Strokes that find no layer stay in the container for ClearContainer to deal with.
            if (!layer || container->strokes.empty())
                continue;
            if (GR_Layer* made = access.CreateLayerAbove(layer->GetType(), layer->GetLayerNode())) {
                // Insert takes the copies over.
                access.Insert(container->strokes, made);
                // The inserted strokes now belong to the drawing, so the container must forget
                // them before ClearContainer runs over the map.
                container->strokes.clear();
            }
        }
        DT_SelectionManipulator::ClearContainer(map);
        // Deletion follows the insertions and goes by the copy, so the new layers are not part of
        // what is deleted.
        if (replace)
            DT_SelectionManipulator::DeleteSelection(access, copy);
        access.EndOperations(true);
        zones.Clear();
        access.RemoveListener(&listener);
        undo.EndUndo();
        std::vector<GR_Layer*> made;
        if (drawing)
            listener.GetAllNewLayers(*drawing, made);
        for (GR_Layer* layer : made)
            if (layer)
                zones.AddToSelection(*layer);
        // When text changed as well, the block below settles once for both, after the text has
        // joined the selection.
        if (changed.empty())
            Settle(context, selection);
    }

    if (!changed.empty()) {
        // After a stroke extraction the selection already holds the new layers, and clearing it
        // would drop them. Otherwise it still holds the old content.
        if (!extracted)
            zones.Clear();
        for (GR_TextLayer* text : changed)
            zones.AddToSelection(*text);
        Settle(context, selection);
        if (drawing)
            drawing->UpdateModificationFlags();
    }

    // Page elements replace whatever the steps above selected, so in a mixed selection only the
    // elements remain selected.
    if (!elements.empty()) {
        zones.Clear();
        zones.AddToSelection(elements);
        selection.Backup(context);
    }
}

// ---------------------------------------------------------------- stacking order

void DT_SelectionUtil::changeZOrder(DT_VectorToolContext& context, DT_Selection& selection, ZOrderAction action)
{
    // Indexed by the action, so the order of the labels has to follow ZOrderAction.
    static const char* const kLabels[] = {"Bring to Front", "Bring Forward", "Send Backward", "Send to Back"};
    const UT_String label = Tr(kLabels[action]);
    if (context.IsLocked() || selection.Empty())
        return;
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    if (zones.HasPageElements()) {
        // Strokes selected with them stay where they are.
        ChangeZOrderOfPageElements(context, zones, action, label);
        return;
    }
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    UT_UndoRedoManager* undoManager = context.GetUndoManager();
    // The undo manager is needed here beyond the drawing's own undo, because each text change is
    // handed to it as a separate command.
    if (!drawing || !undoManager)
        return;

    // The primary nodes, highest first, followed by pointer: every
    // insertion shifts the positions above it.
    std::set<UT_NodePosition> positions;
    Sg_GetAllPrimaryPositions(zones, positions);
    std::vector<UT_Node*> nodes;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (UT_Node* node = drawing->GetNodeAt(*it))
            nodes.push_back(node);
    std::map<UT_NodePosition, GR_TextNode*> textPositions;
    for (const GR_TextLayer* text : zones.GetTextLayers())
        if (GR_TextNode* node = text->GetTextNode())
            textPositions.emplace(UT_NodePosition(node), node);

    // The mark encloses the drawing's undo step and the text commands added meanwhile, so the
    // whole reordering sits under one label. Both are closed in reverse order at the end.
    undoManager->OpenUndoMark();
    DT_DrawingUndoRedo& undo = SafeUndoRedo(context);
    undo.BeginUndo(label);
    // Copies are made from a copy: the drawing's changes may clear the selection.
    const DT_DrawingSelection copy = zones;
    std::vector<UT_Node*> results;
    std::vector<GR_TextNode*> textResults;
    std::vector<const GR_Layer*> copiedLayers;
    std::vector<GR_TextNode*> copiedTexts;

    // The slot a node is inserted at, counted before anything is removed. For index 2 among 5
    // nodes: front 5, back 0, forward 3 (just above the original), backward 2 (just below it). The
    // actual step over a neighbour comes later, in RestackRuns.
    auto slotOf = [action](unsigned index, unsigned front) -> unsigned {
        switch (action) {
        case kToFront: return front;
        case kToBack: return 0;
        case kForward: return index + 1;
        case kBackward: return index;
        }
        return index;
    };

    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    const UT_Node* root = drawing->GetRootnode();
    unsigned front = root ? root->CountImmediateChildren() : 0;
    for (UT_Node* node : nodes) {
        // Read anew in each turn, as the copies and moves before this one may have shifted the
        // node.
        const UT_NodePosition at(node);
        const UT_NodePosition target = WithLastIndex(at, slotOf(at.Indexes().back(), front));
        // A layer may be selected only in part, so it is not moved: a new layer is made from the
        // selection and the originals are deleted after the loop.
        if (auto* layerNode = dynamic_cast<GR_LayerNode*>(node)) {
            if (GR_LayerNode* made =
                    DT_SelectionManipulator::CreateLayerNodeAt(target, *layerNode->GetLayer(), copy, access))
                results.push_back(made);
            copiedLayers.push_back(layerNode->GetLayer());
            continue;
        }
        // A group moves whole to the front or the back; one step it stays.
        if (action == kToFront || action == kToBack) {
            access.MoveNode(target, at);
            // A moved group leaves a gap below, so the slot under the last placed node drops by
            // one. In A B C D E with groups B and C, C goes to 5 (A B D E C) and B to 4 (A D E B
            // C). A copied layer leaves its original in place, so front stays the same.
            if (action == kToFront)
                --front;
        }
        results.push_back(node);
    }
    const UT_Node* textRoot = drawing->GetTextRootnode();
    // Constant, unlike front: the originals are erased only after this loop, so inserting at the
    // same slot again puts each lower text just below the one before.
    const unsigned textFront = textRoot ? textRoot->CountImmediateChildren() : 0;
    for (auto it = textPositions.rbegin(); it != textPositions.rend(); ++it) {
        GR_TextNode* node = it->second;
        const UT_NodePosition at(node);
        const UT_NodePosition target = WithLastIndex(at, slotOf(at.Indexes().back(), textFront));
        GR_TextNode* made = node->GetTextLayer() ? DT_SelectionManipulator::CreateTextLayerNodeAt(
                                                       target, *node->GetTextLayer(), copy, access)
                                                 : nullptr;
        if (!made)
            continue;
        textResults.push_back(made);
        // The undo command records the copy at the place where it now stands, with kRemove as the
        // way back.
        undoManager->AddUndo(std::make_unique<DT_SwapTextLayerCommand>(*made, UT_NodePosition(made), *drawing,
                                                                       DT_SwapTextLayerCommand::kRemove,
                                                                       ToolSelection(context)),
                             UT_String("Delete Text"));
        copiedTexts.push_back(node);
    }
    // Deleted only when all copies exist, because the copies are made from these layers.
    for (const GR_Layer* layer : copiedLayers)
        DT_SelectionManipulator::DeleteSelection(access, copy, *layer);
    for (GR_TextNode* node : copiedTexts) {
        // The position is read just before the erase, since earlier erasures shift the texts that
        // remain.
        const UT_NodePosition at(node);
        // The selection may name only what exists when it is stored.
        if (node->GetTextLayer())
            zones.RemoveFromSelection(*node->GetTextLayer());
        // Built while the node is still in the tree; after the erase below its position and
        // content could no longer be taken from it.
        undoManager->AddUndo(std::make_unique<DT_SwapTextLayerCommand>(*node, at, *drawing,
                                                                       DT_SwapTextLayerCommand::kInsert,
                                                                       ToolSelection(context)),
                             UT_String("Delete Text"));
        access.EraseTextNodeAt(at);
    }
    access.EndOperations(true);

    // What the selection named may be gone now.
    zones.Clear();
    const std::set<const UT_Node*> live = LiveNodes(*drawing);
    // With A B C and B sent forward, the copy gives A B B' C. Once B is deleted this is A B' C,
    // and the run (1, 1) moves to slot 3: A C B'. If part of B stays, the copy passes C from index
    // 2 in the same way.
    if (action == kForward || action == kBackward) {
        // The copies sit next to their originals: runs of them now step
        // over the neighbour above or below.
        std::vector<unsigned> layerIndexes;
        // Groups fail the cast and therefore stay where they are for a single step.
        for (UT_Node* node : results)
            if (live.count(node) && dynamic_cast<GR_LayerNode*>(node))
                layerIndexes.push_back(UT_NodePosition(node).Indexes().back());
        std::vector<unsigned> textIndexes;
        for (GR_TextNode* node : textResults)
            if (live.count(node))
                textIndexes.push_back(UT_NodePosition(node).Indexes().back());
        // The results were gathered from the highest down, while Runs needs ascending indexes.
        std::sort(layerIndexes.begin(), layerIndexes.end());
        std::sort(textIndexes.begin(), textIndexes.end());
        const bool forward = action == kForward;

        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // Children are counted again, as copies were added and originals removed since the first
        // count.
        root = drawing->GetRootnode();
        RestackRuns(layerIndexes, root ? root->CountImmediateChildren() : 0, forward,
                    [&](unsigned to, unsigned from) { access.MoveNode(TopLevel(to), TopLevel(from)); });
        textRoot = drawing->GetTextRootnode();
        RestackRuns(textIndexes, textRoot ? textRoot->CountImmediateChildren() : 0, forward,
                    [&](unsigned to, unsigned from) {
                        UT_NodePosition landed;
                        // A move that fails or reports no landing place gets no undo entry, so
                        // undo does not reverse something that never happened.
                        if (!access.MoveTextNode(TopLevel(to), TopLevel(from), landed) || landed.IsEmpty())
                            return;
                        const UT_Node* moved = drawing->GetTextNodeAt(landed);
                        if (!moved)
                            return;
                        // Undone by moving it back from where it landed.
                        undoManager->AddUndo(std::make_unique<DT_SwapTextLayerCommand>(
                                                 *moved, TopLevel(from), *drawing, DT_SwapTextLayerCommand::kReorder,
                                                 ToolSelection(context), landed),
                                             UT_String("Move Text Layer"));
                    });
        access.EndOperations(true);
    }
    undo.EndUndo();
    undoManager->CloseUndoMark(label);

    zones.Clear();
    // A fresh set, taken after the second batch; the earlier one describes the tree before the
    // restacking.
    const std::set<const UT_Node*> after = LiveNodes(*drawing);
    for (UT_Node* node : results) {
        if (!after.count(node))
            continue;
        if (auto* layerNode = dynamic_cast<GR_LayerNode*>(node))
            zones.AddToSelection(*layerNode->GetLayer());
        else
            zones.AddToSelection(*node);
    }
    for (GR_TextNode* node : textResults)
        if (after.count(node) && node->GetTextLayer())
            zones.AddToSelection(*node->GetTextLayer());
    Settle(context, selection);
}

// ---------------------------------------------------------------- group

bool DT_SelectionUtil::Group(GR_DrawingAccess& access, DT_DrawingSelection& selection, UT_Node*& group)
{
    // Moves or copies the selected primary nodes into a new group directly above the highest of
    // them. The group comes back through the parameter, null if none was made. The caller provides
    // the undo step and selects the result.
    group = nullptr;
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing || selection.CountPrimaryObjects() < 2)
        return false;
    std::set<UT_NodePosition> positions;
    Sg_GetAllPrimaryPositions(selection, positions);
    if (positions.empty())
        return false;
    // Nodes looked up first: the group shifts nothing below it, but moves do.
    std::vector<UT_Node*> nodes;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (UT_Node* node = drawing->GetNodeAt(*it))
            nodes.push_back(node);
    const DT_DrawingSelection copy = selection;

    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    const UT_NodePosition& highest = *positions.rbegin();
    // With the highest node at {0, 5} the group is made at {0, 6}, so the nodes to be gathered
    // keep their places until the first of them moves.
    group = access.CreateGroupNodeAt(WithLastIndex(highest, highest.Indexes().back() + 1));
    if (!group) {
        // The batch is closed on this path too, or the access would be left inside an open
        // operation.
        access.EndOperations(true);
        return false;
    }
    std::vector<const GR_Layer*> copied;
    bool processed = false;
    DT_SelectionManipulator extractor;
    for (UT_Node* node : nodes) {
        // Each lands below the ones placed before it: their order stays.
        UT_NodePosition target(group);
        target.Append(0);
        if (auto* layerNode = dynamic_cast<GR_LayerNode*>(node)) {
            const GR_Layer& layer = *layerNode->GetLayer();
            GR_LayerNode* made = access.CreateLayerNodeAt(layer.GetType(), target);
            DT_SelectionManipulator::ContainerMap map;
            // Only the selected strokes of the layer are fetched, so the unselected part stays
            // outside the group in the original layer.
            extractor.GetOriginalStrokes(copy, layer, map);
            if (made)
                for (const auto& [where, container] : map)
                    for (const GR_StrokeData* data : container.strokes)
                        access.Insert(*data, made->GetLayer());
            // Insert was given each item by reference and the container was not emptied, so the
            // stroke data is released from the map here.
            DT_SelectionManipulator::ClearContainer(map);
            copied.push_back(&layer);
        } else {
            // A selected group goes in whole and becomes a group nested in the new one.
            access.MoveNode(target, UT_NodePosition(node));
        }
        processed = true;
    }
    for (const GR_Layer* layer : copied)
        DT_SelectionManipulator::DeleteSelection(access, copy, *layer);
    access.EndOperations(true);
    return processed;
}

void DT_SelectionUtil::Group(DT_VectorToolContext& context, DT_Selection& selection)
{
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    // Checked before BeginUndo so that a selection too small to group leaves no undo step behind.
    if (zones.CountPrimaryObjects() < 2)
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    DT_DrawingUndoRedo& undo = SafeUndoRedo(context);
    undo.BeginUndo(Tr("Group Selection"));
    UT_Node* group = nullptr;
    const bool grouped = Group(access, zones, group);
    undo.EndUndo();
    if (!grouped)
        return;
    zones.Clear();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    // The pointer is compared with the live nodes first, because closing the batch may have
    // removed the group.
    if (group && drawing && LiveNodes(*drawing).count(group))
        zones.AddToSelection(*group);
    Settle(context, selection);
}

// ---------------------------------------------------------------- flatten and optimize

void DT_SelectionUtil::MergeSelectionIntoOneLayer(DT_VectorToolContext& context, DT_Selection& selection)
{
    // Gathers the selected strokes into one new layer above the highest primary node: a layer for
    // each source first, then everything moved into the final one, and the originals deleted last.
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    std::set<UT_NodePosition> positions;
    Sg_GetAllPrimaryPositions(zones, positions);
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (positions.empty() || !drawing)
        return;
    const UT_NodePosition& highest = *positions.rbegin();
    // With the highest node at index 4 and two source layers, the intermediate layers go to 5 and
    // 6 and the final layer to 7.
    unsigned slot = highest.Indexes().back() + 1;
    const DT_DrawingSelection copy = zones;

    DT_DrawingUndoRedo& undo = SafeUndoRedo(context);
    undo.BeginUndo(Tr("Flatten Drawing"));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    DT_SelectionManipulator extractor;
    DT_SelectionManipulator::ContainerMap map;
    extractor.GetOriginalStrokes(copy, map);
    // The source layers before anything is made above them.
    GR_DrawingAccess::LayerSet sources;
    for (const auto& [where, container] : map)
        if (GR_Layer* layer = drawing->GetLayerAt(where))
            sources.insert(layer);
    std::vector<GR_VectorStroke*> created;
    // The map runs from the lowest position up, so the strokes of lower layers are created first
    // and reach the final layer first.
    for (const auto& [where, container] : map) {
        GR_LayerNode* node = access.CreateLayerNodeAt(GR_Layer::General, WithLastIndex(highest, slot));
        if (!node)
            continue;
        // Advanced only for a layer that was really made, so the slots stay without gaps.
        ++slot;
        for (const GR_StrokeData* data : container.strokes)
            if (GR_VectorStroke* stroke = access.Insert(*data, node->GetLayer()))
                created.push_back(stroke);
    }
    DT_SelectionManipulator::ClearContainer(map);
    GR_LayerNode* final = access.CreateLayerNodeAt(access.GetLayerType(sources), WithLastIndex(highest, slot));
    // Without a final layer the strokes stay in the intermediate layers and nothing is selected
    // afterwards.
    if (final)
        for (GR_VectorStroke* stroke : created)
            access.Move(stroke, final->GetLayer());
    DT_SelectionManipulator::DeleteSelection(access, copy);
    access.EndOperations(true);
    undo.EndUndo();

    zones.Clear();
    if (final && LiveNodes(*drawing).count(final))
        zones.AddToSelection(*final->GetLayer());
    Settle(context, selection);
}

void DT_SelectionUtil::MergeSelectionIntoNLayer(DT_VectorToolContext& context, DT_Selection& selection)
{
    // Merges the selected content in a separate drawing and pastes the result back, so the merge
    // does not touch unselected content. The number of resulting layers is whatever the merge
    // leaves.
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return;
    const DT_DrawingSelection copy = zones;
    DT_SelectionManipulator extractor;
    DT_SelectionManipulator::ContainerMap map;
    extractor.GetOriginalStrokes(copy, map);

    // The selected content, layer by layer, merged apart from the drawing.
    GR_VectorDrawingObj scratch;
    // Declared after scratch and so destroyed before it; the accessor does not outlive the drawing
    // it points to.
    GR_DrawingAccess scratchAccess(context.GetGrOps());
    scratchAccess.SetCurrentDrawing(&scratch);
    scratchAccess.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (auto& [where, container] : map) {
        const GR_Layer* source = drawing->GetLayerAt(where);
        // A position that no longer yields a layer falls back to the General type.
        const GR_Layer::LayerType type = source ? source->GetType() : GR_Layer::General;
        if (GR_Layer* layer = scratchAccess.CreateLayerAbove(type, nullptr)) {
            scratchAccess.Insert(container.strokes, layer);
            // Insert has taken these strokes over, so they must be out of the container before
            // ClearContainer runs.
            container.strokes.clear();
        }
    }
    scratchAccess.EndOperations(true);
    DT_SelectionManipulator::ClearContainer(map);
    GR_Merge(scratchAccess).Merge(nullptr);

    // Listens to the real drawing only, from before the paste until after the deletion; the layers
    // made in scratch are not recorded.
    GR_DrawingAccess::GR_ChangeListener listener;
    access.AddListener(&listener);
    DT_DrawingUndoRedo& undo = SafeUndoRedo(context);
    undo.BeginUndo(Tr("Optimize Drawing"));
    // Paste and deletion share one undo step, so undoing brings the original strokes back and
    // removes the merged ones together.
    access.Paste(&scratch);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    DT_SelectionManipulator::DeleteSelection(access, copy);
    access.EndOperations(true);
    undo.EndUndo();
    access.RemoveListener(&listener);

    zones.Clear();
    std::vector<GR_Layer*> made;
    // The new selection comes from what the listener saw, as the layers in scratch are not the
    // ones now in the drawing.
    listener.GetAllNewLayers(*drawing, made);
    for (GR_Layer* layer : made)
        if (layer)
            zones.AddToSelection(*layer);
    Settle(context, selection);
    // The accessor lets go of the local drawing before both go out of scope.
    scratchAccess.SetCurrentDrawing(nullptr);
}
