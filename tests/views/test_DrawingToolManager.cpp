// The drawing tool manager: tools per element kind, the five cycle groups,
// the overrides held by live keys, the eraser end and the one-shot dropper,
// keys, the cursor hand-off and the tool items' update slots, on a real
// project with recording tools.
#include "views/ToolTestSupport.h"

#include "core/platform/PL_DeviceContext.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "edittools/selection/DT_Selection.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "render/VL_View.h"
#include "support/WaitFor.h"

#include <QDialog>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using M = DT_DrawingToolManager;

// Joins the manager under test to a plain twin, each holding a pointer to the other. Just one of
// the pair is current at a time, so tests read IsCurrentToolManager on both sides to see which one
// took over.
class DrawingToolManager : public ::testing::Test {
protected:
    void SetUp() override { Make(); }
    // Builds a fresh manager and twin. SetUp calls it, and a test calls it again when it has
    // changed the tool table or needs a manager with no state left from the case before. The
    // manager makes its tools from the table while it is constructed, so rows have to be in place
    // before this call.
    void Make()
    {
        // Without this reset, make_unique would construct the new manager while the previous one
        // was still alive, since the assignment destroys the old object last.
        manager.reset();
        manager = std::make_unique<M>(project.project.get());
        twin = std::make_unique<PlainManager>("ScenePlanningToolManager");
        manager->SetTwinToolManager(static_cast<VZS_ToolManager*>(twin.get()));
        twin->SetTwinToolManager(static_cast<VZS_ToolManager*>(manager.get()));
        manager->SetCurrentToolManager(true);
        manager->SetDrawingView(&view);
    }
    // The keys are let go while the manager still exists, and the manager goes before the twin,
    // view and project it points to.
    void TearDown() override
    {
        keys.Release();
        manager.reset();
    }
    // The id of the tool that events reach now, or 0 when there is none. It differs from
    // GetDrawingToolID during an override: with the brush selected and the zoom key held, this
    // gives 24 while GetDrawingToolID still gives 7.
    int Receiving() const
    {
        const RecordingTool* tool = Recording(manager->GetDrawingTool());
        return tool ? tool->id : 0;
    }
    // The default type 1 is the vector kind; 2 is bitmap, 3 sound and 4 media link, as the table
    // in ToolsPerLevelKind sets out.
    RecordingTool* Tool(int id, int type = 1) const { return Recording(manager->GetTool(type, id)); }
    // Makes the manager current first, because an earlier step or case may have left the twin
    // current. A test that wants the twin current therefore has to switch to it after this call.
    void Select(int id)
    {
        manager->SetCurrentToolManager(true);
        manager->SelectTool(M::ToolEnum(id));
    }
    // Opens a gesture: the tool counts as in use from here until Up. The result tells whether the
    // message was handled, which is false during playback.
    bool Down()
    {
        const UT_Point p(5, 5);
        float pressure = 1.0f;
        return manager->HandleToolMessage(DT_ToolManager::kLeftButtonDown, PL_Keyboard::Flags(0), &p, &pressure, 1,
                                          PL_Window());
    }
    // Closes the gesture begun by Down, at the same point but without a pressure value. Overrides
    // are worked out again at the release, so a key held during the gesture takes effect here.
    bool Up()
    {
        const UT_Point p(5, 5);
        return manager->HandleToolMessage(DT_ToolManager::kLeftButtonUp, PL_Keyboard::Flags(0), &p, nullptr, 1,
                                          PL_Window());
    }

    // Members are destroyed in reverse order, so the manager, declared last, goes before
    // everything it was given. Keep it after the project, view and twin.
    GatewayDouble gateway;
    ToolProject project;
    RecordingToolTable table;
    ViewDouble view;
    HeldKeys keys;
    std::unique_ptr<PlainManager> twin;
    std::unique_ptr<M> manager;
};

TEST_F(DrawingToolManager, StartsWithTheBrushAndItsObjectName)
{
    EXPECT_EQ(manager->objectName(), "DrawingToolManager");
    EXPECT_EQ(manager->GetDrawingToolID(), M::kBrush);
    EXPECT_EQ(Receiving(), M::kBrush);
    EXPECT_EQ(manager->GetToolType(), 1);
    EXPECT_FALSE(manager->IsInOverrideMode());
    EXPECT_TRUE(manager->IsCurrentToolManager());
    // Making the manager current in Make has to leave the twin not current.
    EXPECT_FALSE(twin->IsCurrentToolManager());
    // The contexts share the manager's settings and the project's undo manager.
    for (int type = 1; type <= 4; ++type) {
        ASSERT_NE(manager->GetToolContext(type), nullptr) << type;
        EXPECT_EQ(manager->GetToolContext(type)->GetSettings(), manager->GrabToolSettings());
        EXPECT_EQ(manager->GetToolContext(type)->GetUndoManager(), project.project->GetUndoRedoManager());
    }
    // Type 0 stands for no element and has no context, so contexts exist for 1 to 4 alone.
    EXPECT_EQ(manager->GetToolContext(0), nullptr);
}

