#pragma once
// The timeline selection: an ordered list of layer indices, each with its
// cells (0 cells: the whole layer), a current layer (-1 for none) and an
// iteration cursor. Copies do not carry the cursor: a copy is iterated from
// GetFirstLayer or GotoLayer.

#include <vector>

class TL_CellsSelection {
public:
    TL_CellsSelection() = default;
    TL_CellsSelection(int startCell, int numberOfCells) : m_startCell(startCell), m_numberOfCells(numberOfCells) {}
    TL_CellsSelection(const TL_CellsSelection&) = default;
    TL_CellsSelection& operator=(const TL_CellsSelection&) = default;
    virtual ~TL_CellsSelection();

    // A frame range rather than the whole layer.
    bool IsCell() const { return m_numberOfCells > 0; }
    bool IsCellIncluded(int frame) const
    {
        return m_startCell <= frame && frame < m_startCell + m_numberOfCells;
    }
    int GetStartCell() const { return m_startCell; }
    int GetNumberOfCells() const { return m_numberOfCells; }

private:
    int m_startCell = 0;
    int m_numberOfCells = 0;
};

class TL_Selection {
public:
    // Empty, no current layer.
    TL_Selection() = default;
    // That layer, whole; no current layer.
    explicit TL_Selection(int layer);
    // Layers, cells and current layer; the cursor starts before the first entry.
    TL_Selection(const TL_Selection& other);
    TL_Selection& operator=(const TL_Selection& other);
    virtual ~TL_Selection();

    // Appends the layer, whole, unless it is already included.
    void AddLayer(int layer);
    // Appends the layer with its cells unless it is already included (the
    // range it has stays).
    void AddLayer(int layer, const TL_CellsSelection& cells);
    // The first entry of the layer and its cells; nothing when absent.
    void RemoveLayer(int layer);
    bool IsLayerIncluded(int layer) const;
    int GetNumberOfLayers() const { return static_cast<int>(m_layers.size()); }

    // Cursor to the first entry; -1 when empty.
    int GetFirstLayer();
    // Cursor one further; -1 once past the last entry (and on every later call).
    int GetNextLayer();
    // Cursor on the layer's entry; false (cursor at the end) when absent.
    bool GotoLayer(int layer);
    // The cells at the cursor; a cursor on no entry answers the whole layer.
    TL_CellsSelection GetCells() const;

    // 2147483647 when empty.
    int GetMinLayer() const;
    bool HasCellSelected() const;
    // The layer is included and its range (or the whole layer) holds the frame.
    bool IsCellIncluded(int layer, int frame) const;
    int GetCurrentSelectedLayer() const { return m_currentSelectedLayer; }
    void SetCurrentSelectedLayer(int layer) { m_currentSelectedLayer = layer; }
    // Sorts by layer index, each layer keeping its cells; cursor and current
    // layer untouched.
    void AscendOrder();

private:
    std::vector<int> m_layers;
    std::vector<TL_CellsSelection> m_cells;
    int m_cursor = -1;
    int m_currentSelectedLayer = -1;
};
