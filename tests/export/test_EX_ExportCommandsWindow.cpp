// The export commands in real windows (Xvfb, openbox): the export and
// snapshot dialogs answered with keys and clicks while the command waits
// for them, the questions and messages answered and read through the
// message gateway, the exporters counted, and the vector PDF's checks and
// its remembered file.
#include "ExportTestSupport.h"
#include "MovieTestSupport.h"
#include "gui/ModalAnswerer.h"
#include "export/EX_QuickTimeExporter.h"

#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CDopeSheetObj.h"
#include "export/EX_Export.h"
#include "export/EX_SnapshotExporter.h"
#include "export/dialogs/EX_ExportDialog.h"
#include "export/dialogs/EX_MovieSettingsDialog.h"
#include "export/movie/EX_FlashExporter.h"
#include "export/movie/EX_MovieSources.h"
#include "export/pdf/PDF_Framework.h"
#include "app/commands/VZS_ExportInterfaces.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "gui/forms/UI_DialogController.h"
#include "document/sound/QT_Exception.h"
#include "gui/commands/GUT_ExporterList.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace {

// The preference group in which SetUp stores the start path of the export dialog, "walk" in the
// temporary folder. The file names the tests expect, such as walk.mov, follow from it.
const UT_String kExport("Export");
// The format id FakeMovie offers. The Customize test also expects RecordingMovie, which inherits
// its formats from the QuickTime exporter, to be prepared with it.
constexpr unsigned long kMooV = 0x4D6F6F56;
// One text for three failures: an exporter that returns false, one that throws, and a snapshot
// whose folder has gone.
const char* const kFailed = "Export failed, the file might be in use by another application.";

using Answers = extest::ScriptedMessages;

// Counting exporters made minus exporters destroyed. The lists below hand out raw pointers from
// new, so 0 after a command means the command deleted what it was given. A plain
// EX_QuickTimeExporter, as in SequenceList, is not counted.
int g_alive = 0;
// Calls of PrepareExport on the counting exporters. It stays 0 when a command stops before
// rendering, which is how the tests tell an early refusal from a late one.
int g_prepared = 0;

// A movie format that writes a few bytes, or fails.
class FakeMovie : public EX_ExporterBase {
public:
    FakeMovie() { ++g_alive; }
    ~FakeMovie() override { --g_alive; }
    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override
    {
        FormatInfo f;
        f.formatId = kMooV;
        // The tests pick the format by this text through Choose, so both must stay the same.
        f.name = UT_String("Fake Movie");
        // The start path has no extension; with this one "walk" becomes the "walk.mov" the tests
        // look for.
        f.extension = UT_String("mov");
        f.listed = f.launchable = true;
        formats.push_back(f);
    }
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(unsigned long, const PL_FileSpec& file, const AS_SceneExportIterator&, VL_DrawingView*,
                       Settings, UT_Dialog*, int) override
    {
        // Counted before the throw, so an attempt that ends in an exception counts too.
        ++g_prepared;
        // DoExport is not told the file, so it has to be kept here; DoExport depends on this call
        // having come first.
        m_file = file;
        if (throws)
            throw std::runtime_error("component gone");
        return true;
    }
    bool DoExport(UT_Progress*, UT_String*, const int&) override
    {
        // Returns before the file is opened, so a failed export leaves nothing on disk that a
        // later export would have to ask about replacing.
        if (fails)
            return false;
        QFile out(m_file.GetFilePath().ToQString());
        // "movie" is 5 bytes, so a short write counts as a failure, just as a file that cannot be
        // opened does. The file is closed when out goes out of scope.
        return out.open(QIODevice::WriteOnly) && out.write("movie") == 5;
    }
    // Static because the exporters are created by List while the command runs, and a test has no
    // pointer to them. Set them before the command starts; SetUp clears both, so one test's
    // failure mode does not reach the next.
    static inline bool fails = false;
    static inline bool throws = false;

private:
    PL_FileSpec m_file;
};

// The Flash exporter with counting added: the export itself still runs, so the SWF tests get a
// written file and its report.
class CountedFlash : public EX_FlashExporter {
public:
    CountedFlash() { ++g_alive; }
    ~CountedFlash() override { --g_alive; }
    bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                       VL_DrawingView* view, Settings settings, UT_Dialog* dialog, int operations) override
    {
        ++g_prepared;
        return EX_FlashExporter::PrepareExport(format, file, range, view, settings, dialog, operations);
    }
};

// Makes new exporters on each call and keeps no pointer to them, so deleting them falls to the
// receiver; g_alive shows whether that happened.
class List : public GUT_ExporterListSource {
public:
    void AppendExporters(std::vector<EX_ExporterBase*>& exporters) override
    {
        exporters.push_back(new CountedFlash);
        exporters.push_back(new FakeMovie);
    }
};

// Adds nothing to the interface. The tests use it for its address alone, to check that the client
// made by the factory is the one handed back.
class Client : public EX_WebExporterInterface {};

