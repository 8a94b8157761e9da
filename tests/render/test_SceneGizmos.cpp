// Scene-planning gizmos on recording canvases: the camera in its three views
// and its field-of-view handle, element frames, markers, the decomposition of
// world transforms into peg and camera changes, and the level visitors.

#include "render/scene/AS_LevelVisitors.h"
#include "render/scene/SP_CameraDrawingObj.h"
#include "render/scene/SP_DrawingObj.h"
#include "render/scene/SP_PickableLevelObjFactoryInterface.h"

#include "RenderHelpers.h"
#include "core/geometry/UT_Rect.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/SP_Cube.h"
#include "motion/SP_Utils.h"
#include "render/GR_RendererAdaptor.h"
#include "render/VL_View.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pickables that remember what the gizmo asked for.
struct Mark : GR_PickableObj {
    // The kind string names which factory method made the mark, and number holds the point, frame
    // or handle id it was asked for, or 0 when there is none.
    Mark(std::string k, int n = 0) : kind(std::move(k)), number(n) {}
    std::string kind;
    int number;
};

struct RecordingFactory : SP_PickableLevelObjFactoryInterface {
    // The factory publishes itself through the static _instance and clears it again on
    // destruction, so it has to outlive the drawing under test. Two alive at once would interfere,
    // because the first to die sets the pointer to null for both.
    RecordingFactory() { _instance = this; }
    ~RecordingFactory() override { _instance = nullptr; }
    GR_PickableObj* GetPickableDSLevelObj(AS_DopeSheetLevelObj*, bool pivot) override
    {
        return new Mark(pivot ? "pivot" : "level");
    }
    GR_PickableObj* GetPickableGhostSpline(AS_DopeSheetLevelObj*, AS_BaseLevelElement*) override
    {
        return new Mark("ghost");
    }
    GR_PickableObj* GetPickableSplinePointObj(AS_DopeSheetLevelObj*, int point) override
    {
        return new Mark("key", point);
    }
    GR_PickableObj* GetPickableFramePointObj(AS_DopeSheetLevelObj*, int frame) override
    {
        return new Mark("frame", frame);
    }
    GR_PickableObj* GetPickableHandle(int id, double) override
    {
        // This counts requests for a handle pickable, not handles seen on the canvas. Callers
        // compare the count before and after a draw, since it is never reset.
        ++handles;
        return new Mark("handle", id);
    }
    int handles = 0;
};

