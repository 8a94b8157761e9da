// How a property panel turns the cursor's and the document's notifications
// into refreshes, on a real project and the global cell iterator.
#include "gui/panels/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Puts a shown panel on a project with two levels, A selected and B not, so a test can tell a
// notification about the current level from one about another.
class PropertyPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Building doc restored the earlier open-project pointer, so its project has to be opened
        // explicitly here.
        CAnimationSetObj::SetOpenProject(doc.project.get());
        a = doc.AddVector("A");
        b = doc.AddVector("B");
        AS_GlobalCellIteratorObservable.Initialize(doc.scene, doc.scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetSelection(a);
        ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), a);
        panel = std::make_unique<RecordingPanel>();
        panel->Initialize(&doc);
        panel->show();
        // Attaching and showing may refresh the panel too; zeroing afterwards lets each test count
        // from 0.
        panel->Clear();
    }
    void TearDown() override
    {
        // The panel detaches while doc is still alive, since doc is a member and goes only after
        // TearDown.
        panel->Initialize(nullptr);
        panel.reset();
        // The iterator is global and was pointed at this fixture's scene and level. It is put back
        // before doc destroys them, and so that the next test does not inherit the position.
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(1, 0));
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    // Only broadcasts a state to the observers; nothing here moves the iterator or changes its
    // selection.
    void Cursor(AS_CellIteratorObserverData::State state)
    {
        AS_CellIteratorObserverData data(state);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    }

    TestDocument doc;
    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
    std::unique_ptr<RecordingPanel> panel;
};

