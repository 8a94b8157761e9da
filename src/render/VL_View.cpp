/*
 * Turns zoom, pan, rotation, camera and scene bounds into projection and view matrices. Zoom
 * changes mark m_zoomDirty, and CalcZoomFactor later clamps the level and computes the factor, so
 * code that needs either must call it first. SetupGraphicOps is the step before drawing: it
 * settles the zoom, registers the view with the context and sets both matrices. Every projection
 * here is multiplied by the grabber matrix; offsetAndZoom and fullGrabber compose pan, zoom and
 * rotation. SwitchViews exchanges the two stored view points.
 */
#include "render/VL_View.h"

#include "core/geometry/UT_Measure.h"
#include "core/settings/PR_Preferences.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SP_Utils.h"
#include "render/CGraphicOpsRend.h"
#include "vector/graphics/CGraphicOps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kPi = 3.14159265358979323846;

VS_Matrix lookAt(const VS_Vector& eye, const VS_Vector& target, const VS_Vector& up)
{
    VS_Matrix m;
    m.ViewMatrix(eye, target, up, 0.0f);
    return m;
}

// Depth of the orthographic views: the scene's extent along the view axis
// plus a margin, at least the margin.
double orthoDepth(double extent) { return std::max(extent + 1001.0, 1001.0); }
} // namespace

VL_View::~VL_View() = default;

void VL_View::ZoomIn()
{
    ++m_current.zoomLevel;
    m_zoomDirty = true;
}

void VL_View::ZoomOut()
{
    --m_current.zoomLevel;
    m_zoomDirty = true;
}

void VL_View::SetViewOffset(double x, double y)
{
    m_current.offsetX = x;
    m_current.offsetY = y;
}

void VL_View::MoveViewPosition(double dx, double dy)
{
    CalcZoomFactor();
    m_current.offsetX += dx;
    m_current.offsetY += dy;
}

void VL_View::ResetZoom()
{
    m_current.zoomLevel = 0;
    m_zoomDirty = true;
}

void VL_View::SetZoomLevel(int32_t level)
{
    m_current.zoomLevel = level;
    m_zoomDirty = true;
}

void VL_View::CalcZoomFactor() const
{
    if (!m_zoomDirty)
        return;
    ViewPoint& p = m_current;
    // The clamped level is stored back although the method is const, so steps past a limit are
    // forgotten: with a top level of 17, 18 becomes 17 and the next ZoomOut gives 16. The inner
    // min keeps the bounds in the order std::clamp requires.
    p.zoomLevel = std::clamp(p.zoomLevel, std::min(p.lowestZoomLevel, p.highestZoomLevel), p.highestZoomLevel);
    double z = p.baseZoom;
    const int32_t steps = p.zoomLevel < 0 ? -p.zoomLevel : p.zoomLevel;
    // Level -2 on a base zoom of 0.94 gives 0.94 * 0.75 * 0.75 = 0.52875; level 0 gives the base
    // zoom itself.
    for (int32_t i = 0; i < steps; ++i)
        z *= p.zoomLevel > 0 ? kZoomStep : 0.75;
    m_zoomFactor = z;
    m_zoomDirty = false;
}

double VL_View::GetCurrentZoomFactor() const
{
    CalcZoomFactor();
    return m_zoomFactor;
}

void VL_View::ZoomByFactor(double factor)
{
    // A zero-size rectangle or window gives an infinite or NaN factor.
    if (!std::isfinite(factor) || !(factor > 0.0))
        return;
    ViewPoint& p = m_current;
    if (factor > 1.0) {
        // Only whole steps are taken and the rest is dropped: a factor of kZoomStep to the power
        // 2.5 raises the level by two. At the limit the loop ends with the remainder unused.
        while (factor > kZoomStep && p.zoomLevel < p.highestZoomLevel) {
            ++p.zoomLevel;
            factor /= kZoomStep;
        }
    } else if (factor < 1.0) {
        double g = 1.0 / factor;
        while (g > kZoomStep && p.zoomLevel > p.lowestZoomLevel) {
            --p.zoomLevel;
            g /= kZoomStep;
        }
    } else {
        p.zoomLevel = 0;
    }
    m_zoomDirty = true;
    CalcZoomFactor();
}

