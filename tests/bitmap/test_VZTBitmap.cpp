/*
 * Checks how a BM_VZTBitmap payload is stored, loaded, saved and kept in the cache folder. Records
 * are written into a memory file by the helpers and read back through a second store, often with a
 * marker value behind them that proves the payload consumed exactly its own bytes. An image comes
 * either embedded as pixels or as file names that are looked up in the cache folder and the
 * project's bitmap folder, with a 10 x 10 placeholder and a load warning when nothing usable is
 * found. Saving is done in two steps: the payload queues entries in the shared DB_SaveLog, and the
 * log's Execute carries them out.
 */
#include "BitmapTestUtil.h"
#include "CacheTestEnv.h"

#include "bitmap/BM_ReducedBitmap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_MemFile.h"
#include "core/cache/UT_Cache.h"
#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"
#include "support/StoredTypeDoubles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using namespace bmtest;

namespace {

class Payload : public ::testing::Test {
protected:
    void SetUp() override { cachetest::Clear(); }
    // The project folder and the current file operations are process-wide, so they are put back
    // for the next test. This also covers a test that stops early at an assertion while a
    // FailingRenames object from its own stack is still installed.
    void TearDown() override
    {
        BM_BitmapFolders::SetProjectBitmapFolder(UT_String());
        DB_FileOperations::SetCurrent(nullptr);
        UT_Cache::Instance()->OnAppClosing();
    }
    // Callers append file names directly, as in cacheFolder() + "a.tga", so the path has to end
    // with a separator.
    static std::string cacheFolder() { return BM_BitmapFolders::PrivateCacheFolder().utf8(); }
    TestTempDir dir;
};

// Writes into variables of the test by reference, so counts and the deletion can still be read
// after the payload has destroyed the hook.
struct CountingHook : BM_VZTBitmapHook {
    CountingHook(int& n, bool& gone) : count(n), deleted(gone) {}
    ~CountingHook() override { deleted = true; }
    void NotifyChange() override { ++count; }
    int& count;
    bool& deleted;
};

// Writes with a store of the version into a memory file.
std::unique_ptr<DB_MemFile> record(const std::function<void(CPersistentStore&)>& write, int version = 64)
{
    auto file = std::make_unique<DB_MemFile>();
    CPersistentStore store(file.get(), true);
    // The version has to be set before anything is written, because the layout of a record depends
    // on it. The memory file outlives the store and is handed to the caller.
    store.SetFileVersion(version);
    write(store);
    return file;
}

// A not-embedded record naming these paths, then a marker.
std::unique_ptr<DB_MemFile> reference(const std::string& temporary, const std::string& project)
{
    // The leading false says that no pixels follow, only the two names: first the temporary file,
    // then the project file.
    return record([&](CPersistentStore& s) { s << false << UT_String(temporary) << UT_String(project) << 0x5A5A; });
}

// A failed assertion leaves only this helper, so the calling test goes on and reports further
// failures of its own.
void saveTga(const std::string& path, const BM_Bitmap& map)
{
    ASSERT_TRUE(BM_System::GetInstance()->Save(PL_FileSpec(UT_String(path)), map, "tga", 0));
}

std::vector<unsigned char> rgbaOf(const BM_Bitmap& map)
{
    BM_PixelMap<BM_PixelRgba32> out(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    BM_Util::Convert(out, map);
    return pixels(out);
}

// Resolves symbolic links, and accepts paths whose last parts do not exist. Two spellings of one
// file then compare equal, which a comparison of the path text would miss.
std::string real(const std::string& path) { return fs::weakly_canonical(path).string(); }

// Fails every rename: a save that reaches one rolls back.
class FailingRenames : public DB_FileOperations {
public:
    // Reports the error as a return value; the other operations keep their normal behaviour, so a
    // save gets as far as its first rename.
    int Rename(const PL_FileSpec&, const UT_String&) override { return EIO; }
};

} // namespace

TEST_F(Payload, RegisteredUnderItsOwnId)
{
    // The doubles are registered first to show that they do not take id 401 away from the real
    // class.
    RegisterStoredTypeDoubles();
    EXPECT_FALSE(IsStoredTypeDouble(401));
    unsigned short id = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindTypeId(typeid(BM_VZTBitmap), id));
    EXPECT_EQ(id, 401);
    EXPECT_TRUE(CTypeInfoRepository::FindTypeIdByName("BM_VZTBitmap", id));
    // Creates the object the way a loader does, from the id alone, and compares dynamic types
    // through the base class.
    std::unique_ptr<CPersistentObjBase> made(CTypeInfoRepository::FindType(401)->CreateObject());
    EXPECT_TRUE(typeid(*made) == typeid(BM_VZTBitmap));
}

