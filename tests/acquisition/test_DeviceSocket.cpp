// The socket: plug-in threads' calls reach the GUI thread as posted events in
// order, preview frames are limited while the GUI thread is busy, captures are
// never dropped, and a capture's progress waits for its delivery.
#include "FakeDriverFixture.h"

#include "acquisition/IMA_PixelData_QImage.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

class DeviceSocketTest : public FakeDriverFixture {
protected:
    void SetUp() override
    {
        FakeDriverFixture::SetUp();
        if (HasFatalFailure())
            return;
        device = Announce(QStringLiteral("cam"), QStringLiteral("motionCamera"));
        ASSERT_NE(device, nullptr);
        session = device->openSession();
        ASSERT_NE(session, nullptr);
    }
    IMA_DeviceManagerSocket* socket() const { return manager->socket(); }

    // A capture result as a plug-in sends it, with a buffer of the host's.
    void SendCapture(bool force, int willSendMore = 0)
    {
        IMA_ParametersImpl result;
        result.setInteger(IMA_KEY_TYPE, IMA_CAPTURE_TYPE_CAPTURE, 0);
        result.setInteger(IMA_KEY_FEEDER_WILL_SEND_MORE, willSendMore, 0);
        IMA_PixelDataPtr buffer(new IMA_PixelData_QImage(IMA_PIXELFORMAT_BGRA32));
        buffer->setSize(2, 2);
        socket()->sessionCapture(session->interfacePtr(), &result, buffer.p, force);
    }
    void SendStatus(int type, double completion)
    {
        IMA_ParametersImpl status;
        status.setInteger(IMA_KEY_TYPE, type, 0);
        status.setDouble(IMA_KEY_COMPLETION, completion, 0);
        socket()->sessionCaptureStatus(session->interfacePtr(), &status);
    }

    IMA_Device* device = nullptr;
    IMA_Session* session = nullptr;
};

TEST_F(DeviceSocketTest, PreviewsWhileTheGuiThreadIsBusy)
{
    QSignalSpy previewed(session, qOverload<QImage>(&IMA_Session::previewed));
    session->startPreviewing();
    // The GUI thread handles nothing until Deliver.
    Command(session->interfacePtr(), {{"send_previews", 20}, {"join", 1}});
    EXPECT_EQ(socket()->pendingPreviews(), 9);
    Deliver();
    EXPECT_EQ(previewed.size(), 9);
    EXPECT_EQ(previewed.at(0).at(0).value<QImage>().size(), QSize(6, 5));
    EXPECT_EQ(socket()->pendingPreviews(), 0);

    Command(session->interfacePtr(), {{"send_previews", 3}, {"join", 1}});
    EXPECT_EQ(socket()->pendingPreviews(), 3);
    Deliver();
    EXPECT_EQ(previewed.size(), 12);
    EXPECT_EQ(socket()->pendingPreviews(), 0);
}

TEST_F(DeviceSocketTest, PreviewsWhileTheGuiThreadDelivers)
{
    // The worker posts while the GUI thread handles and withdraws frames.
    int previewed = 0;
    QObject::connect(session, qOverload<IMA_PixelData*>(&IMA_Session::previewed), [&] { ++previewed; });
    session->startPreviewing();
    constexpr int kSent = 300;
    Command(session->interfacePtr(), {{"send_previews", kSent}});
    int turns = 0;
    while (session->sessionProperty(QStringLiteral("previews_sent")).toInt() < kSent) {
        QCoreApplication::processEvents();
        EXPECT_LE(socket()->pendingPreviews(), 9);
        if (++turns % 7 == 0)
            manager->RemoveQueuedCaptureEvent();
    }
    Command(session->interfacePtr(), {{"join", 1}});
    Deliver();
    EXPECT_EQ(socket()->pendingPreviews(), 0);
    EXPECT_LE(previewed, kSent);
    // How many got through depends on how the threads met: on a loaded
    // machine the whole burst can land between a turn's events and its
    // withdrawal, and none is shown. What must hold is that the queue still
    // works afterwards: a frame sent now is shown.
    const int before = previewed;
    Command(session->interfacePtr(), {{"send_previews", 1}, {"join", 1}});
    Deliver();
    EXPECT_EQ(previewed, before + 1);
    EXPECT_EQ(socket()->pendingPreviews(), 0);
}

TEST_F(DeviceSocketTest, PostFlagOnTheGuiThreadPosts)
{
    QSignalSpy captured(session, qOverload<IMA_PixelData*>(&IMA_Session::captured));
    QSignalSpy ended(session, &IMA_Session::captureEnd);
    SendCapture(true);
    EXPECT_EQ(captured.size(), 0);
    Deliver();
    EXPECT_EQ(captured.size(), 1);
    EXPECT_EQ(ended.size(), 1);

    SendCapture(false); // without the flag: at once
    EXPECT_EQ(captured.size(), 2);
}

