// The window's element, cell and exposure slots with their update rules;
// the controller performs the operations, the window asks the counts and
// placements (often through a dialog of its own).

#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/dialogs/DS_AdvancedColumnateDlg.h"
#include "exposuresheet/dialogs/DS_CellDialogs.h"
#include "exposuresheet/dialogs/DS_ElementDialogs.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"

namespace {

// A reference to the one shared cursor, not a copy: moving it here moves it for the whole program.
AS_CellIterator& sheetCursor() { return AS_GlobalCellIteratorObservable; }

// Every cell insertion and removal of the window uses it.
DD_DropMode plainDropMode()
{
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kRemove);
    return mode;
}

UT_String configString(UT_ConfigStrings::StringConfig_t key)
{
    // Prefers the translated text of the configuration instance; without an instance the key's
    // plain configured text is used.
    if (UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance())
        return strings->GetTranslatedConfigString(key);
    return UT_Config<UT_ConfigStrings>::GetConfig(key);
}

// The frame and cell insertion slots test this themselves, so a call that did not pass through an
// update slot is refused as well.
bool drawingCellsSelected() { return sheetCursor().GetSelectionType() == 1; }

bool isTemplateEdit()
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    // Without a project the answer is false, so the media check lets the call through and
    // addElementNamed then stops for want of a scene.
    return project && project->IsCurrDSaTemplate();
}

} // namespace

// ---------------------------------------------------------------- elements

void CDopeSheetView::addElementNamed(const char* word, int kind, int duration, bool effect)
{
    // Shared by the one-click add slots. The word is translated first and then made unique in the
    // current scene, so the uniqueness holds for the name the user sees. Exactly one element is
    // added, and effect chooses which of the controller's two add methods receives it.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return;
    const UT_String name = scene->UniqLevelName(UT_String(tr(word)));
    if (effect)
        m_impl->DopeSheetAddFxLevel(1, name, kind, duration);
    else
        m_impl->DopeSheetAddLevel(1, name, kind, duration);
}

void CDopeSheetView::OnDopeSheetAddElement()
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return;
    CAddLevelDlg dialog(this);
    dialog.Attach(scene);
    // The controller proposes a name, but what the dialog returns is used as it stands: unlike
    // addElementNamed, this path does not pass it through UniqLevelName.
    UT_String proposed;
    m_impl->BuildNextLevelName(proposed);
    dialog.SetName(proposed);
    dialog.SetNumber(1);
    dialog.SetType(0);
    if (dialog.Exec() != 1)
        return;
    const int type = dialog.GetType();
    const unsigned count = static_cast<unsigned>(dialog.GetNumber());
    const UT_String name = dialog.GetName();
    // Types 0 to 4 are added directly, 5 is refused while a template is edited, and 6 and 7 go to
    // the effect method; other values add nothing. Type 7 with a count of 3 ends in
    // DopeSheetAddFxLevel(3, name, 7, 20).
    if (type >= 0 && type <= 4) {
        m_impl->DopeSheetAddLevel(count, name, type, 20);
    } else if (type == 5) {
        if (isTemplateEdit())
            UT_WarningMessage(UT_String(tr("Not allowed in template edit mode.")));
        else
            m_impl->DopeSheetAddLevel(count, name, 5, 20);
    } else if (type == 6 || type == 7) {
        m_impl->DopeSheetAddFxLevel(count, name, type, 20);
    }
}

