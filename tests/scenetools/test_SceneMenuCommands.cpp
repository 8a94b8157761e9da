// The scene menu commands of the scene tool manager with its real tools,
// without windows: tool items by focus and selection, display toggles, the
// current camera, motion-point navigation and delete, flips and keyframes,
// each edit one undo step through the round trip.
#include "SceneCommandTestSupport.h"
#include "views/ToolTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CmdUI.h"
#include "render/VL_View.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/TL_TimelineCommHandlerQTIntr.h"

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using M = SP_ScenePlanningToolManager;
using Strings = std::vector<std::string>;

// Counts the repaints the manager asks of the three views.
class CountingSceneView : public CSceneViewInterface {
public:
    // Takes ownership of the raw pointer it is given, so a caller passes a fresh object from new
    // and must not delete it.
    explicit CountingSceneView(VL_View* parameters) : parameters(parameters) {}
    CGraphicOps* GetGrOps() override { return nullptr; }
    // This is the counted call. Repaint below is empty, so a manager that only called Repaint
    // would leave the count where it was.
    void InvalidateCanvas() override { ++invalidations; }
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    VL_View* GetViewParameters() override { return parameters.get(); }
    bool BuildPickingCanvas() override { return false; }
    CScenePickableInterface* PerformPicking(const UT_Point&, bool) override { return nullptr; }
    void SetDrawSelectionAndDecorationNow(bool) override {}
    void ValidatePosition() override {}
    void Repaint() override {}

    std::unique_ptr<VL_View> parameters;
    int invalidations = 0;
};

// The timeline's command handler as the scene tools see it: every call
// recorded.
class RecordingTimelineHandler : public TL_TimelineCommHandlerQTIntr {
public:
    // The two setters leave no entry in the call list, so an empty list means that no edit or
    // query call arrived, whatever was attached.
    void SetTimeline(TL_TimelineInterface*) override {}
    void SetDopeSheet(CDopeSheetObj*) override {}
    void OnDelete() override { calls.push_back("delete"); }
    bool IsDeletePossible() override
    {
        // The question is logged before the answer is given, so a refused delete leaves a trace
        // too and a test can tell "asked and refused" from "never asked".
        calls.push_back("can delete");
        return deletePossible;
    }
    void OnSelectAll() override { calls.push_back("select all"); }
    void OnDeselectAll() override { calls.push_back("deselect all"); }
    void OnUpdateDeselectAll(GUT_CmdUI* cmd) override
    {
        calls.push_back("update deselect");
        cmd->SetEnabled(false);
    }
    Strings calls;
    bool deletePossible = true;
};

// Selection notices (kind 2, value -1) of the cell cursor.
class SelectionNotices : public AS_CellIteratorObserverInterface {
public:
    // Registration lasts exactly as long as the object: the constructor adds it and the destructor
    // removes it. A test therefore creates it after its own setup selections, so that those are
    // not counted.
    SelectionNotices() { AS_GlobalCellIteratorObservable.AddObserver(this); }
    ~SelectionNotices() override { AS_GlobalCellIteratorObservable.RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        if (data.m_state == AS_CellIteratorObserverData::SelectionChanged && data.m_value == -1)
            ++count;
    }
    int count = 0;
};

// The drawing view holding the focus.
class FocusedDrawingView : public CCanvasViewInterface {
public:
    CGraphicOps* GetGrOps() override { return nullptr; }
    void InvalidateCanvas() override {}
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    VL_View* GetViewParameters() override { return &view; }
    // Held by value, and GetViewParameters hands out its address, so that pointer is good only
    // while this object lives.
    VL_DrawingView view;
};

// Runs one update handler on a fresh command object. The enabled state beforehand is chosen by the
// caller so that a test can tell a state the handler wrote from one it left alone: expecting false
// after starting with true proves that the handler disabled the item.
GUT_CmdUI Update(M& manager, void (M::*update)(GUT_CmdUI*), bool enabledBefore = false)
{
    GUT_CmdUI cmd;
    cmd.SetEnabled(enabledBefore);
    (manager.*update)(&cmd);
    return cmd;
}

std::string Text(const GUT_CmdUI& cmd) { return cmd.GetText().utf8(); }

