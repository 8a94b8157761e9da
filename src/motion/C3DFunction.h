#pragma once
// 3D motion paths: functions of frame whose value is a point of scene space.
// Key frames are locked in time (the path passes through them at their
// frame); motion points only shape the path. A constant key frame holds its
// position until the next key frame.

#include "core/store/CPersistentObjBase.h"

#include <cstddef>
#include <vector>

class CFunctionBox;
class CPersistentStore;

class C3DPoint {
public:
    C3DPoint() = default;
    C3DPoint(float x, float y, float z) : x(x), y(y), z(z) {}

    void SetX(float v) { x = v; }
    void SetY(float v) { y = v; }
    void SetZ(float v) { z = v; }
    void SetPoint(float px, float py, float pz) { x = px; y = py; z = pz; }
    void SetPoint(const C3DPoint& p) { *this = p; }
    void Offset(const C3DPoint& d) { x += d.x; y += d.y; z += d.z; }
    void Subtract(const C3DPoint& d) { x -= d.x; y -= d.y; z -= d.z; }
    double Distance(const C3DPoint* o) const;
    void Interpolate(const C3DPoint& a, const C3DPoint& b, double t);
    bool operator==(const C3DPoint& o) const { return x == o.x && y == o.y && z == o.z; }
    // x, y, z as three 32-bit floats.
    void Load(CPersistentStore& store);
    void Store(CPersistentStore& store) const;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class C3DFunctionPoint {
public:
    C3DFunctionPoint() = default;
    C3DFunctionPoint(bool lockInSpace, bool lockInTime) : m_lockedInSpace(lockInSpace), m_lockedInTime(lockInTime) {}
    C3DFunctionPoint(const C3DFunctionPoint&) = default;
    C3DFunctionPoint& operator=(const C3DFunctionPoint&) = default;
    virtual ~C3DFunctionPoint() = default;

    virtual C3DFunctionPoint* Clone() const = 0;
    // The point record: position, number, frame, locks, constant flag.
    virtual void Load(CPersistentStore& store);
    virtual void Store(CPersistentStore& store) const;

    const C3DPoint& GetPosition() const { return m_position; }
    void SetPosition(const C3DPoint& p) { m_position = p; }
    short GetPointNumber() const { return m_pointNumber; }
    void SetPointNumber(short n) { m_pointNumber = n; }
    double GetFrame() const { return m_frame; }
    void SetFrame(double f) { m_frame = f; }
    bool GetLockedInTime() const { return m_lockedInTime; }
    void SetLockInTime(bool b) { m_lockedInTime = b; }
    bool GetLockedInSpace() const { return m_lockedInSpace; }
    void SetLockInSpace(bool b) { m_lockedInSpace = b; }
    bool IsConstant() const { return m_constant; }
    void SetConstant(bool b) { m_constant = b; }

protected:
    C3DPoint m_position;
    short m_pointNumber = 0;
    double m_frame = 0.0;
    bool m_lockedInSpace = false;
    bool m_lockedInTime = false;
    bool m_constant = false;
};

using C3DFunctionPointList = std::vector<C3DFunctionPoint*>;

// One curve sample of a path.
struct C3DCurvePoint {
    C3DCurvePoint() = default;
    C3DCurvePoint(const C3DPoint& p, double frame, unsigned char flag, unsigned char constant)
        : m_position(p), m_frame(frame), m_flag(flag), m_constant(constant) {}
    C3DPoint m_position;
    double m_frame = 0.0;
    unsigned char m_flag = 0;
    unsigned char m_constant = 0;
};

// One frame sample: a position and the curve samples before and after it.
struct t_FramePoint {
    C3DPoint m_position;
    unsigned int m_before = 0;
    unsigned int m_after = 0;
};

// The sample cache of one path.
class CDiscretized3DCurve {
public:
    CDiscretized3DCurve() = default;
    virtual ~CDiscretized3DCurve();
    virtual size_t GetSize() const;

    void Prepare(int curveCount, int frameCount);
    void ClearAll();
    void AppendCurvePoint(const C3DCurvePoint& p) { m_curve.push_back(p); }
    void AppendFramePoint(const C3DPoint& p, unsigned before, unsigned after);
    C3DCurvePoint& PointAt(int i) { return m_curve[static_cast<size_t>(i)]; }
    void GetCurvePoint(int i, C3DCurvePoint& p) const;
    void GetFramePoint(short frame, C3DPoint& p) const;
    void GetFramePointBrackets(short frame, C3DPoint& before, C3DPoint& after) const;
    unsigned GetFramePointBefore(short k) const;
    unsigned GetFramePointAfter(short k) const;
    void MakeCopy(const CDiscretized3DCurve* other);

    int GetCurveCount() const { return static_cast<int>(m_curve.size()); }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    const std::vector<C3DCurvePoint>& Curve() const { return m_curve; }
    const std::vector<t_FramePoint>& Frames() const { return m_frames; }

private:
    size_t clampFrame(short frame) const;

