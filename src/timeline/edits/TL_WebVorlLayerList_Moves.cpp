// Layer moves and drag and drop of the timeline: reordering and reparenting
// layers (one undo step that puts the composition order back), the rules
// that refuse a move, the payload of a dragged selection, the answers to a
// payload over the layers side or over a track.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "scenetools/clipboard/TL_PasteSpecialDlgIntr.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

namespace {

// Reorders and reparents timeline layers and answers whether a dragged payload may land on the
// layers side or on a track. Public entry points take a visible row and turn it into an internal
// index, with -1 for no target; the internal methods then work on the composition order, whose
// indices shift with each move. The tests mirror the moves but change no order, so a caller can
// ask before it acts. Payload questions first unwrap the drag object to a descriptor, then look
// for levels, a file or outside files in it. The track test also leaves overwrite marks on the
// layers, which stay until ClearExternalMoveOnLayer runs.
const DD_DragObjectDescriptor* descriptorOf(TL_DragObject& drag)
{
    // Another kind of drag object gives null. The helpers below accept that, because dynamic_cast
    // of a null pointer is null, and so they report no payload of their kind.
    auto* dd = dynamic_cast<TL_DDDragObject*>(&drag);
    if (!dd)
        return nullptr;
    // The dragging side holds only the payload, which knows what it carries.
    if (!dd->GetDescriptor() && dd->GetNativeDragObject())
        return dd->GetNativeDragObject()->GetDragObjectDescriptor();
    return dd->GetDescriptor();
}

// An object list that is not itself a level list.
const DD_DragObjectDescriptorList* objectListOf(const DD_DragObjectDescriptor* descriptor)
{
    // Level lists are ruled out first, so that callers which look into entry 0 of an object list
    // never take a single level of a level list for a nested payload.
    if (dynamic_cast<const DD_DragLevelDescriptorList*>(descriptor))
        return nullptr;
    return dynamic_cast<const DD_DragObjectDescriptorList*>(descriptor);
}

// The level list of a payload: the descriptor itself, or the first entry of an object list.
const DD_DragLevelDescriptorList* levelListOf(const DD_DragObjectDescriptor* descriptor)
{
    if (auto* list = dynamic_cast<const DD_DragLevelDescriptorList*>(descriptor))
        return list;
    if (const DD_DragObjectDescriptorList* objects = objectListOf(descriptor))
        return dynamic_cast<const DD_DragLevelDescriptorList*>(objects->GetObjectDescriptor(0));
    return nullptr;
}

// Outside files: the descriptor itself or an entry of an object list.
const DD_DragExternalFileDescriptor* externalFilesOf(const DD_DragObjectDescriptor* descriptor)
{
    if (auto* files = dynamic_cast<const DD_DragExternalFileDescriptor*>(descriptor))
        return files;
    if (const DD_DragObjectDescriptorList* objects = objectListOf(descriptor)) {
        // Searches the entries in order and takes the first match, unlike levelListOf and fileOf,
        // which look at entry 0 alone.
        for (unsigned i = 0; i < objects->CountObjectDescriptor(); ++i) {
            if (auto* files = dynamic_cast<const DD_DragExternalFileDescriptor*>(objects->GetObjectDescriptor(i)))
                return files;
        }
    }
    return nullptr;
}

const DD_DragFileDescriptor* fileOf(const DD_DragObjectDescriptor* descriptor)
{
    if (auto* file = dynamic_cast<const DD_DragFileDescriptor*>(descriptor))
        return file;
    if (const DD_DragObjectDescriptorList* objects = objectListOf(descriptor))
        return dynamic_cast<const DD_DragFileDescriptor*>(objects->GetObjectDescriptor(0));
    return nullptr;
}

// One sound level is enough to make the whole list count as sound; an empty list holds none.
bool holdsSound(const DD_DragLevelDescriptorList& list)
{
    for (unsigned i = 0; i < list.CountObjectDescriptor(); ++i) {
        if (dynamic_cast<const DD_DragSoundLevelDescriptor*>(list.GetObjectDescriptor(i)))
            return true;
    }
    return false;
}

// Writes all three flags at once, so no action from an earlier answer stays set in a mode that is
// used again.
void setAction(DD_DropMode& mode, bool copy, bool move, bool link)
{
    mode.SetCopy(copy);
    mode.SetMove(move);
    mode.SetLink(link);
}

// The first sequence start and the span of a level descriptor's sequences; false without sequences.
bool sequenceSpan(const DD_DragLevelDescriptor& level, long& first, long& span)
{
    const unsigned n = level.CountSequences();
    if (n == 0)
        return false;
    // Only the first and last sequence are read, so gaps between them count. With a first sequence
    // at 5 of length 3 and a last one at 12 of length 4, first is 5 and span is 12 + 4 - 5 = 11. A
    // single sequence is read twice and its span is its own length. The result relies on the
    // sequences being ordered by start.
    long start = 0, length = 0, lastStart = 0, lastLength = 0;
    level.GetSequence(0, start, length);
    level.GetSequence(n - 1, lastStart, lastLength);
    first = start;
    span = lastStart + lastLength - start;
    return true;
}

} // namespace

