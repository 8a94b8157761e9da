#pragma once
// The timeline panel: a splitter holding the layers view beside the tracks
// view, plus an extra tracks view (hidden until the split button shows it) so
// that two parts of a long scene can be seen at once. Binds one layer list to
// the three views and keeps them in step: vertical scroll, current frame,
// playback range and its free or automatic-fit state. Abstract: a concrete
// panel reads and stores the range in the document.

#include "timeline/panel/TL_LayersView.h"
#include "timeline/toolkit/TL_DockSplitter.h"
#include "timeline/toolkit/TL_Notifier.h"
#include "timeline/views/TL_TracksView.h"

class TL_LayerList;

class TL_Timeline : public TL_SplitterWindow, public TL_Listener {
public:
    // Notification kinds crossing the panel.
    enum { kChanged = 0, kAboutToPaint = 1, kFrameMoved = 2, kFrameDragStart = 9898, kFrameDragEnd = 9899 };

    explicit TL_Timeline(TL_SplitterWindowImplementation* implementation);
    ~TL_Timeline() override;

    TL_LayersView& GetLayersView() { return m_layersView; }
    TL_TracksView& GetTracksView() { return m_tracksView; }
    TL_TracksView& GetExtraTracksView() { return m_extraTracksView; }
    TL_LayerList* GetLayerList() const { return m_list; }
    bool IsExtraTracksViewShown() const { return m_extraShown; }

    void SetLayerList(TL_LayerList* list);
    void Update();

    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender, int kind) override;
    virtual void SetPlaybackStartFrame(int frame, bool refresh);
    virtual void SetPlaybackEndFrame(int frame, bool refresh);
    virtual void SetPlaybackFreeRange(bool free, bool refresh);
    virtual void AdjustPlaybackRange(bool refresh) = 0;
    virtual void SetCurrentFrame(int frame, bool notify);
    virtual void StartDragCurrentFrame() {}
    virtual void StopDragCurrentFrame() {}

private:
    void updateAll();
    void showExtra(bool show);

    TL_LayersView m_layersView;
    TL_TracksView m_tracksView{true};
    TL_TracksView m_extraTracksView{false};
    bool m_extraShown = false;
    TL_LayerList* m_list = nullptr;
};