// Runs the queued actions on the export or snapshot dialog, one each time
// it is shown, while the command waits for it.
class DialogDriver : public QObject {
public:
    using Action = std::function<void(QDialog*)>;
    // The filter sits on the application, because the dialogs are created inside the command and a
    // test cannot reach them beforehand.
    DialogDriver() { qApp->installEventFilter(this); }
    ~DialogDriver() override { qApp->removeEventFilter(this); }
    // Actions run in the order they were queued, one per showing. Queue them before calling the
    // command, which does not return while its dialog is waiting.
    void Then(Action a) { m_queue.push_back(std::move(a)); }
    int Shown() const { return m_shown; }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(object);
        // Picks out top-level dialogs by a child's object name: "exportFormat" for the export
        // dialog, "filename" for the snapshot dialog. Windows with neither are not counted and use
        // up no action, so a settings window needs its own answerer.
        if (event->type() == QEvent::Show && dialog && dialog->isWindow() &&
            (dialog->findChild<QComboBox*>("exportFormat") || dialog->findChild<QLineEdit*>("filename"))) {
            // Counts showings, not dialogs: a dialog that comes back after No or Customize makes
            // the count 2.
            ++m_shown;
            // The dialog may be destroyed between this event and the timer's call; the guard then
            // reads null and the action stays queued.
            QPointer<QDialog> guard(dialog);
            // The Show event arrives while the dialog is still being shown. The zero timer puts
            // the action off until an event loop runs, when the window can be exposed and take
            // clicks. With this as context, the call is dropped if the driver is gone.
            QTimer::singleShot(0, this, [this, guard] {
                if (!guard)
                    return;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(guard.data()));
                // Without a queued action the command would wait for good, so the test is marked
                // as failed and the dialog rejected to let the command return.
                if (m_queue.empty()) {
                    ADD_FAILURE() << "a dialog nobody answers";
                    guard->reject();
                    return;
                }
                // Taken off the queue before it runs: an action may itself cause the dialog to be
                // shown again, and that showing must find the next action at the front.
                Action a = std::move(m_queue.front());
                m_queue.pop_front();
                a(guard.data());
            });
        }
        // The event is only watched; returning false lets the dialog handle it as usual.
        return false;
    }

private:
    std::deque<Action> m_queue;
    int m_shown = 0;
};

// Clicks with the mouse instead of calling accept, so the dialog's own checks run and may keep it
// open. A failed ASSERT leaves this helper only; the calling action carries on.
void ClickOK(QDialog* d)
{
    auto* buttons = d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
    ASSERT_NE(buttons, nullptr);
    QPushButton* ok = buttons->getOKButton();
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
}

// Selects a format with arrow keys, as a user would, so the dialog sees the changes a user causes.
void Choose(QDialog* d, const QString& format)
{
    auto* box = d->findChild<QComboBox*>("exportFormat");
    ASSERT_NE(box, nullptr);
    // findText gives -1 for a format that is not listed. Stopping here matters, because the loop
    // below could never reach that index.
    const int to = box->findText(format);
    ASSERT_GE(to, 0) << format.toStdString();
    box->setFocus();
    // Compares again after each key, so the direction follows from where the box stands: from
    // index 0 to 2 it presses Down, from 3 to 1 it presses Up.
    while (box->currentIndex() != to)
        QTest::keyClick(box, box->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up);
}

void SetLaunch(QDialog* d, bool on)
{
    auto* box = d->findChild<QAbstractButton*>("_launchPlayer");
    ASSERT_NE(box, nullptr);
    // A click toggles the box, so it is clicked only when its state differs from the wanted one.
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    ASSERT_EQ(box->isChecked(), on);
}

