#pragma once
// The software renderer on a QImage canvas under a drawing view whose model
// units are pixels times a zoom (y up, origin at the canvas centre), and
// drawings with painted rings and lines for it.

#include "render/RenderHelpers.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "document/colour/CM_Texture.h"
#include "render/VL_View.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <QImage>

#include <memory>

namespace sw {

// One image rendered through the adaptor: Begin, draws, End.
struct Soft {
    Soft(GR_RendererAdaptor* adaptor, unsigned width, unsigned height, double zoom = 1.0)
        : w(width), h(height)
    {
        canvas.Create(w, h, 32);
        canvas.SetWindowPos(0, 0, w, h);
        CGraphicOpsRend::Of(ops)->m_adaptor = adaptor;
        ops.SetRenderMode(true);
        ops.SetWindowCoord(0, 0, int(w), int(h));
        view.m_fieldSize = int32_t(w);
        view.CurrentViewPoint().baseZoom = zoom;
        view.SetAspectRatio(double(w) / double(h));
        view.SetTargetAspectRatio(double(w) / double(h));
        ops.AttachPalettes(&pal.list, 0);
    }
    ~Soft() { bound.reset(); }

    void Begin(VS_Canvas* on = nullptr, const VS_RGBA& background = VS_RGBA(255, 255, 255, 255))
    {
        VS_Canvas* target = on ? on : &canvas;
        bound = std::make_unique<GR_GraphicOpsCanvas>(ops, target);
        view.SetupGraphicOps(ops, 0);
        target->SetBackground(background);
        target->BeginDraw(false, true, false);
        Adaptor()->StartNewImage();
    }
    void End()
    {
        Adaptor()->FinishImage();
        VS_RendPart::VisualCanvas(ops)->EndDraw(true);
        bound.reset();
    }
    GR_RendererAdaptor* Adaptor() { return CGraphicOpsRend::Of(ops)->m_adaptor; }
    void Draw(const GR_Layer* layer) { Adaptor()->DrawVector(ops, layer); }

    QRgb At(int x, int y) const { return canvas.GetImage()->pixel(x, y); }
    // The device pixel of a model point.
    GR_Point2d Device(const GR_Point2d& p) const
    {
        GR_Point2d d;
        ops.ModelToDevice(p, d);
        return d;
    }

    unsigned w, h;
    rt::Palettes pal;
    SR_BitMapCanvasQImage canvas;
    CGraphicOps ops;
    VL_DrawingView view;
    std::unique_ptr<GR_GraphicOpsCanvas> bound;
};

// A layer of its own drawing.
struct Art {
    Art() : layer(rt::AddLayer(drawing)) {}
    // A square ring filled with the colour id (model units, centre and half side).
    const GR_Contour* Square(double cx, double cy, double half, const CM_ColorId_t& id)
    {
        rt::AddRing(layer, {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half},
                            {cx - half, cy + half}});
        return Paint(GR_Point2d(cx, cy), GR_Color::CreateWith(id));
    }
    const GR_Contour* Paint(const GR_Point2d& at, const UT_SharedPtr<GR_Color>& colour)
    {
        const GR_Contour* face = rt::FaceAt(layer, at);
        if (face)
            const_cast<GR_Contour*>(face)->SetContourColor(colour);
        return face;
    }
    GR_VectorStroke* Line(const std::vector<GR_Point2d>& pts, const GR_LineStyle& style)
    {
        return rt::AddStroke(layer, rt::Polyline(pts), style);
    }
    GR_VectorDrawingObj drawing;
    GR_Layer* layer;
};

inline int Channel(QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); }

inline int Distance(QRgb a, QRgb b)
{
    int d = 0;
    for (int k = 0; k < 3; ++k)
        d = std::max(d, std::abs(Channel(a, k) - Channel(b, k)));
    return d;
}

} // namespace sw
