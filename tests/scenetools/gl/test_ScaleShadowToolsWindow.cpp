// The scale tool (5) and the drop-shadow tool (10) in the real camera view
// (OpenGL under Xvfb), driven with QTest mouse events and keys through the
// scene tool manager, results read back from the model and undone and
// redone to the stored bytes: edge and corner drags of an element, the
// pivot drag, a peg whose pivot stays out of scaling, no drag from the top
// view, Shift arrows; the shadow moved from its box, its corner shrunk and
// reversed, its second axis lined up with the first, Shift steps and
// cursors, keys swallowed, a press on another level, and the parallel-axis
// cases that leave the shadow (and the reopened scene) finite. Screenshots
// of the furniture are compared with QPainter drawings of the same geometry.
#include "SceneWindowsFixture.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "motion/SP_Utils.h"
#include "render/GR_PickingCanvas.h"
#include "scenetools/commands/DC_InteractiveScaleCommand.h"
#include "scenetools/commands/DC_InteractiveShadowCommand.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/scale/SP_CanvasScaleTool.h"
#include "scenetools/shadow/SP_CanvasShadowTool.h"
#include "support/EditorFixture.h"
#include "support/UndoRoundTrip.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include <cmath>
#include <functional>
#include <optional>

namespace {

using C = RM_CursorManagerInterface;
constexpr double kPi = 3.14159265358979323846;

// Where each pickable lies in a view, pixel by pixel (radius 0).
class PickMap {
public:
    // The map is a snapshot: positions are read once here and do not follow later changes. A test
    // that drags a handle, undoes or changes a level has to build a new map before it looks up a
    // handle again.
    explicit PickMap(CSceneView* view)
    {
        // Redraw before the picking canvas is built, so that a change a test made directly on the
        // model is taken up by the view before its pixels are read.
        view->InvalidateCanvas();
        view->Repaint();
        EXPECT_TRUE(view->BuildPickingCanvas());
        GR_PickingCanvas* picking = view->GetPickingCanvas();
        const UT_Rect& window = view->GetGrOps()->GetWindowCoord();
        width = window.Width();
        height = window.Height();
        // The PickAt calls have to lie between BeginPicking and EndPicking. One pick is made for
        // each pixel, so building a map costs width times height picks.
        picking->BeginPicking(view->GetVisualPickingCanvas(), *view->GetGrOps());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // A pixel where both casts give null goes into neither list. That covers empty
                // background as well as pickables of other kinds.
                auto* o = dynamic_cast<SP_PickableObject*>(picking->PickAt(x, y, 0));
                // The id and the value are copied out of the handle, so the list does not depend
                // on the picked object after EndPicking.
                if (auto* h = dynamic_cast<SP_PickableHandle*>(o))
                    handles.push_back({QPoint(x, y), h->GetHandle(), h->GetValue()});
                else if (auto* e = dynamic_cast<SP_PickableBaseLevelObj*>(o))
                    elements.push_back({QPoint(x, y), static_cast<AS_DopeSheetLevelObj*>(e->GetElement())});
            }
        picking->EndPicking();
    }
    // The middle of the pixels of a handle, or nothing.
    std::optional<QPoint> Handle(int id) const
    {
        // The mean of all pixels with this id: a handle covering x 10 to 18 gives 14. This suits
        // compact handles. The middle of a hollow shape such as an outline may lie off the shape,
        // so the outline test below computes its press point from the geometry instead.
        long sx = 0, sy = 0, n = 0;
        for (const auto& h : handles)
            if (h.id == id) {
                sx += h.at.x();
                sy += h.at.y();
                ++n;
            }
        if (!n)
            return std::nullopt;
        return QPoint(int(std::lround(double(sx) / n)), int(std::lround(double(sy) / n)));
    }
    // Each pixel was stored at most once, so the first match is the only one. The result is -1
    // where no handle was picked.
    int HandleAt(const QPoint& p) const
    {
        for (const auto& h : handles)
            if (h.at == p)
                return h.id;
        return -1;
    }
    // Returns the first pixel in scan order, the leftmost one of the topmost row, and not the
    // middle. A mean could fall outside a hollow or partly covered element, while this pixel is
    // known to have picked the level.
    std::optional<QPoint> Element(const AS_DopeSheetLevelObj* level) const
    {
        for (const auto& e : elements)
            if (e.level == level)
                return e.at;
        return std::nullopt;
    }

    struct HandlePixel {
        QPoint at;
        int id;
        double angle;
    };
    struct ElementPixel {
        QPoint at;
        AS_DopeSheetLevelObj* level;
    };
    int width = 0, height = 0;
    std::vector<HandlePixel> handles;
    std::vector<ElementPixel> elements;
};