// Runs the export commands against two scenes, with exporters, messages and dialogs supplied by
// the test. A test queues its dialog actions in driver and its replies in answers, calls the
// command, then reads the outcome, the messages and the counters. Much of what the commands use is
// global, so SetUp saves or resets it and TearDown puts it back.
class WindowExportCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest export_window)";
        // Preferences outlive a single test. Remembered paths, customized settings or upload
        // addresses from an earlier test would change which dialog choices, questions and refusals
        // appear.
        for (const char* group :
             {"Export", "ExportSettingsIndex", "ExportQuickTime", "UserFilePath", "ExportSnapshot", "WebUpload"})
            PR_Preferences::DeleteUserPref(UT_String(group));
        // The accessor returns a reference to a value that outlives the dialog, so a launch choice
        // made in one test would otherwise still be there in the next.
        EX_ExportDialog::KeptLaunchState() = false;
        EX_MovieSettingsDialog::Install();
        // Stored without an extension, since the chosen format supplies it. It has to follow the
        // deletion of the "Export" group above.
        PR_Preferences::StoreUserPref(kExport, UT_String("UserPath"),
                                      UT_String(QString::fromStdString(tmp.file("walk"))));
        m_previousList = GUT_ExporterListSource::Installed();
        GUT_ExporterListSource::Install(&list);
        // A copy of the global cursor, taken before it is pointed at this test's scene; TearDown
        // assigns it back.
        m_savedCursor = AS_GlobalCellIteratorObservable;
        CDopeSheetObj* scene = scenes.project.GetCurrentDopeSheet();
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        m_youTube = EX_Export::s_newYouTubeClient;
        g_alive = g_prepared = 0;
        FakeMovie::fails = false;
        FakeMovie::throws = false;
    }
    void TearDown() override
    {
        // The installed list, the two callbacks and the PDF candidates are global. The callbacks
        // capture local variables of the tests by reference, so they must not stay installed for a
        // later test.
        GUT_ExporterListSource::Install(m_previousList);
        AS_GlobalCellIteratorObservable = m_savedCursor;
        EX_Export::s_newYouTubeClient = m_youTube;
        EX_Export::s_askPdfFile = nullptr;
        PDF_Framework::SetCandidates({});
    }

    struct Outcome {
        PL_FileSpec file;
        // Starts as true, so a false afterwards shows that the command itself cleared it.
        bool launch = true;
        UT_String report;
        EX_WebExporterInterface* uploader = nullptr;
    };
    Outcome UserExport()
    {
        Outcome o;
        // Leftover text put in on purpose: a cancelled command has to empty it, which the cancel
        // test checks.
        o.report = UT_String("old");
        // Messages raised while this object lives go to answers, which replies from its script and
        // records texts, titles and types.
        UT_MsgHandlerSetter setter(&answers);
        // An exception thrown by an exporter must end inside the command; one that came out here
        // would fail the test.
        EXPECT_NO_THROW(EX_Export::DoUserExport(&scenes.project, nullptr, o.file, o.launch, o.report, nullptr,
                                                o.uploader));
        return o;
    }
    // Addresses and credentials an upload to YouTube needs.
    static void ConfigureYouTube()
    {
        // The hosts are on this machine. The tests that use these settings also replace the client
        // factory, so the values serve to make the configuration complete.
        for (const char* key : {"YouTubeSchemaHost", "YouTubeAccountsHost", "YouTubeUploadHost"})
            PR_Preferences::StoreUserPref(UT_String("WebUpload"), UT_String(key), UT_String("127.0.0.1:9"));
        PR_Preferences::StoreUserPref(UT_String("WebUpload"), UT_String("YouTubeDeveloperKey"), UT_String("key"));
        PR_Preferences::StoreUserPref(UT_String("WebUpload"), UT_String("YouTubeClientId"), UT_String("client"));
    }
    // Looks for the exact text anywhere among the messages, for a test that does not depend on
    // their number or order.
    bool Said(const char* text) const
    {
        return std::find(answers.shown.begin(), answers.shown.end(), std::string(text)) != answers.shown.end();
    }

    TestTempDir tmp;
    extest::TwoScenes scenes;
    // Installed by address, so it has to live until TearDown has put the previous list back; as a
    // member it does.
    List list;
    Answers answers;
    DialogDriver driver;
    GUT_ExporterListSource* m_previousList = nullptr;
    std::function<EX_WebExporterInterface*(const PL_FileSpec&)> m_youTube;
    AS_CellIterator m_savedCursor;
};

TEST_F(WindowExportCommands, ADialogClosedWithoutOkCancelsAndDeletesBothExporters)
{
    const std::vector<std::pair<const char*, DialogDriver::Action>> ways = {
        {"Cancel", [](QDialog* d) {
             QPushButton* b = d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getCancelButton();
             QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
         }},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](QDialog* d) { d->close(); }},
    };
    // answers is not reset between the rounds, so the last check in the loop covers the earlier
    // ways of closing as well.
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        driver.Then(way);
        const Outcome o = UserExport();
        EXPECT_EQ(g_alive, 0) << "both exporters deleted";
        EXPECT_EQ(g_prepared, 0);
        EXPECT_FALSE(o.file.IsValid());
        EXPECT_FALSE(o.launch);
        EXPECT_TRUE(o.report.empty());
        EXPECT_TRUE(answers.shown.empty());
    }
}

