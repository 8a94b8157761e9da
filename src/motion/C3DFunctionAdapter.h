/*
 * Maps a 3D path onto the 2D function interface, one axis at a time, by holding a pointer to the
 * path's box and an axis choice. Parts of that interface with no meaning for a path, such as
 * reshaping and tangent handles, are answered with fixed values or empty bodies. Switching the
 * axis rebuilds the key list, because the keys carry a coordinate of the axis they were built for.
 * A second class does the same for sampled curves, dropping single-sample writes and taking a
 * whole path instead.
 */
#pragma once
// Presents one axis of a motion path as a function of frame, so that the
// function-curve editor can show and edit it. Every edit goes straight to the
// path; the adapter's own key list is a copy rebuilt after each edit.

#include "motion/C3DFunction.h"
#include "motion/CFunctionAdapter.h"

// A key copy of one path point: EW = frame, NS = the axis coordinate. Its one
// handle stands for both and never moves.
class CAdapted3DPoint : public CFunctionPoint {
public:
    CAdapted3DPoint() = default;
    CAdapted3DPoint(const CAdapted3DPoint&) = default;
    CAdapted3DPoint& operator=(const CAdapted3DPoint&) = default;

    CFunctionPoint* Clone() const override { return new CAdapted3DPoint(*this); }
    // Both IDs stay at -1: the setters below discard what they are given, so no ID can be kept in
    // such a key.
    short GetRightControlPointID() const override { return -1; }
    short GetLeftControlPointID() const override { return -1; }
    void SetLeftControlPointID(short) override {}
    void SetRightControlPointID(short) override {}
    // The returned handle is a member of this key, so the caller must not delete it or keep it
    // after the key is gone.
    CUIControlPoint* GetRightControlPoint() override { return &m_handle; }
    CUIControlPoint* GetLeftControlPoint() override { return &m_handle; }
    CUIControlPointList* GetUIControlPoints() override { return m_handles; }
    // Whatever target is asked for, the answer is the present position, so a drag of the handle
    // leaves the key where it is.
    C2DPoint ValidateControlPointMove(CUIControlPoint*, double, double) override { return m_position; }

private:
    CUIControlPoint m_handle;
};

class C3DFunctionAdapter : public CFunctionAdapterBase {
public:
    enum eAxis { kX = 0, kY = 1, kZ = 2 };

    C3DFunctionAdapter(C3DFunctionBox* box, bool flag, eAxis axis);

    bool AllowReshape() override { return false; }
    void Reshape(short) override {}
    void ReshapeOneSegment(short, short) override {}
    void ReshapeConstant(double) override {}
    void ReshapeConstantOneSegment(short, double) override {}
    // There are no control points to hand out, so a caller must be ready for null.
    CUIControlPoint* GetControlPoint(short) override { return nullptr; }
    C2DPoint MoveControlPoint(short, enPointMode, double, double) override { return C2DPoint(); }
    short GetControlPointID(double, double) override { return 0; }
    void AddPoint(bool linear, bool constant, double frame, double value, bool last) override;
    void RemovePoint(short key) override;
    CFunctionBase* Duplicate(bool) override { return nullptr; }
    void MakeCopy(CFunctionBase*, bool) override {}
    double ValueAt(double frame) override;
    void DiscretizeCurve(CDiscretizedCurve& curve, double steps) override;
    void AddNewCurvePoint(CDiscretizedCurve&, double, double, bool) override {}
    double CurveValue(int i, int j, double frame) override;
    // Both value and frame are references, so the caller's variables may hold something else after
    // the call.
    void MovePoint(short key, double& value, double& frame) override;
    void SetConstantKeyFrame(short key, bool constant) override;
    short GetKeyPointNumber(double frame) override;
    bool IsKeyPoint(double frame) override;
    CFunctionPointList& GetPointList() override;
    // Gives the list as last built, without refreshing it.
    const CFunctionPointList& GetPointList() const override { return m_points; }
    CFunctionPoint* MakeNewPointObject() override { return nullptr; }
    void OffsetFunction(double delta) override;
    bool AllowReshapeConstant() override { return false; }
    bool AllowConstantKeyFrame() const override { return true; }
    void ChangeCurveType(enSPCurveType) override {}
    using CFunctionBase::ChangeDuration;
    using CFunctionBase::DuplicatePoint;

    // An empty overload. The using declarations above keep the base class's versions visible,
    // which a declaration of the same name here would otherwise hide.
    virtual void ChangeDuration(short) {}
    virtual void DuplicatePoint(int fromFrame, int toFrame, bool keepSource, int& number);
    virtual void SetLockedInTime(short n, double frame, bool lock);
    virtual bool GetLockedInTime(short n);
    virtual void SetLockedInSpace(short n, double frame, bool lock);
    // Both limits are 0.0 whatever the path holds, so they say nothing about its extent.
    virtual double GetMax() { return 0.0; }
    virtual double GetMin() { return 0.0; }

    bool GetPoint(short n, C3DFunctionPoint*& point);
    double GetPointAxisValue(const C3DPoint& p) const;
    void SetPointAxisValue(C3DPoint& p, double value) const;
    void GetFunctionPoint(const C3DFunctionPoint& source, CFunctionPoint& key) const;
    using CFunctionBase::GetFunctionPoint;
    void RebuildPointList();
    void DelegateAddPoint(bool constant, double frame, double value, short& number, bool last);

    // Looked up through the box on each call, so the adapter follows when the box is given another
    // path. Null when there is no box or the box is empty.
    C3DFunction* Path() const { return m_box ? m_box->Get() : nullptr; }
    C3DFunctionBox* GetBox() const { return m_box; }
    eAxis GetAxis() const { return m_axis; }
    // Shows another axis of the same path.
    void SetAxis(eAxis axis)
    {
        // The axis is stored first because the rebuilt keys take their values from it.
        m_axis = axis;
        RebuildPointList();
    }

private:
    eAxis m_axis;
    // A plain pointer with no destructor declared here to release it, so the box has to outlive
    // the adapter.
    C3DFunctionBox* m_box;
    bool m_flag;
};

// A sampled curve filled from a path's sample cache, on one axis.
class CDiscretized3DCurveAdapter : public CDiscretizedCurve {
public:
    CDiscretized3DCurveAdapter() = default;
    CDiscretizedCurve* Duplicate() const override { return nullptr; }
    void ClearAll() override;
    // Single samples offered from outside are ignored, here and in SetCurvePoint.
    void AppendCurvePoint(const CCurvePoint&) override {}
    void SetCurvePoint(int, const CCurvePoint&) override {}

    // Only stores the choice; samples already in the curve keep the values of the former axis.
    void SetSelectedAxis(C3DFunctionAdapter::eAxis axis) { m_axis = axis; }
    double GetNSAxis(const C3DPoint* p) const;
    void SetAdaptedCurve(C3DFunction* path);

private:
    C3DFunction* m_path = nullptr;
    C3DFunctionAdapter::eAxis m_axis = C3DFunctionAdapter::kX;
};
