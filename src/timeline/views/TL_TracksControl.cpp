/*
 * Paints one row per layer and one column per cell, and turns pointer input into calls on a layer
 * list that this control points to but does not own. A press classifies the gesture, stores its
 * anchor and mode in members, and returns this control if moves and the release should follow.
 * Moves and the release then read those members, so their values must stay consistent from press
 * to release. Positions pass through two conversions, pixel to cell by the cell width and cell to
 * frame by the mapper. Selecting needs a fixed order: clear the old layers' flags, change the
 * list's selection, then notify its listeners.
 */
#include "timeline/views/TL_TracksControl.h"

#include "core/geometry/UT_TimeUnits.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/DD_DropMode.h"
#include "timeline/base/TL_Selection.h"
#include "timeline/binding/TL_WebVorlLayerList.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/layers/TL_LayerList.h"
#include "timeline/layers/TL_Track.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "gui/skins/UI_SkinColours.h"

#include <algorithm>

namespace {

const unsigned long kWhite = 0xFFFFFF;
const unsigned long kOddRow = 0xFEF3ED; // (237, 243, 254)
// Colours keep red in the lowest byte, as the (237, 243, 254) of the row colour above shows, so
// 0x0000FF is pure red.
const unsigned long kCurrentFrameLine = 0x0000FF;
const int kEdge = 2; // pixels either side of a bar's edge that grab it

// An edge of -1 stands for "no such edge". Without that test, x = 0 or 1 would count as close to
// it. An edge at 40 is grabbed from 38 to 42 inclusive.
bool near(int x, int edge) { return edge != -1 && edge - kEdge <= x && x <= edge + kEdge; }

void repaintLayer(TL_Layer* layer)
{
    // Layers without a window are skipped, so callers may pass a null or unattached layer.
    if (layer && layer->GetBasicWindow())
        layer->Refresh();
}

} // namespace

// Result of the hit test for one row at one x. Several flags can be true at once when a bar is
// narrow, so whoever reads them has to choose a priority.
struct TL_TracksControl::Zones {
    bool barEnd = false;
    bool barStart = false;
    bool childEnd = false;
    bool childStart = false;
    bool handle = false;
    // Leaves the handle out on purpose of the press logic: a press on a handle inside the
    // selection still goes down the drag path, while a press on a bar's edge goes on to stretch.
    bool Edge() const { return barEnd || barStart || childEnd || childStart; }
    bool Any() const { return Edge() || handle; }
};

TL_TracksControl::TL_TracksControl(TL_VisualControl* parent, int cellWidth)
    : TL_GenericVisualControl(parent), m_cellWidth(cellWidth)
{
    SetSize(0, 0);
}

TL_TracksControl::~TL_TracksControl()
{
    // The list must still be alive here, or have been replaced through SetLayerList(nullptr)
    // first, because its notifier is called.
    if (m_list)
        m_list->GetSelectionNotifier()->RemoveListener(*this);
}

void TL_TracksControl::SetLayerList(TL_LayerList* list)
{
    // Unregistering comes before the pointer is replaced, since afterwards the old notifier could
    // no longer be reached. Setting the same list again leaves a single registration.
    if (m_list)
        m_list->GetSelectionNotifier()->RemoveListener(*this);
    m_list = list;
    if (m_list)
        m_list->AddSelectionListener(*this);
}

void TL_TracksControl::SetCellWidth(int cw)
{
    m_cellWidth = cw;
    // Width runs to the right side of the last frame's cell. With 100 frames, one frame a cell and
    // cw = 10, the last cell is 99 and the width is 1000. The height is kept as it was.
    if (m_list)
        SetSize(cw * (cellOf(m_list->GetNumberOfFrames(true) - 1) + 1), GetHeight());
}

int TL_TracksControl::rowCount() const { return m_list ? m_list->GetNumberOfLayers() : 0; }

int TL_TracksControl::GetMinimalHeight() const { return rowCount() * TL_Layer::GetLayerHeight(); }

int TL_TracksControl::GetMinimalWidth() const
{
    const int frames = m_list ? cellOf(m_list->GetNumberOfFrames(true) - 1) + 1 : 0;
    // The current frame may lie beyond the last frame, and its column still has to fit. With 50
    // frames, current frame 59, one frame a cell and 10 pixels each, the result is 600 rather than
    // 500.
    return m_cellWidth * std::max(frames, cellOf(m_currentFrame) + 1);
}

void TL_TracksControl::invalidateColumn(int frame)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    const int x = cellOf(frame) * m_cellWidth;
    const UT_Rect rect = GetBaseVisibleRectangle(UT_Rect(x, 0, x + m_cellWidth, GetHeight()));
    if (!rect.IsEmpty())
        window->Invalidate(rect);
}