// ---- moves ----

void TL_WebVorlLayerList::PushCurrentCompositionOrder(const UT_String& label)
{
    // Without a cursor or an undo manager no step is recorded, and the caller is not told.
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !undoManager())
        return;
    // The order is changed afterwards by the caller, outside the command, so the step is added
    // with AddUndo rather than executed. It has to be built while the old order is still in place.
    undoManager()->AddUndo(new DC_ReSwitchLevelCommand(GetAnimationSet(), true, *cursor, currentSceneId()), label);
}

void TL_WebVorlLayerList::MoveSelectionOnLayer(int row, bool asChild, bool below)
{
    // Rows count only the visible layers, while the internal methods count all of them. With
    // visible layers 0, 3 and 4, row 1 becomes 3, and row 3 lies outside and becomes -1, no
    // target.
    const int target = row >= 0 && row < GetNumberOfLayers() ? GetVisibleLayerList()[static_cast<size_t>(row)] : -1;
    MoveInternalSelectionOnLayer(trText("Move"), target, asChild, below);
}

// Moves the selected layers one by one under a single undo step. The step is pushed once before
// the first move, so one undo covers the whole selection.
void TL_WebVorlLayerList::MoveInternalSelectionOnLayer(const UT_String& label, int target, bool asChild, bool below)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order)
        return;
    PushCurrentCompositionOrder(label);
    TL_Selection selection = GetInternalSelection();
    selection.AscendOrder();
    // A selected descendant travels with its moved ancestor.
    std::vector<DopeSheetLevelId> levels;
    // Depth of the last layer taken, -1 before the first. Selected layers of depth 1, 2, 2, 1 in
    // ascending order yield the first and the last; the two deeper ones are left out. The
    // ascending sort above is what makes this comparison meaningful.
    int lastDepth = -1;
    for (int i = selection.GetFirstLayer(); i != -1; i = selection.GetNextLayer()) {
        const TL_Layer* layer = GetInternalLayer(i);
        if (!layer)
            continue;
        if (lastDepth != -1 && layer->GetDepth() > lastDepth)
            continue;
        lastDepth = layer->GetDepth();
        // Ids are collected instead of indices, because each move can renumber the composition
        // order and an index taken now could point to another layer by the second pass.
        levels.push_back(GetLevelIds()[static_cast<size_t>(i)]);
    }
    const bool hasTarget = target >= 0 && target < static_cast<int>(GetLevelIds().size());
    // The target is pinned by id for the same reason, before anything has moved.
    const DopeSheetLevelId targetId = hasTarget ? GetLevelIds()[static_cast<size_t>(target)] : DopeSheetLevelId(-1);
    for (const DopeSheetLevelId& id : levels) {
        // Both positions are looked up again on each pass. A level the order no longer knows gives
        // -1 and is passed over.
        const int index = order->GetIdxFromLevelId(id);
        const int to = hasTarget ? order->GetIdxFromLevelId(targetId) : -1;
        if (index != -1)
            MoveInternalLayerOnLayer(index, to, asChild, below);
    }
}

