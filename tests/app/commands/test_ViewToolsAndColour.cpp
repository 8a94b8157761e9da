// The twin view tools with recording managers (zoom and hand switching both
// views while the current manager stays, the five steps of cycling zoom,
// the update slots asking both), the colour picker's hand-over to the pen
// style on a real palette list, and the velocity editor command.
#include "app/commands/AppCommandSupport.h"
#include "app/document/VZSDocument.h"

#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "vector/graphics/CPenStyle.h"

namespace {

// Drives MainApplication's command handlers and update slots directly, then reads back the tool
// ids, pen, palettes or window they should have changed. The order of calls is checked through
// text logs, and pen notices through an observer that stores them. Much of the state is global
// (logs, configuration, the pen in force), so tests clear a log just before the command they
// measure and put changed globals back.
class ViewTools : public AppCommandTest {};

TEST_F(ViewTools, ZoomAndHandSwitchBothViewsAndKeepTheCurrentManager)
{
    // Zoom is tool 24 in the drawing view and 9 in the scene view, the hand 1 and 8. Each command
    // runs once with either manager current, since the result must not depend on where it starts.
    const struct {
        bool drawingCurrent;
        void (MainApplication::*command)();
        int drawingTool;
        int sceneTool;
    } cases[] = {
        {false, &MainApplication::OnZoomTool, 24, 9},
        {true, &MainApplication::OnZoomTool, 24, 9},
        {false, &MainApplication::OnGrabberTool, 1, 8},
        {true, &MainApplication::OnGrabberTool, 1, 8},
    };
    for (const auto& c : cases) {
        drawing()->SetCurrentToolManager(c.drawingCurrent);
        // Neither command selects 3 or 2, so a view that was left out keeps its old number and
        // fails the check.
        drawing()->toolId = 3;
        scene()->toolId = 2;
        // Making a manager current is logged too, so the setup's own entries must go before the
        // command runs.
        ToolLog().clear();
        (App()->*c.command)();
        EXPECT_EQ(drawing()->toolId, c.drawingTool);
        EXPECT_EQ(scene()->toolId, c.sceneTool);
        EXPECT_EQ(drawing()->IsCurrentToolManager(), c.drawingCurrent) << c.drawingTool;
        EXPECT_EQ(scene()->IsCurrentToolManager(), !c.drawingCurrent) << c.drawingTool;
        // The last entry shows that the manager current at the start is also the last one made
        // current.
        EXPECT_EQ(ToolLog().last(), c.drawingCurrent ? "drawing current" : "scene current");
    }
}

TEST_F(ViewTools, CyclingZoomFromTheCameraViewsHandFollowsFiveSteps)
{
    scene()->SetCurrentToolManager(true);
    // Both views start on their hand tools, 1 and 8, so the first cycle leads to zoom.
    drawing()->toolId = 1;
    scene()->toolId = 8;
    ToolLog().clear();
    App()->OnCycleZoom();
    // The drawing manager is made current first because the cycle is its own: it goes from 1 to
    // 24, the scene view copies the result as 9, and only then does the scene manager become
    // current again.
    EXPECT_EQ(ToolLog(), (QStringList{"drawing current", "drawing cycles to 24", "scene zoom", "scene current"}));
    EXPECT_EQ(scene()->toolId, 9) << "the camera view follows the drawing view";
    EXPECT_TRUE(scene()->IsCurrentToolManager());

    // Again: to the hand tools, still from the camera view.
    ToolLog().clear();
    App()->OnCycleZoom();
    EXPECT_EQ(ToolLog(), (QStringList{"drawing current", "drawing cycles to 1", "scene hand", "scene current"}));

    // From the drawing view with another scene tool: no switch first, the
    // drawing manager stays current.
    drawing()->SetCurrentToolManager(true);
    // Scene tool 4 is neither hand nor zoom. The drawing tool is still 1 from the second cycle, so
    // this one goes to 24 and pulls the scene view to zoom whatever it held.
    scene()->toolId = 4;
    ToolLog().clear();
    App()->OnCycleZoom();
    EXPECT_EQ(ToolLog(), (QStringList{"drawing cycles to 24", "scene zoom", "drawing current"}));
    EXPECT_TRUE(drawing()->IsCurrentToolManager());
}

TEST_F(ViewTools, UpdateSlotsAskBothManagers)
{
    // A fresh GUT_CmdUI for each call keeps one slot's enabling or check mark from leaking into
    // the next.
    auto run = [](void (MainApplication::*u)(GUT_CmdUI*)) {
        GUT_CmdUI cmd;
        (App()->*u)(&cmd);
        return std::make_pair(cmd.IsEnabled(), cmd.IsCheckedInMenu());
    };
    // One enabled manager is enough to enable the command, and one view holding the tool is enough
    // to check it. The third row is disabled yet keeps the hand check for scene tool 8; in the
    // last, drawing tool 1 checks the hand while scene tool 9 checks zoom.
    const struct {
        bool drawingDisabled, sceneDisabled;
        int drawingTool, sceneTool;
        bool enabled, zoomCheck, handCheck;
    } cases[] = {
        {false, false, 0, 0, true, false, false},
        {true, false, 24, 0, true, true, false},
        {true, true, 0, 8, false, false, true},
        {false, true, 1, 9, true, true, true},
    };
    for (const auto& c : cases) {
        drawing()->disabled = c.drawingDisabled;
        scene()->disabled = c.sceneDisabled;
        drawing()->toolId = c.drawingTool;
        scene()->toolId = c.sceneTool;
        EXPECT_EQ(run(&MainApplication::OnUpdateZoomTool), std::make_pair(c.enabled, c.zoomCheck));
        EXPECT_EQ(run(&MainApplication::OnUpdateGrabberTool), std::make_pair(c.enabled, c.handCheck));
    }
}

TEST_F(ViewTools, WithoutTheHandToolConfiguredItsCommandDoesNothing)
{
    // This table is static and outlives the test, so the old value goes back before the
    // expectations run.
    auto& bools = UT_Config<UT_ConfigCore>::_boolConfigs;
    const bool before = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool37_GrabberTool);
    bools[UT_ConfigCore::kBool37_GrabberTool] = false;
    drawing()->toolId = 3;
    ToolLog().clear();
    App()->OnGrabberTool();
    GUT_CmdUI cmd;
    // Starts enabled, so a disabled result can only come from the slot.
    cmd.SetEnabled(true);
    App()->OnUpdateGrabberTool(&cmd);
    bools[UT_ConfigCore::kBool37_GrabberTool] = before;
    EXPECT_FALSE(cmd.IsEnabled());
    EXPECT_EQ(drawing()->toolId, 3);
    EXPECT_TRUE(ToolLog().isEmpty()) << "the managers are not asked";
}

