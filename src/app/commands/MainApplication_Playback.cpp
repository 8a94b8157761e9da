// The application's previews (a scene range rendered to a temporary movie
// or an SWF file and shown), the export dialog and the one-step exports, the
// interactive playback in the views with its status-bar fields, the capture
// dialog, and the shell's own editor status that the status bar and the
// titles read. Exporters and playback dialogs come from the component
// factory; without them these commands do nothing.
#include "app/shell/MainApplication.h"

#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/shell/VZSApplication.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "gui/panels/GUT_PropertyPanel.h"
#include "motion/SPO_Settings.h"
#include "render/VL_View.h"

#include <QDesktopServices>
#include <QLabel>
#include <QStandardPaths>
#include <QUrl>
#include <QTemporaryFile>
#include <QtGlobal>

#include <memory>
#include <stdexcept>

namespace {

// Returns a pointer into the factory singleton: the caller borrows it and must not delete it. A
// non-null result does not mean that a given exporter exists, since its entries can be empty one
// by one, so callers also test the entry they are about to use.
const VZS_ComponentFactory::Exporters* Exporters()
{
    const VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    return f.exporters ? &*f.exporters : nullptr;
}

// Borrowed and partly filled in the same way as Exporters(): test the single entry before calling
// it.
const VZS_ComponentFactory::PlaybackDialogs* PlaybackDialogs()
{
    const VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    return f.playbackDialogs ? &*f.playbackDialogs : nullptr;
}

// Null covers both a missing document and a document that has no project, so one test at the
// caller is enough.
CAnimationSetObj* ProjectOf(const MainApplication& app)
{
    VZSDocument* doc = app.GetWorkingDoc();
    return doc ? doc->GetAnimationSet() : nullptr;
}

// A preview needs a movie exporter and a player for what it writes.
bool MoviePreviewAvailable()
{
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    const VZS_ComponentFactory::PlaybackDialogs* dialogs = PlaybackDialogs();
    return exporters && exporters->newMovieExporter && dialogs && dialogs->playMovie;
}

// The SWF preview writes its movie whether or not a player page shows it.
bool SwfPreviewAvailable()
{
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    return exporters && exporters->newFlashExporter;
}

// The SWF preview's file: the playback dialogs' preview file or, while they
// offer none, "movie.swf" in the private temporary folder.
PL_FileSpec SwfPreviewFile(const VZS_ComponentFactory::PlaybackDialogs* dialogs)
{
    // A preview file offered by the dialogs is returned as it is, valid or not; the temporary
    // folder is not tried after it.
    if (dialogs && dialogs->swfPreviewFile)
        return dialogs->swfPreviewFile();
    const UT_String folder = UT_TempFolder::Get();
    // The invalid file spec is a signal: OnQuickFlashExport sees it through IsValid() and previews
    // a movie instead.
    if (folder.empty())
        return PL_FileSpec();
    // The name is appended without a separator, so the folder's text has to end with one.
    return PL_FileSpec(folder + UT_String("movie.swf"));
}

bool HasCurrentScene()
{
    // The dope sheet of the global cell iterator stands for the current scene; validators use this
    // to disable commands that need one.
    return AS_GlobalCellIteratorObservable.GetDopeSheet() != nullptr;
}

// A copy of the drawing view's transform for an exporter to work on; null
// without the drawing environment.
std::unique_ptr<VL_View> DrawingViewCopy(const MainApplication& app)
{
    VZSEditorEnvironmentInterface* env = app.DrawingEnvironment();
    // The cast also gives null when the environment's view is of another type, so a null result
    // does not prove that the environment is missing. Callers hand that null on to the exporter.
    auto* view = env ? dynamic_cast<VL_DrawingView*>(env->GetView()) : nullptr;
    if (!view)
        return nullptr;
    // The exporter can change this copy without moving the view on screen. The caller owns it and
    // keeps it alive until the export call has returned.
    return std::make_unique<VL_DrawingView>(*view);
}

// The media framework's sticky error, raised after a playback.
class MediaPlaybackError : public std::runtime_error {
public:
    // Deriving from std::runtime_error lets one handler in ShowPlayback deal with this error and
    // with exceptions thrown by the player itself.
    explicit MediaPlaybackError(int code) : std::runtime_error("media playback error"), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

// Lowers the preview guard however the preview ends.
class ExportGuard {
public:
    // Keeps a reference, so the flag must outlive the guard. The destructor lowers the flag
    // without restoring an earlier value, so guards must not be nested: callers test the flag
    // before they create one.
    explicit ExportGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ExportGuard() { m_flag = false; }
    // A copy would lower the flag on its own destruction while the first guard's export was still
    // running.
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

private:
    bool& m_flag;
};

// The progress window of a preview export, on the main window.
class ExportProgress {
public:
    // The window is visible from construction to destruction, so the scope of this object decides
    // how long the user sees it. Callers give it an inner block that ends before playback starts.
    explicit ExportProgress(QWidget* parent) : m_window(parent, nullptr, true)
    {
        m_window.setCaption(UT_String(MainApplication::tr("Exporting")));
        m_window.Show();
    }
    ~ExportProgress() { m_window.Hide(); }
    // The pointer is borrowed and valid only while this object lives.
    UT_Progress* get() { return &m_window; }

private:
    GUT_ProgressWnd m_window;
};

} // namespace

// ---------------------------------------------------------------- previews

void MainApplication::PlayWithQuickTime(const AS_SceneExportIterator& iterator)
{
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    // The flag keeps a second export from starting while one is running, for instance from a
    // command that arrives while the progress window is up.
    if (!GetWorkingDoc() || m_exportInProgress || !exporters || !exporters->newMovieExporter)
        return;
    // One temporary movie under the product's private folder: the name
    // reserved is the name written, and it goes when this returns.
    const UT_String folder = UT_TempFolder::Get();
    if (folder.empty())
        return;
    // QTemporaryFile replaces the X's with characters that make the name unique. The ".mov" ending
    // is kept, and ShowPlayback later chooses the player by that extension.
    QTemporaryFile movie(folder.ToQString() + QStringLiteral("previewXXXXXX.mov"));
    if (!movie.open())
        return;
    // Closing releases the handle so that the exporter can open the file itself. The file stays on
    // disk and its name reserved, because removal is tied to the object's destruction.
    movie.close();
    const PL_FileSpec file{UT_String(movie.fileName())};
    // The factory function hands over a raw pointer that is owned here from now on, so the early
    // returns below release the exporter too.
    std::unique_ptr<EX_PreviewExporterInterface> exporter(exporters->newMovieExporter());
    if (!exporter)
        return;
    // Declared at function level, so the flag stays raised through ShowPlayback as well and drops
    // on whichever return is taken.
    ExportGuard guard(m_exportInProgress);
    VZSEditorEnvironmentInterface* env = DrawingEnvironment();
    // The live view is passed here, where the SWF preview and the export commands pass a copy.
    VL_View* view = env ? env->GetView() : nullptr;
    if (!exporter->PrepareExport(EX_PreviewExporterInterface::kMovieFormat, file, iterator, view))
        return;
    bool done = false;
    {
        // The inner block hides the progress window before the player is shown.
        ExportProgress progress(static_cast<QWidget*>(MainWindow()));
        done = exporter->DoExport(progress.get(), nullptr);
    }
    // Playback belongs inside this function, since the temporary movie is deleted when it returns.
    // An export that reports failure shows nothing.
    if (done)
        ShowPlayback(file, nullptr);
}

bool MainApplication::OpenPlayerPage(const UT_String& page)
{
    const QString text = page.ToQString();
    // Text that does not count as an openable web address takes the ShowURL route, and the
    // messages below concern web pages alone.
    if (!VZSApplication::IsOpenableWebAddress(text))
        return ShowURL(page, true); // a file: refused or failed openings say so themselves
    // Strict mode makes a malformed address an invalid URL instead of repairing it, so a bad
    // address ends in the error message.
    if (QDesktopServices::openUrl(QUrl(text, QUrl::StrictMode)))
        return true;
    // The desktop hands web pages to xdg-open: say whether it is missing or
    // could not open the page.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Both values go into one arg() call, which fills the markers in a single pass. With two
    // chained calls, a percent sequence inside the first value, such as "%2" in a path, could be
    // taken for a marker.
    const QString why =
        opener.isEmpty()
            ? tr("No web browser could be started to play the preview: the program xdg-open, which opens web pages "
                 "in the browser, is not installed (the package xdg-utils has it).")
            : tr("No web browser could be started to play the preview: %1 could not open %2.").arg(opener, text);
    UT_ErrorMessage(UT_String(why));
    return false;
}

// The extension decides the route: SWF files open as a page in the browser, other files go to the
// movie player. The report may be null, as it is for movie previews.
void MainApplication::ShowPlayback(const PL_FileSpec& file, const UT_String* report)
{
    const VZS_ComponentFactory::PlaybackDialogs* dialogs = PlaybackDialogs();
    if (!dialogs)
        return;
    // The comparison ignores case, so "movie.SWF" takes this route too.
    if (file.GetExtension().ToQString().compare(QLatin1String("swf"), Qt::CaseInsensitive) == 0) {
        if (!dialogs->swfPlayerPage)
            return;
        const UT_String page = dialogs->swfPlayerPage(file, report);
        // An empty page means there is nothing to open, and the preview ends here without a
        // message.
        if (!page.empty())
            OpenPlayerPage(page);
        return;
    }
    try {
        if (dialogs->playMovie)
            dialogs->playMovie(file, true, true, report, static_cast<QWidget*>(MainWindow()));
        // The error is read after the player has returned. A non-zero code is thrown so that it
        // reaches the same handler as an exception from the player.
        if (dialogs->stickyError)
            if (const int code = dialogs->stickyError())
                throw MediaPlaybackError(code);
    } catch (const std::exception& e) {
        // The user gets the readme's pointer; the log keeps the cause.
        qWarning("The preview %s could not be played: %s", file.GetUTF8Path().c_str(), e.what());
        // The error stays set until it is cleared. Left in place, it would be read again after the
        // next playback and reported against a movie that had played well.
        if (dialogs->clearStickyError)
            dialogs->clearStickyError();
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
                      UT_String(tr("The preview could not be played. Please refer to the readme file for more "
                                   "information.")),
                      UT_String(), UT_String(), UT_String());
    } catch (...) {
    }
}

