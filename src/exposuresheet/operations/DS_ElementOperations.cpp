// The controller's element operations: adding, deleting, cloning, renaming,
// reordering, showing and hiding elements and their notes. Each one is one
// command on the project's undo manager; an operation with nothing to do
// records nothing and leaves the history as it was.

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "exposuresheet/dialogs/DS_ElementDialogs.h"
#include "exposuresheet/window/CDopeSheetView.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_CreateEffectCommand.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"
#include "sheetcommands/DC_LevelCommands.h"

namespace {

AS_DopeSheetId sceneIdOf(CDopeSheetObj* scene) { return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1); }

} // namespace

// All count elements are made by one command, so a single undo takes them all away again.
void DS_DopeSheetViewImpl::DopeSheetAddLevel(unsigned count, const UT_String& name, int kind, int duration)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    // This is an index among the visible columns and not a position in the composition order,
    // which counts hidden elements too. frontBackPositions shows the conversion between the two.
    const AS_COVisIdx column(AS_COVisIdx::ColumnGroup,
                             AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup));
    DC_CreateLevelCommand command(p, true, count, name, AS_DopeSheetLevelType(kind), false, column, duration,
                                  scene->GetDopeSheetId(), true);
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Add an Element")));
    // Pegs, cameras and effects have no drawing column to show them.
    if (kind == AS_DopeSheetLevelType::kPeg || kind == AS_DopeSheetLevelType::kCamera ||
        kind == AS_DopeSheetLevelType::kEffect)
        UT_WarningMessage(UT_String(tr("The new element(s) you added cannot be seen or modified in Drawing Mode. To "
                                       "see and modify these elements, you must switch to Sceneplanning Mode.")));
}

// The last argument is accepted and ignored. Every element made here is an effect, so the warning
// needs no test of the kind, unlike in DopeSheetAddLevel.
void DS_DopeSheetViewImpl::DopeSheetAddFxLevel(unsigned count, const UT_String& name, int effectKind, int)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene)
        return;
    // The visible index is fixed at 0 and does not follow the current column as it does in
    // DopeSheetAddLevel.
    DC_CreateEffectCommand command(p, true, name, static_cast<int>(count), effectKind,
                                   AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0), scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Add an Element")));
    UT_WarningMessage(UT_String(tr("The new element(s) you added cannot be seen or modified in Drawing Mode. To "
                                   "see and modify these elements, you must switch to Sceneplanning Mode.")));
}

void DS_DopeSheetViewImpl::DopeSheetDeleteElement()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* level = currentLevel();
    if (!p || !scene || !level)
        return;
    const std::vector<DopeSheetLevelId> list{level->GetLevelId()};
    // Asking the scene before the command is built means that a refusal leaves no entry in the
    // undo history.
    if (!scene->CanDeleteLevelList(list))
        return;
    DC_RemoveLevelCommand command(p, true, scene->GetDopeSheetId(), list);
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Delete Element")));
}

void DS_DopeSheetViewImpl::CloneColumn()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* level = currentLevel();
    if (!p || !scene || !level || !IsClonable())
        return;
    DC_CloneLevelCommand command(p, true, AS_GlobalCellIteratorObservable, scene->GetDopeSheetId(),
                                 level->GetLevelId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Clone Element")));
}

// The text serves twice in DopeSheetRenameLevel: it is handed to the dialog and then names the
// command in the undo history, so the two agree. Kinds outside the four cases get a
// default-constructed string, and the rename still goes on.
UT_String DS_DopeSheetViewImpl::RenameLevelLabel() const
{
    switch (currentKind()) {
    case AS_DopeSheetLevelType::kVectorDrawing:
        return UT_String(tr("Rename Drawing Element"));
    case AS_DopeSheetLevelType::kBitmap:
        return UT_String(tr("Rename Image Element"));
    case AS_DopeSheetLevelType::kSound:
        return UT_String(tr("Rename Sound Element"));
    case AS_DopeSheetLevelType::kMediaLink:
        return UT_String(tr("Rename Media Element"));
    default:
        return UT_String();
    }
}

