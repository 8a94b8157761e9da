#include "core/store/CPersistentStore.h"

#include "core/store/CPersistentType.h"
#include "core/strings/DB_MacRoman.h"

#include <bit>
#include <climits>
#include <cstring>
#include <typeinfo>

// ---- DB_RegisterObjList ----

DB_RegisterObjList::DB_RegisterObjList() { Clear(); }

unsigned int DB_RegisterObjList::RegisterStore(const void* object)
{
    auto [it, inserted] = m_storeIds.try_emplace(object, static_cast<unsigned int>(m_storeIds.size()));
    return it->second;
}

bool DB_RegisterObjList::IsRegistered(const void* object) const { return m_storeIds.count(object) != 0; }

bool DB_RegisterObjList::GetRegisteredIdStore(const void* object, unsigned int& index) const
{
    auto it = m_storeIds.find(object);
    if (it == m_storeIds.end())
        return false;
    index = it->second;
    return true;
}

unsigned int DB_RegisterObjList::RegisterLoad(void* object, int kind)
{
    m_loaded.push_back(object);
    m_kinds.push_back(object ? kind : kNothing);
    return static_cast<unsigned int>(m_loaded.size() - 1);
}

void* DB_RegisterObjList::GetRegisteredObj(unsigned int index) const
{
    return index < m_loaded.size() ? m_loaded[index] : nullptr;
}

int DB_RegisterObjList::GetRegisteredKind(unsigned int index) const
{
    return index < m_kinds.size() ? m_kinds[index] : -1;
}

bool DB_RegisterObjList::GetRegisteredIdLoad(const void* object, unsigned int& index) const
{
    for (size_t i = 0; i < m_loaded.size(); ++i) {
        if (m_loaded[i] == object) {
            index = static_cast<unsigned int>(i);
            return true;
        }
    }
    return false;
}

bool DB_RegisterObjList::ReplaceRegisteredObject(unsigned int index, void* object, int kind)
{
    if (index >= m_loaded.size())
        return false;
    m_loaded[index] = object;
    m_kinds[index] = object ? kind : kNothing;
    return true;
}

void DB_RegisterObjList::Clear()
{
    m_loaded.assign(1, nullptr);
    m_kinds.assign(1, kNothing);
    m_storeIds.clear();
    m_storeIds.emplace(nullptr, 0u);
}

// ---- CPersistentStore ----

CPersistentStore::CPersistentStore(DB_Stream* stream, bool singleStream)
    : m_stream(stream), m_singleStream(singleStream), m_registered(std::make_unique<DB_RegisterObjList>())
{
}

CPersistentStore::CPersistentStore(const CPersistentStore& parent)
    : m_stream(parent.m_stream),
      m_version(parent.m_stream ? parent.m_version : kCurrentVersion),
      m_singleStream(parent.m_stream ? parent.m_singleStream : false),
      m_sibling(parent.m_sibling),
      m_palettes(parent.m_palettes),
      m_sceneId(parent.m_sceneId),
      m_registered(std::make_unique<DB_RegisterObjList>())
{
}

CPersistentStore::~CPersistentStore() = default;

CM_PaletteList* CPersistentStore::SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& sceneId)
{
    CM_PaletteList* previous = m_palettes;
    m_palettes = palettes;
    m_sceneId = sceneId;
    return previous;
}

void CPersistentStore::AddBitmapPathToList(const UT_String& cachePath, const UT_String& projectPath)
{
    m_bitmapPaths[cachePath] = projectPath;
}

void CPersistentStore::AddBitmapPathToList(const std::map<UT_String, UT_String>& paths)
{
    m_bitmapPaths.insert(paths.begin(), paths.end());
}

UT_String CPersistentStore::GetStreamName() const
{
    return m_stream ? m_stream->GetStreamName() : UT_String();
}

void CPersistentStore::Rewind()
{
    if (m_stream)
        m_stream->Reset();
    m_registered->Clear();
}

DB_Stream& CPersistentStore::stream() const
{
    if (!m_stream)
        throw DB_Exception("No stream to read or write");
    return *m_stream;
}

void CPersistentStore::writeBytes(const void* bytes, unsigned long n) { stream().Write(bytes, n); }

