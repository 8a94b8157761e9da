/*
 * Shows one checkable row per drawing record and turns the check marks into update flags when the
 * user accepts. Fill builds the rows once, during construction, comparing each record with its
 * template node in the current project to label it new or modified. Each row keeps a pointer to
 * its record, and Accept follows it to write the flag, so the record set must not lose entries
 * while the dialog is open. Until then checking and clearing touch only the rows.
 */
#include "exposuresheet/dialogs/DS_ValidateDrawingsDlg.h"

#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/project/CAnimationSetObj.h"
#include "document/templates/TB_TemplateNode.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

// Passing the view to the base constructor appends the row to the tree, which then owns and
// deletes it; the record stays with the set.
DS_ValidateDrawingsListItem::DS_ValidateDrawingsListItem(QTreeWidget* view, const QString& text,
                                                         DD_DrawingUpdateInfo* record)
    : QTreeWidgetItem(view, QStringList{text}), m_record(record)
{
    setFlags(flags() | Qt::ItemIsUserCheckable);
    setCheckState(0, Qt::Unchecked);
}

DS_ValidateDrawingsDlg::DS_ValidateDrawingsDlg(DD_DrawingUpdateInfoCol& records, QWidget* parent)
    : UI_DialogController(nullptr, "Validate Drawings Dialog"), m_records(records)
{
    LoadDialog("forms/DS_ValidateDrawingDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_listView = dialog->findChild<QTreeWidget*>(QStringLiteral("m_listView"));
    m_clearAllButton = dialog->findChild<QPushButton*>(QStringLiteral("m_clearAllButton"));
    m_selectAllButton = dialog->findChild<QPushButton*>(QStringLiteral("m_selectAllButton"));
    m_updateColorsCheckBox = dialog->findChild<QCheckBox*>(QStringLiteral("m_updateColorsCheckBox"));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    // The controls have to be looked up first, as Fill adds its rows to m_listView and does
    // nothing when the form has no such list.
    Fill();
    if (m_clearAllButton != nullptr)
        connect(m_clearAllButton, &QPushButton::clicked, this, &DS_ValidateDrawingsDlg::OnClearAll);
    if (m_selectAllButton != nullptr)
        connect(m_selectAllButton, &QPushButton::clicked, this, &DS_ValidateDrawingsDlg::OnSelectAll);
}

// Column 0 names the drawing in the scene, column 1 the drawing in its template. Either can carry
// a "(Modified)" mark, from m_modified on the scene side and from a version mismatch on the
// template side.
void DS_ValidateDrawingsDlg::Fill()
{
    if (m_listView == nullptr)
        return;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    for (auto it = m_records.Begin(); it != m_records.End(); ++it) {
        // The update flag takes no part in the records' order: writing it
        // through the set keeps the set sorted.
        auto* record = const_cast<DD_DrawingUpdateInfo*>(&*it);
        const TB_TemplateNode* node = nullptr;
        // A node that is not a TB_TemplateNode becomes null here and is treated like one that was
        // not found: the template name stays empty and the version counts as 0.
        if (project != nullptr)
            node = dynamic_cast<const TB_TemplateNode*>(
                static_cast<const TB_Node*>(project->FindTemplateNode(record->m_templateId)));
        const QString templateName = node != nullptr ? node->GetFullDisplayName().ToQString() : QString();
        const UT_Id version = node != nullptr ? node->GetVersionId() : UT_Id(0);

        const QString modified = tr(" (Modified)");
        const QString scene = record->m_drawingName.ToQString() + (record->m_modified ? modified : QString());
        QString suffix;
        // New takes precedence, so a new record is never marked modified on the template side,
        // whatever its version. Otherwise the versions decide: a record made from version 3 whose
        // node now has version 4 gets the suffix, and so does one at version 3 whose node is not
        // found, since 3 differs from 0.
        if (record->m_new)
            suffix = tr(" (New)");
        else if (record->m_templateVersionId != version)
            suffix = modified;
        const QString side =
            record->m_templateDrawingName.ToQString() + tr(" in ") + templateName + suffix;

        auto* item = new DS_ValidateDrawingsListItem(m_listView, scene, record);
        item->setText(1, side);
        // Preselects only records that are neither modified in the scene nor new; the others need
        // a deliberate tick. A template-side version mismatch does not affect this.
        item->setCheckState(0, !record->m_modified && !record->m_new ? Qt::Checked : Qt::Unchecked);
    }
}

// Reports false when the form has no such check box.
bool DS_ValidateDrawingsDlg::GetUpdateColor() const
{
    return m_updateColorsCheckBox != nullptr && m_updateColorsCheckBox->isChecked();
}

// Changes the rows only; the records' flags follow in Accept.
void DS_ValidateDrawingsDlg::CheckAll(bool on)
{
    if (m_listView == nullptr)
        return;
    for (int i = 0; i < m_listView->topLevelItemCount(); ++i)
        m_listView->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void DS_ValidateDrawingsDlg::OnClearAll() { CheckAll(false); }
void DS_ValidateDrawingsDlg::OnSelectAll() { CheckAll(true); }

// Writes every row's state, so an unchecked row also clears a flag that was set before the dialog
// opened. This happens before the base class accepts, so the flags are in place by the time the
// dialog closes.
void DS_ValidateDrawingsDlg::Accept()
{
    if (m_listView != nullptr)
        for (int i = 0; i < m_listView->topLevelItemCount(); ++i) {
            // The unchecked cast relies on each top-level row being a DS_ValidateDrawingsListItem,
            // as Fill creates them; adding a plain QTreeWidgetItem to this list would break it.
            auto* item = static_cast<DS_ValidateDrawingsListItem*>(m_listView->topLevelItem(i));
            item->GetRecord()->m_authorised = item->checkState(0) == Qt::Checked;
        }
    UI_DialogController::Accept();
}
