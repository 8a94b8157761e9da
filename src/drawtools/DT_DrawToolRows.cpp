/*
 * Fills the shared tool table with factories that build a tool for a given context, during static
 * initialization and again on later calls.
 */
#include "drawtools/DT_DrawToolRows.h"

#include "drawtools/pencil/DT_PenTool.h"
#include "drawtools/pick/DT_PickTool.h"
#include "drawtools/shapes/CLineTool.h"
#include "drawtools/shapes/DT_RectTool.h"
#include "views/tools/DT_ToolTable.h"

namespace {

template <class Tool>
void AddRow(int id)
{
    DT_ToolTable::Instance().AddRow(1, id, [](DT_ToolContext& context) -> CDrawTool* { return new Tool(&context); });
}

} // namespace

void DT_AddPenShapeAndPickToolRows()
{
    AddRow<DT_PenTool>(11);
    AddRow<CLineTool>(8);
    AddRow<DT_RectTool>(16);
    AddRow<CEllipseTool>(5);
    AddRow<DT_PickTool>(13);
}

namespace {
// The flag is never read; initializing it is what runs the registration.
const bool g_rowsAdded = [] {
    DT_AddPenShapeAndPickToolRows();
    return true;
}();
} // namespace
