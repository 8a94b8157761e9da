#pragma once
// The program's wrapper of one plug-in device (a child of its driver's
// wrapper). Id, name and type are read once, when the device is announced;
// the other descriptive properties are asked each time. It owns the plug-in
// device object and deletes it after its open sessions.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class IMA_DeviceDriver;
class IMA_DeviceInterface;
class IMA_Parameters;
class IMA_Session;

class IMA_Device : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString deviceID READ deviceID)
    Q_PROPERTY(DeviceType deviceType READ deviceType)
    Q_PROPERTY(QString deviceName READ deviceName)
    Q_PROPERTY(QString deviceNativeName READ deviceNativeName)
    Q_PROPERTY(QString protocolID READ protocolID)
    Q_PROPERTY(QString protocolName READ protocolName)
    Q_PROPERTY(int sessionCount READ sessionCount)
public:
    enum DeviceType { Unknown = 0, Scanner = 1, MotionCamera = 2, PhotoCamera = 3 };
    Q_ENUM(DeviceType)

    IMA_Device(IMA_DeviceDriver* driver, IMA_DeviceInterface* device, QObject* parent);
    ~IMA_Device() override;

    // "scanner", "motionCamera", "photoCamera"; anything else is Unknown.
    static DeviceType typeFromText(const QString& text);

    QString deviceID() const { return m_id; }
    QString deviceName() const { return m_name; }
    DeviceType deviceType() const { return m_type; }
    QString deviceNativeName() const;
    QString protocolID() const;
    QString protocolName() const;
    int sessionCount() const { return int(m_sessions.size()); }
    IMA_DeviceInterface* interfacePtr() const { return m_device; }

public slots:
    QVariant deviceProperty(const QString& name) const;
    // Devices have no settable property: does nothing.
    void setDeviceProperty(const QString& name, const QVariant& value);
    QStringList devicePropertyList() const;
    // A new session (a child of this device), or null when the plug-in gives none.
    IMA_Session* openSession(const IMA_Parameters* in = nullptr, IMA_Parameters* out = nullptr);
    IMA_DeviceDriver* driver() const { return m_driver; }

signals:
    void disconnected();
    void sessionOpened(IMA_Session* session);
    // The pointer identifies the session only: it is being destroyed.
    void sessionClosed(IMA_Session* session);
    void errorMessage(QString message, QString detail);
    void warningMessage(QString message, QString detail);
    void debugMessage(QString message, QString detail);

protected slots:
    void sessionDestroyed(QObject* session);

private:
    IMA_DeviceDriver* m_driver;
    IMA_DeviceInterface* m_device;
    QString m_id;
    QString m_name;
    DeviceType m_type = Unknown;
    QList<IMA_Session*> m_sessions;
};
