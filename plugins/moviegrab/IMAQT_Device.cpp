/*
 * Answers the program's questions about one video source and opens sessions on it. The source
 * description is stored at construction and only read afterwards, by the property queries and by
 * openSession. The registry is shared with the driver, and the destructor uses it to remove the
 * device from the list.
 */
#include "IMAQT_Device.h"

#include "IMAQT_Av.h"
#include "IMAQT_DeviceDriver.h"
#include "IMAQT_Input.h"
#include "IMAQT_Session.h"

IMAQT_Device::IMAQT_Device(std::shared_ptr<IMAQT_DeviceRegistry> registry, IMA_DeviceSocket* socket,
                           IMAQT_Source source)
    : m_registry(std::move(registry)), m_socket(socket), m_source(std::move(source))
{
}

IMAQT_Device::~IMAQT_Device()
{
    if (m_registry)
        m_registry->erase(this);
}

bool IMAQT_Device::queryPropertyList(IMA_Parameters* out) const
{
    if (!out)
        return false;
    // The names gather as a list under one key, the same shape in which queryProperties reads its
    // request by index.
    for (const char* name : {IMA_KEY_DEVICE_ID, IMA_KEY_DEVICE_NAME, IMA_KEY_DEVICE_TYPE, IMA_KEY_DEVICE_NATIVE_NAME,
                             IMA_KEY_PROTOCOL_ID, IMA_KEY_PROTOCOL_NAME})
        out->setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
    return true;
}

bool IMAQT_Device::queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const
{
    // A missing argument counts as nothing asked and still succeeds, whereas queryPropertyList
    // returns false without an output.
    if (!in || !out)
        return true;
    const unsigned count = in->getVectorSize(IMA_KEY_PROPERTIES);
    for (unsigned i = 0; i < count; ++i) {
        const char* asked = in->getString(IMA_KEY_PROPERTIES, i);
        if (!asked)
            continue;
        // As a std::string, the == tests below compare text and not pointers. A name that matches
        // none of them is skipped without making the query fail.
        const std::string name = asked;
        if (name == IMA_KEY_DEVICE_ID) {
            out->setString(IMA_KEY_DEVICE_ID, m_source.id.c_str(), 0);
        } else if (name == IMA_KEY_DEVICE_NAME) {
            out->setString(IMA_KEY_DEVICE_NAME, m_source.name.c_str(), 0);
        } else if (name == IMA_KEY_DEVICE_TYPE) {
            out->setString(IMA_KEY_DEVICE_TYPE, IMA_DEVICE_TYPE_MOTION_CAMERA, 0);
        } else if (name == IMA_KEY_PROTOCOL_ID) {
            out->setString(IMA_KEY_PROTOCOL_ID, m_source.protocolID(), 0);
        } else if (name == IMA_KEY_PROTOCOL_NAME) {
            // libavdevice's own name of the input ("Video4Linux2 device grab").
            IMAQT_RegisterDevices();
            const AVInputFormat* format = av_find_input_format(m_source.formatName());
            out->setString(IMA_KEY_PROTOCOL_NAME,
                           format && format->long_name ? format->long_name : m_source.protocolID(), 0);
        }
        // "deviceNativeName" is listed but has no answer.
    }
    return true;
}

void IMAQT_Device::changeProperties(IMA_Parameters const*, IMA_Parameters*) {}

IMA_SessionInterface* IMAQT_Device::openSession(IMA_Parameters const*, IMA_Parameters* out)
{
    std::string error;
    std::unique_ptr<IMAQT_Input> input = IMAQT_Input::open(m_source, &error);
    if (!input) {
        if (out && !error.empty())
            out->setString(IMA_KEY_ERROR_INFO, error.c_str(), 0);
        return nullptr;
    }
    // The input is opened before the session is made, so a session starts with an open input,
    // whose ownership moves into it.
    return new IMAQT_Session(m_socket, m_source, std::move(input));
}
