/*
 * Holds one editing view's parts together and hands them out by interface. The environment takes
 * over the view and canvas view it is given and deletes them, while the tool managers are only
 * shared.
 */
#include "views/canvas/VZSEditorEnvironment.h"

#include "render/VL_View.h"

VZSEditorEnvironment::VZSEditorEnvironment(const UT_String& name, const VZS_ToolManagerPtr& drawingTools,
                                           VL_View* view, CCanvasViewInterface* canvasView)
    : m_drawingTools(drawingTools), m_view(view), m_canvasView(canvasView), m_name(name)
{
}

VZSEditorEnvironment::VZSEditorEnvironment(const UT_String& name, const VZS_ToolManagerPtr& drawingTools,
                                           const VZS_ToolManagerPtr& sceneTools, VL_View* view,
                                           CCanvasViewInterface* canvasView)
    : m_drawingTools(drawingTools), m_sceneTools(sceneTools), m_view(view), m_canvasView(canvasView), m_name(name)
{
}

VZSEditorEnvironment::~VZSEditorEnvironment()
{
    // The canvas view goes while m_view still exists; nulling each pointer keeps the getters from
    // returning a deleted object during the rest of the teardown.
    delete m_canvasView;
    m_canvasView = nullptr;
    delete m_view;
    m_view = nullptr;
}

DT_DrawingToolManagerInterface* VZSEditorEnvironment::GetDrawingToolManager() const
{
    return dynamic_cast<DT_DrawingToolManagerInterface*>(m_drawingTools.get());
}

SP_ScenePlanningToolManagerInterface* VZSEditorEnvironment::GetScenePlanningToolManager() const
{
    // An empty handle casts to null, so the drawing view's environment answers null here.
    return dynamic_cast<SP_ScenePlanningToolManagerInterface*>(m_sceneTools.get());
}
