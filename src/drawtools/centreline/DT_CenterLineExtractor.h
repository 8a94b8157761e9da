#pragma once
// Filled shapes become their centre lines: the selected areas of the current
// drawing (every filled area when nothing is selected) are flattened,
// triangulated and walked along their middles by the vector library's
// extractor; the lines take the pen's size and colour in a new layer of
// type 9 and end up selected, the areas are deleted. One undo step
// "Extract Centre Line"; selected pencil lines stay selected.

class DT_Selection;
class DT_ToolContext;

class DT_CenterLineExtractor {
public:
    static void ExtractCenterLine(DT_ToolContext& context);
    // The vector context's selection (null for another context).
    static DT_Selection* SafeSelectionForDrawing(DT_ToolContext& context);
};
