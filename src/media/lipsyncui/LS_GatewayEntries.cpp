// The media gateway's lip-sync entries: the windows live here, beside the
// rest of the lip-sync user interface.
#include "media/MMX_MediaGateway.h"
#include "media/lipsyncui/LS_LipSyncProgress.h"
#include "media/lipsyncui/LS_MappingDlg.h"

#include <exception>

SE_SoundConverterProgressIntrf* MMX_MediaGateway::CreateLipSyncProgress(QWidget* parent)
{
    return new CLipSyncProgress(0, parent);
}

bool MMX_MediaGateway::LipSyncMapping(QWidget* parent, const UT_String& soundName,
                                      const std::vector<UT_String>& elements, int& chosen,
                                      std::vector<UT_String>& mapping)
{
    try {
        return LipSyncMappingDlg::Run(parent, soundName, elements, chosen, mapping);
    } catch (const std::exception&) {
        // A missing form was reported when it failed to load.
        return false;
    }
}
