// Editing the ranges of a peg's functions: frames inserted and removed by
// the exposure sheet, dropped or pasted peg sequences, and the velocity kept
// spanning the frames over which it drives the path and the scales.

#include "motion/AS_CommonPegLevel.h"

#include "document/payloads/DD_DropMode.h"
#include "motion/CCatmullCurve.h"
#include "motion/CFunctionAdapter.h"
#include "motion/CInterpolation.h"
#include "motion/CMotionServices.h"
#include "motion/CSpline.h"
#include "motion/SP_Utils.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

bool hasKeys(const CFunctionBase* f) { return f && !f->GetPointList().empty(); }
bool hasPoints(const C3DFunction* f) { return f && !f->GetPointList().empty(); }

} // namespace

void AS_CommonPegLevel::ResequenceFunctions(int duration, bool fixVelocity)
{
    m_live.durationUnset = duration <= 0 ? 1 : 0;
    m_live.duration = std::max(duration, 0);
    for (CFunctionBox* box : {&m_live.rotation, &m_live.scaleNS, &m_live.scaleEW, &m_live.skew})
        if (CFunctionBase* f = box->Get())
            f->FixFunctionEnds(duration, false);
    if (CFunctionBase* v = m_live.velocity.Get())
        v->FixFunctionEnds(duration, fixVelocity);
    if (C3DFunction* pivot = m_live.pivotPath.Get())
        pivot->FixFunctionEnds(duration);
    if (C3DFunction* path = m_live.motionPath.Get())
        path->FixFunctionEnds(duration);
    for (CFunctionBox* box : {&m_live.rotation, &m_live.scaleNS, &m_live.scaleEW, &m_live.skew, &m_live.velocity})
        SP_FunctionAccessor(box->Get()).Resequence();
    SP_3DFunctionAccessor(m_live.pivotPath.Get()).Resequence();
    SP_3DFunctionAccessor(m_live.motionPath.Get()).Resequence();
}

void AS_CommonPegLevel::CreateFrames(int at, int count)
{
    if (count == 0)
        return;
    for (CFunctionBox* box : {&m_live.rotation, &m_live.scaleNS, &m_live.scaleEW, &m_live.skew, &m_live.velocity})
        SP_FunctionAccessor(box->Get()).OffsetPoints(at, count);
    SP_3DFunctionAccessor(m_live.pivotPath.Get()).OffsetPoints(at, count);
    SP_3DFunctionAccessor(m_live.motionPath.Get()).OffsetPoints(at, count);
}

int AS_CommonPegLevel::DeleteFrames(int start, int count, const DD_DropMode& mode)
{
    const int duration = m_live.duration;
    if (start >= duration)
        return duration;
    if (mode.GetReadMode() == DD_DropMode::kRemove || (start == 0 && mode.IsAllPegFunctions())) {
        CreateFrames(start, clampToInt(-static_cast<long long>(count)));
        int k = 0;
        fixMotionPathLooseKeys(k, -1);
        return std::max(clampToInt(static_cast<long long>(duration) - count), start);
    }
    int r = 0;
    auto clear = [&](CFunctionBase* f) {
        if (f)
            r = std::max(r, f->ClearPoints(start, count));
    };
    if (mode.IsRotation())
        clear(m_live.rotation.Get());
    else
        r = duration;
    if (mode.IsScaling()) {
        clear(m_live.scaleNS.Get());
        clear(m_live.scaleEW.Get());
    } else {
        r = duration;
    }
    if (mode.IsSkew())
        clear(m_live.skew.Get());
    else
        r = duration;
    const bool driving = mode.IsMotion() && mode.IsRotation() && mode.IsScaling();
    if (mode.IsMotion()) {
        if (C3DFunction* path = m_live.motionPath.Get())
            r = std::max(r, path->ClearPoints(start, count));
        int k = 0;
        if (fixMotionPathLooseKeys(k, -1))
            r = std::max(r, clampToInt(static_cast<long long>(k) + 1));
    } else {
        r = duration;
    }
    if (mode.IsVelocity() || driving)
        clear(m_live.velocity.Get());
    else
        r = duration;
    if (mode.IsPivotPath() || driving) {
        if (C3DFunction* pivot = m_live.pivotPath.Get())
            r = std::max(r, pivot->ClearPoints(start, count));
    } else {
        r = duration;
    }
    return r;
}