void DS_DopeSheetViewImpl::DopeSheetRenameLevel()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* level = currentLevel();
    if (!p || !scene || !level)
        return;
    // Label, old name and id are taken before the dialog runs, so nothing after Exec reads the
    // level pointer again.
    const UT_String label = RenameLevelLabel();
    const UT_String old = level->GetLevelName();
    const DopeSheetLevelId id = level->GetLevelId();
    CRenameDlg dialog(label, m_window);
    dialog.Attach(scene);
    dialog.SetName(old);
    if (dialog.Exec() != 1)
        return;
    const UT_String name = dialog.GetName();
    // Accepting the dialog with the name unchanged is not a rename, so no command is recorded.
    if (name == old)
        return;
    DC_RenameLevelCommand command(p, true, id, name, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, label);
}

// Both arguments are positions in the composition order, hidden elements included, since
// GetLevelId takes from as it stands. The caller must pass valid positions, as only their equality
// is tested here.
void DS_DopeSheetViewImpl::DopeSheetListReorder(int from, int to)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || from == to)
        return;
    std::vector<DopeSheetLevelId> ids{scene->GetSPCompositionOrder()->GetLevelId(from)};
    // The null argument leaves nobody out of the command's notification, where
    // DopeSheetGridReorder passes this to exclude the controller.
    DC_SwitchLevelCommand command(p, true, AS_GlobalCellIteratorObservable, ids, from, to, nullptr,
                                  scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Reorder Element")));
    ReloadListBox();
}

// The label is the untranslated undo text. The method does not refresh the view, so a caller whose
// view does not show the move yet must do that itself, as ElementSendTo does.
void DS_DopeSheetViewImpl::DopeSheetGridReorder(const char* label, int from, int to)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || from == to)
        return;
    std::vector<DopeSheetLevelId> ids{scene->GetSPCompositionOrder()->GetLevelId(from)};
    // The grid already shows the move: the controller need not hear of it.
    DC_SwitchLevelCommand command(p, true, AS_GlobalCellIteratorObservable, ids, from, to, this,
                                  scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr(label)));
}

void DS_DopeSheetViewImpl::ElementSendTo(const char* label, int from, int to)
{
    // The move comes first so that the refresh below works on the new order. When from equals to,
    // no command is recorded but the refresh still runs.
    DopeSheetGridReorder(label, from, to);
    // Excluded from the command's notification: catch up here.
    InternalUpdate();
    ReloadListBox();
    UpdateSelection(false);
}

namespace {

// The positions of the current element and of the column at offset from it
// (or at an absolute column when absolute is set); false when either is missing.
bool frontBackPositions(CDopeSheetObj* scene, int targetColumn, int& from, int& to)
{
    if (!scene)
        return false;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    const int column = AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    const int visible = order->GetVisibleSize(AS_COVisIdx::ColumnGroup);
    // This range test stops moves at either end. With 4 visible columns and the last one, 3,
    // current, ElementSendBackward asks for 4 and gets false; from column 0, ElementBringForward
    // asks for -1 and gets false too.
    if (column < 0 || targetColumn < 0 || targetColumn >= visible)
        return false;
    // Visible columns become positions in the full order, which the reorder command works with.
    // For elements A, B, C with B hidden, columns 0 and 1 become positions 0 and 2.
    from = order->GetIdxFromVisIdx(AS_COVisIdx::ColumnGroup, column);
    to = order->GetIdxFromVisIdx(AS_COVisIdx::ColumnGroup, targetColumn);
    return from >= 0 && to >= 0;
}

} // namespace

// The names are swapped on purpose: the last column is the front.
void DS_DopeSheetViewImpl::ElementBringToFront()
{
    int from = 0, to = 0;
    // Column 0 is the back, hence the undo text. If the current element is already there, from
    // equals to and the history stays as it was.
    if (frontBackPositions(GetCurrentDopeSheet(), 0, from, to))
        ElementSendTo("Send To Back", from, to);
}

