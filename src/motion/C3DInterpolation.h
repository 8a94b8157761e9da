#pragma once
// Linear 3D paths: straight segments between key frames; a constant point
// holds its position until the next point. Every point is a key frame.

#include "motion/C3DFunction.h"

class C3DInterpolationPoint : public C3DFunctionPoint {
public:
    C3DInterpolationPoint() : C3DFunctionPoint(false, true) {}
    C3DInterpolationPoint(const C3DInterpolationPoint&) = default;
    C3DInterpolationPoint& operator=(const C3DInterpolationPoint&) = default;
    C3DFunctionPoint* Clone() const override { return new C3DInterpolationPoint(*this); }
};

class C3DInterpolation : public C3DFunction {
public:
    C3DInterpolation();
    explicit C3DInterpolation(const C3DPoint& defaultValue);
    C3DInterpolation(const C3DPoint& defaultValue, short frame, const C3DPoint& position);
    // Two points; a second frame equal to the first gives one point and a
    // second frame before the first gives none (a path made for a duration of 1 or 0).
    C3DInterpolation(const C3DPoint& defaultValue, short frame0, const C3DPoint& position0, short frame1,
                     const C3DPoint& position1, bool depthLocked);

    C3DFunction* Duplicate(bool withPoints) override;
    void MakeCopy(C3DFunction* other) override;
    C3DPoint ValueAt(double frame, bool flag = false, C3DPoint* first = nullptr, C3DPoint* second = nullptr) override;
    void DiscretizeCurve(bool force) override;
    void AddPoint(bool constant, const C3DPoint& position, double frame, short& number, bool lockInTime, bool testPath,
                  double tolerance) override;
    void MovePoint(short n, const C3DPoint& position, double& frame) override;
    C3DFunctionPoint* MakeNewPointObject() override { return new C3DInterpolationPoint(); }
    using C3DFunction::ChangeDuration;
    virtual void ChangeDuration(int newDuration);

    bool IsOKToAddPoint(const C3DPoint& position, double frame, C3DFunctionPointList::iterator& where);
    void AddNewCurvePoint(double x, double y, double z, double frame, bool constant);
};
