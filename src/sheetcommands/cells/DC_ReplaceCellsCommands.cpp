/*
 * Writes cells over a range and returns commands that put the old cells back. Relabel and lip-sync
 * build a replace command before they edit, so that its constructor snapshots the old cells, and
 * embed in it a command that removes the drawings they made. The replace command builds its own
 * inverse the same way, then deletes, runs the embedded command and drops the snapshot. Duplicate
 * drawing gathers an add and a remove per column inside a keep-columns wrapper. The cycle writes
 * names over old or inserted cells and returns an add or a remove.
 */
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"

#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_CellSupport.h"
#include "sheetcommands/cells/DC_KeepColumnsCommand.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

namespace {

DD_DropMode replaceMode(int32_t write, int32_t read)
{
    DD_DropMode mode;
    mode.SetWriteMode(write);
    mode.SetReadMode(read);
    return mode;
}

// How a relabel empties a cell: read mode 1, only the rotation function
// follows.
DD_DropMode emptyCellMode()
{
    DD_DropMode mode;
    mode.SetReadMode(DD_DropMode::kEmpty);
    mode.SetVelocity(false);
    mode.SetMotion(false);
    mode.SetScaling(false);
    mode.SetSkew(false);
    mode.SetPivotPath(false);
    return mode;
}

// Range iterator: the frames first..first+count-1 of the iterator's current column.
AS_CellIterator currentColumnRange(const AS_CellIterator& iterator, int first, int count)
{
    AS_CellIterator range(iterator);
    const AS_COVisIdx column = iterator.GetCurrentPos().m_visIdx;
    // The last frame is inclusive: first 10 and count 3 select frames 10 to 12.
    range.SetSelection(first, column, first + count - 1, column);
    range.SetCurrentPos(first, column);
    return range;
}

} // namespace

// ---- replace cells ----

DC_ReplaceCellsCommand::DC_ReplaceCellsCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& range,
                                               DD_DropMode mode, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_range(range), m_global(AS_GlobalCellIteratorObservable), m_mode(mode)
{
    m_mode.SetDrawingMode(DD_DropMode::GetClipBoardDefault().GetDrawingMode());
    m_mode.SetPegToVec(false);
    m_mode.SetVecToPeg(false);
    // For these four write modes the read mode that was passed in is replaced, so that taking
    // cells out fits the way they are put in. Another write mode keeps the one it came with.
    switch (m_mode.GetWriteMode()) {
    case DD_DropMode::kOverwrite: m_mode.SetReadMode(DD_DropMode::kEmpty); break;
    case DD_DropMode::kKeepExposure: m_mode.SetReadMode(DD_DropMode::kRemove); break;
    case DD_DropMode::kMerge: m_mode.SetReadMode(DD_DropMode::kMergeRead); break;
    case DD_DropMode::kInsert: m_mode.SetReadMode(DD_DropMode::kEmptyKeepPegs); break;
    default: break;
    }
    // The cells are read here, at construction, so the command must be built before they change.
    // Keep-exposure takes no snapshot: its Execute deletes the rows and has nothing to drop.
    if (m_mode.GetWriteMode() != DD_DropMode::kKeepExposure)
        m_snapshot.reset(DD_DragUtilCmd::StoreSelection(m_range, DD_DragMode(true), m_mode));
    m_counts = DC_TakeCellCounts(m_range);
}

void DC_ReplaceCellsCommand::ExtendRangeTo(int lastFrame)
{
    // The range only grows; a last frame at or above the bottom changes nothing. The snapshot and
    // the counts stay as the constructor took them, so a longer range changes what Execute
    // deletes, not what it puts back.
    if (lastFrame <= m_range.GetBottomFrame())
        return;
    const CSelection corner = m_range.GetTopLeft();
    m_range.SetSelection(corner.m_frame, corner.m_visIdx, lastFrame, m_range.GetRightIdx());
    m_range.SetCurrentPos(corner.m_frame, corner.m_visIdx);
}

DC_ReplaceCellsCommand::~DC_ReplaceCellsCommand() = default;