void CPersistentStore::readBytes(void* bytes, unsigned long n) { stream().Read(bytes, n); }

CPersistentStore& CPersistentStore::operator<<(bool v) { return put<uint8_t>(v ? 1 : 0); }

CPersistentStore& CPersistentStore::operator<<(float v) { return put<uint32_t>(std::bit_cast<uint32_t>(v)); }

CPersistentStore& CPersistentStore::operator<<(double v) { return put<uint64_t>(std::bit_cast<uint64_t>(v)); }

CPersistentStore& CPersistentStore::operator>>(bool& v)
{
    v = get<uint8_t>() != 0;
    return *this;
}

CPersistentStore& CPersistentStore::operator>>(float& v)
{
    v = std::bit_cast<float>(get<uint32_t>());
    return *this;
}

CPersistentStore& CPersistentStore::operator>>(double& v)
{
    v = std::bit_cast<double>(get<uint64_t>());
    return *this;
}

void CPersistentStore::StoreBuffer(const unsigned char* bytes, unsigned int n)
{
    if (n)
        writeBytes(bytes, n);
}

void CPersistentStore::LoadBuffer(unsigned char* bytes, unsigned int n)
{
    if (n)
        readBytes(bytes, n);
}

void CPersistentStore::WriteStringNull(const char* text)
{
    if (!text)
        text = "";
    writeBytes(text, std::strlen(text) + 1);
}

char* CPersistentStore::ReadStringNull()
{
    // Grows with the bytes actually read: the stream's end bounds it.
    std::string bytes;
    for (;;) {
        char c = 0;
        readBytes(&c, 1);
        if (c == '\0')
            break;
        bytes.push_back(c);
    }
    char* result = new char[bytes.size() + 1];
    std::memcpy(result, bytes.c_str(), bytes.size() + 1);
    return result;
}

bool CPersistentStore::ReadStringNull(char* buffer, unsigned int size)
{
    for (unsigned int i = 0; i < size; ++i) {
        readBytes(buffer + i, 1);
        if (buffer[i] == '\0')
            return true;
    }
    return false;
}

// ---- tagged objects ----

bool CPersistentStore::StoreObject(const CPersistentObjBase* object)
{
    if (!CTypeInfoRepository::MarkInstance(*this, object))
        return false;
    object->Store(*this);
    return true;
}

void CPersistentStore::LoadObject(CPersistentObjBase* object)
{
    if (!CTypeInfoRepository::VerifyInstance(*this, object))
        ThrowUnexpected();
    object->Load(*this);
}

CPersistentObjBase* CPersistentStore::LoadDynamic()
{
    CPersistentTypeBase* type = CTypeInfoRepository::GetPersistentType(*this);
    if (!type)
        ThrowUnexpected();
    const unsigned int before = m_registered->LoadCount();
    std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
    try {
        object->Load(*this);
    } catch (...) {
        DiscardLoaded(object.release(), before);
        throw;
    }
    return object.release();
}

void CPersistentStore::DiscardLoaded(CPersistentObjBase* object, unsigned int loadCount)
{
    for (unsigned int i = loadCount; i < m_registered->LoadCount(); ++i)
        m_registered->ReplaceRegisteredObject(i, nullptr);
    delete object;
}

void CPersistentStore::StoreRegisteredObj(const CPersistentObjBase* object)
{
    unsigned int index = 0;
    if (m_registered->GetRegisteredIdStore(object, index)) {
        *this << static_cast<short>(0) << static_cast<uint32_t>(index);
        return;
    }
    // A shared object of an unregistered class would leave a marker with no
    // record behind it: a file that cannot be read back. Refuse it instead.
    unsigned short id = 0;
    if (!object || !CTypeInfoRepository::FindTypeId(typeid(*object), id))
        throw DB_Exception("Unable to store an object of an unregistered class");
    *this << static_cast<short>(1);
    StoreObject(object);
    // Entered only now: the shared objects its record holds come first.
    m_registered->RegisterStore(object);
}

