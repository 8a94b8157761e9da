/*
 * Finds localised texts in .strings files, reading each table at its first look-up and keeping it
 * in memory. Lookup asks PL_Bundle for the file, hands its whole content to Parse and stores the
 * resulting map; Parse walks the content with a Reader and moves the same position itself between
 * quoted texts. One mutex guards the cached tables, and Reset empties them so that later look-ups
 * read the files again.
 */
#include "core/strings/UT_StringTables.h"
#include "core/platform/PL_Bundle.h"

#include <fstream>
#include <sstream>

UT_StringTables& UT_StringTables::Instance()
{
    static UT_StringTables instance;
    return instance;
}

void UT_StringTables::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tables.clear();
}

bool UT_StringTables::Lookup(const std::string& table, const UT_String& key, UT_String& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_tables.find(table);
    // A table without a file is stored as an empty map, so the search for it is not repeated until
    // Reset.
    if (it == m_tables.end()) {
        std::map<UT_String, UT_String> entries;
        std::string path = PL_Bundle::FindResource("", table + ".strings");
        if (!path.empty()) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            entries = Parse(content.str());
        }
        it = m_tables.emplace(table, std::move(entries)).first;
    }
    auto entry = it->second.find(key);
    if (entry == it->second.end())
        return false;
    // Copied out under the lock, so the caller's text outlives a Reset.
    text = entry->second;
    return true;
}

namespace {

struct Reader {
    const std::string& s;
    size_t i = 0;

    void skipBlanksAndComments()
    {
        while (i < s.size()) {
            if (std::isspace(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else if (s.compare(i, 2, "//") == 0) {
                while (i < s.size() && s[i] != '\n')
                    ++i;
            } else if (s.compare(i, 2, "/*") == 0) {
                size_t e = s.find("*/", i + 2);
                i = e == std::string::npos ? s.size() : e + 2;
            } else {
                break;
            }
        }
    }

    bool quoted(UT_String& out)
    {
        if (i >= s.size() || s[i] != '"')
            return false;
        ++i;
        std::string bytes;
        UT_String result;
        auto flush = [&] {
            result += UT_String(bytes);
            bytes.clear();
        };
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\' || i >= s.size()) {
                bytes.push_back(c);
                continue;
            }
            char e = s[i++];
            switch (e) {
            case 'n': bytes.push_back('\n'); break;
            case 't': bytes.push_back('\t'); break;
            case 'r': bytes.push_back('\r'); break;
            case 'u':
            case 'U': {
                unsigned value = 0;
                int n = 0;
                // Takes up to four hex digits, for \U too; a character beyond 0xFFFF needs two
                // escapes, one for each surrogate.
                while (n < 4 && i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) {
                    value = value * 16 + std::stoi(std::string(1, s[i]), nullptr, 16);
                    ++i;
                    ++n;
                }
                flush();
                result.push_back(static_cast<unsigned short>(value));
                break;
            }
            default: bytes.push_back(e); break;
            }
        }
        if (i >= s.size())
            return false;
        ++i; // closing quote
        flush();
        out = result;
        return true;
    }
};

} // namespace

std::map<UT_String, UT_String> UT_StringTables::Parse(const std::string& content)
{
    std::map<UT_String, UT_String> entries;
    Reader r{content};
    while (true) {
        r.skipBlanksAndComments();
        if (r.i >= content.size())
            break;
        UT_String key, value;
        size_t lineStart = r.i;
        bool ok = r.quoted(key);
        if (ok) {
            r.skipBlanksAndComments();
            ok = r.i < content.size() && content[r.i] == '=';
            if (ok) {
                ++r.i;
                r.skipBlanksAndComments();
                ok = r.quoted(value);
            }
            if (ok) {
                r.skipBlanksAndComments();
                if (r.i < content.size() && content[r.i] == ';')
                    ++r.i;
                // A repeated key keeps its last value. The ';' checked above may be absent.
                entries[key] = value;
            }
        }
        if (!ok) { // skip the rest of a malformed line
            // Resuming after the newline guarantees progress, so a bad entry cannot hold the loop
            // in one place.
            size_t e = content.find('\n', std::max(lineStart, r.i));
            r.i = e == std::string::npos ? content.size() : e + 1;
        }
    }
    return entries;
}
