// The scanner plug-in as the program loads it (by path, through its one
// entry point), against SANE's "test" device: discovery, properties, scans
// compared pixel for pixel with scanimage's pages, the feeder's batch, the
// waits between captures, sessions opened, closed and destroyed mid-scan.
#include "StillgrabFixture.h"

#include "acquisition/IMA_PixelData_QImage.h"

#include <sane/sane.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>

using namespace stillgrab_test;

namespace {

class StillgrabScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        IMA_DriverCreateFunction create = PluginEntry();
        ASSERT_NE(create, nullptr) << dlerror();
        socket = std::make_unique<RecordingSocket>();
        driver = create();
        ASSERT_NE(driver, nullptr);
        driver->init(socket.get());
        driver->start();
        ASSERT_EQ(socket->devices.size(), 2u);
    }
    void TearDown() override
    {
        // The host's order: sessions, then devices, then the driver.
        for (IMA_SessionInterface* s : sessions)
            delete s;
        sessions.clear();
        socket.reset();
        delete driver;
    }

    IMA_SessionInterface* Open(size_t device)
    {
        IMA_SessionInterface* s = socket->devices.at(device)->openSession(nullptr, nullptr);
        if (s)
            sessions.push_back(s);
        return s;
    }
    void Forget(IMA_SessionInterface* s) { sessions.erase(std::remove(sessions.begin(), sessions.end(), s), sessions.end()); }

    // Changes one property; true when the session refused it.
    static bool Change(IMA_SessionInterface* s, const char* name, double number, const char* text = nullptr)
    {
        IMA_ParametersImpl in, out;
        in.setString(IMA_KEY_PROPERTIES, name, 0);
        if (text)
            in.setString(name, text, 0);
        else
            in.setDouble(name, number, 0);
        s->changeProperties(&in, &out);
        const bool refused = out.getUInteger(name, 0) == ~0ull;
        EXPECT_EQ(refused, out.getInteger(name, 0) == -1);
        return refused;
    }
    static std::unique_ptr<IMA_ParametersImpl> Query(IMA_SessionInterface* s, std::initializer_list<const char*> names)
    {
        auto out = std::make_unique<IMA_ParametersImpl>();
        s->queryProperties(Ask(names).get(), out.get());
        return out;
    }

    // An asynchronous capture; true when the session answered "async" 1.
    static bool CaptureAsync(IMA_SessionInterface* s, IMA_PixelData* buffer, bool preview = false)
    {
        IMA_ParametersImpl in, out;
        in.setUInteger(IMA_KEY_ASYNC, 1, 0);
        if (preview)
            s->preview(&in, &out, buffer);
        else
            s->capture(&in, &out, buffer);
        return out.getUInteger(IMA_KEY_ASYNC, 0) == 1;
    }

    static QImage PageImage(IMA_PixelData* buffer)
    {
        if (auto* host = dynamic_cast<IMA_PixelData_QImage*>(buffer))
            return host->image().convertToFormat(QImage::Format_RGB888);
        auto* test = static_cast<TestPixelBuffer*>(buffer);
        QImage image(int(test->width()), int(test->height()), QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                unsigned char rgb[3];
                test->rgb(unsigned(x), unsigned(y), rgb);
                EXPECT_EQ(test->fourth(unsigned(x), unsigned(y)), 255);
                image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
            }
        return image;
    }

    static IMA_PixelData* BufferOf(unsigned long long format)
    {
        if ((format >> 8 & 0xff) == 1)
            return new IMA_PixelData_QImage(format);
        return new TestPixelBuffer(format);
    }

    std::unique_ptr<RecordingSocket> socket;
    IMA_DeviceDriverInterface* driver = nullptr;
    std::vector<IMA_SessionInterface*> sessions;
};

} // namespace

