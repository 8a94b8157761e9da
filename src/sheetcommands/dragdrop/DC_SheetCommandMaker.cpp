// The exposure-sheet commands and drop glue the drawing tools and canvas
// windows ask for, installed when this library loads: a drawing a tool
// creates in an empty cell is removed again by undo, and canvas windows take
// drops of cells, library items and outside files.
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_TimingCommands.h"
#include "sheetcommands/dragdrop/DD_CanvasDropGlue.h"

namespace {

class SheetCommandMaker : public DT_SheetCommandFactory {
public:
    std::unique_ptr<UT_Command> MakeRemoveDrawingCommand(CAnimationSetObj* project, bool notify,
                                                         const AS_CellIterator& cell,
                                                         const AS_DopeSheetId& scene) override
    {
        return std::make_unique<DC_RemoveDrawingCommand>(project, notify, cell, scene);
    }
    std::unique_ptr<UT_Command> MakeRestoreTimingCommand(CAnimationSetObj* project, bool notify, bool flag,
                                                         int length, std::vector<int>& timings, int mode,
                                                         const AS_CellIterator& cells,
                                                         const AS_DopeSheetId& scene) override
    {
        return std::make_unique<DC_RestoreTimingCommand>(project, notify, flag, length, timings, mode, cells, scene);
    }
    std::unique_ptr<UT_Command> MakeCreateCellsCommand(CAnimationSetObj* project, bool notify, unsigned count,
                                                       bool createDrawings, const AS_CellIterator& at,
                                                       const DD_DropMode& mode, const AS_DopeSheetId& scene) override
    {
        return std::make_unique<DC_CreateCellsCommand>(project, notify, count, createDrawings, at, mode, scene);
    }
    std::unique_ptr<DT_DropConnection> ConnectDropTarget(DT_DropTarget& target, QWidget* widget,
                                                         const std::vector<const DD_DragObjectType*>& types) override
    {
        return DD_CanvasDropGlue::Connect(target, widget, types);
    }
    std::unique_ptr<DT_DropAdapter> MakeCellItrDragAdapter(DD_DragLevelList* levels,
                                                           DD_DragLevelDescriptorList* descriptors,
                                                           DD_DragBmpList* bitmaps) override
    {
        return DD_CanvasDropGlue::CellItrAdapter(levels, descriptors, bitmaps);
    }
    std::unique_ptr<DT_DropAdapter> MakeFileDragAdapter(DD_DragFile* file, DD_DragFileDescriptor* descriptor,
                                                        DD_DragBmpList* bitmaps, UT_ImportOptionDlg* importOptions,
                                                        UT_Progress* progress) override
    {
        return DD_CanvasDropGlue::FileAdapter(file, descriptor, bitmaps, importOptions, progress);
    }
    std::unique_ptr<DT_DropAdapter> MakeFileDragAdapter(DD_DragObjectDataList* data,
                                                        DD_DragExternalFileDescriptor* descriptor,
                                                        UT_ImportOptionDlg* importOptions,
                                                        UT_Progress* progress) override
    {
        return DD_CanvasDropGlue::ExternalFileAdapter(data, descriptor, importOptions, progress);
    }
    bool ContainsObjectWithTypeID(uint16_t typeId, const DD_DragLevelList* levels,
                                  const DD_DragLevelDescriptorList* descriptors) override
    {
        return DD_CanvasDropGlue::ContainsObjectWithTypeID(typeId, levels, descriptors);
    }
};

struct Installer {
    Installer()
    {
        if (!DT_SheetCommandFactory::_instance)
            DT_SheetCommandFactory::_instance = &maker;
    }
    ~Installer()
    {
        if (DT_SheetCommandFactory::_instance == &maker)
            DT_SheetCommandFactory::_instance = nullptr;
    }
    SheetCommandMaker maker;
};

const Installer g_installer;

} // namespace
