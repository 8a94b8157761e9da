// The controller's cell, drawing and exposure operations: inserting and
// removing cells and pages, clearing, renaming, relabelling, locking and
// duplicating drawings, cell notes, the update from a template and the
// exposure lengths. Each is one command on the project's undo manager; an
// operation with nothing to do records nothing and keeps the history.

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "exposuresheet/dialogs/DS_CellDialogs.h"
#include "exposuresheet/dialogs/DS_ElementDialogs.h"
#include "exposuresheet/dialogs/DS_ValidateDrawingsDlg.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/window/CDopeSheetView.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"
#include "sheetcommands/DC_SoundCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "sheetcommands/cells/DC_TimingCommands.h"
#include "sheetcommands/pages/DC_PageCommands.h"
#include "sheetcommands/templates/DC_UpdateFromTemplate.h"

#include <memory>
#include <vector>

namespace {

// Turns the sheet cursor's position and selection into undoable edits of the current scene. Most
// operations take the same path: fetch the project and scene, copy the shared cursor, adjust the
// copy, build a command on the stack and hand it to the project's undo manager with a label. The
// cursor is global and observed, so a different frame or range is set on a copy; SetExposureTo is
// the one that repositions the shared cursor directly. Guards and dialogs come before the command,
// so a refusal or a cancel records nothing. Operations that set a length first read the present
// lengths through timingAt.
AS_CellIterator& sheetCursor() { return AS_GlobalCellIteratorObservable; }

// The column kinds on which the exposure and cycle operations run; a sound column, for one, is
// turned away. DragExposureCallBack has a narrower test of its own.
bool isCellKind(int kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage;
}

// The lengths of the exposure at the cursor's current frame (empty: nothing
// to retime).
std::vector<int> timingAt(const AS_CellIterator& at, int frame)
{
    // Stays empty when the column has no named-cell interface. Callers take an empty result as the
    // sign to stop before a command is built.
    std::vector<int> lengths;
    // Both ends are the same frame, so the request covers that one frame and not the cursor's
    // selection.
    if (AS_NamedCellLevelInterface* cells = at.GetNamedCellLevel())
        cells->GetRangeTiming(frame, frame, lengths);
    return lengths;
}

UT_String deleteCellLabel()
{
    // The translated text needs a live configuration object; without one the static lookup under
    // the same key supplies the label.
    if (UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance())
        return strings->GetTranslatedConfigString(UT_ConfigStrings::kDeleteCell);
    return UT_Config<UT_ConfigStrings>::GetConfig(UT_ConfigStrings::kDeleteCell);
}

} // namespace

// ---------------------------------------------------------------- cells

void DS_DopeSheetViewImpl::DopeSheetCreateNamedCell(DD_DropMode mode, unsigned count, bool atCursor)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    // Work on a copy: shifting the shared cursor would move the user's own position in the sheet.
    AS_CellIterator copy(sheetCursor());
    if (!atCursor) {
        // Insert after the cursor, not on it. The selection is reduced to the new position too:
        // with the current frame at 4 and frames 2 to 6 selected, the command sees frame 5 alone.
        copy.SetCurrentFrame(copy.GetCurrentFrame() + 1);
        copy.SetSelectionToCurrentPos();
    }
    // The true after the count is what sets this apart from DopeSheetAddEmptyCell, which passes
    // false there to the same command.
    DC_CreateCellsCommand command(p, true, count, true, copy, mode, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Create Numbered Cell")));
}

void DS_DopeSheetViewImpl::DopeSheetAddEmptyCell(DD_DropMode mode, unsigned count, bool atCursor)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    AS_CellIterator copy(sheetCursor());
    // Here the whole selection moves down one frame and keeps its height and columns: frames 3 to
    // 5 in columns 1 to 2 become frames 4 to 6 in the same columns. An empty selection has no
    // bounds to shift and goes to the command as it is.
    if (!atCursor && !copy.IsEmptySelection()) {
        // Read the position before the selection is replaced, so that the current cell can be put
        // back one frame lower in its own column.
        const AS_COVisIdx current = copy.GetCurrentPos().m_visIdx;
        const int frame = copy.GetCurrentFrame();
        copy.SetSelection(copy.GetTopFrame() + 1, copy.GetLeftIdx(), copy.GetBottomFrame() + 1, copy.GetRightIdx());
        copy.SetCurrentPos(frame + 1, current);
    }
    DC_CreateCellsCommand command(p, true, count, false, copy, mode, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Insert Blank Cell")));
}

