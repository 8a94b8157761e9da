/*
 * Asks for a frame and a point kind and keeps both answers for the caller. The constructor loads
 * the form and fills the fields, Accept copies them into m_frame and m_type, and the getters
 * return those copies, so they are meaningful after Accept.
 */
#include "panels/scene/AddControlPointDlg.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QLineEdit>

AddControlPointDlg::AddControlPointDlg(QWidget* parent, double frame) : UI_DialogController(nullptr), m_frame(frame)
{
    LoadDialog("forms/AddControlPointDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_frameField = dialog->findChild<QLineEdit*>(QStringLiteral("frame"));
    m_typeList = dialog->findChild<QComboBox*>(QStringLiteral("type"));
    if (m_frameField) {
        // The field takes frames from 1 to 10000000 with at most two decimals, such as 12.25.
        auto* validator = new QDoubleValidator(1, 10000000, 2, m_frameField);
        validator->setNotation(QDoubleValidator::StandardNotation);
        m_frameField->setValidator(validator);
        m_frameField->setText(QString::number(frame, 'g', 6));
    }
    if (m_typeList)
        m_typeList->setCurrentIndex(0);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

AddControlPointDlg::~AddControlPointDlg() = default;

void AddControlPointDlg::Accept()
{
    if (m_frameField) {
        // The validator follows the locale; a comma typed as the decimal
        // point reads the same.
        QString text = m_frameField->text().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = text.toDouble(&ok);
        m_frame = ok ? value : 0.0;
    }
    // Both answers are stored before the base class handles the acceptance.
    m_type = m_typeList ? m_typeList->currentIndex() : 0;
    UI_DialogController::Accept();
}
