#pragma once
// Drawing decorators: how every view, tool and export draws a drawing object.
// The factory binds the object to the shared decorator of its kind; the
// decorator walks the object's parts and hands each vector layer, bitmap
// payload or text layer to the renderer adaptor of the render context's
// renderer part. A returned decorator is used at once: the next GetDecorator
// of the same kind rebinds it. Each Draw reads its object's node lists
// before drawing any child, so a child drawn through a decorator of the same
// kind (a text layer's glyph drawing) does not disturb it.

#include "core/geometry/VS_RGBA.h"

class CGraphicOps;
class GR_BitmapDrawingObj;
class GR_DrawingObj;
class GR_GraphicOpsColorTransform;
class GR_PageElementObj;
class GR_PageObj;
class GR_VectorDrawingObj;

class GR_DrawingObjDecoratorBase {
public:
    virtual ~GR_DrawingObjDecoratorBase();
    virtual void Draw(CGraphicOps& ops) = 0;
    virtual void DrawOutline(CGraphicOps& ops, VS_RGBA colour) = 0;
    virtual void DrawOutline(CGraphicOps& ops, VS_RGBA colour, float width) = 0;
};

// Layers bottom-up, then text layers bottom-up; both top-down inside a
// flattened group.
class GR_VectorDrawingDecorator : public GR_DrawingObjDecoratorBase {
public:
    void Bind(GR_VectorDrawingObj* drawing) { m_drawing = drawing; }
    void Draw(CGraphicOps& ops) override;
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour) override { DrawOutline(ops, colour, 1.0f); }
    // Stroke centre lines and text outlines, through a layer renderer of its own.
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour, float width) override;

private:
    GR_VectorDrawingObj* m_drawing = nullptr;
};

// Draws the payload when it holds an image; its frame as the outline.
class GR_BitmapDrawingDecorator : public GR_DrawingObjDecoratorBase {
public:
    void Bind(GR_BitmapDrawingObj* drawing) { m_drawing = drawing; }
    void Draw(CGraphicOps& ops) override;
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour) override;
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour, float) override { DrawOutline(ops, colour); }

private:
    GR_BitmapDrawingObj* m_drawing = nullptr;
};

// The sheet (unless the frame renderer draws, or while picking objects or
// page elements), then the elements back to front.
class GR_PageDrawingDecorator : public GR_DrawingObjDecoratorBase {
public:
    void Bind(GR_PageObj* page) { m_page = page; }
    void DrawPage(CGraphicOps& ops);
    void Draw(CGraphicOps& ops) override;
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour) override { DrawOutline(ops, colour, 1.0f); }
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour, float width) override;

private:
    GR_PageObj* m_page = nullptr;
};

// Background in the style's colour, content clipped to it, border in the
// element's pen colour. Object picking (pick mode 2) skips the background
// and makes the border one pickable; page-element picking (4) makes the
// background and the border pickables of the element and skips the content.
class GR_PageElementDrawingDecorator : public GR_DrawingObjDecoratorBase {
public:
    void Bind(GR_PageElementObj* element) { m_element = element; }
    void Draw(CGraphicOps& ops) override;
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour) override { DrawOutline(ops, colour, 1.0f); }
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour, float width) override;
    void DrawGeneratedVectorDrawing(CGraphicOps& ops, GR_VectorDrawingObj* drawing,
                                    GR_GraphicOpsColorTransform* transform);

private:
    GR_PageElementObj* m_element = nullptr;
};

class GR_DrawingObjDecoratorFactory {
public:
    // Null for null and for kinds without a decorator.
    static GR_DrawingObjDecoratorBase* GetDecorator(GR_DrawingObj* drawing);
    static GR_PageElementDrawingDecorator* GetDecorator(GR_PageElementObj* element);
};