// Gives each test a manager built on the base fixture's project and settings, with three counting
// views attached. Some tests call TearDown and SetUp themselves to get a new project between rows,
// so the two must stay repeatable as a pair.
class SceneMenuCommands : public SceneCommandTest {
protected:
    void SetUp() override
    {
        // The base runs first because the manager below is built from its project and settings.
        SceneCommandTest::SetUp();
        tools = std::make_unique<M>(project.get(), settings.get());
        views.push_back(std::make_unique<CountingSceneView>(new VL_CameraView));
        views.push_back(std::make_unique<CountingSceneView>(new VL_TopView));
        views.push_back(std::make_unique<CountingSceneView>(new VL_SideView));
        // The manager gets bare pointers while the views vector keeps the ownership, with index 0
        // for the camera, 1 for the top and 2 for the side view.
        tools->SetCameraView(views[0].get());
        tools->SetTopView(views[1].get());
        tools->SetSideView(views[2].get());
        tools->SetCurrentToolManager(true);
    }
    void TearDown() override
    {
        // The manager goes first, while the views it was given and the base's project and settings
        // still exist. The base is torn down last for the same reason.
        tools.reset();
        views.clear();
        SceneCommandTest::TearDown();
    }
    // Sums the three counters, which are never reset between commands. Tests therefore take the
    // sum before a command and compare it with the sum after.
    int Repaints() const
    {
        int n = 0;
        for (const auto& v : views)
            n += v->invalidations;
        return n;
    }
    // Also moves the current frame, to 0 when none is given. A test that depends on the frame must
    // pass it here or set it afterwards.
    void Select(AS_DopeSheetLevelObj* level, int frame = 0)
    {
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
    }
    // Selects the level first and then a point on it. The current frame is read and passed back
    // in, because Select would otherwise reset it to 0.
    void SelectPoint(AS_DopeSheetLevelObj* level, int point)
    {
        Select(level, AS_GlobalCellIteratorObservable.GetCurrentFrame());
        AS_GlobalCellIteratorObservable.SelectSplinePoint(level, point);
    }
    size_t UndoCount() const { return project->GetUndoRedoManager()->GetUndoCount(); }
    std::string UndoLabel() const { return project->GetUndoRedoManager()->GetUndoLabel().utf8(); }

    std::unique_ptr<M> tools;
    // Declared after the manager, so plain member destruction would delete the views first. The
    // explicit resets in TearDown give the opposite order.
    std::vector<std::unique_ptr<CountingSceneView>> views;
};

} // namespace

// ---------------------------------------------------------------- tool items

TEST_F(SceneMenuCommands, ToolItemsFollowTheFocusedViewTheToolAndTheSelection)
{
    GatewayDouble gateway;
    FocusedDrawingView drawingView;
    struct Row {
        void (M::*command)();
        void (M::*update)(GUT_CmdUI*);
        int tool;
        bool refusedWithDrawingFocus; // rotate and skew do nothing then
        bool viewTool;                // grabber and zoom: only the check
    };
    const std::vector<Row> rows = {
        {&M::OnSceneSelectTool, &M::OnUpdateSceneSelectTool, 1, false, false},
        {&M::OnTransformTool, &M::OnUpdateTransformTool, 2, false, false},
        {&M::OnStaticTransformTool, &M::OnUpdateStaticTransformTool, 3, false, false},
        {&M::OnRotateTool, &M::OnUpdateRotateTool, 4, true, false},
        {&M::OnScaleTool, &M::OnUpdateScaleTool, 5, false, false},
        {&M::OnSkewTool, &M::OnUpdateSkewTool, 6, true, false},
        {&M::OnMotionTool, &M::OnUpdateMotionTool, 7, false, false},
        {&M::OnSceneGrabberTool, &M::OnUpdateSceneGrabberTool, 8, false, true},
        {&M::OnSceneZoomTool, &M::OnUpdateSceneZoomTool, 9, false, true},
    };
    for (bool drawingFocus : {false, true}) {
        gateway.focusView = drawingFocus ? &drawingView : nullptr;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.tool) + (drawingFocus ? " drawing view focused" : " no focus"));
            // The starting tool must differ from the row's own tool, or a command that did nothing
            // would pass. Scale serves for every row but its own, which starts from the motion
            // point tool.
            tools->SelectTool(M::kScale);
            if (row.tool == M::kScale)
                tools->SelectTool(M::kMotionPoints);
            // Cleared so that the check below shows the command itself making this manager the
            // current one, and a refused command leaving it alone.
            tools->SetCurrentToolManager(false);
            const int before = tools->GetCurrentToolID();
            (tools.get()->*row.command)();
            // Only rotate and skew with the drawing view focused are refused. The tool then stays
            // the one read into before: for rotate, that is scale, 5.
            const bool refused = drawingFocus && row.refusedWithDrawingFocus;
            EXPECT_EQ(tools->GetCurrentToolID(), refused ? before : row.tool);
            EXPECT_EQ(tools->IsCurrentToolManager(), !refused);
            // Both starting states are tried. A view tool must give back whichever it got, while
            // the other items must overwrite it with the same answer each time.
            for (bool presetEnabled : {false, true}) {
                const GUT_CmdUI cmd = Update(*tools, row.update, presetEnabled);
                if (row.viewTool) {
                    EXPECT_EQ(cmd.IsEnabled(), presetEnabled) << "the enabled state is left alone";
                    EXPECT_TRUE(cmd.IsChecked());
                    EXPECT_TRUE(cmd.IsCheckedInMenu());
                } else {
                    EXPECT_EQ(cmd.IsEnabled(), !drawingFocus);
                    // With the drawing view focused the item is unchecked even where the command
                    // did take its tool: the select row then has tool 1 current, yet disabled and
                    // without a check.
                    EXPECT_EQ(cmd.IsChecked(), !drawingFocus && !refused);
                    EXPECT_EQ(cmd.IsCheckedInMenu(), !drawingFocus && !refused);
                }
            }
        }
    }
}

