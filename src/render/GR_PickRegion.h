#pragma once
// The box of window pixels a picking pass is drawn for, while it is drawn on
// a canvas: the layer renderer then replays only the shapes that can reach it
// (a click needs a few pixels, not the whole window). GUI thread only, like
// the renderers that read it.

#include "core/geometry/UT_Rect.h"

class VS_Canvas;
class VS_Vector;

namespace GR_PickRegion {
// Both edges of the box included; one canvas at a time.
void Set(const VS_Canvas* canvas, const UT_Rect& box);
void Clear(const VS_Canvas* canvas);
// The box drawn for on this canvas, or null when every pixel counts.
const UT_Rect* For(const VS_Canvas* canvas);
// The model-space box (x and y) whose shapes can reach the canvas's pick
// region under its current matrices, widened by a margin for line widths and
// points. False (no culling) without a region, or when the matrices are not a
// plain 2D mapping that can be inverted.
bool ModelBox(VS_Canvas& canvas, VS_Vector& min, VS_Vector& max);
} // namespace GR_PickRegion