void TL_TracksControl::SetCurrentFrame(int frame, bool refresh)
{
    // The old column has to be invalidated before the member is overwritten, or the previous line
    // would stay on screen. Without refresh, repainting is left to the caller.
    if (refresh)
        invalidateColumn(m_currentFrame);
    m_currentFrame = frame;
    if (refresh)
        invalidateColumn(m_currentFrame);
}

// Both frames are inclusive. The width counts one column per frame, so it covers more than the
// track's cells when the mapper puts several frames in one cell. A row outside the list is
// ignored.
void TL_TracksControl::InvalidateTrack(int row, int firstFrame, int lastFrame)
{
    TL_BasicWindow* window = GetBasicWindow();
    TL_Layer* layer = m_list && row >= 0 && row < rowCount() ? m_list->GetLayer(row) : nullptr;
    if (!window || !layer)
        return;
    const int h = TL_Layer::GetLayerHeight();
    const int x = cellOf(firstFrame) * m_cellWidth;
    const UT_Rect own(x, row * h, x + (lastFrame - firstFrame + 1) * m_cellWidth, row * h + h);
    const UT_Rect rect = GetBaseVisibleRectangle(own);
    if (!rect.IsEmpty())
        window->Invalidate(rect);
}

void TL_TracksControl::OnNotified(TL_Notifier*) { Refresh(); }

void TL_TracksControl::FillMenu(TL_Menu& menu, int, int)
{
    if (m_list)
        m_list->FillMenuForTrackSelection(menu);
}

void TL_TracksControl::ExecuteMenuCommand(int id)
{
    // Listeners hear of the command only if the list reports that it did something.
    if (m_list && GetBasicWindow() && m_list->ExecuteMenuCommand(id, *GetBasicWindow()))
        NotifyListeners(0);
}

void TL_TracksControl::OnExternalDrop(unsigned long actions)
{
    TL_BasicWindow* window = GetBasicWindow();
    // Deletes the dragged content once a drag ends as a move. The value must be exactly 1, the
    // same value dragOverMove sets for a move, and this control must hold the capture, so a drag
    // begun elsewhere deletes nothing here.
    if (m_list && window && window->GetCaptureControl() == this && actions == 1)
        m_list->DeleteSelectionContent(false);
}

// ---------------------------------------------------------------- drawing