// The one command picks its tool from the selected level: the shadow effect gives the drop shadow
// tool, a peg or an element gives the static transform tool.
TEST_F(SceneMenuCommands, TheStaticTransformCommandTakesTheShadowToolForAnEffectAndKeepsItsCheck)
{
    struct Row {
        AS_DopeSheetLevelObj* selected;
        int tool;
    };
    for (const Row& row : {Row{shadowLevel, M::kDropShadow}, Row{peg, M::kStaticTransform},
                           Row{element, M::kStaticTransform}}) {
        SCOPED_TRACE(row.tool);
        // Reset for each row, so that the tool found afterwards comes from this row's command and
        // not from the previous one.
        tools->SelectTool(M::kScale);
        Select(row.selected);
        tools->OnStaticTransformTool();
        EXPECT_EQ(tools->GetCurrentToolID(), row.tool);
        const GUT_CmdUI cmd = Update(*tools, &M::OnUpdateStaticTransformTool);
        EXPECT_TRUE(cmd.IsEnabled());
        // In the shadow row the current tool is the drop shadow tool, so the item has to count
        // that tool as its own as well. The plain transform item must not.
        EXPECT_TRUE(cmd.IsChecked());
        EXPECT_FALSE(Update(*tools, &M::OnUpdateTransformTool).IsChecked());
    }
}

// ---------------------------------------------------------------- display toggles

TEST_F(SceneMenuCommands, DisplayTogglesFlipTheirSettingAndShowTheirTexts)
{
    // A row pairs a button command with its menu twin, which is null where there is none. The
    // texts name what the next click will do, so textOn, shown while the setting is on, offers to
    // turn it off.
    struct Row {
        const char* name;
        void (M::*command)();
        void (M::*update)(GUT_CmdUI*);
        void (M::*menuCommand)();
        void (M::*menuUpdate)(GUT_CmdUI*);
        bool (SPO_SettingsMgr::*get)() const;
        const char* textOn;
        const char* textOff;
        bool repaints;
    };
    // The effects row reads the other way round from the rest: its setting is on when effects are
    // disabled, so its textOn is the one that says Enable. Peg-only mode is the one row that must
    // not ask for a repaint.
    const std::vector<Row> rows = {
        {"ghosts", &M::OnShowPegGhosts, &M::OnUpdateShowPegGhosts, &M::OnShowPegGhostsMenu,
         &M::OnUpdateShowPegGhostsMenu, &SPO_SettingsMgr::DisplayPegGhosts, "Hide Peg &Ghosts", "Show Peg &Ghosts",
         true},
        {"pivot path", &M::OnShowPivotPath, &M::OnUpdateShowPivotPath, &M::OnShowPivotPathMenu,
         &M::OnUpdateShowPivotPathMenu, &SPO_SettingsMgr::DisplayPivotPath, "Hide &Pivot Path", "Show &Pivot Path",
         true},
        {"arms", &M::OnShowElementsArms, &M::OnUpdateShowElementsArms, &M::OnShowElementsArmsMenu,
         &M::OnUpdateShowElementsArmsMenu, &SPO_SettingsMgr::ShowElementArms, "Hide &Elements Arms",
         "Show &Elements Arms", true},
        {"frame markers", &M::OnShowFrames, &M::OnUpdateShowFrames, nullptr, nullptr,
         &SPO_SettingsMgr::DisplayPegTicks, "Hide &Frame Markers", "Show &Frame Markers", true},
        {"effects", &M::OnDisableAllEffects, &M::OnUpdateDisableAllEffects, nullptr, nullptr,
         &SPO_SettingsMgr::DisableAllEffects, "Enable &All Effects", "Disable &All Effects", true},
        {"peg-only", &M::OnPegOnlyMode, &M::OnUpdatePegOnlyMode, nullptr, nullptr, &SPO_SettingsMgr::IsPegOnlyMode,
         "Turn Off &Peg-Only Mode", "Turn On &Peg-Only Mode", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Two rounds bring each setting back to where it began, so both texts are seen whichever
        // way it starts. A setting that starts off goes on, then off again.
        for (int round = 0; round < 2; ++round) {
            const bool was = (settings.get()->*row.get)();
            const int repaints = Repaints();
            // The plain command one round, the menu twin the other.
            const bool viaMenu = round == 1 && row.menuCommand;
            (tools.get()->*(viaMenu ? row.menuCommand : row.command))();
            const bool now = (settings.get()->*row.get)();
            EXPECT_EQ(now, !was);
            // Compared as an equality, so it also fails when a row marked as not repainting does
            // repaint. How many repaints are asked for does not matter.
            EXPECT_EQ(Repaints() > repaints, row.repaints);
            const GUT_CmdUI plain = Update(*tools, row.update);
            EXPECT_EQ(plain.IsChecked(), now);
            EXPECT_FALSE(plain.IsCheckedInMenu()) << "the button's check only";
            EXPECT_EQ(Text(plain), now ? row.textOn : row.textOff);
            if (row.menuUpdate) {
                const GUT_CmdUI menu = Update(*tools, row.menuUpdate);
                // The menu twin carries the state in its text alone, which must match the button's
                // text, and sets no check.
                EXPECT_FALSE(menu.IsChecked());
                EXPECT_EQ(Text(menu), Text(plain));
            }
        }
    }
    // All pegs: a check mark, also in menus, and no text.
    EXPECT_FALSE(settings->DisplayAllPegs());
    tools->OnShowAllPegs();
    EXPECT_TRUE(settings->DisplayAllPegs());
    const GUT_CmdUI all = Update(*tools, &M::OnUpdateShowAllPegs);
    EXPECT_TRUE(all.IsChecked());
    EXPECT_TRUE(all.IsCheckedInMenu());
    EXPECT_TRUE(all.GetText().empty());
}

// Every command slot of the manager has one action naming it by target (paste
// special, which takes the dialog, comes through the views' Edit item).
TEST_F(SceneMenuCommands, EveryCommandSlotHasOneActionOfTheManagersTarget)
{
    QFile file(RM_CoreResource::RM_GetResourcePath(UT_String("actions.xml")).ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&file));
    // Counts actions per slot signature, so that a slot named twice shows up as well as one that
    // is missing.
    std::map<std::string, int> uses;
    const QDomNodeList list = doc.elementsByTagName("action");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        if (e.attribute("target") == "ScenePlanningToolManager")
            ++uses[e.attribute("slot").toStdString()];
    }
    const std::vector<std::string> commands = {
        "cut()", "copy()", "paste()", "OnEditPasteSpecialAgain()", "OnClear()", "selectAll()", "deselect()",
        "OnShowAllPegs()", "OnShowPivotPath()", "OnShowPegGhosts()", "OnShowElementsArms()", "OnShowPivotPathMenu()",
        "OnShowPegGhostsMenu()", "OnShowElementsArmsMenu()", "OnShowFrames()", "OnDisableAllEffects()",
        "OnSelectCurrentCamera()", "OnSceneSelectTool()", "OnTransformTool()", "OnStaticTransformTool()",
        "OnRotateTool()", "OnScaleTool()", "OnSkewTool()", "OnMotionTool()", "OnSceneZoomTool()",
        "OnSceneGrabberTool()", "OnPegOnlyMode()", "OnElementFlipVertical()", "OnElementFlipHorizontal()",
        "OnPreviousSplinePoint()", "OnNextSplinePoint()", "OnDeleteSplinePoint()", "OnAddLeftKeyframe()",
        "OnAddRightKeyframe()", "OnAddBothKeyframe()", "OnCycleRotate()"};
    // The motion-path point panel's buttons have actions of their own on
    // the menu's navigation and delete slots.
    const std::set<std::string> sharedWithThePanel = {"OnPreviousSplinePoint()", "OnNextSplinePoint()",
                                                      "OnDeleteSplinePoint()"};
    for (const std::string& slot : commands) {
        // Indexing the map adds a zero entry for a slot that no action names, so such a slot fails
        // here with 0 instead of going unnoticed.
        EXPECT_EQ(uses[slot], sharedWithThePanel.count(slot) ? 2 : 1) << slot;
        // The lookup gives -1 for an unknown signature. This catches a slot that is named in the
        // list but is not declared as a slot of the class.
        EXPECT_GE(M::staticMetaObject.indexOfSlot(slot.c_str()), 0) << slot;
    }
    // After the loop every listed command has an entry in the map, so equal sizes mean that the
    // actions name no slot beyond the list. A new slot with an action must be added to the list
    // above.
    EXPECT_EQ(uses.size(), commands.size()) << "an action of the target names no command slot";
}