void MainApplication::OnPlayMovie()
{
    CAnimationSetObj* project = ProjectOf(*this);
    if (!project)
        return;
    AS_SceneExportIterator iterator;
    iterator.InitIterator(project, AS_SceneExportIterator::kNoData);
    // The movie commands differ in how they set up the iterator. Whether a movie can be made at
    // all is tested in PlayWithQuickTime, so without an exporter the command ends there.
    PlayWithQuickTime(iterator);
}

void MainApplication::OnUpdatePlayMovie(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && MoviePreviewAvailable());
}

void MainApplication::OnDMPlaySceneAll()
{
    CAnimationSetObj* project = ProjectOf(*this);
    if (!project)
        return;
    AS_SceneExportIterator iterator;
    iterator.InitIterator(project, false, -1, -1);
    PlayWithQuickTime(iterator);
}

void MainApplication::OnUpdateDMPlaySceneAll(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && MoviePreviewAvailable());
}

void MainApplication::OnDMPlaySceneSelection()
{
    CAnimationSetObj* project = ProjectOf(*this);
    if (!project)
        return;
    AS_SceneExportIterator iterator;
    iterator.InitIterator(project, false, 0, -1);
    PlayWithQuickTime(iterator);
}

void MainApplication::OnUpdateDMPlaySceneSelection(GUT_CmdUI* cmd)
{
    // This preview also depends on a selection, so its validator asks the global cell iterator,
    // testing for a composition order before it asks about the selection.
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && MoviePreviewAvailable() &&
                        AS_GlobalCellIteratorObservable.GetCompositionOrder() &&
                        !AS_GlobalCellIteratorObservable.IsEmptySelection());
}

