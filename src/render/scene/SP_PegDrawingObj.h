#pragma once
// The peg gizmo: a peg's (or a pegged element's) 3D motion path with the
// repeats of a looping peg, frame ticks, key boxes with arrows on the first
// and last locked keys, a ring at the current frame, the pivot path and, for
// the current peg, ghost copies of the path through each child element.
// While picking (pick mode 1) every mark opens its own pickable from the
// pickable-level factory, so a click names that very mark.

#include "render/scene/SP_DrawingObj.h"

class AS_BaseLevelElement;
class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class C3DFunction;
class C3DFunctionPoint;
class C3DPoint;

class SP_PegDrawingObj : public SP_DrawingObj {
public:
    enum ShapeModifier { NoArrow = 0, FirstPoint = 1, LastPoint = 2 };

    explicit SP_PegDrawingObj(AS_DopeSheetLevelObj* level);
    ~SP_PegDrawingObj() override;

    void DrawCatmullCurve(CGraphicOps& ops, bool showPivotPath, bool showGhosts, bool showTicks, int frame,
                          bool drawMotionPoints, bool selected);
    void DrawMotionPath(VS_CanvasObjBuilder* builder, CGraphicOps& ops, bool selected);
    void Draw3DPath(VS_CanvasObjBuilder* builder, C3DFunction* path, int count, bool selected, double dx, double dy,
                    double dz);
    void DrawMotionPathPoints(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path, bool showTicks,
                              int frame, int selectedPoint, int selectedFramePoint, bool drawMotionPoints);
    void DrawMotionPathFramePoints(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path,
                                   int selectedFramePoint, bool drawMotionPoints);
    void DrawFramePoint(VS_CanvasObjBuilder* builder, CGraphicOps& ops, VS_Matrix& m, C3DPoint& point,
                        C3DPoint& before, C3DPoint& after, int frameIndex, bool selected);
    void DrawBoxAt3DPoint(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunctionPoint* point,
                          unsigned long colour, bool diamond, ShapeModifier modifier, bool pickable);
    void DrawCurrentFrameIndicator(VS_CanvasObjBuilder* builder, CGraphicOps& ops, int frame, int radiusPixels,
                                   AS_BaseLevelElement* element);
    void DrawMotionPathGhosts(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path, int frame);
    void DrawPivotPath(VS_CanvasObjBuilder* builder, CGraphicOps& ops, bool drawMotionPoints, bool selected,
                       int frame);

    // Whole and partial repeats of the path over the peg's range (loops included).
    int CycleCount();
    // The frames cycle k of the path runs through.
    int CycleFrameCount(int k);

private:
    // Builder for a mark: its own pickable while picking, else the visual builder.
    VS_CanvasObjBuilder* markBuilder(CGraphicOps& ops, GR_PickableObj* object);
    void endMark(CGraphicOps& ops, VS_CanvasObjBuilder* builder);
    void drawCycles(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path, VS_Vector offset,
                    bool selected, bool recolour);
    VS_Vector rotatedPivot(double t, const VS_Vector& pivot, bool fromFunctions);

    AS_PegLevelBase* m_peg;
    AS_DopeSheetLevelObj* m_level;
};
