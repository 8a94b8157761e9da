/*
 * Paints and picks a scene through one list of overlay entries and translates the view's pan and
 * zoom into scroll positions. AttachCanvasObj builds the list once; Draw runs it for the screen
 * and BuildPickingCanvas runs the same list again for hit testing, told apart by the pick mode in
 * the graphic operations. The scene adapter goes near the front because it leaves the current
 * element's model matrix behind, which PlaceCurrentDrawing loads for the drawing, grid and tool
 * entries after it. Observer callbacks don't paint; they refresh cameras, paths or background and
 * invalidate the canvas. The camera view adds the grid and onion skin controls, which must exist
 * before the list is built, and two popup menus.
 */
#include "views/scene/CSceneView.h"

#include "app/shell/MainApplication.h"
#include "canvas/VS_Canvas.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/C3DFunction.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_PickingCanvas.h"
#include "render/VL_View.h"
#include "render/overlays/GR_OnionSkin.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/grid/CGridControl.h"
#include "views/scene/CScenePickableInterface.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolsSettings.h"

#include <QContextMenuEvent>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

// Looks texts up under the fixed context CMainSceneView, so translations must be filed there; a
// text without one comes back unchanged.
UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("CMainSceneView", text));
}

// The neighbours wide picking looks at, nearest first.
const int kWideOffsets[24][2] = {{0, -1}, {1, 0},   {0, 1},   {-1, 0}, {1, 1},   {-1, 1},  {-1, -1}, {1, -1},
                                 {2, 0},  {0, -2},  {-2, 0},  {0, 2},  {2, 1},   {2, -1},  {-2, 1},  {-2, -1},
                                 {1, -2}, {-1, -2}, {1, 2},   {-1, 2}, {2, 2},   {2, -2},  {-2, 2},  {-2, -2}};

using SceneEntry = CCanvasObjFunctionAdapter<CSceneView>;

} // namespace

// The fixed factor between view units and scroll units: fourteen steps of 4/3, about 56.123. The
// range, dimension and position methods all use it, so changing it in one of them alone would make
// the scroll bars disagree with the picture.
double CSceneView::ScrollScale()
{
    return std::pow(4.0 / 3.0, 14.0);
}

// The settings may be null; otherwise the view observes them from here until its destructor, so
// they must outlive the view.
CSceneView::CSceneView(CAnimationSetObj* document, SPO_SettingsMgr* settings, bool useSceneBackground,
                       const char* objectName)
    : VZT_BaseDrawingView(document, useSceneBackground, objectName), m_settings(settings),
      m_pickingCanvas(std::make_unique<GR_PickingCanvas>())
{
    RenderContext().SetRenderMode(false);
    if (m_settings)
        m_settings->AddObserver(this);
}

CSceneView::~CSceneView()
{
    // The picking canvas is released first, while the rest of the view, including the adapter
    // deleted below, still exists.
    m_pickingCanvas.reset();
    if (m_settings)
        m_settings->RemoveObserver(this);
    // The current-drawing adapter is drawn through a function entry, so the
    // overlay list does not own it.
    delete GetCellIteratorCanvasAdapter();
}

// ---------------------------------------------------------------- set-up

CSceneToolManagerInterface* CSceneView::GetSceneToolManager() const
{
    // Null without an environment, and also when the environment's manager doesn't implement the
    // scene view interface; callers have to test for it.
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    return environment ? dynamic_cast<CSceneToolManagerInterface*>(environment->GetScenePlanningToolManager())
                       : nullptr;
}

// Points the grid and onion skin controls at the canvas they work on. Null detaches them, which
// OnDisconnect uses so that they don't keep a canvas the view has given up.
void CSceneView::BindControls(CCanvas* canvas)
{
    if (COnionSkinControl* onion = GetOnionSkinControl())
        onion->SetCanvas(canvas);
    if (CGridControl* grid = GetGridControl())
        grid->SetCanvas(canvas);
}

void CSceneView::OnInitialUpdate()
{
    BindControls(GetCanvas());
    CCanvasView::OnInitialUpdate();
    SetupVisualCanvas();
    // The flag keeps a second initial update from appending every entry again, which would draw
    // each of them twice.
    if (!m_canvasObjAttached) {
        AttachCanvasObj();
        m_canvasObjAttached = true;
    }
}

void CSceneView::OnDisconnect()
{
    CCanvasView::OnDisconnect();
    BindControls(nullptr);
}

