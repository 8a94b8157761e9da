/*
 * Checks how media objects made from library template nodes are listed, loaded on demand, released
 * and read back from stores of several versions. Template nodes go into a manager, which hands out
 * media with scene ids; the first use that needs a scene loads it through the template drop, and a
 * recorder notes what the manager announces. Later tests write old and current records by hand or
 * through the manager and check that the loaded media find their nodes again. Some tests swap
 * global pointers such as the drop, the template manager or the open project, and put them back
 * before the objects behind them go away.
 */
#include "DragTestSupport.h"
#include "MediaTestSupport.h"
#include "MotionFakes.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "document/payloads/DD_DragDataStore.h"

#include <gtest/gtest.h>

using namespace media_test;

namespace {

class MediaManagerTest : public ::testing::Test {
protected:
    MediaManagerTest() { manager.AddObserver(&recorder); }
    // Members are destroyed in reverse order, so recorder goes before manager. Unregistering here,
    // while both still exist, keeps the manager from holding a pointer to a dead observer.
    ~MediaManagerTest() override { manager.RemoveObserver(&recorder); }

    FakeTemplateDrop drop;
    // Declared before manager so that the nodes are destroyed after it; media in the manager's
    // list point at these nodes.
    Library local{"Local"};
    AS_MediaManager manager;
    Recorder recorder;
};

TEST_F(MediaManagerTest, TemplatesGetSceneIdsCountingDownAndAreAddedOnce)
{
    TB_TemplateNode* walk = local.Add("walk-12");
    TB_TemplateNode* run = local.Add("run-8");
    AS_MediaObj* a = manager.FindOrAddTemplate(*walk);
    AS_MediaObj* b = manager.FindOrAddTemplate(*run);
    // Ids start at the largest signed 32-bit value and go down by one per new media: walk gets
    // 2147483647, run 2147483646, and the next one free is 2147483645.
    EXPECT_EQ(a->GetDopeSheetId(), 2147483647);
    EXPECT_EQ(b->GetDopeSheetId(), 2147483646);
    EXPECT_EQ(a->GetGuid(), walk->GetId());
    // Adding the same template again hands out no new id.
    EXPECT_EQ(manager.FindOrAddTemplate(*walk), a);
    EXPECT_EQ(manager.GetNextMediaSceneId(), 2147483645);
    EXPECT_EQ(manager.GetMediaCount(), 2u);
    EXPECT_EQ(manager.Find(run->GetId()), b);
    EXPECT_EQ(manager.Find(AS_DopeSheetId(2147483647)), a);
    EXPECT_EQ(manager.Find(UT_Id()), nullptr);
    EXPECT_EQ(manager.Find(AS_DopeSheetId(1)), nullptr);
    // Three FindOrAddTemplate calls give two events, since finding an existing media announces
    // nothing.
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0], std::make_pair(int(AS_MediaManagerUpdateData::MediaAdded), std::string("walk-12")));

    // A media not listed, for thumbnails.
    std::unique_ptr<AS_MediaObj> thumb(manager.CreateMediaObjPtr(*walk, 77));
    // The scene id is the one passed in, so the countdown is not used, and the caller owns the
    // object.
    EXPECT_EQ(thumb->GetDopeSheetId(), 77);
    EXPECT_EQ(manager.GetMediaCount(), 2u);
}

TEST_F(MediaManagerTest, MediaScenesLoadOnDemandWithTheirLength)
{
    TB_TemplateNode* walk = local.Add("walk-12");
    AS_MediaObj* media = manager.FindOrAddTemplate(*walk);
    EXPECT_FALSE(media->IsLoaded());
    EXPECT_EQ(drop.drops, 0);
    // Asking for the length is what triggers the load: the drop count is 0 before and 1 after. The
    // fake drop's scenes are as long as the number ending the template's name, so walk-12 gives
    // 12.
    EXPECT_EQ(media->GetLength(), 12);
    ASSERT_TRUE(media->IsLoaded());
    EXPECT_EQ(media->GetDopeSheet()->GetName().utf8(), "Template - walk-12");
    EXPECT_EQ(media->GetDopeSheet()->GetDopeSheetId(), media->GetDopeSheetId());
    ASSERT_NE(media->GetPaletteList(), nullptr);
    // Still one drop, although length, scene and palette list have each been asked for: the loaded
    // scene is kept and reused.
    EXPECT_EQ(drop.drops, 1);
    AS_CellIterator it;
    ASSERT_TRUE(media->GetCellIterator(it));
    EXPECT_EQ(it.GetDopeSheet(), media->GetDopeSheet());
    EXPECT_EQ(it.GetCompositionOrder(), media->GetDopeSheet()->GetSPCompositionOrder());
    // Renaming the node renames the loaded scene.
    walk->SetName(UT_String("stroll-12"));
    // The scene keeps its "Template - " prefix in front of the new name, while GetName returns the
    // node's name alone.
    media->NotifyNodeRenamed();
    EXPECT_EQ(media->GetDopeSheet()->GetName().utf8(), "Template - stroll-12");
    EXPECT_EQ(media->GetName().utf8(), "stroll-12");
    UT_String path;
    media->GetFullPath(path);
    EXPECT_EQ(path.utf8(), "Local/stroll-12");
    // Edit gives an empty palette list its default palette, once.
    EXPECT_EQ(media->GetPaletteList()->GetNumberOfPalettes(), 0u);
    media->Edit();
    EXPECT_TRUE(media->IsEdited());
    EXPECT_EQ(media->GetPaletteList()->GetNumberOfPalettes(), 1u);
    media->Edit();
    EXPECT_EQ(media->GetPaletteList()->GetNumberOfPalettes(), 1u);
}

