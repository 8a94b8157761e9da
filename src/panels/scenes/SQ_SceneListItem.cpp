/*
 * Draws a scene's row by hand: the current-scene mark, a visibility check box and the name, from
 * left to right. The delegate finds the row's item, fills the highlight, moves the painter's
 * origin to the row and lets the item paint itself. Current scene, visibility and name are read at
 * each paint, so a repaint shows their new state. The live items share one check box rectangle,
 * used for painting and for hit tests.
 */
#include "panels/scenes/SQ_SceneListItem.h"

#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/style/UI_VorlZaskStyle.h"
#include "gui/widgets/UI_DragListBox.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>

#include <algorithm>

// Counts the live items. The first one built creates the shared rectangle and the last one
// destroyed deletes it, so after all items are gone it is measured afresh.
int SQ_SceneListItem::ms_numInst = 0;
QRect* SQ_SceneListItem::ms_pVisibilityRect = nullptr;

SQ_SceneListItem::SQ_SceneListItem(UI_DragListBox* list, CAnimationSetObj* project, CDopeSheetObj* scene,
                                   const QPixmap& mark)
    : QListWidgetItem(nullptr, QListWidgetItem::UserType), m_animationSet(project), m_dopeSheet(scene),
      m_currentScenePixmap(&mark)
{
    if (scene)
        setText(scene->GetName().ToQString());
    if (ms_numInst == 0 && !ms_pVisibilityRect) {
        const int h = height(list);
        const QSize box = UI_VorlZaskStyle::CheckBoxSizeHint();
        // Relative to the row's top left corner. A 16-pixel mark, a 13 x 13 box and a 20-pixel row
        // put it at x = 22, y = (20 - 13) / 2 = 3.
        ms_pVisibilityRect = new QRect(mark.width() + 6, (h - box.height()) / 2, box.width(), box.height());
    }
    ++ms_numInst;
    if (list)
        list->addItem(this);
}

// Must not read the mark: the panel's pixmap member is destroyed before its child widgets, and so
// before the rows of their list.
SQ_SceneListItem::~SQ_SceneListItem()
{
    if (--ms_numInst == 0) {
        delete ms_pVisibilityRect;
        ms_pVisibilityRect = nullptr;
    }
}

int SQ_SceneListItem::height(const QListWidget* list) const
{
    const QFont font = list ? list->font() : QFont();
    // Qt 6 has no global strut: it counts as 0 x 0.
    return std::max({UI_VorlZaskStyle::CheckBoxSizeHint().height(), m_currentScenePixmap->height(),
                     QFontMetrics(font).lineSpacing() + 2, 0});
}

int SQ_SceneListItem::width(const QListWidget* list) const
{
    const QFont font = list ? list->font() : QFont();
    // The 12 pixels match paint(), which starts the name 9 pixels after mark and box and so leaves
    // 3 at its right.
    int w = m_currentScenePixmap->width() + UI_VorlZaskStyle::CheckBoxSizeHint().width() + 12;
    const QString name = m_dopeSheet ? m_dopeSheet->GetName().ToQString() : QString();
    if (!name.isEmpty())
        w += QFontMetrics(font).horizontalAdvance(name);
    return std::max(w, 0);
}

void SQ_SceneListItem::paint(QPainter* painter) const
{
    const QListWidget* list = listWidget();
    if (!painter || !list || !m_dopeSheet)
        return;
    const int h = height(list);
    const int w = m_currentScenePixmap->width();
    const QSize box = UI_VorlZaskStyle::CheckBoxSizeHint();
    if (m_animationSet && m_animationSet->GetCurrentDopeSheet() == m_dopeSheet)
        painter->drawPixmap(3, (h - m_currentScenePixmap->height()) / 2, *m_currentScenePixmap);

    QStyleOptionButton check;
    check.rect = ms_pVisibilityRect ? *ms_pVisibilityRect : QRect(w + 6, (h - box.height()) / 2, box.width(), box.height());
    check.state = QStyle::State_Enabled | (m_dopeSheet->IsVisible() ? QStyle::State_On : QStyle::State_Off);
    check.palette = list->palette();
    list->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, list);

    const QString name = m_dopeSheet->GetName().ToQString();
    if (name.isEmpty())
        return;
    const QPen pen = painter->pen();
    const QPalette& palette = list->palette();
    painter->setPen(palette.color(QPalette::Current, isSelected() ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(list->font());
    const QFontMetrics metrics(list->font());
    // drawText takes the baseline, not the top: in a 20-pixel row a font with ascent 12 and
    // descent 4 gives (20 - 16) / 2 + 12 = 14.
    painter->drawText(w + box.width() + 9, (h - metrics.height()) / 2 + metrics.ascent(), name);
    painter->setPen(pen);
}

bool SQ_SceneListItem::OnVisibilityPixmap(const QPoint& global) const
{
    const QListWidget* list = listWidget();
    if (!list || !ms_pVisibilityRect)
        return false;
    // visualItemRect follows the scrolling, so subtracting its corner gives row coordinates, the
    // ones the shared rectangle uses.
    const QPoint local = list->viewport()->mapFromGlobal(global) - list->visualItemRect(this).topLeft();
    return ms_pVisibilityRect->contains(local);
}

SQ_SceneListDelegate::SQ_SceneListDelegate(QListWidget* list) : QStyledItemDelegate(list), m_list(list) {}

void SQ_SceneListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* item = dynamic_cast<SQ_SceneListItem*>(m_list->item(index.row()));
    if (!item) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, m_list->palette().brush(QPalette::Current, QPalette::Highlight));
    // The item paints from (0, 0) and changes the font, so the painter's state is saved and
    // restored around it for the next row.
    painter->save();
    painter->translate(option.rect.topLeft());
    item->paint(painter);
    painter->restore();
}

QSize SQ_SceneListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (auto* item = dynamic_cast<SQ_SceneListItem*>(m_list->item(index.row())))
        return QSize(item->width(m_list), item->height(m_list));
    return QStyledItemDelegate::sizeHint(option, index);
}
