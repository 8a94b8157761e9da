/*
 * Copies preferences into the controls of a tabbed dialog and writes them back when it is
 * accepted, with a load and a save method per page. The constructor loads the form, looks controls
 * up by name, fills the pages and only then connects the signals, so filling does not set off the
 * handlers. Accepting first validates the scene-planning numbers, then asks the added pages to
 * save, and only after that stores the dialog's own pages. Shortcut edits work on a map held by
 * the dialog, which is handed to the registry on accept.
 */
#include "app/preferences/PR_PreferencesDlg.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"

#include "canvas/VS_CanvasObj.h"
#include "core/cache/UT_Cache.h"
#include "core/cache/UT_SimpleCacheMgr.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/commands/GUT_Action.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/widgets/UI_HotKeyButton.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>

#include <atomic>
#include <set>

namespace {

// Shown once per process, whatever dialog instance asks.
std::atomic<bool> g_fsaaNoteShown{false};

// Colours are stored with red in the lowest byte, then green, then blue: 0xFF8040 reads as red 64,
// green 128, blue 255.
QColor FromStored(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of FromStored: red 64, green 128, blue 255 gives 0xFF8040. Alpha is not kept.
int ToStored(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// Writes a dot whatever the user's language, as the edits' validators and the save expect. Two
// decimals are kept, so 0.256 shows as 0.26.
QString Decimal2(double value)
{
    return QString::asprintf("%.2f", value);
}

// The element kinds of the interface page's swatches.
struct LevelSwatch {
    const char* control;
    // Passed to GetLevelTypeColor on load and used as the index into m_levelColors on save. The
    // numbers do not follow the order of the table, and 6 has no swatch.
    int kind;
};
constexpr LevelSwatch kLevelSwatches[] = {
    {"m_drawingPixmap", 0}, {"m_imagesPixmap", 1},  {"m_soundsPixmap", 2}, {"m_pegsPixmap", 3},
    {"m_effectParametersPixmap", 8}, {"m_effectsPixmap", 7}, {"m_camerasPixmap", 4}, {"m_mediaPixmap", 5},
};

// The controls the dialog hides and never binds.
const char* const kHiddenControls[] = {
    "m_modeButtonGroup", "m_globalRadio", "m_drawingRadio", "m_scenePlanningRadio", "m_language",
    "m_languageLabel", "m_langChangeLabel", "m_d3dDisableHardwareAcceleration", "m_d3dDisableOverlay",
    "_styleComboBox", "_styleGroupBox", "_themePreviewLbl",
};

// The order must match the stored values in ValidateScenePlanningPage, which pairs the two arrays
// by index.
const char* const kScenePlanningEdits[] = {"m_defaultTensionEdit", "m_defaultContinuityEdit", "m_defaultBiasEdit"};

} // namespace

// Passing the box to the base class inserts the row into the list, which then owns it. The id is
// the key under which the row's shortcut is found, since the visible text need not be unique.
PR_CommandListItem::PR_CommandListItem(QListWidget* box, const QString& id, const QString& text)
    : QListWidgetItem(text, box), m_id(id)
{
}

PR_PreferencesDlg::PR_PreferencesDlg(PR_Preferences* preferences, UI_Accelerators* accelerators, QWidget* parent,
                                     const char* name)
    : UI_DialogController(nullptr, name), m_prefs(preferences), m_accelerators(accelerators)
{
    // The two maps mirror each other and must change together: the first serves the save, the
    // second the load.
    m_rendererIndexToType = {{0, 13}, {1, 14}};
    m_rendererTypeToIndex = {{13, 0}, {14, 1}};

    LoadDialog("forms/PR_PreferencesDlg.ui", parent);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));

    for (const char* hidden : kHiddenControls)
        if (QWidget* w = Find<QWidget>(hidden))
            w->hide();
    // The timeline swatch and the two tablet boxes below are hidden but still loaded and saved, so
    // accepting writes back the values they were filled with.
    if (QWidget* w = Find<QWidget>("m_timelinePixmap"))
        w->hide();
    if (QWidget* w = Find<QWidget>("m_timelineLabel"))
        w->hide();
    if (QWidget* w = Find<QWidget>("_tabletPCWacomPatchCheckBox"))
        w->hide();
    if (QWidget* w = Find<QWidget>("_tabletWintabSupport"))
        w->hide();

    // Looked up once the form is loaded and kept for the dialog's lifetime. A pointer stays null
    // when the form has no such control, so each use tests it.
    m_tabWidget = Find<QTabWidget>("m_tabWidget");
    m_scenePlanningPage = Find<QWidget>("m_scenePlanningPage");
    m_tensionEdit = Find<QLineEdit>("m_defaultTensionEdit");
    m_continuityEdit = Find<QLineEdit>("m_defaultContinuityEdit");
    m_biasEdit = Find<QLineEdit>("m_defaultBiasEdit");
    m_coordinateUnits = Find<QComboBox>("m_coordinateUnitsComboBox");
    m_showUnits = Find<QCheckBox>("m_showUnitsCheckBox");
    m_maxResolutionLabel = Find<QLabel>("_maxResolutionLabel");
    m_memUsageLabel = Find<QLabel>("_memUsageLabel");
    m_categoryCombo = Find<QComboBox>("m_categoryComboBox");
    m_commandList = Find<QListWidget>("m_commandListBox");
    m_newShortcutButton = Find<UI_HotKeyButton>("m_newShortcutButton");
    m_currentKeyLabel = Find<QLabel>("m_currentKeyLabel");
    m_descriptionLabel = Find<QLabel>("m_descriptionLabel");
    m_assignedText = Find<QTextEdit>("m_currentlyAssignedToTextEdit");
    m_overrideButton = Find<QPushButton>("m_shortcutOverrideButton");
    if (auto* box = Find<QGroupBox>("m_modeButtonGroup")) {
        // A group already inside the box is reused; otherwise a new one is made, owned by the box.
        m_modeGroup = box->findChild<QButtonGroup*>();
        if (m_modeGroup == nullptr)
            m_modeGroup = new QButtonGroup(box);
        const char* radios[] = {"m_globalRadio", "m_drawingRadio", "m_scenePlanningRadio"};
        // The ids 0 to 2 follow the order of the names; LoadShortcutsPage relies on 0 being the
        // global radio.
        for (int id = 0; id < 3; ++id)
            if (auto* radio = Find<QRadioButton>(radios[id]))
                m_modeGroup->addButton(radio, id);
    }

