// Previews and exports with recording exporter and playback doubles: the
// iterator each preview builds, the preview guard while the progress window
// pumps, the temporary movie gone on every path, the empty playback range,
// the full export's upload client and play-after, the one-step exports,
// interactive playback swapping the status-bar fields, the capture dialog,
// and the update slots.
#include "app/commands/AppCommandSupport.h"
#include "app/document/VZSDocument.h"

#include "app/shell/MainMainWindow.h"
#include "core/cache/UT_InstanceFile.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "motion/SPO_Settings.h"
#include "render/VL_View.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <functional>
#include <stdexcept>

namespace {

// One list for the exporters, the player, the player page and the upload clients, so a test can
// check the order of events between them and not only that each took place.
QStringList& ExportLog()
{
    static QStringList log;
    return log;
}

// What an iterator exports: the whole animation, or the current scene in
// one order with the frames of its first iterator.
QString Describe(const AS_SceneExportIterator& iterator)
{
    // Tested first because a whole-animation iterator has no single scene or frame range to
    // describe.
    if (iterator.ExportFullAnimation())
        return QStringLiteral("whole animation");
    // A copy is walked because stepping moves the iterator on, and the one under inspection is
    // constant and belongs to the caller.
    AS_SceneExportIterator walk(iterator);
    AS_CellIterator it;
    QString frames;
    // Frames are read for scene-planning order only, so a scene in sheet order is described
    // without a range. A playback range of 2 to 5 reads " frames 2-5".
    if (iterator.InScenePlanning() && walk.GetNextIterator(it))
        frames = QStringLiteral(" frames %1-%2").arg(it.GetTopFrame()).arg(it.GetBottomFrame());
    return QStringLiteral("scene in %1 order%2").arg(iterator.InScenePlanning() ? "scene-planning" : "sheet", frames);
}

// How the next exporter behaves. By default it prepares, writes a file and succeeds. The flags are
// independent: an export can fail after writing its file, which gives the clean-up something to
// remove, or succeed without writing one.
struct ExporterScript {
    bool prepares = true;
    bool succeeds = true;
    bool writes = true;
    std::function<void()> duringExport;
};
ExporterScript g_script;
// Counts constructions, so a preview that was refused before it began shows as an unchanged
// number.
int g_exportersMade = 0;

// Stands in for both the movie and the SWF exporter, told apart by the kind in its log lines.
// Preparing stores the target file, exporting writes to it, and the destructor logs, which shows
// when the caller lets the exporter go.
class ExporterDouble : public EX_PreviewExporterInterface {
public:
    explicit ExporterDouble(const char* kind) : m_kind(kind) { ++g_exportersMade; }
    ~ExporterDouble() override { ExportLog() << m_kind + " exporter deleted"; }
    bool PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& iterator,
                       VL_View* view) override
    {
        // Kept for the export step, which is not given the file again.
        m_file = file.GetFilePath().ToQString();
        // Logs the suffix rather than the path, because the temporary name is not fixed. The
        // format is logged in hexadecimal.
        ExportLog() << QStringLiteral("%1 prepare %2 %3 %4 %5")
                           .arg(m_kind, QString::number(format, 16), QFileInfo(m_file).suffix(), Describe(iterator),
                                view ? "with view" : "no view");
        // Also kept outside the object, since the tests look at the file after the exporter has
        // been deleted.
        lastFile = m_file;
        return g_script.prepares;
    }
    // The steps have a fixed order: log the call, write the file, fill the report, run the
    // script's callback, give the result. During the callback the file is already there and the
    // export has not yet returned.
    bool DoExport(UT_Progress* progress, UT_String* report) override
    {
        ExportLog() << QStringLiteral("%1 export %2 %3")
                           .arg(m_kind, progress ? "with progress" : "no progress", report ? "report" : "no report");
        // Real content on disk lets the player check that the file is present when it is played
        // and lets the tests check that it is gone later.
        if (g_script.writes) {
            QFile out(m_file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("frames");
        }
        // The report is optional: the movie previews pass none, the SWF preview passes one and
        // hands the text to its player page.
        if (report)
            *report = UT_String("12 frames");
        if (g_script.duringExport)
            g_script.duringExport();
        return g_script.succeeds;
    }
    static inline QString lastFile;

private:
    QString m_kind;
    QString m_file;
};

// An upload client that only reports its own deletion. The number is the run that created it, so
// the log shows which client went and when.
class UploadDouble : public EX_WebExporterInterface {
public:
    explicit UploadDouble(int n) : m_n(n) {}
    ~UploadDouble() override { ExportLog() << QStringLiteral("upload %1 deleted").arg(m_n); }

private:
    int m_n;
};

// Puts the recording exporters and playback dialogs into the component factory and moves the
// private temporary folder into the test's own directory. A test then changes single hooks or
// flags before it runs a command.
class PlaybackExport : public AppCommandTest {
protected:
    void SetUp() override
    {
        AppCommandTest::SetUp();
        // With the private folder inside the test's directory, a test can list it and find
        // anything a preview left behind.
        UT_TempFolder::SetOverride(UT_String(QString::fromStdString(tmp.path() + "/private/")));
        // The log, the script and the counter live outside the fixture object and would otherwise
        // carry over from the previous test.
        ExportLog().clear();
        g_script = ExporterScript();
        g_exportersMade = 0;
        swf = QString::fromStdString(tmp.file("quick/movie.swf"));
        // The folder has to exist beforehand: opening a file for writing creates the file but not
        // its parent folders.
        QDir().mkpath(QFileInfo(swf).path());
        VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
        VZS_ComponentFactory::Exporters exporters;
        // Each call returns a new object that its caller has to delete. The "deleted" lines in the
        // log confirm that this happens.
        exporters.newMovieExporter = [] { return new ExporterDouble("movie"); };
        exporters.newFlashExporter = [] { return new ExporterDouble("swf"); };
        f.exporters = exporters;
        VZS_ComponentFactory::PlaybackDialogs dialogs;
        // Looks for the file at the moment of playing, which proves that the movie is removed
        // after the player ran and not before. The call is logged before it may throw, so a failed
        // playback leaves its line too.
        dialogs.playMovie = [this](const PL_FileSpec& file, bool, bool, const UT_String* report, QWidget* parent) {
            const QString path = file.GetFilePath().ToQString();
            ExportLog() << QStringLiteral("play %1 %2 %3%4")
                               .arg(QFileInfo(path).suffix(), QFile::exists(path) ? "present" : "missing",
                                    parent == static_cast<QWidget*>(App()->MainWindow()) ? "on the main window"
                                                                                          : "elsewhere",
                                    report ? " report " + report->ToQString() : QString());
            if (playThrows)
                throw std::runtime_error("no player");
        };
        // Reads the path when called. A test can replace the whole hook to leave the command
        // without a preview file.
        dialogs.swfPreviewFile = [this] { return PL_FileSpec(UT_String(swf)); };
        dialogs.swfPlayerPage = [](const PL_FileSpec& file, const UT_String* report) {
            ExportLog() << "player page for " + QFileInfo(file.GetFilePath().ToQString()).fileName() +
                               (report ? " report " + report->ToQString() : QString());
            return UT_String();
        };
        // The error stays set until it is cleared. Clearing both logs a line and resets the value,
        // so a test can check the call and its effect.
        dialogs.stickyError = [this] { return sticky; };
        dialogs.clearStickyError = [this] {
            ExportLog() << "sticky error cleared";
            sticky = 0;
        };
        f.playbackDialogs = dialogs;
    }
    void TearDown() override
    {
        UT_TempFolder::SetOverride(UT_String());
        ExportLog().clear();
        // Drops the callback too, which may refer to local variables of the test that has just
        // ended.
        g_script = ExporterScript();
        AppCommandTest::TearDown();
    }
    // Needs an open document, so the playback range has to be set before a test closes it.
    SPO_SettingsMgr* Settings() const { return App()->GetWorkingDoc()->GetSPOSettingMgr(); }
    void SetPlaybackRange(int start, int end)
    {
        Settings()->SetPlaybackFreeRange(true);
        Settings()->SetPlaybackStartFrame(start);
        Settings()->SetPlaybackEndFrame(end);
    }

