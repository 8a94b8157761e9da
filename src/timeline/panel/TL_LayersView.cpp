/*
 * Runs a pane with a strip of icon buttons above a scrolled area of layer rows. Mouse input is
 * split at the header height: header presses become calls on the layer list, and the rest goes to
 * the scroll area in that area's own coordinates. Painting and hit testing both derive from the
 * icon widths, so a layout change has to touch GetIconX and GetRegionAt together. One popup serves
 * two menus: while m_sceneItems holds items it is the scene menu, otherwise the layers menu.
 * Selection notices redraw the header, and other notices are passed on to this view's own
 * listeners.
 */
#include "timeline/panel/TL_LayersView.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/layers/TL_LayerList.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/toolkit/TL_Menu.h"

#include <QCoreApplication>

#include <algorithm>

TL_LayersView::TL_LayersView()
{
    // Notices from the scroll area arrive in OnNotified, which passes them on as kind 0.
    m_scroll.AddListener(*this);
    m_scroll.SetReference(&m_control);
}

TL_LayersView::~TL_LayersView() { clearSceneItems(); }

// The view owns the raw pointers in m_sceneItems. Emptying the vector also switches FillMenu and
// ExecuteMenuCommand back to the layers menu.
void TL_LayersView::clearSceneItems()
{
    for (TL_SimpleMenuItem* item : m_sceneItems)
        delete item;
    m_sceneItems.clear();
}

// Images are made on first use and found again by a linear search. m_bitmapIds and m_bitmaps run
// in parallel, so both must grow together. The returned reference stays valid when the vectors
// grow, because each image lives in its own allocation.
const TL_Bitmap& TL_LayersView::bitmap(int icon)
{
    for (std::size_t i = 0; i < m_bitmapIds.size(); ++i)
        if (m_bitmapIds[i] == icon)
            return *m_bitmaps[i];
    auto made = std::make_unique<TL_Bitmap>();
    // Without a window implementation the entry is kept with no image, and w() then answers with
    // the nominal width.
    if (TL_BasicWindowImplementation* impl = GetBasicImplementation())
        made->SetImplementation(impl->CreateBitmapImplementation(icon));
    m_bitmapIds.push_back(icon);
    m_bitmaps.push_back(std::move(made));
    return *m_bitmaps.back();
}

int TL_LayersView::w(int icon)
{
    // A missing image keeps its button reachable at a nominal icon width.
    const int width = bitmap(icon).GetWidth();
    return width > 0 ? width : kMissingIconWidth;
}

void TL_LayersView::SetLayerList(TL_LayerList* list)
{
    if (list)
        list->AddSelectionListener(*this);
    m_control.SetLayerList(list);
}

void TL_LayersView::UpdateData(bool refresh) { m_control.UpdateData(refresh); }

void TL_LayersView::SetYScrollPosition(int position, bool refresh)
{
    m_scroll.SetYScrollPosition(position);
    if (refresh)
        m_scroll.RefreshScrollablePortion();
}

int TL_LayersView::GetYScrollPosition() { return m_scroll.GetYScrollPosition(); }

// True only if exactly one layer is selected and its row lies within the visible portion, with 2
// pixels of tolerance at either edge. Row 3 starts at 19 * 3 = 57: a scroll position of 59 still
// passes, 60 does not.
bool TL_LayersView::SelectedLayerCompletelyVisible()
{
    TL_LayerList* list = GetLayerList();
    if (!list)
        return false;
    TL_Selection s = list->GetSelection();
    if (s.GetNumberOfLayers() != 1)
        return false;
    const int r = s.GetFirstLayer();
    const int y = GetYScrollPosition();
    return kRowStep * r >= y - 2 && y + m_scroll.GetPortionHeight() + 2 >= kRowStep * (r + 1);
}

void TL_LayersView::SetImplementation(TL_WindowImplementation* implementation)
{
    TL_BasicWindow::SetImplementation(implementation);
    // The scroll area sits below the header, so its position is (0, 23). The mouse handlers
    // subtract that position to get from window to scroll coordinates. The vertical increment
    // equals one row.
    m_scroll.SetBasicWindow(this);
    m_scroll.SetPosition(0, kHeaderHeight);
    m_scroll.SetXScrollIncrement(10);
    m_scroll.SetYScrollIncrement(kRowStep);
}