// The kind numbers are the same as the types of the add dialog and must stay in step with it.
// Duration is 10 for kinds 0, 1, 2 and 5 and 20 for the others, whereas the dialog path passes 20
// for all of them.
void CDopeSheetView::OnAddVectorElement() { addElementNamed("Drawing", 0, 10, false); }
void CDopeSheetView::OnAddImageElement() { addElementNamed("Image", 1, 10, false); }
void CDopeSheetView::OnAddSoundElement() { addElementNamed("Sound", 2, 10, false); }
void CDopeSheetView::OnAddPegElement() { addElementNamed("Peg", 3, 20, false); }
void CDopeSheetView::OnAddCameraElement() { addElementNamed("Camera", 4, 20, false); }
void CDopeSheetView::OnAddMediaElement()
{
    // Tested here because addElementNamed knows nothing of template editing; the dialog path makes
    // the same test for type 5.
    if (isTemplateEdit()) {
        UT_WarningMessage(UT_String(tr("Not allowed in template edit mode.")));
        return;
    }
    addElementNamed("Media", 5, 10, false);
}
void CDopeSheetView::OnAddColorFxElement() { addElementNamed("Effect", 6, 20, true); }
void CDopeSheetView::OnAddClipFxElement() { addElementNamed("Effect", 7, 20, true); }

void CDopeSheetView::OnDopeSheetDeleteElement() { m_impl->DopeSheetDeleteElement(); }
void CDopeSheetView::OnUpdateDopeSheetDeleteElement(GUT_CmdUI* record)
{
    CDopeSheetObj* scene = sheetCursor().GetDopeSheet();
    const DopeSheetLevelId id = sheetCursor().GetCurrentLevelId();
    // The scene decides whether the element may go; it is asked only once there is a scene and a
    // valid id.
    record->SetEnabled(scene && id.IsValid() && scene->CanDeleteLevelList({id}));
}

void CDopeSheetView::OnDopeSheetRenameElement() { m_impl->DopeSheetRenameLevel(); }
void CDopeSheetView::OnUpdateDopeSheetRenameElement(GUT_CmdUI* record)
{
    record->SetEnabled(m_impl->GetGrid() && m_impl->GetGrid()->numLevels() > 0);
}

void CDopeSheetView::OnInsertLevelAnnotation() { m_impl->InsertLevelAnnotation(); }
void CDopeSheetView::OnUpdateInsertLevelAnnotation(GUT_CmdUI* record)
{
    // Enabled in every case; only the wording changes, depending on whether the element already
    // has a note.
    record->SetEnabled(true);
    record->SetText(UT_String(m_impl->GetLevelAnnotation().empty() ? tr("Add Element &Note...")
                                                                   : tr("Update Element &Note...")));
}

void CDopeSheetView::OnCloneColumn() { m_impl->CloneColumn(); }
void CDopeSheetView::OnUpdateCloneColumn(GUT_CmdUI* record) { record->SetEnabled(m_impl->IsClonable()); }

void CDopeSheetView::OnHideThisElement() { m_impl->HideCurrent(); }
void CDopeSheetView::OnUpdateHideThisElement(GUT_CmdUI* record)
{
    // At least two elements must be visible, so that these commands cannot hide the last one.
    record->SetEnabled(sheetCursor().GetCurrentLevelPtr() && m_impl->GetVisibleNumber() > 1);
}
void CDopeSheetView::OnHideAllOthers() { m_impl->HideAllOthers(); }
// Hiding the others needs the same two conditions: a current element to keep and a second visible
// one to hide.
void CDopeSheetView::OnUpdateHideAllOthers(GUT_CmdUI* record) { OnUpdateHideThisElement(record); }
void CDopeSheetView::OnShowAllElements() { m_impl->ShowAll(); }
void CDopeSheetView::OnUpdateShowAllElements(GUT_CmdUI* record)
{
    // Enabled only while something is hidden: with 5 elements and 3 visible it is on, with all 5
    // visible it is off.
    record->SetEnabled(m_impl->GetVisibleNumber() != m_impl->GetNumberOfElements());
}