TEST_F(StillgrabScan, TestDevicesAreAnnouncedWithTheirProperties)
{
    const auto calls = socket->calls();
    ASSERT_EQ(calls.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, RecordingSocket::Added);
        EXPECT_EQ(calls[i].thread, std::this_thread::get_id());
        IMA_DeviceInterface* device = socket->devices[i];
        IMA_ParametersImpl list;
        ASSERT_TRUE(device->queryPropertyList(&list));
        const std::vector<std::string> names = Strings(list, IMA_KEY_PROPERTIES);
        EXPECT_EQ(names, (std::vector<std::string>{"deviceID", "deviceName", "deviceType", "deviceNativeName",
                                                   "protocolID", "protocolName"}));
        IMA_ParametersImpl out;
        ASSERT_TRUE(device->queryProperties(&list, &out));
        EXPECT_STREQ(out.getString(IMA_KEY_DEVICE_ID, 0), ("test:" + std::to_string(i)).c_str());
        EXPECT_STREQ(out.getString(IMA_KEY_DEVICE_NAME, 0), "Noname frontend-tester");
        EXPECT_STREQ(out.getString(IMA_KEY_DEVICE_TYPE, 0), "scanner");
        EXPECT_STREQ(out.getString(IMA_KEY_PROTOCOL_ID, 0), "SANE");
        EXPECT_STREQ(out.getString(IMA_KEY_PROTOCOL_NAME, 0), "SANE");
        // Listed, never answered.
        EXPECT_EQ(out.getVectorSize(IMA_KEY_DEVICE_NATIVE_NAME), 0u);
        EXPECT_EQ(out.getString(IMA_KEY_DEVICE_NATIVE_NAME, 0), nullptr);
    }
    IMA_ParametersImpl out;
    EXPECT_FALSE(driver->queryPropertyList(&out));
    EXPECT_FALSE(driver->queryProperties(Ask({"driverName"}).get(), &out));
    EXPECT_EQ(out.getVectorSize(IMA_KEY_PROPERTIES), 0u);
    EXPECT_EQ(driver->loopType(), 2);
    EXPECT_EQ(driver->threadType(), 1);
    // Polled: SANE tells of no device that comes or goes.
    EXPECT_EQ(driver->poolType(), 1);
    EXPECT_EQ(driver->findDevice("test:0"), nullptr);
    // Reading the list again finds the same devices: nothing announced or withdrawn.
    driver->pool();
    EXPECT_EQ(socket->calls().size(), 2u);
}

