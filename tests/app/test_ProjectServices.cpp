// The product's project services as installed by the application library:
// whole projects with real elements stored into a project folder and opened
// again.

#include "app/VZSCoreConfig.h"
#include "app/VZSProjectServices.h"
#include "document/media/AS_MediaObj.h"
#include "bitmap/BitmapTestUtil.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/store/DB_Exception.h"
#include "core/platform/PL_Bundle.h"
#include "core/settings/PR_Preferences.h"
#include "core/cache/UT_Cache.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SP_SelectionManager.h"
#include "support/TempDir.h"
#include "vector/graphics/CPenStyle.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using Core = UT_Config<UT_ConfigCore>;

// Brings a bitmap of whatever pixel format to 32-bit RGBA, so that a drawing made in memory and
// one read from a file can be compared byte by byte. The result is a copy and stays valid after
// the bitmap is gone.
std::vector<unsigned char> rgbaOf(const BM_Bitmap& map)
{
    BM_PixelMap<BM_PixelRgba32> out(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    EXPECT_TRUE(BM_Util::Convert(out, map));
    return bmtest::pixels(out);
}

// Picks the scene's levels of one class by dynamic_cast and keeps their order. The pointers still
// belong to the scene, so they must not be used after its project is destroyed.
template <class T>
std::vector<T*> levelsOf(const CDopeSheetObj& scene)
{
    std::vector<T*> out;
    for (const auto& e : scene.GetLevelList())
        if (auto* level = dynamic_cast<T*>(e.m_level))
            out.push_back(level);
    return out;
}

// Saves and opens whole projects through the real database manager. The configuration and the
// temporary folder are set up once for the suite, while the project folder and the message
// recorder are new for each test. Several singletons and statics are changed along the way, and
// TearDown has to restore each of them.
class ProjectServices : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Core::Register(new VZSCoreConfig);
        s_cache = new TestTempDir;
        // Sends the library's temporary files into a folder owned by this suite instead of the
        // configured one.
        UT_TempFolder::SetOverride(UT_String(s_cache->path() + "/temporary"));
    }
    static void TearDownTestSuite()
    {
        // The cache is closed while its folder still exists, and the override is lifted before the
        // TestTempDir behind it is deleted.
        UT_Cache::Instance()->OnAppClosing();
        UT_TempFolder::SetOverride(UT_String());
        delete s_cache;
        s_cache = nullptr;
    }
    void SetUp() override
    {
        // The integer settings are a static map that the next two lines write into, so a full copy
        // is kept for TearDown to put back.
        savedInts = Core::_intConfigs;
        // New scenes get one bitmap level and one page level. The tests count on this when they
        // expect exactly one level of a kind or take the first with at(0), so it must be set
        // before NewProject runs.
        Core::_intConfigs[UT_ConfigCore::kInt3_NewSceneBitmapLevels] = 1;
        Core::_intConfigs[UT_ConfigCore::kInt5_NewScenePageLevels] = 1;
    }
    void TearDown() override
    {
        CAnimationSetObj::SetOpenProject(nullptr);
        Core::_intConfigs = savedInts;
        PL_Bundle::SetResourceFolder(std::string());
        // The style repository is a singleton. The page template test asserts that it starts
        // empty, so styles must not stay behind.
        GR_PageElementStyleRepository::Instance().RemoveAll();
    }

    // The caller owns the project, while the static open-project pointer only refers to it. That
    // pointer is set before the project is filled, so code that asks for the open project during
    // initialisation finds this one.
    std::unique_ptr<CAnimationSetObj> NewProject()
    {
        auto p = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(p.get());
        p->InitializeEmptyAnim(UT_String());
        p->CreateDefaultPalette();
        p->CreateDefaultPenStyles();
        return p;
    }
    // Stores in two steps: StoreAnimationSet runs with a save log in place, and the log's Execute
    // then performs the writing. Execute runs even if storing reported a failure, and the result
    // is true only when both succeeded.
    static bool Save(CAnimationSetObj& project, const std::string& folder)
    {
        // Both logs are taken before storing and held until the function returns, so the store and
        // Execute work with the same save log.
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        const bool stored = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder)), &project);
        const bool performed = log->Execute();
        if (stored && performed) {
            // Only a complete save moves the project's root to the new folder and marks it as
            // saved. After a failure the project keeps its former root.
            project.SetRootDirectory(PL_FileSpec(UT_String(folder)));
            project.SaveWasSuccessfull();
        }
        return stored && performed;
    }
    // Reads a project back into a new object and makes it the open project. Returns null when
    // loading fails, so callers assert on the result.
    static std::unique_ptr<CAnimationSetObj> Open(const std::string& folder)
    {
        CAnimationSetObj::SetOpenProject(nullptr);
        auto p = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(p.get());
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        // The load reads page drawings (for their fonts) from the root.
        p->SetRootDirectory(PL_FileSpec(UT_String(folder)));
        // The project file name is fixed, so this opens only folders whose project file is called
        // Untitled.vzp, as the ones saved by these tests are.
        if (!CDatabaseManager::LoadAnimationSet(PL_FileSpec(UT_String(folder + "/Untitled.vzp")), p.get())) {
            // The object dies on return, so the static pointer is cleared first and does not refer
            // to a destroyed project.
            CAnimationSetObj::SetOpenProject(nullptr);
            return nullptr;
        }
        return p;
    }

    // Static because the suite-level functions, which have no fixture object, create and delete
    // it.
    static inline TestTempDir* s_cache = nullptr;
    TestTempDir dir;
    Core::IntMap savedInts;
    // Must stay declared before the handler, which takes its address. Members are destroyed in
    // reverse order, so the handler goes before the recorder it points to.
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter handler{&messages};
};

} // namespace

