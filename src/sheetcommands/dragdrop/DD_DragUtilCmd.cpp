#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include "sheetcommands/cells/DC_AddRemoveExposure.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "sheetcommands/cells/DC_TimingCommands.h"
#include "sheetcommands/cells/DS_ExtendExposureDlgInterface.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DropPathGuard.h"

namespace {
DD_FileDropHandler* g_fileDropHandler = nullptr;
}

DD_FileDropHandler::~DD_FileDropHandler() = default;

DD_FileDropHandler* DD_FileDropHandler::GetInstance() { return g_fileDropHandler; }

DD_FileDropHandler* DD_FileDropHandler::Install(DD_FileDropHandler* handler)
{
    DD_FileDropHandler* previous = g_fileDropHandler;
    g_fileDropHandler = handler;
    return previous;
}