    // The scene-planning values: -1 to 1, with a dot whatever the user's language.
    for (const char* name : kScenePlanningEdits) {
        if (auto* edit = Find<QLineEdit>(name)) {
            // Standard notation refuses exponents such as "1e-1", and the C locale makes the dot
            // the decimal separator, in step with Decimal2 and SaveScenePlanningPage.
            auto* validator = new QDoubleValidator(-1.0, 1.0, 1000, edit);
            validator->setNotation(QDoubleValidator::StandardNotation);
            validator->setLocale(QLocale::c());
            edit->setValidator(validator);
        }
    }

    // There is nothing to override until OnShortcutChanged finds a conflict.
    if (m_overrideButton != nullptr)
        m_overrideButton->setEnabled(false);

    // The pages are filled before the connections below are made. Otherwise setting the bitmap
    // memory slider would run OnMemSliderChanged, which writes to the preferences.
    LoadGeneralPage();
    LoadShortcutsPage();
    LoadInterfacePage();
    LoadLightTablePage();
    LoadDisplayPage();
    LoadScenePlanningPage();

    // The pages the higher subsystems add, after the dialog's own.
    if (m_tabWidget != nullptr)
        for (const VZS_ComponentFactory::PreferencePage& page : VZS_ComponentFactory::Instance().preferencePages)
            if (QWidget* widget = page.create ? page.create(m_tabWidget) : nullptr) {
                // The save callback is kept beside its widget for Accept to call. A page with no
                // create function, or whose function returns null, gets no tab.
                m_tabWidget->addTab(widget, page.title);
                m_addedPages.push_back({widget, page.save});
            }

    if (m_tabWidget != nullptr) {
        // Selected before the connection, so that showing the first page does not run
        // OnPageChanged.
        m_tabWidget->setCurrentIndex(0);
        connect(m_tabWidget, &QTabWidget::currentChanged, this,
                [this](int index) { OnPageChanged(m_tabWidget->widget(index)); });
    }
    if (auto* b = Find<QPushButton>("m_globalLibraryBrowseButton"))
        connect(b, &QPushButton::clicked, this, &PR_PreferencesDlg::OnGlobalLibraryBrowseButtonClicked);
    if (auto* s = Find<QSlider>("m_texturesImagesSlider"))
        connect(s, &QSlider::valueChanged, this, &PR_PreferencesDlg::OnTextureResolutionChanged);
    if (auto* s = Find<QSlider>("m_bitmapMemoryUsageSlider"))
        connect(s, &QSlider::valueChanged, this, &PR_PreferencesDlg::OnMemSliderChanged);
    if (auto* c = Find<QCheckBox>("m_useFSAACheckBox"))
        connect(c, &QCheckBox::clicked, this, &PR_PreferencesDlg::OnFSAAClicked);
    if (auto* b = Find<QPushButton>("m_showAllTipsAgainButton"))
        connect(b, &QPushButton::clicked, this, &PR_PreferencesDlg::OnShowAllTipsAgainButtonClicked);
    // activated is emitted only when the user picks an entry, so LoadScenePlanningPage has to call
    // the handler itself after setting the index.
    if (m_coordinateUnits != nullptr)
        connect(m_coordinateUnits, &QComboBox::activated, this, &PR_PreferencesDlg::OnCoordinateUnitsComboBoxActivated);
    if (auto* c = Find<QComboBox>("_styleComboBox"))
        connect(c, &QComboBox::currentTextChanged, this, &PR_PreferencesDlg::OnStyleChanged);
    if (m_modeGroup != nullptr)
        connect(m_modeGroup, &QButtonGroup::idClicked, this, &PR_PreferencesDlg::OnModeChanged);
    if (m_categoryCombo != nullptr)
        connect(m_categoryCombo, &QComboBox::textActivated, this, &PR_PreferencesDlg::OnCategoryChanged);
    // currentItemChanged is also emitted when code moves the current row, which is why
    // OnCategoryChanged blocks the list's signals while refilling it.
    if (m_commandList != nullptr)
        connect(m_commandList, &QListWidget::currentItemChanged, this,
                [this](QListWidgetItem* current, QListWidgetItem*) { OnCommandChanged(current); });
    if (m_newShortcutButton != nullptr)
        connect(m_newShortcutButton, &UI_HotKeyButton::valueChanged, this, &PR_PreferencesDlg::OnShortcutChanged);
    if (m_overrideButton != nullptr)
        connect(m_overrideButton, &QPushButton::clicked, this, &PR_PreferencesDlg::OnShortcutOverride);
    if (auto* b = Find<QPushButton>("m_removeButton"))
        connect(b, &QPushButton::clicked, this, &PR_PreferencesDlg::OnRemoveButtonClicked);
    if (auto* b = Find<QPushButton>("m_resetAllButton"))
        connect(b, &QPushButton::clicked, this, &PR_PreferencesDlg::OnResetAllButtonClicked);
}

