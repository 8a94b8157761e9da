#pragma once
// A brush stroke that takes art away: the eraser (brush type 2, tool 6) paints
// its swept shape in the drawing view's background colour while dragging and
// at the release cuts the traced shape out of every layer of the current
// drawing as one undo step ("Eraser Tool"); it never creates a drawing. Brush
// type 1 (tool 17) shows the swept stroke and changes nothing. The eraser has
// its own pen style, made current while it is the tool in use.

#include "drawtools/brush/DT_BrushTool.h"

class DT_BrushSelectionTool : public DT_BrushTool {
public:
    enum BrushType : int { kSelection = 1, kEraser = 2 };

    DT_BrushSelectionTool(BrushType type, DT_ToolContext& context);

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    // The brush reset, then (eraser) the brush pen style current again.
    void ResetTool() override;
    // Eraser: its own pen style becomes current.
    void ActivateTool() override;
    int GetCursor(const UT_Point& point) override;

    BrushType GetBrushType() const { return m_type; }

    // The colour the drawing view's background shows.
    static VS_RGBA DrawingViewBackground();

private:
    // The context and this tool take the pen style now in force.
    void followPenInForce();

    BrushType m_type;
};
