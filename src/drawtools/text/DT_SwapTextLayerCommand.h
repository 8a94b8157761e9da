#pragma once
// The undoable change of one text object of a vector drawing: its creation,
// removal, edit, move or reorder. The command keeps the text node as it was
// (serialised) and swaps it with the node in the drawing when it runs,
// returning the opposite command. It finds its drawing again by key, so it
// survives a reload of the drawing object, and it brings back the
// exposure-sheet selection and the current tool's selection of the moment.

#include "core/base/UT_Node.h"
#include "core/base/UT_SharedPtr.h"
#include "core/commands/UT_StreamCommand.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingKey.h"

class DT_DrawingToolManager;
class GR_VectorDrawingObj;

class DT_SwapTextLayerCommand : public UT_StreamCommand {
public:
    enum Type : unsigned {
        kRemove = 0,   // remove the node at the position
        kInsert = 1,   // insert the stored node (an empty one without) there
        kReplace = 2,  // replace the node there by the stored one (content edits)
        kMove = 3,     // the same, for moves of the object
        kReorder = 4,  // move the node from the second position to the position
    };

    // Takes the tool selection stream (may be null); every kind but kRemove
    // serialises the node as it is now.
    DT_SwapTextLayerCommand(const UT_Node& node, UT_NodePosition position, const GR_VectorDrawingObj& drawing,
                            Type kind, DB_MemFile* toolSelection, UT_NodePosition fromPosition = UT_NodePosition());
    ~DT_SwapTextLayerCommand() override;

    // Performs the kind; returns the opposite command, or null when the node
    // to act on is missing. Throws DT_DrawingCommandError (nothing changed)
    // when the key names no drawing.
    UT_Command* Execute() override;
    size_t GetSize() const override;

    // The key of a drawing of the current scene (all ids -1 when none).
    AS_DrawingKey GetDrawingId(const GR_VectorDrawingObj& drawing) const;
    // The drawing the key names (created in its cell when it has none), the
    // stored exposure-sheet selection made current.
    GR_VectorDrawingObj* GetDrawingWithInfo();

    UT_SharedPtr<DB_MemFile> StoreNode(const UT_Node& node, const GR_VectorDrawingObj& drawing) const;
    UT_Node* LoadNode(DB_MemFile* stream, GR_VectorDrawingObj& drawing) const;
    static DB_MemFile* StoreCurrentToolSelection(DT_DrawingToolManager& manager);
    static bool RestoreCurrentToolSelection(DT_DrawingToolManager& manager, DB_MemFile& stream);

    Type GetType() const { return m_kind; }
    const UT_NodePosition& GetPosition() const { return m_position; }
    const UT_NodePosition& GetFromPosition() const { return m_fromPosition; }
    const AS_DrawingKey& GetKey() const { return m_key; }
    const DB_MemFile* GetStoredNode() const { return m_node.get(); }
    const DB_MemFile* GetToolSelection() const { return m_toolSelection; }
    bool SelectionWasRestored() const { return m_selectionRestored; }

private:
    UT_NodePosition m_position;
    UT_NodePosition m_fromPosition;
    AS_DrawingKey m_key;
    UT_SharedPtr<DB_MemFile> m_node;
    Type m_kind;
    AS_LevelsSelection m_selection;
    bool m_selectionRestored = false;
    DB_MemFile* m_toolSelection = nullptr;
};
