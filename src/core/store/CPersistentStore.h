#pragma once
// CPersistentStore: the one binary encoder and decoder of the system. Document
// files, clipboard items, drag payloads, undo snapshots and template files are
// all written and read through it, over a DB_Stream.
//
// Byte format (every record of the system is made of these):
//   bool 1 byte (0/1; any non-zero byte reads true), char 1, short 2, int 4,
//   int32 4, long long 8,
//   float 4, double 8 (IEEE 754); all little-endian, no padding.
//   UT_String: int32 count of UTF-16 units, then the units (2 bytes each).
//   UT_Id: one 64-bit integer (low word first).
//   std::vector<T>: uint32 count, then the elements.
//   std::map<K,V>: uint32 count, then key and value per entry in key order.
//   Tagged object: uint16 type id (see CPersistentType.h), then the record.
//   Shared object: int16 marker 1 + tagged object on first use (numbered
//     after the shared objects its record holds), later int16 0 + uint32 index.
//
// `long` is deliberately not accepted: the file's long is 32-bit while the
// host's is 64-bit (and int64_t is a long here), so writing one would either
// truncate silently or change the format. Use int32_t/uint32_t for 32-bit
// values and `long long` / `unsigned long long` for 64-bit ones.
//
// Safety: stored bytes are untrusted. Every count read through ReadCount,
// strings, vectors and maps is checked against the bytes that remain in the
// stream before anything is allocated; damage throws DB_Exception with
// "Damaged data found while reading <stream>"; a wrong or unknown type id
// throws "Unexpected data found while reading <stream>".

#include "core/base/AS_DopeSheetId.h"
#include "core/store/CPersistentObjBase.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_Stream.h"
#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CM_PaletteList;

// The identity table of one store: index 0 is always the null pointer.
// Store side: pointer -> index; load side: index -> pointer. Records may use
// it directly to number things that are not tagged objects.
class DB_RegisterObjList {
public:
    DB_RegisterObjList();

    // Store side.
    // Enters the pointer (when new) and returns its index.
    unsigned int RegisterStore(const void* object);
    bool IsRegistered(const void* object) const;
    bool GetRegisteredIdStore(const void* object, unsigned int& index) const;

    // What a load-side entry is, so that an index read from a file can be
    // checked before the entry is used: kNothing for null, kObject for a
    // stored object (CPersistentObjBase); records that number other things
    // pick their own kinds from kFirstRecordKind on.
    enum Kind : int { kNothing = 0, kObject = 1, kFirstRecordKind = 16 };

    // Load side.
    // Appends the pointer; returns its index.
    unsigned int RegisterLoad(void* object, int kind = kObject);
    // The entry at index, null past the end.
    void* GetRegisteredObj(unsigned int index) const;
    // The entry's kind (kNothing for a null entry); -1 past the end.
    int GetRegisteredKind(unsigned int index) const;
    // The first index holding the pointer.
    bool GetRegisteredIdLoad(const void* object, unsigned int& index) const;
    // False past the end. A null object makes the entry kNothing.
    bool ReplaceRegisteredObject(unsigned int index, void* object, int kind = kObject);

    // Both sides back to only null at index 0.
    void Clear();

    unsigned int StoreCount() const { return static_cast<unsigned int>(m_storeIds.size()); }
    unsigned int LoadCount() const { return static_cast<unsigned int>(m_loaded.size()); }

private:
    std::vector<void*> m_loaded;
    std::vector<int> m_kinds;
    std::unordered_map<const void*, unsigned int> m_storeIds;
};

class CPersistentStore {
public:
    // The version every new store writes.
    static constexpr int kCurrentVersion = 64;

    // A store over the stream (not owned). singleStream: the whole object
    // graph goes into this one stream (memory files: clipboard, drag data,
    // undo snapshots), so parts normally kept in files of their own are
    // written inline.
    explicit CPersistentStore(DB_Stream* stream, bool singleStream = false);
    // A sub-store for a nested record: same stream, version and single-stream
    // flag (only when the source has a stream), same sibling flag and colour
    // context; its own empty identity table, bitmap paths and warnings.
    CPersistentStore(const CPersistentStore& parent);
    CPersistentStore& operator=(const CPersistentStore&) = delete;
    // Never closes or deletes the stream.
    ~CPersistentStore();

    DB_Stream* GetStream() const { return m_stream; }
    int GetFileVersion() const { return m_version; }
    void SetFileVersion(int version) { m_version = version; }
    bool IsStream1File() const { return m_singleStream; }

