// View transforms: zoom arithmetic and its limits, the grabber, projection and
// view matrices against QMatrix4x4 (transposed: it multiplies column vectors)
// and GLU's gluProject, and zooming about a fixed pixel.

#include "render/VL_View.h"

#include "core/geometry/UT_Measure.h"
#include "core/settings/PR_Preferences.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/MotionLevelSupport.h"
#include "render/CGraphicOpsRend.h"
#include "vector/graphics/CGraphicOps.h"

#include <GL/glu.h>
#include <QMatrix4x4>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace {

// One zoom level multiplies the factor by 4/3 going in and by 0.75, its reciprocal, going out.
constexpr double kStep = 4.0 / 3.0;

// Multiplies step by step, so rounding builds up with each level as it would in stepwise zooming;
// EXPECT_DOUBLE_EQ allows only 4 units in the last place. With n = 0 it returns base unchanged.
double Power(double base, double factor, int n)
{
    double z = base;
    for (int i = 0; i < n; ++i)
        z *= factor;
    return z;
}

// Our row-vector matrix holds the column-vector matrix's transpose, so its
// array equals QMatrix4x4's column-major data.
void ExpectSame(const VS_Matrix& ours, const QMatrix4x4& reference, float tolerance, const std::string& what)
{
    // The tolerance is absolute for elements up to 1 in size and relative above that: at 1e-5, an
    // element of 250 may be off by 0.0025, one of 0.5 by 0.00001.
    const float* r = reference.constData();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ours.m[i], r[i], tolerance * std::max(1.0f, std::fabs(r[i]))) << what << " element " << i;
}

// Reference for the grabber: move by the offset, zoom, rotate, stretch y by the window's aspect,
// then shrink to fit the target frame. Rotation comes before the stretch, so swapping the two
// would shear any rotated view with an aspect other than 1.
QMatrix4x4 QtGrabber(double ox, double oy, double z, double rotation, double aspect, double target)
{
    // Column vectors: the step applied first stands rightmost.
    QMatrix4x4 t, s, r, a, k;
    t.translate(float(ox), float(oy), 0);
    s.scale(float(z), float(z), 1);
    // Whole turns drop out and the sign stays: -400 becomes -40 and 725 becomes 5.
    r.rotate(float(std::fmod(rotation, 360.0)), 0, 0, 1);
    a.scale(1, float(aspect), 1);
    // Only a window wider than the target is shrunk, and in both directions alike. Aspect 2
    // against 4/3 gives a scale of 2/3.
    if (aspect > target)
        k.scale(float(target / aspect), float(target / aspect), 1);
    return k * a * r * s * t;
}

// Near and far planes of a perspective or orthographic projection.
void FrustumPlanes(const VS_Matrix& p, double& n, double& f)
{
    // For a perspective matrix m[10] = -(f + n) / (f - n) and m[14] = -2fn / (f - n), so each
    // division leaves one plane. With n = 1 and f = 3 they are -2 and -3, giving -3 / -3 = 1 and
    // -3 / -1 = 3. A grabber multiplied in does not disturb this, as it leaves z alone.
    n = p.m[14] / (p.m[10] - 1.0);
    f = p.m[14] / (p.m[10] + 1.0);
}

void OrthoPlanes(const VS_Matrix& p, double& n, double& f)
{
    // Here m[10] = -2 / (f - n) and m[14] = -(f + n) / (f - n), which yield the difference and the
    // sum of the planes. For planes 1 and 2002 these are 2001 and 2003, and halving their
    // difference and sum returns 1 and 2002.
    const double span = -2.0 / p.m[10];
    const double sum = -p.m[14] * span;
    n = (sum - span) / 2;
    f = (sum + span) / 2;
}

// The caller owns the camera. Views are handed only the raw pointer, so the tests keep the
// returned object in a variable that outlives its use.
std::unique_ptr<AS_CameraLevelObj> Camera(double ew, double ns, double fb, double fov)
{
    std::unique_ptr<AS_CameraLevelObj> c(AS_CameraLevelObj::BuildCamera(UT_String("Camera"), 3, 24, 640, 480));
    c->SetPositionEW(ew);
    c->SetPositionNS(ns);
    c->SetPositionFB(fb);
    c->SetConstantFOV(true);
    c->SetFOV(fov);
    return c;
}

