#pragma once
// What the drawing tools and their commands (the libraries above the shell)
// ask of the running application, without knowing the application class.
// The shell installs the one implementation during static initialisation;
// its operations answer from the application object, so they are called
// only while it exists.

class CCanvasViewInterface;
class DT_DrawingToolManagerInterface;
class DT_ToolManagerInterface;
class UT_Progress;

class VZSAppCommandInterface {
public:
    virtual ~VZSAppCommandInterface() = default;
    // The view of the canvas widget holding the keyboard focus; null when the
    // focus is elsewhere or nowhere.
    virtual CCanvasViewInterface* CanvasWndWithFocus() = 0;
    virtual bool XSheetInFocus() = 0;
    virtual bool DrawingViewInFocus() = 0;
    virtual void EnableTabletContext(bool on) = 0;
    // The view asks the other editor views to repaint soon (null: all).
    virtual void RefreshAllEditors(CCanvasViewInterface* view) = 0;
    virtual DT_ToolManagerInterface* GetCurrentToolManager() = 0;
    virtual DT_DrawingToolManagerInterface* GetDrawingToolManager() = 0;
    // Runs the soften-edges dialog: the chosen steps and width (also when
    // cancelled), whether it was accepted, and then a hidden progress window
    // owned by the caller (else null).
    virtual UT_Progress* GetSoftenEdgesPars(int& steps, int& width, bool& accepted) = 0;
    virtual bool InPlayback() = 0;
    virtual bool LibraryIsVisible() = 0;
    virtual void TextToolBrushSizeToolSwapper(bool on) = 0;

    static VZSAppCommandInterface* _instance;
};
