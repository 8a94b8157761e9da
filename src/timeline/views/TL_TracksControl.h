#pragma once
// The tracks of every layer, one row per layer and one column per cell, and
// every pointer gesture on them turned into requests to the layer list:
// layer and cell selections, stretches of a bar's ends, of a collapsed
// parent's children's bar and of a peg's handle, drags of selected bars
// (feedback through the list's ghosts, drops through the list), the current
// frame's red line and the layers' tool tips. It edits nothing itself.
// Code 0: something the view must redraw or resize changed.

#include "timeline/base/TL_TimelineMapper.h"
#include "timeline/toolkit/TL_VisualControl.h"

class TL_Layer;
class TL_LayerList;
class TL_Selection;

class TL_TracksControl : public TL_GenericVisualControl, public TL_Listener {
public:
    TL_TracksControl(TL_VisualControl* parent, int cellWidth);
    ~TL_TracksControl() override;

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    void FillMenu(TL_Menu& menu, int x, int y) override;
    void ExecuteMenuCommand(int id) override;
    void OnExternalDrop(unsigned long actions) override;
    using TL_Listener::OnNotified;
    // The list's selection changed.
    void OnNotified(TL_Notifier* sender) override;

    void SetLayerList(TL_LayerList* list);
    TL_LayerList* GetLayerList() const { return m_list; }
    void SetMapper(TL_TimelineMapper* mapper) { m_mapper = mapper; }
    void SetCellWidth(int cw);
    int GetCellWidth() const { return m_cellWidth; }
    int GetMinimalHeight() const;
    int GetMinimalWidth() const;
    // Redraws the old and the new column when asked.
    void SetCurrentFrame(int frame, bool refresh);
    int GetCurrentFrame() const { return m_currentFrame; }
    void InvalidateTrack(int row, int firstFrame, int lastFrame);

    bool IsStretching() const { return m_stretching; }
    bool IsCellSelecting() const { return m_cellSelecting; }
    int GetAnchorRow() const { return m_anchorRow; }
    int GetAnchorCell() const { return m_anchorCell; }

private:
    struct Zones; // the edge zones of one row at one x
    Zones zonesAt(int row, int x) const;
    const TL_TimelineMapper& mapper() const { return m_mapper ? *m_mapper : m_ownMapper; }
    int cellOf(int frame) const { return mapper().GetMappedIndex(frame); }
    int frameOf(int cell) const { return mapper().GetReverseMappedIndex(cell); }
    int rowCount() const;
    bool oldSelection() const;
    void deselectAll();
    void selectLayersOf(const TL_Selection& selection);
    void selectOnly(int row);
    void selectCells(int rowA, int frameA, int rowB, int frameB);
    void setDocumentFrame(int frame);
    void invalidateColumn(int frame);
    void changeCursor();
    bool dragOverMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);

    int m_currentFrame = 0;
    int m_cellWidth;
    int m_lastCell = 0;
    TL_LayerList* m_list = nullptr;
    TL_TimelineMapper* m_mapper = nullptr;
    TL_TimelineMapper m_ownMapper; // one frame a cell until the view gives its own
    int m_frameOffset = 0;
    int m_anchorRow = -1;
    int m_anchorCell = -1;
    bool m_cellSelecting = false;
    int m_lastRow = 0;
    bool m_stretching = false;
    bool m_fromStart = false;
    bool m_childBar = false;
    bool m_handle = false;
    bool m_dragOver = false;
    bool m_selectionSetAtPress = false;
    PL_Keyboard::Flags m_pressFlags{0};
    int m_rowOffset = 0;
    int m_pressRow = 0;
    bool m_dragStarted = false; // a drag of the selection left this press
};
