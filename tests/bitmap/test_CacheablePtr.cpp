#include "CacheTestEnv.h"

#include "bitmap/BM_EncodedCacheForm.h"
#include "bitmap/BM_Util.h"
#include "core/cache/UT_Cache.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/cache/UT_SimpleCacheMgr.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Rgba = BM_PixelMap<BM_PixelRgba32>;

bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> filesIn(const std::string& folder, const std::string& ext)
{
    std::vector<std::string> out;
    if (!fs::exists(folder))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ext)
            out.push_back(e.path().string());
    return out;
}

void fill(Rgba& map, unsigned char seed)
{
    for (unsigned y = 0; y < map.GetHeight(); ++y)
        for (unsigned x = 0; x < map.GetWidth(); ++x)
            map.SetPixelAt(x, y, BM_PixelRgba32{static_cast<unsigned char>(x + seed), static_cast<unsigned char>(y),
                                                seed, 255});
}

class Cacheable : public ::testing::Test {
protected:
    // These tests are about the raw form, the one buffers take without a codec.
    void SetUp() override
    {
        cachetest::Clear();
        BM_CacheableBitmapBuffer::SetEncodedForm({}, {});
    }
    void TearDown() override
    {
        UT_CacheFiles::SetWriteFilter(nullptr);
        UT_Cache::Instance()->OnAppClosing();
        BM_InstallEncodedCacheForm();
    }
    // Drops the memory cache's reference: the buffer is swapped out unless
    // something else holds it.
    static void evict(const BM_Bitmap& b) { UT_SimpleCacheMgr::Instance()->Removed(b.GetBuffer().Id()); }
    static bool inMemory(const BM_Bitmap& b)
    {
        return b.GetBuffer().Raw() && b.GetBuffer().Raw()->Data() != nullptr;
    }
    static std::string privateFolder() { return UT_Cache::Instance()->GetPrivateCacheFolder().utf8(); }
};

TEST_F(Cacheable, RawFileOfExactlyTheBufferSize)
{
    Rgba map(3, 1);
    fill(map, 4);
    TestTempDir dir;
    UT_String path(dir.file("buffer.cc"));
    EXPECT_EQ(map.GetBuffer().Raw()->WriteFile(path), 12u);
    EXPECT_EQ(path.utf8(), dir.file("buffer.rdc"));
    EXPECT_EQ(fs::file_size(dir.file("buffer.rdc")), 12u);
    std::ifstream in(dir.file("buffer.rdc"), std::ios::binary);
    std::vector<char> bytes(12);
    in.read(bytes.data(), 12);
    EXPECT_EQ(std::memcmp(bytes.data(), map.GetPixelAddressAt(0, 0), 12), 0);

    // A persistent buffer writes nothing and still answers its size.
    Rgba kept(3, 1, Rgba::OwnerPersData(true, true));
    std::vector<unsigned char> outside(12);
    BM_PixelMap<BM_PixelRgba32> wrapped(outside.data(), 3, 1, false);
    UT_String other(dir.file("other.cc"));
    EXPECT_EQ(wrapped.GetBuffer().Raw()->WriteFile(other), 12u);
    EXPECT_FALSE(fs::exists(dir.file("other.rdc")));

    // A file that cannot be created is a persistence failure naming it.
    UT_String bad(dir.file("missing/folder/x.cc"));
    try {
        map.GetBuffer().Raw()->WriteFile(bad);
        FAIL() << "no exception";
    } catch (const DB_Exception& e) {
        EXPECT_EQ(e.GetMessage().utf8(), "Unable to save reduced bitmap file x.rdc.");
    }
}

