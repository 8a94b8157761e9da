// A driver plug-in for the device manager's tests, built from the interface
// header alone. Tests steer it through property changes (each change names
// commands under "properties"); the commands of one change run in order on a
// thread of the plug-in's own, joined before the change returns:
//   driver  "announce" "id|name|type", "withdraw" "id" (or "withdraw_twice"),
//           "announce_orphan" "id"
//           (a device of a driver the program never added), "report..." (any
//           name that starts so) "error|warning|debug;message;detail",
//           "pool_type" n (kept, not a
//           thread command).
//   session "pages" n (a feeder of n pages; 1 a flatbed), "blank_from" n (page n
//           on gives no image), "blank_shots" "a,b" (capture calls that give no
//           image), "gated" 1 (asynchronous pages wait for "step" n),
//           "send_previews" n (from a worker; "join" waits for it),
//           "resolution", "source", "size_px" (kept), "refuse_me" (refused),
//           "media" n (the media status it reports), "frame_size" "w,h" (the
//           size of every picture it makes from then on; 6 by 5 at first).
//   device  what the sessions it opens from then on offer: "sources" "a,b"
//           (empty: none), "resolutions" "150,300" (numbers), "scale" text,
//           "capture_ui" 0 or 1 (a capture interface of its own);
//           "refuse_sessions" 1 (opening fails).
// Read-only answers report what the program asked ("asked_frequence",
// "last_window", "shots", "preview_log": each start of live previews as
// "start <frames a second>" and each stop as "stop", in order, joined by
// ";"), what was sent ("previews_sent") and what lives ("live_devices",
// "live_sessions").
#include "acquisition/IMA_Interfaces.h"

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts of living devices and sessions. The driver, its devices and their sessions share it
// through a shared_ptr, so an object destroyed after the driver still has a counter to lower.
struct Live {
    std::atomic<int> devices{0};
    std::atomic<int> sessions{0};
};

// Empty parts in the middle are kept, but an empty text gives no parts and a separator at the very
// end adds none: "a||b" gives three parts, "a;" gives one.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// Calls f once for each name listed under "properties", in order. The names are copied first, so f
// may use the parameters freely without the list changing under the loop. Null parameters mean
// nothing was asked, and null names are passed over.
template <class F>
void ForEachAsked(IMA_Parameters const* in, F f)
{
    if (!in)
        return;
    const unsigned n = in->getVectorSize(IMA_KEY_PROPERTIES);
    std::vector<std::string> names;
    for (unsigned i = 0; i < n; ++i)
        if (const char* name = in->getString(IMA_KEY_PROPERTIES, i))
            names.emplace_back(name);
    for (const std::string& name : names)
        f(name);
}

// The value at index 0 as text, empty when there is none. The parameters themselves must not be
// null, which holds inside ForEachAsked.
std::string Text(IMA_Parameters const* in, const std::string& key)
{
    const char* s = in->getString(key.c_str(), 0);
    return s ? s : "";
}

// The file this plug-in was loaded from.
std::string LibraryPath()
{
    Dl_info info{};
    // dladdr finds the loaded object that contains an address; that of a function in this plug-in
    // leads to the plug-in's own file.
    if (dladdr(reinterpret_cast<void*>(&LibraryPath), &info) && info.dli_fname)
        return info.dli_fname;
    return "";
}

// Native words 0xAARRGGBB that differ by place, shot and page.
void Fill(IMA_PixelData* buffer, int shot, int page, IMASizePair size = IMASizePair(6, 5))
{
    // Sizing and writing both happen under the buffer's lock. The loops read width and height back
    // from the buffer after setSize, and rows without memory are skipped.
    buffer->lock();
    buffer->setSize(size.first, size.second);
    for (unsigned y = 0; y < buffer->height(); ++y) {
        auto* row = static_cast<uint32_t*>(buffer->pixels(y));
        if (!row)
            continue;
        for (unsigned x = 0; x < buffer->width(); ++x) {
            // Each colour wraps at 256. For x 1, y 0, shot 1 and page 1 red is 37+53+29 = 0x77,
            // green 13+17 = 0x1e and blue 5+70 = 0x4b, so the word is 0xc0771e4b. The alpha is
            // 0xc0 throughout, so a lost or forced alpha can be seen.
            const uint32_t r = (x * 37u + y * 11u + unsigned(shot) * 53u + unsigned(page) * 29u) & 0xffu;
            const uint32_t g = (x * 13u + y * 41u + unsigned(shot) * 17u) & 0xffu;
            const uint32_t b = (x * 5u + y * 3u + unsigned(page) * 70u) & 0xffu;
            row[x] = 0xc0000000u | (r << 16) | (g << 8) | b;
        }
    }
    buffer->unlock();
}

