// The polyline tool joins the tool table of vector elements when the library
// loads.
#include "drawtools/polyline/DT_PolylineTool.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolTable.h"

void DT_AddPolylineToolRow()
{
    DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kPolyline,
                                    [](DT_ToolContext& context) -> CDrawTool* { return new DT_PolylineTool(&context); });
}

namespace {

const bool g_registered = [] {
    DT_AddPolylineToolRow();
    return true;
}();

} // namespace
