/*
 * Shows the SWF settings and hands them back through plain setters and getters. The slider holds
 * the JPEG quality that is read back, and the text field mirrors it: slider moves rewrite the
 * text, and user edits move the slider without echoing back. Widgets the form lacks are skipped by
 * setters and read as 0 or false by getters.
 */
#include "export/dialogs/EX_FlashSettingsDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// Gives null when no child has both this name and this widget type, which is why the callers test
// each pointer.
template <class Widget>
Widget* Find(QDialog* dialog, const char* name)
{
    return dialog ? dialog->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

EX_FlashSettingsDialog::EX_FlashSettingsDialog(QWidget* parent) : UI_DialogController(nullptr, "Flash Settings")
{
    LoadDialog("forms/FlashSettings.ui", parent, true);
    QDialog* dialog = GetDialog();
    dialog->setWindowTitle(UT_LoadString(UT_String("SWF Settings"), "Localizable").ToQString());
    m_chProtect = Find<QCheckBox>(dialog, "m_chProtect");
    m_chExportClip = Find<QCheckBox>(dialog, "m_chExportClip");
    m_chExportPalette = Find<QCheckBox>(dialog, "m_chExportPalette");
    m_chCompress = Find<QCheckBox>(dialog, "m_chCompress");
    m_chIncludePreloader = Find<QCheckBox>(dialog, "m_chIncludePreloader");
    m_slJpegQuality = Find<QSlider>(dialog, "m_slJpegQuality");
    m_leJpegQuality = Find<QLineEdit>(dialog, "m_leJpegQuality");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_slJpegQuality) {
        // The range also limits values set by code, which SetJpegQuality relies on.
        m_slJpegQuality->setRange(0, 100);
        connect(m_slJpegQuality, &QSlider::valueChanged, this, &EX_FlashSettingsDialog::onSLJpegQualitySliderMoved);
    }
    if (m_leJpegQuality) {
        // The field is the validator's parent and deletes it.
        m_leJpegQuality->setValidator(new QIntValidator(0, 100, m_leJpegQuality));
        // textEdited fires for user edits only, so the setText done by the slider's slot does not
        // come back here. It fires at each keystroke: typing 85 moves the slider to 8, then to 85.
        connect(m_leJpegQuality, &QLineEdit::textEdited, this, &EX_FlashSettingsDialog::onLEJpegQualityKillFocus);
    }
}

EX_FlashSettingsDialog::~EX_FlashSettingsDialog() = default;

void EX_FlashSettingsDialog::onSLJpegQualitySliderMoved(int value)
{
    if (m_leJpegQuality)
        m_leJpegQuality->setText(QString::number(value));
}

void EX_FlashSettingsDialog::onLEJpegQualityKillFocus()
{
    if (!m_leJpegQuality || !m_slJpegQuality)
        return;
    bool number = false;
    const int value = m_leJpegQuality->text().toInt(&number, 10);
    // The text stays as typed; only the slider follows it.
    const QSignalBlocker quiet(m_slJpegQuality);
    // An emptied field sets the slider to 0 and stays empty. Without the blocker, valueChanged
    // would write "0" into it while the user is still typing.
    m_slJpegQuality->setValue(number ? value : 0);
}

void EX_FlashSettingsDialog::SetBox(QCheckBox* box, bool on)
{
    if (box)
        box->setChecked(on);
}

bool EX_FlashSettingsDialog::IsTicked(const QCheckBox* box) { return box && box->isChecked(); }

void EX_FlashSettingsDialog::SetJpegQuality(int quality)
{
    if (!m_slJpegQuality)
        return;
    // The slider clamps the value and the field is filled from the slider, not from the argument:
    // 150 shows and reads back as 100.
    m_slJpegQuality->setValue(quality);
    // A value the slider already had sends no signal: the field is set anyway.
    onSLJpegQualitySliderMoved(m_slJpegQuality->value());
}

// A value set for a box the form lacks is dropped, and its getter then gives false.
void EX_FlashSettingsDialog::SetProtectMovie(bool on) { SetBox(m_chProtect, on); }
void EX_FlashSettingsDialog::SetExportClip(bool on) { SetBox(m_chExportClip, on); }
void EX_FlashSettingsDialog::SetExportPalette(bool on) { SetBox(m_chExportPalette, on); }
void EX_FlashSettingsDialog::SetKompress(bool on) { SetBox(m_chCompress, on); }
void EX_FlashSettingsDialog::SetIncludePreloader(bool on) { SetBox(m_chIncludePreloader, on); }
int EX_FlashSettingsDialog::GetJpegQuality() const { return m_slJpegQuality ? m_slJpegQuality->value() : 0; }
bool EX_FlashSettingsDialog::GetProtectMovie() const { return IsTicked(m_chProtect); }
bool EX_FlashSettingsDialog::GetExportClip() const { return IsTicked(m_chExportClip); }
bool EX_FlashSettingsDialog::GetExportPalette() const { return IsTicked(m_chExportPalette); }
bool EX_FlashSettingsDialog::GetKompress() const { return IsTicked(m_chCompress); }
bool EX_FlashSettingsDialog::GetIncludePreloader() const { return IsTicked(m_chIncludePreloader); }
