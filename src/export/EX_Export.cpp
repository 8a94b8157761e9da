// The export commands. Every outcome reaches the user as a message; the
// exporters, dialogs and progress windows live for one call.
#include "export/EX_Export.h"

#include "core/base/UT_Logging.h"
#include "core/base/UT_Progress.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "export/EX_ExporterBase.h"
#include "export/EX_MovieExportComponent.h"
#include "export/EX_SnapshotExporter.h"
#include "export/dialogs/EX_ExportDialogInterface.h"
#include "export/dialogs/EX_ExportPrinterDlg.h"
#include "export/dialogs/EX_ExportSnapshotDlg.h"
#include "export/dialogs/EX_FlashSettingsDialog.h"
#include "export/movie/EX_FlashExporter.h"
#include "export/movie/EX_MovieSources.h"
#include "export/pdf/PDFExport.h"
#include "export/pdf/PDF_Framework.h"
#include "export/print/EX_PrinterExporter.h"
#include "export/web/EX_WebSettings.h"
#include "gui/commands/GUT_ExporterList.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "gui/forms/UI_DialogController.h"
#include "render/VL_View.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "app/shell/VZS_ComponentFactory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <exception>
#include <memory>

// Built before any other object of the library: the export components
// install these from a static object of their own, and a hook built after
// its installer would be emptied again.
__attribute__((init_priority(101))) std::function<EX_WebExporterInterface*(const PL_FileSpec&)>
    EX_Export::s_newYouTubeClient;
__attribute__((init_priority(101))) std::function<EX_WebExporterInterface*(const PL_FileSpec&, double)>
    EX_Export::s_newFacebookClient;
// Both question hooks start out empty; AskPdfFile and AskImageSeriesFile then open Qt's file
// dialog. An installed hook returns an empty string to cancel, as that dialog does.
std::function<QString(const QString&)> EX_Export::s_askPdfFile;
std::function<QString(const QString&)> EX_Export::s_askImageSeriesFile;

namespace {

// Texts are looked up under the translation context "EX_Export"; one without a translation comes
// back unchanged, so rewording a text here also detaches it from its translations.
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("EX_Export", text)); }

void Info(const char* text) { UT_InfoMessage(Tr(text)); }

// One wording serves every failure, whether DoExport returned false or an exception ended the
// command; the text of a std::exception goes to the log.
void ExportFailed()
{
    UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), Tr("Export failed, the file might be in use by another application."),
                  UT_String(), UT_String(), UT_String());
}

// "Yes" to the question whether the existing file is replaced.
bool ReplaceExisting(UT_MessageHandler::MessageType kind, const PL_FileSpec& file)
{
    // The translated text is itself the format string, so each translation has to keep the %1$S
    // placeholder for the file name.
    const UT_String text = UT_FormatMessage(Tr("%1$S already exists.  Do you want to replace it?").c_str(),
                                            file.GetName(true).c_str());
    // Return value 1 stands for the first button, "Yes". Every other answer counts as "No" and
    // leaves the file alone.
    return UT_MessageBox(kind, Tr("Save As"), text, Tr("Yes"), Tr("No"), UT_String()) == 1;
}

// Decides whether the replace question is asked at all: a path that is not a file, or for which
// TestAccess does not return 0, is taken without asking.
bool Readable(const PL_FileSpec& file) { return file.IsFile() && file.TestAccess(false) == 0; }

// Null for a null view and for a view of another kind; the exporters' PrepareExport receives that
// null as it is.
VL_DrawingView* DrawingView(VL_View* view) { return dynamic_cast<VL_DrawingView*>(view); }

