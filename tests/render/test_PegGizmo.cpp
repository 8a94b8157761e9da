// The peg gizmo: looping path cycles, frame ticks and key boxes with their
// arrows and screen-fixed sizes, the pivot path's sampling, and picking of
// each mark on a picking canvas.

#include "render/scene/SP_CameraDrawingObj.h"
#include "render/scene/SP_PegDrawingObj.h"
#include "render/scene/SP_PickableLevelObjFactoryInterface.h"

#include "RenderHelpers.h"
#include "canvas/VS_Framework.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "render/GR_PickingCanvas.h"
#include "render/VL_View.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A pickable that remembers which factory call made it. The picking tests cast what PickAt returns
// back to this type and read kind and number to tell which mark was hit.
struct Mark : GR_PickableObj {
    Mark(std::string k, int n = 0) : kind(std::move(k)), number(n) {}
    std::string kind;
    int number;
};

// Construction installs the object as the factory instance and destruction sets the instance to
// null, without restoring an earlier one. So at most one should be alive at a time, and it must
// exist before any gizmo draws in a picking mode.
struct RecordingFactory : SP_PickableLevelObjFactoryInterface {
    RecordingFactory() { _instance = this; }
    ~RecordingFactory() override { _instance = nullptr; }
    GR_PickableObj* GetPickableDSLevelObj(AS_DopeSheetLevelObj*, bool pivot) override
    {
        return record(pivot ? "pivot" : "path", 0);
    }
    GR_PickableObj* GetPickableGhostSpline(AS_DopeSheetLevelObj*, AS_BaseLevelElement*) override
    {
        return record("ghost", 0);
    }
    GR_PickableObj* GetPickableSplinePointObj(AS_DopeSheetLevelObj*, int point) override
    {
        return record("key", point);
    }
    GR_PickableObj* GetPickableFramePointObj(AS_DopeSheetLevelObj*, int frame) override
    {
        return record("frame", frame);
    }
    GR_PickableObj* GetPickableHandle(int id, double) override { return record("handle", id); }
    // Each override ends here. The request is logged before the mark is handed out, and the
    // factory keeps no pointer to the mark, so asked can still be read after the marks are gone.
    GR_PickableObj* record(const std::string& kind, int n)
    {
        asked.emplace_back(kind, n);
        return new Mark(kind, n);
    }
    std::vector<std::pair<std::string, int>> asked;
    int Count(const std::string& kind) const
    {
        int n = 0;
        for (const auto& a : asked)
            n += a.first == kind;
        return n;
    }
};

// A peg whose path runs from (0, 0, 0) at frame 0 to (290, 0, 0) at the last.
std::unique_ptr<AS_PegLevelObj> Peg(int duration = 30)
{
    // With the default 30 frames, the 290 units are covered in 29 steps, which averages 10 units a
    // frame. The curve has to be discretized again after the key moves, because the drawing tests
    // compare against the sampled curve. MovePoint needs a variable to write to, but f is not
    // read.
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 1, duration));
    C3DFunction* path = peg->GetPegMotionPath();
    double f = 0;
    path->MovePoint(1, C3DPoint(290, 0, 0), f);
    path->DiscretizeCurve(true);
    return peg;
}

// Couples a graphic ops to a canvas that records what is drawn, set up by the given view at frame
// 0. The destructor detaches the canvas first: members are destroyed in reverse order, so canvas
// goes before ops and would otherwise leave it with a dangling pointer.
struct Context {
    explicit Context(VL_View& v, unsigned w = 400, unsigned h = 300) : canvas(false, w, h)
    {
        ops.SetWindowCoord(0, 0, int(w), int(h));
        rt::Attach(ops, &canvas);
        v.SetupGraphicOps(ops, 0);
    }
    ~Context() { rt::Attach(ops, nullptr); }
    // The result points into canvas.drawn, so call this once the drawing to be checked is
    // finished, and don't keep the pointers past this Context.
    std::vector<const TraceCanvas::Drawn*> Of(unsigned kind) const
    {
        std::vector<const TraceCanvas::Drawn*> out;
        for (const auto& d : canvas.drawn)
            if (d.kind == kind)
                out.push_back(&d);
        return out;
    }
    // Pixel sizes and on-screen directions are checked by converting both ends with this and
    // subtracting.
    VS_Vector Device(const VS_Vector& world)
    {
        VS_Vector d;
        ops.WorldToDevice(world, d);
        return d;
    }
    CGraphicOps ops;
    TraceCanvas canvas;
};

