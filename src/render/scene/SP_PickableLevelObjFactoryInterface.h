#pragma once
// Makes the pickable records that scene-planning gizmos hand to the picking
// transform, so that a click names the very mark under the pointer. The
// scene-planning tools install the factory; without one, gizmos draw their
// picking pass without opening pickables of their own.

class AS_BaseLevelElement;
class AS_DopeSheetLevelObj;
class GR_PickableObj;

class SP_PickableLevelObjFactoryInterface {
public:
    virtual ~SP_PickableLevelObjFactoryInterface();

    // A pickable for element, camera, effect and peg levels (null for other
    // kinds); for a peg, pivotPath marks its pivot path.
    virtual GR_PickableObj* GetPickableDSLevelObj(AS_DopeSheetLevelObj* level, bool pivotPath) = 0;
    virtual GR_PickableObj* GetPickableGhostSpline(AS_DopeSheetLevelObj* peg, AS_BaseLevelElement* element) = 0;
    virtual GR_PickableObj* GetPickableSplinePointObj(AS_DopeSheetLevelObj* peg, int point) = 0;
    virtual GR_PickableObj* GetPickableFramePointObj(AS_DopeSheetLevelObj* peg, int frame) = 0;
    virtual GR_PickableObj* GetPickableHandle(int id, double value) = 0;

    // Not owned; null until the tools install theirs.
    static SP_PickableLevelObjFactoryInterface* _instance;
};
