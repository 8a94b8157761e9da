/*
 * Draws a camera's gizmo and does the geometry of its field-of-view handle. DrawCamera sets the
 * colour and chooses by view type: the camera view shows either the camera's frame or a point with
 * a pyramid, the side and top views a wedge laid out in window coordinates. Positions are in the
 * camera's own space, and the model matrix or the parent matrix is applied separately. The two
 * handle functions convert in opposite directions and share their range and 0.9 factor, so they
 * must change together.
 */
#include "render/scene/SP_CameraDrawingObj.h"

#include "canvas/VS_Canvas.h"
#include "core/geometry/UT_Rect.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SP_Cube.h"
#include "motion/SP_Utils.h"
#include "render/CGraphicOpsRend.h"
#include "render/scene/SP_PickableLevelObjFactoryInterface.h"
#include "vector/graphics/CGraphicOps.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFrameDistance = 4000.0;
constexpr double kMarkerHalfWidth = 400.0;

double radians(double degrees) { return degrees * kPi / 180.0; }

VS_Vector deviceOf(CGraphicOps& ops, const VS_Vector& world)
{
    VS_Vector d;
    ops.WorldToDevice(world, d);
    return d;
}

void rectangle(VS_CanvasObjBuilder* b, double x, double y, double z, double hx, double hy, bool strip)
{
    auto v = [&](double px, double py) { b->AddVertice(VS_Vector(float(px), float(py), float(z))); };
    if (strip) {
        b->BeginTriangleStrip();
        // The strip needs its corners in zigzag order to fill the rectangle; the polyline below
        // goes round the edge and repeats its first corner to close.
        v(x + hx, y + hy);
        v(x - hx, y + hy);
        v(x + hx, y - hy);
        v(x - hx, y - hy);
    } else {
        b->BeginPolyline();
        v(x + hx, y + hy);
        v(x + hx, y - hy);
        v(x - hx, y - hy);
        v(x - hx, y + hy);
        v(x + hx, y + hy);
    }
    b->EndObject();
}

VS_RGBA shade(CGraphicOps& ops)
{
    VS_RGBA c = ops.ApplyColor(SP_RendUtils::Pack(255, 0, 0));
    // Set after ApplyColor, so the fill keeps this alpha (32 of 255, about 13%) whatever colour
    // comes back.
    c.alpha = 0x20;
    return c;
}

} // namespace

SP_CameraDrawingObj::SP_CameraDrawingObj(AS_CameraLevelObj* camera, AS_CameraLevelObj* viewCamera)
    : m_camera(camera), m_viewCamera(viewCamera)
{
}

SP_CameraDrawingObj::~SP_CameraDrawingObj() = default;

double SP_CameraDrawingObj::aspect() const
{
    const double w = m_camera->GetWidth(), h = m_camera->GetHeight();
    // Callers divide by the result, so a camera without a positive width and height counts as 4:3
    // and never gives zero.
    return (h > 0 && w > 0) ? w / h : 4.0 / 3.0;
}

VS_Vector SP_CameraDrawingObj::position() const
{
    return VS_Vector(float(m_camera->GetPositionEW()), float(m_camera->GetPositionNS()),
                     float(m_camera->GetPositionFB()));
}

double SP_CameraDrawingObj::CalculateFrustumDepth(double frame)
{
    // The pyramid's base has a fixed half-width, so the angle shows in its depth: 400 at 90
    // degrees, about 693 at 60.
    return kMarkerHalfWidth / std::tan(radians(m_camera->GetFOVValueAt(frame)) / 2);
}

