// The device manager: plug-ins loaded from a program layout laid out here,
// devices announced and withdrawn by the test driver's threads, messages
// relayed, polling.
#include "FakeDriverFixture.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

namespace {

// It sits at file scope because a Qt message handler is a bare function pointer with no user data,
// so CollectDebug has no other place to leave its text.
QStringList g_debugLines;
// Type and context are ignored, so every message of the process lands in the list while the
// handler is installed, warnings included. Nothing is passed on to the handler that was there
// before.
void CollectDebug(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_debugLines.append(text);
}

// The device manager's traces, turned on while it lives.
struct DebugCapture {
    // The handler goes in first, then the list is emptied, and only then is the debug category
    // switched on. Lines left from an earlier test, or logged in between, are gone before the
    // traces start.
    DebugCapture() : previous(qInstallMessageHandler(CollectDebug))
    {
        g_debugLines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("vz.acquisition.debug=true"));
    }
    // Tests that declare the capture before their manager have the manager destroyed first, so its
    // closing traces are still collected here and do not reach the previous handler.
    ~DebugCapture()
    {
        // Each call replaces the whole rule set made through this function, so an empty text takes
        // the vz.acquisition rule away again.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
    }
    QString all() const { return g_debugLines.join(QLatin1Char('\n')); }
    QtMessageHandler previous;
};

