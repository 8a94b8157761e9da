// Journeys: a square drawn in a new project, then each export command of the
// File menu answered as a user answers it, and the written file read back by
// a reader of its own: File > Export... to an SWF movie (swf-parser; the
// completion message) and to a QuickTime movie (ffprobe; the player opens),
// File > Export Snapshot... (ImageMagick), File > Export PDF... (qpdf) and
// File > Print... into a PDF file (pdfinfo).
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Drives the program through one export command in each test and then judges the written file with
// an outside reader, so a success message alone is not enough. Each test has a session of its own,
// starts a new project and calls DrawSquare, so that the output has something to find. Where a
// test seeds preferences, it does so before the program starts, which leaves only OK to press in
// the dialog. WaitWritten stands between the command and the reader, which could otherwise meet a
// half-written file.
class ExportCommands : public ::testing::TestWithParam<AcBackend> {};

// Both output channels come back as one text, so a reader's error message ends up in the test's
// failure output. The exit code is handed out only when the caller passes a place for it.
QString Tool(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    vztest::WaitForFinished(p, 120000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// A square in the drawing view of a new project.
void DrawSquare(AcSession& s)
{
    // A loaded machine takes its time to show the canvas.
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"), 60000);
    ASSERT_TRUE(view.IsValid());
    AcChooseTool(s, "Rectangle Tool");
    const QPoint c = view.Centre();
    // The picture before the drag is the reference: the view must first differ from it and then
    // hold still. Waiting for stillness alone could end on a view that has not yet taken the drag.
    const QImage before = s.Shot(view.rect);
    s.Drag({c - QPoint(60, 60), c + QPoint(60, 60)});
    s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), before); }, 20000, "the square drawn");
    s.WaitStill(view.rect);
}

// The window's OK button, clicked.
void ClickOK(AcSession& s, const AcWindow& window)
{
    const AcNode ok = s.WaitNode(AcQuery::Role("push button", "OK"));
    ASSERT_TRUE(ok.IsValid()) << "no OK button in " << window.title.toStdString();
    s.Click(ok);
}

// The file once it exists and has stopped growing.
bool WaitWritten(AcSession& s, const QString& path, int ms = 180000)
{
    // Kept between polls, and -1 at first, so the first look never counts as still: sizes of 0,
    // 4000, 9000 and 9000 end the wait at the fourth look.
    qint64 last = -1;
    return s.WaitFor(
        [&] {
            const qint64 size = QFileInfo(path).size();
            // A missing file has size 0 and so does one just created; neither counts as written.
            const bool still = size > 0 && size == last;
            last = size;
            return still;
        },
        ms, path.toStdString().c_str());
}

TEST_P(ExportCommands, ExportWritesAnSwfMovieAndSaysSo)
{
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("Export", "UserPath", s.Home() + "/walk");
    s.SeedPreference("Export", "Format", "Flash Movie");
    s.SeedPreference("Export", "launchPlayer", 0);
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DrawSquare(s);

    s.Choose({"File", "Export..."});
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Export$"));
    ASSERT_TRUE(dialog.IsValid());
    ClickOK(s, dialog);
    // Without the player: the completion message.
    const AcSession::Message done = s.WaitMessage(180000);
    ASSERT_TRUE(done.IsValid()) << "the completion message";
    // The text may come back empty; then only the message's arrival is checked.
    if (!done.text.isEmpty())
        EXPECT_TRUE(done.text.contains("Your export was successful.")) << done.text.toStdString();
    s.Keep("message");
    s.Key("Return");

    const QString movie = s.Home() + "/walk.swf";
    ASSERT_TRUE(WaitWritten(s, movie));
    QProcess node;
    // Run directly and not through Tool, whose merged channels would mix error text into the JSON
    // on standard output.
    node.start("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", movie});
    vztest::WaitForFinished(node, 120000);
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const QJsonObject swf = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    int shapes = 0;
    // Each comparison adds 0 or 1. Only the exact name counts, so a DefineShape2 tag would not.
    for (const QJsonValue& v : swf["tags"].toArray())
        shapes += v.toObject()["tagName"].toString() == "DefineShape";
    // If the output were no JSON, the missing keys would read as 0 and both checks would fail.
    EXPECT_GE(swf["header"].toObject()["frameCount"].toInt(), 1);
    EXPECT_GE(shapes, 1) << "the square's shape";
    EXPECT_TRUE(s.Running());
}