// The last column is the front: the window's front and back commands call
// the controller's operations of the opposite names.
void CDopeSheetView::OnElementBringToFront() { m_impl->ElementSendToBack(); }
void CDopeSheetView::OnUpdateElementBringToFront(GUT_CmdUI* record) { record->SetEnabled(!m_impl->IsLastElement()); }
void CDopeSheetView::OnElementBringForward() { m_impl->ElementSendBackward(); }
void CDopeSheetView::OnUpdateElementBringForward(GUT_CmdUI* record) { record->SetEnabled(!m_impl->IsLastElement()); }
void CDopeSheetView::OnElementSendToBack() { m_impl->ElementBringToFront(); }
void CDopeSheetView::OnUpdateElementSendToBack(GUT_CmdUI* record)
{
    // Column 0 is already the back. A negative index, when no column is current, is refused by the
    // same comparison.
    record->SetEnabled(sheetCursor().GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup) > 0);
}
void CDopeSheetView::OnElementSendBackward() { m_impl->ElementBringForward(); }
void CDopeSheetView::OnUpdateElementSendBackward(GUT_CmdUI* record) { OnUpdateElementSendToBack(record); }

// ---------------------------------------------------------------- cells

void CDopeSheetView::OnDopeSheetAddFrame(int count, int where)
{
    DS_DopeSheetGrid* grid = m_impl->GetGrid();
    if (!grid || !drawingCellsSelected() || count <= 0)
        return;
    // With the grid at row 4, where = 1 inserts at row 5 and passes true; any other value inserts
    // at row 4 and passes false.
    const int row = grid->currentFrame();
    if (where == 1)
        m_impl->DopeSheetAddFrame(static_cast<unsigned>(count), row + 1, true);
    else
        m_impl->DopeSheetAddFrame(static_cast<unsigned>(count), row, false);
}

void CDopeSheetView::OnInsertCells()
{
    DS_DopeSheetGrid* grid = m_impl->GetGrid();
    if (!grid || !drawingCellsSelected())
        return;
    // The selection's shape picks one of three ways. Several columns get empty cells at once, a
    // single cell or whole column opens the dialog, and a run of rows in one column gets named
    // cells at once.
    int top = 0, left = 0, bottom = 0, right = 0;
    grid->GetCellRange(top, left, bottom, right);
    // Both ends of the range belong to it, hence the + 1: rows 4 to 6 give 3 cells.
    const unsigned n = static_cast<unsigned>(bottom - top + 1);
    if (right > left) {
        m_impl->DopeSheetAddEmptyCell(plainDropMode(), n, true);
        return;
    }
    // The dialog's count replaces n here, so a whole column does not ask for as many new cells as
    // it has rows.
    if (sheetCursor().IsOneCellSelection() || sheetCursor().IsWholeLevelsSelection()) {
        CCreateCellDialog dialog(m_impl->IsVectorColumn(), this);
        dialog.SetBefore(true);
        dialog.SetNumber(1);
        dialog.SetNamed(true);
        if (dialog.Exec() != 1)
            return;
        const bool before = dialog.GetBefore();
        const unsigned count = static_cast<unsigned>(dialog.GetNumber());
        // The choice of all elements comes before the choice of a name: it inserts blank frames
        // everywhere and GetNamed is then not read. OnDopeSheetAddFrame takes 0 for before and 1
        // for after.
        if (dialog.GetInAllElements())
            OnDopeSheetAddFrame(static_cast<int>(count), before ? 0 : 1);
        else if (dialog.GetNamed())
            m_impl->DopeSheetCreateNamedCell(plainDropMode(), count, before);
        else
            m_impl->DopeSheetAddEmptyCell(plainDropMode(), count, before);
        return;
    }
    // The cursor may stand on another row of the run. It is moved to the top first, because the
    // creating call is given no row, only a count and a side.
    sheetCursor().SetCurrentFrame(top);
    m_impl->DopeSheetCreateNamedCell(plainDropMode(), n, true);
}

