/*
 * Keeps a layers pane, a tracks pane and an extra tracks pane on the same layer list, scroll
 * position, current frame and playback range. A pane changes its own state first and then
 * notifies; OnNotified compares it with the others and copies over what differs. Because values
 * are compared before they are copied, a notice caused by such a copy finds them equal and the
 * exchange settles. The extra pane still receives new values while hidden, with refresh off, so it
 * is up to date when shown.
 */
#include "timeline/panel/TL_Timeline.h"

#include "timeline/layers/TL_LayerList.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"

#include <QWidget>

TL_Timeline::TL_Timeline(TL_SplitterWindowImplementation* implementation) : TL_SplitterWindow(implementation)
{
    // The splitter shows its panes in the order their implementations were made.
    m_layersView.SetImplementation(implementation->CreateBasicWindowImplementation());
    // Made between the other two, which places the extra pane between the layers and the tracks.
    m_extraTracksView.SetImplementation(implementation->CreateBasicWindowImplementation());
    m_tracksView.SetImplementation(implementation->CreateBasicWindowImplementation());

    // A drag between the three views stays inside the timeline.
    TL_BasicWindow* views[] = {&m_layersView, &m_tracksView, &m_extraTracksView};
    // Exclusion is set per direction, so each ordered pair is needed: three views give six calls.
    for (TL_BasicWindow* view : views)
        for (TL_BasicWindow* other : views)
            if (other != view)
                view->AddDragExcludeWindow(other);

    m_layersView.AddListener(*this);
    m_extraTracksView.AddListener(*this);
    m_tracksView.AddListener(*this);

    // Agrees with m_extraShown, which showExtra changes later. Other kinds of implementation are
    // left as they are.
    if (auto* qt = dynamic_cast<TL_BasicWindowQT*>(m_extraTracksView.GetImplementation()))
        qt->SetStartHidden(true);
}

TL_Timeline::~TL_Timeline()
{
    // The list may outlive the timeline and must not keep notifying a destroyed listener.
    if (m_list)
        m_list->RemoveListener(*this);
}

// Also called by OnNotified with the list already in use, to hand it to the views again; the
// listener is therefore removed only when the list differs. A null list is passed on to the views,
// which detaches them from the old one.
void TL_Timeline::SetLayerList(TL_LayerList* list)
{
    if (m_list && m_list != list)
        m_list->RemoveListener(*this);
    m_list = list;
    if (list) {
        list->AddListener(*this);
        list->SetLayersView(&m_layersView);
        list->SetTracksView(&m_tracksView);
    }
    m_layersView.SetLayerList(list);
    m_tracksView.SetLayerList(list);
    m_extraTracksView.SetLayerList(list);
}

// Runs the size handlers although no window was resized, because the content sizes follow from the
// number of layers. The redraw is requested after that.
void TL_Timeline::Update()
{
    m_layersView.OnSizeChanged();
    m_tracksView.OnSizeChanged();
    m_extraTracksView.OnSizeChanged();
    m_layersView.Invalidate();
    m_tracksView.Invalidate();
    if (m_extraShown)
        m_extraTracksView.Invalidate();
}

// The qualified calls reach the windows' own Update, without the new layout that the timeline's
// Update does.
void TL_Timeline::updateAll()
{
    m_layersView.TL_BasicWindow::Update();
    m_tracksView.TL_BasicWindow::Update();
    if (m_extraShown)
        m_extraTracksView.TL_BasicWindow::Update();
}

void TL_Timeline::SetCurrentFrame(int frame, bool)
{
    if (frame != m_layersView.GetCurrentFrame())
        m_layersView.SetCurrentFrame(frame, true);
    m_tracksView.SetCurrentFrame(frame, true);
    m_extraTracksView.SetCurrentFrame(frame, m_extraShown);
}

// The pane where the change began already holds the value and is skipped. If the tracks start at 5
// and the extra tracks at 1, a call with 5 writes only to the extra tracks.
void TL_Timeline::SetPlaybackStartFrame(int frame, bool refresh)
{
    if (frame != m_tracksView.GetStartFrameRange())
        m_tracksView.SetStartFrameRange(frame, refresh);
    if (frame != m_extraTracksView.GetStartFrameRange())
        m_extraTracksView.SetStartFrameRange(frame, refresh && m_extraShown);
}

void TL_Timeline::SetPlaybackEndFrame(int frame, bool refresh)
{
    if (frame != m_tracksView.GetEndFrameRange())
        m_tracksView.SetEndFrameRange(frame, refresh);
    if (frame != m_extraTracksView.GetEndFrameRange())
        m_extraTracksView.SetEndFrameRange(frame, refresh && m_extraShown);
}

void TL_Timeline::SetPlaybackFreeRange(bool free, bool refresh)
{
    if (free != m_tracksView.IsPlaybackRangeFree())
        m_tracksView.SetPlaybackRangeFree(free, refresh);
    if (free != m_extraTracksView.IsPlaybackRangeFree())
        m_extraTracksView.SetPlaybackRangeFree(free, refresh && m_extraShown);
}

