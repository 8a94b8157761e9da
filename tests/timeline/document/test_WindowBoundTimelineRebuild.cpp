// How the bound timeline follows document changes: one table over (category,
// kind, current or other scene) of what each notification does to the layer
// list's selection, its rebuild, the panel's repaint and the scrub player;
// then the same rules through real edits (a scene made current, scenes and
// elements deleted and restored).

#include "timeline/document/BoundTimelineFixture.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/DC_SceneCommands.h"

#include <algorithm>
#include <functional>

namespace {

using D = AS_DopeSheetUpdateData;

// The fixture gives the scene sound before connecting the timeline, so a scrub player can be made
// in these tests. Notifications then reach the timeline through the project's notification proxy,
// and the tests compare the list's rebuild count, the timeline's repaint count, the internal
// selection and the player log with values read just before. Those baselines mean something only
// after SelectInListOnly has settled the list, because a rebuild still waiting would be counted as
// an effect of the notification.
class WindowBoundTimelineRebuild : public BoundTimelineTest {
protected:
    void SetUp() override
    {
        BoundTimelineTest::SetUp();
        GiveSceneSound();
        Connect();
    }
    TL_WebVorlLayerList& list() { return timeline->GetWebVorlLayerList(); }
    // One layer selected in the list only (the cell iterator's selection stays empty).
    void SelectInListOnly(int row)
    {
        // The forced update does any rebuild still waiting; the last check below confirms that
        // none is left before a test reads its baseline counts.
        list().Update(true);
        // Emptied before the list gets its selection, so that nothing done in answer to this call
        // can undo the selection made below.
        AS_GlobalCellIteratorObservable.SetEmptySelection();
        TL_Selection selection;
        selection.AddLayer(row);
        list().SetSelection(selection);
        // A fatal check returns from this helper only, so a test that calls it still runs on after
        // a failure here.
        ASSERT_EQ(list().GetInternalSelection().GetNumberOfLayers(), 1);
        ASSERT_FALSE(list().IsMarkedForUpdate());
    }
    bool HasSelection() { return list().GetInternalSelection().GetNumberOfLayers() > 0; }
    // Counts whole lines equal to the given one, starting at index from. With 10 lines logged and
    // a mark of 7, only the last 3 are looked at. The mark is clamped to the log's size, so a log
    // cleared since the mark was taken gives 0 instead of an iterator past the end.
    size_t Count(const std::string& line, size_t from = 0) const
    {
        const auto& lines = players->log.lines;
        return static_cast<size_t>(std::count(lines.begin() + static_cast<long>(std::min(from, lines.size())),
                                              lines.end(), line));
    }
};

// The first three fields describe the notification, the last four what must be seen after it. The
// kind is a plain int because one row uses a bare number. rebuilt and repainted say whether the
// counter moved at all, not by how much; scrubDropped stands for exactly one deleted player, and
// false for none.
struct Row {
    int category;
    int kind;
    bool currentScene;
    bool kept;
    bool rebuilt;
    bool repainted;
    bool scrubDropped;
};

// The notifications are sent without the change they announce: after a row about a removed scene
// or element, that scene or element is still there. This lets one timeline serve for all the rows.
TEST_F(WindowBoundTimelineRebuild, EachNotificationKeepsRebuildsRepaintsAndDropsAsItsTableSays)
{
    // Read the two SceneRemoving rows together: for the current scene the selection is emptied,
    // for the other scene it stays, while both repaint, drop the scrub player and leave the list
    // unbuilt. A row with true followed by three times false, such as CurrentSceneChanging, is a
    // notification the timeline must ignore.
    const Row rows[] = {
        // category 0: scenes
        {0, D::SceneAdded, false, true, false, true, true},
        {0, D::SceneRemoving, true, false, false, true, true},
        {0, D::SceneRemoving, false, true, false, true, true},
        {0, D::SceneRemoved, false, true, true, true, true},
        {0, D::SceneReordered, false, true, false, true, true},
        {0, D::CurrentSceneChanged, true, false, true, true, true},
        {0, D::CurrentSceneChanging, true, true, false, false, false},
        {0, D::SceneVisibilityChanged, false, true, false, true, true},
        {0, D::SceneRenamed, true, true, false, true, true},
        // category 1: elements
        {1, D::LevelRemovedRefresh, true, true, true, true, true},
        {1, D::LevelDisplayChanged, true, true, false, true, true},
        {1, D::LevelRenamed, true, true, false, true, false},
        {1, D::LevelsAdded, true, false, true, true, true},
        {1, D::LevelsCreated, true, false, true, true, true},
        {1, D::LevelsRemoved, true, true, false, false, false},
        // category 2: drawings
        {2, D::DrawingAdded, true, true, false, true, false},
        // category 3: timing
        {3, D::TimingChanged, true, true, false, true, true},
        {3, D::CellsRemoved, true, true, false, true, true},
        {3, D::CellNoteChanged, true, true, false, true, false},
        // category 4: composition order
        {4, D::CompositionOrderChanged, true, true, false, true, false},
        // category 5: scene planning
        {5, D::PegChanged, true, true, false, true, false},
        {5, D::CameraFOVChanged, true, true, false, false, false},
        {5, D::SplinePointChanged, true, true, false, true, false},
        {5, 34, true, true, false, false, false},
        // categories 6 to 8
        {6, D::NoKind, true, true, false, true, true},
        {7, D::NoKind, true, true, false, true, false},
        {8, D::ColorTransformChanged, true, true, false, false, false},
        {8, D::EffectChanged, true, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.category) + "/" + std::to_string(row.kind) +
                     (row.currentScene ? " current" : " other"));
        // Selected afresh for each row, since rows such as LevelsAdded leave the selection empty
        // and others may leave the list changed.
        SelectInListOnly(1);
        // A player has to exist before the notification, or a row that expects a drop would have
        // nothing to delete.
        timeline->UpdateScrubPlayer();
        ASSERT_NE(timeline->GetScrubPlayer(), nullptr);
        const int rebuilds = list().GetRebuildCount();
        const int repaints = timeline->GetRepaintCount();
        // The log grows over all the rows; this mark limits the count below to what the present
        // row wrote.
        const size_t mark = players->log.lines.size();

        D data;
        data.m_category = row.category;
        data.m_kind = static_cast<D::enNotifKind>(row.kind);
        data.m_scene = row.currentScene ? scene->scene : other;
        // Only element notifications carry an element and its id; in the other categories both
        // fields keep their defaults.
        if (row.category == D::LevelCategory) {
            data.m_level = scene->sound;
            data.m_levelIds = {scene->sound->GetLevelId()};
        }
        scene->project->GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, data);

