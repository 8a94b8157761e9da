#pragma once
// UT_UndoRedoManager: the project's undo and redo lists.
//
// ExecuteCommand runs a command and records its inverse under a label. Undo
// marks group every command recorded between OpenUndoMark and CloseUndoMark
// into one UT_ComplexCommand step. The undo list is bounded: more than 1000
// entries drops the oldest 200; more than 20,000,000 bytes (by the commands'
// GetSize) drops the oldest entries whose sizes pass 4,000,000. Two markers
// remember the undo count at which the document and the global template
// libraries were last saved (IsModified).
//
// History rules:
//   - a command that changed nothing (UT_Command::ChangedNothing) leaves the
//     history as it was;
//   - a command that changed the document and returns no inverse drops both
//     lists and both markers (-1: the document reads as modified until the
//     next save);
//   - recording a new entry discards the redo list.

#include "core/commands/UT_Command.h"
#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class UT_UndoRedoManager {
public:
    using Entry = std::pair<SmPtr<UT_Command>, UT_String>;

    static constexpr size_t kMaxEntries = 1000;
    static constexpr size_t kMaxBytes = 20000000;

    UT_UndoRedoManager() = default;
    UT_UndoRedoManager(const UT_UndoRedoManager&) = delete;
    UT_UndoRedoManager& operator=(const UT_UndoRedoManager&) = delete;
    // Deletes the open mark, then the redo and undo lists with their commands.
    ~UT_UndoRedoManager();

    // Executes the command (the caller keeps it). An inverse is recorded
    // (AddUndo) and the result is true. No inverse: false; the history is
    // dropped unless the command says it changed nothing.
    bool ExecuteCommand(UT_Command* command, const UT_String& label);
    // Records an inverse (takes ownership): into the open mark when there is
    // one (the label is then unused), else AddUndoToList. Null is ignored.
    void AddUndo(UT_Command* command, const UT_String& label);
    void AddUndo(std::unique_ptr<UT_Command> command, const UT_String& label);
    // Appends an entry to the undo list, applying the limits, and empties the
    // redo list. Takes ownership; null is ignored.
    void AddUndoToList(UT_Command* command, const UT_String& label);

    // Opens a mark. Marks do not nest: a mark already open is discarded with
    // every command gathered in it.
    void OpenUndoMark();
    // Closes the open mark: when it gathered commands it becomes one entry
    // under label, with update (may be null) as its update command. A mark
    // that gathered nothing records nothing and update is deleted; so is an
    // update passed when no mark is open. Takes ownership of update.
    void CloseUndoMark(const UT_String& label, UT_Command* update = nullptr);
    // Discards the open mark and its commands.
    void CancelUndoMark();
    // Takes the open mark out with the commands it gathered (null when no
    // mark is open), leaving both lists as they are: running it takes the
    // gathered changes back without recording anything.
    std::unique_ptr<UT_Command> ReleaseUndoMark();
    bool IsUndoMarkOpen() const { return m_mark != nullptr; }
    // True while an undo or redo runs its command: what that command puts
    // back is not a new change to record or to repair.
    bool IsReplaying() const { return m_replaying > 0; }

    // True when a step was executed; false when the list was empty.
    bool Undo();
    bool Redo();

    UT_String GetUndoLabel() const;
    // The command the next Undo runs, or null.
    const UT_Command* GetUndoCommand() const { return m_undo.empty() ? nullptr : m_undo.back().first.get(); }
    UT_String GetRedoLabel() const;
    bool IsUndoListEmpty() const { return m_undo.empty(); }
    bool IsRedoListEmpty() const { return m_redo.empty(); }
    size_t GetUndoCount() const { return m_undo.size(); }
    size_t GetRedoCount() const { return m_redo.size(); }
    // The running byte estimate of the undo list.
    size_t GetTotalSize() const { return m_totalSize; }

    // Removes the n oldest undo entries, recomputes the total from what
    // remains and lowers both markers by n.
    void ClipUndo(size_t n);
    // Empties the undo list; both markers become -1.
    void ClearUndoList();
    // ClearUndoList and the redo list emptied.
    void ClearAll();

    // The current undo count becomes the saved state.
    void SetAnimationSetUnmodifiedMarker();
    void SetGlobalTemplatesUnmodifiedMarker();
    int32_t GetAnimationSetUnmodifiedMarker() const { return m_documentMarker; }
    int32_t GetGlobalTemplatesUnmodifiedMarker() const { return m_templatesMarker; }
    // True when the undo count differs from the templates marker; otherwise
    // false for templatesOnly, else whether it differs from the document marker.
    bool IsModified(bool templatesOnly) const;

    // Called after every change of the lists or the markers of any manager
    // (what the undo items and the changed mark of a title show); the shell
    // installs one to refresh them without waiting for the user's next event.
    static void SetChangeListener(std::function<void()> listener);

    // While one lives, changes are noted and told once when the last one
    // ends: a save changes the markers before its last files are written,
    // and a title saying "saved" then would be early.
    class ChangeHold {
    public:
        ChangeHold();
        ~ChangeHold();
        ChangeHold(const ChangeHold&) = delete;
        ChangeHold& operator=(const ChangeHold&) = delete;
    };

private:
    void changed() const;

    bool step(std::vector<Entry>& from, std::vector<Entry>& to);
    static void lowerMarker(int32_t& marker, size_t n);

    int32_t m_documentMarker = 0;
    int32_t m_templatesMarker = 0;
    size_t m_totalSize = 0;
    int m_replaying = 0;
    std::vector<Entry> m_undo;
    std::vector<Entry> m_redo;
    UT_ComplexCommand* m_mark = nullptr;
    size_t m_maxEntries = kMaxEntries;
    size_t m_maxBytes = kMaxBytes;
};