    TestTempDir tmp;
    QString swf;
    // This flag and the error value are read by the dialogs when they are called, so a test can
    // change them after set-up.
    bool playThrows = false;
    int sticky = 0;
};

TEST_F(PlaybackExport, EachPreviewRendersItsRangeToATemporaryMovieThatGoesAfterPlaying)
{
    // Ten cells cover frames 0 to 9, so the range 2 to 5 lies well inside the drawing and differs
    // from the full length.
    AddDrawing("A", "AAAAAAAAAA");
    SetPlaybackRange(2, 5);
    // Only the scene-planning preview follows the playback range and shows frames 2-5. The others
    // are described by what they cover and the order they use.
    const struct {
        void (MainApplication::*command)();
        const char* iterator;
    } previews[] = {
        {&MainApplication::OnPlayMovie, "whole animation"},
        {&MainApplication::OnDMPlaySceneAll, "scene in sheet order"},
        {&MainApplication::OnDMPlaySceneSelection, "scene in sheet order"},
        {&MainApplication::OnSPPlayScene, "scene in scene-planning order frames 2-5"},
    };
    for (const auto& p : previews) {
        ExportLog().clear();
        (App()->*p.command)();
        // Comparing the whole log fixes the order: the movie is played while its file exists, and
        // the exporter is deleted only after that. The last check in the loop finds the file gone.
        EXPECT_EQ(ExportLog().join('|').toStdString(),
                  QStringList({QStringLiteral("movie prepare 4d6f6f56 mov %1 with view").arg(p.iterator),
                               "movie export with progress no report", "play mov present on the main window",
                               "movie exporter deleted"})
                      .join('|')
                      .toStdString());
        EXPECT_TRUE(ExporterDouble::lastFile.startsWith(UT_TempFolder::Get().ToQString()))
            << ExporterDouble::lastFile.toStdString();
        EXPECT_FALSE(QFile::exists(ExporterDouble::lastFile)) << "the movie is gone after playing";
    }
    // The in-progress state must be released at the end, or later previews would be refused.
    EXPECT_FALSE(App()->ExportInProgress());
}

TEST_F(PlaybackExport, AFailedOrRefusedExportLeavesNoMovieAndPlaysNothing)
{
    // Two ways to fail. With false the exporter refuses to prepare and no file is written. With
    // true it prepares and writes the file, then reports failure, so there is a movie to remove.
    for (bool prepares : {false, true}) {
        ExportLog().clear();
        g_script.prepares = prepares;
        g_script.succeeds = false;
        App()->OnPlayMovie();
        EXPECT_FALSE(ExportLog().join('|').contains("play")) << prepares;
        EXPECT_EQ(ExportLog().last(), "movie exporter deleted");
        EXPECT_FALSE(QFile::exists(ExporterDouble::lastFile)) << "removed on the failure path too";
        EXPECT_FALSE(App()->ExportInProgress());
    }
    // Listing the folder also catches a file under another name, which the check on the last known
    // path would miss.
    EXPECT_EQ(QDir(UT_TempFolder::Get().ToQString()).entryList(QDir::Files), QStringList())
        << "nothing left behind in the private folder";
}

TEST_F(PlaybackExport, ASecondPreviewWhileTheProgressWindowPumpsDoesNothing)
{
    bool inProgressSeen = false;
    // Runs inside the first export, before it has returned, and tries a movie preview and the SWF
    // preview. Both have to be refused by the same guard.
    g_script.duringExport = [&] {
        inProgressSeen = App()->ExportInProgress();
        App()->OnDMPlaySceneAll();
        App()->OnQuickFlashExport();
        // Handles pending events as well, so a preview that had been queued instead of refused
        // would start here and be counted.
        QApplication::processEvents();
    };
    App()->OnPlayMovie();
    EXPECT_TRUE(inProgressSeen);
    EXPECT_EQ(g_exportersMade, 1);
    EXPECT_EQ(ExportLog().filter("prepare").size(), 1);
    EXPECT_FALSE(App()->ExportInProgress());
    // Taken away before the next preview, which would otherwise run the nested commands again and
    // blur the count.
    g_script.duringExport = nullptr;
    App()->OnDMPlaySceneAll();
    EXPECT_EQ(g_exportersMade, 2) << "free again afterwards";
}

TEST_F(PlaybackExport, AnEmptyPlaybackRangeSaysNothingToExportAndWritesNoFile)
{
    // A file left from an earlier preview. It has to go even when there is nothing to export, so
    // that the old movie cannot be taken for the new one.
    QFile stale(swf);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();
    SetPlaybackRange(-1, -1);
    App()->OnQuickFlashExport();
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].type, UT_MessageHandler::kInformation);
    EXPECT_EQ(recorder.records[0].text, "Nothing to export");
    EXPECT_FALSE(QFile::exists(swf)) << "the stale movie went first";
    // The range is checked before an exporter is created, so nothing has to be cleaned up after
    // the message.
    EXPECT_EQ(g_exportersMade, 0);

    // An end before the start says the same.
    recorder.records.clear();
    SetPlaybackRange(5, 2);
    App()->OnQuickFlashExport();
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].text, "Nothing to export");
}