PR_PreferencesDlg::~PR_PreferencesDlg() = default;

// Searches the whole form by object name and type. The result is null when no form is loaded, the
// name is absent or the control is of another type.
template <class T>
T* PR_PreferencesDlg::Find(const char* name) const
{
    return GetDialog() != nullptr ? GetDialog()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// ---- helpers of the maps ----

int PR_PreferencesDlg::RendererIndexOf(int type)
{
    // A type outside the two known ones gives -1, whereas RendererTypeOf turns any index other
    // than 1 into 13.
    return type == 13 ? 0 : type == 14 ? 1 : -1;
}

int PR_PreferencesDlg::RendererTypeOf(int index)
{
    return index == 1 ? 14 : 13;
}

// Finds the largest step from 0 to 7 whose size, 16 << step, does not exceed the given amount. For
// 100, 16 << 2 is 64 and fits while 16 << 3 is 128 and does not, so the answer is 2. Amounts under
// 32 give 0, and those of 2048 or more give 7.
int PR_PreferencesDlg::MemorySliderValueOf(int megabytes)
{
    int value = 0;
    for (int v = 1; v <= 7; ++v)
        if ((16 << v) <= megabytes)
            value = v;
    return value;
}

QString PR_PreferencesDlg::MaxResolutionText(int sliderValue)
{
    const auto [w, h] = PR_Preferences::GetMaxBmpResFromSliderValue(sliderValue);
    // A negative width stands for no limit on the resolution.
    if (w < 0)
        return QStringLiteral("(Full)");
    return QString::asprintf("(%dx%d)", w, h);
}

void PR_PreferencesDlg::ResetFSAANoteForTests()
{
    // The flag outlives the dialog, so without this a second test in the same process would never
    // see the note.
    g_fsaaNoteShown = false;
}

// Returns an empty string when the user cancels, which the caller takes as no change.
QString PR_PreferencesDlg::ChooseFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(GetDialog(), QString(), start, QFileDialog::ShowDirsOnly);
}

// ---- closing ----

bool PR_PreferencesDlg::ValidateScenePlanningPage()
{
    // Changing the tab and running the message box below can lead back here through OnPageChanged.
    // The flag ends such a nested call before it can open a second message.
    if (m_validating)
        return true;
    // Same order as kScenePlanningEdits.
    const double stored[] = {m_prefs->m_tension, m_prefs->m_continuity, m_prefs->m_bias};
    bool reset = false;
    for (int i = 0; i < 3; ++i) {
        auto* edit = Find<QLineEdit>(kScenePlanningEdits[i]);
        if (edit == nullptr)
            continue;
        QString text = edit->text();
        int pos = 0;
        const QValidator* validator = edit->validator();
        // Only a complete number in range passes: an empty field, a lone "-" or "1.5" is reset.
        if (validator != nullptr && validator->validate(text, pos) == QValidator::Acceptable)
            continue;
        // The value put back is the one in the preferences, not the last valid text typed in this
        // dialog.
        edit->setText(Decimal2(stored[i]));
        reset = true;
    }
    // Reported after the loop, so several bad fields produce one message.
    if (!reset)
        return true;
    m_validating = true;
    if (m_tabWidget != nullptr && m_scenePlanningPage != nullptr)
        m_tabWidget->setCurrentWidget(m_scenePlanningPage);
    UT_MessageBox(UT_MessageHandler::kInformation, UT_String(tr("Invalid input")),
                  UT_String(tr("The value must remain between -1.0 and 1.0.")), UT_String(), UT_String(), UT_String());
    m_validating = false;
    // The fields hold the stored values again, but the answer is still false: Accept must stop so
    // that the user sees what was replaced before confirming.
    return false;
}

// The steps that can refuse come before the dialog's own saves, so a refusal leaves the dialog
// open with its own pages unsaved. The base class is called last, once everything is stored.
void PR_PreferencesDlg::Accept()
{
    if (!ValidateScenePlanningPage())
        return;
    // Pages are asked in the order they were added, and one without a save callback is passed
    // over. The first refusal ends the loop, though pages before it have already saved.
    for (const auto& [widget, save] : m_addedPages)
        if (save && !save(widget)) {
            // Brings the refusing page forward so that the user can see where the problem is.
            if (m_tabWidget != nullptr)
                m_tabWidget->setCurrentWidget(widget);
            return;
        }
    SaveGeneralPage();
    ApplyShortcuts();
    SaveInterfacePage();
    SaveLightTablePage();
    SaveDisplayPage();
    SaveScenePlanningPage();
    UI_DialogController::Accept();
}

// The signal arrives after the switch, so the page given is the new one. Arriving anywhere but on
// the scene-planning page triggers the check, which brings the user back there if a value was bad.
void PR_PreferencesDlg::OnPageChanged(QWidget* page)
{
    if (page != m_scenePlanningPage)
        ValidateScenePlanningPage();
}

