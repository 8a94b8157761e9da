/*
 * Runs the new-project form on fields that it finds by object name, any of which a form may lack.
 * FinishCreate looks up and connects the fields and has to come first; InitializeContents then
 * builds the presets and shows the first one. Choosing a preset copies it into m_current, and
 * typing writes to m_current and moves the selection to Custom. CheckValidity follows each such
 * change and reports the result through a signal and the Create button. GetNewProjectParams and
 * SavePresetSettings read their numbers from m_current, not from the fields.
 */
#include "app/startup/SU_NewProjectWidget.h"

#include "app/preferences/PR_AnimationSettingsUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/fields/GUT_LineEdit.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <stdexcept>

namespace {

// No full stop, asterisk, slash, backslash, less-than, greater-than, colon,
// question mark, double quote or vertical bar anywhere, and no white space
// first or last. The middle part repeats with "*": PCRE2 reads "{,}" as
// literal text, which would refuse every ordinary name.
const char* const kNamePattern = R"(^[^\s.*/\\<>:?\"\|][^.*/\\<>:?\"\|]*[^\s.*/\\<>:?\"\|]$)";
const int kNameMaxLength = 90;

// When a form has no value field, or no list to choose from.
const char* const kCustomFrameRate = "12";
// Text, like the fields of SAniPreset. The three values equal the defaults in
// VZS_NewProjectParams, so change them together.
const char* const kCustomWidth = "500";
const char* const kCustomHeight = "375";

// Initialising this constant performs the registration, which lets the factory make the widget
// from its class name. The object name is set so that findChild can locate it.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("SU_NewProjectWidget", [](QWidget* parent, const QString& name) -> QWidget* {
        auto* w = new SU_NewProjectWidget(parent);
        w->setObjectName(name);
        return w;
    });
    return true;
}();

// The decimal number of a text; 0 for anything else.
int Number(const UT_String& text)
{
    bool ok = false;
    const int value = text.ToQString().toInt(&ok, 10);
    // Failure gives 0, which lies below every range used here, so "" or "12.5" fails the range
    // checks without separate handling.
    return ok ? value : 0;
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

UT_String Decimal(int value) { return UT_String(QString::number(value)); }

// A null field is skipped. setText does not emit textEdited, so showing a preset never reaches the
// OnEdit slots and cannot switch the selection to Custom.
void ShowValue(QLineEdit* field, const UT_String& value)
{
    // A field that already shows the value keeps its cursor and selection.
    const QString text = value.ToQString();
    if (field != nullptr && field->text() != text)
        field->setText(text);
}

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

} // namespace

SU_NewProjectWidget::SU_NewProjectWidget(QWidget* parent) : SU_NewProjectWidgetInterface(parent) {}

SU_NewProjectWidget::~SU_NewProjectWidget() = default;

