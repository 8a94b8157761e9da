// The cutter in the editor window: a lasso drawn with the lasso key held
// across a filled square cuts its right part into a new layer (the drawing's
// record unchanged, the piece shown washed with blue outlines); a drag moves
// the piece and applies it as one "Cutter Tool" step, undone and redone byte
// for byte, the software-rasterised frame being the old one with the piece's
// pixels moved; a click on the applied piece changes no geometry; an arrow
// key nudges the piece and its cutting path together; delete, select all and
// the X clipboard through the Edit commands (the select tool pastes the
// cutter's copy, the cutter pastes a movable piece).
#include "views/gl/PaintToolSupport.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/cutter/DT_CutterTool.h"
#include "edittools/select/DT_SelectTool.h"
#include "render/VL_View.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "support/WaitFor.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/GR_Color.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace painttest;

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using Record = std::vector<unsigned char>;

// The square in device pixels, the lasso over its right part, a stroke
// wholly inside the lasso and one far outside it.
const QRect kSquare(QPoint(80, 70), QPoint(200, 170));
const std::vector<QPoint> kLasso{{140, 50}, {240, 50}, {240, 190}, {140, 190}, {140, 53}};
const QPoint kInnerA(170, 100), kInnerB(190, 130);
const QPoint kFarA(250, 30), kFarB(290, 30);

