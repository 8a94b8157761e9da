/*
 * Passes curve edits on to the function currently held in a box and keeps the edited values inside
 * the range a property permits. Where there is no function, calls do nothing or give a neutral
 * result such as 0, -1 or null. Key moves run in a fixed order: the property's rule adjusts the
 * requested value, the function moves the key, and the result is clamped to m_lower and m_upper.
 * The velocity variant also edits neighbouring handles to keep the curve from falling, and the
 * scale variant can replace the boxed function itself.
 */
#include "motion/CFunctionAdapter.h"

#include "motion/CInterpolation.h"
#include "motion/CSpline.h"

#include <algorithm>
#include <cmath>

namespace {
// One list shared by all adapters that have no function, so that GetPointList can return a
// reference in that case too. Callers must treat it as read-only: a point put into it would show
// up in every such adapter.
CFunctionPointList& emptyList()
{
    static CFunctionPointList list;
    return list;
}

// Index of the key with that point number in the function's list, or -1.
long indexOfKey(CFunctionBase* f, short key)
{
    // The function itself resolves the number and the point is then found by address, so the
    // result is a position in the list even where numbers and positions differ.
    CFunctionPoint* p = f->GetFunctionPoint(key);
    if (!p)
        return -1;
    const CFunctionPointList& pts = f->GetPointList();
    auto it = std::find(pts.begin(), pts.end(), p);
    return it == pts.end() ? -1 : static_cast<long>(it - pts.begin());
}
} // namespace

int CFunctionAdapter::GetDuration() const
{
    CFunctionBase* f = Function();
    return f ? f->GetDuration() : 0;
}

bool CFunctionAdapter::AllowReshape()
{
    CFunctionBase* f = Function();
    return f && f->AllowReshape();
}

void CFunctionAdapter::Reshape(short mode)
{
    if (CFunctionBase* f = Function())
        f->Reshape(mode);
}

void CFunctionAdapter::ReshapeOneSegment(short key, short mode)
{
    if (CFunctionBase* f = Function())
        f->ReshapeOneSegment(key, mode);
}

void CFunctionAdapter::ReshapeConstant(double value)
{
    if (CFunctionBase* f = Function())
        f->ReshapeConstant(value);
}

void CFunctionAdapter::ReshapeConstantOneSegment(short key, double value)
{
    if (CFunctionBase* f = Function())
        f->ReshapeConstantOneSegment(key, value);
}

CUIControlPoint* CFunctionAdapter::GetControlPoint(short id)
{
    CFunctionBase* f = Function();
    return f ? f->GetControlPoint(id) : nullptr;
}

CFunctionPoint* CFunctionAdapter::GetKeyPoint(short number)
{
    CFunctionBase* f = Function();
    return f ? f->GetKeyPoint(number) : nullptr;
}

// With no function the answer is 0, which is also the ID Resequence gives the first key's left
// handle, so a 0 alone does not prove a hit.
short CFunctionAdapter::GetControlPointID(double frame, double value)
{
    CFunctionBase* f = Function();
    return f ? f->GetControlPointID(frame, value) : 0;
}

void CFunctionAdapter::AddPoint(bool linear, bool constant, double frame, double value, bool last)
{
    if (CFunctionBase* f = Function())
        f->AddPoint(linear, constant, frame, value, last);
}

void CFunctionAdapter::RemovePoint(short key)
{
    if (CFunctionBase* f = Function())
        f->RemovePoint(key);
}

CFunctionPoint* CFunctionAdapter::GetFunctionPoint(short key)
{
    CFunctionBase* f = Function();
    return f ? f->GetFunctionPoint(key) : nullptr;
}

CFunctionBase* CFunctionAdapter::Duplicate(bool withKeys)
{
    CFunctionBase* f = Function();
    return f ? f->Duplicate(withKeys) : nullptr;
}

void CFunctionAdapter::MakeCopy(CFunctionBase* source, bool withKeys)
{
    if (CFunctionBase* f = Function())
        f->MakeCopy(source, withKeys);
}

double CFunctionAdapter::ValueAt(double frame)
{
    CFunctionBase* f = Function();
    return f ? f->ValueAt(frame) : 0.0;
}

void CFunctionAdapter::DiscretizeCurve(CDiscretizedCurve& curve, double steps)
{
    if (CFunctionBase* f = Function())
        f->DiscretizeCurve(curve, steps);
}

