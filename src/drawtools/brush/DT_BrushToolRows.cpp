// The brush, the eraser and the swept-stroke tool join the tool table when
// the library loads.
#include "drawtools/brush/DT_BrushSelectionTool.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolTable.h"

// Each row holds a lambda that allocates a new tool on every call and hands back a raw pointer.
void DT_RegisterBrushTools()
{
    DT_ToolTable& table = DT_ToolTable::Instance();
    table.AddRow(1, DT_DrawingToolManager::kBrush,
                 [](DT_ToolContext& context) -> CDrawTool* { return new CFreehandTool(&context); });
    table.AddRow(1, DT_DrawingToolManager::kEraser, [](DT_ToolContext& context) -> CDrawTool* {
        return new DT_BrushSelectionTool(DT_BrushSelectionTool::kEraser, context);
    });
    table.AddRow(1, DT_DrawingToolManager::kBrushSelection, [](DT_ToolContext& context) -> CDrawTool* {
        return new DT_BrushSelectionTool(DT_BrushSelectionTool::kSelection, context);
    });
}

namespace {

// The flag exists for its initialiser, which fills the table during static initialisation.
// DT_ToolTable::Instance() therefore has to work that early.
const bool g_registered = [] {
    DT_RegisterBrushTools();
    return true;
}();

} // namespace
