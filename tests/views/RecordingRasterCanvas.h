/*
 * Captures what drawing code sends to a canvas, so that tests can inspect it as data or turn it
 * into an image. The setters leave the bound vertices, colour and width as state, which
 * RenderVertices combines with the matrices into one stored primitive. Shade later replays the
 * stored primitives and needs neither the vertex arrays nor the matrices.
 */
#pragma once
// A software-raster canvas that keeps every line primitive drawn on it (its
// kind, width, colour and device points, through the current model and
// projection matrices) and can shade them with the software rasteriser.
// The render context ops maps world units to device pixels; the canvas reads
// its window from it.

#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "core/geometry/VS_Matrix.h"
#include "vector/graphics/CGraphicOps.h"

#include <QImage>
#include <QPointF>

#include <vector>

class RecordingRasterCanvas : public SR_BitMapCanvasQImage {
public:
    struct Primitive {
        unsigned kind = 0; // VS_CanvasObjBuilder::PrimitiveKind
        float width = 1.0f;
        VS_RGBA colour;
        std::vector<QPointF> points; // device pixels
    };

    RecordingRasterCanvas(unsigned width, unsigned height)
    {
        Create(width, height, 32);
        SetWindowPos(0, 0, width, height);
    }

    // Only the pointer is kept, so the vertices must stay alive until the draws that use them are
    // done.
    void SetArray(VS_Vector* vertices, unsigned long, VS_RGBA colour) override
    {
        m_bound = vertices;
        m_colour = colour;
    }
    void SetArrays(VS_Vector* vertices, VS_RGBA* colours) override
    {
        m_bound = vertices;
        // One colour is kept per primitive: the first entry stands for the whole array, and a null
        // array gives black.
        m_colour = colours ? colours[0] : VS_RGBA(0, 0, 0, 255);
    }
    void SetColor(VS_RGBA colour) override { m_colour = colour; }
    void ClearArrays() override { m_bound = nullptr; }
    void SetLineWidthImpl(float width) override { m_width = width; }
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*,
                        const VS_CanvasTextureObj*) override
    {
        // With no vertices bound, as after ClearArrays, the draw leaves no record.
        if (!m_bound)
            return;
        Primitive p;
        p.kind = kind;
        p.width = m_width;
        p.colour = m_colour;
        const VS_Matrix m = m_model * m_projection;
        for (unsigned i = first; i < first + count; ++i) {
            const VS_Vector ndc = m.TransformVector(m_bound[i]);
            // Maps -1..1 to the window and flips y, so that y = 1 lands on the top edge. In a 200
            // by 100 window at the origin, (0, 0) becomes (100, 50) and (-1, 1) becomes (0, 0).
            p.points.emplace_back(m_x + (ndc.x + 1.0) * 0.5 * GetWidth(), m_y + (1.0 - ndc.y) * 0.5 * GetHeight());
        }
        primitives.push_back(std::move(p));
    }
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override
    {
        ++begins;
        return SR_BitMapCanvasQImage::BeginDraw(backBuffer, clear, copyFront);
    }
    void EndDraw(bool swap) override
    {
        ++ends;
        SR_BitMapCanvasQImage::EndDraw(swap);
    }
    bool RestoreOverlay() override
    {
        // The base class is not called; the test picks the result through restoreAnswer.
        ++restores;
        return restoreAnswer;
    }

    // Shades the kept line primitives (line lists and polylines) on white.
    QImage Shade()
    {
        SetBackground(VS_RGBA(255, 255, 255, 255));
        // The qualified call skips the override above, so shading does not change begins, and the
        // matching EndDraw does not change ends.
        SR_BitMapCanvasQImage::BeginDraw(false, true, false);
        SR_LayerContainer tree;
        for (const Primitive& p : primitives) {
            // Colour is set on the line container, so each primitive gets a layer of its own.
            auto* layer = new SR_DrawingLayer;
            SR_PolyLineContainer& lines = layer->GetPolyLineContainer(1);
            lines.SetColour(SR_Colour(p.colour));
            auto add = [&](size_t from, size_t to) {
                // Half the width is passed: a primitive of width 3 gives 1.5.
                auto* line = new SR_PolyLine(p.width * 0.5f, nullptr, false);
                for (size_t i = from; i < to; ++i)
                    line->Add(SR_Point(float(p.points[i].x()), float(p.points[i].y())));
                lines.Add(line);
            };
            if (p.kind == VS_CanvasObjBuilder::LineList) {
                // Points pair up as separate segments: five points give 0-1 and 2-3, and the last
                // is dropped. Writing the test as i + 1 avoids unsigned wrap-around when there are
                // no points.
                for (size_t i = 0; i + 1 < p.points.size(); i += 2)
                    add(i, i + 2);
            } else if (p.kind == VS_CanvasObjBuilder::Polyline) {
                add(0, p.points.size());
            }
            tree.Add(layer);
        }
        SR_ShadeFrame(*this, tree, SR_Options(), false, true);
        SR_BitMapCanvasQImage::EndDraw(false);
        return GetImage()->convertToFormat(QImage::Format_RGB32);
    }

    std::vector<Primitive> primitives;
    int begins = 0, ends = 0, restores = 0;
    bool restoreAnswer = true;

private:
    VS_Vector* m_bound = nullptr;
    VS_RGBA m_colour{0, 0, 0, 255};
    float m_width = 1.0f;
};
