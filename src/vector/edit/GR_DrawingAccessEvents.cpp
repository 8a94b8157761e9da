/*
 * Records layer changes reported by a drawing and carries node positions across them. The change
 * listener keeps structural events in arrival order, and its queries pass that list, or a tail of
 * it, to WalkForward to turn an old position into a current one. The two transforms at the end
 * handle a single event in either direction, treating a position as a path of child indexes from
 * the root.
 */
#include "vector/edit/GR_DrawingAccess.h"

#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

GR_DrawingAccess::GR_Listener::GR_Listener() : m_serial(GR_NextSerial()) {}

// A copy draws a serial of its own instead of taking the source's, so the two stay
// distinguishable.
GR_DrawingAccess::GR_Listener::GR_Listener(const GR_Listener&) : m_serial(GR_NextSerial()) {}

void GR_DrawingAccess::GR_LayerListener::Notify(const GR_VectorDrawingObj&, const UT_Node& node, const Event& event)
{
    auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
    // Only the latest event for the watched layer is kept; each match overwrites the one before.
    if (layerNode && layerNode->GetLayer() == m_layer)
        m_event = event;
}

void GR_DrawingAccess::GR_ChangeListener::Notify(const GR_VectorDrawingObj&, const UT_Node&, const Event& event)
{
    // Modify shifts no position, so leaving it out does not alter a replay. The order of the rest
    // matters, since each event's indexes refer to the tree as it stood at that event.
    if (event.GetType() != Event::Modify)
        m_events.push_back(event);
}

UT_NodePosition GR_DrawingAccess::GR_ChangeListener::GetTranslatedLayerPosition(const UT_NodePosition& position) const
{
    return GR_Utilities::WalkForward(m_events.begin(), m_events.end(), position);
}

void GR_DrawingAccess::GR_ChangeListener::GetAllNewLayerPosition(std::set<UT_NodePosition>& out) const
{
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->GetType() != Event::Insert)
            continue;
        // Replay starts after the insertion itself, because its position already counts the new
        // node. An empty result means a later event erased it.
        UT_NodePosition p = GR_Utilities::WalkForward(std::next(it), m_events.end(), it->GetFirstPosition());
        if (!p.IsEmpty())
            out.insert(p);
    }
}

void GR_DrawingAccess::GR_ChangeListener::GetAllNewLayers(const GR_VectorDrawingObj& drawing,
                                                          std::vector<GR_Layer*>& out) const
{
    std::set<UT_NodePosition> positions;
    GetAllNewLayerPosition(positions);
    for (const UT_NodePosition& p : positions)
        out.push_back(const_cast<GR_Layer*>(drawing.GetLayerAt(p)));
}

namespace GR_Utilities {
namespace {
using Indexes = std::vector<unsigned>;

UT_NodePosition make(const Indexes& v)
{
    UT_NodePosition p;
    for (unsigned i : v)
        p.Append(i);
    return p;
}

unsigned equality(const Indexes& a, const Indexes& b)
{
    unsigned n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// P shares E's parent (or lies under E) and its entry at E's last level is at least E's.
bool atOrAfter(const Indexes& E, const Indexes& P)
{
    const std::size_t n = E.size();
    if (n == 0 || P.size() < n)
        return false;
    const unsigned L = equality(E, P);
    // With E = [1,2], P = [1,3] matches one entry and [1,2,5] matches two, so both pass; [2,2]
    // matches none and is rejected.
    return (L == n - 1 || L == n) && P[n - 1] >= E[n - 1];
}

// P shares E's parent and its entry there is beyond E's.
bool levelAfter(const Indexes& E, const Indexes& P)
{
    const std::size_t n = E.size();
    if (n == 0 || P.size() < n)
        return false;
    return equality(E, P) == n - 1 && P[n - 1] > E[n - 1];
}

bool isOrUnder(const Indexes& E, const Indexes& P) { return !E.empty() && equality(E, P) == E.size(); }

// Swaps the first dropped entries of P for the path to, keeping the tail. P must have at least
// that many entries, which the callers establish with isOrUnder.
Indexes graft(const Indexes& to, const Indexes& P, std::size_t dropped)
{
    Indexes r = to;
    r.insert(r.end(), P.begin() + long(dropped), P.end());
    return r;
}
} // namespace

UT_NodePosition TransformForwardWithEvent(const Event& event, const UT_NodePosition& position)
{
    Indexes P = position.Indexes();
    const Indexes& E = event.GetFirstPosition().Indexes();
    const std::size_t n = E.size();
    // An erased position is empty and stays so through later events.
    if (P.empty() || n == 0)
        return position;
    switch (event.GetType()) {
    case Event::Insert:
        if (atOrAfter(E, P))
            ++P[n - 1];
        return make(P);
    case Event::Erase:
        if (isOrUnder(E, P))
            return UT_NodePosition();
        if (levelAfter(E, P))
            --P[n - 1];
        return make(P);
    case Event::Move: {
        const Indexes& F = event.GetSecondPosition().Indexes();
        if (isOrUnder(E, P))
            return make(graft(F, P, n));
        // The gap at E closes before room is made at F, because F counts siblings with the moved
        // node already taken out. Moving [0] to [2] sends [2] to [1] and leaves [3] at [3].
        if (levelAfter(E, P))
            --P[n - 1];
        if (!F.empty() && atOrAfter(F, P))
            ++P[F.size() - 1];
        return make(P);
    }
    case Event::Modify:
    default:
        return position;
    }
}

UT_NodePosition TransformBackwardWithEvent(const Event& event, const UT_NodePosition& position)
{
    Indexes P = position.Indexes();
    const Indexes& E = event.GetFirstPosition().Indexes();
    const std::size_t n = E.size();
    if (P.empty() || n == 0)
        return position;
    switch (event.GetType()) {
    case Event::Insert:
        // Anything below the inserted node had no place before it, while the insertion position
        // itself comes back unchanged.
        if (isOrUnder(E, P) && P.size() > n)
            return UT_NodePosition();
        if (levelAfter(E, P))
            --P[n - 1];
        return make(P);
    case Event::Erase:
        if (atOrAfter(E, P))
            ++P[n - 1];
        return make(P);
    case Event::Move: {
        const Indexes& F = event.GetSecondPosition().Indexes();
        const std::size_t m = F.size();
        if (m > 0 && isOrUnder(F, P))
            return make(graft(E, P, m));
        // Undoes the forward steps in reverse: close the gap at F, then reopen E. For the move [0]
        // to [2], [1] goes back to [2].
        if (m > 0 && levelAfter(F, P))
            --P[m - 1];
        if (atOrAfter(E, P))
            ++P[n - 1];
        return make(P);
    }
    case Event::Modify:
    default:
        return position;
    }
}
} // namespace GR_Utilities
