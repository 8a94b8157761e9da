#include "document/colour/CM_PaletteList.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/drawing/GR_Layer.h"

#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CM_ColorVersion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {
// A broken circle or walk must not hang a query: no walk is longer than the
// accesses of a layer, and this bound is far beyond any real layer.
constexpr std::size_t kWalkGuard = std::size_t(1) << 31;
} // namespace

// ---- GR_Joint ----

void GR_Joint::InsertStroke(GR_VectorStroke* stroke, int extremity)
{
    const GR_StrokeAccess n(stroke, extremity);
    if (m_first.IsNull() || m_first == n) {
        m_first = n;
        n.SetRightTurn(n);
        return;
    }
    GR_StrokeAccess cur = m_first;
    GR_StrokeAccess prev = m_first.GetLeftTurn();
    bool atFirstStep = true;
    while (!GR_StrokeAccess::StrokeAccessLessAngle(n, cur)) {
        prev = cur;
        cur = cur.GetRightTurn();
        atFirstStep = false;
        if (cur == m_first)
            break;
    }
    prev.SetRightTurn(n);
    n.SetRightTurn(cur);
    if (atFirstStep)
        m_first = n;
}

void GR_Joint::RemoveStroke(GR_VectorStroke* stroke, int extremity)
{
    const GR_StrokeAccess x(stroke, extremity);
    const GR_StrokeAccess r = x.GetRightTurn();
    if (r.IsNull())
        return;
    if (r == x) {
        if (m_first == x)
            m_first = GR_StrokeAccess();
    } else {
        const GR_StrokeAccess l = x.GetLeftTurn();
        l.SetRightTurn(r);
        if (x == m_first)
            m_first = GR_StrokeAccess::StrokeAccessLessAngle(l, r) ? l : r;
    }
    x.SetRightTurn(GR_StrokeAccess());
}

int GR_Joint::GetJointDegree() const { return m_first.IsNull() ? 0 : m_first.GetJointDegree(); }

// ---- GR_Contour ----

GR_Contour::GR_Contour(const GR_StrokeAccess& first) : m_first(first), m_serial(GR_NextSerial())
{
    if (m_first.IsNull())
        return;
    GR_StrokeAccess a = m_first;
    do {
        m_walk.push_back(a);
        a = a.GetNextInContour();
    } while (!a.IsNull() && a != m_first && m_walk.size() < kWalkGuard);
    AddWalkBoxes();
}

GR_Contour::GR_Contour(std::vector<GR_StrokeAccess>&& walk)
    : m_first(walk.empty() ? GR_StrokeAccess() : walk.front()), m_walk(std::move(walk)), m_serial(GR_NextSerial())
{
    AddWalkBoxes();
}

void GR_Contour::AddWalkBoxes()
{
    for (const GR_StrokeAccess& a : m_walk) {
        const GR_VectorStroke* s = a.GetStroke();
        Add(s->GetBox());
        m_innerBox.Add(s->GetInnerBox());
    }
}

bool GR_Contour::ContainsAccess(const GR_StrokeAccess& x) const
{
    for (const GR_StrokeAccess& a : GetWalk())
        if (a == x)
            return true;
    return false;
}

void GR_Contour::SetContourColor(const UT_SharedPtr<GR_Color>& color) const
{
    for (const GR_StrokeAccess& a : GetWalk())
        a.SetInsideColor(color);
}

void GR_Contour::SetContourAndChildrenColor(const UT_SharedPtr<GR_Color>& color) const
{
    SetContourColor(color);
    for (const GR_Component* c : m_children)
        if (c->GetOutline())
            c->GetOutline()->SetContourColor(color);
}

bool GR_Contour::IsOutlineContour() const { return m_component && m_component->GetOutline() == this; }

void GR_Contour::GetContourStrokes(GR_VectorStroke::StrokeSet& out) const
{
    for (const GR_StrokeAccess& a : GetWalk())
        out.insert(a.GetStroke());
}

void GR_Contour::GetContourAndChildrenStrokes(GR_VectorStroke::StrokeSet& out) const
{
    GetContourStrokes(out);
    for (const GR_Component* c : m_children)
        if (c->GetOutline())
            c->GetOutline()->GetContourStrokes(out);
}

