#pragma once
// Feathering the outer edges of the selected filled areas: around each area
// a number of rings of growing width in transparent variants of the area's
// colour (created in its palette when missing), so the colour fades out
// towards the empty canvas. Each ring is drawn as thick lines along the
// area's outer edges, traced back into outlines and placed in a layer under
// the area, which is rebuilt above its rings. One undo step "Feather
// Edges"; a cancel through the progress takes back all of it and leaves
// the undo and redo lists as they were.

#include "core/base/UT_Node.h"
#include "document/colour/CM_ColorDefs.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_Geometry.h"

#include <map>
#include <vector>

class DT_DrawingSelection;
class DT_ToolContext;
class GR_Contour;
class UT_Progress;

class DT_EdgeSoftener {
public:
    // One edge of a selected area: its data with the colour away from the
    // area removed, whether it borders empty canvas, and the placement of
    // the area's colour on it.
    struct StrokeInfo {
        StrokeInfo() = default;
        StrokeInfo(const GR_StrokeData& data, bool outer, const GR_Matrix2x3& matrix)
            : m_data(data), m_outerEdge(outer), m_matrix(matrix)
        {
        }
        StrokeInfo(const StrokeInfo& o) = default;
        StrokeInfo& operator=(const StrokeInfo& o) = default;

        GR_StrokeData m_data;
        bool m_outerEdge = false;
        GR_Matrix2x3 m_matrix;
    };
    // By layer position, then by the area colour's id.
    using ColourGroups = std::map<CM_ColorId_t, std::vector<StrokeInfo>>;
    using WorkMap = std::map<UT_NodePosition, ColourGroups>;

    // The opacity of ring k of rings (k = rings is the widest), in hundredths.
    static float RingAlpha(int rings, int k);

    // Feathers the selected areas of the current drawing; rings: the number
    // of rings, width: the width step in model units.
    static void SoftenEdges(DT_ToolContext& context, int rings, int width, UT_Progress* progress);
    // Records the selected edge strokes of one contour; box grows by each
    // edge's box and the rings' reach. Returns whether any was recorded.
    static bool AddContour(GR_Contour* contour, GR_Box2d& box, WorkMap& work, const DT_DrawingSelection& selection,
                           bool* empty, int rings, int width);
};
