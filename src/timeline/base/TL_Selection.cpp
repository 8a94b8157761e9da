#include "timeline/base/TL_Selection.h"

#include <algorithm>

TL_Selection::TL_Selection(int layer)
{
    AddLayer(layer);
}

TL_Selection::TL_Selection(const TL_Selection& other) : m_layers(other.m_layers), m_current(other.m_current) {}

TL_Selection& TL_Selection::operator=(const TL_Selection& other)
{
    m_layers = other.m_layers;
    m_current = other.m_current;
    m_position = 0;
    return *this;
}

void TL_Selection::AddLayer(int layer)
{
    if (!IsLayerIncluded(layer))
        m_layers.push_back({layer, TL_CellsSelection()});
}

void TL_Selection::AddLayer(int layer, const TL_CellsSelection& cells)
{
    m_layers.push_back({layer, cells});
}

void TL_Selection::RemoveLayer(int layer)
{
    m_layers.erase(std::remove_if(m_layers.begin(), m_layers.end(), [layer](const Entry& e) { return e.layer == layer; }),
                   m_layers.end());
    m_position = std::min(m_position, m_layers.size());
}

int TL_Selection::GetFirstLayer()
{
    m_position = 0;
    return m_layers.empty() ? -1 : m_layers.front().layer;
}

int TL_Selection::GetNextLayer()
{
    if (m_position < m_layers.size())
        ++m_position;
    return m_position < m_layers.size() ? m_layers[m_position].layer : -1;
}

bool TL_Selection::GotoLayer(int layer)
{
    for (size_t i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].layer == layer) {
            m_position = i;
            return true;
        }
    }
    return false;
}

TL_CellsSelection TL_Selection::GetCells() const
{
    return m_position < m_layers.size() ? m_layers[m_position].cells : TL_CellsSelection();
}

bool TL_Selection::IsLayerIncluded(int layer) const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [layer](const Entry& e) { return e.layer == layer; });
}

bool TL_Selection::IsCellIncluded(int layer, int frame) const
{
    for (const Entry& e : m_layers) {
        if (e.layer == layer && (!e.cells.IsCell() || e.cells.IsCellIncluded(frame)))
            return true;
    }
    return false;
}

int TL_Selection::GetMinLayer() const
{
    int min = -1;
    for (const Entry& e : m_layers)
        if (min == -1 || e.layer < min)
            min = e.layer;
    return min;
}

bool TL_Selection::HasCellSelected() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const Entry& e) { return e.cells.IsCell(); });
}

void TL_Selection::AscendOrder()
{
    std::stable_sort(m_layers.begin(), m_layers.end(), [](const Entry& a, const Entry& b) { return a.layer < b.layer; });
    m_position = 0;
}
