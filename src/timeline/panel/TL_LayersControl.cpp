/*
 * Stacks the rows of a layer list, draws them, and turns mouse input into selection changes, drags
 * and drops. Rows and selection belong to the list's side; this control keeps the state of the
 * mouse gesture under way. A press settles the selection, a move starts a drag or works out the
 * drop place, and the release drops or finishes the click. Drags that did not start with a press
 * here come in through OnContinueMouseOperation and are ended by OnPauseMouseOperation or the
 * release.
 */
#include "timeline/panel/TL_LayersControl.h"

#include "document/payloads/DD_DropMode.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/layers/TL_LayerList.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Turns a y position into a row: y 40 is row 2, offset 2. UpdateFromList stacks rows by the
// layers' own heights instead, so the two heights must agree for a click to reach the row drawn
// under it.
constexpr int kRow = 19;
} // namespace

TL_LayersControl::TL_LayersControl(TL_VisualControl* parent) : TL_GenericVisualControl(parent) {}

TL_LayersControl::~TL_LayersControl() = default;

// Gives 0 without a list, which keeps the row loops from touching a null m_list.
int TL_LayersControl::rows() const { return m_list ? m_list->GetNumberOfLayers() : 0; }

void TL_LayersControl::SetLayerList(TL_LayerList* list)
{
    m_list = list;
    if (list) {
        list->AddSelectionListener(*this);
        UpdateData(true);
    }
}

// The notifier is not looked at: any notification lays out the rows again and updates the current
// row.
void TL_LayersControl::OnNotified(TL_Notifier*) { UpdateData(true); }

void TL_LayersControl::UpdateData(bool refresh)
{
    UpdateFromList();
    UpdateCurrentSelectedLayer(refresh);
}

// A missing layer takes no space. With heights of 19 the rows land at 0, 19 and 38.
void TL_LayersControl::UpdateFromList()
{
    int y = 0;
    for (int r = 0; r < rows(); ++r) {
        TL_Layer* layer = m_list->GetLayer(r);
        if (!layer)
            continue;
        layer->SetBasicWindow(GetBasicWindow());
        layer->SetParent(this);
        layer->SetSize(GetWidth(), TL_Layer::GetLayerHeight());
        layer->SetPosition(0, y);
        y += layer->GetHeight();
    }
}

void TL_LayersControl::UpdateCurrentSelectedLayer(bool refresh)
{
    if (!m_list)
        return;
    const int current = m_list->GetSelection().GetCurrentSelectedLayer();
    for (int r = 0; r < rows(); ++r) {
        TL_Layer* layer = m_list->GetLayer(r);
        // Only rows whose flag changes are touched: when the current layer goes from row 2 to row
        // 5, just those two are repainted.
        if (layer && layer->IsCurrent() != (r == current)) {
            layer->SetCurrentMode(r == current);
            if (refresh)
                layer->Refresh();
        }
    }
}

int TL_LayersControl::GetMinimalHeight() const { return rows() * kRow; }

int TL_LayersControl::GetMinimalWidth() const
{
    int width = 0;
    for (int r = 0; r < rows(); ++r)
        if (TL_Layer* layer = m_list->GetLayer(r))
            width = std::max(width, layer->GetMinimalWidth());
    return width;
}

// Rows follow the new width but keep their height, so their positions stay right.
void TL_LayersControl::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    for (int r = 0; r < rows(); ++r)
        if (TL_Layer* layer = m_list->GetLayer(r))
            layer->SetSize(width, layer->GetHeight());
}

// Ignores numbers outside the list, so callers need not check the range first.
void TL_LayersControl::refreshRow(int row)
{
    if (row >= 0 && row < rows())
        if (TL_Layer* layer = m_list->GetLayer(row))
            layer->Refresh();
}

// Goes by the flags on the layers, which Draw sets from the list's selection, so it finds the rows
// last drawn as selected. The mouse handlers call it ahead of SetSelection to repaint the rows
// about to lose their selection.
void TL_LayersControl::refreshSelectedRows()
{
    for (int r = 0; r < rows(); ++r) {
        TL_Layer* layer = m_list->GetLayer(r);
        if (layer && (layer->IsSelected() || layer->IsChildSelected()))
            layer->Refresh();
    }
}

