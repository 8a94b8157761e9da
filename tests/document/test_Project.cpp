// Projects made, stored into folders, opened and stored again; scenes
// reordered, deleted and purged; fonts renumbered; damaged main files.

#include "ProjectTestSupport.h"
#include "document/templates/TB_CatalogRootNode.h"

#include "core/settings/PR_Preferences.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/project/PR_UserColorSettings.h"

#include <fstream>
#include <random>

// The test element kinds stand under the ids of the real ones until those
// are linked; the drawing and sound kinds are real now, so their stand-ins
// take test ids.
VZ_PERSISTENT_TYPE(TestVectorLevel, 61501, "test.VectorLevel");
VZ_PERSISTENT_TYPE(TestBitmapLevel, 61502, "test.BitmapLevel");
VZ_PERSISTENT_TYPE(TestSoundLevel, 61504, "test.SoundLevel");
VZ_PERSISTENT_TYPE(TestCameraLevel, 7, "AS_CameraLevelObj");
VZ_PERSISTENT_TYPE(TestPageLevel, 61503, "test.PageLevel");

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> SceneNames(const CAnimationSetObj& p)
{
    std::vector<std::string> out;
    for (const CDopeSheetObj* s : p.GetDopeSheetOrder())
        out.push_back(s->GetName().utf8());
    return out;
}

CDopeSheetObj* AddScene(CAnimationSetObj& p, const char* name)
{
    auto* scene = new CDopeSheetObj();
    scene->Initialize(p.GetNextDopeSheetId(), UT_String(name), p.GetMainPaletteList());
    scene->AddDefaultLevelsForNewScene(p.GetCameraWidth(), p.GetCameraHeight());
    p.AddDopeSheet(scene, -1);
    p.GetMainPaletteList()->AddNewScene(scene->GetDopeSheetId());
    return scene;
}

// The body of a main file written by hand: next id, palettes, no media,
// the scenes given, then the order given, then the rest of a project.
class HandBody : public CPersistentObjBase {
public:
    void Load(CPersistentStore&) override {}
    void Store(CPersistentStore& s) const override
    {
        s << 5;
        palettes.StoreObject(s);
        s << static_cast<uint32_t>(0);
        s << static_cast<uint32_t>(scenes.size());
        for (const auto& sc : scenes)
            sc->StoreObject(s);
        s << static_cast<uint32_t>(order.size());
        for (int id : order)
            s << id;
        tail.Store(s);
    }
    CM_PaletteList palettes;
    std::vector<std::unique_ptr<CDopeSheetObj>> scenes;
    std::vector<int> order;
    CAnimationSetObj tail; // unused when the load stops at the order
};

} // namespace

void ProjectTest::SetUp()
{
    RegisterStoredTypeDoubles();
    AS_ProjectServices::Set(&services);
    handlerSetter = std::make_unique<UT_MsgHandlerSetter>(&messages);
    savedInts = UT_CoreConfig::_intConfigs;
    savedBools = UT_CoreConfig::_boolConfigs;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt2_NewSceneDrawingLevels] = 1;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt3_NewSceneBitmapLevels] = 0;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt4_NewSceneSoundLevels] = 0;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt5_NewScenePageLevels] = 0;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt13_DopeSheetColumnWidth] = 100;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt14_DopeSheetColumnResetWidth] = 60;
    UT_CoreConfig::_boolConfigs[UT_ConfigCore::kBool12_NewSceneCamera] = false;
    UT_CoreConfig::_instance = std::make_unique<ProjectTestConfig>();
}

void ProjectTest::TearDown()
{
    CAnimationSetObj::SetOpenProject(nullptr);
    UT_CoreConfig::_instance.reset();
    UT_CoreConfig::_intConfigs = savedInts;
    UT_CoreConfig::_boolConfigs = savedBools;
    handlerSetter.reset();
    AS_ProjectServices::Set(nullptr);
}

std::unique_ptr<CAnimationSetObj> ProjectTest::NewProject(const UT_String& sceneName)
{
    auto p = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(p.get());
    p->InitializeEmptyAnim(sceneName);
    return p;
}

bool ProjectTest::Save(CAnimationSetObj& project, const std::string& folder)
{
    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    const bool stored = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder.c_str())), &project);
    const bool performed = log->Execute();
    if (stored && performed)
        project.SaveWasSuccessfull();
    return stored && performed;
}