// What a device's new sessions offer (the defaults: two sources, a mixed
// resolution list, their own capture interface).
struct SessionOffer {
    // Kept apart from the list, so that an empty list can mean that the device offers no sources
    // at all.
    bool defaultSources = true;
    std::vector<std::string> sources;
    bool defaultResolutions = true;
    std::vector<double> resolutions;
    std::string scale = "dpi";
    int captureUI = 1;
};

// A session whose synchronous calls work on the caller's thread and whose asynchronous ones run on
// a single worker thread. m_mutex guards the state that commands change, m_threadMutex guards the
// thread object. The worker takes m_mutex itself, so it must be free whenever a call waits for the
// worker.
class FakeSession : public IMA_SessionInterface {
public:
    FakeSession(IMA_DeviceSocket* socket, std::shared_ptr<Live> live, SessionOffer offer = {})
        : m_socket(socket), m_live(std::move(live)), m_offer(std::move(offer))
    {
        ++m_live->sessions;
    }
    ~FakeSession() override
    {
        // The worker uses this object, so it has to end before any member is released.
        stopWorker();
        if (m_previewBuffer)
            m_previewBuffer->decRef();
        --m_live->sessions;
    }

    bool queryPropertyList(IMA_Parameters* out) const override
    {
        // Only three names are listed, yet queryProperties answers many more when asked for them
        // by name.
        for (const char* name : {IMA_KEY_RESOLUTION, IMA_KEY_SOURCE, IMA_KEY_SIZE_PX})
            out->setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
        return true;
    }
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override
    {
        // Held for the whole query. The mutex is not recursive, so nothing in the branches below
        // may call frameSize(), which locks it again. Names that match no branch are left out of
        // the answer.
        std::lock_guard<std::mutex> lock(m_mutex);
        ForEachAsked(in, [&](const std::string& n) {
            const char* k = n.c_str();
            if (n == IMA_KEY_MAX_WIDTH_PX) out->setInteger(k, 640, 0);
            else if (n == IMA_KEY_MAX_HEIGHT_PX) out->setInteger(k, 480, 0);
            else if (n == IMA_KEY_MAX_DEPTH) out->setInteger(k, 32, 0);
            else if (n == IMA_KEY_RESOLUTION) out->setDouble(k, m_resolution, 0);
            else if (n == IMA_KEY_RESOLUTIONS && m_offer.defaultResolutions) {
                // The default list mixes a double, a text and an integer on purpose: a reader of
                // it has to look at the type of each entry.
                out->setDouble(k, 75, 0);
                out->setString(k, "fine", IMA_APPEND);
                out->setInteger(k, 300, IMA_APPEND);
            } else if (n == IMA_KEY_RESOLUTIONS) {
                // With an empty list nothing is written, so the property is missing from the
                // answer.
                for (double r : m_offer.resolutions)
                    out->setDouble(k, r, IMA_APPEND);
            } else if (n == IMA_KEY_RESOLUTION_SCALE) out->setString(k, m_offer.scale.c_str(), 0);
            else if (n == IMA_KEY_DEFAULT_PREVIEW_RESOLUTION) out->setDouble(k, 75, 0);
            else if (n == IMA_KEY_DEFAULT_CAPTURE_RESOLUTION) out->setDouble(k, 300, 0);
            else if (n == IMA_KEY_SOURCE) out->setString(k, m_source.c_str(), 0);
            else if (n == IMA_KEY_SOURCES && m_offer.defaultSources) {
                out->setString(k, "Flatbed", 0);
                out->setString(k, "Document Feeder", IMA_APPEND);
            } else if (n == IMA_KEY_SOURCES) {
                for (const std::string& source : m_offer.sources)
                    out->setString(k, source.c_str(), IMA_APPEND);
            } else if (n == IMA_KEY_MAX_FPS) out->setDouble(k, 30, 0);
            else if (n == IMA_KEY_SIZES_PX) {
                out->setUIntegerPair(k, IMASizePair(320, 240), 0);
                out->setUIntegerPair(k, IMASizePair(640, 480), IMA_APPEND);
            } else if (n == IMA_KEY_SIZE_PX) out->setUIntegerPair(k, m_size, 0);
            else if (n == IMA_KEY_HAS_PROPERTIES_DIALOG) out->setInteger(k, 1, 0);
            else if (n == IMA_KEY_SOURCE_IS_FEEDER) out->setInteger(k, m_pages > 1 ? 1 : 0, 0);
            else if (n == IMA_KEY_CAPTURE_TRIGGER_UI) out->setInteger(k, m_offer.captureUI, 0);
            else if (n == "asked_frequence") out->setDouble(k, m_askedFrequence, 0);
            else if (n == "last_window") out->setUInteger(k, m_lastWindow, 0);
            else if (n == "shots") out->setInteger(k, m_shots, 0);
            else if (n == "previews_sent") out->setInteger(k, m_previewsSent.load(), 0);
            else if (n == "preview_log") out->setString(k, m_previewLog.c_str(), 0);
        });
        return true;
    }
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override
    {
        ForEachAsked(in, [&](const std::string& n) {
            const char* k = n.c_str();
            // Locked anew for each command and not for the whole call, so that "send_previews" and
            // "join" can let go of it before they wait.
            std::unique_lock<std::mutex> lock(m_mutex);
            if (n == "pages") m_pages = int(in->getInteger(k, 0));
            else if (n == "blank_from") m_blankFrom = int(in->getInteger(k, 0));
            else if (n == "blank_shots") {
                // Each change replaces the earlier set: "2,4" blanks the second and fourth
                // synchronous capture, as shots count from 1.
                m_blankShots.clear();
                for (const std::string& s : Split(Text(in, n), ','))
                    m_blankShots.insert(std::stoi(s));
            } else if (n == "gated") m_gated = in->getInteger(k, 0) != 0;
            else if (n == "step") {
                // Steps add up, so a step given before the scan reaches its gate is not lost: a
                // value of 2 lets two pages through.
                m_steps += int(in->getInteger(k, 0));
                m_wake.notify_all();
            } else if (n == IMA_KEY_RESOLUTION) m_resolution = in->getDouble(k, 0);
            else if (n == IMA_KEY_SOURCE) m_source = Text(in, n);
            else if (n == IMA_KEY_SIZE_PX) m_size = in->getUIntegerPair(k, 0);
            else if (n == "send_previews") {
                const int count = int(in->getInteger(k, 0));
                // The running worker may need this mutex to finish, so waiting for it with the
                // lock held would block both for good.
                lock.unlock();
                joinWorker();
                startWorker([this, count] { sendPreviews(count); });
            } else if (n == "join") {
                lock.unlock();
                joinWorker();
            } else if (n == "refuse_me") {
                out->setInteger(k, -1, 0);
            } else if (n == "media") {
                m_status = eMediaStatus(in->getInteger(k, 0));
            } else if (n == "frame_size") {
                // "8,4" makes pictures 8 wide and 4 high from now on; a text without exactly two
                // parts changes nothing.
                const std::vector<std::string> wh = Split(Text(in, n), ',');
                if (wh.size() == 2)
                    m_frameSize = IMASizePair(unsigned(std::stoul(wh[0])), unsigned(std::stoul(wh[1])));
            }
        });
    }

