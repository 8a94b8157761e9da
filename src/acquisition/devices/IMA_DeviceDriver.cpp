/*
 * Owns a plug-in driver and supplies the property reading that driver and device wrappers share. A
 * question is packed into one parameter set, handed to the plug-in object, and the answer is read
 * from a second set.
 */
#include "acquisition/devices/IMA_DeviceDriver.h"

#include "acquisition/IMA_Interfaces.h"
#include "acquisition/IMA_ParametersImpl.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceManager.h"

QVariant IMA_Properties::query(const IMA_ObjectInterface* object, const QString& name)
{
    if (!object)
        return {};
    IMA_ParametersImpl in;
    IMA_ParametersImpl out;
    in.setValue(QString::fromLatin1(IMA_KEY_PROPERTIES), name, 0);
    object->queryProperties(&in, &out);
    // The answer is filed under the property's own name, not under the key that carried the
    // question.
    return out.getValue(name);
}

QStringList IMA_Properties::list(const IMA_ObjectInterface* object)
{
    QStringList names;
    if (!object)
        return names;
    IMA_ParametersImpl out;
    if (!object->queryPropertyList(&out))
        return names;
    const unsigned count = out.getVectorSize(IMA_KEY_PROPERTIES);
    for (unsigned i = 0; i < count; ++i)
        names.append(out.getValue(IMA_KEY_PROPERTIES, i).toString());
    return names;
}

IMA_DeviceDriver::IMA_DeviceDriver(IMA_DeviceManager* manager, IMA_DeviceDriverInterface* driver)
    : QObject(manager), m_manager(manager), m_driver(driver)
{
}

IMA_DeviceDriver::~IMA_DeviceDriver()
{
    // Devices (and their sessions) before the driver that made them.
    const QList<IMA_Device*> devices = findChildren<IMA_Device*>(Qt::FindDirectChildrenOnly);
    // QObject would delete these children too, but only after this destructor's body, when the
    // plug-in driver is already gone. Withdrawn devices that still have sessions are children as
    // well and go here.
    for (IMA_Device* device : devices)
        delete device;
    delete m_driver;
}

QString IMA_DeviceDriver::driverName() const
{
    return driverProperty(QString::fromLatin1(IMA_KEY_DRIVER_NAME)).toString();
}

QVariant IMA_DeviceDriver::driverProperty(const QString& name) const
{
    return IMA_Properties::query(m_driver, name);
}

void IMA_DeviceDriver::setDriverProperty(const QString&, const QVariant&) {}

QStringList IMA_DeviceDriver::driverPropertyList() const
{
    return IMA_Properties::list(m_driver);
}