void SP_CameraDrawingObj::GetBoundingCube(SP_Cube& cube, double frame, VL_ViewType::ViewType view)
{
    switch (view) {
    case VL_ViewType::CameraView: {
        const VS_Vector p = position();
        const double ym = kMarkerHalfWidth / aspect();
        cube.Reset();
        cube.SetFromCorners(VS_Vector(float(p.x + kMarkerHalfWidth), float(p.y + ym), p.z),
                            VS_Vector(float(p.x - kMarkerHalfWidth), float(p.y - ym),
                                      float(p.z - CalculateFrustumDepth(frame))));
        // The corners above are in the camera's own space; the parents' translation and rotation
        // then place the box in the scene.
        VS_Matrix parents;
        SP_Utils::GetParentMatrix(nullptr, int(frame), m_camera->GetLevelId(), SP_Utils::kTranslationRotation,
                                  parents, DopeSheetLevelId(-1));
        cube.TransformCube(parents);
        break;
    }
    // The wedge of these views runs to the window's edges and has no extent of its own, so the
    // cube is left reset.
    case VL_ViewType::SideView:
    case VL_ViewType::TopView:
        cube.Reset();
        break;
    default:
        break;
    }
}

double SP_CameraDrawingObj::HandleWorldPosFromFOV(double fov)
{
    // Angles from 10 to 150 degrees are spread evenly over 0.9 of the frame's width: 10 gives
    // -0.9a, 80 the centre and 150 gives +0.9a. At 90 degrees a is 4000 and the handle sits about
    // 514 right of centre.
    const double a = kFrameDistance * std::tan(radians(fov) / 2);
    return 0.9 * (2 * a * (fov - 10) / 140 - a);
}

double SP_CameraDrawingObj::FOVFromHandleScreenPos(CGraphicOps* ops, double fov, UT_Point* pointer)
{
    if (!ops || !pointer)
        return m_camera->ClipFOV(fov);
    const double a = 0.9 * kFrameDistance * std::tan(radians(fov) / 2);
    const double b = a / aspect();
    const VS_Matrix m = SP_RendUtils::CurrentModelMatrix(*ops);
    const VS_Vector p = position();
    const float y = float(p.y - b / 2), z = float(p.z - kFrameDistance);
    const VS_Vector l = deviceOf(*ops, m.TransformVector(VS_Vector(float(p.x - a), y, z)));
    const VS_Vector r = deviceOf(*ops, m.TransformVector(VS_Vector(float(p.x + a), y, z)));
    const double span = double(r.x) - double(l.x);
    // An edge seen end-on (or behind the viewer) gives no direction to drag in.
    if (!std::isfinite(span) || std::fabs(span) < 1.0)
        return m_camera->ClipFOV(fov);
    // Inverse of HandleWorldPosFromFOV, in pixels: with the edge ends at x 100 and 500, a pointer
    // at 300 gives 10 + 140 * 200 / 400 = 80 degrees. In a mirrored view both differences change
    // sign, so the result holds.
    const double angle = 10 + 140 * (pointer->x - double(l.x)) / span;
    return std::isfinite(angle) ? m_camera->ClipFOV(angle) : m_camera->ClipFOV(fov);
}

double SP_CameraDrawingObj::GetEffectiveFOV(double halfAngle, bool vertical, VS_Matrix& m)
{
    // The half angle is turned into a rectangle, moved through the matrix, measured along one axis
    // and turned back with asin. Under an identity matrix 45 degrees comes back as 45 across and,
    // at 4:3, as 33.75 vertically. Translation cancels out in the extent.
    const double s1 = 100000 * std::sin(halfAngle);
    const double s2 = 100000 * std::sin(halfAngle / aspect());
    const VS_Vector p = position();
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (double dx : {-s1, s1})
        for (double dy : {-s2, s2}) {
            const VS_Vector t = m.TransformVector(VS_Vector(float(p.x + dx), float(p.y + dy), 0.0f));
            lo[0] = std::min(lo[0], double(t.x));
            hi[0] = std::max(hi[0], double(t.x));
            lo[1] = std::min(lo[1], double(t.y));
            hi[1] = std::max(hi[1], double(t.y));
        }
    const double extent = vertical ? hi[1] - lo[1] : hi[0] - lo[0];
    // Scaling in the matrix can push the ratio above 1, where asin has no value; the clamp limits
    // the result to 90 degrees.
    return std::asin(std::clamp(extent / 2 / 100000, -1.0, 1.0));
}

