/*
 * Lays out, paints and routes input for the ruler, the scrolling tracks and the split button, and
 * keeps them in step. Each child control reports to OnNotified, which moves, resizes or redraws
 * the others and, where the panel is concerned, sends a code on to this view's own listeners.
 * Ruler and tracks share one mapper and are given the same cell width and total width, so a frame
 * falls in the same column in both. The ruler holds the current frame and the playback range, and
 * the getters read them from there. Frames count from 0 internally and from 1 in the prompts.
 */
#include "timeline/views/TL_TracksView.h"

#include "timeline/layers/TL_Layer.h"
#include "timeline/layers/TL_LayerList.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const int kSplitBitmap = 11;

// The lookup happens at the call: item names are fixed in the constructor, while the tool tip and
// the prompts are translated each time they are shown.
UT_String tr(const char* text) { return UT_String(QCoreApplication::translate("TL_TracksView", text)); }

void nameItem(TL_SimpleMenuItem& item, const char* text, bool checked = false)
{
    item.m_text = tr(text);
    item.m_checked = checked;
}

} // namespace

TL_TracksView::TL_TracksView(bool withSplitButton)
    : m_changeCurrentFrameItem(UT_String("interactiveplaybackChangecurrentframe")),
      m_playbackRangeMenu(tr("Playback Range")),
      m_freeItem(UT_String("playbackrangeFree")),
      m_automaticFitItem(UT_String("playbackrangeAutomaticfit")),
      m_changeStartItem(UT_String("changeplaybackstartframe")),
      m_changeEndItem(UT_String("changeplaybackendframe")),
      m_waveformsItem(UT_String("showsoundwaveforms")),
      m_playSoundItem(UT_String("SoundPlaybackSP")),
      m_scrubbingItem(UT_String("SoundScrubbingSP"))
{
    nameItem(m_changeCurrentFrameItem, "Change Current Frame...");
    nameItem(m_freeItem, "Free");
    // Automatic Fit starts checked and Free unchecked. SetPlaybackRangeFree and
    // PlaybackRangeAutomaticFit change both together, so exactly one of the pair is checked.
    nameItem(m_automaticFitItem, "Automatic Fit", true);
    nameItem(m_changeStartItem, "Change Playback Start Frame...");
    nameItem(m_changeEndItem, "Change Playback End Frame...");
    nameItem(m_waveformsItem, "Sound Waveforms");
    nameItem(m_playSoundItem, "Play Sound");
    nameItem(m_scrubbingItem, "Sound Scrubbing");
    m_playbackRangeMenu.AddItem(m_automaticFitItem);
    m_playbackRangeMenu.AddItem(m_freeItem);

    // The size and cell width are exchanged before AddListener, so none of these first calls can
    // come back through OnNotified.
    m_ruler.SetMapper(&m_mapper);
    m_tracks.SetMapper(&m_mapper);
    m_ruler.SetSize(m_tracks.GetWidth(), m_ruler.GetHeight());
    m_tracks.SetCellWidth(m_ruler.GetCellWidth());
    m_tracks.AddListener(*this);
    m_ruler.AddListener(*this);
    m_rulerPortion.SetReference(&m_ruler);
    m_rulerPortion.AddListener(*this);
    m_scroll.AddListener(*this);
    m_scroll.SetReference(&m_tracks);
    m_scroll.SetLeftBottomControl(&m_zoom);
    m_zoom.AddListener(*this);
    m_zoom.SetCellWidth(m_ruler.GetCellWidth());
    if (withSplitButton) {
        m_splitButton = std::make_unique<TL_ImageButton>();
        m_splitButton->AddListener(*this);
    }
}

// The controls are members and are destroyed after this body. Unregistering first means that
// nothing they send while going away can reach a view that is already half destroyed.
TL_TracksView::~TL_TracksView()
{
    m_tracks.RemoveListener(*this);
    m_ruler.RemoveListener(*this);
    m_rulerPortion.RemoveListener(*this);
    m_scroll.RemoveListener(*this);
    m_zoom.RemoveListener(*this);
    if (m_splitButton)
        m_splitButton->RemoveListener(*this);
}

