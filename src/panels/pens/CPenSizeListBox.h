#pragma once
// The pen list of the pen-style editor: row i shows pen i of the project's
// pen list (sample, effective minimum, maximum, smoothing, name, and marks
// for the brush and eraser pens), painted by PenListItemDelegate. A double
// click renames a pen in place; the rename is one undoable command.

#include "vector/graphics/CPenStyle.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QPixmap>
#include <QStyledItemDelegate>

class CPenSizeListBox;
class GUT_LineEdit;
class UT_UndoRedoManager;

// One row; its height is 16 and its width the list's.
class PenListBoxItem : public QListWidgetItem {
public:
    static constexpr int kHeight = 16;
    explicit PenListBoxItem(CPenSizeListBox* list);
};

// The areas of a row, from the row rectangle (top-left at 0, 0).
struct PenRowLayout {
    explicit PenRowLayout(const QRect& row);
    QRect row, sample, minimum, maximum, smoothing, name, brushMark, eraserMark;
    int H = 0, x0 = 0;
};

class PenListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PenListItemDelegate(CPenSizeListBox* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The two greys a row's sample is drawn in (first colour, second colour).
    static void SampleColours(unsigned long& first, unsigned long& second);

private:
    CPenSizeListBox* m_list;
    QPixmap m_brush;
    QPixmap m_eraser;
};

class CPenSizeListBox : public QListWidget {
    Q_OBJECT
public:
    CPenSizeListBox(QWidget* parent, const char* name);
    ~CPenSizeListBox() override;

    // Empties the list and shows the pens of list (none: stays empty).
    void SetWorkingDoc(CPenStyleList* list, UT_UndoRedoManager* undo);
    CPenStyleList* GetPenList() const { return m_list; }
    UT_UndoRedoManager* GetUndoManager() const { return m_undo; }

    // A pen put into the list at index, or removed from it; both close the
    // name editor. After a removal the row before is current (row 0 after
    // the first). The list's signals stay as they are.
    void OnAdd(const CPenStyle& pen, int index);
    void OnRemove(int index);

    // Opens the name editor over the current row.
    void StartEdit();
    // Whether a pen of the list other than except has the name, ignoring case.
    bool CheckNameExist(const UT_String& name, const CPenStyle* except) const;
    // The pen of row (a negative row counts as 0); null past the end.
    CPenStyle* GetPenStyle(int row) const;

    int EditedRow() const { return m_editRow; }
    GUT_LineEdit* NameEditor() const { return m_nameEditor; }
    // The name editor's place for a row, in viewport coordinates.
    QRect NameEditorRect(int row) const;

public slots:
    void OnNewName();
    void OnDoubleClickItem(QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void closeNameEditor();
    void openEditor(const QString& text);

    CPenStyleList* m_list = nullptr;
    UT_UndoRedoManager* m_undo = nullptr;
    GUT_LineEdit* m_nameEditor = nullptr;
    int m_editRow = -1;
    bool m_inNewName = false;
};
