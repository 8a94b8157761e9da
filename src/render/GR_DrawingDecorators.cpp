/*
 * Draws vector drawings, bitmaps, pages and page elements by passing their pieces to the renderer
 * adaptor of the context. The factory hands out shared decorators and binds them anew on each
 * request, so a returned pointer stands for its drawing only until the next request of the same
 * kind. Drawing nests, as a page draws elements and an element draws its content, so methods read
 * what they need from the bound object before they draw. A page goes from its frame to its
 * elements, and an element from background to content to border.
 */
#include "render/GR_DrawingDecorators.h"

#include "bitmap/BM_VZTBitmap.h"
#include "canvas/VS_Canvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_LayerRenderer.h"
#include "render/GR_RendererAdaptor.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"

#include <memory>
#include <vector>

namespace {

// Null when the context's part is not a CGraphicOpsRend; callers then draw nothing.
GR_RendererAdaptor* adaptor(CGraphicOps& ops)
{
    CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    return part ? part->m_adaptor : nullptr;
}

// In these two modes the page frame is left out, and each generated background or border becomes a
// pickable of its own.
bool pickingObjectsOrElements(const CGraphicOps& ops)
{
    return ops.m_pickMode == CGraphicOps::PickToolPass || ops.m_pickMode == CGraphicOps::PickToolPassAlt;
}

// A null drawing, or one of a kind the factory does not know, is skipped silently.
void drawThrough(CGraphicOps& ops, GR_DrawingObj* drawing)
{
    if (GR_DrawingObjDecoratorBase* d = GR_DrawingObjDecoratorFactory::GetDecorator(drawing))
        d->Draw(ops);
}

// One object for each kind, so drawing a bitmap inside a page leaves the page's binding alone.
// Nesting within the same kind does rebind.
struct Decorators {
    GR_VectorDrawingDecorator vector;
    GR_BitmapDrawingDecorator bitmap;
    GR_PageDrawingDecorator page;
};

// Made on first use, alive until exit.
Decorators& shared()
{
    static Decorators d;
    return d;
}

} // namespace

GR_DrawingObjDecoratorBase::~GR_DrawingObjDecoratorBase() = default;

GR_DrawingObjDecoratorBase* GR_DrawingObjDecoratorFactory::GetDecorator(GR_DrawingObj* drawing)
{
    Decorators& d = shared();
    if (!drawing)
        return nullptr;
    if (auto* b = dynamic_cast<GR_BitmapDrawingObj*>(drawing)) {
        d.bitmap.Bind(b);
        return &d.bitmap;
    }
    if (auto* v = dynamic_cast<GR_VectorDrawingObj*>(drawing)) {
        d.vector.Bind(v);
        return &d.vector;
    }
    if (auto* p = dynamic_cast<GR_PageObj*>(drawing)) {
        d.page.Bind(p);
        return &d.page;
    }
    return nullptr;
}

GR_PageElementDrawingDecorator* GR_DrawingObjDecoratorFactory::GetDecorator(GR_PageElementObj* element)
{
    if (!element)
        return nullptr;
    // Kept apart from the three drawing decorators, but shared in the same way: an element reached
    // through another element's content takes over the binding.
    static GR_PageElementDrawingDecorator decorator;
    decorator.Bind(element);
    return &decorator;
}

// ---------------------------------------------------------------- vector drawings

