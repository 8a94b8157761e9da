// The polyline tool in the editor window: chains of segments written into
// polyline layers one undo step each, handles and their colinearity, the
// chain's own snapping and rewriting, cuts of the drawing's strokes, anchors
// removed, pen changes, Escape and the tool record.
#include "views/gl/PaintToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "drawtools/polyline/DT_PolylineTool.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "views/tools/DT_SheetCommandFactory.h"
#include "views/tools/DT_ToolsSettings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace painttest;

namespace {

// Drives the polyline tool with synthetic clicks, drags and keys on an editor canvas, then
// compares the tool's own chain with the strokes it wrote into the drawing. The tests build a
// PolySetup, which makes the editor, ink and drawing and chooses the tool before the first click.
// Widget pixels pass through M to become the rounded model points the assertions compare. The
// tool's state runs from 0 (no chain) to 2 (an anchor placed, waiting for the next), with 3 seen
// while the button is held. Undo counts and labels taken around a click show how many steps it
// cost.
const bool s_shared = [] {
    // Qt reads this attribute when the application object is constructed, so it is set from a
    // static initialiser, which runs before main. Set later, it would not give the canvases a
    // global share context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// One editor with the polyline tool chosen. A test that needs a second, untouched drawing makes a
// second PolySetup instead of undoing the first.
struct PolySetup {
    // Without a drawing the cell stays empty.
    explicit PolySetup(bool snap = false, bool withDrawing = true) : editor(EditorFixture::Backend::Painter)
    {
        // The cell is chosen first, because MakeDrawing takes no position and works on the current
        // one.
        editor.Goto(editor.Vector(), 0);
        if (withDrawing)
            drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        // The colour and the snap setting follow the choice of tool, so they are applied with the
        // polyline tool already current.
        editor.DrawingTools().OnPolylineTool();  // as the menu action does
        UseColour(editor, ink);
        Context(editor).GetSettings()->m_snapToContour = snap;
    }
    // The cast is to a reference, so it throws std::bad_cast if another tool is current, rather
    // than letting a test read the wrong object. The tool is looked up anew at each call.
    DT_PolylineTool& Tool() { return dynamic_cast<DT_PolylineTool&>(*editor.DrawingTools().GetDrawingTool()); }
    // Rounds to the 1/1024 grid on which the anchors are compared. The tests can then use exact
    // equality: a point converted here and the anchor placed by a click on the same pixel give the
    // same number.
    GR_Point2d M(const QPoint& p) { return ToModel(editor, p).Round(1.0 / 1024.0); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    // The anchors of every stroke in layers of the given type.
    std::vector<GR_VectorStroke*> StrokesOfType(int type) const
    {
        // Collects raw pointers in layer order, and none without a drawing. The strokes stay the
        // layers' own, so the tests ask again after an edit instead of keeping an old list: a cut
        // or an undo may replace them.
        std::vector<GR_VectorStroke*> out;
        if (!drawing)
            return out;
        for (int i = 0; i < drawing->GetLayerCount(); ++i) {
            GR_Layer* layer = drawing->GetLayerAt(unsigned(i));
            if (int(layer->GetType()) == type)
                for (GR_VectorStroke* s : layer->GetStrokes())
                    out.push_back(s);
        }
        return out;
    }
    int LayersOfType(int type) const
    {
        int n = 0;
        if (!drawing)
            return n;
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            n += int(drawing->GetLayerAt(unsigned(i))->GetType()) == type;
        return n;
    }
    // Looks at on-curve points alone, so a handle that happens to lie on p does not count. The
    // comparison is exact, so p should come from M or from the tool itself. Type 6 is the type of
    // the layers the tool writes here; strokes placed by AddStrokes are found under type 0.
    bool HasAnchor(const GR_Point2d& p, int type = 6) const
    {
        for (GR_VectorStroke* s : StrokesOfType(type)) {
            const GR_BezierPath2d& path = s->GetPath();
            for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k)
                if (path.GetPoint(path.GetOnCurveIndex(k)) == p)
                    return true;
        }
        return false;
    }

    // Before the editor: its manager makes its tools from the table, which
    // other tests of the program may have emptied.
    const bool rows = (DT_AddPolylineToolRow(), true);
    EditorFixture editor;
    // Stays null when the cell is left empty; the test that lets the tool create the drawing then
    // sets it by hand, so that the layer helpers work.
    GR_VectorDrawingObj* drawing = nullptr;
    CM_ColorId_t ink;
};

// Widget pixels. AB is horizontal and BC vertical, so B is a true corner, and the anchors lie at
// least 100 pixels apart, far more than the few pixels by which the snapping tests miss their
// targets.
const QPoint A(80, 70), B(220, 70), C(220, 170);

TEST(PolylineToolWindow, ClicksAtABAndCThenCAgainGiveTwoStraightSegmentsInOnePolylineLayerOneStepEach)
{
    PolySetup s;
    UndoRoundTrip trip(*s.editor.Project());
    Click(s.editor, A);
    EXPECT_EQ(s.Tool().GetState(), 2);
    trip.Run([&] { Click(s.editor, B); });
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Polyline Tool"));
    trip.Run([&] { Click(s.editor, C); });
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Polyline Tool"));
    // Taken after both segments are written, so the ending click can be shown to add no step.
    const size_t steps = s.Undo().GetUndoCount();
    Click(s.editor, C);
    EXPECT_EQ(s.Tool().GetState(), 0) << "a click on the newest anchor ends the chain";
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);

    EXPECT_EQ(s.drawing->GetLayerCount(), 1);
    EXPECT_EQ(s.LayersOfType(6), 1);
    int pieces = 0;
    for (GR_VectorStroke* stroke : s.StrokesOfType(6)) {
        EXPECT_TRUE(stroke->GetPath().IsPolyline());
        // A stroke with n anchors holds n - 1 segments. One stroke through A, B and C gives 3 - 1
        // = 2, and two strokes of two anchors give 1 + 1 = 2, so the count holds however the
        // segments are divided among strokes.
        pieces += int(stroke->GetPath().GetNumPointsOnCurve()) - 1;
    }
    EXPECT_EQ(pieces, 2);
    for (const QPoint& p : {A, B, C})
        EXPECT_TRUE(s.HasAnchor(s.M(p))) << p.x() << "," << p.y();
}

TEST(PolylineToolWindow, ADragOfTwoPixelsOrLessLeavesTheHandleAndALongerOnePullsIt)
{
    PolySetup s;
    // Two pixels on each axis is the limit that still counts as a click. Point 1 of the pending
    // segment is the outgoing handle, which therefore equals the anchor at point 0.
    Drag(s.editor, A, A + QPoint(2, -2));
    ASSERT_EQ(s.Tool().GetState(), 2);
    EXPECT_EQ(s.Tool().GetSegment().GetPoint(1), s.M(A)) << "the handle stays on the anchor";
    Drag(s.editor, B, B + QPoint(30, 10));
    ASSERT_EQ(s.Tool().GetState(), 2);
    // The new anchor's outgoing handle follows the drag; its incoming one mirrors it.
    EXPECT_EQ(s.Tool().GetSegment().GetPoint(0), s.M(B));
    EXPECT_EQ(s.Tool().GetSegment().GetPoint(1), s.M(B + QPoint(30, 10)));
    ASSERT_EQ(s.Tool().GetLines().size(), 1u);
    const GR_BezierPath2d& curve = s.Tool().GetLines()[0].first;
    // Four points are two anchors and two handles, even though the handle at A has no length.
    // Index 2 is the handle arriving at B.
    EXPECT_EQ(curve.GetNumPoints(), 4u) << "a cubic segment";
    const GR_Point2d mirrored = s.M(B - QPoint(30, 10));
    // The tolerance covers rounding. Reflecting a rounded handle through a rounded anchor can be
    // off by half a grid step for the handle and twice that for the anchor, and the expected point
    // adds another half step: 0.5 + 1 + 0.5 = 2 steps of 1/1024.
    EXPECT_NEAR(curve.GetPoint(2).x, mirrored.x, 2.0 / 1024);
    EXPECT_NEAR(curve.GetPoint(2).y, mirrored.y, 2.0 / 1024);
}

TEST(PolylineToolWindow, AClickNearTheFirstAnchorClosesTheOutlineExactlyOnIt)
{
    PolySetup s(true);
    Click(s.editor, A);
    Click(s.editor, B);
    Click(s.editor, C);
    // This click misses A by 5 pixels (4 across, 3 down). Without snapping the outline would end
    // at that pixel, so the exact equality with M(A) below shows that the end was moved.
    Click(s.editor, A + QPoint(4, 3));
    ASSERT_EQ(s.Tool().GetLines().size(), 3u);
    EXPECT_EQ(s.Tool().GetLines().back().first.GetToPoint(), s.M(A));
    EXPECT_EQ(s.Tool().GetState(), 2) << "the chain goes on from the first anchor";
    EXPECT_EQ(s.Tool().GetSegment().GetPoint(0), s.M(A));
    EXPECT_TRUE(s.HasAnchor(s.M(A)));
}

TEST(PolylineToolWindow, HandlesStayMirroredUntilBrokenAndRejoinWithinFiveDegrees)
{
    struct Row {
        double a, b, c;  // directions in degrees
        bool breakKey;
        bool outgoing;   // the result is c (mirrored), else b (kept)
    };
    // The result is c when b lies between a and c or within five degrees of either, and b
    // otherwise or when the break key is held. With a = 0 and c = 40, b = 44 is 4 degrees past c
    // and gives c, while b = 46 is 6 past and is kept; b = -4 and b = -6 test the same limit at a.
    // The last two rows cross 180 degrees: -170 is 190, which is 15 from 175 and so kept, while
    // 178 lies between 170 and 185.
    const Row rows[] = {
        {0, 0, 0, false, true},     {0, 0, 40, false, true},   {0, 0, 40, true, false},
        {0, 30, 40, false, true},   {0, 44, 40, false, true},  {0, 46, 40, false, false},
        {0, -4, 40, false, true},   {0, -6, 40, false, false}, {0, -30, -40, false, true},
        {0, -46, -40, false, false}, {0, 4, -40, false, true}, {0, 6, -40, false, false},
        {170, -170, 175, false, false}, {170, 178, -175, false, true},
    };
    auto dir = [](double degrees) {
        return GR_Vector2d(std::cos(degrees * M_PI / 180.0), std::sin(degrees * M_PI / 180.0));
    };
    for (const Row& r : rows) {
        // The row of three zeros stands for a handle with no length, which has no direction to
        // keep. In the other rows b has length 2 and c length 3, so the two results differ even
        // where their directions agree.
        const GR_Vector2d b = r.b == 0 && r.a == 0 && r.c == 0 ? GR_Vector2d(0, 0) : dir(r.b) * 2.0;
        const GR_Vector2d c = dir(r.c) * 3.0;
        const GR_Vector2d got = DT_PolylineTool::CheckColinearityBreak(dir(r.a), b, c, r.breakKey);
        // Exact equality is right here: the function is expected to hand back one of its two
        // arguments unchanged, not a newly computed vector.
        EXPECT_EQ(got, r.outgoing ? c : b) << r.a << " " << r.b << " " << r.c << " " << r.breakKey;
    }
}

TEST(PolylineToolWindow, AClickOnTheChainsOwnLineInsertsAnAnchorAndRewritesTheChainInOneStep)
{
    PolySetup s(true);
    Click(s.editor, A);
    Click(s.editor, B);
    Click(s.editor, C);
    // Pixel (150, 70), halfway along the segment from A to B that the chain has already written.
    const QPoint middle((A.x() + B.x()) / 2, A.y());
    const size_t steps = s.Undo().GetUndoCount();
    UndoRoundTrip trip(*s.editor.Project());
    trip.Run([&] { Click(s.editor, middle); });
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Polyline Tool"));
    // The new segment continues the last line of the same style.
    ASSERT_EQ(s.Tool().GetLines().size(), 2u);
    // The first line now runs A, middle, B and the second B, C, middle, which makes three anchors
    // each.
    EXPECT_EQ(s.Tool().GetLines()[0].first.GetNumPointsOnCurve(), 3u) << "an anchor inserted in the first line";
    EXPECT_EQ(s.Tool().GetLines()[1].first.GetNumPointsOnCurve(), 3u);
    // On-curve index 1 is the inserted anchor. The second line must end on exactly that point, not
    // merely near it, or the chain would not join itself.
    EXPECT_EQ(s.Tool().GetLines()[1].first.GetToPoint(),
              s.Tool().GetLines()[0].first.GetPoint(s.Tool().GetLines()[0].first.GetOnCurveIndex(1)));
    EXPECT_TRUE(s.HasAnchor(s.Tool().GetLines()[0].first.GetPoint(s.Tool().GetLines()[0].first.GetOnCurveIndex(1))));
    EXPECT_EQ(s.LayersOfType(6), 1);
}

TEST(PolylineToolWindow, AnEndNearAStrokeMovesOntoItAndSplitsItButNotAtItsEnd)
{
    PolySetup s(true);
    const float w = float(2 * Unit(s.editor));
    AddStrokes(s.editor, {Stroke({s.M(QPoint(40, 200)), s.M(QPoint(280, 200))}, s.ink, GR_LineStyle::ThickLine, w)});
    ASSERT_EQ(s.StrokesOfType(0).size(), 1u);
    Click(s.editor, QPoint(160, 100));
    // The click falls 3 pixels below the stroke at y = 200, well away from both of its ends, so
    // the end is expected to snap and to cut.
    Click(s.editor, QPoint(160, 203));
    // The end lies on the stroke, which is cut there in two.
    const GR_Point2d end = s.Tool().GetLines().back().first.GetToPoint();
    EXPECT_NEAR(end.y, s.M(QPoint(0, 200)).y, 1e-6);
    EXPECT_EQ(s.StrokesOfType(0).size(), 2u);

    // A second fixture gives an uncut stroke, so the count of 1 at the end cannot be confused with
    // the pieces made above.
    PolySetup t(true);
    AddStrokes(t.editor, {Stroke({t.M(QPoint(40, 200)), t.M(QPoint(280, 200))}, t.ink, GR_LineStyle::ThickLine, w)});
    Click(t.editor, QPoint(100, 100));
    Click(t.editor, QPoint(280, 200));
    EXPECT_EQ(t.Tool().GetLines().back().first.GetToPoint(), t.M(QPoint(280, 200)));
    EXPECT_EQ(t.StrokesOfType(0).size(), 1u) << "an end at the stroke's end splits nothing";
}

// The record of a drawing as the project stores it.
std::vector<unsigned char> Record(EditorFixture& editor, const GR_VectorDrawingObj& drawing)
{
    // Used to compare a drawing byte for byte before undo and after redo. The inner scope destroys
    // the store before the buffer is read, so that nothing is left for it to write.
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        // The version and the colour context are set before Store, and in the same way for each
        // record, so a difference between two records comes from the drawing.
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.SetColorContext(editor.Project()->GetMainPaletteList(), editor.Scene()->GetDopeSheetId());
        drawing.Store(store);
    }
    // The bytes are copied because the memory file is destroyed on return.
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

TEST(PolylineToolWindow, AnEndNearAPathSharedByStrokesOfSeveralLayersSplitsEveryOneOfThemInOneStep)
{
    PolySetup s(true);
    const float w = float(2 * Unit(s.editor));
    // Both ends are converted once and reused, so the three strokes get identical coordinates, and
    // the later search for from and to among the pieces can be exact.
    const GR_Point2d from = s.M(QPoint(40, 200)), to = s.M(QPoint(280, 200));
    const CM_ColorId_t other = AddColour(s.editor, CM_Rgba(200, 0, 0, 255))->GetColorId();
    // One path, three strokes: ink, another colour, an invisible line.
    AddStrokes(s.editor, {Stroke({from, to}, s.ink, GR_LineStyle::ThickLine, w)});
    AddStrokes(s.editor, {Stroke({from, to}, other, GR_LineStyle::ThickLine, w)});
    AddStrokes(s.editor, {Stroke({from, to}, s.ink, 2, w)});
    // Not on the path: far from the end, left whole.
    AddStrokes(s.editor, {Stroke({s.M(QPoint(40, 20)), s.M(QPoint(280, 20))}, s.ink, GR_LineStyle::ThickLine, w)});
    std::vector<GR_VectorStroke*> before = s.StrokesOfType(0);
    ASSERT_EQ(before.size(), 4u);
    // Compares addresses, not shapes. before[0] matches itself, so 3 means that two more strokes
    // use the same path object and the distant one does not.
    int sharing = 0;
    for (GR_VectorStroke* stroke : before)
        sharing += stroke->GetSharedPath() == before[0]->GetSharedPath();
    ASSERT_EQ(sharing, 3) << "the fixture's three strokes share one path";

    Click(s.editor, QPoint(160, 100));
    const size_t steps = s.Undo().GetUndoCount();
    UndoRoundTrip trip(*s.editor.Project());
    // One click both writes the new segment and cuts three strokes in three layers; the round trip
    // and the count below treat it as a single step.
    trip.Run([&] { Click(s.editor, QPoint(160, 203)); });
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Polyline Tool"));

    const GR_Point2d end = s.Tool().GetLines().back().first.GetToPoint();
    EXPECT_NEAR(end.y, from.y, 1e-6) << "the end moved onto the path";
    // Each of the three layers holds two pieces meeting at the end; the
    // fourth stroke is whole.
    int layers = 0;
    for (int i = 0; i < s.drawing->GetLayerCount(); ++i) {
        GR_Layer* layer = s.drawing->GetLayerAt(unsigned(i));
        if (int(layer->GetType()) != 0)
            continue;
        std::vector<GR_VectorStroke*> strokes;
        for (GR_VectorStroke* stroke : layer->GetStrokes())
            strokes.push_back(stroke);
        // A layer with a single stroke must be the distant one at y = 20. A sharing layer that was
        // left whole would fail this height check and also leave the layer count short of 3.
        if (strokes.size() == 1) {
            EXPECT_NEAR(strokes[0]->Head().y, s.M(QPoint(0, 20)).y, 1e-6);
            continue;
        }
        ++layers;
        ASSERT_EQ(strokes.size(), 2u) << "layer " << i;
        std::vector<GR_Point2d> ends{strokes[0]->Head(), strokes[0]->Tail(), strokes[1]->Head(), strokes[1]->Tail()};
        // Counting end points makes the check independent of the order and direction of the
        // pieces. Two pieces have four ends: the cut point twice, and each original end once.
        EXPECT_EQ(std::count(ends.begin(), ends.end(), end), 2) << "layer " << i;
        EXPECT_EQ(std::count(ends.begin(), ends.end(), from), 1) << "layer " << i;
        EXPECT_EQ(std::count(ends.begin(), ends.end(), to), 1) << "layer " << i;
        // Cutting must not change the look: both pieces carry the same line style, for the
        // invisible line too.
        EXPECT_TRUE(strokes[0]->GetLineStyle() == strokes[1]->GetLineStyle()) << "layer " << i;
    }
    EXPECT_EQ(layers, 3);
    // Three strokes cut in two and one left whole: 3 * 2 + 1 = 7.
    EXPECT_EQ(s.StrokesOfType(0).size(), 7u);
}

TEST(PolylineToolWindow, ASegmentInAnEmptyCellMakesItsDrawingInOneStepThatUndoRemoves)
{
    // The sheet library's command maker, installed when it loads, removes
    // a drawing a tool created when its step is undone.
    ASSERT_NE(DT_SheetCommandFactory::_instance, nullptr);
    PolySetup s(false, false);
    ASSERT_EQ(s.editor.CurrentDrawing(), nullptr);
    Click(s.editor, A);
    EXPECT_EQ(s.editor.CurrentDrawing(), nullptr) << "the first anchor writes nothing";
    const size_t steps = s.Undo().GetUndoCount();

    Click(s.editor, B);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1) << "one step";
    // The segment that creates the drawing carries this label in place of "Polyline Tool", since
    // making the drawing and writing the line are one step.
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Create Drawing"));
    GR_VectorDrawingObj* made = s.editor.CurrentDrawing();
    ASSERT_NE(made, nullptr);
    s.drawing = made;
    EXPECT_EQ(s.drawing->GetLayerCount(), 1);
    EXPECT_EQ(s.LayersOfType(6), 1);
    ASSERT_EQ(s.StrokesOfType(6).size(), 1u);
    EXPECT_TRUE(s.HasAnchor(s.M(A)));
    EXPECT_TRUE(s.HasAnchor(s.M(B)));
    // Taken before the undo, while the drawing is still in its cell, to compare with the redone
    // one.
    const std::vector<unsigned char> done = Record(s.editor, *made);

    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(s.editor.CurrentDrawing(), nullptr) << "undo removes the drawing";
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    ASSERT_TRUE(s.Undo().Redo());
    // The drawing is fetched again, because undo took the old one out of the cell. Neither made
    // nor s.drawing is used from here on.
    GR_VectorDrawingObj* again = s.editor.CurrentDrawing();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Record(s.editor, *again) == done) << "redo gives the drawing's record back";
}