// Each cursor kind leads to one full refresh, one per-frame refresh or nothing, and no kind causes
// both.
TEST_F(PropertyPanel, CursorKindsTable)
{
    struct Row {
        AS_CellIteratorObserverData::State kind;
        int refreshes;
        int frameRefreshes;
    };
    using S = AS_CellIteratorObserverData;
    const Row rows[] = {
        {S::FrameMoved, 1, 0},   {S::PageElementPicked, 0, 0}, {S::SelectionChanged, 1, 0},
        {S::SceneReset, 1, 0},   {S::PlaybackTick, 0, 1},      {S::PlaybackStep, 0, 1},
        {S::PlaybackStopped, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        panel->Clear();
        Cursor(row.kind);
        EXPECT_EQ(panel->refreshes, row.refreshes);
        EXPECT_EQ(panel->frameRefreshes, row.frameRefreshes);
    }
}

// Both 'S' and 'R' end in exactly one refresh, so the counter alone cannot separate them. What
// does is cursorKinds: on the 'S' route the base calls the panel's own OnUpdateCellIterator with
// SelectionChanged, on the 'R' route that method is not called.
TEST_F(PropertyPanel, DocumentGroupsAndKindsTable)
{
    using D = AS_DopeSheetUpdateData;
    // 'S': refreshed for the current selection (as a cursor selection change),
    // 'R': refreshed directly, '-': nothing.
    struct Row {
        int category;
        // CurrentSceneChanging is paired with several categories it does not belong to, to show
        // that a kind foreign to its group causes nothing. NoKind alone does not decide either: it
        // refreshes under PreferencesCategory but not under AnimSettingsCategory.
        D::enNotifKind kind;
        // True sends level B instead of the selected A. LevelRenamed is the pair to compare: 'R'
        // for A, nothing for B.
        bool otherLevel;
        char reaction;
    };
    const Row rows[] = {
        {D::SceneCategory, D::SceneAdded, false, 'S'},
        {D::SceneCategory, D::SceneRemoving, false, '-'},
        {D::SceneCategory, D::SceneRemoved, false, 'S'},
        {D::SceneCategory, D::SceneReordered, false, '-'},
        {D::SceneCategory, D::CurrentSceneChanged, false, 'S'},
        {D::SceneCategory, D::CurrentSceneChanging, false, '-'},
        {D::SceneCategory, D::SceneRenamed, false, '-'},
        {D::LevelCategory, D::LevelRemovedRefresh, false, 'S'},
        {D::LevelCategory, D::LevelsAdded, false, 'S'},
        {D::LevelCategory, D::LevelsCreated, false, 'S'},
        {D::LevelCategory, D::LevelsRemoved, false, '-'},
        {D::LevelCategory, D::LevelDisplayChanged, false, '-'},
        {D::LevelCategory, D::LevelRenamed, false, 'R'},
        {D::LevelCategory, D::LevelRenamed, true, '-'},
        {D::LevelCategory, D::CurrentSceneChanging, false, '-'},
        {D::DrawingLevelCategory, D::DrawingRenamed, false, 'R'},
        {D::DrawingLevelCategory, D::DrawingAdded, false, 'R'},
        {D::DrawingLevelCategory, D::CurrentSceneChanging, false, '-'},
        {D::TimingCategory, D::TimingChanged, false, 'R'},
        {D::TimingCategory, D::CurrentSceneChanging, false, '-'},
        {D::CompositionOrderCategory, D::CompositionOrderChanged, false, '-'},
        {D::ScenePlanningCategory, D::SplinePointRemoved, false, 'S'},
        {D::ScenePlanningCategory, D::PegChanged, false, 'R'},
        {D::ScenePlanningCategory, D::SplinePointChanged, false, 'R'},
        {D::ScenePlanningCategory, D::CurrentSceneChanging, false, '-'},
        {D::AnimSettingsCategory, D::NoKind, false, '-'},
        {D::PreferencesCategory, D::NoKind, false, 'R'},
        {D::EffectCategory, D::EffectChanged, false, 'R'},
        {D::EffectCategory, D::CurrentSceneChanging, false, '-'},
        {D::NoCategory, D::NoKind, false, '-'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.category) + "/" + std::to_string(row.kind));
        // Cleared per row, so the expected counts are those of a single notification.
        panel->Clear();
        doc.Notify(row.category, row.kind, row.otherLevel ? b : a);
        switch (row.reaction) {
        case 'S':
            EXPECT_EQ(panel->cursorKinds, std::vector<int>{AS_CellIteratorObserverData::SelectionChanged});
            EXPECT_EQ(panel->refreshes, 1);
            break;
        case 'R':
            // An empty list proves the refresh did not come by way of the cursor handler.
            EXPECT_TRUE(panel->cursorKinds.empty());
            EXPECT_EQ(panel->refreshes, 1);
            break;
        default:
            EXPECT_TRUE(panel->cursorKinds.empty());
            EXPECT_EQ(panel->refreshes, 0);
        }
        // No document notification may use the per-frame path, whatever its reaction.
        EXPECT_EQ(panel->frameRefreshes, 0);
    }
}

// Three ticks give frameRefreshes 3 and leave refreshes at 0; the stop then adds the single full
// refresh.
TEST_F(PropertyPanel, PlaybackRefreshesPerFrameThenOnceAtStop)
{
    for (int i = 0; i < 3; ++i)
        Cursor(AS_CellIteratorObserverData::PlaybackTick);
    Cursor(AS_CellIteratorObserverData::PlaybackStopped);
    EXPECT_EQ(panel->frameRefreshes, 3);
    EXPECT_EQ(panel->refreshes, 1);
}

// Three notifications of different sorts arrive while the panel is hidden, and showing it makes up
// for them with one full refresh. The missed tick is not replayed as a frame refresh.
TEST_F(PropertyPanel, HiddenPanelIgnoresThenRefreshesOnceWhenShown)
{
    panel->hide();
    Cursor(AS_CellIteratorObserverData::SelectionChanged);
    doc.Notify(AS_DopeSheetUpdateData::TimingCategory, AS_DopeSheetUpdateData::TimingChanged);
    Cursor(AS_CellIteratorObserverData::PlaybackTick);
    EXPECT_EQ(panel->refreshes, 0);
    EXPECT_EQ(panel->frameRefreshes, 0);
    panel->show();
    EXPECT_EQ(panel->refreshes, 1);
    EXPECT_EQ(panel->frameRefreshes, 0);
}