    unsigned long long const* supportedPixelFormats() const override { return kFormats; }

    // With async 1 the buffer is filled on the worker and sent through the socket; otherwise it is
    // filled before the call returns. Both draw shot 0, page 0, so repeated previews of one size
    // look alike.
    void preview(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* buffer) override
    {
        if (!buffer)
            return;
        if (in && in->getInteger(IMA_KEY_ASYNC, 0) == 1) {
            out->setInteger(IMA_KEY_ASYNC, 1, 0);
            joinWorker();
            // The worker's own reference, taken before the call returns because the caller may
            // then drop its own. The worker gives it back after sending.
            buffer->incRef();
            startWorker([this, buffer] {
                Fill(buffer, 0, 0, frameSize());
                send(IMA_CAPTURE_TYPE_PREVIEW, buffer, 0);
                buffer->decRef();
            });
            return;
        }
        Fill(buffer, 0, 0, frameSize());
    }

    // An asynchronous capture scans all pages in one go on the worker. A synchronous one takes a
    // single page per call and asks for the next call while pages are left.
    void capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* buffer) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (in && in->getInteger(IMA_KEY_ASYNC, 0) == 1) {
            out->setInteger(IMA_KEY_ASYNC, 1, 0);
            // Copied under the lock, so a later "pages" command does not alter a scan already
            // asked for.
            const int pages = m_pages;
            m_cancelled = false;
            // Let go before waiting for the previous worker, which may need the mutex to finish.
            lock.unlock();
            joinWorker();
            // This reference passes to scan(), which gives it up after the first page or on an
            // early stop.
            if (buffer)
                buffer->incRef();
            startWorker([this, buffer, pages] { scan(buffer, pages); });
            return;
        }
        // Shots count over the life of the session, pages start again with each pile. With 3 pages
        // and "blank_from" 2, call 1 gives an image, calls 2 and 3 none, and calls 1 and 2 ask for
        // more; call 4 is shot 4 but page 1 again.
        const int shot = ++m_shots;
        const int page = ++m_page;
        const bool last = page >= m_pages;
        const bool blank = (m_blankFrom > 0 && page >= m_blankFrom) || m_blankShots.count(shot) != 0;
        if (last)
            m_page = 0;
        // frameSize() below takes the same mutex, so it has to be free by then.
        lock.unlock();
        if (buffer && !blank) {
            Fill(buffer, shot, page, frameSize());
        } else if (buffer) {
            // No image this time (the buffer may hold an earlier shot's).
            buffer->lock();
            buffer->setObject(nullptr);
            buffer->unlock();
        }
        if (!last)
            out->setInteger(IMA_KEY_FEEDER_CALL_FOR_MORE, 1, 0);
    }

    bool cancelCapture(IMA_Parameters const*, IMA_Parameters*) override
    {
        // Only a flag is set here. The scan reads it once per page, after its gate, so a gated
        // scan acts on it when its next step arrives.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        m_wake.notify_all();
        return true;
    }
    // Records the wish and keeps the buffer as a model; no preview is sent from here. The pictures
    // come only with the "send_previews" command.
    void startPreviewing(IMA_Parameters const* in, IMA_Parameters*, IMA_PixelData* buffer) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_askedFrequence = in ? in->getDouble(IMA_KEY_FREQUENCE, 0) : 0;
        std::ostringstream entry;
        entry << "start " << m_askedFrequence;
        Log(entry.str());
        // The new buffer is taken before the old one is let go, so starting again with the same
        // buffer cannot drop its last reference.
        if (buffer)
            buffer->incRef();
        if (m_previewBuffer)
            m_previewBuffer->decRef();
        m_previewBuffer = buffer;
    }
    void stopPreviewing(IMA_Parameters const*, IMA_Parameters*) override
    {
        // The model buffer is kept, so "send_previews" still works after a stop and can play a
        // driver whose previews arrive late.
        std::lock_guard<std::mutex> lock(m_mutex);
        Log("stop");
    }
    // Ends the worker but leaves the session usable, since stopWorker clears its stop flag again.
    void close(IMA_Parameters*) override { stopWorker(); }
    void showProperties(void* window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Kept as a number for "last_window" to report; the pointer is never followed.
        m_lastWindow = reinterpret_cast<uintptr_t>(window);
    }
    eMediaStatus mediaStarded() override { return m_status; }
    void setMediaStarted(eMediaStatus status) override { m_status = status; }