SP_Cube Bounds(VS_Vector lo, VS_Vector hi)
{
    SP_Cube cube;
    cube.SetFromCorners(lo, hi);
    return cube;
}

} // namespace

TEST(Views, ZoomTable)
{
    struct Case {
        const char* what;
        std::function<double()> got;
        double expected;
    };
    VL_CameraView camera;
    VL_TopView top;
    VL_SideView side;
    VL_DrawingView drawing;
    VL_TopView five, twenty;
    for (int i = 0; i < 5; ++i)
        five.ZoomIn();
    for (int i = 0; i < 20; ++i)
        twenty.ZoomIn();
    // ZoomIn just counts. The level is cut to the view point's limit when the factor is next
    // computed, which is why 20 can be read here and 14 later.
    EXPECT_EQ(twenty.GetZoomLevel(), 20) << "not clamped until recomputed";
    VL_CameraView base(VL_CameraView::NoFixedViewPoint, 1.0f);
    const Case cases[] = {
        {"camera", [&] { return camera.GetCurrentZoomFactor(); }, 0.99},
        {"top", [&] { return top.GetCurrentZoomFactor(); }, 0.99},
        {"side", [&] { return side.GetCurrentZoomFactor(); }, 0.99},
        {"drawing", [&] { return drawing.GetCurrentZoomFactor(); }, 0.94},
        {"camera of base 1", [&] { return base.GetCurrentZoomFactor(); }, 1.0},
        {"five ZoomIn", [&] { return five.GetCurrentZoomFactor(); }, Power(0.99, kStep, 5)},
        {"twenty ZoomIn", [&] { return twenty.GetCurrentZoomFactor(); }, Power(0.99, kStep, 14)},
        {"twenty ZoomIn, level", [&] { return double(twenty.GetZoomLevel()); }, 14},
    };
    // The rows must run in table order: the lambdas are evaluated here, and it is the "twenty
    // ZoomIn" factor that brings the level down to 14 before the next row reads it.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.got(), c.expected) << c.what;
    for (int i = 0; i < 30; ++i)
        drawing.ZoomOut();
    // The drawing view stops at -7, half the range of the others. The factor has to be read before
    // the level, since reading it applies the limit to the thirty steps.
    EXPECT_DOUBLE_EQ(drawing.GetCurrentZoomFactor(), Power(0.94, 0.75, 7));
    EXPECT_EQ(drawing.GetZoomLevel(), -7);
}

TEST(Views, ZoomByFactorTable)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int start;
        double factor;
        int level;
    };
    // A factor of exactly 1 resets to level 0. Others move by as many whole steps as fit: 2 → 1.5
    // → 1.125 is two levels, while 1.2 and 0.8 are less than one step and change nothing. Zero,
    // negative and non-finite factors are ignored. Huge and tiny ones must end at the limits, even
    // 4e-320, whose reciprocal overflows to infinity. The factor 1.01 in the last row keeps it off
    // the exact two-step boundary, where rounding could decide.
    const Case cases[] = {
        {3, 1.0, 0},     {-5, 1.0, 0},     {0, 1.2, 0},     {2, 1.2, 2},     {2, 0.8, 2},
        {0, 2.0, 2},     {1, 2.0, 3},      {0, 0.5, -2},    {13, 2.0, 14},   {-13, 0.5, -14},
        {5, 0.0, 5},     {5, -2.0, 5},     {5, inf, 5},     {5, -inf, 5},    {5, nan, 5},
        {5, 1e300, 14},  {5, 1e-300, -14}, {5, 4e-320, -14}, {0, kStep * kStep * 1.01, 2},
    };
    for (const Case& c : cases) {
        VL_TopView view;
        view.SetZoomLevel(c.start);
        // Settles the factor for the starting level, so that the check for a clean zoom below
        // concerns ZoomByFactor alone.
        view.CalcZoomFactor();
        view.ZoomByFactor(c.factor);
        EXPECT_EQ(view.GetZoomLevel(), c.level) << c.start << " by " << c.factor;
        EXPECT_FALSE(view.IsZoomDirty());
        const double expected = c.level >= 0 ? Power(0.99, kStep, c.level) : Power(0.99, 0.75, -c.level);
        EXPECT_DOUBLE_EQ(view.GetCurrentZoomFactor(), expected) << c.start << " by " << c.factor;
    }
}