TEST_F(Cacheable, SwapOutAndBackIn)
{
    Rgba map(40, 30);
    fill(map, 9);
    Rgba reference(map);
    EXPECT_TRUE(UT_SimpleCacheMgr::Instance()->Holds(1, map.GetBuffer().Id()));
    evict(map);
    EXPECT_FALSE(inMemory(map));
    EXPECT_EQ(map.GetBuffer().Raw()->Size(), 40u * 30 * 4); // the size is kept
    std::vector<std::string> files = filesIn(privateFolder(), ".rdc");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::file_size(files[0]), 40u * 30 * 4);
    EXPECT_TRUE(map.GetBuffer().IsCachedInFile());
    EXPECT_EQ(map.GetBuffer().GetCachedFilePath().utf8(), files[0]);

    // Touching a pixel brings it back, the same bytes.
    const Rgba& reader = map;
    EXPECT_EQ(reader.GetPixelAt(5, 7)->r, 14);
    EXPECT_TRUE(inMemory(map));
    EXPECT_EQ(std::memcmp(reader.GetPixelAddressAt(0, 0), static_cast<const Rgba&>(reference).GetPixelAddressAt(0, 0),
                          map.GetSize()),
              0);
    EXPECT_TRUE(contains(cachetest::DebugLines(), "LoadFromCache: Loading from disk"));

    // Swapped out again without a change: freed, not written again.
    EXPECT_FALSE(map.GetBuffer().IsModifiedSinceWrite());
    BM_BufferRef ref;
    map.GetRef(ref, true);
    ref = BM_BufferRef();
    cachetest::Clear();
    evict(map);
    EXPECT_FALSE(inMemory(map));
    EXPECT_FALSE(contains(cachetest::DebugLines(), "DeferredStoreToCache: Starting free"));
    EXPECT_TRUE(contains(cachetest::DebugLines(), "BM_CacheableBitmapBuffer::FreeMemory"));

    // Destroying the bitmap forgets it in both caches.
    int64_t id = map.GetBuffer().Id();
    {
        Rgba gone(2, 2);
        id = gone.GetBuffer().Id();
        evict(gone);
        EXPECT_TRUE(UT_Cache::Instance()->HasEntry(id));
    }
    EXPECT_FALSE(UT_Cache::Instance()->HasEntry(id));
    EXPECT_FALSE(UT_SimpleCacheMgr::Instance()->Holds(1, id));
}

TEST_F(Cacheable, InPlaceChangesAreWrittenAgain)
{
    Rgba map(8, 8);
    fill(map, 1);
    evict(map);
    ASSERT_FALSE(inMemory(map));
    // Opened for writing after the first write.
    map.SetPixelAt(3u, 3u, BM_PixelRgba32{200, 201, 202, 203});
    EXPECT_TRUE(map.GetBuffer().IsModifiedSinceWrite());
    evict(map);
    ASSERT_FALSE(inMemory(map));
    const BM_PixelRgba32* p = map.GetPixelAt(3, 3);
    EXPECT_EQ(p->r, 200);
    EXPECT_EQ(p->a, 203);
    // Through a reference's get() too.
    {
        BM_BufferRef ref;
        map.GetRef(ref, true);
        ref->Data()[0] = 77;
    }
    evict(map);
    EXPECT_EQ(*map.GetPixelAddressAt(0, 0), 77);
    // Replacing the bytes (a new size) is a change as well.
    map.Reconstruct(2, 2);
    map.SetPixelAt(1u, 1u, BM_PixelRgba32{1, 2, 3, 4});
    evict(map);
    EXPECT_FALSE(inMemory(map));
    EXPECT_EQ(map.GetPixelAt(1, 1)->b, 3);
    EXPECT_EQ(map.GetSize(), 16u);
}

TEST_F(Cacheable, LeastRecentlyUsedBitmapsAreSwappedOut)
{
    UT_SimpleCacheMgr* mgr = UT_SimpleCacheMgr::Instance();
    const long saved = mgr->MaxCost(1);
    mgr->SetMaximumMemoryUsage(1, 1000000); // 10 units
    std::vector<std::unique_ptr<Rgba>> maps;
    for (int i = 0; i < 4; ++i) {
        maps.push_back(std::make_unique<Rgba>(500, 150)); // 300,000 bytes: 3 units
        fill(*maps.back(), static_cast<unsigned char>(i));
    }
    EXPECT_FALSE(inMemory(*maps[0]));
    EXPECT_TRUE(inMemory(*maps[1]));
    EXPECT_TRUE(inMemory(*maps[3]));
    // Using the first again brings it back and pushes out the next oldest.
    BM_BufferRef ref;
    maps[0]->GetRef(ref, true);
    EXPECT_TRUE(inMemory(*maps[0]));
    EXPECT_FALSE(inMemory(*maps[1]));
    EXPECT_EQ(maps[0]->GetPixelAt(499, 149)->r, static_cast<unsigned char>(499));
    ref = BM_BufferRef();
    mgr->SetMaximumMemoryUsage(1, saved * UT_SimpleCacheMgr::kCostUnit);
}