void CDopeSheetView::OnUpdateInsertCells(GUT_CmdUI* record)
{
    // Returns before the text is touched, so a disabled command keeps the wording it had.
    if (!drawingCellsSelected()) {
        record->SetEnabled(false);
        return;
    }
    const bool whole = sheetCursor().IsWholeLevelsSelection();
    // The wording follows the test in OnInsertCells: one cell or a whole column leads to the
    // dialog text, a run to the plain one.
    record->SetText(configString(sheetCursor().IsOneCellSelection() || whole ? UT_ConfigStrings::kInsertCellDialog
                                                                         : UT_ConfigStrings::kInsertCell));
    // Whole-column selections must cover a single column; other cell selections pass.
    record->SetEnabled(!whole || sheetCursor().IsOneLevelSelection());
}

void CDopeSheetView::OnDopeSheetAddUnNamedCell()
{
    DS_DopeSheetGrid* grid = m_impl->GetGrid();
    if (!grid || !drawingCellsSelected())
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    grid->GetCellRange(top, left, bottom, right);
    const int n = bottom - top + 1;
    // A run inserts as many empty cells as it has rows, without a dialog. In a column that does
    // not hold images the call ends with nothing done.
    if (n > 1) {
        // Only images take a run of unnamed cells without asking.
        if (m_impl->IsBitmapColumn())
            m_impl->DopeSheetAddEmptyCell(plainDropMode(), static_cast<unsigned>(n), true);
        return;
    }
    // Opened with false where OnInsertCells passes the column kind, and GetNamed is not read: the
    // cells made here stay unnamed.
    CCreateCellDialog dialog(false, this);
    dialog.SetBefore(true);
    dialog.SetNumber(1);
    if (dialog.Exec() != 1)
        return;
    const bool before = dialog.GetBefore();
    const unsigned count = static_cast<unsigned>(dialog.GetNumber());
    if (dialog.GetInAllElements())
        OnDopeSheetAddFrame(static_cast<int>(count), before ? 0 : 1);
    else
        m_impl->DopeSheetAddEmptyCell(plainDropMode(), count, before);
}

void CDopeSheetView::OnUpdateDopeSheetAddUnNamedCell(GUT_CmdUI* record)
{
    record->SetEnabled(sheetCursor().IsOneCellSelection() && drawingCellsSelected());
}

void CDopeSheetView::OnInsertCellAndDrawing() { m_impl->DopeSheetCreateCellAndDrawing(plainDropMode(), 1, false); }
void CDopeSheetView::OnUpdateInsertCellAndDrawing(GUT_CmdUI* record)
{
    // The command keeps its own name: it asks nothing and always makes one
    // cell with its drawing, and the cell menus list Insert Cell beside it.
    record->SetEnabled(true);
}

// One empty cell before the current one, with no question asked.
void CDopeSheetView::OnInsertBlankFrame() { m_impl->DopeSheetAddEmptyCell(plainDropMode(), 1, true); }
void CDopeSheetView::OnUpdateInsertBlankFrame(GUT_CmdUI* record)
{
    record->SetEnabled((m_impl->IsSoundColumn() || m_impl->IsCellLevelColumn()) && sheetCursor().IsOneCellSelection());
}

// The same operation as Clear; only the update rule below sets the two commands apart.
void CDopeSheetView::OnRemoveBlankFrame() { OnClear(); }
void CDopeSheetView::OnUpdateRemoveBlankFrame(GUT_CmdUI* record)
{
    const bool column =
        m_impl->IsSoundColumn() || m_impl->IsMediaColumn() || m_impl->IsBitmapColumn() || m_impl->IsVectorColumn();
    // Offered on a single position that holds no cell, which is what makes it a blank frame.
    record->SetEnabled(column && !m_impl->SelectionWithCells() && sheetCursor().IsOneCellSelection());
}

void CDopeSheetView::OnClear() { m_impl->DopeSheetDeleteCell(true, plainDropMode(), true); }
void CDopeSheetView::OnUpdateClear(GUT_CmdUI* record)
{
    // Set at every update, so the command follows the configured text.
    record->SetText(configString(UT_ConfigStrings::kDeleteCell));
    record->SetEnabled(m_impl->IsEditable());
}