void TL_Timeline::showExtra(bool show)
{
    // Set before the widget changes, so that code run by setVisible already sees the new state.
    m_extraShown = show;
    auto* qt = dynamic_cast<TL_BasicWindowQT*>(m_extraTracksView.GetImplementation());
    QWidget* widget = qt ? qt->GetQTWindow() : nullptr;
    if (show && m_extraTracksView.GetImplementation())
        m_extraTracksView.Invalidate();
    if (widget)
        widget->setVisible(show);
}

// Apart from frame drags, frame moves and paints, a notice does not say what changed. The code
// below finds it by comparing the panes in a fixed order: scroll position, extra pane button or
// current frame, then playback range. Each notice handles the first difference found, so the order
// matters.
void TL_Timeline::OnNotified(TL_Notifier* sender, int kind)
{
    if (kind == kFrameDragStart) {
        StartDragCurrentFrame();
        return;
    }
    if (kind == kFrameDragEnd) {
        StopDragCurrentFrame();
        return;
    }
    if (kind == kAboutToPaint) {
        // Every rebuild of the layer model waits for the next paint.
        if (m_list)
            m_list->Update(false);
        // Follows the list's update, since the rows are read from it. No refresh is asked for, as
        // a paint is already under way.
        m_layersView.UpdateData(false);
        return;
    }
    TL_Notifier* layers = &m_layersView;
    TL_Notifier* tracks = &m_tracksView;
    TL_Notifier* extra = &m_extraTracksView;
    if (sender == layers) {
        const int y = m_layersView.GetYScrollPosition();
        // Equal positions end the exchange here; without the test panes could go on scrolling one
        // another.
        if (y != m_tracksView.GetYScrollPosition()) {
            m_tracksView.SetYScrollPosition(y, true);
            m_extraTracksView.SetYScrollPosition(y, m_extraShown);
            updateAll();
        }
        return;
    }
    if (sender == tracks || sender == extra) {
        TL_TracksView& from = sender == tracks ? m_tracksView : m_extraTracksView;
        TL_TracksView& other = sender == tracks ? m_extraTracksView : m_tracksView;
        if (kind == kFrameMoved) {
            SetCurrentFrame(from.GetCurrentFrame(), true);
            return;
        }
        const int y = from.GetYScrollPosition();
        if (y != m_layersView.GetYScrollPosition()) {
            if (sender == tracks) {
                m_layersView.SetYScrollPosition(y, true);
                m_extraTracksView.SetYScrollPosition(y, m_extraShown);
                updateAll();
            } else {
                m_layersView.SetYScrollPosition(y, true);
                m_tracksView.SetYScrollPosition(y, true);
                m_layersView.TL_BasicWindow::Update();
                m_tracksView.TL_BasicWindow::Update();
                m_extraTracksView.TL_BasicWindow::Update();
            }
            return;
        }
        if (sender == tracks) {
            // Only the tracks pane has its button read. A state unlike m_extraShown means it was
            // pressed, so the extra pane is toggled.
            if (m_tracksView.GetExtraTracksViewButtonState() != m_extraShown) {
                showExtra(!m_extraShown);
                return;
            }
        } else if (from.GetCurrentFrame() != m_tracksView.GetCurrentFrame()) {
            // A frame changed in the extra pane is taken over by the other two.
            SetCurrentFrame(from.GetCurrentFrame(), true);
            updateAll();
            return;
        }
        // The layers pane is left out because it shows no playback range.
        auto updateTracks = [this] {
            m_tracksView.TL_BasicWindow::Update();
            if (m_extraShown)
                m_extraTracksView.TL_BasicWindow::Update();
        };
        // The free flag is compared before the limits. While it agrees, the start is tested before
        // the end, and one of them is copied per notice.
        if (from.IsPlaybackRangeFree() == other.IsPlaybackRangeFree()) {
            if (from.GetStartFrameRange() != other.GetStartFrameRange()) {
                SetPlaybackStartFrame(from.GetStartFrameRange(), true);
                updateTracks();
            } else if (from.GetEndFrameRange() != other.GetEndFrameRange()) {
                SetPlaybackEndFrame(from.GetEndFrameRange(), true);
                updateTracks();
            } else {
                // Nothing that is compared differs, so the other pane gets its control widths
                // worked out again and is redrawn, unless it is the hidden extra pane.
                other.UpdateControlsWidth();
                if (&other == &m_tracksView || m_extraShown)
                    other.Invalidate();
                updateTracks();
            }
            return;
        }
        // Both panes must agree on the flag before the range is adjusted.
        SetPlaybackFreeRange(from.IsPlaybackRangeFree(), true);
        AdjustPlaybackRange(true);
        return;
    }
    if (m_list && sender == m_list) {
        // The list reported a change of its own. The views get it again first, then a range that
        // is not free is adjusted, and the new layout comes last so that it uses both results.
        SetLayerList(m_list);
        if (!m_tracksView.IsPlaybackRangeFree())
            AdjustPlaybackRange(true);
        Update();
    }
}