// The child fields must already exist, as they are looked up once and the pointers kept. A second
// call would connect the signals again and make each slot run twice.
void SU_NewProjectWidget::FinishCreate(bool withCreate, bool)
{
    m_withCreate = withCreate;
    m_cmbPreset = findChild<QComboBox*>(QStringLiteral("m_cmbPreset"));
    m_projectName = findChild<QLineEdit*>(QStringLiteral("m_projectName"));
    m_frameRate = findChild<QLineEdit*>(QStringLiteral("m_frameRate"));
    m_width = findChild<QLineEdit*>(QStringLiteral("m_width"));
    m_height = findChild<QLineEdit*>(QStringLiteral("m_height"));
    m_btnCreate = findChild<QPushButton*>(QStringLiteral("m_btnCreate"));

    // Return and Enter act on the whole form (Create), not on one field.
    for (QLineEdit* field : {m_projectName, m_frameRate, m_width, m_height})
        if (auto* own = qobject_cast<GUT_LineEdit*>(field))
            own->SetReturnPassThrough(true);

    // The frame rate's bottom is 10, so that 1 to 9 stay typable on the
    // way to a larger number; the validity check accepts them.
    if (m_frameRate != nullptr) {
        m_frameRate->setValidator(new PR_RangeIntValidator(10, 100, m_frameRate));
        connect(m_frameRate, &QLineEdit::textEdited, this, &SU_NewProjectWidget::OnEditFrameRate);
    }
    if (m_width != nullptr) {
        m_width->setValidator(new PR_RangeIntValidator(1, 2048, m_width));
        connect(m_width, &QLineEdit::textEdited, this, &SU_NewProjectWidget::OnEditWidth);
    }
    if (m_height != nullptr) {
        m_height->setValidator(new PR_RangeIntValidator(1, 2048, m_height));
        connect(m_height, &QLineEdit::textEdited, this, &SU_NewProjectWidget::OnEditHeight);
    }
    if (m_projectName != nullptr) {
        const QRegularExpression pattern(QString::fromLatin1(kNamePattern));
        m_projectName->setValidator(new QRegularExpressionValidator(pattern, m_projectName));
        m_projectName->setMaxLength(kNameMaxLength);
    }

    UI_DialogController::LoadToolTips(this);

    // activated fires for the user's choice but not for setCurrentIndex, which is why the code
    // that moves the selection calls OnPresetSelChanged itself.
    if (m_cmbPreset != nullptr)
        connect(m_cmbPreset, &QComboBox::activated, this, &SU_NewProjectWidget::OnPresetSelChanged);
    if (m_projectName != nullptr)
        connect(m_projectName, &QLineEdit::textEdited, this, &SU_NewProjectWidget::OnEditProjectName);
    if (m_btnCreate != nullptr) {
        connect(m_btnCreate, &QPushButton::clicked, this, &SU_NewProjectWidget::OnCreateClicked);
        if (!withCreate)
            m_btnCreate->hide();
    }
}

void SU_NewProjectWidget::InitializeContents()
{
    if (m_cmbPreset != nullptr) {
        // May throw; the combo box then keeps its former items, and neither the name nor the
        // validity is updated.
        BuildPresets();
        m_cmbPreset->clear();
        // Items are added in the order of m_presets, so a combo box index is also an index into
        // the vector.
        for (const SAniPreset& preset : m_presets)
            m_cmbPreset->addItem(preset.text.ToQString());
        m_cmbPreset->setCurrentIndex(0);
        // The first preset is the most recent one when it was remembered, otherwise the default
        // one.
        OnPresetSelChanged(0);
    }
    if (m_projectName != nullptr) {
        m_projectName->setText(tr("Untitled"));
        m_projectName->setFocus();
        m_projectName->selectAll();
    }
    // The preset's check above ran before the name was set; the form's
    // Create and OK follow the values as shown.
    CheckValidity();
}

