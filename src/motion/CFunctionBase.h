#pragma once
// Functions of frame: a list of key points sorted by frame mapping a frame to
// a scalar. Before the first key and after the last the end values hold; the
// kind (spline, linear, velocity-based) decides the curve between keys.

#include "core/store/CPersistentObjBase.h"

#include <cstddef>
#include <vector>

class CFunctionBase;
class CPersistentStore;

// A point of the (frame, value) plane: EW is the frame, NS the value.
class C2DPoint {
public:
    C2DPoint() = default;
    C2DPoint(double ew, double ns) : m_ew(ew), m_ns(ns) {}

    void SetPoint(double ew, double ns) { m_ew = ew; m_ns = ns; }
    void SetEW(double ew) { m_ew = ew; }
    void SetNS(double ns) { m_ns = ns; }
    double GetEW() const { return m_ew; }
    double GetNS() const { return m_ns; }
    void Interpolate(const C2DPoint& a, const C2DPoint& b, double t)
    {
        m_ns = (1.0 - t) * a.m_ns + t * b.m_ns;
        m_ew = (1.0 - t) * a.m_ew + t * b.m_ew;
    }
    bool operator==(const C2DPoint& o) const { return m_ew == o.m_ew && m_ns == o.m_ns; }
    // EW then NS, each as a 32-bit float.
    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store);

    double m_ew = 0.0;
    double m_ns = 0.0;
};

// A handle of a key (absolute position) with its control point id.
class CUIControlPoint {
public:
    CUIControlPoint() = default;
    CUIControlPoint(double frame, double value, short id = 0) : m_position(frame, value), m_id(id) {}
    virtual ~CUIControlPoint() = default;
    CUIControlPoint(const CUIControlPoint&) = default;
    CUIControlPoint& operator=(const CUIControlPoint&) = default;
    // Frame and value as 32-bit floats, then the id.
    virtual void Load(CPersistentStore& store);
    virtual void Store(CPersistentStore& store) const;

    void SetControlPointID(short id) { m_id = id; }
    short GetControlPointID() const { return m_id; }
    const C2DPoint& GetPosition() const { return m_position; }
    void SetPosition(double frame, double value) { m_position.SetPoint(frame, value); }
    double GetFrame() const { return m_position.m_ew; }
    double GetValue() const { return m_position.m_ns; }
    void SetFrame(double f) { m_position.m_ew = f; }
    void SetValue(double v) { m_position.m_ns = v; }

    C2DPoint m_position;
    short m_id = 0;
};

using CUIControlPointList = std::vector<CUIControlPoint>;

// A key of a function of frame.
class CFunctionPoint {
public:
    CFunctionPoint() = default;
    CFunctionPoint(const CFunctionPoint& o);
    CFunctionPoint& operator=(const CFunctionPoint& o);
    virtual ~CFunctionPoint();

    virtual size_t GetSize() const;
    virtual CFunctionPoint* Clone() const = 0;
    virtual short GetRightControlPointID() const = 0;
    virtual short GetLeftControlPointID() const = 0;
    virtual void SetLeftControlPointID(short id) = 0;
    virtual void SetRightControlPointID(short id) = 0;
    virtual CUIControlPoint* GetRightControlPoint() = 0;
    virtual CUIControlPoint* GetLeftControlPoint() = 0;
    virtual CUIControlPointList* GetUIControlPoints() = 0;
    virtual C2DPoint ValidateControlPointMove(CUIControlPoint* handle, double frame, double value) = 0;
    virtual void Convert(const CFunctionPoint& p);
    virtual void Offset(double dFrame, double dValue, double scale);
    // The key record: frame, value, point mode, point number, constant flag.
    virtual void Load(CPersistentStore& store);
    virtual void Store(CPersistentStore& store) const;
    virtual void SetKeyPointValue(double frame, double value, const C2DPoint& tangent);

    const CUIControlPoint* GetRightControlPoint() const
    {
        return const_cast<CFunctionPoint*>(this)->GetRightControlPoint();
    }
    const CUIControlPoint* GetLeftControlPoint() const
    {
        return const_cast<CFunctionPoint*>(this)->GetLeftControlPoint();
    }

