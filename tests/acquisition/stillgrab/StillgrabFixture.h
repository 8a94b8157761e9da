#pragma once
// What the scanner plug-in's tests share: SANE's "test" backend as the only
// backend, through a private configuration folder made before SANE starts;
// the reference pages scanimage writes with the same options; a socket that
// records every call with its thread; a pixel buffer of any 32-bit layout.
#include "acquisition/IMA_Interfaces.h"
#include "acquisition/IMA_ParametersImpl.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stillgrab_test {

// The scan bed of the test device (geometry_max), in mm.
constexpr int kBedMm = 40;
constexpr int kFeederPages = 10; // the test device's feeder empties after ten scans

// A device of another kind, asked for by the environment (one per process,
// as SANE reads its configuration once): "three-pass" sends a colour page as
// three frames (green, blue, red), "hand-scanner" a page whose height is
// known only at its end, "read-error" one whose every read fails.
inline std::string Variant()
{
    const char* v = getenv("VZ_STILLGRAB_SANE_VARIANT");
    const std::string variant = v ? v : "";
    if (variant == "three-pass")
        return "three-pass true\nthree-pass-order GBR\n";
    if (variant == "hand-scanner")
        return "hand-scanner true\n";
    if (variant == "read-error")
        return "read-status-code \"SANE_STATUS_IO_ERROR\"\n";
    return "";
}

// The configuration folder, made and named in SANE_CONFIG_DIR once per
// process, before SANE starts. Small, slowed-down pages: each read gives at
// most 8 KiB and waits a millisecond, so a feeder batch lasts a while.
inline const std::string& SaneConfig()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/vz-stillgrab-sane-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string path = made ? made : "/tmp";
        std::ofstream(path + "/dll.conf") << "test\n";
        std::ofstream(path + "/test.conf") << "number_of_devices 2\n"
                                              "mode Gray\n"
                                              "depth 16\n"
                                              "resolution 50.0\n"
                                              "test-picture \"Color pattern\"\n"
                                              "read-limit true\n"
                                              "read-limit-size 8192\n"
                                              "read-delay true\n"
                                              "read-delay-duration 1000\n"
                                              "geometry_min 0.0\n"
                                              "geometry_max "
                                           << kBedMm
                                           << ".0\n"
                                              "geometry_quant 1.0\n"
                                              "tl_x 0.0\ntl_y 0.0\nbr_x 10.0\nbr_y 10.0\n"
                                           << Variant();
        setenv("SANE_CONFIG_DIR", path.c_str(), 1);
        return path;
    }();
    return dir;
}

// Runs a program (no shell) and gives what it wrote on its standard output;
// false when it could not run, failed or took longer than half a minute. A
// plain fork, which the race checker follows (the toolkit's process class
// starts programs in a way it does not). The child keeps SANE's reader
// cancellation deferred (tests/support/DeferredCancel.c).
inline bool RunProgram(const std::vector<std::string>& args, QByteArray& output)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(fds[1], 1);
        setenv("LD_PRELOAD", VZ_TEST_DEFERRED_CANCEL, 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    output.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char chunk[65536];
    bool timedOut = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 1000);
        if (ready > 0) {
            const ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            output.append(chunk, int(n));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The page scanimage writes for the device with the plug-in's options: colour,
// 8 bits, the whole bed. Null when scanimage fails.
inline QImage ScanimageReference(const char* device, int dpi, bool feeder)
{
    SaneConfig();
    const std::vector<std::string> args = {"scanimage", "-d", device, "--mode", "Color", "--depth", "8",
                                           "--resolution", std::to_string(dpi), "--source",
                                           feeder ? "Automatic Document Feeder" : "Flatbed",
                                           "-l", "0", "-t", "0", "-x", std::to_string(kBedMm), "-y",
                                           std::to_string(kBedMm), "--format=pnm"};
    QByteArray output;
    if (!RunProgram(args, output)) {
        ADD_FAILURE() << "scanimage failed or did not finish";
        return QImage();
    }
    return QImage::fromData(output, "PPM").convertToFormat(QImage::Format_RGB888);
}

// A pixel buffer of any format, rows padded to a multiple of 16 bytes, with
// an atomic count and a recursive lock, as the contract asks.
class TestPixelBuffer : public IMA_PixelData {
public:
    explicit TestPixelBuffer(unsigned long long format) : m_format(format) {}
    void incRef() override { ++m_count; }
    void decRef() override
    {
        if (--m_count == 0)
            delete this;
    }
    IMA_PixelData* createCompatible() const override { return new TestPixelBuffer(m_format); }
    IMA_PixelData* clone() const override
    {
        auto* copy = new TestPixelBuffer(m_format);
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        copy->m_width = m_width;
        copy->m_height = m_height;
        copy->m_bytes = m_bytes;
        return copy;
    }
    void lock() override { m_lock.lock(); }
    void unlock() override { m_lock.unlock(); }
    unsigned long long pixelFormat() const override { return m_format; }
    void* pixels(unsigned int row) override
    {
        return row < m_height ? m_bytes.data() + size_t(row) * bytesPerLine() : nullptr;
    }
    unsigned long long width() const override { return m_width; }
    unsigned long long height() const override { return m_height; }
    unsigned long long bytesPerPixel() const override { return 4; }
    unsigned long long bytesPerLine() const override { return (m_width * 4 + 15) / 16 * 16; }
    void setSize(unsigned long long width, unsigned long long height) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_width = width;
        m_height = height;
        m_bytes.assign(size_t(bytesPerLine() * height), 0);
    }
    void* getObject() const override { return nullptr; }
    void setObject(void*) override {}

    // Red, green and blue of pixel (x, y) by the format's layout.
    void rgb(unsigned x, unsigned y, unsigned char out[3])
    {
        const unsigned char* p = static_cast<unsigned char*>(pixels(y)) + 4 * x;
        const bool little = (m_format >> 8 & 0xff) == 1;
        out[0] = little ? p[2] : p[1];
        out[1] = little ? p[1] : p[2];
        out[2] = little ? p[0] : p[3];
    }
    unsigned char fourth(unsigned x, unsigned y)
    {
        const unsigned char* p = static_cast<unsigned char*>(pixels(y)) + 4 * x;
        return (m_format >> 8 & 0xff) == 1 ? p[3] : p[0];
    }

private:
    ~TestPixelBuffer() override = default;
    unsigned long long m_format;
    std::atomic<int> m_count{0};
    mutable std::recursive_mutex m_lock;
    unsigned long long m_width = 0, m_height = 0;
    std::vector<unsigned char> m_bytes;
};

