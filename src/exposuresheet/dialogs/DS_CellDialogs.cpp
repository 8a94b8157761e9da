#include "exposuresheet/dialogs/DS_CellDialogs.h"

#include "core/platform/PL_FileSpecs.h"
#include "exposuresheet/dialogs/DS_DialogSupport.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

template <class T>
T* Find(QDialog* dialog, const char* name)
{
    return dialog != nullptr ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void SetSpin(QSpinBox* spin, int value)
{
    if (spin == nullptr)
        return;
    spin->setValue(value);
    spin->selectAll();
}

// The window manager sets a dialog's title in a bold face of its own, often
// larger than ours, between its frame buttons (icon, iconify, maximise,
// close): a dialog narrower than that shows its title cut.
void FitTitle(QDialog* dialog)
{
    if (dialog == nullptr)
        return;
    QFont font = dialog->font();
    font.setBold(true);
    if (font.pointSizeF() > 0 && font.pointSizeF() < 10)
        font.setPointSizeF(10);
    const QFontMetrics metrics(font);
    const int buttons = 4 * (metrics.height() + 8);
    const int width = metrics.horizontalAdvance(dialog->windowTitle()) * 5 / 4 + buttons + 24;
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), width));
}

} // namespace

// ---- create cells --------------------------------------------------------

CCreateCellDialog::CCreateCellDialog(bool namedAllowed, QWidget* parent)
    : UI_DialogController(nullptr, "Create Cell Dialog"), m_rememberedNamed(namedAllowed), m_namedAllowed(namedAllowed)
{
    LoadDialog("forms/DS_CreateCellDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_numberEdit = Find<QSpinBox>(dialog, "m_numberEdit");
    m_namedCheckBox = Find<QCheckBox>(dialog, "m_namedCheckBox");
    m_inAllElementsCheckBox = Find<QCheckBox>(dialog, "m_inAllElementsCheckBox");
    m_beforeButton = Find<QRadioButton>(dialog, "m_beforeButton");
    m_afterButton = Find<QRadioButton>(dialog, "m_afterButton");
    auto* box = Find<QGroupBox>(dialog, "m_buttonGroup1");
    m_placement = new QButtonGroup(box != nullptr ? static_cast<QObject*>(box) : dialog);
    m_placement->setExclusive(true);
    if (m_beforeButton != nullptr)
        m_placement->addButton(m_beforeButton, 0);
    if (m_afterButton != nullptr)
        m_placement->addButton(m_afterButton, 1);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));

    if (m_numberEdit != nullptr) {
        // Below the minimum first, so the box shows the minimum.
        m_numberEdit->setValue(0);
        m_numberEdit->setMinimum(1);
        m_numberEdit->setMaximum(999);
        m_numberEdit->selectAll();
    }
    if (m_namedCheckBox != nullptr) {
        m_namedCheckBox->setChecked(namedAllowed);
        m_namedCheckBox->setEnabled(namedAllowed);
    }
    if (m_inAllElementsCheckBox != nullptr) {
        m_inAllElementsCheckBox->setChecked(false);
        connect(m_inAllElementsCheckBox, &QCheckBox::toggled, this, &CCreateCellDialog::OnInAllElementsToggled);
    }
    SetBefore(true);
}

void CCreateCellDialog::SetBefore(bool before)
{
    QRadioButton* button = before ? m_beforeButton : m_afterButton;
    if (button != nullptr)
        button->setChecked(true);
}

bool CCreateCellDialog::GetBefore() const { return m_beforeButton != nullptr && m_beforeButton->isChecked(); }
void CCreateCellDialog::SetNumber(int count) { SetSpin(m_numberEdit, count); }
int CCreateCellDialog::GetNumber() const { return m_numberEdit != nullptr ? m_numberEdit->value() : 0; }

void CCreateCellDialog::SetNamed(bool named)
{
    if (m_namedCheckBox != nullptr)
        m_namedCheckBox->setChecked(named);
}

bool CCreateCellDialog::GetNamed() const { return m_namedCheckBox != nullptr && m_namedCheckBox->isChecked(); }

bool CCreateCellDialog::GetInAllElements() const
{
    return m_inAllElementsCheckBox != nullptr && m_inAllElementsCheckBox->isChecked();
}

void CCreateCellDialog::OnInAllElementsToggled()
{
    if (m_namedCheckBox == nullptr)
        return;
    // Alternates on its own flag, not on the box.
    if (!m_inAllActive)
        m_rememberedNamed = m_namedCheckBox->isChecked();
    if (m_namedAllowed) {
        if (m_inAllActive) {
            m_namedCheckBox->setChecked(m_rememberedNamed);
            m_namedCheckBox->setEnabled(true);
            m_inAllActive = false;
        } else {
            m_namedCheckBox->setChecked(false);
            m_namedCheckBox->setEnabled(false);
            m_inAllActive = true;
        }
    } else {
        m_namedCheckBox->setChecked(false);
    }
}