void MainApplication::OnSPPlayScene()
{
    VZSDocument* doc = GetWorkingDoc();
    CAnimationSetObj* project = ProjectOf(*this);
    SPO_SettingsMgr* settings = doc ? doc->GetSPOSettingMgr() : nullptr;
    if (!project || !settings)
        return;
    AS_SceneExportIterator iterator;
    // The iterator gets the settings' frames plus one: a stored range of 0 to 23 is passed as 1 to
    // 24. OnQuickFlashExport shifts its range the same way.
    iterator.InitIterator(project, true, settings->GetPlaybackStartFrame() + 1, settings->GetPlaybackEndFrame() + 1);
    PlayWithQuickTime(iterator);
}

void MainApplication::OnUpdateSPPlayScene(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && MoviePreviewAvailable());
}

// Writes the playback range as SWF and shows it in the player page. There are two ways back to a
// movie of the same range: before the export when no SWF can be written, and after it when no page
// can show the result.
void MainApplication::OnQuickFlashExport()
{
    VZSDocument* doc = GetWorkingDoc();
    CAnimationSetObj* project = ProjectOf(*this);
    SPO_SettingsMgr* settings = doc ? doc->GetSPOSettingMgr() : nullptr;
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    const VZS_ComponentFactory::PlaybackDialogs* dialogs = PlaybackDialogs();
    // The flag has to be tested before the preview file is deleted below, since a running export
    // may be writing it.
    if (!project || !settings || m_exportInProgress)
        return;
    PL_FileSpec file;
    // Without an SWF exporter the spec stays as constructed, and its validity then selects the
    // movie route.
    if (exporters && exporters->newFlashExporter)
        file = SwfPreviewFile(dialogs);
    const bool swf = file.IsValid();
    // The old preview is removed so that finding the file after the export proves that this run
    // wrote it.
    if (file.IsFile())
        file.Delete();
    const int start = settings->GetPlaybackStartFrame() + 1;
    const int end = settings->GetPlaybackEndFrame() + 1;
    // Both ends are 0 when the stored frames are both -1. A reversed range is refused too: stored
    // 10 and 4 become 11 and 5. A single frame passes, since start and end are then equal.
    if ((start == 0 && end == 0) || end < start) {
        UT_InfoMessage(UT_String(tr("Nothing to export")));
        return;
    }
    AS_SceneExportIterator iterator;
    iterator.InitIterator(project, true, start, end);
    if (!swf) {
        // No SWF writer here: the same range is previewed as a movie in the
        // playback dialog.
        PlayWithQuickTime(iterator);
        return;
    }
    // Declared before the exporter and therefore destroyed after it, so the exporter can keep the
    // pointer for its whole life.
    const std::unique_ptr<VL_View> view = DrawingViewCopy(*this);
    UT_String report;
    std::unique_ptr<EX_PreviewExporterInterface> exporter(exporters->newFlashExporter());
    if (!exporter)
        return;
    bool done = false;
    {
        // The guard has to end with this block. PlayWithQuickTime, the fallback below, refuses to
        // run while the flag is raised, so a wider scope would make that fallback do nothing.
        ExportGuard guard(m_exportInProgress);
        if (!exporter->PrepareExport(0, file, iterator, view.get()))
            return;
        ExportProgress progress(static_cast<QWidget*>(MainWindow()));
        // Success needs both a positive result and a file on disk, so an exporter that reports
        // success without writing anything opens no player.
        done = exporter->DoExport(progress.get(), &report) && file.IsFile();
    }
    if (!done)
        return;
    if (dialogs && dialogs->swfPlayerPage)
        ShowPlayback(file, &report);
    else
        // No SWF player page here: the written movie stays in the preview
        // file and the same range is shown as a movie.
        PlayWithQuickTime(iterator);
}

