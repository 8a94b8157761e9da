/*
 * Evaluates and edits motion over plain lists of keys, and routes the document's calls to them
 * through replaceable global hooks. A FakeMotion answers the function and path calls while it
 * lives, and a FakePegFactory makes new elements carry a FakeCommonPeg, which owns its functions
 * and paths. Calls that tests want to check are noted in public members, so a test acts on an
 * element and then reads those lists and counters. The hooks must be in place before the elements
 * that depend on them are built, and each puts the former hook back when it ends.
 */
#pragma once
// Stand-ins for the motion model, which the document tests do not link: the
// function of frame, 3D path and cube classes the document holds as opaque
// pointers, an AS_MotionFunctions over them, and a common peg part. Their
// behaviour is the least the document relies on: linear evaluation clamped
// to the end keys, paths linear between keys.

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_CommonPegLevelBase.h"
#include "document/elements/AS_MotionFunctions.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DropMode.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// A linear function of frame (stands for the motion model's linear kind).
class CFunctionBase : public CPersistentObjBase {
public:
    // A function made this way has no keys, so it evaluates to 0 at every frame until keys are
    // added or loaded.
    CFunctionBase() = default;
    // The keys are taken in the order given, without sorting, so the caller must pass them by
    // ascending frame.
    CFunctionBase(std::vector<std::pair<double, double>> keys, int duration)
        : keys(std::move(keys)), duration(duration) {}

    // Needs keys in ascending frame order. With keys (0, 0) and (10, 100), frame 4 gives 0 + 100 *
    // 4 / 10 = 40, frame -3 gives 0 and frame 25 gives 100.
    double ValueAt(double frame) const
    {
        if (keys.empty())
            return 0.0;
        if (frame <= keys.front().first)
            return keys.front().second;
        if (frame >= keys.back().first)
            return keys.back().second;
        // The first key at or after the frame closes the segment. The key before it lies strictly
        // earlier than the frame, so f1 - f0 cannot be zero even when two keys share a frame.
        for (size_t i = 1; i < keys.size(); ++i)
            if (frame <= keys[i].first) {
                const auto& [f0, v0] = keys[i - 1];
                const auto& [f1, v1] = keys[i];
                return v0 + (v1 - v0) * (frame - f0) / (f1 - f0);
            }
        // With sorted keys this is reached only by a frame that fails every comparison, such as
        // NaN.
        return keys.back().second;
    }
    // Matches the frame exactly, with no tolerance: a key at 5 is not found for 5.001. When keys
    // share a frame the first index wins, and -1 means none.
    int KeyAt(double frame) const
    {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i].first == frame)
                return static_cast<int>(i);
        return -1;
    }
    void Add(double frame, double value)
    {
        // An existing key at the same frame is kept, not replaced. Pairs sort by frame and then by
        // value, so key indexes taken before the call may no longer fit after it.
        keys.emplace_back(frame, value);
        std::sort(keys.begin(), keys.end());
    }

    void Store(CPersistentStore& s) const override
    {
        // The count goes first because Load needs it to know how many pairs follow; the field
        // order here and in Load must stay the same.
        s << static_cast<uint32_t>(keys.size());
        for (const auto& [f, v] : keys)
            s << f << v;
        s << duration << neverConstant;
    }
    void Load(CPersistentStore& s) override
    {
        // Loading replaces the keys of an object already in use instead of adding to them.
        keys.clear();
        const uint32_t n = s.ReadCount(16);
        for (uint32_t i = 0; i < n; ++i) {
            double f = 0, v = 0;
            s >> f >> v;
            keys.emplace_back(f, v);
        }
        s >> duration >> neverConstant;
    }

    // Pairs of frame and value. ValueAt reads them as sorted, but only Add sorts; the constructor,
    // Load and FakeMotion's MovePoint keep whatever order results.
    std::vector<std::pair<double, double>> keys;
    // Counted in frames and held apart from the keys: adding or removing a key does not change it.
    int duration = 0;
    bool neverConstant = false;
};

// Another function kind: not linear.
class FakeSplineFunction : public CFunctionBase {};