void DC_ReplaceCellsCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_range);
    if (m_embedded)
        m_embedded->RestoreContext();
}

size_t DC_ReplaceCellsCommand::GetSize() const
{
    return sizeof(*this) + (m_snapshot ? m_snapshot->Size() : 0) + (m_embedded ? m_embedded->GetSize() : 0);
}

void DC_ReplaceCellsCommand::SetEmbeddedCommand(UT_Command* command) { m_embedded.reset(command); }

UT_Command* DC_ReplaceCellsCommand::Execute()
{
    DD_DropMode inverseMode;
    m_mode.Reverse(inverseMode);
    // Built ahead of the first change, because its constructor snapshots the range and takes the
    // column lengths. The catch below relies on that too.
    auto inverse = std::make_unique<DC_ReplaceCellsCommand>(GetProject(), IsNotify(), m_range, inverseMode,
                                                            GetSceneId());
    try {
        // A command that inserts got this read mode in the constructor: it deletes nothing and
        // drops its snapshot in among the standing cells.
        if (m_mode.GetReadMode() != DD_DropMode::kEmptyKeepPegs) {
            const int rows = m_range.GetBottomFrame() - m_range.GetTopFrame() + 1;
            DD_DropMode removal = m_mode;
            removal.SetDrawingMode(DD_DropMode::GetClipBoardDefault().GetDrawingMode());
            DC_DeleteSelectedCells(m_range, rows, removal, false, -1);
        }
        // Runs between the deletion and the drop. On undo, created drawings are removed after the
        // range's cells were deleted; on redo they are back before the cells that show them are
        // dropped. The embedded command's inverse moves into this command's inverse, so the pair
        // stays together through further undo and redo.
        if (m_embedded) {
            m_embedded->RestoreContext();
            inverse->SetEmbeddedCommand(m_embedded->Execute());
        }
        if (m_snapshot && m_snapshot->Size() > 0) {
            m_snapshot->Reset();
            CPersistentStore store(m_snapshot.get(), true);
            // The snapshot was made in memory by the running program, so it is read in the current
            // format.
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            unsigned int levels = 0, frames = 0;
            // The drop's own inverse is not needed, as the one built above already covers the
            // range.
            std::unique_ptr<UT_Command> discarded(DD_DragUtilCmd::LoadSelection(
                true, GetProject(), m_range, store, m_mode, false, false, true, levels, frames, IsNotify()));
        } else {
            // Nothing was dropped, so the selection shrinks to its top-left cell: frames 5 to 8 in
            // columns 2 and 3 become frame 5 in column 2.
            const CSelection corner = m_range.GetTopLeft();
            m_range.SetSelection(corner.m_frame, corner.m_visIdx, corner.m_frame, corner.m_visIdx);
        }
        // Cells written past a column's end since the snapshot leave empty
        // padding behind: the columns go back to their lengths.
        DC_TrimToCellCounts(m_range.GetDopeSheet(), m_counts);
    } catch (const DB_Exception& error) {
        // The inverse snapshotted the range before anything changed: it
        // puts the scene back as it was.
        std::unique_ptr<UT_Command> discarded(inverse->Execute());
        UT_ErrorMessage(UT_String("The cells could not be read back; nothing was changed.\n") + error.GetMessage());
        SetChangedNothing(true);
        return nullptr;
    }
    if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
        // The global selection is set before the notice goes out, so an observer that looks at it
        // finds it in place.
        AS_GlobalCellIteratorObservable.CopySelection(m_global);
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_range);
    }
    return inverse.release();
}

// ---- relabel ----

DC_ReLabelCellCommand::DC_ReLabelCellCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                             const AS_MediaName& names, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_wholeExposure(false), m_iterator(iterator), m_names(names)
{
}

DC_ReLabelCellCommand::DC_ReLabelCellCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                             const UT_String& name, const AS_DopeSheetId& scene, bool wholeExposure)
    : DC_Command(project, notify, scene), m_wholeExposure(wholeExposure), m_iterator(iterator)
{
    // An empty name makes Execute empty the cells instead of naming them.
    m_names.AddLabel(name);
}

