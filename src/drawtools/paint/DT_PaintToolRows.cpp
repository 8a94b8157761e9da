// The paint and unpaint tools join the tool table of vector elements when the
// library loads.
#include "drawtools/paint/DT_BasePaintTool.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolTable.h"

void DT_AddPaintToolRows()
{
    DT_ToolTable& table = DT_ToolTable::Instance();
    table.AddRow(1, DT_DrawingToolManager::kPaint,
                 [](DT_ToolContext& context) -> CDrawTool* { return new DT_PaintTool(&context); });
    table.AddRow(1, DT_DrawingToolManager::kUnpaint,
                 [](DT_ToolContext& context) -> CDrawTool* { return new DT_UnpaintTool(&context); });
}

namespace {

const bool g_registered = [] {
    DT_AddPaintToolRows();
    return true;
}();

} // namespace
