#pragma once
// The dropper: the colour of the fill or line exactly under the pointer
// becomes the colour of the pen in force. It works on locked drawings and
// records no undo step.

#include "views/tools/CDrawTool.h"

class DT_PickTool : public CDrawTool {
public:
    explicit DT_PickTool(DT_ToolContext* context);
    ~DT_PickTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;
    bool LockedDrawingAware() const override;

    // The palette colour id a picked object gives (a corrected colour gives
    // its original), or -1 when it gives none.
    static CM_ColorId_t ColourOfPick(const CGraphicOps& ops, const class GR_PickableObj* picked);
};
