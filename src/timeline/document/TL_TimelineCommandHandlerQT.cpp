#include "timeline/document/TL_TimelineCommandHandlerQT.h"
#include "sheetcommands/DC_AbstractFileImporter.h"

#include "gui/commands/GUT_CmdUI.h"
#include "timeline/document/TL_WebVorlTimeline.h"

namespace {
// "Turn Off %S" or "Turn On %S" around the command's own name.
UT_String TurnText(bool on, const QString& name)
{
    const UT_String format(on ? TL_TimelineCommandHandlerQT::tr("Turn Off %S") : TL_TimelineCommandHandlerQT::tr("Turn On %S"));
    const UT_String what(name);
    return UT_FormatMessage(format.c_str(), what.c_str());
}
} // namespace

TL_TimelineCommandHandlerQT::TL_TimelineCommandHandlerQT() = default;

TL_TimelineCommandHandlerQT::~TL_TimelineCommandHandlerQT() = default;

void TL_TimelineCommandHandlerQT::SetTimeline(TL_TimelineInterface* timeline)
{
    m_timeline = dynamic_cast<TL_WebVorlTimeline*>(timeline);
}

void TL_TimelineCommandHandlerQT::OnSoundPlayback()
{
    if (m_timeline)
        m_timeline->OnSoundPlayback();
}

void TL_TimelineCommandHandlerQT::OnUpdateSoundPlayback(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const bool on = m_timeline && m_timeline->GetSoundPlayback();
    cmdUI->SetEnabled(true);
    cmdUI->SetCheck(on, false);
    cmdUI->SetText(TurnText(on, tr("So&und Playback")));
}

void TL_TimelineCommandHandlerQT::OnSoundScrubbing()
{
    if (m_timeline)
        m_timeline->OnSoundScrubbing();
}

void TL_TimelineCommandHandlerQT::OnUpdateSoundScrubbing(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const bool playback = m_timeline && m_timeline->GetSoundPlayback();
    // Scrubbing plays only what sound playback allows: without it the
    // command offers to turn scrubbing on, disabled.
    const bool scrubbing = m_timeline && m_timeline->GetSoundScrubbing();
    const bool on = playback && scrubbing;
    cmdUI->SetEnabled(playback);
    cmdUI->SetCheck(scrubbing, false);
    cmdUI->SetText(TurnText(on, tr("Sound Scru&bbing")));
}

void TL_TimelineCommandHandlerQT::OnFileImport()
{
    // The import needs no timeline of its own, only a bound one to be offered.
    if (m_timeline && m_timeline->GetWebVorlLayerList().GetAnimationSet())
        TL_WebVorlLayerList::FileImport();
}

void TL_TimelineCommandHandlerQT::OnUpdateFileImport(GUT_CmdUI* cmdUI)
{
    // The files go in through the file importer: until one is installed the
    // command has nothing to do.
    if (cmdUI)
        cmdUI->SetEnabled(DC_AbstractFileImporter::_instance && m_timeline &&
                          m_timeline->GetWebVorlLayerList().GetAnimationSet());
}
