// The timeline's cell clipboard and cell insertion: delete, cut (and cut
// special), copy, paste (special and special again) through the
// exposure-sheet clipboard, and inserting cells or frames. Each edit is one
// step on the project's undo manager; Copy changes nothing and records
// nothing; an edit whose command finds nothing to do leaves the history as it
// was. The paste-special and cut-special choices live as long as the list.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigStrings.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/dialogs/DS_CellDialogs.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "timeline/dialogs/TL_PasteSpecialDlg.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/layers/TL_Track.h"

#include <QApplication>
#include <QPixmap>

namespace {

// Works on a copy, so whatever GetFirstLayer does to its object leaves the caller's const
// selection as it was.
int firstSelected(const TL_Selection& selection)
{
    TL_Selection walk = selection;
    return walk.GetFirstLayer();
}

// The label of a cell deletion is the product's own ("&Delete Cell").
UT_String deleteCellLabel()
{
    // The config instance, when there is one, gives the translated label. Without it the static
    // lookup of the same key is used, so a label comes back either way.
    if (UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance())
        return strings->GetTranslatedConfigString(UT_ConfigStrings::kDeleteCell);
    return UT_Config<UT_ConfigStrings>::GetConfig(UT_ConfigStrings::kDeleteCell);
}

// The create-cell dialog stands over the application's main window.
QWidget* mainWidget()
{
    // Each step may yield null. The last resort is the active window, which is null too when none
    // of the application's windows has focus; the dialog then has no parent.
    if (MainApplication* app = MainApplication::Instance())
        if (QWidget* window = app->MainWindow())
            return window;
    return QApplication::activeWindow();
}

// A default mode inserting cells (write 1) that leave nothing behind on undo (read 0).
DD_DropMode insertMode()
{
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kRemove);
    return mode;
}

} // namespace

void TL_WebVorlLayerList::refreshWaveformsIfSound(const TL_Layer* layer)
{
    // A null layer also ends here, because dynamic_cast of null gives null. That is why callers
    // pass GetInternalLayer results without a check.
    if (!MustDrawSoundWaveforms() || !dynamic_cast<const TL_SoundLayer*>(layer))
        return;
    RecomputeWaveforms();
    NotifyListeners(0);
}

// ---- delete, cut, copy ----

void TL_WebVorlLayerList::DeleteCells()
{
    AS_CellIterator cells;
    if (!GetSelectedIterator(cells) || !undoManager())
        return;
    DD_DropMode mode;
    mode.SetReadMode(DD_DropMode::kEmpty);
    mode.SetCreateKeyframe(true);
    // The command is a local object, so the pointer given to ExecuteCommand is good only until
    // this function returns.
    DC_RemoveCellsCommand command(GetAnimationSet(), true, cells, mode, currentSceneId(), -1);
    undoManager()->ExecuteCommand(&command, deleteCellLabel());
    refreshWaveformsIfSound(GetInternalLayer(firstSelected(m_selection)));
}

void TL_WebVorlLayerList::CutCells(bool special)
{
    AS_CellIterator cells;
    if (!GetSelectedIterator(cells) || !undoManager())
        return;
    // A plain cut starts from the clipboard default and ignores m_cutMode. Only the special cut
    // reads or updates that remembered choice.
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    if (special) {
        TL_PasteSpecialDlg dialog(TL_PasteSpecialDlgIntr::kCutSpecial, nullptr);
        dialog.SetDropMode(m_cutMode);
        // Any result but 1 leaves before the command is built, so the project, the history and
        // m_cutMode all stay as they were.
        if (dialog.Exec() != 1)
            return;
        m_cutMode = dialog.GetDropMode();
        mode = m_cutMode;
    }
    // Set after the dialog so that it overrides whatever read mode was chosen there. m_cutMode was
    // stored earlier and keeps the dialog's own value for the next time.
    mode.SetReadMode(DD_DropMode::kEmpty);
    DC_CutCommand command(GetAnimationSet(), true, cells, mode, currentSceneId());
    undoManager()->ExecuteCommand(&command, trText("Cu&t"));
    for (bool more = cells.FirstLevel(); more; more = cells.NextLevel())
        refreshWaveformsIfSound(GetInternalLayer(cells.GetCurrentLevelIdx(AS_COVisIdx::AllGroup)));
}