TEST(Views, ZoomToRectCentresAndFills)
{
    struct Case {
        UT_Rect rect;
        int level; // from level 0
    };
    const Case cases[] = {
        {UT_Rect(50, 40, 250, 190), 2},    // half the window each way
        {UT_Rect(300, 200, 400, 300), 3},  // 4 and 3: the smaller, 3 → 2.25 → 1.69 → 1.27
        {UT_Rect(100, 100, 100, 250), 2},  // no width: the height decides (2 → 1.5 → 1.125)
        {UT_Rect(120, 80, 120, 80), 0},    // empty: no zoom, but centred
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<VL_View> view;
            if (kind == 0)
                view = std::make_unique<VL_TopView>();
            else
                view = std::make_unique<VL_DrawingView>();
            view->SetAspectRatio(400.0 / 300.0);
            view->SetTargetAspectRatio(400.0 / 300.0);
            CGraphicOps ops;
            ops.SetWindowCoord(0, 0, 400, 300);
            // The context is set up before the zoom to find the scene point under the rectangle's
            // centre, and again afterwards, so that the same point is converted with the new
            // matrices. Without the second call the old mapping would be tested.
            view->SetupGraphicOps(ops, 0);
            const UT_Point centre = c.rect.CenterPoint();
            VS_Vector world;
            ops.DeviceToWorld(VS_Vector(float(centre.x), float(centre.y), 0), world);
            view->ZoomToRect(&ops, c.rect);
            EXPECT_EQ(view->GetZoomLevel(), c.level) << "kind " << kind << " rect " << c.rect.Width();
            view->SetupGraphicOps(ops, 0);
            VS_Vector device;
            ops.WorldToDevice(world, device);
            // Half of the 400 by 300 window: whatever lay under the centre of the rectangle must
            // now lie in the middle, even for the empty rectangle, whose level stays 0.
            EXPECT_NEAR(device.x, 200.0, 0.01) << "kind " << kind;
            EXPECT_NEAR(device.y, 150.0, 0.01) << "kind " << kind;
        }
    }
    // A window of no size changes nothing.
    VL_TopView view;
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 0, 0);
    view.SetupGraphicOps(ops, 0);
    // These calls would lead to ratios of 0 / 0 and 0 / 10; neither may move the level.
    view.ZoomToRect(&ops, UT_Rect(0, 0, 0, 0));
    view.ZoomToRect(&ops, UT_Rect(0, 0, 10, 10));
    EXPECT_EQ(view.GetZoomLevel(), 0);
}

