// A plug-in built apart from the interface header alone, loaded at run time:
// it links no toolkit library, exports the entry point by its C name, and
// talks to the program's parameter sets and pixel buffers through the header's
// slots: discovery, properties, sessions, synchronous and asynchronous
// captures (answered from the plug-in's own thread through the socket).
#include "acquisition/IMA_ParametersImpl.h"
#include "acquisition/IMA_PixelData_QImage.h"

#include <QFile>
#include <QLibrary>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <elf.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The libraries an ELF shared object names as needed (DT_NEEDED).
std::vector<std::string> NeededLibraries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::string> needed;
    if (bytes.size() < qsizetype(sizeof(Elf64_Ehdr)) || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0)
        return needed;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    auto section = [&](unsigned i) {
        Elf64_Shdr s;
        std::memcpy(&s, bytes.constData() + header.e_shoff + i * header.e_shentsize, sizeof s);
        return s;
    };
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        const Elf64_Shdr strings = section(dynamic.sh_link);
        for (Elf64_Xword at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, bytes.constData() + dynamic.sh_offset + at, sizeof entry);
            if (entry.d_tag == DT_NEEDED)
                needed.emplace_back(bytes.constData() + strings.sh_offset + entry.d_un.d_val);
        }
    }
    return needed;
}

// The program's side as the plug-in sees it, recording what arrives (from
// any thread).
class RecordingSocket : public IMA_DeviceSocket {
public:
    ~RecordingSocket() override
    {
        for (IMA_DeviceInterface* device : devices)
            delete device;
    }
    IMA_Parameters* createParameters() override { return new IMA_ParametersImpl; }
    void reportDebugMessage(IMA_ObjectInterface*, char const* message, char const* detail, bool) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(std::string(message) + ": " + detail);
    }
    void reportError(IMA_ObjectInterface*, char const*, char const*, bool) override {}
    void reportWarning(IMA_ObjectInterface*, char const*, char const*, bool) override {}
    void propertyChanged(IMA_ObjectInterface*, char const*) override {}
    void deviceAdded(IMA_DeviceDriverInterface*, IMA_DeviceInterface* device) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        devices.push_back(device);
        addedOnAnotherThread = std::this_thread::get_id() != mainThread;
    }
    void deviceDisconnected(IMA_DeviceDriverInterface*, IMA_DeviceInterface*) override {}
    void sessionCaptureStatus(IMA_SessionInterface*, IMA_Parameters const* status) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        completions.push_back(status->getDouble(IMA_KEY_COMPLETION, 0));
    }
    void sessionCapture(IMA_SessionInterface*, IMA_Parameters const* result, IMA_PixelData* buffer, bool) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Copies of what it keeps: the set is the plug-in's, the buffer shared.
        captured.reset(result->clone(false));
        capturedBuffer = buffer;
        arrived.notify_all();
    }

    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<IMA_DeviceInterface*> devices;
    std::vector<std::string> messages;
    std::vector<double> completions;
    bool addedOnAnotherThread = false;
    std::unique_ptr<IMA_Parameters> captured;
    IMA_PixelDataPtr capturedBuffer;
};

std::string Text(const char* s) { return s ? s : "<null>"; }

// One property read the way the program reads them: one name at a time.
std::unique_ptr<IMA_ParametersImpl> Query(const IMA_ObjectInterface& object, const char* name)
{
    IMA_ParametersImpl in;
    in.setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
    auto out = std::make_unique<IMA_ParametersImpl>();
    object.queryProperties(&in, out.get());
    return out;
}

