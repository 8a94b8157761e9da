#include "app/startup/VZS_StartPageDialog.h"

#include "app/document/VZSDocument.h"
#include "gui/dialogs/WM_NestedDialog.h"

#include <QVBoxLayout>

VZS_StartPageDialog::VZS_StartPageDialog(WM_NestedDialog* nested, QWidget* parent)
    : QDialog(parent), m_nested(nested)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (nested != nullptr) {
        nested->setParent(this, Qt::Widget);
        layout->addWidget(nested);
        connect(nested, &WM_NestedDialog::dlgDone, this, [this] { done(m_nested->result()); });
    }
}

VZS_StartPageDialog::~VZS_StartPageDialog() = default;

// Without a project the page is all there is to work with and stays; over
// an open project Escape and the close box dismiss it.
void VZS_StartPageDialog::reject()
{
    if (VZSWorkingDocument::Get())
        QDialog::reject();
}