void MainApplication::OnUpdateQuickFlashExport(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    auto* drawing = dynamic_cast<DT_DrawingToolManagerInterface*>(GetCurrentToolManager());
    // Either kind of preview is enough, because the command falls back from SWF to a movie. A
    // drawing gesture in progress disables it.
    cmd->SetEnabled(GetWorkingDoc() != nullptr && HasCurrentScene() && !(drawing && drawing->ToolInUse()) &&
                    (SwfPreviewAvailable() || MoviePreviewAvailable()));
}

// ---------------------------------------------------------------- exports

namespace {

// An export whose exporter is not installed has nothing to do: its
// validator disables it rather than let it run silently.
template <class Member>
bool ExporterInstalled(Member member)
{
    // The argument is a pointer to a member of Exporters, for example &Exporters::jpgExport. It
    // selects the entry to look at, and the cast to bool tells whether that entry holds a function
    // to call.
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    return exporters && static_cast<bool>(exporters->*member);
}

} // namespace

void MainApplication::OnAppExport()
{
    CAnimationSetObj* project = ProjectOf(*this);
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    // These tests come before the old upload client is deleted, so a command that cannot run
    // leaves that client alone.
    if (!project || !exporters || !exporters->userExport)
        return;
    // The client of the previous export's upload goes first.
    delete m_uploadClient;
    // Cleared so that the export below starts with a null client and not with a pointer to the
    // deleted one.
    m_uploadClient = nullptr;
    const std::unique_ptr<VL_View> view = DrawingViewCopy(*this);
    PL_FileSpec file;
    bool playAfter = false;
    UT_String report;
    exporters->userExport(project, view.get(), file, playAfter, report, static_cast<QWidget*>(MainWindow()),
                          m_uploadClient);
    // The dialog's results are read back here: the file and the wish to play it. Without a file on
    // disk, as when nothing was exported, the player is not started.
    if (playAfter && file.IsFile())
        ShowPlayback(file, &report);
}

