// What the canvas views give the application shell when the library loads:
// the editor environments a document's set-up builds (each keeps its view
// transform, canvas view and handles on the twin tool managers), and the
// drawing view.
#include "app/shell/VZS_ComponentFactory.h"
#include "views/canvas/CDrawingView.h"
#include "views/canvas/VZSEditorEnvironment.h"

namespace {

struct CanvasComponents {
    CanvasComponents()
    {
        VZS_ComponentFactory::EditorEnvironments environments;
        environments.createDrawing = [](const UT_String& name, DrawingToolsHandle drawingTools, VL_View* view,
                                        CDrawingViewInterface* canvasView) -> VZSEditorEnvironmentInterface* {
            return new VZSEditorEnvironment(name, drawingTools, view, canvasView);
        };
        environments.createScene = [](const UT_String& name, DrawingToolsHandle drawingTools,
                                      SceneToolsHandle sceneTools, VL_View* view,
                                      CSceneViewInterface* canvasView) -> VZSEditorEnvironmentInterface* {
            return new VZSEditorEnvironment(name, drawingTools, sceneTools, view, canvasView);
        };
        VZS_ComponentFactory::Instance().editorEnvironments = environments;

        // The drawing view; the scene views' entries are left as they are.
        std::optional<VZS_ComponentFactory::CanvasViews>& views = VZS_ComponentFactory::Instance().canvasViews;
        if (!views)
            views.emplace();
        views->createDrawingView = [](CAnimationSetObj* project, const char* name) -> CDrawingViewInterface* {
            return new CDrawingView(project, name);
        };
    }
};

const CanvasComponents g_canvasComponents;

} // namespace
