/*
 * Decides which layers a copy or cut covers and passes the work to the installed clipboard,
 * reading the current element, frame and selection from the global cell iterator. Copy and Cut
 * both build their layer list through GetLayers, which calls GetSubLayers for the current element
 * and for each selected one. Paste settles on a drop mode, lets the clipboard write at the global
 * iterator, then puts the user's selection back and notifies observers. The mode accepted in the
 * paste special dialog stays in the object, so a later special paste without a dialog can use it
 * again.
 */
#include "scenetools/clipboard/SP_CopyPaste.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "scenetools/DC_SceneCommandSupport.h"
#include "scenetools/clipboard/SP_ElementClipboardIntr.h"
#include "scenetools/clipboard/TL_PasteSpecialDlgIntr.h"

#include <algorithm>

namespace {

// Not owned: whoever installs an implementation keeps it alive and must replace it here before
// destroying it.
SP_ElementClipboardIntr* s_clipboard = nullptr;

bool contains(const AS_COVisIdxCol& layers, const AS_COVisIdx& v)
{
    return std::find(layers.begin(), layers.end(), v) != layers.end();
}

// Pages count here but pegs do not, the reverse of CanCopy. A page is therefore taken along as a
// child, while a child peg is left out.
bool isDrawingKind(const AS_DopeSheetLevelObj* level)
{
    if (!level)
        return false;
    const int kind = level->GetLevelType().Get();
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage;
}

} // namespace

SP_ElementClipboardIntr* SP_ElementClipboardIntr::Get() { return s_clipboard; }

SP_ElementClipboardIntr* SP_ElementClipboardIntr::Install(SP_ElementClipboardIntr* clipboard)
{
    // Handing back the previous pointer lets a caller install a temporary clipboard and restore
    // the old one afterwards.
    return std::exchange(s_clipboard, clipboard);
}

SP_CopyPaste::SP_CopyPaste(CAnimationSetObj* project) : m_project(project), m_mode(DD_DropMode::GetSPDefault())
{
    // The scene views paste without velocity and extend exposures.
    m_mode.SetVelocity(false);
    m_mode.SetAutoExtendExposure(true);
}

bool SP_CopyPaste::CanCopy() const
{
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    if (!level)
        return false;
    const int kind = level->GetLevelType().Get();
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kPeg || kind == AS_DopeSheetLevelType::kMediaLink;
}

bool SP_CopyPaste::CanPaste() const
{
    SP_ElementClipboardIntr* clipboard = SP_ElementClipboardIntr::Get();
    return clipboard && clipboard->IsItemAvailable();
}

// Relies on a subtree being contiguous in visible order. Take P at 0, A under P at 1, B under A at
// 2, C under P at 3 and an unrelated D at 4. Starting from P, the walk adds P, A and C if they are
// drawing kinds, steps over B, and stops at D. The starting layer itself is added whatever its
// kind.
void SP_CopyPaste::GetSubLayers(AS_CompositionOrder* order, AS_COVisIdx v, AS_COVisIdxCol& layers)
{
    if (!order || v.GetIndex() < 0)
        return;
    if (!contains(layers, v))
        layers.push_back(v);
    // Parent and ancestor tests work on absolute indexes, whereas the loop counts visible ones, so
    // each position is converted first.
    const int parent = order->GetIdxFromVisIdx(v);
    const int size = order->GetVisibleSize(v.GetGroup());
    for (int i = v.GetIndex() + 1; i < size; ++i) {
        const int absolute = order->GetIdxFromVisIdx(v.GetGroup(), i);
        if (order->GetParentIdx(absolute) == parent) {
            const AS_COVisIdx child(v.GetGroup(), i);
            if (isDrawingKind(order->GetLevelPtr(static_cast<unsigned>(absolute))) && !contains(layers, child))
                layers.push_back(child);
        } else if (!order->IsAncestorOf(parent, absolute)) {
            break; // the first index outside the subtree ends it
        }
    }
}

