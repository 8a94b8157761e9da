#pragma once
// Refreshing drawings from the library templates they were dropped from.
// DC_UpdateFromTemplate finds, for a range of columns, the templates their
// drawings came from (by the template id each drawing keeps), asks each
// template which drawings would be new or modified, and performs the update
// as one undoable step. DD_TemplateUpdateDragAdapter is the payload of one
// template that does the work for one element.

#include "core/base/UT_Id.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"

#include <vector>

class AS_DrawingLevelObj;
class DD_DrawingUpdateInfoCol;
class UT_ComplexCommand;

class DD_TemplateUpdateDragAdapter : public DD_CellItrDragAdapter {
public:
    // Takes the three parts over.
    DD_TemplateUpdateDragAdapter(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors,
                                 DD_DragBmpList* bitmaps);

    // Adds to the collection the drawings of the element that the template's
    // compatible levels would create or change; false when reading the
    // template failed (what was collected stays).
    bool QueryUpdateDrawings(const DD_DropMode& mode, AS_DopeSheetLevelObj* level, DD_DrawingUpdateInfoCol& col);
    // Updates every drawing of the element from the template, or only those
    // the collection lists. The command that undoes it (removes what the
    // update made, puts back what it changed), or null when it made nothing.
    UT_Command* DropToLevel(CAnimationSetObj* project, CDopeSheetObj& scene, const AS_CellIterator& iterator,
                            const DD_DropMode& mode, AS_DopeSheetLevelObj* level);
    UT_Command* DropToLevel(CAnimationSetObj* project, CDopeSheetObj& scene, const AS_CellIterator& iterator,
                            const DD_DropMode& mode, AS_DopeSheetLevelObj* level, DD_DrawingUpdateInfoCol& col);

private:
    UT_Command* dropToLevel(CAnimationSetObj* project, CDopeSheetObj& scene, const AS_CellIterator& iterator,
                            const DD_DropMode& mode, AS_DopeSheetLevelObj* level, DD_DrawingUpdateInfoCol* col);
};

class DC_UpdateFromTemplate {
public:
    DC_UpdateFromTemplate(CAnimationSetObj* project, const AS_CellIterator& iterator, const AS_COVisIdxCol& columns);

    // The template ids of the element's drawings (those that came from a
    // template), sorted, each once.
    static void GetTemplateIds(AS_DrawingLevelObj* level, std::vector<UT_Id>& ids);
    // Fills the collection the validation dialog shows.
    void CheckChangedDrawings(DD_DrawingUpdateInfoCol& col);
    // Performs the update the collection authorises (colours too when asked);
    // the command that undoes it (the caller owns it), or null when nothing
    // changed.
    UT_ComplexCommand* Update(DD_DrawingUpdateInfoCol& col, bool updateColours);

private:
    template <class F>
    void forEachTemplate(F&& f);

    AS_CellIterator m_iterator;
    CAnimationSetObj* m_project;
    AS_COVisIdxCol m_columns;
};