        EXPECT_EQ(HasSelection(), row.kept);
        EXPECT_EQ(list().GetRebuildCount() != rebuilds, row.rebuilt);
        EXPECT_EQ(timeline->GetRepaintCount() != repaints, row.repainted);
        EXPECT_EQ(Count("delete player", mark), row.scrubDropped ? 1u : 0u);
        // A dropped scrub player is made again at once: the scene still sounds.
        EXPECT_NE(timeline->GetScrubPlayer(), nullptr);
        // One live player is right for both outcomes, left alone or dropped and made again. Two
        // would mean that a new player was made while the old one was kept.
        EXPECT_EQ(players->log.livePlayers, 1);
    }
}

TEST_F(WindowBoundTimelineRebuild, AnotherSceneMadeCurrentEmptiesTheSelectionSwitchesSoloOffAndScrollsToTheTop)
{
    // The window is made low so that the layers view can stand at 38; without a real scroll offset
    // the return to 0 checked at the end would prove nothing.
    native->resize(1000, 90);
    timeline->Update();
    // Runs the event loop for a moment, so that the resize and the update are handled before the
    // list is prepared.
    QTest::qWait(30);
    SelectInListOnly(2);
    list().SetSoloMode(true);
    timeline->UpdateScrubPlayer();
    ASSERT_NE(timeline->GetScrubPlayer(), nullptr);
    timeline->GetLayersView().SetYScrollPosition(38, true);
    // The position was set on the layers view alone; telling its listeners is what brings the
    // tracks view to 38, as the next check confirms.
    timeline->GetLayersView().TL_Notifier::NotifyListeners(0);
    ASSERT_EQ(timeline->GetTracksView().GetYScrollPosition(), 38);

    // Kind 6 goes out first: a spy after the timeline sees that it changed nothing.
    struct Watch : AS_DopeSheetObserverInterface {
        // The callback must be set before the spy is added as an observer: calling an empty
        // std::function throws.
        std::function<void(const D&)> seen;
        void OnUpdateDopeSheetObj(const D& data) override { seen(data); }
    } watch;
    const int rebuilds = list().GetRebuildCount();
    const int repaints = timeline->GetRepaintCount();
    bool sawSix = false;
    watch.seen = [&](const D& data) {
        if (data.m_kind != D::CurrentSceneChanging)
            return;
        sawSix = true;
        EXPECT_EQ(list().GetRebuildCount(), rebuilds);
        EXPECT_EQ(timeline->GetRepaintCount(), repaints);
        EXPECT_TRUE(HasSelection());
        EXPECT_TRUE(list().IsInSoloMode());
        EXPECT_NE(timeline->GetScrubPlayer(), nullptr);
    };
    scene->project->GetDopeSheetNotifProxy()->AddObserver(&watch);
    players->log.Clear();

    // What the scene manager does: make the scene current, then tell everyone.
    scene->project->SetCurrentDopeSheet(other, CAnimationSetObj::ProjectScene);
    // The test itself sends only CurrentSceneChanged. The CurrentSceneChanging that the spy waits
    // for has to go out without its help.
    scene->project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, D::CurrentSceneChanged, *other);
    // The spy is a local of this test, so it must leave the proxy before it is destroyed.
    scene->project->GetDopeSheetNotifProxy()->RemoveObserver(&watch);

    // Without this check the expectations inside the spy would pass unnoticed if the notification
    // never came.
    EXPECT_TRUE(sawSix);
    EXPECT_FALSE(HasSelection());
    EXPECT_FALSE(list().IsInSoloMode());
    EXPECT_GT(list().GetRebuildCount(), rebuilds);
    // The other scene's layers only (its default camera).
    EXPECT_EQ(list().GetNumberOfInternalLayers(), other->GetSPCompositionOrder()->GetSize());
    EXPECT_EQ(timeline->GetLayersView().GetYScrollPosition(), 0);
    EXPECT_EQ(timeline->GetTracksView().GetYScrollPosition(), 0);
    EXPECT_EQ(timeline->GetExtraTracksView().GetYScrollPosition(), 0);
    // The scrub player was dropped and, the scene being silent, not made again.
    EXPECT_EQ(Count("delete player"), 1u);
    EXPECT_EQ(Count("column 0"), 1u);
    EXPECT_EQ(timeline->GetScrubPlayer(), nullptr);
}