bool SP_CopyPaste::GetLayers(AS_COVisIdxCol& layers) const
{
    AS_CellIterator& global = AS_GlobalCellIteratorObservable;
    AS_SPCompositionOrder* order = global.GetCompositionOrder();
    if (!order || !global.GetCurrentLevelPtr())
        return false;
    AS_COVisIdxCol out = layers;
    GetSubLayers(order, AS_COVisIdx(AS_COVisIdx::AllGroup, global.GetCurrentLevelIdx(AS_COVisIdx::AllGroup)), out);
    // The current element goes in first, so the group is known before the selection is walked.
    // Layers passed in by the caller come earlier still and then decide the group.
    const AS_COVisIdx::eVisGroup group = out.empty() ? AS_COVisIdx::AllGroup : out.front().GetGroup();
    // Walking a copy leaves the user's cursor and selection where they are.
    AS_CellIterator walk(global);
    if (walk.FirstLevel()) {
        do {
            const int absolute = order->GetIdxFromVisIdx(walk.GetCurrentPos().m_visIdx);
            // A selected element with no place in the target group comes out as a negative index,
            // which GetSubLayers ignores.
            if (absolute >= 0)
                GetSubLayers(order, AS_COVisIdx(group, order->GetVisIdxFromIdx(group, absolute)), out);
        } while (walk.NextLevel());
    }
    // Selection order is arbitrary; after sorting, the front layer has the lowest index, and Cut
    // uses it as its position.
    std::sort(out.begin(), out.end(), [](const AS_COVisIdx& a, const AS_COVisIdx& b) {
        return a.GetGroup() != b.GetGroup() ? a.GetGroup() < b.GetGroup() : a.GetIndex() < b.GetIndex();
    });
    layers = std::move(out);
    return true;
}

void SP_CopyPaste::Copy()
{
    SP_ElementClipboardIntr* clipboard = SP_ElementClipboardIntr::Get();
    AS_COVisIdxCol layers;
    if (!clipboard || !m_project || !GetLayers(layers))
        return;
    clipboard->Copy(m_project, m_project->GetCurrentDopeSheet(), AS_GlobalCellIteratorObservable.GetCompositionOrder(),
                    layers, AS_GlobalCellIteratorObservable.GetCurrentFrame());
}

void SP_CopyPaste::Cut()
{
    SP_ElementClipboardIntr* clipboard = SP_ElementClipboardIntr::Get();
    AS_COVisIdxCol layers;
    if (!clipboard || !m_project || !GetLayers(layers) || layers.empty())
        return;
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    AS_CellIterator selection(AS_GlobalCellIteratorObservable);
    // The cut is limited to the current frame, even when the user's selection spans several.
    selection.SetSelection(layers, frame, frame);
    selection.SetCurrentPos(frame, layers.front());
    clipboard->Cut(m_project, selection, DD_DropMode::GetClipBoardDefault(), DC_SceneCommand::Translate("Cu&t"));
}

bool SP_CopyPaste::Paste(bool special, TL_PasteSpecialDlgIntr* dialog, bool third)
{
    SP_ElementClipboardIntr* clipboard = SP_ElementClipboardIntr::Get();
    if (!clipboard || !m_project)
        return false;
    DD_DropMode mode;
    if (special) {
        if (dialog || !m_remembered) {
            // Paste Special Again before any choice has nothing to reuse.
            if (!dialog)
                return false;
            dialog->SetDropMode(m_mode);
            // A cancelled dialog returns before m_mode is assigned, so an earlier choice stays
            // available.
            if (!dialog->Exec())
                return false;
            m_mode = dialog->GetDropMode();
            m_remembered = true;
        }
        mode = m_mode;
    }
    // Set after the dialog or remembered mode is read, so overwrite applies to every paste, while
    // m_mode keeps the write mode as chosen.
    mode.SetWriteMode(DD_DropMode::kOverwrite);
    mode.SetDrawingMode(third ? 0 : 2);

    // Must be taken before the paste, which receives the global iterator itself and may change it.
    AS_CellIterator before(AS_GlobalCellIteratorObservable);
    const bool pasted = clipboard->Paste(m_project, AS_GlobalCellIteratorObservable, mode);
    if (!pasted)
        UT_WarningMessage(DC_SceneCommand::Translate("Paste not allowed here."));
    // The paste moves the cursor's selection over what it wrote; the scene
    // views keep the one the user had.
    AS_GlobalCellIteratorObservable.CopySelection(before);
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    return pasted;
}
