// The scene remembered by undoable commands: restoring it makes it current
// and tells the scene observers, but only when the scene changes.
#include "gui/commands/GUT_CommandContext.h"

#include "document/colour/CM_PaletteList.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps the notifications in order as (kind, scene) pairs, so a test can look at both their number
// and the latest one.
class SceneWatcher : public AS_DopeSheetObserverInterface {
public:
    std::vector<std::pair<int, CDopeSheetObj*>> seen;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        seen.emplace_back(data.m_kind, data.m_scene);
    }
};

TEST(CommandContext, RestoreNotifiesOnlyWhenTheSceneChanges)
{
    GUT_CommandContext none(AS_DopeSheetId(1));
    none.Restore(); // no open project: nothing

    auto project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    project->InitializeEmptyAnim("First");
    CDopeSheetObj* first = project->GetCurrentDopeSheet();
    ASSERT_NE(first, nullptr);
    auto* second = new CDopeSheetObj();
    second->Initialize(project->GetNextDopeSheetId(), UT_String("Second"), project->GetMainPaletteList());
    project->AddDopeSheet(second, -1);
    project->GetMainPaletteList()->AddNewScene(second->GetDopeSheetId());
    // Adding a scene does not make it current; the check below for no notification depends on
    // that.
    ASSERT_EQ(project->GetCurrentDopeSheet(), first);

    // Attached after the scenes are set up, so notifications from the set-up are not counted.
    SceneWatcher watcher;
    project->GetDopeSheetNotifProxy()->AddObserver(&watcher);

    GUT_CommandContext atFirst(first->GetDopeSheetId());
    EXPECT_EQ(atFirst.GetSceneId(), first->GetDopeSheetId());
    atFirst.Restore();
    EXPECT_TRUE(watcher.seen.empty()) << "already current: no notification";

    GUT_CommandContext atSecond(second->GetDopeSheetId());
    atSecond.Restore();
    EXPECT_EQ(project->GetCurrentDopeSheet(), second);
    // The last entry is compared, not the count: a change of scene may bring other notifications
    // before it.
    ASSERT_FALSE(watcher.seen.empty());
    EXPECT_EQ(watcher.seen.back(), std::make_pair(int(AS_DopeSheetUpdateData::CurrentSceneChanged), second));
    const size_t after = watcher.seen.size();
    atSecond.Restore();
    EXPECT_EQ(watcher.seen.size(), after);

    // The context that was silent before now notifies, because the second scene is current: what
    // counts is the state at Restore.
    atFirst.Restore();
    EXPECT_EQ(project->GetCurrentDopeSheet(), first);
    EXPECT_EQ(watcher.seen.back(), std::make_pair(int(AS_DopeSheetUpdateData::CurrentSceneChanged), first));

    // The watcher and the project are both locals, so they are taken out of shared use before they
    // are destroyed.
    project->GetDopeSheetNotifProxy()->RemoveObserver(&watcher);
    CAnimationSetObj::SetOpenProject(nullptr);
}

} // namespace
