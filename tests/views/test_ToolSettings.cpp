// The tool settings: defaults, the stored options under "DrawingTools"
// written at once and read back by a new manager, and the menu toggles with
// their ticks and texts.
#include "views/ToolTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_CmdUI.h"
#include "views/tools/DT_ToolsSettings.h"

#include <gtest/gtest.h>

namespace {

using M = DT_DrawingToolManager;

// The fallback -12345 is none of the values the options store (0, 1, 2 and 250 here), so getting
// it back means the key is absent. That lets one helper check both "nothing written" and "written
// as this number".
int Stored(const char* key)
{
    return PR_Preferences::LoadUserPref(UT_String("DrawingTools"), UT_String(key), -12345);
}

// Each test gets its own manager over an emptied "DrawingTools" section. The members are destroyed
// in reverse order, but TearDown drops the manager earlier still, while the project whose pointer
// it was given is alive.
class ToolSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the manager is built: options left by another test would otherwise take
        // the place of the defaults.
        PR_Preferences::DeleteUserPref(UT_String("DrawingTools"));
        manager = std::make_unique<M>(project.project.get());
    }
    void TearDown() override
    {
        manager.reset();
        PR_Preferences::DeleteUserPref(UT_String("DrawingTools"));
    }
    // Asks the manager held at that moment, so after a test has replaced the manager this gives
    // the settings of the new one. Don't keep the reference across a rebuild.
    DT_ToolsSettings& Settings() { return *manager->GrabToolSettings(); }

    GatewayDouble gateway;
    ToolProject project;
    RecordingToolTable table;
    std::unique_ptr<M> manager;
};

TEST_F(ToolSettings, DefaultsWithAnEmptyStore)
{
    EXPECT_EQ(Settings().m_gapValue, DT_ToolsSettings::kGapLarge);
    EXPECT_TRUE(Settings().GetAutoAlignmentSnap());
    EXPECT_TRUE(Settings().GetAutoSpacingSnapping());
    EXPECT_EQ(Settings().GetSpacingForAutoSnap(), 0);
    EXPECT_FALSE(Settings().m_snapToContour);
    EXPECT_FALSE(Settings().m_mergeWithTopLayer);
    EXPECT_FALSE(Settings().m_drawBehindLayer);
    EXPECT_FALSE(Settings().m_transformPanelContent);
    EXPECT_FALSE(Settings().m_showStrokes);
    EXPECT_FALSE(manager->GetShowStroke());
    // GetDrawOnTop() is true while m_mergeWithTopLayer is false, so the two are separate states
    // although the stored key of the latter is "DrawOnTop".
    EXPECT_TRUE(Settings().GetDrawOnTop());
    EXPECT_EQ(Settings().m_initialTool, 7);
    // Reading wrote nothing.
    EXPECT_EQ(Stored("DrawOnTop"), -12345);
}

