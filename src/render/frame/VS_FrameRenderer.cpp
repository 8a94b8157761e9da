/*
 * Draws a scene's frame, or a single drawing, onto a canvas through a renderer adaptor. Setup
 * comes first: it makes the graphics context and fixes the mode, either drawing mode, which visits
 * levels one by one, or camera mode, which composes the scene and draws the result through its
 * camera. SetRenderScene then copies the composition order that camera mode needs. Drawing keeps
 * to one bracket: bind the canvas, BeginDraw, StartNewImage, draw, FinishImage, EndDraw. The
 * utilities at the end use a context of their own or lend the renderer a scene for one frame.
 */
#include "render/frame/VS_FrameRenderer.h"

#include "render/CGraphicOpsRend.h"
#include "render/GR_DrawingDecorators.h"
#include "render/GR_RendererAdaptor.h"
#include "render/VL_View.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "render/scene/AS_DopeSheetRenderer.h"
#include "render/scene/AS_LevelVisitors.h"

#include "canvas/VS_Canvas.h"
#include "core/geometry/UT_Measure.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/graphics/CGraphicOps.h"

#include <cmath>
#include <memory>
#include <vector>

// The view is deleted only if Setup made it. The canvas and the adaptor are not freed here.
VS_FrameRenderer::~VS_FrameRenderer()
{
    delete m_ops;
    delete m_order;
    if (m_ownsView)
        delete m_view;
}

// Null before Setup or when the context has no render part; the render methods then skip the
// adaptor calls but still open and close the canvas.
GR_RendererAdaptor* VS_FrameRenderer::Adaptor() const
{
    CGraphicOpsRend* part = m_ops ? CGraphicOpsRend::Of(*m_ops) : nullptr;
    return part ? part->m_adaptor : nullptr;
}

// May be called again to change the size, view or mode. The context is kept from the first call,
// and so is the adaptor, so a different adaptor passed later has no effect.
void VS_FrameRenderer::Setup(bool cameraMode, unsigned width, unsigned height, VS_Canvas* canvas, VL_View* view,
                             GR_RendererAdaptor* adaptor, int depth)
{
    m_canvas = canvas;
    if (m_canvas) {
        m_canvas->Create(width, height, unsigned(depth));
        m_canvas->SetWindowPos(0, 0, width, height);
    }
    if (!m_ops) {
        if (!adaptor)
            adaptor = CGraphicOpsRend::DefaultRenderer();
        m_ops = new CGraphicOps;
        if (CGraphicOpsRend* part = CGraphicOpsRend::Of(*m_ops)) {
            part->m_adaptor = adaptor;
            part->m_frameRender = true;
        }
    }
    if (m_ownsView)
        delete m_view;
    // Cleared before the new view is stored, so that a view supplied by the caller is never
    // deleted here.
    m_ownsView = false;
    m_view = view;
    if (!m_view) {
        if (cameraMode) {
            m_view = new VL_CameraView(VL_CameraView::NoFixedViewPoint, 1.0f);
        } else {
            auto* drawingView = new VL_DrawingView;
            // With no view given, the drawing view spans the whole coordinate world.
            drawingView->m_fieldSize = int32_t(UT_COORDINATE_WORLD_SIZE);
            m_view = drawingView;
        }
        m_ownsView = true;
    }
    m_ops->SetRenderMode(!cameraMode);
    m_ops->SetWindowCoord(0, 0, int(width), int(height));
    if (CGraphicOpsRend* part = CGraphicOpsRend::Of(*m_ops))
        part->m_view = m_view;
    // Converted to float first, since dividing the unsigned sizes would cut 1920 by 1080 down to 1
    // instead of about 1.78. A height of 0 leaves the view's ratio alone.
    if (height > 0)
        m_view->SetAspectRatio(double(float(width) / float(height)));
}

std::pair<unsigned, unsigned> VS_FrameRenderer::GetCanvasSize() const
{
    unsigned w = 0, h = 0;
    if (m_canvas)
        m_canvas->GetDimension(w, h);
    return {w, h};
}