TEST_F(ProjectServices, AreInstalledByTheLibrary)
{
    EXPECT_EQ(&AS_ProjectServices::Get(), &VZSProjectServices::Instance());
    EXPECT_NE(DD_DropTemplateNodeInterface::_instance, nullptr) << "template media scenes can load";
}

TEST_F(ProjectServices, ABitmapDrawingSurvivesAProjectFolderAndIsAdopted)
{
    auto project = NewProject();
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    const auto images = levelsOf<AS_BitmapLevelObj>(*scene);
    ASSERT_EQ(images.size(), 1u);
    AS_BitmapLevelObj* image = images[0];
    EXPECT_EQ(image->GetPalettes(), scene->GetPalList()) << "drawing elements take the scene's colours";

    // The new drawing is placed in the cell of frame 0. After reopening, the test finds it by that
    // frame with GetDrawing(0u), not by this id.
    const DopeSheetDrawingId id = image->CreateDrawing();
    image->CreateCells(0, false, 1);
    image->SetCellDrawingId(id, 0);
    auto* drawing = new GR_BitmapDrawingObj(new BM_VZTBitmap(bmtest::pattern(13, 7)));
    // The pixels are copied out before the level receives the drawing, so the later comparison
    // does not depend on the first project's bitmap. The pattern is 13 by 7, which makes 91
    // pixels.
    const auto original = rgbaOf(*drawing->GetBitmap()->GetBitmap(false));
    image->GetDrawing(id)->SetDrawingObj(drawing);
    const UT_String name = image->GetDrawing(id)->GetName();

    const std::string folder = dir.file("Untitled.vzpd");
    ASSERT_TRUE(Save(*project, folder));
    // The drawing's name becomes the file name inside the scene's Bitmap folder, which is why the
    // name was read before saving.
    const std::string file = folder + "/Scene-001/Bitmap/" + name.utf8() + ".tga";
    ASSERT_TRUE(fs::exists(file));

    auto reopened = Open(folder);
    ASSERT_NE(reopened, nullptr);
    const auto again = levelsOf<AS_BitmapLevelObj>(*reopened->GetCurrentDopeSheet());
    ASSERT_EQ(again.size(), 1u);
    AS_DopeSheetDrawingObj* loaded = again[0]->GetDrawing(0u);
    ASSERT_NE(loaded, nullptr);
    auto* bitmap = dynamic_cast<GR_BitmapDrawingObj*>(loaded->GetDrawingObj());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->GetBitmap(), nullptr);
    BM_Bitmap* pixels = bitmap->GetBitmap()->GetBitmap(false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rgbaOf(*pixels), original);
    // The project's own file serves as the image's file: no copy in the cache.
    EXPECT_EQ(fs::canonical(pixels->GetBuffer().GetCachedFilePath().utf8()), fs::canonical(file));

    // Saved again unchanged, the file stays as it is.
    const auto bytes = bmtest::readFile(file);
    // The reopened project is saved into the folder it came from, so its bitmap's source and its
    // target are the same file. Comparing the bytes shows that the image survives this.
    ASSERT_TRUE(Save(*reopened, folder));
    EXPECT_EQ(bmtest::readFile(file), bytes);
}

