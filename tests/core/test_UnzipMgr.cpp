/*
 * Drives the unzip cache end to end: archives are built in a temporary folder, by the zip tool or
 * byte by byte, handed to GetUnzipDir, and judged by the returned path, the manager's entry table
 * and what is on disk. The manager and the multiple-instances helper are process-wide objects, so
 * the fixture redirects the temp folder before a test uses them and closes them afterwards.
 * Failure takes two forms that the tests keep apart: an empty path for a missing or refused
 * archive, and a std::runtime_error for a damaged one.
 */
#include "core/cache/UT_UnzipMgr.h"

#include "core/cache/UT_InstanceFile.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

// An unopenable file gives the text "<missing>", so a failed comparison is readable and an absent
// file is not mistaken for an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from this helper only; the calling test is marked failed but runs on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Sets access and modification time in whole seconds. Tests choose the times themselves because
// two archives written within the same second could otherwise carry equal stamps.
void SetModificationTime(const QString& path, time_t seconds)
{
    struct utimbuf times {seconds, seconds};
    ASSERT_EQ(::utime(path.toUtf8().constData(), &times), 0);
}

// Builds an archive of the given files with the zip tool.
void MakeZip(const QString& archive, const std::map<QString, QByteArray>& files)
{
    // The scratch folder is deleted with its contents on return, so the finished archive has to be
    // moved out before then.
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    for (const auto& [name, bytes] : files)
        WriteFile(source.filePath(name), bytes);
    const QString built = source.filePath("built.zip.out");
    QProcess zip;
    zip.setWorkingDirectory(source.path());
    // Arguments go to the tool as a list with no shell between, so entry names holding quotes or
    // $( ) arrive unchanged.
    QStringList args{"-q", "-r", "-X", built};
    for (const auto& [name, bytes] : files)
        args << name;
    zip.start("/usr/bin/zip", args);
    ASSERT_TRUE(vztest::WaitForFinished(zip, 60000));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    // QFile::rename does not overwrite, so an earlier archive of that name is removed first. The
    // final name never appears on the zip command line, which lets tests use names such as "-o
    // [a]*?.zip".
    QFile::remove(archive);
    ASSERT_TRUE(QFile::rename(built, archive));
}

// Hostile entries cannot be made with the zip tool, so these archives are
// written byte by byte: stored entries with Unix attributes.
struct RawEntry {
    // Raw bytes, written as given: "../", backslashes and control characters reach the archive
    // without clean-up.
    QByteArray name;
    QByteArray data;  // the link target for a link
    unsigned mode;    // Unix mode: 0100644 file, 0120777 link, 040755 folder
    unsigned long declared = 0;  // the unpacked size the archive claims, when not 0
};

// Little-endian, as the zip format requires; bits above the low 16 are dropped.
void Put16(QByteArray& out, unsigned v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
// Low half first, so 0x04034b50 is written as 50 4b 03 04, the "PK" signature.
void Put32(QByteArray& out, unsigned long v)
{
    Put16(out, v & 0xffff);
    Put16(out, (v >> 16) & 0xffff);
}

// Builds the local records and the central directory side by side in one pass, then joins them and
// adds the end record. Both copies of an entry's fields must agree, or a reader could reject the
// archive for a reason the test did not intend.
void WriteRawZip(const QString& path, const std::vector<RawEntry>& entries)
{
    QByteArray body, central;
    for (const RawEntry& e : entries) {
        // Computed over the real data, so an entry with a false declared size still has a correct
        // checksum.
        const unsigned long crc =
            crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size()));
        // Taken before the local header is appended, because the central directory must point at
        // the start of that header.
        const unsigned long offset = body.size();
        Put32(body, 0x04034b50);
        Put16(body, 10);  // version needed
        Put16(body, 0);   // flags
        Put16(body, 0);   // stored
        Put16(body, 0);   // time
        Put16(body, 0x21);  // 1980-01-01
        // Only the unpacked size can be overstated; the stored size below stays true, so the
        // records still line up.
        const unsigned long unpacked = e.declared ? e.declared : e.data.size();
        Put32(body, crc);
        Put32(body, e.data.size());
        Put32(body, unpacked);
        Put16(body, e.name.size());
        Put16(body, 0);
        body += e.name;
        body += e.data;

        Put32(central, 0x02014b50);
        // Host number 3 in the high byte tells readers that the external attributes hold a Unix
        // mode. Without it the link and fifo entries would not be recognised as such.
        Put16(central, (3u << 8) | 30u);  // made on Unix
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, e.data.size());
        Put32(central, unpacked);
        Put16(central, e.name.size());
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        // The Unix mode sits in the upper 16 bits: 0120777 is 0xA1FF, so a link gets 0xA1FF0000.
        Put32(central, static_cast<unsigned long>(e.mode) << 16);
        Put32(central, offset);
        central += e.name;
    }
    // The entry count appears twice, for this disk and in total. The directory's offset equals
    // body.size() because the local records start at byte 0.
    QByteArray zip = body + central;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, entries.size());
    Put16(zip, entries.size());
    Put32(zip, central.size());
    Put32(zip, body.size());
    Put16(zip, 0);
    WriteFile(path, zip);
}

