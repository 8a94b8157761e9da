#pragma once
// Rewriting which drawing cells show, in place: relabel by name, apply
// lip-sync mouths, the advanced cycle, duplicating the drawing under the
// cursor. Their undo is the replace-cells command, which snapshots a range
// as a payload and puts it back.

#include "document/drawings/AS_CellIterator.h"
#include "document/media/AS_MediaName.h"
#include "document/payloads/DD_DropMode.h"
#include "gui/commands/GUT_CommandContext.h"
#include "sheetcommands/DC_Command.h"
#include "sheetcommands/cells/DC_CellSupport.h"

#include <memory>
#include <utility>
#include <vector>

class DB_MemFile;

// Empties the range (unless its read mode is 2), runs the embedded command
// and drops the snapshot back; returns a replace command of the range as it
// was before.
class DC_ReplaceCellsCommand : public DC_Command {
public:
    DC_ReplaceCellsCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& range, DD_DropMode mode,
                           const AS_DopeSheetId& scene);
    ~DC_ReplaceCellsCommand() override;
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override;

    // Takes the command; it runs after the range is emptied and before the
    // snapshot is dropped back.
    void SetEmbeddedCommand(UT_Command* command);
    // Empties the rows down to lastFrame too when it runs (the snapshot
    // stays as taken): for a change whose extent is known only after it.
    void ExtendRangeTo(int lastFrame);
    UT_Command* GetEmbeddedCommand() const { return m_embedded.get(); }
    const DD_DropMode& GetMode() const { return m_mode; }
    const AS_CellIterator& GetRange() const { return m_range; }
    const DB_MemFile* GetSnapshot() const { return m_snapshot.get(); }

private:
    AS_CellIterator m_range;
    AS_CellIterator m_global;
    DD_DropMode m_mode;
    std::unique_ptr<DB_MemFile> m_snapshot;
    std::unique_ptr<UT_Command> m_embedded;
    // The drawing columns' cell counts when the snapshot was taken.
    DC_CellCounts m_counts;
};

// Shows the named drawing in the selected cells (creating it when the level
// can), or empties them for an empty name. With whole exposure, from the
// current frame to the end of its run in the current column.
class DC_ReLabelCellCommand : public DC_Command {
public:
    DC_ReLabelCellCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                          const AS_MediaName& names, const AS_DopeSheetId& scene);
    DC_ReLabelCellCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                          const UT_String& name, const AS_DopeSheetId& scene, bool wholeExposure);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override;

private:
    bool m_wholeExposure;
    AS_CellIterator m_iterator;
    AS_MediaName m_names;
};

// The mouths lip-sync chose: entry k sets frame k of the current column
// when its flag is set (an empty name empties the cell).
class DC_ApplyLipsync : public DC_Command {
public:
    DC_ApplyLipsync(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                    std::vector<std::pair<bool, UT_String>>& frames, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override;

private:
    AS_CellIterator m_iterator;
    std::vector<std::pair<bool, UT_String>> m_frames;
};

// In each listed column, the rest of the run under the current frame shows
// a new drawing holding a copy of the art.
class DC_DuplicateDrawingCmd : public DC_Command {
public:
    DC_DuplicateDrawingCmd(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                           const AS_DopeSheetId& scene, const AS_COVisIdxCol& columns);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_COVisIdxCol m_columns;
    AS_CellIterator m_iterator;
};

// The advanced cycle: fills (insert) or overwrites total frames from the
// current frame of the current column, walking the entries of the lists
// from (startList, startEntry) to (endList, endEntry), frames each (the end
// entry endFrames), restarting or ping-ponging. Returns the inverse (the
// caller owns it), or null when nothing can change (SetChangedNothing is
// not available to a function: the result alone says so).
UT_Command* DC_AdvancedColumnate(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                 const std::vector<AS_MediaName>& lists, unsigned int startList,
                                 unsigned int startEntry, unsigned int endList, unsigned int endEntry,
                                 unsigned int frames, unsigned int endFrames, unsigned int total,
                                 unsigned int pingPong, bool insert, const GUT_CommandContext& context);