void TL_WebVorlLayerList::CopyCells()
{
    AS_CellIterator cells;
    // No undo manager is asked for, unlike delete and cut, so copying works without one.
    if (!GetSelectedIterator(cells))
        return;
    // Copying changes nothing in the project: run directly, never recorded.
    DC_CopyCommand command(GetAnimationSet(), true, cells, DD_DropMode::GetSPDefault(), currentSceneId());
    // Execute returns an object the caller owns. It is deleted at once, since nothing here goes on
    // the history.
    delete command.Execute();
    for (bool more = cells.FirstLevel(); more; more = cells.NextLevel())
        refreshWaveformsIfSound(GetInternalLayer(cells.GetCurrentLevelIdx(AS_COVisIdx::AllGroup)));
}

// ---- paste ----

void TL_WebVorlLayerList::PasteCells(bool special, bool ask)
{
    DD_DropMode mode;
    if (special) {
        // Special paste again comes in with ask false and reuses m_pasteMode, but the dialog still
        // opens if no choice has been confirmed yet.
        if (ask || !m_pasteModeChosen) {
            TL_PasteSpecialDlg dialog(TL_PasteSpecialDlgIntr::kPasteSpecial, nullptr);
            dialog.SetDropMode(m_pasteMode);
            // Cancelling leaves m_pasteModeChosen alone, so if it was false the next special paste
            // asks again.
            if (dialog.Exec() != 1)
                return;
            m_pasteMode = dialog.GetDropMode();
            m_pasteModeChosen = true;
        }
        mode = m_pasteMode;
    }
    // Applies to plain and special paste alike and comes after the dialog, so a write mode chosen
    // there has no effect on this paste. m_pasteMode itself is not altered.
    mode.SetWriteMode(DD_DropMode::kOverwrite);
    // The selection is replaced by the pasted rows further down and put back from this copy at the
    // end.
    const TL_Selection kept = GetSelection();

    AS_COVisIdxCol rows;
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (cursor && GetSelectedLayerRange(rows, true, true, false, false)) {
        CDopeSheetObj* scene = cursor->GetDopeSheet();
        AS_SPCompositionOrder* order = cursor->GetCompositionOrder();
        const int frame = cursor->GetCurrentFrame();
        // A copy by value, taken before the paste, from which the cursor's selection is restored
        // afterwards.
        const AS_CellIterator keptCursor = *cursor;
        {
            // The enclosing block ends the progress window's life before the timeline's selection
            // is restored.
            GUT_AdvancedProgress progress;
            progress.Init(QPixmap(RM_CoreResource::RM_GetResourcePath(UT_String("icons/pasting.png")).ToQString()),
                          trText("Pasting"), trText("Pasting"), trText("Completed..."), false);
            if (DC_ClipBoardInfo::PasteFromClipboard(GetAnimationSet(), scene, order, rows, frame, mode, special)) {
                // The pasted rows, each at the paste frame (the whole layer when its bar starts later).
                TL_Selection pasted;
                for (const AS_COVisIdx& row : rows) {
                    const TL_Layer* layer = GetInternalLayer(row.GetIndex());
                    const int start = layer ? layer->GetTrack()->GetStartFrame() : 0;
                    const int frames = layer ? layer->GetTrack()->GetNumberOfFrames() : 0;
                    // Offsets count from the bar's first frame and are held at 0 when the paste
                    // lies before it. A bar starting at 10 gives offset 2 for a paste at frame 12,
                    // and 0 for a paste at frame 4.
                    const int offset = frame - start >= 0 ? frame - start : 0;
                    // The unsigned comparison sends negative values to the second branch. With
                    // start 10 and 5 frames, pasting at 12 gives 12 - 2 - 10 = 0, so count is 0.
                    // Pasting at 4 gives 4 - 0 - 10 = -6, a huge unsigned number, so count becomes
                    // all 5 frames and the whole layer is selected.
                    const int count = static_cast<unsigned>(frame - offset - start) <=
                                              static_cast<unsigned>(frames - offset)
                                          ? frame - offset - start
                                          : frames - offset;
                    if (offset == 0 && count == frames)
                        pasted.AddLayer(row.GetIndex());
                    else
                        pasted.AddLayer(row.GetIndex(), TL_CellsSelection(offset, count));
                }
                // Calling front() relies on GetSelectedLayerRange having returned true with at
                // least one row.
                pasted.SetCurrentSelectedLayer(rows.front().GetIndex());
                SetInternalSelection(pasted);
                NotifySelectionListeners();
                MarkForUpdate(true);
                // The test matches refreshWaveformsIfSound, but listeners are notified below in
                // any case, so calling that helper would notify them twice for a sound layer.
                if (MustDrawSoundWaveforms() && dynamic_cast<const TL_SoundLayer*>(GetInternalLayer(rows.front().GetIndex())))
                    RecomputeWaveforms();
                NotifyListeners(0);
            }
            // Runs whether or not the paste succeeded.
            cursor->CopySelection(keptCursor);
        }
    }
    SetSelection(kept);
    MarkForUpdate(true);
}

