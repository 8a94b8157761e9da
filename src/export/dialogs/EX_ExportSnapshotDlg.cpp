/*
 * Lets the user choose the output file for a one-frame picture export and open the settings of the
 * picture component. m_file is the state the methods share: the constructor loads it, typing and
 * browsing replace it, and SetUserPath shows it in the field again. Accept takes in text not yet
 * applied, refuses an unusable file, and only then stores the path and closes. GetIterator can be
 * called at any time, as it works out the frame afresh on each call.
 */
#include "export/dialogs/EX_ExportSnapshotDlg.h"

#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "export/EX_SnapshotExporter.h"
#include "export/dialogs/EX_OutputFile.h"
#include "gui/dialogs/GUT_FileDialog.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace {

const UT_String kGroup("ExportSnapshot");
const UT_String kUserPathKey("UserPath");

QString Tr(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

} // namespace

EX_ExportSnapshotDlg::EX_ExportSnapshotDlg(EX_SnapshotExporter* exporter, CAnimationSetObj* project, QWidget* parent)
    : UI_DialogController(nullptr, "Export Snapshot"), m_project(project), m_exporter(exporter)
{
    LoadDialog("forms/ExportSnapshotDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    // Each widget is looked up by its object name and may be null, so its later uses are guarded.
    auto* browse = dialog->findChild<QPushButton*>(QStringLiteral("browse"));
    m_customize = dialog->findChild<QPushButton*>(QStringLiteral("customize"));
    m_filename = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    // The path may be typed as well as browsed for.
    if (m_filename) {
        m_filename->setReadOnly(false);
        connect(m_filename, &QLineEdit::editingFinished, this, &EX_ExportSnapshotDlg::filenameEdited);
    }
    if (browse)
        connect(browse, &QPushButton::clicked, this, &EX_ExportSnapshotDlg::OnBrowse);
    if (m_customize)
        connect(m_customize, &QPushButton::clicked, this, &EX_ExportSnapshotDlg::OnCustomize);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    // Closed by its close box or Escape while the export polls: a cancel.
    connect(dialog, &QDialog::rejected, this, [this] {
        // A rejected signal that arrives when the result is no longer 3 is ignored, so an outcome
        // already set is not overwritten.
        if (Result() == 3)
            Reject();
    });

    const UT_String stored = PR_Preferences::LoadUserPref(kGroup, kUserPathKey, UT_String());
    // With no stored path the file becomes "output" in the user's movies folder.
    if (stored.empty()) {
        m_file.InitUserMoviesFolder();
        m_file.Add(UT_String("output"));
    } else {
        m_file = PL_FileSpec(stored);
    }
    SetUserPath();
}

EX_ExportSnapshotDlg::~EX_ExportSnapshotDlg() = default;

void EX_ExportSnapshotDlg::SetUserPath()
{
    if (m_filename)
        m_filename->setText(m_file.GetDisplayFilePath(true).ToQString());
}

void EX_ExportSnapshotDlg::GetIterator(AS_SceneExportIterator& range) const
{
    AS_CellIterator it = AS_GlobalCellIteratorObservable;
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    // The local iterator is rebuilt only when its composition order differs from the scene's.
    // Without a project or a current scene it is used as it stands.
    if (scene && it.GetCompositionOrder() != scene->GetSPCompositionOrder())
        it.InitializeOnlyCompOrder(scene, scene->GetSPCompositionOrder());
    // Cell iterator frames count from 0 and the export range from 1: current frame 11 gives the
    // range 12 to 12, a single frame.
    const int frame = it.GetCurrentFrame() + 1;
    range.InitIterator(m_project, true, frame, frame);
}

void EX_ExportSnapshotDlg::filenameEdited()
{
    if (!m_filename)
        return;
    // The old file goes in with the text, so m_file must still hold it during this call.
    m_file = EX_TypedFile(m_filename->text(), m_file,
                          EX_SnapshotExporter::StoredExtension(EX_SnapshotExporter::kGraphicsExporter));
    // A path that names no file stays as typed, for the warning on OK.
    if (m_file.IsValid())
        SetUserPath();
}

void EX_ExportSnapshotDlg::Accept()
{
    // What the field shows is the file, typed or chosen.
    if (m_filename && m_filename->text() != m_file.GetDisplayFilePath(true).ToQString())
        filenameEdited();
    // A refusal leaves the dialog open and the preference unwritten, so the user can correct the
    // path.
    const QString refusal = EX_OutputFileRefusal(m_file);
    if (!refusal.isEmpty()) {
        UT_WarningMessage(UT_String(refusal));
        return;
    }
    // The full file path is stored, not the display form shown in the field.
    PR_Preferences::StoreUserPref(kGroup, kUserPathKey, m_file.GetFilePath());
    UI_DialogController::Accept();
}

void EX_ExportSnapshotDlg::OnBrowse()
{
    MainApplication* app = MainApplication::Instance();
    QWidget* parent = app && app->MainWindow() ? static_cast<QWidget*>(app->MainWindow()) : GetDialog();
    // Up works on a copy, so m_file still names the old file if no new one is chosen.
    PL_FileSpec folder(m_file);
    folder.Up();
    // The file dialog puts an extension on every name: that of the picture
    // format the settings choose.
    const PL_FileSpec chosen = GUT_FileDialog::GetSaveAsFileName(
        folder, m_file.GetName(true), UT_String(),
        EX_SnapshotExporter::StoredExtension(EX_SnapshotExporter::kGraphicsExporter), parent, "ExportSnapshot",
        UT_String(Tr("Save As")));
    // An invalid choice leaves both m_file and the field as they were.
    if (!chosen.IsValid())
        return;
    m_file = chosen;
    SetUserPath();
}

void EX_ExportSnapshotDlg::OnCustomize()
{
    if (!m_exporter)
        return;
    AS_SceneExportIterator range;
    GetIterator(range);
    // The dialog is out of sight while the component is configured. Catching the exception below
    // lets control reach Show, so the dialog also returns after a failure.
    Hide();
    try {
        m_exporter->configureExport(EX_SnapshotExporter::kGraphicsExporter, m_file, range, nullptr);
    } catch (const std::exception&) {
        // No picture component: there is nothing to set.
    }
    Show();
}