// Reads the keys of the table line by line and looks up the parts the item texts are built from. A
// whole text such as "Hide Peg &Ghosts" is covered by its pattern "Hide %S" and its noun "Peg
// &Ghosts".
TEST_F(SceneMenuCommands, EveryItemTextIsInTheEnglishTable)
{
    std::ifstream in(std::string(VZ_SOURCE_ROOT) + "/resources/en.lproj/Localizable.strings");
    ASSERT_TRUE(in.good());
    // Matches an entry that stands on one line, key, equals sign, value and semicolon, and
    // captures the key. Escaped quotes are allowed inside both strings. An entry split over two
    // lines would not be found.
    const std::regex line(R"re(^\s*"((?:[^"\\]|\\.)*)"\s*=\s*"(?:[^"\\]|\\.)*"\s*;)re");
    std::set<std::string> keys;
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line))
            keys.insert(m[1]);
    }
    for (const char* text : {"Hide %S", "Show %S", "Enable %S", "Disable %S", "Turn Off %S", "Turn On %S",
                             "Peg &Ghosts", "&Pivot Path", "&Elements Arms", "&Frame Markers", "&All Effects",
                             "&Peg-Only Mode", "&Delete Point", "&Delete", "Flip Vertical", "Flip Horizontal",
                             "Add Keyframe"})
        EXPECT_TRUE(keys.count(text)) << text;
}

// ---------------------------------------------------------------- camera