void TL_TracksControl::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int w, int h)
{
    TL_BasicWindow* window = GetBasicWindow();
    const int left = originX + GetPositionX();
    const int top = originY + GetPositionY();
    // The dirty area is relative to this control. A negative origin is cut off together with its
    // share of the size: x = -5, w = 20 becomes x = 0, w = 15.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (w <= 0 || h <= 0)
        return;
    UT_Rect oldMask;
    if (window) {
        // An empty mask means no clipping so far, so the area is used as it is; otherwise the two
        // are intersected to stay inside what the caller allowed. The early return above comes
        // before this, so it has nothing to restore.
        oldMask = window->GetRectangleMask();
        UT_Rect area(left + x, top + y, left + x + w, top + y + h);
        window->SetRectangleMask(oldMask.IsEmpty() ? area : oldMask.Intersect(area));
    }
    const int n = rowCount();
    const int H = TL_Layer::GetLayerHeight();
    // Keeps the divisions below defined when the cell width is 0.
    const int cw = std::max(m_cellWidth, 1);
    const int width = GetWidth();
    const unsigned long face = toolbox->GetFaceColor();
    // Rows alternate white and a pale blue, or the skin's base colours.
    const unsigned long even =
        TL_GraphicToolbox::FromQColor(UI_SkinColour(QPalette::Base, TL_GraphicToolbox::ToQColor(kWhite)));
    const unsigned long odd =
        TL_GraphicToolbox::FromQColor(UI_SkinColour(QPalette::AlternateBase, TL_GraphicToolbox::ToQColor(kOddRow)));
    if (n > 0) {
        // Rows touched by the dirty area, both ends inclusive. With H = 20, y = 30 and h = 40 the
        // last pixel is 69, giving rows 1 to 3. An area below the last row falls back to that row.
        const int r0 = std::min(y / H, n - 1);
        const int r1 = std::min((y + h - 1) / H, n - 1);
        const int c0 = std::min(x / cw, width / cw + 1);
        const int count = std::min(width / cw + 1 - c0 + 1, w / cw + 1);
        // Painting goes in layers: row backgrounds, then column marks, then tracks, then the frame
        // line. Each pass covers the one before, so the order decides what stays visible.
        for (int row = r0; row <= r1; ++row) {
            TL_Layer* layer = m_list->GetLayer(row);
            const int rowTop = top + row * H;
            if (layer && layer->GetTrack()->HasBackgroundColor()) {
                toolbox->DrawSolidRectangle(left + x, rowTop, w, H, layer->GetTrack()->GetBackgroundColor());
                // A coloured row drops out of the alternating pattern, so it gets a line along its
                // bottom to separate it from the next row.
                toolbox->DrawLine(left + x, rowTop + H - 1, left + width, rowTop + H - 1, face);
            } else {
                toolbox->DrawSolidRectangle(left + x, rowTop, w, H, row % 2 == 0 ? even : odd);
            }
        }
        const int marksTop = top + r0 * H;
        const int marksHeight = (r1 - r0 + 1) * H;
        const UT_TimeUnits* units = UT_TimeUnits::GetInstance();
        // Marks are drawn once per column over the whole band of rows. A cell with a colour index
        // of 1 or more is filled entirely; the others get just a line on their right side.
        for (int cell = c0; cell < c0 + count; ++cell) {
            const int cellLeft = left + cell * cw;
            if (units->GetCellColorIndex(cell) >= 1)
                toolbox->DrawSolidRectangle(cellLeft, marksTop, cw, marksHeight, face);
            else
                toolbox->DrawLine(cellLeft + cw - 1, marksTop, cellLeft + cw - 1, marksTop + marksHeight - 1, face);
        }
        const bool dragging = m_stretching || m_dragOver || m_dragStarted;
        TL_Selection selection = m_list->GetSelection();
        for (int row = r0; row <= r1; ++row) {
            TL_Layer* layer = m_list->GetLayer(row);
            if (!layer)
                continue;
            const bool selected = selection.IsLayerIncluded(row);
            TL_CellsSelection cells;
            // GotoLayer has to succeed before GetCells is read, as it picks the layer whose cells
            // are returned. Otherwise the track is drawn with a default cell selection.
            if (selected && selection.GotoLayer(row))
                cells = selection.GetCells();
            layer->DrawTrack(toolbox, *this, left, top + row * H, cw, selected, cells, dragging, c0, count, mapper());
        }
    }
    const int lineX = left + cellOf(m_currentFrame) * cw + (cw - 2) / 2;
    if (n > 0)
        toolbox->DrawLine(lineX, top, lineX, top + n * H - 1, kCurrentFrameLine);
    // Hands the caller's mask back, so that later drawing is not clipped to this area.
    if (window)
        window->SetRectangleMask(oldMask);
}

// ---------------------------------------------------------------- helpers

bool TL_TracksControl::oldSelection() const
{
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    // Missing preferences count as the newer selection style.
    return prefs && prefs->m_oldTimelineSelection;
}

// Tells which draggable edges lie within reach of x in a row. Hovering uses it for the cursor and
// pressing uses it to start a stretch, so both agree on the same zones. Each edge also needs the
// layer's permission.
TL_TracksControl::Zones TL_TracksControl::zonesAt(int row, int x) const
{
    Zones z;
    TL_Layer* layer = m_list && row >= 0 && row < rowCount() ? m_list->GetLayer(row) : nullptr;
    if (!layer)
        return z;
    const int cw = m_cellWidth;
    const TL_Track& track = *layer->GetTrack();
    const int start = track.GetStartFrame();
    const int count = track.GetNumberOfFrames();
    const int barLeft = cellOf(start) * cw;
    // The right edge is where the cell after the bar begins. With one frame a cell, start 5, 10
    // frames and cw = 10, the bar spans 50 to 150. With 0 frames both sides come out as 50, and
    // the test below drops the empty bar.
    const int barRight = (cellOf(start + count - 1) + 1) * cw;
    if (barLeft != barRight) {
        z.barEnd = near(x, barRight) && layer->CanStretchBarFromEnd();
        z.barStart = near(x, barLeft) && layer->CanStretchBarFromStart();
    }
    int childLeft = -1;
    int childRight = -1;
    // Only this kind of list knows the range of a row's children; for others both sides stay -1
    // and the child zones stay off.
    if (const auto* bound = dynamic_cast<const TL_WebVorlLayerList*>(m_list)) {
        const int childStart = bound->GetChildsStartFrame(row);
        const int childEnd = bound->GetChildsEndFrame(row);
        if (childStart != -1 && childEnd != -1) {
            childLeft = cellOf(childStart) * cw;
            childRight = (cellOf(childEnd) + 1) * cw;
        }
    }
    if (childLeft != childRight) {
        z.childEnd = near(x, childRight) && layer->CanStretchChildBarFromEnd();
        z.childStart = near(x, childLeft) && layer->CanStretchChildBarFromStart();
    }
    const int handle = layer->GetHandleFrame();
    // The handle frame counts from 1 within the bar and grabs at its cell's right side. Start 5
    // and handle 3 mean frame 7, so x = 80 at 10 pixels a cell.
    if (handle != -1)
        z.handle = near(x, (cellOf(start + handle - 1) + 1) * cw);
    return z;
}

