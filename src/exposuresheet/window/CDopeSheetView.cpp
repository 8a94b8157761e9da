/*
 * Ties the exposure-sheet window to the rest of the program. The constructor registers it for
 * commands and pasting, lets the controller build the panes and then connects the refresh timer
 * and the grid. Element and pane commands go to the controller, while scene changes and element
 * steps act on the global project and the shared cell cursor and then notify the observers. The
 * update slots read that state and write it into the command record. Selection refreshes wait for
 * a short timer, so a burst of requests collapses into one.
 */
#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/elementlist/CVZTListBox.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/lighttable/DS_SLTListBox.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace {

int loadFlag(const char* key) { return PR_Preferences::LoadUserPref(UT_String(key), UT_String(), 0); }
// Written as 1 or 0; the constructor reads back any non-zero value as on.
void storeFlag(const char* key, bool on) { PR_Preferences::StoreUserPref(UT_String(key), UT_String(), on ? 1 : 0); }

} // namespace

CDopeSheetView::CDopeSheetView(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("DopeSheetView"));
    m_impl = new DS_DopeSheetViewImpl();
    m_selectionPending = false;
    m_selectionForced = false;
    setFocusPolicy(Qt::StrongFocus);
    // The controller gets its window and both pane flags before CreateDopeSheetView, so they are
    // already in place while it builds. Its timer and grid are asked for only afterwards.
    m_impl->m_window = this;
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    GUT_PasteRedirector::GetInstance().RegisterPaster(this);
    m_impl->m_showElementList = loadFlag(kShowElementListKey) != 0;
    m_impl->m_showLightTable = loadFlag(kShowLightTableKey) != 0;
    m_impl->CreateDopeSheetView();
    connect(m_impl->GetRefreshTimer(), &QTimer::timeout, this, &CDopeSheetView::OnTimer);
    if (DS_DopeSheetGrid* grid = m_impl->GetGrid())
        connect(grid, &DS_DopeSheetGrid::EditAnnotationRequested, this, &CDopeSheetView::OnInsertLevelAnnotation);
}

CDopeSheetView::~CDopeSheetView()
{
    // The paster entry goes first, so the redirector no longer holds this window while the
    // controller is being deleted. The null then tells the methods that test m_impl that the
    // controller is gone.
    GUT_PasteRedirector::GetInstance().UnregisterPaster(this);
    delete m_impl;
    m_impl = nullptr;
}

void CDopeSheetView::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    // The window takes the focus only to pass it on: keys are meant for the grid.
    if (m_impl && m_impl->GetGrid())
        m_impl->GetGrid()->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- from outside

void CDopeSheetView::SetLightTableCtrl(DS_StaticLightTableControl* control)
{
    if (m_impl)
        m_impl->SetLightTableCtrl(control);
}

void CDopeSheetView::Add2Slt(const AS_DrawingKey& key)
{
    if (m_impl && m_impl->GetLightTableList())
        m_impl->GetLightTableList()->AddDrawing(key);
}

bool CDopeSheetView::IsDoDrag() const { return m_impl && m_impl->IsDoDrag(); }

void CDopeSheetView::UpdateSelection_deferred(bool force)
{
    // The force flag is gathered before the pending test, otherwise a forced request that follows
    // a plain one would be lost. Requests of false, true, false start one timer and end in
    // UpdateSelection(true).
    m_selectionForced = m_selectionForced || force;
    if (m_selectionPending)
        return;
    m_selectionPending = true;
    QTimer::singleShot(1, this, SLOT(DoUpdateSelection_deferred()));
}

void CDopeSheetView::DoUpdateSelection_deferred()
{
    const bool forced = m_selectionForced;
    // Cleared before the controller is called, so that a request made while UpdateSelection runs
    // starts a timer of its own.
    m_selectionPending = false;
    if (m_impl)
        m_impl->UpdateSelection(forced);
    m_selectionForced = false;
}

namespace {

// Moves the cursor's current element by one column; false at the ends.
bool stepElement(bool forward)
{
    // The step is tried on a copy. When there is no further element, or the new one has no column,
    // the shared cursor is untouched and no observer is called.
    AS_DopeSheetCellIterator copy(AS_GlobalCellIteratorObservable);
    if (!(forward ? copy.NextLevelUnbounded() : copy.PreviousLevelUnbounded()))
        return false;
    const int column = copy.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    if (column < 0)
        return false;
    // The new selection is the column reached, whatever was selected before. It is copied into the
    // shared cursor before the observers are told, so they read the new position.
    copy.SetSelection(AS_COVisIdx(AS_COVisIdx::ColumnGroup, column));
    AS_GlobalCellIteratorObservable.CopySelection(copy);
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    return true;
}

} // namespace

void CDopeSheetView::NextLevel() { stepElement(true); }
void CDopeSheetView::PreviousLevel() { stepElement(false); }

// ---------------------------------------------------------------- scenes

int CDopeSheetView::GetNumberOfScenes() const
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    return project ? static_cast<int>(project->GetDopeSheetOrder().size()) : 0;
}

UT_String CDopeSheetView::GetSceneName(int index) const
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    // An index outside the list gives an empty name, and so does a missing project, for which the
    // count is 0.
    if (!project || index < 0 || index >= GetNumberOfScenes())
        return UT_String();
    return project->GetDopeSheetOrder()[static_cast<size_t>(index)]->GetName();
}

