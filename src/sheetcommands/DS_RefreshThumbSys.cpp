#include "sheetcommands/DS_RefreshThumbSys.h"

#include "document/project/AS_CompositionOrder.h"

#include <algorithm>

bool DS_RefreshThumbSys::GetCurrent(ColRow* out) const
{
    if (m_queue.empty() || !out)
        return false;
    *out = m_queue.front();
    return true;
}

int DS_RefreshThumbSys::GetIdxFromRow(const ColRow& cell, AS_CompositionOrder* order)
{
    return order ? order->GetIdxFromLevelId(cell.m_level) : -1;
}

void DS_RefreshThumbSys::UpdateGlobal(const DopeSheetLevelId& level, long frame, bool settled)
{
    m_states[ColRow(frame, level)] = settled;
}

void DS_RefreshThumbSys::UpdateCurrent(const DopeSheetLevelId& level, long frame, bool onlyKnown, bool toFront)
{
    const ColRow cell(frame, level);
    auto it = m_states.find(cell);
    if (it == m_states.end()) {
        if (!onlyKnown)
            m_queue.push_back(cell);
        return;
    }
    if (it->second && onlyKnown)
        return;
    if (toFront)
        m_queue.push_front(cell);
    else
        m_queue.push_back(cell);
    it->second = true;
}

void DS_RefreshThumbSys::MakeAllunSynchCurrent()
{
    for (auto& [cell, settled] : m_states) {
        if (settled)
            continue;
        m_queue.push_back(cell);
        settled = true;
    }
}

void DS_RefreshThumbSys::SkipCurrent(const ColRow& cell)
{
    auto it = std::find(m_queue.begin(), m_queue.end(), cell);
    if (it != m_queue.end())
        m_queue.erase(it);
    m_states[cell] = false;
}

void DS_RefreshThumbSys::RemoveCurrent(const DopeSheetLevelId& level, long frame)
{
    const ColRow cell(frame, level);
    m_states[cell] = true;
    m_queue.remove(cell);
}

void DS_RefreshThumbSys::ResetCurrent()
{
    for (const ColRow& cell : m_queue)
        m_states[cell] = false;
    m_queue.clear();
}

void DS_RefreshThumbSys::ClearAll()
{
    m_states.clear();
    m_queue.clear();
}
