#pragma once
// The drawing tool manager's selection of art in the current drawing, with
// one backup the manager keeps while a tool change would clear it. Selection
// changes are not undoable. This form knows the selected layers; the
// contour, stroke, text and page-element sets come with the selection tools.

#include "vector/drawing/GR_Layer.h"

#include <optional>
#include <set>

class DT_Selection {
public:
    struct LayerLess {
        bool operator()(const GR_Layer* a, const GR_Layer* b) const { return a->GetSerial() < b->GetSerial(); }
    };
    using LayerSet = std::set<GR_Layer*, LayerLess>;

    virtual ~DT_Selection() = default;

    bool IsEmpty() const { return m_layers.empty(); }
    void Clear() { m_layers.clear(); }
    // True when it was not selected yet.
    bool AddLayer(GR_Layer* layer) { return layer && m_layers.insert(layer).second; }
    const LayerSet& GetLayers() const { return m_layers; }

    // Keeps a copy of the selection as it is now (replacing any backup).
    void Backup() { m_backup = m_layers; }
    // Puts the backup back, which stays kept; false without one.
    bool RestoreBackup()
    {
        if (!m_backup)
            return false;
        m_layers = *m_backup;
        return true;
    }
    void DropBackup() { m_backup.reset(); }
    bool HasBackup() const { return m_backup.has_value(); }

private:
    LayerSet m_layers;
    std::optional<LayerSet> m_backup;
};