void DS_DopeSheetViewImpl::DopeSheetCreateCellAndDrawing(DD_DropMode mode, unsigned count, bool atCursor)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    AS_CellIterator copy(sheetCursor());
    if (!atCursor) {
        // A page goes after the end of the visible range, not after the current frame as a cell
        // does: a range ending at 12 puts the new page at 13.
        copy.SetCurrentFrame(sheetCursor().GetMaxVisibleRange() + 1);
        copy.SetSelectionToCurrentPos();
    }
    DC_CreatePageCommand command(p, true, count, true, copy, mode, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Create Page")));
    // The column comes from the shared cursor, since the copy served only the command. The bounds
    // test covers a cursor without a column (a negative index) and a grid that holds fewer
    // columns.
    const int column = sheetCursor().GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    if (m_grid && column >= 0 && column < m_grid->numLevels())
        m_grid->setColumnWidth(column, 100);
}

void DS_DopeSheetViewImpl::DopeSheetAddFrame(unsigned count, int frame, bool flag)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    // Index of the last visible column. A sheet with no visible columns gives -1, which the guard
    // below refuses.
    const int last = GetVisibleNumber() - 1;
    if (!p || !scene || last < 0 || frame < 0)
        return;
    AS_CellIterator copy(sheetCursor());
    // One frame high and as wide as the sheet, so that every visible column gets the frames and
    // they stay in step: with 5 columns and frame 10, the selection runs from column 0 to column 4
    // on frame 10.
    copy.SetSelection(AS_COVisIdx::ColumnGroup, frame, 0, frame, last);
    copy.SetCurrentPos(frame, AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0));
    DD_DropMode mode;
    // The write mode is fixed to insert here, whereas the other inserting operations take their
    // mode from the caller.
    mode.SetWriteMode(DD_DropMode::kInsert);
    DC_AddFramesCommand command(p, true, count, static_cast<unsigned>(frame), copy, flag, mode,
                                scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Insert Blank Cell")));
}

void DS_DopeSheetViewImpl::DopeSheetDeleteCell(bool useCursor, DD_DropMode mode, bool notify)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    // DropDrag passes false to remove the source of a move. It must use the iterator saved when
    // the drag began, because the shared cursor need not stand on the dragged cells any more.
    const AS_CellIterator cells = useCursor ? AS_CellIterator(sheetCursor()) : m_dragSourceIterator;
    if (cells.IsEmptySelection())
        return;
    if (currentKind() == AS_DopeSheetLevelType::kPage) {
        // An empty cell has no page to remove: nothing to record.
        if (!cells.GetDrawing())
            return;
        DC_DeletePageCommand command(p, notify, cells, mode, scene->GetDopeSheetId());
        p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Remove Page")));
        return;
    }
    // The mode is a by-value parameter, so this change does not reach the caller; DropDrag goes on
    // using its own mode after the call.
    mode.SetCreateKeyframe(true);
    DC_RemoveCellsCommand command(p, notify, cells, mode, scene->GetDopeSheetId(), -1);
    p->GetUndoRedoManager()->ExecuteCommand(&command, deleteCellLabel());
}

void DS_DopeSheetViewImpl::RemoveCellAndDrawing(DD_DropMode mode)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    const AS_CellIterator copy(sheetCursor());
    // The test is for a drawing, not for the column kind as in DopeSheetDeleteCell: an empty cell
    // leaves nothing to remove and no entry in the history.
    if (!copy.GetDrawing())
        return;
    DC_DeletePageCommand command(p, true, copy, mode, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Remove Page")));
    // The removal changes what lies under the selection, so this has to follow the command.
    UpdateSelection(true);
}

// ---------------------------------------------------------------- drawings

void DS_DopeSheetViewImpl::DopeSheetClearDrawing()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    DC_ClearDrawingCommand command(p, true, sheetCursor(), scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Clear Drawing")));
}