// Shared ground of the scale and shadow tests. The fixture owns the windows through w; widget,
// project and undo are plain pointers into them, set in SetUp and valid until TearDown resets w.
class ScaleShadowWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<SceneWindows>();
        widget = w->camera->GetWidget();
        project = w->s.project.get();
        undo = project->GetUndoRedoManager();
    }
    void TearDown() override { w.reset(); }

    void Settle()
    {
        QCoreApplication::processEvents();
        w->camera->InvalidateCanvas();
        w->camera->Repaint();
    }
    // A press at from, moves by steps to `to`, a release there.
    void Drag(QWidget* on, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {},
              const std::function<void()>& beforeRelease = {})
    {
        // Wait longer than the double-click interval, so that the press is not joined with the
        // press of an earlier Drag into a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mousePress(on, Qt::LeftButton, modifiers, from);
        QCoreApplication::processEvents();
        // Four moves, the last one exactly on the target because the multiplication comes before
        // the division: for an offset of (36, 24) they are (9, 6), (18, 12), (27, 18) and (36,
        // 24). QTest::mouseMove takes no modifiers, hence the more general mouseEvent.
        for (int i = 1; i <= 4; ++i) {
            QTest::mouseEvent(QTest::MouseMove, on, Qt::NoButton, modifiers, from + (to - from) * i / 4);
            QCoreApplication::processEvents();
        }
        // Runs with the pointer at its final place and the button still down, the moment at which
        // a test can read the tool's interactive state.
        if (beforeRelease)
            beforeRelease();
        QTest::mouseRelease(on, Qt::LeftButton, modifiers, to);
        QCoreApplication::processEvents();
    }
    // The device point of a world point in the camera view.
    QPointF Device(const VS_Vector& world) const
    {
        VS_Vector d;
        w->camera->GetGrOps()->WorldToDevice(world, d);
        return QPointF(d.x, d.y);
    }
    // Rounds to the nearest pixel; a plain int conversion would cut towards zero and could shift
    // the point by almost a pixel.
    static QPoint Round(const QPointF& p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }
    // A device point read at the depth of a world point, back in the world.
    VS_Vector World(const QPoint& p, const VS_Vector& depthOf) const
    {
        // A pixel alone does not fix a world point, since it has no depth. The device z of depthOf
        // is therefore computed first and combined with the pixel's x and y before going back to
        // the world.
        CGraphicOps* ops = w->camera->GetGrOps();
        VS_Vector d, world;
        ops->WorldToDevice(depthOf, d);
        ops->DeviceToWorld(VS_Vector(float(p.x()), float(p.y()), d.z), world);
        return world;
    }
    // The furniture matrix of the scale tool for a level: its matrix times
    // its parents' at the current frame.
    static VS_Matrix Furniture(AS_DopeSheetLevelObj* level)
    {
        // The level's own matrix stands on the left, so it applies before the parents'. The parent
        // matrix starts as identity, and the level must derive from AS_PegLevelBase because the
        // cast result is used directly.
        VS_Matrix local, parent = VS_Matrix::CreateIdentity();
        dynamic_cast<AS_PegLevelBase*>(level)->GetMatrix(local, AS_GlobalCellIteratorObservable.GetCurrentFrame());
        SP_Utils::GetParentMatrix(parent, AS_GlobalCellIteratorObservable.GetCurrentFrame(), level);
        return local * parent;
    }
    SP_CanvasScaleTool* ScaleTool()
    {
        // Makes the tool current as a side effect. The result is null if the current tool is of
        // another type, so the tests assert on it before going on.
        w->manager->SelectTool(SP_ScenePlanningToolManager::kScale);
        return dynamic_cast<SP_CanvasScaleTool*>(w->manager->GetCurrentTool());
    }
    std::string UndoLabel() const { return undo->GetUndoLabel().utf8(); }

    std::unique_ptr<SceneWindows> w;
    QWidget* widget = nullptr;
    CAnimationSetObj* project = nullptr;
    UT_UndoRedoManager* undo = nullptr;
};

// ---------------------------------------------------------------- scale tool

TEST_F(ScaleShadowWindow, ElementEdgeDragsScaleOneAxisAndCrossThePivot)
{
    SP_CanvasScaleTool* tool = ScaleTool();
    ASSERT_NE(tool, nullptr);
    AS_VectorGraphicLevelObj* red = w->red;
    PickMap map(w->camera);
    // Ids of the scale tool as these tests use them: 0 is the vertical edge, 1 the horizontal
    // edge, 2 the corner and 3 the pivot.
    const auto edge = map.Handle(1), pivot = map.Handle(3), vertical = map.Handle(0), corner = map.Handle(2);
    ASSERT_TRUE(edge && pivot && vertical && corner) << "every handle of a non-proportional element";
    // Twice as far from the pivot: a horizontal scale near 2, the vertical kept.
    const QPoint twice = *pivot + (*edge - *pivot) * 2;
    // The round trip ends with the change applied: the scale is read as about 2 after it, and the
    // single Undo further down brings it back to 1. The first check in the braces looks at the
    // undo label.
    const auto r = UndoRoundTrip(*project).Run([&] { Drag(widget, *edge, twice); },
                                               {[&] { EXPECT_EQ(UndoLabel(), "Scale Peg"); }, {}, {}});
    EXPECT_TRUE(r.recorded);
    EXPECT_FALSE(tool->InInteractiveMode());
    // The loose tolerance covers whole-pixel mouse positions. With the handle 50 pixels from the
    // pivot, one pixel is already 0.02 in scale. The untouched axis has no such error and is held
    // to 1e-9.
    EXPECT_NEAR(red->GetPegScaleEWValueAt(0), 2.0, 0.08);
    EXPECT_NEAR(red->GetPegScaleNSValueAt(0), 1.0, 1e-9);
    EXPECT_EQ(tool->GetInteractiveCursor(w->manager->GetToolContext(), UT_Point()), int(C::kArrow));

    // Dragged across the pivot: a mirrored level.
    undo->Undo();
    // The undo moved the handles back, so the positions are read again instead of reusing the
    // first map.
    PickMap again(w->camera);
    const auto edge2 = again.Handle(1), pivot2 = again.Handle(3);
    ASSERT_TRUE(edge2 && pivot2);
    // The target lies on the other side of the pivot at half the handle's distance, so the factor
    // is -1/2 and the sign shows the mirroring.
    Drag(widget, *edge2, *pivot2 - (*edge2 - *pivot2) / 2);
    EXPECT_NEAR(red->GetPegScaleEWValueAt(0), -0.5, 0.06);
    EXPECT_NEAR(red->GetPegScaleNSValueAt(0), 1.0, 1e-9);
}