void CDopeSheetView::OnDopeSheetRenameCell() { m_impl->DopeSheetRenameCell(); }
void CDopeSheetView::OnUpdateDopeSheetRenameCell(GUT_CmdUI* record)
{
    // Columns of other kinds leave the text as the last update set it; what counts there is the
    // enabling test below.
    if (m_impl->IsVectorColumn())
        record->SetText(UT_String(tr("Rename Dra&wing...")));
    else if (m_impl->IsBitmapColumn())
        record->SetText(UT_String(tr("Re&name Image...")));
    record->SetEnabled(m_impl->SelectionWithCells() && sheetCursor().IsOneCellSelection() && m_impl->HasDrawing());
}

void CDopeSheetView::OnDopeSheetEmptyCell()
{
    // Repeats the column test of the update slot, so a direct call on another kind of column
    // clears nothing.
    if (m_impl->IsVectorColumn())
        m_impl->DopeSheetClearDrawing();
}
void CDopeSheetView::OnUpdateDopeSheetEmptyCell(GUT_CmdUI* record)
{
    // CheckLockSelection answers twice: its result says whether the selection can be treated as
    // one, and locked receives the state. Both are needed, since a locked drawing must not be
    // emptied.
    bool locked = false;
    const bool uniform = m_impl->CheckLockSelection(locked);
    record->SetEnabled(m_impl->IsVectorColumn() && uniform && !locked && !m_impl->IsEmpty());
}

void CDopeSheetView::OnInsertCellAnnotation() { m_impl->InsertCellAnnotation(); }
void CDopeSheetView::OnUpdateInsertCellAnnotation(GUT_CmdUI* record)
{
    // The note is looked up by one column and one frame, so everything but a single filled drawing
    // or image cell is turned away first.
    if (!sheetCursor().IsOneCellSelection() || !(m_impl->IsBitmapColumn() || m_impl->IsVectorColumn()) ||
        !m_impl->SelectionWithCells()) {
        record->SetEnabled(false);
        return;
    }
    record->SetEnabled(true);
    const UT_String note = m_impl->GetCellAnnotation(sheetCursor().GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup),
                                                     sheetCursor().GetCurrentFrame());
    record->SetText(UT_String(note.empty() ? tr("Add Cell &Note...") : tr("Update Cell N&ote...")));
}

void CDopeSheetView::OnLockDrawing()
{
    if (m_impl)
        m_impl->LockDrawing();
}
void CDopeSheetView::OnUpdateLockDrawing(GUT_CmdUI* record)
{
    bool locked = false;
    const bool uniform = m_impl->CheckLockSelection(locked);
    // The text follows the lock state even when the command is about to be disabled; with locked
    // left at false it offers to lock.
    record->SetText(UT_String(locked ? tr("UnL&ock Drawing") : tr("L&ock Drawing")));
    record->SetEnabled(uniform && !m_impl->IsEmpty() && m_impl->IsVectorColumn());
}

void CDopeSheetView::OnFrameDeepCopy() { m_impl->FrameDeepCopy(); }
void CDopeSheetView::OnUpdateFrameDeepCopy(GUT_CmdUI* record) { record->SetEnabled(m_impl->IsFrameDeepCopyEnabled()); }

// ---------------------------------------------------------------- exposures

void CDopeSheetView::updateCellsWithSelection(GUT_CmdUI* record)
{
    // The common rule of the exposure and cycle commands: a column of cells and a selection that
    // holds some. A change here reaches all the slots that call it.
    record->SetEnabled(m_impl->IsCellLevelColumn() && m_impl->SelectionWithCells());
}