// ---- general ----

void PR_PreferencesDlg::LoadGeneralPage()
{
    if (auto* e = Find<QLineEdit>("m_userNameEdit"))
        e->setText(m_prefs->m_userName.ToQString());
    if (auto* e = Find<QLineEdit>("m_copyrightEdit"))
        e->setText(m_prefs->m_copyright.ToQString());
    // A working copy that Browse replaces. The save stores this spec rather than the edit's text,
    // which holds only the display form of the path.
    m_globalLibrary = m_prefs->m_globalTemplatePath;
    if (auto* e = Find<QLineEdit>("m_globalLibraryEdit"))
        e->setText(m_globalLibrary.GetDisplayFilePath(true).ToQString());
    if (auto* c = Find<QComboBox>("m_atStartupCombo")) {
        const int value = m_prefs->PreferredStartup();
        // A stored value outside 0 to 4 selects the first entry.
        c->setCurrentIndex(value >= 0 && value <= 4 ? value : 0);
    }
    if (auto* c = Find<QCheckBox>("m_singleCellSelectionCheckBox"))
        c->setChecked(!m_prefs->m_oldTimelineSelection);
    if (auto* c = Find<QCheckBox>("m_autoSaveWorkspaceCheckBox"))
        c->setChecked(TUI_AutoSaveWorkspace());
}

// A control absent from the form leaves its preference as it was. The save methods of the other
// pages follow the same rule.
void PR_PreferencesDlg::SaveGeneralPage()
{
    if (auto* e = Find<QLineEdit>("m_userNameEdit"))
        m_prefs->m_userName = UT_String(e->text());
    if (auto* e = Find<QLineEdit>("m_copyrightEdit"))
        m_prefs->m_copyright = UT_String(e->text());
    m_prefs->m_globalTemplatePath = m_globalLibrary;
    if (auto* c = Find<QComboBox>("m_atStartupCombo"))
        m_prefs->SetPreferredStartup(c->currentIndex());
    if (auto* c = Find<QCheckBox>("m_singleCellSelectionCheckBox"))
        m_prefs->m_oldTimelineSelection = !c->isChecked();
    if (auto* c = Find<QCheckBox>("m_autoSaveWorkspaceCheckBox"))
        TUI_SetAutoSaveWorkspace(c->isChecked());
}

void PR_PreferencesDlg::OnGlobalLibraryBrowseButtonClicked()
{
    const QString folder = ChooseFolder(m_globalLibrary.GetFilePath().ToQString());
    // Cancelling keeps the current folder and skips the message.
    if (folder.isEmpty())
        return;
    // Only the working copy changes here; the preference follows in SaveGeneralPage.
    m_globalLibrary = PL_FileSpec(UT_String(folder));
    if (auto* e = Find<QLineEdit>("m_globalLibraryEdit"))
        e->setText(m_globalLibrary.GetDisplayFilePath(true).ToQString());
    UT_MessageBox(UT_MessageHandler::kInformation, UT_String(tr("Vorl Zask Studio")),
                  UT_String(tr("This change will be applied to all new animation sets.")), UT_String(), UT_String(),
                  UT_String());
}

void PR_PreferencesDlg::OnShowAllTipsAgainButtonClicked()
{
    ShowMeAllAnnoyingMessageAgain();
}

// ---- interface and light table ----

void PR_PreferencesDlg::LoadInterfacePage()
{
    for (const LevelSwatch& s : kLevelSwatches)
        if (auto* l = Find<UI_ColorLabel>(s.control))
            l->SetColor(FromStored(m_prefs->GetLevelTypeColor(s.kind)));
    if (auto* l = Find<UI_ColorLabel>("m_timelinePixmap"))
        l->SetColor(FromStored(m_prefs->m_timelineBGColor));
    if (auto* l = Find<UI_ColorLabel>("m_drawingCameraPixmap"))
        l->SetColor(FromStored(m_prefs->m_drawingViewBGColor));
    if (auto* c = Find<QComboBox>("m_timeMeasurementComboBox")) {
        // The stored unit counts from 1 and the combo from 0, so unit 2 selects index 1. A unit
        // with no entry selects the first.
        const int index = m_prefs->m_timeMeasurementUnit - 1;
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0);
    }
    if (auto* c = Find<QComboBox>("m_workspaceModeComboBox")) {
        // Here the stored mode equals the index, with no shift.
        const int index = m_prefs->LayoutMode();
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0);
    }
}

void PR_PreferencesDlg::SaveInterfacePage()
{
    for (const LevelSwatch& s : kLevelSwatches)
        if (auto* l = Find<UI_ColorLabel>(s.control))
            m_prefs->m_levelColors[s.kind] = ToStored(l->GetColor());
    if (auto* l = Find<UI_ColorLabel>("m_timelinePixmap"))
        m_prefs->m_timelineBGColor = ToStored(l->GetColor());
    if (auto* l = Find<UI_ColorLabel>("m_drawingCameraPixmap"))
        m_prefs->m_drawingViewBGColor = ToStored(l->GetColor());
    if (auto* c = Find<QComboBox>("m_timeMeasurementComboBox"))
        m_prefs->m_timeMeasurementUnit = c->currentIndex() + 1;
    if (auto* c = Find<QComboBox>("m_workspaceModeComboBox"))
        m_prefs->SetLayoutMode(c->currentIndex());
}

