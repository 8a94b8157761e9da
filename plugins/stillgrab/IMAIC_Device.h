#pragma once
// One scanner as SANE names it. Its id is SANE's device name, its name the
// vendor and model SANE gives; it opens at most one scanning session at a
// time (a second openSession while one is open gives null).

#include "acquisition/IMA_Interfaces.h"

#include "IMAIC_Sane.h"

#include <optional>
#include <string>

class IMAIC_Session;

class IMAIC_Device : public IMA_DeviceInterface {
public:
    IMAIC_Device(IMA_DeviceSocket* socket, const IMAIC_Sane::DeviceEntry& dictionary);
    // Does not close a session; an open session is told that its device is
    // gone, so it never calls back into a destroyed device.
    ~IMAIC_Device() override;

    // "deviceID", "deviceName", "deviceType", "deviceNativeName",
    // "protocolID", "protocolName" (the native name is listed, never answered).
    bool queryPropertyList(IMA_Parameters* out) const override;
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override;
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override;
    // Opens the scanner with SANE; null when a session is open or SANE refuses.
    IMA_SessionInterface* openSession(IMA_Parameters const* in, IMA_Parameters* out) override;

    void sessionClosed(IMAIC_Session* session);
    IMAIC_Session* currentSession() const { return m_session; }
    const std::string& deviceObject() const { return m_object; }

private:
    IMA_DeviceSocket* m_socket;
    std::string m_object; // SANE's device name
    IMAIC_Sane::DeviceEntry m_dictionary;
    IMAIC_Session* m_session = nullptr;
};