// The completion notice of a movie or of numbered pictures.
void TellWritten(const PL_FileSpec& file, bool pictures, int frames)
{
    const QString path = QDir::toNativeSeparators(file.GetFilePath().ToQString());
    QString text = Tr("Your export was successful.").ToQString() + QLatin1Char('\n');
    // For "/work/my.comic.jpg" and 12 frames the text says 12 pictures, "my.comic" and the folder
    // "/work". Name and folder go into one arg call, which fills %2 and %3 in a single pass, so a
    // "%3" inside the file name is not taken for a placeholder.
    if (pictures)
        text += Tr("%1 numbered pictures named after \"%2\" were written to the folder \"%3\".")
                    .ToQString()
                    .arg(frames)
                    .arg(QFileInfo(path).completeBaseName(), QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    else
        text += Tr("The movie was written to \"%1\".").ToQString().arg(path);
    UT_MessageBox(UT_MessageHandler::kInformation, Tr("Export Complete"), UT_String(text), UT_String(), UT_String(),
                  UT_String());
}

// Deletes the exporters of a list when the call ends, however it ends.
struct ExporterList {
    ExporterList() { GUT_GetExporterList(exporters); }
    ~ExporterList()
    {
        // The list owns its exporters, those a command adds later included. Dialogs and commands
        // work with plain pointers into it, so it has to be declared before whatever uses them.
        for (EX_ExporterBase* e : exporters)
            delete e;
    }
    // A copy would delete the same exporters a second time.
    ExporterList(const ExporterList&) = delete;
    ExporterList& operator=(const ExporterList&) = delete;
    std::vector<EX_ExporterBase*> exporters;
};

// Shows the progress window for as long as the object lives, so every return and every exception
// takes the window down again.
class Progress {
public:
    Progress(QWidget* parent, const char* caption) : m_window(parent, nullptr, true)
    {
        m_window.setCaption(Tr(caption));
        m_window.Show();
    }
    ~Progress() { m_window.Hide(); }
    // Called before a message or an upload client appears, so that the progress window does not
    // stay up beside it. The destructor hides the window once more.
    void Hide() { m_window.Hide(); }
    UT_Progress* get() { return &m_window; }

private:
    GUT_ProgressWnd m_window;
};

// Wakes the wait each time the watched dialog is hidden by the program (OK,
// Cancel, Escape, the close box, or stepping aside for a settings window),
// not when the window system hides it. The wait ends once the dialog's
// result has left "still open", or once the dialog is hidden with no window
// of its own in front of it: a dialog that steps aside for Customize comes
// back, one closed some other way is a cancel.
class HideWatcher : public QObject {
public:
    // Loop and result are kept by reference and have to outlive the watcher; WaitForDialog
    // therefore creates the loop first and passes its own parameter as the result.
    HideWatcher(QEventLoop& loop, QDialog* dialog, const std::function<int()>& result)
        : m_loop(loop), m_dialog(dialog), m_result(result)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            // Looked at once the hiding is over: the result is set after
            // the window goes, and a settings window comes up after it.
            QMetaObject::invokeMethod(this, &HideWatcher::Check, Qt::QueuedConnection);
        // The event is observed, not consumed: the dialog still has to handle its own hiding.
        return false;
    }
    void Check()
    {
        // With the result still 3 and the dialog hidden, an active modal window means the dialog
        // has stepped aside, and the wait goes on until a later hide. Without such a window the
        // loop ends and the 3 is later read as a cancel. A dialog already deleted ends the wait
        // too.
        if (!m_dialog || m_result() != 3 || (!m_dialog->isVisible() && !QApplication::activeModalWidget()))
            m_loop.quit();
    }

private:
    QEventLoop& m_loop;
    // Becomes null when the dialog is deleted, which a queued Check may find after the fact.
    QPointer<QDialog> m_dialog;
    const std::function<int()>& m_result;
};

// No exception leaves a command: it becomes the failure message.
template <class F>
void Guarded(F&& body)
{
    // Output parameters keep whatever the body had written before the exception; nothing is rolled
    // back here.
    try {
        body();
    } catch (const std::exception& e) {
        qCWarning(lcExport, "export: %s", e.what());
        ExportFailed();
    } catch (...) {
        ExportFailed();
    }
}

