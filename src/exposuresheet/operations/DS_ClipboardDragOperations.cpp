// The controller's clipboard and drag and drop: copy, cut and paste of the
// selected cells through the exposure-sheet clipboard item, the drag of the
// selected cells started from the grid (one undo mark closed as the action
// the drag took), and drops on the grid: cells, elements and library files
// at once, outside files 1 ms later so that their import, dialogs and
// progress run after the toolkit's drop handling.
//
// Payload data from other programs is read only through the drop glue's
// checked reading (DD_DragUtil::GetDragParts asks it): damaged data gives no
// parts, and a drop without parts changes nothing and records nothing.

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/window/CDopeSheetView.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragSource.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"
#include "sheetcommands/toolkit/DD_QtDragSource.h"

#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Moves selected cells through the clipboard and through drags, and takes in dropped cells,
// library files and outside files. StartDrag opens an undo mark and waits in DoDragAndDrop; a drop
// on the same sheet enters DropDrag during that call, and the two share the last drop mode, the
// drop target and the dropped flag. DropDrag opens a mark only when none is open, so a move within
// the sheet is one undo step. For outside files DropDrag saves the event in the pending members,
// and DropExtFile completes it from a timer and settles the mark.
AS_CellIterator& sheetCursor() { return AS_GlobalCellIteratorObservable; }

// Labels both the added command and the mark around it. For a drag begun in this sheet, StartDrag
// closes the outer mark with the name of the action.
const char* const kDropLabel = "Internal drop to dopesheet command";

// An adapter lends the payload's parts for one drop and hands them back,
// also when the drop throws: the payload keeps owning them.
template <class Adapter>
class Borrowed {
public:
    template <class... Args>
    explicit Borrowed(Args&&... args) : m_adapter(std::forward<Args>(args)...)
    {
    }
    ~Borrowed()
    {
        // A destructor's body runs before its members are destroyed, so the adapter has let go of
        // all three parts by the time its own destructor runs.
        m_adapter.ReleaseDragDataObject();
        m_adapter.ReleaseDragObjectDescriptor();
        m_adapter.ReleaseDragBmpList();
    }
    // One guard stands for one loan; a copy would be a second adapter holding the same parts.
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    Adapter* operator->() { return &m_adapter; }

private:
    Adapter m_adapter;
};

QPixmap pastingPicture()
{
    return QPixmap(RM_CoreResource::RM_GetResourcePath(UT_String("icons/pasting.png")).ToQString());
}

void refreshCamera(CDopeSheetObj& scene, CAnimationSetObj* project)
{
    // The sizes are clamped before the cast: a width of -1 would otherwise become a huge unsigned
    // number.
    scene.UpdateCameraSettings(static_cast<unsigned>(std::max(0, project->GetCameraWidth())),
                               static_cast<unsigned>(std::max(0, project->GetCameraHeight())));
}

} // namespace

// ---------------------------------------------------------------- clipboard

void DS_DopeSheetViewImpl::Copy()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    // Copying changes nothing in the project: run directly, never recorded.
    DC_CopyCommand command(p, true, sheetCursor(), DD_DropMode::GetClipBoardDefault(), scene->GetDopeSheetId());
    // Execute returns a command that nobody will keep, so it is deleted here; deleting null does
    // nothing.
    delete command.Execute();
}

void DS_DopeSheetViewImpl::Cut()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    // Cut empties its source cells. The other read mode seen here, kRemove, closes up the frames
    // and is handled in DropDrag.
    mode.SetReadMode(DD_DropMode::kEmpty);
    DC_CutCommand command(p, true, sheetCursor(), mode, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Cu&t")));
    UpdateSelection(true);
}

bool DS_DopeSheetViewImpl::Paste(bool flag)
{
    CAnimationSetObj* p = project();
    if (!p || !GetCurrentDopeSheet())
        return false;
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    mode.SetWriteMode(DD_DropMode::kOverwrite);
    // Without the flag, a paste uses the same drawing mode, 2, that DropDrag sets for dropped
    // cells.
    mode.SetDrawingMode(flag ? 0 : 2);
    GUT_AdvancedProgress progress;
    progress.Init(pastingPicture(), UT_String(tr("Pasting")), UT_String(tr("Pasting")), UT_String(tr("Completed...")),
                  false);
    unsigned frames = 0, levels = 0;
    // A failed paste returns before the selection and cursor refresh, and the caller learns of it
    // through false.
    if (!DC_ClipBoardInfo::PasteFromClipboard(p, sheetCursor(), mode, true, frames, levels))
        return false;
    // The views show the pasted cells at once, not at the next frame change.
    UpdateSelection(true);
    notifyCursor();
    return true;
}

