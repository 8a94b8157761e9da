// The command handler's tracks-view commands: the current frame and the
// playback range through the main tracks view (the panel copies the range to
// the other view and the document), and the zoom of both tracks views.

#include "timeline/document/TL_TimelineCommandHandlerQT.h"

#include "gui/commands/GUT_CmdUI.h"
#include "timeline/document/TL_WebVorlTimeline.h"

namespace {

void enable(GUT_CmdUI* cmdUI, bool on)
{
    if (cmdUI)
        cmdUI->SetEnabled(on);
}

} // namespace

void TL_TimelineCommandHandlerQT::OnChangeCurrentFrame()
{
    if (m_timeline)
        m_timeline->GetTracksView().ChangeCurrentFrame();
}

void TL_TimelineCommandHandlerQT::OnPlaybackRangeFree()
{
    if (m_timeline)
        m_timeline->GetTracksView().PlaybackRangeFree();
}

void TL_TimelineCommandHandlerQT::OnUpdatePlaybackRangeFree(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetCheck(m_timeline && m_timeline->GetTracksView().IsPlaybackRangeFree(), true);
}

void TL_TimelineCommandHandlerQT::OnPlaybackRangeAutomaticFit()
{
    if (m_timeline)
        m_timeline->GetTracksView().PlaybackRangeAutomaticFit();
}

void TL_TimelineCommandHandlerQT::OnUpdatePlaybackRangeAutomaticFit(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetCheck(m_timeline && !m_timeline->GetTracksView().IsPlaybackRangeFree(), true);
}

// The range's ends are the user's only while the range is free.
void TL_TimelineCommandHandlerQT::OnChangePlaybackStartFrame()
{
    if (m_timeline)
        m_timeline->GetTracksView().ChangePlaybackStartFrame();
}

void TL_TimelineCommandHandlerQT::OnUpdateChangePlaybackStartFrame(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && m_timeline->GetTracksView().IsPlaybackRangeFree());
}

void TL_TimelineCommandHandlerQT::OnChangePlaybackEndFrame()
{
    if (m_timeline)
        m_timeline->GetTracksView().ChangePlaybackEndFrame();
}

void TL_TimelineCommandHandlerQT::OnUpdateChangePlaybackEndFrame(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && m_timeline->GetTracksView().IsPlaybackRangeFree());
}

// Both views keep one zoom, so the hidden extra view shows the same cells when it is opened.
void TL_TimelineCommandHandlerQT::OnZoomIn()
{
    if (!m_timeline)
        return;
    m_timeline->GetTracksView().OnZoomIn();
    m_timeline->GetExtraTracksView().OnZoomIn();
}

void TL_TimelineCommandHandlerQT::OnUpdateZoomIn(GUT_CmdUI* cmdUI) { enable(cmdUI, m_timeline != nullptr); }

void TL_TimelineCommandHandlerQT::OnZoomOut()
{
    if (!m_timeline)
        return;
    m_timeline->GetTracksView().OnZoomOut();
    m_timeline->GetExtraTracksView().OnZoomOut();
}

void TL_TimelineCommandHandlerQT::OnUpdateZoomOut(GUT_CmdUI* cmdUI) { enable(cmdUI, m_timeline != nullptr); }
