// The panel tests on the editor window: the preference store points at a
// temporary folder so the user's own settings never enter.
#include "support/PreferencesTestEnv.h"

namespace {

class PanelsGLEnvironment : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences&) override {}
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new PanelsGLEnvironment);

} // namespace
