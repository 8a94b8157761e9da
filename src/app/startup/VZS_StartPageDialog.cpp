#include "app/startup/VZS_StartPageDialog.h"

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

void VZS_StartPageDialog::reject() {}
