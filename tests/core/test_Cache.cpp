#include "core/cache/UT_Cache.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/cache/UT_SimpleCacheMgr.h"
#include "support/TempDir.h"

#include <QDataStream>
#include <QFile>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <functional>
#include <thread>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_debug;
class FakeObject;
// Called after a reference of a fake object is dropped, on the dropping thread.
std::function<void(FakeObject*)> g_onRefDropped;
void collect(QtMsgType, const QMessageLogContext&, const QString& text) { g_debug.push_back(text.toStdString()); }

// A cacheable object: some bytes that it writes to the path it is given
// (changing the extension to "dat") and reads back.
class FakeObject : public UT_CacheablePtrInterface {
public:
    struct Ref : UT_CacheablePtrRefBase {
        explicit Ref(FakeObject* o) : obj(o) { ++obj->refs; }
        ~Ref() override
        {
            if (--obj->refs == 0)
                ++obj->releasedRefs;
            if (g_onRefDropped)
                g_onRefDropped(obj);
        }
        FakeObject* obj;
    };

    explicit FakeObject(unsigned size = 10, int type = 1) : bytes(size, 'x'), type(type) {}

    UT_CacheablePtrRefBase* CreateRef() const override { return new Ref(const_cast<FakeObject*>(this)); }
    int64_t Id() const override { return id.Value(); }
    std::time_t timestamp() const override { return stamp; }
    int Type() const override { return type; }
    void Reset() override {}
    unsigned Size() const override { return static_cast<unsigned>(bytes.size()); }
    unsigned StoreToCache(UT_String& path) override
    {
        unsigned r = WriteFileWithoutFreeing(path);
        inMemory = false;
        return r;
    }
    unsigned DeferredStoreToCache() override { return 0; }
    void LoadFromCache(const UT_String& path, unsigned value) override
    {
        loadedFrom = path.utf8();
        loadedValue = value;
        inMemory = true;
    }
    void LoadSingleFileFromCache(DB_File* file) override
    {
        loadedFrom = file->GetStreamSpec().GetFilePath().utf8();
        inMemory = true;
    }
    unsigned WriteFileWithoutFreeing(UT_String& path) override
    {
        path = UT_CacheFiles::WithExtension(path, "dat");
        std::ofstream(path.utf8(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ++writes;
        modified = false;
        return 1000 + writes;
    }
    unsigned WriteUsingSingleFileWithoutFreeing(DB_File* file) override
    {
        file->EndOfFile();
        file->Write(bytes.data(), bytes.size());
        file->EndOfFile();
        singleFile = true;
        ++writes;
        return 7;
    }
    void RemovedFromCache(const UT_String& path) override { removedPath = path.utf8(); }
    void SetCacheFilePath(const UT_String&, bool) override {}
    bool MoveCachedFile(const UT_String&) override { return false; }
    bool IsCachedInFile() const override { return false; }
    bool IsUsingSingleFile() const override { return singleFile; }
    UT_String GetCachedFilePath() const override { return UT_String(); }
    UT_String GetProjectFilePath() const override { return UT_String(); }
    UT_String GetTemporaryFilePath() const override { return UT_String(); }
    void SetPersistent(bool) override {}
    void FreeUpRAM() const override { const_cast<FakeObject*>(this)->inMemory = false; }
    UT_String GetFilePath(const UT_String& name) const override
    {
        return name.empty() ? UT_String() : UT_CacheFiles::WithExtension(name, "obj");
    }
    bool IsModifiedSinceWrite() const override { return modified; }

    UT_Id id;
    std::vector<char> bytes;
    int type;
    std::time_t stamp = std::time(nullptr);
    bool inMemory = true;
    bool singleFile = false;
    bool modified = false;
    int writes = 0;
    int refs = 0;
    int releasedRefs = 0;
    std::string loadedFrom;
    unsigned loadedValue = 0;
    std::string removedPath;
};

class DiskCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        UT_TempFolder::SetOverride(UT_String(dir.path() + "/tmp"));
        g_debug.clear();
        qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(nullptr);
        if (UT_Cache::Exists())
            UT_Cache::Instance()->OnAppClosing();
        UT_TempFolder::SetOverride(UT_String());
    }
    UT_Cache* cache() { return UT_Cache::Instance(); }
    static long long length(const std::string& p) { return UT_CacheFiles::Length(UT_String(p)); }
    static void touch(const std::string& p, const std::string& text = "old")
    {
        std::ofstream(p, std::ios::binary) << text;
    }