private:
    static constexpr unsigned long long kFormats[] = {IMA_PIXELFORMAT_BGRA32, IMA_PIXELFORMAT_END};

    // Under m_mutex.
    void Log(const std::string& entry) { m_previewLog += (m_previewLog.empty() ? "" : ";") + entry; }
    // Takes m_mutex, so it must not be called with that lock held.
    IMASizePair frameSize() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frameSize;
    }

    // The previous worker must have been joined, as assigning to a std::thread that is still
    // joinable ends the program. Callers therefore call joinWorker first.
    template <class F>
    void startWorker(F f)
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        m_worker = std::thread(std::move(f));
    }
    // Must not be called from the worker, nor with m_mutex held. A second caller waits at the lock
    // until the first has joined, then finds nothing left to join.
    void joinWorker()
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        if (m_worker.joinable())
            m_worker.join();
    }
    // Only a scan waiting at its gate looks at the stop flag; previews and ungated scans run to
    // their end and are simply waited for.
    void stopWorker()
    {
        {
            // The flag is set under the mutex the gate waits on, so the wake-up cannot fall
            // between the scan's check and its sleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        joinWorker();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared once the worker is gone, or the next gated scan would stop at its first page.
        m_stop = false;
    }

    // Parameters made by the socket are deleted here once the call is back. The caller keeps its
    // own reference to the buffer until then.
    void send(int type, IMA_PixelData* buffer, int willSendMore)
    {
        IMA_Parameters* result = m_socket->createParameters();
        result->setInteger(IMA_KEY_TYPE, type, 0);
        result->setInteger(IMA_KEY_FEEDER_WILL_SEND_MORE, willSendMore, 0);
        m_socket->sessionCapture(this, result, buffer, false);
        delete result;
    }

    void sendPreviews(int count)
    {
        IMA_PixelData* model = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The reference is taken under the lock, so a new startPreviewing cannot release this
            // buffer while it serves as the model.
            model = m_previewBuffer;
            if (model)
                model->incRef();
        }
        if (!model)
            return;
        for (int i = 0; i < count; ++i) {
            // Each preview gets a buffer of its own, and the running number goes in as the shot,
            // so consecutive pictures differ.
            IMA_PixelData* frame = model->createCompatible();
            frame->incRef();
            Fill(frame, i, 0, frameSize());
            send(IMA_CAPTURE_TYPE_PREVIEW, frame, 0);
            frame->decRef();
            // Counted only after the socket call has returned, so "previews_sent" never runs ahead
            // of what was handed over.
            ++m_previewsSent;
        }
        model->decRef();
    }

    // Pages of an asynchronous capture, each after its status; a cancel ends
    // the scan with the page in hand, which is sent as the last.
    void scan(IMA_PixelData* first, int pages)
    {
        // Later pages are made from the first buffer, so it has to stay alive after page 1 has
        // given up the reference passed in.
        IMA_PixelDataPtr model(first);
        for (int page = 1; page <= pages; ++page) {
            bool cancelled = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_gated) {
                    // Waits for a step or for the session to stop. Each page uses up one step, so
                    // the test decides how far the scan gets.
                    m_wake.wait(lock, [&] { return m_steps > 0 || m_stop; });
                    if (m_stop)
                        break;
                    --m_steps;
                }
                cancelled = m_cancelled;
            }
            IMA_Parameters* status = m_socket->createParameters();
            // The share done including the page about to be sent: with 4 pages 0.25, 0.5, 0.75 and
            // 1.
            status->setDouble(IMA_KEY_COMPLETION, double(page) / pages, 0);
            status->setInteger(IMA_KEY_TYPE, IMA_CAPTURE_TYPE_CAPTURE, 0);
            m_socket->sessionCaptureStatus(this, status);
            delete status;
            IMA_PixelData* buffer = nullptr;
            if (page == 1) {
                buffer = first; // its reference passes to this page
                // Cleared so that the release at the end of the function does not give this
                // reference back a second time.
                first = nullptr;
            } else if (model) {
                buffer = model->createCompatible();
                buffer->incRef();
            }
            if (buffer)
                Fill(buffer, 0, page, frameSize());
            // Cancelled while page 2 of 5 is waiting, page 2 is still sent, marked as having none
            // after it, and pages 3 to 5 are never made.
            const bool last = page == pages || cancelled;
            send(IMA_CAPTURE_TYPE_CAPTURE, buffer, last ? 0 : 1);
            if (buffer)
                buffer->decRef();
            if (last)
                return;
        }
        // Reached when the scan was stopped, or when it had no pages at all. If page 1 was never
        // handed out, its reference is still held and is released here.
        if (first)
            first->decRef();
    }

    IMA_DeviceSocket* m_socket;
    std::shared_ptr<Live> m_live;
    SessionOffer m_offer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // Separate from m_mutex because it is held during the join, while the worker still needs
    // m_mutex.
    std::mutex m_threadMutex;
    std::thread m_worker;
    int m_pages = 1;
    // Pages taken from the present pile by synchronous captures; back to 0 after the last one.
    int m_page = 0;
    int m_shots = 0;
    int m_blankFrom = 0;
    std::set<int> m_blankShots;
    bool m_gated = false;
    int m_steps = 0;
    bool m_cancelled = false;
    bool m_stop = false;
    double m_resolution = 150;
    std::string m_source = "Flatbed";
    IMASizePair m_size = IMASizePair(320, 240);
    double m_askedFrequence = 0;
    std::string m_previewLog;
    IMASizePair m_frameSize = IMASizePair(6, 5);
    uintptr_t m_lastWindow = 0;
    // Holds a reference of its own, released when another buffer replaces it or when the session
    // is destroyed.
    IMA_PixelData* m_previewBuffer = nullptr;
    std::atomic<int> m_previewsSent{0};
    std::atomic<eMediaStatus> m_status{eMediaNotStarted};
};