TEST_F(Payload, StoresFileNamesAndReadsTheImageBack)
{
    BM_VZTBitmap payload(pattern(12, 9));
    std::map<UT_String, UT_String> paths;
    auto file = record([&](CPersistentStore& s) {
        payload.Store(s);
        // The path list belongs to the store, which is gone once record returns, so it is copied
        // out here.
        paths = s.GetBitmapPathList();
    });
    {
        CPersistentStore in(file.get(), true);
        bool embedded = true;
        UT_String temporary, project;
        in >> embedded >> temporary >> project;
        EXPECT_FALSE(embedded);
        // The record holds a bare file name, so it does not depend on where the cache folder is.
        // The full path appears only in the store's path list.
        EXPECT_EQ(temporary.find(static_cast<unsigned short>('/')), UT_String::npos) << temporary.utf8();
        // The slash in front turns the bare name into an absolute path from which PL_FileSpec can
        // take the extension.
        EXPECT_EQ(PL_FileSpec(UT_String("/" + temporary.utf8())).GetExtension().utf8(), "tga");
        // The payload was never saved into a project, so there is no project name to store.
        EXPECT_TRUE(project.empty());
        EXPECT_TRUE(fs::exists(cacheFolder() + temporary.utf8()));
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths.begin()->first.utf8(), cacheFolder() + temporary.utf8());
    }

    // The first reader has moved the position of the memory file, so the second needs it back at
    // the start.
    file->Reset();
    CPersistentStore in(file.get(), true);
    BM_VZTBitmap back;
    int notices = 0;
    bool gone = false;
    back.SetHook(new CountingHook(notices, gone));
    back.Load(in);
    ASSERT_EQ(back.GetWidth(), 12);
    EXPECT_EQ(rgbaOf(*back.GetBitmap(false)), rgbaOf(*payload.GetBitmap(false)));
    EXPECT_EQ(notices, 2); // the file load, then the record
    EXPECT_TRUE(in.GetLoadWarnings().empty());
    // The cache file is the loaded image's own temporary file.
    EXPECT_EQ(real(back.GetBitmap(false)->GetBuffer().GetCachedFilePath().utf8()),
              real(payload.GetBitmap(false)->GetBuffer().GetTemporaryFilePath().utf8()));
}

TEST_F(Payload, EmbeddedForms)
{
    // The same depth means a different channel order depending on the version: 24 bits are BGR in
    // version 31 and RGB in 32, and 32 bits are ARGB in 31 and RGBA in 64. A depth of 16 in
    // version 57 still holds 4 bytes per pixel, or 12 per row.
    struct Case {
        int version;
        int depth;
        uint32_t format;
    } cases[] = {{31, 24, BM_PixelBgr24::kFormat},
                 {32, 24, BM_PixelRgb24::kFormat},
                 {31, 32, BM_PixelArgb32::kFormat},
                 {57, 16, BM_PixelRgba32::kFormat},
                 {64, 32, BM_PixelRgba32::kFormat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 100 + c.depth);
        const unsigned w = 3, h = 2;
        const unsigned row = c.depth == 24 ? 12 : 12; // (3 x 3 + 3) & ~3 and 4 x 3
        std::vector<unsigned char> bytes(row * h);
        // The 24 values run from 1 to 162 without wrapping, so they are all different and any
        // swapped or shifted byte shows.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + 1);
        auto file = record(
            [&](CPersistentStore& s) {
                // Only versions above 57 carry the embedded flag; older records begin directly
                // with the byte count.
                if (c.version > 57)
                    s << true;
                s << static_cast<uint32_t>(bytes.size()) << static_cast<int32_t>(w) << static_cast<int32_t>(h)
                  << static_cast<int32_t>(c.depth);
                s.StoreBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
                // A bool follows the pixels. If the payload left it unread, the marker would come
                // out wrong.
                s << true << 0x5A5A;
            },
            c.version);
        CPersistentStore in(file.get(), true);
        // The reader must be given the same version as the writer, or it would look for the flag
        // and the channel order of another layout.
        in.SetFileVersion(c.version);
        BM_VZTBitmap payload;
        payload.Load(in);
        int marker = 0;
        in >> marker;
        EXPECT_EQ(marker, 0x5A5A);
        BM_Bitmap* image = payload.GetBitmap(false);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetPixelFormat(), c.format);
        EXPECT_EQ(image->GetWidth(), w);
        BM_BufferRef ref;
        // Compares the raw bytes without converting them: the pixels are kept as stored, and only
        // the format tells how to read them.
        EXPECT_EQ(std::vector<unsigned char>(image->GetConstData(ref), image->GetConstData(ref) + bytes.size()), bytes);
        EXPECT_TRUE(in.GetLoadWarnings().empty());
    }
}

