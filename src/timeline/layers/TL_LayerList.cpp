/*
 * Supplies the default behaviour of the list on top of the GetLayer, GetNumberOfLayers,
 * GetSelection and SetSelection that a derived class provides, so selecting, searching and ghost
 * cancelling need no storage of rows here.
 */
#include "timeline/layers/TL_LayerList.h"

#include "timeline/layers/TL_Layer.h"

#include <algorithm>
#include <cstdlib>

TL_LayerList::~TL_LayerList() = default;

void TL_LayerList::NotifySelectionListeners() { m_selectionNotifier.NotifyListeners(0); }

void TL_LayerList::SetFramesSelection(int layerA, int frameA, int layerB, int frameB)
{
    TL_Selection selection;
    const TL_CellsSelection cells(std::min(frameA, frameB), std::abs(frameB - frameA) + 1);
    const int step = layerB < layerA ? -1 : 1;
    const int rows = std::abs(layerB - layerA) + 1;
    // Rows go from A toward B whichever is lower: layers 4 to 2 with frames 10 and 6 give cells
    // (6, 5) on rows 4, 3, 2; a refusal at row 3 leaves row 4 alone selected.
    for (int i = 0, row = layerA; i < rows; ++i, row += step) {
        TL_Layer* layer = GetLayer(row);
        if (!layer || !layer->DoCellsSelection())
            break;
        selection.AddLayer(row, cells);
    }
    SetSelection(selection);
}

void TL_LayerList::UpdateBarFirstFrame(int, int) {}

void TL_LayerList::CancelGhostSelection()
{
    TL_Selection selection = GetSelection();
    for (int row = selection.GetFirstLayer(); row != -1; row = selection.GetNextLayer()) {
        if (TL_Layer* layer = GetLayer(row))
            layer->CancelGhostSelection();
    }
}

int TL_LayerList::GetIndexForLayer(const TL_Layer& layer) const
{
    auto* self = const_cast<TL_LayerList*>(this);
    const int rows = GetNumberOfLayers();
    for (int row = 0; row < rows; ++row) {
        if (self->GetLayer(row) == &layer)
            return row;
    }
    return -1;
}