void DS_DopeSheetViewImpl::DopeSheetRenameCell()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    const AS_CellIterator copy(sheetCursor());
    AS_DopeSheetDrawingObj* drawing = copy.GetDrawing();
    AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr();
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    // A dynamic_cast of a null level also gives null, so this test covers the level pointer used
    // without a check below. Columns that do not hold drawings stop here as well.
    if (!drawing || !drawings)
        return;
    const int kind = level->GetLevelType().Get();
    const UT_String old = drawing->GetNameSuffix();
    const DopeSheetDrawingId drawingId = drawing->GetDrawingId();
    CRenameCellDlg dialog(kind != AS_DopeSheetLevelType::kBitmap && kind != AS_DopeSheetLevelType::kPage, m_window);
    dialog.SetName(old);
    if (dialog.Exec() != 1)
        return;
    const UT_String name = dialog.GetName();
    // An exact comparison: changing a01 to A01 goes on to the lookup below, whereas RenameCell
    // treats the two as equal and stops.
    if (name == old)
        return;
    // The level finds drawings by name, so a name already taken is refused before any command is
    // built. The message quotes the old name, not the rejected one.
    if (drawings->GetDrawing(name)) {
        UT_InfoMessage(UT_String(tr("Cannot rename drawing %1. A drawing with the same name already exists. Specify "
                                    "a different name.")
                                     .arg(old.ToQString())));
        return;
    }
    // The cell may belong to another scene than the one on display. The command takes both: first
    // the scene that holds the drawing, falling back to the current one, and last the current
    // scene.
    const AS_DopeSheetId cellScene = copy.GetDopeSheet() ? copy.GetDopeSheet()->GetDopeSheetId() : scene->GetDopeSheetId();
    DC_RenameDrawingCommand command(p, true, cellScene, level->GetLevelId(), drawingId, name, copy,
                                    scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Rename Drawing")));
}

void DS_DopeSheetViewImpl::RenameCell(const UT_String& name, bool renameExposure)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* level = currentLevel();
    if (!p || !scene || !level)
        return;
    const AS_CellIterator& at = sheetCursor();
    // A sound column has labels but no drawings: its label is the lip-sync name at the current
    // frame, and it is changed by a command of its own that is given both the old and the new
    // name.
    if (level->GetLevelType().Get() == AS_DopeSheetLevelType::kSound) {
        auto* sound = dynamic_cast<AS_SoundLevel*>(level);
        if (!sound)
            return;
        UT_String old;
        sound->GetLipSyncName(at.GetCurrentFrame(), old);
        DC_SetLipSyncNameCommand command(p, true, at, old, name, scene->GetDopeSheetId());
        p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Change Label")));
        return;
    }
    // The label the editor shows: the drawing's own name, without the
    // element's prefix.
    AS_DopeSheetDrawingObj* drawing = at.GetDrawing();
    const UT_String old = drawing ? drawing->GetNameSuffix() : UT_String();
    // An existing label cannot be cleared this way. An empty name on a cell whose label is also
    // empty passes this test but is caught by the comparison below, so an empty name records
    // nothing in either case.
    if (name.empty() && !old.empty())
        return;
    if (at.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup) < 0)
        return;
    // Case is ignored, so entering a01 over A01 counts as no change.
    if (name.ToQString().compare(old.ToQString(), Qt::CaseInsensitive) == 0)
        return;
    DC_ReLabelCellCommand command(p, true, at, name, scene->GetDopeSheetId(), renameExposure);
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Change Label")));
}

void DS_DopeSheetViewImpl::LockDrawing()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    bool locked = false;
    // CheckLockSelection also fills in the lock state, which the command and its label below
    // depend on, so it must run before them.
    if (!p || !scene || !CheckLockSelection(locked) || IsEmpty() || !IsVectorColumn())
        return;
    // The command is given the state to reach, the opposite of the present one: a locked selection
    // is unlocked and the label says so.
    DC_LockDrawingCommand command(p, true, !locked, AS_CellIterator(sheetCursor()), scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command,
                                            UT_String(locked ? tr("UnL&ock Drawing") : tr("L&ock Drawing")));
}

void DS_DopeSheetViewImpl::FrameDeepCopy()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    AS_CellIterator copy(sheetCursor());
    // Puts the copy on the first selected cell, where the column walk below begins; a false result
    // ends the operation.
    if (!copy.TopLeft())
        return;
    const int top = copy.GetTopFrame();
    AS_COVisIdxCol columns;
    AS_COVisIdx last(AS_COVisIdx::ColumnGroup, -1);
    // The body runs before the first step because TopLeft has already placed the copy on a column.
    // A selection over columns 2 to 4 collects 2, 3 and 4 and leaves last at 4.
    do {
        last = AS_COVisIdx(AS_COVisIdx::ColumnGroup, copy.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup));
        columns.push_back(last);
    } while (copy.NextTopLevel());
    // The walk has moved the copy, so it is put back on the top frame. The cell tested is the one
    // in the last column collected: without a drawing there, nothing is duplicated.
    copy.SetCurrentPos(top, last);
    if (!copy.GetDrawing())
        return;
    // The command gets the shared cursor, whose selection is intact, and not the copy that the
    // walk has repositioned.
    DC_FrameDeepCopyCmd command(p, true, sheetCursor(), scene->GetDopeSheetId(), columns);
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Duplicate Page")));
}