TEST_F(DrawingToolManager, MakesTheToolsOfEachKindInOrderFromTheTable)
{
    // The row functions hold this vector by reference, so it has to outlive Make. They take type
    // and id by value, because the loops have moved on by the time the manager calls them.
    std::vector<std::pair<int, int>> made;
    DT_ToolTable& t = DT_ToolTable::Instance();
    for (int type = 1; type <= 4; ++type)
        for (int id = 1; id <= 26; ++id)
            t.AddRow(type, id, [&made, type, id](DT_ToolContext& context) -> CDrawTool* {
                made.emplace_back(type, id);
                return new RecordingTool(&context, id);
            });
    // SetUp already built a manager from the fixture's own rows; this one replaces it and runs the
    // functions just added, filling the list in creation order.
    Make();
    std::vector<std::pair<int, int>> expected;
    // These are the ids 1 to 26 without 14, so 25 vector tools. Id 17 is among them although
    // ToolShouldBeEnabled refuses it, so being made and being enabled are separate matters.
    for (int id : {3, 7, 16, 5, 24, 1, 19, 22, 23, 9, 21, 10, 17, 18, 13, 15, 8, 20, 12, 6, 11, 2, 4, 25, 26})
        expected.emplace_back(1, id);
    // All 26 rows exist for these kinds too, yet the manager asks for just three of them. With the
    // vector tools that makes 25 + 3 * 3 = 34 objects.
    for (int type : {2, 3, 4})
        for (int id : {24, 1, 25})
            expected.emplace_back(type, id);
    EXPECT_EQ(made, expected);
    // The pen dropper gets no object, even with a row.
    EXPECT_EQ(manager->GetTool(1, M::kPenDropper), nullptr);
}

