// Bitmap drawings saved into a project folder and opened again: the drawing
// element's file operations over real payloads and the transactional save.

#include "BitmapTestUtil.h"
#include "CacheTestEnv.h"

#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_Cache.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_ProjectServices.h"
#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"
#include "support/TempDir.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/drawing/GR_DocumentDrawingServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using namespace bmtest;

namespace {

// The project services' bitmap file operations, as the application wires
// them: a project file is opened as the image's own cache file.
class BitmapFiles : public AS_ProjectServices {
public:
    bool LoadBitmap(const PL_FileSpec& file, CPersistentObjBase* d) override
    {
        auto* b = dynamic_cast<GR_BitmapDrawingObj*>(d);
        if (!b || !b->GetBitmap())
            return false;
        b->GetBitmap()->Load(file, true, false, UT_String());
        return b->GetBitmap()->GetBitmap(false) != nullptr;
    }
    bool SaveBitmap(const PL_FileSpec& file, CPersistentObjBase* d) override
    {
        auto* b = dynamic_cast<GR_BitmapDrawingObj*>(d);
        return b && b->GetBitmap() && b->GetBitmap()->Save(file);
    }
    bool UpdateBitmapPath(const PL_FileSpec& file, CPersistentObjBase* d, bool flag) override
    {
        auto* b = dynamic_cast<GR_BitmapDrawingObj*>(d);
        return b && b->GetBitmap() && b->GetBitmap()->UpdatePath(file, flag);
    }
};

// Fails the first rename after a copy was made: the save rolls back once the
// cached image is already in the project folder.
class FailAfterCopy : public DB_FileOperations {
public:
    int Copy(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        const int err = DB_FileOperations::Copy(from, to);
        copied = copied || err == 0;
        return err;
    }
    int Rename(const PL_FileSpec& item, const UT_String& newName) override
    {
        if (copied && !failed) {
            failed = true;
            return EIO;
        }
        return DB_FileOperations::Rename(item, newName);
    }
    bool copied = false;
    bool failed = false;
};

std::vector<unsigned char> rgbaOf(const BM_Bitmap& map)
{
    BM_PixelMap<BM_PixelRgba32> out(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    EXPECT_TRUE(BM_Util::Convert(out, map));
    return pixels(out);
}

// Every path under folder, relative to it.
std::set<std::string> listing(const std::string& folder)
{
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.insert(fs::relative(e.path(), folder).string());
    return out;
}

class BitmapProjectSave : public ::testing::Test {
protected:
    BitmapProjectSave()
        : project(dir.file("Project.vzpd")), scene(project + "/Scene-001"), bitmapFile(scene + "/Bitmap/Tree-1.tga"),
          folders(UT_String(scene + "/Bitmap"))
    {
    }
    void SetUp() override
    {
        cachetest::Clear();
        fs::create_directories(scene + "/Bitmap");
        GR_InstallDocumentDrawingServices();
        AS_ProjectServices::Set(&files);
        level.SetRoot(PL_FileSpec(UT_String(scene)));
    }
    void TearDown() override
    {
        AS_ProjectServices::Set(nullptr);
        DB_FileOperations::SetCurrent(nullptr);
        UT_Cache::Instance()->OnAppClosing();
    }

    // One project save of the drawing as the element writes it: a changed
    // drawing is saved, an unchanged one only has its path brought up to
    // date. withMainFile also replaces the project's main file in the same
    // save (which places the journal).
    bool save(GR_BitmapDrawingObj& drawing, bool modified, bool withMainFile = false)
    {
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        if (modified)
            EXPECT_TRUE(level.Save(&drawing, UT_String("Tree-1"), 1));
        else
            EXPECT_TRUE(level.UpdateCachePath(&drawing, UT_String("Tree-1"), false));
        if (withMainFile) {
            const PL_FileSpec temporary = log->AddNewFileEntry(PL_FileSpec(UT_String(project + "/Project.vzp")));
            writeFile(temporary.GetUTF8Path(), {'n', 'e', 'w'});
        }
        return log->Execute();
    }

    std::unique_ptr<GR_BitmapDrawingObj> open()
    {
        auto drawing = std::make_unique<GR_BitmapDrawingObj>();
        level.Load(drawing.get(), UT_String("Tree-1"));
        EXPECT_NE(drawing->GetBitmap(), nullptr);
        return drawing;
    }

    // Paints every byte of the image white (opaque in every pixel format).
    static void paint(GR_BitmapDrawingObj& drawing)
    {
        BM_Bitmap* image = drawing.GetBitmap()->GetBitmap(false);
        BM_BufferRef ref;
        unsigned char* data = image->GetData(ref);
        ASSERT_NE(data, nullptr);
        std::fill(data, data + image->GetPixelDataSize(), 0xFF);
    }

    TestTempDir dir;
    const std::string project, scene, bitmapFile;
    BM_BitmapFolders::Scope folders;
    BitmapFiles files;
    AS_CommonBitmapDrawingLevel level;
};

} // namespace

TEST_F(BitmapProjectSave, EditedPixelsSurviveSaveAndReopen)
{
    GR_BitmapDrawingObj created(new BM_VZTBitmap(pattern(12, 9)));
    const auto original = rgbaOf(*created.GetBitmap()->GetBitmap(false));
    ASSERT_TRUE(save(created, true));
    ASSERT_TRUE(fs::exists(bitmapFile));

    auto opened = open();
    EXPECT_EQ(rgbaOf(*opened->GetBitmap()->GetBitmap(false)), original);
    const auto savedBytes = readFile(bitmapFile);

    // Saves without a change, and one that rewrites every drawing, leave the
    // file as it is.
    ASSERT_TRUE(save(*opened, false));
    EXPECT_EQ(readFile(bitmapFile), savedBytes);
    ASSERT_TRUE(save(*opened, true));
    EXPECT_EQ(readFile(bitmapFile), savedBytes);

    paint(*opened);
    const auto edited = rgbaOf(*opened->GetBitmap()->GetBitmap(false));
    ASSERT_NE(edited, original);
    auto expected = listing(project);
    expected.insert("Project.vzp");
    ASSERT_TRUE(save(*opened, true, true));
    EXPECT_EQ(listing(project), expected) << "no parked or temporary file stays";
    EXPECT_EQ(opened->GetBitmap()->GetBitmap(false)->GetBuffer().GetCachedFilePath().utf8(), bitmapFile);

    auto reopened = open();
    EXPECT_EQ(rgbaOf(*reopened->GetBitmap()->GetBitmap(false)), edited);

    // The edited file serves as the cache file again: an unchanged save keeps it.
    const auto editedBytes = readFile(bitmapFile);
    ASSERT_TRUE(save(*reopened, true));
    EXPECT_EQ(readFile(bitmapFile), editedBytes);
}

TEST_F(BitmapProjectSave, ARolledBackSaveKeepsTheOldPixels)
{
    GR_BitmapDrawingObj created(new BM_VZTBitmap(pattern(12, 9)));
    const auto original = rgbaOf(*created.GetBitmap()->GetBitmap(false));
    ASSERT_TRUE(save(created, true, true));
    const auto savedBytes = readFile(bitmapFile);
    const auto before = listing(project);

    auto opened = open();
    paint(*opened);
    const auto edited = rgbaOf(*opened->GetBitmap()->GetBitmap(false));
    FailAfterCopy ops;
    DB_FileOperations::SetCurrent(&ops);
    EXPECT_FALSE(save(*opened, true, true));
    DB_FileOperations::SetCurrent(nullptr);
    EXPECT_TRUE(ops.copied);
    EXPECT_TRUE(ops.failed);

    EXPECT_EQ(readFile(bitmapFile), savedBytes);
    EXPECT_EQ(listing(project), before);
    EXPECT_EQ(rgbaOf(*open()->GetBitmap()->GetBitmap(false)), original);

    // The edit is still held in the cache: the next save stores it.
    EXPECT_EQ(rgbaOf(*opened->GetBitmap()->GetBitmap(false)), edited);
    ASSERT_TRUE(save(*opened, true, true));
    EXPECT_EQ(rgbaOf(*open()->GetBitmap()->GetBitmap(false)), edited);
    EXPECT_EQ(listing(project), before);
}
