// What the canvas windows give the application shell when the library loads:
// the choice of canvas widget and the windows themselves.
#include "app/shell/VZS_ComponentFactory.h"
#include "views/host/CScrollDrawView.h"

namespace {

struct HostWindowComponents {
    HostWindowComponents()
    {
        VZS_ComponentFactory::CanvasWindows windows;
        windows.setUseOpenGL = [](bool on) { CScrollDrawView::s_useOpenGL = on; };
        windows.create = [](QWidget* parent, const char* name) -> CScrollDrawViewInterface* {
            return new CScrollDrawView(parent, name);
        };
        VZS_ComponentFactory::Instance().canvasWindows = windows;
    }
};

const HostWindowComponents g_hostWindowComponents;

} // namespace
