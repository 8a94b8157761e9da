/*
 * Draws the strip over the tracks and keeps its playback range and current frame in step with what
 * the user drags. The composite ruler stores frames, while its parts work in cells; cellOf() and
 * frameOf() convert between the two through the mapper held by the number ruler. Setters push
 * frames down as cells, and a part that is dragged notifies the composite, which reads the cells
 * back as frames before telling its own listeners. A press picks the part that captures the mouse,
 * and later mouse events are routed by that capture. A change of cell width resizes the parts and
 * then applies the stored frames again.
 */
#include "timeline/views/TL_TimelineRuler.h"

#include "core/geometry/UT_TimeUnits.h"
#include "timeline/base/TL_TimelineMapper.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "gui/skins/UI_SkinColours.h"

#include <QString>

#include <algorithm>

namespace {

const int kRulerHeight = 23;

// Adds delta to each of red, green and blue of a 0x00BBGGRR colour, held in 0..255.
unsigned long shifted(unsigned long colour, int delta)
{
    unsigned long out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Each channel is clamped by itself, so that no carry or borrow reaches its neighbour: 250
        // + 13 stays at 255, and 10 - 27 at 0.
        const int channel = std::clamp(static_cast<int>((colour >> shift) & 0xff) + delta, 0, 255);
        out |= static_cast<unsigned long>(channel) << shift;
    }
    return out;
}

UT_String text(const std::string& s) { return UT_String(QString::fromStdString(s)); }

// Lets the range setters run before the control is attached to a window.
void repaint(TL_VisualControl& control)
{
    if (control.GetBasicWindow())
        control.Refresh();
}

} // namespace

// ---------------------------------------------------------------- ruler

TL_Ruler::TL_Ruler(TL_VisualControl* parent) : TL_GenericVisualControl(parent) { SetSize(0, kRulerHeight); }

void TL_Ruler::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int, int w, int)
{
    // Keeps the divisions below valid when the cell width is 0.
    const int cw = std::max(m_cellWidth, 1);
    const int top = originY + GetPositionY();
    const int left = originX + GetPositionX();
    const int H = GetHeight();
    // Its own dark grey, or the skin's text colour on the skin's face.
    const unsigned long colour = UI_SkinNamesColours() ? toolbox->GetTextColor() : toolbox->GetShadowColor();
    const UT_TimeUnits* units = UT_TimeUnits::GetInstance();
    const int first = std::max(x, 0) / cw;
    // Rounded up and used inclusively, so a partly exposed cell is drawn too: x = 20, w = 50 and
    // cw = 8 give cells 2 to 9.
    const int last = (x + w + cw - 1) / cw;
    for (int i = first; i <= last; ++i) {
        const int cellLeft = left + i * cw;
        if (units->ShouldLabelCell(i)) {
            // The cell index decides whether there is a label, the mapped frame what it says;
            // without a mapper they are the same number.
            const int frame = m_mapper ? m_mapper->GetMappedFrame(i) : i;
            const UT_String label = text(units->GetFrameLabel(frame));
            int tw = 0, th = 0;
            TL_GraphicToolbox::ComputeTextDimensions(10, label, tw, th, 0);
            // Centred on the cell, not fitted to it: a 12 pixel label on an 8 pixel cell starts 2
            // pixels left of the cell.
            toolbox->DrawText(cellLeft + cw / 2 - tw / 2, top + 1, 10, label, colour, 0);
        }
        // The tick stands on the cell's last pixel column, marking its right border.
        const int tick = cellLeft + cw - 1;
        toolbox->DrawLine(tick, top + H - 3, tick, top + H - 6, colour);
    }
}

// ---------------------------------------------------------------- range bar

TL_RangeBar::TL_RangeBar(TL_VisualControl* parent) : TL_GenericVisualControl(parent) { SetSize(0, kRulerHeight); }

// Half a cell at most, so the two zones of a one-cell range meet without overlapping: at width 8,
// cell 0 has its start zone at -4..3 and its end zone at 4..11.
int TL_RangeBar::HandleTolerance() const { return std::min(m_cellWidth / 2, 4); }

