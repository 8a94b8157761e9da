#pragma once
// The preferences dialog: pages of user preferences (general, interface
// colours, light table, display, scene planning) and the shortcut editor.
// Every control edits one value of PR_Preferences in memory, written to the
// store when the application ends. OK validates the scene-planning values,
// saves every page and applies the working shortcut map; Cancel drops
// everything except the bitmap-memory percentage, which follows its slider
// at once.

#include "core/platform/PL_FileSpecs.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QListWidgetItem>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class PR_Preferences;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class QTextEdit;
class UI_ColorLabel;
class UI_HotKeyButton;

// One row of the shortcut page's command list: the action's text and its id.
class PR_CommandListItem : public QListWidgetItem {
public:
    PR_CommandListItem(QListWidget* box, const QString& id, const QString& text);
    const QString& GetId() const { return m_id; }

private:
    QString m_id;
};

class PR_PreferencesDlg : public UI_DialogController {
    Q_OBJECT
public:
    PR_PreferencesDlg(PR_Preferences* preferences, UI_Accelerators* accelerators, QWidget* parent,
                      const char* name = nullptr);
    ~PR_PreferencesDlg() override;

    // The working copies, for the application and tests.
    const UI_Accelerators::KeySequenceMap& WorkingShortcuts() const { return m_shortcuts; }
    const QString& ConflictId() const { return m_conflictId; }
    const PL_FileSpec& WorkingGlobalLibrary() const { return m_globalLibrary; }

    // Index of the renderer combo for a renderer type (-1 when none) and back (13 when none).
    static int RendererIndexOf(int type);
    static int RendererTypeOf(int index);
    // Position of the polygon-memory slider for a stored size in megabytes.
    static int MemorySliderValueOf(int megabytes);
    // "(%dx%d)" or "(Full)".
    static QString MaxResolutionText(int sliderValue);
    // The restart note of the anti-aliasing option shows once per process;
    // tests start over.
    static void ResetFSAANoteForTests();

public slots:
    void Accept() override;

    void OnPageChanged(QWidget* page);
    void OnGlobalLibraryBrowseButtonClicked();
    void OnTextureResolutionChanged(int value);
    void OnMemSliderChanged(int value);
    void OnFSAAClicked();
    void OnShowAllTipsAgainButtonClicked();
    void OnCoordinateUnitsComboBoxActivated(int index);
    void OnStyleChanged(const QString&) {}

    // The shortcut page.
    void LoadShortcutsPage();
    void OnModeChanged(int id);
    void OnCategoryChanged(const QString& category);
    void OnCommandChanged(QListWidgetItem* row);
    void OnShortcutChanged();
    void OnShortcutOverride();
    void OnRemoveButtonClicked();
    void OnResetAllButtonClicked();

protected:
    // Asks for a folder; empty when the user cancelled.
    virtual QString ChooseFolder(const QString& start);

private:
    template <class T>
    T* Find(const char* name) const;
    bool ValidateScenePlanningPage();

    void LoadGeneralPage();
    void SaveGeneralPage();
    void LoadInterfacePage();
    void SaveInterfacePage();
    void LoadLightTablePage();
    void SaveLightTablePage();
    void LoadDisplayPage();
    void SaveDisplayPage();
    void LoadScenePlanningPage();
    void SaveScenePlanningPage();
    void ApplyShortcuts();
    PR_CommandListItem* SelectedRow() const;

    PR_Preferences* m_prefs;
    UI_Accelerators* m_accelerators;
    PL_FileSpec m_globalLibrary;
    std::map<int, int> m_rendererIndexToType;
    std::map<int, int> m_rendererTypeToIndex;
    UI_Accelerators::KeySequenceMap m_shortcuts;
    QString m_conflictId;
    bool m_validating = false;

    QTabWidget* m_tabWidget = nullptr;
    // The added pages and how each is saved.
    std::vector<std::pair<QWidget*, std::function<bool(QWidget*)>>> m_addedPages;
    QWidget* m_scenePlanningPage = nullptr;
    QLineEdit* m_tensionEdit = nullptr;
    QLineEdit* m_continuityEdit = nullptr;
    QLineEdit* m_biasEdit = nullptr;
    QComboBox* m_coordinateUnits = nullptr;
    QCheckBox* m_showUnits = nullptr;
    QLabel* m_maxResolutionLabel = nullptr;
    QLabel* m_memUsageLabel = nullptr;

    QButtonGroup* m_modeGroup = nullptr;
    QComboBox* m_categoryCombo = nullptr;
    QListWidget* m_commandList = nullptr;
    UI_HotKeyButton* m_newShortcutButton = nullptr;
    QLabel* m_currentKeyLabel = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QTextEdit* m_assignedText = nullptr;
    QPushButton* m_overrideButton = nullptr;
};
