/*
 * Retimes exposure-sheet cells and hands back, from Execute, a command that undoes the change. The
 * restore command reads a column's run lengths before it writes new ones, and those old lengths
 * become the data of its inverse. Extending columns builds one such command per column and keeps
 * the inverses in a list, so undo and redo replay that list instead of asking the user again. The
 * frame copy combines an exposure change with a drawing duplication for each column. Frames are
 * 0-based here; only the values exchanged with the dialog are 1-based.
 */
#include "sheetcommands/cells/DC_TimingCommands.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "sheetcommands/cells/DC_AddRemoveExposure.h"
#include "sheetcommands/cells/DC_CellSupport.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "sheetcommands/cells/DS_ExtendExposureDlgInterface.h"

#include <memory>

// ---- restore timing ----

DC_RestoreTimingCommand::DC_RestoreTimingCommand(CAnimationSetObj* project, bool notify, bool singleRun, int length,
                                                 std::vector<int>& lengths, int frames,
                                                 const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_singleRun(singleRun), m_length(length), m_lengths(lengths),
      m_frames(frames), m_iterator(iterator)
{
}

void DC_RestoreTimingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_RestoreTimingCommand::Execute()
{
    AS_NamedCellLevelInterface* named = m_iterator.GetNamedCellLevel();
    if (!named) {
        SetChangedNothing(true);
        return nullptr;
    }
    const int top = m_iterator.GetTopFrame();
    const int bottom = m_iterator.GetBottomFrame();
    std::vector<int> captured;
    // Must be read before any SetTiming, because these lengths are what the inverse lays down
    // again. A single run reads just the run at the top frame.
    named->GetRangeTiming(top, m_singleRun ? top : bottom, captured);

    int first = -1, end = -1;
    if (m_length < 0) {
        // Each run starts where the previous one ended: with top 4 and lengths 2 and 3, the calls
        // go to frames 4 and 6. The first call supplies the start of the changed range and the
        // last one its end. An empty list leaves both at -1 and counts as no change.
        int a = top;
        for (size_t i = 0; i < m_lengths.size(); ++i) {
            int f = -1, e = -1;
            named->SetTiming(static_cast<unsigned>(std::max(a, 0)), 1, m_lengths[i], f, e);
            if (i == 0)
                first = f;
            end = e;
            a += m_lengths[i];
        }
    } else {
        named->SetTiming(static_cast<unsigned>(std::max(top, 0)), m_frames, m_length, first, end);
    }
    if (first == -1 || end == -1) {
        // Nothing lay there to retime.
        SetChangedNothing(true);
        return nullptr;
    }
    // end is exclusive, so first 3 and end 10 give 7 frames and a selection of 3 to 9.
    m_frames = end - first;
    if (end != 0) {
        const int current = m_iterator.GetCurrentFrame();
        const AS_COVisIdx left = m_iterator.GetLeftIdx();
        // The selection is moved onto the retimed frames because the inverse below copies this
        // iterator: its top is where the old lengths are laid down, and its top to bottom is what
        // it captures for the next redo.
        m_iterator.SetSelection(DC_SelectedColumns(m_iterator), first, end - 1);
        m_iterator.SetCurrentPos(current, left);
        if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
            DC_BroadcastSelectionChanged();
            proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
        }
    }
    return new DC_RestoreTimingCommand(GetProject(), IsNotify(), false, -1, captured, m_frames, m_iterator,
                                       GetSceneId());
}

// ---- extend ----

DC_ExtendLevels::DC_ExtendLevels(CAnimationSetObj* project, const AS_COVisIdxCol& columns,
                                 const AS_CellIterator& iterator)
    : m_columns(columns), m_project(project), m_iterator(iterator)
{
}

// The list owns its commands, which are the inverses returned by the per-column retiming.
DC_ExtendLevels::~DC_ExtendLevels()
{
    for (UT_Command* command : m_commands)
        delete command;
}

bool DC_ExtendLevels::getNewExposure(int& newEnd)
{
    const int f = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    newEnd = f;
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    // The first column with something at the current frame supplies the dialog's limits, and its
    // answer serves all the columns, so the user is asked at most once.
    for (const AS_COVisIdx& column : m_columns) {
        AS_DopeSheetLevelObj* level = order ? order->GetLevelVisiblePtr(column) : nullptr;
        if (!level)
            continue;
        int first = 0, value = 0;
        if (level->GetLevelType().Get() == AS_DopeSheetLevelType::kPeg) {
            auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
            // The peg's last frame is inclusive: start 10 and duration 5 accept frames 10 to 14.
            const int c = m_iterator.GetCurrentFrame();
            if (!peg || c < peg->GetStartFrame() || c > peg->GetStartFrame() + peg->GetPegDuration() - 1)
                continue;
            first = peg->GetStartFrame();
            value = c + 1;
        } else if (dynamic_cast<AS_NamedCellLevelInterface*>(level) && f >= 0 && !level->IsEmpty(f, f)) {
            first = f;
            value = f + 1;
        } else {
            continue;
        }
        auto* dialog = dynamic_cast<DS_ExtendExposureDlgInterface*>(getDialog());
        if (!dialog) {
            newEnd = -1;
            return false;
        }
        dialog->setFirstFrame(first);
        dialog->SetFrame(value);
        if (dialog->Exec() == 1) {
            // Back from the shown number to a 0-based frame: 10 in the dialog is frame 9.
            newEnd = dialog->GetFrame() - 1;
            return true;
        }
        newEnd = -1;
        return false;
    }
    // No column had anything to ask about, so newEnd stays at the current frame. Columns whose
    // last drawing ends above it can still be extended down to it.
    return true;
}

