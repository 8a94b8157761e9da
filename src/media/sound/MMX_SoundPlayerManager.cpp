#include "media/sound/MMX_SoundPlayerManager.h"

#include "document/sound/SE_SoundBuffer.h"
#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_SinkSoundPlayer.h"
#include "media/sound/MMX_SoundBufferDataIterator.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <functional>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

// The ends of runs, handed from the streaming threads to the GUI thread: the
// serial numbers wait in a list under a lock of our own and an event counter
// wakes the GUI thread's notifier. (Nothing of it goes through the toolkit's
// event queue across threads, whose locks the race checker cannot see.)
struct MMX_SoundPlayerManager::Notices {
    explicit Notices(MMX_SoundPlayerManager& manager) : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        if (fd < 0)
            return;
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, &manager] {
            for (uint64_t serial : Take())
                manager.NotifSoundStopped(serial);
        });
    }
    ~Notices()
    {
        notifier.reset();
        if (fd >= 0)
            close(fd);
    }
    // Any thread.
    void Post(uint64_t serial)
    {
        {
            std::lock_guard lock(mutex);
            ended.push_back(serial);
        }
        const uint64_t one = 1;
        (void)!write(fd, &one, sizeof one);
    }
    std::vector<uint64_t> Take()
    {
        uint64_t count = 0;
        (void)!read(fd, &count, sizeof count);
        std::lock_guard lock(mutex);
        return std::exchange(ended, {});
    }

    int fd;
    std::unique_ptr<QSocketNotifier> notifier;
    std::mutex mutex;
    std::vector<uint64_t> ended;
};

MMX_SoundPlayerManager::MMX_SoundPlayerManager() = default;

MMX_SoundPlayerManager::~MMX_SoundPlayerManager()
{
    // Every run joined first: no notice is posted after this.
    PlayerStopAll();
}

MMX_SoundPlayerManager& MMX_SoundPlayerManager::Instance()
{
    static MMX_SoundPlayerManager manager;
    return manager;
}

void MMX_SoundPlayerManager::Start(SE_SoundBufferIntrf* buffer, float time,
                                   const std::function<MMX_SinkSoundPlayer*()>& make)
{
    if (!buffer)
        return;
    MMX_SinkSoundPlayer* fresh = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_players.count(buffer))
            return;
        std::unique_ptr<MMX_SinkSoundPlayer> player(make());
        const uint64_t serial = m_nextSerial++;
        // Made on the GUI thread, the one that delivers the notices.
        if (!m_notices && QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread()) {
            auto notices = std::make_unique<Notices>(*this);
            if (notices->notifier)
                m_notices = std::move(notices);
        }
        if (Notices* notices = m_notices.get())
            player->SetStoppedNotice([notices, serial] { notices->Post(serial); });
        fresh = player.get();
        m_players[buffer] = Entry{std::move(player), serial};
    }
    // Positioned and started outside the lock; only the GUI thread changes
    // the list, so the player is still there.
    fresh->Seek(time);
    fresh->Play();
}

void MMX_SoundPlayerManager::PlayerStart(SE_SoundBufferIntrf* buffer, float time)
{
    Start(buffer, time, [buffer] {
        auto clip = std::make_unique<MMX_SoundBufferDataIterator>(buffer, -1);
        auto* player = new MMX_SinkSoundPlayer(clip.get(), MMX_AudioSink::Create());
        (void)clip.release();
        return player;
    });
}

void MMX_SoundPlayerManager::PlayerStart(SE_SoundBufferIntrf* buffer, long frames, double frameRate, double time)
{
    if (!buffer)
        return;
    try {
        Start(buffer, static_cast<float>(time), [buffer, frames, frameRate] {
            SE_SoundBufferDesc desc = buffer->GetProperties();
            if (frames != -1)
                desc.m_stopFrame = static_cast<uint32_t>(static_cast<long>(desc.m_startFrame) + frames);
            auto clip =
                std::make_unique<MMX_SoundBufferDataIterator>(buffer->GetSoundData(), desc, static_cast<int>(frameRate));
            auto* player = new MMX_SinkSoundPlayer(clip.get(), MMX_AudioSink::Create());
            (void)clip.release();
            return player;
        });
    } catch (const std::exception&) {
        // An undecodable sound stays silent.
    }
}

void MMX_SoundPlayerManager::PlayerStop(SE_SoundBufferIntrf* buffer)
{
    std::unique_ptr<MMX_SinkSoundPlayer> player;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_players.find(buffer);
        if (it == m_players.end())
            return;
        player = std::move(it->second.player);
        m_players.erase(it);
    }
    player.reset();
}

float MMX_SoundPlayerManager::PlayerGetCurrentTime(SE_SoundBufferIntrf* buffer)
{
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(buffer);
    return it == m_players.end() ? -1.0f : it->second.player->GetCurrentPlayTime();
}

bool MMX_SoundPlayerManager::PlayerIsPlaying(SE_SoundBufferIntrf* buffer)
{
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(buffer);
    return it != m_players.end() && it->second.player->IsPlaying();
}

void MMX_SoundPlayerManager::PlayerStopAll()
{
    std::map<SE_SoundBufferIntrf*, Entry> gone;
    {
        std::lock_guard lock(m_mutex);
        gone.swap(m_players);
    }
    // Each player stops and joins its thread as it goes.
    gone.clear();
}

void MMX_SoundPlayerManager::NotifSoundStopped(uint64_t serial)
{
    std::unique_ptr<MMX_SinkSoundPlayer> player;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_players.begin(); it != m_players.end(); ++it)
            if (it->second.serial == serial) {
                player = std::move(it->second.player);
                m_players.erase(it);
                break;
            }
    }
    player.reset();
}

size_t MMX_SoundPlayerManager::PlayerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_players.size();
}