TEST_F(ScaleShadowWindow, ProportionalElementHasOnlyTheCornerAndKeepsTheRatio)
{
    ASSERT_NE(ScaleTool(), nullptr);
    w->red->SetProportionalScaling(true);
    PickMap map(w->camera);
    EXPECT_FALSE(map.Handle(0)) << "no vertical-edge handle";
    EXPECT_FALSE(map.Handle(1)) << "no horizontal-edge handle";
    const auto corner = map.Handle(2), pivot = map.Handle(3);
    ASSERT_TRUE(corner && pivot);
    // The corner is pulled to 1.6 times its horizontal and 0.7 times its vertical distance from
    // the pivot. The changes are 0.6 and 0.3, so the horizontal one should win and both scales end
    // near 1.6.
    const QPoint to = *pivot + QPoint(int((corner->x() - pivot->x()) * 1.6), int((corner->y() - pivot->y()) * 0.7));
    UndoRoundTrip(*project).Run([&] { Drag(widget, *corner, to); });
    const double h = w->red->GetPegScaleEWValueAt(0), v = w->red->GetPegScaleNSValueAt(0);
    // Magnitudes are compared because the rule is about equal size; the next check settles the
    // sign of the horizontal scale.
    EXPECT_NEAR(std::fabs(h), std::fabs(v), 1e-9);
    EXPECT_NEAR(h, 1.6, 0.1) << "the larger change drives";
}

TEST_F(ScaleShadowWindow, ElementPivotDragRecordsMoveScalingPivot)
{
    ASSERT_NE(ScaleTool(), nullptr);
    // Starting at zero makes the pivot read after the drag equal to the distance it was moved.
    w->red->SetScalingPivot(VS_Vector(0, 0, 0));
    PickMap map(w->camera);
    const auto pivot = map.Handle(3);
    ASSERT_TRUE(pivot);
    UndoRoundTrip(*project).Run([&] { Drag(widget, *pivot, *pivot + QPoint(30, -20)); },
                                {[&] { EXPECT_EQ(UndoLabel(), "Move Scaling Pivot"); }, {}, {}});
    const VS_Vector moved = w->red->GetScalingPivot();
    EXPECT_GT(std::hypot(moved.x, moved.y), 100.0) << "30 pixels are hundreds of units";
    // The drag must stay in the level's plane, so z has to remain exactly zero.
    EXPECT_EQ(moved.z, 0.0f);
    // The scales did not change.
    EXPECT_EQ(w->red->GetPegScaleEWValueAt(0), 1.0);
}

TEST_F(ScaleShadowWindow, PegPivotOutsideScalingIsGreyAndFixed)
{
    ASSERT_NE(ScaleTool(), nullptr);
    w->peg1->SetPivotAppliesToScaling(false);
    w->s.Select(w->peg1);
    PickMap map(w->camera);
    EXPECT_FALSE(map.Handle(3)) << "a grey pivot is not pickable";
    const auto corner = map.Handle(2);
    ASSERT_TRUE(corner);
    // The box sits at the origin: its far corner is (500, 500).
    const VS_Matrix m = Furniture(w->peg1);
    // The expected corner is worked out from the peg's matrix and compared with the middle of the
    // picked pixels, which allows two pixels for rounding and the handle's own size.
    const QPointF expected = Device(m.TransformVector(VS_Vector(500, 500, 0)));
    EXPECT_NEAR(corner->x(), expected.x(), 2.0);
    EXPECT_NEAR(corner->y(), expected.y(), 2.0);
    // A press on the grey pivot starts no drag and records nothing.
    const size_t steps = undo->GetUndoCount();
    const QPoint origin = Round(Device(m.TransformVector(VS_Vector(0, 0, 0))));
    Drag(widget, origin, origin + QPoint(25, 25));
    EXPECT_EQ(undo->GetUndoCount(), steps);
    EXPECT_FALSE(w->manager->GetCurrentTool()->InInteractiveMode());

    // With the pivot in scaling, the peg's pivot moves as "Move Pivot Point".
    w->peg1->SetPivotAppliesToScaling(true);
    // The flag changes which handles can be picked, so a new map is needed before the pivot can be
    // found.
    PickMap green(w->camera);
    const auto pivot = green.Handle(3);
    ASSERT_TRUE(pivot);
    // The label differs from the element case above: dragging an element's pivot records "Move
    // Scaling Pivot", dragging a peg's records "Move Pivot Point".
    UndoRoundTrip(*project).Run([&] { Drag(widget, *pivot, *pivot + QPoint(-20, 15)); },
                                {[&] { EXPECT_EQ(UndoLabel(), "Move Pivot Point"); }, {}, {}});
}