TEST_F(Payload, CountZeroMeansNoImageBothWays)
{
    BM_VZTBitmap empty;
    auto file = record([&](CPersistentStore& s) {
        empty.Store(s);
        s << 0x5A5A;
    });
    // One byte for the flag, four for the count of 0 and four for the marker. No size, depth or
    // closing bool is written for a payload without an image.
    EXPECT_EQ(file->GetLength(), 1u + 4 + 4);
    EXPECT_EQ(file->GetBuffer()[0], 1); // embedded
    CPersistentStore in(file.get(), true);
    BM_VZTBitmap back;
    int notices = 0;
    bool gone = false;
    back.SetHook(new CountingHook(notices, gone));
    back.Load(in);
    int marker = 0;
    in >> marker;
    EXPECT_EQ(marker, 0x5A5A); // nothing after the count was read
    EXPECT_EQ(back.GetBitmap(false), nullptr);
    EXPECT_EQ(back.GetSize(), 0u);
    // A record without an image changes nothing, so the hook is not called.
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(in.GetLoadWarnings().empty());
    // Without an image there is nothing to queue, and Save says so by returning false.
    EXPECT_FALSE(empty.Save(PL_FileSpec(UT_String(dir.file("x.tga")))));
}

TEST_F(Payload, DamagedEmbeddedRecordsGiveThePlaceholder)
{
    // In turn: a width of 0, a negative height, one byte less than the 4 * 4 * 4 = 64 needed,
    // sides whose 19.6 billion bytes overflow 32 bits, and two negative sides whose product is
    // positive. The last two show why sides must be checked one by one and the size worked out in
    // a wide type.
    struct Case {
        int32_t w, h, depth;
        uint32_t count;
    } cases[] = {{0, 5, 24, 60}, {5, -1, 32, 20}, {4, 4, 32, 63}, {70000, 70000, 32, 16}, {-3, -3, 24, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        auto file = record([&](CPersistentStore& s) {
            s << true << c.count << c.w << c.h << c.depth;
            std::vector<unsigned char> bytes(c.count, 9);
            // The stream does hold as many bytes as its count says, so the payload can step over
            // them and the marker after a bad record is still found.
            s.StoreBuffer(bytes.data(), c.count);
            s << false << 0x5A5A;
        });
        CPersistentStore in(file.get(), true);
        BM_VZTBitmap payload;
        payload.Load(in);
        int marker = 0;
        in >> marker;
        EXPECT_EQ(marker, 0x5A5A);
        ASSERT_TRUE(payload.GetBitmap(false));
        EXPECT_EQ(payload.GetBitmap(false)->GetPixelFormat(), BM_PixelBgr24::kFormat);
        EXPECT_EQ(payload.GetWidth(), 10);
        ASSERT_EQ(in.GetLoadWarnings().size(), 1u);
        EXPECT_EQ(in.GetLoadWarnings().begin()->utf8(), "Bitmap image file was not found.");
    }
    // A count the stream does not hold is damage.
    auto shortFile = record([](CPersistentStore& s) { s << true << 1000u << 10 << 10 << 32 << 1 << 2; });
    // The record promises 1000 bytes but only two integers follow. The position of the next record
    // is then unknown, so loading throws instead of giving the placeholder.
    CPersistentStore in(shortFile.get(), true);
    BM_VZTBitmap payload;
    EXPECT_THROW(payload.Load(in), DB_Exception);
}

TEST_F(Payload, MissingFilesGiveOnePlaceholderMessage)
{
    auto file = record([](CPersistentStore& s) {
        for (int i = 0; i < 3; ++i)
            s << false << UT_String("gone.tga") << UT_String("/nowhere/Bitmap/gone.tga");
    });
    CPersistentStore in(file.get(), true);
    for (int i = 0; i < 3; ++i) {
        BM_VZTBitmap payload;
        payload.Load(in);
        BM_Bitmap* image = payload.GetBitmap(false);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetPixelFormat(), BM_PixelBgr24::kFormat);
        EXPECT_EQ(image->GetWidth(), 10u);
        EXPECT_EQ(image->GetHeight(), 10u);
        // 10 x 10 pixels of 3 bytes make 300 bytes, all zero: the placeholder is black.
        const std::vector<unsigned char> black(300, 0);
        EXPECT_EQ(pixels(*static_cast<BM_UncompressedBitmap*>(image)), black);
    }
    // Three failed payloads in one store leave a single warning, so a scene with many lost images
    // does not repeat the message for each.
    ASSERT_EQ(in.GetLoadWarnings().size(), 1u);
    EXPECT_EQ(in.GetLoadWarnings().begin()->utf8(), "Bitmap image file was not found.");
}

