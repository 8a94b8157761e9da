#pragma once
// View transforms: the state of one editing view (pan, zoom, rotation, window
// proportions, bound camera, scene extent) turned into the projection, view
// and grabber matrices of a render context. Matrices are VS_Matrix values on
// row vectors: A × B applies A first, and the step operations (Translate,
// Scale, RotateZ) append on the right, so each step applies after the
// previous ones. The grabber (pan, zoom, rotation, aspect) acts on
// normalised device coordinates and is folded into every projection.
//
// Zoom: level n gives base zoom × (4/3)^n (repeated products); the level is
// clamped into the view point's limits, and written back, whenever the
// factor is recomputed.

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "motion/SP_Cube.h"
#include "render/VL_ViewType.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdint>

class AS_CameraLevelObj;
class AS_CompositionOrder;
class CGraphicOps;

class VL_View {
public:
    struct ViewPoint {
        double offsetX = 0.0;
        double offsetY = 0.0;
        double lowestFOV = 1.0;
        double highestFOV = 150.0;
        int32_t lowestZoomLevel = -14;
        int32_t highestZoomLevel = 14;
        int32_t zoomLevel = 0;
        double baseZoom = 0.99;
        double rotation = 0.0; // degrees
    };

    static constexpr double kZoomStep = 4.0 / 3.0;

    VL_View() = default;
    VL_View(const VL_View&) = default;
    VL_View& operator=(const VL_View&) = default;
    virtual ~VL_View();

    virtual VL_ViewType::ViewType GetViewType() const = 0;
    virtual VS_RGBA GetBackgroundColor() const = 0;
    virtual VS_Matrix GetProjectionMatrix(double frame) const = 0;
    virtual VS_Matrix GetViewMatrix(double frame) const = 0;
    // Uses the cached zoom factor; callers refresh it first.
    virtual VS_Matrix GetGrabberMatrix() const = 0;
    // One level in or out, unclamped until the next recomputation.
    virtual void ZoomOut();
    virtual void ZoomIn();

    GR_Point2d GetViewOffset() const { return GR_Point2d(m_current.offsetX, m_current.offsetY); }
    void SetViewOffset(const GR_Point2d& p) { SetViewOffset(p.x, p.y); }
    void SetViewOffset(double x, double y);
    void ResetViewPosition() { SetViewOffset(0.0, 0.0); }
    void MoveViewPosition(double dx, double dy);

    void SetAspectRatio(double r) { m_aspectRatio = r; }
    double GetAspectRatio() const { return m_aspectRatio; }
    void SetTargetAspectRatio(double r) { m_targetAspectRatio = r; }
    double GetTargetAspectRatio() const { return m_targetAspectRatio; }
    void SetCamera(AS_CameraLevelObj* camera) { m_camera = camera; }
    AS_CameraLevelObj* GetCamera() const { return m_camera; }
    void SetCompositionOrder(AS_CompositionOrder* order) { m_compositionOrder = order; }
    AS_CompositionOrder* GetCompositionOrder() const { return m_compositionOrder; }
    void SetSceneBounds(const SP_Cube& cube) { m_sceneBounds = cube; }
    const SP_Cube& GetSceneBounds() const { return m_sceneBounds; }

    void ResetZoom();
    void CalcZoomFactor() const;
    double GetCurrentZoomFactor() const;
    // Whole steps of 4/3 towards the factor; 1 resets the level. A factor
    // that is not finite or not above 0 changes nothing; stepping stops at
    // the level limits.
    void ZoomByFactor(double factor);
    // Centres the rectangle (device pixels) and zooms so it fills the window.
    void ZoomToRect(CGraphicOps* ops, const UT_Rect& rect);
    // Zooms one level keeping the content under the device point in place.
    void ZoomWithFixedPoint(CGraphicOps* ops, const UT_Point& point, bool zoomIn, int frame);
    void ZoomInWithFixedPoint(CGraphicOps* ops, const UT_Point& point, int frame);
    void ZoomOutWithFixedPoint(CGraphicOps* ops, const UT_Point& point, int frame);
    // Exchanges the current and alternate view points.
    void SwitchViews();