bool TL_RangeBar::inEndZone(int x, int y) const
{
    const int t = HandleTolerance();
    // m_max is the last cell inside the range, so the edge is where the next cell begins: 80 for
    // cell 9 at width 8.
    const int edge = m_cellWidth * (m_max + 1);
    return edge - t <= x && x < edge + t && y >= 0 && y < GetHeight();
}

bool TL_RangeBar::inStartZone(int x, int y) const
{
    const int t = HandleTolerance();
    const int edge = m_cellWidth * m_min;
    return edge - t <= x && x < edge + t && y >= 0 && y < GetHeight();
}

bool TL_RangeBar::TestIfOverSelector(int x, int y) const
{
    return (!m_locked && inEndZone(x, y)) || inStartZone(x, y);
}

void TL_RangeBar::SetStartRangePos(int cell)
{
    if (cell < 0)
        return;
    // Stops at the end cell: in a range of 3 to 8, asking for 10 gives 8. The index is stored
    // before the notification because the listener reads it back.
    m_min = std::min(cell, m_max);
    repaint(*this);
    NotifyListeners(0);
}

void TL_RangeBar::SetEndRangePos(int cell)
{
    // Unlike the start, an end that is already in place causes no repaint and no code.
    if (cell == m_max)
        return;
    m_max = std::max(cell, m_min);
    repaint(*this);
    NotifyListeners(0);
}

TL_VisualControl* TL_RangeBar::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    if (m_locked)
        return nullptr;
    // The end first: on a one-cell range the shared edge takes the end.
    if (inEndZone(x, y)) {
        m_dragged = 1;
        // Measured from the last pixel of the end cell. With width 8 and end cell 9, a press at 82
        // gives 82 - 79 = 3, so dragTo(82) works with 79 and stays on cell 9.
        m_grabOffset = x - (m_cellWidth * (m_max + 1) - 1);
    } else if (inStartZone(x, y)) {
        m_dragged = 0;
        // Measured from the first pixel of the start cell: with start cell 2, a press at 14 gives
        // -2, and dragTo(14) comes back to 16, still cell 2.
        m_grabOffset = x - m_cellWidth * m_min;
    } else
        return nullptr;
    if (TL_BasicWindow* window = GetBasicWindow()) {
        window->ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
        window->StartMouseCapture();
    }
    return this;
}

void TL_RangeBar::dragTo(int x)
{
    const int cw = std::max(m_cellWidth, 1);
    x -= m_grabOffset;
    // The end is held inside the control's width: 800 pixels at width 8 allow cell 99 at most. A
    // pointer far to the left is caught by SetEndRangePos(), which stops at the start cell.
    if (m_dragged == 1)
        SetEndRangePos(std::min(x, GetWidth() - 1) / cw);
    else
        SetStartRangePos(std::max(x, 0) / cw);
}

void TL_RangeBar::OnMouseMove(int x, int y, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        dragTo(x);
    // Runs without a capture as well, so that hovering over a free handle shows the cursor.
    if (!m_locked && (inEndZone(x, y) || inStartZone(x, y)))
        if (TL_BasicWindow* window = GetBasicWindow())
            window->ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
}

void TL_RangeBar::OnLeftButtonUp(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        dragTo(x);
}

