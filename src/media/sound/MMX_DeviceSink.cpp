// The sound output on Qt Multimedia: a QAudioSink in pull mode on a thread
// of its own, fed by MMX_DeviceFeed. The feed pads with silence when no
// block is waiting, so the stream never idles and the sink's processed
// position counts stream frames; a block is heard once that position has
// passed its last frame.

#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_DeviceFeed.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDebug>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

constexpr int kFrameBytes = 4;

class Feeder : public QIODevice {
public:
    explicit Feeder(MMX_DeviceFeed& feed) : m_feed(feed) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 * kFrameBytes + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 frames = maxSize / kFrameBytes;
        m_feed.Read(reinterpret_cast<int16_t*>(data), static_cast<uint64_t>(frames));
        return frames * kFrameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    MMX_DeviceFeed& m_feed;
};

class DeviceSink : public MMX_AudioSink {
public:
    explicit DeviceSink(const QAudioDevice& device)
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context,
            [this, device] {
                QAudioFormat format;
                format.setSampleRate(static_cast<int>(kRate));
                format.setChannelCount(2);
                format.setSampleFormat(QAudioFormat::Int16);
                m_feeder = new Feeder(m_feed);
                m_audio = new QAudioSink(device, format);
                m_audio->start(m_feeder);
                m_opened = m_audio->error() == QAudio::NoError && m_audio->state() != QAudio::StoppedState;
                m_timer = new QTimer;
                QObject::connect(m_timer, &QTimer::timeout, [this] { Poll(); });
                m_timer->start(5);
            },
            Qt::BlockingQueuedConnection);
    }

    ~DeviceSink() override
    {
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                delete m_timer;
                m_audio->stop();
                delete m_audio;
                delete m_feeder;
                delete m_context;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // False when the output refused to start (busy, gone, format refused).
    bool Opened() const { return m_opened; }

    void Queue(int block, const int16_t* samples, unsigned long frames) override
    {
        m_feed.Queue(block, samples, frames);
    }

    // Never waits for the sink's thread: its reports take the player's
    // lock, which the caller may hold.
    void Silence() override { m_feed.Silence(); }

    uint64_t NowNs() const override { return SteadyNowNs(); }

private:
    // On the sink's thread.
    void Poll()
    {
        if (m_feed.ResetWanted()) {
            m_audio->reset();
            m_feed.Restarted();
            // Pulls at once: outside the feed's lock.
            m_audio->start(m_feeder);
            return;
        }
        const uint64_t processed = static_cast<uint64_t>(m_audio->processedUSecs()) * kRate / 1000000u;
        for (int block : m_feed.TakeHeard(processed))
            Report(block, SteadyNowNs());
    }

    MMX_DeviceFeed m_feed;
    QThread m_thread;
    QObject* m_context = nullptr;
    Feeder* m_feeder = nullptr;
    QAudioSink* m_audio = nullptr;
    QTimer* m_timer = nullptr;
    std::atomic<bool> m_opened{false};
};

} // namespace

std::unique_ptr<MMX_AudioSink> MMX_CreateDeviceSink()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    auto sink = std::make_unique<DeviceSink>(device);
    if (!sink->Opened()) {
        // The player keeps time on the silent sink instead: an output that
        // will not open must not leave a sound playing for ever.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            qWarning() << "The sound output" << device.description() << "did not open: sounds play silently";
        return nullptr;
    }
    return sink;
}