void DS_DopeSheetViewImpl::ElementSendToBack()
{
    int from = 0, to = 0;
    if (frontBackPositions(GetCurrentDopeSheet(), GetVisibleNumber() - 1, from, to))
        ElementSendTo("Bring To Front", from, to);
}

void DS_DopeSheetViewImpl::ElementBringForward()
{
    int from = 0, to = 0;
    const int column = AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    // The step is counted in visible columns, so hidden elements in between are jumped over.
    if (frontBackPositions(GetCurrentDopeSheet(), column - 1, from, to))
        ElementSendTo("Send Backward", from, to);
}

void DS_DopeSheetViewImpl::ElementSendBackward()
{
    int from = 0, to = 0;
    const int column = AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    // Were the current index -1, the target would be 0, which can be a valid column; the test of
    // the current column in frontBackPositions is what refuses that move.
    if (frontBackPositions(GetCurrentDopeSheet(), column + 1, from, to))
        ElementSendTo("Bring Forward", from, to);
}

// HideAllOthers, ShowAll and HideCurrent all end here. The whole list goes into one command, so
// one undo reverses the lot.
void DS_DopeSheetViewImpl::HideShowColumn(const std::vector<DopeSheetLevelId>& ids, bool show, const UT_String& label)
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!p || !scene || ids.empty())
        return;
    DC_ShowLevelCommand command(p, true, ids, show, AS_GlobalCellIteratorObservable, scene->GetDopeSheetId());
    p->GetUndoRedoManager()->ExecuteCommand(&command, label);
}

void DS_DopeSheetViewImpl::HideAllOthers()
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* current = currentLevel();
    if (!scene || !current || GetVisibleNumber() <= 1)
        return;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    std::vector<DopeSheetLevelId> ids;
    // The ids are gathered before anything is hidden. Hiding inside the loop would shift the
    // visible columns and lower GetVisibleNumber, so elements would be skipped.
    for (int c = 0; c < GetVisibleNumber(); ++c)
        if (AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, c))
            if (level != current)
                ids.push_back(level->GetLevelId());
    HideShowColumn(ids, false, UT_String(tr("Hide All Others")));
}

void DS_DopeSheetViewImpl::ShowAll()
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    if (!scene || GetVisibleNumber() >= GetNumberOfElements())
        return;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    std::vector<DopeSheetLevelId> ids;
    // This loop runs over positions in the full order, because a hidden element has no visible
    // column by which it could be found.
    for (int i = 0; i < order->GetSize(); ++i)
        if (!order->IsLevelVisible(i))
            ids.push_back(order->GetLevelId(i));
    HideShowColumn(ids, true, UT_String(tr("Show Element")));
}

void DS_DopeSheetViewImpl::HideCurrent()
{
    AS_DopeSheetLevelObj* current = currentLevel();
    // The last visible element stays: with 1 visible column the method returns, so this command
    // cannot empty the sheet of columns.
    if (!current || GetVisibleNumber() <= 1)
        return;
    HideShowColumn({current->GetLevelId()}, false, UT_String(tr("Hide Element")));
}

void DS_DopeSheetViewImpl::InsertLevelAnnotation()
{
    CAnimationSetObj* p = project();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* level = currentLevel();
    if (!p || !scene || !level)
        return;
    const DopeSheetLevelId id = level->GetLevelId();
    DS_AnnotationDlg dialog(m_window);
    // The dialog starts with the present note, so the user edits that text instead of an empty
    // one.
    dialog.SetAnnotation(GetLevelAnnotation());
    if (dialog.Exec() != 1)
        return;
    DC_ModifyElementNoteCommand command(p, dialog.GetAnnotation(), id, sceneIdOf(scene));
    p->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(tr("Modify Element Note...")));
}