// Every item under a folder (links not followed), relative to it.
QStringList Tree(const QString& folder)
{
    QStringList items;
    // Hidden and System are included so that dot files, broken links and fifos show up too; a
    // leftover of an unusual kind would otherwise go unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so sorting is what makes a before and after comparison
    // valid.
    items.sort();
    return items;
}

// Gives each test its own root with a temp folder, a cache root and an archive folder below it.
class UnzipMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QString::fromStdString(m_dir.path());
        m_temp = m_root + "/tmp/";
        m_cacheRoot = m_temp + "UnzipCache/";
        m_archives = m_root + "/archives/";
        QDir().mkpath(m_archives);
        // Has to be set before a test first asks for the manager, so that creating it works on
        // this folder and not on the user's real temp folder.
        UT_TempFolder::SetOverride(UT_String(m_temp));
    }
    void TearDown() override
    {
        // Exists() is asked first because GetInstance() would create a manager just to close it.
        // The manager closes before the instance helper, since what it clears depends on whether
        // another copy is live.
        if (UT_UnzipMgr::Exists())
            UT_UnzipMgr::GetInstance()->OnAppClosing();
        if (UT_MultipleInstancesUtil::Exists())
            UT_MultipleInstancesUtil::Instance()->OnAppClosing();
        // Drops a shifted clock a test may have installed, which would otherwise carry over into
        // the next test.
        UT_MultipleInstancesUtil::SetClock({});
        UT_TempFolder::SetOverride(UT_String());
    }

    // Each call rebuilds the archive at the same path, so its modification time is fresh unless
    // the test sets one.
    QString Sample()
    {
        const QString archive = m_archives + "sample.zip";
        MakeZip(archive, {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
        return archive;
    }

    // Lists files as well as folders, so a stray file in the cache root also counts. The list is
    // empty if the root does not exist.
    QStringList CacheFolders() const
    {
        return QDir(m_cacheRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TestTempDir m_dir;
    // The folder paths end in a slash, apart from m_root, because tests append names to them
    // directly.
    QString m_root, m_temp, m_cacheRoot, m_archives;
};

TEST_F(UnzipMgrTest, UnpacksOnceAndReusesTheFolderWhileTheArchiveIsUnchanged)
{
    const QString archive = Sample();
    SetModificationTime(archive, 1700000000);
    UT_UnzipMgr* mgr = UT_UnzipMgr::GetInstance();
    EXPECT_EQ(UT_UnzipMgr::GetInstance(), mgr);
    EXPECT_TRUE(UT_MultipleInstancesUtil::Exists());

    const QString first = mgr->GetUnzipDir(UT_String(archive), false).ToQString();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(m_cacheRoot));
    // Cache folders are named by a UUID in braces, and the returned path keeps a trailing slash so
    // that names can be appended.
    EXPECT_TRUE(first.endsWith("}/"));
    EXPECT_EQ(ReadAll(first + "a.txt"), "alpha");
    EXPECT_EQ(ReadAll(first + "sub/b.txt"), "beta");

    ASSERT_EQ(mgr->Entries().size(), 1u);
    const UT_UnzipMgr::CacheEntry& entry = mgr->Entries().begin()->second;
    EXPECT_EQ(mgr->Entries().begin()->first.ToQString(), archive);
    EXPECT_EQ(entry.modificationTime, 1700000000u);
    EXPECT_EQ(entry.folder.ToQString(), first);
    // The use time comes from the real clock, hence a tolerance of a minute instead of an exact
    // value.
    EXPECT_NEAR(double(entry.lastUseTime), double(QDateTime::currentSecsSinceEpoch()), 60.0);

    // Reused without unpacking again: a file removed from the cache stays removed.
    ASSERT_TRUE(QFile::remove(first + "a.txt"));
    EXPECT_EQ(mgr->GetUnzipDir(UT_String(archive), false).ToQString(), first);
    EXPECT_FALSE(QFileInfo::exists(first + "a.txt"));
    EXPECT_EQ(CacheFolders().size(), 1);
}

TEST_F(UnzipMgrTest, ChangedArchiveOrRefreshUnpacksIntoANewFolder)
{
    const QString archive = Sample();
    SetModificationTime(archive, 1700000000);
    UT_UnzipMgr* mgr = UT_UnzipMgr::GetInstance();
    const QString first = mgr->GetUnzipDir(UT_String(archive), false).ToQString();
    ASSERT_FALSE(first.isEmpty());

    MakeZip(archive, {{"a.txt", "changed"}});
    // A hundred seconds later than the time recorded for the first unpacking, which is what makes
    // the entry stale.
    SetModificationTime(archive, 1700000100);
    const QString second = mgr->GetUnzipDir(UT_String(archive), false).ToQString();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    // Replacing an entry also deletes the folder it used, so earlier paths handed out for this
    // archive stop being valid.
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(ReadAll(second + "a.txt"), "changed");
    EXPECT_EQ(mgr->Entries().at(UT_String(archive)).modificationTime, 1700000100u);

    // An older archive than the one unpacked is taken as unchanged.
    SetModificationTime(archive, 1600000000);
    EXPECT_EQ(mgr->GetUnzipDir(UT_String(archive), false).ToQString(), second);

    // The archive's time is now older than the recorded one, so without the refresh argument this
    // call would return the second folder again.
    const QString third = mgr->GetUnzipDir(UT_String(archive), true).ToQString();
    ASSERT_FALSE(third.isEmpty());
    EXPECT_NE(third, second);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(ReadAll(third + "a.txt"), "changed");
    EXPECT_EQ(CacheFolders(), QStringList{QDir(third).dirName()});

    mgr->ClearCacheEntry(UT_String(archive));
    EXPECT_TRUE(mgr->Entries().empty());
    EXPECT_FALSE(QFileInfo::exists(third));
}

TEST_F(UnzipMgrTest, MissingArchiveIsAFailure)
{
    UT_UnzipMgr* mgr = UT_UnzipMgr::GetInstance();
    EXPECT_TRUE(mgr->GetUnzipDir(UT_String(m_archives + "none.zip"), false).empty());
    // An existing path is not enough; it must be a file.
    EXPECT_TRUE(mgr->GetUnzipDir(UT_String(m_archives), false).empty());  // a folder
    EXPECT_TRUE(mgr->Entries().empty());
    EXPECT_TRUE(CacheFolders().isEmpty());

    // An archive gone since it was unpacked is no longer served from the cache.
    const QString archive = Sample();
    const QString folder = mgr->GetUnzipDir(UT_String(archive), false).ToQString();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QFile::remove(archive));
    // The same call that reports the failure also drops the entry and deletes its folder.
    EXPECT_TRUE(mgr->GetUnzipDir(UT_String(archive), false).empty());
    EXPECT_TRUE(mgr->Entries().empty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(UnzipMgrTest, DamagedArchiveThrowsAndLeavesNothing)
{
    // One that is no archive at all, and one whose listing is sound but whose
    // data fails its check while unpacking.
    const QString garbage = m_archives + "garbage.zip";
    // Begins with a genuine local header signature, so a check of the first four bytes alone would
    // accept it.
    WriteFile(garbage, "PK\x03\x04 this is not really an archive");
    const QString corrupt = m_archives + "corrupt.zip";
    WriteRawZip(corrupt, {{"ok.txt", "fine", 0100644}});
    {
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The local header is 30 bytes and "ok.txt" is 6, so offset 36 is the first data byte.
        // "fine" becomes "gine" while the recorded checksum still belongs to "fine".
        ASSERT_TRUE(file.seek(30 + 6));  // the stored data after the local header and name
        file.write("g");
    }
    UT_UnzipMgr* mgr = UT_UnzipMgr::GetInstance();
    for (const QString& archive : {garbage, corrupt}) {
        SCOPED_TRACE(archive.toStdString());
        try {
            mgr->GetUnzipDir(UT_String(archive), false);
            // Records a failure without throwing, so the catch below does not swallow it.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Cannot open file!");
        }
        EXPECT_TRUE(mgr->Entries().empty());
        EXPECT_TRUE(CacheFolders().isEmpty());
        // The cache root itself may remain, but no half-filled scratch folder beside it.
        EXPECT_EQ(QDir(m_temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"UnzipCache"});
    }
}

TEST_F(UnzipMgrTest, HostileArchivesAreRefusedAndWriteNothingOutside)
{
    const QByteArray outside = (m_root + "/outside").toUtf8();
    // The folder really exists, so writing through a link to it would succeed and be seen; a
    // missing target would hide the mistake.
    QDir().mkpath(m_root + "/outside");
    const std::vector<RawEntry> benign{{"ok.txt", "fine", 0100644}};
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
    };
    // Some names climb only after a rewrite: "..\\escaped.txt" if backslashes count as separators,
    // ".\x01./escaped.txt" if the control character is dropped. The declared sizes stay below
    // 0xFFFFFFFF, which in a zip header would mean that the size is held in a Zip64 field.
    const std::vector<Case> cases{
        {"parent entry", {{"ok.txt", "fine", 0100644}, {"../escaped.txt", "x", 0100644}}},
        {"parent inside a path", {{"sub/../../escaped.txt", "x", 0100644}}},
        {"absolute entry", {{m_root.toUtf8() + "/abs_escaped.txt", "x", 0100644}}},
        {"backslash parent", {{"..\\escaped.txt", "x", 0100644}}},
        {"control character parent", {{".\x01./escaped.txt", "x", 0100644}}},
        {"link then write through it", {{"link", outside, 0120777}, {"link/planted.txt", "x", 0100644}}},
        {"link alone", {{"ok.txt", "fine", 0100644}, {"passwd", "/etc/passwd", 0120777}}},
        {"fifo", {{"pipe", "", 010644}}},
        // Three small entries claiming 4 GiB each: more than the archive may unpack to.
        {"declared size",
         {{"a", "x", 0100644, 0xFFFFFFF0ul}, {"b", "x", 0100644, 0xFFFFFFF0ul}, {"c", "x", 0100644, 0xFFFFFFF0ul}}},
    };
    UT_UnzipMgr* mgr = UT_UnzipMgr::GetInstance();
    // Created up front so that its first appearance does not show up as a difference between the
    // tree listings.
    QDir().mkpath(m_cacheRoot);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = m_archives + QString("hostile%1.zip").arg(n++);
        WriteRawZip(archive, c.entries);
        // Taken after the archive is written, so any difference afterwards comes from the
        // unpacking.
        const QStringList before = Tree(m_root);
        EXPECT_TRUE(mgr->GetUnzipDir(UT_String(archive), false).empty());
        EXPECT_EQ(Tree(m_root), before);
        EXPECT_TRUE(CacheFolders().isEmpty());
        EXPECT_TRUE(mgr->Entries().empty());

        // Called directly, the folder is left empty.
        const QString target = m_root + "/target";
        // UnZip needs an existing destination folder; without it the refusal would prove nothing
        // about the entries.
        QDir().mkpath(target);
        EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(UT_String(archive), UT_String(target)));
        EXPECT_TRUE(Tree(target).isEmpty());
        EXPECT_TRUE(QDir(target).removeRecursively());
        EXPECT_TRUE(Tree(m_root + "/outside").isEmpty());
    }
    // From m_root/target, "../escaped.txt" lands here, so this covers the direct calls. Climbing
    // out of a cache folder ends inside the cache root, which the tree comparison covers.
    EXPECT_FALSE(QFileInfo::exists(m_root + "/escaped.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_root + "/abs_escaped.txt"));

    // The same writer makes an acceptable archive, so the refusals above are the entries'.
    WriteRawZip(m_archives + "benign.zip", benign);
    const QString folder = mgr->GetUnzipDir(UT_String(m_archives + "benign.zip"), false).ToQString();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(ReadAll(folder + "ok.txt"), "fine");
}

TEST_F(UnzipMgrTest, ArchiveAndEntryNamesNeverRunACommand)
{
    const QString marker = "PWNED";
    // Each name would create the marker, or be read as an option or a pattern, if it were pasted
    // into a shell command line.
    const QStringList names{
        "it's \"quoted\" $(touch PWNED) `touch PWNED`.zip",
        "-o [a]*?.zip",
        "; touch PWNED #",
    };
    UT_UnzipMgr* mgr = UT_UnzipMgr::GetInstance();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString archive = m_archives + name;
        MakeZip(archive, {{"a.txt", "alpha"}, {"b \"$(touch PWNED)\".txt", "beta"}});
        const QString folder = mgr->GetUnzipDir(UT_String(archive), false).ToQString();
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_EQ(ReadAll(folder + "a.txt"), "alpha");
        EXPECT_EQ(ReadAll(folder + "b \"$(touch PWNED)\".txt"), "beta");
        // A relative touch writes into the working directory of whatever ran it, so the marker is
        // looked for in each likely one: the unpack folder, the archive folder and the test's own
        // directory.
        EXPECT_FALSE(QFileInfo::exists(folder + marker));
        EXPECT_FALSE(QFileInfo::exists(m_archives + marker));
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(marker)));
        EXPECT_FALSE(Tree(m_root).contains(marker));
    }
    EXPECT_EQ(mgr->Entries().size(), size_t(names.size()));
}