TEST_F(WindowBoundTimelineRebuild, DeletingAnotherSceneKeepsTheSelectionDeletingTheCurrentOneResetsIt)
{
    UT_UndoRedoManager& undo = *scene->project->GetUndoRedoManager();
    SelectInListOnly(3);
    // The helper selects by visible row, while the ids are ordered by internal layer, so row 3
    // goes through the visible list first. The internal selection read further down already holds
    // internal layers and needs no such step. Ids are compared because a layer's index may shift
    // in a rebuild.
    const DopeSheetLevelId selected = list().GetLevelIds()[static_cast<size_t>(list().GetVisibleLayerList()[3])];
    const size_t scenes = scene->project->GetDopeSheetOrder().size();
    DC_DeleteSceneCommand deleteOther(scene->project.get(), other->GetDopeSheetId(), false, nullptr);
    ASSERT_TRUE(undo.ExecuteCommand(&deleteOther, UT_String("Delete Scene")));
    // Proves that a scene really went; otherwise a selection that is still there would say
    // nothing.
    ASSERT_EQ(scene->project->GetDopeSheetOrder().size(), scenes - 1);
    ASSERT_TRUE(HasSelection());
    TL_Selection kept = list().GetInternalSelection();
    EXPECT_EQ(list().GetLevelIds()[static_cast<size_t>(kept.GetFirstLayer())], selected);
    // Bringing it back (kind 0) keeps the selection too.
    ASSERT_TRUE(undo.Undo());
    ASSERT_EQ(scene->project->GetDopeSheetOrder().size(), scenes);
    EXPECT_TRUE(HasSelection());

    // The scene after the current one becomes current when the current one goes.
    const auto& order = scene->project->GetDopeSheetOrder();
    const auto at = std::find(order.begin(), order.end(), scene->scene);
    ASSERT_NE(at, order.end());
    // With the order {scene, other} this gives other, the next one; with {other, scene} there is
    // no next one and the scene before is taken. It needs at least two scenes. The pointer is read
    // before the command runs, because the deletion changes the list that the iterator points
    // into.
    CDopeSheetObj* restored = at + 1 != order.end() ? *(at + 1) : *(at - 1);
    DC_DeleteSceneCommand deleteCurrent(scene->project.get(), scene->scene->GetDopeSheetId(), false, nullptr);
    ASSERT_TRUE(undo.ExecuteCommand(&deleteCurrent, UT_String("Delete Scene")));
    EXPECT_EQ(scene->project->GetCurrentDopeSheet(), restored);
    EXPECT_FALSE(HasSelection());
    EXPECT_EQ(list().GetNumberOfInternalLayers(), restored->GetSPCompositionOrder()->GetSize());
    // Only the undo's success is checked here, not the selection it leaves.
    ASSERT_TRUE(undo.Undo());
}