TEST_F(ProjectServices, ABitmapFileThatCannotBeReadIsReported)
{
    auto project = NewProject();
    AS_BitmapLevelObj* image = levelsOf<AS_BitmapLevelObj>(*project->GetCurrentDopeSheet()).at(0);
    const std::string folder = dir.file("Untitled.vzpd");
    // Saving first gives the project a root folder, under which the level looks for the image by
    // its bare name.
    ASSERT_TRUE(Save(*project, folder));
    const UT_String name("Image-bad");
    // Three bytes are too few for a TGA header, so the file exists but cannot be decoded. This is
    // a different case from a missing file.
    bmtest::writeFile(folder + "/Scene-001/Bitmap/Image-bad.tga", {'n', 'o', 't'});
    GR_BitmapDrawingObj drawing;
    EXPECT_THROW(static_cast<AS_CommonBitmapDrawingLevel*>(image->GetCommon())->Load(&drawing, name), DB_Exception);
    // After the exception the drawing still holds a bitmap object, but one without pixels. Code
    // that uses such a drawing has to check both levels of GetBitmap.
    EXPECT_NE(drawing.GetBitmap(), nullptr);
    EXPECT_EQ(drawing.GetBitmap()->GetBitmap(false), nullptr);
}

TEST_F(ProjectServices, CamerasTakeTheProjectsSize)
{
    auto project = NewProject();
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    std::vector<AS_CameraLevelObj*> cameras = levelsOf<AS_CameraLevelObj>(*scene);
    auto* defaultCamera = dynamic_cast<AS_CameraLevelObj*>(scene->GetDefaultCamera());
    ASSERT_NE(defaultCamera, nullptr);
    // The default camera is fetched separately and joins the cameras found among the levels, so
    // the minimum of two stands for one of each.
    cameras.push_back(defaultCamera);
    ASSERT_GE(cameras.size(), 2u) << "the product adds a camera element to new scenes";
    for (AS_CameraLevelObj* camera : cameras) {
        // Every camera first gets a size of 1 by 2, so a reset that skipped one of them would
        // leave values that do not match the preferences.
        camera->SetWidth(1);
        camera->SetHeight(2);
    }
    project->ResetCameraSize();
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    for (AS_CameraLevelObj* camera : cameras) {
        EXPECT_EQ(camera->GetWidth(), prefs->GetAnimCameraWidth());
        EXPECT_EQ(camera->GetHeight(), prefs->GetAnimCameraHeight());
    }
}

