// The select tool in the editor window: the selection gestures as a table,
// drags as single undo steps (move, copy, scale, rotate) that undo and redo
// byte for byte, tiny drags that apply nothing, deleting, smoothing and
// Select All.
#include "views/gl/PaintToolSupport.h"
#include "views/gl/TextToolSupport.h"
#include "views/gl/edittools/SelectToolSupport.h"
#include "drawtools/text/DT_TextTool.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/select/DT_SelectTool.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "vector/graphics/CPenStyle.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace painttest;

using namespace selecttest;

// Drives the select tool through Qt mouse and key events on the editor canvas, with a few direct
// calls to the tool, and checks the selection, the drawing and the undo stack afterwards. Most
// tests build a fresh SelectSetup with two strokes, A and B, select something by gesture, then act
// on it. Edits go through an UndoRoundTrip built on the project, which runs a callback and leaves
// its step applied, so the label and the strokes can be read after it. The last group checks the
// span search behind smoothing on bare paths, without an editor.
TEST(SelectToolWindow, GesturesGiveTheSelectionOfTheTable)
{
    SelectSetup s;
    ASSERT_TRUE(s.StrokeFrom(A0) && s.StrokeFrom(B0));
    // The points and bands below rest on A being hit at y 90 and B at y 160: a band from y 130 to
    // 200 meets B alone, one from 60 to 110 meets A alone.
    const QPoint onA(120, 90), onB(130, 160), paper(250, 240);
    // Started well away from the frame round the selection, whose handles come first.
    const std::vector<QPoint> lassoAroundA = {QPoint(30, 30), QPoint(230, 30), QPoint(230, 115), QPoint(130, 118),
                                              QPoint(30, 115)};
    struct Row {
        const char* gesture;
        std::function<void()> act;
        const char* selected;
    };
    // The rows run in order on one editor, and each starts from the selection the row before left.
    // The Shift rectangle over A gives AB because B was still selected, so moving or dropping a
    // row changes what later rows should expect.
    const std::vector<Row> table = {
        {"click on A", [&] { Click(s.editor, onA); }, "A"},
        {"Shift-click on unselected B", [&] { Click(s.editor, onB, Qt::ShiftModifier); }, "AB"},
        {"Shift-click on selected A", [&] { Click(s.editor, onA, Qt::ShiftModifier); }, "B"},
        {"click on unselected A", [&] { Click(s.editor, onA); }, "A"},
        {"click on paper", [&] { Click(s.editor, paper); }, ""},
        {"rectangle over both", [&] { Drag(s.editor, QPoint(60, 60), QPoint(200, 200)); }, "AB"},
        {"rectangle over B alone", [&] { Drag(s.editor, QPoint(60, 130), QPoint(200, 200)); }, "B"},
        {"rectangle over A with Shift", [&] { Drag(s.editor, QPoint(60, 60), QPoint(200, 110), Qt::ShiftModifier); },
         "AB"},
        {"lasso round A",
         [&] {
             // Ctrl is held for the whole drag as well as being passed with the mouse events, and
             // let go when the row's callback returns.
             XTestModifiers held(Qt::ControlModifier);
             DragWith(s.editor, lassoAroundA, Qt::ControlModifier, Qt::ControlModifier);
         },
         "A"},
        {"Ctrl at a press over unselected B starts a lasso round B",
         [&] {
             // The row before leaves A selected, so the press at onB lands on an unselected
             // stroke. With B selected the same press would drag it, as the step after the table
             // shows.
             XTestModifiers held(Qt::ControlModifier);
             DragWith(s.editor, {onB, QPoint(60, 130), QPoint(60, 200), QPoint(200, 200), QPoint(200, 130)},
                      Qt::ControlModifier, Qt::ControlModifier);
         },
         "B"},
        {"band meeting nothing", [&] { Drag(s.editor, QPoint(220, 200), QPoint(280, 250)); }, ""},
    };
    for (const Row& row : table) {
        row.act();
        EXPECT_EQ(s.Selected(), row.selected) << row.gesture;
        EXPECT_EQ(s.Tool().GetRecorder(), nullptr) << row.gesture << ": the band goes at the release";
        EXPECT_EQ(s.Tool().GetObjectManipulator().GetMode(), unsigned(M::kIdle)) << row.gesture;
    }
    // Eleven gestures have run by now. The zero here is also what makes the count of 1 after the
    // Ctrl drag below mean exactly one step.
    EXPECT_EQ(s.Undo().GetUndoCount(), 0u) << "selecting records nothing";

    // Ctrl at a press over a selected object drags the selection.
    Click(s.editor, onA);
    const auto before = StoredDrawingRecord(*s.drawing);
    {
        XTestModifiers held(Qt::ControlModifier);
        DragWith(s.editor, {onA, onA + QPoint(10, 10), onA + QPoint(20, 20)}, Qt::ControlModifier, Qt::ControlModifier);
    }
    EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Move Object"));
    EXPECT_NE(StoredDrawingRecord(*s.drawing), before);

    // Escape with a selection empties it and its backup; without, nothing.
    ASSERT_TRUE(s.Tool().SelectionExist());
    // The backup is made by hand, so that its absence after Escape shows that the key dropped it.
    s.Managed().Backup(Context(s.editor));
    ASSERT_TRUE(s.Managed().HasBackup());
    QTest::keyClick(s.editor.Canvas(), Qt::Key_Escape);
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_FALSE(s.Managed().HasBackup());
    QTest::keyClick(s.editor.Canvas(), Qt::Key_Escape);
    EXPECT_FALSE(s.Tool().SelectionExist());
}

