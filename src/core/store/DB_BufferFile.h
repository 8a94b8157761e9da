#pragma once
// DB_BufferFile: a read-only stream over a buffer handed in by the caller
// (template files are read through it). An owned buffer was allocated with
// new[] and is released with delete[] by this object.
//
// The position always stays inside [0, size]: a Seek that would leave the
// buffer throws DB_Exception "Seek outside buffer file" and leaves the
// position where it was; a read past the end throws "Read paste end of file".
// Write does nothing.

#include "core/store/DB_Stream.h"

class DB_BufferFile : public DB_Stream {
public:
    DB_BufferFile() = default;
    DB_BufferFile(unsigned char* buffer, unsigned int size, bool ownBuffer);
    DB_BufferFile(const DB_BufferFile&) = delete;
    DB_BufferFile& operator=(const DB_BufferFile&) = delete;
    ~DB_BufferFile() override;

    // Releases the previous buffer when owned, then takes the new one. The
    // position is kept when it still lies inside the new buffer, else it
    // moves to the new end.
    void SetBuffer(unsigned char* buffer, unsigned int size, bool ownBuffer);

    unsigned long Read(void* buffer, unsigned long n) override;
    void Write(const void*, unsigned long) override {}
    void Seek(long offset) override;
    unsigned long Pos() const override { return m_pos; }
    unsigned long Size() const override { return m_size; }
    UT_String GetStreamName() const override;
    void Reset() override { m_pos = 0; }
    unsigned long Remaining() const override { return m_size - m_pos; }

private:
    unsigned char* m_buffer = nullptr;
    bool m_own = false;
    unsigned int m_size = 0;
    unsigned int m_pos = 0;
};
