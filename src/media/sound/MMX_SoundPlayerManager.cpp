#include "media/sound/MMX_SoundPlayerManager.h"

#include "document/sound/SE_SoundBuffer.h"
#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_SinkSoundPlayer.h"
#include "media/sound/MMX_SoundBufferDataIterator.h"

#include <QCoreApplication>
#include <QEvent>

#include <functional>
#include <vector>

// The toolkit's event queue locks out of the race checker's sight; these
// marks tell it that a posted notice was handed over.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define VZ_HAND_OVER(p) __tsan_release(p)
#define VZ_TAKE_OVER(p) __tsan_acquire(p)
#else
#define VZ_HAND_OVER(p) ((void)(p))
#define VZ_TAKE_OVER(p) ((void)(p))
#endif

namespace {

// The end of a run, posted from its streaming thread.
class EndNotice : public QEvent {
public:
    static QEvent::Type Kind()
    {
        static const QEvent::Type kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    explicit EndNotice(uint64_t serial) : QEvent(Kind()), m_serial(serial) {}
    // Delivered or dropped with its receiver: either way on the GUI thread.
    ~EndNotice() override { VZ_TAKE_OVER(this); }
    const uint64_t m_serial;
};

// Lives on the GUI thread and hands the notices to the manager there.
class NoticeReceiver : public QObject {
public:
    explicit NoticeReceiver(MMX_SoundPlayerManager& manager) : m_manager(manager) {}
    bool event(QEvent* e) override
    {
        VZ_TAKE_OVER(e);
        if (e->type() != EndNotice::Kind())
            return QObject::event(e);
        m_manager.NotifSoundStopped(static_cast<EndNotice*>(e)->m_serial);
        return true;
    }

private:
    MMX_SoundPlayerManager& m_manager;
};

} // namespace

MMX_SoundPlayerManager::MMX_SoundPlayerManager() = default;

MMX_SoundPlayerManager::~MMX_SoundPlayerManager() { PlayerStopAll(); }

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
        if (!m_receiver && QCoreApplication::instance()) {
            (void)EndNotice::Kind();
            m_receiver = std::make_unique<NoticeReceiver>(*this);
            m_receiver->moveToThread(QCoreApplication::instance()->thread());
        }
        if (QObject* receiver = m_receiver.get())
            player->SetStoppedNotice([receiver, serial] {
                auto* notice = new EndNotice(serial);
                VZ_HAND_OVER(notice);
                QCoreApplication::postEvent(receiver, notice);
            });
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