void TL_TracksView::SetImplementation(TL_BasicWindowImplementation* impl)
{
    TL_BasicWindow::SetImplementation(impl);
    m_scroll.SetBasicWindow(this);
    m_ruler.SetBasicWindow(this);
    m_rulerPortion.SetBasicWindow(this);
    if (m_splitButton)
        m_splitButton->SetBasicWindow(this);
    m_scroll.SetPosition(0, rulerHeight());
    // One scroll step is one cell across and one layer down. UpdateCellWidth renews the horizontal
    // step when the zoom changes.
    m_scroll.SetXScrollIncrement(m_ruler.GetCellWidth());
    m_scroll.SetYScrollIncrement(TL_Layer::GetLayerHeight());
    m_ruler.SetPosition(0, 0);
    m_rulerPortion.SetPosition(0, 0);
    // The bitmap needs an implementation to create it, so a null one leaves the button's bitmap as
    // it was, though the controls above are still set up.
    if (m_splitButton && impl) {
        m_splitBitmap.SetImplementation(impl->CreateBitmapImplementation(kSplitBitmap));
        m_splitButton->SetBitmap(&m_splitBitmap);
    }
}

void TL_TracksView::SetLayerList(TL_LayerList* list)
{
    m_tracks.SetLayerList(list);
    m_ruler.SetLastFrame(list ? std::max(0, list->GetNumberOfFrames(true)) : 0);
}

// Ruler and tracks each keep the current frame and must be given the same one. The widths follow
// afterwards because they are computed from both controls. No code is sent from here, unlike in
// ChangeCurrentFrame.
void TL_TracksView::SetCurrentFrame(int frame, bool refresh)
{
    m_ruler.SetCurrentFrame(frame, refresh);
    m_tracks.SetCurrentFrame(frame, refresh);
    UpdateControlsWidth();
}

// The refresh flag governs only the redraw; the widths are brought up to date either way. The
// start is not compared with the end here, as ChangePlaybackStartFrame does.
void TL_TracksView::SetStartFrameRange(int frame, bool refresh)
{
    m_ruler.SetStartFrameRange(frame);
    UpdateControlsWidth();
    if (refresh)
        m_rulerPortion.Refresh();
}

void TL_TracksView::SetEndFrameRange(int frame, bool refresh)
{
    m_ruler.SetEndFrameRange(frame);
    UpdateControlsWidth();
    if (refresh)
        m_rulerPortion.Refresh();
}

void TL_TracksView::SetPlaybackRangeFree(bool free, bool refresh)
{
    m_freeItem.m_checked = free;
    m_automaticFitItem.m_checked = !free;
    m_ruler.SetPlaybackRangeFree(free);
    if (refresh)
        m_rulerPortion.Refresh();
}

// The user's command: the same state change as SetPlaybackRangeFree, plus the code that tells the
// panel.
void TL_TracksView::PlaybackRangeFree()
{
    SetPlaybackRangeFree(true, true);
    TL_Notifier::NotifyListeners(0);
}

void TL_TracksView::PlaybackRangeAutomaticFit()
{
    m_automaticFitItem.m_checked = true;
    m_freeItem.m_checked = false;
    TL_LayerList* list = GetLayerList();
    const int start = list ? list->GetEffectiveStartFrame() : 0;
    // Both ends are inclusive. A scene starting at frame 5 with 20 frames ends at 5 + 20 - 1 = 24;
    // with no list, start and end are both 0. Counting at least one frame keeps the end from
    // falling before the start.
    const int end = start + std::max(1, list ? list->GetEffectiveNumberOfFrames(true) : 0) - 1;
    m_ruler.SetStartFrameRange(start);
    m_ruler.SetEndFrameRange(end);
    m_ruler.SetPlaybackRangeFree(false);
    m_rulerPortion.Refresh();
    TL_Notifier::NotifyListeners(0);
}

void TL_TracksView::SetYScrollPosition(int y, bool refresh)
{
    // Recorded before the scroll area is moved: should that call notify, OnNotified finds the two
    // positions equal and sends no code for a change made by the program.
    m_yScroll = y;
    m_scroll.SetYScrollPosition(y);
    if (refresh)
        m_scroll.RefreshScrollablePortion();
}

// ---------------------------------------------------------------- widths

int TL_TracksView::GetMaximumControlsWidth()
{
    // At least 1, because the width is divided by it below.
    const int cw = std::max(m_ruler.GetCellWidth(), 1);
    int w = std::max({m_ruler.GetMinimalWidth(), m_scroll.GetPortionWidth(), m_tracks.GetMinimalWidth()});
    // Rounds down to whole cells and adds one, so there is always a partly or wholly spare column:
    // with cells of 10, 95 becomes 100 and 100 becomes 110.
    w = cw + cw * (w / cw);
    TL_LayerList* list = GetLayerList();
    if (!list)
        return w;
    // The last permitted frame is the maximum count less one; its cell index plus one is the
    // number of cells. If that frame lies in cell 99, the limit is 100 cells, or 1000 pixels at a
    // cell width of 10.
    const int limit = cw * (m_mapper.GetMappedIndex(list->GetMaxNumberOfFrames() - 1) + 1);
    return std::min(w, limit);
}

