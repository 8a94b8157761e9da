/*
 * Keeps the list of live-video devices in step with what the system and the list file offer. An
 * enumeration copies the known devices, strikes out those found again, creates and announces new
 * ones, and reports the remainder as disconnected. start() runs the first enumeration and then
 * sets up a watch whose callback runs more. The registry's lock covers each enumeration, including
 * the calls to the socket.
 */
#include "IMAQT_DeviceDriver.h"

#include "IMAQT_Device.h"
#include "IMAQT_DeviceWatch.h"

#include <algorithm>

IMAQT_Device* IMAQT_DeviceRegistry::find(const std::string& uniqueID) const
{
    for (IMAQT_Device* device : devices)
        if (device->uniqueID() == uniqueID)
            return device;
    return nullptr;
}

void IMAQT_DeviceRegistry::erase(IMAQT_Device* device)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto it = std::find(devices.begin(), devices.end(), device);
    if (it != devices.end())
        devices.erase(it);
}

IMAQT_DeviceDriver::IMAQT_DeviceDriver() : m_registry(std::make_shared<IMAQT_DeviceRegistry>()) {}

IMAQT_DeviceDriver::~IMAQT_DeviceDriver()
{
    // The watch's callback runs pool(), which reads m_listFile. Members are destroyed in reverse
    // order of declaration, so without this reset that string would be gone before the watch
    // stopped.
    m_observer.reset();
}

bool IMAQT_DeviceDriver::queryPropertyList(IMA_Parameters*) const { return false; }

bool IMAQT_DeviceDriver::queryProperties(IMA_Parameters const*, IMA_Parameters*) const { return false; }

void IMAQT_DeviceDriver::changeProperties(IMA_Parameters const*, IMA_Parameters*) {}

void IMAQT_DeviceDriver::init(IMA_DeviceSocket* socket) { m_socket = socket; }

void IMAQT_DeviceDriver::start()
{
    // Devices already present are announced before the watch exists. A second start() enumerates
    // again but keeps the first watch.
    pool();
    if (!m_observer)
        m_observer = std::make_unique<IMAQT_DeviceWatch>(m_watchedFolder, [this] { pool(); });
}

bool IMAQT_DeviceDriver::isWatching() const { return m_observer && m_observer->isWatching(); }

void IMAQT_DeviceDriver::deviceAdded(const IMAQT_Source& source, std::vector<IMAQT_Device*>& unseen)
{
    // With a and b known, finding a leaves only b in unseen. If the same id turns up twice in one
    // enumeration, the second is no longer in unseen but is found in the registry, so no second
    // device is made.
    auto seen = std::find_if(unseen.begin(), unseen.end(),
                             [&](IMAQT_Device* d) { return d->uniqueID() == source.id; });
    if (seen != unseen.end()) {
        unseen.erase(seen);
        return;
    }
    // Still held by the program after a disconnection: announced nothing.
    if (m_registry->find(source.id))
        return;
    auto* device = new IMAQT_Device(m_registry, m_socket, source);
    // Listed before it is announced: the program may destroy the device during the call, and its
    // destructor must find the entry to erase.
    m_registry->devices.push_back(device);
    if (m_socket)
        m_socket->deviceAdded(this, device);
}

void IMAQT_DeviceDriver::pool()
{
    std::lock_guard<std::recursive_mutex> guard(m_registry->lock);
    // A copy, because the registry's own vector grows and shrinks while the announcements run.
    std::vector<IMAQT_Device*> unseen = m_registry->devices;
    if (m_listVideoNodes)
        for (const IMAQT_Source& source : IMAQT_DeviceList::listV4L2())
            deviceAdded(source, unseen);
    const std::string file = m_listFile.empty() ? IMAQT_DeviceList::listFileFromEnvironment() : m_listFile;
    for (const IMAQT_Source& source : IMAQT_DeviceList::readFile(file))
        deviceAdded(source, unseen);
    // Gone from both lists: announced again at every enumeration until the
    // program destroys it. Announcing on the program's thread may destroy
    // it at once, so the copy is not touched after.
    for (IMAQT_Device* device : unseen) {
        deviceDisconnected(device);
        if (m_socket)
            m_socket->deviceDisconnected(this, device);
    }
}

IMA_DeviceInterface* IMAQT_DeviceDriver::findDevice(char const*) const { return nullptr; }

IMAQT_Device* IMAQT_DeviceDriver::deviceForCaptureDevice(const std::string& uniqueID) const
{
    std::lock_guard<std::recursive_mutex> guard(m_registry->lock);
    return m_registry->find(uniqueID);
}

std::size_t IMAQT_DeviceDriver::deviceCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_registry->lock);
    return m_registry->devices.size();
}