TEST_F(Payload, CandidatePaths)
{
    // The widths 5, 6 and 7 identify which file was loaded, and 10 stands for the placeholder.
    std::unique_ptr<BM_Bitmap> a(pattern(5, 4, true)), b(pattern(6, 4, true)), p(pattern(7, 4, true));
    saveTga(cacheFolder() + "a.tga", *a);
    saveTga(cacheFolder() + "b.tga", *b);
    fs::create_directories(dir.file("Project.vzpd/Scene-001/Bitmap"));
    const std::string projectFile = dir.file("Project.vzpd/Scene-001/Bitmap/p.tga");
    saveTga(projectFile, *p);
    // Kept for the comparison at the end, since loading from the project must copy the file and
    // leave the original as it was.
    const auto projectBytes = readFile(projectFile);

    // The rows follow the order of the search: the temporary name in the cache, the project name
    // in the cache, then the file in the project folder. A file found in the project is copied
    // into the cache under the temporary name, or under a new name if the record has none.
    struct Case {
        std::string temporary, project;
        bool withProjectFolder;
        int width;          // 10: the placeholder
        std::string cached; // expected cache file name
    } cases[] = {
        {"a.tga", "", false, 5, "a.tga"},                                  // the temporary file
        {cacheFolder() + "a.tga", "b.tga", false, 5, "a.tga"},             // an old absolute cache path
        {"lost.tga", "b.tga", false, 6, "b.tga"},                          // the project name in the cache
        {"lost.tga", projectFile, true, 7, "lost.tga"},                    // the project file, copied
        {"", "p.tga", true, 7, ""},                                        // copied under a new name
        {"other.tga", "p.tga", false, 10, ""},                             // no project open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.temporary + " | " + c.project);
        // Opens the project folder for one round; an empty path stands for no open project, and
        // then p.tga cannot be found although it exists.
        BM_BitmapFolders::Scope scope(UT_String(c.withProjectFolder ? dir.file("Project.vzpd/Scene-001/Bitmap") : ""));
        auto file = reference(c.temporary, c.project);
        CPersistentStore in(file.get(), true);
        BM_VZTBitmap payload;
        payload.Load(in);
        int marker = 0;
        in >> marker;
        EXPECT_EQ(marker, 0x5A5A);
        EXPECT_EQ(payload.GetWidth(), c.width);
        const std::string cached = payload.GetBitmap(false)->GetBuffer().GetCachedFilePath().utf8();
        if (c.width == 10) {
            EXPECT_EQ(in.GetLoadWarnings().size(), 1u);
            // The placeholder comes from no file, so the checks of the cached path do not apply to
            // it.
            continue;
        }
        EXPECT_TRUE(in.GetLoadWarnings().empty());
        // Wherever the image was found, the file behind it lies directly in the cache folder.
        EXPECT_EQ(real(fs::path(cached).parent_path().string()), real(cacheFolder()));
        if (!c.cached.empty()) {
            EXPECT_EQ(fs::path(cached).filename().string(), c.cached);
        }
        EXPECT_TRUE(fs::exists(cached));
    }
    EXPECT_EQ(readFile(projectFile), projectBytes);
}