TEST(AcquisitionPluginContract, APluginBuiltFromTheHeaderAloneIsLoadedAndCalled)
{
    const QString path = QString::fromUtf8(VZ_TEST_GRAB_PLUGIN);
    const std::vector<std::string> needed = NeededLibraries(path);
    ASSERT_FALSE(needed.empty()) << "no dynamic section in " << path.toStdString();
    for (const std::string& library : needed)
        EXPECT_EQ(library.find("Qt"), std::string::npos) << library;

    QLibrary library(path);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto create = reinterpret_cast<IMA_DriverCreateFunction>(library.resolve(IMA_DRIVER_ENTRY_POINT));
    ASSERT_NE(create, nullptr);
    RecordingSocket socket;
    {
        std::unique_ptr<IMA_DeviceDriverInterface> driver(create());
        ASSERT_NE(driver, nullptr);

        // The driver's properties, listed and read.
        IMA_ParametersImpl list;
        EXPECT_TRUE(driver->queryPropertyList(&list));
        EXPECT_EQ(Text(list.getString(IMA_KEY_PROPERTIES, 0)), IMA_KEY_DRIVER_NAME);
        EXPECT_EQ(Text(Query(*driver, IMA_KEY_DRIVER_NAME)->getString(IMA_KEY_DRIVER_NAME, 0)), "test grab");
        EXPECT_NE(driver->poolType(), 1);

        // Discovery: the device arrives through the socket, from the plug-in's thread.
        driver->init(&socket);
        driver->start();
        ASSERT_EQ(socket.devices.size(), 1u);
        EXPECT_TRUE(socket.addedOnAnotherThread);
        EXPECT_EQ(socket.messages, std::vector<std::string>{"discovery: one test camera"});
        IMA_DeviceInterface* device = socket.devices[0];
        EXPECT_EQ(driver->findDevice("test:1"), device);
        EXPECT_EQ(driver->findDevice("other"), nullptr);

        // The program asks for three properties at once, indices 0 to 2.
        IMA_ParametersImpl ask;
        for (const char* name : {IMA_KEY_DEVICE_ID, IMA_KEY_DEVICE_NAME, IMA_KEY_DEVICE_TYPE})
            ask.setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
        IMA_ParametersImpl answer;
        EXPECT_TRUE(device->queryProperties(&ask, &answer));
        EXPECT_EQ(Text(answer.getString(IMA_KEY_DEVICE_ID, 0)), "test:1");
        EXPECT_EQ(Text(answer.getString(IMA_KEY_DEVICE_NAME, 0)), "Test Camera");
        EXPECT_EQ(Text(answer.getString(IMA_KEY_DEVICE_TYPE, 0)), IMA_DEVICE_TYPE_MOTION_CAMERA);
        EXPECT_EQ(answer.getVectorSize(IMA_KEY_PROTOCOL_ID), 0u); // not asked

        // A refused session says why.
        IMA_ParametersImpl busy, why;
        busy.setInteger("busy", 1, 0);
        EXPECT_EQ(device->openSession(&busy, &why), nullptr);
        EXPECT_EQ(Text(why.getString(IMA_KEY_ERROR_INFO, 0)), "The camera is in use by another program.");

        std::unique_ptr<IMA_SessionInterface> session(device->openSession(nullptr, nullptr));
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(Query(*session, IMA_KEY_SIZES_PX)->getUIntegerPair(IMA_KEY_SIZES_PX, 1), IMASizePair(8, 6));
        EXPECT_EQ(Query(*session, IMA_KEY_RESOLUTIONS)->getVectorSize(IMA_KEY_RESOLUTIONS), 2u);

        // A change refused is a negative integer reading; one accepted, none.
        auto change = [&](IMASizePair size) {
            IMA_ParametersImpl in, out;
            in.setString(IMA_KEY_PROPERTIES, IMA_KEY_SIZE_PX, IMA_APPEND);
            in.setUIntegerPair(IMA_KEY_SIZE_PX, size, 0);
            session->changeProperties(&in, &out);
            return out.getVectorSize(IMA_KEY_SIZE_PX) ? out.getInteger(IMA_KEY_SIZE_PX, 0) : 0;
        };
        EXPECT_LT(change({5, 5}), 0);
        EXPECT_EQ(change({8, 6}), 0);
        EXPECT_EQ(Query(*session, IMA_KEY_SIZE_PX)->getUIntegerPair(IMA_KEY_SIZE_PX, 0), IMASizePair(8, 6));

        // A synchronous capture into a buffer of the session's first format we hold.
        IMA_PixelDataPtr buffer(new IMA_PixelData_QImage(session.get()));
        EXPECT_EQ(buffer->pixelFormat(), IMA_PIXELFORMAT_BGRX32);
        IMA_ParametersImpl in, out;
        session->capture(&in, &out, buffer.p);
        EXPECT_EQ(out.getVectorSize(IMA_KEY_FEEDER_CALL_FOR_MORE), 1u);
        const QImage image = static_cast<IMA_PixelData_QImage*>(buffer.p)->image();
        ASSERT_EQ(image.size(), QSize(8, 6));
        EXPECT_EQ(image.pixel(3, 2), qRgb(48, 32, 0x40));

        // An asynchronous one: answered from the plug-in's worker, which holds
        // a reference of its own until it has answered.
        IMA_PixelDataPtr later(new IMA_PixelData_QImage(session.get()));
        IMA_ParametersImpl asyncIn, asyncOut;
        asyncIn.setInteger(IMA_KEY_ASYNC, 1, 0);
        session->capture(&asyncIn, &asyncOut, later.p);
        EXPECT_EQ(asyncOut.getInteger(IMA_KEY_ASYNC, 0), 1);
        {
            std::unique_lock<std::mutex> lock(socket.mutex);
            ASSERT_TRUE(socket.arrived.wait_for(lock, std::chrono::seconds(30), [&] { return bool(socket.captured); }));
        }
        EXPECT_TRUE(session->cancelCapture(nullptr, nullptr)); // joins the worker
        EXPECT_EQ(socket.completions, std::vector<double>{0.5});
        EXPECT_EQ(socket.captured->getInteger(IMA_KEY_TYPE, 0), IMA_CAPTURE_TYPE_CAPTURE);
        // The worker's block outlived the worker's set, shared by the copy.
        EXPECT_EQ(Text(static_cast<const char*>(socket.captured->getBinaryData("note", nullptr, 0))), "worker");
        EXPECT_EQ(socket.capturedBuffer.p, later.p);
        EXPECT_EQ(static_cast<IMA_PixelData_QImage*>(later.p)->refCount(), 2); // ours and the socket's
        EXPECT_EQ(static_cast<IMA_PixelData_QImage*>(later.p)->image().pixel(7, 5), qRgb(112, 80, 0x40));

        // Periodic previews keep a reference until stopped.
        session->startPreviewing(nullptr, nullptr, buffer.p);
        EXPECT_EQ(static_cast<IMA_PixelData_QImage*>(buffer.p)->refCount(), 2);
        session->stopPreviewing(nullptr, nullptr);
        EXPECT_EQ(static_cast<IMA_PixelData_QImage*>(buffer.p)->refCount(), 1);

        session->setMediaStarted(IMA_SessionInterface::eMediaNoData);
        EXPECT_EQ(session->mediaStarded(), IMA_SessionInterface::eMediaNoData);
        session->close(nullptr);
        // Destroyed in the order session, device, driver.
        session.reset();
        socket.capturedBuffer = nullptr;
        for (IMA_DeviceInterface* d : socket.devices)
            delete d;
        socket.devices.clear();
    }
    EXPECT_TRUE(library.unload());
}

} // namespace
