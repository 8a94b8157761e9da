/*
 * Collects video sources from two places: a text file with one lavfi source per line, and the
 * video4linux2 devices that libavdevice reports. For the file, readFile checks type and size and
 * hands the bytes to parse, which trims each line, drops unusable or repeated ones and derives a
 * display name. No state is kept between calls. Failures give an empty list, so a caller cannot
 * tell them from having no sources.
 */
#include "IMAQT_DeviceList.h"

#include "IMAQT_Av.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace IMAQT_DeviceList {

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// A byte-order mark (editors write one at the start) counts as leading
// space: the parameter channel drops it from the front of a text.
std::string_view Trim(std::string_view s)
{
    // Loops because spaces and marks may alternate, as in a space, a mark and another space before
    // the text.
    for (;;) {
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        else if (s.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            s.remove_prefix(kByteOrderMark.size());
        else
            break;
    }
    // Dropping '\r' at the end lets files with CRLF line ends work; a '\r' inside the line stays
    // and is refused as a control character.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool HasControlCharacters(std::string_view s)
{
    // With a signed char, bytes from 0x80 up would be negative and count as below 0x20, which
    // would refuse non-ASCII text. A tab inside the line is refused too, as Trim removes tabs only
    // at the ends.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// Well-formed UTF-8 only (no over-long forms, surrogates or code points past
// U+10FFFF): a device's id goes to the program as UTF-8 text and must come
// back the same when the program opens the device.
bool IsUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        // Narrowed below for four lead bytes: e0 80 80 fails because 80 is under a0 (over-long),
        // ed a0 80 because a0 is over 9f (a surrogate), and f4 90 because 90 is over 8f (past the
        // last code point). Lead bytes c0 and c1 fit no branch and are refused.
        unsigned char low = 0x80, high = 0xbf; // the range of the first continuation byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            if (c == 0xe0)
                low = 0xa0;
            else if (c == 0xed)
                high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        // The lead byte and its continuation bytes must all be there: c3 a9 leaves 2 bytes with
        // more = 1 and passes, while a lone c3 leaves 1 and fails. This keeps s[i + k] within the
        // text.
        if (s.size() - i <= more)
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xbf))
                return false;
        }
        i += more + 1;
    }
    return true;
}

} // namespace

// The leading run of letters, digits and underscores, so "testsrc=rate=25" gives "testsrc". A text
// that starts with another character, such as "[a]", is returned whole, so the name is empty only
// for an empty source.
std::string lavfiName(std::string_view source)
{
    std::size_t end = 0;
    while (end < source.size()) {
        const char c = source[end];
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word)
            break;
        ++end;
    }
    return std::string(end ? source.substr(0, end) : source);
}

std::vector<IMAQT_Source> parse(std::string_view bytes)
{
    std::vector<IMAQT_Source> result;
    // The limit counts accepted entries; comments, blank lines and repeats do not use it up.
    while (!bytes.empty() && result.size() < kMaxEntries) {
        const std::size_t newline = bytes.find('\n');
        std::string_view line = bytes.substr(0, newline);
        // The line is cut off before any of the skips below, so each pass makes progress. A last
        // line without a newline takes all that remains.
        bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
        // Measured before trimming, so surrounding spaces and a '\r' count towards the limit.
        if (line.size() > kMaxLineBytes)
            continue;
        line = Trim(line);
        if (line.empty() || line.front() == '#' || HasControlCharacters(line) || !IsUtf8(line))
            continue;
        bool known = false;
        // Compares trimmed text and keeps the first of several equal lines, so the ids in the
        // result are unique.
        for (const IMAQT_Source& s : result)
            known = known || s.id == line;
        if (known)
            continue;
        IMAQT_Source source;
        source.kind = IMAQT_Source::Kind::Lavfi;
        source.id = std::string(line);
        source.name = lavfiName(line);
        result.push_back(std::move(source));
    }
    return result;
}

std::vector<IMAQT_Source> readFile(const std::string& path)
{
    // Only a regular file: a pipe or a device would block the enumeration.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::size_t(st.st_size) > kMaxFileBytes)
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string bytes;
    // Room for one byte over the limit makes a file that is too long show up as such and be
    // refused, not silently cut. A shorter file ends the read early, and gcount() gives the true
    // length.
    bytes.resize(kMaxFileBytes + 1);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    if (bytes.size() > kMaxFileBytes) // grew since it was looked at
        return {};
    return parse(bytes);
}

std::string listFileFromEnvironment()
{
    // An unset variable and an empty one both give an empty path, for which readFile returns no
    // sources.
    const char* path = std::getenv(kListVariable);
    return path ? std::string(path) : std::string();
}

std::vector<IMAQT_Source> listV4L2()
{
    std::vector<IMAQT_Source> result;
    // Must come before the lookup, which finds libavdevice's inputs only once they are registered.
    IMAQT_RegisterDevices();
    const AVInputFormat* format = av_find_input_format("video4linux2");
    if (!format)
        return result;
    AVDeviceInfoList* list = nullptr;
    if (avdevice_list_input_sources(format, nullptr, nullptr, &list) >= 0 && list) {
        for (int i = 0; i < list->nb_devices; ++i) {
            const AVDeviceInfo* info = list->devices[i];
            if (!info || !info->device_name || !*info->device_name)
                continue;
            IMAQT_Source source;
            source.kind = IMAQT_Source::Kind::V4L2;
            source.id = info->device_name;
            // A device without a description goes by its device name, which is also its id.
            source.name = info->device_description && *info->device_description ? info->device_description
                                                                                : info->device_name;
            result.push_back(std::move(source));
        }
    }
    // The strings have been copied into result by now, so freeing the list leaves the sources
    // intact.
    avdevice_free_list_devices(&list);
    return result;
}

} // namespace IMAQT_DeviceList
