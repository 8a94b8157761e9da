#pragma once
// Pencil lines (centre-line strokes with a visible line of type 3 or 4)
// become brush shapes: the lines of one layer and one colour are rendered at
// their thickness, traced, fitted and inserted as filled outlines into a new
// brush layer directly above their layer; each line stays where it was as an
// invisible edge. With undo for the selected lines ("Convert Pencil Lines to
// Brush"), or without undo for every line of a drawing (export).

class CGraphicOps;
class CPenStyle;
class DT_ToolContext;
class GR_DrawingAccess;
class GR_VectorDrawingObj;

class DT_PencilToBrush {
public:
    // A vector context whose selection holds line strokes, one of them a
    // pencil line of the current drawing.
    static bool WouldPerformWork(DT_ToolContext& context);
    // The selected pencil lines, as one undo step; the pen's smoothing sets
    // the outline fitting. The new shapes end up selected.
    static void ConvertPencilToBrush(DT_ToolContext& context, const CPenStyle& pen);
    // Every pencil line of the drawing, through access, without undo or
    // selection; its own vectorisation canvas, the finest fitting.
    static void ConvertAllPencilsToBrushNoUndo(GR_VectorDrawingObj* drawing, CGraphicOps* ops,
                                               GR_DrawingAccess* access);
};