UT_Command* DC_ExtendLevels::ExtendExposure(const AS_COVisIdx& column, int newEnd)
{
    const int f = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    AS_CellIterator copy(m_iterator);
    copy.SetSelection(f, column, f, column);
    copy.SetCurrentPos(f, column);
    AS_NamedCellLevelInterface* named = copy.GetNamedCellLevel();
    AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr();
    if (!named || !level || f < 0)
        return nullptr;
    int e = f;
    const long bottom = std::max<long>(f, level->LastFrame());
    // With nothing from the current frame down, the last filled cell above is the one to extend.
    // If the cells end at frame 5 and the cursor is at 9, e stops at 5; a column with no filled
    // cell above gives null.
    if (level->IsEmpty(f, bottom)) {
        while (e >= 0 && level->IsEmpty(e, e))
            --e;
        if (e < 0)
            return nullptr;
    }
    int start = e;
    // start goes in as a frame inside the run and comes back as the run's first frame, from which
    // the new length is counted.
    named->GetCurrentExposure(start);
    copy.SetSelection(start, column, f, column);
    copy.SetCurrentPos(start, column);
    std::vector<int> lengths;
    named->GetRangeTiming(start, start, lengths);
    CDopeSheetObj* current = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    // The length runs from the run's start through newEnd inclusive: start 3 and newEnd 9 give 7.
    // Notify is off because Execute sends one update for all the columns.
    DC_RestoreTimingCommand retime(m_project, false, true, newEnd - start + 1, lengths, 1, copy,
                                   current ? current->GetDopeSheetId() : AS_DopeSheetId(-1));
    return retime.Execute();
}

UT_Command* DC_ExtendLevels::Execute()
{
    auto next = std::make_unique<DC_ExtendLevels>(m_project, m_columns, m_iterator);
    if (!m_commands.empty()) {
        // A filled list means this object is an inverse. It runs last to first, and the results
        // are stored in that reversed order, so the next replay returns to the original order.
        for (size_t i = m_commands.size(); i-- > 0;) {
            m_commands[i]->RestoreContext();
            if (UT_Command* result = m_commands[i]->Execute())
                next->m_commands.push_back(result);
        }
    } else {
        int newEnd = -1;
        if (getNewExposure(newEnd)) {
            AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
            for (const AS_COVisIdx& column : m_columns) {
                AS_DopeSheetLevelObj* level = order ? order->GetLevelVisiblePtr(column) : nullptr;
                // A peg can set the dialog's limits but is not retimed here.
                if (level && level->GetLevelType().Get() == AS_DopeSheetLevelType::kPeg)
                    continue;
                if (UT_Command* result = ExtendExposure(column, newEnd))
                    next->m_commands.push_back(result);
            }
        }
    }
    if (!m_columns.empty() && m_project) {
        AS_CellIterator shown(m_iterator);
        // The columns may come in any order, so the lowest and highest indexes are searched for to
        // get one block for the update.
        AS_COVisIdx low = m_columns.front(), high = m_columns.front();
        for (const AS_COVisIdx& c : m_columns) {
            if (c.GetIndex() < low.GetIndex())
                low = c;
            if (c.GetIndex() > high.GetIndex())
                high = c;
        }
        shown.SetSelection(AS_GlobalCellIteratorObservable.GetCurrentFrame(), low, m_iterator.GetBottomFrame(), high);
        m_project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, shown);
    }
    // Covers a cancelled dialog as well as columns where nothing could be extended.
    if (next->IsEmpty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    return next.release();
}

// ---- frame copy ----

DC_FrameDeepCopyCmd::DC_FrameDeepCopyCmd(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                         const AS_DopeSheetId& scene, const AS_COVisIdxCol& columns)
    : DC_Command(project, notify, scene), m_columns(columns), m_iterator(iterator)
{
}

void DC_FrameDeepCopyCmd::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_FrameDeepCopyCmd::Execute()
{
    if (m_columns.empty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    auto result = std::make_unique<UT_ComplexCommand>();
    const int f = m_iterator.GetCurrentFrame();
    AS_CellIterator copy(m_iterator);
    for (const AS_COVisIdx& column : m_columns) {
        m_iterator.SetSelection(f, column, f, column);
        m_iterator.SetCurrentPos(f, column);
        // The run has to grow first, so that frame f + 1 still shows the current drawing when it
        // is duplicated. A run covering only frame 4 becomes 4 to 5, and the copy then starts at
        // 5.
        result->AddCommand(DC_AddRemoveExposure(GetProject(), IsNotify(), 1, m_iterator, GetSceneId()));
        copy = m_iterator;
        const AS_COVisIdx below(AS_COVisIdx::AllGroup, column.GetIndex());
        copy.SetSelection(f + 1, below, f + 1, below);
        copy.SetCurrentPos(f + 1, below);
        DC_DuplicateDrawingCmd duplicate(GetProject(), IsNotify(), copy, GetSceneId(), AS_COVisIdxCol{below});
        result->AddCommand(duplicate.Execute());
    }
    if (Notifier()) {
        // copy still stands on the last column handled, so the global cursor ends up there, one
        // frame below where it started.
        CopyToGlobalIterator(copy);
        DC_BroadcastSelectionChanged();
        Notifier()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, AS_GlobalCellIteratorObservable);
    }
    if (result->IsEmpty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    return result.release();
}
