#pragma once
// A free-hand stroke fitted to a smooth curve, of one of two kinds fixed at
// construction. The stroke tool (tool 20) adds it as an invisible stroke
// (line type 2, shown only with Show Strokes) in a new layer of type 7; the
// cutting stroke (tool 22) cuts the drawing along it, so strokes and areas
// split there and both sides keep their fills.

#include "views/tools/CDrawTool.h"

#include <memory>

class DT_LassoRecorder;
class GR_BezierPath2d;

class DT_StrokeTool : public CDrawTool {
public:
    enum StrokeToolType : int { kStroke = 0, kCuttingStroke = 1 };

    DT_StrokeTool(DT_ToolContext* context, StrokeToolType kind);
    ~DT_StrokeTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps&) override {}
    int GetCursor(const UT_Point& point) override;

    StrokeToolType GetKind() const { return m_kind; }
    bool IsRecording() const { return m_recorder != nullptr; }

    // Device pixels the recorded points are fitted within.
    static constexpr double kFittingTolerance = 2.0;

private:
    void addStroke(const GR_BezierPath2d& path);
    void cutAlong(const GR_BezierPath2d& path);

    StrokeToolType m_kind;
    std::unique_ptr<DT_LassoRecorder> m_recorder;
};

// Puts the rows of the close gap (2), paint unpainted (10), stroke (20) and
// cutting stroke (22) tools into the tool table of vector elements. Done
// when the library loads; call it again after something emptied the table.
void DT_AddStrokeAndAreaToolRows();
