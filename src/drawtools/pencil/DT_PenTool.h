#pragma once
// The pencil: a dragged path becomes one centre-line stroke drawn with the
// line style of the pen (its width is the pen's maximum size), fitted
// within the pen's smoothing and added as a new pencil layer on top.

#include "views/tools/CDrawTool.h"

#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

class DT_PenTool : public CDrawTool {
public:
    explicit DT_PenTool(DT_ToolContext* context);
    ~DT_PenTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;

    // The path drawn so far (model units, on-curve points only).
    const GR_BezierPath2d& GetPath() const { return m_path; }
    const GR_LineStyle& GetLineStyle() const { return m_lineStyle; }
    // How many times a move drew new segments (feedback), for the tests.
    unsigned GetFeedbackCount() const { return m_feedbackCount; }

    // The tolerance, in model units, the drawn path is fitted within.
    static double FittingTolerance(const CPenStyle& pen, const CGraphicOps& ops);

private:
    void drawFeedback(const GR_BezierPath2d& fresh);

    GR_BezierPath2d m_path;
    GR_LineStyle m_lineStyle;
    unsigned m_feedbackCount = 0;
};
