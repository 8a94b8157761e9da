// The controller's insertion of outside files and scans: it picks the files,
// builds the progress windows and undo steps and hands the work to the
// installed importer, vectoriser and scanner session. What an operation
// inserted is one undo step; what failed is listed after it.
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "exposuresheet/dialogs/DS_ImportKeyingDlg.h"
#include "exposuresheet/dialogs/DS_ImportVectorizeDlg.h"
#include "exposuresheet/window/CDopeSheetView.h"

#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "bitmap/IMA_Filters.h"
#include "bitmap/IM_BmpVectorize.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/SE_SoundBuffer.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "gui/resource/RM_CursorManager.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/DS_VectorizeCommands.h"
#include "sheetcommands/acquire/DC_ImportImageCommand.h"
#include "sheetcommands/acquire/UT_BitmapAccumulator.h"
#include "sheetcommands/acquire/UT_TWAIN.h"

#include <QCoreApplication>
#include <QPixmap>

#include <memory>

namespace {

// Kept as source text and translated at each use, so it follows the language in force at that
// moment.
const char* const kInsertErrors = "Following errors occurred during insertion:";

// The context is fixed to the controller's name, so these free functions share its translations.
// Qt hands back the English source text when it finds no translation.
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DS_DopeSheetViewImpl", text)); }

QWidget* MainWindowWidget()
{
    // Null comes back when no application object exists, and the dialogs then get no parent.
    if (MainApplication* app = MainApplication::Instance())
        return reinterpret_cast<QWidget*>(app->MainWindow());
    return nullptr;
}

PL_FileSpec SpecialFolder(PL_FileSpec::SpecialFolderType type)
{
    PL_FileSpec folder;
    folder.IFileSpec(type);
    return folder;
}

// Gives null both without a project and for a project without an undo manager, so one test of the
// result at the top of an operation covers both cases.
UT_UndoRedoManager* Undo(CAnimationSetObj* project) { return project ? project->GetUndoRedoManager() : nullptr; }

// The pointer can be null while no media framework is installed, so callers test it before they
// call MediaInitialize on it.
SE_SoundPlayerManagerAbstract* Media() { return SE_SoundPlayerManagerAbstract::m_impl; }

// The commands are disabled while their provider is not installed; one
// reached all the same (a key pressed before the validators ran), or whose
// provider fails as it starts, says why nothing happens.
void SayNoImporter() { UT_WarningMessage(Tr("Files cannot be imported: no file importer is installed.")); }
void SayNoVectorizer() { UT_WarningMessage(Tr("Images cannot be vectorised: no vectoriser is installed.")); }
void SayNoImageReader() { UT_WarningMessage(Tr("Images cannot be imported: the image reader could not start.")); }
void SayNoMedia() { UT_WarningMessage(Tr("Movies and sounds cannot be imported: the media framework could not start.")); }
void SayVectorizerFailed() { UT_WarningMessage(Tr("The vectoriser could not read the chosen images.")); }

} // namespace

// Returns the scanner session, or null when none can be made. Whether a session existed has to be
// asked before CreateInstance, since afterwards the two cases look alike. A borrowed session is
// not stored in m_twain, so the next call goes through CreateInstance again and the controller
// does not delete what it did not make.
UT_TWAIN* DS_DopeSheetViewImpl::twain()
{
    if (m_twain)
        return m_twain.get();
    const bool existed = UT_TWAIN::Instance() != nullptr;
    UT_TWAIN* session = UT_TWAIN::CreateInstance();
    // A session made here is this controller's; one made elsewhere stays its maker's.
    if (session && !existed)
        m_twain.reset(session);
    return session;
}

