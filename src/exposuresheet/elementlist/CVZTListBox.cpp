#include "exposuresheet/elementlist/CVZTListBox.h"

CVZTListBox::CVZTListBox(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("elementList"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemChanged, this, &CVZTListBox::rowChanged);
    connect(this, &QListWidget::itemClicked, this, &CVZTListBox::rowClicked);
}

void CVZTListBox::AddElement(int position, const UT_String& name, bool visible)
{
    m_filling = true;
    auto* item = new QListWidgetItem(name.ToQString(), this);
    item->setData(kPositionRole, position);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

int CVZTListBox::PositionAt(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(kPositionRole).toInt() : -1;
}

bool CVZTListBox::IsShownAt(int row) const
{
    const QListWidgetItem* it = item(row);
    return it && it->checkState() == Qt::Checked;
}

void CVZTListBox::rowChanged(QListWidgetItem* item)
{
    if (m_filling || !item)
        return;
    const int position = item->data(kPositionRole).toInt();
    if (item->checkState() == Qt::Checked)
        WVLevelVisible(nullptr, position);
    else
        WVLevelHide(nullptr, position);
}

void CVZTListBox::rowClicked(QListWidgetItem* item)
{
    if (item)
        WVScrollToLevel(nullptr, item->data(kPositionRole).toInt());
}
