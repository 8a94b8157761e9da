#pragma once
// Creating and removing the page of a cell as one undo cycle: create and
// add-back return a delete, a delete returns an add-back holding what puts
// the cell and its drawing back, so a page can be made, removed and brought
// back (the same drawing with its content) any number of times.

#include "document/drawings/AS_CellIterator.h"
#include "document/payloads/DD_DropMode.h"
#include "sheetcommands/DC_Command.h"
#include "sheetcommands/cells/DC_CellCommands.h"

#include <memory>

// Inserts count cells (with new drawings when asked) at the iterator's cell
// and gives the drawing there its page when it has none yet.
class DC_CreatePageCommand : public DC_Command {
public:
    DC_CreatePageCommand(CAnimationSetObj* project, bool notify, unsigned count, bool createDrawings,
                         const AS_CellIterator& iterator, const DD_DropMode& mode, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override { return sizeof(*this); }

private:
    DC_CreateCellsCommand m_create;
    AS_CellIterator m_iterator;
    AS_CellIterator m_work;
    DD_DropMode m_mode;
};

// Removes the iterator's cell together with its drawing; a cell without
// drawing changes nothing and leaves nothing to undo. A page made past the
// column's last cell padded the column: the delete that undoes it trims the
// column back to the count it had (counts).
class DC_DeletePageCommand : public DC_Command {
public:
    DC_DeletePageCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                         const DD_DropMode& mode, const AS_DopeSheetId& scene, const DC_CellCounts& counts = {});
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override { return sizeof(*this); }

private:
    AS_CellIterator m_iterator;
    AS_CellIterator m_work;
    DD_DropMode m_mode;
    DC_CellCounts m_counts;
};

// Puts a removed page back by running the command it holds (owned).
class DC_AddPageCommand : public DC_Command {
public:
    DC_AddPageCommand(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene, const DD_DropMode& mode,
                      UT_Command* restore, const AS_CellIterator& iterator, const DC_CellCounts& counts = {});
    ~DC_AddPageCommand() override;
    UT_Command* Execute() override;
    void RestoreContext() override;
    size_t GetSize() const override;

private:
    std::unique_ptr<UT_Command> m_restore;
    AS_CellIterator m_iterator;
    DD_DropMode m_mode;
    DC_CellCounts m_counts;
};
