// The sound output on Qt Multimedia: a QAudioSink in pull mode on a thread
// of its own. The feeder hands the queued blocks over and pads with silence
// when none is waiting, so the stream never idles and the sink's processed
// position counts stream frames; a block is heard once that position has
// passed its last frame.

#include "media/sound/MMX_AudioSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

constexpr int kFrameBytes = 4;

struct Shared {
    struct Pending {
        int block;
        std::vector<int16_t> samples;
        unsigned long frames;
        unsigned long handed = 0;
    };
    struct Sent {
        int block;
        uint64_t endFrame;
    };
    std::mutex mutex;
    std::deque<Pending> pending;
    std::deque<Sent> sent;
    uint64_t streamFrames = 0;
    bool resetWanted = false;
};

class Feeder : public QIODevice {
public:
    explicit Feeder(Shared& shared) : m_shared(shared) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 * kFrameBytes + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 frames = maxSize / kFrameBytes;
        std::lock_guard lock(m_shared.mutex);
        qint64 done = 0;
        while (done < frames && !m_shared.resetWanted && !m_shared.pending.empty()) {
            Shared::Pending& front = m_shared.pending.front();
            const unsigned long n = std::min<unsigned long>(front.frames - front.handed, frames - done);
            std::memcpy(data + done * kFrameBytes, front.samples.data() + front.handed * 2, n * kFrameBytes);
            front.handed += n;
            done += n;
            m_shared.streamFrames += n;
            if (front.handed == front.frames) {
                m_shared.sent.push_back({front.block, m_shared.streamFrames});
                m_shared.pending.pop_front();
            }
        }
        std::memset(data + done * kFrameBytes, 0, (frames - done) * kFrameBytes);
        m_shared.streamFrames += frames - done;
        return frames * kFrameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    Shared& m_shared;
};

class DeviceSink : public MMX_AudioSink {
public:
    explicit DeviceSink(const QAudioDevice& device)
    {
        m_thread.start();
        QObject* context = new QObject;
        context->moveToThread(&m_thread);
        m_context = context;
        QMetaObject::invokeMethod(
            context,
            [this, device] {
                QAudioFormat format;
                format.setSampleRate(static_cast<int>(kRate));
                format.setChannelCount(2);
                format.setSampleFormat(QAudioFormat::Int16);
                m_feeder = new Feeder(m_shared);
                m_audio = new QAudioSink(device, format);
                m_audio->start(m_feeder);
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

    void Queue(int block, const int16_t* samples, unsigned long frames) override
    {
        std::lock_guard lock(m_shared.mutex);
        m_shared.pending.push_back({block, std::vector<int16_t>(samples, samples + frames * 2), frames});
    }

    void Silence() override
    {
        // Never waits for the sink's thread: its reports take the player's
        // lock, which the caller may hold.
        std::lock_guard lock(m_shared.mutex);
        m_shared.pending.clear();
        m_shared.sent.clear();
        m_shared.resetWanted = true;
    }

    uint64_t NowNs() const override { return SteadyNowNs(); }

private:
    // On the sink's thread.
    void Poll()
    {
        bool reset = false;
        {
            std::lock_guard lock(m_shared.mutex);
            reset = m_shared.resetWanted;
        }
        if (reset) {
            m_audio->reset();
            {
                std::lock_guard lock(m_shared.mutex);
                m_shared.sent.clear();
                m_shared.streamFrames = 0;
                m_shared.resetWanted = false;
            }
            // Pulls at once: outside the lock the feeder takes.
            m_audio->start(m_feeder);
            return;
        }
        const uint64_t processed = static_cast<uint64_t>(m_audio->processedUSecs()) * kRate / 1000000u;
        for (;;) {
            int block = -1;
            {
                std::lock_guard lock(m_shared.mutex);
                if (m_shared.resetWanted || m_shared.sent.empty() || m_shared.sent.front().endFrame > processed)
                    break;
                block = m_shared.sent.front().block;
                m_shared.sent.pop_front();
            }
            Report(block, SteadyNowNs());
        }
    }

    Shared m_shared;
    QThread m_thread;
    QObject* m_context = nullptr;
    Feeder* m_feeder = nullptr;
    QAudioSink* m_audio = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace

std::unique_ptr<MMX_AudioSink> MMX_CreateDeviceSink()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    return std::make_unique<DeviceSink>(device);
}