TEST(Views, GrabberAgainstQMatrix)
{
    struct Case {
        double ox, oy, rotation, aspect, target;
        int level;
    };
    // The rows cover windows wider than, equal to and narrower than the target, and rotations
    // beyond a full turn either way.
    const Case cases[] = {
        {0, 0, 0, 1, 1, 0},          {0, 0, 0, 2.0, 4.0 / 3, 0},  {0, 0, 0, 1.0, 4.0 / 3, 0},
        {0.3, -0.2, 30, 1.5, 1, 3},  {-1, 2, -400, 0.5, 2, -4},   {0.1, 0.1, 725, 16.0 / 9, 4.0 / 3, 9},
    };
    for (const Case& c : cases) {
        VL_CameraView camera;
        VL_DrawingView drawing;
        VL_TopView top;
        for (VL_View* v : std::initializer_list<VL_View*>{&camera, &drawing, &top}) {
            v->SetViewOffset(c.ox, c.oy);
            v->SetRotation(c.rotation);
            v->SetAspectRatio(c.aspect);
            v->SetTargetAspectRatio(c.target);
            v->SetZoomLevel(c.level);
            const double z = v->GetCurrentZoomFactor();
            // The top view's grabber uses only the offset and the zoom; rotation and both aspects,
            // though set on it, must have no effect. Its reference therefore gets rotation 0 and
            // aspects 1.
            const bool full = v->GetViewType() != VL_ViewType::TopView;
            const QMatrix4x4 ref = full ? QtGrabber(c.ox, c.oy, z, c.rotation, c.aspect, c.target)
                                        : QtGrabber(c.ox, c.oy, z, 0, 1, 1);
            ExpectSame(v->GetGrabberMatrix(), ref, 1e-5f, "grabber of view " + std::to_string(v->GetViewType()));
        }
    }
    // Aspect 2 in a 4/3 frame: x and y scale by 2/3 after the stretch.
    VL_CameraView wide;
    wide.SetAspectRatio(2.0);
    wide.SetTargetAspectRatio(4.0 / 3);
    wide.CalcZoomFactor();
    // Elements 0 and 5 are the x and y scales: 0.99 * 2/3 = 0.66 and 0.99 * 2 * 2/3 = 1.32.
    EXPECT_NEAR(wide.GetGrabberMatrix().m[0], 0.99 * 2 / 3, 1e-6);
    EXPECT_NEAR(wide.GetGrabberMatrix().m[5], 0.99 * 2 * 2 / 3, 1e-6);
    wide.SetAspectRatio(1.0);
    EXPECT_NEAR(wide.GetGrabberMatrix().m[0], 0.99, 1e-6) << "a narrower window gets no extra scale";
    EXPECT_NEAR(wide.GetGrabberMatrix().m[5], 0.99, 1e-6);
}

TEST(Views, CameraProjectionAndViewAgainstQMatrix)
{
    struct Case {
        double ew, ns, fb, fov;
        VS_Vector lo, hi;
        double nearPlane, farPlane;
    };
    // Near is 0.875 times the distance to the scene's near side, kept between 1 and 3500; far is
    // 1.125 times the distance to its far side, at least 4500. In the first row the camera at
    // 10000 is 9500 from z = 500, so near would be 8312.5 and is capped, while far is 1.125 *
    // 10500 = 11812.5. In the last row a flat scene 2000 away gives near 1750, and 2250 is raised
    // to 4500.
    const Case cases[] = {
        // Far camera: near capped at 3500; far from the scene's far side.
        {0, 0, 10000, 30, {-100, -100, -500}, {100, 100, 500}, 3500, 1.125 * 10500},
        // Close camera: near from the scene's near side; far at least 4500.
        {50, -20, 100, 40, {0, 0, 0}, {10, 10, 50}, 0.875 * 50, 4500},
        // Scene in front of the camera's eye: near at least 1.
        {0, 0, 0, 60, {0, 0, 0}, {10, 10, 300}, 1, 4500},
        // Field of view above the view point's highest (150) is clamped.
        {0, 0, 2000, 170, {0, 0, 0}, {0, 0, 0}, 1750, 4500},
    };
    for (const Case& c : cases) {
        auto cam = Camera(c.ew, c.ns, c.fb, c.fov);
        VL_CameraView view;
        view.SetCamera(cam.get());
        view.SetSceneBounds(Bounds(c.lo, c.hi));
        const VS_Matrix V = view.GetViewMatrix(0);
        QMatrix4x4 look;
        look.lookAt(QVector3D(float(c.ew), float(c.ns), float(c.fb)),
                    QVector3D(float(c.ew), float(c.ns), float(c.fb - 1)), QVector3D(0, 1, 0));
        ExpectSame(V, look, 1e-5f, "camera look-at");

        const VS_Matrix P = view.GetProjectionMatrix(0);
        double n, f;
        FrustumPlanes(P, n, f);
        EXPECT_NEAR(n, c.nearPlane, c.nearPlane * 1e-4);
        EXPECT_NEAR(f, c.farPlane, c.farPlane * 1e-4);
        const double fov = std::min(c.fov, 150.0);
        // Half the height of the near plane: near times the tangent of half the field of view.
        // Width equals height because the view's aspect is left untouched.
        const double h = c.nearPlane * std::tan(fov / 2 * M_PI / 180);
        QMatrix4x4 frustum;
        frustum.frustum(float(-h), float(h), float(-h), float(h), float(c.nearPlane), float(c.farPlane));
        // The projection includes the grabber, here the bare zoom of 0.99, so the reference
        // frustum has to be scaled too. As column vectors are used, the factor on the left acts
        // last.
        ExpectSame(P, QtGrabber(0, 0, 0.99, 0, 1, 1) * frustum, 2e-4f, "camera projection");
    }

    // No camera: identity view and a 45 degree field of view.
    VL_CameraView free;
    EXPECT_EQ(free.GetViewMatrix(0), VS_Matrix::CreateIdentity());
    const VS_Matrix P = free.GetProjectionMatrix(0);
    QMatrix4x4 frustum;
    // Near falls back to 1 without a camera, so the half-height is simply the tangent of 22.5
    // degrees.
    const double h = std::tan(45.0 / 2 * M_PI / 180);
    frustum.frustum(float(-h), float(h), float(-h), float(h), 1, 4500);
    ExpectSame(P, QtGrabber(0, 0, 0.99, 0, 1, 1) * frustum, 1e-5f, "camera without camera");
}