void TL_LayersView::OnSizeChanged()
{
    TL_BasicWindow::OnSizeChanged();
    const int below = GetHeight() - kHeaderHeight;
    // The scroll area is sized first, since the portion width and height read next depend on it.
    // The control is then made at least as large as the portion, so it fills the pane even with
    // few rows.
    m_scroll.SetSize(GetWidth(), below);
    const int height = std::max(m_control.GetMinimalHeight(), m_scroll.GetPortionHeight());
    m_control.SetSize(std::max(m_control.GetMinimalWidth(), m_scroll.GetPortionWidth()), height);
    // Rows that all fit show from the top.
    SetYScrollPosition(below < height ? GetYScrollPosition() : 0, true);
    // Comes last, once both the content size and the position are settled.
    m_scroll.UpdateFromContentSize();
}

// The first seven buttons are laid out from the left by adding up widths and gaps, the last two
// from the right edge. With 16-pixel icons the left ones start at 10, 36, 62, 81, 107, 133 and
// 152, the scene button at W - 36 and the context button at W - 17. The solo slot uses the width
// of kSoloOn in each state, so a change of state does not shift its neighbours.
int TL_LayersView::GetIconX(Region region)
{
    const int W = GetWidth();
    const int addX = w(kEye) + w(kSoloOn) + 30;
    const int deleteX = w(kEye) + w(kSoloOn) + w(kAdd) + 33;
    const int drawingX = w(kEye) + w(kSoloOn) + w(kAdd) + w(kDelete) + 43;
    const int pegX = drawingX + w(kAddDrawing) + 10;
    switch (region) {
    case kShowHideAll:
        return 10;
    case kSolo:
        return w(kEye) + 20;
    case kAddElement:
        return addX;
    case kDeleteElement:
        return deleteX;
    case kAddDrawingElement:
        return drawingX;
    case kAddPegElement:
        return pegX;
    case kAddParentPeg:
        return pegX + w(kAddPeg) + 3;
    case kSceneMenu:
        return W - w(kContext) - w(kScene) - 4;
    case kContextMenu:
        return W - w(kContext) - 1;
    case kNoRegion:
        break;
    }
    return -1;
}

// Picks the image from the current state at each paint, so whoever changes that state has to
// invalidate the header. A null list gives the disabled solo and delete images.
int TL_LayersView::GetIconImage(Region region) const
{
    TL_LayerList* list = GetLayerList();
    switch (region) {
    case kShowHideAll:
        return m_pointerBelowHeader ? kEye : kEyeRight;
    case kSolo:
        // Solo mode is tested before the selection, so the button still shows as on when nothing
        // is selected. The click handler likewise lets solo mode be left with an empty selection.
        if (list && list->IsInSoloMode())
            return kSoloOn;
        return list && list->GetSelection().GetNumberOfLayers() > 0 ? kSoloOff : kSoloDisabled;
    case kAddElement:
        return kAdd;
    case kDeleteElement:
        return list && list->IsSelectionCanBeDeleted() ? kDelete : kDeleteDisabled;
    case kAddDrawingElement:
        return kAddDrawing;
    case kAddPegElement:
        return kAddPeg;
    case kAddParentPeg:
        return kAddPegReparent;
    case kSceneMenu:
        return kScene;
    case kContextMenu:
        return kContext;
    case kNoRegion:
        break;
    }
    return -1;
}

// The order of the tests decides when a narrow pane makes buttons overlap. With 16-pixel icons and
// a width of 100, the scene button covers 64 to 79 and the add button 62 to 77; x = 64 gives
// kSceneMenu because that is tested first.
TL_LayersView::Region TL_LayersView::GetRegionAt(int x)
{
    const int W = GetWidth();
    auto within = [&](Region region, int icon) {
        const int left = GetIconX(region);
        return left <= x && x < left + w(icon);
    };
    if (9 < x && x < w(kEye) + 10)
        return kShowHideAll;
    if (W - w(kContext) - w(kScene) - 4 <= x && x < W - w(kContext) - 4)
        return kSceneMenu;
    if (w(kEye) + 20 <= x && x < w(kEye) + w(kSoloOn) + 20)
        return kSolo;
    if (within(kAddElement, kAdd))
        return kAddElement;
    if (within(kDeleteElement, kDelete))
        return kDeleteElement;
    if (within(kAddDrawingElement, kAddDrawing))
        return kAddDrawingElement;
    if (within(kAddPegElement, kAddPeg))
        return kAddPegElement;
    if (within(kAddParentPeg, kAddPegReparent))
        return kAddParentPeg;
    if (W - w(kContext) - 1 <= x && x < W - 1)
        return kContextMenu;
    return kNoRegion;
}