TEST_F(ScaleShadowWindow, APressInTheTopViewStartsNoDrag)
{
    SP_CanvasScaleTool* tool = ScaleTool();
    ASSERT_NE(tool, nullptr);
    // The press is sent to the top view's widget while that view is current. The events are sent
    // singly instead of through Drag, because the tool's state is checked between press and
    // release.
    w->manager->SetCurrentView(w->top);
    const size_t steps = undo->GetUndoCount();
    QWidget* topWidget = w->top->GetWidget();
    QTest::mousePress(topWidget, Qt::LeftButton, {}, QPoint(150, 120));
    QCoreApplication::processEvents();
    EXPECT_FALSE(tool->InInteractiveMode());
    QTest::mouseMove(topWidget, QPoint(190, 150));
    QTest::mouseRelease(topWidget, Qt::LeftButton, {}, QPoint(190, 150));
    QCoreApplication::processEvents();
    EXPECT_EQ(undo->GetUndoCount(), steps);
    EXPECT_EQ(w->red->GetPegScaleEWValueAt(0), 1.0);
}

TEST_F(ScaleShadowWindow, ShiftArrowsKeepTheProportionFromBeforeTheKey)
{
    ASSERT_NE(ScaleTool(), nullptr);
    // Unequal scales make the result telling: a key that changed just one axis, or that multiplied
    // both, would not leave the two equal.
    w->red->SetPegStaticScaleEW(2);
    w->red->SetPegStaticScaleNS(1);
    // The OnKeyDown calls below name only the key, so Shift has to come from this object, which
    // lives until the end of the test.
    XTestModifiers held(Qt::ShiftModifier);
    struct Row {
        int key;
        double both;
    };
    // The rows build on each other. From (2, 1), Up takes the vertical scale from 1 to 1.3 and
    // both axes are expected there; Left divides by 1.3 and gives 1.0; Right multiplies and gives
    // 1.3 again. The order of the rows therefore matters.
    for (const Row& r : {Row{Qt::Key_Up, 1.3}, Row{Qt::Key_Left, 1.0}, Row{Qt::Key_Right, 1.3}}) {
        UndoRoundTrip(*project).Run(
            [&] { EXPECT_TRUE(w->manager->OnKeyDown(PL_Keyboard::Key(r.key), false, UT_String())); });
        EXPECT_NEAR(w->red->GetPegStaticScaleEW(), r.both, 1e-12) << r.key;
        EXPECT_NEAR(w->red->GetPegStaticScaleNS(), r.both, 1e-12) << r.key;
    }
    // A peg: the changed axis copied into the other.
    w->s.Select(w->peg1);
    // Only the vertical scale is remembered: Down divides it by 1.3, and the horizontal scale must
    // take that same value whatever it was before.
    const double v = w->peg1->GetPegScaleNSValueAt(0);
    UndoRoundTrip(*project).Run([&] { EXPECT_TRUE(w->manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_Down), false, UT_String())); },
                                {[&] { EXPECT_EQ(UndoLabel(), "Scale Peg"); }, {}, {}});
    EXPECT_NEAR(w->peg1->GetPegScaleNSValueAt(0), v / 1.3, 1e-9);
    EXPECT_NEAR(w->peg1->GetPegScaleEWValueAt(0), v / 1.3, 1e-9);
}

// The furniture a tool adds to a view, compared with a QPainter drawing of
// the expected outline, handle squares and discs: the pixels that changed
// when the tool became current, against the dark pixels of the drawing.
struct Outline {
    std::vector<QPointF> corners; // closed polygon, device
    std::vector<QPointF> squares; // handle centres
    // The defaults are the sizes used for the scale tool; the shadow test sets both half and
    // radius to 5.
    double half = 4;              // half the handle side
    std::vector<QPointF> discs;   // pivot or move handle centres
    double radius = 7;
};

QImage ReferenceOf(const Outline& o, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    // Handles are filled black whatever colour the tool gives them, because the picture is
    // compared with a mask in which any changed pixel is black. No antialiasing is switched on, so
    // the drawing holds pure black and white.
    p.setBrush(Qt::black);
    QPolygonF polygon;
    for (const QPointF& c : o.corners)
        polygon << c;
    // The brush is off for the polygon only. A filled box would turn its whole interior dark, and
    // those pixels would find no partner in the mask of the drawn outline.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(polygon);
    p.restore();
    for (const QPointF& c : o.squares)
        p.drawRect(QRectF(c.x() - o.half, c.y() - o.half, 2 * o.half, 2 * o.half));
    for (const QPointF& c : o.discs)
        p.drawEllipse(c, o.radius, o.radius);
    return image;
}

// Black where the two pictures differ, white elsewhere.
QImage Changed(const QImage& with, const QImage& without)
{
    // Both pictures must have the same size, since the coordinates of the first are used to read
    // the second.
    QImage mask(with.size(), QImage::Format_RGB32);
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            // The differences of the three channels are summed: 20 in each gives 60 and is
            // ignored, 21 in each gives 63 and counts. Furniture drawn over a background of nearly
            // its own colour is therefore lost from the mask.
            mask.setPixel(x, y, d > 60 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    return mask;
}

// The share of the dark pixels of `from` that have a dark pixel of `in`
// within tolerance pixels.
double Agreement(const QImage& from, const QImage& in, int tolerance)
{
    // The red channel is enough, as the pictures compared here contain only black and white.
    auto dark = [](QRgb c) { return qRed(c) < 128; };
    long total = 0, found = 0;
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x) {
            if (!dark(from.pixel(x, y)))
                continue;
            ++total;
            bool near = false;
            // Searches a square of side 2 * tolerance + 1, so 25 pixels for a tolerance of 2, and
            // stops at the first dark one.
            for (int dy = -tolerance; dy <= tolerance && !near; ++dy)
                for (int dx = -tolerance; dx <= tolerance && !near; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    // The bounds are tested before the pixel is read; a neighbour outside the
                    // picture counts as not dark.
                    near = sx >= 0 && sy >= 0 && sx < in.width() && sy < in.height() && dark(in.pixel(sx, sy));
                }
            found += near;
        }
    // With no dark pixel at all the result is 0 and not 1, so an empty mask fails the 0.9 checks
    // instead of passing them.
    return total ? double(found) / double(total) : 0.0;
}

