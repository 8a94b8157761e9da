#pragma once
// The export dialog (forms/Export.ui): output file, format (every listed
// format of the exporters given, then the upload targets YouTube and
// Facebook), settings preset, what to export and which frames, whether to
// open the result in a player, and the operations after the export. Every
// choice is remembered in the "Export" preferences when the user accepts,
// and choices that cannot be exported are disabled.

#include "export/dialogs/EX_ExportDialogInterface.h"
#include "gui/forms/UI_DialogController.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SPO_SettingsMgr;

class EX_ExportDialog : public UI_DialogController, public EX_ExportDialogInterface {
    Q_OBJECT
public:
    // settings: the project's scene-planning settings; null takes those of
    // the application's working document (a private set when there is none).
    EX_ExportDialog(const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project, QWidget* parent,
                    SPO_SettingsMgr* settings = nullptr);
    ~EX_ExportDialog() override;

    bool Execute() override;
    void Show() override { UI_DialogController::Show(); }
    void SetResult(int result) override { UI_DialogController::SetResult(result); }
    int GetResult() override { return UI_DialogController::Result(); }
    void initRange() override;
    void validateRange() override;

    void UpdateInterface();
    void setExporter(bool& launchable);
    void updateLaunchPad();
    void SetUserPath();

    bool HTMLPageAvailable() const { return m_htmlAvailable; }
    bool HTMLPageChosen() const { return m_exportHTML; }
    bool MediaLibraryChosen() const { return m_exportITunes; }
    bool IsMovieFormat() const { return m_movieFormat; }
    bool IsUploadTarget() const { return m_uploadTarget; }
    // The launch box's state kept while the box is disabled (one for the run).
    static bool& KeptLaunchState();

public slots:
    void Accept() override;
    void OnBrowse();
    void OnCustomize();
    void OnExportFormatChange();
    void OnExportSettingsChange();
    void OnPostExportOpsClicked();
    void rangeFromChanged();
    void rangeToChanged();
    void filenameChanged() { SetUserPath(); }
    // The path typed into the file field becomes the file.
    void filenameEdited();

private:
    // The chosen format: the first 'MooV' one for an upload target, else the
    // one named as the list's current text; null when none.
    const EX_ExporterBase::FormatInfo* FindFormat(EX_ExporterBase** exporter) const;
    bool UploadTargetShown() const;
    void SelectSettings(int data);
    int CheckedId(const QButtonGroup* group) const;
    void Select(QButtonGroup* group, int id);
    void ShowRange();
    void RememberCustomized();

    bool m_noRange = false;
    bool m_exportHTML = false;
    bool m_exportITunes = false;
    bool m_launchable = false;
    bool m_htmlAvailable = false;
    bool m_movieFormat = false;
    bool m_uploadTarget = false;

    QPushButton* m_browse = nullptr;
    QPushButton* m_customize = nullptr;
    QLineEdit* m_filename = nullptr;
    QComboBox* m_exportFormat = nullptr;
    QComboBox* m_exportSettings = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QGroupBox* m_exportTypeBox = nullptr;
    QGroupBox* m_exportRangeBox = nullptr;
    QRadioButton* m_fullMovie = nullptr;
    QRadioButton* m_spCurrentScene = nullptr;
    QRadioButton* m_dmCurrentScene = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_frameRange = nullptr;
    QRadioButton* m_selection = nullptr;
    QRadioButton* m_freeRange = nullptr;
    QPushButton* m_postExportOps = nullptr;
    QCheckBox* m_launchPlayerBox = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QButtonGroup* m_rangeGroup = nullptr;
};
