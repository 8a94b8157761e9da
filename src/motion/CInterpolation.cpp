#include "motion/CInterpolation.h"

#include "core/store/CPersistentType.h"

#include <algorithm>

VZ_PERSISTENT_TYPE(CVelocityBased, 303, "VelocityBasedFunction");
VZ_PERSISTENT_TYPE(CInterpolation, 304, "InterpolationFunction");

CFunctionPoint* CInterpolationPoint::Clone() const
{
    return new CInterpolationPoint(*this);
}

CFunctionPoint* CVelocityBasedPoint::Clone() const
{
    return new CVelocityBasedPoint(*this);
}

// ---------------------------------------------------------------- shared

void CPlainFunction::RemovePoint(short key)
{
    size_t at = 0;
    if (!deleteKey(key, at))
        return;
    for (size_t i = at; i < m_points.size(); ++i)
        m_points[i]->SetPointNumber(static_cast<short>(m_points[i]->GetPointNumber() - 1));
}

CFunctionPoint* CPlainFunction::GetFunctionPoint(short key)
{
    for (CFunctionPoint* p : m_points)
        if (p->GetPointNumber() == key)
            return p;
    return nullptr;
}

void CPlainFunction::AddNewCurvePoint(CDiscretizedCurve& curve, double frame, double value, bool constant)
{
    curve.AppendCurvePoint(CCurvePoint(frame, value, 0, constant ? 1 : 0));
}

void CPlainFunction::MovePoint(short key, double& value, double& frame)
{
    if (CFunctionPoint* p = GetFunctionPoint(key)) {
        p->SetValue(value);
        frame = p->GetFrame();
    }
}

void CPlainFunction::SetConstantKeyFrame(short key, bool constant)
{
    if (CFunctionPoint* p = GetFunctionPoint(key))
        p->SetConstantKeyFrame(constant);
}

bool CPlainFunction::beginDiscretize(CDiscretizedCurve& curve)
{
    curve.ClearAll();
    if (m_points.empty()) {
        AddNewCurvePoint(curve, 0.0, m_defaultValue, true);
        return false;
    }
    const CFunctionPoint* first = m_points.front();
    if (first->GetFrame() > 0.0)
        AddNewCurvePoint(curve, 0.0, first->GetValue(), true);
    AddNewCurvePoint(curve, first->GetFrame(), first->GetValue(), first->IsConstantKeyFrame());
    return true;
}

void CPlainFunction::copyKeysFrom(const CFunctionBase& source)
{
    clearAllPoints();
    for (const CFunctionPoint* p : source.GetPointList()) {
        CFunctionPoint* c = MakeNewPointObject();
        c->CFunctionPoint::Convert(*p);
        m_points.push_back(c);
    }
}

bool CPlainFunction::copyPlainFrom(CFunctionBase* source, bool withKeys)
{
    clearAllPoints();
    if (!withKeys || !source)
        return false;
    SetNeverCreateConstantKeyFrame(!source->CanCreateConstantKeyFrame());
    copyKeysFrom(*source);
    setDefaultValue(static_cast<float>(source->getDefaultValue()));
    return true;
}

// ---------------------------------------------------------------- linear

CInterpolation::CInterpolation(float defaultValue, short frameA, double valueA, short frameB, double valueB)
    : CPlainFunction(defaultValue)
{
    if (frameB < frameA)
        return;
    auto* a = new CInterpolationPoint();
    a->SetFrame(frameA);
    a->SetValue(valueA);
    m_points.push_back(a);
    if (frameB == frameA)
        return;
    auto* b = new CInterpolationPoint();
    b->SetFrame(frameB);
    b->SetValue(valueB);
    b->SetPointNumber(1);
    m_points.push_back(b);
}

double CInterpolation::CurveValue(int i, int j, double frame)
{
    if (j != i + 1)
        return 0.0;
    const int n = static_cast<int>(m_points.size());
    if (n == 0 || i < 0 || frame < m_points.front()->GetFrame())
        return m_defaultValue;
    if (i >= n - 1)
        return m_points.back()->GetValue();
    const CFunctionPoint* P = m_points[static_cast<size_t>(i)];
    const CFunctionPoint* Q = m_points[static_cast<size_t>(i + 1)];
    if (frame < P->GetFrame() || frame > Q->GetFrame())
        return 0.0;
    if (frame == P->GetFrame())
        return P->GetValue();
    if (frame == Q->GetFrame())
        return Q->GetValue();
    const double t = (frame - P->GetFrame()) / (Q->GetFrame() - P->GetFrame());
    return (1.0 - t) * P->GetValue() + t * Q->GetValue();
}

void CInterpolation::DiscretizeCurve(CDiscretizedCurve& curve, double)
{
    if (!beginDiscretize(curve))
        return;
    for (size_t i = 1; i < m_points.size(); ++i) {
        const CFunctionPoint* p = m_points[i];
        AddNewCurvePoint(curve, p->GetFrame(), p->GetValue(), p->IsConstantKeyFrame());
    }
}

void CInterpolation::AddPoint(bool, bool constant, double frame, double value, bool)
{
    size_t at = 0;
    while (at < m_points.size() && m_points[at]->GetFrame() < frame)
        ++at;
    if (at < m_points.size() && m_points[at]->GetFrame() == frame)
        return;
    auto* p = new CInterpolationPoint();
    p->SetFrame(frame);
    p->SetValue(value);
    p->SetConstantKeyFrame(constant);
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), p);
    short n = 0;
    for (CFunctionPoint* q : m_points)
        q->SetPointNumber(n++);
}