TEST_F(SceneMenuCommands, SelectCurrentCameraOnlyForACameraOtherThanTheDefault)
{
    ASSERT_NE(scene->GetDefaultCamera(), nullptr);
    // With the default camera as the current one, the command must leave the selected peg alone
    // and send no notice.
    scene->SetCurrentCamera(scene->GetDefaultCamera());
    Select(peg);
    // Created after the peg is selected, so the count starts at 0 for the command under test.
    SelectionNotices notices;
    // Starts enabled here and disabled further down, so in both cases the handler has to change
    // the state to pass.
    EXPECT_FALSE(Update(*tools, &M::OnUpdateSelectCurrentCamera, true).IsEnabled());
    tools->OnSelectCurrentCamera();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), peg);
    EXPECT_EQ(notices.count, 0);

    scene->SetCurrentCamera(camera);
    EXPECT_TRUE(Update(*tools, &M::OnUpdateSelectCurrentCamera).IsEnabled());
    tools->OnSelectCurrentCamera();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), camera);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kCameraLevel));
    // The total since the object was made: none from the refused command above and exactly one
    // from this one, so the selection must not be announced in several steps.
    EXPECT_EQ(notices.count, 1);
}

// ---------------------------------------------------------------- navigation

TEST_F(SceneMenuCommands, MotionPointNavigationTable)
{
    // The element's own path: three points.
    SetPathKeys(element->GetPegMotionPath(),
                {{0, C3DPoint(0, 0, 0)}, {4, C3DPoint(5, 5, 0)}, {8, C3DPoint(9, 0, 0)}});
    // Each row gives a starting selection, the expected state of both items and the point reached
    // by one step each way. An index of -1 means the step must leave the selection as it was.
    struct Row {
        std::string name;
        std::function<void()> select;
        bool previousEnabled, nextEnabled;
        int afterNext, afterPrevious; // selected point index, -1 none
    };
    // With a level but no point selected, next enters at the first point and previous at the last:
    // index 2 for the element's three points, 3 for the peg's four.
    const std::vector<Row> rows = {
        {"element", [&] { Select(element); }, true, true, 0, 2},
        {"peg", [&] { Select(peg); }, true, true, 0, 3},
        {"first point", [&] { SelectPoint(peg, 0); }, false, true, 1, -1},
        {"middle point", [&] { SelectPoint(peg, 2); }, true, true, 3, 1},
        {"last point", [&] { SelectPoint(peg, 3); }, true, false, -1, 2},
        {"camera", [&] { Select(camera); }, false, false, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.select();
        EXPECT_EQ(Update(*tools, &M::OnUpdatePreviousSplinePoint, true).IsEnabled(), row.previousEnabled);
        EXPECT_EQ(Update(*tools, &M::OnUpdateNextSplinePoint, true).IsEnabled(), row.nextEnabled);
        AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
        // Kept for the steps that go nowhere. From the peg's last point, next expects -1, so the
        // index is compared with this one, 3.
        const int before = AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex();
        for (int step : {+1, -1}) {
            // Selected again for each direction, so that the step back starts from the row's own
            // selection and not from where the step forward ended.
            row.select();
            SelectionNotices notices;
            step > 0 ? tools->OnNextSplinePoint() : tools->OnPreviousSplinePoint();
            const int expected = step > 0 ? row.afterNext : row.afterPrevious;
            // Past either end the selection stays as it was.
            EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(),
                      expected >= 0 ? expected : before)
                << "step " << step;
            EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), level);
            // A level without a peg part hears nothing.
            EXPECT_EQ(notices.count, level == camera ? 0 : 1);
        }
    }
}

// ---------------------------------------------------------------- delete

