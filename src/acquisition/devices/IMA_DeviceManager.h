#pragma once
// The capture plug-ins as the program sees them: the manager finds and loads
// the driver libraries, keeps the drivers and the devices they announce, maps
// every plug-in object (driver, device, session) to the toolkit object that
// wraps it, and relays the plug-ins' messages. Everything here runs on the GUI
// thread; plug-in threads reach it only through the socket's posted events.
//
// Where plug-ins come from: "libmoviegrab.so" then "libstillgrab.so", each by
// absolute path, first from the "Frameworks" folder beside the program's
// folder, then from the program's folder itself. Nothing is loaded by bare
// name (the loader's search path) or from the current folder, and nothing at
// all when "Frameworks" is missing.
//
// Lifetime: the program owns every driver the entry point returns, every device
// from its announcement on and every session it opens; sessions go before
// their device, devices before their driver. A device the plug-in withdraws
// while sessions are open waits on the closing list until its last session is
// destroyed, and is then deleted.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <vector>

class QTimer;
class IMA_Device;
class IMA_DeviceDriver;
class IMA_DeviceDriverInterface;
class IMA_DeviceInterface;
class IMA_DeviceManagerSocket;
class IMA_ObjectInterface;
class IMA_Session;

class IMA_DeviceManager : public QObject {
    Q_OBJECT
public:
    // The two driver libraries, in loading order.
    static constexpr const char* kMovieLibrary = "libmoviegrab.so";
    static constexpr const char* kStillLibrary = "libstillgrab.so";
    static constexpr int kPollPeriodMs = 4096;

    // initialised true: the manager never loads plug-ins by itself (drivers
    // come through addDriver). Otherwise it loads them at the first event-loop
    // turn, or earlier when devices() is asked.
    explicit IMA_DeviceManager(bool initialised = false, QObject* parent = nullptr);
    ~IMA_DeviceManager() override;

    // The process-wide manager, made on first use as a child of the application.
    static IMA_DeviceManager* instance();

    // Loads one plug-in library (an absolute path) and adds its driver.
    bool addDriver(const QString& path);
    // Hands the socket to the driver, wraps it and starts it; the manager owns
    // the driver from this call on, also when it fails.
    bool addDriver(IMA_DeviceDriverInterface* driver);
    bool addDriver(IMA_DeviceDriver* driver);

    // The connected devices, in announcement order (loads the plug-ins first
    // when that has not happened yet).
    void devices(std::vector<IMA_Device*>& result);

    void reportError(IMA_ObjectInterface* from, const QString& message, const QString& detail);
    void reportWarning(IMA_ObjectInterface* from, const QString& message, const QString& detail);
    void reportDebugMessage(IMA_ObjectInterface* from, const QString& message, const QString& detail);

    void removeFromMap(IMA_ObjectInterface* object);
    void removeFromMap(QObject* wrapper);
    // The wrapper of a plug-in object, or null.
    QObject* wrapperOf(IMA_ObjectInterface* object) const;

    // Drops the preview frames still waiting for the GUI thread (captures stay).
    void RemoveQueuedCaptureEvent();

    IMA_DeviceManagerSocket* socket() const { return m_socket; }
    QList<IMA_DeviceDriver*> drivers() const;
    QList<IMA_Device*> closingDevices() const { return m_closingDevices; }
    bool isInitialised() const { return m_initialised; }
    bool isPolling() const { return m_pollTimer != nullptr; }

    // The folder taken as the program's own when loading plug-ins; empty (the
    // default) is the running program's folder. Must be absolute.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    // On: the plug-ins load when the devices are first asked for, not on the
    // event loop's next turn (a scanner driver's discovery takes seconds).
    void setLoadOnDemand(bool on) { m_loadOnDemand = on; }

public slots:
    IMA_Device* deviceForID(const QString& id);
    void startPooling();
    void stopPooling();

signals:
    void deviceAdded(QString id);
    void deviceAdded(IMA_Device* device);
    void deviceDisconnected(QString id);
    void deviceDisconnected(IMA_Device* device);
    void errorMessage(QObject* from, QString message, QString detail);
    void warningMessage(QObject* from, QString message, QString detail);
    void debugMessage(QObject* from, QString message, QString detail);

protected slots:
    virtual void init();
    void sessionCreated(IMA_Session* session);
    void sessionDestroyed(QObject* session);

private slots:
    void driverDeleted(QObject* driver);
    void deviceDeleted(QObject* device);
    void poolTimer();

private:
    friend class IMA_DeviceManagerSocket;
    enum class Relay { Error, Warning, Debug };
    void relay(Relay kind, IMA_ObjectInterface* from, const QString& message, const QString& detail);
    // The socket's side of an announcement and a withdrawal (GUI thread).
    void attachDevice(IMA_DeviceDriver* driver, IMA_DeviceInterface* device);
    void detachDevice(IMA_Device* device);
    bool loadFrom(const QString& libraryFolder, const QString& programFolder, const char* name);
    // A plug-in device already withdrawn (deleted, or waiting on the closing list).
    bool wasWithdrawn(IMA_DeviceInterface* device) const { return m_withdrawnDevices.contains(device); }

    bool m_initialised = false;
    bool m_loadOnDemand = false;
    QMutex m_driverLock;
    QList<IMA_Device*> m_devices;
    QList<IMA_Device*> m_closingDevices;
    QList<IMA_DeviceDriver*> m_drivers;
    QHash<IMA_ObjectInterface*, QObject*> m_objects;
    // Withdrawn plug-in devices, so a repeated withdrawal never deletes one twice;
    // an address announced again is taken off.
    QSet<IMA_DeviceInterface*> m_withdrawnDevices;
    IMA_DeviceManagerSocket* m_socket = nullptr;
    QTimer* m_pollTimer = nullptr;
    int m_pollCount = 0;
    QString m_programFolder;
};