int CDopeSheetView::GetCurrentScene() const
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project)
        return 0;
    const auto& order = project->GetDopeSheetOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == project->GetCurrentDopeSheet())
            return static_cast<int>(i);
    // A current scene that is not in the list gives one past the last position. With three scenes
    // that is 3, so the menu checks no item and SetCurrentScene still accepts 0, 1 and 2.
    return static_cast<int>(order.size());
}

void CDopeSheetView::SetCurrentScene(int index)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project || index < 0 || index >= GetNumberOfScenes() || index == GetCurrentScene())
        return;
    // Held in a local so that the wait cursor lasts through both the change and the notification.
    // Without a cursor manager the change goes ahead all the same.
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    CDopeSheetObj* scene = project->GetDopeSheetOrder()[static_cast<size_t>(index)];
    project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
    // Sent after the project has switched, so that a listener asking for the current scene finds
    // the new one.
    project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *scene);
}

QMenu* CDopeSheetView::BuildSceneListMenu()
{
    // A new menu at every call. The window is its parent, so a menu the caller does not delete
    // stays until the window goes.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sceneList"));
    const int current = GetCurrentScene();
    for (int i = 0; i < GetNumberOfScenes(); ++i) {
        QAction* item = menu->addAction(GetSceneName(i).ToQString());
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(i == current);
    }
    return menu;
}

void CDopeSheetView::OnShowSceneList()
{
    QMenu* menu = BuildSceneListMenu();
    const QAction* chosen = menu->exec(QCursor::pos());
    // The id is read before the menu is deleted, because its actions go with it. A dismissed menu
    // gives -1, which SetCurrentScene ignores.
    const int id = chosen ? chosen->data().toInt() : -1;
    delete menu;
    SetCurrentScene(id);
}

void CDopeSheetView::OnShowContextMenu()
{
    // This menu comes from the grid and is not deleted here, unlike the scene list.
    DS_DopeSheetGrid* grid = m_impl ? m_impl->GetGrid() : nullptr;
    QMenu* menu = grid ? grid->GetElementMenu() : nullptr;
    if (menu)
        menu->exec(QCursor::pos());
}

// ---------------------------------------------------------------- elements

void CDopeSheetView::OnChangeElementColor() { m_impl->ChangeColorUI(); }
// The slots from here on mostly use m_impl untested: the constructor creates it before it
// registers the window for commands.
void CDopeSheetView::OnDefaultElementColor() { m_impl->DefaultElementColor(); }
void CDopeSheetView::OnResetWidth() { m_impl->ResetWidth(); }
void CDopeSheetView::OnDopeSheetShowLevelName() { m_impl->DopeSheetShowLevelName(); }
void CDopeSheetView::OnDopeSheetExposureWithText() { m_impl->DopeSheetExposureWithText(); }

void CDopeSheetView::OnUpdateDopeSheetShowLevelName(GUT_CmdUI* record)
{
    record->SetCheck(m_impl->m_showLevelName, true);
}

void CDopeSheetView::OnUpdateDopeSheetExposureWithText(GUT_CmdUI* record)
{
    record->SetCheck(m_impl->m_showTimingAsBar, true);
}

void CDopeSheetView::OnUpdateToggleAnnotation(GUT_CmdUI* record) { record->SetCheck(m_impl->m_showNotes, true); }

// ---------------------------------------------------------------- cells

void CDopeSheetView::OnEditCell()
{
    DS_DopeSheetGrid* grid = m_impl->GetGrid();
    if (!grid)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    grid->editCell(cursor.GetCurrentFrame(), cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup));
}

void CDopeSheetView::OnUpdateEditCell(GUT_CmdUI* record)
{
    // Refuses sound columns and selections of more than one cell, since OnEditCell opens just the
    // cell at the cursor.
    record->SetEnabled(!m_impl->IsSoundColumn() && AS_GlobalCellIteratorObservable.IsOneCellSelection());
}

// ---------------------------------------------------------------- light table and panes

void CDopeSheetView::OnSendSelectionToSLT() { m_impl->SendSelectionToSLT(); }

void CDopeSheetView::OnUpdateSendSelectionToSLT(GUT_CmdUI* record)
{
    // Drawings and images only, and the selection must hold cells.
    record->SetEnabled((m_impl->IsBitmapColumn() || m_impl->IsVectorColumn()) && m_impl->SelectionWithCells());
}

void CDopeSheetView::OnHideStaticLigthTable()
{
    // A toggle, despite the name. The flag and the preference change even when there is no strip
    // to show or hide, so the choice is kept for the next window.
    m_impl->m_showLightTable = !m_impl->m_showLightTable;
    if (QWidget* strip = m_impl->GetLightTableList())
        strip->setVisible(m_impl->m_showLightTable);
    storeFlag(kShowLightTableKey, m_impl->m_showLightTable);
    m_impl->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshGeneral, CM_ColorId_t(0));
}

void CDopeSheetView::OnUpdateHideStaticLigthTable(GUT_CmdUI* record)
{
    record->SetCheck(m_impl->m_showLightTable, true);
}

void CDopeSheetView::OnHideVZTListBox()
{
    // The same toggle for the element list, with its own flag and preference.
    m_impl->m_showElementList = !m_impl->m_showElementList;
    if (QWidget* list = m_impl->GetElementList())
        list->setVisible(m_impl->m_showElementList);
    storeFlag(kShowElementListKey, m_impl->m_showElementList);
    m_impl->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshGeneral, CM_ColorId_t(0));
}

void CDopeSheetView::OnUpdateHideVZTListBox(GUT_CmdUI* record) { record->SetCheck(m_impl->m_showElementList, true); }