// The width of the tracks stands for both controls when deciding whether anything changed, so the
// ruler must be resized wherever the tracks are. The scroll area is updated after the tracks,
// since they are its content. Nothing is redrawn here; callers use the result to decide on that.
bool TL_TracksView::UpdateControlsWidth()
{
    const int width = GetMaximumControlsWidth();
    if (width == m_tracks.GetWidth())
        return false;
    m_tracks.SetSize(width, m_tracks.GetHeight());
    m_scroll.UpdateFromContentSize();
    m_ruler.SetSize(width, m_ruler.GetHeight());
    return true;
}

void TL_TracksView::UpdateCellWidth()
{
    // The column, cell width and scroll position before the zoom. They must be read before the
    // mapper and the ruler change, or the old place on the screen is lost.
    const int c0 = m_mapper.GetMappedIndex(GetCurrentFrame());
    const int cw0 = m_ruler.GetCellWidth();
    const int x0 = m_rulerPortion.GetXPortionPosition();
    const int cw = m_zoom.GetCellWidth();
    // Comes before GetMaximumControlsWidth, which uses the mapper to work out its limit.
    m_mapper.SetFramesPerCell(m_zoom.GetFramesPerCell());
    m_ruler.SetCellWidth(cw);
    m_tracks.SetCellWidth(cw);
    const int width = GetMaximumControlsWidth();
    m_ruler.SetSize(width, m_ruler.GetHeight());
    m_tracks.SetSize(width, m_tracks.GetHeight());
    // The column keeps its distance from the left edge. Column 20 at width 10, scrolled by 150,
    // shows at 50; at width 20 the position becomes 400 + 150 - 200 = 350, and 400 - 350 is 50
    // again. The clamp wins near either end, and the inner max keeps its upper bound from going
    // below 0 when the ruler is narrower than its portion.
    const int position = std::clamp(m_mapper.GetMappedIndex(GetCurrentFrame()) * cw + x0 - c0 * cw0, 0,
                                    std::max(0, m_ruler.GetWidth() - m_rulerPortion.GetWidth()));
    m_rulerPortion.SetXPortionPosition(position);
    m_rulerPortion.Refresh();
    m_scroll.UpdateFromContentSize();
    m_scroll.SetXScrollPosition(position);
    m_scroll.RefreshScrollablePortion();
    m_scroll.SetXScrollIncrement(cw);
}

// ---------------------------------------------------------------- layout and paint

void TL_TracksView::OnSizeChanged()
{
    TL_BasicWindow::OnSizeChanged();
    const int W = GetWidth();
    const int H = GetHeight();
    const int h = rulerHeight();
    // Sized first, because the portion's width and height are read from the scroll area below.
    m_scroll.SetSize(W, H - h);
    // The corner's width is kept free even when there is no split button; OnPaint then fills it
    // with a plain box.
    m_rulerPortion.SetSize(W - kSplitButtonWidth, h);
    // Never shorter than the visible portion, so a few layers still fill the area.
    const int tracksHeight = std::max(m_tracks.GetMinimalHeight(), m_scroll.GetPortionHeight());
    m_tracks.SetSize(GetMaximumControlsWidth(), tracksHeight);
    // When all tracks fit below the ruler there is nothing to scroll, and the position goes back
    // to 0; otherwise the previous one is kept.
    SetYScrollPosition(H - h < tracksHeight ? m_yScroll : 0, true);
    m_scroll.UpdateFromContentSize();
    m_ruler.SetSize(m_tracks.GetWidth(), m_ruler.GetHeight());
    if (m_splitButton) {
        m_splitButton->SetPosition(m_rulerPortion.GetWidth(), 0);
        m_splitButton->SetSize(kSplitButtonWidth, h);
    }
}

