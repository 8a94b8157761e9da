// Journeys through the export dialogs as a user goes through them, with the
// written files read back by programs of their own: Customize... and its
// settings window, then OK, writes the movie (ffprobe) and the snapshot
// (ImageMagick); a path typed into the file field is the file written, and a
// folder that does not exist is named before anything renders; File > Export
// Image... writes the frames as numbered pictures that ImageMagick reads,
// matching the program's own snapshot of the frame.
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Takes the export dialogs down their longer paths: into a settings window and back, through a
// typed path that is refused and one that is accepted, and through a numbered series of pictures.
// The tests share helpers that draw, press a button by its label, type a path, close the
// completion notice and wait for the file. Button lookups are not bound to a window, so a test
// waits for the right window to come or go before it clicks. The written files are checked from
// outside, by ffprobe or ImageMagick, in the session's home folder.
class ExportDialogs : public ::testing::TestWithParam<AcBackend> {};

// Error text is merged into the returned string, which suits callers that print it on failure and
// is needed for compare, which writes its metric to the error channel.
QString DialogsTool(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    vztest::WaitForFinished(p, 120000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

void DialogsDrawSquare(AcSession& s)
{
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"), 60000);
    ASSERT_TRUE(view.IsValid());
    AcChooseTool(s, "Rectangle Tool");
    const QPoint c = view.Centre();
    const QImage before = s.Shot(view.rect);
    s.Drag({c - QPoint(60, 60), c + QPoint(60, 60)});
    s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), before); }, 20000, "the square drawn");
    s.WaitStill(view.rect);
}

void DialogsClick(AcSession& s, const QString& button)
{
    // The label alone is searched for, and several dialogs have an OK; callers make sure first
    // that the window they mean is the one showing.
    const AcNode node = s.WaitNode(AcQuery::Role("push button", button));
    ASSERT_TRUE(node.IsValid()) << button.toStdString();
    s.Click(node);
}

// The file once it exists and has stopped growing.
bool DialogsWritten(AcSession& s, const QString& path, int ms = 180000)
{
    qint64 last = -1;
    return s.WaitFor(
        [&] {
            const qint64 size = QFileInfo(path).size();
            // True once two looks in a row find the same size above 0; 0 also stands for a file
            // that is not there yet. The size is stored after this comparison, or every look at a
            // non-empty file would match itself.
            const bool still = size > 0 && size == last;
            last = size;
            return still;
        },
        ms, path.toStdString().c_str());
}

// The completion notice, read and closed.
void DialogsCompletion(AcSession& s, const QString& says)
{
    const AcSession::Message done = s.WaitMessage(180000);
    ASSERT_TRUE(done.IsValid()) << "the completion notice";
    // With an empty text only the notice's arrival is checked; otherwise it must also hold the
    // caller's words, the movie's path in these tests.
    if (!done.text.isEmpty()) {
        EXPECT_TRUE(done.text.contains("Your export was successful.")) << done.text.toStdString();
        EXPECT_TRUE(done.text.contains(says)) << done.text.toStdString();
    }
    s.Keep("done");
    s.Key("Return");
    // The title goes into a pattern, so any special characters in it are escaped to match
    // literally.
    s.WaitNoWindow(QRegularExpression("^" + QRegularExpression::escape(done.window.title) + "$"));
}

bool HasVideo(const QString& movie)
{
    const QJsonObject probe = QJsonDocument::fromJson(
        DialogsTool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,width,height", "-of", "json", movie})
            .toUtf8()).object();
    // Output that is no JSON gives an empty list here, so a failed probe ends as false, the same
    // as a movie without video.
    for (const QJsonValue& v : probe["streams"].toArray())
        if (v.toObject()["codec_type"].toString() == "video" && v.toObject()["width"].toInt() > 0)
            return true;
    return false;
}

// The text field of the dialog, emptied, then the text typed.
void DialogsTypePath(AcSession& s, const QString& path)
{
    const AcNode field = s.WaitNode(AcQuery::Role("text", "Output file"));
    ASSERT_TRUE(field.IsValid());
    s.Click(field);
    s.Key("ctrl+a");
    s.Type(path);
    // Holds the caller's click on OK back until the field, read afresh at each poll, shows the
    // whole path.
    s.WaitFor([&] { return s.Text(s.Refresh(field)) == path; }, 10000, "the typed path shown");
}