// The rows stack up on one drawing: the copy takes it from 2 strokes to 3, and the scales and the
// rotation after it still count 3. A new row has to allow for the steps before it.
TEST(SelectToolWindow, EachDragIsOneStepThatUndoesAndRedoesByteForByte)
{
    SelectSetup s;
    UndoRoundTrip trip(*s.editor.Project());
    struct Row {
        const char* drag;
        std::function<void()> act;
        const char* label;
        size_t strokes;  // in the drawing afterwards
    };
    const QPoint onA(120, 90);
    // Centre and Over are called inside the callbacks, when a row runs, because each earlier drag
    // has moved or reshaped the frame and its handles.
    const std::vector<Row> table = {
        {"move", [&] { Drag(s.editor, s.Centre(), s.Centre() + QPoint(15, 25)); }, "Move Object", 2},
        {"copy (Alt at the release)",
         [&] {
             // Read once, so that the press, the moves and the release are all measured from the
             // same point.
             const QPoint from = s.Centre();
             QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, from);
             QTest::mouseMove(s.editor.Canvas(), from + QPoint(10, 20));
             QTest::mouseMove(s.editor.Canvas(), from + QPoint(20, 40));
             // Alt goes down after the last move, so the drag runs as a plain move and the release
             // alone makes it a copy. The original stays, which is the third stroke.
             XTestModifiers held(Qt::AltModifier);
             QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, from + QPoint(20, 40));
         },
         "Copy Object", 3},
        {"scale by a corner",
         [&] {
             const QPoint h = s.Over(M::kBottomRight);
             Drag(s.editor, h, h + QPoint(30, 20));
         },
         "Scale Object", 3},
        {"scale by an edge",
         [&] {
             // The edge handle is pulled along x alone, by 25 pixels, whereas the corner above is
             // pulled along both axes. Both record the same label.
             const QPoint h = s.Over(M::kMiddleRight);
             Drag(s.editor, h, h + QPoint(25, 0));
         },
         "Scale Object", 3},
        {"rotate by the handle",
         [&] {
             const QPoint h = s.Over(M::kRotationHandle);
             Drag(s.editor, h, h + QPoint(0, 40));
         },
         "Rotate Object", 3},
    };
    // A alone is selected, so the copy adds one stroke and not two.
    Click(s.editor, onA);
    for (const Row& row : table) {
        // Fatal, because the row's callback asks for the centre or a handle of the selection's
        // frame.
        ASSERT_TRUE(s.Tool().SelectionExist()) << row.drag;
        const auto result = trip.Run(row.act);
        EXPECT_TRUE(result.recorded) << row.drag;
        EXPECT_NE(result.done, result.before) << row.drag;
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String(row.label)) << row.drag;
        EXPECT_EQ(s.StrokeCount(), row.strokes) << row.drag;
        EXPECT_TRUE(s.Tool().SelectionExist()) << row.drag << ": the result stays selected";
    }

    // A drag of 1 or 2 pixels applies nothing.
    for (const QPoint by : {QPoint(1, 0), QPoint(2, 2), QPoint(0, -2)}) {
        // The record and the step count are taken afresh for each small drag, so a failure points
        // at the drag that caused it. The offsets reach at most 2 pixels on either axis, (2, 2)
        // being the largest.
        const auto before = StoredDrawingRecord(*s.drawing);
        const size_t steps = s.Undo().GetUndoCount();
        const QPoint from = s.Centre();
        Drag(s.editor, from, from + by);
        EXPECT_EQ(StoredDrawingRecord(*s.drawing), before);
        EXPECT_EQ(s.Undo().GetUndoCount(), steps);
        // The release must also end the drag state, even though nothing was applied.
        EXPECT_FALSE(s.Tool().IsDragged());
    }
}

