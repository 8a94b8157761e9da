// A drawing column for the exposure-sheet benchmarks: frames cells holding
// drawings runs of equal length, each drawing one short stroke.
#pragma once

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

#include <string>

// Needs drawings between 1 and frames, since the run length is their integer quotient. Any
// remainder stays without a drawing at the end of the column: 100 frames and 30 drawings give runs
// of 3, which fill cells 0 to 89 and leave 90 to 99.
inline AS_VectorGraphicLevelObj* AddStrokeColumn(CDopeSheetObj* scene, int index, int frames, int drawings)
{
    AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(
        UT_String(("C" + std::to_string(index)).c_str()), scene->GetNextLevelId());
    scene->AddLevel(level, false);
    level->CreateCells(0, false, frames);
    const int run = frames / drawings;
    for (int d = 0; d < drawings; ++d) {
        const DopeSheetDrawingId id = level->CreateDrawing();
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
        drawing->CreateDrawing();
        // A drawing object of another kind gets no stroke, yet its cells are still set below.
        if (auto* art = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj())) {
            auto* layer = new GR_Layer(art, GR_Layer::General);
            art->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
            GR_StrokeData data;
            // The start point depends on both drawing and column, so strokes differ: drawing 2 of
            // column 3 runs from (2, 3) to (7, 10).
            data.GetPath().Append(GR_Point2d(d, index), true);
            data.GetPath().Append(GR_Point2d(d + 5, index + 7), true);
            data.SetLineStyle(GR_LineStyle());
            auto* stroke = new GR_VectorStroke(data, layer);
            // A refused stroke is not held by the layer, so it is freed here.
            if (!layer->Insert(stroke))
                delete stroke;
        }
        level->SetCellDrawingId(id, static_cast<unsigned>(d * run), static_cast<unsigned>(run));
    }
    return level;
}
