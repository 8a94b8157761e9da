#pragma once
// The paint bucket and its eraser: a click fills the closed area under the
// pointer with the current colour (or clears it), or recolours (or hides) the
// line that was hit. A gradient or texture colour makes the paint a drag whose
// two ends place the fill inside the area. Small gaps in the line art are
// bridged by the vector library's fill at the distance the GapClosing setting
// asks for, measured in screen pixels at the current zoom.

#include "render/CCanvas.h"
#include "views/tools/CDrawTool.h"

class CM_BaseColorObj;
class GR_Contour;
class GR_DrawingObj;
class GR_VectorStroke;
class DT_ToolContext;

class DT_BasePaintTool : public CDrawTool {
public:
    enum PaintTool : int { kPaint = 0, kUnpaint = 1 };

    // The drag feedback: a line from start to end with a square at each end.
    class RadiusCanvasObj : public CCanvasObj {
    public:
        RadiusCanvasObj() = default;
        RadiusCanvasObj(const GR_Point2d& start, const GR_Point2d& end) : m_start(start), m_end(end) {}
        void Draw(CGraphicOps& ops) override;
        GR_Point2d m_start{0.0, 0.0};
        GR_Point2d m_end{0.0, 0.0};
    };

    DT_BasePaintTool(DT_ToolContext* context, PaintTool kind);

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override { m_dragging = false; }
    bool OnKeyDown(PL_Keyboard::Key, bool) override { return false; }
    void Draw(CGraphicOps&) override {}
    int GetCursor(const UT_Point& point) override;

    PaintTool GetKind() const { return m_kind; }
    bool IsDragging() const { return m_dragging; }

    // Picks what lies under the device point start in drawing and paints or
    // unpaints it; end (device) is the drag end.
    static void PaintRegionAt(DT_ToolContext& context, GR_DrawingObj* drawing, const UT_Point& start,
                              const UT_Point& end, PaintTool kind);
    // Fills (paint) or clears (unpaint) the region at the model point start;
    // contour is the contour the pick hit, or null.
    static void PaintContour(DT_ToolContext& context, GR_DrawingObj* drawing, GR_Contour* contour,
                             const GR_Point2d& start, const GR_Point2d& end, PaintTool kind);
    static void PaintLineStyle(DT_ToolContext& context, GR_DrawingObj* drawing, GR_VectorStroke* stroke,
                               PaintTool kind);
    // The placement of the current colour inside contour for a drag from
    // start to end (model units).
    static GR_Matrix2x3 ComputeGradientMatrix(DT_ToolContext& context, const GR_Box2d& box, const GR_Point2d& start,
                                              const GR_Point2d& end);
    // The service of other tools: fills the region at the model point in the
    // context's current drawing with the current colour; opens no undo step.
    static void PaintRegionAt(DT_ToolContext& context, const GR_Point2d& point, bool noGapClosing);
    static GR_DrawingAccess& SafeCurrentDrawingAccessForDrawing(DT_ToolContext& context, GR_DrawingObj* drawing);

    // Shared by every paint (see PaintContour).
    static bool m_forceNoAutogapClosing;
    static double m_minGapArea;
    static double m_epsilon;
    static bool m_useLineThickness;

protected:
    void OnLButtonUpIntern(PL_Keyboard::Flags flags, const UT_Point& point);

private:
    // The current colour object, or null.
    static CM_BaseColorObj* currentColor(DT_ToolContext& context, CM_StyleId* style = nullptr);

    PaintTool m_kind;
    bool m_dragging = false;
};

class DT_PaintTool : public DT_BasePaintTool {
public:
    explicit DT_PaintTool(DT_ToolContext* context) : DT_BasePaintTool(context, kPaint) {}
};

class DT_UnpaintTool : public DT_BasePaintTool {
public:
    explicit DT_UnpaintTool(DT_ToolContext* context) : DT_BasePaintTool(context, kUnpaint) {}
};

// Puts the rows of the paint (9) and unpaint (21) tools into the tool table of
// vector elements. Done when the library loads; call it again after something
// emptied the table.
void DT_AddPaintToolRows();