void VL_View::ZoomToRect(CGraphicOps* ops, const UT_Rect& rect)
{
    if (!ops)
        return;
    const UT_Point c = rect.CenterPoint();
    GR_Point2d centre;
    ops->DeviceToUnzoomedNormalizedDevice(GR_Point2d(c.x, c.y), centre);
    // Negating the centre brings the middle of the rectangle to the middle of the window. This
    // offset stays even if the zoom factor is rejected below.
    SetViewOffset(-centre.x, -centre.y);

    const UT_Rect& window = ops->GetWindowCoord();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A side of zero extent has an infinite ratio (NaN over a zero window):
    // the other side decides, and two such sides change nothing.
    auto ratio = [inf, nan](int windowSide, int rectSide) {
        if (rectSide == 0)
            return windowSide == 0 ? nan : inf;
        return float(windowSide) / float(rectSide);
    };
    // A 200 by 100 rectangle in an 800 by 600 window gives 4 and 6, and the smaller is used so
    // that neither side is overshot. A 100 by 0 rectangle gives 8 and infinity, so 8 decides.
    const float fx = ratio(window.Width(), rect.Width());
    const float fy = ratio(window.Height(), rect.Height());
    // Comparisons with NaN are false, so std::min would return NaN or the other ratio depending on
    // argument order; NaN is therefore passed on explicitly.
    float f = fx;
    if (std::isnan(fx) || std::isnan(fy))
        f = nan;
    else
        f = std::min(fx, fy);
    ZoomByFactor(double(f));
}

// Maps the same device point before and after the zoom step and pans by the difference, which
// brings the content back under the point. The ops must already hold this view's matrices on
// entry. On return they hold the new zoom but not the final pan, so SetupGraphicOps has to run
// again before drawing.
void VL_View::ZoomWithFixedPoint(CGraphicOps* ops, const UT_Point& point, bool zoomIn, int frame)
{
    if (!ops)
        return;
    const GR_Point2d device(point.x, point.y);
    GR_Point2d before;
    ops->DeviceToUnzoomedNormalizedDevice(device, before);
    if (zoomIn)
        ZoomIn();
    else
        ZoomOut();
    SetupGraphicOps(*ops, frame);
    GR_Point2d after;
    ops->DeviceToUnzoomedNormalizedDevice(device, after);
    MoveViewPosition(after.x - before.x, after.y - before.y);
}

void VL_View::ZoomInWithFixedPoint(CGraphicOps* ops, const UT_Point& point, int frame)
{
    ZoomWithFixedPoint(ops, point, true, frame);
}

void VL_View::ZoomOutWithFixedPoint(CGraphicOps* ops, const UT_Point& point, int frame)
{
    ZoomWithFixedPoint(ops, point, false, frame);
}

void VL_View::SwitchViews()
{
    std::swap(m_current, m_alternate);
    // The cached factor was computed from the view point that has just been swapped out.
    m_zoomDirty = true;
}

void VL_View::SetupGraphicOps(CGraphicOps& ops, int frame)
{
    CalcZoomFactor();
    if (CGraphicOpsRend* part = CGraphicOpsRend::Of(ops))
        part->m_view = this;
    ops.SetProjectionMatrix(GetProjectionMatrix(double(frame)));
    ops.SetViewMatrix(GetViewMatrix(double(frame)));
}

// Reads m_zoomFactor as it stands, so CalcZoomFactor must have run; the projection methods call it
// before they ask for the grabber matrix.
VS_Matrix VL_View::offsetAndZoom() const
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Translate(float(m_current.offsetX), float(m_current.offsetY), 0.0f);
    m.Scale(float(m_zoomFactor), float(m_zoomFactor), 1.0f);
    return m;
}

