#pragma once
// DD_CellItrDragAdapter: the payload of dragged or copied exposure-sheet
// cells and whole elements: a level list (one DD_DragLevel per column, its
// properties and cell sequences), a level descriptor list (one descriptor
// per column, with the runs of columns that carry frames) and a bitmap list.
// It builds that payload from a selection, decides whether it can be
// dropped at a target, and drops it into a scene as an undoable command,
// as new elements or into existing columns.
//
// Compare information: three-letter codes per column ("VEC", "BMP", "SND",
// "PEG", "CAM", "MML", "EFF", "PRM", "PAG", "UNK"), joined in column order.

#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"

#include <string>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetDrawingObj;
class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class DB_RegisterObjList;
class DD_DragBmpList;
class DD_DragLevel;
class DD_DragLevelDescriptor;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class UT_Command;
class UT_ComplexCommand;

class DD_CellItrDragAdapter : public DD_DragObject {
public:
    // What the library and the element copy capture cells with.
    static DD_DragMode s_dragMode;

    DD_CellItrDragAdapter();
    // Wraps the given parts (owned from now on; hand them back with the
    // Release calls of DD_DragObject before the adapter dies to keep them).
    DD_CellItrDragAdapter(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors,
                          DD_DragBmpList* bitmaps);
    // The iterator's selected top-level columns over its top to bottom frames.
    DD_CellItrDragAdapter(const AS_CellIterator& iterator, const DD_DragMode& dragMode);
    DD_CellItrDragAdapter(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
                          const AS_COVisIdxCol& columns, int firstFrame, int lastFrame, const DD_DragMode& dragMode);
    ~DD_CellItrDragAdapter() override;

    DD_DragLevelList* GetLevelList() const;
    DD_DragLevelDescriptorList* GetLevelDescriptorList() const;

    // ---- acceptance: the mode to drop with, or a mode without action ----
    static DD_DropMode CanDrop(const DD_DropMode& mode, const std::string& payload, const std::string& target,
                               const AS_COVisIdx& column);
    static DD_DropMode CanDrop(const DD_DropMode& mode, const std::string& payload, const std::string& target);
    static DD_DropMode CanDrop(const DD_DropMode& mode, const std::string& payload, const std::string& target,
                               const AS_COVisIdxCol& columns);

    // ---- drops: the command (the caller owns it) or null ----
    // Main form: as new elements at the column (after it with placeAfter),
    // or into the existing columns from it.
    UT_Command* DropToDopsheetObject(CDopeSheetObj& scene, AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                     bool newElements, const AS_COVisIdx& column, int frame, bool placeAfter,
                                     CAnimationSetObj* project, bool sequence, bool undo);
    // The main form with the sequence flag false and undo on.
    UT_Command* DropToDopsheetObject(CAnimationSetObj* project, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                     const DD_DropMode& mode, bool newElements, const AS_COVisIdx& column, int frame,
                                     bool placeAfter);
    // Into the given existing columns. undo: build and return the inverse;
    // notify off: the drop (and its inverse) tell no observer and leave the
    // global cell iterator alone.
    UT_Command* DropToDopsheetObject(CAnimationSetObj* project, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                     const DD_DropMode& mode, const AS_COVisIdxCol& columns, int frame,
                                     bool sequence, bool undo, bool notify = true);
    // Into the iterator's selected columns at its top frame.
    UT_Command* DropToDopsheetObject(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                     const DD_DropMode& mode, bool sequence, bool undo, bool notify = true);

    // ---- compare information ----
    static std::string CreateCompareInfo(const AS_SPCompositionOrder& order, const AS_COVisIdxCol& columns);
    // Every visible column of group 1, in order (the whole scene).
    static std::string CreateSceneCompareInfo(const AS_SPCompositionOrder& order);
    static std::string CreateCellItrCompareInfo(const AS_CellIterator& iterator);
    static std::string GetInfoForLevel(const AS_DopeSheetLevelObj* level);
    // A new descriptor of the element's kind (null for a kind without one).
    static DD_DragLevelDescriptor* GetLevelDescriptor(const AS_DopeSheetLevelObj* level, int depth,
                                                      bool sceneVisible, bool note);

protected:
    // The element's properties into the drag level and, for a positive
    // frame count, the cells first..first+count-1 as its sequence.
    static void AdaptLevel(AS_DopeSheetLevelObj& level, DD_DragLevel& dragLevel, DD_DragLevelDescriptor& descriptor,
                           int firstFrame, int count, const DD_DragMode& dragMode, const AS_DopeSheetId& sceneId,
                           DD_DragBmpList* bitmaps, DB_RegisterObjList& shared);
    void BuildDragObject(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
                         const AS_COVisIdxCol& columns, int firstFrame, int lastFrame, const DD_DragMode& dragMode);
    // Brings the bitmaps the bitmap list names into the project (only from
    // a template file inside the project, an open library or the cache).
    void ExtractBitmaps(CAnimationSetObj* project);
};

class DD_CellItrDragUtilCmd {
public:
    // Extends the targets' exposures around a drop at frame (auto-extend and
    // drawing timing on, write mode not 3, frame above 0); null when none.
    static UT_ComplexCommand* ExtendExposure(const DD_DropMode& mode,
                                             const std::vector<DD_CellItrDragUtil::LevelInfo>& infos, int frame,
                                             CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                             CAnimationSetObj* project, bool notify = true);
};

// The payload of one drawing of an element, or of all its drawings.
class DD_DrawingDragAdapter : public DD_CellItrDragAdapter {
public:
    DD_DrawingDragAdapter(CDopeSheetObj* scene, AS_DrawingLevelObj* level, AS_DopeSheetDrawingObj* drawing);
    DD_DrawingDragAdapter(CDopeSheetObj* scene, AS_DrawingLevelObj* level);
};
