#include "gui/dialogs/WM_NestedDialog.h"

WM_NestedDialog::WM_NestedDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
}

void WM_NestedDialog::accept()
{
    QDialog::accept();
    emit dlgDone();
}

void WM_NestedDialog::reject()
{
    QDialog::reject();
    emit dlgDone();
}
