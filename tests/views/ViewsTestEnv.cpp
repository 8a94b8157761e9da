// The tool-framework tests run with the product's configuration (its override
// keys) and a preference store in a temporary folder.
#include "app/VZSCoreConfig.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/UT_ConfigStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class ViewsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
        UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
        UserSettings::SetStoreFolders(m_tmp.file("user"), m_tmp.file("machine"));
    }

private:
    TestTempDir m_tmp;
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new ViewsEnvironment);

} // namespace