std::unique_ptr<CAnimationSetObj> ProjectTest::Open(const std::string& folder, const std::string& name)
{
    CAnimationSetObj::SetOpenProject(nullptr);
    auto p = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(p.get());
    const PL_FileSpec file(UT_String((folder + "/" + name).c_str()));
    if (!CDatabaseManager::LoadAnimationSet(file, p.get())) {
        CAnimationSetObj::SetOpenProject(nullptr);
        return nullptr;
    }
    p->SetRootDirectory(PL_FileSpec(UT_String(folder.c_str())));
    return p;
}

TEST_F(ProjectTest, NewProjectIsStoredIntoANewFolderReopenedAndStoredAgainByteIdentical)
{
    auto project = NewProject();
    EXPECT_EQ(project->Get_AnimationSet_Name().utf8(), "Untitled");
    ASSERT_EQ(project->GetDopeSheetOrder().size(), 1u);
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    EXPECT_EQ(scene->GetName().utf8(), "Scene-1");
    EXPECT_EQ(scene->GetDopeSheetId(), 1);
    EXPECT_EQ(project->GetNextDopeSheetId(), 2);
    EXPECT_EQ(project->GetFrameRate(), static_cast<int>(PR_Preferences::GetInstance()->GetAnimFrameRate()));
    EXPECT_EQ(project->GetCameraWidth(), PR_Preferences::GetInstance()->GetAnimCameraWidth());
    ASSERT_NE(scene->GetDefaultCamera(), nullptr);
    EXPECT_EQ(scene->GetDefaultCamera()->GetLevelId(), DopeSheetLevelId(2001));
    ASSERT_EQ(scene->GetNumberOfLevel(), 1);
    EXPECT_EQ(scene->GetLevelList()[0].m_level->GetLevelId(), DopeSheetLevelId(2002));
    EXPECT_FALSE(project->IsSomethingModified());
    // A palette with a texture, whose image goes into the "Textures" folder.
    CM_Palette* palette = project->CreateDefaultPalette();
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    palette->AddColor(new CM_Texture(palette->GetCurrentStyleId(), UT_String("wood"), image, true));

    const std::string folder = tmp.path() + "/deep/er/Untitled.vzpd";
    ASSERT_TRUE(Save(*project, folder));
    const auto tree = ListTree(folder);
    for (const char* item : {"Untitled.vzp", "Scene-001/", "Scene-001/Bitmap/", "Scene-001/Drawing/",
                             "Scene-001/Page/", "Sound/", "Textures/"})
        EXPECT_TRUE(tree.count(item)) << item;
    EXPECT_EQ(tree.size(), 8u);
    const std::string first = FileBytes(folder + "/Untitled.vzp");

    auto reopened = Open(folder);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(SceneNames(*reopened), std::vector<std::string>{"Scene-1"});
    EXPECT_FALSE(reopened->IsSomethingModified());
    const std::string second = tmp.path() + "/again.vzpd";
    ASSERT_TRUE(Save(*reopened, second));
    EXPECT_EQ(FileBytes(second + "/Untitled.vzp"), first);
    // Stored over itself: the same bytes, nothing left beside them.
    ASSERT_TRUE(Save(*reopened, folder));
    EXPECT_EQ(FileBytes(folder + "/Untitled.vzp"), first);
    EXPECT_EQ(ListTree(folder), tree);
}