TEST_F(PlaybackExport, TheSwfPreviewRendersThePlaybackRangeAndOpensItsPlayerPage)
{
    AddDrawing("A", "AAAAAAAAAA");
    SetPlaybackRange(1, 3);
    App()->OnQuickFlashExport();
    // The range 1 to 3 includes both ends. The report text comes from the exporter and reaches the
    // player page unchanged, and the exporter is deleted after the page was asked for.
    EXPECT_EQ(ExportLog(), (QStringList{"swf prepare 0 swf scene in scene-planning order frames 1-3 with view",
                                        "swf export with progress report", "player page for movie.swf report 12 frames",
                                        "swf exporter deleted"}));
    EXPECT_TRUE(recorder.records.empty());

    // A successful export that wrote no file shows nothing.
    ExportLog().clear();
    // The first run left its file here. With it removed and writing switched off, no file exists
    // after the export, although the exporter reports success.
    QFile::remove(swf);
    g_script.writes = false;
    App()->OnQuickFlashExport();
    EXPECT_FALSE(ExportLog().join('|').contains("player page"));
}

TEST_F(PlaybackExport, APlaybackFailureGivesOurOwnCautionAndClearsTheStickyError)
{
    const PL_FileSpec movie(UT_String(QString::fromStdString(tmp.file("clip.mov"))));
    // Playback can fail in two ways: the player throws, or it returns normally and leaves an error
    // value behind. Both must end in the same single warning.
    for (int way = 0; way < 2; ++way) {
        recorder.records.clear();
        ExportLog().clear();
        playThrows = way == 0;
        // Only one cause is active at a time, so each pass shows that its own cause is enough.
        sticky = way == 1 ? -2010 : 0;
        App()->ShowPlayback(movie, nullptr);
        ASSERT_EQ(recorder.records.size(), 1u) << way;
        EXPECT_EQ(recorder.records[0].type, UT_MessageHandler::kWarning);
        EXPECT_TRUE(recorder.records[0].title.empty());
        EXPECT_EQ(recorder.records[0].text,
                  "The preview could not be played. Please refer to the readme file for more information.");
        // Cleared on the throwing path as well, where the value was already 0. Otherwise an old
        // error could be blamed on the next playback.
        EXPECT_TRUE(ExportLog().contains("sticky error cleared")) << way;
        EXPECT_EQ(sticky, 0);
    }
    // An SWF goes to its player page, whatever its extension's case.
    ExportLog().clear();
    // The upper-case extension must lead to the same choice as the lower-case one. The log is
    // compared whole, so the movie player must not have been tried as well.
    App()->ShowPlayback(PL_FileSpec(UT_String(QString::fromStdString(tmp.file("Clip.SWF")))), nullptr);
    EXPECT_EQ(ExportLog(), QStringList{"player page for Clip.SWF"});
}

