// The status bar's four fields, what the long message says of the global
// cursor (an element with its kind, a motion-path point with its frame),
// the frame rate during playback, the Show/Hide command's text, the window
// titles in docking and floating layouts, and the application's reactions
// to the cursor and to document notifications.
#include "app/document/DocumentTestSupport.h"
#include "app/menus/MenuTestSupport.h"
#include "app/shell/MainMainWindow.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_Action.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DInterpolation.h"
#include "vector/graphics/CGraphicOps.h"

#include <QLabel>
#include <QStatusBar>

#include <functional>

namespace {

// Each test gets a fresh document, installed as the working one, with its current scene in scene.
// The cursor, the editor status callbacks and the application are global and outlive a test, so
// whatever a test changes there has to be undone in TearDown or by the test itself.
class StatusBar : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // release() takes the document out of the smart pointer that NewDocument returns, so it
        // lives on past this statement; m_doc is only a plain pointer to it.
        m_doc = NewDocument().release();
        VZSWorkingDocument::Set(m_doc);
        scene = m_doc->GetAnimationSet()->GetCurrentDopeSheet();
        // A fatal failure here makes gtest skip the test body, so the tests can use scene without
        // checking it; TearDown still runs.
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        // The callbacks that tests install capture locals of the test body by reference, and those
        // are gone by now. They are dropped first, before the title and cursor calls below could
        // reach them.
        VZS_ComponentFactory::Instance().editorStatus.reset();
        // The document goes before SetupMainWindowTitle below, so that the title is rebuilt with
        // no project in it.
        VZSWorkingDocument::Set(nullptr);
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        App()->ClearStatusBar();
        App()->SetupMainWindowTitle();
        DocumentTest::TearDown();
    }
    AS_VectorGraphicLevelObj* AddDrawing(const char* name)
    {
        auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId());
        EXPECT_TRUE(scene->AddLevel(level, false));
        // The cursor is set up again after the element is in the scene, so that it works on a
        // composition order that already holds it.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        return level;
    }
    // A peg whose motion path has a key at frame 0 and one at frameValue.
    AS_PegLevelObj* AddPeg(const char* name, double frameValue)
    {
        auto* peg = AS_PegLevelObj::BuildPeg(UT_String(name), scene->GetNextLevelId(), 10);
        auto* path = new C3DInterpolation(C3DPoint(0, 0, 0), 0, C3DPoint(0, 0, 0));
        short n = 0;
        // The constructor made the key at frame 0, so this one is the second: index 1, the point
        // that the motion-path test selects.
        path->AddPoint(false, C3DPoint(3, 4, 0), frameValue, n, true, false, 0);
        // The peg's own first path is the caller's to delete once replaced.
        std::unique_ptr<C3DFunction> old(peg->GetPegCommon()->GetPegMotionPath());
        // The old path has to be fetched before this call, while the peg still holds it. It is
        // deleted when the function returns, after the peg has been given the new one.
        peg->GetPegCommon()->SetPegMotionPath(path);
        EXPECT_TRUE(scene->AddLevel(peg, false));
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        return peg;
    }
    static QString Text(QLabel* label) { return label ? label->text() : QString("<none>"); }

    TestDocument* m_doc = nullptr;
    CDopeSheetObj* scene = nullptr;
};

TEST_F(StatusBar, FourFieldsInOrderWithTheirWidths)
{
    QStatusBar* bar = App()->StatusBar();
    ASSERT_NE(bar, nullptr);
    // Only direct children count, so a label nested inside another widget of the bar would not
    // disturb the names, the widths or the total.
    QList<QLabel*> fields = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList names;
    QList<int> widths;
    for (QLabel* l : fields) {
        names << l->objectName();
        widths << l->minimumWidth();
    }
    EXPECT_EQ(names, (QStringList{"long message", "short message 1", "short message 2", "Frame Rate"}));
    EXPECT_EQ(widths, (QList<int>{300, 80, 80, 120}));
    EXPECT_EQ(App()->StatusLongMessage(), fields.at(0));
    EXPECT_EQ(App()->StatusFrameRate(), fields.at(3));
    // isHidden reads the label's own flag. isVisible would also depend on the bar and the main
    // window being on screen.
    EXPECT_TRUE(App()->StatusFrameRate()->isHidden()) << "shown only during playback";
    EXPECT_FALSE(App()->StatusFirstShortMessage()->isHidden());
    // A second setup must leave the existing labels alone: the count stays 4 and does not become
    // 8.
    App()->SetupStatusBar();
    EXPECT_EQ(bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 4) << "made once";
}

