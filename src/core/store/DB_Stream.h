#pragma once
// DB_Stream: the byte stream under the object store. Three streams implement
// it: DB_File (a file on disk), DB_MemFile (a growable memory buffer, also a
// stored object) and DB_BufferFile (a read-only view of a caller's buffer).
//
// Every failure is reported by throwing DB_Exception; a read either delivers
// exactly the bytes asked for or throws.

#include "core/store/DB_Exception.h"
#include "core/strings/UT_String.h"

class DB_Stream {
public:
    virtual ~DB_Stream() = default;

    // Reads exactly n bytes into buffer or throws DB_Exception. Returns n.
    virtual unsigned long Read(void* buffer, unsigned long n) = 0;
    // Writes exactly n bytes or throws DB_Exception.
    virtual void Write(const void* buffer, unsigned long n) = 0;
    // Moves the position by a signed offset from the current one (the base
    // does nothing).
    virtual void Seek(long offset);
    // The current position (the base: 0).
    virtual unsigned long Pos() const;
    // The size in bytes (the base: 0).
    virtual unsigned long Size() const;
    // Names the stream in messages.
    virtual UT_String GetStreamName() const = 0;
    // Back to the start.
    virtual void Reset() = 0;

    // The bytes that can still be read (Size() - Pos(), 0 when the position
    // is at or past the end). The object store checks every count it reads
    // against this before it allocates anything.
    virtual unsigned long Remaining() const;
};
