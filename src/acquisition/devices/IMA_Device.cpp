/*
 * Wraps a plug-in device as a QObject: one query fills the identity fields, and later property
 * reads go to the plug-in through IMA_Properties. openSession and sessionDestroyed keep m_sessions
 * in step with the live sessions, and the device manager relies on that count to decide when a
 * withdrawn device may be deleted. A null plug-in device is tolerated: the texts stay empty, the
 * type is Unknown and no session opens.
 */
#include "acquisition/devices/IMA_Device.h"

#include "acquisition/IMA_Interfaces.h"
#include "acquisition/IMA_ParametersImpl.h"
#include "acquisition/devices/IMA_DeviceDriver.h"
#include "acquisition/devices/IMA_Session.h"

IMA_Device::IMA_Device(IMA_DeviceDriver* driver, IMA_DeviceInterface* device, QObject* parent)
    : QObject(parent), m_driver(driver), m_device(device)
{
    // One question for the three values kept.
    IMA_ParametersImpl in;
    IMA_ParametersImpl out;
    // The question lists the wanted names at indexes 0 to 2 under one key, while each answer is
    // read under its own name at index 0.
    in.setString(IMA_KEY_PROPERTIES, IMA_KEY_DEVICE_ID, 0);
    in.setString(IMA_KEY_PROPERTIES, IMA_KEY_DEVICE_NAME, 1);
    in.setString(IMA_KEY_PROPERTIES, IMA_KEY_DEVICE_TYPE, 2);
    if (m_device)
        m_device->queryProperties(&in, &out);
    m_id = out.getValue(IMA_KEY_DEVICE_ID, 0).toString();
    m_name = out.getValue(IMA_KEY_DEVICE_NAME, 0).toString();
    m_type = typeFromText(out.getValue(IMA_KEY_DEVICE_TYPE, 0).toString());
}

IMA_Device::~IMA_Device()
{
    // Sessions before the device they were opened on.
    const QList<IMA_Session*> sessions = m_sessions;
    // Deleting a session runs sessionDestroyed, which removes it from m_sessions, so the loop
    // walks a copy.
    for (IMA_Session* session : sessions)
        delete session;
    delete m_device;
}

IMA_Device::DeviceType IMA_Device::typeFromText(const QString& text)
{
    if (text == QLatin1String(IMA_DEVICE_TYPE_MOTION_CAMERA))
        return MotionCamera;
    if (text == QLatin1String(IMA_DEVICE_TYPE_PHOTO_CAMERA))
        return PhotoCamera;
    if (text == QLatin1String(IMA_DEVICE_TYPE_SCANNER))
        return Scanner;
    return Unknown;
}

QString IMA_Device::deviceNativeName() const
{
    return deviceProperty(QString::fromLatin1(IMA_KEY_DEVICE_NATIVE_NAME)).toString();
}

QString IMA_Device::protocolID() const
{
    return deviceProperty(QString::fromLatin1(IMA_KEY_PROTOCOL_ID)).toString();
}

QString IMA_Device::protocolName() const
{
    return deviceProperty(QString::fromLatin1(IMA_KEY_PROTOCOL_NAME)).toString();
}

QVariant IMA_Device::deviceProperty(const QString& name) const
{
    return IMA_Properties::query(m_device, name);
}

void IMA_Device::setDeviceProperty(const QString&, const QVariant&) {}

QStringList IMA_Device::devicePropertyList() const
{
    return IMA_Properties::list(m_device);
}

IMA_Session* IMA_Device::openSession(const IMA_Parameters* in, IMA_Parameters* out)
{
    IMA_SessionInterface* plugin = m_device ? m_device->openSession(in, out) : nullptr;
    if (!plugin)
        return nullptr;
    auto* session = new IMA_Session(m_driver, this, plugin, this);
    // Listed before sessionOpened is emitted, so listeners see it counted. The destroyed
    // connection also comes first: the manager adds its own in answer to sessionOpened, and slots
    // run in connection order, so the count has already dropped when the manager checks it.
    m_sessions.append(session);
    connect(session, &QObject::destroyed, this, &IMA_Device::sessionDestroyed);
    emit sessionOpened(session);
    return session;
}

void IMA_Device::sessionDestroyed(QObject* session)
{
    // Being destroyed: found by its QObject address, never cast down.
    for (qsizetype i = 0; i < m_sessions.size(); ++i) {
        IMA_Session* s = m_sessions.at(i);
        if (static_cast<QObject*>(s) == session) {
            m_sessions.removeAt(i);
            emit sessionClosed(s);
            return;
        }
    }
}
