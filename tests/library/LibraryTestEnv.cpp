// The library tests write preferences: the store lives in a temporary folder.
#include "support/PreferencesTestEnv.h"

namespace {
class LibraryEnvironment : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences&) override {}
};
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);
} // namespace