// ---------------------------------------------------------------- drag start

void DS_DopeSheetViewImpl::StartDrag()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || !m_grid || !SelectionIsEditable())
        return;
    UT_UndoRedoManager* undo = p->GetUndoRedoManager();
    // While this is set, DropDrag only notes where the drop landed and leaves the refresh and the
    // selection to the end of this method.
    m_dragActive = true;
    m_sourceCellsRemoved = false;
    // Cleared so that the action of an earlier drag cannot be read as the outcome of this one.
    m_lastDropMode.SetCopy(false);
    m_lastDropMode.SetMove(false);
    m_lastDropMode.SetLink(false);

    DD_DropMode offered;
    offered.SetCopy(true);
    offered.SetMove(true);
    offered.SetLink(true);
    offered.SetVelocity(false);
    offered.SetMotion(false);
    offered.SetScaling(false);
    offered.SetRotation(false);
    offered.SetSkew(false);
    offered.SetPivotPath(false);

    // A snapshot of the dragged cells. DopeSheetDeleteCell removes exactly these for a move, and
    // their height and width give the size of the selection made after the drop.
    m_dragSourceIterator = sheetCursor();
    // Opened before the drag so that the removal and the insertion made by DropDrag land in one
    // step. Each way out from here has to close or cancel it.
    undo->OpenUndoMark();

    DD_DragMode dragMode;
    int top = 0, left = 0, bottom = 0, right = 0;
    m_grid->GetCellRange(top, left, bottom, right);
    // The selection counts as whole columns when it runs from the first to the last row of the
    // grid, such as 0 to 59 in a grid of 60 frames.
    if (top == 0 && bottom == m_grid->numFrames() - 1) {
        // A whole column: every drawing of its elements and the exposure
        // down to the scene's last frame.
        dragMode.SetAllDrawings(true);
        const int last = std::max(0, scene->GetDSMaxRange());
        m_dragSourceIterator.SetSelection(0, m_dragSourceIterator.GetLeftIdx(), last,
                                          m_dragSourceIterator.GetRightIdx());
    }

    DD_DropMode taken;
    try {
        DD_CellItrDragAdapter payload(m_dragSourceIterator, dragMode);
        DD_DragSource source;
        // The two pointers have different types, so both are cast to give the conditional
        // expression one common type.
        QWidget* widget = m_window ? static_cast<QWidget*>(m_window) : static_cast<QWidget*>(m_grid);
        source.SetNativeDragSource(new DD_QtDragSource(source, widget));
        // Set only around the drag call. DropDrag reads it to tell a move that began in this
        // sheet, whose source it must remove, from cells that come from elsewhere.
        m_inDragAndDrop = true;
        m_droppedOnSheet = false;
        // Returns when the drag is over. If the drop was on this sheet, DropDrag has already run
        // by then and has set the members read below.
        taken = source.DoDragAndDrop(offered, payload);
    } catch (const std::exception& e) {
        // The payload could not be written: nothing was dragged.
        m_inDragAndDrop = false;
        m_dragActive = false;
        // A mark left open would make the next drop believe it is part of a larger step, since
        // DropDrag opens its own only when none is open.
        undo->CancelUndoMark();
        UT_ErrorMessage(UT_String(e.what()));
        return;
    }
    // For a drop on this sheet, DropDrag has stored the mode it applied, and that one stands. The
    // mode returned by the drag counts only for a drop elsewhere.
    if (!m_droppedOnSheet)
        m_lastDropMode = taken;
    m_inDragAndDrop = false;

    if (m_lastDropMode.IsCopy()) {
        undo->CloseUndoMark(UT_String(tr("&Copy")));
    } else if (m_lastDropMode.IsMove()) {
        undo->CloseUndoMark(UT_String(tr("Move")));
    } else if (m_lastDropMode.IsLink()) {
        undo->CloseUndoMark(UT_String(tr("link")));
    } else {
        // None of the three actions was taken, so the drag came to nothing and its mark goes too.
        undo->CancelUndoMark();
        return;
    }
    if (!m_droppedOnSheet)
        return;

    InternalUpdate();
    ReloadListBox();
    const int frames = m_dragSourceIterator.GetBottomFrame() - m_dragSourceIterator.GetTopFrame() + 1;
    const int columns = m_dragSourceIterator.GetRightIdx().GetIndex() - m_dragSourceIterator.GetLeftIdx().GetIndex() + 1;
    const int f0 = m_dropTargetFrame, c0 = m_dropTargetColumn;
    // Both ends count: a block of 3 frames and 2 columns dropped at frame 10, column 4 selects
    // frames 10 to 12 and columns 4 to 5. The lower limit of 1 keeps the target cell itself
    // selected.
    const int f1 = f0 + std::max(1, frames) - 1, c1 = c0 + std::max(1, columns) - 1;
    AS_CellIterator& cursor = sheetCursor();
    cursor.SetSelection(AS_COVisIdx::ColumnGroup, f0, c0, f1, c1);
    cursor.SetCurrentPos(f0, AS_COVisIdx(AS_COVisIdx::ColumnGroup, c0));
    // Marks the grid calls that follow as the controller's own. The cursor is set before the grid
    // and announced last, so listeners find the two in agreement.
    m_changingGrid = true;
    m_grid->clearSelection();
    m_grid->selectCells(f0, c0, f1, c1);
    m_grid->setCurrentCell(f0, c0);
    m_changingGrid = false;
    notifyCursor();
}