// Splits the chosen files into layered and plain ones, imports each group through its own importer
// call, and wraps both in one undo mark. All the early returns come before the mark is opened, so
// the open and close calls stay paired.
void DS_DopeSheetViewImpl::DopeSheetImportImages()
{
    BM_System* system = BM_System::GetInstance();
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    // Without an undo manager nothing is imported, because the changes could not be recorded.
    if (!Undo(project))
        return;
    if (!importer) {
        SayNoImporter();
        return;
    }
    // Initialising the image system comes before the dialog, since the file filter is asked from
    // it next.
    if (!system || !system->Initialize()) {
        SayNoImageReader();
        return;
    }
    UT_String extension, filter;
    system->GetExtensionAndFilterForImport(extension, filter);
    std::vector<PL_FileSpec> images = GUT_FileDialog::GetOpenFileName(
        true, SpecialFolder(PL_FileSpec::kPicturesFolder), filter, MainWindowWidget(), "ImageImport", UT_String());
    if (images.empty())
        return;
    // Layered files go to their own list; the scan starts again after each move.
    std::vector<PL_FileSpec> layered;
    // Erasing shifts the later indexes, so the scan restarts after each move. With files A, B and
    // C, where B and C are layered, the first pass moves B, the second finds C at index 1, and the
    // third moves nothing and ends the loop. That leaves A in one list and B, C in the other, each
    // in the order chosen.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < images.size(); ++i)
            if (importer->IsFormatSupported(images[i].GetExtension(), DC_AbstractFileImporter::kSetLayeredBitmaps)) {
                layered.push_back(images[i]);
                images.erase(images.begin() + static_cast<std::ptrdiff_t>(i));
                moved = true;
                break;
            }
    }
    UT_UndoRedoManager* undo = Undo(project);
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // From here to CloseUndoMark there must be no return, or the mark would stay open.
    undo->OpenUndoMark();
    GUT_ProgressWnd progress(nullptr, "Import", true);
    if (!layered.empty()) {
        // The importer fills this command with what it changed. The undo manager takes it over
        // through release() when it holds something; an empty one is deleted at the end of the
        // block.
        auto complex = std::make_unique<UT_ComplexCommand>();
        importer->AddAndInsertIllustratorFile(DC_AbstractFileImporter::kSetLayeredBitmaps, layered,
                                                               false, complex.get(), cursor, true, &progress, true,
                                                               false, false, false);
        if (!complex->IsEmpty())
            undo->AddUndo(complex.release(), Tr("Insert Files"));
    }
    if (!images.empty()) {
        auto complex = std::make_unique<UT_ComplexCommand>();
        GUT_ProgressWnd imageProgress(MainWindowWidget(), "Import", true);
        // What was inserted stays, even when a later file failed: it goes
        // into the mark, which is then recorded rather than thrown away.
        importer->ImportImageFile(images, cursor, complex.get(), true, &imageProgress, false);
        if (!complex->IsEmpty())
            undo->AddUndo(complex.release(), Tr("Insert Files"));
    }
    // The mark holds exactly what changed, failed files or not: one step
    // when anything changed, nothing when nothing did.
    undo->CloseUndoMark(Tr("Insert Files"));
    // Errors are listed after the mark is closed, so whatever was inserted is already recorded
    // when the user reads them.
    importer->ShowError(Tr(kInsertErrors));
}

// Imports drawings through the installed plug-in formats and then returns the cursor to where it
// stood. The importer gets no command to fill here, so the undo mark around the call is what
// gathers the changes into one step.
void DS_DopeSheetViewImpl::DopeSheetImportFromPlugin()
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!Undo(project))
        return;
    if (!importer) {
        SayNoImporter();
        return;
    }
    const std::vector<PL_FileSpec> files =
        GUT_FileDialog::GetOpenFileName(true, SpecialFolder(PL_FileSpec::kDocumentsFolder),
                                        importer->GetAllDrawingImportersDialogFilter(), MainWindowWidget(),
                                        "PluginImport", UT_String());
    if (files.empty())
        return;
    UT_AnnoyingInfoMessage(Tr("It is possible to import a Illustrator file while preserving the layers by using "
                              "\"Import File...\" in File menu."));
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // A copy, not a reference: the import works on the shared cursor itself, and the copy still
    // knows the starting cell afterwards.
    const AS_CellIterator start = cursor;
    UT_UndoRedoManager* undo = Undo(project);
    undo->OpenUndoMark();
    {
        // The progress window lives in its own block, so it is gone before the undo mark closes
        // and the error list appears.
        GUT_AdvancedProgress progress;
        const std::string picture = PL_Bundle::FindResource("icons", "progress_load.png");
        // A missing picture gives an empty pixmap; the window still opens.
        progress.Show(picture.empty() ? QPixmap() : QPixmap(QString::fromStdString(picture)), Tr("Importing File"),
                      Tr("Reading file structure..."), Tr("Completed..."), true);
        progress.SetCancelMessage(Tr("Cancelling in progress..."),
                                  Tr("Please wait, this operation can take a long time..."));
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep,
                                   Tr("Please wait, this operation can take a long time..."));
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, Tr("Building Vector Drawing Objects..."));
        importer->ImportIllustratorFile(files, cursor, true, false, &progress);
    }
    undo->CloseUndoMark(Tr("Insert Files"));
    // Back on the starting cell, told to every observer (no sender).
    const CSelection at = start.GetCurrentPos();
    // Position and selection are both reset, because a selection left over from the import would
    // otherwise no longer match the current cell. The observers are told once, after both are in
    // place.
    cursor.SetCurrentPos(at.m_frame, at.m_visIdx);
    cursor.SetSelection(at.m_frame, at.m_visIdx, at.m_frame, at.m_visIdx);
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    importer->ShowError(Tr(kInsertErrors));
}

