/*
 * Shows a palette's colours as list rows, with m_ids holding the colour id of each row at the same
 * index. Painting goes from the delegate to the row's item, which looks its colour up by id each
 * time, so a changed name needs only a repaint. A rename runs from StartEdit to OnColorNewName,
 * which saves it, or to CancelEdit, which drops it. A drop changes the palette first, then reloads
 * the rows from it. Code that adds or removes a row must change m_ids with it and end a rename,
 * since m_editIndex is a plain row number.
 */
#include "colour/palette/CUI_ColorListBox.h"

#include "colour/painters/CUI_DrawHelperQt.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/AS_CommandScene.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/fields/GUT_LineEdit.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Runs during static initialisation, so the factory can build the list by its class name without a
// call from elsewhere.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CUI_ColorListBox", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CUI_ColorListBox(parent, name.toUtf8().constData());
    });
    return true;
}();

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("CUI_ColorListBox", text)); }

// Paints every row through its item, at the row's origin.
class ColorListDelegate : public QStyledItemDelegate {
public:
    explicit ColorListDelegate(CUI_ColorListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast relies on every row being a ColorListBoxItem, the only kind Add creates.
        auto* item = static_cast<const ColorListBoxItem*>(m_list->item(index.row()));
        if (item == nullptr)
            return;
        // The item changes the pen and a render hint as well as the origin; restoring keeps these
        // from leaking into the next row.
        painter->save();
        painter->translate(option.rect.topLeft());
        item->paint(painter, m_list, (option.state & QStyle::State_Selected) != 0);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* item = static_cast<const ColorListBoxItem*>(m_list->item(index.row()));
        return item ? QSize(item->width(m_list), item->height(m_list)) : QSize();
    }

private:
    CUI_ColorListBox* m_list;
};

} // namespace

// ---------------------------------------------------------------- row

