#pragma once
// A control over a row of equal cells holding one selected cell that the user
// drags with the left button, and the playhead that draws it in the ruler.
// Codes: 2 the cursor cell changed, 9898 a drag started, 9899 it ended.

#include "timeline/toolkit/TL_VisualControl.h"

class TL_DragSelector : public TL_GenericVisualControl {
public:
    explicit TL_DragSelector(TL_VisualControl* parent = nullptr) : TL_GenericVisualControl(parent) {}

    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;

    // On the selected cell.
    virtual bool toSelect(int x, int y) { return TestIfOverSelector(x, y); }
    virtual int GetCursorPosition() const { return m_position; }
    // Redraws the old and new cells when asked; sends nothing.
    virtual void SetCursorPosition(int cell, bool redraw);
    virtual void SetCellWidth(int width) { m_cellWidth = width; }
    virtual void SetMinCellIndex(int index) { m_min = index; }
    virtual void SetMaxCellIndex(int index) { m_max = index; }
    virtual int GetMinCellIndex() const { return m_min; }
    virtual int GetMaxCellIndex() const { return m_max; }

    int GetCellWidth() const { return m_cellWidth; }
    bool TestIfOverSelector(int x, int y) const;
    // The cell under x, held within the indexes; notifies 2 when it changed.
    bool SetNewVisualPos(int x);

protected:
    bool inside(int x, int y) const { return x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight(); }
    void invalidateCell(int cell);

private:
    int m_position = 0;
    int m_cellWidth = 8;
    int m_min = 0;
    int m_max = 0;
};

class TL_CurrentFrameSelector : public TL_DragSelector {
public:
    explicit TL_CurrentFrameSelector(TL_VisualControl* parent = nullptr) : TL_DragSelector(parent) {}

    // The red playhead, a pentagon pointing down centred on its cell.
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    // Reports the cell even when it did not change.
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
};