void MainApplication::OnUpdateAppExport(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && HasCurrentScene() &&
                        ExporterInstalled(&VZS_ComponentFactory::Exporters::userExport));
}

void MainApplication::OnJpgExport()
{
    CAnimationSetObj* project = ProjectOf(*this);
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    if (!project || !exporters || !exporters->jpgExport)
        return;
    const std::unique_ptr<VL_View> view = DrawingViewCopy(*this);
    PL_FileSpec file;
    // The file spec is a local for the call, and nothing is read back from it afterwards; no
    // playback follows this export.
    exporters->jpgExport(project, view.get(), file, static_cast<QWidget*>(MainWindow()));
}

void MainApplication::OnUpdateJpgExport(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && ExporterInstalled(&VZS_ComponentFactory::Exporters::jpgExport));
}

void MainApplication::OnSnapshotExport()
{
    CAnimationSetObj* project = ProjectOf(*this);
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    if (!project || !exporters || !exporters->snapshotExport)
        return;
    const std::unique_ptr<VL_View> view = DrawingViewCopy(*this);
    PL_FileSpec file;
    UT_String report;
    exporters->snapshotExport(project, view.get(), file, report, static_cast<QWidget*>(MainWindow()));
}

void MainApplication::OnUpdateSnapshotExport(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr &&
                        ExporterInstalled(&VZS_ComponentFactory::Exporters::snapshotExport));
}

void MainApplication::OnPdfDrawingExport()
{
    CAnimationSetObj* project = ProjectOf(*this);
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    if (!project || !exporters || !exporters->pdfExport)
        return;
    const std::unique_ptr<VL_View> view = DrawingViewCopy(*this);
    PL_FileSpec file;
    bool flag = false;
    UT_String report;
    // The flag starts as false and, like the file and the report, is dropped after the call.
    exporters->pdfExport(project, view.get(), file, flag, report, static_cast<QWidget*>(MainWindow()));
}

void MainApplication::OnUpdatePdfDrawingExport(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && HasCurrentScene() &&
                        ExporterInstalled(&VZS_ComponentFactory::Exporters::pdfExport));
}

