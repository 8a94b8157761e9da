#pragma once
// The exposure-sheet commands the drawing tools run live in a library above
// this one; it installs a maker of them here. Without one installed, a drawing
// created by a tool cannot be removed again nor its creation undone, and no
// exposure is stretched before it.
//
// The same library holds the drop glue and the drop adapters the canvas
// windows use: without a maker a canvas window takes no drops.

#include "core/base/AS_DopeSheetId.h"
#include "document/payloads/DD_DropMode.h"

#include <cstdint>
#include <memory>
#include <vector>

class AS_CellIterator;
class AS_COVisIdx;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DragBmpList;
class DD_DragExternalFileDescriptor;
class DD_DragFile;
class DD_DragFileDescriptor;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class DD_DragMessage;
class DD_DragObject;
class DD_DragObjectDataList;
class DD_DragObjectDescriptor;
class DD_DragObjectType;
class QWidget;
class UT_Command;
class UT_ImportOptionDlg;
class UT_Progress;

// A window that takes drops, as the drop glue calls it while a drag passes
// over its widget and when the payload is let go.
class DT_DropTarget {
public:
    virtual ~DT_DropTarget();
    virtual DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) = 0;
    virtual DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) = 0;
    virtual void DragLeave() = 0;
    // False: nothing was dropped.
    virtual bool DropObject(const DD_DropMode& mode, DD_DragObject& payload) = 0;
};

// The drop glue attached to a widget; deleting it detaches it.
class DT_DropConnection {
public:
    virtual ~DT_DropConnection();
};

// A payload's parts made droppable on a scene. The parts stay the payload's:
// the adapter hands them back before it dies.
class DT_DropAdapter {
public:
    virtual ~DT_DropAdapter();
    // Drops at the column and frame (as new elements when newElements is
    // set); the command that undoes it (the caller owns it), or null when
    // nothing was dropped.
    virtual UT_Command* DropToDopsheetObject(CAnimationSetObj* project, CDopeSheetObj& scene,
                                             AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                             bool newElements, const AS_COVisIdx& column, int frame) = 0;
};

class DT_SheetCommandFactory {
public:
    virtual ~DT_SheetCommandFactory();

    // Removes the drawing of the iterator's cell; its inverse puts it back.
    virtual std::unique_ptr<UT_Command> MakeRemoveDrawingCommand(CAnimationSetObj* project, bool notify,
                                                                 const AS_CellIterator& cell,
                                                                 const AS_DopeSheetId& scene) = 0;
    // Sets the timing of the selected range; self-inverse.
    virtual std::unique_ptr<UT_Command> MakeRestoreTimingCommand(CAnimationSetObj* project, bool notify, bool flag,
                                                                 int length, std::vector<int>& timings, int mode,
                                                                 const AS_CellIterator& cells,
                                                                 const AS_DopeSheetId& scene) = 0;
    // Inserts count cells (with new drawings) at the iterator's position.
    virtual std::unique_ptr<UT_Command> MakeCreateCellsCommand(CAnimationSetObj* project, bool notify,
                                                               unsigned count, bool createDrawings,
                                                               const AS_CellIterator& at, const DD_DropMode& mode,
                                                               const AS_DopeSheetId& scene) = 0;

    // ---- drops on canvas windows; without a maker none is taken ----
    // Attaches the drop glue to the widget: the target hears of every drag of
    // an accepted payload type (the types are not owned) until the returned
    // connection is deleted.
    virtual std::unique_ptr<DT_DropConnection> ConnectDropTarget(DT_DropTarget& target, QWidget* widget,
                                                                 const std::vector<const DD_DragObjectType*>& types);
    // Exposure-sheet cells and whole elements.
    virtual std::unique_ptr<DT_DropAdapter> MakeCellItrDragAdapter(DD_DragLevelList* levels,
                                                                   DD_DragLevelDescriptorList* descriptors,
                                                                   DD_DragBmpList* bitmaps);
    // One library item; the options dialog and the progress may be null.
    virtual std::unique_ptr<DT_DropAdapter> MakeFileDragAdapter(DD_DragFile* file, DD_DragFileDescriptor* descriptor,
                                                                DD_DragBmpList* bitmaps,
                                                                UT_ImportOptionDlg* importOptions,
                                                                UT_Progress* progress);
    // Files from other programs.
    virtual std::unique_ptr<DT_DropAdapter> MakeFileDragAdapter(DD_DragObjectDataList* data,
                                                                DD_DragExternalFileDescriptor* descriptor,
                                                                UT_ImportOptionDlg* importOptions,
                                                                UT_Progress* progress);
    // Whether a cells payload holds an object of the stored type id.
    virtual bool ContainsObjectWithTypeID(uint16_t typeId, const DD_DragLevelList* levels,
                                          const DD_DragLevelDescriptorList* descriptors);

    // The installed maker, or null.
    static DT_SheetCommandFactory* _instance;
};
