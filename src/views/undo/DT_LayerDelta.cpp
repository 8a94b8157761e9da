/*
 * A journal listens to one layer while an edit runs, and Seal turns what it heard into a change
 * record made of list places, stroke contents and older attributes. Revert plays that record back
 * on the live layer and returns the opposite record, while StoreBefore builds the earlier layer as
 * a stored node and leaves the live one alone. Both work on a layer whose stroke count equals
 * m_countAfter and give null otherwise. Places in m_added and m_changed index the list after the
 * change, those in m_removed the list before it, and the walks rely on all three being in
 * ascending order.
 */
#include "views/undo/DT_LayerDelta.h"

#include "vector/drawing/GR_VectorDrawingObj.h"
#include "views/undo/DT_VectorDrawingCommand.h"

#include <algorithm>

// ---------------------------------------------------------------- attributes

DT_LayerDelta::Attributes DT_LayerDelta::Attributes::Of(const GR_VectorStroke& stroke)
{
    Attributes a;
    a.color[0] = stroke.GetColor(0);
    a.color[1] = stroke.GetColor(1);
    a.lineStyle = stroke.GetLineStyle();
    return a;
}

void DT_LayerDelta::Attributes::ApplyTo(GR_VectorStroke& stroke) const
{
    stroke.SetColor(color[0], 0);
    stroke.SetColor(color[1], 1);
    stroke.SetLineStyle(lineStyle);
}

namespace {

void listOf(const GR_Layer& layer, std::vector<GR_VectorStroke*>& out)
{
    // The list becomes a flat array so that places can index it, and the const is dropped because
    // Revert edits these strokes.
    out.clear();
    out.reserve(layer.GetStrokeCount());
    for (const GR_VectorStroke* s : layer.GetStrokes())
        out.push_back(const_cast<GR_VectorStroke*>(s));
}

} // namespace

// ---------------------------------------------------------------- the change

void DT_LayerDelta::anchor(const GR_Layer& layer, const std::unordered_set<const GR_VectorStroke*>& skipped)
{
    // Needs m_removed and m_changed filled, since the colours to look for come from them. A colour
    // object gets at most one anchor, on the first stroke outside skipped that holds it.
    m_anchors.clear();
    std::unordered_set<const GR_Color*> wanted;
    for (const auto& [place, data] : m_removed)
        for (int side = 0; side < 2; ++side)
            if (const GR_Color* c = data.GetColor(side).get())
                wanted.insert(c);
    for (const auto& [place, attributes] : m_changed)
        for (const UT_SharedPtr<GR_Color>& c : attributes.color)
            if (c)
                wanted.insert(c.get());
    if (wanted.empty())
        return;
    std::size_t i = 0;
    for (const GR_VectorStroke* s : layer.GetStrokes()) {
        if (!skipped.count(s))
            for (int side = 0; side < 2; ++side) {
                const GR_Color* c = s->GetColor(side).get();
                if (c && wanted.erase(c))
                    m_anchors.push_back(Anchor{c, i, side});
            }
        if (wanted.empty())
            break;
        // Skipped strokes are counted too, because an anchor's place indexes the whole list: with
        // a skipped stroke at 0 and the colour on the next one, the anchor says 1.
        ++i;
    }
}

DT_LayerDelta::ColorMap DT_LayerDelta::renamedColors(const std::vector<GR_VectorStroke*>& after) const
{
    ColorMap renamed;
    for (const Anchor& a : m_anchors) {
        if (a.place >= after.size())
            continue;
        // An unchanged object gets no entry, so the map is empty as long as the anchored strokes
        // hold the same colour objects as when the record was made. The anchor's pointer is
        // compared here, not followed.
        const UT_SharedPtr<GR_Color>& now = after[a.place]->GetColor(a.side);
        if (now && now.get() != a.color)
            renamed.emplace(a.color, now);
    }
    return renamed;
}

std::size_t DT_LayerDelta::GetSize() const
{
    // An estimate in fixed weights: one removed stroke of 10 points and nothing else gives 64 + 96
    // + 160 = 320.
    std::size_t size = 64 + 8 * m_added.size() + 48 * m_changed.size() + 24 * m_anchors.size();
    for (const auto& [place, data] : m_removed)
        size += 96 + 16 * data.GetNumPoints();
    return size;
}