    // Set while a project read from a file older than version 64 is stored:
    // every drawing is then loaded and written again.
    bool IsRewriteAll() const { return m_rewriteAll; }
    void SetRewriteAll(bool on) { m_rewriteAll = on; }
    // Set while reading a project of the sibling product.
    bool IsSiblingDocument() const { return m_sibling; }
    void SetSiblingDocument(bool on) { m_sibling = on; }
    // The header's system flag.
    bool IsSystem() const { return m_system; }
    void SetSystem(bool on) { m_system = on; }

    // Colour context: returns the previous palette list.
    CM_PaletteList* SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& sceneId);
    CM_PaletteList* GetPalettes() const { return m_palettes; }
    const AS_DopeSheetId& GetDopeSheetId() const { return m_sceneId; }

    // Cache file path -> file path in the project, filled while bitmaps are
    // stored. The single form replaces an existing value; the merge keeps it.
    void AddBitmapPathToList(const UT_String& cachePath, const UT_String& projectPath);
    void AddBitmapPathToList(const std::map<UT_String, UT_String>& paths);
    const std::map<UT_String, UT_String>& GetBitmapPathList() const { return m_bitmapPaths; }

    // Texts collected while records are read, for the code that ran the load.
    void AddLoadWarning(const UT_String& text) { m_warnings.insert(text); }
    const std::set<UT_String>& GetLoadWarnings() const { return m_warnings; }

    // The stream's name; empty without a stream.
    UT_String GetStreamName() const;
    // Back to the stream's start, identity table cleared (read a payload twice).
    void Rewind();

    // ---- primitives ----
    CPersistentStore& operator<<(bool v);
    CPersistentStore& operator<<(char v) { return put<uint8_t>(static_cast<uint8_t>(v)); }
    CPersistentStore& operator<<(signed char v) { return put<uint8_t>(static_cast<uint8_t>(v)); }
    CPersistentStore& operator<<(unsigned char v) { return put<uint8_t>(v); }
    CPersistentStore& operator<<(short v) { return put<uint16_t>(static_cast<uint16_t>(v)); }
    CPersistentStore& operator<<(unsigned short v) { return put<uint16_t>(v); }
    CPersistentStore& operator<<(int v) { return put<uint32_t>(static_cast<uint32_t>(v)); }
    CPersistentStore& operator<<(unsigned int v) { return put<uint32_t>(v); }
    // Truncated to 32 bits.
    CPersistentStore& operator<<(long v) = delete;
    CPersistentStore& operator<<(unsigned long v) = delete;
    CPersistentStore& operator<<(long long v) { return put<uint64_t>(static_cast<uint64_t>(v)); }
    CPersistentStore& operator<<(unsigned long long v) { return put<uint64_t>(v); }
    CPersistentStore& operator<<(float v);
    CPersistentStore& operator<<(double v);
    // A string literal would otherwise be written as a bool: write UT_String
    // or use WriteStringNull.
    CPersistentStore& operator<<(const char*) = delete;

    CPersistentStore& operator>>(bool& v);
    CPersistentStore& operator>>(char& v) { v = static_cast<char>(get<uint8_t>()); return *this; }
    CPersistentStore& operator>>(signed char& v) { v = static_cast<signed char>(get<uint8_t>()); return *this; }
    CPersistentStore& operator>>(unsigned char& v) { v = get<uint8_t>(); return *this; }
    CPersistentStore& operator>>(short& v) { v = static_cast<short>(get<uint16_t>()); return *this; }
    CPersistentStore& operator>>(unsigned short& v) { v = get<uint16_t>(); return *this; }
    CPersistentStore& operator>>(int& v) { v = static_cast<int>(get<uint32_t>()); return *this; }
    CPersistentStore& operator>>(unsigned int& v) { v = get<uint32_t>(); return *this; }
    // Sign-extended / zero-extended from 32 bits.
    CPersistentStore& operator>>(long& v) = delete;
    CPersistentStore& operator>>(unsigned long& v) = delete;
    CPersistentStore& operator>>(long long& v) { v = static_cast<long long>(get<uint64_t>()); return *this; }
    CPersistentStore& operator>>(unsigned long long& v) { v = get<uint64_t>(); return *this; }
    CPersistentStore& operator>>(float& v);
    CPersistentStore& operator>>(double& v);

    // Raw bytes.
    void StoreBuffer(const unsigned char* bytes, unsigned int n);
    void LoadBuffer(unsigned char* bytes, unsigned int n);
    // 8-bit text and its NUL.
    void WriteStringNull(const char* text);
    // Bytes up to and including a NUL, as a new[] array the caller deletes[].
    char* ReadStringNull();
    // At most size bytes into buffer, one at a time; true after a NUL, false
    // when size bytes came without one.
    bool ReadStringNull(char* buffer, unsigned int size);

    // ---- tagged objects ----
    // Type id and record; false (nothing written) for an unregistered class.
    // A null object throws std::bad_typeid.
    bool StoreObject(const CPersistentObjBase* object);
    // Reads the id, checks it is the id of object's exact class, then its record.
    void LoadObject(CPersistentObjBase* object);
    // A new object of the stored class (caller owns it). Unknown id: 10 more
    // bytes are skipped, then DB_Exception. A failing Load deletes the object.
    CPersistentObjBase* LoadDynamic();
    // LoadDynamic for a wanted class T: an object of another class is deleted
    // and null returned.
    template <class T>
    T* LoadDynamicAs();
    // Deletes an object read from this store that nobody takes. The shared
    // objects entered in the identity table since it held loadCount entries
    // were read as its parts and go with it: their entries become null, so
    // no later reference reaches freed memory.
    void DiscardLoaded(CPersistentObjBase* object, unsigned int loadCount);

    // ---- shared objects ----
    void StoreRegisteredObj(const CPersistentObjBase* object);
    // The object (entered in the table) or a reference; null for index 0 or
    // an index past the end of the table. A reference to an entry that is
    // not a stored object raises the damaged-data exception.
    CPersistentObjBase* LoadRegisteredObj();
    // Reads only a uint32 index and returns the table's entry (null past the end).
    void* LoadRegisteredObjReference();

    DB_RegisterObjList& GetRegisterList() { return *m_registered; }
    unsigned int RegisterStore(const void* object) { return m_registered->RegisterStore(object); }
    bool IsRegistered(const void* object) const { return m_registered->IsRegistered(object); }
    bool GetRegisteredIdStore(const void* object, unsigned int& index) const
    {
        return m_registered->GetRegisteredIdStore(object, index);
    }
    unsigned int RegisterLoad(void* object, int kind = DB_RegisterObjList::kObject)
    {
        return m_registered->RegisterLoad(object, kind);
    }
    void* GetRegisteredObj(unsigned int index) const { return m_registered->GetRegisteredObj(index); }
    int GetRegisteredKind(unsigned int index) const { return m_registered->GetRegisteredKind(index); }

    // Keeps a holder (typically of a shared reference) until the store is
    // destroyed, so that an entry of the identity table that a later record
    // may name cannot be freed while the store still reads.
    void KeepAlive(std::shared_ptr<void> holder) { m_keepAlive.push_back(std::move(holder)); }
    bool GetRegisteredIdLoad(const void* object, unsigned int& index) const
    {
        return m_registered->GetRegisteredIdLoad(object, index);
    }
    bool ReplaceRegisteredObject(unsigned int index, void* object, int kind = DB_RegisterObjList::kObject)
    {
        return m_registered->ReplaceRegisteredObject(index, object, kind);
    }

    // ---- untrusted-input checks, for records ----
    // Throws the damaged-data exception unless the stream still holds bytes.
    void CheckAvailable(unsigned long long bytes) const;
    // Reads a uint32 count and checks that count items of at least
    // minBytesPerItem bytes each fit in what remains (no overflow possible).
    // minBytesPerItem 0 bounds the count by kMaxUncheckedCount instead.
    uint32_t ReadCount(unsigned int minBytesPerItem);
    static constexpr uint32_t kMaxUncheckedCount = 1u << 24;
    [[noreturn]] void ThrowDamaged() const;
    [[noreturn]] void ThrowUnexpected() const;

