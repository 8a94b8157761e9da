/*
 * Turns a left-button drag inside the list into a request to move an item. A press stores its
 * point, and a move beyond the start distance runs a drag that carries the pressed row. While the
 * drag runs, the drag handlers keep the cell under the pointer as a row and a column, which
 * paintEvent turns back into an index to place the bar. A drop only emits ItemMoved; items change
 * places when MoveItem is called.
 */
#include "gui/widgets/UI_DragListBox.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cstdint>
#include <cstring>

const char* const UI_DragListBox::DragObject::MIME_TYPE = "application/vzs.ui.draglistbox";

UI_DragListBox::DragObject::DragObject(int index, QWidget* source, const char* name) : QDrag(source)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    const std::int32_t value = index;
    QByteArray bytes(reinterpret_cast<const char*>(&value), sizeof value);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(MIME_TYPE), bytes);
    setMimeData(data);
}

bool UI_DragListBox::DragObject::canDecode(const QMimeData* data)
{
    return data && data->hasFormat(QString::fromLatin1(MIME_TYPE));
}

bool UI_DragListBox::DragObject::decode(const QMimeData* data, int& index)
{
    if (!canDecode(data))
        return false;
    const QByteArray bytes = data->data(QString::fromLatin1(MIME_TYPE));
    if (bytes.size() != int(sizeof(std::int32_t)))
        return false;
    std::int32_t value;
    // Copied rather than cast, because the byte array's buffer need not be aligned for an integer.
    std::memcpy(&value, bytes.constData(), sizeof value);
    index = value;
    return true;
}

UI_DragListBox::UI_DragListBox(QWidget* parent, const char* name, Qt::WindowFlags flags) : QListWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (flags)
        setWindowFlags(flags);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The base list's own dragging stays off, so mouseMoveEvent is the one place that starts a
    // drag.
    setDragEnabled(false);
}

bool UI_DragListBox::IsFixedRows() const
{
    return flow() == QListView::TopToBottom && isWrapping();
}

// Counts the leading items that share the first item's left edge. With 7 items in columns of 3,
// items 0 to 2 match and item 3 does not, so the result is 3. It is at least 1 even for an empty
// list, so callers can divide by it.
int UI_DragListBox::RowCount() const
{
    const int n = count();
    if (!IsFixedRows() || n == 0)
        return n > 0 ? n : 1;
    const int x0 = visualItemRect(item(0)).left();
    int rows = 1;
    while (rows < n && visualItemRect(item(rows)).left() == x0)
        ++rows;
    return rows;
}

void UI_DragListBox::MoveItem(int src, int& dest)
{
    const int n = count();
    if (src < 0 || src >= n || dest < 0 || dest > n)
        return;
    QListWidgetItem* moved = takeItem(src);
    // Taking the item out moves the later ones up by one. In A B C D with src 0 and dest 2, C is
    // then at 1, so dest becomes 1 and the result is B A C D.
    if (src < dest)
        --dest;
    insertItem(dest, moved);
    setCurrentRow(dest);
}

void UI_DragListBox::mousePressEvent(QMouseEvent* e)
{
    QListWidget::mousePressEvent(e);
    m_pressPoint = e->position().toPoint();
    m_mousePressed = true;
}

void UI_DragListBox::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_mousePressed) {
        QListWidget::mouseMoveEvent(e);
        return;
    }
    // While a button is held the base list sees no moves: no rubber band and
    // no drag selection.
    if ((m_pressPoint - e->position().toPoint()).manhattanLength() <= QApplication::startDragDistance())
        return;
    QListWidgetItem* pressed = itemAt(m_pressPoint);
    // Other buttons start nothing, but the press flag stays set, so the base list still sees no
    // moves until the release.
    if (!pressed || !(e->buttons() & Qt::LeftButton))
        return;
    m_dragging = true;
    auto* drag = new DragObject(row(pressed), this);
    // Blocks until the drop or a cancel; the drag handlers and paintEvent run inside this call and
    // find m_dragging set.
    drag->exec(Qt::MoveAction);
    m_dragging = false;
    // The drag took the button's release; nothing else will clear the press.
    m_mousePressed = false;
    viewport()->update();
}