TEST_F(WindowBoundTimelineRebuild, RemovingAnElementRebuildsKeepingTheSelectionAndTheLevelListNoticeAloneDoesNothing)
{
    // The vector "A" selected; the bitmap "B" goes.
    SelectInListOnly(1);
    ASSERT_EQ(list().GetLevelIds()[1], scene->vector->GetLevelId());
    timeline->UpdateScrubPlayer();
    // Cleared after the player is made, so that the single creation counted at the end can only be
    // the one that follows the removal.
    players->log.Clear();
    const int rebuilds = list().GetRebuildCount();
    const int repaints = timeline->GetRepaintCount();

    struct Watch : AS_DopeSheetObserverInterface {
        std::function<void(const D&)> seen;
        void OnUpdateDopeSheetObj(const D& data) override { seen(data); }
    } watch;
    bool sawSeventeen = false;
    // When LevelsRemoved arrives, the counters must still be at their baselines and the log empty.
    // As the counters have grown by the end of the command, the work is done on another
    // notification that comes later.
    watch.seen = [&](const D& data) {
        if (data.m_kind != D::LevelsRemoved)
            return;
        sawSeventeen = true;
        EXPECT_EQ(list().GetRebuildCount(), rebuilds);
        EXPECT_EQ(timeline->GetRepaintCount(), repaints);
        EXPECT_TRUE(players->log.lines.empty());
    };
    scene->project->GetDopeSheetNotifProxy()->AddObserver(&watch);
    UT_UndoRedoManager& undo = *scene->project->GetUndoRedoManager();
    const int before = list().GetNumberOfInternalLayers();
    DC_RemoveLevelCommand remove(scene->project.get(), true, scene->scene->GetDopeSheetId(),
                                 {scene->bitmap->GetLevelId()});
    ASSERT_TRUE(undo.ExecuteCommand(&remove, UT_String("Delete Element")));
    scene->project->GetDopeSheetNotifProxy()->RemoveObserver(&watch);

    EXPECT_TRUE(sawSeventeen);
    EXPECT_EQ(list().GetNumberOfInternalLayers(), before - 1);
    EXPECT_GT(list().GetRebuildCount(), rebuilds);
    EXPECT_GT(timeline->GetRepaintCount(), repaints);
    ASSERT_TRUE(HasSelection());
    // The element's id is checked, not just that something is selected: the selection must still
    // be on the vector element after the rebuild.
    EXPECT_EQ(list().GetLevelIds()[static_cast<size_t>(list().GetInternalSelection().GetFirstLayer())],
              scene->vector->GetLevelId());
    // The scrub player was dropped and made again on the remaining sound.
    EXPECT_EQ(Count("delete player"), 1u);
    EXPECT_EQ(Count("new player on sound track"), 1u);

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(list().GetNumberOfInternalLayers(), before);
}

} // namespace