// A camera 12 fields back looking at the z = 0 plane.
struct CameraScene {
    // The view gets a plain pointer to the camera. As camera is declared before view, it is
    // destroyed after it.
    CameraScene()
    {
        camera.reset(AS_CameraLevelObj::BuildCamera(UT_String("C"), 9, 10, 640, 480));
        camera->SetPositionFB(AS_CameraLevelObj::DefaultDistance());
        view.SetCamera(camera.get());
    }
    std::unique_ptr<AS_CameraLevelObj> camera;
    VL_CameraView view;
};

TEST(PegGizmo, LoopedPathDrawsWholeCyclesEachStartingWhereTheLastEnded)
{
    auto peg = Peg(30);
    peg->SetLoopFlag(true);
    peg->SetLoopType(AS_PegLevelBase::LoopCycles);
    peg->SetLoopValue(3);
    // Successive cycles share a frame, the end of one being the start of the next. Three cycles of
    // 29 steps plus the opening frame give 3 * 29 + 1 = 88.
    ASSERT_EQ(peg->PegRange(), 88);
    VL_CameraView view;
    {
        Context c(view);
        SP_PegDrawingObj gizmo(peg.get());
        EXPECT_EQ(gizmo.CycleCount(), 3);
        gizmo.DrawMotionPath(&c.canvas, c.ops, false);
        auto lines = c.Of(VS_CanvasObjBuilder::Polyline);
        ASSERT_EQ(lines.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            // Cycle k is the same path shifted by k times the peg's travel: the second runs from x
            // = 290 to 580, the third from 580 to 870. The keys lie at z = 0, yet the line is
            // expected at z = 0.01, slightly off that plane.
            const auto& v = lines[k]->vertices;
            EXPECT_NEAR(v.front().x, 290.0 * k, 1e-3) << k;
            EXPECT_NEAR(v.back().x, 290.0 * (k + 1), 1e-3) << "whole cycle " << k;
            EXPECT_NEAR(v.front().z, 0.01, 1e-6);
        }
    }

    // A fixed length cuts the last cycle short. Cycles start at frames 0, 29, 58 and 87, so 90
    // frames need a fourth one that holds just frames 87, 88 and 89.
    peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
    peg->SetLoopValue(90);
    ASSERT_EQ(peg->PegRange(), 90);
    Context c(view);
    SP_PegDrawingObj gizmo(peg.get());
    EXPECT_EQ(gizmo.CycleCount(), 4);
    EXPECT_EQ(gizmo.CycleFrameCount(3), 3);
    gizmo.DrawMotionPath(&c.canvas, c.ops, true);
    auto lines = c.Of(VS_CanvasObjBuilder::Polyline);
    ASSERT_EQ(lines.size(), 4u);
    const CDiscretized3DCurve& curve = peg->GetPegMotionPath()->GetDiscretizedCurve();
    // The short cycle covers its own frames 0 to 2, and the sampled curve need not have a point
    // exactly at frame 2. The line is expected to run through the first sample past it, so the
    // sample at index beyond is included and the vertex count is beyond + 1. Three full cycles put
    // its start at 3 * 290 = 870.
    int beyond = 0;
    C3DCurvePoint p;
    for (; beyond < curve.GetCurveCount(); ++beyond) {
        curve.GetCurvePoint(beyond, p);
        if (p.m_frame > 2)
            break;
    }
    ASSERT_LT(beyond, curve.GetCurveCount());
    EXPECT_EQ(lines[3]->vertices.size(), size_t(beyond + 1)) << "through the first point beyond frame 2";
    EXPECT_NEAR(lines[3]->vertices.back().x, 870 + p.m_position.x, 1e-3);
    EXPECT_NEAR(lines[3]->vertices.front().x, 870, 1e-3);
    EXPECT_EQ(lines[0]->colours.front(), VS_RGBA(190, 150, 80, 255)) << "selected, not oriented to the path";
    EXPECT_EQ(lines[1]->colours.front(), VS_RGBA(0, 0, 192, 255)) << "later cycles";
}