// Clears the flag on the layers named by the list's current selection, so it must run before that
// selection is replaced; later the old rows could not be found. The selection itself is left
// alone. Needs a non-null list.
void TL_TracksControl::deselectAll()
{
    TL_Selection selection = m_list->GetSelection();
    for (int row = selection.GetFirstLayer(); row != -1; row = selection.GetNextLayer()) {
        // The selection may name rows past the present end of the list, and those are skipped.
        if (TL_Layer* layer = row < rowCount() ? m_list->GetLayer(row) : nullptr) {
            layer->SetSelectedMode(false);
            repaintLayer(layer);
        }
    }
}

void TL_TracksControl::selectLayersOf(const TL_Selection& selection)
{
    // Walking moves a position inside the selection, so a copy is walked and the caller's object
    // stays unchanged.
    TL_Selection walk = selection;
    for (int row = walk.GetFirstLayer(); row != -1; row = walk.GetNextLayer()) {
        if (TL_Layer* layer = row < rowCount() ? m_list->GetLayer(row) : nullptr) {
            layer->SetSelectedMode(true);
            repaintLayer(layer);
        }
    }
}

void TL_TracksControl::selectOnly(int row)
{
    deselectAll();
    if (TL_Layer* layer = m_list->GetLayer(row)) {
        layer->SetSelectedMode(true);
        repaintLayer(layer);
    }
    m_list->SetSelection(TL_Selection(row));
    m_list->NotifySelectionListeners();
}

// Selects the block between two corners but does not notify. Callers do that themselves, in some
// cases after moving the document frame, so that listeners see both changes together.
void TL_TracksControl::selectCells(int rowA, int frameA, int rowB, int frameB)
{
    deselectAll();
    m_list->SetFramesSelection(rowA, frameA, rowB, frameB);
    selectLayersOf(m_list->GetSelection());
}

// Goes through the shared observable and leaves m_currentFrame alone; that member changes through
// SetCurrentFrame.
void TL_TracksControl::setDocumentFrame(int frame) { AS_GlobalCellIteratorObservable.SetCurrentFrame(frame); }

void TL_TracksControl::changeCursor()
{
    if (TL_BasicWindow* window = GetBasicWindow())
        window->ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
}

// ---------------------------------------------------------------- press