TEST(Views, OrthographicViewsAgainstQMatrix)
{
    const float W = UT_COORDINATE_WORLD_SIZE;
    struct Case {
        VS_Vector lo, hi;
        double aspect;
        double sideDepth, topDepth; // far planes: twice the depth
    };
    // The eye stands 1000 beyond the scene's high side, and the depth is the distance to its low
    // side plus 1. In the second row the side view's eye is at x = 3000, 4000 from x = -1000,
    // giving 4001 and a far plane of 8002; the top view's is at y = 1500, giving 1501 and 3002. A
    // flat scene gives 1001.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 1.0, 2002, 2002},
        {{-1000, 0, 0}, {2000, 500, 0}, 1.5, 2 * 4001.0, 2 * 1501.0},
        {{10, -3000, 0}, {10, 4000, 0}, 0.75, 2002, 2 * 8001.0},
    };
    for (const Case& c : cases) {
        auto cam = Camera(0, 0, 1000, 30);
        VL_SideView side;
        VL_TopView top;
        for (VL_View* v : std::initializer_list<VL_View*>{&side, &top}) {
            v->SetSceneBounds(Bounds(c.lo, c.hi));
            v->SetAspectRatio(c.aspect);
            // Without a camera the view matrix stays identity although the scene bounds are set,
            // so the look-at checks below need SetCamera first.
            EXPECT_EQ(v->GetViewMatrix(0), VS_Matrix::CreateIdentity()) << "no camera bound";
            v->SetCamera(cam.get());
        }
        const float r = float(c.aspect);
        QMatrix4x4 sideO, topO, sideL, topL;
        // The side view keeps its height and widens with the aspect, the top view keeps its width
        // and divides its height by it. At 1.5 the half extents are 1.5 W by W and W by W / 1.5.
        sideO.ortho(-W * r, W * r, -W, W, 1, float(c.sideDepth));
        topO.ortho(-W, W, -W / r, W / r, 1, float(c.topDepth));
        const QMatrix4x4 zoom = QtGrabber(0, 0, 0.99, 0, 1, 1);
        ExpectSame(side.GetProjectionMatrix(0), zoom * sideO, 1e-5f, "side projection");
        ExpectSame(top.GetProjectionMatrix(0), zoom * topO, 1e-5f, "top projection");
        double n, f;
        OrthoPlanes(side.GetProjectionMatrix(0), n, f);
        // Looser than the other checks, since a near plane of 1 is recovered as the small
        // difference of two numbers in the thousands.
        EXPECT_NEAR(n, 1.0, 1e-2);
        EXPECT_GE(f, 2 * 1001.0 - 0.5) << "ortho depth at least 1001";
        // The side view looks along -x with y up. The top view looks down y, so y cannot serve as
        // its up direction and -z takes its place.
        sideL.lookAt(QVector3D(c.hi.x + 1000, 0, 0), QVector3D(c.hi.x + 999, 0, 0), QVector3D(0, 1, 0));
        topL.lookAt(QVector3D(0, c.hi.y + 1000, 0), QVector3D(0, c.hi.y + 999, 0), QVector3D(0, 0, -1));
        ExpectSame(side.GetViewMatrix(0), sideL, 1e-5f, "side look-at");
        ExpectSame(top.GetViewMatrix(0), topL, 1e-5f, "top look-at");
    }
}

