#pragma once
// The left pane of the timeline panel: a header strip of icon buttons (show or
// hide all, solo, add element, delete, add drawing element, add peg, add
// parent peg, scene menu, context menu) above a scrolling area showing the
// layers control. Tells its listeners 1 before it paints and 0 when its rows
// scrolled, so that the tracks follow.

#include "timeline/panel/TL_LayersControl.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_Notifier.h"
#include "timeline/toolkit/TL_ScrollControls.h"

#include <memory>
#include <vector>

class TL_LayerList;
class TL_SimpleMenuItem;

class TL_LayersView : public TL_BasicWindow, public TL_Notifier, public TL_Listener {
public:
    // The header is as high as the tracks' ruler, so rows and tracks line up.
    static constexpr int kHeaderHeight = 23;
    static constexpr int kRowStep = 19;
    static constexpr int kMissingIconWidth = 16;

    // Predefined images of the header.
    enum Icon {
        kEye = 7,
        kEyeRight = 13,
        kAdd = 29,
        kDelete = 31,
        kAddPeg = 33,
        kContext = 37,
        kSoloOff = 39,
        kSoloOn = 41,
        kScene = 43,
        kSoloDisabled = 45,
        kDeleteDisabled = 46,
        kAddPegReparent = 54,
        kAddDrawing = 56,
    };

    // A header button and its horizontal extent [left, right).
    enum Region {
        kNoRegion,
        kShowHideAll,
        kSceneMenu,
        kSolo,
        kAddElement,
        kDeleteElement,
        kAddDrawingElement,
        kAddPegElement,
        kAddParentPeg,
        kContextMenu,
    };

    TL_LayersView();
    ~TL_LayersView() override;

    void SetLayerList(TL_LayerList* list);
    TL_LayerList* GetLayerList() const { return m_control.GetLayerList(); }
    virtual void UpdateData(bool refresh);
    void SetYScrollPosition(int position, bool refresh);
    int GetYScrollPosition();
    bool SelectedLayerCompletelyVisible();
    void SetCurrentFrame(int frame, bool) { m_currentFrame = frame; }
    int GetCurrentFrame() const { return m_currentFrame; }
    bool IsPointerBelowHeader() const { return m_pointerBelowHeader; }

    TL_LayersControl& GetLayersControl() { return m_control; }
    TL_ScrollVisualControl& GetScrollControl() { return m_scroll; }
    int GetHeaderHeight() const { return kHeaderHeight; }
    // The header region at x (the first that contains it, in the order the clicks test them).
    Region GetRegionAt(int x);
    // The left x of a header icon and the image drawn for it now.
    int GetIconX(Region region);
    int GetIconImage(Region region) const;
    // The tool tip of a region ("" for none), untranslated.
    static const char* GetToolTip(Region region);
    int GetNumberOfSceneItems() const { return static_cast<int>(m_sceneItems.size()); }
    const TL_SimpleMenuItem* GetSceneItem(int i) const { return m_sceneItems[i]; }

    void SetImplementation(TL_WindowImplementation* implementation) override;
    void OnSizeChanged() override;
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& area) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    void OnExternalDrop(unsigned long actions) override;
    void FillMenu(TL_Menu& menu, int x, int y) override;
    void ExecuteMenuCommand(int id) override;
    void CloseMenu() override;
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* notifier) override;

private:
    // Width of a predefined image (0 before the window has an implementation).
    int w(int icon);
    const TL_Bitmap& bitmap(int icon);
    void clearSceneItems();

    TL_LayersControl m_control;
    TL_ScrollVisualControl m_scroll;
    std::vector<TL_SimpleMenuItem*> m_sceneItems;
    int m_currentFrame = 0;
    bool m_pointerBelowHeader = true;
    std::vector<std::unique_ptr<TL_Bitmap>> m_bitmaps;
    std::vector<int> m_bitmapIds;
};