// The window hands moves and the release only to the control a press
// returned: a press that needs them returns this control.
TL_VisualControl* TL_TracksControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (!m_list)
        return nullptr;
    const int H = TL_Layer::GetLayerHeight();
    const int cw = std::max(m_cellWidth, 1);
    const int n = rowCount();
    // Negative y is tested first because -5 / H truncates to 0 and would hit the first row.
    const int row = y >= 0 ? y / H : -1;
    const int cell = std::max(x, 0) / cw;
    const int F = frameOf(cell);
    m_dragStarted = false;
    if (row < 0 || row >= n || x < 0 || x >= GetWidth()) {
        deselectAll();
        m_list->SetSelection(TL_Selection());
        m_list->NotifySelectionListeners();
        return nullptr;
    }
    TL_Layer* layer = m_list->GetLayer(row);
    if (!layer)
        return nullptr;
    const Zones zones = zonesAt(row, x);
    const bool alt = flags.IsAlternatePressed();
    const bool shift = flags.IsShiftPressed();
    TL_Selection selection = m_list->GetSelection();

    // A press on the selection may start a drag of it at the first move.
    if (!alt && !shift && selection.IsCellIncluded(row, F) && !zones.Edge()) {
        // Returning this control without arming a drag still lets the release arrive, where a
        // simple click can reduce the selection to one cell.
        if (!m_list->CanDragSelectionBars(PL_Keyboard::Flags(0)))
            return this;
        // A track without frames has no bar of its own to drag, so the press counts only if the
        // layer is collapsed and shows its children's bar.
        if (layer->GetTrack()->GetNumberOfFrames() == 0) {
            const auto* bound = dynamic_cast<const TL_WebVorlLayerList*>(m_list);
            // The length alone is not enough: when both ends are -1, -1 - -1 + 1 gives 1, so the
            // start is tested too.
            const bool childBar = bound && bound->GetChildsEndFrame(row) - bound->GetChildsStartFrame(row) + 1 > 0 &&
                                  bound->GetChildsStartFrame(row) != -1;
            if (!(childBar && layer->IsCollapsed()))
                return this;
        }
        m_frameOffset = F - frameOf(cellOf(m_list->GetSelectionStartFrame()));
        m_lastCell = cell;
        // Distance from the topmost selected layer down to the pressed one. Pressing row 5 with
        // rows 3 to 5 selected stores 2, and a drag within this control then targets 5 - 2 = row
        // 3.
        m_rowOffset = row - selection.GetMinLayer();
        m_pressRow = m_anchorRow = row;
        m_anchorCell = cell;
        return this;
    }

    // Decides between picking cells and picking the whole layer. In the old style Alt picks cells.
    // In the new style a plain press picks a cell, and Alt the layer, unless the layer is already
    // selected as a whole or the pressed cell is selected, where the roles swap. With cells 3 to 5
    // selected, a plain press on 8 picks cell 8.
    bool cellMode;
    if (oldSelection()) {
        cellMode = alt;
    } else if (selection.IsLayerIncluded(row) && !shift &&
               (!(selection.GotoLayer(row) && selection.GetCells().IsCell()) || selection.IsCellIncluded(row, F))) {
        cellMode = alt;
    } else {
        cellMode = !alt;
    }
    // Effect layers are selected as a whole whatever the keys say.
    if (dynamic_cast<TL_EffectLayer*>(layer))
        cellMode = false;

    m_stretching = false;
    m_handle = false;
    // Records the kind of stretch for the moves and the release, and captures the mouse so that
    // they keep coming when the pointer leaves the window's area.
    auto stretch = [&](bool fromStart, bool child, bool handle) {
        m_anchorRow = row;
        m_anchorCell = cell;
        m_stretching = true;
        m_fromStart = fromStart;
        m_childBar = child;
        m_handle = handle;
        changeCursor();
        if (TL_BasicWindow* window = GetBasicWindow())
            window->StartMouseCapture();
    };
    // The end wins where zones overlap. A bar from 20 to 22 pressed at 21 is near both sides and
    // stretches from its end, so a bar of one narrow cell can still be lengthened.
    if (zones.barEnd)
        stretch(false, false, false);
    else if (zones.barStart)
        stretch(true, false, false);
    else if (zones.childEnd)
        stretch(false, true, false);
    else if (zones.childStart)
        stretch(true, true, false);
    else if (zones.handle)
        stretch(false, false, true);

    if (!m_stretching) {
        // Shift extends the cell block from the stored anchor by running a single move as if a
        // selection were in progress. With the anchor at row 1, cell 4, a press at row 3, cell 9
        // selects the block between them. The anchor stays, so another Shift press extends from
        // the same place.
        if (cellMode && shift && m_anchorRow != -1 && m_anchorCell != -1) {
            m_cellSelecting = true;
            OnMouseMove(x, y, flags, this);
            m_cellSelecting = false;
            return nullptr;
        }
        if (cellMode) {
            if (!layer->DoCellsSelection())
                return nullptr;
            m_anchorRow = row;
            m_anchorCell = cell;
            selectCells(row, F, row, F);
            // A child selection must not remain beside the new cell selection; the loop stops at
            // the first layer that has one.
            for (int r = 0; r < n; ++r) {
                TL_Layer* each = m_list->GetLayer(r);
                if (each && each->IsChildSelected()) {
                    each->SetChildSelectedMode(false);
                    repaintLayer(each);
                    break;
                }
            }
            setDocumentFrame(F);
            m_list->NotifySelectionListeners();
            m_cellSelecting = true;
            // Seeds the last position with the pressed cell, so moves inside that cell do not
            // rebuild the selection.
            m_lastCell = cell;
            m_lastRow = row;
            if (TL_BasicWindow* window = GetBasicWindow())
                window->StartMouseCapture();
            return this;
        }
        if (flags.IsDiscontinuousSelection()) {
            if (!selection.IsLayerIncluded(row)) {
                selection.AddLayer(row);
                layer->SetSelectedMode(true);
                m_list->SetSelection(selection);
                repaintLayer(layer);
                m_list->NotifySelectionListeners();
                // Tells the release that this press added the row; otherwise the same click would
                // take it out again.
                m_selectionSetAtPress = true;
            }
            // A row already selected leaves the selection at the release.
            return this;
        }
        if (shift) {
            // Extends from the top of the current selection, or from the anchor row if nothing is
            // selected, with -1 read as row 0. With rows 2 to 4 selected, pressing row 6 gives 2
            // to 6 and pressing row 1 gives 1 to 2.
            const int from = selection.GetNumberOfLayers() > 0 ? selection.GetMinLayer() : m_anchorRow;
            const int a = std::min(std::max(from, 0), row);
            const int b = std::max(std::max(from, 0), row);
            deselectAll();
            TL_Selection range;
            for (int r = a; r <= b; ++r)
                range.AddLayer(r);
            range.SetCurrentSelectedLayer(row);
            selectLayersOf(range);
            m_list->SetSelection(range);
            m_list->NotifySelectionListeners();
            m_selectionSetAtPress = true;
            return this;
        }
    }

    // A plain press (or a stretch press) selects the layer, unless it falls
    // outside the bar while the anchored row holds a cell selection.
    const TL_Track& track = *layer->GetTrack();
    const int start = track.GetStartFrame();
    const int count = track.GetNumberOfFrames();
    const bool insideBar = start <= F && F < start + count;
    bool keep = false;
    if (!m_stretching && m_anchorRow != -1 && !insideBar) {
        TL_Selection anchored = m_list->GetSelection();
        keep = anchored.GotoLayer(m_anchorRow) && anchored.GetCells().IsCell();
    }
    // A stretch always reaches this call, since keep stays false for it. The stretch requests act
    // on the list's selection, so the pressed layer has to be selected first.
    if (!keep)
        selectOnly(row);
    if (F != AS_GlobalCellIteratorObservable.GetCurrentFrame()) {
        setDocumentFrame(F);
        m_list->NotifySelectionListeners();
    }
    if (m_stretching) {
        // The whole stretch uses the keys held at the press; keys changed during the move have no
        // effect on it.
        m_pressFlags = flags;
        return this;
    }
    // Compares cells rather than frames, so any part of a cell shared with the bar can start a
    // drag. Outside the bar the control asks for no further events.
    if (count > 0 && cellOf(start) <= cell && cell < cellOf(start + count - 1) + 1 &&
        m_list->CanDragSelectionBars(PL_Keyboard::Flags(0))) {
        m_anchorRow = row;
        m_anchorCell = cell;
        m_frameOffset = F - frameOf(cellOf(m_list->GetSelectionStartFrame()));
        m_lastCell = cell;
        m_rowOffset = m_anchorRow - m_list->GetSelection().GetMinLayer();
        m_pressRow = m_anchorRow;
        return this;
    }
    return nullptr;
}

