#pragma once
// The timeline selection: an ordered list of layer indices, each with its
// cells (0 cells: the whole layer), a current layer (-1 for none) and an
// iteration position.

#include <cstddef>
#include <vector>

class TL_CellsSelection {
public:
    TL_CellsSelection() = default;
    TL_CellsSelection(int start, int count) : m_start(start), m_count(count) {}

    // A cell range rather than the whole layer.
    bool IsCell() const { return m_count > 0; }
    bool IsCellIncluded(int frame) const { return m_start <= frame && frame < m_start + m_count; }
    int GetStartCell() const { return m_start; }
    int GetNumberOfCells() const { return m_count; }

private:
    int m_start = 0;
    int m_count = 0;
};

class TL_Selection {
public:
    TL_Selection() = default;
    // That layer, whole.
    explicit TL_Selection(int layer);
    TL_Selection(const TL_Selection& other);
    TL_Selection& operator=(const TL_Selection& other);

    // Appends the layer, whole, unless it is already included.
    void AddLayer(int layer);
    void AddLayer(int layer, const TL_CellsSelection& cells);
    void RemoveLayer(int layer);
    int GetNumberOfLayers() const { return static_cast<int>(m_layers.size()); }
    // Iterate in list order; -1 at the end.
    int GetFirstLayer();
    int GetNextLayer();
    // Positions the iteration on the layer; false when it is not selected.
    bool GotoLayer(int layer);
    // The cells of the layer at the iteration position (none past the end).
    TL_CellsSelection GetCells() const;
    int GetCurrentSelectedLayer() const { return m_current; }
    void SetCurrentSelectedLayer(int layer) { m_current = layer; }
    bool IsLayerIncluded(int layer) const;
    // The layer is selected and its cells are the whole layer or include frame.
    bool IsCellIncluded(int layer, int frame) const;
    // -1 when empty.
    int GetMinLayer() const;
    bool HasCellSelected() const;
    // Sorts the layers ascending, each keeping its cells.
    void AscendOrder();

private:
    struct Entry {
        int layer;
        TL_CellsSelection cells;
    };
    std::vector<Entry> m_layers;
    int m_current = -1;
    std::size_t m_position = 0;
};