TEST_F(ProjectTest, ScenesAreReorderedDeletedAndPurged)
{
    auto project = NewProject(UT_String("A"));
    AddScene(*project, "B");
    AddScene(*project, "C");
    struct Case {
        unsigned from, to;
        std::vector<std::string> result;
    };
    for (const Case& c : {Case{0, 2, {"B", "A", "C"}}, Case{2, 0, {"C", "A", "B"}}, Case{1, 2, {"A", "B", "C"}},
                          Case{0, 3, {"B", "C", "A"}}, Case{1, 1, {"A", "B", "C"}}}) {
        auto p = NewProject(UT_String("A"));
        AddScene(*p, "B");
        AddScene(*p, "C");
        p->ReorderDopeSheet(c.from, c.to);
        EXPECT_EQ(SceneNames(*p), c.result) << c.from << "," << c.to;
    }
    CAnimationSetObj::SetOpenProject(project.get());
    EXPECT_FALSE(project->ValidateDopeSheetName(UT_String("B")));
    EXPECT_TRUE(project->ValidateDopeSheetName(UT_String("b")));
    EXPECT_TRUE(project->ValidateDopeSheetName(UT_String("Z")));

    const std::string folder = tmp.path() + "/p.vzpd";
    ASSERT_TRUE(Save(*project, folder));
    EXPECT_TRUE(ListTree(folder).count("Scene-003/Drawing/"));

    // The current last scene goes: the one before becomes current.
    project->SetCurrentDopeSheet(3);
    EXPECT_EQ(project->DeleteDopeSheet(3, true), nullptr);
    EXPECT_EQ(project->GetCurrentDopeSheet()->GetName().utf8(), "B");
    EXPECT_EQ(project->GetDopeSheet(3), nullptr);
    EXPECT_EQ(project->GetDopeSheetMap().size(), 3u);
    // Another scene goes without its files.
    CDopeSheetObj* a = project->DeleteDopeSheet(1, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetName().utf8(), "A");
    EXPECT_EQ(SceneNames(*project), std::vector<std::string>{"B"});
    EXPECT_EQ(project->GetDopeSheetPos(1), 1u);

    ASSERT_TRUE(Save(*project, folder));
    EXPECT_EQ(project->GetDopeSheetMap().size(), 1u);
    const auto tree = ListTree(folder);
    EXPECT_FALSE(tree.count("Scene-003/"));
    EXPECT_TRUE(tree.count("Scene-001/"));
    auto reopened = Open(folder);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(SceneNames(*reopened), std::vector<std::string>{"B"});
    EXPECT_EQ(reopened->GetCurrentDopeSheet()->GetDopeSheetId(), 2);
}

TEST_F(ProjectTest, StoredFontsAreRenumberedByNameOnLoad)
{
    auto project = NewProject();
    auto* level = dynamic_cast<TestVectorLevel*>(project->GetCurrentDopeSheet()->GetLevelList()[0].m_level);
    ASSERT_NE(level, nullptr);
    level->drawings.push_back(std::make_unique<ProjectTestDrawing>());
    level->drawings.back()->fonts = {0, 3};
    services.fonts = {UT_String("A"), UT_String("X"), UT_String("Y"), UT_String("B")};
    const std::string folder = tmp.path() + "/f.vzpd";
    ASSERT_TRUE(Save(*project, folder));

    services.fonts = {UT_String("B"), UT_String("C")};
    auto reopened = Open(folder);
    ASSERT_NE(reopened, nullptr);
    auto* loaded = dynamic_cast<TestVectorLevel*>(reopened->GetCurrentDopeSheet()->GetLevelList()[0].m_level);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->drawings.size(), 1u);
    EXPECT_EQ(loaded->drawings[0]->fonts, (std::set<unsigned int>{2, 0}));
    EXPECT_TRUE(loaded->drawings[0]->modified);
    ASSERT_EQ(services.fonts.size(), 3u);
    EXPECT_EQ(services.fonts[2].utf8(), "A");
    EXPECT_EQ(services.addedFlags, 15);
}

TEST_F(ProjectTest, DamagedMainFilesAreRefusedWithTheirMessages)
{
    struct Case {
        const char* name;
        std::vector<int> sceneIds;
        std::vector<int> order;
        const char* message;
    };
    const Case cases[] = {
        {"empty map", {}, {}, "Animation Set corrupted (invalid map)"},
        {"order shorter", {1, 2}, {1}, "Animation Set Corrupted (invalid sequence)"},
        {"order longer", {1}, {1, 1}, "Animation Set Corrupted (invalid sequence)"},
        {"unknown id", {1, 2}, {1, 7}, "Animation Set Corrupted (invalid sequence)"},
        {"id twice", {1, 2}, {2, 2}, "Animation Set Corrupted (invalid sequence)"},
        // A second scene under a taken id is not entered (and not leaked).
        {"scene id twice", {1, 1}, {1, 1}, "Animation Set Corrupted (invalid sequence)"},
    };
    for (const Case& c : cases) {
        HandBody body;
        for (int id : c.sceneIds) {
            body.scenes.push_back(std::make_unique<CDopeSheetObj>());
            body.scenes.back()->Initialize(id, UT_String("S"), nullptr);
        }
        body.order = c.order;
        const std::string folder = tmp.path() + "/bad.vzpd";
        QDir().mkpath(QString::fromStdString(folder));
        WriteMainFile(folder + "/Untitled.vzp", body, 64);
        messages.records.clear();
        EXPECT_EQ(Open(folder), nullptr) << c.name;
        ASSERT_EQ(messages.records.size(), 1u) << c.name;
        EXPECT_EQ(messages.records[0].text.utf8(), c.message) << c.name;
        EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
    }
}