private:
    template <class U>
    CPersistentStore& put(U v)
    {
        unsigned char bytes[sizeof(U)];
        for (size_t i = 0; i < sizeof(U); ++i)
            bytes[i] = static_cast<unsigned char>(v >> (8 * i));
        writeBytes(bytes, sizeof(U));
        return *this;
    }
    template <class U>
    U get()
    {
        unsigned char bytes[sizeof(U)];
        readBytes(bytes, sizeof(U));
        U v = 0;
        for (size_t i = 0; i < sizeof(U); ++i)
            v = static_cast<U>(v | (static_cast<U>(bytes[i]) << (8 * i)));
        return v;
    }
    void writeBytes(const void* bytes, unsigned long n);
    void readBytes(void* bytes, unsigned long n);
    DB_Stream& stream() const;

    DB_Stream* m_stream;
    int m_version = kCurrentVersion;
    bool m_singleStream = false;
    bool m_rewriteAll = false;
    bool m_sibling = false;
    CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_sceneId = -1;
    std::unique_ptr<DB_RegisterObjList> m_registered;
    std::map<UT_String, UT_String> m_bitmapPaths;
    std::set<UT_String> m_warnings;
    bool m_system = false;
    std::vector<std::shared_ptr<void>> m_keepAlive;
};

// ---- strings and ids ----
CPersistentStore& operator<<(CPersistentStore& store, const UT_String& text);
// Above version 40 the stored form; at 40 and below a count of bytes and
// 8-bit characters (UTF-8 at exactly version 31, Mac OS Roman otherwise).
CPersistentStore& operator>>(CPersistentStore& store, UT_String& text);
CPersistentStore& operator<<(CPersistentStore& store, const UT_Id& id);
CPersistentStore& operator>>(CPersistentStore& store, UT_Id& id);