int GR_Contour::GetIntersections(const GR_Segment2d& segment, GR_BezierPath2d::IntersectionVector& out) const
{
    int n = 0;
    for (const GR_StrokeAccess& a : GetWalk())
        n += a.GetStroke()->GetPath().GetIntersections(segment, out);
    return n;
}

bool GR_Contour::IsContaining(const GR_Point2d& p, GR_Constants::FillType fill, double* x) const
{
    if (!GR_Box2d::IsContaining(p))
        return false;
    const GR_Segment2d ray(p, p + GR_Vector2d(GetWidth() + 1.0, 0.0));
    int sum = 0;
    double nearest = 1.0;
    for (const GR_StrokeAccess& a : GetWalk()) {
        bool touched = false;
        const int count = a.GetStroke()->GetPath().CountDirectedIntersections(ray, touched, nearest);
        if (touched)
            return false;
        sum += a.GetExtremity() == GR_StrokeAccess::Tail ? count : -count;
    }
    if (x)
        *x = ray.Interpolate(nearest).x;
    if (fill == GR_Constants::EvenOdd) {
        const int r = sum % 8;
        return r == 4 || r == -4;
    }
    return sum != 0 && sum % 4 == 0;
}

bool GR_Contour::IsOutside(const GR_BezierPath2d& path, GR_Constants::FillType fill) const
{
    if (path.GetNumPointsOnCurve() == 0)
        return false;
    if (!IsIntersecting(path.GetBox()))
        return true;
    for (const GR_StrokeAccess& a : GetWalk())
        if (!a.GetStroke()->GetPath().IsOutside(path, fill))
            return false;
    return true;
}

bool GR_Contour::IsContaining(const GR_BezierPath2d& path, GR_Constants::FillType fill) const
{
    if (path.GetNumPointsOnCurve() == 0)
        return false;
    if (!GR_Box2d::IsContaining(path.GetInnerBox()) || !IsContaining(path.GetFromPoint(), fill))
        return false;
    for (const GR_StrokeAccess& a : GetWalk())
        if (a.GetStroke()->GetPath().IsIntersecting(path, true))
            return false;
    return true;
}

namespace {
constexpr double kHalfGrid = 1.0 / 2048.0;

double roundToGrid(double v) { return std::floor(v * 1024.0 + 0.5) / 1024.0; }
} // namespace

bool GR_Contour::GetLineThrough(GR_Segment2d& segment, bool& vertical) const
{
    const GR_Box2d& inner = m_innerBox;
    if (inner.IsEmpty() || (inner.GetWidth() == 0.0 && inner.GetHeight() == 0.0))
        return false;
    const GR_Point2d c = inner.GetCenter();
    if (inner.GetWidth() > inner.GetHeight()) {
        GR_Point2d a(roundToGrid(c.x) - kHalfGrid, roundToGrid(GetMin().y - 1.0));
        GR_Point2d b(roundToGrid(c.x) - kHalfGrid, roundToGrid(GetMax().y + 1.0));
        segment = GR_Segment2d(a, b);
        vertical = true;
    } else {
        GR_Point2d a(roundToGrid(GetMin().x - 1.0), roundToGrid(c.y) - kHalfGrid);
        GR_Point2d b(roundToGrid(GetMax().x + 1.0), roundToGrid(c.y) - kHalfGrid);
        segment = GR_Segment2d(a, b);
        vertical = false;
    }
    return true;
}

// ---- GR_Component ----

GR_Component::GR_Component() : m_serial(GR_NextSerial()) {}

void GR_Component::InsertContour(GR_Contour* c)
{
    if (c == m_outline)
        return;
    m_contours.push_back(c);
    m_box.Add(c->GetBox());
    m_innerBox.Add(c->GetInnerBox());
}