TEST_F(ScaleShadowWindow, ScaleBoxScreenshotsAgreeWithTheGeometry)
{
    SP_CanvasScaleTool* tool = ScaleTool();
    ASSERT_NE(tool, nullptr);
    struct Case {
        const char* name;
        AS_DopeSheetLevelObj* level;
        bool proportional;
    };
    // Each level is taken first without and then with proportional scaling. The flag is set anew
    // in every round, since it stays on the level.
    for (const Case& c : {Case{"element", w->red, false}, Case{"proportional element", w->red, true},
                          Case{"peg", w->peg2, false}, Case{"proportional peg", w->peg2, true}}) {
        auto* base = dynamic_cast<AS_PegLevelBase*>(c.level);
        base->SetProportionalScaling(c.proportional);
        w->s.Select(c.level);
        // The level is selected before both screenshots, so whatever the selection itself draws is
        // in both and drops out. What remains is the difference between the grabber and the scale
        // tool.
        w->manager->SelectTool(SP_ScenePlanningToolManager::kGrabber);
        const QImage without = SceneWindows::Grab(w->camera);
        w->manager->SelectTool(SP_ScenePlanningToolManager::kScale);
        const QImage shot = SceneWindows::Grab(w->camera);
        const VS_Matrix m = Furniture(c.level);
        CDRect box;
        // Box and handle positions come from the tool's own functions. The comparison thus shows
        // that the drawing follows this layout, and not that the layout itself is right.
        tool->SetExtendedBBox(box, c.level);
        VS_Vector pivot = SP_CanvasScaleTool::ScalingPivot(c.level, 0), vertical, horizontal, corner;
        tool->SetHdlElementCoordinate(box, pivot, vertical, horizontal, corner);
        Outline o;
        // The corners run round the box in order, as a closed polygon needs; another order would
        // draw the diagonals. All of them take the pivot's z so that they are projected at the
        // same depth.
        for (const VS_Vector& v : {VS_Vector(float(box.left), float(box.bottom), pivot.z),
                                   VS_Vector(float(box.right), float(box.bottom), pivot.z),
                                   VS_Vector(float(box.right), float(box.top), pivot.z),
                                   VS_Vector(float(box.left), float(box.top), pivot.z)})
            o.corners.push_back(Device(m.TransformVector(v)));
        o.squares.push_back(Device(m.TransformVector(corner)));
        if (!c.proportional) {
            o.squares.push_back(Device(m.TransformVector(vertical)));
            o.squares.push_back(Device(m.TransformVector(horizontal)));
        }
        o.discs.push_back(Device(m.TransformVector(pivot)));
        const QImage reference = ReferenceOf(o, shot.size());
        const QImage changed = Changed(shot, without);
        // Both directions are needed. The first alone would accept a view that changed everywhere,
        // the second alone a view in which only a part of the furniture was drawn.
        EXPECT_GT(Agreement(reference, changed, 2), 0.9) << c.name << ": the geometry drawn";
        EXPECT_GT(Agreement(changed, reference, 2), 0.9) << c.name << ": nothing drawn elsewhere";
        // The edge handles are white squares where they exist, and absent
        // (no white square) with proportional scaling.
        const QPoint h = Round(Device(m.TransformVector(horizontal)));
        // A point outside the picture counts as not white, so it fails the case that expects a
        // handle and satisfies the proportional one.
        const bool white = shot.rect().contains(h) && shot.pixel(h) == qRgb(255, 255, 255);
        EXPECT_EQ(white, !c.proportional) << c.name;
        const QPoint k = Round(Device(m.TransformVector(corner)));
        ASSERT_TRUE(shot.rect().contains(k)) << c.name;
        EXPECT_EQ(shot.pixel(k), qRgb(255, 255, 255)) << c.name;
    }
}

// ---------------------------------------------------------------- drop-shadow tool

