#pragma once
// Follows which strokes of a layer change from the moment it is attached, by
// their places in the list, keeping none of their content. A layer copied
// from another (the cutter's working copy of a drawing) is followed so that
// the other can later be brought to the copy's content by redoing only what
// changed (GR_DrawingAccess::MirrorLayer), not by copying every stroke again.
//
// The list changes only by strokes linked before another or at the end and
// strokes unlinked, so the kept strokes keep their order: the list now is
// the kept ones with the linked ones among them.

#include "vector/drawing/GR_Layer.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

// What every follower of a layer keeps: the layer (null once it went away),
// its type and stroke count when attached, the list then and the strokes
// linked since. Attached at construction, detached at destruction.
class GR_LayerFollower : public GR_LayerJournal {
public:
    GR_LayerFollower(const GR_LayerFollower&) = delete;
    GR_LayerFollower& operator=(const GR_LayerFollower&) = delete;

    void Inserted(GR_VectorStroke* stroke) override { m_added.insert(stroke); }
    void LayerGone() override { m_layer = nullptr; }
    // The layer followed (null once it went away).
    GR_Layer* GetLayer() const { return m_layer; }

protected:
    explicit GR_LayerFollower(GR_Layer& layer);
    ~GR_LayerFollower() override;
    // Before a stroke is unlinked: false for one linked since (forgotten
    // again), else true, the list then taken if it was not yet.
    bool KeptStrokeErasing(GR_VectorStroke* stroke);

    GR_Layer* m_layer;
    GR_Layer::LayerType m_type;
    std::size_t m_count;
    // The list when attached, taken before its first stroke is unlinked.
    // Only compared, never followed: the strokes of the list then were all
    // alive at once, so their addresses name them among themselves, and a
    // stroke linked since at a freed address is told apart by m_added.
    std::vector<const void*> m_before;
    bool m_haveBefore = false;
    std::unordered_set<GR_VectorStroke*> m_added;
};

class GR_LayerTracker : public GR_LayerFollower {
public:
    struct Change {
        GR_Layer::LayerType typeBefore = GR_Layer::General;
        std::size_t countBefore = 0;
        // Ascending places in the list when attached of the strokes unlinked since.
        std::vector<std::size_t> removed;
        // Ascending places in the list now of the strokes linked since.
        std::vector<std::size_t> added;
        // Ascending places in the list now of kept strokes whose stored
        // attributes (colours, line style) may have changed.
        std::vector<std::size_t> changed;
        bool IsEmpty() const { return removed.empty() && added.empty() && changed.empty(); }
    };

    // Attaches itself to the layer (which must have no journal).
    explicit GR_LayerTracker(GR_Layer& layer) : GR_LayerFollower(layer) {}

    void Erasing(GR_VectorStroke* stroke) override;
    void Changing(GR_VectorStroke* stroke) override;

    // The change since attached (the tracker stays attached); false when the
    // layer went away or its list does not add up with what was heard.
    bool Take(Change& out) const;

private:
    // Each once: a stroke of the list then is unlinked for good only once
    // (linked again, it is an added one).
    std::vector<const void*> m_removed;
    std::unordered_set<GR_VectorStroke*> m_changed;
};
