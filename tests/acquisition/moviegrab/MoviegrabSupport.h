/*
 * Plays the program's side of the capture interface so that tests can check what drivers, devices
 * and sessions send. A TestPixels goes out in a counted pointer; when it comes back through
 * TestSocket::sessionCapture, its visible bytes are copied and waitForAnswers wakes. Devices
 * announced through deviceAdded belong to the socket until destroy or destroyAll deletes them.
 * Each buffer has its own mutex and the socket another, because calls may come from a session's
 * thread. The free functions build sources, sessions and reference frames to compare with.
 */
#pragma once
// What the live-video plug-in's tests stand on: a recording socket (the
// test plays the program and owns the announced devices), a pixel buffer of
// any layout that notes pixel access made without its lock, device-list
// files, and frames decoded from lavfi test sources.
#include "acquisition/IMA_ParametersImpl.h"

#include "IMAQT_Av.h"
#include "IMAQT_Device.h"
#include "IMAQT_DeviceDriver.h"
#include "IMAQT_Input.h"
#include "IMAQT_Session.h"
#include "support/RunQueueClock.h"

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moviegrab_test {

using Clock = std::chrono::steady_clock;

// A pixel buffer of any format code with rows bytesPerLine apart (the
// padding shows the stride is honoured). Counted and locked like the
// program's; setSize and pixels called without the lock are counted.
class TestPixels : public IMA_PixelData {
public:
    explicit TestPixels(unsigned long long format, unsigned padding = 0) : m_format(format), m_padding(padding) {}
    ~TestPixels() override
    {
        if (m_frame)
            av_frame_free(&m_frame);
    }
    void incRef() override { ++m_refs; }
    void decRef() override
    {
        if (--m_refs == 0)
            delete this;
    }
    IMA_PixelData* createCompatible() const override { return new TestPixels(m_format, m_padding); }
    // Size and bytes are copied under the source's mutex, straight into the copy's fields, so its
    // counters start at zero. The AVFrame is not copied: getObject on the clone gives null.
    IMA_PixelData* clone() const override
    {
        auto* copy = new TestPixels(m_format, m_padding);
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        copy->m_width = m_width;
        copy->m_height = m_height;
        copy->m_bytes = m_bytes;
        return copy;
    }
    void lock() override
    {
        // The mutex comes first, since owner and depth may be changed only by the thread holding
        // it. Two nested lock calls need two unlock calls.
        m_mutex.lock();
        m_owner = std::this_thread::get_id();
        ++m_depth;
    }
    void unlock() override
    {
        // The owner is cleared while the mutex is still held; done later, it could wipe the id of
        // a thread that had just locked, whose accesses would then be counted as unlocked.
        if (--m_depth == 0)
            m_owner = std::thread::id();
        m_mutex.unlock();
    }
    unsigned long long pixelFormat() const override { return m_format; }
    void* pixels(unsigned int row) override
    {
        noteAccess();
        if (m_bytes.empty() || row >= m_height)
            return nullptr;
        return m_bytes.data() + size_t(row) * bytesPerLine();
    }
    unsigned long long width() const override { return m_width; }
    unsigned long long height() const override { return m_height; }
    unsigned long long bytesPerPixel() const override { return 4; }
    // Padding is in bytes, not pixels: width 64 with padding 16 puts rows 64 * 4 + 16 = 272 bytes
    // apart.
    unsigned long long bytesPerLine() const override { return m_width * 4 + m_padding; }
    void setSize(unsigned long long width, unsigned long long height) override
    {
        noteAccess();
        // Counted before the early return, so a call with the unchanged size also shows in
        // setSizes, yet leaves the bytes alone.
        ++m_setSizes;
        if (width == m_width && height == m_height)
            return;
        m_width = width;
        m_height = height;
        // The new width must be stored by now, because bytesPerLine reads it. A byte nobody writes
        // afterwards, padding included, still reads 0x5a.
        m_bytes.assign(size_t(height * bytesPerLine()), 0x5a);
    }
    void* getObject() const override { return m_frame; }
    // Takes ownership of the AVFrame. The former one is freed before the new pointer is stored, so
    // the frame passed in must not be the one already held.
    void setObject(void* object) override
    {
        noteAccess();
        if (m_frame)
            av_frame_free(&m_frame);
        m_frame = static_cast<AVFrame*>(object);
    }

    // The visible pixels, row after row, without the padding.
    std::vector<std::uint8_t> packed() const
    {
        // Takes the mutex directly, so these reads leave owner and counters alone. As it is
        // recursive, a thread that has the buffer locked can still call this.
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        std::vector<std::uint8_t> out;
        for (unsigned long long y = 0; y < m_height; ++y) {
            const std::uint8_t* row = m_bytes.data() + y * (m_width * 4 + m_padding);
            out.insert(out.end(), row, row + m_width * 4);
        }
        return out;
    }
    // Zeroing the size keeps the next real setSize from returning early, so rows get the new
    // stride: 2 x 2 pixels with padding 8 then take 2 * (2 * 4 + 8) = 32 bytes.
    void setPadding(unsigned padding)
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_padding = padding;
        m_width = m_height = 0;
        m_bytes.clear();
    }
    int setSizes() const { return m_setSizes; }
    int unlockedAccesses() const { return m_unlocked; }
    int refs() const { return m_refs; }

private:
    // An access is counted when nobody holds the lock or another thread does. Owner and depth are
    // atomic because they are read here without the mutex.
    void noteAccess()
    {
        if (m_depth.load() == 0 || m_owner.load() != std::this_thread::get_id())
            ++m_unlocked;
    }

    unsigned long long m_format;
    unsigned m_padding;
    // Starts at zero, so a new buffer has to go into a counted pointer, as in MakePixels, to be
    // deleted in the end.
    std::atomic<int> m_refs{0};
    mutable std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    std::atomic<int> m_depth{0};
    std::atomic<int> m_unlocked{0};
    std::atomic<int> m_setSizes{0};
    unsigned long long m_width = 0;
    unsigned long long m_height = 0;
    std::vector<std::uint8_t> m_bytes;
    AVFrame* m_frame = nullptr;
};

