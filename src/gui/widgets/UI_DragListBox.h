#pragma once
// A list whose items the user reorders by dragging them within the list. The
// list never reorders itself: a drop reports the move through ItemMoved, and
// the owner updates its own data and then calls MoveItem. Drags from other
// widgets are refused, and the list's own items drop nowhere else.
//
// Two layouts: the usual single column, and fixed rows (flow top to bottom,
// wrapping into columns: setFlow(TopToBottom) with setWrapping(true)). While
// a drag runs, a two-pixel bar marks the drop place: the leading edge of the
// item under the pointer, or the trailing edge of the last item.

#include <QDrag>
#include <QListWidget>

class QMimeData;

class UI_DragListBox : public QListWidget {
    Q_OBJECT
public:
    // The drag of one item: the item's index as a native 32-bit integer under
    // MIME_TYPE. The data never leaves the process.
    class DragObject : public QDrag {
    public:
        static const char* const MIME_TYPE;

        DragObject(int index, QWidget* source, const char* name = nullptr);
        static bool canDecode(const QMimeData* data);
        // True, and index set, when the payload is exactly 4 bytes.
        static bool decode(const QMimeData* data, int& index);
    };

    explicit UI_DragListBox(QWidget* parent = nullptr, const char* name = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    // Moves the item at src so that it comes before the item now at dest
    // (dest equal to the count is the end); dest becomes the item's final
    // index, which is made current. Indices out of range change nothing.
    void MoveItem(int src, int& dest);

    bool IsDragging() const { return m_dragging; }
    // True in the fixed-rows layout (top-to-bottom flow, wrapping).
    bool IsFixedRows() const;

signals:
    // A drop asks to move the item at i_src before the item now at i_dest.
    void ItemMoved(int i_src, int i_dest);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

    // Asked before the drop bar is drawn: the row pressed and the row the
    // bar marks (the count for the end). A list whose owner refuses some
    // moves returns false there, and no bar is drawn.
    virtual bool IsDropMarkerAllowed(int source, int target) const;
    // The row pressed when the running drag began (-1 when none).
    int PressedRow() const;

private:
    bool IsOwnDrag(const QDropEvent* e) const;
    int RowCount() const; // rows per column in the current layout

    QPoint m_pressPoint;
    bool m_mousePressed = false;
    bool m_dragging = false;
    int m_dropRow = -1;
    int m_dropColumn = -1;
};