// Imports a movie as one undo step. The checks run from cheap to costly: project, importer, then
// the start of the media framework. The file dialog follows, as its filter comes from that
// framework.
void DS_DopeSheetViewImpl::DopeSheetImportMovie()
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!Undo(project))
        return;
    if (!importer) {
        SayNoImporter();
        return;
    }
    if (!Media() || !Media()->MediaInitialize()) {
        SayNoMedia();
        return;
    }
    UT_String extension, filter;
    Media()->GetMovieImportFilter(extension, filter);
    const std::vector<PL_FileSpec> files = GUT_FileDialog::GetOpenFileName(
        false, SpecialFolder(PL_FileSpec::kMoviesFolder), filter, MainWindowWidget(), "MovieImport", UT_String());
    if (files.empty())
        return;
    auto complex = std::make_unique<UT_ComplexCommand>();
    // The full scale of 100 stands when no option dialog can be made.
    float alphaScale = 100.0f;
    if (std::unique_ptr<UT_ImportOptionDlg> options = UT_ImportOptionDlg::Make(UT_ImportOptionDlg::kMovie,
                                                                               MainWindowWidget())) {
        // Cancelling the options drops the whole import; nothing has been changed yet, and the
        // empty command is deleted on the way out.
        if (!options->ExecOverriden())
            return;
        alphaScale = options->GetAlphaScale();
    }
    GUT_ProgressWnd progress(MainWindowWidget(), "Import", true);
    // The undo manager takes the command when the importer reports success. Otherwise the unique
    // pointer deletes it and no step is recorded.
    if (importer->ImportMovieFile(files, AS_GlobalCellIteratorObservable, complex.get(), alphaScale, &progress, true,
                                  false, false))
        Undo(project)->AddUndo(complex.release(), Tr("Insert Files"));
    importer->ShowError(Tr(kInsertErrors));
}

// Imports a sound file as one undo step and then, if thumbnails are shown, computes the waveform
// of the sound at the cursor.
void DS_DopeSheetViewImpl::DopeSheetImportSound()
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!Undo(project))
        return;
    if (!importer) {
        SayNoImporter();
        return;
    }
    if (!Media() || !Media()->MediaInitialize()) {
        SayNoMedia();
        return;
    }
    UT_String extension, filter;
    Media()->GetSoundImportFilter(extension, filter);
    const std::vector<PL_FileSpec> files = GUT_FileDialog::GetOpenFileName(
        false, SpecialFolder(PL_FileSpec::kMusicFolder), filter, MainWindowWidget(), "SoundImport", UT_String());
    if (files.empty())
        return;
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // Null when the current level is not a sound level, in which case the waveform part below is
    // skipped.
    auto* sound = dynamic_cast<AS_SoundLevel*>(cursor.GetCurrentLevelPtr());
    auto complex = std::make_unique<UT_ComplexCommand>();
    {
        // The block closes the import progress before the error list and before the second
        // progress window for the waveform.
        GUT_ProgressWnd progress(MainWindowWidget(), "Import", true);
        if (importer->ImportSoundFile(files, cursor, complex.get(), true, &progress))
            Undo(project)->AddUndo(complex.release(), Tr("Insert Files"));
    }
    importer->ShowError(Tr(kInsertErrors));
    if (!m_showThumbnails || !sound)
        return;
    // The buffer is looked up after the import, so it can be the one just inserted. Null means the
    // level has no sound at this frame.
    if (SE_SoundBufferIntrf* buffer = sound->GetBufferAt(cursor.GetCurrentFrame())) {
        GUT_ProgressWnd progress(m_window, "waveformProgress", true);
        progress.setCaption(Tr("Computing waveform..."));
        progress.Show();
        buffer->ComputeWaveForm(&progress);
        progress.Hide();
    }
}

