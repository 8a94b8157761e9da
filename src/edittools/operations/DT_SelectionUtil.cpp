#include "edittools/operations/DT_SelectionUtil.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CDopeSheetObj.h"
#include "edittools/pages/DT_PageElementCommands.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/undo/DT_UndoListener.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_SelectionUtil", text)); }

// The scene of the current cell, as the page-element commands name it.
AS_DopeSheetId CurrentSceneId()
{
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    return it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
}

// After an operation: the selection backed up for the selection's own undo
// and the view redrawn.
void Settle(DT_VectorToolContext& context, DT_Selection& selection)
{
    selection.Backup(context);
    if (DT_DrawingToolManager* manager = context.GetManager())
        manager->InvalidateView();
}

} // namespace

// ---------------------------------------------------------------- helpers

GR_Matrix2x3 DT_SelectionUtil::BuildSelectionTransformationMatrix(DT_Selection& selection, const GR_Matrix2x3& m)
{
    const GR_Box2d box = selection.GetPaintedZoneSelection().GetBoundingBox();
    const GR_Point2d centre = box.IsEmpty() ? GR_Point2d() : box.GetCenter();
    const GR_Vector2d toCentre(centre.x, centre.y);
    // Row-vector order: the first factor applies first.
    return GR_Matrix2x3::CreateTranslate(-toCentre) * m * GR_Matrix2x3::CreateTranslate(toCentre);
}

void DT_SelectionUtil::Sg_GetAllPrimaryPositions(const DT_DrawingSelection& selection, std::set<UT_NodePosition>& out)
{
    for (const auto& entry : selection.GetLayers()) {
        const UT_NodePosition position(entry.first->GetLayerNode());
        if (position.Depth() < 2)
            continue;
        out.insert(UT_NodePosition{position.Indexes()[0], position.Indexes()[1]});
    }
}

// ---------------------------------------------------------------- stacking order

bool DT_SelectionUtil::ChangeZOrderOfPageElements(DT_VectorToolContext& context, DT_DrawingSelection& selection,
                                                  int action, const UT_String& label)
{
    DT_DrawingToolManager* manager = context.GetManager();
    if (!selection.HasPageElements() || !manager || action < kToFront || action > kToBack)
        return false;
    DT_PageElementCommand::ElementList elements;
    for (const auto& entry : selection.GetPageElements().byZOrder())
        elements.push_back(entry.second);
    DT_ChangePageElementZOrderCommand command(CurrentSceneId(), elements, *manager,
                                              DT_ChangePageElementZOrderCommand::ZOrderAction(action));
    if (UT_UndoRedoManager* undo = context.GetUndoManager())
        return undo->ExecuteCommand(&command, UT_LoadString(label, nullptr));
    return false;
}

// ---------------------------------------------------------------- ungroup

bool DT_SelectionUtil::Ungroup(DT_VectorToolContext& context, DT_Selection& selection)
{
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    if (!zones.DetermineIfHasGroups())
        return false;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return false;
    std::set<UT_NodePosition> positions;
    Sg_GetAllPrimaryPositions(zones, positions);

    // What stays selected: the layers that were not in a group keep their
    // selected content; every released child is selected whole.
    std::vector<std::pair<GR_Layer*, DT_DrawingSelection::LayerEntry>> kept;
    for (const auto& entry : zones.GetLayers())
        if (DT_DrawingSelection::PrimaryNode(*entry.first) == entry.first->GetLayerNode())
            kept.emplace_back(entry.first, entry.second);
    std::vector<UT_Node*> released;

    DT_DrawingUndoRedo& undo = SafeUndoRedo(context);
    undo.BeginUndo(Tr("UnGroup Selection"));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    bool moved = false;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        UT_Node* node = drawing->GetNodeAt(*it);
        if (!node || dynamic_cast<GR_LayerNode*>(node))
            continue;
        std::vector<UT_Node*> children;
        for (UT_Node* child = node->GetFirstChild(); child; child = child->GetNext())
            children.push_back(child);
        released.insert(released.end(), children.begin(), children.end());
        // Last child first, each to directly above the group: their order stays.
        const UT_NodePosition above{it->Indexes()[0], it->Indexes()[1] + 1};
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (access.MoveNode(above, UT_NodePosition(*child)))
                moved = true;
        access.EndOperations(true);
        access.EraseNodeAt(*it);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    }
    access.EndOperations(true);
    undo.EndUndo();

    zones.Clear();
    for (UT_Node* child : released)
        zones.AddToSelection(*child);
    for (const auto& [layer, entry] : kept) {
        if (!layer->GetLayerNode())
            continue;
        for (GR_VectorStroke* stroke : entry.second) {
            GR_StyledStrokeData data(stroke, layer);
            zones.AddToSelection(access, &data);
        }
        for (GR_Contour* contour : entry.first) {
            GR_SolidContourData data(contour, layer);
            zones.AddToSelection(access, &data);
        }
    }
    Settle(context, selection);
    return moved;
}
