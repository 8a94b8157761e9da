/*
 * Carries out one change to a text node and hands back the command that reverses it, so undo and
 * redo are the same operation run in turn. Execute finds the drawing from its key, captures the
 * tool's selection, and builds the inverse around the change according to the kind. It then resets
 * the current tool, brings back the selection this command was carrying and updates the drawing's
 * modification flags. Nodes are held as serialised streams and addressed by position, not by
 * pointer, because each replacement puts a different node object in the graph.
 */
#include "drawtools/text/DT_SwapTextLayerCommand.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/fonts/FUI_FontProperties.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/undo/DT_VectorDrawingCommand.h"

#include <memory>

namespace {

CDopeSheetObj* CurrentScene()
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    return project ? project->GetCurrentDopeSheet() : nullptr;
}

// The drawing tool manager when it is the current tool manager.
DT_DrawingToolManager* CurrentDrawingManager()
{
    VZSAppCommandInterface* app = VZSAppCommandInterface::_instance;
    return app ? dynamic_cast<DT_DrawingToolManager*>(app->GetCurrentToolManager()) : nullptr;
}

}  // namespace

// The exposure-sheet selection is captured at construction, so a command has to be created while
// the selection it should bring back is still current.
DT_SwapTextLayerCommand::DT_SwapTextLayerCommand(const UT_Node& node, UT_NodePosition position,
                                                 const GR_VectorDrawingObj& drawing, Type kind,
                                                 DB_MemFile* toolSelection, UT_NodePosition fromPosition)
    : UT_StreamCommand(AS_DopeSheetId(-1), nullptr),
      m_position(std::move(position)),
      m_fromPosition(std::move(fromPosition)),
      m_kind(kind),
      m_selection(AS_GlobalCellIteratorObservable.GetAbsoluteSelection()),
      m_toolSelection(toolSelection)
{
    m_key = GetDrawingId(drawing);
    // A removal needs just the position, so it skips the cost of serialising the node.
    if (kind != kRemove)
        m_node = StoreNode(node, drawing);
}

DT_SwapTextLayerCommand::~DT_SwapTextLayerCommand() { delete m_toolSelection; }

size_t DT_SwapTextLayerCommand::GetSize() const
{
    // A flat 96 plus the streams held: a node of 400 and a selection of 50 report 546, and a
    // missing stream adds 0.
    return 96 + (m_node ? m_node->GetLength() : 0) + (m_toolSelection ? m_toolSelection->GetLength() : 0);
}

AS_DrawingKey DT_SwapTextLayerCommand::GetDrawingId(const GR_VectorDrawingObj& drawing) const
{
    return DT_VectorDrawingCommand::GetDrawingId(drawing);
}

// Goes from the scene to the level, the cell's drawing and its object, and throws at the first
// link that fails. The selection is touched only after the target is found.
GR_VectorDrawingObj* DT_SwapTextLayerCommand::GetDrawingWithInfo()
{
    CDopeSheetObj* scene = CurrentScene();
    AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(m_key.GetCommonLevelId()) : nullptr;
    auto* cells = dynamic_cast<AS_DrawingLevelObj*>(level);
    if (!cells)
        throw DT_DrawingCommandError("DT_VectorDrawingCommand::GetDrawingWithInfo invalid level");
    AS_DopeSheetDrawingObj* drawing = cells->GetDrawing(m_key.GetDrawingId());
    if (!drawing)
        throw DT_DrawingCommandError("DT_VectorDrawingCommand::GetDrawingWithInfo invalid drawing");
    CPersistentObjBase* object = drawing->GetDrawingObj();
    GR_VectorDrawingObj* target = dynamic_cast<GR_VectorDrawingObj*>(object);
    // On a page the drawing lives in one of the page's elements, picked by the key's UId; an
    // element that is gone leads to the throw below.
    if (auto* page = dynamic_cast<GR_PageObj*>(object)) {
        GR_PageElementObj* element = page->GetPageElementByID(m_key.GetUId());
        target = element ? element->GetContent() : nullptr;
    }
    // Only a cell without any object gets a new drawing. An object of another type is left as it
    // is and ends in the throw.
    if (!target && !object) {
        drawing->CreateDrawing();
        target = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj());
    }
    if (!target)
        throw DT_DrawingCommandError("DT_VectorDrawingCommand::GetDrawingWithInfo invalid retval");
    AS_CellIteratorObservable& cellIterator = AS_GlobalCellIteratorObservable;
    // The flag is set only on a real change, so Execute notifies the observers only then.
    if (cellIterator.GetAbsoluteSelection() != m_selection) {
        cellIterator.SetAbsoluteSelection(m_selection);
        m_selectionRestored = true;
    }
    return target;
}

