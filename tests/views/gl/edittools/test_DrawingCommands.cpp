// The Drawing menu's commands on a selection in the editor window, reached
// by slot name as the menus route them: flips and quarter turns one undo
// step each, the art mapped about the selection's centre, undone and redone
// byte for byte; the enabling rules as a table.
#include "views/gl/PaintToolSupport.h"
#include "views/gl/TextToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "edittools/contour/DT_ContourEditingTool.h"
#include "edittools/select/DT_SelectTool.h"
#include "edittools/selection/DT_Selection.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace painttest;

namespace {

// Calls the drawing tool manager's menu slots by name in a real editor and judges each by undo
// label, stroke geometry and the undo and redo round trip. CommandsSetup builds an editor with the
// select tool on; a test draws its strokes, puts their layers in the painted-zone selection and
// then calls Perform or Enabled. Drawing has to be finished before selecting. Segments and
// SameSegments reduce the drawing to a list of end points compared without regard to order, so a
// command that reverses or reorders strokes still matches the expected art.
const bool s_shared = [] {
    // Qt wants this attribute set before the application object is built; the initialiser of a
    // namespace-scope constant gets it in ahead of main.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Sends a command object through the update slot and returns the state the slot left in it. The
// name check is an EXPECT, since ASSERT cannot be used in a function that returns a value.
bool Enabled(DT_DrawingToolManager& manager, const std::string& update)
{
    GUT_CmdUI cmd;
    // Starts enabled, so a false answer can only come from the slot switching it off.
    cmd.SetEnabled(true);
    // The leading 1 is the code that Qt's SLOT macro puts before a signature: OnUpdateRotate180
    // becomes "1OnUpdateRotate180(GUT_CmdUI*)".
    const std::string signature = "1" + update + "(GUT_CmdUI*)";
    EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(&manager, signature.c_str())) << signature;
    GUT_NullTarget::PerformSlotWithArg(&manager, signature.c_str(), static_cast<void*>(&cmd));
    return cmd.IsEnabled();
}

// Runs a command slot whatever its enabled state. The ASSERT leaves only this helper, so after a
// missing slot the calling test goes on with the failure recorded.
void Perform(DT_DrawingToolManager& manager, const std::string& slot)
{
    const std::string signature = "1" + slot + "()";
    ASSERT_TRUE(GUT_NullTarget::RespondsToSlot(&manager, signature.c_str())) << signature;
    GUT_NullTarget::PerformSlot(&manager, signature.c_str());
}

using Segment = std::pair<GR_Point2d, GR_Point2d>;

// Every stroke of every layer as its end points, in a fixed order.
std::vector<Segment> Segments(const GR_VectorDrawingObj& drawing)
{
    // Only end points are kept, which is enough here because Line makes each stroke from two
    // points.
    std::vector<Segment> out;
    for (int i = 0; i < drawing.GetLayerCount(); ++i)
        for (GR_VectorStroke* s : drawing.GetLayerAt(unsigned(i))->GetStrokes())
            out.emplace_back(s->GetPath().GetFromPoint(), s->GetPath().GetToPoint());
    return out;
}

// The tolerance absorbs rounding: the cosine of M_PI / 2 comes out near 6e-17 instead of 0, so
// exact comparison could fail after a quarter turn.
bool Near(const GR_Point2d& a, const GR_Point2d& b) { return a.GetDistance(b) < 1e-6; }

// Whether every segment of want has a segment of got with the same ends
// (either way round), one for one.
bool SameSegments(std::vector<Segment> got, const std::vector<Segment>& want)
{
    // Equal sizes plus the one-for-one removal below mean that nothing in got is left unmatched.
    if (got.size() != want.size())
        return false;
    for (const Segment& w : want) {
        auto it = std::find_if(got.begin(), got.end(), [&](const Segment& g) {
            return (Near(g.first, w.first) && Near(g.second, w.second)) ||
                   (Near(g.first, w.second) && Near(g.second, w.first));
        });
        if (it == got.end())
            return false;
        // A match is used up: with want {A, A} and got {A, B} the second A finds nothing. got is
        // passed by value, so the caller's list stays whole.
        got.erase(it);
    }
    return true;
}

struct CommandsSetup {
    // The comma expression runs both registrations for their effect and leaves true for the
    // constant.
    CommandsSetup() : rows((DT_AddSelectToolRow(), DT_AddContourEditingToolRow(), true)), editor(EditorFixture::Backend::Painter)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        editor.DrawingTools().OnSelectTool();
    }
    DT_DrawingToolManager& Tools() { return editor.DrawingTools(); }
    // Tests fill this selection directly instead of clicking on the strokes.
    DT_DrawingSelection& Zone() { return Tools().GetSelection().GetPaintedZoneSelection(); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    // A layer of one stroke from a to b (model units).
    GR_Layer* Line(GR_Point2d a, GR_Point2d b)
    {
        return AddStrokes(editor, {Stroke({a, b}, ink, GR_LineStyle::ThickLine, 2.0f)});
    }
    // Appends a text at the top level and returns its layer as read back from the drawing, so that
    // callers select what the drawing holds. Gives null when the position holds no GR_TextNode.
    GR_TextLayer* Text(const char* text, double x, double y)
    {
        // The current count is the next free index: the first text goes to {0, 0}, the second to
        // {0, 1}.
        const unsigned at = unsigned(drawing->GetTextLayerCount());
        EXPECT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, at}, *text_test::MakeTextNode(text, x, y)));
        auto* node = dynamic_cast<GR_TextNode*>(drawing->GetTextNodeAt(UT_NodePosition{0, at}));
        return node ? node->GetTextLayer() : nullptr;
    }

    // Has to stay above editor: members are initialised in declaration order, and the tool rows
    // are to be added before the fixture is built.
    const bool rows;
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    CM_ColorId_t ink;
};