bool Finite(const VS_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A render context looking through a view at a recording canvas.
struct ViewContext {
    // The window size and the canvas are in place before the view sets up its matrices for the
    // frame, so any call the view makes on the context during setup already reaches a live canvas.
    // Each case builds its own ViewContext, because the canvas keeps adding to its record and the
    // checks read it by index.
    explicit ViewContext(VL_View& v, int frame = 0, unsigned w = 400, unsigned h = 300) : view(v), canvas(false, w, h)
    {
        ops.SetWindowCoord(0, 0, int(w), int(h));
        rt::Attach(ops, &canvas);
        view.SetupGraphicOps(ops, frame);
    }
    // The canvas is declared after ops and therefore destroyed first. Detaching here keeps ops
    // from holding a pointer to a dead canvas while it is destroyed itself.
    ~ViewContext() { rt::Attach(ops, nullptr); }
    size_t Count(unsigned kind) const
    {
        size_t n = 0;
        for (const auto& d : canvas.drawn)
            n += d.kind == kind;
        return n;
    }
    VL_View& view;
    CGraphicOps ops;
    TraceCanvas canvas;
};

// Builds a ten-frame camera, so its valid frames are 0 to 9, with a 640 by 480 picture, which
// gives the 4:3 aspect used in the height checks. The caller owns the result, and gizmos built
// from it only get the raw pointer, so the camera must outlive them.
std::unique_ptr<AS_CameraLevelObj> Camera(int id, double z, double fov = 30.0)
{
    std::unique_ptr<AS_CameraLevelObj> c(AS_CameraLevelObj::BuildCamera(UT_String("Camera"), id, 10, 640, 480));
    c->SetPositionFB(z);
    c->SetFOV(fov);
    return c;
}

// ---- camera ----

TEST(CameraGizmo, FrustumDepthAndHandlePositions)
{
    auto cam = Camera(1, 100);
    SP_CameraDrawingObj gizmo(cam.get(), nullptr);
    // The depth is where the half width of the view reaches 400: at the default 30 degrees, 400 /
    // tan(15°) = 1492.8. The bounding cube test below relies on the same figure.
    EXPECT_NEAR(gizmo.CalculateFrustumDepth(0), 1492.8, 0.05);
    // The ends agree with 3600 · tan(fov / 2), taken negative at 10 and positive at 150: 3600 ·
    // tan(5°) = 314.96 and 3600 · tan(75°) = 13435.4. The angle 80 is halfway between the limits
    // 10 and 150, and there the handle sits at zero.
    const std::pair<double, double> table[] = {{10, -314.96}, {80, 0.0}, {150, 13435.4}};
    for (auto [fov, x] : table)
        EXPECT_NEAR(gizmo.HandleWorldPosFromFOV(fov), x, 0.5) << fov;
}

TEST(CameraGizmo, DraggingTheHandleStaysWithinTenAndOneHundredFifty)
{
    auto cam = Camera(1, AS_CameraLevelObj::DefaultDistance());
    VL_CameraView view;
    view.SetCamera(cam.get());
    ViewContext vc(view);
    SP_CameraDrawingObj gizmo(cam.get(), cam.get());
    // Rows with lo equal to hi demand the exact limit, since the two comparisons then leave a
    // single value. The window is 400 pixels wide, so -5 and 405 lie just outside it and must
    // already clamp, while the centre at 200 must stay clear of both limits by half a degree.
    const struct {
        int x;
        double lo, hi;
    } table[] = {{-100000, 10, 10}, {100000, 150, 150}, {-5, 10, 10}, {405, 150, 150}, {200, 10.5, 149.5}};
    for (const auto& row : table) {
        UT_Point p(row.x, 150);
        const double fov = gizmo.FOVFromHandleScreenPos(&vc.ops, 30, &p);
        EXPECT_GE(fov, row.lo) << row.x;
        EXPECT_LE(fov, row.hi) << row.x;
    }
    // Moving right widens the angle.
    UT_Point a(150, 0), b(250, 0);
    EXPECT_LT(gizmo.FOVFromHandleScreenPos(&vc.ops, 30, &a), gizmo.FOVFromHandleScreenPos(&vc.ops, 30, &b));

    // An edge squashed under a pixel keeps the current angle instead of a NaN.
    VS_Matrix flat = VS_Matrix::CreateIdentity();
    // Scaling x by zero gives the handle's edge no width on screen, which leaves nothing to divide
    // the pointer's position by. The flat model matrix stays in this context from here on, so the
    // ordinary dragging checks have to come before it.
    flat.Scale(0, 1, 1);
    vc.ops.SetModelMatrix(flat);
    UT_Point p(300, 0);
    EXPECT_DOUBLE_EQ(gizmo.FOVFromHandleScreenPos(&vc.ops, 42, &p), 42);
    EXPECT_DOUBLE_EQ(gizmo.FOVFromHandleScreenPos(&vc.ops, 400, &p), 150) << "the kept angle is still clipped";
}

TEST(CameraGizmo, ACameraInFrontIsAPointAndWhenSelectedAPyramid)
{
    const double z = AS_CameraLevelObj::DefaultDistance();
    auto viewCam = Camera(1, z);
    // Cameras look towards smaller z, so a camera at z - 500 stands in front of the view camera.
    // Its 40 degree angle differs from the view camera's 30, so the depth checked below can only
    // come from the camera being drawn.
    auto front = Camera(2, z - 500, 40);
    VL_CameraView view;
    view.SetCamera(viewCam.get());

    {
        ViewContext vc(view);
        SP_CameraDrawingObj(front.get(), viewCam.get()).DrawCamera(vc.ops, 0, false, false, false, true);
        // The unselected camera goes out as a point primitive, which the canvas logs as a call and
        // does not add to drawn. An empty drawn list together with the logged call shows that the
        // point replaces the pyramid.
        EXPECT_TRUE(vc.canvas.drawn.empty());
        EXPECT_TRUE(vc.canvas.Has("Points 1 1")) << "one point";
        EXPECT_TRUE(vc.canvas.Has("SetPointSizeImpl 10.000000"));
    }
    {
        ViewContext vc(view);
        SP_CameraDrawingObj gizmo(front.get(), viewCam.get());
        gizmo.DrawCamera(vc.ops, 0, true, false, false, true);
        // Same rule as the frustum depth above with half of 40 degrees: 400 / tan(20°) is about
        // 1099, so the base lies that far in front of the camera's own z.
        const double depth = 400 / std::tan(20 * kPi / 180);
        // The checks below pick shapes by position, so the drawing order matters: outline of the
        // base first, then the two sides, and the translucent fill last. The assertion stops the
        // test before a missing shape is indexed.
        ASSERT_EQ(vc.canvas.drawn.size(), 4u) << "base, two sides, shaded base";
        const auto& base = vc.canvas.drawn[0].vertices;
        ASSERT_EQ(base.size(), 5u);
        EXPECT_EQ(vc.canvas.drawn[0].colours.front(), VS_RGBA(255, 0, 0, 255)) << "red when selected";
        for (const VS_Vector& v : base)
            EXPECT_NEAR(v.z, z - 500 - depth, 0.05);
        EXPECT_NEAR(base[0].x, 400, 1e-3);
        EXPECT_NEAR(base[0].y, 300, 1e-3) << "400 / aspect 4:3";
        // Each side is a single line through the apex, so the second vertex is the camera position
        // itself.
        EXPECT_EQ(vc.canvas.drawn[1].vertices.at(1), VS_Vector(0, 0, float(z - 500))) << "apex on the camera";
        EXPECT_EQ(vc.canvas.drawn[3].kind, unsigned(VS_CanvasObjBuilder::TriangleStrip));
        EXPECT_EQ(vc.canvas.drawn[3].colours.front().alpha, 0x20);
    }
    // Behind the view camera: the frame rectangle 3999 in front of it.
    auto behind = Camera(3, z + 500);
    // The default angle of 30 applies here, and the selection flag is off, yet a rectangle is
    // drawn and not a point: behind the view camera the gizmo takes another form.
    ViewContext vc(view);
    SP_CameraDrawingObj(behind.get(), viewCam.get()).DrawCamera(vc.ops, 0, false, false, false, true);
    ASSERT_EQ(vc.canvas.drawn.size(), 1u);
    const auto& frame = vc.canvas.drawn[0].vertices;
    ASSERT_EQ(frame.size(), 5u);
    EXPECT_NEAR(frame[0].z, z + 500 - 3999, 1e-2);
    // The half width belongs to distance 4000, giving 1071.80, although the rectangle lies at
    // 3999. Using 3999 for both would give 1071.53, which the tolerance of 0.05 rejects.
    EXPECT_NEAR(frame[0].x, 4000 * std::tan(15 * kPi / 180), 0.05);
}

TEST(CameraGizmo, HandleHiddenOutsideAnAnimatedRangeAndAlwaysShownForAStaticAngle)
{
    RecordingFactory factory;
    auto cam = Camera(1, AS_CameraLevelObj::DefaultDistance());
    VL_CameraView view;
    view.SetCamera(cam.get());
    GR_PickingColorTransform picking;
    // Draws the selected view camera at one frame and returns how many handle pickables that draw
    // asked for. The picking transform, the context's pick mode and the gizmo's own m_picking are
    // all set, because the handle is counted through the factory and the gizmo opens a pickable
    // only while picking.
    auto handlesAt = [&](short frame) {
        ViewContext vc(view, frame);
        vc.ops.SetColorTransform(&picking);
        vc.ops.m_pickMode = CGraphicOps::PickSceneObjects;
        const int before = factory.handles;
        SP_CameraDrawingObj gizmo(cam.get(), cam.get());
        gizmo.m_picking = true;
        gizmo.DrawCamera(vc.ops, frame, true, true, false, true);
        // The transform belongs to the enclosing test and is shared by all calls, so it is taken
        // off the context before that context goes away.
        vc.ops.SetColorTransform(nullptr);
        return factory.handles - before;
    };
    // A newly built camera has a constant angle, so the frame does not matter: frames before 0 and
    // after 9 show the handle as well.
    for (short f : {short(-5), short(0), short(9), short(10), short(300)})
        EXPECT_EQ(handlesAt(f), 1) << "static angle, frame " << f;
    // Once the angle can vary over time the handle is tied to the camera's ten frames: 0 and 9 are
    // the first and last that show it, and -1 and 10 are the first that do not.
    cam->SetConstantFOV(false);
    EXPECT_EQ(handlesAt(0), 1);
    EXPECT_EQ(handlesAt(9), 1);
    EXPECT_EQ(handlesAt(10), 0) << "after the last frame";
    EXPECT_EQ(handlesAt(-1), 0) << "before the first frame";

    // Not the view camera or not selected: no handle.
    ViewContext vc(view);
    // No picking transform is attached here, so the factory's counter says nothing; the canvas is
    // checked instead, and a handle would appear as a second shape.
    SP_CameraDrawingObj(cam.get(), cam.get()).DrawCamera(vc.ops, 0, false, true, false, true);
    EXPECT_EQ(vc.canvas.drawn.size(), 1u) << "the frame only";
}

TEST(CameraGizmo, TopAndSideViewsResetTheCubeAndDrawAFiniteWedge)
{
    auto cam = Camera(1, 200);
    SP_CameraDrawingObj gizmo(cam.get(), nullptr);
    for (auto type : {VL_ViewType::TopView, VL_ViewType::SideView}) {
        SP_Cube cube;
        // The cube is filled beforehand so that an empty result proves the call reset it, and not
        // merely that it added nothing.
        cube.ExtendToInclude(VS_Vector(1, 2, 3));
        gizmo.GetBoundingCube(cube, 0, type);
        EXPECT_TRUE(cube.IsEmpty()) << type;
    }
    // This cube starts empty, so both corners come from the gizmo alone: the far plane at 200 -
    // 1492.8 = -1292.8 and the half width of 400.
    SP_Cube cube;
    gizmo.GetBoundingCube(cube, 0, VL_ViewType::CameraView);
    ASSERT_FALSE(cube.IsEmpty());
    VS_Vector lo, hi;
    cube.GetMinCorner(lo);
    cube.GetMaxCorner(hi);
    EXPECT_NEAR(lo.z, 200 - 1492.8, 0.05);
    EXPECT_NEAR(hi.x, 400, 1e-3);
    SP_Cube untouched;
    untouched.ExtendToInclude(VS_Vector(1, 2, 3));
    // In the drawing view the call must leave the cube as it found it, unlike the top and side
    // views, which empty it.
    gizmo.GetBoundingCube(untouched, 0, VL_ViewType::DrawingView);
    EXPECT_FALSE(untouched.IsEmpty());

    VL_TopView top;
    VL_SideView side;
    for (VL_View* view : {static_cast<VL_View*>(&top), static_cast<VL_View*>(&side)}) {
        // A squash of 0 flattens the model matrix completely, so any size derived by dividing by
        // its scale would become infinite or NaN. The wedge must still have three finite vertices.
        for (float squash : {1.0f, 0.0f}) {
            ViewContext vc(*view);
            VS_Matrix m = VS_Matrix::CreateIdentity();
            m.Scale(squash, squash, squash);
            vc.ops.SetModelMatrix(m);
            gizmo.DrawCamera(vc.ops, 0, false, false, false, true);
            ASSERT_EQ(vc.canvas.drawn.size(), 1u);
            ASSERT_EQ(vc.canvas.drawn[0].vertices.size(), 3u);
            for (const VS_Vector& v : vc.canvas.drawn[0].vertices)
                EXPECT_TRUE(Finite(v)) << "squash " << squash;
            // The exact comparison covers the zero matrix too, which could not be recovered by
            // inverting a change made to it; the gizmo has to keep a copy or leave the matrix
            // alone.
            EXPECT_EQ(vc.ops.GetModelMatrix(), m) << "model matrix put back";
        }
    }
}

// ---- base, markers and element frames ----

TEST(GizmoBase, ElementFrameOnlyWithinTheElementsFrames)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("E"), 5));
    const DopeSheetDrawingId id = level->CreateDrawing();
    level->SetCellDrawingId(id, 3, 4);
    // The limits are read back from the level, so the table tests one frame on either side of
    // whatever range the cell covers. The assertion rejects an empty range, for which the rows
    // would contradict each other.
    const long first = level->FirstFrame(), last = level->LastFrame();
    ASSERT_LE(first, last);
    SP_ElementDrawingObj frame(level.get(), GR_Rect2d(-10, -20, 30, 40));
    const struct {
        long at;
        bool drawn;
    } table[] = {{first - 1, false}, {first, true}, {last, true}, {last + 1, false}};
    for (const auto& row : table) {
        CGraphicOps ops;
        TraceCanvas canvas;
        rt::Attach(ops, &canvas);
        // Both drawing calls record on one canvas, the selection box first and the top view
        // second. That gives two shapes inside the range and none outside it.
        frame.DrawSelectionBox(ops, int(row.at), false);
        frame.DrawOnTopView(nullptr, ops, int(row.at));
        rt::Attach(ops, nullptr);
        EXPECT_EQ(canvas.drawn.size(), row.drawn ? 2u : 0u) << row.at;
        if (!row.drawn)
            continue;
        EXPECT_EQ(canvas.drawn[0].colours.back(), VS_RGBA(64, 64, 220, 255));
        // The rectangle spans x from -10 to 30 and y from -20 to 40. The box goes to (max x, min
        // y) as its second corner, while the top view goes to (min x, max y).
        EXPECT_EQ(canvas.drawn[0].vertices[1], VS_Vector(30, -20, 0));
        EXPECT_EQ(canvas.drawn[1].vertices[1], VS_Vector(-10, 40, 0)) << "top view runs the other way round";
        EXPECT_TRUE(canvas.Has("SetLineWidthImpl 3.000000"));
    }
}