TEST_F(PlaybackExport, TheFullExportKeepsItsUploadClientUntilTheNextAndPlaysWhenAsked)
{
    const QString written = QString::fromStdString(tmp.file("out.mov"));
    int runs = 0;
    // Works on a copy of the installed set, so the movie and SWF exporters stay in place when the
    // full export is added.
    VZS_ComponentFactory::Exporters exporters = *VZS_ComponentFactory::Instance().exporters;
    // The file, the play flag, the report and the upload client are passed by reference. The
    // export fills them in, and the application acts on them after it returns.
    exporters.userExport = [&](CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, bool& playAfter,
                               UT_String& report, QWidget* parent, EX_WebExporterInterface*& upload) {
        ++runs;
        ExportLog() << QStringLiteral("user export %1 %2 %3 %4")
                           .arg(project == App()->GetWorkingDoc()->GetAnimationSet() ? "project" : "other")
                           .arg(dynamic_cast<VL_DrawingView*>(view) ? "drawing view copy" : "no view")
                           .arg(parent == static_cast<QWidget*>(App()->MainWindow()) ? "main window" : "elsewhere")
                           .arg(upload ? "old client handed" : "no client");
        // The export gets a view of its own, so whatever it changes there does not affect the view
        // the user is drawing in.
        EXPECT_NE(view, App()->DrawingEnvironment()->GetView()) << "a copy";
        QFile out(written);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        file = PL_FileSpec(UT_String(written));
        // Only the second run asks for playback, so a play line after the first one would show up
        // in the log.
        playAfter = runs == 2;
        report = UT_String("3 MB");
        // The client is handed to the application, which keeps it beyond the export and deletes it
        // later.
        upload = new UploadDouble(runs);
    };
    VZS_ComponentFactory::Instance().exporters = exporters;
    App()->OnAppExport();
    App()->OnAppExport();
    // The first client is deleted before the second export starts, which is why the second run is
    // also given no client. The second client is still held at this point, so there is no deletion
    // line for it.
    EXPECT_EQ(ExportLog(), (QStringList{"user export project drawing view copy main window no client",
                                        "upload 1 deleted",
                                        "user export project drawing view copy main window no client",
                                        "play mov present on the main window report 3 MB"}));
    ExportLog().clear();
    CloseDocument();
    App()->OnAppExport();
    // The count of 2 comes from the two exports above. The third command stops before it reaches
    // the hook.
    EXPECT_EQ(runs, 2) << "without a document nothing";
}