void CDopeSheetView::OnSetExposureTo1() { m_impl->DopeSheetAddExposure(1); }
void CDopeSheetView::OnUpdateSetExposureTo1(GUT_CmdUI* record) { updateCellsWithSelection(record); }
void CDopeSheetView::OnSetExposureTo2() { m_impl->DopeSheetAddExposure(2); }
void CDopeSheetView::OnUpdateSetExposureTo2(GUT_CmdUI* record) { updateCellsWithSelection(record); }
void CDopeSheetView::OnSetExposureTo3() { m_impl->DopeSheetAddExposure(3); }
void CDopeSheetView::OnUpdateSetExposureTo3(GUT_CmdUI* record) { updateCellsWithSelection(record); }
// Passes -1 where the three slots above pass the exposure itself; the controller has to tell it
// from a count.
void CDopeSheetView::OnSetExposure() { m_impl->DopeSheetAddExposure(-1); }
void CDopeSheetView::OnUpdateSetExposure(GUT_CmdUI* record) { updateCellsWithSelection(record); }

void CDopeSheetView::OnExtendExposure() { m_impl->SetExposureTo(); }
void CDopeSheetView::OnUpdateExtendExposure(GUT_CmdUI* record)
{
    // The controller fills both flags. Ellipsis only adds the dots to the text, it does not affect
    // whether the command is enabled.
    bool enable = false, ellipsis = false;
    m_impl->UpdateSetExposureTo(enable, ellipsis);
    record->SetText(UT_String(ellipsis ? tr("&Extend Exposure...") : tr("&Extend Exposure")));
    record->SetEnabled(enable);
}

void CDopeSheetView::OnAddExposure() { m_impl->AddExposure(); }
void CDopeSheetView::OnUpdateAddExposure(GUT_CmdUI* record) { updateCellsWithSelection(record); }
void CDopeSheetView::OnRemoveExposure() { m_impl->RemoveExposure(); }
void CDopeSheetView::OnUpdateRemoveExposure(GUT_CmdUI* record)
{
    // An exposure of 1 cannot be shortened, so the command needs at least 2. The exposure is asked
    // for only after the column and the selection have passed.
    record->SetEnabled(m_impl->IsCellLevelColumn() && m_impl->SelectionWithCells() &&
                       m_impl->GetCurrentExposure() > 1);
}

void CDopeSheetView::OnRemoveCellAndDrawing() { m_impl->RemoveCellAndDrawing(plainDropMode()); }
void CDopeSheetView::OnUpdateRemoveCellAndDrawing(GUT_CmdUI* record)
{
    // Needs cells in the selection as well as a visible range other than 0.
    record->SetEnabled(m_impl->IsCellLevelColumn() && m_impl->SelectionWithCells() &&
                       sheetCursor().GetMaxVisibleRange() != 0);
}

void CDopeSheetView::OnCreateCycle()
{
    DS_CreateCycleDlg dialog(this);
    // The controller is called only when the dialog is accepted; a cancelled dialog leaves the
    // cells as they were.
    if (dialog.Exec() == 1)
        m_impl->CreateCycle(dialog.GetCycle());
}
void CDopeSheetView::OnUpdateCreateCycle(GUT_CmdUI* record) { updateCellsWithSelection(record); }

// The dialog records its own undo step; nothing is read back from it.
void CDopeSheetView::OnCreateAdvancedCycle()
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project)
        return;
    MainApplication* app = MainApplication::Instance();
    // The dialog opens over the main window when there is one, else over this window.
    QWidget* parent = this;
    if (app && app->MainWindow())
        parent = app->MainWindow();
    // Works on the shared cursor itself, so it starts from the current selection.
    DS_AdvancedColumnateDlg dialog(sheetCursor(), project, parent);
    dialog.Exec();
}
void CDopeSheetView::OnUpdateCreateAdvancedCycle(GUT_CmdUI* record)
{
    // Asks only for the right kind of column: unlike the simple cycle it can be opened without a
    // selection of cells.
    record->SetEnabled(m_impl->IsCellLevelColumn());
}

void CDopeSheetView::OnUpdateDrawingsFromTemplate() { m_impl->UpdateDrawingsFromTemplate(); }
// Enabled without a test, so the controller's method must cope with being called when there is
// nothing to update.
void CDopeSheetView::OnUpdateUpdateDrawingsFromTemplate(GUT_CmdUI* record) { record->SetEnabled(true); }