// Runs each chosen image through the keying passes set up in the dialog and puts the result in the
// sheet, one frame per image. An image that cannot be loaded, keyed or converted is skipped
// without moving the cursor. Of three files with an unreadable second one, the first lands on the
// starting frame and the third on the frame after it.
void DS_DopeSheetViewImpl::DopeSheetImportImagesWithKeying()
{
    // The keyed images have nowhere to go without the importer: say so
    // before the user spends time on the dialog.
    if (!DC_AbstractFileImporter::_instance) {
        SayNoImporter();
        return;
    }
    DS_ImportKeyingDlg dialog(MainWindowWidget());
    // The file browser opens before the dialog itself runs, so the dialog starts with the files
    // picked there.
    dialog.LaunchBrowser();
    if (dialog.Exec() != 1)
        return;
    std::vector<DS_ImportKeyingDlg::PixmapInfo> images;
    std::list<DS_ImportKeyingDlg::KeyingParameters> passes;
    dialog.GetPixmapInfoAndKeyingParameters(images, passes);
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    for (const DS_ImportKeyingDlg::PixmapInfo& info : images) {
        // Tested again for every image, since the next-frame action runs between them and may
        // change what is current.
        if (!IsBitmapColumn())
            continue;
        QImage working;
        GUT_WaitCursor wait;
        if (!DS_ImportKeyingDlg::LoadFile(working, info.file, &wait))
            continue;
        GUT_ProgressWnd progress(m_window, "Keying", true);
        progress.setCaption(info.file.GetName(true));
        progress.Show();
        // The passes form a chain: the output of one is the input of the next, so their order
        // matters. With two colours to key, the second pass sees an image from which the first is
        // already keyed. With no passes the loaded image goes in as it is.
        for (const DS_ImportKeyingDlg::KeyingParameters& pass : passes) {
            QImage out;
                IMA_Filters::filterKeying(pass.colorSpace, pass.keyColor, int(pass.minimum), int(pass.maximum),
                                      pass.effect, pass.intensity, false, true, working, out, QImage(),
                                      pass.lumaCorrection, &progress);
            working = out;
            // A null result means the pass gave no image, so the remaining passes have nothing to
            // work on. The test after the loop then skips this file.
            if (working.isNull())
                break;
        }
        if (working.isNull())
            continue;
        // The pixel map is made at the size of the keyed image before the conversion fills it.
        BM_PixelMap<BM_PixelBgra32> pixels(static_cast<unsigned>(working.width()),
                                           static_cast<unsigned>(working.height()));
        BM_Util::Convert(working, pixels);
        if (pixels.GetWidth() == 0 || pixels.GetHeight() == 0 || !importer)
            continue;
        importer->ImportImageFromBuffer(pixels, cursor, true, nullptr);
        // The application's next-frame action, so the next file lands on the next frame.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "OnGlobalNextFrame", Qt::DirectConnection);
    }
}