TEST_F(PlaybackExport, OneStepExportsGetTheProjectAViewCopyAndTheMainWindow)
{
    QStringList calls;
    // Checks the three arguments the one-step exports have in common and turns them into one word,
    // so a wrong one shows up in the compared list beside the name of its export.
    auto who = [](CAnimationSetObj* project, VL_View* view, QWidget* parent) {
        const bool ok = project == App()->GetWorkingDoc()->GetAnimationSet() &&
                        dynamic_cast<VL_DrawingView*>(view) != nullptr &&
                        parent == static_cast<QWidget*>(App()->MainWindow());
        return QString(ok ? "ok" : "wrong");
    };
    VZS_ComponentFactory::Exporters exporters = *VZS_ComponentFactory::Instance().exporters;
    exporters.jpgExport = [&](CAnimationSetObj* p, VL_View* v, PL_FileSpec& file, QWidget* w) {
        // The file arrives unset: this export has to choose its own target.
        calls << "jpg " + who(p, v, w) + (file.IsValid() ? " file" : " no file");
    };
    exporters.snapshotExport = [&](CAnimationSetObj* p, VL_View* v, PL_FileSpec&, UT_String& report, QWidget* w) {
        calls << "snapshot " + who(p, v, w) + (report.empty() ? " empty report" : " report");
    };
    exporters.pdfExport = [&](CAnimationSetObj* p, VL_View* v, PL_FileSpec&, bool&, UT_String&, QWidget* w) {
        calls << "pdf " + who(p, v, w);
    };
    exporters.printerExport = [&](CAnimationSetObj* p, VL_View* v, UT_String&, QWidget* w) {
        calls << "print " + who(p, v, w);
    };
    VZS_ComponentFactory::Instance().exporters = exporters;
    App()->OnJpgExport();
    App()->OnSnapshotExport();
    App()->OnPdfDrawingExport();
    App()->OnPrinterExport();
    App()->OnPrintCurrentFrame();
    // Printing and printing the current frame use the same hook, so "print ok" appears twice.
    EXPECT_EQ(calls, (QStringList{"jpg ok no file", "snapshot ok empty report", "pdf ok", "print ok", "print ok"}));
}