// Changes the order of one layer without recording an undo step; MoveInternalSelectionOnLayer has
// already pushed it. A direct caller must push its own first.
void TL_WebVorlLayerList::MoveInternalLayerOnLayer(int index, int target, bool asChild, bool below)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order)
        return;
    if (asChild) {
        // Here the target itself becomes the parent, and -1 detaches the layer from its parent.
        order->ChangeParent(index, target);
    } else {
        // As a sibling, the layer must share the target's parent before it can be placed next to
        // it. A missing target stands for the top level, parent -1.
        const int targetParent = target != -1 ? order->GetParentIdx(target) : -1;
        if (targetParent != order->GetParentIdx(index)) {
            // ChangeParent can shift positions, so both ids are saved before it and turned back
            // into indices after it. Reordering with the old indices could move a different layer.
            const DopeSheetLevelId id = order->GetLevelId(index);
            const DopeSheetLevelId targetId = target != -1 ? order->GetLevelId(target) : DopeSheetLevelId(-1);
            order->ChangeParent(index, targetParent);
            index = order->GetIdxFromLevelId(id);
            target = target != -1 ? order->GetIdxFromLevelId(targetId) : -1;
        }
        order->ReorderLevel(index, target, !below);
    }
    afterOrderChange();
}

bool TL_WebVorlLayerList::TestMoveSelectionOnLayer(int row, bool asChild, bool below) const
{
    const int target = row >= 0 && row < GetNumberOfLayers() ? GetVisibleLayerList()[static_cast<size_t>(row)] : -1;
    return TestInternalMoveSelectionOnLayer(target, asChild, below);
}

// One refused layer refuses the whole selection. Selected descendants are tested too, although the
// move itself leaves them to their ancestor. An empty selection passes.
bool TL_WebVorlLayerList::TestInternalMoveSelectionOnLayer(int target, bool asChild, bool below) const
{
    TL_Selection selection = GetInternalSelection();
    for (int i = selection.GetFirstLayer(); i != -1; i = selection.GetNextLayer()) {
        if (!TestInternalMoveLayerOnLayer(i, target, asChild, below))
            return false;
    }
    return true;
}

// Climbs from the layer towards the root, passing over ancestors that are both selected and fixed.
// The first other ancestor decides with its own IsMoveable, whether selected or not. Reaching the
// root without such an ancestor gives false.
bool TL_WebVorlLayerList::IsMoveableParentSelected(int index) const
{
    AS_CompositionOrder* order = GetCellIterator() ? GetCellIterator()->GetCompositionOrder() : nullptr;
    if (!order)
        return false;
    const TL_Selection selection = GetInternalSelection();
    for (int parent = order->GetParentIdx(index); parent != -1; parent = order->GetParentIdx(parent)) {
        const TL_Layer* layer = GetInternalLayer(parent);
        if (!layer)
            return false;
        if (selection.IsLayerIncluded(parent) && !layer->IsMoveable())
            continue;
        return layer->IsMoveable();
    }
    return false;
}