TEST(PegGizmo, NoTickOnAKeyFrameWhileMotionPointsShow)
{
    RecordingFactory factory;
    auto peg = Peg(30);
    VL_CameraView view;
    GR_PickingColorTransform picking;
    for (bool points : {true, false}) {
        factory.asked.clear();
        Context c(view);
        // The gizmo is put into picking in three places: the colour transform, the pick mode on
        // the ops, and its own m_picking flag. The factory log can then be used to count ticks,
        // one request for each.
        c.ops.SetColorTransform(&picking);
        c.ops.m_pickMode = CGraphicOps::PickSceneObjects;
        SP_PegDrawingObj gizmo(peg.get());
        gizmo.m_picking = true;
        gizmo.DrawMotionPathFramePoints(&c.canvas, c.ops, peg->GetPegMotionPath(), -1, points);
        c.ops.SetColorTransform(nullptr);
        std::vector<int> frames;
        for (const auto& [kind, n] : factory.asked)
            if (kind == "frame")
                frames.push_back(n);
        // Frames run from 0 to 29 with keys at both ends. While motion points show, the two key
        // frames drop out and ticks cover 1 to 28; with the points off, all 30 frames get one.
        ASSERT_EQ(frames.size(), points ? 28u : 30u) << "one pickable tick per frame";
        EXPECT_EQ(frames.front(), points ? 1 : 0);
        EXPECT_EQ(frames.back(), points ? 28 : 29);
    }
}

TEST(PegGizmo, ArrowsOnTheFirstAndLastLockedKeysOnly)
{
    auto peg = Peg(30);
    C3DFunction* path = peg->GetPegMotionPath();
    short n = 0;
    // Together with the two end keys this makes four: frames 0, 10, 20 and 29. The inner ones, one
    // free and one locked, must each get a box but no arrow.
    path->AddPoint(false, C3DPoint(100, 50, 0), 10, n, false, false, 0); // free in time
    path->AddPoint(false, C3DPoint(200, 0, 0), 20, n, true, false, 0);   // locked, in the middle
    path->DiscretizeCurve(true);
    ASSERT_EQ(path->GetPointCount(), 4);
    CameraScene scene;
    Context c(scene.view);
    SP_PegDrawingObj gizmo(peg.get());
    gizmo.DrawMotionPathPoints(&c.canvas, c.ops, path, false, 0, -1, -1, true);
    auto strips = c.Of(VS_CanvasObjBuilder::TriangleStrip);
    auto fans = c.Of(VS_CanvasObjBuilder::TriangleDuv);
    ASSERT_EQ(strips.size(), 4u) << "one box per key";
    ASSERT_EQ(fans.size(), 2u) << "two arrows";
    // The first arrow points back (towards -x on screen), the second forward.
    const VS_Vector first = c.Device(fans[0]->vertices[1]) - c.Device(fans[0]->vertices[0]);
    // Vertex 0 of an arrow sits next to the key and vertex 1 farther out, so the sign of their
    // difference on screen gives the arrow's direction. Vertex 0 is expected 4 pixels from the
    // key's centre, outward along the path at either end.
    const VS_Vector last = c.Device(fans[1]->vertices[1]) - c.Device(fans[1]->vertices[0]);
    EXPECT_LT(first.x, 0);
    EXPECT_GT(last.x, 0);
    EXPECT_NEAR(c.Device(fans[0]->vertices[0]).x, c.Device(VS_Vector(0, 0, 0)).x - 4, 0.6);
    EXPECT_NEAR(c.Device(fans[1]->vertices[0]).x, c.Device(VS_Vector(290, 0, 0)).x + 4, 0.6);

    // A single locked key gets the backward arrow only.
    auto single = Peg(1);
    Context s(scene.view);
    SP_PegDrawingObj one(single.get());
    one.DrawMotionPathPoints(&s.canvas, s.ops, single->GetPegMotionPath(), false, 0, -1, -1,
                             true);
    ASSERT_EQ(s.Of(VS_CanvasObjBuilder::TriangleDuv).size(), 1u);
    const auto* arrow = s.Of(VS_CanvasObjBuilder::TriangleDuv)[0];
    EXPECT_LT(s.Device(arrow->vertices[1]).x, s.Device(arrow->vertices[0]).x);
}