// Fills the overlay list in painting order: camera paper and scene, grid underlay, onion skin,
// current drawing, drawing overlay, grid overlay, tool feedback. The scene has to come before the
// entries that call PlaceCurrentDrawing, since they use the matrix its paint leaves. Grid and
// onion skin entries are added only if the controls exist at this moment; one created later gets
// no entry.
void CSceneView::AttachCanvasObj()
{
    CCanvas* list = GetCanvas();
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    if (CSceneToolManagerInterface* scene = GetSceneToolManager())
        m_sceneAdapter = scene->CreateSceneCanvasAdapter(GetDrawingToolManager(), m_settings,
                                                         environment ? environment->GetView() : nullptr,
                                                         GetOnionSkinControl());
    // The camera frame's paper goes down first, with the scene.
    auto* first = new GR_ComplexCanvasObj;
    first->Append(new SceneEntry(this, &CSceneView::DrawCameraPaper));
    // The complex object takes the adapter into the list; m_sceneAdapter stays as a plain pointer
    // for PlaceCurrentDrawing and Draw, which is why the destructor doesn't delete it.
    if (m_sceneAdapter)
        first->Append(m_sceneAdapter);
    list->AddCanvasObj(first);
    const bool grid = GetGridControl() != nullptr;
    const bool onion = GetOnionSkinControl() != nullptr;
    if (grid)
        list->AddCanvasObj(new SceneEntry(this, &CSceneView::DrawGridUnderlay));
    if (onion)
        list->AddCanvasObj(new SceneEntry(this, &CSceneView::DrawOnionSkin));
    // Made before its entry is added, though DrawCurrentDrawing looks it up again at each paint
    // and does nothing if there is none.
    CreateCellIteratorCanvasAdapter();
    list->AddCanvasObj(new SceneEntry(this, &CSceneView::DrawCurrentDrawing));
    list->AddCanvasObj(new SceneEntry(this, &CSceneView::DrawDrawingOverlay));
    if (grid)
        list->AddCanvasObj(new SceneEntry(this, &CSceneView::DrawGridOverlay));
    list->AddCanvasObj(new SceneEntry(this, &CSceneView::DrawToolFeedback));
    // The overlay part starts at the last entry, the tool feedback. In a list that began empty,
    // grid and onion skin give seven entries and a start of 6; without both there are four and the
    // start is 3.
    list->SetOverlayStart(static_cast<unsigned>(list->Count() - 1));
}

// Chooses who handles input. The drawing tools get it only in a camera view, when their manager is
// current and a tool with a nonzero ID is chosen; otherwise it goes to the scene-planning tools.
// The second path also makes this view the manager's current one, so the call is more than a
// getter.
DT_ToolManager* CSceneView::GetToolManager()
{
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    if (!environment)
        return nullptr;
    DT_DrawingToolManagerInterface* drawing = environment->GetDrawingToolManager();
    const VL_View* view = environment->GetView();
    if (drawing && drawing->IsCurrentToolManager() && drawing->GetDrawingToolID() != 0 && view &&
        view->GetViewType() == VL_ViewType::CameraView)
        return dynamic_cast<DT_ToolManager*>(drawing);
    if (CSceneToolManagerInterface* scene = GetSceneToolManager())
        scene->SetCurrentView(this);
    return dynamic_cast<DT_ToolManager*>(environment->GetScenePlanningToolManager());
}

// True when the current drawing can be worked on in this view: selection and decoration are being
// drawn, the view is a camera view, the current level is a vector drawing or page level, and a
// drawing tool is active. It decides both whether the drawing entries paint and which popup menu
// opens, so a change here affects both.
bool CSceneView::IsValidDrawingContext() const
{
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    if (!environment || !m_drawSelectionAndDecorationNow)
        return false;
    const VL_View* view = environment->GetView();
    if (!view || view->GetViewType() != VL_ViewType::CameraView)
        return false;
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    if (!level || (level->GetLevelType() != AS_DopeSheetLevelType::kVectorDrawing &&
                   level->GetLevelType() != AS_DopeSheetLevelType::kPage))
        return false;
    const DT_DrawingToolManagerInterface* drawing = environment->GetDrawingToolManager();
    return drawing && drawing->IsCurrentToolManager() && drawing->GetDrawingToolID() != 0;
}

