// The binding's colours, visibility, solo, effect parameters, collapse and
// navigation over the fixture scene: each visibility edit read back from the
// scene, one step with its label, undo and redo giving the stored bytes of
// before and after; the others change the order or the selection and record
// nothing.

#include "timeline/layers/BindingFixture.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/project/PR_UserColorSettings.h"
#include "support/UndoRoundTrip.h"
#include "timeline/toolkit/TL_BasicWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The shared picker, recording what it is shown and who listens.
class PickerDouble : public UI_SharedColorPicker {
public:
    void Hide() override { shown = false; }
    void SetListener(CUI_ColorPickerListener* l, bool) override { listener = l; }
    void SetListener(CUI_ColorPickerListener* l, const CM_SingleVersionColor& colour, bool) override
    {
        // Packs red into the lowest byte, green into the next and blue into the third, the same
        // layout GetBarColor returns, so the two can be compared directly. Red 10, green 20, blue
        // 30 gives 0x1E140A.
        listener = l;
        const CM_Rgba c = colour.GetColor().GetColor(colour.GetStyle());
        seen = static_cast<unsigned long>(c.r) | static_cast<unsigned long>(c.g) << 8 |
               static_cast<unsigned long>(c.b) << 16;
    }
    void Show() override { shown = true; }
    CUI_ColorPickerListener* GetListener() const override { return listener; }

    CUI_ColorPickerListener* listener = nullptr;
    // Start value that three packed 8-bit components cannot produce, since they fill just the low
    // 24 bits. The two-argument SetListener leaves it as it was.
    unsigned long seen = 0xFFFFFFFF;
    bool shown = false;
};

// Stands in where the colour operations ask for a window; dropped items are ignored.
struct NoWindow : TL_BasicWindow {
    void OnExternalDrop(unsigned long) override {}
};

// Counts notifications whatever their code, so a test takes the count before an action and checks
// that it grew.
struct Watch : TL_Listener {
    int codes = 0;
    void OnNotified(TL_Notifier*, int) override { ++codes; }
};