    double GetFrame() const { return m_position.m_ew; }
    double GetValue() const { return m_position.m_ns; }
    void SetFrame(double f) { m_position.m_ew = f; }
    void SetValue(double v) { m_position.m_ns = v; }
    const C2DPoint& GetPosition() const { return m_position; }
    short GetPointMode() const { return m_pointMode; }
    void SetPointMode(short m) { m_pointMode = m; }
    short GetPointNumber() const { return m_pointNumber; }
    void SetPointNumber(short n) { m_pointNumber = n; }
    unsigned char GetTransientFlag() const { return m_transient; }
    void SetTransientFlag(unsigned char f) { m_transient = f; }
    bool IsConstantKeyFrame() const { return m_constant; }
    void SetConstantKeyFrame(bool c) { m_constant = c; }
    // Number of entries of the handle sequence (0 without one).
    int GetHandleCount() const { return m_handles ? static_cast<int>(m_handles->size()) : 0; }

protected:
    C2DPoint m_position;
    CUIControlPointList* m_handles = nullptr; // owned, null unless a kind fills it
    short m_pointMode = 0;
    short m_pointNumber = 0;
    unsigned char m_transient = 0;
    bool m_constant = false;
};

using CFunctionPointList = std::vector<CFunctionPoint*>;

// One sample of a sampled curve: (frame, value), a flag (always 0 here) and
// the constant flag of the key the sample belongs to.
struct CCurvePoint : public C2DPoint {
    CCurvePoint() = default;
    CCurvePoint(double frame, double value, unsigned char flag, unsigned char constant)
        : C2DPoint(frame, value), m_flag(flag), m_constant(constant) {}
    unsigned char m_flag = 0;
    unsigned char m_constant = 0;
};

// A growable array of samples; callers keep one as a cache of a function.
class CDiscretizedCurve {
public:
    CDiscretizedCurve() = default;
    CDiscretizedCurve(const CDiscretizedCurve&) = default;
    CDiscretizedCurve& operator=(const CDiscretizedCurve&) = default;
    virtual ~CDiscretizedCurve();

    virtual CDiscretizedCurve* Duplicate() const;
    virtual void ClearAll();
    virtual int GetCurveLength() const;
    virtual void AppendCurvePoint(const CCurvePoint& p);
    virtual void GetCurvePoint(int i, CCurvePoint& p) const;
    virtual void SetCurvePoint(int i, const CCurvePoint& p);
    virtual double GetMin() const;
    virtual double GetMax() const;

    void Reserve(size_t n) { m_points.reserve(n); }

protected:
    std::vector<CCurvePoint> m_points;
};

// The holder of one property function (a slot the owning level keeps). Paths,
// velocity-based functions and adapters keep the holder's address so that a
// function installed later is seen without re-wiring; a holder can therefore
// be neither copied nor moved. It does not own the function.
class CFunctionBox {
public:
    explicit CFunctionBox(CFunctionBase* f = nullptr) : m_function(f) {}
    CFunctionBox(const CFunctionBox&) = delete;
    CFunctionBox& operator=(const CFunctionBox&) = delete;

    CFunctionBase* Get() const { return m_function; }
    void Set(CFunctionBase* f) { m_function = f; }

    CFunctionBase* m_function;
};

class CFunctionBase : public CPersistentObjBase {
public:
    // Continuity modes of handle drags.
    enum enPointMode { kG0 = 0, kG1 = 1, kC1 = 2 };

    explicit CFunctionBase(float defaultValue = 0.0f);
    CFunctionBase(const CFunctionBase&) = delete;
    CFunctionBase& operator=(const CFunctionBase&) = delete;
    ~CFunctionBase() override;

