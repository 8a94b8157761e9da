#include "document/elements/AS_CellLevelInterface.h"

#include "document/payloads/DD_DropMode.h"

AS_CellLevelInterface::~AS_CellLevelInterface() = default;

void AS_CellLevelInterface::DeleteCells(int frame, int count, const DD_DropMode& mode, int)
{
    if (mode.GetReadMode() == 2)
        return;
    DeleteCells(frame, count, mode);
}

int AS_CellLevelInterface::ComputeDeleteCellsRange(int, int count, const DD_DropMode&, int) { return count; }