// A new buffer with one reference held by the test.
inline IMA_PixelDataPtr MakePixels(unsigned long long format, unsigned padding = 0)
{
    return IMA_PixelDataPtr(new TestPixels(format, padding));
}
inline TestPixels* Pixels(const IMA_PixelDataPtr& p) { return static_cast<TestPixels*>(p.p); }

// The socket, recording what the plug-in sends; the test owns announced devices.
class TestSocket : public IMA_DeviceSocket {
public:
    // The counted pointer keeps the buffer alive with the answer. The type is -1 when no
    // parameters came; packed stays empty for a null or frame-object buffer.
    struct Answer {
        IMA_SessionInterface* session;
        long long type;
        IMA_PixelDataPtr pixels;
        std::vector<std::uint8_t> packed; // the buffer's pixels when the answer came
    };

    ~TestSocket() override { destroyAll(); }

    IMA_Parameters* createParameters() override { return new IMA_ParametersImpl; }
    void reportDebugMessage(IMA_ObjectInterface*, char const*, char const*, bool) override {}
    void reportError(IMA_ObjectInterface*, char const* message, char const*, bool) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        errors.push_back(message ? message : "");
    }
    void reportWarning(IMA_ObjectInterface*, char const*, char const*, bool) override {}
    void propertyChanged(IMA_ObjectInterface*, char const*) override {}
    void deviceAdded(IMA_DeviceDriverInterface*, IMA_DeviceInterface* device) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        added.push_back(device);
        owned.push_back(device);
    }
    void deviceDisconnected(IMA_DeviceDriverInterface*, IMA_DeviceInterface* device) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        disconnected.push_back(device);
    }
    void sessionCaptureStatus(IMA_SessionInterface*, IMA_Parameters const*) override {}
    void sessionCapture(IMA_SessionInterface* session, IMA_Parameters const* result, IMA_PixelData* buffer,
                        bool) override
    {
        Answer answer{session, result ? result->getInteger(IMA_KEY_TYPE, 0) : -1, IMA_PixelDataPtr(buffer), {}};
        if (buffer && buffer->pixelFormat() != IMA_PIXELFORMAT_FRAME_OBJECT)
            answer.packed = static_cast<TestPixels*>(buffer)->packed();
        {
            // Taken after packed() has returned, so the buffer's mutex is never waited for while
            // the socket's is held.
            std::lock_guard<std::mutex> guard(m_lock);
            answers.push_back(std::move(answer));
        }
        m_changed.notify_all();
    }

    // Waits until at least count answers came (false after timeout).
    bool waitForAnswers(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The condition is also tested before the first wait, so earlier answers count. Only
        // answers not yet taken are counted: takeAnswers sets the count back to zero.
        return m_changed.wait_for(lock, timeout, [&] { return answers.size() >= count; });
    }
    size_t disconnectedCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return disconnected.size();
    }
    size_t answerCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return answers.size();
    }
    std::vector<Answer> takeAnswers()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<Answer> out;
        out.swap(answers);
        return out;
    }
    // The program destroys a device it owns.
    void destroy(IMA_DeviceInterface* device)
    {
        {
            // The device is deleted after this lock is released, because m_lock is not recursive
            // and a destructor calling the socket would block. Its pointer stays in added and
            // disconnected and must not be followed there.
            std::lock_guard<std::mutex> guard(m_lock);
            owned.erase(std::remove(owned.begin(), owned.end(), device), owned.end());
        }
        delete device;
    }
    void destroyAll()
    {
        std::vector<IMA_DeviceInterface*> devices;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The swap empties owned, so a second call, such as the destructor's after a
            // fixture's, deletes nothing twice.
            devices.swap(owned);
        }
        for (IMA_DeviceInterface* d : devices)
            delete d;
    }

    std::vector<IMA_DeviceInterface*> added;
    std::vector<IMA_DeviceInterface*> disconnected;
    std::vector<IMA_DeviceInterface*> owned;
    std::vector<std::string> errors;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Answer> answers;
};

