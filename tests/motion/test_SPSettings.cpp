// Scene-planning settings and the scene-planning selection manager.
#include "MotionLevelSupport.h"

#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/SPO_Settings.h"
#include "motion/SP_SceneAccess.h"
#include "motion/SP_SelectionManager.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// An element spanning fixed frames.
class SpanLevel : public AS_DopeSheetLevelObj {
public:
    SpanLevel(int id, long first, long last)
        : AS_DopeSheetLevelObj(DopeSheetLevelId(id), AS_DopeSheetLevelType::kVectorDrawing), m_first(first), m_last(last)
    {
    }
    AS_CommonLevelId GetCommonLevelId() const override { return AS_CommonLevelId(); }
    UT_String GetLevelName() const override { return UT_String("s"); }
    UT_String GetDecoratedLevelName() const override { return UT_String("s"); }
    void SetLevelName(const UT_String&) override {}
    void ClearModifiedFlag(bool) override {}
    long Range() const override { return m_last - m_first + 1; }
    long FirstFrame() const override { return m_first; }
    long LastFrame() const override { return m_last; }
    long LastDrawableFrame() const override { return m_last; }
    DD_DragDataStore* CreateLevelProperties() override { return nullptr; }

private:
    long m_first, m_last;
};

// A scene with one element and its order.
struct OneScene {
    OneScene(int first, int last) : level(1, first, last), order(&scene)
    {
        scene.levels[1] = &level;
        order.AddLevel(1, true);
        order.SetSceneVisible(0, true);
    }
    TestScene scene;
    SpanLevel level;
    AS_SPCompositionOrder order;
};

// Projects and scenes are opaque handles here.
class Access : public SP_SceneAccess, public SP_CellIterator {
public:
    Access() { SP_SceneAccess::Set(this); }
    ~Access() override { SP_SceneAccess::Set(nullptr); }
    CDopeSheetObj* GetCurrentDopeSheet(CAnimationSetObj*) override { return current; }
    AS_SPCompositionOrder* GetSPCompositionOrder(CDopeSheetObj* scene) override
    {
        return reinterpret_cast<OneScene*>(scene) ? &reinterpret_cast<OneScene*>(scene)->order : nullptr;
    }
    SP_CellIterator* GetGlobalCellIterator() override { return withCursor ? this : nullptr; }

    AS_DopeSheetLevelObj* GetCurrentLevelPtr() const override { return selection; }
    void SetSelection(AS_DopeSheetLevelObj* level) override
    {
        selection = level;
        ++selections;
    }
    void SetEmptySelection() override
    {
        selection = nullptr;
        ++clears;
    }
    AS_SPCompositionOrder* GetSPCompositionOrder() const override { return nullptr; }
    void AddObserver(AS_CellIteratorObserverInterface* o) override { observers.push_back(o); }
    void RemoveObserver(AS_CellIteratorObserverInterface* o) override
    {
        observers.erase(std::remove(observers.begin(), observers.end(), o), observers.end());
    }

    void Use(OneScene* scene) { current = reinterpret_cast<CDopeSheetObj*>(scene); }

    CDopeSheetObj* current = nullptr;
    bool withCursor = true;
    AS_DopeSheetLevelObj* selection = nullptr;
    int selections = 0, clears = 0;
    std::vector<AS_CellIteratorObserverInterface*> observers;
};

CAnimationSetObj* Project()
{
    static int tag;
    return reinterpret_cast<CAnimationSetObj*>(&tag);
}

class Watcher : public SPO_SettingsObserverInterface {
public:
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override { kinds.push_back(data.m_kind); }
    std::vector<int> kinds;
};

AS_DopeSheetUpdateData Note(int category, AS_DopeSheetUpdateData::enNotifKind kind)
{
    AS_DopeSheetUpdateData d;
    d.m_category = category;
    d.m_kind = kind;
    return d;
}

} // namespace

TEST(SPSettings, Defaults)
{
    Access access; // no current scene
    SPO_SettingsMgr mgr(Project());
    EXPECT_TRUE(mgr.DisplayPegTicks());
    EXPECT_FALSE(mgr.DisplayAllPegs() || mgr.DisplayPegGhosts() || mgr.ShowElementArms() || mgr.DisplayPivotPath() ||
                 mgr.DisableAllEffects() || mgr.IsPegOnlyMode() || mgr.IsPlaybackFreeRange());
    EXPECT_EQ(mgr.GetPlaybackSettings()->GetScene(), -1);
    EXPECT_EQ(mgr.GetPlaybackSettings()->GetProject(), Project());
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 0); // no current scene
    mgr.SetDisplayAllPegs(true);
    mgr.SetPegOnlyMode(true);
    EXPECT_TRUE(mgr.DisplayAllPegs() && mgr.IsPegOnlyMode());
}

TEST(SPSettings, PlaybackRangeFollowsTheSceneUntilFree)
{
    Access access;
    OneScene first(2, 20), second(5, 9);
    access.Use(&first);
    SPO_SettingsMgr mgr(Project());
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 2);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 20);
    access.Use(&second); // switching scenes changes the range by itself
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 5);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 9);
    mgr.SetPlaybackStartFrame(7); // stored, but the free range is off
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 5);
    mgr.SetPlaybackFreeRange(true); // starts as the whole scene
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 5);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 9);
    mgr.SetPlaybackStartFrame(6);
    mgr.SetPlaybackEndFrame(8);
    access.Use(&first);
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 6);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 8);
    mgr.SetPlaybackFreeRange(false);
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 2);
}

