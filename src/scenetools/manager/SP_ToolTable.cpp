/*
 * Keeps tool makers in one process-wide map keyed by tool number, built on first use so that
 * static rows can register while the library loads.
 */
#include "scenetools/manager/SP_ToolTable.h"

SP_ToolTable& SP_ToolTable::Instance()
{
    static SP_ToolTable table;
    return table;
}

void SP_ToolTable::AddRow(int toolNumber, Maker maker)
{
    m_rows[toolNumber] = std::move(maker);
}

void SP_ToolTable::RemoveRow(int toolNumber)
{
    m_rows.erase(toolNumber);
}

const SP_ToolTable::Maker* SP_ToolTable::Find(int toolNumber) const
{
    const auto it = m_rows.find(toolNumber);
    return it == m_rows.end() || !it->second ? nullptr : &it->second;
}
