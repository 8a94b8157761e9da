// The timeline's Import command: the user picks files, they are sorted by
// what imports them (vector art, importer plug-ins, everything else), the
// import options are asked when they matter, and the files come into the
// current scene at the global cell iterator as one "Insert Files" step.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_InsertFileCommand.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <exception>
#include <memory>

namespace {

// A free function has no tr() of its own, so the translation context is named by hand. It has to
// match the class name for these texts to be found beside those of the class.
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("TL_WebVorlLayerList", text)); }

// Every import kind of the open dialog: SWF movies, images, sounds, vector art, movies.
constexpr int kAllImportKinds = 0x11111;

// The main window is disabled while the file dialog runs, and enabled again
// however the dialog ends.
class DisabledWhile {
public:
    // A null window is accepted, and the destructor makes the same test.
    explicit DisabledWhile(QWidget* window) : m_window(window)
    {
        if (m_window)
            m_window->setEnabled(false);
    }
    ~DisabledWhile()
    {
        if (m_window)
            m_window->setEnabled(true);
    }
    // A copy would enable the window as soon as it was destroyed, while the original still meant
    // to keep it disabled.
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* m_window;
};

} // namespace

// Moves files out of the first list into the other two and returns the kinds found as
// UT_ImportOptionDlg bits. What stays in files is left for DC_InsertFileCommand. Without an
// importer nothing is moved and the result is 0.
int TL_WebVorlLayerList::SortImportFiles(std::vector<PL_FileSpec>& files, std::vector<PL_FileSpec>& vectorArt,
                                         std::vector<PL_FileSpec>& plugIns)
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    int kinds = 0;
    if (!importer)
        return kinds;
    // A file moved to its own list starts the walk again from the first file.
    for (size_t i = 0; i < files.size();) {
        const UT_String extension = files[i].GetExtension();
        // Tested before the plug-in formats, so an extension that both accept counts as vector
        // art.
        if (importer->IsFormatSupported(extension, DC_AbstractFileImporter::kVectorArt)) {
            vectorArt.push_back(files[i]);
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
            kinds |= UT_ImportOptionDlg::kLayeredDrawing;
            // Every restart follows a removal, so the walk ends. Files seen before are tested
            // again, which changes nothing because bits are only ever added.
            i = 0;
            continue;
        }
        if (importer->IsFormatSupported(extension, DC_AbstractFileImporter::kPlugInFormats)) {
            plugIns.push_back(files[i]);
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
            // A plug-in file raises the image bit too, so the dialog is asked for image options
            // even when no ordinary image was picked.
            kinds |= UT_ImportOptionDlg::kLayeredBitmap | UT_ImportOptionDlg::kImage;
            i = 0;
            continue;
        }
        // Only what comes before the first movie decides the image options.
        if ((kinds & UT_ImportOptionDlg::kMovie) == 0) {
            // An image followed by a movie sets both bits; a movie followed by an image sets only
            // kMovie. Vector art and plug-in files are still sorted out after a movie, since their
            // tests come earlier in the loop.
            if (importer->IsFormatSupported(extension, DC_AbstractFileImporter::kMovie))
                kinds |= UT_ImportOptionDlg::kMovie;
            else if (importer->IsFormatSupported(extension, DC_AbstractFileImporter::kImage))
                kinds |= UT_ImportOptionDlg::kImage;
        }
        ++i;
    }
    return kinds;
}