CFunctionBase* CInterpolation::Duplicate(bool withKeys)
{
    auto* f = new CInterpolation();
    f->MakeCopy(this, withKeys);
    return f;
}

void CInterpolation::MakeCopy(CFunctionBase* source, bool withKeys)
{
    copyPlainFrom(source, withKeys);
}

void CInterpolation::Convert(const CFunctionBase& source)
{
    copyKeysFrom(source);
}

void CInterpolation::MakeCopyFromValues(std::vector<double>& values, int startFrame, int count, bool)
{
    clearAllPoints();
    count = std::min(count, static_cast<int>(values.size()));
    for (int i = 0; i < count; ++i) {
        auto* p = new CInterpolationPoint();
        p->SetFrame(static_cast<double>(startFrame) + i);
        p->SetValue(values[static_cast<size_t>(i)]);
        p->SetPointNumber(static_cast<short>(i));
        m_points.push_back(p);
    }
}

// ---------------------------------------------------------------- velocity-based

double CVelocityBased::referenceAt(double frame) const
{
    CFunctionBase* r = m_reference ? m_reference->Get() : nullptr;
    return r ? r->ValueAt(frame) : 0.0;
}

double CVelocityBased::CurveValue(int i, int j, double frame)
{
    const int n = static_cast<int>(m_points.size());
    if (n == 0)
        return m_defaultValue;
    if (n == 1)
        return j > 0 ? m_points.front()->GetValue() : static_cast<double>(m_defaultValue);
    if (i < 0 || j < 0 || i >= n || j >= n)
        return i >= n - 1 ? m_points.back()->GetValue() : static_cast<double>(m_defaultValue);
    const CFunctionPoint* P = m_points[static_cast<size_t>(i)];
    const CFunctionPoint* Q = m_points[static_cast<size_t>(j)];
    const double x0 = P->GetFrame(), y0 = P->GetValue();
    const double x1 = Q->GetFrame(), y1 = Q->GetValue();
    const double r0 = referenceAt(x0);
    const double d = referenceAt(x1) - r0;
    if (d != 0.0)
        return (referenceAt(frame) - r0) / d * (y1 - y0) + y0;
    const double s = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
    return y0 + (frame - x0) * s;
}

void CVelocityBased::DiscretizeCurve(CDiscretizedCurve& curve, double steps)
{
    if (!beginDiscretize(curve))
        return;
    const double step = 1.0 / steps;
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const CFunctionPoint* P = m_points[i];
        const CFunctionPoint* Q = m_points[i + 1];
        const double x0 = P->GetFrame(), y0 = P->GetValue();
        const double x1 = Q->GetFrame(), y1 = Q->GetValue();
        const double r0 = referenceAt(x0);
        const double dr = referenceAt(x1) - r0;
        for (int k = 1; k <= steps; ++k) {
            const double x = x0 + k * step * (x1 - x0);
            double y;
            if (dr != 0.0)
                y = (referenceAt(x) - r0) / dr * (y1 - y0) + y0;
            else
                y = x1 == x0 ? y0 : y0 + k * step * (x1 - x0) * (y1 - y0) / (x1 - x0);
            AddNewCurvePoint(curve, x, y, Q->IsConstantKeyFrame());
        }
    }
}

void CVelocityBased::AddPoint(bool, bool constant, double frame, double value, bool)
{
    size_t at = 0;
    while (at < m_points.size() && m_points[at]->GetFrame() < frame)
        ++at;
    if (at < m_points.size() && m_points[at]->GetFrame() == frame)
        return;
    auto* p = new CVelocityBasedPoint();
    p->SetFrame(frame);
    p->SetValue(value);
    p->SetConstantKeyFrame(constant);
    if (at < m_points.size()) {
        p->SetPointNumber(m_points[at]->GetPointNumber());
        for (size_t i = at; i < m_points.size(); ++i)
            m_points[i]->SetPointNumber(static_cast<short>(m_points[i]->GetPointNumber() + 1));
    } else {
        p->SetPointNumber(m_points.empty() ? 0 : static_cast<short>(m_points.back()->GetPointNumber() + 1));
    }
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), p);
}

void CVelocityBased::ReshapeConstant(double value)
{
    for (CFunctionPoint* p : m_points)
        p->SetValue(value);
}

void CVelocityBased::ReshapeConstantOneSegment(short key, double value)
{
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (m_points[i]->GetPointNumber() == key) {
            m_points[i]->SetValue(value);
            if (i + 1 < m_points.size())
                m_points[i + 1]->SetValue(value);
            return;
        }
    }
}

void CVelocityBased::ChangeDuration(short duration)
{
    if (CFunctionBase* r = m_reference ? m_reference->Get() : nullptr)
        r->ChangeDuration(duration, false, false, false);
    CFunctionBase::ChangeDuration(duration, false, false, false);
}

CFunctionBase* CVelocityBased::Duplicate(bool withKeys)
{
    auto* f = new CVelocityBased();
    f->MakeCopy(this, withKeys);
    return f;
}

void CVelocityBased::MakeCopy(CFunctionBase* source, bool withKeys)
{
    if (!copyPlainFrom(source, withKeys))
        return;
    if (auto* v = dynamic_cast<CVelocityBased*>(source))
        m_reference = v->m_reference;
}

void CVelocityBased::Convert(const CFunctionBase& source)
{
    copyKeysFrom(source);
}
