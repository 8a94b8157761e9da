/*
 * Draws text layers from cached display lists of their glyph outlines. Draw finds or builds the
 * list for the layer and the current discretisation scale, recolours it when dirty, then replays
 * it in a way chosen by the pick mode. DrawImage and DrawSelection bypass that cache and go
 * through the drawing decorators. Entries are keyed by layer address, so the constructor sets a
 * destroy hook that removes the entry of a dying layer. Each drawing method puts back the model
 * matrix and colour transform it changed, on early exits too.
 */
#include "render/GR_TextLayerDrawer.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "render/GR_DrawingDecorators.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/text/GR_TextLayer.h"

#include <memory>
#include <vector>

GR_TextLayerDrawerIntrf::~GR_TextLayerDrawerIntrf() = default;

GR_TextLayerDrawerIntrf* GR_TextLayerDrawerIntrf::Install(GR_TextLayerDrawerIntrf* drawer)
{
    GR_TextLayerDrawerIntrf* previous = s_installed;
    s_installed = drawer;
    return previous;
}

GR_TextLayerRenderer::~GR_TextLayerRenderer() = default;

GR_TextLayerRenderer& GR_TextLayerRenderer::Instance()
{
    static GR_TextLayerRenderer renderer;
    return renderer;
}

namespace {

// Without this hook, a new layer allocated at the address of a destroyed one would be drawn with
// the old layer's lists.
void forgetDestroyed(const GR_TextLayer* layer)
{
    GR_TextLayerDrawer::GetInstance()->Forget(layer);
}

// The screen adaptor reaches the drawer as soon as the library is loaded.
const bool s_installed = [] {
    // The pointer behind Installed() is constant-initialised, so no later static initialisation
    // can overwrite this store. The call also constructs the drawer and thereby sets the destroy
    // hook.
    GR_TextLayerDrawerIntrf::Install(GR_TextLayerDrawer::GetInstance());
    return true;
}();

} // namespace

GR_TextLayerDrawer::GR_TextLayerDrawer() { GR_TextLayer::SetDestroyHook(&forgetDestroyed); }

GR_TextLayerDrawer::~GR_TextLayerDrawer()
{
    // Another drawer may have been installed in the meantime; its registration is left alone.
    if (GR_TextLayerDrawerIntrf::Installed() == this)
        GR_TextLayerDrawerIntrf::Install(nullptr);
    // Text layers that outlive the drawer must not call Forget on a cache that no longer exists.
    GR_TextLayer::SetDestroyHook(nullptr);
    for (auto& entry : m_cache)
        if (entry.second)
            entry.second->clear();
    m_cache.clear();
}

GR_TextLayerDrawer* GR_TextLayerDrawer::GetInstance()
{
    static GR_TextLayerDrawer drawer;
    return &drawer;
}

const GR_TextLayerDrawer::ScaleMap* GR_TextLayerDrawer::CachedLists(const GR_TextLayer* layer) const
{
    auto it = m_cache.find(layer);
    return it == m_cache.end() ? nullptr : it->second.get();
}

void GR_TextLayerDrawer::Forget(const GR_TextLayer* layer) { m_cache.erase(layer); }

void GR_TextLayerDrawer::Draw(const GR_TextLayer* constLayer, CGraphicOps& ops)
{
    // Drawing builds the layer's glyph drawing and clears its changed flag.
    auto* layer = const_cast<GR_TextLayer*>(constLayer);
    if (!layer || !VS_RendPart::VisualCanvas(ops))
        return;
    // A change invalidates the lists of every scale, not only the one about to be drawn. The
    // emptied map keeps its place in the cache and is refilled below.
    if (layer->isChanged()) {
        auto it = m_cache.find(layer);
        if (it != m_cache.end() && it->second)
            it->second->clear();
        layer->setChanged(false);
    }
    const VS_Matrix savedModel = ops.GetModelMatrix();
    // Applied before the scale is asked for and the list is built, so that both work with the
    // matrices the glyphs are drawn under.
    ops.TransformModel(layer->getTransform());

    GR_VectorDrawingObj* glyphs = layer->getDrawing(&ops);
    const GR_Layer* glyphLayer = glyphs ? glyphs->GetTopLayer() : nullptr;
    if (!glyphLayer) {
        ops.SetModelMatrix(savedModel);
        return;
    }
    GR_TextLayerRenderer& renderer = GR_TextLayerRenderer::Instance();
    const float scale = renderer.GetDiscretizationScale(ops);

    SmPtr<ScaleMap>& lists = m_cache[layer];
    if (!lists)
        lists = SmPtr<ScaleMap>(new ScaleMap);
    // The subscript inserts an empty slot for a new scale. Keys are exact floats, so scales 1.0
    // and 1.01 get a list each, and both stay until the layer changes or is destroyed.
    SmPtr<VS_Shader>& list = (*lists)[scale];
    if (!list) {
        VS_CanvasObj* built = renderer.BuildCanvasObj(ops, glyphLayer, true, true, 2.0);
        if (!built) {
            // Takes the empty slot out again, so the map holds only scales that really have a
            // list.
            lists->erase(scale);
            ops.SetModelMatrix(savedModel);
            return;
        }
        list = SmPtr<VS_Shader>(built);
    }
    VS_Shader* shader = list.get();

    if (shader->IsColorDirty()) {
        // The list keeps the layer's normal colours: they are computed with a neutral transform
        // and picking off, and the context's own transform is applied at replay below. Computed
        // under the caller's transform, a passing tint would stay in the cache for later draws.
        GR_GraphicNormalColorTransform normal;
        GR_GraphicOpsColorTransform* previous = ops.SetColorTransform(&normal);
        const CGraphicOps::PickMode mode = ops.m_pickMode;
        ops.m_pickMode = CGraphicOps::NoPicking;
        renderer.UpdateColors(ops, glyphLayer, shader);
        ops.m_pickMode = mode;
        ops.SetColorTransform(previous);
    }

    const VS_Vector none(0, 0, 0);
    switch (ops.m_pickMode) {
    case CGraphicOps::PickToolPass: {
        // The text layer as a whole is one pickable.
        GR_PickingColorTransform* picking = ops.GetPickingTransform();
        GR_PickingColorTransform::Context context{};
        if (picking) {
            // The pickable is opened before any colour is applied, so the colour added next is the
            // one that belongs to this text layer.
            context = picking->BeginPickableObj(new GR_TextLayerData(layer));
            VS_RendPart::VisualCanvas(ops)->AddColor(ops.ApplyColor(CM_ColorId_t(0)));
        }
        // The whole glyph layer in the one colour of the text layer.
        renderer.ApplySPPicking(ops, glyphLayer, shader);
        // The cached list now carries picking colours. The dirty mark makes the next Draw run
        // UpdateColors before it replays the list, whatever its pick mode.
        shader->SetColorDirty(true);
        shader->Draw(ops, nullptr, false, none, none, 2);
        if (picking)
            picking->EndPickableObj(context);
        break;
    }
    case CGraphicOps::PickSceneObjects:
        renderer.ApplySPPicking(ops, glyphLayer, shader);
        shader->SetColorDirty(true);
        shader->Draw(ops, nullptr, false, none, none, 2);
        break;
    default: {
        GR_GraphicOpsColorTransform* transform = ops.GetColorTransform();
        // An identity transform needs no adapter, since the stored colours are already the result.
        // A transform that asks for colour ids gets reference data collected from the glyph layer;
        // any other works on the colours alone.
        if (!transform || transform->IsIdentityColorTransform()) {
            shader->Draw(ops, nullptr, false, none, none, 1);
        } else if (transform->NeedColorId()) {
            GR_LayerRendererColorRefData data;
            renderer.InitColorRefDataForLayer(ops, data, glyphLayer);
            GR_TextLayerRenderer::TextColorTransformWithColorId adapter(data, transform);
            shader->Draw(ops, &adapter, false, none, none, 5);
        } else {
            GR_TextLayerRenderer::TextColorTransform adapter(transform);
            shader->Draw(ops, &adapter, false, none, none, 5);
        }
        break;
    }
    }
    ops.SetModelMatrix(savedModel);
}