TEST_F(WindowExportCommands, NoToTheReplaceQuestionReopensTheDialogWithItsChoices)
{
    // An empty file is enough: its name is the start path plus FakeMovie's extension, so the first
    // OK meets an existing file.
    QFile existing(QString::fromStdString(tmp.file("walk.mov")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // One reply per OK: 0 is No and 1 is Yes.
    answers.replies = {0, 1};
    QString secondFormat;
    driver.Then([](QDialog* d) {
        Choose(d, "Fake Movie");
        ClickOK(d);
    });
    driver.Then([&](QDialog* d) {
        secondFormat = d->findChild<QComboBox*>("exportFormat")->currentText();
        // Checked from inside the second dialog, the one moment between No and Yes. After the
        // command the counter is 1 in any case.
        EXPECT_EQ(g_prepared, 0) << "nothing prepared after No";
        ClickOK(d);
    });
    const Outcome o = UserExport();
    EXPECT_EQ(driver.Shown(), 2);
    EXPECT_EQ(secondFormat, "Fake Movie");
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[0], "walk.mov already exists.  Do you want to replace it?");
    EXPECT_EQ(answers.titles[0], "Save As");
    EXPECT_EQ(answers.types[0], UT_MessageHandler::kInformation);
    EXPECT_EQ(g_prepared, 1) << "prepared after Yes";
    EXPECT_EQ(o.file.GetName(true).utf8(), "walk.mov");
    EXPECT_EQ(g_alive, 0);
}

TEST_F(WindowExportCommands, SwfCompletionMessageOrThePlayerWithItsReport)
{
    for (const bool launch : {false, true}) {
        SCOPED_TRACE(launch);
        // Drops the messages of the round before, so the counts below belong to one export.
        answers = Answers();
        driver.Then([launch](QDialog* d) {
            Choose(d, "Flash Movie");
            SetLaunch(d, launch);
            ClickOK(d);
        });
        const Outcome o = UserExport();
        EXPECT_TRUE(o.file.IsFile());
        EXPECT_EQ(o.launch, launch);
        if (launch) {
            EXPECT_FALSE(o.report.empty()) << "the size report for the player";
            EXPECT_TRUE(answers.shown.empty());
        } else {
            ASSERT_EQ(answers.shown.size(), 1u);
            EXPECT_EQ(answers.titles[0], "Flash Export Complete");
            EXPECT_EQ(answers.shown[0], "Your export was successful.\nYou can now open the SWF file in a Flash player.");
        }
        // Otherwise the second round would find the file and ask whether to replace it, and its
        // check for no messages would fail.
        QFile::remove(o.file.GetFilePath().ToQString());
    }
}

TEST_F(WindowExportCommands, AFailedExportSaysSoAndTheUploadClientIsHandedBack)
{
    // Here DoExport returns false; the second part makes PrepareExport throw instead. Both must
    // end in the same message.
    FakeMovie::fails = true;
    driver.Then([](QDialog* d) {
        Choose(d, "Fake Movie");
        ClickOK(d);
    });
    Outcome o = UserExport();
    EXPECT_FALSE(o.launch);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0], kFailed);
    EXPECT_EQ(answers.titles[0], "");
    EXPECT_EQ(answers.types[0], UT_MessageHandler::kWarning);

    // An exception of the exporter's ends in the same message, the
    // exporters deleted.
    FakeMovie::fails = false;
    FakeMovie::throws = true;
    answers = Answers();
    driver.Then([](QDialog* d) {
        Choose(d, "Fake Movie");
        ClickOK(d);
    });
    o = UserExport();
    FakeMovie::throws = false;
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0], kFailed);
    EXPECT_EQ(g_alive, 0);

    // Uploaded: the client made for the written movie comes back.
    FakeMovie::fails = false;
    answers = Answers();
    // Needed before YouTube is chosen: without these settings the command refuses and shows the
    // dialog again, and no action would be left to answer it.
    ConfigureYouTube();
    Client* made = nullptr;
    PL_FileSpec uploaded;
    // Stands in place of the real client factory, records the movie it was given and keeps the
    // pointer for comparison. Nothing is sent.
    EX_Export::s_newYouTubeClient = [&](const PL_FileSpec& movie) {
        uploaded = movie;
        return made = new Client;
    };
    driver.Then([](QDialog* d) {
        Choose(d, "YouTube");
        ClickOK(d);
    });
    o = UserExport();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(o.uploader, made);
    EXPECT_EQ(uploaded.GetName(true).utf8(), "walk.mov");
    // The two failed rounds wrote no file, so no replace question comes up here either.
    EXPECT_TRUE(answers.shown.empty());
    // The command hands the client over to its caller, so the test deletes it.
    delete made;
}

// An upload target that is not configured is named before anything is
// rendered, and the dialog comes back with its choices; configured, the
// movie is rendered and its upload client made.
TEST_F(WindowExportCommands, AnUploadThatIsNotConfiguredIsSaidBeforeAnythingIsRendered)
{
    Client* made = nullptr;
    EX_Export::s_newYouTubeClient = [&](const PL_FileSpec&) { return made = new Client; };
    bool shownAgain = false;
    driver.Then([](QDialog* d) {
        Choose(d, "YouTube");
        ClickOK(d);
    });
    // Runs only if the dialog is shown a second time; rejecting it then ends the command.
    driver.Then([&](QDialog* d) {
        shownAgain = true;
        d->reject();
    });
    Outcome o = UserExport();
    EXPECT_TRUE(shownAgain) << "the dialog did not come back";
    EXPECT_EQ(g_prepared, 0) << "rendered before the upload was known to be impossible";
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(o.uploader, nullptr);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0], "The upload to YouTube is not configured: its server addresses and application keys "
                                "are missing from the settings.");
    EXPECT_EQ(answers.types[0], UT_MessageHandler::kInformation);

    ConfigureYouTube();
    answers = Answers();
    driver.Then([](QDialog* d) {
        Choose(d, "YouTube");
        ClickOK(d);
    });
    o = UserExport();
    // The counter was still 0 after the refused attempt and is not reset between, so 1 is this
    // export alone.
    EXPECT_EQ(g_prepared, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(o.uploader, made);
    EXPECT_TRUE(answers.shown.empty());
    delete made;
}

