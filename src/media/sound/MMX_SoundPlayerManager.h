#pragma once
// The players of single sound buffers that the exposure sheet and the sound
// commands start and stop through the media gateway: at most one running
// player per buffer, destroyed when its sound ends or when it is stopped.
//
// A player's end is reported on its streaming thread; the report is carried
// to the GUI thread with the player's serial number (a notifier there), and
// only the entry with that number is destroyed there. (A report matched by
// player address could destroy a newer player made at the same address, and
// a player destroyed on its own streaming thread could never join it.)

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class MMX_SinkSoundPlayer;
class SE_SoundBufferIntrf;

class MMX_SoundPlayerManager {
public:
    MMX_SoundPlayerManager();
    ~MMX_SoundPlayerManager();

    // Plays the whole buffer from time seconds; nothing when it already
    // plays. Errors making the player are thrown.
    void PlayerStart(SE_SoundBufferIntrf* buffer, float time);
    // Plays frames frames of the clip at most (-1: to its end) timed at
    // frameRate, from time seconds; errors leave it silent.
    void PlayerStart(SE_SoundBufferIntrf* buffer, long frames, double frameRate, double time);
    void PlayerStop(SE_SoundBufferIntrf* buffer);
    float PlayerGetCurrentTime(SE_SoundBufferIntrf* buffer);
    bool PlayerIsPlaying(SE_SoundBufferIntrf* buffer);
    void PlayerStopAll();
    // GUI thread: the run of the player with that serial number ended.
    void NotifSoundStopped(uint64_t serial);
    size_t PlayerCount() const;

    static MMX_SoundPlayerManager& Instance();

private:
    struct Entry {
        std::unique_ptr<MMX_SinkSoundPlayer> player;
        uint64_t serial = 0;
    };
    void Start(SE_SoundBufferIntrf* buffer, float time, const std::function<MMX_SinkSoundPlayer*()>& make);

    mutable std::mutex m_mutex;
    std::map<SE_SoundBufferIntrf*, Entry> m_players;
    uint64_t m_nextSerial = 1;
    // Carries the end notices to the GUI thread; gone with the manager.
    struct Notices;
    std::unique_ptr<Notices> m_notices;
};