void SP_CameraDrawingObj::DrawCamera(CGraphicOps& ops, short frame, bool selected, bool isViewCamera,
                                     bool isDefaultCamera, bool fill)
{
    CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    VS_CanvasObjBuilder* b = part ? part->GetVisualBuilder() : nullptr;
    if (!b || !m_camera)
        return;
    SetDefaultColor(b, ops);
    // The default camera stays grey even when selected.
    const unsigned long colour = isDefaultCamera ? SP_RendUtils::Pack(192, 192, 192)
                                 : selected      ? SP_RendUtils::Pack(255, 0, 0)
                                                 : SP_RendUtils::Pack(64, 0, 0);
    b->AddColor(ops.ApplyColor(colour));
    switch (part->CurrentViewType()) {
    case VL_ViewType::CameraView:
        DrawInCameraView(b, ops, frame, selected, isViewCamera, fill);
        break;
    case VL_ViewType::SideView:
        DrawInSideView(b, ops, frame);
        break;
    case VL_ViewType::TopView:
        DrawInTopView(b, ops, frame);
        break;
    default:
        break;
    }
}

void SP_CameraDrawingObj::DrawInCameraView(VS_CanvasObjBuilder* b, CGraphicOps& ops, short frame, bool selected,
                                           bool isViewCamera, bool fill)
{
    const double fov = m_camera->GetFOVValueAt(frame);
    const VS_Vector p = position();
    // Cameras look towards negative z, so one level with the view camera or behind it is shown by
    // its frame instead of its pyramid. The added 1 is a tolerance: with the view camera at 12, a
    // camera at 11 still gets the frame.
    const bool frameMode = isViewCamera || (m_viewCamera && p.z + 1 >= m_viewCamera->GetPositionFB());
    if (frameMode) {
        const double hx = kFrameDistance * std::tan(radians(fov) / 2);
        const double hy = hx / aspect();
        const double z = p.z - (kFrameDistance - 1);
        b->SetLineWidth(4);
        rectangle(b, p.x, p.y, z, hx, hy, false);
        // Line width and point size stay set in the builder, so they return to 1 before other
        // objects are drawn.
        b->SetLineWidth(1);
        if (!selected)
            return;
        if (fill) {
            if (!m_picking)
                b->AddColor(shade(ops));
            rectangle(b, p.x, p.y, z, hx, hy, true);
        }
        if (!isViewCamera)
            return;
        // An animated angle can be dragged only where the camera has frames: starting at 1 with a
        // range of 24, frames 1 to 24 show the handle. A constant angle shows it at any frame.
        if (!m_camera->IsConstantFOV()) {
            const long first = m_camera->FirstFrame();
            const long last = first + m_camera->Range() - 1;
            if (frame < first || frame > last)
                return;
        }
        GR_PickingColorTransform::Context context{};
        GR_PickingColorTransform* picking =
            ops.m_pickMode == CGraphicOps::PickSceneObjects ? ops.GetPickingTransform() : nullptr;
        SP_PickableLevelObjFactoryInterface* factory = SP_PickableLevelObjFactoryInterface::_instance;
        // Bracketing the square makes it pickable apart from the camera. The end call repeats this
        // condition so that the two stay paired.
        if (picking && factory)
            context = picking->BeginPickableObj(factory->GetPickableHandle(0, 0.0));
        VS_Vector handle(float(p.x + HandleWorldPosFromFOV(fov)), float(p.y - hy - 8), float(z));
        SP_RendUtils::DrawFixedSizeFilledSquare(ops, handle, 0.0, ops.ApplyColor(0ul), 8);
        if (picking && factory)
            picking->EndPickableObj(context);
        return;
    }

    b->SetPointSize(10);
    b->BeginPointList();
    b->AddVertice(p);
    b->EndObject();
    b->SetPointSize(1);
    if (!selected)
        return;
    const double zb = p.z - CalculateFrustumDepth(frame);
    const double ym = kMarkerHalfWidth / aspect();
    const double w = kMarkerHalfWidth;
    b->SetLineWidth(3);
    b->BeginPolyline();
    for (auto [sx, sy] : {std::pair{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}})
        b->AddVertice(VS_Vector(float(p.x + sx * w), float(p.y + sy * ym), float(zb)));
    b->EndObject();
    b->SetLineWidth(1);
    // Each pass draws two slanted edges as one line, from a top corner through the camera position
    // to the bottom corner on the same side.
    for (int sx : {1, -1}) {
        b->BeginPolyline();
        b->AddVertice(VS_Vector(float(p.x + sx * w), float(p.y + ym), float(zb)));
        b->AddVertice(p);
        b->AddVertice(VS_Vector(float(p.x + sx * w), float(p.y - ym), float(zb)));
        b->EndObject();
    }
    if (fill) {
        b->AddColor(shade(ops));
        rectangle(b, p.x, p.y, zb, w, ym, true);
    }
}

