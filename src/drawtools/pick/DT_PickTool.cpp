/*
 * Reads the colour under the pointer and gives it to the pen in force. A press draws the current
 * picture into the picking canvas, looks up the object at that pixel, and turns it into a colour
 * id with ColourOfPick. If the id belongs to a palette colour, the pen takes it and the pen
 * observers are told. The work is done within the press; the release only asks for a repaint.
 */
#include "drawtools/pick/DT_PickTool.h"

#include "document/colour/CM_Color.h"
#include "drawtools/pick/DT_Picking.h"
#include "render/CCanvas.h"
#include "render/GR_PickingCanvas.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/CPenStyle.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/tools/DT_ToolContext.h"

namespace {

// Stands for no colour, both as a result and as the starting value.
const CM_ColorId_t kNoColour = CM_ColorId_t(-1);

} // namespace

DT_PickTool::DT_PickTool(DT_ToolContext* context) : CDrawTool(context) {}

DT_PickTool::~DT_PickTool() = default;

CM_ColorId_t DT_PickTool::ColourOfPick(const CGraphicOps& ops, const GR_PickableObj* picked)
{
    CM_ColorId_t id = kNoColour;
    if (auto* contour = dynamic_cast<const GR_SolidContourData*>(picked)) {
        // The reference may bind to a temporary, which then lives until the end of this block.
        const UT_SharedPtr<GR_Color>& inside = contour->m_contour ? contour->m_contour->GetInsideColor()
                                                                  : UT_SharedPtr<GR_Color>();
        if (!inside)
            return kNoColour;
        id = inside->GetColorID();
    } else if (auto* stroke = dynamic_cast<const GR_StyledStrokeData*>(picked)) {
        if (!stroke->m_stroke)
            return kNoColour;
        id = stroke->m_stroke->GetLineStyle().GetColorID();
    } else {
        return kNoColour;
    }
    const CM_StylizedColor colour = ops.GetColor(id);
    // A corrected colour is traced back to the colour it was made from. If that one is missing,
    // the original id recorded in the correction is used instead.
    if (auto* corrected = dynamic_cast<const CM_CorrectedColor*>(colour.m_color)) {
        bool missing = false;
        CM_StyleId style = colour.m_style;
        const CM_Color* original = corrected->GetOriginalColor(missing, style);
        id = original && !missing ? original->GetColorId() : corrected->GetOriginalId();
    }
    return id;
}

void DT_PickTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    CGraphicOps* current = GetCurrentGrOps();
    VS_Canvas* canvas = m_context->GetPickingCanvas();
    if (!current || !canvas)
        return;
    // Works on a copy, so the pick mode set below does not reach the view's own ops.
    CGraphicOps ops(*current);
    GR_PickingCanvas picking;
    if (!picking.BeginDrawForPicking(canvas, ops))
        return;
    // The mode is on only while the picture is drawn, and is cleared before picking starts.
    ops.m_pickMode = CGraphicOps::PickToolPass;
    DT_DrawForPicking(*m_context, ops);
    picking.EndDraw();
    ops.m_pickMode = CGraphicOps::NoPicking;
    picking.BeginPicking(canvas, ops);
    // Only what lies exactly under the pointer: no search around it.
    const CM_ColorId_t id = ColourOfPick(ops, picking.PickAt(point.x, point.y, 0));
    // The id is checked first, so -1 is not looked up. Colours that are not a CM_Color leave the
    // pen alone.
    if (id != kNoColour && dynamic_cast<const CM_Color*>(ops.GetColor(id).m_color)) {
        GR_PenStyleObservable& pens = GR_GlobalPenStyleObservable();
        if (pens.m_penInForce)
            pens.m_penInForce->SetColorID(id);
        OB_PenStyleUpdateData data;
        data.kind = OB_PenStyleUpdateData::PenColourChanged;
        data.flags[0] = data.flags[1] = data.flags[2] = data.flags[3] = true;
        data.value1 = 0;
        data.value2 = 1;
        // Observers are told even when there is no pen in force to change.
        pens.UpdateAllObserver(nullptr, data);
    }
    // Comes last, after the picked object has been read.
    picking.EndPicking();
}

void DT_PickTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    if (CCanvas* canvas = m_context->GetCanvas())
        canvas->Invalidate();
}

void DT_PickTool::ResetTool() {}

void DT_PickTool::Draw(CGraphicOps&) {}

int DT_PickTool::GetCursor(const UT_Point&) { return 25; }

bool DT_PickTool::LockedDrawingAware() const { return true; }