bool GR_Component::GetLineThrough(GR_Segment2d& segment, bool& vertical) const
{
    if (m_innerBox.IsEmpty())
        return false;
    const GR_Point2d lo = m_innerBox.GetMin();
    const bool innerIsPoint = m_innerBox.GetWidth() == 0.0 && m_innerBox.GetHeight() == 0.0;
    const bool wide = innerIsPoint ? m_box.GetWidth() > m_box.GetHeight()
                                   : m_innerBox.GetWidth() > m_innerBox.GetHeight();
    if (innerIsPoint && m_box.GetWidth() == 0.0 && m_box.GetHeight() == 0.0)
        return false;
    if (wide) {
        double x = lo.x + kHalfGrid;
        if (innerIsPoint)
            x = (lo.x - m_box.GetMin().x > m_box.GetMax().x - lo.x) ? lo.x - kHalfGrid : lo.x + kHalfGrid;
        segment = GR_Segment2d(GR_Point2d(x, m_box.GetMin().y - 1.0), GR_Point2d(x, m_box.GetMax().y + 1.0));
        vertical = true;
    } else {
        double y = lo.y + kHalfGrid;
        if (innerIsPoint)
            y = (lo.y - m_box.GetMin().y > m_box.GetMax().y - lo.y) ? lo.y - kHalfGrid : lo.y + kHalfGrid;
        segment = GR_Segment2d(GR_Point2d(m_box.GetMin().x - 1.0, y), GR_Point2d(m_box.GetMax().x + 1.0, y));
        vertical = false;
    }
    return true;
}

void GR_Component::FindOutlineContour()
{
    if (m_contours.empty())
        return;
    if (m_contours.size() == 1) {
        m_outline = m_contours.front();
        m_contours.clear();
        return;
    }
    GR_Segment2d line;
    bool vertical = false;
    if (!GetLineThrough(line, vertical))
        return;
    const GR_Box2d lineBox = line.GetBox();
    const GR_Vector2d d = line.GetVector();
    GR_Point2d best = m_box.GetMax() + GR_Vector2d(1.0, 1.0);
    GR_StrokeAccess bestAccess;
    std::size_t chosen = m_contours.size();
    std::set<const GR_VectorStroke*> visited;
    auto along = [vertical](const GR_Point2d& p) { return vertical ? p.y : p.x; };

    for (std::size_t ci = 0; ci < m_contours.size(); ++ci) {
        for (const GR_StrokeAccess& a : m_contours[ci]->GetWalk()) {
            GR_VectorStroke* s = a.GetStroke();
            if (visited.insert(s).second) {
                const GR_Box2d sb = s->GetBox();
                if (sb.IsIntersecting(lineBox) && along(sb.GetMin()) <= along(best)) {
                    GR_BezierPath2d::IntersectionVector hits;
                    s->GetPath().GetIntersections(line, hits);
                    for (const auto& h : hits) {
                        if (!(along(h.first.point) < along(best)))
                            continue;
                        best = h.first.point;
                        GR_Vector2d t = -h.first.backward;
                        if (t.IsZero())
                            t = h.first.forward;
                        GR_StrokeAccess acc(s, GR_Cross(d, t) < 0.0 ? GR_StrokeAccess::Tail : GR_StrokeAccess::Head);
                        for (std::size_t guard = 0; guard < kWalkGuard; ++guard) {
                            GR_StrokeAccess r = acc.GetRightTurn();
                            if (r.IsNull() || !GR_StrokeAccess::StrokeAccessLessColinearAngle(acc, r))
                                break;
                            acc = r;
                        }
                        bestAccess = acc;
                    }
                }
            }
            if (!bestAccess.IsNull() && a == bestAccess)
                chosen = ci;
        }
    }
    if (chosen == m_contours.size())
        chosen = 0;
    m_outline = m_contours[chosen];
    m_contours.erase(m_contours.begin() + long(chosen));
}

void GR_Component::GetComponentStrokes(GR_VectorStroke::StrokeSet& out) const
{
    if (m_outline)
        m_outline->GetContourStrokes(out);
    for (const GR_Contour* c : m_contours)
        c->GetContourStrokes(out);
}

bool GR_Component::GetPointOnComponent(GR_Point2d& p) const
{
    const GR_Contour* c = m_outline ? m_outline : (m_contours.empty() ? nullptr : m_contours.front());
    if (!c || c->GetFirstAccess().IsNull())
        return false;
    p = c->GetFirstAccess().GetStroke()->Head();
    return true;
}

// ---- GR_Layer topology ----

void GR_Layer::UpdateTopology() const
{
    if (m_built)
        return;
    m_built = true;
    BuildContoursAndComponents();
    BuildTopology();
    TraverseTopology();
}