bool TL_WebVorlLayerList::TestInternalMoveLayerOnLayer(int index, int target, bool asChild, bool below) const
{
    AS_CompositionOrder* order = GetCellIterator() ? GetCellIterator()->GetCompositionOrder() : nullptr;
    const TL_Layer* layer = GetInternalLayer(index);
    // The layer list and the composition order are separate, so the index has to exist in both
    // before the order is asked about it.
    if (!order || !layer || index >= order->GetSize())
        return false;
    // A layer that is fixed by itself may still go when an ancestor lets it, as decided by
    // IsMoveableParentSelected.
    if (!layer->IsMoveable() && !IsMoveableParentSelected(index))
        return false;
    const TL_Layer* targetLayer = target != -1 ? GetInternalLayer(target) : nullptr;
    if (target != -1 && (!targetLayer || target >= order->GetSize()))
        return false;
    if (asChild) {
        // Detaching is open to any layer that got this far; the parent and child rules below need
        // a real target.
        if (target == -1)
            return true;
        // The target must not be part of the selection being moved, and must not lie beneath the
        // layer, or the layer would become its own ancestor.
        return layer->CanBeChild() && !GetInternalSelection().IsLayerIncluded(target) && targetLayer->CanBeParent() &&
               !order->IsAncestorOf(index, target);
    }
    if (index == target)
        return false;
    if (targetLayer) {
        // Right above the next layer or right below the previous one at the same depth: nothing would move.
        if (target == index + 1 && !below && targetLayer->GetDepth() == layer->GetDepth())
            return false;
        // With the layer at 5 and the target at 4, dropping below 4 puts it back at 5. The depths
        // must match, because at a different depth the same spot can mean a new parent, which is a
        // real change.
        if (index == target + 1 && below && targetLayer->GetDepth() == layer->GetDepth())
            return false;
        // A fixed neighbour guards one side only: the side the layer would be dropped on is the
        // one asked about.
        if (below ? targetLayer->IsNextLayerFixed() : targetLayer->IsPreviousLayerFixed())
            return false;
    }
    const int targetParent = target != -1 ? order->GetParentIdx(target) : -1;
    // A plain reorder among siblings needs no parent checks; everything below concerns a change of
    // parent.
    if (targetParent == order->GetParentIdx(index))
        return true;
    // Also applies when the new parent is the top level, since the parent changes there too.
    if (!layer->CanBeChild())
        return false;
    if (targetParent != -1) {
        const TL_Layer* parentLayer = GetInternalLayer(targetParent);
        if (!parentLayer || !parentLayer->CanBeParent())
            return false;
    }
    // Refuses a spot beside a descendant. If 3 is a child of 2, dropping 2 next to 3 would make 2
    // the parent of itself.
    return target == -1 || !order->IsAncestorOf(index, target);
}

// ---- the dragged selection ----

TL_DragObject* TL_WebVorlLayerList::CreateSelectionDragObject(bool withChildren, bool fromFrameZero)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    CDopeSheetObj* scene = cursor ? cursor->GetDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!scene || !order)
        return nullptr;
    // The selection is put on a copy of the iterator, so starting a drag does not alter the
    // scene's own cursor.
    AS_CellIterator copy = *cursor;
    TL_Selection selection = GetInternalSelection();
    selection.AscendOrder();
    // Has to come before the selection is put on the iterator and before the columns are gathered,
    // as both use the extended selection.
    if (withChildren)
        AddChildsToSelection(selection);
    SetSelectionOnIterator(selection, copy, true, false, fromFrameZero);
    AS_COVisIdxCol columns;
    if (withChildren) {
        // Every entry from the first to the last layer of the selection with its children.
        int left = -1, right = -1;
        // GetNextLayer takes no position, so the walk is kept in the selection object; a copy
        // leaves the original's walk alone.
        TL_Selection walk = selection;
        for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer()) {
            left = left == -1 ? i : std::min(left, i);
            right = std::max(right, i);
        }
        // Layers between the ends are included even if not selected: a selection of 2 and 5 gives
        // 2, 3, 4 and 5. With nothing selected left stays -1 and the i >= 0 test ends the loop at
        // once.
        for (int i = left; i <= right && i >= 0; ++i)
            columns.emplace_back(AS_COVisIdx::AllGroup, i);
    } else {
        GetSelectedLayerRange(columns, true, false, false, false);
    }
    int first = -1;
    int last = -1;
    // Selected cells set the frame range, read from the copy that received the selection. With
    // whole layers selected the range has to come from their contents.
    if (selection.HasCellSelected()) {
        first = copy.GetTopFrame();
        last = copy.GetBottomFrame();
    } else {
        for (const AS_COVisIdx& column : columns) {
            AS_DopeSheetLevelObj* level = internalLevel(column.GetIndex());
            // Empty levels are skipped so they cannot widen the range. Levels covering 3 to 10 and
            // 1 to 6 give 1 and 10; if all are empty, both ends stay -1.
            if (!level || level->Range() <= 0)
                continue;
            first = first == -1 ? static_cast<int>(level->FirstFrame())
                                : std::min(first, static_cast<int>(level->FirstFrame()));
            last = std::max(last, static_cast<int>(level->LastFrame()));
        }
    }
    // The caller receives a newly allocated object, or null from the earlier return when there is
    // no scene or order.
    return new TL_DDDragObject(*scene, *order, columns, first, last, GetAnimationSet());
}