// A 3D path linear between keys.
class C3DFunction : public CPersistentObjBase {
public:
    C3DFunction() = default;
    explicit C3DFunction(std::vector<std::pair<double, VS_Vector>> keys) : keys(std::move(keys)) {}
    // Follows the same rules as the scalar function, for points: an empty path gives a default
    // vector, and with keys at 0 and 8, frame 2 gives t = 0.25, a quarter of the way along.
    VS_Vector ValueAt(double frame) const
    {
        if (keys.empty())
            return VS_Vector();
        if (frame <= keys.front().first)
            return keys.front().second;
        if (frame >= keys.back().first)
            return keys.back().second;
        for (size_t i = 1; i < keys.size(); ++i)
            if (frame <= keys[i].first) {
                const auto& [f0, p0] = keys[i - 1];
                const auto& [f1, p1] = keys[i];
                const float t = static_cast<float>((frame - f0) / (f1 - f0));
                return p0 + (p1 - p0) * t;
            }
        return keys.back().second;
    }
    // A path writes and reads nothing, so its keys do not survive a store and load.
    void Store(CPersistentStore&) const override {}
    void Load(CPersistentStore&) override {}
    std::vector<std::pair<double, VS_Vector>> keys;
};

class SP_Cube {
public:
    VS_Vector low, high;
};

// Installs itself as the shared instance on construction and restores the previous one on
// destruction. Nested instances must therefore end in reverse order of creation, as local
// variables do. It owns none of the functions passed to it.
class FakeMotion : public AS_MotionFunctions {
public:
    FakeMotion() { m_previous = SetInstance(this); }
    ~FakeMotion() override { SetInstance(m_previous); }

    static CFunctionBase* F(CFunctionBase* f) { return f; }

    double ValueAt(CFunctionBase* f, double frame) override { return f->ValueAt(frame); }
    int GetDuration(CFunctionBase* f) override { return f->duration; }
    int GetPointCount(CFunctionBase* f) override { return static_cast<int>(f->keys.size()); }
    // The checked access throws std::out_of_range for a bad index instead of reading past the
    // keys.
    double GetPointFrame(CFunctionBase* f, int i) override { return f->keys.at(i).first; }
    double GetPointValue(CFunctionBase* f, int i) override { return f->keys.at(i).second; }
    short GetKeyPointNumber(CFunctionBase* f, double frame) override { return static_cast<short>(f->KeyAt(frame)); }
    bool IsKeyPoint(CFunctionBase* f, double frame) override { return f->KeyAt(frame) >= 0; }
    // Overwrites the key in place and does not sort again, so the new frame must stay between
    // those of the neighbouring keys for later evaluation to hold.
    void MovePoint(CFunctionBase* f, short i, double& value, double& frame) override
    {
        f->keys.at(i) = {frame, value};
    }
    // The index must name an existing key, since erase makes no check of its own. Later keys move
    // down by one.
    void RemovePoint(CFunctionBase* f, short i) override { f->keys.erase(f->keys.begin() + i); }
    int DuplicatePoint(CFunctionBase* f, int from, int to, bool) override
    {
        // The request is noted even when no key is added. A key already at the target keeps its
        // value; otherwise the value evaluated at the source is used, so the source need not be a
        // key. With keys (0, 0) and (10, 100), duplicating 4 to 12 adds (12, 40). The result is
        // the target frame, not a key index.
        duplicated.push_back({from, to});
        if (f->KeyAt(to) < 0)
            f->Add(to, f->ValueAt(from));
        return to;
    }
    // A longer duration adds a key at the new last frame holding the end value.
    void ChangeDuration(CFunctionBase* f, short d, bool, bool, bool) override
    {
        // With last key (9, 90) and duration 10, a new duration of 15 adds (14, 90). Shortening
        // only lowers the duration and leaves keys beyond the new end in place.
        if (d > f->duration && !f->keys.empty())
            f->Add(d - 1, f->keys.back().second);
        f->duration = d;
    }
    void SetNeverCreateConstantKeyFrame(CFunctionBase* f, bool never) override { f->neverConstant = never; }
    void AddPoint(CFunctionBase* f, bool, bool, double frame, double value, bool) override { f->Add(frame, value); }
    CPersistentObjBase* AsStoredObject(CFunctionBase* f) override { return f; }
    CFunctionBase* CreateLinearFunction(float, short f0, double v0, short f1, double v1) override
    {
        // Frames count from 0, so a function whose last key is at frame 9 lasts 10 frames. The new
        // object belongs to the caller.
        return new CFunctionBase({{f0, v0}, {f1, v1}}, f1 + 1);
    }
    CFunctionBase* AsLinearFunction(CPersistentObjBase* object) override
    {
        auto* f = dynamic_cast<CFunctionBase*>(object);
        // The spline kind derives from CFunctionBase and passes the first cast, so the second test
        // is what keeps it from being taken as linear. A null object gives null.
        return f && !dynamic_cast<FakeSplineFunction*>(f) ? f : nullptr;
    }
    bool IsLinearFunction(CFunctionBase* f) override { return f && !dynamic_cast<FakeSplineFunction*>(f); }