// Kept strokes come out as (stroke, null) and removed ones as (null, data), so one side of each
// pair is set. The kept ones still carry today's attributes; StoreBefore lays the older ones over
// them.
std::vector<std::pair<GR_VectorStroke*, const GR_StrokeData*>>
DT_LayerDelta::before(const GR_Layer& layer, std::vector<GR_VectorStroke*>& after) const
{
    listOf(layer, after);
    std::vector<GR_VectorStroke*> kept;
    kept.reserve(after.size());
    for (std::size_t i = 0, a = 0; i < after.size(); ++i) {
        if (a < m_added.size() && m_added[a] == i) {
            ++a;
            continue;
        }
        kept.push_back(after[i]);
    }
    std::vector<std::pair<GR_VectorStroke*, const GR_StrokeData*>> out;
    out.reserve(m_countBefore);
    std::size_t k = 0;
    for (const auto& [place, data] : m_removed) {
        // Kept strokes fill the list until the removed one's place is the next free index. With
        // kept A, C, D and B removed from place 1, A goes in, then B, and the last loop appends C
        // and D.
        while (out.size() < place && k < kept.size())
            out.emplace_back(kept[k++], nullptr);
        out.emplace_back(nullptr, &data);
    }
    while (k < kept.size())
        out.emplace_back(kept[k++], nullptr);
    return out;
}

std::unique_ptr<DT_LayerDelta> DT_LayerDelta::Revert(GR_Layer& layer) const
{
    // The count is the one check made, and it comes before anything is touched.
    if (layer.GetStrokeCount() != m_countAfter)
        return nullptr;
    std::vector<GR_VectorStroke*> after;
    listOf(layer, after);
    // Worked out before any stroke is recoloured, because an anchor may sit on a stroke whose
    // colour the next steps replace.
    const ColorMap renamed = renamedColors(after);
    auto rename = [&renamed](const UT_SharedPtr<GR_Color>& c) {
        const auto it = c ? renamed.find(c.get()) : renamed.end();
        return it == renamed.end() ? c : it->second;
    };
    auto redo = std::make_unique<DT_LayerDelta>();
    redo->m_typeBefore = m_typeAfter;
    redo->m_typeAfter = m_typeBefore;
    redo->m_countBefore = m_countAfter;
    redo->m_countAfter = m_countBefore;

    // The kept strokes in order, and the rank among them of each kept place
    // after: a changed stroke is named by its place before in the redo.
    std::vector<GR_VectorStroke*> kept;
    kept.reserve(after.size());
    std::vector<std::size_t> rankOfChanged;
    rankOfChanged.reserve(m_changed.size());
    {
        std::size_t a = 0, c = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (a < m_added.size() && m_added[a] == i) {
                ++a;
                continue;
            }
            if (c < m_changed.size() && m_changed[c].first == i) {
                // The rank is the number of kept strokes ahead of this one. With A, C, D, X after,
                // X added and D changed, D gets rank 2.
                rankOfChanged.push_back(kept.size());
                ++c;
            }
            kept.push_back(after[i]);
        }
    }

    // Kept strokes get their attributes back; the redo keeps today's.
    std::vector<std::pair<std::size_t, Attributes>> changed;
    changed.reserve(m_changed.size());
    for (std::size_t c = 0; c < m_changed.size(); ++c) {
        GR_VectorStroke* s = after[m_changed[c].first];
        // Today's attributes are read before ApplyTo overwrites them, or the redo would hold the
        // older ones.
        changed.emplace_back(rankOfChanged[c], Attributes::Of(*s));
        Attributes back = m_changed[c].second;
        for (UT_SharedPtr<GR_Color>& colour : back.color)
            colour = rename(colour);
        back.ApplyTo(*s);
    }

    // The new strokes go; the redo keeps their content.
    redo->m_removed.reserve(m_added.size());
    // Places in this record's list after are places in the redo's list before, so they carry over
    // unchanged. The content is copied out before the stroke is unlinked and deleted, and kept
    // holds none of these pointers.
    for (std::size_t place : m_added) {
        GR_VectorStroke* s = after[place];
        GR_StrokeData data;
        s->GetStrokeData(data);
        redo->m_removed.emplace_back(place, std::move(data));
        layer.Erase(s);
        delete s;
    }

    // The removed strokes come back at their places, in ascending order: the
    // list up to a place is then the list before up to it.
    redo->m_added.reserve(m_removed.size());
    std::unordered_set<const GR_VectorStroke*> added;
    std::size_t back = 0;
    for (const auto& [place, data] : m_removed) {
        // The difference is the number of kept strokes ahead of the place, so the stroke goes in
        // front of the kept one with that rank, or at the end when there is none. With kept A, D
        // and B, C removed from places 1 and 2, both give kept[1], which is D, and the list
        // becomes A, B, C, D.
        GR_VectorStroke* next = place - back < kept.size() ? kept[place - back] : nullptr;
        GR_StrokeData copy(data);
        for (int side = 0; side < 2; ++side)
            copy.SetColor(rename(copy.GetColor(side)), side);
        auto* s = new GR_VectorStroke(copy, &layer);
        if (!layer.Insert(s, next)) {
            delete s;
            continue;
        }
        added.insert(s);
        redo->m_added.push_back(place);
        ++back;
    }

    // The kept ranks of the changed strokes become their places before.
    {
        // Take a changed stroke of rank 2 and a removed stroke at place 1: 1 <= 2 raises placed to
        // 1, and the changed stroke is recorded at place 3. The cursors carry on from one changed
        // stroke to the next because the ranks ascend.
        std::size_t r = 0, placed = 0;
        for (auto& [rank, attributes] : changed) {
            // Place before of kept rank: the rank plus the removed ones put back ahead of it.
            while (r < m_removed.size() && m_removed[r].first <= rank + placed) {
                ++placed;
                ++r;
            }
            redo->m_changed.emplace_back(rank + placed, std::move(attributes));
        }
    }
    layer.SetType(m_typeBefore);
    // Comes last because it reads the finished list, which is the redo's list after.
    redo->anchor(layer, added);
    return redo;
}