int TL_WebVorlLayerList::GetDragObjectFirstFrame(TL_DragObject& drag) const
{
    const DD_DragObjectDescriptor* descriptor = descriptorOf(drag);
    if (externalFilesOf(descriptor))
        return 0;
    const DD_DragLevelDescriptorList* list = levelListOf(descriptor);
    if (!list)
        return 0;
    // The earliest start of all levels wins. INT_MAX remains if no level has a sequence;
    // TestExternalMoveOnTrack then marks nothing, because it skips the same levels.
    int first = INT_MAX;
    for (unsigned i = 0; i < list->CountObjectDescriptor(); ++i) {
        const DD_DragLevelDescriptor* level = list->GetLevelDescriptor(i);
        long start = 0, span = 0;
        if (level && sequenceSpan(*level, start, span))
            first = std::min(first, static_cast<int>(start));
    }
    return first;
}

int TL_WebVorlLayerList::GetDragObjectNumberOfLayers(TL_DragObject& drag) const
{
    const DD_DragObjectDescriptor* descriptor = descriptorOf(drag);
    // Each outside file counts as one layer here and as one frame in GetDragObjectNumberOfFrames.
    if (const DD_DragExternalFileDescriptor* files = externalFilesOf(descriptor))
        return static_cast<int>(files->m_paths.size());
    if (const DD_DragLevelDescriptorList* list = levelListOf(descriptor))
        return static_cast<int>(list->CountObjectDescriptor());
    return 0;
}

int TL_WebVorlLayerList::GetDragObjectNumberOfFrames(TL_DragObject& drag) const
{
    const DD_DragObjectDescriptor* descriptor = descriptorOf(drag);
    if (const DD_DragExternalFileDescriptor* files = externalFilesOf(descriptor))
        return static_cast<int>(files->m_paths.size());
    const DD_DragLevelDescriptorList* list = levelListOf(descriptor);
    if (!list)
        return 0;
    // The longest single level counts, not the sum or the overall extent: spans of 10 and 24 give
    // 24.
    long frames = 0;
    for (unsigned i = 0; i < list->CountObjectDescriptor(); ++i) {
        const DD_DragLevelDescriptor* level = list->GetLevelDescriptor(i);
        long start = 0, span = 0;
        if (level && sequenceSpan(*level, start, span))
            frames = std::max(frames, span);
    }
    return static_cast<int>(frames);
}

// ---- payloads over the layers side and the tracks ----

