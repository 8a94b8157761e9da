#pragma once
// The motion model's functions of frame, 3D paths and bounding cubes, as the
// document model reaches them. The motion model sits above the document and
// owns those classes; the document holds their objects only as opaque
// pointers and works on them through this interface, which the motion
// model installs at start-up (SetInstance).
//
// Points of 3D paths cross this boundary as VS_Vector: three float32 x, y,
// z, exactly the motion model's point.
//
// Without an installed implementation there are no functions: the document
// reads every function value as 0 and every path point as the origin.

#include "core/geometry/VS_Matrix.h"
#include "document/elements/AS_LevelIds.h"

class AS_SPCompositionOrder;
class C3DFunction;
class CFunctionBase;
class CPersistentObjBase;
class SP_Cube;

class AS_MotionFunctions {
public:
    virtual ~AS_MotionFunctions();

    static AS_MotionFunctions* GetInstance();
    // Installs an implementation (not owned; null removes it); returns the
    // previous one.
    static AS_MotionFunctions* SetInstance(AS_MotionFunctions* functions);

    // ---- functions of frame ----
    // Value at a frame, clamped to the end keys.
    virtual double ValueAt(CFunctionBase* f, double frame) = 0;
    // Number of frames.
    virtual int GetDuration(CFunctionBase* f) = 0;
    virtual int GetPointCount(CFunctionBase* f) = 0;
    // The key at index: frame and value.
    virtual double GetPointFrame(CFunctionBase* f, int index) = 0;
    virtual double GetPointValue(CFunctionBase* f, int index) = 0;
    // Index of the key at frame; negative when none.
    virtual short GetKeyPointNumber(CFunctionBase* f, double frame) = 0;
    virtual bool IsKeyPoint(CFunctionBase* f, double frame) = 0;
    virtual void MovePoint(CFunctionBase* f, short index, double& value, double& frame) = 0;
    virtual void RemovePoint(CFunctionBase* f, short index) = 0;
    // Copies the key at from to to.
    virtual int DuplicatePoint(CFunctionBase* f, int from, int to, bool flag) = 0;
    virtual void ChangeDuration(CFunctionBase* f, short duration, bool scale, bool stretch, bool atStart) = 0;
    virtual void SetNeverCreateConstantKeyFrame(CFunctionBase* f, bool never) = 0;
    virtual void AddPoint(CFunctionBase* f, bool linear, bool constant, double frame, double value, bool last) = 0;
    // The stored object of a function, for writing it as a tagged object.
    virtual CPersistentObjBase* AsStoredObject(CFunctionBase* f) = 0;

    // ---- linear functions (the motion model's CInterpolation) ----
    // A new linear function with the keys (frame0, value0) and (frame1, value1).
    virtual CFunctionBase* CreateLinearFunction(float defaultValue, short frame0, double value0, short frame1,
                                                double value1) = 0;
    // The stored object is a linear function: it as a function, else null.
    virtual CFunctionBase* AsLinearFunction(CPersistentObjBase* object) = 0;
    virtual bool IsLinearFunction(CFunctionBase* f) = 0;

    // ---- 3D paths ----
    virtual VS_Vector PathValueAt(C3DFunction* path, double frame, bool handles, VS_Vector* h1, VS_Vector* h2) = 0;
    virtual void PathBracketedFramePoint(C3DFunction* path, int frame, VS_Vector& point, VS_Vector& before,
                                         VS_Vector& after) = 0;
    virtual int PathPointCount(C3DFunction* path) = 0;
    virtual VS_Vector PathPoint(C3DFunction* path, int index) = 0;
    virtual double PathPointFrame(C3DFunction* path, int index) = 0;
    virtual bool PathIsKeyPoint(C3DFunction* path, double frame) = 0;
    virtual void MovePathPoint(C3DFunction* path, short index, const VS_Vector& position, double& frame) = 0;
    virtual int DuplicatePathPoint(C3DFunction* path, int from, int to, bool flag) = 0;

    // ---- bounding cubes ----
    virtual void CubeCorners(const SP_Cube& cube, VS_Vector& minCorner, VS_Vector& maxCorner) = 0;
    virtual void CubeExtendToInclude(SP_Cube& cube, const VS_Vector& point) = 0;

    // ---- scene planning ----
    // The pivot of the element's vector drawing child at frame, transformed
    // by the child's matrix; false without order or such a child.
    virtual bool GetChildPivot(AS_SPCompositionOrder* order, const DopeSheetLevelId& id, int frame,
                               VS_Vector& pivot) = 0;
};
