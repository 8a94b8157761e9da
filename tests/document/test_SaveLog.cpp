#include "DocumentTestSupport.h"

#include "document/project/AS_CompositionOrder.h"
#include "document/storage/DB_FileIO.h"
#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Entry = DB_SaveLog::Entries::Entry;
using Listing = std::map<std::string, long long>;

PL_FileSpec Spec(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

// Counts every file operation; can fail the n-th rename, move or copy, or
// stop the process after the n-th operation of any kind (everything later
// is silently dropped, as if the machine had gone down).
class SeamOps : public DB_FileOperations {
public:
    int failMoveAt = 0;  // 1-based among renames, moves and copies; 0 never
    int failSyncAt = 0;  // 1-based among syncs
    int stopAfter = -1;  // operations allowed before the stop; -1 never
    std::string failMoveOn; // fails the rename, move or copy logged so
    int count = 0, moves = 0, syncs = 0;
    std::vector<std::string> log;

    int Rename(const PL_FileSpec& item, const UT_String& name) override
    {
        return op("rename " + item.GetName(true).utf8(), true, [&] { return DB_FileOperations::Rename(item, name); });
    }
    int Move(const PL_FileSpec& a, const PL_FileSpec& b) override
    {
        return op("move " + a.GetName(true).utf8(), true, [&] { return DB_FileOperations::Move(a, b); });
    }
    int Copy(const PL_FileSpec& a, const PL_FileSpec& b) override
    {
        return op("copy " + a.GetName(true).utf8(), true, [&] { return DB_FileOperations::Copy(a, b); });
    }
    int Delete(const PL_FileSpec& item) override
    {
        return op("delete " + item.GetName(true).utf8(), false, [&] { return DB_FileOperations::Delete(item); });
    }
    int Sync(const PL_FileSpec& item) override
    {
        if (stopped())
            return 0;
        if (++syncs == failSyncAt) {
            ++count;
            return EIO;
        }
        return op("sync " + item.GetName(true).utf8(), false, [&] { return DB_FileOperations::Sync(item); });
    }
    int WriteFile(const PL_FileSpec& file, const std::string& bytes) override
    {
        return op("write " + file.GetName(true).utf8(), false, [&] { return DB_FileOperations::WriteFile(file, bytes); });
    }

private:
    bool stopped() const { return stopAfter >= 0 && count >= stopAfter; }
    int op(const std::string& what, bool isMove, const std::function<int()>& run)
    {
        if (stopped())
            return 0;
        ++count;
        log.push_back(what);
        if (isMove && (++moves == failMoveAt || what == failMoveOn))
            return EIO;
        return run();
    }
};

struct SeamInstaller {
    explicit SeamInstaller(DB_FileOperations* ops) { DB_FileOperations::SetCurrent(ops); }
    ~SeamInstaller() { DB_FileOperations::SetCurrent(nullptr); }
};

// Every file under root with its bytes (folders as "<folder>").
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& root)
{
    Snapshot out;
    for (const auto& [name, size] : ListTree(root))
        out[name] = size < 0 ? std::string("<folder>") : ReadText(root + "/" + name);
    return out;
}

// A small file system of its own (tmpfs) mounted on a new folder, in a mount
// namespace private to this test program, so nothing outlives it. Needs the
// right to mount (root); error() tells why it could not be had.
class ScratchFileSystem {
public:
    ScratchFileSystem(const std::string& where, size_t bytes) : m_path(where)
    {
        QDir().mkpath(QString::fromStdString(where));
        static const int privateNamespace = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return errno;
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
        }();
        if (privateNamespace != 0) {
            m_error = std::string("no mount namespace: ") + std::strerror(privateNamespace);
            return;
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("vztest", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            m_error = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        else
            m_mounted = true;
    }
    ~ScratchFileSystem()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool ok() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    const std::string& path() const { return m_path; }
    // Fills all but about keep bytes with a file of its own.
    void Fill(size_t keep) const
    {
        struct statvfs st;
        ASSERT_EQ(::statvfs(m_path.c_str(), &st), 0);
        const size_t free = static_cast<size_t>(st.f_bavail) * st.f_frsize;
        ASSERT_GT(free, keep);
        WriteText(m_path + "/filler", std::string(free - keep, 'f'));
    }

private:
    std::string m_path, m_error;
    bool m_mounted = false;
};

// A project folder and a cache folder, by default side by side under one
// root; either can be put elsewhere (on another file system).
class SaveFixture {
public:
    explicit SaveFixture(const std::string& projectRoot = std::string(), const std::string& cacheRoot = std::string())
    {
        project = (projectRoot.empty() ? dir.path() : projectRoot) + "/Walk.vzpd";
        cache = (cacheRoot.empty() ? dir.path() : cacheRoot) + "/cache";
        for (const std::string& d : {project + "/Scene-001/Drawing", project + "/Scene-001/Bitmap",
                                     project + "/Scene-002", project + "/Sound", cache})
            QDir().mkpath(QString::fromStdString(d));
        WriteText(project + "/Walk.vzp", "old main");
        WriteText(project + "/Scene-001/Drawing/d1.vzd", "old d1");
        WriteText(project + "/Scene-001/Drawing/d2.vzd", "old d2 drawing");
        WriteText(project + "/Scene-001/Bitmap/old.tga", "old bitmap");
        WriteText(project + "/Scene-002/gone.vzd", "gone");
        WriteText(project + "/Sound/s.wav", "sound");
        WriteText(cache + "/c.tga", "cached image");
        // An opened bitmap edited since (same length, other bytes), and one
        // saved again unchanged.
        WriteText(project + "/Scene-001/Bitmap/e.tga", "old edit");
        WriteText(cache + "/e.tga", "new edit");
        WriteText(project + "/Scene-001/Bitmap/same.tga", "same");
        WriteText(cache + "/same.tga", "same");
        before = ListTree(dir.path());
        // Bitmaps move between the project and the user's private cache.
        PL_FileSpec::SetPrivateCacheRoot(Spec(cache));
    }
    ~SaveFixture()
    {
        PL_FileSpec::SetPrivateCacheRoot(PL_FileSpec());
        // Folders put elsewhere go too.
        for (const std::string& d : {project, cache})
            if (d.rfind(dir.path() + "/", 0) != 0)
                QDir(QString::fromStdString(d)).removeRecursively();
    }

    // Queues a full save: new main file, a changed and a new drawing, a
    // deleted drawing and scene folder, a renamed sound, a bitmap moved in
    // from the cache and one moved out to it.
    void Queue(DB_SaveLog& log)
    {
        for (const char* target : {"/Walk.vzp", "/Scene-001/Drawing/d1.vzd", "/Scene-001/Drawing/d3.vzd"})
            EXPECT_EQ(log.AddNewFileEntry(Spec(project + target)).GetUTF8Path(), project + target + ".new");
        WriteTemporaries();
        log.AddDeleteFileEntry(Spec(project + "/Scene-001/Drawing/d2.vzd"));
        log.AddDeleteDirectoryEntry(Spec(project + "/Scene-002"));
        EXPECT_NE(log.AddRenameFileEntry(Spec(project + "/Sound/s.wav"), Spec(project + "/Sound/t.wav")), 0);
        log.AddMoveCachedFileEntry(Spec(cache + "/c.tga"), Spec(project + "/Scene-001/Bitmap/c.tga"), nullptr);
        log.AddDeleteCachedFileEntry(Spec(project + "/Scene-001/Bitmap/old.tga"), Spec(cache + "/old.tga.del"));
        log.AddMoveCachedFileEntry(Spec(cache + "/e.tga"), Spec(project + "/Scene-001/Bitmap/e.tga"), nullptr);
        log.AddMoveCachedFileEntry(Spec(cache + "/same.tga"), Spec(project + "/Scene-001/Bitmap/same.tga"), nullptr);
    }
    // The new main file and drawings the save stores before it runs.
    void WriteTemporaries() const
    {
        WriteText(project + "/Walk.vzp.new", "new main file");
        WriteText(project + "/Scene-001/Drawing/d1.vzd.new", "new d1 content");
        WriteText(project + "/Scene-001/Drawing/d3.vzd.new", "d3");
    }
    std::string Edited() const { return ReadText(project + "/Scene-001/Bitmap/e.tga"); }

