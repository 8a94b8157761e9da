/*
 * Finds the media sequence under the cursor, collects its sounds into a column, and plays their
 * mix through a sink player. The existence of that player marks playback as running: new requests
 * are ignored until OnTimeout or StopMedia destroys it. The timer polls the play time and ends
 * playback at the stored end time.
 */
#include "media/sound/MMX_MediaSoundPlayer.h"

#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_SinkSoundPlayer.h"
#include "media/sound/MMX_SoundTrackMix.h"

MMX_MediaSoundPlayer::MMX_MediaSoundPlayer(const AS_CellIterator& cursor) : m_cursor(cursor), m_timer(this)
{
    connect(&m_timer, &QTimer::timeout, this, &MMX_MediaSoundPlayer::OnTimeout);
}

// Defined here because the header only forward-declares the player type, which unique_ptr must see
// complete to delete.
MMX_MediaSoundPlayer::~MMX_MediaSoundPlayer() = default;

void MMX_MediaSoundPlayer::PlayMedia(double frameRate)
{
    // Written as a negation so that a NaN rate is refused too.
    if (m_player || !(frameRate > 0))
        return;
    auto* link = dynamic_cast<AS_MediaLinkLevelObj*>(m_cursor.GetCurrentMediaLinkLevelPtr());
    if (!link)
        return;
    AS_MediaSequence* sequence = link->GetMediaSequenceUnderSeq(m_cursor.GetCurrentFrame(), 1);
    if (!sequence || !sequence->GetMediaObj())
        return;
    AS_CellIterator media;
    if (!sequence->GetMediaObj()->GetCellIterator(media))
        return;
    media.BeginVisibleFullIteration(true);
    m_column.clear();
    AS_SoundUtil::AS_CollectSound(media, false, true, m_column, 0);
    if (m_column.empty())
        return;
    const int start = m_cursor.GetTopFrame();
    const int end =
        m_cursor.IsOneCellSelection() ? static_cast<int>(sequence->GetStopFrame()) : m_cursor.GetBottomFrame();
    PlayColumn(m_column, static_cast<int>(sequence->GetStartFrame()), start, end, static_cast<int>(frameRate));
}

void MMX_MediaSoundPlayer::PlayColumn(const AS_SoundCol& column, int sequenceStart, int start, int end,
                                      int frameRate)
{
    // Checked again because this method is public and can be called without PlayMedia.
    if (m_player || frameRate <= 0)
        return;
    try {
        auto mix = std::make_unique<MMX_SoundTrackMix>(true, 44100, 16, 2, frameRate);
        mix->AddBuffers(column);
        // The mix stays owned here until the player is built, so it is freed if creating the sink
        // throws.
        m_player = std::make_unique<MMX_SinkSoundPlayer>(mix.get(), MMX_AudioSink::Create());
        (void)mix.release();
        // Times are seconds from the sequence's start: with sequenceStart 10, start 34, end 58 and
        // rate 24, playback seeks to 1 s and ends at 2 s.
        m_endTime = static_cast<float>(end - sequenceStart) / static_cast<float>(frameRate);
        m_player->Seek(static_cast<float>(start - sequenceStart) / static_cast<float>(frameRate));
        m_player->Play();
        m_timer.start(50);
    } catch (const std::exception&) {
        // A leftover player would block every later request.
        m_player.reset();
    }
}

void MMX_MediaSoundPlayer::OnTimeout()
{
    if (!m_player)
        return;
    const float now = m_player->GetCurrentPlayTime();
    // A negative play time also ends playback.
    if (now < 0 || now >= m_endTime) {
        m_timer.stop();
        m_player->Stop();
        m_player.reset();
    }
}

void MMX_MediaSoundPlayer::StopMedia()
{
    m_timer.stop();
    if (m_player) {
        m_player->Stop();
        m_player.reset();
    }
}
