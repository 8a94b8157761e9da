#pragma once
// The cell commands: insert blank or numbered cells, insert blank frames
// across all columns, remove cells, put removed cells back, repeat a block
// as a cycle. They are the undo backbone of the exposure sheet: a remove
// returns an add holding a payload snapshot of the cells it takes, and the
// add drops that snapshot back and returns the drop's remove.
//
// Each selected column of an iterator: from TopLeft, stepping with
// NextTopLevel; columns without cells (cameras, effects) are skipped.

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "sheetcommands/DC_Command.h"
#include "sheetcommands/cells/DC_CellSupport.h"

#include <memory>

class DB_MemFile;

// A command that removes the iterator's cells (six peg options off, create
// keyframe on) and, when the selection is not empty, the listed drawings
// after them; then trims the columns back to the counts given (taken before
// the cells were made). The caller owns the result.
UT_Command* DC_CreateRemoveCellsAndDrawingsCommand(CAnimationSetObj* project, bool notify,
                                                   const AS_CellIterator& iterator, const DD_DropMode& mode,
                                                   const DC_DrawingSelection& drawings, const AS_DopeSheetId& scene,
                                                   const DC_CellCounts& counts = {});

// Inserts count empty cells (or new numbered drawings) at the iterator's
// current frame in every selected column; undone by removing them.
class DC_CreateCellsCommand : public DC_Command {
public:
    DC_CreateCellsCommand(CAnimationSetObj* project, bool notify, unsigned int count, bool createDrawings,
                          const AS_CellIterator& iterator, const DD_DropMode& mode, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_work;
    AS_CellIterator m_iterator;
    unsigned int m_count;
    bool m_createDrawings;
    DD_DropMode m_mode;
};

// Removes the rows of the iterator's selection as the read mode says
// (0 closes the gap, 1 and 3 empty the cells, 2 leaves them).
class DC_RemoveCellsCommand : public DC_Command {
public:
    DC_RemoveCellsCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                          const DD_DropMode& mode, const AS_DopeSheetId& scene, int limit);
    UT_Command* Execute() override;
    // The add-cells command that puts back what Execute would remove (the
    // larger range the levels report); changes nothing.
    UT_Command* GetReverseCommand() const;
    void RestoreContext() override;
    size_t GetSize() const override { return sizeof(*this); }

    const AS_CellIterator& GetIterator() const { return m_iterator; }
    const DD_DropMode& GetMode() const { return m_mode; }
    // After the removal the columns are trimmed back to these counts (the
    // padding of cells made past a column's end goes with them).
    void SetCellCounts(const DC_CellCounts& counts) { m_counts = counts; }

private:
    AS_CellIterator m_iterator;
    DD_DropMode m_mode;
    int m_limit;
    DC_CellCounts m_counts;
};

// Puts cells back: a payload snapshot of the iterator's selection, taken
// when the command is built, dropped into the same columns when it runs.
class DC_AddCellsCommand : public DC_Command {
public:
    DC_AddCellsCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                       const DD_DropMode& mode, const DD_DragMode& dragMode, const AS_DopeSheetId& scene);
    ~DC_AddCellsCommand() override;
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override;

    const AS_CellIterator& GetIterator() const { return m_iterator; }
    const DD_DropMode& GetMode() const { return m_mode; }
    // The snapshot's bytes (the payload stream).
    const DB_MemFile* GetSnapshot() const { return m_snapshot.get(); }

private:
    AS_CellIterator m_iterator;
    DD_DropMode m_mode;
    std::unique_ptr<DB_MemFile> m_snapshot;
};

// Inserts count blank frames at a frame in every column of the iterator's
// selection that has cells.
class DC_AddFramesCommand : public DC_Command {
public:
    DC_AddFramesCommand(CAnimationSetObj* project, bool notify, unsigned int count, unsigned int frame,
                        const AS_CellIterator& iterator, bool flag, DD_DropMode mode, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    UT_Command* GetReverseCommand() const;
    void RestoreContext() override;

private:
    unsigned int m_count;
    unsigned int m_frame;
    AS_CellIterator m_iterator;
    bool m_flag; // kept for the callers, never read
    DD_DropMode m_mode;
};

// Repeats the selection below itself so that it occurs count times in all.
class DC_CycleCommand : public DC_Command {
public:
    DC_CycleCommand(CAnimationSetObj* project, const AS_CellIterator& iterator, const AS_DopeSheetId& scene,
                    int count);
    UT_Command* Execute() override;

private:
    AS_CellIterator m_iterator;
    int m_repeats;
};