void CSceneView::Repaint()
{
    // Paints now, not at the next pass of the event loop.
    if (auto* canvas = dynamic_cast<VZSCanvasImplementation*>(GetWidget()))
        canvas->Repaint();
    else if (QWidget* widget = GetWidget())
        widget->repaint();
}

// ---------------------------------------------------------------- overlay entries

bool CSceneView::PlaceCurrentDrawing(CGraphicOps& ops)
{
    // On false the matrix in ops is left alone and the caller must draw nothing, as it would land
    // in whatever placement the previous entry used.
    if (!IsValidDrawingContext())
        return false;
    // Loaded anew for each entry, because the entries before it may have changed the model matrix.
    ops.SetModelMatrix(m_sceneAdapter ? m_sceneAdapter->GetCurrentModelMatrix() : VS_Matrix::CreateIdentity());
    return true;
}

void CSceneView::DrawCameraPaper(CGraphicOps& ops)
{
    VS_RGBA colour;
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    const VL_View* view = environment ? environment->GetView() : nullptr;
    const AS_CameraLevelObj* camera = view ? view->GetCamera() : nullptr;
    // The paper is for the screen alone: picking and recording passes skip it, so it can't be hit.
    // CameraPaperColour is asked last and fills colour; false means there is no paper to draw.
    if (!canvas || !camera || ops.m_pickMode != CGraphicOps::NoPicking || canvas->IsRecording() ||
        !CameraPaperColour(colour))
        return;
    // The camera frame before the view's own mapping spans x -1..1 and y
    // -1/aspect..1/aspect; laid at the far end of the depth range, it hides
    // nothing drawn after it.
    const double w = camera->GetWidth(), h = camera->GetHeight();
    // Half the frame's height when its half width is 1. A camera 4 wide and 3 high gives 3 / 4 =
    // 0.75, which is also the fallback when either size is not positive.
    const float y = float(w > 0 && h > 0 ? h / w : 0.75);
    const float z = 0.999f;
    VS_Matrix projection;
    // The projection is kept by hand and set again after RestoreGraphicState, and the model matrix
    // is reloaded from ops, so the scene drawn next finds both as they were before the paper.
    canvas->GetProjectionMatrix(projection);
    canvas->SaveGraphicState();
    canvas->SetProjectionMatrix(view->GetGrabberMatrix());
    canvas->SetModelMatrix(VS_Matrix::CreateIdentity());
    // The depth test passes regardless of what the depth buffer holds, so the paper is laid down
    // even over leftover depth values.
    canvas->SetDepthTest(VS_CanvasObjBuilder::DepthAlways);
    canvas->AddColor(colour);
    canvas->BeginTriangleStrip();
    canvas->AddVertice(VS_Vector(-1.0f, -y, z));
    canvas->AddVertice(VS_Vector(1.0f, -y, z));
    canvas->AddVertice(VS_Vector(-1.0f, y, z));
    canvas->AddVertice(VS_Vector(1.0f, y, z));
    canvas->EndObject();
    canvas->RestoreGraphicState();
    canvas->SetProjectionMatrix(projection);
    canvas->SetModelMatrix(ops.GetModelMatrix());
}

void CSceneView::DrawGridUnderlay(CGraphicOps& ops)
{
    if (PlaceCurrentDrawing(ops))
        if (CGridControl* grid = GetGridControl())
            grid->DrawUnderlay(ops);
}

void CSceneView::DrawOnionSkin(CGraphicOps& ops)
{
    // The scene canvas adapter draws the onion skin with the scene.
    PlaceCurrentDrawing(ops);
}

void CSceneView::DrawCurrentDrawing(CGraphicOps& ops)
{
    if (PlaceCurrentDrawing(ops))
        if (GlobalCellIteratorCanvasAdapter* adapter = GetCellIteratorCanvasAdapter())
            adapter->Draw(ops);
}

void CSceneView::DrawDrawingOverlay(CGraphicOps& ops)
{
    if (PlaceCurrentDrawing(ops))
        if (DT_DrawingToolManager* tools = GetDrawingToolManager())
            tools->DrawDrawingOverlay(ops);
}

void CSceneView::DrawGridOverlay(CGraphicOps& ops)
{
    if (PlaceCurrentDrawing(ops))
        if (CGridControl* grid = GetGridControl())
            grid->DrawOverlay(ops);
}