bool AS_CommonPegLevel::isDropSequenceEmpty(const DD_DropMode& mode, int start, int count, int& first, int& last,
                                            bool withVelocity) const
{
    const int lo = std::max(start, 0);
    const int hi = std::max(clampToInt(static_cast<long long>(start) + count - 1), 0);
    if (lo > hi)
        return true;
    if (mode.IsCreateKeyframe()) {
        first = lo;
        last = hi;
        return false;
    }
    bool any = false;
    int low = 0, high = 0;
    auto visit = [&](int k) {
        if (k < lo || k > hi)
            return;
        if (!any || k < low)
            low = k;
        if (!any || k > high)
            high = k;
        any = true;
    };
    auto keys = [&](const CFunctionBase* f) {
        if (f)
            for (const CFunctionPoint* p : f->GetPointList())
                visit(static_cast<int>(p->GetFrame()));
    };
    auto points = [&](const C3DFunction* f) {
        if (f)
            for (const C3DFunctionPoint* p : f->GetPointList())
                visit(static_cast<int>(p->GetFrame()));
    };
    const Attributes& d = m_dropped;
    if (mode.IsRotation())
        keys(d.rotation.Get());
    if (mode.IsScaling()) {
        keys(d.scaleEW.Get());
        keys(d.scaleNS.Get());
    }
    if (mode.IsSkew())
        keys(d.skew.Get());
    if (mode.IsVelocity() && withVelocity)
        keys(d.velocity.Get());
    if (mode.IsPivotPath())
        points(d.pivotPath.Get());
    if (mode.IsMotion())
        points(d.motionPath.Get());
    if (!any)
        return true;
    first = low;
    last = high;
    return false;
}

void AS_CommonPegLevel::InsertFunctionRange(int sourceStart, int count, int targetStart, const DD_DropMode& mode,
                                            const Delta& delta)
{
    const bool insert = mode.GetWriteMode() == DD_DropMode::kInsert || mode.GetTemplateSourceKind() == 2;
    const bool keyframe = mode.IsCreateKeyframe();
    Attributes& d = m_dropped;
    if (mode.IsRotation() && m_live.rotation.Get())
        m_live.rotation.Get()->InsertFunctionRange(d.rotation.Get(), sourceStart, count, targetStart, keyframe, insert,
                                                   static_cast<float>(delta.rotation), 1.0f);
    // The live scales take the dropped scales' kinds (spline or velocity-based).
    for (auto [live, dropped] : {std::pair{&m_live.scaleNS, &d.scaleNS}, std::pair{&m_live.scaleEW, &d.scaleEW}}) {
        if (!live->Get() || !dropped->Get())
            continue;
        CScaleFunctionAdapter liveAdapter(live, &m_live.velocity);
        CScaleFunctionAdapter droppedAdapter(dropped, &m_live.velocity);
        const enSPCurveType kind = droppedAdapter.GetCurveType();
        if (liveAdapter.GetCurveType() != kind)
            liveAdapter.ChangeCurveType(kind);
    }
    if (mode.IsScaling()) {
        if (CFunctionBase* ns = m_live.scaleNS.Get())
            ns->InsertFunctionRange(d.scaleNS.Get(), sourceStart, count, targetStart, keyframe, insert, 0.0f,
                                    static_cast<float>(delta.scaleNS));
        if (CFunctionBase* ew = m_live.scaleEW.Get())
            ew->InsertFunctionRange(d.scaleEW.Get(), sourceStart, count, targetStart, keyframe, insert, 0.0f,
                                    static_cast<float>(delta.scaleEW));
    }
    if (mode.IsSkew() && m_live.skew.Get())
        m_live.skew.Get()->InsertFunctionRange(d.skew.Get(), sourceStart, count, targetStart, keyframe, insert,
                                               static_cast<float>(delta.skew), 1.0f);
    const bool driving = mode.IsMotion() && mode.IsRotation() && mode.IsScaling();
    if (CFunctionBase* v = m_live.velocity.Get()) {
        if (!hasKeys(v) || mode.IsVelocity())
            v->InsertFunctionRange(d.velocity.Get(), sourceStart, count, targetStart, false, insert, 0.0f, 1.0f);
        else if (driving)
            v->ClearPoints(targetStart, count);
    }
    if (C3DFunction* pivot = m_live.pivotPath.Get()) {
        if ((!hasPoints(pivot) || mode.IsPivotPath()) && hasPoints(d.pivotPath.Get()))
            pivot->InsertFunctionRange(d.pivotPath.Get(), sourceStart, count, targetStart, keyframe, insert, 0.0f,
                                       0.0f, 0.0f);
        else if (driving)
            pivot->ClearPoints(targetStart, count);
    }
    if (mode.IsMotion() && m_live.motionPath.Get())
        m_live.motionPath.Get()->InsertFunctionRange(d.motionPath.Get(), sourceStart, count, targetStart, keyframe,
                                                     insert, static_cast<float>(delta.offsetX),
                                                     static_cast<float>(delta.offsetY),
                                                     static_cast<float>(delta.offsetZ));
    m_live.InitFunctionConnections();
}

