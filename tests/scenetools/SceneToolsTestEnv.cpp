// The scene-tool tests read the user's scene preferences: the preference
// store points at a temporary folder so the user's own settings never enter.
#include "support/PreferencesTestEnv.h"

namespace {

class SceneToolsEnvironment : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences& p) override
    {
        p.m_useLinearSpline = true;
        p.m_createConstantKeyFrame = false;
        p.m_shouldSnapLastFrame = false;
    }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new SceneToolsEnvironment);

} // namespace
