#pragma once
// Byte helpers for the payload tests: write objects with a store of a given
// version into memory and read them back.

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"

#include <functional>
#include <vector>

namespace dd_test {

using Bytes = std::vector<unsigned char>;

inline Bytes Write(int version, const std::function<void(CPersistentStore&)>& write)
{
    DB_MemFile file;
    CPersistentStore store(&file, true);
    store.SetFileVersion(version);
    write(store);
    const unsigned char* p = file.GetBuffer();
    return p ? Bytes(p, p + file.GetLength()) : Bytes();
}

// The record of one object (no type id).
inline Bytes Record(int version, const CPersistentObjBase& object)
{
    return Write(version, [&](CPersistentStore& s) { object.Store(s); });
}

// Runs read over a store of the given version holding bytes; returns the
// bytes left unread.
inline unsigned long Read(int version, const Bytes& bytes, const std::function<void(CPersistentStore&)>& read)
{
    DB_MemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), bytes.size());
    CPersistentStore store(&file, true);
    store.SetFileVersion(version);
    read(store);
    return file.Remaining();
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Int32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 24)};
}

inline Bytes U16(uint16_t v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }

inline Bytes Str(const char* ascii)
{
    Bytes out = Int32(static_cast<int32_t>(std::char_traits<char>::length(ascii)));
    for (const char* p = ascii; *p; ++p) {
        out.push_back(static_cast<unsigned char>(*p));
        out.push_back(0);
    }
    return out;
}

} // namespace dd_test
