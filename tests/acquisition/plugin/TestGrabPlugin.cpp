// A capture plug-in built by the tests from the interface header alone: no
// toolkit, no library of the program. One driver with one camera whose
// sessions fill the program's buffers synchronously, or on a worker thread
// that answers through the socket.
#include "acquisition/IMA_Interfaces.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kDriverName = "test grab";
// Reported as the device's ID property and compared in findDevice, so both must keep using this
// one constant.
const char* const kDeviceID = "test:1";

// Calls f with each name under "properties" of a set (copied at once: the
// set's text buffer is reused by the next getString).
template <class F>
void ForEachAsked(IMA_Parameters const* in, F f)
{
    // A null set counts as asking for nothing: f never runs, and the query methods still return
    // true.
    if (!in)
        return;
    const unsigned n = in->getVectorSize(IMA_KEY_PROPERTIES);
    for (unsigned i = 0; i < n; ++i)
        if (const char* name = in->getString(IMA_KEY_PROPERTIES, i))
            f(std::string(name));
}

// Marks a property as refused by writing a number with all 64 bits set under that property's own
// name. Without an output set the refusal goes unreported.
void Refuse(IMA_Parameters* out, const std::string& name)
{
    if (out)
        out->setUInteger(name.c_str(), ~0ull, 0);
}

// Runs at most one worker at a time, and each method that starts or ends work joins the previous
// one first. Those methods must not be called from inside the worker's own socket calls, because a
// thread cannot join itself.
class TestSession : public IMA_SessionInterface {
public:
    explicit TestSession(IMA_DeviceSocket* socket) : m_socket(socket) {}
    ~TestSession() override
    {
        // The worker uses this object and its socket, so it must end before any member goes.
        // Destroying a std::thread that is still joinable would also terminate the process.
        join();
        releasePreview();
    }

    bool queryPropertyList(IMA_Parameters* out) const override
    {
        for (const char* name : {IMA_KEY_SIZE_PX, IMA_KEY_SIZES_PX, IMA_KEY_RESOLUTIONS, IMA_KEY_MAX_FPS})
            out->setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
        return true;
    }
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override
    {
        // Names that match no branch are left out of the answer rather than refused.
        ForEachAsked(in, [&](const std::string& name) {
            if (name == IMA_KEY_SIZE_PX) {
                out->setUIntegerPair(name.c_str(), m_size, 0);
            } else if (name == IMA_KEY_SIZES_PX) {
                out->setUIntegerPair(name.c_str(), kSizes[0], 0);
                out->setUIntegerPair(name.c_str(), kSizes[1], IMA_APPEND);
            } else if (name == IMA_KEY_RESOLUTIONS) {
                out->setDouble(name.c_str(), 75.0, 0);
                out->setDouble(name.c_str(), 150.0, IMA_APPEND);
            } else if (name == IMA_KEY_MAX_FPS) {
                out->setDouble(name.c_str(), 30.0, 0);
            }
        });
        return true;
    }
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override
    {
        ForEachAsked(in, [&](const std::string& name) {
            if (name != IMA_KEY_SIZE_PX) {
                Refuse(out, name);
                return;
            }
            // Only the two listed sizes are taken: 8 x 6 is stored for the next capture, while 5 x
            // 5 is refused and the earlier size stays.
            const IMASizePair asked = in->getUIntegerPair(name.c_str(), 0);
            if (asked == kSizes[0] || asked == kSizes[1])
                m_size = asked;
            else
                Refuse(out, name);
        });
    }

    unsigned long long const* supportedPixelFormats() const override { return kFormats; }

    void preview(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* buffer) override
    {
        answer(in, out, buffer, IMA_CAPTURE_TYPE_PREVIEW);
    }
    void capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* buffer) override
    {
        answer(in, out, buffer, IMA_CAPTURE_TYPE_CAPTURE);
        // answer() has already joined any older worker, so a joinable thread here means this very
        // call went asynchronous. In that case the worker reports through its own result set
        // instead.
        if (out && !m_worker.joinable())
            out->setInteger(IMA_KEY_FEEDER_CALL_FOR_MORE, 0, 0);
    }
    bool cancelCapture(IMA_Parameters const*, IMA_Parameters*) override
    {
        // Waits for the worker to finish rather than interrupting it, so its status and its page
        // have both been reported by the time this returns.
        join();
        return true;
    }
    void startPreviewing(IMA_Parameters const*, IMA_Parameters*, IMA_PixelData* buffer) override
    {
        // A second start without a stop gives back the earlier buffer's reference before the
        // member is overwritten.
        releasePreview();
        if (buffer)
            buffer->incRef(); // kept: a reference of our own
        m_previewBuffer = buffer;
    }
    void stopPreviewing(IMA_Parameters const*, IMA_Parameters*) override { releasePreview(); }
    void close(IMA_Parameters*) override
    {
        join();
        releasePreview();
    }
    void showProperties(void*) override {}
    eMediaStatus mediaStarded() override { return m_status; }
    void setMediaStarted(eMediaStatus status) override { m_status = status; }