TEST_F(StillgrabScan, SessionPropertiesReadAndChange)
{
    IMA_SessionInterface* s = Open(0);
    ASSERT_NE(s, nullptr);
    IMA_ParametersImpl list;
    ASSERT_TRUE(s->queryPropertyList(&list));
    EXPECT_EQ(Strings(list, IMA_KEY_PROPERTIES), (std::vector<std::string>{"resolutions", "resolution_scale",
                                                                           "resolution", "sources", "source",
                                                                           "source_is_feeder"}));
    auto out = std::make_unique<IMA_ParametersImpl>();
    ASSERT_TRUE(s->queryProperties(&list, out.get()));
    // The test device's range 1..1200 with its current value (50 dpi from
    // the configuration, unless an earlier scan in this process changed it:
    // the device keeps its options between openings).
    std::vector<unsigned long long> resolutions;
    for (unsigned i = 0; i < out->getVectorSize(IMA_KEY_RESOLUTIONS); ++i) {
        EXPECT_EQ(out->parameterType(IMA_KEY_RESOLUTIONS, i), IMA_TYPE_UINTEGER);
        resolutions.push_back(out->getUInteger(IMA_KEY_RESOLUTIONS, i));
    }
    const unsigned long long current = out->getUInteger(IMA_KEY_RESOLUTION, 0);
    std::vector<unsigned long long> expected = {1, 72, 100, 150, 200, 250, 300, 600, 1200};
    if (std::find(expected.begin(), expected.end(), current) == expected.end())
        expected.push_back(current);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(resolutions, expected);
    EXPECT_NE(current, 0u);
    EXPECT_STREQ(out->getString(IMA_KEY_RESOLUTION_SCALE, 0), "dpi");
    EXPECT_EQ(Strings(*out, IMA_KEY_SOURCES), (std::vector<std::string>{"Flatbed", "Feeder"}));
    EXPECT_EQ(Strings(*out, IMA_KEY_SOURCE), (std::vector<std::string>{"Flatbed"}));
    EXPECT_EQ(out->getInteger(IMA_KEY_SOURCE_IS_FEEDER, 0), 0);

    struct Step {
        const char* name;
        double number;
        const char* text;
        bool refused;
        unsigned long long resolution;
        const char* source;
    } steps[] = {
        {"resolution", 150.7, nullptr, false, 150, "Flatbed"},
        // Kept in single precision: 2^24 + 1 has no float of its own.
        {"resolution", 16777217.0, nullptr, false, 16777216, "Flatbed"},
        {"resolution", -3, nullptr, true, 16777216, "Flatbed"},
        {"resolution", NAN, nullptr, true, 16777216, "Flatbed"},
        {"resolution", 75, nullptr, false, 75, "Flatbed"},
        {"source", 0, "Feeder", false, 75, "Feeder"},
        {"source", 0, "Transparency", true, 75, "Feeder"},
        {"source", 0, "Flatbed", false, 75, "Flatbed"},
        {"brightness", 5, nullptr, true, 75, "Flatbed"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " " + (step.text ? step.text : std::to_string(step.number)));
        EXPECT_EQ(Change(s, step.name, step.number, step.text), step.refused);
        out = Query(s, {"resolution", "source", "source_is_feeder"});
        EXPECT_EQ(out->getUInteger(IMA_KEY_RESOLUTION, 0), step.resolution);
        EXPECT_STREQ(out->getString(IMA_KEY_SOURCE, 0), step.source);
        EXPECT_EQ(out->getInteger(IMA_KEY_SOURCE_IS_FEEDER, 0), std::string(step.source) == "Feeder" ? 1 : 0);
    }
    // Names the session does not know are skipped.
    out = Query(s, {"brightness", "resolution_scale"});
    EXPECT_EQ(out->getVectorSize("brightness"), 0u);
    EXPECT_STREQ(out->getString(IMA_KEY_RESOLUTION_SCALE, 0), "dpi");
    // The formats, in order of preference.
    const unsigned long long* formats = s->supportedPixelFormats();
    EXPECT_EQ(std::vector<unsigned long long>(formats, formats + 5),
              (std::vector<unsigned long long>{0x200103, 0x200102, 0x200203, 0x200202, 0}));
    EXPECT_FALSE(s->cancelCapture(nullptr, nullptr));
    EXPECT_EQ(s->mediaStarded(), IMA_SessionInterface::eMediaNotStarted);
}

TEST_F(StillgrabScan, FlatbedPagesEqualScanimageInEveryLayout)
{
    IMA_SessionInterface* s = Open(0);
    ASSERT_NE(s, nullptr);
    const std::thread::id main = std::this_thread::get_id();
    size_t ended = 0;
    for (int dpi : {75, 150}) {
        const QImage reference = ScanimageReference("test:0", dpi, false);
        ASSERT_FALSE(reference.isNull());
        const int side = int(std::lround(kBedMm / 25.4 * dpi));
        EXPECT_NEAR(reference.width(), side, 1);
        ASSERT_FALSE(Change(s, "resolution", dpi));
        for (unsigned long long format : {IMA_PIXELFORMAT_BGRX32, IMA_PIXELFORMAT_BGRA32, IMA_PIXELFORMAT_XRGB32,
                                          IMA_PIXELFORMAT_ARGB32}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, format " + std::to_string(format));
            const size_t before = socket->calls().size();
            IMA_PixelDataPtr buffer(BufferOf(format));
            ASSERT_TRUE(CaptureAsync(s, buffer.p));
            ASSERT_TRUE(socket->waitForEnds(s, ++ended));
            const auto calls = socket->calls();
            std::vector<RecordingSocket::Call> mine(calls.begin() + long(before), calls.end());
            // Progress rising to 1, one page, then the end.
            std::vector<double> completion;
            std::vector<RecordingSocket::Call> captures;
            for (const auto& c : mine) {
                ASSERT_NE(c.kind, RecordingSocket::Error) << c.text;
                EXPECT_NE(c.thread, main); // the worker reports
                if (c.kind == RecordingSocket::Status) {
                    completion.push_back(c.parameters->getDouble(IMA_KEY_COMPLETION, 0));
                    EXPECT_EQ(c.parameters->getInteger(IMA_KEY_TYPE, 0), 0);
                } else if (c.kind == RecordingSocket::Capture) {
                    captures.push_back(c);
                }
            }
            ASSERT_FALSE(completion.empty());
            EXPECT_TRUE(std::is_sorted(completion.begin(), completion.end()));
            EXPECT_GT(completion.size(), 2u);
            EXPECT_EQ(completion.back(), 1.0);
            ASSERT_EQ(captures.size(), 2u);
            ASSERT_NE(captures[0].buffer.p, nullptr);
            EXPECT_NE(captures[0].buffer.p, buffer.p); // a buffer of its own
            EXPECT_EQ(captures[0].buffer->pixelFormat(), format);
            EXPECT_EQ(captures[0].parameters->getUInteger(IMA_KEY_TYPE, 0), 0u);
            EXPECT_EQ(captures[0].parameters->parameterType(IMA_KEY_FEEDER_WILL_SEND_MORE, 0), IMA_TYPE_UINTEGER);
            // The end follows the flatbed's page too: only the end ends the capture.
            EXPECT_EQ(captures[0].parameters->getUInteger(IMA_KEY_FEEDER_WILL_SEND_MORE, 0), 1u);
            EXPECT_TRUE(PageImage(captures[0].buffer.p) == reference);
            EXPECT_EQ(captures[1].buffer.p, nullptr);
            EXPECT_EQ(captures[1].parameters->getUInteger(IMA_KEY_TYPE, 0), 0u);
            EXPECT_EQ(captures[1].parameters->getVectorSize(IMA_KEY_FEEDER_WILL_SEND_MORE), 0u);
            // The host's buffer is only the model.
            EXPECT_EQ(buffer->width(), 0u);
        }
    }
}

