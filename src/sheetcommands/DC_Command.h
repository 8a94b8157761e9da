#pragma once
// DC_Command: the base of the undoable commands behind the exposure sheet and
// the timeline. It holds the project, whether the command tells the
// document's observers what it changed (notify), and the scene it was made
// in, which is made current again before an undo or redo runs it.
//
// Conventions every subclass keeps:
//   - Execute builds its inverse from the model before changing anything and
//     returns it (the caller owns it);
//   - a command that finds nothing to act on calls SetChangedNothing(true)
//     and returns null, so the undo manager keeps its history;
//   - content to restore is kept as a stream in a memory file the command
//     owns (Snapshot below); GetSize is that stream's length plus the
//     command's own size;
//   - with notify false the model changes silently: no observer and not the
//     global cell iterator is touched.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "gui/commands/GUT_CommandContext.h"

#include <memory>

class AS_CellIterator;
class AS_DopeSheetNotifProxy;
class CAnimationSetObj;
class CDopeSheetObj;

class DC_Command : public UT_Command {
public:
    DC_Command(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene);

    // Makes the command's scene current (kind 5 when it changes).
    void RestoreContext() override;
    size_t GetSize() const override { return 500; }

    CAnimationSetObj* GetProject() const { return m_project; }
    bool IsNotify() const { return m_notify; }
    AS_DopeSheetId GetSceneId() const { return m_context.GetSceneId(); }
    // The command's scene in the project; null when the project lacks it.
    CDopeSheetObj* GetScene() const;
    // Rebinds an iterator kept by the command to the live scene and its
    // composition order; selection and position are kept.
    void InitCellIterator(AS_CellIterator& iterator) const;

protected:
    // The notification proxy when the command notifies, else null.
    AS_DopeSheetNotifProxy* Notifier() const;
    // Copies the iterator's selection into the global cell iterator (notify only).
    void CopyToGlobalIterator(const AS_CellIterator& iterator) const;

private:
    CAnimationSetObj* m_project;
    bool m_notify;
    GUT_CommandContext m_context;
};

// A memory file holding a command's snapshot, written once and read from its
// start as often as the command runs.
class DC_Snapshot {
public:
    DC_Snapshot() = default;
    DB_MemFile& File() { return m_file; }
    size_t Size() const { return static_cast<size_t>(m_file.Size()); }
    // A store for writing (single stream, current version).
    std::unique_ptr<CPersistentStore> Writer();
    // A store reading from the start.
    std::unique_ptr<CPersistentStore> Reader();

private:
    DB_MemFile m_file;
};
