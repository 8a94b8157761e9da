/*
 * Inserts, removes, restores and repeats cells, each command applying its change and returning the
 * command that takes it back. Insertions are undone by a removal that gets the earlier cell
 * counts; removals are undone by DC_AddCellsCommand, which holds a stored copy of the cells.
 * Whatever an inverse needs from the old state, be it counts, snapshot or motion, must therefore
 * be gathered before the cells change. The selection in each command's iterator says where it
 * works, and RestoreContext prepares the stored iterators again. Commands with nothing to do set
 * the changed-nothing flag and return null.
 */
#include "sheetcommands/cells/DC_CellCommands.h"

#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegMotionCopy.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/cells/DC_CellSupport.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include <memory>
#include <utility>
#include <vector>


namespace {

// Wraps Reverse, which writes to an out parameter, so that the reversed mode can be passed
// straight into a call.
DD_DropMode reversed(const DD_DropMode& mode)
{
    DD_DropMode out;
    mode.Reverse(out);
    return out;
}

// Both ends count: a selection from frame 4 to frame 6 has 3 rows.
int rowCount(const AS_CellIterator& it) { return it.GetBottomFrame() - it.GetTopFrame() + 1; }

// The removal that takes inserted cells back out. Insertions into an element
// leave its own peg as it was, and peg columns lose their inserted frames
// whatever the options: no peg function, or a removal at an element peg's
// start would move the start frame on by the count.
DD_DropMode cellsOnlyRemoval(const DD_DropMode& mode)
{
    DD_DropMode removal = mode;
    removal.SetVelocity(false);
    removal.SetMotion(false);
    removal.SetScaling(false);
    removal.SetRotation(false);
    removal.SetSkew(false);
    removal.SetPivotPath(false);
    removal.SetCreateKeyframe(true);
    return removal;
}

using Motions = std::vector<std::pair<DopeSheetLevelId, AS_PegMotionCopy>>;

// Elements are looked up by id on each use instead of being held by pointer, because undo and redo
// of other steps may delete and recreate them. The result is null for a missing project, scene or
// element, and for an element without a peg; callers skip those.
AS_PegLevelBase* pegOf(CAnimationSetObj* project, const AS_DopeSheetId& scene, const DopeSheetLevelId& level)
{
    CDopeSheetObj* sheet = project ? project->GetDopeSheet(scene) : nullptr;
    return sheet ? dynamic_cast<AS_PegLevelBase*>(sheet->GetLevelPtr(level)) : nullptr;
}

// The inserted frames' removal, with the motion of the elements it runs over
// put back as it was before the insertion. The frames of motion the
// insertion added go out again, but the removal also renumbers the keys of
// every function it passes (a key removed earlier can leave a handle
// numbered apart), which the insertion never did. Each run copies the
// motion it finds for the run that takes it back, so undo and redo can
// alternate any number of times.
class KeepMotionCommand : public UT_Command {
public:
    // Takes ownership of inner. An empty putBack means that this run restores no motion itself and
    // just records what it finds.
    KeepMotionCommand(CAnimationSetObj* project, const AS_DopeSheetId& scene, UT_Command* inner,
                      std::vector<DopeSheetLevelId> levels, Motions putBack)
        : m_project(project), m_scene(scene), m_inner(inner), m_levels(std::move(levels)),
          m_putBack(std::move(putBack))
    {
    }
    UT_Command* Execute() override
    {
        // Copied before the inner command runs, since that run alters the motion.
        Motions found;
        for (const DopeSheetLevelId& level : m_levels)
            if (AS_PegLevelBase* peg = pegOf(m_project, m_scene, level))
                found.emplace_back(level, AS_PegMotionCopy(*peg));
        // The inner command may carry the flag from an earlier run; clearing it makes the value
        // passed on below belong to this run.
        m_inner->SetChangedNothing(false);
        UT_Command* inverse = m_inner->Execute();
        if (!inverse) {
            SetChangedNothing(m_inner->ChangedNothing());
            return nullptr;
        }
        // Put back after the inner command, whose removal would otherwise renumber the restored
        // keys again.
        for (const auto& [level, motion] : m_putBack)
            if (AS_PegLevelBase* peg = pegOf(m_project, m_scene, level))
                motion.PutBack(*peg);
        // Restoring and recording take turns. Say an insertion finds motion M: undo puts M back
        // and returns a redo with nothing to restore; the redo copies M before it adds the frames
        // and hands it to the next undo.
        return new KeepMotionCommand(m_project, m_scene, inverse, m_levels,
                                     m_putBack.empty() ? std::move(found) : Motions{});
    }
    size_t GetSize() const override { return sizeof(*this) + m_inner->GetSize(); }
    void RestoreContext() override { m_inner->RestoreContext(); }

private:
    CAnimationSetObj* m_project;
    AS_DopeSheetId m_scene;
    std::unique_ptr<UT_Command> m_inner;
    // The elements whose motion is copied at each run, named by id so that the list stays valid
    // across undo and redo.
    std::vector<DopeSheetLevelId> m_levels;
    Motions m_putBack;
};

} // namespace

