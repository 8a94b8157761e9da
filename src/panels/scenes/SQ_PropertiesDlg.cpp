/*
 * Carries a scene's name and background colour between the caller and two widgets of the form,
 * keeping no copy: setters write to the widgets and getters read them back.
 */
#include "panels/scenes/SQ_PropertiesDlg.h"

#include "gui/forms/UI_ColorLabel.h"

#include <QDialog>
#include <QLineEdit>

SQ_PropertiesDlg::SQ_PropertiesDlg(QWidget* parent, const char* name) : UI_DialogController(nullptr, name)
{
    LoadDialog("forms/SQ_PropertiesDlg.ui", parent, true);
    // Lookups need the loaded form. A widget it lacks stays null, which setters ignore and getters
    // answer with an empty name or invalid colour.
    m_backgroundColorPixmap = GetDialog()->findChild<UI_ColorLabel*>("m_backgroundColorPixmap");
    m_nameEdit = GetDialog()->findChild<QLineEdit*>("m_nameEdit");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

void SQ_PropertiesDlg::SetName(const UT_String& name)
{
    if (!m_nameEdit)
        return;
    m_nameEdit->setText(name.ToQString());
    m_nameEdit->selectAll();
}

UT_String SQ_PropertiesDlg::GetName() const { return m_nameEdit ? UT_String(m_nameEdit->text()) : UT_String(); }

void SQ_PropertiesDlg::SetBackgroundColor(const QColor& colour)
{
    if (m_backgroundColorPixmap)
        m_backgroundColorPixmap->SetColor(colour);
}

QColor SQ_PropertiesDlg::GetBackgroundColor() const
{
    return m_backgroundColorPixmap ? m_backgroundColorPixmap->GetColor() : QColor();
}
