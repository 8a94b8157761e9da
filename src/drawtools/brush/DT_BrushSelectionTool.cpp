/*
 * Drives a brush whose stroke is either an eraser or a plain swept preview, chosen by m_type at
 * construction. Activating the eraser switches the global pen style and passes it to the context
 * and the tool; resetting switches back to the brush style. A press sets the paint colour before
 * the base brush starts, and the release lets the base brush finish before the swept shape is
 * traced and erased from the drawing.
 */
#include "drawtools/brush/DT_BrushSelectionTool.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_BrushTool", text)); }

} // namespace

DT_BrushSelectionTool::DT_BrushSelectionTool(BrushType type, DT_ToolContext& context)
    : DT_BrushTool(&context), m_type(type)
{
}

VS_RGBA DT_BrushSelectionTool::DrawingViewBackground()
{
    const PR_Preferences* preferences = PR_Preferences::GetInstance();
    if (preferences->m_useSceneBGColor) {
        const uint32_t v = uint32_t(preferences->m_drawingViewBGColor);
        // The stored integer is unpacked from its lowest byte up: 0x44332211 gives VS_RGBA(0x11,
        // 0x22, 0x33, 0x44).
        return VS_RGBA(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
    }
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    if (CDopeSheetObj* scene = it.GetDopeSheet())
        return scene->GetBackgroundColor();
    // With no scene to ask, the background counts as opaque white.
    return VS_RGBA(255, 255, 255, 255);
}

void DT_BrushSelectionTool::followPenInForce()
{
    const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    if (!pen || !m_context)
        return;
    // The context gets the style first, then SetToolContext runs so the tool follows. Without a
    // pen in force or a context, both keep what they had.
    m_context->SetPenStyle(*pen);
    SetToolContext();
}

void DT_BrushSelectionTool::ActivateTool()
{
    if (m_type != kEraser)
        return;
    GR_GlobalPenStyleManager().switchToEraserStyle();
    followPenInForce();
}

void DT_BrushSelectionTool::ResetTool()
{
    // The base reset runs for both types; the pen style is switched afterwards, and only for the
    // eraser, since the other type never changed it.
    DT_BrushTool::ResetTool();
    if (m_type != kEraser)
        return;
    GR_GlobalPenStyleManager().switchToBrushStyle();
    followPenInForce();
}

int DT_BrushSelectionTool::GetCursor(const UT_Point&)
{
    return m_type == kEraser ? RM_CursorManagerInterface::kEraser : RM_CursorManagerInterface::kInk;
}

void DT_BrushSelectionTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    // The colour is looked up at every press, so a background changed between strokes is picked up
    // by the next one.
    if (m_type == kEraser)
        SetColor(DrawingViewBackground());
    DT_BrushTool::OnLButtonDown(flags, point, pressure);
}

void DT_BrushSelectionTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    DT_BrushTool::OnLButtonUp(flags, point);
    if (m_type == kEraser && m_context->GetDrawingObj()) {
        // The traced outlines carry the palette's eraser colour.
        m_penStyle.SetColorID(kCM_EraserColorId);
        std::vector<GR_StrokeData*> strokes;
        if (Vectorize(strokes, 0.0, true)) {
            // A pending selection is flushed before BeginUndo, outside the "Eraser Tool" step.
            // When tracing fails, neither the flush nor the step happens.
            DT_DrawingToolManager* manager = m_context->GetManager();
            if (manager && !manager->GetSelection().IsEmpty())
                manager->FlushSelection();
            auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
            vector->BeginUndo(Tr("Eraser Tool"));
            vector->GetCurrentDrawingAccess().Erase(strokes);
            vector->EndUndo();
        }
        // The traced strokes belong to this function and are freed after Erase has used them, also
        // when Vectorize returned false after adding some.
        for (GR_StrokeData* stroke : strokes)
            delete stroke;
    }
    if (CCanvas* canvas = m_context->GetCanvas())
        canvas->Invalidate();
}