// These colours use the same packed form as the interface page's, so they too pass through
// FromStored and ToStored.
void PR_PreferencesDlg::LoadLightTablePage()
{
    if (auto* l = Find<UI_ColorLabel>("m_previousDrawingColorPixmap"))
        l->SetColor(FromStored(m_prefs->m_onionSkinColorBefore));
    if (auto* l = Find<UI_ColorLabel>("m_nextDrawingColorPixmap"))
        l->SetColor(FromStored(m_prefs->m_onionSkinColorAfter));
    if (auto* c = Find<QCheckBox>("m_enableColorShadingCheckBox"))
        c->setChecked(m_prefs->m_enableOSShade);
    if (auto* c = Find<QCheckBox>("_OSTransparent"))
        c->setChecked(m_prefs->m_enableOSTransparency);
    if (auto* c = Find<QCheckBox>("m_staticEnableShadeCheckBox"))
        c->setChecked(m_prefs->m_enableSLTShade);
    if (auto* c = Find<QCheckBox>("m_autoEnableShadeCheckBox"))
        c->setChecked(m_prefs->m_enableALTShade);
}

void PR_PreferencesDlg::SaveLightTablePage()
{
    if (auto* l = Find<UI_ColorLabel>("m_previousDrawingColorPixmap"))
        m_prefs->m_onionSkinColorBefore = ToStored(l->GetColor());
    if (auto* l = Find<UI_ColorLabel>("m_nextDrawingColorPixmap"))
        m_prefs->m_onionSkinColorAfter = ToStored(l->GetColor());
    if (auto* c = Find<QCheckBox>("m_enableColorShadingCheckBox"))
        m_prefs->m_enableOSShade = c->isChecked();
    if (auto* c = Find<QCheckBox>("_OSTransparent"))
        m_prefs->m_enableOSTransparency = c->isChecked();
    if (auto* c = Find<QCheckBox>("m_staticEnableShadeCheckBox"))
        m_prefs->m_enableSLTShade = c->isChecked();
    if (auto* c = Find<QCheckBox>("m_autoEnableShadeCheckBox"))
        m_prefs->m_enableALTShade = c->isChecked();
}

// ---- display ----

void PR_PreferencesDlg::LoadDisplayPage()
{
    if (auto* c = Find<QComboBox>("rendererType")) {
        const auto it = m_rendererTypeToIndex.find(m_prefs->RendererType());
        // A type missing from the map shows the first entry, and accepting then stores that
        // entry's type.
        c->setCurrentIndex(it != m_rendererTypeToIndex.end() ? it->second : 0);
    }
    // The stencil entry is the odd one: its box is ticked when the preference is false, and
    // SaveDisplayPage inverts it back.
    const struct {
        const char* control;
        bool value;
    } checks[] = {
        {"m_smoothTexturesCheckBox", m_prefs->m_smoothTextures},
        {"m_smoothToolsCheckBox", m_prefs->m_smoothTools},
        {"m_smoothPegsCheckBox", m_prefs->m_smoothPegs},
        {"m_useFSAACheckBox", m_prefs->m_openGLFSAA},
        {"m_useSmallTilesCheckBox", m_prefs->m_conservativeTextureManagement},
        {"_useStencilForPencils", !m_prefs->m_useStencilForPencils},
        {"_tabletEventsIgnored", m_prefs->m_tabletIgnored},
        {"_tabletEventsByQt", m_prefs->m_tabletHandledByQt},
        {"_tabletPCWacomPatchCheckBox", m_prefs->InverseTabletPCPortraitCoordinates()},
        {"_tabletWintabSupport", m_prefs->m_wintabSupport},
    };
    for (const auto& c : checks)
        if (auto* box = Find<QCheckBox>(c.control))
            box->setChecked(c.value);
    if (auto* s = Find<QSlider>("m_texturesImagesSlider")) {
        s->setValue(m_prefs->m_bitmapMaxResSliderValue);
        // Called directly to fill the label, because the slider's signal is not connected yet.
        OnTextureResolutionChanged(m_prefs->m_bitmapMaxResSliderValue);
    }
    if (auto* s = Find<QSlider>("m_memoryUsageSlider"))
        s->setValue(MemorySliderValueOf(m_prefs->m_polygonCacheMemory));
    // The label is written here instead of through OnMemSliderChanged, since that handler would
    // also set the preference. The slider holds a percentage while the label shows an amount:
    // 512000000 reads as 512 MB.
    if (auto* s = Find<QSlider>("m_bitmapMemoryUsageSlider")) {
        s->setValue(m_prefs->GetMaximumBitmapMemoryPercent());
        if (m_memUsageLabel != nullptr)
            m_memUsageLabel->setText(QStringLiteral("(~ %1 MB)").arg(m_prefs->GetMaximumBitmapMemory() / 1000000));
    }
}