    // Another copy of the program announces itself in the temporary folder.
    void startOtherInstance()
    {
        QFile file(QString::fromStdString(dir.path() + "/tmp/{another-copy}.ins"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream out(&file);
        out << QDateTime::currentDateTime();
    }
    void stopOtherInstance() { fs::remove(dir.path() + "/tmp/{another-copy}.ins"); }

    TestTempDir dir;
};

TEST_F(DiskCache, FoldersAndNames)
{
    UT_String name = cache()->GetNextCacheFileName();
    std::string general = dir.path() + "/tmp/CurrentProjectCache/";
    EXPECT_EQ(cache()->GetGeneralCacheFolder().utf8(), general);
    std::string priv = cache()->GetPrivateCacheFolder().utf8();
    EXPECT_EQ(priv.rfind(general, 0), 0u);
    EXPECT_EQ(priv.back(), '/');
    EXPECT_EQ(priv[general.size()], '{'); // a braced UUID names the instance
    EXPECT_EQ(name.utf8().rfind(priv, 0), 0u);
    EXPECT_EQ(name.utf8().substr(name.size() - 3), ".cc");
    EXPECT_NE(cache()->GetNextCacheFileName(), name);
    for (const std::string& folder : {dir.path() + "/tmp", general, priv}) {
        struct stat st;
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(DiskCache, RefusesFoldersItCannotTrust)
{
    // A file where the folder should be, and a link to a folder elsewhere.
    touch(dir.path() + "/tmp");
    EXPECT_TRUE(cache()->GetNextCacheFileName().empty());
    fs::remove(dir.path() + "/tmp");
    fs::create_directory(dir.path() + "/elsewhere");
    fs::create_directory_symlink(dir.path() + "/elsewhere", dir.path() + "/tmp");
    EXPECT_TRUE(cache()->GetNextCacheFileName().empty());
    EXPECT_TRUE(fs::is_empty(dir.path() + "/elsewhere"));
    // An existing folder open to others is made private.
    fs::remove(dir.path() + "/tmp");
    fs::create_directory(dir.path() + "/tmp");
    ::chmod((dir.path() + "/tmp").c_str(), 0777);
    EXPECT_FALSE(cache()->GetNextCacheFileName().empty());
    struct stat st;
    ::stat((dir.path() + "/tmp").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // With no folder, a store cannot record a copy and says so.
    UT_Cache::Instance()->OnAppClosing();
    fs::remove_all(dir.path() + "/tmp");
    touch(dir.path() + "/tmp");
    FakeObject obj;
    EXPECT_THROW(cache()->StoreInCache(&obj), DB_Exception);
    EXPECT_TRUE(obj.inMemory);
    EXPECT_FALSE(cache()->HasEntry(obj.Id()));
}

TEST_F(DiskCache, StoreWritesOnceAndFreesWhenCurrent)
{
    FakeObject obj;
    obj.stamp = 0; // changed long ago
    cache()->StoreInCache(&obj);
    EXPECT_EQ(obj.writes, 1);
    EXPECT_FALSE(obj.inMemory);
    std::string cached = cache()->GetCachedFilePath(&obj).utf8();
    EXPECT_EQ(cached.substr(cached.size() - 4), ".dat");
    EXPECT_EQ(length(cached), 10);
    std::string temporary = cache()->GetTemporaryFilePath(&obj).utf8();
    EXPECT_EQ(temporary.substr(temporary.size() - 4), ".obj");
    EXPECT_TRUE(cache()->CachedFileExists(&obj));

    cache()->LoadFromCache(&obj);
    EXPECT_EQ(obj.loadedFrom, cached);
    EXPECT_EQ(obj.loadedValue, 1001u);

    // The copy is newer than the last change: only freed.
    cache()->StoreInCache(&obj);
    EXPECT_EQ(obj.writes, 1);
    EXPECT_FALSE(obj.inMemory);

    // Changed in place since the write: written again, to the same file.
    obj.inMemory = true;
    obj.modified = true;
    obj.bytes.assign(20, 'y');
    cache()->StoreInCache(&obj);
    EXPECT_EQ(obj.writes, 2);
    EXPECT_EQ(cache()->GetCachedFilePath(&obj).utf8(), cached);
    EXPECT_EQ(length(cached), 20);

    // A change after the write time (a newer timestamp): written again too.
    obj.stamp = std::time(nullptr) + 100;
    cache()->StoreInCache(&obj);
    EXPECT_EQ(obj.writes, 3);

    // A copy that disappeared is written again rather than trusted.
    obj.stamp = 0;
    fs::remove(cached);
    cache()->StoreInCache(&obj);
    EXPECT_EQ(obj.writes, 4);
    EXPECT_EQ(length(cached), 20);
}

TEST_F(DiskCache, WriteWithoutFreeing)
{
    FakeObject obj;
    cache()->WriteFileInCacheWithoutFreeing(&obj, false);
    EXPECT_EQ(obj.writes, 1);
    EXPECT_TRUE(obj.inMemory);
    cache()->WriteFileInCacheWithoutFreeing(&obj, false); // file still there: nothing
    EXPECT_EQ(obj.writes, 1);
    fs::remove(cache()->GetCachedFilePath(&obj).utf8());
    cache()->WriteFileInCacheWithoutFreeing(&obj, false);
    EXPECT_EQ(obj.writes, 2);
    EXPECT_TRUE(cache()->CachedFileExists(&obj));
}

TEST_F(DiskCache, SingleFilePerType)
{
    FakeObject a(5), b(7), other(3, 2);
    cache()->WriteFileInCacheWithoutFreeing(&a, true);
    cache()->WriteFileInCacheWithoutFreeing(&b, true);
    cache()->WriteFileInCacheWithoutFreeing(&other, true);
    std::string file = cache()->GetCachedFilePath(&a).utf8();
    EXPECT_EQ(file.substr(file.size() - 4), ".rdc");
    EXPECT_EQ(cache()->GetCachedFilePath(&b).utf8(), file);
    EXPECT_NE(cache()->GetCachedFilePath(&other).utf8(), file);
    EXPECT_EQ(length(file), 12);
    EXPECT_TRUE(cache()->GetTemporaryFilePath(&a).empty());
    EXPECT_TRUE(cache()->CachedFileExists(&a));
    // Freeing a single-file object writes nothing more; loading reads the file.
    cache()->StoreInCache(&a);
    EXPECT_FALSE(a.inMemory);
    EXPECT_EQ(length(file), 12);
    cache()->LoadFromCache(&a);
    EXPECT_EQ(a.loadedFrom, file);
    // Changed since appended: appended again before it is freed.
    b.modified = true;
    cache()->StoreInCache(&b);
    EXPECT_EQ(length(file), 19);
    // Single-file objects have no entry to set paths on or move.
    cache()->SetPathForCacheObject(&a, UT_String("/x"), true);
    EXPECT_FALSE(cache()->MoveCacheObjectFile(&a, UT_String(dir.file("moved"))));

    cache()->RemoveSingleFile(UT_Cache::eBitmapBuffer);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(cache()->GetSingleFile(1), nullptr);
    cache()->LoadFromCache(&a);
    EXPECT_NE(std::find(g_debug.begin(), g_debug.end(), "No single file for this type"), g_debug.end());
}

// Frames drawn on several threads swap their buffers out and in at once:
// every thread stores, loads, appends to the shared file and forgets its own
// objects while the others do the same.
TEST_F(DiskCache, ThreadsUseTheCacheAtOnce)
{
    constexpr int kThreads = 4, kObjects = 12, kRounds = 15;
    std::vector<std::unique_ptr<FakeObject>> own, shared;
    for (int i = 0; i < kThreads * kObjects; ++i) {
        own.push_back(std::make_unique<FakeObject>(10 + static_cast<unsigned>(i % 7)));
        own.back()->stamp = 0;
        shared.push_back(std::make_unique<FakeObject>(3, 2));
    }
    cache();  // made before the threads start, as the program does
    std::atomic<int> failures{0};
    auto work = [&](int t) {
        for (int r = 0; r < kRounds; ++r)
            for (int k = 0; k < kObjects; ++k) {
                FakeObject& o = *own[static_cast<size_t>(t * kObjects + k)];
                o.inMemory = true;
                o.modified = true;
                cache()->StoreInCache(&o);
                const std::string path = cache()->GetCachedFilePath(&o).utf8();
                cache()->LoadFromCache(&o);
                if (o.loadedFrom != path || !cache()->HasEntry(o.Id()))
                    ++failures;
                if (r + 1 < kRounds) {
                    cache()->Removed(&o);
                    if (!cache()->ClearDeletedEntryTempPath(UT_String(path)))
                        ++failures;
                }
                cache()->WriteFileInCacheWithoutFreeing(shared[static_cast<size_t>(t * kObjects + k)].get(), true);
            }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(work, t);
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    for (const auto& o : own) {
        EXPECT_TRUE(cache()->HasEntry(o->Id()));
        EXPECT_EQ(o->writes, kRounds);
        EXPECT_EQ(length(cache()->GetCachedFilePath(o.get()).utf8()), static_cast<long long>(o->bytes.size()));
    }
    // Every append landed whole in the one file of the type.
    const std::string file = cache()->GetCachedFilePath(shared.front().get()).utf8();
    EXPECT_EQ(length(file), 3LL * kThreads * kObjects * kRounds);
}

TEST_F(DiskCache, SingleFileThatCannotBeOpened)
{
    FakeObject a;
    // The private folder is a file: no name can be made for the single file.
    std::string priv = cache()->GetPrivateCacheFolder().utf8();
    fs::create_directories(cache()->GetGeneralCacheFolder().utf8());
    touch(priv.substr(0, priv.size() - 1));
    try {
        cache()->WriteFileInCacheWithoutFreeing(&a, true);
        FAIL() << "no exception";
    } catch (const DB_Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to save in single file", 0), 0u) << e.what();
    }
    EXPECT_EQ(cache()->GetSingleFile(1), nullptr);
}

TEST_F(DiskCache, PathsOfProjectAndTemporaryFiles)
{
    FakeObject obj;
    std::string project = dir.file("project.tga");
    touch(project);
    cache()->SetPathForCacheObject(&obj, UT_String(project), false);
    EXPECT_EQ(cache()->GetCachedFilePath(&obj).utf8(), project);
    EXPECT_EQ(cache()->GetProjectFilePath(&obj).utf8(), project);
    std::string temporary = cache()->GetTemporaryFilePath(&obj).utf8();
    EXPECT_EQ(temporary.rfind(cache()->GetPrivateCacheFolder().utf8(), 0), 0u);
    EXPECT_TRUE(cache()->CachedFileExists(&obj));

    // A stale copy is rewritten in the cache's own file, never over the project's.
    obj.stamp = std::time(nullptr) + 100;
    cache()->StoreInCache(&obj);
    EXPECT_EQ(length(project), 3);
    EXPECT_EQ(cache()->GetCachedFilePath(&obj).utf8(), UT_CacheFiles::WithExtension(UT_String(temporary), "dat").utf8());

    FakeObject t;
    cache()->SetPathForCacheObject(&t, UT_String("/some/temp.obj"), true);
    EXPECT_EQ(cache()->GetTemporaryFilePath(&t).utf8(), "/some/temp.obj");
    EXPECT_TRUE(cache()->GetProjectFilePath(&t).empty());
    FakeObject none;
    EXPECT_TRUE(cache()->GetCachedFilePath(&none).empty());
    cache()->LoadFromCache(&none);
    EXPECT_NE(std::find(g_debug.begin(), g_debug.end(), "Id not found"), g_debug.end());
}

TEST_F(DiskCache, MovingCachedFiles)
{
    FakeObject obj;
    obj.stamp = 0;
    EXPECT_FALSE(cache()->MoveCacheObjectFile(&obj, UT_String(dir.file("a")))); // no entry
    cache()->StoreInCache(&obj);
    std::string cached = cache()->GetCachedFilePath(&obj).utf8();

    // A destination that already holds a file: nothing is copied.
    std::string taken = dir.file("taken.tga");
    touch(taken, "keep");
    EXPECT_TRUE(cache()->MoveCacheObjectFile(&obj, UT_String(taken)));
    EXPECT_EQ(cache()->GetCachedFilePath(&obj).utf8(), taken);
    EXPECT_EQ(length(taken), 4);
    EXPECT_TRUE(fs::exists(cached));

    // A free destination gets a copy.
    std::string copy = dir.file("copy.tga");
    EXPECT_TRUE(cache()->MoveCacheObjectFile(&obj, UT_String(copy)));
    EXPECT_EQ(length(copy), 4);
    EXPECT_EQ(cache()->GetCachedFilePath(&obj).utf8(), copy);

    // Back to the temporary path: moved there.
    std::string temporary = cache()->GetTemporaryFilePath(&obj).utf8();
    EXPECT_TRUE(cache()->MoveCacheObjectFile(&obj, UT_String(temporary)));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(length(temporary), 4);
    // A missing cached file cannot be moved.
    fs::remove(temporary);
    EXPECT_FALSE(cache()->MoveCacheObjectFile(&obj, UT_String(dir.file("b"))));
}

TEST_F(DiskCache, RemovedEntriesRememberTheirTemporaryPath)
{
    FakeObject obj;
    obj.stamp = 0;
    cache()->StoreInCache(&obj);
    UT_String cached = cache()->GetCachedFilePath(&obj);
    UT_String temporary = cache()->GetTemporaryFilePath(&obj);
    cache()->Removed(&obj);
    EXPECT_EQ(obj.removedPath, cached.utf8());
    EXPECT_FALSE(cache()->HasEntry(obj.Id()));
    EXPECT_EQ(cache()->GetDeletedEntryTempPath(cached), temporary);
    EXPECT_EQ(cache()->GetDeletedEntryTempPath(UT_String("/other")), UT_String("/other"));
    EXPECT_TRUE(cache()->ClearDeletedEntryTempPath(cached));
    EXPECT_FALSE(cache()->ClearDeletedEntryTempPath(cached));
    EXPECT_EQ(cache()->GetDeletedEntryTempPath(cached), cached);
}

TEST_F(DiskCache, ClearingKeepsOtherInstancesFolders)
{
    std::string general = cache()->GetGeneralCacheFolder().utf8();
    cache()->GetNextCacheFileName();
    std::string mine = cache()->GetPrivateCacheFolder().utf8();
    std::string theirs = general + "{other}/";
    fs::create_directories(theirs);
    touch(theirs + "x.rdc");
    touch(mine + "y.rdc");
    startOtherInstance();
    cache()->ClearCache();
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(theirs + "x.rdc"));
    stopOtherInstance();
    cache()->ClearCache();
    EXPECT_FALSE(fs::exists(general));
    EXPECT_TRUE(fs::exists(dir.path() + "/tmp"));
    // Quitting clears and deletes the instance; a new one has a new folder.
    cache()->GetNextCacheFileName();
    UT_Cache::Instance()->OnAppClosing();
    EXPECT_FALSE(UT_Cache::Exists());
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_NE(cache()->GetPrivateCacheFolder().utf8(), mine);
}

TEST(MemoryCache, CostUnitsAndLimits)
{
    EXPECT_EQ(UT_SimpleCacheMgr::CostOf(50000), 1);
    EXPECT_EQ(UT_SimpleCacheMgr::CostOf(250000), 2);
    EXPECT_EQ(UT_SimpleCacheMgr::CostOf(0), 1);
    UT_SimpleCacheMgr* mgr = UT_SimpleCacheMgr::Instance();
    // The three shared lists exist from the start.
    for (int type : {1, 2, 3})
        EXPECT_TRUE(mgr->HasCache(type));
    const long saved = mgr->MaxCost(1);
    mgr->SetMaximumTotalMemoryUsage(200000000);
    for (int type : {1, 2, 3})
        EXPECT_EQ(mgr->MaxCost(type), 666);
    mgr->SetMaximumMemoryUsage(1, 1000);
    EXPECT_EQ(mgr->MaxCost(1), 1);
    for (int type : {1, 2, 3})
        mgr->SetMaximumMemoryUsage(type, saved * UT_SimpleCacheMgr::kCostUnit);
}

TEST(MemoryCache, LeastRecentlyUsedReferencesAreDropped)
{
    UT_SimpleCacheMgr* mgr = UT_SimpleCacheMgr::Instance();
    mgr->SetMaximumMemoryUsage(9, 500000); // 5 units
    FakeObject a(200000, 9), b(200000, 9), c(200000, 9), huge(600000, 9);
    EXPECT_TRUE(mgr->ReferenceIsUsed(9, &a));
    EXPECT_TRUE(mgr->ReferenceIsUsed(9, &b));
    EXPECT_EQ(mgr->TotalCost(9), 4);
    EXPECT_EQ(a.refs, 1);
    // Used again: replaced, not doubled.
    EXPECT_TRUE(mgr->ReferenceIsUsed(9, &a));
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(mgr->TotalCost(9), 4);
    // c needs 1 unit more than is free: b, now the least recently used, goes.
    EXPECT_TRUE(mgr->ReferenceIsUsed(9, &c));
    EXPECT_TRUE(mgr->Holds(9, a.Id()));
    EXPECT_FALSE(mgr->Holds(9, b.Id()));
    EXPECT_EQ(b.refs, 0);
    EXPECT_EQ(b.releasedRefs, 1);
    // A reference dearer than the limit is dropped at once.
    EXPECT_FALSE(mgr->ReferenceIsUsed(9, &huge));
    EXPECT_EQ(huge.refs, 0);
    EXPECT_FALSE(mgr->ReferenceIsUsed(42, &a)); // no list for that type
    mgr->Removed(a.id);
    EXPECT_FALSE(mgr->Holds(9, a.Id()));
    EXPECT_EQ(a.refs, 0);
    mgr->ClearCache();
    EXPECT_EQ(c.refs, 0);
}

// As the real cacheable pointer does, forgets its memory-cache entry when it
// is destroyed.
struct DyingObject final : FakeObject {
    using FakeObject::FakeObject;
    ~DyingObject() { UT_SimpleCacheMgr::Instance()->Removed(id); }
};

// An entry evicted by one thread is dropped after the lists' lock is let go;
// an object destroyed by another thread in that moment must take its
// reference with it, not leave it to be dropped on freed memory.
TEST(MemoryCache, ObjectDestroyedWhileItsEvictedReferenceWaits)
{
    UT_SimpleCacheMgr* mgr = UT_SimpleCacheMgr::Instance();
    mgr->SetMaximumMemoryUsage(9, 200000); // 2 units
    auto* a = new DyingObject(100000, 9);
    auto* b = new DyingObject(100000, 9);
    FakeObject big(200000, 9);
    ASSERT_TRUE(mgr->ReferenceIsUsed(9, a));
    ASSERT_TRUE(mgr->ReferenceIsUsed(9, b));
    DyingObject* destroyed = nullptr;
    g_onRefDropped = [&](FakeObject* dropped) {
        if (destroyed || (dropped != a && dropped != b))
            return;
        destroyed = dropped == a ? b : a;
        std::thread([d = destroyed] { delete d; }).join();
    };
    // big needs both units: a and b are evicted together.
    EXPECT_TRUE(mgr->ReferenceIsUsed(9, &big));
    g_onRefDropped = nullptr;
    ASSERT_NE(destroyed, nullptr);
    DyingObject* survivor = destroyed == a ? b : a;
    EXPECT_EQ(survivor->refs, 0);
    EXPECT_FALSE(mgr->Holds(9, survivor->Id()));
    EXPECT_TRUE(mgr->Holds(9, big.Id()));
    delete survivor;
    mgr->Removed(big.id);
    EXPECT_EQ(big.refs, 0);
}

} // namespace