TEST_F(ProjectTest, OlderVersionsReadTheirFieldsAndAskToBeSaved)
{
    struct Case {
        int version;
        bool modified;
        bool soundFlag;
    };
    for (const Case& c : {Case{58, true, true}, Case{62, true, false}, Case{64, false, false}}) {
        auto project = NewProject();
        project->SetSoundFolderFlag(false);
        const std::string folder = tmp.path() + "/v" + std::to_string(c.version) + ".vzpd";
        QDir().mkpath(QString::fromStdString(folder));
        // The record as that version held it: no sound-folder flag before 59.
        std::string path = folder + "/Untitled.vzp";
        WriteMainFile(path, *project, c.version);
        auto reopened = Open(folder);
        ASSERT_NE(reopened, nullptr) << c.version << (messages.records.empty() ? "" : messages.records.back().text.utf8());
        EXPECT_EQ(reopened->IsSomethingModified(), c.modified) << c.version;
        EXPECT_EQ(reopened->GetSoundFolderFlag(), c.soundFlag) << c.version;
        EXPECT_EQ(reopened->GetLoadedVersion(), c.version);
        if (c.modified) {
            ASSERT_TRUE(Save(*reopened, folder));
            EXPECT_FALSE(reopened->IsSomethingModified());
            EXPECT_EQ(reopened->GetLoadedVersion(), 64);
        }
    }
}

TEST_F(ProjectTest, AFailingStoreLeavesTheFolderAsItWas)
{
    auto project = NewProject();
    const std::string folder = tmp.path() + "/walk.vzpd";
    ASSERT_TRUE(Save(*project, folder));
    // The main file of the project under an older name.
    WriteText(folder + "/Old.vzp", "old main file");
    const auto before = ListTree(folder);
    const std::string bytes = FileBytes(folder + "/Untitled.vzp");

    CDopeSheetObj* added = AddScene(*project, "Second");
    auto* level = dynamic_cast<TestVectorLevel*>(added->GetLevelList()[0].m_level);
    ASSERT_NE(level, nullptr);
    level->failStore = true;
    messages.records.clear();
    EXPECT_FALSE(Save(*project, folder));
    EXPECT_EQ(ListTree(folder), before);
    EXPECT_EQ(FileBytes(folder + "/Untitled.vzp"), bytes);
    // The error log showed the failure under its headline.
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find("Error while saving the animation set."), std::string::npos);
    EXPECT_NE(messages.records[0].text.utf8().find("Unable to write the drawing"), std::string::npos);

    // A new project folder that fails is not left behind either.
    EXPECT_FALSE(Save(*project, tmp.path() + "/new/fresh.vzpd"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(tmp.path() + "/new")));

    // Once it stores, the other main file goes with the commit.
    level->failStore = false;
    ASSERT_TRUE(Save(*project, folder));
    const auto after = ListTree(folder);
    EXPECT_FALSE(after.count("Old.vzp"));
    EXPECT_TRUE(after.count("Scene-002/Page/"));
}

TEST_F(ProjectTest, StoringWalkWritesATemporaryAndQueuesItsRename)
{
    auto project = NewProject();
    project->Set_AnimationSet_Name(UT_String("Walk"));
    const std::string folder = tmp.path() + "/Walk.vzpd";
    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
    ASSERT_TRUE(CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder.c_str())), project.get()));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/Walk.vzp.new")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/Walk.vzp")));
    ASSERT_TRUE(log->Execute());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/Walk.vzp")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/Walk.vzp.new")));
    // Loading the folder's Walk reads Walk.vzp.
    auto reopened = Open(folder, "Walk");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Get_AnimationSet_Name().utf8(), "Walk");
}