TEST_F(StatusBar, TheCurrentElementWithItsKind)
{
    AS_VectorGraphicLevelObj* a = AddDrawing("A");
    // Both short messages are filled beforehand, so that the empty texts expected below show a
    // clearing and not fields that were empty from the start.
    App()->SetStatusBarFirstShortMessage(UT_String("X = 3"));
    App()->SetStatusBarSecondShortMessage(UT_String("Y = 4"));
    AS_GlobalCellIteratorObservable.SetSelection(a);
    App()->RefreshStatusBar();
    EXPECT_EQ(Text(App()->StatusLongMessage()), "Drawing : A");
    EXPECT_EQ(Text(App()->StatusFirstShortMessage()), "");
    EXPECT_EQ(Text(App()->StatusSecondShortMessage()), "");

    AS_PegLevelObj* peg = AddPeg("P", 4.0);
    AS_GlobalCellIteratorObservable.SetSelection(peg);
    App()->RefreshStatusBar();
    EXPECT_EQ(Text(App()->StatusLongMessage()), "Peg : P");

    AS_GlobalCellIteratorObservable.resetSelection();
    AS_GlobalCellIteratorObservable.ResetCompOrder();
    App()->RefreshStatusBar();
    // The field still held "Peg : P" from the step before, so the refresh must write an empty text
    // and not merely skip its work.
    EXPECT_EQ(Text(App()->StatusLongMessage()), "") << "no current element";
}

TEST_F(StatusBar, AMotionPathPointShowsItsFrame)
{
    // The frame shown is the key's frame plus the peg's start frame plus one, as users count from
    // 1: 4.0 + 0 + 1 gives 5 and 4.0 + 3 + 1 gives 8. A whole number has no decimals, another has
    // two: 4.5 + 0 + 1 gives 5.50.
    const struct {
        double frameValue;
        int startFrame;
        const char* text;
    } cases[] = {{4.0, 0, "Peg : P (Frame 5)"}, {4.5, 0, "Peg : P (Frame 5.50)"}, {4.0, 3, "Peg : P (Frame 8)"}};
    for (const auto& c : cases) {
        // Each pass adds one more peg named P to the same scene. The selection goes by pointer, so
        // the equal names do not matter.
        AS_PegLevelObj* peg = AddPeg("P", c.frameValue);
        peg->SetStartFrame(c.startFrame);
        AS_GlobalCellIteratorObservable.SetSelection(peg);
        AS_GlobalCellIteratorObservable.SelectSplinePoint(peg, 1);
        App()->RefreshStatusBar();
        EXPECT_EQ(Text(App()->StatusLongMessage()), c.text) << c.frameValue << " from " << c.startFrame;
        // GetSplinePointPos hands its text back through the first argument. Starting from "kept"
        // tells an argument left alone from one set to an empty text.
        UT_String kept("kept");
        AS_GlobalCellIteratorObservable.SelectSplinePoint(peg, 7); // no such key
        App()->GetSplinePointPos(kept, UT_String("P"));
        EXPECT_EQ(kept, "kept") << "no point: the text stays";
        AS_GlobalCellIteratorObservable.resetSelection();
    }
}

TEST_F(StatusBar, TheFrameRateWithTwoDecimalsDuringPlayback)
{
    bool playing = false;
    VZS_ComponentFactory::EditorStatus status;
    // The flag is captured by reference, so setting playing further down changes what the
    // installed status answers without installing it again.
    status.isPlaying = [&playing] { return playing; };
    status.frameRate = [] { return 23.456f; };
    VZS_ComponentFactory::Instance().editorStatus = status;
    App()->RefreshStatusBar();
    // The rate function would already answer 23.456, but outside playback the field stays empty.
    EXPECT_EQ(Text(App()->StatusFrameRate()), "");
    playing = true;
    App()->RefreshStatusBar();
    EXPECT_EQ(Text(App()->StatusFrameRate()), "Frame Rate: 23.46");
    // Every frame change of playback refreshes, whatever the cursor's state.
    App()->SetStatusBarFrameRateMessage(UT_String());
    // The field was blanked just before, so the text can only come from this notice and not from
    // the earlier refresh.
    App()->OnUpdateCellIterator(AS_CellIteratorObserverData(AS_CellIteratorObserverData::PlaybackTick));
    EXPECT_EQ(Text(App()->StatusFrameRate()), "Frame Rate: 23.46");
    // playing is still true here: clearing empties the frame rate whatever the playback state.
    App()->ClearStatusBar();
    EXPECT_EQ(Text(App()->StatusFrameRate()), "");
}