// The fewest bytes one stored T can take; counts of T are checked against it.
// Specialise it for a record type that is always larger (tighter checks), or
// 0 for one that may write nothing at all.
template <class T>
struct DB_MinStoredSize {
    static constexpr unsigned int value = 1;
};
template <class T>
    requires std::is_arithmetic_v<T>
struct DB_MinStoredSize<T> {
    static constexpr unsigned int value =
        std::is_same_v<T, long> || std::is_same_v<T, unsigned long> ? 4u : static_cast<unsigned int>(sizeof(T));
};
template <>
struct DB_MinStoredSize<UT_String> {
    static constexpr unsigned int value = 4;
};
template <>
struct DB_MinStoredSize<UT_Id> {
    static constexpr unsigned int value = 8;
};

// ---- containers ----
template <class T, class A>
CPersistentStore& operator<<(CPersistentStore& store, const std::vector<T, A>& v)
{
    store << static_cast<uint32_t>(v.size());
    for (const auto& e : v)
        store << static_cast<const T&>(e);
    return store;
}

// Elements already in the vector are read over in place (as a resize would
// keep them); further elements are appended one by one, so memory grows
// only with bytes actually read.
template <class T, class A>
CPersistentStore& operator>>(CPersistentStore& store, std::vector<T, A>& v)
{
    const uint32_t count = store.ReadCount(DB_MinStoredSize<T>::value);
    if (count < v.size())
        v.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (i == v.size())
            v.emplace_back();
        if constexpr (std::is_same_v<T, bool>) {
            bool b = false;
            store >> b;
            v[i] = b;
        } else {
            store >> v[i];
        }
    }
    return store;
}

template <class K, class V, class C, class A>
CPersistentStore& operator<<(CPersistentStore& store, const std::map<K, V, C, A>& m)
{
    store << static_cast<uint32_t>(m.size());
    for (const auto& [key, value] : m)
        store << key << value;
    return store;
}

// A repeated key keeps the value read last.
template <class K, class V, class C, class A>
CPersistentStore& operator>>(CPersistentStore& store, std::map<K, V, C, A>& m)
{
    const unsigned int minSize = DB_MinStoredSize<K>::value + DB_MinStoredSize<V>::value;
    const uint32_t count = store.ReadCount(minSize);
    for (uint32_t i = 0; i < count; ++i) {
        K key{};
        store >> key;
        store >> m[key];
    }
    return store;
}

// Vectors of pointers to stored objects: uint32 count, then each as a tagged
// object. Loading appends; an object of another class than P's is deleted
// and appended as null. Objects already appended stay with the caller if a
// later one fails.
template <class P>
void DB_StoreDynamicVector(CPersistentStore& store, const std::vector<P>& v)
{
    store << static_cast<uint32_t>(v.size());
    for (const auto& p : v)
        store.StoreObject(p);
}

template <class P>
void DB_LoadDynamicVector(CPersistentStore& store, std::vector<P>& v)
{
    using T = std::remove_pointer_t<P>;
    const uint32_t count = store.ReadCount(2);
    for (uint32_t i = 0; i < count; ++i)
        v.push_back(store.LoadDynamicAs<T>());
}

template <class T>
T* CPersistentStore::LoadDynamicAs()
{
    const unsigned int before = GetRegisterList().LoadCount();
    CPersistentObjBase* object = LoadDynamic();
    T* wanted = dynamic_cast<T*>(object);
    if (!wanted)
        DiscardLoaded(object, before);
    return wanted;
}