void PR_PreferencesDlg::SaveDisplayPage()
{
    if (auto* c = Find<QComboBox>("rendererType")) {
        const auto it = m_rendererIndexToType.find(c->currentIndex());
        // An index with no type, such as -1 for no selection, is stored as 13.
        m_prefs->SetRendererType(it != m_rendererIndexToType.end() ? it->second : 13);
    }
    // Both old values must be taken before the controls are read into the preferences, or the
    // comparison further down would find no change.
    const int oldResolution = m_prefs->m_bitmapMaxResSliderValue;
    const bool oldSmallTiles = m_prefs->m_conservativeTextureManagement;
    if (auto* c = Find<QCheckBox>("m_smoothTexturesCheckBox"))
        m_prefs->m_smoothTextures = c->isChecked();
    if (auto* c = Find<QCheckBox>("m_smoothToolsCheckBox"))
        m_prefs->m_smoothTools = c->isChecked();
    if (auto* c = Find<QCheckBox>("m_smoothPegsCheckBox"))
        m_prefs->m_smoothPegs = c->isChecked();
    if (auto* c = Find<QCheckBox>("m_useFSAACheckBox"))
        m_prefs->m_openGLFSAA = c->isChecked();
    if (auto* c = Find<QCheckBox>("m_useSmallTilesCheckBox"))
        m_prefs->m_conservativeTextureManagement = c->isChecked();
    if (auto* c = Find<QCheckBox>("_useStencilForPencils"))
        m_prefs->m_useStencilForPencils = !c->isChecked();
    if (auto* c = Find<QCheckBox>("_tabletEventsIgnored"))
        m_prefs->m_tabletIgnored = c->isChecked();
    if (auto* c = Find<QCheckBox>("_tabletEventsByQt"))
        m_prefs->m_tabletHandledByQt = c->isChecked();
    if (auto* c = Find<QCheckBox>("_tabletPCWacomPatchCheckBox"))
        m_prefs->SetInverseTabletPCPortraitCoordinates(c->isChecked());
    if (auto* c = Find<QCheckBox>("_tabletWintabSupport"))
        m_prefs->m_wintabSupport = c->isChecked();
    if (auto* s = Find<QSlider>("m_texturesImagesSlider"))
        m_prefs->m_bitmapMaxResSliderValue = s->value();
    if (auto* s = Find<QSlider>("m_memoryUsageSlider"))
        m_prefs->m_polygonCacheMemory = 16 << s->value();
    if (auto* s = Find<QSlider>("m_bitmapMemoryUsageSlider"))
        m_prefs->SetMaximumBitmapMemoryPercent(s->value());

    // Textures made at the old size or tiling are stale.
    if (oldResolution != m_prefs->m_bitmapMaxResSliderValue ||
        oldSmallTiles != m_prefs->m_conservativeTextureManagement) {
        VS_CanvasObjManager::Instance().FlushAllTextures();
        UT_Cache::Instance()->RemoveSingleFile(UT_Cache::eBitmapBuffer);
    }
    // Kept outside the test above because the bitmap memory limit can change while texture size
    // and tiling stay the same.
    UT_SimpleCacheMgr::Instance()->SetMaximumTotalMemoryUsage(static_cast<long>(m_prefs->GetMaximumBitmapMemory()));
}

void PR_PreferencesDlg::OnTextureResolutionChanged(int value)
{
    if (m_maxResolutionLabel != nullptr)
        m_maxResolutionLabel->setText(MaxResolutionText(value));
}

void PR_PreferencesDlg::OnMemSliderChanged(int value)
{
    // Takes effect at once, and stays even when the dialog is cancelled.
    m_prefs->SetMaximumBitmapMemoryPercent(value);
    if (m_memUsageLabel != nullptr)
        m_memUsageLabel->setText(QStringLiteral("(~%1 MB)").arg(m_prefs->GetMaximumBitmapMemory() / 1000000));
}

void PR_PreferencesDlg::OnFSAAClicked()
{
    // exchange returns the previous value and sets the flag in one step, so only the first click
    // gets false and shows the note.
    if (g_fsaaNoteShown.exchange(true))
        return;
    UT_InfoMessage(UT_String(tr("This change only takes effect after restarting the application.")));
}

// ---- scene planning ----

void PR_PreferencesDlg::LoadScenePlanningPage()
{
    if (m_tensionEdit != nullptr)
        m_tensionEdit->setText(Decimal2(m_prefs->m_tension));
    if (m_continuityEdit != nullptr)
        m_continuityEdit->setText(Decimal2(m_prefs->m_continuity));
    if (m_biasEdit != nullptr)
        m_biasEdit->setText(Decimal2(m_prefs->m_bias));
    if (m_showUnits != nullptr)
        m_showUnits->setChecked(m_prefs->m_showUnits);
    if (m_coordinateUnits != nullptr) {
        const int unit = m_prefs->m_coordinateUnit;
        // The stored units are 0, 1 and 3 while the combo's indexes are 0, 1 and 2, so unit 3
        // selects index 2. Any other unit selects index 0.
        m_coordinateUnits->setCurrentIndex(unit == 1 ? 1 : unit == 3 ? 2 : 0);
        // Has to follow the setting of the show-units box above: for any index but 2 the handler
        // ticks the box, whatever the preference says.
        OnCoordinateUnitsComboBoxActivated(m_coordinateUnits->currentIndex());
    }
    const struct {
        const char* control;
        bool value;
    } checks[] = {
        {"m_createConstantKeyFrameCheckBox", m_prefs->m_createConstantKeyFrame},
        {"m_useBoxHighlightingCheckBox", m_prefs->m_useBoxHiliting},
        {"m_createLinearSplineCheckBox", m_prefs->m_useLinearSpline},
        {"m_selectionVisible", m_prefs->m_selectionAlwaysVisible},
    };
    for (const auto& c : checks)
        if (auto* box = Find<QCheckBox>(c.control))
            box->setChecked(c.value);
}