TEST_F(DrawingToolManager, ToolsPerLevelKind)
{
    const std::vector<int> viewTools = {1, 24, 25};
    struct Case {
        const char* kind;
        AS_DopeSheetLevelObj* level;
        bool drawingFocus;
        int toolType;
        bool allVector;  // every vector tool but 14 and 17
        bool viewOnly;   // only 1, 24 and 25
    } cases[] = {
        {"vector", project.vector, false, 1, true, false},
        {"page", project.page, false, 1, true, false},
        {"bitmap", project.bitmap, false, 2, false, true},
        {"sound", project.sound, false, 3, false, true},
        {"media link", project.media, false, 4, false, true},
        {"no element, drawing view focused", nullptr, true, 0, false, true},
        {"no element, no focus", nullptr, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        project.Choose(c.level);
        gateway.drawingFocus = c.drawingFocus;
        // The last two rows both have type 0. Only the drawing view's focus separates them: with
        // it the three view tools are enabled, without it nothing is.
        EXPECT_EQ(manager->GetToolType(), c.toolType);
        for (int id = 1; id <= 26; ++id) {
            const bool view = id == 1 || id == 24 || id == 25;
            // With allVector set, id 17 gives false and id 24 true. With viewOnly set, id 24 gives
            // true and id 7 false. With neither flag, the result is false for each id.
            const bool expected = c.allVector ? id != 14 && id != 17 : c.viewOnly && view;
            EXPECT_EQ(manager->ToolShouldBeEnabled(M::ToolEnum(id)), expected) << id;
        }
        // Types 0 and 1 are left out: 0 has no context, and 1 is the kind the others are compared
        // with.
        if (c.toolType >= 2) {
            // The bitmap-kind tools are their kind's own objects.
            EXPECT_NE(manager->GetTool(c.toolType, 24), manager->GetTool(1, 24));
            EXPECT_EQ(manager->GetCurrentToolContext(), manager->GetToolContext(c.toolType));
        }
    }
}

TEST_F(DrawingToolManager, AnotherElementKindBringsItsToolsAndAToolWithoutObjectMakesTheTwinCurrent)
{
    Select(M::kZoom);
    RecordingTool* vectorZoom = Tool(M::kZoom);
    project.Choose(project.bitmap);
    // Zoom exists for both kinds, so changing the element swaps the object behind the same id and
    // the manager stays current.
    EXPECT_EQ(manager->GetDrawingTool(), manager->GetTool(2, M::kZoom));
    EXPECT_NE(manager->GetDrawingTool(), vectorZoom);
    EXPECT_TRUE(manager->IsCurrentToolManager());

    // The brush has no object on a bitmap element: no tool, the twin current.
    QSignalSpy selected(manager.get(), &DT_ToolManager::ToolSelected);
    manager->OnBrushTool();
    EXPECT_EQ(manager->GetDrawingTool(), nullptr);
    // The chosen id is kept even with no object behind it, which is how the brush can come back
    // when a vector element is chosen again.
    EXPECT_EQ(manager->GetDrawingToolID(), M::kBrush);
    EXPECT_FALSE(manager->IsCurrentToolManager());
    EXPECT_TRUE(twin->IsCurrentToolManager());
    EXPECT_EQ(selected.count(), 1);

    // Back on a vector element the brush returns once the cursor moves.
    project.Choose(project.vector);
    EXPECT_EQ(Receiving(), M::kBrush);

    // The pen dropper never has an object.
    manager->OnPenDropperTool();
    EXPECT_EQ(manager->GetDrawingTool(), nullptr);
    EXPECT_TRUE(twin->IsCurrentToolManager());
    // Picking a tool that does have an object hands the current state back from the twin.
    manager->OnBrushTool();
    EXPECT_TRUE(manager->IsCurrentToolManager());
    EXPECT_EQ(Receiving(), M::kBrush);
}

// Each slot steps through its group and wraps round. From 7 the brush group gives 11, 16, 5, 15,
// 8, then 7 and 11 again. From outside the group, the first step lands on the group's own tool, as
// 7 to 24 does for zoom. With the twin current, the first step selects the same tool again, so
// zoom from 1 gives 1 and then 24.
TEST_F(DrawingToolManager, CycleSequences)
{
    using Slot = void (M::*)();
    struct Case {
        const char* name;
        Slot slot;
        int start;
        bool twinCurrent;
        std::vector<int> removed;  // rows taken out of the table (disabled tools)
        std::vector<int> sequence;
    } cases[] = {
        {"brush group", &M::OnCycleBrush, 7, false, {}, {11, 16, 5, 15, 8, 7, 11}},
        {"brush group, twin current re-selects first", &M::OnCycleBrush, 7, true, {}, {7, 11, 16}},
        {"paint group skips the pen dropper", &M::OnCyclePaint, 9, false, {}, {21, 10, 13, 2, 20, 4, 9}},
        {"paint group skips a disabled tool", &M::OnCyclePaint, 9, false, {21, 20}, {10, 13, 2, 4, 9}},
        {"select group", &M::OnCycleSelect, 19, false, {}, {3, 12, 18, 19}},
        {"eraser group from outside starts at its first", &M::OnCycleEraser, 7, false, {}, {6, 22, 23, 6}},
        {"zoom group from outside", &M::OnCycleZoom, 7, false, {}, {24, 1, 24}},
        {"zoom group, twin current", &M::OnCycleZoom, 1, true, {}, {1, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingToolTable fresh;
        // Rows are taken out before Make, since a tool without a row at construction is one the
        // cycle has to step over. Without 21 and 20, the paint group goes from 9 straight to 10,
        // and from 2 to 4.
        for (int id : c.removed)
            DT_ToolTable::Instance().RemoveRow(1, id);
        Make();
        Select(c.start);
        ASSERT_EQ(manager->GetDrawingToolID(), c.start);
        // This comes after Select, which would otherwise make the manager current again and turn
        // the case into an ordinary step.
        if (c.twinCurrent)
            twin->SetCurrentToolManager(true);
        ASSERT_EQ(manager->IsCurrentToolManager(), !c.twinCurrent);
        std::vector<int> got;
        for (size_t i = 0; i < c.sequence.size(); ++i) {
            (manager.get()->*c.slot)();
            got.push_back(manager->GetDrawingToolID());
            // Holds from the first step on, also where the twin was current before it: cycling
            // brings the manager back.
            EXPECT_TRUE(manager->IsCurrentToolManager());
            EXPECT_EQ(Receiving(), manager->GetDrawingToolID());
        }
        EXPECT_EQ(got, c.sequence);
    }
}

// The rectangle is picked directly and not by cycling, and still counts as the brush group's last
// used tool. The first cycle from zoom returns to it, and the second moves on to the ellipse.
TEST_F(DrawingToolManager, ACycleFromOutsideItsGroupResumesAtItsLastUsedTool)
{
    Select(M::kRectangle);
    Select(M::kZoom);
    manager->OnCycleBrush();
    EXPECT_EQ(manager->GetDrawingToolID(), M::kRectangle);
    manager->OnCycleBrush();
    EXPECT_EQ(manager->GetDrawingToolID(), M::kEllipse);
    // Group 1 is the one OnCycleBrush walks. Its last used tool follows the cycling as well as
    // direct selection.
    EXPECT_EQ(manager->GetToolGroups()[1].GetLastUsed(), M::kEllipse);
}

// Meta with space gives zoom (24), space alone move (1), Meta with Control rotate (25), Control
// select (19) and Alt the dropper (13). Shift swaps paint and unpaint: 9 and 10 turn into 21,
// while 21, 13 and 20 turn into 9. The selected tool decides whether a key acts at all, so Shift
// does nothing to the brush and Alt nothing to the line.
TEST_F(DrawingToolManager, OverridesByLiveKeys)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The receiving id is the tool that should get events once the keys, eraser and dropper state
    // are applied. Where it equals the selected id, no override is expected.
    struct Case {
        const char* name;
        int selected;
        Qt::KeyboardModifiers modifiers;
        bool space;
        bool eraserNear;
        bool oneShot;
        int receiving;
    } cases[] = {
        {"brush, zoom key", 7, Qt::MetaModifier, true, false, false, 24},
        {"brush, move key", 7, none, true, false, false, 1},
        {"brush, paint key: none", 7, Qt::ShiftModifier, false, false, false, 7},
        {"paint, paint key: unpaint", 9, Qt::ShiftModifier, false, false, false, 21},
        {"paint unpainted, paint key: unpaint", 10, Qt::ShiftModifier, false, false, false, 21},
        {"unpaint, paint key: paint", 21, Qt::ShiftModifier, false, false, false, 9},
        {"dropper, paint key: paint", 13, Qt::ShiftModifier, false, false, false, 9},
        {"stroke, paint key: paint", 20, Qt::ShiftModifier, false, false, false, 9},
        {"brush, picker key: dropper", 7, Qt::AltModifier, false, false, false, 13},
        {"line, picker key: none", 8, Qt::AltModifier, false, false, false, 8},
        {"brush, rotate key", 7, Qt::MetaModifier | Qt::ControlModifier, false, false, false, 25},
        {"brush, select key", 7, Qt::ControlModifier, false, false, false, 19},
        {"contour editor, select key: none", 3, Qt::ControlModifier, false, false, false, 3},
        {"perspective, select key: none", 12, Qt::ControlModifier, false, false, false, 12},
        {"reposition all, select key: none", 18, Qt::ControlModifier, false, false, false, 18},
        {"scissor, select key: none", 23, Qt::ControlModifier, false, false, false, 23},
        {"edit texture, select key: none", 4, Qt::ControlModifier, false, false, false, 4},
        {"select, select key: stays", 19, Qt::ControlModifier, false, false, false, 19},
        {"line, eraser near", 8, none, false, true, false, 6},
        {"line, eraser near, Shift held", 8, Qt::ShiftModifier, false, true, false, 8},
        {"polyline, eraser near: none", 15, none, false, true, false, 15},
        {"zoom, eraser near", 24, none, false, true, false, 6},
        {"space with eraser near: move wins", 8, none, true, true, false, 1},
        {"brush, one-shot dropper", 7, none, false, false, true, 13},
        {"line, one-shot dropper: none", 8, none, false, false, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        Select(c.selected);
        if (c.eraserNear)
            manager->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kEraserEnd);
        if (c.oneShot)
            manager->OnOneShotDropperTool();
        keys.Hold(c.modifiers, c.space);
        // The cursor move is the event at which the manager looks at the held keys and the eraser
        // flag.
        manager->SetCurrentCursor(UT_Point(1, 1));
        EXPECT_EQ(Receiving(), c.receiving);
        // An override leaves the selection alone; just the tool that receives events changes.
        EXPECT_EQ(manager->GetDrawingToolID(), c.selected);
        EXPECT_EQ(manager->IsInOverrideMode(), c.receiving != c.selected);
        keys.Release();
        // Ends the eraser state at once, where waiting for its timeout would cost 300 ms per case.
        manager->OnEndOverrideEraser();
        // The slot is a toggle, so a second call disarms the dropper. Calling it without the
        // condition would arm the dropper in the other cases and make the brush rows end on 13.
        if (c.oneShot)
            manager->OnOneShotDropperTool();
        // Releasing the keys changes nothing by itself; this event makes the manager drop the
        // override.
        manager->SetCurrentCursor(UT_Point(1, 1));
        EXPECT_EQ(Receiving(), c.selected);
        EXPECT_FALSE(manager->IsInOverrideMode());
    }
}

// Three kinds of event can end an override whose keys are already up. They differ in what happens
// to the event itself: the key press is used up, while the mouse press goes on to the selected
// tool.
TEST_F(DrawingToolManager, TheOverrideEndsAtTheNextKeyCursorOrMessage)
{
    enum Event { Key, Cursor, Message };
    for (Event e : {Key, Cursor, Message}) {
        SCOPED_TRACE(e);
        Make();
        Select(M::kBrush);
        keys.Hold(Qt::MetaModifier, true);
        // Evaluates the held keys directly, with no cursor move or message needed.
        EXPECT_TRUE(manager->OverrideTool());
        EXPECT_EQ(Receiving(), M::kZoom);
        // The zoom item is not ticked, the brush item is.
        GUT_CmdUI zoom, brush;
        manager->OnUpdateZoomTool(&zoom);
        manager->OnUpdateBrushTool(&brush);
        EXPECT_FALSE(zoom.IsChecked());
        EXPECT_TRUE(brush.IsChecked());
        keys.Release();
        EXPECT_EQ(Receiving(), M::kZoom) << "nothing happens before the next event";
        switch (e) {
        case Key:
            EXPECT_TRUE(manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_A), false, UT_String("a")));
            // The press was reported as handled, yet the brush did not get it.
            EXPECT_EQ(Tool(M::kBrush)->Count("keydown"), 0);
            break;
        case Cursor:
            manager->SetCurrentCursor(UT_Point(2, 2));
            break;
        case Message:
            // The override is dropped before the message is delivered, so the brush counts the
            // press and the zoom tool does not.
            EXPECT_TRUE(Down());
            EXPECT_TRUE(Up());
            EXPECT_EQ(Tool(M::kBrush)->Count("down"), 1);
            EXPECT_EQ(Tool(M::kZoom)->Count("down"), 0);
            break;
        }
        EXPECT_EQ(Receiving(), M::kBrush);
        EXPECT_FALSE(manager->IsInOverrideMode());
        // The zoom tool was reset when it stopped standing in.
        EXPECT_GE(Tool(M::kZoom)->Count("reset"), 1);
    }
}