// Call it after Setup, because the background needs the canvas and the order copy needs the
// context and its mode. Passing the current scene again does nothing, so a changed composition
// order is picked up only after setting another scene or null in between.
void VS_FrameRenderer::SetRenderScene(const CDopeSheetObj* scene)
{
    if (scene == m_scene)
        return;
    delete m_order;
    m_order = nullptr;
    m_scene = scene;
    if (!m_scene)
        return;
    if (m_canvas) {
        VS_RGBA background = m_scene->GetBackgroundColor();
        // Keeps the scene's colour but makes the background fully transparent.
        background.alpha = 0;
        m_canvas->SetBackground(background);
    }
    if (m_ops && !m_ops->IsInDrawingMode() && m_scene->GetSPCompositionOrder()) {
        // A copy is taken because the flags set below would otherwise change the scene's own
        // order.
        m_order = new AS_SPCompositionOrder(*m_scene->GetSPCompositionOrder());
        // Levels hidden in the scene-planning views still render.
        for (int i = 0; i < m_order->GetSize(); ++i)
            m_order->SetConsidered(i, true);
    }
}

// Runs the full bracket with nothing drawn, so a missing scene still yields a finished frame.
void VS_FrameRenderer::RenderEmpty()
{
    if (!m_ops || !m_canvas)
        return;
    GR_GraphicOpsCanvas bound(*m_ops, m_canvas);
    if (!m_canvas->BeginDraw(false, true, false))
        return;
    if (GR_RendererAdaptor* adaptor = Adaptor()) {
        adaptor->StartNewImage();
        adaptor->FinishImage();
    }
    m_canvas->EndDraw(true);
}

void VS_FrameRenderer::Render(int frame)
{
    if (!m_ops || !m_canvas || !m_view)
        return;
    if (!m_scene) {
        RenderEmpty();
        return;
    }
    // Attached before any level is drawn, so that colour ids are looked up in this scene's
    // palettes.
    m_ops->AttachPalettes(m_scene->GetPalList(), m_scene->GetDopeSheetId());
    GR_GraphicOpsCanvas bound(*m_ops, m_canvas);
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(*m_ops);
    if (!canvas || !canvas->BeginDraw(false, true, false))
        return;
    GR_RendererAdaptor* adaptor = Adaptor();
    if (adaptor)
        adaptor->StartNewImage();

    if (m_ops->IsInDrawingMode()) {
        m_view->SetupGraphicOps(*m_ops, frame);
        if (AS_SPCompositionOrder* order = m_scene->GetSPCompositionOrder()) {
            // Drawing mode reads the scene's own order, not the copy, so columns hidden there stay
            // hidden. They are drawn from index 0 upwards.
            const int count = order->GetVisibleSize(AS_COVisIdx::ColumnGroup);
            for (int i = 0; i < count; ++i) {
                if (AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, i)) {
                    AS_DopeSheetLevelDrawVisitor visitor(*m_ops, frame);
                    level->Accept(visitor);
                }
            }
        }
    } else {
        // The scene's current camera may be missing or of another type; the view and the
        // compositor then receive null.
        auto* camera = dynamic_cast<AS_CameraLevelObj*>(m_scene->GetCurrentCamera());
        m_view->SetCamera(camera);
        // The height test avoids a division by zero, and the view then keeps the target ratio it
        // had.
        if (camera && camera->GetHeight() != 0.0)
            m_view->SetTargetAspectRatio(double(float(camera->GetWidth()) / float(camera->GetHeight())));
        AS_DopeSheetCompositor compositor;
        AS_DopeSheetRenderData data;
        // Without an order copy nothing is composed, and the data handed to the renderer stays
        // empty.
        if (m_order)
            compositor.Compose(&data, m_order, frame, DopeSheetLevelId(-1), camera, false, false, false, true,
                               VL_ViewType::CameraView);
        SP_Cube bounds;
        data.GetBoundingCube(bounds);
        // The bounds come from the composed data, so composing has to precede this, and the view
        // must have camera, bounds and order before it sets up the context.
        m_view->SetSceneBounds(bounds);
        m_view->SetCompositionOrder(m_order);
        m_view->SetupGraphicOps(*m_ops, frame);
        AS_DopeSheetRenderer renderer;
        renderer.Draw(*m_ops, data, nullptr);
    }

    // The adaptor may only now write its pixels, as the software one does, so this must happen
    // while the canvas is still bound and open.
    if (adaptor)
        adaptor->FinishImage();
    canvas->EndDraw(true);
}

