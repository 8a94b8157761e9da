/*
 * Turns presses and drags along a row of equal cells into a selected cell index, and paints the
 * playhead on that cell. Press, move and release go through SetNewVisualPos, which converts x to a
 * cell, clamps it, redraws and notifies. A press returns the control as the capture; moves and
 * releases that carry another capture are ignored.
 */
#include "timeline/toolkit/TL_Selectors.h"

#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <algorithm>

// Half-open on both axes: with width 8 and cell 3, x from 24 to 31 hits and 32 belongs to cell 4.
bool TL_DragSelector::TestIfOverSelector(int x, int y) const
{
    return m_cellWidth * m_position <= x && x < m_cellWidth * (m_position + 1) && y >= 0 && y < GetHeight();
}

void TL_DragSelector::invalidateCell(int cell)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    const UT_Rect own(m_cellWidth * cell, 0, m_cellWidth * (cell + 1), GetHeight());
    const UT_Rect rect = GetBaseVisibleRectangle(own);
    if (!rect.IsEmpty())
        window->Invalidate(rect);
}

void TL_DragSelector::SetCursorPosition(int cell, bool redraw)
{
    if (redraw)
        invalidateCell(m_position);
    m_position = cell;
    if (redraw)
        invalidateCell(m_position);
}

bool TL_DragSelector::SetNewVisualPos(int x)
{
    x = std::max(x, 0);
    // With width 8, x = 35 gives cell 4; a width of zero gives cell 0 instead of a division by
    // zero. The upper limit is applied last, so it wins if the limits cross.
    int cell = m_cellWidth > 0 ? x / m_cellWidth : 0;
    cell = std::max(cell, GetMinCellIndex());
    cell = std::min(cell, GetMaxCellIndex());
    if (cell == GetCursorPosition())
        return false;
    SetCursorPosition(cell, true);
    NotifyListeners(2);
    return true;
}

TL_VisualControl* TL_DragSelector::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    if (!inside(x, y))
        return nullptr;
    SetNewVisualPos(x);
    if (TL_BasicWindow* window = GetBasicWindow())
        window->StartMouseCapture();
    NotifyListeners(9898);
    return this;
}

void TL_DragSelector::OnMouseMove(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SetNewVisualPos(x);
}

void TL_DragSelector::OnLeftButtonUp(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture != this)
        return;
    // A cell change caused by the release itself arrives as a 2 after this 9899.
    NotifyListeners(9899);
    SetNewVisualPos(x);
}

TL_VisualControl* TL_CurrentFrameSelector::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    if (!inside(x, y))
        return nullptr;
    SetNewVisualPos(x);
    if (TL_BasicWindow* window = GetBasicWindow())
        window->StartMouseCapture();
    NotifyListeners(9898);
    // A press that moves the cell sends 2, 9898, 2; one that does not sends 9898, 2.
    NotifyListeners(2);
    return this;
}

void TL_CurrentFrameSelector::OnMouseMove(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SetNewVisualPos(x);
}

void TL_CurrentFrameSelector::OnMouseTimer(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SetNewVisualPos(x);
}

void TL_CurrentFrameSelector::OnLeftButtonUp(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture != this)
        return;
    // Unlike the base, settles the cell first, so listeners read the final cell when 9899 arrives.
    SetNewVisualPos(x);
    NotifyListeners(9899);
}

void TL_CurrentFrameSelector::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int, int, int, int)
{
    const int X = originX + GetPositionX();
    const int Y = originY + GetPositionY();
    const int p = GetCursorPosition();
    const int cw = GetCellWidth();
    const int h = GetHeight();
    // Cells of 8 px or more get a body with its edges 6 px apart, centred; narrower ones are
    // filled. With width 20 and cell 2, L is X + 46, R is X + 52 and the tip T is X + 49.
    const int L = cw >= 8 ? X + p * cw + (cw - 8) / 2 : X + p * cw;
    const int R = cw >= 8 ? L + 6 : L + cw - 2;
    const int T = X + p * cw + (cw - 2) / 2;
    int points[5][2] = {{L, Y}, {R, Y}, {R, Y + h - 6}, {T, Y + h - 1}, {L, Y + h - 6}};
    toolbox->DrawSolidPolygon(points, 5, 255);
    toolbox->DrawLine(L, Y, R, Y, 12895487);
    toolbox->DrawLine(L, Y + h - 6, L, Y, 12895487);
    toolbox->DrawLine(R, Y + 1, R, Y + h - 6, 128);
    toolbox->DrawLine(R, Y + h - 6, T, Y + h - 1, 128);
    toolbox->DrawLine(T + 1, Y + h - 1, L + 1, Y + h - 6, 128);
}