    VS_Vector PathValueAt(C3DFunction* p, double frame, bool handles, VS_Vector* h1, VS_Vector* h2) override
    {
        const VS_Vector v = p->ValueAt(frame);
        // Both handles fall on the path point itself, as these paths have no curvature to
        // describe. Either pointer may be null.
        if (handles) {
            if (h1)
                *h1 = v;
            if (h2)
                *h2 = v;
        }
        return v;
    }
    void PathBracketedFramePoint(C3DFunction* p, int frame, VS_Vector& at, VS_Vector& before,
                                 VS_Vector& after) override
    {
        // Neighbours beyond the ends are clamped by ValueAt, so at the first key the point before
        // equals the point itself.
        at = p->ValueAt(frame);
        before = p->ValueAt(frame - 1);
        after = p->ValueAt(frame + 1);
    }
    int PathPointCount(C3DFunction* p) override { return static_cast<int>(p->keys.size()); }
    VS_Vector PathPoint(C3DFunction* p, int i) override { return p->keys.at(i).second; }
    double PathPointFrame(C3DFunction* p, int i) override { return p->keys.at(i).first; }
    bool PathIsKeyPoint(C3DFunction* p, double frame) override
    {
        return std::any_of(p->keys.begin(), p->keys.end(), [&](const auto& k) { return k.first == frame; });
    }
    void MovePathPoint(C3DFunction* p, short i, const VS_Vector& v, double& frame) override
    {
        p->keys.at(i) = {frame, v};
    }
    int DuplicatePathPoint(C3DFunction*, int from, int to, bool) override
    {
        // Only notes the request; unlike DuplicatePoint, it leaves the keys alone.
        pathDuplicated.push_back({from, to});
        return to;
    }
    void CubeCorners(const SP_Cube& c, VS_Vector& low, VS_Vector& high) override
    {
        low = c.low;
        high = c.high;
    }
    void CubeExtendToInclude(SP_Cube& c, const VS_Vector& p) override
    {
        // Works on each axis separately and only ever grows the cube; a point already inside
        // changes nothing.
        c.low = VS_Vector(std::min(c.low.x, p.x), std::min(c.low.y, p.y), std::min(c.low.z, p.z));
        c.high = VS_Vector(std::max(c.high.x, p.x), std::max(c.high.y, p.y), std::max(c.high.z, p.z));
    }
    bool GetChildPivot(AS_SPCompositionOrder*, const DopeSheetLevelId&, int, VS_Vector& pivot) override
    {
        // Without a child pivot the caller's vector is left untouched, so it must look at the
        // result before using it.
        if (!hasChildPivot)
            return false;
        pivot = childPivot;
        return true;
    }

    // Pairs of source and target frame, in call order.
    std::vector<std::pair<int, int>> duplicated, pathDuplicated;
    bool hasChildPivot = false;
    VS_Vector childPivot;

private:
    AS_MotionFunctions* m_previous = nullptr;
};

// A common peg part: owned functions, static values, a stored record of its
// own (type id of the tests) and calls recorded for the cell deletions.
class FakeCommonPeg : public AS_CommonPegLevelBase {
public:
    FakeCommonPeg() = default;