// A device with a fixed identity and a changeable offer. Each new session receives a copy of the
// offer, so sessions already open keep what they were opened with.
class FakeDevice : public IMA_DeviceInterface {
public:
    FakeDevice(IMA_DeviceSocket* socket, std::shared_ptr<Live> live, std::string id, std::string name,
               std::string type)
        : m_socket(socket), m_live(std::move(live)), m_id(std::move(id)), m_name(std::move(name)),
          m_type(std::move(type))
    {
        ++m_live->devices;
    }
    ~FakeDevice() override { --m_live->devices; }

    const std::string& id() const { return m_id; }

    bool queryPropertyList(IMA_Parameters* out) const override
    {
        for (const char* name : {IMA_KEY_DEVICE_ID, IMA_KEY_DEVICE_NAME, IMA_KEY_DEVICE_TYPE})
            out->setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
        return true;
    }
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override
    {
        // No lock is needed: the ID, name and type are set in the constructor and not changed
        // afterwards.
        ForEachAsked(in, [&](const std::string& n) {
            if (n == IMA_KEY_DEVICE_ID) out->setString(n.c_str(), m_id.c_str(), 0);
            else if (n == IMA_KEY_DEVICE_NAME) out->setString(n.c_str(), m_name.c_str(), 0);
            else if (n == IMA_KEY_DEVICE_TYPE) out->setString(n.c_str(), m_type.c_str(), 0);
            else if (n == IMA_KEY_DEVICE_NATIVE_NAME) out->setString(n.c_str(), ("native " + m_id).c_str(), 0);
            else if (n == IMA_KEY_PROTOCOL_ID) out->setString(n.c_str(), "fake", 0);
            else if (n == IMA_KEY_PROTOCOL_NAME) out->setString(n.c_str(), "Fake protocol", 0);
        });
        return true;
    }
    void changeProperties(IMA_Parameters const* in, IMA_Parameters*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ForEachAsked(in, [&](const std::string& n) {
            if (n == "sources") {
                // From now on the list counts even when empty: an empty text splits into no parts,
                // so the sessions offer no sources.
                m_offer.defaultSources = false;
                m_offer.sources = Split(Text(in, n), ',');
            } else if (n == "resolutions") {
                m_offer.defaultResolutions = false;
                m_offer.resolutions.clear();
                for (const std::string& r : Split(Text(in, n), ','))
                    m_offer.resolutions.push_back(std::stod(r));
            } else if (n == "scale") {
                m_offer.scale = Text(in, n);
            } else if (n == "capture_ui") {
                m_offer.captureUI = int(in->getInteger(n.c_str(), 0));
            } else if (n == "refuse_sessions") {
                m_refuse = in->getInteger(n.c_str(), 0) != 0;
            }
        });
    }
    IMA_SessionInterface* openSession(IMA_Parameters const* in, IMA_Parameters* out) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Two ways to refuse: the device's own switch, which stays on until it is changed, and a
        // "busy" value in the parameters, which affects this one call.
        if (m_refuse || (in && in->getInteger("busy", 0))) {
            if (out)
                out->setString(IMA_KEY_ERROR_INFO, "busy", 0);
            return nullptr;
        }
        return new FakeSession(m_socket, m_live, m_offer);
    }