void SP_CameraDrawingObj::drawWedge(VS_CanvasObjBuilder* b, CGraphicOps& ops, short frame, bool side)
{
    const VS_Matrix m = SP_RendUtils::CurrentModelMatrix(ops);
    VS_Matrix mm = m;
    const double e = GetEffectiveFOV(radians(m_camera->GetFOVValueAt(frame)) / 2, side, mm);
    const VS_Vector p = deviceOf(ops, m.TransformVector(position()));
    // A wedge closed to a line would need an infinite slope: cap it, so the
    // sides run straight up the window instead.
    const double s = std::sin(e);
    // Cotangent of the half angle: how far the wedge runs along the view direction for each pixel
    // it opens sideways. In the side view, at 45 degrees with the camera at (300, 200) in a window
    // 600 high, the ends are (510, 0) and (710, 600), including the extra 10.
    const double k = std::fabs(s) < 1e-9 ? 1e9 : std::cos(e) / s;
    const UT_Rect& win = ops.GetWindowCoord();
    VS_Vector dev[3];
    if (side) {
        const double h = win.Height();
        dev[0] = VS_Vector(float(p.x + (p.y * k + 10)), 0.0f, 0.5f);
        dev[1] = VS_Vector(p.x, p.y, 0.5f);
        dev[2] = VS_Vector(float(p.x + ((h - p.y) * k + 10)), float(h), 0.5f);
    } else {
        const double w = win.Width();
        dev[0] = VS_Vector(0.0f, float(p.y - (p.x * k + 10)), 0.5f);
        dev[1] = VS_Vector(p.x, p.y, 0.5f);
        dev[2] = VS_Vector(float(w), float(p.y - ((w - p.x) * k + 10)), 0.5f);
    }
    VS_Vector world[3];
    for (int i = 0; i < 3; ++i)
        ops.DeviceToWorld(dev[i], world[i]);
    // The points are already in world space, so the model matrix must not be applied to them
    // again; it is restored once the line is drawn.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    if (m_picking)
        b->SetLineWidth(4);
    b->BeginPolyline();
    for (const VS_Vector& v : world)
        b->AddVertice(v);
    b->EndObject();
    if (m_picking)
        b->SetLineWidth(1);
    ops.SetModelMatrix(m);
}

void SP_CameraDrawingObj::DrawInTopView(VS_CanvasObjBuilder* b, CGraphicOps& ops, short frame)
{
    drawWedge(b, ops, frame, false);
}

void SP_CameraDrawingObj::DrawInSideView(VS_CanvasObjBuilder* b, CGraphicOps& ops, short frame)
{
    drawWedge(b, ops, frame, true);
}
