// The close gap, paint unpainted, stroke and cutting stroke tools join the
// tool table of vector elements when the library loads.
#include "drawtools/closegap/DT_CloseGapTool.h"
#include "drawtools/stroke/DT_StrokeTool.h"
#include "drawtools/unpainted/DT_PaintUnpaintedTool.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolTable.h"

void DT_AddStrokeAndAreaToolRows()
{
    DT_ToolTable& table = DT_ToolTable::Instance();
    table.AddRow(1, DT_DrawingToolManager::kCloseGap,
                 [](DT_ToolContext& context) -> CDrawTool* { return new DT_CloseGapTool(&context); });
    table.AddRow(1, DT_DrawingToolManager::kPaintUnpainted,
                 [](DT_ToolContext& context) -> CDrawTool* { return new DT_PaintUnpaintedTool(&context); });
    table.AddRow(1, DT_DrawingToolManager::kStroke, [](DT_ToolContext& context) -> CDrawTool* {
        return new DT_StrokeTool(&context, DT_StrokeTool::kStroke);
    });
    table.AddRow(1, DT_DrawingToolManager::kCutter, [](DT_ToolContext& context) -> CDrawTool* {
        return new DT_StrokeTool(&context, DT_StrokeTool::kCuttingStroke);
    });
}

namespace {

const bool g_registered = [] {
    DT_AddStrokeAndAreaToolRows();
    return true;
}();

} // namespace