bool TL_WebVorlLayerList::TestExternalMoveOnLayer(TL_DragObject& drag, DD_DropMode& mode, int row,
                                                  PL_Keyboard::Flags flags, bool asChild, bool below)
{
    // A payload over the layers side is offered as a copy, or as a link while the link key is
    // held, never as a move. The mode is written even if the answer turns out to be false.
    const bool link = flags.IsDragLinkKeyPressed();
    setAction(mode, !link, false, link);
    if (link && GetAnimationSet() && GetAnimationSet()->IsCurrDSaTemplate())
        return false;
    const int target = row >= 0 && row < GetNumberOfLayers() ? GetVisibleLayerList()[static_cast<size_t>(row)] : -1;
    const TL_Layer* targetLayer = target != -1 ? GetInternalLayer(target) : nullptr;
    const DD_DragObjectDescriptor* descriptor = descriptorOf(drag);
    if (!asChild) {
        // With no target, or beside a layer of depth 1 or less, the payload is accepted without a
        // look at its contents.
        if (!targetLayer || targetLayer->GetDepth() <= 1)
            return true;
        if (below ? targetLayer->IsNextLayerFixed() : targetLayer->IsPreviousLayerFixed())
            return false;
        // Deeper in the hierarchy only an object list that starts with a soundless level list may
        // land. A bare level list gives null here and is refused.
        const DD_DragObjectDescriptorList* objects = objectListOf(descriptor);
        if (!objects)
            return false;
        auto* levels = dynamic_cast<const DD_DragLevelDescriptorList*>(objects->GetObjectDescriptor(0));
        return levels && !holdsSound(*levels);
    }
    if (!targetLayer)
        return true;
    if (!targetLayer->CanBeParent())
        return false;
    // From here on, a payload that is absent, of neither list kind, or an empty object list is
    // accepted. Only a list with contents is checked for levels and sound.
    if (!descriptor)
        return true;
    const DD_DragObjectDescriptorList* objects = objectListOf(descriptor);
    auto* direct = dynamic_cast<const DD_DragLevelDescriptorList*>(descriptor);
    if (!objects && !direct)
        return true;
    if (objects && objects->CountObjectDescriptor() == 0)
        return true;
    const DD_DragLevelDescriptorList* levels =
        direct ? direct : dynamic_cast<const DD_DragLevelDescriptorList*>(objects->GetObjectDescriptor(0));
    return levels && !holdsSound(*levels);
}

