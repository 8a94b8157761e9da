#pragma once
// Plays the sound of the media element under the exposure sheet's selection
// over the selected frames, and stops at the end of the selection (checked
// every 50 ms on the GUI thread).

#include "document/drawings/AS_CellIterator.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"

#include <QObject>
#include <QTimer>

#include <memory>

class MMX_SinkSoundPlayer;

class MMX_MediaSoundPlayer : public QObject, public SE_MediaSoundPlayerIntrf {
    Q_OBJECT
public:
    explicit MMX_MediaSoundPlayer(const AS_CellIterator& cursor);
    ~MMX_MediaSoundPlayer() override;

    // Nothing while a player exists; errors leave the media silent.
    void PlayMedia(double frameRate) override;
    void Stop() override { StopMedia(); }
    void StopMedia();

    // Plays the clips of a media sequence starting at element frame
    // sequenceStart, from element frame start to end, at frameRate.
    void PlayColumn(const AS_SoundCol& column, int sequenceStart, int start, int end, int frameRate);

    MMX_SinkSoundPlayer* GetPlayer() const { return m_player.get(); }
    float GetEndTime() const { return m_endTime; }
    QTimer& GetTimer() { return m_timer; }

public slots:
    void OnTimeout();

private:
    AS_CellIterator m_cursor;
    std::unique_ptr<MMX_SinkSoundPlayer> m_player;
    float m_endTime = 0;
    QTimer m_timer;
    AS_SoundCol m_column;
};
