/*
 * Draws one list row, a check box with a name beside it, and tests whether a screen point hits the
 * box. Painting, sizing and hit testing work from one static rectangle in row coordinates, so what
 * is drawn and what can be clicked agree. The constructor makes that rectangle when none exists
 * and counts the item; the destructor counts down and frees it with the last item.
 */
#include "exposuresheet/elementlist/DS_ElementListItem.h"

#include "gui/painting/GUT_DrawText.h"
#include "gui/style/UI_VorlZaskStyle.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

QRect* DS_ElementListItem::ms_pVisibilityRect = nullptr;
int DS_ElementListItem::ms_numInst = 0;

namespace {

// The toolkit no longer has a global minimum item size: none applies.
const QSize kStrut(0, 0);

} // namespace

DS_ElementListItem::DS_ElementListItem(QListWidget* box, QListWidgetItem* after, int levelId, const QString& name,
                                       bool visible)
    : m_levelId(levelId), m_name(name), m_visible(visible)
{
    // The text serves accessibility and searches; the item draws itself.
    setText(name);
    if (!ms_pVisibilityRect) {
        const QSize box3 = UI_VorlZaskStyle::CheckBoxSizeHint();
        const int w = box3.width(), h = box3.height();
        // QRect takes inclusive corners: a 13 by 13 box spans x 3 to 15 and y 0 to 12. The
        // rectangle must exist before height() is called, since height() reads it.
        ms_pVisibilityRect = new QRect(QPoint(3, 0), QPoint(w + 2, h - 1));
        // Centred in the height of this first item in its box.
        const int itemHeight = height(box);
        const int top = (itemHeight - h) / 2;
        ms_pVisibilityRect->moveTop(top);
    }
    ++ms_numInst;
    if (box) {
        const int row = after ? box->row(after) + 1 : 0;
        box->insertItem(row, this);
    }
}

DS_ElementListItem::~DS_ElementListItem()
{
    if (--ms_numInst == 0) {
        delete ms_pVisibilityRect;
        ms_pVisibilityRect = nullptr;
    }
}

int DS_ElementListItem::height(const QListWidget* box) const
{
    const int lines = box ? 2 * QFontMetrics(box->font()).lineSpacing() : 0;
    const int boxHeight = ms_pVisibilityRect ? ms_pVisibilityRect->height() : 0;
    return std::max({lines, boxHeight, kStrut.height()});
}

int DS_ElementListItem::width(const QListWidget* box) const
{
    // For a box 13 wide, right minus left is 12, so the name starts at x 19, three pixels clear of
    // the box's last pixel at 15. paint() uses the same sum.
    int w = ms_pVisibilityRect ? ms_pVisibilityRect->right() - ms_pVisibilityRect->left() + 7 : 7;
    if (!m_name.isEmpty() && box)
        w += QFontMetrics(box->font()).horizontalAdvance(m_name);
    return std::max(w, kStrut.width());
}

void DS_ElementListItem::paint(QPainter* painter, const QRect& rect) const
{
    QListWidget* box = listWidget();
    if (!painter || !box || !ms_pVisibilityRect)
        return;
    const int itemHeight = height(box);
    QStyleOptionButton option;
    option.initFrom(box);
    // Assigned after initFrom, replacing the flags it took from the list, so focus or hover on the
    // list does not show in the box.
    option.state = QStyle::State_Enabled | (m_visible ? QStyle::State_On : QStyle::State_Off);
    option.rect = ms_pVisibilityRect->translated(rect.topLeft());
    option.palette = box->palette();
    box->style()->drawControl(QStyle::CE_CheckBox, &option, painter, box);
    if (m_name.isEmpty())
        return;
    const int left = ms_pVisibilityRect->right() - ms_pVisibilityRect->left() + 7;
    const QRect text(QPoint(rect.left() + left, rect.top()),
                     QPoint(box->viewport()->width() - 1, rect.top() + itemHeight - 1));
    GUT_DrawText::DrawCenteredTextWithElipsis(*painter, text, m_name);
}

bool DS_ElementListItem::OnVisibilityPixmap(const QPoint& globalPos) const
{
    QListWidget* box = listWidget();
    if (!box || !ms_pVisibilityRect)
        return false;
    // visualItemRect is in viewport coordinates: a click at viewport (10, 70) on a row that starts
    // at (0, 60) becomes (10, 10).
    const QPoint local = box->viewport()->mapFromGlobal(globalPos) - box->visualItemRect(this).topLeft();
    return ms_pVisibilityRect->contains(local);
}
