#pragma once
// DB_MemFile: a growable memory stream for clipboard items, drag payloads,
// undo snapshots and every other in-memory copy of objects. It is at once a
// stream, a stored object (type id 600, "DB_MemFile": a uint32 length, then
// the bytes) and a reference-counted object (UT_SharedPtr<DB_MemFile>).
//
// Writes always append at the end, whatever the read position; reads start
// at the read position. Errors (DB_Exception):
//   "Unable to write to mem file"  the buffer cannot grow (file unchanged)
//   "End of file on mem file"      a read past the length (nothing copied)
// Length, capacity and position are 32-bit: a file never exceeds 4 GiB - 1.

#include "core/store/CPersistentObjBase.h"
#include "core/store/DB_Stream.h"
#include "core/base/UT_SharedPtr.h"

#include <cstdint>

class DB_MemFile : public DB_Stream, public CPersistentObjBase, public UT_ShareBase {
public:
    DB_MemFile() = default;
    DB_MemFile(const DB_MemFile&) = delete;
    DB_MemFile& operator=(const DB_MemFile&) = delete;
    ~DB_MemFile() override;

    unsigned long Read(void* buffer, unsigned long n) override;
    void Write(const void* buffer, unsigned long n) override;
    // Seek is the base's: it does nothing.
    unsigned long Pos() const override { return m_pos; }
    unsigned long Size() const override { return m_length; }
    UT_String GetStreamName() const override;
    // Read position back to 0; the bytes stay.
    void Reset() override { m_pos = 0; }
    unsigned long Remaining() const override { return m_length - m_pos; }

    // The raw malloc'ed buffer (null when nothing was ever written).
    const unsigned char* GetBuffer() const { return m_buffer; }
    unsigned char* GetBuffer() { return m_buffer; }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetPos() const { return m_pos; }

    // Stored form: uint32 length, then the bytes. Load refuses a length larger
    // than what the source stream still holds before allocating anything.
    void Store(CPersistentStore& store) const override;
    void Load(CPersistentStore& store) override;

private:
    unsigned char* m_buffer = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
    uint32_t m_pos = 0;
};
