#pragma once
// What the cell commands share: walking the selected columns of an
// iterator, the columns of a selection and the cell-iterator broadcast.

#include "document/drawings/AS_CellIterator.h"

#include <utility>
#include <vector>

// Calls f(iterator) at the first selected frame of each selected column
// (TopLeft, then NextTopLevel); f sees the copy positioned there.
template <class F>
void DC_ForEachSelectedColumn(const AS_CellIterator& iterator, F&& f)
{
    AS_CellIterator it(iterator);
    if (!it.TopLeft())
        return;
    do
        f(it);
    while (it.NextTopLevel());
}

class CDopeSheetObj;
class DD_DropMode;

// How many cells each selected drawing column keeps. A cell written past a
// column's last cell pads the column with empty cells; an undo trims them
// back to the counts taken before (DC_TrimToCellCounts), so it gives back
// the column's bytes exactly.
using DC_CellCounts = std::vector<std::pair<DopeSheetLevelId, size_t>>;
DC_CellCounts DC_TakeCellCounts(const AS_CellIterator& iterator);
void DC_TrimToCellCounts(CDopeSheetObj* scene, const DC_CellCounts& counts);

// Deletes rows cells from the first selected frame of each selected column
// as the mode says (with the limit frame when withLimit). Clones of one peg
// share their functions: they are shortened once, not once per clone.
void DC_DeleteSelectedCells(const AS_CellIterator& iterator, int rows, const DD_DropMode& mode, bool withLimit,
                            int limit);

// The selected columns of the iterator, in selection order.
AS_COVisIdxCol DC_SelectedColumns(const AS_CellIterator& iterator);

// The iterator's columns with the frames first..last selected, the current
// position at (first, left column).
void DC_SelectRows(AS_CellIterator& iterator, int first, int last);

// Kind 2 (selection changed), level -1, on the cell-iterator channel.
void DC_BroadcastSelectionChanged();