// ---------------------------------------------------------------- moves

bool TL_TracksControl::dragOverMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return false;
    const int H = TL_Layer::GetLayerHeight();
    const int cw = std::max(m_cellWidth, 1);
    const int n = rowCount();
    const bool startedHere = capture == this;
    // A drag begun here stays on the row of the press, so vertical movement is ignored. Only a
    // foreign drag follows the pointer's row.
    const int row = startedHere ? m_pressRow : (y >= 0 ? y / H : -1);
    const int cell = x >= 0 ? x / cw : -1;
    const int maximum = m_list->GetMaxNumberOfFrames();
    TL_DragObject* drag = window->GetDragObject();
    if (drag && row >= 0 && row < n && cell >= 0 && cell < GetWidth() / cw - 1 && maximum >= 0) {
        // The inner maximum keeps the upper bound from falling below 0, which std::clamp requires.
        // With a maximum of 100 frames, targets stay within 0 to 99.
        const int targetFrame = std::clamp(frameOf(cell) - m_frameOffset, 0, std::max(maximum - 1, 0));
        const int targetRow = std::clamp(row - m_rowOffset, 0, n - 1);
        DD_DropMode mode;
        if (m_list->TestExternalMoveOnTrack(*drag, mode, targetRow, flags, targetFrame, 0, startedHere)) {
            NotifyListeners(0);
            window->SetDragSupport(mode.IsMove() ? 1 : (mode.IsLink() ? 4 : 2));
            return true;
        }
    }
    // Over a place that cannot take the object, the earlier feedback is removed and the window is
    // told that no action is possible.
    m_list->ClearExternalMoveOnLayer();
    NotifyListeners(0);
    window->SetDragSupport(0);
    return false;
}