private:
    IMA_DeviceSocket* m_socket;
    std::shared_ptr<Live> m_live;
    std::string m_id, m_name, m_type;
    std::mutex m_mutex;
    SessionOffer m_offer;
    bool m_refuse = false;
};

// Announces and withdraws devices on command and keeps a list of those currently announced. Calls
// into the socket are made without m_mutex held, so the program may answer them with findDevice.
class FakeDriver : public IMA_DeviceDriverInterface {
public:
    FakeDriver() : m_live(std::make_shared<Live>()) {}

    bool queryPropertyList(IMA_Parameters* out) const override
    {
        out->setString(IMA_KEY_PROPERTIES, IMA_KEY_DRIVER_NAME, IMA_APPEND);
        out->setString(IMA_KEY_PROPERTIES, "libraryPath", IMA_APPEND);
        return true;
    }
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override
    {
        ForEachAsked(in, [&](const std::string& n) {
            // The driver's name is the part after the last slash: "/x/libfake.so" gives
            // "libfake.so". Without a slash, rfind gives npos, npos + 1 is 0 and the whole text is
            // used.
            const std::string path = LibraryPath();
            if (n == IMA_KEY_DRIVER_NAME)
                out->setString(n.c_str(), path.substr(path.rfind('/') + 1).c_str(), 0);
            else if (n == "libraryPath") out->setString(n.c_str(), path.c_str(), 0);
            else if (n == "live_devices") out->setInteger(n.c_str(), m_live->devices.load(), 0);
            else if (n == "live_sessions") out->setInteger(n.c_str(), m_live->sessions.load(), 0);
            else if (n == "pool_calls") out->setInteger(n.c_str(), m_poolCalls.load(), 0);
        });
        return true;
    }
    void changeProperties(IMA_Parameters const* in, IMA_Parameters*) override
    {
        // Copied now: the thread must not read the caller's set.
        std::vector<std::pair<std::string, std::string>> commands;
        ForEachAsked(in, [&](const std::string& n) {
            // Set directly on the calling thread, while the other names are collected and run on
            // the new one.
            if (n == "pool_type")
                m_poolType = int(in->getInteger(n.c_str(), 0));
            else
                commands.emplace_back(n, Text(in, n));
        });
        // The socket hears from a foreign thread, yet all commands are done when the call returns.
        // A socket call that waited for the thread blocked here would never come back.
        std::thread([this, commands] {
            for (const auto& [name, value] : commands)
                run(name, value);
        }).join();
    }
    void init(IMA_DeviceSocket* socket) override { m_socket = socket; }
    // Devices named in VZ_FAKE_DRIVER_AT_START ("id|name|type", one per
    // ';') are announced at once on the calling thread, as a driver that
    // reads its list at start does.
    void start() override
    {
        if (const char* listed = std::getenv("VZ_FAKE_DRIVER_AT_START"))
            for (const std::string& entry : Split(listed, ';'))
                if (!entry.empty())
                    run("announce", entry);
    }
    void pool() override { ++m_poolCalls; }
    int loopType() const override { return 0; }
    int threadType() const override { return 0; }
    int poolType() const override { return m_poolType; }
    IMA_DeviceInterface* findDevice(char const* id) const override
    {
        // Finds only devices now announced; withdrawn ones and the orphan's are not in the list. A
        // null ID finds nothing.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (FakeDevice* device : m_devices)
            if (id && device->id() == id)
                return device;
        return nullptr;
    }

private:
    void run(const std::string& name, const std::string& value)
    {
        const std::vector<std::string> parts = Split(value, '|');
        if (name == "announce" && parts.size() >= 2) {
            // "cam1|Camera|scanner" sets all three; the type may be left out and is then empty.
            // With fewer than two parts the command does nothing.
            auto* device = new FakeDevice(m_socket, m_live, parts[0], parts[1], parts.size() > 2 ? parts[2] : "");
            {
                // The device enters the list before it is announced, so findDevice already knows
                // it when the program hears of it.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_devices.push_back(device);
            }
            m_socket->deviceAdded(this, device);
        } else if (name == "announce_orphan") {
            // Not added to m_devices, so this driver's findDevice does not know the device it has
            // just passed on.
            m_socket->deviceAdded(&m_orphan, new FakeDevice(m_socket, m_live, value, value, "scanner"));
        } else if (name == "withdraw" || name == "withdraw_twice") {
            FakeDevice* device = nullptr;
            {
                // Taken off the list before the program is told, so findDevice no longer hands it
                // out during the call. An unknown ID leaves the pointer null and nothing is sent.
                std::lock_guard<std::mutex> lock(m_mutex);
                for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
                    if ((*it)->id() == value) {
                        device = *it;
                        m_devices.erase(it);
                        // The iterator is no longer valid after the erase, so the loop must end
                        // here.
                        break;
                    }
                }
            }
            if (device)
                m_socket->deviceDisconnected(this, device);
            if (device && name == "withdraw_twice")
                m_socket->deviceDisconnected(this, device); // a misbehaving driver
        } else if (name.rfind("report", 0) == 0) { // "report", "report2", ...
            // Names that differ only after "report" let one change carry several messages. Exactly
            // three parts are needed: "error;text;" splits into two, as a closing separator adds
            // none, and is dropped.
            const std::vector<std::string> r = Split(value, ';');
            if (r.size() != 3)
                return;
            if (r[0] == "error") m_socket->reportError(this, r[1].c_str(), r[2].c_str(), false);
            else if (r[0] == "warning") m_socket->reportWarning(this, r[1].c_str(), r[2].c_str(), false);
            else m_socket->reportDebugMessage(this, r[1].c_str(), r[2].c_str(), false);
        }
    }

    // A driver the program never hears of; only its address is used.
    class Orphan : public IMA_DeviceDriverInterface {
    public:
        bool queryPropertyList(IMA_Parameters*) const override { return false; }
        bool queryProperties(IMA_Parameters const*, IMA_Parameters*) const override { return false; }
        void changeProperties(IMA_Parameters const*, IMA_Parameters*) override {}
        void init(IMA_DeviceSocket*) override {}
        void start() override {}
        void pool() override {}
        int loopType() const override { return 0; }
        int threadType() const override { return 0; }
        int poolType() const override { return 0; }
        IMA_DeviceInterface* findDevice(char const*) const override { return nullptr; }
    };

    IMA_DeviceSocket* m_socket = nullptr;
    std::shared_ptr<Live> m_live;
    // Guards m_devices alone; mutable because findDevice is const.
    mutable std::mutex m_mutex;
    std::vector<FakeDevice*> m_devices; // announced; the program owns them
    int m_poolType = 0;
    std::atomic<int> m_poolCalls{0};
    // A member, so its address stays valid as long as this driver lives.
    Orphan m_orphan;
};

} // namespace

// Each call makes a new driver with its own counters and device list, and the caller owns it.
IMA_EXPORT IMA_DeviceDriverInterface* ImageAcquisitionDriverCreate() { return new FakeDriver; }
