/*
 * Fills a form loaded from a .ui file with the remembered import choices, narrows it to the kinds
 * of file being imported, and writes the choices back on acceptance. Two masks with the same bit
 * layout drive it: m_enabled says which kinds apply, m_checked holds the remembered ticks. The
 * constructor loads the form, then the preferences, then calls SetEnabled, which needs both. The
 * getters read the widgets, so they reflect ticks that Accept has not yet stored.
 */
#include "media/MMX_ImportOptionDlg.h"

#include "core/settings/PR_Preferences.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>

#include <algorithm>

namespace {

const char* const kGroup = "Import";
const char* const kCheckedKey = "checkedItems";
const char* const kAlphaKey = "alphaScale";

} // namespace

MMX_ImportOptionDlg::MMX_ImportOptionDlg(int enabled, QWidget* parent)
    : UI_DialogController(nullptr, "Import Options"), m_enabled(enabled)
{
    LoadDialog("forms/MMX_ImportOptionDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_alphaBox = dialog->findChild<QCheckBox*>(QStringLiteral("m_enableAlphaOverrideCheckBox"));
    m_alphaEdit = dialog->findChild<QLineEdit*>(QStringLiteral("m_alphaLineEdit"));
    m_illustratorBox = dialog->findChild<QCheckBox*>(QStringLiteral("preserveIllustratorLayers"));
    m_psdBox = dialog->findChild<QCheckBox*>(QStringLiteral("preservePSDLayers"));
    m_scaleBox = dialog->findChild<QCheckBox*>(QStringLiteral("scaleImageToPrgRes"));
    // The edit owns the validator. It restrains typing only: setText below bypasses it, so a
    // stored number outside 1..100 still appears.
    m_alphaEdit->setValidator(new QIntValidator(1, 100, m_alphaEdit));
    connect(m_alphaBox, &QCheckBox::toggled, m_alphaEdit, &QLineEdit::setEnabled);
    m_checked = PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String(kCheckedKey), m_checked);
    m_alphaEdit->setText(QString::number(PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String(kAlphaKey), 50)));
    SetEnabled(m_enabled);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

MMX_ImportOptionDlg::~MMX_ImportOptionDlg() = default;

bool MMX_ImportOptionDlg::ExecOverriden() { return Exec() == 1; }

QGroupBox* MMX_ImportOptionDlg::group(const char* name) const
{
    return GetDialog()->findChild<QGroupBox*>(QString::fromLatin1(name));
}

// May be called again with another mask: showing all the groups first brings back those hidden
// earlier. Ticks are reset from m_checked, so changes not yet accepted are lost. Mask 9 leaves the
// movie and image groups visible.
void MMX_ImportOptionDlg::SetEnabled(int mask)
{
    m_enabled = mask;
    const struct {
        const char* name;
        int bit;
    } groups[] = {{"movieOptions", kMovie}, {"groupBox", kLayeredDrawing}, {"gbPSDOptions", kLayeredBitmap},
                  {"gbImageOptions", kImage}};
    for (const auto& g : groups)
        if (QGroupBox* box = group(g.name))
            box->show();
    for (const auto& g : groups)
        if (QGroupBox* box = group(g.name); box && !(mask & g.bit))
            box->hide();
    const struct {
        QCheckBox* box;
        int bit;
    } boxes[] = {{m_illustratorBox, kLayeredDrawing}, {m_psdBox, kLayeredBitmap}, {m_scaleBox, kImage},
                 {m_alphaBox, kMovie}};
    for (const auto& b : boxes) {
        b.box->setEnabled((mask & b.bit) != 0);
        b.box->setChecked((m_checked & b.bit) != 0);
    }
    // toggled fires only on a change, so a box that was already unticked would not have disabled
    // the edit.
    m_alphaEdit->setEnabled(m_alphaBox->isChecked());
    // Qt raises the zero size to the dialog's minimum, which shrinks it around the groups still
    // visible.
    GetDialog()->resize(0, 0);
}

float MMX_ImportOptionDlg::GetAlphaScale() const
{
    if (!m_alphaBox->isChecked())
        return 100.0f;
    // toInt gives 0 for empty or non-numeric text; a stored 250 comes out as 100.
    return std::clamp(float(m_alphaEdit->text().toInt()), 0.0f, 100.0f);
}

// SetEnabled restores ticks on disabled boxes too, so the isEnabled test keeps a remembered tick
// from acting on an import it does not apply to.
bool MMX_ImportOptionDlg::GetIllustratorLayerPreserve() const
{
    return m_illustratorBox->isEnabled() && m_illustratorBox->isChecked();
}

bool MMX_ImportOptionDlg::GetPsdLayerPreserve() const
{
    return m_psdBox->isEnabled() && m_psdBox->isChecked();
}

bool MMX_ImportOptionDlg::GetIfImageScaled() const
{
    // The box reads "Keep images at their own size": ticked, each image pixel
    // is one pixel at the project's resolution (the importer scales the
    // element by the image's width over the camera's); unticked, the image
    // fits the camera frame as every element does unscaled.
    return m_scaleBox->isEnabled() && m_scaleBox->isChecked();
}

// With m_checked 10 and only the image box enabled and now unticked, bit 8 is dropped and bit 2
// carried over, so 2 is stored.
void MMX_ImportOptionDlg::Accept()
{
    int checked = 0;
    const struct {
        QCheckBox* box;
        int bit;
    } boxes[] = {{m_alphaBox, kMovie}, {m_illustratorBox, kLayeredDrawing}, {m_psdBox, kLayeredBitmap},
                 {m_scaleBox, kImage}};
    // A group that does not apply to this import keeps its earlier answer.
    for (const auto& b : boxes)
        if (b.box->isEnabled() ? b.box->isChecked() : (m_checked & b.bit) != 0)
            checked |= b.bit;
    m_checked = checked;
    PR_Preferences::StoreUserPref(UT_String(kGroup), UT_String(kCheckedKey), m_checked);
    // Stored even with the override unticked, so the percentage is there when it is next wanted.
    PR_Preferences::StoreUserPref(UT_String(kGroup), UT_String(kAlphaKey), m_alphaEdit->text().toInt());
    UI_DialogController::Accept();
}

// This slot and the three below do nothing on false; on true they discard an unaccepted tick in
// favour of m_checked.
void MMX_ImportOptionDlg::setAlphaEnabled(bool isEnabled)
{
    if (isEnabled)
        m_alphaBox->setChecked((m_checked & kMovie) != 0);
}

void MMX_ImportOptionDlg::setIllustrLayersEnabled(bool isEnabled)
{
    if (isEnabled)
        m_illustratorBox->setChecked((m_checked & kLayeredDrawing) != 0);
}

void MMX_ImportOptionDlg::setPsdLayersEnabled(bool isEnabled)
{
    if (isEnabled)
        m_psdBox->setChecked((m_checked & kLayeredBitmap) != 0);
}

void MMX_ImportOptionDlg::setScaleImageToPrgResEnabled(bool isEnabled)
{
    if (isEnabled)
        m_scaleBox->setChecked((m_checked & kImage) != 0);
}
