#include "motion/C3DFunctionAdapter.h"

#include "motion/CMotionServices.h"

C3DFunctionAdapter::C3DFunctionAdapter(C3DFunctionBox* box, bool flag, eAxis axis)
    : m_axis(axis)
    , m_box(box)
    , m_flag(flag)
{
    RebuildPointList();
}

double C3DFunctionAdapter::GetPointAxisValue(const C3DPoint& p) const
{
    switch (m_axis) {
    case kY:
        return p.y;
    case kZ:
        return p.z;
    default:
        return p.x;
    }
}

void C3DFunctionAdapter::SetPointAxisValue(C3DPoint& p, double value) const
{
    switch (m_axis) {
    case kX:
        p.x = static_cast<float>(value);
        break;
    case kY:
        p.y = static_cast<float>(value);
        break;
    case kZ:
        p.z = static_cast<float>(value);
        break;
    default:
        break;
    }
}

void C3DFunctionAdapter::GetFunctionPoint(const C3DFunctionPoint& source, CFunctionPoint& key) const
{
    key.SetFrame(source.GetFrame());
    key.SetValue(GetPointAxisValue(source.GetPosition()));
    key.SetPointNumber(source.GetPointNumber());
    key.SetConstantKeyFrame(source.IsConstant());
}

void C3DFunctionAdapter::RebuildPointList()
{
    clearAllPoints();
    C3DFunction* path = Path();
    if (!path)
        return;
    for (const C3DFunctionPoint* p : path->GetPointList()) {
        auto* k = new CAdapted3DPoint();
        GetFunctionPoint(*p, *k);
        m_points.push_back(k);
    }
}

bool C3DFunctionAdapter::GetPoint(short n, C3DFunctionPoint*& point)
{
    C3DFunction* path = Path();
    point = path ? path->GetFunctionPoint(n) : nullptr;
    return point != nullptr;
}

void C3DFunctionAdapter::DelegateAddPoint(bool constant, double frame, double value, short& number, bool last)
{
    C3DFunction* path = Path();
    if (!path)
        return;
    C3DPoint p = path->ValueAt(frame);
    SetPointAxisValue(p, value);
    path->AddPoint(constant, p, frame, number, true, last, 0.0);
    RebuildPointList();
}

void C3DFunctionAdapter::AddPoint(bool, bool constant, double frame, double value, bool last)
{
    short scratch = 0;
    DelegateAddPoint(constant, frame, value, scratch, last);
}

void C3DFunctionAdapter::RemovePoint(short key)
{
    if (C3DFunction* path = Path())
        path->RemovePoint(key);
    RebuildPointList();
}

double C3DFunctionAdapter::ValueAt(double frame)
{
    C3DFunction* path = Path();
    return path ? GetPointAxisValue(path->ValueAt(frame)) : 0.0;
}

double C3DFunctionAdapter::CurveValue(int, int, double frame)
{
    return ValueAt(frame);
}

void C3DFunctionAdapter::DiscretizeCurve(CDiscretizedCurve& curve, double)
{
    auto* adapted = dynamic_cast<CDiscretized3DCurveAdapter*>(&curve);
    C3DFunction* path = Path();
    if (!adapted || !path)
        return;
    path->DiscretizeCurve(false);
    adapted->SetSelectedAxis(m_axis);
    adapted->SetAdaptedCurve(path);
}

void C3DFunctionAdapter::MovePoint(short key, double& value, double& frame)
{
    C3DFunctionPoint* p = nullptr;
    if (!GetPoint(key, p))
        return;
    C3DPoint q = p->GetPosition();
    SetPointAxisValue(q, value);
    Path()->MovePoint(key, q, frame);
    if (key >= 0 && static_cast<size_t>(key) < m_points.size()) {
        m_points[static_cast<size_t>(key)]->SetFrame(frame);
        m_points[static_cast<size_t>(key)]->SetValue(GetPointAxisValue(p->GetPosition()));
    }
}

void C3DFunctionAdapter::SetConstantKeyFrame(short key, bool constant)
{
    C3DFunctionPoint* p = nullptr;
    if (!GetPoint(key, p))
        return;
    p->SetConstant(constant);
    if (key >= 0 && static_cast<size_t>(key) < m_points.size())
        m_points[static_cast<size_t>(key)]->SetConstantKeyFrame(constant);
    Path()->MakeDirty();
}