// <root>/bin is the program's folder, <root>/Frameworks the library folder.
struct ProgramLayout {
    // Driver copies the working fake plug-in. NoEntry copies a library that can be loaded but does
    // not export the driver entry point. None leaves the file out.
    enum Content { None, Driver, NoEntry };
    // The contents are given folder by folder, movie before still: the two for Frameworks first,
    // then the two for bin.
    ProgramLayout(Content frameworksMovie, Content frameworksStill, Content binMovie, Content binStill,
                  bool withFrameworks = true)
    {
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        // With the flag off, the folder is missing altogether, which the manager treats
        // differently from a folder without libraries.
        if (withFrameworks)
            QDir(dir.path()).mkpath(QStringLiteral("Frameworks"));
        place(QStringLiteral("Frameworks/libmoviegrab.so"), frameworksMovie);
        place(QStringLiteral("Frameworks/libstillgrab.so"), frameworksStill);
        place(QStringLiteral("bin/libmoviegrab.so"), binMovie);
        place(QStringLiteral("bin/libstillgrab.so"), binStill);
    }
    void place(const QString& name, Content content)
    {
        // QFile::copy does not create folders, so a file meant for a missing Frameworks folder is
        // left out quietly instead of failing the test.
        if (content == None || !QDir(QFileInfo(path(name)).path()).exists())
            return;
        // Real copies are needed: links would all resolve to one file in canonicalFilePath, and
        // LoadedFrom could no longer tell the folders apart.
        EXPECT_TRUE(QFile::copy(content == Driver ? QStringLiteral(VZ_TEST_FAKE_DRIVER) : QStringLiteral(VZ_TEST_NO_ENTRY),
                                path(name)));
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString bin() const { return path(QStringLiteral("bin")); }
    // The folder and its libraries are deleted with the layout, so a layout must be declared
    // before the manager that loads from it. It is the last member but the only one, so it exists
    // before the constructor's body uses it.
    QTemporaryDir dir;
};

// Gives the library files in the order the manager holds its drivers. Paths are made canonical so
// that a temporary folder reached through a symbolic link still compares equal.
QStringList LoadedFrom(IMA_DeviceManager& manager)
{
    QStringList paths;
    for (IMA_DeviceDriver* driver : manager.drivers())
        paths.append(QFileInfo(driver->driverProperty(QStringLiteral("libraryPath")).toString()).canonicalFilePath());
    return paths;
}

// One folder layout with the libraries that should come out of it. The name becomes the suffix of
// the test's name, so it may hold only letters, digits and underscores.
struct LoadCase {
    const char* name;
    ProgramLayout::Content fwMovie, fwStill, binMovie, binStill;
    bool frameworks;
    // The order counts, since the result is compared as a list: movie comes before still.
    std::vector<const char*> expected; // relative to the layout's root
};

class PluginLoading : public ::testing::TestWithParam<LoadCase> {};

// The order of steps matters: the layout must be on disk and the folder set before the events run,
// because the constructor only schedules the load and the event loop carries it out.
TEST_P(PluginLoading, LoadsFromTheTwoFoldersInOrder)
{
    BAPP_Application::setupMainThread();
    const LoadCase& c = GetParam();
    ProgramLayout layout(c.fwMovie, c.fwStill, c.binMovie, c.binStill, c.frameworks);
    DebugCapture debug;
    IMA_DeviceManager manager(false);
    manager.setProgramFolder(layout.bin());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(); // the scheduled load
    // This holds for the layout that yields no driver as well: having looked is enough to count as
    // initialised.
    ASSERT_TRUE(manager.isInitialised());
    QStringList expected;
    // canonicalFilePath returns an empty string for a file that does not exist, so a case may list
    // only files its own layout places.
    for (const char* rel : c.expected)
        expected.append(QFileInfo(layout.path(QString::fromLatin1(rel))).canonicalFilePath());
    EXPECT_EQ(LoadedFrom(manager), expected);
    // Both folders are reported, whatever is found.
    EXPECT_TRUE(debug.all().contains(layout.bin())) << debug.all().toStdString();
}

// Each library is looked for on its own. In StillBesideTheProgram, both folders hold movie and the
// Frameworks copy wins, while still is only in bin and is taken from there. The bin folder is a
// fallback only while Frameworks exists: in NoFrameworksFolder both libraries lie in bin, yet
// nothing is loaded.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PluginLoading,
    ::testing::Values(
        LoadCase{"FrameworksHoldsBoth", ProgramLayout::Driver, ProgramLayout::Driver, ProgramLayout::Driver,
                 ProgramLayout::Driver, true, {"Frameworks/libmoviegrab.so", "Frameworks/libstillgrab.so"}},
        LoadCase{"StillBesideTheProgram", ProgramLayout::Driver, ProgramLayout::None, ProgramLayout::Driver,
                 ProgramLayout::Driver, true, {"Frameworks/libmoviegrab.so", "bin/libstillgrab.so"}},
        LoadCase{"NeitherFolderHasMovie", ProgramLayout::None, ProgramLayout::Driver, ProgramLayout::None,
                 ProgramLayout::None, true, {"Frameworks/libstillgrab.so"}},
        LoadCase{"NoFrameworksFolder", ProgramLayout::None, ProgramLayout::None, ProgramLayout::Driver,
                 ProgramLayout::Driver, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluginLoadingErrors, LibraryWithoutEntryPointIsSkippedWithItsError)
{
    BAPP_Application::setupMainThread();
    ProgramLayout layout(ProgramLayout::Driver, ProgramLayout::NoEntry, ProgramLayout::None, ProgramLayout::None);
    // The toolkit's own text for that library.
    QLibrary probe(layout.path(QStringLiteral("Frameworks/libstillgrab.so")));
    // The library itself must load, otherwise the text compared below would be about a broken file
    // and not about the absent entry point.
    ASSERT_TRUE(probe.load());
    EXPECT_EQ(probe.resolve(IMA_DRIVER_ENTRY_POINT), nullptr);
    // Read after the failed resolve, which is what sets the text. The probe opens the very file
    // the manager will try, so a path within the message matches too.
    const QString expectedError = probe.errorString();

    DebugCapture debug;
    IMA_DeviceManager manager(false);
    manager.setProgramFolder(layout.bin());
    QCoreApplication::processEvents();
    // The one driver is movie; the failure of still does not stop the other library from loading.
    EXPECT_EQ(manager.drivers().size(), 1);
    EXPECT_TRUE(debug.all().contains(expectedError)) << debug.all().toStdString();
    // This layout puts no file in bin, so the trace shows that the path was tried, not that
    // anything was found there.
    EXPECT_TRUE(debug.all().contains(QStringLiteral("bin/libstillgrab.so"))) << "the program's folder is tried next";
}

// Asking for devices cannot wait for the scheduled load, so the call performs it itself. Both
// drivers are there straight after it, before any event has been handled.
TEST(PluginLoadingErrors, DevicesBeforeTheFirstLoopTurnLoadsAtOnce)
{
    BAPP_Application::setupMainThread();
    ProgramLayout layout(ProgramLayout::Driver, ProgramLayout::Driver, ProgramLayout::None, ProgramLayout::None);
    IMA_DeviceManager manager(false);
    manager.setProgramFolder(layout.bin());
    std::vector<IMA_Device*> devices;
    manager.devices(devices);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(manager.drivers().size(), 2);
    QCoreApplication::processEvents(); // the scheduled init does nothing now
    EXPECT_EQ(manager.drivers().size(), 2);
}

// A bare file name and a relative path with a folder are both refused, which keeps the system's
// library search path and the working directory out of the choice.
TEST(PluginLoadingErrors, OnlyAbsolutePaths)
{
    BAPP_Application::setupMainThread();
    IMA_DeviceManager manager(true);
    DebugCapture debug;
    EXPECT_FALSE(manager.addDriver(QStringLiteral("libvz_test_fakedriver.so")));
    EXPECT_FALSE(manager.addDriver(QStringLiteral("testplugins/libvz_test_fakedriver.so")));
    // The cast picks the overload that takes an interface pointer; a null one is refused like a
    // bad path.
    EXPECT_FALSE(manager.addDriver(static_cast<IMA_DeviceDriverInterface*>(nullptr)));
    EXPECT_TRUE(manager.drivers().isEmpty());
}

using DeviceManagerTest = FakeDriverFixture;

// The match is exact and case-sensitive: "scanner" is a Scanner, while "Scanner" and an empty text
// both give Unknown. An unknown type does not keep the device from being announced.
TEST_F(DeviceManagerTest, TypeTexts)
{
    const std::vector<std::pair<QString, IMA_Device::DeviceType>> cases = {
        {QStringLiteral("scanner"), IMA_Device::Scanner},
        {QStringLiteral("motionCamera"), IMA_Device::MotionCamera},
        {QStringLiteral("photoCamera"), IMA_Device::PhotoCamera},
        {QString(), IMA_Device::Unknown},
        {QStringLiteral("Scanner"), IMA_Device::Unknown},
    };
    int n = 0;
    for (const auto& [text, type] : cases) {
        // Devices are looked up by ID, so each case gets its own, dev0 to dev4, and all five live
        // side by side.
        const QString id = QStringLiteral("dev%1").arg(n++);
        IMA_Device* device = Announce(id, text);
        ASSERT_NE(device, nullptr) << text.toStdString();
        EXPECT_EQ(device->deviceType(), type) << text.toStdString();
        EXPECT_EQ(device->deviceName(), "Device " + id);
    }
}

TEST_F(DeviceManagerTest, AnnouncedDevicesAndTheirProperties)
{
    // The signal is overloaded for the ID and for the device pointer, so the overload has to be
    // named. The spy must exist before the announcement it counts.
    QSignalSpy addedIds(manager.get(), qOverload<QString>(&IMA_DeviceManager::deviceAdded));
    IMA_Device* device = Announce(QStringLiteral("cam"), QStringLiteral("motionCamera"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(addedIds.size(), 1);
    EXPECT_EQ(addedIds.at(0).at(0).toString(), "cam");
    EXPECT_EQ(manager->deviceForID(QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(device->driver(), driver);
    EXPECT_EQ(device->deviceNativeName(), "native cam");
    EXPECT_EQ(device->protocolName(), "Fake protocol");
    // Read through Qt's property system, which checks the declared property and not just an
    // accessor.
    EXPECT_EQ(device->property("protocolID").toString(), "fake");
    EXPECT_EQ(device->devicePropertyList(), QStringList({"deviceID", "deviceName", "deviceType"}));
    // A key the plug-in does not answer comes back as an invalid QVariant, not as an empty string.
    EXPECT_FALSE(device->deviceProperty(QStringLiteral("unanswered")).isValid());
    EXPECT_EQ(driver->driverName(), QFileInfo(QStringLiteral(VZ_TEST_FAKE_DRIVER)).fileName());
    std::vector<IMA_Device*> devices;
    manager->devices(devices);
    EXPECT_EQ(devices, std::vector<IMA_Device*>{device});

    IMA_ParametersImpl busy;
    IMA_ParametersImpl why;
    // The fake device refuses a session when this key is set. The refusal shows as a null session
    // and an unchanged count.
    busy.setInteger("busy", 1, 0);
    EXPECT_EQ(device->openSession(&busy, &why), nullptr);
    EXPECT_EQ(device->sessionCount(), 0);
}

TEST_F(DeviceManagerTest, WithdrawnDeviceWaitsForItsSessions)
{
    // QPointer turns null when the object is destroyed, so the test can ask whether the device
    // still exists without touching freed memory.
    QPointer<IMA_Device> device = Announce(QStringLiteral("scan"));
    ASSERT_TRUE(device);
    QSignalSpy closed(device.data(), &IMA_Device::sessionClosed);
    QSignalSpy disconnected(device.data(), &IMA_Device::disconnected);
    QSignalSpy gone(manager.get(), qOverload<QString>(&IMA_DeviceManager::deviceDisconnected));
    IMA_Session* first = device->openSession();
    IMA_Session* second = device->openSession();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(device->sessionCount(), 2);
    EXPECT_EQ(Live("live_sessions"), 2);

    // The withdrawal comes from the driver's side and is only posted; Deliver lets the GUI thread
    // handle it.
    Command(driver->interfacePtr(), {{"withdraw", "scan"}});
    Deliver();
    EXPECT_EQ(disconnected.size(), 1);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone.at(0).at(0).toString(), "scan");
    // The ID is free at once, but the wrapper lives on in the closing list while sessions still
    // use it.
    EXPECT_EQ(manager->deviceForID(QStringLiteral("scan")), nullptr);
    EXPECT_EQ(manager->closingDevices(), QList<IMA_Device*>{device.data()});

    delete first;
    // Deferred deletions are run on purpose, so that a device wrongly scheduled for deletion after
    // its first session would be caught by the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(device);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(manager->closingDevices().size(), 1);

    delete second;
    // The last session takes the device off the closing list at once, but the object itself is
    // destroyed only when its deferred deletion is delivered below.
    EXPECT_TRUE(manager->closingDevices().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(device);
    EXPECT_EQ(Live("live_sessions"), 0);
    EXPECT_EQ(Live("live_devices"), 0);
}

// With no session to wait for, one delivery is enough: the wrapper and the driver's own device are
// both gone after it.
TEST_F(DeviceManagerTest, WithdrawnDeviceWithoutSessionsGoesAtOnce)
{
    QPointer<IMA_Device> device = Announce(QStringLiteral("scan"));
    ASSERT_TRUE(device);
    Command(driver->interfacePtr(), {{"withdraw", "scan"}});
    Deliver();
    EXPECT_FALSE(device);
    EXPECT_EQ(Live("live_devices"), 0);
}

TEST_F(DeviceManagerTest, MessagesReachTheWrapperAndTheManager)
{
    QSignalSpy managerErrors(manager.get(), &IMA_DeviceManager::errorMessage);
    QSignalSpy managerDebug(manager.get(), &IMA_DeviceManager::debugMessage);
    QSignalSpy driverWarnings(driver, &IMA_DeviceDriver::warningMessage);
    // A report reads kind;title;text, so the first gives "Scanner jammed" and "Paper stuck at tray
    // 2". The second carries UTF-8 bytes, to check that the text is decoded as such.
    Command(driver->interfacePtr(), {{"report", "error;Scanner jammed;Paper stuck at tray 2"},
                                     {"report2", "warning;Lamp warming;\xc3\xa9t\xc3\xa9"},
                                     {"report3", "debug;trace;x"}});
    EXPECT_TRUE(managerErrors.isEmpty()) << "worker-thread messages wait for the GUI thread";
    Deliver();
    ASSERT_EQ(managerErrors.size(), 1);
    // The manager's signals put the wrapper that spoke first, so title and text are arguments 1
    // and 2. The driver's own signal has no sender, which is why its text is argument 1 below.
    EXPECT_EQ(managerErrors.at(0).at(0).value<QObject*>(), driver);
    EXPECT_EQ(managerErrors.at(0).at(1).toString(), "Scanner jammed");
    EXPECT_EQ(managerErrors.at(0).at(2).toString(), "Paper stuck at tray 2");
    ASSERT_EQ(driverWarnings.size(), 1);
    EXPECT_EQ(driverWarnings.at(0).at(1).toString(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(managerDebug.size(), 1);

    // A message from an object nobody wraps is ignored.
    manager->socket()->reportError(nullptr, "lost", "", false);
    EXPECT_EQ(managerErrors.size(), 1);

    // Devices and sessions hear their own, on the GUI thread at once unless posted.
    IMA_Device* device = Announce(QStringLiteral("cam"), QStringLiteral("motionCamera"));
    ASSERT_NE(device, nullptr);
    IMA_Session* session = device->openSession();
    ASSERT_NE(session, nullptr);
    QSignalSpy deviceErrors(device, &IMA_Device::errorMessage);
    QSignalSpy sessionWarnings(session, &IMA_Session::warningMessage);
    QSignalSpy managerWarnings(manager.get(), &IMA_DeviceManager::warningMessage);
    // The last argument asks for posting. This error goes out during the call, while the warning
    // after it, sent with true from the same thread, shows up only after Deliver.
    manager->socket()->reportError(device->interfacePtr(), "unplugged", "usb", false);
    manager->socket()->reportWarning(session->interfacePtr(), "dark", "", true);
    EXPECT_EQ(deviceErrors.size(), 1);
    EXPECT_EQ(sessionWarnings.size(), 0);
    Deliver();
    ASSERT_EQ(sessionWarnings.size(), 1);
    EXPECT_EQ(sessionWarnings.at(0).at(0).toString(), "dark");
    EXPECT_EQ(managerWarnings.last().at(0).value<QObject*>(), session);
}

TEST(DeviceManagerInstance, OneProcessWideManager)
{
    BAPP_Application::setupMainThread();
    IMA_DeviceManager* manager = IMA_DeviceManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, IMA_DeviceManager::instance());
    // The application object is the parent, so it deletes the manager; callers must not.
    EXPECT_EQ(manager->parent(), QCoreApplication::instance());
    EXPECT_EQ(manager->objectName(), "imageAcquisitionDeviceManager");
    // Creating the instance loads nothing yet, which leaves room to set the program folder. This
    // needs a process in which nothing has used the instance earlier.
    EXPECT_FALSE(manager->isInitialised());
    // The build's own Frameworks folder holds the real grab plug-ins: look in
    // a layout without one.
    ProgramLayout layout(ProgramLayout::None, ProgramLayout::None, ProgramLayout::None, ProgramLayout::None, false);
    manager->setProgramFolder(layout.bin());
    std::vector<IMA_Device*> devices;
    manager->devices(devices);
    EXPECT_TRUE(manager->isInitialised());
    EXPECT_TRUE(manager->drivers().isEmpty());
}

TEST_F(DeviceManagerTest, PollingAsksOnlyDriversThatWantIt)
{
    // Starts and stops are counted: after two starts and one stop polling goes on, and the second
    // stop ends it.
    manager->startPooling();
    manager->startPooling();
    manager->stopPooling();
    EXPECT_TRUE(manager->isPolling());
    manager->stopPooling();
    EXPECT_FALSE(manager->isPolling());
    manager->stopPooling(); // unmatched: ignored
    // Had the extra stop taken the count to -1, this single start would only bring it back to 0
    // and polling would stay off.
    manager->startPooling();
    EXPECT_TRUE(manager->isPolling());

    // The slot is called by name, so the test does not wait for the timer. On the manager's own
    // thread the call runs before invokeMethod returns.
    QMetaObject::invokeMethod(manager.get(), "poolTimer");
    EXPECT_EQ(Live("pool_calls"), 0);
    Command(driver->interfacePtr(), {{"pool_type", 2}});
    QMetaObject::invokeMethod(manager.get(), "poolTimer");
    EXPECT_EQ(Live("pool_calls"), 1);
}

TEST_F(DeviceManagerTest, ManagerGoesWithOpenSessionsAndQueuedEvents)
{
    IMA_Device* device = Announce(QStringLiteral("cam"), QStringLiteral("motionCamera"));
    ASSERT_NE(device, nullptr);
    IMA_Session* session = device->openSession();
    ASSERT_NE(session, nullptr);
    session->startPreviewing();
    // The join waits for the worker to finish, so the count of four below is exact and no thread
    // is still sending when the manager goes.
    Command(session->interfacePtr(), {{"send_previews", 4}, {"join", 1}});
    Command(driver->interfacePtr(), {{"report", "error;late;"}, {"announce", "late|Late|scanner"}});
    EXPECT_EQ(manager->socket()->pendingPreviews(), 4);
    // The device, session and driver pointers dangle from here on and must not be used.
    manager.reset(); // queued frames, messages and the unannounced device go with it
}

} // namespace