// The label handed to DeleteSelection has to come out unchanged as the undo label, and a second
// call on the now empty selection must not add a step.
TEST(SelectToolWindow, DeleteIsOneStepUnderTheCallersLabelAndClearsTheBackup)
{
    SelectSetup s;
    Drag(s.editor, QPoint(60, 60), QPoint(200, 200));
    ASSERT_EQ(s.Selected(), "AB");
    // Without a backup in place first, the HasBackup check after deleting would pass without
    // proving anything.
    s.Managed().Backup(Context(s.editor));
    UndoRoundTrip trip(*s.editor.Project());
    trip.Run([&] { s.Tool().DeleteSelection(UT_String("Clear")); });
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Clear"));
    EXPECT_EQ(s.StrokeCount(), 0u);
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_FALSE(s.Managed().HasBackup());
    // Nothing selected: no step, the selection stays empty.
    const size_t steps = s.Undo().GetUndoCount();
    s.Tool().DeleteSelection(UT_String("Clear"));
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
}

// Strokes and text are held in different kinds of layer, yet one deletion has to cover both in a
// single step.
TEST(SelectToolWindow, DeletingStrokesAndATextLayerIsOneStep)
{
    SelectSetup s;
    const GR_Point2d at = ToModel(s.editor, QPoint(230, 200));
    ASSERT_TRUE(s.drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *text_test::MakeTextNode("note", at.x, at.y)));
    ASSERT_TRUE(s.Tool().SelectAll());
    ASSERT_TRUE(s.Selection().HasText());
    // Selected names the strokes and says nothing of the text, so HasText is asked separately
    // above.
    ASSERT_EQ(s.Selected(), "AB");
    UndoRoundTrip trip(*s.editor.Project());
    const auto result = trip.Run([&] { s.Tool().DeleteSelection(UT_String("Clear")); });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Clear"));
    EXPECT_EQ(s.StrokeCount(), 0u);
    EXPECT_EQ(s.drawing->GetTextLayerCount(), 0);
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_FALSE(s.Managed().HasBackup());
    // Undo brings both the strokes and the text back.
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(s.StrokeCount(), 2u);
    EXPECT_EQ(s.drawing->GetTextLayerCount(), 1);
}