void CSceneView::DrawToolFeedback(CGraphicOps& ops)
{
    if (PlaceCurrentDrawing(ops))
        if (DT_DrawingToolManager* tools = GetDrawingToolManager())
            tools->Draw(ops);
}

// ---------------------------------------------------------------- painting

VS_Canvas* CSceneView::ShownCanvas()
{
    // Prefers the canvas the overlay list is attached to and falls back to the view's own.
    // Painting and the validity test for picking both go through here, so they refer to the same
    // canvas.
    VS_Canvas* canvas = GetCanvas() ? GetCanvas()->GetCanvas() : nullptr;
    return canvas ? canvas : GetVisualCanvas();
}

// Paints the whole view. The tool setting, smoothing and palettes are handed over before the list
// runs, since its entries draw with them; they are read at every paint, so a changed preference
// needs only an invalidation.
void CSceneView::Draw(CGraphicOps& ops)
{
    if (DT_DrawingToolManager* tools = GetDrawingToolManager())
        if (m_sceneAdapter && tools->GrabToolSettings())
            m_sceneAdapter->SetCurrentDrawingOnTop(tools->GrabToolSettings()->GetDrawOnTop());
    if (VS_Canvas* canvas = ShownCanvas()) {
        canvas->SetSmoothing(PR_Preferences::GetInstance()->m_smoothDrawings);
        canvas->SetTransparency(true);
    }
    if (CDopeSheetObj* scene = document() ? document()->GetCurrentDopeSheet() : nullptr)
        ops.AttachPalettes(scene->GetPalList(), scene->GetDopeSheetId());
    // Draw mode 1 holds for the list alone; the previous mode is put back because ops is shared
    // with other drawing.
    const int32_t previous = ops.GetDrawMode();
    ops.SetDrawMode(1);
    CSceneToolManagerInterface* scene = GetSceneToolManager();
    // Without a scene tool manager, or before it has a camera view, the list isn't run and the
    // view shows no scene.
    if (scene && scene->GetCameraView())
        GetCanvas()->Draw(ops);
    ops.SetDrawMode(previous);
}

// ---------------------------------------------------------------- picking

bool CSceneView::BuildPickingCanvas()
{
    VS_Canvas* shown = ShownCanvas();
    // Reuses the last picking image while it still matches the shown canvas, so repeated picks
    // don't redraw the scene.
    if (m_pickingCanvas->IsValid(shown))
        return true;
    CGraphicOps& ops = *GetGrOps();
    if (!m_pickingCanvas->BeginDrawForPicking(GetVisualPickingCanvas(), ops))
        return false;
    if (CDopeSheetObj* scene = document() ? document()->GetCurrentDopeSheet() : nullptr)
        ops.AttachPalettes(scene->GetPalList(), scene->GetDopeSheetId());
    // Entries read this mode to behave differently when picking; DrawCameraPaper, for one, draws
    // nothing. It must return to NoPicking below, or the next screen paint would lose the paper.
    ops.m_pickMode = CGraphicOps::PickSceneObjects;
    GetCanvas()->DrawAllCanvasObj(ops, 0);
    m_pickingCanvas->EndDraw();
    // Ties the picking image to the paint it was made from, so that a later paint can be
    // recognised as newer. With no shown canvas there is nothing to stamp.
    if (shown)
        m_pickingCanvas->SetDrawingStamp(shown->GetDrawCounter());
    ops.m_pickMode = CGraphicOps::NoPicking;
    m_pickingCanvas->EndPicking();
    return true;
}

// Finds the scene object at a point, or null. With wide set, the 24 pixels around it, up to two
// away in each direction, compete by priority as well, which makes thin handles easier to hit.
CScenePickableInterface* CSceneView::PerformPicking(const UT_Point& point, bool wide)
{
    // Validity is asked again after a successful build, since a build alone doesn't prove that the
    // image matches the shown canvas.
    if (!BuildPickingCanvas() || !m_pickingCanvas->IsValid(ShownCanvas()))
        return nullptr;
    m_pickingCanvas->BeginPicking(GetVisualPickingCanvas(), *GetGrOps());
    auto pickAt = [this](int x, int y) {
        // The cast turns a picked object of another kind into null, so it counts as nothing
        // picked.
        return dynamic_cast<CScenePickableInterface*>(m_pickingCanvas->PickAt(x, y, 0));
    };
    CScenePickableInterface* result = pickAt(point.x, point.y);
    if (wide) {
        // An empty centre starts at 0, so a neighbour needs a priority of at least 1 to be taken.
        int best = result ? result->GetPickingPriority() : 0;
        for (const auto& offset : kWideOffsets) {
            CScenePickableInterface* near = pickAt(point.x + offset[0], point.y + offset[1]);
            // Strictly greater, so ties go to the centre and then to the earlier offset. With
            // priority 1 at the centre and 3 at both (0, -1) and (2, 0), the object at (0, -1)
            // wins.
            if (near && near->GetPickingPriority() > best) {
                result = near;
                best = near->GetPickingPriority();
            }
        }
    }
    m_pickingCanvas->EndPicking();
    return result;
}