TEST(GizmoBase, PivotPointIsSevenPixelsAtEveryZoom)
{
    for (double zoom : {0.25, 1.0, 3.0, 17.0}) {
        CGraphicOps ops;
        TraceCanvas canvas;
        ops.SetWindowCoord(0, 0, 200, 200);
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // The clip range of 2 covers 200 pixels, so one world unit is zoom pixels wide.
        // Multiplying a world distance by zoom therefore gives pixels in the check below.
        p.Scale(float(2 * zoom / 200), float(-2 * zoom / 200), 1);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        rt::Attach(ops, &canvas);
        VS_Vector at(10, 10, 0);
        SP_RendUtils::DrawPivotPoint(ops, at, VS_RGBA(0, 0, 255, 255), 99, true);
        rt::Attach(ops, nullptr);
        ASSERT_EQ(canvas.drawn.size(), 1u);
        const VS_Vector rim = canvas.drawn[0].vertices.at(0);
        // The rim lies 5 · √2, about 7.07 pixels, from the centre whatever the zoom. At zoom 17
        // that is about 0.42 world units and at 0.25 about 28.3.
        EXPECT_NEAR((rim - at).Magnitude() * zoom, 5 * std::sqrt(2.0), 0.05) << zoom;
    }
}

TEST(GizmoBase, AnchorIsAnEightPixelTriangleCentredOnThePoint)
{
    for (double zoom : {0.5, 2.0}) {
        CGraphicOps ops;
        TraceCanvas canvas;
        rt::Place(ops, 200, 200, zoom);
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        VS_Matrix p = ops.GetProjectionMatrix();
        p.Scale(float(zoom), float(zoom), 1);
        ops.SetProjectionMatrix(p);
        rt::Attach(ops, &canvas);
        VS_Vector at(10, 20, 0);
        SP_RendUtils::DrawAnchor(ops, at);
        rt::Attach(ops, nullptr);
        ASSERT_EQ(canvas.drawn.size(), 1u);
        const auto& v = canvas.drawn[0].vertices;
        ASSERT_EQ(v.size(), 3u);
        // The world width shrinks as the zoom grows: 16 units at zoom 0.5 and 4 units at zoom 2,
        // both eight pixels. The first vertex is the tip, straight above or below the point, so
        // the other two give the width.
        EXPECT_NEAR((v[1].x - v[2].x) * zoom, 8, 1e-3) << "eight pixels wide";
        EXPECT_NEAR((v[0].y + v[1].y + v[2].y) / 3, 20, 1e-3) << "centred on the point";
        EXPECT_NEAR(v[0].x, 10, 1e-4);
        EXPECT_EQ(canvas.drawn[0].colours.front(), VS_RGBA(0, 0, 0, 255));
    }
}

