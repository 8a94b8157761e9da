#pragma once
// Cell payloads for the drag-data harnesses: what a copy of a scene's cells
// carries, and the drop of such a payload into a new scene of the sample
// project (elements built, sequences dropped, the scene used and stored).

#include <memory>

class CAnimationSetObj;
class CDopeSheetObj;
class DD_DragObject;

namespace vzfuzz {

// The sample project the payloads come from and drop into (made once).
CAnimationSetObj* PayloadProject();

// The cells of every element of scene (frames 0 to 2) as a copy captures
// them, with or without all drawings.
// With bitmaps the payload carries the list of the bitmap files its drawings
// use, as a drag out of the exposure sheet does.
std::unique_ptr<DD_DragObject> CaptureCells(CDopeSheetObj& scene, bool all, bool bitmaps = false);
// Drops object's cells into a new scene of the sample project. A drop is
// documented never to raise: whatever escapes is a fault.
void DropCells(DD_DragObject& object);

} // namespace vzfuzz