void TL_RangeBar::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int, int rw, int)
{
    const int cw = m_cellWidth;
    const int top = originY + GetPositionY();
    const int left = originX + GetPositionX();
    const int H = GetHeight();
    const int W = GetWidth();
    const int x0 = left + std::max(x, 0);
    const int x1 = x0 + rw;
    const unsigned long face = toolbox->GetFaceColor();
    // Fills between the border lines: row 0 takes the highlight, and the last two rows take the
    // shadows.
    toolbox->DrawSolidRectangle(x0, top + 1, rw, H - 3, face);
    toolbox->DrawLine(x0, top, x1, top, toolbox->GetHilightColor());
    toolbox->DrawLine(x0, top + H - 1, x1, top + H - 1, toolbox->GetDarkShadowColor());
    toolbox->DrawLine(x0, top + H - 2, x1, top + H - 2, toolbox->GetShadowColor());

    // Cells past the end of the scene are darker.
    toolbox->DrawSolidRectangle(left + m_lastCell * cw, top + 1, W, H - 3, shifted(face, -27));

    int tw = 0, th = 0;
    TL_GraphicToolbox::ComputeTextDimensions(12, text("A"), tw, th, 0);
    int bx = left + m_min * cw;
    // The end cell counts as part of the range, hence the + 1.
    int bEnd = bx + cw * (m_max - m_min + 1);
    const int by = top + H - th - 7;
    // Skips a box wholly to one side of the painted area. Clamping it would turn it inside out:
    // 20..60 against an area from 100 would become 100..60, a width of -40.
    if (!((bx < x0 && bEnd < x0) || (bx > x1 && bEnd > x1))) {
        bx = std::max(bx, x0);
        bEnd = std::min(bEnd, x1);
        toolbox->DrawBox(bx, by, bEnd - bx, th, toolbox->GetShadowColor(), shifted(face, 13),
                         toolbox->GetHilightColor(), true, true, true, true, 0);
    }
    if (m_locked)
        return;
    const int q = th / 4;
    // A quarter of the box height below the box's top. With th = 16 the diamond is 8 pixels high
    // and so sits in the middle of the box.
    const int P = top + static_cast<int>(H - 7 - 0.75 * th);
    // The same two edges that inEndZone() and inStartZone() test, so the handles are drawn where
    // they can be grabbed.
    for (const int hx : {left + cw * (m_max + 1), left + cw * m_min}) {
        int points[4][2] = {{hx, P}, {hx - q, P + q}, {hx, P + th / 2}, {hx + q, P + q}};
        toolbox->DrawSolidPolygon(points, 4, 0);
    }
}

// ---------------------------------------------------------------- timeline ruler

TL_TimelineRuler::TL_TimelineRuler()
{
    m_rangeBar.SetParent(this);
    m_ruler.SetParent(this);
    m_selector.SetParent(this);
    // The range bar and the playhead report drags; the number ruler has no mouse handling and is
    // not listened to.
    m_rangeBar.AddListener(*this);
    m_selector.AddListener(*this);
    SetSize(0, kRulerHeight);
}

TL_TimelineRuler::~TL_TimelineRuler()
{
    m_rangeBar.RemoveListener(*this);
    m_selector.RemoveListener(*this);
}

void TL_TimelineRuler::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    m_rangeBar.SetSize(width, height);
    m_ruler.SetSize(width, height);
    m_selector.SetSize(width, height);
    // Cells count from 0: 800 pixels at width 8 make the last one 99.
    m_selector.SetMaxCellIndex(width / std::max(m_ruler.GetCellWidth(), 1) - 1);
}

void TL_TimelineRuler::SetBasicWindow(TL_BasicWindow* window)
{
    TL_GenericVisualControl::SetBasicWindow(window);
    // Each part needs the window itself, for example for the range bar's repaint, cursor and mouse
    // capture.
    m_rangeBar.SetBasicWindow(window);
    m_ruler.SetBasicWindow(window);
    m_selector.SetBasicWindow(window);
}

// Frames already set are not converted here; they go through the new mapper at the next
// SetCellWidth() or when they are set again.
void TL_TimelineRuler::SetMapper(TL_TimelineMapper* mapper) { m_ruler.SetCellMapper(mapper); }

int TL_TimelineRuler::cellOf(int frame) const
{
    const TL_IndexMapper* mapper = m_ruler.GetCellMapper();
    return mapper ? mapper->GetMappedIndex(frame) : frame;
}

int TL_TimelineRuler::frameOf(int cell) const
{
    const TL_IndexMapper* mapper = m_ruler.GetCellMapper();
    return mapper ? mapper->GetReverseMappedIndex(cell) : cell;
}