// An export dialog whose choices name no frame: the whole of a project
// without scenes (the real dialog always names one frame at least).
class NoFramesDialog : public UI_DialogController, public EX_ExportDialogInterface {
public:
    NoFramesDialog(const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project, CAnimationSetObj* none)
        : EX_ExportDialogInterface(exporters, project, nullptr)
    {
        // A bare dialog with one combo box, named so that DialogDriver recognises it and runs the
        // queued action.
        auto* dialog = new QDialog;
        new QComboBox(dialog);
        dialog->findChild<QComboBox*>()->setObjectName("exportFormat");
        SetDialog(dialog);
        // Replaces the project passed to the base class with the empty one. Together with the
        // whole-project range this leaves no frame to export, although an exporter is chosen.
        m_project = none;
        m_exportType = kWholeProject;
        m_exporter = exporters.empty() ? nullptr : exporters.front();
    }
    bool Execute() override { return false; }
    void Show() override { UI_DialogController::Show(); }
    void SetResult(int r) override { UI_DialogController::SetResult(r); }
    int GetResult() override { return UI_DialogController::Result(); }
};

TEST_F(WindowExportCommands, NoFrameToExport)
{
    // Declared first because the dialog keeps a pointer to it, so it has to outlive the command.
    CAnimationSetObj none;
    VZS_ComponentFactory::Exporters& kind = *VZS_ComponentFactory::Instance().exporters;
    // The factory belongs to a shared instance, so the original function is kept and put back
    // right after the command, ahead of the checks.
    const auto previous = kind.createExportDialog;
    NoFramesDialog* made = nullptr;
    kind.createExportDialog = [&](const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project,
                                  QWidget*) -> EX_ExportDialogInterface* {
        return made = new NoFramesDialog(exporters, project, &none);
    };
    // made is captured by reference: it is still null here and is set when the command creates the
    // dialog, before this action can run.
    driver.Then([&](QDialog*) { made->Accept(); });
    UserExport();
    kind.createExportDialog = previous;
    EXPECT_TRUE(Said("No frame to export."));
    EXPECT_EQ(g_prepared, 0);
    EXPECT_EQ(g_alive, 0);
}

TEST_F(WindowExportCommands, ASnapshotThatFailsSaysSo)
{
    // A folder where the picture should go is refused before the export;
    // a folder that goes once OK has been clicked makes the export fail.
    const QString taken = QString::fromStdString(tmp.file("shot.png"));
    const QString gone = QString::fromStdString(tmp.file("gone"));
    ASSERT_TRUE(QDir().mkpath(taken));
    ASSERT_TRUE(QDir().mkpath(gone));
    PR_Preferences::StoreUserPref(UT_String("ExportSnapshot"), UT_String("UserPath"), UT_String(taken));
    driver.Then([&](QDialog* d) {
        ClickOK(d);
        // The first OK points at a folder called shot.png, so the dialog must refuse it and stay
        // open for the typed path.
        EXPECT_TRUE(d->isVisible()) << "a folder is no picture file";
        d->findChild<QLineEdit*>("filename")->setText(gone + "/shot.png");
        ClickOK(d);
        if (d->isVisible()) {
            ADD_FAILURE() << "the typed path is not taken";
            d->reject(); // nobody else answers it
        }
        // Still inside the action: the dialog has accepted the path, but the command cannot go on
        // until this returns. The folder is therefore gone by the time the picture is written.
        QDir(gone).removeRecursively();
    });
    PL_FileSpec file;
    UT_String report;
    {
        UT_MsgHandlerSetter setter(&answers);
        EXPECT_NO_THROW(EX_Export::DoSnapshotExport(&scenes.project, nullptr, file, report, nullptr));
    }
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[0], "Invalid File Name parameter.\n\"" + taken.toStdString() +
                                    "\" is a folder: type or choose the name of a file in it.");
    EXPECT_EQ(answers.shown[1], kFailed);
    // Frees the name shot.png, which the successful export below uses for its picture. The path is
    // stored again because the dialog was last given another one.
    ASSERT_TRUE(QDir(taken).removeRecursively());
    PR_Preferences::StoreUserPref(UT_String("ExportSnapshot"), UT_String("UserPath"), UT_String(taken));

    // Written: no message.
    answers = Answers();
    driver.Then([](QDialog* d) { ClickOK(d); });
    {
        UT_MsgHandlerSetter setter(&answers);
        EX_Export::DoSnapshotExport(&scenes.project, nullptr, file, report, nullptr);
    }
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(tmp.file("shot.png"))));
}

// ---- the vector PDF ----

