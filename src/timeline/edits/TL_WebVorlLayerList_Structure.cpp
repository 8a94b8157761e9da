// Edits of the scene's structure from the timeline's menus: z-order among
// siblings, attaching to the next sibling, annotation elements, the
// scene-planning locks, and the sound waveforms computed again. Each edit is
// one step on the project's undo manager; an edit that finds nothing to
// change leaves the history as it was.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/SE_SoundBuffer.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "timeline/layers/TL_Layer.h"

#include <map>
#include <set>
#include <vector>

namespace {
int firstOf(const TL_Selection& selection)
{
    TL_Selection walk = selection;
    return walk.GetFirstLayer();
}
} // namespace

// ---- z-order and attaching ----

void TL_WebVorlLayerList::BringToFrontSelection()
{
    const int first = firstOf(m_selection);
    if (!GetInternalLayer(first))
        return;
    // Up through the previous siblings, stopping before one that cannot move.
    int target = first;
    for (int previous = FindInternalSameLevelPreviousLayerIndex(target); previous != -1;
         previous = FindInternalSameLevelPreviousLayerIndex(target)) {
        const TL_Layer* layer = GetInternalLayer(previous);
        if (!layer || !layer->IsMoveable())
            break;
        target = previous;
    }
    // Already in front: moving it onto itself would be an empty step.
    if (target == first)
        return;
    MoveInternalSelectionOnLayer(trText("Bring To Front"), target, false, false);
}

void TL_WebVorlLayerList::BringForwardSelection()
{
    const int first = firstOf(m_selection);
    if (!GetInternalLayer(first))
        return;
    const int target = FindInternalSameLevelPreviousLayerIndex(first);
    // No previous sibling: a move to -1 would take the layer to the top of the scene.
    if (target == -1)
        return;
    MoveInternalSelectionOnLayer(trText("Bring Forward"), target, false, false);
}

void TL_WebVorlLayerList::SendBackwardSelection()
{
    const int first = firstOf(m_selection);
    if (!GetInternalLayer(first))
        return;
    const int target = FindInternalSameLevelNextLayerIndex(first);
    if (target == -1)
        return;
    MoveInternalSelectionOnLayer(trText("Send Backward"), target, false, true);
}

void TL_WebVorlLayerList::SendToBackSelection()
{
    const int first = firstOf(m_selection);
    if (!GetInternalLayer(first))
        return;
    int target = first;
    for (int next = FindInternalSameLevelNextLayerIndex(target); next != -1;
         next = FindInternalSameLevelNextLayerIndex(target))
        target = next;
    if (target == first)
        return;
    MoveInternalSelectionOnLayer(trText("Send To Back"), target, false, true);
}

void TL_WebVorlLayerList::AttachToNextObject()
{
    const int first = firstOf(m_selection);
    if (!GetInternalLayer(first))
        return;
    const int target = FindInternalSameLevelNextLayerIndex(first);
    // No next sibling: a move as child of -1 would detach the layer instead.
    if (target == -1)
        return;
    MoveInternalSelectionOnLayer(trText("Attach to Next Object"), target, true, false);
}

// ---- annotation elements ----

void TL_WebVorlLayerList::ShowHideAllNoteLevels(bool show)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order || !undoManager())
        return;
    std::vector<int> notes;
    for (int i = 0; i < order->GetSize(); ++i) {
        if (order->IsNoteLevel(i))
            notes.push_back(i);
    }
    if (notes.empty())
        return;
    DC_SetSceneVisibleCommand command(GetAnimationSet(), true, *cursor, notes, show, currentSceneId());
    undoManager()->ExecuteCommand(&command,
                                  trText(show ? "Show Annotation Elements" : "Hide Annotation Elements"));
}

void TL_WebVorlLayerList::SetAsNoteLevel(bool set)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order || !undoManager())
        return;
    AS_COVisIdxCol range;
    GetSelectedLayerRange(range, true, false, false, false);
    std::map<int, bool> values;
    for (const AS_COVisIdx& entry : range) {
        const int index = order->GetIdxFromVisIdx(entry);
        const AS_DopeSheetLevelObj* level = internalLevel(index);
        if (level && static_cast<int>(level->GetLevelType()) == AS_DopeSheetLevelType::kVectorDrawing)
            values[index] = set;
    }
    // Nothing to mark: an empty step would only fill the history.
    if (values.empty())
        return;
    DC_SetLayerAsNoteCommand command(GetAnimationSet(), true, *cursor, std::move(values), currentSceneId());
    undoManager()->ExecuteCommand(&command,
                                  trText(set ? "Set As Annotation Element" : "Unset As Annotation Element"));
}

