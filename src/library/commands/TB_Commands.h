#pragma once
// The undoable changes of a library's structure: add, delete, move and
// rename a node. Each finds its nodes by id in the open project's media
// manager (never by pointer, so it stays valid when the node was deleted and
// rebuilt with the same id), keeps the browser's two panes in step and
// returns its inverse for the project's one undo manager.
//
// A command whose node (or target) is no longer registered, or that would
// change nothing, returns none with ChangedNothing set: the history stays as
// it was. Callers record an inverse only when one is returned.

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_Id.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_StreamCommand.h"
#include "core/strings/UT_String.h"
#include "gui/commands/GUT_CommandContext.h"

#include <memory>

class DD_DragObject;
class TB_CatalogNode;
class TB_LeftTreeCtrlIntr;
class TB_Node;
class TB_RightListCtrlIntr;

class TB_Command : public UT_Command {
public:
    TB_Command(const UT_Id& parentId, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree, AS_DopeSheetId scene);
    void RestoreContext() override;
    const UT_Id& GetParentId() const { return m_parentId; }

protected:
    UT_Id m_parentId;
    TB_RightListCtrlIntr* m_list;
    TB_LeftTreeCtrlIntr* m_tree;
    GUT_CommandContext m_context;
};

class TB_StreamCommand : public UT_StreamCommand {
public:
    // Stores node (with its subtree, ids included) at once when given.
    TB_StreamCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree, const UT_Id& parentId,
                     AS_DopeSheetId scene);
    void RestoreContext() override;
    const UT_Id& GetParentId() const { return m_parentId; }

protected:
    UT_Id m_parentId;
    TB_RightListCtrlIntr* m_list;
    TB_LeftTreeCtrlIntr* m_tree;
    GUT_CommandContext m_context;
    bool m_stored = false;
};

class TB_NewNodeCommand : public TB_StreamCommand {
public:
    // A stored copy of node; name (when not empty) renames the copy.
    TB_NewNodeCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree, const UT_Id& parentId,
                      const UT_String& name, AS_DopeSheetId scene);
    // The node the catalog under parentId builds from the payload; the
    // building step's exceptions reach the caller.
    TB_NewNodeCommand(DD_DragObject& payload, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
                      const UT_Id& parentId, const UT_String& name, AS_DopeSheetId scene, TB_Node* source);
    UT_Command* Execute() override;
    const UT_String& GetName() const { return m_name; }

private:
    UT_String m_name;
};

class TB_DeleteNodeCommand : public TB_Command {
public:
    TB_DeleteNodeCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    const UT_Id& GetNodeId() const { return m_nodeId; }

private:
    UT_Id m_nodeId;
};

class TB_MoveNodeCommand : public TB_Command {
public:
    TB_MoveNodeCommand(TB_Node* node, const UT_Id& destinationId, TB_RightListCtrlIntr* list,
                       TB_LeftTreeCtrlIntr* tree, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    const UT_Id& GetNodeId() const { return m_nodeId; }
    const UT_Id& GetDestinationId() const { return m_destinationId; }

private:
    UT_Id m_nodeId;
    UT_Id m_destinationId;
};

class TB_RenameNodeCommand : public TB_Command {
public:
    TB_RenameNodeCommand(const UT_Id& nodeId, const UT_String& name, TB_RightListCtrlIntr* list,
                         TB_LeftTreeCtrlIntr* tree, AS_DopeSheetId scene);
    UT_Command* Execute() override;
    const UT_String& GetNewName() const { return m_name; }

private:
    UT_String m_name;
    UT_Id m_nodeId;
};
