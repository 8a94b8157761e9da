/*
 * Gives the command maker and its drop interfaces their out-of-line destructors, and gives the
 * drop half of the maker default bodies that answer null or false. A derived maker therefore has
 * to implement only the three pure command makers; canvas windows then get no connection and no
 * adapter until it overrides the rest as well. A caller has to test each returned pointer before
 * using it.
 */
#include "views/tools/DT_SheetCommandFactory.h"

// Null is a constant initialiser, so it is in place before any dynamic initialisation runs and
// cannot overwrite a maker installed that early.
DT_SheetCommandFactory* DT_SheetCommandFactory::_instance = nullptr;

DT_SheetCommandFactory::~DT_SheetCommandFactory() = default;

DT_DropTarget::~DT_DropTarget() = default;

DT_DropConnection::~DT_DropConnection() = default;

DT_DropAdapter::~DT_DropAdapter() = default;

std::unique_ptr<DT_DropConnection> DT_SheetCommandFactory::ConnectDropTarget(DT_DropTarget&, QWidget*,
                                                                             const std::vector<const DD_DragObjectType*>&)
{
    return nullptr;
}

std::unique_ptr<DT_DropAdapter> DT_SheetCommandFactory::MakeCellItrDragAdapter(DD_DragLevelList*,
                                                                               DD_DragLevelDescriptorList*,
                                                                               DD_DragBmpList*)
{
    return nullptr;
}

std::unique_ptr<DT_DropAdapter> DT_SheetCommandFactory::MakeFileDragAdapter(DD_DragFile*, DD_DragFileDescriptor*,
                                                                            DD_DragBmpList*, UT_ImportOptionDlg*,
                                                                            UT_Progress*)
{
    return nullptr;
}

std::unique_ptr<DT_DropAdapter> DT_SheetCommandFactory::MakeFileDragAdapter(DD_DragObjectDataList*,
                                                                            DD_DragExternalFileDescriptor*,
                                                                            UT_ImportOptionDlg*, UT_Progress*)
{
    return nullptr;
}

bool DT_SheetCommandFactory::ContainsObjectWithTypeID(uint16_t, const DD_DragLevelList*,
                                                      const DD_DragLevelDescriptorList*)
{
    return false;
}