void GR_Layer::ResetTopology() const
{
    if (!m_built)
        return;
    m_built = false;
    for (GR_Component* c : m_ownedComponents)
        delete c;
    for (GR_Contour* c : m_ownedContours)
        delete c;
    m_ownedComponents.clear();
    m_ownedContours.clear();
    m_components.clear();
    m_contours.clear();
    m_topLevel.clear();
    m_box.SetEmpty();
}

void GR_Layer::BuildContoursAndComponents() const
{
    // Components start from the unwalked stroke of lowest serial; the strokes
    // are stamped rather than kept in a set (a build walks every stroke of
    // the layer, and a set of ten thousand costs more than the walk).
    static std::atomic<uint64_t> s_stamps{0};
    const uint64_t inLayer = s_stamps.fetch_add(2) + 2;
    const uint64_t walked = inLayer + 1;
    std::vector<GR_VectorStroke*> order;
    order.reserve(m_strokes.size());
    for (GR_VectorStroke* s : const_cast<StrokeList&>(m_strokes)) {
        order.push_back(s);
        s->SetWalkStamp(inLayer);
        m_box.Add(s->GetBox());
    }
    std::sort(order.begin(), order.end(), GR_VectorStroke::SerialLess());
    std::size_t next = 0;
    for (;;) {
        while (next < order.size() && order[next]->GetWalkStamp() != inLayer)
            ++next;
        if (next == order.size())
            break;
        auto* component = new GR_Component();
        m_ownedComponents.push_back(component);
        m_components.push_back(component);
        std::set<GR_StrokeAccess, GR_StrokeAccess::SerialLess> todo;
        todo.insert(GR_StrokeAccess(order[next], GR_StrokeAccess::Head));
        while (!todo.empty()) {
            const GR_StrokeAccess x0 = *todo.begin();
            GR_StrokeAccess x = x0;
            std::vector<GR_StrokeAccess> walk;
            do {
                walk.push_back(x);
                GR_VectorStroke* stroke = x.GetStroke();
                if (stroke->GetWalkStamp() == inLayer) {
                    stroke->SetWalkStamp(walked);
                    todo.insert(x.GetOpposite());
                }
                todo.erase(x);
                x = x.GetNextInContour();
            } while (!x.IsNull() && x != x0 && walk.size() < kWalkGuard);
            auto* contour = new GR_Contour(std::move(walk));
            m_ownedContours.push_back(contour);
            m_contours.push_back(contour);
            component->InsertContour(contour);
            contour->SetComponent(component);
        }
        component->FindOutlineContour();
    }
}

void GR_Layer::BuildTopology() const
{
    struct PointLess {
        bool operator()(const GR_Point2d& a, const GR_Point2d& b) const { return GR_Point2d::PointLessXY(a, b); }
    };
    // A sweep over the events in point order; events at one point keep the
    // order they were made in.
    std::vector<std::pair<GR_Point2d, TopologyEvent>> events;
    for (GR_Component* comp : m_components) {
        events.emplace_back(comp->GetInnerBox().GetMax(), TopologyEvent{nullptr, comp});
        for (GR_Contour* c : comp->GetContours()) {
            events.emplace_back(c->GetMin(), TopologyEvent{c, comp});
            events.emplace_back(c->GetMax(), TopologyEvent{c, comp});
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return PointLess()(a.first, b.first); });
    std::set<TopologyEvent, TopologyEventLess> active;
    for (const auto& [point, ev] : events) {
        if (ev.contour) {
            auto it = active.find(ev);
            if (it == active.end())
                active.insert(ev);
            else
                active.erase(it);
            continue;
        }
        GR_Component* comp = ev.component;
        GR_Point2d p;
        if (!comp->GetPointOnComponent(p))
            continue;
        GR_Contour* best = nullptr;
        double bestX = 0.0;
        for (const TopologyEvent& a : active) {
            if (a.component == comp)
                continue;
            double x = 0.0;
            if (a.contour->GR_Box2d::IsContaining(comp->GetInnerBox()) &&
                a.contour->IsContaining(p, GR_Constants::NonZero, &x)) {
                if (!best || x < bestX) {
                    best = a.contour;
                    bestX = x;
                }
            }
        }
        if (best) {
            best->AddChild(comp);
            comp->SetParentContour(best);
        } else {
            m_topLevel.push_back(comp);
        }
    }
}

