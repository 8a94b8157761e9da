/*
 * Lets the user edit three positive whole numbers and can store them as preferences. The validator
 * limits what can be typed, and each edit by the user rechecks all three fields to enable or
 * disable the buttons. Getters read the fields directly, so the text in the controls is the only
 * state. Controls missing from the form are tolerated: setters skip them and getters answer 1.
 */
#include "app/preferences/PR_AnimationSettingsUI.h"

#include "core/settings/PR_Preferences.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The positive number the text reads as, else 0.
int PositiveValue(const QLineEdit* edit)
{
    // A missing edit, text that is no number, an overflow, zero and negative numbers all come out
    // as 0, so callers need a single test.
    if (edit == nullptr)
        return 0;
    bool ok = false;
    const int value = edit->text().toInt(&ok, 10);
    return ok && value > 0 ? value : 0;
}

int ValueOrOne(const QLineEdit* edit)
{
    const int value = PositiveValue(edit);
    return value > 0 ? value : 1;
}

} // namespace

PR_RangeIntValidator::PR_RangeIntValidator(int bottom, int top, QObject* parent)
    : QValidator(parent), m_bottom(bottom), m_top(top)
{
}

// With the range 1 to 2048, "204" is Acceptable, "2049" is Invalid and refused, and "0" is
// Intermediate. Empty text is Intermediate as well, so that a field can be cleared before
// retyping.
QValidator::State PR_RangeIntValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Intermediate;
    for (const QChar c : input)
        if (!c.isDigit() || c.unicode() > '9')
            return Invalid;
    bool ok = false;
    // The wide type lets numbers beyond int be compared with the top; those too long even for it
    // fail the conversion.
    const qlonglong value = input.toLongLong(&ok, 10);
    if (!ok || value > m_top)
        return Invalid;
    return value < m_bottom ? Intermediate : Acceptable;
}

PR_AnimationSettingsUI::PR_AnimationSettingsUI(PR_Preferences* preferences, QWidget* parent)
    : UI_DialogController(nullptr, "Animation Settings"), m_prefs(preferences)
{
    LoadDialog("forms/PR_AnimationSettingsDlg.ui", parent);
    QDialog* dialog = GetDialog();
    m_frameRate = dialog->findChild<QLineEdit*>("m_frameRateEdit");
    m_cameraWidth = dialog->findChild<QLineEdit*>("m_cameraWidthEdit");
    m_cameraHeight = dialog->findChild<QLineEdit*>("m_cameraHeightEdit");
    m_setAsDefault = dialog->findChild<QPushButton*>("m_setAsDefaultButton");

    const struct {
        QLineEdit* edit;
        int top;
    } edits[] = {{m_frameRate, 100}, {m_cameraWidth, 2048}, {m_cameraHeight, 2048}};
    for (const auto& e : edits) {
        if (e.edit == nullptr)
            continue;
        // The edit is the validator's parent and deletes it.
        e.edit->setValidator(new PR_RangeIntValidator(1, e.top, e.edit));
        // textEdited is emitted for typing, not for setText, so the setters do not refresh the
        // buttons.
        connect(e.edit, &QLineEdit::textEdited, this, &PR_AnimationSettingsUI::UpdateOKButton);
    }
    if (m_setAsDefault != nullptr)
        connect(m_setAsDefault, &QPushButton::clicked, this, &PR_AnimationSettingsUI::OnSetAsDefault);
    m_buttons = InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

PR_AnimationSettingsUI::~PR_AnimationSettingsUI() = default;

void PR_AnimationSettingsUI::SetFrameRate(int rate)
{
    if (m_frameRate != nullptr)
        m_frameRate->setText(QString::number(rate));
}

void PR_AnimationSettingsUI::SetCameraWidth(int width)
{
    if (m_cameraWidth != nullptr)
        m_cameraWidth->setText(QString::number(width));
}

void PR_AnimationSettingsUI::SetCameraHeight(int height)
{
    if (m_cameraHeight != nullptr)
        m_cameraHeight->setText(QString::number(height));
}

int PR_AnimationSettingsUI::GetFrameRate() const { return ValueOrOne(m_frameRate); }
int PR_AnimationSettingsUI::GetCameraWidth() const { return ValueOrOne(m_cameraWidth); }
int PR_AnimationSettingsUI::GetCameraHeight() const { return ValueOrOne(m_cameraHeight); }

bool PR_AnimationSettingsUI::CheckValidity() const
{
    // Only positivity is tested here; the upper limits are held by the validators during typing.
    return PositiveValue(m_frameRate) > 0 && PositiveValue(m_cameraWidth) > 0 && PositiveValue(m_cameraHeight) > 0;
}

void PR_AnimationSettingsUI::UpdateOKButton(const QString&)
{
    const bool valid = CheckValidity();
    if (m_buttons != nullptr)
        m_buttons->EnableBtnOK(valid);
    if (m_setAsDefault != nullptr)
        m_setAsDefault->setEnabled(valid);
}

void PR_AnimationSettingsUI::OnSetAsDefault()
{
    // Checked again because the setters can change a field without updating the button's enabled
    // state.
    if (!CheckValidity() || m_prefs == nullptr)
        return;
    m_prefs->SetAnimFrameRate(static_cast<unsigned int>(GetFrameRate()));
    m_prefs->m_cameraWidth = GetCameraWidth();
    m_prefs->m_cameraHeight = GetCameraHeight();
}