void MainApplication::OnPrinterExport()
{
    CAnimationSetObj* project = ProjectOf(*this);
    const VZS_ComponentFactory::Exporters* exporters = Exporters();
    if (!project || !exporters || !exporters->printerExport)
        return;
    const std::unique_ptr<VL_View> view = DrawingViewCopy(*this);
    UT_String report;
    // Printing takes no file spec, unlike the other exports here.
    exporters->printerExport(project, view.get(), report, static_cast<QWidget*>(MainWindow()));
}

void MainApplication::OnUpdatePrinterExport(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr &&
                        ExporterInstalled(&VZS_ComponentFactory::Exporters::printerExport));
}

void MainApplication::OnPrintCurrentFrame()
{
    // Both print commands run the same export; they differ in their validators.
    OnPrinterExport();
}

void MainApplication::OnUpdatePrintCurrentFrame(GUT_CmdUI* cmd)
{
    // Stricter than OnUpdatePrinterExport: printing the current frame also needs a current scene.
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && HasCurrentScene() &&
                        ExporterInstalled(&VZS_ComponentFactory::Exporters::printerExport));
}

// ---------------------------------------------------------------- interactive playback

void MainApplication::OnFlipLoopPlayStop()
{
    if (CInteractivePlaybackControlInterface* control = PlaybackControl())
        control->OnPlayStop();
}

void MainApplication::OnUpdateFlipLoopPlayStop(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    // The control decides the command's state itself. Without one the command is disabled
    // explicitly, so it does not keep the state of an earlier update.
    if (CInteractivePlaybackControlInterface* control = PlaybackControl())
        control->OnUpdatePlayStop(cmd);
    else
        cmd->SetEnabled(false);
}

namespace {

// During playback the frame rate takes the place of the pointer position.
void SwapPlaybackFields(const MainApplication& app, bool playing)
{
    // Labels that do not exist are skipped, so this works before the status bar has its fields.
    for (QLabel* label : {app.StatusFirstShortMessage(), app.StatusSecondShortMessage()})
        if (label)
            label->setVisible(!playing);
    if (QLabel* rate = app.StatusFrameRate())
        rate->setVisible(playing);
}

} // namespace

// Tells the timeline and the tools of both views that playback has begun, then swaps the
// status-bar fields. OnInteractivePlaybackStop mirrors it step by step, so a step added here needs
// its counterpart there.
void MainApplication::OnInteractivePlaybackStart()
{
    if (!GetWorkingDoc())
        return;
    UpdateTimelineTitle();
    if (m_timeline)
        m_timeline->OnPlayForward();
    if (VZSEditorEnvironmentInterface* drawing = DrawingEnvironment())
        if (DT_DrawingToolManagerInterface* tools = drawing->GetDrawingToolManager())
            tools->OnInteractivePlaybackStart();
    // The camera view has a scene planning tool manager where the drawing view has a drawing one,
    // so the two are notified separately. A missing view or manager does not stop the steps that
    // follow.
    if (VZSEditorEnvironmentInterface* camera = CameraEnvironment())
        if (SP_ScenePlanningToolManagerInterface* tools = camera->GetScenePlanningToolManager())
            tools->OnInteractivePlaybackStart();
    SwapPlaybackFields(*this, true);
}

void MainApplication::OnInteractivePlaybackStop()
{
    if (!GetWorkingDoc())
        return;
    UpdateTimelineTitle();
    if (m_timeline)
        m_timeline->OnStopPlayback();
    if (VZSEditorEnvironmentInterface* drawing = DrawingEnvironment())
        if (DT_DrawingToolManagerInterface* tools = drawing->GetDrawingToolManager())
            tools->OnInteractivePlaybackStop();
    if (VZSEditorEnvironmentInterface* camera = CameraEnvironment())
        if (SP_ScenePlanningToolManagerInterface* tools = camera->GetScenePlanningToolManager())
            tools->OnInteractivePlaybackStop();
    // Brings the pointer position fields back and hides the frame rate.
    SwapPlaybackFields(*this, false);
}

// ---------------------------------------------------------------- capture

void MainApplication::OnStartImageAcquisition()
{
    // The tool bar and menu commands open the same dialog and differ in the argument they pass:
    // false here, true from the menu.
    if (m_imageAcquisition)
        m_imageAcquisition->ShowDialog(false);
}

