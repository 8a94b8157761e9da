#pragma once
// The rows of the layers side: one 19-pixel row per layer of the list. Turns
// clicks and drags into requests to the list: selection with the usual
// modifiers, visibility, collapse, rename, moves and reparenting of layers by
// drag and drop with an insertion marker, drops from outside, deletion by a
// drop outside every window, and the layers context menu.

#include "core/geometry/UT_Rect.h"
#include "core/platform/PL_Keyboard.h"
#include "timeline/toolkit/TL_Notifier.h"
#include "timeline/toolkit/TL_VisualControl.h"

class TL_LayerList;

class TL_LayersControl : public TL_GenericVisualControl, public TL_Listener {
public:
    // Within a row: top zone y mod 19 <= 3, bottom zone >= 15.
    static constexpr int kTopZone = 3;
    static constexpr int kBottomZone = 15;
    // A press starts a drag once the pointer leaves this distance in x or y.
    static constexpr int kDragDistance = 4;

    explicit TL_LayersControl(TL_VisualControl* parent = nullptr);
    ~TL_LayersControl() override;

    void SetLayerList(TL_LayerList* list);
    TL_LayerList* GetLayerList() const { return m_list; }
    void UpdateData(bool refresh);
    void UpdateFromList();
    void UpdateCurrentSelectedLayer(bool refresh);
    int GetMinimalHeight() const;
    int GetMinimalWidth() const;

    void SetSize(int width, int height) override;
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipX, int clipY, int clipWidth, int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    void FillMenu(TL_Menu& menu, int x, int y) override;
    void ExecuteMenuCommand(int id) override;
    void OnExternalDrop(unsigned long actions) override;
    using TL_Listener::OnNotified;
    // The selection changed.
    void OnNotified(TL_Notifier* notifier) override;

    // The drag state, for the window tests and the insertion marker.
    int GetDropTarget() const { return m_dropTarget; }
    bool IsDropAllowed() const { return m_dropAllowed; }
    int GetDropDepth() const { return m_dropDepth; }
    bool IsOutsideDrag() const { return m_outsideDrag; }
    // Where the insertion marker is drawn, in window x (valid while a drop is allowed).
    int GetMarkerX(int originX) const { return originX + GetPositionX() + 20 * (m_dropDepth + 1) + 2; }

private:
    int rows() const;
    void refreshRow(int row);
    void refreshSelectedRows();
    void clearMarker(int target);
    bool holdsCapture(TL_VisualControl* capture) const { return capture == this; }

    TL_LayerList* m_list = nullptr;
    int m_dropTarget = -1;
    bool m_outsideDrag = false;
    bool m_dropAllowed = false;
    int m_dropDepth = 1;
    PL_Keyboard::Flags m_pressFlags{0};
    bool m_changedAtPress = false;
    UT_Point m_pressPoint;
};