// Smoothing puts the new spans in layers of their own above each source layer, so this selects one
// stroke out of two in the first layer and the whole content of the second, and then checks both
// cases.
TEST(SelectToolWindow, SmoothReplacesEachStrokeBySpansInANewLayerAndKeepsStrokesWithoutSpan)
{
    SelectSetup s;
    // An L in a second layer: two spans; the level stroke: one.
    const QPoint L0(220, 60), L1(220, 140), L2(290, 140);
    AddStrokes(s.editor, {Stroke({ToModel(s.editor, L0), ToModel(s.editor, L1), ToModel(s.editor, L2)}, s.ink,
                                 GR_LineStyle::ThickLine, s.width)});
    ASSERT_EQ(s.drawing->GetLayerCount(), 2);
    Click(s.editor, QPoint(120, 90));
    // The point (260, 140) lies on the L's second leg, which runs from (220, 140) to (290, 140).
    Click(s.editor, QPoint(260, 140), Qt::ShiftModifier);
    // The L has no letter in Selected, so the answer is still A. The count of selected layers on
    // the next line shows that the L was added.
    ASSERT_EQ(s.Selected(), "A");
    ASSERT_EQ(s.Selection().GetLayers().size(), 2u) << "A and the L";
    UndoRoundTrip trip(*s.editor.Project());
    trip.Run([&] { s.Tool().SmoothSelection(); });
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Smooth Selection"));
    // Bottom up: the source layer with B alone, A's span above it, the L's
    // two spans above the L's layer, which went once emptied.
    ASSERT_EQ(s.drawing->GetLayerCount(), 3);
    EXPECT_EQ(s.drawing->GetLayerAt(0u)->GetStrokes().size(), 1u);
    EXPECT_EQ(s.drawing->GetLayerAt(1u)->GetStrokes().size(), 1u);
    EXPECT_EQ(s.drawing->GetLayerAt(2u)->GetStrokes().size(), 2u);
    EXPECT_EQ(s.Selected(), "A") << "the refit of A (on A's ends) is selected, B is not";
    // StrokeFrom looks a stroke up by its start point. The refit starts where A did, so the lookup
    // now finds the new stroke in the new layer.
    EXPECT_EQ(s.StrokeFrom(A0)->GetLayer(), s.drawing->GetLayerAt(1u));
    EXPECT_TRUE(s.StrokeFrom(B0));
    EXPECT_TRUE(s.Selection().FindLayer(*s.drawing->GetLayerAt(1u)) != s.Selection().GetLayers().end());
    EXPECT_TRUE(s.Selection().FindLayer(*s.drawing->GetLayerAt(2u)) != s.Selection().GetLayers().end());
    EXPECT_TRUE(s.Selection().FindLayer(*s.drawing->GetLayerAt(0u)) == s.Selection().GetLayers().end());
    // The refitted spans keep the L's ends and its corner.
    const GR_Layer& spans = *s.drawing->GetLayerAt(2u);
    // Two spans give four end points, with the corner L1 expected twice. They are gathered in one
    // list so that the check depends neither on the order of the spans nor on their direction.
    std::vector<GR_Point2d> ends;
    for (const GR_VectorStroke* stroke : spans.GetStrokes()) {
        ends.push_back(stroke->GetPath().GetFromPoint());
        ends.push_back(stroke->GetPath().GetToPoint());
        EXPECT_EQ(stroke->GetLineStyle().GetColorID(), s.ink) << "the source's style";
    }
    for (const QPoint& p : {L0, L1, L2}) {
        const GR_Point2d m = ToModel(s.editor, p);
        // The match allows a distance below 0.5 in model units, since the points went from device
        // to model coordinates and through a refit.
        EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [&](const GR_Point2d& e) { return e.GetDistance(m) < 0.5; }))
            << p.x() << "," << p.y();
    }
}

// Warping puts its result in new layers as smoothing does, but each stroke stays whole: the L ends
// up as one stroke, where smoothing made two.
TEST(SelectToolWindow, ALatticeDragWithOptionIsOnePerspectiveStepOverTwoLayers)
{
    SelectSetup s;
    const QPoint L0(220, 60), L1(220, 140), L2(290, 140);
    AddStrokes(s.editor, {Stroke({ToModel(s.editor, L0), ToModel(s.editor, L1), ToModel(s.editor, L2)}, s.ink,
                                 GR_LineStyle::ThickLine, s.width)});
    Click(s.editor, QPoint(120, 90));
    Click(s.editor, QPoint(260, 140), Qt::ShiftModifier);
    ASSERT_EQ(s.Selection().GetLayers().size(), 2u);
    UndoRoundTrip trip(*s.editor.Project());
    const auto result = trip.Run([&] {
        // Alt has to be down before PerspectiveMode is asked and stay down until the release, so
        // it is held for the whole callback.
        XTestModifiers held(Qt::AltModifier);
        // A fatal failure in here returns from the callback and not from the test. The drag is
        // then skipped and the checks after Run report it.
        ASSERT_TRUE(s.Tool().PerspectiveMode());
        ASSERT_TRUE(s.Tool().GetLatticeManipulator().HasLattice());
        // The lattice is in model coordinates, so its point is turned into a canvas position
        // before the press.
        const QPoint corner = ToDevice(s.editor, s.Tool().GetLatticeManipulator().GetCurrentLattice()[2]);
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, corner);
        QTest::mouseMove(s.editor.Canvas(), corner + QPoint(15, 10));
        QTest::mouseMove(s.editor.Canvas(), corner + QPoint(30, 20));
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, corner + QPoint(30, 20));
    });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Perspective Tool"));
    // B alone in the first layer, the warped A above it, the warped L above
    // the L's layer, which went once emptied.
    ASSERT_EQ(s.drawing->GetLayerCount(), 3);
    EXPECT_EQ(s.drawing->GetLayerAt(0u)->GetStrokes().size(), 1u);
    // The lookup is tested first, so that a lost B fails the check and is not dereferenced.
    EXPECT_TRUE(s.StrokeFrom(B0) && s.StrokeFrom(B0)->GetLayer() == s.drawing->GetLayerAt(0u));
    EXPECT_EQ(s.drawing->GetLayerAt(1u)->GetStrokes().size(), 1u);
    EXPECT_EQ(s.drawing->GetLayerAt(2u)->GetStrokes().size(), 1u);
    EXPECT_TRUE(s.Selection().FindLayer(*s.drawing->GetLayerAt(0u)) == s.Selection().GetLayers().end());
    EXPECT_TRUE(s.Selection().FindLayer(*s.drawing->GetLayerAt(1u)) != s.Selection().GetLayers().end());
    EXPECT_TRUE(s.Selection().FindLayer(*s.drawing->GetLayerAt(2u)) != s.Selection().GetLayers().end());
    EXPECT_EQ(s.Tool().GetObjectManipulator().GetMode(), unsigned(M::kIdle));
}