// Three states freeze the receiving tool: a gesture in progress, playback, and typing in the text
// tool. Each part holds the zoom key to show that it is ignored, then releases it before leaving
// the state.
TEST_F(DrawingToolManager, NothingChangesWhileAToolIsInUseDuringPlaybackOrWhileTheTextToolTypes)
{
    // In use: from the press to the release.
    Select(M::kBrush);
    ASSERT_TRUE(Down());
    EXPECT_TRUE(manager->ToolInUse());
    // Created after the brush was selected, so a count of 0 means the refused pencil sent no
    // signal.
    QSignalSpy selected(manager.get(), &DT_ToolManager::ToolSelected);
    manager->SelectTool(M::kPencil);
    EXPECT_EQ(manager->GetDrawingToolID(), M::kBrush);
    EXPECT_EQ(selected.count(), 0);
    keys.Hold(Qt::MetaModifier, true);
    manager->SetCurrentCursor(UT_Point());
    EXPECT_EQ(Receiving(), M::kBrush);
    // The release ends the gesture, and the held key takes over at once.
    EXPECT_TRUE(Up());
    EXPECT_FALSE(manager->ToolInUse());
    EXPECT_EQ(Receiving(), M::kZoom);
    keys.Release();
    manager->SetCurrentCursor(UT_Point());
    EXPECT_EQ(Receiving(), M::kBrush);

    // Playback.
    manager->OnInteractivePlaybackStart();
    keys.Hold(Qt::MetaModifier, true);
    manager->SetCurrentCursor(UT_Point());
    EXPECT_EQ(Receiving(), M::kBrush);
    // The press is refused, so no gesture is opened and no Up has to follow.
    EXPECT_FALSE(Down()) << "playback drops messages";
    // Let go before playback stops, so that zoom has no held key to take over on.
    keys.Release();
    manager->OnInteractivePlaybackStop();

    // The text tool typing.
    Select(M::kText);
    auto* text = dynamic_cast<RecordingTextTool*>(manager->GetDrawingTool());
    ASSERT_NE(text, nullptr);
    text->typing = true;
    // True from the typing state alone, as grabKeyboard has not been called yet.
    EXPECT_TRUE(manager->isGrabbingKeyBoard());
    keys.Hold(Qt::MetaModifier, true);
    manager->SetCurrentCursor(UT_Point());
    EXPECT_EQ(Receiving(), M::kText);
    GUT_CmdUI oneShot;
    manager->OnUpdateOneShotDropperTool(&oneShot);
    EXPECT_FALSE(oneShot.IsEnabled());
    keys.Release();
    text->typing = false;
    EXPECT_FALSE(manager->isGrabbingKeyBoard());
    // With typing off again, an explicit grab is a second way to the same answer, and
    // releaseKeyboard ends it.
    manager->grabKeyboard();
    EXPECT_TRUE(manager->isGrabbingKeyBoard());
    manager->releaseKeyboard();
    EXPECT_FALSE(manager->isGrabbingKeyBoard());
}

