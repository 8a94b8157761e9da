#pragma once
// The line tool: a straight stroke from the press to the release point,
// shown in the view's overlay while the button is down. Shift keeps the
// line on 15-degree directions; Alt at the press chains the new line to
// the end of the previous one. The end points stay device pixels until the
// stroke is made, so the line follows the screen in a rotated view.

#include "views/tools/CDrawTool.h"

#include "render/CCanvas.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

class CLineTool : public CDrawTool {
public:
    // The feedback: a two-point line between device points.
    class LineCanvasObj : public CCanvasObj {
    public:
        LineCanvasObj(const UT_Point& start, const UT_Point& end, const GR_LineStyle& style)
            : m_start(start), m_end(end), m_style(style)
        {
        }
        void Draw(CGraphicOps& ops) override;

    private:
        UT_Point m_start;
        UT_Point m_end;
        GR_LineStyle m_style;
    };

    explicit CLineTool(DT_ToolContext* context);
    ~CLineTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;

    const UT_Point& GetStartPoint() const { return m_start; }
    const UT_Point& GetEndPoint() const { return m_end; }
    // Where the last feedback ended (after the Shift constraint).
    const UT_Point& GetFeedbackEnd() const { return m_feedbackEnd; }
    unsigned GetFeedbackCount() const { return m_feedbackCount; }
    bool IsPressed() const { return m_pressed; }
    bool IsFirstLine() const { return m_firstLine; }

private:
    void move(PL_Keyboard::Flags flags, const UT_Point& point);

    GR_BezierPath2d m_path;
    GR_LineStyle m_lineStyle;
    UT_Point m_start;
    UT_Point m_end;
    UT_Point m_feedbackEnd;
    unsigned m_feedbackCount = 0;
    bool m_firstLine = true;
    bool m_pressed = false;
    // The canvas refused to draw outside a paint: the feedback goes with Draw.
    bool m_repaintFeedback = false;
};