// ---------------------------------------------------------------- scroll geometry

double CSceneView::Rotation() const
{
    // The view in the render context comes first, then the environment's; without either the
    // rotation is 0.
    const CGraphicOpsRend* part = CGraphicOpsRend::Of(RenderContext());
    if (part && part->m_view)
        return part->m_view->GetRotation();
    const VZSEditorEnvironmentInterface* environment = GetEnvironment();
    const VL_View* view = environment ? environment->GetView() : nullptr;
    return view ? view->GetRotation() : 0.0;
}

double CSceneView::ZoomFactor() const
{
    const VZSEditorEnvironmentInterface* environment = GetEnvironment();
    const VL_View* view = environment ? environment->GetView() : nullptr;
    return view ? view->GetCurrentZoomFactor() : 1.0;
}

void CSceneView::GetWorldHorizontalMinMaxRange(int& min, int& max) const
{
    // 40 * 56.123 is about 2244.9, cut to 2244 before multiplying by 25, so the range runs from
    // -56100 to 56100. Cutting first keeps both ends whole multiples of 25.
    min = int(std::trunc(-40.0 * ScrollScale())) * 25;
    max = int(std::trunc(40.0 * ScrollScale())) * 25;
}

void CSceneView::GetWorldVerticalMinMaxRange(int& min, int& max) const
{
    GetWorldHorizontalMinMaxRange(min, max);
}

void CSceneView::GetCanvasDimension(int& width, int& height) const
{
    // Zooming in shrinks the part of the range the window covers: at zoom 2 the scale falls from
    // about 56.12 to 28.06.
    const float s = float(ScrollScale() / ZoomFactor());
    CanvasDimensionFor(s, width, height);
}

// Turns the view offset into whole scroll units: scaled by about 2244.9, rotated, with x negated.
// At rotation 0 an offset of (0.1, 0) gives x = -224 and y = 0. Without a view the offset counts
// as zero.
void CSceneView::GetCanvasPosition(int& x, int& y) const
{
    const VZSEditorEnvironmentInterface* environment = GetEnvironment();
    const VL_View* view = environment ? environment->GetView() : nullptr;
    const GR_Point2d offset = view ? view->GetViewOffset() : GR_Point2d(0.0, 0.0);
    const double size = ScrollScale() * 40.0;
    const GR_Point2d v = Rotated(GR_Point2d(offset.x * size, offset.y * size), Rotation());
    x = int(-v.x);
    y = int(v.y);
}

void CSceneView::SetCanvasPosition(int x, int y)
{
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    VL_View* view = environment ? environment->GetView() : nullptr;
    if (!view)
        return;
    // Undoes GetCanvasPosition step by step: the sign of x first, then the opposite rotation, then
    // the scale. The two must change together. The fraction cut there isn't recovered, so x = -224
    // comes back as an offset of about 0.0998, not 0.1.
    const double size = ScrollScale() * 40.0;
    const GR_Point2d v = Rotated(GR_Point2d(-double(x), double(y)), -Rotation());
    view->SetViewOffset(v.x / size, v.y / size);
}

int CSceneView::GetHorizontalUnitIncrement() const
{
    // One scroll step covers less of the scene the closer the zoom: 200 units at zoom 1, 50 at
    // zoom 4. Above zoom 200 the division is cut to 0, and the lower bound of 1 keeps scrolling
    // possible.
    const int n = int(200.0 / ZoomFactor());
    return n >= 2 ? n : 1;
}

