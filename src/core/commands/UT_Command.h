#pragma once
// Undoable commands. Every change of the document is a UT_Command: Execute
// performs the change and returns a new command that performs the inverse
// change (owned by the caller), or null when the change cannot be undone.
//
// A command that refuses to run (it changed nothing, for example a rename
// to the name already held) calls SetChangedNothing(true) and returns null:
// the undo manager then keeps its history. A null result without that flag
// means "changed the document and cannot be undone", which drops the history.
//
// UT_ComplexCommand groups commands into one undo step (see UT_UndoRedoManager
// undo marks); UT_StreamCommand (UT_StreamCommand.h) keeps object snapshots.

#include <cstddef>
#include <vector>

class UT_Dialog;
class UT_Progress;

class UT_Command {
public:
    UT_Command() = default;
    UT_Command(const UT_Command&) = delete;
    UT_Command& operator=(const UT_Command&) = delete;
    virtual ~UT_Command();

    // Performs the command; returns its inverse (caller owns it) or null.
    virtual UT_Command* Execute() = 0;
    // An estimate of the memory the command holds, in bytes.
    virtual size_t GetSize() const;
    // Called just before an undo or redo executes the command (editing
    // commands make their scene current here).
    virtual void RestoreContext();
    // Debug output.
    virtual void Dump() const;

    UT_Dialog* getDialog() const { return m_dialog; }
    void setDialog(UT_Dialog* dialog) { m_dialog = dialog; }
    UT_Progress* getProgressWnd() const { return m_progress; }
    void setProgressWnd(UT_Progress* progress) { m_progress = progress; }

    // Set by Execute when it refused and changed nothing; the manager clears
    // it before each execution.
    bool ChangedNothing() const { return m_changedNothing; }
    void SetChangedNothing(bool on) { m_changedNothing = on; }

private:
    UT_Dialog* m_dialog = nullptr;
    UT_Progress* m_progress = nullptr;
    bool m_changedNothing = false;
};

// Child commands executed as one: last added first, so its inverse (the
// children's inverses in reverse order) undoes them in the right order.
class UT_ComplexCommand : public UT_Command {
public:
    UT_ComplexCommand() = default;
    // Deletes every child and the update command.
    ~UT_ComplexCommand() override;

    // Takes ownership; null is ignored.
    void AddCommand(UT_Command* command);
    // Deletes the current update command, keeps the new one (may be null).
    // The update command runs after all children, in both directions.
    void SetUpdateCommand(UT_Command* update);
    // No children (the update command does not count).
    bool IsEmpty() const { return m_commands.empty(); }
    size_t GetCount() const { return m_commands.size(); }
    // The i-th child in the order they were added.
    UT_Command* GetCommand(size_t i) const { return m_commands[i]; }
    UT_Command* GetUpdateCommand() const { return m_update; }

    // Never null, though the inverse may be empty.
    UT_Command* Execute() override;
    size_t GetSize() const override;
    void RestoreContext() override {}

private:
    std::vector<UT_Command*> m_commands;
    UT_Command* m_update = nullptr;
};
