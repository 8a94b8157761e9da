#pragma once
// The exposure-sheet commands the drawing tools run live in a library above
// this one; it installs a maker of them here. Without one installed, a drawing
// created by a tool cannot be removed again nor its creation undone, and no
// exposure is stretched before it.

#include "core/base/AS_DopeSheetId.h"

#include <memory>
#include <vector>

class AS_CellIterator;
class CAnimationSetObj;
class DD_DropMode;
class UT_Command;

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

    // The installed maker, or null.
    static DT_SheetCommandFactory* _instance;
};