// The paths a payload gives its buffer: a project file, the cache's own
// temporary file, and moves of the cached copy.
TEST_F(Cacheable, ProjectAndTemporaryPathsAndMoves)
{
    Rgba map(4, 4);
    fill(map, 8);
    TestTempDir dir;
    const std::string project = dir.file("Bitmap-1.tga");
    std::ofstream(project, std::ios::binary) << "image";
    UT_CacheablePtr<BM_CacheableBitmapBuffer>& ptr = map.GetBuffer();
    ptr.SetCacheFilePath(UT_String(project), false);
    EXPECT_EQ(ptr.GetProjectFilePath().utf8(), project);
    EXPECT_EQ(ptr.GetCachedFilePath().utf8(), project);
    std::string temporary = ptr.GetTemporaryFilePath().utf8();
    EXPECT_EQ(temporary.rfind(privateFolder(), 0), 0u);
    EXPECT_EQ(temporary.substr(temporary.size() - 4), ".tga");
    EXPECT_TRUE(ptr.IsCachedInFile());

    // Swapped out: written to the cache's file, never over the project's.
    evict(map);
    EXPECT_FALSE(inMemory(map));
    EXPECT_EQ(fs::file_size(project), 5u);
    std::string cached = ptr.GetCachedFilePath().utf8();
    EXPECT_EQ(cached, UT_CacheFiles::WithExtension(UT_String(temporary), "rdc").utf8());
    EXPECT_EQ(fs::file_size(cached), 64u);
    EXPECT_EQ(static_cast<const Rgba&>(map).GetPixelAt(3, 3)->g, 3);

    // The copy moves to where the save wants it.
    const std::string saved = dir.file("saved.rdc");
    EXPECT_TRUE(ptr.MoveCachedFile(UT_String(saved)));
    EXPECT_EQ(ptr.GetCachedFilePath().utf8(), saved);
    EXPECT_EQ(fs::file_size(saved), 64u);

    // Persistent pointers have no cache paths.
    Rgba kept(2, 2, Rgba::OwnerPersData(true, true));
    kept.GetBuffer().SetCacheFilePath(UT_String(project), false);
    EXPECT_TRUE(kept.GetBuffer().GetProjectFilePath().empty());
    EXPECT_FALSE(kept.GetBuffer().MoveCachedFile(UT_String(saved)));
}

// New bytes given to a swapped-out bitmap are the ones kept.
TEST_F(Cacheable, ReplacedBytesAreNotTakenForTheOldCopy)
{
    Rgba map(4, 4);
    fill(map, 1);
    evict(map);
    Rgba other(4, 4);
    fill(other, 50);
    map = other;
    evict(map);
    EXPECT_FALSE(inMemory(map));
    EXPECT_EQ(static_cast<const Rgba&>(map).GetPixelAt(0, 0)->b, 50);
    map.AppendAnnotation(BM_MinimumGreyAnnotation(7).Record());
    evict(map);
    EXPECT_FALSE(inMemory(map));
    EXPECT_EQ(BM_MinimumGreyAnnotation(map, 0).GetValue(), 7);
    EXPECT_EQ(static_cast<const Rgba&>(map).GetPixelAt(1, 0)->r, 51);
}

// A bitmap whose bytes are raw: written to its type's single file at once.
class RawBytes : public BM_Bitmap {
public:
    RawBytes(unsigned char* data, unsigned size, bool persistent = false)
        : BM_Bitmap(data, size, size, 1, true, true, persistent)
    {
    }
    uint32_t GetPixelFormat() const override { return 0x0008; }
    BM_Bitmap* Duplicate() const override { return nullptr; }
};

unsigned char* bytesOf(unsigned n, unsigned char seed)
{
    unsigned char* d = new unsigned char[n];
    for (unsigned i = 0; i < n; ++i)
        d[i] = static_cast<unsigned char>(seed + i);
    return d;
}