VS_Matrix VL_View::fullGrabber() const
{
    VS_Matrix m = offsetAndZoom();
    // Whole turns are dropped before the conversion to float, which keeps precision for large
    // angles: 450 degrees becomes 90 and turns by minus half pi.
    m.RotateZ(float(-std::fmod(m_current.rotation, 360.0) * kPi / 180.0));
    m.Scale(1.0f, float(m_aspectRatio), 1.0f);
    // Keeps the whole camera frame in a window wider than the frame.
    if (m_aspectRatio > m_targetAspectRatio) {
        // A view of ratio 2 showing a frame of ratio 1.5 is scaled by 0.75 in both directions.
        const float k = float(m_targetAspectRatio / m_aspectRatio);
        m.Scale(k, k, 1.0f);
    }
    return m;
}

VS_RGBA VL_View::preferenceBackground()
{
    // Red sits in the lowest byte and alpha in the highest: 0xFF336699 gives red 0x99, green 0x66,
    // blue 0x33 and alpha 0xFF.
    const uint32_t v = uint32_t(PR_Preferences::GetInstance()->m_drawingViewBGColor);
    return VS_RGBA(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
}

// ---- camera view -------------------------------------------------------------

VL_CameraView::VL_CameraView(FixedViewPoint, float baseZoom)
{
    // Both view points get the same base zoom, so SwitchViews does not change it.
    m_current.baseZoom = baseZoom;
    m_alternate.baseZoom = baseZoom;
}

VS_Matrix VL_CameraView::GetViewMatrix(double frame) const
{
    if (!m_camera)
        return VS_Matrix::CreateIdentity();
    const VS_Vector eye(float(m_camera->GetPositionEW()), float(m_camera->GetPositionNS()),
                        float(m_camera->GetPositionFB()));
    // The camera itself looks straight down negative z with y up; any turning comes from the
    // parent matrix below.
    const VS_Matrix L = lookAt(eye, eye - VS_Vector(0, 0, 1), VS_Vector(0, 1, 0));
    if (auto* order = dynamic_cast<const AS_SPCompositionOrder*>(m_compositionOrder)) {
        VS_Matrix P = VS_Matrix::CreateIdentity();
        SP_Utils::GetParentMatrix(order, int(frame), m_camera->GetLevelId(), SP_Utils::kInverseTranslationRotation,
                                  P, -1);
        return P * L;
    }
    return L;
}

VS_Matrix VL_CameraView::GetProjectionMatrix(double frame) const
{
    const VS_Matrix V = GetViewMatrix(frame);
    VS_Vector lo, hi;
    m_sceneBounds.GetMinCorner(lo);
    m_sceneBounds.GetMaxCorner(hi);
    const VS_Vector a = V.TransformVector(hi);
    const VS_Vector b = V.TransformVector(lo);
    // Depth in front of the camera is negative z. Corners at depths 2000 and 6000 give a near
    // plane of 1750 and a far plane of 6750, leaving an eighth of slack at each end. The near
    // plane is held between 1 and 3500 and the far plane is at least 4500, so far always exceeds
    // near, even for a scene behind the camera.
    const double nearPlane = std::max(std::min(-0.875 * double(a.z), 3500.0), 1.0);
    const double farPlane = std::max(-1.125 * double(b.z), 4500.0);
    double fov = m_camera ? m_camera->GetFOVValueAt(frame) : kFOVWithoutCamera;
    fov = std::clamp(fov, std::min(m_current.lowestFOV, m_current.highestFOV), m_current.highestFOV);
    // Half the height of the near plane: a field of view of 90 degrees makes it equal to
    // nearPlane. The frustum is as wide as it is high, so the aspect ratio plays no part in it.
    const double h = nearPlane * std::tan(fov / 2.0 * kPi / 180.0);
    CalcZoomFactor();
    VS_Matrix F;
    F.FrustumMatrix(float(-h), float(h), float(h), float(-h), float(nearPlane), float(farPlane));
    return F * GetGrabberMatrix();
}

// ---- side and top views ---------------------------------------------------------

VS_Matrix VL_SideView::GetProjectionMatrix(double) const
{
    CalcZoomFactor();
    const double W = UT_COORDINATE_WORLD_SIZE;
    const double r = m_aspectRatio;
    VS_Vector lo, hi;
    m_sceneBounds.GetMinCorner(lo);
    m_sceneBounds.GetMaxCorner(hi);
    // A scene 500 deep gives d = 1501 and a far plane at 3002, while its farthest point lies 1500
    // from the eye that GetViewMatrix places.
    const double d = orthoDepth(double(hi.x) - double(lo.x));
    VS_Matrix O;
    O.OrthoMatrix(float(-W * r), float(W * r), float(W), float(-W), 1.0f, float(2 * d));
    return O * GetGrabberMatrix();
}

VS_Matrix VL_SideView::GetViewMatrix(double) const
{
    if (!m_camera)
        return VS_Matrix::CreateIdentity();
    VS_Vector hi;
    m_sceneBounds.GetMaxCorner(hi);
    // The eye stands 1000 beyond the largest x and looks toward negative x, so the whole scene
    // lies past the near plane at 1.
    return lookAt(VS_Vector(hi.x + 1000.0f, 0, 0), VS_Vector(hi.x + 999.0f, 0, 0), VS_Vector(0, 1, 0));
}

VS_Matrix VL_TopView::GetProjectionMatrix(double) const
{
    CalcZoomFactor();
    const double W = UT_COORDINATE_WORLD_SIZE;
    const double r = m_aspectRatio;
    VS_Vector lo, hi;
    m_sceneBounds.GetMinCorner(lo);
    m_sceneBounds.GetMaxCorner(hi);
    const double d = orthoDepth(double(hi.y) - double(lo.y));
    VS_Matrix O;
    // The width stays fixed and the height follows the ratio, the reverse of the side view: at
    // ratio 2 this spans 2W by W, the side view 4W by 2W.
    O.OrthoMatrix(float(-W), float(W), float(W / r), float(-W / r), 1.0f, float(2 * d));
    return O * GetGrabberMatrix();
}

VS_Matrix VL_TopView::GetViewMatrix(double) const
{
    if (!m_camera)
        return VS_Matrix::CreateIdentity();
    VS_Vector hi;
    m_sceneBounds.GetMaxCorner(hi);
    // The line of sight runs along y, so y cannot serve as the up direction; negative z takes its
    // place.
    return lookAt(VS_Vector(0, hi.y + 1000.0f, 0), VS_Vector(0, hi.y + 999.0f, 0), VS_Vector(0, 0, -1));
}

// ---- drawing view -------------------------------------------------------------------

VL_DrawingView::VL_DrawingView()
{
    m_current.baseZoom = 0.94;
    m_current.lowestZoomLevel = -7;
    m_current.highestZoomLevel = 17;
}

VS_Matrix VL_DrawingView::GetProjectionMatrix(double) const
{
    CalcZoomFactor();
    VS_Matrix T = VS_Matrix::CreateIdentity();
    T.TranslateMatrix(float(-m_centerX), float(-m_centerY), 0.0f);
    // A field size that spans nothing would divide by zero: the world size stands in.
    const double field = m_fieldSize > 0 ? double(m_fieldSize) : double(UT_COORDINATE_WORLD_SIZE);
    VS_Matrix S;
    S.ScaleMatrix(float(2.0 / field));
    // The centre moves to the origin before scaling: with centre 100 and field 400, x = 300
    // becomes 200 and then 1, the edge of the normalised range, before the grabber matrix acts.
    return (T * S) * GetGrabberMatrix();
}
