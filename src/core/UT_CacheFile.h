#pragma once
// The file stream of the disk cache: a C library file holding cached object
// bytes, with 64-bit positions. Read and write failures throw UT_CacheError.

#include "core/UT_String.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

// A failed cache write or read. The message is kept per object.
class UT_CacheError : public std::runtime_error {
public:
    explicit UT_CacheError(const UT_String& message)
        : std::runtime_error(message.utf8()), m_message(message)
    {
    }
    const UT_String& GetMessage() const { return m_message; }

private:
    UT_String m_message;
};

class UT_CacheFile {
public:
    UT_CacheFile() = default;
    UT_CacheFile(const UT_CacheFile&) = delete;
    UT_CacheFile& operator=(const UT_CacheFile&) = delete;
    ~UT_CacheFile();

    // Each returns false and stays closed when the file cannot be opened.
    bool OpenForInput(const UT_String& path);     // "rb"
    bool CreateForOutput(const UT_String& path);  // "w+b"
    bool OpenForAppend(const UT_String& path);    // "a+b"
    // Flushes and closes; false when buffered bytes could not be written.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }

    // Exactly n bytes or UT_CacheError.
    void Read(void* buffer, unsigned long n);
    void Write(const void* buffer, unsigned long n);
    // Pushes buffered bytes to the file; throws UT_CacheError on failure.
    void Flush();

    void EndOfFile();
    void GetStreamPos(long long& pos) const;
    void SetStreamPos(const long long& pos);

    const UT_String& GetPath() const { return m_path; }

    // Test seam: when set, called before every write with the file's path and
    // the byte count; returning false makes the write fail as a full disk does.
    static void SetWriteFilter(std::function<bool(const std::string& path, unsigned long n)> filter);

private:
    bool open(const UT_String& path, const char* mode);
    std::FILE* m_file = nullptr;
    UT_String m_path;
};

// Helpers over plain paths used by the cache and its objects.
namespace UT_CacheFiles {
// True when the path names a readable regular file.
bool IsReadable(const UT_String& path);
// The file's length in bytes, -1 when it cannot be examined.
long long Length(const UT_String& path);
// The path with its extension (after the last '.' of the last component)
// replaced by ext, or ext appended with a '.' when there is none.
UT_String WithExtension(const UT_String& path, const char* ext);
// The last component of a path.
UT_String FileName(const UT_String& path);
// Whether the write filter lets n bytes be written to path.
bool WriteAllowed(const std::string& path, unsigned long n);
} // namespace UT_CacheFiles
