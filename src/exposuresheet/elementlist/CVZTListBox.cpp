/*
 * Shows a list of elements whose rows draw themselves, and turns clicks and drags on those rows
 * into calls to observers; a row's own visible state is not changed here. A press remembers its
 * row, and a release on the same row becomes a click that toggles the element or scrolls to it. A
 * drop is translated from rows to columns and then to composition-order positions. The same
 * translation decides during the drag whether the marker may show, so marker and drop agree.
 */
#include "exposuresheet/elementlist/CVZTListBox.h"

#include "exposuresheet/elementlist/DS_ElementListItem.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"

#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Rows are drawn and sized by their item.
class ElementRowDelegate : public QStyledItemDelegate {
public:
    explicit ElementRowDelegate(QListWidget* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (auto* row = dynamic_cast<DS_ElementListItem*>(m_box->item(index.row()))) {
            painter->save();
            row->paint(painter, option.rect);
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* row = dynamic_cast<DS_ElementListItem*>(m_box->item(index.row()));
        return row ? QSize(row->width(m_box), row->height(m_box)) : QSize();
    }

private:
    QListWidget* m_box;
};

} // namespace

CVZTListBox::CVZTListBox(bool insertAtTop, DS_DopeSheetGrid* grid, QWidget* parent)
    : UI_DragListBox(parent, "VZT List Box"), m_insertAtTop(insertAtTop), m_grid(grid)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new ElementRowDelegate(this));
    connect(this, &UI_DragListBox::ItemMoved, this, &CVZTListBox::OnItemMoved);
}

void CVZTListBox::AddLevel(int position, const UT_String& name, bool visible)
{
    // A null `after` makes the item insert itself at row 0, so with m_insertAtTop adding A, B, C
    // gives C, B, A; otherwise the order of the calls is kept. The item puts itself into the list,
    // which then owns it.
    QListWidgetItem* after = m_insertAtTop || count() == 0 ? nullptr : item(count() - 1);
    new DS_ElementListItem(this, after, position, name.ToQString(), visible);
}

DS_ElementListItem* CVZTListBox::ItemAt(int row) const { return dynamic_cast<DS_ElementListItem*>(item(row)); }

int CVZTListBox::GetVisibleLevelCount() const
{
    int n = 0;
    for (int r = 0; r < count(); ++r)
        if (DS_ElementListItem* row = ItemAt(r); row && row->IsVisible())
            ++n;
    return n;
}

int CVZTListBox::PositionAt(int row) const
{
    DS_ElementListItem* it = ItemAt(row);
    return it ? it->GetLevelId() : -1;
}

bool CVZTListBox::IsShownAt(int row) const
{
    DS_ElementListItem* it = ItemAt(row);
    return it && it->IsVisible();
}

bool CVZTListBox::ConvertMove(int& from, int& to) const
{
    // from and to are written only on success, so a refused move leaves the caller's row numbers
    // as they were. to may equal count(), the place after the last row, while from must name a
    // row.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    if (!scene || !m_grid || from < 0 || from >= count() || to < 0 || to > count())
        return false;
    // Rows list the bottom element first, columns the top one: a row's
    // column is its element's, and a drop before row `to` lands after that
    // row's element among the columns (the end of the list is column 0).
    const AS_SPCompositionOrder& order = *scene->GetSPCompositionOrder();
    int fromColumn = order.GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, PositionAt(from));
    int toColumn = 0;
    if (to < count()) {
        const int column = order.GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, PositionAt(to));
        if (column < 0)
            return false;
        // A gap is numbered by the column on its right, so if row `to` holds column 1, the drop
        // goes to gap 2, between columns 1 and 2.
        toColumn = column + 1;
    }
    if (fromColumn < 0)
        return false;
    if (!DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(order, fromColumn, toColumn))
        return false;
    from = fromColumn;
    to = toColumn;
    return true;
}

bool CVZTListBox::IsDropMarkerAllowed(int source, int target) const
{
    if (source < 0)
        return true;
    int from = source, to = target;
    return ConvertMove(from, to);
}

void CVZTListBox::OnItemMoved(int from, int to)
{
    // ConvertMove overwrites its arguments with composition-order positions, but MoveItem needs
    // rows, so copies are converted and the row numbers kept.
    int a = from, t = to;
    if (!ConvertMove(a, t))
        return;
    int dest = to;
    MoveItem(from, dest);
    WVListReOrder(nullptr, a, t);
}

void CVZTListBox::OnClicked(QListWidgetItem* item, const QPoint& globalPos)
{
    auto* row = dynamic_cast<DS_ElementListItem*>(item);
    if (!row)
        return;
    const int position = row->GetLevelId();
    if (row->OnVisibilityPixmap(globalPos)) {
        // Hiding needs a second visible row: with one left the count is 1 and the click does
        // nothing.
        if (!row->IsVisible())
            WVLevelVisible(nullptr, position);
        else if (GetVisibleLevelCount() > 1)
            WVLevelHide(nullptr, position);
        return;
    }
    if (row->IsVisible())
        WVScrollToLevel(nullptr, position);
}

void CVZTListBox::mousePressEvent(QMouseEvent* e)
{
    m_pressed = itemAt(e->position().toPoint());
    UI_DragListBox::mousePressEvent(e);
}

void CVZTListBox::mouseReleaseEvent(QMouseEvent* e)
{
    UI_DragListBox::mouseReleaseEvent(e);
    // Taken and cleared before the button test, so a press never carries over to a later release.
    // The pointer is only compared; the row passed on is the one now under the mouse.
    QListWidgetItem* pressed = m_pressed;
    m_pressed = nullptr;
    if (e->button() != Qt::LeftButton)
        return;
    QListWidgetItem* over = itemAt(e->position().toPoint());
    if (over && over == pressed)
        OnClicked(over, e->globalPosition().toPoint());
}

void CVZTListBox::resizeEvent(QResizeEvent* e)
{
    UI_DragListBox::resizeEvent(e);
    // Names are elided at the viewport's right edge, so a new width changes rows that were already
    // drawn.
    viewport()->update();
}