void DS_DopeSheetViewImpl::InsertCellAnnotation()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || !m_grid)
        return;
    // Taken before the dialog opens, so the note goes to the cell that was current then, wherever
    // the cursor stands when the dialog closes.
    const AS_CellIterator copy(sheetCursor());
    DS_AnnotationDlg dialog(m_window);
    dialog.SetAnnotation(GetCellAnnotation(m_grid->currentLevel(), m_grid->currentFrame()));
    if (dialog.Exec() != 1)
        return;
    DC_ModifyCellNoteCommand command(p, dialog.GetAnnotation(), copy, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Modify Cell Note...")));
}

void DS_DopeSheetViewImpl::UpdateDrawingsFromTemplate()
{
    CAnimationSetObj* p = project();
    const AS_CellIterator& at = sheetCursor();
    if (!p || at.IsEmptySelection())
        return;
    AS_COVisIdxCol columns;
    // Both ends are included: left 1 and right 3 give columns 1, 2 and 3.
    for (int c = at.GetLeftIdx().GetIndex(); c <= at.GetRightIdx().GetIndex(); ++c)
        columns.emplace_back(AS_COVisIdx::ColumnGroup, c);
    DC_UpdateFromTemplate update(p, at, columns);
    DD_DrawingUpdateInfoCol records;
    // The order matters: this fills the records, the dialog is built on them, and Update then
    // works from the same records with the colour chosen in the dialog.
    update.CheckChangedDrawings(records);
    DS_ValidateDrawingsDlg dialog(records, m_window);
    if (dialog.Exec() != 1)
        return;
    // Update does the work itself and returns the command that undoes it, so the result is added
    // to the history and not executed. A null result means there is nothing to record.
    if (UT_ComplexCommand* undo = update.Update(records, dialog.GetUpdateColor()))
        p->GetUndoRedoManager()->AddUndo(undo, UT_String(tr("Update Drawings")));
}

// ---------------------------------------------------------------- exposures

void DS_DopeSheetViewImpl::DopeSheetAddExposure(int frames)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || !isCellKind(currentKind()))
        return;
    const int length = GetCurrentExposure();
    // A negative count asks the user, with the present exposure as the proposal; zero or more is
    // taken as given and opens no dialog.
    if (frames < 0) {
        CExposureDialog dialog(m_window);
        dialog.SetFrames(length);
        if (dialog.Exec() != 1)
            return;
        frames = dialog.GetFrames();
    }
    AS_CellIterator& at = sheetCursor();
    std::vector<int> lengths = timingAt(at, at.GetCurrentFrame());
    if (lengths.empty())
        return;
    // Both ends of the selection count: frames 3 to 6 give 4. AddExposure and RemoveExposure pass
    // 1 here, because they change a single exposure.
    const int count = at.GetBottomFrame() - at.GetTopFrame() + 1;
    DC_RestoreTimingCommand command(p, true, false, frames, lengths, count, at, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Change Exposure")));
}

void DS_DopeSheetViewImpl::AddExposure()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || !isCellKind(currentKind()) || !SelectionWithCells())
        return;
    const int length = GetCurrentExposure();
    AS_CellIterator copy(sheetCursor());
    // Reduces the selection to the current cell, so that a larger selection does not widen the
    // change. An exposure of 3 frames then becomes 4.
    copy.SetSelectionToCurrentPos();
    std::vector<int> lengths = timingAt(copy, copy.GetCurrentFrame());
    if (lengths.empty())
        return;
    DC_RestoreTimingCommand command(p, true, false, length + 1, lengths, 1, copy, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Add Exposure")));
}

void DS_DopeSheetViewImpl::RemoveExposure()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || !isCellKind(currentKind()) || !SelectionWithCells())
        return;
    const int length = GetCurrentExposure() - 1;
    // An exposure keeps at least one frame: a length of 1 gives 0 here and returns, so this
    // operation cannot take a drawing off the sheet.
    if (length <= 0)
        return;
    AS_CellIterator copy(sheetCursor());
    copy.SetSelectionToCurrentPos();
    std::vector<int> lengths = timingAt(copy, copy.GetCurrentFrame());
    if (lengths.empty())
        return;
    DC_RestoreTimingCommand command(p, true, false, length, lengths, 1, copy, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Remove Exposure")));
}

