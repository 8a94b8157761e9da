#pragma once
// The scene views' company in tests, until the scene-planning tools exist: a
// recording scene twin that makes a stand-in scene canvas adapter with a
// known placement, a recording drawing twin, pickables of a chosen priority
// and a canvas whose picking image the stand-in adapter writes pixel by
// pixel.

#include "canvas/painter/VS_CanvasCG.h"
#include "core/geometry/VS_Matrix.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "views/scene/CScenePickableInterface.h"
#include "views/scene/CSceneToolManagerInterface.h"
#include "views/tools/DT_ToolManager.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ScenePickable : public CScenePickableInterface {
public:
    ScenePickable(int priority, std::string name) : priority(priority), name(std::move(name)) {}
    int GetPickingPriority() const override { return priority; }
    int priority;
    std::string name;
};

// An off-screen canvas whose pixels the test (or the stand-in adapter)
// sets; everything else reads black.
class PixelCanvas : public VS_CanvasCG {
public:
    PixelCanvas(unsigned w, unsigned h) : VS_CanvasCG(w, h, false) {}
    VS_RGBA GetPixel(unsigned x, unsigned y) override
    {
        auto it = pixels.find({int(x), int(y)});
        return it == pixels.end() ? VS_RGBA(0, 0, 0, 255) : it->second;
    }
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override
    {
        if (clear)
            pixels.clear();
        return VS_CanvasCG::BeginDraw(backBuffer, clear, copyFront);
    }
    std::map<std::pair<int, int>, VS_RGBA> pixels;
};

// Draws nothing visible; in the scene-picking pass it paints each of its
// pickables as one pixel in the pickable's index colour.
class StandInSceneAdapter : public CSceneCanvasAdapterInterface {
public:
    struct Mark {
        int x, y, priority;
        std::string name;
    };
    void Draw(CGraphicOps& ops) override
    {
        ++draws;
        if (ops.m_pickMode != CGraphicOps::PickSceneObjects) {
            if (paint)
                paint(ops);
            ops.SetModelMatrix(placement);
            return;
        }
        ++pickingDraws;
        auto* transform = dynamic_cast<GR_PickingColorTransform*>(ops.GetColorTransform());
        if (!transform || !pickingCanvas)
            return;
        for (const Mark& mark : marks) {
            GR_PickingColorTransform::Context context =
                transform->BeginPickableObj(new ScenePickable(mark.priority, mark.name));
            pickingCanvas->pixels[{mark.x, mark.y}] = transform->GetCurrentColor();
            transform->EndPickableObj(context);
        }
    }
    void SetCurrentDrawingOnTop(bool onTop) override { drawingOnTop.push_back(onTop); }
    VS_Matrix GetCurrentModelMatrix() const override { return placement; }

    VS_Matrix placement = VS_Matrix::CreateIdentity();
    // What the scene looks like (nothing by default).
    std::function<void(CGraphicOps&)> paint;
    std::vector<Mark> marks;
    PixelCanvas* pickingCanvas = nullptr;
    std::vector<bool> drawingOnTop;
    int draws = 0;
    int pickingDraws = 0;
    DT_DrawingToolManager* drawingTools = nullptr;
    COnionSkinControl* onionSkin = nullptr;
    VL_View* view = nullptr;
};