TEST(Views, DrawingViewMapsTheFieldAndSwitchesViewPoints)
{
    VL_DrawingView view;
    // A field of 5000 reaches 2500 to each side of the centre, which projects to 1 and then
    // shrinks by the drawing view's base zoom of 0.94.
    view.m_fieldSize = 5000;
    const VS_Vector p = view.GetProjectionMatrix(0).TransformVector(VS_Vector(2500, 0, 0));
    EXPECT_NEAR(p.x, 0.94, 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-6);

    view.m_centerX = 100;
    view.m_centerY = -50;
    // With the centre moved to (100, -50), the point half a field above it must project straight
    // up, to x = 0 and y = 0.94.
    const VS_Vector q = view.GetProjectionMatrix(0).TransformVector(VS_Vector(100, -50 + 2500, 0));
    EXPECT_NEAR(q.x, 0.0, 1e-6);
    EXPECT_NEAR(q.y, 0.94, 1e-6);

    view.SetViewOffset(0.5, 0.25);
    view.SetRotation(33);
    for (int i = 0; i < 3; ++i)
        view.ZoomIn();
    const double zoom = view.GetCurrentZoomFactor();
    // Each view point holds its own level, offset, rotation and limits. Switching must therefore
    // show the alternate's defaults, and switching back must restore what was set above, including
    // the primary's higher limit of 17. The zoom is dirty after a switch because the factor
    // belongs to the view point just left.
    view.SwitchViews();
    EXPECT_TRUE(view.IsZoomDirty());
    EXPECT_DOUBLE_EQ(view.GetCurrentZoomFactor(), 0.99) << "the alternate view point";
    EXPECT_EQ(view.CurrentViewPoint().lowestZoomLevel, -14);
    EXPECT_EQ(view.CurrentViewPoint().highestZoomLevel, 14);
    EXPECT_EQ(view.GetViewOffset().x, 0.0);
    view.SwitchViews();
    EXPECT_DOUBLE_EQ(view.GetCurrentZoomFactor(), zoom);
    EXPECT_EQ(view.GetZoomLevel(), 3);
    EXPECT_EQ(view.GetViewOffset().x, 0.5);
    EXPECT_EQ(view.GetViewOffset().y, 0.25);
    EXPECT_EQ(view.GetRotation(), 33);
    EXPECT_EQ(view.CurrentViewPoint().highestZoomLevel, 17);

    // Copies carry the drawing view's own fields and both view points.
    VL_DrawingView copy(view);
    EXPECT_EQ(copy.m_centerX, 100);
    EXPECT_EQ(copy.GetZoomLevel(), 3);
    // Switching the copy reaches its alternate view point, which would show another factor if only
    // the current one had been copied.
    copy.SwitchViews();
    EXPECT_EQ(copy.GetCurrentZoomFactor(), 0.99);
}

TEST(Views, BackgroundColours)
{
    EXPECT_EQ(VL_TopView().GetBackgroundColor(), VS_RGBA(255, 255, 224, 0));
    EXPECT_EQ(VL_SideView().GetBackgroundColor(), VS_RGBA(255, 255, 224, 0));
    // The preference's 32-bit value, low byte first, as red, green, blue, alpha.
    int& preference = PR_Preferences::GetInstance()->m_drawingViewBGColor;
    const int saved = preference;
    preference = int(0x80112233u);
    EXPECT_EQ(VL_DrawingView().GetBackgroundColor(), VS_RGBA(0x33, 0x22, 0x11, 0x80));
    EXPECT_EQ(VL_CameraView().GetBackgroundColor(), VS_RGBA(0x33, 0x22, 0x11, 0x80));
    preference = saved;
}

