#pragma once
// Spline functions: cubic bezier segments in the (frame, value) plane. The
// segment from key i to key i + 1 has the control points key i, its right
// handle, key i + 1's left handle and key i + 1.

#include "motion/CFunctionBase.h"

class CSplinePoint : public CFunctionPoint {
public:
    CSplinePoint() = default;
    CSplinePoint(const CSplinePoint&) = default;
    CSplinePoint& operator=(const CSplinePoint&) = default;
    ~CSplinePoint() override = default;

    CFunctionPoint* Clone() const override { return new CSplinePoint(*this); }
    short GetRightControlPointID() const override { return m_right.GetControlPointID(); }
    short GetLeftControlPointID() const override { return m_left.GetControlPointID(); }
    void SetLeftControlPointID(short id) override { m_left.SetControlPointID(id); }
    void SetRightControlPointID(short id) override { m_right.SetControlPointID(id); }
    CUIControlPoint* GetRightControlPoint() override { return &m_right; }
    CUIControlPoint* GetLeftControlPoint() override { return &m_left; }
    CUIControlPointList* GetUIControlPoints() override { return nullptr; }
    C2DPoint ValidateControlPointMove(CUIControlPoint*, double, double) override { return C2DPoint(); }
    void Offset(double dFrame, double dValue, double scale) override;
    // The key record, then the right handle, then the left handle.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void SetKeyPointValue(double frame, double value, const C2DPoint& tangent) override;

    void SetLeftControlPoint(const CUIControlPoint& h) { m_left = h; }
    void SetRightControlPoint(const CUIControlPoint& h) { m_right = h; }
    CUIControlPoint& Left() { return m_left; }
    CUIControlPoint& Right() { return m_right; }
    const CUIControlPoint& Left() const { return m_left; }
    const CUIControlPoint& Right() const { return m_right; }

private:
    CUIControlPoint m_right;
    CUIControlPoint m_left;
};

class CSpline : public CFunctionBase {
public:
    CSpline() : CFunctionBase(0.0f) {}
    explicit CSpline(float defaultValue) : CFunctionBase(defaultValue) {}
    CSpline(float defaultValue, short frame, double value);
    // Two keys. A second frame equal to the first gives one key, a second
    // frame before the first gives no key (a function made for a duration of
    // 1 or 0).
    CSpline(float defaultValue, short frameA, double valueA, short frameB, double valueB, bool linear);

    bool AllowReshape() override { return true; }
    void Reshape(short mode) override;
    void ReshapeOneSegment(short key, short mode) override;
    void ReshapeConstant(double value) override;
    void ReshapeConstantOneSegment(short key, double value) override;
    CUIControlPoint* GetControlPoint(short id) override;
    C2DPoint MoveControlPoint(short id, enPointMode mode, double frame, double value) override;
    short GetControlPointID(double frame, double value) override;
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    void RemovePoint(short key) override;
    CFunctionPoint* GetFunctionPoint(short key) override { return GetKeyPoint(key); }
    CFunctionBase* Duplicate(bool withKeys) override;
    void MakeCopy(CFunctionBase* source, bool withKeys) override;
    void DiscretizeCurve(CDiscretizedCurve& curve, double steps) override;
    void AddNewCurvePoint(CDiscretizedCurve& curve, double frame, double value, bool constant) override;
    double CurveValue(int i, int j, double frame) override;
    void MovePoint(short key, double& value, double& frame) override;
    void SetConstantKeyFrame(short key, bool constant) override;
    CFunctionPoint* MakeNewPointObject() override { return new CSplinePoint(); }
    int DuplicatePoint(int fromFrame, int toFrame, bool makeSourceKey) override;
    void MakeCopyFromValues(std::vector<double>& values, int startFrame, int count, bool linear) override;
    C2DPoint GetTangentAtFrame(int i, int j, double frame) override;
    using CFunctionBase::GetTangentAtFrame;

    virtual void Convert(const CFunctionBase& source);

    // Brackets the frame on the segment from key i to key j by seven bisection
    // steps on the bezier parameter.
    void GetSegmentAt(int i, int j, double frame, C2DPoint& a, C2DPoint& b);
    // The bezier parameter at which the segment p0 -> p3 reaches the frame.
    static double FindParameter(const CSplinePoint* p0, const CSplinePoint* p3, double frame);
    static void FindCubicRealRoots(double a, double b, double c, double d, double& r1, double& r2, double& r3,
                                   int& count);
    static void FindQuadRealRoots(double a, double b, double c, double& r1, double& r2, int& count);
    // Splits prev -> next at t and gives key the handles of the split.
    static void SetControlPoints(double t, CSplinePoint* prev, CSplinePoint* key, CSplinePoint* next,
                                 bool adjustNeighbours);
    static C2DPoint GetControlPointForC1(double frame, double value, double keyFrame, double keyValue);
    static C2DPoint GetControlPointForG1(double frame, double value, double oppFrame, double oppValue,
                                         double keyFrame, double keyValue);
    bool MoveControlPointValidateG0(short id, double& frame, double& value, CSplinePoint* prev, CSplinePoint* key,
                                    CSplinePoint* next);
    bool MoveControlPointValidateG1(short id, double& frame, double& value, CSplinePoint* prev, CSplinePoint* key,
                                    CSplinePoint* next);
    bool MoveControlPointValidateC1(short id, double& frame, double& value, CSplinePoint* prev, CSplinePoint* key,
                                    CSplinePoint* next);

    CSplinePoint* SplineKey(size_t i) const { return static_cast<CSplinePoint*>(m_points[i]); }

private:
    void reshapeSegment(size_t i, short mode);
};