TEST(SPSettings, TheSenderIsNotNotified)
{
    SPO_SettingsMgr mgr(nullptr);
    Watcher timeline, views, editor;
    mgr.AddObserver(&timeline);
    mgr.AddObserver(&views);
    mgr.AddObserver(&editor);
    mgr.SetPlaybackFreeRange(true); // setters notify nobody
    EXPECT_TRUE(views.kinds.empty());
    mgr.UpdateAllObserver(&timeline, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackFreeRange));
    mgr.UpdateAllObserver(&views, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackStartFrame));
    EXPECT_EQ(timeline.kinds, (std::vector<int>{6}));
    EXPECT_EQ(views.kinds, (std::vector<int>{8}));
    EXPECT_EQ(editor.kinds, (std::vector<int>{8, 6}));
    mgr.RemoveObserver(&editor);
    mgr.UpdateAllObserver(nullptr, SPO_SettingsUpdateData(SPO_SettingsUpdateData::PlaybackEndFrame));
    EXPECT_EQ(editor.kinds.size(), 2u);
    EXPECT_EQ(timeline.kinds.back(), 7);
}

TEST(SPSelection, ClearsOrRefreshesTheCursorSelection)
{
    Access access;
    OneScene scene(0, 10);
    access.Use(&scene);
    SP_SelectionManager manager;
    manager.Initialize(Project());
    EXPECT_EQ(manager.GetCompositionOrder(), &scene.order);
    EXPECT_EQ(access.observers.size(), 1u);
    EXPECT_EQ(access.clears, 1);

    access.selection = &scene.level;
    // Kind 6 never touches the selection.
    manager.OnUpdateDopeSheetObj(Note(0, AS_DopeSheetUpdateData::CurrentSceneChanging));
    EXPECT_EQ(access.selection, &scene.level);
    // A function edit of the selected element selects it again.
    AS_DopeSheetUpdateData edit = Note(5, AS_DopeSheetUpdateData::SplinePointRemoved);
    edit.m_level = &scene.level;
    manager.OnUpdateDopeSheetObj(edit);
    EXPECT_EQ(access.selections, 1);
    // Removing other elements keeps it; removing it clears it.
    AS_DopeSheetUpdateData removed = Note(1, AS_DopeSheetUpdateData::LevelsRemoved);
    removed.m_levelIds = {DopeSheetLevelId(4)};
    manager.OnUpdateDopeSheetObj(removed);
    EXPECT_EQ(access.selection, &scene.level);
    removed.m_levelIds.push_back(DopeSheetLevelId(1));
    manager.OnUpdateDopeSheetObj(removed);
    EXPECT_EQ(access.selection, nullptr);
    // Disabled: ignored; a scene change clears.
    access.selection = &scene.level;
    manager.Disable();
    manager.OnUpdateDopeSheetObj(Note(0, AS_DopeSheetUpdateData::CurrentSceneChanged));
    EXPECT_EQ(access.selection, &scene.level);
    manager.Enable();
    manager.OnUpdateDopeSheetObj(Note(1, AS_DopeSheetUpdateData::LevelRenamed)); // other notes: ignored
    EXPECT_EQ(access.selection, &scene.level);
    manager.OnUpdateDopeSheetObj(Note(0, AS_DopeSheetUpdateData::CurrentSceneChanged));
    EXPECT_EQ(access.selection, nullptr);

    manager.Disconnect();
    EXPECT_TRUE(access.observers.empty());
    EXPECT_EQ(manager.GetProject(), nullptr);
    access.selection = &scene.level;
    manager.OnUpdateDopeSheetObj(Note(0, AS_DopeSheetUpdateData::CurrentSceneChanged));
    EXPECT_EQ(access.selection, &scene.level); // no cursor: nothing happens
}

TEST(SPSelection, TheGlobalInstanceObservesTheDocumentChannel)
{
    Access access;
    access.withCursor = false;
    SP_SelectionMgrObservable& global = SP_SelectionMgrObservable::Global();
    EXPECT_EQ(&global, &SP_GlobalSelectionMgrObservable);
    AS_DopeSheetObservable proxy;
    proxy.AddObserver(&global);
    global.Initialize(Project());
    EXPECT_EQ(global.GetCellIterator(), nullptr); // no cursor yet: notes are ignored
    AS_DopeSheetUpdateData note = Note(0, AS_DopeSheetUpdateData::CurrentSceneChanged);
    proxy.UpdateAllObserver(nullptr, note);
    global.Disconnect();
    proxy.RemoveObserver(&global);
    EXPECT_EQ(proxy.GetObserverCount(), 0u);
}

TEST(SPSelection, DestroyedManagersLeaveTheCursor)
{
    Access access;
    OneScene scene(0, 10);
    access.Use(&scene);
    {
        SP_SelectionManager manager;
        manager.Initialize(Project());
        EXPECT_EQ(access.observers.size(), 1u);
    }
    EXPECT_TRUE(access.observers.empty());
}

TEST(SPSettings, TheProjectsCurrentSceneGivesTheRange)
{
    CAnimationSetObj project;
    SPO_SettingsMgr mgr(&project);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 0); // no scene yet
    auto* scene = new CDopeSheetObj;
    scene->Initialize(project.GetNextDopeSheetId(), UT_String("Scene"), nullptr);
    auto* level = new SpanLevel(1, 4, 30);
    scene->AddLevel(level, false);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    order->SetSceneVisible(order->GetIdxFromLevelId(1), true);
    order->InvalidateFrameRange();
    project.AddDopeSheet(scene, 0);
    project.SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 4);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 30);
    SP_SelectionManager manager;
    manager.Initialize(&project);
    EXPECT_EQ(manager.GetCompositionOrder(), order);
    manager.Disconnect();
}