TEST_F(ProjectTest, NewScenesGetTheirDefaultElementsInOrder)
{
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt2_NewSceneDrawingLevels] = 3;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt3_NewSceneBitmapLevels] = 1;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt4_NewSceneSoundLevels] = 1;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt5_NewScenePageLevels] = 1;
    UT_CoreConfig::_boolConfigs[UT_ConfigCore::kBool12_NewSceneCamera] = true;
    auto project = NewProject();
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    // Default camera 2001, then Camera, Image, Sound, two drawings, a page.
    EXPECT_EQ(scene->GetDefaultCamera()->GetLevelId(), DopeSheetLevelId(2001));
    ASSERT_NE(scene->GetCurrentCamera(), nullptr);
    EXPECT_EQ(scene->GetCurrentCamera()->GetLevelName().utf8(), "Camera");
    EXPECT_EQ(scene->FindCamera(2001), scene->GetDefaultCamera());
    EXPECT_EQ(scene->FindCamera(2002), scene->GetCurrentCamera());
    EXPECT_EQ(scene->FindCamera(2003), nullptr);
    std::vector<std::string> names;
    for (const auto& e : scene->GetLevelList())
        names.push_back(e.m_level->GetLevelName().utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"Camera", "Image", "Sound", "Background", "Drawing 3", "PageLevel"}));
    // New elements enter at the top; each drawing element after the first
    // moves just after the previous last drawing element.
    const AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    std::vector<int> ids;
    for (int i = 0; i < order->GetSize(); ++i)
        ids.push_back(order->GetLevelId(i).GetId());
    EXPECT_EQ(ids, (std::vector<int>{2007, 2004, 2003, 2005, 2006, 2002}));
    // The camera size reaches every camera.
    project->SettingsChanged(24, 800, 600);
    EXPECT_EQ(dynamic_cast<TestCameraLevel*>(scene->GetCurrentCamera())->cameraWidth, 800);
    EXPECT_EQ(dynamic_cast<TestCameraLevel*>(scene->GetDefaultCamera())->cameraHeight, 600);
    EXPECT_EQ(project->GetFrameRate(), 24);
    project->SettingsChanged(0, 800, 600);
    EXPECT_EQ(project->GetFrameRate(), 1);

    // Clones share the common part; duplicates are new and uniquely named.
    const DopeSheetLevelId clone = scene->CloneLevel(2003, DopeSheetLevelId(), false);
    const DopeSheetLevelId copy = scene->DuplicateLevel(2003, DopeSheetLevelId(), false);
    EXPECT_EQ(clone, DopeSheetLevelId(2008));
    EXPECT_EQ(scene->GetLevelPtr(clone)->GetCommonLevelId(), scene->GetLevelPtr(DopeSheetLevelId(2003))->GetCommonLevelId());
    EXPECT_EQ(scene->GetLevelPtr(copy)->GetLevelName().utf8(), "Image 2");
    const std::vector<DopeSheetLevelId> none;
    EXPECT_EQ(scene->FindCloneBrotherLevel(2003, none.begin(), none.end()), scene->GetLevelPtr(clone));
    EXPECT_EQ(scene->CloneLevel(4242, DopeSheetLevelId(), false), DopeSheetLevelId());
}

TEST_F(ProjectTest, ADrawingThatCannotBeReadReachesTheErrorLogAndTheCaller)
{
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    ProjectTestDrawing drawing;
    EXPECT_THROW(CDatabaseManager::LoadVectorObj(PL_FileSpec(UT_String((tmp.path() + "/no.vzd").c_str())), &drawing,
                                                 nullptr),
                 DB_Exception);
    EXPECT_EQ(errors->GetMessages().size(), 1u);
}

TEST_F(ProjectTest, ACatalogFileOfAnotherClassLoadsAsNull)
{
    TB_CatalogNode node(nullptr, UT_String("Animals"), false);
    TB_CatalogRootNode root(UT_String("Lib"));
    root.SetTemplateFolder(PL_FileSpec(UT_String(tmp.path().c_str())));
    const PL_FileSpec file(UT_String((tmp.path() + "/lib.cat").c_str()));
    CDatabaseManager::StoreTemplateRoot(file, &node);
    EXPECT_EQ(CDatabaseManager::LoadTemplateRoot(file), nullptr);
    CDatabaseManager::StoreTemplateRoot(file, &root);
    std::unique_ptr<CPersistentObjBase> loaded(CDatabaseManager::LoadTemplateRoot(file));
    EXPECT_NE(loaded, nullptr);
}