    static Listing Expected(const Listing& before)
    {
        Listing after = before;
        after["Walk.vzpd/Walk.vzp"] = 13;
        after["Walk.vzpd/Scene-001/Drawing/d1.vzd"] = 14;
        after["Walk.vzpd/Scene-001/Drawing/d3.vzd"] = 2;
        after.erase("Walk.vzpd/Scene-001/Drawing/d2.vzd");
        after.erase("Walk.vzpd/Scene-002/");
        after.erase("Walk.vzpd/Scene-002/gone.vzd");
        after.erase("Walk.vzpd/Sound/s.wav");
        after["Walk.vzpd/Sound/t.wav"] = 5;
        after["Walk.vzpd/Scene-001/Bitmap/c.tga"] = 12;
        after.erase("Walk.vzpd/Scene-001/Bitmap/old.tga");
        after["cache/old.tga.del"] = 10;
        return after;
    }

    TestTempDir dir;
    std::string project, cache;
    Listing before;
};

// The project folder before and after a complete save of the fixture.
void OldAndNewProject(Snapshot& before, Snapshot& after)
{
    SaveFixture fx;
    before = TakeSnapshot(fx.project);
    DB_SaveLog log;
    fx.Queue(log);
    ASSERT_TRUE(log.Execute()) << log.GetMessage().utf8();
    after = TakeSnapshot(fx.project);
}

// The file operations of one complete save of the fixture, in order.
void RecordSaveScript(std::vector<std::string>& script, const std::string& projectRoot = std::string(),
                      const std::string& cacheRoot = std::string())
{
    SaveFixture probe(projectRoot, cacheRoot);
    SeamOps ops;
    SeamInstaller seam(&ops);
    DB_SaveLog log;
    probe.Queue(log);
    ASSERT_TRUE(log.Execute()) << log.GetMessage().utf8();
    script = ops.log;
}

bool IsMove(const std::string& op)
{
    return op.rfind("rename", 0) == 0 || op.rfind("move", 0) == 0 || op.rfind("copy", 0) == 0;
}

TEST(SaveLog, EntriesAndTheirInverses)
{
    const PL_FileSpec a = Spec("/p/a.vzd"), b = Spec("/p/b.vzd");
    struct Case {
        Entry::Operation op;
        const char* resolvedSecond;
        Entry::Operation inverse;
        const char* inverseFirst;
        const char* inverseSecond;
    };
    const Case cases[] = {
        {Entry::kRename, "/p/b.vzd", Entry::kRename, "/p/b.vzd", "/p/a.vzd"},
        {Entry::kNewFile, "/p/b.vzd", Entry::kUncreate, "/p/b.vzd", "/p/a.vzd"},
        {Entry::kRenameFile, "/p/b.vzd", Entry::kRenameFile, "/p/b.vzd", "/p/a.vzd"},
        {Entry::kRestoreParked, "/p/b.vzd", Entry::kPark, "/p/b.vzd", "/p/a.vzd"},
        {Entry::kPark, "/p/a.vzd.deleted", Entry::kRestoreParked, "/p/a.vzd.deleted", "/p/a.vzd"},
        {Entry::kRenameTemporary, "/p/b.vzd", Entry::kUncreate, "/p/b.vzd", "/p/a.vzd"},
        {Entry::kUncreate, "/p/a.vzd.new", Entry::kRenameTemporary, "/p/a.vzd.new", "/p/a.vzd"},
        {Entry::kDeleteFile, "/p/a.vzd.deleted", Entry::kRestoreParked, "/p/a.vzd.deleted", "/p/a.vzd"},
        {Entry::kDeleteDirectory, "/p/a.vzd.deleted", Entry::kRestoreParked, "/p/a.vzd.deleted", "/p/a.vzd"},
        {Entry::kMoveCachedFile, "/p/b.vzd", Entry::kDeleteCachedFile, "/p/b.vzd", "/p/a.vzd"},
        {Entry::kDeleteCachedFile, "/p/b.vzd", Entry::kMoveCachedFile, "/p/b.vzd", "/p/a.vzd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        const Entry e(c.op, a, b);
        EXPECT_EQ(e.Resolved().m_second.GetFilePath(), c.resolvedSecond);
        const Entry inv = e.Inverse();
        EXPECT_EQ(inv.m_operation, c.inverse);
        EXPECT_EQ(inv.m_first.GetFilePath(), c.inverseFirst);
        EXPECT_EQ(inv.m_second.GetFilePath(), c.inverseSecond);
        EXPECT_EQ(e.HoldsTemporary(), c.op == 1 || c.op == 4 || c.op == 6);
    }
}

// Each operation performed on real files, then its inverse.
TEST(SaveLog, EachOperationAndItsInverseOnDisk)
{
    struct Case {
        Entry::Operation op;
        Listing done;     // after the entry
        Listing undone;   // after its inverse
    };
    const Listing start = {{"a", 3}};
    const Case cases[] = {
        {Entry::kRename, {{"b", 3}}, start},
        // Undoing a new file un-creates the target: it takes the name of
        // the temporary it came from ("<target>.new").
        {Entry::kNewFile, {{"b", 3}}, {{"b.new", 3}}},
        {Entry::kRenameFile, {{"b", 3}}, start},
        {Entry::kRestoreParked, {{"b", 3}}, {{"b.deleted", 3}}},
        {Entry::kPark, {{"a.deleted", 3}}, start},
        {Entry::kRenameTemporary, {{"b", 3}}, {{"b.new", 3}}},
        {Entry::kUncreate, {{"a.new", 3}}, start},
        {Entry::kDeleteFile, {{"a.deleted", 3}}, start},
        {Entry::kDeleteDirectory, {{"a.deleted", 3}}, start},
        {Entry::kMoveCachedFile, {{"a", 3}, {"b", 3}}, start},
        // Undoing a move out to the cache copies the file back: the cache
        // keeps its copy.
        {Entry::kDeleteCachedFile, {{"b", 3}}, {{"a", 3}, {"b", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        TestTempDir dir;
        WriteText(dir.file("a"), "abc");
        const Entry e(c.op, Spec(dir.file("a")), Spec(dir.file("b")));
        Entry inverse;
        bool performed = false;
        UT_String message;
        ASSERT_TRUE(e.Execute(inverse, performed, message));
        EXPECT_TRUE(performed);
        EXPECT_EQ(ListTree(dir.path()), c.done);
        Entry again;
        ASSERT_TRUE(inverse.Execute(again, performed, message));
        EXPECT_EQ(ListTree(dir.path()), c.undone);
    }
    // A copy onto an existing file is skipped and leaves nothing to undo.
    TestTempDir dir;
    WriteText(dir.file("a"), "abc");
    WriteText(dir.file("b"), "b");
    Entry inverse;
    bool performed = true;
    UT_String message;
    EXPECT_TRUE(Entry(Entry::kMoveCachedFile, Spec(dir.file("a")), Spec(dir.file("b"))).Execute(inverse, performed, message));
    EXPECT_FALSE(performed);
    EXPECT_EQ(ReadText(dir.file("b")), "b");
    // A failed rename names both files.
    QDir().mkpath(QString::fromStdString(dir.file("c/inside")));
    EXPECT_FALSE(Entry(Entry::kRename, Spec(dir.file("a")), Spec(dir.file("c"))).Execute(inverse, performed, message));
    EXPECT_EQ(message, "Unable to rename a to c ");
}

TEST(SaveLog, ReplacingAFileParksItThenDeletesIt)
{
    TestTempDir dir;
    WriteText(dir.file("x.vzp"), "old");
    DB_SaveLog log;
    const PL_FileSpec& temp = log.AddNewFileEntry(Spec(dir.file("x.vzp")));
    EXPECT_EQ(temp.GetFilePath(), UT_String((dir.file("x.vzp.new")).c_str()));
    ASSERT_EQ(log.GetEntries().size(), 2u);
    EXPECT_EQ(log.GetEntries().front().m_operation, Entry::kDeleteFile);
    EXPECT_EQ(log.GetEntries().back().m_operation, Entry::kNewFile);
    EXPECT_EQ(log.GetEntries().back().m_second, Spec(dir.file("x.vzp")));
    WriteText(temp.GetUTF8Path(), "new content");
    EXPECT_TRUE(log.Execute());
    EXPECT_TRUE(log.GetMessage().empty());
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_EQ(ListTree(dir.path()), (Listing{{"x.vzp", 11}}));
    EXPECT_EQ(ReadText(dir.file("x.vzp")), "new content");
}

// Enough new files in one folder that it is listed rather than asked about
// name by name: exactly the targets there are parked, also one that appeared
// after its new file was queued; a failed save gives every one of them back.
TEST(SaveLog, ManyNewFilesParkExactlyTheTargetsThere)
{
    constexpr int kFiles = 100;
    auto name = [](int i) { return "d" + std::to_string(i) + ".vzd"; };
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "rolled back" : "completed");
        TestTempDir dir;
        for (int i = 0; i < kFiles; i += 3)
            WriteText(dir.file(name(i)), "old " + std::to_string(i));
        SeamOps ops;
        SeamInstaller installed(&ops);
        DB_SaveLog log;
        std::vector<std::string> temporaries;
        for (int i = 0; i < kFiles; ++i)
            temporaries.push_back(log.AddNewFileEntry(Spec(dir.file(name(i)))).GetUTF8Path());
        int parked = 0;
        for (const Entry& e : log.GetEntries())
            if (e.m_operation == Entry::kDeleteFile) {
                ++parked;
                // Each park comes right before the new file of its target.
                const auto next = std::next(std::find(log.GetEntries().begin(), log.GetEntries().end(), e));
                ASSERT_NE(next, log.GetEntries().end());
                EXPECT_EQ(next->m_operation, Entry::kNewFile);
                EXPECT_EQ(next->m_second, e.m_first);
            }
        EXPECT_EQ(parked, (kFiles + 2) / 3);
        for (int i = 0; i < kFiles; ++i)
            WriteText(temporaries[static_cast<size_t>(i)], "new " + std::to_string(i));
        // Put there by someone else while the save was being stored.
        WriteText(dir.file(name(kFiles - 2)), "late");
        const Snapshot before = TakeSnapshot(dir.path());
        if (fail)
            ops.failMoveOn = "rename " + name(kFiles - 1) + ".new";
        EXPECT_EQ(log.Execute(), !fail);
        const Snapshot after = TakeSnapshot(dir.path());
        if (fail) {
            Snapshot expected;
            for (const auto& [file, bytes] : before)
                if (file.size() < 4 || file.compare(file.size() - 4, 4, ".new") != 0)
                    expected[file] = bytes;
            EXPECT_EQ(after, expected);
            EXPECT_EQ(ReadText(dir.file(name(kFiles - 2))), "late");
        } else {
            ASSERT_EQ(after.size(), static_cast<size_t>(kFiles));
            for (int i = 0; i < kFiles; ++i)
                EXPECT_EQ(after.at(name(i)), "new " + std::to_string(i));
            // The late file was parked, not overwritten: it was deleted after the save.
            EXPECT_NE(std::find(ops.log.begin(), ops.log.end(), "rename " + name(kFiles - 2)), ops.log.end());
        }
    }
}

TEST(SaveLog, QueuingRules)
{
    TestTempDir dir;
    WriteText(dir.file("a"), "a");
    WriteText(dir.file("b"), "b");
    DB_SaveLog log;
    log.AddDeleteFileEntry(Spec(dir.file("a")));
    log.AddDeleteFileEntry(Spec(dir.file("a")));
    log.AddDeleteDirectoryEntry(Spec(dir.file("d")));
    log.AddDeleteDirectoryEntry(Spec(dir.file("d")));
    EXPECT_EQ(log.GetEntries().size(), 2u);
    // Renaming onto an existing file parks that file first.
    EXPECT_EQ(log.AddRenameFileEntry(Spec(dir.file("a")), Spec(dir.file("b"))), 0);
    EXPECT_EQ(log.GetEntries().size(), 4u);
    EXPECT_EQ(log.GetEntries().back().m_operation, Entry::kRenameFile);
    EXPECT_EQ(std::next(log.GetEntries().begin(), 2)->m_operation, Entry::kDeleteFile);
    EXPECT_EQ(log.AddRenameFileEntry(Spec(dir.file("b")), Spec(dir.file("c"))), ENOENT);
    log.SetFailed(true); // leave the folder alone
}

// A cache copy onto a project file of other bytes parks that file first; one
// of the same bytes, or none, is copied (or kept) alone.
TEST(SaveLog, CopyOntoAChangedProjectFileParksItFirst)
{
    TestTempDir dir;
    WriteText(dir.file("cached"), "new");
    WriteText(dir.file("same"), "new");
    WriteText(dir.file("other"), "old");
    WriteText(dir.file("longer"), "older");
    struct Case {
        const char* target;
        bool parked;
    } cases[] = {{"same", false}, {"other", true}, {"longer", true}, {"missing", false}, {"cached", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        DB_SaveLog log;
        log.AddMoveCachedFileEntry(Spec(dir.file("cached")), Spec(dir.file(c.target)), nullptr);
        ASSERT_EQ(log.GetEntries().size(), c.parked ? 2u : 1u);
        if (c.parked) {
            EXPECT_EQ(log.GetEntries().front(), Entry(Entry::kDeleteFile, Spec(dir.file(c.target)), PL_FileSpec()));
        }
        EXPECT_EQ(log.GetEntries().back(), Entry(Entry::kMoveCachedFile, Spec(dir.file("cached")), Spec(dir.file(c.target))));
        log.SetFailed(true); // leave the folder alone
        EXPECT_FALSE(log.Execute());
    }
}

TEST(SaveLog, RenameOntoAnExistingFile)
{
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        TestTempDir dir;
        WriteText(dir.file("a"), "aaa");
        WriteText(dir.file("b"), "b");
        const Listing before = ListTree(dir.path());
        SeamOps ops;
        ops.failMoveAt = fail ? 2 : 0;
        SeamInstaller seam(&ops);
        DB_SaveLog log;
        log.AddRenameFileEntry(Spec(dir.file("a")), Spec(dir.file("b")));
        EXPECT_EQ(log.Execute(), !fail);
        if (fail) {
            EXPECT_EQ(ListTree(dir.path()), before);
        } else {
            EXPECT_EQ(ListTree(dir.path()), (Listing{{"b", 3}}));
            EXPECT_EQ(ReadText(dir.file("b")), "aaa");
        }
    }
}

TEST(SaveLog, FullSaveCommits)
{
    SaveFixture fx;
    DB_SaveLog log;
    fx.Queue(log);
    EXPECT_TRUE(log.Execute()) << log.GetMessage().utf8();
    EXPECT_EQ(ListTree(fx.dir.path()), SaveFixture::Expected(fx.before));
    EXPECT_EQ(ReadText(fx.project + "/Walk.vzp"), "new main file");
    EXPECT_EQ(fx.Edited(), "new edit");
}

// A rename, move or copy that fails rolls the whole save back: the project
// folder and the cache are as they were, no journal is left, and opening the
// folder keeps the old state.
void CheckRollbackAfterEachFailingMove(const std::string& projectRoot, const std::string& cacheRoot)
{
    std::vector<std::string> script, moves;
    RecordSaveScript(script, projectRoot, cacheRoot);
    if (::testing::Test::HasFatalFailure())
        return;
    std::copy_if(script.begin(), script.end(), std::back_inserter(moves), IsMove);
    EXPECT_EQ(moves.size(), 15u); // three copies, then twelve renames; the unchanged bitmap is not copied
    EXPECT_EQ(moves.front(), "copy c.tga"); // the cache copies are made first
    for (size_t k = 1; k <= moves.size(); ++k) {
        if (moves[k - 1] == "rename Scene-002")
            continue; // a folder that cannot be parked does not fail the save
        SCOPED_TRACE(moves[k - 1]);
        SaveFixture fx(projectRoot, cacheRoot);
        const Snapshot project = TakeSnapshot(fx.project), cache = TakeSnapshot(fx.cache);
        {
            SeamOps ops;
            ops.failMoveAt = static_cast<int>(k);
            SeamInstaller seam(&ops);
            DB_SaveLog log;
            fx.Queue(log);
            EXPECT_FALSE(log.Execute());
            EXPECT_EQ(log.GetMessage().substr(0, 10), "Unable to ");
        }
        EXPECT_EQ(TakeSnapshot(fx.project), project);
        EXPECT_EQ(TakeSnapshot(fx.cache), cache);
        EXPECT_TRUE(DB_SaveLog::Recover(Spec(fx.project), Spec(fx.project + "/Walk.vzp")));
        EXPECT_EQ(TakeSnapshot(fx.project), project);
    }
}

TEST(SaveLog, RollbackAfterEachFailingRename)
{
    CheckRollbackAfterEachFailingMove(std::string(), std::string());
}

// The same with the project and the cache on two file systems: nothing is
// moved back across them (a rename there fails), so a rollback past a cache
// copy still restores the old state.
TEST(SaveLog, RollbackAcrossFileSystems)
{
    TestTempDir root;
    ScratchFileSystem other(root.file("other"), 8 << 20);
    if (!other.ok())
        GTEST_SKIP() << other.error();
    {
        SCOPED_TRACE("cache on another file system");
        CheckRollbackAfterEachFailingMove(std::string(), other.path());
    }
    {
        SCOPED_TRACE("project on another file system");
        CheckRollbackAfterEachFailingMove(other.path(), std::string());
    }
}

// The save's failure is what the user is told: a save that fails after its
// copy of a cache file from another file system is rolled back there and
// then, not completed on the next open.
TEST(SaveLog, RollbackPastACacheCopyAcrossFileSystems)
{
    TestTempDir root;
    ScratchFileSystem other(root.file("other"), 8 << 20);
    if (!other.ok())
        GTEST_SKIP() << other.error();
    SaveFixture fx(std::string(), other.path());
    const Snapshot project = TakeSnapshot(fx.project);
    {
        SeamOps ops;
        ops.failMoveOn = "rename s.wav"; // the last move of the save
        SeamInstaller seam(&ops);
        DB_SaveLog log;
        WriteText(log.AddNewFileEntry(Spec(fx.project + "/Walk.vzp")).GetUTF8Path(), "new main file");
        log.AddMoveCachedFileEntry(Spec(fx.cache + "/c.tga"), Spec(fx.project + "/Scene-001/Bitmap/c.tga"), nullptr);
        log.AddRenameFileEntry(Spec(fx.project + "/Sound/s.wav"), Spec(fx.project + "/Sound/t.wav"));
        EXPECT_FALSE(log.Execute());
        EXPECT_EQ(log.GetMessage().substr(0, 16), "Unable to rename");
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fx.project + "/SaveLog.journal")));
    EXPECT_EQ(TakeSnapshot(fx.project), project);
    EXPECT_TRUE(DB_SaveLog::Recover(Spec(fx.project), Spec(fx.project + "/Walk.vzp")));
    EXPECT_EQ(TakeSnapshot(fx.project), project);
    EXPECT_EQ(ReadText(fx.cache + "/c.tga"), "cached image");
}

// Between file systems a move copies, flushes and deletes.
TEST(SaveLog, MoveBetweenFileSystems)
{
    TestTempDir root;
    ScratchFileSystem other(root.file("other"), 1 << 20);
    if (!other.ok())
        GTEST_SKIP() << other.error();
    WriteText(root.file("a.tga"), "bitmap bytes");
    auto& ops = DB_FileOperations::Current();
    EXPECT_EQ(ops.Move(Spec(root.file("a.tga")), Spec(other.path() + "/b.tga")), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root.file("a.tga"))));
    EXPECT_EQ(ReadText(other.path() + "/b.tga"), "bitmap bytes");
    // One that does not fit leaves the source alone and no part behind.
    WriteText(root.file("big.tga"), std::string(2 << 20, 'b'));
    EXPECT_EQ(ops.Move(Spec(root.file("big.tga")), Spec(other.path() + "/big.tga")), ENOSPC);
    EXPECT_EQ(ListTree(other.path()), (Listing{{"b.tga", 12}}));
    EXPECT_EQ(QFileInfo(QString::fromStdString(root.file("big.tga"))).size(), 2 << 20);
}

