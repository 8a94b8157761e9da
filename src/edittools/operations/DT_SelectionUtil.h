#pragma once
// Operations on the current selection of a vector drawing as a whole: apply
// an affine matrix to it, restack it (to the front, to the back, one step
// forward or backward), group and ungroup it, flatten it into one layer and
// optimize it into as few layers as keep its look. Each records its changes
// through the drawing undo capture and leaves its result selected, with the
// selection backed up.
//
// A layer node is never moved whole: its selected content is copied into a
// new layer node and erased from the old one, so art that shares a layer
// with unselected art splits off. Groups move whole.

#include "core/base/UT_Node.h"
#include "core/strings/UT_String.h"
#include "vector/geometry/GR_Geometry.h"

#include <set>

class DT_DrawingSelection;
class DT_Selection;
class DT_VectorToolContext;
class GR_DrawingAccess;

class DT_SelectionUtil {
public:
    // The stacking-order moves; the values are the page-element command's
    // actions as well.
    enum ZOrderAction : int { kToFront = 0, kForward = 1, kBackward = 2, kToBack = 3 };

    // Applies m to the selected strokes, zones, text layers and page
    // elements. With replace the originals are erased; without, they stay
    // and the transformed copies are selected. The caller wraps the call in
    // an undo mark closed with the same label.
    static void TransformSelection(DT_VectorToolContext& context, DT_Selection& selection, const GR_Matrix2x3& m,
                                   bool replace, const UT_String& label);
    // m placed about the centre of the selection's bounding box.
    static GR_Matrix2x3 BuildSelectionTransformationMatrix(DT_Selection& selection, const GR_Matrix2x3& m);

    // "Bring to Front", "Send to Back", "Bring Forward", "Send Backward":
    // nothing on a locked drawing or an empty selection. Selected page
    // elements alone are restacked when there are any.
    static void SendToFront(DT_VectorToolContext& context, DT_Selection& selection);
    static void SendToBack(DT_VectorToolContext& context, DT_Selection& selection);
    static void UpOneLayer(DT_VectorToolContext& context, DT_Selection& selection);
    static void DownOneLayer(DT_VectorToolContext& context, DT_Selection& selection);
    // Restacks the selected page elements in one undo step; false without any.
    static bool ChangeZOrderOfPageElements(DT_VectorToolContext& context, DT_DrawingSelection& selection,
                                           int action, const UT_String& label);

    // "Group Selection": needs two primary objects; the group alone is then
    // selected.
    static void Group(DT_VectorToolContext& context, DT_Selection& selection);
    // Grouping without undo: the primary objects, in their order, go into a
    // new group node directly above the highest of them, which group
    // receives. False (nothing changes) with fewer than two.
    static bool Group(GR_DrawingAccess& access, DT_DrawingSelection& selection, UT_Node*& group);
    // "UnGroup Selection": one level of each selected group is dissolved;
    // true when any child was released.
    static bool Ungroup(DT_VectorToolContext& context, DT_Selection& selection);

    // "Flatten Drawing": the selected content becomes one layer above the
    // highest primary object. Text layers and page elements stay.
    static void MergeSelectionIntoOneLayer(DT_VectorToolContext& context, DT_Selection& selection);
    // "Optimize Drawing": the selected content is merged in a scratch drawing
    // into the fewest layers that keep its look and pasted back.
    static void MergeSelectionIntoNLayer(DT_VectorToolContext& context, DT_Selection& selection);

    // The first two indexes of the node position of every selected layer.
    static void Sg_GetAllPrimaryPositions(const DT_DrawingSelection& selection, std::set<UT_NodePosition>& out);

private:
    static void changeZOrder(DT_VectorToolContext& context, DT_Selection& selection, ZOrderAction action);
};