// The waits are chosen so that a timer which did not restart would be caught. 150 + 200 = 350 ms
// pass after the first report, beyond the 300, but just 200 ms after the second, so the eraser
// must still be near at the check.
TEST_F(DrawingToolManager, TheEraserOverrideEnds300msAfterTheLastProximityReport)
{
    Select(M::kLine);
    manager->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kEraserEnd);
    manager->SetCurrentCursor(UT_Point());
    EXPECT_EQ(Receiving(), M::kEraser);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(150);
    // The pen keeps reporting its eraser end: the 300 ms start again.
    QElapsedTimer sinceLast;
    // Started just before the report, so the time read from it is never shorter than the manager's
    // own wait and the check for at least 300 below holds.
    sinceLast.start();
    manager->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kEraserEnd);
    QTest::qWait(200);
    // On a busy machine the 200 ms wait can overrun past the timeout. The checks are then skipped,
    // since the eraser may rightly have ended.
    if (sinceLast.elapsed() < 290) {
        EXPECT_TRUE(manager->IsEraserNear()) << "ended " << sinceLast.elapsed() << " ms after the last report";
        manager->SetCurrentCursor(UT_Point());
        EXPECT_EQ(Receiving(), M::kEraser);
    }
    // 5000 ms is just the limit for giving up; the wait ends as soon as the flag clears.
    VZ_WAIT_TRUE_T(!manager->IsEraserNear(), 5000);
    EXPECT_GE(sinceLast.elapsed(), 300);
    EXPECT_EQ(Receiving(), M::kEraser) << "the override ends at the next event";
    manager->SetCurrentCursor(UT_Point());
    EXPECT_EQ(Receiving(), M::kLine);

    // The pen tip or leaving proximity clear the flag at once.
    manager->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kEraserEnd);
    manager->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kPenTip);
    EXPECT_FALSE(manager->IsEraserNear());
    manager->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kEraserEnd);
    manager->HandlerProximity(DT_ToolManager::kLeaveProximity, DT_ToolManager::kEraserEnd);
    EXPECT_FALSE(manager->IsEraserNear());
}