// The marker lines around a former drop target go back to none.
void TL_LayersControl::clearMarker(int target)
{
    // A line between two rows is marked on both of them, so the neighbours are cleared as well.
    // For target 0 this tries rows 0, 1 and -1, and the last is skipped.
    for (int r : {target, target + 1, target - 1}) {
        if (r >= 0 && r < rows())
            if (TL_Layer* layer = m_list->GetLayer(r)) {
                layer->SetLineMode(TL_Layer::kLineNone);
                layer->Refresh();
            }
    }
}

void TL_LayersControl::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int clipY, int clipWidth, int clipHeight)
{
    const int n = rows();
    if (n > 0) {
        // Limits drawing to the rows in the clip: clipY 30 with height 20 gives rows 1 to 2. The
        // -1 in the next line keeps a clip that ends exactly on a row border from taking in the
        // row after it.
        const int first = std::min(n - 1, std::max(0, clipY / kRow));
        const int last = std::min(n - 1, std::max(0, (clipY + clipHeight - 1) / kRow));
        const TL_Selection s = m_list->GetSelection();
        for (int r = first; r <= last; ++r) {
            TL_Layer* layer = m_list->GetLayer(r);
            if (!layer)
                continue;
            // The flags must be set before the layer draws itself. A collapsed layer also shows
            // that a child of its own is selected, as the child's row is folded away.
            layer->SetChildSelectedMode(layer->IsCollapsed() && layer->HasChild() && m_list->ChildIsSelected(r));
            layer->SetSelectedMode(s.IsLayerIncluded(r));
            layer->Draw(toolbox, x + GetPositionX(), y + GetPositionY(), 0, 0, clipWidth, layer->GetHeight());
        }
    }
    if (m_dropTarget != -1 && m_dropAllowed && GetBasicWindow()) {
        TL_BasicWindow* window = GetBasicWindow();
        // The mask is narrowed for the marker alone, so that it stays clear of the target row's
        // radio buttons, and is put back afterwards. Intersecting with the old mask keeps the
        // marker inside the area being painted.
        const UT_Rect saved = window->GetRectangleMask();
        UT_Rect visible = GetBaseVisibleRectangle(UT_Rect(0, 0, GetWidth(), GetHeight()));
        if (m_dropTarget < n)
            if (TL_Layer* target = m_list->GetLayer(m_dropTarget))
                visible.topLeft.x += target->GetRadioButtonExtent();
        window->SetRectangleMask(visible.Intersect(saved));
        toolbox->DrawInvertTracker(GetMarkerX(x), y + GetPositionY(), 2, n * kRow);
        window->SetRectangleMask(saved);
    }
}

// Returns this control when later moves and the release belong to the press, and null when the
// press is dealt with here.
TL_VisualControl* TL_LayersControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    m_pressPoint = UT_Point(x, y);
    if (!m_list)
        return nullptr;
    const int r = y / kRow;
    // The test for y < 0 is needed because integer division rounds towards zero: -5 / 19 is 0 and
    // would hit the first row. A press outside the rows clears the selection.
    if (y < 0 || r >= rows()) {
        refreshSelectedRows();
        m_list->SetSelection(TL_Selection());
        m_list->NotifySelectionListeners();
        return nullptr;
    }
    TL_Layer* layer = m_list->GetLayer(r);
    if (!layer)
        return nullptr;
    // The layer handles the press itself; comparing its shown state before and after tells whether
    // the press toggled it. If so, the selection is left alone.
    const bool shown = layer->IsShown();
    layer->OnLeftButtonDown(x - layer->GetPositionX(), y - layer->GetPositionY(), flags);
    if (layer->IsShown() != shown) {
        m_list->UpdateLayerShowState(r);
        refreshRow(r);
        return nullptr;
    }
    if (layer->TestCollapseControlHit(x - layer->GetPositionX(), y - layer->GetPositionY())) {
        if (layer->IsCollapsed())
            m_list->ExpandLayer(r);
        else
            m_list->CollapseLayer(r);
        return nullptr;
    }

    TL_Selection current = m_list->GetSelection();
    if (flags.IsDiscontinuousSelection()) {
        // A row already selected is removed on release, so that a drag can still move it.
        TL_Selection s;
        // Copies the selection row by row, repainting each on the way.
        for (int i = current.GetFirstLayer(); i != -1; i = current.GetNextLayer()) {
            s.AddLayer(i);
            refreshRow(i);
        }
        if (!s.IsLayerIncluded(r)) {
            s.AddLayer(r);
            m_list->SetSelection(s);
            refreshRow(r);
            m_list->NotifySelectionListeners();
            // Added here: the release of this click must not take it away again.
            m_changedAtPress = true;
        }
    } else if (flags.IsShiftPressed()) {
        // The range runs from the first selected layer, or from the pressed row if nothing is
        // selected. With first layer 5 and a press on row 2, rows 2 to 5 become selected.
        const int first = current.GetFirstLayer();
        const int anchor = first == -1 ? r : first;
        refreshSelectedRows();
        TL_Selection s(anchor);
        for (int i = std::min(anchor, r); i <= std::max(anchor, r); ++i) {
            s.AddLayer(i);
            refreshRow(i);
        }
        m_list->SetSelection(s);
        m_list->NotifySelectionListeners();
    } else if (flags.IsAlternatePressed()) {
        refreshSelectedRows();
        m_list->SetSelectionWithChilds(TL_Selection(r));
        // Read back from the list to learn which child rows came in, so that they can be
        // repainted.
        TL_Selection s = m_list->GetSelection();
        for (int i = s.GetFirstLayer(); i != -1; i = s.GetNextLayer())
            refreshRow(i);
        refreshRow(r);
        m_list->SetSelection(s);
        m_list->NotifySelectionListeners();
    } else if (!current.IsLayerIncluded(r)) {
        // A press on a row that is already selected does not come here, so a drag can take the
        // whole selection. OnLeftButtonUp narrows it to the one row if no drag follows.
        refreshSelectedRows();
        refreshRow(r);
        m_list->SetSelection(TL_Selection(r));
        m_list->NotifySelectionListeners();
        m_changedAtPress = true;
    }
    m_pressFlags = flags;
    return this;
}