class ShadowWindow : public ScaleShadowWindow {
protected:
    // The base SetUp has to run first because everything here uses its windows. The shadow gets
    // its values before the tool is selected, and a failed assertion here keeps the test body from
    // running.
    void SetUp() override
    {
        ScaleShadowWindow::SetUp();
        effect = AS_EffectLevel::BuildLevel(UT_String("shadow"), w->s.scene->GetNextLevelId(), new FX_DropShadow);
        effect->SetRange(10);
        w->s.scene->AddLevel(effect, false);
        w->s.Bind();
        shadow = dynamic_cast<FX_DropShadow*>(effect->GetEffect());
        // The tool's square has side 500, so with these axes the frame reaches from (-500, -600)
        // to (-500 + 500 * 2, -600 + 500 * 2) = (500, 400).
        Set(GR_Vector2d(2, 0), GR_Vector2d(0, 2), GR_Point2d(-500, -600));
        w->s.Select(effect);
        w->manager->SelectTool(SP_ScenePlanningToolManager::kDropShadow);
        tool = dynamic_cast<SP_CanvasShadowTool*>(w->manager->GetCurrentTool());
        ASSERT_NE(tool, nullptr);
    }
    void Set(const GR_Vector2d& a, const GR_Vector2d& b, const GR_Point2d& o)
    {
        // Writes the fields directly and adds no undo step. Tests call it before building a
        // PickMap, whose constructor then repaints with the new values.
        shadow->m_xAxis[0] = a.x;
        shadow->m_xAxis[1] = a.y;
        shadow->m_yAxis[0] = b.x;
        shadow->m_yAxis[1] = b.y;
        shadow->m_origin[0] = o.x;
        shadow->m_origin[1] = o.y;
    }
    GR_Vector2d A() const { return GR_Vector2d(shadow->m_xAxis[0], shadow->m_xAxis[1]); }
    GR_Vector2d B() const { return GR_Vector2d(shadow->m_yAxis[0], shadow->m_yAxis[1]); }
    GR_Point2d O() const { return GR_Point2d(shadow->m_origin[0], shadow->m_origin[1]); }
    // The world point of a point of the tool's square.
    VS_Vector Local(double x, double y) const
    {
        // Origin plus x times the first axis plus y times the second. With the values from SetUp,
        // Local(0, 250) is (-500, -600 + 250 * 2) = (-500, -100).
        return VS_Vector(float(O().x + x * A().x + y * B().x), float(O().y + x * A().y + y * B().y), 0);
    }
    std::vector<double> Values() const
    {
        // The order matters: the reopen test compares its own array with this one index by index.
        return {shadow->m_xAxis[0], shadow->m_xAxis[1], shadow->m_yAxis[0],
                shadow->m_yAxis[1], shadow->m_origin[0], shadow->m_origin[1]};
    }

    AS_EffectLevel* effect = nullptr;
    FX_DropShadow* shadow = nullptr;
    SP_CanvasShadowTool* tool = nullptr;
};

TEST_F(ShadowWindow, APressOnTheBoxMovesItKeepingTheGrabOffset)
{
    const QPoint press = Round(Device(Local(0, 250))); // the middle of the edge along B
    PickMap map(w->camera);
    // The outline is thin and the computed point is rounded, so the line may lie one pixel beside
    // it; the eight neighbours are accepted too.
    bool onBox = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            onBox = onBox || map.HandleAt(press + QPoint(dx, dy)) == SP_ShadowGeometry::kMove;
    ASSERT_TRUE(onBox) << "the outline is the move handle";
    const GR_Point2d before = O();
    const QPoint release = press + QPoint(36, 24);
    UndoRoundTrip(*project).Run([&] { Drag(widget, press, release); },
                                {[&] { EXPECT_EQ(UndoLabel(), "Change Drop Shadow"); }, {}, {}});
    // The expected move is the difference of the two pixels read in the plane z = 0. If the origin
    // jumped to the pointer instead, it would be off by the grab offset, here 250 * 2 = 500 units.
    const VS_Vector from = World(press, VS_Vector(0, 0, 0)), to = World(release, VS_Vector(0, 0, 0));
    EXPECT_NEAR(O().x - before.x, double(to.x) - from.x, 1e-2);
    EXPECT_NEAR(O().y - before.y, double(to.y) - from.y, 1e-2);
    EXPECT_EQ(A(), GR_Vector2d(2, 0));
    EXPECT_EQ(B(), GR_Vector2d(0, 2));
    EXPECT_EQ(tool->GetCommand(), nullptr);
    EXPECT_EQ(tool->GetGrabOffset(), VS_Vector(0, 0, 0)) << "reset at the release";
}

TEST_F(ShadowWindow, CornerShrinksAlongTheAxesAndReversesAcrossThem)
{
    // Skewed axes that are not perpendicular, so that a calculation that only works for an upright
    // frame would show.
    Set(GR_Vector2d(2, 0.5), GR_Vector2d(-0.4, 2), GR_Point2d(-500, -600));
    PickMap map(w->camera);
    const auto corner = map.Handle(SP_ShadowGeometry::kCorner);
    ASSERT_TRUE(corner);
    const double a = A().GetRadian(), b = B().GetRadian(), la = A().GetLength(), lb = B().GetLength();
    const QPoint origin = Round(Device(Local(0, 0)));
    // Halving the way from the origin to the corner turns (500, 500) in the square into (250,
    // 250). Both axes should shrink to half and keep their directions.
    UndoRoundTrip(*project).Run([&] { Drag(widget, *corner, origin + (*corner - origin) / 2); });
    EXPECT_NEAR(A().GetRadian(), a, 1e-9);
    EXPECT_NEAR(B().GetRadian(), b, 1e-9);
    EXPECT_NEAR(A().GetLength() / la, 0.5, 0.06);
    EXPECT_NEAR(B().GetLength() / lb, 0.5, 0.06);

    // Past the line of the second axis: the first axis turns round.
    PickMap again(w->camera);
    const auto corner2 = again.Handle(SP_ShadowGeometry::kCorner);
    ASSERT_TRUE(corner2);
    const QPointF alongB = Device(Local(0, 300));
    // Mirrors the point (150, 300) of the square at (0, 300), which gives (-150, 300). The first
    // coordinate is negative and the second still positive, so only the first axis may reverse.
    const QPointF acrossB = alongB + (alongB - Device(Local(150, 300)));
    Drag(widget, *corner2, Round(acrossB));
    // The remainder brings the angle back into the range from -pi to pi. Here a is about 0.245;
    // adding pi gives 3.387, which becomes -2.897.
    EXPECT_NEAR(A().GetRadian(), std::remainder(a + kPi, 2 * kPi), 1e-6) << "the first axis reversed";
    EXPECT_NEAR(B().GetRadian(), b, 1e-9);
}

