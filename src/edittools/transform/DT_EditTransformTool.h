#pragma once
// The edit transform tool (tool 4): a click on a filled area whose colour is
// a texture, a linear or a radial gradient shows the handles of the fill's
// placement; a drag of a handle writes the new placement into the area's
// colour reference (and its children's) as one undo step "Edit Transform
// Tool". The placement is copied and pasted through the clipboard under its
// own format; a pasted placement that is not finite or is singular changes
// nothing.
//
// Clipboard payload: UT_String "vzs/texturematrix", int32 1 or 0, then only
// for 1 six doubles: first axis x, y, second axis x, y, origin x, y.

#include "drawtools/pick/DT_Picking.h"
#include "edittools/manipulators/DT_TransformManipulator.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "views/tools/CDrawTool.h"

#include <memory>
#include <vector>

class GR_Contour;
class GR_Layer;
class GR_ManipulableObj;

class DT_EditTransformTool : public CDrawTool {
public:
    enum DragState : int { kIdle = 0, kDragging = 1 };

    explicit DT_EditTransformTool(DT_ToolContext* context);
    ~DT_EditTransformTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;
    void SerializeToStore(CPersistentStore& store) override;
    bool AddFromStore(CPersistentStore& store) override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool IsSupportingFeature(Feature feature) const override;
    UT_String GetClipboardFormat() const override;
    // The selected area by layer position and contour index, so that undo
    // and redo show the handles of the placement they bring back.
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    virtual const std::vector<UT_String>& GetSupportedClipboardNames() const;
    virtual UT_String GetCopyClipboardName() const;
    static UT_String GetTextureClipboardFormat();

    // Shows the handles of the contour's fill placement when its colour is
    // a texture or a gradient; otherwise nothing is selected.
    void SelectContour(GR_Contour* contour);
    // The object under the point, the current handles included; null when
    // there is none or no picking canvas.
    GR_ManipulableObj* GetFrontMostObject(const UT_Point& point);
    // Writes the preview's placement into the selected contour as one undo
    // step when it differs from the current one.
    void ModifySelectionPermenantly();

    // The payload: header, then 1 and the matrix, or 0.
    static void WritePayload(CPersistentStore& store, const GR_Matrix2x3* matrix);
    // Reads a whole payload; false (matrix untouched) for another header, an
    // absent matrix or a placement that is not usable. Damage raises DB_Exception.
    static bool ReadPayload(CPersistentStore& store, GR_Matrix2x3& matrix);

    GR_Contour* GetSelectedContour() const { return m_contour; }
    const DT_TransformManipulator* GetCurrentManipulator() const { return m_current.get(); }
    const DT_TransformManipulator* GetPreviewManipulator() const { return m_preview.get(); }
    const DT_TransformManipulator::Pickable& GetPickedHandle() const { return m_picked; }
    int GetDragState() const { return m_state; }
    const DT_DrawingSelection& GetSelection() const { return m_selection; }

protected:
    unsigned FeatureMask() const override { return kEditTransformToolMask; }

private:
    // Whether the selected area is still one of the current drawing's (found
    // by walking its live layers and contours, never by reading the pointers
    // kept); an edit elsewhere, undo or another drawing may have freed it.
    bool holdsLiveContour() const;
    // Resets the tool when what it holds no longer belongs to the current drawing.
    void dropIfStale();
    void dropManipulators();
    bool matrixForPoint(const UT_Point& point, GR_Matrix2x3& out) const;
    void drawPreview();

    DT_Picking m_picking{CGraphicOps::PickToolPass};
    GR_Contour* m_contour = nullptr;
    // A layer rebuilt after an edit may keep the contour object but numbers it anew.
    GR_TopologySerial m_contourSerial;
    // Where the area and the selection were taken, to tell whether they still hold.
    GR_Layer* m_layer = nullptr;
    const void* m_drawing = nullptr;
    DT_DrawingSelection m_selection;
    std::unique_ptr<DT_TransformManipulator> m_preview;
    std::unique_ptr<DT_TransformManipulator> m_current;
    DT_TransformManipulator::Pickable m_picked{DT_TransformManipulator::kMove};
    int m_state = kIdle;
    // A drag the canvas could not show at once is shown at the next paint.
    bool m_overlayPending = false;
};

// Puts the row of the edit transform tool (4) into the tool table of vector
// elements. Done when the library loads; call it again after something
// emptied the table.
void DT_AddEditTransformToolRow();
