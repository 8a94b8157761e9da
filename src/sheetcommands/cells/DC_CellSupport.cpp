#include "sheetcommands/cells/DC_CellSupport.h"

#include "document/drawings/AS_CellIteratorObservable.h"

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
