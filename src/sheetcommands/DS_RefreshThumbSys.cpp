#include "sheetcommands/DS_RefreshThumbSys.h"

#include "document/project/AS_CompositionOrder.h"

#include <algorithm>

bool DS_RefreshThumbSys::GetCurrent(ColRow* out) const
{
    if (m_queue.empty() || !out)
        return false;
    *out = m_queue.front().first;
    return true;
}

int DS_RefreshThumbSys::GetIdxFromRow(const ColRow& cell, AS_CompositionOrder* order)
{
    return order ? order->GetIdxFromLevelId(cell.m_level) : -1;
}

void DS_RefreshThumbSys::push(const ColRow& cell, bool toFront)
{
    std::deque<long long>& live = m_live[cell];
    if (toFront) {
        const long long sequence = m_frontSequence--;
        m_queue.emplace_front(cell, sequence);
        live.push_front(sequence);
    } else {
        const long long sequence = ++m_backSequence;
        m_queue.emplace_back(cell, sequence);
        live.push_back(sequence);
    }
    ++m_liveCount;
}

bool DS_RefreshThumbSys::isLive(const ColRow& cell, long long sequence) const
{
    auto it = m_live.find(cell);
    return it != m_live.end() && std::binary_search(it->second.begin(), it->second.end(), sequence);
}

void DS_RefreshThumbSys::prune()
{
    // The queue is sorted by sequence: a live front entry is its cell's first.
    while (!m_queue.empty()) {
        const auto& [cell, sequence] = m_queue.front();
        auto it = m_live.find(cell);
        if (it != m_live.end() && !it->second.empty() && it->second.front() == sequence)
            return;
        m_queue.pop_front();
    }
}

std::vector<ColRow> DS_RefreshThumbSys::GetQueue() const
{
    std::vector<ColRow> cells;
    for (const auto& [cell, sequence] : m_queue)
        if (isLive(cell, sequence))
            cells.push_back(cell);
    return cells;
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
            push(cell, false);
        return;
    }
    if (it->second && onlyKnown)
        return;
    push(cell, toFront);
    it->second = true;
}

void DS_RefreshThumbSys::MakeAllunSynchCurrent()
{
    for (auto& [cell, settled] : m_states) {
        if (settled)
            continue;
        push(cell, false);
        settled = true;
    }
}

void DS_RefreshThumbSys::SkipCurrent(const ColRow& cell)
{
    auto it = m_live.find(cell);
    if (it != m_live.end()) {
        it->second.pop_front();
        --m_liveCount;
        if (it->second.empty())
            m_live.erase(it);
        prune();
    }
    m_states[cell] = false;
}

void DS_RefreshThumbSys::RemoveCurrent(const DopeSheetLevelId& level, long frame)
{
    const ColRow cell(frame, level);
    m_states[cell] = true;
    auto it = m_live.find(cell);
    if (it == m_live.end())
        return;
    m_liveCount -= it->second.size();
    m_live.erase(it);
    prune();
}

void DS_RefreshThumbSys::ResetCurrent()
{
    for (const auto& [cell, sequences] : m_live)
        m_states[cell] = false;
    m_live.clear();
    m_queue.clear();
    m_liveCount = 0;
}

void DS_RefreshThumbSys::ClearAll()
{
    m_states.clear();
    m_live.clear();
    m_queue.clear();
    m_liveCount = 0;
}
