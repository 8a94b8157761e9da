/*
 * Each visit finds what the level shows at the visitor's frame and hands one operation to it: a
 * drawing level goes through drawingAt to its vector drawing, a media link goes to the installed
 * hook. Results stay in the visitor, so callers read them after the visit; a drawing level with no
 * drawing leaves them at their starting values.
 */
#include "render/scene/AS_LevelVisitors.h"

#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "motion/SP_Cube.h"
#include "render/GR_DrawingDecorators.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/graphics/CGraphicOps.h"

AS_MediaLinkVisitHook* AS_MediaLinkVisitHook::_instance = nullptr;

AS_MediaLinkVisitHook::~AS_MediaLinkVisitHook() = default;

namespace {

GR_DrawingObj* drawingAt(AS_DrawingLevelObj& level, int frame)
{
    // Tested while still signed: cast to unsigned int, -1 would become 4294967295 and be looked up
    // as a real frame.
    if (frame < 0)
        return nullptr;
    AS_DopeSheetDrawingObj* drawing = level.GetDrawing(static_cast<unsigned int>(frame));
    // A cell holding another kind of drawing object gives null here, so the visitors treat it like
    // an empty cell.
    return drawing ? dynamic_cast<GR_DrawingObj*>(drawing->GetDrawingObj()) : nullptr;
}

} // namespace

void AS_DopeSheetLevelDrawVisitor::Visit(AS_DrawingLevelObj& level)
{
    GR_DrawingObj* drawing = drawingAt(level, m_frame);
    if (!drawing)
        return;
    GR_DrawingObjDecoratorBase* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(drawing);
    if (!decorator)
        return;
    if (m_ops->m_drawOutlines)
        decorator->DrawOutline(*m_ops, m_ops->ApplyColor(0ul));
    else
        decorator->Draw(*m_ops);
}

void AS_DopeSheetLevelDrawVisitor::Visit(AS_MediaLinkLevelObj& level)
{
    if (AS_MediaLinkVisitHook::_instance)
        AS_MediaLinkVisitHook::_instance->Draw(level, *m_ops, m_frame);
}

void AS_BaseLevelElementGetBBoxVisitor::Visit(AS_DrawingLevelObj& level)
{
    if (GR_DrawingObj* drawing = drawingAt(level, m_frame))
        m_box = drawing->GetWorldBBox();
}

void AS_BaseLevelElementGetBBoxVisitor::Visit(AS_MediaLinkLevelObj& level)
{
    SP_Cube cube;
    if (AS_MediaLinkVisitHook::_instance)
        AS_MediaLinkVisitHook::_instance->GetBoundingCube(level, m_frame, cube);
    VS_Vector lo, hi;
    cube.GetMinCorner(lo);
    cube.GetMaxCorner(hi);
    // The corners are added untested, so a link that measured nothing still adds the cube's
    // default corners. Depth is dropped.
    m_box.AddClosed(GR_Point2d(lo.x, lo.y));
    m_box.AddClosed(GR_Point2d(hi.x, hi.y));
}

void AS_BaseLevelElementIsIntersectingVisitor::Visit(AS_DrawingLevelObj& level)
{
    if (GR_DrawingObj* drawing = drawingAt(level, m_frame))
        m_result = drawing->IsIntersecting(m_path);
}

void AS_BaseLevelElementIsIntersectingVisitor::Visit(AS_MediaLinkLevelObj& level)
{
    if (AS_MediaLinkVisitHook::_instance)
        m_result = AS_MediaLinkVisitHook::_instance->IsIntersecting(level, m_frame, m_path);
}