TEST(PolylineToolWindow, ShiftClicksRemoveAnchorsInOneStep)
{
    {
        SCOPED_TRACE("an interior anchor merges its segments");
        PolySetup s;
        Click(s.editor, A);
        Click(s.editor, B);
        Click(s.editor, C);
        const size_t steps = s.Undo().GetUndoCount();
        UndoRoundTrip trip(*s.editor.Project());
        trip.Run([&] {
            // Shift is given twice, by this object for as long as the lambda runs and in the mouse
            // event itself. The object's scope ends with the click, so later input is sent without
            // it.
            XTestModifiers held(Qt::ShiftModifier);
            Click(s.editor, B, Qt::ShiftModifier);
        });
        EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
        ASSERT_EQ(s.Tool().GetLines().size(), 1u);
        // Two anchors in one line means that A now joins C directly; the two segments became one
        // instead of leaving a gap at B.
        EXPECT_EQ(s.Tool().GetLines()[0].first.GetNumPointsOnCurve(), 2u);
        EXPECT_FALSE(s.HasAnchor(s.M(B)));
        EXPECT_TRUE(s.HasAnchor(s.M(A)));
        EXPECT_TRUE(s.HasAnchor(s.M(C)));
    }
    {
        SCOPED_TRACE("the anchor of a lone segment removes the line");
        PolySetup s;
        Click(s.editor, A);
        Click(s.editor, B);
        ASSERT_EQ(s.StrokesOfType(6).size(), 1u);
        {
            // B is the newest anchor here. A plain click on it would end the chain, while with
            // Shift it is removed and the chain stays open.
            XTestModifiers held(Qt::ShiftModifier);
            Click(s.editor, B, Qt::ShiftModifier);
        }
        EXPECT_TRUE(s.Tool().GetLines().empty());
        EXPECT_TRUE(s.StrokesOfType(6).empty());
        EXPECT_EQ(s.Tool().GetState(), 2);
        EXPECT_EQ(s.Tool().GetSegment().GetPoint(0), s.M(A)) << "the chain goes on from the previous anchor";
    }
}