struct CutterSetup {
    CutterSetup() : editor(EditorFixture::Backend::Painter)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        paint = AddColour(editor, CM_Rgba(200, 30, 30, 255))->GetColorId();
        const double width = 2.0 * Unit(editor);
        const GR_Point2d a = ToModel(editor, kSquare.topLeft());
        const GR_Point2d b = ToModel(editor, kSquare.bottomRight());
        const GR_Point2d lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
        // Counterclockwise in drawing units, the fill on the left.
        const GR_Point2d c[5] = {lo, GR_Point2d(hi.x, lo.y), hi, GR_Point2d(lo.x, hi.y), lo};
        const UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(paint);
        std::vector<GR_StrokeData> strokes;
        for (int i = 0; i < 4; ++i) {
            GR_StrokeData d = Stroke({c[i], c[i + 1]}, ink, GR_LineStyle::ThickLine, float(width));
            d.SetColor(fill, 0);
            strokes.push_back(d);
        }
        strokes.push_back(Stroke({ToModel(editor, kInnerA), ToModel(editor, kInnerB)}, ink,
                                 GR_LineStyle::ThickLine, float(width)));
        strokes.push_back(Stroke({ToModel(editor, kFarA), ToModel(editor, kFarB)}, ink,
                                 GR_LineStyle::ThickLine, float(width)));
        // Two dots far out keep the drawing's bounds (the rasterised frame)
        // where they are when the piece moves.
        for (const QPoint& p : {QPoint(12, 12), QPoint(308, 228)})
            strokes.push_back(Stroke({ToModel(editor, p), ToModel(editor, p + QPoint(1, 1))}, ink,
                                     GR_LineStyle::ThickLine, float(width)));
        layer = AddStrokes(editor, strokes);
        editor.DrawingTools().SelectTool(DT_DrawingToolManager::kScissor);
        QGuiApplication::clipboard()->clear();
    }
    ~CutterSetup() { QGuiApplication::clipboard()->clear(); }
    DT_CutterTool& Tool() { return dynamic_cast<DT_CutterTool&>(*editor.DrawingTools().GetDrawingTool()); }
    DT_DrawingToolManager& Tools() { return editor.DrawingTools(); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    Record Stored() const { return StoredDrawingRecord(*drawing); }

    void Lasso()
    {
        XTestModifiers held(Qt::ControlModifier);
        QTest::mousePress(editor.Canvas(), Qt::LeftButton, Qt::ControlModifier, kLasso.front());
        for (size_t i = 1; i < kLasso.size(); ++i)
            QTest::mouseEvent(QTest::MouseMove, editor.Canvas(), Qt::NoButton, Qt::ControlModifier, kLasso[i]);
        QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, Qt::ControlModifier, kLasso.back());
    }
    void DragBy(const QPoint& from, const QPoint& by)
    {
        QTest::mousePress(editor.Canvas(), Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(editor.Canvas(), from + by * k / 4);
        QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, {}, from + by);
    }
    // The fill id of a layer of a drawing at a device point (0: none).
    int FillAt(const GR_VectorDrawingObj* d, std::initializer_list<unsigned> at, const QPoint& p)
    {
        const GR_Layer* l = d ? d->GetLayerAt(UT_NodePosition(at)) : nullptr;
        if (!l)
            return -1;
        const GR_Point2d m = ToModel(editor, p);
        const GR_Contour* c = l->FindContainingContour(m);
        return c && c->GetInsideColor() ? int(c->GetInsideColor()->GetColorID().Value()) : 0;
    }
    bool HasStroke(const GR_VectorDrawingObj* d, std::initializer_list<unsigned> at, const QPoint& a, const QPoint& b)
    {
        const GR_Layer* l = d ? d->GetLayerAt(UT_NodePosition(at)) : nullptr;
        if (!l)
            return false;
        const GR_Point2d ma = ToModel(editor, a), mb = ToModel(editor, b);
        const double tolerance = Unit(editor) * 0.01;
        for (const GR_VectorStroke* s : l->GetStrokes()) {
            const GR_Point2d f = s->GetPath().GetFromPoint(), t = s->GetPath().GetToPoint();
            if ((f.GetDistance(ma) < tolerance && t.GetDistance(mb) < tolerance) ||
                (f.GetDistance(mb) < tolerance && t.GetDistance(ma) < tolerance))
                return true;
        }
        return false;
    }

    // The drawing rasterised in software on its bounds, and the mapping of
    // drawing units to the frame's pixels.
    static constexpr int kFrame = 240;
    QImage Rasterised()
    {
        SR_BitMapCanvasQImage canvas;
        canvas.Create(kFrame, kFrame, 32);
        canvas.SetWindowPos(0, 0, kFrame, kFrame);
        SR_BitMapRenderer renderer(false, false, false, false, false, true, false);
        VS_RenderUtil::RenderDrawing(drawing, editor.Scene(), &canvas, VS_RGBA(255, 255, 255, 255), &renderer, false,
                                     false);
        return canvas.GetImage()->copy();
    }
    QPoint FramePixel(const GR_Point2d& m)
    {
        CGraphicOps ops;
        ops.SetWindowCoord(0, 0, kFrame, kFrame);
        VL_DrawingView view;
        const GR_Box2d box = drawing->GetWorldBBox();
        view.m_fieldSize = int32_t(std::ceil(std::max(box.GetWidth(), box.GetHeight())));
        view.m_centerX = box.GetCenter().x;
        view.m_centerY = box.GetCenter().y;
        view.SetAspectRatio(1.0);
        view.SetupGraphicOps(ops, 0);
        UT_Point d(0, 0);
        ops.ModelToDevice(m, d);
        return QPoint(d.x, d.y);
    }

    const bool rows = (DT_AddCutterToolRow(), DT_AddSelectToolRow(), true);
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    GR_Layer* layer = nullptr;
    CM_ColorId_t ink, paint;
};

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(WindowCutterTool, ALassoCutsAWorkingCopyShownWashedAroundThePiece)
{
    CutterSetup s;
    const Record before = s.Stored();
    const QImage plain = s.editor.Grab();
    s.Lasso();
    DT_CutterTool& tool = s.Tool();
    ASSERT_EQ(tool.GetState(), DT_CutterTool::kCut);
    EXPECT_EQ(s.Stored(), before) << "the drawing changes only when something is applied";
    const GR_VectorDrawingObj* w = tool.GetWorkingDrawing();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tool.GetPiecePositions(), (std::set<UT_NodePosition>{UT_NodePosition{0, 1}}));
    // Boundary strokes split at the lasso; whole strokes stay or move up.
    EXPECT_TRUE(s.HasStroke(w, {0, 1}, kInnerA, kInnerB)) << "wholly inside: in the new layer above";
    EXPECT_TRUE(s.HasStroke(w, {0, 0}, kFarA, kFarB)) << "wholly outside: stays";
    EXPECT_FALSE(s.HasStroke(w, {0, 0}, kSquare.topLeft(), QPoint(kSquare.right(), kSquare.top())))
        << "the top edge crossed by the lasso is split";
    EXPECT_EQ(s.FillAt(w, {0, 0}, QPoint(110, 120)), int(s.paint.Value()));
    EXPECT_EQ(s.FillAt(w, {0, 0}, QPoint(160, 150)), 0);
    EXPECT_EQ(s.FillAt(w, {0, 1}, QPoint(160, 150)), int(s.paint.Value()));

    // Shown in place of the drawing: the rest as before, the piece washed
    // (lighter, still reddish), with the piece's outlines in blue.
    const QImage shown = s.editor.Grab();
    const QRgb rest = shown.pixel(110, 120);
    const QRgb piece = shown.pixel(160, 150);
    EXPECT_TRUE(Near(rest, plain.pixel(110, 120), 2));
    EXPECT_TRUE(Near(plain.pixel(160, 150), rest, 2)) << "one fill before the cut";
    EXPECT_GT(qGreen(piece), qGreen(rest) + 80) << "washed";
    EXPECT_GT(qRed(piece), qGreen(piece)) << "still the fill's hue";
    bool blue = false;
    for (int y = 110; y < 130; ++y)
        for (int x = 137; x <= 143; ++x)
            if (qBlue(shown.pixel(x, y)) > 200 && qRed(shown.pixel(x, y)) < 140)
                blue = true;
    EXPECT_TRUE(blue) << "the cut edge outlined in blue";
}

