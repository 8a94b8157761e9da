#pragma once
// Building blocks of the software rasteriser's test frames: outlines, filled
// polygons and stroked lines in layers of their own.
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"

#include <vector>

namespace srscene {

using Outline = std::vector<SR_Point>;

// Straight colour components, premultiplied as the canvas keeps them.
inline SR_Colour Premul(float r, float g, float b, float a)
{
    return SR_Colour(b * 255 * a, g * 255 * a, r * 255 * a, a);
}

inline Outline Rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

inline SR_Polygon* Polygon(const std::vector<Outline>& outlines, SR_Shader* shader)
{
    auto* p = new SR_Polygon(false, shader);
    for (const Outline& o : outlines) {
        p->OpenOutline();
        for (const SR_Point& q : o)
            p->Add(q.x, q.y);
        p->CloseOutline();
    }
    return p;
}

inline SR_DrawingLayer* Layer(SR_Polygon* p)
{
    auto* l = new SR_DrawingLayer;
    l->GetPolygonContainer().Add(p);
    return l;
}

inline SR_DrawingLayer* Strokes(const std::vector<Outline>& lines, float halfWidth, bool round, const SR_Colour& c)
{
    auto* l = new SR_DrawingLayer;
    SR_PolyLineContainer& g = l->GetPolyLineContainer(1);
    g.SetColour(c);
    for (const Outline& pts : lines) {
        auto* line = new SR_PolyLine(halfWidth, nullptr, round);
        for (const SR_Point& p : pts)
            line->Add(p);
        g.Add(line);
    }
    return l;
}

} // namespace srscene
