/*
 * Runs the feather-edges dialog on a form loaded at construction, whose two spin boxes are looked
 * up by object name. Setters and getters tolerate a missing box, and Accept() decides whether the
 * chosen step count may close the dialog.
 */
#include "views/dialogs/DT_SoftenEdgeDlg.h"

#include <QDialog>
#include <QMessageBox>
#include <QSpinBox>

DT_SoftenEdgeDlg::DT_SoftenEdgeDlg(QWidget* parent) : UI_DialogController(nullptr, "Soften Edge Dialog")
{
    // Must come first: the form creates the dialog that the lookups below search.
    LoadDialog("forms/DT_SoftenEdgeDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    dialog->setWindowTitle(tr("Feather Edges"));
    m_width = dialog->findChild<QSpinBox*>(QStringLiteral("_widthEdit"));
    m_steps = dialog->findChild<QSpinBox*>(QStringLiteral("_numEdit"));
    // The range also clamps values set from code: SetNum(250) leaves 100 and SetWidth(0) leaves 1.
    for (QSpinBox* box : {m_width, m_steps})
        if (box)
            box->setRange(1, 100);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

DT_SoftenEdgeDlg::~DT_SoftenEdgeDlg() = default;

void DT_SoftenEdgeDlg::SetWidth(int width)
{
    if (!m_width)
        return;
    m_width->setValue(width);
    m_width->selectAll();
}

void DT_SoftenEdgeDlg::SetNum(int steps)
{
    if (m_steps)
        m_steps->setValue(steps);
}

// Zero means the box is missing, since a present one never goes below 1.
int DT_SoftenEdgeDlg::GetWidth() const { return m_width ? m_width->value() : 0; }
int DT_SoftenEdgeDlg::GetNum() const { return m_steps ? m_steps->value() : 0; }

void DT_SoftenEdgeDlg::Accept()
{
    // 30 steps close at once and 31 ask first; a missing steps box reads as 0 and passes.
    if (GetNum() <= kRecommendedSteps) {
        UI_DialogController::Accept();
        return;
    }
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        GetDialog(), tr("Feather Edges"),
        tr("The selected number of steps is higher than the recommended values.  For optimal performance, choose "
           "a value between 5 and 30.\nDo you want to continue?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        UI_DialogController::Accept();
        return;
    }
    if (m_steps) {
        m_steps->setFocus(Qt::OtherFocusReason);
        m_steps->selectAll();
    }
}