// The order of the list matters: OnEditPreset takes the last preset for Custom, so nothing may be
// added after it.
void SU_NewProjectWidget::BuildPresets()
{
    m_presets.clear();
    const PR_Preferences* prefs = PR_Preferences::GetInstance();

    // An empty name means that no preset has been remembered.
    if (!prefs->m_lastUsedPresetName.empty()) {
        SAniPreset recent;
        recent.id = prefs->m_lastUsedPresetName;
        recent.text = tr("Most Recent");
        recent.description = prefs->m_lastUsedPresetDesc;
        const int rate = prefs->m_lastUsedPresetFrameRate;
        const int width = prefs->m_lastUsedPresetCamWidth;
        const int height = prefs->m_lastUsedPresetCamHeight;
        // Each stored number is checked by itself. A rate of 0 with a size of 640 by 480 gives
        // "12", "640" and "480".
        recent.frameRate = InRange(rate, 1, 100) ? Decimal(rate) : UT_String(kCustomFrameRate);
        recent.width = InRange(width, 1, 2048) ? Decimal(width) : UT_String(kCustomWidth);
        recent.height = InRange(height, 1, 2048) ? Decimal(height) : UT_String(kCustomHeight);
        m_presets.push_back(recent);
    }

    SAniPreset defaults;
    defaults.id = "default";
    defaults.text = tr("Default");
    // The cast drops any fraction, so a rate of 23.9 would be shown as 23.
    defaults.frameRate = Decimal(static_cast<int>(prefs->GetAnimFrameRate()));
    defaults.width = Decimal(prefs->GetAnimCameraWidth());
    defaults.height = Decimal(prefs->GetAnimCameraHeight());
    defaults.description = tr("Default");
    m_presets.push_back(defaults);

    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(kPresetsFile));
    QFile file(path.ToQString());
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        Fail("cannot open animation preset definition file");
    QDomDocument document(QStringLiteral("projects_presets"));
    if (!document.setContent(&file))
        Fail("error while parsing animation preset definition file");
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("preset-def"))
        Fail("error while parsing animation preset definition file, invalid root element");

    // A value the preset leaves out is the one of the preset before it.
    SAniPreset working = defaults;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        // Comments and white space between the presets give a null element here, and elements with
        // other names are skipped as well.
        if (element.isNull() || element.tagName() != QLatin1String("preset"))
            continue;
        // A missing tag leaves the field as it was, which is how values carry over. If one preset
        // has width 640 and height 480 and the next gives just width 800, that one becomes 800 by
        // 480. The search covers nested elements too, and the first match counts.
        const auto read = [&element](const char* name, UT_String& field) {
            const QDomNodeList found = element.elementsByTagName(QString::fromLatin1(name));
            if (!found.isEmpty())
                field = found.item(0).toElement().text();
        };
        read("id", working.id);
        {
            const QDomNodeList found = element.elementsByTagName(QStringLiteral("text"));
            if (!found.isEmpty()) {
                const QByteArray source = found.item(0).toElement().text().toUtf8();
                // The file's text is the key for the translation in the context "Presets"; without
                // a translation it is shown as it stands. The bytes are held in a named variable
                // because translate reads them through a pointer.
                working.text = QCoreApplication::translate("Presets", source.constData());
            }
        }
        read("frameRate", working.frameRate);
        read("width", working.width);
        read("height", working.height);
        read("description", working.description);
        // working starts from the filled default preset, so a value can be empty here only through
        // an empty tag. Ranges are not checked: a width of 5000 is accepted into the list and left
        // to CheckValidity once the preset is selected.
        if (working.id.empty() || working.text.empty() || working.width.empty() || working.height.empty())
            Fail("error while parsing animation preset definition file, invalid element");
        m_presets.push_back(working);
    }

    SAniPreset custom;
    custom.id = "custom";
    custom.text = tr("Custom");
    custom.frameRate = kCustomFrameRate;
    custom.width = kCustomWidth;
    custom.height = kCustomHeight;
    custom.description = tr("Custom");
    m_presets.push_back(custom);
}

void SU_NewProjectWidget::GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const
{
    name = m_projectName != nullptr ? UT_String(m_projectName->text()) : UT_String();
    // A form without this field gets the fixed value, whatever preset is selected. With the field,
    // text that is no number comes back as 0, so callers should wait for a valid report before
    // they use the result.
    frameRate = m_frameRate != nullptr ? Number(m_current.frameRate) : Number(UT_String(kCustomFrameRate));
    width = m_width != nullptr ? Number(m_current.width) : Number(UT_String(kCustomWidth));
    height = m_height != nullptr ? Number(m_current.height) : Number(UT_String(kCustomHeight));
}

void SU_NewProjectWidget::SavePresetSettings() const
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    // BuildPresets reads these values back as the most recent preset, and offers it only if the id
    // is not empty. After typing in a form with a preset list, the id is that of Custom.
    prefs->m_lastUsedPresetName = m_current.id;
    prefs->m_lastUsedPresetDesc = m_current.description;
    prefs->m_lastUsedPresetFrameRate = Number(m_current.frameRate);
    prefs->m_lastUsedPresetCamWidth = Number(m_current.width);
    prefs->m_lastUsedPresetCamHeight = Number(m_current.height);
}

