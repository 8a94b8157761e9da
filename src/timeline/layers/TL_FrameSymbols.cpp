/*
 * Paints the marks of one cell through the toolbox, shifted by the symbol's own position. Each
 * Draw works from the cell's origin, width and height, ignores the two ints between them and
 * changes no state, so the selection set beforehand decides the colour. Insets count from the cell
 * edges, and bars drawn from edge to edge join up with those of neighbouring cells.
 */
#include "timeline/layers/TL_FrameSymbols.h"

#include "timeline/toolkit/TL_GraphicToolbox.h"

namespace {
constexpr unsigned long kWhite = 0xFFFFFF;
constexpr unsigned long kBlack = 0x000000;
constexpr unsigned long kGrey = 0x646464;
constexpr unsigned long kRed = 0x0000C0;
} // namespace

void TL_KeyFrameSymbol::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int w, int h)
{
    const int left = x + GetPositionX();
    const int top = y + GetPositionY();
    toolbox->DrawSolidRectangle(left + 2, top + 6, w - 4, h - 13, IsSelected() ? kWhite : kBlack);
}

void TL_DrawingSymbol::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int w, int h)
{
    const int left = x + GetPositionX();
    const int top = y + GetPositionY();
    const unsigned long colour = IsSelected() ? kWhite : kBlack;
    if (m_type == kDrawingStart) {
        // For w = 8, c is left + 3: the stem stands at left + 2, is doubled at left + 1, and the
        // arm runs from left + 3 to left + 7. For w = 2 or 3 this formula gives left itself, which
        // would push the stem into the previous cell.
        int c = left + w / 2 - 1;
        if (c == left) // cells 2 or 3 pixels wide
            c = left + w / 2;
        toolbox->DrawLine(c - 1, top + 5, c - 1, top + h - 6, colour);
        if (w > 7)
            toolbox->DrawLine(c - 2, top + 5, c - 2, top + h - 6, colour);
        toolbox->DrawLine(c, top + h / 2, left + w - 1, top + h / 2, colour);
    } else if (m_type == kRepetition) {
        toolbox->DrawLine(left + 1, top + h / 2, left + w - 2, top + h / 2, colour);
    }
}

void TL_PegSymbol::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int w, int h)
{
    if (m_path == kNothing && m_rotation == kNothing && m_scale == kNothing && m_childPeg == kNothing)
        return;
    const int L = x + GetPositionX();
    const int T = y + GetPositionY();
    const bool selected = IsSelected();
    auto channel = [selected](FrameType type) { return selected ? kWhite : (type == kKeyFrame ? kBlack : kGrey); };
    unsigned long pathColour = channel(m_path);
    const unsigned long rotationColour = channel(m_rotation);
    const unsigned long scaleColour = channel(m_scale);
    bool pathKey = m_path == kKeyFrame;
    // The peg's own key wins over a child's. Otherwise a child key replaces even the in-between
    // bar, and it stays red when selected.
    if (m_path != kKeyFrame && m_childPeg == kKeyFrame) {
        // A child peg has a key here.
        pathColour = kRed;
        pathKey = true;
    }

    if (pathKey)
        toolbox->DrawSolidRectangle(L + 2, T + 6, w - 4, h - 12, pathColour);
    else if (m_path == kInBetween)
        toolbox->DrawSolidRectangle(L, T + 7, w, h - 15, pathColour);

    // Rotation keeps to the top of the cell and scale to the bottom, so both stay visible beside
    // the path. The shorter outer line is skipped for w of 5 or less, where its ends would cross.
    if (m_rotation == kKeyFrame) {
        if (L + 2 < L + w - 3)
            toolbox->DrawLine(L + 3, T + 2, L + w - 4, T + 2, rotationColour);
        toolbox->DrawLine(L + 2, T + 3, L + w - 3, T + 3, rotationColour);
    } else if (m_rotation == kInBetween) {
        toolbox->DrawLine(L, T + 3, L + w - 1, T + 3, rotationColour);
    }

    if (m_scale == kKeyFrame) {
        toolbox->DrawLine(L + 2, T + h - 4, L + w - 3, T + h - 4, scaleColour);
        if (L + 2 < L + w - 3)
            toolbox->DrawLine(L + 3, T + h - 3, L + w - 4, T + h - 3, scaleColour);
    } else if (m_scale == kInBetween) {
        toolbox->DrawLine(L, T + h - 5, L + w - 1, T + h - 5, scaleColour);
    }
}

void TL_ExposureSymbol::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int w, int h)
{
    if (!m_selected || m_type == kNone)
        return;
    const int L = x + GetPositionX();
    const int T = y + GetPositionY();
    const int R = L + w - 1;
    const int B = T + h; // one pixel below the cell
    toolbox->DrawLine(L, T, R, T, kWhite);
    toolbox->DrawLine(L, B, R, B, kWhite);
    if (m_type == kFirst || m_type == kSingle)
        toolbox->DrawLine(L, T, L, B, kWhite);
    if (m_type == kLast || m_type == kSingle)
        toolbox->DrawLine(R, T, R, B, kWhite);
    // The frame on the left draws the tick between two frames; last and single frames have a full
    // right edge instead.
    if (m_type == kInside || m_type == kFirst)
        toolbox->DrawLine(R, B - 3, R, B, kWhite);
}