// ---------------------------------------------------------------- drops

void DS_DopeSheetViewImpl::selectDropTarget(int column, int frame)
{
    AS_CellIterator& cursor = sheetCursor();
    if (column > cursor.GetRightIdx().GetIndex() || frame > cursor.GetBottomFrame())
        return;
    cursor.SetSelection(AS_COVisIdx::ColumnGroup, frame, column, frame, column);
    cursor.SetCurrentPos(frame, AS_COVisIdx(AS_COVisIdx::ColumnGroup, column));
    if (m_grid) {
        // The earlier blocking state is kept and put back afterwards, so that a block set by a
        // caller survives this method.
        const bool blocked = m_grid->blockSignals(true);
        m_changingGrid = true;
        m_grid->clearSelection();
        m_grid->selectCells(frame, column, frame, column);
        m_grid->setCurrentCell(frame, column);
        m_changingGrid = false;
        m_grid->blockSignals(blocked);
    }
    // With the grid's signals blocked above, this single call announces the new position.
    notifyCursor();
}

void DS_DopeSheetViewImpl::DropDrag(const DS_WebVorlGridUpdateData& data)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    // Reports a refused drop to the caller, if the caller gave a place for the answer. It returns
    // void, so a void method may return its call and do both in one statement.
    const auto tookNothing = [&] {
        if (data.dropTaken)
            *data.dropTaken = false;
    };
    if (!p || !scene || !data.dragObject)
        return tookNothing();
    UT_UndoRedoManager* undo = p->GetUndoRedoManager();
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();

    // Reading the parts reads the payload's data: damaged data gives none.
    const DD_DragParts parts = DD_DragUtil::GetDragParts(*data.dragObject);
    // A file is usable only together with its descriptor, and cells only together with their level
    // descriptors; half a pair does not count.
    const bool libraryFile = parts.fileDescriptor && parts.file;
    const bool cells = parts.levels && parts.levelDescriptors;
    // Kept apart from the event's frame because the removal of a moved source can shift it up.
    int target = data.frame;
    const DD_DropMode mode = data.dropMode;

    if (parts.file || parts.levels || parts.externalFiles) {
        m_sourceCellsRemoved = false;
        m_lastDropMode = mode;
        if (m_inDragAndDrop && mode.IsMove() && cells) {
            // The source goes before the insertion, so the dropped cells cannot be caught by the
            // removal. This runs only inside a drag from this sheet, when StartDrag's mark is
            // already open and takes in the removal as well.
            DopeSheetDeleteCell(false, mode, true);
            m_sourceCellsRemoved = true;
            // Removed frames close up only in the source columns: a drop
            // there moves up by the removed height, a drop into a new
            // column or another column keeps its frame.
            const int top = m_dragSourceIterator.GetTopFrame();
            const int bottom = m_dragSourceIterator.GetBottomFrame();
            const int column = data.column.GetIndex();
            const bool inSource = !data.newColumn && column >= m_dragSourceIterator.GetLeftIdx().GetIndex() &&
                                  column <= m_dragSourceIterator.GetRightIdx().GetIndex();
            // Example: frames 2 to 4 are moved to frame 10 of the same column. Removing 3 frames
            // brings the target up to 7, the same place between its neighbours. A target at or
            // above the source keeps its frame.
            if (mode.GetReadMode() == DD_DropMode::kRemove && target > top && inSource)
                target -= bottom - top + 1;
        }
    }

    // False during a drag from this sheet, where StartDrag holds the mark and settles it. A drop
    // from elsewhere finds none open and needs its own.
    const bool ownsMark = !undo->IsUndoMarkOpen();
    if (ownsMark)
        undo->OpenUndoMark();

    // Declared outside the try block so that the handler can delete it and the code after it can
    // tell whether a drop took place.
    UT_Command* command = nullptr;
    std::unique_ptr<GUT_AdvancedProgress> cellProgress;
    try {
        if (libraryFile) {
            GUT_ProgressWnd progress(nullptr, "DropProgress", true);
            // The options and the progress window are declared before the adapter that uses them.
            // Locals are destroyed in reverse order, so both outlive it.
            std::unique_ptr<UT_ImportOptionDlg> options = UT_ImportOptionDlg::Make(0, GUT_MainWindow::Get());
            Borrowed<DD_FileDragAdapter> adapter(parts.file, parts.fileDescriptor, parts.bitmaps, options.get(),
                                                 &progress);
            command = adapter->DropToDopsheetObject(*scene, *order, mode, data.newColumn, data.column, target, false,
                                                    p, true);
        } else if (parts.externalFiles) {
            m_pendingDropEvent = data;
            // The payload dies with the drop event.
            m_pendingDropEvent.dragObject = nullptr;
            // Points at the caller's variable, which cannot be relied on once this method has
            // returned.
            m_pendingDropEvent.dropTaken = nullptr;
            m_pendingDropFiles = parts.externalFiles->m_paths;
            m_pendingDropTemplates = parts.externalFiles->m_templates;
            m_pendingDropFrame = target;
            // The mark stays open across the return, so the duty to close or cancel it passes to
            // DropExtFile.
            m_pendingDropOwnsMark = ownsMark;
            m_pendingDropProject = p;
            // The controller is the timer's receiver, so Qt drops the call if the controller is
            // destroyed before it fires.
            QTimer::singleShot(1, this, &DS_DopeSheetViewImpl::DropExtFile);
            return;
        } else if (cells && !mode.IsLink()) {
            // Linked cells are not taken here: the command stays null and the drop ends in the
            // branch for no change.
            cellProgress = std::make_unique<GUT_AdvancedProgress>();
            cellProgress->Show(pastingPicture(), UT_String(tr("Pasting")), UT_String(tr("Pasting")),
                               UT_String(tr("Completed...")), false);
            Borrowed<DD_CellItrDragAdapter> adapter(parts.levels, parts.levelDescriptors, parts.bitmaps);
            // The event's mode is const, and it has already been stored as the last drop mode, so
            // the drawing mode is set on a copy.
            DD_DropMode cellMode = mode;
            cellMode.SetDrawingMode(2);
            command = adapter->DropToDopsheetObject(p, *scene, *order, cellMode, data.newColumn, data.column, target,
                                                    false);
        }
    } catch (const std::exception& e) {
        // Setting the command to null sends a failed drop through the same exit as one that had
        // nothing to insert.
        delete command;
        command = nullptr;
        UT_ErrorMessage(UT_String(tr("The drop could not be completed; nothing was changed.")) + UT_String("\n") +
                        UT_String(e.what()));
    }

    if (!command) {
        // Only a mark opened by this drop is cancelled; one opened by StartDrag is left for
        // StartDrag to settle.
        if (ownsMark)
            undo->CancelUndoMark();
        m_droppedOnSheet = false;
        return tookNothing();
    }
    // The adapter has already made the change and returned the command for it, so it is added to
    // the history and not executed again.
    undo->AddUndo(command, UT_String(kDropLabel));
    if (ownsMark)
        undo->CloseUndoMark(UT_String(kDropLabel));
    if (parts.file || parts.levels) {
        m_droppedOnSheet = true;
        refreshCamera(*scene, p);
    }
    // In a drag from this sheet, StartDrag is still waiting and will refresh and select the whole
    // block, so only the target is noted. Any other drop refreshes here and selects the one target
    // cell.
    if (m_dragActive) {
        m_dropTargetColumn = data.column.GetIndex();
        m_dropTargetFrame = target;
    } else {
        InternalUpdate();
        ReloadListBox();
        selectDropTarget(data.column.GetIndex(), target);
    }
    m_dragActive = false;
    if (cellProgress) {
        cellProgress->Hide();
        // The window is left for the event loop to delete. Releasing it first keeps the unique_ptr
        // from deleting it a second time.
        cellProgress.release()->deleteLater();
    }
}