TEST_F(ProjectTest, ABitmapThatCannotBeLoadedReachesTheErrorLogAndTheCaller)
{
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    StoredTypeDouble<203> drawing;
    EXPECT_THROW(CDatabaseManager::LoadBitmapObj(PL_FileSpec(UT_String("/nowhere/a.tga")), &drawing), DB_Exception);
    ASSERT_EQ(errors->GetMessages().size(), 1u);
    EXPECT_EQ(errors->GetMessages()[0].utf8(), "Unable to load the image file a.tga");
}

TEST_F(ProjectTest, SceneRecordForms)
{
    CDopeSheetObj scene;
    scene.Initialize(7, UT_String("S"), nullptr);
    EXPECT_EQ(scene.GetRootDir().GetFilePath().utf8(), "");
    scene.SetRootDir(PL_FileSpec(UT_String("/p/x.vzpd")));
    EXPECT_EQ(scene.GetRootDir().GetFilePath().utf8(), "/p/x.vzpd/Scene-007");
    scene.SetRootDir(PL_FileSpec(UT_String("/p/y.vzpd")));
    EXPECT_EQ(scene.GetRootDir().GetFilePath().utf8(), "/p/y.vzpd/Scene-007");
    scene.SetBackgroundColor(VS_RGBA(10, 20, 30, 255));
    scene.AddLevel(new TestVectorLevel(2001, UT_String("Drawing")), false);
    scene.AddLevel(new TestSoundLevel(2002, UT_String("Sound")), false);
    EXPECT_TRUE(scene.CheckLevelName(UT_String("drawing")));
    EXPECT_EQ(scene.UniqLevelName(UT_String("Drawing")).utf8(), "Drawing 2");
    EXPECT_FALSE(scene.CanDeleteLevelList({2001, 2002}));
    EXPECT_TRUE(scene.CanDeleteLevelList({2001}));
    scene.DeleteLevel(2002, true);

    auto record = [&](bool single) {
        DB_MemFile mem;
        CPersistentStore s(&mem, single);
        scene.Store(s);
        return BytesOf(mem);
    };
    const Bytes kept = record(true);
    const Bytes purged = record(false);
    EXPECT_EQ(kept[0], 2);
    EXPECT_EQ(purged[0], 1);
    // Background: red, blue, green, alpha after the id and the name "S".
    const unsigned char expected[] = {7, 0, 0, 0, 1, 0, 0, 0, 'S', 0, 0x0A, 0x1E, 0x14, 0xFF};
    EXPECT_NE(std::search(purged.begin(), purged.end(), std::begin(expected), std::end(expected)), purged.end());

    CSelection a(5, AS_COVisIdx(1, 2)), b(5, AS_COVisIdx(0, 2));
    EXPECT_TRUE(a == b);
    DB_MemFile mem;
    CPersistentStore s(&mem);
    s << a;
    EXPECT_EQ(BytesOf(mem), (Bytes{5, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(ProjectTest, ColourSettingsFollowTheCurrentSceneAndDropDeletedElements)
{
    auto project = NewProject();
    CDopeSheetObj* first = project->GetCurrentDopeSheet();
    CDopeSheetObj* second = AddScene(*project, "Two");
    PR_UserColorSettings* settings = project->GetTimelineSettings();
    AS_DopeSheetLevelObj* level = first->GetLevelList()[0].m_level;
    AS_DopeSheetLevelObj* other = second->GetLevelList()[0].m_level;

    const auto pref = PR_UserColorSettings::GetColorFromColorRef(
        static_cast<uint32_t>(PR_Preferences::GetInstance()->GetLevelTypeColor(0)));
    EXPECT_EQ(settings->GetSettingForLevelObj(*level), pref);
    EXPECT_EQ(settings->GetSettingForLevelObj(*level).m_width, 100);
    EXPECT_EQ(settings->GetColumnWidth(*level), 100);
    settings->SetColumnWidth(*level, 42);
    EXPECT_TRUE(settings->IsModified());
    EXPECT_TRUE(project->IsSomethingModified());
    auto entry = settings->GetSettingForLevelObj(*level);
    EXPECT_EQ(entry.m_width, 42);
    EXPECT_EQ(entry.m_red, pref.m_red);
    // The same element id in the other scene keeps its own entry.
    project->SetCurrentDopeSheet(second, CAnimationSetObj::ProjectScene);
    EXPECT_EQ(other->GetLevelId(), level->GetLevelId());
    EXPECT_EQ(settings->GetColumnWidth(*other), 100);
    settings->SetBackgroundColorForLevelObj(*other, PR_UserColorSettings::GetColorFromColorRef(0x332211));
    const auto bg = settings->GetBackgroundColorForLevelObj(*other);
    EXPECT_EQ(bg.m_red, 17);
    EXPECT_EQ(bg.m_green, 34);
    EXPECT_EQ(bg.m_blue, 51);
    settings->ResetColumnWidth();
    EXPECT_EQ(settings->GetColumnSettings().begin()->second.m_width, 60);

    second->DeleteLevel(other->GetLevelId(), false);
    const std::string folder = tmp.path() + "/c.vzpd";
    ASSERT_TRUE(Save(*project, folder));
    EXPECT_FALSE(project->IsSomethingModified());
    auto reopened = Open(folder);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetTimelineSettings()->GetColumnSettings().size(), 1u);
    EXPECT_TRUE(reopened->GetTimelineSettings()->GetBackgroundColors().empty());

    // A record of version 31: no widths, no switches.
    DB_MemFile mem;
    {
        CPersistentStore s(&mem);
        s << static_cast<uint32_t>(1) << 1 << 2001 << static_cast<unsigned char>(1) << static_cast<unsigned char>(2)
          << static_cast<unsigned char>(3) << static_cast<uint32_t>(0);
    }
    mem.Seek(0);
    CPersistentStore in(&mem);
    in.SetFileVersion(31);
    PR_UserColorSettings old;
    old.SetShowThumbnail(true);
    old.Load(in);
    ASSERT_EQ(old.GetColumnSettings().size(), 1u);
    EXPECT_EQ(old.GetColumnSettings().begin()->second.m_width, 60);
    EXPECT_TRUE(old.GetShowLevelName() && old.GetShowTimingAsBar() && old.GetShowNotes());
    EXPECT_FALSE(old.GetShowThumbnail());
}

// Random projects of several scenes, elements and palettes store, load and
// store again with the same bytes.
TEST_F(ProjectTest, RandomProjectsSurviveStoreLoadStoreByteIdentical)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        UT_CoreConfig::_boolConfigs[UT_ConfigCore::kBool12_NewSceneCamera] = pick(0, 1) == 1;
        UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt3_NewSceneBitmapLevels] = pick(0, 1);
        UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt5_NewScenePageLevels] = pick(0, 1);
        services.fonts = {UT_String("Sans"), UT_String("Serif"), UT_String("Mono")};
        auto project = NewProject();
        const int scenes = pick(0, 3);
        for (int i = 0; i < scenes; ++i)
            AddScene(*project, ("S" + std::to_string(i)).c_str());
        for (int i = pick(0, 3); i > 0; --i) {
            CM_Palette* palette = project->GetMainPaletteList()->CreateNewPalette(
                UT_String(("P" + std::to_string(i)).c_str()), UT_String("Style"));
            std::vector<CM_Rgba> colours;
            for (int c = pick(0, 4); c > 0; --c)
                colours.emplace_back(pick(0, 255), pick(0, 255), pick(0, 255), 255);
            palette->AddColors(colours);
        }
        for (CDopeSheetObj* scene : project->GetDopeSheetOrder()) {
            for (int e = pick(0, 4); e > 0; --e) {
                const int kind = std::vector<int>{0, 1, 2, 9}[pick(0, 3)];
                auto* level = services.CreateLevel(kind, scene->GetNextLevelId(), UT_String("E"), 0, 0, 0);
                if (auto* v = dynamic_cast<TestVectorLevel*>(level))
                    for (int d = pick(0, 2); d > 0; --d) {
                        v->drawings.push_back(std::make_unique<ProjectTestDrawing>());
                        v->drawings.back()->fonts.insert(pick(0, 2));
                    }
                scene->AddLevel(level, pick(0, 1) == 1);
                scene->SetBackgroundColor(VS_RGBA(pick(0, 255), pick(0, 255), pick(0, 255), 255));
                if (pick(0, 1))
                    project->GetTimelineSettings()->SetColumnWidth(*level, pick(20, 200));
            }
            if (pick(0, 3) == 0 && scene->GetNumberOfLevel() > 1)
                scene->DeleteLevel(scene->GetLevelList()[0].m_level->GetLevelId(), true);
        }
        if (project->GetDopeSheetOrder().size() > 1 && pick(0, 1))
            project->ReorderDopeSheet(0, static_cast<unsigned>(project->GetDopeSheetOrder().size()));
        project->SettingsChanged(pick(1, 30), pick(100, 900), pick(100, 900));

        const std::string folder = tmp.path() + "/r" + std::to_string(seed) + ".vzpd";
        ASSERT_TRUE(Save(*project, folder)) << seed;
        const std::string first = FileBytes(folder + "/Untitled.vzp");
        auto reopened = Open(folder);
        ASSERT_NE(reopened, nullptr) << seed;
        EXPECT_EQ(SceneNames(*reopened), SceneNames(*project)) << seed;
        const std::string again = tmp.path() + "/r" + std::to_string(seed) + "b.vzpd";
        ASSERT_TRUE(Save(*reopened, again)) << seed;
        EXPECT_EQ(FileBytes(again + "/Untitled.vzp"), first) << seed;
        CAnimationSetObj::SetOpenProject(nullptr);
    }
}