TEST_F(Payload, SaveQueuesACopyOfTheCachedFile)
{
    BM_VZTBitmap payload(pattern(8, 6));
    fs::create_directories(dir.file("Bitmap"));
    const PL_FileSpec target(UT_String(dir.file("Bitmap/d.tga")));
    {
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        // Save only adds an entry to the log, so the target does not exist until Execute runs. The
        // log is taken first because the entry goes to the shared one.
        ASSERT_TRUE(payload.Save(target));
        ASSERT_EQ(log->GetEntries().size(), 1u);
        const DB_SaveLog::Entries::Entry& entry = log->GetEntries().front();
        EXPECT_EQ(entry.m_operation, DB_SaveLog::Entries::Entry::kMoveCachedFile);
        const std::string cached = payload.GetBitmap(false)->GetBuffer().GetCachedFilePath().utf8();
        EXPECT_EQ(entry.m_first.GetFilePath().utf8(), cached);
        EXPECT_EQ(entry.m_second, target);
        EXPECT_EQ(real(fs::path(cached).parent_path().string()), real(cacheFolder()));
        EXPECT_FALSE(fs::exists(target.GetUTF8Path())); // only queued
        ASSERT_TRUE(log->Execute());
    }
    ASSERT_TRUE(fs::exists(target.GetUTF8Path()));
    // Once the log has run, the image is backed by the project file, which is what lets a second
    // save to the same target find nothing to do.
    EXPECT_EQ(payload.GetBitmap(false)->GetBuffer().GetCachedFilePath(), target.GetFilePath());
    std::unique_ptr<BM_Bitmap> saved(BM_System::GetInstance()->Load(target, 0, true));
    ASSERT_TRUE(saved);
    EXPECT_EQ(rgbaOf(*saved), rgbaOf(*payload.GetBitmap(false)));

    // Saved again to the same file: nothing to queue.
    SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
    // The target now lies inside the open project's bitmap folder. Save still returns true, as the
    // image is already where it should be, and the log stays empty.
    BM_BitmapFolders::Scope scope(UT_String(dir.file("Bitmap")));
    EXPECT_TRUE(payload.Save(target));
    EXPECT_TRUE(log->IsEmpty());
}

TEST_F(Payload, ReducedCopyIsRebuiltWhenItsCacheFileIsDeleted)
{
    BM_VZTBitmap payload(pattern(30, 20));
    EXPECT_TRUE(payload.CreateReducedBitmap());
    BM_Bitmap* first = payload.GetBitmap(true);
    ASSERT_NE(first, payload.GetBitmap(false));
    ASSERT_TRUE(dynamic_cast<BM_ReducedBitmap*>(first));
    EXPECT_EQ(payload.GetBitmap(true), first); // still good: kept
    // Copied as text because the reduced bitmap may be replaced by the next call, after which the
    // old pointer must not be used.
    const std::string single = first->GetBuffer().GetCachedFilePath().utf8();
    ASSERT_TRUE(fs::exists(single));
    fs::remove(single);
    // Each request for the reduced copy checks the file behind it. With the file gone, a new copy
    // is made from the full image in a file of another name, and its creation path matches the
    // file it now uses.
    BM_Bitmap* second = payload.GetBitmap(true);
    ASSERT_TRUE(dynamic_cast<BM_ReducedBitmap*>(second));
    EXPECT_TRUE(second->GetBuffer().IsCachedInFile());
    EXPECT_NE(second->GetBuffer().GetCachedFilePath().utf8(), single);
    EXPECT_EQ(static_cast<BM_ReducedBitmap*>(second)->GetCreationCachePath(), second->GetBuffer().GetCachedFilePath());
}

TEST_F(Payload, AssignAndTheHook)
{
    int notices = 0;
    bool firstGone = false, secondGone = false;
    BM_VZTBitmap payload(pattern(4, 4));
    payload.SetHook(new CountingHook(notices, firstGone));
    BM_Bitmap* image = payload.GetBitmap(false);
    // Passing the image the payload already holds must not delete it. Reading its width afterwards
    // would touch freed memory if it had been.
    payload.Assign(image); // the same image: kept, still notified
    EXPECT_EQ(payload.GetBitmap(false), image);
    EXPECT_EQ(image->GetWidth(), 4u);
    EXPECT_EQ(notices, 1);
    payload.Assign(pattern(6, 6));
    EXPECT_EQ(payload.GetWidth(), 6);
    EXPECT_EQ(notices, 2);
    // Setting another hook deletes the one before, as the payload owns its hook.
    payload.SetHook(new CountingHook(notices, secondGone));
    EXPECT_TRUE(firstGone);
    // Size and width are 0 afterwards and can still be asked for without an image.
    payload.SafeDeleteBitmap();
    EXPECT_EQ(payload.GetSize(), 0u);
    EXPECT_EQ(payload.GetWidth(), 0);
}