// Selecting a stroke passes its width on to the pen in force and notifies the observers. The test
// swaps in its own pen and listens with its own panel.
TEST(SelectToolWindow, TheSelectionTellsThePenEditorItsWidth)
{
    SelectSetup s;
    // A pen in force and a pen panel standing in for the editors.
    struct PenPanel : GR_PenStyleObserverInterface {
        // The kinds are kept in order of arrival, because the order of the last two is checked at
        // the end.
        std::vector<int> kinds;
        void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override { kinds.push_back(data.kind); }
    } panel;
    struct InForce {
        CPenStyle pen;
        // A member's initialiser runs before the constructor body, so the old pointer is saved
        // before it is replaced. The destructor puts it back, also when an assertion leaves the
        // test early, so the global does not go on pointing at a dead local pen.
        CPenStyle* previous = GR_GlobalPenStyleObservable().m_penInForce;
        InForce() { GR_GlobalPenStyleObservable().m_penInForce = &pen; }
        ~InForce() { GR_GlobalPenStyleObservable().m_penInForce = previous; }
    } inForce;
    CPenStyle* pen = &inForce.pen;
    // Both sizes start above the stroke's width of 7. Selecting it must bring the maximum from 20
    // down to 7 and pull the minimum from 12 down with it.
    pen->SetMinSize(12);
    pen->SetMaxSize(20);
    GR_GlobalPenStyleObservable().AddObserver(&panel);
    AddStrokes(s.editor, {Stroke({ToModel(s.editor, QPoint(220, 60)), ToModel(s.editor, QPoint(290, 60))}, s.ink,
                                 GR_LineStyle::ThickLine, 7.0f)});
    Click(s.editor, QPoint(250, 60));
    EXPECT_EQ(pen->GetMaxSize(), 7u);
    EXPECT_EQ(pen->GetMinSize(), 7u) << "the companion size is limited to the width";
    // Removed before the first fatal assertion, so that an early return cannot leave the local
    // panel registered.
    GR_GlobalPenStyleObservable().RemoveObserver(&panel);
    // Guards the index below, where size() - 2 on an unsigned size would wrap round with fewer
    // than two entries. Earlier notifications are allowed and not checked.
    ASSERT_GE(panel.kinds.size(), 2u);
    EXPECT_EQ(panel.kinds[panel.kinds.size() - 2], int(OB_PenStyleUpdateData::SelectionPen));
    EXPECT_EQ(panel.kinds.back(), int(OB_PenStyleUpdateData::PressureToggled));
}