// A main file cut short or with bytes changed is refused with a message or
// read; it never crashes and leaks nothing.
TEST_F(ProjectTest, DamagedMainFilesAreRefusedOrReadNeverCrash)
{
    auto project = NewProject(UT_String("A"));
    AddScene(*project, "B");
    project->GetTimelineSettings()->SetColumnWidth(*project->GetCurrentDopeSheet()->GetLevelList()[0].m_level, 70);
    const std::string folder = tmp.path() + "/good.vzpd";
    ASSERT_TRUE(Save(*project, folder));
    const std::string good = FileBytes(folder + "/Untitled.vzp");
    CAnimationSetObj::SetOpenProject(nullptr);

    std::mt19937 rng(7);
    const std::string bad = tmp.path() + "/bad.vzpd";
    QDir().mkpath(QString::fromStdString(bad));
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        if (round % 3 == 0) {
            bytes.resize(std::uniform_int_distribution<size_t>(0, good.size() - 1)(rng));
        } else {
            for (int k = std::uniform_int_distribution<int>(1, 4)(rng); k > 0; --k)
                bytes[std::uniform_int_distribution<size_t>(33, good.size() - 1)(rng)] =
                    static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        }
        WriteText(bad + "/Untitled.vzp", bytes);
        messages.records.clear();
        auto opened = Open(bad);
        if (!opened) {
            ++refused;
            EXPECT_EQ(messages.records.size(), 1u);
        }
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    EXPECT_GT(refused, 100);
}

