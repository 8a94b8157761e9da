// The program's side with the scanner plug-in where a built program finds it
// (<build>/Frameworks beside the programs' folder): the device manager lists
// SANE's test devices through it, and a session captures pages with its
// signals, equal to scanimage's, each capture ending once; opening, scanning
// and closing again and again leaves nothing behind.
#include "StillgrabFixture.h"

#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceDriver.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "acquisition/devices/IMA_DeviceManagerSocket.h"
#include "acquisition/devices/IMA_Session.h"
#include "app/shell/BAPP_Application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace stillgrab_test;

TEST(StillgrabHost, TheHostListsTheTestScannerAndCapturesPagesThroughASession)
{
    SaneConfig();
    ASSERT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/../Frameworks/libstillgrab.so"));
    BAPP_Application::setupMainThread();
    IMA_DeviceManager manager(false);
    std::vector<IMA_Device*> devices;
    manager.devices(devices); // loads the plug-ins from the program's folders
    std::vector<IMA_Device*> scanners;
    for (IMA_Device* d : devices)
        if (d->protocolID() == "SANE")
            scanners.push_back(d);
    ASSERT_EQ(scanners.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(scanners[size_t(i)]->deviceID(), QString("test:%1").arg(i));
        EXPECT_EQ(scanners[size_t(i)]->deviceName(), "Noname frontend-tester");
        EXPECT_EQ(scanners[size_t(i)]->deviceType(), IMA_Device::Scanner);
        EXPECT_EQ(scanners[size_t(i)]->protocolName(), "SANE");
        EXPECT_TRUE(scanners[size_t(i)]->deviceNativeName().isEmpty());
    }
    const QImage flatbedPage = ScanimageReference("test:0", 75, false);
    const QImage feederPage = ScanimageReference("test:0", 75, true);
    ASSERT_FALSE(flatbedPage.isNull());
    ASSERT_FALSE(feederPage.isNull());

    // Each capture ends exactly once: from the flatbed, from the feeder (a
    // page after page), and cancelled (no page shown, the end still told).
    struct Case {
        const char* name;
        const char* source;
        bool cancel;
        int pages;
        const QImage& page;
    } cases[] = {
        {"flatbed", "Flatbed", false, 1, flatbedPage},
        {"feeder", "Feeder", false, kFeederPages, feederPage},
        {"cancelled", "Flatbed", true, 0, flatbedPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMA_Session* session = scanners[0]->openSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(scanners[0]->openSession(), nullptr); // one session a device
        EXPECT_EQ(session->sources(), QStringList({"Flatbed", "Feeder"}));
        EXPECT_EQ(session->source(), "Flatbed");
        EXPECT_EQ(session->resolutionScale(), "dpi");
        // The range 1..1200 with the common ones inside it, and the device's
        // current value (the test device keeps the last scan's).
        QList<double> expected = {1, 72, 100, 150, 200, 250, 300, 600, 1200};
        if (!expected.contains(session->resolution()))
            expected.append(session->resolution());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(session->resolutions(), expected);
        session->setResolution(75);
        EXPECT_EQ(session->resolution(), 75.0);
        session->setSource(c.source);
        EXPECT_EQ(session->source(), c.source);

        QSignalSpy begin(session, &IMA_Session::captureBegin);
        QSignalSpy status(session, &IMA_Session::captureStatus);
        QSignalSpy captured(session, qOverload<QImage>(&IMA_Session::captured));
        QSignalSpy cancelled(session, &IMA_Session::captureCancelled);
        QSignalSpy end(session, &IMA_Session::captureEnd);
        QSignalSpy errors(session, &IMA_Session::errorMessage);
        EXPECT_TRUE(session->capture(true, true).isNull()); // the pages come later
        EXPECT_EQ(begin.count(), 1);
        if (c.cancel) {
            EXPECT_FALSE(session->cancelCapture()); // the scanner goes on; the program stops listening
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return end.count() >= 1; }, 120000));
        // Closing waits for the scan's worker, which has then sent all it
        // will: a second end would be among the messages delivered now.
        session->close();
        QCoreApplication::sendPostedEvents(manager.socket(), 0);
        EXPECT_EQ(end.count(), 1);
        EXPECT_EQ(cancelled.count(), c.cancel ? 1 : 0);
        EXPECT_EQ(errors.count(), 0);
        ASSERT_EQ(captured.count(), c.pages);
        for (const QList<QVariant>& page : captured)
            EXPECT_TRUE(page.first().value<QImage>().convertToFormat(QImage::Format_RGB888) == c.page);
        if (!c.cancel) {
            ASSERT_GE(status.count(), 1);
            EXPECT_EQ(status.last().first().toDouble(), 1.0);
        }
        delete session;
    }
    // Withdrawn devices and sessions all went with the manager (ASan counts leaks).
}