TEST_F(MediaManagerTest, AnEmptyMediaSceneHasNoFrames)
{
    AS_MediaObj* media = manager.FindOrAddTemplate(*local.Add("empty-0"));
    // An empty scene counts as a successful load. Length 0 is also what a failed load reports, so
    // callers need Load or HasLoadFailed to tell the two apart.
    EXPECT_TRUE(media->Load());
    EXPECT_EQ(media->GetLength(), 0);
}

TEST_F(MediaManagerTest, AFailedLoadIsReportedOnceAndNotRetriedUntilCleared)
{
    TB_TemplateNode* broken = local.Add("broken");
    AS_MediaObj* media = manager.FindOrAddTemplate(*broken);
    EXPECT_FALSE(media->Load());
    EXPECT_TRUE(media->HasLoadFailed());
    EXPECT_TRUE(broken->HasFailedToLoad());
    EXPECT_EQ(media->GetPaletteList(), nullptr);
    EXPECT_EQ(media->GetLength(), 0);
    AS_CellIterator it;
    EXPECT_FALSE(media->GetCellIterator(it));
    // Load, GetPaletteList, GetLength and GetCellIterator have all run by now, yet the drop was
    // asked once: the remembered failure answers the later calls.
    EXPECT_EQ(drop.drops, 1);
    // Clearing the scene also forgets the failure, so the next Load reaches the drop again and the
    // count goes from 1 to 2.
    media->ClearDopeSheet();
    EXPECT_FALSE(media->Load());
    EXPECT_EQ(drop.drops, 2);
    // Without a template drop nothing loads.
    DD_DropTemplateNodeInterface::_instance = nullptr;
    AS_MediaObj* other = manager.FindOrAddTemplate(*local.Add("walk-3"));
    EXPECT_FALSE(other->Load());
    // The pointer is global and has to be restored for later code. The check above is an EXPECT,
    // which carries on after a failure, so this line is still reached.
    DD_DropTemplateNodeInterface::_instance = &drop;
}

TEST_F(MediaManagerTest, CleanupReleasesOnlyUnusedUneditedMediaAfterAnnouncingThem)
{
    AS_MediaObj* used = manager.FindOrAddTemplate(*local.Add("used-4"));
    AS_MediaObj* edited = manager.FindOrAddTemplate(*local.Add("edited-4"));
    manager.FindOrAddTemplate(*local.Add("unused-4"));
    manager.FindOrAddTemplate(*local.Add("spare-4"));
    // Holding a reference is what makes this media count as used. The edited one has no holder
    // outside the manager and survives by its edit mark alone.
    UT_SharedPtr<AS_MediaObj> run(used);
    ASSERT_TRUE(edited->Load());
    edited->Edit();
    // Drops the four MediaAdded events, so that the comparison below sees just the releases, which
    // come in list order.
    recorder.events.clear();
    manager.Cleanup();
    ASSERT_EQ(manager.GetMediaCount(), 2u);
    EXPECT_EQ(manager.Begin()->get(), used);
    EXPECT_EQ((manager.Begin() + 1)->get(), edited);
    const std::vector<std::pair<int, std::string>> expected = {
        {AS_MediaManagerUpdateData::MediaReleased, "unused-4"}, {AS_MediaManagerUpdateData::MediaReleased, "spare-4"}};
    EXPECT_EQ(recorder.events, expected);
    // Once nothing holds it, the used one goes too.
    run = nullptr;
    // The manager's own reference keeps the object alive after run lets go, so the raw pointer is
    // still valid for this call. Afterwards it must not be followed, which is why the next checks
    // use the count and the id.
    manager.ReleaseMediaObj(used);
    EXPECT_EQ(manager.GetMediaCount(), 1u);
    EXPECT_EQ(manager.Find(AS_DopeSheetId(2147483647)), nullptr);
}