void CFunctionAdapter::AddNewCurvePoint(CDiscretizedCurve& curve, double frame, double value, bool constant)
{
    if (CFunctionBase* f = Function())
        f->AddNewCurvePoint(curve, frame, value, constant);
}

double CFunctionAdapter::CurveValue(int i, int j, double frame)
{
    CFunctionBase* f = Function();
    return f ? f->CurveValue(i, j, frame) : 0.0;
}

short CFunctionAdapter::GetKeyPointNumber(double frame)
{
    CFunctionBase* f = Function();
    // The fallback is -1 because 0 is the position of the first key.
    return f ? f->GetKeyPointNumber(frame) : -1;
}

CFunctionPointList& CFunctionAdapter::GetPointList()
{
    CFunctionBase* f = Function();
    return f ? f->GetPointList() : emptyList();
}

const CFunctionPointList& CFunctionAdapter::GetPointList() const
{
    CFunctionBase* f = Function();
    return f ? f->GetPointList() : emptyList();
}

int CFunctionAdapter::DuplicatePoint(int fromFrame, int toFrame, bool makeSourceKey)
{
    CFunctionBase* f = Function();
    return f ? f->DuplicatePoint(fromFrame, toFrame, makeSourceKey) : -1;
}

void CFunctionAdapter::ChangeDuration(short duration)
{
    // With all three flags false, CFunctionBase takes the ExtendDuration path at the end of the
    // curve: nothing is stretched or rescaled.
    if (CFunctionBase* f = Function())
        f->ChangeDuration(duration, false, false, false);
}

void CFunctionAdapter::SetClippingValues()
{
    // These repeat the member initialisers, so the call changes nothing on an adapter that keeps
    // the base range.
    m_lower = -10000.0;
    m_upper = 10000.0;
}

void CFunctionAdapter::ClipKeyPoint(short key)
{
    CFunctionBase* f = Function();
    CFunctionPoint* p = f ? f->GetFunctionPoint(key) : nullptr;
    if (!p)
        return;
    // Key and handles are clamped separately and only in value. With the range [10, 150], a key at
    // 140 with a handle at 170 keeps its 140 while the handle drops to 150.
    p->SetValue(std::clamp(p->GetValue(), m_lower, m_upper));
    if (CUIControlPoint* h = p->GetLeftControlPoint())
        h->SetValue(std::clamp(h->GetValue(), m_lower, m_upper));
    if (CUIControlPoint* h = p->GetRightControlPoint())
        h->SetValue(std::clamp(h->GetValue(), m_lower, m_upper));
}

void CFunctionAdapter::MovePoint(short key, double& value, double& frame)
{
    CFunctionBase* f = Function();
    if (!f)
        return;
    // The rule must run before the move: it may rewrite value, which the caller sees, and it
    // compares handles with the key's old value, which the move overwrites. Clipping comes last,
    // to catch handles that the move carried out of the range.
    ValidateKeyPointMove(key, value);
    f->MovePoint(key, value, frame);
    ClipKeyPoint(key);
}

C2DPoint CFunctionAdapter::MoveControlPoint(short id, enPointMode mode, double frame, double value)
{
    CFunctionBase* f = Function();
    if (!f)
        return C2DPoint();
    C2DPoint r = f->MoveControlPoint(id, mode, frame, value);
    // Resequence numbers the handles of key n as 2n and 2n + 1, so id / 2 gives the key: handles 6
    // and 7 both belong to key 3.
    ClipKeyPoint(static_cast<short>(id / 2));
    // Clipping may have changed the handle after r was computed, so its present position is
    // returned; r serves only when the function finds no handle with that ID.
    if (const CUIControlPoint* h = f->GetControlPoint(id))
        return h->GetPosition();
    return r;
}

void CFunctionAdapter::SetConstantKeyFrame(short key, bool constant)
{
    CFunctionBase* f = Function();
    if (CFunctionPoint* p = f ? f->GetFunctionPoint(key) : nullptr)
        p->SetConstantKeyFrame(constant);
}

// ---------------------------------------------------------------- scale

