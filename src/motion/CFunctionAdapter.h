/*
 * Lets an editor work on any boxed function through one interface while each property supplies its
 * own limits. CFunctionAdapter asks the box through Function() on each forwarded call, so a
 * function swapped in later is picked up without rebuilding the adapter. Derived classes plug in
 * at ValidateKeyPointMove, which runs before a key moves, and at SetClippingValues, which sets the
 * range that ClipKeyPoint applies afterwards. The Allow methods only answer the caller's question;
 * they do not themselves block an edit.
 */
#pragma once
// Editor adapters: objects with the interface of a function of frame that
// forward to the function held in a CFunctionBox and add a property's rules
// (clipping range, key-move rules, allowed shapes, kind switching).

#include "motion/CFunctionBase.h"

// For a scale adapter, kSPCurveNone covers an empty box as well as a function that is neither of
// the two kinds.
enum enSPCurveType { kSPCurveNone = 0, kSPCurveSpline = 1, kSPCurveVelocityBased = 2 };

class CFunctionAdapterBase : public CFunctionBase {
public:
    // The 0 is only the default of the adapter's own base part; CFunctionAdapter::ValueAt asks the
    // boxed function instead.
    CFunctionAdapterBase() : CFunctionBase(0.0f) {}

    virtual bool AllowReshapeConstant() = 0;
    virtual bool AllowConstantKeyFrame() const = 0;
    virtual void ChangeCurveType(enSPCurveType type) = 0;
    // Adapters that cannot switch kinds report a spline without looking at the box;
    // CScaleFunctionAdapter overrides this with a real test.
    virtual enSPCurveType GetCurveType() { return kSPCurveSpline; }
};

class CFunctionAdapter : public CFunctionAdapterBase {
public:
    explicit CFunctionAdapter(CFunctionBox* box) : m_box(box) {}

    int GetDuration() const override;
    bool AllowReshape() override;
    void Reshape(short mode) override;
    void ReshapeOneSegment(short key, short mode) override;
    void ReshapeConstant(double value) override;
    void ReshapeConstantOneSegment(short key, double value) override;
    CUIControlPoint* GetControlPoint(short id) override;
    CFunctionPoint* GetKeyPoint(short number) override;
    C2DPoint MoveControlPoint(short id, enPointMode mode, double frame, double value) override;
    short GetControlPointID(double frame, double value) override;
    void AddPoint(bool linear, bool constant, double frame, double value, bool last) override;
    void RemovePoint(short key) override;
    CFunctionPoint* GetFunctionPoint(short key) override;
    CFunctionBase* Duplicate(bool withKeys) override;
    void MakeCopy(CFunctionBase* source, bool withKeys) override;
    double ValueAt(double frame) override;
    void DiscretizeCurve(CDiscretizedCurve& curve, double steps) override;
    void AddNewCurvePoint(CDiscretizedCurve& curve, double frame, double value, bool constant) override;
    double CurveValue(int i, int j, double frame) override;
    void MovePoint(short key, double& value, double& frame) override;
    void SetConstantKeyFrame(short key, bool constant) override;
    short GetKeyPointNumber(double frame) override;
    CFunctionPointList& GetPointList() override;
    const CFunctionPointList& GetPointList() const override;
    // Keys are made by the boxed function, not by an adapter, so base code that asks here must
    // cope with null. InsertFunctionRange, for one, then adds no end keys.
    CFunctionPoint* MakeNewPointObject() override { return nullptr; }
    int DuplicatePoint(int fromFrame, int toFrame, bool makeSourceKey) override;
    using CFunctionBase::ChangeDuration;

    virtual void ChangeDuration(short duration);
    // Called by MovePoint before the move. An implementation may rewrite value, and may also
    // adjust handles of the key and of its neighbours.
    virtual void ValidateKeyPointMove(short key, double& value) = 0;
    virtual void SetClippingValues();

    // The key's value and its handles' values clamped into the clipping range.
    void ClipKeyPoint(short key);
    CFunctionBase* Function() const { return m_box ? m_box->Get() : nullptr; }
    CFunctionBox* GetBox() const { return m_box; }
    double GetLowerClip() const { return m_lower; }
    double GetUpperClip() const { return m_upper; }

protected:
    // Borrowed, not owned: the adapter does not free it, so the box must outlive the adapter.
    CFunctionBox* m_box;
    double m_lower = -10000.0;
    double m_upper = 10000.0;
};

// Rotation and skew: the base rules.
class CRotationFunctionAdapter : public CFunctionAdapter {
public:
    using CFunctionAdapter::CFunctionAdapter;
    bool AllowReshapeConstant() override { return true; }
    bool AllowConstantKeyFrame() const override { return true; }
    void ChangeCurveType(enSPCurveType) override {}
    void ValidateKeyPointMove(short, double&) override {}
};

// Skew follows the rotation rules unchanged; the class only gives it a type of its own.
class CShearingFunctionAdapter : public CRotationFunctionAdapter {
public:
    using CRotationFunctionAdapter::CRotationFunctionAdapter;
};

// Scale: can switch the boxed function between a spline and a function that
// follows the peg's velocity.
class CScaleFunctionAdapter : public CFunctionAdapter {
public:
    CScaleFunctionAdapter(CFunctionBox* box, CFunctionBox* velocity) : CFunctionAdapter(box), m_velocity(velocity) {}
    bool AllowReshapeConstant() override { return true; }
    bool AllowConstantKeyFrame() const override { return true; }
    void ChangeCurveType(enSPCurveType type) override;
    enSPCurveType GetCurveType() override;
    void ValidateKeyPointMove(short, double&) override {}

private:
    // Handed to each new CVelocityBased as its reference function; borrowed like m_box.
    CFunctionBox* m_velocity;
};

// Field of view: keys and handles stay within the lens range [10, 150].
class CFOVFunctionAdapter : public CFunctionAdapter {
public:
    explicit CFOVFunctionAdapter(CFunctionBox* box);
    bool AllowReshapeConstant() override { return true; }
    bool AllowConstantKeyFrame() const override { return true; }
    void ChangeCurveType(enSPCurveType) override {}
    void ValidateKeyPointMove(short key, double& value) override;
    void SetClippingValues() override;
    C2DPoint MoveControlPoint(short id, enPointMode mode, double frame, double value) override;
};

// Velocity: percent of the path, 0 at the first key, 100 at the last,
// never decreasing.
class CVelocityFunctionAdapter : public CFunctionAdapter {
public:
    explicit CVelocityFunctionAdapter(CFunctionBox* box);
    // Giving all keys one value would destroy the rise from 0 to 100, so the two ReshapeConstant
    // methods below do nothing even if they are called.
    bool AllowReshapeConstant() override { return false; }
    // Existing keys can be made constant through SetConstantKeyFrame, although AddPoint creates
    // new ones non-constant.
    bool AllowConstantKeyFrame() const override { return true; }
    void ChangeCurveType(enSPCurveType) override {}
    void ValidateKeyPointMove(short key, double& value) override;
    void SetClippingValues() override;
    C2DPoint MoveControlPoint(short id, enPointMode mode, double frame, double value) override;
    void AddPoint(bool linear, bool constant, double frame, double value, bool last) override;
    void ReshapeConstant(double) override {}
    void ReshapeConstantOneSegment(short, double) override {}
};