// A save into a nearly full file system, the project's or the cache's, fails
// before it renames anything and leaves both folders as they were.
TEST(SaveLog, SaveIntoANearlyFullFileSystemFailsCleanly)
{
    for (const bool projectFull : {true, false}) {
        SCOPED_TRACE(projectFull ? "project file system full" : "cache file system full");
        TestTempDir root;
        ScratchFileSystem small(root.file("small"), 2 << 20);
        if (!small.ok())
            GTEST_SKIP() << small.error();
        SaveFixture fx(projectFull ? small.path() : std::string(), projectFull ? std::string() : small.path());
        // A bitmap to copy in and one to move out, both larger than what is left.
        WriteText(fx.cache + "/c.tga", std::string(512 << 10, 'c'));
        WriteText(fx.project + "/Scene-001/Bitmap/old.tga", std::string(512 << 10, 'o'));
        small.Fill(64 << 10);
        if (::testing::Test::HasFatalFailure())
            return;
        const Snapshot project = TakeSnapshot(fx.project), cache = TakeSnapshot(fx.cache);
        DB_SaveLog log;
        fx.Queue(log);
        EXPECT_FALSE(log.Execute());
        EXPECT_EQ(log.GetMessage().substr(0, 10), "Unable to ") << log.GetMessage().utf8();
        EXPECT_EQ(TakeSnapshot(fx.project), project);
        EXPECT_EQ(TakeSnapshot(fx.cache), cache);
    }
}