    std::vector<C3DCurvePoint> m_curve;
    std::vector<t_FramePoint> m_frames;
};

class C3DFunction : public CPersistentObjBase {
public:
    C3DFunction(bool depthLocked, const C3DPoint& defaultValue);
    C3DFunction(const C3DFunction&) = delete;
    C3DFunction& operator=(const C3DFunction&) = delete;
    ~C3DFunction() override;

    // The path record: point count, points, depth lock, resolution, default value.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual size_t GetSize() const;
    virtual bool IsKeyPoint(double frame);
    virtual void ReInterpolateFrames(std::vector<C3DFunctionPoint*>&) {}
    virtual void SetLockedInTime(short n, double frame, bool lock);
    virtual void SetLockedInSpace(short n, double frame, bool lock);
    virtual C3DFunction* Duplicate(bool withPoints) = 0;
    virtual void MakeCopy(C3DFunction* other) = 0;
    virtual C3DPoint ValueAt(double frame, bool flag = false, C3DPoint* first = nullptr,
                             C3DPoint* second = nullptr) = 0;
    virtual void DiscretizeCurve(bool force) = 0;
    virtual void SetFunctionResolution(short r) { m_resolution = r; }
    virtual short GetFunctionResolution() const { return m_resolution; }
    virtual void AddPoint(bool constant, const C3DPoint& position, double frame, short& number, bool lockInTime,
                          bool testPath, double tolerance) = 0;
    virtual short GetKeyPointNumber(double frame);
    virtual void MovePoint(short n, const C3DPoint& position, double& frame) = 0;
    virtual void ChangeDuration(short newDuration, bool stretch, bool atStart);
    virtual short MakeKeyPoint(const C3DPoint& position, double frame, short& number, bool lockInTime,
                               bool testPath, double tolerance);
    virtual void MakeCopyFromPoints(const std::vector<C3DPoint>&, int, int, CFunctionBox*) {}
    virtual void LoadPointList(CPersistentStore& store);
    virtual C3DFunctionPoint* MakeNewPointObject() = 0;

    C3DFunctionPointList& GetPointList() { return m_points; }
    const C3DFunctionPointList& GetPointList() const { return m_points; }
    C3DFunctionPoint* GetFunctionPoint(short n);
    short GetPreviousPoint(double frame) const;
    short GetNextPoint(double frame) const;
    C3DFunctionPoint* GetSegmentKeyPoint(int frame);
    void GetBracketedFramePoint(int frame, C3DPoint& at, C3DPoint& before, C3DPoint& after);
    CDiscretized3DCurve& GetDiscretizedCurve() { return m_cache; }
    void MakeDirty() { m_dirty = true; }
    bool IsDirty() const { return m_dirty; }
    void ClearDiscretization();
    void Resequence();
    void RemovePoint(short n);
    bool ClearKeyPoint(double frame);
    void clearAllPoints();
    void OffsetFunction(const C3DPoint& d);
    void DuplicatePoint(int fromFrame, int toFrame, bool keepSource);
    bool IsDepthLocked() const { return m_depthLocked; }
    void SetDepthLocked(bool b) { m_depthLocked = b; }
    const C3DPoint& getDefaultValue() const { return m_defaultValue; }
    void setDefaultValue(const C3DPoint& p) { m_defaultValue = p; }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }

    // Timing edits.
    int GetDuration() const;
    void StretchDuration(short newDuration);
    void StretchDuration(double factor, int offset);
    void ExtendDuration(short newDuration, bool atStart);
    void OffsetPoints(int from, int delta);
    int ClearPoints(int from, int count);
    void shiftAllKeyFrames(int delta);
    void InsertFunctionRange(C3DFunction* source, int sourceStart, int count, int targetStart, bool addEndKeys,
                             bool insert, float dx, float dy, float dz);
    void FixFunctionEnds(int duration);
    bool fixMotionPathLooseKeys(int& lastFrame, int unused);

protected:
    // Deletes the point at an index and renumbers the later points.
    void removeAt(size_t i);
    // Takes over a new point at an index: it gets the number of the point it displaces (or follows the
    // last), the later points move up by one. Returns the number given.
    short insertAt(size_t at, C3DFunctionPoint* p);
    // Whether the path already passes within the tolerance of a position at a frame, on every axis.
    bool passesNear(const C3DPoint& position, double frame, double tolerance);
    static bool createConstantKeyFrame();

    C3DFunctionPointList m_points;
    CDiscretized3DCurve m_cache;
    short m_resolution = 40;
    bool m_dirty = true;
    bool m_depthLocked;
    C3DPoint m_defaultValue;
};

// The holder of one path (a slot of the owning level); adapters keep its
// address, so it can be neither copied nor moved. It does not own the path.
class C3DFunctionBox {
public:
    explicit C3DFunctionBox(C3DFunction* f = nullptr) : m_function(f) {}
    C3DFunctionBox(const C3DFunctionBox&) = delete;
    C3DFunctionBox& operator=(const C3DFunctionBox&) = delete;

    C3DFunction* Get() const { return m_function; }
    void Set(C3DFunction* f) { m_function = f; }

    C3DFunction* m_function;
};
