// The program's side with the scanner plug-in where a built program finds it
// (<build>/Frameworks beside the programs' folder): the device manager lists
// SANE's test devices through it, and a session captures a page with its
// signals, equal to scanimage's page; opening, scanning and closing again
// and again leaves nothing behind.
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
    const QImage reference = ScanimageReference("test:0", 75, false);
    ASSERT_FALSE(reference.isNull());

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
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

        QSignalSpy begin(session, &IMA_Session::captureBegin);
        QSignalSpy status(session, &IMA_Session::captureStatus);
        QSignalSpy captured(session, qOverload<QImage>(&IMA_Session::captured));
        QSignalSpy end(session, &IMA_Session::captureEnd);
        QSignalSpy errors(session, &IMA_Session::errorMessage);
        EXPECT_TRUE(session->capture(true, true).isNull()); // the page comes later
        EXPECT_EQ(begin.count(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return captured.count() == 1 && end.count() >= 1; }, 120000));
        // The scan's end arrives after its page.
        QCoreApplication::sendPostedEvents(manager.socket(), 0);
        EXPECT_EQ(errors.count(), 0);
        EXPECT_EQ(captured.count(), 1);
        EXPECT_TRUE(captured.first().first().value<QImage>().convertToFormat(QImage::Format_RGB888) == reference);
        ASSERT_GE(status.count(), 1);
        EXPECT_EQ(status.last().first().toDouble(), 1.0);

        session->close();
        delete session;
    }
    // Withdrawn devices and sessions all went with the manager (ASan counts leaks).
}