void TL_TracksView::OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& rect)
{
    // Must precede all drawing: listeners may rebuild the layer list on this code, and what
    // follows has to paint the new state.
    TL_Notifier::NotifyListeners(1);
    TL_BasicWindow::OnPaint(toolbox, rect);
    const int h = rulerHeight();
    const int left = rect.Left();
    const int top = rect.Top();
    const int right = rect.Right();
    const int bottom = rect.Bottom();
    if (bottom > h) {
        // Cuts off the ruler strip and converts to the scroll area's coordinates. With a ruler 20
        // high, an area from 5 to 100 gives y = 20, so the scroll area draws from its own 0 for 80
        // pixels.
        const int y = std::max(top, h);
        m_scroll.Draw(toolbox, 0, 0, left, y - h, right - left, bottom - y);
    }
    const int portionWidth = m_rulerPortion.GetWidth();
    if (top < h && left < portionWidth)
        m_rulerPortion.Draw(toolbox, 0, 0, 0, 0, portionWidth, h);
    if (right > portionWidth) {
        if (m_splitButton)
            m_splitButton->Draw(toolbox, 0, 0, 0, 0, kSplitButtonWidth, h);
        else
            toolbox->DrawBox(portionWidth, 0, GetWidth() - portionWidth, h, toolbox->GetHilightColor(),
                             toolbox->GetFaceColor(), toolbox->GetDarkShadowColor(), true, true, true, true, 0);
    }
}

// ---------------------------------------------------------------- pointer

TL_VisualControl* TL_TracksView::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // Height alone decides between the scroll area and the top strip. In the strip the split
    // button is asked only if the ruler declined, and the result is the control that took the
    // press, or null.
    if (y >= m_rulerPortion.GetHeight())
        return m_scroll.OnLeftButtonDown(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
    TL_VisualControl* taken = m_rulerPortion.OnLeftButtonDown(x, y, flags);
    if (!taken && m_splitButton)
        taken = m_splitButton->OnLeftButtonDown(x - m_splitButton->GetPositionX(), y, flags);
    return taken;
}

void TL_TracksView::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    if (y >= m_rulerPortion.GetHeight()) {
        m_scroll.OnLeftDoubleClick(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
        return;
    }
    m_rulerPortion.OnLeftDoubleClick(x, y, flags);
    if (m_splitButton)
        m_splitButton->OnLeftDoubleClick(x - m_splitButton->GetPositionX(), y, flags);
}

void TL_TracksView::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // Unlike the left button, a right press goes to every control without a test of y, so the
    // coordinates passed on can lie outside the receiver: over the ruler, the scroll area gets a
    // negative y.
    m_rulerPortion.OnRightButtonDown(x, y, flags);
    if (m_splitButton)
        m_splitButton->OnRightButtonDown(x - m_splitButton->GetPositionX(), y, flags);
    m_scroll.OnRightButtonDown(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
}

