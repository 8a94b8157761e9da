#pragma once
// Capture of drawing edits into one undo step. The drawing tool manager owns
// one DT_DrawingUndoRedo; BeginUndo registers a DT_UndoListener on the
// drawing access, EndUndo removes it, and the listener files what it
// recorded on the undo manager (nothing when nothing changed).

#include "core/strings/UT_String.h"
#include "views/tools/DT_DrawingToolManager.h"

class DB_MemFile;
class DT_VectorDrawingCommand;
class GR_DrawingAccess;
class UT_UndoRedoManager;

class DT_UndoListener : public GR_DrawingAccess::GR_Listener {
public:
    // Takes the snapshot (may be null).
    DT_UndoListener(const UT_String& label, DT_DrawingToolManager* manager, UT_UndoRedoManager* undo,
                    DB_MemFile* snapshot);
    // Files the command with AddUndo when it recorded anything.
    ~DT_UndoListener() override;
    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
    const DT_VectorDrawingCommand* GetCommand() const { return m_command; }

private:
    UT_String m_label;
    DT_VectorDrawingCommand* m_command = nullptr;
    DB_MemFile* m_snapshot;
    DT_DrawingToolManager* m_manager;
    UT_UndoRedoManager* m_undo;
};

class DT_DrawingUndoRedo : public DT_DrawingUndoCapture {
public:
    explicit DT_DrawingUndoRedo(DT_DrawingToolManager* manager) : m_manager(manager) {}
    ~DT_DrawingUndoRedo() override;

    void SetAccess(GR_DrawingAccess* access) { m_access = access; }
    GR_DrawingAccess* GetAccess() const { return m_access; }
    void BeginUndo(const UT_String& label);
    // With a snapshot taken earlier (ownership passes); no console line.
    void BeginUndo(const UT_String& label, DB_MemFile* snapshot);
    void EndUndo() override;
    bool IsCapturing() const { return m_listener != nullptr; }

    // DT_DrawingUndoCapture.
    void BeginUndo(const UT_String& label, GR_DrawingAccess& access) override;

private:
    void start(const UT_String& label, DB_MemFile* snapshot);

    DT_DrawingToolManager* m_manager;
    DT_UndoListener* m_listener = nullptr;
    GR_DrawingAccess* m_access = nullptr;
};

// The manager's capture bound to the context's drawing access.
DT_DrawingUndoRedo& SafeUndoRedo(DT_ToolContext& context);
