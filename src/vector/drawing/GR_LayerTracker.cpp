/*
 * Gathers a layer's stroke edits as pointers while attached as its journal, and turns them into
 * list places only when asked. Notices given before an unlink or alteration sort strokes into
 * removed and changed, leaving out those linked since. Take then looks up places in the current
 * and starting lists.
 */
#include "vector/drawing/GR_LayerTracker.h"

#include <algorithm>

GR_LayerFollower::GR_LayerFollower(GR_Layer& layer)
    : m_layer(&layer), m_type(layer.GetType()), m_count(layer.GetStrokeCount())
{
    layer.SetJournal(this);
}

GR_LayerFollower::~GR_LayerFollower()
{
    if (m_layer && m_layer->GetJournal() == this)
        m_layer->SetJournal(nullptr);
}

bool GR_LayerFollower::KeptStrokeErasing(GR_VectorStroke* stroke)
{
    // A stroke both linked and unlinked since attachment cancels out, leaving no trace in the
    // change.
    if (m_added.erase(stroke))
        return false;
    if (!m_haveBefore) {
        // Nothing of the list then has gone yet: it is the list's start.
        m_before.reserve(m_count);
        for (const GR_VectorStroke* s : m_layer->GetStrokes()) {
            if (m_before.size() == m_count)
                break;
            m_before.push_back(s);
        }
        m_haveBefore = true;
    }
    return true;
}

void GR_LayerTracker::Erasing(GR_VectorStroke* stroke)
{
    if (!KeptStrokeErasing(stroke))
        return;
    // An unlinked stroke has no place in the current list, so it must not stay among the changed.
    if (!m_changed.empty())
        m_changed.erase(stroke);
    m_removed.push_back(stroke);
}

void GR_LayerTracker::Changing(GR_VectorStroke* stroke)
{
    if (!m_added.count(stroke))
        m_changed.insert(stroke);
}

bool GR_LayerTracker::Take(Change& out) const
{
    out = Change();
    if (!m_layer)
        return false;
    out.typeBefore = m_type;
    out.countBefore = m_count;
    const std::size_t now = m_layer->GetStrokeCount();
    if (!m_added.empty() || !m_changed.empty()) {
        std::size_t i = 0;
        for (const GR_VectorStroke* s : m_layer->GetStrokes()) {
            auto* stroke = const_cast<GR_VectorStroke*>(s);
            if (m_added.count(stroke))
                out.added.push_back(i);
            else if (m_changed.count(stroke))
                out.changed.push_back(i);
            ++i;
        }
    }
    if (!m_removed.empty()) {
        // Sorting a copy allows binary search while m_removed stays untouched for later calls.
        std::vector<const void*> removed(m_removed);
        std::sort(removed.begin(), removed.end());
        for (std::size_t i = 0; i < m_before.size() && out.removed.size() < removed.size(); ++i)
            if (std::binary_search(removed.begin(), removed.end(), m_before[i]))
                out.removed.push_back(i);
    }
    // Kept strokes must number the same both ways: 10 at first, 2 removed, 3 added and 11 now
    // gives 8 and 8.
    return out.added.size() == m_added.size() && out.removed.size() == m_removed.size() &&
           now - out.added.size() == m_count - out.removed.size();
}
