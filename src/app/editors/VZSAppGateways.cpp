// The shell's two gateways: the command gateway for tools and commands, the
// render gateway for renderers and overlays. One static object of each
// stores itself as the instance before main runs.
#include "app/editors/VZSAppCommandInterface.h"

#include "app/shell/MainApplication.h"
#include "render/VZSAppRenderInterface.h"

#include <QApplication>
#include <QWidget>

// Constant initialisation sets this to null before any static object's constructor runs, so the
// pointer stored by g_commandGateway below is not overwritten afterwards.
VZSAppCommandInterface* VZSAppCommandInterface::_instance = nullptr;

namespace {

// Looked up on each call and not kept, because both gateways are built before main; the callers
// here test the result for null.
MainApplication* App()
{
    return MainApplication::Instance();
}

class VZSAppCommandImplement : public VZSAppCommandInterface {
public:
    VZSAppCommandImplement() { _instance = this; }

    CCanvasViewInterface* CanvasWndWithFocus() override
    {
        // The focus widget is only known as a QWidget, a type unrelated to the canvas interface,
        // so it takes a dynamic cast to find the interface beside it. No focus, or focus in a
        // widget without that interface, gives null.
        auto* canvas = dynamic_cast<VZSCanvasImplementationInterface*>(QApplication::focusWidget());
        return canvas ? canvas->GetCanvasView() : nullptr;
    }
    bool XSheetInFocus() override { return App() && App()->XSheetInFocus(); }
    bool DrawingViewInFocus() override { return App() && App()->DrawingViewInFocus(); }
    void EnableTabletContext(bool) override {}
    void RefreshAllEditors(CCanvasViewInterface* view) override
    {
        if (App())
            App()->RefreshAllEditors(view);
    }
    DT_ToolManagerInterface* GetCurrentToolManager() override
    {
        return App() ? App()->GetCurrentToolManager() : nullptr;
    }
    DT_DrawingToolManagerInterface* GetDrawingToolManager() override
    {
        return App() ? App()->GetDrawingToolManager() : nullptr;
    }
    UT_Progress* GetSoftenEdgesPars(int& steps, int& width, bool& accepted) override
    {
        // Set before the application is asked, so a call without one reads as a cancelled dialog:
        // null is returned, and steps and width keep the caller's values.
        accepted = false;
        return App() ? App()->GetSoftenEdgesPars(steps, width, accepted) : nullptr;
    }
    bool InPlayback() override { return App() && App()->InPlayback(); }
    bool LibraryIsVisible() override { return App() && App()->LibraryIsVisible(); }
    void TextToolBrushSizeToolSwapper(bool on) override
    {
        if (App())
            App()->TextToolBrushSizeToolSwapper(on);
    }
};

class VZSAppRenderImplement : public VZSAppRenderInterface {
public:
    VZSAppRenderImplement() { SetInstance(this); }

    void setWinFocus(QWidget*, bool) override {}
    // Window focus is not tracked through this gateway: setWinFocus discards what it is told, and
    // this answers false for every widget.
    bool isWinInFocus(QWidget*) const override { return false; }
    bool InPlayback() const override { return App() && App()->InPlayback(); }
    int GetOnionSkinPreviousDrawing() const override { return App() ? App()->GetOnionSkinPreviousDrawing() : 0; }
    int GetOnionSkinNextDrawing() const override { return App() ? App()->GetOnionSkinNextDrawing() : 0; }
    bool AutoLightTableEnabled() const override { return App() && App()->AutoLightTableEnabled(); }
};

VZSAppCommandImplement g_commandGateway;
VZSAppRenderImplement g_renderGateway;

} // namespace