void TL_TracksControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (!m_list)
        return;
    TL_BasicWindow* window = GetBasicWindow();
    const int H = TL_Layer::GetLayerHeight();
    const int cw = std::max(m_cellWidth, 1);
    const int n = rowCount();
    // The branches depend on their order: a drag passing over comes first, then hovering without
    // capture, then gestures of this control. Without the first test, a drag begun here would be
    // taken for an ordinary captured move.
    if (m_dragOver) {
        dragOverMove(x, y, flags, capture);
        return;
    }
    if (capture == nullptr) {
        // Hovering changes nothing while some control holds the capture or a drag is under way.
        if ((window && window->GetCaptureControl()) || m_dragStarted || y < 0)
            return;
        const int row = y / H;
        if (row >= n)
            return;
        if (zonesAt(row, x).Any())
            changeCursor();
        if (x >= 0 && x < GetWidth() && window) {
            const int frame = std::clamp(frameOf(x / cw), 0, std::max(m_list->GetMaxNumberOfFrames() - 1, 0));
            UT_String tip;
            TL_Layer* layer = m_list->GetLayer(row);
            if (layer && layer->GetToolTip(frame, tip))
                window->ShowToolTip(&tip);
        }
        return;
    }
    if (capture != this)
        return;
    if (m_stretching) {
        // Keeps the cell inside the control. With a width of 300 and cw = 10, x = 350 becomes 299
        // and gives cell 29.
        const int cell = std::clamp(x, 0, std::max(GetWidth() - 1, 0)) / cw;
        changeCursor();
        if (m_handle)
            m_list->DragHandle(frameOf(cell), m_pressFlags);
        else if (m_fromStart)
            m_list->DragStretchSelectionFromStart(frameOf(cell), m_pressFlags, m_childBar);
        else
            m_list->DragStretchSelectionFromEnd(frameOf(cell), m_pressFlags, m_childBar);
        NotifyListeners(0);
        return;
    }
    if (m_cellSelecting) {
        const int row = std::clamp(y >= 0 ? y / H : 0, 0, std::max(n - 1, 0));
        const int cell = std::max(x, 0) / cw;
        if (row == m_lastRow && cell == m_lastCell)
            return;
        selectCells(m_anchorRow, frameOf(m_anchorCell), row, frameOf(cell));
        // The document stays on the anchor's frame while the block grows, rather than following
        // the pointer.
        setDocumentFrame(frameOf(m_anchorCell));
        m_list->NotifySelectionListeners();
        m_lastRow = row;
        m_lastCell = cell;
        return;
    }
    // A press on selected bars: the first move starts the drag.
    if (m_dragStarted || !m_list->IsSelectionComplete() || !window)
        return;
    const bool move = !m_list->GetSelection().HasCellSelected() && m_list->CanDragSelectionBars(PL_Keyboard::Flags(0));
    window->SetDragSupport(move ? 1 : 0);
    TL_DragObject* drag = m_list->CreateSelectionDragObject(false, false);
    m_frameOffset = 0;
    // Without a drag object the flag stays false, so the next move tries again. It is set before
    // StartDrag, so code run during that call already sees the drag as started.
    if (drag) {
        m_dragStarted = true;
        window->StartDrag(drag);
    }
}

void TL_TracksControl::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_dragOver = true;
    // The stored offsets belong to a press in this control. For a drag from elsewhere they are
    // zeroed, so the target is the cell and row under the pointer.
    if (capture != this) {
        m_frameOffset = 0;
        m_rowOffset = 0;
        m_lastCell = 0;
    }
    OnMouseMove(x, y, flags, capture);
}

void TL_TracksControl::OnPauseMouseOperation(TL_VisualControl*)
{
    if (m_list)
        m_list->ClearExternalMoveOnLayer();
    NotifyListeners(0);
    // m_dragStarted is kept, so a drag begun here is still known as such if the pointer comes
    // back.
    m_dragOver = false;
}

// ---------------------------------------------------------------- release

