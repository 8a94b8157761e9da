#pragma once
// The media framework's entry, start-up checks and version. The framework
// here is FFmpeg: it is "entered" when its libraries are there in the
// versions the program was built against (same major, minor at least as
// new); a failed attempt is tried again at the next call.
//
// The library probe is the seam tests use to make the libraries look
// missing; the running program honours VZ_MEDIA_HIDE_LIBRARIES (names
// separated by commas, "all" for every one) the same way, so a start-up
// without the framework can be shown.

#include "core/strings/UT_String.h"

#include <string>
#include <vector>

class QT_Init {
public:
    // One library the framework needs, with its versions as
    // (major << 16 | minor << 8 | micro); found 0 when it is not there.
    struct Library {
        std::string name;
        unsigned built = 0;
        unsigned found = 0;
        bool Usable() const;
        // "libavcodec 59.37 (missing)" or "libavcodec 59.37 (found 58.10)".
        std::string Describe() const;
    };
    using Probe = std::vector<Library> (*)();

    // The status of entering the framework: 0 when entered (at once when it
    // was already; the sticky error is cleared then), else kNotEntered.
    static int InitQTML();
    // True when an encoder of pictures exists (the movie and image exports
    // need one).
    static bool CheckForImageCompresionMgr();
    // 0 when the framework cannot be entered or has no picture encoder;
    // otherwise a value above 0x040FFFFF.
    static long GetQuickTimeVersion();
    // Flash tracks are never played by this framework.
    static bool FlashTracksEnabled() { return false; }
    // Shows the missing-framework warning with detail on its second line.
    static void QuickTimeMissingMessage(const UT_String& detail);
    // The warning's text (what QuickTimeMissingMessage shows).
    static UT_String MissingMessageText(const UT_String& detail);
    // The libraries that are missing or too old, described one per entry.
    static std::vector<std::string> MissingLibraries();

    // Leaves the framework (the next InitQTML enters it again).
    static void ExitMovies();
    // The last playback failure no one asked about yet; InitQTML clears it.
    static long GetMoviesStickyError();
    static void SetMoviesStickyError(long status);

    // Replaces the library probe (null: the real one); for tests.
    static void SetProbe(Probe probe);

    static constexpr int kNotEntered = -8961;
    static constexpr long kVersion = 0x05010000;

private:
    struct Init {
        bool entered = false;
        int DoInit();
    };
    static Init sInit;
};
