/*
 * Checks how running copies of the program find each other through stamp files in a private
 * temporary folder. Each copy writes a file named after its id, holding the time of its last
 * refresh, and a copy looking for others reads the age of their stamps and deletes files that are
 * stale or unreadable. The fixture redirects the folder and replaces the clock, both static state,
 * so tests can set exact ages without waiting. The last test starts this same program as a second
 * process and talks to it over its standard streams, using real time.
 */
#include "core/cache/UT_InstanceFile.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_ConfigCore.h"
#include "support/TempDir.h"
#include "test_ConfigSupport.h"
#include "support/RunQueueClock.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 14), QTime(12, 0, 0));

// Files are written with QDataStream, the encoding that ReadStamp also expects from the program's
// own files. A failed ASSERT leaves only this helper, not the test that called it.
void WriteStamp(const QString& path, const QDateTime& stamp)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QDataStream out(&file);
    out << stamp;
}

// A file that cannot be opened gives an invalid date, which does not equal any real stamp, so the
// caller's comparison fails.
QDateTime ReadStamp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDateTime();
    QDataStream in(&file);
    QDateTime stamp;
    in >> stamp;
    return stamp;
}

// Returns a path only and creates nothing. The folder must end in a slash because the name is
// appended directly.
QString ForeignFile(const QString& folder)
{
    return folder + QUuid::createUuid().toString() + ".ins";
}

class InstanceFileTest : public ::testing::Test {
protected:
    // The folder is named but not created here, which leaves its creation to the code under test.
    // The clock reads m_now at each call, so a test moves time by assigning to it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = QString::fromStdString(m_dir.path()) + "/tmp/";
        UT_TempFolder::SetOverride(UT_String(m_folder));
        UT_MultipleInstancesUtil::SetClock([this] { return m_now; });
    }
    void TearDown() override
    {
        // Asking Exists() first avoids creating an instance just to close it. Closing comes before
        // the resets, while the folder override and the clock still apply.
        if (UT_MultipleInstancesUtil::Exists())
            UT_MultipleInstancesUtil::Instance()->OnAppClosing();
        // The clock captured this fixture, so it has to be dropped before the fixture is
        // destroyed.
        UT_MultipleInstancesUtil::SetClock({});
        UT_TempFolder::SetOverride(UT_String());
    }

    TestTempDir m_dir;
    QString m_folder;
    QDateTime m_now = kNow;
};

