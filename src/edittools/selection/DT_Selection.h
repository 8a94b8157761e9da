#pragma once
// The drawing tool manager's selection: the painted-zone selection of the
// current drawing and one memory backup of it, so a selection cleared for a
// tool change or an edit can be brought back by position. Selection changes
// are not undoable.

#include "edittools/selection/DT_DrawingSelection.h"

#include <memory>

class CPersistentStore;
class DB_MemFile;
class DT_ToolContext;

class DT_Selection {
public:
    DT_Selection();
    DT_Selection(const DT_Selection&) = delete;
    DT_Selection& operator=(const DT_Selection&) = delete;
    virtual ~DT_Selection();
    virtual bool Store(DT_ToolContext& context, CPersistentStore& store) const;
    // Without translation.
    virtual bool Restore(DT_ToolContext& context, CPersistentStore& store);

    DT_DrawingSelection& GetPaintedZoneSelection() { return m_paintedZone; }
    const DT_DrawingSelection& GetPaintedZoneSelection() const { return m_paintedZone; }
    bool Empty() const { return m_paintedZone.IsEmpty(); }
    bool IsEmpty() const { return Empty(); }
    // The backup stays.
    void Clear() { m_paintedZone.Clear(); }

    // Replaces the backup with the selection as it is now; an empty selection
    // leaves no backup.
    void Backup(DT_ToolContext& context);
    // Reads the backup back (it stays, rewound); nothing without one.
    void Restore(DT_ToolContext& context);
    void FlushBackup();
    bool HasBackup() const { return m_backup != nullptr; }

private:
    DT_DrawingSelection m_paintedZone;
    std::unique_ptr<DB_MemFile> m_backup;
};