short C3DFunctionAdapter::GetKeyPointNumber(double frame)
{
    C3DFunction* path = Path();
    return path ? path->GetKeyPointNumber(frame) : -1;
}

bool C3DFunctionAdapter::IsKeyPoint(double frame)
{
    C3DFunction* path = Path();
    return path && path->IsKeyPoint(frame);
}

CFunctionPointList& C3DFunctionAdapter::GetPointList()
{
    RebuildPointList();
    return m_points;
}

void C3DFunctionAdapter::OffsetFunction(double delta)
{
    C3DFunction* path = Path();
    if (!path)
        return;
    C3DPoint d;
    switch (m_axis) {
    case kX:
        d = C3DPoint(static_cast<float>(delta), 0, 0);
        break;
    case kY:
        d = C3DPoint(0, static_cast<float>(delta), 0);
        break;
    case kZ:
        d = C3DPoint(0, 0, static_cast<float>(delta));
        break;
    default:
        break;
    }
    path->OffsetFunction(d);
}

void C3DFunctionAdapter::DuplicatePoint(int fromFrame, int toFrame, bool keepSource, int& number)
{
    C3DFunction* path = Path();
    if (!path)
        return;
    const double v = ValueAt(fromFrame);
    bool c = CMotionServices::ScenePreferences().createConstantKeyFrame;
    short n = path->GetKeyPointNumber(fromFrame);
    if (keepSource) {
        if (n < 0) {
            DelegateAddPoint(c, fromFrame, v, n, true);
            n = path->GetKeyPointNumber(fromFrame);
        }
        if (C3DFunctionPoint* p = path->GetFunctionPoint(n))
            p->SetLockInTime(true);
    }
    if (C3DFunctionPoint* p = path->GetFunctionPoint(n))
        c = p->IsConstant();
    short m = path->GetKeyPointNumber(toFrame);
    if (m < 0) {
        DelegateAddPoint(c, toFrame, ValueAt(toFrame), m, true);
        m = path->GetKeyPointNumber(toFrame);
        if (C3DFunctionPoint* p = path->GetFunctionPoint(m))
            p->SetLockInTime(true);
    } else if (C3DFunctionPoint* p = path->GetFunctionPoint(m)) {
        p->SetLockInTime(true);
        p->SetConstant(c);
    }
    double value = v;
    double frame = 0.0;
    MovePoint(m, value, frame);
    path->MakeDirty();
    number = m;
}

void C3DFunctionAdapter::SetLockedInTime(short n, double frame, bool lock)
{
    C3DFunction* path = Path();
    if (!path)
        return;
    path->SetLockedInTime(n, frame, lock);
    path->DiscretizeCurve(false);
    RebuildPointList();
}

bool C3DFunctionAdapter::GetLockedInTime(short n)
{
    C3DFunctionPoint* p = nullptr;
    return GetPoint(n, p) && p->GetLockedInTime();
}

void C3DFunctionAdapter::SetLockedInSpace(short n, double frame, bool lock)
{
    C3DFunction* path = Path();
    if (!path)
        return;
    path->SetLockedInSpace(n, frame, lock);
    path->DiscretizeCurve(false);
    RebuildPointList();
}

// ---------------------------------------------------------------- curve adapter

void CDiscretized3DCurveAdapter::ClearAll()
{
    if (m_path)
        m_path->ClearDiscretization();
    m_points.clear();
}

double CDiscretized3DCurveAdapter::GetNSAxis(const C3DPoint* p) const
{
    switch (m_axis) {
    case C3DFunctionAdapter::kX:
        return p->x;
    case C3DFunctionAdapter::kY:
        return p->y;
    case C3DFunctionAdapter::kZ:
        return p->z;
    default:
        return 0.0;
    }
}

void CDiscretized3DCurveAdapter::SetAdaptedCurve(C3DFunction* path)
{
    m_path = path;
    m_points.clear();
    if (!path)
        return;
    path->DiscretizeCurve(false);
    const std::vector<C3DCurvePoint>& samples = path->GetDiscretizedCurve().Curve();
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i > 0 && samples[i - 1].m_constant)
            m_points.emplace_back(samples[i].m_frame, GetNSAxis(&samples[i - 1].m_position), 0, 0);
        m_points.emplace_back(samples[i].m_frame, GetNSAxis(&samples[i].m_position), 0, 0);
    }
}