TEST_F(DrawingToolManager, TheOneShotDropperEndsAtTheRelease)
{
    Select(M::kBrush);
    manager->OnOneShotDropperTool();
    // Arming takes effect straight away, without a cursor move in between, unlike the keys.
    EXPECT_EQ(Receiving(), M::kDropper);
    GUT_CmdUI item;
    manager->OnUpdateOneShotDropperTool(&item);
    EXPECT_TRUE(item.IsEnabled());
    EXPECT_TRUE(item.IsCheckedInMenu());
    EXPECT_TRUE(Down());
    EXPECT_TRUE(Up());
    // The dropper got the press, so the release ended the override after the gesture and not
    // before it.
    EXPECT_EQ(Tool(M::kDropper)->Count("down"), 1);
    EXPECT_FALSE(manager->IsOneShotDropperArmed());
    EXPECT_EQ(Receiving(), M::kBrush);
    // Toggled twice: disarmed, no override.
    manager->OnOneShotDropperTool();
    manager->OnOneShotDropperTool();
    EXPECT_EQ(Receiving(), M::kBrush);
    // Selecting a tool disarms it too.
    manager->OnOneShotDropperTool();
    // Going through the slot, a new selection clears the armed state, so the pencil receives
    // events at once and no dropper stands in for it.
    manager->OnPencilTool();
    EXPECT_FALSE(manager->IsOneShotDropperArmed());
    EXPECT_EQ(Receiving(), M::kPencil);
}

// The selected tool's item is ticked when the manager is current, or when the twin is current but
// the focused view is a drawing view. Being enabled does not depend on either: brush and pencil
// are enabled in all four cases.
TEST_F(DrawingToolManager, ToolItemsEnabledAndTicked)
{
    // The two view doubles keep pointers to these parameters, so they are declared first and
    // destroyed last.
    VL_DrawingView drawingParameters;
    VL_CameraView cameraParameters;
    ViewDouble drawingView(&drawingParameters), cameraView(&cameraParameters);
    struct Case {
        const char* name;
        bool managerCurrent;
        CCanvasViewInterface* focus;
        bool brushTicked;
    } cases[] = {
        {"manager current", true, nullptr, true},
        {"twin current, no view focused", false, nullptr, false},
        {"twin current, the drawing view focused", false, &drawingView, true},
        {"twin current, the camera view focused", false, &cameraView, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(M::kBrush);
        // Select has just made the manager current, so the twin can take over only after it.
        if (!c.managerCurrent)
            twin->SetCurrentToolManager(true);
        gateway.focusView = c.focus;
        GUT_CmdUI brush, pencil, penDropper;
        manager->OnUpdateBrushTool(&brush);
        manager->OnUpdatePencilTool(&pencil);
        manager->OnUpdatePenDropperTool(&penDropper);
        EXPECT_TRUE(brush.IsEnabled());
        EXPECT_EQ(brush.IsChecked(), c.brushTicked);
        EXPECT_EQ(brush.IsCheckedInMenu(), c.brushTicked);
        EXPECT_TRUE(pencil.IsEnabled());
        EXPECT_FALSE(pencil.IsChecked());
        // It has no tool object, so its item stays disabled whatever the focus.
        EXPECT_FALSE(penDropper.IsEnabled());
    }
    // The views are locals and end with this test, while the gateway lives on into TearDown and
    // must not keep pointing at one.
    gateway.focusView = nullptr;
}

// A locked drawing stops keys before they reach the brush, and the manager then returns false. The
// zoom tool is let through. The text tool gets its keys through a path of its own, which is why
// they are counted under other names.
TEST_F(DrawingToolManager, KeysGoToTheToolUnlessTheDrawingIsLocked)
{
    AS_DopeSheetDrawingObj cell;
    manager->SetCurrentDrawing(&cell);
    Select(M::kBrush);
    EXPECT_TRUE(manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_A), false, UT_String("a")));
    EXPECT_TRUE(manager->OnKeyUp(PL_Keyboard::Key(Qt::Key_A)));
    EXPECT_EQ(Tool(M::kBrush)->Count("keydown"), 1);
    EXPECT_EQ(Tool(M::kBrush)->Count("keyup"), 1);
    cell.LockDrawing(true);
    EXPECT_FALSE(manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_A), false, UT_String("a")));
    EXPECT_FALSE(manager->OnKeyUp(PL_Keyboard::Key(Qt::Key_A)));
    // Still 1 from before the lock: the refused press did not reach the brush.
    EXPECT_EQ(Tool(M::kBrush)->Count("keydown"), 1);
    // The zoom tool works on a locked drawing.
    Select(M::kZoom);
    EXPECT_TRUE(manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_A), false, UT_String("a")));
    EXPECT_EQ(Tool(M::kZoom)->Count("keydown"), 1);
    // The text tool's own key handling, and Escape on release.
    cell.LockDrawing(false);
    Select(M::kText);
    RecordingTool* text = Tool(M::kText);
    EXPECT_TRUE(manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_B), false, UT_String("b")));
    EXPECT_TRUE(manager->OnKeyUp(PL_Keyboard::Key(Qt::Key_Escape)));
    EXPECT_EQ(text->Count("text-key"), 1);
    EXPECT_EQ(text->Count("text-escape"), 1);
    // The key went through the text path instead of the general one, not through both.
    EXPECT_EQ(text->Count("keydown"), 0);
    // The drawing is a local of this test, so the manager has to let go of it before the function
    // ends.
    manager->SetCurrentDrawing(nullptr);
    // Without a tool, keys are not handled.
    manager->OnPenDropperTool();
    EXPECT_FALSE(manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_A), false, UT_String("a")));
}

