// Colour resolution at the end of a batch: one colour per face, carried across
// the faces from the colours recorded on the strokes (topological) or taken
// as the most common colour along each face's boundary (heuristic); then one
// colour object with a placement per face. Also the line-style walk along
// connected strokes.

#include "document/colour/CM_Color.h"
#include "document/colour/CM_ColorVersion.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
UT_NodePosition positionOf(const GR_Layer* layer)
{
    return layer && layer->GetLayerNode() ? UT_NodePosition(layer->GetLayerNode()) : UT_NodePosition();
}

bool isEraser(const UT_SharedPtr<GR_Color>& c) { return c && c->GetColorID() == kCM_EraserColorId; }

// Calls f on every contour of the component and of the components nested in it.
template <class F>
void forEachContour(const GR_Component* component, const F& f)
{
    if (component->GetOutline())
        f(component->GetOutline());
    for (GR_Contour* contour : component->GetContours()) {
        if (contour == component->GetOutline())
            continue;
        f(contour);
        for (const GR_Component* child : contour->GetChildren())
            forEachContour(child, f);
    }
}
} // namespace

bool GR_DrawingAccess::ColorElement::operator<(const ColorElement& o) const
{
    if (layer == o.layer)
        return rank < o.rank;
    const UT_NodePosition a = positionOf(layer);
    const UT_NodePosition b = positionOf(o.layer);
    if (a != b)
        return a < b;
    const uint64_t sa = layer ? layer->GetSerial() : 0;
    const uint64_t sb = o.layer ? o.layer->GetSerial() : 0;
    return sa < sb;
}

uint64_t GR_DrawingAccess::colorRank(const UT_SharedPtr<GR_Color>& color)
{
    auto it = m_colorRanks.find(color.get());
    if (it != m_colorRanks.end())
        return it->second.first;
    const uint64_t r = ++m_nextColorRank;
    m_colorRanks.emplace(color.get(), std::make_pair(r, color));
    return r;
}

void GR_DrawingAccess::ClearColorTally()
{
    m_tally.clear();
    m_colorRanks.clear();
}

void GR_DrawingAccess::InsertColor(GR_Layer* layer, const UT_SharedPtr<GR_Color>& color, int delta)
{
    if (delta == 0 || !color)
        return;
    ColorElement e;
    e.layer = layer;
    e.color = color;
    e.count = delta;
    e.rank = colorRank(color);
    auto it = m_tally.find(e);
    if (it == m_tally.end()) {
        m_tally.insert(e);
        return;
    }
    e.count = it->count + delta;
    m_tally.erase(it);
    if (e.count != 0)
        m_tally.insert(e);
}

bool GR_DrawingAccess::GetTopColorElement(ColorElement& out) const
{
    if (m_tally.empty())
        return false;
    if (m_fillType == TopologicalFill) {
        out = *m_tally.rbegin();
        return true;
    }
    if (m_fillType != DominantTopologicalFill)
        return false;
    auto it = m_tally.rbegin();
    out = *it;
    for (++it; it != m_tally.rend(); ++it) {
        if (it->layer != out.layer)
            return true;
        if (it->count > out.count)
            out = *it;
    }
    return out.count > 0;
}

void GR_DrawingAccess::SetContourColorAndLineStyle(GR_Contour* contour)
{
    ColorElement top;
    const bool found = GetTopColorElement(top);
    UT_SharedPtr<GR_Color> color = found ? top.color : UT_SharedPtr<GR_Color>();
    if (isEraser(color))
        color = UT_SharedPtr<GR_Color>();
    contour->SetContourColor(color);
    if (!found)
        return;
    const UT_NodePosition topPosition = positionOf(top.layer);
    for (const GR_StrokeAccess& a : contour->GetWalk())
        if (topPosition > positionOf(a.GetStroke()->GetLayer()))
            a.GetStroke()->SetLineStyle(BoundaryLineStyle());
}

void GR_DrawingAccess::ResolveColors(GR_Layer* layer)
{
    switch (int(m_fillType)) {
    case 1:
    case 3:
        TopologicalResolveColors(layer);
        break;
    case 4:
    case 5:
        HeuristicResolveColors(layer);
        break;
    default:
        break;
    }
}

