/*
 * Holds a growable byte buffer with appending writes and a separate read position. Write adds at
 * m_length and leaves m_pos alone, so new content can be read without a rewind. Store and Load
 * move the whole content as a 32-bit length followed by the bytes. The buffer comes from malloc or
 * realloc, so it must be released with free.
 */
#include "core/store/DB_MemFile.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"

#include <cstdlib>
#include <cstring>
#include <new>

VZ_PERSISTENT_TYPE(DB_MemFile, 600, "DB_MemFile");

namespace {
// Growth is capped per step so that a huge buffer does not double at once.
const uint64_t kMaxGrowStep = 209715200; // 200 MiB
const uint64_t kFirstStep = 4096;
} // namespace

DB_MemFile::~DB_MemFile() { std::free(m_buffer); }

UT_String DB_MemFile::GetStreamName() const { return UT_String("<memory file>"); }

void DB_MemFile::Write(const void* buffer, unsigned long n)
{
    if (n == 0)
        return;
    // 64-bit arithmetic: the sum of two 32-bit sizes cannot wrap.
    const uint64_t needed = static_cast<uint64_t>(m_length) + n;
    // The test on n alone covers a 64-bit n so large that the sum itself would wrap.
    if (n > UINT32_MAX || needed > UINT32_MAX)
        throw DB_Exception("Unable to write to mem file");
    if (needed > m_capacity) {
        // A first write of 10 bytes allocates 4096. With those 4096 full, 1 more byte doubles the
        // capacity to 8192, while 5000 more raise the step to 5000 and give 9096.
        uint64_t step = m_capacity == 0 ? kFirstStep : std::min<uint64_t>(m_capacity, kMaxGrowStep);
        const uint64_t missing = needed - m_capacity;
        if (step < missing)
            step = missing;
        uint64_t newCapacity = static_cast<uint64_t>(m_capacity) + step;
        if (newCapacity > UINT32_MAX)
            newCapacity = UINT32_MAX; // still >= needed
        void* grown = std::realloc(m_buffer, newCapacity);
        // A failed realloc leaves the old block valid, so m_buffer and its content survive the
        // throw.
        if (!grown)
            throw DB_Exception("Unable to write to mem file");
        m_buffer = static_cast<unsigned char*>(grown);
        m_capacity = static_cast<uint32_t>(newCapacity);
    }
    std::memcpy(m_buffer + m_length, buffer, n);
    m_length = static_cast<uint32_t>(needed);
}

unsigned long DB_MemFile::Read(void* buffer, unsigned long n)
{
    if (n > static_cast<unsigned long>(m_length - m_pos))
        throw DB_Exception("End of file on mem file");
    if (n) {
        std::memcpy(buffer, m_buffer + m_pos, n);
        m_pos += static_cast<uint32_t>(n);
    }
    return n;
}

void DB_MemFile::Store(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_length);
    store.StoreBuffer(m_buffer, m_length);
}

void DB_MemFile::Load(CPersistentStore& store)
{
    uint32_t length = 0;
    store >> length;
    // The length comes from the stream, so it is checked before memory is sized by it.
    store.CheckAvailable(length);
    unsigned char* fresh = nullptr;
    if (length) {
        fresh = static_cast<unsigned char*>(std::malloc(length));
        if (!fresh)
            throw std::bad_alloc();
        try {
            store.LoadBuffer(fresh, length);
        } catch (...) {
            std::free(fresh);
            throw;
        }
    }
    // The old content goes only once the new bytes are fully read; a throw before this point
    // leaves the object as it was.
    std::free(m_buffer);
    m_buffer = fresh;
    m_length = m_capacity = length;
    m_pos = 0;
}
