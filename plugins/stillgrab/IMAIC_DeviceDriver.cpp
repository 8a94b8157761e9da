#include "IMAIC_DeviceDriver.h"

#include "IMAIC_Device.h"
#include "IMAIC_Mapper.h"

#include <algorithm>

IMAIC_DeviceDriver::IMAIC_DeviceDriver()
{
    IMAIC_Mapper::pointerToId(this);
}

IMAIC_DeviceDriver::~IMAIC_DeviceDriver()
{
    IMAIC_Mapper::removePointer(this);
    m_devices.clear();
}

bool IMAIC_DeviceDriver::queryPropertyList(IMA_Parameters*) const
{
    return false;
}

bool IMAIC_DeviceDriver::queryProperties(IMA_Parameters const*, IMA_Parameters*) const
{
    return false;
}

void IMAIC_DeviceDriver::changeProperties(IMA_Parameters const*, IMA_Parameters*) {}

void IMAIC_DeviceDriver::init(IMA_DeviceSocket* socket)
{
    m_socket = socket;
}

void IMAIC_DeviceDriver::start()
{
    if (!IMAIC_Sane::Init())
        return;
    std::vector<IMAIC_Sane::DeviceEntry> list;
    if (!IMAIC_Sane::ListDevices(list))
        return;
    receivedDeviceList(list);
}

void IMAIC_DeviceDriver::pool()
{
    // Before start the list was never read: nothing to compare with.
    if (!m_listRead)
        return;
    for (IMAIC_Device* device : devices())
        if (device->currentSession())
            return;
    // SANE's network backend (1.2) frees memory it never had when a server
    // it was connected to has gone: once a network scanner is listed, the
    // list is not read again. Until then it only fails to connect, safely.
    for (const Entry& e : m_devices)
        if (e.name.rfind("net:", 0) == 0)
            return;
    std::vector<IMAIC_Sane::DeviceEntry> list;
    if (!IMAIC_Sane::ListDevices(list))
        return;
    receivedDeviceList(list);
}

void IMAIC_DeviceDriver::receivedDeviceList(const std::vector<IMAIC_Sane::DeviceEntry>& list)
{
    m_listRead = true;
    // Gone first, then new ones, each in list order.
    std::vector<std::string> gone;
    for (const Entry& e : m_devices)
        if (std::none_of(list.begin(), list.end(), [&](const IMAIC_Sane::DeviceEntry& d) { return d.name == e.name; }))
            gone.push_back(e.name);
    for (const std::string& name : gone)
        removeDevice(name);
    for (const IMAIC_Sane::DeviceEntry& d : list)
        if (std::none_of(m_devices.begin(), m_devices.end(), [&](const Entry& e) { return e.name == d.name; }))
            addDevice(d);
}

void IMAIC_DeviceDriver::addDevice(const IMAIC_Sane::DeviceEntry& entry)
{
    auto* device = new IMAIC_Device(m_socket, entry);
    m_devices.push_back({entry.name, IMAIC_Mapper::pointerToId(device), device});
    if (m_socket)
        m_socket->deviceAdded(this, device);
}

void IMAIC_DeviceDriver::removeDevice(const std::string& name)
{
    auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const Entry& e) { return e.name == name; });
    if (it == m_devices.end())
        return;
    const Entry entry = *it;
    m_devices.erase(it);
    // A device the host has already destroyed is only forgotten.
    if (m_socket && IMAIC_Mapper::idToPointer(entry.id) == entry.device)
        m_socket->deviceDisconnected(this, entry.device);
}

std::vector<IMAIC_Device*> IMAIC_DeviceDriver::devices() const
{
    std::vector<IMAIC_Device*> result;
    for (const Entry& e : m_devices)
        if (IMAIC_Mapper::idToPointer(e.id) == e.device)
            result.push_back(e.device);
    return result;
}

IMA_DeviceInterface* IMAIC_DeviceDriver::findDevice(char const*) const
{
    return nullptr;
}