CPersistentObjBase* CPersistentStore::LoadRegisteredObj()
{
    short marker = 0;
    *this >> marker;
    if (marker != 0) {
        CPersistentObjBase* object = LoadDynamic();
        m_registered->RegisterLoad(object);
        return object;
    }
    uint32_t index = 0;
    *this >> index;
    // Another record's entry (a path, say) is no stored object.
    const int kind = m_registered->GetRegisteredKind(index);
    if (kind != DB_RegisterObjList::kObject && kind != DB_RegisterObjList::kNothing && kind != -1)
        ThrowDamaged();
    return static_cast<CPersistentObjBase*>(m_registered->GetRegisteredObj(index));
}

void* CPersistentStore::LoadRegisteredObjReference()
{
    uint32_t index = 0;
    *this >> index;
    return m_registered->GetRegisteredObj(index);
}

// ---- checks ----

void CPersistentStore::CheckAvailable(unsigned long long bytes) const
{
    if (bytes > stream().Remaining())
        ThrowDamaged();
}

uint32_t CPersistentStore::ReadCount(unsigned int minBytesPerItem)
{
    uint32_t count = 0;
    *this >> count;
    if (minBytesPerItem == 0) {
        if (count > kMaxUncheckedCount)
            ThrowDamaged();
    } else {
        // Divided, not multiplied: no product can overflow.
        if (count > stream().Remaining() / minBytesPerItem)
            ThrowDamaged();
    }
    return count;
}

void CPersistentStore::ThrowDamaged() const
{
    throw DB_Exception(DB_Translate("Damaged data found while reading") + UT_String(" ") + GetStreamName());
}

void CPersistentStore::ThrowUnexpected() const
{
    throw DB_Exception(DB_Translate("Unexpected data found while reading") + UT_String(" ") + GetStreamName());
}

// ---- strings and ids ----

CPersistentStore& operator<<(CPersistentStore& store, const UT_String& text)
{
    if (text.size() > static_cast<size_t>(INT32_MAX))
        throw DB_Exception("String too long to store");
    store << static_cast<int32_t>(text.size());
    if (text.empty())
        return store;
    if constexpr (std::endian::native == std::endian::little) {
        store.StoreBuffer(reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<unsigned int>(text.size() * 2));
    } else {
        for (unsigned short unit : text)
            store << unit;
    }
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, UT_String& text)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowDamaged();
    if (count == 0) {
        text.clear();
        return store;
    }
    if (store.GetFileVersion() > 40) {
        store.CheckAvailable(static_cast<unsigned long long>(count) * 2);
        UT_String units(static_cast<size_t>(count), 0);
        store.LoadBuffer(reinterpret_cast<unsigned char*>(units.data()), static_cast<unsigned int>(count) * 2);
        if constexpr (std::endian::native != std::endian::little) {
            for (auto& u : units)
                u = static_cast<unsigned short>((u >> 8) | (u << 8));
        }
        text = std::move(units);
        return store;
    }
    // Old files: a count of 8-bit characters.
    store.CheckAvailable(static_cast<unsigned long long>(count));
    std::string bytes(static_cast<size_t>(count), '\0');
    store.LoadBuffer(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<unsigned int>(count));
    if (store.GetFileVersion() == 31) {
        text = UT_DecodeUTF8(bytes.data(), bytes.size());
    } else {
        UT_String decoded;
        decoded.reserve(bytes.size());
        for (char c : bytes)
            decoded.push_back(DB_MacRomanToUnicode(static_cast<unsigned char>(c)));
        text = std::move(decoded);
    }
    return store;
}

CPersistentStore& operator<<(CPersistentStore& store, const UT_Id& id)
{
    return store << static_cast<long long>(id.Value());
}

CPersistentStore& operator>>(CPersistentStore& store, UT_Id& id)
{
    long long value = 0;
    store >> value;
    id = UT_Id::FromInt64(value);
    return store;
}

// ---- CPersistentObjBase ----

bool CPersistentObjBase::StoreObject(CPersistentStore& store) const { return store.StoreObject(this); }

void CPersistentObjBase::LoadObject(CPersistentStore& store) { store.LoadObject(this); }

CPersistentObjBase* CPersistentObjBase::LoadDynamic(CPersistentStore& store) { return store.LoadDynamic(); }
