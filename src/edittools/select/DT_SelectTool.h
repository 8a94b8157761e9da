#pragma once
// The arrow (tool 19): selects contours, strokes, text layers and page
// elements by a click, a rectangle or a lasso (the lasso key held at the
// press), and moves, copies, scales and rotates the selection through the
// object manipulator's handles, or distorts it through the lattice while
// Option is held. It works on the manager's painted-zone selection; every
// change of the drawing is one undo step.

#include "edittools/base/DT_BaseSelectionTool.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/pages/GR_PageElementStyle.h"

#include <memory>
#include <vector>

class DT_BezierPathRecorder;
class DT_VectorToolContext;
class GR_Layer;

class DT_SelectTool : public DT_BaseSelectionTool {
public:
    DT_SelectTool(DT_DrawingSelection& selection, DT_ToolContext& context);
    ~DT_SelectTool() override;

    // ---- pointer and keys ----
    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    // With text selected: a double click on a text layer opens the text tool
    // with the caret there.
    void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void ResetTool() override;
    void ActivateTool() override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;

    // ---- the selection ----
    bool SelectionExist() const override { return !m_selection.IsEmpty(); }
    void SetEmptySelection() override;
    bool SelectAll() override;
    void DeleteSelection(const UT_String& undoLabel) override;
    void SmoothSelection() override;
    bool IsSupportingFeature(Feature feature) const override;
    // The pen editors' change applied to the selected strokes of line types
    // 2 and 4: kind 0 the thickness, 2 the colour, 3 both. value1 is the
    // status of a continuous edit (0 a single change; 1 begins, 2 goes on,
    // 3 ends), so that an edit is one undo step.
    void SetPenStyle(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const override;
    // The style chosen in the element-style editor given to the selected page
    // elements whose style is of the same type, as one "Set Style" step. An
    // update the tool itself announced (flag1) is ignored.
    void SetElementStyle(const UT_Id& styleId, const OB_ElementStyleUpdateData& data) const override;
    // The font panel's change applied to every selected text layer whole, as
    // one "Text Property Modified" step; kind 15 (a refresh) changes nothing.
    void SetFontProperties(const OB_FontPropUpdateData& data) override;
    bool LockedDrawingAware() const override { return true; }
    // Copy: the selection as the clipboard stream (nothing unless the
    // current drawing is a vector drawing or a page); the copy starts a new
    // paste cascade from the current drawing.
    void SerializeToStore(CPersistentStore& store) override;
    // Paste: the stream's strokes, text and page elements into the current
    // drawing (created when missing), cascaded and kept in the view, as one
    // undo step; they become the selection. False for another tool's stream
    // or one with nothing to paste here; a damaged stream raises
    // DB_Exception and changes nothing.
    bool AddFromStore(CPersistentStore& store) override;
    // The pivot offset (two 32-bit floats); the result is false.
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    // ---- the base selection tool ----
    bool IsSelectionEmpty() const override { return m_selection.IsEmpty(); }
    GR_Box2d GetSelectionBoundingBox() const override { return m_selection.GetBoundingBox(); }
    // The current page element's box when the selection holds no element.
    GR_Rect2d GetClientRect() const override;
    void DrawSelectionOutline(CGraphicOps& ops) override { m_selection.Draw(ops); }
    void DrawPerspectiveTransform(CGraphicOps& ops) override;
    void ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move) override;
    void ModifyLatticeSelectionPermenantly(DT_DrawingSelection& selection) override;
    DT_DrawingSelection* GetSelection() const override { return &m_selection; }

    // One refitted path per span between consecutive corners of the path
    // (none when the corner search finds fewer than two distinct corners).
    static std::vector<GR_BezierPath2d> SmoothedSpans(const GR_BezierPath2d& path);
    static void ReinsertInSelection(DT_DrawingSelection* selection, std::vector<GR_Layer*>& layers);

    // Pen editors told the width of the selection; font panel told the first
    // selected text layer's properties.
    void UpdatePenEditor() const;
    void UpdateFontTab() const;
    // The pen styles page elements take from the pen editors: the pen's
    // colour (flags[2], kinds 2 and 3) and thickness (flags[3], kinds 0 and 3).
    static std::vector<GR_PageElmPenStyle> PageElementPens(const std::vector<GR_PageElmPenStyle>& current,
                                                           const CPenStyle& pen, const OB_PenStyleUpdateData& data,
                                                           CGraphicOps* ops);

    const UT_Point& GetPressPoint() const { return m_pressPoint; }
    bool IsDragged() const { return m_dragged; }
    const DT_BezierPathRecorder* GetRecorder() const { return m_recorder.get(); }

protected:
    unsigned FeatureMask() const override { return kSelectToolMask; }

private:
    DT_VectorToolContext* vectorContext() const;
    void backupSelection();
    void layLattice();
    void selectionEmptiedOrChanged();
    GR_ManipulableObj* pickFrontMost(const UT_Point& point);
    void startDrag(const UT_Point& point);
    void finishBand(PL_Keyboard::Flags flags, const UT_Point& point);
    void invalidate() const;
    void setStrokeAndContourPens(const CPenStyle& pen, int kind, int status) const;
    void setPageElementPens(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const;

    UT_Point m_pressPoint;
    bool m_dragged = false;
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    DT_DrawingSelection& m_selection;
};

// Puts the row of the select tool (19) into the tool table of vector
// elements. Done when the library loads; call it again after something
// emptied the table.
void DT_AddSelectToolRow();