bool GR_DrawingAccess::planResolution(GR_Layer* layer, const std::vector<GR_Component*>& top,
                                      std::vector<GR_Component*>& walk, EarlyColors& early)
{
    // A settled component resolves to what it holds, and its walk leaves
    // the tally as it found it: skipping it changes nothing but the colours'
    // ranks (first met, first ranked). Those matter only for colours the
    // walked components hold; one a settled component before them holds too
    // is ranked where a walk of all would have met it. When two such are
    // met first in one settled component (their order there unknown), or
    // the colours are held too widely to look them up, all are walked.
    walk.clear();
    early.clear();
    if (!GR_Layer::LocalRebuilds())
        return false;
    for (GR_Component* c : top)
        if (!c->IsColorSettled())
            walk.push_back(c);
    if (walk.size() == top.size())
        return false;
    std::unordered_map<const GR_Color*, std::pair<std::size_t, UT_SharedPtr<GR_Color>>> first;
    std::size_t accesses = 0;
    for (GR_Component* c : walk) {
        const std::size_t at = layer->GetTopLevelPlace(c);
        forEachContour(c, [&](GR_Contour* contour) {
            for (const GR_StrokeAccess& a : contour->GetWalk()) {
                ++accesses;
                for (int side = 0; side < 2; ++side)
                    if (const UT_SharedPtr<GR_Color>& k = a.GetStroke()->GetColor(side))
                        first.emplace(k.get(), std::make_pair(at, k));
            }
        });
    }
    const std::size_t budget = 8 * accesses + 4096;
    std::size_t seen = 0;
    std::vector<GR_VectorStroke*> holders;
    for (const auto& [color, at] : first) {
        if (!layer->GetStrokesWithColor(color, budget - seen, holders))
            return false;
        seen += holders.size();
        // Any holder listed before the first walked one is in a settled
        // component; a walk of all meets its colours from its outline.
        std::size_t earliest = at.first;
        for (const GR_VectorStroke* s : holders)
            if (const GR_Component* t = layer->GetTopLevelComponent(s); t && t->GetOutline())
                earliest = std::min(earliest, layer->GetTopLevelPlace(t));
        if (earliest < at.first)
            early.emplace_back(earliest, at.second);
    }
    std::sort(early.begin(), early.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < early.size(); ++i)
        if (early[i].first == early[i - 1].first)
            return false;
    return true;
}

void GR_DrawingAccess::TopologicalResolveColors(GR_Layer* layer)
{
    if (!layer)
        return;
    ClearColorTally();
    // Only the top-level components holding a colour are walked: in one
    // whose strokes have none, every face comes out without colour again,
    // no line changes, and the tally and the colours' ranks (first met,
    // first ranked) are left as they were for the components after it.
    // Of those, only the ones not settled since the last resolution.
    std::vector<GR_Component*> top;
    layer->GetColoredTopLevelComponents(top);
    std::vector<GR_Component*> walk;
    EarlyColors early;
    if (!planResolution(layer, top, walk, early)) {
        walk.swap(top);
        early.clear();
    }
    // Each access learns its contour under a stamp of this pass (a map of
    // every access of a dense layer costs more than the walk itself).
    static std::atomic<uint64_t> s_passes{0};
    m_contourPass = ++s_passes;
    m_contourAccesses = 0;
    layer->SetColorPassRunning(true);
    for (const GR_Component* c : walk)
        forEachContour(c, [this](GR_Contour* contour) {
            for (const GR_StrokeAccess& a : contour->GetWalk()) {
                a.Unmark();
                a.GetStroke()->SetPassContour(a.GetExtremity(), contour, m_contourPass);
                ++m_contourAccesses;
            }
        });
    std::size_t next = 0;
    for (GR_Component* c : walk) {
        if (next < early.size())
            for (const std::size_t at = layer->GetTopLevelPlace(c); next < early.size() && early[next].first < at;
                 ++next)
                colorRank(early[next].second);
        if (c->GetOutline())
            TopologicalResolveColors(c->GetOutline());
        c->SetColorPass(m_contourPass);
    }
    layer->SetColorPassRunning(false);
    m_settlingLayer = layer;
    m_settlingPass = m_contourPass;
    ClearColorTally();
    m_contourPass = 0;
    m_contourAccesses = 0;
}