ColorListBoxItem::ColorListBoxItem(CUI_ColorListBox* list) : QListWidgetItem(list)
{
    // Leaving out ItemIsDragEnabled turns Qt's own item dragging off; moves arrive through the
    // ItemMoved signal instead.
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

int ColorListBoxItem::width(const CUI_ColorListBox* list) const
{
    return list->IsTextShown() ? std::max(list->viewport()->width(), CUI_ColorListBox::kSwatchWidth)
                               : CUI_ColorListBox::kSwatchWidth;
}

int ColorListBoxItem::height(const CUI_ColorListBox*) const { return CUI_ColorListBox::kItemHeight; }

void ColorListBoxItem::paint(QPainter* painter, const CUI_ColorListBox* list, bool selected) const
{
    // Draws only when the painter works on the list's viewport; a painter on another device, such
    // as a pixmap, gets nothing from the row.
    if (painter->device() != list->viewport())
        return;
    const int row = list->row(this);
    // GetColorID is not const in the interface it overrides, hence the cast; nothing in the list
    // is changed here.
    auto* self = const_cast<CUI_ColorListBox*>(list);
    CM_PaletteList* palettes = list->GetPaletteList();
    if (palettes == nullptr)
        return;
    const CM_StylizedColor colour = palettes->GetColor(AS_CurrentCommandScene(), self->GetColorID(row));
    if (colour.m_color == nullptr)
        return;

    const int w = width(list);
    // The corners are inclusive, so this is w pixels wide and 15 high, leaving pixel row 15 for
    // the separating line.
    const QRect itemRect(QPoint(0, 0), QPoint(w - 1, 14));
    const QPalette& pal = list->palette();
    const QPalette::ColorGroup group = !list->isEnabled()      ? QPalette::Disabled
                                       : list->isActiveWindow() ? QPalette::Active
                                                                : QPalette::Inactive;
    if (list->IsTextShown()) {
        QColor text = pal.color(group, QPalette::Text);
        if (selected) {
            painter->fillRect(itemRect, pal.color(group, QPalette::Highlight));
            text = pal.color(group, QPalette::HighlightedText);
        }
        CUI_DrawHelperQt::DrawColorRect(QRect(0, 0, 15, itemRect.height()), *painter, colour, false);
        painter->setPen(text);
        // The width is held at 0 or more: a row at its minimum width of 16 would otherwise give 16
        // - 18 = -2.
        painter->drawText(QRect(CUI_ColorListBox::kNameX, 0, std::max(0, w - CUI_ColorListBox::kNameX), 15),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, colour.m_color->GetName().ToQString());
    } else if (selected) {
        // Without a name to highlight, selection shows as a frame: the swatch shrinks by 3 pixels
        // on each side, from 16 by 15 to 10 by 9, inside the base colour.
        painter->fillRect(itemRect, pal.color(group, QPalette::Base));
        CUI_DrawHelperQt::DrawColorRect(itemRect.adjusted(3, 3, -3, -3), *painter, colour, false);
    } else {
        CUI_DrawHelperQt::DrawColorRect(itemRect, *painter, colour, false);
    }

    // A pen of width 0 is cosmetic, one pixel wide under any transform. The lines cover the bottom
    // and right edges only, so neighbouring swatches share a single line between them.
    painter->setPen(QPen(QColor(0, 0, 0), 0));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawLine(0, 15, w - 1, 15);
    painter->drawLine(w - 1, 15, w - 1, 0);
    if (list->IsTextShown())
        painter->drawLine(15, 0, 15, 15);
}

// ---------------------------------------------------------------- list

CUI_ColorListBox::CUI_ColorListBox(QWidget* parent, const char* name) : UI_DragListBox(parent, name)
{
    setItemDelegate(new ColorListDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSpacing(0);
    // Lets the view measure one row and use its size for all, which holds because width and height
    // depend on the list and not on the colour.
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    Relayout();
    connect(this, &UI_DragListBox::ItemMoved, this, &CUI_ColorListBox::Dropped);
    // Selecting another row thus saves a rename still open; without one the slot returns at once.
    connect(this, &QListWidget::itemSelectionChanged, this, &CUI_ColorListBox::OnColorNewName);
}

CUI_ColorListBox::~CUI_ColorListBox() = default;

// Names use a single column that fits the visible width, so no horizontal bar is needed; the grid
// fills a line of swatches and then wraps.
void CUI_ColorListBox::Relayout()
{
    if (m_showText) {
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    doItemsLayout();
    viewport()->update();
}

void CUI_ColorListBox::resizeEvent(QResizeEvent* e)
{
    UI_DragListBox::resizeEvent(e);
    // Rows are as wide as the visible area.
    if (m_showText)
        scheduleDelayedItemsLayout();
}

// Also serves as the reload after a drop. Corrections get no row, so a row number can differ from
// the colour's position in the palette; use the id to go from one to the other. A null list or an
// unknown id leaves the box empty.
void CUI_ColorListBox::SetPalette(CM_PaletteList* palettes, const CM_ColorId_t& palette)
{
    m_palettes = palettes;
    m_palette = palettes ? palettes->GetPalette(palette) : nullptr;
    UnloadColor();
    if (m_palette == nullptr)
        return;
    for (const CM_BaseColorObj* c : m_palette->GetColors())
        if (!c->IsCorrection())
            Add(c);
}

void CUI_ColorListBox::UnloadColor()
{
    CancelEdit();
    // Clearing drops the selection; blocking the signals keeps listeners from reacting while rows
    // and ids are out of step.
    signalBlockerHelper<CUI_ColorListBox> guard(this);
    clear();
    m_ids.clear();
}

int CUI_ColorListBox::Add(const CM_BaseColorObj* colour)
{
    CancelEdit();
    // The item appends itself and the list owns it, so the id must go to the end of m_ids as well.
    new ColorListBoxItem(this);
    m_ids.push_back(colour->GetColorId());
    return count() - 1;
}

void CUI_ColorListBox::RemoveItem(int index)
{
    CancelEdit();
    if (index < 0 || index >= count())
        return;
    // takeItem hands ownership back, hence the delete. Erasing the id at the same index keeps the
    // later rows matched: ids 7, 9, 12 without row 1 become 7, 12.
    delete takeItem(index);
    m_ids.erase(m_ids.begin() + index);
}

// Gives -1 for a colour without a row, which includes the palette's corrections.
int CUI_ColorListBox::GetIndex(const CM_ColorId_t& id) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

// An index outside the rows gives the id -1 instead of failing. Dropped depends on this when the
// destination is the end of the list.
CM_ColorId_t CUI_ColorListBox::GetColorID(int index)
{
    if (index < 0 || index >= static_cast<int>(m_ids.size()))
        return CM_ColorId_t(-1);
    return m_ids[static_cast<size_t>(index)];
}

CM_ColorId_t CUI_ColorListBox::GetCurrentColorID() const
{
    const int row = currentRow();
    if (row < 0 || row >= static_cast<int>(m_ids.size()))
        return CM_ColorId_t(-1);
    return m_ids[static_cast<size_t>(row)];
}

void CUI_ColorListBox::ShowText(bool on)
{
    m_showText = on;
    Relayout();
    // The new layout moves the rows, so the current one is brought back into view.
    if (QListWidgetItem* current = currentItem())
        scrollToItem(current);
}

void CUI_ColorListBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    QListWidgetItem* hit = itemAt(e->position().toPoint());
    // Only a hit beyond the 15-pixel swatch renames. This path skips the base class, so
    // doubleClicked is not emitted; a hit on the swatch or in the grid still goes there.
    if (m_showText && hit != nullptr && e->position().x() - visualItemRect(hit).left() > 15) {
        // Must come before StartEdit, which edits the current row. The selection change also saves
        // a rename open on another row before its index is overwritten.
        setCurrentItem(hit);
        StartEdit();
        return;
    }
    UI_DragListBox::mouseDoubleClickEvent(e);
}

void CUI_ColorListBox::StartEdit()
{
    m_editIndex = currentRow();
    if (m_editIndex < 0 || m_editIndex >= count() || m_palettes == nullptr) {
        m_editIndex = -1;
        return;
    }
    // One editor is created on first use and then reused. As a child of the viewport it shares the
    // coordinates of visualItemRect and is destroyed with it.
    if (m_editor == nullptr) {
        m_editor = new GUT_LineEdit(viewport(), QStringLiteral("m_nameEditor"));
        m_editor->hide();
        connect(m_editor, &QLineEdit::returnPressed, this, &CUI_ColorListBox::OnColorNewName);
        m_editor->installEventFilter(this);
    }
    const QRect r = visualItemRect(item(m_editIndex));
    // For a row spanning y 16 to 31 the editor covers y 18 to 32, starting where the name is
    // painted and ending at the viewport's right edge.
    m_editor->setGeometry(QRect(QPoint(r.left() + kNameX, r.top() + 2), QPoint(viewport()->width(), r.bottom() + 1)));
    const CM_StylizedColor colour = m_palettes->GetColor(AS_CurrentCommandScene(), m_ids[size_t(m_editIndex)]);
    m_editor->setText(colour.m_color ? colour.m_color->GetName().ToQString() : QString());
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
}

bool CUI_ColorListBox::eventFilter(QObject* watched, QEvent* e)
{
    // The editor losing the focus ends the rename like Return.
    if (watched == m_editor && e->type() == QEvent::FocusOut)
        OnColorNewName();
    return UI_DragListBox::eventFilter(watched, e);
}

// The index is cleared before hiding, because hiding a focused editor sends FocusOut, which calls
// OnColorNewName; with -1 that call returns without saving.
void CUI_ColorListBox::CancelEdit()
{
    m_editIndex = -1;
    if (m_editor != nullptr)
        m_editor->hide();
}

// Reached from Return, from the editor losing focus and from a selection change, so one rename can
// trigger it several times; the first call saves and the others find index -1. An unchanged name
// records no undo step.
void CUI_ColorListBox::OnColorNewName()
{
    if (m_editIndex < 0 || m_editor == nullptr)
        return;
    const int index = m_editIndex;
    const UT_String text(m_editor->text());
    // The rename ends first: hiding the editor takes its focus away, and the
    // refresh below changes the selection; neither may end it twice.
    CancelEdit();
    if (m_palettes == nullptr || m_palette == nullptr || index >= static_cast<int>(m_ids.size()))
        return;
    const AS_DopeSheetId scene = AS_CurrentCommandScene();
    const CM_StylizedColor colour = m_palettes->GetColor(scene, m_ids[size_t(index)]);
    if (colour.m_color == nullptr || colour.m_color->GetName() == text)
        return;
    // Recorded before SetName, while the colour still has its old name. Without an undo manager
    // the rename still takes place.
    if (m_undo != nullptr)
        m_undo->AddUndo(new CUI_EditColorCommand(m_palettes, m_palette->GetPaletteId(), colour, scene),
                        Tr("Edit Colour"));
    colour.m_color->SetName(text);
    viewport()->update();
    // Announced although the selection is the same, so that its listeners run again after the new
    // name is set. This list's own slot is among them and returns at once.
    emit itemSelectionChanged();
}

// The destination is a gap between rows, from 0 to count(), counted before the move. The gaps just
// before and just after the source leave the order as it is, so they are ignored. With rows A B C
// D E, moving 1 to 4 gives A C D B E.
void CUI_ColorListBox::Dropped(int source, int destination)
{
    if (destination == source || destination == source + 1 || m_palette == nullptr || m_palettes == nullptr)
        return;
    if (source < 0 || source >= count() || destination < 0 || destination > count())
        return;
    const CM_ColorId_t moved = GetColorID(source);
    const CM_ColorId_t before = GetColorID(destination);
    // The colour that follows the moved one in the palette now, corrections
    // included: undo puts it back just before that one, so the palette's
    // order comes back exactly even where corrections stand between rows.
    CM_Palette::iterator at = m_palette->Find(moved);
    if (at == m_palette->end())
        return;
    // Must be read before the move, while the palette still has its old order. The id -1 means
    // that the moved colour was the last one.
    const CM_ColorId_t next = at + 1 != m_palette->end() ? (*(at + 1))->GetColorId() : CM_ColorId_t(-1);
    m_palette->Dropped(moved, before);
    const CM_ColorId_t paletteId = m_palette->GetPaletteId();
    if (m_undo != nullptr)
        m_undo->AddUndo(new CUI_DragColorCommand(m_palettes, paletteId, source, destination, moved, next,
                                                 AS_CurrentCommandScene()),
                        Tr("Move Colour"));

    // Reloading clears the list and with it the scroll position, so both values are kept across
    // SetPalette.
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    SetPalette(m_palettes, paletteId);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);

    // Taking the source out shifts later rows up by one: a move from 1 to 4 ends at row 3, while
    // one from 3 to 1 ends at row 1.
    const int now = source < destination ? destination - 1 : destination;
    // The moved colour is selected again without a signal, so listeners do not hear of this
    // selection.
    signalBlockerHelper<CUI_ColorListBox> guard(this);
    setCurrentRow(now);
    if (QListWidgetItem* current = item(now))
        current->setSelected(true);
}
