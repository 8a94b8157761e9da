#pragma once
// One live-video device: a video4linux2 node or a lavfi source, named by its
// id. Sessions opened on it are independent; the device does not limit them.

#include "acquisition/IMA_Interfaces.h"

#include "IMAQT_DeviceList.h"

#include <memory>
#include <string>

struct IMAQT_DeviceRegistry;

class IMAQT_Device : public IMA_DeviceInterface {
public:
    IMAQT_Device(std::shared_ptr<IMAQT_DeviceRegistry> registry, IMA_DeviceSocket* socket, IMAQT_Source source);
    // Takes the device out of its driver's list.
    ~IMAQT_Device() override;

    bool queryPropertyList(IMA_Parameters* out) const override;
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override;
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override;
    // Opens the input; null with "errorInfo" (when out is given) on failure.
    IMA_SessionInterface* openSession(IMA_Parameters const* in, IMA_Parameters* out) override;

    const std::string& uniqueID() const { return m_source.id; }
    const IMAQT_Source& source() const { return m_source; }

private:
    std::shared_ptr<IMAQT_DeviceRegistry> m_registry;
    IMA_DeviceSocket* m_socket;
    IMAQT_Source m_source;
};