TEST_F(MediaManagerTest, RemovingANodeUnloadsAndUnbindsAndReinsertingBindsAgain)
{
    TB_TemplateNode* walk = local.Add("walk-6");
    EXPECT_TRUE(manager.InsertTemplateNode(walk));
    EXPECT_FALSE(manager.InsertTemplateNode(walk));
    AS_MediaObj* media = manager.FindOrAddTemplate(*walk);
    ASSERT_TRUE(media->Load());
    recorder.events.clear();
    EXPECT_EQ(manager.RemoveTemplateNode(walk->GetId()), walk);
    EXPECT_EQ(manager.GetTemplateNode(walk->GetId()), nullptr);
    // Removing the node keeps the media in the list with its name and guid. It loses its scene and
    // node pointer, so it can be bound again later.
    EXPECT_EQ(manager.GetMediaCount(), 1u);
    EXPECT_FALSE(media->IsLoaded());
    EXPECT_EQ(media->GetTemplateNode(), nullptr);
    EXPECT_EQ(media->GetName().utf8(), "walk-6");
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].first, AS_MediaManagerUpdateData::NodeRemoved);
    // Without a node there is nothing to load from. This failure does not stick: once a node is
    // bound below, the length is read normally.
    EXPECT_FALSE(media->Load());
    EXPECT_EQ(manager.RemoveTemplateNode(walk->GetId()), nullptr);

    // Binding goes by id, so a different node object with the same id is accepted. Length 9
    // instead of 6 shows that the scene comes from the new node and not from the earlier load.
    TB_TemplateNode again(walk->GetId(), UT_String("walk-9"), &local.Root());
    EXPECT_TRUE(manager.InsertTemplateNode(&again));
    EXPECT_EQ(media->GetTemplateNode(), &again);
    EXPECT_EQ(media->GetLength(), 9);
    // A folder of the same id binds nothing.
    TB_Node folder(UT_Id(), UT_String("folder"));
    AS_MediaObj loose;
    loose.SetGuid(folder.GetId());
    manager.InsertTemplateNode(&folder);
    manager.FixMediaNodePtr(false, &loose);
    EXPECT_EQ(loose.GetTemplateNode(), nullptr);
    // The loose media had no scene id and was given the next one even though no node was bound.
    // The counter has since moved down by one, hence the + 1.
    EXPECT_EQ(loose.GetDopeSheetId(), manager.GetNextMediaSceneId() + 1);
    // Both nodes are locals that die before the fixture's manager, so they are taken out of its
    // map first.
    manager.RemoveTemplateNode(again.GetId());
    manager.RemoveTemplateNode(folder.GetId());
}