// Pulls the canvas back into the scroll range. With a width of 20000, x = 40000 becomes 56100 -
// 20000 = 36100.
void CSceneView::ValidatePosition()
{
    int x = 0, y = 0;
    GetCanvasPosition(x, y);
    int hMin = 0, hMax = 0, vMin = 0, vMax = 0;
    GetWorldHorizontalMinMaxRange(hMin, hMax);
    GetWorldVerticalMinMaxRange(vMin, vMax);
    int w = 0, h = 0;
    GetCanvasDimension(w, h);
    // The minimum is applied last: a canvas wider than the range sits at it.
    const int nx = std::max(hMin, std::min(x, hMax - w));
    const int ny = std::max(vMin, std::min(y, vMax - h));
    // Written only when the clamp changed something; storing an unchanged position would replace
    // the offset with its truncated value and shift the picture slightly.
    if (nx != x || ny != y)
        SetCanvasPosition(nx, ny);
}

double CSceneView::GetTargetAspectRatio() const
{
    const VZSEditorEnvironmentInterface* environment = GetEnvironment();
    const VL_View* view = environment ? environment->GetView() : nullptr;
    const AS_CameraLevelObj* camera = view ? view->GetCamera() : nullptr;
    // A missing camera or a zero height gives a square, which also avoids the division by zero.
    if (!camera || camera->GetHeight() == 0.0)
        return 1.0;
    return camera->GetWidth() / camera->GetHeight();
}

// ---------------------------------------------------------------- observers

void CSceneView::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // Kind 6 only announces the current scene's change; kind 5 follows.
    if (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanging)
        return;
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    VL_View* view = environment ? environment->GetView() : nullptr;
    switch (data.m_category) {
    case AS_DopeSheetUpdateData::ScenePlanningCategory:
        // A moved spline point leaves the peg's motion path out of date, so it is marked dirty
        // before the repaint requested at the end.
        if (data.m_kind == AS_DopeSheetUpdateData::SplinePointChanged)
            if (auto* peg = dynamic_cast<AS_PegLevelBase*>(data.m_level))
                if (C3DFunction* path = peg->GetPegMotionPath())
                    path->MakeDirty();
        break;
    case AS_DopeSheetUpdateData::PreferencesCategory:
        UpdateCanvasBackgroundColor();
        break;
    case AS_DopeSheetUpdateData::SceneCategory:
        // The view lets go of its camera while the scene is still being removed, so it doesn't
        // hold a pointer into a scene that is going away. The branch below sets the camera of
        // whichever scene is current afterwards, or null.
        if (data.m_kind == AS_DopeSheetUpdateData::SceneRemoving) {
            if (view)
                view->SetCamera(nullptr);
        } else if (data.m_kind == AS_DopeSheetUpdateData::SceneRemoved ||
                   data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanged) {
            CDopeSheetObj* scene = document() ? document()->GetCurrentDopeSheet() : nullptr;
            if (view)
                view->SetCamera(scene ? dynamic_cast<AS_CameraLevelObj*>(scene->GetCurrentCamera()) : nullptr);
            UpdateCanvasBackgroundColor();
        } else if (data.m_kind == AS_DopeSheetUpdateData::SceneRenamed) {
            UpdateCanvasBackgroundColor();
        }
        break;
    default:
        break;
    }
    // Reached for every category, including those the switch ignores, so any document change but
    // the early announcement asks for a repaint.
    InvalidateCanvas();
}

void CSceneView::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    // Only states that can change the picture ask for a repaint; playback ticks and steps are
    // among them, which is how the view follows playback.
    switch (data.m_state) {
    case AS_CellIteratorObserverData::FrameMoved:
    case AS_CellIteratorObserverData::SelectionChanged:
    case AS_CellIteratorObserverData::SceneReset:
    case AS_CellIteratorObserverData::PlaybackTick:
    case AS_CellIteratorObserverData::PlaybackStep:
    case AS_CellIteratorObserverData::PlaybackStopped:
        InvalidateCanvas();
        break;
    default:
        break;
    }
}

void CSceneView::OnUpdateSPSettings(const SPO_SettingsUpdateData& data)
{
    // The playback range is no part of the picture.
    if (data.m_kind == SPO_SettingsUpdateData::PlaybackStartFrame ||
        data.m_kind == SPO_SettingsUpdateData::PlaybackEndFrame ||
        data.m_kind == SPO_SettingsUpdateData::PlaybackFreeRange)
        return;
    InvalidateCanvas();
}