TEST(WindowCutterTool, MovingThePieceAppliesOneStepKeepingBothPartsFilled)
{
    CutterSetup s;
    const Record original = s.Stored();
    const QImage frameBefore = s.Rasterised();
    s.Lasso();
    DT_CutterTool& tool = s.Tool();
    ASSERT_EQ(tool.GetState(), DT_CutterTool::kCut);
    const GR_Box2d box = tool.GetSelectionBoundingBox();
    const size_t steps = s.Undo().GetUndoCount();
    const QPoint by(30, 40);
    s.DragBy(QPoint(160, 150), by);
    ASSERT_EQ(tool.GetState(), DT_CutterTool::kApplied);
    ASSERT_EQ(s.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Cutter Tool"));
    const Record moved = s.Stored();
    EXPECT_NE(moved, original);

    // A translation moved the cached box by the drag.
    const GR_Vector2d d = tool.GetCachedPieceBox().GetMin() - box.GetMin();
    EXPECT_FALSE(tool.GetCachedPieceBox().IsEmpty());
    const GR_Vector2d expected = ToModel(s.editor, by) - ToModel(s.editor, QPoint(0, 0));
    EXPECT_NEAR(d.x, expected.x, 0.01 * Unit(s.editor) + 1e-6);
    EXPECT_NEAR(d.y, expected.y, 0.01 * Unit(s.editor) + 1e-6);
    // Both parts closed and filled.
    EXPECT_EQ(s.FillAt(s.drawing, {0, 0}, QPoint(110, 120)), int(s.paint.Value()));
    EXPECT_EQ(s.FillAt(s.drawing, {0, 1}, QPoint(160, 150) + by), int(s.paint.Value()));
    EXPECT_TRUE(s.HasStroke(s.drawing, {0, 1}, kInnerA + by, kInnerB + by));

    // The software frame: the rest as it was, the piece's pixels moved, the
    // paper where the piece was (away from the cut's edges).
    const QImage frameAfter = s.Rasterised();
    ASSERT_EQ(frameAfter.size(), frameBefore.size());
    const QPoint shift = s.FramePixel(ToModel(s.editor, by)) - s.FramePixel(ToModel(s.editor, QPoint(0, 0)));
    int compared = 0, differing = 0;
    for (int y = kSquare.top() + 6; y <= kSquare.bottom() - 6; y += 3)
        for (int x = kSquare.left() + 6; x <= kSquare.right() - 6; x += 3) {
            const QPoint device(x, y);
            if (std::abs(x - 140) < 6 || (QRect(kInnerA, kInnerB).adjusted(-6, -6, 6, 6).contains(device)))
                continue;
            const QPoint f = s.FramePixel(ToModel(s.editor, device));
            ++compared;
            if (x < 140) {
                if (!Near(frameAfter.pixel(f), frameBefore.pixel(f), 3))
                    ++differing;
            } else {
                if (!Near(frameAfter.pixel(f + shift), frameBefore.pixel(f), 3))
                    ++differing;
                // Where the piece was and the moved piece does not reach: paper.
                if (!QRect(kSquare.topLeft() + by, kSquare.bottomRight() + by).adjusted(-8, -8, 8, 8).contains(device))
                    if (!Near(frameAfter.pixel(f), qRgb(255, 255, 255), 3))
                        ++differing;
            }
        }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(differing, 0);

    // Undone and redone byte for byte; the tool's record comes back with
    // each step: before the move the piece cut again from the path, after
    // it the applied piece with the working copy equal to the drawing.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(s.Undo().Undo());
        EXPECT_EQ(s.Stored(), original);
        EXPECT_EQ(tool.GetState(), DT_CutterTool::kCut);
        EXPECT_EQ(tool.GetPiecePositions(), (std::set<UT_NodePosition>{UT_NodePosition{0, 1}}));
        ASSERT_TRUE(s.Undo().Redo());
        EXPECT_EQ(s.Stored(), moved);
        ASSERT_NE(tool.GetWorkingDrawing(), nullptr);
        EXPECT_EQ(tool.GetState(), DT_CutterTool::kApplied);
        EXPECT_EQ(StoredDrawingRecord(*tool.GetWorkingDrawing()), moved);
    }
}