TEST(SaveLog, FailedStoreRenamesNothing)
{
    SaveFixture fx;
    DB_SaveLog log;
    fx.Queue(log);
    log.SetFailed(true);
    EXPECT_FALSE(log.Execute());
    EXPECT_EQ(ListTree(fx.dir.path()), fx.before);
    EXPECT_TRUE(log.IsEmpty());
}

TEST(SaveLog, MissingFileRefusesTheSave)
{
    SaveFixture fx;
    DB_SaveLog log;
    fx.Queue(log);
    log.AddDeleteFileEntry(Spec(fx.project + "/Scene-001/Drawing/d9.vzd"));
    EXPECT_FALSE(log.Execute());
    EXPECT_EQ(log.GetMessage(), "Unable to access file d9.vzd.");
    EXPECT_EQ(ListTree(fx.dir.path()), fx.before);
}

TEST(SaveLog, UnflushableTemporaryRefusesTheSave)
{
    // The bitmap copied out, the five new files, their three folders.
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        SaveFixture fx;
        SeamOps ops;
        ops.failSyncAt = k;
        SeamInstaller seam(&ops);
        DB_SaveLog log;
        fx.Queue(log);
        EXPECT_FALSE(log.Execute());
        EXPECT_EQ(log.GetMessage().substr(0, 10), "Unable to ");
        EXPECT_EQ(ListTree(fx.dir.path()), fx.before);
        EXPECT_EQ(std::count_if(ops.log.begin(), ops.log.end(),
                                [](const std::string& op) { return op.rfind("rename", 0) == 0; }),
                  0);
    }
}

TEST(SaveLog, RefusedFolderDeletionDoesNotFailTheSave)
{
    TestTempDir dir;
    QDir().mkpath(QString::fromStdString(dir.file("Scene-002/sub")));
    QDir().mkpath(QString::fromStdString(dir.file("Scene-002.deleted/busy")));
    WriteText(dir.file("x.vzp"), "old");
    DB_SaveLog log;
    WriteText(log.AddNewFileEntry(Spec(dir.file("x.vzp"))).GetUTF8Path(), "new");
    log.AddDeleteDirectoryEntry(Spec(dir.file("Scene-002")));
    EXPECT_TRUE(log.Execute()) << log.GetMessage().utf8();
    EXPECT_EQ(ListTree(dir.path()),
              (Listing{{"Scene-002/", -1}, {"Scene-002/sub/", -1}, {"Scene-002.deleted/", -1},
                       {"Scene-002.deleted/busy/", -1}, {"x.vzp", 3}}));
}