enSPCurveType CScaleFunctionAdapter::GetCurveType()
{
    // The kind is read from the object's dynamic type, so no separate record has to be kept in
    // step with ChangeCurveType.
    CFunctionBase* f = Function();
    if (dynamic_cast<CSpline*>(f))
        return kSPCurveSpline;
    if (dynamic_cast<CVelocityBased*>(f))
        return kSPCurveVelocityBased;
    return kSPCurveNone;
}

void CScaleFunctionAdapter::ChangeCurveType(enSPCurveType type)
{
    CFunctionBase* old = Function();
    if (!old || !m_box)
        return;
    // The replacement is built completely before the box is touched, because Convert reads the old
    // function. Asking for the present kind still makes a new object; a type that is neither of
    // the two leaves the box as it is.
    CFunctionBase* made = nullptr;
    if (type == kSPCurveSpline) {
        auto* s = new CSpline();
        s->Convert(*old);
        made = s;
    } else if (type == kSPCurveVelocityBased) {
        auto* v = new CVelocityBased();
        v->SetReferenceFunction(m_velocity);
        v->Convert(*old);
        made = v;
    } else {
        return;
    }
    // The default value is what CFunctionBase::ValueAt returns for a function without keys, so it
    // is carried over explicitly.
    made->setDefaultValue(static_cast<float>(old->getDefaultValue()));
    m_box->Set(made);
    // Deleted only after the box has been given the new function. Pointers to the old function or
    // its keys, taken before the call, dangle from here on.
    delete old;
}

// ---------------------------------------------------------------- field of view

CFOVFunctionAdapter::CFOVFunctionAdapter(CFunctionBox* box)
    : CFunctionAdapter(box)
{
    // The base constructor leaves the wide default range. The qualified name makes plain that no
    // override from a further derived class runs during construction.
    CFOVFunctionAdapter::SetClippingValues();
}

void CFOVFunctionAdapter::SetClippingValues()
{
    m_lower = 10.0;
    m_upper = 150.0;
}

void CFOVFunctionAdapter::ValidateKeyPointMove(short, double& value)
{
    value = std::clamp(value, m_lower, m_upper);
}

C2DPoint CFOVFunctionAdapter::MoveControlPoint(short id, enPointMode mode, double frame, double value)
{
    CFunctionBase* f = Function();
    if (!f)
        return C2DPoint();
    // The handle's value is limited before the move, and no clipping pass follows as in the base
    // version.
    ValidateKeyPointMove(static_cast<short>(id / 2), value);
    return f->MoveControlPoint(id, mode, frame, value);
}

// ---------------------------------------------------------------- velocity

CVelocityFunctionAdapter::CVelocityFunctionAdapter(CFunctionBox* box)
    : CFunctionAdapter(box)
{
    CVelocityFunctionAdapter::SetClippingValues();
}

void CVelocityFunctionAdapter::SetClippingValues()
{
    m_lower = 0.0;
    m_upper = 100.0;
}

// Finds the value a key may take so that the curve does not fall, and adjusts the handles around
// it in advance. Without a function or a matching key, value is left untouched.
void CVelocityFunctionAdapter::ValidateKeyPointMove(short key, double& value)
{
    CFunctionBase* f = Function();
    if (!f)
        return;
    const long at = indexOfKey(f, key);
    if (at < 0)
        return;
    CFunctionPointList& pts = f->GetPointList();
    const size_t i = static_cast<size_t>(at);
    CFunctionPoint* p = pts[i];
    CFunctionPoint* prev = i > 0 ? pts[i - 1] : nullptr;
    CFunctionPoint* next = i + 1 < pts.size() ? pts[i + 1] : nullptr;
    // The end keys are pinned whatever was asked for. A lone key has no predecessor and so counts
    // as the first, giving 0.
    if (!prev) {
        value = m_lower;
    } else if (!next) {
        value = m_upper;
    } else {
        // Inner keys stay between 0.01 and 99.99, then between their neighbours: with neighbours
        // at 20 and 60, a request for 75 becomes 60 and one for 5 becomes 20. Facing handles of
        // the neighbours give way, so in the first case a left handle of the next key at 50 rises
        // to 60.
        value = std::clamp(value, m_lower + 0.01, m_upper - 0.01);
        value = std::min(value, next->GetValue());
        if (CUIControlPoint* h = next->GetLeftControlPoint())
            if (h->GetValue() < value)
                h->SetValue(value);
        value = std::max(value, prev->GetValue());
        if (CUIControlPoint* h = prev->GetRightControlPoint())
            if (h->GetValue() > value)
                h->SetValue(value);
    }
    // The key's own handles are tested where they would land if shifted along with the key, and
    // corrected beforehand. For k = 50, value = 30 and the previous key at 20, a left handle at 35
    // would land on 15; it is set to 40, which the same shift of -20 brings to 20.
    const double k = p->GetValue();
    if (CUIControlPoint* h = p->GetLeftControlPoint())
        if (prev && h->GetValue() - k + value < prev->GetValue())
            h->SetValue(prev->GetValue() - value + k);
    if (CUIControlPoint* h = p->GetRightControlPoint())
        if (next && h->GetValue() - k + value > next->GetValue())
            h->SetValue(next->GetValue() - value + k);
}