void DC_ReLabelCellCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// An estimate: each label counts as a flat 10 bytes, whatever its length.
size_t DC_ReLabelCellCommand::GetSize() const { return sizeof(*this) + 10 * m_names.GetLabels().size(); }

UT_Command* DC_ReLabelCellCommand::Execute()
{
    AS_NamedCellLevelInterface* named = m_iterator.GetNamedCellLevel();
    if (!named) {
        SetChangedNothing(true);
        return nullptr;
    }
    AS_CellIterator range(m_iterator);
    int first = 0, count = 0;
    if (m_wholeExposure) {
        const int f = m_iterator.GetCurrentFrame();
        int start = f;
        // The call moves start back to the exposure's first frame and returns the whole length.
        // With an exposure on frames 10 to 15 and the current frame 12, start becomes 10, length
        // is 6 and count is 6 - 2 = 4, so frames 12 to 15 are relabelled and 10 and 11 keep their
        // drawing. The lower bound of 1 still relabels the current frame when the exposure has no
        // length.
        const int length = named->GetCurrentExposure(start);
        first = f;
        count = std::max(1, length - (f - start));
        range = currentColumnRange(m_iterator, first, count);
    } else {
        // Without the whole exposure the rows of the selection are written, but only in the
        // current column, the one named stands for.
        first = m_iterator.GetTopFrame();
        count = m_iterator.GetBottomFrame() - first + 1;
    }
    // Must be built before the loop: its constructor takes the snapshot of the old cells.
    auto inverse = std::make_unique<DC_ReplaceCellsCommand>(
        GetProject(), IsNotify(), range, replaceMode(DD_DropMode::kOverwrite, DD_DropMode::kEmpty), GetSceneId());

    // Only the first label decides between emptying and naming, and it is the one looked up as a
    // drawing.
    const UT_String name = m_names.GetLabels().empty() ? UT_String() : m_names.GetLabels().front();
    DC_DrawingSelection created;
    AS_CellIterator at(m_iterator);
    for (int frame = first; frame < first + count; ++frame) {
        if (name.empty()) {
            named->DeleteCells(frame, 1, emptyCellMode());
        } else if (!named->CanCreateDrawing()) {
            // Such a column gets the name list and entry 0 directly; no drawing is looked up or
            // made for it here.
            named->SetCellName(m_names, 0, static_cast<unsigned>(frame), 1);
        } else {
            DopeSheetDrawingId id = named->FindDrawing(name);
            // An id of -1 means that no drawing has this name. It is created on the first frame
            // and found on the following ones, so over three frames the new drawing is listed once
            // in created.
            if (id.GetId() == -1) {
                id = named->CreateDrawing(name);
                // The iterator is moved first, because AddDrawing is given the position along with
                // the id.
                at.SetCurrentPos(frame, m_iterator.GetCurrentPos().m_visIdx);
                created.AddDrawing(at, id);
            }
            named->SetCellDrawingId(id, static_cast<unsigned>(frame), 1);
        }
    }
    // Without this the undo would bring the old cells back but leave the new drawings in the
    // column.
    if (!created.IsEmpty())
        inverse->SetEmbeddedCommand(
            new DC_RemoveDrawingCommand(GetProject(), created, IsNotify(), range, GetSceneId()));
    if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
        CopyToGlobalIterator(m_iterator);
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, range);
    }
    return inverse.release();
}

// ---- lip-sync ----