// Every socket call, in order, with a copy of its parameters.
class RecordingSocket : public IMA_DeviceSocket {
public:
    enum Kind { Added, Disconnected, Status, Capture, Error, Warning, Debug };
    struct Call {
        Kind kind;
        void* from;
        std::shared_ptr<IMA_Parameters> parameters;
        IMA_PixelDataPtr buffer;
        std::string text;
        std::thread::id thread;
    };

    ~RecordingSocket() override
    {
        for (IMA_DeviceInterface* d : devices)
            delete d;
    }

    IMA_Parameters* createParameters() override { return new IMA_ParametersImpl; }
    void reportDebugMessage(IMA_ObjectInterface* from, char const* m, char const*, bool) override { add(Debug, from, m); }
    void reportError(IMA_ObjectInterface* from, char const* m, char const*, bool) override { add(Error, from, m); }
    void reportWarning(IMA_ObjectInterface* from, char const* m, char const*, bool) override { add(Warning, from, m); }
    void propertyChanged(IMA_ObjectInterface*, char const*) override {}
    void deviceAdded(IMA_DeviceDriverInterface*, IMA_DeviceInterface* device) override
    {
        devices.push_back(device); // the test owns it, as the host would
        add(Added, device, "");
    }
    void deviceDisconnected(IMA_DeviceDriverInterface*, IMA_DeviceInterface* device) override
    {
        add(Disconnected, device, "");
    }
    void sessionCaptureStatus(IMA_SessionInterface* s, IMA_Parameters const* status) override
    {
        add(Status, s, "", status);
    }
    void sessionCapture(IMA_SessionInterface* s, IMA_Parameters const* result, IMA_PixelData* buffer, bool) override
    {
        if (buffer && onPage)
            onPage();
        add(Capture, s, "", result, buffer);
    }
    // Run on the reporting thread as each page is reported, before it is recorded.
    std::function<void()> onPage;

    std::vector<Call> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Captures (pages and ends) reported for the session.
    std::vector<Call> captures(void* session)
    {
        std::vector<Call> result;
        for (Call& c : calls())
            if (c.kind == Capture && c.from == session)
                result.push_back(c);
        return result;
    }
    size_t ends(void* session)
    {
        size_t n = 0;
        for (const Call& c : captures(session))
            n += c.buffer.p == nullptr;
        return n;
    }
    // Waits (two minutes at most, against a hang) until the session's scans ended count times.
    bool waitForEnds(void* session, size_t count) { return waitFor(session, count, false); }
    bool waitForPages(void* session, size_t count) { return waitFor(session, count, true); }

    std::vector<IMA_DeviceInterface*> devices;

private:
    // Polls rather than waits on a condition: the race checker does not see
    // the lock taken back inside a timed condition wait of this library.
    bool waitFor(void* session, size_t count, bool pages)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            size_t n = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const Call& c : m_calls)
                    n += c.kind == Capture && c.from == session && (c.buffer.p != nullptr) == pages;
            }
            if (n >= count)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void add(Kind kind, void* from, const char* text, IMA_Parameters const* p = nullptr, IMA_PixelData* buffer = nullptr)
    {
        Call c{kind, from, p ? std::shared_ptr<IMA_Parameters>(p->clone(false)) : nullptr, IMA_PixelDataPtr(buffer),
               text ? text : "", std::this_thread::get_id()};
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(c));
    }
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

#ifdef VZ_STILLGRAB_PLUGIN
// The plug-in as the program loads it: by absolute path, its one entry point.
inline IMA_DriverCreateFunction PluginEntry()
{
    SaneConfig();
    static void* library = dlopen(VZ_STILLGRAB_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    return reinterpret_cast<IMA_DriverCreateFunction>(dlsym(library, IMA_DRIVER_ENTRY_POINT));
}
#endif

// Parameters asking for names.
inline std::unique_ptr<IMA_ParametersImpl> Ask(std::initializer_list<const char*> names)
{
    auto p = std::make_unique<IMA_ParametersImpl>();
    for (const char* n : names)
        p->setString(IMA_KEY_PROPERTIES, n, IMA_APPEND);
    return p;
}

inline std::vector<std::string> Strings(const IMA_Parameters& p, const char* key)
{
    std::vector<std::string> result;
    for (unsigned i = 0; i < p.getVectorSize(key); ++i) {
        const char* s = p.getString(key, i);
        result.push_back(s ? s : "<null>");
    }
    return result;
}

} // namespace stillgrab_test