void TL_TimelineRuler::SetCellWidth(int cw)
{
    // The cell width goes first so that the playhead's last cell is counted with it.
    m_rangeBar.SetCellWidth(cw);
    m_ruler.SetCellWidth(cw);
    m_selector.SetCellWidth(cw);
    // The width in cells stays fixed, so the strip grows with the zoom: 100 cells at width 10 make
    // 1000 pixels.
    SetSize(cw * m_widthInCells, kRulerHeight);
    // The parts get their cells from the stored frames, not from their old cells.
    SetCurrentFrame(m_currentFrame, false);
    SetStartFrameRange(m_startFrame);
    SetEndFrameRange(m_endFrame);
    SetLastFrame(m_lastFrame);
}

void TL_TimelineRuler::SetCurrentFrame(int frame, bool refresh)
{
    m_currentFrame = frame;
    m_selector.SetCursorPosition(cellOf(frame), refresh);
}

void TL_TimelineRuler::SetStartFrameRange(int frame)
{
    m_startFrame = frame;
    // The range bar's plain setter neither orders the ends nor repaints, so the caller must keep
    // the start no later than the end.
    m_rangeBar.SetMinCellIndex(cellOf(frame));
}

void TL_TimelineRuler::SetEndFrameRange(int frame)
{
    m_endFrame = frame;
    m_rangeBar.SetMaxCellIndex(cellOf(frame));
}

void TL_TimelineRuler::SetLastFrame(int frame)
{
    m_lastFrame = frame;
    m_rangeBar.SetLastCell(cellOf(frame));
}

int TL_TimelineRuler::GetMinimalWidth() const
{
    const int cells = std::max({m_rangeBar.GetMaxCellIndex(), m_rangeBar.GetMinCellIndex(), m_selector.GetCursorPosition()});
    // Reaches the first pixel column of the furthest cell: cell 9 at width 8 gives 73.
    return m_ruler.GetCellWidth() * cells + 1;
}

void TL_TimelineRuler::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int w, int h)
{
    const int ox = originX + GetPositionX();
    const int oy = originY + GetPositionY();
    // Painted from back to front, so the playhead ends up on top.
    TL_VisualControl* parts[] = {&m_rangeBar, &m_ruler, &m_selector};
    for (TL_VisualControl* part : parts)
        part->Draw(toolbox, ox, oy, x - part->GetPositionX(), y - part->GetPositionY(), w, h);
}

TL_VisualControl* TL_TimelineRuler::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // The playhead wins where it overlaps a range handle. Presses away from the handles go to the
    // playhead as well.
    if (m_rangeBar.TestIfOverSelector(x, y) && !m_selector.TestIfOverSelector(x, y))
        return m_rangeBar.OnLeftButtonDown(x, y, flags);
    return m_selector.OnLeftButtonDown(x, y, flags);
}

void TL_TimelineRuler::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (capture == &m_selector)
        m_selector.OnLeftButtonUp(x, y, flags, capture);
    else if (capture == &m_rangeBar)
        m_rangeBar.OnLeftButtonUp(x, y, flags, capture);
}

void TL_TimelineRuler::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (capture == &m_selector) {
        m_selector.OnMouseMove(x, y, flags, capture);
        return;
    }
    // No handle feedback over the playhead's cell.
    if (capture != &m_rangeBar && x / std::max(m_ruler.GetCellWidth(), 1) == m_selector.GetCursorPosition())
        return;
    m_rangeBar.OnMouseMove(x, y, flags, capture);
}

void TL_TimelineRuler::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    // Timer calls matter to the playhead's drag alone; the range bar moves on mouse events only.
    if (capture == &m_selector)
        m_selector.OnMouseTimer(x, y, flags, capture);
}

void TL_TimelineRuler::OnNotified(TL_Notifier* sender, int kind)
{
    if (sender == &m_selector) {
        // The frame is updated before the code goes out, so listeners that ask for it get the new
        // one. Other playhead codes pass through without touching it.
        if (kind == 2)
            m_currentFrame = frameOf(m_selector.GetCursorPosition());
    } else if (sender == &m_rangeBar) {
        // Both ends are read back, whichever was dragged. SetCellWidth() depends on these frames;
        // with stale ones the next zoom would undo the drag.
        m_startFrame = frameOf(m_rangeBar.GetMinCellIndex());
        m_endFrame = frameOf(m_rangeBar.GetMaxCellIndex());
    } else {
        return;
    }
    NotifyListeners(kind);
}
