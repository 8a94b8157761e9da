// What the views library gives the application shell when it loads: the
// drawing half of every document's twin tool managers, and whether the
// drawing tools hold the keyboard (text typing keeps shortcuts off).
#include "app/shell/VZS_ComponentFactory.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QPointer>

namespace {

// The drawing tool manager of the open document, while it lives.
QPointer<DT_DrawingToolManager>& LiveDrawingManager()
{
    static QPointer<DT_DrawingToolManager> manager;
    return manager;
}

struct ViewsComponents {
    ViewsComponents()
    {
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        VZS_ComponentFactory::TwinToolManagers twins;
        if (factory.twinToolManagers)
            twins = *factory.twinToolManagers;
        twins.newDrawing = [](CAnimationSetObj* project) -> VZS_ToolManager* {
            auto* manager = new DT_DrawingToolManager(project);
            LiveDrawingManager() = manager;
            return manager;
        };
        factory.twinToolManagers = twins;
        factory.toolManagers = VZS_ComponentFactory::ToolManagers{[] {
            const DT_DrawingToolManager* manager = LiveDrawingManager().data();
            return manager && manager->IsCurrentToolManager() && manager->isGrabbingKeyBoard();
        }};
    }
};

const ViewsComponents g_viewsComponents;

} // namespace