UT_SharedPtr<DB_MemFile> DT_SwapTextLayerCommand::StoreNode(const UT_Node& node,
                                                            const GR_VectorDrawingObj& drawing) const
{
    return DT_VectorDrawingCommand::StoreNode(node, drawing);
}

UT_Node* DT_SwapTextLayerCommand::LoadNode(DB_MemFile* stream, GR_VectorDrawingObj& drawing) const
{
    return stream ? DT_VectorDrawingCommand::LoadNode(*stream, drawing) : nullptr;
}

DB_MemFile* DT_SwapTextLayerCommand::StoreCurrentToolSelection(DT_DrawingToolManager& manager)
{
    return DT_VectorDrawingCommand::StoreCurrentToolSelection(manager);
}

bool DT_SwapTextLayerCommand::RestoreCurrentToolSelection(DT_DrawingToolManager& manager, DB_MemFile& stream)
{
    return DT_VectorDrawingCommand::RestoreCurrentToolSelection(manager, stream);
}

UT_Command* DT_SwapTextLayerCommand::Execute()
{
    // Cleared first, as GetDrawingWithInfo sets it but never clears it.
    m_selectionRestored = false;
    GR_VectorDrawingObj* drawing = GetDrawingWithInfo();
    DT_DrawingToolManager* manager = CurrentDrawingManager();
    // The inverse brings back the tool's selection of this moment.
    std::unique_ptr<DB_MemFile> selection(manager ? StoreCurrentToolSelection(*manager) : nullptr);
    std::unique_ptr<DT_SwapTextLayerCommand> inverse;
    switch (m_kind) {
    case kRemove:
        if (UT_Node* node = drawing->GetTextNodeAt(m_position)) {
            // The inverse serialises the node, so it must be built before Erase takes the node
            // away.
            inverse = std::make_unique<DT_SwapTextLayerCommand>(*node, m_position, *drawing, kInsert,
                                                                selection.release());
            drawing->Erase(node);
        }
        break;
    case kInsert: {
        // Without a stored node the object comes back empty.
        std::unique_ptr<UT_Node> node(m_node ? LoadNode(m_node.get(), *drawing) : new GR_TextNode(new GR_TextLayer));
        // Until the insertion succeeds the node belongs to the unique_ptr, which frees it on
        // failure; after that the drawing has it and the pointer lets go.
        if (node && drawing->InsertTextNodeAt(m_position, *node)) {
            UT_Node* inserted = node.release();
            inverse = std::make_unique<DT_SwapTextLayerCommand>(*inserted, m_position, *drawing, kRemove,
                                                                selection.release());
        }
        break;
    }
    case kReplace:
    case kMove: {
        UT_Node* node = drawing->GetTextNodeAt(m_position);
        if (!node || !m_node)
            break;
        // A swap is its own opposite: the inverse has the same kind and position and holds the
        // node that is about to be replaced.
        inverse = std::make_unique<DT_SwapTextLayerCommand>(*node, m_position, *drawing, m_kind, selection.release());
        UT_Node* stored = LoadNode(m_node.get(), *drawing);
        // The stored node goes in beside the old one before that is erased, so the old node marks
        // the place and the position stays the same.
        node->AddBefore(*stored);
        drawing->Erase(node);
        OB_FontPropUpdateData refresh(OB_FontPropUpdateData::kRefresh, false);
        FUI_GlobalFontPropObservableInstance().UpdateAllObserver(nullptr, refresh);
        break;
    }
    case kReorder: {
        UT_Node* node = drawing->GetTextNodeAt(m_fromPosition);
        if (!node || !node->GetParent())
            break;
        // Detached before the insertion, so m_position counts in the graph without this node.
        node->DetachFromGraph();
        if (!drawing->InsertTextNodeAt(m_position, *node)) {
            // If the target position is refused, the node returns to where it came from and no
            // inverse is made.
            drawing->InsertTextNodeAt(m_fromPosition, *node);
            break;
        }
        // Source and target change places: a move from A to B gives an inverse that moves from B
        // to A.
        inverse = std::make_unique<DT_SwapTextLayerCommand>(*node, m_fromPosition, *drawing, kReorder,
                                                            selection.release(), m_position);
        break;
    }
    }
    // This part also runs when no node was found, in which case the captured selection is freed
    // and the caller gets null.
    if (manager) {
        manager->ResetCurrentTool();
        if (m_selectionRestored)
            AS_GlobalCellIteratorObservable.UpdateAllObserver(
                nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
        if (m_toolSelection) {
            // The present selection is emptied before the stored one is read back. A command
            // without a stored selection leaves it as the reset left it.
            manager->ClearSelection(false);
            RestoreCurrentToolSelection(*manager, *m_toolSelection);
        }
    }
    drawing->UpdateModificationFlags();
    return inverse.release();
}