TEST(GizmoBase, EquivalentTransformChangesStayInHalfTurns)
{
    CGraphicOps ops;
    const VS_Matrix id = VS_Matrix::CreateIdentity();
    const VS_Vector zero(0, 0, 0);
    const struct {
        double extracted, current, change;
    } table[] = {{10, 350, 20}, {350, 10, -20}, {-30, 0, -30}, {170, 0, 170}, {10, 730, 0}, {100, -90, -170}};
    for (const auto& row : table) {
        VS_Matrix world;
        SP_Utils::ComposeStandardMatrix(world, zero, row.extracted, 0, VS_Vector(1, 1, 1), zero, zero);
        VS_Vector t, scale(1, 1, 1);
        // Rotation, skew and scale are both input and output: they go in as the level's current
        // values and come back as the change needed. They must be set afresh before each call.
        double rotation = row.current, skew = 0;
        SP_RendUtils::GetEquivalentTransform(ops, id, id, zero, zero, zero, false, false, world, t, rotation, skew,
                                             scale);
        EXPECT_NEAR(rotation, row.change, 1e-3) << row.extracted << " from " << row.current;
        EXPECT_GT(rotation, -180 - 1e-9);
        EXPECT_LE(rotation, 180 + 1e-3);
        EXPECT_NEAR(scale.x, 1, 1e-5);
    }

    // A move, offset by the level's own offset.
    VS_Matrix move = VS_Matrix::CreateTranslate(VS_Vector(5, 7, 0));
    // The scale goes in as 2 and the wanted matrix has scale 1, so the change is 1 / 2 = 0.5. The
    // move (5, 7) less the offset (1, 1) leaves (4, 6).
    VS_Vector t, scale(2, 2, 1);
    double rotation = 0, skew = 0;
    SP_RendUtils::GetEquivalentTransform(ops, id, id, VS_Vector(1, 1, 0), zero, zero, false, false, move, t,
                                         rotation, skew, scale);
    EXPECT_NEAR(t.x, 4, 1e-4);
    EXPECT_NEAR(t.y, 6, 1e-4);
    EXPECT_NEAR(scale.x, 0.5, 1e-6);

    // A zero scale decomposes to rotation 0, skew 0 and scale (0, 0); a zero
    // current scale gives no change instead of a division by zero.
    const VS_Matrix flat = VS_Matrix::CreateScale(VS_Vector(0, 0, 1));
    double r = 0, k = 0;
    VS_Vector s;
    SP_Utils::ExtractComponents(flat, false, false, r, k, s);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(k, 0);
    // The matrix has a z scale of 1, yet z is expected as 0: only the x and y scales are
    // extracted.
    EXPECT_EQ(s, VS_Vector(0, 0, 0));
    const VS_Vector currents[] = {VS_Vector(2, 4, 1), VS_Vector(0, 3, 1), VS_Vector(0, 0, 1)};
    for (const VS_Vector& current : currents) {
        VS_Vector out = current, tr;
        double rot = 0, sk = 0;
        SP_RendUtils::GetEquivalentTransform(ops, id, id, zero, zero, zero, false, false, flat, tr, rot, sk, out);
        EXPECT_EQ(rot, 0);
        EXPECT_EQ(sk, 0);
        // Scale changes are factors, so 1 means no change. A current scale of 2 with a target of 0
        // gives 0 / 2 = 0, while a current scale of 0 has no usable quotient and gives 1. The row
        // (0, 3) shows that each axis is decided by itself.
        EXPECT_EQ(out.x, current.x == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(out.y, current.y == 0 ? 1.0f : 0.0f);
        EXPECT_TRUE(Finite(out) && Finite(tr));
    }
}

TEST(GizmoBase, PickingOpensAndClosesTheGizmosOwnPickable)
{
    CGraphicOps ops;
    TraceCanvas canvas;
    rt::Attach(ops, &canvas);
    GR_PickingColorTransform picking;
    ops.SetColorTransform(&picking);
    ops.m_pickMode = CGraphicOps::PickSceneObjects;
    SP_DrawingObj gizmo;
    // The context is ready for picking, but the gizmo's own flag is still off, and that alone is
    // enough to get a null builder and no registered object.
    EXPECT_EQ(gizmo.MakeBuilder(ops, new Mark("x")), nullptr) << "not picking: nothing opened";
    EXPECT_EQ(picking.GetObjectCount(), 0u);
    gizmo.m_picking = true;
    auto* mark = new Mark("y");
    EXPECT_EQ(gizmo.MakeBuilder(ops, mark), static_cast<VS_CanvasObjBuilder*>(&canvas));
    // While a pickable is open, the current colour is the key that finds the object again. The
    // test keeps the raw pointer only to compare identity.
    EXPECT_EQ(picking.At(picking.GetCurrentColor()), mark);
    gizmo.EndBuilder(ops, &canvas);
    EXPECT_EQ(picking.GetCurrentColor(), VS_RGBA(0, 0, 0, 255)) << "back to the background";
    // The picking transform is declared after the context and dies first, so the context must let
    // go of it here; the same holds for the canvas.
    ops.SetColorTransform(nullptr);
    rt::Attach(ops, nullptr);
}

// ---- level visitors ----

// Counts the layers the screen adaptor is asked to draw.
struct CountingAdaptor : GR_RendererAdaptor {
    // Only vector layers are counted and nothing is passed on to the canvas, so a plain draw
    // raises this counter and leaves the canvas empty. The visitor tests use that to tell the two
    // drawing paths apart.
    void DrawVector(CGraphicOps&, const GR_Layer*) override { ++vectors; }
    void DrawImage(CGraphicOps&, BM_VZTBitmap*) override {}
    void DrawImageBoundingBox(CGraphicOps&, BM_VZTBitmap*, VS_RGBA) override {}
    void DrawText(CGraphicOps&, const GR_TextLayer*) override {}
    void BeginStencil(bool) override {}
    void EndStencil() override {}
    void ClearStencil() override {}
    int vectors = 0;
};

struct VisitedLevel {
    VisitedLevel() : access(&ops)
    {
        previous = CGraphicOpsRend::Of(ops)->m_adaptor;
        // The adaptor lives in the renderer behind the context, so the previous one is saved first
        // and put back by the destructor.
        CGraphicOpsRend::Of(ops)->m_adaptor = &adaptor;
        level.reset(AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), 9));
        const DopeSheetDrawingId id = level->CreateDrawing();
        drawing = new GR_VectorDrawingObj;
        level->GetDrawing(id)->SetDrawingObj(drawing);
        // The cell covers frames 0 and 1, and the level is empty from frame 2 on. The tests below
        // depend on this limit.
        level->SetCellDrawingId(id, 0, 2);
        ops.AttachPalettes(&palettes.list, 0);
        colour = palettes.Add(CM_Rgba(10, 200, 30, 255));
        access.SetCurrentDrawing(drawing);
        auto* layer = new GR_Layer(drawing, GR_Layer::General);
        drawing->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        GR_StrokeData data;
        data.Append(GR_Point2d(0, 0), true);
        data.Append(GR_Point2d(50, 30), true);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, colour->GetColorId(), 3.0f, true));
        // The stroke is inserted into the layer between BeginOperations and EndOperations, after
        // the drawing has been made current and the layer hung into its tree.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(data, layer);
        access.EndOperations(true);
        rt::Place(ops, 100, 100, 1.0);
        rt::Attach(ops, &canvas);
    }
    ~VisitedLevel()
    {
        // The canvas is destroyed before ops, so it is detached here while both still exist.
        rt::Attach(ops, nullptr);
        CGraphicOpsRend::Of(ops)->m_adaptor = previous;
    }

    CountingAdaptor adaptor;
    GR_RendererAdaptor* previous = nullptr;
    rt::Palettes palettes;
    CM_Color* colour = nullptr;
    CGraphicOps ops;
    TraceCanvas canvas;
    GR_DrawingAccess access;
    GR_VectorDrawingObj* drawing = nullptr;
    std::unique_ptr<AS_VectorGraphicLevelObj> level;
};