// Changes are sent through the tool manager as update data, while the values themselves are read
// from the pen in force. So the pen is set first and the notification follows.
TEST(SelectToolWindow, PenChangesRestyleTheSelectedStrokesOneStepPerEdit)
{
    SelectSetup s;
    const CM_ColorId_t red = AddColour(s.editor, CM_Rgba(255, 0, 0, 255))->GetColorId();
    Click(s.editor, QPoint(120, 90));
    ASSERT_EQ(s.Selected(), "A");
    // The pen in force, as the pen editors change it; the manager hands
    // each change to the tool.
    struct InForce {
        CPenStyle pen;
        // Saved before the constructor body replaces it and restored on every way out of the test,
        // as the pen is a local.
        CPenStyle* previous = GR_GlobalPenStyleObservable().m_penInForce;
        InForce() { GR_GlobalPenStyleObservable().m_penInForce = &pen; }
        ~InForce() { GR_GlobalPenStyleObservable().m_penInForce = previous; }
    } inForce;
    CPenStyle& pen = inForce.pen;
    pen.SetColorID(red);
    // The size is changed along with the colour, but the message sent speaks of the colour alone.
    // The width check further down shows that this size is not taken over.
    pen.SetMaxSize(9);
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PenColourChanged;
    // A continuous colour edit: begun, going on, ended; one step.
    UndoRoundTrip trip(*s.editor.Project());
    trip.Run([&] {
        // All three statuses are sent inside one Run, as a colour being dragged in an editor would
        // send them.
        for (int status : {1, 2, 3}) {
            data.value1 = status;
            s.editor.DrawingTools().OnUpdatePenstyleEditor(data);
        }
    });
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Set Colour"));
    EXPECT_EQ(s.StrokeFrom(A0)->GetLineStyle().GetColorID(), red);
    EXPECT_EQ(s.StrokeFrom(B0)->GetLineStyle().GetColorID(), s.ink) << "B is not selected";
    EXPECT_FLOAT_EQ(s.StrokeFrom(A0)->GetLineStyle().GetRawThickness(), s.width) << "a colour change keeps the width";
    // A thickness change to 0 turns line type 4 into 2, as one step.
    pen.SetMaxSize(0);
    data.kind = OB_PenStyleUpdateData::PenChosen;
    // The data object is reused, so the status 3 left by the colour edit has to be overwritten.
    data.value1 = 0;
    const size_t steps = s.Undo().GetUndoCount();
    s.editor.DrawingTools().OnUpdatePenstyleEditor(data);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Set Pen Style"));
    // The type follows from the pen's size of 0. B is checked next, because a restyle must not
    // reach unselected strokes.
    EXPECT_EQ(s.StrokeFrom(A0)->GetLineStyle().GetLineType(), GR_LineStyle::ThinLine);
    EXPECT_EQ(s.StrokeFrom(B0)->GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);
    // Other kinds change nothing.
    data.kind = OB_PenStyleUpdateData::PenRenamed;
    s.editor.DrawingTools().OnUpdatePenstyleEditor(data);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
}

// The lock stops edits to the drawing but not selecting, so each edit is tried with a selection in
// place.
TEST(SelectToolWindow, OnALockedDrawingSelectingWorksAndNothingChanges)
{
    SelectSetup s;
    AS_DopeSheetDrawingObj* cell = s.editor.DrawingTools().GetDopeSheetDrawingObj();
    ASSERT_NE(cell, nullptr);
    cell->LockDrawing(true);
    ASSERT_TRUE(s.editor.DrawingTools().IsLocked());
    const auto before = StoredDrawingRecord(*s.drawing);
    Click(s.editor, QPoint(120, 90));
    EXPECT_EQ(s.Selected(), "A");
    Drag(s.editor, s.Centre(), s.Centre() + QPoint(20, 20));
    // Smoothing comes before deleting, because deleting empties the selection even here and would
    // leave smoothing nothing to refuse.
    s.Tool().SmoothSelection();
    s.Tool().DeleteSelection(UT_String("Clear"));
    EXPECT_EQ(StoredDrawingRecord(*s.drawing), before);
    EXPECT_EQ(s.Undo().GetUndoCount(), 0u);
    EXPECT_FALSE(s.Tool().SelectionExist()) << "deleting still clears the selection";
    cell->LockDrawing(false);
}

TEST(SelectToolWindow, ADoubleClickWithOnlyStrokesSelectedDoesNothing)
{
    SelectSetup s;
    Click(s.editor, QPoint(120, 90));
    ASSERT_EQ(s.Selected(), "A");
    // The double click lands on the selected stroke A. With no text selected, neither the
    // selection nor the current tool may change.
    QTest::mouseDClick(s.editor.Canvas(), Qt::LeftButton, {}, QPoint(120, 90));
    EXPECT_EQ(s.Selected(), "A");
    EXPECT_EQ(s.editor.DrawingTools().GetDrawingTool(), &s.Tool());
}

