#pragma once
// What the cell commands share: walking the selected columns of an
// iterator, the columns of a selection and the cell-iterator broadcast.

#include "document/drawings/AS_CellIterator.h"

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

class DD_DropMode;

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