TEST(SaveLog, DestructorPerformsWhatIsQueued)
{
    TestTempDir dir;
    {
        DB_SaveLog log;
        WriteText(log.AddNewFileEntry(Spec(dir.file("y.vzd"))).GetUTF8Path(), "yy");
    }
    EXPECT_EQ(ListTree(dir.path()), (Listing{{"y.vzd", 2}}));
}

TEST(SaveLog, SharedLogLivesWhileHeld)
{
    EXPECT_EQ(DB_SaveLog::GetLive(), nullptr);
    {
        SmPtr<DB_SaveLog> a = DB_SaveLog::GetShared();
        SmPtr<DB_SaveLog> b = DB_SaveLog::GetShared();
        EXPECT_EQ(a.get(), b.get());
        EXPECT_EQ(DB_SaveLog::GetLive(), a.get());
    }
    EXPECT_EQ(DB_SaveLog::GetLive(), nullptr);
    SmPtr<DB_SaveLog> c = DB_SaveLog::GetShared();
    EXPECT_NE(c.get(), nullptr);
}

TEST(SaveLog, FailedWriteOfATemporaryFailsTheSharedSave)
{
    TestTempDir dir;
    WriteText(dir.file("Walk.vzp"), "old");
    SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
    const PL_FileSpec temp = log->AddNewFileEntry(Spec(dir.file("Walk.vzp")));
    // The temporary leads to a device that takes no data: the write only
    // fails when the file is flushed and closed.
    ASSERT_EQ(::symlink("/dev/full", temp.GetUTF8Path().c_str()), 0);
    AS_SPCompositionOrder order;
    order.AddLevel(DopeSheetLevelId(1), true);
    EXPECT_THROW(DB_FileIO::StoreFile(temp, &order, DB_FileIO::kProjectFile, nullptr), DB_Exception);
    EXPECT_TRUE(log->IsFailed());
    EXPECT_FALSE(log->Execute());
    EXPECT_EQ(ListTree(dir.path()), (Listing{{"Walk.vzp", 3}}));
    EXPECT_EQ(ReadText(dir.file("Walk.vzp")), "old");
}

// What may happen to a project between a crash and its next open.
enum class Meanwhile { Nothing, CacheCleared, FolderMoved, FolderCopied };
const char* Describe(Meanwhile m)
{
    switch (m) {
    case Meanwhile::Nothing: return "nothing";
    case Meanwhile::CacheCleared: return "cache cleared";
    case Meanwhile::FolderMoved: return "folder moved";
    case Meanwhile::FolderCopied: return "folder copied";
    }
    return "";
}
// Does it; returns the path of the project folder to open (the copy).
std::string Befall(SaveFixture& fx, Meanwhile m)
{
    const std::string other = fx.dir.file("Other.vzpd");
    switch (m) {
    case Meanwhile::Nothing: return fx.project;
    case Meanwhile::CacheCleared:
        EXPECT_TRUE(QDir(QString::fromStdString(fx.cache)).removeRecursively());
        return fx.project;
    case Meanwhile::FolderMoved: EXPECT_EQ(::rename(fx.project.c_str(), other.c_str()), 0); return other;
    case Meanwhile::FolderCopied:
        std::filesystem::copy(fx.project, other, std::filesystem::copy_options::recursive);
        return other;
    }
    return fx.project;
}

// A save stopped after its k-th file operation (a crash) is completed or
// undone when the project is opened, also when the cache was cleared or the
// folder moved in between: the folder then holds exactly the old or the new
// project, never a mix.
TEST(SaveLog, InterruptedSaveRecoversOnOpen)
{
    std::vector<std::string> script;
    RecordSaveScript(script);
    Snapshot oldProject, newProject;
    OldAndNewProject(oldProject, newProject);
    if (::testing::Test::HasFatalFailure())
        return;
    const auto journal = std::find(script.begin(), script.end(), "write SaveLog.journal");
    ASSERT_NE(journal, script.end());
    const int journalAt = static_cast<int>(journal - script.begin());
    for (const Meanwhile meanwhile :
         {Meanwhile::Nothing, Meanwhile::CacheCleared, Meanwhile::FolderMoved, Meanwhile::FolderCopied}) {
        for (int k = 0; k <= static_cast<int>(script.size()); ++k) {
            SCOPED_TRACE(testing::Message() << "stopped after " << k << " of " << script.size()
                                            << (k > 0 ? " (" + script[k - 1] + ")" : std::string()) << ", then "
                                            << Describe(meanwhile));
            SaveFixture fx;
            {
                SeamOps ops;
                ops.stopAfter = k;
                SeamInstaller seam(&ops);
                DB_SaveLog log;
                fx.Queue(log);
                log.Execute();
            }
            const std::string project = Befall(fx, meanwhile);
            UT_String message;
            EXPECT_TRUE(DB_SaveLog::Recover(Spec(project), Spec(project + "/Walk.vzp"), &message)) << message.utf8();
            EXPECT_EQ(TakeSnapshot(project), k <= journalAt ? oldProject : newProject);
        }
    }
}

// A save by an earlier version named the cache in its journal (the cache
// copy in, the move out first); this one stopped after n of the journal's
// entries. The temporaries are those of the fixture's save.
void LeaveCacheJournal(SaveFixture& fx, size_t n)
{
    std::vector<Entry> order;
    {
        DB_SaveLog log;
        fx.Queue(log);
        for (const auto& e : log.GetEntries())
            if (e.m_operation == Entry::kDeleteCachedFile)
                order.push_back(e);
        for (const auto& e : log.GetEntries())
            if (e.m_operation != Entry::kDeleteCachedFile)
                order.push_back(e);
        log.SetFailed(true);
        log.Execute();
    }
    fx.WriteTemporaries();
    const std::string base = fx.project + "/";
    auto stored = [&](const PL_FileSpec& f) {
        const std::string p = f.GetUTF8Path();
        return UT_String((p.compare(0, base.size(), base) == 0 ? p.substr(base.size()) : p).c_str());
    };
    DB_MemFile bytes;
    CPersistentStore out(&bytes, true);
    out.WriteStringNull("VZSaveJournal");
    out << 1 << UT_String(fx.project.c_str()) << static_cast<uint32_t>(order.size());
    for (const auto& e : order)
        out << static_cast<int>(e.m_operation) << stored(e.m_first) << stored(e.m_second);
    WriteText(fx.project + "/SaveLog.journal",
              std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetLength()));
    DB_SaveLog::Entries performed, undo;
    performed.m_list.assign(order.begin(), order.begin() + static_cast<long>(std::min(n, order.size())));
    std::vector<bool> done;
    UT_String message;
    ASSERT_TRUE(performed.Execute(undo, done, message)) << message.utf8();
}

// Where the journal of LeaveCacheJournal has the entry doing op on name.
size_t CacheJournalIndex(Entry::Operation op, const std::string& name)
{
    const std::vector<std::pair<Entry::Operation, std::string>> order = {
        {Entry::kDeleteCachedFile, "old.tga"}, {Entry::kDeleteFile, "Walk.vzp"},  {Entry::kNewFile, "Walk.vzp.new"},
        {Entry::kDeleteFile, "d1.vzd"},        {Entry::kNewFile, "d1.vzd.new"},   {Entry::kNewFile, "d3.vzd.new"},
        {Entry::kDeleteFile, "d2.vzd"},        {Entry::kDeleteDirectory, "Scene-002"}, {Entry::kRenameFile, "s.wav"},
        {Entry::kMoveCachedFile, "c.tga"},     {Entry::kDeleteFile, "e.tga"},     {Entry::kMoveCachedFile, "e.tga"},
        {Entry::kMoveCachedFile, "same.tga"}};
    const auto it = std::find(order.begin(), order.end(), std::make_pair(op, name));
    EXPECT_NE(it, order.end());
    return static_cast<size_t>(it - order.begin());
}

