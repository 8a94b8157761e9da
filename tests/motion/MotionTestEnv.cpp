// The motion tests read the user's scene preferences: point the preference
// store at a temporary folder so that the user's own settings never enter.
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/test_ConfigSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class MotionEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        EnsureTestCoreConfig();
        UserSettings::SetStoreFolders(m_tmp.file("user"), m_tmp.file("machine"));
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_useLinearSpline = true;
        p->m_createConstantKeyFrame = false;
        p->m_tension = 0.0;
        p->m_continuity = 0.0;
        p->m_bias = 0.0;
    }

private:
    TestTempDir m_tmp;
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new MotionEnvironment);

} // namespace