void UI_DragListBox::mouseReleaseEvent(QMouseEvent* e)
{
    QListWidget::mouseReleaseEvent(e);
    m_mousePressed = false;
}

bool UI_DragListBox::IsOwnDrag(const QDropEvent* e) const
{
    return e->source() == this && DragObject::canDecode(e->mimeData());
}

void UI_DragListBox::dragEnterEvent(QDragEnterEvent* e)
{
    e->ignore();
    if (IsOwnDrag(e)) {
        e->acceptProposedAction();
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
}

void UI_DragListBox::dragMoveEvent(QDragMoveEvent* e)
{
    e->ignore();
    if (!IsOwnDrag(e))
        return;
    e->acceptProposedAction();
    e->setDropAction(Qt::MoveAction);
    e->accept();

    int row = -1, column = -1;
    if (QListWidgetItem* over = itemAt(e->position().toPoint())) {
        // No further move events inside this item.
        e->accept(visualItemRect(over));
        const int index = this->row(over);
        const int rows = RowCount();
        // With 3 rows, index 7 gives row 1 and column 2, and paintEvent gets 2 * 3 + 1 = 7 back.
        // In a single column RowCount is the item count, so the column is 0.
        row = index % rows;
        column = index / rows;
    }
    if (row != m_dropRow || column != m_dropColumn) {
        m_dropRow = row;
        m_dropColumn = column;
        viewport()->update();
    }
}

void UI_DragListBox::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropRow = m_dropColumn = -1;
    viewport()->update();
}

void UI_DragListBox::dropEvent(QDropEvent* e)
{
    e->ignore();
    int source = -1;
    if (e->source() == this && DragObject::decode(e->mimeData(), source) && source >= 0 && source < count()) {
        if (QListWidgetItem* target = itemAt(e->position().toPoint())) {
            const int index = row(target);
            // Moving item 2 before itself or before item 3 would leave the order as it is, so
            // neither drop is reported.
            if (index != source && index != source + 1) {
                e->acceptProposedAction();
                emit ItemMoved(source, index);
            }
        } else if (source + 1 != count()) {
            e->acceptProposedAction();
            emit ItemMoved(source, count());
        }
    }
    m_dropRow = m_dropColumn = -1;
    viewport()->update();
}

void UI_DragListBox::paintEvent(QPaintEvent* e)
{
    QListWidget::paintEvent(e);
    const int n = count();
    if (!m_dragging || n == 0)
        return;
    const bool fixedRows = IsFixedRows();
    const int rows = RowCount();
    QRect bar;
    // Both values are -1 when no item is under the pointer; the bar then goes to the end of the
    // last item.
    if (m_dropRow >= 0 && m_dropColumn >= 0) {
        const int index = m_dropColumn * rows + m_dropRow;
        // The stored cell may lie past the end if the list has become shorter since the last drag
        // move.
        if (index >= n || !IsDropMarkerAllowed(PressedRow(), index))
            return;
        const QRect cell = visualItemRect(item(index));
        bar = fixedRows ? QRect(cell.left(), cell.top(), 2, cell.height())
                        : QRect(0, cell.top(), viewport()->width(), 2);
    } else {
        if (!IsDropMarkerAllowed(PressedRow(), n))
            return;
        const QRect cell = visualItemRect(item(n - 1));
        bar = fixedRows ? QRect(cell.right() - 1, cell.top(), 2, cell.height())
                        : QRect(0, cell.bottom() - 1, viewport()->width(), 2);
    }
    QPainter painter(viewport());
    painter.save();
    painter.fillRect(bar, palette().color(QPalette::Text));
    painter.restore();
}

bool UI_DragListBox::IsDropMarkerAllowed(int, int) const { return true; }

int UI_DragListBox::PressedRow() const
{
    QListWidgetItem* pressed = itemAt(m_pressPoint);
    return pressed ? row(pressed) : -1;
}