TEST_F(PlaybackExport, InteractivePlaybackSwapsTheStatusBarFieldsAndBack)
{
    App()->OnInteractivePlaybackStart();
    // Asks for the hidden flag itself. A visibility check would also depend on whether the main
    // window is shown.
    EXPECT_TRUE(App()->StatusFirstShortMessage()->isHidden());
    EXPECT_TRUE(App()->StatusSecondShortMessage()->isHidden());
    EXPECT_FALSE(App()->StatusFrameRate()->isHidden());
    // Both managers are told, whichever is current, and the drawing tools come first.
    EXPECT_EQ(ToolLog(), (QStringList{"drawing tools playback start", "scene tools playback start"}));
    App()->OnInteractivePlaybackStop();
    EXPECT_FALSE(App()->StatusFirstShortMessage()->isHidden());
    EXPECT_FALSE(App()->StatusSecondShortMessage()->isHidden());
    EXPECT_TRUE(App()->StatusFrameRate()->isHidden());
    // The first two entries are the start lines checked above, so only what the stop added is
    // compared.
    EXPECT_EQ(ToolLog().mid(2), (QStringList{"drawing tools playback stop", "scene tools playback stop"}));

    // The play/stop command reaches the playback control.
    EXPECT_FALSE(App()->InPlayback());
    // One command both starts and stops: the first call begins playback, the second ends it.
    App()->OnFlipLoopPlayStop();
    EXPECT_TRUE(App()->InPlayback());
    App()->OnFlipLoopPlayStop();
    EXPECT_FALSE(App()->InPlayback());

    CloseDocument();
    EXPECT_FALSE(App()->InPlayback()) << "no document, no control";
    // Without a document there is no playback control to reach, and the command has to return
    // quietly. Its update slot shows the item as disabled.
    App()->OnFlipLoopPlayStop();
    GUT_CmdUI cmd;
    cmd.SetEnabled(true);
    App()->OnUpdateFlipLoopPlayStop(&cmd);
    EXPECT_FALSE(cmd.IsEnabled());
    // Emptied so that the next check can tell that the start request reached neither tool manager.
    // The status fields must stay as they were too.
    ToolLog().clear();
    App()->OnInteractivePlaybackStart();
    EXPECT_TRUE(ToolLog().isEmpty());
    EXPECT_FALSE(App()->StatusFirstShortMessage()->isHidden());
}

TEST_F(PlaybackExport, TheShellsEditorStatusReadsThePlaybackControl)
{
    VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    // Removes the status hooks installed so far, so that the calls below go to the ones the shell
    // installs itself.
    f.editorStatus.reset();
    f.InstallEditorStatus();
    EXPECT_FALSE(f.editorStatus->isPlaying());
    App()->OnFlipLoopPlayStop();
    // The hook asks the playback control when it is called. A value stored at installation would
    // still read false here.
    EXPECT_TRUE(f.editorStatus->isPlaying());
    App()->OnFlipLoopPlayStop();
    EXPECT_EQ(f.editorStatus->drawingWindow(), App()->DrawingEnvironment()->GetHost()->widget());
    EXPECT_EQ(f.editorStatus->cameraWindow(), App()->CameraEnvironment()->GetHost()->widget());
    EXPECT_TRUE(f.editorStatus->exposureSheetExists());
    // Playback was stopped again above, and the frame rate reads 0 while nothing plays.
    EXPECT_EQ(f.editorStatus->frameRate(), 0.f);
}

TEST_F(PlaybackExport, TheCaptureDialogRunsFromTheButtonAndTheMenu)
{
    // Clears earlier lines so that the two runs can be compared in order. The log names the way
    // in, which is the only difference the test looks for between the two commands.
    EditorLog().clear();
    App()->OnStartImageAcquisition();
    App()->OnMenuStartImageAcquisition();
    EXPECT_EQ(LogLinesStarting({"capture runs"}),
              (QStringList{"capture runs from the button", "capture runs from the menu"}));
}