void GR_VectorDrawingDecorator::Draw(CGraphicOps& ops)
{
    if (!m_drawing)
        return;
    // Collected first: drawing a text layer draws its glyph drawing through
    // this same shared decorator.
    const bool reversed = ops.GetFlatten();
    std::vector<GR_Layer*> layers;
    std::vector<GR_TextLayer*> texts;
    // Flattening reverses the order within each group: layers A, B, C from the bottom up are sent
    // as C, B, A. The texts still follow all the layers in both cases.
    if (!reversed) {
        for (GR_LayerNode* n = m_drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            layers.push_back(n->GetLayer());
        for (GR_TextNode* n = m_drawing->GetBottomTextNode(); n; n = n->GetNextTextNode())
            texts.push_back(n->GetTextLayer());
    } else {
        for (GR_LayerNode* n = m_drawing->GetTopLayerNode(); n; n = n->GetPreviousLayerNode())
            layers.push_back(n->GetLayer());
        for (GR_TextNode* n = m_drawing->GetTopTextNode(); n; n = n->GetPreviousTextNode())
            texts.push_back(n->GetTextLayer());
    }
    for (GR_Layer* layer : layers)
        if (GR_RendererAdaptor* a = adaptor(ops))
            a->DrawVector(ops, layer);
    for (GR_TextLayer* text : texts)
        if (GR_RendererAdaptor* a = adaptor(ops))
            a->DrawText(ops, text);
}

void GR_VectorDrawingDecorator::DrawOutline(CGraphicOps& ops, VS_RGBA colour, float width)
{
    if (!m_drawing)
        return;
    // Held in a local because outlining a text layer may bind this shared decorator to another
    // drawing while the loops are still walking the nodes.
    GR_VectorDrawingObj* drawing = m_drawing;
    // A renderer of its own, freed on return: outlines bypass the adaptor and so do not depend on
    // the context having one.
    auto renderer = std::make_unique<GR_LayerRenderer>();
    for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        for (const GR_VectorStroke* stroke : n->GetLayer()->GetStrokes())
            renderer->DrawVectorStrokeCenterLine(ops, stroke, colour, width);
    for (GR_TextNode* n = drawing->GetBottomTextNode(); n; n = n->GetNextTextNode())
        renderer->DrawTextLayerOutline(ops, n->GetTextLayer(), colour);
}

// ---------------------------------------------------------------- bitmap drawings

namespace {

// A bitmap without area counts as no bitmap: 0 by 480 gives null, and neither drawing nor outline
// is attempted.
BM_VZTBitmap* imagePayload(GR_BitmapDrawingObj* drawing)
{
    BM_VZTBitmap* payload = drawing ? drawing->GetBitmap() : nullptr;
    return payload && payload->GetWidth() > 0 && payload->GetHeight() > 0 ? payload : nullptr;
}

} // namespace

void GR_BitmapDrawingDecorator::Draw(CGraphicOps& ops)
{
    if (BM_VZTBitmap* payload = imagePayload(m_drawing))
        if (GR_RendererAdaptor* a = adaptor(ops))
            a->DrawImage(ops, payload);
}

void GR_BitmapDrawingDecorator::DrawOutline(CGraphicOps& ops, VS_RGBA colour)
{
    if (BM_VZTBitmap* payload = imagePayload(m_drawing))
        if (GR_RendererAdaptor* a = adaptor(ops))
            a->DrawImageBoundingBox(ops, payload, colour);
}

// ---------------------------------------------------------------- pages

void GR_PageDrawingDecorator::DrawPage(CGraphicOps& ops)
{
    if (!m_page || pickingObjectsOrElements(ops))
        return;
    GR_DrawingObjDecoratorFactory::GetDecorator(&m_page->GetFrame())->Draw(ops);
}

namespace {

// Back to front: the front of the order list is the topmost element.
std::vector<GR_PageElementObj*> bottomUp(const GR_PageObj* page)
{
    // With the order list 7, 3, 5 the result is the elements 5, 3, 7. An ID for which the page has
    // no element is left out, so callers get no null entries.
    std::vector<GR_PageElementObj*> out;
    const GR_PageObj::ZOrder& order = page->GetZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (GR_PageElementObj* e = page->GetPageElementByID(*it))
            out.push_back(e);
    return out;
}

} // namespace

void GR_PageDrawingDecorator::Draw(CGraphicOps& ops)
{
    if (!m_page)
        return;
    // Drawing the frame or an element may bind this decorator to another page, so the page is
    // remembered here.
    GR_PageObj* page = m_page;
    CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    // A context whose part is of another kind counts as an ordinary one and gets the frame.
    if (!part || !part->m_frameRender)
        DrawPage(ops);
    // bottomUp() returns no nulls and the element factory returns null only for null, so the
    // result can be used unchecked.
    for (GR_PageElementObj* e : bottomUp(page))
        GR_DrawingObjDecoratorFactory::GetDecorator(e)->Draw(ops);
}

// The unnamed width is not passed on to the elements.
void GR_PageDrawingDecorator::DrawOutline(CGraphicOps& ops, VS_RGBA colour, float)
{
    if (!m_page)
        return;
    for (GR_PageElementObj* e : bottomUp(m_page))
        GR_DrawingObjDecoratorFactory::GetDecorator(e)->DrawOutline(ops, colour);
}

// ---------------------------------------------------------------- page elements

void GR_PageElementDrawingDecorator::DrawGeneratedVectorDrawing(CGraphicOps& ops, GR_VectorDrawingObj* drawing,
                                                                GR_GraphicOpsColorTransform* transform)
{
    GR_PageElementObj* element = m_element;
    if (pickingObjectsOrElements(ops)) {
        // One pickable of its own, painted whole in the scene-planning way.
        const CGraphicOps::PickMode saved = ops.m_pickMode;
        // The nested drawing must see this mode instead of the tool's. It is put back below
        // because the rest of the element, and the elements after it, choose their parts by it.
        ops.m_pickMode = CGraphicOps::PickSceneObjects;
        GR_PickingColorTransform* picking = ops.GetPickingTransform();
        GR_PickingColorTransform::Context context{};
        if (picking) {
            context = picking->BeginPickableObj(new GR_PageElementData(element));
            // The current colour is read only after BeginPickableObj, so that it belongs to this
            // pickable, and is given to the builder before any shape is drawn.
            if (VS_CanvasObjBuilder* b = VS_RendPart::Of(ops)->GetVisualBuilder())
                b->AddColor(picking->GetCurrentColor());
        }
        drawThrough(ops, drawing);
        if (picking)
            picking->EndPickableObj(context);
        ops.m_pickMode = saved;
        return;
    }
    // Callers pass a transform that lives on their stack, so the previous one must be back in
    // place before this returns.
    GR_GraphicOpsColorTransform* previous = ops.SetColorTransform(transform);
    drawThrough(ops, drawing);
    ops.SetColorTransform(previous);
}

void GR_PageElementDrawingDecorator::Draw(CGraphicOps& ops)
{
    GR_PageElementObj* element = m_element;
    if (!element)
        return;
    // All three parts are fetched through the local element before anything is drawn, since
    // drawing the content can rebind this decorator.
    GR_VectorDrawingObj* background = element->GetBackground(ops);
    GR_VectorDrawingObj* border = element->GetBorder(ops);
    GR_VectorDrawingObj* content = element->GetContent();
    const int mode = ops.m_pickMode;

    VS_RGBA backgroundColour(0, 0, 0, 255);
    if (GR_PageElementStyle* style = element->GetStyle()) {
        const VS_RGBA c = style->GetBackgroundColor();
        // Packs red into the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412. The
        // style's alpha is not passed on. Without a style the background stays opaque black.
        backgroundColour = ops.ApplyColor(static_cast<unsigned long>(c.red) | (static_cast<unsigned long>(c.green) << 8) |
                                          (static_cast<unsigned long>(c.blue) << 16));
    }
    GR_GraphicOpsConstantColorTransform backgroundTransform(backgroundColour);

    // PickToolPass draws content and border, PickToolPassAlt draws background and border, and the
    // other modes draw all three.
    if (background && mode != CGraphicOps::PickToolPass) {
        GR_DrawingObjDecoratorFactory::GetDecorator(element)->DrawGeneratedVectorDrawing(ops, background,
                                                                                          &backgroundTransform);
    }
    if (mode != CGraphicOps::PickToolPassAlt) {
        GR_RendererAdaptor* a = adaptor(ops);
        // The background is drawn a second time as the stencil's shape, to confine the content to
        // it. An element without a background draws its content unmasked.
        const bool stencil = background && mode != CGraphicOps::PickToolPass && a;
        if (stencil) {
            a->BeginStencil(true);
            GR_DrawingObjDecoratorFactory::GetDecorator(element)->DrawGeneratedVectorDrawing(ops, background,
                                                                                              &backgroundTransform);
            a->EndStencil();
        }
        if (content)
            drawThrough(ops, content);
        // Cleared before the border is drawn, so the stencil does not cut it. The adaptor is
        // looked up again because drawing the content had the context in its hands.
        if (stencil)
            if (GR_RendererAdaptor* again = adaptor(ops))
                again->ClearStencil();
    }
    if (border) {
        GR_GraphicOpsConstantColorTransform borderTransform(element->GetElementPen().GetColor());
        // Requested again instead of using this, because the request binds the shared decorator
        // back to this element, which a pickable made for the border must name.
        GR_DrawingObjDecoratorFactory::GetDecorator(element)->DrawGeneratedVectorDrawing(ops, border,
                                                                                          &borderTransform);
    }
}

void GR_PageElementDrawingDecorator::DrawOutline(CGraphicOps& ops, VS_RGBA colour, float width)
{
    if (!m_element)
        return;
    // The outline of an element is that of its border drawing; without a border nothing is drawn.
    if (GR_VectorDrawingObj* border = m_element->GetBorder(ops))
        if (GR_DrawingObjDecoratorBase* d = GR_DrawingObjDecoratorFactory::GetDecorator(border))
            d->DrawOutline(ops, colour, width);
}