void GR_DrawingAccess::TopologicalResolveColors(GR_Contour* contour)
{
    if (!contour)
        return;
    if (m_resolveScratch.size() <= m_resolveDepth)
        m_resolveScratch.push_back(std::make_unique<ResolveScratch>());
    ResolveScratch& scratch = *m_resolveScratch[m_resolveDepth];
    struct Depth {
        std::size_t& depth;
        explicit Depth(std::size_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_resolveDepth);
    std::vector<GR_StrokeAccess>& stack = scratch.stack;
    std::vector<GR_StrokeAccess>& path = scratch.path;
    stack.clear();
    path.clear();
    for (const GR_StrokeAccess& a : contour->GetWalk()) {
        stack.push_back(a);
        a.Mark();
    }
    const std::size_t bound = 2 * m_contourAccesses + 2;
    while (!stack.empty()) {
        const GR_StrokeAccess a = stack.back();
        stack.pop_back();
        const GR_StrokeAccess o = a.GetOpposite();
        GR_Layer* L = a.GetStroke()->GetLayer();
        if (!o.IsMarked()) {
            InsertColor(L, a.GetInsideColor(), -1);
            InsertColor(L, a.GetOutsideColor(), +1);
            path.push_back(o);
            GR_StrokeAccess x = o;
            for (std::size_t guard = 0; guard < bound; ++guard) {
                stack.push_back(x);
                x.Mark();
                x = x.GetNextInContour();
                if (x.IsNull() || x == o)
                    break;
            }
        } else if (!path.empty() && path.back() == a) {
            const UT_SharedPtr<GR_Color> inside = a.GetInsideColor();
            const UT_SharedPtr<GR_Color> outside = a.GetOutsideColor();
            GR_Contour* d = m_contourPass ? a.GetStroke()->GetPassContour(a.GetExtremity(), m_contourPass) : nullptr;
            if (d) {
                for (GR_Component* child : d->GetChildren())
                    if (child->GetOutline())
                        TopologicalResolveColors(child->GetOutline());
                SetContourColorAndLineStyle(d);
            }
            InsertColor(L, inside, -1);
            InsertColor(L, outside, +1);
            path.pop_back();
        }
    }
    SetContourColorAndLineStyle(contour);
}

UT_SharedPtr<GR_Color> GetBestContourColor(const GR_Contour* contour)
{
    // Colours in the order they are first met; ties go to the later one.
    std::vector<std::pair<UT_SharedPtr<GR_Color>, double>> weights;
    if (!contour)
        return UT_SharedPtr<GR_Color>();
    for (const GR_StrokeAccess& q : contour->GetWalk()) {
        const GR_Vector2d tq = q.GetTangent();
        GR_StrokeAccess a = q;
        do {
            const GR_Vector2d ta = a.GetTangent();
            if (ta.x == tq.x && ta.y == tq.y) {
                const UT_SharedPtr<GR_Color>& c = a.GetInsideColor();
                const double length = a.GetStroke()->GetPath().GetPolygonLength();
                bool added = false;
                for (auto& w : weights)
                    if (w.first == c) {
                        w.second += length;
                        added = true;
                        break;
                    }
                if (!added)
                    weights.emplace_back(c, length);
            }
            a = a.GetRightTurn();
        } while (!a.IsNull() && a != q);
    }
    UT_SharedPtr<GR_Color> best;
    double bestWeight = -1.0;
    for (const auto& w : weights)
        if (w.second >= bestWeight) {
            best = w.first;
            bestWeight = w.second;
        }
    return best;
}

void GR_DrawingAccess::HeuristicResolveColors(GR_Layer* layer)
{
    if (!layer)
        return;
    bool allColoured = true;
    const std::vector<GR_Component*> top(layer->GetTopLevelComponentBegin(), layer->GetTopLevelComponentEnd());
    for (GR_Component* c : top)
        if (c->GetOutline() && !GetBestContourColor(c->GetOutline()))
            allColoured = false;
    if (allColoured) {
        // The colours were written on the wrong sides.
        for (GR_VectorStroke* s : layer->GetStrokes()) {
            const UT_SharedPtr<GR_Color> left = s->GetColor(0);
            s->SetColor(s->GetColor(1), 0);
            s->SetColor(left, 1);
        }
    }
    const std::vector<GR_Contour*> contours(layer->GetContourBegin(), layer->GetContourEnd());
    for (GR_Contour* c : contours) {
        if (!c->IsOutlineContour()) {
            c->SetContourAndChildrenColor(GetBestContourColor(c));
        } else if (c->GetComponent() && !c->GetComponent()->GetParentContour()) {
            for (const GR_StrokeAccess& a : c->GetWalk()) {
                if (!allColoured && a.GetInsideColor() && !a.GetOutsideColor())
                    a.SetOutsideColor(a.GetInsideColor());
                a.SetInsideColor(UT_SharedPtr<GR_Color>());
            }
        }
    }
}

bool GR_DrawingAccess::IsContourColorEqual(const GR_Contour* contour, const UT_SharedPtr<GR_Color>& color)
{
    for (const GR_StrokeAccess& a : contour->GetWalk())
        if (a.GetInsideColor() != color)
            return false;
    return true;
}

bool GR_DrawingAccess::IsContourAndChildrenColorEqual(const GR_Contour* contour, const UT_SharedPtr<GR_Color>& color)
{
    if (!IsContourColorEqual(contour, color))
        return false;
    for (const GR_Component* c : contour->GetChildren())
        if (c->GetOutline() && !IsContourColorEqual(c->GetOutline(), color))
            return false;
    return true;
}

void GR_DrawingAccess::SetContourColor(GR_Contour* contour, UT_SharedPtr<GR_Color>& color)
{
    if (!contour)
        return;
    announce(contour->GetFirstAccess().GetStroke()->GetToLayer(), Event::Modify);
    contour->SetContourColor(color);
}

void GR_DrawingAccess::SetContourAndChildrenColor(GR_Contour* contour, UT_SharedPtr<GR_Color>& color)
{
    if (!contour)
        return;
    SetContourColor(contour, color);
    for (GR_Component* c : contour->GetChildren())
        if (c->GetOutline())
            SetContourColor(c->GetOutline(), color);
}

void GR_DrawingAccess::CleanUpColors(GR_Layer* layer)
{
    if (!layer)
        return;
    // A component without colours keeps its faces without colour: only those
    // holding one are looked at; of them, a settled one keeps its colours.
    std::vector<GR_Component*> top;
    layer->GetColoredTopLevelComponents(top);
    const bool skipSettled = GR_Layer::LocalRebuilds();
    const uint64_t pass = m_settlingLayer == layer ? m_settlingPass : 0;
    m_settlingLayer = nullptr;
    m_settlingPass = 0;
    layer->SetColorPassRunning(true);
    for (GR_Component* c : top) {
        if (skipSettled && c->IsColorSettled())
            continue;
        m_cleanUpFragile = false;
        CleanUpColors(c);
        // Resolved by this batch's resolution, nothing changed since, and
        // cleaned to colours a clean-up keeps: settled.
        if (pass && skipSettled && !m_cleanUpFragile && c->GetColorPass() == pass)
            c->SetColorSettled(true);
    }
    m_cleanUpFragile = false;
    layer->SetColorPassRunning(false);
}

void GR_DrawingAccess::CleanUpColors(GR_Component* component)
{
    for (GR_Contour* c : component->GetContours())
        if (c != component->GetOutline())
            CleanUpColors(c);
}

void GR_DrawingAccess::CleanUpColors(GR_Contour* contour)
{
    const UT_SharedPtr<GR_Color> color = contour->GetInsideColor();
    if (!color) {
        contour->SetContourAndChildrenColor(UT_SharedPtr<GR_Color>());
    } else {
        const CM_BaseColorObj* palette = m_ops ? m_ops->GetColor(color->GetColorID()).m_color : nullptr;
        if (palette && palette->GetKindOfColor() != 0) {
            contour->SetContourAndChildrenColor(color);
            // Kept without a matrix: the palette's kind decides the next time.
            if (!color->IsMatrixInitialized())
                m_cleanUpFragile = true;
        } else if (!color->IsMatrixInitialized() || !IsContourAndChildrenColorEqual(contour, color)) {
            GR_Matrix2x3 matrix = color->GetMatrix();
            if (!color->IsMatrixInitialized()) {
                const auto* plain = dynamic_cast<const CM_Color*>(palette);
                matrix = GR_Color::GetDefaultMatrix(contour->GetBox(),
                                                    plain ? plain->GetColorType() : CM_Color::Solid);
            }
            contour->SetContourAndChildrenColor(GR_Color::CreateWith(color->GetColorID(), matrix));
        }
    }
    for (GR_Component* c : contour->GetChildren())
        CleanUpColors(c);
}

void GR_DrawingAccess::FindConnectedLineStyles(GR_VectorStroke* stroke, GR_VectorStroke::StrokeSet& out)
{
    // Depth first with a stack: long chains of strokes do not deepen the call stack.
    std::vector<GR_VectorStroke*> todo{stroke};
    while (!todo.empty()) {
        GR_VectorStroke* s = todo.back();
        todo.pop_back();
        if (!s || !out.insert(s).second)
            continue;
        std::vector<GR_VectorStroke*> next;
        for (int e = 0; e < 2; ++e) {
            if (e == 0 ? s->GetAttributes().GetHeadCut() : s->GetAttributes().GetTailCut())
                continue;
            const GR_StrokeAccess start(s, e);
            for (GR_StrokeAccess a = start.GetRightTurn(); !a.IsNull() && a != start; a = a.GetRightTurn())
                if (a.GetStroke() != s && a.GetStroke()->GetLineStyle() == s->GetLineStyle())
                    next.push_back(a.GetStroke());
        }
        // Pushed in reverse so they are visited in the order met.
        todo.insert(todo.end(), next.rbegin(), next.rend());
    }
}