// Builds the inverse of an insertion without running it; the caller owns the result. The mode is
// expected to be reversed already, and its peg functions are turned off here because the insertion
// added cells and not motion. Without new drawings the cell removal is returned alone.
UT_Command* DC_CreateRemoveCellsAndDrawingsCommand(CAnimationSetObj* project, bool notify,
                                                   const AS_CellIterator& iterator, const DD_DropMode& mode,
                                                   const DC_DrawingSelection& drawings, const AS_DopeSheetId& scene,
                                                   const DC_CellCounts& counts)
{
    DD_DropMode removal = mode;
    removal.SetVelocity(false);
    removal.SetMotion(false);
    removal.SetScaling(false);
    removal.SetRotation(false);
    removal.SetSkew(false);
    removal.SetPivotPath(false);
    removal.SetCreateKeyframe(true);
    auto* cells = new DC_RemoveCellsCommand(project, notify, iterator, removal, scene, -1);
    // The counts let the removal bring the elements back to the lengths they had before the
    // insertion, as deleting the rows alone need not do that.
    cells->SetCellCounts(counts);
    if (drawings.IsEmpty())
        return cells;
    // Children run last-first: the cells go before their drawings.
    auto* both = new UT_ComplexCommand;
    both->AddCommand(new DC_RemoveDrawingCommand(project, drawings, notify, iterator, scene));
    both->AddCommand(cells);
    return both;
}

// ---- create cells ----

DC_CreateCellsCommand::DC_CreateCellsCommand(CAnimationSetObj* project, bool notify, unsigned int count,
                                             bool createDrawings, const AS_CellIterator& iterator,
                                             const DD_DropMode& mode, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_work(iterator), m_iterator(iterator), m_count(count),
      m_createDrawings(createDrawings), m_mode(mode)
{
}

void DC_CreateCellsCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
    InitCellIterator(m_work);
}