void PR_PreferencesDlg::SaveScenePlanningPage()
{
    const QLocale c = QLocale::c();
    if (m_tensionEdit != nullptr)
        m_prefs->m_tension = c.toDouble(m_tensionEdit->text());
    if (m_continuityEdit != nullptr)
        m_prefs->m_continuity = c.toDouble(m_continuityEdit->text());
    if (m_biasEdit != nullptr)
        m_prefs->m_bias = c.toDouble(m_biasEdit->text());
    if (m_coordinateUnits != nullptr) {
        // Indexed by the combo's position, the reverse of the mapping in LoadScenePlanningPage:
        // index 2 stores 3. An index outside the table stores 0.
        static const int units[] = {0, 1, 3};
        const int index = m_coordinateUnits->currentIndex();
        m_prefs->m_coordinateUnit = index >= 0 && index < 3 ? units[index] : 0;
    }
    if (m_showUnits != nullptr)
        m_prefs->m_showUnits = m_showUnits->isChecked();
    if (auto* b = Find<QCheckBox>("m_createConstantKeyFrameCheckBox"))
        m_prefs->m_createConstantKeyFrame = b->isChecked();
    if (auto* b = Find<QCheckBox>("m_useBoxHighlightingCheckBox"))
        m_prefs->m_useBoxHiliting = b->isChecked();
    if (auto* b = Find<QCheckBox>("m_createLinearSplineCheckBox"))
        m_prefs->m_useLinearSpline = b->isChecked();
    if (auto* b = Find<QCheckBox>("m_selectionVisible"))
        m_prefs->m_selectionAlwaysVisible = b->isChecked();
}

void PR_PreferencesDlg::OnCoordinateUnitsComboBoxActivated(int index)
{
    if (m_showUnits == nullptr)
        return;
    // Only fields may hide their unit.
    if (index == 2) {
        m_showUnits->setEnabled(true);
    } else {
        m_showUnits->setEnabled(false);
        // Ticked as well as disabled, so that the save stores true for these units. An earlier
        // unticked choice is lost when the user comes back to index 2.
        m_showUnits->setChecked(true);
    }
}

// ---- shortcuts ----

PR_CommandListItem* PR_PreferencesDlg::SelectedRow() const
{
    // Null when there is no list or no current row.
    return m_commandList != nullptr ? dynamic_cast<PR_CommandListItem*>(m_commandList->currentItem()) : nullptr;
}

void PR_PreferencesDlg::LoadShortcutsPage()
{
    // Fills the dialog's own map, where each action id leads to a pair of key sequence and mode.
    // The page edits this map until ApplyShortcuts passes it on.
    if (m_accelerators != nullptr)
        m_accelerators->GetKeySequenceMap(m_shortcuts);
    QAbstractButton* global = m_modeGroup != nullptr ? m_modeGroup->button(0) : nullptr;
    if (global != nullptr)
        global->setChecked(true);
    // Called directly because checking a radio from code does not emit idClicked. It fills the
    // categories, then the commands, then the details of the first command.
    OnModeChanged(0);
}

void PR_PreferencesDlg::OnModeChanged(int)
{
    // Only the global commands are listed, whichever mode was asked for.
    std::set<QString> categories;
    if (m_accelerators != nullptr)
        m_accelerators->GetCategories(UI_Accelerators::Global, categories);
    QString first;
    if (m_categoryCombo != nullptr) {
        // The combo stays silent while it is refilled; the chosen category is passed on once, by
        // the call at the end.
        const QSignalBlocker block(m_categoryCombo);
        m_categoryCombo->clear();
        for (const QString& c : categories)
            m_categoryCombo->addItem(c);
        // With no category the index is -1 and the current text is empty, so the command list is
        // then asked for an empty category.
        m_categoryCombo->setCurrentIndex(m_categoryCombo->count() > 0 ? 0 : -1);
        first = m_categoryCombo->currentText();
    } else if (!categories.empty()) {
        // Without a combo the first category of the sorted set is still listed.
        first = *categories.begin();
    }
    OnCategoryChanged(first);
}

void PR_PreferencesDlg::OnCategoryChanged(const QString& category)
{
    if (m_commandList == nullptr)
        return;
    {
        // Clearing, filling and sorting can each change the current row, and every change would
        // run OnCommandChanged on a half-built list. The inner block ends the silence before the
        // single call below.
        const QSignalBlocker block(m_commandList);
        m_commandList->clear();
        std::set<QString> ids;
        if (m_accelerators != nullptr)
            m_accelerators->GetActionIds(UI_Accelerators::Global, category, ids);
        for (const QString& id : ids) {
            // Ids come only from m_accelerators, so without a registry the loop makes no pass and
            // the pointer is not used. Ids with no action are left out of the list.
            GUT_Action* action = m_accelerators->GetAction(id);
            if (action == nullptr)
                continue;
            QString text = action->text();
            // Drops the mnemonic mark, so "&Open" is listed, and sorted, as "Open".
            text.remove('&');
            new PR_CommandListItem(m_commandList, id, text);
        }
        m_commandList->sortItems(Qt::AscendingOrder);
        if (m_commandList->count() > 0)
            m_commandList->setCurrentRow(0);
    }
    // Called even when the list is empty: the null item clears the details of the command shown
    // before.
    OnCommandChanged(m_commandList->currentItem());
}