private:
    // Handed out as a bare pointer without a length, so the end marker must stay last.
    static constexpr unsigned long long kFormats[] = {IMA_PIXELFORMAT_FRAME_OBJECT, IMA_PIXELFORMAT_ARGB32,
                                                      IMA_PIXELFORMAT_BGRX32, IMA_PIXELFORMAT_BGRA32,
                                                      IMA_PIXELFORMAT_END};
    static inline const IMASizePair kSizes[2] = {IMASizePair(4, 3), IMASizePair(8, 6)};

    // Rows of native 32-bit words 0xAARRGGBB: red from x, green from y.
    static void fill(IMA_PixelData* buffer, unsigned long long width, unsigned long long height)
    {
        buffer->lock();
        // The size comes before any row pointer is fetched, since resizing may move the pixel
        // storage.
        buffer->setSize(width, height);
        const unsigned long long format = buffer->pixelFormat();
        if (format == IMA_PIXELFORMAT_BGRA32 || format == IMA_PIXELFORMAT_BGRX32) {
            // Pixel (2, 1) becomes 0xff201040: red 2 * 16 = 0x20, green 1 * 16 = 0x10, blue fixed
            // at 0x40. Coordinates must stay below 16 or a colour would spill into the next byte;
            // the larger size, 8 x 6, reaches only 7 and 5.
            for (unsigned y = 0; y < buffer->height(); ++y) {
                auto* row = static_cast<uint32_t*>(buffer->pixels(y));
                for (unsigned x = 0; x < buffer->width(); ++x)
                    row[x] = 0xff000040u | ((x * 16u) << 16) | ((y * 16u) << 8);
            }
        }
        buffer->unlock();
    }

    void answer(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* buffer, int type)
    {
        // Assigning a new thread to m_worker while the old one is still joinable would terminate
        // the process.
        join();
        if (!buffer)
            return;
        // The worker gets its own copy, so a later changeProperties cannot alter the size of a
        // page under way.
        const IMASizePair size = m_size;
        // Only the value 1 selects the worker; a null set or another value fills the buffer before
        // returning.
        if (!in || in->getInteger(IMA_KEY_ASYNC, 0) != 1) {
            fill(buffer, size.first, size.second);
            return;
        }
        if (out)
            out->setInteger(IMA_KEY_ASYNC, 1, 0);
        // Taken before the thread exists, because the caller may drop its own reference as soon as
        // this method returns.
        buffer->incRef(); // held by the worker until it has answered
        m_worker = std::thread([this, buffer, size, type] {
            IMA_Parameters* status = m_socket->createParameters();
            status->setDouble(IMA_KEY_COMPLETION, 0.5, 0);
            status->setInteger(IMA_KEY_TYPE, type, 0);
            m_socket->sessionCaptureStatus(this, status);
            // The plug-in deletes the set once the call returns, so the socket must copy whatever
            // it wants to keep.
            delete status;
            fill(buffer, size.first, size.second);
            IMA_Parameters* result = m_socket->createParameters();
            result->setInteger(IMA_KEY_TYPE, type, 0);
            result->setInteger(IMA_KEY_FEEDER_WILL_SEND_MORE, 0, 0);
            const char note[] = "worker";
            // sizeof counts the terminating zero, so the data is 7 bytes long.
            result->setBinaryData("note", note, sizeof note, 0);
            m_socket->sessionCapture(this, result, buffer, false);
            delete result;
            // Comes last, as this may be the final reference and the socket call above still needs
            // the buffer.
            buffer->decRef();
        });
    }

    void join()
    {
        if (m_worker.joinable())
            m_worker.join();
    }
    void releasePreview()
    {
        if (m_previewBuffer)
            m_previewBuffer->decRef();
        // Cleared so that stop, close and the destructor can follow one another without giving the
        // reference back twice.
        m_previewBuffer = nullptr;
    }

    IMA_DeviceSocket* m_socket;
    IMASizePair m_size = kSizes[0];
    std::thread m_worker;
    IMA_PixelData* m_previewBuffer = nullptr;
    eMediaStatus m_status = eMediaNotStarted;
};

