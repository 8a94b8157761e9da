// What the media library gives the program when it loads: the movie
// playback dialog.
#include "app/shell/VZS_ComponentFactory.h"
#include "core/platform/PL_FileSpecs.h"
#include "media/MMX_QuickTimePlaybackDlg.h"

namespace {

struct MediaComponents {
    MediaComponents()
    {
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        if (!factory.playbackDialogs)
            factory.playbackDialogs.emplace();
        factory.playbackDialogs->playMovie = [](const PL_FileSpec& file, bool controls, bool loop,
                                                const UT_String* report, QWidget* parent) {
            MMX_QuickTimePlaybackDlg::DoPlayBack(file, controls, loop, report, parent);
        };
        // Failures surface as exceptions of the playback itself: nothing
        // stays behind to ask about afterwards.
        factory.playbackDialogs->stickyError = [] { return 0; };
        factory.playbackDialogs->clearStickyError = [] {};
    }
};

const MediaComponents g_mediaComponents;

} // namespace
