#include "timeline/base/TL_Selection.h"

#include <climits>
#include <cstddef>

TL_CellsSelection::~TL_CellsSelection() = default;

TL_Selection::TL_Selection(int layer)
{
    AddLayer(layer);
}

TL_Selection::TL_Selection(const TL_Selection& other)
    : m_layers(other.m_layers), m_cells(other.m_cells), m_currentSelectedLayer(other.m_currentSelectedLayer)
{
}

TL_Selection& TL_Selection::operator=(const TL_Selection& other)
{
    if (this == &other)
        return *this;
    m_layers = other.m_layers;
    m_cells = other.m_cells;
    m_currentSelectedLayer = other.m_currentSelectedLayer;
    // The cursor indexed the old entries.
    m_cursor = -1;
    return *this;
}

TL_Selection::~TL_Selection() = default;

void TL_Selection::AddLayer(int layer)
{
    AddLayer(layer, TL_CellsSelection());
}

void TL_Selection::AddLayer(int layer, const TL_CellsSelection& cells)
{
    if (IsLayerIncluded(layer))
        return;
    m_layers.push_back(layer);
    m_cells.push_back(cells);
}

void TL_Selection::RemoveLayer(int layer)
{
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i] == layer) {
            m_layers.erase(m_layers.begin() + static_cast<std::ptrdiff_t>(i));
            m_cells.erase(m_cells.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool TL_Selection::IsLayerIncluded(int layer) const
{
    for (int l : m_layers)
        if (l == layer)
            return true;
    return false;
}

int TL_Selection::GetFirstLayer()
{
    m_cursor = 0;
    return m_layers.empty() ? -1 : m_layers.front();
}

int TL_Selection::GetNextLayer()
{
    // Stop counting once past the end: the cursor never wraps.
    if (m_cursor < GetNumberOfLayers())
        ++m_cursor;
    return m_cursor >= 0 && m_cursor < GetNumberOfLayers() ? m_layers[static_cast<std::size_t>(m_cursor)] : -1;
}

bool TL_Selection::GotoLayer(int layer)
{
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i] == layer) {
            m_cursor = static_cast<int>(i);
            return true;
        }
    }
    m_cursor = GetNumberOfLayers();
    return false;
}

TL_CellsSelection TL_Selection::GetCells() const
{
    // Off every entry (a fresh copy, or past the end) the layer counts as whole.
    if (m_cursor < 0 || m_cursor >= GetNumberOfLayers())
        return TL_CellsSelection();
    return m_cells[static_cast<std::size_t>(m_cursor)];
}

int TL_Selection::GetMinLayer() const
{
    int min = INT_MAX;
    for (int l : m_layers)
        if (l < min)
            min = l;
    return min;
}

bool TL_Selection::HasCellSelected() const
{
    for (const TL_CellsSelection& cells : m_cells)
        if (cells.IsCell())
            return true;
    return false;
}

bool TL_Selection::IsCellIncluded(int layer, int frame) const
{
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i] == layer)
            return !m_cells[i].IsCell() || m_cells[i].IsCellIncluded(frame);
    }
    return false;
}

void TL_Selection::AscendOrder()
{
    // Selection sort carrying each layer's cells along; the first of equal
    // values wins.
    std::vector<int> layers;
    std::vector<TL_CellsSelection> cells;
    layers.reserve(m_layers.size());
    cells.reserve(m_cells.size());
    while (!m_layers.empty()) {
        std::size_t smallest = 0;
        for (std::size_t i = 1; i < m_layers.size(); ++i)
            if (m_layers[i] < m_layers[smallest])
                smallest = i;
        layers.push_back(m_layers[smallest]);
        cells.push_back(m_cells[smallest]);
        m_layers.erase(m_layers.begin() + static_cast<std::ptrdiff_t>(smallest));
        m_cells.erase(m_cells.begin() + static_cast<std::ptrdiff_t>(smallest));
    }
    m_layers = std::move(layers);
    m_cells = std::move(cells);
}