TEST_F(WindowExportCommands, TheVectorPdfNeedsADrawingInAVectorColumn)
{
    CDopeSheetObj* scene = scenes.project.GetCurrentDopeSheet();
    st::SceneBuilder& b = *scenes.builders.front();
    AS_PegLevelObj* peg = b.Peg("peg", 0, 0);
    AS_VectorGraphicLevelObj* ink = b.Drawing("Ink", 0, 0, 0, 0, CM_Rgba(0, 0, 0, 255), 300, 3);
    // One cursor position the command must refuse, with its message. place is a function because
    // the position can be set only after the cursor has been initialized for that row.
    struct Row {
        const char* case_;
        std::function<void()> place;
        const char* text;
    };
    const Row rows[] = {
        {"no column", [&] { AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, -1)); },
         "You must first select a drawing column in the timeline or the XSheet."},
        {"a peg", [&] { AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, b.Index(peg))); },
         "The selected column must be a vector drawing column."},
        {"an empty cell", [&] { AS_GlobalCellIteratorObservable.SetCurrentPos(500, AS_COVisIdx(AS_COVisIdx::AllGroup, b.Index(ink))); },
         "Cell is empty, nothing to export."},
    };
    // Stays false if the command refuses before it asks for a file name.
    bool asked = false;
    EX_Export::s_askPdfFile = [&](const QString&) {
        asked = true;
        return QString();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.case_);
        // Starts the cursor afresh, so that no row depends on the position set by the one before.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        row.place();
        answers = Answers();
        PL_FileSpec file;
        bool flag = false;
        UT_String report;
        {
            UT_MsgHandlerSetter setter(&answers);
            EX_Export::DoPdfExport(&scenes.project, nullptr, file, flag, report, nullptr);
        }
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0], row.text);
        EXPECT_EQ(answers.types[0], UT_MessageHandler::kInformation);
    }
    EXPECT_FALSE(asked);
}

TEST_F(WindowExportCommands, TheVectorPdfTakesItsExtensionAndRemembersThePath)
{
    CDopeSheetObj* scene = scenes.project.GetCurrentDopeSheet();
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    st::SceneBuilder& b = *scenes.builders.front();
    AS_VectorGraphicLevelObj* ink = b.Drawing("Ink", 0, 0, 0, 0, CM_Rgba(0, 0, 0, 255), 300, 3);
    // Repeated after the drawing column has been added, so that the cursor works with the scene's
    // present column order before it is placed on the new column.
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, b.Index(ink)));
    // Collects the path offered at each question; the second entry shows what the command
    // remembered.
    QStringList starts;
    const QString typed = QString::fromStdString(tmp.file("drawing"));
    EX_Export::s_askPdfFile = [&](const QString& start) {
        starts << start;
        return typed;
    };
    // The same name is typed twice without an extension: the first round writes drawing.pdf, the
    // second finds it and has to ask.
    for (int round = 0; round < 2; ++round) {
        answers = Answers();
        answers.replies = {1};
        PL_FileSpec file;
        bool flag = false;
        UT_String report;
        {
            UT_MsgHandlerSetter setter(&answers);
            EX_Export::DoPdfExport(&scenes.project, nullptr, file, flag, report, nullptr);
        }
        EXPECT_EQ(file.GetFilePath().ToQString(), typed + ".pdf");
        ASSERT_FALSE(answers.shown.empty());
        EXPECT_EQ(answers.shown.back(), "Drawing exported to: " + (typed + ".pdf").toStdString());
        if (round == 1) {
            // The file existed: replaced after "Yes".
            EXPECT_EQ(answers.shown.front(), "drawing.pdf already exists.  Do you want to replace it?");
            EXPECT_EQ(answers.types.front(), UT_MessageHandler::kWarning);
        }
    }
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[1], typed + ".pdf") << "the next export starts at the path of the last";
    QProcess qpdf;
    // An exit code of 0 means qpdf found neither errors nor warnings in the file.
    qpdf.start("qpdf", {"--check", typed + ".pdf"});
    vztest::WaitForFinished(qpdf, 60000);
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAll().toStdString();
}

TEST_F(WindowExportCommands, WithoutThePdfLibraryTheUserIsToldAndNoFileIsWritten)
{
    CDopeSheetObj* scene = scenes.project.GetCurrentDopeSheet();
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    st::SceneBuilder& b = *scenes.builders.front();
    AS_VectorGraphicLevelObj* ink = b.Drawing("Ink", 0, 0, 0, 0, CM_Rgba(0, 0, 0, 255), 300, 3);
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, b.Index(ink)));
    // Lets go of a library loaded by an earlier export, which could otherwise still serve this
    // one. After that, the single candidate is a path in the temporary folder where no library
    // exists.
    PDF_Framework::closeFramework();
    PDF_Framework::SetCandidates({QString::fromStdString(tmp.file("libhpdf-2.3.0.so"))});
    bool asked = false;
    EX_Export::s_askPdfFile = [&](const QString&) {
        asked = true;
        // Gives a usable path rather than an empty one, so a command that asked by mistake could
        // write the file and be caught by the check below.
        return QString::fromStdString(tmp.file("none.pdf"));
    };
    PL_FileSpec file;
    bool flag = false;
    UT_String report;
    {
        UT_MsgHandlerSetter setter(&answers);
        EX_Export::DoPdfExport(&scenes.project, nullptr, file, flag, report, nullptr);
    }
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0], "Vector PDF export is unavailable: the PDF library (libhpdf) could not be loaded.");
    EXPECT_FALSE(asked);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(tmp.file("none.pdf"))));
    // Puts the usual candidates back and loads the library again, so later tests in this process
    // can export PDFs.
    PDF_Framework::SetCandidates({});
    EXPECT_TRUE(PDF_Framework::initFramework());
}

} // namespace