TEST(PegGizmo, TicksAndKeyBoxesKeepTheirPixelSizesAtEveryZoom)
{
    auto peg = Peg(30);
    C3DFunction* path = peg->GetPegMotionPath();
    short n = 0;
    // This key is free in time, so frame 10 still gets its tick. Only frames 0 and 29 lose theirs,
    // which is how 30 frames come to 28 ticks.
    path->AddPoint(false, C3DPoint(100, 0, 0), 10, n, false, false, 0);
    path->DiscretizeCurve(true);
    for (int zoom : {-3, 0, 4}) {
        CameraScene scene;
        // The sign picks the direction and the size the number of steps: -3 zooms out three times,
        // 4 zooms in four times and 0 leaves the view as it was set up.
        for (int i = 0; i < std::abs(zoom); ++i)
            zoom > 0 ? scene.view.ZoomIn() : scene.view.ZoomOut();
        Context c(scene.view);
        SP_PegDrawingObj gizmo(peg.get());
        gizmo.DrawMotionPathPoints(&c.canvas, c.ops, path, true, 0, -1, -1, true);
        size_t ticks = 0;
        for (const auto* line : c.Of(VS_CanvasObjBuilder::Polyline)) {
            ASSERT_EQ(line->vertices.size(), 2u);
            // The length is measured in device pixels with hypot, so it holds for a tick at any
            // angle. World-space lengths would differ from one zoom to the next.
            const VS_Vector d = c.Device(line->vertices[1]) - c.Device(line->vertices[0]);
            EXPECT_NEAR(std::hypot(d.x, d.y), 14, 0.3) << "zoom " << zoom;
            ++ticks;
        }
        EXPECT_EQ(ticks, 28u) << "30 frames less the two keys; a point free in time is no key";
        for (const auto* box : c.Of(VS_CanvasObjBuilder::TriangleStrip)) {
            // Takes the box's width as the spread of its vertices' x in pixels. Two sizes are
            // accepted, 8 and 10, each within 0.3 of a pixel.
            float lo = 1e9f, hi = -1e9f;
            for (const VS_Vector& v : box->vertices) {
                lo = std::min(lo, c.Device(v).x);
                hi = std::max(hi, c.Device(v).x);
            }
            EXPECT_TRUE(std::fabs(hi - lo - 8) < 0.3 || std::fabs(hi - lo - 10) < 0.3) << hi - lo << " zoom " << zoom;
        }
    }
}

TEST(PegGizmo, PivotPathIsSampledTenOrTwentyTimesPerFrame)
{
    for (bool scaling : {false, true}) {
        // Eleven frames have ten steps between them, which gives 100 samples normally and 200 when
        // the pivot applies to scaling. The count is not one higher, although the last sample
        // falls exactly on the last frame, where x is 290.
        auto peg = Peg(11);
        peg->SetPivotAppliesToScaling(scaling);
        VL_CameraView view;
        Context c(view);
        SP_PegDrawingObj gizmo(peg.get());
        gizmo.DrawPivotPath(&c.canvas, c.ops, false, false, 0);
        auto lines = c.Of(VS_CanvasObjBuilder::Polyline);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0]->vertices.size(), scaling ? 200u : 100u) << "ten frames";
        EXPECT_NEAR(lines[0]->vertices.back().x, 290, 1e-3) << "the last sample at the last frame";
    }
}