// One table, properties(), feeds both the list of names and their values, so a new entry shows up
// in both. Every change is refused.
class TestDevice : public IMA_DeviceInterface {
public:
    explicit TestDevice(IMA_DeviceSocket* socket) : m_socket(socket) {}

    bool queryPropertyList(IMA_Parameters* out) const override
    {
        for (const auto& p : properties())
            out->setString(IMA_KEY_PROPERTIES, p.first, IMA_APPEND);
        return true;
    }
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override
    {
        ForEachAsked(in, [&](const std::string& name) {
            for (const auto& p : properties())
                if (name == p.first)
                    out->setString(p.first, p.second, 0);
        });
        return true;
    }
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override
    {
        ForEachAsked(in, [&](const std::string& name) { Refuse(out, name); });
    }
    IMA_SessionInterface* openSession(IMA_Parameters const* in, IMA_Parameters* out) override
    {
        // A nonzero "busy" makes opening fail on request: the result is null, with the reason in
        // the output set if there is one.
        if (in && in->getInteger("busy", 0)) {
            if (out)
                out->setString(IMA_KEY_ERROR_INFO, "The camera is in use by another program.", 0);
            return nullptr;
        }
        return new TestSession(m_socket);
    }

private:
    static std::vector<std::pair<const char*, const char*>> properties()
    {
        return {{IMA_KEY_DEVICE_ID, kDeviceID},
                {IMA_KEY_DEVICE_NAME, "Test Camera"},
                {IMA_KEY_DEVICE_TYPE, IMA_DEVICE_TYPE_MOTION_CAMERA},
                {IMA_KEY_DEVICE_NATIVE_NAME, "testcam0"},
                {IMA_KEY_PROTOCOL_ID, "test"},
                {IMA_KEY_PROTOCOL_NAME, "Test protocol"}};
    }

    IMA_DeviceSocket* m_socket;
};

class TestDriver : public IMA_DeviceDriverInterface {
public:
    bool queryPropertyList(IMA_Parameters* out) const override
    {
        out->setString(IMA_KEY_PROPERTIES, IMA_KEY_DRIVER_NAME, IMA_APPEND);
        return true;
    }
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override
    {
        ForEachAsked(in, [&](const std::string& name) {
            if (name == IMA_KEY_DRIVER_NAME)
                out->setString(IMA_KEY_DRIVER_NAME, kDriverName, 0);
        });
        return true;
    }
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override
    {
        ForEachAsked(in, [&](const std::string& name) { Refuse(out, name); });
    }
    // Must run before start(), which passes this socket to the device and calls it.
    void init(IMA_DeviceSocket* socket) override { m_socket = socket; }
    void start() override
    {
        // Announced from a thread of the plug-in's own, as discovery may.
        m_device = new TestDevice(m_socket);
        // m_device is set before the thread starts, and the immediate join means the announcement
        // is over when start() returns. The socket must therefore not wait for the thread that
        // called start().
        std::thread([this] {
            m_socket->reportDebugMessage(this, "discovery", "one test camera", false);
            m_socket->deviceAdded(this, m_device);
        }).join();
    }
    void pool() override {}
    int loopType() const override { return 1; }
    int threadType() const override { return 1; }
    int poolType() const override { return 0; }
    // Gives the same object that was announced, or null for a null or unknown ID and before
    // start().
    IMA_DeviceInterface* findDevice(char const* id) const override
    {
        return id && std::strcmp(id, kDeviceID) == 0 ? m_device : nullptr;
    }

private:
    IMA_DeviceSocket* m_socket = nullptr;
    IMA_DeviceInterface* m_device = nullptr; // the program's once announced
};

} // namespace

// Stands outside the unnamed namespace, whose names have internal linkage and could not be looked
// up in the library. Each call makes a separate driver and keeps no pointer to it.
IMA_EXPORT IMA_DeviceDriverInterface* ImageAcquisitionDriverCreate() { return new TestDriver; }
