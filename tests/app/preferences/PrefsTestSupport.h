#pragma once
// The preference tests run against a store of their own in a temporary
// folder and read it back as the user's file, with jq.
#include "app/shell/AppTestSupport.h"

#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QProcess>
#include <QString>

class PrefsStoreTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UserSettings::SetStoreFolders(m_tmp.file("user"), m_tmp.file("machine"));
    }
    void TearDown() override
    {
        UserSettings::SetStoreFolders("", "");
        ShellTest::TearDown();
    }
    QString StoreFile() const
    {
        return QString::fromStdString(UserSettings::UserStoreFolder() + "/" + UserSettings::StoreFileName());
    }
    // jq's raw output for a filter on the store file.
    QString Jq(const QString& filter) const
    {
        QProcess p;
        p.start("jq", {"-r", filter, StoreFile()});
        if (!vztest::WaitForFinished(p, 20000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "jq did not end";
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    static void Put(const char* group, const char* key, int value)
    {
        PR_Preferences::StoreUserPref(UT_String(group), UT_String(key), value);
    }
    static void Put(const char* group, const char* key, const char* value)
    {
        PR_Preferences::StoreUserPref(UT_String(group), UT_String(key), UT_String(value));
    }
    std::string TempPath(const std::string& name) const { return m_tmp.file(name); }

private:
    TestTempDir m_tmp;
};
