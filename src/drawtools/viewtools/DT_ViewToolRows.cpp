/*
 * Registers factories for the three view tools in the shared tool table, once at load through the
 * initializer of g_rowsAdded and again whenever DT_AddViewToolRows is called.
 */
#include "drawtools/viewtools/DT_ViewToolRows.h"

#include "drawtools/viewtools/DT_CanvasMoveTool.h"
#include "drawtools/viewtools/DT_CanvasRotateTool.h"
#include "drawtools/viewtools/DT_CanvasZoomTool.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolTable.h"

namespace {

// Adds one row for each element kind, 1 to 4; the factory returns a newly allocated tool as a raw
// pointer.
template <class Tool>
void AddRows(int id)
{
    for (int type = 1; type <= 4; ++type)
        DT_ToolTable::Instance().AddRow(type, id,
                                        [](DT_ToolContext& context) -> CDrawTool* { return new Tool(&context); });
}

} // namespace

void DT_AddViewToolRows()
{
    AddRows<DT_CanvasMoveTool>(DT_DrawingToolManager::kGrabber);
    AddRows<DT_CanvasZoomTool>(DT_DrawingToolManager::kZoom);
    AddRows<DT_CanvasRotateTool>(DT_DrawingToolManager::kCanvasRotate);
}

namespace {
const bool g_rowsAdded = [] {
    DT_AddViewToolRows();
    return true;
}();
} // namespace