TEST_F(Cacheable, SingleFileForm)
{
    RawBytes a(bytesOf(60, 1), 60), b(bytesOf(25, 100), 25);
    DB_File* file = UT_Cache::Instance()->GetSingleFile(1);
    ASSERT_NE(file, nullptr);
    std::string path = file->GetStreamSpec().GetFilePath().utf8();
    EXPECT_EQ(path.substr(path.size() - 4), ".rdc");
    EXPECT_EQ(fs::file_size(path), 85u);
    EXPECT_TRUE(a.GetBuffer().IsUsingSingleFile());
    EXPECT_EQ(a.GetBuffer().Raw()->SingleFilePosition(), 0);
    EXPECT_EQ(b.GetBuffer().Raw()->SingleFilePosition(), 60);
    EXPECT_EQ(a.GetBuffer().GetCachedFilePath().utf8(), path);
    EXPECT_TRUE(a.GetBuffer().GetTemporaryFilePath().empty());

    // Swapping out only frees; reading back comes from the recorded place.
    evict(a);
    evict(b);
    EXPECT_FALSE(inMemory(a));
    EXPECT_FALSE(inMemory(b));
    EXPECT_EQ(fs::file_size(path), 85u);
    BM_BufferRef rb;
    const unsigned char* db = b.GetConstData(rb);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db[0], 100);
    EXPECT_EQ(db[24], 124);
    EXPECT_TRUE(contains(cachetest::DebugLines(), "BM_CacheableBitmapBuffer::LoadUsingSingleFile"));

    // Changed in place: appended again at the next swap-out.
    {
        BM_BufferRef ra;
        a.GetData(ra)[59] = 7;
    }
    evict(a);
    EXPECT_FALSE(inMemory(a));
    EXPECT_EQ(fs::file_size(path), 145u);
    EXPECT_EQ(a.GetBuffer().Raw()->SingleFilePosition(), 85);
    BM_BufferRef ra;
    EXPECT_EQ(a.GetConstData(ra)[59], 7);
    EXPECT_EQ(a.GetConstData(ra)[0], 1);

    // A persistent raw image is never written.
    RawBytes c(bytesOf(10, 0), 10, true);
    EXPECT_FALSE(c.GetBuffer().IsUsingSingleFile());
    EXPECT_EQ(fs::file_size(path), 145u);

    // The single file is lost and a new one replaces it: images whose bytes
    // were in the old file are missing, not read from the wrong place.
    ra = BM_BufferRef();
    evict(a);
    EXPECT_FALSE(inMemory(a));
    fs::remove(path);
    RawBytes d(bytesOf(200, 9), 200);
    EXPECT_NE(UT_Cache::Instance()->GetSingleFile(1)->GetStreamSpec().GetFilePath().utf8(), path);
    cachetest::Clear();
    BM_BufferRef again;
    EXPECT_EQ(a.GetConstData(again), nullptr);
    EXPECT_TRUE(a.IsMissing());
    EXPECT_EQ(cachetest::Warnings(), std::vector<std::string>{"Bitmap not found"});
    evict(d);
    BM_BufferRef rd;
    EXPECT_EQ(d.GetConstData(rd)[199], static_cast<unsigned char>(9 + 199));
    rd = BM_BufferRef();

    // Losing the single file while an image is in memory keeps it there.
    BM_BufferRef rb2;
    b.GetRef(rb2, false);
    rb = BM_BufferRef();
    EXPECT_TRUE(inMemory(b));
    fs::remove(UT_Cache::Instance()->GetSingleFile(1)->GetStreamSpec().GetFilePath().utf8());
    fs::remove(path);
    rb2 = BM_BufferRef();
    evict(b);
    EXPECT_TRUE(inMemory(b));
    EXPECT_EQ(static_cast<const BM_Bitmap&>(b).GetSize(), 25u);
}

TEST_F(Cacheable, CancelledPendingStore)
{
    Rgba map(4, 4);
    fill(map, 3);
    UT_CacheablePtr<BM_CacheableBitmapBuffer>& ptr = map.GetBuffer();
    ptr.MarkPendingStore(UT_String(privateFolder() + "x.tga"));
    EXPECT_TRUE(ptr.IsPendingStore());
    ptr.LoadFromCache(UT_String("/nowhere.rdc"), 0);
    EXPECT_TRUE(contains(cachetest::DebugLines(), "LoadFromCache: Cancel deletion"));
    EXPECT_FALSE(ptr.IsPendingStore());
    EXPECT_TRUE(inMemory(map));
    EXPECT_EQ(ptr.DeferredStoreToCache(), 0u);
    EXPECT_TRUE(contains(cachetest::DebugLines(), "No need to delete, object was reloaded"));
    EXPECT_TRUE(inMemory(map));
    EXPECT_FALSE(fs::exists(privateFolder() + "x.rdc"));
    EXPECT_EQ(static_cast<const Rgba&>(map).GetPixelAt(3, 3)->r, 6);
}