// Such a journal is still completed where the cache files it names are
// there; a copy cut short by the crash is made again.
TEST(SaveLog, CacheJournalCopyCutShortIsMadeAgain)
{
    Snapshot oldProject, newProject;
    OldAndNewProject(oldProject, newProject);
    struct Case {
        const char* file;
        const char* torn;
    };
    // c.tga was not in the project; e.tga was parked for its copy, so one of
    // the same length but other bytes is torn as well.
    const Case cases[] = {{"c.tga", "cac"}, {"e.tga", "new ed"}, {"e.tga", "new exit"}, {"e.tga", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " '" << c.torn << "'");
        SaveFixture fx;
        LeaveCacheJournal(fx, CacheJournalIndex(Entry::kMoveCachedFile, c.file) + 1);
        WriteText(fx.project + "/Scene-001/Bitmap/" + c.file, c.torn);
        EXPECT_TRUE(DB_SaveLog::Recover(Spec(fx.project), Spec(fx.project + "/Walk.vzp")));
        EXPECT_EQ(TakeSnapshot(fx.project), newProject);
    }
}

// Stopped just before the park of the edited bitmap, after it, or after its
// copy too; the cache copy is gone when the folder is opened, so the save
// cannot be finished and the old file comes back.
TEST(SaveLog, CacheJournalParkedBitmapComesBackWhenItsCopyCannotBeMade)
{
    const size_t park = CacheJournalIndex(Entry::kDeleteFile, "e.tga");
    for (size_t stop : {park, park + 1, park + 2}) {
        SCOPED_TRACE(stop - park);
        SaveFixture fx;
        const Listing project = ListTree(fx.project);
        LeaveCacheJournal(fx, stop);
        QFile::remove(QString::fromStdString(fx.cache + "/e.tga"));
        UT_String message;
        EXPECT_TRUE(DB_SaveLog::Recover(Spec(fx.project), Spec(fx.project + "/Walk.vzp"), &message));
        EXPECT_NE(message.utf8().find("the save was undone"), std::string::npos) << message.utf8();
        // A copy onto a file that was not there is not taken back by
        // recovery (the journal cannot tell it from one that was there).
        Listing expected = project;
        expected["Scene-001/Bitmap/c.tga"] = 12;
        EXPECT_EQ(ListTree(fx.project), expected);
        EXPECT_EQ(fx.Edited(), "old edit");
    }
}

// When the cache files such a journal names cannot be had (the cache was
// cleared, or the folder moved), a save that had not begun is undone; one
// that had can be neither completed nor undone from the folder: the project
// is not opened, and nothing in it is touched.
TEST(SaveLog, CacheJournalWithoutItsCacheFilesRefusesToOpen)
{
    Snapshot oldProject, newProject;
    OldAndNewProject(oldProject, newProject);
    for (const Meanwhile meanwhile : {Meanwhile::CacheCleared, Meanwhile::FolderMoved, Meanwhile::FolderCopied}) {
        for (size_t n = 0; n <= 13; ++n) {
            SCOPED_TRACE(testing::Message() << n << " entries done, then " << Describe(meanwhile));
            SaveFixture fx;
            LeaveCacheJournal(fx, n);
            const std::string project = Befall(fx, meanwhile);
            const Snapshot left = TakeSnapshot(project);
            UT_String message;
            if (n == 0) {
                EXPECT_TRUE(DB_SaveLog::Recover(Spec(project), Spec(project + "/Walk.vzp"), &message));
                EXPECT_EQ(TakeSnapshot(project), oldProject);
                continue;
            }
            EXPECT_FALSE(DB_SaveLog::Recover(Spec(project), Spec(project + "/Walk.vzp"), &message));
            EXPECT_NE(message.utf8().find("are gone; the folder was left as it is"), std::string::npos)
                << message.utf8();
            EXPECT_EQ(TakeSnapshot(project), left);
            AS_SPCompositionOrder order;
            try {
                DB_FileIO::LoadFile(Spec(project + "/Walk.vzp"), &order, DB_FileIO::kProjectFile, nullptr);
                ADD_FAILURE() << "opened";
            } catch (const DB_Exception& e) {
                EXPECT_EQ(e.GetMessage().utf8().rfind("Walk.vzp cannot be opened: its last save was interrupted", 0), 0u)
                    << e.GetMessage().utf8();
            }
            EXPECT_EQ(TakeSnapshot(project), left);
        }
    }
}

// Recovery meets a rename it cannot do (the 2nd of the rest) and undoes all.
TEST(SaveLog, RecoveryThatCannotFinishRestoresTheOldState)
{
    std::vector<std::string> script;
    RecordSaveScript(script);
    Snapshot oldProject, newProject;
    OldAndNewProject(oldProject, newProject);
    if (::testing::Test::HasFatalFailure())
        return;
    // Stopped after the third rename past the journal.
    auto at = std::find(script.begin(), script.end(), "write SaveLog.journal");
    for (int renames = 0; at != script.end() && renames < 3; ++at)
        if (at->rfind("rename", 0) == 0)
            ++renames;
    ASSERT_NE(at, script.end());
    SaveFixture fx;
    {
        SeamOps ops;
        ops.stopAfter = static_cast<int>(at - script.begin());
        SeamInstaller seam(&ops);
        DB_SaveLog log;
        fx.Queue(log);
        log.Execute();
    }
    SeamOps failing;
    failing.failMoveAt = 2;
    {
        SeamInstaller seam(&failing);
        UT_String message;
        EXPECT_TRUE(DB_SaveLog::Recover(Spec(fx.project), Spec(fx.project + "/Walk.vzp"), &message));
        EXPECT_EQ(message.substr(0, 16), "Unable to rename");
    }
    EXPECT_EQ(TakeSnapshot(fx.project), oldProject);
}

// A journal found in a project folder is untrusted: it may only touch files
// inside that folder (not through links leading out of it) or in the user's
// private cache.
TEST(SaveLog, ForeignJournalTouchesNothingOutside)
{
    struct Case {
        const char* what;
        std::string first;
    };
    TestTempDir dir;
    const std::string project = dir.file("P.vzpd");
    QDir().mkpath(QString::fromStdString(project));
    QDir().mkpath(QString::fromStdString(dir.file("outside")));
    WriteText(dir.file("outside/victim"), "keep me");
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), (project + "/link").c_str()), 0);
    const Case cases[] = {
        {"absolute path", dir.file("outside/victim")},
        {"climbing out", "../outside/victim"},
        {"through a link", "link/victim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(project + "/P.vzp", "main");
        DB_MemFile journal;
        CPersistentStore out(&journal, true);
        out.WriteStringNull("VZSaveJournal");
        out << 1 << UT_String(project.c_str()) << 1u;
        out << static_cast<int>(Entry::kDeleteFile) << UT_String(c.first.c_str()) << UT_String();
        WriteText(project + "/SaveLog.journal", std::string(reinterpret_cast<const char*>(journal.GetBuffer()),
                                                            journal.GetLength()));
        EXPECT_TRUE(DB_SaveLog::Recover(Spec(project), Spec(project + "/P.vzp")));
        EXPECT_EQ(ReadText(dir.file("outside/victim")), "keep me");
        EXPECT_EQ(ListTree(dir.file("outside")), (Listing{{"victim", 7}}));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(project + "/SaveLog.journal")));
    }
}

// Without a journal no rename had begun: parked files get their names
// back and temporaries go; nothing is followed out of the folder.
TEST(SaveLog, StraysWithoutJournal)
{
    TestTempDir dir;
    const std::string project = dir.file("P.vzpd");
    QDir().mkpath(QString::fromStdString(project + "/Scene-001/Drawing"));
    QDir().mkpath(QString::fromStdString(dir.file("outside")));
    WriteText(dir.file("outside/x.new"), "not ours");
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), (project + "/link").c_str()), 0);
    WriteText(project + "/P.vzp.deleted", "old main");
    WriteText(project + "/P.vzp.new", "half");
    WriteText(project + "/Scene-001/Drawing/d.vzd.new", "half");
    WriteText(project + "/Scene-001/Drawing/e.vzd", "e");
    WriteText(project + "/Scene-001/Drawing/e.vzd.deleted", "older e");
    EXPECT_TRUE(DB_SaveLog::Recover(Spec(project), Spec(project + "/P.vzp")));
    EXPECT_EQ(ListTree(project), (Listing{{"P.vzp", 8},
                                          {"Scene-001/", -1},
                                          {"Scene-001/Drawing/", -1},
                                          {"Scene-001/Drawing/e.vzd", 1},
                                          {"Scene-001/Drawing/e.vzd.deleted", 7},
                                          {"link/", -1}}));
    EXPECT_EQ(ReadText(dir.file("outside/x.new")), "not ours");
    // A complete folder is left alone.
    WriteText(project + "/Scene-001/Drawing/f.vzd.new", "f");
    EXPECT_TRUE(DB_SaveLog::Recover(Spec(project), Spec(project + "/P.vzp")));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project + "/Scene-001/Drawing/f.vzd.new")));
}

