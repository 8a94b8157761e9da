#pragma once
// Kochanek-Bartels paths: a spline through the path's points with per-point
// tension, continuity and bias, re-timed between key frames by a velocity
// function so that the share of a segment's length travelled follows the
// share of the velocity's rise.

#include "motion/C3DFunction.h"

class CFunctionBase;

class CCatmullPoint : public C3DFunctionPoint {
public:
    // Tension, continuity and bias from the user's scene preferences.
    CCatmullPoint();
    CCatmullPoint(bool lockInSpace, bool lockInTime);
    CCatmullPoint(bool lockInSpace, bool lockInTime, float tension, float continuity, float bias);
    CCatmullPoint(const CCatmullPoint&) = default;
    CCatmullPoint& operator=(const CCatmullPoint&) = default;
    // Takes the fields of any path point; a point of another kind gives
    // tension, continuity and bias 0.
    void AssignFrom(const C3DFunctionPoint& p);

    C3DFunctionPoint* Clone() const override { return new CCatmullPoint(*this); }
    // The base record, then tension, continuity and bias.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    float GetTension() const { return m_tension; }
    float GetContinuity() const { return m_continuity; }
    float GetBias() const { return m_bias; }
    void SetTension(float v) { m_tension = v; }
    void SetContinuity(float v) { m_continuity = v; }
    void SetBias(float v) { m_bias = v; }

private:
    float m_tension = 0.0f;
    float m_continuity = 0.0f;
    float m_bias = 0.0f;
};

class CCatmullCurve : public C3DFunction {
public:
    CCatmullCurve();
    CCatmullCurve(const C3DPoint& defaultValue, CFunctionBox* velocity);
    CCatmullCurve(const C3DPoint& defaultValue, short frame, const C3DPoint& position, CFunctionBox* velocity);
    // Two key frames; a second frame equal to the first gives one point and a
    // second frame before the first gives none (a path made for a duration of 1 or 0).
    CCatmullCurve(const C3DPoint& defaultValue, short frame0, const C3DPoint& position0, short frame1,
                  const C3DPoint& position1, CFunctionBox* velocity, bool depthLocked);

    // The path record, then the constant-Z flag.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    C3DFunction* Duplicate(bool withPoints) override;
    void MakeCopy(C3DFunction* other) override;
    C3DPoint ValueAt(double frame, bool flag = false, C3DPoint* first = nullptr, C3DPoint* second = nullptr) override;
    void DiscretizeCurve(bool force) override;
    void AddPoint(bool constant, const C3DPoint& position, double frame, short& number, bool lockInTime, bool testPath,
                  double tolerance) override;
    void MovePoint(short n, const C3DPoint& position, double& frame) override;
    void MakeCopyFromPoints(const std::vector<C3DPoint>& positions, int startFrame, int count,
                            CFunctionBox* velocity) override;
    C3DFunctionPoint* MakeNewPointObject() override { return new CCatmullPoint(); }

    // The insertion place for a point at the frame; false when a point is there.
    bool IsOKToAddPoint(const C3DPoint& position, double frame, C3DFunctionPointList::iterator& where);
    void SetConstantInterval(short n, double unused, bool constant);
    void AddNewCurvePoint(double x, double y, double z, bool constant);
    // Gives every curve sample a frame and emits one frame sample per integer frame.
    void ApplyVelocity(const std::vector<unsigned int>& keyIndices);

    void SetVelocity(CFunctionBox* box) { m_velocity = box; }
    CFunctionBox* GetVelocityBox() const { return m_velocity; }
    CFunctionBase* GetVelocity() const;
    void SetConstantZ(bool b) { m_constantZ = b; m_dirty = true; }
    bool IsConstantZ() const { return m_constantZ; }

private:
    void retimeMotionPoints(size_t from);
    void tessellate(size_t i, unsigned& c);

    CFunctionBox* m_velocity = nullptr;
    bool m_constantZ = false;
};