TEST_F(ShadowWindow, SecondAxisLinedUpWithTheFirstTurnsTheFirst)
{
    PickMap map(w->camera);
    const auto second = map.Handle(SP_ShadowGeometry::kSecondAxis);
    ASSERT_TRUE(second);
    // A point far out on the first axis' line.
    const QPoint onA = Round(Device(Local(1000, 0)));
    Drag(widget, *second, onA);
    // The first axis began at angle 0. The second is dropped nearly on it, within what pixel
    // rounding allows, and the first must then give way by 0.01 without changing its length, so
    // that the two do not coincide.
    EXPECT_LT(std::fabs(B().GetRadian()), 0.01);
    EXPECT_NEAR(A().GetRadian(), 0.01, 1e-9) << "turned by 0.01 rad";
    EXPECT_NEAR(A().GetLength(), 2.0, 1e-9);
}

TEST_F(ShadowWindow, ShiftStepsTheMoveByFifteenDegreesAndEdgesShowTheVerticalCursor)
{
    XTestModifiers held(Qt::ShiftModifier);
    const QPoint press = Round(Device(Local(0, 0)));
    const GR_Point2d before = O();
    // Device y grows downwards, so -22 moves up. The angle is atan(22 / 60), about 20.1 degrees,
    // which is below 22.5 and so nearer to 15 than to 30.
    Drag(widget, press, press + QPoint(60, -22), Qt::ShiftModifier);
    const double degrees = std::atan2(O().y - before.y, O().x - before.x) * 180.0 / kPi;
    EXPECT_NEAR(degrees, 15.0, 0.2) << "20 degrees on screen snaps to 15";
    // Makes sure that the angle was measured on a real move and not on a tiny one, where it would
    // mean little.
    EXPECT_GT(std::hypot(O().x - before.x, O().y - before.y), 500.0);

    // Each drag changes the shadow, so the handles are looked up again for every id.
    for (int id : {SP_ShadowGeometry::kSecondAxis, SP_ShadowGeometry::kFirstAxis, SP_ShadowGeometry::kCorner}) {
        PickMap map(w->camera);
        const auto h = map.Handle(id);
        ASSERT_TRUE(h) << id;
        int cursor = 0;
        // The cursor is read before the release, while the drag is still going on. With Shift down
        // all three handles are expected to show the same one, whatever their direction.
        Drag(widget, *h, *h + QPoint(12, 9), Qt::ShiftModifier,
             [&] { cursor = tool->GetInteractiveCursor(w->manager->GetToolContext(), UT_Point(h->x(), h->y())); });
        EXPECT_EQ(cursor, int(C::kResize90)) << id;
    }
}

TEST_F(ShadowWindow, HoverCursorsKeysAndAPressOnAnotherLevel)
{
    SP_ToolContext& context = w->manager->GetToolContext();
    // Handles made by hand, so no picking is involved. The second argument is the angle that
    // selects the resize cursor, 60 giving kResize60; the id 9 stands for a handle the tool does
    // not know and must fall back to the arrow.
    SP_PickableHandle move(SP_ShadowGeometry::kMove, 0.0), edge(SP_ShadowGeometry::kFirstAxis, 60.0), odd(9, 0.0);
    EXPECT_EQ(tool->GetCursor(context, &move), int(C::kDrag));
    EXPECT_EQ(tool->GetCursor(context, &edge), int(C::kResize60));
    EXPECT_EQ(tool->GetCursor(context, &odd), int(C::kArrow));
    SP_PickableEffectLevelObj self(effect);
    SP_PickableBaseLevelObj other(w->red);
    EXPECT_EQ(tool->GetCursor(context, &self), int(C::kDrag));
    EXPECT_EQ(tool->GetCursor(context, &other), int(C::kArrow));

    const std::vector<double> before = Values();
    const size_t steps = undo->GetUndoCount();
    // The keys must be reported as handled although they change neither the shadow nor the undo
    // list.
    for (int key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_A, Qt::Key_Delete})
        EXPECT_TRUE(w->manager->OnKeyDown(PL_Keyboard::Key(key), false, UT_String())) << key;
    EXPECT_EQ(Values(), before);
    EXPECT_EQ(undo->GetUndoCount(), steps);

    // A press on the red element: picked and selected, the command freed at once.
    PickMap map(w->camera);
    const auto red = map.Element(w->red);
    ASSERT_TRUE(red);
    // Press and release are sent separately, since the command and the mode are checked while the
    // button is still down.
    QTest::mousePress(widget, Qt::LeftButton, {}, *red);
    QCoreApplication::processEvents();
    EXPECT_EQ(tool->GetCommand(), nullptr);
    EXPECT_FALSE(tool->InInteractiveMode());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, *red);
    QCoreApplication::processEvents();
    EXPECT_EQ(Values(), before);
    EXPECT_EQ(undo->GetUndoCount(), steps);
}