// Records what the platform cursor manager was asked to show.
class RecordingCursors : public RM_CursorManagerInterface {
public:
    // Puts itself in the place of the shared instance for its lifetime. The member initialiser
    // saves the old pointer before the body overwrites it, and the destructor puts it back, so
    // nested recorders have to end in reverse order.
    RecordingCursors() : m_previous(m_instance) { m_instance = this; }
    ~RecordingCursors() override { m_instance = m_previous; }
    void ChangeCursor(Cursor value, const PL_Window& window) override
    {
        shown.push_back(value);
        widgets.push_back(window.GetQWidget());
    }
    // This overload records the value without the widget, so the two lists line up only while the
    // calls come through the PL_Window one.
    void ChangeCursor(Cursor value, QWidget*) override { shown.push_back(value); }
    std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() override { return nullptr; }
    std::vector<int> shown;
    std::vector<QWidget*> widgets;

private:
    RM_CursorManagerInterface* m_previous;
};

// The tool's own value here is 40. The manager shows 1 instead when there is no tool, when the
// drawing is locked and the tool does not handle that, or when a modal window is up.
TEST_F(DrawingToolManager, CursorHandOff)
{
    RecordingCursors cursors;
    AS_DopeSheetDrawingObj cell;
    manager->SetCurrentDrawing(&cell);
    struct Case {
        const char* name;
        int tool;
        bool locked;
        bool modal;
        int shown;
    } cases[] = {
        {"the tool's value", M::kBrush, false, false, 40},
        {"no tool", M::kPenDropper, false, false, 1},
        {"locked drawing, tool not aware", M::kBrush, true, false, 1},
        {"locked drawing, aware tool", M::kGrabber, true, false, 40},
        {"under a modal window", M::kBrush, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.tool);
        cell.LockDrawing(c.locked);
        // Declared inside the loop, so the dialog is destroyed at the end of its case and cannot
        // affect a later one.
        std::unique_ptr<QDialog> dialog;
        if (c.modal) {
            dialog = std::make_unique<QDialog>();
            dialog->setModal(true);
            dialog->show();
            // Waits until Qt reports the dialog as the active modal widget, the state this case
            // depends on.
            VZ_WAIT_TRUE(QApplication::activeModalWidget() == dialog.get());
        }
        // Cleared here because choosing the tool or locking the drawing may already have shown a
        // cursor. What follows has to come from the one SetCurrentCursor call.
        cursors.shown.clear();
        cursors.widgets.clear();
        manager->SetCurrentCursor(UT_Point(3, 3));
        ASSERT_EQ(cursors.shown.size(), 1u);
        EXPECT_EQ(cursors.shown[0], c.shown);
        EXPECT_EQ(cursors.widgets[0], &view.window);
        // Where 1 is shown in place of the tool's value, the manager's stored cursor is not
        // compared.
        if (c.shown != 1)
            EXPECT_EQ(int(manager->GetCursorManager().GetWindowsCursor()), c.shown);
    }
    cell.LockDrawing(false);
    manager->SetCurrentDrawing(nullptr);
}

