#pragma once
// Tool 18: moves, scales, rotates or warps every drawing of the current
// element at once. The handles (or, with Option held, the perspective
// lattice) sit around the whole current drawing; on release the same change
// goes to every unlocked vector drawing exposed in the element, each once,
// as one undo step "Reposition all drawings". There is no copy variant.

#include "core/geometry/VS_Matrix.h"
#include "edittools/base/DT_BaseSelectionTool.h"

#include <functional>
#include <vector>

class AS_DopeSheetDrawingObj;
class DT_VectorToolContext;
class GR_Color;
class GR_VectorDrawingObj;

class DT_RepositionAllDrawingTool : public DT_BaseSelectionTool {
public:
    explicit DT_RepositionAllDrawingTool(DT_ToolContext& context);
    ~DT_RepositionAllDrawingTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    // In perspective mode the lattice receives the whole drag since the press.
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    // Lays the lattice around the whole drawing (none when it is empty).
    void ActivateTool() override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    // The base's cursor, the arrow (2) when that has none.
    int GetCursor(const UT_Point& point) override;

    // True without a current vector drawing, or when no layer of it holds a
    // stroke and it has no text node.
    bool IsSelectionEmpty() const override;
    GR_Box2d GetSelectionBoundingBox() const override;
    // The drawing's outline in orange.
    void DrawSelectionOutline(CGraphicOps& ops) override;
    // The lattice-mapped strokes as blue outlines and the lattice; a new
    // projection (zoom, scroll) lays the lattice again first.
    void DrawPerspectiveTransform(CGraphicOps& ops) override;
    // Every affected drawing multiplied by matrix: each layer's strokes
    // copied into a new layer above it (side colours placed by the matrix),
    // the old layers erased when replace is set; text layers through their
    // own "Move Text" entries. One undo step.
    void ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool replace) override;
    // Every affected drawing warped through the lattice, one undo step; text
    // stays as it is.
    void ModifyLatticeSelectionPermenantly(DT_DrawingSelection& selection) override;
    // Every layer of the current vector drawing, bottom to top (rebuilt on
    // every call).
    DT_DrawingSelection* GetSelection() const override;

    // The drawings a change goes to: every exposed drawing of the current
    // element that exists, is not locked and is a vector drawing, once each,
    // in the order of their first exposure.
    std::vector<AS_DopeSheetDrawingObj*> AffectedDrawings() const;
    // Whether a drawing has nothing to move: no stroke in any layer and no
    // text node.
    static bool IsDrawingEmpty(const GR_VectorDrawingObj& drawing);

    const UT_Point& GetPressPoint() const { return m_pressPoint; }

private:
    using PointMap = std::function<GR_Point2d(const GR_Point2d&)>;
    using ColourMap = std::function<UT_SharedPtr<GR_Color>(const UT_SharedPtr<GR_Color>&)>;

    DT_VectorToolContext* vectorContext() const;
    GR_VectorDrawingObj* currentDrawing() const;
    void layLattice();
    void invalidate() const;
    // Each layer of the drawing copied, mapped, into a new layer above it;
    // the old layers erased when erase is set. colours makes one new colour
    // per distinct one of a layer (null: the colours stay).
    void repositionDrawing(GR_DrawingAccess& access, GR_VectorDrawingObj& drawing, const PointMap& map,
                           const std::function<ColourMap()>& colours, bool erase) const;

    UT_Point m_pressPoint;
    mutable DT_DrawingSelection m_selection;
    VS_Matrix m_lastProjection = VS_Matrix::CreateIdentity();
};

// Puts the row of the reposition-all tool (18) into the tool table of vector
// elements. Done when the library loads; call it again after something
// emptied the table.
void DT_AddRepositionAllToolRow();
