#pragma once
// The undoable record of changes made to vector drawings through the drawing
// access. Each recorded change keeps what is needed to reverse it: the node
// as it was before an erase or a modify; nothing for an insert or a move. A
// capture that follows layers keeps, for a layer modified in place, only
// what the change did to its strokes (DT_LayerDelta), and stores the node
// when the command is stored. Executing the command replays the record
// backwards (newest first) and returns the inverse, built from fresh
// snapshots or from the changes taken back, so undo and redo alternate
// without limit. Optionally it also carries the tool selection from before
// the changes and brings it back.

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_SharedPtr.h"
#include "core/commands/UT_Command.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CommandContext.h"
#include "vector/edit/GR_DrawingAccess.h"

#include <list>
#include <memory>
#include <stdexcept>
#include <string>

class CPersistentStore;
class DT_DrawingToolManager;
class DT_LayerDelta;
class DT_LayerJournal;
class GR_VectorDrawingObj;
class UT_Node;

// Raised when a recorded change names a drawing that no longer exists.
class DT_DrawingCommandError : public std::runtime_error {
public:
    explicit DT_DrawingCommandError(const std::string& what) : std::runtime_error(what) {}
};

class DT_VectorDrawingCommand : public UT_Command {
public:
    using Event = GR_DrawingAccess::GR_Listener::Event;

    // One recorded change.
    struct Info {
        AS_DrawingKey key;
        Event event;
        UT_SharedPtr<DB_MemFile> node;  // the node before the change, or none
        // In place of the node, for a layer changed in place: what the
        // change did to it (gathered until the capture ends).
        std::shared_ptr<DT_LayerDelta> delta;
        std::shared_ptr<DT_LayerJournal> journal;
        AS_LevelsSelection selection;   // the cell iterator's selection then
        CSelection position;            // and its current cell
        bool HasSnapshot() const { return node || delta || journal; }
    };
    using InfoList = std::list<Info>;

    // No snapshot, tool state false, the project's current scene.
    DT_VectorDrawingCommand();
    // Takes the snapshot (may be null).
    DT_VectorDrawingCommand(DB_MemFile* snapshot, const AS_DopeSheetId& scene, bool toolState);
    ~DT_VectorDrawingCommand() override;

    UT_Command* Execute() override;
    size_t GetSize() const override;
    void RestoreContext() override;

    // Records one change reported by the drawing access.
    void AddEvent(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event);
    // The capture is over: layers changed in place are no longer followed.
    // Replaying, storing or sizing the command ends it too.
    void EndCapture();
    // Whether a layer changed in place is followed (until EndCapture) rather
    // than stored whole; off by default, for recorders that cannot say when
    // their capture ends.
    void SetFollowLayers(bool on) { m_followLayers = on; }
    bool IsEmpty() const { return m_events.empty(); }
    const InfoList& GetEvents() const { return m_events; }
    bool GetToolState() const { return m_toolState; }
    const DB_MemFile* GetSelectionSnapshot() const { return m_snapshot; }
    AS_DopeSheetId GetScene() const { return m_context.GetSceneId(); }

    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store);

    // The application's drawing tool manager when tool state is on.
    DT_DrawingToolManager* GetToolManager() const;

    // The key of a drawing object in the current scene (empty when none).
    static AS_DrawingKey GetDrawingId(const GR_VectorDrawingObj& drawing);
    // The drawing a record names; throws DT_DrawingCommandError when it is gone.
    static GR_VectorDrawingObj* GetDrawingWithInfo(const Info& info, bool restoreView);

    // The current tool's selection in a new rewound stream, or null.
    static DB_MemFile* StoreCurrentToolSelection(DT_DrawingToolManager& manager);
    static bool RestoreCurrentToolSelection(DT_DrawingToolManager& manager, DB_MemFile& snapshot);

    static UT_SharedPtr<DB_MemFile> StoreNode(const UT_Node& node, const GR_VectorDrawingObj& drawing);
    static UT_Node* LoadNode(DB_MemFile& stream, GR_VectorDrawingObj& drawing);

private:
    InfoList::iterator GetPreviousEvent(const AS_DrawingKey& key, const UT_NodePosition& position);
    void EraseEvent(InfoList::iterator event);
    Info makeInfo(const AS_DrawingKey& key, const Event& event, UT_SharedPtr<DB_MemFile> node) const;

    bool m_toolState = false;
    bool m_followLayers = false;
    InfoList m_events;
    DB_MemFile* m_snapshot = nullptr;
    GUT_CommandContext m_context{-1};
};