TEST_F(ProjectServices, APageElementGetsItsFirstPage)
{
    auto project = NewProject();
    const auto pages = levelsOf<AS_PageLevelObj>(*project->GetCurrentDopeSheet());
    ASSERT_EQ(pages.size(), 1u);
    AS_DopeSheetDrawingObj* first = pages[0]->GetDrawing(0u);
    ASSERT_NE(first, nullptr) << "frame 0 shows a drawing";
    // Nothing has been saved yet, so this page must have been made in memory together with the
    // project; there is no file to read it from.
    EXPECT_NE(dynamic_cast<GR_PageObj*>(first->GetLoadedDrawingObj()), nullptr);

    // The page is written with the project and read back.
    const UT_String name = first->GetName();
    const std::string folder = dir.file("Untitled.vzpd");
    ASSERT_TRUE(Save(*project, folder));
    auto reopened = Open(folder);
    ASSERT_NE(reopened, nullptr);
    AS_PageLevelObj* page = levelsOf<AS_PageLevelObj>(*reopened->GetCurrentDopeSheet()).at(0);
    AS_DopeSheetDrawingObj* loaded = page->GetDrawing(0u);
    ASSERT_NE(loaded, nullptr);

    EXPECT_EQ(loaded->GetName(), name);
    EXPECT_NE(dynamic_cast<GR_PageObj*>(loaded->GetDrawingObj()), nullptr);
    // The recorder has been in place since the fixture was built, so this covers creating, saving
    // and reopening: none of them reported anything.
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(ProjectServices, AFirstPageStartsFromThePageTemplateOfItsFormat)
{
    GR_PageElementStyleRepository& styles = GR_PageElementStyleRepository::Instance();
    ASSERT_TRUE(styles.GetStyleList().empty());
    // The style has to be registered before NewProject, because the first page is created there
    // and takes its format from the styles.
    auto* letter = new GR_PageStyle(UT_String("Letter"), UT_PageFormat::eLetter, UT_PageFormat::ePortrait);
    ASSERT_TRUE(styles.AddStyleWithID(letter, UT_Id(1)));
    // A resource folder whose Letter portrait template holds one framed element.
    const std::string resources = dir.file("resources");
    fs::create_directories(resources + "/Templates/Pages");
    {
        GR_PageObj page;
        page.AddPageElement(page.CreatePageElement(new GR_VectorDrawingObj), true);
        // Same order as in Save: the log exists before the page is stored, and Execute does the
        // writing. The block then releases the log and the page before a project is made.
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        // The file name joins format and orientation: Letter and Portrait give LetterPortrait.tpo.
        CDatabaseManager::StorePageObj(PL_FileSpec(UT_String(resources + "/Templates/Pages/LetterPortrait.tpo")),
                                       &page, nullptr, AS_DopeSheetId());
        ASSERT_TRUE(log->Execute());
    }
    PL_Bundle::SetResourceFolder(resources);

    auto project = NewProject();
    AS_PageLevelObj* level = levelsOf<AS_PageLevelObj>(*project->GetCurrentDopeSheet()).at(0);
    AS_DopeSheetDrawingObj* first = level->GetDrawing(0u);
    ASSERT_NE(first, nullptr);
    auto* page = dynamic_cast<GR_PageObj*>(first->GetLoadedDrawingObj());
    ASSERT_NE(page, nullptr);
    // The page was never edited here, so its single element can only come from the template.
    EXPECT_EQ(page->GetElements().size(), 1u);

    // Without the template file the page starts empty.
    fs::remove(resources + "/Templates/Pages/LetterPortrait.tpo");
    // The style is still registered and the resource folder still set, so the removed file is the
    // only difference from the first project. Both projects are alive here, but the new one is now
    // the open project.
    auto blank = NewProject();
    first = levelsOf<AS_PageLevelObj>(*blank->GetCurrentDopeSheet()).at(0)->GetDrawing(0u);
    ASSERT_NE(first, nullptr);
    page = dynamic_cast<GR_PageObj*>(first->GetLoadedDrawingObj());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetElements().empty());
}

TEST_F(ProjectServices, PenStylesStartWithTheDefaultsAndASaveClearsTheirChange)
{
    auto project = NewProject();
    auto* pens = dynamic_cast<CPenStyleList*>(project->GetPenStyles());
    ASSERT_NE(pens, nullptr);
    const auto defaults = Core::GetInstance()->GetDefaultPenStyleLst();
    ASSERT_EQ(pens->Size(), defaults.size());
    // The lines below use the first default, remove pen 0 and subtract one from an unsigned size,
    // all of which need at least one pen.
    ASSERT_FALSE(defaults.empty());
    EXPECT_EQ(pens->At(0)->GetName(), defaults.front().name);

    const std::string folder = dir.file("Untitled.vzpd");
    ASSERT_TRUE(Save(*project, folder));
    EXPECT_FALSE(pens->IsModified());
    // Shows both directions of the flag: a change sets it and the next save clears it. The count
    // of one less after reopening proves that the second save wrote the change as well.
    pens->RemovePen(0);
    EXPECT_TRUE(pens->IsModified());
    ASSERT_TRUE(Save(*project, folder));
    EXPECT_FALSE(pens->IsModified());

    auto reopened = Open(folder);
    ASSERT_NE(reopened, nullptr);
    auto* read = dynamic_cast<CPenStyleList*>(reopened->GetPenStyles());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Size(), defaults.size() - 1);
    EXPECT_FALSE(read->IsModified());
}

TEST_F(ProjectServices, TheSelectionFollowsTheOpenProject)
{
    auto project = NewProject();
    SP_SelectionMgrObservable& selection = SP_GlobalSelectionMgrObservable;
    // Makes the scene that is already current the current one again, this time as the project's
    // scene, and the global selection and cell cursor take up the project.
    project->SetCurrentDopeSheet(project->GetCurrentDopeSheet(), CAnimationSetObj::ProjectScene);
    EXPECT_EQ(selection.GetProject(), project.get());
    EXPECT_NE(AS_GlobalCellIteratorObservable.GetDopeSheet(), nullptr);
    // Closing the project lets the selection and the cursor go of it.
    CAnimationSetObj::SetOpenProject(nullptr);
    EXPECT_EQ(selection.GetProject(), nullptr);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetDopeSheet(), nullptr);
}