TEST_F(PlaybackExport, UpdateSlotsFollowTheDocumentTheSceneAndTheSelection)
{
    using Update = void (MainApplication::*)(GUT_CmdUI*);
    // The item starts enabled, so a slot has to disable it actively to give false.
    auto enabled = [](Update u) {
        GUT_CmdUI cmd;
        cmd.SetEnabled(true);
        (App()->*u)(&cmd);
        return cmd.IsEnabled();
    };
    // The slots that follow the document alone once their exporters are present. The selection
    // preview is left out because it also needs a selection.
    const Update all[] = {&MainApplication::OnUpdatePlayMovie,         &MainApplication::OnUpdateDMPlaySceneAll,
                          &MainApplication::OnUpdateSPPlayScene,       &MainApplication::OnUpdateQuickFlashExport,
                          &MainApplication::OnUpdateAppExport,         &MainApplication::OnUpdateSnapshotExport,
                          &MainApplication::OnUpdatePdfDrawingExport,  &MainApplication::OnUpdatePrinterExport,
                          &MainApplication::OnUpdatePrintCurrentFrame, &MainApplication::OnUpdateMenuStartImageAcquisition};
    AS_VectorGraphicLevelObj* a = AddDrawing("A", "AAA");
    // The export and print commands wait for their exporters: absent, they
    // are disabled; installed, they follow the document.
    EXPECT_FALSE(enabled(&MainApplication::OnUpdateAppExport));
    EXPECT_FALSE(enabled(&MainApplication::OnUpdatePrinterExport));
    // A reference, not a copy: the hooks added here take effect in the factory at once.
    VZS_ComponentFactory::Exporters& exporters = *VZS_ComponentFactory::Instance().exporters;
    // The bodies are empty because the slots only look at whether a hook is installed. None of
    // these exports is run.
    exporters.userExport = [](CAnimationSetObj*, VL_View*, PL_FileSpec&, bool&, UT_String&, QWidget*,
                              EX_WebExporterInterface*&) {};
    exporters.snapshotExport = [](CAnimationSetObj*, VL_View*, PL_FileSpec&, UT_String&, QWidget*) {};
    exporters.pdfExport = [](CAnimationSetObj*, VL_View*, PL_FileSpec&, bool&, UT_String&, QWidget*) {};
    exporters.printerExport = [](CAnimationSetObj*, VL_View*, UT_String&, QWidget*) {};
    for (Update u : all)
        EXPECT_TRUE(enabled(u));
    // An empty selection disables the selection preview even though a document, an exporter and a
    // player are there. Selecting element A enables it again.
    AS_GlobalCellIteratorObservable.resetSelection();
    EXPECT_FALSE(enabled(&MainApplication::OnUpdateDMPlaySceneSelection)) << "an empty selection";
    AS_GlobalCellIteratorObservable.SetSelection(a);
    EXPECT_TRUE(enabled(&MainApplication::OnUpdateDMPlaySceneSelection));

    // A drawing gesture holds the SWF preview only.
    drawing()->current = true;
    // The manager is made current with a drawing tool id, so that it is the one the command's
    // guard asks.
    drawing()->toolId = 5;
    drawing()->inUse = true;
    EXPECT_FALSE(enabled(&MainApplication::OnUpdateQuickFlashExport));
    EXPECT_TRUE(enabled(&MainApplication::OnUpdateAppExport));
    drawing()->inUse = false;

    CloseDocument();
    // The hooks are still installed, so it is the missing document alone that disables the items.
    for (Update u : all)
        EXPECT_FALSE(enabled(u));
}

TEST_F(PlaybackExport, PreviewsNeedAMovieExporterAndAPlayerAndTheQuickPreviewAlsoTakesTheSwfPath)
{
    using Update = void (MainApplication::*)(GUT_CmdUI*);
    auto enabled = [](Update u) {
        GUT_CmdUI cmd;
        cmd.SetEnabled(true);
        (App()->*u)(&cmd);
        return cmd.IsEnabled();
    };
    const Update movies[] = {&MainApplication::OnUpdatePlayMovie, &MainApplication::OnUpdateDMPlaySceneAll,
                             &MainApplication::OnUpdateSPPlayScene, &MainApplication::OnUpdateDMPlaySceneSelection};
    AS_VectorGraphicLevelObj* a = AddDrawing("A", "AAA");
    AS_GlobalCellIteratorObservable.SetSelection(a);
    VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    // Both sets are copied whole, so that each case can start from the complete set and remove
    // only what it names.
    const auto exporters = f.exporters;
    const auto dialogs = f.playbackDialogs;
    // The movie previews need the movie exporter and the player together. The quick preview needs
    // that pair or an SWF exporter: the second row has the pair without SWF, the third has SWF
    // without a movie exporter. In the last two rows one half of the pair is not enough for
    // either.
    const struct {
        bool movieExporter, player, swf;
        bool movies, quick;
    } cases[] = {
        {true, true, true, true, true},   {true, true, false, true, true},    {false, true, true, false, true},
        {true, false, false, false, false}, {false, true, false, false, false},
    };
    for (const auto& c : cases) {
        // Restored at the start of each case, because the previous one may have removed a hook.
        f.exporters = exporters;
        f.playbackDialogs = dialogs;
        if (!c.movieExporter)
            f.exporters->newMovieExporter = nullptr;
        if (!c.player)
            f.playbackDialogs->playMovie = nullptr;
        if (!c.swf)
            f.exporters->newFlashExporter = nullptr;
        for (Update u : movies)
            EXPECT_EQ(enabled(u), c.movies) << c.movieExporter << c.player << c.swf;
        EXPECT_EQ(enabled(&MainApplication::OnUpdateQuickFlashExport), c.quick) << c.movieExporter << c.player << c.swf;
    }
    // Here the whole groups are absent, not only single hooks, and the slots have to cope with
    // that before they look for a hook.
    f.exporters.reset();
    f.playbackDialogs.reset();
    for (Update u : movies)
        EXPECT_FALSE(enabled(u));
    EXPECT_FALSE(enabled(&MainApplication::OnUpdateQuickFlashExport));
}