// The document channel marks the frame range of the scene a change names
// (or of the current scene) out of date for the changes that move it.
TEST_F(ProjectTest, TheDocumentChannelInvalidatesFrameRanges)
{
    struct Counter : AS_DopeSheetObserverInterface {
        void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&) override { ++calls; }
        int calls = 0;
    } observer;
    auto project = NewProject();
    EXPECT_EQ(AS_DopeSheetNotifProxy::GetInstance(), project->GetDopeSheetNotifProxy());
    AS_DopeSheetNotifProxy* proxy = project->GetDopeSheetNotifProxy();
    proxy->AddObserver(&observer);
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    auto* level = dynamic_cast<TestVectorLevel*>(scene->GetLevelList()[0].m_level);
    ASSERT_NE(level, nullptr);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    order->SetSceneVisible(order->GetIdxFromLevelId(level->GetLevelId()), true);
    level->last = 9;
    EXPECT_EQ(scene->GetDSMaxRange(), 9);
    level->last = 20;
    EXPECT_EQ(scene->GetDSMaxRange(), 9); // cached
    proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRenamed, *scene);
    EXPECT_EQ(scene->GetDSMaxRange(), 9);
    proxy->NotifyLevel(nullptr, AS_DopeSheetUpdateData::LevelRenamed, *scene, level);
    EXPECT_EQ(scene->GetDSMaxRange(), 20);
    level->last = 30;
    // No scene named: the current scene's range.
    AS_DopeSheetUpdateData timing;
    timing.m_category = AS_DopeSheetUpdateData::TimingCategory;
    timing.m_kind = AS_DopeSheetUpdateData::TimingChanged;
    proxy->UpdateAllObserver(nullptr, timing);
    EXPECT_EQ(scene->GetDSMaxRange(), 30);
    EXPECT_EQ(observer.calls, 3);
    proxy->RemoveObserver(&observer);
}