// ---- inserting cells ----

void TL_WebVorlLayerList::InsertCells()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    const int first = firstSelected(m_selection);
    const TL_Layer* layer = GetInternalLayer(first);
    // Without a selected layer there is nowhere to insert.
    if (!cursor || !layer)
        return;
    // Treats the selected layers as one unbroken run: first 2 with 3 layers gives last 4.
    const int last = first + m_selection.GetNumberOfLayers() - 1;
    int top = cursor->GetCurrentFrame();
    int bottom = top;
    // Without selected cells the range stays one frame long, at the cursor. With a start of 5 and
    // 4 frames it runs from 5 to 8, and frames below comes out as 4.
    if (m_selection.HasCellSelected()) {
        top = GetSelectionStartFrame();
        bottom = top + GetSelectionNumberOfFrames() - 1;
    }
    // The range is set on a copy, so the timeline's own cursor does not move.
    AS_CellIterator copy = *cursor;
    copy.SetSelection(AS_COVisIdx::AllGroup, top, first, bottom, last);
    copy.SetCurrentPos(top, AS_COVisIdx(AS_COVisIdx::AllGroup, first));
    const int frames = bottom - top + 1;
    const auto* element = dynamic_cast<const TL_ElementLayer*>(layer);
    // A selection of several frames already says how many cells to insert, so no dialog is shown
    // and they go before the range.
    if (frames > 1) {
        // Bitmap elements get empty cells. A layer that is no element layer at all takes the other
        // branch, as element is null.
        if (element && element->IsBitmapLayer())
            AddEmptyCell(copy, insertMode(), static_cast<unsigned>(frames), true);
        else
            CreateNamedCell(copy, insertMode(), static_cast<unsigned>(frames), true);
    } else if (frames == 1) {
        // Named cells are offered where the element can hold new drawings.
        CCreateCellDialog dialog(element && !element->IsBitmapLayer(), mainWidget());
        dialog.SetBefore(true);
        dialog.SetNumber(1);
        if (dialog.Exec() != 1)
            return;
        const int count = dialog.GetNumber();
        const bool before = dialog.GetBefore();
        // Checked first, so the choice of all elements wins over a named cell. The last argument
        // of AddFrame turns before into 0 and after into 1.
        if (dialog.GetInAllElements())
            AddFrame(copy, count, before ? 0 : 1);
        else if (dialog.GetNamed())
            CreateNamedCell(copy, insertMode(), static_cast<unsigned>(count), before);
        else
            AddEmptyCell(copy, insertMode(), static_cast<unsigned>(count), before);
    }
    refreshWaveformsIfSound(layer);
}
