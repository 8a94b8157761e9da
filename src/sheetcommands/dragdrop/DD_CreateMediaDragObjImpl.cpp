#include "sheetcommands/dragdrop/DD_CreateMediaDragObjImpl.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"

DD_CreateMediaDragObjImpl::DD_CreateMediaDragObjImpl() { _instance = this; }

DD_CreateMediaDragObjImpl::~DD_CreateMediaDragObjImpl()
{
    if (_instance == this)
        _instance = nullptr;
}

DD_DragObject* DD_CreateMediaDragObjImpl::GetDragObject(AS_MediaObj* media)
{
    if (!media)
        return nullptr;
    AS_CellIterator cells;
    if (!media->GetCellIterator(cells) || !cells.GetDopeSheet() || !cells.GetCompositionOrder())
        return nullptr;
    const AS_SPCompositionOrder& order = *cells.GetCompositionOrder();
    // Every visible column of the scene in composition order; children
    // travel one level deeper than their parents.
    AS_COVisIdxCol columns;
    const int count = order.GetVisibleSize(AS_COVisIdx::AllGroup);
    for (int i = 0; i < count; ++i)
        columns.push_back(AS_COVisIdx(AS_COVisIdx::AllGroup, i));
    DD_DragMode allDrawings;
    allDrawings.SetAllDrawings(true);
    return new DD_CellItrDragAdapter(*cells.GetDopeSheet(), order, columns, 0, media->GetLength() - 1, allDrawings);
}

DD_CreateMediaDragObjImpl& DD_CreateMediaDragObjImpl::Installed()
{
    static DD_CreateMediaDragObjImpl s_installed;
    return s_installed;
}

namespace {
// Installed when the library loads, before any media scene is dragged.
const bool g_installed = (DD_CreateMediaDragObjImpl::Installed(), true);
} // namespace
