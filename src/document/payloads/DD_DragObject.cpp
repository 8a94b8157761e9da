#include "document/payloads/DD_DragObject.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObjectDescriptor.h"

#include <new>
#include <utility>

DD_NativeDragObject::~DD_NativeDragObject() = default;

DD_DragObject::DD_DragObject() = default;

DD_DragObject::DD_DragObject(CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor,
                             DD_DragBmpList* bitmaps, int dataVersion)
    : m_dataVersion(dataVersion), m_descriptor(descriptor), m_bitmaps(bitmaps), m_data(data)
{
}

DD_DragObject::DD_DragObject(DD_NativeDragObject* native, DD_DragObjectDescriptor* descriptor,
                             DD_DragBmpList* bitmaps)
    : m_descriptor(descriptor), m_bitmaps(bitmaps), m_native(native)
{
}

DD_DragObject::DD_DragObject(DD_DragObject&& other) noexcept
    : m_dataVersion(other.m_dataVersion),
      m_descriptor(std::exchange(other.m_descriptor, nullptr)),
      m_bitmaps(std::exchange(other.m_bitmaps, nullptr)),
      m_data(std::exchange(other.m_data, nullptr)),
      m_native(std::exchange(other.m_native, nullptr))
{
}

DD_DragObject& DD_DragObject::operator=(DD_DragObject&& other) noexcept
{
    if (this != &other) {
        destroy();
        m_dataVersion = other.m_dataVersion;
        m_descriptor = std::exchange(other.m_descriptor, nullptr);
        m_bitmaps = std::exchange(other.m_bitmaps, nullptr);
        m_data = std::exchange(other.m_data, nullptr);
        m_native = std::exchange(other.m_native, nullptr);
    }
    return *this;
}

DD_DragObject::~DD_DragObject() { destroy(); }

void DD_DragObject::destroy() noexcept
{
    delete std::exchange(m_data, nullptr);
    delete std::exchange(m_descriptor, nullptr);
    delete std::exchange(m_native, nullptr);
    delete std::exchange(m_bitmaps, nullptr);
}

CPersistentObjBase* DD_DragObject::GetDragDataObject() const
{
    if (!m_data && m_native)
        m_data = m_native->ConvertNativeData();
    return m_data;
}

CPersistentObjBase* DD_DragObject::TryGetDragDataObject(UT_String* error) const noexcept
{
    try {
        return GetDragDataObject();
    } catch (const DB_Exception& e) {
        if (error)
            *error = e.GetMessage();
    } catch (const std::bad_alloc&) {
        if (error)
            *error = UT_String("Not enough memory to read the payload");
    }
    return nullptr;
}

CPersistentObjBase* DD_DragObject::ReleaseDragDataObject()
{
    GetDragDataObject();
    return std::exchange(m_data, nullptr);
}

DD_DragObjectDescriptor* DD_DragObject::ReleaseDragObjectDescriptor() { return std::exchange(m_descriptor, nullptr); }

DD_DragBmpList* DD_DragObject::ReleaseDragBmpList() { return std::exchange(m_bitmaps, nullptr); }

CPersistentObjBase* DD_LoadPayloadObject(const unsigned char* bytes, unsigned long length, int version,
                                         UT_String* error)
{
    try {
        DB_MemFile file;
        if (bytes && length > 0)
            file.Write(bytes, length);
        CPersistentStore store(&file, true);
        store.SetFileVersion(version);
        return store.LoadDynamic();
    } catch (const DB_Exception& e) {
        if (error)
            *error = e.GetMessage();
    } catch (const std::bad_alloc&) {
        if (error)
            *error = UT_String("Not enough memory to read the payload");
    }
    return nullptr;
}

// ---- DD_DragMessage ----

DD_DragMessage::DD_DragMessage() = default;

DD_DragMessage::~DD_DragMessage() = default;
