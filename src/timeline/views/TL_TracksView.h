#pragma once
// The right-hand pane of the timeline: the ruler along the top, the tracks
// in a scrolling area below it, the zoom bar left of the horizontal scroll
// bar and, in the main view only, the split button in the top-right corner.
// It keeps ruler and tracks in horizontal step, sizes them from the scene,
// the playback range and the zoom, holds the playback-range state (free or
// automatic fit) and the context-menu items that are not about a selection.
// Codes to the panel: 0 changed (range, scroll, split button), 1 about to
// paint (rebuild the layer list now), 2 the current frame was moved by the
// user, 9898/9899 start and end of a playhead drag.

#include "timeline/base/TL_TimelineMapper.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_Buttons.h"
#include "timeline/toolkit/TL_Menu.h"
#include "timeline/toolkit/TL_Notifier.h"
#include "timeline/toolkit/TL_ScrollControls.h"
#include "timeline/views/TL_TimelineBar.h"
#include "timeline/views/TL_TimelineRuler.h"
#include "timeline/views/TL_TracksControl.h"

#include <memory>

class TL_LayerList;

class TL_TracksView : public TL_BasicWindow, public TL_Notifier, public TL_Listener {
public:
    static constexpr int kSplitButtonWidth = 16;

    // withSplitButton: the main view; the extra view has a plain corner.
    explicit TL_TracksView(bool withSplitButton);
    ~TL_TracksView() override;

    using TL_BasicWindow::SetImplementation;
    void SetImplementation(TL_BasicWindowImplementation* implementation);
    void OnSizeChanged() override;
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& area) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseWheel(int x, int y, int delta, int orientation, PL_Keyboard::Flags flags) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    void OnExternalDrop(unsigned long actions) override;
    void FillMenu(TL_Menu& menu, int x, int y) override;
    void ExecuteMenuCommand(int id) override;
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender, int kind) override;

    void SetLayerList(TL_LayerList* list);
    TL_LayerList* GetLayerList() const { return m_tracks.GetLayerList(); }
    int GetCurrentFrame() const { return m_ruler.GetCurrentFrame(); }
    int GetStartFrameRange() const { return m_ruler.GetStartFrameRange(); }
    int GetEndFrameRange() const { return m_ruler.GetEndFrameRange(); }
    bool IsPlaybackRangeFree() const { return m_ruler.IsPlaybackRangeFree(); }
    void SetCurrentFrame(int frame, bool refresh);
    void SetStartFrameRange(int frame, bool refresh);
    void SetEndFrameRange(int frame, bool refresh);
    // Checks the menu items to match; no notification.
    void SetPlaybackRangeFree(bool free, bool refresh);
    void PlaybackRangeFree();
    // The range follows the scene: its effective start, at least one frame long.
    void PlaybackRangeAutomaticFit();
    // The three prompts of the context menu; Cancel changes nothing.
    void ChangeCurrentFrame();
    void ChangePlaybackStartFrame();
    void ChangePlaybackEndFrame();
    int GetYScrollPosition() { return m_scroll.GetYScrollPosition(); }
    void SetYScrollPosition(int y, bool refresh);
    bool GetExtraTracksViewButtonState() const { return m_splitButton && m_splitButton->GetState(); }
    bool HasSplitButton() const { return m_splitButton != nullptr; }
    void OnZoomIn() { m_zoom.OnZoomIn(); }
    void OnZoomOut() { m_zoom.OnZoomOut(); }
    // After a zoom: keeps the current frame's column where it is on the screen.
    void UpdateCellWidth();
    // True when the ruler and the tracks were resized.
    bool UpdateControlsWidth();
    int GetMaximumControlsWidth();

    TL_TimelineRuler& GetRuler() { return m_ruler; }
    TL_PortionVisualControl& GetRulerPortion() { return m_rulerPortion; }
    TL_TracksControl& GetTracksControl() { return m_tracks; }
    TL_ScrollVisualControl& GetScrollArea() { return m_scroll; }
    TL_TimelineBar& GetZoomBar() { return m_zoom; }
    TL_ImageButton* GetSplitButton() const { return m_splitButton.get(); }
    TL_TimelineMapper& GetMapper() { return m_mapper; }
    const TL_SimpleMenuItem& GetFreeItem() const { return m_freeItem; }
    const TL_SimpleMenuItem& GetAutomaticFitItem() const { return m_automaticFitItem; }

private:
    int rulerHeight() const { return m_ruler.GetHeight(); }

    TL_TimelineMapper m_mapper;
    TL_TimelineRuler m_ruler;
    TL_PortionVisualControl m_rulerPortion;
    TL_TracksControl m_tracks{nullptr, 0};
    TL_ScrollVisualControl m_scroll;
    TL_TimelineBar m_zoom;
    std::unique_ptr<TL_ImageButton> m_splitButton;
    TL_Bitmap m_splitBitmap;
    TL_SimpleMenuItem m_changeCurrentFrameItem;
    TL_Menu m_playbackRangeMenu;
    TL_SimpleMenuItem m_freeItem;
    TL_SimpleMenuItem m_automaticFitItem;
    TL_SimpleMenuItem m_changeStartItem;
    TL_SimpleMenuItem m_changeEndItem;
    TL_SimpleMenuItem m_waveformsItem;
    TL_SimpleMenuItem m_playSoundItem;
    TL_SimpleMenuItem m_scrubbingItem;
    int m_yScroll = 0;
};