TEST_F(SceneMenuCommands, DeleteTakesMiddlePointsOnlyAndCellsGoToTheTimeline)
{
    // The manager is given the address of this local object. It is detached near the end of the
    // test, before the object goes out of scope.
    RecordingTimelineHandler handler;
    tools->SetTimelineCommandHandler(&handler);
    // The indices of the first and last of the peg's four points, the two that must not be
    // deleted.
    for (int point : {0, 3}) {
        SCOPED_TRACE(point);
        SelectPoint(peg, point);
        EXPECT_FALSE(tools->IsDeletePossible());
        const GUT_CmdUI cmd = Update(*tools, &M::OnUpdateClear, true);
        EXPECT_FALSE(cmd.IsEnabled());
        EXPECT_EQ(Text(cmd), "&Delete");
        // Both delete commands are run against this count, since a refused delete must not leave
        // an empty undo step behind.
        const size_t steps = UndoCount();
        tools->OnClear();
        tools->OnDeleteSplinePoint();
        EXPECT_EQ(UndoCount(), steps);
        EXPECT_EQ(peg->GetPegMotionPath()->GetPointCount(), 4);
    }
    EXPECT_TRUE(handler.calls.empty()) << "a motion point never reaches the timeline";

    SelectPoint(peg, 2);
    EXPECT_TRUE(tools->IsDeletePossible());
    const GUT_CmdUI middle = Update(*tools, &M::OnUpdateClear);
    EXPECT_TRUE(middle.IsEnabled());
    EXPECT_EQ(Text(middle), "&Delete Point");
    const auto trip = UndoRoundTrip(*project).Run([&] { tools->OnClear(); });
    EXPECT_TRUE(trip.recorded);
    // Index 2 was the point at frame 10 of 0, 5, 10 and 15. Once it is gone, index 1 is still the
    // point at frame 5, which the next delete takes.
    EXPECT_EQ(PathFrames(peg->GetPegMotionPath()), (std::vector<int>{0, 5, 15}));
    // The menu's own delete item, once more on the middle point.
    SelectPoint(peg, 1);
    tools->OnDeleteSplinePoint();
    EXPECT_EQ(PathFrames(peg->GetPegMotionPath()), (std::vector<int>{0, 15}));
    EXPECT_TRUE(handler.calls.empty());

    // A range of cells: the timeline decides and deletes.
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 2, 0, 6, 1);
    // The whole-levels flag separates a range of cells, which is the timeline's business, from
    // selected elements, which this command does not delete.
    AS_GlobalCellIteratorObservable.SetWholeLevelsSelection(false);
    const GUT_CmdUI cells = Update(*tools, &M::OnUpdateClear);
    EXPECT_TRUE(cells.IsEnabled());
    EXPECT_EQ(Text(cells), "&Delete Point");
    handler.deletePossible = false;
    const GUT_CmdUI refused = Update(*tools, &M::OnUpdateClear, true);
    EXPECT_FALSE(refused.IsEnabled());
    // The text follows the answer as well as the enabled state: a refusal brings back the plain
    // delete text.
    EXPECT_EQ(Text(refused), "&Delete");
    tools->OnDeleteSplinePoint(); // not a motion point: nothing
    tools->OnClear();
    // The two questions come from the two item updates. OnClear adds only "delete", without asking
    // again, although the handler is refusing at that point, so the handler's OnDelete has to cope
    // with being called then.
    EXPECT_EQ(handler.calls, (Strings{"can delete", "can delete", "delete"}));

    // Whole elements are not deleted here.
    handler.calls.clear();
    // Set back to true so that the disabled item below cannot be put down to a refusing handler.
    handler.deletePossible = true;
    Select(element);
    AS_GlobalCellIteratorObservable.SetWholeLevelsSelection(true);
    EXPECT_FALSE(Update(*tools, &M::OnUpdateClear, true).IsEnabled());
    tools->OnClear();
    EXPECT_TRUE(handler.calls.empty());

    // Without a handler cells are not deletable.
    tools->SetTimelineCommandHandler(nullptr);
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 2, 0, 6, 1);
    AS_GlobalCellIteratorObservable.SetWholeLevelsSelection(false);
    EXPECT_FALSE(Update(*tools, &M::OnUpdateClear, true).IsEnabled());
    // With no handler attached the command has to return quietly. There is nothing to compare, so
    // the test only needs it to come back.
    tools->OnClear();
}

// ---------------------------------------------------------------- flips

TEST_F(SceneMenuCommands, FlippingAPegKeysTheNegatedScaleAtTheCurrentFrame)
{
    struct Row {
        std::string name;
        bool vertical;
        int frame;           // scene frame (the peg starts at 5, 16 frames)
        KeyList otherKeys;   // the function's other keys, left as they were
        int duration;        // the peg's duration after
    };
    // Scene frame 12 is relative frame 7, between the keys. Frame 20 is relative 15, so the
    // flipped value replaces the last key and only the first remains as another key. Frame 25 is
    // relative 20, and a peg covering relative frames 0 to 20 lasts 21 frames.
    const std::vector<Row> rows = {
        {"vertical between keys", true, 12, {{0, 1.0}, {15, 3.0}}, 16},
        {"vertical on the last key", true, 20, {{0, 1.0}}, 16},
        {"vertical past the end widens the peg", true, 25, {{0, 1.0}, {15, 3.0}}, 21},
        {"horizontal between keys", false, 12, {{0, 1.0}, {15, 2.0}}, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs the original keys, so the project is rebuilt. The fixture has already set
        // one up, hence TearDown first. The rows hold no level pointers, which would not outlive
        // the rebuild.
        TearDown();
        SetUp();
        // A tool that is not a transform tool: the peg itself flips.
        tools->SelectTool(M::kRotate);
        Select(peg, row.frame);
        EXPECT_TRUE(Update(*tools, &M::OnUpdateElementFlipVertical).IsEnabled());
        const int relative = row.frame - peg->GetStartFrame();
        // Read before the command runs, because the flip changes the very function that is being
        // evaluated.
        const double value =
            row.vertical ? peg->GetPegScaleNSValueAt(row.frame) : peg->GetPegScaleEWValueAt(row.frame);
        const auto trip = UndoRoundTrip(*project).Run(
            [&] { row.vertical ? tools->OnElementFlipVertical() : tools->OnElementFlipHorizontal(); });
        ASSERT_TRUE(trip.recorded);
        EXPECT_EQ(UndoLabel(), row.vertical ? "Flip Vertical" : "Flip Horizontal");
        CFunctionBase* function = row.vertical ? peg->GetPegScaleNS() : peg->GetPegScaleEW();
        KeyList expected = row.otherKeys;
        expected.emplace_back(relative, -value);
        // The new key may fall between the others: 7 is added behind 0 and 15 and has to move to
        // the middle before the lists are compared by index.
        std::sort(expected.begin(), expected.end());
        const KeyList keys = Keys(function);
        // Stops the test on a different count, since the loop below indexes both lists by the size
        // of one.
        ASSERT_EQ(keys.size(), expected.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].first, expected[i].first);
            EXPECT_NEAR(keys[i].second, expected[i].second, 1e-9);
        }
        EXPECT_EQ(peg->GetPegDuration(), row.duration);
        // Widening happens at the end only. A key past the end must not shift the peg.
        EXPECT_EQ(peg->GetStartFrame(), 5);
        // The other scale is untouched.
        EXPECT_EQ(Keys(row.vertical ? peg->GetPegScaleEW() : peg->GetPegScaleNS()),
                  row.vertical ? (KeyList{{0, 1.0}, {15, 2.0}}) : (KeyList{{0, 1.0}, {15, 3.0}}));
    }
}