TEST(PolylineToolWindow, APenChangeStartsANewLayerAndEscapeKeepsWhatWasWritten)
{
    PolySetup s;
    Click(s.editor, A);
    Click(s.editor, B);
    CPenStyle pen = Context(s.editor).GetPenStyle();
    // Adding to the current size guarantees a style different from the one AB was drawn with,
    // whatever that size was.
    pen.SetMaxSize(pen.GetMaxSize() + 3);
    Context(s.editor).SetPenStyle(pen);
    // Called after the pen is stored in the context and before the next click, so the segment from
    // B to C is drawn with the wider pen and goes into a second layer.
    s.Tool().SetToolContext();
    Click(s.editor, C);
    EXPECT_EQ(s.LayersOfType(6), 2);

    QTest::keyClick(s.editor.Canvas(), Qt::Key_Escape);
    EXPECT_EQ(s.Tool().GetState(), 0);
    EXPECT_TRUE(s.Tool().GetLines().empty());
    EXPECT_EQ(s.Tool().GetChainCommand(), nullptr);
    // One stroke for each pen: Escape clears the tool's chain and its command but not the strokes
    // already written.
    EXPECT_EQ(s.StrokesOfType(6).size(), 2u);
}

// Return, or a double-click whose first click placed the last anchor, ends
// the chain: what it wrote stays, its guides go and the next click starts a
// chain of its own. Return does nothing while an anchor is held.
TEST(PolylineToolWindow, ReturnOrADoubleClickEndsTheChainKeepingWhatItWrote)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Return" : "double-click");
        PolySetup s;
        Click(s.editor, A);
        Click(s.editor, B);
        // Pressed without a release, so that Return arrives while the anchor is held. The state
        // must remain 3 until the release places the anchor and brings it back to 2.
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, C);
        QTest::keyClick(s.editor.Canvas(), Qt::Key_Return);
        EXPECT_EQ(s.Tool().GetState(), 3) << "the held anchor is not given up";
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, C);
        ASSERT_EQ(s.Tool().GetState(), 2);
        if (byKey) {
            QTest::keyClick(s.editor.Canvas(), Qt::Key_Return);
        } else {
            // The window system's second press of a double-click.
            QTest::mouseDClick(s.editor.Canvas(), Qt::LeftButton, {}, C);
            QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, C);
        }
        EXPECT_EQ(s.Tool().GetState(), 0);
        EXPECT_TRUE(s.Tool().GetLines().empty()) << "no guides are left";
        EXPECT_EQ(s.Tool().GetChainCommand(), nullptr);
        for (const QPoint& p : {A, B, C})
            EXPECT_TRUE(s.HasAnchor(s.M(p))) << p.x() << "," << p.y();
        // Counted after the chain has ended. The next click is a first anchor, which writes
        // nothing, so both the steps and the strokes must stay as they are.
        const size_t steps = s.Undo().GetUndoCount();
        const size_t strokes = s.StrokesOfType(6).size();
        Click(s.editor, QPoint(120, 220));
        EXPECT_EQ(s.Tool().GetState(), 2) << "a new chain starts";
        EXPECT_EQ(s.Undo().GetUndoCount(), steps);
        EXPECT_EQ(s.StrokesOfType(6).size(), strokes);
    }
}

