#pragma once
// The program's wrapper of one plug-in driver (a child of its manager). It owns
// the plug-in driver object and deletes it last, after its device wrappers.

#include <QObject>
#include <QStringList>
#include <QVariant>

class IMA_DeviceDriverInterface;
class IMA_DeviceManager;
class IMA_ObjectInterface;

namespace IMA_Properties {
// The value an object gives for one property (invalid when it does not answer).
QVariant query(const IMA_ObjectInterface* object, const QString& name);
// The names the object lists; empty when it keeps no list.
QStringList list(const IMA_ObjectInterface* object);
} // namespace IMA_Properties

class IMA_DeviceDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString driverName READ driverName)
public:
    IMA_DeviceDriver(IMA_DeviceManager* manager, IMA_DeviceDriverInterface* driver);
    ~IMA_DeviceDriver() override;

    QString driverName() const;
    IMA_DeviceManager* manager() const { return m_manager; }
    IMA_DeviceDriverInterface* interfacePtr() const { return m_driver; }

public slots:
    QVariant driverProperty(const QString& name) const;
    // Drivers have no settable property: does nothing.
    void setDriverProperty(const QString& name, const QVariant& value);
    QStringList driverPropertyList() const;

signals:
    void errorMessage(QString message, QString detail);
    void warningMessage(QString message, QString detail);
    void debugMessage(QString message, QString detail);

private:
    IMA_DeviceManager* m_manager;
    IMA_DeviceDriverInterface* m_driver;
};