TEST_F(InstanceFileTest, TemporaryFolderIsPrivateToTheUser)
{
    const UT_String folder = UT_TempFolder::Get();
    EXPECT_EQ(folder.ToQString(), m_folder);
    struct stat st {};
    ASSERT_EQ(::lstat(m_folder.toUtf8().constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask 07777 takes in the setuid, setgid and sticky bits too, so none of them may be set
    // either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // An existing folder open to others is narrowed.
    const std::string open = m_dir.file("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    // The umask may reduce the mode given to mkdir; chmod makes sure the folder really starts at
    // 0777.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    EXPECT_TRUE(UT_TempFolder::MakePrivate(UT_String(open.c_str())));
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A link in its place, a file, or a relative path is refused.
    const std::string link = m_dir.file("link");
    ASSERT_EQ(::symlink(open.c_str(), link.c_str()), 0);
    // The target is a folder that was just accepted, so the refusal can only come from the link
    // itself.
    EXPECT_FALSE(UT_TempFolder::MakePrivate(UT_String(link.c_str())));
    const std::string file = m_dir.file("file");
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    EXPECT_FALSE(UT_TempFolder::MakePrivate(UT_String(file.c_str())));
    EXPECT_FALSE(UT_TempFolder::MakePrivate(UT_String("relative/folder")));
    // The root folder, which a folder path that came out empty names, is never narrowed.
    struct stat rootBefore {};
    ASSERT_EQ(::stat("/", &rootBefore), 0);
    // Both spellings name the root folder, so comparing the path with "/" alone would not be
    // enough.
    for (const char* root : {"/", "//"}) {
        EXPECT_FALSE(UT_TempFolder::MakePrivate(UT_String(root))) << root;
        EXPECT_NE(PL_FileSpec(UT_String(root)).CreatePrivateFolder(), 0) << root;
        struct stat rootAfter {};
        ASSERT_EQ(::stat("/", &rootAfter), 0);
        if ((rootAfter.st_mode & 07777) != (rootBefore.st_mode & 07777))
            ::chmod("/", rootBefore.st_mode & 07777); // put the machine back before failing
        EXPECT_EQ(rootAfter.st_mode & 07777, rootBefore.st_mode & 07777) << root;
    }

    // A folder that belongs to someone else is refused and left as it is.
    if (::geteuid() == 0) {
        // Giving a folder to another owner needs root rights, so this part runs only for that
        // user.
        const std::string foreign = m_dir.file("foreign");
        ASSERT_EQ(::mkdir(foreign.c_str(), 0755), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(UT_TempFolder::MakePrivate(UT_String(foreign.c_str())));
        UT_TempFolder::SetOverride(UT_String(foreign.c_str()));
        // Get() answers with an empty path when the folder cannot be made private, so callers have
        // to check for that before adding a file name.
        EXPECT_TRUE(UT_TempFolder::Get().empty());
        ASSERT_EQ(::stat(foreign.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
    }
}

TEST_F(InstanceFileTest, TemporaryFolderIsTheConfiguredOne)
{
    EnsureTestCoreConfig();
    // The fixture's override is removed so that the configured path is what applies.
    UT_TempFolder::SetOverride(UT_String());
    const QString configured = UT_CoreConfig::GetConfig(UT_ConfigCore::kString2_TemporaryFolder).ToQString();
    ASSERT_FALSE(configured.isEmpty());
    EXPECT_EQ(UT_TempFolder::GetConfigured().ToQString(), configured);
    EXPECT_TRUE(configured.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/"));
    EXPECT_TRUE(configured.endsWith("/"));
}

TEST_F(InstanceFileTest, InstanceWritesItsStampAndRefreshesIt)
{
    UT_MultipleInstancesUtil* util = UT_MultipleInstancesUtil::Instance();
    EXPECT_EQ(UT_MultipleInstancesUtil::Instance(), util);
    const QString id = util->Id().ToQString();
    EXPECT_TRUE(id.startsWith('{') && id.endsWith('}'));
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    const QString path = m_folder + id + ".ins";
    EXPECT_EQ(util->FilePath().ToQString(), path);
    // The stamp is there before any call to LogMyInstance, so creating the instance already
    // announces it.
    EXPECT_EQ(ReadStamp(path), kNow);

    const QTimer* timer = util->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // The interval is 300000 ms, or 300 seconds, half the 600 seconds a stamp stays valid. If one
    // refresh is missed, the stamp is 600 seconds old at the next one and still counts as alive.
    EXPECT_EQ(timer->interval(), 300000);
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_TRUE(timer->isActive());

    m_now = kNow.addSecs(300);
    // Called directly in place of the timer, since only the replaced clock has moved.
    util->LogMyInstance();
    EXPECT_EQ(ReadStamp(path), kNow.addSecs(300));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files).size(), 1);  // no temporary left beside it

    // Closing removes the file and ends the instance, so util is not used after this.
    util->OnAppClosing();
    EXPECT_FALSE(UT_MultipleInstancesUtil::Exists());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(InstanceFileTest, LivenessFollowsTheAgeOfTheStamp)
{
    const UT_MultipleInstancesUtil* util = UT_MultipleInstancesUtil::Instance();
    struct Case {
        qint64 ageSeconds;
        bool alive;
    };
    // The limit is inclusive: 600 seconds is alive, 601 is not. An age of -30 is a stamp from the
    // future, 12:00:30 against a clock at 12:00:00, and counts as alive.
    const Case cases[] = {{0, true}, {599, true}, {600, true}, {601, false}, {86400, false}, {-30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageSeconds);
        const QString other = ForeignFile(m_folder);
        WriteStamp(other, kNow.addSecs(-c.ageSeconds));
        EXPECT_EQ(util->IsThereOtherInstance(), c.alive);
        EXPECT_EQ(QFileInfo::exists(other), c.alive);  // stale files are deleted on the way
        // A live file survives the check and would make the next case see another copy, so it is
        // removed by hand.
        QFile::remove(other);
    }
}

TEST_F(InstanceFileTest, StaleAndDamagedFilesOfOthersAreDeletedOwnFileIsIgnored)
{
    // This copy's own stamp is old, yet it never counts as another copy.
    m_now = kNow.addSecs(-100000);
    const UT_MultipleInstancesUtil* util = UT_MultipleInstancesUtil::Instance();
    const QString own = util->FilePath().ToQString();
    // The clock returns to kNow after the instance has written its stamp, which makes that stamp
    // 100000 seconds old, far past the limit of 600.
    m_now = kNow;

    const QString stale = ForeignFile(m_folder);
    WriteStamp(stale, kNow.addSecs(-601));
    const QString empty = ForeignFile(m_folder);
    QFile(empty).open(QIODevice::WriteOnly);
    const QString garbage = ForeignFile(m_folder);
    {
        // The inner scope closes the file, so its bytes are on disk before the folder is searched.
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a stamp at all, just some bytes");
    }
    // The stamp is fresh but the extension differs, so this file must neither count as a copy nor
    // be deleted.
    const QString unrelated = m_folder + QUuid::createUuid().toString() + ".txt";
    WriteStamp(unrelated, kNow);

    EXPECT_FALSE(util->IsThereOtherInstance());
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_FALSE(QFileInfo::exists(garbage));
    EXPECT_TRUE(QFileInfo::exists(unrelated));

    const QString live = ForeignFile(m_folder);
    WriteStamp(live, kNow.addSecs(-10));
    EXPECT_TRUE(util->IsThereOtherInstance());
    EXPECT_TRUE(QFileInfo::exists(live));
}

// Another process of this same test program, started by the test below: it
// announces itself in the given folder and answers "check" and "quit" lines.
TEST(InstanceHelperProcess, Run)
{
    // In an ordinary run of the whole suite the variable is unset and this test skips itself.
    const QByteArray folder = qgetenv("VZ_INSTANCE_HELPER_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run only as the helper of another test";
    UT_TempFolder::SetOverride(UT_String(folder.constData()));
    UT_MultipleInstancesUtil* util = UT_MultipleInstancesUtil::Instance();
    // The id is printed after Instance() has written the file, so whoever reads this line can rely
    // on the file. std::endl flushes, without which the reader could wait on buffered text.
    std::cout << "VZHELPER id=" << util->Id().utf8() << std::endl;
    std::string command;
    // The loop also ends when the input is closed, so the helper does not linger if its parent
    // goes away.
    while (std::getline(std::cin, command)) {
        if (command == "check")
            std::cout << "VZHELPER other=" << (util->IsThereOtherInstance() ? 1 : 0) << std::endl;
        else if (command == "quit")
            break;
    }
    util->OnAppClosing();
    UT_TempFolder::SetOverride(UT_String());
}

TEST_F(InstanceFileTest, TwoProcessesSharingTheFolderSeeEachOther)
{
    // The helper sets no clock of its own, so this process drops the fixed one too; otherwise the
    // two would measure ages against different times.
    UT_MultipleInstancesUtil::SetClock({});
    ASSERT_FALSE(UT_TempFolder::Get().empty());

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VZ_INSTANCE_HELPER_FOLDER", m_folder);
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InstanceHelperProcess.Run"});
    ASSERT_TRUE(helper.waitForStarted(60000));

    // Returns the rest of the first line that starts with the tag and skips others, such as the
    // test framework's own output. A timeout or an ended helper gives an empty result, which
    // matches neither "0" nor "1".
    auto readTagged = [&helper](const QByteArray& tag) -> QByteArray {
        for (;;) {
            while (!helper.canReadLine()) {
                if (!helper.waitForReadyRead(120000))
                    return QByteArray();
            }
            const QByteArray line = helper.readLine().trimmed();
            if (line.startsWith(tag))
                return line.mid(tag.size());
        }
    };

    const QByteArray helperId = readTagged("VZHELPER id=");
    ASSERT_FALSE(helperId.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_folder + QString::fromUtf8(helperId) + ".ins"));

    // Before this process announces itself, the helper sees nobody.
    helper.write("check\n");
    EXPECT_EQ(readTagged("VZHELPER other="), "0");

    // The first call to Instance() comes only now, since it writes the stamp that turns the
    // helper's answer from 0 to 1.
    const UT_MultipleInstancesUtil* util = UT_MultipleInstancesUtil::Instance();
    EXPECT_NE(util->Id().ToQString().toUtf8(), helperId);
    EXPECT_TRUE(util->IsThereOtherInstance());
    helper.write("check\n");
    EXPECT_EQ(readTagged("VZHELPER other="), "1");

    helper.write("quit\n");
    helper.closeWriteChannel();
    ASSERT_TRUE(vztest::WaitForFinished(helper, 120000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_folder + QString::fromUtf8(helperId) + ".ins"));
    // The helper deleted its file on closing, so it disappears from view at once, without waiting
    // for its stamp to age.
    EXPECT_FALSE(util->IsThereOtherInstance());
}

} // namespace