TEST_F(ToolSettings, EachStoredOptionIsWrittenAtOnceAndReadBackByANewManager)
{
    using Slot = void (M::*)();
    // `stored` is the number expected after one call of the slot from the defaults. A toggle that
    // starts off stores 1 and one that starts on stores 0; the gap stores its index, 2 for medium,
    // and the spacing stores its own value, 250.
    struct Case {
        const char* key;
        Slot slot;
        int stored;
    } cases[] = {
        {"SnapToContour", &M::OnCommandSnapContour, 1},
        {"DrawOnTop", &M::OnMergeToTopLayer, 1},
        {"GapClosing", &M::OnAutoGapMedium, 2},
        {"AutoSnapOnTransformation", &M::OnAutoAlignmentSnap, 0},
        {"AutoSpacingSnapping", &M::OnAutoSpacingSnapping, 0},
        {"SapcingForAutoSnapOnTransformation", &M::OnScapingAutoSnapLarge, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Also shows that the slots of the earlier rows did not write this key.
        EXPECT_EQ(Stored(c.key), -12345);
        (manager.get()->*c.slot)();
        // Read while the manager is still alive, so a write put off until its destruction would
        // fail here.
        EXPECT_EQ(Stored(c.key), c.stored);
    }
    // The options that are not stored.
    manager->OnDrawBehindLayer();
    // This option, like the two beside it, is off by default. Switching it on first gives the
    // later check its meaning: if it were stored, the new manager would start with it on.
    manager->OnTransformPanelAndContent();
    manager->OnCommandShowHideStroke();
    EXPECT_TRUE(manager->GetShowStroke());

    // The old manager is destroyed first; assigning the result of make_unique alone would build
    // the new one while the old one still existed. Whatever the new one knows of the changes must
    // come from the store.
    manager.reset();
    manager = std::make_unique<M>(project.project.get());
    EXPECT_TRUE(Settings().m_snapToContour);
    EXPECT_TRUE(Settings().m_mergeWithTopLayer);
    EXPECT_EQ(Settings().m_gapValue, DT_ToolsSettings::kGapMedium);
    EXPECT_FALSE(Settings().GetAutoAlignmentSnap());
    EXPECT_FALSE(Settings().GetAutoSpacingSnapping());
    EXPECT_EQ(Settings().GetSpacingForAutoSnap(), 250);
    EXPECT_FALSE(Settings().m_drawBehindLayer);
    EXPECT_FALSE(Settings().m_transformPanelContent);
    EXPECT_FALSE(Settings().m_showStrokes);
    // Still true, though "DrawOnTop" now holds 1 and the default test reads true with no key at
    // all: the key carries m_mergeWithTopLayer.
    EXPECT_TRUE(Settings().GetDrawOnTop());
    // Toggling back writes 0.
    manager->OnMergeToTopLayer();
    // Switching off stores a 0 and does not remove the key, which would read as -12345.
    EXPECT_EQ(Stored("DrawOnTop"), 0);
}

TEST_F(ToolSettings, ADamagedGapValueReadsAsTheDefault)
{
    // The four gap slots give the values 0 to 3, so 9 matches no gap.
    PR_Preferences::StoreUserPref(UT_String("DrawingTools"), UT_String("GapClosing"), 9);
    // The manager from SetUp was built before the 9 was stored; only a new one can meet it.
    manager.reset();
    manager = std::make_unique<M>(project.project.get());
    EXPECT_EQ(Settings().m_gapValue, DT_ToolsSettings::kGapLarge);
}

TEST_F(ToolSettings, TickedItems)
{
    using Slot = void (M::*)();
    using Update = void (M::*)(GUT_CmdUI*);
    struct Case {
        const char* name;
        Slot toggle;
        Update update;
        bool before;
    } cases[] = {
        {"snap to contour", &M::OnCommandSnapContour, &M::OnUpdateCommandSnapContour, false},
        {"merge with top layer", &M::OnMergeToTopLayer, &M::OnUpdateMergeToTopLayer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new item for every update call, so that no tick or text from an earlier call can show
        // through.
        GUT_CmdUI item;
        (manager.get()->*c.update)(&item);
        EXPECT_EQ(item.IsCheckedInMenu(), c.before);
        (manager.get()->*c.toggle)();
        GUT_CmdUI after;
        (manager.get()->*c.update)(&after);
        // These two items report their state both ways, as checked and as a menu tick. The items
        // of StateItemsAndTheirTexts set the first alone.
        EXPECT_EQ(after.IsChecked(), !c.before);
        EXPECT_EQ(after.IsCheckedInMenu(), !c.before);
        EXPECT_FALSE(after.IsEnabled()) << "the update slot leaves the enabled state to the router";
    }
    // The gap items: one ticked at a time.
    using GapSlot = std::pair<Slot, Update>;
    // The position in this table is also the expected number of the gap, compared with m_gapValue
    // below, so the rows must stay in the order 0 disabled, 1 small, 2 medium, 3 large.
    const GapSlot gaps[] = {{&M::OnAutoGapDisabled, &M::OnUpdateAutoGapDisabled},
                            {&M::OnAutoGapSmall, &M::OnUpdateAutoGapSmall},
                            {&M::OnAutoGapMedium, &M::OnUpdateAutoGapMedium},
                            {&M::OnAutoGapLarge, &M::OnUpdateAutoGapLarge}};
    // The default is large, 3, so the first pass moves from 3 to 0 and each later pass moves on by
    // one: no pass chooses the gap already set. With chosen 2, the medium item is ticked and items
    // 0, 1 and 3 are not.
    for (int chosen = 0; chosen < 4; ++chosen) {
        (manager.get()->*gaps[chosen].first)();
        EXPECT_EQ(int(Settings().m_gapValue), chosen);
        for (int i = 0; i < 4; ++i) {
            GUT_CmdUI item;
            (manager.get()->*gaps[i].second)(&item);
            EXPECT_EQ(item.IsCheckedInMenu(), i == chosen) << chosen << " " << i;
        }
    }
}

TEST_F(ToolSettings, StateItemsAndTheirTexts)
{
    using Slot = void (M::*)();
    using Update = void (M::*)(GUT_CmdUI*);
    // `before` is the state when the row's turn comes, not always the default. The last two rows
    // share one option: it starts on, the fourth row turns it off, and so the fifth, the menu
    // variant, starts at false and turns it on again. Moving or removing either row changes what
    // the other must expect.
    struct Case {
        const char* name;
        Slot toggle;
        Update update;
        const char* what;
        bool before;
    } cases[] = {
        {"draw behind", &M::OnDrawBehindLayer, &M::OnUpdateDrawBehindLayer, "Draw Behind", false},
        {"transform panel content", &M::OnTransformPanelAndContent, &M::OnUpdateTransformPanelAndContent,
         "Transform panel content", false},
        {"automatic alignment", &M::OnAutoAlignmentSnap, &M::OnUpdateAutoAlignmentSnap, "Automatic Alignment", true},
        {"automatic spacing", &M::OnAutoSpacingSnapping, &M::OnUpdateAutoSpacingSnapping, "Automatic Spacing", true},
        {"automatic spacing (menu)", &M::OnAutoSpacingSnappingMenu, &M::OnUpdateAutoSpacingSnappingMenu,
         "Automatic Spacing", false},
    };
    // The text names what a click would do, so it is the reverse of the state: an option that is
    // on reads "Turn Off ...".
    auto text = [](bool on, const char* what) {
        return UT_String(std::string(on ? "Turn Off " : "Turn On ") + what);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each pass, because the previous one ended on the bitmap element, where the
        // state would read false.
        project.Choose(project.vector);
        GUT_CmdUI item;
        (manager.get()->*c.update)(&item);
        EXPECT_EQ(item.IsChecked(), c.before);
        EXPECT_FALSE(item.IsCheckedInMenu());
        EXPECT_EQ(item.GetText(), text(c.before, c.what));
        (manager.get()->*c.toggle)();
        GUT_CmdUI after;
        (manager.get()->*c.update)(&after);
        EXPECT_EQ(after.IsChecked(), !c.before);
        EXPECT_EQ(after.GetText(), text(!c.before, c.what));
        // On a bitmap element the state reads false whatever the option.
        project.Choose(project.bitmap);
        GUT_CmdUI bitmap;
        (manager.get()->*c.update)(&bitmap);
        // The rows that start off carry this check. After its toggle "draw behind" is on and reads
        // "Turn Off Draw Behind" for the vector element, yet the bitmap gives unchecked and "Turn
        // On Draw Behind".
        EXPECT_FALSE(bitmap.IsChecked());
        EXPECT_EQ(bitmap.GetText(), text(false, c.what));
    }
    project.Choose(project.vector);

    // Show strokes: "Show %S" / "Hide %S" with the product's strokes string.
    GUT_CmdUI strokes;
    manager->OnUpdateCommandShowHideStroke(&strokes);
    EXPECT_EQ(strokes.GetText(), UT_String("Show Stro&kes"));
    EXPECT_FALSE(strokes.IsChecked());
    ViewDouble view;
    manager->SetDrawingView(&view);
    manager->OnCommandShowHideStroke();
    // Exactly one redraw request for one toggle.
    EXPECT_EQ(view.invalidations, 1);
    GUT_CmdUI hide;
    manager->OnUpdateCommandShowHideStroke(&hide);
    EXPECT_EQ(hide.GetText(), UT_String("Hide Stro&kes"));
    EXPECT_TRUE(hide.IsChecked());
    EXPECT_FALSE(hide.IsCheckedInMenu());
    // The view is a local and goes at the end of this body, while the manager lives on until
    // TearDown, so it must not keep the pointer.
    manager->SetDrawingView(nullptr);
}

TEST_F(ToolSettings, SpacingItems)
{
    using Slot = void (M::*)();
    using Update = void (M::*)(GUT_CmdUI*);
    struct Item {
        Slot set;
        Update update;
        int spacing;
    } items[] = {{&M::OnScapingAutoSnapZero, &M::OnUpdateScapingAutoSnapZero, 0},
                 {&M::OnScapingAutoSnapSmall, &M::OnUpdateScapingAutoSnapSmall, 75},
                 {&M::OnScapingAutoSnapMedium, &M::OnUpdateScapingAutoSnapMedium, 150},
                 {&M::OnScapingAutoSnapLarge, &M::OnUpdateScapingAutoSnapLarge, 250}};
    // The items are enabled when automatic spacing is on, for either kind of element; a tick needs
    // a vector element as well.
    struct Case {
        const char* name;
        AS_DopeSheetLevelObj* element;
        bool automatic;
        bool enabled;
        bool ticks;
    } cases[] = {
        {"vector, automatic spacing", project.vector, true, true, true},
        {"vector, no automatic spacing", project.vector, false, false, false},
        {"bitmap, automatic spacing", project.bitmap, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project.Choose(c.element);
        Settings().SetAutoSpacingSnapping(c.automatic);
        for (const Item& chosen : items) {
            (manager.get()->*chosen.set)();
            // The spacing is taken in all three cases, even where the items are disabled or show
            // no tick.
            EXPECT_EQ(Settings().GetSpacingForAutoSnap(), chosen.spacing);
            for (const Item& i : items) {
                GUT_CmdUI item;
                (manager.get()->*i.update)(&item);
                EXPECT_EQ(item.IsEnabled(), c.enabled);
                // The rows are compared by address, so both loops must go by reference. With 75
                // chosen on the vector element and automatic spacing on, only the 75 item is
                // ticked; on the bitmap all four are enabled and none is ticked.
                EXPECT_EQ(item.IsCheckedInMenu(), c.ticks && &i == &chosen) << i.spacing;
            }
        }
    }
    project.Choose(project.vector);
}

// Records the pen updates.
class PenObserver : public GR_PenStyleObserverInterface {
public:
    // Keeps a copy of each update, so a test can look at it after the notifying call has returned.
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override { updates.push_back(data); }
    std::vector<OB_PenStyleUpdateData> updates;
};

TEST_F(ToolSettings, ApplyTabletPressureTogglesThePenAndSendsAnUpdateOfKind4)
{
    CPenStyle pen;
    pen.SetPressure(true);
    GR_PenStyleObservable& pens = GR_GlobalPenStyleObservable();
    // The pen in force is shared state outside the fixture. It is replaced by a local pen for this
    // test and put back at the end.
    CPenStyle* previous = pens.m_penInForce;
    pens.m_penInForce = &pen;
    PenObserver observer;
    pens.AddObserver(&observer);

    GUT_CmdUI before;
    manager->OnUpdateApplyTabletPressure(&before);
    EXPECT_TRUE(before.IsCheckedInMenu());
    // Unlike the snap and merge items, this update slot does set the enabled state.
    EXPECT_TRUE(before.IsEnabled());
    manager->OnApplyTabletPressure();
    EXPECT_FALSE(pen.GetPressure());
    // Guards the index below as well: there must be one update, no more and no fewer.
    ASSERT_EQ(observer.updates.size(), 1u);
    EXPECT_EQ(observer.updates[0].kind, 4);
    EXPECT_FALSE(observer.updates[0].flags[0]);
    EXPECT_TRUE(observer.updates[0].flags[1]);
    EXPECT_TRUE(observer.updates[0].flags[2]);
    EXPECT_TRUE(observer.updates[0].flags[3]);
    GUT_CmdUI after;
    manager->OnUpdateApplyTabletPressure(&after);
    EXPECT_FALSE(after.IsChecked());
    EXPECT_TRUE(after.IsEnabled());
    // The contexts took the pen in force.
    EXPECT_FALSE(manager->GetToolContext(1)->GetPenStyle().GetPressure());

    // The observer and the pen are locals, so the observable must let go of both before they leave
    // scope.
    pens.RemoveObserver(&observer);
    pens.m_penInForce = previous;
}

} // namespace
