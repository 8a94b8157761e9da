// The scene-tool tests read the user's scene preferences: the preference
// store points at a temporary folder so the user's own settings never enter.
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/test_ConfigSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class SceneToolsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        EnsureTestCoreConfig();
        UserSettings::SetStoreFolders(m_tmp.file("user"), m_tmp.file("machine"));
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_useLinearSpline = true;
        p->m_createConstantKeyFrame = false;
        p->m_shouldSnapLastFrame = false;
    }

private:
    TestTempDir m_tmp;
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new SceneToolsEnvironment);

} // namespace