// Works in three stages: without capture or drag it shows the tooltip of the row under the
// pointer, with capture it starts a drag once the pointer has gone far enough, and during a drag
// it finds the drop place and asks the list whether it is allowed.
void TL_LayersControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!m_list || !window)
        return;
    const int n = rows();
    if (!capture && !window->GetDragObject() && !m_outsideDrag) {
        const UT_Rect visible = GetVisibleRectangle(UT_Rect(0, 0, GetWidth(), GetHeight()));
        if (x >= visible.Left() && x < visible.Right() && y >= visible.Top() && y < visible.Bottom() && y >= 0 &&
            y / kRow < n)
            if (TL_Layer* layer = m_list->GetLayer(y / kRow))
                window->ShowToolTip(&layer->GetAnnotation());
        return;
    }
    if (holdsCapture(capture) && !m_outsideDrag && !window->GetDragObject()) {
        if (!m_list->IsSelectionComplete())
            return;
        // Small movements during a click must not start a drag; going past the distance on either
        // axis is enough.
        if (std::abs(x - m_pressPoint.x) <= kDragDistance && std::abs(y - m_pressPoint.y) <= kDragDistance)
            return;
        // No row has the number -1, so the first move of the drag is sure to work out a drop
        // place.
        m_dropTarget = -1;
        TL_DragObject* drag = m_list->CreateSelectionDragObject(true, true);
        window->SetDragSupport(0);
        window->StartDrag(drag);
        return;
    }
    if (!holdsCapture(capture) && !m_outsideDrag)
        return;
    if (n == 0)
        return;

    // A pointer beyond the rows counts as being on the first or last one: with 4 rows, y 200
    // becomes 75, which is row 3, offset 18.
    y = std::clamp(y, 0, n * kRow - 1);
    const int r = y / kRow;
    const int inRow = y % kRow;
    // The strips at the top and bottom of a row mean a drop between rows, the middle a drop onto
    // the row. kLineNone therefore stands for "onto", and OnLeftButtonUp reads it that way.
    const TL_Layer::LineMode zone = inRow <= kTopZone      ? TL_Layer::kLineTop
                                    : inRow >= kBottomZone ? TL_Layer::kLineBottom
                                                           : TL_Layer::kLineNone;
    TL_Layer* row = m_list->GetLayer(r);
    if (!row)
        return;
    // The line mode left on the row serves as the memory of the last zone, so the work is repeated
    // only when the row, the zone or the modifier keys change.
    if (r != m_dropTarget || row->GetLineMode() != zone || flags != m_pressFlags) {
        if (m_dropTarget != -1)
            clearMarker(m_dropTarget);
        // Remembers the rows given a line, so that it can be taken off again if the list refuses
        // the place.
        std::vector<int> touched{r};
        if (zone == TL_Layer::kLineBottom) {
            row->SetLineMode(TL_Layer::kLineBottom);
            if (r + 1 < n) {
                m_list->GetLayer(r + 1)->SetLineMode(TL_Layer::kLineTop);
                touched.push_back(r + 1);
            }
        } else if (zone == TL_Layer::kLineTop) {
            row->SetLineMode(TL_Layer::kLineTop);
            if (r - 1 >= 0) {
                m_list->GetLayer(r - 1)->SetLineMode(TL_Layer::kLineBottom);
                touched.push_back(r - 1);
            }
        } else {
            row->SetLineMode(TL_Layer::kLineNone);
        }
        refreshRow(r);
        Refresh();
        m_dropTarget = r;

        int target = r;
        bool onto = false;
        bool below = false;
        if (zone == TL_Layer::kLineNone) {
            onto = true;
        } else if (zone == TL_Layer::kLineBottom) {
            if (r == n - 1) {
                // Below the last row there is no row to refer to: target -1 with onto set stands
                // for the top level, and the depth below comes out as -1 + 1 = 0.
                target = -1;
                onto = true;
                below = true;
            } else if (m_list->GetLayer(r + 1)->GetDepth() != row->GetDepth()) {
                // When the next row has another depth, the place is given as above that row:
                // between a row of depth 1 and its child of depth 2, the drop gets depth 2.
                target = r + 1;
            } else {
                below = true;
            }
        }
        TL_Layer* targetLayer = target >= 0 ? m_list->GetLayer(target) : nullptr;
        // Onto a row of depth 1 gives depth 2, beside it depth 1.
        m_dropDepth = (targetLayer ? targetLayer->GetDepth() : -1) + (onto ? 1 : 0);

        if (m_outsideDrag) {
            DD_DropMode mode;
            TL_DragObject* drag = window->GetDragObject();
            if (drag && m_list->TestExternalMoveOnLayer(*drag, mode, target, flags, onto, below)) {
                // Drag support is 1 for a move, 4 for a link and 2 for other modes; 0 refuses the
                // drop.
                window->SetDragSupport(mode.IsMove() ? 1 : mode.IsLink() ? 4 : 2);
                m_dropAllowed = true;
            } else {
                window->SetDragSupport(0);
                m_dropAllowed = false;
            }
        } else if (m_list->TestMoveSelectionOnLayer(target, onto, below)) {
            window->SetDragSupport(1);
            m_dropAllowed = true;
        } else {
            // Taking the lines off also makes OnLeftButtonUp read the place as onto the row, which
            // matches the fallback tried next. A place that was already onto is not tested twice.
            for (int t : touched)
                m_list->GetLayer(t)->SetLineMode(TL_Layer::kLineNone);
            if (onto || !m_list->TestMoveSelectionOnLayer(m_dropTarget, true, below)) {
                window->SetDragSupport(0);
                m_dropAllowed = false;
            } else {
                // Refused between rows: offered as a drop onto the row instead.
                window->SetDragSupport(1);
                m_dropAllowed = true;
                m_dropDepth = row->GetDepth() + 1;
            }
        }
    }
    // From here on the field holds the flags of the last move, for the comparison above.
    m_pressFlags = flags;
}

