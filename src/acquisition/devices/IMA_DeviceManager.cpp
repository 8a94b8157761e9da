/*
 * Loads the plug-in drivers, wraps their objects and turns what they report into Qt signals. Each
 * driver gets the manager's socket before it starts; m_objects then maps a plug-in object to its
 * wrapper, so a report can be emitted on the right one. A device enters through attachDevice and
 * leaves through detachDevice, but its wrapper outlives the withdrawal while sessions are open.
 * The destroyed signals of drivers, devices and sessions keep the lists and the map free of dead
 * pointers, whichever side deletes first.
 */
#include "acquisition/devices/IMA_DeviceManager.h"

#include "acquisition/IMA_Interfaces.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceDriver.h"
#include "acquisition/devices/IMA_DeviceManagerSocket.h"
#include "acquisition/devices/IMA_Session.h"
#include "core/base/UT_Logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutexLocker>
#include <QTimer>

IMA_DeviceManager::IMA_DeviceManager(bool initialised, QObject* parent)
    : QObject(parent), m_initialised(initialised)
{
    setObjectName(QStringLiteral("imageAcquisitionDeviceManager"));
    // For queued connections and signal spies on the wrappers' signals.
    qRegisterMetaType<IMA_Device*>();
    qRegisterMetaType<IMA_Session*>();
    qRegisterMetaType<IMA_PixelData*>();
    m_socket = new IMA_DeviceManagerSocket(this);
    // Loading waits for the event loop, so whoever builds the manager can still choose the plug-in
    // folder or loading on demand. In the latter case the first call of devices() loads them.
    QTimer::singleShot(0, this, [this] {
        if (!m_loadOnDemand)
            init();
    });
}

IMA_DeviceManager::~IMA_DeviceManager()
{
    // What the plug-ins posted and nobody handled goes first (devices announced
    // in it are deleted before their driver). Then the drivers: deleting a
    // plug-in driver ends its threads, which may call the socket until then.
    // Their devices and sessions go with them.
    QCoreApplication::removePostedEvents(m_socket);
    // Each deletion runs driverDeleted, which shortens m_drivers, so a copy is walked. The driver
    // lock is not held here, because driverDeleted takes it.
    const QList<IMA_DeviceDriver*> drivers = m_drivers;
    for (IMA_DeviceDriver* driver : drivers)
        delete driver;
    delete m_pollTimer;
    m_pollTimer = nullptr;
    delete m_socket;
    m_socket = nullptr;
}

IMA_DeviceManager* IMA_DeviceManager::instance()
{
    // The pointer clears itself when the application object deletes its child, so it never
    // dangles; a later call would build a new manager.
    static QPointer<IMA_DeviceManager> s_instance;
    if (!s_instance)
        s_instance = new IMA_DeviceManager(false, QCoreApplication::instance());
    return s_instance;
}

bool IMA_DeviceManager::loadFrom(const QString& libraryFolder, const QString& programFolder, const char* name)
{
    const QString fileName = QString::fromUtf8(name);
    // The library folder has priority; the program folder is tried only when the first attempt
    // adds no driver.
    if (addDriver(libraryFolder + QDir::separator() + fileName))
        return true;
    return addDriver(programFolder + QDir::separator() + fileName);
}

void IMA_DeviceManager::init()
{
    if (m_initialised)
        return;
    // Set before any loading, so init runs once even when it ends early: a wrong folder or a
    // missing plug-in is not tried again.
    m_initialised = true;

    const QString programFolder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    if (!QDir::isAbsolutePath(programFolder)) {
        // Never load plug-ins relative to the current folder.
        qCWarning(lcAcquisition).noquote() << "plug-in folder is not absolute:" << programFolder;
        return;
    }
    QDir executable(programFolder);
    QDir library(programFolder);
    // From /Apps/Demo/Contents/MacOS this goes up to /Apps/Demo/Contents and then down to
    // /Apps/Demo/Contents/Frameworks.
    library.cdUp();
    const bool hasFrameworks = library.cd(QStringLiteral("Frameworks"));
    const QString executablePath = QDir::cleanPath(executable.absolutePath());
    const QString libraryPath = QDir::cleanPath(library.absolutePath());
    qCDebug(lcAcquisition).noquote() << executablePath + QLatin1Char('\n') + libraryPath;

    // Only the two named folders: without "Frameworks" nothing is loaded (its
    // parent is not one of them).
    if (!hasFrameworks || !library.exists())
        return;
    // The two loads are independent: a failure of the first does not keep the second from being
    // tried.
    loadFrom(libraryPath, executablePath, kMovieLibrary);
    loadFrom(libraryPath, executablePath, kStillLibrary);
}

