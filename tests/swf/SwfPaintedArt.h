#pragma once
// Drawings for the SWF export's tests, made as a user makes them: strokes
// entered through the edit facade in one batch, each batch in a layer of its
// own, and squares whose inside is painted. Only the vector library is
// needed, so the export's ThreadSanitizer program can use them too.
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include <vector>

namespace swfart {

using Points = std::vector<GR_Point2d>;

// A new layer above the drawing's others.
inline GR_Layer* NewLayer(GR_VectorDrawingObj& d)
{
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    const unsigned count = d.GetRootnode() ? d.GetRootnode()->CountImmediateChildren() : 0;
    d.InsertNodeAt(UT_NodePosition{0, count}, *new GR_LayerNode(layer));
    return layer;
}

// One batch of strokes into a new layer of the drawing. With curved, a path
// of four points is one curve between its ends, the middle two its controls.
inline GR_Layer* Strokes(GR_VectorDrawingObj& d, const std::vector<Points>& paths, const GR_LineStyle& style,
                         bool curved = false)
{
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&d);
    GR_Layer* layer = NewLayer(d);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (const Points& path : paths) {
        GR_StrokeData data;
        if (curved && path.size() == 4) {
            data.Append(path[0], true);
            data.Append(path[1], false);
            data.Append(path[2], false);
            data.Append(path[3], true);
        } else {
            for (const GR_Point2d& p : path)
                data.Append(p, true);
        }
        data.SetLineStyle(style);
        access.Insert(data, layer);
    }
    access.EndOperations(true);
    return layer;
}

// The face at p: of the contours holding it (outlines aside), the least.
inline const GR_Contour* FaceAt(const GR_Layer* layer, const GR_Point2d& p)
{
    const GR_Contour* best = nullptr;
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        const GR_Contour* c = *it;
        if (!c->IsOutlineContour() && c->IsContaining(p, GR_Constants::FillType(0)) &&
            (!best || c->GetArea() < best->GetArea()))
            best = c;
    }
    return best;
}

// A square ring about (x, y) in a layer of its own, its inside painted with
// the fill; false when no face holds its centre.
inline bool Square(GR_VectorDrawingObj& d, double x, double y, double half, UT_SharedPtr<GR_Color> fill,
                   const GR_LineStyle& style)
{
    GR_Layer* layer = Strokes(
        d, {{{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}, {x - half, y - half}}},
        style);
    const GR_Contour* face = FaceAt(layer, GR_Point2d(x, y));
    if (!face)
        return false;
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&d);
    access.SetContourColor(const_cast<GR_Contour*>(face), fill);
    return true;
}

} // namespace swfart
