/*
 * Runs the export form: it fills the lists from the exporters, restores the remembered choices,
 * keeps the controls consistent while the user works and, on OK, copies the result into members.
 * The widgets hold the live state; setExporter, OnCustomize and Accept read it into m_exporter,
 * m_format, the range and the rest. A format change drives the file extension, the launch box and
 * the movie and page flags, while a type or range click goes through UpdateInterface. Restoring
 * depends on order: the file and the format list must exist before OnExportFormatChange, and
 * initRange must run before the remembered range is applied. Preferences are written by Accept and
 * after a customisation.
 */
#include "export/dialogs/EX_ExportDialog.h"

#include "app/document/VZSDocument.h"
#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "core/base/UT_Logging.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/dialogs/EX_ExportPostOperations.h"
#include "export/dialogs/EX_OutputFile.h"
#include "export/dialogs/EX_FlashSettingsDialog.h"
#include "export/movie/EX_FlashExporter.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "motion/SPO_Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <exception>

namespace {

const UT_String kGroup("Export");
// The settings choice has a preference group of its own; everything else this dialog remembers
// goes under kGroup.
const UT_String kSettingsIndexGroup("ExportSettingsIndex");
const UT_String kSettingsIndexKey("index");
// These two values are the item data of the settings box, not its rows: Custom has data 2 but sits
// in row 1. Look rows up with findData and read the choice with currentData.
constexpr int kExportDefaultSettings = 0;
constexpr int kExportCustomSettings = 2;
constexpr unsigned long kMooV = EX_MovieExportComponent::kQuickTimeMovie;
constexpr unsigned long kM4V = EX_MovieExportComponent::kMPEG4;

// The upload targets are recognised by comparing the list's text with Tr of the same word, so
// filling and comparing must both go through this function.
QString Tr(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

template <class Widget>
Widget* Find(QDialog* dialog, const char* name)
{
    // Gives null when the form has no widget of that name and type. The rest of the class
    // therefore checks each widget pointer before using it.
    return dialog ? dialog->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

int LoadInt(const char* key, int defaultValue) { return PR_Preferences::LoadUserPref(kGroup, UT_String(key), defaultValue); }
void StoreInt(const char* key, int value) { PR_Preferences::StoreUserPref(kGroup, UT_String(key), value); }

// Settings passed in win. Otherwise the working document's settings are used, but only if that
// document holds this very project; for another project the result is null, so that one project is
// not exported with the settings of another.
SPO_SettingsMgr* WorkingSettings(CAnimationSetObj* project, SPO_SettingsMgr* given)
{
    if (given)
        return given;
    MainApplication* app = MainApplication::Instance();
    VZSDocument* doc = app ? app->GetWorkingDoc() : nullptr;
    return doc && doc->GetAnimationSet() == project ? doc->GetSPOSettingMgr() : nullptr;
}

void SetEnabled(QWidget* widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

bool IsChecked(const QAbstractButton* button) { return button && button->isChecked(); }

} // namespace

bool& EX_ExportDialog::KeptLaunchState()
{
    // One value shared by all dialogs of the run, so a tick kept by one dialog is still there for
    // the next. It starts false, and the constructor overwrites it from the preferences when the
    // format in force disables the box.
    static bool bLaunchState = false;
    return bLaunchState;
}

EX_ExportDialog::EX_ExportDialog(const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project,
                                 QWidget* parent, SPO_SettingsMgr* settings)
    : UI_DialogController(nullptr, "Export"),
      EX_ExportDialogInterface(exporters, project, WorkingSettings(project, settings))
{
    LoadDialog("forms/Export.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_browse = Find<QPushButton>(dialog, "browse");
    m_customize = Find<QPushButton>(dialog, "customize");
    m_filename = Find<QLineEdit>(dialog, "filename");
    m_exportFormat = Find<QComboBox>(dialog, "exportFormat");
    m_exportSettings = Find<QComboBox>(dialog, "exportSettings");
    m_from = Find<QLineEdit>(dialog, "from");
    m_to = Find<QLineEdit>(dialog, "to");
    m_exportTypeBox = Find<QGroupBox>(dialog, "exportType");
    m_exportRangeBox = Find<QGroupBox>(dialog, "exportRange");
    m_fullMovie = Find<QRadioButton>(dialog, "fullMovie");
    m_spCurrentScene = Find<QRadioButton>(dialog, "spCurrentScene");
    m_dmCurrentScene = Find<QRadioButton>(dialog, "dmCurrentScene");
    m_all = Find<QRadioButton>(dialog, "all");
    m_frameRange = Find<QRadioButton>(dialog, "frameRange");
    m_selection = Find<QRadioButton>(dialog, "selection");
    m_freeRange = Find<QRadioButton>(dialog, "freeRange");
    m_postExportOps = Find<QPushButton>(dialog, "postExportOps");
    m_launchPlayerBox = Find<QCheckBox>(dialog, "_launchPlayer");
    // The path may be typed as well as browsed for.
    if (m_filename)
        m_filename->setReadOnly(false);
    // The items are created here in code, whatever the form file lists, because SelectSettings
    // depends on their data values.
    if (m_exportSettings) {
        m_exportSettings->clear();
        m_exportSettings->addItem(Tr("Default"), kExportDefaultSettings);
        m_exportSettings->addItem(Tr("Custom"), kExportCustomSettings);
    }
    // Exclusive groups of their own: a button may be selected in none.
    m_typeGroup = new QButtonGroup(dialog);
    m_rangeGroup = new QButtonGroup(dialog);
    // The button ids are the export type constants themselves. CheckedId therefore yields a value
    // that can be stored in the preferences and handed back to Select unchanged.
    const std::pair<QRadioButton*, int> types[] = {
        {m_fullMovie, kWholeProject}, {m_spCurrentScene, kTimelineScene}, {m_dmCurrentScene, kExposureSheetScene}};
    for (const auto& [button, id] : types)
        if (button)
            m_typeGroup->addButton(button, id);
    const std::pair<QRadioButton*, int> ranges[] = {
        {m_all, kAllFrames}, {m_frameRange, kFrameRange}, {m_selection, kSelection}, {m_freeRange, kFreeRange}};
    for (const auto& [button, id] : ranges)
        if (button)
            m_rangeGroup->addButton(button, id);

    // A template cannot be exported as a whole project, so that button is hidden. The restored
    // type is adjusted further down to match, or a hidden button would end up selected.
    if (m_project && m_project->IsCurrDSaTemplate()) {
        if (m_fullMovie)
            m_fullMovie->hide();
        if (m_spCurrentScene)
            m_spCurrentScene->setText(QStringLiteral("Timeline"));
        if (m_dmCurrentScene)
            m_dmCurrentScene->setText(QStringLiteral("Exposure Sheet"));
    }

    if (m_browse)
        connect(m_browse, &QPushButton::clicked, this, &EX_ExportDialog::OnBrowse);
    if (m_filename)
        connect(m_filename, &QLineEdit::editingFinished, this, &EX_ExportDialog::filenameEdited);
    if (m_customize)
        connect(m_customize, &QPushButton::clicked, this, &EX_ExportDialog::OnCustomize);
    // QComboBox::activated reports choices by the user, not setCurrentIndex. Code that changes the
    // format itself must call OnExportFormatChange afterwards, as this constructor does.
    if (m_exportFormat)
        connect(m_exportFormat, &QComboBox::activated, this, &EX_ExportDialog::OnExportFormatChange);
    if (m_exportSettings)
        connect(m_exportSettings, &QComboBox::activated, this, &EX_ExportDialog::OnExportSettingsChange);
    if (m_from)
        connect(m_from, &QLineEdit::editingFinished, this, &EX_ExportDialog::rangeFromChanged);
    if (m_to)
        connect(m_to, &QLineEdit::editingFinished, this, &EX_ExportDialog::rangeToChanged);
    // idClicked is likewise not sent for setChecked. UpdateInterface can therefore move the
    // selection without calling itself again, but it has to be called by hand after Select.
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &EX_ExportDialog::UpdateInterface);
    connect(m_rangeGroup, &QButtonGroup::idClicked, this, &EX_ExportDialog::UpdateInterface);
    if (m_postExportOps)
        connect(m_postExportOps, &QPushButton::clicked, this, &EX_ExportDialog::OnPostExportOpsClicked);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    // Closed by its close box or Escape while the export polls: a cancel,
    // so that the wait ends.
    connect(dialog, &QDialog::rejected, this, [this] {
        // The test leaves a result that is already set alone; only a dialog still counted as open
        // is turned into a cancel.
        if (UI_DialogController::Result() == kStillOpen)
            Reject();
    });

    if (m_exportFormat) {
        // Formats not marked as listed are left out of the box but stay in m_exporterFormats,
        // where FindFormat still sees them. An upload target can thus use a 'MooV' format that the
        // user is not offered.
        for (const auto& [exporter, formats] : m_exporterFormats)
            for (const EX_ExporterBase::FormatInfo& f : formats)
                if (f.listed)
                    m_exportFormat->addItem(f.name.ToQString());
        m_exportFormat->addItem(Tr("YouTube"));
        m_exportFormat->addItem(Tr("Facebook"));
    }

    const UT_String path = PR_Preferences::LoadUserPref(kGroup, UT_String("UserPath"), UT_String());
    m_file = PL_FileSpec(path);
    // With no usable remembered path the file becomes "output" in the user's movies folder. Its
    // extension is added by OnExportFormatChange below.
    if (!m_file.IsValid()) {
        m_file.InitUserMoviesFolder();
        m_file.Add(UT_String("output"));
    }

    if (m_exportFormat) {
        const QString stored = PR_Preferences::LoadUserPref(kGroup, UT_String("Format"), UT_String()).ToQString();
        // The format is remembered by its displayed name and must match exactly, including case.
        // If the name is no longer in the list, findText gives -1 and the first entry is taken.
        const int at = m_exportFormat->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_exportFormat->setCurrentIndex(at >= 0 ? at : 0);
    }
    // Sets the exporter, format id, extension and launch box for the restored entry. It needs
    // m_file and the current list entry, so it cannot move up.
    OnExportFormatChange();

    // Any stored value other than 0 counts as Custom, so both 1 and 2 select the item whose data
    // is 2.
    SelectSettings(PR_Preferences::LoadUserPref(kSettingsIndexGroup, kSettingsIndexKey, kExportDefaultSettings) != 0
                       ? kExportCustomSettings
                       : kExportDefaultSettings);

    int type = LoadInt("type", kWholeProject);
    if (type == kWholeProject && m_project && m_project->IsCurrDSaTemplate())
        type = kTimelineScene;
    Select(m_typeGroup, type);
    Select(m_rangeGroup, LoadInt("range", kAllFrames));
    m_launchPlayer = LoadInt("launchPlayer", 1) != 0;
    m_exportHTML = LoadInt("exportHTML", 0) != 0;
    m_exportITunes = LoadInt("exportITunes", 0) != 0;

    // initRange comes first because its results serve as defaults for "start" and "end" when these
    // are loaded. validateRange then runs on the loaded numbers, since they may come from a
    // project of another length.
    initRange();
    m_rangeStart = LoadInt("start", m_rangeStart);
    m_rangeEnd = LoadInt("end", m_rangeEnd);
    validateRange();

    // A box the format disables keeps the remembered state for later.
    if (m_launchPlayerBox) {
        if (m_launchPlayerBox->isEnabled())
            m_launchPlayerBox->setChecked(m_launchPlayer);
        else
            KeptLaunchState() = m_launchPlayer;
    }
    // Select has set the buttons without a click, so the enabled states are brought into line
    // here.
    UpdateInterface();
    qCDebug(lcExport) << "ExportDialgo flags: " << dialog->windowFlags();
}

EX_ExportDialog::~EX_ExportDialog()
{
    // The form goes with the base class, after this part: a field losing
    // the focus then must not reach these slots.
    if (QDialog* dialog = GetDialog()) {
        // Disconnecting by receiver also drops the lambda on rejected, because it was connected
        // with this object as its context.
        dialog->disconnect(this);
        // findChildren searches the whole tree, so nested fields and the two button groups, which
        // are children of the form, are covered as well.
        for (QObject* child : dialog->findChildren<QObject*>())
            child->disconnect(this);
    }
}

bool EX_ExportDialog::Execute() { return Exec() == kAccepted; }

// Gives -1 when there is no group or when no button in it is checked. Accept may store that -1,
// and Select(-1) later restores the state with nothing checked.
int EX_ExportDialog::CheckedId(const QButtonGroup* group) const { return group ? group->checkedId() : -1; }

void EX_ExportDialog::Select(QButtonGroup* group, int id)
{
    if (!group)
        return;
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
        return;
    }
    // An id outside the group selects no button.
    if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one step. Without this the old button would stay selected for an unknown
        // id.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

void EX_ExportDialog::SelectSettings(int data)
{
    if (!m_exportSettings)
        return;
    // Translates the data value into a row: 2 is found in row 1. If no item carries the value, the
    // present choice stays.
    const int at = m_exportSettings->findData(data);
    if (at >= 0)
        m_exportSettings->setCurrentIndex(at);
}

// ---------------------------------------------------------------- range

void EX_ExportDialog::ShowRange()
{
    for (auto [field, value] : {std::pair{m_from, m_rangeStart}, std::pair{m_to, m_rangeEnd}}) {
        if (!field)
            continue;
        // The fields are being rewritten from the members here, so their change signals are held
        // back until the blocker goes out of scope at the end of the pass.
        const QSignalBlocker quiet(field);
        field->setText(QString::asprintf("%i", value));
    }
}

void EX_ExportDialog::initRange()
{
    m_rangeStart = 1;
    const int last = MaxRangeEnd();
    for (QLineEdit* field : {m_from, m_to})
        if (field) {
            // setValidator does not free the validator it replaces. Since the old one is a child
            // of the field, repeated calls would otherwise pile them up until the form is
            // destroyed.
            delete field->validator();
            field->setValidator(new QIntValidator(1, last, field));
        }
    // The base version works on the numbers only, as the fields are private to this class;
    // ShowRange then puts the numbers into them.
    EX_ExportDialogInterface::initRange();
    ShowRange();
}

void EX_ExportDialog::validateRange()
{
    // The base class may change m_rangeStart and m_rangeEnd, so both fields are rewritten
    // afterwards. Changing one end can therefore alter the text of the other.
    EX_ExportDialogInterface::validateRange();
    ShowRange();
}

void EX_ExportDialog::rangeFromChanged()
{
    // toInt gives 0 for an empty or non-numeric text. That 0 goes through validateRange before it
    // is shown again.
    if (m_from)
        m_rangeStart = m_from->text().toInt(nullptr, 10);
    validateRange();
}

void EX_ExportDialog::rangeToChanged()
{
    if (m_to)
        m_rangeEnd = m_to->text().toInt(nullptr, 10);
    validateRange();
}

// ---------------------------------------------------------------- type and range buttons

void EX_ExportDialog::UpdateInterface()
{
    // The type decides which range buttons make sense. A selected button that is about to be
    // disabled hands its selection to its counterpart, and the m_noRange check further down
    // catches the case where the counterpart is unavailable too.
    const int type = CheckedId(m_typeGroup);
    if (type == kTimelineScene) {
        // For the timeline m_noRange means that no free playback range is set. Example: with
        // "selection" checked and no free range, the check moves to m_freeRange here and then on
        // to m_all below, so no disabled button stays selected.
        m_noRange = !m_spSettings->IsPlaybackFreeRange();
        SetEnabled(m_selection, false);
        SetEnabled(m_freeRange, !m_noRange);
        if (IsChecked(m_selection) && m_freeRange)
            m_freeRange->setChecked(true);
    } else if (type == kExposureSheetScene) {
        // For the exposure sheet a single selected cell counts the same as no selection, so
        // "selection" is offered from two cells upwards.
        m_noRange = AS_GlobalCellIteratorObservable.IsOneCellSelection() ||
                    AS_GlobalCellIteratorObservable.IsEmptySelection();
        SetEnabled(m_selection, !m_noRange);
        SetEnabled(m_freeRange, false);
        if (IsChecked(m_freeRange) && m_selection)
            m_selection->setChecked(true);
    } else if (type == kWholeProject) {
        // A whole project has no partial range: "all" is forced, and the other three buttons end
        // up disabled, m_frameRange by the type test below.
        if (m_all)
            m_all->setChecked(true);
        SetEnabled(m_freeRange, false);
        SetEnabled(m_selection, false);
    }
    // Runs after the type branches because they may just have checked a button that has no range
    // behind it.
    if (m_noRange && (IsChecked(m_selection) || IsChecked(m_freeRange)) && m_all)
        m_all->setChecked(true);
    SetEnabled(m_frameRange, type != kWholeProject);
    // Read only now, when the selection is final: the two number fields can be edited solely for
    // an explicit frame range.
    const bool range = IsChecked(m_frameRange);
    SetEnabled(m_from, range);
    SetEnabled(m_to, range);
}

// ---------------------------------------------------------------- format

bool EX_ExportDialog::UploadTargetShown() const
{
    if (!m_exportFormat)
        return false;
    const QString text = m_exportFormat->currentText();
    return text == Tr("Facebook") || text == Tr("YouTube");
}

const EX_ExporterBase::FormatInfo* EX_ExportDialog::FindFormat(EX_ExporterBase** exporter) const
{
    // Searches the exporters in their given order and stops at the first match, so when two
    // formats share a name the earlier exporter gets it. The result points into m_exporterFormats
    // and is valid only while that container is unchanged.
    const bool upload = UploadTargetShown();
    const QString text = m_exportFormat ? m_exportFormat->currentText() : QString();
    for (const auto& [owner, formats] : m_exporterFormats)
        for (const EX_ExporterBase::FormatInfo& f : formats)
            if (upload ? f.formatId == kMooV : f.name.ToQString() == text) {
                if (exporter)
                    *exporter = owner;
                return &f;
            }
    return nullptr;
}

void EX_ExportDialog::OnExportFormatChange()
{
    // An upload always uses the default settings and offers neither customising nor further
    // operations, so those controls are locked. The other branch unlocks them when the user
    // returns to an ordinary format.
    if (UploadTargetShown()) {
        // Keep the box's state for a format that can be launched again.
        if (m_launchPlayerBox && m_launchPlayerBox->isEnabled())
            KeptLaunchState() = m_launchPlayerBox->isChecked();
        if (m_launchPlayerBox)
            m_launchPlayerBox->setChecked(false);
        SelectSettings(kExportDefaultSettings);
        SetEnabled(m_exportSettings, false);
        SetEnabled(m_postExportOps, false);
        SetEnabled(m_customize, false);
        m_uploadTarget = true;
    } else {
        SetEnabled(m_exportSettings, true);
        SetEnabled(m_postExportOps, true);
        SetEnabled(m_customize, true);
        m_uploadTarget = false;
    }
    const EX_ExporterBase::FormatInfo* f = FindFormat(nullptr);
    if (!f && m_uploadTarget) {
        // No movie format to upload: the exporter stays, the box stays off.
        updateLaunchPad();
        return;
    }
    if (f) {
        // The extension must be replaced before SetUserPath, which shows m_file as it then stands.
        // For an upload target f is the 'MooV' format, so the file gets that format's extension.
        m_file.SetExtension(f->extension);
        updateLaunchPad();
        SetUserPath();
        m_movieFormat = f->formatId == kMooV || f->formatId == kM4V;
        // The formats the page beside the movie is written for.
        const QString extension = f->extension.ToQString();
        m_htmlAvailable = extension == QLatin1String("swf") || extension == QLatin1String("mov");
    }
}

void EX_ExportDialog::OnExportSettingsChange() { updateLaunchPad(); }

void EX_ExportDialog::setExporter(bool& launchable)
{
    // When no format matches, launchable is false but m_exporter and m_format keep their earlier
    // values.
    launchable = false;
    EX_ExporterBase* exporter = nullptr;
    if (const EX_ExporterBase::FormatInfo* f = FindFormat(&exporter)) {
        m_exporter = exporter;
        m_format = f->formatId;
        launchable = f->launchable;
    }
}

void EX_ExportDialog::updateLaunchPad()
{
    bool& kept = KeptLaunchState();
    // The kept state is not updated here: OnExportFormatChange has already saved it and cleared
    // the box, so saving now would overwrite it with false.
    if (UploadTargetShown()) {
        m_launchable = false;
        if (m_launchPlayerBox) {
            m_launchPlayerBox->setEnabled(false);
            m_launchPlayerBox->setChecked(false);
        }
        setExporter(m_launchable);
        // setExporter has just put the movie format's own launchable flag into the member. An
        // upload leaves nothing to open in a player, so it is cleared again.
        m_launchable = false;
        return;
    }
    setExporter(m_launchable);
    if (!m_launchPlayerBox)
        return;
    if (m_launchable) {
        // The kept state is restored only when the box goes from disabled to enabled. A change
        // between two launchable formats thus leaves the user's present tick alone.
        if (!m_launchPlayerBox->isEnabled()) {
            m_launchPlayerBox->setEnabled(true);
            m_launchPlayerBox->setChecked(kept);
        }
        return;
    }
    // The tick is saved on the way from enabled to disabled only. Example: a ticked box meets a
    // format that cannot be launched, so kept becomes true and the box is cleared; the next
    // launchable format ticks it again. A second such format in a row skips this and cannot
    // replace kept with false.
    if (m_launchPlayerBox->isEnabled()) {
        kept = m_launchPlayerBox->isChecked();
        m_launchPlayerBox->setEnabled(false);
    }
    m_launchPlayerBox->setChecked(false);
}

void EX_ExportDialog::SetUserPath()
{
    // Accept compares the field with this same display form to notice typed text that has not been
    // taken over, so both must use the same call.
    if (m_filename)
        m_filename->setText(m_file.GetDisplayFilePath(true).ToQString());
}

void EX_ExportDialog::filenameEdited()
{
    if (!m_filename)
        return;
    // The typed text is resolved together with the present file and the format's extension;
    // without a matching format the extension passed is empty.
    const EX_ExporterBase::FormatInfo* f = FindFormat(nullptr);
    m_file = EX_TypedFile(m_filename->text(), m_file, f ? f->extension : UT_String());
    // A path that names no file stays as typed, for the warning on OK.
    if (m_file.IsValid())
        SetUserPath();
}

// ---------------------------------------------------------------- buttons

void EX_ExportDialog::OnBrowse()
{
    qCDebug(lcExport) << "EX_ExportDialog::OnBrowse() -->ExportDialgo flags: " << GetDialog()->windowFlags();
    MainApplication* app = MainApplication::Instance();
    QWidget* parent = app && app->MainWindow() ? static_cast<QWidget*>(app->MainWindow()) : GetDialog();
    // Works on a copy, because Up changes the object and m_file must still be intact if the user
    // cancels.
    PL_FileSpec folder(m_file);
    folder.Up();
    const PL_FileSpec chosen =
        GUT_FileDialog::GetSaveAsFileName(folder, m_file.GetName(true), UT_String(), m_file.GetExtension(), parent,
                                          "Export", UT_String(Tr("Save As")));
    if (!chosen.IsValid())
        return;
    m_file = chosen;
    SetUserPath();
}

void EX_ExportDialog::OnCustomize()
{
    // Brings the members up to date with the widgets before GetIterator fills the range, since
    // Accept, which normally does this, has not run yet.
    setExporter(m_launchable);
    if (m_exportSettings)
        m_settingsChoice = m_exportSettings->currentData().toInt();
    m_exportType = CheckedId(m_typeGroup);
    m_rangeKind = CheckedId(m_rangeGroup);
    if (m_from)
        m_rangeStart = m_from->text().toInt(nullptr, 10);
    if (m_to)
        m_rangeEnd = m_to->text().toInt(nullptr, 10);
    AS_SceneExportIterator range;
    GetIterator(range);
    const unsigned long format = m_format;
    const PL_FileSpec file = m_file;

    // Only these two exporter classes have settings to edit here; for any other exporter the
    // button does nothing.
    if (auto* movie = dynamic_cast<EX_QuickTimeExporter*>(m_exporter)) {
        Hide();
        bool accepted = false;
        // The form is hidden at this point. The exception is caught so that Show below is still
        // reached; otherwise the user would be left with an invisible dialog.
        try {
            accepted = movie->configureExport(format, file, range, nullptr, EX_ExporterBase::kCustomizationDialog, 0);
        } catch (const std::exception&) {
            accepted = false; // no component for the format: nothing to customise
        }
        // A cancelled settings window leaves the Default or Custom choice and the preferences as
        // they were.
        if (accepted) {
            SelectSettings(kExportCustomSettings);
            RememberCustomized();
        }
        Show();
    } else if (auto* swf = dynamic_cast<EX_FlashExporter*>(m_exporter)) {
        EX_FlashSettingsDialog settings(GetDialog() ? GetDialog()->parentWidget() : nullptr);
        swf->PrepareExport(format, file, range, nullptr, EX_ExporterBase::kCustomizationDialog, &settings, 0);
        SelectSettings(kExportCustomSettings);
        RememberCustomized();
        updateLaunchPad();
    }
}

void EX_ExportDialog::RememberCustomized()
{
    // The settings just stored belong to this format: the next export
    // dialog offers them again, even when this one is cancelled.
    if (m_exportFormat)
        PR_Preferences::StoreUserPref(kGroup, UT_String("Format"), UT_String(m_exportFormat->currentText()));
    PR_Preferences::StoreUserPref(kSettingsIndexGroup, kSettingsIndexKey, kExportCustomSettings);
}

void EX_ExportDialog::OnPostExportOpsClicked()
{
    // Builds two separate masks: what the format allows and what is currently chosen. A 'MooV'
    // format with the extension "mov" allows the media library and the page, and also the player
    // if it is launchable.
    int enabled = 0;
    if (m_launchable)
        enabled |= EX_ExportPostOperations::kLaunchPlayer;
    if (m_movieFormat)
        enabled |= EX_ExportPostOperations::kMediaLibrary;
    if (m_htmlAvailable)
        enabled |= EX_ExportPostOperations::kHTMLPage;
    int ticked = 0;
    if (m_launchPlayer)
        ticked |= EX_ExportPostOperations::kLaunchPlayer;
    if (m_exportHTML)
        ticked |= EX_ExportPostOperations::kHTMLPage;
    if (m_exportITunes)
        ticked |= EX_ExportPostOperations::kMediaLibrary;
    EX_ExportPostOperations operations(EX_ExportPostOperations::EnabledControlls(enabled),
                                       EX_ExportPostOperations::CheckedControlls(ticked), GetDialog());
    if (operations.Exec() != kAccepted)
        return;
    // Reached only after OK, so a cancel keeps both earlier choices. They are written to the
    // preferences when the export dialog itself is accepted.
    m_exportHTML = (operations.Ticked() & EX_ExportPostOperations::kHTMLPage) != 0;
    m_exportITunes = (operations.Ticked() & EX_ExportPostOperations::kMediaLibrary) != 0;
}

void EX_ExportDialog::Accept()
{
    // What the field shows is the file, typed or chosen.
    if (m_filename && m_filename->text() != m_file.GetDisplayFilePath(true).ToQString())
        filenameEdited();
    // A file that is no folder, in a folder that exists and takes files.
    const QString refusal = EX_OutputFileRefusal(m_file);
    // Refused before anything is stored: the dialog stays open with the user's entries, and the
    // preferences are untouched.
    if (!refusal.isEmpty()) {
        UT_WarningMessage(UT_String(refusal));
        return;
    }
    const QString path = m_file.GetFilePath().ToQString();

    const bool facebook = m_exportFormat && m_exportFormat->currentText() == Tr("Facebook");
    const bool youtube = m_exportFormat && m_exportFormat->currentText() == Tr("YouTube");
    // Built afresh from 0. The media library needs a movie format as well as the user's tick, and
    // it can be combined with one upload target. The page is not part of this mask;
    // HTMLPageAvailable and HTMLPageChosen report it.
    m_postExportOperations = 0;
    if (m_movieFormat && m_exportITunes)
        m_postExportOperations |= EX_ExporterBase::kMediaLibrary;
    if (facebook)
        m_postExportOperations |= EX_ExporterBase::kFacebook;
    else if (youtube)
        m_postExportOperations |= EX_ExporterBase::kYouTube;

    PR_Preferences::StoreUserPref(kGroup, UT_String("UserPath"), UT_String(QFileInfo(path).absoluteFilePath()));
    setExporter(m_launchable);
    // Stored as the displayed text, because that is what the constructor looks up with findText.
    if (m_exportFormat)
        PR_Preferences::StoreUserPref(kGroup, UT_String("Format"), UT_String(m_exportFormat->currentText()));
    const bool custom = m_exportSettings && m_exportSettings->currentData().toInt() != kExportDefaultSettings;
    PR_Preferences::StoreUserPref(kSettingsIndexGroup, kSettingsIndexKey,
                                  custom ? kExportCustomSettings : kExportDefaultSettings);
    // The member holds 0 or 1, whereas the preference written just above holds 0 or 2.
    m_settingsChoice = custom ? 1 : 0;

    m_exportType = CheckedId(m_typeGroup);
    m_rangeKind = CheckedId(m_rangeGroup);
    StoreInt("type", m_exportType);
    StoreInt("range", m_rangeKind);
    // The fields are read again because editingFinished is not sent for text the validator does
    // not accept, which would leave the members behind what is shown.
    if (m_from)
        m_rangeStart = m_from->text().toInt(nullptr, 10);
    if (m_to)
        m_rangeEnd = m_to->text().toInt(nullptr, 10);
    StoreInt("start", m_rangeStart);
    StoreInt("end", m_rangeEnd);
    const bool box = IsChecked(m_launchPlayerBox);
    StoreInt("launchPlayer", box ? 1 : 0);
    // Opening the result needs both the tick and a launchable format. For an upload target
    // setExporter above may have set m_launchable again, but its box is cleared, so this stays
    // false.
    m_launchPlayer = box && m_launchable;
    StoreInt("exportHTML", m_exportHTML ? 1 : 0);
    // The plain tick is stored even if the present format is no movie, so it is back for the next
    // format that allows it.
    StoreInt("exportITunes", m_exportITunes ? 1 : 0);
    // Comes last, once the members are complete, since this ends the dialog. The class name is
    // required: a plain Accept() would call this method again.
    UI_DialogController::Accept();
}