TEST(PegGizmo, EveryMarkIsPickedOnThePickingCanvas)
{
    RecordingFactory factory;
    auto peg = Peg(30);
    double moved = 0;
    // 5800 units over 29 steps average 200 a frame. The spacing matters below, where a point
    // halfway between two ticks has to hit the path and not a tick within the one-pixel radius.
    peg->GetPegMotionPath()->MovePoint(1, C3DPoint(5800, 0, 0), moved); // about nine pixels a frame
    peg->GetPegMotionPath()->DiscretizeCurve(true);
    CameraScene scene;
    std::unique_ptr<VS_Canvas> canvas(VS_FrameworkCG::GetInstance()->CreatePickingCanvas(400, 300));
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 400, 300);
    rt::Attach(ops, canvas.get());
    scene.view.ZoomOut();
    scene.view.ZoomOut();
    scene.view.SetupGraphicOps(ops, 5);
    GR_PickingCanvas picking;
    // The picking calls follow a fixed order: begin the picking draw, set the pick mode, draw,
    // reset the mode, end the draw, and only then begin picking and read pixels. The canvas is
    // detached last, before ops and canvas go out of scope.
    ASSERT_TRUE(picking.BeginDrawForPicking(canvas.get(), ops));
    ops.m_pickMode = CGraphicOps::PickSceneObjects;
    // The camera first, inside a pickable of its own as its users do.
    GR_PickingColorTransform::Context outer = picking.GetPickingTransform().BeginPickableObj(new Mark("camera"));
    SP_CameraDrawingObj camera(scene.camera.get(), scene.camera.get());
    camera.m_picking = true;
    camera.DrawCamera(ops, 5, true, true, false, true);
    picking.GetPickingTransform().EndPickableObj(outer);
    SP_PegDrawingObj gizmo(peg.get());
    gizmo.m_picking = true;
    gizmo.DrawCatmullCurve(ops, false, false, true, 5, true, false);
    ops.m_pickMode = CGraphicOps::NoPicking;
    picking.EndDraw();
    ASSERT_TRUE(picking.BeginPicking(canvas.get(), ops));
    // Gives null both when nothing is hit and when the hit is not a Mark. Casting to int drops the
    // fraction of the device position, which the radius of 1 makes up for.
    auto at = [&](const VS_Vector& world) {
        VS_Vector d;
        ops.WorldToDevice(world, d);
        return dynamic_cast<Mark*>(picking.PickAt(int(d.x), int(d.y), 1));
    };
    Mark* tick = at(peg->GetPegMotionPathValueAt(15) + VS_Vector(0, 0, 0));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->kind, "frame");
    EXPECT_EQ(tick->number, 15);
    Mark* key = at(VS_Vector(0, 0, 0));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->kind, "key");
    // The mark carries the key's own point number, not its position in the point list.
    EXPECT_EQ(key->number, peg->GetPegMotionPath()->GetPointList()[0]->GetPointNumber());
    // The ring around frame 5 (radius 9 pixels).
    VS_Vector centre;
    ops.WorldToDevice(peg->GetPegMotionPathValueAt(5), centre);
    Mark* ring = dynamic_cast<Mark*>(picking.PickAt(int(centre.x), int(centre.y) - 9, 1));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->kind, "frame");
    // The ring is drawn around frame 5 but is a separate mark from that frame's tick: its number
    // is the CURRENT_FRAME constant and not 5.
    EXPECT_EQ(ring->number, AS_CellIterator::CURRENT_FRAME);
    // Between ticks on the path: the path itself.
    Mark* line = at(peg->GetPegMotionPathValueAt(20.5));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->kind, "path");
    // The field-of-view handle below the camera frame.
    const double fov = scene.camera->GetFOVValueAt(5);
    // Half the width of the camera's view at a distance of 4000. Dividing by 360 both halves the
    // angle and, with pi, turns degrees into radians. At 90 degrees the tangent is 1, so hx would
    // be 4000 and hy, by the 640 to 480 ratio, 3000. The probe goes 8 units below that lower edge.
    const double hx = 4000 * std::tan(fov * 3.14159265358979 / 360), hy = hx * 480 / 640;
    Mark* handle = at(VS_Vector(float(camera.HandleWorldPosFromFOV(fov)), float(-hy - 8),
                                float(AS_CameraLevelObj::DefaultDistance() - 3999)));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->kind, "handle");
    picking.EndPicking();
    rt::Attach(ops, nullptr);
}

} // namespace

