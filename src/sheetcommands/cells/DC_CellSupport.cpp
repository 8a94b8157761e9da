/*
 * Walks the selected columns of a cell iterator to delete cells, list the columns, or record and
 * restore their lengths. Counts are taken before cells are written, and the trim applies them once
 * an undo has run. The counts name columns by level id, so the trim looks each one up in the scene
 * again.
 */
#include "sheetcommands/cells/DC_CellSupport.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "motion/AS_PegLevelObj.h"

#include <unordered_set>

void DC_DeleteSelectedCells(const AS_CellIterator& iterator, int rows, const DD_DropMode& mode, bool withLimit,
                            int limit)
{
    // Holds the common peg parts already shortened. For the second clone insert reports false and
    // the column is left out: with two clones selected and rows 3, the shared functions lose 3
    // frames, not 6.
    std::unordered_set<const void*> pegCommons;
    DC_ForEachSelectedColumn(iterator, [&](AS_CellIterator& it) {
        AS_CellLevelInterface* cells = it.GetCellLevel();
        if (!cells)
            return;
        if (auto* peg = dynamic_cast<AS_PegLevelObj*>(it.GetCurrentLevelPtr()))
            if (!pegCommons.insert(peg->GetCommon()).second)
                return;
        if (withLimit)
            cells->DeleteCells(it.GetCurrentFrame(), rows, mode, limit);
        else
            cells->DeleteCells(it.GetCurrentFrame(), rows, mode);
    });
}

AS_COVisIdxCol DC_SelectedColumns(const AS_CellIterator& iterator)
{
    AS_COVisIdxCol columns;
    const std::vector<int>& levels = iterator.GetAbsoluteSelection().GetLevels();
    columns.reserve(levels.size());
    for (int level : levels)
        columns.emplace_back(iterator.GetSelectionGroup(), level);
    return columns;
}

void DC_SelectRows(AS_CellIterator& iterator, int first, int last)
{
    // Read before SetSelection replaces the selection it comes from.
    const AS_COVisIdx left = iterator.GetLeftIdx();
    iterator.SetSelection(DC_SelectedColumns(iterator), first, last);
    iterator.SetCurrentPos(first, left);
}

void DC_BroadcastSelectionChanged()
{
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
}

DC_CellCounts DC_TakeCellCounts(const AS_CellIterator& iterator)
{
    DC_CellCounts counts;
    DC_ForEachSelectedColumn(iterator, [&](AS_CellIterator& it) {
        if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(it.GetCurrentLevelPtr()))
            counts.emplace_back(drawing->GetLevelId(), drawing->GetCellCount());
    });
    return counts;
}

void DC_TrimToCellCounts(CDopeSheetObj* scene, const DC_CellCounts& counts)
{
    if (!scene)
        return;
    // An id that no longer leads to a drawing column is passed over, so the other columns are
    // still trimmed.
    for (const auto& [id, count] : counts)
        if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(id)))
            drawing->TrimEmptyCells(count);
}