TEST_F(Cacheable, PersistentObjectsAreNeverWritten)
{
    Rgba kept(16, 16, Rgba::OwnerPersData(true, true));
    fill(kept, 2);
    std::vector<unsigned char> outside(64);
    BM_PixelMap<BM_PixelBgra32> borrowed(outside.data(), 4, 4, false);
    Rgba notOwner(4, 4, Rgba::OwnerPersData(false, false));
    EXPECT_TRUE(notOwner.GetBuffer().IsPersistent());
    for (BM_Bitmap* b : std::initializer_list<BM_Bitmap*>{&kept, &borrowed, &notOwner}) {
        EXPECT_FALSE(UT_SimpleCacheMgr::Instance()->Holds(1, b->GetBuffer().Id())); // no use reported
        BM_BufferRef ref;
        b->GetRef(ref, true);
        ref = BM_BufferRef();
        b->GetBuffer().ReleaseMemory();
        EXPECT_TRUE(inMemory(*b));
    }
    EXPECT_TRUE(filesIn(cachetest::Folder(), ".rdc").empty());

    // GetRef without use restores but tells the memory cache nothing.
    Rgba plain(4, 4);
    evict(plain);
    BM_BufferRef ref;
    plain.GetRef(ref, false);
    EXPECT_TRUE(inMemory(plain));
    EXPECT_FALSE(UT_SimpleCacheMgr::Instance()->Holds(1, plain.GetBuffer().Id()));
}

// Buffers never lose bytes they do not have a complete copy of.
TEST_F(Cacheable, FreeMemoryKeepsWhatHasNoCopy)
{
    Rgba map(4, 4);
    map.GetBuffer().Raw()->FreeMemory();
    EXPECT_TRUE(inMemory(map));
    std::vector<unsigned char> outside(64);
    BM_PixelMap<BM_PixelBgra32> borrowed(outside.data(), 4, 4, false);
    borrowed.GetBuffer().Raw()->FreeMemory();
    EXPECT_TRUE(inMemory(borrowed));
}

// The full disk: every write fails. Nothing is freed, every image stays
// intact in memory, its pointer becomes persistent, and the user hears once.
TEST_F(Cacheable, FullDiskThroughTheWriteSeamLosesNothing)
{
    UT_CacheFiles::SetWriteFilter([](const std::string&, unsigned long) { return false; });
    std::vector<std::unique_ptr<Rgba>> maps;
    for (int i = 0; i < 3; ++i) {
        maps.push_back(std::make_unique<Rgba>(30, 20));
        fill(*maps.back(), static_cast<unsigned char>(10 * i));
        evict(*maps.back());
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(inMemory(*maps[i]));
        EXPECT_TRUE(maps[i]->GetBuffer().IsPersistent());
        EXPECT_FALSE(UT_Cache::Instance()->HasEntry(maps[i]->GetBuffer().Id()));
        EXPECT_EQ(static_cast<const Rgba&>(*maps[i]).GetPixelAt(29, 19)->r, 29 + 10 * i);
    }
    EXPECT_EQ(cachetest::Warnings().size(), 1u);
    EXPECT_TRUE(filesIn(cachetest::Folder(), ".rdc").empty()); // partial files are removed

    // A raw image whose single-file write fails stays in memory too.
    RawBytes raw(bytesOf(50, 0), 50);
    EXPECT_TRUE(raw.GetBuffer().IsPersistent());
    EXPECT_FALSE(raw.GetBuffer().IsUsingSingleFile());
    evict(raw);
    EXPECT_TRUE(inMemory(raw));
    EXPECT_EQ(cachetest::Warnings().size(), 1u);

    // Space again: later images swap out normally.
    UT_CacheFiles::SetWriteFilter(nullptr);
    Rgba later(30, 20);
    evict(later);
    EXPECT_FALSE(inMemory(later));
}