TEST_F(StillgrabScan, SynchronousCaptureFillsTheCallersBufferWithTheFirstPage)
{
    IMA_SessionInterface* s = Open(1);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(Change(s, "resolution", 75));
    const QImage reference = ScanimageReference("test:1", 75, false);
    ASSERT_FALSE(reference.isNull());
    IMA_PixelDataPtr buffer(new TestPixelBuffer(IMA_PIXELFORMAT_XRGB32));
    IMA_ParametersImpl in, out;
    s->capture(&in, &out, buffer.p);
    EXPECT_EQ(out.getVectorSize(IMA_KEY_ASYNC), 0u);
    EXPECT_TRUE(PageImage(buffer.p) == reference);
    EXPECT_TRUE(socket->captures(s).empty());
    for (const auto& c : socket->calls())
        EXPECT_NE(c.kind, RecordingSocket::Error) << c.text;
}

TEST_F(StillgrabScan, FeederSendsEveryPageInOrderThenTheEnd)
{
    IMA_SessionInterface* s = Open(1);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(Change(s, "resolution", 75));
    ASSERT_FALSE(Change(s, "source", 0, "Feeder"));
    const QImage reference = ScanimageReference("test:1", 75, true);
    ASSERT_FALSE(reference.isNull());
    // Twice: every capture reopens the scanner, whose feeder is full again.
    for (size_t batch = 1; batch <= 2; ++batch) {
        SCOPED_TRACE(batch);
        IMA_PixelDataPtr buffer(BufferOf(IMA_PIXELFORMAT_BGRX32));
        ASSERT_TRUE(CaptureAsync(s, buffer.p));
        ASSERT_TRUE(socket->waitForEnds(s, batch));
        std::vector<RecordingSocket::Call> captures = socket->captures(s);
        captures.erase(captures.begin(), captures.begin() + long((batch - 1) * (kFeederPages + 1)));
        ASSERT_EQ(captures.size(), size_t(kFeederPages + 1));
        for (int page = 0; page < kFeederPages; ++page) {
            SCOPED_TRACE(page);
            ASSERT_NE(captures[page].buffer.p, nullptr);
            EXPECT_EQ(captures[page].parameters->getUInteger(IMA_KEY_FEEDER_WILL_SEND_MORE, 0), 1u);
            EXPECT_EQ(captures[page].parameters->getUInteger(IMA_KEY_TYPE, 0), 0u);
            EXPECT_TRUE(PageImage(captures[page].buffer.p) == reference);
        }
        EXPECT_EQ(captures.back().buffer.p, nullptr);
    }
    for (const auto& c : socket->calls())
        EXPECT_TRUE(c.kind != RecordingSocket::Error && c.kind != RecordingSocket::Warning) << c.text;
}