TEST_F(PlaybackExport, WithoutAnSwfWriterTheQuickPreviewPlaysThePlaybackRangeAsAMovie)
{
    AddDrawing("A", "AAAAAAAAAA");
    SetPlaybackRange(1, 3);
    // Only the SWF exporter is removed. The movie exporter and the player from the set-up remain
    // for the command to fall back on.
    VZS_ComponentFactory::Instance().exporters->newFlashExporter = nullptr;
    App()->OnQuickFlashExport();
    // The same range 1 to 3 as the SWF would have had, made by the ordinary movie preview: a
    // temporary file, no report, and the file removed after playing.
    EXPECT_EQ(ExportLog(), (QStringList{"movie prepare 4d6f6f56 mov scene in scene-planning order frames 1-3 with view",
                                        "movie export with progress no report", "play mov present on the main window",
                                        "movie exporter deleted"}));
    EXPECT_FALSE(QFile::exists(ExporterDouble::lastFile)) << "the movie is gone after playing";
    EXPECT_FALSE(QFile::exists(swf));

    // The empty range still says so.
    ExportLog().clear();
    // The range check has to hold on the movie route as well: the message appears once and the log
    // stays empty, so no exporter was prepared.
    SetPlaybackRange(-1, -1);
    App()->OnQuickFlashExport();
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].text, "Nothing to export");
    EXPECT_TRUE(ExportLog().isEmpty());
}

// An SWF writer without a player page for it: the movie is written to the
// private folder's preview file (with the player page's file or without
// one), and the same range is shown as a movie.
TEST_F(PlaybackExport, WithoutAnSwfPlayerPageTheQuickPreviewWritesTheSwfAndPlaysTheRangeAsAMovie)
{
    AddDrawing("A", "AAAAAAAAAA");
    SetPlaybackRange(1, 3);
    // The pass with the preview file comes first, because the hook removed in the second pass is
    // not put back.
    for (bool previewFile : {true, false}) {
        SCOPED_TRACE(previewFile);
        ExportLog().clear();
        VZS_ComponentFactory::Instance().playbackDialogs->swfPlayerPage = nullptr;
        if (!previewFile)
            VZS_ComponentFactory::Instance().playbackDialogs->swfPreviewFile = nullptr;
        App()->OnQuickFlashExport();
        // Without the hook the name is movie.swf in the private folder. That folder was redirected
        // in the set-up, so the file stays inside the test's directory.
        const QString written = previewFile ? swf : UT_TempFolder::Get().ToQString() + "movie.swf";
        // The SWF exporter is deleted last: it lives on while the movie is made and played, and
        // the movie preview runs to its end inside the SWF preview.
        EXPECT_EQ(ExportLog(),
                  (QStringList{"swf prepare 0 swf scene in scene-planning order frames 1-3 with view",
                               "swf export with progress report",
                               "movie prepare 4d6f6f56 mov scene in scene-planning order frames 1-3 with view",
                               "movie export with progress no report", "play mov present on the main window",
                               "movie exporter deleted", "swf exporter deleted"}));
        // The SWF stays on disk after the movie has been shown, unlike the temporary movie of an
        // ordinary preview.
        EXPECT_TRUE(QFile::exists(written)) << written.toStdString();
        // The movie preview runs within the SWF one, so this also shows that the in-progress state
        // is released after both.
        EXPECT_FALSE(App()->ExportInProgress());
    }
}

} // namespace