// Runs in stages: the dialog until its choices can be used, PrepareExport, DoExport, the
// completion notice, then the upload client. Each stage returns early when it cannot go on. The
// uploader is written solely when a client is created, so the caller has to give it a starting
// value.
void UserExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, bool& launchPlayer, UT_String& report,
                QWidget* parent, EX_WebExporterInterface*& uploader)
{
    // Declared before the dialog, which is handed these exporters, and therefore destroyed after
    // it.
    ExporterList list;
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!factory.exporters || !factory.exporters->createExportDialog)
        return;
    std::unique_ptr<EX_ExportDialogInterface> dialog(
        factory.exporters->createExportDialog(list.exporters, project, parent));
    // The dialog object has to be a UI_DialogController as well, since the window to wait for
    // comes from there. Casting a null dialog gives null, so the check below covers both cases.
    auto* controller = dynamic_cast<UI_DialogController*>(dialog.get());
    if (!dialog || !controller)
        return;

    // Lives outside the loop because the export and the duration reckoning after it still need the
    // accepted frames.
    AS_SceneExportIterator iterator;
    for (;;) {
        // Needed in every round: the previous one left "accepted" behind, and WaitForDialog does
        // not wait unless the result says "still open".
        dialog->SetResult(EX_ExportDialogInterface::kStillOpen);
        dialog->Show();
        const int result = EX_Export::WaitForDialog(controller->GetDialog(), [&] { return dialog->GetResult(); });
        if (result != EX_ExportDialogInterface::kAccepted)
            return;
        // Starts from an empty iterator, so that frames chosen in an earlier round cannot linger.
        iterator = AS_SceneExportIterator();
        dialog->GetFileSpec(file);
        dialog->GetIterator(iterator);
        if (iterator.GetTotalNbOfFrames() == 0) {
            Info("No frame to export.");
            return;
        }
        // An upload that cannot be made is said before anything is
        // rendered: the dialog again, with its choices.
        const int targets = dialog->GetPostExportationOp();
        const QString unconfigured = EX_WebSettings::fromPreferences().Unconfigured(
            (targets & EX_ExporterBase::kYouTube) != 0, (targets & EX_ExporterBase::kFacebook) != 0);
        if (!unconfigured.isEmpty()) {
            UT_InfoMessage(UT_String(EX_WebSettings::NotConfiguredMessage(unconfigured)));
            continue;
        }
        // The replace question comes up when the dialog has not already checked the file and a
        // readable one exists. The order of the tests matters, as the last one opens a message
        // box.
        if (dialog->FileAccessChecked() || !Readable(file) ||
            ReplaceExisting(UT_MessageHandler::kInformation, file))
            break;
        // "No": the dialog again, with its choices.
    }

    EX_ExporterBase* exporter = dialog->GetExporter();
    if (!exporter)
        return;
    // The same mask goes to PrepareExport and DoExport and later selects the notice and the upload
    // client.
    const int operations = dialog->GetPostExportationOp();
    bool prepared = false;
    {
        // The block destroys the settings dialog as soon as preparation ends, before the progress
        // window appears.
        EX_FlashSettingsDialog settings(parent);
        prepared = exporter->PrepareExport(dialog->GetFormat(), file, iterator, DrawingView(view),
                                           dialog->GetExporterSettings(), &settings, operations);
    }
    if (!prepared)
        return;

    Progress progress(parent, "Exporting");
    const bool wantsPlayer = dialog->GetLaunchPlayer();
    const int operationsCopy = operations;
    // A report is requested just when the player is to be launched; otherwise it stays empty, as
    // DoUserExport cleared it.
    if (!exporter->DoExport(progress.get(), wantsPlayer ? &report : nullptr, operationsCopy)) {
        progress.Hide();
        ExportFailed();
        launchPlayer = false;
        return;
    }
    // A SWF export with an empty report ends in the Flash message and no player. That covers every
    // SWF export without the player option, since no report was requested. Other formats need no
    // report: with the option they set launchPlayer, and without it, and without upload or media
    // library, they get the notice with the path.
    const bool swf = dynamic_cast<EX_FlashExporter*>(exporter) != nullptr;
    if (!swf || !report.empty()) {
        launchPlayer = wantsPlayer;
        // Without the player to show the result, the user is told where it
        // went; an upload and the hand-off to the media library say so
        // themselves.
        if (!swf && !wantsPlayer &&
            !(operations & (EX_ExporterBase::kYouTube | EX_ExporterBase::kFacebook | EX_ExporterBase::kMediaLibrary))) {
            progress.Hide();
            TellWritten(file, dialog->GetFormat() == EX_MovieExportComponent::kImageSequence,
                        iterator.GetTotalNbOfFrames());
        }
    } else {
        progress.Hide();
        UT_MessageBox(UT_MessageHandler::kInformation, Tr("Flash Export Complete"),
                      Tr("Your export was successful.\nYou can now open the SWF file in a Flash player."), UT_String(),
                      UT_String(), UT_String());
        launchPlayer = false;
    }
    // Length in seconds is frames divided by rate: 240 frames at 24 per second last 10 seconds.
    // Without a project the rate is 1, which also keeps the division below defined.
    const int frames = iterator.GetTotalNbOfFrames();
    const int rate = project ? project->GetFrameRate() : 1;
    if (operations & EX_ExporterBase::kYouTube) {
        // QFileInfo reports 0 for a file that does not exist; the clamp below keeps a negative
        // size from turning into a huge unsigned one.
        const qint64 size = QFileInfo(file.GetFilePath().ToQString()).size();
        // A movie over the limits is still a finished export: the file stays, and just the upload
        // client is left out.
        if (!EX_Export::FitsVideoSharing(uint64_t(std::max<qint64>(size, 0)), frames, rate)) {
            UT_WarningMessage(
                Tr("Your movie is too long/large for YouTube. The limit is 1GB in size and 10 minutes long."));
        } else if (EX_Export::s_newYouTubeClient) {
            progress.Hide();
            uploader = EX_Export::s_newYouTubeClient(file);
        }
    }
    if ((operations & EX_ExporterBase::kFacebook) && EX_Export::s_newFacebookClient) {
        progress.Hide();
        uploader = EX_Export::s_newFacebookClient(file, double(frames) / double(rate));
    }
}

void SnapshotExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, UT_String& report, QWidget* parent)
{
    // Created before the dialog, which holds a plain pointer to it, and so destroyed after it.
    auto exporter = std::make_unique<EX_SnapshotExporter>();
    EX_ExportSnapshotDlg dialog(exporter.get(), project, parent);
    // Has to come before the wait: WaitForDialog returns at once for any result other than 3.
    dialog.SetResult(3);
    dialog.Show();
    if (EX_Export::WaitForDialog(dialog.GetDialog(), [&] { return dialog.Result(); }) != 1)
        return;
    dialog.GetFileSpec(file);
    AS_SceneExportIterator iterator;
    dialog.GetIterator(iterator);
    if (iterator.GetTotalNbOfFrames() == 0) {
        Info("No frame to export.");
        return;
    }
    // The snapshot has no settings dialog and no follow-up operation, hence the null and the 0.
    if (!exporter->PrepareExport(EX_SnapshotExporter::kGraphicsExporter, file, iterator, DrawingView(view),
                                 dialog.GetExporterSettings(), nullptr, 0))
        return;
    Progress progress(parent, "Exporting");
    const int none = 0;
    if (!exporter->DoExport(progress.get(), &report, none)) {
        progress.Hide();
        ExportFailed();
    }
}

void PrinterExport(CAnimationSetObj* project, VL_View* view, UT_String& report, QWidget* parent)
{
    ExporterList list;
    EX_ExportPrinterDlg dialog(project, list.exporters, parent);
    // CustomizeWindowHint switches off the default title bar buttons, leaving the title and the
    // system menu. It is set before Exec because changing the flags of a visible window hides it
    // in Qt.
    if (QDialog* window = dialog.GetDialog())
        window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::CustomizeWindowHint);
    // Exec returns the result itself, so this command does without WaitForDialog.
    if (dialog.Exec() != 1)
        return;
    AS_SceneExportIterator iterator;
    dialog.GetIterator(iterator);
    if (iterator.GetTotalNbOfFrames() == 0) {
        Info("No frame to export.");
        return;
    }
    // A booklet needs a comic-strip exporter, which no list offers.
    EX_ExporterBase* exporter = dialog.GetExporter();
    if (!exporter)
        return;
    bool prepared = false;
    {
        EX_FlashSettingsDialog settings(parent);
        // A booklet is prepared for the file and format chosen in the dialog and may use the
        // settings dialog; a plain print gets an empty file and no settings dialog.
        if (dialog.IsBookletExport())
            prepared = exporter->PrepareExport(dialog.GetComicStripExportFormatInfo(), dialog.GetFileSpec(), iterator,
                                               DrawingView(view), EX_ExporterBase::kDefaultSettings, &settings, 0);
        else
            prepared = exporter->PrepareExport(EX_SnapshotExporter::kGraphicsExporter, PL_FileSpec(), iterator,
                                               DrawingView(view), EX_ExporterBase::kDefaultSettings, nullptr, 0);
    }
    if (!prepared)
        return;
    Progress progress(parent, "Print...");
    const int none = 0;
    if (!exporter->DoExport(progress.get(), &report, none)) {
        progress.Hide();
        ExportFailed();
    }
}