UT_Command* DC_CreateCellsCommand::Execute()
{
    if (m_count == 0 || m_iterator.IsEmptySelection()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Starts again from the stored selection at each run, so the rows set below do not build on
    // those of an earlier run.
    m_work = m_iterator;
    const int insertion = m_iterator.GetCurrentFrame();
    const int top = m_iterator.GetTopFrame();
    // The work selection covers the rows the inverse will remove: 3 cells from top frame 10 give
    // rows 10 to 12.
    DC_SelectRows(m_work, top, top + static_cast<int>(m_count) - 1);
    // Has to precede CreateCells, or the inverse would take the lengthened elements for the
    // original ones.
    const DC_CellCounts counts = DC_TakeCellCounts(m_iterator);

    DC_DrawingSelection drawings;
    DC_ForEachSelectedColumn(m_iterator, [&](AS_CellIterator& it) {
        AS_CellLevelInterface* cells = it.GetCellLevel();
        if (!cells)
            return;
        cells->CreateCells(insertion, true, static_cast<int>(m_count));
        // Stays null when no drawings were asked for or the column holds no named cells; the
        // inserted cells are then left as CreateCells made them.
        AS_NamedCellLevelInterface* named = m_createDrawings ? it.GetNamedCellLevel() : nullptr;
        if (!named || !named->CanCreateDrawing())
            return;
        // Gives each inserted cell a drawing of its own: inserting 3 at frame 10 fills 10, 11 and
        // 12. Each id is recorded with its column, so that undo removes the drawings too.
        for (unsigned i = 0; i < m_count; ++i) {
            const DopeSheetDrawingId id = named->CreateDrawing();
            named->SetCellDrawingId(id, static_cast<unsigned>(insertion) + i);
            drawings.AddDrawing(it, id);
        }
    });
    if (AS_DopeSheetNotifProxy* proxy = Notifier())
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_work);
    return DC_CreateRemoveCellsAndDrawingsCommand(GetProject(), IsNotify(), m_work, reversed(m_mode), drawings,
                                                  GetSceneId(), counts);
}

// ---- remove cells ----

DC_RemoveCellsCommand::DC_RemoveCellsCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                             const DD_DropMode& mode, const AS_DopeSheetId& scene, int limit)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_mode(mode), m_limit(limit)
{
    // Replaces the drawing mode the caller passed, so all removals run with the same one.
    m_mode.SetDrawingMode(2);
}

void DC_RemoveCellsCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// Must be called while the cells are still there, since the DC_AddCellsCommand it creates stores
// their content in its constructor.
UT_Command* DC_RemoveCellsCommand::GetReverseCommand() const
{
    const DD_DropMode mode = reversed(m_mode);
    const int rows = rowCount(m_iterator);
    int span = 0;
    DC_ForEachSelectedColumn(m_iterator, [&](AS_CellIterator& it) {
        // A column can lose more or fewer rows than are selected, depending on mode and limit, so
        // the longest range is taken. With ranges of 2 and 5 and top frame 8, the snapshot covers
        // frames 8 to 12.
        if (AS_CellLevelInterface* cells = it.GetCellLevel())
            span = std::max(span, cells->ComputeDeleteCellsRange(it.GetCurrentFrame(), rows, m_mode, m_limit));
    });
    AS_CellIterator copy(m_iterator);
    const int top = m_iterator.GetTopFrame();
    DC_SelectRows(copy, top, top + span - 1);
    return new DC_AddCellsCommand(GetProject(), IsNotify(), copy, mode, DD_DragMode(true), GetSceneId());
}

UT_Command* DC_RemoveCellsCommand::Execute()
{
    if (m_iterator.IsEmptySelection()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Built first: after the deletion there would be nothing left to store.
    UT_Command* inverse = GetReverseCommand();
    if (m_mode.GetReadMode() == DD_DropMode::kEmptyKeepPegs)
        return inverse;
    DC_DeleteSelectedCells(m_iterator, rowCount(m_iterator), m_mode, true, m_limit);
    // Applies the counts given through SetCellCounts, which an insertion's inverse uses to get
    // back to the earlier lengths.
    DC_TrimToCellCounts(m_iterator.GetDopeSheet(), m_counts);
    if (AS_DopeSheetNotifProxy* proxy = Notifier())
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::CellsRemoved, m_iterator);
    return inverse;
}

// ---- add cells ----

DC_AddCellsCommand::DC_AddCellsCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                       const DD_DropMode& mode, const DD_DragMode& dragMode,
                                       const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_mode(mode)
{
    // The clipboard defaults for drawing mode and exposure extension override the caller's values.
    // They are set before the snapshot because the mode takes part in storing it, and the same
    // mode is used again when it is loaded.
    const DD_DropMode clipboard = DD_DropMode::GetClipBoardDefault();
    m_mode.SetDrawingMode(clipboard.GetDrawingMode());
    m_mode.SetAutoExtendExposure(clipboard.IsAutoExtendExposure());
    m_snapshot.reset(DD_DragUtilCmd::StoreSelection(m_iterator, dragMode, m_mode));
}

