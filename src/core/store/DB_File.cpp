/*
 * Wraps a stdio file, with a memory stage in front of it for files opened in mode "w+b". Write
 * appends to m_pending there, and flushPending passes the bytes on once they reach 8 MiB, or
 * before a read, a move, a call to Remaining or a close. Calls that move the position flush first,
 * because the pending bytes belong at the old one. Pos adds the pending count instead, so asking
 * for it costs no write.
 */
#include "core/store/DB_File.h"

#include <sys/stat.h>

#include <cerrno>

namespace {
// Collected bytes beyond this go to the system at once: a file of many
// megabytes need not be held twice.
constexpr size_t kMaxPending = size_t(8) << 20;
DB_File::OpenObserver s_openObserver = nullptr;
}

void DB_File::SetOpenObserver(OpenObserver observer) { s_openObserver = observer; }

DB_File::~DB_File()
{
    // A failed write goes unreported here; a caller that needs the outcome calls Close and tests
    // its result.
    if (m_file) {
        flushPending();
        std::fclose(m_file);
    }
}

bool DB_File::flushPending() const
{
    if (m_pending.empty())
        return true;
    const size_t n = m_pending.size();
    const bool ok = m_file && std::fwrite(m_pending.data(), 1, n, m_file) == n;
    // Cleared even after a short write, so a later call cannot write the same bytes twice.
    m_pending.clear();
    return ok;
}

bool DB_File::open(const PL_FileSpec& spec, const char* mode)
{
    if (m_file)
        Close();
    FILE* f = spec.get_fs(mode);
    if (!f)
        return false;
    // A folder cannot be opened for writing; for reading, it can.
    struct stat st;
    // A failed fstat is refused like a folder.
    if (mode[0] != 'w' && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        return false;
    }
    if (s_openObserver)
        s_openObserver(spec, mode);
    m_file = f;
    m_spec = spec;
    m_writable = mode[0] != 'r';
    // Append mode is writable but not collected: its writes go straight to stdio.
    m_collect = mode[0] == 'w';
    m_pending.clear();
    // setvbuf has to come before any other operation on the stream.
    if (m_collect) // the collected bytes go in one piece: no second buffer
        std::setvbuf(f, nullptr, _IONBF, 0);
    return true;
}

bool DB_File::OpenForInput(const PL_FileSpec& spec) { return open(spec, "rb"); }

bool DB_File::CreateForOutput(const PL_FileSpec& spec) { return open(spec, "w+b"); }

bool DB_File::OpenForAppend(const PL_FileSpec& spec) { return open(spec, "a+b"); }

bool DB_File::Close()
{
    if (!m_file)
        return true;
    const bool written = flushPending();
    // Runs even when the flush failed, so the handle is released; both results must be good for
    // true.
    const int rc = std::fclose(m_file);
    m_file = nullptr;
    return written && rc == 0;
}

unsigned long DB_File::Read(void* buffer, unsigned long n)
{
    if (n == 0)
        return 0;
    if (!m_file)
        throw DB_Exception(DB_Translate("Error reading from file"));
    if (!flushPending())
        throw DB_Exception("Unable to write to file");
    const size_t got = std::fread(buffer, 1, n, m_file);
    // Asking for 8 bytes with 3 left throws the truncated-file text, but those 3 bytes are already
    // in the buffer and the position has moved past them.
    if (got < n) {
        if (std::feof(m_file))
            throw DB_Exception(DB_Translate("Error Reading - Truncated file"));
        throw DB_Exception(DB_Translate("Error reading from file"));
    }
    return got;
}

void DB_File::Write(const void* buffer, unsigned long n)
{
    if (n == 0)
        return;
    if (!m_file)
        throw DB_Exception("Unable to write to file");
    if (m_collect) {
        m_pending.append(static_cast<const char*>(buffer), n);
        // Tested after appending, so 7 MiB pending plus a 2 MiB write goes out as one 9 MiB piece.
        if (m_pending.size() >= kMaxPending && !flushPending())
            throw DB_Exception("Unable to write to file");
        return;
    }
    if (std::fwrite(buffer, 1, n, m_file) < n)
        throw DB_Exception("Unable to write to file");
}

void DB_File::Seek(long offset)
{
    if (m_file && !flushPending())
        throw DB_Exception("Unable to write to file");
    if (m_file)
        std::fseek(m_file, offset, SEEK_CUR);
}

unsigned long DB_File::Pos() const
{
    if (!m_file)
        return 0;
    const long p = std::ftell(m_file);
    // ftell does not see the collected bytes: at 100 with 20 pending, the position is 120.
    return p < 0 ? 0 : static_cast<unsigned long>(p) + m_pending.size();
}

unsigned long DB_File::Size() const { return m_spec.IsValid() ? m_spec.GetFileLength() : 0; }

UT_String DB_File::GetStreamName() const { return m_spec.GetName(true); }

void DB_File::Reset()
{
    if (m_file && !flushPending())
        throw DB_Exception("Unable to write to file");
    if (m_file)
        std::rewind(m_file);
}

unsigned long DB_File::Remaining() const
{
    if (!m_file)
        return 0;
    if (!flushPending())
        throw DB_Exception("Unable to write to file");
    // Appended bytes may still sit in the stdio buffer, where fstat would not count them.
    if (m_writable)
        std::fflush(m_file);
    struct stat st;
    if (fstat(fileno(m_file), &st) != 0 || st.st_size < 0)
        return 0;
    const unsigned long size = static_cast<unsigned long>(st.st_size);
    const unsigned long pos = Pos();
    // The position can lie past the end after a seek; the test gives 0 where the unsigned
    // subtraction would wrap.
    return size > pos ? size - pos : 0;
}

void DB_File::EndOfFile()
{
    if (m_file && !flushPending())
        throw DB_Exception("Unable to write to file");
    if (m_file)
        std::fseek(m_file, 0, SEEK_END);
}

void DB_File::GetStreamPos(long long& pos)
{
    if (!m_file)
        return;
    const off_t p = ftello(m_file);
    // On failure the caller's value is left unchanged.
    if (p >= 0)
        pos = p + static_cast<long long>(m_pending.size());
}

void DB_File::SetStreamPos(const long long& pos)
{
    if (m_file && !flushPending())
        throw DB_Exception("Unable to write to file");
    if (m_file)
        fseeko(m_file, static_cast<off_t>(pos), SEEK_SET);
}
