#pragma once
// What this library gives the canvas windows of the views library (below
// it) through DT_SheetCommandFactory: the drop receiver attached to a
// window, the cells-and-levels adapter, the file adapters and the page test
// of a cells payload. A maker of DT_SheetCommandFactory answers its drop
// members with these.
//
// The adapters borrow the payload's parts: they hand them back to the
// payload when they die, whatever way the drop ended.

#include "views/tools/DT_SheetCommandFactory.h"

#include <memory>
#include <vector>

namespace DD_CanvasDropGlue {

// A DD_DropReceiver on the widget forwarding to the target; deleting the
// connection detaches it.
std::unique_ptr<DT_DropConnection> Connect(DT_DropTarget& target, QWidget* widget,
                                           const std::vector<const DD_DragObjectType*>& types);
std::unique_ptr<DT_DropAdapter> CellItrAdapter(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors,
                                               DD_DragBmpList* bitmaps);
std::unique_ptr<DT_DropAdapter> FileAdapter(DD_DragFile* file, DD_DragFileDescriptor* descriptor,
                                            DD_DragBmpList* bitmaps, UT_ImportOptionDlg* importOptions,
                                            UT_Progress* progress);
std::unique_ptr<DT_DropAdapter> ExternalFileAdapter(DD_DragObjectDataList* data,
                                                    DD_DragExternalFileDescriptor* descriptor,
                                                    UT_ImportOptionDlg* importOptions, UT_Progress* progress);
bool ContainsObjectWithTypeID(uint16_t typeId, const DD_DragLevelList* levels,
                              const DD_DragLevelDescriptorList* descriptors);

} // namespace DD_CanvasDropGlue