void DS_DopeSheetViewImpl::DropExtFile()
{
    CAnimationSetObj* p = m_pendingDropProject;
    // Cleared at once, so a further call without a new drop finds null and returns.
    m_pendingDropProject = nullptr;
    if (!p)
        return;
    // The lists leave the members before the import starts, so no file names remain there if it
    // throws.
    const std::vector<UT_String> files = std::move(m_pendingDropFiles);
    m_pendingDropFiles.clear();
    const std::vector<UT_String> templates = std::move(m_pendingDropTemplates);
    m_pendingDropTemplates.clear();
    const DS_WebVorlGridUpdateData event = m_pendingDropEvent;
    const bool ownsMark = m_pendingDropOwnsMark;
    m_pendingDropOwnsMark = false;
    UT_UndoRedoManager* undo = p->GetUndoRedoManager();
    CDopeSheetObj* scene = p->GetCurrentDopeSheet();

    UT_Command* command = nullptr;
    // Without a current scene there is nowhere to import to: the command stays null and the mark
    // opened by DropDrag is cancelled below.
    if (scene) {
        try {
            GUT_ProgressWnd progress(nullptr, "DropProgress", true);
            std::unique_ptr<UT_ImportOptionDlg> options = UT_ImportOptionDlg::Make(0, GUT_MainWindow::Get());
            auto* descriptor = new DD_DragExternalFileDescriptor;
            descriptor->m_paths = files;
            descriptor->m_templates = templates;
            // No Borrowed guard here: the data list and the descriptor are new objects made for
            // this adapter, not parts lent by a payload, so there is nobody to hand them back to.
            DD_FileDragAdapter adapter(new DD_DragObjectDataList, descriptor, options.get(), &progress);
            command = adapter.DropToDopsheetObject(*scene, *scene->GetSPCompositionOrder(), event.dropMode,
                                                   event.newColumn, event.column, m_pendingDropFrame, false, p, true);
        } catch (const std::exception& e) {
            delete command;
            command = nullptr;
            UT_ErrorMessage(UT_String(tr("The drop could not be completed; nothing was changed.")) + UT_String("\n") +
                            UT_String(e.what()));
        }
    }
    if (command) {
        undo->AddUndo(command, UT_String(kDropLabel));
        // The flag saved by DropDrag decides: only a mark which that drop opened is closed or
        // cancelled here.
        if (ownsMark)
            undo->CloseUndoMark(UT_String(kDropLabel));
    } else if (ownsMark) {
        undo->CancelUndoMark();
    }
    if (!scene) {
        m_dragActive = false;
        return;
    }
    m_droppedOnSheet = true;
    refreshCamera(*scene, p);
    if (m_dragActive) {
        m_dropTargetColumn = event.column.GetIndex();
        m_dropTargetFrame = m_pendingDropFrame;
    } else if (p == project() && scene == GetCurrentDopeSheet()) {
        // The sheet is refreshed only if it still shows the project and scene that received the
        // files, since either may have changed before the timer fired or while the import's
        // dialogs were open.
        InternalUpdate();
        ReloadListBox();
        selectDropTarget(event.column.GetIndex(), m_pendingDropFrame);
    }
    m_dragActive = false;
}
