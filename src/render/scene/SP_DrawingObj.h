#pragma once
// Scene-planning gizmos: short-lived drawing objects built on the stack for
// one draw into the visual builder of the render context's renderer part,
// under the model matrix the caller set. Packed colours (red in the low
// byte) go through CGraphicOps::ApplyColor so washes and highlights apply
// and, while picking, every colour becomes the pick colour of the object.
//
// SP_DrawingObj keeps the picking bookkeeping; SP_ElementDrawingObj draws an
// element's frame; SP_RendUtils holds the markers and the transform
// decomposition of the interactive transform tools.

#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <vector>

class AS_BaseLevelElement;
class CAnimationSetObj;
class CGraphicOps;
class GR_PickableObj;
class VS_CanvasObjBuilder;

class SP_DrawingObj {
public:
    SP_DrawingObj() = default;
    virtual ~SP_DrawingObj();

    static void SetColor(VS_CanvasObjBuilder* builder, VS_RGBA colour);
    // Black through the colour transform; while picking the current pick
    // colour (nothing without a picking transform).
    static void SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops);
    // Null unless picking; otherwise opens the object (taking it) on the
    // picking transform and answers the visual builder in its colour. Marks
    // may nest: each EndBuilder closes the last one opened.
    VS_CanvasObjBuilder* MakeBuilder(CGraphicOps& ops, GR_PickableObj* object);
    void EndBuilder(CGraphicOps& ops, VS_CanvasObjBuilder* builder);

    // Set by the user when the render context is in its scene picking pass.
    bool m_picking = false;

protected:
    GR_PickingColorTransform::Context m_pickContext{};
    bool m_pickOpen = false;
    // Contexts of the marks a nested mark was opened inside.
    std::vector<GR_PickingColorTransform::Context> m_outerContexts;
};

// An element's frame at a frame, in the element's model space.
class SP_ElementDrawingObj : public SP_DrawingObj {
public:
    SP_ElementDrawingObj(AS_BaseLevelElement* element, const GR_Rect2d& rect);
    ~SP_ElementDrawingObj() override;

    void DrawSelectionBox(CGraphicOps& ops, int frame, bool highlighted);
    void DrawOnTopView(CAnimationSetObj* project, CGraphicOps& ops, int frame);
    void DrawOnSideView(CAnimationSetObj* project, CGraphicOps& ops, int frame);

private:
    bool inRange(int frame) const;
    void drawEdgeView(CAnimationSetObj* project, CGraphicOps& ops, int frame);

    AS_BaseLevelElement* m_element;
    GR_Rect2d m_rect;
};

namespace SP_RendUtils {
// Packs red, green and blue the way ApplyColor reads them.
constexpr unsigned long Pack(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

// The model matrix of the visual canvas, or the context's without one.
VS_Matrix CurrentModelMatrix(CGraphicOps& ops);
void DrawFixedSizeFilledSquare(CGraphicOps& ops, VS_Vector& p, double angle, VS_RGBA colour, double size);
void ScreenSizeToWorld(CGraphicOps& ops, VS_Vector& p, int dx, int dy, VS_Vector& out);
// A filled triangle 8 pixels wide centred on p, pointing up.
void DrawAnchor(CGraphicOps& ops, VS_Vector& p);
// About 7 pixels in radius at every zoom, facing the viewer; size is unused.
void DrawPivotPoint(CGraphicOps& ops, VS_Vector& p, VS_RGBA colour, double size, bool filled);
// A transform made in world space as changes of a peg's or camera's
// properties: translation out; rotation and skew (degrees) and scale carry
// the current values in and the changes out (rotation and skew in
// (-180, 180], scale as ratios, 1 where the current scale is 0).
void GetEquivalentTransform(CGraphicOps& ops, const VS_Matrix& levelModel, const VS_Matrix& levelMatrix,
                            const VS_Vector& offset, const VS_Vector& scaleCentre, const VS_Vector& rotationCentre,
                            bool flipX, bool flipY, const VS_Matrix& worldTransform, VS_Vector& translation,
                            double& rotation, double& skew, VS_Vector& scale);
} // namespace SP_RendUtils