void TL_TracksView::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    // Both areas get the release with the capturing control, wherever the pointer is, so a drag
    // that ends outside the area it began in still reaches its owner.
    m_rulerPortion.OnLeftButtonUp(x, y, flags, capture);
    m_scroll.OnLeftButtonUp(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_TracksView::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_rulerPortion.OnMouseTimer(x, y, flags, capture);
    m_scroll.OnMouseTimer(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_TracksView::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    // The tip belongs to the corner button, and is held back while a control has the mouse or an
    // object is being dragged.
    if (!capture && !GetDragObject() && x >= m_rulerPortion.GetWidth() && y < rulerHeight() && m_splitButton) {
        const UT_String tip = tr("Split");
        ShowToolTip(&tip);
    }
    m_rulerPortion.OnMouseMove(x, y, flags, capture);
    m_scroll.OnMouseMove(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_TracksView::OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags)
{
    if (flags.IsCommandPressed())
        m_scroll.OnMouseWheel(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), delta, orientation, flags);
}

void TL_TracksView::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_scroll.OnContinueMouseOperation(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_TracksView::OnPauseMouseOperation(TL_VisualControl* capture) { m_scroll.OnPauseMouseOperation(capture); }

void TL_TracksView::OnExternalDrop(unsigned long actions) { m_scroll.OnExternalDrop(actions); }

// ---------------------------------------------------------------- menu

void TL_TracksView::FillMenu(TL_Menu& menu, int x, int y)
{
    TL_LayerList* list = GetLayerList();
    // The view's own items appear only while no layer is selected; the scroll area adds its items
    // in both cases.
    if (!list || list->GetSelection().GetNumberOfLayers() == 0) {
        menu.AddItem(m_changeCurrentFrameItem);
        menu.AddItem(TL_MenuSeparator::GetGlobalInstance());
        menu.AddItem(m_playbackRangeMenu);
        menu.AddItem(m_changeStartItem);
        menu.AddItem(m_changeEndItem);
        menu.AddItem(TL_MenuSeparator::GetGlobalInstance());
        menu.AddItem(m_waveformsItem);
        menu.AddItem(m_playSoundItem);
        menu.AddItem(m_scrubbingItem);
    }
    m_scroll.FillMenu(menu, x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY());
}

void TL_TracksView::ExecuteMenuCommand(int id) { m_scroll.ExecuteMenuCommand(id); }

// ---------------------------------------------------------------- prompts

void TL_TracksView::ChangeCurrentFrame()
{
    TL_LayerList* list = GetLayerList();
    // The prompt counts from 1: frame 11 is offered as 12, and an entry of 20 is stored as 19. The
    // dialog writes its answer back into value.
    int value = GetCurrentFrame() + 1;
    if (!list || !ShowIntegerInputDialog(tr("Change the Current Frame"), tr("Enter the New Current Frame:"), 1,
                                         list->GetMaxNumberOfFrames(), value))
        return;
    m_tracks.SetCurrentFrame(value - 1, true);
    m_ruler.SetCurrentFrame(value - 1, true);
    UpdateControlsWidth();
    // As a drag of the playhead does: the panel moves the document's frame too.
    TL_Notifier::NotifyListeners(2);
}

void TL_TracksView::ChangePlaybackStartFrame()
{
    TL_LayerList* list = GetLayerList();
    // The current frame is offered as the default, not the present start of the range.
    int value = GetCurrentFrame() + 1;
    if (!list || !ShowIntegerInputDialog(tr("Change the Playback Start Frame"), tr("Enter the New Start Frame:"), 1,
                                         list->GetMaxNumberOfFrames(), value))
        return;
    m_ruler.SetStartFrameRange(value - 1);
    // A start beyond the end pulls the end along, leaving a range of one frame: entering 30 with
    // the end at 19 sets both to 29.
    if (m_ruler.GetEndFrameRange() < value - 1)
        m_ruler.SetEndFrameRange(value - 1);
    m_rulerPortion.Refresh();
    TL_Notifier::NotifyListeners(0);
}

void TL_TracksView::ChangePlaybackEndFrame()
{
    TL_LayerList* list = GetLayerList();
    int value = GetCurrentFrame() + 1;
    if (!list || !ShowIntegerInputDialog(tr("Change the Playback End Frame"), tr("Enter the New End Frame:"), 1,
                                         list->GetMaxNumberOfFrames(), value))
        return;
    m_ruler.SetEndFrameRange(value - 1);
    // The mirror case: an end before the start pulls the start back to it.
    if (m_ruler.GetStartFrameRange() > value - 1)
        m_ruler.SetStartFrameRange(value - 1);
    UpdateControlsWidth();
    m_rulerPortion.Refresh();
    m_scroll.RefreshScrollablePortion();
    TL_Notifier::NotifyListeners(0);
}

// ---------------------------------------------------------------- notifications

void TL_TracksView::OnNotified(TL_Notifier* sender, int kind)
{
    // The sender's address tells which control reported; the kind matters only for the ruler,
    // whose codes are passed on unchanged.
    if (sender == &m_tracks) {
        if (UpdateControlsWidth())
            m_ruler.Refresh();
        m_scroll.RefreshScrollablePortion();
        TL_Notifier::NotifyListeners(0);
    } else if (sender == &m_zoom) {
        UpdateCellWidth();
    } else if (sender == &m_ruler) {
        if (kind == 2 && UpdateControlsWidth()) {
            m_ruler.Refresh();
            m_scroll.RefreshScrollablePortion();
        }
        TL_Notifier::NotifyListeners(kind);
    } else if (sender == &m_rulerPortion) {
        m_scroll.SetXScrollPosition(m_rulerPortion.GetXPortionPosition());
        UpdateControlsWidth();
        m_tracks.Refresh();
    } else if (sender == &m_scroll) {
        // Ruler portion and scroll area each move the other. Acting only on a difference ends the
        // exchange once both hold the same position.
        if (m_scroll.GetXScrollPosition() != m_rulerPortion.GetXPortionPosition()) {
            m_rulerPortion.SetXPortionPosition(m_scroll.GetXScrollPosition());
            m_rulerPortion.Refresh();
        }
        if (m_scroll.IsInAutomaticScroll()) {
            UpdateControlsWidth();
            m_rulerPortion.Refresh();
        }
        // Only a vertical move is reported to the panel from here; m_yScroll holds the last known
        // position for the comparison.
        if (m_scroll.GetYScrollPosition() != m_yScroll) {
            m_yScroll = m_scroll.GetYScrollPosition();
            TL_Notifier::NotifyListeners(0);
        }
    } else if (m_splitButton && sender == m_splitButton.get()) {
        TL_Notifier::NotifyListeners(0);
    }
}