TEST_F(StillgrabScan, APreviewWhileQueuedDoesNothingAndASecondCaptureWaitsForTheFirst)
{
    IMA_SessionInterface* s = Open(0);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(Change(s, "resolution", 75));
    ASSERT_FALSE(Change(s, "source", 0, "Feeder"));
    IMA_PixelDataPtr buffer(BufferOf(IMA_PIXELFORMAT_BGRX32));
    ASSERT_TRUE(CaptureAsync(s, buffer.p));
    // The batch is still running (ten slowed pages): the preview is ignored.
    EXPECT_FALSE(CaptureAsync(s, buffer.p, true));
    ASSERT_FALSE(Change(s, "source", 0, "Flatbed")); // for the next capture only
    ASSERT_TRUE(CaptureAsync(s, buffer.p));
    // Returned only once the batch had ended.
    EXPECT_GE(socket->ends(s), 1u);
    ASSERT_TRUE(socket->waitForEnds(s, 2));
    std::vector<bool> pages; // true a page, false an end
    for (const auto& c : socket->captures(s)) {
        pages.push_back(c.buffer.p != nullptr);
        EXPECT_EQ(c.parameters->getUInteger(IMA_KEY_TYPE, 0), 0u); // never a preview
    }
    std::vector<bool> expected(kFeederPages, true);
    expected.insert(expected.end(), {false, true, false});
    EXPECT_EQ(pages, expected);
    // With nothing queued a preview runs, reported as type 1.
    ASSERT_TRUE(CaptureAsync(s, buffer.p, true));
    ASSERT_TRUE(socket->waitForEnds(s, 3));
    const auto last = socket->captures(s);
    ASSERT_EQ(last.size(), size_t(kFeederPages + 5));
    EXPECT_EQ(last[kFeederPages + 3].parameters->getUInteger(IMA_KEY_TYPE, 0), 1u);
    EXPECT_EQ(last[kFeederPages + 4].parameters->getUInteger(IMA_KEY_TYPE, 0), 1u);
}

TEST_F(StillgrabScan, OneSessionPerDeviceAndACloseFreesTheDevice)
{
    IMA_SessionInterface* first = Open(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Open(0), nullptr);
    IMA_SessionInterface* other = Open(1);
    EXPECT_NE(other, nullptr);
    first->close(nullptr);
    IMA_SessionInterface* second = Open(0);
    ASSERT_NE(second, nullptr);
    // The closed session scans no more.
    IMA_PixelDataPtr buffer(BufferOf(IMA_PIXELFORMAT_BGRX32));
    EXPECT_FALSE(CaptureAsync(first, buffer.p));
    EXPECT_TRUE(socket->captures(first).empty());
    // Destroying the closed session leaves the device with the new one.
    delete first;
    Forget(first);
    EXPECT_EQ(Open(0), nullptr);
    delete second;
    Forget(second);
    EXPECT_NE(Open(0), nullptr);
}