DC_ApplyLipsync::DC_ApplyLipsync(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                 std::vector<std::pair<bool, UT_String>>& frames, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_frames(frames)
{
}

void DC_ApplyLipsync::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

size_t DC_ApplyLipsync::GetSize() const
{
    size_t size = sizeof(*this);
    for (const auto& entry : m_frames)
        size += entry.second.size() + 8;
    return size;
}

UT_Command* DC_ApplyLipsync::Execute()
{
    AS_NamedCellLevelInterface* named = m_iterator.GetNamedCellLevel();
    // A list in which no entry is to be applied counts as no change, so no undo step is built for
    // it.
    const bool anyApplied =
        std::any_of(m_frames.begin(), m_frames.end(), [](const auto& entry) { return entry.first; });
    if (!named || !anyApplied) {
        SetChangedNothing(true);
        return nullptr;
    }
    const int n = std::max<int>(1, static_cast<int>(m_frames.size()));
    // Entry k belongs to frame k, so the range starts at frame 0 and not at the current frame: 24
    // entries cover frames 0 to 23. Skipped entries lie in the range as well, and the snapshot
    // simply gives them back unchanged.
    const AS_CellIterator range = currentColumnRange(m_iterator, 0, n);
    auto inverse = std::make_unique<DC_ReplaceCellsCommand>(
        GetProject(), IsNotify(), range, replaceMode(DD_DropMode::kOverwrite, DD_DropMode::kEmpty), GetSceneId());

    DC_DrawingSelection created;
    AS_CellIterator at(m_iterator);
    for (size_t k = 0; k < m_frames.size(); ++k) {
        const auto& [apply, name] = m_frames[k];
        if (!apply)
            continue;
        const unsigned frame = static_cast<unsigned>(k);
        // An applied entry with an empty name clears its frame, whereas an entry that is not
        // applied leaves the frame as it is.
        if (name.empty()) {
            named->DeleteCells(static_cast<int>(frame), 1, DD_DropMode());
            continue;
        }
        DopeSheetDrawingId id = named->FindDrawing(name);
        // A name that comes up again in a later entry is found by then, so a missing drawing is
        // created and listed for the undo only once.
        if (id.GetId() == -1 && named->CanCreateDrawing()) {
            id = named->CreateDrawing(name);
            at.SetCurrentPos(static_cast<int>(frame), m_iterator.GetCurrentPos().m_visIdx);
            created.AddDrawing(at, id);
        }
        named->SetCellDrawingId(id, frame, 1);
    }
    // The snapshot only restores cells; this takes the drawings made above out again on undo.
    if (!created.IsEmpty())
        inverse->SetEmbeddedCommand(
            new DC_RemoveDrawingCommand(GetProject(), created, IsNotify(), range, GetSceneId()));
    if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
        CopyToGlobalIterator(m_iterator);
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
    }
    return inverse.release();
}

// ---- duplicate drawing ----

DC_DuplicateDrawingCmd::DC_DuplicateDrawingCmd(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                               const AS_DopeSheetId& scene, const AS_COVisIdxCol& columns)
    : DC_Command(project, notify, scene), m_columns(columns), m_iterator(iterator)
{
}

