#include "core/UT_CacheFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::function<bool(const std::string&, unsigned long)>& writeFilter()
{
    static std::function<bool(const std::string&, unsigned long)> filter;
    return filter;
}
} // namespace

void UT_CacheFile::SetWriteFilter(std::function<bool(const std::string&, unsigned long)> filter)
{
    writeFilter() = std::move(filter);
}

bool UT_CacheFiles::WriteAllowed(const std::string& path, unsigned long n)
{
    auto& f = writeFilter();
    return !f || f(path, n);
}

UT_CacheFile::~UT_CacheFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool UT_CacheFile::open(const UT_String& path, const char* mode)
{
    Close();
    std::FILE* f = std::fopen(path.utf8().c_str(), mode);
    if (!f)
        return false;
    m_file = f;
    m_path = path;
    return true;
}

bool UT_CacheFile::OpenForInput(const UT_String& path) { return open(path, "rb"); }
bool UT_CacheFile::CreateForOutput(const UT_String& path) { return open(path, "w+b"); }
bool UT_CacheFile::OpenForAppend(const UT_String& path) { return open(path, "a+b"); }

bool UT_CacheFile::Close()
{
    if (!m_file)
        return true;
    bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
}

void UT_CacheFile::Read(void* buffer, unsigned long n)
{
    if (!m_file)
        throw UT_CacheError(UT_String("Error reading from file"));
    size_t got = std::fread(buffer, 1, n, m_file);
    if (got != n) {
        if (std::feof(m_file))
            throw UT_CacheError(UT_String("Error Reading - Truncated file"));
        throw UT_CacheError(UT_String("Error reading from file"));
    }
}

void UT_CacheFile::Write(const void* buffer, unsigned long n)
{
    if (!m_file || !UT_CacheFiles::WriteAllowed(m_path.utf8(), n) ||
        std::fwrite(buffer, 1, n, m_file) != n)
        throw UT_CacheError(UT_String("Unable to write to file"));
}

void UT_CacheFile::Flush()
{
    if (!m_file || std::fflush(m_file) != 0)
        throw UT_CacheError(UT_String("Unable to write to file"));
}

void UT_CacheFile::EndOfFile()
{
    if (m_file)
        std::fseek(m_file, 0, SEEK_END);
}

void UT_CacheFile::GetStreamPos(long long& pos) const
{
    if (m_file)
        pos = static_cast<long long>(ftello(m_file));
}

void UT_CacheFile::SetStreamPos(const long long& pos)
{
    if (m_file)
        fseeko(m_file, static_cast<off_t>(pos), SEEK_SET);
}

bool UT_CacheFiles::IsReadable(const UT_String& path)
{
    if (path.empty())
        return false;
    std::string p = path.utf8();
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), R_OK) == 0;
}

long long UT_CacheFiles::Length(const UT_String& path)
{
    struct stat st;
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
    if (dot != UT_String::npos && dot > nameStart)
        base = path.substr(0, dot);
    return base + "." + UT_String(ext);
}

UT_String UT_CacheFiles::FileName(const UT_String& path)
{
    size_t slash = path.rfind(static_cast<unsigned short>('/'));
    return slash == UT_String::npos ? path : path.substr(slash + 1);
}
