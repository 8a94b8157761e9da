/*
 * Draws a pen's preview stroke by reducing its sizes and pressure to two ratios and passing them,
 * with the colours and rectangle, to the brush shape found for the pen's tip.
 */
#include "gui/painting/GUT_PenStyleRender.h"

#include "core/platform/PL_DeviceContext.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "vector/graphics/CPenStyle.h"

#include <QPainter>

void GUT_PenStyleRender::PreviewRatios(const CPenStyle& pen, float& startRatio, float& maxRatio)
{
    // Sizes past 100 scale down together; a start below 10 reads as none and
    // a maximum below 10 as 10, so a preview never vanishes.
    GR_BrushShape::PreviewInsets(pen.GetMinSize(), pen.GetMaxSize(), pen.GetPressure(), startRatio, maxRatio);
}

void GUT_PenStyleRender::DrawInEditor(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long colour1,
                                      unsigned long colour2) const
{
    QPainter* painter = dc.GetPainter();
    // Without a pen, shape 0 is looked up merely to keep the expression valid; the test below then
    // returns.
    GR_BrushShape* shape = GR_ShapeBuilderList::Instance().GetShape(m_pen ? m_pen->GetShape() : 0);
    // Returns before the render hint is touched, so no early exit leaves antialiasing changed on
    // the caller's painter.
    if (!painter || !m_pen || !shape)
        return;
    float startRatio = 1, maxRatio = 0;
    PreviewRatios(*m_pen, startRatio, maxRatio);
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    shape->drawPreview(dc, rect, colour1, colour2, startRatio, maxRatio);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}