// The scene-planning manager as the views see it: it records messages and
// the views made current, and makes stand-in adapters.
class RecordingSceneTwin : public DT_ToolManager, public virtual CSceneToolManagerInterface {
public:
    RecordingSceneTwin() : DT_ToolManager("ScenePlanningToolManager") {}
    bool OnKeyUp(PL_Keyboard::Key) override { return false; }
    bool OnKeyDown(PL_Keyboard::Key, bool, const UT_String&) override { return false; }
    bool HandleToolMessage(DrawingViewToolMessage kind, PL_Keyboard::Flags, const UT_Point* points, float*,
                           int count, const PL_Window&) override
    {
        messages.emplace_back(int(kind), count > 0 ? points[0] : UT_Point());
        currentAtMessage.push_back(current);
        return true;
    }
    void ResetCurrentTool() override {}
    void SetCurrentCursor(const UT_Point&) override {}
    void OnInteractivePlaybackStart() override {}
    void OnInteractivePlaybackStop() override {}
    int GetCurrentToolID() const override { return 3; }
    void OnSceneZoomTool() override {}
    void OnSceneGrabberTool() override {}
    void OnUpdateSceneZoomTool(GUT_CmdUI*) override {}
    void OnUpdateSceneGrabberTool(GUT_CmdUI*) override {}
    void SetCameraView(CSceneViewInterface* view) override { camera = view; }
    void SetTopView(CSceneViewInterface* view) override { top = view; }
    void SetSideView(CSceneViewInterface* view) override { side = view; }
    void SetTimelineCommandHandler(TL_TimelineCommandHandlerInterface*) override {}
    SPO_SettingsMgr* GetSettingsMgr() const override { return nullptr; }
    void SetCurrentView(CSceneViewInterface* view) override
    {
        current = view;
        ++currentViewCalls;
    }
    CSceneViewInterface* GetCurrentView() const override { return current; }
    CSceneViewInterface* GetCameraView() const override { return camera; }
    CSceneCanvasAdapterInterface* CreateSceneCanvasAdapter(DT_DrawingToolManager* drawingTools, SPO_SettingsMgr*,
                                                           VL_View* view, COnionSkinControl* onionSkin) override
    {
        auto* adapter = new StandInSceneAdapter;
        adapter->placement = placement;
        adapter->drawingTools = drawingTools;
        adapter->onionSkin = onionSkin;
        adapter->view = view;
        adapters.push_back(adapter);
        return adapter;
    }

    std::vector<std::pair<int, UT_Point>> messages;
    std::vector<CSceneViewInterface*> currentAtMessage;
    CSceneViewInterface* camera = nullptr;
    CSceneViewInterface* top = nullptr;
    CSceneViewInterface* side = nullptr;
    CSceneViewInterface* current = nullptr;
    int currentViewCalls = 0;
    VS_Matrix placement = VS_Matrix::CreateIdentity();
    std::vector<StandInSceneAdapter*> adapters; // owned by the views' overlay lists
};

// The drawing side of the twins: it records each message with its first
// point in device pixels and in drawing coordinates, read through the render
// context of the view it is told about (as a drawing tool reads them).
class RecordingDrawingTwin : public DT_ToolManager, public virtual DT_DrawingToolManagerInterface {
public:
    RecordingDrawingTwin() : DT_ToolManager("DrawingToolManager") {}
    bool OnKeyUp(PL_Keyboard::Key) override { return false; }
    bool OnKeyDown(PL_Keyboard::Key, bool, const UT_String&) override { return false; }
    bool HandleToolMessage(DrawingViewToolMessage kind, PL_Keyboard::Flags, const UT_Point* points, float*,
                           int count, const PL_Window&) override
    {
        const UT_Point p = count > 0 ? points[0] : UT_Point();
        GR_Point2d model(0, 0);
        if (CGraphicOps* ops = view ? view->GetGrOps() : nullptr)
            ops->DeviceToModel(p, model);
        messages.push_back({int(kind), p, model});
        return true;
    }
    void ResetCurrentTool() override {}
    void SetCurrentCursor(const UT_Point&) override {}
    void OnInteractivePlaybackStart() override {}
    void OnInteractivePlaybackStop() override {}
    int GetDrawingToolID() const override { return toolId; }
    bool isGrabbingKeyBoard() const override { return false; }
    bool ToolInUse() const override { return inUse; }
    void OnCycleZoom() override {}
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData&) override {}
    void OnUpdateZoomTool(GUT_CmdUI*) override {}
    void OnUpdateGrabberTool(GUT_CmdUI*) override {}
    void OnZoomTool() override {}
    void OnGrabberTool() override {}
    void SetDrawingView(CCanvasViewInterface* v) override { drawingView = v; }
    CCanvasViewInterface* GetDrawingView() const override { return drawingView; }

    struct Message {
        int kind;
        UT_Point device;
        GR_Point2d model;
    };
    std::vector<Message> messages;
    CCanvasViewInterface* view = nullptr;
    CCanvasViewInterface* drawingView = nullptr;
    int toolId = 0;
    bool inUse = false;
};
