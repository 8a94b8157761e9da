/*
 * Keeps the renewal queue in order while letting cells be removed without searching it. A push
 * numbers the queue entry and records that number in the cell; removal touches only the cell, and
 * prune() discards the dead entry once it reaches the front. Methods that remove entries call
 * prune() or clear the queue, so the front entry of a non-empty queue is live. m_liveCount must
 * change together with the cells' live counts.
 */
#include "sheetcommands/DS_RefreshThumbSys.h"

#include "document/project/AS_CompositionOrder.h"

#include <algorithm>

bool DS_RefreshThumbSys::GetCurrent(ColRow* out) const
{
    if (m_queue.empty() || !out)
        return false;
    *out = m_queue.front().first->first;
    return true;
}

int DS_RefreshThumbSys::GetIdxFromRow(const ColRow& cell, AS_CompositionOrder* order)
{
    return order ? order->GetIdxFromLevelId(cell.m_level) : -1;
}

DS_RefreshThumbSys::Node& DS_RefreshThumbSys::node(const ColRow& cell)
{
    // The cell done is nearly always the one at the front: no map search then.
    if (!m_queue.empty() && m_queue.front().first->first == cell)
        return *m_queue.front().first;
    // A cell not in the map is added unrecorded; SkipCurrent and RemoveCurrent then give it a
    // state.
    return *m_cells.try_emplace(cell).first;
}

void DS_RefreshThumbSys::push(Node& entry, bool toFront)
{
    Cell& cell = entry.second;
    // From fresh counters, front pushes get 0, -1, -2 and back pushes 1, 2, 3, so the two runs
    // never meet.
    const long long sequence = toFront ? m_frontSequence-- : ++m_backSequence;
    if (toFront)
        m_queue.emplace_front(&entry, sequence);
    else
        m_queue.emplace_back(&entry, sequence);
    if (cell.live == 0) {
        cell.first = sequence;
    } else if (toFront) {
        // Lower than every sequence given so far.
        cell.rest.insert(cell.rest.begin(), cell.first);
        cell.first = sequence;
    } else {
        cell.rest.push_back(sequence);
    }
    ++cell.live;
    ++m_liveCount;
}

void DS_RefreshThumbSys::dropFirst(Cell& cell)
{
    if (cell.live == 0)
        return;
    --cell.live;
    if (cell.rest.empty())
        return;
    cell.first = cell.rest.front();
    cell.rest.erase(cell.rest.begin());
}

bool DS_RefreshThumbSys::isLive(const Cell& cell, long long sequence)
{
    // first keeps its old value once live drops to 0, so the count must be tested too.
    return cell.live > 0 &&
           (cell.first == sequence || std::binary_search(cell.rest.begin(), cell.rest.end(), sequence));
}

void DS_RefreshThumbSys::prune()
{
    // The queue is sorted by sequence: a live front entry is its cell's first.
    while (!m_queue.empty()) {
        const auto& [entry, sequence] = m_queue.front();
        // If a cell queued as 1 was removed and queued again as 5, it is live, but its entry 1 no
        // longer matches first and is dropped.
        if (entry->second.live > 0 && entry->second.first == sequence)
            return;
        m_queue.pop_front();
    }
}

std::vector<ColRow> DS_RefreshThumbSys::GetQueue() const
{
    std::vector<ColRow> cells;
    for (const auto& [entry, sequence] : m_queue)
        if (isLive(entry->second, sequence))
            cells.push_back(entry->first);
    return cells;
}

std::map<ColRow, bool> DS_RefreshThumbSys::GetStates() const
{
    std::map<ColRow, bool> states;
    for (const auto& [cell, state] : m_cells)
        if (state.recorded)
            states.emplace_hint(states.end(), cell, state.settled);
    return states;
}

void DS_RefreshThumbSys::UpdateGlobal(const DopeSheetLevelId& level, long frame, bool settled)
{
    Cell& cell = m_cells[ColRow(frame, level)];
    cell.recorded = true;
    cell.settled = settled;
}

// toFront has no effect on a cell without a state. A settled cell queued without onlyKnown gets a
// further entry, so one cell can stand in the queue several times.
void DS_RefreshThumbSys::UpdateCurrent(const DopeSheetLevelId& level, long frame, bool onlyKnown, bool toFront)
{
    const ColRow key(frame, level);
    auto it = m_cells.find(key);
    if (it == m_cells.end() || !it->second.recorded) {
        // Not heard of: queued at the back, still without a state.
        if (!onlyKnown)
            push(it == m_cells.end() ? *m_cells.try_emplace(key).first : *it, false);
        return;
    }
    if (it->second.settled && onlyKnown)
        return;
    push(*it, toFront);
    it->second.settled = true;
}

void DS_RefreshThumbSys::MakeAllunSynchCurrent()
{
    for (Node& entry : m_cells) {
        Cell& cell = entry.second;
        if (!cell.recorded || cell.settled)
            continue;
        push(entry, false);
        cell.settled = true;
    }
}

void DS_RefreshThumbSys::SkipCurrent(const ColRow& key)
{
    Cell& cell = node(key).second;
    if (cell.live > 0) {
        dropFirst(cell);
        --m_liveCount;
        prune();
    }
    cell.recorded = true;
    cell.settled = false;
}

void DS_RefreshThumbSys::RemoveCurrent(const DopeSheetLevelId& level, long frame)
{
    Cell& cell = node(ColRow(frame, level)).second;
    cell.recorded = true;
    cell.settled = true;
    if (cell.live == 0)
        return;
    m_liveCount -= cell.live;
    cell.live = 0;
    cell.rest.clear();
    prune();
}

void DS_RefreshThumbSys::ResetCurrent()
{
    for (const auto& [entry, sequence] : m_queue) {
        Cell& cell = entry->second;
        // A cell that was done has only dead entries here and stays settled. Zeroing live below
        // also makes a cell's further entries skip.
        if (cell.live == 0)
            continue;
        cell.recorded = true;
        cell.settled = false;
        cell.live = 0;
        cell.rest.clear();
    }
    m_queue.clear();
    m_liveCount = 0;
}

void DS_RefreshThumbSys::ClearAll()
{
    // Queue entries point into m_cells, so both are emptied together. The sequence counters may
    // run on, as no older entry remains to compare with.
    m_queue.clear();
    m_cells.clear();
    m_liveCount = 0;
}