// Covers how a cleared selection can be restored, which tool answers for a feature, and what a
// tool change does to a selection. One stroke on a layer gives the selection something to hold.
TEST_F(DrawingToolManager, SelectionHelpers)
{
    AS_DopeSheetDrawingObj cell;
    cell.SetDrawingObj(new GR_VectorDrawingObj);
    manager->SetCurrentDrawing(&cell);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell.GetDrawingObj());
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(drawing);
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
    // The insertion is bracketed by this call and EndOperations.
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_StrokeData line;
    line.GetPath().Append(GR_Point2d(0, 0), true);
    line.GetPath().Append(GR_Point2d(10, 0), true);
    line.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(7), 1.0f, true));
    access.Insert(line, layer);
    access.EndOperations(true);
    DT_DrawingSelection& selection = manager->GetSelection().GetPaintedZoneSelection();

    selection.AddToSelection(*layer);
    // A clear with true remembers what was selected, so RestoreSelection can bring it back.
    // FlushSelection below drops that memory, after which restoring leaves the selection empty.
    manager->ClearSelection(true);
    EXPECT_TRUE(selection.IsEmpty());
    manager->RestoreSelection();
    EXPECT_FALSE(selection.IsEmpty());
    // Not empty: restoring leaves it as it is.
    manager->RestoreSelection();
    // Still one layer: restoring did not add the remembered one a second time.
    EXPECT_EQ(selection.GetLayers().size(), 1u);
    manager->FlushSelection();
    manager->RestoreSelection();
    EXPECT_TRUE(selection.IsEmpty());
    manager->SetCurrentDrawing(nullptr);

    // The tool for a feature: the current tool, else the select tool.
    Select(M::kBrush);
    // The brush does not have this feature, so the select tool answers. The brush does have the
    // page feature and answers for itself. Neither has the view feature, which gives null.
    EXPECT_EQ(manager->GetToolForFeature(CDrawTool::kOwnsSelection), Tool(M::kSelect));
    EXPECT_EQ(manager->GetToolForFeature(CDrawTool::kPageElements), Tool(M::kBrush));
    EXPECT_EQ(manager->GetToolForFeature(CDrawTool::kViewTool), nullptr);
    // The brush is current, yet the answer follows the select tool's selection, as setting its
    // flag shows.
    EXPECT_TRUE(manager->IsSelectionEmpty());
    Tool(M::kSelect)->hasSelection = true;
    EXPECT_FALSE(manager->IsSelectionEmpty());
    Tool(M::kSelect)->hasSelection = false;

    // A tool other than the select tool loses its selection on a tool change.
    Select(M::kContourEditor);
    Tool(M::kContourEditor)->hasSelection = true;
    // The counter has been running since the fixture was set up, so only a rise across the tool
    // change says anything.
    const int before = view.invalidations;
    Select(M::kBrush);
    EXPECT_EQ(Tool(M::kContourEditor)->Count("empty"), 1);
    EXPECT_GT(view.invalidations, before);
}

// Setting a view passes its canvas and graphic ops to all four contexts, and setting null takes
// them away again.
TEST_F(DrawingToolManager, TheViewHandsItsCanvasesToEveryContext)
{
    CCanvas canvas;
    CGraphicOps ops;
    ViewDouble other;
    other.canvas = &canvas;
    other.ops = &ops;
    manager->SetDrawingView(&other);
    for (int type = 1; type <= 4; ++type) {
        EXPECT_EQ(manager->GetToolContext(type)->GetCanvas(), &canvas);
        EXPECT_EQ(manager->GetToolContext(type)->GetGrOps(), &ops);
    }
    auto* vector = dynamic_cast<DT_VectorToolContext*>(manager->GetToolContext(1));
    // The vector context also has a drawing access that needs the same ops, so it is checked
    // separately.
    EXPECT_EQ(vector->DrawingAccess().GetGrOps(), &ops);
    EXPECT_EQ(manager->GetDrawingView(), &other);
    // The view, canvas and ops are locals, so the manager is detached from them before they go out
    // of scope.
    manager->SetDrawingView(nullptr);
    for (int type = 1; type <= 4; ++type) {
        EXPECT_EQ(manager->GetToolContext(type)->GetCanvas(), nullptr);
        EXPECT_EQ(manager->GetToolContext(type)->GetGrOps(), nullptr);
    }
    EXPECT_EQ(manager->GetViewParameters(), nullptr);
}

// The name matches the manager's objectName. Commands find the manager by that text and call the
// slot by its signature, so renaming either one breaks the link without a compile error.
TEST_F(DrawingToolManager, TheSlotsAreFoundByNameUnderItsTargetName)
{
    QObject* target = nullptr;
    GUT_ActionTarget name("DrawingToolManager");
    ASSERT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(name));
    target = name.GetObject();
    EXPECT_EQ(target, manager.get());
    // The leading 1 is the code Qt's SLOT macro puts in front of a slot signature.
    GUT_NullTarget::PerformSlot(target, "1OnPencilTool()");
    EXPECT_EQ(manager->GetDrawingToolID(), M::kPencil);
}

} // namespace
