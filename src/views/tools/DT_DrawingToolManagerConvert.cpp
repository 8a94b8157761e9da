// The Drawing menu commands that convert art: breaking text apart,
// extracting centre lines, feathering edges, pencil lines to brush. Each
// command records its own undo step.
#include "app/editors/VZSAppCommandInterface.h"
#include "core/base/UT_Progress.h"
#include "drawtools/breaktext/DT_TextBreaker.h"
#include "drawtools/centreline/DT_CenterLineExtractor.h"
#include "drawtools/convert/DT_PencilToBrush.h"
#include "drawtools/feather/DT_EdgeSoftener.h"
#include "edittools/selection/DT_Selection.h"
#include "gui/commands/GUT_CmdUI.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <memory>

namespace {

// Not locked, something selected, and a selection tool that transforms.
bool SelectionCommandPossible(const DT_DrawingToolManager& manager)
{
    if (manager.IsLocked() || manager.GetSelection().GetPaintedZoneSelection().IsEmpty())
        return false;
    CDrawTool* tool = manager.GetToolForFeature(CDrawTool::kOwnsSelection);
    return tool && tool->IsSupportingFeature(CDrawTool::kTransformations);
}

} // namespace

void DT_DrawingToolManager::OnBreakTextApart()
{
    DT_ToolContext* context = GetCurrentToolContext();
    if (!context)
        return;
    RestoreSelection();
    DT_TextBreaker::BreakTextApart(*context);
}

void DT_DrawingToolManager::OnUpdateBreakTextApart(GUT_CmdUI* cmd)
{
    cmd->SetEnabled(SelectionCommandPossible(*this) && GetSelection().GetPaintedZoneSelection().HasText());
}

void DT_DrawingToolManager::OnCommandExtractCenterline()
{
    DT_ToolContext* context = GetCurrentToolContext();
    if (!context)
        return;
    RestoreSelection();
    DT_CenterLineExtractor::ExtractCenterLine(*context);
}

void DT_DrawingToolManager::OnUpdateCommandExtractCenterline(GUT_CmdUI* cmd)
{
    cmd->SetEnabled(SelectionCommandPossible(*this) && GetSelection().GetPaintedZoneSelection().HasContour());
}

void DT_DrawingToolManager::OnCommandSoftenEdges()
{
    DT_ToolContext* context = GetCurrentToolContext();
    if (!context || !VZSAppCommandInterface::_instance)
        return;
    RestoreSelection();
    int rings = 10, width = 5;
    bool accepted = false;
    std::unique_ptr<UT_Progress> progress(
        VZSAppCommandInterface::_instance->GetSoftenEdgesPars(rings, width, accepted));
    if (!accepted)
        return;
    DT_EdgeSoftener::SoftenEdges(*context, rings, width, progress.get());
    if (progress)
        progress->Hide();
}

void DT_DrawingToolManager::OnUpdateCommandSoftenEdges(GUT_CmdUI* cmd)
{
    OnUpdateCommandExtractCenterline(cmd);
}

void DT_DrawingToolManager::OnCommandPencilToBrush()
{
    DT_ToolContext* context = GetCurrentToolContext();
    if (!context)
        return;
    RestoreSelection();
    DT_PencilToBrush::ConvertPencilToBrush(*context, context->GetPenStyle());
}

void DT_DrawingToolManager::OnUpdateCommandPencilToBrush(GUT_CmdUI* cmd)
{
    DT_ToolContext* context = GetCurrentToolContext();
    cmd->SetEnabled(context && DT_PencilToBrush::WouldPerformWork(*context));
}