TEST(LevelVisitors, EmptyCellDrawsNothingMeasuresEmptyAndHitsNothing)
{
    VisitedLevel v;
    // A horizontal path at y = 15. The stroke runs from (0, 0) to (50, 30), so the two cross at x
    // = 25 whenever the cell holds the drawing.
    const GR_BezierPath2d across = rt::Polyline({{-100, 15}, {100, 15}});
    {
        AS_BaseLevelElementGetBBoxVisitor box(1);
        v.level->Accept(box);
        ASSERT_FALSE(box.GetBox().IsEmpty());
        // The tolerance of 2 leaves room for the stroke's width of 3, which can add about 1.5
        // beyond the end point.
        EXPECT_NEAR(box.GetBox().GetMax().x, 50, 2);
        AS_BaseLevelElementIsIntersectingVisitor hit(1, across);
        v.level->Accept(hit);
        EXPECT_TRUE(hit.GetResult());
        AS_DopeSheetLevelDrawVisitor draw(v.ops, 1);
        v.level->Accept(draw);
        EXPECT_EQ(v.adaptor.vectors, 1);
    }
    // Frame 2 is the first after the cell, 7 lies well past it and -1 lies before the start. The
    // adaptor's count has to stay at the 1 left by the draw at frame 1, since it is not reset.
    for (int frame : {2, 7, -1}) {
        AS_BaseLevelElementGetBBoxVisitor box(frame);
        v.level->Accept(box);
        EXPECT_TRUE(box.GetBox().IsEmpty()) << frame;
        AS_BaseLevelElementIsIntersectingVisitor hit(frame, across);
        v.level->Accept(hit);
        EXPECT_FALSE(hit.GetResult()) << frame;
        AS_DopeSheetLevelDrawVisitor draw(v.ops, frame);
        v.level->Accept(draw);
        EXPECT_EQ(v.adaptor.vectors, 1) << frame;
        EXPECT_TRUE(v.canvas.drawn.empty()) << frame;
    }
}