void TL_LayersControl::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (capture)
        return;
    // Forgetting the target makes OnMouseMove work out the place anew on each call. m_outsideDrag
    // must be set before that call, which otherwise returns early when there is no capture.
    m_dropTarget = -1;
    m_outsideDrag = true;
    OnMouseMove(x, y, flags, nullptr);
}

// Takes the marker away and ends the outside drag, so that later moves count as plain hovering
// again.
void TL_LayersControl::OnPauseMouseOperation(TL_VisualControl*)
{
    if (m_dropTarget != -1) {
        clearMarker(m_dropTarget);
        m_dropTarget = -1;
        Refresh();
    }
    m_outsideDrag = false;
}

void TL_LayersControl::OnLeftButtonUp(int, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!m_list || !window) {
        // Both flags are reset on this path too, or they would carry over into the next gesture.
        m_outsideDrag = false;
        m_changedAtPress = false;
        return;
    }
    // Capture with a drag object is a drag begun here; capture without one is a click.
    const bool dragged = holdsCapture(capture) && window->GetDragObject();
    if (dragged || m_outsideDrag) {
        const int n = rows();
        if (m_dropTarget != -1 && m_dropTarget < n) {
            TL_Layer* row = m_list->GetLayer(m_dropTarget);
            // The line mode is the only record of where in the row the drop falls, so it must be
            // read before clearMarker sets it to none.
            bool onto = row->GetLineMode() == TL_Layer::kLineNone;
            bool below = row->GetLineMode() == TL_Layer::kLineBottom;
            clearMarker(m_dropTarget);
            int target = m_dropTarget;
            if (!onto && below) {
                // Same translation as in OnMouseMove: below the last row becomes the top level,
                // and a next row of another depth becomes the target, with the drop above it.
                if (target == n - 1) {
                    target = -1;
                    onto = true;
                    below = true;
                } else if (m_list->GetLayer(target + 1)->GetDepth() != row->GetDepth()) {
                    target = target + 1;
                    below = false;
                }
            }
            if (m_outsideDrag) {
                if (TL_DragObject* drag = window->GetDragObject()) {
                    DD_DropMode mode = window->GetDropMode();
                    m_list->ExternalMoveOnLayer(*drag, mode, target, flags, onto, below);
                }
            } else if (m_list->TestMoveSelectionOnLayer(target, onto, below)) {
                // Reached only if the list accepts the place when asked again; otherwise the
                // selection stays where it is.
                m_list->MoveSelectionOnLayer(target, onto, below);
            }
            m_dropTarget = -1;
            Refresh();
        }
    } else if (holdsCapture(capture)) {
        const int r = y / kRow;
        // If the press already changed the selection, the release leaves it alone.
        if (y >= 0 && r < rows() && !m_changedAtPress) {
            TL_Selection s = m_list->GetSelection();
            if (flags.IsDiscontinuousSelection()) {
                // Takes the row out of the selection, but never the last one: the count must be
                // above 1.
                if (s.GetNumberOfLayers() > 1 && s.IsLayerIncluded(r)) {
                    s.RemoveLayer(r);
                    m_list->SetSelection(s);
                    refreshRow(r);
                    m_list->NotifySelectionListeners();
                }
            } else if (!flags.IsShiftPressed() && !flags.IsAlternatePressed()) {
                // A plain click on a row that was already selected narrows the selection to it.
                // Shift and Alt are left out because the press has already set their selection.
                for (int i = s.GetFirstLayer(); i != -1; i = s.GetNextLayer())
                    refreshRow(i);
                refreshRow(r);
                m_list->SetSelection(TL_Selection(r));
                m_list->NotifySelectionListeners();
            }
        }
    }
    m_outsideDrag = false;
    m_changedAtPress = false;
}