DC_AddCellsCommand::~DC_AddCellsCommand() = default;

void DC_AddCellsCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// The snapshot is counted in, as the stored cells can take far more memory than the command
// itself.
size_t DC_AddCellsCommand::GetSize() const { return (m_snapshot ? m_snapshot->Size() : 0) + sizeof(*this); }

UT_Command* DC_AddCellsCommand::Execute()
{
    if (!m_snapshot || m_snapshot->Size() == 0) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Goes back to the start of the snapshot, so that the command can read it from the beginning.
    m_snapshot->Reset();
    CPersistentStore store(m_snapshot.get(), true);
    // The snapshot was written in memory by this same program, so it is read in the current
    // format.
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    unsigned int levels = 0, frames = 0;
    bool failed = false;
    // The inverse is built whatever the notify flag: a silent add is undone too.
    UT_Command* inverse = DD_DragUtilCmd::SafeLoadSelection(true, GetProject(), m_iterator, store, m_mode, true,
                                                            true, true, levels, frames, failed, IsNotify());
    // A load without an inverse is reported as no change, so the caller has nothing to register
    // for undo.
    if (!inverse)
        SetChangedNothing(true);
    return inverse;
}

// ---- add frames ----

DC_AddFramesCommand::DC_AddFramesCommand(CAnimationSetObj* project, bool notify, unsigned int count,
                                         unsigned int frame, const AS_CellIterator& iterator, bool flag,
                                         DD_DropMode mode, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_count(count), m_frame(frame), m_iterator(iterator), m_flag(flag),
      m_mode(mode)
{
}

void DC_AddFramesCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// Needs no snapshot, as undoing an insertion just removes rows: 4 frames from top frame 20 give
// rows 20 to 23. Execute relies on the result being a DC_RemoveCellsCommand when it casts it to
// set the counts.
UT_Command* DC_AddFramesCommand::GetReverseCommand() const
{
    AS_CellIterator copy(m_iterator);
    const int top = m_iterator.GetTopFrame();
    DC_SelectRows(copy, top, top + static_cast<int>(m_count) - 1);
    return new DC_RemoveCellsCommand(GetProject(), IsNotify(), copy, cellsOnlyRemoval(reversed(m_mode)), GetSceneId(),
                                     -1);
}

UT_Command* DC_AddFramesCommand::Execute()
{
    if (m_count == 0 || m_iterator.IsEmptySelection()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The inverse and its counts are prepared before the first column is changed.
    UT_Command* inverse = GetReverseCommand();
    static_cast<DC_RemoveCellsCommand*>(inverse)->SetCellCounts(DC_TakeCellCounts(m_iterator));
    std::vector<DopeSheetLevelId> levels;
    Motions motions;
    AS_CellIterator it(m_iterator);
    do {
        AS_CellLevelInterface* cells = it.GetCellLevel();
        // In a do-while loop continue goes to the condition, so a column without cells still moves
        // on to the next level.
        if (!cells)
            continue;
        // The motion is copied before CreateCells adds frames to it; the copy is what undo puts
        // back. Columns without a peg just get their cells.
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(it.GetCurrentLevelPtr())) {
            const DopeSheetLevelId level = it.GetCurrentLevelPtr()->GetLevelId();
            levels.push_back(level);
            motions.emplace_back(level, AS_PegMotionCopy(*peg));
        }
        cells->CreateCells(static_cast<int>(m_frame), true, static_cast<int>(m_count));
    } while (it.NextLevel());
    if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
        // The shared iterator is updated before the notification, so that observers which consult
        // it see this command's selection.
        CopyToGlobalIterator(m_iterator);
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
    }
    // Without pegs among the columns there is no motion to keep, and the plain removal is enough.
    if (levels.empty())
        return inverse;
    return new KeepMotionCommand(GetProject(), GetSceneId(), inverse, std::move(levels), std::move(motions));
}