TEST(SaveLog, OpeningTheMainFileRecovers)
{
    SaveFixture fx;
    AS_SPCompositionOrder order;
    order.AddLevel(DopeSheetLevelId(4), true);
    {
        SeamOps ops;
        SeamInstaller seam(&ops);
        DB_SaveLog log;
        DB_FileIO::StoreFile(log.AddNewFileEntry(Spec(fx.project + "/Walk.vzp")), &order, DB_FileIO::kProjectFile,
                             nullptr);
        // Stop right after the main file was parked, before its replacement
        // took the name: flush of the file and its folder, the journal and
        // its folder, the park.
        ops.stopAfter = 5;
        log.Execute();
        EXPECT_EQ(ops.log.back(), "rename Walk.vzp");
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fx.project + "/Walk.vzp")));
    AS_SPCompositionOrder back;
    DB_FileIO::LoadFile(Spec(fx.project + "/Walk.vzp"), &back, DB_FileIO::kProjectFile, nullptr);
    EXPECT_EQ(back.GetLevelId(0), DopeSheetLevelId(4));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fx.project + "/SaveLog.journal")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fx.project + "/Walk.vzp.deleted")));
}

// The file system's group flush, below and above the count where it flushes
// the whole file system at once: every file and folder flushed, and a file
// that cannot be opened (below) or a folder that is gone fails it, named.
TEST(SaveLog, TheFileSystemFlushesAGroupAndNamesWhatFails)
{
    auto& ops = DB_FileOperations::Current();
    for (size_t count : {size_t(3), size_t(1500)}) {
        SCOPED_TRACE(count);
        TestTempDir dir;
        QDir().mkpath(QString::fromStdString(dir.file("a")));
        QDir().mkpath(QString::fromStdString(dir.file("b")));
        std::vector<PL_FileSpec> files;
        for (size_t i = 0; i < count; ++i) {
            const std::string path = dir.file(i % 2 ? "a/" : "b/") + std::to_string(i);
            WriteText(path, "x");
            files.push_back(Spec(path));
        }
        const std::vector<PL_FileSpec> folders{Spec(dir.file("a")), Spec(dir.file("b"))};
        PL_FileSpec failed;
        EXPECT_EQ(ops.SyncAll(files, folders, &failed), 0);
        EXPECT_FALSE(failed.IsValid());

        const PL_FileSpec gone = Spec(dir.file("c"));
        EXPECT_EQ(ops.SyncAll(files, {folders[0], gone}, &failed), ENOENT);
        EXPECT_EQ(failed, gone);
    }
    TestTempDir dir;
    const PL_FileSpec missing = Spec(dir.file("missing"));
    PL_FileSpec failed;
    EXPECT_EQ(ops.SyncAll({missing}, {}, &failed), ENOENT);
    EXPECT_EQ(failed, missing);
}