// A press on a selected row keeps the whole selection, so that the menu filled by FillMenu covers
// all of it; another row becomes the only selected one.
void TL_LayersControl::OnRightButtonDown(int, int y, PL_Keyboard::Flags)
{
    if (!m_list)
        return;
    const int r = y / kRow;
    if (y < 0 || r >= rows()) {
        refreshSelectedRows();
        m_list->SetSelection(TL_Selection());
        m_list->NotifySelectionListeners();
        return;
    }
    if (!m_list->GetSelection().IsLayerIncluded(r)) {
        refreshSelectedRows();
        refreshRow(r);
        m_list->SetSelection(TL_Selection(r));
        m_list->NotifySelectionListeners();
    }
}

void TL_LayersControl::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    // As with the single press, a negative y must be turned away before the division, which could
    // round it to row 0.
    if (!m_list || y < 0)
        return;
    const int r = y / kRow;
    if (r < rows())
        if (TL_Layer* layer = m_list->GetLayer(r))
            layer->OnLeftDoubleClick(x - layer->GetPositionX(), y - layer->GetPositionY(), flags);
}

void TL_LayersControl::FillMenu(TL_Menu& menu, int, int)
{
    if (m_list)
        m_list->FillMenuForLayerSelection(menu);
}

void TL_LayersControl::ExecuteMenuCommand(int id)
{
    if (m_list && GetBasicWindow() && m_list->ExecuteMenuCommand(id, *GetBasicWindow()))
        Refresh();
}

// The value 1 is the one given to SetDragSupport for a move, so the dragged layers are deleted
// here only after a move, and left in place for other actions. Holding the capture shows that the
// drag came from this control.
void TL_LayersControl::OnExternalDrop(unsigned long actions)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (m_list && window && window->GetCaptureControl() == this && actions == 1 && m_list->IsSelectionCanBeDeleted())
        m_list->DeleteSelection();
}