// The file dialog does not confirm overwriting, because PdfExport may still add the extension: for
// a typed "plan" it is "plan.pdf" that has to be checked, and PdfExport asks about that name
// itself.
QString AskPdfFile(const QString& start)
{
    if (EX_Export::s_askPdfFile)
        return EX_Export::s_askPdfFile(start);
    QString selected = QStringLiteral("pdf");
    return QFileDialog::getSaveFileName(nullptr, Tr("Save As").ToQString(), start,
                                        Tr("Adobe PDF files (*.pdf)").ToQString(), &selected,
                                        QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
}

// Overwriting is not confirmed here either: the series writes numbered files rather than the
// chosen name, and DoExportToJpg lets the exporter judge that name.
QString AskImageSeriesFile(const QString& start)
{
    if (EX_Export::s_askImageSeriesFile)
        return EX_Export::s_askImageSeriesFile(start);
    QString selected = Tr("JPEG pictures (*.jpg)").ToQString();
    return QFileDialog::getSaveFileName(nullptr, Tr("Save As").ToQString(), start, selected, &selected,
                                        QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
}

// Frames are counted before the file question, so an empty project never asks for a name. The
// exporter returned by DoExportToJpg comes from the list and is deleted with it.
void JpgExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, QWidget* parent)
{
    ExporterList list;
    // The system's list writes no image series: the comic-strip exporter
    // joins it for this command.
    list.exporters.push_back(new EX_ComicStripExporter);
    AS_SceneExportIterator iterator;
    iterator.InitIterator(project, AS_SceneExportIterator::kNoData);
    const int frames = iterator.GetTotalNbOfFrames();
    if (frames == 0) {
        Info("No frame to export.");
        return;
    }
    // Null means that no exporter offers the series or that the user cancelled; both end the
    // command without a further message.
    EX_ExporterBase* exporter = EX_Export::DoExportToJpg(list.exporters, file, parent);
    if (!exporter)
        return;
    bool prepared = false;
    {
        EX_FlashSettingsDialog settings(parent);
        prepared = exporter->PrepareExport(EX_ComicStripExporter::kComicStripImages, file, iterator,
                                           DrawingView(view), EX_ExporterBase::kDefaultSettings, &settings, 0);
    }
    if (!prepared)
        return; // the exporter has said why
    Progress progress(parent, "Exporting");
    const int none = 0;
    if (!exporter->DoExport(progress.get(), nullptr, none)) {
        progress.Hide();
        ExportFailed();
        return;
    }
    progress.Hide();
    TellWritten(file, true, frames);
}

void PdfExport(CAnimationSetObj*, PL_FileSpec& file)
{
    // Taken once at the start, so that column, frame, palettes and scene id belong to the same
    // cell, whatever becomes current while the file dialog is open.
    const AS_CellIterator cell = AS_GlobalCellIteratorObservable;
    AS_DopeSheetLevelObj* column = cell.GetCurrentLevelPtr();
    if (!column) {
        QApplication::beep();
        Info("You must first select a drawing column in the timeline or the XSheet.");
        return;
    }
    auto* element = dynamic_cast<AS_VectorGraphicLevelObj*>(column);
    if (!element) {
        QApplication::beep();
        Info("The selected column must be a vector drawing column.");
        return;
    }
    // A negative current frame is raised to 0 first; converted directly, -1 would become the
    // largest unsigned number.
    AS_DopeSheetDrawingObj* cellDrawing = element->GetDrawing(unsigned(std::max(0, cell.GetCurrentFrame())));
    if (!cellDrawing) {
        QApplication::beep();
        Info("Cell is empty, nothing to export.");
        return;
    }
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cellDrawing->GetDrawingObj());
    // The palettes of the column's common object take precedence; the column's own are used when
    // it has none.
    CM_PaletteList* palettes = element->GetCommon() ? element->GetCommon()->GetPalettes() : element->GetPalettes();

    // Without the library there is nothing to ask a file for.
    if (!EX_Export::openFrameWork())
        return;

    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    const PL_FileSpec remembered =
        PR_Preferences::LoadUserPathPref(UT_String("UserFilePath"), UT_String("PDF_Export"), documents);
    for (;;) {
        // Each round starts again from the remembered place, not from the name just refused. After
        // a cancel, file therefore holds that place, and a filled-in file is no proof that a PDF
        // was written.
        file = remembered;
        const QString answer = AskPdfFile(remembered.GetFilePath().ToQString());
        if (answer.isEmpty())
            return;
        file = PL_FileSpec(UT_String(answer));
        if (!file.HasExtension(UT_String("pdf")))
            file.AddExtension(UT_String("pdf"));
        if (!Readable(file) || ReplaceExisting(UT_MessageHandler::kWarning, file))
            break;
    }
    // Stored before the export, so the choice of an existing file to replace is remembered even if
    // writing then fails.
    PR_Preferences::StoreUserPathPref(UT_String("UserFilePath"), UT_String("PDF_Export"), file);

    PDFExport pdf;
    pdf.setPaletteList(palettes);
    if (CDopeSheetObj* scene = cell.GetDopeSheet())
        pdf.setSceneId(scene->GetDopeSheetId());
    const QString path = file.GetFilePath().ToQString();
    if (pdf.ExportJXQ(drawing, path, 12.0)) {
        // A place is remembered only where a file is: a new name again now.
        PR_Preferences::StoreUserPathPref(UT_String("UserFilePath"), UT_String("PDF_Export"), file);
        UT_InfoMessage(UT_String(Tr("Drawing exported to: ").ToQString() + path));
    } else {
        ExportFailed();
    }
}

} // namespace

