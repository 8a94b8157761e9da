/*
 * Creates, deletes and brings back a cell's page by letting the cell commands do the work and
 * wrapping what they return. Create and add-back build a new delete themselves, while delete
 * passes the cell command's inverse on to an add-back. The stored iterator and the column's cell
 * counts travel from one command to the next, so the cycle can go round again from the same place.
 * On success the Execute methods finish by reporting the cell as the selection before returning
 * their inverse.
 */
#include "sheetcommands/pages/DC_PageCommands.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "sheetcommands/cells/DC_CellSupport.h"

namespace {

// The cell below the command becomes the selection; with notify the shared
// cursor follows it and the views hear of the changed timing.
void reportCell(AS_CellIterator& iterator, bool notify, AS_DopeSheetNotifProxy* proxy)
{
    // The passed iterator gets its selection even without notify; the shared cursor and the views
    // are left alone then.
    iterator.SetSelectionToCurrentPos();
    if (!notify)
        return;
    // The shared cursor has to move before the broadcast, because the timing notice below sends a
    // copy of it.
    AS_GlobalCellIteratorObservable.CopySelection(iterator);
    DC_BroadcastSelectionChanged();
    if (proxy)
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged,
                            AS_CellIterator(AS_GlobalCellIteratorObservable));
}

} // namespace

// ---- create ----

DC_CreatePageCommand::DC_CreatePageCommand(CAnimationSetObj* project, bool notify, unsigned count,
                                           bool createDrawings, const AS_CellIterator& iterator,
                                           const DD_DropMode& mode, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_create(project, notify, count, createDrawings, iterator, mode, scene),
      m_iterator(iterator), m_work(iterator), m_mode(mode)
{
}

void DC_CreatePageCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
    InitCellIterator(m_work);
    // The create command held by value has a context of its own, which the base call does not
    // reach.
    m_create.RestoreContext();
}

UT_Command* DC_CreatePageCommand::Execute()
{
    m_work = m_iterator;
    // The counts are taken before any cell is inserted, since afterwards the padded length would
    // be read. For a column of 5 cells whose page is made at the ninth, the count kept is 5, and
    // the delete trims back to that.
    DC_CellCounts counts;
    const DopeSheetLevelId current = m_iterator.GetCurrentLevelId();
    for (const auto& count : DC_TakeCellCounts(m_iterator))
        if (count.first == current)
            counts.push_back(count);
    // This command builds its own inverse: the cells' one is not kept.
    std::unique_ptr<UT_Command> discarded(m_create.Execute());
    // A null inverse means that no cell was inserted, so there is no page to delete later.
    if (!discarded) {
        SetChangedNothing(true);
        return nullptr;
    }
    // A drawing with a file but no loaded content already has a page, so both tests must fail
    // before an empty one is made.
    if (AS_DopeSheetDrawingObj* drawing = m_iterator.GetDrawing())
        if (!drawing->GetLoadedDrawingObj() && !drawing->HasFile())
            drawing->CreateDrawing();
    reportCell(m_work, IsNotify(), Notifier());
    return new DC_DeletePageCommand(GetProject(), IsNotify(), m_iterator, m_mode, GetSceneId(), counts);
}

// ---- delete ----

DC_DeletePageCommand::DC_DeletePageCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                           const DD_DropMode& mode, const AS_DopeSheetId& scene,
                                           const DC_CellCounts& counts)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_work(iterator), m_mode(mode), m_counts(counts)
{
}

void DC_DeletePageCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
    InitCellIterator(m_work);
}

UT_Command* DC_DeletePageCommand::Execute()
{
    m_work = m_iterator;
    AS_DopeSheetDrawingObj* drawing = m_work.GetDrawing();
    if (!drawing) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Naming the drawing here makes the command remove it with the cell, not just clear the
    // exposure.
    DC_DrawingSelection selection;
    selection.AddDrawing(m_work, drawing->GetDrawingId());
    // The selection is set on a copy, so m_work stays a plain position until reportCell uses it.
    AS_CellIterator cell(m_work);
    cell.SetSelectionToCurrentPos();
    std::unique_ptr<UT_Command> remove(
        DC_CreateRemoveCellsAndDrawingsCommand(GetProject(), IsNotify(), cell, m_mode, selection, GetSceneId(), m_counts));
    UT_Command* restore = remove->Execute();
    if (!restore) {
        SetChangedNothing(true);
        return nullptr;
    }
    reportCell(m_work, IsNotify(), Notifier());
    // The add-back takes ownership of restore; the remove command itself dies on return.
    return new DC_AddPageCommand(GetProject(), IsNotify(), GetSceneId(), m_mode, restore, m_iterator, m_counts);
}

// ---- add back ----

DC_AddPageCommand::DC_AddPageCommand(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene,
                                     const DD_DropMode& mode, UT_Command* restore, const AS_CellIterator& iterator,
                                     const DC_CellCounts& counts)
    : DC_Command(project, notify, scene), m_restore(restore), m_iterator(iterator), m_mode(mode), m_counts(counts)
{
}

DC_AddPageCommand::~DC_AddPageCommand() = default;

void DC_AddPageCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// The held command is counted too, because the removed drawing lives on through it.
size_t DC_AddPageCommand::GetSize() const { return sizeof(*this) + (m_restore ? m_restore->GetSize() : 0); }

UT_Command* DC_AddPageCommand::Execute()
{
    if (!m_restore) {
        SetChangedNothing(true);
        return nullptr;
    }
    // RestoreContext above does not touch the held command, so its context is renewed here, right
    // before it runs.
    m_restore->RestoreContext();
    std::unique_ptr<UT_Command> unused(m_restore->Execute());
    AS_CellIterator work(m_iterator);
    reportCell(work, IsNotify(), Notifier());
    // The counts go along again, so that a repeated delete trims the column as the first one did.
    return new DC_DeletePageCommand(GetProject(), IsNotify(), m_iterator, m_mode, GetSceneId(), m_counts);
}