// The whole chain through GLU: the render context's conversions agree with
// gluProject and gluUnProject fed the view's matrices.
TEST(Views, ContextConversionsAgreeWithGLU)
{
    auto cam = Camera(120, -80, 3000, 35);
    VL_CameraView view;
    view.SetCamera(cam.get());
    view.SetSceneBounds(Bounds({-800, -600, -200}, {800, 600, 200}));
    view.SetAspectRatio(1.5);
    view.SetTargetAspectRatio(4.0 / 3);
    view.SetViewOffset(0.1, -0.05);
    view.SetRotation(12);
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 300, 200);
    view.SetupGraphicOps(ops, 0);
    GLdouble mv[16], pr[16];
    // GLU reads arrays column by column for column vectors, which is the same layout as our
    // row-vector matrices, so the elements are copied without transposing.
    for (int i = 0; i < 16; ++i) {
        mv[i] = view.GetViewMatrix(0).m[i];
        pr[i] = view.GetProjectionMatrix(0).m[i];
    }
    const GLint viewport[4] = {0, 0, 300, 200};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-700, 700);
    for (int i = 0; i < 50; ++i) {
        // Depth is limited to a quarter of the range, -175 to 175, which keeps each point inside
        // the scene's depth and well in front of the camera at 3000.
        const VS_Vector w(float(u(rng)), float(u(rng)), float(u(rng) / 4));
        GLdouble x, y, z;
        ASSERT_EQ(gluProject(w.x, w.y, w.z, mv, pr, viewport, &x, &y, &z), GL_TRUE);
        VS_Vector d;
        ops.WorldToDevice(w, d);
        EXPECT_NEAR(d.x, x, 0.02);
        EXPECT_NEAR(d.y, 200 - y, 0.02) << "device y runs down";
        GLdouble bx, by, bz;
        // The way back is checked in world units, with a wider tolerance than the pixel checks,
        // because a small pixel or depth error grows at this distance.
        ASSERT_EQ(gluUnProject(x, y, z, mv, pr, viewport, &bx, &by, &bz), GL_TRUE);
        EXPECT_NEAR(bx, w.x, 0.5);
        EXPECT_NEAR(by, w.y, 0.5);
    }
}