// Draws the levels the iterator covers, at its current frame. Camera mode has no such selection
// and renders the whole frame instead.
void VS_FrameRenderer::Render(const AS_CellIterator& it)
{
    if (!m_ops || !m_canvas || !m_view)
        return;
    if (!m_scene) {
        RenderEmpty();
        return;
    }
    const CDopeSheetObj* iteratorScene = it.GetDopeSheet();
    // The palette list belongs to the render scene, while the id is taken from the iterator's
    // scene when it has one.
    m_ops->AttachPalettes(m_scene->GetPalList(),
                          iteratorScene ? iteratorScene->GetDopeSheetId() : m_scene->GetDopeSheetId());
    GR_GraphicOpsCanvas bound(*m_ops, m_canvas);
    if (!m_ops->IsInDrawingMode()) {
        Render(it.GetCurrentFrame());
        return;
    }
    if (!m_canvas->BeginDraw(false, true, false))
        return;
    GR_RendererAdaptor* adaptor = Adaptor();
    if (adaptor)
        adaptor->StartNewImage();
    // Stepping through the levels moves the iterator, so a copy is used and the caller's stays
    // where it was.
    AS_CellIterator copy(it);
    m_view->SetupGraphicOps(*m_ops, copy.GetCurrentFrame());
    std::vector<AS_DopeSheetLevelObj*> levels;
    levels.push_back(copy.GetCurrentLevelPtr());
    while (copy.NextLevel())
        levels.push_back(copy.GetCurrentLevelPtr());
    // Drawn last to first: the first level of the selection ends on top.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        if (!*level)
            continue;
        AS_DopeSheetLevelDrawVisitor visitor(*m_ops, it.GetCurrentFrame());
        (*level)->Accept(visitor);
    }
    if (adaptor)
        adaptor->FinishImage();
    m_canvas->EndDraw(true);
}

// ---- single drawings and media ----

void VS_RenderUtil::RenderDrawing(GR_DrawingObj* drawing, CDopeSheetObj* scene, VS_Canvas* canvas,
                                  const VS_RGBA& background, GR_RendererAdaptor* adaptor, bool, bool enlarge)
{
    if (!canvas)
        return;
    // A context and view of their own keep this call independent of any frame renderer.
    CGraphicOps ops;
    if (!adaptor)
        adaptor = CGraphicOpsRend::DefaultRenderer();
    if (CGraphicOpsRend* part = CGraphicOpsRend::Of(ops))
        part->m_adaptor = adaptor;
    VL_DrawingView view;
    if (scene)
        ops.AttachPalettes(scene->GetPalList(), scene->GetDopeSheetId());

    // With nothing to draw, the canvas is just opened and closed and the adaptor is not involved.
    if (!drawing) {
        if (canvas->BeginDraw(false, true, false))
            canvas->EndDraw(true);
        return;
    }
    unsigned width = 0, height = 0;
    canvas->GetDimension(width, height);
    ops.SetWindowCoord(0, 0, int(width), int(height));
    // Covers the background set further down; the matching restore is after the inner block, when
    // the canvas is no longer bound.
    canvas->SaveGraphicState();

    GR_Box2d box = drawing->GetWorldBBox();
    if (enlarge)
        box.Enlarge(100.0);
    if (!box.IsEmpty()) {
        const double w = box.GetWidth(), h = box.GetHeight();
        // The field takes the longer side, rounded up so the drawing is not cut: 640.2 by 300
        // gives 641. An empty box leaves the view's default field and centre.
        view.m_fieldSize = int32_t(std::ceil(w > h ? w : h));
        view.m_centerX = box.GetCenter().x;
        view.m_centerY = box.GetCenter().y;
    }
    if (height > 0)
        view.SetAspectRatio(double(width) / double(height));

    {
        GR_GraphicOpsCanvas bound(ops, canvas);
        view.SetupGraphicOps(ops, 0);
        canvas->SetBackground(background);
        if (canvas->BeginDraw(false, true, false)) {
            adaptor->StartNewImage();
            // A drawing without a decorator leaves an image with just the background.
            if (GR_DrawingObjDecoratorBase* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(drawing))
                decorator->Draw(ops);
            adaptor->FinishImage();
            canvas->EndDraw(true);
        }
    }
    canvas->RestoreGraphicState();
}

