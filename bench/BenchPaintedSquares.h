// What the scene benchmarks build their elements from: a palette of eight
// solid colours and drawings of one painted square each.
#pragma once

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include <cstdint>
#include <vector>

// A new palette of eight solid colours in the list; the colours in order.
inline std::vector<CM_Color*> AddEightColourPalette(CM_PaletteList& palettes, CM_Palette*& palette)
{
    palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
    const CM_StyleId style = palette->GetCurrentStyleId();
    std::vector<CM_Color*> colours;
    for (int i = 0; i < 8; ++i) {
        auto* c = new CM_Color(style, UT_String("c"), CM_Color::Solid, 0, false);
        c->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(uint8_t(30 * i), uint8_t(200 - 20 * i), 90, 255)));
        palette->AddColor(c);
        colours.push_back(c);
    }
    return colours;
}

// One layer in the drawing holding a square of the given half side around
// the origin, painted in the colour.
inline void PaintSquare(GR_VectorDrawingObj& drawing, double half, CM_Color* colour, CGraphicOps& scratch)
{
    GR_DrawingAccess access(&scratch);
    access.SetCurrentDrawing(&drawing);
    auto* layer = new GR_Layer(&drawing, GR_Layer::General);
    drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    GR_StrokeData data;
    for (const GR_Point2d& p :
         std::vector<GR_Point2d>{{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}})
        data.Append(p, true);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(data, layer);
    access.EndOperations(true);
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
        if (!(*it)->IsOutlineContour()) {
            UT_SharedPtr<GR_Color> paint = GR_Color::CreateWith(colour->GetColorId());
            access.SetContourColor(*it, paint);
            break;
        }
}