TEST_F(SceneMenuCommands, FlippingAnElementGoesThroughItsUpdateCommand)
{
    // The element is not reset between the two passes, so the second starts from a vertical scale
    // that is already negated. Both scales are read anew in each pass to make the sign change
    // relative to that.
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical);
        Select(element, 3);
        const double ns = element->GetPegStaticScaleNS();
        const double ew = element->GetPegStaticScaleEW();
        const auto trip = UndoRoundTrip(*project).Run(
            [&] { vertical ? tools->OnElementFlipVertical() : tools->OnElementFlipHorizontal(); });
        ASSERT_TRUE(trip.recorded);
        EXPECT_EQ(UndoLabel(), vertical ? "Flip Vertical" : "Flip Horizontal");
        // Each direction negates its own scale and must leave the other one exactly as it was.
        EXPECT_DOUBLE_EQ(element->GetPegStaticScaleNS(), vertical ? -ns : ns);
        EXPECT_DOUBLE_EQ(element->GetPegStaticScaleEW(), vertical ? ew : -ew);
    }
}

TEST_F(SceneMenuCommands, FlipItemsByLevelKindAndTool)
{
    struct Row {
        std::string name;
        AS_DopeSheetLevelObj* level;
        int tool;
        bool enabled;
    };
    // No view is current: the tool context has no canvas.
    const std::vector<Row> rows = {
        {"element, transform tool", element, M::kTransform, true},
        {"element, rotate tool", element, M::kRotate, true},
        {"peg, rotate tool", peg, M::kRotate, true},
        {"peg, motion tool", peg, M::kMotionPoints, true},
        {"peg, transform tool without a canvas", peg, M::kTransform, false},
        {"peg, static transform tool without a canvas", peg, M::kStaticTransform, false},
        {"camera", camera, M::kRotate, false},
        {"effect", colour, M::kRotate, false},
        {"no level", nullptr, M::kRotate, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tools->SelectTool(static_cast<M::ToolEnum>(row.tool));
        if (row.level) {
            Select(row.level);
        } else {
            // Clearing the selection is followed by moving to column -1, and the assertion makes
            // sure that this really leaves no current level.
            AS_GlobalCellIteratorObservable.resetSelection();
            AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, -1));
            ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), nullptr);
        }
        // The item starts in the opposite of the expected state, so a handler that writes nothing
        // fails in every row.
        EXPECT_EQ(Update(*tools, &M::OnUpdateElementFlipVertical, !row.enabled).IsEnabled(), row.enabled);
        EXPECT_EQ(Update(*tools, &M::OnUpdateElementFlipHorizontal, !row.enabled).IsEnabled(), row.enabled);
    }
    // Nothing to flip changes nothing.
    const auto before = UndoRoundTrip(*project).Store();
    Select(camera);
    tools->OnElementFlipVertical();
    tools->OnElementFlipHorizontal();
    EXPECT_EQ(UndoRoundTrip(*project).Store(), before);
    // The loop above only ran update handlers, so the count is still zero and any step would have
    // come from the two flips.
    EXPECT_EQ(UndoCount(), 0u);
}

// ---------------------------------------------------------------- keyframes

