#include "colour/palette/CUI_ExportPaletteList.h"

#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

namespace {

const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CUI_ExportPaletteList", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CUI_ExportPaletteList(parent, name.toUtf8().constData());
    });
    return true;
}();

} // namespace

// ---------------------------------------------------------------- row

PaletteListBoxItem::PaletteListBoxItem(QWidget* parent, CM_Palette* palette) : QWidget(parent), m_palette(palette)
{
    setAttribute(Qt::WA_Hover, true);
}

void PaletteListBoxItem::FinishCreate()
{
    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName(QStringLiteral("m_check"));
    m_checkBox->setChecked(true);
    m_checked = true;
    m_label = new QLabel(m_palette ? m_palette->GetName().ToQString() : QString(), this);
    m_label->setObjectName(QStringLiteral("m_name"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addSpacing(3);
    layout->addWidget(m_checkBox, 0);
    layout->addWidget(m_label, 1);
    layout->addStretch();
    connect(m_checkBox, &QCheckBox::stateChanged, this, &PaletteListBoxItem::OnPressCheckBox);
}

void PaletteListBoxItem::SetChecked(bool on)
{
    m_checked = on;
    if (m_checkBox)
        m_checkBox->setChecked(on);
}

void PaletteListBoxItem::OnPressCheckBox(int newState) { m_checked = newState == Qt::Checked; }

void PaletteListBoxItem::mousePressEvent(QMouseEvent*)
{
    if (m_checkBox)
        m_checkBox->animateClick();
}

void PaletteListBoxItem::enterEvent(QEnterEvent*)
{
    m_hover = true;
    if (m_checkBox)
        m_checkBox->setDown(true);
    update();
}

void PaletteListBoxItem::leaveEvent(QEvent*)
{
    m_hover = false;
    if (m_checkBox)
        m_checkBox->setDown(false);
    update();
}

void PaletteListBoxItem::paintEvent(QPaintEvent* e)
{
    if (m_hover) {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    QWidget::paintEvent(e);
}

// ---------------------------------------------------------------- list

CUI_ExportPaletteList::CUI_ExportPaletteList(QWidget* parent, const char* name) : QListWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setFrameStyle(QFrame::StyledPanel);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void CUI_ExportPaletteList::SetPalette(CM_PaletteList* palettes)
{
    clear();
    m_palettes = palettes;
    if (palettes == nullptr)
        return;
    for (CM_Palette* p : palettes->GetPalettes()) {
        auto* item = new QListWidgetItem(this);
        auto* row = new PaletteListBoxItem(this, p);
        row->FinishCreate();
        item->setSizeHint(row->sizeHint());
        setItemWidget(item, row);
    }
}

PaletteListBoxItem* CUI_ExportPaletteList::Row(int index) const
{
    QListWidgetItem* it = item(index);
    return it ? static_cast<PaletteListBoxItem*>(itemWidget(it)) : nullptr;
}

void CUI_ExportPaletteList::CkeckAll(bool check)
{
    for (int i = 0; i < count(); ++i)
        if (PaletteListBoxItem* row = Row(i))
            row->SetChecked(check);
}

void CUI_ExportPaletteList::CheckPalette(const CM_ColorId_t& id, bool exclusive)
{
    for (int i = 0; i < count(); ++i) {
        PaletteListBoxItem* row = Row(i);
        if (row == nullptr || row->GetPalette() == nullptr)
            continue;
        if (row->GetPalette()->GetPaletteId() == id) {
            scrollToItem(item(i));
            row->SetChecked(true);
        } else if (exclusive) {
            row->SetChecked(false);
        }
    }
}

void CUI_ExportPaletteList::getCheckedPaletteIDLst(std::list<CM_ColorId_t>& ids) const
{
    ids.clear();
    for (int i = 0; i < count(); ++i) {
        PaletteListBoxItem* row = Row(i);
        if (row && row->IsChecked() && row->GetPalette())
            ids.push_back(row->GetPalette()->GetPaletteId());
    }
}
