/*
 * Names the panel and runs its field commits under a flag, so a lost-focus signal raised during a
 * commit is dropped.
 */
#include "gui/panels/GUT_BasePanelDlg.h"

GUT_BasePanelDlg::GUT_BasePanelDlg(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
}

GUT_BasePanelDlg::~GUT_BasePanelDlg() = default;

void GUT_BasePanelDlg::OnLineEditLostFocus()
{
    if (m_inFocusHandling)
        return;
    m_inFocusHandling = true;
    OnEditLostFocus();
    m_inFocusHandling = false;
}