bool EX_Export::FitsVideoSharing(uint64_t bytes, int frames, int frameRate)
{
    // A frame rate of zero or less counts as 1, so the division is always defined.
    const double seconds = double(frames) / double(frameRate > 0 ? frameRate : 1);
    // Both limits are inclusive: 14400 frames at 24 per second are exactly 600 seconds and fit,
    // 14401 do not.
    return bytes <= uint64_t(EX_ExporterBase::YouTubeMovieSize) &&
           !(seconds > double(EX_ExporterBase::YouTubeMovieDuration));
}

// The result function is called before, during and after the wait, the last time possibly when the
// dialog is already gone, so it must not depend on the window still existing.
int EX_Export::WaitForDialog(QDialog* dialog, const std::function<int()>& result)
{
    // A null or hidden dialog, or one whose result is already set, is not waited for: no hide
    // event might ever come to end the loop.
    if (dialog && dialog->isVisible() && result() == 3) {
        QEventLoop loop;
        HideWatcher watcher(loop, dialog, result);
        // The dialog can be deleted while the loop runs; the guard then turns null and the filter
        // is not removed through a dangling pointer.
        QPointer<QDialog> guard(dialog);
        dialog->installEventFilter(&watcher);
        // Ends the wait on deletion as well, which need not come with a hide event that the
        // watcher can act on.
        QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        if (guard)
            guard->removeEventFilter(&watcher);
    }
    const int r = result();
    return r == 3 ? 0 : r;
}