    // The getters lend a pointer that the peg still owns; null means that no function was set.
    CFunctionBase* GetPegVelocity() const override { return velocity.get(); }
    CFunctionBase* GetPegRotationAngle() const override { return rotation.get(); }
    CFunctionBase* GetPegScaleNS() const override { return scaleNS.get(); }
    CFunctionBase* GetPegScaleEW() const override { return scaleEW.get(); }
    CFunctionBase* GetPegSkewingAngle() const override { return skew.get(); }
    C3DFunction* GetPegPivotPoint() const override { return pivot.get(); }
    C3DFunction* GetPegMotionPath() const override { return path.get(); }
    // In these setters, release gives up the old function without deleting it, so a caller who
    // fetched it beforehand can still use it and now has to dispose of it. A bare reset would
    // delete it. The new function becomes the peg's own.
    void SetPegVelocity(CFunctionBase* f) override { (void)velocity.release(); velocity.reset(f); }
    void SetPegRotationAngle(CFunctionBase* f) override { (void)rotation.release(); rotation.reset(f); }
    void SetPegScaleNS(CFunctionBase* f) override { (void)scaleNS.release(); scaleNS.reset(f); }
    void SetPegScaleEW(CFunctionBase* f) override { (void)scaleEW.release(); scaleEW.reset(f); }
    void SetPegSkewingAngle(CFunctionBase* f) override { (void)skew.release(); skew.reset(f); }
    void SetPegPivotPoint(C3DFunction* f) override { (void)pivot.release(); pivot.reset(f); }
    void SetPegMotionPath(C3DFunction* f) override { (void)path.release(); path.reset(f); }
    // No boxes are kept, so callers have to reach the functions through the plain getters.
    CFunctionBox* GetPegVelocityBox() override { return nullptr; }
    CFunctionBox* GetPegRotationAngleBox() override { return nullptr; }
    CFunctionBox* GetPegScaleNSBox() override { return nullptr; }
    CFunctionBox* GetPegScaleEWBox() override { return nullptr; }
    CFunctionBox* GetPegSkewingAngleBox() override { return nullptr; }
    C3DFunctionBox* GetPegPivotPointBox() override { return nullptr; }
    C3DFunctionBox* GetPegMotionPathBox() override { return nullptr; }

    int GetPegDuration() const override { return duration; }
    void SetPegDuration(int d) override { duration = d; }
    bool GetProportionalScaling() const override { return proportional; }
    void SetProportionalScaling(bool on) override { proportional = on; }
    bool IsVelocityScalingLinked() const override { return linked; }
    void SetVelocityScalingLink(bool on) override { linked = on; }
    double GetPegStaticRotation() const override { return staticRotation; }
    double GetPegStaticScaleNS() const override { return staticScaleNS; }
    double GetPegStaticScaleEW() const override { return staticScaleEW; }
    double GetPegStaticSkewing() const override { return staticSkew; }
    void SetPegStaticRotation(double v) override { staticRotation = v; }
    void SetPegStaticScaleNS(double v) override { staticScaleNS = v; }
    void SetPegStaticScaleEW(double v) override { staticScaleEW = v; }
    void SetPegStaticSkewing(double v) override { staticSkew = v; }
    void SetConstantPivot(const VS_Vector& p) override { constantPivot = p; }
    bool GetPivotAppliesToScaling() const override { return pivotScales; }
    void SetPivotAppliesToScaling(bool on) override { pivotScales = on; }
    bool IsRotationOrientedToPath() const override { return oriented; }
    void SetRotationOrientedToPath(bool on) override { oriented = on; }

    // Hands out whatever cube the test has set; the matrix plays no part, and recalculation does
    // nothing.
    void GetBoundingCube(SP_Cube& c, const VS_Matrix&) override { c = cube; }
    void RecalcBoundingCube(const VS_Matrix&) override {}
    int DeleteFrames(int offset, int count, const DD_DropMode&) override
    {
        // The offset is only noted and returned; the functions keep their keys. The duration stops
        // at zero: deleting 8 frames from 5 leaves 0, not -3.
        deletions.push_back({offset, count});
        duration = std::max(0, duration - count);
        return offset;
    }
    void ResequenceFunctions(int frame, bool) override { resequenced.push_back(frame); }
    int getNextKey(int, bool) const override { return nextKey; }