void CSceneView::OnCenterOnMouse()
{
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    DT_DrawingToolManagerInterface* tools = environment ? environment->GetDrawingToolManager() : nullptr;
    // Centring moves the picture under the pointer, so it is refused while a drawing tool is in
    // use, and also when there are no drawing tools.
    if (!tools || tools->ToolInUse())
        return;
    CCanvasView::OnCenterOnMouse();
}

// ---------------------------------------------------------------- camera view

CMainSceneView::CMainSceneView(CAnimationSetObj* document, SPO_SettingsMgr* settings, bool useSceneBackground,
                               const char* objectName)
    : CSceneView(document, settings, useSceneBackground, objectName)
{
    // Both controls are made before the initial update, because AttachCanvasObj adds entries just
    // for controls it finds. They also come before the early return below, so a view without a
    // shortcut registry still has them.
    InitGridControl();
    InitOnionSkinControl();

    UI_Accelerators* registry = UI_Accelerators::GetInstance();
    if (!registry)
        return;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
    try {
        RM_GuiResource::RM_LoadMenus(UT_String("canvas_popup_menus.xml"), *registry, GUT_MainWindow::Get(), &menus);
    } catch (const std::exception& e) {
        // A broken menu file leaves the view without its menus, never without the view.
        qWarning("camera view popup menus: %s", e.what());
    }
    const UT_String camera(QCoreApplication::translate("Menu", "camera"));
    const UT_String drawing(QCoreApplication::translate("Menu", "drawing"));
    // Keeps the two menus this view uses, matched by their translated names, and deletes the
    // others from the file, since the local map is about to go and nothing else here would hold
    // them.
    for (auto& [name, elem] : menus) {
        if (name == camera && !m_cameraMenu)
            m_cameraMenu = elem.menu;
        else if (name == drawing && !m_drawingMenu)
            m_drawingMenu = elem.menu;
        else
            delete elem.menu;
    }
}

CMainSceneView::~CMainSceneView()
{
    // Either may be null if its menu was never loaded; deleting null does nothing.
    delete m_cameraMenu.data();
    delete m_drawingMenu.data();
}

void CMainSceneView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even when there is no menu to show, so the event doesn't travel on to the parent
    // widget.
    event->accept();
    QMenu* menu = IsValidDrawingContext() ? m_drawingMenu.data() : m_cameraMenu.data();
    m_lastMenu = menu;
    if (menu)
        RunPopupMenu(menu, event->globalPos());
}

void CMainSceneView::RunPopupMenu(QMenu* menu, const QPoint& globalPos)
{
    // Blocks until the menu closes.
    menu->exec(globalPos);
}

void CMainSceneView::OnShowCurrentDrawingOnTop()
{
    DT_DrawingToolManager* tools = GetDrawingToolManager();
    if (!tools || !tools->GrabToolSettings())
        return;
    DT_ToolsSettings* settings = tools->GrabToolSettings();
    // Only the tool setting is flipped here; the next Draw passes it to the scene adapter, hence
    // the repaint request.
    settings->SetDrawOnTop(!settings->GetDrawOnTop());
    InvalidateCanvas();
}

void CMainSceneView::OnUpdateShowCurrentDrawingOnTop(GUT_CmdUI* cmd)
{
    DT_DrawingToolManager* tools = GetDrawingToolManager();
    if (cmd && tools && tools->GrabToolSettings())
        cmd->SetCheck(tools->GrabToolSettings()->GetDrawOnTop(), true);
}

void CMainSceneView::OnShowSceneBGColor()
{
    PR_Preferences* preferences = PR_Preferences::GetInstance();
    preferences->m_useSceneBGColorInSV = !preferences->m_useSceneBGColorInSV;
    // The change is announced through the document's notifier instead of repainting this view
    // alone, so other observers learn of it too. Without a document the preference is still
    // flipped, but nobody is told.
    if (AS_DopeSheetObservable* proxy = document() ? document()->GetDopeSheetNotifProxy() : nullptr)
        proxy->NotifyPreferences(nullptr);
}

void CMainSceneView::OnUpdateShowSceneBGColor(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    const bool on = PR_Preferences::GetInstance()->m_useSceneBGColorInSV;
    cmd->SetCheck(on, false);
    const UT_String what = Tr("&Scene Background Colour");
    cmd->SetText(UT_FormatMessage(Tr(on ? "Show %S" : "Hide %S").c_str(), what.c_str()));
}