TEST_P(ExportDialogs, CustomizeThenOkWritesTheMovie)
{
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("Export", "UserPath", s.Home() + "/walk");
    s.SeedPreference("Export", "Format", "QuickTime Movie");
    s.SeedPreference("Export", "launchPlayer", 0);
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DialogsDrawSquare(s);

    s.Choose({"File", "Export..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export$")).IsValid());
    DialogsClick(s, "Customize...");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Movie Settings$")).IsValid());
    s.Keep("settings");
    DialogsClick(s, "OK");
    // The settings window has to be gone before OK is pressed again, or the click could land on
    // its own OK.
    ASSERT_TRUE(s.WaitNoWindow(QRegularExpression("^Movie Settings$")));
    // Back in the export dialog, the format kept (the movie below is one).
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export$")).IsValid()) << "the export dialog comes back";
    s.Keep("back");
    DialogsClick(s, "OK");
    DialogsCompletion(s, s.Home() + "/walk.mov");
    const QString movie = s.Home() + "/walk.mov";
    ASSERT_TRUE(DialogsWritten(s, movie));
    EXPECT_TRUE(HasVideo(movie));
    EXPECT_TRUE(s.Running());
}

TEST_P(ExportDialogs, SnapshotCustomizeThenOkWritesThePicture)
{
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("ExportSnapshot", "UserPath", s.Home() + "/shot.png");
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DialogsDrawSquare(s);

    s.Choose({"File", "Export Snapshot..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export Snapshot$")).IsValid());
    DialogsClick(s, "Customize...");
    // This dialog leaves the screen while its settings are open. Waiting for that first keeps the
    // next line, which asks for a dialog without naming a title, from finding this one.
    ASSERT_TRUE(s.WaitNoWindow(QRegularExpression("^Export Snapshot$")));
    const AcWindow settings = s.WaitDialog();
    ASSERT_TRUE(settings.IsValid()) << "the picture settings window";
    s.Keep("settings");
    DialogsClick(s, "OK");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export Snapshot$")).IsValid()) << "the snapshot dialog comes back";
    DialogsClick(s, "OK");
    const QString picture = s.Home() + "/shot.png";
    ASSERT_TRUE(DialogsWritten(s, picture));
    int code = -1;
    const QString info = DialogsTool("identify", {"-format", "%m %w %h %k", picture}, &code);
    ASSERT_EQ(code, 0) << info.toStdString();
    const QStringList parts = info.split(' ');
    // A warning from identify would add words and fail here; the check also guards the index 3
    // used below.
    ASSERT_EQ(parts.size(), 4) << info.toStdString();
    EXPECT_EQ(parts[0], "PNG");
    EXPECT_GT(parts[3].toInt(), 1) << "the square is on it";
    EXPECT_TRUE(s.Running());
}

TEST_P(ExportDialogs, ATypedPathIsWrittenAndAMissingFolderIsNamedFirst)
{
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("Export", "UserPath", s.Home() + "/walk");
    s.SeedPreference("Export", "Format", "QuickTime Movie");
    s.SeedPreference("Export", "launchPlayer", 0);
    // Only this folder is made; the one named missing is left out, so one dialog meets both cases.
    ASSERT_TRUE(QDir().mkpath(s.Home() + "/typed"));
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DialogsDrawSquare(s);

    s.Choose({"File", "Export..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export$")).IsValid());
    DialogsTypePath(s, s.Home() + "/missing/run");
    DialogsClick(s, "OK");
    const AcSession::Message refused = s.WaitMessage();
    ASSERT_TRUE(refused.IsValid()) << "the missing folder is named";
    // The message names the folder and not the whole typed path: for missing/run it stops at
    // missing.
    if (!refused.text.isEmpty())
        EXPECT_TRUE(refused.text.contains("The folder \"" + s.Home() + "/missing\" does not exist."))
            << refused.text.toStdString();
    s.Keep("refused");
    s.Key("Return");
    s.WaitNoWindow(QRegularExpression("^" + QRegularExpression::escape(refused.window.title) + "$"));
    // Nothing rendered: no progress, no file, the dialog still there.
    EXPECT_FALSE(s.FindWindow(QRegularExpression("^Exporting$")).IsValid());
    EXPECT_TRUE(s.FindWindow(QRegularExpression("^Export$")).IsValid());
    // Neither the seeded path nor the refused one may leave a trace: no walk.mov written as a
    // fallback, and no missing folder created.
    EXPECT_FALSE(QFileInfo::exists(s.Home() + "/walk.mov"));
    EXPECT_FALSE(QFileInfo::exists(s.Home() + "/missing"));

    DialogsTypePath(s, s.Home() + "/typed/run");
    DialogsClick(s, "OK");
    DialogsCompletion(s, s.Home() + "/typed/run.mov");
    const QString movie = s.Home() + "/typed/run.mov";
    ASSERT_TRUE(DialogsWritten(s, movie));
    EXPECT_TRUE(HasVideo(movie));
    EXPECT_FALSE(QFileInfo::exists(s.Home() + "/walk.mov")) << "the typed path, not the last one";
    EXPECT_TRUE(s.Running());
}