// Connects a fresh binding to the fixture's project for each test. Tests change the scene through
// fixture.Order() or through the binding, and read the result from the order, the layers and the
// undo manager. Internal indices count entries of the order; visible indices count the rows shown,
// and an entry without a row has visible index -1.
class BindingDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        UI_SharedColorPicker::Install(&picker);
        binding = std::make_unique<ExposeBinding>();
        binding->ConnectToDataSet(fixture.project.get(), &AS_GlobalCellIteratorObservable, nullptr);
        binding->AddListener(watch);
    }
    void TearDown() override
    {
        // A test may already have destroyed the binding, hence the null check. Disconnecting comes
        // before destruction.
        if (binding)
            binding->ConnectToDataSet(nullptr, nullptr, nullptr);
        // Reset here and not left to the destructor: watch is declared after binding, so it would
        // be destroyed while the binding still had it as a listener.
        binding.reset();
        // Uninstalled last, so that the picker is still reachable while the binding lets go of it.
        UI_SharedColorPicker::Install(nullptr);
    }
    // Brings the layers in line with the order. Needed after a test edits the order directly,
    // before it reads layers or visible indices.
    void Rebuild()
    {
        binding->MarkForUpdate(true);
        binding->Update(true);
    }
    // Selects internal indices (the first one current) and tells the cursor.
    void Select(const std::vector<int>& indices)
    {
        TL_Selection selection;
        for (int i : indices)
            selection.AddLayer(i);
        // The first index given becomes the current layer, even when it is not the lowest; an
        // empty list sets -1, meaning none.
        selection.SetCurrentSelectedLayer(indices.empty() ? -1 : indices.front());
        binding->SetInternalSelection(selection);
        binding->NotifySelectionListeners();
    }
    // Lists the selection in the order its own walk gives, which need not be ascending:
    // SelectChildren on 0 and 6 yields 0, 6, 1, 2, 7. Expected values have to respect that order.
    std::vector<int> Selected() const
    {
        std::vector<int> out;
        TL_Selection walk = binding->GetInternalSelection();
        for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer())
            out.push_back(i);
        return out;
    }
    // Scene visibility of the order, as "1" and "0" per entry.
    std::string Visible() const
    {
        std::string out;
        for (int i = 0; i < fixture.Order()->GetSize(); ++i)
            out += fixture.Order()->IsSceneVisible(i) ? '1' : '0';
        return out;
    }
    // Writes to the order directly and not through a binding command, to prepare a state before
    // the command under test runs.
    void Hide(int index, bool hidden = true)
    {
        fixture.Order()->SetSceneVisible(index, !hidden);
        Rebuild();
    }
    UT_UndoRedoManager& Undo() { return *fixture.project->GetUndoRedoManager(); }
    // A peg "Q" under the peg P (after its two elements): index 3.
    void AddChildPeg()
    {
        AS_PegLevelObj* q = AS_PegLevelObj::BuildPeg(UT_String("Q"), fixture.scene->GetNextLevelId(), 5);
        fixture.scene->AddLevel(q, false);
        // The sound level S sits at index 3, behind P, A and B. Q is moved in front of it and
        // takes index 3, and S becomes 4. Parenting follows once Q has its place.
        fixture.Order()->ReorderLevel(fixture.Index(q), fixture.Index(fixture.sound), true);
        fixture.Parent(q, fixture.peg);
        Rebuild();
        // Later expectations spell out visibility by position, so the layout is confirmed first.
        // ASSERT macros need a function returning void.
        ASSERT_EQ(fixture.Index(q), 3);
        ASSERT_EQ(KindOf(binding->GetInternalLayer(3)), "peg");
    }

    SceneFixture fixture;
    PickerDouble picker;
    std::unique_ptr<ExposeBinding> binding;
    Watch watch;
};

// ---- visibility ----

struct ShowHideCase {
    const char* what;
    std::vector<int> hidden;   // entries hidden first
    std::vector<int> selected; // internal indices
    const char* after;         // scene visibility of the order afterwards
    // One step for each selected entry that is written, even if its value stays the same. In the
    // first case the peg is already hidden and still counts, giving 3; in the second the peg is
    // skipped and the visible entry 5 still counts, giving 2.
    int steps;
    const char* label;
};

// The direction comes from the selected elements: one hidden element turns the command into Show,
// while a hidden peg does not. With 0, 3 and 5 selected and just peg 0 hidden, the result is Hide;
// with 3 hidden as well, it is Show, and peg 0 stays hidden.
TEST_F(BindingDisplay, ShowHideHidesPegsButNeverShowsThem)
{
    // Order: P A B S C M E G Pg.
    const ShowHideCase cases[] = {
        {"visible elements and a hidden peg: all hidden", {0}, {0, 3, 5}, "011010111", 3, "Hide"},
        {"a hidden element: all shown, pegs left alone", {0, 3}, {0, 3, 5}, "011111111", 2, "Show"},
        {"three visible elements: three steps", {}, {3, 4, 5}, "111000111", 3, "Hide"},
        {"a visible peg alone: hidden", {}, {0}, "011111111", 1, "Hide"},
    };
    for (const ShowHideCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one scene, so each starts from everything visible before its own entries
        // are hidden.
        for (int i = 0; i < fixture.Order()->GetSize(); ++i)
            fixture.Order()->SetSceneVisible(i, true);
        for (int i : c.hidden)
            fixture.Order()->SetSceneVisible(i, false);
        Rebuild();
        Select(c.selected);
        // Counted after the preparation, so the difference belongs to ShowHide alone.
        const size_t before = Undo().GetUndoCount();
        binding->ShowHide();
        EXPECT_EQ(Visible(), c.after);
        EXPECT_EQ(Undo().GetUndoCount(), before + static_cast<size_t>(c.steps));
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), c.label);
        // One undo per step returns to the state before ShowHide; the entries hidden at the start
        // must be hidden again.
        for (int s = 0; s < c.steps; ++s)
            Undo().Undo();
        for (int i : c.hidden)
            EXPECT_FALSE(fixture.Order()->IsSceneVisible(i));
    }
}