TEST_F(Payload, ACraftedProjectCannotMoveOrDeleteAFileOutside)
{
    TestTempDir outside;
    std::unique_ptr<BM_Bitmap> secret(pattern(9, 9, true));
    const std::string victim = outside.file("victim.tga");
    saveTga(victim, *secret);
    const auto victimBytes = readFile(victim);
    const std::string bitmapFolder = dir.file("Project.vzpd/Scene-001/Bitmap");
    fs::create_directories(bitmapFolder);
    // Both folders get a link that has an acceptable name and place but leads to the file outside,
    // so a check of the path text alone would let it through.
    fs::create_symlink(victim, bitmapFolder + "/linked.tga");
    std::error_code ec;
    fs::create_symlink(victim, cacheFolder() + "cachelink.tga", ec);
    BM_BitmapFolders::Scope scope{UT_String(bitmapFolder)};

    // The names reach the outside file by absolute path, by climbing with "..", and through the
    // two links; the last pair names folders instead of files.
    const std::pair<std::string, std::string> records[] = {
        {victim, ""}, {"", victim}, {victim, victim}, {"../../victim.tga", "../victim.tga"},
        {"", "linked.tga"}, {"cachelink.tga", ""}, {"..", "."}};
    int n = 0;
    for (const auto& [temporary, project] : records) {
        SCOPED_TRACE(temporary + " | " + project);
        auto file = reference(temporary, project);
        CPersistentStore in(file.get(), true);
        BM_VZTBitmap payload;
        payload.Load(in);
        EXPECT_EQ(payload.GetWidth(), 10); // not found: the placeholder
        const PL_FileSpec target(UT_String(bitmapFolder + "/out" + std::to_string(n++) + ".tga"));
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        // The placeholder can be saved like any other image. The point is what gets queued: no
        // entry may have the outside file as its source, because carrying it out could move that
        // file.
        ASSERT_TRUE(payload.Save(target));
        for (const auto& e : log->GetEntries())
            EXPECT_NE(real(e.m_first.GetUTF8Path()), real(victim));
        EXPECT_TRUE(log->Execute());
    }

    // Handed the outside file directly, the payload copies it.
    {
        BM_VZTBitmap payload;
        ASSERT_TRUE(payload.Load(PL_FileSpec(UT_String(victim)), true, false, UT_String()) || payload.GetWidth() == 9);
        EXPECT_EQ(payload.GetWidth(), 9);
        const std::string cached = payload.GetBitmap(false)->GetBuffer().GetCachedFilePath().utf8();
        // The payload works on a copy in the cache folder, so later moves and deletions of its
        // cached file do not reach the source.
        EXPECT_NE(real(cached), real(victim));
        EXPECT_EQ(real(fs::path(cached).parent_path().string()), real(cacheFolder()));
        // Pointing the payload at a file outside is refused, and so is a link within the bitmap
        // folder that leads there.
        EXPECT_FALSE(payload.UpdatePath(PL_FileSpec(UT_String(victim)), false));
        EXPECT_FALSE(payload.UpdatePath(PL_FileSpec(UT_String(bitmapFolder + "/linked.tga")), false));
        // A save that rolls back puts its copy back over the cache file only.
        fs::create_directories(dir.file("Project.vzpd/other"));
        bmtest::writeFile(dir.file("Project.vzpd/other/keep.txt"), {1});
        // The save is followed by a rename that is bound to fail with EIO. Execute then returns
        // false and undoes the save, which is the path that puts files back.
        FailingRenames failing;
        DB_FileOperations::SetCurrent(&failing);
        {
            SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
            ASSERT_TRUE(payload.Save(PL_FileSpec(UT_String(bitmapFolder + "/direct.tga"))));
            log->AddRenameFileEntry(PL_FileSpec(UT_String(dir.file("Project.vzpd/other/keep.txt"))),
                                    PL_FileSpec(UT_String(dir.file("Project.vzpd/other/kept.txt"))));
            EXPECT_FALSE(log->Execute());
        }
        // Taken out before the object goes out of scope, so no pointer to it remains.
        DB_FileOperations::SetCurrent(nullptr);
        EXPECT_NE(real(payload.GetBitmap(false)->GetBuffer().GetCachedFilePath().utf8()), real(victim));
    }
    // The cache is closed before the final checks, so whatever it cleans up at closing is covered
    // too.
    UT_Cache::Instance()->OnAppClosing();
    ASSERT_TRUE(fs::exists(victim));
    // Looks at the entry itself without following links, so a link put in the file's place would
    // be noticed even if its content matched.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(victim)));
    EXPECT_EQ(readFile(victim), victimBytes);
}