inline std::string StringProperty(const IMA_ObjectInterface& object, const char* name)
{
    IMA_ParametersImpl in;
    IMA_ParametersImpl out;
    in.setString(IMA_KEY_PROPERTIES, name, 0);
    object.queryProperties(&in, &out);
    const char* value = out.getString(name, 0);
    return value ? value : "<none>";
}

// A temporary folder with the device-list file in it.
class ListFile {
public:
    ListFile() : m_dir(QDir::tempPath() + "/vzmoviegrab-XXXXXX") {}
    std::string path() const { return m_dir.path().toStdString() + "/devices.txt"; }
    std::string folder() const { return m_dir.path().toStdString(); }
    void write(const std::string& text) const
    {
        // Binary mode keeps CR LF and stray bytes as given. The stream closes on return, so the
        // whole text is in the file before the next read.
        std::ofstream out(path(), std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    QTemporaryDir m_dir;
};

inline IMAQT_Source Lavfi(const std::string& source)
{
    IMAQT_Source s;
    s.kind = IMAQT_Source::Kind::Lavfi;
    s.id = source;
    s.name = IMAQT_DeviceList::lavfiName(source);
    return s;
}

// A session on a lavfi source, opened as the device opens it.
inline std::unique_ptr<IMAQT_Session> OpenLavfi(TestSocket& socket, const std::string& source)
{
    // The device ends with this call while the session lives on with the caller. The pointer is
    // empty when the source does not open.
    IMAQT_Device device(nullptr, &socket, Lavfi(source));
    return std::unique_ptr<IMAQT_Session>(static_cast<IMAQT_Session*>(device.openSession(nullptr, nullptr)));
}

// A session without a delivery thread: frames come only from the test.
inline std::unique_ptr<IMAQT_Session> FedSession(TestSocket& socket)
{
    return std::make_unique<IMAQT_Session>(&socket, Lavfi("fed"), nullptr);
}

// The first frame of a lavfi source.
inline IMAQT_FramePtr DecodeFirstFrame(const std::string& source)
{
    std::unique_ptr<IMAQT_Input> input = IMAQT_Input::open(Lavfi(source), nullptr);
    if (!input)
        return nullptr;
    IMAQT_FramePtr frame(av_frame_alloc());
    // A read that gives neither a frame nor the end is tried again; the limit keeps a source that
    // never delivers from hanging the test.
    for (int i = 0; i < 1000; ++i) {
        const IMAQT_Input::Read read = input->next(frame.get());
        if (read == IMAQT_Input::Read::Frame)
            return frame;
        if (read == IMAQT_Input::Read::End)
            break;
    }
    return nullptr;
}

// ffmpeg's first frame of a lavfi source as BGRA bytes (empty on failure).
inline std::vector<std::uint8_t> FfmpegReference(const std::string& source)
{
    QProcess ffmpeg;
    // Raw output has no row padding, so its bytes line up with packed(): 64x48 gives 64 * 48 * 4 =
    // 12288 bytes. Error texts go to standard error and stay out of them.
    ffmpeg.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", QString::fromStdString(source),
                            "-frames:v", "1", "-pix_fmt", "bgra", "-f", "rawvideo", "-"});
    if (!vztest::WaitForFinished(ffmpeg, 60000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace moviegrab_test
