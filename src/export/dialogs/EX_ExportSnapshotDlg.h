#pragma once
// The snapshot dialog (forms/ExportSnapshotDlg.ui): the output file (a save
// dialog behind "browse", remembered in "ExportSnapshot"/"UserPath") and the
// picture component's own settings window behind "customize". The export
// takes one frame: the current frame of the current scene.

#include "core/platform/PL_FileSpecs.h"
#include "export/EX_ExporterBase.h"
#include "gui/forms/UI_DialogController.h"

class AS_SceneExportIterator;
class CAnimationSetObj;
class EX_SnapshotExporter;
class QLineEdit;
class QPushButton;

class EX_ExportSnapshotDlg : public UI_DialogController {
    Q_OBJECT
public:
    EX_ExportSnapshotDlg(EX_SnapshotExporter* exporter, CAnimationSetObj* project, QWidget* parent);
    ~EX_ExportSnapshotDlg() override;

    void GetFileSpec(PL_FileSpec& out) const { out = m_file; }
    // The settings PrepareExport is given: those stored.
    EX_ExporterBase::Settings GetExporterSettings() const { return EX_ExporterBase::kStoredSettings; }
    void GetIterator(AS_SceneExportIterator& range) const;
    void SetUserPath();

public slots:
    void OnBrowse();
    void filenameChanged() { SetUserPath(); }
    // The path typed into the file field becomes the file.
    void filenameEdited();
    void Accept() override;
    void OnCustomize();

private:
    CAnimationSetObj* m_project;
    EX_SnapshotExporter* m_exporter;
    PL_FileSpec m_file;
    QPushButton* m_customize = nullptr;
    QLineEdit* m_filename = nullptr;
};
