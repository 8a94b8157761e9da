// The motion tests read the user's scene preferences: point the preference
// store at a temporary folder so that the user's own settings never enter.
#include "support/PreferencesTestEnv.h"

namespace {

class MotionEnvironment : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences& p) override
    {
        p.m_useLinearSpline = true;
        p.m_createConstantKeyFrame = false;
        p.m_tension = 0.0;
        p.m_continuity = 0.0;
        p.m_bias = 0.0;
    }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new MotionEnvironment);

} // namespace