// The refresh count is never cleared here, so it runs on: 0 after the old project notifies, 1
// after the new one, still 1 once detached, 2 after the cursor moves, 2 with the empty document, 3
// when doc is back.
TEST_F(PropertyPanel, SwitchingDocumentsMovesTheObservation)
{
    TestDocument other;
    panel->Initialize(&other);
    ASSERT_EQ(panel->docs.back(), &other);
    EXPECT_EQ(panel->GetWorkingDoc(), &other);
    doc.Notify(AS_DopeSheetUpdateData::TimingCategory, AS_DopeSheetUpdateData::TimingChanged);
    EXPECT_EQ(panel->refreshes, 0) << "the old project no longer reaches the panel";
    other.Notify(AS_DopeSheetUpdateData::TimingCategory, AS_DopeSheetUpdateData::TimingChanged);
    EXPECT_EQ(panel->refreshes, 1);

    // Detached: neither project reaches it; the cursor still does.
    panel->Initialize(nullptr);
    EXPECT_EQ(panel->docs.back(), nullptr);
    other.Notify(AS_DopeSheetUpdateData::TimingCategory, AS_DopeSheetUpdateData::TimingChanged);
    doc.Notify(AS_DopeSheetUpdateData::TimingCategory, AS_DopeSheetUpdateData::TimingChanged);
    EXPECT_EQ(panel->refreshes, 1);
    // The cursor registration does not depend on a document, so this arrives although the working
    // document is null.
    Cursor(AS_CellIteratorObserverData::FrameMoved);
    EXPECT_EQ(panel->refreshes, 2);

    // A document without a project is taken but attaches nothing.
    TestDocument empty(false);
    panel->Initialize(&empty);
    EXPECT_EQ(panel->docs.back(), &empty);
    doc.Notify(AS_DopeSheetUpdateData::TimingCategory, AS_DopeSheetUpdateData::TimingChanged);
    EXPECT_EQ(panel->refreshes, 2);
    // A double registration would bring the count to 4 below. Ending on doc also matters because
    // other and empty are locals that die before TearDown uses the panel.
    panel->Initialize(&doc);  // re-attached once, not twice
    doc.Notify(AS_DopeSheetUpdateData::TimingCategory, AS_DopeSheetUpdateData::TimingChanged);
    EXPECT_EQ(panel->refreshes, 3);
}

TEST_F(PropertyPanel, DestroyedPanelLeavesTheCursor)
{
    panel->Initialize(nullptr);
    panel.reset();
    // Would reach freed memory (and ASan) if the panel stayed registered.
    Cursor(AS_CellIteratorObserverData::FrameMoved);
    // TearDown calls Initialize through this pointer, so it must not be left null.
    panel = std::make_unique<RecordingPanel>();
}

// The extension is compared without regard to case and as a whole: "DOL3" and "Kvp" match, while
// "rvpd" does not match on its first three letters. A file merely named "rvp" has no extension and
// is refused, and "dol4" falls outside the accepted names.
TEST(DocumentInterface, ConsumerProductFilesByExtension)
{
    struct Row {
        const char* path;
        bool consumer;
    };
    const Row rows[] = {{"/p/a.dol1", true}, {"/p/a.DOL3", true}, {"/p/a.rvp", true}, {"/p/a.Kvp", true},
                        {"/p/a.vzp", false}, {"/p/a.dol4", false}, {"/p/rvp", false}, {"/p/a.rvpd", false}};
    for (const Row& row : rows)
        EXPECT_EQ(TUI_DocumentInterface::ItIsConsumerProductProjectFile(PL_FileSpec(UT_String(row.path))), row.consumer)
            << row.path;
}

}  // namespace