TEST_F(BindingDisplay, ShowHideOfOneElementIsOneStepThatUndoesToTheStoredBytes)
{
    Select({5});
    UndoRoundTrip trip(*fixture.project);
    const UndoRoundTrip::Result r = trip.Run([&] { binding->ShowHide(); });
    // The checks below see entry 5 hidden and the Hide label, so the round trip ends with the edit
    // applied.
    EXPECT_TRUE(r.recorded);
    EXPECT_NE(r.before, r.done);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Hide");
    EXPECT_FALSE(fixture.Order()->IsSceneVisible(5));
    // Nothing selected: nothing recorded.
    Select({});
    const size_t steps = Undo().GetUndoCount();
    binding->ShowHide();
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(BindingDisplay, ACollapsedParentsToggleIsOneStepOverItsDescendants)
{
    AddChildPeg(); // P A B Q S C M E G Pg
    for (int i = 0; i < fixture.Order()->GetSize(); ++i)
        fixture.Order()->SetSceneVisible(i, true);
    Rebuild();
    // Expanded: the parent alone.
    binding->GetInternalLayer(0)->SetVisibility(false);
    UndoRoundTrip trip(*fixture.project);
    // UpdateLayerShowState takes a visible row, hence the conversion from internal index 0. It
    // carries the flag just set on the layer over to the scene.
    trip.Run([&] { binding->UpdateLayerShowState(binding->GetVisibleIndex(0)); });
    EXPECT_EQ(Visible(), "0111111111");
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Hide");
    // The round trip left P hidden; undo it and rebuild so that the collapsed case starts from
    // everything visible.
    Undo().Undo();
    Rebuild();

    // Collapsed and hidden: the parent and every descendant, pegs included.
    fixture.Order()->SetCollapsed(0, true);
    Rebuild();
    binding->GetInternalLayer(0)->SetVisibility(false);
    trip.Run([&] { binding->UpdateLayerShowState(binding->GetVisibleIndex(0)); });
    // P, A, B and Q are entries 0 to 3, so the four leading zeros are the parent and its whole
    // subtree; S and what follows are untouched.
    EXPECT_EQ(Visible(), "0000111111");
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Hide");

    // Shown again: the child peg stays hidden.
    Rebuild();
    binding->GetInternalLayer(0)->SetVisibility(true);
    trip.Run([&] { binding->UpdateLayerShowState(binding->GetVisibleIndex(0)); });
    // P is a peg too, but it is the one toggled, so it is shown along with A and B. Q, at index 3,
    // is a descendant peg and keeps its 0.
    EXPECT_EQ(Visible(), "1110111111");
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Show");
}

TEST_F(BindingDisplay, ShowAllAndShowAllOthersAreOneStepEach)
{
    Hide(0);
    Hide(3);
    Hide(5);
    UndoRoundTrip trip(*fixture.project);
    // Showing leaves pegs alone.
    trip.Run([&] { binding->ShowAll(true); });
    // Entries 3 and 5 come back; entry 0 is the peg P and stays hidden.
    EXPECT_EQ(Visible(), "011111111");
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Show All");
    Rebuild();
    Select({1, 2});
    trip.Run([&] { binding->ShowAllOtherElements(false); });
    // Hiding makes no exception for pegs: everything outside the selected A and B ends up hidden.
    EXPECT_EQ(Visible(), "011000000");
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Hide All Others");
    // Every element selected: nothing gathered, no step.
    Rebuild();
    binding->SelectAll();
    const size_t steps = Undo().GetUndoCount();
    binding->ShowAllOtherElements(true);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

// ---- solo, effect parameters, collapse ----

TEST_F(BindingDisplay, SoloConsidersTheSelectionOnlyUntilItIsTurnedOff)
{
    // Entries 1 and 5 are the solo selection, which gives ones at those two positions of the
    // string below.
    Select({1, 5});
    const size_t steps = Undo().GetUndoCount();
    binding->SetSoloMode(true);
    EXPECT_TRUE(binding->IsInSoloMode());
    std::string considered;
    for (int i = 0; i < fixture.Order()->GetSize(); ++i)
        considered += fixture.Order()->IsConsidered(i) ? '1' : '0';
    EXPECT_EQ(considered, "010001000");
    Rebuild();
    // P is excluded although its child A is in the solo selection: solo does not extend to
    // parents.
    EXPECT_TRUE(binding->GetInternalLayer(0)->IsExcluded());
    EXPECT_FALSE(binding->GetInternalLayer(1)->IsExcluded());
    // The selection is changed before solo is turned off, to show that leaving solo restores every
    // entry and not just those selected at that moment.
    Select({3});
    binding->SetSoloMode(false);
    EXPECT_FALSE(binding->IsInSoloMode());
    for (int i = 0; i < fixture.Order()->GetSize(); ++i)
        EXPECT_TRUE(fixture.Order()->IsConsidered(i)) << i;
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(BindingDisplay, EffectParametersShowAndHide)
{
    // The parameter group G, a child of the effect E at index 6. Its row is shown at the start,
    // which the assertion confirms so that the later disappearance means something.
    const int group = 7;
    ASSERT_NE(binding->GetVisibleIndex(group), -1);
    binding->HideAllEffectsParameters();
    // The command changes the order and marks the binding; the row goes away with the following
    // Update.
    EXPECT_TRUE(binding->IsMarkedForUpdate());
    binding->Update(true);
    EXPECT_EQ(binding->GetVisibleIndex(group), -1);
    binding->ShowAllEffectsParameters();
    binding->Update(true);
    EXPECT_NE(binding->GetVisibleIndex(group), -1);
    // The item's tick flips and goes to the first selected effect.
    Select({6});
    // Read after the selection, as the tick depends on the selected effect. The checks below
    // compare against this value and do not assume a starting state.
    const bool before = binding->GetMenuItems().Item("showeffectparameters").m_checked;
    binding->ShowEffectParameters();
    binding->Update(true);
    EXPECT_NE(binding->GetMenuItems().Item("showeffectparameters").m_checked, before);
    EXPECT_EQ(fixture.Order()->IncludeChildGroups(6), !before);
    EXPECT_EQ(binding->GetVisibleIndex(group) != -1, !before);
}

TEST_F(BindingDisplay, CollapseAndExpandKeepTheLayerObjects)
{
    // Kept to compare addresses later: collapsing and expanding must hide and show the row without
    // replacing the layer object.
    TL_Layer* child = binding->GetInternalLayer(1);
    const int codes = watch.codes;
    binding->CollapseLayer(binding->GetVisibleIndex(0));
    EXPECT_TRUE(fixture.Order()->IsCollapsed(0));
    EXPECT_EQ(binding->GetVisibleIndex(1), -1);
    EXPECT_EQ(binding->GetVisibleIndex(2), -1);
    EXPECT_GT(watch.codes, codes);
    binding->ExpandLayer(binding->GetVisibleIndex(0));
    EXPECT_FALSE(fixture.Order()->IsCollapsed(0));
    EXPECT_NE(binding->GetVisibleIndex(1), -1);
    EXPECT_EQ(binding->GetInternalLayer(1), child);
    binding->ShowChildElements(binding->GetVisibleIndex(0), false);
    EXPECT_FALSE(fixture.Order()->IsShowChildElements(0));

    // CollapseExpand follows the first entry of the range.
    fixture.Order()->SetCollapsed(6, true);
    Rebuild();
    Select({0, 6});
    // P is expanded and entry 6 collapsed. P comes first, so both are collapsed; the entries are
    // not flipped one by one.
    binding->CollapseExpand();
    EXPECT_TRUE(fixture.Order()->IsCollapsed(0));
    EXPECT_TRUE(fixture.Order()->IsCollapsed(6));
    Select({6, 0});
    binding->CollapseExpand(); // the range is sorted: P comes first, collapsed
    EXPECT_FALSE(fixture.Order()->IsCollapsed(0));
    EXPECT_FALSE(fixture.Order()->IsCollapsed(6));
}

// ---- navigation ----

TEST_F(BindingDisplay, NextAndPreviousMoveOneLayerAtATime)
{
    const int rows = binding->GetNumberOfLayers();
    // With nothing selected, moving down starts at the top row.
    binding->NextLevel();
    EXPECT_EQ(Selected(), std::vector<int>({0}));
    binding->NextLevel();
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    // The first call goes from 1 to 0; the second is already at the top row and changes nothing.
    binding->PreviousLevel();
    binding->PreviousLevel();
    EXPECT_EQ(Selected(), std::vector<int>({0}));
    Select({});
    // With nothing selected, moving up starts at the bottom row.
    binding->PreviousLevel();
    EXPECT_EQ(Selected(), std::vector<int>({binding->GetVisibleLayerList().back()}));
    binding->NextLevel(); // at the last row: nothing
    // GetSelection speaks in visible rows, so the last one is rows - 1; GetInternalSelection would
    // give the internal index.
    EXPECT_EQ(binding->GetSelection().GetCurrentSelectedLayer(), rows - 1);
    Select({1, 2});
    binding->NextLevel();
    binding->PreviousLevel();
    // Both layers are still selected after a move down and back, so a move does not narrow a
    // multiple selection to its current layer.
    EXPECT_EQ(Selected(), std::vector<int>({1, 2}));
    // The cursor follows.
    Select({});
    binding->NextLevel();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::AllGroup), 0);
}

TEST_F(BindingDisplay, SelectAllAndChildren)
{
    fixture.Order()->SetCollapsed(6, true);
    Rebuild();
    binding->SelectAll();
    // Entry 7 has no row while its parent 6 is collapsed, yet it is selected too.
    EXPECT_EQ(Selected(), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(binding->GetInternalSelection().GetCurrentSelectedLayer(), 0);
    Select({0, 6});
    binding->SelectChildren();
    // The original selection stays in front, followed by the children of P (1 and 2) and then the
    // child of the collapsed 6 (7).
    EXPECT_EQ(Selected(), std::vector<int>({0, 6, 1, 2, 7}));
}

TEST_F(BindingDisplay, ParentAndChildRememberTheChildLeft)
{
    Select({2}); // B, second child of P
    binding->SelectParent();
    EXPECT_EQ(Selected(), std::vector<int>({0}));
    binding->SelectChild();
    // The first child would be 1; getting 2 shows that SelectParent remembered where it came from.
    EXPECT_EQ(Selected(), std::vector<int>({2}));
    binding->SelectPreviousChild();
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    binding->SelectPreviousChild(); // the first sibling: nothing
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    binding->SelectNextChild();
    EXPECT_EQ(Selected(), std::vector<int>({2}));
    binding->SelectNextChild(); // the last sibling: nothing
    EXPECT_EQ(Selected(), std::vector<int>({2}));
    // Top-level siblings.
    Select({3});
    binding->SelectNextChild();
    EXPECT_EQ(Selected(), std::vector<int>({4}));
    binding->SelectParent(); // a top-level entry: nothing
    EXPECT_EQ(Selected(), std::vector<int>({4}));

    // The remembered child moved away: the first child.
    Select({2});
    binding->SelectParent();
    // Parent -1 moves the entry to the top level, so the remembered child no longer belongs to P.
    // Indices are looked up again afterwards, since the order may have changed.
    ASSERT_TRUE(fixture.Order()->ChangeParent(fixture.Index(fixture.bitmap), -1));
    Rebuild();
    Select({fixture.Index(fixture.peg)});
    binding->SelectChild();
    EXPECT_EQ(Selected(), std::vector<int>({fixture.Index(fixture.vector)}));
}

TEST_F(BindingDisplay, CenteringScrollsToTheRowOfTheNearestShownAncestor)
{
    std::vector<std::pair<int, bool>> scrolls;
    binding->SetVerticalScroller([&](int y, bool refresh) { scrolls.emplace_back(y, refresh); });
    Select({5});
    binding->CenterOnSelectedLevel();
    Select({2});
    fixture.Order()->SetCollapsed(0, true);
    Rebuild();
    binding->CenterOnSelectedLevel();
    // Entry 5 is on row 5 with 19 units a row, so the first scroll goes to 95. Entry 2 has no row
    // under the collapsed P, so the second goes to row 0, that of P.
    EXPECT_EQ(scrolls, (std::vector<std::pair<int, bool>>{{5 * 19, true}, {0, true}}));
}

// ---- colours ----

TEST_F(BindingDisplay, APickedBarColourIsStoredForTheLevelInThisSceneOnly)
{
    PR_UserColorSettings* settings = fixture.project->GetTimelineSettings();
    // Taken before any colour is picked, as the reference for the reset and for the other scene.
    const PR_UserColorSettings::ColumnSettings kindDefault = settings->GetSettingForLevelObj(*fixture.sound);
    Select({3});
    NoWindow window;
    binding->ChangeSelectionBarColor(window);
    EXPECT_EQ(picker.listener, binding.get());
    EXPECT_TRUE(picker.shown);
    // The picker opens on the bar's present colour.
    EXPECT_EQ(picker.seen, binding->GetInternalLayer(3)->GetTrack()->GetBarColor());
    EXPECT_FALSE(binding->IsEditingBackgroundColor());

    CM_SingleVersionColor picked(UT_String(), CM_Color::Solid, -1, false);
    picked.GetColor().AddColorMarker(picked.GetStyle(), CM_GradientData(0.0, CM_Rgba(10, 20, 30, 255)));
    const size_t steps = Undo().GetUndoCount();
    picker.listener->OnColorPickerChange(picked);
    // 10 is 0x0A in the low byte, 20 is 0x14 in the second and 30 is 0x1E in the third. The track
    // shows it at once, without a rebuild.
    EXPECT_EQ(binding->GetInternalLayer(3)->GetTrack()->GetBarColor(), 0x1E140Au);
    const PR_UserColorSettings::ColumnSettings stored = settings->GetSettingForLevelObj(*fixture.sound);
    EXPECT_EQ(stored.m_width, 100);
    EXPECT_EQ(stored.m_red, 10);
    EXPECT_EQ(stored.m_green, 20);
    EXPECT_EQ(stored.m_blue, 30);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    // After a rebuild the colour still has to be there, now taken from the stored settings.
    Rebuild();
    EXPECT_EQ(binding->GetInternalLayer(3)->GetTrack()->GetBarColor(), 0x1E140Au);

    // The background, then the reset of both.
    binding->ChangeBackgroundColor(window);
    // The same picker callback serves bar and background; this flag tells which of them the next
    // change goes to.
    EXPECT_TRUE(binding->IsEditingBackgroundColor());
    picker.listener->OnColorPickerChange(picked);
    EXPECT_TRUE(settings->HasBackgroundColorForLevelObj(*fixture.sound));
    EXPECT_TRUE(binding->GetInternalLayer(3)->GetTrack()->HasBackgroundColor());
    binding->SetSelectionDefaultColors();
    EXPECT_FALSE(settings->HasBackgroundColorForLevelObj(*fixture.sound));
    EXPECT_FALSE(binding->GetInternalLayer(3)->GetTrack()->HasBackgroundColor());
    const PR_UserColorSettings::ColumnSettings reset = settings->GetSettingForLevelObj(*fixture.sound);
    EXPECT_EQ(reset.m_red, kindDefault.m_red);
    EXPECT_EQ(reset.m_green, kindDefault.m_green);
    EXPECT_EQ(reset.m_blue, kindDefault.m_blue);

    // Another scene holding the same level id keeps its own colour.
    binding->ChangeSelectionBarColor(window);
    // The reset above removed the colour, so it is picked again; otherwise both scenes would show
    // the default and the comparison would prove nothing.
    picker.listener->OnColorPickerChange(picked);
    CDopeSheetObj* other = new CDopeSheetObj();
    other->Initialize(fixture.project->GetNextDopeSheetId(), UT_String("Other"),
                      fixture.project->GetMainPaletteList());
    fixture.project->AddDopeSheet(other, -1);
    // Carries the id of S on purpose, so that the id alone cannot tell the two levels apart.
    AS_SoundLevel* twin = AS_SoundLevel::BuildLevel(UT_String("S"), fixture.sound->GetLevelId());
    other->AddLevel(twin, false);
    // The settings lookup is given just a level, so the other scene is made current before asking
    // for its colour, and the first one again afterwards.
    fixture.project->SetCurrentDopeSheet(other, CAnimationSetObj::ProjectScene);
    const PR_UserColorSettings::ColumnSettings theirs = settings->GetSettingForLevelObj(*twin);
    EXPECT_EQ(theirs.m_red, kindDefault.m_red);
    EXPECT_EQ(theirs.m_blue, kindDefault.m_blue);
    fixture.project->SetCurrentDopeSheet(fixture.scene, CAnimationSetObj::ProjectScene);
    EXPECT_EQ(settings->GetSettingForLevelObj(*fixture.sound).m_red, 10);
}

TEST_F(BindingDisplay, ThePickerForgetsTheBindingWhenTheSceneChangesOrItGoes)
{
    Select({3});
    NoWindow window;
    binding->ChangeSelectionBarColor(window);
    ASSERT_EQ(picker.listener, binding.get());
    AS_DopeSheetUpdateData data;
    data.m_scene = fixture.scene;
    data.m_category = AS_DopeSheetUpdateData::SceneCategory;
    data.m_kind = AS_DopeSheetUpdateData::CurrentSceneChanged;
    // The notification is delivered by hand. The scene it names is the one already connected, and
    // the binding must still give up the picker.
    binding->OnUpdateDopeSheet(data);
    EXPECT_EQ(picker.listener, nullptr);

    // Destroyed while it listens: the picker forgets it.
    binding->ChangeSelectionBarColor(window);
    ASSERT_EQ(picker.listener, binding.get());
    // Same sequence as TearDown, which then finds a null binding and skips the disconnect.
    binding->ConnectToDataSet(nullptr, nullptr, nullptr);
    binding.reset();
    EXPECT_EQ(picker.listener, nullptr);
}

TEST_F(BindingDisplay, ColourOperationsWithoutASelectionDoNothing)
{
    NoWindow window;
    binding->ChangeSelectionBarColor(window);
    binding->ChangeBackgroundColor(window);
    EXPECT_EQ(picker.listener, nullptr);
    binding->SetSelectionDefaultColors();
    CM_SingleVersionColor picked(UT_String(), CM_Color::Solid, -1, false);
    picked.GetColor().AddColorMarker(picked.GetStyle(), CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
    // Called on the binding directly, as the picker has no listener to go through. Without a
    // selection there is no level to store the colour for, so the settings stay empty.
    binding->OnColorPickerChange(picked);
    EXPECT_EQ(fixture.project->GetTimelineSettings()->GetColumnSettings().size(), 0u);
}

} // namespace
