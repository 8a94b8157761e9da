#pragma once
// A test program's environment whose preference store lives in a temporary
// folder, so the user's own settings never enter; Prepare sets the scene
// preferences the program's tests assume.
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/test_ConfigSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

class TempPreferencesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        EnsureTestCoreConfig();
        UserSettings::SetStoreFolders(m_tmp.file("user"), m_tmp.file("machine"));
        Prepare(*PR_Preferences::GetInstance());
    }

protected:
    virtual void Prepare(PR_Preferences& preferences) = 0;

private:
    TestTempDir m_tmp;
};