    // The function record: key count, keys, default value.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    virtual size_t GetSize() const;
    virtual int GetDuration() const;
    virtual void ChangeDuration(short duration, bool scale, bool stretch, bool atStart);
    virtual bool AllowReshape() = 0;
    virtual void Reshape(short mode) = 0;
    virtual void ReshapeOneSegment(short key, short mode) = 0;
    virtual void ReshapeConstant(double value) = 0;
    virtual void ReshapeConstantOneSegment(short key, double value) = 0;
    virtual CUIControlPoint* GetControlPoint(short id) = 0;
    virtual CFunctionPoint* GetKeyPoint(short number);
    virtual C2DPoint MoveControlPoint(short id, enPointMode mode, double frame, double value) = 0;
    virtual short GetControlPointID(double frame, double value) = 0;
    virtual void AddPoint(bool linear, bool constant, double frame, double value, bool last) = 0;
    virtual void RemovePoint(short key) = 0;
    virtual CFunctionPoint* GetFunctionPoint(short key);
    virtual CFunctionBase* Duplicate(bool withKeys) = 0;
    virtual void MakeCopy(CFunctionBase* source, bool withKeys) = 0;
    virtual double ValueAt(double frame);
    virtual double FrameFromValue(CDiscretizedCurve& cache, double value, double startFrame);
    virtual void DiscretizeCurve(CDiscretizedCurve& curve, double steps) = 0;
    virtual void AddNewCurvePoint(CDiscretizedCurve& curve, double frame, double value, bool constant) = 0;
    virtual double CurveValue(int i, int j, double frame) = 0;
    virtual void MovePoint(short key, double& value, double& frame) = 0;
    virtual void SetConstantKeyFrame(short key, bool constant) = 0;
    virtual CFunctionPoint* GetSegmentKeyPoint(double frame);
    virtual short GetKeyPointNumber(double frame);
    virtual bool IsKeyPoint(double frame);
    virtual CFunctionPointList& GetPointList();
    virtual const CFunctionPointList& GetPointList() const;
    virtual void LoadPointList(CPersistentStore& store);
    virtual CFunctionPoint* MakeNewPointObject() = 0;
    virtual void OffsetFunction(double delta);
    virtual int DuplicatePoint(int fromFrame, int toFrame, bool makeSourceKey);
    virtual int MakeKeyPoint(int frame, double value, bool useTolerance, double tolerance, bool lastFlag);
    virtual void MakeCopyFromValues(std::vector<double>& values, int startFrame, int count, bool linear);
    virtual C2DPoint GetTangentAtFrame(int i, int j, double frame);

    C2DPoint GetTangentAtFrame(double frame);
    bool ClearKeyPoint(double frame);
    void Resequence();
    void shiftAllKeyFrames(int delta);
    void OffsetPoints(int fromFrame, int delta);
    int ClearPoints(int startFrame, int count);
    void clearAllPoints();
    void StretchDuration(short duration);
    void StretchDuration(double scale, int origin);
    bool ExtendDuration(short duration, bool atStart);
    bool ExtendDurationAndScale(short duration, bool atStart);
    void InsertFunctionRange(CFunctionBase* source, int sourceStart, int count, int targetStart,
                             bool addEndKeys, bool insert, float valueOffset, float valueScale);
    void FixFunctionEnds(int duration, bool fix);
    void FixVelocityScale();
    void mapImage(double low, double high);

    double getDefaultValue() const { return m_defaultValue; }
    void setDefaultValue(float v) { m_defaultValue = v; }
    void SetNeverCreateConstantKeyFrame(bool never) { m_neverCreateConstant = never; }
    bool CanCreateConstantKeyFrame() const { return !m_neverCreateConstant; }
    int GetPointCount() const { return static_cast<int>(GetPointList().size()); }

protected:
    // Deletes the points in [first, last) of the list and erases them.
    void deleteRange(size_t first, size_t last);
    // Deletes the key with this number and gives the index it held; false (nothing deleted) when no
    // key has it. The caller renumbers the keys from that index on.
    bool deleteKey(short key, size_t& at);
    // Moves the keys from the frame where a change of d frames to a function of this duration takes
    // place (after the first key at the start, else at the end); false when that frame lies outside.
    bool shiftForExtension(bool atStart, int d, int duration);
    // Adds the key through AddPoint with the user's spline and constant-key settings.
    bool constantFromPreferences() const;

    CFunctionPointList m_points;
    bool m_neverCreateConstant = false;
    float m_defaultValue;
};

// Orders points by frame.
struct ComparePred {
    bool operator()(const CFunctionPoint* a, const CFunctionPoint* b) const { return a->GetFrame() < b->GetFrame(); }
};
// Orders points by point number.
struct CompareKeyPointPred {
    bool operator()(const CFunctionPoint* a, const CFunctionPoint* b) const { return a->GetPointNumber() < b->GetPointNumber(); }
};

// Clamps the frames of prev's right handle and next's left handle into
// [prev.frame, next.frame].
void FixAdjacentControlPoint(CFunctionPoint* prev, CFunctionPoint* next);

// value := pivot + (value - pivot) * factor
template <class T>
void ScalePoint(T* p, double pivot, double factor);
template <>
void ScalePoint<CFunctionPoint>(CFunctionPoint* p, double pivot, double factor);
template <>
void ScalePoint<CUIControlPoint>(CUIControlPoint* p, double pivot, double factor);

// Re-maps a velocity handle's value from the segment (a, b) to (a2, b2).
void clacNewVelocityHandle(CUIControlPoint* handle, const C2DPoint& a, const C2DPoint& b,
                           const C2DPoint& a2, const C2DPoint& b2);