TEST(LevelVisitors, PegsAndCamerasAcceptWithoutEffect)
{
    VisitedLevel v;
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("P"), 3, 10));
    auto cam = Camera(4, 100);
    for (AS_DopeSheetLevelObj* level : {static_cast<AS_DopeSheetLevelObj*>(peg.get()),
                                        static_cast<AS_DopeSheetLevelObj*>(cam.get())}) {
        AS_BaseLevelElementGetBBoxVisitor box(0);
        level->Accept(box);
        EXPECT_TRUE(box.GetBox().IsEmpty());
        // The path runs 10000 units either way through the origin, so the miss comes from the kind
        // of level and not from a path that is too short.
        AS_BaseLevelElementIsIntersectingVisitor hit(0, rt::Polyline({{-1e4, 0}, {1e4, 0}}));
        level->Accept(hit);
        EXPECT_FALSE(hit.GetResult());
        AS_DopeSheetLevelDrawVisitor draw(v.ops, 0);
        level->Accept(draw);
        EXPECT_TRUE(v.canvas.drawn.empty());
        EXPECT_EQ(v.adaptor.vectors, 0);
    }
}

TEST(LevelVisitors, OnionSkinOutlineUsesTheColourOfColourZero)
{
    VisitedLevel v;
    AS_DopeSheetLevelDrawVisitor plain(v.ops, 0);
    v.level->Accept(plain);
    EXPECT_EQ(v.adaptor.vectors, 1) << "a plain draw goes through the adaptor";
    EXPECT_TRUE(v.canvas.drawn.empty());

    GR_PickingColorTransform picking;
    v.ops.SetColorTransform(&picking);
    v.ops.m_pickMode = CGraphicOps::PickSceneObjects;
    const auto context = picking.BeginPickableObj(new Mark("onion"));
    // The expected colour is taken after the pickable is opened, because the picking transform
    // then answers with that object's colour; outside a pickable it stands at black, which the
    // later inequality rules out.
    const VS_RGBA expected = v.ops.ApplyColor(0ul);
    v.canvas.drawn.clear();
    // With outlines on, the level is drawn straight to the canvas and bypasses the adaptor. The
    // counter therefore stays at 1 and the canvas fills up.
    v.ops.m_drawOutlines = true;
    AS_DopeSheetLevelDrawVisitor outline(v.ops, 0);
    v.level->Accept(outline);
    EXPECT_EQ(v.adaptor.vectors, 1) << "no plain draw";
    ASSERT_FALSE(v.canvas.drawn.empty());
    EXPECT_NE(expected, VS_RGBA(0, 0, 0, 255));
    for (const auto& d : v.canvas.drawn)
        for (const VS_RGBA& c : d.colours)
            EXPECT_EQ(c, expected);
    // The saved context is const, so a modifiable copy is handed back to close the pickable.
    auto ctx = context;
    picking.EndPickableObj(ctx);
    v.ops.SetColorTransform(nullptr);
}

} // namespace
