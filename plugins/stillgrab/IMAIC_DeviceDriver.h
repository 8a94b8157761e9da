#pragma once
// The driver of libstillgrab: every scanner SANE knows, announced to the host
// as a device. start() starts SANE (once per process) and announces the
// devices of its list in order; pool() reads the list again, announcing the
// new devices and withdrawing those gone (not while one of its devices has a
// session open: a scan may be running, and SANE's list is not to be read
// beside it; nor once a network scanner is listed, see pool()). The host owns every device from its
// announcement on; the driver keeps only their numbers and names.

#include "acquisition/IMA_Interfaces.h"

#include "IMAIC_Sane.h"

#include <cstdint>
#include <string>
#include <vector>

class IMAIC_Device;

class IMAIC_DeviceDriver : public IMA_DeviceDriverInterface {
public:
    IMAIC_DeviceDriver();
    // Forgets its devices without destroying them (the host owns them).
    ~IMAIC_DeviceDriver() override;

    bool queryPropertyList(IMA_Parameters* out) const override;
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override;
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override;
    void init(IMA_DeviceSocket* socket) override;
    void start() override;
    void pool() override;
    int loopType() const override { return 2; }
    int threadType() const override { return 1; }
    // Polled by the host while it watches for devices: SANE tells of no
    // arrival or removal, its list has to be read again.
    int poolType() const override { return 1; }
    IMA_DeviceInterface* findDevice(char const* deviceID) const override;

    // The announced devices still in the list, in order of announcement.
    std::vector<IMAIC_Device*> devices() const;

    // A list as SANE gave it (start and pool come here): devices no longer
    // in it are withdrawn, then new ones announced, each in list order.
    void receivedDeviceList(const std::vector<IMAIC_Sane::DeviceEntry>& list);

private:
    struct Entry {
        std::string name;
        uint32_t id;           // the device's number in the mapper
        IMAIC_Device* device;  // valid only while the mapper still has id
    };
    void addDevice(const IMAIC_Sane::DeviceEntry& entry);
    void removeDevice(const std::string& name);

    IMA_DeviceSocket* m_socket = nullptr;
    bool m_listRead = false;
    std::vector<Entry> m_devices;
};
