#pragma once
// The rectangle and ellipse tools: a drag spans a box between the press
// and the pointer (Shift: a square, Alt: centred on the press) and the
// tool adds its outline as one stroke in a new layer. The corners are
// device pixels converted one by one, so the shape stays aligned with the
// screen in a rotated view.

#include "views/tools/CDrawTool.h"

#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

#include <memory>

class DT_RectTool : public CDrawTool {
public:
    // The feedback: the tool's path (not owned) with a line style.
    class RectangleCanvasObj : public CCanvasObj {
    public:
        RectangleCanvasObj(const GR_BezierPath2d* path, const GR_LineStyle& style) : m_path(path), m_style(style) {}
        void Draw(CGraphicOps& ops) override;

    private:
        const GR_BezierPath2d* m_path;
        GR_LineStyle m_style;
    };

    explicit DT_RectTool(DT_ToolContext* context);
    ~DT_RectTool() override;

    // Fills the path from two corners ordered by FindTopLeftBottomRightPt
    // (p1 the larger x and y); offset is 0 from the tools.
    virtual void CalcBezierPath(const UT_Point& p1, const UT_Point& p2, float offset);
    virtual UT_String GetToolName() const;
    virtual GR_Layer::LayerType GetLayerType() const;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;

    // Applies the held Shift (square) and Alt (centred on p1) to the press
    // corner p1 and the pointer p2, then orders them: p1 gets the larger x
    // and y, p2 the smaller.
    void FindTopLeftBottomRightPt(UT_Point& p1, UT_Point& p2) const;
    // The path being dragged, or null outside a drag.
    const GR_BezierPath2d* GetPath() const { return m_path.get(); }
    unsigned GetFeedbackCount() const { return m_feedbackCount; }

protected:
    GR_Point2d ToModel(const UT_Point& point) const;
    GR_BezierPath2d& Path() { return *m_path; }

private:
    void move(const UT_Point& point);

    std::unique_ptr<GR_BezierPath2d> m_path;
    GR_LineStyle m_lineStyle;
    UT_Point m_start;
    UT_Point m_end;
    unsigned m_feedbackCount = 0;
    // The canvas refused to draw outside a paint: the feedback goes with Draw.
    bool m_repaintFeedback = false;
};

class CEllipseTool : public DT_RectTool {
public:
    using DT_RectTool::DT_RectTool;

    // The four-arc cubic ellipse inscribed in the box.
    void CalcBezierPath(const UT_Point& p1, const UT_Point& p2, float offset) override;
    UT_String GetToolName() const override;
    GR_Layer::LayerType GetLayerType() const override;
    int GetCursor(const UT_Point& point) override;
};