void DS_DopeSheetViewImpl::SetExposureTo()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_CellIterator& at = sheetCursor();
    if (!p || !scene || at.IsEmptySelection())
        return;
    // The shared cursor itself moves to the first selected cell, not a copy, because currentLevel
    // and the selection tests below take no iterator. The copy is made afterwards and so starts
    // from the new position.
    const CSelection topLeft = at.GetTopLeft();
    at.SetCurrentPos(topLeft.m_frame, topLeft.m_visIdx);
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(currentLevel());
    if (!level || !AS_IsDrawingLevelKind(level->GetLevelType().Get()))
        return;
    AS_CellIterator copy(at);
    int start = copy.GetTopFrame();
    const bool withCells = SelectionWithCells();
    // The dialog is for a single filled cell, which does not say how far to extend. Any other
    // selection already gives the end by its bottom frame.
    const bool useDialog = withCells && OnlyOneCellSelected();
    // A blank selection extends the drawing above it: with frames 8 to 10 blank and the nearest
    // drawing found at 5, the search stops at 5. The test for start >= 0 must come first, since a
    // negative frame would turn into a huge unsigned number in the cast.
    if (!withCells) {
        while (start >= 0 && !level->GetDrawing(static_cast<unsigned>(start)))
            --start;
        if (start < 0)
            return;
    }
    int end = copy.GetBottomFrame();
    level->GetCurrentExposure(start);
    if (useDialog) {
        DS_ExtendExposureDlg dialog(start, m_window);
        // The dialog counts frames from 1 and the code from 0: an end of 9 is shown as 10, and an
        // answer of 10 is turned back into 9.
        dialog.SetFrame(end + 1);
        if (dialog.Exec() != 1)
            return;
        end = dialog.GetFrame() - 1;
    }
    // Both ends count: start 5 and end 10 give 6 frames. An end chosen above the start gives zero
    // or less and changes nothing.
    const int length = end - start + 1;
    if (length <= 0)
        return;
    // The change is confined to the column of the current position, also when several columns were
    // selected.
    const AS_COVisIdx column = copy.GetCurrentPos().m_visIdx;
    copy.SetSelection(start, column, end, column);
    copy.SetCurrentPos(start, column);
    std::vector<int> lengths = timingAt(copy, start);
    if (lengths.empty())
        return;
    DC_RestoreTimingCommand command(p, true, true, length, lengths, 1, copy, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Change Exposure")));
}

void DS_DopeSheetViewImpl::DragExposureCallBack(int column, long frame, int, long endFrame)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || column < 0 || frame < 0)
        return;
    // The column is the one being dragged in the grid, which need not be the cursor's. The cast
    // also gives null for a column that holds no drawings.
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(
        scene->GetSPCompositionOrder()->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, column));
    if (!level)
        return;
    // Stricter than isCellKind: media links and pages cannot be retimed by dragging.
    const int kind = level->GetLevelType().Get();
    if ((kind != AS_DopeSheetLevelType::kVectorDrawing && kind != AS_DopeSheetLevelType::kBitmap) ||
        !SelectionWithCells())
        return;
    int start = static_cast<int>(frame);
    const int length = level->GetCurrentExposure(start);
    AS_CellIterator copy(sheetCursor());
    const AS_COVisIdx at(AS_COVisIdx::ColumnGroup, column);
    copy.SetSelection(start, at, start, at);
    copy.SetCurrentPos(start, at);
    if (copy.IsEmptySelection() || !copy.IsOneCellSelection())
        return;
    // Dragging above the start stops at one frame. Otherwise both ends count: start 4 and end 7
    // give 4 frames.
    const int wanted = endFrame < start ? 1 : static_cast<int>(endFrame) - start + 1;
    // A drag that ends where the exposure already ended leaves no entry in the history.
    if (wanted == length)
        return;
    std::vector<int> lengths = timingAt(sheetCursor(), sheetCursor().GetCurrentFrame());
    if (lengths.empty())
        return;
    DC_RestoreTimingCommand command(p, true, false, wanted, lengths, 1, copy, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Change Exposure")));
}

void DS_DopeSheetViewImpl::CreateCycle(int cycles)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    // A blank selection is refused because it holds nothing to repeat.
    if (!p || !scene || !isCellKind(currentKind()) || !SelectionWithCells())
        return;
    DC_CycleCommand command(p, sheetCursor(), scene->GetDopeSheetId(), cycles);
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Create Cycle")));
}
