/*
 * Shows a pen list as rows of sample, sizes, smoothing, name and marks, and lets the user rename a
 * pen in place. The rows hold no data: the delegate fetches each pen by row number while painting,
 * so rows and pens must keep the same count and order. SetWorkingDoc, OnAdd and OnRemove maintain
 * that match and close any open name editor first. A rename starts in StartEdit and ends in
 * OnNewName, which changes the pen through a PenStyleCommand, with undo when a manager is set.
 */
#include "panels/pens/CPenSizeListBox.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_Tint.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "drawtools/pens/PenStyleCommand.h"
#include "gui/fields/GUT_LineEdit.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/painting/GUT_PenStyleRender.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <memory>

namespace {

// Registers the class by name during static initialisation, so the widget factory can build it
// from that name. The temporary UTF-8 buffer lives until the constructor returns, and the
// constructor copies it into the object name.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CPenSizeListBox", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CPenSizeListBox(parent, name.toUtf8().constData());
    });
    return true;
}();

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("CPenSizeListBox", text)); }

// Without a project or a current scene, a default-constructed id is returned.
AS_DopeSheetId CurrentSceneId()
{
    const CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

} // namespace

// ---------------------------------------------------------------- row

PenListBoxItem::PenListBoxItem(CPenSizeListBox* list) : QListWidgetItem()
{
    (void)list;
    // ItemIsEditable is left out because names are edited in a separate line edit, not by the item
    // view.
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

// QRect built from two points includes both corners, hence the +1 in H. For a row from (0,0) to
// (199,19), H is 20 and x0 is 48. The sample covers x 4 to 43 and y -10 to 29, a square of side 2H
// that overhangs the row by half of H above and below. The columns follow at 48 to 72, 73 to 97
// and 98 to 122, the name at 123 to 155, and the marks at 156 to 175 and 176 to 195.
PenRowLayout::PenRowLayout(const QRect& r) : row(r)
{
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    H = bottom - top + 1;
    x0 = left + 2 * H + 8;
    sample = QRect(QPoint(left + 4, top - H / 2), QPoint(left + 2 * H + 3, bottom + H / 2));
    minimum = QRect(QPoint(x0, top), QPoint(x0 + 24, bottom));
    maximum = QRect(QPoint(x0 + 25, top), QPoint(x0 + 49, bottom));
    smoothing = QRect(QPoint(x0 + 50, top), QPoint(x0 + 74, bottom));
    name = QRect(QPoint(x0 + 75, top), QPoint(right - 2 * H - 4, bottom));
    brushMark = QRect(QPoint(right - 2 * H - 3, top), QPoint(right - H - 4, bottom));
    eraserMark = QRect(QPoint(right - H - 3, top), QPoint(right - 4, bottom));
}

PenListItemDelegate::PenListItemDelegate(CPenSizeListBox* list)
    : QStyledItemDelegate(list), m_list(list),
      m_brush(RM_RenderResource::RM_LoadPixmap(UT_String("icons/brush_penstyle.png"))),
      m_eraser(RM_RenderResource::RM_LoadPixmap(UT_String("icons/eraser_penstyle.png")))
{
}

void PenListItemDelegate::SampleColours(unsigned long& first, unsigned long& second)
{
    unsigned long a = 0, b = 0;
    ExtractTwoGrayIntensity(0xAAAAAA, a, b);
    // The renderer's first colour is the second grey.
    first = b;
    second = a;
}

QSize PenListItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The width follows the viewport, so the layout must be redone when the list is resized;
    // resizeEvent does that.
    return QSize(m_list->viewport()->width(), PenListBoxItem::kHeight);
}

void PenListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CPenStyle* pen = m_list->GetPenStyle(index.row());
    if (!pen)
        return;
    painter->save();
    // Kept for the frame of the current row, since the pen is replaced by the text colour further
    // down.
    const QPen incoming = painter->pen();
    // The clip is set before the translation because option.rect is in viewport coordinates; from
    // there on drawing is relative to the row. It also cuts off the sample, which is taller than
    // the row and would otherwise spill onto its neighbours.
    painter->setClipRect(option.rect);
    painter->translate(option.rect.topLeft());
    // The layout ends one pixel above the row's last line, which is left for the divider. In a row
    // 20 pixels high the layout's bottom is 18 and the divider is drawn at 19.
    const PenRowLayout l(QRect(QPoint(0, 0), QPoint(option.rect.width() - 1, option.rect.height() - 2)));
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = m_list->palette();
    if (selected)
        painter->fillRect(QRect(0, 0, option.rect.width(), option.rect.height()), palette.brush(QPalette::Highlight));
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

    unsigned long first = 0, second = 0;
    SampleColours(first, second);
    PL_DeviceContext dc(painter);
    UT_Rect sample(l.sample.left(), l.sample.top(), l.sample.right(), l.sample.bottom());
    GUT_PenStyleRender(pen).DrawInEditor(dc, sample, first, second);

    painter->setPen(text);
    painter->drawText(l.minimum, Qt::AlignCenter, QString::number(pen->GetEffectiveMinSize()));
    painter->drawText(l.maximum, Qt::AlignCenter, QString::number(pen->GetMaxSize()));
    painter->drawText(l.smoothing, Qt::AlignCenter, QString::number(pen->GetSmoothing()));
    painter->drawText(l.name.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      pen->GetName().ToQString());
    const GR_PenStyleManager& manager = GR_GlobalPenStyleManager();
    if (manager.isBrushPenStyle(*pen) && !m_brush.isNull())
        painter->drawPixmap(l.brushMark, m_brush);
    if (manager.isEraserPenStyle(*pen) && !m_eraser.isNull())
        painter->drawPixmap(l.eraserMark, m_eraser);

    // The frame marks the current row, which Qt tracks separately from the selection shown by the
    // highlight.
    if (index.row() == m_list->currentRow()) {
        painter->setPen(incoming);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(l.row);
    }
    painter->setPen(QColor(128, 128, 128));
    const QRect& r = l.row;
    painter->drawLine(r.left(), r.top(), r.left(), r.bottom() + 1);
    painter->drawLine(r.left(), r.bottom() + 1, r.right(), r.bottom() + 1);
    painter->drawLine(r.right(), r.top(), r.right(), r.bottom() + 1);
    for (const QRect* column : {&l.minimum, &l.maximum, &l.smoothing, &l.name})
        painter->drawLine(column->left(), r.top(), column->left(), r.bottom());
    painter->restore();
}

// ---------------------------------------------------------------- list

CPenSizeListBox::CPenSizeListBox(QWidget* parent, const char* name) : QListWidget(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // The delegate is a child of the list and is destroyed with it.
    setItemDelegate(new PenListItemDelegate(this));
    // Renaming is ours: the list's own editing stays off.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemDoubleClicked, this, &CPenSizeListBox::OnDoubleClickItem);
    // Picking another row commits a name still being edited. When no edit is open, OnNewName
    // returns at once.
    connect(this, &QListWidget::itemSelectionChanged, this, &CPenSizeListBox::OnNewName);
}

CPenSizeListBox::~CPenSizeListBox() = default;

void CPenSizeListBox::SetWorkingDoc(CPenStyleList* list, UT_UndoRedoManager* undo)
{
    // Must come before the list is swapped and the rows are cleared. Otherwise the selection
    // change could commit the old text to a pen of the new list.
    closeNameEditor();
    m_list = list;
    m_undo = undo;
    clear();
    if (!m_list)
        return;
    for (unsigned i = 0; i < m_list->Size(); ++i)
        addItem(new PenListBoxItem(this));
}

CPenStyle* CPenSizeListBox::GetPenStyle(int row) const
{
    if (!m_list)
        return nullptr;
    // A negative row is read as row 0, so a null result does not reveal that there is no current
    // row. StartEdit tests currentRow separately for that reason.
    return m_list->At(static_cast<unsigned>(row < 0 ? 0 : row));
}

// Ignores case and skips the pen given as except, compared by address. A pen can therefore keep
// its own name or change only its case, such as "Round" to "round", while another pen called
// "ROUND" blocks it.
bool CPenSizeListBox::CheckNameExist(const UT_String& name, const CPenStyle* except) const
{
    if (!m_list)
        return false;
    const UT_String wanted = name.lower();
    for (auto it = m_list->Begin(); it != m_list->End(); ++it)
        if (*it != except && (*it)->GetName().lower() == wanted)
            return true;
    return false;
}

void CPenSizeListBox::OnAdd(const CPenStyle&, int index)
{
    // An insertion or removal shifts the rows, so m_editRow could point at a different pen if the
    // edit stayed open.
    closeNameEditor();
    insertItem(index, new PenListBoxItem(this));
}

void CPenSizeListBox::OnRemove(int index)
{
    closeNameEditor();
    // takeItem gives up ownership of the item, so it has to be deleted here. The row before
    // becomes current: removing row 3 selects 2, and removing row 0 selects the new row 0.
    delete takeItem(index);
    if (count() > 0)
        setCurrentRow(index - 1 >= 0 ? index - 1 : 0);
}

