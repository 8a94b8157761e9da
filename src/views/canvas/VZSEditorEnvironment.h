#pragma once
// One editing view made of its parts: its name, the twin tool managers it
// talks to (shared handles), its view transform and canvas view (owned) and
// the host window that shows it now (not owned).

#include "app/editors/VZS_EditorInterfaces.h"

class VL_View;

class VZSEditorEnvironment : public VZSEditorEnvironmentInterface {
public:
    // The drawing view: no scene tool manager.
    VZSEditorEnvironment(const UT_String& name, const VZS_ToolManagerPtr& drawingTools, VL_View* view,
                         CCanvasViewInterface* canvasView);
    // The camera, top and side views.
    VZSEditorEnvironment(const UT_String& name, const VZS_ToolManagerPtr& drawingTools,
                         const VZS_ToolManagerPtr& sceneTools, VL_View* view, CCanvasViewInterface* canvasView);
    // Deletes the canvas view, then the view transform; the tool managers die
    // with their last handle.
    ~VZSEditorEnvironment() override;
    VZSEditorEnvironment(const VZSEditorEnvironment&) = delete;
    VZSEditorEnvironment& operator=(const VZSEditorEnvironment&) = delete;

    UT_String GetName() const override { return m_name; }
    DT_DrawingToolManagerInterface* GetDrawingToolManager() const override;
    SP_ScenePlanningToolManagerInterface* GetScenePlanningToolManager() const override;
    VL_View* GetView() const override { return m_view; }
    CCanvasViewInterface* GetCanvasView() const override { return m_canvasView; }
    CScrollDrawViewInterface* GetHost() const override { return m_host; }
    void SetHost(CScrollDrawViewInterface* host) override { m_host = host; }

private:
    VZS_ToolManagerPtr m_drawingTools;
    VZS_ToolManagerPtr m_sceneTools;
    VL_View* m_view = nullptr;
    CCanvasViewInterface* m_canvasView = nullptr;
    CScrollDrawViewInterface* m_host = nullptr;
    UT_String m_name;
};
