/*
 * Writes the selection to a store and reads it back through m_paintedZone, and keeps one backup in
 * a memory file, which Restore(context) reads and leaves in place until FlushBackup or the next
 * Backup drops it.
 */
#include "edittools/selection/DT_Selection.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"

DT_Selection::DT_Selection() = default;
DT_Selection::~DT_Selection() = default;

bool DT_Selection::Store(DT_ToolContext& context, CPersistentStore& store) const
{
    return m_paintedZone.Store(context, store);
}

bool DT_Selection::Restore(DT_ToolContext& context, CPersistentStore& store)
{
    return m_paintedZone.Restore(context, store, nullptr);
}

void DT_Selection::Backup(DT_ToolContext& context)
{
    m_backup.reset();
    // An empty selection leaves no backup, so a later Restore(context) changes nothing.
    if (m_paintedZone.IsEmpty())
        return;
    m_backup = std::make_unique<DB_MemFile>();
    {
        CPersistentStore store(m_backup.get(), true);
        Store(context, store);
    }
    m_backup->Reset();
}

void DT_Selection::Restore(DT_ToolContext& context)
{
    if (!m_backup)
        return;
    {
        CPersistentStore store(m_backup.get(), true);
        Restore(context, store);
    }
    m_backup->Reset();
}

void DT_Selection::FlushBackup() { m_backup.reset(); }