void GR_TextLayerDrawer::DrawImage(GR_TextLayer* layer, CGraphicOps& ops)
{
    if (!layer)
        return;
    const VS_Matrix savedModel = ops.GetModelMatrix();
    ops.TransformModel(layer->getTransform());
    // Gradient and texture fills only inside a drop shadow.
    const bool savedTextures = ops.m_shadedFills;
    ops.m_shadedFills = ops.m_drawingShadow;
    // With no decorator nothing is drawn, but the fill flag and the matrix are still put back
    // below.
    if (GR_DrawingObjDecoratorBase* d = GR_DrawingObjDecoratorFactory::GetDecorator(layer->getDrawing(&ops)))
        d->Draw(ops);
    ops.m_shadedFills = savedTextures;
    ops.SetModelMatrix(savedModel);
}

void GR_TextLayerDrawer::DrawSelection(GR_TextLayer* layer, CGraphicOps& ops)
{
    if (!layer)
        return;
    std::vector<GR_Box2d> boxes;
    // The selection drawing is owned here and dies with this call; the same call fills in the
    // boxes, in the layer's own space.
    std::unique_ptr<GR_VectorDrawingObj> selection(layer->createSelectionDrawing(&boxes, &ops));
    if (!selection)
        return;
    // One device pixel in the space the boxes are drawn in (the model's, so
    // that a zoom carried by the model matrix still gives one pixel).
    const double m = ops.DeviceToModel(1.0);
    const GR_Matrix2x3& placement = layer->getTransform();
    if (VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops)) {
        for (const GR_Box2d& box : boxes) {
            const double x0 = box.GetMin().x - m, y0 = box.GetMin().y - m;
            const double x1 = box.GetMax().x + m, y1 = box.GetMax().y + m;
            canvas->AddColor(VS_RGBA(0, 0, 0, 255));
            canvas->BeginTriangleDuv();
            for (const GR_Point2d& p : {GR_Point2d(x0, y0), GR_Point2d(x1, y0), GR_Point2d(x1, y1), GR_Point2d(x0, y1)}) {
                // The corners are placed by hand because the model matrix does not hold the
                // layer's transform yet; it is added below for the glyphs only.
                const GR_Point2d q = placement.Transform(p);
                canvas->AddVertice(VS_Vector(static_cast<float>(q.x), static_cast<float>(q.y), 0.0f));
            }
            canvas->EndObject();
        }
    }
    GR_GraphicOpsColorTransform white;
    // Every channel becomes c * 0 + 255 = 255, alpha included, so the glyphs come out opaque white
    // whatever their own colour.
    for (int i = 0; i < 4; ++i) {
        white.m_mul[i] = 0.0f;
        white.m_add[i] = 255.0f;
    }
    // The factors were written directly, so nothing cached from the earlier values may be used.
    white.m_cacheValid = false;
    GR_GraphicOpsColorTransform* previous = ops.SetColorTransform(&white);
    const VS_Matrix savedModel = ops.GetModelMatrix();
    ops.TransformModel(placement);
    if (GR_DrawingObjDecoratorBase* d = GR_DrawingObjDecoratorFactory::GetDecorator(selection.get()))
        d->Draw(ops);
    ops.SetModelMatrix(savedModel);
    // The white transform is a local object, so the context must let go of it before the method
    // returns.
    ops.SetColorTransform(previous);
}