// Uses the same row layout as paint, with the same height reduction, so the editor lies over the
// drawn name. The result is in viewport coordinates, which suit the editor because it is a child
// of the viewport.
QRect CPenSizeListBox::NameEditorRect(int row) const
{
    const QRect item = visualRect(model()->index(row, 0));
    const PenRowLayout l(QRect(QPoint(0, 0), QPoint(viewport()->width() - 1, item.height() - 2)));
    QRect r = l.name.translated(item.topLeft());
    r.setTopLeft(r.topLeft() + QPoint(2, 2));
    r.setBottomRight(r.bottomRight() + QPoint(1, 1));
    return r;
}

void CPenSizeListBox::OnDoubleClickItem(QListWidgetItem* item)
{
    if (item)
        StartEdit();
}

void CPenSizeListBox::StartEdit()
{
    const CPenStyle* pen = GetPenStyle(currentRow());
    if (currentRow() < 0 || !pen)
        return;
    // The row is stored because the current row may already have moved on when the name is
    // committed.
    m_editRow = currentRow();
    openEditor(pen->GetName().ToQString());
}

void CPenSizeListBox::openEditor(const QString& text)
{
    // Created on first use, then hidden and reused. Return and loss of focus both lead to
    // OnNewName.
    if (!m_nameEditor) {
        m_nameEditor = new GUT_LineEdit(viewport(), QStringLiteral("penNameEditor"));
        connect(m_nameEditor, &QLineEdit::returnPressed, this, &CPenSizeListBox::OnNewName);
        m_nameEditor->installEventFilter(this);
    }
    m_nameEditor->setGeometry(NameEditorRect(m_editRow));
    m_nameEditor->setText(text);
    m_nameEditor->show();
    m_nameEditor->setFocus(Qt::OtherFocusReason);
    m_nameEditor->selectAll();
}

void CPenSizeListBox::closeNameEditor()
{
    // The row is reset before hiding, because hiding a focused editor moves the focus. An
    // OnNewName set off by that finds no edit and returns.
    m_editRow = -1;
    if (m_nameEditor)
        m_nameEditor->hide();
}

bool CPenSizeListBox::eventFilter(QObject* watched, QEvent* event)
{
    // Clicking elsewhere commits the name rather than dropping it. The event still goes on to the
    // base class.
    if (watched == m_nameEditor && event->type() == QEvent::FocusOut && m_nameEditor->isVisible())
        OnNewName();
    return QListWidget::eventFilter(watched, event);
}

void CPenSizeListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // Rows are as wide as the list.
    doItemsLayout();
}

// Return, focus loss and a selection change can all arrive for the same edit. m_editRow and
// m_inNewName let only the first one through.
void CPenSizeListBox::OnNewName()
{
    if (m_editRow < 0 || m_inNewName || !m_nameEditor)
        return;
    // The warning box takes the focus: its focus change must not come back here.
    m_inNewName = true;
    const int row = m_editRow;
    const CPenStyle* pen = GetPenStyle(row);
    const QString typed = m_nameEditor->text();
    if (!pen) {
        closeNameEditor();
        m_inNewName = false;
        return;
    }
    // A name in use brings the editor back on the same row with the rejected text, so the user can
    // correct it. m_inNewName stays set until the editor is open again, so focus changes in
    // between commit nothing.
    const UT_String name(typed);
    if (CheckNameExist(name, pen)) {
        UT_WarningMessage(Tr("This name already exists."));
        m_editRow = row;
        openEditor(typed);
        m_inNewName = false;
        return;
    }
    // The name is set on a copy. The pen in the list is left for the command to change, so the
    // undo manager can record the step.
    CPenStyle renamed(*pen);
    renamed.SetName(name);
    closeNameEditor();
    PenStyleCommand command(renamed, m_list, PenStyleCommand::kRename, row, CurrentSceneId(), 0);
    // Execute returns a command that the caller owns. With no undo manager to take part, the
    // temporary unique_ptr deletes it at once and the rename cannot be undone.
    if (m_undo)
        m_undo->ExecuteCommand(&command, Tr("Rename Pen"));
    else
        std::unique_ptr<UT_Command>(command.Execute());
    // Rows read the name from the pen when painted, so a repaint is enough and no item needs
    // changing.
    viewport()->update();
    m_inNewName = false;
}