namespace {

// A movie exporter that records how it is prepared and writes nothing.
class RecordingMovie : public EX_QuickTimeExporter {
public:
    RecordingMovie() { ++g_alive; }
    ~RecordingMovie() override { --g_alive; }
    bool PrepareExport(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator&, VL_DrawingView*,
                       Settings settings, UT_Dialog*, int) override
    {
        ++g_prepared;
        preparedFormat = format;
        preparedSettings = settings;
        preparedFile = file;
        // Refuses after recording, so no movie is rendered; the test is about what the exporter
        // was given.
        return false;
    }
    // Static because the command deletes the exporter before the test can read these. SetUp does
    // not reset them, so the test clears the format and settings itself.
    static inline unsigned long preparedFormat = 0;
    static inline int preparedSettings = -1;
    static inline PL_FileSpec preparedFile;
};

// Like List, but with the recording exporter in place of FakeMovie, so the dialog offers the
// QuickTime exporter's own formats and settings.
class MovieList : public GUT_ExporterListSource {
public:
    void AppendExporters(std::vector<EX_ExporterBase*>& exporters) override
    {
        exporters.push_back(new CountedFlash);
        exporters.push_back(new RecordingMovie);
    }
};

void ClickNamed(QDialog* d, const char* name)
{
    auto* b = d->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Customize, OK in the movie settings window: the export dialog comes back
// with the format chosen, and its OK exports with that format and the
// customized ("Custom": stored) settings.
TEST_F(WindowExportCommands, CustomizeBringsTheDialogBackAndItsOkExportsThatFormat)
{
    MovieList movies;
    // Takes the place of the fixture's list for this test; TearDown installs the one SetUp found.
    GUT_ExporterListSource::Install(&movies);
    ModalAnswerer settings;
    RecordingMovie::preparedFormat = 0;
    RecordingMovie::preparedSettings = -1;
    driver.Then([&](QDialog* d) {
        Choose(d, "QuickTime Movie");
        // Queued before the click below, because that click opens the settings window and its
        // answer must be ready by then.
        settings.Then([](QWidget* window) { ModalAnswerer::Click(ModalAnswerer::Button(window, "OK")); });
        ClickNamed(d, "customize");
    });
    QString formatBack;
    driver.Then([&](QDialog* d) {
        formatBack = d->findChild<QComboBox*>("exportFormat")->currentText();
        ClickOK(d);
    });
    const Outcome o = UserExport();
    // Nothing left to answer proves that the settings window really came up; without this check a
    // Customize button that did nothing could go unnoticed here.
    EXPECT_EQ(settings.Pending(), 0u);
    EXPECT_TRUE(settings.Failures().empty());
    EXPECT_EQ(driver.Shown(), 2) << "the dialog is shown again after the settings window";
    EXPECT_EQ(formatBack, "QuickTime Movie");
    EXPECT_EQ(g_prepared, 1);
    EXPECT_EQ(RecordingMovie::preparedFormat, kMooV);
    // The customized settings are passed as the stored ones, so the exporter reads what the
    // settings window saved.
    EXPECT_EQ(RecordingMovie::preparedSettings, EX_ExporterBase::kStoredSettings);
    EXPECT_EQ(RecordingMovie::preparedFile.GetName(true).utf8(), "walk.mov");
    EXPECT_EQ(g_alive, 0);
}

// The snapshot's Customize, OK in the picture settings window: back in the
// snapshot dialog, whose OK writes the picture.
TEST_F(WindowExportCommands, SnapshotCustomizeBringsTheDialogBackAndItsOkWrites)
{
    const QString picture = QString::fromStdString(tmp.file("shot.png"));
    PR_Preferences::StoreUserPref(UT_String("ExportSnapshot"), UT_String("UserPath"), UT_String(picture));
    ModalAnswerer settings;
    driver.Then([&](QDialog* d) {
        // The settings window has neither of the children DialogDriver looks for, so ModalAnswerer
        // answers it and the driver's next action waits for the snapshot dialog.
        settings.Then([](QWidget* window) { ModalAnswerer::Click(ModalAnswerer::Button(window, "OK")); });
        ClickNamed(d, "customize");
    });
    driver.Then([](QDialog* d) { ClickOK(d); });
    PL_FileSpec file;
    UT_String report;
    {
        UT_MsgHandlerSetter setter(&answers);
        EXPECT_NO_THROW(EX_Export::DoSnapshotExport(&scenes.project, nullptr, file, report, nullptr));
    }
    EXPECT_EQ(settings.Pending(), 0u);
    // Once before and once after the settings window.
    EXPECT_EQ(driver.Shown(), 2);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_TRUE(QFile::exists(picture));
}

// A movie written without the player to show it: the user is told where it
// went. With the player: no message, the player shows it.
TEST_F(WindowExportCommands, AWrittenMovieIsToldUnlessThePlayerShowsIt)
{
    for (const bool launch : {false, true}) {
        SCOPED_TRACE(launch);
        answers = Answers();
        driver.Then([launch](QDialog* d) {
            Choose(d, "Fake Movie");
            SetLaunch(d, launch);
            ClickOK(d);
        });
        const Outcome o = UserExport();
        ASSERT_TRUE(o.file.IsFile());
        EXPECT_EQ(o.launch, launch);
        if (launch) {
            EXPECT_TRUE(answers.shown.empty());
        } else {
            ASSERT_EQ(answers.shown.size(), 1u);
            EXPECT_EQ(answers.titles[0], "Export Complete");
            EXPECT_EQ(answers.types[0], UT_MessageHandler::kInformation);
            EXPECT_EQ(answers.shown[0],
                      "Your export was successful.\nThe movie was written to \"" + tmp.file("walk.mov") + "\".");
        }
        // Leaves no walk.mov for the second round, where a replace question would break the check
        // for no messages.
        QFile::remove(o.file.GetFilePath().ToQString());
    }
}

// A typed path that names a folder which does not exist: the dialog says
// so and stays; nothing is prepared until a good path is typed.
TEST_F(WindowExportCommands, ATypedPathIsExportedAndABadFolderStopsBeforeAnyRendering)
{
    QDir().mkpath(QString::fromStdString(tmp.file("typed")));
    driver.Then([&](QDialog* d) {
        Choose(d, "Fake Movie");
        auto* field = d->findChild<QLineEdit*>("filename");
        // "run" is the file name and "missing" the folder that is not there; the warning names the
        // folder alone.
        field->setText(QString::fromStdString(tmp.file("missing/run")));
        ClickOK(d);
        EXPECT_TRUE(d->isVisible()) << "still open after the warning";
        EXPECT_EQ(g_prepared, 0);
        field->setText(QString::fromStdString(tmp.file("typed/run")));
        ClickOK(d);
        // An open dialog would keep the command waiting for good, so a refused path fails the test
        // and ends the dialog.
        if (d->isVisible()) {
            ADD_FAILURE() << "the typed path is not taken";
            d->reject(); // nobody else answers it
        }
    });
    const Outcome o = UserExport();
    // At least one: the completion notice may follow the warning, and the order puts the warning
    // first.
    ASSERT_GE(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0],
              "Invalid File Name parameter.\nThe folder \"" + tmp.file("missing") + "\" does not exist.");
    EXPECT_EQ(g_prepared, 1);
    // The typed path had no extension; the chosen format added it.
    EXPECT_EQ(o.file.GetFilePath().utf8(), tmp.file("typed/run.mov"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(tmp.file("typed/run.mov"))));
}

} // namespace