void TL_TracksControl::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (!m_list)
        return;
    TL_BasicWindow* window = GetBasicWindow();
    const int H = TL_Layer::GetLayerHeight();
    const int cw = std::max(m_cellWidth, 1);
    const int n = rowCount();
    // The drop is handled before the capture test, because an object dragged from another control
    // arrives with a different capture.
    if (m_dragOver) {
        m_dragOver = false;
        TL_DragObject* drag = window ? window->GetDragObject() : nullptr;
        const int frames = drag ? m_list->GetDragObjectNumberOfFrames(*drag) : 0;
        const bool startedHere = capture == this;
        const int row = startedHere ? m_pressRow : (y >= 0 ? y / H : -1);
        const int cell = x >= 0 ? x / cw : -1;
        const int maximum = m_list->GetMaxNumberOfFrames();
        if (drag && cell < GetWidth() / cw && row >= 0 && row < n && cell >= 0 && frames <= maximum) {
            const int targetFrame = std::clamp(frameOf(cell) - m_frameOffset, 0, std::max(maximum - 1, 0));
            const int targetRow = std::clamp(row - m_rowOffset, 0, n - 1);
            // The last frame argument is the shift from the selection's start: start 10 and target
            // 18 give 8.
            m_list->ExternalMoveOnTrack(*drag, window->GetDropMode(), targetRow, flags, targetFrame,
                                        targetFrame - m_list->GetSelectionStartFrame(), startedHere);
            m_list->MarkForUpdate(true);
            InvalidateTrack(targetRow, targetFrame, targetFrame + frames);
        }
        // Runs whether or not the drop was accepted, so no feedback remains on the tracks.
        m_list->ClearExternalMoveOnLayer();
    }
    if (capture != this)
        return;
    if (m_stretching) {
        const int cell = std::max(x, 0) / cw;
        if (m_handle)
            m_list->DropHandle(frameOf(cell), m_pressFlags);
        else if (m_fromStart)
            m_list->DropStretchSelectionFromStart(frameOf(cell), m_pressFlags, m_childBar);
        else
            m_list->DropStretchSelectionFromEnd(frameOf(cell), m_pressFlags, m_childBar);
        m_stretching = false;
        NotifyListeners(0);
    } else if (m_cellSelecting) {
        const int row = std::clamp(y >= 0 ? y / H : 0, 0, std::max(n - 1, 0));
        const int cell = std::clamp(std::max(x, 0) / cw, 0, std::max(GetWidth() - 1, 0) / cw);
        // Rebuilds the block only if the pointer reached a cell that the last move did not report.
        if (row != m_lastRow || cell != m_lastCell) {
            selectCells(m_anchorRow, frameOf(m_anchorCell), row, frameOf(cell));
            m_list->NotifySelectionListeners();
        }
        m_cellSelecting = false;
    } else if (m_dragStarted) {
        // The drag already did its work, so the release must not fall through to the click
        // handling below and alter the selection.
        m_dragStarted = false;
    } else if (!m_selectionSetAtPress && y >= 0 && y / H < n) {
        const int row = y / H;
        const int cell = std::max(x, 0) / cw;
        TL_Layer* layer = m_list->GetLayer(row);
        if (flags.IsDiscontinuousSelection()) {
            TL_Selection selection = m_list->GetSelection();
            // At least one layer stays selected: the row is removed only while others remain.
            if (selection.GetNumberOfLayers() > 1 && selection.IsLayerIncluded(row)) {
                selection.RemoveLayer(row);
                if (layer)
                    layer->SetSelectedMode(false);
                m_list->SetSelection(selection);
                repaintLayer(layer);
                m_list->NotifySelectionListeners();
            }
        } else if (flags.IsShiftPressed()) {
            // The press already extended the selection.
        } else if (oldSelection() || dynamic_cast<TL_EffectLayer*>(layer)) {
            selectOnly(row);
        } else if (flags.IsAlternatePressed()) {
            // The press selected the whole layer.
        } else {
            // A plain click that never became a drag reduces the selection to the clicked cell.
            // This waits for the release because the press could not yet tell a click from a drag.
            selectCells(row, frameOf(cell), row, frameOf(cell));
            setDocumentFrame(frameOf(cell));
            m_list->NotifySelectionListeners();
            m_lastCell = cell;
            m_lastRow = row;
        }
    }
    // Cleared after each captured release, so that the next press starts without it.
    m_selectionSetAtPress = false;
}

// ---------------------------------------------------------------- other buttons

void TL_TracksControl::OnRightButtonDown(int, int y, PL_Keyboard::Flags)
{
    if (!m_list)
        return;
    const int row = y >= 0 ? y / TL_Layer::GetLayerHeight() : -1;
    if (row < 0 || row >= rowCount()) {
        deselectAll();
        m_list->SetSelection(TL_Selection());
        m_list->NotifySelectionListeners();
        return;
    }
    // A row that is already selected keeps the whole selection, so a command can apply to several
    // layers; any other row replaces it.
    if (!m_list->GetSelection().IsLayerIncluded(row))
        selectOnly(row);
}

void TL_TracksControl::OnLeftDoubleClick(int, int y, PL_Keyboard::Flags flags)
{
    // In the old style a plain press already selects the layer, so the double click is needed only
    // where a single click picks a cell.
    if (!m_list || oldSelection() || flags.IsAlternatePressed())
        return;
    const int row = y >= 0 ? y / TL_Layer::GetLayerHeight() : -1;
    if (row < 0 || row >= rowCount())
        return;
    selectOnly(row);
}