TEST_F(DeviceSocketTest, RemovingQueuedPreviewsKeepsTheCapture)
{
    QSignalSpy previewed(session, qOverload<IMA_PixelData*>(&IMA_Session::previewed));
    QSignalSpy captured(session, qOverload<QImage>(&IMA_Session::captured));
    QSignalSpy ended(session, &IMA_Session::captureEnd);
    session->startPreviewing();
    Command(session->interfacePtr(), {{"send_previews", 3}, {"join", 1}});
    SendCapture(true);
    EXPECT_EQ(socket()->pendingPreviews(), 3);

    manager->RemoveQueuedCaptureEvent();
    EXPECT_EQ(socket()->pendingPreviews(), 0);
    Deliver();
    EXPECT_EQ(previewed.size(), 0);
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.at(0).at(0).value<QImage>().size(), QSize(2, 2));
    EXPECT_EQ(ended.size(), 1);

    // The limit starts again from nothing.
    Command(session->interfacePtr(), {{"send_previews", 12}, {"join", 1}});
    EXPECT_EQ(socket()->pendingPreviews(), 9);
}

TEST_F(DeviceSocketTest, DeviceOfAnUnknownDriverIsDeleted)
{
    QSignalSpy added(manager.get(), qOverload<IMA_Device*>(&IMA_DeviceManager::deviceAdded));
    const int before = Live("live_devices");
    Command(driver->interfacePtr(), {{"announce_orphan", "stray"}});
    EXPECT_EQ(Live("live_devices"), before + 1);
    Deliver();
    EXPECT_EQ(added.size(), 0);
    EXPECT_EQ(Live("live_devices"), before);
    EXPECT_EQ(manager->deviceForID(QStringLiteral("stray")), nullptr);
}

TEST_F(DeviceSocketTest, RepeatedWithdrawalDeletesNothingTwice)
{
    // "cam" has an open session (it waits on the closing list), "bare" has none.
    QPointer<IMA_Device> bare = Announce(QStringLiteral("bare"));
    QSignalSpy gone(manager.get(), qOverload<QString>(&IMA_DeviceManager::deviceDisconnected));
    Command(driver->interfacePtr(), {{"withdraw_twice", "cam"}});
    Command(driver->interfacePtr(), {{"withdraw_twice", "bare"}});
    Deliver();
    EXPECT_EQ(gone.size(), 2);
    EXPECT_FALSE(bare);
    EXPECT_EQ(manager->closingDevices(), QList<IMA_Device*>{device});
    EXPECT_EQ(Live("live_devices"), 1);
    delete session;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Live("live_devices"), 0);

    // An announcement of a device already wrapped makes no second wrapper.
    IMA_Device* again = Announce(QStringLiteral("again"));
    ASSERT_NE(again, nullptr);
    manager->socket()->deviceAdded(driver->interfacePtr(), again->interfacePtr());
    EXPECT_EQ(Live("live_devices"), 1);
    std::vector<IMA_Device*> devices;
    manager->devices(devices);
    EXPECT_EQ(devices, std::vector<IMA_Device*>{again});
}

TEST_F(DeviceSocketTest, WithdrawalThenAnnouncementArriveInOrder)
{
    Announce(QStringLiteral("old"));
    QStringList order;
    QObject::connect(manager.get(), qOverload<QString>(&IMA_DeviceManager::deviceDisconnected),
                     [&](const QString& id) { order << "gone " + id; });
    QObject::connect(manager.get(), qOverload<QString>(&IMA_DeviceManager::deviceAdded),
                     [&](const QString& id) { order << "added " + id; });
    Command(driver->interfacePtr(), {{"withdraw", "old"}, {"announce", "new|New|scanner"}});
    EXPECT_TRUE(order.isEmpty());
    Deliver();
    EXPECT_EQ(order, QStringList({"gone old", "added new"}));
}

TEST_F(DeviceSocketTest, CaptureStatusWaitsForDelivery)
{
    QSignalSpy captureStatus(session, &IMA_Session::captureStatus);
    QSignalSpy previewStatus(session, &IMA_Session::previewStatus);
    SendStatus(0, 0.25);
    SendStatus(1, 0.5);
    EXPECT_EQ(captureStatus.size(), 1);
    EXPECT_EQ(previewStatus.size(), 1);

    // While a capture is being delivered, and while one is held after it.
    bool once = false;
    QObject::connect(session, qOverload<QImage>(&IMA_Session::captured), [&] {
        if (once)
            return;
        once = true;
        SendStatus(0, 0.3);
        SendStatus(1, 0.6);
        SendCapture(false);
    });
    SendCapture(false, 1);
    EXPECT_EQ(session->pendingCaptureCount(), 1);
    EXPECT_EQ(captureStatus.size(), 1);
    EXPECT_EQ(previewStatus.size(), 2);
    SendStatus(0, 0.4);
    EXPECT_EQ(captureStatus.size(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return session->pendingCaptureCount() == 0; }, 2000));
    SendStatus(0, 0.9);
    ASSERT_EQ(captureStatus.size(), 2);
    EXPECT_DOUBLE_EQ(captureStatus.at(1).at(0).toDouble(), 0.9);
}

TEST_F(DeviceSocketTest, CallsFromAnotherThreadAreHandledOnTheGuiThread)
{
    QSignalSpy captured(session, qOverload<IMA_PixelData*>(&IMA_Session::captured));
    QSignalSpy previewStatus(session, &IMA_Session::previewStatus);
    std::thread worker([&] {
        EXPECT_FALSE(BAPP_Application::isMainThread());
        SendStatus(1, 0.1);
        SendCapture(false);
        IMA_Parameters* made = socket()->createParameters();
        made->setInteger("x", 1, 0);
        delete made;
    });
    worker.join();
    EXPECT_EQ(captured.size(), 0);
    Deliver();
    EXPECT_EQ(previewStatus.size(), 1);
    EXPECT_EQ(captured.size(), 1);
}

} // namespace