// Strings of files up to version 40: a count of 8-bit characters.
void OldString(CPersistentStore& s, const std::string& text)
{
    // The count leaves out any terminating zero, and none is written: "walk-6" becomes 6 followed
    // by its six characters.
    s << static_cast<int32_t>(text.size());
    s.StoreBuffer(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
}

// The media body of a version 30/31 file: local flag, path, an old descriptor.
dd_test::Bytes OldMediaRecord(bool localFlag, const char* path)
{
    // These old records hold no guid, so the path and the local flag are all that can lead back to
    // the template. The order of the writes has to match what the media's Load reads for version
    // 31.
    return dd_test::Write(31, [&](CPersistentStore& s) {
        s << localFlag;
        OldString(s, path);
        DD_DragOffset old(3);
        s.StoreObject(&old);
    });
}

TEST_F(MediaManagerTest, Version31MediaAreFoundAgainThroughTheirLibraryPath)
{
    Library global("Global");
    TB_Node* folderL = local.Folder("Walks");
    TB_Node* folderG = global.Folder("Walks");
    // Both libraries have a template at Walks/cycle-4, so the path alone is ambiguous and the
    // local flag must decide.
    TB_TemplateNode* inLocal = local.Add("cycle-4", folderL);
    TB_TemplateNode* inGlobal = global.Add("cycle-4", folderG);
    manager.InsertTemplateNode(inGlobal);
    manager.InsertTemplateNode(inLocal);

    for (bool localFlag : {true, false}) {
        AS_MediaObj media;
        const dd_test::Bytes bytes = OldMediaRecord(localFlag, "Walks\\cycle-4");
        EXPECT_EQ(dd_test::Read(31, bytes, [&](CPersistentStore& s) { media.Load(s); }), 0u);
        UT_String path;
        // Starts as the opposite of the expected value, so the check fails if GetCompatibilityURL
        // leaves it untouched.
        bool flag = !localFlag;
        media.GetCompatibilityURL(path, flag);
        EXPECT_EQ(path.utf8(), "Walks/cycle-4");
        EXPECT_EQ(flag, localFlag);
        // Turns the path into a node, then takes over that node's guid and binds to it. The stored
        // backslash has already become a forward slash.
        manager.FixMediaNodePtr(true, &media);
        TB_TemplateNode* expected = localFlag ? inLocal : inGlobal;
        EXPECT_EQ(media.GetGuid(), expected->GetId());
        EXPECT_EQ(media.GetTemplateNode(), expected);
    }

    // A path no node has is asked of the library's manager.
    struct Recovering : TB_TemplateMgr {
        TB_Node* TryRecover(const UT_String& name, bool localFlag) const override
        {
            asked = name.utf8() + (localFlag ? " local" : " global");
            return node;
        }
        mutable std::string asked;
        TB_Node* node = nullptr;
    } recovering;
    TB_TemplateNode recovered(UT_Id(), UT_String("gone-2"));
    recovering.node = &recovered;
    TB_TemplateMgr::SetInstance(&recovering);
    AS_MediaObj lost;
    dd_test::Read(31, OldMediaRecord(true, "Old\\gone-2"), [&](CPersistentStore& s) { lost.Load(s); });
    manager.FixMediaNodePtr(true, &lost);
    // Reset before recovering goes out of scope, as the instance pointer refers to this local
    // object.
    TB_TemplateMgr::SetInstance(nullptr);
    // The question carries the library's name in front of the stored path: "Old\gone-2" with the
    // local flag set becomes "Local/Old/gone-2".
    EXPECT_EQ(recovering.asked, "Local/Old/gone-2 local");
    EXPECT_EQ(lost.GetGuid(), recovered.GetId());
    // The recovered node is not in the map, so nothing binds.
    EXPECT_EQ(lost.GetTemplateNode(), nullptr);
}

TEST_F(MediaManagerTest, MediaRecordsByVersionAndStoreKind)
{
    TB_TemplateNode* walk = local.Add("walk-6");
    AS_MediaObj media(*walk, 2147483600);
    // A project file holds guid and name; a single-stream store the scene id too.
    DB_MemFile file;
    {
        CPersistentStore store(&file, false);
        store.SetFileVersion(64);
        media.Store(store);
    }
    const dd_test::Bytes stream = dd_test::Record(64, media);
    // The four extra bytes are the 32-bit scene id.
    EXPECT_EQ(stream.size(), file.GetLength() + 4);
    AS_MediaObj back;
    dd_test::Read(64, stream, [&](CPersistentStore& s) { back.Load(s); });
    EXPECT_EQ(back.GetGuid(), walk->GetId());
    EXPECT_EQ(back.GetName().utf8(), "walk-6");
    EXPECT_EQ(back.GetDopeSheetId(), 2147483600);
    // Version 40 has the local flag first.
    const dd_test::Bytes v40 = dd_test::Write(40, [&](CPersistentStore& s) {
        // The order is local flag, guid, 8-bit name, scene id. Unlike version 31, the guid is in
        // the record, so no path lookup is needed to identify the template.
        s << true << walk->GetId();
        OldString(s, "walk-6");
        s << int32_t(5);
    });
    AS_MediaObj old;
    EXPECT_EQ(dd_test::Read(40, v40, [&](CPersistentStore& s) { old.Load(s); }), 0u);
    UT_String path;
    bool flag = false;
    old.GetCompatibilityURL(path, flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(old.GetDopeSheetId(), 5);
    // A copy carries node, guid, scene id and name, nothing loaded.
    ASSERT_TRUE(media.Load());
    AS_MediaObj copy(media);
    EXPECT_FALSE(copy.IsLoaded());
    EXPECT_EQ(copy.GetTemplateNode(), walk);
    EXPECT_EQ(copy.GetDopeSheetId(), 2147483600);
    EXPECT_EQ(copy.GetRefCount(), 0);
}

TEST_F(MediaManagerTest, TheMediaListRoundTripsAndWritesEachBodyOnce)
{
    TB_TemplateNode* walk = local.Add("walk-6");
    TB_TemplateNode* run = local.Add("run-3");
    // Store runs a cleanup first, so these references are what keep the two media in the list. The
    // unreferenced third one is gone by the time the list is written.
    UT_SharedPtr<AS_MediaObj> a(manager.FindOrAddTemplate(*walk));
    UT_SharedPtr<AS_MediaObj> b(manager.FindOrAddTemplate(*run));
    manager.FindOrAddTemplate(*local.Add("dropped-1")); // unused: cleaned up before the store

    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(64);
        manager.Store(store);
        const unsigned long once = file.GetLength();
        manager.Store(store);
        // The second list is a count and two indexes.
        EXPECT_LT(file.GetLength() - once, once / 2);
    }
    EXPECT_EQ(manager.GetMediaCount(), 2u);

    AS_MediaManager loaded;
    // Knows run but not walk, so one load covers both a media that binds to its node and one that
    // cannot.
    loaded.InsertTemplateNode(run);
    {
        file.Reset();
        CPersistentStore store(&file, true);
        store.SetFileVersion(64);
        loaded.Load(store);
        // Reads the second list through the same store, where its indexes lead to the bodies
        // already read. The media count stays at 2, so nothing is listed twice.
        loaded.Load(store);
    }
    ASSERT_EQ(loaded.GetMediaCount(), 2u);
    AS_MediaObj* la = loaded.Find(walk->GetId());
    AS_MediaObj* lb = loaded.Find(run->GetId());
    ASSERT_TRUE(la && lb);
    EXPECT_EQ(la->GetName().utf8(), "walk-6");
    EXPECT_EQ(la->GetTemplateNode(), nullptr); // its node is unknown: unbound, kept
    EXPECT_EQ(lb->GetTemplateNode(), run);
    EXPECT_EQ(lb->GetDopeSheetId(), b->GetDopeSheetId());
    loaded.RemoveTemplateNode(run->GetId());
}

TEST_F(MediaManagerTest, DamagedMediaListsAreRefused)
{
    // The count promises one media, but the registered object that follows is of another type, so
    // the load throws.
    const dd_test::Bytes notMedia = dd_test::Write(64, [](CPersistentStore& s) {
        s << uint32_t(1);
        DD_DragOffset offset(1);
        s.StoreRegisteredObj(&offset);
    });
    AS_MediaManager loaded;
    EXPECT_THROW(dd_test::Read(64, notMedia, [&](CPersistentStore& s) { loaded.Load(s); }), DB_Exception);
    // A count of 1000000 with no bodies behind it must also end in an exception. The list is still
    // empty after both attempts, so neither leaves partial entries.
    const dd_test::Bytes tooMany = dd_test::Write(64, [](CPersistentStore& s) { s << uint32_t(1000000); });
    EXPECT_THROW(dd_test::Read(64, tooMany, [&](CPersistentStore& s) { loaded.Load(s); }), DB_Exception);
    EXPECT_EQ(loaded.GetMediaCount(), 0u);
}

TEST_F(MediaManagerTest, TheProjectOwnsAMediaManagerThatBindsMediaLinkElements)
{
    FakePegFactory pegs;
    CAnimationSetObj project;
    CAnimationSetObj::SetOpenProject(&project);
    AS_MediaManager* projectMedia = AS_MediaManager::GetInstance();
    ASSERT_NE(projectMedia, nullptr);
    CDopeSheetObj scene;
    scene.Initialize(AS_DopeSheetId(1), UT_String("Scene"), nullptr);
    auto* link = AS_MediaLinkLevelObj::BuildLevel(UT_String("Clip"), scene.GetNextLevelId());
    ASSERT_TRUE(scene.AddLevel(link, false));
    // Adding the level to the scene is enough to bind it to the open project's manager.
    EXPECT_EQ(link->GetMediaManager(), projectMedia);
    // Unbinds the link by hand, so that the next call has to go through the scene and bind it
    // again.
    link->SetMediaManager(nullptr);
    projectMedia->SetMediaManager(&scene);
    EXPECT_EQ(link->GetMediaManager(), projectMedia);
    // project is a local object, so it is closed before it is destroyed. The manager is reached
    // through the open project, and GetInstance returns null once there is none.
    CAnimationSetObj::SetOpenProject(nullptr);
    EXPECT_EQ(AS_MediaManager::GetInstance(), nullptr);
}

} // namespace