TEST_F(StatusBar, ShowHideCommandTextFollowsTheBar)
{
    GUT_Action* action = App()->Accelerators().GetAction("OnShowStatusBar");
    ASSERT_NE(action, nullptr);
    QStatusBar* bar = App()->StatusBar();
    // The test sets the bar's starting state itself, and its two activations hide the bar and show
    // it again, so it ends as it began.
    bar->show();
    GUT_CmdUI record;
    App()->OnUpdateShowStatusBar(&record);
    EXPECT_EQ(record.GetText(), "Hide Status &Bar");
    EXPECT_TRUE(record.IsEnabled());
    // The state of the bar is told by the Show or Hide wording alone; the command never gets a
    // check mark.
    EXPECT_FALSE(record.IsChecked());
    action->validateAction();
    // Section 0 is the part before a tab, which leaves out any shortcut shown after it. The
    // record's "&Bar" appears here without its ampersand.
    EXPECT_EQ(action->GetQAction()->text().section('\t', 0, 0), "Hide Status Bar");
    action->activateAction();
    EXPECT_TRUE(bar->isHidden());
    // The text is brought up to date by validateAction, so it has to run again after each
    // activation before the text is read.
    action->validateAction();
    EXPECT_EQ(action->GetQAction()->text().section('\t', 0, 0), "Show Status Bar");
    action->activateAction();
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(StatusBar, TitlesInDockingAndFloatingLayouts)
{
    QWidget* main = App()->MainWindow();
    TUI_LayoutManagerInterface* layouts = App()->LayoutManager();
    ASSERT_TRUE(main && layouts);
    // The layout belongs to the application and is shared between tests; it is put back at the
    // end. The titles checked first hold for docking mode only, hence the assertion that follows.
    const TUI_Layout before = layouts->currentLayout();
    ASSERT_TRUE(before.IsDockingMode());

    m_doc->GetAnimationSet()->Set_AnimationSet_Name(UT_String("Walk"));
    App()->SetupMainWindowTitle();
    EXPECT_EQ(main->windowTitle(), "Vorl Zask Studio 5.0 - Walk");
    // An empty project name drops the " - " separator as well as the name.
    m_doc->GetAnimationSet()->Set_AnimationSet_Name(UT_String());
    App()->SetupMainWindowTitle();
    EXPECT_EQ(main->windowTitle(), "Vorl Zask Studio 5.0");
    EXPECT_EQ(App()->GetTitle(), "Vorl Zask Studio 5.0");

    QWidget drawing, camera;
    drawing.setWindowTitle("untouched");
    VZS_ComponentFactory::EditorStatus status;
    status.drawingWindow = [&drawing] { return &drawing; };
    status.cameraWindow = [&camera] { return &camera; };
    VZS_ComponentFactory::Instance().editorStatus = status;
    const TUI_Layout floating = TUI_Layout::DefaultFloatingLayout();
    // This assertion stands before the switch, so a failure returns with the docking layout still
    // set. From the switch to the restoring call there are only EXPECTs, which do not return
    // early.
    ASSERT_TRUE(floating.IsValid() && !floating.IsDockingMode());
    layouts->SetCurrentLayout(floating, false);
    m_doc->GetAnimationSet()->Set_AnimationSet_Name(UT_String("Run"));
    // In a floating layout the project name goes to the drawing and camera windows, and the main
    // window's title must stay as it is; "kept" would show any rewriting.
    main->setWindowTitle("kept");
    App()->SetupMainWindowTitle();
    EXPECT_EQ(main->windowTitle(), "kept");
    EXPECT_EQ(drawing.windowTitle(), "Drawing View - Run");
    EXPECT_EQ(camera.windowTitle(), "Camera View - Run");
    layouts->SetCurrentLayout(before, false);
}

TEST_F(StatusBar, ObserverReactionsByKind)
{
    QStringList calls;
    CGraphicOps ops;
    VZS_ComponentFactory::EditorStatus status;
    status.updateTimelineTitle = [&calls] { calls << "timeline"; };
    status.exposureSheetExists = [] { return true; };
    status.updateExposureSheetTitle = [&calls] { calls << "sheet"; };
    status.drawingRenderContext = [&ops] { return &ops; };
    VZS_ComponentFactory::Instance().editorStatus = status;
    AS_VectorGraphicLevelObj* a = AddDrawing("A");
    AS_GlobalCellIteratorObservable.SetSelection(a);

    // The cursor: selection changes refresh the bar; every notice renames
    // the timeline (a tick outside playback too: playback ticks alone leave
    // the played range in its title).
    const struct {
        // Of the seven states only 2 refreshes the bar. For the others the long message must still
        // be as empty as ClearStatusBar left it.
        int state;
        QStringList calls;
        bool refreshed;
    } cursor[] = {{2, {"timeline"}, true}, {0, {"timeline"}, false}, {3, {"timeline"}, false},
                  {5, {"timeline"}, false}, {6, {"timeline"}, false}, {1, {"timeline"}, false},
                  {4, {"timeline"}, false}};
    for (const auto& c : cursor) {
        // The list and the bar are emptied in each pass, so that a row is judged by its own notice
        // and not by the selection made above or the row before.
        calls.clear();
        App()->ClearStatusBar();
        App()->OnUpdateCellIterator(AS_CellIteratorObserverData(AS_CellIteratorObserverData::State(c.state)));
        EXPECT_EQ(calls, c.calls) << "state " << c.state;
        EXPECT_EQ(Text(App()->StatusLongMessage()), c.refreshed ? "Drawing : A" : "") << "state " << c.state;
    }

    // Document notifications: scene kinds rename the timeline and the sheet,
    // refresh the bar and the title; 6 is ignored.
    m_doc->GetAnimationSet()->Set_AnimationSet_Name(UT_String("Walk"));
    // Kind and category both decide: PegChanged refreshes the bar under ScenePlanningCategory but
    // does nothing under LevelCategory.
    const struct {
        AS_DopeSheetUpdateData::enNotifKind kind;
        int category;
        QStringList calls;
        bool refreshed;
    } notes[] = {
        {AS_DopeSheetUpdateData::SceneRemoved, 0, {"timeline", "sheet"}, true},
        {AS_DopeSheetUpdateData::enNotifKind(3), 0, {"timeline", "sheet"}, true},
        {AS_DopeSheetUpdateData::CurrentSceneChanged, 0, {"timeline", "sheet"}, true},
        {AS_DopeSheetUpdateData::SceneRenamed, 0, {"timeline", "sheet"}, true},
        {AS_DopeSheetUpdateData::CurrentSceneChanging, 0, {}, false},
        {AS_DopeSheetUpdateData::PegChanged, AS_DopeSheetUpdateData::ScenePlanningCategory, {}, true},
        {AS_DopeSheetUpdateData::PegChanged, AS_DopeSheetUpdateData::LevelCategory, {}, false},
        {AS_DopeSheetUpdateData::TimingChanged, AS_DopeSheetUpdateData::TimingCategory, {}, false},
    };
    for (const auto& n : notes) {
        calls.clear();
        App()->ClearStatusBar();
        App()->MainWindow()->setWindowTitle("old");
        AS_DopeSheetUpdateData data;
        data.m_kind = n.kind;
        data.m_category = n.category;
        App()->OnUpdateDopeSheetObj(data);
        EXPECT_EQ(calls, n.calls) << "kind " << n.kind;
        EXPECT_EQ(Text(App()->StatusLongMessage()), n.refreshed ? "Drawing : A" : "") << "kind " << n.kind;
        // The title follows the same rows as the two renamings. PegChanged for scene planning
        // refreshes the long message, yet leaves "old" in the title.
        EXPECT_EQ(App()->MainWindow()->windowTitle(), n.calls.isEmpty() ? "old" : "Vorl Zask Studio 5.0 - Walk")
            << "kind " << n.kind;
    }
    EXPECT_EQ(ops.GetPalettes(), scene->GetPalList()) << "a scene switch attaches the scene's palettes";
    EXPECT_EQ(ops.GetSceneId(), scene->GetDopeSheetId());
    // Without this check the palette comparison above would also pass with null on both sides.
    EXPECT_NE(scene->GetPalList(), nullptr);

    // Only the scene switch attaches palettes.
    CGraphicOps fresh;
    status.drawingRenderContext = [&fresh] { return &fresh; };
    // The factory holds its own copy of the status, so the change to the local one counts only
    // once it is assigned again.
    VZS_ComponentFactory::Instance().editorStatus = status;
    AS_DopeSheetUpdateData renamed;
    renamed.m_kind = AS_DopeSheetUpdateData::SceneRenamed;
    App()->OnUpdateDopeSheetObj(renamed);
    EXPECT_EQ(fresh.GetPalettes(), nullptr);

    // Without a document nothing reacts.
    VZSWorkingDocument::Set(nullptr);
    // The counting callbacks are still installed, so an empty list means that the missing document
    // stopped the notices.
    calls.clear();
    App()->OnUpdateCellIterator(AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
    AS_DopeSheetUpdateData switched;
    switched.m_kind = AS_DopeSheetUpdateData::CurrentSceneChanged;
    App()->OnUpdateDopeSheetObj(switched);
    EXPECT_TRUE(calls.isEmpty());
}

// Undoing a drop takes away the element the cursor stood on, a rename or a
// reorder puts another name at its place: the long message follows at once,
// never naming an element that is gone.
TEST_F(StatusBar, AChangeOfTheElementsRenamesWhatTheCursorStandsOn)
{
    AS_VectorGraphicLevelObj* a = AddDrawing("A");
    AS_VectorGraphicLevelObj* b = AddDrawing("B");
    const auto notify = [](AS_DopeSheetUpdateData::enNotifKind kind, int category) {
        AS_DopeSheetUpdateData data;
        data.m_kind = kind;
        data.m_category = category;
        App()->OnUpdateDopeSheetObj(data);
    };
    // The rows build on one another, and the cursor keeps its place, not its element. Moving index
    // 1 to 0 swaps the two drawings and brings A under it; adding C and moving index 2 to 0 brings
    // Sky back; with both deleted, only C is left.
    const struct {
        AS_DopeSheetUpdateData::enNotifKind kind;
        int category;
        std::function<void()> change;
        const char* text;
    } cases[] = {
        {AS_DopeSheetUpdateData::LevelRenamed, AS_DopeSheetUpdateData::LevelCategory,
         [&] { b->SetLevelName(UT_String("Sky")); }, "Drawing : Sky"},
        {AS_DopeSheetUpdateData::CompositionOrderChanged, AS_DopeSheetUpdateData::CompositionOrderCategory,
         [&] { scene->GetSPCompositionOrder()->ReorderLevel(1, 0, true); }, "Drawing : A"},
        {AS_DopeSheetUpdateData::LevelsAdded, AS_DopeSheetUpdateData::LevelCategory,
         [&] {
             scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("C"), scene->GetNextLevelId()), false);
             scene->GetSPCompositionOrder()->ReorderLevel(2, 0, true);
         },
         "Drawing : Sky"},
        {AS_DopeSheetUpdateData::LevelsRemoved, AS_DopeSheetUpdateData::LevelCategory,
         [&] {
             // This row has to stay last, since it takes out the elements that the earlier rows
             // work on.
             scene->DeleteLevel(b->GetLevelId(), true);
             scene->DeleteLevel(a->GetLevelId(), true);
         },
         "Drawing : C"},
    };
    AS_GlobalCellIteratorObservable.SetSelection(b);
    App()->RefreshStatusBar();
    ASSERT_EQ(Text(App()->StatusLongMessage()), "Drawing : B");
    for (const auto& c : cases) {
        c.change();
        notify(c.kind, c.category);
        EXPECT_EQ(Text(App()->StatusLongMessage()), QString(c.text)) << "kind " << c.kind;
    }
}

} // namespace