// Answers for a payload over a track and, when it accepts levels or outside files, marks the
// frames that would be overwritten. It therefore changes layer state although it is a test.
bool TL_WebVorlLayerList::TestExternalMoveOnTrack(TL_DragObject& drag, DD_DropMode& mode, int row,
                                                  PL_Keyboard::Flags flags, int frame, int, bool internal)
{
    // Inside the timeline a drag moves cells unless the copy key is held and cells are selected. A
    // payload from elsewhere is always a copy, so its source stays untouched.
    const bool copy = internal ? flags.IsDragCopyKeyPressed() && GetInternalSelection().HasCellSelected() : true;
    setAction(mode, copy, !copy, false);
    // Comes before the first possible refusal, so marks from the previous position are gone even
    // when this one is rejected.
    ClearExternalMoveOnLayer();
    mode.SetWriteMode(flags.IsShiftPressed() ? 2 : 1);
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !cursor->GetCompositionOrder())
        return false;
    const int target = row >= 0 && row < GetNumberOfLayers() ? GetVisibleLayerList()[static_cast<size_t>(row)] : -1;
    const DD_DragObjectDescriptor* descriptor = descriptorOf(drag);
    const std::string scene = DD_CellItrDragAdapter::CreateCellItrCompareInfo(*cursor);
    const AS_COVisIdx column(AS_COVisIdx::AllGroup, target);

    if (const DD_DragLevelDescriptorList* list = levelListOf(descriptor)) {
        AS_COVisIdxCol columns;
        // Kept apart from mode until the level types have been checked as well; a refusal in this
        // branch leaves mode as set above.
        DD_DropMode answer;
        if (internal) {
            GetSelectedLayerRange(columns, false, false, false, false);
            answer = DD_CellItrDragAdapter::CanDrop(mode, list->GetDragCompareInfo(), scene, columns);
        } else {
            answer = DD_CellItrDragAdapter::CanDrop(mode, list->GetDragCompareInfo(), scene, column);
        }
        if (!answer.IsDrop())
            return false;
        for (unsigned k = 0; k < list->CountObjectDescriptor(); ++k) {
            const DD_DragObjectDescriptor* entry = list->GetObjectDescriptor(k);
            // A copy within the timeline takes vector drawing, bitmap and peg levels only. A move
            // within it has no type check here. A single unsuitable entry refuses the whole
            // payload.
            if (internal && copy) {
                if (!dynamic_cast<const DD_DragVectorLevelDescriptor*>(entry) &&
                    !dynamic_cast<const DD_DragBitmapLevelDescriptor*>(entry) &&
                    !dynamic_cast<const DD_DragPegLevelDescriptor*>(entry))
                    return false;
            } else if (!internal) {
                if (dynamic_cast<const DD_DragCameraLevelDescriptor*>(entry) ||
                    dynamic_cast<const DD_DragEffectLevelDescriptor*>(entry) ||
                    dynamic_cast<const DD_DragParamGroupLevelDescriptor*>(entry) ||
                    dynamic_cast<const DD_DragMediaLinkLevelDescriptor*>(entry))
                    return false;
            }
        }
        mode = answer;
        // One shift for all levels keeps their offsets to each other. With the earliest start at 5
        // and the pointer at frame 20 the shift is 15, so a level starting at 8 is marked from 23.
        const int shift = frame - GetDragObjectFirstFrame(drag);
        for (unsigned k = 0; k < list->CountObjectDescriptor(); ++k) {
            const DD_DragLevelDescriptor* level = list->GetLevelDescriptor(k);
            long start = 0, span = 0;
            if (!level || !sequenceSpan(*level, start, span))
                continue;
            // Internal drags mark the selected columns entry by entry. Others fill consecutive
            // layers from the target: with target 3, the third entry marks layer 5. An index with
            // no layer is not marked, but the drop stays accepted.
            const int layerIndex = internal ? (k < columns.size() ? columns[k].GetIndex() : -1)
                                            : (target == -1 ? -1 : target + static_cast<int>(k));
            if (TL_Layer* layer = GetInternalLayer(layerIndex))
                layer->DragOverwrite(static_cast<int>(start) + shift, static_cast<int>(span));
        }
        return true;
    }
    if (const DD_DragFileDescriptor* file = fileOf(descriptor)) {
        mode = DD_FileDragAdapter::CanDrop(mode, file->GetDragCompareInfo(), scene, column);
        // A file may be dropped as a copy or a link and leaves no overwrite marks; outside files
        // below are accepted as a copy only.
        return mode.IsCopy() || mode.IsLink();
    }
    if (const DD_DragExternalFileDescriptor* files = externalFilesOf(descriptor)) {
        mode = DD_FileDragAdapter::CanDrop(mode, files->GetDragCompareInfo(), scene, column);
        if (!mode.IsCopy())
            return false;
        // GetDragObjectFirstFrame is 0 for outside files, so the mark starts at the pointer's
        // frame with one frame per file: four files at frame 10 mark four frames from 10.
        if (TL_Layer* layer = GetInternalLayer(target))
            layer->DragOverwrite(frame - GetDragObjectFirstFrame(drag), static_cast<int>(files->m_paths.size()));
        return true;
    }
    return false;
}

void TL_WebVorlLayerList::ClearExternalMoveOnLayer()
{
    // Goes through the internal layers rather than the visible rows, because marks are set by
    // internal index and can sit on a layer that has no row.
    for (int i = 0; i < GetNumberOfInternalLayers(); ++i)
        GetInternalLayer(i)->ClearOverwrite();
    MarkForUpdate(true);
}

// The drops themselves and the deferred import of outside files are in
// TL_WebVorlLayerList_Drops.cpp.