// The file system's renames answer as the file specification's: a plain
// name moves the item in its folder, a missing item is renamed already, a
// name that could lead elsewhere is refused and moves nothing.
TEST(SaveLog, TheFileSystemRenamesAsTheFileSpecificationDoes)
{
    auto& ops = DB_FileOperations::Current();
    struct Case {
        const char* item;
        const char* name;
        int result;
        Listing after;
    } cases[] = {
        {"a.vzd.new", "a.vzd", 0, {{"a.vzd", 3}, {"b.vzd", 1}, {"sub/", -1}}},
        {"a.vzd.new", "b.vzd", 0, {{"b.vzd", 3}, {"sub/", -1}}}, // replaces
        {"missing.new", "missing", 0, {{"a.vzd.new", 3}, {"b.vzd", 1}, {"sub/", -1}}},
        {"a.vzd.new", "sub/a.vzd", -1, {{"a.vzd.new", 3}, {"b.vzd", 1}, {"sub/", -1}}},
        {"a.vzd.new", "..", -1, {{"a.vzd.new", 3}, {"b.vzd", 1}, {"sub/", -1}}},
        {"a.vzd.new", "", -1, {{"a.vzd.new", 3}, {"b.vzd", 1}, {"sub/", -1}}},
        {"a.vzd.new", "a:b", -1, {{"a.vzd.new", 3}, {"b.vzd", 1}, {"sub/", -1}}},
        {"a.vzd.new", "sub", EISDIR, {{"a.vzd.new", 3}, {"b.vzd", 1}, {"sub/", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " -> " + c.name);
        TestTempDir dir;
        WriteText(dir.file("a.vzd.new"), "new");
        WriteText(dir.file("b.vzd"), "b");
        QDir().mkpath(QString::fromStdString(dir.file("sub")));
        EXPECT_EQ(ops.Rename(Spec(dir.file(c.item)), UT_String(c.name)), c.result);
        EXPECT_EQ(ListTree(dir.path()), c.after);
    }
}

// A project with a scene whose drawing folder is empty: a save fills it and
// adds a drawing to the other scene's folder, which holds one already.
class FillFixture {
public:
    static constexpr int kFiles = 9; // more than a save asks about name by name
    FillFixture()
    {
        project = dir.file("Walk.vzpd");
        QDir().mkpath(QString::fromStdString(project + "/Scene-001/Drawing"));
        QDir().mkpath(QString::fromStdString(project + "/Scene-002/Drawing"));
        WriteText(project + "/Walk.vzp", "old main");
        WriteText(project + "/Scene-001/Drawing/kept.vzd", "kept");
        ::chmod((project + "/Scene-002/Drawing").c_str(), 0750);
    }
    static std::string Name(int i) { return "d" + std::to_string(i) + ".vzd"; }
    std::string Filled() const { return project + "/Scene-002/Drawing"; }
    // Queues and writes the new main file, the drawings of the empty folder
    // and one beside "kept"; returns the temporaries in that order.
    std::vector<std::string> Queue(DB_SaveLog& log) const
    {
        std::vector<std::string> temporaries;
        auto add = [&](const std::string& target, const std::string& bytes) {
            temporaries.push_back(log.AddNewFileEntry(Spec(target)).GetUTF8Path());
            WriteText(temporaries.back(), bytes);
        };
        add(project + "/Walk.vzp", "new main");
        for (int i = 0; i < kFiles; ++i)
            add(Filled() + "/" + Name(i), "drawing " + std::to_string(i));
        add(project + "/Scene-001/Drawing/x.vzd", "x");
        return temporaries;
    }
    // The folder after a complete save of Queue.
    Snapshot Saved() const
    {
        Snapshot after{{"Walk.vzp", "new main"},
                       {"Scene-001/", "<folder>"},
                       {"Scene-001/Drawing/", "<folder>"},
                       {"Scene-001/Drawing/kept.vzd", "kept"},
                       {"Scene-001/Drawing/x.vzd", "x"},
                       {"Scene-002/", "<folder>"},
                       {"Scene-002/Drawing/", "<folder>"}};
        for (int i = 0; i < kFiles; ++i)
            after["Scene-002/Drawing/" + Name(i)] = "drawing " + std::to_string(i);
        return after;
    }

    TestTempDir dir;
    std::string project;
};

// The files of a folder that is empty when the save first writes into it go
// under their own names into "<folder>.new", which replaces the parked empty
// folder with one rename; a folder with files keeps one temporary per file.
TEST(SaveLog, AnEmptyFolderIsFilledUnderATemporaryNameAndRenamedOnce)
{
    FillFixture fx;
    SeamOps ops;
    SeamInstaller seam(&ops);
    DB_SaveLog log;
    const std::vector<std::string> temporaries = fx.Queue(log);
    EXPECT_EQ(temporaries[1], fx.Filled() + ".new/" + FillFixture::Name(0));
    EXPECT_EQ(temporaries.back(), fx.project + "/Scene-001/Drawing/x.vzd.new");
    EXPECT_TRUE(log.IsTemporary(Spec(temporaries[5])));
    EXPECT_FALSE(log.IsTemporary(Spec(fx.Filled() + "/" + FillFixture::Name(5))));
    const std::vector<Entry> expected{
        Entry(Entry::kDeleteFile, Spec(fx.project + "/Walk.vzp"), PL_FileSpec()),
        Entry(Entry::kNewFile, Spec(fx.project + "/Walk.vzp.new"), Spec(fx.project + "/Walk.vzp")),
        Entry(Entry::kDeleteFile, Spec(fx.Filled()), PL_FileSpec()),
        Entry(Entry::kNewFile, Spec(fx.Filled() + ".new"), Spec(fx.Filled())),
        Entry(Entry::kNewFile, Spec(temporaries.back()), Spec(fx.project + "/Scene-001/Drawing/x.vzd"))};
    EXPECT_EQ(std::vector<Entry>(log.GetEntries().begin(), log.GetEntries().end()), expected);

    ASSERT_TRUE(log.Execute()) << log.GetMessage().utf8();
    EXPECT_EQ(TakeSnapshot(fx.project), fx.Saved());
    std::vector<std::string> renames;
    std::copy_if(ops.log.begin(), ops.log.end(), std::back_inserter(renames), IsMove);
    EXPECT_EQ(renames, (std::vector<std::string>{"rename Walk.vzp", "rename Walk.vzp.new", "rename Drawing",
                                                 "rename Drawing.new", "rename x.vzd.new"}));
    // Every drawing and the filled folder were flushed before the journal.
    const auto journal = std::find(ops.log.begin(), ops.log.end(), "write SaveLog.journal");
    EXPECT_EQ(std::count(ops.log.begin(), journal, "sync " + FillFixture::Name(7)), 1);
    EXPECT_EQ(std::count(ops.log.begin(), journal, "sync Drawing.new"), 1);
    struct stat st;
    ASSERT_EQ(::stat(fx.Filled().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

// A save filling an empty folder, stopped after any file operation (before
// or after the folder's rename), opens in the old state up to the journal
// and in the new one after it, also when the folder was moved or copied in
// between; a rename that fails gives back the old state at once.
TEST(SaveLog, AFilledFolderStoppedOrFailedAnywhereIsOldOrNew)
{
    std::vector<std::string> script;
    Snapshot before, after;
    {
        FillFixture probe;
        before = TakeSnapshot(probe.project);
        SeamOps ops;
        SeamInstaller seam(&ops);
        DB_SaveLog log;
        probe.Queue(log);
        ASSERT_TRUE(log.Execute()) << log.GetMessage().utf8();
        script = ops.log;
        after = TakeSnapshot(probe.project);
    }
    const auto journal = std::find(script.begin(), script.end(), "write SaveLog.journal");
    const auto folderRename = std::find(script.begin(), script.end(), "rename Drawing.new");
    ASSERT_LT(journal, folderRename);
    ASSERT_NE(folderRename, script.end());
    const int journalAt = static_cast<int>(journal - script.begin());
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::FolderMoved, Meanwhile::FolderCopied}) {
        for (int k = 0; k <= static_cast<int>(script.size()); ++k) {
            SCOPED_TRACE(testing::Message() << "stopped after " << k << " of " << script.size()
                                            << (k > 0 ? " (" + script[k - 1] + ")" : std::string()) << ", then "
                                            << Describe(meanwhile));
            FillFixture fx;
            {
                SeamOps ops;
                ops.stopAfter = k;
                SeamInstaller seam(&ops);
                DB_SaveLog log;
                fx.Queue(log);
                log.Execute();
            }
            std::string project = fx.project;
            if (meanwhile == Meanwhile::FolderMoved) {
                project = fx.dir.file("Other.vzpd");
                ASSERT_EQ(::rename(fx.project.c_str(), project.c_str()), 0);
            } else if (meanwhile == Meanwhile::FolderCopied) {
                project = fx.dir.file("Other.vzpd");
                std::filesystem::copy(fx.project, project, std::filesystem::copy_options::recursive);
            }
            UT_String message;
            EXPECT_TRUE(DB_SaveLog::Recover(Spec(project), Spec(project + "/Walk.vzp"), &message)) << message.utf8();
            EXPECT_EQ(TakeSnapshot(project), k <= journalAt ? before : after);
        }
    }
    for (const char* failing : {"rename Walk.vzp.new", "rename Drawing", "rename Drawing.new", "rename x.vzd.new"}) {
        SCOPED_TRACE(failing);
        FillFixture fx;
        SeamOps ops;
        ops.failMoveOn = failing;
        SeamInstaller seam(&ops);
        DB_SaveLog log;
        fx.Queue(log);
        EXPECT_FALSE(log.Execute());
        EXPECT_EQ(TakeSnapshot(fx.project), before);
    }
}

// A folder that is no longer empty when the log runs (a file put there
// meanwhile, one with the name of a queued drawing), or that another entry
// names a file in (a cache copy), is not replaced: its files go beside
// their targets first, and the save completes as any other, or after a stop
// opens old or new.
TEST(SaveLog, AFolderThatIsNoLongerEmptyKeepsWhatIsInIt)
{
    TestTempDir cacheDir;
    WriteText(cacheDir.file("c.tga"), "cached");
    enum class Disturbance { LateFiles, CacheCopy };
    for (const Disturbance disturbance : {Disturbance::LateFiles, Disturbance::CacheCopy}) {
        const bool late = disturbance == Disturbance::LateFiles;
        SCOPED_TRACE(late ? "late files" : "cache copy");
        auto run = [&](FillFixture& fx, SeamOps& ops) {
            SeamInstaller seam(&ops);
            DB_SaveLog log;
            fx.Queue(log);
            if (late) {
                WriteText(fx.Filled() + "/other.vzd", "other");
                WriteText(fx.Filled() + "/" + FillFixture::Name(3), "late");
            } else {
                log.AddMoveCachedFileEntry(Spec(cacheDir.file("c.tga")), Spec(fx.Filled() + "/c.tga"), nullptr);
            }
            return log.Execute();
        };
        std::vector<std::string> script;
        Snapshot after;
        {
            FillFixture fx;
            SeamOps ops;
            ASSERT_TRUE(run(fx, ops));
            script = ops.log;
            after = TakeSnapshot(fx.project);
        }
        Snapshot expected = FillFixture().Saved();
        if (late)
            expected["Scene-002/Drawing/other.vzd"] = "other";
        else
            expected["Scene-002/Drawing/c.tga"] = "cached";
        EXPECT_EQ(after, expected);
        EXPECT_EQ(std::count(script.begin(), script.end(), "rename Drawing.new"), 0);
        EXPECT_EQ(std::count(script.begin(), script.end(), "rename " + FillFixture::Name(FillFixture::kFiles - 1) + ".new"), 1);
        // The late file of a queued drawing's name was parked, not overwritten.
        EXPECT_EQ(std::count(script.begin(), script.end(), "rename " + FillFixture::Name(3)), late ? 1 : 0);

        const auto journal = std::find(script.begin(), script.end(), "write SaveLog.journal");
        ASSERT_NE(journal, script.end());
        const int journalAt = static_cast<int>(journal - script.begin());
        for (int k = 0; k <= static_cast<int>(script.size()); ++k) {
            SCOPED_TRACE(testing::Message() << "stopped after " << k << " of " << script.size()
                                            << (k > 0 ? " (" + script[k - 1] + ")" : std::string()));
            FillFixture fx;
            Snapshot before = TakeSnapshot(fx.project);
            if (late) {
                before["Scene-002/Drawing/other.vzd"] = "other";
                before["Scene-002/Drawing/" + FillFixture::Name(3)] = "late";
            }
            SeamOps ops;
            ops.stopAfter = k;
            run(fx, ops);
            UT_String message;
            EXPECT_TRUE(DB_SaveLog::Recover(Spec(fx.project), Spec(fx.project + "/Walk.vzp"), &message))
                << message.utf8();
            EXPECT_EQ(TakeSnapshot(fx.project), k <= journalAt ? before : after);
        }
    }
}

} // namespace