TEST_F(StillgrabScan, ASessionDestroyedMidScanHearsNothingMore)
{
    IMA_SessionInterface* s = Open(0);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(Change(s, "resolution", 600)); // a page of several hundred slowed reads
    IMA_PixelDataPtr buffer(BufferOf(IMA_PIXELFORMAT_BGRX32));
    ASSERT_TRUE(CaptureAsync(s, buffer.p));
    // Wait for the first progress report, then destroy the session.
    for (;;) {
        const auto calls = socket->calls();
        if (std::any_of(calls.begin(), calls.end(), [&](const auto& c) { return c.kind == RecordingSocket::Status; }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    delete s;
    Forget(s);
    const auto calls = socket->calls();
    // Neither its page nor its end came: both would have been reported after
    // the session left the table.
    EXPECT_TRUE(socket->captures(s).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(socket->calls().size(), calls.size());
    // The device is free again and scans.
    IMA_SessionInterface* again = Open(0);
    ASSERT_NE(again, nullptr);
    ASSERT_FALSE(Change(again, "resolution", 75));
    ASSERT_TRUE(CaptureAsync(again, buffer.p));
    ASSERT_TRUE(socket->waitForEnds(again, 1));
    EXPECT_EQ(socket->captures(again).size(), 2u);
}

TEST_F(StillgrabScan, OpeningScanningAndClosingInALoop)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        IMA_SessionInterface* s = Open(size_t(round % 2));
        ASSERT_NE(s, nullptr);
        ASSERT_FALSE(Change(s, "resolution", 75));
        IMA_PixelDataPtr buffer(BufferOf(round % 2 ? IMA_PIXELFORMAT_ARGB32 : IMA_PIXELFORMAT_BGRA32));
        // A new session may sit where an old one was: its calls are counted from here.
        const size_t before = socket->ends(s);
        ASSERT_TRUE(CaptureAsync(s, buffer.p));
        if (round == 3) {
            // Closed while it scans: the scan stops and still reports its end.
            s->close(nullptr);
            EXPECT_EQ(socket->ends(s), before + 1);
        } else {
            ASSERT_TRUE(socket->waitForEnds(s, before + 1));
            s->close(nullptr);
        }
        delete s;
        Forget(s);
    }
}

TEST_F(StillgrabScan, ADeviceDestroyedBeforeItsSessionIsNotCalledBack)
{
    IMA_SessionInterface* s = Open(1);
    ASSERT_NE(s, nullptr);
    IMA_DeviceInterface* device = socket->devices[1];
    socket->devices.erase(socket->devices.begin() + 1);
    delete device;
    delete s; // tells no device (a use after free otherwise)
    Forget(s);
}

TEST_F(StillgrabScan, AScannerThatCannotBeOpenedIsReportedAndNothingIsQueued)
{
    IMA_SessionInterface* s = Open(1);
    ASSERT_NE(s, nullptr);
    // Another user of SANE holds the device (SANE is one library per process).
    SANE_Handle other = nullptr;
    ASSERT_EQ(sane_open("test:1", &other), SANE_STATUS_GOOD);
    IMA_PixelDataPtr buffer(BufferOf(IMA_PIXELFORMAT_BGRX32));
    EXPECT_FALSE(CaptureAsync(s, buffer.p));
    sane_close(other);
    std::vector<std::string> errors;
    for (const auto& c : socket->calls())
        if (c.kind == RecordingSocket::Error) {
            EXPECT_EQ(c.from, static_cast<void*>(s));
            errors.push_back(c.text);
        }
    EXPECT_EQ(errors, (std::vector<std::string>{"Failed open scanner.", "Failed to set scanning parameters."}));
    EXPECT_TRUE(socket->captures(s).empty());
    // Free again: the next capture scans.
    ASSERT_FALSE(Change(s, "resolution", 75));
    ASSERT_TRUE(CaptureAsync(s, buffer.p));
    ASSERT_TRUE(socket->waitForEnds(s, 1));
    EXPECT_EQ(socket->captures(s).size(), 2u);
}

// Run by the tests "stillgrab_three_pass" and "stillgrab_hand_scanner", each
// with its own kind of test device.
TEST_F(StillgrabScan, PagesOfOtherDeviceKindsEqualScanimage)
{
    if (Variant().empty() || std::string(getenv("VZ_STILLGRAB_SANE_VARIANT")) == "read-error")
        GTEST_SKIP() << "needs VZ_STILLGRAB_SANE_VARIANT";
    IMA_SessionInterface* s = Open(0);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(Change(s, "resolution", 75));
    const QImage reference = ScanimageReference("test:0", 75, false);
    ASSERT_FALSE(reference.isNull());
    size_t ended = 0;
    for (unsigned long long format : {IMA_PIXELFORMAT_BGRX32, IMA_PIXELFORMAT_XRGB32}) {
        SCOPED_TRACE(format);
        const size_t before = socket->calls().size();
        IMA_PixelDataPtr buffer(BufferOf(format));
        ASSERT_TRUE(CaptureAsync(s, buffer.p));
        ASSERT_TRUE(socket->waitForEnds(s, ++ended));
        const auto calls = socket->calls();
        std::vector<double> completion;
        const RecordingSocket::Call* page = nullptr;
        for (size_t i = before; i < calls.size(); ++i) {
            ASSERT_NE(calls[i].kind, RecordingSocket::Error) << calls[i].text;
            if (calls[i].kind == RecordingSocket::Status)
                completion.push_back(calls[i].parameters->getDouble(IMA_KEY_COMPLETION, 0));
            if (calls[i].kind == RecordingSocket::Capture && calls[i].buffer.p)
                page = &calls[i];
        }
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(PageImage(page->buffer.p) == reference);
        ASSERT_FALSE(completion.empty());
        EXPECT_TRUE(std::is_sorted(completion.begin(), completion.end()));
        EXPECT_EQ(completion.back(), 1.0);
    }
}

// Run by the test "stillgrab_read_error": a device whose reads fail.
TEST_F(StillgrabScan, AScanThatFailsIsReportedAndStillEnds)
{
    const char* variant = getenv("VZ_STILLGRAB_SANE_VARIANT");
    if (!variant || std::string(variant) != "read-error")
        GTEST_SKIP() << "needs VZ_STILLGRAB_SANE_VARIANT=read-error";
    // The backend closes its pipe before it stops the reader, whose next
    // write would otherwise end the process.
    signal(SIGPIPE, SIG_IGN);
    IMA_SessionInterface* s = Open(0);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(Change(s, "resolution", 75));
    auto reports = [&] {
        std::vector<std::pair<RecordingSocket::Kind, std::string>> result;
        for (const auto& c : socket->calls())
            if (c.kind == RecordingSocket::Error || c.kind == RecordingSocket::Warning)
                result.emplace_back(c.kind, c.text);
        return result;
    };
    using Reports = std::vector<std::pair<RecordingSocket::Kind, std::string>>;
    // Asynchronous: no page; the error, then the end, so the host's capture ends.
    IMA_PixelDataPtr buffer(BufferOf(IMA_PIXELFORMAT_BGRX32));
    ASSERT_TRUE(CaptureAsync(s, buffer.p));
    ASSERT_TRUE(socket->waitForEnds(s, 1));
    const auto captures = socket->captures(s);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].buffer.p, nullptr);
    EXPECT_EQ(reports(), (Reports{{RecordingSocket::Error, "Error during scanning."}}));
    // Synchronous: the caller's buffer stays empty and the error is reported.
    IMA_ParametersImpl in, out;
    s->capture(&in, &out, buffer.p);
    EXPECT_EQ(buffer->width(), 0u);
    EXPECT_EQ(reports(), (Reports{{RecordingSocket::Error, "Error during scanning."},
                                  {RecordingSocket::Error, "Error during scanning."}}));
    // A feeder batch that fails on its first page is an error too.
    ASSERT_FALSE(Change(s, "source", 0, "Feeder"));
    ASSERT_TRUE(CaptureAsync(s, buffer.p));
    ASSERT_TRUE(socket->waitForEnds(s, 2));
    EXPECT_EQ(reports().size(), 3u);
    EXPECT_EQ(reports().back(), std::make_pair(RecordingSocket::Error, std::string("Error during scanning.")));
}

// A flatbed page is reported with the scanner already free: whoever hears of
// it can open the device at once. A feeder's pages come while it still scans;
// its end comes with the device free.
TEST_F(StillgrabScan, ThePageOfAFlatbedScanComesWithTheDeviceFree)
{
    IMA_SessionInterface* s = Open(0);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(Change(s, "resolution", 75));
    std::vector<SANE_Status> opened;
    socket->onPage = [&opened] {
        SANE_Handle other = nullptr;
        const SANE_Status status = sane_open("test:0", &other);
        if (status == SANE_STATUS_GOOD)
            sane_close(other);
        opened.push_back(status);
    };
    IMA_PixelDataPtr buffer(BufferOf(IMA_PIXELFORMAT_BGRX32));
    ASSERT_TRUE(CaptureAsync(s, buffer.p));
    ASSERT_TRUE(socket->waitForEnds(s, 1));
    socket->onPage = {};
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), SANE_STATUS_GOOD) << sane_strstatus(opened.front());
}