void TL_WebVorlLayerList::FileImport()
{
    // Works on the global project and, further down, the global cell iterator, not on the ones
    // this layer list holds.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr;
    if (!undo)
        return;
    if (!importer) {
        UT_WarningMessage(Tr("Files cannot be imported: no file importer is installed."));
        return;
    }

    UT_String filter;
    importer->GetAllFilterForImport(filter, kAllImportKinds);
    PL_FileSpec documents;
    documents.IFileSpec(PL_FileSpec::kDocumentsFolder);
    QWidget* mainWindow = GUT_MainWindow::Get();
    std::vector<PL_FileSpec> files;
    {
        // The inner block ends the guard's life as soon as the files are chosen, so the main
        // window is enabled again before it becomes the parent of the options dialog.
        DisabledWhile disabled(mainWindow);
        files = GUT_FileDialog::GetOpenFileName(true, documents, filter, nullptr, "LastImport", UT_String());
    }

    std::vector<PL_FileSpec> vectorArt, plugIns;
    // Afterwards files holds only what neither of the other lists took, and may be empty.
    const int kinds = SortImportFiles(files, vectorArt, plugIns);

    // The options without a dialog: full alpha, vector art flattened,
    // plug-in layers kept, images as they are.
    float alphaScale = 100.0f;
    bool keepVectorArtLayers = false;
    bool keepPlugInLayers = true;
    bool scaleImages = false;
    // With no bit set, for instance when no file matches a tested format, nothing is asked and the
    // defaults above apply. They also stay if Make returns no dialog.
    if (kinds != 0) {
        if (std::unique_ptr<UT_ImportOptionDlg> options = UT_ImportOptionDlg::Make(kinds, mainWindow)) {
            options->SetEnabled(kinds);
            // Cancelling leaves before the undo mark is opened, so there is nothing to roll back.
            if (!options->ExecOverriden())
                return;
            alphaScale = options->GetAlphaScale();
            keepVectorArtLayers = options->GetIllustratorLayerPreserve();
            keepPlugInLayers = options->GetPsdLayerPreserve();
            scaleImages = options->GetIfImageScaled();
        }
    }

    // Up to three separate imports follow. The mark gathers them into one step, and from here on
    // each path has to reach the cancel or close at the end.
    undo->OpenUndoMark();
    GUT_ProgressWnd progress(nullptr, "FileImport", false);
    progress.Hide();
    // Starts as true and is cleared by the first import that succeeds, so one success is enough to
    // keep the step.
    bool failed = true;
    try {
        if (!vectorArt.empty()) {
            GUT_AdvancedProgress advanced;
            const std::string picture = PL_Bundle::FindResource("icons", "progress_load.png");
            // A picture that cannot be found is replaced by an empty pixmap, and the import goes
            // on.
            advanced.Show(picture.empty() ? QPixmap() : QPixmap(QString::fromStdString(picture)),
                          Tr("Importing File"), Tr("Reading file structure..."), Tr("Completed..."), true);
            advanced.SetCancelMessage(Tr("Cancelling in progress..."),
                                      Tr("Please wait, this operation can take a long time..."));
            UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep,
                                       Tr("Please wait, this operation can take a long time..."));
            UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, Tr("Building Vector Drawing Objects..."));
            failed = !importer->AddAndInsertVectorArtFile(DC_AbstractFileImporter::kVectorArt, vectorArt,
                                                          keepVectorArtLayers, &advanced, true, true, false);
        }
        if (!plugIns.empty()) {
            const bool imported = importer->AddAndInsertVectorArtFile(DC_AbstractFileImporter::kPlugInFormats,
                                                                      plugIns, keepPlugInLayers, &progress, false,
                                                                      true, scaleImages);
            // An earlier success is never undone here: if the vector art came in and the plug-in
            // files did not, false && true stays false. If only the plug-in files came in, true &&
            // false gives false as well.
            failed = failed && !imported;
        }
        if (files.empty()) {
            importer->ShowError(Tr("Following errors occurred during insertion:"));
        } else {
            // The global iterator's scene is preferred and the project's current one is the
            // fallback. With neither, the remaining files are skipped and failed keeps its value.
            CDopeSheetObj* scene = AS_GlobalCellIteratorObservable.GetDopeSheet();
            if (!scene)
                scene = project->GetCurrentDopeSheet();
            if (scene) {
                progress.Show();
                DC_InsertFileCommand insert(project, true, AS_GlobalCellIteratorObservable, scene->GetDopeSheetId(),
                                            files, alphaScale, scaleImages, &progress);
                // A null reverse means nothing was inserted, so no undo entry is made and the
                // outcome of the earlier imports stands.
                if (UT_Command* inverse = insert.Execute()) {
                    undo->AddUndo(inverse, Tr("Insert Files"));
                    failed = false;
                }
            }
        }
    } catch (const std::exception& e) {
        // The exception stops here so that the undo mark is still settled below. If vector art was
        // already in when a later import threw, failed is false and that part is kept as an
        // undoable step.
        UT_ErrorMessage(UT_String(e.what()));
    }
    // Whatever the imports collected is shown before the list is emptied.
    if (!importer->GetErrors().empty())
        importer->ShowError(Tr("Following errors occurred during insertion:"));
    // The list belongs to the shared importer, so entries left in it would show up again at the
    // next import.
    importer->ClearError();
    if (failed)
        undo->CancelUndoMark();
    else
        undo->CloseUndoMark(Tr("Insert Files"));
    progress.Hide();
}