C2DPoint CVelocityFunctionAdapter::MoveControlPoint(short id, enPointMode mode, double frame, double value)
{
    CFunctionBase* f = Function();
    if (!f)
        return C2DPoint();
    CFunctionPointList& pts = f->GetPointList();
    size_t at = pts.size();
    bool right = false;
    // The handle is looked up by its ID because its side must be known too: a right handle is
    // limited by the next key, a left one by the previous key. An ID that matches nothing leaves
    // the value unlimited.
    for (size_t i = 0; i < pts.size(); ++i) {
        const CUIControlPoint* l = pts[i]->GetLeftControlPoint();
        const CUIControlPoint* r = pts[i]->GetRightControlPoint();
        if (l && l->GetControlPointID() == id) {
            at = i;
            break;
        }
        if (r && r->GetControlPointID() == id) {
            at = i;
            right = true;
            break;
        }
    }
    if (at < pts.size()) {
        const CFunctionPoint* p = pts[at];
        if (right) {
            // With this key at 20 and the next at 60, a drag to 70 stops at 60. At the last key
            // only the lower limit applies.
            value = std::max(value, p->GetValue());
            if (at + 1 < pts.size())
                value = std::min(value, pts[at + 1]->GetValue());
        } else {
            value = std::min(value, p->GetValue());
            if (at > 0)
                value = std::max(value, pts[at - 1]->GetValue());
        }
    }
    const C2DPoint result = f->MoveControlPoint(id, mode, frame, value);
    if (at < pts.size()) {
        // The key itself is not moved: keep is a throwaway copy, and the call is made for its side
        // effect of correcting the handles.
        double keep = pts[at]->GetValue();
        ValidateKeyPointMove(pts[at]->GetPointNumber(), keep);
    }
    return result;
}

void CVelocityFunctionAdapter::AddPoint(bool linear, bool, double frame, double value, bool)
{
    CFunctionBase* f = Function();
    if (!f)
        return;
    // The constant and last arguments are ignored: a velocity key is always created non-constant
    // and with true for last.
    f->AddPoint(linear, false, frame, value, true);
    CFunctionPointList& pts = f->GetPointList();
    // Keys are matched on rounded frames, so 7.5 and 8 count as the same, and only the first match
    // is treated.
    const double rounded = std::trunc(frame + 0.5);
    for (size_t i = 0; i < pts.size(); ++i) {
        if (std::trunc(pts[i]->GetFrame() + 0.5) != rounded)
            continue;
        CFunctionPoint* p = pts[i];
        if (i > 0) {
            CFunctionPoint* prev = pts[i - 1];
            // The handles on both sides of the new key are confined to the values of the keys
            // around them, as the curve could otherwise overshoot and fall. With the previous key
            // at 20 and value 50, a left handle at 10 becomes 20 and one at 55 becomes 50.
            if (CUIControlPoint* h = p->GetLeftControlPoint())
                h->SetValue(std::min(std::max(h->GetValue(), prev->GetValue()), value));
            if (CUIControlPoint* h = prev->GetRightControlPoint())
                if (h->GetValue() > value)
                    h->SetValue(value);
        }
        if (i + 1 < pts.size()) {
            CFunctionPoint* next = pts[i + 1];
            if (CUIControlPoint* h = p->GetRightControlPoint())
                h->SetValue(std::min(std::max(h->GetValue(), value), next->GetValue()));
            if (CUIControlPoint* h = next->GetLeftControlPoint())
                if (h->GetValue() < value)
                    h->SetValue(value);
        }
        break;
    }
}