// Vectorises image files with the settings from the dialog. The provider is checked once before
// the dialog, to spare the user the work, and read again afterwards, as the dialog runs an event
// loop in between.
void DS_DopeSheetViewImpl::DopeSheetImportVectorize()
{
    if (!UT_ImportProviderAbstract::_instance) {
        SayNoVectorizer();
        return;
    }
    DS_ImportVectorizeDlg dialog(MainWindowWidget(), true, nullptr);
    if (dialog.Exec() != 1)
        return;
    const std::vector<PL_FileSpec> files = dialog.GetFilesList();
    UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
    if (files.empty() || !provider)
        return;
    // The dialog gives its type as a plain number that is cast to the enum, so the order of its
    // choices must match the enum's values. The caller owns the object that comes back.
    std::unique_ptr<IM_BmpVectorize> vectorizer(provider->CreateFilesBmpVectorize(
        AS_GlobalCellIteratorObservable, CAnimationSetObj::s_pAS, files, dialog.GetThreshold(), dialog.GetFilter(),
        static_cast<UT_ImportProviderAbstract::eVectorizationType>(dialog.GetVectorizeType())));
    if (!vectorizer) {
        SayVectorizerFailed();
        return;
    }
    GUT_ProgressWnd progress(nullptr, "Vectorize", true);
    vectorizer->VectorizeBmp(&progress, false);
}

// Vectorises image files while keeping their texture. There is no settings dialog: threshold and
// filter are passed as 0, and the flag goes unchanged to VectorizeBmp.
void DS_DopeSheetViewImpl::DopeSheetImportVectorizeWithTexture(bool flag)
{
    BM_System* system = BM_System::GetInstance();
    UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
    if (!provider) {
        SayNoVectorizer();
        return;
    }
    if (!system || !system->Initialize()) {
        SayNoImageReader();
        return;
    }
    UT_String extension, filter;
    system->GetExtensionAndFilterForImport(extension, filter);
    const std::vector<PL_FileSpec> files = GUT_FileDialog::GetOpenFileName(
        false, SpecialFolder(PL_FileSpec::kPicturesFolder), filter, MainWindowWidget(), "ImageImport", UT_String());
    if (files.empty())
        return;
    std::unique_ptr<IM_BmpVectorize> vectorizer(provider->CreateFilesBmpVectorize(
        AS_GlobalCellIteratorObservable, CAnimationSetObj::s_pAS, files, 0, 0,
        UT_ImportProviderAbstract::eWithTexture));
    if (!vectorizer) {
        SayVectorizerFailed();
        return;
    }
    GUT_ProgressWnd progress(nullptr, "Vectorize", true);
    // A vectoriser can exist without having loaded its images; then nothing is run.
    if (vectorizer->IsLoaded())
        vectorizer->VectorizeBmp(&progress, flag);
}

// Vectorises the bitmap level under the cursor as one undoable command.
void DS_DopeSheetViewImpl::DopeSheetVectorizeBitmapLevel()
{
    UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = AS_GlobalCellIteratorObservable.GetDopeSheet();
    if (!Undo(project) || !scene)
        return;
    if (!provider) {
        SayNoVectorizer();
        return;
    }
    // The work starts at frame 0 whatever frame is current. Moving a copy keeps the shared cursor,
    // and so the user's place in the sheet, as it was.
    AS_CellIterator copy = AS_GlobalCellIteratorObservable;
    copy.SetCurrentFrame(0);
    std::unique_ptr<IM_BmpVectorize> vectorizer(
        provider->CreateBmpVectorize(copy, project, UT_ImportProviderAbstract::eWithTexture, true));
    if (!vectorizer) {
        SayVectorizerFailed();
        return;
    }
    GUT_ProgressWnd progress(nullptr, "Vectorize", true);
    // The command holds a bare pointer to the vectoriser, which is declared earlier and therefore
    // destroyed later.
    DS_VectorizeBmpLevelCmd command(project, true, scene->GetDopeSheetId(), copy, vectorizer.get(), UT_String(),
                                    &progress);
    // Execute gives back the command that undoes the change, and the undo manager takes that one.
    // Null means there is nothing to undo, so no step is recorded.
    if (UT_Command* inverse = command.Execute())
        Undo(project)->AddUndo(inverse, Tr("Bitmap Vectorization Import"));
}

void DS_DopeSheetViewImpl::DopeSheetTWAINSelectSource()
{
    if (UT_TWAIN* session = twain())
        session->selectDS();
}

