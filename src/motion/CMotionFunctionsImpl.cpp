// The motion model's side of AS_MotionFunctions: the document reaches the
// functions, paths and cubes it holds as opaque pointers through this
// object, installed when the library loads.

#include "document/elements/AS_MotionFunctions.h"

#include "document/project/AS_CompositionOrder.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "motion/CInterpolation.h"
#include "motion/SP_Cube.h"
#include "motion/SP_Utils.h"

namespace {

VS_Vector toVector(const C3DPoint& p) { return VS_Vector(p.x, p.y, p.z); }
C3DPoint toPoint(const VS_Vector& v) { return C3DPoint(v.x, v.y, v.z); }

class CMotionFunctionsImpl final : public AS_MotionFunctions {
public:
    double ValueAt(CFunctionBase* f, double frame) override { return f->ValueAt(frame); }
    int GetDuration(CFunctionBase* f) override { return f->GetDuration(); }
    int GetPointCount(CFunctionBase* f) override { return f->GetPointCount(); }
    double GetPointFrame(CFunctionBase* f, int index) override { return f->GetPointList().at(index)->GetFrame(); }
    double GetPointValue(CFunctionBase* f, int index) override { return f->GetPointList().at(index)->GetValue(); }
    short GetKeyPointNumber(CFunctionBase* f, double frame) override { return f->GetKeyPointNumber(frame); }
    bool IsKeyPoint(CFunctionBase* f, double frame) override { return f->IsKeyPoint(frame); }
    void MovePoint(CFunctionBase* f, short index, double& value, double& frame) override
    {
        f->MovePoint(index, value, frame);
    }
    void RemovePoint(CFunctionBase* f, short index) override { f->RemovePoint(index); }
    int DuplicatePoint(CFunctionBase* f, int from, int to, bool flag) override
    {
        return f->DuplicatePoint(from, to, flag);
    }
    void ChangeDuration(CFunctionBase* f, short duration, bool scale, bool stretch, bool atStart) override
    {
        f->ChangeDuration(duration, scale, stretch, atStart);
    }
    void SetNeverCreateConstantKeyFrame(CFunctionBase* f, bool never) override
    {
        f->SetNeverCreateConstantKeyFrame(never);
    }
    void AddPoint(CFunctionBase* f, bool linear, bool constant, double frame, double value, bool last) override
    {
        f->AddPoint(linear, constant, frame, value, last);
    }
    CPersistentObjBase* AsStoredObject(CFunctionBase* f) override { return f; }

    CFunctionBase* CreateLinearFunction(float defaultValue, short frame0, double value0, short frame1,
                                        double value1) override
    {
        return new CInterpolation(defaultValue, frame0, value0, frame1, value1);
    }
    CFunctionBase* AsLinearFunction(CPersistentObjBase* object) override
    {
        return dynamic_cast<CInterpolation*>(object);
    }
    bool IsLinearFunction(CFunctionBase* f) override { return dynamic_cast<CInterpolation*>(f) != nullptr; }

    VS_Vector PathValueAt(C3DFunction* path, double frame, bool handles, VS_Vector* h1, VS_Vector* h2) override
    {
        C3DPoint a, b;
        const C3DPoint p = path->ValueAt(frame, handles, &a, &b);
        if (handles) {
            if (h1)
                *h1 = toVector(a);
            if (h2)
                *h2 = toVector(b);
        }
        return toVector(p);
    }
    void PathBracketedFramePoint(C3DFunction* path, int frame, VS_Vector& point, VS_Vector& before,
                                 VS_Vector& after) override
    {
        C3DPoint at, b, a;
        path->GetBracketedFramePoint(frame, at, b, a);
        point = toVector(at);
        before = toVector(b);
        after = toVector(a);
    }
    int PathPointCount(C3DFunction* path) override { return path->GetPointCount(); }
    VS_Vector PathPoint(C3DFunction* path, int index) override
    {
        return toVector(path->GetPointList().at(index)->GetPosition());
    }
    double PathPointFrame(C3DFunction* path, int index) override { return path->GetPointList().at(index)->GetFrame(); }
    bool PathIsKeyPoint(C3DFunction* path, double frame) override { return path->IsKeyPoint(frame); }
    void MovePathPoint(C3DFunction* path, short index, const VS_Vector& position, double& frame) override
    {
        path->MovePoint(index, toPoint(position), frame);
    }
    int DuplicatePathPoint(C3DFunction* path, int from, int to, bool flag) override
    {
        path->DuplicatePoint(from, to, flag);
        return to;
    }

    void CubeCorners(const SP_Cube& cube, VS_Vector& minCorner, VS_Vector& maxCorner) override
    {
        cube.GetMinCorner(minCorner);
        cube.GetMaxCorner(maxCorner);
    }
    void CubeExtendToInclude(SP_Cube& cube, const VS_Vector& point) override { cube.ExtendToInclude(point); }

    bool GetChildPivot(AS_SPCompositionOrder* order, const DopeSheetLevelId& id, int frame,
                       VS_Vector& pivot) override
    {
        C3DPoint p;
        if (!SP_Utils::GetChildPivot(order, id, frame, p))
            return false;
        pivot = toVector(p);
        return true;
    }
};

// Installed when the library loads, before any document is read.
struct Installer {
    Installer() { AS_MotionFunctions::SetInstance(&impl); }
    ~Installer()
    {
        if (AS_MotionFunctions::GetInstance() == &impl)
            AS_MotionFunctions::SetInstance(nullptr);
    }
    CMotionFunctionsImpl impl;
};

const Installer s_installer;

} // namespace
