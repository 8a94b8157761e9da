#pragma once
// Drawings for the harnesses: sample drawings the seeds are made from, and
// the use every accepted drawing or text gets (walk, lay out, one edit
// through the edit facade, store and read again).

#include <string>

class GR_TextLayer;
class GR_VectorDrawingObj;

namespace vzfuzz {

// A drawing with filled overlapping squares, a curve, a group and a text.
GR_VectorDrawingObj* SampleDrawing();
// A text of a few formatted runs over two paragraphs.
void FillSampleText(GR_TextLayer& text);

// Walks every layer and text, makes one batch edit (a line across the
// drawing's box, cut against every stroke it crosses), stores the result and
// reads it back.
void UseDrawing(GR_VectorDrawingObj& drawing);
// Lays the text out (lines, positions, caret, outlines), edits it and
// stores and reads it back.
void UseText(GR_TextLayer& text);

} // namespace vzfuzz
