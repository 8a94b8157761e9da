#include "export/dialogs/EX_ExportPostOperations.h"

#include <QCheckBox>
#include <QDialog>

EX_ExportPostOperations::EX_ExportPostOperations(EnabledControlls enabled, CheckedControlls ticked, QWidget* parent)
    : UI_DialogController(nullptr, "Export Post Operations"), m_enabled(enabled), m_ticked(ticked)
{
    LoadDialog("forms/ExportPostOperations.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_launchPlayer = dialog->findChild<QCheckBox*>(QStringLiteral("launchPlayer"));
    m_exportHTML = dialog->findChild<QCheckBox*>(QStringLiteral("exportHTML"));
    m_iTunes = dialog->findChild<QCheckBox*>(QStringLiteral("iTunes"));
    if (m_launchPlayer)
        m_launchPlayer->hide();
    for (auto [box, bit] : {std::pair{m_launchPlayer, int(kLaunchPlayer)}, std::pair{m_exportHTML, int(kHTMLPage)},
                            std::pair{m_iTunes, int(kMediaLibrary)}}) {
        if (!box)
            continue;
        const bool on = (m_enabled & bit) != 0;
        box->setEnabled(on);
        if (on)
            box->setChecked((m_ticked & bit) != 0);
    }
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    dialog->adjustSize();
    dialog->resize(dialog->minimumSizeHint());
}

EX_ExportPostOperations::~EX_ExportPostOperations() = default;

void EX_ExportPostOperations::Accept()
{
    m_enabled = 0;
    m_ticked = 0;
    for (auto [box, bit] : {std::pair{m_launchPlayer, int(kLaunchPlayer)}, std::pair{m_exportHTML, int(kHTMLPage)},
                            std::pair{m_iTunes, int(kMediaLibrary)}}) {
        if (!box)
            continue;
        if (box->isEnabled())
            m_enabled |= bit;
        if (box->isChecked())
            m_ticked |= bit;
    }
    UI_DialogController::Accept();
}