// Counts what the pen-style channel sends.
class PenRecorder : public GR_PenStyleObserverInterface {
public:
    // The observable is handed this object's address, so the destructor must take it out again
    // before the recorder goes out of scope.
    PenRecorder() { GR_GlobalPenStyleObservable().AddObserver(this); }
    ~PenRecorder() override { GR_GlobalPenStyleObservable().RemoveObserver(this); }
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override { notices.push_back(data); }
    std::vector<OB_PenStyleUpdateData> notices;
};

class Colour : public AppCommandTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the palette list below is reached through the working
        // document.
        AppCommandTest::SetUp();
        // Saved before the assertions, because TearDown runs even when one of them fails and would
        // otherwise restore a null pen.
        m_previousPen = GR_GlobalPenStyleObservable().m_penInForce;
        // A colour change reaches the pen manager too, whose pens the next
        // document keeps: their colours come back afterwards.
        m_brushColour = GR_GlobalPenStyleManager().GetBrushPen().GetColorID();
        m_eraserColour = GR_GlobalPenStyleManager().GetEraserPen().GetColorID();
        GR_GlobalPenStyleObservable().m_penInForce = &pen;
        palettes = App()->GetWorkingDoc()->GetAnimationSet()->GetCurrentPaletteList();
        ASSERT_NE(palettes, nullptr);
        ASSERT_NE(palettes->GetPalette(0u), nullptr);
    }
    void TearDown() override
    {
        // The global pointer refers to this fixture's own pen member and would dangle once the
        // fixture is destroyed.
        GR_GlobalPenStyleObservable().m_penInForce = m_previousPen;
        GR_GlobalPenStyleManager().GetBrushPen().SetColorID(m_brushColour);
        GR_GlobalPenStyleManager().GetEraserPen().SetColorID(m_eraserColour);
        AppCommandTest::TearDown();
    }
    CPenStyle pen;
    CM_PaletteList* palettes = nullptr;

private:
    CPenStyle* m_previousPen = nullptr;
    CM_ColorId_t m_brushColour{};
    CM_ColorId_t m_eraserColour{};
};