// ---- locks ----

namespace {
// The composition-order indices of every entry of group 1.
std::vector<int> everyEntry(const AS_CompositionOrder& order)
{
    std::vector<int> out;
    const int count = order.GetVisibleSize(AS_COVisIdx::AllGroup);
    for (int v = 0; v < count; ++v) {
        const int index = order.GetIdxFromVisIdx(AS_COVisIdx::AllGroup, v);
        if (index >= 0)
            out.push_back(index);
    }
    return out;
}
} // namespace

// The selected elements (with the hidden children of collapsed ones) as composition-order indices.
static std::vector<int> lockRange(const TL_WebVorlLayerList& list, const AS_CompositionOrder& order)
{
    AS_COVisIdxCol range;
    list.GetSelectedLayerRange(range, true, false, false, false);
    std::vector<int> out;
    for (const AS_COVisIdx& entry : range) {
        const int index = order.GetIdxFromVisIdx(entry);
        if (index >= 0)
            out.push_back(index);
    }
    return out;
}

namespace {
enum class LockEdit { Lock, Unlock, LockAll, UnlockAll, LockOthers };
}

static std::map<int, bool> lockMap(LockEdit edit, const TL_WebVorlLayerList& list, const AS_CompositionOrder& order)
{
    std::map<int, bool> values;
    switch (edit) {
    case LockEdit::Lock:
    case LockEdit::Unlock:
        for (int index : lockRange(list, order))
            values[index] = edit == LockEdit::Lock;
        break;
    case LockEdit::LockAll:
    case LockEdit::UnlockAll:
        for (int index : everyEntry(order))
            values[index] = edit == LockEdit::LockAll;
        break;
    case LockEdit::LockOthers: {
        const std::vector<int> selected = lockRange(list, order);
        const std::set<int> kept(selected.begin(), selected.end());
        for (int index : everyEntry(order)) {
            if (!kept.count(index))
                values[index] = true;
        }
        break;
    }
    }
    return values;
}

void TL_WebVorlLayerList::executeLocks(int edit, const char* label)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order || !undoManager())
        return;
    std::map<int, bool> values = lockMap(static_cast<LockEdit>(edit), *this, *order);
    // No element collected: no step.
    if (values.empty())
        return;
    DC_LockLayerCommand command(GetAnimationSet(), true, *cursor, std::move(values), currentSceneId());
    undoManager()->ExecuteCommand(&command, trText(label));
}

void TL_WebVorlLayerList::Lock() { executeLocks(static_cast<int>(LockEdit::Lock), "Lock"); }
void TL_WebVorlLayerList::Unlock() { executeLocks(static_cast<int>(LockEdit::Unlock), "Unlock"); }
void TL_WebVorlLayerList::LockAll() { executeLocks(static_cast<int>(LockEdit::LockAll), "Lock All"); }
void TL_WebVorlLayerList::UnlockAll() { executeLocks(static_cast<int>(LockEdit::UnlockAll), "Unlock All"); }
void TL_WebVorlLayerList::LockOthers() { executeLocks(static_cast<int>(LockEdit::LockOthers), "Lock All Others"); }

// ---- sound waveforms ----

void TL_WebVorlLayerList::RecomputeWaveforms()
{
    GUT_ProgressWnd progress(nullptr, "waveformProgress", true);
    progress.setCaption(trText("Progress"));
    // Without a sound there is nothing to wait for: the window is not flashed.
    const bool any = !SE_SoundBufferFactoryAbstract::sSoundBufferList.empty();
    if (any)
        progress.Show();
    SE_SoundBufferFactoryAbstract::ComputeAllWaveForm(&progress);
    progress.Hide();
}

void TL_WebVorlLayerList::OnSceneModeSwitch()
{
    if (m_menuItems.Item("showsoundwaveforms").m_checked)
        RecomputeWaveforms();
}