    // Makes this the view of ops's renderer part and sets its projection and
    // view matrices for the frame.
    void SetupGraphicOps(CGraphicOps& ops, int frame);

    ViewPoint& CurrentViewPoint() { return m_current; }
    const ViewPoint& CurrentViewPoint() const { return m_current; }
    ViewPoint& AlternateViewPoint() { return m_alternate; }
    int32_t GetZoomLevel() const { return m_current.zoomLevel; }
    void SetZoomLevel(int32_t level);
    double GetRotation() const { return m_current.rotation; }
    void SetRotation(double degrees) { m_current.rotation = degrees; }
    bool IsZoomDirty() const { return m_zoomDirty; }

protected:
    // Identity, Translate(offset), Scale(z, z, 1).
    VS_Matrix offsetAndZoom() const;
    // offsetAndZoom, then rotation, aspect stretch and frame fitting.
    VS_Matrix fullGrabber() const;
    // The drawing view's background, shared with the camera view.
    static VS_RGBA preferenceBackground();

    SP_Cube m_sceneBounds;
    AS_CameraLevelObj* m_camera = nullptr;
    AS_CompositionOrder* m_compositionOrder = nullptr;
    double m_aspectRatio = 1.0;
    double m_targetAspectRatio = 1.0;
    mutable bool m_zoomDirty = true;
    mutable double m_zoomFactor = 1.0;
    mutable ViewPoint m_current;
    ViewPoint m_alternate;
};

class VL_CameraView : public VL_View {
public:
    enum FixedViewPoint { NoFixedViewPoint = 0 };

    VL_CameraView() = default;
    // Both view points take base zoom; the fixed view point is not kept.
    VL_CameraView(FixedViewPoint, float baseZoom);

    VL_ViewType::ViewType GetViewType() const override { return VL_ViewType::CameraView; }
    VS_RGBA GetBackgroundColor() const override { return preferenceBackground(); }
    // Without a camera: identity view and a 45 degree field of view.
    VS_Matrix GetProjectionMatrix(double frame) const override;
    VS_Matrix GetViewMatrix(double frame) const override;
    VS_Matrix GetGrabberMatrix() const override { return fullGrabber(); }

    static constexpr double kFOVWithoutCamera = 45.0;
};

class VL_SideView : public VL_View {
public:
    VL_ViewType::ViewType GetViewType() const override { return VL_ViewType::SideView; }
    VS_RGBA GetBackgroundColor() const override { return VS_RGBA(255, 255, 224, 0); }
    VS_Matrix GetProjectionMatrix(double frame) const override;
    VS_Matrix GetViewMatrix(double frame) const override;
    VS_Matrix GetGrabberMatrix() const override { return offsetAndZoom(); }
};

class VL_TopView : public VL_View {
public:
    VL_ViewType::ViewType GetViewType() const override { return VL_ViewType::TopView; }
    VS_RGBA GetBackgroundColor() const override { return VS_RGBA(255, 255, 224, 0); }
    VS_Matrix GetProjectionMatrix(double frame) const override;
    VS_Matrix GetViewMatrix(double frame) const override;
    VS_Matrix GetGrabberMatrix() const override { return offsetAndZoom(); }
};

class VL_DrawingView : public VL_View {
public:
    // Base zoom 0.94 and levels -7 to 17 for the current view point only.
    VL_DrawingView();
    VL_DrawingView(const VL_DrawingView&) = default;
    VL_DrawingView& operator=(const VL_DrawingView&) = default;

    VL_ViewType::ViewType GetViewType() const override { return VL_ViewType::DrawingView; }
    VS_RGBA GetBackgroundColor() const override { return preferenceBackground(); }
    VS_Matrix GetProjectionMatrix(double frame) const override;
    VS_Matrix GetViewMatrix(double) const override { return VS_Matrix::CreateIdentity(); }
    VS_Matrix GetGrabberMatrix() const override { return fullGrabber(); }

    // Drawing units spanning the normalised device square; creators set it.
    int32_t m_fieldSize = 5000;
    double m_centerX = 0.0;
    double m_centerY = 0.0;
};