const char* TL_LayersView::GetToolTip(Region region)
{
    switch (region) {
    case kSceneMenu:
        return "Scene List";
    case kSolo:
        return "Solo Mode";
    case kAddElement:
        return "Add new Elements";
    case kDeleteElement:
        return "Delete Element";
    case kAddDrawingElement:
        return "Add Drawing Element";
    case kAddPegElement:
        return "Add Peg Element";
    case kAddParentPeg:
        return "Add Parent Peg Element";
    case kContextMenu:
        return "Show Contextual Menu";
    case kShowHideAll:
        return "Show/Hide All";
    case kNoRegion:
        break;
    }
    // Callers test for the empty string, so a null pointer must not be returned here.
    return "";
}

void TL_LayersView::OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& area)
{
    // Goes out before anything is drawn: the timeline answers by updating the layer model and the
    // rows, and the drawing below must use the updated state.
    NotifyListeners(1);
    TL_BasicWindow::OnPaint(toolbox, area);
    const int H = kHeaderHeight;
    // The two parts are painted independently. An area ending at or above y 23 skips the rows, and
    // one starting at or below it skips the header.
    if (H < area.Bottom())
        m_scroll.Draw(toolbox, 0, 0, 0, 0, m_scroll.GetWidth(), m_scroll.GetHeight());
    if (area.Top() >= H)
        return;
    const int W = GetWidth();
    toolbox->DrawLine(0, 0, W - 1, 0, toolbox->GetHilightColor());
    toolbox->DrawSolidRectangle(0, 1, W, H - 2, toolbox->GetFaceColor());
    toolbox->DrawLine(0, H - 1, W - 1, H - 1, toolbox->GetDarkShadowColor());
    for (Region region : {kShowHideAll, kSolo, kAddElement, kDeleteElement, kAddDrawingElement, kAddPegElement,
                          kAddParentPeg, kSceneMenu, kContextMenu}) {
        const TL_Bitmap& icon = bitmap(GetIconImage(region));
        // Centres the icon between the top and bottom lines, which leave 21 pixels. An icon 16
        // high is drawn at y = (21 - 16) / 2 + 1 = 3.
        toolbox->DrawBitmap(GetIconX(region), (H - 2 - icon.GetHeight()) / 2 + 1, icon);
    }
}

// Header buttons act on the press itself and return nullptr, so no control is handed back for
// them. Below the header the scroll area's answer is returned.
TL_VisualControl* TL_LayersView::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    const int H = kHeaderHeight;
    if (y >= H)
        return m_scroll.OnLeftButtonDown(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
    TL_LayerList* list = GetLayerList();
    if (!list)
        return nullptr;
    const int W = GetWidth();
    switch (GetRegionAt(x)) {
    case kShowHideAll:
        list->ShowAll(list->TestHidedLayer());
        break;
    case kSceneMenu:
        // The items must be rebuilt from empty, and before the menu is shown, because FillMenu
        // reads them. They are added in scene order, which lets ExecuteMenuCommand use the
        // position as the scene index.
        clearSceneItems();
        for (int i = 0; i < list->GetNumberOfScenes(); ++i) {
            auto* item = new TL_SimpleMenuItem(i);
            item->m_text = list->GetSceneName(i);
            item->m_checked = i == list->GetCurrentScene();
            m_sceneItems.push_back(item);
        }
        // The x works out to the middle of the scene button: with 16-pixel icons W + 8 - 36 = W -
        // 28, the centre of the span from W - 36 to W - 20.
        ShowContextualMenu(W + w(kScene) / 2 - w(kContext) - w(kScene) - 4, H / 2);
        break;
    case kSolo:
        // Entering solo mode needs a selection, leaving it does not.
        if (!list->IsInSoloMode() && list->GetSelection().GetNumberOfLayers() == 0)
            break;
        list->SetSoloMode(!list->IsInSoloMode());
        Invalidate(UT_Rect(0, 0, W, H));
        break;
    case kAddElement:
        list->AddElement();
        break;
    case kDeleteElement:
        if (list->IsSelectionCanBeDeleted())
            list->DeleteSelection();
        break;
    case kAddDrawingElement:
        list->AddVectorElement(false);
        break;
    case kAddPegElement:
        list->AddPegElement();
        break;
    case kAddParentPeg:
        list->AddPegReparent();
        break;
    case kContextMenu:
        ShowContextualMenu(W + w(kContext) / 2 - w(kContext) - 1, H / 2);
        break;
    case kNoRegion: {
        // A press on a bare part of the header clears the selection. The layers' own flags go
        // first, then the list's selection, and the notice last, so that listeners find both
        // already cleared.
        for (int r = 0; r < list->GetNumberOfLayers(); ++r) {
            TL_Layer* layer = list->GetLayer(r);
            if (layer && layer->IsSelected()) {
                layer->SetSelectedMode(false);
                layer->Refresh();
            }
        }
        list->SetSelection(TL_Selection());
        list->NotifySelectionListeners();
        break;
    }
    }
    return nullptr;
}

