// The playback control the application makes when it builds a document's
// common controls.
#include "app/shell/VZS_ComponentFactory.h"
#include "views/playback/CInteractivePlaybackControl.h"

namespace {

struct PlaybackComponents {
    PlaybackComponents()
    {
        VZS_ComponentFactory::Instance().playbackControl = VZS_ComponentFactory::PlaybackControl{
            [](MainApplication* application, SPO_SettingsMgr* settings) -> CInteractivePlaybackControlInterface* {
                return new CInteractivePlaybackControl(application, settings);
            }};
    }
};

const PlaybackComponents g_playbackComponents;

} // namespace