// The same on a real full file system: a 64 KiB tmpfs as the cache folder.
TEST_F(Cacheable, FullDiskOnATinyFileSystem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    TestTempDir dir;
    std::string mountPoint = dir.file("small");
    fs::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    UT_Cache::Instance()->OnAppClosing();
    UT_TempFolder::SetOverride(UT_String(mountPoint));
    {
        Rgba fits(40, 40); // 6,400 bytes
        fill(fits, 1);
        Rgba large(100, 100); // 40,000 bytes
        fill(large, 2);
        Rgba second(100, 100); // no room left for this one
        fill(second, 3);
        evict(fits);
        evict(large);
        evict(second);
        EXPECT_FALSE(inMemory(fits));
        EXPECT_FALSE(inMemory(large));
        EXPECT_TRUE(inMemory(second));
        EXPECT_TRUE(second.GetBuffer().IsPersistent());
        EXPECT_EQ(cachetest::Warnings().size(), 1u);
        EXPECT_EQ(static_cast<const Rgba&>(second).GetPixelAt(99, 99)->r, static_cast<unsigned char>(99 + 3));
        EXPECT_EQ(static_cast<const Rgba&>(large).GetPixelAt(99, 99)->r, static_cast<unsigned char>(99 + 2));
        EXPECT_EQ(static_cast<const Rgba&>(fits).GetPixelAt(39, 0)->r, 40);
    }
    UT_Cache::Instance()->OnAppClosing();
    ::umount(mountPoint.c_str());
    UT_TempFolder::SetOverride(UT_String(cachetest::Folder() + "/temporary"));
}

// A copy that cannot be read back: the image is missing, not garbage.
TEST_F(Cacheable, UnreadableRawFileLeavesTheImageMissing)
{
    Rgba map(10, 10);
    fill(map, 5);
    evict(map);
    std::string file = map.GetBuffer().GetCachedFilePath().utf8();
    ASSERT_TRUE(fs::exists(file));
    fs::resize_file(file, 123); // truncated
    const Rgba& reader = map;
    EXPECT_EQ(reader.GetPixelAt(0, 0), nullptr);
    EXPECT_TRUE(map.IsMissing());
    EXPECT_EQ(map.GetBuffer().Raw()->Size(), 400u);
    EXPECT_EQ(map.GetSize(), 400u);
    ASSERT_EQ(cachetest::Warnings().size(), 1u);
    EXPECT_EQ(cachetest::Warnings()[0], "Bitmap not found");
    // Not looked for again, and every operation treats it as having no pixels.
    EXPECT_EQ(reader.GetPixelAt(1, 1), nullptr);
    EXPECT_EQ(cachetest::Warnings().size(), 1u);
    map.SetPixelAt(1u, 1u, BM_PixelRgba32{1, 1, 1, 1});
    BM_PixelMap<BM_PixelRgb24> converted;
    EXPECT_TRUE(BM_Util::Convert(converted, map));
    EXPECT_EQ(converted.GetWidth(), 10u);
    Rgba small;
    BM_Util::Resize(map, 5, 5, small);
    BM_Util::FastResize(map, 5, 5, small);
    BM_Util::Invert(map);
    BM_Util::HorizontalFlipBitmap(map);
    EXPECT_FALSE(BM_Util::HasAlpha(map, 0, 0));
    Rgba target(10, 10);
    BM_Util::BitBlt(target, 0, 0, 10, 10, map, 0, 0);
    QImage image;
    BM_Util::Convert(map, image);
    std::unique_ptr<BM_Bitmap> dup(map.Duplicate());
    EXPECT_EQ(dup->GetSize(), 0u);
    map.AppendAnnotation(BM_MinimumGreyAnnotation(3).Record());
    BM_BufferRef ref;
    EXPECT_EQ(map.AnnotationBegin(ref), nullptr);
    // Rebuilding gives it bytes again.
    map.Reconstruct(2, 2);
    EXPECT_FALSE(map.IsMissing());
    EXPECT_NE(reader.GetPixelAt(1, 1), nullptr);

    // A deleted copy is missing as well.
    Rgba other(3, 3);
    evict(other);
    fs::remove(other.GetBuffer().GetCachedFilePath().utf8());
    EXPECT_EQ(static_cast<const Rgba&>(other).GetPixelAt(0, 0), nullptr);
    EXPECT_TRUE(other.IsMissing());
}

// Dropping the last reference in a destructor while the disk is full: the
// failure is caught there, nothing escapes.
TEST_F(Cacheable, NoExceptionLeavesADestructor)
{
    UT_CacheFiles::SetWriteFilter([](const std::string&, unsigned long) { return false; });
    Rgba map(8, 8);
    fill(map, 1);
    EXPECT_NO_THROW({
        BM_BufferRef* ref = new BM_BufferRef;
        map.GetRef(*ref, false);
        evict(map);
        delete ref; // the last reference: a swap-out that fails
    });
    EXPECT_TRUE(inMemory(map));
    EXPECT_TRUE(map.GetBuffer().IsPersistent());
    EXPECT_EQ(cachetest::Warnings().size(), 1u);
}

} // namespace
