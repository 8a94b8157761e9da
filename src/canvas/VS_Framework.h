#pragma once
// The canvas framework: the one factory of canvases and shaders for the
// running program. At start-up the application makes one back end's framework
// current (CreateOpenGLFramework or CreateCoreGraphicsFramework); views,
// renderers and the colour model then ask VS_Framework::m_pInst for canvases
// and for the shaders that paint gradient and texture fills.
//
// The back ends live above this file's library: each registers a maker for
// its framework at static initialisation (RegisterFrameworkMaker), and the
// Create...Framework functions make the registered framework current.

#include "canvas/VS_Shader.h"

#include <functional>
#include <vector>

class BM_VZTBitmap;
class CM_Color;
class VS_Canvas;
class VS_CanvasObjBuilder;

class VS_Framework {
public:
    enum Kind { OpenGL = 0, CoreGraphics = 1 };

    virtual ~VS_Framework() = default;
    // A new on-screen canvas of the back end.
    virtual VS_Canvas* CreateCanvas() = 0;
    // A new off-screen canvas of the back end.
    virtual VS_Canvas* CreateBitmapCanvas() = 0;
    // A picking canvas (VS_PickingCanvas) of that size, swap flag off.
    virtual VS_Canvas* CreatePickingCanvas(long width, long height);
    virtual void DestroyCanvas(VS_Canvas* canvas) = 0;
    // A VS_GradientShader on the colour (not owned).
    virtual VS_Shader* CreateGradientShader(CM_Color* colour);
    // A VS_TextureShader on the payload (not owned).
    virtual VS_Shader* CreateTextureShader(BM_VZTBitmap* bitmap);
    // The largest texture edge the back end accepts.
    virtual unsigned MaximumTileSize() = 0;

    // Make the back end's framework current. The OpenGL maker answers
    // whether its entry points could be bound; false when no framework of
    // the kind is registered.
    static bool CreateOpenGLFramework();
    static bool CreateCoreGraphicsFramework();
    // Creates nothing: the caller falls back to OpenGL.
    static bool CreateAGGFramework() { return false; }

    // maker returns the back end's framework (kept by the back end, never
    // deleted here) or null when it cannot run.
    using Maker = std::function<VS_Framework*()>;
    static void RegisterFrameworkMaker(Kind kind, Maker maker);

    // The current framework.
    static VS_Framework* m_pInst;
};

// One stop of a gradient: a position (0 to 1) and its colour.
struct VS_GradientStop {
    double position = 0.0;
    VS_RGBA colour;
};

// What the gradient shader needs of a palette colour, resolved for the
// style the render context chooses for it in the current scene. The colour
// model installs the one resolver; without it gradients draw nothing.
class VS_GradientColorResolver {
public:
    virtual ~VS_GradientColorResolver() = default;
    // 1 draws a linear gradient, any other value a circular one.
    virtual int GetColorType(const CM_Color* colour) const = 0;
    // The colour of the gradient at a position (0 to 1).
    virtual VS_RGBA GetColor(CGraphicOps& ops, const CM_Color* colour, double position) const = 0;
    // The ordered stops.
    virtual void GetStops(CGraphicOps& ops, const CM_Color* colour, std::vector<VS_GradientStop>& stops) const = 0;

    static VS_GradientColorResolver* GetInstance() { return s_instance; }
    // Not owned; null removes it.
    static void SetInstance(VS_GradientColorResolver* resolver) { s_instance = resolver; }

private:
    static inline VS_GradientColorResolver* s_instance = nullptr;
};

// The gradient fill of a palette colour, in the colour's own unit space: a
// linear gradient runs along x from position 0 to 1, a circular one outward
// from the origin with the radius as position.
class VS_GradientShader : public VS_Shader {
public:
    explicit VS_GradientShader(CM_Color* colour) : m_colour(colour) {}
    ~VS_GradientShader() override = default;

    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
              unsigned char passMask) override;
    bool GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& outMin,
                          VS_Vector& outMax) const override;
    unsigned UsedMemory() const override { return 100; }

    CM_Color* GetColour() const { return m_colour; }

    // One triangle list: a disc when inner is exactly 0, else a ring, walked
    // over 256 points of the circle with smooth colours from inner to outer.
    static void DrawCircle(VS_CanvasObjBuilder& builder, float inner, float outer, const VS_RGBA& innerColour,
                           const VS_RGBA& outerColour);
    // The point of the ring walk at angle a x pi / 128, on the unit circle.
    static VS_Vector CirclePoint(int a);
    // The largest distance from the origin to a corner of min..max.
    static float Radius(const VS_Vector& min, const VS_Vector& max);

private:
    void DrawLinearGradient(CGraphicOps& ops, VS_Canvas& canvas, VS_ColorTransform* transform, const VS_Vector& min,
                            const VS_Vector& max);
    void DrawCircularGradient(CGraphicOps& ops, VS_Canvas& canvas, VS_ColorTransform* transform,
                              const VS_Vector& min, const VS_Vector& max);

    CM_Color* m_colour;
};