// Scans pages into the sheet. With newElement set, a bitmap element is made first and the cursor
// put on it; otherwise the pages go to the current cell. The scanner is then opened, run with or
// without its own window, and closed.
void DS_DopeSheetViewImpl::DopeSheetTWAINAcquire(bool newElement, bool showUI)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    CDopeSheetObj* scene = cursor.GetDopeSheet();
    if (!Undo(project) || !scene)
        return;
    // The element is an undo step of its own, made before the scanner opens, so it remains even if
    // no page follows.
    if (newElement) {
        // Making the element moves the cursor: the pages go to the frame current before.
        const int frame = cursor.GetCurrentFrame();
        const UT_String name = scene->UniqLevelName(Tr("Twain Acquisition"));
        const AS_COVisIdx first(AS_COVisIdx::AllGroup, 0);
        DC_CreateLevelCommand create(project, true, 1, name, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kBitmap),
                                     false, first, 1, scene->GetDopeSheetId(), true);
        // The command lives on the stack and is passed by address: the manager executes it but
        // does not own it.
        Undo(project)->ExecuteCommand(&create, Tr("TWAIN Acquisition"));
        // The element was made at the first position, so the cursor goes to that column with the
        // frame saved above. If frame 12 was current, the pages start at frame 12 of the new
        // element.
        cursor.SetCurrentPos(frame, first);
        cursor.SetSelection(frame, first, frame, first);
    }
    UT_TWAIN* session = twain();
    // Zero is success for openDS. Past this point the session is open and must be closed before
    // returning.
    if (!session || session->openDS() != 0)
        return;
    // A copy of the cursor and the insert mode tell the creator where and how the pages go in. The
    // clipboard default supplies the other mode settings; just the write mode is replaced.
    AS_CellIterator at = cursor;
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    mode.SetWriteMode(DD_DropMode::kInsert);
    const AS_DopeSheetId sceneId = scene->GetDopeSheetId();
    // Receives the scanned pages and turns them into import commands. It is a local object, so the
    // session may use it during the enable call and not afterwards.
    DC_TWAINAcquireImageCommandCreator creator(project, true, at, mode, sceneId);
    if (showUI)
        session->enableDS(&creator);
    else
        session->enableDSWithoutUI(&creator);
    session->closeCurrentState();
}

// Scans first, then shows the first page in the vectorise dialog and vectorises all pages with the
// accepted settings. Every way out after openDS goes through closeCurrentState.
void DS_DopeSheetViewImpl::DopeSheetTWAINAcquireVectorize()
{
    UT_TWAIN* session = twain();
    if (!session || session->openDS() != 0)
        return;
    // Keeps the scanned bitmaps in memory instead of inserting them. The dialog and the vectoriser
    // both work from them, so it has to live to the end of the function.
    UT_BitmapAccumulator pages;
    const int enabled = session->enableDS(&pages);
    // A failed scan and one that brought no pages end alike. The empty test also protects the call
    // to front() below.
    if (enabled != 0 || pages.GetBitmaps().empty()) {
        session->closeCurrentState();
        return;
    }
    DS_ImportVectorizeDlg dialog(MainWindowWidget(), false, pages.GetBitmaps().front());
    // Without a vectoriser the dialog still shows the first page as scanned;
    // accepting it then says why nothing is vectorised.
    const bool accepted = dialog.Exec() == 1;
    if (accepted && !UT_ImportProviderAbstract::_instance)
        SayNoVectorizer();
    if (accepted)
        if (UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance) {
            std::unique_ptr<IM_BmpVectorize> vectorizer(provider->CreateBitmapsBmpVectorize(
                AS_GlobalCellIteratorObservable, CAnimationSetObj::s_pAS, pages.GetBitmaps(), dialog.GetThreshold(),
                dialog.GetFilter(),
                static_cast<UT_ImportProviderAbstract::eVectorizationType>(dialog.GetVectorizeType())));
            if (vectorizer) {
                GUT_ProgressWnd progress(nullptr, "Vectorize", true);
                vectorizer->VectorizeBmp(&progress, false);
            }
        }
    session->closeCurrentState();
}