// ---- cycle ----

DC_CycleCommand::DC_CycleCommand(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                 const AS_DopeSheetId& scene, int count)
    : DC_Command(project, true, scene), m_iterator(iterator), m_repeats(count - 1)
{
}

UT_Command* DC_CycleCommand::Execute()
{
    // The selection itself is the first pass of the cycle, so a count of 3 makes 2 copies, and a
    // count of 1 or less changes nothing.
    if (m_repeats < 1 || m_iterator.IsEmptySelection()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // One snapshot serves all the copies; it is taken before the first is inserted, so the copies
    // do not end up in it.
    std::unique_ptr<DB_MemFile> snapshot(
        DD_DragUtilCmd::StoreSelection(m_iterator, DD_DragMode(true), DD_DropMode()));
    const int top = m_iterator.GetTopFrame();
    const int bottom = m_iterator.GetBottomFrame();
    const AS_COVisIdx left = m_iterator.GetLeftIdx();
    const AS_COVisIdx right = m_iterator.GetRightIdx();
    AS_CellIterator target(m_iterator);
    // The copies go in directly below the selection, in its rightmost column.
    target.SetSelection(bottom + 1, right, bottom + 1, right);
    target.SetCurrentPos(bottom + 1, right);

    unsigned int levels = 1, frames = 1;
    int dropped = 0;
    try {
        CPersistentStore store(snapshot.get(), true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        for (int r = 0; r < m_repeats; ++r) {
            // Each pass reads the same store from the start. The inverse of a single copy is
            // thrown away, because one removal built at the end covers all of them.
            store.Rewind();
            std::unique_ptr<UT_Command> discarded(DD_DragUtilCmd::LoadSelection(
                true, GetProject(), target, store, DD_DropMode(), false, false, true, levels, frames));
            // Counted after a load has returned, so a copy that throws is not included in the rows
            // taken out below.
            ++dropped;
        }
    } catch (const DB_Exception& error) {
        // Take the copies made so far back out.
        if (dropped > 0) {
            AS_CellIterator made(target);
            // Covers the finished copies: with bottom frame 9, 5 frames a copy and 2 copies made,
            // rows 10 to 19 are removed.
            made.SetSelection(bottom + 1, right, bottom + static_cast<int>(frames) * dropped, right);
            DC_RemoveCellsCommand undo(GetProject(), false, made, cellsOnlyRemoval(reversed(DD_DropMode())),
                                       GetSceneId(), -1);
            // Runs silently and drops its own inverse, since the failed cycle leaves no undo step
            // behind.
            std::unique_ptr<UT_Command> discarded(undo.Execute());
        }
        UT_ErrorMessage(UT_String("The cycle could not be made; nothing was changed.\n") + error.GetMessage());
        SetChangedNothing(true);
        return nullptr;
    }
    // Last row of the copies, inclusive: bottom frame 4, 2 repeats and 5 frames each give 4 + 1 +
    // 10 - 1 = 14, so the copies take rows 5 to 14.
    const int end = bottom + 1 + m_repeats * static_cast<int>(frames) - 1;

    // The shared selection is set to the original cells, not to the copies, before observers hear
    // of the new timing.
    AS_GlobalCellIteratorObservable.SetSelection(top, left, bottom, right);
    AS_GlobalCellIteratorObservable.SetCurrentPos(top, right);
    if (CAnimationSetObj* project = GetProject())
        project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, target);

    AS_CellIterator inserted(target);
    inserted.SetSelection(bottom + 1, right, end, right);
    inserted.SetCurrentPos(bottom + 1, right);
    // One removal takes out all the copies in a single undo. Its peg functions are off, as for the
    // other insertions.
    return new DC_RemoveCellsCommand(GetProject(), true, inserted, cellsOnlyRemoval(reversed(DD_DropMode())),
                                     GetSceneId(), -1);
}
