/*
 * Reads a file line by line from byte positions the caller keeps, through a 64 KB window that
 * moves only when a line might not fit in it. GetLine asks fill for the bytes and cuts the line
 * out; GetTokenPosition walks with GetLine until a line holds the token. GetFloatFromString works
 * on text alone and needs no file.
 */
#include "import/vectorart/IM_FileToken.h"

#include "import/vectorart/VA_Grammar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr size_t kWindow = 1 << 16;
constexpr size_t kLineMax = IM_FileToken::kBufferLength - 1;
} // namespace

IM_FileToken::IM_FileToken(std::FILE* file) : m_file(file)
{
    if (m_file)
        std::rewind(m_file);
}

char IM_FileToken::GetEndOfLine()
{
    if (m_eol == 0)
        m_eol = m_file ? VA_EndOfLine(m_file) : '\n';
    return m_eol;
}

void IM_FileToken::fill(long long pos)
{
    // The window is kept when a whole line's worth lies inside it or the file ends in it. With a
    // full window from 0, position 65025 still fits (65025 + 511 = 65536), while 65026 loads a new
    // window starting there.
    if (m_windowStart >= 0 && pos >= m_windowStart &&
        (pos + static_cast<long long>(kLineMax) <= m_windowStart + static_cast<long long>(m_windowSize) ||
         m_windowReachesEnd))
        return;
    m_window.resize(kWindow);
    m_windowStart = pos;
    m_windowSize = 0;
    // Set before the checks below, so a failed seek leaves an empty window that counts as the end
    // of the file.
    m_windowReachesEnd = true;
    if (!m_file || pos < 0 || std::fseek(m_file, static_cast<long>(pos), SEEK_SET) != 0)
        return;
    m_windowSize = std::fread(m_window.data(), 1, kWindow, m_file);
    m_windowReachesEnd = m_windowSize < kWindow;
    // Reading to the end sets the end-of-file mark on a FILE that belongs to the caller.
    std::clearerr(m_file);
}

void IM_FileToken::GetLine(const long long* from, std::string& line, long long* to)
{
    line.clear();
    *to = *from;
    fill(*from);
    if (*from < m_windowStart)
        return;
    const size_t offset = static_cast<size_t>(*from - m_windowStart);
    if (offset >= m_windowSize)
        return;
    const char* bytes = m_window.data() + offset;
    const size_t available = std::min(kLineMax, m_windowSize - offset);
    // Stands when no line end is found: in a line longer than 511 bytes, or a last line without an
    // end.
    size_t length = available;
    for (size_t i = 0; i < available; ++i) {
        if (bytes[i] == '\n') {
            length = i + 1;
            break;
        }
        if (bytes[i] == '\r') {
            // In "AB\r\nC" the '\r' is at 2, so the length is 4 and the next line starts at C.
            length = (i + 1 < available && bytes[i + 1] == '\n') ? i + 2 : i + 1;
            break;
        }
    }
    *to = *from + static_cast<long long>(length);
    // A NUL shortens the text but not the step: *to already lies past the whole line, so a walk
    // goes on behind it.
    const void* nul = std::memchr(bytes, '\0', length);
    line.assign(bytes, nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : length);
}

bool IM_FileToken::GetTokenPosition(const std::string& token, long long* at, const long long* from)
{
    long long pos = *from;
    std::string line;
    for (;;) {
        long long next = pos;
        GetLine(&pos, line, &next);
        // GetLine leaves the position unmoved at the end of the file, and that is what ends the
        // loop.
        if (next == pos)
            return false;
        const size_t found = line.find(token);
        if (found != std::string::npos) {
            *at = pos + static_cast<long long>(found);
            return true;
        }
        pos = next;
    }
}

bool IM_FileToken::GetFloatFromString(const std::string& text, unsigned n, float* out, char open, char close)
{
    static const char kNumber[] = "0123456789.eE+-";
    unsigned count = 0;
    size_t i = 0;
    while (count < n) {
        // With '(' and ')' the text "Illustrator(TM) 7.0" is walked letter by letter to the
        // bracket, which is then jumped over, and 7.0 is read.
        while (i < text.size() && !(text[i] >= '0' && text[i] <= '9') && text[i] != open)
            ++i;
        if (i >= text.size())
            break;
        if (text[i] == open) {
            const size_t end = text.find(close, i + 1);
            if (end == std::string::npos)
                break;
            i = end + 1;
            continue;
        }
        size_t start = (i > 0 && text[i - 1] == '-') ? i - 1 : i;
        size_t end = i;
        // strchr also matches the NUL that ends kNumber, so a NUL in the text has to be ruled out
        // first.
        while (end < text.size() && text[end] != '\0' && std::strchr(kNumber, text[end]))
            ++end;
        size_t last = end;
        while (last > start && (text[last - 1] == '+' || text[last - 1] == '-'))
            --last;
        float value = 0.0f;
        const std::string number = text.substr(start, last - start);
        if (std::sscanf(number.c_str(), "%f", &value) != 1)
            break;
        out[count++] = value;
        i = end;
    }
    // On false, out may already hold the first numbers.
    return count == n;
}
