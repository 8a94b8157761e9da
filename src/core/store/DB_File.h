#pragma once
// DB_File: a stream over a C standard-library file, for document files.
//
// The open calls return false (and leave the object closed) when the file
// cannot be opened; they never throw. Read and Write throw DB_Exception:
//   "Error Reading - Truncated file"  a read ran past the end (translated)
//   "Error reading from file"         any other read failure (translated)
//   "Unable to write to file"         a short write
// Files are opened through their PL_FileSpec (a path overload is given for
// convenience).
//
// A file made by CreateForOutput collects what is written in memory and
// hands it to the system in one write when it is closed (or when anything
// else is done with it first): a document file is written by thousands of
// small stores, and one system call per file keeps a save of many files
// near the speed of copying them.

#include "core/store/DB_Stream.h"
#include "core/platform/PL_FileSpecs.h"

#include <cstdio>
#include <string>

class DB_File : public DB_Stream {
public:
    DB_File() = default;
    DB_File(const DB_File&) = delete;
    DB_File& operator=(const DB_File&) = delete;
    // Closes a file still open.
    ~DB_File() override;

    // Mode "rb". A folder is refused.
    bool OpenForInput(const PL_FileSpec& spec);
    // Mode "w+b": created or truncated, readable and writable; writes are
    // collected until the file is closed, read, positioned or measured.
    bool CreateForOutput(const PL_FileSpec& spec);
    // Mode "a+b".
    bool OpenForAppend(const PL_FileSpec& spec);
    bool OpenForInput(const UT_String& path) { return OpenForInput(PL_FileSpec(path)); }
    bool CreateForOutput(const UT_String& path) { return CreateForOutput(PL_FileSpec(path)); }
    bool OpenForAppend(const UT_String& path) { return OpenForAppend(PL_FileSpec(path)); }
    // Closes and forgets the file; false when the close failed (data that
    // could not be written or flushed). A closed object accepts Close() again.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }

    unsigned long Read(void* buffer, unsigned long n) override;
    void Write(const void* buffer, unsigned long n) override;
    void Seek(long offset) override;
    // ftell; 0 when closed.
    unsigned long Pos() const override;
    unsigned long GetPos() const { return Pos(); }
    // The length of the file on disk as its specification reports it (not the
    // stdio position); 0 when unknown.
    unsigned long Size() const override;
    // The last path component (name with extension).
    UT_String GetStreamName() const override;
    // rewind.
    void Reset() override;
    // Bytes between the position and the file's end (flushes pending writes first).
    unsigned long Remaining() const override;

    // Seeks to the end of the file.
    void EndOfFile();
    // The open (or last opened) file.
    PL_FileSpec GetStreamSpec() const { return m_spec; }

    // Told of every file opened through this class, with its mode (tests
    // count the files an operation reads); null tells nobody.
    using OpenObserver = void (*)(const PL_FileSpec& spec, const char* mode);
    static void SetOpenObserver(OpenObserver observer);

    // A 64-bit position; nothing happens when no file is open.
    virtual void GetStreamPos(long long& pos);
    virtual void SetStreamPos(const long long& pos);

private:
    bool open(const PL_FileSpec& spec, const char* mode);
    // Writes the collected bytes; false when they could not all be written
    // (they are dropped either way).
    bool flushPending() const;

    PL_FileSpec m_spec;
    FILE* m_file = nullptr;
    bool m_writable = false;
    bool m_collect = false;
    // Written but not yet handed to the system (CreateForOutput files).
    mutable std::string m_pending;
};
