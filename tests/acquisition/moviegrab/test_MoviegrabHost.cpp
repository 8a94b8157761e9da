// The program's device manager loading libmoviegrab.so from the Frameworks
// folder beside its own, with lavfi test sources as cameras: devices are
// listed, and previews from a moving source arrive through the socket on the
// program's thread until they are stopped.
#include "MoviegrabSupport.h"

#include "acquisition/IMA_PixelData_QImage.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "acquisition/devices/IMA_DeviceManagerSocket.h"
#include "acquisition/devices/IMA_Session.h"
#include "app/shell/BAPP_Application.h"
#include "support/WaitFor.h"
#include "support/RunQueueClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

using namespace moviegrab_test;

namespace {

// The plug-in's folder is left by one step and "bin" is put on the end:
// /b/Frameworks/libmoviegrab.so gives /b/bin. absoluteFilePath only builds the text, so the bin
// folder itself need not exist.
QString ProgramFolder()
{
    // <build>/Frameworks/libmoviegrab.so beside <build>/bin.
    QDir build = QFileInfo(QStringLiteral(VZ_MOVIEGRAB_PLUGIN)).absoluteDir();
    build.cdUp();
    return build.absoluteFilePath(QStringLiteral("bin"));
}

} // namespace

TEST(MoviegrabHost, PluginExportsOnlyItsEntryAndNoToolkit)
{
    // RTLD_NOW resolves the symbols during the load, so a function missing at run time fails here
    // with dlerror's text and not at some later call.
    void* library = dlopen(VZ_MOVIEGRAB_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = reinterpret_cast<IMA_DriverCreateFunction>(dlsym(library, IMA_DRIVER_ENTRY_POINT));
    ASSERT_NE(create, nullptr);
    // The mangled name of IMAQT_DeviceDriver::pool(). Finding it would mean the library exports
    // its classes beside the entry point.
    EXPECT_EQ(dlsym(library, "_ZN18IMAQT_DeviceDriver4poolEv"), nullptr) << "internals stay hidden";
    // The driver belongs to the caller and is deleted without ever having been given a socket or
    // started.
    IMA_DeviceDriverInterface* driver = create();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->poolType(), 0);
    delete driver;
    QProcess ldd;
    ldd.start("ldd", {VZ_MOVIEGRAB_PLUGIN});
    ASSERT_TRUE(vztest::WaitForFinished(ldd, 30000));
    const QString linked = QString::fromUtf8(ldd.readAllStandardOutput());
    // ldd also lists what the linked libraries need in turn, so a Qt library drawn in indirectly
    // fails this as well.
    EXPECT_FALSE(linked.contains("libQt")) << linked.toStdString();
    EXPECT_TRUE(linked.contains("libavdevice")) << linked.toStdString();
}

TEST(MoviegrabHost, ProgramListsTheCamerasAndReceivesPreviews)
{
    BAPP_Application::setupMainThread();
    ListFile file;
    file.write("testsrc=size=160x120:rate=25\nsmptebars=size=64x48\n");
    qputenv(IMAQT_DeviceList::kListVariable, QByteArray::fromStdString(file.path()));

    {
        // The manager lives in a block of its own, so it is gone before the list variable is
        // unset.
        IMA_DeviceManager manager(false);
        manager.setProgramFolder(ProgramFolder());
        std::vector<IMA_Device*> devices;
        manager.devices(devices);
        // Events posted to the socket are delivered here by hand, as no event loop is running; the
        // second devices() call then reads the list with those events handled.
        QCoreApplication::sendPostedEvents(manager.socket(), 0);
        manager.devices(devices);
        // A lower bound only. The two cameras are looked up by ID, which is their line of the list
        // file word for word.
        ASSERT_GE(devices.size(), 2u);
        IMA_Device* camera = manager.deviceForID(QStringLiteral("testsrc=size=160x120:rate=25"));
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(manager.deviceForID(QStringLiteral("smptebars=size=64x48")), nullptr);

        IMA_Session* session = camera->openSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->maxWidthPixel(), 160);
        EXPECT_EQ(session->maxHeightPixel(), 120);
        EXPECT_NEAR(session->maxFps(), 25.0, 1e-9);
        EXPECT_FALSE(session->hasPropertiesDialog());

        QSignalSpy previews(session, qOverload<QImage>(&IMA_Session::previewed));
        session->startPreviewing(12);
        VZ_WAIT_TRUE_T(previews.count() >= 6, 10000);
        std::vector<QImage> images;
        for (const QList<QVariant>& args : previews)
            images.push_back(args.at(0).value<QImage>());
        EXPECT_EQ(images.front().size(), QSize(160, 120));
        // A moving source: frames apart in time differ.
        EXPECT_NE(images.front(), images.back());

        session->stopPreviewing();
        // Previews already on their way may still land in these 250 ms. After that the count must
        // hold for 500 ms, time enough for six more at 12 a second.
        QTest::qWait(250);
        const int stopped = int(previews.count());
        QTest::qWait(500);
        EXPECT_EQ(previews.count(), stopped);

        // A synchronous capture through the program's own buffer.
        const QImage captured = session->capture(false, false);
        EXPECT_EQ(captured.size(), QSize(160, 120));
        session->close();

        // The still picture through the program's buffer equals ffmpeg's frame.
        IMA_Session* bars = manager.deviceForID(QStringLiteral("smptebars=size=64x48"))->openSession();
        ASSERT_NE(bars, nullptr);
        const QImage still = bars->capture(false, false);
        ASSERT_EQ(still.format(), QImage::Format_RGB32);
        ASSERT_EQ(still.size(), QSize(64, 48));
        const std::vector<std::uint8_t> reference = FfmpegReference("smptebars=size=64x48");
        ASSERT_EQ(reference.size(), 64u * 48u * 4u);
        // Rows are compared through constScanLine, 256 bytes each, so the image's own stride does
        // not matter; the fourth byte of each pixel must match too.
        for (int y = 0; y < 48; ++y)
            ASSERT_EQ(std::memcmp(still.constScanLine(y), reference.data() + y * 64 * 4, 64 * 4), 0) << "row " << y;
    }
    // The environment belongs to the whole process, so a later test would otherwise find this
    // list.
    qunsetenv(IMAQT_DeviceList::kListVariable);
}
