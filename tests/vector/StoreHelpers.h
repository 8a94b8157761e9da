#pragma once
// Byte encoding and reading of records for the vector tests.

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vz_vec_test {

using Bytes = std::vector<unsigned char>;

inline Bytes Encode(const std::function<void(CPersistentStore&)>& write, int version = CPersistentStore::kCurrentVersion)
{
    DB_MemFile f;
    CPersistentStore s(&f, true);
    s.SetFileVersion(version);
    write(s);
    return Bytes(f.GetBuffer(), f.GetBuffer() + f.GetLength());
}

struct Reader {
    explicit Reader(const Bytes& bytes, int version = CPersistentStore::kCurrentVersion) : store(&file, true)
    {
        if (!bytes.empty())
            file.Write(bytes.data(), bytes.size());
        store.SetFileVersion(version);
    }
    unsigned long Remaining() const { return file.Remaining(); }
    DB_MemFile file;
    CPersistentStore store;
};

inline void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void PutU64(Bytes& b, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The record an object writes with its Store(CPersistentStore&).
template <class T> Bytes Record(const T& object)
{
    return Encode([&](CPersistentStore& s) { object.Store(s); });
}

// FNV-1a over the bytes, with the length: "size:hash", short enough to pin a
// record in a table of expected results.
inline std::string Digest(const Bytes& b)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : b) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[48];
    std::snprintf(out, sizeof out, "%zu:%016llx", b.size(), static_cast<unsigned long long>(h));
    return out;
}

} // namespace vz_vec_test
