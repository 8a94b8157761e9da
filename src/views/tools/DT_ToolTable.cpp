/*
 * Keeps the tool makers in one process-wide map keyed by type and id, built on the first Instance
 * call so that libraries can add rows while they load.
 */
#include "views/tools/DT_ToolTable.h"

DT_ToolTable& DT_ToolTable::Instance()
{
    static DT_ToolTable table;
    return table;
}

void DT_ToolTable::AddRow(int toolType, int toolId, Maker maker)
{
    m_rows[{toolType, toolId}] = std::move(maker);
}

void DT_ToolTable::RemoveRow(int toolType, int toolId)
{
    m_rows.erase({toolType, toolId});
}

const DT_ToolTable::Maker* DT_ToolTable::Find(int toolType, int toolId) const
{
    const auto it = m_rows.find({toolType, toolId});
    // An empty maker counts as no row, so a non-null result can be called. The pointer refers into
    // the map and is valid until its row is removed.
    return it == m_rows.end() || !it->second ? nullptr : &it->second;
}
