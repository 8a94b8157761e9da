/*
 * Keeps the shared cursor valid when elements are added or removed, and hands timing notices on
 * with the iterator's own scene. A cursor that still lies within its group's visible elements is
 * left alone.
 */
#include "document/drawings/AS_CellIteratorObservable.h"

AS_CellIteratorObservable AS_GlobalCellIteratorObservable;

AS_CommonCellIteratorOb::~AS_CommonCellIteratorOb() = default;

void AS_CommonCellIteratorOb::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_category == AS_DopeSheetUpdateData::LevelCategory)
        UpdateSel();
}

void AS_CommonCellIteratorOb::UpdateSel()
{
    const int n = m_order ? m_order->GetVisibleSize(m_group) : 0;
    if (m_pos.m_visIdx.GetIndex() < n && m_sel.GetMaxLevel() < n)
        return;
    // With 5 visible elements, selected indexes 3 and 7 give 3; 7 alone gives 4.
    int index = m_sel.GetMinLevel();
    if (index == -1 || index >= n)
        index = n - 1;
    const AS_COVisIdx::eVisGroup group = m_group;
    m_sel.Clear();
    SetSelection(group, 0, index, 0, index);
    SetCurrentPos(0, AS_COVisIdx(group, index));
}

AS_CellIteratorObservable::~AS_CellIteratorObservable() = default;

void AS_DopeSheetObservable::NotifyTiming(AS_DopeSheetObserverInterface* sender, Kind kind, AS_CellIterator it)
{
    NotifyTimingAt(sender, kind, it.GetDopeSheet(), &it);
}