TEST(Views, ZoomingAboutAPixelKeepsTheScenePointUnderIt)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    auto cam = Camera(0, 0, 2500, 40);
    const int Wd = 320, Ht = 240;
    const GLint viewport[4] = {0, 0, Wd, Ht};
    // The trials cycle through the four kinds of view, ten each. The seed is fixed, so a failing
    // trial number can be reproduced.
    for (int trial = 0; trial < 40; ++trial) {
        std::unique_ptr<VL_View> view;
        switch (trial % 4) {
        case 0: {
            auto v = std::make_unique<VL_CameraView>();
            v->SetCamera(cam.get());
            view = std::move(v);
            break;
        }
        case 1:
            view = std::make_unique<VL_TopView>();
            view->SetCamera(cam.get());
            break;
        case 2:
            view = std::make_unique<VL_SideView>();
            break;
        default:
            view = std::make_unique<VL_DrawingView>();
            break;
        }
        view->SetSceneBounds(Bounds({-500, -500, -500}, {500, 500, 500}));
        view->SetAspectRatio(double(Wd) / Ht);
        // The window's aspect is 4/3, so a target of 1.0 brings in the extra frame scale and a
        // target of 4/3 does not.
        view->SetTargetAspectRatio(unit(rng) < 0.5 ? 1.0 : 4.0 / 3);
        view->SetRotation(unit(rng) * 720 - 360);
        view->SetViewOffset(unit(rng) - 0.5, unit(rng) - 0.5);
        // Starting levels run from -4 to 3. Six steps outward can carry the drawing view to its
        // limit of -7, and the point must hold still there as well.
        view->SetZoomLevel(int(unit(rng) * 8) - 4);
        CGraphicOps ops;
        ops.SetWindowCoord(0, 0, Wd, Ht);
        view->SetupGraphicOps(ops, 0);
        const UT_Point pixel(int(unit(rng) * Wd), int(unit(rng) * Ht));
        VS_Vector world;
        // The scene point is taken once, before any zooming, so drift over the six steps adds up
        // and shows. Depth 0.25 selects a single point along the line under the pixel.
        ops.DeviceToWorld(VS_Vector(float(pixel.x), float(pixel.y), 0.25f), world);
        for (int step = 0; step < 6; ++step) {
            if (unit(rng) < 0.6)
                view->ZoomInWithFixedPoint(&ops, pixel, 0);
            else
                view->ZoomOutWithFixedPoint(&ops, pixel, 0);
            view->SetupGraphicOps(ops, 0);
            GLdouble mv[16], pr[16];
            for (int i = 0; i < 16; ++i) {
                mv[i] = ops.GetViewMatrix().m[i];
                pr[i] = ops.GetProjectionMatrix().m[i];
            }
            GLdouble x, y, z;
            ASSERT_EQ(gluProject(world.x, world.y, world.z, mv, pr, viewport, &x, &y, &z), GL_TRUE);
            EXPECT_NEAR(x, pixel.x, 0.05) << "trial " << trial << " step " << step;
            EXPECT_NEAR(Ht - y, pixel.y, 0.05) << "trial " << trial << " step " << step;
        }
    }
}

// A camera under a peg sees the scene through the inverse of the peg's
// translation and rotation, applied before the look-at.
TEST(Views, CameraUnderAPegUndoesThePeg)
{
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("P"), 1, 10));
    peg->SetOffsetEW(300);
    peg->SetOffsetNS(-120);
    peg->GetPegCommon()->SetPegStaticRotation(25);
    std::unique_ptr<AS_CameraLevelObj> cam(AS_CameraLevelObj::BuildCamera(UT_String("C"), 2, 10, 640, 480));
    cam->SetPositionFB(2000);
    TestScene scene;
    scene.levels[1] = peg.get();
    scene.levels[2] = cam.get();
    AS_SPCompositionOrder order(&scene);
    order.AddLevel(2, true);
    order.AddLevel(1, true);
    // The camera goes under the peg. Indices are looked up from level ids in the same call,
    // because a level's place in the order need not equal its id.
    order.ChangeParent(order.GetIdxFromLevelId(2), order.GetIdxFromLevelId(1));
    peg->SetCompositionOrder(&order);

    VL_CameraView view;
    view.SetCamera(cam.get());
    // Taken before the view knows the composition order, so this is the bare look-at without the
    // peg.
    const VS_Matrix alone = view.GetViewMatrix(0);
    view.SetCompositionOrder(&order);
    VS_Matrix inverse;
    peg->GetInvTranslationRotationMatrix(inverse, 0);
    // With an identity inverse the comparisons below would pass even if the peg were ignored.
    ASSERT_NE(inverse, VS_Matrix::CreateIdentity());
    const VS_Matrix under = view.GetViewMatrix(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(under.m[i], (inverse * alone).m[i], 1e-3f * std::max(1.0f, std::fabs(under.m[i]))) << i;
    // A point the peg carries lands where the bare camera sees its unmoved self.
    VS_Matrix forward;
    ASSERT_TRUE(forward.MatrixInverse(inverse));
    const VS_Vector p(40, 70, 0);
    // Moves p as the peg would and views it from under the peg; the two cancel, leaving what the
    // bare camera sees of p.
    const VS_Vector seen = under.TransformVector(forward.TransformVector(p));
    const VS_Vector bare = alone.TransformVector(p);
    EXPECT_NEAR(seen.x, bare.x, 0.05);
    EXPECT_NEAR(seen.y, bare.y, 0.05);
    EXPECT_NEAR(seen.z, bare.z, 0.05);
}
