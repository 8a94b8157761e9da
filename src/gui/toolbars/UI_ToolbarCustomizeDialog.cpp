/*
 * Edits a copy of a toolbar's arrangement in two lists and hands it back only on OK. The
 * constructor fills both lists from the toolbar; adding, removing, moving and the default set then
 * change the right-hand list alone. OnApply collects its rows through Identifiers and passes them
 * to the toolbar with the display mode and size, while Cancel leaves the toolbar as it was.
 * Without a toolbar the lists start empty and OnApply just closes the sheet.
 */
#include "gui/toolbars/UI_ToolbarCustomizeDialog.h"

#include "gui/commands/GUT_Action.h"
#include "gui/toolbars/UI_CarbonToolBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

UI_ToolbarCustomizeDialog::UI_ToolbarCustomizeDialog(UI_CarbonToolBar* toolbar, QWidget* parent)
    : QDialog(parent), m_toolbar(toolbar)
{
    setObjectName("UI_ToolbarCustomizeDialog");
    setWindowTitle(tr("Customize Toolbar"));
    m_allowed = new QListWidget(this);
    m_allowed->setObjectName("allowedItems");
    m_current = new QListWidget(this);
    m_current->setObjectName("toolbarItems");
    m_add = new QPushButton(tr("Add"), this);
    m_remove = new QPushButton(tr("Remove"), this);
    m_up = new QPushButton(tr("Move Up"), this);
    m_down = new QPushButton(tr("Move Down"), this);
    m_default = new QPushButton(tr("Default Set"), this);
    m_mode = new QComboBox(this);
    // Each entry carries its DisplayMode value as data, which OnApply reads back, so the order of
    // the entries can change freely.
    m_mode->addItem(tr("Icon & Text"), UI_CarbonToolBar::kIconAndLabel);
    m_mode->addItem(tr("Icon Only"), UI_CarbonToolBar::kIconOnly);
    m_mode->addItem(tr("Text Only"), UI_CarbonToolBar::kLabelOnly);
    m_small = new QCheckBox(tr("Use Small Size"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* middle = new QVBoxLayout;
    for (QPushButton* b : {m_add, m_remove, m_up, m_down, m_default})
        middle->addWidget(b);
    middle->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Available items:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Toolbar items:"), this), 0, 2);
    grid->addWidget(m_allowed, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_current, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Show:"), this));
    bottom->addWidget(m_mode);
    bottom->addWidget(m_small);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->addWidget(buttons);

    if (m_toolbar) {
        for (const QString& id : m_toolbar->AllowedIdentifiers())
            addRow(m_allowed, id);
        SetIdentifiers(m_toolbar->CurrentIdentifiers());
        // findData gives -1 for a mode the box does not hold; max turns that into row 0 instead of
        // leaving the box without a choice.
        m_mode->setCurrentIndex(std::max(0, m_mode->findData(m_toolbar->GetDisplayMode())));
        m_small->setChecked(m_toolbar->GetDisplaySize() == UI_CarbonToolBar::kSmallSize);
    }

    connect(m_add, &QPushButton::clicked, this, &UI_ToolbarCustomizeDialog::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &UI_ToolbarCustomizeDialog::OnRemove);
    connect(m_up, &QPushButton::clicked, this, &UI_ToolbarCustomizeDialog::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &UI_ToolbarCustomizeDialog::OnMoveDown);
    connect(m_default, &QPushButton::clicked, this, &UI_ToolbarCustomizeDialog::OnDefaultSet);
    connect(m_allowed, &QListWidget::itemDoubleClicked, this, &UI_ToolbarCustomizeDialog::OnAdd);
    connect(buttons, &QDialogButtonBox::accepted, this, &UI_ToolbarCustomizeDialog::OnApply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Built-in identifiers are tested first. Others are looked up in the toolbar and take the
// element's label, then its first action's text, then its name. An identifier the toolbar does not
// know is shown as it is.
QString UI_ToolbarCustomizeDialog::describe(const QString& id) const
{
    if (id == UI_CarbonToolBar::kSeparatorId)
        return tr("Separator");
    if (id == UI_CarbonToolBar::kSpaceId)
        return tr("Space");
    if (id == UI_CarbonToolBar::kFlexibleSpaceId)
        return tr("Flexible Space");
    if (id == UI_CarbonToolBar::kCustomizeId)
        return tr("Customize");
    const UI_CarbonToolBar::CarbonToolBarElement* e = m_toolbar ? m_toolbar->FindItemByIdetifier(id) : nullptr;
    if (!e)
        return id;
    if (!e->label.empty())
        return e->label.ToQString();
    return !e->actions.empty() && e->actions.front() ? e->actions.front()->text() : QString::fromStdString(e->name);
}

void UI_ToolbarCustomizeDialog::addRow(QListWidget* list, const QString& id, int row)
{
    auto* item = new QListWidgetItem(describe(id));
    // The identifier travels with the row because the text cannot stand for it: it is translated,
    // and two items may share it.
    item->setData(Qt::UserRole, id);
    if (const auto* e = m_toolbar ? m_toolbar->FindItemByIdetifier(id) : nullptr; e && !e->iconNames.empty())
        item->setIcon(UI_CarbonToolBar::LoadIconRef(e->iconNames.front(), false));
    // The default of -1 and rows past the end append. With three rows, 3 goes through insertItem
    // and still lands last.
    if (row < 0 || row > list->count())
        list->addItem(item);
    else
        list->insertItem(row, item);
}

QStringList UI_ToolbarCustomizeDialog::Identifiers() const
{
    QStringList ids;
    for (int i = 0; i < m_current->count(); ++i)
        ids << m_current->item(i)->data(Qt::UserRole).toString();
    return ids;
}

// Replaces all rows, so edits made so far are dropped. The identifiers are taken as given, repeats
// included.
void UI_ToolbarCustomizeDialog::SetIdentifiers(const QStringList& identifiers)
{
    m_current->clear();
    for (const QString& id : identifiers)
        addRow(m_current, id);
}

void UI_ToolbarCustomizeDialog::OnAdd()
{
    QListWidgetItem* chosen = m_allowed->currentItem();
    if (!chosen)
        return;
    const QString id = chosen->data(Qt::UserRole).toString();
    // Items appear once; separators and spaces as often as wanted.
    const bool repeatable = id == UI_CarbonToolBar::kSeparatorId || id == UI_CarbonToolBar::kSpaceId ||
                            id == UI_CarbonToolBar::kFlexibleSpaceId;
    // Items already in use stay in the allowed list, so a second add has to be caught here.
    if (!repeatable && Identifiers().contains(id))
        return;
    // A new row goes right after the current one and becomes current itself: with row 1 current
    // the item lands at 2 and the next at 3, so repeated adds keep their order. Without a current
    // row the item goes to the end.
    const int at = m_current->currentRow() < 0 ? -1 : m_current->currentRow() + 1;
    addRow(m_current, id, at);
    m_current->setCurrentRow(at < 0 ? m_current->count() - 1 : at);
}

void UI_ToolbarCustomizeDialog::OnRemove()
{
    const int row = m_current->currentRow();
    // takeItem gives the item up to the caller, so it has to be deleted here.
    if (row >= 0)
        delete m_current->takeItem(row);
}

void UI_ToolbarCustomizeDialog::OnMoveUp()
{
    const int row = m_current->currentRow();
    if (row <= 0)
        return;
    // The same item is taken out and put back, which keeps its identifier and icon. Taking it
    // moves the current row elsewhere, hence the setCurrentRow at the end; without it a second
    // click could move another item.
    QListWidgetItem* item = m_current->takeItem(row);
    m_current->insertItem(row - 1, item);
    m_current->setCurrentRow(row - 1);
}

void UI_ToolbarCustomizeDialog::OnMoveDown()
{
    const int row = m_current->currentRow();
    if (row < 0 || row + 1 >= m_current->count())
        return;
    QListWidgetItem* item = m_current->takeItem(row);
    // The row below has slid up by now, so row + 1 lies behind it: moving b in a, b, c leaves a,
    // c, and inserting at 2 gives a, c, b.
    m_current->insertItem(row + 1, item);
    m_current->setCurrentRow(row + 1);
}

void UI_ToolbarCustomizeDialog::OnDefaultSet()
{
    // Only the rows change; the mode and size choices stay as the user left them.
    if (m_toolbar)
        SetIdentifiers(m_toolbar->DefaultIdentifiers());
}

void UI_ToolbarCustomizeDialog::OnApply()
{
    if (m_toolbar) {
        m_toolbar->SetArrangement(Identifiers());
        m_toolbar->SetDisplayMode(m_mode->currentData().toInt());
        m_toolbar->SetDisplaySize(m_small->isChecked() ? UI_CarbonToolBar::kSmallSize
                                                       : UI_CarbonToolBar::kRegularSize);
    }
    accept();
}