int AS_CommonPegLevel::DropSequence(long frameIn, long countIn, int currentStart, int startOffset,
                                    const DD_DropMode& mode, const Delta& given, const AS_DopeSheetId&)
{
    if (!m_dropped.loaded)
        return currentStart;
    int frame = clampToInt(frameIn);
    const int count = clampToInt(countIn);
    // Source range.
    int sourceStart = 0;
    long long n = 0;
    if (startOffset > 0) {
        sourceStart = 0;
        n = static_cast<long long>(count) - startOffset;
    } else {
        sourceStart = clampToInt(-static_cast<long long>(startOffset));
        n = count;
    }
    const bool keyframe = mode.IsCreateKeyframe();
    if (!keyframe)
        n = std::min<long long>(n, static_cast<long long>(m_dropped.duration) - sourceStart);
    n = std::max<long long>(n, 0);
    int first = 0, last = 0;
    const bool empty = isDropSequenceEmpty(mode, sourceStart, clampToInt(n), first, last, true);
    if (!empty && n > 0) {
        if (!keyframe) {
            if (sourceStart < first) {
                frame = clampToInt(static_cast<long long>(frame) + first - sourceStart);
                n -= first - sourceStart;
                sourceStart = first;
            }
            if (sourceStart + n - 1 > last)
                n = static_cast<long long>(last) - sourceStart + 1;
        }
    } else if (!keyframe) {
        if (!m_live.durationUnset)
            return currentStart;
        n = 0;
    }
    if (n < 0)
        return currentStart;
    const int count2 = clampToInt(n);

    // Placement.
    const bool hadNoDuration = m_live.durationUnset != 0;
    long long d = m_live.duration;
    long long targetStart = 0;
    int newStart = currentStart;
    bool placed = false;
    if (frame > currentStart && !hadNoDuration) {
        newStart = currentStart;
        targetStart = static_cast<long long>(frame) - currentStart;
    } else {
        targetStart = 0;
        long long start = count2 == 0 ? currentStart : frame;
        if (startOffset >= 1)
            start += startOffset;
        newStart = clampToInt(start);
        if (hadNoDuration) {
            DD_DropMode removal;
            removal.SetReadMode(DD_DropMode::kRemove);
            DeleteFrames(0, clampToInt(d), removal);
            d = count2;
            placed = true;
        } else {
            const long long shift = static_cast<long long>(currentStart) - newStart;
            if (shift > 0) {
                CreateFrames(0, clampToInt(shift));
                d += shift;
            } else if (shift < 0) {
                CreateFrames(0, clampToInt(shift));
                d += shift;
                targetStart += shift;
                d = std::max<long long>(d, 0);
                targetStart = std::max<long long>(targetStart, 0);
            }
        }
    }
    if (!placed) {
        if (mode.GetWriteMode() == DD_DropMode::kInsert)
            d = std::max(d, targetStart) + count2;
        else
            d = std::max(d, targetStart + count2);
    }

    // Dropped keys keep their absolute values under the target's statics.
    Delta delta = given;
    if (hadNoDuration) {
        delta.rotation = 0.0;
        delta.skew = 0.0;
        delta.scaleEW = 1.0;
        delta.scaleNS = 1.0;
    } else {
        delta.skew = m_dropped.staticSkew - m_live.staticSkew;
        delta.rotation = m_dropped.staticRotation - m_live.staticRotation;
        const double ew = m_live.staticScale.GetEW();
        const double ns = m_live.staticScale.GetNS();
        delta.scaleEW = ew == 0.0 ? 1.0 : m_dropped.staticScale.GetEW() / ew;
        delta.scaleNS = ns == 0.0 ? 1.0 : m_dropped.staticScale.GetNS() / ns;
    }
    if (count2 > 0)
        InsertFunctionRange(sourceStart, count2, clampToInt(targetStart), mode, delta);

    m_live.duration = clampToInt(d);
    m_live.durationUnset = m_live.duration <= 0 ? 1 : 0;
    adjustVelocity(false);
    ResequenceFunctions(m_live.duration, true);

    if (hadNoDuration) {
        m_live.velocityScalingLink = m_dropped.velocityScalingLink;
        m_live.staticSkew = m_dropped.staticSkew;
        m_live.staticRotation = m_dropped.staticRotation;
        m_live.staticScale = m_dropped.staticScale;
        m_live.proportionalScaling = m_dropped.proportionalScaling;
        m_live.pivotAppliesToScaling = m_dropped.pivotAppliesToScaling;
        if (C3DFunction* dropped = m_dropped.motionPath.Get())
            if (C3DFunction* live = m_live.motionPath.Get())
                live->SetFunctionResolution(dropped->GetFunctionResolution());
        if (sourceStart == 0 && m_dropped.duration <= count2)
            return newStart;
    }
    if (CFunctionBase* v = m_live.velocity.Get())
        v->FixVelocityScale();
    return newStart;
}