namespace {

// A scene: peg P with elements A (shown) and B (hidden in the scene) and a
// sub-peg Q holding element C; the global cursor on P.
struct GhostScene {
    GhostScene()
    {
        scene.Initialize(1, UT_String("S"), nullptr);
        peg = AS_PegLevelObj::BuildPeg(UT_String("P"), 1, 30);
        double moved = 0;
        peg->GetPegMotionPath()->MovePoint(1, C3DPoint(290, 0, 0), moved);
        sub = AS_PegLevelObj::BuildPeg(UT_String("Q"), 2, 30);
        a = AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), 3);
        b = AS_VectorGraphicLevelObj::BuildLevel(UT_String("B"), 4);
        c = AS_VectorGraphicLevelObj::BuildLevel(UT_String("C"), 5);
        // The levels must be in the scene before the composition order is asked for their indices.
        // The fixture keeps plain pointers to them and does not delete them itself.
        for (AS_DopeSheetLevelObj* level : std::initializer_list<AS_DopeSheetLevelObj*>{peg, a, b, sub, c})
            scene.AddLevel(level, false);
        order = scene.GetSPCompositionOrder();
        // Moves A off the peg's own path, so that a ghost drawn through A can be told from the
        // path through the peg.
        a->SetOffsetEW(50);
        a->SetOffsetNS(20);
        // The peg's index is read once and reused for three children, so it has to stay the same
        // while they are moved under it. The children's indices are looked up afresh at each call.
        const int p = order->GetIdxFromLevelId(peg->GetLevelId());
        order->ChangeParent(order->GetIdxFromLevelId(a->GetLevelId()), p);
        order->ChangeParent(order->GetIdxFromLevelId(b->GetLevelId()), p);
        order->ChangeParent(order->GetIdxFromLevelId(sub->GetLevelId()), p);
        order->ChangeParent(order->GetIdxFromLevelId(c->GetLevelId()), order->GetIdxFromLevelId(sub->GetLevelId()));
        for (int i = 0; i < order->GetSize(); ++i)
            order->SetSceneVisible(i, order->GetLevelId(i) != b->GetLevelId());
        AS_GlobalCellIteratorObservable.Initialize(&scene, order);
        // Puts the cursor at frame 0 on the first entry of the composition order. The test asserts
        // that this makes P the current peg, since ghosts depend on it.
        AS_GlobalCellIteratorObservable.SetCurrentPos(
            0, AS_COVisIdx(AS_COVisIdx::AllGroup, order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, 0)));
    }
    ~GhostScene()
    {
        // The observable is global and was given pointers to this scene and its order. Both are
        // cleared here while the scene member still exists, so the next test doesn't start with
        // dangling ones.
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
    }
    CDopeSheetObj scene;
    AS_SPCompositionOrder* order = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_PegLevelObj* sub = nullptr;
    AS_VectorGraphicLevelObj *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST(PegGizmo, GhostsOnlyForTheCurrentPegsVisibleDirectElementsThroughEachElement)
{
    GhostScene s;
    ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentPegLevelPtr(), s.peg);
    RecordingFactory factory;
    GR_PickingColorTransform picking;
    VL_CameraView view;
    {
        Context c(view);
        c.ops.SetColorTransform(&picking);
        c.ops.m_pickMode = CGraphicOps::PickSceneObjects;
        SP_PegDrawingObj gizmo(s.peg);
        gizmo.m_picking = true;
        gizmo.DrawCatmullCurve(c.ops, false, true, false, 12, false, false);
        c.ops.SetColorTransform(nullptr);
        EXPECT_EQ(factory.Count("ghost"), 1) << "A only: B is hidden, C sits under a sub-peg";
        factory.asked.clear();
        // The second flag is the ghost switch: it was true in the call above and is false here,
        // with everything else unchanged. The log was cleared in between, so the count belongs to
        // this call alone.
        gizmo.DrawCatmullCurve(c.ops, false, false, false, 12, false, false);
        EXPECT_EQ(factory.Count("ghost"), 0) << "ghosts switched off";
        SP_PegDrawingObj other(s.sub);
        other.DrawCatmullCurve(c.ops, false, true, false, 12, false, false);
        EXPECT_EQ(factory.Count("ghost"), 0) << "not the current peg";
    }
    // The ghost's ring sits on the element at the current frame.
    CameraScene cameraScene;
    Context c(cameraScene.view);
    SP_PegDrawingObj gizmo(s.peg);
    gizmo.DrawMotionPathGhosts(&c.canvas, c.ops, s.peg->GetPegMotionPath(), 12);
    auto rings = c.Of(VS_CanvasObjBuilder::TriangleList);
    ASSERT_EQ(rings.size(), 1u);
    // The ring is symmetrical, so the mean of its vertices is its centre. That must match A's
    // origin carried through A's own matrix and the peg's at frame 12.
    VS_Vector sum(0, 0, 0);
    for (const VS_Vector& v : rings[0]->vertices)
        sum = sum + v;
    const VS_Vector centre = sum / float(rings[0]->vertices.size());
    VS_Matrix pegMatrix, element;
    s.peg->GetMatrix(pegMatrix, 12);
    s.a->GetMatrix(element, 12);
    const VS_Vector expected = (pegMatrix * element).TransformVector(VS_Vector(0, 0, 0));
    EXPECT_NEAR(centre.x, expected.x, 0.05);
    EXPECT_NEAR(centre.y, expected.y, 0.05);
    EXPECT_EQ(c.ops.GetModelMatrix(), VS_Matrix::CreateIdentity()) << "model matrix put back";

    // Clicked on the picking canvas, the ghost path names the ghost.
    {
        std::unique_ptr<VS_Canvas> canvas(VS_FrameworkCG::GetInstance()->CreatePickingCanvas(400, 300));
        CGraphicOps ops;
        ops.SetWindowCoord(0, 0, 400, 300);
        rt::Attach(ops, canvas.get());
        cameraScene.view.SetupGraphicOps(ops, 12);
        GR_PickingCanvas pickingCanvas;
        ASSERT_TRUE(pickingCanvas.BeginDrawForPicking(canvas.get(), ops));
        ops.m_pickMode = CGraphicOps::PickSceneObjects;
        SP_PegDrawingObj picker(s.peg);
        picker.m_picking = true;
        picker.DrawMotionPathGhosts(CGraphicOpsRend::Of(ops)->GetVisualBuilder(), ops, s.peg->GetPegMotionPath(), 12);
        ops.m_pickMode = CGraphicOps::NoPicking;
        pickingCanvas.EndDraw();
        ASSERT_TRUE(pickingCanvas.BeginPicking(canvas.get(), ops));
        VS_Vector d;
        // The ghost is the peg's path moved so that its frame 12 point falls on the element.
        // Subtracting the path's value at 12 and adding expected gives the ghost's point for frame
        // 25, away from the ring.
        ops.WorldToDevice(s.peg->GetPegMotionPathValueAt(25) - s.peg->GetPegMotionPathValueAt(12) + expected, d);
        auto* ghost = dynamic_cast<Mark*>(pickingCanvas.PickAt(int(d.x), int(d.y), 1));
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->kind, "ghost");
        ops.WorldToDevice(expected, d);
        // The ghost's ring is much smaller than the one around the current frame on the path
        // itself: 3 pixels up from its centre is enough to meet it, where the other needed 9.
        auto* ring = dynamic_cast<Mark*>(pickingCanvas.PickAt(int(d.x), int(d.y) - 3, 1));
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->kind, "frame") << "the ghost's ring is a mark of its own";
        pickingCanvas.EndPicking();
        rt::Attach(ops, nullptr);
    }

    // Seen from a point on the path's own plane nothing has a screen size:
    // marks are left out rather than drawn with NaNs.
    Context eye(view);
    gizmo.DrawCatmullCurve(eye.ops, true, true, true, 12, true, false);
    for (const auto& d : eye.canvas.drawn)
        for (const VS_Vector& v : d.vertices)
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

} // namespace
