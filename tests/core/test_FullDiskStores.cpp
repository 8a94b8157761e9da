// The files the core layer replaces (the preference store, the instance
// stamp) written into a full disk (a file-size limit): the file that was
// there stays whole and no temporary file is left beside it.
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/PR_Preferences.h"
#include "test_PrefsSupport.h"
#include "support/FileSizeLimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

QByteArray Bytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

class FullDiskStores : public PrefsTest {
protected:
    void TearDown() override
    {
        if (UT_MultipleInstancesUtil::Exists())
            UT_MultipleInstancesUtil::Instance()->OnAppClosing();
        UT_MultipleInstancesUtil::SetClock({});
        UT_TempFolder::SetOverride(UT_String());
        PrefsTest::TearDown();
    }
};

} // namespace

TEST_F(FullDiskStores, AWriteCutShortKeepsTheFileThatWasThere)
{
    UT_TempFolder::SetOverride(UT_String(tmp.file("cache") + "/"));
    QDateTime now(QDate(2026, 3, 14), QTime(12, 0, 0));
    UT_MultipleInstancesUtil::SetClock([&now] { return now; });
    struct Row {
        const char* name;
        std::function<std::string()> file;
        std::function<void()> write; // writes the file anew, different bytes each time
        rlim_t limit;                // below the file's size, within the buffer Qt writes it from
    };
    int round = 0;
    const Row rows[] = {
        {"preference store", [&] { return UserFile(); },
         [&] {
             PR_Preferences::StoreUserPref(UT_String("Big"), UT_String("text"),
                                           UT_String(std::string(3000, char('a' + round++ % 26)).c_str()));
         },
         1024},
        {"instance stamp", [] { return UT_MultipleInstancesUtil::Instance()->FilePath().utf8(); },
         [&] {
             now = now.addSecs(60);
             UT_MultipleInstancesUtil::Instance()->LogMyInstance();
         },
         4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.write();
        const std::string path = row.file();
        const QByteArray before = Bytes(path);
        ASSERT_GT(rlim_t(before.size()), row.limit);
        {
            FileSizeLimit limited(row.limit);
            ASSERT_TRUE(limited.IsSet());
            row.write();
        }
        EXPECT_EQ(Bytes(path), before) << "the file that was there";
        const QStringList left = QDir(QFileInfo(QString::fromStdString(path)).absolutePath())
                                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, QStringList{QFileInfo(QString::fromStdString(path)).fileName()}) << "no temporary file";
        // With room again the new bytes go in.
        row.write();
        EXPECT_NE(Bytes(path), before);
    }
}