void DC_DuplicateDrawingCmd::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_DuplicateDrawingCmd::Execute()
{
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    if (m_columns.empty() || !order) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Emptying the new drawing's cells on undo takes peg frames with them:
    // the undo gives the elements their pegs back as they are now.
    std::vector<DopeSheetLevelId> targets;
    for (const AS_COVisIdx& column : m_columns)
        if (AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(column))
            targets.push_back(level->GetLevelId());
    CDopeSheetObj* scene = m_iterator.GetDopeSheet();
    DC_KeepColumnsCommand::State kept;
    // Taken before the loop edits any cell, since this is the state the undo has to reach.
    if (scene)
        kept = DC_KeepColumnsCommand::Capture(*scene, targets);
    auto inverse = std::make_unique<UT_ComplexCommand>();
    const int f = m_iterator.GetCurrentFrame();
    DD_DropMode overwrite;
    overwrite.SetWriteMode(DD_DropMode::kOverwrite);
    for (const AS_COVisIdx& column : m_columns) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(column));
        // The check for a negative frame has to come before the cast, which would turn -1 into a
        // huge frame number.
        AS_DopeSheetDrawingObj* old = level && f >= 0 ? level->GetDrawing(static_cast<unsigned>(f)) : nullptr;
        if (!old)
            continue;
        int start = f;
        // The call sets start to the exposure's first frame. For an exposure on frames 10 to 15
        // with the current frame 12, start is 10 and length 6, and the run saved for undo is 10 to
        // 15.
        const int length = level->GetCurrentExposure(start);
        AS_CellIterator run(m_iterator);
        run.SetSelection(start, column, start + length - 1, column);
        run.SetCurrentPos(start, column);
        // Snapshots the whole run when it is built, so it has to stand before the new drawing is
        // made and exposed.
        inverse->AddCommand(
            new DC_AddCellsCommand(GetProject(), IsNotify(), run, overwrite, DD_DragMode(true), GetSceneId()));

        AS_CellIterator copy(run);
        // Narrowed to the current frame, where the new drawing is made; the command that removes
        // it on undo gets this same single-cell selection.
        copy.SetSelection(f, column, f, column);
        copy.SetCurrentPos(f, column);
        AS_DopeSheetDrawingObj* fresh = copy.CreateDrawing(nullptr);
        if (!fresh)
            continue;
        const DopeSheetDrawingId freshId = fresh->GetDrawingId();
        // The new drawing takes over from the current frame to the end of the exposure. In the
        // example that is 10 + 6 - 12 = 4 frames, 12 to 15, while 10 and 11 keep the old drawing.
        level->SetCellDrawingId(freshId, static_cast<unsigned>(f), static_cast<unsigned>(start + length - f));
        // The art is copied rather than shared, so that later changes to one drawing do not show
        // in the other.
        if (CPersistentObjBase* art = old->GetDrawingObj())
            fresh->SetDrawingObj(DB_CopyObject(art, level->GetPalettes(), level->GetDopeSheetId()));
        inverse->AddCommand(new DC_RemoveDrawingCommand(GetProject(), IsNotify(), copy, GetSceneId()));
        if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
            CopyToGlobalIterator(m_iterator);
            proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
            if (CDopeSheetObj* scene = GetScene())
                proxy->NotifyDrawingLevel(
                    nullptr, AS_DopeSheetUpdateData::DrawingAdded,
                    AS_DrawingKey(GetSceneId(), level->GetCommonLevelId(), freshId, UT_Id(-1)), *scene, level,
                    fresh);
        }
    }
    // Reached when no column had a drawing at the current frame; the captured pegs are then
    // dropped unused.
    if (inverse->IsEmpty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    if (!scene)
        return inverse.release();
    return new DC_KeepColumnsCommand(GetProject(), *scene, std::move(kept), inverse.release());
}

// ---- advanced cycle ----

namespace {

// A position in the name lists: list picks one of them, entry a label in it. The lists are held by
// reference and must outlive the walk.
struct CycleWalk {
    const std::vector<AS_MediaName>& lists;
    unsigned list;
    unsigned entry;

    unsigned size(unsigned l) const { return static_cast<unsigned>(lists[l].GetLabels().size()); }

    // False when the walk would leave the lists.
    bool step(bool forward)
    {
        if (forward) {
            if (entry + 1 < size(list)) {
                ++entry;
                return true;
            }
            // Empty lists are jumped over. With list sizes 2, 0 and 3, a step forward from list 0,
            // entry 1 lands on list 2, entry 0, and a step back from there returns to list 0,
            // entry 1.
            for (unsigned l = list + 1; l < lists.size(); ++l)
                if (size(l) > 0) {
                    list = l;
                    entry = 0;
                    return true;
                }
            return false;
        }
        if (entry > 0) {
            --entry;
            return true;
        }
        // The test compares before it decrements, so the body sees list - 1 down to 0 and the
        // unsigned index is never used after wrapping.
        for (unsigned l = list; l-- > 0;)
            if (size(l) > 0) {
                list = l;
                entry = size(l) - 1;
                return true;
            }
        return false;
    }
};

} // namespace

