#pragma once
// Small file helpers of the disk cache and its objects: plain paths in,
// 64-bit lengths out, and the write seam through which tests make the disk
// full.

#include "core/strings/UT_String.h"

#include <functional>
#include <string>

class DB_File;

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

// Writes n bytes to the file (DB_Exception when they cannot all be written).
void Write(DB_File& file, const void* bytes, unsigned long n);
// Test seam: when set, called before every cache write with the file's path
// and the byte count; returning false makes the write fail as a full disk does.
void SetWriteFilter(std::function<bool(const std::string& path, unsigned long n)> filter);
} // namespace UT_CacheFiles