void VS_RenderUtil::RenderDrawing(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* scene, VS_Canvas* canvas,
                                  const VS_RGBA& background, GR_RendererAdaptor* adaptor, bool camera, bool enlarge)
{
    // A null drawing, or one holding another kind of object, becomes null here and takes the empty
    // path above.
    GR_DrawingObj* object = drawing ? dynamic_cast<GR_DrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    RenderDrawing(object, scene, canvas, background, adaptor, camera, enlarge);
}

// Renders a media item through its scene's default camera, resized to the canvas. The current
// camera and the default camera's size are put back afterwards, but default levels that were added
// remain. True means the media had a scene to render, not that anything was drawn.
bool VS_RenderUtil::RenderMedia(VS_FrameRenderer& renderer, AS_MediaObj* media, unsigned frame)
{
    if (!media)
        return false;
    AS_CellIterator it;
    if (!media->GetCellIterator(it) || !it.GetDopeSheet())
        return false;
    CDopeSheetObj* scene = it.GetDopeSheet();
    // Used when no project is open.
    int projectWidth = 500, projectHeight = 375;
    if (CAnimationSetObj::s_pAS) {
        projectWidth = CAnimationSetObj::s_pAS->GetCameraWidth();
        projectHeight = CAnimationSetObj::s_pAS->GetCameraHeight();
    }
    scene->AddDefaultLevels(projectWidth, projectHeight);
    AS_DopeSheetLevelObj* current = scene->GetCurrentCamera();
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(scene->GetDefaultCamera());
    // The previous camera is read before this switch so it can be restored at the end.
    scene->SetCurrentCamera(scene->GetDefaultCamera());

    double width = 0.0, height = 0.0;
    if (camera) {
        width = camera->GetWidth();
        height = camera->GetHeight();
        const std::pair<unsigned, unsigned> size = renderer.GetCanvasSize();
        // Gives the camera the canvas's proportions, so Render's target ratio matches the picture
        // being filled.
        camera->SetWidth(double(size.first));
        camera->SetHeight(double(size.second));
    }
    renderer.SetRenderScene(scene);
    renderer.Render(int(frame));
    // Drops the renderer's scene pointer and its order copy, so neither outlives this call. A
    // scene set before the call is not restored.
    renderer.SetRenderScene(nullptr);
    if (camera) {
        camera->SetWidth(width);
        camera->SetHeight(height);
    }
    scene->SetCurrentCamera(current);
    return true;
}

// A media item whose only visible level is a drawing level is framed on that drawing's own bounds;
// two visible levels, or one of another type, go through the camera. The canvas, background and
// adaptor passed in matter only for the first case, as the second uses those of the renderer.
bool VS_RenderUtil::RenderMediaAsSceneOrDrawing(VS_Canvas* canvas, const VS_RGBA& background,
                                                GR_RendererAdaptor* adaptor, VS_FrameRenderer& renderer,
                                                AS_MediaObj* media, unsigned frame, bool camera, bool enlarge)
{
    if (!media)
        return false;
    AS_CellIterator it;
    if (media->GetCellIterator(it) && it.GetDopeSheet() && it.GetCompositionOrder()) {
        AS_SPCompositionOrder* order = it.GetCompositionOrder();
        if (order->GetVisibleSize(AS_COVisIdx::AllGroup) == 1) {
            const int index = order->GetIdxFromVisIdx(AS_COVisIdx::AllGroup, 0);
            auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelPtr(static_cast<unsigned>(index)));
            if (index >= 0 && level) {
                RenderDrawing(level->GetDrawing(frame), it.GetDopeSheet(), canvas, background, adaptor, camera,
                              enlarge);
                return true;
            }
        }
    }
    return RenderMedia(renderer, media, frame);
}
