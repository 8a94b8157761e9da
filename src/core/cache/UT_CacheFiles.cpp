/*
 * Answers questions about cache paths through stat and string searches, and sends cache writes
 * through one process-wide filter that can veto them before DB_File is touched.
 */
#include "core/cache/UT_CacheFiles.h"

#include "core/store/DB_Exception.h"
#include "core/store/DB_File.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
std::function<bool(const std::string&, unsigned long)>& writeFilter()
{
    static std::function<bool(const std::string&, unsigned long)> filter;
    return filter;
}
} // namespace

void UT_CacheFiles::SetWriteFilter(std::function<bool(const std::string&, unsigned long)> filter)
{
    writeFilter() = std::move(filter);
}

void UT_CacheFiles::Write(DB_File& file, const void* bytes, unsigned long n)
{
    auto& filter = writeFilter();
    // An unset filter is skipped, since calling an empty std::function would throw
    // std::bad_function_call.
    if (filter && !filter(file.GetStreamSpec().GetFilePath().utf8(), n))
        throw DB_Exception("Unable to write to file");
    file.Write(bytes, n);
}

bool UT_CacheFiles::IsReadable(const UT_String& path)
{
    if (path.empty())
        return false;
    std::string p = path.utf8();
    struct stat st;
    // stat follows links, so a link to a regular file passes while a folder fails.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), R_OK) == 0;
}

long long UT_CacheFiles::Length(const UT_String& path)
{
    struct stat st;
    // Read permission isn't tested here, so an unreadable file can still report its length; an
    // empty one gives 0, not -1.
    if (path.empty() || ::stat(path.utf8().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

UT_String UT_CacheFiles::WithExtension(const UT_String& path, const char* ext)
{
    size_t slash = path.rfind(static_cast<unsigned short>('/'));
    size_t dot = path.rfind(static_cast<unsigned short>('.'));
    size_t nameStart = slash == UT_String::npos ? 0 : slash + 1;
    UT_String base = path;
    // In "/a.b/c" the dot (2) lies before the name (5), so nothing is cut; ".rc" also stays whole
    // because its dot starts the name.
    if (dot != UT_String::npos && dot > nameStart)
        base = path.substr(0, dot);
    return base + "." + UT_String(ext);
}

UT_String UT_CacheFiles::FileName(const UT_String& path)
{
    size_t slash = path.rfind(static_cast<unsigned short>('/'));
    // For "/a/b.txt" the slash is at 2, giving "b.txt".
    return slash == UT_String::npos ? path : path.substr(slash + 1);
}