void GR_Layer::Traverse(GR_Component* c) const
{
    m_components.push_back(c);
    if (c->GetOutline())
        m_contours.push_back(c->GetOutline());
    for (GR_Contour* contour : c->GetContours()) {
        m_contours.push_back(contour);
        for (GR_Component* child : contour->GetChildren())
            Traverse(child);
    }
}

void GR_Layer::TraverseTopology() const
{
    m_components.clear();
    m_contours.clear();
    for (GR_Component* c : m_topLevel)
        Traverse(c);
}

GR_Layer::ContourVector::const_iterator GR_Layer::GetContourBegin() const
{
    UpdateTopology();
    return m_contours.begin();
}

GR_Layer::ContourVector::const_iterator GR_Layer::GetContourEnd() const
{
    UpdateTopology();
    return m_contours.end();
}

GR_Layer::ContourVector::const_reverse_iterator GR_Layer::GetContourReverseBegin() const
{
    UpdateTopology();
    return m_contours.rbegin();
}

GR_Layer::ContourVector::const_reverse_iterator GR_Layer::GetContourReverseEnd() const
{
    UpdateTopology();
    return m_contours.rend();
}

int GR_Layer::GetNumContours() const
{
    UpdateTopology();
    return int(m_contours.size());
}

GR_Layer::ComponentVector::const_iterator GR_Layer::GetComponentBegin() const
{
    UpdateTopology();
    return m_components.begin();
}

GR_Layer::ComponentVector::const_iterator GR_Layer::GetComponentEnd() const
{
    UpdateTopology();
    return m_components.end();
}

GR_Layer::ComponentVector::const_iterator GR_Layer::GetTopLevelComponentBegin() const
{
    UpdateTopology();
    return m_topLevel.begin();
}

GR_Layer::ComponentVector::const_iterator GR_Layer::GetTopLevelComponentEnd() const
{
    UpdateTopology();
    return m_topLevel.end();
}

GR_Layer::ContourVector::const_iterator GR_Layer::GetContourByNdx(int i) const
{
    if (i < 0 || std::size_t(i) >= m_contours.size())
        return m_contours.end();
    const GR_Contour* wanted = m_contours[std::size_t(i)];
    for (auto it = m_contours.begin(); it != m_contours.end(); ++it)
        if (*it == wanted)
            return it;
    return m_contours.end();
}

GR_Contour* GR_Layer::FindContour(const GR_StrokeAccess& access) const
{
    if (access.IsNull() || access.GetStroke()->GetLayer() != this)
        return nullptr;
    UpdateTopology();
    for (GR_Contour* c : m_contours)
        if (c->ContainsAccess(access))
            return c;
    return nullptr;
}

GR_Component* GR_Layer::FindComponent(const GR_VectorStroke* stroke) const
{
    if (!stroke || stroke->GetLayer() != this)
        return nullptr;
    UpdateTopology();
    for (GR_Component* c : m_components) {
        GR_VectorStroke::StrokeSet strokes;
        c->GetComponentStrokes(strokes);
        if (strokes.count(const_cast<GR_VectorStroke*>(stroke)))
            return c;
    }
    return nullptr;
}

GR_Contour* GR_Layer::FindContainingContour(const GR_Point2d& p) const
{
    UpdateTopology();
    if (!m_box.IsContaining(p))
        return nullptr;
    for (auto it = m_contours.rbegin(); it != m_contours.rend(); ++it) {
        if (!(*it)->IsOutlineContour() && (*it)->IsContaining(p, GR_Constants::NonZero))
            return *it;
    }
    return nullptr;
}

GR_Box2d GR_Layer::GetColoredContourBox() const
{
    UpdateTopology();
    GR_Box2d box;
    for (const GR_Contour* c : m_contours)
        if (!c->IsOutlineContour() && c->GetInsideColor())
            box.Add(c->GetBox());
    return box;
}

GR_Box2d GR_Layer::GetSemiTransparentContourBox(CGraphicOps& ops) const
{
    UpdateTopology();
    GR_Box2d box;
    for (const GR_Contour* c : m_contours) {
        if (c->IsOutlineContour() || !c->GetInsideColor())
            continue;
        CM_StylizedColor sc = ops.GetColor(c->GetInsideColor()->GetColorID());
        if (sc.m_color && !sc.m_color->IsOpaque(sc.m_style))
            box.Add(c->GetBox());
    }
    return box;
}