TEST_P(ExportDialogs, ExportImageWritesTheFramesAsPicturesImageMagickReads)
{
    AcSession s(GetParam(), AcTestName());
    // No Export path is seeded here: the movie at the end is expected to take its name from the
    // picture series.
    s.SeedPreference("ExportSnapshot", "UserPath", s.Home() + "/shot.png");
    s.SeedPreference("Export", "Format", "QuickTime Movie");
    s.SeedPreference("Export", "launchPlayer", 0);
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DialogsDrawSquare(s);

    // The program's own picture of the frame: its snapshot.
    s.Choose({"File", "Export Snapshot..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export Snapshot$")).IsValid());
    DialogsClick(s, "OK");
    const QString shot = s.Home() + "/shot.png";
    ASSERT_TRUE(DialogsWritten(s, shot));
    ASSERT_TRUE(s.WaitNoWindow(QRegularExpression("^Export Snapshot$")));

    const AcNode item = s.MenuItem({"File", "Export Image..."});
    ASSERT_TRUE(item.IsValid());
    EXPECT_TRUE(item.Enabled()) << "File > Export Image... can be chosen";
    s.Click(item);
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/comic");
    s.Key("Return");
    const AcSession::Message done = s.WaitMessage(180000);
    ASSERT_TRUE(done.IsValid()) << "the completion notice";
    s.Keep("done");
    QStringList pictures;
    ASSERT_TRUE(s.WaitFor(
        [&] {
            // The pattern wants exactly four digits, and sorting by name then puts the lowest
            // number first.
            pictures = QDir(s.Home()).entryList({"comic[0-9][0-9][0-9][0-9].jpg"}, QDir::Files, QDir::Name);
            return !pictures.isEmpty();
        },
        30000, "the pictures"));
    if (!done.text.isEmpty()) {
        EXPECT_TRUE(done.text.contains("Your export was successful.")) << done.text.toStdString();
        // The number announced must equal the files found: twelve files need the words 12 numbered
        // pictures.
        EXPECT_TRUE(done.text.contains(QString("%1 numbered pictures").arg(pictures.size()))) << done.text.toStdString();
    }
    s.Key("Return");
    EXPECT_EQ(pictures.front(), "comic0001.jpg");

    // ImageMagick reads every one as a JPEG of the snapshot's size.
    const QString size = DialogsTool("identify", {"-format", "%w %h", shot}).trimmed();
    // EXPECT inside the loop lets one bad picture be reported by name and the rest still be looked
    // at.
    for (const QString& name : pictures) {
        int code = -1;
        const QString info = DialogsTool("identify", {"-format", "%m %w %h", s.Home() + "/" + name}, &code);
        EXPECT_EQ(code, 0) << info.toStdString();
        EXPECT_EQ(info.trimmed(), "JPEG " + size) << name.toStdString();
    }
    // The first picture is the frame the snapshot shows (JPEG: close).
    const QString psnr = DialogsTool("compare", {"-metric", "PSNR", "-alpha", "remove", "-background", "white", shot,
                                                 s.Home() + "/comic0001.jpg", "null:"});
    // compare exits with 1 when pictures merely differ, so its code is not asked for; the metric
    // decides.
    bool number = false;
    // Only the first word is read, since a second figure in brackets may follow. At 28 dB the root
    // mean square error is about 4% of the full range (10 to the power -28/20 is 0.04), which
    // leaves room for JPEG loss; equal pictures give inf.
    const double db = psnr.section(' ', 0, 0).toDouble(&number);
    EXPECT_TRUE((number && db >= 28.0) || psnr.trimmed() == "inf") << psnr.toStdString();

    // As many pictures as the whole project has frames: those of a movie of
    // it, counted by ffprobe (the export dialog starts from the series' name).
    s.Choose({"File", "Export..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Export$")).IsValid());
    DialogsClick(s, "OK");
    DialogsCompletion(s, s.Home() + "/comic.mov");
    const QString movie = s.Home() + "/comic.mov";
    ASSERT_TRUE(DialogsWritten(s, movie));
    const QString frames = DialogsTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                   "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", movie});
    // The csv options leave a bare number. Text that is no number converts to 0, which cannot
    // match, as the list of pictures is not empty.
    EXPECT_EQ(frames.trimmed().toInt(), pictures.size()) << frames.toStdString();
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportDialogs, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