TEST_F(Colour, ANewColourGoesIntoTheFirstPaletteAndBecomesThePensColour)
{
    CM_Palette* first = palettes->GetPalette(0u);
    const size_t before = first->Size();
    // An unusual colour, meant to match no palette entry, so that it has to be added.
    const CM_Rgba odd(13, 171, 29, 255);
    PenRecorder recorder;
    App()->ChangeCurrentColor(odd);
    ASSERT_EQ(first->Size(), before + 1);
    // The new colour is appended, so the last entry is the one the pen must now refer to by id.
    const CM_BaseColorObj* added = first->GetColors().back();
    EXPECT_EQ(added->GetName(), "Auto");
    EXPECT_EQ(pen.GetColorID(), added->GetColorId());
    ASSERT_EQ(recorder.notices.size(), 1u);
    const OB_PenStyleUpdateData& d = recorder.notices[0];
    EXPECT_EQ(d.kind, OB_PenStyleUpdateData::PenColourChanged);
    EXPECT_EQ(d.value1, 0);
    EXPECT_EQ(d.value2, 1);
    for (bool f : d.flags)
        EXPECT_TRUE(f) << "every apply flag is set in this product";

    // The pen's own colour again: nothing changes, nothing is sent.
    App()->ChangeCurrentColor(odd);
    EXPECT_EQ(first->Size(), before + 1) << "found, not added again";
    EXPECT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(pen.GetColorID(), added->GetColorId());
}

TEST_F(Colour, WithoutAPenOrADocumentNothingIsSent)
{
    PenRecorder recorder;
    GR_GlobalPenStyleObservable().m_penInForce = nullptr;
    App()->ChangeCurrentColor(CM_Rgba(1, 2, 3, 255));
    // The pen returns before the document closes, so the second call lacks only the document.
    GR_GlobalPenStyleObservable().m_penInForce = &pen;
    CloseDocument();
    App()->ChangeCurrentColor(CM_Rgba(4, 5, 6, 255));
    EXPECT_TRUE(recorder.notices.empty());
}

// Until a colour panel chooses a colour, a pen of "NoColor" (whose brush
// strokes, paint and text fill nothing) takes "DefaultColor", which every
// palette list resolves: no palette colour is added. Another colour stays.
TEST_F(Colour, APenOfNoColourTakesTheDefaultColourAndThePalettesStayAsTheyAre)
{
    CM_Palette* first = palettes->GetPalette(0u);
    const size_t before = first->Size();
    PenRecorder recorder;
    pen.SetColorID(kCM_NoColorId);
    MainApplication::GiveDrawingColourIfNone();
    EXPECT_EQ(pen.GetColorID(), kCM_DefaultColorId);
    EXPECT_EQ(first->Size(), before);
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].kind, OB_PenStyleUpdateData::PenColourChanged);
    // Unlike ChangeCurrentColor, which sets all the flags, this changes the pen alone and leaves
    // selected artwork as it is.
    for (bool f : recorder.notices[0].flags)
        EXPECT_FALSE(f) << "nothing selected takes the colour";

    // With a real palette colour the call must neither touch the pen nor send anything, so the
    // count stays at the one notice from before.
    const CM_ColorId_t chosen = first->GetColors().front()->GetColorId();
    pen.SetColorID(chosen);
    MainApplication::GiveDrawingColourIfNone();
    EXPECT_EQ(pen.GetColorID(), chosen);
    EXPECT_EQ(recorder.notices.size(), 1u);

    // Without a pen in force the call returns quietly.
    GR_GlobalPenStyleObservable().m_penInForce = nullptr;
    MainApplication::GiveDrawingColourIfNone();
    GR_GlobalPenStyleObservable().m_penInForce = &pen;
    EXPECT_EQ(recorder.notices.size(), 1u);
}

class VelocityEditor : public AppCommandTest {};

TEST_F(VelocityEditor, TheCurveEditorWindowComesBackNormalOnTheVelocityCurve)
{
    SUI_FunctionEditorWndInterface* window = App()->FunctionEditorWindow();
    ASSERT_NE(window, nullptr);
    QWidget* widget = window->widget();
    // Minimised first, so the command has to restore the window as well as show it.
    widget->showMinimized();
    EditorLog().clear();
    App()->OnEditVelocity();
    EXPECT_EQ(LogLinesStarting({"curve editor shows"}), QStringList{"curve editor shows curve 5"});
    EXPECT_FALSE(widget->isHidden());
    EXPECT_FALSE(widget->window()->isMinimized());
    // Enabled only with an element under the cursor that moves on a peg.
    AddDrawing("A", "AA");
    GUT_CmdUI cmd;
    cmd.SetEnabled(true);
    App()->OnUpdateEditVelocity(&cmd);
    // The expected value is read from the same global cell iterator, so the check holds whether or
    // not the new drawing moves on a peg.
    EXPECT_EQ(cmd.IsEnabled(), AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr() != nullptr);
    AS_GlobalCellIteratorObservable.ResetCompOrder();
    App()->OnUpdateEditVelocity(&cmd);
    EXPECT_FALSE(cmd.IsEnabled()) << "no element under the cursor";
    widget->hide();
}

} // namespace
