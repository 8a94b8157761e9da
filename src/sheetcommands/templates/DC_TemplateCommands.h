#pragma once
// Art between the drawings and the template library. Import-and-merge puts
// a library template into the drawings of the current exposure-sheet
// selection at a place computed from the view, remembering it per template,
// frame and page element so that the same import lands at the same place
// again. New-template-from-selection copies the strokes, texts or page
// elements selected in the drawing view into a temporary drawing centred on
// the view and adds it to a catalog of the library as a new template.

#include "core/base/UT_Id.h"
#include "core/geometry/UT_Rect.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "sheetcommands/DC_Command.h"
#include "vector/geometry/GR_Geometry.h"

#include <map>
#include <tuple>

class AS_DopeSheetDrawingObj;
class AS_DrawingLevelObj;
class CGraphicOps;
class DT_Selection;
class TB_CatalogNode;
class TB_LeftTreeCtrlIntr;
class TB_RightListCtrlIntr;
class TB_TemplateNode;
class TB_VorlZaskTemplate;
class UT_Progress;

class DC_ImportAndMergeTemplateCommand : public DC_Command {
public:
    // Template id, frame, page element id (zero id outside a page).
    using OffsetKey = std::tuple<UT_Id, int, UT_Id>;
    using OffsetMap = std::map<OffsetKey, GR_Vector2d>;

    // view and artBox are held by reference; notify also decides whether the
    // drop builds its undo; oneVectorDrawing: the template holds one vector
    // drawing. The progress is not kept.
    DC_ImportAndMergeTemplateCommand(TB_TemplateNode* node, CAnimationSetObj* project, const AS_DopeSheetId& scene,
                                     const AS_CellIterator& iterator, bool notify, const UT_Rect& view,
                                     const GR_Box2d& artBox, CGraphicOps* ops, bool oneVectorDrawing,
                                     UT_Progress* progress);

    // The command the drop produced (merging the template's art into the
    // selected drawings), or null when nothing was dropped.
    UT_Command* Execute() override;
    void RestoreContext() override;
    // Computes the placement (GetOffset) and remembers it.
    void CalcOffset();
    const GR_Vector2d& GetOffset() const { return m_offset; }

    // Placements remembered for the whole run of the program.
    static OffsetMap& GetOffsetMap() { return m_offsetMap; }

private:
    GR_Vector2d m_offset{0.0, 0.0};
    TB_VorlZaskTemplate* m_template; // only a template file takes part
    AS_CellIterator m_iterator;
    const UT_Rect& m_view;
    const GR_Box2d& m_artBox;
    CGraphicOps* m_ops;
    bool m_oneVectorDrawing;

    static OffsetMap m_offsetMap;
};

class DC_NewTemplateFromSelectionCommand : public DC_Command {
public:
    DC_NewTemplateFromSelectionCommand(CAnimationSetObj* project, const AS_DopeSheetId& scene, bool notify,
                                       TB_CatalogNode* catalog, const DT_Selection& selection, CGraphicOps* ops,
                                       const AS_CellIterator& iterator, UT_String name, TB_RightListCtrlIntr* list,
                                       TB_LeftTreeCtrlIntr* tree);

    // The library's command that deletes the new node again, or null (and
    // changed nothing) when no template could be made.
    UT_Command* Execute() override;
    // The template's name: after Execute the catalog's unique file name.
    const UT_String& GetName() const { return m_name; }

private:
    // Fills the temporary drawing (centred on the render context's window);
    // false when no template can be made.
    bool fillTemporary(AS_DopeSheetDrawingObj& temporary, AS_DrawingLevelObj& element);

    AS_CellIterator m_iterator;
    const DT_Selection& m_selection;
    CGraphicOps* m_ops;
    TB_CatalogNode* m_catalog;
    UT_String m_name;
    TB_RightListCtrlIntr* m_list;
    TB_LeftTreeCtrlIntr* m_tree;
};
