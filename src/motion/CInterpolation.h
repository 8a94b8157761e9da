#pragma once
// The two function kinds without handles: straight segments between keys
// (CInterpolation) and segments that follow a reference function in
// proportion to its rise (CVelocityBased).

#include "motion/CFunctionBase.h"

// A key without handles; the base of both kinds' points.
class CPlainFunctionPoint : public CFunctionPoint {
public:
    short GetRightControlPointID() const override { return 0; }
    short GetLeftControlPointID() const override { return 0; }
    void SetLeftControlPointID(short) override {}
    void SetRightControlPointID(short) override {}
    CUIControlPoint* GetRightControlPoint() override { return nullptr; }
    CUIControlPoint* GetLeftControlPoint() override { return nullptr; }
    CUIControlPointList* GetUIControlPoints() override { return nullptr; }
    C2DPoint ValidateControlPointMove(CUIControlPoint*, double, double) override { return C2DPoint(); }
};

class CInterpolationPoint : public CPlainFunctionPoint {
public:
    CFunctionPoint* Clone() const override;
};

class CVelocityBasedPoint : public CPlainFunctionPoint {
public:
    CFunctionPoint* Clone() const override;
};

// Shared behaviour of the two kinds without handles.
class CPlainFunction : public CFunctionBase {
public:
    using CFunctionBase::CFunctionBase;

    bool AllowReshape() override { return false; }
    void Reshape(short) override {}
    void ReshapeOneSegment(short, short) override {}
    CUIControlPoint* GetControlPoint(short) override { return nullptr; }
    C2DPoint MoveControlPoint(short, enPointMode, double, double) override { return C2DPoint(); }
    short GetControlPointID(double, double) override { return 0; }
    void RemovePoint(short key) override;
    CFunctionPoint* GetFunctionPoint(short key) override;
    void AddNewCurvePoint(CDiscretizedCurve& curve, double frame, double value, bool constant) override;
    void MovePoint(short key, double& value, double& frame) override;
    void SetConstantKeyFrame(short key, bool constant) override;

protected:
    // Clears the curve and adds the leading samples common to both kinds;
    // false when the function has no keys (the curve is then complete).
    bool beginDiscretize(CDiscretizedCurve& curve);
    // Replaces the keys by copies of the source's (frame, value, mode,
    // number and flags).
    void copyKeysFrom(const CFunctionBase& source);
    // The copy both kinds make: clears the keys, then (with keys and a source) takes the source's
    // keys, constant-key setting and default value. False when nothing was copied.
    bool copyPlainFrom(CFunctionBase* source, bool withKeys);
};

class CInterpolation : public CPlainFunction {
public:
    CInterpolation() : CPlainFunction(0.0f) {}
    // Two keys; a second frame equal to the first gives one key, a second
    // frame before the first gives none (a function made for a duration of 1 or 0).
    CInterpolation(float defaultValue, short frameA, double valueA, short frameB, double valueB);

    void ReshapeConstant(double) override {}
    void ReshapeConstantOneSegment(short, double) override {}
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    CFunctionBase* Duplicate(bool withKeys) override;
    void MakeCopy(CFunctionBase* source, bool withKeys) override;
    void DiscretizeCurve(CDiscretizedCurve& curve, double steps) override;
    double CurveValue(int i, int j, double frame) override;
    CFunctionPoint* MakeNewPointObject() override { return new CInterpolationPoint(); }
    void MakeCopyFromValues(std::vector<double>& values, int startFrame, int count, bool linear) override;

    virtual void Convert(const CFunctionBase& source);
};

class CVelocityBased : public CPlainFunction {
public:
    CVelocityBased() : CPlainFunction(0.0f) {}

    void SetReferenceFunction(CFunctionBox* box) { m_reference = box; }
    CFunctionBox* GetReferenceFunction() const { return m_reference; }

    void ReshapeConstant(double value) override;
    void ReshapeConstantOneSegment(short key, double value) override;
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    CFunctionBase* Duplicate(bool withKeys) override;
    void MakeCopy(CFunctionBase* source, bool withKeys) override;
    void DiscretizeCurve(CDiscretizedCurve& curve, double steps) override;
    double CurveValue(int i, int j, double frame) override;
    CFunctionPoint* MakeNewPointObject() override { return new CVelocityBasedPoint(); }
    using CFunctionBase::ChangeDuration;

    virtual void ChangeDuration(short duration);
    virtual void Convert(const CFunctionBase& source);

private:
    // The reference's value at a frame; without a reference every frame
    // reads 0, so segments interpolate linearly by frame.
    double referenceAt(double frame) const;

    CFunctionBox* m_reference = nullptr;
};
