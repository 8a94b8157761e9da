#pragma once
// The camera gizmo of the camera, top and side views: the camera frame with
// its field-of-view handle (or a point and frustum pyramid for a camera in
// front of the viewer), the field-of-view wedge in the top and side views,
// and the geometry the camera's composition and the tools need.
//
// The camera looks along -z; fov is its field of view in degrees at the
// frame drawn (10 to 150) and aspect is resolution width / height.

#include "render/scene/SP_DrawingObj.h"
#include "render/VL_ViewType.h"

class AS_CameraLevelObj;
class SP_Cube;
class UT_Point;

class SP_CameraDrawingObj : public SP_DrawingObj {
public:
    SP_CameraDrawingObj(AS_CameraLevelObj* camera, AS_CameraLevelObj* viewCamera);
    ~SP_CameraDrawingObj() override;

    // 400 / tan(fov/2): where the 800-unit frustum base fills the view.
    double CalculateFrustumDepth(double frame);
    // Camera view: the frustum marker under the camera's parents; top and
    // side views: reset; other views: unchanged.
    void GetBoundingCube(SP_Cube& cube, double frame, VL_ViewType::ViewType view);
    // The handle's x offset from the camera: -0.9a at 10°, 0 at 80°, +0.9a at
    // 150°, a = 4000·tan(fov/2).
    double HandleWorldPosFromFOV(double fov);
    // The angle for a handle dragged to the pointer, within 10 to 150; the
    // current angle when the frame's edge spans less than a pixel.
    double FOVFromHandleScreenPos(CGraphicOps* ops, double fov, UT_Point* pointer);
    // The half-angle (radians) after the model transform M.
    double GetEffectiveFOV(double halfAngle, bool vertical, VS_Matrix& m);

    void DrawCamera(CGraphicOps& ops, short frame, bool selected, bool isViewCamera, bool isDefaultCamera, bool fill);
    void DrawInCameraView(VS_CanvasObjBuilder* builder, CGraphicOps& ops, short frame, bool selected,
                          bool isViewCamera, bool fill);
    void DrawInTopView(VS_CanvasObjBuilder* builder, CGraphicOps& ops, short frame);
    void DrawInSideView(VS_CanvasObjBuilder* builder, CGraphicOps& ops, short frame);

private:
    double aspect() const;
    VS_Vector position() const;
    void drawWedge(VS_CanvasObjBuilder* builder, CGraphicOps& ops, short frame, bool side);

    AS_CameraLevelObj* m_camera;
    AS_CameraLevelObj* m_viewCamera;
};