void MainApplication::OnMenuStartImageAcquisition()
{
    if (m_imageAcquisition)
        m_imageAcquisition->ShowDialog(true);
}

void MainApplication::OnUpdateMenuStartImageAcquisition(GUT_CmdUI* cmd)
{
    // The capture dialog comes from the acquisition library: without it the
    // command has nothing to show.
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && HasCurrentScene() && m_imageAcquisition != nullptr);
}

// ---------------------------------------------------------------- favourite colours

void MainApplication::OnShowFavoriteColors()
{
    // A visible panel is hidden, not destroyed, so the next call shows the same panel again.
    if (m_favoriteColorPanel && m_favoriteColorPanel->isVisible()) {
        m_favoriteColorPanel->hide();
        return;
    }
    // The panel is created on first use and kept in the member that the function fills in.
    if (!m_favoriteColorPanel)
        CreateFavoriteColorWnd(m_favoriteColorPanel);
    // Tested again because the creation may have produced no panel.
    if (!m_favoriteColorPanel)
        return;
    m_favoriteColorPanel->show();
    // Showing a window does not by itself bring it in front of others or give it the focus, hence
    // the two further calls.
    m_favoriteColorPanel->raise();
    m_favoriteColorPanel->activateWindow();
}

void MainApplication::OnUpdateShowFavoriteColors(GUT_CmdUI* cmd)
{
    // The panel picks drawing colours: it needs a scene, and the colour library.
    if (!cmd)
        return;
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // A panel that already exists is enough. The factory matters while there is none, because then
    // it has to be able to create one.
    cmd->SetEnabled(GetWorkingDoc() != nullptr && HasCurrentScene() &&
                    (m_favoriteColorPanel || (factory.favoriteColor && factory.favoriteColor->createPanel)));
    cmd->SetCheck(m_favoriteColorPanel && m_favoriteColorPanel->isVisible());
}

// ---------------------------------------------------------------- editor status

void VZS_ComponentFactory::InstallEditorStatus()
{
    // The application is looked up at each call and not captured, so these callbacks can be
    // installed before it exists and give a neutral answer while there is none.
    auto app = [] { return MainApplication::Instance(); };
    // Turns an environment into its window's widget, or null when the environment or its host is
    // missing.
    auto host = [](VZSEditorEnvironmentInterface* env) -> QWidget* {
        CScrollDrawViewInterface* window = env ? env->GetHost() : nullptr;
        return window ? window->widget() : nullptr;
    };
    EditorStatus status;
    status.isPlaying = [app] { return app() && app()->InPlayback(); };
    // Without an application or a playback control the rate reads as 0.
    status.frameRate = [app] {
        CInteractivePlaybackControlInterface* control = app() ? app()->PlaybackControl() : nullptr;
        return control ? control->MeasuredFrameRate() : 0.f;
    };
    status.drawingWindow = [app, host] { return app() ? host(app()->DrawingEnvironment()) : nullptr; };
    status.cameraWindow = [app, host] { return app() ? host(app()->CameraEnvironment()) : nullptr; };
    // The context is fetched through the current canvas at each call, so callers should ask again
    // and not keep the pointer.
    status.drawingRenderContext = [app]() -> CGraphicOps* {
        VZSEditorEnvironmentInterface* env = app() ? app()->DrawingEnvironment() : nullptr;
        CCanvasViewInterface* view = env ? env->GetCanvasView() : nullptr;
        return view ? view->GetGrOps() : nullptr;
    };
    status.updateTimelineTitle = [app] {
        if (app())
            app()->UpdateTimelineTitle();
    };
    status.exposureSheetExists = [app] { return app() && app()->DopeSheetView() != nullptr; };
    status.updateExposureSheetTitle = [app] {
        if (app())
            app()->UpdateExposureSheetTitle();
    };
    // Replaces the whole status in one step once it is complete. The callbacks captured the local
    // helpers by value, so they remain usable after this function returns.
    editorStatus = status;
}