bool IMA_DeviceManager::addDriver(const QString& path)
{
    if (!QDir::isAbsolutePath(path)) {
        qCWarning(lcAcquisition).noquote() << "plug-in path is not absolute:" << path;
        return false;
    }
    // A child of the manager: the library stays loaded for the life of the
    // process (QLibrary does not unload on destruction).
    auto* library = new QLibrary(path, this);
    if (library->load()) {
        // A library that loads but lacks the entry point gives null here and ends in the failure
        // path below, like one that does not load.
        auto create = reinterpret_cast<IMA_DriverCreateFunction>(library->resolve(IMA_DRIVER_ENTRY_POINT));
        if (create)
            return addDriver(create());
    }
    qCDebug(lcAcquisition).noquote() << library->errorString();
    return false;
}

bool IMA_DeviceManager::addDriver(IMA_DeviceDriverInterface* driver)
{
    if (!driver)
        return false;
    driver->init(m_socket);
    auto* wrapper = new IMA_DeviceDriver(this, driver);
    // Mapped and listed before start(), so that whatever the running driver reports can be traced
    // to its wrapper.
    m_objects.insert(driver, wrapper);
    if (addDriver(wrapper)) {
        driver->start();
        return true;
    }
    m_objects.remove(driver);
    delete wrapper; // deletes the driver object with it
    return false;
}

bool IMA_DeviceManager::addDriver(IMA_DeviceDriver* driver)
{
    if (!driver)
        return false;
    QMutexLocker lock(&m_driverLock);
    m_drivers.append(driver);
    connect(driver, &QObject::destroyed, this, &IMA_DeviceManager::driverDeleted);
    return true;
}

QList<IMA_DeviceDriver*> IMA_DeviceManager::drivers() const
{
    // The lock covers only the copying. Callers walk their own list, so a driver added or removed
    // meanwhile does not disturb the loop.
    QMutexLocker lock(const_cast<QMutex*>(&m_driverLock));
    return m_drivers;
}

void IMA_DeviceManager::devices(std::vector<IMA_Device*>& result)
{
    if (!m_initialised)
        init();
    // Replaces what the caller's vector held. Withdrawn devices waiting for their sessions to
    // close are not included.
    result.assign(m_devices.begin(), m_devices.end());
}

IMA_Device* IMA_DeviceManager::deviceForID(const QString& id)
{
    // Unlike devices(), this does not trigger loading, so it finds nothing before init has run and
    // devices were announced.
    for (IMA_Device* device : std::as_const(m_devices))
        if (device->deviceID() == id)
            return device;
    return nullptr;
}

void IMA_DeviceManager::startPooling()
{
    // Starts are counted and share one timer: after two starts, one stop leaves the count at 1 and
    // the timer running, and the second stop deletes it.
    if (m_pollCount == 0 && !m_pollTimer) {
        m_pollTimer = new QTimer(this);
        connect(m_pollTimer, &QTimer::timeout, this, &IMA_DeviceManager::poolTimer);
        m_pollTimer->start(kPollPeriodMs);
    }
    ++m_pollCount;
}

void IMA_DeviceManager::stopPooling()
{
    // An unmatched stop leaves the count at 0 (a later start must start again).
    if (m_pollCount == 0)
        return;
    if (--m_pollCount == 0) {
        delete m_pollTimer;
        m_pollTimer = nullptr;
    }
}

void IMA_DeviceManager::poolTimer()
{
    for (IMA_DeviceDriver* driver : drivers()) {
        const int type = driver->interfacePtr()->poolType();
        if (type >= 1 && type <= 3)
            driver->interfacePtr()->pool();
    }
}

QObject* IMA_DeviceManager::wrapperOf(IMA_ObjectInterface* object) const
{
    return object ? m_objects.value(object, nullptr) : nullptr;
}

void IMA_DeviceManager::relay(Relay kind, IMA_ObjectInterface* from, const QString& message, const QString& detail)
{
    QObject* wrapper = wrapperOf(from);
    // Reports from objects not in the map are dropped, which includes a device already detached.
    if (!wrapper)
        return;
    // The three wrapper classes each declare their own message signals, hence a generic lambda.
    // The wrapper's listeners are told first, then the manager's, with the wrapper as the source.
    auto emitOn = [&](auto* w) {
        switch (kind) {
        case Relay::Error: emit w->errorMessage(message, detail); break;
        case Relay::Warning: emit w->warningMessage(message, detail); break;
        case Relay::Debug: emit w->debugMessage(message, detail); break;
        }
    };
    if (auto* driver = qobject_cast<IMA_DeviceDriver*>(wrapper))
        emitOn(driver);
    else if (auto* device = qobject_cast<IMA_Device*>(wrapper))
        emitOn(device);
    else if (auto* session = qobject_cast<IMA_Session*>(wrapper))
        emitOn(session);
    switch (kind) {
    case Relay::Error: emit errorMessage(wrapper, message, detail); break;
    case Relay::Warning: emit warningMessage(wrapper, message, detail); break;
    case Relay::Debug: emit debugMessage(wrapper, message, detail); break;
    }
}