TEST(SelectToolWindow, ADoubleClickOnTextWhileTextIsSelectedOpensTheTextTool)
{
    // Registered before the editor is set up, so that the tool table knows the text tool when the
    // double click switches to it.
    DT_TextTool::RegisterInToolTable();
    SelectSetup s;
    const GR_Point2d at = ToModel(s.editor, QPoint(220, 200));
    ASSERT_TRUE(s.drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *text_test::MakeTextNode("note note", at.x, at.y)));
    ASSERT_TRUE(s.Tool().SelectAll());
    ASSERT_TRUE(s.Selection().HasText());
    // The middle of the text layer's box.
    const GR_TextLayer* text = s.Selection().GetTextLayers().front();
    ASSERT_NE(text, nullptr);
    GR_Point2d corners[4];
    text->getTransfoBox(corners);
    // Averages corners 0 and 2 of the box, then converts the result from model to device
    // coordinates to get the click position.
    const QPoint on = ToDevice(s.editor, GR_Point2d((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2));
    s.Tool().OnLButtonDblClk(PL_Keyboard::Flags(false), UT_Point(on.x(), on.y()));
    // The cast gives null for any other tool, so the check below proves the switch, and being
    // fatal it also guards the call to isTyping.
    auto* tool = dynamic_cast<DT_TextTool*>(s.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(tool, nullptr) << "the text tool is current";
    EXPECT_TRUE(tool->isTyping()) << "the caret is placed in the clicked text";
}

// The drawing refuses degenerate strokes, so a stroke that bounds no span
// is shown on the span search itself: such a stroke is kept by smoothing.
TEST(SelectToolSpans, CornerSpansOfAPath)
{
    struct Row {
        const char* shape;
        std::vector<GR_Point2d> points;
        size_t spans;
    };
    // A path has one span more than it has corners. The Z turns at (80, 0) and at (0, 80), which
    // gives 3 spans; the straight line has no corner and gives 1. A single point and an empty path
    // give none.
    const std::vector<Row> table = {
        {"single point", {{5, 5}}, 0},
        {"no point", {}, 0},
        {"straight", {{0, 0}, {100, 0}}, 1},
        {"L", {{0, 0}, {0, 80}, {70, 80}}, 2},
        {"Z", {{0, 0}, {80, 0}, {0, 80}, {80, 80}}, 3},
    };
    for (const Row& row : table) {
        GR_BezierPath2d path;
        for (const GR_Point2d& p : row.points)
            path.Append(p, true);
        // Called on the class with a bare path, so no editor or selection is needed.
        const std::vector<GR_BezierPath2d> spans = DT_SelectTool::SmoothedSpans(path);
        EXPECT_EQ(spans.size(), row.spans) << row.shape;
        // front and back are undefined on an empty vector, so the rows without spans or points
        // stop here.
        if (spans.empty() || row.points.empty())
            continue;
        // The outer ends are compared exactly, without a tolerance: the spans must start and
        // finish on the path's own end points.
        EXPECT_EQ(spans.front().GetFromPoint(), row.points.front()) << row.shape;
        EXPECT_EQ(spans.back().GetToPoint(), row.points.back()) << row.shape;
    }
}

TEST(SelectToolWindow, SelectAllOnAnEmptyDrawingIsFalseAndKeepsTheBackup)
{
    SelectSetup s;
    Click(s.editor, QPoint(120, 90));
    // The backup belongs to the first drawing, with A selected. The failed Select All on another
    // drawing must not cost the user that backup.
    s.Managed().Backup(Context(s.editor));
    ASSERT_TRUE(s.Managed().HasBackup());
    // Goes to another frame and makes a new drawing there, with no strokes added, so that Select
    // All has nothing to take.
    s.editor.Goto(s.editor.Vector(), 1);
    s.editor.MakeDrawing();
    s.editor.DrawingTools().OnSelectTool();
    EXPECT_FALSE(s.Tool().SelectAll());
    EXPECT_TRUE(s.Managed().HasBackup());
}