TEST_F(SceneMenuCommands, KeyframesKeyTheFunctionsOfTheCurrentTool)
{
    struct Row {
        int tool;
        bool motion, rotation, scale, skew;
    };
    // Tools 1 and 2 key all four kinds of function, 4 to 7 key one kind each, and 3, 8, 9 and 10
    // key none.
    const std::vector<Row> rows = {
        {1, true, true, true, true},      {2, true, true, true, true},      {3, false, false, false, false},
        {4, false, true, false, false},   {5, false, false, true, false},   {6, false, false, false, true},
        {7, true, false, false, false},   {8, false, false, false, false},  {9, false, false, false, false},
        {10, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        TearDown();
        SetUp();
        tools->SelectTool(static_cast<M::ToolEnum>(row.tool));
        Select(peg, 12); // relative frame 7: no function has a key there
        const bool any = row.motion || row.rotation || row.scale || row.skew;
        // Used only by the tools that key nothing. For the others the project is rebuilt before
        // each command, which leaves this snapshot behind.
        const auto before = UndoRoundTrip(*project).Store();
        for (auto command : {&M::OnAddLeftKeyframe, &M::OnAddRightKeyframe, &M::OnAddBothKeyframe}) {
            if (!any) {
                (tools.get()->*command)();
                EXPECT_EQ(UndoCount(), 0u);
                EXPECT_EQ(UndoRoundTrip(*project).Store(), before) << "nothing keyed";
                continue;
            }
            // Each command starts from a project without a key at relative frame 7. Otherwise the
            // keys set by the left command would still be there when the right one is checked.
            TearDown();
            SetUp();
            tools->SelectTool(static_cast<M::ToolEnum>(row.tool));
            Select(peg, 12);
            const auto trip = UndoRoundTrip(*project).Run([&] { (tools.get()->*command)(); });
            ASSERT_TRUE(trip.recorded);
            EXPECT_EQ(UndoLabel(), "Add Keyframe");
            EXPECT_EQ(peg->GetPegMotionPath()->IsKeyPoint(7), row.motion);
            EXPECT_EQ(peg->GetPegRotationAngle()->IsKeyPoint(7), row.rotation);
            EXPECT_EQ(peg->GetPegScaleNS()->IsKeyPoint(7), row.scale);
            EXPECT_EQ(peg->GetPegScaleEW()->IsKeyPoint(7), row.scale);
            EXPECT_EQ(peg->GetPegSkewingAngle()->IsKeyPoint(7), row.skew);
            // Left holds the value before the frame: a key just before it.
            const bool left = command != &M::OnAddRightKeyframe;
            const bool right = command != &M::OnAddLeftKeyframe;
            // One keyed function is enough to check the neighbouring frames: rotation for tools 1
            // and 2, which key everything. The motion tool gives null and skips that check here.
            CFunctionBase* keyed = row.rotation ? peg->GetPegRotationAngle()
                                   : row.scale  ? peg->GetPegScaleNS()
                                   : row.skew   ? peg->GetPegSkewingAngle()
                                                : nullptr;
            if (keyed) {
                // The left command leaves keys at 6 and 7 but none at 8, the right one at 7 and 8
                // but none at 6, and the both command at all three.
                EXPECT_EQ(keyed->IsKeyPoint(6), left);
                EXPECT_EQ(keyed->IsKeyPoint(8), right);
            }
        }
        // Enabled only where the tool has something to key.
        for (auto update : {&M::OnUpdateAddLeftKeyframe, &M::OnUpdateAddRightKeyframe, &M::OnUpdateAddBothKeyframe})
            EXPECT_EQ(Update(*tools, update).IsEnabled(), any);
    }
}

// With a locked point selected, the frame to key comes from the point and not from the current
// frame, so each pass must end with the same path.
TEST_F(SceneMenuCommands, AMotionPointLockedInTimeKeysItsOwnFrame)
{
    peg->SetStartFrame(10);
    C3DFunction* path = peg->GetPegMotionPath();
    // The path counts frames from the start of the peg, so moving the peg to frame 10 leaves its
    // frames unchanged.
    ASSERT_EQ(PathFrames(path), (std::vector<int>{0, 5, 10, 15}));
    tools->SelectTool(M::kMotionPoints);
    // Frame 0 lies before the peg, which now starts at 10, 12 lies inside it and 40 past its end.
    for (int current : {0, 12, 40}) {
        SCOPED_TRACE(current);
        TearDown();
        SetUp();
        peg->SetStartFrame(10);
        // Fetched again because the rebuild replaces the peg and the path that the earlier pointer
        // referred to.
        path = peg->GetPegMotionPath();
        tools->SelectTool(M::kMotionPoints);
        // Set before the point is selected, since SelectPoint keeps whatever frame is current.
        AS_GlobalCellIteratorObservable.SetCurrentFrame(current);
        SelectPoint(peg, 1);
        ASSERT_TRUE(path->GetFunctionPoint(1)->GetLockedInTime());
        const auto trip = UndoRoundTrip(*project).Run([&] { tools->OnAddBothKeyframe(); });
        ASSERT_TRUE(trip.recorded);
        EXPECT_EQ(UndoLabel(), "Add Keyframe");
        // Scene frame 15 is relative frame 5: keys beside it hold both sides
        // (the command installed a new path).
        EXPECT_EQ(PathFrames(peg->GetPegMotionPath()), (std::vector<int>{0, 4, 5, 6, 10, 15}));
        EXPECT_EQ(peg->GetStartFrame(), 10);
    }
    // A point free in time keys nothing, whichever add command.
    peg->GetPegMotionPath()->GetFunctionPoint(1)->SetLockInTime(false);
    SelectPoint(peg, 1);
    const auto before = UndoRoundTrip(*project).Store();
    // The last pass of the loop has already made an edit, so the count is compared with this value
    // and not with zero.
    const size_t steps = UndoCount();
    tools->OnAddLeftKeyframe();
    tools->OnAddRightKeyframe();
    tools->OnAddBothKeyframe();
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(UndoRoundTrip(*project).Store(), before);
}
