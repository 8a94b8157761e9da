#pragma once
// What an undo step keeps of a layer it changed in place, in place of the
// whole layer's record: the strokes taken out (their place in the list before
// and their content), the places of the strokes put in, and the stored
// attributes that kept strokes had before. A journal attached to the layer
// while the step is captured gathers it; taking the change back on the layer
// as it was left gives the change that redoes it, of the same kind. Strokes
// are named by their place in the list, so the record holds no pointer into
// the drawing.
//
// The list changes only by strokes linked before another or at the end and
// strokes unlinked, so the strokes kept through a change keep their order:
// the list after is the kept ones with the new ones among them, and the list
// before the kept ones with the removed ones put back at their places.

#include "core/base/UT_SharedPtr.h"
#include "core/store/DB_MemFile.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_LayerTracker.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class GR_VectorDrawingObj;

class DT_LayerDelta {
public:
    // The stored attributes a stroke's change can touch.
    struct Attributes {
        UT_SharedPtr<GR_Color> color[2];
        GR_LineStyle lineStyle;
        static Attributes Of(const GR_VectorStroke& stroke);
        void ApplyTo(GR_VectorStroke& stroke) const;
    };

    // Takes the change back on the layer, which must be as the change left
    // it (null, untouched, when its stroke count says otherwise); returns the
    // change that redoes it.
    std::unique_ptr<DT_LayerDelta> Revert(GR_Layer& layer) const;
    // The node record (as the drawing's StoreNode writes it) of the layer as
    // it was before the change, made from the layer as the change left it;
    // null when the layer is not in that state.
    UT_SharedPtr<DB_MemFile> StoreBefore(const GR_Layer& layer) const;

    std::size_t GetSize() const;
    std::size_t GetRemovedCount() const { return m_removed.size(); }
    std::size_t GetAddedCount() const { return m_added.size(); }
    std::size_t GetChangedCount() const { return m_changed.size(); }

private:
    friend class DT_LayerJournal;
    // A colour object the record holds that a kept stroke held too when the
    // record was made: the kept stroke's place in the list after and side.
    // Its node may be stored and read again meanwhile (an undo of an earlier
    // step and its redo), which gives the kept strokes new colour objects:
    // the record then takes the kept stroke's object in place of its own, so
    // strokes that shared one share one again.
    struct Anchor {
        const GR_Color* color;
        std::size_t place;
        int side;
    };
    // The record's own colour objects that a kept stroke holds now under
    // another object, each with that object.
    using ColorMap = std::unordered_map<const GR_Color*, UT_SharedPtr<GR_Color>>;
    ColorMap renamedColors(const std::vector<GR_VectorStroke*>& after) const;
    // The anchors of the record's colour objects among the layer's strokes
    // not in skipped (by place in the list as it is).
    void anchor(const GR_Layer& layer, const std::unordered_set<const GR_VectorStroke*>& skipped);

    // The list before: the kept strokes of the list after in order, the
    // removed ones put back at their places; each with the attributes it had.
    std::vector<std::pair<GR_VectorStroke*, const GR_StrokeData*>> before(const GR_Layer& layer,
                                                                          std::vector<GR_VectorStroke*>& after) const;

    GR_Layer::LayerType m_typeBefore = GR_Layer::General;
    GR_Layer::LayerType m_typeAfter = GR_Layer::General;
    std::size_t m_countBefore = 0;
    std::size_t m_countAfter = 0;
    // Ascending places in the list before, with the stroke as it was.
    std::vector<std::pair<std::size_t, GR_StrokeData>> m_removed;
    // Ascending places in the list after.
    std::vector<std::size_t> m_added;
    // Ascending places in the list after of kept strokes, with their attributes before.
    std::vector<std::pair<std::size_t, Attributes>> m_changed;
    std::vector<Anchor> m_anchors;
};

// Gathers one layer's change from the moment it is attached.
class DT_LayerJournal : public GR_LayerFollower {
public:
    // Attaches itself to the layer.
    explicit DT_LayerJournal(GR_Layer& layer) : GR_LayerFollower(layer) {}

    void Erasing(GR_VectorStroke* stroke) override;
    void Changing(GR_VectorStroke* stroke) override;

    // Detaches and returns the change since attached (null when the layer went away).
    std::unique_ptr<DT_LayerDelta> Seal();

private:
    std::unordered_map<GR_VectorStroke*, DT_LayerDelta::Attributes> m_changed;
    std::unordered_map<const void*, GR_StrokeData> m_removed;
};