// Fills total frames from the current frame on with the names from the start entry to the end
// entry, over and over. Each name is held for frames frames, the end entry for endFrames. The
// caller owns the command returned; null means that the input was refused, which happens before
// anything is changed.
UT_Command* DC_AdvancedColumnate(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                 const std::vector<AS_MediaName>& lists, unsigned int startList,
                                 unsigned int startEntry, unsigned int endList, unsigned int endEntry,
                                 unsigned int frames, unsigned int endFrames, unsigned int total,
                                 unsigned int pingPong, bool insert, const GUT_CommandContext& context)
{
    AS_NamedCellLevelInterface* named = iterator.GetNamedCellLevel();
    if (!named)
        return nullptr;
    // An exposure below 1 would never advance the walk; entries must exist.
    if (frames < 1 || endFrames < 1 || total < 1 || startList >= lists.size() || endList >= lists.size() ||
        startEntry >= lists[startList].GetLabels().size() || endEntry >= lists[endList].GetLabels().size())
        return nullptr;
    const AS_DopeSheetId scene = context.GetSceneId();
    const int f = iterator.GetCurrentFrame();
    const AS_CellIterator range = currentColumnRange(iterator, f, static_cast<int>(total));

    UT_Command* inverse = nullptr;
    if (insert) {
        // The inserted cells carry no peg frames: the removal leaves the
        // element's peg alone (with the peg functions on, a removal at the
        // peg's start would move the start frame on by the count).
        DD_DropMode removal = replaceMode(DD_DropMode::kInsert, DD_DropMode::kRemove);
        removal.SetVelocity(false);
        removal.SetMotion(false);
        removal.SetScaling(false);
        removal.SetRotation(false);
        removal.SetSkew(false);
        removal.SetPivotPath(false);
        removal.SetCreateKeyframe(true);
        // Built over total frames before they exist; the cells created next fill exactly that
        // range, which the undo then takes out.
        inverse = new DC_RemoveCellsCommand(project, true, range, removal, scene, -1);
        named->CreateCells(f, true, static_cast<int>(total));
    } else {
        DD_DropMode overwrite;
        overwrite.SetWriteMode(DD_DropMode::kOverwrite);
        // The old cells are snapshotted as this is built, so it must come before the first
        // SetCellName.
        inverse = new DC_AddCellsCommand(project, true, range, overwrite, DD_DragMode(true), scene);
    }

    // The order of the lists gives the direction, and within one list the order of the entries:
    // start entry 4 and end entry 1 walk backwards. When start and end are the same entry there is
    // nothing to turn back to, so ping-pong is switched off.
    bool forward = startList < endList;
    bool bounce = pingPong != 0;
    if (startList == endList) {
        forward = endEntry >= startEntry;
        if (startEntry == endEntry)
            bounce = false;
    }
    CycleWalk walk{lists, startList, startEntry};
    bool firstPass = true;
    unsigned cursor = static_cast<unsigned>(f);
    unsigned remaining = total;
    // With names A, B and C, frames 2, endFrames 3 and total 12, the plain cycle writes A2 B2 C3
    // A2 B2 C1. With ping-pong it writes A2 B2 C3 B2 A2 B1: the names at the turning points are
    // not written twice in a row.
    for (;;) {
        const bool atEnd = walk.list == endList && walk.entry == endEntry;
        // The last name is cut to what is left. As both exposures are at least 1, remaining
        // shrinks on every turn and ends exactly at 0 without wrapping.
        const unsigned n = std::min(remaining, atEnd ? endFrames : frames);
        named->SetCellName(lists[walk.list], static_cast<int>(walk.entry), cursor, n);
        cursor += n;
        if (n == remaining)
            break;
        remaining -= n;
        if (firstPass && atEnd) {
            if (!bounce) {
                walk.list = startList;
                walk.entry = startEntry;
                // The walk already stands on the start entry; stepping now would skip it.
                continue;
            }
            forward = !forward;
            firstPass = false;
        } else if (!firstPass && walk.list == startList && walk.entry == startEntry) {
            // Back at the start entry after the return leg, the walk turns towards the end again
            // and the next end entry counts as a turning point once more.
            forward = !forward;
            firstPass = true;
        }
        if (!walk.step(forward)) {
            walk.list = startList;
            walk.entry = startEntry;
            firstPass = true;
        }
    }
    // Sent once, after the whole range is written, and not for each name.
    if (project)
        project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, range);
    return inverse;
}