TEST_F(UnzipMgrTest, QuittingKeepsTheFoldersOfAnotherLiveCopy)
{
    const QString archive = Sample();
    UT_UnzipMgr* mgr = UT_UnzipMgr::GetInstance();
    const QString ours = mgr->GetUnzipDir(UT_String(archive), false).ToQString();
    ASSERT_FALSE(ours.isEmpty());
    // Made by hand in the cache root, so the manager has no entry for it, just as with a folder of
    // another process.
    const QString theirs = m_cacheRoot + QUuid::createUuid().toString() + "/";
    WriteFile(theirs + "x.txt", "theirs");
    // Clearing removes a link found in a cache folder, never what it points to.
    WriteFile(m_root + "/outside/keep.txt", "keep");
    // The link points to a folder, so a recursive delete that followed it would remove keep.txt.
    ASSERT_TRUE(QFile::link(m_root + "/outside", ours + "escape"));

    // Another copy announced itself a moment ago.
    const QString otherStamp = m_temp + QUuid::createUuid().toString() + ".ins";
    {
        QFile file(otherStamp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream out(&file);
        out << QDateTime::currentDateTime().addSecs(-30);
    }
    mgr->OnAppClosing();
    EXPECT_FALSE(UT_UnzipMgr::Exists());
    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_EQ(ReadAll(theirs + "x.txt"), "theirs");
    EXPECT_EQ(ReadAll(m_root + "/outside/keep.txt"), "keep");

    // With that copy gone, a new manager clears the whole cache at once.
    UT_MultipleInstancesUtil::SetClock([] { return QDateTime::currentDateTime().addSecs(601); });
    // Creating the manager is enough to trigger the clearing; no archive is requested here.
    mgr = UT_UnzipMgr::GetInstance();
    EXPECT_FALSE(QFileInfo::exists(theirs));
    EXPECT_FALSE(QFileInfo::exists(m_cacheRoot));
    EXPECT_FALSE(QFileInfo::exists(otherStamp));
}

TEST_F(UnzipMgrTest, FolderNamesAndModificationTimes)
{
    const QString a = UT_UnzipMgr::GetNextCacheFolder().ToQString();
    const QString b = UT_UnzipMgr::GetNextCacheFolder().ToQString();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(m_cacheRoot));
    // Cutting off the cache root and the final slash leaves the braced UUID; fromString gives a
    // null UUID for text it cannot parse.
    EXPECT_FALSE(QUuid::fromString(a.mid(m_cacheRoot.size()).chopped(1)).isNull());
    // The call only picks a name; creating the folder is left to the caller.
    EXPECT_FALSE(QFileInfo::exists(a));

    const QString file = m_archives + "file.bin";
    WriteFile(file, "x");
    SetModificationTime(file, 1234567890);
    // Zero stands for "no time": a folder, a missing file and an empty path give it alike.
    const std::pair<QString, uint32_t> cases[] = {
        {file, 1234567890u}, {m_archives, 0u}, {m_archives + "missing", 0u}, {QString(), 0u}};
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(UT_UnzipMgr::GetLastModificationUTCTime(UT_String(path)), expected) << path.toStdString();

    // The destination must already be a folder: neither a missing path nor a file in its place is
    // accepted.
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(UT_String(Sample()), UT_String(m_root + "/no-such-folder")));
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(UT_String(Sample()), UT_String(file)));
}

} // namespace