bool EX_Export::openFrameWork()
{
    // PdfExport calls this before it asks for a file, so a missing library is reported before the
    // user has chosen a name.
    if (PDF_Framework::initFramework())
        return true;
    // Library path and error text go to the log; the message to the user leaves them out.
    qCWarning(lcExport, "PDF export failed.... could not initialize pdf exporter (%s) %s",
              PDF_Framework::lastPath().toLocal8Bit().constData(),
              PDF_Framework::lastError().toLocal8Bit().constData());
    UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
                  Tr("Vector PDF export is unavailable: the PDF library (libhpdf) could not be loaded."), UT_String(),
                  UT_String(), UT_String());
    return false;
}

void EX_Export::DoUserExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, bool& launchPlayer,
                             UT_String& report, QWidget* parent, EX_WebExporterInterface*& uploader)
{
    // Cleared outside the guarded body, so a cancel or an early exception leaves no values from an
    // earlier call. The uploader is not touched here.
    file = PL_FileSpec();
    launchPlayer = false;
    report.clear();
    Guarded([&] { UserExport(project, view, file, launchPlayer, report, parent, uploader); });
}

EX_ExporterBase* EX_Export::DoExportToJpg(const std::vector<EX_ExporterBase*>& exporters, PL_FileSpec& file,
                                           QWidget*)
{
    EX_ExporterBase* chosen = nullptr;
    UT_String extension;
    for (EX_ExporterBase* e : exporters) {
        // Being a comic-strip exporter is not enough: it also has to list the image format, whose
        // extension the file name then takes. The first match wins.
        if (!dynamic_cast<EX_ComicStripExporter*>(e))
            continue;
        std::vector<EX_ExporterBase::FormatInfo> formats;
        e->GetFormatsInfo(formats);
        for (const EX_ExporterBase::FormatInfo& f : formats)
            if (f.formatId == EX_ComicStripExporter::kComicStripImages) {
                chosen = e;
                extension = f.extension;
                break;
            }
        if (chosen)
            break;
    }
    if (!chosen)
        return nullptr;
    // The preference holds the full path chosen last; without a valid one the proposal is "My
    // comic" in the user's documents folder.
    const UT_String stored = PR_Preferences::LoadUserPref(UT_String("Export"), UT_String("UserPath"), UT_String());
    PL_FileSpec start(stored);
    if (!start.IsValid()) {
        start.InitUserDocumentsFolder();
        start.Add(Tr("My comic"));
    }
    start.SetExtension(extension);
    for (;;) {
        const QString answer = AskImageSeriesFile(start.GetFilePath().ToQString());
        if (answer.isEmpty()) {
            file = PL_FileSpec(); // nothing chosen
            return nullptr;
        }
        // A relative answer is resolved against the current directory, so the stored preference
        // stays valid when that directory changes.
        file = PL_FileSpec(UT_String(QFileInfo(answer).absoluteFilePath()));
        if (!file.HasExtension(extension))
            file.AddExtension(extension);
        // The check sees the name with its extension already added. A refused name becomes the
        // next proposal, so the user can correct it instead of typing it again.
        if (chosen->CanUseFileNameFor(EX_ComicStripExporter::kComicStripImages, file.GetFilePath()))
            break;
        start = file;
    }
    PR_Preferences::StoreUserPref(UT_String("Export"), UT_String("UserPath"), file.GetFilePath());
    return chosen;
}

void EX_Export::DoJpgExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, QWidget* parent)
{
    // Cleared first; after a cancel it is still empty, but a failure during the export leaves the
    // chosen name in it.
    file = PL_FileSpec();
    Guarded([&] { JpgExport(project, view, file, parent); });
}

// The unnamed parameters are there for the common command signature; this command neither reads
// nor changes them.
void EX_Export::DoPdfExport(CAnimationSetObj* project, VL_View*, PL_FileSpec& file, bool&, UT_String&, QWidget*)
{
    Guarded([&] { PdfExport(project, file); });
}

void EX_Export::DoPrinterExport(CAnimationSetObj* project, VL_View* view, UT_String& report, QWidget* parent)
{
    Guarded([&] { PrinterExport(project, view, report, parent); });
}

void EX_Export::DoSnapshotExport(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, UT_String& report,
                                 QWidget* parent)
{
    Guarded([&] { SnapshotExport(project, view, file, report, parent); });
}