TEST_P(ExportCommands, ExportWritesAQuickTimeMovieAndThePlayerShowsIt)
{
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("Export", "UserPath", s.Home() + "/walk");
    s.SeedPreference("Export", "Format", "QuickTime Movie");
    s.SeedPreference("Export", "launchPlayer", 1);
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DrawSquare(s);

    s.Choose({"File", "Export..."});
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Export$"));
    ASSERT_TRUE(dialog.IsValid());
    ClickOK(s, dialog);
    const QString movie = s.Home() + "/walk.mov";
    ASSERT_TRUE(WaitWritten(s, movie));
    const QJsonObject probe = QJsonDocument::fromJson(
        Tool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,width,height:format=format_name", "-of",
                         "json", movie}).toUtf8()).object();
    EXPECT_TRUE(probe["format"].toObject()["format_name"].toString().contains("mov"));
    bool video = false;
    for (const QJsonValue& v : probe["streams"].toArray())
        video |= v.toObject()["codec_type"].toString() == "video" && v.toObject()["width"].toInt() > 0;
    EXPECT_TRUE(video);
    const AcWindow player = s.WaitWindow(QRegularExpression("^Preview$"), 180000);
    EXPECT_TRUE(player.IsValid()) << "the player after the export";
    s.Keep("player");
    // The check above does not end the test, so Escape is sent only when there is a player to take
    // it.
    if (player.IsValid()) {
        s.Key("Escape");
        s.WaitNoWindow(QRegularExpression("^Preview$"));
    }
    EXPECT_TRUE(s.Running());
}

TEST_P(ExportCommands, ExportSnapshotWritesAPicture)
{
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("ExportSnapshot", "UserPath", s.Home() + "/shot.png");
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DrawSquare(s);

    s.Choose({"File", "Export Snapshot..."});
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Export Snapshot$"));
    ASSERT_TRUE(dialog.IsValid());
    ClickOK(s, dialog);
    const QString picture = s.Home() + "/shot.png";
    ASSERT_TRUE(WaitWritten(s, picture));
    int code = -1;
    const QString info = Tool("identify", {"-format", "%m %w %h %k", picture}, &code);
    ASSERT_EQ(code, 0) << info.toStdString();
    // The format asks for type, width, height and number of colours, as in PNG 720 540 3. Error
    // text in the merged output would change the count of parts, and the count must hold before
    // parts[3] is read.
    const QStringList parts = info.split(' ');
    ASSERT_EQ(parts.size(), 4) << info.toStdString();
    EXPECT_EQ(parts[0], "PNG");
    EXPECT_GT(parts[1].toInt(), 0);
    EXPECT_GT(parts[3].toInt(), 1) << "more than one colour: the square is on it";
}

TEST_P(ExportCommands, ExportPdfWritesTheDrawingAsAVectorPdf)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DrawSquare(s);

    s.Choose({"File", "Export PDF..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    // Selects the proposed name so that the typed path replaces it; the program is expected to add
    // .pdf itself.
    s.Key("ctrl+a");
    s.Type(s.Home() + "/drawing");
    s.Key("Return");
    const AcSession::Message done = s.WaitMessage();
    ASSERT_TRUE(done.IsValid());
    const QString pdf = s.Home() + "/drawing.pdf";
    if (!done.text.isEmpty())
        EXPECT_TRUE(done.text.contains("Drawing exported to: " + pdf)) << done.text.toStdString();
    s.Key("Return");
    ASSERT_TRUE(WaitWritten(s, pdf, 30000));
    int code = -1;
    const QString check = Tool("qpdf", {"--check", pdf}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
    const QString info = Tool("pdfinfo", {"-box", pdf});
    // The box is 864 by 648 points, which at 72 points to the inch is 12 by 9 inches. The gaps
    // match loosely, as pdfinfo pads its columns.
    EXPECT_TRUE(info.contains(QRegularExpression("ArtBox:\\s+0\\.00\\s+0\\.00\\s+864\\.00\\s+648\\.00")))
        << info.toStdString();
    EXPECT_TRUE(s.Running());
}

TEST_P(ExportCommands, PrintIntoAPdfFileLaysTheFramesOut)
{
    AcSession s(GetParam(), AcTestName());
    // These send the print job to a PDF file; unlike the movie path, the one seeded here carries
    // its suffix.
    s.SeedPreference("ExportToPrinter", "printToFile", 1);
    s.SeedPreference("ExportToPrinter", "asPdf", 1);
    s.SeedPreference("ExportToPrinter", "UserPath", s.Home() + "/layout.pdf");
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DrawSquare(s);

    s.Choose({"File", "Print..."});
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Print$"));
    ASSERT_TRUE(dialog.IsValid());
    ClickOK(s, dialog);
    const QString pdf = s.Home() + "/layout.pdf";
    ASSERT_TRUE(WaitWritten(s, pdf));
    int code = -1;
    const QString info = Tool("pdfinfo", {pdf}, &code);
    EXPECT_EQ(code, 0) << info.toStdString();
    // Matches a page count that starts with 1 to 9, so 1 or 12 pass and 0 does not.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+[1-9]"))) << info.toStdString();
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportCommands, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