void SU_NewProjectWidget::OnSavePresetSettings() { SavePresetSettings(); }

void SU_NewProjectWidget::OnPresetSelChanged(int newSel)
{
    // Both sizes are checked because the combo box and m_presets are filled in separate steps and
    // can differ in length if building the presets threw.
    if (m_cmbPreset == nullptr || newSel < 0 || newSel >= m_cmbPreset->count() ||
        newSel >= static_cast<int>(m_presets.size()))
        return;
    const SAniPreset preset = m_presets[static_cast<size_t>(newSel)];
    // The caption is not copied, so m_current.text is not the name of the selected preset.
    m_current.id = preset.id;
    m_current.frameRate = preset.frameRate;
    m_current.width = preset.width;
    m_current.height = preset.height;
    m_current.description = preset.description;
    ShowValue(m_frameRate, preset.frameRate);
    ShowValue(m_width, preset.width);
    ShowValue(m_height, preset.height);
    m_cmbPreset->setToolTip(preset.description.ToQString());
    CheckValidity();
}

void SU_NewProjectWidget::OnEditFrameRate(QString newFR)
{
    // Stored as typed, even when out of range; CheckValidity judges it afterwards.
    m_current.frameRate = newFR;
    OnEditPreset();
}

void SU_NewProjectWidget::OnEditWidth(QString newW)
{
    m_current.width = newW;
    OnEditPreset();
}

void SU_NewProjectWidget::OnEditHeight(QString newH)
{
    m_current.height = newH;
    OnEditPreset();
}

// The name belongs to no preset, so the selection stays where it is.
void SU_NewProjectWidget::OnEditProjectName(QString) { CheckValidity(); }

// A typed value makes the selection Custom, whose values follow the typing.
void SU_NewProjectWidget::OnEditPreset()
{
    // Comes before the return below, so that a form without a preset list still gets its check.
    // With a list, OnPresetSelChanged checks again and the validity signal goes out twice.
    CheckValidity();
    if (m_cmbPreset == nullptr || m_presets.empty())
        return;
    // Custom takes over all three values, not just the typed one. Editing the width of a 640 by
    // 480 preset to 800 gives a Custom of 800 by 480.
    SAniPreset& custom = m_presets.back();
    custom.frameRate = m_current.frameRate;
    custom.width = m_current.width;
    custom.height = m_current.height;
    const int last = m_cmbPreset->count() - 1;
    m_cmbPreset->setCurrentIndex(last);
    // Copies the same values back into m_current along with Custom's id and description. The
    // fields already show them, so the cursor stays put while the user types.
    OnPresetSelChanged(last);
}

void SU_NewProjectWidget::CheckValidity()
{
    // A form without a name field is never valid.
    bool valid = m_projectName != nullptr && !m_projectName->text().isEmpty();
    // The numbers count only if the form has all three value fields. The limits are inclusive: a
    // rate of 1 or 100 passes, while 0, 101 or an empty text does not.
    if (valid && m_frameRate != nullptr && m_width != nullptr && m_height != nullptr)
        valid = InRange(Number(m_current.frameRate), 1, 100) && InRange(Number(m_current.width), 1, 2048) &&
                InRange(Number(m_current.height), 1, 2048);
    // Sent on every check, not just when the answer changes.
    emit ValidityOfParameters(valid);
    if (m_withCreate && m_btnCreate != nullptr)
        m_btnCreate->setEnabled(valid);
}

void SU_NewProjectWidget::OnCreateClicked(bool)
{
    if (m_withCreate)
        emit CreateClicked();
}

void SU_NewProjectWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Sent whether or not the values are valid, so the receiver has to decide if the project
        // may be created. The event is accepted to keep it from the parent widget; other keys are
        // ignored and travel on.
        emit KeyEnterPress();
        event->accept();
        return;
    }
    event->ignore();
}