namespace {

// Offers the real QuickTime exporter, which writes pictures to disk. It is not a counting class,
// so g_alive and g_prepared say nothing about it here.
class SequenceList : public GUT_ExporterListSource {
public:
    void AppendExporters(std::vector<EX_ExporterBase*>& exporters) override
    {
        exporters.push_back(new CountedFlash);
        exporters.push_back(new EX_QuickTimeExporter);
    }
};

// An image sequence cannot be shown in the player: the notice names the
// pictures, how many, after what and where.
TEST_F(WindowExportCommands, AWrittenImageSequenceIsToldWithItsPictures)
{
    SequenceList sequences;
    GUT_ExporterListSource::Install(&sequences);
    driver.Then([](QDialog* d) {
        Choose(d, "Image Sequence");
        ClickOK(d);
    });
    const Outcome o = UserExport();
    // Outcome starts with launch true, so the command must have cleared it.
    EXPECT_FALSE(o.launch);
    // Matches "walk" followed by exactly four digits, such as walk0001.png. The expected number in
    // the notice comes from the files found, so it does not depend on the scenes' length.
    const QStringList pictures =
        QDir(QString::fromStdString(tmp.path())).entryList({"walk[0-9][0-9][0-9][0-9].png"}, QDir::Files);
    ASSERT_FALSE(pictures.isEmpty());
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Export Complete");
    EXPECT_EQ(answers.shown[0], "Your export was successful.\n" + std::to_string(pictures.size()) +
                                    " numbered pictures named after \"walk\" were written to the folder \"" +
                                    tmp.path() + "\".");
}

} // namespace
