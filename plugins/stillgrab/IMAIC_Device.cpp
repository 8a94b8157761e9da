/*
 * Presents one scanner to the host: it answers property queries from the entry SANE listed and
 * opens the scanner for a session. The device registers itself in the mapper while it lives, which
 * lets the driver notice that the host has destroyed it. The session pointer is borrowed: it is
 * set by openSession, blocks a second opening, and is cleared by sessionClosed.
 */
#include "IMAIC_Device.h"

#include "IMAIC_Mapper.h"
#include "IMAIC_Session.h"

#include <string>

IMAIC_Device::IMAIC_Device(IMA_DeviceSocket* socket, const IMAIC_Sane::DeviceEntry& dictionary)
    : m_socket(socket), m_object(dictionary.name), m_dictionary(dictionary)
{
    IMAIC_Mapper::pointerToId(this);
}

IMAIC_Device::~IMAIC_Device()
{
    // Removal comes first: it waits for mapper work already running and keeps later reports from
    // reaching a device that is being destroyed.
    IMAIC_Mapper::removePointer(this);
    if (m_session)
        m_session->deviceGone();
}

bool IMAIC_Device::queryPropertyList(IMA_Parameters* out) const
{
    if (!out)
        return false;
    for (const char* name : {IMA_KEY_DEVICE_ID, IMA_KEY_DEVICE_NAME, IMA_KEY_DEVICE_TYPE, IMA_KEY_DEVICE_NATIVE_NAME,
                             IMA_KEY_PROTOCOL_ID, IMA_KEY_PROTOCOL_NAME})
        out->setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
    return true;
}

bool IMAIC_Device::queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const
{
    if (!in || !out)
        return false;
    const unsigned int count = in->getVectorSize(IMA_KEY_PROPERTIES);
    for (unsigned int i = 0; i < count; ++i) {
        const char* asked = in->getString(IMA_KEY_PROPERTIES, i);
        if (!asked)
            continue;
        const std::string name = asked;
        if (name == IMA_KEY_DEVICE_ID) {
            out->setString(IMA_KEY_DEVICE_ID, m_object.c_str(), 0);
        } else if (name == IMA_KEY_DEVICE_NAME) {
            // Vendor and model are joined by a space when both are present; with both empty SANE's
            // device name stands in.
            std::string text = m_dictionary.vendor;
            if (!text.empty() && !m_dictionary.model.empty())
                text += ' ';
            text += m_dictionary.model;
            if (text.empty())
                text = m_object;
            out->setString(IMA_KEY_DEVICE_NAME, text.c_str(), 0);
        } else if (name == IMA_KEY_DEVICE_TYPE) {
            out->setString(IMA_KEY_DEVICE_TYPE, IMA_DEVICE_TYPE_SCANNER, 0);
        } else if (name == IMA_KEY_PROTOCOL_ID) {
            out->setString(IMA_KEY_PROTOCOL_ID, "SANE", 0);
        } else if (name == IMA_KEY_PROTOCOL_NAME) {
            out->setString(IMA_KEY_PROTOCOL_NAME, "SANE", 0);
        }
        // "deviceNativeName" is listed but has no answer.
    }
    return true;
}

void IMAIC_Device::changeProperties(IMA_Parameters const*, IMA_Parameters*) {}

IMA_SessionInterface* IMAIC_Device::openSession(IMA_Parameters const*, IMA_Parameters*)
{
    if (m_session)
        return nullptr;
    SANE_Handle scanner = nullptr;
    if (sane_open(m_object.c_str(), &scanner) != SANE_STATUS_GOOD || !scanner)
        return nullptr;
    // The handle passes to the session; the device keeps no copy.
    m_session = new IMAIC_Session(m_socket, this, m_dictionary, scanner);
    return m_session;
}

void IMAIC_Device::sessionClosed(IMAIC_Session* session)
{
    // A late call from an earlier session must not clear the pointer to the current one.
    if (m_session == session)
        m_session = nullptr;
}
