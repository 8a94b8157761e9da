#pragma once
// The live-video driver: lists the capture devices (IMAQT_DeviceList), keeps
// the devices it announced until the program destroys them, and follows
// video nodes appearing and disappearing (IMAQT_DeviceWatch).
//
// The device list and its lock live in a registry shared with the devices:
// a device the program destroys late (after the driver) still takes itself
// out safely. Enumerations run on the program's thread (start, pool) and on
// the watch's thread; the registry's lock keeps them one at a time, and is
// recursive because announcing on the program's thread may destroy a device
// at once.

#include "acquisition/IMA_Interfaces.h"

#include "IMAQT_DeviceList.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IMAQT_Device;
class IMAQT_DeviceWatch;

struct IMAQT_DeviceRegistry {
    std::recursive_mutex lock;
    std::vector<IMAQT_Device*> devices;

    // The first device with that id, or null (caller holds the lock).
    IMAQT_Device* find(const std::string& uniqueID) const;
    // Erases the first entry for the device.
    void erase(IMAQT_Device* device);
};

class IMAQT_DeviceDriver : public IMA_DeviceDriverInterface {
public:
    IMAQT_DeviceDriver();
    // Stops the watch, then lets go of the list without destroying devices.
    ~IMAQT_DeviceDriver() override;

    bool queryPropertyList(IMA_Parameters* out) const override;
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override;
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override;
    void init(IMA_DeviceSocket* socket) override;
    void start() override;
    void pool() override;
    int loopType() const override { return 1; }
    int threadType() const override { return 1; }
    int poolType() const override { return 0; }
    IMA_DeviceInterface* findDevice(char const* deviceID) const override;

    // The device with that id among those announced and not yet destroyed.
    IMAQT_Device* deviceForCaptureDevice(const std::string& uniqueID) const;
    // Number of devices announced and not yet destroyed.
    std::size_t deviceCount() const;

    // Where the device-list file and the video nodes are looked for: empty
    // (the default) reads the environment variable at every enumeration and
    // watches /dev. Set before start.
    void setDeviceListFile(const std::string& path) { m_listFile = path; }
    void setWatchedFolder(const std::string& folder) { m_watchedFolder = folder; }
    // Leaves the video4linux2 nodes out of the enumeration (tests on machines
    // with cameras).
    void setListVideoNodes(bool on) { m_listVideoNodes = on; }
    bool isWatching() const;

private:
    void deviceAdded(const IMAQT_Source& source, std::vector<IMAQT_Device*>& unseen);
    void deviceDisconnected(IMAQT_Device*) {}

    IMA_DeviceSocket* m_socket = nullptr;
    std::shared_ptr<IMAQT_DeviceRegistry> m_registry;
    std::unique_ptr<IMAQT_DeviceWatch> m_observer;
    std::string m_listFile;
    std::string m_watchedFolder = "/dev";
    bool m_listVideoNodes = true;
};