// Redraws everything shown about the given command and forgets any pending conflict. The other
// shortcut handlers finish by calling it, so that the controls match the map; a null item blanks
// them.
void PR_PreferencesDlg::OnCommandChanged(QListWidgetItem* item)
{
    auto* row = dynamic_cast<PR_CommandListItem*>(item);
    QKeySequence keys;
    QString description;
    if (row != nullptr) {
        const auto it = m_shortcuts.find(row->GetId());
        // A command without an entry in the map shows an empty key sequence.
        if (it != m_shortcuts.end())
            keys = it->second.first;
        if (m_accelerators != nullptr)
            m_accelerators->GetActionDescription(row->GetId(), description);
    }
    if (m_newShortcutButton != nullptr)
        m_newShortcutButton->SetKeySequence(keys);
    if (m_descriptionLabel != nullptr)
        m_descriptionLabel->setText(description);
    // Taken from the button after it received the new keys, so the label shows them in the same
    // form.
    if (m_currentKeyLabel != nullptr && m_newShortcutButton != nullptr)
        m_currentKeyLabel->setText(m_newShortcutButton->text());
    if (m_assignedText != nullptr)
        m_assignedText->clear();
    // The conflict concerned the previous command or key; keeping it would let an override clear
    // the wrong entry.
    m_conflictId.clear();
    if (m_overrideButton != nullptr)
        m_overrideButton->setEnabled(false);
}

void PR_PreferencesDlg::OnShortcutChanged()
{
    // Switched off first, because a conflict found for the key typed before says nothing about
    // this one.
    if (m_overrideButton != nullptr)
        m_overrideButton->setEnabled(false);
    PR_CommandListItem* row = SelectedRow();
    if (row == nullptr || m_newShortcutButton == nullptr)
        return;
    const QKeySequence typed = m_newShortcutButton->KeySequence();
    if (UI_Accelerators::IsProhibited(typed)) {
        // The map is left unchanged, so the command keeps its present shortcut.
        if (m_assignedText != nullptr)
            m_assignedText->setPlainText(tr("Cant map to this key"));
        return;
    }
    const QString& selected = row->GetId();
    const auto self = m_shortcuts.find(selected);
    // A command not yet in the map is treated as global, the mode that conflicts with all others.
    const int selectedMode = self != m_shortcuts.end() ? self->second.second : UI_Accelerators::Global;
    // A global key conflicts with every mode; drawing and scene-planning keys
    // may coincide.
    QString conflict;
    for (const auto& [id, entry] : m_shortcuts) {
        if (id == selected || entry.first != typed)
            continue;
        // Modes 1 and 2 may share a key and are passed over, while 0 with 2, or 1 with 1, goes on
        // to count as a conflict.
        if (entry.second != 0 && selectedMode != 0 && entry.second != selectedMode)
            continue;
        // Only the first match in the map's order is reported and can be overridden.
        conflict = id;
        break;
    }
    if (!conflict.isEmpty()) {
        QString text;
        // The registry's description is preferred; when it is missing or empty, the action's own
        // text is shown.
        if (m_accelerators != nullptr && (!m_accelerators->GetActionDescription(conflict, text) || text.isEmpty())) {
            GUT_Action* action = m_accelerators->GetAction(conflict);
            text = action != nullptr ? action->text() : QString();
        }
        if (m_assignedText != nullptr)
            m_assignedText->setPlainText(text);
        // Remembered for OnShortcutOverride. Until that button is pressed the map stays as it was,
        // and the typed key exists only in the hot-key button.
        m_conflictId = conflict;
        if (m_overrideButton != nullptr)
            m_overrideButton->setEnabled(true);
        return;
    }
    // A free key goes into the map at once, without a confirming button.
    m_shortcuts[selected].first = typed;
    if (self == m_shortcuts.end())
        m_shortcuts[selected].second = UI_Accelerators::Global;
    // Updates the current-key label and clears any message left by an earlier attempt.
    OnCommandChanged(row);
}

void PR_PreferencesDlg::OnShortcutOverride()
{
    if (m_conflictId.isEmpty())
        return;
    // The other command loses its key and the selected one receives it, so the two do not end up
    // sharing it. The typed key can still be read from the button, since nothing has refreshed the
    // details after the conflict was found.
    m_shortcuts[m_conflictId].first = QKeySequence();
    PR_CommandListItem* row = SelectedRow();
    if (row != nullptr && m_newShortcutButton != nullptr)
        m_shortcuts[row->GetId()].first = m_newShortcutButton->KeySequence();
    // Also clears the conflict id and disables the button, so the same override cannot run twice.
    OnCommandChanged(row);
}

void PR_PreferencesDlg::OnRemoveButtonClicked()
{
    PR_CommandListItem* row = SelectedRow();
    // The entry stays with an empty sequence instead of being erased, so the map handed over on
    // accept still names this command.
    if (row != nullptr)
        m_shortcuts[row->GetId()].first = QKeySequence();
    OnCommandChanged(row);
}

void PR_PreferencesDlg::OnResetAllButtonClicked()
{
    if (m_accelerators != nullptr)
        m_accelerators->LoadFromDefaults(m_shortcuts);
    // Every entry may have changed, but only the selected command's key is on show, so refreshing
    // that row is enough.
    OnCommandChanged(SelectedRow());
}

void PR_PreferencesDlg::ApplyShortcuts()
{
    // Accept calls this after all checks have passed, so a refused accept does not hand over the
    // edited map.
    if (m_accelerators != nullptr)
        m_accelerators->LoadFromKeySequenceMap(m_shortcuts);
}