UT_SharedPtr<DB_MemFile> DT_LayerDelta::StoreBefore(const GR_Layer& layer) const
{
    if (layer.GetStrokeCount() != m_countAfter || !layer.GetDrawing())
        return UT_SharedPtr<DB_MemFile>();
    GR_VectorDrawingObj& drawing = *layer.GetDrawing();
    std::unordered_map<std::size_t, const Attributes*> changedAt;
    for (const auto& [place, attributes] : m_changed)
        changedAt.emplace(place, &attributes);
    std::vector<GR_VectorStroke*> after;
    const auto list = before(layer, after);
    const ColorMap renamed = renamedColors(after);
    auto rename = [&renamed](const UT_SharedPtr<GR_Color>& c) {
        const auto it = c ? renamed.find(c.get()) : renamed.end();
        return it == renamed.end() ? c : it->second;
    };
    std::unordered_map<const GR_VectorStroke*, std::size_t> placeAfter;
    if (!changedAt.empty())
        for (std::size_t i = 0; i < after.size(); ++i)
            placeAfter.emplace(after[i], i);

    // A copy of the layer as it was, in the same drawing (so its paths are
    // the drawing's own entries), stored as the node it was.
    auto* copy = new GR_Layer(&drawing, m_typeBefore);
    GR_LayerNode node(copy);
    for (const auto& [kept, removed] : list) {
        GR_StrokeData data;
        if (kept) {
            // A kept stroke supplies its present content, and just its colours and line style are
            // set back, as these are what m_changed keeps.
            kept->GetStrokeData(data);
            const auto p = placeAfter.find(kept);
            const auto c = p == placeAfter.end() ? changedAt.end() : changedAt.find(p->second);
            if (c != changedAt.end()) {
                data.SetColor(rename(c->second->color[0]), 0);
                data.SetColor(rename(c->second->color[1]), 1);
                data.SetLineStyle(c->second->lineStyle);
            }
        } else {
            data = *removed;
            for (int side = 0; side < 2; ++side)
                data.SetColor(rename(data.GetColor(side)), side);
        }
        copy->Insert(data);
    }
    return DT_VectorDrawingCommand::StoreNode(node, drawing);
}

// ---------------------------------------------------------------- journal