TEST(PolylineToolWindow, TheToolRecordGivesTheSameChainAndResetsForAnotherDrawing)
{
    PolySetup s;
    Click(s.editor, A);
    Click(s.editor, B);
    // The drag gives the last anchor a pulled handle, so the record has to carry a curve and a
    // pending segment with a handle, not just straight lines.
    Drag(s.editor, C, C + QPoint(20, 0));
    ASSERT_EQ(s.Tool().GetLines().size(), 2u);
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        ASSERT_TRUE(s.Tool().StoreSelection(store));
    }
    // These are copies, needed because ResetTool clears the tool's own chain. With the tool empty,
    // whatever is compared afterwards must have come from the record.
    const auto lines = s.Tool().GetLines();
    const GR_Bezier2d segment = s.Tool().GetSegment();
    const int state = s.Tool().GetState();
    s.Tool().ResetTool();
    // The file is reset before each read so that the record is read from its beginning.
    file.Reset();
    {
        CPersistentStore store(&file, true);
        ASSERT_TRUE(s.Tool().RestoreSelection(store));
    }
    ASSERT_EQ(s.Tool().GetLines().size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(s.Tool().GetLines()[i].first, lines[i].first);
        EXPECT_TRUE(s.Tool().GetLines()[i].second == lines[i].second);
        EXPECT_EQ(s.Tool().GetLines()[i].third, lines[i].third);
        EXPECT_EQ(s.Tool().GetLines()[i].fourth, lines[i].fourth);
    }
    // The pending segment is a cubic, and its four points include the handle pulled at C.
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(s.Tool().GetSegment().GetPoint(i), segment.GetPoint(i));
    EXPECT_EQ(s.Tool().GetState(), state);
    // The restored chain has a command again, so it can be continued and not merely shown.
    EXPECT_NE(s.Tool().GetChainCommand(), nullptr);

    // In another drawing the record does not apply.
    s.editor.Goto(s.editor.Vector(), 1);
    s.editor.MakeDrawing();
    file.Reset();
    {
        CPersistentStore store(&file, true);
        // The same bytes that were accepted above are refused now that another drawing is current,
        // and the tool is left without a chain instead of with the old drawing's lines.
        EXPECT_FALSE(s.Tool().RestoreSelection(store));
    }
    EXPECT_TRUE(s.Tool().GetLines().empty());
    EXPECT_EQ(s.Tool().GetState(), 0);
}

} // namespace