    // The marker in front lets DropLevelProperties tell this record from other data.
    void CreateLevelProperties(DD_DragDataStore* s) override { *s->GetStore() << int32_t(4242) << duration; }
    void DropLevelProperties(DD_DragDataStore* s, bool replace) override
    {
        int32_t marker = 0, d = 0;
        *s->GetStore() >> marker >> d;
        // Checked before any member changes, so a wrong record leaves the peg's duration and drop
        // count as they were.
        if (marker != 4242)
            s->GetStore()->ThrowDamaged();
        // The record is read and the drop counted in either case; only a replacing drop takes over
        // the duration.
        if (replace)
            duration = d;
        ++drops;
    }
    void CopyDroppedPeg() override {}
    int DropSequence(long, long, int, int startOffset, const DD_DropMode&, const Delta&, const AS_DopeSheetId&) override
    {
        return startOffset;
    }
    AS_CommonPegLevelBase* CreateCopy(const UT_String& name, const AS_CommonLevelId& id) const override
    {
        // The copy carries the duration, rotation, scales and proportional flag, while its
        // functions, paths and skew stay at their defaults. Sharing the function pointers would
        // give them two owners.
        auto* copy = new FakeCommonPeg;
        copy->SetLevelName(name);
        copy->SetId(id);
        copy->duration = duration;
        copy->staticRotation = staticRotation;
        copy->staticScaleEW = staticScaleEW;
        copy->staticScaleNS = staticScaleNS;
        copy->proportional = proportional;
        return copy;
    }

    void Store(CPersistentStore& s) const override
    {
        // The base record comes first, and Load must read the fields in this same order. The
        // functions, paths, cube and recorded calls are not part of the record.
        AS_CommonLevel::Store(s);
        s << duration << staticRotation << staticScaleNS << staticScaleEW << staticSkew << proportional;
    }
    void Load(CPersistentStore& s) override
    {
        AS_CommonLevel::Load(s);
        s >> duration >> staticRotation >> staticScaleNS >> staticScaleEW >> staticSkew >> proportional;
    }

    std::unique_ptr<CFunctionBase> velocity, rotation, scaleNS, scaleEW, skew;
    std::unique_ptr<C3DFunction> pivot, path;
    int duration = 0;
    bool proportional = false, linked = false, pivotScales = false, oriented = false;
    // A scale of 1 is the neutral value, so a new peg neither scales, turns nor skews.
    double staticRotation = 0, staticScaleNS = 1, staticScaleEW = 1, staticSkew = 0;
    VS_Vector constantPivot;
    SP_Cube cube;
    // The answer getNextKey gives for every frame; a test sets it directly.
    int nextKey = -1;
    int drops = 0;
    std::vector<std::pair<int, int>> deletions;
    std::vector<int> resequenced;
};

// Makes FakeCommonPeg the element peg of every element built while alive.
class FakePegFactory {
public:
    // Create this before the elements whose Peg() will be used, and let nested ones end in reverse
    // order.
    FakePegFactory() { m_previous = AS_CommonPegLevelBase::SetFactory([]() -> AS_CommonPegLevelBase* { return new FakeCommonPeg; }); }
    ~FakePegFactory() { AS_CommonPegLevelBase::SetFactory(m_previous); }

private:
    AS_CommonPegLevelBase::Factory m_previous = nullptr;
};

class FakeElementCommon : public AS_CommonLevel {
public:
    explicit FakeElementCommon(const AS_CommonLevelId& id = AS_CommonLevelId()) : AS_CommonLevel(id) {}
};

// A transformable element (stands for a drawing element).
class FakeElement : public AS_BaseLevelElement {
public:
    FakeElement() : AS_BaseLevelElement(nullptr, AS_DopeSheetLevelType(0)) {}
    FakeElement(AS_CommonLevel* common, int id) : AS_BaseLevelElement(common, DopeSheetLevelId(id), 0) {}
    FakeElement(AS_CommonLevel* common, int id, AS_CommonPegLevelBase* source)
        : AS_BaseLevelElement(common, DopeSheetLevelId(id), 0, source) {}
    long Range() const override { return 0; }
    long FirstFrame() const override { return 0; }
    long LastFrame() const override { return 0; }
    DD_DragDataStore* CreateLevelProperties() override
    {
        // The caller owns the returned store and must delete it.
        auto* store = new DD_DragDataStore;
        CreateDragProperties(store);
        return store;
    }

    // The cast is unchecked, so it holds only for an element whose peg really is a FakeCommonPeg,
    // as when it was built under a FakePegFactory.
    FakeCommonPeg& Peg() const { return *static_cast<FakeCommonPeg*>(GetCommonPegLevel()); }
};