void IMA_DeviceManager::reportError(IMA_ObjectInterface* from, const QString& message, const QString& detail)
{
    relay(Relay::Error, from, message, detail);
}

void IMA_DeviceManager::reportWarning(IMA_ObjectInterface* from, const QString& message, const QString& detail)
{
    relay(Relay::Warning, from, message, detail);
}

void IMA_DeviceManager::reportDebugMessage(IMA_ObjectInterface* from, const QString& message, const QString& detail)
{
    relay(Relay::Debug, from, message, detail);
}

void IMA_DeviceManager::removeFromMap(IMA_ObjectInterface* object)
{
    m_objects.remove(object);
}

void IMA_DeviceManager::removeFromMap(QObject* wrapper)
{
    // Searched by value because a wrapper emitting destroyed has lost its own class part and can
    // no longer be asked for its plug-in object. Each wrapper is stored under one key, so the
    // first hit ends the search.
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it.value() == wrapper) {
            m_objects.erase(it);
            return;
        }
    }
}

void IMA_DeviceManager::RemoveQueuedCaptureEvent()
{
    m_socket->RemoveQueuedCaptureEvent();
}

void IMA_DeviceManager::sessionCreated(IMA_Session* session)
{
    m_objects.insert(session->interfacePtr(), session);
    connect(session, &QObject::destroyed, this, &IMA_DeviceManager::sessionDestroyed);
}

void IMA_DeviceManager::sessionDestroyed(QObject* session)
{
    removeFromMap(session);
    for (auto it = m_closingDevices.begin(); it != m_closingDevices.end();) {
        IMA_Device* device = *it;
        // A withdrawn device with two sessions stays after the first closes (count 1) and goes
        // after the second (count 0). The deletion is deferred because the session is still being
        // destroyed and is still a child of that device.
        if (device->sessionCount() == 0) {
            it = m_closingDevices.erase(it);
            device->deleteLater();
        } else {
            ++it;
        }
    }
}

void IMA_DeviceManager::driverDeleted(QObject* driver)
{
    {
        QMutexLocker lock(&m_driverLock);
        // Being destroyed: compared as a QObject only.
        m_drivers.removeIf([driver](IMA_DeviceDriver* d) { return static_cast<QObject*>(d) == driver; });
    }
    removeFromMap(driver);
}

void IMA_DeviceManager::deviceDeleted(QObject* device)
{
    // A device wrapper deleted with its driver, or once closed: forget it.
    auto same = [device](IMA_Device* d) { return static_cast<QObject*>(d) == device; };
    m_devices.removeIf(same);
    m_closingDevices.removeIf(same);
    removeFromMap(device);
}

void IMA_DeviceManager::attachDevice(IMA_DeviceDriver* driver, IMA_DeviceInterface* device)
{
    // The same address may come back, announced again or reused for a new device, and must then no
    // longer count as withdrawn.
    m_withdrawnDevices.remove(device);
    auto* wrapper = new IMA_Device(driver, device, driver);
    m_devices.append(wrapper);
    m_objects.insert(device, wrapper);
    // Connected, listed and mapped before the announcement, so a listener can look the device up
    // or open a session at once and that session is registered too.
    connect(wrapper, &IMA_Device::sessionOpened, this, &IMA_DeviceManager::sessionCreated);
    connect(wrapper, &QObject::destroyed, this, &IMA_DeviceManager::deviceDeleted);
    emit deviceAdded(wrapper->deviceID());
    emit deviceAdded(wrapper);
}

void IMA_DeviceManager::detachDevice(IMA_Device* device)
{
    // Listeners hear of the loss while the device is still valid and listed, and may close their
    // sessions in response. The session count is therefore read only afterwards.
    emit device->disconnected();
    emit deviceDisconnected(device->deviceID());
    emit deviceDisconnected(device);
    removeFromMap(device->interfacePtr());
    m_withdrawnDevices.insert(device->interfacePtr());
    m_devices.removeAll(device);
    // With sessions open, sessionDestroyed deletes the wrapper after the last one closes.
    // Otherwise it goes now, together with the plug-in device, so the caller must not use the
    // pointer afterwards.
    if (device->sessionCount() > 0)
        m_closingDevices.append(device);
    else
        delete device;
}
