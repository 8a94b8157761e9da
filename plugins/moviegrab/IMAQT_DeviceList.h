#pragma once
// Where the live-video devices come from: the video4linux2 capture nodes
// libavdevice lists, and the lavfi sources named one a line in the file the
// environment variable VZ_MOVIEGRAB_DEVICES names (test pictures such as
// "smptebars" or "testsrc=size=320x240:rate=30"). The file is read again at
// every enumeration and treated as untrusted: it is read only when it is a
// regular file of at most kMaxFileBytes; blank lines and lines starting with
// '#' are skipped; spaces, tabs and byte-order marks around a source are not
// part of it; a line with control characters, one that is not UTF-8 or one
// longer than kMaxLineBytes is refused; a source listed twice is one device;
// at most kMaxEntries are kept.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One device: id (the node or the lavfi source), the name shown, and the
// libavdevice input that opens it.
struct IMAQT_Source {
    enum class Kind { V4L2, Lavfi };
    Kind kind = Kind::Lavfi;
    std::string id;
    std::string name;

    // The libavdevice input format's name: "video4linux2" or "lavfi".
    const char* formatName() const { return kind == Kind::V4L2 ? "video4linux2" : "lavfi"; }
    // "V4L2" or "lavfi".
    const char* protocolID() const { return kind == Kind::V4L2 ? "V4L2" : "lavfi"; }
    bool operator==(const IMAQT_Source& o) const { return kind == o.kind && id == o.id && name == o.name; }
};

namespace IMAQT_DeviceList {

constexpr const char* kListVariable = "VZ_MOVIEGRAB_DEVICES";
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr std::size_t kMaxLineBytes = 1024;
constexpr std::size_t kMaxEntries = 64;

// The lavfi sources of a device-list file's bytes, in file order.
std::vector<IMAQT_Source> parse(std::string_view bytes);
// The name shown for a lavfi source: its first filter's name ("testsrc" for
// "testsrc=size=320x240"), or the source itself when it starts otherwise.
std::string lavfiName(std::string_view source);
// The sources of the file at path (none when it is missing, not a regular
// file or too large).
std::vector<IMAQT_Source> readFile(const std::string& path);
// The path the environment variable names, or empty.
std::string listFileFromEnvironment();
// The video4linux2 capture devices libavdevice lists now.
std::vector<IMAQT_Source> listV4L2();

} // namespace IMAQT_DeviceList
