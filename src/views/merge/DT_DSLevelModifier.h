#pragma once
// The merge of a dropped drawing into the drawing an element shows at a
// frame (drop write mode 4): the dropped layers go above the target's own,
// grouped and moved by the drop offset; text layers after the target's;
// a dropped page adds copies of its elements to a page. One object for the
// process, installed as the document's level modifier when the library
// loads. GUI thread only; the context members hold the merge in progress.

#include "core/base/AS_DopeSheetId.h"
#include "document/elements/AS_DSLevelModifierAbstract.h"
#include "document/payloads/DD_DropMode.h"
#include "vector/geometry/GR_Geometry.h"

class AS_DopeSheetDrawingObj;
class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class CGraphicOps;
class GR_PageObj;
class GR_VectorDrawingObj;
class UT_Command;

class DT_DSLevelModifier : public AS_DSLevelModifierAbstract {
public:
    DT_DSLevelModifier();
    ~DT_DSLevelModifier() override;

    // Any other element kind: nothing is merged.
    void MergeIn(AS_DopeSheetLevelObj* level, CPersistentObjBase* drawing, CM_PaletteList* palettes,
                 CAnimationSetObj* project, AS_SPCompositionOrder& order, const AS_DopeSheetId& sceneId,
                 const DD_DropMode& mode, const AS_DropOffset& offset, int frame, UT_ComplexCommand* command);
    void MergeIn(AS_VectorGraphicLevelObj* level, CPersistentObjBase* drawing, CM_PaletteList* palettes,
                 CAnimationSetObj* project, AS_SPCompositionOrder& order, const AS_DopeSheetId& sceneId,
                 const DD_DropMode& mode, const AS_DropOffset& offset, int frame,
                 UT_ComplexCommand* command) override;
    void MergeIn(AS_PageLevelObj* level, CPersistentObjBase* drawing, CM_PaletteList* palettes,
                 CAnimationSetObj* project, AS_SPCompositionOrder& order, const AS_DopeSheetId& sceneId,
                 const DD_DropMode& mode, const AS_DropOffset& offset, int frame,
                 UT_ComplexCommand* command) override;

    // Creates the cell at the merge's frame (with a drawing) when drawing is
    // null; the inverse (removing the cell again), or null when the cell
    // was there or could not be made.
    UT_Command* AddNewCell(AS_DopeSheetDrawingObj* drawing);
    // Inserts copies of the dropped layers and text layers into target; the
    // undo commands (the drawing's record only when record is set: a new
    // cell is undone as a whole). The caller owns the result.
    UT_ComplexCommand* PrepareDroppedDrawingForMerge(GR_VectorDrawingObj* dropped, bool record,
                                                     GR_VectorDrawingObj* target);
    // Copies of the dropped page's elements inserted into target; the
    // inverse of the insertion, or null without the drawing tool manager.
    UT_Command* PrepareDroppedPageForMerge(GR_PageObj* dropped, GR_PageObj* target);

    // The process's modifier.
    static DT_DSLevelModifier& Instance();

private:
    // Stores the context; the cell drawing at the frame (created when there
    // was none, its inverse added to command), or null.
    AS_DopeSheetDrawingObj* begin(AS_DrawingLevelObj* level, CM_PaletteList* palettes, CAnimationSetObj* project,
                                  AS_SPCompositionOrder& order, const AS_DopeSheetId& sceneId,
                                  const DD_DropMode& mode, const AS_DropOffset& offset, int frame,
                                  UT_ComplexCommand* command, bool& existed);

    CAnimationSetObj* m_project = nullptr;
    AS_DopeSheetId m_scene = -1;
    GR_Vector2d m_offset;
    CGraphicOps* m_ops = nullptr;
    AS_SPCompositionOrder* m_order = nullptr;
    int m_frame = 0;
    DD_DropMode m_mode;
    AS_DrawingLevelObj* m_level = nullptr;
};