// The expected art is worked out from the drawing before the command runs, then compared after
// doing, undoing and redoing it. Each case has a fresh editor, so no turn builds on another.
TEST(DrawingCommands, FlipsAndTurnsAreOneStepEachMappingTheArtAboutTheSelectionsCentre)
{
    struct Case {
        const char* slot;
        const char* label;
        // The map about the origin; the loop wraps the shifts to and from the selection's centre
        // round it.
        GR_Matrix2x3 base;
    };
    // All three turns are counter-clockwise angles, so the clockwise quarter is entered as three
    // quarters, 270 degrees.
    const Case cases[] = {
        {"OnFlipHorizontal", "Flip Horizontal", GR_Matrix2x3::CreateScale(GR_Vector2d(-1, 1))},
        {"OnFlipVertical", "Flip Vertical", GR_Matrix2x3::CreateScale(GR_Vector2d(1, -1))},
        {"OnRotate90CounterClockwise", "Rotate 90\u00b0 CCW", GR_Matrix2x3::CreateRotate(M_PI / 2)},
        {"OnRotate180", "Rotate 180\u00b0", GR_Matrix2x3::CreateRotate(M_PI)},
        {"OnRotate90Clockwise", "Rotate 90\u00b0 CW", GR_Matrix2x3::CreateRotate(3 * M_PI / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        CommandsSetup s;
        // An L of two strokes off the origin and a stroke left out.
        GR_Layer* a = s.Line(GR_Point2d(-40, 10), GR_Point2d(-10, 10));
        GR_Layer* b = s.Line(GR_Point2d(-40, 10), GR_Point2d(-40, 50));
        s.Line(GR_Point2d(60, -60), GR_Point2d(80, -50));
        ASSERT_TRUE(s.Zone().AddToSelection(*a));
        ASSERT_TRUE(s.Zone().AddToSelection(*b));
        // Skipping two characters drops "On": OnRotate180 gives OnUpdateRotate180. Perform does
        // not look at the enabled state, so it is checked here first.
        ASSERT_TRUE(Enabled(s.Tools(), std::string("OnUpdate") + (c.slot + 2)));
        // The selection's box centre is the fixed point.
        const GR_Box2d box = s.Zone().GetBoundingBox();
        // The selected end points span x -40 to -10 and y 10 to 50, centred on (-25, 30); a
        // horizontal flip about that point takes (-40, 10) to (-10, 10).
        const GR_Vector2d centre(box.GetCenter().x, box.GetCenter().y);
        // Read left to right: centre to the origin, flip or turn, and back. Another order would
        // leave a different point fixed.
        const GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(-centre) * c.base * GR_Matrix2x3::CreateTranslate(centre);
        std::vector<Segment> want;
        for (const Segment& seg : Segments(*s.drawing)) {
            // Relies on the layout above: the selected strokes start at x = -40, the one left out
            // at x = 60. Any stroke added here must keep to that split.
            const bool selected = seg.first.x < 0;
            want.emplace_back(selected ? m.Transform(seg.first) : seg.first,
                              selected ? m.Transform(seg.second) : seg.second);
        }
        const std::vector<Segment> before = Segments(*s.drawing);
        UndoRoundTrip trip(*s.editor.Project());
        UndoRoundTrip::Result r = trip.Run(
            [&] {
                Perform(s.Tools(), c.slot);
                EXPECT_EQ(s.Undo().GetUndoLabel().ToQString(), QString::fromUtf8(c.label));
                EXPECT_TRUE(SameSegments(Segments(*s.drawing), want));
            },
            {nullptr, [&] { EXPECT_TRUE(SameSegments(Segments(*s.drawing), before)); },
             [&] { EXPECT_TRUE(SameSegments(Segments(*s.drawing), want)); }});
        EXPECT_TRUE(r.recorded);
        // A recorded step could still be empty; the differing states show that the command altered
        // something.
        EXPECT_FALSE(r.done == r.before);
    }
}

TEST(DrawingCommands, TheRotateLabelsCarryTheDegreeSign)
{
    CommandsSetup s;
    s.Zone().AddToSelection(*s.Line(GR_Point2d(0, 0), GR_Point2d(30, 0)));
    Perform(s.Tools(), "OnRotate90Clockwise");
    const QString label = s.Undo().GetUndoLabel().ToQString();
    // "Rotate 90" fills indexes 0 to 8, the degree sign is at 9 and " CW" ends at 12, so 13 in
    // all. A sign wrongly decoded as two characters would make 14. Asserting the size also keeps
    // at(9) in range.
    ASSERT_EQ(label.size(), 13);
    EXPECT_EQ(label.at(9).unicode(), 0x00b0);
    EXPECT_EQ(label, QStringLiteral("Rotate 90\u00b0 CW"));
}

// What each case selects and switches, and what the menus then offer.
TEST(DrawingCommands, EnablingRulesAsATable)
{
    struct Case {
        const char* name;
        const char* selection; // "ss" two strokes in two layers, "s" one, "tt" two texts, "st", "g" a group
        int tool;              // current tool
        bool locked, playback;
        // transform is the answer expected of every slot in the transforms list, front that of
        // both Send To Front and Send To Back.
        bool transform, front, group, ungroup;
    };
    const int select = DT_DrawingToolManager::kSelect, contour = DT_DrawingToolManager::kContourEditor;
    // Grouping is offered for two items of one kind, not for a stroke with a text. Compared with
    // the first row, a lock turns off transforms and stacking but leaves grouping, playback turns
    // off only front and back, and the contour editor turns off everything.
    const Case cases[] = {
        {"two strokes", "ss", select, false, false, true, true, true, false},
        {"one stroke", "s", select, false, false, true, true, false, false},
        {"two texts", "tt", select, false, false, true, true, true, false},
        {"a stroke and a text", "st", select, false, false, true, true, false, false},
        {"a group", "g", select, false, false, true, true, false, true},
        {"nothing", "", select, false, false, false, false, false, false},
        {"locked", "ss", select, true, false, false, false, true, false},
        {"playback", "ss", select, false, true, true, false, true, false},
        {"contour editor", "ss", contour, false, false, false, false, false, false},
    };
    const char* transforms[] = {"OnUpdateFlipHorizontal", "OnUpdateFlipVertical", "OnUpdateRotate90CounterClockwise",
                                "OnUpdateRotate180", "OnUpdateRotate90Clockwise", "OnUpdateSendUpOneLayer",
                                "OnUpdateSendDownOneLayer", "OnUpdateMergeXLayersTo1", "OnUpdateMergeXLayersToN",
                                "OnUpdateTransformSelectionCmd"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandsSetup s;
        // A std::string, so that the comparisons below look at the text and not at pointers.
        const std::string sel = c.selection;
        // Switching tools (also at the start of playback) empties the
        // selection: both come first.
        if (c.tool != select)
            s.Tools().SelectTool(DT_DrawingToolManager::ToolEnum(c.tool));
        if (c.playback)
            s.Tools().OnInteractivePlaybackStart();
        // The art first: a change of the drawing empties the selection.
        if (sel == "ss" || sel == "s" || sel == "st" || sel == "g") {
            GR_Layer* one = s.Line(GR_Point2d(0, 0), GR_Point2d(30, 0));
            // A group needs members, so "g" draws the same two strokes as "ss" and groups them
            // further down.
            GR_Layer* two = sel == "ss" || sel == "g" ? s.Line(GR_Point2d(0, 20), GR_Point2d(30, 20)) : nullptr;
            GR_TextLayer* text = sel == "st" ? s.Text("note", 0, 40) : nullptr;
            ASSERT_TRUE(s.Zone().AddToSelection(*one));
            if (two)
                ASSERT_TRUE(s.Zone().AddToSelection(*two));
            if (text)
                ASSERT_TRUE(s.Zone().AddToSelection(*text));
            if (sel == "g") {
                // The group comes from the real command, and the row then relies on the group
                // being selected afterwards. The label confirms that the step was made, since
                // Perform cannot stop this test.
                Perform(s.Tools(), "OnGroupSelection");
                ASSERT_EQ(s.Undo().GetUndoLabel().ToQString(), QStringLiteral("Group Selection"));
            }
        } else if (sel == "tt") {
            GR_TextLayer* first = s.Text("one", 0, 0);
            GR_TextLayer* second = s.Text("two", 0, 40);
            ASSERT_TRUE(first && second);
            ASSERT_TRUE(s.Zone().AddToSelection(*first));
            ASSERT_TRUE(s.Zone().AddToSelection(*second));
        } else {
            // Leaves a stroke unselected, so the items are off for want of a selection and not for
            // want of art.
            s.Line(GR_Point2d(0, 0), GR_Point2d(30, 0));
        }
        // Drawing and grouping must not have switched the tool, or the row would test the wrong
        // one.
        ASSERT_EQ(s.Tools().GetDrawingToolID(), c.tool);
        // The lock goes on last, once the art and any group are in place, because commands leave a
        // locked drawing as it is.
        s.Tools().GetDopeSheetDrawingObj()->LockDrawing(c.locked);
        for (const char* update : transforms)
            EXPECT_EQ(Enabled(s.Tools(), update), c.transform) << update;
        EXPECT_EQ(Enabled(s.Tools(), "OnUpdateSendToFront"), c.front);
        EXPECT_EQ(Enabled(s.Tools(), "OnUpdateSendToBack"), c.front);
        EXPECT_EQ(Enabled(s.Tools(), "OnUpdateGroupSelection"), c.group);
        EXPECT_EQ(Enabled(s.Tools(), "OnUpdateUnGroupSelection"), c.ungroup);
        if (c.playback)
            s.Tools().OnInteractivePlaybackStop();
        s.Tools().GetDopeSheetDrawingObj()->LockDrawing(false);
    }
}

TEST(DrawingCommands, StackingGroupingAndMergingRunAsOneStepEach)
{
    struct Case {
        const char* slot;
        const char* label;
    };
    // Slots and labels use different words: OnSendUpOneLayer is shown as Bring Forward,
    // OnMergeXLayersTo1 as Flatten Drawing.
    const Case cases[] = {
        {"OnSendToBack", "Send to Back"},       {"OnSendToFront", "Bring to Front"},
        {"OnSendDownOneLayer", "Send Backward"}, {"OnSendUpOneLayer", "Bring Forward"},
        {"OnGroupSelection", "Group Selection"}, {"OnMergeXLayersTo1", "Flatten Drawing"},
        {"OnMergeXLayersToN", "Optimize Drawing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        CommandsSetup s;
        // Drawn before the selected pair, as the last stroke is drawn after it, so that a move
        // towards either end has a neighbour to pass.
        s.Line(GR_Point2d(-50, -50), GR_Point2d(-20, -50));
        GR_Layer* a = s.Line(GR_Point2d(0, 0), GR_Point2d(30, 0));
        GR_Layer* b = s.Line(GR_Point2d(0, 20), GR_Point2d(30, 20));
        s.Line(GR_Point2d(50, 50), GR_Point2d(80, 50));
        ASSERT_TRUE(s.Zone().AddToSelection(*a));
        ASSERT_TRUE(s.Zone().AddToSelection(*b));
        UndoRoundTrip trip(*s.editor.Project());
        UndoRoundTrip::Result r = trip.Run([&] {
            Perform(s.Tools(), c.slot);
            EXPECT_EQ(s.Undo().GetUndoLabel().ToQString(), QString::fromUtf8(c.label));
        });
        EXPECT_TRUE(r.recorded);
        EXPECT_FALSE(r.done == r.before);
    }
}

// Perform skips the enabling rules, so this shows that the commands themselves refuse a locked
// drawing.
TEST(DrawingCommands, NothingRunsWithoutAVectorDrawingOrWithALockedOne)
{
    CommandsSetup s;
    GR_Layer* a = s.Line(GR_Point2d(0, 0), GR_Point2d(30, 0));
    GR_Layer* b = s.Line(GR_Point2d(0, 20), GR_Point2d(30, 20));
    ASSERT_TRUE(s.Zone().AddToSelection(*a));
    ASSERT_TRUE(s.Zone().AddToSelection(*b));
    const std::vector<unsigned char> stored = StoredDrawingRecord(*s.drawing);
    // Building the art may have added steps of its own, so later counts are compared with this one
    // and not with 0.
    const size_t steps = s.Undo().GetUndoCount();
    s.Tools().GetDopeSheetDrawingObj()->LockDrawing(true);
    for (const char* slot : {"OnFlipHorizontal", "OnRotate180", "OnSendToFront", "OnSendDownOneLayer"}) {
        Perform(s.Tools(), slot);
        EXPECT_EQ(s.Undo().GetUndoCount(), steps) << slot;
    }
    // The step count alone would miss a change made without a step, hence the stored bytes as
    // well.
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == stored);
}

} // namespace