// ---- set exposure ----------------------------------------------------------

CExposureDialog::CExposureDialog(QWidget* parent) : UI_DialogController(nullptr, "Set Exposure Dialog")
{
    LoadDialog("forms/DS_ExposureDlg.ui", parent, true);
    m_framesEdit = Find<QSpinBox>(GetDialog(), "m_framesEdit");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_framesEdit != nullptr) {
        m_framesEdit->setRange(1, 999);
        m_framesEdit->selectAll();
    }
}

void CExposureDialog::SetFrames(int frames) { SetSpin(m_framesEdit, frames); }
int CExposureDialog::GetFrames() const { return m_framesEdit != nullptr ? m_framesEdit->value() : 0; }

// ---- extend exposure -------------------------------------------------------

DS_ExtendExposureDlg::DS_ExtendExposureDlg(int startFrame, QWidget* parent)
    : UI_DialogController(nullptr, "Extend Exposure Dialog"), m_firstFrame(startFrame + 1)
{
    LoadDialog("forms/DS_ExtendExposureDlg.ui", parent, true);
    m_frameEdit = Find<QSpinBox>(GetDialog(), "m_frameEdit");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_frameEdit != nullptr)
        m_frameEdit->setRange(static_cast<int>(uiMinFrames), static_cast<int>(uiMaxFrames));
    FitTitle(GetDialog());
}

int DS_ExtendExposureDlg::GetFrame() const { return m_frameEdit != nullptr ? m_frameEdit->value() : 0; }
void DS_ExtendExposureDlg::SetFrame(int frame) { SetSpin(m_frameEdit, frame); }

void DS_ExtendExposureDlg::setMaxValue(unsigned int maximum)
{
    if (maximum == 0)
        maximum = uiMinFrames;
    else if (maximum > uiMaxFrames)
        maximum = uiMaxFrames;
    if (m_frameEdit != nullptr)
        m_frameEdit->setMaximum(static_cast<int>(maximum));
}

void DS_ExtendExposureDlg::Accept()
{
    if (GetFrame() >= m_firstFrame) {
        UI_DialogController::Accept();
        return;
    }
    const UT_String format(tr("Frame number must be greater or equal to %1$d"));
    DS_Dialogs::Refuse(tr("Error"), UT_FormatMessage(format.c_str(), m_firstFrame).ToQString());
}

// ---- create cycle ----------------------------------------------------------

DS_CreateCycleDlg::DS_CreateCycleDlg(QWidget* parent) : UI_DialogController(nullptr, "Create Cycle Dialog")
{
    LoadDialog("forms/DS_CreateCycleDlg.ui", parent, true);
    m_cycleEdit = Find<QSpinBox>(GetDialog(), "m_cycleEdit");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_cycleEdit != nullptr) {
        m_cycleEdit->setRange(2, 100);
        m_cycleEdit->selectAll();
    }
}

int DS_CreateCycleDlg::GetCycle() const { return m_cycleEdit != nullptr ? m_cycleEdit->value() : 0; }

// ---- rename a cell's drawing -----------------------------------------------

CRenameCellDlg::CRenameCellDlg(bool drawingElement, QWidget* parent)
    : UI_DialogController(nullptr, "Rename Cell Dialog")
{
    LoadDialog("forms/DS_RenameCellDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_nameLabel = Find<QLabel>(dialog, "m_nameLabel");
    m_nameEdit = Find<QLineEdit>(dialog, "m_nameEdit");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_nameEdit != nullptr)
        m_nameEdit->setValidator(DS_Dialogs::MakeElementNameValidator(m_nameEdit));
    if (!drawingElement) {
        dialog->setWindowTitle(tr("Rename Image"));
        if (m_nameLabel != nullptr)
            m_nameLabel->setText(tr("Image Name:"));
    }
}

void CRenameCellDlg::SetName(const UT_String& name)
{
    if (m_nameEdit != nullptr) {
        m_nameEdit->setText(name.ToQString());
        m_nameEdit->selectAll();
    }
}

UT_String CRenameCellDlg::GetName() const { return m_nameEdit != nullptr ? UT_String(m_nameEdit->text()) : UT_String(); }

void CRenameCellDlg::Accept()
{
    const UT_String name = DS_Dialogs::TrimEdit(m_nameEdit);
    if (!ValidateVZSName(name))
        DS_Dialogs::Refuse(tr("Error"), tr("Invalid character : \\ / : * ? < > \" | ."));
    else if (!name.empty())
        UI_DialogController::Accept();
    else
        DS_Dialogs::Refuse(tr("Error"), tr("The name of the cell cannot be empty."));
}