// The scene stored and read back, as a save and a later open do.
std::unique_ptr<CDopeSheetObj> Reopen(CAnimationSetObj& project)
{
    const UndoRoundTrip::Bytes bytes = UndoRoundTrip(project).Store();
    DB_MemFile file;
    file.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
    // The file has just been written, so it is reset before the store reads from it.
    file.Reset();
    CPersistentStore store(&file, true);
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    // Takes the first scene of the project. Its id and the project's palette list are given to the
    // store before loading, and the live scene is left in place beside the copy.
    CDopeSheetObj* scene = project.GetDopeSheetOrder().front();
    store.SetColorContext(project.GetMainPaletteList(), scene->GetDopeSheetId());
    // The caller owns the loaded scene. It is independent of the project's scene, so the test has
    // to find its level in it by id.
    return std::unique_ptr<CDopeSheetObj>(store.LoadDynamicAs<CDopeSheetObj>());
}

TEST_F(ShadowWindow, ParallelAxesLeaveTheShadowAndTheReopenedSceneFinite)
{
    struct Row {
        const char* name;
        GR_Vector2d a, b;
        GR_Point2d o;
    };
    // In the first row the second axis points at pi - 1e-7, almost opposite to the first at 0. In
    // the second row the angles are pi - 1e-7 and -(pi - 1e-7): their plain difference is almost 2
    // pi although the directions are only 2e-7 apart.
    const Row rows[] = {
        {"antiparallel", {2, 0}, {-2, 2e-7}, {-300, -400}},
        {"across the wrap", {-1, 1e-7}, {-1, -1e-7}, {600, -300}},
    };
    for (const Row& r : rows) {
        Set(r.a, r.b, r.o);
        const std::vector<double> before = Values();
        PickMap map(w->camera);
        const auto corner = map.Handle(SP_ShadowGeometry::kCorner);
        ASSERT_TRUE(corner) << r.name;
        const size_t steps = undo->GetUndoCount();
        // The drag does start, as the check before the release shows; what is refused is the new
        // geometry.
        Drag(widget, *corner, *corner + QPoint(-30, 40), {}, [&] { EXPECT_TRUE(tool->InInteractiveMode()) << r.name; });
        EXPECT_EQ(Values(), before) << r.name << ": the change is refused";
        EXPECT_EQ(undo->GetUndoCount(), steps + 1) << r.name << ": the release still records the unchanged values";
        EXPECT_EQ(UndoLabel(), "Change Drop Shadow");

        std::unique_ptr<CDopeSheetObj> reopened = Reopen(*project);
        ASSERT_TRUE(reopened) << r.name;
        // The level and its effect belong to the reopened scene, so they may be used only while
        // that pointer lives, which is until the end of this round.
        auto* level = dynamic_cast<AS_EffectLevel*>(reopened->GetLevelPtr(effect->GetLevelId()));
        ASSERT_NE(level, nullptr) << r.name;
        auto* stored = dynamic_cast<FX_DropShadow*>(level->GetEffect());
        ASSERT_NE(stored, nullptr) << r.name;
        const double values[6] = {stored->m_xAxis[0], stored->m_xAxis[1], stored->m_yAxis[0],
                                  stored->m_yAxis[1], stored->m_origin[0], stored->m_origin[1]};
        // The values must come back exactly and not just finite, so there is no tolerance.
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(std::isfinite(values[i])) << r.name << " " << i;
            EXPECT_EQ(values[i], before[size_t(i)]) << r.name << " " << i;
        }
    }
}

TEST_F(ShadowWindow, ShadowFrameScreenshotAgreesWithTheGeometry)
{
    Set(GR_Vector2d(2, 0.6), GR_Vector2d(-0.5, 1.8), GR_Point2d(-700, -500));
    w->manager->SelectTool(SP_ScenePlanningToolManager::kGrabber);
    const QImage without = SceneWindows::Grab(w->camera);
    w->manager->SelectTool(SP_ScenePlanningToolManager::kDropShadow);
    const QImage shot = SceneWindows::Grab(w->camera);
    EXPECT_NE(shot, without);
    Outline o;
    // The corners of the tool's square in order round the edge. Local applies the skewed axes, so
    // the outline in the view is a parallelogram.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {500.0, 0.0}, {500.0, 500.0}, {0.0, 500.0}})
        o.corners.push_back(Device(Local(x, y)));
    for (const auto& [x, y] : {std::pair{250.0, 500.0}, {500.0, 250.0}, {500.0, 500.0}})
        o.squares.push_back(Device(Local(x, y)));
    o.half = 5;
    o.discs.push_back(Device(Local(0, 0)));
    o.radius = 5;
    const QImage reference = ReferenceOf(o, shot.size());
    const QImage changed = Changed(shot, without);
    EXPECT_GT(Agreement(reference, changed, 2), 0.9) << "the geometry drawn";
    EXPECT_GT(Agreement(changed, reference, 2), 0.9) << "nothing drawn elsewhere";
    // The handles are black squares with white outlines at (250, 500),
    // (500, 250) and (500, 500); the move handle a black disc at the origin.
    for (const auto& [x, y] : {std::pair{250.0, 500.0}, {500.0, 250.0}, {500.0, 500.0}, {0.0, 0.0}}) {
        const QPoint at = Round(Device(Local(x, y)));
        ASSERT_TRUE(shot.rect().contains(at)) << x << "," << y;
        EXPECT_EQ(shot.pixel(at), qRgb(0, 0, 0)) << x << "," << y;
        // The same pixel must not be black under the grabber; otherwise the black found above
        // could belong to the scene and not to the handle.
        EXPECT_NE(without.pixel(at), qRgb(0, 0, 0)) << x << "," << y;
    }
}

} // namespace