void TL_LayersView::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    const int H = kHeaderHeight;
    // The flag selects the show/hide image in GetIconImage, so the header is redrawn only when the
    // pointer crosses the boundary, not at each move.
    if (y < H && m_pointerBelowHeader) {
        m_pointerBelowHeader = false;
        Invalidate(UT_Rect(0, 0, GetWidth(), H));
    } else if (y >= H && !m_pointerBelowHeader) {
        m_pointerBelowHeader = true;
        Invalidate(UT_Rect(0, 0, GetWidth(), H));
    }
    // No tip appears while a control has the capture or something is being dragged.
    if (!capture && !GetDragObject() && y < H) {
        const char* tip = GetToolTip(GetRegionAt(x));
        if (*tip) {
            const UT_String text(QCoreApplication::translate("TL_LayersView", tip));
            ShowToolTip(&text);
        }
    }
    // Moves over the header are passed on too, with a negative y: at window y 5 the scroll area
    // gets 5 - 23 = -18. A drag begun in the rows can thus go on above them.
    m_scroll.OnMouseMove(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_LayersView::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (y >= kHeaderHeight)
        m_scroll.OnRightButtonDown(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
}

// Not limited to the area below the header, so a drag released over the buttons still reaches the
// control that holds the capture.
void TL_LayersView::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_scroll.OnLeftButtonUp(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_LayersView::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_scroll.OnMouseTimer(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

// The visibility test also fails with no layer or several layers selected, so renaming needs a
// single selected layer.
void TL_LayersView::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    // A row partly scrolled away does not start renaming.
    if (SelectedLayerCompletelyVisible())
        m_scroll.OnLeftDoubleClick(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
}

void TL_LayersView::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_scroll.OnContinueMouseOperation(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_LayersView::OnPauseMouseOperation(TL_VisualControl* capture) { m_scroll.OnPauseMouseOperation(capture); }

void TL_LayersView::OnExternalDrop(unsigned long actions) { m_scroll.OnExternalDrop(actions); }

void TL_LayersView::FillMenu(TL_Menu& menu, int x, int y)
{
    // Scene items exist only from the press on the scene button until CloseMenu.
    if (m_sceneItems.empty()) {
        m_scroll.FillMenu(menu, x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY());
        return;
    }
    for (const TL_SimpleMenuItem* item : m_sceneItems)
        menu.AddItem(*item);
}

void TL_LayersView::ExecuteMenuCommand(int id)
{
    if (m_sceneItems.empty()) {
        m_scroll.ExecuteMenuCommand(id);
        return;
    }
    TL_LayerList* list = GetLayerList();
    for (std::size_t i = 0; i < m_sceneItems.size(); ++i) {
        if (m_sceneItems[i]->m_commandId == id && list) {
            std::unique_ptr<GUT_WaitCursorInterface> wait;
            // The cursor object is held until the return, so it outlasts the scene change. Without
            // a cursor manager the change runs with no wait cursor.
            if (RM_CursorManagerInterface::m_instance)
                wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
            list->SetCurrentScene(static_cast<int>(i));
            return;
        }
    }
}

// Must run after ExecuteMenuCommand, which looks the chosen id up in the items deleted here.
void TL_LayersView::CloseMenu()
{
    TL_BasicWindow::CloseMenu();
    clearSceneItems();
}

void TL_LayersView::OnNotified(TL_Notifier* notifier)
{
    TL_LayerList* list = GetLayerList();
    // A selection change stays inside this view and is not reported as a scroll.
    if (list && notifier == list->GetSelectionNotifier()) {
        // The solo and delete icons follow the selection.
        if (GetImplementation())
            Invalidate(UT_Rect(0, 0, GetWidth(), kHeaderHeight));
        return;
    }
    NotifyListeners(0);
}