void DT_LayerJournal::Erasing(GR_VectorStroke* stroke)
{
    if (!KeptStrokeErasing(stroke))
        return;
    GR_StrokeData data;
    stroke->GetStrokeData(data);
    // A stroke changed earlier now holds newer attributes, so the ones first noted go over the
    // copy. Its entry then leaves m_changed, which keeps a stroke from counting as both changed
    // and removed.
    const auto c = m_changed.find(stroke);
    if (c != m_changed.end()) {
        data.SetColor(c->second.color[0], 0);
        data.SetColor(c->second.color[1], 1);
        data.SetLineStyle(c->second.lineStyle);
        m_changed.erase(c);
    }
    // The pointer serves as a plain address from here on; Seal looks it up through m_before to
    // find the place.
    m_removed.emplace(stroke, std::move(data));
}

void DT_LayerJournal::Changing(GR_VectorStroke* stroke)
{
    // The first call for a stroke wins, so later changes do not replace the oldest attributes. The
    // call has to come before the stroke is altered, as Of reads what it holds now.
    if (m_added.count(stroke) || m_changed.count(stroke))
        return;
    m_changed.emplace(stroke, DT_LayerDelta::Attributes::Of(*stroke));
}

std::unique_ptr<DT_LayerDelta> DT_LayerJournal::Seal()
{
    // Also the answer to a second call, since m_layer is cleared further down.
    if (!m_layer)
        return nullptr;
    if (m_layer->GetJournal() == this)
        m_layer->SetJournal(nullptr);
    auto delta = std::make_unique<DT_LayerDelta>();
    delta->m_typeBefore = m_type;
    delta->m_typeAfter = m_layer->GetType();
    delta->m_countBefore = m_count;
    delta->m_countAfter = m_layer->GetStrokeCount();
    // The capture only appends: the strokes it added still there are then
    // the list's last ones, and with no kept stroke changed the list need
    // not be walked.
    bool tail = m_changed.empty() && m_added.size() <= delta->m_countAfter;
    if (tail && !m_added.empty()) {
        const GR_VectorStroke* s = m_layer->GetStrokes().back();
        // Checks the last m_added.size() strokes from the back. The break comes ahead of the step
        // to the previous node, so the walk does not run past the first stroke when all of them
        // were added.
        for (std::size_t n = 0; tail; ) {
            tail = m_added.count(const_cast<GR_VectorStroke*>(s)) != 0;
            if (++n == m_added.size())
                break;
            s = static_cast<const GR_VectorStroke*>(s->GetPreviousNode());
        }
    }
    if (tail) {
        // With 100 strokes after and 3 added, the places are 97, 98 and 99. The size test in tail
        // keeps the subtraction from wrapping.
        for (std::size_t i = delta->m_countAfter - m_added.size(); i < delta->m_countAfter; ++i)
            delta->m_added.push_back(i);
    } else {
        std::size_t i = 0;
        for (GR_VectorStroke* s : m_layer->GetStrokes()) {
            if (m_added.count(s)) {
                delta->m_added.push_back(i);
            } else if (!m_changed.empty()) {
                const auto c = m_changed.find(s);
                if (c != m_changed.end())
                    delta->m_changed.emplace_back(i, std::move(c->second));
            }
            ++i;
        }
    }
    // The index in m_before is the place before, so walking it yields the entries in ascending
    // order. The loop stops once every removed stroke is found.
    if (!m_removed.empty())
        for (std::size_t i = 0; i < m_before.size() && delta->m_removed.size() < m_removed.size(); ++i) {
            const auto r = m_removed.find(m_before[i]);
            if (r != m_removed.end())
                delta->m_removed.emplace_back(i, std::move(r->second));
        }
    // Added places hold no colours, so a record with nothing else needs no anchors.
    if (!delta->m_removed.empty() || !delta->m_changed.empty()) {
        const std::unordered_set<const GR_VectorStroke*> added(m_added.begin(), m_added.end());
        delta->anchor(*m_layer, added);
    }
    m_added.clear();
    m_changed.clear();
    m_removed.clear();
    m_before.clear();
    m_layer = nullptr;
    // The kept strokes are the same number on both sides.
    if (delta->m_countAfter - delta->m_added.size() != delta->m_countBefore - delta->m_removed.size())
        return nullptr;
    // Reached when both sides agree on the kept strokes: 4 after with 1 added and 5 before with 2
    // removed both leave 3.
    return delta;
}