bool AS_CommonPegLevel::adjustVelocity(bool extend)
{
    auto* velocity = dynamic_cast<CSpline*>(m_live.velocity.Get());
    if (!velocity)
        return false;
    bool any = false;
    int first = 0, last = 0;
    auto span = [&](int a, int b) {
        first = any ? std::min(first, a) : a;
        last = any ? std::max(last, b) : b;
        any = true;
    };
    for (CFunctionBox* box : {&m_live.scaleNS, &m_live.scaleEW}) {
        auto* f = dynamic_cast<CVelocityBased*>(box->Get());
        if (f && hasKeys(f))
            span(static_cast<int>(f->GetPointList().front()->GetFrame()),
                 static_cast<int>(f->GetPointList().back()->GetFrame()));
    }
    if (auto* path = dynamic_cast<CCatmullCurve*>(m_live.motionPath.Get()); path && hasPoints(path))
        span(static_cast<int>(path->GetPointList().front()->GetFrame()),
             static_cast<int>(path->GetPointList().back()->GetFrame()));
    if (!any)
        return false;

    CFunctionPointList& keys = velocity->GetPointList();
    bool removed = false;
    for (size_t i = keys.size(); i-- > 0;) {
        const double f = keys[i]->GetFrame();
        if (f < first || f > last) {
            velocity->RemovePoint(keys[i]->GetPointNumber());
            removed = true;
        }
    }
    std::vector<double> touched;
    if (keys.empty()) {
        velocity->AddPoint(true, false, first, 0.0, true);
        touched.push_back(first);
        if (last != first) {
            velocity->AddPoint(true, false, last, 100.0, true);
            touched.push_back(last);
        }
    } else if (!extend && keys.size() >= 2) {
        CFunctionPoint* head = keys.front();
        CFunctionPoint* tail = keys.back();
        if (head->GetFrame() > first) {
            head->Offset(first - head->GetFrame(), 0.0, 1.0);
            touched.push_back(first);
        }
        if (tail->GetFrame() < last) {
            tail->Offset(last - tail->GetFrame(), 0.0, 1.0);
            touched.push_back(last);
        }
        if (touched.empty() && !removed)
            return false;
    } else {
        const size_t k = keys.size();
        const double fa = keys[0]->GetFrame(), ya = keys[0]->GetValue();
        const double fz = keys[k - 1]->GetFrame(), yz = keys[k - 1]->GetValue();
        double startSlope = 0.0, endSlope = 0.0;
        if (k >= 2) {
            const double fb = keys[1]->GetFrame(), yb = keys[1]->GetValue();
            const double fy = keys[k - 2]->GetFrame(), yy = keys[k - 2]->GetValue();
            startSlope = (yb - ya) / (fb - fa);
            endSlope = (yz - yy) / (fz - fy);
        }
        if (fa > first) {
            velocity->AddPoint(true, false, first, startSlope == 0.0 ? 0.0 : ya - startSlope * (fa - first), true);
            touched.push_back(first);
        }
        if (fz < last) {
            velocity->AddPoint(true, false, last, endSlope == 0.0 ? 100.0 : yz + endSlope * (last - fz), true);
            touched.push_back(last);
        }
        if (touched.empty() && !removed)
            return false;
    }
    velocity->mapImage(0.0, 100.0);
    if (!CMotionServices::ScenePreferences().useLinearSpline)
        for (double f : touched) {
            const short n = velocity->GetKeyPointNumber(f);
            if (n >= 0)
                velocity->ReshapeOneSegment(static_cast<short>(std::max(n - 1, 0)), 1);
        }
    if (C3DFunction* path = m_live.motionPath.Get())
        path->MakeDirty();
    return true;
}