// ---- GR_BezierAccess ----

GR_BezierAccess::GR_BezierAccess(const GR_StrokeAccess& a) : m_access(a)
{
    if (a.GetExtremity() == GR_StrokeAccess::Tail && a.GetStroke()) {
        const unsigned n = a.GetStroke()->GetPath().GetNumPointsOnCurve();
        m_index = n > 1 ? n - 2 : 0;
    }
}

bool GR_BezierAccess::BezierLess(const GR_BezierAccess& a, const GR_BezierAccess& b)
{
    const GR_Layer* la = a.GetLayer();
    const GR_Layer* lb = b.GetLayer();
    const uint64_t sla = la ? la->GetSerial() : 0;
    const uint64_t slb = lb ? lb->GetSerial() : 0;
    if (sla != slb)
        return sla < slb;
    const uint64_t ssa = a.GetStrokePointer() ? a.GetStrokePointer()->GetSerial() : 0;
    const uint64_t ssb = b.GetStrokePointer() ? b.GetStrokePointer()->GetSerial() : 0;
    if (ssa != ssb)
        return ssa < ssb;
    return a.m_index < b.m_index;
}

bool GR_BezierAccess::operator<(const GR_BezierAccess& o) const
{
    if (BezierLess(*this, o))
        return true;
    if (BezierLess(o, *this))
        return false;
    return GetStrokeExtremity() < o.GetStrokeExtremity();
}

GR_Layer* GR_BezierAccess::GetLayer() const { return GetStrokePointer() ? GetStrokePointer()->GetLayer() : nullptr; }

unsigned GR_BezierAccess::GetNumBezier() const
{
    const unsigned n = GetStrokePointer()->GetPath().GetNumPointsOnCurve();
    return n ? n - 1 : 0;
}

bool GR_BezierAccess::IsSameBezier(const GR_BezierAccess& o) const
{
    return GetStrokePointer() == o.GetStrokePointer() && m_index == o.m_index;
}

bool GR_BezierAccess::HaveSameStroke(const GR_BezierAccess& o) const
{
    return GetLayer() == o.GetLayer() && GetStrokePointer() == o.GetStrokePointer();
}

bool GR_BezierAccess::IsStrokeExtremity() const
{
    if (GetStrokeExtremity() == GR_StrokeAccess::Head)
        return m_index == 0;
    const unsigned n = GetNumBezier();
    return n > 0 && m_index == n - 1;
}

GR_Point2d GR_BezierAccess::GetJointPosition() const
{
    const GR_BezierPath2d& p = GetStrokePointer()->GetPath();
    return GetStrokeExtremity() == GR_StrokeAccess::Head ? p.GetFromPoint(int(m_index)) : p.GetToPoint(int(m_index));
}

unsigned GR_BezierAccess::GetDegree() const { return GetStrokePointer()->GetPath().GetDegree(m_index); }

void GR_BezierAccess::GetBezier(GR_Bezier2d& curve) const { GetStrokePointer()->GetPath().GetBezier(int(m_index), curve); }

GR_Point2d GR_BezierAccess::GetControlPoint() const
{
    GR_Bezier2d c;
    GetBezier(c);
    if (c.GetDegree() < 2)
        return GetJointPosition();
    return GetStrokeExtremity() == GR_StrokeAccess::Head ? c.GetPoint(1) : c.GetPoint(c.GetDegree() - 1);
}

GR_BezierAccess GR_BezierAccess::GetRightTurn() const
{
    if (IsStrokeExtremity())
        return GR_BezierAccess(m_access.GetRightTurn());
    if (GetStrokeExtremity() == GR_StrokeAccess::Tail)
        return GR_BezierAccess(GR_StrokeAccess(GetStrokePointer(), GR_StrokeAccess::Head), m_index + 1);
    return GR_BezierAccess(GR_StrokeAccess(GetStrokePointer(), GR_StrokeAccess::Tail), m_index - 1);
}

GR_BezierAccess GR_BezierAccess::GetOtherExtremity() const
{
    return GR_BezierAccess(m_access.GetOpposite(), m_index);
}