TEST(WindowCutterTool, AClickOnTheAppliedPieceChangesNoGeometryAndAMissStartsOver)
{
    CutterSetup s;
    s.Lasso();
    s.DragBy(QPoint(160, 150), QPoint(20, 0));
    DT_CutterTool& tool = s.Tool();
    ASSERT_EQ(tool.GetState(), DT_CutterTool::kApplied);
    const Record applied = s.Stored();
    const size_t steps = s.Undo().GetUndoCount();
    Click(s.editor, QPoint(180, 150));
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1) << "one more apply";
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Cutter Tool"));
    EXPECT_EQ(s.Stored(), applied) << "with the identity";
    EXPECT_EQ(tool.GetState(), DT_CutterTool::kApplied);
    // A click on paper cuts nothing and resets.
    Click(s.editor, QPoint(40, 200));
    EXPECT_EQ(tool.GetState(), DT_CutterTool::kNoPiece);
    EXPECT_FALSE(tool.SelectionExist());
    EXPECT_EQ(tool.GetWorkingDrawing(), nullptr);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
}

TEST(WindowCutterTool, AnArrowNudgesThePieceAndItsCuttingPath)
{
    CutterSetup s;
    s.Lasso();
    DT_CutterTool& tool = s.Tool();
    ASSERT_EQ(tool.GetState(), DT_CutterTool::kCut);
    const GR_Box2d box = tool.GetSelectionBoundingBox();
    const GR_Box2d path = tool.GetCuttingPath().GetBox();
    const size_t steps = s.Undo().GetUndoCount();
    s.editor.Canvas()->setFocus();
    XTestModifiers none;
    QTest::keyClick(s.editor.Canvas(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(s.Undo().GetUndoCount(), steps + 1);
    const GR_Box2d moved = tool.GetSelectionBoundingBox();
    const double dy = moved.GetMin().y - box.GetMin().y;
    EXPECT_GT(std::abs(dy), 0.0);
    EXPECT_NEAR(tool.GetCuttingPath().GetBox().GetMin().y - path.GetMin().y, dy, 1e-3) << "the path went along";
    EXPECT_NEAR(moved.GetMin().x, box.GetMin().x, 1e-9);
}

TEST(WindowCutterTool, DeleteAndSelectAllThroughTheEditCommands)
{
    CutterSetup s;
    s.Lasso();
    const size_t steps = s.Undo().GetUndoCount();
    s.Tools().OnClear();
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
    EXPECT_FALSE(s.HasStroke(s.drawing, {0, 0}, kInnerA, kInnerB));
    EXPECT_EQ(s.drawing->GetLayerCount(), 1);
    EXPECT_FALSE(s.Tool().SelectionExist());
    s.Tools().selectAll();
    EXPECT_EQ(s.Tool().GetState(), DT_CutterTool::kCut);
    EXPECT_TRUE(s.Tool().SelectionExist());
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1) << "a cut records nothing";
}

TEST(WindowCutterTool, CopyPastesWithTheSelectToolAndPasteGivesAMovablePiece)
{
    CutterSetup s;
    s.Lasso();
    s.Tools().copy();
    VZ_WAIT_TRUE(QGuiApplication::clipboard()->mimeData() &&
                 !QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
    const Record cut = s.Stored();
    // The select tool pastes the cutter's copy.
    s.Tools().OnSelectTool();
    const int layers = s.drawing->GetLayerCount();
    s.Tools().paste();
    EXPECT_EQ(s.drawing->GetLayerCount(), layers + 1);
    EXPECT_TRUE(s.Tools().GetDrawingTool()->SelectionExist()) << "the pasted layer is selected";
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(s.Stored(), cut);
    // With the cutter current, a movable piece already in the drawing.
    s.Tools().SelectTool(DT_DrawingToolManager::kScissor);
    const unsigned top = s.drawing->GetRootnode()->CountImmediateChildren();
    s.Tools().paste();
    DT_CutterTool& tool = s.Tool();
    EXPECT_EQ(tool.GetState(), DT_CutterTool::kCut);
    EXPECT_EQ(tool.GetPiecePositions(), (std::set<UT_NodePosition>{UT_NodePosition{0, top}}));
    ASSERT_NE(s.drawing->GetLayerAt(UT_NodePosition{0, top}), nullptr);
    const Record pasted = s.Stored();
    EXPECT_NE(pasted, cut);
    const QPoint inside = ToDevice(s.editor, tool.GetSelectionBoundingBox().GetCenter());
    s.DragBy(inside + QPoint(-10, 0), QPoint(0, 30));
    EXPECT_EQ(tool.GetState(), DT_CutterTool::kApplied);
    EXPECT_NE(s.Stored(), pasted);
}

TEST(WindowCutterTool, WithOptionHeldALatticeDragIsOnePerspectiveStep)
{
    CutterSetup s;
    s.Lasso();
    DT_CutterTool& tool = s.Tool();
    ASSERT_EQ(tool.GetState(), DT_CutterTool::kCut);
    const DT_SelectableLatticeManipulator& lattice = tool.GetLatticeManipulator();
    ASSERT_TRUE(lattice.HasLattice());
    const Record before = s.Stored();
    const size_t steps = s.Undo().GetUndoCount();
    // The bottom-right corner (2), dragged outwards.
    const QPoint corner = ToDevice(s.editor, lattice.GetCurrentLattice()[2]);
    {
        XTestModifiers held(Qt::AltModifier);
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, corner);
        for (int k = 1; k <= 4; ++k)
            QTest::mouseEvent(QTest::MouseMove, s.editor.Canvas(), Qt::NoButton, Qt::AltModifier,
                              corner + QPoint(5 * k, 4 * k));
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, corner + QPoint(20, 16));
    }
    ASSERT_EQ(s.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Perspective Tool"));
    EXPECT_EQ(tool.GetState(), DT_CutterTool::kApplied);
    const Record warped = s.Stored();
    EXPECT_NE(warped, before);
    ASSERT_NE(tool.GetWorkingDrawing(), nullptr);
    EXPECT_EQ(StoredDrawingRecord(*tool.GetWorkingDrawing()), warped);
    EXPECT_EQ(s.FillAt(s.drawing, {0, 0}, QPoint(110, 120)), int(s.paint.Value())) << "the rest untouched";
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(s.Stored(), before);
    ASSERT_TRUE(s.Undo().Redo());
    EXPECT_EQ(s.Stored(), warped);
}

TEST(WindowCutterTool, APivotDragAppliesThePieceInPlaceAndItsOffsetIsInTheRecord)
{
    CutterSetup s;
    s.Lasso();
    DT_CutterTool& tool = s.Tool();
    ASSERT_EQ(tool.GetState(), DT_CutterTool::kCut);
    CGraphicOps& ops = *Context(s.editor).GetGrOps();
    const GR_Box2d box = tool.GetSelectionBoundingBox();
    const GR_Point2d centre((box.GetMin().x + box.GetMax().x) / 2, (box.GetMin().y + box.GetMax().y) / 2);
    QPoint pivot;
    for (int y = 20; y < 220 && pivot.isNull(); ++y)
        for (int x = 20; x < 300 && pivot.isNull(); ++x) {
            float angle = 0.0f;
            if (DT_SelectableObjectManipulator::AnalyzePoint(UT_Point(x, y), ops, box, centre, false, angle) ==
                DT_SelectableObjectManipulator::kPivotHandle)
                pivot = QPoint(x, y);
        }
    ASSERT_FALSE(pivot.isNull());
    const size_t steps = s.Undo().GetUndoCount();
    // A click on the pivot changes nothing and keeps the piece as cut.
    Click(s.editor, pivot);
    EXPECT_EQ(tool.GetState(), DT_CutterTool::kCut);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    // A drag of it applies the piece where it is (the identity), one step,
    // and keeps the new pivot offset.
    s.DragBy(pivot, QPoint(12, 8));
    EXPECT_EQ(tool.GetState(), DT_CutterTool::kApplied);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
    ASSERT_NE(tool.GetWorkingDrawing(), nullptr);
    EXPECT_EQ(StoredDrawingRecord(*tool.GetWorkingDrawing()), s.Stored());
    EXPECT_EQ(s.drawing->GetLayerCount(), 2) << "the cut is in the drawing now";
    const GR_Vector2d offset = tool.GetObjectManipulator().GetPivotOffset();
    EXPECT_GT(std::hypot(offset.x, offset.y), 0.0);
    // The record carries the offset back.
    DB_MemFile record;
    {
        CPersistentStore store(&record, true);
        tool.StoreSelection(store);
    }
    tool.GetObjectManipulator().SetPivotOffset(GR_Vector2d(0, 0));
    record.Reset();
    {
        CPersistentStore store(&record, true);
        tool.RestoreSelection(store);
    }
    EXPECT_NEAR(tool.GetObjectManipulator().GetPivotOffset().x, offset.x, 1e-3);
    EXPECT_NEAR(tool.GetObjectManipulator().GetPivotOffset().y, offset.y, 1e-3);
}
